// The hand's flow: the start, who leaves and comes between hands, the turns and what the server
// does for a client whose time runs out or who chose ahead, the streets, the run-out, the result;
// and the requests a client makes in the hand.
#include <algorithm>
#include <cmath>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;
using dealer::whole;

// ---- the hand -----------------------------------------------------------------------------------

void Dealer::scheduleStart(double due) {
    // Each call takes a new token, so a start scheduled earlier finds its own token stale and does
    // nothing. Calling this again therefore moves the start instead of adding a second deal.
    const auto token = ++_startToken;
    _startPending = true;
    at(due, [this, token] {
        if (token != _startToken) return;
        _startPending = false;
        startHand();
    });
}

// Deals the next hand, or returns quietly when a hand is running, the limit of hands is reached or
// nobody is there to play for. A limit of 0 means no limit. What is owed to the seats is settled
// first, then the table deals, then the clients are told.
void Dealer::startHand() {
    if (_table.handRunning()) return;
    if (_o.hands > 0 && _hands >= _o.hands) return;
    // A contest that has started goes on whoever watches.
    if (!anyoneAtTable() && !_o.dealWithoutPlayer && !(_sng && _sng->started()) && !(_mtt && _mtt->started())) return;
    // Pending chips reach the stack before tidyTable runs, because that unseats a client whose
    // stack is 0. A client with an empty stack and 500 pending keeps the seat and plays with 500.
    for (auto& [id, c] : _clients) {
        if (const auto s = seatOf(c); s && c.pending > 0) {
            _table.addChips(*s, c.pending);
            c.pending = 0;
        }
    }
    tidyTable();
    if (_sng && !sngBeforeHand()) return;
    if (_mtt && !mttBeforeHand()) return;
    // The deck is chosen by the count of hands before this one is added, so the same seed and
    // count ask for the same deck. The count rises after the table has accepted the deal; a
    // refused start uses up no number.
    if (!_table.startHand(_o.deck ? _o.deck(_hands) : dealer::deckFor(_o.seed, _hands))) return;
    ++_hands;
    _reverse = false;
    _risk.reset();
    // Timers of a decision from the hand before compare their token with this one and fall silent.
    ++_riskToken;
    _risksDone.clear();
    _runs.clear();
    _insured.clear();
    recordHandStart();
    // Wishes and counters last for one hand. The hole cards are copied to the client because
    // showCards and the formation at the end work from the copy, also after the table has cleared
    // the hand; a client without a seat keeps an empty list and formation -1.
    for (auto& [id, c] : _clients) {
        c.shortcut = 0;
        c.ready = false;
        c.callTimeCount = 0;
        c.showCards.clear();
        c.lastCards.clear();
        c.lastFormation = -1;
        if (const auto s = seatOf(c)) c.lastCards = _table.seat(*s).cards;
    }
    const int button = _table.button();
    Json m;
    m["dealer"] = _table.seat(button).uin;
    m["dealer_seatid"] = button;
    m["sb_seatid"] = _table.smallBlindSeat();
    m["bb_seatid"] = _table.bigBlindSeat();
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["total_previous_bet"] = _table.anteTotal();
    m["status"] = GC::GAME_STATE_INGAME;
    m["must_spend"] = _o.ante;
    m["previous_bet"] = _o.ante;
    _straddleSeat.reset();
    // -1: no straddle offered this hand.
    const int offered = _o.straddle ? _table.straddleSeat().value_or(-1) : -1;
    // The wait goes out in whole seconds, rounded up: 4.5 is announced as 5.
    m["straddle_delay_time"] = offered >= 0 ? static_cast<int>(std::ceil(_o.straddleWait)) : 0;
    m["call_time"] = static_cast<int>(_o.callTime);
    if (_sng) m["sng"] = sngJson();
    // The common part is built once and copied for each viewer, since the cards, the play info,
    // the buy-in and the straddle record depend on who looks.
    emit(CMD::GAME_STAR_EVT, [&](const Client& viewer) {
        Json v = m;
        if (offered >= 0) {
            v["straddle"] = seatOf(viewer) == offered
                                ? straddleRecord(1, GC::STRADDLE_REASON::NONE, GC::STRADDLE_SETTING::NONE)
                                : straddleRecord(0, GC::STRADDLE_REASON::OTHER_SEAT, GC::STRADDLE_SETTING::NONE);
        }
        v["users"] = usersJson(viewer);
        v["play_info"] = playInfo(viewer);
        v["total_buyin_chips"] = totalBuyIn(viewer);
        if (_mtt) v["mtt"] = mttHandJson(viewer);
        return v;
    });
    // With an offer open no turn begins here; beginTurn would return at once while _straddleSeat
    // is set.
    if (offered >= 0) {
        openStraddle(offered);
        return;
    }
    // The client shows the antes, the blinds and the deal before the first turn.
    beginTurn(_o.dealPause + (_o.ante > 0 ? 2.0 : 0.0));
}

