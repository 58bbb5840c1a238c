// The dealer's hand records and room statistics against the hands it dealt, read back through the
// schema into the module's record and statistics stores: the pages tell what the pushes told
// (who was dealt in, my cards, the cards shown down, the board, each result), the hand counters
// follow every hand, and the books balance with the table's stacks.
#include <set>

#include "DealtDesk.h"
#include "cache/Profit.h"
#include "cache/Record.h"

namespace rarov::testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;
constexpr std::int64_t kSecond = 20110043;
constexpr std::int64_t kWatcher = 20110044;

DealerOptions busyTable() {
    DealerOptions o;
    o.seats = 6;
    o.smallBlind = 10;
    o.bigBlind = 20;
    o.ante = 5;
    o.seed = 23;
    o.churn = 0.3;
    o.playerUin = kPlayer;
    return o;
}

// One hand as the player's pushes told it.
struct SeenHand {
    // Every user the start push gives cards gets an entry, so a key's presence says who was dealt
    // in. Only the entry of the client reading the pushes holds real values to compare.
    std::map<std::int64_t, std::vector<int>> dealt;  // my cards; the others' face down
    // Each push of shared cards carries the whole board so far and replaces the last, so this ends
    // as the final board. It stays empty when the hand ended before the flop.
    std::vector<int> board;
    std::map<std::int64_t, std::vector<int>> shown;  // turned at the showdown
    std::set<std::int64_t> atEnd;                    // still seated at the result
    // A player missing from either map counts as zero. `net` is what the hand changed for the
    // player, `won` what the pots paid out: 60 from one pot and 40 from another make 100.
    std::map<std::int64_t, std::int64_t> net, won;
};

class DealerRecordsTest : public DealtDesk {
protected:
    // The hands a client's pushes told, the first of them the table's hand `from` + 1.
    std::vector<SeenHand> seenHands(const std::vector<Dealer::Push>& list, int from = 0) const {
        // A start push opens a hand and the pushes after it fill the newest one. What arrives
        // before the first start belongs to a hand the client entered in the middle of, so the
        // empty checks drop it.
        std::vector<SeenHand> hands;
        for (const auto& p : list) {
            const json& m = p.message;
            if (p.cmd == CMD::GAME_STAR_EVT) {
                SeenHand h;
                for (const auto& u : m["users"])
                    if (u.contains("cards")) h.dealt[u["uin"]] = u["cards"].get<std::vector<int>>();
                hands.push_back(std::move(h));
            } else if (p.cmd == CMD::OPEN_SHARE_CARDS_EVT && !hands.empty()) {
                hands.back().board = m["share_cards"].get<std::vector<int>>();
            } else if (p.cmd == CMD::RESULT_EVT && !hands.empty()) {
                SeenHand& h = hands.back();
                for (const auto& u : m["users"]) {
                    h.atEnd.insert(u["uin"].get<std::int64_t>());
                    // Only users with `max_cards` in the result turned their cards, so the others
                    // get no entry here.
                    if (u.contains("max_cards")) h.shown[u["uin"]] = u["cards"].get<std::vector<int>>();
                }
                for (const auto& n : m["net_profits"]) h.net[n["uin"]] = n["chips"].get<std::int64_t>();
                for (const auto& pot : m["result"])
                    for (const auto& s : pot["settle"]) h.won[s["uin"]] += s["chips"].get<std::int64_t>();
            }
        }
        // A hand still running has no record yet.
        if (!hands.empty() && from + static_cast<int>(hands.size()) > dealer->handsFinished()) hands.pop_back();
        // With `from` 3 and five starts told, 3 + 5 = 8 against seven finished hands drops the
        // fifth; once the eighth hand is finished, all five stay.
        return hands;
    }

    // A reply as the module receives it: packed into the command's response message.
    std::unique_ptr<google::protobuf::Message> asReply(int cmd, const json& message) {
        // A command with no response message fails the test and gives null. The checks here are
        // EXPECT because an ASSERT can't be used in a function that returns a value.
        const std::string* name = serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
        EXPECT_TRUE(name) << cmd;
        if (!name) return nullptr;
        auto msg = test::shippedSchema().newMessage(*name);
        EXPECT_TRUE(serializer->packPB(*msg, message)) << "reply " << cmd << " has fields the schema lacks";
        return msg;
    }

