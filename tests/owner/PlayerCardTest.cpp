// The player cards at a real table: the name block by remark and description, the statistics mask
// of a group's room, the voice signature's length, the paid expressions by who is seated, the fill
// from the cache and then from the reply, the remark notice for this card only, the manager button
// for the room's creator and managers only, and my own card.
#include <gtest/gtest.h>

#include "cache/Cache.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/ListView.h"
#include "modules/game/normalgame/dialog/GamerInDeskMy.h"
#include "owner/OwnerRig.h"
#include "support/HttpTestServer.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;
// Player cards are opened against scripted server replies, and their widgets, outgoing requests
// and cached data are compared with what each reply should produce. enterRoom installs the
// replies; openCard opens a card, waits for its profile request and lets the reply in. Tests with
// a table of cases queue one reply per case, so the order and number of openings must match the
// queue. Role and group are switched by writing to the desk's fields, mostly before the card
// opens.
constexpr std::int64_t kAnn = 1001;
// These must agree with the text keys in enterRoom, under which the replies are scripted. Opening
// a card asks for kProfile; a thrown expression and the manager button send the other two.
constexpr int kProfile = 160, kPhiz = 8018, kOneMember = 8053;

// The ratios are exact binary fractions, so they can be compared as the plain texts 0.25, 0.5 and
// 0.125.
json profile(const json& extra = json::object()) {
    json m = {{"nick", "ann"},          {"sex", 1},
              {"user_play_times", 120}, {"ruchi_ratio", 0.25},
              {"ruchi_win_ratio", 0.5}, {"tanpai_ratio", 0.125},
              {"gold", 7000},           {"expressions", {{{"id", 1}, {"price", 2}}, {{"id", 5}, {"price", 10}}}}};
    // Fields are replaced whole at the top level: an extra gold of 5 changes gold alone, while an
    // extra expressions list would replace both entries.
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return m;
}
json reply(const json& extra = json::object(), double delay = 0) {
    json r = {{"message", profile(extra)}};
    // Left out unless positive, so an ordinary reply carries no delay entry at all.
    if (delay > 0) r["delay"] = delay;
    return r;
}

class PlayerCardTest : public OwnerRig {
protected:
    // The replies may be a single reply or an array with one for each opening of a card.
    void enterRoom(const json& replies, const json& desk = json::object(), const std::vector<Seated>& players = {}) {
        json all = {{"160", replies},
                    {"8018", {{"message", json::object()}}},
                    {"8053", {{"message", {{"user_perms", {{"chat", 1}, {"sit", 1}, {"enter", 1}}}}}}}};
        enter(all, desk, json::object(), players);
    }
    // Opens the card and lets the reply in.
    void openCard(std::int64_t uin = kAnn, const std::string& name = "othergamer", double wait = 0.3) {
        // Counted before opening, so the wait below ends only on this card's own request and not
        // on one left from an earlier opening.
        const std::size_t asked = requests(kProfile);
        open(name, PlayerCardData{uin, "o" + std::to_string(uin)});
        ASSERT_TRUE(dialog(name)) << dumpDialogs();
        ASSERT_TRUE(runUntil([&] { return requests(kProfile) > asked; }, 2));
        // The request having gone out does not mean the reply is in; this wait lets it arrive and
        // fill the card.
        runFor(wait);
    }
    std::shared_ptr<GamerInDeskOther> card() const { return dialog<GamerInDeskOther>("othergamer"); }
    std::string at(const std::string& w) const { return shownIn("othergamer", w); }
    // A hidden parent or a missing widget also counts as not visible.
    bool visible(const std::string& w) const { return onScreen(find("othergamer", w)); }
    std::vector<std::string> statistics(const std::string& name = "othergamer") const {
        std::vector<std::string> out;
        // This order gives 120, 0.25, 0.5, 0.125 for the default profile: user_play_times,
        // ruchi_ratio, ruchi_win_ratio, tanpai_ratio.
        for (const char* w : {"lbl_total_num", "lbl_in_num", "lbl_win_num", "lbl_max_win_num"})
            out.push_back(shownIn(name, w));
        return out;
    }
};

