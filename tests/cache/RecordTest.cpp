/*
 * Checks the record cache by feeding it protobuf messages built from the game schema and reading
 * the results back through its getters. Most tests set the table and player with an enter push,
 * store reply pages by list type and index, and then check which pages, selections and counters
 * survive the next call. The later tests use a derived fixture to build risk detail replies and
 * check how they are reduced to rounds, outs and a board. The order of calls inside a test
 * matters, because reads change which page is dropped next and pushes can clear everything.
 */
#include "cache/Record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/GameConstants.h"
#include "support/GameSchema.h"
#include "support/TestRuntime.h"

namespace {

using namespace rarov;
using rarov::test::addRow;
using rarov::test::setFields;
using Cards = std::vector<std::int64_t>;
namespace GC = rarov::GameConstants;

// Some tests pass a literal 2 as the type instead of this constant, because type 2 has to land in
// the same list.
constexpr int kDesk = Record::deskRecordType;
constexpr int kMine = Record::myRecordType;

// A new fixture object is built for each test, so every test starts with an empty store. Tests
// that loop over cases share one store between the cases unless they reset it themselves.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Receives the loader's explanation, so that a failed load shows its cause in the
        // assertion message.
        std::string error;
        schema = test::loadGameSchema(&error);
        // A fatal failure in SetUp keeps the test body from running, so the helpers below can
        // dereference the schema without checking it.
        ASSERT_TRUE(schema) << error;
    }

    // Throws on an unknown message name because ASSERT macros only work in functions returning
    // void. The exception still fails the test, and callers can use the result without a null
    // check.
    std::unique_ptr<pb::Message> message(const char* name) {
        auto m = test::newGameMessage(*schema, name);
        if (!m) throw std::invalid_argument(std::string("no message ") + name);
        return m;
    }
    // The favourite counters are fixed at 3 and 50, so a test can tell that they came from this
    // push and not from a favourite reply. The table id field is spelled deskid here but desk_id
    // in the counter push and the favourite reply.
    std::unique_ptr<pb::Message> enterPush(std::int64_t deskid, std::int64_t uin, int hands, int mine) {
        auto m = message("EvtDeskUserEnter");
        setFields(*m, {{"deskid", deskid},
                       {"op_uin", uin},
                       {"hands_index", hands},
                       {"collect_count", 3},
                       {"collect_limit", 50},
                       {"my_hands_count", mine}});
        return m;
    }
    // Carries no player id, unlike the enter push. That is why a counter push from another table
    // leaves the store without a known player.
    std::unique_ptr<pb::Message> handsPush(std::int64_t deskid, int hands, int mine) {
        auto m = message("EvtDeskHandsIndex");
        setFields(*m, {{"desk_id", deskid}, {"hands_index", hands}, {"my_hands_count", mine}});
        return m;
    }
    // A record reply of one player, told apart by its hand id.
    std::unique_ptr<pb::Message> page(std::int64_t handId) {
        auto m = message("MyPlayRecordListRsp");
        setFields(*m, {{"hand_id", handId}});
        addRow(*m, "record_list", {{"uin", 1}});
        return m;
    }
    // The reply is destroyed when this helper returns, so later reads only work if the store has
    // made its own copy. Storing under an index that is already cached changes nothing, so a test
    // has to use a new index to get a new page.
    void storePage(int type, std::int64_t index, std::int64_t handId) {
        auto m = page(handId);
        record.updateWithData(m.get(), false, type, index);
    }
    // The mark is passed as 1 or 0. The count is a parameter so that each reply can be recognised
    // by the counter it leaves behind.
    std::unique_ptr<pb::Message> favourite(std::int64_t deskid, int collected, int count) {
        auto m = message("HandsCardCollectRsp");
        setFields(*m,
                  {{"desk_id", deskid}, {"collect_count", count}, {"collect_limit", 50}, {"is_collected", collected}});
        return m;
    }

    std::unique_ptr<ProtoSchema> schema;
    Record record;
};

TEST_F(RecordTest, AFreshStoreHasNoPagesCountsOrSelection) {
    EXPECT_EQ(record.getPageCountByType(kDesk), 0);
    EXPECT_EQ(record.getPageCountByType(kMine), 0);
    // The current list starts as the table's, while its index is an empty optional and not 0.
    const auto [type, index] = record.getCurSelTypeAndIndex();
    EXPECT_EQ(type, kDesk);
    EXPECT_FALSE(index);
    EXPECT_EQ(record.getDataByIndex(1, kDesk), nullptr);
    EXPECT_EQ(record.getRiskType(), GC::RISK_TYPE_NONE);
}