    // A page as the player, or another client, asks for it.
    Record::PagePtr page(Record& store, int index, int type, Other* as = nullptr) {
        // With `as` null the fixture's own player asks. A refused page fails the test and returns
        // null, so callers check the result before using it, and requests meant to be refused go
        // through `send` directly.
        const json body = {{"hands_index", index}, {"hand_type", type}};
        const auto reply = as ? sendAs(*as, CMD::CMD_GAME_LAST_RECORD, body) : send(CMD::CMD_GAME_LAST_RECORD, body);
        EXPECT_EQ(reply.ret, 0) << "page " << index << " of list " << type;
        if (reply.ret != 0) return nullptr;
        auto msg = asReply(CMD::CMD_GAME_LAST_RECORD, reply.message);
        return store.updateWithData(msg.get(), true, type, index);
    }
};

TEST_F(DealerRecordsTest, EveryPageTellsTheHandAsItWasDealt) {
    deal(busyTable());
    enterAndSit(2000);
    playHands(20);
    ASSERT_GE(dealer->handsFinished(), 20);
    const auto hands = seenHands(pushes);
    // The player was there from the first hand, so `hands[i]` is the table's hand i + 1. The
    // result counting and the page numbers below both rest on this.
    ASSERT_EQ(static_cast<int>(hands.size()), dealer->handsFinished());

    // A counter push after every result, counting the table's hands and mine.
    std::vector<json> counters;
    int mine = 0, resultsSoFar = 0;
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        if (pushes[i].cmd == CMD::RESULT_EVT) {
            ++resultsSoFar;
            mine += hands[static_cast<std::size_t>(resultsSoFar - 1)].dealt.count(kPlayer) ? 1 : 0;
            ASSERT_LT(i + 1, pushes.size());
            ASSERT_EQ(pushes[i + 1].cmd, CMD::CMD_DESK_HANDS_INDEX_NOTIFY) << "after result " << resultsSoFar;
            EXPECT_EQ(pushes[i + 1].message,
                      json({{"desk_id", Dealer::kDeskId}, {"hands_index", resultsSoFar}, {"my_hands_count", mine}}));
        }
        // Counter pushes are gathered wherever they stand, not just behind a result, so a stray
        // one would push the total above the number of finished hands.
        if (pushes[i].cmd == CMD::CMD_DESK_HANDS_INDEX_NOTIFY) counters.push_back(pushes[i].message);
    }
    EXPECT_EQ(static_cast<int>(counters.size()), dealer->handsFinished());

    Record store;
    // Tallies of the cases the loop met. They are checked to be above zero afterwards, since a run
    // without a showdown or a leaver would pass the row checks without testing them.
    std::size_t showdowns = 0, boards = 0, folded = 0, leavers = 0;
    std::vector<std::int64_t> myHandIds, ids;
    for (std::size_t i = 0; i < hands.size(); ++i) {
        SCOPED_TRACE("hand " + std::to_string(i + 1));
        const SeenHand& seen = hands[i];
        // Pages are numbered from 1, so the first hand is page 1.
        const auto p = page(store, static_cast<int>(i + 1), Record::deskRecordType);
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->hand_id);
        ids.push_back(*p->hand_id);
        if (seen.dealt.count(kPlayer)) myHandIds.push_back(*p->hand_id);
        std::set<std::int64_t> rows;
        for (const RecordRow& r : p->record_list) {
            const std::int64_t uin = r.uin.value_or(0);
            rows.insert(uin);
            EXPECT_EQ(r.share_cards, seen.board) << uin;
            // Whoever was still seated must match the result push to the chip, and a player the
            // push doesn't list must have zero on the page.
            if (seen.atEnd.count(uin)) {
                EXPECT_EQ(r.netwin.value_or(0), seen.net.count(uin) ? seen.net.at(uin) : 0) << uin;
                EXPECT_EQ(r.win.value_or(0), seen.won.count(uin) ? seen.won.at(uin) : 0) << uin;
            } else {
                // Gone before the result: what it put in stayed in the pot.
                EXPECT_LE(r.netwin.value_or(0), 0) << uin;
                EXPECT_EQ(r.win.value_or(0), 0) << uin;
                ++leavers;
            }
            if (uin == kPlayer) {
                EXPECT_EQ(r.cards, seen.dealt.at(kPlayer));
                // A folded hand names no best hand, however far the board went after the fold.
                if (r.tag_type == GameConstants::PLAY_TAG_TYPE::GIVEUP) {
                    EXPECT_EQ(r.max.value_or(-1), -1);
                }
            } else if (seen.shown.count(uin)) {
                // The start push told these cards face down, so the result push is the one to
                // compare with.
                EXPECT_EQ(r.cards, seen.shown.at(uin)) << uin;
                EXPECT_EQ(r.tag_type, GameConstants::PLAY_TAG_TYPE::SHOWDOWN);
                EXPECT_GE(r.max.value_or(-1), 0);
            } else {
                // Neither card list may leak a hidden hand, and the best hand may not hint at it:
                // an absent `max` and -1 both count as none.
                EXPECT_TRUE(r.cards.empty() && r.showcards.empty()) << uin << " was never shown";
                EXPECT_EQ(r.max.value_or(-1), -1) << uin;
                folded += r.tag_type == GameConstants::PLAY_TAG_TYPE::GIVEUP;
            }
        }
        std::set<std::int64_t> dealt;
        for (const auto& [uin, cards] : seen.dealt) dealt.insert(uin);
        // Equal sets mean that nobody dealt in lacks a row and nobody else has one, leavers
        // included.
        EXPECT_EQ(rows, dealt);
        showdowns += !seen.shown.empty();
        boards += seen.board.size() == 5;
    }
    EXPECT_GT(showdowns, 0u);
    EXPECT_GT(boards, 0u);
    EXPECT_GT(folded, 0u);
    EXPECT_GT(leavers, 0u) << "a bot left in the middle of a hand";
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size()) << "hand ids are unique";

    // My list holds the hands I was dealt into, in order.
    for (std::size_t j = 0; j < myHandIds.size(); ++j) {
        const auto p = page(store, static_cast<int>(j + 1), Record::myRecordType);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->hand_id, myHandIds[j]);
    }
    const int n = dealer->handsFinished();
    // One page past the end of each list, page 0 in a numbering that starts at 1, and a list type
    // that doesn't exist, asked with an otherwise valid index.
    for (const auto& [index, type] :
         std::vector<std::pair<int, int>>{{n + 1, 0}, {0, 0}, {static_cast<int>(myHandIds.size()) + 1, 1}, {1, 7}}) {
        EXPECT_EQ(send(CMD::CMD_GAME_LAST_RECORD, {{"hands_index", index}, {"hand_type", type}}).ret,
                  HandLedger::NO_SUCH_PAGE)
            << index << " of list " << type;
    }

    // The desk query carries the counters for the module's record store.
    const auto desk = send(CMD::QUERY_DESK_ON_SHOW);
    EXPECT_EQ(desk.message["hands_index"], n);
    EXPECT_EQ(desk.message["my_hands_count"], static_cast<int>(myHandIds.size()));
}

