// The global controller against the test server: desk entry and its resends and failures, the
// desk re-query, the way back from the background, and the session, balance and broadcast pushes.
#include <gtest/gtest.h>

#include <algorithm>

#include "RarovApi/RarovConfig.h"
#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "modules/global/components/Broadcast.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// The tests run the real link against a test server whose replies are scripted by command number.
// They judge by what the server received, what the host was told and which toasts appeared.
class GlobalControllerTest : public ModuleRig {
protected:
    // Logs in and enters a table (a stand-in table when `withTable`), then lets the connection age
    // past the link's short-lived mark.
    void enterTable(json commands, bool withTable = true) {
        // A test gives only the replies it cares about. Login (19) and desk entry (8056) get a
        // good reply unless the test brings its own, since without both the table is not entered.
        if (!commands.contains("19")) commands["19"] = loginReply();
        if (!commands.contains("8056")) commands["8056"] = enterReply();
        serve(scenario(commands));
        load();
        // The entry is registered after the load, which sets up the modules, and before the start,
        // which leads to the desk reply of type 50 that needs it.
        if (withTable) manager().registerGameEntry(50, [] { return std::make_shared<FakeGameEntry>(); });
        start();
        ASSERT_TRUE(entered());
        runFor(2.5);
        // The listeners are added only after the entry, so the counts start from a table that is
        // already up and leave out what the login and the entry raised.
        for (int id : {ET::COMMON_QUERY_DESK_EVT, ET::BACKGROUND_TO_GAME, ET::GET_INTO_BACKGROUND,
                       ET::MTT_REBUY_ADDON_CHARGE_UPDATE})
            rt->zt.event.addEvent(id, [this, id](const std::any& a) -> std::any {
                ++seen[id];
                // Only this event carries a NetReply; casting the payload of another one would
                // throw.
                if (id == ET::COMMON_QUERY_DESK_EVT) replayed.push_back(std::any_cast<NetReply>(a).ret);
                return {};
            });
    }
    void app(const std::string& type) {
        // Any type other than "show" is sent as Hide.
        rt->zt.event.dispatch<ET::APPLICATION_ACTIONS_EVENT>(
            ApplicationActionsArgs{type == "show" ? AppAction::Show : AppAction::Hide});
    }
    int tablesOnScene() const {
        int n = 0;
        for (const auto& c : manager().getGameScene()->getChildren()) n += c->getName() == "fake-table" ? 1 : 0;
        return n;
    }
    ModuleManager& manager() const { return *rt->moduleManager; }

    // An event that was not raised reads as 0, because looking it up creates the entry.
    std::map<int, int> seen;
    std::vector<int> replayed;
};

// ---- Desk entry -------------------------------------------------------------------------------

TEST_F(GlobalControllerTest, AnEnterThatTimesOutIsResentWithTheConnectingToast) {
    // An array is served one reply per request: the first enter is left without an answer and the
    // second one succeeds.
    serve(scenario({{"19", loginReply()}, {"8056", json::array({{{"fault", "no_reply"}}, enterReply()})}}));
    loadAndStart();
    ASSERT_TRUE(runUntil([&] { return requests(8056) == 1; }, 5));
    // The time is taken when the server has the first request. The resend has to follow within 0.2
    // s of the time-out, so there is no extra pause before it.
    const double sent = now();
    ASSERT_TRUE(runUntil([&] { return requests(8056) == 2; }, 15));
    EXPECT_NEAR(now() - sent, GlobalController::kEnterDeskTimeout, 0.2) << "resent as soon as it timed out";
    EXPECT_EQ(notices.count(text("net_connecting")), 1u);
    EXPECT_EQ(server->requestsFor(8056)[1]["request"], server->requestsFor(8056)[0]["request"]) << "the same request";
    ASSERT_TRUE(entered());
    EXPECT_TRUE(errorNotices().empty());
}

struct EnterFailure {
    const char* name;
    json reply;
    // Null picks the local text, which is formatted with the reply's code.
    const char* serverText;  // none: the local text with the code
};

// Makes the test framework print the row's name when it reports a parameter, in place of the raw
// bytes of the struct.
void PrintTo(const EnterFailure& c, std::ostream* os) { *os << c.name; }

class EnterFailureTest : public GlobalControllerTest, public ::testing::WithParamInterface<EnterFailure> {};

