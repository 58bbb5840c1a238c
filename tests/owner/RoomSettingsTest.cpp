// The room settings at a real table: the two buy-in sliders snapping to their lists (a current
// value off the list starts on the nearer entry, up at half way), the warning when the maximum is
// not above the minimum, the extension steps with their prices in coins or diamonds, OK gated by
// change and balance, and the request body as the server decodes it.
#include <gtest/gtest.h>

#include <limits>

#include "cache/Cache.h"
#include "common/GameConstants.h"
#include "modules/game/normalgame/dialog/HouseHolderSet.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using json = nlohmann::json;
// The number of the request that OK sends. SetUp gives its reply under the text key "8038", which
// has to stay equal to it.
constexpr int kSetting = 8038;
using H = HouseHolderSet;

// Everything a settings dialog starts from. The defaults are a quiet room: both current values are
// on their lists, the maximum is above the minimum and the balance covers every step in coins, so
// a test changes only the fields it is about.
struct Room {
    std::vector<std::int64_t> mins = {100, 200, 400};
    std::vector<std::int64_t> maxs = {1000, 2000, 4000};
    std::int64_t min = 200, max = 2000;
    // delay_type, delay_hours, multi_small_blind
    std::vector<std::array<int, 3>> sheet = {{1, 0, 0}, {2, 1, 10}, {3, 2, 30}};
    int costType = GC::GAME_USE_MONEY_TYPE_COIN;
    std::int64_t smallBlind = 50;
    // The price of half an hour, so the two hours of the last sheet entry cost 2 x 2 x 10 = 40
    // diamonds.
    std::int64_t diamondPrice = 10;
    std::int64_t gold = 50000, diamonds = 100;
};

// Enters one room for the whole test and writes a Room into it at each opening. The tests then tap
// the tracks and read the outcome from the dialog or from the request body.
class RoomSettingsTest : public OwnerRig {
protected:
    void SetUp() override {
        OwnerRig::SetUp();
        // The two authority flags are set differently, 1 and 0, so that a request body with the
        // two exchanged would not match.
        enter({{"8038", {{"message", json::object()}}}},
              {{"creator_id", kRigUin}, {"need_buyin_authority", 1}, {"need_enter_authority", 0}});
    }
    // Closes the old dialog, writes the Room into the desk, its configuration and the user's
    // balance, and only then dispatches the opening, because the dialog takes its starting values
    // from there.
    void openSettings(const Room& r) {
        close("houseHolderSet");
        auto& conf = *desk()->normalRoomConfig;
        conf.carry_min_conf = r.mins;
        conf.carry_max_conf = r.maxs;
        conf.small_blind = r.smallBlind;
        conf.delay_cost_diamond = r.diamondPrice;
        desk()->carry_min = r.min;
        desk()->carry_max = r.max;
        desk()->author_cost_type = r.costType;
        // Emptied first, or the steps of the previous opening would stay and three entries would
        // become six.
        desk()->deskdelay_sheets.clear();
        for (const auto& row : r.sheet) desk()->deskdelay_sheets.push_back({row[0], row[1], row[2]});
        rt->cache->user.gold = r.gold;
        rt->cache->user.diamond_amount = r.diamonds;
        DialogOpenParams p;
        p.name = "houseHolderSet";
        p.remainTime = "01:00:00";
        rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(p);
        ASSERT_TRUE(settings()) << dumpDialogs();
    }
    std::shared_ptr<H> settings() const { return dialog<H>("houseHolderSet"); }
    // A tap on a slider's track at a fraction of the way.
    void tapTrack(const std::string& panelName, double f) {
        auto panel = find("houseHolderSet", panelName);
        auto start = findIn("houseHolderSet", panelName, "point_slider_start");
        auto end = findIn("houseHolderSet", panelName, "point_slider_end");
        const float x = start->getPositionX() + static_cast<float>(f) * (end->getPositionX() - start->getPositionX());
        tapAt(panel->convertToWorldSpace({x, start->getPositionY()}));
    }
    // The reverse of tapTrack: where the knob stands as a fraction of the track, 0 at the start
    // and 1 at the end.
    float knobPlace(const std::string& panelName) {
        auto start = findIn("houseHolderSet", panelName, "point_slider_start");
        auto end = findIn("houseHolderSet", panelName, "point_slider_end");
        return (findIn("houseHolderSet", panelName, "btn_slider1")->getPositionX() - start->getPositionX()) /
               (end->getPositionX() - start->getPositionX());
    }
    std::string price() const { return shownIn("houseHolderSet", "lbl_textspend"); }
    bool priceRed() const { return sameColor(find("houseHolderSet", "lbl_textspend")->getColor(), {227, 23, 13}); }
    bool warned() const { return onScreen(find("houseHolderSet", "lbl_warn_tips")); }
    // Taps OK and returns the body of the request it caused. The count taken before the tap keeps
    // an older request from being mistaken for the new one; with no new request the result is a
    // null json, which equals none of the expected bodies.
    json sent() {
        const std::size_t before = requests(kSetting);
        tap(find("houseHolderSet", "btn_ok"));
        EXPECT_TRUE(runUntil([&] { return requests(kSetting) > before; }, 2));
        return requests(kSetting) > before ? bodies(kSetting).back() : json();
    }
};