TEST_F(DealerRecordsTest, ShownCardsAndFavouritesReachThePage) {
    DealerOptions o = busyTable();
    o.churn = 0;
    deal(o);
    enterAndSit(2000);
    // Stop at the result of the first hand I folded that went on to the flop, and show a card of it.
    const auto myFold = [&]() -> const HandLedger::Seat* {
        // Only the newest finished hand is looked at. There may be none yet, and fewer than three
        // board cards mean the hand ended before the flop.
        const auto* h = dealer->ledger().hand(dealer->handsFinished());
        if (!h || h->board.size() < 3) return nullptr;
        for (const auto& s : h->seats)
            if (s.uin == kPlayer && s.folded) return &s;
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return myFold() != nullptr; }, now + 600));
    const int index = dealer->handsFinished();
    // Copied, because the pointer leads into the dealer's ledger and the requests below go on
    // working with the table.
    const std::vector<int> mine = myFold()->cards;
    ASSERT_EQ(mine.size(), 2u);
    // Only the second card is shown, so the page must keep the two lists apart: both cards in
    // `cards`, this one alone in `showcards`.
    ASSERT_EQ(send(CMD::SHOW_CARDS_REQ, {{"card1", mine[1]}}).ret, 0);

    // The module's record store, filled as on my entry.
    Record store;
    // Entry pushes are told for others too, so only the one about me is fed in. It gives the store
    // its desk id, checked next.
    for (const auto& push : pushes)
        if (push.cmd == CMD::INPUT_GAME_EVT && push.message["op_uin"] == kPlayer)
            store.updateWithEnterDesk(asReply(CMD::INPUT_GAME_EVT, push.message).get());
    ASSERT_EQ(store.desk_id, Dealer::kDeskId);
    auto p = page(store, index, Record::deskRecordType);
    ASSERT_TRUE(p);
    bool found = false;
    for (const auto& r : p->record_list) {
        if (r.uin != kPlayer) continue;
        found = true;
        EXPECT_EQ(r.cards, mine);
        EXPECT_EQ(r.showcards, std::vector<int>{mine[1]});
        EXPECT_EQ(r.tag_type, GameConstants::PLAY_TAG_TYPE::SHOWCARDS);
        EXPECT_EQ(r.max.value_or(-1), -1) << "a folded hand names no best hand";
    }
    // Without this the loop would pass on a page that has no row for me.
    EXPECT_TRUE(found);
    EXPECT_EQ(p->is_collected, 0);

    const auto handId = *p->hand_id;
    auto reply = send(CMD::CMD_HANDS_CARD_COLLECT_REQ, {{"collect_name", ""}, {"hand_id", handId}, {"set_collect", 1}});
    ASSERT_EQ(reply.ret, 0);
    auto msg = asReply(CMD::CMD_HANDS_CARD_COLLECT_REQ, reply.message);
    // The reply updates the page the store already holds, found by its hand id, and the store's
    // count of favourites.
    const auto marked = store.updateWithOperCollect(msg.get(), handId);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->is_collected, 1);
    EXPECT_EQ(store.collect_count, 1);
    // A page fetched afresh carries the mark too.
    Record fresh;
    // This store never saw the collect reply, so the mark can only have come from the dealer's
    // page.
    EXPECT_EQ(page(fresh, index, Record::deskRecordType)->is_collected, 1);

    reply = send(CMD::CMD_HANDS_CARD_COLLECT_REQ, {{"collect_name", ""}, {"hand_id", handId}, {"set_collect", 0}});
    ASSERT_EQ(reply.ret, 0);
    EXPECT_EQ(reply.message["is_collected"], false);
    EXPECT_EQ(send(CMD::CMD_HANDS_CARD_COLLECT_REQ, {{"hand_id", handId + 1000}, {"set_collect", 1}}).ret,
              HandLedger::NO_SUCH_HAND);
}

