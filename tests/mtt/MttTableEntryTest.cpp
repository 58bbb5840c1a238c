// The tournament entry: its own enter request (the event, the table to watch and the watched
// player from the host, or an empty body to resume), never a position and never the host's open
// method; the desktop host's tournament flags; and the whole module entering a tournament table
// for a host that asks for game type 53.
#include <gtest/gtest.h>

#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "modules/game/mttgame/MTTGameController.h"
#include "modules/game/mttgame/MTTGameEntry.h"
#include "platform/windows/DesktopHost.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// One enter request to check. `host` replaces defaults key by key, `gameType` goes to
// getEnterDeskArgs as it stands, and `body` is compared as a whole, so a surplus field fails the
// case just as a wrong value does.
struct MttEntryCase {
    const char* name;
    json host;  // host settings over the defaults
    std::optional<int> gameType;
    json body;  // the whole body expected
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MttEntryCase.
void PrintTo(const MttEntryCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone. ModuleRig already brings the gtest fixture base,
// and TestWithParam would bring it a second time.
class MttEnterRequestTest : public ModuleRig, public ::testing::WithParamInterface<MttEntryCase> {};

TEST_P(MttEnterRequestTest, Body) {
    const MttEntryCase& c = GetParam();
    // The watched player is text here but a number in the request: "4242" becomes 4242 and ""
    // becomes 0, while "12ab" drops view_openid altogether.
    json settings = {{"inputMethod", 1}, {"mttEventId", 77}, {"mttDeskId", 5}, {"viewOpenId", "4242"}};
    for (const auto& [k, v] : c.host.items()) settings[k] = v;
    load(settings);
    // Read before the entry exists, so a change made by its constructor would show as well as one
    // made while the request is built.
    const int methodBefore = platform->getVokMethod();
    MTTGameEntry entry;
    auto args = entry.getEnterDeskArgs(c.gameType);
    // Fatal, because the lines below dereference `args`.
    ASSERT_TRUE(args);
    EXPECT_EQ(args->cmd, CMD::CMD_MTT_ENTER_DESK_REQ);
    EXPECT_EQ(args->body, c.body) << args->body.dump();
    EXPECT_EQ(platform->getVokMethod(), methodBefore) << "the host's open method is the host's";
}

// No game type and GAME_TYPE_NONE must both give the full body; GAME_TYPE_UNION_MTT must give an
// empty object although the host still names event 77 and table 5. WatchingNobody also changes the
// input method, which must leave no trace in the body.
INSTANTIATE_TEST_SUITE_P(Hosts, MttEnterRequestTest,
                         ::testing::Values(MttEntryCase{"WithoutAGameType",
                                                        json::object(),
                                                        std::nullopt,
                                                        {{"event_id", 77}, {"desk_id", 5}, {"view_openid", 4242}}},
                                           MttEntryCase{"WithGameTypeNone",
                                                        json::object(),
                                                        GC::GAME_TYPE_NONE,
                                                        {{"event_id", 77}, {"desk_id", 5}, {"view_openid", 4242}}},
                                           MttEntryCase{"WatchingNobody",
                                                        {{"viewOpenId", ""}, {"inputMethod", 2}},
                                                        std::nullopt,
                                                        {{"event_id", 77}, {"desk_id", 5}, {"view_openid", 0}}},
                                           MttEntryCase{"AWatchedIdThatIsNoNumberIsLeftOut",
                                                        {{"viewOpenId", "12ab"}},
                                                        std::nullopt,
                                                        {{"event_id", 77}, {"desk_id", 5}}},
                                           MttEntryCase{"ResumingSendsNothing", json::object(), GC::GAME_TYPE_UNION_MTT,
                                                        json::object()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleRig, MttEntryMakesTheTournamentDeskAndController) {
    load();
    MTTGameEntry entry;
    // The cast yields null for any other kind of desk, so this checks the concrete type and not
    // merely that something was made.
    EXPECT_TRUE(std::dynamic_pointer_cast<cache::MTTDesk>(entry.createDesk()));
    EXPECT_TRUE(std::dynamic_pointer_cast<MTTGameController>(entry.createGameController()));
}

// The desktop host serves the tournament and the table to watch from its flags.
TEST(MttDesktopFlags, SetTheEventAndTheWatchedTable) {
    std::vector<std::string> rest;
    std::string error;
    auto settings = DesktopPlatform::withOverrides(
        json::object(), {"--game-type", "53", "--match-id", "77", "--view-match-desk-id", "5", "--view-openid", "9"},
        &rest, &error);
    ASSERT_TRUE(settings) << error;
    // Nothing left over means that all four flags and their values were taken.
    EXPECT_TRUE(rest.empty());
    DesktopPlatform host(*settings);
    EXPECT_EQ(host.getVokGameType(), GC::GAME_TYPE_UNION_MTT);
    EXPECT_EQ(host.getVokMatchId(), 77);
    EXPECT_EQ(host.getVokViewMatchDeskId(), 5);
    // The watched id stays text, unlike the event and the table, which become numbers. That is why
    // the loop below tries a word on those two flags only.
    EXPECT_EQ(host.getVokViewOpenId(), "9");
    for (const char* flag : {"--match-id", "--view-match-desk-id"}) {
        // Cleared so that the text searched below was written by this call and not by the one
        // before.
        error.clear();
        EXPECT_FALSE(DesktopPlatform::withOverrides(json::object(), {flag, "seven"}, &rest, &error)) << flag;
        EXPECT_NE(error.find(flag), std::string::npos) << error;
    }
}

// The whole module: a host asking for a tournament sends the tournament's enter request, and the
// accepted entry builds the tournament table.
TEST_F(ModuleRig, AHostAskingForATournamentEntersOne) {
    // The same table data serves twice below, as the pushed entry and as the reply to 8609, so
    // both describe one table.
    json enter = deskJson(kRigUin, {{1001, 1, "Ann"}}, 9);
    enter.erase("fingerprint");
    enter["mtt"] = {{"event_id", 77}, {"contest_status", 3}, {"desk_num", 2}};
    // The reply to 8607 carries only the game type. The table itself follows 0.1 later as push
    // 8057, so the module has to wait for it after the request is accepted.
    serve(scenario(
        {{"19", loginReply()},
         {"8607",
          {{"message", {{"game_type", 53}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
         {"8609", {{"delay", 0.3}, {"message", enter}}}}));
    guideSeen = true;
    loadAndStart({{"gameType", 53}, {"mttEventId", 77}, {"mttDeskId", 0}});
    // The wait must succeed before the first request is indexed below.
    ASSERT_TRUE(runUntil([&] { return requests(CMD::CMD_MTT_ENTER_DESK_REQ) > 0; }, 10));
    const json body = server->requestsFor(CMD::CMD_MTT_ENTER_DESK_REQ)[0]["request"];
    // dump() keeps the quotes, so this checks the type too: the host's number 77 is recorded as
    // the text "77". A missing id would dump as null and fail without throwing.
    EXPECT_EQ(body.value("event_id", json()).dump(), "\"77\"") << body.dump();
    EXPECT_FALSE(body.contains("gps")) << body.dump();
    // The desk appears before the table is known to be built, so the two are waited for in turn
    // and the controller is looked at last.
    ASSERT_TRUE(runUntil([&] { return rt->cache->desk != nullptr; }, 10));
    EXPECT_TRUE(std::dynamic_pointer_cast<cache::MTTDesk>(rt->cache->desk));
    ASSERT_TRUE(tableBuilt());
    EXPECT_TRUE(std::dynamic_pointer_cast<MTTGameController>(controller()));
}

}  // namespace
}  // namespace rarov::test
