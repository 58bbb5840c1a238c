/*
 * Keeps a table's books in memory and answers queries about them as JSON. record takes in a
 * finished hand and updates the player accounts and running totals in the same step, so counters
 * and averages are read later without walking the hands. Hands are found by an index that starts
 * at 1; collect and riskDetail recover it from a hand id by subtracting the desk id times 100000.
 * The presence calls move an account between away, watching and seated, and leaving may also write
 * a settlement. Changes to accounts go through accountOf, which raises the version that statistics
 * builds into its uuid.
 */
#include "HandLedger.h"

#include <algorithm>
#include <cmath>

#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

namespace {

bool holds(const std::vector<int>& cards, int c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); }

// True once however many seats of the hand carry this uin, so such a hand counts once in the
// player's own list.
bool dealtIn(const HandLedger::Hand& hand, std::int64_t uin) {
    return std::any_of(hand.seats.begin(), hand.seats.end(), [uin](const auto& s) { return s.uin == uin; });
}

}  // namespace

// ---- hands --------------------------------------------------------------------------------------

std::int64_t HandLedger::record(Hand hand) {
    for (const Seat& s : hand.seats) {
        // The name the player came with stays; a hand names only somebody the books never met.
        Account& a = accountOf(s.uin, "");
        if (a.nick.empty()) a.nick = s.nick;
        // Insurance is signed from the player's side and the house takes the opposite. Put 200,
        // won 500, insurance -30: the player's result grows by 270 and the house gains 30.
        a.result += s.won - s.put + s.insurance;
        _house -= s.insurance;
    }
    // The counts and sums the per-hand pushes carry, kept as the hands come rather than recounted.
    std::vector<std::int64_t> dealt;
    // A uin found in several seats is counted once, which keeps handsOf equal to the number of
    // hands page can find for that player.
    for (const Seat& s : hand.seats)
        if (std::find(dealt.begin(), dealt.end(), s.uin) == dealt.end()) dealt.push_back(s.uin);
    for (std::int64_t uin : dealt) ++_handsOf[uin];
    // An end earlier than the start adds nothing, rather than lowering the total.
    _seconds += std::max(0.0, hand.ended - hand.started);
    _pots += hand.pot;
    // The move comes after everything that reads hand, and before handCount is asked, so the id
    // returned is that of the hand just added.
    _hands.push_back(std::move(hand));
    ++_version;
    return handIdOf(handCount());
}

// Applies to the latest hand alone; without one, or for a player who was not in it, nothing
// happens. Repeated calls add to what was shown before.
void HandLedger::showCards(std::int64_t uin, const std::vector<int>& cards) {
    if (_hands.empty()) return;
    const Hand& last = _hands.back();
    const auto seat = std::find_if(last.seats.begin(), last.seats.end(), [uin](const Seat& s) { return s.uin == uin; });
    if (seat == last.seats.end()) return;
    // This creates an entry even when none of the cards passes the check below, so an empty list
    // must be read as nothing shown, as shownByRequest does.
    std::vector<int>& shown = _shown[handCount()][uin];
    // Cards the player was not dealt, and repeats, are dropped silently.
    for (int c : cards)
        if (holds(seat->cards, c) && !holds(shown, c)) shown.push_back(c);
    // Shown in the order they were dealt, as the row's card places stand.
    std::vector<int> ordered;
    // Dealt 50 then 20 and shown 20 first, then 50, the list still ends as 50, 20.
    for (int c : seat->cards)
        if (holds(shown, c)) ordered.push_back(c);
    shown = std::move(ordered);
}

// A lookup without insertion: a player the ledger has no hands for gets 0 and no entry.
int HandLedger::handsOf(std::int64_t uin) const {
    const auto it = _handsOf.find(uin);
    return it == _handsOf.end() ? 0 : it->second;
}

const HandLedger::Hand* HandLedger::hand(int index) const {
    // Index 0 and below are refused as well as those past the end, so callers can test the pointer
    // instead of checking the range.
    if (index < 1 || index > handCount()) return nullptr;
    return &_hands[static_cast<std::size_t>(index - 1)];
}

