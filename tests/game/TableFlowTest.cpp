// The table against the test server: entering, other players coming and going, sitting down by a
// tap, a push the model does not agree with, what the host is told, and the room owner's start.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/EventDispatcher.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/BtnGameBegin.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// Runs the table against a scripted test server and compares three things: what the view draws,
// what the desk model holds, and which requests and host notices went out. A test scripts replies
// by command number, enters the table, then sends pushes or taps and runs the manual clock until
// the effect shows. Seats are numbered from 0 by the server, while places are counted from 1 at
// the bottom of the screen, so many checks turn on the mapping between them. Request counts matter
// as much as the picture: a desk query, 8061, means that the model did not accept a push.
struct EntryCase {
    const char* name;
    int seats;
    std::vector<Seated> players;
    std::vector<int> shown;                          // places showing a player on a place widget
    std::vector<int> buttons;                        // places offering a seat button
    bool seatedLook;                                 // the buttons are the inert empty-seat look (I am seated)
    std::vector<std::pair<int, std::string>> names;  // place -> name shown
};

// googletest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// TableRig already brings the test base, so only the parameter interface is added here.
class TableEntryTest : public TableRig, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TableEntryTest, WhoIsShownWhereAndWhichPlacesOfferASeat) {
    const EntryCase& c = GetParam();
    enterTable(c.players, c.seats);
    EXPECT_EQ(shownPlaces(), c.shown) << dump();
    EXPECT_EQ(seatButtonPlaces(), c.buttons) << dump();
    for (const auto& b : view()->seatButtons())
        if (b->isVisible()) {
            // Hidden buttons are passed over, since their look may be left from an earlier state.
            EXPECT_EQ(b->isSeatedLook(), c.seatedLook) << "button " << b->index.value;
        }
    for (const auto& [p, name] : c.names) {
        // Place 1 has two possible widgets: mine when it is visible, otherwise the ordinary place
        // widget, as in the spectator's case.
        auto seat = p == 1 && view()->myInitselfWidget()->isVisible() ? view()->myInitselfWidget() : place(p);
        EXPECT_EQ(nameAt(seat), name) << "place " << p << dump();
        // The expected chips are looked up by nick, so nicks must be unique within a case. The
        // amount goes through the same formatter as the game's, which keeps short forms of large
        // numbers out of the table of cases.
        const auto rec =
            std::find_if(c.players.begin(), c.players.end(), [&](const Seated& s) { return s.nick == name; });
        ASSERT_NE(rec, c.players.end());
        EXPECT_EQ(chipsAt(seat), Util::getFormatNumber(rec->chips)) << "place " << p;
    }
    EXPECT_FALSE(view()->inviteButton()->isVisible());
    EXPECT_EQ(view()->inviteButton()->_index, -1);
    // The seat count is the only part of the picture's name that varies, so two cases with equal
    // seat counts would share one name.
    snapshot(std::string("table_") + std::to_string(c.seats) + "_seats");
}