TEST_P(EnterFailureTest, AToastTheHostNoticeAndTheWaitStays) {
    // The login reply brings the server's texts by code, and only 1003 is among them. Code 9 is
    // missing, so the toast has to come from the local texts.
    serve(scenario({{"19", loginReply({{"error_list", {{{"id", 1003}, {"desc", "The table is full."}}}}})},
                    {"8056", GetParam().reply}}));
    loadAndStart();
    ASSERT_TRUE(runUntil([&] { return !errorNotices().empty(); }, 5));
    // One more second, so that a second notice or a resend would show up in the exact counts
    // below.
    runFor(1);
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
    const EnterFailure& c = GetParam();
    // For the success without a message this is 0, and the local text then shows that 0.
    const int code = c.reply.value("ret", 0);
    const std::string toast =
        c.serverText ? std::string(c.serverText) : rt->gameTxt->format("input_roomerror_tips", {code}).value_or("?");
    EXPECT_EQ(notices.count(toast), 1u) << toast;
    EXPECT_EQ(rt->cache->desk, nullptr);
    EXPECT_EQ(requests(8056), 1u) << "a refusal is not resent";
    ASSERT_TRUE(globalView());
    // The full wait stays up because there is no table to show behind it.
    EXPECT_TRUE(globalView()->isFullWaitShown());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EnterFailureTest,
    ::testing::Values(EnterFailure{"TheServersTextForTheCode", {{"ret", 1003}}, "The table is full."},
                      EnterFailure{"TheLocalTextWhenTheServerHasNone", {{"ret", 9}}, nullptr},
                      // A success that names no table cannot be built on.
                      EnterFailure{"ASuccessWithoutItsMessage", {{"ret", 0}}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalControllerTest, AnotherEnterOfTheSameTypeKeepsTheEntryAndATypeWithoutOneKeepsEverything) {
    // The three replies are served in order: the first entry, a move to a table of the same type,
    // and a table of type 59, for which no entry is registered.
    enterTable({{"8056", json::array({enterReply(50), enterReply(50), enterReply(59)})}});
    auto entry = manager().getGameEntry();
    auto desk = rt->cache->desk;
    ASSERT_EQ(desk->getGameType(), 50);
    // The request is taken from what the server received, so the repeated enter is the same as the
    // first one.
    const EnterDeskArgs again{8056, server->requestsFor(8056)[0]["request"]};

    // A second enter, as a table move sends it.
    rt->zt.event.dispatch<ET::NET_INPUT_REQ>(again);
    // A new desk object is the sign that the second enter has been handled; the game type is 50 in
    // both and would not show it.
    ASSERT_TRUE(runUntil([&] { return rt->cache->desk != desk; }, 5));
    EXPECT_EQ(manager().getGameEntry(), entry);
    EXPECT_EQ(rt->cache->desk->getGameType(), 50);
    EXPECT_EQ(tablesOnScene(), 1);
    // The desk and the controller are noted again, because the second enter replaced the desk. The
    // refused third one must leave exactly these objects in place.
    desk = rt->cache->desk;
    auto table = manager().game;

    rt->zt.event.dispatch<ET::NET_INPUT_REQ>(again);
    ASSERT_TRUE(runUntil([&] { return !errorNotices().empty(); }, 5));
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
    EXPECT_EQ(notices.count(text("not_support_to_upgrade_tips")), 1u);
    EXPECT_EQ(manager().getGameEntry(), entry);
    EXPECT_EQ(rt->cache->desk, desk);
    EXPECT_EQ(manager().game, table);
}

// ---- Desk re-query ----------------------------------------------------------------------------

TEST_F(GlobalControllerTest, OneQueryIsOutAtATimeAndItsReplyRebuildsTheTable) {
    // The server holds its reply for a second, which keeps the query out while further asks are
    // made.
    enterTable({{"8061", {{"message", deskMessage()}, {"delay", 1}}}});
    std::vector<std::string> warnings;
    rt->zt.log.setSink([&](const std::string& block) {
        if (block.find("a desk query is out") != std::string::npos) warnings.push_back(block);
    });
    auto view = manager().game->getView();
    // No frame runs between these asks: the first goes out and 99 are dropped. The one made half a
    // second later is dropped too, which makes 100 dropped asks for the single log line.
    for (int i = 0; i < 100; ++i) rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    runFor(0.5);
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 1; }, 5));
    // Gives a second query time to reach the server, should a dropped ask have been kept for later
    // and sent after the reply.
    runFor(0.5);
    EXPECT_EQ(requests(8061), 1u) << "the asks made while it was out wait for its reply";
    EXPECT_EQ(replayed.size(), 1u);
    EXPECT_EQ(warnings.size(), 1u) << "the dropped asks are logged once";
    EXPECT_TRUE(rt->cache->user.come_back);
    EXPECT_NE(manager().game->getView(), view) << "rebuilt";
    EXPECT_EQ(tablesOnScene(), 1);
    // The reply must rebuild the table and not also reach it as an ordinary push.
    EXPECT_EQ(static_cast<FakeGameController*>(manager().game.get())->pushes, 0);

    // Answered: the next ask is a query of its own.
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 2; }, 5));
    EXPECT_EQ(requests(8061), 2u);
    EXPECT_EQ(replayed, (std::vector<int>{0, 0}));
}