TEST_F(DealerRecordsTest, TheStatisticsBalanceWithTheTable) {
    deal(busyTable());
    enterAndSit(2000);
    allInRate = 0.2;  // lose it all now and then, and buy in again
    playHands(30);
    ASSERT_GE(dealer->handsFinished(), 30);
    // During a hand the bets are in the pot and not in the stacks, so stacks and books can be
    // compared only between hands.
    ASSERT_TRUE(runUntil([&] { return !dealer->table().handRunning(); }, now + 600));

    std::set<std::int64_t> gone;
    for (const auto& p : pushes)
        if (p.cmd == CMD::EXIT_RESPONSE_EVT) gone.insert(p.message["op_user"]["uin"].get<std::int64_t>());
    ASSERT_FALSE(gone.empty()) << "bots left";

    const auto reply = send(CMD::PERIOD_STAT, {{"uuid", ""}});
    ASSERT_EQ(reply.ret, 0);
    // A reference into `reply`, which has to stay alive for as long as `s` is used.
    const json& s = reply.message;
    EXPECT_EQ(s["round_count"], dealer->handsFinished());
    std::int64_t sum = 0;
    std::map<std::int64_t, json> rows;
    for (const auto& r : s["data_list"]) {
        rows[r["uin"]] = r;
        sum += r["win_chips"].get<std::int64_t>();
    }
    // Chips only move between the players, so the results cancel out: 150 won stands against 100
    // and 50 lost. Those who left must keep their rows for this to hold.
    EXPECT_EQ(sum, 0) << "what one player won another lost";
    const auto& table = dealer->table();
    int seated = 0;
    for (int i = 0; i < table.seatCount(); ++i) {
        const auto& st = table.seat(i);
        if (!st.occupied()) continue;
        ++seated;
        SCOPED_TRACE(st.uin);
        // Checked before the lookups, because `rows[...]` would quietly add an empty entry for a
        // missing player.
        ASSERT_TRUE(rows.count(st.uin));
        EXPECT_EQ(rows[st.uin]["just_view"], 0);
        EXPECT_EQ(rows[st.uin]["remain_chips"], st.stack);
        // A stack of 1700 after buying in for 2000 must read as -300.
        EXPECT_EQ(rows[st.uin]["win_chips"].get<std::int64_t>(),
                  st.stack - rows[st.uin]["exchange_chips"].get<std::int64_t>());
    }
    ASSERT_TRUE(rows.count(kPlayer));
    EXPECT_EQ(rows[kPlayer]["exchange_chips"], 2000 + rebuys * rebuyChips);
    for (std::int64_t uin : gone) {
        // A player who left and sits here again was already checked as seated.
        if (table.seatOf(uin)) continue;
        SCOPED_TRACE(uin);
        // `just_view` is 0 for a seated player, 1 for one who watches and 2 for one who has left.
        EXPECT_EQ(rows[uin]["just_view"], 2);
        EXPECT_EQ(rows[uin]["remain_chips"], 0);
        EXPECT_GT(rows[uin]["exchange_chips"], 0);
    }

    // Read by the module's statistics store: who sits, who left.
    Profit profit;
    auto msg = asReply(CMD::PERIOD_STAT, s);
    profit.updateWithData(msg.get());
    EXPECT_EQ(static_cast<int>(profit.getNowList().size()), seated);
    EXPECT_GE(profit.getLeaveList().size(), 1u);

    // Standing up I watch beside my chips; leaving I take them, and my books stay.
    const std::int64_t result = rows[kPlayer]["win_chips"];
    ASSERT_EQ(send(CMD::STAND_UP).ret, 0);
    // Asks the dealer anew on each call, so it shows the state after the step just made. Without a
    // row for me it returns a null value, which fails the comparisons.
    const auto myRow = [&] {
        const json rows = send(CMD::PERIOD_STAT).message["data_list"];
        for (const auto& r : rows)
            if (r["uin"] == kPlayer) return r;
        return json();
    };
    json mine = myRow();
    EXPECT_EQ(mine["just_view"], 1);
    EXPECT_EQ(mine["status"], 1);
    EXPECT_EQ(mine["win_chips"], result);
    profit.updateWithData(asReply(CMD::PERIOD_STAT, send(CMD::PERIOD_STAT).message).get());
    EXPECT_EQ(std::get<std::vector<ProfitRow>>(profit.getOnlineViewList()).size(), 1u);

    ASSERT_EQ(send(CMD::EXIT).ret, 0);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    mine = myRow();
    EXPECT_EQ(mine["just_view"], 1);
    EXPECT_EQ(mine["remain_chips"], 0);
    EXPECT_EQ(mine["win_chips"], result);
}

