// The all-in decision of an insurance room. When nobody can bet any more before the river, the
// player ahead by equity is offered insurance against the others' outs on the next card, or to
// run the rest of the board several times, under a countdown the server keeps: the leader's
// answer, a bought delay or the time-out moves the hand on; runs may need the others' agreement,
// and a leader who insured the turn must insure the river too. Every amount is the server's own: a
// premium is checked against the range the cards and pots give, and the pay-out is computed here.
// Premiums and pay-outs are settled with the hand: an insured out that came pays the leader from
// the house, and each premium is taken from what the leader holds once the pots are paid.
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

namespace {

// The leader's choices, as the choice request and the offer's `risk_type` number them.
constexpr int kDealNow = 0;
constexpr int kRuns = 2;
constexpr int kInsure = 3;
// Sent as the type of the notice that no insurance is needed, when no unseen card is an out.
constexpr int kNoOuts = 1;

bool holds(const std::vector<int>& cards, int c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); }

// Reads a list of cards leniently: a missing or misshapen list comes back empty, and entries that
// aren't whole numbers are dropped. Callers check the cards against the outs themselves.
std::vector<int> cardList(const Json& body, const char* key) {
    std::vector<int> out;
    if (!body.is_object() || !body.contains(key) || !body[key].is_array()) return out;
    for (const auto& c : body[key])
        if (c.is_number_integer()) out.push_back(c.get<int>());
    return out;
}

// A share between 0 and 1 as a percentage with one decimal: 0.4567 becomes 456.7, rounds to 457
// and gives 45.7.
double percent(double share) { return std::round(share * 1000) / 10; }

}  // namespace

// Cards that beat the leader come first, then those that tie. Both kinds count towards the total
// that sets the odds and the premium range.
std::vector<int> Dealer::RiskOrder::outsAll() const {
    std::vector<int> all = spot.outs;
    all.insert(all.end(), spot.tieOuts.begin(), spot.tieOuts.end());
    return all;
}

// Gives a copy, so the caller holds nothing that closing the decision would invalidate.
std::optional<Dealer::OpenDecision> Dealer::openDecision() const {
    if (!_risk) return std::nullopt;
    return OpenDecision{_risk->id, _risk->leader, _risk->deadline};
}

// ---- the offer ----------------------------------------------------------------------------------

void Dealer::nextBoardCard() {
    // While a decision is open the card waits. closeRisk later deals it through dealStreet and not
    // through here, so the same board isn't offered twice.
    if (offerRisk()) return;
    dealStreet();
}