TEST_F(GlobalControllerTest, AQueryWhoseAnswerIsLostBlocksNoLongerThanItsWait) {
    enterTable({{"8061", {{"message", deskMessage()}, {"delay", 1}}}});
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    ASSERT_TRUE(runUntil([&] { return requests(8061) == 1; }, 1));
    const double sent = now();
    // The link forgets the reply's callback: the answer reaches nobody and no time-out comes.
    rt->gameNet->clean();
    // Longer than the server's delay of one second, so the answer has come and gone without being
    // replayed.
    runFor(2);
    EXPECT_TRUE(replayed.empty());
    // Every frame asks again; the first ask after the wait goes out.
    ASSERT_TRUE(runUntil(
        [&] {
            // The probe has a side effect on purpose: it asks anew each time it is evaluated, so
            // the second request leaves as soon as the controller allows it.
            rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
            return requests(8061) == 2;
        },
        15));
    // The wait is counted from the query that went out. If the dropped asks renewed it, asking
    // every frame would keep the table blocked and no second query would come.
    EXPECT_NEAR(now() - sent, GlobalController::kDeskQueryLost, 0.1);
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 1; }, 5)) << "the new query's reply rebuilds the table";
    EXPECT_EQ(requests(8061), 2u);
}

TEST_F(GlobalControllerTest, TheWayBackFromTheBackgroundQueriesEvenWhileAQueryWasOut) {
    enterTable({{"8061", {{"message", deskMessage()}, {"delay", 1}}}});
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    ASSERT_TRUE(runUntil([&] { return requests(8061) == 1; }, 1));
    // The link's clean on the way back drops that query's reply; the kept table needs its own.
    app("hide");
    app("show");
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 1; }, 5));
    // Runs past the moment when the first query's delayed reply is due, so that a replay of it
    // would be counted.
    runFor(1.5);
    EXPECT_EQ(requests(8061), 2u);
    EXPECT_EQ(replayed.size(), 1u) << "the dropped reply is not replayed";
}

TEST_F(GlobalControllerTest, AQueryThatTimesOutIsResentUntilItIsAnswered) {
    const json noReply = {{"fault", "no_reply"}};
    // Two requests go unanswered and the third gets the desk, so two toasts and three requests are
    // expected. The time limit below leaves room for both time-outs.
    enterTable({{"8061", json::array({noReply, noReply, {{"message", deskMessage()}}})}});
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 1; }, 15));
    EXPECT_EQ(requests(8061), 3u);
    // Each time-out takes 5 s, so each resend goes out at once with the toast.
    EXPECT_EQ(notices.count(text("net_connecting")), 2u);
    EXPECT_TRUE(errorNotices().empty());
}

struct QueryFailure {
    const char* name;
    json reply;
    // Also picks the way the query is raised: by going to the background and back, or by a
    // refresh.
    bool cameBack;  // the query of a table kept over the background
    bool toast;     // tip_error_desc_6
    bool hostTold;  // QUERY_DESK_FAIL
    // A new login also enters the desk again, so both requests are then expected twice.
    bool loginAgain;
};

void PrintTo(const QueryFailure& c, std::ostream* os) { *os << c.name; }

class QueryFailureTest : public GlobalControllerTest, public ::testing::WithParamInterface<QueryFailure> {};

