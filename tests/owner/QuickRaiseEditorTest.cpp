// The quick-raise slot editor of the settings at a real table: options refused when another slot
// holds the same real value (the edited slot not compared with itself), reset to the default
// marker, the custom slider opening at 80 % with its rounding, a custom 50 % stored as the
// half-pot option, the number entry's rules, and what the settings store holds afterwards (read
// with the sqlite3 command) and the action panel reads through GlobalInfo.
#include <gtest/gtest.h>

#include "cache/Cache.h"
#include "common/GameConstants.h"
#include "eng/ui/TextField.h"
#include "modules/game/normalgame/dialog/DialogSetting.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
namespace V = GC::CUSTOM_ADD_BET_VALUE;

// Cells of the option grid.
constexpr int kHalf = 1, kMin = 2, kThird = 4, kSlider = 9;

class QuickRaiseEditorTest : public OwnerRig {
protected:
    void SetUp() override {
        OwnerRig::SetUp();
        enter();
        openSettings();
    }
    std::shared_ptr<DialogSetting> settings() const { return dialog<DialogSetting>("setting"); }
    void openSettings() {
        close("setting");
        open("setting");
        ASSERT_TRUE(settings()) << dumpDialogs();
        runFor(0.3);  // the number entry is placed a moment after opening
    }
    void slot(int i) { tap(find("setting", "add_bet_" + std::to_string(i))); }
    void cell(int n) { tap(find("setting", "bet_cell_" + std::to_string(n))); }
    std::string label(int i) const { return shown(findIn("setting", "add_bet_" + std::to_string(i), "add_bet_txt")); }
    std::string real(int i) const { return rt->cache->GlobalInfo.getRealCustomAddBetByIndex(i); }
    std::string rate() const { return shownIn("setting", "lbl_rate"); }
    // Types a number into the custom entry and presses return.
    void enterNumber(const std::string& digits) {
        auto box = settings()->rateEditBox();
        ASSERT_TRUE(box);
        box->attachWithIME();
        box->insertText(digits);
        box->returnKey();
    }
    void confirm() { tap(find("setting", "btn_slider_comfirm")); }
    std::string same() const { return text("custom_bet_same_vale_tip"); }
};

TEST_F(QuickRaiseEditorTest, TheTipShowsFirstAndATapOnASlotOpensTheGridForIt) {
    EXPECT_EQ(settings()->visiblePanel(), "panel_custom_tip");
    // On entry the desk filled the defaults in: the labels name their options.
    EXPECT_EQ(label(1), text("custom_one_of_three_pot_1"));
    EXPECT_EQ(label(2), text("custom_one_in_two_pot_1"));
    slot(3);
    EXPECT_EQ(settings()->editedSlot(), 3);
    EXPECT_EQ(settings()->visiblePanel(), "panel_bets_list");
    auto index = findIn("setting", "add_bet_3", "add_bet_index");
    EXPECT_TRUE(sameColor(index->getColor(), {77, 169, 255}));
    EXPECT_TRUE(sameColor(findIn("setting", "add_bet_1", "add_bet_index")->getColor(), {106, 150, 188}));
    shot("quick_raise_grid");
}

TEST_F(QuickRaiseEditorTest, AnOptionAnotherSlotHoldsIsRefusedAndTheEditedSlotIsNotComparedWithItself) {
    struct Step {
        int slot;
        int cell;
        bool accepted;
    };
    // Slots hold 1/3, 1/2, 2/3 and 1x pot.
    const std::vector<Step> steps = {
        {1, kHalf, false},                                       // slot 2 has half the pot
        {2, kHalf, true},                                        // slot 2 itself: accepted again
        {1, kMin, true},   {3, kMin, false}, {3, kThird, true},  // 1/3 left slot 1 a step ago
    };
    for (const auto& s : steps) {
        toasts.clear();
        const std::string before = real(s.slot);
        slot(s.slot);
        cell(s.cell);
        EXPECT_EQ(toastTexts(), s.accepted ? std::vector<std::string>{} : std::vector<std::string>{same()})
            << "slot " << s.slot << " cell " << s.cell;
        if (!s.accepted) {
            EXPECT_EQ(real(s.slot), before);
        }
    }
    EXPECT_EQ(real(1), V::MIN_BET);
    EXPECT_EQ(label(1), text("custom_min_add_1"));
    EXPECT_EQ(stored("float_add_bet_1"), V::MIN_BET);
    EXPECT_EQ(stored("bool_add_bet_1"), "0") << "set in the editor, not a default";
}

TEST_F(QuickRaiseEditorTest, AfterAResetEverySlotHoldsTheMarkerAndTakesPartAsTheMarker) {
    tap(find("setting", "btn_reset"));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(real(i), V::DEFAULT) << i;
        EXPECT_EQ(stored("float_add_bet_" + std::to_string(i)), V::DEFAULT) << i;
        EXPECT_EQ(stored("bool_add_bet_" + std::to_string(i)), "0") << i;
    }
    EXPECT_EQ(label(2), text("bet_one_in_two_pot")) << "the default label of the slot";
    EXPECT_EQ(settings()->visiblePanel(), "panel_custom_tip") << "the panel stays as it was";
    slot(1);
    cell(kHalf);
    EXPECT_TRUE(toasts.empty()) << "slot 2 shows the half pot but holds the marker";
    EXPECT_EQ(real(1), V::ONE_OF_TWO);
}