// Opens a decision for the coming card and returns true if it did; the decision's own timers then
// move the hand on. On false the caller deals at once.
bool Dealer::offerRisk() {
    if ((!_o.insurance && !_o.runs) || _risk) return false;
    const std::vector<int>& board = _table.board();
    // Decisions exist with the flop or the turn on the table. Players all in earlier see the flop
    // dealt first, and with five cards there is nothing left to decide.
    if (board.size() != 3 && board.size() != 4) return false;
    RiskOrder o;
    std::vector<insurance::Contender> players;
    std::vector<int> known = board;
    // contenders and players grow together, so index i in the analysis, for equity and for outs,
    // belongs to the seat contenders[i]. It is not a seat number.
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.live()) continue;
        o.contenders.push_back(s);
        players.push_back({s, st.cards});
        known.insert(known.end(), st.cards.begin(), st.cards.end());
    }
    if (players.size() < 2) return false;
    // The live hands and the board are known here. Cards of folded hands still count as unseen, so
    // they can appear among the outs.
    std::vector<int> unseen;
    for (int c = card::kFirst; c <= card::kLast; ++c)
        if (!holds(known, c)) unseen.push_back(c);
    o.spot = insurance::analyse(_o.kind.variant, players, board, unseen);
    const int total = static_cast<int>(o.outsAll().size());
    o.insurable = _o.insurance && total >= 1 && total <= insurance::kMostOuts;
    const bool runnable = _o.runs && total >= 1;
    // Neither way is open, for example with too many outs in a room without runs. The notice goes
    // out just when there are no outs at all.
    if (!o.insurable && !runnable) {
        // The client says so once the card is on the table.
        if (_o.insurance && total == 0) emit(CMD::CMD_NO_NEED_BUY_INSURANCE_NOTIFY, Json{{"type", kNoOuts}});
        return false;
    }
    o.id = ++_orders;
    o.round = board.size() == 3 ? 1 : 2;
    o.boardCards = static_cast<int>(board.size());
    // With both ways open the leader is first asked to choose; with one, the offer leads straight
    // to it.
    o.kind = o.insurable && runnable ? kDealNow : o.insurable ? kInsure : kRuns;
    o.leaderSeat = o.contenders[static_cast<std::size_t>(o.spot.leader)];
    o.leader = _table.seat(o.leaderSeat).uin;
    // Pots the leader can't win are left out: with 300 in the main pot and 200 in a side pot
    // between two others, the decision is about 300.
    for (const Pot& pot : _table.pots())
        if (holds(pot.eligible, o.leaderSeat)) o.pot += pot.chips;
    o.stake = _table.seat(o.leaderSeat).handBet;
    o.delaysLeft = _o.callTimeLimit;
    // The time for the client to bring up the offer, the time to decide, and one second of grace.
    o.deadline = _now + kRiskLead + _o.insuranceTime + 1;
    if (o.insurable) {
        // A leader who insured earlier in this hand has to insure again, for at least the earlier
        // premium divided by the odds now, rounded up. After a premium of 100, odds of 8 ask for
        // 13. If somebody else leads now, nothing is forced.
        const std::int64_t top = insurance::maxPremium(o.pot, o.boardCards, total, total);
        const double odds = insurance::oddsFor(total);
        for (const RiskOrder& before : _risksDone) {
            if (!before.bought || before.leader != o.leader) continue;
            const auto least = static_cast<std::int64_t>(std::ceil(static_cast<double>(before.premium) / odds));
            // Only a minimum the range holds can be asked for.
            if (odds > 0 && least >= 1 && least <= top) {
                o.mustBuy = true;
                o.minPremium = least;
                o.kind = kInsure;
            }
        }
    }
    // A copy is stored, so the local order stays valid for the messages and timers below.
    _risk = o;

    const Json offer = offerJson(o);
    emit(CMD::CMD_INRSURANCE_ORDER_INFO, offer);
    const Json notice = {{"delay_time", offer["delay_time"]}, {"users", offer["users"]}};
    // The others get a short notice with the time and the contenders, apart from the offer itself.
    for (const auto& [uin, c] : _clients)
        if (uin != o.leader) emitTo(c, CMD::CMD_LING_XIAN_INSURANCE, notice);

    // One token covers the countdown and the bot's answer. Closing, delaying or proposing runs
    // moves it on, and both then do nothing.
    const auto token = ++_riskToken;
    at(o.deadline, [this, token] {
        if (token == _riskToken) riskTimedOut();
    });
    if (isBot(o.leaderSeat)) {
        at(_now + kRiskLead + _o.think, [this, token] {
            if (token == _riskToken) botRisk();
        });
    }
    return true;
}

// Lists the contenders with their cards and outs, pairing each seat with the analysis by its
// position in the list.
Json Dealer::riskUsers(const RiskOrder& o) const {
    Json users = Json::array();
    for (std::size_t i = 0; i < o.contenders.size(); ++i) {
        const int s = o.contenders[i];
        const auto& st = _table.seat(s);
        users.push_back({{"uin", st.uin},
                         {"nick_name", st.nick},
                         {"seatid", s},
                         {"outs_num", o.spot.outsOf[i]},
                         {"portrait", ""},
                         {"sex", static_cast<int>(st.uin % 2)},
                         {"cards", st.cards}});
    }
    return users;
}

