// The dealer at an Omaha table, against the client's Omaha desk model: four cards dealt, the pots
// paid to the winners the evaluator names on the cards dealt, the pot limit in `max_bet` and in
// the refusals, the Omaha request numbers and game type; and at both kinds, the best-hand cards
// of every `play_info` against the evaluator.
#include <algorithm>
#include <map>
#include <set>

#include "DealtDesk.h"

namespace rarov::testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;
constexpr std::int64_t kSecond = 20110043;

// Six seats with blinds of 10 and 20. The stacks of 2000 used below are a hundred big blinds, deep
// enough for the pot limit to lie under all in on the first turn.
DealerOptions omahaTable() {
    DealerOptions o;
    o.kind = TableKind::omaha();
    o.seats = 6;
    o.smallBlind = 10;
    o.bigBlind = 20;
    o.seed = 23;
    o.playerUin = kPlayer;
    return o;
}

std::vector<int> cardsOf(const json& list) {
    std::vector<int> out;
    for (const auto& c : list) out.push_back(c.get<int>());
    return out;
}

// The list is taken by value, so sorting it leaves the caller's order alone; it is used where only
// the set of cards matters.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The board each push was sent with, from the pushes before it.
std::vector<std::vector<int>> boards(const std::vector<Dealer::Push>& pushes) {
    // The result has one entry for each push, so boards(pushes)[i] belongs to pushes[i].
    std::vector<std::vector<int>> out;
    std::vector<int> board;
    for (const auto& p : pushes) {
        // Without this, the pushes of a new hand would carry the last hand's board until the next
        // flop.
        if (p.cmd == CMD::GAME_STAR_EVT) board.clear();
        // The new list replaces the old one, and it does so before the entry is stored, so a push
        // that brings cards is paired with the board including them.
        if (p.message.contains("share_cards")) board = cardsOf(p.message["share_cards"]);
        out.push_back(board);
    }
    return out;
}

// Checks one result push against the evaluator on the cards it shows and the board: each pot
// goes to the best hands among the seats that put in its level, its chips are what the seats put
// in between the levels, and each shown hand's `max_cards` is its best five. Returns how many pots.
std::size_t checkShowdown(const json& r, const std::vector<int>& board) {
    std::map<std::int64_t, std::int64_t> won, put;
    for (const auto& pot : r["result"])
        for (const auto& share : pot["settle"]) won[share["uin"]] += share["chips"].get<std::int64_t>();
    // What a seat put in is not in the push, so it is worked out from what it won less its net
    // profit. A winner of 300 with a profit of 200 put in 100; a loser with -100 won 0 and also
    // put in 100.
    for (const auto& n : r["net_profits"]) put[n["uin"]] = won[n["uin"]] - n["chips"].get<std::int64_t>();
    std::map<std::int64_t, HandValue> shown;
    for (const auto& u : r["users"]) {
        if (!u.contains("max_cards")) continue;
        const auto hole = cardsOf(u["cards"]);
        EXPECT_EQ(hole.size(), 4u) << u.dump();
        shown[u["uin"]] = evaluateOmaha(hole, board);
        // The order of the five cards is compared too, so the push must list them just as the
        // evaluator does.
        EXPECT_EQ(cardsOf(u["max_cards"]), shown[u["uin"]].best) << u.dump();
    }
    // Only hands shown down make a level, and equal amounts make one. The set keeps the levels
    // rising, which the division into pots below relies on.
    std::set<std::int64_t> levels;
    for (const auto& [uin, v] : shown) levels.insert(put[uin]);
    EXPECT_EQ(r["result"].size(), levels.size()) << "a pot for each level the shown hands put in";
    std::int64_t below = 0;
    std::size_t k = 0;
    for (const std::int64_t level : levels) {
        if (k >= r["result"].size()) break;
        const json& pot = r["result"][k++];
        std::int64_t chips = 0;
        // Each seat adds what it put in between the last level and this one. If hands shown put in
        // 100 and 300 and a folded one 50, the first pot is 100 + 100 + 50 = 250 and the second
        // 200. k has already moved on, so k == levels.size() marks the last pot, which also takes
        // any chips above the highest level.
        for (const auto& [uin, in] : put)
            chips += std::clamp(in, below, k == levels.size() ? std::max(in, level) : level) - below;
        EXPECT_EQ(pot["chips"].get<std::int64_t>(), chips) << "pot " << k;
        // A hand that put in less than this level cannot win this pot, however good it is; 0 is
        // only the starting value for the search.
        std::uint32_t best = 0;
        for (const auto& [uin, v] : shown)
            if (put[uin] >= level) best = std::max(best, v.score);
        std::set<std::int64_t> winners, paid;
        for (const auto& [uin, v] : shown)
            if (put[uin] >= level && v.score == best) winners.insert(uin);
        // The starting values are the extremes, so the first share sets both. A pot of 101 split
        // between two must give 51 and 50, a difference of one.
        std::int64_t least = chips, most = 0;
        for (const auto& share : pot["settle"]) {
            paid.insert(share["uin"].get<std::int64_t>());
            least = std::min(least, share["chips"].get<std::int64_t>());
            most = std::max(most, share["chips"].get<std::int64_t>());
        }
        EXPECT_EQ(paid, winners) << "pot " << k << " of " << r.dump();
        EXPECT_LE(most - least, 1) << "a split is even but for the odd chips";
        below = level;
    }
    return levels.size();
}