TEST_F(DealerRecordsTest, EachClientAtTheTableSeesItsOwnCardsInThePagesAndTheOthersOnlyShownDown) {
    DealerOptions o = busyTable();
    o.churn = 0;
    // Chips already at the table count as bought in, for the pushes and the statistics alike.
    o.playerDeskChips = 2000;
    deal(o);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", *dealer->table().freeSeat()}}).ret, 0);
    Other& second = addClient(kSecond);
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    // Read on entry: the first start push this client gets is for hand `secondFrom` + 1, which is
    // how its pushes are matched to page numbers.
    const int secondFrom = dealer->handsStarted();
    // A bot gives up its seat before the next hand, so the second client finds one.
    ASSERT_TRUE(runUntil([&] { return dealer->table().freeSeat().has_value(); }, 60));
    ASSERT_EQ(sendAs(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", *dealer->table().freeSeat()}}).ret, 0);
    Other& watcher = addClient(kWatcher);
    // The watcher never takes a seat, so it is dealt no cards and has no hands of its own.
    watcher.plays = false;
    ASSERT_EQ(sendAs(watcher, CMD::INPUT).ret, 0);
    const int watcherFrom = dealer->handsStarted();
    playHands(16);
    ASSERT_TRUE(runUntil([&] { return !dealer->table().handRunning(); }, now + 600));

    // Each client's pages against the hands its own pushes told.
    struct Viewer {
        // `as` is null for the fixture's player, as `page` expects, and `from` is the number of
        // hands started before this client came in.
        std::int64_t uin;
        Other* as;
        std::vector<SeenHand> hands;
        int from;
    };
    std::vector<Viewer> viewers = {{kPlayer, nullptr, seenHands(pushes), 0},
                                   {kSecond, &second, seenHands(second.pushes, secondFrom), secondFrom},
                                   {kWatcher, &watcher, seenHands(watcher.pushes, watcherFrom), watcherFrom}};
    std::size_t bothDealt = 0, otherShown = 0, otherHidden = 0;
    for (auto& v : viewers) {
        SCOPED_TRACE("viewer " + std::to_string(v.uin));
        ASSERT_GE(v.hands.size(), 10u);
        // A store for each viewer, so that no page fetched for one client can stand in for
        // another's.
        Record store;
        for (std::size_t i = 0; i < v.hands.size(); ++i) {
            SCOPED_TRACE("hand " + std::to_string(v.from + static_cast<int>(i) + 1));
            const SeenHand& seen = v.hands[i];
            // The desk list counts the table's hands, not the viewer's: with `from` 2 the first
            // hand this client saw is page 3.
            const auto p = page(store, v.from + static_cast<int>(i) + 1, Record::deskRecordType, v.as);
            ASSERT_TRUE(p);
            bothDealt += seen.dealt.count(kPlayer) && seen.dealt.count(kSecond);
            for (const RecordRow& r : p->record_list) {
                const std::int64_t uin = r.uin.value_or(0);
                EXPECT_TRUE(seen.dealt.count(uin)) << uin;
                // For the watcher this never matches, so each of its rows must be either shown
                // down or hidden.
                if (uin == v.uin) {
                    EXPECT_EQ(r.cards, seen.dealt.at(uin));
                } else if (seen.shown.count(uin)) {
                    EXPECT_EQ(r.cards, seen.shown.at(uin)) << uin;
                    // Bots are left out of these two tallies: they have to prove that one client's
                    // cards were both shown to and hidden from another.
                    otherShown += uin == kPlayer || uin == kSecond;
                } else {
                    EXPECT_TRUE(r.cards.empty() && r.showcards.empty()) << uin << " was never shown";
                    otherHidden += uin == kPlayer || uin == kSecond;
                }
            }
        }
    }
    EXPECT_GT(bothDealt, 0u);
    EXPECT_GT(otherShown, 0u) << "a client's cards shown down are on the other's page";
    EXPECT_GT(otherHidden, 0u);
    // The desk list has pages for the watcher, but its own list is empty, so even page 1 is
    // refused.
    EXPECT_EQ(sendAs(watcher, CMD::CMD_GAME_LAST_RECORD, {{"hands_index", 1}, {"hand_type", Record::myRecordType}}).ret,
              HandLedger::NO_SUCH_PAGE)
        << "the watcher was dealt no hand";

    // The statistics have a row for each client; its buy-in is the one the desk tells that client.
    const json stats = send(CMD::PERIOD_STAT).message;
    std::map<std::int64_t, json> rows;
    for (const auto& r : stats["data_list"]) rows[r["uin"]] = r;
    // The cast gives the braced list a single element type; a bare `nullptr` beside the pointers
    // would not compile. Null again stands for the player.
    for (Other* as : {static_cast<Other*>(nullptr), &second, &watcher}) {
        const std::int64_t uin = as ? as->uin : kPlayer;
        SCOPED_TRACE(uin);
        ASSERT_TRUE(rows.count(uin));
        const auto desk = as ? sendAs(*as, CMD::QUERY_DESK_ON_SHOW) : send(CMD::QUERY_DESK_ON_SHOW);
        EXPECT_EQ(rows[uin]["exchange_chips"], desk.message["total_buyin_chips"]);
    }
    EXPECT_EQ(rows[kPlayer]["exchange_chips"], 2000 + rebuys * rebuyChips);
    EXPECT_EQ(rows[kSecond]["exchange_chips"], 2000);
    EXPECT_EQ(rows[kWatcher]["just_view"], 1);
    EXPECT_EQ(rows[kWatcher]["win_chips"], 0);
    EXPECT_EQ(rows[kWatcher]["status"], 1);
    dealer->linkClosed(kWatcher);
    // Kept in a variable because the loop runs over a reference into the reply, and a temporary
    // could be gone before the first row is read.
    const auto afterLinkClosed = send(CMD::PERIOD_STAT);
    for (const auto& r : afterLinkClosed.message["data_list"])
        if (r["uin"] == kWatcher) {
            EXPECT_EQ(r["status"], 0) << "the watcher's link is down";
        }
}

}  // namespace
}  // namespace rarov::testserver