// Builds the offer from the order and the room's options. Amounts are worked out for insuring all
// the outs, and the two suggested premiums are capped at the highest one allowed, so a client can
// send either as it stands. Without insurance they are 0.
Json Dealer::offerJson(const RiskOrder& o) const {
    const int total = static_cast<int>(o.outsAll().size());
    const std::int64_t top = o.insurable ? insurance::maxPremium(o.pot, o.boardCards, total, total) : 0;
    // The next delay costs one more than the number already used: 1 at first, 2 after one delay,
    // and 0 once none is left. riskDelay charges by the same count.
    const auto used = static_cast<std::size_t>(_o.callTimeLimit - o.delaysLeft);
    return {{"order_id", o.id},
            {"outs_probability", percent(o.spot.equity[static_cast<std::size_t>(o.spot.leader)])},
            {"claim_odds", o.insurable ? insurance::oddsFor(total) : 0.0},
            {"max_buy_gold", top},
            {"dengli_buy_gold", o.insurable ? std::min(top, insurance::equalProfit(o.pot, total)) : 0},
            {"baoben_buy_gold", o.insurable ? std::min(top, insurance::breakEven(o.stake, total)) : 0},
            {"min_buy_gold", o.minPremium},
            {"delay_time", static_cast<int>(std::ceil(_o.insuranceTime))},
            {"pool_gold", o.pot},
            {"bet_chips", o.stake},
            {"buy_all_outs", o.mustBuy ? 1 : 0},
            {"can_divide", 0},
            {"can_multi_card", _o.runs ? 1 : 0},
            {"ahead_uid", o.leader},
            {"delay_money", o.delaysLeft > 0 ? static_cast<std::int64_t>(used + 1) : 0},
            {"delay_left_count", o.delaysLeft},
            {"divide_count", 0},
            {"risk_type", o.kind},
            {"resume_timer", 1},
            {"pot_chips_list", Json::array({o.pot})},
            {"outs_cards_list", o.outsAll()},
            {"equal_outs_list", o.spot.tieOuts},
            {"users", riskUsers(o)}};
}

// Ends a decision nobody answered. Usually the card is simply dealt, but a leader who is bound to
// insure can't get out of it by waiting.
void Dealer::riskTimedOut() {
    if (!_risk) return;
    if (_risk->mustBuy) {
        buyTheMinimum();
        return;
    }
    emit(CMD::CMD_RISKCONTROLTIMEOUT_NOTIFY, Json::object());
    closeRisk(GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL, 0);
}

// Sends the purchase through buyInsurance as if the leader had made it, so it meets the same
// checks. All the outs are named because a forced purchase must cover them all.
void Dealer::buyTheMinimum() {
    Json buy = {{"order_id", _risk->id}, {"bought", 1}, {"order_gold", _risk->minPremium}};
    buy["buy_cards"] = _risk->outsAll();
    // The record tells a purchase the clock made from one the leader made.
    if (buyInsurance(_risk->leader, buy).ret == 0 && !_risksDone.empty())
        _risksDone.back().actionType = GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO;
}

// The one way a decision ends while the hand goes on. The order moves to _risksDone, where the
// settlement and the record find it, and after a pause the board is run several times or the next
// card is dealt. References into _risk are dead afterwards.
void Dealer::closeRisk(int actionType, int runs) {
    if (!_risk) return;
    RiskOrder o = std::move(*_risk);
    _risk.reset();
    ++_riskToken;
    o.actionType = actionType;
    o.runs = runs;
    _risksDone.push_back(std::move(o));
    const int hand = _hands;
    // The pause may outlast the hand, for instance when players leave, so the hand is checked
    // again first.
    at(_now + _o.collectPause, [this, hand, runs] {
        if (hand != _hands || !_table.handRunning()) return;
        if (runs > 0) {
            runTheBoard(runs);
        } else {
            dealStreet();
        }
    });
}

// Completes the board once for each run and ends the hand. The table's own board keeps its cards;
// endHand takes the full boards from _runs.
void Dealer::runTheBoard(int runs) {
    const std::vector<int> rest = _table.undealt();
    const std::size_t need = 5 - _table.board().size();
    std::size_t next = 0;
    _runs.clear();
    // The runs draw from one row of undealt cards without putting any back, so no card comes
    // twice. Three runs from the flop take 2 cards each, 6 in all. If the row is too short for a
    // whole run, fewer are made.
    for (int k = 0; k < runs && next + need <= rest.size(); ++k) {
        std::vector<int> board = _table.board();
        for (std::size_t i = 0; i < need; ++i) board.push_back(rest[next++]);
        _runs.push_back(std::move(board));
    }
    endHand();
}