class OmahaDealerTest : public DealtDesk {};

TEST_F(OmahaDealerTest, TheOmahaKindAnswersTheNumbersTheOmahaDeskSends) {
    const TableKind k = TableKind::omaha();
    EXPECT_EQ(k.gameType, 52);
    EXPECT_EQ(k.holeCards(), 4);
    EXPECT_EQ(tableKindFromName("omaha")->name, "omaha");
    // Each request of the ordinary table has, at Omaha, the number the Omaha desk gives its key.
    const auto ordinaryDesk = cache::Desk::create(context());
    const auto omahaDesk = cache::Desk::create<cache::OmahaDesk>(context());
    std::size_t compared = 0;
    const TableKind holdem = TableKind::holdem();
    for (const auto& [number, request] : holdem.commands.rows()) {
        // The insurance detail goes by one number at every table, not by the desk's map.
        if (request == TableRequest::RiskDetail) continue;
        // The two desks are matched by key: the ordinary number leads to its key, and the key to
        // the number the Omaha desk sends. A number listed under several keys is checked for each
        // of them.
        for (const auto& [key, ordinaryNumber] : ordinaryDesk->getReqCmd().entries()) {
            if (ordinaryNumber != number) continue;
            EXPECT_EQ(k.commands.cmdOf(request), omahaDesk->getReqCmd(key)) << key;
            ++compared;
        }
    }
    // If the maps shared no numbers the loops above would pass without comparing anything, so a
    // least number of comparisons is required.
    EXPECT_GE(compared, 15u);
    EXPECT_EQ(k.commands.cmdOf(TableRequest::Enter), CMD::CMD_OMAHA_USER_ENTER_DESK);
    EXPECT_EQ(k.commands.cmdOf(TableRequest::Login), CMD::CMD_VOK_USER_REG);
    EXPECT_FALSE(k.commands.cmdOf(TableRequest::Straddle)) << "the Omaha desk sends no straddle";
    // The link's requests, and the expression and the insurance detail, which the module sends by
    // one number at every table, are the only ones that keep their ordinary numbers.
    for (const auto& [number, request] : k.commands.rows())
        EXPECT_FALSE(TableKind::holdem().commands.handles(number) && request != TableRequest::Login &&
                     request != TableRequest::SpeedTest && request != TableRequest::Expression &&
                     request != TableRequest::RiskDetail)
            << tableRequestName(request) << " keeps the ordinary number";
    EXPECT_EQ(k.commands.cmdOf(TableRequest::Chat), CMD::CMD_OMAHA_GAME_DESK_CHAT);
    EXPECT_EQ(k.commands.cmdOf(TableRequest::Expression), CMD::CMD_INTERACT_PHIZ);
    EXPECT_EQ(k.commands.cmdOf(TableRequest::RiskDetail), CMD::CMD_RISK_DETAIL_REQ);

    DealerOptions o = omahaTable();
    o.straddle = true;
    // A straddle at this kind of table is refused when the dealer is built, before a hand could be
    // dealt with it.
    EXPECT_THROW(Dealer{o}, std::invalid_argument) << "no straddle room at Omaha";
}

