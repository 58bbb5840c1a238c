/*
 * Drives one poker hand through a row of seats. startHand resets the seats and posts antes and
 * blinds, then check and act (or fold) run a betting round until _toAct is empty. nextStreet opens
 * the next round, and finish pays the pots into the stacks. Turn order rests on needsAction, which
 * compares a seat's roundBet with _currentBet, so a raise puts earlier callers back in line
 * without any list of who is left. Chips leave a stack through post and are held in handBet until
 * finish, or in _dead once their owner has left the seat.
 */
#include "PokerTable.h"

#include <algorithm>
#include <stdexcept>

#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;

namespace {
// The wire's bet types.
constexpr int kCall = 0, kRaise = 1, kAllIn = 2, kCheck = 3, kBet = 4;
}  // namespace

// With blinds of 10 and 20 in, the next seat owes 20 and has placed nothing: 0 + 20 + 30 + 20 lets
// it raise to 70. A stack of 50 caps that at 50.
std::int64_t potLimitRaiseTo(std::int64_t pot, std::int64_t call, std::int64_t placed, std::int64_t stack) {
    return std::min(placed + stack, placed + call + pot + call);
}

int PokerTable::Seat::status() const {
    if (!inHand) return GC::USER_STATE_READY;
    // Folded is tested before all in, so a seat that carries both marks reports that it gave up.
    if (folded) return GC::USER_STATE_GIVEUP;
    if (allIn) return GC::USER_STATE_ALLIN;
    return GC::USER_STATE_INGAME;
}

PokerTable::PokerTable(Config config) : _config(config) {
    if (_config.seats < 2 || _config.seats > 9) throw std::invalid_argument("a table has 2 to 9 seats");
    if (_config.smallBlind <= 0 || _config.bigBlind < _config.smallBlind || _config.ante < 0)
        throw std::invalid_argument("blinds must be positive, the big one at least the small one");
    _seats.resize(static_cast<std::size_t>(_config.seats));
}

// Free seats hold uin 0, so asking for 0 finds the first free seat rather than none.
std::optional<int> PokerTable::seatOf(std::int64_t uin) const {
    for (int s = 0; s < seatCount(); ++s)
        if (_seats[static_cast<std::size_t>(s)].uin == uin) return s;
    return std::nullopt;
}

std::optional<int> PokerTable::freeSeat() const {
    for (int s = 0; s < seatCount(); ++s)
        if (!_seats[static_cast<std::size_t>(s)].occupied()) return s;
    return std::nullopt;
}

int PokerTable::occupiedCount() const {
    return static_cast<int>(std::count_if(_seats.begin(), _seats.end(), [](const Seat& s) { return s.occupied(); }));
}

void PokerTable::sit(int s, std::int64_t uin, std::string nick, std::int64_t stack) {
    Seat& seat = _seats.at(static_cast<std::size_t>(s));
    if (seat.occupied()) throw std::logic_error("the seat is taken");
    // The fresh Seat has inHand false, so a player who sits down during a hand gets no turn and no
    // cards until startHand deals the next one.
    seat = Seat{};
    seat.uin = uin;
    seat.nick = std::move(nick);
    seat.stack = stack;
}

void PokerTable::leave(int s) {
    Seat& seat = _seats.at(static_cast<std::size_t>(s));
    // Folding comes first because it passes the turn on while the seat still exists. The seat's
    // chips then move to _dead, which keeps totalOnTable unchanged when the seat is wiped.
    if (seat.live()) fold(s);
    _dead += seat.handBet;
    seat = Seat{};
    if (_running && _toAct == s) _toAct = nextToAct(s);
}

void PokerTable::addChips(int s, std::int64_t chips) { _seats.at(static_cast<std::size_t>(s)).stack += chips; }

void PokerTable::setBlinds(std::int64_t smallBlind, std::int64_t bigBlind, std::int64_t ante) {
    // A running hand reads the big blind again, for the least bet of a new street and for the
    // straddle, so a change midway would mix two levels in one hand.
    if (_running) throw std::logic_error("the blinds change between hands");
    if (smallBlind <= 0 || bigBlind < smallBlind || ante < 0)
        throw std::invalid_argument("blinds must be positive, the big one at least the small one");
    _config.smallBlind = smallBlind;
    _config.bigBlind = bigBlind;
    _config.ante = ante;
}

int PokerTable::dealableCount() const {
    return static_cast<int>(
        std::count_if(_seats.begin(), _seats.end(), [](const Seat& s) { return s.occupied() && s.stack > 0; }));
}

