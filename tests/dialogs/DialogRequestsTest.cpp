// The dialog manager's requests as the server receives them (decoded with the message schema),
// the room owner's requests going out only from the room's creator or a manager, the error
// replies' toasts, and where each reply goes: the player cards (cache first, then the reply),
// the room panel's member list (kept on a failure), the permission dialog, the dimmed card after
// a thrown expression; and the room's clock and pause state relayed to the open dialogs.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/DialogRig.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;

// Raises events on the table's bus, follows each to the request the scripted server receives, and
// follows the reply to the dialog, store or toast where it ends. Requests are counted by command
// number, and a test waits for the count to rise before it looks, since neither the request nor
// its reply is there at once; a short run afterwards lets the reply land. Probe dialogs record the
// fills, lists, dims, clocks and pauses they are handed, so the tests read exactly what was
// delivered. Owner-only commands leave only if the player is the room's creator or a manager,
// which is why several tests enter as the creator.
constexpr int kPause = 8036, kResume = 8040, kDisband = 8017, kSettings = 8038, kMembers = 8051, kOneMember = 8053;
constexpr int kSupply = 8042, kPhiz = 8018, kProfile = 160;

class DialogRequestsTest : public DialogRig {
protected:
    GameEvent& bus() { return rt->zt.event; }
    // Waits until the server has `n` requests of the command.
    bool received(int cmd, std::size_t n) {
        // Counts from the start of the test, so a caller passes either the running total or an
        // earlier count plus one.
        return runUntil([&] { return requests(cmd) >= n; }, 3);
    }
    // Gives a null JSON value when nothing has arrived, since back() on an empty list is
    // undefined.
    json lastBody(int cmd) const {
        auto all = bodies(cmd);
        return all.empty() ? json() : all.back();
    }
};

struct RequestCase {
    const char* name;
    std::function<void()> raise;
    int cmd;
    json body;
};

TEST_F(DialogRequestsTest, EachRequestLeavesWithItsBody) {
    // Made the creator so that the owner-only requests in the list are let out at all.
    enter({}, {{"creator_id", kRigUin}});
    registerProbe({"othergamer"});
    SettingDeskReqArgs settings;
    settings.carry_min = 200;
    settings.carry_max = 4000;
    settings.buy_type = 3;
    settings.need_buyin_authority = true;
    settings.need_enter_authority = false;
    const std::vector<RequestCase> cases = {
        {"supply information", [this] { bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{1}); }, kSupply,
         json::object()},
        {"pause", [this] { bus().dispatch<ET::NET_PAUSE_DESK_REQ>(); }, kPause, json::object()},
        {"resume", [this] { bus().dispatch<ET::NET_RESTART_DESK_REQ>(); }, kResume, json::object()},
        {"disband", [this] { bus().dispatch<ET::NET_DISBAND_VOK_DESK_REQ>(); }, kDisband, json::object()},
        // 64-bit fields are logged as text.
        {"room settings",
         [this, settings] { bus().dispatch<ET::NET_SETTING_DESK_REQ>(settings); },
         kSettings,
         {{"carry_min", "200"},
          {"carry_max", "4000"},
          {"buy_type", 3},
          {"need_buyin_authority", true},
          {"need_enter_authority", false}}},
        {"member list", [this] { bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>(); }, kMembers, json::object()},
        {"member list after an edit", [this] { bus().dispatch<ET::UPDATE_ADMIN_LISTVIEW>(); }, kMembers,
         json::object()},
        {"one member",
         [this] { bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-1001"}); },
         kOneMember,
         {{"openid", "o-1001"}}},
        {"expression",
         [this] {
             // The player's id comes out as text below and the expression's as a number, because
             // only the first is a 64-bit field.
             bus().dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{1001, 4});
         },
         kPhiz,
         {{"to_uin", "1001"}, {"expression_id", 4}}},
        {"player card",
         [this] {
             // No request event is raised here: opening the card is itself what asks for the
             // profile.
             open("othergamer", PlayerCardData{1001, std::string("o-1001")});
         },
         kProfile,
         {{"other_uin", "1001"}, {"game_type", 50}}},
    };
    for (const auto& c : cases) {
        // The member list is asked for by two rows, so each waits for one more than there was
        // instead of a fixed number.
        const std::size_t before = requests(c.cmd);
        c.raise();
        ASSERT_TRUE(received(c.cmd, before + 1)) << c.name;
        EXPECT_EQ(lastBody(c.cmd), c.body) << c.name;
    }
}