// Between hands: who leaves and who comes before the next deal.
void Dealer::tidyTable() {
    // A contest's players keep their seats, out or not, and no bot comes or goes.
    if (_sng || _mtt) return;
    // Leaving the table is looked at before leaving the seat, so a client with both flags set goes
    // the first way and is also noted in the ledger. A stack of 0 costs the seat just as a wish to
    // leave does.
    for (auto& [id, c] : _clients) {
        if (const auto s = seatOf(c)) {
            if (c.exitAfterHand) {
                // The client left the table during the hand: the others hear that it is gone.
                c.exitAfterHand = false;
                leaveSeat(c, true);
                _ledger.left(c.uin);
            } else if (c.leaveAfterHand || _table.seat(*s).stack == 0) {
                leaveSeat(c, false);
            }
        }
        // Cleared for clients without a seat too, so an old wish can't unseat them after they sit
        // down again.
        c.leaveAfterHand = false;
    }
    botsBetweenHands();
}

// Opens the turn of whoever the table says is to act, after a pause in which the clients show what
// came before. The clock starts after that pause. With nobody to act the hand moves on through
// advance.
void Dealer::beginTurn(double pause) {
    // An open straddle offer holds every turn back until it is decided.
    if (_straddleSeat) return;
    const auto s = _table.toAct();
    if (!s) {
        advance();
        return;
    }
    // Every timer below carries this token. As soon as another turn begins or the round closes,
    // the token has moved on and the old timers do nothing.
    const auto token = ++_turnToken;
    _turnStart = _now + pause;
    for (auto& [id, c] : _clients) c.onTimeBank = false;
    if (const Client* c = clientAt(*s)) {
        // One second of grace follows the time the client is given. With a pause of 2 and a turn
        // time of 15 the deadline is 18 seconds from now, and callTime takes the extra second off
        // again before it counts what is left.
        _deadline = _turnStart + _o.turnTime + 1;
        at(_deadline, [this, token] {
            if (token == _turnToken) clientTimeout();
        });
        // A choice made before the turn came is carried out shortly after the turn starts, well
        // ahead of the deadline timer.
        if (c->shortcut) {
            at(_turnStart + 0.3, [this, token] {
                if (token == _turnToken) shortcutAct();
            });
        }
        if (_sng) sngTurn(*c, token);
        if (_mtt) mttTurn(*c, token);
    } else {
        const int seat = *s;
        at(_turnStart + _o.think, [this, token, seat] {
            if (token == _turnToken) botAct(seat);
        });
    }
}

// Plays for a client whose time is up: a check where that costs nothing, otherwise a fold. Both go
// out marked as the server's doing.
void Dealer::clientTimeout() {
    const auto s = _table.toAct();
    // The deadline is checked as well as the token, because callTime moves the deadline within the
    // same turn and the first timer still fires. The small tolerance keeps rounding in the clock
    // from rejecting a timer that is exactly on time.
    if (!s || !clientAt(*s) || _now + 1e-9 < _deadline) return;
    if (_sng) sngTimedOut(*clientAt(*s));
    if (_mtt) mttTimedOut(*clientAt(*s));
    if (_table.toCall(*s) == 0) {
        acted(*s, _table.act(*s, 0), true);
    } else {
        _table.fold(*s);
        folded(*s, true);
    }
}

// Carries out what the client chose ahead, measured against what is owed now and not when it was
// chosen. Owing 50, look-or-fold folds, look leaves the turn to the client, and the remaining
// choice puts in the 50; owing 0, all of them check.
void Dealer::shortcutAct() {
    const auto s = _table.toAct();
    Client* c = s ? clientAt(*s) : nullptr;
    if (!c || !c->shortcut) return;
    const std::int64_t owed = _table.toCall(*s);
    const int shortcut = c->shortcut;
    if (shortcut == GC::AUTO_OPERATE_LOOK && owed > 0) return;  // the client acts after all
    // Cleared before the action, because the action can lead straight into further turns, and a
    // choice serves one action.
    c->shortcut = 0;
    if (shortcut == GC::AUTO_OPERATE_LOOK_OR_FOLD && owed > 0) {
        _table.fold(*s);
        folded(*s, true);
        return;
    }
    acted(*s, _table.act(*s, owed), true);
}