// ---- the leader's answers -----------------------------------------------------------------------

int Dealer::riskCheck(std::int64_t uin, const Json& body) const {
    // The number ties an answer to the decision it was meant for, so a late one for an earlier
    // decision is refused. A missing number reads as -1, which no order has.
    if (!_risk || whole(body, "order_id", -1) != _risk->id) return NO_DECISION;
    if (uin != _risk->leader) return NOT_LEADER;
    // While the others are asked about runs the leader can't buy, delay or choose anything else.
    return _risk->proposed ? AWAITING_AGREEMENT : 0;
}

// Choosing insurance or runs is just announced: the decision stays open and its clock goes on
// until buyInsurance or riskRuns settles it. Choosing to deal closes it here.
Dealer::Reply Dealer::riskChoice(std::int64_t uin, const Json& body) {
    if (const int refused = riskCheck(uin, body)) return {refused};
    const int type = static_cast<int>(whole(body, "type", -1));
    if ((type == kInsure && !_risk->insurable) || (type == kRuns && !_o.runs) ||
        (type != kInsure && type != kRuns && type != kDealNow))
        return {NO_SUCH_WAY};
    if (_risk->mustBuy && type != kInsure) return {MUST_BUY};
    emit(CMD::CMD_USER_INSURANCE_TYPE_NOTIFY, Json{{"type", type}});
    if (type == kDealNow) closeRisk(GC::RISK_ACTION_TYPE_SELF_CANCEL, 0);
    return {};
}

Dealer::Reply Dealer::riskDelay(Client& c, const Json& body) {
    if (const int refused = riskCheck(c.uin, body)) return {refused};
    RiskOrder& o = *_risk;
    if (o.delaysLeft <= 0) return {NO_DELAY};
    // The delays cost what the room's time extensions cost, in diamonds, dearer each time.
    const std::int64_t price = _o.callTimeLimit - o.delaysLeft + 1;
    // Refused before anything is taken. With three delays allowed, using them all costs 1 + 2 + 3
    // = 6 diamonds.
    if (c.diamonds < price) return {NOT_ENOUGH_DIAMONDS};
    c.diamonds -= price;
    --o.delaysLeft;
    // The unused time without the grace second is kept and the delay is added: 5 seconds left and
    // a delay of 10 give 15, and the deadline lies 16 seconds ahead.
    const double left = std::max(0.0, o.deadline - 1 - _now) + _o.insuranceDelay;
    o.deadline = _now + left + 1;
    // A new token is needed because riskTimedOut doesn't look at the deadline; under the old one
    // the first timer would end the decision early.
    const auto token = ++_riskToken;
    at(o.deadline, [this, token] {
        if (token == _riskToken) riskTimedOut();
    });
    emit(CMD::CMD_USER_INSURANCE_DELAY_NOTIFY,
         Json{{"left_time", static_cast<int>(std::ceil(left))}, {"left_count", o.delaysLeft}});
    return {};
}

Dealer::Reply Dealer::riskAction(std::int64_t uin, const Json& body) {
    if (const int refused = riskCheck(uin, body)) return {refused};
    // A relay for the others to watch; it buys nothing.
    const std::vector<int> outs = _risk->outsAll();
    // Cards that are no outs, and repeats, are dropped without a refusal, as the message just
    // shows what the leader is picking.
    std::vector<int> cards;
    for (int c : cardList(body, "buy_cards"))
        if (holds(outs, c) && !holds(cards, c)) cards.push_back(c);
    Json m = {{"uin", uin}, {"order_id", _risk->id}, {"bought", 0}, {"buy_cards", cards}};
    // A count of 2 or 3 means the leader is looking at runs. Any other count is shown as
    // insurance, with the amount held between 0 and 100000000.
    const std::int64_t runs = whole(body, "multicard_count");
    if (runs == 2 || runs == 3) {
        m["type"] = kRuns;
        m["multicard_count"] = runs;
    } else {
        m["type"] = kInsure;
        m["order_gold"] = std::clamp<std::int64_t>(whole(body, "order_gold"), 0, 100000000);
    }
    emit(CMD::CMD_USER_INSURANCE_ACTION_NOTIFY, std::move(m));
    return {};
}