TEST_F(PlayerCardTest, TheNameBlockShowsTheRemarkTheNickTheIdAndTheDescriptionAsSet) {
    struct Case {
        const char* name;
        json fields;
        std::string line1;
        std::string line2;  // empty: hidden
        std::string desc;   // empty: hidden
    };
    // The second line depends on both fields: with neither it is the ID alone, with a remark it
    // gains the nickname, and with only a description it is hidden.
    const std::vector<Case> cases = {
        {"neither", json::object(), "ann", "ID: o1001", ""},
        {"a remark", {{"remark", "Annie"}}, "Annie", "Nickname: ann  ID: o1001", ""},
        {"a description", {{"remark_desc", "plays loose"}}, "ann", "", "plays loose"},
        {"both",
         {{"remark", "Annie"}, {"remark_desc", "plays loose"}},
         "Annie",
         "Nickname: ann  ID: o1001",
         "plays loose"},
        {"long ones are cut",
         {{"nick", "abcdefghijklmnopqrstuvwxyz"}, {"remark", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
         "ABCDEFGHIJ..",
         "",
         ""},
    };
    // Queued in table order, because the rows are told apart only by which opening they are.
    json replies = json::array();
    for (const auto& c : cases) replies.push_back(reply(c.fields));
    enterRoom(replies);
    for (const auto& c : cases) {
        // Every row shows the same player, so from the second row on the card can first fill from
        // the previous row's cached profile. The checks rely on openCard having waited for the new
        // reply.
        openCard();
        // This row requires only that both lines contain the dots, so its line1 and line2 are not
        // compared and the exact cutting point is left open.
        if (std::string(c.name) == "long ones are cut") {
            EXPECT_NE(at("lbl_beizhu").find(".."), std::string::npos) << c.name;
            EXPECT_NE(at("lbl_nick").find(".."), std::string::npos) << c.name << ": the nick is cut too";
        } else {
            EXPECT_EQ(at("lbl_beizhu"), c.line1) << c.name;
            EXPECT_EQ(visible("lbl_nick"), !c.line2.empty()) << c.name;
            if (!c.line2.empty()) {
                EXPECT_EQ(at("lbl_nick"), c.line2) << c.name;
            }
            EXPECT_EQ(visible("lbl_tips2"), !c.desc.empty()) << c.name;
            if (!c.desc.empty()) {
                EXPECT_EQ(at("lbl_tips2"), c.desc) << c.name;
            }
        }
        EXPECT_TRUE(visible("img_sex")) << c.name;
        if (std::string(c.name) == "both") shot("player_card_other");
        close("othergamer");
    }
}

TEST_F(PlayerCardTest, StatisticsAreMaskedOnlyInAGroupsRoomThatAsksForItAndNotForItsManagers) {
    struct Case {
        const char* name;
        // No group and group 0 are separate rows because both have to count as being outside a
        // group.
        std::optional<std::int64_t> group;
        json fields;
        bool masked;
    };
    const std::vector<Case> cases = {
        {"a group's room with show_stat 1", 55, {{"show_stat", 1}}, true},
        {"show_stat 0", 55, {{"show_stat", 0}}, false},
        {"outside any group", std::nullopt, {{"show_stat", 1}}, false},
        {"group id 0", 0, {{"show_stat", 1}}, false},
        {"I manage the group", 55, {{"show_stat", 1}, {"club_manager_uins", {7, kRigUin}}}, false},
    };
    json replies = json::array();
    for (const auto& c : cases) replies.push_back(reply(c.fields));
    enterRoom(replies);
    for (const auto& c : cases) {
        // Set before the card opens, since the group takes part in deciding whether the reply
        // masks the figures.
        desk()->group_id = c.group;
        openCard();
        const std::vector<std::string> want =
            c.masked ? std::vector<std::string>(4, "--") : std::vector<std::string>{"120", "0.25", "0.5", "0.125"};
        EXPECT_EQ(statistics(), want) << c.name;
        close("othergamer");
    }
}

// While the signature plays, its button gives way to the three wave pictures in turn, and comes
// back when the clip's seconds are over.
TEST_F(PlayerCardTest, APlayingSignatureShowsTheWavesInTurnInTheButtonsPlaceUntilItEnds) {
    // Declared before the server, so it is destroyed after it and the served directory outlives
    // its user.
    test::TempDir dir;
    HttpTestServer http{dir.path() / "http"};
    std::string error;
    ASSERT_TRUE(http.start(error)) << error;
    enterRoom(json::array({reply({{"voice_url", http.url("/file/v.amr?voice_time=2")}})}));
    openCard();
    auto voice = find<eng::ui::Button>("othergamer", "btn_voice");
    ASSERT_TRUE(voice && voice->getParent());
    // The wave sprite is looked up afresh on each call among the button's siblings, by its texture
    // path. Null means no waves are showing.
    const auto waves = [&]() -> std::shared_ptr<eng::Sprite> {
        for (const auto& child : voice->getParent()->getChildren()) {
            auto s = std::dynamic_pointer_cast<eng::Sprite>(child);
            if (s && s->getTexture() && s->getTexture()->getPath().find("img_play_voice2_") != std::string::npos)
                return s;
        }
        return nullptr;
    };
    tap(voice);
    // The button stays until the clip has been fetched, so its disappearance marks the start of
    // playing.
    ASSERT_TRUE(runUntil([&] { return !voice->isVisible(); }, 5)) << "the clip was not fetched";
    EXPECT_FALSE(voice->isTouchEnabled());
    std::vector<std::string> seen;
    // Sixteen looks 0.1 apart span 1.5. Seeing 1, 2, 3 and 1 again in that time, and no second 2,
    // means each picture stays for roughly 0.4 to 0.5.
    for (int i = 0; i < 16; ++i) {
        auto w = waves();
        ASSERT_TRUE(w) << "no waves at step " << i;
        EXPECT_EQ(w->getPosition(), voice->getPosition());
        const std::string& path = w->getTexture()->getPath();
        // A path ending in img_play_voice2_3.png leaves 3.png, the part after the last underscore.
        const std::string frame = path.substr(path.rfind('_') + 1);
        // Repeats of the same picture are folded, so the list records changes and not looks.
        if (seen.empty() || seen.back() != frame) seen.push_back(frame);
        runFor(0.1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1.png", "2.png", "3.png", "1.png"}));
    // With the 1.6 already spent in the loop this makes 3.6, past both the 2 in the address and
    // the 3 that a card displays for it.
    runFor(2.0);
    EXPECT_FALSE(waves()) << "the waves outlive the clip";
    EXPECT_TRUE(voice->isVisible());
    EXPECT_TRUE(voice->isTouchEnabled());
}

TEST_F(PlayerCardTest, TheVoiceSignatureShowsTheLengthAfterItsMarkerPlusOne) {
    struct Case {
        const char* name;
        json fields;
        std::optional<int> seconds;
    };
    // The plus one applies only to a positive length: 4 gives 5, but 0 gives no length at all and
    // not 1.
    const std::vector<Case> cases = {
        {"no clip", json::object(), std::nullopt},
        {"no marker", {{"voice_url", "http://127.0.0.1:1/v.amr"}}, std::nullopt},
        {"a length of 0", {{"voice_url", "http://127.0.0.1:1/v.amr?voice_time=0"}}, std::nullopt},
        {"not a number", {{"voice_url", "http://127.0.0.1:1/v.amr?voice_time=x"}}, std::nullopt},
        {"4 seconds", {{"voice_url", "http://127.0.0.1:1/v.amr?voice_time=4"}}, 5},
    };
    json replies = json::array();
    for (const auto& c : cases) replies.push_back(reply(c.fields));
    enterRoom(replies);
    for (const auto& c : cases) {
        openCard();
        auto voice = find<eng::ui::Button>("othergamer", "btn_voice");
        EXPECT_EQ(card()->voiceSeconds(), c.seconds) << c.name;
        // Without a usable length the button stays in place at a fifth of full opacity and takes
        // no touch.
        EXPECT_EQ(voice->getOpacity(), c.seconds ? 255 : 51) << c.name;
        EXPECT_EQ(voice->isTouchEnabled(), c.seconds.has_value()) << c.name;
        EXPECT_EQ(visible("label_time"), c.seconds.has_value()) << c.name;
        if (c.seconds) {
            EXPECT_EQ(at("label_time"), "5\"") << c.name;
        }
        close("othergamer");
    }
}

TEST_F(PlayerCardTest, PaidExpressionsAreUsableOnlyWhileBothOfUsSitAndATapThrowsOne) {
    struct Case {
        const char* name;
        std::vector<Seated> players;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"I stand", {{kAnn, 1, "ann"}}, false},
        {"both seated", {{kAnn, 1, "ann"}, {kRigUin, 0, "me"}}, true},
    };
    for (const auto& c : cases) {
        // Who is seated is fixed on entering, so each case needs an entry of its own.
        enterRoom(reply(), json::object(), c.players);
        openCard();
        auto list = find<eng::ui::ListView>("othergamer", "phiz_listview");
        // One item for each of the profile's two expressions; the assert also guards the access to
        // the second item below.
        ASSERT_EQ(list->getItems().size(), 2u) << c.name;
        for (const auto& item : list->getItems()) {
            EXPECT_EQ(item->isTouchEnabled(), c.enabled) << c.name;
            auto price = std::dynamic_pointer_cast<eng::ui::Text>(eng::ui::findWidget(item, "lbl_price"));
            EXPECT_TRUE(
                sameColor(price->getColor(), c.enabled ? eng::Color3B{33, 239, 252} : eng::Color3B{131, 162, 164}));
        }
        EXPECT_EQ(shown(eng::ui::findWidget(list->getItems()[1], "lbl_price")), "10") << "the profile's own price";
        // The second item is tapped so that the request must carry id 5, which a card always
        // sending the first entry would get wrong.
        tap(list->getItems()[1]);
        runFor(0.3);
        if (c.enabled) {
            ASSERT_EQ(requests(kPhiz), 1u) << c.name;
            // The player goes out as text and the expression as a number, and the comparison holds
            // both to that.
            EXPECT_EQ(bodies(kPhiz)[0], json({{"to_uin", std::to_string(kAnn)}, {"expression_id", 5}}));
            EXPECT_EQ(find("othergamer", "dialog_bg_9scale")->getParent()->getOpacity(), 125)
                << "the card fades for the throw";
        } else {
            EXPECT_EQ(requests(kPhiz), 0u) << c.name;
        }
        // A new table resets the request counts, so the next case can expect exactly 1 or 0. It
        // also runs after the last case, leaving the test library a live table for its own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerCardTest, ACardShowsTheCacheFirstAndTheReplyMayThenMaskAndOfferTheRemark) {
    // The second reply is held back by 1.0, which leaves time to read the card while it has only
    // the cache to show.
    enterRoom({reply(), reply({{"can_remark", 1}, {"show_stat", 1}}, 1.0)});
    // The group is there from the first opening, yet nothing is masked until a reply brings
    // show_stat, so the later masking comes from the reply.
    desk()->group_id = 55;
    openCard();
    close("othergamer");
    EXPECT_TRUE(rt->cache->otherUserInfos.getInfo(kAnn)) << "the reply is cached";
    // Opened directly and not through openCard, which would also wait for the request and a
    // further 0.3.
    open("othergamer", PlayerCardData{kAnn, "o1001"});
    runFor(0.1);
    EXPECT_EQ(at("lbl_beizhu"), "ann") << "filled from the cache at once";
    EXPECT_EQ(statistics(), (std::vector<std::string>{"120", "0.25", "0.5", "0.125"}));
    // The cached profile came without can_remark, so the button has to wait for the second reply.
    EXPECT_FALSE(visible("btn_beizhu"));
    // Together with the 0.1 above this makes 1.3, past the reply's delay of 1.0.
    runFor(1.2);
    EXPECT_EQ(statistics(), std::vector<std::string>(4, "--")) << "the reply masks them";
    EXPECT_TRUE(visible("btn_beizhu"));
    EXPECT_TRUE(usable(find("othergamer", "btn_beizhu")));
    // The remark button hands the card's player to the editor.
    tap(find("othergamer", "btn_beizhu"));
    ASSERT_TRUE(dialog("remark_set"));
}

TEST_F(PlayerCardTest, ARemarkNoticeRedrawsTheCardOfItsPlayerOnly) {
    enterRoom(reply());
    openCard();
    EXPECT_FALSE(visible("lbl_tips2"));
    RemarkNickArgs other;
    other.uin = 4242;
    other.remark_name = "someone else";
    other.remark_desc = "not ann";
    // Nothing runs between the dispatch and the checks, so any redraw has to happen inside the
    // dispatch itself.
    rt->zt.event.dispatch<ET::UPDATE_USERINFO_NICK>(other);
    EXPECT_EQ(at("lbl_beizhu"), "ann");
    EXPECT_FALSE(visible("lbl_tips2"));
    RemarkNickArgs mine;
    // The notice gives a description and an empty remark, so the description line has to appear
    // without a remark beside it.
    mine.uin = kAnn;
    mine.remark_name = "";
    mine.remark_desc = "calls a lot";
    rt->zt.event.dispatch<ET::UPDATE_USERINFO_NICK>(mine);
    EXPECT_TRUE(visible("lbl_tips2")) << "the description line appears at once";
    EXPECT_EQ(at("lbl_tips2"), "calls a lot");
    // Closing the card gives the events up.
    close("othergamer");
    // hasEvent asks about the event as a whole, so this also requires that no other listener for
    // it is left.
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::UPDATE_USERINFO_NICK));
}

TEST_F(PlayerCardTest, TheManagerButtonIsShownAndWorksOnlyForTheRoomsCreatorAndManagers) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> creator;
        std::vector<std::int64_t> managers;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the creator", kRigUin, {}, true},
        {"a manager", 7, {kRigUin}, true},
        {"a player", 7, {}, false},
    };
    // Five openings follow: one for each of the three cases and two after the loop.
    enterRoom({reply(), reply(), reply(), reply(), reply()});
    // Request counts run on through the whole test, so each tap is checked against the total so
    // far plus one.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        desk()->creator_id = c.creator;
        desk()->manager_ids = c.managers;
        openCard();
        EXPECT_EQ(visible("btn_friendadmin"), c.shown) << c.name;
        if (c.shown) {
            tap(find("othergamer", "btn_friendadmin"));
            ASSERT_TRUE(runUntil([&] { return requests(kOneMember) == sent + 1; }, 2)) << c.name;
            ++sent;
            EXPECT_EQ(bodies(kOneMember).back(), json({{"openid", "o1001"}}));
        }
        // Closes everything and not just the card, so that whatever the tap opened is gone before
        // the next case.
        close("all");
    }
    // The managers push redraws an open card: made a manager, the button shows; unmade, it goes.
    close("all");
    desk()->creator_id = 7;
    desk()->manager_ids = std::vector<std::int64_t>{};
    openCard();
    EXPECT_FALSE(visible("btn_friendadmin"));
    // The role now changes by push and not by writing to the desk, because it is the push that has
    // to redraw the open card.
    push(8103, {{"manager_ids", {kRigUin}}});
    runFor(0.2);
    EXPECT_TRUE(visible("btn_friendadmin"));
    // A push without manager_ids has to count as an empty list, and not as leaving the managers
    // unchanged.
    push(8103, json::object());
    runFor(0.2);
    EXPECT_FALSE(visible("btn_friendadmin"));
    close("all");
    // No longer a manager while the card is open: the tap is refused.
    desk()->creator_id = kRigUin;
    openCard();
    // Written without a push, so the card is not told and still offers its button. The tap itself
    // has to check the role again.
    desk()->creator_id = 7;
    tap(find("othergamer", "btn_friendadmin"));
    runFor(0.5);
    // Still the two requests from the creator's and the manager's taps in the loop.
    EXPECT_EQ(requests(kOneMember), sent);
}