const std::vector<int>* HandLedger::shownByRequest(int index, std::int64_t uin) const {
    const auto h = _shown.find(index);
    if (h == _shown.end()) return nullptr;
    const auto s = h->second.find(uin);
    // An empty list becomes null too, so a non-null result means at least one card was shown.
    return s == h->second.end() || s->second.empty() ? nullptr : &s->second;
}

// Serves both lists, the table's hands and the asking player's own, with the same reply. An
// unknown type or an index outside the list gives NO_SUCH_PAGE.
HandLedger::Answer HandLedger::page(std::int64_t uin, std::int64_t index, std::int64_t type) const {
    if (type != kDeskHands && type != kMyHands) return {NO_SUCH_PAGE};
    if (index < 1) return {NO_SUCH_PAGE};
    // The index counts the hands of the list asked for; find the table's hand behind it.
    int handIndex = 0;
    if (type == kDeskHands) {
        if (index > handCount()) return {NO_SUCH_PAGE};
        // The cast is safe here because the index has just been held against handCount.
        handIndex = static_cast<int>(index);
    } else {
        std::int64_t mine = 0;
        // The own count rises only on hands the player was dealt into. For a player in hands 2, 5
        // and 6, index 2 stops at hand 5.
        for (int i = 1; i <= handCount() && !handIndex; ++i)
            if (dealtIn(*hand(i), uin) && ++mine == index) handIndex = i;
        if (!handIndex) return {NO_SUCH_PAGE};
    }
    const Hand& h = *hand(handIndex);
    Json rows = Json::array();
    // Each row is built for the asking player, so the same hand can show different cards to
    // different viewers.
    for (const Seat& s : h.seats) rows.push_back(row(h, s, uin, handIndex));
    const std::int64_t id = handIdOf(handIndex);
    const auto fav = _favourites.find(uin);
    const bool collected = fav != _favourites.end() && fav->second.count(id);
    // The sum runs over all seats, so it is the insurance balance of the hand and not that of the
    // asking player.
    std::int64_t insured = 0;
    for (const Seat& s : h.seats) insured += s.insurance;
    return {0,
            {{"record_list", std::move(rows)},
             {"op_uin", uin},
             {"hand_id", id},
             {"insurance_num_one", insured},
             {"is_collected", collected},
             {"risk_deal", h.risks.empty() ? 0 : 1}}};
}

// Decides what one seat reveals to one viewer. Cards from a showdown are open to everybody, those
// shown on request only as far as they were shown, and a player's own hand is complete in
// hold_cards.
Json HandLedger::row(const Hand& hand, const Seat& s, std::int64_t viewer, int index) const {
    const std::vector<int>* requested = shownByRequest(index, s.uin);
    const bool own = s.uin == viewer;
    std::vector<int> shown;
    if (s.showdown) {
        shown = s.cards;
    } else if (requested) {
        shown = *requested;
    }
    // The order of the tests sets the precedence: a folded player who then showed cards is tagged
    // SHOWCARDS, not GIVEUP. BURIED remains for a seat that neither folded nor showed.
    int tag = GC::PLAY_TAG_TYPE::BURIED;
    if (s.showdown) {
        tag = GC::PLAY_TAG_TYPE::SHOWDOWN;
    } else if (requested) {
        tag = GC::PLAY_TAG_TYPE::SHOWCARDS;
    } else if (s.folded) {
        tag = GC::PLAY_TAG_TYPE::GIVEUP;
    }
    // A formation tells of every card behind it.
    const bool allSeen = own || shown.size() == s.cards.size();
    Json runs = Json::array();
    for (const auto& run : hand.runs) runs.push_back({{"share_card", run}});
    // win_chips is what the seat won before its stake is taken off, while chips is the net with
    // insurance. hold_cards stays empty for other viewers unless there was a showdown; cards shown
    // on request appear in show_cards alone.
    return {{"uin", s.uin},
            {"portrait", ""},
            {"sex", static_cast<int>(s.uin % 2)},
            {"nick", s.nick},
            {"win_chips", s.won},
            {"max_cards_formation", allSeen ? s.formation : -1},
            {"insurance_num", s.insurance},
            {"chips", s.won - s.put + s.insurance},
            {"openid", std::to_string(s.uin)},
            {"tag_type", tag},
            {"hold_cards", own || s.showdown ? s.cards : std::vector<int>{}},
            {"show_cards", shown},
            {"share_cards", hand.board},
            {"multi_share_cards", std::move(runs)}};
}

