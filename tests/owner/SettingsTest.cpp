// The in-table settings at a real table: the switches stored at once (read back with the sqlite3
// command), the styles only on OK and in the order card then table, Cancel keeping the switches,
// the card preview stored at once and kept by a later OK, row 11 on the ordinary table only, and
// the first state read from the settings store.
#include <gtest/gtest.h>

#include "cache/Cache.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "modules/game/normalgame/dialog/DialogSetting.h"
#include "music/MusicPlayer.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

class SettingsTest : public OwnerRig {
protected:
    void SetUp() override {
        OwnerRig::SetUp();
        enter();
    }
    std::shared_ptr<DialogSetting> settings() const { return dialog<DialogSetting>("setting"); }
    void openSettings() {
        close("setting");
        open("setting");
        ASSERT_TRUE(settings()) << dumpDialogs();
    }
    void tapRow(int row) { tap(settings()->toggle(row).area); }
    void showTable() { tap(find("setting", "btn_table")); }
    // What the styles announce, in order; the registry's own handlers stand aside for it.
    std::vector<std::string> announced;
    void watchStyles() {
        rt->zt.event.on<ET::TABLE_POKER_CHANGE_CARD>([this] { announced.push_back("card"); });
        rt->zt.event.on<ET::TABLE_POKER_CHANGE_TABLE>([this] { announced.push_back("table"); });
    }
};

TEST_F(SettingsTest, TheThreeSwitchesAreStoredAtOnceAndSurviveCancel) {
    openSettings();
    shot("settings_room");
    struct Step {
        int row;
        const char* key;
        std::string value;
    };
    // Chat voice and sound effects store "off"; chat bubbles store "on".
    const std::vector<Step> steps = {
        {8, "is_chat_effects_enabled", "1"},
        {9, "is_effects_enabled", "1"},
        {10, "is_chat_pop_effects_enabled", "0"},
        {8, "is_chat_effects_enabled", "0"},
    };
    for (const auto& s : steps) {
        tapRow(s.row);
        EXPECT_EQ(stored(s.key), s.value) << "row " << s.row;
        EXPECT_EQ(shownIn("setting", "lbl_txt_" + std::to_string(s.row)),
                  text(settings()->rowOn(s.row) ? "householder_open" : "householder_close"));
    }
    tap(find("setting", "btn_cancel"));
    EXPECT_FALSE(settings());
    EXPECT_EQ(stored("is_effects_enabled"), "1");
    EXPECT_TRUE(rt->musicPlayer->getChatPopEnabled() == false);
    openSettings();
    EXPECT_FALSE(settings()->rowOn(9)) << "the next dialog starts from the store";
    EXPECT_FALSE(settings()->rowOn(10));
    EXPECT_TRUE(settings()->rowOn(8));
}

TEST_F(SettingsTest, StylesAreStoredOnlyOnOKTheCardFirstAndATapOnTheChosenRowChangesNothing) {
    watchStyles();
    openSettings();
    showTable();
    shot("settings_table");
    EXPECT_TRUE(settings()->rowOn(1));
    EXPECT_TRUE(settings()->rowOn(4));
    tapRow(4);
    EXPECT_TRUE(settings()->rowOn(4)) << "a chosen row stays chosen";
    tapRow(6);
    tapRow(3);
    EXPECT_FALSE(settings()->rowOn(4));
    EXPECT_FALSE(settings()->rowOn(1));
    EXPECT_EQ(stored("int_game_table_style"), "(none)") << "nothing before OK";
    tap(find("setting", "btn_ok"));
    EXPECT_EQ(announced, (std::vector<std::string>{"card", "table"}));
    EXPECT_EQ(stored("int_game_poker_style"), "2");
    EXPECT_EQ(stored("int_game_table_style"), "2");
    // OK without a change announces nothing.
    announced.clear();
    openSettings();
    tap(find("setting", "btn_ok"));
    EXPECT_TRUE(announced.empty());
    // A change and Cancel: nothing stored.
    openSettings();
    showTable();
    tapRow(7);
    tap(find("setting", "btn_cancel"));
    EXPECT_EQ(stored("int_game_table_style"), "2");
    EXPECT_TRUE(announced.empty());
}

