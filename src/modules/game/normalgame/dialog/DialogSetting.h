// The in-table settings ("setting"): card face and table style (stored on OK), chat voice, sound
// effects and chat bubbles (stored at once), waiting for the big blind (sent at once, ordinary
// tables only), and the editor of the four quick-raise slots, each choice stored at once in the
// settings store through GlobalInfo, where the action panel reads them.
//
// The quick-raise editor refuses a value another slot already holds, compared by real value as
// text (a custom 50 % is the half-pot option). A custom value comes from a slider over the custom
// range or from a number typed in percent; with a range of one value the slider stands still.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class CheckBox;
class Layout;
class Text;
class TextField;
}  // namespace eng::ui

namespace rarov {

class DialogSetting : public DialogBase {
public:
    static constexpr const char* TAG = "DialogSetting";
    static constexpr int kRows = 11;
    static constexpr float kOpenScale = 0.6f;
    // A row's toggle is this much wider and higher than its check box.
    static constexpr float kToggleGrow = 30;
    static constexpr int add_bet_num = 4;
    static constexpr double kSliderStart = 0.8;
    static constexpr float kEditBoxDelay = 0.2f;
    static constexpr int kEditMaxLength = 4;

    // One row toggle: its row, whether it is on, and its kind (0 a choice, 1 an on/off row).
    struct RowToggle {
        int tag = 0;
        bool isSelected = false;
        int clicked_type = 0;
        std::shared_ptr<eng::ui::CheckBox> box;
        std::shared_ptr<eng::ui::Widget> area;
    };

    void handlerClick(int row);
    void okClick();
    void previewCard(int style);
    void remove() override;

    // ---- the quick-raise editor ----
    void selectSlot(int slot);
    void chooseOption(int cell);
    void resetSlots();
    void selectToPercentDelay(double p);
    // The custom fraction at a knob place, to whole percent.
    double caculateDelayPercent(double p) const;
    void confirmSlider();
    void cancelSlider();
    void onEditChanged(const std::string& text);
    void onEditReturn(const std::string& text);
    // The host keyboard's text: shown, then taken as a return.
    void onHostText(const std::string& text);

    int pokerStyleShown() const { return pokerStyle; }
    int tableStyleShown() const { return tableStyle; }
    bool rowOn(int row) const { return btn_list[row - 1].isSelected; }
    const RowToggle& toggle(int row) const { return btn_list[row - 1]; }
    int editedSlot() const { return cur_selected_index; }
    double sliderValue() const { return chipDelaySelected; }
    double knobPlace() const { return m_delaypercent; }
    std::shared_ptr<eng::ui::TextField> rateEditBox() const { return _rateBox; }
    // The visible one of the editor's three panels: "panel_custom_tip", "panel_bets_list" or
    // "panel_custom_slider".
    std::string visiblePanel() const;

protected:
    explicit DialogSetting(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initAni() override;
    void onCreated() override;
    void changUIStyle();
    void initLocalUITxt();
    std::shared_ptr<eng::ui::Widget> createBtn(int row);
    eng::ErrorOr<void> initBtns();
    void initBtnData();
    void setRowState(int row, bool on);
    void showTab(bool table);
    void hideWaitBBButton();

    eng::ErrorOr<void> initCustomBet();
    void addCustomHander();
    void initSelectBetList();
    eng::ErrorOr<void> delayTimeSlider();
    void setDelayLabelValue(bool force = false);
    void initTextField();
    void showPanel(const std::string& name);
    void showSlotLabel(int slot);
    // Whether a slot other than `slot` holds this real value.
    bool takenByOther(int slot, const std::string& realValue) const;
    void releaseHostKeyboard();

private:
    int pokerStyle = 0, tableStyle = 0, oldPokerStyle = 0, oldTableStyle = 0;
    int chatVoice = 1, gameEffect = 1, chatPop = 1, waitBB = 1;
    std::array<RowToggle, kRows> btn_list;

    int cur_selected_index = -1;
    double chipDelaySelected = kSliderStart;
    double m_delaypercent = 0;
    std::optional<int> _shownPercent;
    double _sliderMin = 0, _sliderMax = 0;
    float _trackStart = 0, _trackEnd = 0, _pressKnobX = 0, _pressTouchX = 0;
    bool _gridBuilt = false;
    bool _hooksHeld = false;

    std::shared_ptr<eng::ui::Widget> panel_custom_tip, panel_bets_list, panel_custom_slider, btn_slider, panel_touch;
    std::shared_ptr<eng::ui::Widget> panel_room, panel_table, btn_room, btn_table, img_table;
    std::shared_ptr<eng::ui::Text> lbl_rate;
    std::shared_ptr<eng::ui::Widget> tf_rate;
    std::shared_ptr<eng::ui::TextField> _rateBox;
    std::array<std::shared_ptr<eng::ui::Widget>, add_bet_num> add_bet;
    std::shared_ptr<eng::ui::Button> btn_ok, btn_cancel;
};

}  // namespace rarov