// Adds a hand to a player's favourites or takes it out, and answers with the count after the
// change.
HandLedger::Answer HandLedger::collect(std::int64_t uin, std::int64_t handId, bool set) {
    // For desk 7, id 700012 gives index 12, while 600012, from desk 6, comes out negative and is
    // refused.
    const std::int64_t index = handId - _deskId * 100000;
    if (index < 1 || index > handCount()) return {NO_SUCH_HAND};
    // Taken after the id check, so a bad id leaves no empty set behind for the player.
    auto& mine = _favourites[uin];
    // A hand already collected skips the limit, so setting it again succeeds even when the list is
    // full.
    if (set && !mine.count(handId)) {
        if (static_cast<int>(mine.size()) >= kCollectLimit) return {FAVOURITES_FULL};
        mine.insert(handId);
    } else if (!set) {
        // Erasing a hand that was not collected changes nothing and still answers with success.
        mine.erase(handId);
    }
    return {0,
            {{"desk_id", _deskId},
             {"collect_count", static_cast<int>(mine.size())},
             {"collect_limit", kCollectLimit},
             {"is_collected", set}}};
}

HandLedger::Answer HandLedger::riskDetail(std::int64_t handId) const {
    const Hand* h = hand(static_cast<int>(handId - _deskId * 100000));
    // The range check is left to hand, which returns null for an index outside the list.
    if (!h) return {NO_SUCH_HAND};
    // The players of the decisions turned their cards face up for the table.
    Json users = Json::array();
    for (const Seat& s : h->seats) {
        // Asked once per seat across all the risks, so a player in several decisions is listed a
        // single time.
        const bool inIt = std::any_of(h->risks.begin(), h->risks.end(), [&](const Risk& r) {
            return std::find(r.players.begin(), r.players.end(), s.uin) != r.players.end();
        });
        if (inIt) users.push_back({{"openid", std::to_string(s.uin)}, {"nick_name", s.nick}, {"cards", s.cards}});
    }
    Json insured = Json::array(), multi = Json::array();
    // Each risk goes to one of two lists with different fields. Whatever is not RISK_TYPE_MULTI is
    // reported as insurance, with that type written in place of its own.
    for (const Risk& r : h->risks) {
        if (r.type == GC::RISK_TYPE_MULTI) {
            Json settle = Json::array();
            for (std::size_t k = 0; k < r.runs.size(); ++k) {
                // Runs without a matching entry in runChips report 0 for both sides: three runs
                // with two chip pairs leave the third at 0 and 0.
                const auto chips = k < r.runChips.size() ? r.runChips[k] : std::pair<std::int64_t, std::int64_t>{};
                settle.push_back(
                    {{"ahead_chips", chips.first}, {"behind_chips", chips.second}, {"multi_share_cards", r.runs[k]}});
            }
            multi.push_back({{"risk_round", r.round},
                             {"risk_type", r.type},
                             {"action_type", r.actionType},
                             {"ahead_openid", std::to_string(r.ahead)},
                             {"behind_openid", std::to_string(r.behind)},
                             {"pool_gold", r.pot},
                             {"ahead_win_prob", r.aheadWin},
                             {"behind_win_prob", r.behindWin},
                             {"share_cards", h->board},
                             {"multi_settle", std::move(settle)}});
            continue;
        }
        // When bomb is set, deduct_gold is 0 whatever was collected. The fields given as plain
        // zeros or an empty array do not depend on the risk.
        insured.push_back({{"risk_round", r.round},
                           {"risk_type", GC::RISK_TYPE_INSURANCE},
                           {"order_gold", r.premium},
                           // The policy's pay-out, whether or not one of its outs came.
                           {"claim_gold", r.claim},
                           {"system_back", 0},
                           {"system_back_cards", Json::array()},
                           {"back_claim_gold", 0},
                           {"is_bomb", r.bomb},
                           {"bomb_type", 0},
                           {"action_type", r.actionType},
                           {"deduct_gold", r.bomb ? 0 : r.collected},
                           {"ahead_openid", std::to_string(r.ahead)},
                           {"behind_openid", std::to_string(r.behind)},
                           {"pool_gold", r.pot},
                           {"share_cards", h->board},
                           {"equal_outs_list", r.tieOuts},
                           {"outs_cards_list", r.outs},
                           {"buy_cards", r.bought}});
    }
    return {0,
            {{"users", std::move(users)},
             {"insurance_detail", std::move(insured)},
             {"divide_multi_detail", std::move(multi)}}};
}