struct RoleCase {
    const char* name;
    std::optional<std::int64_t> creator;
    std::vector<std::int64_t> managers;
    bool sent;
};

TEST_F(DialogRequestsTest, TheRoomOwnersRequestsLeaveOnlyFromTheCreatorOrAManager) {
    enter();
    // The first row names others as both creator and manager; the next two put the player in one
    // role at a time, so each is shown to be enough alone.
    const std::vector<RoleCase> cases = {
        {"a player", 1001, {1002}, false},
        {"the creator", kRigUin, {}, true},
        {"a manager", 1001, {kRigUin}, true},
    };
    const std::vector<int> ownerCmds = {kPause, kResume, kDisband, kSettings, kMembers, kOneMember};
    for (const auto& c : cases) {
        // The roles are changed on the live table between cases, so the permission has to be
        // looked up when a request is raised, not once on entering.
        desk()->creator_id = c.creator;
        desk()->manager_ids = c.managers;
        std::map<int, std::size_t> before;
        for (int cmd : ownerCmds) before[cmd] = requests(cmd);
        const std::size_t supplyBefore = requests(kSupply);
        bus().dispatch<ET::NET_PAUSE_DESK_REQ>();
        bus().dispatch<ET::NET_RESTART_DESK_REQ>();
        bus().dispatch<ET::NET_DISBAND_VOK_DESK_REQ>();
        bus().dispatch<ET::NET_SETTING_DESK_REQ>(SettingDeskReqArgs{});
        bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>();
        bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-1001"});
        // Raised last as a marker. It needs no role, so its arrival shows that requests are
        // getting through, and the absence of the others then means they were held back and not
        // merely late.
        bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{1});
        ASSERT_TRUE(received(kSupply, supplyBefore + 1)) << c.name << ": the supply information is anyone's";
        runFor(0.2);
        // Each command is compared with its own earlier count: one more when the role allows it,
        // none otherwise.
        for (int cmd : ownerCmds)
            EXPECT_EQ(requests(cmd) - before[cmd], c.sent ? 1u : 0u) << c.name << ", command " << cmd;
    }
}

struct ErrorCase {
    const char* name;
    std::function<void()> raise;
    int cmd;
    // Empty when the failure must pass without a toast.
    std::optional<std::string> toast;
};