// With six seats and `from` 4 the order is 5, 0, 1, 2, 3, 4.
std::vector<int> PokerTable::clockwiseAfter(int from) const {
    std::vector<int> out;
    for (int k = 1; k <= seatCount(); ++k) out.push_back((from + k) % seatCount());
    return out;
}

// Takes at most what the seat has: a blind of 20 from a stack of 15 pays 15 and marks the seat all
// in. Antes pass toRound false, so they swell the pot but do not count towards matching the
// current bet.
void PokerTable::post(int s, std::int64_t chips, bool toRound) {
    Seat& seat = _seats[static_cast<std::size_t>(s)];
    const std::int64_t paid = std::min(chips, seat.stack);
    seat.stack -= paid;
    seat.handBet += paid;
    if (toRound) seat.roundBet += paid;
    if (seat.stack == 0) seat.allIn = true;
}

bool PokerTable::startHand(std::vector<int> deck) {
    // Returns false with nothing changed while a hand runs or when fewer than two seats have
    // chips; a short deck throws instead.
    if (_running || dealableCount() < 2) return false;
    if (deck.size() < 52) throw std::invalid_argument("a hand needs a whole deck");
    for (Seat& seat : _seats) {
        // Only the player, the nick and the stack outlive the reset; leftover bets, cards and
        // marks of the last hand go.
        const Seat kept = seat;
        seat = Seat{};
        seat.uin = kept.uin;
        seat.nick = kept.nick;
        seat.stack = kept.stack;
        seat.inHand = seat.occupied() && seat.stack > 0;
    }
    auto nextInHand = [&](int from) {
        for (int s : clockwiseAfter(from))
            if (_seats[static_cast<std::size_t>(s)].inHand) return s;
        return from;
    };
    // The button starts at -1, so the first hand searches from the last seat and lands on the
    // lowest seat in the hand. Later hands search from the old button, skipping seats without
    // chips.
    _button = nextInHand(_button < 0 ? seatCount() - 1 : _button);
    // Heads up the button itself posts the small blind and the other seat the big one. The count
    // must be taken before the antes, since an ante can empty a stack and dealableCount would then
    // miss that seat.
    const bool headsUp = dealableCount() == 2;
    _sb = headsUp ? _button : nextInHand(_button);
    _bb = nextInHand(_sb);
    _deck = std::move(deck);
    _next = 0;
    _board.clear();
    _dead = 0;
    _street = Street::Preflop;
    _running = true;

    _anteTotal = 0;
    if (_config.ante > 0) {
        for (Seat& seat : _seats) {
            if (!seat.inHand) continue;
            const std::int64_t before = seat.handBet;
            post(static_cast<int>(&seat - _seats.data()), _config.ante, false);
            // Adds what was really paid, which is less than the ante for a seat with a shorter
            // stack.
            _anteTotal += seat.handBet - before;
        }
    }
    // A seat the ante emptied posts no blind.
    post(_sb, _config.smallBlind, true);
    post(_bb, _config.bigBlind, true);
    _seats[static_cast<std::size_t>(_sb)].blind = 1;
    _seats[static_cast<std::size_t>(_bb)].blind = 2;
    // The bet to match is the full big blind even when its seat could post only part of it.
    _currentBet = _config.bigBlind;
    _minRaise = _config.bigBlind;

    for (int round = 0; round < holeCardCount(_config.variant); ++round)
        for (int s : clockwiseAfter(_button))
            if (_seats[static_cast<std::size_t>(s)].inHand)
                _seats[static_cast<std::size_t>(s)].cards.push_back(_deck[_next++]);
    // The search runs clockwise and tries the big blind last, which gives that seat its turn after
    // the others. It stays empty if nobody has a decision left.
    _toAct = nextToAct(_bb);
    return true;
}

std::optional<int> PokerTable::straddleSeat() const {
    if (!_running || _street != Street::Preflop || !_toAct) return std::nullopt;
    if (std::count_if(_seats.begin(), _seats.end(), [](const Seat& s) { return s.live(); }) < 3) return std::nullopt;
    if (std::any_of(_seats.begin(), _seats.end(), [](const Seat& s) { return s.acted || s.blind == 3; }))
        return std::nullopt;
    const Seat& seat = _seats[static_cast<std::size_t>(*_toAct)];
    // At a big blind of 20 a seat with nothing posted needs more than 40 behind; exactly 40 is
    // refused because it would be all in.
    if (seat.stack <= straddleAmount() - seat.roundBet) return std::nullopt;
    return _toAct;
}

