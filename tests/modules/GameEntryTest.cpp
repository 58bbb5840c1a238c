// The enter request the entries build from the host's values, and what the ordinary entry makes
// for an accepted table.
#include <gtest/gtest.h>

#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "modules/game/AbstractGameEntry.h"
#include "modules/game/normalgame/GameEntry.h"
#include "support/ModuleRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// The full create form of a host that gives no room settings at all.
json defaultCreateForm() {
    // Besides new_desk, only the name, roomid 10009 and the 100 to 300 carry range are not zero or
    // empty. Optional fields such as gps, discussion_id, group_id and dst_openid are absent rather
    // than blank, so a case that expects one has to add it. enter_source is 0 although the test
    // loads 50: the create form does not take that host value.
    return {{"new_desk", 1},          {"just_view", 0},         {"need_password", 0}, {"password", ""},
            {"buyin_limit_multi", 0}, {"dst_desk_id", 0},       {"src_deskid", 0},    {"enter_source", 0},
            {"name", "Poker Room"},   {"must_spend", 0},        {"last_time", 0},     {"roomid", 10009},
            {"insurance", 0},         {"straddle", 0},          {"op_time", 0},       {"call_time", 0},
            {"seat_limit", 0},        {"carry_min", 100},       {"carry_max", 300},   {"need_authority", 0},
            {"need_protocolpool", 0}, {"need_multiplecard", 0}, {"key_type", 0},      {"location_limit", 0},
            {"bury_card", 0}};
}

// base is taken by value, so the shared forms stay unchanged. Each key is replaced whole, with no
// merging inside nested objects such as gps, and a key can be added but not removed.
json with(json base, const json& changes) {
    for (const auto& [k, v] : changes.items()) base[k] = v;
    return base;
}