Dealer::Reply Dealer::riskMain(std::int64_t uin, const Json& body) {
    if (const int refused = riskCheck(uin, body)) return {refused};
    // There is a main panel to go back to only when both ways were on offer. The decision itself
    // doesn't change.
    if (!(_risk->insurable && _o.runs)) return {NO_SUCH_WAY};
    emit(CMD::CMD_USER_INSURANCE_MAIN_NOTIFY, Json::object());
    return {};
}

// Asks for two or three runs. Where the room wants agreement the decision is put on hold for the
// others' answers; otherwise, or with nobody to ask, the runs are settled at once.
Dealer::Reply Dealer::riskRuns(std::int64_t uin, const Json& body) {
    if (const int refused = riskCheck(uin, body)) return {refused};
    const std::int64_t runs = whole(body, "multicard_count");
    if (!_o.runs || whole(body, "type") != kRuns || (runs != 2 && runs != 3)) return {NO_SUCH_WAY};
    if (_risk->mustBuy) return {MUST_BUY};
    RiskOrder& o = *_risk;
    std::vector<std::int64_t> others;
    // Seats that have been left since the offer have uin 0 and are not asked, so nobody waits for
    // an answer from them.
    for (int s : o.contenders)
        if (const std::int64_t other = _table.seat(s).uin; other != 0 && other != uin) others.push_back(other);
    const bool ask = _o.runsAgree && !others.empty();
    Json proposal = {{"type", kRuns},
                     {"multicard_count", runs},
                     {"ahead_uin", uin},
                     {"order_id", o.id},
                     {"enable_confirm_multicard", ask ? 1 : 0},
                     {"pool_gold", o.pot},
                     {"pot_gold", Json::array({o.pot})}};
    if (!ask) {
        emit(CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY, std::move(proposal));
        closeRisk(0, static_cast<int>(runs));
        return {};
    }
    // The countdown stands while the others answer, each under the proposal's own timer.
    proposal["timer"] = _o.runsAgreeTime;
    // From here on riskCheck refuses the leader's further answers, and riskAgree accepts answers
    // from the players in awaiting.
    o.proposed = static_cast<int>(runs);
    o.awaiting = others;
    // The leader's remaining time is set aside without the grace second. The new token below stops
    // the countdown, and runsAnswered starts it again from this amount if the runs are refused.
    o.pausedLeft = std::max(0.0, o.deadline - 1 - _now);
    const auto token = ++_riskToken;
    emit(CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY, std::move(proposal));
    // A player who does not answer in time refuses; a second's grace covers the link.
    at(_now + _o.runsAgreeTime + 1, [this, token] {
        if (token == _riskToken && _risk && _risk->proposed) runsAnswered(false);
    });
    // Each bot among those asked answers on its own, under the same token, so an answer that comes
    // after the proposal is settled is dropped.
    for (std::int64_t other : others) {
        const auto seat = _table.seatOf(other);
        if (seat && isBot(*seat))
            at(_now + _o.think, [this, token, other] {
                if (token == _riskToken) botAnswersRuns(other);
            });
    }
    return {};
}

// All who were asked must agree, and one refusal is enough to end the proposal. It makes its own
// check of the order number, because riskCheck would turn away everyone but the leader.
Dealer::Reply Dealer::riskAgree(std::int64_t uin, const Json& body) {
    if (!_risk || whole(body, "order_id", -1) != _risk->id) return {NO_DECISION};
    RiskOrder& o = *_risk;
    const auto asked = std::find(o.awaiting.begin(), o.awaiting.end(), uin);
    // A player who has agreed is taken off the list, so a second answer from the same player is
    // refused.
    if (!o.proposed || asked == o.awaiting.end() || whole(body, "type") != kRuns) return {NOT_ASKED};
    if (whole(body, "is_agree") != 1) {
        runsAnswered(false);
        return {};
    }
    o.awaiting.erase(asked);
    if (o.awaiting.empty()) runsAnswered(true);
    return {};
}

