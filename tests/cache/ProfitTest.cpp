/*
 * Builds period statistics messages from the game's protobuf schema, passes them to Profit and
 * checks its lists and figures. Three kinds of message arrive through three update methods:
 * ordinary games, sit-and-go matches and tournaments. Ordinary and sit-and-go replies share the
 * two spectator lists, which therefore hold one of two row types depending on the last update,
 * while tournaments have spectator lists of their own. Figures such as the round count are shared
 * by all three and are overwritten by the latest message. The last fixture checks the limits on
 * list length and the log line written when a list is cut.
 */
#include "cache/Profit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Zt.h"
#include "support/GameSchema.h"

namespace {

using namespace rarov;
using rarov::test::addRow;
using rarov::test::newGameMessage;
using rarov::test::setFields;

class ProfitTest : public ::testing::Test {
protected:
    // Asserting here stops a test before its body runs, so the schema can be dereferenced without
    // a check in message().
    void SetUp() override {
        std::string error;
        schema = test::loadGameSchema(&error);
        ASSERT_TRUE(schema) << error;
    }
    // Throws on an unknown name instead of returning null, so a misspelt message type fails the
    // test with its name rather than crashing at the first field.
    std::unique_ptr<pb::Message> message(const char* name) {
        auto m = newGameMessage(*schema, name);
        if (!m) throw std::invalid_argument(std::string("no message ") + name);
        return m;
    }

    // The messages are built from this schema as locals of the test bodies, so they are gone
    // before the fixture releases it.
    std::unique_ptr<ProtoSchema> schema;
    Profit profit;
};

// Reduces rows to their uins, in list order, for short comparisons. A row without a uin becomes
// -1, so it shows up as a difference instead of vanishing.
template <typename Row>
std::vector<std::int64_t> uins(const std::vector<Row>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& r : rows) out.push_back(r.uin.value_or(-1));
    return out;
}

// The spectator lists are a variant of two row types, so the caller has to name the type it
// expects. If the list holds the other kind, this records a failure and returns an empty list,
// because a fatal assertion cannot be used in a function that returns a value.
template <typename Row>
std::vector<std::int64_t> uins(const ViewerRows& rows) {
    const auto* list = std::get_if<std::vector<Row>>(&rows);
    EXPECT_NE(list, nullptr) << "the list holds rows of the other kind";
    return list ? uins(*list) : std::vector<std::int64_t>{};
}

// The rows are filed by these rules: just_view 0 means seated, whatever the buy-in; just_view 1
// means spectator, on line only with status 1; and whoever is not seated but has a buy-in above 0
// is listed as having left. The last two can apply together.
TEST_F(ProfitTest, OrdinaryRowsAreFiledBySeatBuyInAndOnlineStatus) {
    struct Case {
        const char* what;
        std::int64_t uin;
        std::vector<test::Field> fields;
        // One flag per list. A row may belong to several lists, as a spectator who bought in does,
        // or to none.
        bool now, leave, view, online, offline;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"seated with a buy-in",             1, {{"just_view", 0}, {"exchange_chips", 500}},           true,  false, false, false, false},
        {"seated without a buy-in",          2, {{"just_view", 0}, {"exchange_chips", 0}},             true,  false, false, false, false},
        {"spectator who bought in, on line", 3, {{"just_view", 1}, {"exchange_chips", 500}, {"status", 1}}, false, true, true, true, false},
        {"spectator on line",                4, {{"just_view", 1}, {"status", 1}},                     false, false, true,  true,  false},
        {"spectator off line",               5, {{"just_view", 1}, {"status", 0}},                     false, false, true,  false, true},
        {"spectator of another status",      6, {{"just_view", 1}, {"exchange_chips", 300}, {"status", 2}}, false, true, true, false, true},
        {"spectator without a status",       7, {{"just_view", 1}},                                    false, false, true,  false, true},
        {"left, neither seat nor spectator", 8, {{"just_view", 2}, {"exchange_chips", 100}},           false, true,  false, false, false},
        {"no seat, no buy-in",               9, {{"just_view", 2}, {"exchange_chips", 0}},             false, false, false, false, false},
        {"negative buy-in",                 10, {{"just_view", 2}, {"exchange_chips", -5}},            false, false, false, false, false},
        {"no just_view, bought in",         11, {{"exchange_chips", 40}},                              false, true,  false, false, false},
        {"no just_view, no buy-in",         12, {{"status", 1}},                                       false, false, false, false, false},
    };
    // clang-format on
    auto msg = message("PeriodStatRsp");
    // All cases go into one reply, so the test also shows that rows do not influence each other
    // and that the lists keep the order of the reply.
    for (const auto& c : cases) {
        pb::Message* row = pb::addMessage(*msg, "data_list");
        ASSERT_TRUE(row);
        setFields(*row, {{"uin", c.uin}});
        for (const auto& f : c.fields) setFields(*row, {f});
    }
    profit.updateWithData(msg.get());

    // Takes a column of the table by member pointer and collects the uins marked there, in table
    // order. For the leave column this gives 3, 6, 8, 11.
    auto expected = [&](bool Case::*in) {
        std::vector<std::int64_t> out;
        for (const auto& c : cases)
            if (c.*in) out.push_back(c.uin);
        return out;
    };
    EXPECT_EQ(uins(profit.getNowList()), expected(&Case::now));
    EXPECT_EQ(uins(profit.getLeaveList()), expected(&Case::leave));
    EXPECT_EQ(uins(profit.getViewList()), expected(&Case::view));
    // After an ordinary reply the shared spectator lists must hold ProfitRow, which the helper
    // checks as well.
    EXPECT_EQ(uins<ProfitRow>(profit.getOnlineViewList()), expected(&Case::online));
    EXPECT_EQ(uins<ProfitRow>(profit.getLeaveViewList()), expected(&Case::offline));
}

