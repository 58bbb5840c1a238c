// The room settings ("houseHolderSet"), opened from the room panel: the minimum and the maximum
// buy-in, each a knob that jumps between the entries of the room's list, and a time extension
// chosen by steps of the room's extension sheet, priced in coins or diamonds. OK hands one
// settings request to the dialog manager and closes this dialog and the room panel at once; the
// server's settings push then changes the room for every player.
//
// OK is usable only for a change (another minimum or maximum, or an extension) whose price the
// player can pay and whose maximum lies above the minimum; the red price and the warning say why
// not. A one-entry list or sheet has nothing to divide: its knob stands still.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/Math.h"
#include "modules/game/normalgame/dialog/DialogBase.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace rarov {

class HouseHolderSet : public DialogBase, public GameLeftTimeDialog {
public:
    static constexpr const char* TAG = "HouseHolderSet";
    static constexpr int CARRY_MIN_INDEX = 1;
    static constexpr int CARRY_MAX_INDEX = 2;

    // One buy-in slider: its list, range and track.
    struct CarrySlider {
        std::vector<std::int64_t> list;
        std::int64_t carryMin = 0;
        std::int64_t carryMax = 0;
        std::int64_t carryOff = 0;
        float startX = 0;
        float endX = 0;
        float pressKnobX = 0;
        float pressTouchX = 0;
        std::shared_ptr<eng::ui::Widget> panel, knob, touch;
        std::shared_ptr<eng::ui::Text> value;
    };

    // ---- GameLeftTimeDialog ----
    void updateGameLeftTime(const std::string& text) override;

    void sureHandler();
    // Places a buy-in slider at p (0 to 1) and takes the entry it snaps to.
    void selectToPercentRed(int index, double p);
    // The entry a buy-in slider snaps to at p.
    std::int64_t caculatePercent(int index, double p) const;
    // The extension step at p, and the knob placed there.
    int caculateDelayPercent(double p) const;
    void selectToPercentDelay(double p);

    std::int64_t chipSelected(int index) const { return index == CARRY_MIN_INDEX ? chipSelected1 : chipSelected2; }
    int delayStep() const { return chipDelaySelected; }
    bool isSureEnabled() const;
    SettingDeskReqArgs requestBody() const;
    const CarrySlider& slider(int index) const { return index == CARRY_MIN_INDEX ? _min : _max; }
    int delaySteps() const { return static_cast<int>(delayTimeType.size()); }

protected:
    explicit HouseHolderSet(const DialogOpenParams& params);
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void onCreated() override;

    void initData();
    void initEvent();
    eng::ErrorOr<void> dragInSlider(int index, const char* panelName);
    eng::ErrorOr<void> delayTimeSlider();
    void setDelaySheets();
    void setDelayLabelValue();
    void setLabelValue(int index);
    void checkSuerBtnEnabled();
    void initLocalUITxt();
    // The step's price in the room's currency, and whether the player's balance falls short of it.
    std::optional<std::int64_t> stepPrice(int step) const;
    bool priceTooHigh() const;
    float trackX(const eng::Node& knob, eng::Vec2 world) const;
    float delayPlace(int step) const;

private:
    CarrySlider& sliderOf(int index) { return index == CARRY_MIN_INDEX ? _min : _max; }

    std::optional<std::string> remainTime;
    std::string masterName;
    std::int64_t ori_min = 0, ori_max = 0;
    std::optional<int> ori_buyin, ori_enter;
    std::int64_t smallBlind = 0, delayCostDiamond = 0;
    int costType = 0;
    std::int64_t chipSelected1 = 0, chipSelected2 = 0;
    CarrySlider _min, _max;

    // The extension sheet by step (index 0 is step 1).
    std::vector<std::int64_t> delaySpendRule, delaySpendDiamond;
    std::vector<int> delayTimeType;
    std::vector<std::shared_ptr<eng::ui::Text>> delayLabels;
    int chipDelaySelected = 1;
    float delayStartX = 0, delayEndX = 0, delayPressKnobX = 0, delayPressTouchX = 0;
    std::shared_ptr<eng::ui::Widget> delayKnob, delayTouch;

    std::shared_ptr<eng::ui::Button> btn_ok, btn_cancel;
    std::shared_ptr<eng::ui::Text> lbl_textspend, lbl_textcoin, label_counttime;
    std::shared_ptr<eng::ui::Widget> lbl_warn_tips;
};

}  // namespace rarov