Json HandLedger::handsIndex(std::int64_t uin) const {
    // my_hands_count is also the highest index page accepts for the player's own list.
    return {{"desk_id", _deskId}, {"hands_index", handCount()}, {"my_hands_count", handsOf(uin)}};
}

Json HandLedger::deskCounters(std::int64_t uin) const {
    // find rather than the index operator, which would insert and so cannot be used in a const
    // method; no entry counts as 0 collected.
    const auto fav = _favourites.find(uin);
    return {{"hands_index", handCount()},
            {"my_hands_count", handsOf(uin)},
            {"collect_count", fav == _favourites.end() ? 0 : static_cast<int>(fav->second.size())},
            {"collect_limit", kCollectLimit}};
}

// ---- money and presence -------------------------------------------------------------------------

HandLedger::Account& HandLedger::accountOf(std::int64_t uin, const std::string& nick) {
    // Raised even when the account exists and nothing is changed yet, because callers get a
    // writable reference. For reading alone, use account, which neither creates an account nor
    // touches the version.
    ++_version;
    auto it = std::find_if(_accounts.begin(), _accounts.end(), [uin](const Account& a) { return a.uin == uin; });
    if (it != _accounts.end()) {
        // An empty nick means the caller does not know the name, so the stored one stays; stoodUp,
        // left and online rely on this.
        if (!nick.empty()) it->nick = nick;
        return *it;
    }
    Account a;
    a.uin = uin;
    a.nick = nick;
    _accounts.push_back(std::move(a));
    return _accounts.back();
}

const HandLedger::Account* HandLedger::account(std::int64_t uin) const {
    auto it = std::find_if(_accounts.begin(), _accounts.end(), [uin](const Account& a) { return a.uin == uin; });
    return it == _accounts.end() ? nullptr : &*it;
}

void HandLedger::entered(std::int64_t uin, const std::string& nick) {
    Account& a = accountOf(uin, nick);
    // Only an away player becomes a watcher; somebody seated who enters again keeps the seat.
    if (a.where == Account::Where::Away) a.where = Account::Where::Watching;
    a.online = true;
}

void HandLedger::boughtIn(std::int64_t uin, const std::string& nick, std::int64_t chips) {
    // Buy-ins add up over the whole stay, so a rebuy raises the total. Where the player is does
    // not change.
    accountOf(uin, nick).buyIn += chips;
}

void HandLedger::sat(std::int64_t uin, const std::string& nick) {
    Account& a = accountOf(uin, nick);
    a.where = Account::Where::Seated;
    a.online = true;
}

void HandLedger::stoodUp(std::int64_t uin) {
    Account& a = accountOf(uin, "");
    // The check keeps a late call for a player who already left from turning Away back into
    // Watching.
    if (a.where == Account::Where::Seated) a.where = Account::Where::Watching;
}

void HandLedger::left(std::int64_t uin) {
    Account& a = accountOf(uin, "");
    // Leaving twice without coming back writes one settlement, and a player who never bought in
    // gets none.
    if (a.buyIn > 0 && a.where != Account::Where::Away) {
        // Holds only the result since the last settlement. Leaving at +300, returning and leaving
        // again at +250 writes 300 and then -50.
        _settlements.push_back({a.uin, a.nick, std::max<std::int64_t>(0, a.chips()), a.result - a.settledResult});
        a.settledResult = a.result;
    }
    a.cashed += a.chips();
    // Set after the settlement, whose condition looks at the place the player is leaving.
    a.where = Account::Where::Away;
    a.online = false;
}