TEST_F(DialogRequestsTest, AnErrorReplyToastsTheErrorTablesTextAndTheMemberRequestsNone) {
    // Code 1201 has a text in the error table loaded below and 1299 has none, so "resume" fails
    // without a toast although its command does report errors.
    const json failures = {{"8036", {{"ret", 1201}}}, {"8040", {{"ret", 1299}}}, {"8042", {{"ret", 1201}}},
                           {"8051", {{"ret", 1201}}}, {"8053", {{"ret", 1201}}}, {"8018", {{"ret", 1201}}},
                           {"160", {{"ret", 1201}}}};
    enter(failures, {{"creator_id", kRigUin}}, {{"error_list", {{{"id", 1201}, {"desc", "Not now."}}}}});
    registerProbe({"othergamer"});
    const std::vector<ErrorCase> cases = {
        {"pause", [this] { bus().dispatch<ET::NET_PAUSE_DESK_REQ>(); }, kPause, "Not now."},
        {"a code the table has no text for", [this] { bus().dispatch<ET::NET_RESTART_DESK_REQ>(); }, kResume,
         std::nullopt},
        {"supply information", [this] { bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{2}); }, kSupply,
         "Not now."},
        {"member list", [this] { bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>(); }, kMembers, std::nullopt},
        {"one member", [this] { bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-9"}); }, kOneMember,
         std::nullopt},
        {"expression",
         [this] {
             bus().dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{1001, 2});
         },
         kPhiz, "Not now."},
        {"player card: its own text",
         [this] {
             // The reply carries 1201 as well, yet the card shows its own text instead of the
             // table's "Not now.".
             open("othergamer", PlayerCardData{1001, std::nullopt});
         },
         kProfile, "Failed to load the player's profile."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, because the whole list is compared: an extra toast fails the case
        // as much as a missing one.
        toasts.clear();
        const std::size_t before = requests(c.cmd);
        c.raise();
        ASSERT_TRUE(received(c.cmd, before + 1)) << c.name;
        runFor(0.2);
        EXPECT_EQ(toastTexts(), c.toast ? std::vector<std::string>{*c.toast} : std::vector<std::string>{}) << c.name;
    }
    // The card opens before its reply and stays when the profile fails, so it is the one dialog
    // left.
    EXPECT_TRUE(shownDialogs() == std::vector<std::string>{"othergamer"})
        << "a failed request opens nothing" << dumpDialogs();
}

TEST_F(DialogRequestsTest, APlayerCardShowsTheCachedProfileThenTheReplyAndTheNextPlayerInTheSameCard) {
    // Taken in the order of the requests: Ann, Bo, Ann again with 550 instead of 500, Cy after
    // half a second, and last the player's own profile.
    const json profiles = {{"160",
                            {{{"message", {{"nick", "Ann"}, {"gold", 500}}}},
                             {{"message", {{"nick", "Bo"}, {"gold", 700}}}},
                             {{"message", {{"nick", "Ann"}, {"gold", 550}}}},
                             {{"delay", 0.5}, {"message", {{"nick", "Cy"}, {"gold", 10}}}},
                             {{"message", {{"nick", "rig"}, {"gold", 9000}}}}}}};
    enter(profiles);
    registerProbe({"othergamer", "mygamer"});
    ProbeDialog::built = 0;
    // Reduces each fill to player, whether it came from the cache, and gold, with -1 for gold that
    // is absent. A card that is not open gives an empty list.
    auto fills = [&](const std::string& name) {
        std::vector<std::tuple<std::int64_t, bool, std::int64_t>> out;
        if (auto card = dialog<ProbeDialog>(name))
            for (const auto& f : card->fills) out.emplace_back(f.uin, f.cached, f.gold.value_or(-1));
        return out;
    };
    using Fills = std::vector<std::tuple<std::int64_t, bool, std::int64_t>>;

    open("othergamer", PlayerCardData{1001, std::string("o-1001")});
    ASSERT_TRUE(received(kProfile, 1));
    runFor(0.1);
    EXPECT_EQ(fills("othergamer"), (Fills{{1001, false, 500}}));
    ASSERT_TRUE(rt->cache->otherUserInfos.getInfo(1001));
    // The reply holds only a nick and gold, so this openid was taken from the data the card was
    // opened with.
    EXPECT_EQ(rt->cache->otherUserInfos.getInfo(1001)->openid, "o-1001");

    open("othergamer", PlayerCardData{1002, std::string("o-1002")});
    ASSERT_TRUE(received(kProfile, 2));
    runFor(0.1);
    open("othergamer", PlayerCardData{1001, std::string("o-1001")});
    ASSERT_TRUE(received(kProfile, 3));
    runFor(0.1);
    EXPECT_EQ(ProbeDialog::built, 1) << "one card, refilled";
    // Four fills from three openings: the first sight of 1001 and of 1002 brings the reply alone,
    // while the return to 1001 shows the kept 500 at once and then the new 550.
    EXPECT_EQ(fills("othergamer"),
              (Fills{{1001, false, 500}, {1002, false, 700}, {1001, true, 500}, {1001, false, 550}}));
    EXPECT_EQ(rt->cache->otherUserInfos.getInfo(1001)->gold, 550) << "the reply replaces the cached profile";

    // A card closed before its reply is not opened again; the profile is still kept.
    close("othergamer");
    open("othergamer", PlayerCardData{1003, std::nullopt});
    close("othergamer");
    ASSERT_TRUE(received(kProfile, 4));
    // Longer than the reply's delay of 0.5 s, so it has arrived by the time the screen is checked.
    runFor(0.7);
    EXPECT_TRUE(shownDialogs().empty()) << dumpDialogs();
    EXPECT_TRUE(rt->cache->otherUserInfos.getInfo(1003));

    // My own card: my gold is up to date before the card shows the reply.
    open("mygamer", PlayerCardData{kRigUin, std::nullopt});
    ASSERT_TRUE(received(kProfile, 5));
    runFor(0.1);
    auto mine = dialog<ProbeDialog>("mygamer");
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->fills.size(), 1u);
    // The probe notes the player's gold at the moment it is filled, so updating the store after
    // the card would fail here even though the next check passed.
    EXPECT_EQ(mine->fills[0].myGoldThen, 9000);
    EXPECT_EQ(rt->cache->user.gold, 9000);
}