// Tells everyone about a bet, call or check the table has already taken, so the next player and
// the totals read here are those after it. It moves the hand on last, which keeps this message
// ahead of whatever follows.
void Dealer::acted(int seat, const PokerTable::Bet& bet, bool serverOp) {
    // A check chosen in advance lapses once there is something to call.
    for (auto& [id, c] : _clients) {
        // When somebody bets 50, a client who had chosen to look now owes 50 and loses the choice.
        // Look-or-fold stays set and will fold.
        const auto p = seatOf(c);
        if (c.shortcut == GC::AUTO_OPERATE_LOOK && p && _table.toCall(*p) > 0) c.shortcut = 0;
    }
    const auto& st = _table.seat(seat);
    Json m = base();
    m["total_chips"] = _table.totalOnTable();
    m["next_uin"] = nextUin();
    m["is_global_silent"] = false;
    Json op = opUser(seat);
    op["round_chips"] = st.roundBet;
    op["bet_chips"] = bet.chips;
    op["bet_type"] = bet.betType;
    op["pot_chips"] = st.handBet;
    op["is_server_op"] = serverOp ? 1 : 0;
    m["op_user"] = std::move(op);
    emit(CMD::FOLLOW_RESPONSE_EVT, [&](const Client& viewer) {
        Json v = m;
        v["play_info"] = playInfo(viewer);
        return v;
    });
    advance();
}

// The counterpart of acted for a fold the table has already made: first the message, then the next
// step. The folder's own choice is dropped, as that seat has no more turns in this hand.
void Dealer::folded(int seat, bool serverOp) {
    Json m = base();
    m["op_uin"] = _table.seat(seat).uin;
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    Json op = opUser(seat);
    op["is_server_op"] = serverOp ? 1 : 0;
    m["op_user"] = std::move(op);
    emit(CMD::GIVEUP_RESPONSE_EVT, [&](const Client& viewer) {
        Json v = m;
        v["play_info"] = playInfo(viewer);
        return v;
    });
    if (Client* c = clientAt(seat)) c->shortcut = 0;
    advance();
}

// Picks the next step after an action: one live hand ends the hand at once, an open round gives
// the next turn, and a closed one leads to the next street, the run-out or the showdown. beginTurn
// comes back here when nobody is to act, so the table must call the round complete in that case,
// or the two would call each other without end.
void Dealer::advance() {
    if (!_table.handRunning()) return;
    if (_table.liveCount() < 2) {
        ++_turnToken;
        endHand();
        return;
    }
    if (!_table.roundComplete()) {
        beginTurn(0);
        return;
    }
    // The round is closed, so timers of its last turn must not act during the pause that follows.
    ++_turnToken;
    if (_table.bettingOver() || _table.street() == PokerTable::Street::River) {
        runOut();
        return;
    }
    // The hand's number is kept with the delayed step. If this hand has ended or another has begun
    // by then, the step is dropped and deals no card into the wrong hand.
    const int hand = _hands;
    at(_now + _o.collectPause, [this, hand] {
        if (hand == _hands && _table.handRunning()) dealStreet();
    });
}

void Dealer::runOut() {
    // Done before anything else, so that the pots a decision is based on hold no chips that nobody
    // matched.
    giveBackUncalled();
    const int hand = _hands;
    if (_table.street() == PokerTable::Street::River) {
        at(_now + _o.collectPause, [this, hand] {
            if (hand == _hands && _table.handRunning()) endHand();
        });
        return;
    }
    // Nobody can bet any more: the hands still in play are turned while the board runs out.
    _reverse = true;
    at(_now + _o.collectPause, [this, hand] {
        if (hand == _hands && _table.handRunning()) nextBoardCard();
    });
}

