// The login road against the test server: the register request, its resends and failures, the
// patch decision and the desk entry that follows, and the error report.
#include <gtest/gtest.h>

#include <fstream>

#include "RarovApi/RarovGame.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "eng/FileUtils.h"
#include "eng/KeyValueStore.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

TEST(RegisterCommandTest, TheHostLoginTypePicksTheCommand) {
    // Types 1 to 4 have commands of their own; 0 and the unlisted 7 both fall back to `CMD::REG`.
    // The 19 for type 4 is the command that the other tests serve and count.
    const std::pair<int, int> cases[] = {{1, CMD::QQ_REG}, {2, CMD::WX_REG}, {3, CMD::FACEBOOK_REG},
                                         {4, 19},          {0, CMD::REG},    {7, CMD::REG}};
    for (auto [type, cmd] : cases) EXPECT_EQ(RarovGame::getRegisterCmd(type), cmd) << "login type " << type;
    // The number itself is pinned because it is what goes to the server; the cases above compare
    // constants and would still pass if `CMD::REG` were renumbered.
    EXPECT_EQ(CMD::REG, 2);
}

class RarovGameTest : public ModuleRig {};

TEST_F(RarovGameTest, TheLoginSendsTheRegistrationRecordAndKeepsWhatTheReplyGives) {
    // An installed resource list: its MD5 goes with the login.
    const std::string list = "0cc175b9c0f1b6a831c399e269772661|ui/a.png|12\n";
    // Binary mode writes the newline as it stands on any platform, so the file's bytes are those
    // of `list` and the MD5 compared below matches. The file must be there before the login reads
    // it.
    std::ofstream(dir.path() / "md5.txt", std::ios::binary) << list;
    serve(scenario({{"19", loginReply({{"error_list", {{{"id", 1003}, {"desc", "The table is full."}}}}})},
                    {"8056", enterReply()}}));
    loadAndStart();
    ASSERT_TRUE(entered());

    ASSERT_EQ(requests(19), 1u);
    json body = server->requestsFor(19)[0]["request"];
    EXPECT_EQ(body["openid"], "20110042");
    EXPECT_EQ(body["access_token"], "token-of-the-rig");
    EXPECT_EQ(body["os"], "ios");
    EXPECT_EQ(body["lang"], "en");
    EXPECT_FALSE(body.value("sign", "").empty());
    EXPECT_EQ(body["res_md5"], host.native->md5(list));
    EXPECT_FALSE(body.contains("nick"));
    EXPECT_FALSE(body.contains("pkg_name"));
    EXPECT_EQ(server->requestsFor(19)[0]["envelope"]["uid"], "0") << "no uin before the first login";

    EXPECT_EQ(rt->cache->user.uin, kRigUin);
    EXPECT_EQ(rt->cache->user.pre_openid, "20110042");
    EXPECT_EQ(rt->cache->user.pre_access_token, "token-of-the-rig");
    EXPECT_EQ(rt->keyValueStore->getIntegerForKey("__uin"), kRigUin);
    EXPECT_EQ(rt->cache->Config.getErrorMsg(1003), "The table is full.");
    EXPECT_EQ(rt->REVAREDIV->loginTryNum, 0);
    ASSERT_EQ(requests(8056), 1u);
    EXPECT_EQ(server->requestsFor(8056)[0]["envelope"]["uid"], std::to_string(kRigUin)) << "later boxes carry the uin";
    EXPECT_FALSE(rt->globals.GAME_HOT_UPDATE) << "the start screen went with the desk entry";
    EXPECT_TRUE(errorNotices().empty());
}

// What one run of failing or succeeding logins leaves: the attempts made, what the host was told
// and what the player saw.
struct LoginCase {
    const char* name;
    json replies;  // of the register command, in order; the last repeats
    // Counted from the first attempt. It has to reach past the last expected event, so that an
    // attempt too many is caught as well.
    double seconds;
    std::size_t attempts;
    std::vector<int> notices;
    std::vector<const char*> shown;  // text keys seen once each
    bool entered;
    // Seconds from the first attempt to the first notice, within 0.25 s; none without a notice.
    std::optional<double> noticeAfter;
};