TEST_F(PlayerCardTest, MyCardShowsMyRemarkOrNickMyIdGoldAndDiamondsAndNoExpressions) {
    // The second reply has no diamond_amount, which is how the later opening comes to show 0.
    enterRoom({{{"message", profile({{"nick", "rig"}, {"gold", 123456}, {"diamond_amount", 78}})}},
               {{"message", profile({{"nick", "rig"}, {"gold", 5}})}}});
    openCard(kRigUin, "mygamer");
    auto mine = dialog<GamerInDeskMy>("mygamer");
    ASSERT_TRUE(mine);
    EXPECT_EQ(shownIn("mygamer", "lbl_nick"), "rig");
    EXPECT_EQ(shownIn("mygamer", "lbl_ID"), "ID: o20110042");
    // The amount is cut and not rounded: 123456 is 123.456 thousand, which would round to 123.5K.
    EXPECT_EQ(shownIn("mygamer", "lbl_gold"), "123.4K");
    EXPECT_EQ(shownIn("mygamer", "lbl_diamond"), "78");
    EXPECT_EQ(statistics("mygamer"), (std::vector<std::string>{"120", "0.25", "0.5", "0.125"}));
    // The cache keeps the full number; only the label is shortened.
    EXPECT_EQ(rt->cache->user.gold, 123456) << "my own profile updates my gold";
    shot("player_card_mine");
    close("mygamer");
    // A remark I keep on myself names the card; diamonds absent read 0.
    rt->cache->FriendInfo.updateRemarkMap(std::string("o20110042"), std::string("me, myself"));
    openCard(kRigUin, "mygamer");
    EXPECT_EQ(shownIn("mygamer", "lbl_nick"), "me, myself");
    EXPECT_EQ(shownIn("mygamer", "lbl_diamond"), "0");
}

}  // namespace
}  // namespace rarov::test