TEST_F(OmahaDealerTest, BotsDealtFourCardsArePaidByTheOmahaRule) {
    // Every seat a bot's; the player only watches.
    DealerOptions o = omahaTable();
    // Six bots fill all six seats, so the player has no cards of its own and no push may give it
    // anyone's before they are shown.
    o.bots = 6;
    deal(o);
    const auto entered = send(CMD::INPUT);
    ASSERT_EQ(entered.ret, 0);
    EXPECT_EQ(entered.message["game_type"], 52);
    playHands(30);
    ASSERT_EQ(dealer->handsFinished(), 30);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();

    const auto board = boards(pushes);
    std::size_t showdowns = 0, sidePots = 0;
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        const json& m = pushes[i].message;
        if (pushes[i].cmd == CMD::RESULT_EVT) {
            bool shown = false;
            for (const auto& u : m["users"]) shown = shown || u.contains("max_cards");
            // A hand won without a showdown has no max_cards and perhaps no full board, so there
            // is nothing for the evaluator to judge.
            if (!shown) continue;
            ASSERT_EQ(board[i].size(), 5u);
            ++showdowns;
            // The comparison counts as 1 or 0, so this counts the showdowns that had more than one
            // pot.
            sidePots += checkShowdown(m, board[i]) > 1;
        } else if (m.contains("users") && pushes[i].cmd != CMD::OPEN_SHARE_CARDS_EVT) {
            for (const auto& u : m["users"]) {
                if (!u.contains("cards")) continue;
                // Four times -1 tells the watcher how many cards a seat holds but not which. The
                // push that opens the board is left out above, as it is not held to this.
                EXPECT_EQ(u["cards"], json::array({-1, -1, -1, -1})) << u.dump();
            }
        }
    }
    // These least counts make sure the 30 hands really brought showdowns and side pots; otherwise
    // the checks above could pass without running.
    EXPECT_GT(showdowns, 5u);
    EXPECT_GT(sidePots, 0u);
}

TEST_F(OmahaDealerTest, ThePlayerPlaysByTheOmahaNumbersWithinThePotLimit) {
    deal(omahaTable());
    enterAndSit(2000);
    // The first turn: the largest bet is the pot limit, and a chip more is refused.
    playing = false;
    ASSERT_TRUE(runUntil([&] { return desk->getNextUin() == kPlayer; }, 100));
    const auto info = desk->getPlayInfo();
    ASSERT_EQ(info->cards.size(), 4u);
    const std::int64_t call = info->min_bet.value_or(0), placed = info->round_chips.value_or(0);
    // The limit is the total the player may have in for the round, while max_bet is what may be
    // added now. With a limit of 70 and 20 already in, max_bet is 50 and a bet of 51 is refused.
    const std::int64_t limit = potLimitRaiseTo(desk->getTotalChips(), call, placed, 2000 - placed);
    EXPECT_EQ(info->max_bet.value_or(-1), limit - placed);
    EXPECT_LT(limit - placed, 2000 - placed) << "below all in at these blinds";
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", limit - placed + 1}}).ret, Dealer::ABOVE_POT_LIMIT);
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", 2000 - placed}}).ret, Dealer::ABOVE_POT_LIMIT);
    // This goes straight to the dealer, past the translation that send() does. The reply is 0, but
    // the number means nothing at this table, so the turn must still be the player's.
    EXPECT_EQ(dealer->request(now, CMD::FOLLOW, {{"chips", call}}).ret, 0) << "the ordinary number asks for nothing";
    EXPECT_EQ(desk->getNextUin(), kPlayer);
    // A bet of exactly the limit is accepted, which also shows that the two refusals did not use
    // up the turn.
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", limit - placed}}).ret, 0);

    playing = true;
    allInRate = 0.1;
    playHands(20);
    ASSERT_GE(dealer->handsFinished(), 20);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
    EXPECT_GT(myActions, 20);
    EXPECT_EQ(desk->getBigBlind().value_or(0), 20) << "the room comes from the Omaha record";
}