// googletest finds this by argument-dependent lookup and prints the case name in failures, in
// place of the raw bytes of the struct.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginFailureTest : public ModuleRig, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginFailureTest, AttemptsNoticesAndToasts) {
    const LoginCase& c = GetParam();
    serve(scenario({{"19", c.replies}, {"8056", enterReply()}}));
    loadAndStart();
    ASSERT_TRUE(runUntil([&] { return requests(19) >= 1; }, 5));
    // Time runs from the first register request, which keeps the connecting phase out of the
    // measured delay.
    const double first = now();
    std::optional<double> noticeAt;
    // The loop does not stop at the notice. It runs the full time, because the exact counts below
    // also have to rule out later attempts and notices.
    while (now() < first + c.seconds) {
        step();
        if (!noticeAt && !errorNotices().empty()) noticeAt = now() - first;
    }
    // Compared first and fatally: after it, a set `noticeAt` means that `noticeAfter` is set too,
    // so both can be dereferenced.
    ASSERT_EQ(noticeAt.has_value(), c.noticeAfter.has_value());
    if (noticeAt) {
        EXPECT_NEAR(*noticeAt, *c.noticeAfter, 0.25);
    }

    EXPECT_EQ(requests(19), c.attempts);
    EXPECT_EQ(errorNotices(), c.notices);
    for (const char* key : c.shown) EXPECT_EQ(notices.count(text(key)), 1u) << key;
    EXPECT_EQ(requests(8056), c.entered ? 1u : 0u);
    EXPECT_EQ(rt->REVAREDIV->loginTryNum, 0) << "the count is back to 0 after a final outcome";
}

// A server script entry that takes the request and answers nothing, so the client runs into its
// time-out.
const json kNoReply = {{"fault", "no_reply"}};

// For the first case, four time-outs of 5 s put the notice at 4 x 5 = 20 s, and the run of 40 s
// leaves as long again for a fifth attempt to show up. In the success case two time-outs take
// about 10 s of the 20. The last argument names the tests, so `name` may hold letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Logins, LoginFailureTest,
                         ::testing::Values(
                             // 5 s per time-out; each resend goes out at once with the connecting toast.
                             LoginCase{"FourTimeOutsThenTheHostIsTold",
                                       json::array({kNoReply}),
                                       40,
                                       4,
                                       {GC::NOTIFY_VOK_ERROR::LOGIN_FAIL},
                                       {"tip_error_desc_2"},
                                       false,
                                       20},
                             LoginCase{"AnyOtherCodeIsRetriedLikeATimeOut",
                                       json::array({{{"ret", 7}}}),
                                       30,
                                       4,
                                       {GC::NOTIFY_VOK_ERROR::LOGIN_FAIL},
                                       {"tip_error_desc_2"},
                                       false,
                                       5},
                             LoginCase{"SuccessAtTheThirdAttempt",
                                       json::array({kNoReply, kNoReply, loginReply()}),
                                       20,
                                       3,
                                       {},
                                       {},
                                       true,
                                       std::nullopt},
                             LoginCase{"ATokenFailureIsNotRetried",
                                       json::array({{{"ret", GC::GAME_RET_ERROR_CODE::GAME_TOKEN_FAIL}}}),
                                       12,
                                       1,
                                       {GC::NOTIFY_VOK_ERROR::TOKEN_FAIL},
                                       {},
                                       false,
                                       0},
                             LoginCase{"AStoppingServerIsNotRetried",
                                       json::array({{{"ret", GC::GAME_RET_ERROR_CODE::GAME_SERVER_STOPING}}}),
                                       12,
                                       1,
                                       {GC::NOTIFY_VOK_ERROR::SERVER_STOP},
                                       {"game_server_stoping"},
                                       false,
                                       2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RarovGameTest, FourTimeOutsShowOneFailureToastOnTheStartScreen) {
    // No reply for command 8056 is needed, as the login never gets that far. Given as a single
    // object, the fault meets each attempt alike.
    serve(scenario({{"19", kNoReply}}));
    loadAndStart();
    runFor(40);
    EXPECT_EQ(requests(19), 4u) << "no fifth attempt";
    EXPECT_EQ(notices.count(text("tip_error_desc_2")), 1u);
    EXPECT_EQ(notices.count(text("net_connecting")), 3u) << "one connecting notice per resend";
    // The global layer lies under the start screen now: the player reads them on the start screen.
    ASSERT_TRUE(manager().hotUpdateController->getHotUpdateView());
    EXPECT_TRUE(rt->globals.GAME_HOT_UPDATE);
}

TEST_F(RarovGameTest, ASuccessResetsTheCountSoALaterLoginGetsItsThreeResends) {
    // The first login uses up the first three replies. The fourth, a fault, is the last in the
    // list and so repeats for all attempts of the second login.
    serve(scenario({{"19", json::array({kNoReply, kNoReply, loginReply(), kNoReply})}, {"8056", enterReply()}}));
    loadAndStart();
    ASSERT_TRUE(entered());
    EXPECT_EQ(requests(19), 3u);
    // The global controller asks for a new login (after the app comes back, say).
    rt->zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    runFor(40);
    // 3 + 4 = 7. Had the two failures of the first login still counted, the second would have
    // given up sooner.
    EXPECT_EQ(requests(19), 7u) << "three earlier attempts, then four";
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::LOGIN_FAIL});
}