// Ends the proposal either way; callers make sure a decision is open. Agreement closes the
// decision with the runs proposed, refusal hands it back to the leader.
void Dealer::runsAnswered(bool agreed) {
    RiskOrder& o = *_risk;
    // The count is read before it is cleared. Clearing it lets the leader answer again.
    const int runs = o.proposed;
    o.proposed = 0;
    o.awaiting.clear();
    const int left = static_cast<int>(std::ceil(o.pausedLeft));
    emit(CMD::CMD_USER_AGREED_DIVIDE_NOTIFY, Json{{"type", kRuns}, {"is_agree", agreed ? 1 : 0}, {"left_time", left}});
    if (agreed) {
        closeRisk(0, runs);
        return;
    }
    // The leader decides again with the time that was left.
    o.deadline = _now + o.pausedLeft + 1;
    // The timer waiting for answers carries the old token and stops mattering; the leader's
    // countdown runs under the new one.
    const auto token = ++_riskToken;
    at(o.deadline, [this, token] {
        if (token == _riskToken) riskTimedOut();
    });
    if (isBot(o.leaderSeat))
        at(_now + _o.think, [this, token] {
            if (token == _riskToken) botRisk();
        });
}

void Dealer::botAnswersRuns(std::int64_t uin) {
    if (!_risk || !_risk->proposed) return;
    const auto it = _bots.find(uin);
    // A player without a bot record is treated as the careful kind and so refuses.
    const BotStyle style = it == _bots.end() ? BotStyle::Passive : it->second.style;
    // The careful keep to one board, the bold take another chance, the random toss a coin.
    bool yes = style != BotStyle::Passive;
    if (style == BotStyle::Random) yes = uniform01(_botRng) < 0.5;
    riskAgree(uin, Json{{"type", kRuns}, {"order_id", _risk->id}, {"is_agree", yes ? 1 : 0}});
}

// Buys or declines insurance for the leader. Everything is checked before the order is changed, so
// a refused request leaves the decision open with its clock running.
Dealer::Reply Dealer::buyInsurance(std::int64_t uin, const Json& body) {
    if (const int refused = riskCheck(uin, body)) return {refused};
    RiskOrder& o = *_risk;
    if (!o.insurable) return {NO_SUCH_WAY};
    if (whole(body, "bought") == 0 && o.mustBuy) return {MUST_BUY};
    if (whole(body, "bought") == 0) {
        emit(CMD::CMD_NOTIFY_BUY_INSURANCE, Json{{"uin", uin}, {"order_id", o.id}, {"bought", 0}, {"finished", 1}});
        closeRisk(GC::RISK_ACTION_TYPE_SELF_CANCEL, 0);
        return {};
    }
    const std::vector<int> outs = o.outsAll();
    const std::vector<int> cards = cardList(body, "buy_cards");
    // Each card must be an out and must be named for the first time: in a list of 5, 5 the second
    // is found at place 0 and not at 1, so the request is refused.
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (!holds(outs, cards[i]) || std::find(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(i),
                                                cards[i]) != cards.begin() + static_cast<std::ptrdiff_t>(i))
            return {NOT_OUTS};
    if (cards.empty()) return {NOT_OUTS};
    // The client's premium is a request: the range and the pay-out are the server's.
    const int selected = static_cast<int>(cards.size());
    const std::int64_t premium = whole(body, "order_gold");
    // A forced purchase must cover all the outs and reach the minimum; a free one may cover some
    // of them.
    if (o.mustBuy && (cards.size() != outs.size() || premium < o.minPremium)) return {MUST_BUY};
    if (premium < 1 || premium > insurance::maxPremium(o.pot, o.boardCards, static_cast<int>(outs.size()), selected))
        return {PREMIUM_RANGE};
    o.bought = true;
    o.premium = premium;
    // The pay-out is fixed now from the premium and the number of cards covered. Whether it is
    // paid is decided in settleInsurance.
    o.claim = insurance::claimFor(premium, selected);
    o.cards = cards;
    emit(CMD::CMD_NOTIFY_BUY_INSURANCE, Json{{"uin", uin},
                                             {"order_id", o.id},
                                             {"order_gold", premium},
                                             {"bought", 1},
                                             {"finished", 1},
                                             {"payout_money", o.claim},
                                             {"payout_money64", o.claim},
                                             {"buy_cards", cards}});
    // Comes last, since o refers to the order that closing moves away.
    closeRisk(0, 0);
    return {};
}