// The cases run in order on one store that already holds pages 5 and 6. Each offered reply has
// hand id 900, so getting 106 back proves that the cached page won, and 900 proves that the reply
// was stored.
TEST_F(RecordTest, NewPagesAreStoredAndCachedPagesWinOverLaterReplies) {
    storePage(kDesk, 5, 105);
    storePage(kDesk, 6, 106);

    struct Case {
        const char* what;
        int type;
        std::optional<std::int64_t> index;
        // False asks for the page to be stored without being given back: index 8 yields null, yet
        // hand 900 is cached under it afterwards.
        bool withMessage;
        bool wantPage;
        std::optional<std::int64_t> givenHand;   // hand id of the page given back, none for null
        std::optional<std::int64_t> storedHand;  // hand id then cached under (type, index)
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a new page is added and given",       kDesk, 7,  true,  true,  900, 900},
        {"a cached page is given, reply dropped", kDesk, 6, true,  true,  106, 106},
        {"a cached page without the flag",      kDesk, 5,  true,  false, {},  105},
        {"a new page without the flag",         kDesk, 8,  true,  false, {},  900},
        {"my list is its own",                  kMine, 6,  true,  true,  900, 900},
        {"type 2 is the table's list",          2,     6,  true,  true,  106, 106},
        {"index 0 is refused",                  kDesk, 0,  true,  true,  {},  {}},
        {"a negative index is refused",         kDesk, -1, true,  true,  {},  {}},
        {"no index is refused",                 kDesk, {}, true,  true,  {},  {}},
        {"no message is refused",               kDesk, 9,  false, true,  {},  {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = page(900);
        auto given = record.updateWithData(c.withMessage ? m.get() : nullptr, c.wantPage, c.type, c.index);
        // A null page and a page without a hand id would both read as nullopt here. The two can't
        // be confused, because page() always sets the id.
        EXPECT_EQ(given ? given->hand_id : std::nullopt, c.givenHand);
        auto stored = record.getDataByIndex(c.index, c.type);
        EXPECT_EQ(stored ? stored->hand_id : std::nullopt, c.storedHand);
        if (given) {
            // Compares pointers, so an equal copy would fail. Callers rely on this identity: a
            // mark set later on the cached page shows through the page they hold.
            EXPECT_EQ(given, stored) << "the store hands out its own page";
        }
    }
    // The refused and dropped replies must not have disturbed the table's page 6, even though my
    // list took hand 900 under the same index.
    EXPECT_EQ(record.getDataByIndex(6, kDesk)->hand_id, 106);
    EXPECT_EQ(record.getPageByIdAndType(900, kMine), record.getDataByIndex(6, kMine));
    // The lookup by hand id is separate for each list: hand 106 is cached, but only in the table's
    // list.
    EXPECT_EQ(record.getPageByIdAndType(106, kMine), nullptr);
}

// Several fields change their name on the way in: win_chips becomes win, chips becomes netwin,
// max_cards_formation becomes max and hold_cards becomes cards. Distinct values make a mix-up
// visible, for instance 300 against 180 for win and netwin.
TEST_F(RecordTest, APageCopiesEveryFieldOfTheReply) {
    auto m = message("MyPlayRecordListRsp");
    // The hand id 9,000,000,001 does not fit in 32 bits, so a narrowing copy would fail the
    // comparison below. The -1 among the hold cards must likewise pass through unchanged and not
    // be filtered out.
    setFields(*m, {{"op_uin", 7},
                   {"hand_id", std::int64_t{9'000'000'001}},
                   {"rest_cards", Cards{44, 48}},
                   {"insurance_num_one", -120},
                   {"is_collected", 1},
                   {"risk_deal", 2}});
    pb::Message& row = addRow(*m, "record_list",
                              {{"uin", 7},
                               {"portrait", "http://p"},
                               {"sex", 2},
                               {"nick", "Eve"},
                               {"win_chips", 300},
                               {"max_cards_formation", 4},
                               {"status", 3},
                               {"insurance_num", -120},
                               {"chips", 180},
                               {"openid", "o7"},
                               {"tag_type", GC::PLAY_TAG_TYPE::ALLIN},
                               {"hold_cards", Cards{51, -1}},
                               {"show_cards", Cards{51}},
                               {"share_cards", Cards{0, 5, 10}}});
    // Two boards are added so that their number and order are both checked; the second one must
    // come back as {28, 32}.
    addRow(row, "multi_share_cards", {{"share_card", Cards{20, 24}}});
    addRow(row, "multi_share_cards", {{"share_card", Cards{28, 32}}});
    addRow(*m, "record_list", {{"uin", 8}});

    auto p = record.updateWithData(m.get(), true, kMine, 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->op_uin, 7);
    EXPECT_EQ(p->hand_id, 9'000'000'001);
    EXPECT_EQ(p->rest_cards, (std::vector<int>{44, 48}));
    EXPECT_EQ(p->insurance_num_one, -120);
    EXPECT_EQ(p->is_collected, 1);
    EXPECT_EQ(p->risk_deal, 2);
    ASSERT_EQ(p->record_list.size(), 2u);
    const RecordRow& r = p->record_list[0];
    EXPECT_EQ(r.uin, 7);
    EXPECT_EQ(r.portrait, "http://p");
    EXPECT_EQ(r.sex, 2);
    EXPECT_EQ(r.nick, "Eve");
    EXPECT_EQ(r.win, 300);
    EXPECT_EQ(r.max, 4);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.insurancenum, -120);
    EXPECT_EQ(r.netwin, 180);
    EXPECT_EQ(r.openid, "o7");
    EXPECT_EQ(r.tag_type, GC::PLAY_TAG_TYPE::ALLIN);
    EXPECT_EQ(r.cards, (std::vector<int>{51, -1}));
    EXPECT_EQ(r.showcards, (std::vector<int>{51}));
    EXPECT_EQ(r.share_cards, (std::vector<int>{0, 5, 10}));
    ASSERT_EQ(r.multi_share_cards.size(), 2u);
    EXPECT_EQ(r.multi_share_cards[1].share_card, (std::vector<int>{28, 32}));
    // The second row sets only uin. Its missing chips must give an empty netwin and not 0, so that
    // a hand without a result differs from one that broke even.
    const RecordRow& bare = p->record_list[1];
    EXPECT_FALSE(bare.netwin);
    EXPECT_TRUE(bare.cards.empty());
    EXPECT_TRUE(bare.multi_share_cards.empty());

    // A reply without rest cards, hand id, mark or marker.
    auto plain = message("MyPlayRecordListRsp");
    auto q = record.updateWithData(plain.get(), true, kDesk, 1);
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->rest_cards);
    EXPECT_FALSE(q->hand_id);
    // The mark falls back to 0 when the reply lacks it, while the other absent scalars and the
    // rest cards stay unset.
    EXPECT_EQ(q->is_collected, 0);
    EXPECT_FALSE(q->risk_deal);
    EXPECT_TRUE(q->record_list.empty());
}

// Each list holds at most kMaxPages pages. Storing one more drops the page used longest ago, where
// both storing and reading count as use, but the selected page is passed over.
TEST_F(RecordTest, ALongTableKeepsTheLatestAndTheLastReadPagesButNeverTheSelectedOneGoes) {
    constexpr auto kMax = static_cast<std::int64_t>(Record::kMaxPages);
    // The selection is set before page 1 exists, so it has to be kept as an index and not as a
    // link to a page.
    record.setCurSelTypeAndIndex(kDesk, 1);
    for (std::int64_t i = 1; i <= kMax; ++i) storePage(kDesk, i, 100 + i);
    storePage(kMine, 1, 101);
    // Without this read page 2 would be the first to go. With it the order from oldest is 1, 3, 4,
    // 5, 6 and so on; 1 is selected, so the three new hands push out 3, 4 and 5.
    ASSERT_NE(record.getDataByIndex(2, kDesk), nullptr);  // read: now the last one used
    // Three more hands: the three used longest ago go, the selected page 1 stays.
    for (std::int64_t i = kMax + 1; i <= kMax + 3; ++i) storePage(kDesk, i, 100 + i);

    EXPECT_EQ(record.getCachedPageCount(kDesk), Record::kMaxPages);
    EXPECT_EQ(record.getCachedPageCount(kMine), 1u) << "my list is bounded on its own";
    struct Case {
        std::int64_t index;
        bool held;
    };
    // These lookups are uses as well, so their choice and order matter: they refresh 1, 2, 6 and
    // the newest page, which leaves 7 as the oldest for the step after the loop. Adding a case for
    // page 7 would change which page goes next.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, false}, Case{6, true},
                         Case{kMax + 3, true}}) {
        SCOPED_TRACE(c.index);
        const auto byIndex = record.getDataByIndex(c.index, kDesk);
        const auto byHand = record.getPageByIdAndType(100 + c.index, kDesk);
        EXPECT_EQ(byIndex != nullptr, c.held);
        // Catches a hand id entry left behind for a dropped page, which would otherwise keep
        // leading to it.
        EXPECT_EQ(byHand, byIndex) << "the hand id leads to the same page, or to none";
    }

    // A page let go is stored again when it is asked for anew; the page used longest ago makes
    // room: 7, since the reads above used 6.
    auto again = page(903);
    auto given = record.updateWithData(again.get(), true, kDesk, 3);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->hand_id, 903);
    EXPECT_EQ(record.getPageByIdAndType(107, kDesk), nullptr);
    EXPECT_NE(record.getPageByIdAndType(106, kDesk), nullptr);
    EXPECT_EQ(record.getCachedPageCount(kDesk), Record::kMaxPages);
}