// The list is 100, 200, 400. 149 is 49 from 100 and 51 from 200, so it goes down; 150 is 50 from
// both and goes up; 50 lies below the list and takes its first entry.
TEST_F(RoomSettingsTest, ACurrentValueOffItsListStartsOnTheNearerEntryAndCountsAsAChange) {
    struct Case {
        const char* name;
        std::int64_t min;
        std::int64_t shownMin;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"on its list", 200, 200, false},           {"149 is nearer 100", 149, 100, true},
        {"150, half way, goes up", 150, 200, true}, {"151 goes up", 151, 200, true},
        {"below the list", 50, 100, true},
    };
    for (const auto& c : cases) {
        Room r;
        r.min = c.min;
        openSettings(r);
        EXPECT_EQ(settings()->chipSelected(H::CARRY_MIN_INDEX), c.shownMin) << c.name;
        EXPECT_EQ(shown(findIn("houseHolderSet", "panel_min_multi", "lbl_cur_carry")), std::to_string(c.shownMin))
            << c.name;
        // The knob stands by value and not by position in the list: 200 is (200 - 100) / 300, a
        // third of the way, although it is the middle entry.
        EXPECT_NEAR(knobPlace("panel_min_multi"), (c.shownMin - 100) / 300.0, 1e-3) << c.name;
        // OK is enabled without a tap when the starting entry differs from the room's own value,
        // since sending it would change the room.
        EXPECT_EQ(settings()->isSureEnabled(), c.ok) << c.name;
    }
    shot("room_settings");
}

// The maximum's list runs from 100 to 2000 and so reaches below the minimum. The warning and OK
// are followed through one dialog, so every step builds on the taps before it.
TEST_F(RoomSettingsTest, TapsSnapToTheListAndAMaximumNotAboveTheMinimumWarnsAndDisablesOK) {
    Room r;
    r.maxs = {100, 200, 2000};
    openSettings(r);
    EXPECT_FALSE(warned());
    tapTrack("panel_min_multi", 1.0);  // 400
    EXPECT_EQ(settings()->chipSelected(H::CARRY_MIN_INDEX), 400);
    EXPECT_TRUE(settings()->isSureEnabled());
    // 0.02 of the way is 100 + 0.02 x 1900 = 138, which is nearest to 100.
    tapTrack("panel_max_multi", 0.02);  // 100: below the minimum
    EXPECT_EQ(settings()->chipSelected(H::CARRY_MAX_INDEX), 100);
    EXPECT_TRUE(warned());
    EXPECT_FALSE(settings()->isSureEnabled());
    tapTrack("panel_2", 0.5);  // an extension does not lift the rule
    EXPECT_EQ(settings()->delayStep(), 2);
    EXPECT_FALSE(settings()->isSureEnabled());
    // 0.06 of the way is 100 + 0.06 x 1900 = 214 and snaps to 200. That would pass against the
    // room's own lists, but the minimum was moved to 400 above.
    tapTrack("panel_max_multi", 0.06);  // 200: still below 400
    EXPECT_TRUE(warned());
    // 2000 is above 400 again, and the moved minimum and the extension still count as changes, so
    // OK comes back.
    tapTrack("panel_max_multi", 1.0);
    EXPECT_FALSE(warned());
    EXPECT_TRUE(settings()->isSureEnabled());
}