// Deals one street and tells each viewer, then either goes on running out the board or opens the
// betting. A choice made ahead does not carry over from one street to the next.
void Dealer::dealStreet() {
    _table.nextStreet();
    for (auto& [id, c] : _clients) c.shortcut = 0;
    const auto& board = _table.board();
    Json m = base();
    m["next_uin"] = nextUin();
    m["reverse_show_cards_order"] = _reverse ? 1 : 0;
    m["share_cards"] = board;
    m["total_chips_detail"] = potsJson();
    // Each live hand with its formation after the flop, the turn and the river as far as dealt.
    std::vector<Json> hands(static_cast<std::size_t>(_table.seatCount()));
    // The records are built once, indexed by seat, and then picked for each viewer. Seats that
    // have folded stay null and are skipped by the same live test below.
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.live()) continue;
        Json formations = Json::array();
        // With four cards on the board this gives two entries, one for the first three cards and
        // one for all four.
        for (std::size_t n = 3; n <= board.size(); ++n) {
            const std::vector<int> dealt(board.begin(), board.begin() + static_cast<std::ptrdiff_t>(n));
            formations.push_back(
                {{"share_cards_num", n}, {"cards_formation", static_cast<int>(handValue(st.cards, dealt).category)}});
        }
        hands[static_cast<std::size_t>(s)] = {
            {"uin", st.uin}, {"seatid", s}, {"cards", st.cards}, {"formations", formations}};
    }
    emit(CMD::OPEN_SHARE_CARDS_EVT, [&](const Client& viewer) {
        Json v = m;
        v["play_info"] = playInfo(viewer);
        // The receiver's own hand; every live hand while the board runs out.
        const auto mine = seatOf(viewer);
        Json users = Json::array();
        for (int s = 0; s < _table.seatCount(); ++s)
            if (_table.seat(s).live() && (mine == s || _reverse)) users.push_back(hands[static_cast<std::size_t>(s)]);
        v["users"] = std::move(users);
        return v;
    });
    const int hand = _hands;
    // The loop of the run-out: each card waits for the pause and then goes through nextBoardCard,
    // not straight to another deal, so that a decision can be offered before the river too. After
    // the river the hand ends.
    if (_table.bettingOver()) {
        at(_now + _o.boardPause, [this, hand] {
            if (hand != _hands || !_table.handRunning()) return;
            if (_table.street() == PokerTable::Street::River) {
                endHand();
            } else {
                nextBoardCard();
            }
        });
        return;
    }
    // Comes before beginTurn, which takes the player to act from the table as it stands after the
    // changes.
    churnMidHand();
    beginTurn(_o.boardPause);
}

// Returns the part of a bet that nobody matched and says so; with nothing to return it stays
// silent. runOut calls it early, and endHand calls it again because a hand won by folds does not
// pass through runOut.
void Dealer::giveBackUncalled() {
    const auto back = _table.returnUncalled();
    if (!back) return;
    const auto& st = _table.seat(back->seat);
    emit(CMD::CMD_INVALID_POOL_NTF, Json{{"uin", st.uin},
                                         {"invalid_chips", back->chips},
                                         {"remain_chips", st.stack},
                                         {"total_chips", _table.totalOnTable()}});
}