TEST_F(SettingsTest, ACardPreviewIsStoredAtOnceAndALaterOKKeepsIt) {
    watchStyles();
    openSettings();
    showTable();
    tap(find("setting", "img_poker_1"));
    EXPECT_EQ(announced, std::vector<std::string>{"card"});
    EXPECT_EQ(stored("int_game_poker_style"), std::to_string(GAME_POKER_STYLE::WHITE_COLOUR));
    EXPECT_TRUE(settings()->rowOn(1)) << "the rows do not move";
    tap(find("setting", "btn_ok"));
    EXPECT_EQ(announced, std::vector<std::string>{"card"}) << "OK announces no card style of its own";
    EXPECT_EQ(stored("int_game_poker_style"), std::to_string(GAME_POKER_STYLE::WHITE_COLOUR)) << "the preview is kept";
    // A row chosen after a preview is what OK stores.
    announced.clear();
    openSettings();
    showTable();
    tap(find("setting", "img_poker_0"));
    tapRow(2);
    tap(find("setting", "btn_ok"));
    EXPECT_EQ(announced, (std::vector<std::string>{"card", "card"}));
    EXPECT_EQ(stored("int_game_poker_style"), "1");
}

TEST_F(SettingsTest, WaitingForTheBigBlindIsSentAtOnceAndOfferedOnlyOnTheOrdinaryTable) {
    std::vector<std::optional<int>> sent;
    rt->zt.event.on<ET::CHOSE_IS_NEW_HAND_BLIND>([&](const NewHandBlindArgs& a) { sent.push_back(a.handtype); });
    desk()->novice_join_type = GC::NEW_HAND_STATUS::NEW_BLIND;
    openSettings();
    EXPECT_FALSE(settings()->rowOn(11));
    EXPECT_TRUE(onScreen(find("setting", "lbl_title_11")));
    tapRow(11);
    tapRow(11);
    EXPECT_EQ(sent, (std::vector<std::optional<int>>{GC::NEW_HAND_STATUS::BIG_BLIND, GC::NEW_HAND_STATUS::NEW_BLIND}));
    desk()->game_type = GC::GAME_TYPE_UNION_OMAHA_HALL;
    openSettings();
    for (const char* w : {"lbl_title_11", "lbl_txt_11"}) EXPECT_FALSE(onScreen(find("setting", w))) << w;
    EXPECT_FALSE(onScreen(settings()->toggle(11).area));
    tapRow(9);
    EXPECT_EQ(stored("is_effects_enabled"), "1") << "the other rows work as usual";
}

TEST_F(SettingsTest, TheFirstStateIsReadFromTheStore) {
    rt->keyValueStore->setIntegerForKey(SK::INT_GAME_TABLE_STYLE, 3);
    rt->keyValueStore->setIntegerForKey(SK::INT_GAME_POKER_STYLE, 9);  // out of range: the default
    rt->keyValueStore->setBoolForKey(SK::IS_EFFECTS_ENABLED, true);
    rt->keyValueStore->flush();
    rt->musicPlayer->setEffectsEnabledChat(MusicPlayer::Sound::Off);
    openSettings();
    EXPECT_TRUE(settings()->rowOn(7));
    EXPECT_TRUE(settings()->rowOn(1));
    EXPECT_FALSE(settings()->rowOn(8));
    EXPECT_FALSE(settings()->rowOn(9));
    EXPECT_TRUE(settings()->rowOn(10));
    EXPECT_EQ(stored("int_game_poker_style"), "0") << "the out-of-range style is written back as the default";
}

}  // namespace
}  // namespace rarov::test