// With the range untouched, choosing the third step is the only change. Its sheet entry asks for
// 30 small blinds, 30 x 50 = 1500 coins.
TEST_F(RoomSettingsTest, AnExtensionAloneIsAChangeAndTheRequestCarriesTheRangeUnchanged) {
    openSettings(Room{});
    EXPECT_FALSE(settings()->isSureEnabled()) << "nothing changed yet";
    EXPECT_EQ(price(), "0");
    tapTrack("panel_2", 1.0);
    EXPECT_EQ(settings()->delayStep(), 3);
    EXPECT_EQ(price(), "1500") << "30 small blinds of 50";
    EXPECT_FALSE(priceRed());
    EXPECT_TRUE(settings()->isSureEnabled());
    // Amounts travel as text, the step as a number and the flags as true or false, although the
    // room holds them as 1 and 0. The range is sent even when it is unchanged.
    EXPECT_EQ(sent(), json({{"carry_min", "200"},
                            {"carry_max", "2000"},
                            {"buy_type", 3},
                            {"buy_gold", "1500"},
                            {"cost_diamond", "0"},
                            {"need_buyin_authority", true},
                            {"need_enter_authority", false}}));
    EXPECT_FALSE(dialog("houseHolderSet"));
}

// The price may use up the whole balance: 1500 coins or 40 diamonds are enough, one less is not.
// Only the currency of the room counts, so 100000 coins do not help with 39 diamonds.
TEST_F(RoomSettingsTest, AnExtensionAboveTheBalanceIsRedAndDisablesOKEvenWithTheRangeChanged) {
    struct Case {
        const char* name;
        int costType;
        std::int64_t gold, diamonds;
        std::string price;
        bool red;
    };
    const std::vector<Case> cases = {
        {"coins short", GC::GAME_USE_MONEY_TYPE_COIN, 1499, 0, "1500", true},
        {"coins enough", GC::GAME_USE_MONEY_TYPE_COIN, 1500, 0, "1500", false},
        {"diamonds: 2 h at 10 a half hour", GC::GAME_USE_MONEY_TYPE_DIAMOND, 0, 40, "40", false},
        {"diamonds short", GC::GAME_USE_MONEY_TYPE_DIAMOND, 100000, 39, "40", true},
        {"another currency: no price", GC::GAME_USE_MONEY_TYPE_TICKET, 0, 0, "0", false},
    };
    for (const auto& c : cases) {
        Room r;
        r.costType = c.costType;
        r.gold = c.gold;
        r.diamonds = c.diamonds;
        openSettings(r);
        // A valid change of the range, so that a disabled OK can only come from the balance.
        tapTrack("panel_min_multi", 0.0);  // 100: a change
        tapTrack("panel_2", 1.0);
        EXPECT_EQ(price(), c.price) << c.name;
        EXPECT_EQ(priceRed(), c.red) << c.name;
        EXPECT_EQ(settings()->isSureEnabled(), !c.red) << c.name;
        const auto body = settings()->requestBody();
        // Only the field of the room's own currency carries the price; in the third currency both
        // stay 0 and OK is enabled with no balance at all.
        EXPECT_EQ(body.buy_gold, c.costType == GC::GAME_USE_MONEY_TYPE_COIN ? 1500 : 0) << c.name;
        EXPECT_EQ(body.cost_diamond, c.costType == GC::GAME_USE_MONEY_TYPE_DIAMOND ? 40 : 0) << c.name;
    }
}

// 30 times half of the 64-bit range does not fit, nor does the distance from -kTop to 100, which
// is kTop + 100. The price must stop at the largest amount its text shows, and the slider must
// still find its entries.
TEST_F(RoomSettingsTest, PricesAndListsAtTheEndsOfTheRangeShowHeldAmountsAndStillSnap) {
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        int costType;
        std::string price;
    };
    // Blinds and prices whose products do not fit 64 bits, and a list spanning all of them.
    const std::vector<Case> cases = {
        {"coins: 30 small blinds of half the range", GC::GAME_USE_MONEY_TYPE_COIN, "9999.9T"},
        {"diamonds: 2 h at half the range a half hour", GC::GAME_USE_MONEY_TYPE_DIAMOND, "9999999999999999"},
    };
    for (const auto& c : cases) {
        Room r;
        r.costType = c.costType;
        r.smallBlind = kTop / 2;
        r.diamondPrice = kTop / 2;
        r.mins = {-kTop, 100};
        r.min = 100;
        openSettings(r);
        tapTrack("panel_2", 1.0);
        EXPECT_EQ(price(), c.price) << c.name;
        EXPECT_TRUE(priceRed()) << c.name << ": no balance covers it";
        EXPECT_FALSE(settings()->isSureEnabled()) << c.name;
        // The end of the track has to give the last entry, 100, even though the span between the
        // entries cannot be held in 64 bits.
        tapTrack("panel_min_multi", 1.0);
        EXPECT_EQ(settings()->requestBody().carry_min, 100) << c.name << ": the end of the track is the last entry";
    }
}

