// The sit-and-go entry: the ordinary enter request, which says, when it joins a table that exists,
// whether the player only watches and whose seat he follows; and the whole module sending it for a
// host that asks for game type 51.
#include <gtest/gtest.h>

#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "modules/game/snggame/SNGameController.h"
#include "modules/game/snggame/SNGameEntry.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// One row: `host` is laid over the test's base settings, `gameType` goes to getEnterDeskArgs as it
// stands, and `expected` names only the members that matter, so other members of the body are not
// checked.
struct SngEntryCase {
    const char* name;
    json host;  // host settings
    std::optional<int> gameType;
    json expected;  // the members checked; null: absent
};
// Found by gtest through argument-dependent lookup, so a failure prints the row's name.
void PrintTo(const SngEntryCase& c, std::ostream* os) { *os << c.name; }

class SngEnterRequestTest : public ModuleRig, public ::testing::WithParamInterface<SngEntryCase> {};

TEST_P(SngEnterRequestTest, Body) {
    const SngEntryCase& c = GetParam();
    json settings = {{"inputMethod", 2}, {"inviteCode", "004521"}, {"enterSource", 50}};
    // The row's settings win over the base ones: ACreateRequestPasses turns inputMethod from 2
    // into 1, while the other rows keep 2.
    for (const auto& [k, v] : c.host.items()) settings[k] = v;
    load(settings);
    SNGameEntry entry;
    auto args = entry.getEnterDeskArgs(c.gameType);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->cmd, CMD::INPUT);
    for (const auto& [k, v] : c.expected.items()) {
        // A null in the row stands for absence, so a row cannot expect a member that is present
        // with the value null.
        if (v.is_null()) {
            EXPECT_FALSE(args->body.contains(k)) << k << " in " << args->body.dump();
        } else {
            // A missing member yields a JSON null here, which differs from the expected value and
            // fails the check without throwing.
            EXPECT_EQ(args->body.value(k, json()), v) << k << " in " << args->body.dump();
        }
    }
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a conversion through floating point
// would show as a changed last digit. An id such as "12ab" drops view_openid but leaves just_view
// at 1. A create request sends just_view 0 even though the host set justView to 1, and with game
// type 51 passed in neither member appears.
INSTANTIATE_TEST_SUITE_P(
    Hosts, SngEnterRequestTest,
    ::testing::Values(
        SngEntryCase{"Playing", {{"justView", 0}}, std::nullopt, {{"just_view", 0}, {"view_openid", nullptr}}},
        SngEntryCase{"WatchingWithoutAPlayer",
                     {{"justView", 1}, {"viewOpenId", ""}},
                     std::nullopt,
                     {{"just_view", 1}, {"view_openid", 0}, {"invite_code", "004521"}}},
        SngEntryCase{"WatchingAPlayer",
                     {{"justView", 1}, {"viewOpenId", "9007199254740993"}},
                     std::nullopt,
                     {{"just_view", 1}, {"view_openid", 9007199254740993LL}}},
        SngEntryCase{"WatchingAnIdThatIsNoNumber",
                     {{"justView", 1}, {"viewOpenId", "12ab"}},
                     std::nullopt,
                     {{"just_view", 1}, {"view_openid", nullptr}}},
        SngEntryCase{"ACreateRequestPasses",
                     {{"inputMethod", 1}, {"justView", 1}, {"viewOpenId", "5"}},
                     std::nullopt,
                     {{"new_desk", 1}, {"just_view", 0}, {"view_openid", nullptr}}},
        SngEntryCase{"TheResumeFormPasses", {{"justView", 1}}, 51, {{"just_view", nullptr}, {"view_openid", nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The casts give null for an object of another class, so each check covers both existence and
// type.
TEST_F(ModuleRig, SngEntryMakesTheSitAndGoDeskAndController) {
    load();
    SNGameEntry entry;
    EXPECT_TRUE(std::dynamic_pointer_cast<cache::SNGDesk>(entry.createDesk()));
    EXPECT_TRUE(std::dynamic_pointer_cast<SNGameController>(entry.createGameController()));
}

// The whole module: a host asking for a sit-and-go to watch sends the sit-and-go enter request,
// and the accepted entry builds the sit-and-go table.
TEST_F(ModuleRig, AHostAskingForASitAndGoEntersOne) {
    json enter = deskJson(kRigUin, {{1001, 1, "Ann"}}, 6, {{"left_time", 60}, {"seated_num", 1}, {"is_started", 0}});
    enter.erase("fingerprint");
    enter["conf"] = {{"sng_room_conf", {{"raise_interval", 300}}}};
    // The reply to 8056 carries just the game type; the desk follows in push 8057, and 8061 is
    // answered with the same desk.
    serve(scenario(
        {{"19", loginReply()},
         {"8056",
          {{"message", {{"game_type", 51}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
         {"8061", {{"delay", 0.3}, {"message", enter}}}}));
    guideSeen = true;
    loadAndStart({{"gameType", 51}, {"justView", 1}, {"viewOpenId", "1001"}});
    // Must stop the test on failure, since the next line takes the first recorded request.
    ASSERT_TRUE(runUntil([&] { return requests(CMD::INPUT) > 0; }, 10));
    const json body = server->requestsFor(CMD::INPUT)[0]["request"];
    EXPECT_EQ(body.value("just_view", -1), 1) << body.dump();
    // The recorded request holds the id as a string, unlike the number in the entry's own body,
    // and dump() keeps the quotes, so the type is compared too.
    EXPECT_EQ(body.value("view_openid", json()).dump(), "\"1001\"") << body.dump();
    // The desk is made only some time after the request, so its class can be checked only once
    // this wait succeeds.
    ASSERT_TRUE(runUntil([&] { return rt->cache->desk != nullptr; }, 10));
    EXPECT_TRUE(std::dynamic_pointer_cast<cache::SNGDesk>(rt->cache->desk));
    ASSERT_TRUE(tableBuilt());
    EXPECT_TRUE(std::dynamic_pointer_cast<SNGameController>(controller()));
}

}  // namespace
}  // namespace rarov::test