TEST_F(OmahaDealerTest, TheOmahaTableKeepsFourCardRecordsAndChatsByItsOwnNumbers) {
    deal(omahaTable());
    enterAndSit(2000);
    Other& second = addClient(kSecond);
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    // The second player can sit only once a seat is free. The seat is read again in the request
    // below without the clock moving in between, so it is still the free one.
    ASSERT_TRUE(runUntil([&] { return dealer->table().freeSeat().has_value(); }, 60));
    ASSERT_EQ(
        sendAs(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", *dealer->table().freeSeat()}, {"carry_chips", 2000}})
            .ret,
        0);
    playHands(12);
    // Waiting for the hand to end makes the finished hands, the pushes and the records cover the
    // same hands.
    ASSERT_TRUE(runUntil([&] { return !dealer->table().handRunning(); }, now + 600));
    for (int cmd : {CMD::CMD_GAME_LAST_RECORD, CMD::CMD_HANDS_CARD_COLLECT_REQ, CMD::PERIOD_STAT, CMD::CHAT})
        EXPECT_FALSE(dealer->handles(cmd)) << cmd << " is the ordinary table's number";

    // My cards and the ones shown down, per hand, as the pushes told them.
    struct Seen {
        std::vector<int> mine, board;
        std::map<std::int64_t, std::vector<int>> shown;
    };
    // One entry is added for each start push, so hand i is at i - 1. Board and result pushes
    // before the first start belong to no entry and are passed over.
    std::vector<Seen> hands;
    for (const auto& p : pushes) {
        const json& m = p.message;
        if (p.cmd == CMD::GAME_STAR_EVT) {
            hands.emplace_back();
            if (m["play_info"].contains("cards")) hands.back().mine = cardsOf(m["play_info"]["cards"]);
        } else if (!hands.empty() && p.cmd == CMD::OPEN_SHARE_CARDS_EVT) {
            hands.back().board = cardsOf(m["share_cards"]);
        } else if (!hands.empty() && p.cmd == CMD::RESULT_EVT) {
            for (const auto& u : m["users"])
                if (u.contains("max_cards")) hands.back().shown[u["uin"]] = cardsOf(u["cards"]);
        }
    }
    // The loop below indexes this list by hand number, so there must be at least as many starts
    // seen as hands finished.
    ASSERT_GE(static_cast<int>(hands.size()), dealer->handsFinished());
    std::size_t shownRows = 0;
    for (int i = 1; i <= dealer->handsFinished(); ++i) {
        SCOPED_TRACE("hand " + std::to_string(i));
        const Seen& seen = hands[static_cast<std::size_t>(i - 1)];
        const auto page = send(CMD::CMD_GAME_LAST_RECORD, {{"hands_index", i}, {"hand_type", HandLedger::kDeskHands}});
        ASSERT_EQ(page.ret, 0);
        for (const auto& r : page.message["record_list"]) {
            const std::int64_t uin = r["uin"];
            const auto hold = cardsOf(r["hold_cards"]);
            if (uin == kPlayer) {
                EXPECT_EQ(hold, seen.mine);
                EXPECT_EQ(hold.size(), 4u);
            } else if (seen.shown.count(uin)) {
                ++shownRows;
                EXPECT_EQ(hold, seen.shown.at(uin));
                EXPECT_EQ(r["max_cards_formation"], static_cast<int>(evaluateOmaha(hold, seen.board).category))
                    << "the hand type by the two-card rule";
            } else {
                // A hand that was neither the player's own nor shown down must have no cards in
                // the record, or the record would tell more than the table did.
                EXPECT_TRUE(hold.empty()) << uin;
            }
        }
    }
    EXPECT_GT(shownRows, 0u);
    // The hand id is built from the desk id times 100000 plus the hand's number, so this marks the
    // first hand of the table.
    const auto marked =
        send(CMD::CMD_HANDS_CARD_COLLECT_REQ, {{"hand_id", Dealer::kDeskId * 100000 + 1}, {"set_collect", 1}});
    ASSERT_EQ(marked.ret, 0);
    EXPECT_EQ(marked.message["collect_count"], 1);
    const auto stats = send(CMD::PERIOD_STAT);
    ASSERT_EQ(stats.ret, 0);
    EXPECT_EQ(stats.message["round_count"], dealer->handsFinished());
    std::set<std::int64_t> rows;
    std::int64_t sum = 0;
    for (const auto& r : stats.message["data_list"]) {
        rows.insert(r["uin"].get<std::int64_t>());
        sum += r["win_chips"].get<std::int64_t>();
    }
    EXPECT_TRUE(rows.count(kPlayer) && rows.count(kSecond));
    EXPECT_EQ(sum, 0) << "what one player won another lost";

    // A line said by the Omaha number comes back to both; an expression goes by the one number.
    const std::size_t mineFrom = pushes.size(), secondFrom = second.pushes.size();
    ASSERT_EQ(send(CMD::CHAT, {{"content_type", GameConstants::CHAT_CONTENT_TYPE::TEXT}, {"content", "hi"}}).ret, 0);
    ASSERT_EQ(send(CMD::CMD_INTERACT_PHIZ, {{"to_uin", kSecond}, {"expression_id", 3}}).ret, 0);
    for (const auto* list : {&pushes, &second.pushes}) {
        std::vector<int> got;
        for (std::size_t i = list == &pushes ? mineFrom : secondFrom; i < list->size(); ++i)
            got.push_back((*list)[i].cmd);
        // The whole list is compared, so each client must get the line first, then the expression,
        // and nothing else.
        EXPECT_EQ(got, (std::vector<int>{CMD::CHAT_NOTICE_EVT, CMD::CMD_INTERACT_PHIZ_NTF}));
    }
}

// The best hand lit during the hand: the player's hole cards and the board cards that make it.
class BestHandCardsTest : public DealtDesk, public ::testing::WithParamInterface<const char*> {};

TEST_P(BestHandCardsTest, EveryPlayInfoNamesTheEvaluatorsBestHand) {
    // The parameter is a name, and an unknown one gives no kind; the check stops the test before
    // the value is used.
    const auto kind = tableKindFromName(GetParam());
    ASSERT_TRUE(kind);
    DealerOptions o = omahaTable();
    o.kind = *kind;
    deal(o);
    enterAndSit(2000);
    playHands(15);
    const auto board = boards(pushes);
    std::size_t lit = 0;
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        const json& m = pushes[i].message;
        // With fewer than three board cards there are not yet five cards to make a hand from, so
        // such pushes name no best hand to compare.
        if (!m.contains("play_info") || !m["play_info"].contains("cards") || board[i].size() < 3) continue;
        const json& p = m["play_info"];
        const auto hole = cardsOf(p["cards"]), hand = cardsOf(p["max_hand_cards"]);
        const auto share = cardsOf(p["max_share_cards"]);
        ASSERT_EQ(hole.size(), static_cast<std::size_t>(kind->holeCards()));
        const HandValue v = bestHand(kind->variant, hole, board[i]);
        // The push splits the best hand into hole cards and board cards. Together they must be the
        // evaluator's five in any order, and the two loops below check that each part comes from
        // where it claims.
        std::vector<int> both = hand;
        both.insert(both.end(), share.begin(), share.end());
        EXPECT_EQ(sorted(both), sorted(v.best)) << m.dump();
        for (int c : hand) EXPECT_NE(std::find(hole.begin(), hole.end(), c), hole.end()) << m.dump();
        for (int c : share) EXPECT_NE(std::find(board[i].begin(), board[i].end(), c), board[i].end()) << m.dump();
        // An Omaha hand takes exactly two hole cards and three from the board. Hold'em has no
        // fixed split, as the board alone may be the best hand, so its counts are not checked.
        if (kind->variant == Variant::Omaha) {
            EXPECT_EQ(hand.size(), 2u);
            EXPECT_EQ(share.size(), 3u);
        }
        EXPECT_EQ(p["max_cards_formation"], static_cast<int>(v.category));
        ++lit;
    }
    EXPECT_GT(lit, 20u);
}

// Each name given here runs the whole test at that kind of table and has to be one that
// tableKindFromName knows.
INSTANTIATE_TEST_SUITE_P(Kinds, BestHandCardsTest, ::testing::Values("holdem", "omaha"));

}  // namespace
}  // namespace rarov::testserver