// ---- the bots -----------------------------------------------------------------------------------

void Dealer::botRisk() {
    if (!_risk) return;
    const RiskOrder& o = *_risk;
    const auto it = _bots.find(o.leader);
    const BotStyle style = it == _bots.end() ? BotStyle::Passive : it->second.style;
    // The careful insure most often, the bold seldom.
    double insure = 0.5;
    if (style == BotStyle::Passive) insure = 0.6;
    if (style == BotStyle::Aggressive) insure = 0.15;
    if (style == BotStyle::AllIn) insure = 0.25;
    const double u = uniform01(_botRng);
    int plan = kDealNow;
    // One draw decides between all three ways. An aggressive bot insures below 0.15, runs the
    // board from there to 0.45 and otherwise deals. Where insurance isn't possible its share falls
    // to the runs.
    if (o.insurable && (u < insure || o.mustBuy)) {
        plan = kInsure;
    } else if (_o.runs && u < insure + 0.3) {
        plan = kRuns;
    }
    // Offered a choice, a bot says what it chose and takes its time over the panel that follows,
    // as a person does: the others see the choice and may look at the leader's panel.
    if (plan != kDealNow && o.kind == kDealNow) {
        riskChoice(o.leader, Json{{"order_id", o.id}, {"type", plan}});
        // Read after the choice was announced. If the decision times out or closes while the bot
        // thinks, the token has changed and the plan is dropped.
        const auto token = _riskToken;
        at(_now + _o.think, [this, token, plan] {
            if (token == _riskToken) botRiskAct(plan);
        });
        return;
    }
    botRiskAct(plan);
}

// Carries out the plan through the same requests a client makes. If the purchase or the runs are
// refused, it falls back to asking for the card to be dealt.
void Dealer::botRiskAct(int plan) {
    if (!_risk || _risk->proposed) return;
    const RiskOrder& o = *_risk;
    const std::int64_t uin = o.leader;
    const Json order = {{"order_id", o.id}};
    if (plan == kInsure && o.insurable) {
        const auto outs = o.outsAll();
        const int total = static_cast<int>(outs.size());
        const std::int64_t top = insurance::maxPremium(o.pot, o.boardCards, total, total);
        // The bot aims to get its own stake back, but not below the forced minimum or 1, and not
        // above the highest premium allowed.
        const std::int64_t premium = std::clamp<std::int64_t>(insurance::breakEven(o.stake, total),
                                                              std::max<std::int64_t>(1, o.minPremium), top);
        Json buy = order;
        buy["bought"] = 1;
        buy["order_gold"] = premium;
        buy["buy_cards"] = outs;
        if (top >= 1 && buyInsurance(uin, buy).ret == 0) return;
    } else if (plan == kRuns) {
        Json runs = order;
        runs["type"] = kRuns;
        // Two runs seven times in ten, three otherwise.
        runs["multicard_count"] = uniform01(_botRng) < 0.7 ? 2 : 3;
        if (riskRuns(uin, runs).ret == 0) return;
    }
    Json deal = order;
    deal["type"] = kDealNow;
    riskChoice(uin, deal);
}

// ---- the settlement -----------------------------------------------------------------------------