// With me seated, place = (seat - my seat + seats) % seats + 1. At nine seats with me at 6, Rina's
// seat 0 gives (0 - 6 + 9) % 9 + 1 = 4 and Chen's seat 5 gives 9. A spectator's places are seat +
// 1. The case names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableEntryTest,
    ::testing::Values(EntryCase{"TwoSeatsMeAndOne",
                                2,
                                {{kRigUin, 1, "me", 2000}, {1001, 0, "Rina", 1500}},
                                {2},
                                {},
                                true,
                                {{1, "me"}, {2, "Rina"}}},
                      EntryCase{"SixSeatsASpectatorAndThree",
                                6,
                                {{1001, 0, "Rina", 1500}, {1002, 2, "Bob", 12345}, {1003, 5, "Chen", 800}},
                                {1, 3, 6},
                                {2, 4, 5},
                                false,
                                {{1, "Rina"}, {3, "Bob"}, {6, "Chen"}}},
                      EntryCase{"NineSeatsMeAtSixAndFive",
                                9,
                                {{kRigUin, 6, "me", 2000},
                                 {1001, 0, "Rina", 1500},
                                 {1002, 2, "Bob", 250000},
                                 {1003, 5, "Chen", 800},
                                 {1004, 7, "Dana", 64000},
                                 {1005, 8, "Eli", 99}},
                                {2, 3, 4, 6, 9},
                                {5, 7, 8},
                                true,
                                {{1, "me"}, {2, "Dana"}, {3, "Eli"}, {4, "Rina"}, {6, "Bob"}, {9, "Chen"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- players coming and going ---------------------------------------------------------------------------

class TableComingAndGoingTest : public TableRig {
protected:
    // The seated list the server holds; every push carries it whole.
    std::vector<Seated> seated;
    // Adds the player before pushing, since the push has to describe the table after the sit-down.
    // The fingerprint "auto" is the one the tests use for pushes the model should agree with; a
    // mismatch is made with a fixed false text.
    void sit(const Seated& p) {
        seated.push_back(p);
        push(8007, {{"op_uin", p.uin}, {"users", usersJson(seated)}, {"fingerprint", "auto"}});
    }
    // The player is gone from the list in this push and is named by op_uin alone.
    void stand(std::int64_t uin) {
        std::erase_if(seated, [&](const Seated& s) { return s.uin == uin; });
        push(8005, {{"op_uin", uin}, {"users", usersJson(seated)}, {"total_chips", 0}, {"fingerprint", "auto"}});
    }
    // Unlike the other two, this push names the leaver without a list of users. The local list is
    // still shortened, so that a later sit or stand does not bring the player back.
    void leave(std::int64_t uin) {
        std::erase_if(seated, [&](const Seated& s) { return s.uin == uin; });
        push(8060, {{"op_user", {{"uin", uin}}}, {"total_chips", 0}, {"fingerprint", "auto"}});
    }
};

TEST_F(TableComingAndGoingTest, AnotherPlayerEntersSitsStandsAndLeaves) {
    seated = {{kRigUin, 0, "me", 2000}};
    enterTable(seated, 6);
    // A spectator enters: nothing changes on the seats.
    push(8057, deskJson(1001, seated, 6));
    EXPECT_EQ(shownPlaces(), std::vector<int>{}) << dump();
    sit({1001, 3, "Ann", 1200});
    EXPECT_EQ(shownPlaces(), std::vector<int>{4}) << dump();
    EXPECT_EQ(nameAt(place(4)), "Ann");
    EXPECT_EQ(chipsAt(place(4)), "1200");
    EXPECT_EQ(seatButtonPlaces(), (std::vector<int>{2, 3, 5, 6}));
    stand(1001);
    EXPECT_EQ(shownPlaces(), std::vector<int>{}) << dump();
    EXPECT_EQ(seatButtonPlaces(), (std::vector<int>{2, 3, 4, 5, 6}));
    sit({1001, 1, "Ann", 1200});
    EXPECT_EQ(nameAt(place(2)), "Ann");
    leave(1001);
    EXPECT_EQ(shownPlaces(), std::vector<int>{}) << dump();
    // The model may keep a record of someone who left, but not together with a seat.
    EXPECT_FALSE(desk()->getUserWithUinInAll(1001) && desk()->getSitDownByUin(1001));
    EXPECT_EQ(requests(8061), 0u) << "every push agreed with the model";
}

TEST_F(TableComingAndGoingTest, APushTheModelDisagreesWithIsNotDrawnAndTheTableIsRebuilt) {
    seated = {{kRigUin, 0, "me", 2000}, {1001, 3, "Ann", 1200}};
    // The query answers with the table as the server has it after the sit-down.
    std::vector<Seated> after = seated;
    after.push_back({1002, 5, "Bo", 700});
    // The last argument is the desk as the query will report it. It already holds Bo, so his
    // appearance later proves that the reply was drawn.
    enterTable(seated, 6, json::object(), deskJson(kRigUin, after, 6));
    ASSERT_EQ(hostNoticesNamed("notifyVokSuccess").size(), 1u);
    // A chat line planted before the rebuild, to see whether entering the same desk again clears
    // it.
    cache::ChatRecord hello;
    hello.content = std::string("hello");
    hello.op_uin = 1001;
    rt->cache->chat.push_back(hello);

    // The list itself is right and only the fingerprint is false, so the check alone decides that
    // Bo is not drawn yet.
    push(8007, {{"op_uin", 1002}, {"users", usersJson(after)}, {"fingerprint", "0123abcd#forged"}});
    EXPECT_EQ(shownPlaces(), std::vector<int>{4}) << "the forged push drew nothing" << dump();
    // The request count is part of the condition because the flag could still be true from the
    // first entry.
    ASSERT_TRUE(runUntil([&] { return requests(8061) >= 1 && controller()->desk_init_success; }, 10)) << dump();
    // Leaves time for a second query, which the exact count below would catch.
    runFor(0.5);
    EXPECT_EQ(requests(8061), 1u) << "one query for one failed check";
    EXPECT_EQ(shownPlaces(), (std::vector<int>{4, 6})) << dump();
    EXPECT_EQ(nameAt(place(6)), "Bo");
    EXPECT_EQ(hostNoticesNamed("notifyVokSuccess").size(), 1u) << "the host is not told twice";
    EXPECT_FALSE(rt->cache->user.come_back);
    EXPECT_EQ(rt->cache->chat.size(), 1u) << "the same desk keeps its chat";
    // The invite code is sent again with the rebuild, while the entry notice above is not.
    EXPECT_EQ(hostNoticesNamed("set_invite_code").size(), 2u);
}

// Each push below fails its check and asks for the desk; one query is out at a time, and a
// reply that leaves the burst still going is followed by the next.
TEST_F(TableComingAndGoingTest, ABurstOfPushesTheModelDisagreesWithQueriesOneAtATime) {
    seated = {{kRigUin, 0, "me", 2000}, {1001, 3, "Ann", 1200}};
    enterTable(seated, 6);
    // A copy, so that `seated` stays without Bo and sit() can add him once at the end.
    std::vector<Seated> withBo = seated;
    withBo.push_back({1002, 5, "Bo", 700});
    const json forged = "0123abcd#forged";
    // Two seconds of sit-downs and stand-ups, five a frame.
    for (int frame = 0; frame < 120; ++frame) {
        // The parity of frame + k makes sit-downs and stand-ups alternate strictly, across frames
        // too: an even frame ends with a sit-down and the odd one after it begins with a stand-up.
        // In all 600 pushes go out, each with the false fingerprint.
        for (int k = 0; k < 5; ++k) {
            if ((frame + k) % 2 == 0) {
                server->push(8007, {{"op_uin", 1002}, {"users", usersJson(withBo)}, {"fingerprint", forged}});
            } else {
                server->push(
                    8005,
                    {{"op_uin", 1002}, {"users", usersJson(seated)}, {"total_chips", 0}, {"fingerprint", forged}});
            }
        }
        // One step for five pushes, so several of them wait in the same frame.
        step();
    }
    // Longer than the 0.3 s a reply takes, so the last query is answered before the counting.
    runFor(1);
    const auto queries = server->requestsFor(8061);
    ASSERT_GE(queries.size(), 2u) << "the burst outlasts a reply";
    // The harness's server answers a query 0.3 s after it came.
    for (std::size_t i = 1; i < queries.size(); ++i)
        EXPECT_GE(queries[i]["t"].get<double>() - queries[i - 1]["t"].get<double>(), 0.3 - 1e-6)
            << "query " << i << " went out before the one before was answered";
    // Two seconds at one query per 0.3 s leave room for seven, at about 0, 0.3, 0.6, 0.9, 1.2, 1.5
    // and 1.8 s. A query for each push would give hundreds.
    EXPECT_LE(queries.size(), 7u);
    // Live, as the last reply has it, and a push that agrees is drawn without a query.
    ASSERT_TRUE(controller()->desk_init_success);
    EXPECT_EQ(shownPlaces(), std::vector<int>{4}) << dump();
    sit({1002, 5, "Bo", 700});
    runFor(0.5);
    EXPECT_EQ(shownPlaces(), (std::vector<int>{4, 6})) << dump();
    EXPECT_EQ(server->requestsFor(8061).size(), queries.size());
}

// Pushes that leave a listed player without a status: the model cannot write its check text, so
// the table asks for the desk once, and the reply's whole list lets the checks run again.
TEST_F(TableComingAndGoingTest, AModelThatCannotBeCheckedAsksForTheDeskOnce) {
    seated = {{kRigUin, 0, "me", 2000}, {1001, 3, "Ann", 1200}};
    enterTable(seated, 6);
    json users = usersJson(seated);
    // Entry 1 is Ann, in the order of `seated`. Her missing status is the fault in these pushes,
    // not the fingerprint, which stays "auto".
    users[1].erase("status");
    for (int i = 0; i < 5; ++i) server->push(8007, {{"op_uin", 1001}, {"users", users}, {"fingerprint", "auto"}});
    // Asks for exactly one query, so if a second went out before the desk was ready, the wait
    // would run to its limit and fail.
    ASSERT_TRUE(runUntil([&] { return requests(8061) == 1 && controller()->desk_init_success; }, 5)) << dump();
    runFor(1);
    EXPECT_EQ(requests(8061), 1u);
    ASSERT_TRUE(desk()->getUserByUin(1001));
    // The pushes carried no status for Ann, so the value can only have come back with the queried
    // desk.
    EXPECT_EQ(desk()->getUserByUin(1001)->status, 1020) << "the reply's list";
    sit({1002, 5, "Bo", 700});
    runFor(0.5);
    EXPECT_EQ(shownPlaces(), (std::vector<int>{4, 6})) << dump();
    EXPECT_EQ(requests(8061), 1u) << "the next push is checked and agrees";
}

TEST_F(TableComingAndGoingTest, TheHostIsToldOfMyEntryWithEveryField) {
    enterTable({{kRigUin, 0, "me", 2000}}, 6, {{"previous_bet", 20}, {"key_type", 3}});
    // previous_bet and key_type come from the extra fields given at the entry, and key_type
    // reaches the host as poker_type. The notice is compared whole below, so an added or missing
    // field fails too.
    const auto notices = hostNoticesNamed("notifyVokSuccess");
    ASSERT_EQ(notices.size(), 1u);
    const json expected = {{"invite_code", "004521"},
                           {"room_name", "Friday Game"},
                           {"type", 2},
                           {"deskid", 4521},
                           {"roomid", 7},
                           {"small", 50},
                           {"big", 100},
                           {"poker_id", 88},
                           {"last_time", 7200},
                           {"seatLimit", 6},
                           {"previous_bet", 20},
                           {"poker_type", 3},
                           {"game_type", 50}};
    EXPECT_EQ(notices[0], expected) << notices[0].dump();
    ASSERT_EQ(hostNoticesNamed("set_invite_code").size(), 1u);
    EXPECT_EQ(hostNoticesNamed("set_invite_code")[0]["invite_code"], "004521");
    // Looks at the latest method only, as others may have been set on the way to the table.
    EXPECT_EQ(hostNoticesNamed("setVokMethod").back()["method"], GC::METHOD_ENTER_DESK);
    EXPECT_EQ(requests(8064), 1u) << "the statistics are asked for on entry";
}

TEST_F(TableComingAndGoingTest, AServerMadeExitOfMineTellsTheHostItsReason) {
    seated = {{kRigUin, 0, "me", 2000}};
    enterTable(seated, 6);
    // No exit request comes before this push, so the reason has to be taken from the push itself.
    push(8060,
         {{"op_user", {{"uin", kRigUin}}}, {"reason", GC::USER_EXIT_REASON_DISBAND}, {"prompt", "The room closed."}});
    const auto exits = hostNoticesNamed("notifyVokExit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], (json{{"reason", GC::USER_EXIT_REASON_DISBAND}, {"poker_id", 88}, {"game_type", 50}}));
    EXPECT_EQ(notices.count("The room closed."), 1u);
}

TEST_F(TableComingAndGoingTest, LeavingByRequestTellsTheHostOnceFromTheReply) {
    // The exit request gets its reply first and the exit push about me 0.1 s later. That gives the
    // host two chances to be told of the same exit.
    serve(scenario(
        {{"19", loginReply()},
         {"8056",
          {{"message", {{"game_type", 50}}},
           {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", deskJson(kRigUin, {{kRigUin, 0, "me"}})}}}}}},
         {"8059",
          {{"message", json::object()},
           {"pushes", {{{"after", 0.1}, {"cmd", 8060}, {"message", {{"op_user", {{"uin", kRigUin}}}}}}}}}}}));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));
    desk()->setIsSelfExit(true);
    rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
    ASSERT_TRUE(runUntil([&] { return requests(8059) == 1 && !hostNoticesNamed("notifyVokExit").empty(); }));
    // Outlasts the 0.1 s delay of the exit push; without it a second notice would come after the
    // check.
    runFor(0.5);
    const auto exits = hostNoticesNamed("notifyVokExit");
    ASSERT_EQ(exits.size(), 1u) << "the exit push about me is not told again";
    // The notice made from the reply has no poker_id, unlike the one for an exit the server
    // decides.
    EXPECT_EQ(exits[0], (json{{"reason", GC::USER_EXIT_REASON_NORMAL}, {"game_type", 50}}));
}

// ---- sitting down by a tap ------------------------------------------------------------------------------

class TableSitDownTest : public TableRig {
protected:
    // Begin and end come at the same point with no frame between them, so the touch cannot count
    // as a drag.
    void tap(eng::Vec2 at) {
        auto* events = director->getEventDispatcher();
        events->dispatchTouchBegan(at);
        events->dispatchTouchEnded(at);
    }
};

TEST_F(TableSitDownTest, ATappedPlaceSitsMeAtTheSeatItShowedWhenTapped) {
    // I sat at seat 3 and stood up: seat 3 stays at the bottom while it is free.
    const std::vector<Seated> others = {{1001, 5, "Ann", 1200}};
    // The final list already has Bo at seat 3, in line with the push sent while the chips check is
    // still open.
    const json sitDown = {
        {"op_uin", kRigUin},
        {"users", usersJson({{1001, 5, "Ann", 1200}, {1002, 3, "Bo", 900}, {kRigUin, 4, "me", 1000}})}};
    json commands = {
        {"19", loginReply()},
        {"8056",
         {{"message", {{"game_type", 50}}},
          {"pushes",
           {{{"after", 0.1},
             {"cmd", 8057},
             {"message", deskJson(kRigUin, {{kRigUin, 3, "me"}, {1001, 5, "Ann", 1200}})}}}}}},
        // The chips check answers late: enough chips to sit down with what the table keeps.
        {"8013", {{"delay", 1.0}, {"message", {{"chips", 5000}}}}},
        {"8011", {{"message", json::object()}, {"pushes", {{{"after", 0.1}, {"cmd", 8007}, {"message", sitDown}}}}}}};
    serve(scenario(commands));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));
    push(8005, {{"op_uin", kRigUin}, {"users", usersJson(others)}});
    // Nine seats with seat 3 at the bottom: place 2 shows the next seat, 4. This is the seat the
    // tap must remember.
    ASSERT_EQ(view()->getMeIndex(), SeatId(3));
    ASSERT_EQ(view()->getRightIndex(SeatPlace(2)), SeatId(4));

    tap(view()->seatButton(SeatPlace(2))->getPosition());
    // Waits until the chips check is out but not answered. Its one-second delay is the gap in
    // which the ring is turned under the chosen place.
    ASSERT_TRUE(runUntil([&] { return requests(8013) == 1; }, 2));
    // Before the answer another player takes seat 3: seat 0 comes to the bottom, place 2 now shows seat 1.
    push(8007, {{"op_uin", 1002}, {"users", usersJson({{1001, 5, "Ann", 1200}, {1002, 3, "Bo", 900}})}});
    ASSERT_EQ(view()->getRightIndex(SeatPlace(2)), SeatId(1)) << dump();

    ASSERT_TRUE(runUntil([&] { return requests(8011) == 1; }, 5)) << dump();
    const json body = server->requestsFor(8011)[0]["request"];
    EXPECT_EQ(body["seat_id"], 4) << "the seat chosen at the tap, not the one the place shows now";
    // 64-bit fields are logged as text.
    EXPECT_EQ(body["carry_chips"], "0") << "a seat button sits down with the chips the table keeps";

    // The sit-down push turns the ring until I am at the bottom.
    ASSERT_TRUE(runUntil([&] { return desk()->getSitDownByUin(kRigUin) && !view()->isRollingSeat(); }, 5)) << dump();
    EXPECT_EQ(view()->getMeIndex(), SeatId(4));
    EXPECT_EQ(nameAt(view()->myInitselfWidget()), "me");
    // With me at seat 4 of nine, Bo's seat 3 gives (3 - 4 + 9) % 9 + 1 = 9, and Ann's seat 5 gives
    // 2.
    EXPECT_EQ(nameAt(place(9)), "Bo");
    EXPECT_EQ(nameAt(place(2)), "Ann");
}

TEST_F(TableSitDownTest, OnAnAuditDeskASeatTapSitsDownWithoutTheChipsCheck) {
    const json enter = deskJson(kRigUin, {{1001, 5, "Ann", 1200}}, 6, {{"is_audit", 1}});
    // The script has no answer for 8013, so a table that waited for the chips check would never
    // reach the sit-down.
    serve(scenario(
        {{"19", loginReply()},
         {"8056",
          {{"message", {{"game_type", 50}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
         {"8011", {{"message", json::object()}}}}));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));
    ASSERT_TRUE(desk()->getIsAudit());
    // Read before the tap, as the request must carry the seat shown at that moment.
    const auto shown = view()->getRightIndex(SeatPlace(3));
    ASSERT_TRUE(shown);
    tap(view()->seatButton(SeatPlace(3))->getPosition());
    ASSERT_TRUE(runUntil([&] { return requests(8011) == 1; }, 3)) << dump();
    EXPECT_EQ(requests(8013), 0u) << "no chips check on an audit desk";
    const json body = server->requestsFor(8011)[0]["request"];
    EXPECT_EQ(body["seat_id"], shown->value);
    EXPECT_EQ(body["carry_chips"], "0");
}

struct ShortCase {
    std::int64_t gold;
    const char* dialog;
};

class TableShortOfChipsTest : public TableSitDownTest, public ::testing::WithParamInterface<ShortCase> {};

// The check answers 50 chips, below the buy-in of 1000, in both cases, so gold alone decides: 500
// cannot pay for the buy-in and leads to customerService, 50000 can and leads to supply.
TEST_P(TableShortOfChipsTest, TooFewChipsOpensTheBuyInOrTheServiceDialogWithThePlace) {
    const ShortCase& c = GetParam();
    serve(scenario({{"19", loginReply({{"gold", c.gold}})},
                    {"8056",
                     {{"message", {{"game_type", 50}}},
                      {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", deskJson(kRigUin, {})}}}}}},
                    {"8013", {{"message", {{"chips", 50}}}}}}));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));
    std::vector<DialogOpenParams> opened;
    // Registered after the table is built, so dialogs opened during the entry do not count.
    rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([&](const DialogOpenParams& p) { opened.push_back(p); });
    tap(view()->seatButton(SeatPlace(3))->getPosition());
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); }, 3));
    EXPECT_EQ(opened[0].name, c.dialog);
    EXPECT_EQ(opened[0].zorder, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    // The pointer form of any_cast gives null for another type instead of throwing, so the
    // assertion below can report it.
    const auto* data = std::any_cast<SeatDialogData>(&opened[0].data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->seatId, SeatPlace(3)) << "the dialogs carry the place";
    EXPECT_EQ(requests(8011), 0u);
    // A choice left behind could be taken up by a later sit-down.
    EXPECT_FALSE(desk()->getSelectedToSetDown()) << "the chosen place is forgotten";
}

// The smallest buy-in is 1000 chips at a chips rate of 1.
INSTANTIATE_TEST_SUITE_P(Gold, TableShortOfChipsTest,
                         ::testing::Values(ShortCase{500, "customerService"}, ShortCase{50000, "supply"}),
                         [](const auto& info) { return std::string(info.param.dialog); });

// ---- the room owner's start ------------------------------------------------------------------------------

class TableStartButtonTest : public TableRig {};

TEST_F(TableStartButtonTest, OnlyTheCreatorAndTheManagersSeeTheStartButton) {
    serve(scenario({{"19", loginReply({{"error_list", {{{"id", 1234}, {"desc", "Not every seat is taken."}}}}})},
                    {"8056",
                     {{"message", {{"game_type", 50}}},
                      {"pushes",
                       {{{"after", 0.1},
                         {"cmd", 8057},
                         {"message", deskJson(kRigUin, {{kRigUin, 0, "me"}}, 9,
                                              {{"is_started", 0}, {"creator_id", 1001}, {"manager_ids", {1002}}})}}}}}},
                    {"8047", json::array({{{"ret", 1234}}, {{"message", json::object()}}})}}));
    loadAndStart();
    ASSERT_TRUE(tableBuilt(30));
    std::vector<std::string> prompts;
    rt->zt.event.on<ET::UPDATE_GAME_PROMPT_MID>([&](const PromptMidArgs& a) { prompts.push_back(a.content); });
    // Asks the view each time instead of holding on to one button.
    auto button = [&] { return view()->gameBeginButton(); };
    ASSERT_TRUE(button());
    EXPECT_FALSE(button()->isVisible()) << "neither creator nor manager";

    // An enter push without the list keeps the managers; the managers push replaces it.
    push(8057, deskJson(1003, {{kRigUin, 0, "me"}}, 9, {{"is_started", 0}, {"creator_id", 1001}}));
    EXPECT_TRUE(desk()->getIsManagerByUin(1002)) << "kept";
    // The new list holds me as well, and the button must appear from this push alone, without
    // another entry.
    push(8103, {{"manager_ids", {1002, kRigUin}}});
    EXPECT_TRUE(button()->isVisible()) << "made a manager" << dump();

    // A tap sends the start, and the button takes no tap until the answer.
    button()->onTap();
    // The second tap comes before the answer, so the request count must stay at one.
    button()->onTap();
    ASSERT_TRUE(runUntil([&] { return !button()->isWaiting(); }, 3));
    EXPECT_EQ(requests(8047), 1u);
    EXPECT_TRUE(button()->isVisible()) << "refused: shown again";
    EXPECT_EQ(notices.count("Not every seat is taken."), 1u) << "the server's reason";
    button()->onTap();
    // The count of two belongs in the condition: right after the tap, the waiting flag alone would
    // not show that the second request went out.
    ASSERT_TRUE(runUntil([&] { return requests(8047) == 2 && !button()->isWaiting(); }, 3));
    EXPECT_FALSE(button()->isVisible()) << "started: hidden";

    // An empty managers push takes the right away again.
    push(8103, json::object());
    EXPECT_FALSE(desk()->getIsManagerByUin(kRigUin));
    // Shown by force, so that the tap has to check the right itself and cannot rely on the button
    // being hidden.
    button()->node()->setVisible(true);
    button()->onTap();
    runFor(0.3);
    EXPECT_EQ(requests(8047), 2u) << "a tap of a player who no longer runs the room sends nothing";
    // The refused tap also hides the button again.
    EXPECT_FALSE(button()->isVisible());
}

}  // namespace
}  // namespace rarov::test