// One row of the table. name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores. createArgs uses the host's keys while body uses the server's:
// room_id turns into roomid, room_name into name and poker_type into key_type.
struct EntryCase {
    const char* name;
    int method;
    json createArgs;
    std::optional<int> gameType;  // passed by the caller
    GpsPosition position;
    std::optional<json> body;  // none: no request
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EnterRequestTest : public ModuleRig, public ::testing::WithParamInterface<EntryCase> {};

// Each row sets up the host, builds one request and checks the body together with what the host
// was told. A refused method and an accepted one leave different notices, so the two paths are
// checked apart.
TEST_P(EnterRequestTest, BodyAndMethod) {
    const EntryCase& c = GetParam();
    load({{"inputMethod", c.method}, {"inviteCode", "004521"}, {"enterSource", 50}});
    platform->createArgs = c.createArgs;
    platform->position = c.position;
    std::vector<std::string> toasts;
    // The listener has to be in place before getEnterDeskArgs, because the toast is sent during
    // that call.
    rt->zt.event.on<ET::GLOBAL_TOAST>([&](const ToastArgs& t) { toasts.push_back(t.txt); });

    GameEntry entry;
    auto args = entry.getEnterDeskArgs(c.gameType);
    // This is an ASSERT because the lines below dereference args and c.body on the strength of
    // their agreeing.
    ASSERT_EQ(args.has_value(), c.body.has_value());
    // A refusal must leave exactly one error notice and one toast, and must not write a method
    // back to the host.
    if (!args) {
        EXPECT_EQ(hostNotices("setVokMethod"), 0u) << "the host keeps its method";
        EXPECT_EQ(errorNotices(), std::vector<int>{GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL});
        EXPECT_EQ(toasts, std::vector<std::string>{text("tip_error_desc_4")});
        return;
    }
    EXPECT_EQ(args->cmd, CMD::INPUT);
    // The whole body is compared, so a surplus field fails as surely as a missing one. Types count
    // too: json does not hold true equal to 1 or "150" equal to 150, so the host's texts and
    // booleans must really have become numbers.
    EXPECT_EQ(args->body, *c.body) << args->body.dump();
    ASSERT_EQ(hostNotices("setVokMethod"), 1u);
    // A game type of 0 counts as none. With type 50 and method 1 the host gets METHOD_ENTER_DESK
    // back; with type 0 and method 2 it gets 2.
    const bool resume = c.gameType && *c.gameType != 0;
    // Reading the last notice relies on setVokMethod being the final thing sent to the host on
    // this path.
    EXPECT_EQ(platform->notices().back().args["method"], resume ? GC::METHOD_ENTER_DESK : c.method)
        << "the method written back";
    EXPECT_TRUE(errorNotices().empty());
}

// With all three texts empty the form carries no gps field at all.
const GpsPosition kNowhere{};
const GpsPosition kJakarta{"-6.2", "106.8", "Jalan Thamrin 1"};
// The coordinates come from the host as text and go out as numbers; the address is passed on as it
// is. A blank coordinate is left out instead of being sent as 0, as the address-only case shows.
const json kJakartaGps = {{"gps_lat", -6.2}, {"gps_long", 106.8}, {"gps_addr", "Jalan Thamrin 1"}};
// The invite code stays text, since as a number "004521" would lose its leading zeros.
const json kEnterForm = {{"just_view", 1}, {"new_desk", 0}, {"invite_code", "004521"}, {"enter_source", 50}};

// The rows fix how host values are read. A missing value takes the default, so carry_min "150"
// alone gives 150 with carry_max still 300. Text that is no number also falls back: "twelve" gives
// roomid 10009 and "much" gives must_spend 0. An empty name is a given value and stays empty.
// buyin_limit 5 has no effect on the form. Methods other than 1 and 2 yield no request unless the
// caller passes a game type.
INSTANTIATE_TEST_SUITE_P(
    Forms, EnterRequestTest,
    ::testing::Values(
        EntryCase{"CreateWithNothingGiven", 1, json::object(), std::nullopt, kNowhere, defaultCreateForm()},
        EntryCase{"CreateCarryMinAsTextWithoutCarryMax",
                  1,
                  {{"carry_min", "150"}},
                  std::nullopt,
                  kNowhere,
                  with(defaultCreateForm(), {{"carry_min", 150}, {"carry_max", 300}})},
        EntryCase{"CreateRoomIdAsText",
                  1,
                  {{"room_id", "12"}},
                  std::nullopt,
                  kNowhere,
                  with(defaultCreateForm(), {{"roomid", 12}})},
        EntryCase{"CreateRoomIdNotANumber",
                  1,
                  {{"room_id", "twelve"}, {"must_spend", "much"}},
                  std::nullopt,
                  kNowhere,
                  defaultCreateForm()},
        EntryCase{"CreateEmptyNameStaysEmpty",
                  1,
                  {{"room_name", ""}},
                  std::nullopt,
                  kNowhere,
                  with(defaultCreateForm(), {{"name", ""}})},
        EntryCase{"CreateWithTheHostsSettings",
                  1,
                  {{"room_name", "Friday"},  {"must_spend", 2.5},      {"last_time", "21600"}, {"room_id", 3000008},
                   {"discussion_id", "d-7"}, {"group_id", 9048},       {"group_name", "Club"}, {"insurance", "1"},
                   {"straddle", 1},          {"op_time", 15},          {"dst_openid", "u-9"},  {"call_time", true},
                   {"seat_limit", 9},        {"carry_min", 200},       {"carry_max", "4000"},  {"need_authority", 1},
                   {"need_protocolpool", 1}, {"need_multiplecard", 0}, {"poker_type", 3},      {"location_limit", 1},
                   {"bury_card", 1},         {"buyin_limit", 5}},
                  std::nullopt,
                  kJakarta,
                  with(defaultCreateForm(),
                       {{"name", "Friday"},       {"must_spend", 2.5}, {"last_time", 21600},   {"roomid", 3000008},
                        {"discussion_id", "d-7"}, {"group_id", 9048},  {"group_name", "Club"}, {"insurance", 1},
                        {"straddle", 1},          {"op_time", 15},     {"dst_openid", "u-9"},  {"call_time", 1},
                        {"seat_limit", 9},        {"carry_min", 200},  {"carry_max", 4000},    {"need_authority", 1},
                        {"need_protocolpool", 1}, {"key_type", 3},     {"location_limit", 1},  {"bury_card", 1},
                        {"gps", kJakartaGps}})},
        EntryCase{"EnterByInviteCode", 2, json::object(), std::nullopt, kNowhere, kEnterForm},
        EntryCase{"EnterWithAPosition", 2, json::object(), std::nullopt, kJakarta,
                  with(kEnterForm, {{"gps", kJakartaGps}})},
        EntryCase{"EnterWithOnlyAnAddress", 2, json::object(), std::nullopt, GpsPosition{"", "", "Somewhere"},
                  with(kEnterForm, {{"gps", {{"gps_addr", "Somewhere"}}}})},
        EntryCase{"ResumeWhenTheCallerKnowsTheType", 1, json::object(), 50, kJakarta, json{{"gps", kJakartaGps}}},
        EntryCase{"GameTypeZeroIsNoGameType", 2, json::object(), 0, kNowhere, kEnterForm},
        EntryCase{"MethodZero", 0, json::object(), std::nullopt, kJakarta, std::nullopt},
        EntryCase{"MethodThree", 3, json::object(), std::nullopt, kJakarta, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewOpenIdTest, TheHostsTextReadAsAWholeNumber) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> id;
    };
    // Empty text reads as 0, while text that is not wholly an integer gives no value.
    // 9007199254740993 is 2^53 + 1, which would come back as ...992 if the parse went through a
    // double.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"1002", 1002},
        {"9007199254740993", 9007199254740993LL},  // one past what a double holds exactly
        {"abc", std::nullopt},
        {"12ab", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},  // beyond int64
    };
    // An empty optional differs from one holding 0, so a failed parse cannot pass for the id 0.
    for (const Case& c : cases) EXPECT_EQ(AbstractGameEntry::viewOpenIdOf(c.text), c.id) << '"' << c.text << '"';
}