TEST_F(QuickRaiseEditorTest, TheCustomSliderOpensAt80AndAConfirmedValueIsStoredAsAPercentage) {
    slot(2);
    cell(kSlider);
    EXPECT_EQ(settings()->visiblePanel(), "panel_custom_slider");
    EXPECT_NEAR(settings()->sliderValue(), 0.8, 1e-9);
    EXPECT_EQ(rate(), "80" + text("custom_bet_input_foramt"));
    shot("quick_raise_slider");
    confirm();
    EXPECT_EQ(settings()->visiblePanel(), "panel_bets_list");
    EXPECT_EQ(stored("float_add_bet_2"), "80");
    EXPECT_EQ(stored("bool_add_bet_2"), "0");
    EXPECT_EQ(real(2), "0.8") << "what the action panel reads";
    EXPECT_EQ(label(2), "80" + text("custom_slider_str"));
    // The same custom value for another slot is refused by its real value.
    slot(3);
    cell(kSlider);
    confirm();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{same()});
    EXPECT_EQ(real(3), "0.67");
    // Moved and cancelled: nothing stored, and the slider opens at 80 % again.
    cell(kSlider);
    enterNumber("30");
    EXPECT_NEAR(settings()->sliderValue(), 0.3, 1e-9);
    tap(find("setting", "btn_slider_cancel"));
    EXPECT_EQ(real(3), "0.67");
    cell(kSlider);
    EXPECT_NEAR(settings()->sliderValue(), 0.8, 1e-9);
}

TEST_F(QuickRaiseEditorTest, ACustomHalfIsTheHalfPotOptionAndAThirdCollidesWithTheOneThirdSlot) {
    struct Case {
        const char* name;
        int slot;
        std::string typed;
        bool accepted;
        std::string storedValue;
    };
    const std::vector<Case> cases = {
        {"50 % while slot 2 holds the half", 4, "50", false, "1"},
        {"33 % is one third as real value", 4, "33", false, "1"},
        {"50 % for slot 2 itself", 2, "50", true, V::ONE_OF_TWO},
        {"29 %", 4, "29", true, "29"},
    };
    for (const auto& c : cases) {
        toasts.clear();
        slot(c.slot);
        cell(kSlider);
        enterNumber(c.typed);
        confirm();
        EXPECT_EQ(toasts.empty(), c.accepted) << c.name;
        EXPECT_EQ(stored("float_add_bet_" + std::to_string(c.slot)), c.storedValue) << c.name;
    }
    EXPECT_EQ(real(4), "0.29");
    EXPECT_EQ(label(2), text("custom_one_in_two_pot_1")) << "a custom half shows the half-pot option";
}

TEST_F(QuickRaiseEditorTest, TheSliderRoundsToWholePercentsHalfwayDown) {
    struct Case {
        double percent;  // where the knob stands, in percent of the pot
        double value;
    };
    const double span = (GC::CUSTOM_ADD_BET_VALUE_MAX - GC::CUSTOM_ADD_BET_VALUE_MIN) / 100.0;
    const double min = GC::CUSTOM_ADD_BET_VALUE_MIN / 100.0;
    for (const Case c :
         {Case{76.5, 0.76}, Case{76.51, 0.77}, Case{76.49, 0.76}, Case{10, 0.1}, Case{200, 2.0}, Case{-5, 0.1}}) {
        const double p = (c.percent / 100.0 - min) / span;
        EXPECT_NEAR(settings()->caculateDelayPercent(std::clamp(p, 0.0, 1.0)), c.value, 1e-9) << c.percent;
    }
    // The knob stands where the finger put it, not on the whole percent.
    slot(1);
    cell(kSlider);
    settings()->selectToPercentDelay(0.35);
    EXPECT_NEAR(settings()->knobPlace(), 0.35, 1e-9);
    EXPECT_EQ(rate(), "76" + text("custom_bet_input_foramt"));
}

TEST_F(QuickRaiseEditorTest, TheNumberEntryTakesDigitsWithinTheRangeOnly) {
    slot(1);
    cell(kSlider);
    struct Case {
        const char* name;
        std::string typed;
        std::string toast;  // empty: none
        double value;
    };
    const std::vector<Case> cases = {
        {"within the range", "25", "", 0.25},
        {"above it", "300", "custom_bet_input_tip1", 0.25},
        {"below it", "5", "custom_bet_input_tip1", 0.25},
        {"the upper bound", "200", "", 2.0},
    };
    for (const auto& c : cases) {
        toasts.clear();
        enterNumber(c.typed);
        EXPECT_EQ(toastTexts(), c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{text(c.toast)})
            << c.name;
        EXPECT_NEAR(settings()->sliderValue(), c.value, 1e-9) << c.name;
        EXPECT_EQ(settings()->rateEditBox()->getString(), "") << c.name << ": the box is emptied";
    }
    EXPECT_EQ(rate(), "200" + text("custom_bet_input_foramt"));
    // Deleting the last digit, and a letter, are refused as they are typed.
    auto box = settings()->rateEditBox();
    toasts.clear();
    box->attachWithIME();
    box->insertText("7");
    box->deleteBackward();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{text("custom_bet_input_tip")});
    box->insertText("1a");
    EXPECT_EQ(toastTexts().size(), 2u);
    box->setString("");
    box->insertText("12345");
    EXPECT_EQ(box->getString(), "1234") << "four characters at most";
    // The host's keyboard reports its text through the same rules.
    toasts.clear();
    ASSERT_TRUE(platform->sendKeyboardText("40"));
    EXPECT_NEAR(settings()->sliderValue(), 0.4, 1e-9);
    ASSERT_TRUE(platform->sendKeyboardText("4x"));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{text("custom_bet_input_tip")});
    close("setting");
    EXPECT_FALSE(platform->sendKeyboardText("40")) << "released with the dialog";
}

}  // namespace
}  // namespace rarov::test
