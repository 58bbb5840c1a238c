// The tournament's rebuy and add-on window ("mtt_purchase"). It opens by itself when the server
// stands me up to wait for a purchase (or I come back while such a wait runs), with a countdown
// on its OK button that closes it without a word to the server at 0; or from the menu, without
// one.
//
// The price is the one the dealing server charges (chips::purchasePrice of the kind's gold and
// the room's service rate): the text, the balance panel and the test whether OK buys or opens the
// host's shop all use it. OK and Skip send their request and close at once; the purchase reply
// arrives after the window is gone and goes to the desk it was asked at.
//
// While open it holds two refresh events: the remaining purchases (MTT_REBUY_ADDON_REMAIN_UPDATE)
// and my gold or diamonds (MTT_REBUY_ADDON_CHARGE_UPDATE), so a top-up lets the next OK buy.
// An automatic window takes background taps on its touch panel, so only its buttons and its
// countdown close it; a window opened by hand closes on a background tap as any dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "common/TableEventArgs.h"
#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class RichText;
class Text;
}  // namespace eng::ui

namespace rarov {

class MTTDialogPurchase : public DialogBase {
public:
    static constexpr const char* TAG = "MTTDialogPurchase";
    static constexpr const char* kName = "mtt_purchase";
    static constexpr std::uint8_t kDisabledOpacity = 51;
    // The main text's colour where its markup gives none, and the tips'.
    static constexpr eng::Color3B kTxtColor{230, 230, 230};
    static constexpr eng::Color3B kTipsColor{153, 153, 153};
    // The tag of the countdown's repeating action on the timer node.
    static constexpr int kTimerTag = 1;

    // OK: buys when the purchase is free or my balance covers it, else opens the host's shop.
    void okClicked();
    void requestBuy();
    void requestCancelBuy();
    void startTimer();
    void stopTimer();
    // MTT_REBUY_ADDON_REMAIN_UPDATE: the OK button and the remaining line follow the desk.
    void updateRebuyAddonRemainTimes();
    // MTT_REBUY_ADDON_CHARGE_UPDATE: price, balance and the balance panel again.
    void chargeUpdate();
    void remove() override;

    const MttPurchaseData& data() const { return _data; }
    bool isRebuy() const;
    int remainingSeconds() const { return _seconds; }
    std::int64_t price() const { return _price; }
    std::int64_t balance() const { return _balance; }
    bool isFree() const { return _price <= 0; }
    int remainingPurchases() const;

    // The ratio of two chip amounts written short (1.5, 2, 0.25); "--" when `of` is 0 or less.
    static std::string shortRatio(std::int64_t amount, std::int64_t of);

protected:
    explicit MTTDialogPurchase(const DialogOpenParams& params);
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void changeStyle() override;
    void updateUI();

private:
    // Price, balance and free mark of the kind, from the room and my account now.
    void updateCharge();
    void updateOkState();
    void updateCoinPanel();
    void writeOkTitle();
    void tick();
    std::string title() const;
    // `rich` anew with the runs of a colour-run text; runs without a colour take `colour`.
    static void fillRich(eng::ui::RichText& rich, const std::string& text, eng::Color3B colour, const std::string& font,
                         float size);

    MttPurchaseData _data;
    int _seconds = 0;
    std::int64_t _price = 0;
    std::int64_t _balance = 0;
    std::shared_ptr<eng::Node> _timerNode;

    std::shared_ptr<eng::ui::Button> btn_ok, btn_cancel;
    std::shared_ptr<eng::ui::Text> lbl_title, lbl_txt, lbl_remain_time, lbl_info, lbl_tips, lbl_name1, lbl_name2,
        lbl_own_coin, lbl_use_coin;
    std::shared_ptr<eng::ui::Widget> pan_coin, panel_content, panel_touch;
    std::shared_ptr<eng::ui::RichText> _richTxt, _richTips;
};

}  // namespace rarov