TEST_P(QueryFailureTest, WhatFollows) {
    const QueryFailure& c = GetParam();
    enterTable({{"8061", c.reply}});
    if (c.cameBack) {
        app("hide");
        runFor(0.5);
        app("show");
        // The blocker covers the table while the query is out. By the end of the test the failure
        // must have removed it, whichever way it was handled.
        EXPECT_TRUE(globalView()->isTransparentLoadingShown());
    } else {
        rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    }
    // Long enough for the failure, and for a new login with its desk entry where one follows.
    runFor(3);
    EXPECT_EQ(requests(8061), 1u);
    EXPECT_TRUE(replayed.empty());
    EXPECT_EQ(notices.count(text("tip_error_desc_6")), c.toast ? 1u : 0u);
    const std::vector<int> told =
        c.hostTold ? std::vector<int>{GC::NOTIFY_VOK_ERROR::QUERY_DESK_FAIL} : std::vector<int>{};
    EXPECT_EQ(errorNotices(), told);
    EXPECT_EQ(requests(19), c.loginAgain ? 2u : 1u);
    EXPECT_EQ(requests(8056), c.loginAgain ? 2u : 1u) << "a new login enters anew";
    EXPECT_FALSE(globalView()->isTransparentLoadingShown()) << "nothing is left blocked";
    // The failure ended the wait: the next ask is a query of its own.
    rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    runFor(1);
    EXPECT_EQ(requests(8061), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QueryFailureTest,
    ::testing::Values(
        QueryFailure{"NotLoggedIn", {{"ret", GC::SERVER_ERROR::NOT_LOGIN}}, false, false, false, true},
        QueryFailure{"AnyOtherCode", {{"ret", 7}}, false, true, true, false},
        QueryFailure{"ASuccessWithoutItsMessage", {{"ret", 0}}, false, true, true, false},
        // The kept table has lost its handlers: it must not stay dead under the blocker.
        QueryFailure{"AnyOtherCodeAfterComingBack", {{"ret", 7}}, true, false, false, true},
        QueryFailure{"NotLoggedInAfterComingBack", {{"ret", GC::SERVER_ERROR::NOT_LOGIN}}, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Foreground and background ----------------------------------------------------------------

struct AppCase {
    // The rows fill the fields by position and leave off the tail where the defaults hold, which
    // describe an app that stays connected, logs in once and queries nothing. A new field must go
    // at the end, or the values of every row move to the wrong field.
    const char* name;
    bool hideFirst;
    const char* action;
    json hostChanges;
    bool dropConnection = false;  // the server closes while the app is away
    // Clears the cached desk while the app is away, so there is a connection but no table to ask
    // about.
    bool dropDesk = false;
    // Sets GAME_HOT_UPDATE, which these rows use for the time when the start screen is up.
    bool startScreen = false;
    // What follows:
    std::size_t connections = 1;
    std::size_t logins = 1;
    std::size_t queries = 0;
    bool addressesAsked = false;
    bool blocked = false;     // the transparent touch blocker
    bool pushHandled = true;  // a balance push sent after the action
};

void PrintTo(const AppCase& c, std::ostream* os) { *os << c.name; }

class AppActionsTest : public GlobalControllerTest, public ::testing::WithParamInterface<AppCase> {};

TEST_P(AppActionsTest, WhatTheReturnDoes) {
    const AppCase& c = GetParam();
    enterTable({{"8061", {{"message", deskMessage()}}}});
    if (c.hideFirst) {
        app("hide");
        EXPECT_EQ(seen[ET::GET_INTO_BACKGROUND], 1);
        if (c.dropConnection) {
            server->closeAll();
            runFor(0.5);
            // The link has to have noticed the close before the app returns, otherwise the case
            // would test a connection that still looks alive.
            ASSERT_FALSE(rt->gameNet->isConnected());
        }
    }
    // The host's settings change while the app is away, because they are meant to be read on the
    // way back.
    for (const auto& [k, v] : c.hostChanges.items()) platform->settings()[k] = v;
    if (c.dropDesk) rt->cache->desk.reset();
    if (c.startScreen) rt->globals.GAME_HOT_UPDATE = true;
    // The view is noted just before the action, so that a rebuild can be told by a different
    // pointer.
    auto view = manager().game->getView();
    app(c.action);
    // Leaves time for a reconnect, a login and a desk entry, and also for a request that should
    // not have been made.
    runFor(5);

    EXPECT_EQ(server->acceptedCount(), c.connections);
    EXPECT_EQ(requests(19), c.logins);
    EXPECT_EQ(requests(8061), c.queries);
    // Each query must be replayed exactly once, so the same number serves for both counts.
    EXPECT_EQ(replayed.size(), c.queries) << "the query's reply is replayed";
    EXPECT_EQ(hostNotices("requestVokReObtainIP") > 0, c.addressesAsked);
    EXPECT_EQ(globalView()->isTransparentLoadingShown(), c.blocked);
    if (c.queries > 0) {
        EXPECT_TRUE(rt->cache->user.come_back) << "no second entry notice, no sit-down animation";
        EXPECT_NE(manager().game->getView(), view) << "the kept table is rebuilt";
        EXPECT_EQ(seen[ET::BACKGROUND_TO_GAME], 1);
    }
    if (c.logins > 1) {
        EXPECT_EQ(requests(8056), 2u) << "the new login enters anew";
    }

    // The last check of every row. The card amount becomes 41 only if messages are still taken in,
    // so it shows whether the pump was left paused.
    server->push(180, {{"prop_type", GC::USER_PROP_TYPE_ROOM_CARD}, {"remain_amount", 41}});
    runFor(0.5);
    EXPECT_EQ(rt->cache->user.card_amount == 41, c.pushHandled) << "the network pump runs";
}

// Read a row from its expectations: the kept table ends with 1, 1, 1, false, true, which is the
// same connection, no new login, one query, no request for addresses, and the touch blocker still
// up after the five seconds. The push is still handled there by default.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppActionsTest,
    ::testing::Values(
        AppCase{"NoType", true, "", {}, false, false, false, 1, 1, 0, false, false, false},
        AppCase{"NoAddressFromTheHost", true, "show", {{"ip", json::array()}}, false, false, false, 1, 1, 0, true},
        AppCase{"WhileTheStartScreenIsUp", true, "show", {}, false, false, true, 1, 1, 0, false, false, false},
        AppCase{"NoAddressEvenWhileTheStartScreenIsUp",
                true,
                "show",
                {{"ip", json::array()}},
                false,
                false,
                true,
                1,
                1,
                0,
                true},
        AppCase{"HideWhileTheStartScreenIsUp", false, "hide", {}, false, false, true},
        AppCase{"AccountSwitchedClosesAHealthyConnection",
                true,
                "show",
                {{"accountChange", true}},
                false,
                false,
                false,
                2,
                2},
        AppCase{"TableNotKeptLogsInAgain", true, "show", {{"judgeInBack", false}}, false, false, false, 1, 2},
        AppCase{"NoDeskLogsInAgain", true, "show", {}, false, true, false, 1, 2},
        AppCase{"KeptTableIsQueriedAndRebuilt", true, "show", {}, false, false, false, 1, 1, 1, false, true},
        AppCase{"NoConnectionReconnects", true, "show", {}, true, false, false, 2, 2},
        AppCase{"HidePausesThePump", false, "hide", {}, false, false, false, 1, 1, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalControllerTest, TheKeptTablesHandlersGoAtOnceOnTheWayBack) {
    // The delay opens a gap between the return and the reply, in which the old table must already
    // be deaf to pushes.
    enterTable({{"8061", {{"message", deskMessage()}, {"delay", 1}}}});
    // The pointer is used again after the rebuild. That works only because the rebuild replaces
    // the view and keeps the controller object.
    auto* table = static_cast<FakeGameController*>(manager().game.get());
    app("hide");
    app("show");
    // Looked at before any frame has run, so the handlers must go within the show event itself and
    // not with the reply.
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::NET_INPUT_GAME_EVT)) << "no push reaches the old table view";
    EXPECT_TRUE(globalView()->isTransparentLoadingShown());
    ASSERT_TRUE(runUntil([&] { return replayed.size() == 1; }, 5));
    // Raised by hand once the table is back. Exactly one push means that the handlers were added
    // again and only once.
    rt->zt.event.dispatch<ET::NET_INPUT_GAME_EVT>(NetReply{});
    EXPECT_EQ(table->pushes, 1) << "the rebuilt table has them again";
}

// ---- Pushes -----------------------------------------------------------------------------------

struct SessionEnd {
    const char* name;
    int cmd;
    // The codes the host must be told; empty where the session ends without a notice.
    std::vector<int> notices;
};

void PrintTo(const SessionEnd& c, std::ostream* os) { *os << c.name; }

class SessionEndTest : public GlobalControllerTest, public ::testing::WithParamInterface<SessionEnd> {};

TEST_P(SessionEndTest, TheTableGoesTheLinkStopsAndNothingLogsInAgain) {
    enterTable({});
    // Makes sure there is a table to lose, so that the count of 0 below means it was removed.
    ASSERT_EQ(tablesOnScene(), 1);
    server->push(GetParam().cmd, json::object());
    runFor(1);
    EXPECT_TRUE(globalView()->isFullWaitShown());
    EXPECT_EQ(tablesOnScene(), 0);
    EXPECT_EQ(errorNotices(), GetParam().notices);
    EXPECT_EQ(server->openConnections(), 0u) << "the link is stopped";

    // Coming back, new addresses from the host, or a login request change nothing.
    app("hide");
    app("show");
    rt->zt.event.dispatch<ET::LOGIN_NET_IP_CHANGE>();
    rt->zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    runFor(12);
    // The count covers the whole test, so 1 is the connection from the start and there was no
    // other.
    EXPECT_EQ(server->acceptedCount(), 1u);
    EXPECT_EQ(requests(19), 1u);
    EXPECT_EQ(notices.count(text("net_connecting")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, SessionEndTest,
    ::testing::Values(SessionEnd{"LoggedInElsewhere", 10200, {GC::NOTIFY_VOK_ERROR::USER_LOGIN_ELSE_WHERE}},
                      SessionEnd{"LoginForbidden", 22100, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalControllerTest, ABroadcastPushCrossesTheMarquee) {
    enterTable({});
    server->push(148, {{"nick", "Rina"}, {"content", "Good luck at table 7!"}, {"level", 1}});
    runFor(0.5);
    // The reference is taken once and read again after the second push, as the marquee belongs to
    // the global view, which stays.
    const Broadcast& marquee = globalView()->getBroadcast();
    EXPECT_TRUE(marquee.isShowing());
    EXPECT_TRUE(marquee.isBroadcastVisibe());
    EXPECT_NE(marquee.getShownText().find("Rina"), std::string::npos) << marquee.getShownText();
    EXPECT_NE(marquee.getShownText().find("Good luck at table 7!"), std::string::npos);

    // Sent while the first message is still crossing, so it has to wait and its number of
    // crossings can be read from the queue. It has no nick, which must not keep it out.
    server->push(148, {{"content", "Maintenance at 02:00"}, {"level", GC::BROADCAST_LEVEL::SYSTEM}});
    runFor(0.5);
    ASSERT_EQ(marquee.getWaiting().size(), 1u);
    EXPECT_EQ(marquee.getWaiting()[0].times, 1) << "a system message crosses once";
}

// The table's top prompts raise the same event with the record itself; it queues behind the
// server's broadcast like any ordinary one, and a push without its message queues nothing.
TEST_F(GlobalControllerTest, APromptsBroadcastRecordQueuesLikeAPush) {
    enterTable({});
    // The push fills the marquee first; otherwise the record below would start crossing at once
    // and the queue would be empty.
    server->push(148, {{"nick", "Rina"}, {"content", "Good luck at table 7!"}});
    runFor(0.5);
    // The record brings its own number of crossings, 2, and keeps it in the queue.
    rt->zt.event.dispatch<ET::NET_BROADCAST_OTHER_EVT>(
        BroadcastArgs{BroadcastModel{"Table 3", "Final table in 5 minutes", std::nullopt, 2}});
    // A push with no message at all. The queue of one below holds only the record, so this added
    // nothing.
    server->push(148, nullptr);
    runFor(0.5);
    const Broadcast& marquee = globalView()->getBroadcast();
    ASSERT_EQ(marquee.getWaiting().size(), 1u);
    EXPECT_EQ(marquee.getWaiting()[0].nick, "Table 3");
    EXPECT_EQ(marquee.getWaiting()[0].content, "Final table in 5 minutes");
    EXPECT_EQ(marquee.getWaiting()[0].times, 2);
}

struct PropCase {
    int type;
    // The balances after the push, not the change. The login gives 3 cards and 120 diamonds and
    // each push carries 77, so a balance that still has its first value was not touched.
    std::optional<std::int64_t> cards, diamonds;
    // How often the event for the top-up prices is raised; among these rows only the diamonds do
    // so.
    int topUpRefreshes;
};

void PrintTo(const PropCase& c, std::ostream* os) { *os << "prop type " << c.type; }

class PropChangeTest : public GlobalControllerTest, public ::testing::WithParamInterface<PropCase> {};

// A push carries one amount and the kind it belongs to. The room card row ends at 77 and 120 and
// the diamond row at 3 and 77, while the ticket and the all kinds leave both balances alone.
TEST_P(PropChangeTest, TheBalanceOfTheKind) {
    enterTable({{"19", loginReply({{"card_amount", 3}, {"diamond_amount", 120}})}});
    server->push(180, {{"prop_type", GetParam().type}, {"remain_amount", 77}});
    runFor(0.5);
    EXPECT_EQ(rt->cache->user.card_amount, GetParam().cards);
    EXPECT_EQ(rt->cache->user.diamond_amount, GetParam().diamonds);
    EXPECT_EQ(seen[ET::MTT_REBUY_ADDON_CHARGE_UPDATE], GetParam().topUpRefreshes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PropChangeTest,
                         ::testing::Values(PropCase{GC::USER_PROP_TYPE_ROOM_CARD, 77, 120, 0},
                                           PropCase{GC::USER_PROP_TYPE_DIAMOND, 3, 77, 1},
                                           PropCase{GC::USER_PROP_TYPE_TICKET, 3, 120, 0},
                                           PropCase{GC::USER_PROP_TYPE_ALL, 3, 120, 0}));

// ---- Overlays ---------------------------------------------------------------------------------

TEST_F(GlobalControllerTest, TheWaitTakesItsTextOrALoadingTip) {
    enterTable({}, false);
    auto v = globalView();
    GameEvent& bus = rt->zt.event;
    // Hides whatever wait the entry may have left, so the one seen next comes from the Show below.
    bus.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Hide});
    EXPECT_FALSE(v->isFullWaitShown());
    bus.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show});
    // One frame lets the wait be built before its label is looked up.
    step();
    ASSERT_TRUE(v->isFullWaitShown());
    auto label = v->getChildByTag(GlobalView::kWaitTag)->findDescendantByName("lbl_wait_text");
    ASSERT_TRUE(label);
    const std::string tip = NoticeWatch::textOf(*label);
    // The test does not fix which tip is shown, only that it comes from this list. A missing list
    // becomes an empty one, in which no tip is found, so the test then fails.
    auto tips = rt->gameTxt->getList("gameLoaddingTips001").value_or(std::vector<std::string>{});
    EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << tip;

    bus.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Hide});
    bus.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show, std::string("Moving you to table 3")});
    step();
    // The label is looked up again, because the wait was hidden and shown anew and the earlier
    // pointer may belong to the old one.
    label = v->getChildByTag(GlobalView::kWaitTag)->findDescendantByName("lbl_wait_text");
    EXPECT_EQ(NoticeWatch::textOf(*label), "Moving you to table 3");
}

TEST_F(GlobalControllerTest, TheGuideIsScheduledOnlyOnADeviceThatNeverSawIt) {
    enterTable({}, false);
    rt->zt.event.dispatch<ET::EVT_NEW_PLAYER_GUIDE>();
    // Half a second past the delay, so a scheduled guide must be up by now. The same time is used
    // for the second request, which makes its absence there mean something.
    runFor(GlobalView::kGuideDelay + 0.5);
    EXPECT_TRUE(globalView()->getChildByTag(GlobalView::kGuideTag));
    // The first guide has to be taken away, or the last check would find it and not a second one.
    globalView()->removeNewPlayerGuide();
    rt->zt.event.dispatch<ET::EVT_NEW_PLAYER_GUIDE>();
    runFor(GlobalView::kGuideDelay + 0.5);
    EXPECT_FALSE(globalView()->getChildByTag(GlobalView::kGuideTag)) << "is_guided was set the first time";
}

}  // namespace
}  // namespace rarov::test