Json Dealer::settleInsurance() {
    Json claims = Json::array();
    const std::vector<int>& board = _table.board();
    for (RiskOrder& o : _risksDone) {
        // Decisions that were declined, timed out or led to runs have nothing to settle.
        if (!o.bought) continue;
        // The leader left the seat meanwhile: nothing to pay or take.
        if (_table.seat(o.leaderSeat).uin != o.leader) continue;
        // The card the purchase covered: the one dealt after the board it was bought on.
        const auto covered = static_cast<std::size_t>(o.boardCards);
        // A purchase on the flop has boardCards 3 and looks at board[3], the turn; one on the turn
        // looks at the river. If the hand ended before that card was dealt, nothing is paid out.
        o.bomb = covered < board.size() && holds(o.cards, board[covered]);
        o.paid = o.bomb ? o.claim : 0;
        // The pay-out is added before the premium is taken, so it can help to pay it.
        _table.addChips(o.leaderSeat, o.paid);
        // What the leader holds now pays the premium; the house forgoes what it cannot.
        o.collected = std::min(o.premium, _table.seat(o.leaderSeat).stack);
        // With a premium of 120 and 50 left in the stack, 50 is taken and the leader ends at 0,
        // not below.
        _table.addChips(o.leaderSeat, -o.collected);
        // Summed, because the same leader may have insured both the turn and the river. endHand
        // adds the sum to the net result: 800 paid and 100 taken count as 700.
        _insured[o.leaderSeat] += o.paid - o.collected;
        claims.push_back({{"uin", o.leader},
                          {"claim_gold", o.paid},
                          {"order_id", o.id},
                          {"withdraw", 0},
                          {"deduct_gold", o.collected},
                          {"insurance_round", o.round},
                          {"pot_chips", o.pot}});
    }
    return claims;
}

// Copies the hand's closed decisions into its record. It reads the amounts paid and collected, so
// it belongs after settleInsurance, and the players' numbers, so it must come before the seats
// change.
void Dealer::recordRisks(HandLedger::Hand& hand, const PokerTable::Result& result) const {
    for (const RiskOrder& o : _risksDone) {
        HandLedger::Risk r;
        r.round = o.round;
        // A decision that led to no runs is recorded as insurance where the room has it, even if
        // nothing was bought.
        r.type = o.runs > 0 || !_o.insurance ? GC::RISK_TYPE_MULTI : GC::RISK_TYPE_INSURANCE;
        r.actionType = o.actionType;
        r.ahead = o.leader;
        // The one behind: the contender with the best chance after the leader.
        double best = -1;
        // Starting from -1 lets a contender with no chance at all still count as the one behind.
        // Between equal chances the first in seat order stays.
        for (std::size_t i = 0; i < o.contenders.size(); ++i) {
            const std::int64_t uin = _table.seat(o.contenders[i]).uin;
            if (uin != 0) r.players.push_back(uin);
            if (static_cast<int>(i) == o.spot.leader || o.spot.equity[i] <= best) continue;
            best = o.spot.equity[i];
            r.behind = uin;
            r.behindWin = percent(best);
        }
        r.aheadWin = percent(o.spot.equity[static_cast<std::size_t>(o.spot.leader)]);
        r.pot = o.pot;
        r.outs = o.outsAll();
        r.tieOuts = o.spot.tieOuts;
        r.bought = o.cards;
        r.premium = o.premium;
        r.claim = o.claim;
        r.paid = o.paid;
        r.collected = o.collected;
        r.bomb = o.bomb;
        if (o.runs > 0) {
            for (std::size_t k = 0; k < _runs.size(); ++k) {
                // Keeps just the cards the run added to the board the decision was made on.
                r.runs.emplace_back(_runs[k].begin() + o.boardCards, _runs[k].end());
                std::pair<std::int64_t, std::int64_t> chips;
                // Splits what the run paid into the leader's part and everybody else's together,
                // over all its pots. A run without a result keeps 0 and 0.
                if (k < result.runPots.size())
                    for (const auto& pot : result.runPots[k])
                        for (const auto& [seat, won] : pot.shares)
                            (seat == o.leaderSeat ? chips.first : chips.second) += won;
                r.runChips.push_back(chips);
            }
        }
        hand.risks.push_back(std::move(r));
    }
}

}  // namespace rarov::testserver