TEST_F(ProfitTest, OrdinaryReplyCopiesRowsAndFiguresAndAnEmptyReplyEmptiesTheLists) {
    auto msg = message("PeriodStatRsp");
    // The pot figure is larger than 32 bits can hold, which shows that it is kept at full width.
    setFields(*msg, {{"round_count", 12},
                     {"average_time", 31},
                     {"average_pot_chips", std::int64_t{5'000'000'000}},
                     {"uuid", "u-7"},
                     {"remain_time", 900}});
    // Each field gets a value of its own where possible, so that two fields mixed up while copying
    // are noticed. With just_view 0 the row lands in the list of seated players.
    addRow(*msg, "data_list",
           {{"uin", 42},
            {"exchange_chips", 800},
            {"win_chips", -350},
            {"nick", "Ann"},
            {"is_insurance", 1},
            {"portrait", "http://h/1.png"},
            {"sex", 2},
            {"just_view", 0},
            {"status", 1},
            {"openid", "o42"},
            {"rank", 3},
            {"remain_chips", 450}});
    addRow(*msg, "s_data_list",
           {{"uin", 42}, {"nick", "Ann"}, {"settlement_chips", 800}, {"win_chips", -350}, {"nick_index", "#2"}});
    // A settlement row with just a uin and a nick is accepted; the fields it lacks are checked as
    // absent further down.
    addRow(*msg, "s_data_list", {{"uin", 43}, {"nick", "Bo"}});
    profit.updateWithData(msg.get());

    EXPECT_EQ(profit.round_count, 12);
    EXPECT_EQ(profit.average_time, 31);
    EXPECT_EQ(profit.average_pot_chips, 5'000'000'000);
    EXPECT_EQ(profit.getUUID(), "u-7");
    EXPECT_EQ(profit.remain_time, 900);
    ASSERT_EQ(profit.getNowList().size(), 1u);
    // Refers to a row of the list, so it is used up before the next update replaces that list.
    const ProfitRow& r = profit.getNowList()[0];
    EXPECT_EQ(r.uin, 42);
    EXPECT_EQ(r.exchange_chips, 800);
    EXPECT_EQ(r.win_chips, -350);
    EXPECT_EQ(r.nick, "Ann");
    // The message carries a number here and the row a truth value: 1 becomes true.
    EXPECT_EQ(r.is_insurance, true);
    EXPECT_EQ(r.portrait, "http://h/1.png");
    EXPECT_EQ(r.sex, 2);
    EXPECT_EQ(r.just_view, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.openid, "o42");
    EXPECT_EQ(r.rank, 3);
    EXPECT_EQ(r.remain_chips, 450);
    ASSERT_EQ(profit.getSettlementList().size(), 2u);
    const SettlementRow& s = profit.getSettlementList()[0];
    EXPECT_EQ(s.uin, 42);
    EXPECT_EQ(s.nick, "Ann");
    EXPECT_EQ(s.settlement_chips, 800);
    EXPECT_EQ(s.win_chips, -350);
    EXPECT_EQ(s.nick_index, "#2");
    EXPECT_FALSE(profit.getSettlementList()[1].nick_index);
    EXPECT_FALSE(profit.getSettlementList()[1].win_chips);

    // Another reply with no rows and without some figures: every ordinary list is emptied and a
    // figure the reply lacks becomes absent.
    auto empty = message("PeriodStatRsp");
    setFields(*empty, {{"round_count", 13}});
    profit.updateWithData(empty.get());
    EXPECT_EQ(profit.round_count, 13);
    EXPECT_FALSE(profit.average_time);
    EXPECT_FALSE(profit.getUUID());
    EXPECT_TRUE(profit.getNowList().empty());
    EXPECT_TRUE(profit.getLeaveList().empty());
    EXPECT_TRUE(profit.getViewList().empty());
    EXPECT_TRUE(uins<ProfitRow>(profit.getOnlineViewList()).empty());
    EXPECT_TRUE(uins<ProfitRow>(profit.getLeaveViewList()).empty());
    EXPECT_TRUE(profit.getSettlementList().empty());
}

// A null message is not the same as an empty one: the empty reply in the test above clears the
// lists, whereas null leaves lists and figures as they were, for all three update methods.
TEST_F(ProfitTest, AbsentMessagesChangeNothing) {
    auto msg = message("PeriodStatRsp");
    setFields(*msg, {{"round_count", 4}, {"uuid", "keep"}});
    addRow(*msg, "data_list", {{"uin", 1}, {"just_view", 0}});
    profit.updateWithData(msg.get());

    profit.updateWithData(nullptr);
    profit.updateSNGWithData(nullptr);
    profit.updateWitMTTData(nullptr);
    EXPECT_EQ(profit.round_count, 4);
    EXPECT_EQ(profit.getUUID(), "keep");
    EXPECT_EQ(uins(profit.getNowList()), (std::vector<std::int64_t>{1}));
}

TEST_F(ProfitTest, SitAndGoReplyReplacesSpectatorsButKeepsTheOrdinaryViewList) {
    // An ordinary reply comes first so that there are seated, spectator and settlement rows which
    // the sit-and-go reply could wrongly touch.
    auto ordinary = message("PeriodStatRsp");
    setFields(*ordinary, {{"average_pot_chips", 77}});
    addRow(*ordinary, "data_list", {{"uin", 1}, {"just_view", 0}});
    addRow(*ordinary, "data_list", {{"uin", 2}, {"just_view", 1}, {"status", 1}});
    addRow(*ordinary, "s_data_list", {{"uin", 1}});
    profit.updateWithData(ordinary.get());

    auto sng = message("SngPeriodStatRsp");
    setFields(*sng, {{"round_count", 9},
                     {"average_time", 20},
                     {"average_left_chips", 1500},
                     {"signed_up_player_num", 6},
                     {"playing_player_num", 4}});
    addRow(*sng, "desk_data_list",
           {{"uin", 11},
            {"nick", "Cy"},
            {"rank", 0},
            {"remain_chips", 3000},
            {"kill_num", 2},
            {"bb_num", 7.5},
            {"openid", "o11"},
            {"sex", 1}});
    // A second player row with few fields, to check that the list takes more than one.
    addRow(*sng, "desk_data_list", {{"uin", 12}, {"rank", 5}});
    // Spectators by is_online: set, unset and missing.
    addRow(*sng, "viewer_list",
           {{"uin", 21}, {"is_online", 1}, {"nick", "Di"}, {"portrait", "p"}, {"openid", "o21"}, {"sex", 2}});
    addRow(*sng, "viewer_list", {{"uin", 22}, {"is_online", 0}});
    addRow(*sng, "viewer_list", {{"uin", 23}});
    addRow(*sng, "viewer_list", {{"uin", 24}, {"is_online", 1}});
    // From here on the two spectator lists hold SpectatorRow instead of ProfitRow.
    profit.updateSNGWithData(sng.get());

    EXPECT_EQ(profit.round_count, 9);
    EXPECT_EQ(profit.average_time, 20);
    EXPECT_EQ(profit.average_left_chips, 1500);
    EXPECT_EQ(profit.signed_up_player_num, 6);
    EXPECT_EQ(profit.playing_player_num, 4);
    EXPECT_EQ(profit.average_pot_chips, 77);  // not a figure of this reply
    ASSERT_EQ(profit.getSNGInDeskList().size(), 2u);
    const MatchPlayerRow& p = profit.getSNGInDeskList()[0];
    EXPECT_EQ(p.uin, 11);
    EXPECT_EQ(p.nick, "Cy");
    // Rank 0 was sent and must come back as 0, not as a missing rank.
    EXPECT_EQ(p.rank, 0);
    EXPECT_EQ(p.remain_chips, 3000);
    EXPECT_EQ(p.kill_num, 2);
    EXPECT_EQ(p.bb_num, 7.5);
    EXPECT_EQ(p.openid, "o11");
    EXPECT_EQ(p.sex, 1);

    // Only the row that says it is off line is; one without the flag is on line.
    EXPECT_EQ(uins<SpectatorRow>(profit.getOnlineViewList()), (std::vector<std::int64_t>{21, 23, 24}));
    EXPECT_EQ(uins<SpectatorRow>(profit.getLeaveViewList()), (std::vector<std::int64_t>{22}));
    // Getting the rows by type throws if the list holds the other kind; the comparison above has
    // already looked at that.
    const auto& first = std::get<std::vector<SpectatorRow>>(profit.getOnlineViewList())[0];
    EXPECT_EQ(first.nick, "Di");
    EXPECT_EQ(first.portrait, "p");
    EXPECT_EQ(first.openid, "o21");
    EXPECT_EQ(first.sex, 2);
    EXPECT_EQ(first.is_online, true);

    // The ordinary lists other than the two spectator lists stay as the ordinary reply left them.
    EXPECT_EQ(uins(profit.getViewList()), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(uins(profit.getNowList()), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(profit.getSettlementList().size(), 1u);
    // Players of a sit-and-go desk have their own list and do not appear among the tournament's
    // table rows.
    EXPECT_TRUE(profit.getMTTNowList().empty());
}

TEST_F(ProfitTest, TournamentKeepsTableRowsWhenAPushHasNoneAndReplacesRankingAndSpectators) {
    // The full reply, with table rows, ranking, spectators and all figures, is the state that the
    // later messages are measured against.
    auto reply = message("MttPeriodStatRsp");
    setFields(*reply, {{"round_count", 30},
                       {"average_time", 25},
                       {"average_left_chips", 20000},
                       {"signed_up_player_num", 100},
                       {"playing_player_num", 60},
                       {"total_chips", 1'200'000},
                       {"reward_chips", 50000},
                       {"is_participate_in", 1},
                       {"rank", 7},
                       {"rebuy_times", 1},
                       {"addon_times", 2},
                       {"current_jackpot", 90000},
                       {"running_time", 3725}});
    addRow(*reply, "desk_data_list", {{"uin", 1}, {"remain_chips", 900}});
    addRow(*reply, "desk_data_list", {{"uin", 2}});
    addRow(*reply, "event_data_list", {{"uin", 2}, {"rank", 1}, {"kill_num", 4}});
    addRow(*reply, "event_data_list", {{"uin", 1}, {"rank", 2}});
    addRow(*reply, "viewer_list", {{"uin", 5}, {"is_online", 1}});
    addRow(*reply, "viewer_list", {{"uin", 6}, {"is_online", 0}});
    profit.updateWitMTTData(reply.get());

    EXPECT_EQ(profit.total_chips, 1'200'000);
    EXPECT_EQ(profit.reward_chips, 50000);
    EXPECT_EQ(profit.is_participate_in, true);
    EXPECT_EQ(profit.rank, 7);
    EXPECT_EQ(profit.rebuy_times, 1);
    EXPECT_EQ(profit.addon_times, 2);
    EXPECT_EQ(profit.current_jackpot, 90000);
    EXPECT_EQ(profit.running_time, 3725);
    EXPECT_EQ(profit.playing_player_num, 60);
    EXPECT_EQ(uins(profit.getMTTNowList()), (std::vector<std::int64_t>{1, 2}));
    // The ranking keeps the order in which it was sent, here uin 2 before uin 1.
    EXPECT_EQ(uins(profit.getMTTRankList()), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(profit.getMTTRankList()[0].kill_num, 4);
    // The tournament's spectators are read through their own getters, apart from the lists shared
    // by the other two kinds.
    EXPECT_EQ(uins(profit.getMTTOnlineViewList()), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(uins(profit.getMTTleaveViewList()), (std::vector<std::int64_t>{6}));

    // The event's push carries no table rows: those stay, the rest is replaced.
    auto push = message("EvtMttPeriodStatChanged");
    setFields(*push, {{"playing_player_num", 59}, {"rank", 0}});
    addRow(*push, "event_data_list", {{"uin", 3}, {"rank", 1}});
    addRow(*push, "viewer_list", {{"uin", 8}});
    profit.updateWitMTTData(push.get());
    EXPECT_EQ(profit.playing_player_num, 59);
    // The sent 0 replaces the earlier rank 7, so a zero counts as a value and not as a gap.
    EXPECT_EQ(profit.rank, 0);
    // The figures are not merged: total_chips was 1,200,000 before, but the push does not contain
    // it and so it becomes absent. Keeping old content is limited to the table rows.
    EXPECT_FALSE(profit.total_chips);
    EXPECT_EQ(uins(profit.getMTTNowList()), (std::vector<std::int64_t>{1, 2}));
    // The kept rows are intact in their other fields too, not just in their uins.
    EXPECT_EQ(profit.getMTTNowList()[0].remain_chips, 900);
    EXPECT_EQ(uins(profit.getMTTRankList()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(uins(profit.getMTTOnlineViewList()), (std::vector<std::int64_t>{8})) << "no flag: on line";
    // Spectator 6 was off line before; the push does not mention that player, so the old entry
    // must not linger.
    EXPECT_TRUE(profit.getMTTleaveViewList().empty());

    // New table rows replace the old ones; a message without a ranking empties it.
    auto moved = message("MttPeriodStatRsp");
    addRow(*moved, "desk_data_list", {{"uin", 9}});
    profit.updateWitMTTData(moved.get());
    EXPECT_EQ(uins(profit.getMTTNowList()), (std::vector<std::int64_t>{9}));
    EXPECT_TRUE(profit.getMTTRankList().empty());
    // The tournament never touches the ordinary and sit-and-go lists.
    EXPECT_TRUE(profit.getSNGInDeskList().empty());
    // No ordinary or sit-and-go reply came in this test, so the shared list still has the row type
    // it starts with.
    EXPECT_TRUE(std::holds_alternative<std::vector<ProfitRow>>(profit.getOnlineViewList()));
}

// The server's lists are untrusted: one longer than the store keeps is cut to its first rows with
// one log line, and the rest of the reply is read as usual; a list at the cap is kept whole.
class ProfitCapTest : public ProfitTest {
protected:
    // The base SetUp loads the schema that the messages need. The sink is in place before zt
    // becomes the live one, so no line logged through it is missed.
    void SetUp() override {
        ProfitTest::SetUp();
        zt.log.setSink([this](const std::string& block) { printed.push_back(block); });
        setLiveZt(&zt);
    }
    // Takes zt out of global use before the fixture destroys it; otherwise the global pointer
    // would refer to a dead object in later tests.
    void TearDown() override { setLiveZt(nullptr); }
    // Counts the log blocks that name the given list. The words in front keep "data_list" from
    // matching a line about "s_data_list", and the space after it keeps a longer name with the
    // same beginning from matching.
    std::size_t linesAbout(const std::string& list) const {
        std::size_t n = 0;
        for (const auto& block : printed)
            if (block.find("statistics list " + list + " ") != std::string::npos) ++n;
        return n;
    }

    Zt zt;
    std::vector<std::string> printed;
};

TEST_F(ProfitCapTest, ListsLongerThanTheStoreKeepsAreCutWithOneLine) {
    using Rows = std::size_t (*)(const Profit&);
    // row fills one row from its number, sent and kept are the list lengths before and after, and
    // rows reads the resulting length from the store.
    struct Case {
        const char* what;
        const char* type;
        const char* list;
        void (*row)(pb::Message& row, int i);
        std::size_t sent;
        std::size_t kept;
        Rows rows;
    };
    // The three row builders capture nothing, so the plus sign in the table can turn them into the
    // plain function pointers that Case stores. Each sets just what its rows need to land in the
    // list being counted.
    const auto seated = [](pb::Message& row, int i) { setFields(row, {{"uin", i}, {"just_view", 0}}); };
    const auto player = [](pb::Message& row, int i) { setFields(row, {{"uin", i}}); };
    const auto online = [](pb::Message& row, int i) { setFields(row, {{"uin", i}, {"is_online", 1}}); };
    // The cap applies to the lists checked here except the tournament ranking, which has a higher
    // one: cap + 5 ranking rows are still kept whole.
    const std::size_t cap = Profit::kMaxRows;
    // clang-format off
    const Case cases[] = {
        {"seated rows over the cap", "PeriodStatRsp", "data_list", +seated, cap + 3, cap,
         [](const Profit& p) { return p.getNowList().size(); }},
        {"seated rows at the cap", "PeriodStatRsp", "data_list", +seated, cap, cap,
         [](const Profit& p) { return p.getNowList().size(); }},
        {"settlements over the cap", "PeriodStatRsp", "s_data_list", +player, cap + 1, cap,
         [](const Profit& p) { return p.getSettlementList().size(); }},
        {"sit-and-go spectators over the cap", "SngPeriodStatRsp", "viewer_list", +online, cap + 2, cap,
         [](const Profit& p) { return std::get<std::vector<SpectatorRow>>(p.getOnlineViewList()).size(); }},
        {"tournament ranking over the ordinary cap", "MttPeriodStatRsp", "event_data_list", +player, cap + 5, cap + 5,
         [](const Profit& p) { return p.getMTTRankList().size(); }},
        {"tournament ranking over its cap", "MttPeriodStatRsp", "event_data_list", +player, Profit::kMaxRankRows + 1,
         Profit::kMaxRankRows, [](const Profit& p) { return p.getMTTRankList().size(); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Profit is shared by all cases, but the log is cleared for each, so that a line from an
        // earlier cut is not counted again.
        printed.clear();
        auto msg = message(c.type);
        setFields(*msg, {{"round_count", 12}});
        const google::protobuf::FieldDescriptor* f = pb::field(*msg, c.list);
        ASSERT_TRUE(f);
        // The rows are numbered from 1, so a kept row's uin equals its position and the checks at
        // the end can tell which rows were dropped.
        for (std::size_t i = 0; i < c.sent; ++i) {
            c.row(*msg->GetReflection()->AddMessage(msg.get(), f), static_cast<int>(i) + 1);
        }
        // Each message type has its own update method; whatever is neither ordinary nor sit-and-go
        // is a tournament message in this table.
        if (std::string(c.type) == "PeriodStatRsp") {
            profit.updateWithData(msg.get());
        } else if (std::string(c.type) == "SngPeriodStatRsp") {
            profit.updateSNGWithData(msg.get());
        } else {
            profit.updateWitMTTData(msg.get());
        }
        EXPECT_EQ(c.rows(profit), c.kept);
        // One line per cut list, however many rows were dropped: three rows too many still give
        // one line, and a list exactly at the cap gives none.
        EXPECT_EQ(linesAbout(c.list), c.sent > c.kept ? 1u : 0u);
        EXPECT_EQ(profit.round_count, 12);
    }
    // The first rows are the ones kept.
    EXPECT_EQ(profit.getMTTRankList().front().uin, 1);
    // This relies on the last case being the ranking with kMaxRankRows + 1 rows: the uins run up
    // to kMaxRankRows, and the one row after that is missing.
    EXPECT_EQ(profit.getMTTRankList().back().uin, static_cast<std::int64_t>(Profit::kMaxRankRows));
}

}  // namespace