class GameEntryTest : public ModuleRig {};

TEST_F(GameEntryTest, TheDeskOfAnAcceptedEntryReadsThePlayerStores) {
    load();
    // The desk gets the player's uin from the cache, not from an argument.
    rt->cache->user.uin = kRigUin;
    GameEntry entry;
    auto desk = entry.createDesk();
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->myUin(), kRigUin);
    // desk is still held here, so the second model cannot reuse its address and look like the same
    // object.
    EXPECT_NE(entry.createDesk(), desk) << "a fresh model each time";
    auto controller = entry.createGameController();
    ASSERT_TRUE(controller);
    EXPECT_NE(entry.createGameController(), controller) << "a fresh controller each time";
    // The ordinary entry carries no type of its own when it is built directly.
    EXPECT_FALSE(entry.getGameType().has_value());
}

// The same form followed through the real start: log in, send the enter request, then read what
// the server received.
TEST_F(GameEntryTest, TheRequestReachesTheServerWithItsPosition) {
    serve(scenario({{"19", loginReply()}, {"8056", enterReply()}}));
    load();
    // The position must be set before start(), which builds and sends the request.
    platform->position = kJakarta;
    start();
    ASSERT_TRUE(entered());
    // Exactly one request also makes the index 0 below valid.
    ASSERT_EQ(requests(8056), 1u);
    json sent = server->requestsFor(8056)[0]["request"];
    EXPECT_EQ(sent["invite_code"], "004521");
    // The form holds 1 and 0 here, but the server's record holds booleans, so these lines also
    // cover the conversion on the way.
    EXPECT_EQ(sent["just_view"], true);
    EXPECT_EQ(sent["new_desk"], false);
    EXPECT_DOUBLE_EQ(sent["gps"]["gps_lat"].get<double>(), -6.2);
    EXPECT_DOUBLE_EQ(sent["gps"]["gps_long"].get<double>(), 106.8);
    EXPECT_EQ(sent["gps"]["gps_addr"], "Jalan Thamrin 1");
}

}  // namespace
}  // namespace rarov::test