// Settles the hand in a fixed order: uncalled chips back, pots paid, insurance settled, result
// sent, hand recorded, table cleared, next start planned. The message and the record read the
// table's seats and bets, so clearing has to wait for both.
void Dealer::endHand() {
    // A decision still open when the hand ends (its players left) came to nothing.
    if (_risk) {
        _risksDone.push_back(std::move(*_risk));
        _risksDone.back().actionType = GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL;
        _risk.reset();
        ++_riskToken;
    }
    giveBackUncalled();
    const bool runs = !_runs.empty();
    // After several runs the table's own board is still short, so the first run stands in for it
    // when the clients' formations are worked out.
    const std::vector<int> board = runs ? _runs.front() : _table.board();
    for (auto& [id, c] : _clients)
        if (seatOf(c) && !c.lastCards.empty())
            c.lastFormation = static_cast<int>(handValue(c.lastCards, board).category);
    const auto r = runs ? _table.finish(_runs) : _table.finish();
    // Follows finish, because premiums are taken from stacks that already hold the winnings.
    const Json claims = settleInsurance();
    Json m = base();
    m["next_uin"] = 0;
    // The decision kinds as the client's settlement numbers them: 3 insurance, 2 runs.
    m["risk_type"] = !claims.empty() ? 3 : runs ? 2 : 0;
    m["settle_status"] = runs ? GC::SETTLE_STATUS::SETTLE_MULTI_CARD : GC::SETTLE_STATUS::SETTLE_NOT;
    m["show_rest_cards"] = 0;
    m["claim_list"] = claims;
    Json winners = Json::array(), pots = Json::array(), net = Json::array();
    // Winners are listed clockwise from the seat after the button, whatever their share.
    for (int s : _table.clockwiseAfter(_table.button()))
        if (r.won[static_cast<std::size_t>(s)] > 0) winners.push_back(_table.seat(s).uin);
    auto potJson = [&](const PokerTable::PotResult& pot) {
        Json settle = Json::array();
        for (const auto& [s, chips] : pot.shares) settle.push_back({{"uin", _table.seat(s).uin}, {"chips", chips}});
        return Json{{"chips", pot.chips}, {"settle", settle}};
    };
    if (runs) {
        // One entry a run: what that run paid, and to whom.
        Json boards = Json::array();
        // The main and side pots of one run are merged into one entry. A player who takes 100 from
        // one and 40 from another appears once with 140, and is added to the run's winners with
        // the first share.
        for (std::size_t k = 0; k < r.runPots.size(); ++k) {
            PokerTable::PotResult all;
            Json runWinners = Json::array();
            for (const auto& pot : r.runPots[k]) {
                all.chips += pot.chips;
                for (const auto& [s, chips] : pot.shares) {
                    auto same = std::find_if(all.shares.begin(), all.shares.end(),
                                             [s = s](const auto& e) { return e.first == s; });
                    if (same == all.shares.end()) {
                        all.shares.emplace_back(s, chips);
                        runWinners.push_back(_table.seat(s).uin);
                    } else {
                        same->second += chips;
                    }
                }
            }
            pots.push_back(potJson(all));
            // Just the cards this run added: with three on the table and five in the run, the last
            // two.
            const std::vector<int> added(_runs[k].begin() + static_cast<std::ptrdiff_t>(_table.board().size()),
                                         _runs[k].end());
            boards.push_back({{"share_card", added}, {"winners", runWinners}});
        }
        m["multi_share_cards"] = std::move(boards);
    } else {
        for (const auto& pot : r.pots) pots.push_back(potJson(pot));
    }
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto i = static_cast<std::size_t>(s);
        // A player who put in 500, won 1000 and lost 80 on insurance shows 1000 - 500 - 80 = 420.
        // Seats that put in nothing, won nothing and had no insurance result are left out.
        const std::int64_t insured = _insured.count(s) ? _insured.at(s) : 0;
        if (_table.seat(s).occupied() && (r.put[i] > 0 || r.won[i] > 0 || insured != 0))
            net.push_back({{"uin", _table.seat(s).uin}, {"chips", r.won[i] - r.put[i] + insured}});
    }
    m["winners"] = std::move(winners);
    m["result"] = std::move(pots);
    m["remain_time"] = dealer::kRoomClock;
    m["net_profits"] = std::move(net);
    // Has to run before the message goes out, since its answer is part of the message.
    if (_sng) m["is_contest_over"] = sngHandEnded(r) ? 1 : 0;
    emit(CMD::RESULT_EVT, [&](const Client& viewer) {
        Json v = m;
        Json users = Json::array();
        for (int s = 0; s < _table.seatCount(); ++s) {
            if (!_table.seat(s).occupied()) continue;
            const auto i = static_cast<std::size_t>(s);
            // The best cards and their formation are added just for the seats the table turned up
            // at the end.
            const bool shown = std::find(r.shown.begin(), r.shown.end(), s) != r.shown.end();
            Json u = userJson(s, viewer, shown);
            if (shown) {
                u["max_cards"] = r.values[i].best;
                u["max_cards_formation"] = static_cast<int>(r.values[i].category);
                if (runs) {
                    Json each = Json::array();
                    for (const auto& values : r.runValues)
                        each.push_back({{"max_cards", values[i].best},
                                        {"max_cards_formation", static_cast<int>(values[i].category)}});
                    u["multi_cards"] = std::move(each);
                }
            }
            users.push_back(std::move(u));
        }
        v["users"] = std::move(users);
        v["play_info"] = playInfo(viewer);
        if (_mtt) v["mtt"] = mttHandJson(viewer);
        return v;
    });
    recordHandEnd(r);
    ++_finished;
    _resultAt = _now;
    _reverse = false;
    _table.clearHand();
    // Cards chosen for showing during the hand go out now, after the result.
    for (auto& [id, c] : _clients)
        if (!c.showCards.empty()) showCardsNow(c);
    if (_sng && _sng->over()) {
        sngOver();
        return;
    }
    if (_mtt) {
        mttHandEnded(r);
        if (_mtt->over()) return;
    }
    // Reached unless a contest is over, in which case no further hand is planned here.
    scheduleStart(_now + (anyoneWatching() ? _o.resultWait : _o.handGap));
}