// With one entry the span is 300 - 300 = 0, so no fraction can be worked out from the values. The
// knob is expected at the end of the track, before and after a tap near its start.
TEST_F(RoomSettingsTest, AOneEntryListStandsAtTheEndAndTapsChangeNothing) {
    Room r;
    r.mins = {300};
    r.min = 300;
    openSettings(r);
    EXPECT_EQ(settings()->chipSelected(H::CARRY_MIN_INDEX), 300);
    EXPECT_NEAR(knobPlace("panel_min_multi"), 1.0, 1e-3);
    tapTrack("panel_min_multi", 0.1);
    EXPECT_EQ(settings()->chipSelected(H::CARRY_MIN_INDEX), 300);
    EXPECT_NEAR(knobPlace("panel_min_multi"), 1.0, 1e-3);
}

// Both sheets leave the dialog on step 1 wherever the track is tapped. The bodies differ in one
// point: without an entry there is no buy_gold at all, with one entry it is "0".
TEST_F(RoomSettingsTest, AnEmptyOrOneEntrySheetOffersNoStepAndBuysTypeOne) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> sheet;
        std::size_t labels;
        json body;
    };
    const std::vector<Case> cases = {
        {"empty",
         {},
         0,
         {{"carry_min", "100"},
          {"carry_max", "2000"},
          {"buy_type", 1},
          {"cost_diamond", "0"},
          {"need_buyin_authority", true},
          {"need_enter_authority", false}}},
        {"one entry",
         {{1, 0, 0}},
         1,
         {{"carry_min", "100"},
          {"carry_max", "2000"},
          {"buy_type", 1},
          {"buy_gold", "0"},
          {"cost_diamond", "0"},
          {"need_buyin_authority", true},
          {"need_enter_authority", false}}},
    };
    for (const auto& c : cases) {
        Room r;
        r.sheet = c.sheet;
        openSettings(r);
        EXPECT_EQ(settings()->delaySteps(), static_cast<int>(c.sheet.size())) << c.name;
        // The first label exists only when the sheet has an entry to name.
        EXPECT_EQ(findIn("houseHolderSet", "panel_2", "lbl_delay_1") != nullptr, c.labels == 1) << c.name;
        tapTrack("panel_2", 0.9);
        EXPECT_EQ(settings()->delayStep(), 1) << c.name;
        // Changes the minimum from 200 to 100, because without a change OK stays disabled and
        // nothing would be sent.
        tapTrack("panel_min_multi", 0.0);
        EXPECT_EQ(sent(), c.body) << c.name;
    }
}

// The labels come from the hours of the sheet, 0, 1 and 2, and not from the step numbers 1, 2 and
// 3.
TEST_F(RoomSettingsTest, TheStepLabelsNameTheHoursAndTheChosenOneIsLarger) {
    openSettings(Room{});
    std::vector<std::string> labels;
    for (int i = 1; i <= 3; ++i)
        labels.push_back(shown(findIn("houseHolderSet", "panel_2", "lbl_delay_" + std::to_string(i))));
    EXPECT_EQ(labels, (std::vector<std::string>{"0h", "1h", "2h"}));
    // The middle of a track with three steps is step 2, whose label then has size 26 against 20
    // for the first.
    tapTrack("panel_2", 0.5);
    auto l2 = findIn<eng::ui::Text>("houseHolderSet", "panel_2", "lbl_delay_2");
    auto l1 = findIn<eng::ui::Text>("houseHolderSet", "panel_2", "lbl_delay_1");
    EXPECT_EQ(l2->getFontSize(), 26);
    EXPECT_EQ(l1->getFontSize(), 20);
    // The step rounds at hundredths: 0.75 of the way is 2.5 steps, which stays on step 2.
    EXPECT_EQ(settings()->caculateDelayPercent(0.75), 2);
    // 0.755 of the way is 1 + 2 x 0.755 = 2.51, just past the half, and so goes up to step 3.
    EXPECT_EQ(settings()->caculateDelayPercent(0.755), 3);
}

}  // namespace
}  // namespace rarov::test