TEST_F(DialogRequestsTest, AFailedMemberListStillFillsTheOpenPanelWithTheLastListReceived) {
    // A list of two, then a failure, then a list of one.
    const json members = {
        {"8051",
         {{{"message", {{"user_perms", {{{"nick", "Ann"}, {"openid", "o-1"}}, {{"nick", "Bo"}, {"openid", "o-2"}}}}}}},
          {{"ret", 1201}},
          {{"message", {{"user_perms", {{{"nick", "Cy"}, {"openid", "o-3"}}}}}}}}}};
    enter(members, {{"creator_id", kRigUin}});
    registerProbe({"houseHolderMain"});
    open("houseHolderMain");
    auto panel = dialog<ProbeDialog>("houseHolderMain");
    using Lists = std::vector<std::vector<std::string>>;

    bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>();
    ASSERT_TRUE(received(kMembers, 1));
    runFor(0.1);
    // Another event, but the same request: it asks for the list again after an edit.
    bus().dispatch<ET::UPDATE_ADMIN_LISTVIEW>();
    ASSERT_TRUE(received(kMembers, 2));
    runFor(0.1);
    // The second entry repeats the first: on the failure the panel is filled from the store, which
    // the error has left as it was.
    EXPECT_EQ(panel->memberLists, (Lists{{"Ann", "Bo"}, {"Ann", "Bo"}}));
    EXPECT_TRUE(toasts.empty());

    close("houseHolderMain");
    bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>();
    ASSERT_TRUE(received(kMembers, 3));
    runFor(0.1);
    // The pointer taken earlier keeps the closed panel's record readable.
    EXPECT_EQ(panel->memberLists.size(), 2u) << "a closed panel gets nothing";
    ASSERT_EQ(rt->cache->admin.getAdminList().user_perms.size(), 1u) << "the store takes the reply all the same";
    EXPECT_EQ(rt->cache->admin.getAdminList().user_perms[0].nick, "Cy");
}