// The patch decision: which orders start the update, crossed with the update-restart and the
// skipped-advice flags.
struct PatchCase {
    std::optional<int> status;  // none: the reply carries no order
    bool alreadyUpdated;
    bool adviceSkipped;
};

void PrintTo(const PatchCase& c, std::ostream* os) {
    *os << "status " << (c.status ? std::to_string(*c.status) : "none") << (c.alreadyUpdated ? ", after a restart" : "")
        << (c.adviceSkipped ? ", advice skipped" : "");
}

class PatchDecisionTest : public ModuleRig, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(PatchDecisionTest, UpdateOrDeskEntry) {
    const PatchCase& c = GetParam();
    // Stays an empty object without a status, so the reply has no `patch_update` key at all; that
    // is a different case from an order with the status `NULL_`.
    json extra = json::object();
    // A whole order whose list nobody serves: an update it starts keeps trying.
    if (c.status)
        extra["patch_update"] = {{"patch_status", *c.status},
                                 {"update_type", 0},
                                 {"patch_md5sum", "0123456789abcdef0123456789abcdef"},
                                 {"patch_file_list", "http://127.0.0.1:9/md5.txt"},
                                 {"patch_url_prefix", "http://127.0.0.1:9/"}};
    serve(scenario({{"19", loginReply(extra)}, {"8056", enterReply()}}));
    // This flag is process-wide and can be set before the load. The setting two lines down belongs
    // to the runtime that `load` creates, so it comes after `load` and before `start`, when the
    // login can begin.
    ProcessState::get().ALREADY_HOTUPADED = c.alreadyUpdated;
    load();
    rt->settings.ADVICE_HOTUPADED_SKIP = c.adviceSkipped;
    start();
    // The uin in the cache shows that the login reply has been handled. The second after it gives
    // the decision time to lead to a desk request or to the start of an update.
    ASSERT_TRUE(runUntil([&] { return requests(19) == 1 && rt->cache->user.uin.has_value(); }, 5));
    runFor(1);

    // An order starts an update unless the game has just restarted from one; skipping the advice
    // holds back `ADVICE` but not `FORCE`. That leaves three of the sixteen cases: `FORCE` before
    // a restart with either skip flag, and `ADVICE` before a restart without it.
    const bool update = c.status && *c.status != GC::PATCH_STATUS::NULL_ && !c.alreadyUpdated &&
                        !(*c.status == GC::PATCH_STATUS::ADVICE && c.adviceSkipped);
    EXPECT_EQ(requests(8056), update ? 0u : 1u);
    EXPECT_EQ(rt->globals.GAME_HOT_UPDATE, update);
    EXPECT_EQ(manager().hotUpdateController->getHotUpdateView() != nullptr, update);
    // Holds in the cases that set the flag too, so one decision uses it up. It also keeps a set
    // flag from reaching the next case through the process-wide state.
    EXPECT_FALSE(ProcessState::get().ALREADY_HOTUPADED) << "the decision is taken afresh next time";
}