void PokerTable::straddle(int s) {
    // An empty optional equals no seat number, so this one comparison also covers a hand in which
    // nobody may straddle.
    if (straddleSeat() != s) throw std::logic_error("a straddle the table refuses");
    Seat& seat = _seats[static_cast<std::size_t>(s)];
    post(s, straddleAmount() - seat.roundBet, true);
    seat.blind = 3;
    // A third blind: the bet to match, and the least raise, is the straddle.
    _currentBet = straddleAmount();
    _minRaise = straddleAmount();
    // The seat's `acted` mark stays false, so when the turn comes round to it again it may still
    // raise.
    _toAct = nextToAct(s);
}

std::int64_t PokerTable::toCall(int s) const {
    const Seat& seat = _seats.at(static_cast<std::size_t>(s));
    // A seat with 15 behind that owes 40 gets 15: the call is then all in.
    return std::min(std::max<std::int64_t>(0, _currentBet - seat.roundBet), seat.stack);
}

bool PokerTable::mayRaise(int s) const {
    const Seat& seat = _seats.at(static_cast<std::size_t>(s));
    // Compares with the level the seat last acted at, so short all-ins add up. After a bet of 100
    // that the seat called, an all-in to 150 leaves raising closed to it, but a further one to 200
    // makes the gap 100 and opens it again. Posting a blind does not set `acted`, so the blinds
    // keep their right to raise.
    return !seat.acted || _currentBet - seat.levelAtAction >= _minRaise;
}

std::int64_t PokerTable::maxRaiseTo(int s) const {
    const Seat& seat = _seats.at(static_cast<std::size_t>(s));
    if (_config.variant != Variant::Omaha) return seat.roundBet + seat.stack;
    const std::int64_t owed = std::max<std::int64_t>(0, _currentBet - seat.roundBet);
    return potLimitRaiseTo(totalOnTable(), owed, seat.roundBet, seat.stack);
}

std::int64_t PokerTable::totalOnTable() const {
    std::int64_t total = _dead;
    for (const Seat& s : _seats) total += s.handBet;
    return total;
}

// `chips` is what the seat adds now, not its round total, and an empty result means the action is
// legal. With a current bet of 40, a least raise of 20 and 20 already placed, 20 calls, 30 is
// below the minimum and 40 raises to 60.
std::optional<PokerTable::Refusal> PokerTable::check(int s, std::int64_t chips) const {
    if (!_running) return Refusal::NoHand;
    if (_toAct != s) return Refusal::NotYourTurn;
    const Seat& seat = _seats[static_cast<std::size_t>(s)];
    if (chips < 0 || chips > seat.stack) return Refusal::AboveStack;
    const std::int64_t owed = std::max<std::int64_t>(0, _currentBet - seat.roundBet);
    const bool raises = seat.roundBet + chips > _currentBet;
    // Less than the call passes only when it is the whole stack.
    if (chips < seat.stack && chips < owed) return Refusal::BelowCall;
    if (!raises) return std::nullopt;
    // All in is always allowed as a call, as a raise only while the betting is open to the seat.
    if (!mayRaise(s)) return Refusal::RaiseClosed;
    // Going all in does not lift the pot limit, whereas the minimum below is waived for it.
    if (seat.roundBet + chips > maxRaiseTo(s)) return Refusal::AbovePotLimit;
    if (chips < seat.stack && seat.roundBet + chips < minRaiseTo()) return Refusal::BelowMinimum;
    return std::nullopt;
}

PokerTable::Bet PokerTable::act(int s, std::int64_t chips) {
    if (check(s, chips)) throw std::logic_error("an action the table refuses");
    Seat& seat = _seats[static_cast<std::size_t>(s)];
    const std::int64_t level = seat.roundBet + chips;
    Bet bet;
    bet.chips = chips;
    // The order decides the type: a call or raise that takes the last chip is reported as all in.
    if (chips == 0) {
        bet.betType = kCheck;
    } else if (chips == seat.stack) {
        bet.betType = kAllIn;
    } else if (level == _currentBet) {
        bet.betType = kCall;
    } else {
        bet.betType = _currentBet == 0 ? kBet : kRaise;
    }
    if (level > _currentBet) {
        const std::int64_t increment = level - _currentBet;
        // A raise from 40 to 100 makes the least raise 60, so the next must reach 160. If an
        // all-in to 130 follows, the level rises but the least raise stays 60, and the next full
        // raise must reach 190.
        if (increment >= _minRaise) {
            _minRaise = increment;
            bet.fullRaise = true;
        }
        _currentBet = level;
    }
    // Posted only now, because the type and level above are worked out from the stack and round
    // bet before the chips move.
    post(s, chips, true);
    seat.acted = true;
    seat.levelAtAction = _currentBet;
    seat.lastBetType = bet.betType;
    _toAct = nextToAct(s);
    return bet;
}