// Two indexes can share one hand id, so dropping a page must not blindly erase the id's entry.
// Here the loop stores one page over the limit, index 1 goes, and hand 700 has to lead to index 2
// from then on.
TEST_F(RecordTest, APageLetGoLeavesItsHandIdToAnotherIndexOfTheSameHand) {
    // Index 50 is selected so that the protected index is not 1; otherwise page 1 would be passed
    // over and page 2 would go instead.
    record.setCurSelTypeAndIndex(kDesk, 50);
    storePage(kDesk, 1, 700);
    storePage(kDesk, 2, 700);
    for (std::int64_t i = 3; i <= static_cast<std::int64_t>(Record::kMaxPages) + 1; ++i) storePage(kDesk, i, 100 + i);

    EXPECT_EQ(record.getDataByIndex(1, kDesk), nullptr);
    ASSERT_NE(record.getDataByIndex(2, kDesk), nullptr);
    EXPECT_EQ(record.getPageByIdAndType(700, kDesk), record.getDataByIndex(2, kDesk));
}

// The mark goes to the hand's pages in both lists, but the page given back comes only from the
// list currently shown. The steps build on each other, so the marks and counters expected later
// depend on the earlier replies.
TEST_F(RecordTest, FavouriteRepliesMarkEveryCachedPageOfTheHand) {
    auto enter = enterPush(10, 7, 6, 3);
    // Sets the table to 10. The favourite replies below name the same table, so they don't clear
    // the pages stored here.
    record.updateWithEnterDesk(enter.get());
    storePage(kDesk, 6, 606);  // the same hand in both lists
    storePage(kMine, 3, 606);
    storePage(kDesk, 5, 505);

    // Shown list is the table's: its page comes back, both pages carry the mark.
    auto on = favourite(10, 1, 4);
    auto given = record.updateWithOperCollect(on.get(), 606);
    ASSERT_TRUE(given);
    EXPECT_EQ(given, record.getDataByIndex(6, kDesk));
    EXPECT_EQ(record.getDataByIndex(6, kDesk)->is_collected, 1);
    EXPECT_EQ(record.getDataByIndex(3, kMine)->is_collected, 1);
    EXPECT_EQ(record.getDataByIndex(5, kDesk)->is_collected, 0);
    EXPECT_EQ(record.collect_count, 4);
    EXPECT_EQ(record.collect_limit, 50);

    // With my list shown the page of my list comes back; taking the mark off clears both.
    record.setCurSelTypeAndIndex(kMine, 3);
    auto off = favourite(10, 0, 3);
    given = record.updateWithOperCollect(off.get(), 606);
    EXPECT_EQ(given, record.getDataByIndex(3, kMine));
    EXPECT_EQ(record.getDataByIndex(6, kDesk)->is_collected, 0);
    EXPECT_EQ(record.getDataByIndex(3, kMine)->is_collected, 0);

    // A hand only in the table's list, while my list is shown: marked, nothing given back.
    given = record.updateWithOperCollect(on.get(), 505);
    EXPECT_EQ(given, nullptr);
    EXPECT_EQ(record.getDataByIndex(5, kDesk)->is_collected, 1);

    // A hand that is not cached: only the counters move.
    auto more = favourite(10, 1, 9);
    EXPECT_EQ(record.updateWithOperCollect(more.get(), 777), nullptr);
    EXPECT_EQ(record.collect_count, 9);
    // The reply for hand 777 carries a mark of 1, so a 0 here shows that it did not spill over to
    // a hand it doesn't name.
    EXPECT_EQ(record.getDataByIndex(6, kDesk)->is_collected, 0);

    // A cached page keeps its mark when its reply is offered again.
    auto again = page(505);
    // The offered reply has no mark of its own. Had it replaced the cached page, the mark set
    // above would have fallen back to 0.
    EXPECT_EQ(record.updateWithData(again.get(), true, kDesk, 5)->is_collected, 1);

    // A reply from another table clears the pages first.
    auto elsewhere = favourite(11, 1, 1);
    // Hand 606 was cached until now, but the table id changes from 10 to 11 before the hand is
    // looked up, so no page is found. The counters are still taken from the reply.
    EXPECT_EQ(record.updateWithOperCollect(elsewhere.get(), 606), nullptr);
    EXPECT_EQ(record.getDataByIndex(6, kDesk), nullptr);
    EXPECT_EQ(record.desk_id, 11);
    EXPECT_EQ(record.collect_count, 1);
    // A null reply must leave the table, the counters and the pages as they were, so the count
    // stays at 1.
    EXPECT_EQ(record.updateWithOperCollect(nullptr, 606), nullptr);
    EXPECT_EQ(record.collect_count, 1);
}