TEST_F(DialogRequestsTest, OneMembersPermissionsOpenThePermissionDialogFromTheReplyOrFromWhatWasKept) {
    const json one = {
        {"8053", {{{"message", {{"user_perms", {{"chat", 1}, {"sit", 0}, {"enter", 1}}}}}}, {{"ret", 1201}}}}};
    enter(one, {{"creator_id", kRigUin}});
    registerProbe({"vokadmin"});
    // A flag missing from the data reads -1. The cast takes a pointer, so data of another type
    // gives null and an empty result where a cast by value would throw.
    auto shownFlags = [&]() -> std::optional<std::tuple<std::string, int, int, int>> {
        auto d = dialog<ProbeDialog>("vokadmin");
        if (!d) return std::nullopt;
        const auto* data = std::any_cast<VokAdminData>(&d->data);
        if (!data) return std::nullopt;
        return std::make_tuple(data->openid.value_or(""), data->chat.value_or(-1), data->sit.value_or(-1),
                               data->enter.value_or(-1));
    };

    bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-1"});
    ASSERT_TRUE(received(kOneMember, 1));
    runFor(0.1);
    // The reply has only the three flags, so "o-1" must have been carried over from the request.
    EXPECT_EQ(shownFlags(), std::make_tuple(std::string("o-1"), 1, 0, 1));
    close("vokadmin");

    bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-2"});
    ASSERT_TRUE(received(kOneMember, 2));
    runFor(0.1);
    EXPECT_EQ(shownFlags(), std::nullopt) << "a member never fetched: nothing opens";
    EXPECT_TRUE(toasts.empty());

    // The refused request for "o-2" in between must not have replaced or cleared what was kept for
    // "o-1".
    bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{"o-1"});
    ASSERT_TRUE(received(kOneMember, 3));
    runFor(0.1);
    EXPECT_EQ(shownFlags(), std::make_tuple(std::string("o-1"), 1, 0, 1)) << "opened from the kept reply";
}

TEST_F(DialogRequestsTest, AThrownExpressionDimsTheOpenCardOnlyWhenTheServerTakesIt) {
    // The first expression is accepted and the second refused with 1201, whose text is the toast
    // expected at the end.
    enter({{"8018", {{{"message", json::object()}}, {{"ret", 1201}}}}, {"160", {{"message", {{"nick", "Ann"}}}}}}, {},
          {{"error_list", {{{"id", 1201}, {"desc", "Not enough gold."}}}}});
    registerProbe({"othergamer"});
    open("othergamer", PlayerCardData{1001, std::nullopt});
    auto card = dialog<ProbeDialog>("othergamer");
    bus().dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{1001, 3});
    ASSERT_TRUE(received(kPhiz, 1));
    runFor(0.1);
    EXPECT_EQ(card->dims, 1);
    bus().dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{1001, 3});
    ASSERT_TRUE(received(kPhiz, 2));
    runFor(0.1);
    // Still the one from the accepted expression: the refusal adds a toast but no dimming.
    EXPECT_EQ(card->dims, 1);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Not enough gold."});
}

TEST_F(DialogRequestsTest, TheRoomClockAndThePauseStateReachTheOpenDialogs) {
    enter();
    registerProbe({"houseHolderMain", "setting"});
    open("houseHolderMain");
    open("setting");
    // Slightly over two seconds, enough for two ticks of a clock that runs once a second.
    runFor(2.05);
    for (const char* name : {"houseHolderMain", "setting"}) {
        auto d = dialog<ProbeDialog>(name);
        ASSERT_GE(d->clocks.size(), 2u) << name << ": the table's clock ticks every second";
        EXPECT_EQ(d->clocks.back().size(), 8u) << d->clocks.back();
    }
    // Both dialogs hold the same last text, so one tick was relayed to each.
    EXPECT_EQ(dialog<ProbeDialog>("houseHolderMain")->clocks.back(), dialog<ProbeDialog>("setting")->clocks.back());

    push(8037, {{"immediate_effect", 1}, {"cm_data", {{"is_paused", 1}, {"remain_time", 3000}}}});
    push(8041, {{"cm_data", {{"is_paused", 0}, {"remain_time", 3000}}}});
    // The probe counts changes of state, not pauses alone, so a pause followed by a resume makes
    // two.
    EXPECT_EQ(dialog<ProbeDialog>("houseHolderMain")->pauses, 2) << "the pause and the resume";
    close("houseHolderMain");
    // With the panel closed there is nobody to tell, and the push must not bring it back.
    push(8037, {{"immediate_effect", 1}, {"cm_data", {{"is_paused", 1}, {"remain_time", 3000}}}});
    EXPECT_FALSE(dialog("houseHolderMain"));
}

}  // namespace
}  // namespace rarov::test