void PokerTable::fold(int s) {
    Seat& seat = _seats.at(static_cast<std::size_t>(s));
    if (!seat.live()) return;
    seat.folded = true;
    seat.acted = true;
    // A fold out of turn can also free the seat whose turn it is, for instance when no opponent
    // with chips remains, so that seat is checked again.
    if (_toAct == s || (_toAct && !needsAction(*_toAct))) _toAct = nextToAct(_toAct ? *_toAct : s);
    if (liveCount() < 2) _toAct.reset();
}

HandValue PokerTable::handOf(int s) const {
    return bestHand(_config.variant, _seats.at(static_cast<std::size_t>(s)).cards, _board);
}

int PokerTable::liveCount() const {
    return static_cast<int>(std::count_if(_seats.begin(), _seats.end(), [](const Seat& s) { return s.live(); }));
}

bool PokerTable::bettingOver() const {
    if (liveCount() < 2) return true;
    const int withChips = static_cast<int>(
        std::count_if(_seats.begin(), _seats.end(), [](const Seat& s) { return s.live() && !s.allIn; }));
    // Counting stacks is not enough: when one player is all in for 300 and the last one with chips
    // has put in 100, that one must still call or fold.
    return roundComplete() && withChips <= 1;
}

bool PokerTable::needsAction(int s) const {
    const Seat& seat = _seats[static_cast<std::size_t>(s)];
    if (!seat.live() || seat.allIn) return false;
    if (liveCount() < 2) return false;
    // Tested before `acted`, so a seat that has already acted must answer again once the bet goes
    // above its own.
    if (seat.roundBet < _currentBet) return true;
    if (seat.acted) return false;
    // Nobody left to bet against: the last seat with chips behind has nothing to answer.
    for (int o = 0; o < seatCount(); ++o)
        if (o != s && _seats[static_cast<std::size_t>(o)].live() && !_seats[static_cast<std::size_t>(o)].allIn)
            return true;
    return false;
}

std::optional<int> PokerTable::nextToAct(int after) const {
    for (int s : clockwiseAfter(after))
        if (needsAction(s)) return s;
    return std::nullopt;
}

// Call it once the round is complete, as it clears the round bets without asking who still owes.
// It returns no cards without a hand or after the river.
std::vector<int> PokerTable::nextStreet() {
    if (!_running || _street == Street::River) return {};
    for (Seat& seat : _seats) {
        seat.roundBet = 0;
        seat.acted = false;
        seat.levelAtAction = 0;
    }
    _currentBet = 0;
    _minRaise = _config.bigBlind;
    _street = static_cast<Street>(static_cast<int>(_street) + 1);
    const int count = _street == Street::Flop ? 3 : 1;
    std::vector<int> dealt;
    // Cards come straight off the deck in order; none is burned between streets.
    for (int i = 0; i < count; ++i) dealt.push_back(_deck[_next++]);
    _board.insert(_board.end(), dealt.begin(), dealt.end());
    // With fewer than two live seats holding chips this finds nobody, so the round counts as
    // complete at once and the board can be run out.
    _toAct = nextToAct(_button);
    return dealt;
}

std::vector<Stake> PokerTable::stakes() const {
    std::vector<Stake> out;
    for (int s = 0; s < seatCount(); ++s) {
        const Seat& seat = _seats[static_cast<std::size_t>(s)];
        // Folded seats stay in the list, marked not live, so their chips still count. Seat -1
        // stands for the money of players who left.
        if (seat.inHand) out.push_back({s, seat.handBet, seat.live()});
    }
    if (_dead > 0) out.push_back({-1, _dead, false});
    return out;
}

std::optional<Uncalled> PokerTable::returnUncalled() {
    const auto st = stakes();
    auto back = uncalledPart(st);
    // Dead money has no seat to go back to, so it stays in.
    if (!back || back->seat < 0) return std::nullopt;
    Seat& seat = _seats[static_cast<std::size_t>(back->seat)];
    seat.stack += back->chips;
    seat.handBet -= back->chips;
    // The stake may come from an earlier street whose round bet is already cleared; the limit
    // keeps roundBet from going below zero.
    seat.roundBet -= std::min(seat.roundBet, back->chips);
    // A seat that went all in stays so for the rest of the hand, its change back or not.
    return back;
}