std::vector<PatchCase> patchCases() {
    std::vector<PatchCase> cases;
    for (std::optional<int> status :
         {std::optional<int>(), std::optional<int>(GC::PATCH_STATUS::NULL_),
          std::optional<int>(GC::PATCH_STATUS::ADVICE), std::optional<int>(GC::PATCH_STATUS::FORCE)})
        for (bool already : {false, true})
            for (bool skipped : {false, true}) cases.push_back({status, already, skipped});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Orders, PatchDecisionTest, ::testing::ValuesIn(patchCases()), [](const auto& info) {
    const PatchCase& c = info.param;
    // The missing status is tested first because the later branches dereference it. With both
    // flags an advice becomes `Advice_AfterRestart_Skipped`; the sixteen names differ, as
    // googletest requires.
    std::string s = !c.status                               ? "NoOrder"
                    : *c.status == GC::PATCH_STATUS::NULL_  ? "Null"
                    : *c.status == GC::PATCH_STATUS::ADVICE ? "Advice"
                                                            : "Force";
    return s + (c.alreadyUpdated ? "_AfterRestart" : "") + (c.adviceSkipped ? "_Skipped" : "");
});

TEST_F(RarovGameTest, AGameTypeWithoutAnEntryTellsTheHostInsteadOfAnEmptyScreen) {
    serve(scenario({{"19", loginReply()}, {"8056", enterReply()}}));
    loadAndStart({{"gameType", 0}});
    ASSERT_TRUE(runUntil([&] { return !errorNotices().empty(); }, 5));
    // One more second, so that a late desk request or a second notice would still be counted.
    runFor(1);
    EXPECT_EQ(requests(8056), 0u);
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
    EXPECT_EQ(notices.count(text("not_support_to_upgrade_tips")), 1u);
    EXPECT_FALSE(rt->globals.GAME_HOT_UPDATE);
    EXPECT_EQ(manager().getGameEntry(), nullptr);
}

TEST_F(RarovGameTest, AnOpenMethodNeitherCreateNorEnterSendsNothingAndTellsTheHost) {
    serve(scenario({{"19", loginReply()}, {"8056", enterReply()}}));
    loadAndStart({{"inputMethod", 3}});
    ASSERT_TRUE(runUntil([&] { return !errorNotices().empty(); }, 5));
    runFor(1);
    EXPECT_EQ(requests(8056), 0u);
    EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
    EXPECT_EQ(notices.count(text("tip_error_desc_4")), 1u);
    EXPECT_EQ(hostNotices("setVokMethod"), 0u) << "the host keeps its method";
}

TEST_F(RarovGameTest, WithoutAnAddressTheHostIsAskedAndNothingConnects) {
    serve(scenario({{"19", loginReply()}}));
    // An empty list, not a missing key: the login object exists but has no endpoint to try.
    loadAndStart({{"ip", json::array()}});
    runFor(1);
    EXPECT_EQ(hostNotices("requestVokReObtainIP"), 1u);
    EXPECT_EQ(server->acceptedCount(), 0u);
    // The host's new list arrives as an address change: the login object connects then.
    platform->settings()["ip"] = json::array({{{"ip", "127.0.0.1"}, {"port", server->port()}}});
    rt->zt.event.dispatch<ET::LOGIN_NET_IP_CHANGE>();
    ASSERT_TRUE(runUntil([&] { return requests(19) == 1; }, 5));
}

TEST_F(RarovGameTest, TheErrorReportCarriesTheEndpointAndTheUin) {
    serve(scenario({{"19", loginReply()}, {"8056", enterReply()}}));
    loadAndStart();
    rt->uploadError("boom");
    ASSERT_TRUE(entered());
    rt->uploadError("bang");
    std::vector<json> reports;
    for (const auto& n : platform->notices())
        if (n.name == "uploadError") reports.push_back(n.args);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (json{{"host", rt->globals.HTTP_NAME + "://" + rt->globals.HOST_NAME + "/client/exc/record"},
                                {"content", "boom"},
                                {"channel", rt->globals.GAME_CHANNEL_NAME},
                                {"uid", "0"},
                                {"debug", "1"},
                                {"version", "1.0.73"}}));
    // The expected host above is put together from the runtime's own globals, so a wrong global
    // would go unnoticed there; the literal pins the final result.
    EXPECT_EQ(reports[0]["host"], "http://127.0.0.1:8800/client/exc/record");
    EXPECT_EQ(reports[1]["uid"], std::to_string(kRigUin));
    EXPECT_EQ(reports[1]["content"], "bang");
}

}  // namespace
}  // namespace rarov::test
