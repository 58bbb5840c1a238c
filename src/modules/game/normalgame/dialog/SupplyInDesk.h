// Buying chips at the table ("supply"): a knob along a track picks an amount inside the room's
// carry range, snapped to the room's buy-in list; the dialog shows what the amount costs in gold
// and the service fee on it, and OK hands the exchange to the table controller
// (NET_EXCAHNGE_CHIPS_REQ). It never talks to the server itself: the manager fetches the supply
// information for it (GET_SUPPLY_CHIPS_INFO, flag 1), once when it opens and again after every
// gold change (REFRESH_USER_GOLD, whose handler it holds while open).
//
// Until that information arrives (and again from a gold refresh until its answer) knob, track
// and OK take no touches. OK is enabled only for an amount the player's gold and the server's
// largest supplement allow; without a buy-in list or a chips rate it stays disabled, and the
// dialog shows the carry range alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/Seat.h"
#include "eng/Math.h"
#include "modules/game/normalgame/dialog/DialogBase.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"

namespace eng::ui {
class Button;
class ImageView;
class Layout;
class Text;
}  // namespace eng::ui

namespace rarov {

class SupplyInDesk : public DialogBase, public SupplyInfoDialog {
public:
    static constexpr const char* TAG = "SupplyInDesk";
    static constexpr float kOpenScale = 0.6f;
    static constexpr std::uint8_t kDisabledOpacity = 51;
    // Between a row's title and its amount.
    static constexpr float kRowGap = 5;
    // Between the cost and the fee line.
    static constexpr float kFeeGap = 12;
    // Around the gold block's texts inside its background.
    static constexpr float kGoldPadding = 24;

    // ---- SupplyInfoDialog ----
    void updateWithData(const google::protobuf::Message& supplyInfo) override;

    void refreshUserGold();
    // The knob fraction of the buy-in entry nearest to `fraction` along the track (halfway goes
    // up); 1 when the carry range is a single amount.
    double caculatePercent(double fraction) const;
    // Puts the knob at `fraction` and selects the entry the snap gives for it.
    void selectToPercent(double fraction);
    void dealClick();

    // What the dialog holds now.
    std::int64_t selectedAmount() const { return _selected; }
    double knobFraction() const { return _fraction; }
    bool isWaiting() const { return _waiting; }
    bool isOkEnabled() const;
    const std::optional<SeatPlace>& seat() const { return _seat; }

protected:
    explicit SupplyInDesk(const DialogOpenParams& params);
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void initAni() override;
    void onCreated() override;
    void remove() override;

    void initSliderData();
    void setActionEnable(bool enabled);
    void setOkEnabled(bool enabled);
    void updateFee();
    void updateGold();
    void updateCarryNum();
    // The buy-in entry the snap gives for a fraction; the carry minimum without a list.
    std::int64_t snappedAmount(double fraction) const;
    double fractionOf(std::int64_t amount) const;
    // A touch place in the track's space.
    float trackX(eng::Vec2 world) const;

private:
    // The room, read once when the dialog is built.
    std::int64_t _carryMin = 0;
    std::int64_t _carryMax = 0;
    std::vector<std::int64_t> _buyins;
    std::optional<double> _chipsRate;
    double _serviceRate = 0;
    std::optional<SeatPlace> _seat;
    // The selection.
    std::int64_t _selected = 0;
    double _fraction = 0;
    bool _waiting = true;
    // From the supply information.
    std::optional<std::int64_t> _userGold;
    std::optional<std::int64_t> _maxSupplement;
    // The track, in the knob's parent's space.
    float _trackStart = 0;
    float _trackLength = 0;
    float _pressKnobX = 0;
    float _pressTouchX = 0;

    std::shared_ptr<eng::ui::Text> lbl_title, lbl_gold_title, lbl_gold, lbl_carry_num_title, lbl_carry_num;
    std::shared_ptr<eng::ui::Text> lbl_use_gold_title, lbl_use_gold, lbl_server, lbl_carry_min, lbl_carry_limit,
        lbl_prompt;
    std::shared_ptr<eng::ui::Widget> img_golg_bg, img_dialog_inner_bg, panel_switch, bar_select;
    std::shared_ptr<eng::ui::Widget> pan_slider_start, pan_slider_end;
    std::shared_ptr<eng::ui::Button> btn_slider, btn_ok;
};

}  // namespace rarov