std::vector<Pot> PokerTable::pots() const {
    const auto st = stakes();
    return buildPots(st);
}

PokerTable::Result PokerTable::finish() {
    Result r = finish(std::vector<std::vector<int>>{_board});
    // With a single board the per-run lists would only repeat the pots and values.
    r.runPots.clear();
    r.runValues.clear();
    return r;
}

PokerTable::Result PokerTable::finish(const std::vector<std::vector<int>>& runs) {
    // No runs means the table's own board is used.
    const std::vector<std::vector<int>> boards = runs.empty() ? std::vector<std::vector<int>>{_board} : runs;
    Result r;
    r.won.assign(_seats.size(), 0);
    r.put.assign(_seats.size(), 0);
    r.values.resize(_seats.size());
    // Read before the payout, since handBet is zeroed at the end.
    for (int s = 0; s < seatCount(); ++s)
        r.put[static_cast<std::size_t>(s)] = _seats[static_cast<std::size_t>(s)].handBet;
    r.showdown = liveCount() > 1;
    // Tied winners are gathered in this order, from the seat after the button, so it settles which
    // of them takes which share.
    const auto order = clockwiseAfter(_button);
    r.runValues.assign(boards.size(), std::vector<HandValue>(_seats.size()));
    if (r.showdown) {
        for (int s : order) {
            const Seat& seat = _seats[static_cast<std::size_t>(s)];
            if (!seat.live()) continue;
            for (std::size_t k = 0; k < boards.size(); ++k)
                r.runValues[k][static_cast<std::size_t>(s)] = bestHand(_config.variant, seat.cards, boards[k]);
            r.shown.push_back(s);
        }
        r.values = r.runValues.front();
    }
    r.runPots.assign(boards.size(), {});
    for (const Pot& pot : pots()) {
        PotResult pr;
        pr.chips = pot.chips;
        pr.eligible = pot.eligible;
        const auto parts = splitPot(pot.chips, boards.size());
        for (std::size_t k = 0; k < boards.size(); ++k) {
            PotResult part;
            part.chips = parts[k];
            part.eligible = pot.eligible;
            std::vector<int> winners;
            std::uint32_t best = 0;
            for (int s : order) {
                if (std::find(pot.eligible.begin(), pot.eligible.end(), s) == pot.eligible.end()) continue;
                // Without a showdown the last live seat gets a fixed score and wins without its
                // cards being evaluated, as the board may be incomplete.
                const std::uint32_t score = r.showdown ? r.runValues[k][static_cast<std::size_t>(s)].score : 1;
                if (winners.empty() || score > best) {
                    winners = {s};
                    best = score;
                } else if (score == best) {
                    winners.push_back(s);
                }
            }
            const auto shares = splitPot(parts[k], winners.size());
            for (std::size_t i = 0; i < winners.size(); ++i) {
                part.shares.emplace_back(winners[i], shares[i]);
                // A seat that wins on several runs gets one entry in the pot's total, with its
                // shares added up.
                auto same = std::find_if(pr.shares.begin(), pr.shares.end(),
                                         [&](const auto& e) { return e.first == winners[i]; });
                if (same == pr.shares.end()) {
                    pr.shares.emplace_back(winners[i], shares[i]);
                } else {
                    same->second += shares[i];
                }
                r.won[static_cast<std::size_t>(winners[i])] += shares[i];
                _seats[static_cast<std::size_t>(winners[i])].stack += shares[i];
            }
            r.runPots[k].push_back(std::move(part));
        }
        r.pots.push_back(std::move(pr));
    }
    // Bets are cleared only after the last payout. Cards, board and fold marks remain for showing
    // the result until clearHand.
    for (Seat& seat : _seats) seat.handBet = 0;
    _dead = 0;
    _toAct.reset();
    _running = false;
    return r;
}

// Gives a copy and does not advance the deck, so cards picked from it for several runs still count
// as undealt here.
std::vector<int> PokerTable::undealt() const {
    if (_next >= _deck.size()) return {};
    return {_deck.begin() + static_cast<std::ptrdiff_t>(_next), _deck.end()};
}

// Players, stacks and the button stay, as the next startHand moves the button on from where it is.
void PokerTable::clearHand() {
    for (Seat& seat : _seats) {
        seat.inHand = seat.folded = seat.allIn = seat.acted = false;
        seat.roundBet = seat.handBet = seat.levelAtAction = 0;
        seat.blind = 0;
        seat.lastBetType = -1;
        seat.cards.clear();
    }
    _board.clear();
    _currentBet = 0;
}

}  // namespace rarov::testserver