// Sends the chosen cards to the table and the ledger, then empties the list so that one choice is
// shown once.
void Dealer::showCardsNow(Client& c) {
    if (c.showCards.empty()) return;
    _ledger.showCards(c.uin, c.showCards);
    emit(CMD::SHOW_CARDS_EVT,
         Json{{"user_cards",
               Json::array({{{"uin", c.uin}, {"cards", c.showCards}, {"max_card_type", c.lastFormation}}})}});
    c.showCards.clear();
}

// ---- the client's requests in a hand ------------------------------------------------------------

Dealer::Reply Dealer::follow(Client& c, const Json& body) {
    const auto s = seatOf(c);
    if (!s) return {NOT_SEATED};
    // While the straddle is asked for, nobody acts.
    if (_straddleSeat) return {_table.handRunning() && _table.seat(*s).live() ? NOT_YOUR_TURN : NO_HAND};
    const std::int64_t chips = whole(body, "chips");
    // The table's check comes first, so a refused amount changes nothing and the turn and its
    // clock go on.
    if (auto refused = _table.check(*s, chips)) return {dealer::codeOf(*refused)};
    const auto bet = _table.act(*s, chips);
    acted(*s, bet, false);
    return {};
}

Dealer::Reply Dealer::giveUp(Client& c) {
    const auto s = seatOf(c);
    if (!s) return {NOT_SEATED};
    if (!_table.handRunning() || !_table.seat(*s).live()) return {NO_HAND};
    // A seat that is live but not to act can't fold early here; setShortcut is the way to choose
    // ahead.
    if (_table.toAct() != s || _straddleSeat) return {NOT_YOUR_TURN};
    _table.fold(*s);
    folded(*s, false);
    return {};
}

Dealer::Reply Dealer::callTime(Client& c) {
    const auto s = seatOf(c);
    if (!s || _table.toAct() != s || _straddleSeat || c.callTimeCount >= _o.callTimeLimit) return {NO_TIME_BANK};
    ++c.callTimeCount;
    c.onTimeBank = true;
    // What is left of the turn, without the grace second, plus the extension: 4 seconds left and
    // an extension of 20 give 24, and the deadline is set 25 seconds from now. During the grace
    // second the rest counts as 0.
    const double left = std::max(0.0, _deadline - 1 - _now) + _o.callTime;
    _deadline = _now + left + 1;
    // The token stays the same because it is still the same turn; clientTimeout tells the earlier
    // timer from this one by the deadline.
    const auto token = _turnToken;
    at(_deadline, [this, token] {
        if (token == _turnToken) clientTimeout();
    });
    emit(CMD::CMD_USER_USE_CALL_TIME_EVT,
         Json{{"uin", c.uin}, {"last_time", static_cast<int>(std::ceil(left))}, {"call_time_count", c.callTimeCount}});
    return {};
}

Dealer::Reply Dealer::showCards(Client& c, const Json& body) {
    std::vector<int> shown;
    for (const char* key : {"card1", "card2", "card3", "card4", "card5"}) {
        if (!body.is_object() || !body.contains(key)) continue;
        const int card = static_cast<int>(whole(body, key, -1));
        // A single card that was not in the client's last hand refuses the whole request, and an
        // earlier choice stays as it was. A card named twice counts once.
        if (std::find(c.lastCards.begin(), c.lastCards.end(), card) == c.lastCards.end()) return {NO_CARDS};
        if (std::find(shown.begin(), shown.end(), card) == shown.end()) shown.push_back(card);
    }
    if (shown.empty()) return {NO_CARDS};
    c.showCards = shown;
    // During the hand the cards wait for its end.
    if (!_table.handRunning()) showCardsNow(c);
    return {};
}

Dealer::Reply Dealer::setShortcut(Client& c, const Json& body) {
    const auto s = seatOf(c);
    if (!s) return {NOT_SEATED};
    if (!_table.handRunning() || !_table.seat(*s).live()) return {NO_HAND};
    const int shortcut = static_cast<int>(whole(body, "shortcut"));
    // A number outside the known choices clears the choice instead of being refused, which also
    // lets a client take one back.
    c.shortcut = shortcut >= GC::AUTO_OPERATE_LOOK_OR_FOLD && shortcut <= GC::AUTO_OPERATE_LOOK ? shortcut : 0;
    // Chosen during the client's own turn, when beginTurn has already looked for a choice, so the
    // action is timed here.
    if (c.shortcut && _table.toAct() == s) {
        const auto token = _turnToken;
        at(_now + 0.3, [this, token] {
            if (token == _turnToken) shortcutAct();
        });
    }
    return {};
}

}  // namespace rarov::testserver