// Changes the connection flag alone: a seated player who drops off stays seated, but statistics
// reports status 0.
void HandLedger::online(std::int64_t uin, bool on) { accountOf(uin, "").online = on; }

Json HandLedger::statistics(int remainTime) const {
    std::vector<std::int64_t> results;
    for (const Account& a : _accounts)
        if (a.buyIn > 0) results.push_back(a.result);
    // The descending order must match the std::greater used in the rank search below. Results 500,
    // 200, 200, -900 rank as 1, 2, 2 and 4.
    std::sort(results.begin(), results.end(), std::greater<>());
    Json rows = Json::array();
    for (const Account& a : _accounts) {
        // Somebody who came and went without buying in is no part of the room's books.
        if (a.where == Account::Where::Away && a.buyIn == 0) continue;
        // 2 stands for away, 1 for watching and 0 for seated.
        int justView = 2;
        if (a.where == Account::Where::Seated) justView = 0;
        if (a.where == Account::Where::Watching) justView = 1;
        // Tied results share the rank: the place of the first of them.
        const int rank =
            a.buyIn > 0
                ? static_cast<int>(std::lower_bound(results.begin(), results.end(), a.result, std::greater<>()) -
                                   results.begin()) +
                      1
                : 0;
        // Filled member by member: the list grows with everybody who ever bought in, and a record
        // from an initialiser list builds every member as a two-element list first.
        Json row = Json::object();
        row.emplace("uin", a.uin);
        row.emplace("exchange_chips", a.buyIn);
        row.emplace("win_chips", a.result);
        row.emplace("nick", a.nick);
        row.emplace("is_insurance", false);
        row.emplace("portrait", "");
        row.emplace("sex", static_cast<int>(a.uin % 2));
        row.emplace("just_view", justView);
        // Needs both: an away player is 0 whatever the online flag says.
        row.emplace("status", a.where != Account::Where::Away && a.online ? 1 : 0);
        row.emplace("openid", std::to_string(a.uin));
        // 0 marks somebody who has not bought in; real ranks start at 1.
        row.emplace("rank", rank);
        row.emplace("remain_chips", a.where == Account::Where::Away ? 0 : a.chips());
        rows.push_back(std::move(row));
    }
    // A player settled more than once is told apart by the number of each settlement.
    std::map<std::int64_t, int> times, seen;
    // A full pass comes first, since the number on a player's first settlement depends on whether
    // another follows.
    for (const Settlement& st : _settlements) ++times[st.uin];
    Json settled = Json::array();
    for (const Settlement& st : _settlements) {
        const int nth = ++seen[st.uin];
        Json row = Json::object();
        row.emplace("uin", st.uin);
        row.emplace("nick", st.nick);
        row.emplace("openid", std::to_string(st.uin));
        row.emplace("settlement_chips", st.chips);
        row.emplace("win_chips", st.result);
        // A player settled twice gets "1" and "2", one settled once an empty index.
        row.emplace("nick_index", times[st.uin] > 1 ? std::to_string(nth) : "");
        settled.push_back(std::move(row));
    }
    // Guards both averages against dividing by zero: before the first hand they are 0. The time is
    // rounded to the nearest whole, so a total of 200 over 3 hands gives 67.
    const auto n = static_cast<std::int64_t>(_hands.size());
    return {{"round_count", handCount()},
            {"average_time", n ? static_cast<int>(std::lround(_seconds / static_cast<double>(n))) : 0},
            {"average_pot_chips", n ? _pots / n : 0},
            {"uuid", std::to_string(_deskId) + "-" + std::to_string(_version)},
            {"remain_time", remainTime},
            {"data_list", std::move(rows)},
            {"s_data_list", std::move(settled)}};
}

}  // namespace rarov::testserver