// Pages belong to one table and one player. A push that changes either clears both lists and both
// selections, while the counters are taken from the push in every case that has a message.
TEST_F(RecordTest, PushesOfAnotherTableOrPlayerClearThePagesAndTheSelection) {
    struct Case {
        const char* what;
        // Held as a callable because the push must run after the loop has set up the store. Each
        // temporary message lives only until its call ends, so the store can't rely on it later.
        std::function<void()> push;
        bool pagesKept;
        std::int64_t deskCount, myCount;
    };
    const std::vector<Case> cases = {
        {"my enter push, same table and player", [this] { record.updateWithEnterDesk(enterPush(10, 7, 8, 4).get()); },
         true, 8, 4},
        {"my enter push at another table", [this] { record.updateWithEnterDesk(enterPush(11, 7, 2, 1).get()); }, false,
         2, 1},
        {"an enter push of another player", [this] { record.updateWithEnterDesk(enterPush(10, 8, 6, 0).get()); }, false,
         6, 0},
        {"a counter push of this table", [this] { record.updateWithDeskHandsIndex(handsPush(10, 7, 4).get()); }, true,
         7, 4},
        {"a counter push of another table", [this] { record.updateWithDeskHandsIndex(handsPush(12, 1, 0).get()); },
         false, 1, 0},
        {"no message",
         [this] {
             record.updateWithEnterDesk(nullptr);
             record.updateWithDeskHandsIndex(nullptr);
         },
         true, 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a new store makes the cases independent. The lambdas reach it through this, so
        // they see the replaced contents.
        record = Record();
        record.updateWithEnterDesk(enterPush(10, 7, 6, 3).get());
        storePage(kDesk, 6, 606);
        storePage(kMine, 3, 606);
        record.setCurSelTypeAndIndex(kMine, 2);
        // Sets the table's own selection without switching the shown list, which stays my list at
        // index 2. This lets the checks tell the current selection from the one remembered for the
        // other list.
        record.setSelIndexByType(5, kDesk);

        c.push();
        EXPECT_EQ(record.getPageCountByType(kDesk), c.deskCount);
        EXPECT_EQ(record.getPageCountByType(kMine), c.myCount);
        EXPECT_EQ(record.getDataByIndex(6, kDesk) != nullptr, c.pagesKept);
        EXPECT_EQ(record.getDataByIndex(3, kMine) != nullptr, c.pagesKept);
        EXPECT_EQ(record.getPageByIdAndType(606, kDesk) != nullptr, c.pagesKept);
        const auto [type, index] = record.getCurSelTypeAndIndex();
        // After a clear the shown list falls back to the table's, so both the type and the index
        // have to be checked.
        EXPECT_EQ(type, c.pagesKept ? kMine : kDesk);
        EXPECT_EQ(index, c.pagesKept ? std::optional<std::int64_t>(2) : std::nullopt);
        EXPECT_EQ(record.getSelIndexByType(kDesk), c.pagesKept ? std::optional<std::int64_t>(5) : std::nullopt);
    }
}

// The counter push moves the store to table 12 but names no player, so op_uin is unset. The enter
// push then has the same table but a player the store doesn't know, which counts as a change and
// clears page 1, stored in between.
TEST_F(RecordTest, ACounterPushFromAnotherTableForgetsThePlayerSoTheNextEnterPushClearsAgain) {
    record.updateWithEnterDesk(enterPush(10, 7, 6, 3).get());
    record.updateWithDeskHandsIndex(handsPush(12, 1, 0).get());
    EXPECT_EQ(record.desk_id, 12);
    EXPECT_FALSE(record.op_uin);
    storePage(kDesk, 1, 121);

    record.updateWithEnterDesk(enterPush(12, 7, 1, 0).get());
    EXPECT_EQ(record.getDataByIndex(1, kDesk), nullptr);
    EXPECT_EQ(record.op_uin, 7);
    EXPECT_EQ(record.collect_count, 3);
    EXPECT_EQ(record.collect_limit, 50);
}

TEST_F(RecordTest, SelectionPerListAndClearing) {
    record.setSelIndexByType(4, kDesk);
    record.setSelIndexByType(2, kMine);
    record.setSelIndexByType(9, std::nullopt);  // no type: nothing
    EXPECT_EQ(record.getSelIndexByType(kDesk), 4);
    EXPECT_EQ(record.getSelIndexByType(2), 4);  // type 2 is the table's list
    EXPECT_EQ(record.getSelIndexByType(kMine), 2);
    EXPECT_FALSE(record.getSelIndexByType(std::nullopt));

    // Switches the shown list while keeping the index 2 remembered for it.
    record.setCurSelTypeAndIndex(kMine);  // no index: the list's selection stays
    EXPECT_EQ(record.getCurSelTypeAndIndex(), std::make_pair(kMine, std::optional<std::int64_t>(2)));
    // Type 2 is turned into the table's type on the way in, so the getter returns kDesk. The index
    // 7 also replaces the 4 remembered for that list.
    record.setCurSelTypeAndIndex(2, 7);
    EXPECT_EQ(record.getCurSelTypeAndIndex(), std::make_pair(kDesk, std::optional<std::int64_t>(7)));
    EXPECT_EQ(record.getSelIndexByType(kMine), 2);

    // Clearing keeps the counters and the all-in detail.
    record.updateWithEnterDesk(enterPush(10, 7, 6, 3).get());
    auto detail = message("RiskDetailRsp");
    addRow(*detail, "users", {{"openid", "a"}});
    record.updateRiskDetailData(detail.get());
    storePage(kDesk, 6, 606);
    record.setCurSelTypeAndIndex(kMine, 1);
    // Drops the pages of both lists, every selection and the table and player ids.
    record.clearAll();
    EXPECT_EQ(record.getCurSelTypeAndIndex(), std::make_pair(kDesk, std::optional<std::int64_t>()));
    EXPECT_FALSE(record.getSelIndexByType(kMine));
    EXPECT_EQ(record.getDataByIndex(6, kDesk), nullptr);
    EXPECT_FALSE(record.desk_id);
    EXPECT_FALSE(record.op_uin);
    // The page count is the number of hands reported by the push, not the number of cached pages.
    // It was 6 with only one page stored, so emptying the cache doesn't change it.
    EXPECT_EQ(record.getPageCountByType(kDesk), 6);
    EXPECT_EQ(record.collect_count, 3);
    EXPECT_EQ(record.getRiskUsers().size(), 1u);
}

// Adds builders for the two kinds of round entry in a detail reply. Both return a reference into
// the message passed in, so a test can fill in further fields as long as that message lives.
class RiskDetailTest : public RecordTest {
protected:
    // The kind defaults to insurance but can be overridden. The kind and the round number are
    // stored in each entry, and the store files entries by round.
    pb::Message& insurance(pb::Message& m, int round, Cards board, Cards ties, Cards outs, Cards bought,
                           int type = GC::RISK_TYPE_INSURANCE) {
        pb::Message& e = addRow(m, "insurance_detail", {{"risk_round", round}, {"risk_type", type}});
        setFields(
            e, {{"share_cards", board}, {"equal_outs_list", ties}, {"outs_cards_list", outs}, {"buy_cards", bought}});
        return e;
    }
    pb::Message& divideMulti(pb::Message& m, int round, int type, Cards board) {
        return addRow(m, "divide_multi_detail", {{"risk_round", round}, {"risk_type", type}, {"share_cards", board}});
    }
};

// A card listed as both tie and out counts only as a tie, and bought cards are then split along
// the same line. With ties {8} and outs {8, 10}, the outs become {10} and the count is 1 + 1 = 2;
// buying {8, 10} gives one bought out and one bought tie. A bought card in neither list, such as
// 30, is dropped.
TEST_F(RiskDetailTest, OutsTiesAndBoughtCardsAreSplitOnce) {
    struct Case {
        const char* what;
        Cards ties, outs, bought;
        std::vector<int> wantOuts, wantBuyOuts, wantBuyTies;
        int count;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"plain outs and ties",              {8, 9},  {10, 11},    {10},         {10, 11}, {10},  {},  4},
        {"a tie also listed as an out",      {8, 9},  {8, 10, 11}, {},           {10, 11}, {},    {},  4},
        {"a bought tie that is also an out", {8},     {8, 10},     {8, 10},      {10},     {10},  {8}, 2},
        {"a bought card in neither list",    {8},     {10},        {30, 10},     {10},     {10},  {},  2},
        {"no outs at all",                   {},      {},          {12},         {},       {},    {},  0},
        {"only ties",                        {3, 7},  {},          {7},          {},       {},    {7}, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message("RiskDetailRsp");
        pb::Message& e = insurance(*m, 1, {0, 4, 12}, c.ties, c.outs, c.bought);
        setFields(e, {{"system_back_cards", Cards{40}}});
        record.updateRiskDetailData(m.get());
        // Each case reuses round 1 in the same store, so this also relies on an update replacing
        // the previous detail. at() throws if the round was not filed.
        const RiskDetailRound& r = record.getRiskDetailData().at(1);
        EXPECT_EQ(r.equal_outs_list, std::vector<int>(c.ties.begin(), c.ties.end()));
        EXPECT_EQ(r.outs_cards_list, c.wantOuts);
        EXPECT_EQ(r.outs_count, c.count);
        EXPECT_EQ(r.buy_outs_cards_list, c.wantBuyOuts);
        EXPECT_EQ(r.buy_equal_outs_list, c.wantBuyTies);
        EXPECT_EQ(r.system_back_cards, std::vector<int>{40});
        // Works on the split lists and not on the raw purchase: in the case without outs, card 12
        // was bought, but the answer is still false.
        EXPECT_EQ(Record::hasBuyCardsCurRound(r), !c.wantBuyOuts.empty() || !c.wantBuyTies.empty());
    }
}

// A run's cards may repeat cards that are already on the board. The board here is {0, 4, 8, 12},
// so the first run {12, 20} is kept as {20}, while {24, 28} shares nothing with it and stays
// whole.
TEST_F(RiskDetailTest, RunCardsOnTheBoardAreLeftOutOfTheirRun) {
    auto m = message("RiskDetailRsp");
    pb::Message& e = divideMulti(*m, 1, GC::RISK_TYPE_MULTI, {0, 4, 8, 12});
    setFields(e, {{"ahead_win_prob", 62.5},
                  {"behind_win_prob", 37.5},
                  {"pool_gold", 4000},
                  {"ahead_openid", "a"},
                  {"behind_openid", "b"},
                  {"action_type", GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO}});
    addRow(e, "multi_settle", {{"ahead_chips", 2000}, {"behind_chips", 0}, {"multi_share_cards", Cards{12, 20}}});
    addRow(e, "multi_settle", {{"ahead_chips", 0}, {"behind_chips", 2000}, {"multi_share_cards", Cards{24, 28}}});
    record.updateRiskDetailData(m.get());

    const RiskDetailRound& r = record.getRiskDetailData().at(1);
    // Equals the number of settle rows added above, one for each run.
    EXPECT_EQ(r.multi_count, 2);
    ASSERT_EQ(r.multi_settle.size(), 2u);
    EXPECT_EQ(r.multi_settle[0].multi_share_cards, std::vector<int>{20});
    EXPECT_EQ(r.multi_settle[1].multi_share_cards, (std::vector<int>{24, 28}));
    EXPECT_EQ(r.multi_settle[1].behind_chips, 2000);
    EXPECT_EQ(r.ahead_win_prob, 62.5);
    EXPECT_EQ(r.behind_win_prob, 37.5);
    EXPECT_EQ(r.pool_gold, 4000);
    EXPECT_EQ(r.action_type, GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO);
    // A round of runs has no divide settlement, so this must stay unset and not be filled with
    // zeros.
    EXPECT_FALSE(r.divide_settle);
    EXPECT_FALSE(Record::hasBuyCardsCurRound(r));
    EXPECT_EQ(record.getRiskDetailShareCards(), (std::vector<int>{0, 4, 8, 12}));
}

// The overall kind is that of the first round if it has one, otherwise that of the second. The
// kinds count as the same unless both rounds have one and they differ, so a lone decision or none
// at all gives true.
TEST_F(RiskDetailTest, RoundKindsAcrossBothRounds) {
    struct Entry {
        // Chooses which of the reply's two entry lists receives the entry. The lists are separate,
        // so their relative order is not kept in the reply; a divide wins over an insurance of the
        // same round because of its list.
        bool insuranceForm;
        int round, type;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int first, second, overall;
        bool same;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"insurance, then two runs", {{true, 1, GC::RISK_TYPE_INSURANCE}, {false, 2, GC::RISK_TYPE_MULTI}},
         GC::RISK_TYPE_INSURANCE, GC::RISK_TYPE_MULTI, GC::RISK_TYPE_INSURANCE, false},
        {"only after the turn", {{false, 2, GC::RISK_TYPE_DIVIDE}},
         GC::RISK_TYPE_NONE, GC::RISK_TYPE_DIVIDE, GC::RISK_TYPE_DIVIDE, true},
        {"insurance both times", {{true, 1, GC::RISK_TYPE_INSURANCE}, {true, 2, GC::RISK_TYPE_INSURANCE}},
         GC::RISK_TYPE_INSURANCE, GC::RISK_TYPE_INSURANCE, GC::RISK_TYPE_INSURANCE, true},
        {"a divide replaces the insurance of its round", {{true, 1, GC::RISK_TYPE_INSURANCE}, {false, 1, GC::RISK_TYPE_DIVIDE}},
         GC::RISK_TYPE_DIVIDE, GC::RISK_TYPE_NONE, GC::RISK_TYPE_DIVIDE, true},
        {"no decision", {}, GC::RISK_TYPE_NONE, GC::RISK_TYPE_NONE, GC::RISK_TYPE_NONE, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without entries still sends a message, so it checks that an empty reply wipes
        // the kinds left by the case before it.
        auto m = message("RiskDetailRsp");
        for (const auto& e : c.entries) {
            if (e.insuranceForm) {
                insurance(*m, e.round, {}, {}, {}, {}, e.type);
            } else {
                divideMulti(*m, e.round, e.type, {});
            }
        }
        record.updateRiskDetailData(m.get());
        EXPECT_EQ(record.getFirstRiskType(), c.first);
        EXPECT_EQ(record.getSecondRiskType(), c.second);
        EXPECT_EQ(record.getRiskType(), c.overall);
        EXPECT_EQ(record.isRiskTypeSame(), c.same);
    }
}

TEST_F(RiskDetailTest, ADetailReplacesTheLastOneAndTheBoardIsThatOfTheLastEntry) {
    auto m = message("RiskDetailRsp");
    addRow(*m, "users", {{"openid", "a"}, {"nick_name", "Ann"}, {"cards", Cards{51, 50}}});
    addRow(*m, "users", {{"openid", "b"}, {"nick_name", "Bo"}});
    pb::Message& ins = insurance(*m, 1, {0, 4, 8}, {}, {16}, {16});
    setFields(ins, {{"order_gold", 100},
                    {"claim_gold", 900},
                    {"system_back", 5},
                    {"back_claim_gold", 40},
                    {"is_bomb", 1},
                    {"bomb_type", 0},
                    {"action_type", GC::RISK_ACTION_TYPE_SELF_CANCEL},
                    {"deduct_gold", 60},
                    {"ahead_openid", "a"},
                    {"behind_openid", "b"},
                    {"pool_gold", 3000}});
    // The two entries have different boards. The one from round 2 has a fourth card, 16, which
    // shows below that the shared board comes from the last entry and not from the first.
    pb::Message& div = divideMulti(*m, 2, GC::RISK_TYPE_DIVIDE, {0, 4, 8, 16});
    // The ratio is written separately as a double. The second mutableMessage call has to reach the
    // same submessage, or the ratio would be missing from the settlement.
    pb::setDouble(*pb::mutableMessage(div, "divide_settle"), "divide_ratio", 70);
    setFields(*pb::mutableMessage(div, "divide_settle"), {{"ahead_chips", 2100}, {"behind_chips", 900}});
    record.updateRiskDetailData(m.get());

    ASSERT_EQ(record.getRiskUsers().size(), 2u);
    EXPECT_EQ(record.getRiskUserByOpendId("a").nick, "Ann");
    EXPECT_EQ(record.getRiskUserByOpendId("a").cards, (std::vector<int>{51, 50}));
    EXPECT_TRUE(record.getRiskUserByOpendId("b").cards.empty());
    // An unknown openid gives a user with empty fields, so a caller gets a usable reference
    // without testing for a missing user.
    const RiskDetailUser& nobody = record.getRiskUserByOpendId("zz");
    EXPECT_EQ(nobody.nick, "");
    EXPECT_EQ(nobody.openid, "");
    EXPECT_TRUE(nobody.cards.empty());

    // r1 and r2 refer to the detail now held, so they are read before the next update replaces it.
    const RiskDetailRound& r1 = record.getRiskDetailData().at(1);
    EXPECT_EQ(r1.order_gold, 100);
    EXPECT_EQ(r1.claim_gold, 900);
    EXPECT_EQ(r1.system_back, 5);
    EXPECT_EQ(r1.back_claim_gold, 40);
    EXPECT_EQ(r1.is_bomb, true);
    EXPECT_EQ(r1.bomb_type, 0);
    EXPECT_EQ(r1.action_type, GC::RISK_ACTION_TYPE_SELF_CANCEL);
    EXPECT_EQ(r1.deduct_gold, 60);
    EXPECT_EQ(r1.ahead_openid, "a");
    EXPECT_EQ(r1.behind_openid, "b");
    EXPECT_EQ(r1.pool_gold, 3000);
    const RiskDetailRound& r2 = record.getRiskDetailData().at(2);
    ASSERT_TRUE(r2.divide_settle);
    EXPECT_EQ(r2.divide_settle->divide_ratio, 70.0);
    EXPECT_EQ(r2.divide_settle->ahead_chips, 2100);
    EXPECT_EQ(r2.divide_settle->behind_chips, 900);
    EXPECT_EQ(r2.multi_count, 0);
    EXPECT_EQ(record.getRiskDetailShareCards(), (std::vector<int>{0, 4, 8, 16}));

    // The next reply replaces the whole detail; none leaves it empty.
    auto next = message("RiskDetailRsp");
    // Only round 2 is sent this time. If updates were merged, round 1 and the two users would
    // still be there.
    insurance(*next, 2, {1, 2, 3, 5}, {}, {}, {});
    record.updateRiskDetailData(next.get());
    EXPECT_TRUE(record.getRiskUsers().empty());
    EXPECT_EQ(record.getRiskDetailData().count(1), 0u);
    EXPECT_EQ(record.getFirstRiskType(), GC::RISK_TYPE_NONE);
    EXPECT_EQ(record.getRiskDetailShareCards(), (std::vector<int>{1, 2, 3, 5}));
    // Null empties the detail here, unlike the pushes and favourite replies, where a null message
    // leaves the state alone.
    record.updateRiskDetailData(nullptr);
    EXPECT_TRUE(record.getRiskDetailData().empty());
    EXPECT_TRUE(record.getRiskDetailShareCards().empty());
    EXPECT_EQ(record.getRiskType(), GC::RISK_TYPE_NONE);
}

}  // namespace
