// My controls for a turn on a table view: the action panel (on "my_bnt_layer" of
// `jsonGameOperate`), the pre-select toggles (on "other_button" of `jsonOtherOperate`), both made
// at their first use, and the time-extension button; with the turn's flags they read (my panel is
// up, the fold's confirmation was shown, an extension is pending, the Omaha pot limit). The
// panels see the table through this object (`ActionPanelHost`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "common/TableEventArgs.h"
#include "modules/game/normalgame/components/button/ActionPanelHost.h"

namespace eng::ui {
class Widget;
}

namespace rarov {

class GameView;
class GameMyBtn;
class GameOtherBtn;
class CallTime;

class TurnControls : public ActionPanelHost {
public:
    static constexpr const char* TAG = "TurnControls";
    static constexpr int ZORDER_MY_BNT_LAYER = 100;

    explicit TurnControls(GameView& view);
    ~TurnControls() override;
    TurnControls(const TurnControls&) = delete;
    TurnControls& operator=(const TurnControls&) = delete;

    // ---- the action panel and the pre-select toggles ----
    void updateMyTurnsButton(const TurnButtonArgs& args);
    void updateOtherButton(const TurnButtonArgs& args);
    void hideMyTurnsBt();
    void hideOtherTurnsButton();
    void hideAddMoneyView();
    void setMyTurnsBtVisible(bool visible);
    // My panel hidden and my seat as it is between my turns.
    void resetNotMyTurnsVisible();
    // The seconds left of my turn on the panel's timer; 0 without a panel.
    int getOperatorRemainTime() const;
    // The extension was refused: the timer's end acts now.
    void giveUpBtnexecuteEndCall();
    void resetRemainTime(double seconds);
    // Each is none before its first use.
    GameMyBtn* actionPanel() const { return _panel.get(); }
    GameOtherBtn* preselectPanel() const { return _toggles.get(); }

    // ---- the time extension ----
    void initCallTime();
    void setCallTimeVisible();
    void updateCallTimeWithUsed(std::optional<std::int64_t> uin, double secondsLeft, int count);
    // The extension's button takes taps or not (while its request is out).
    void setCallTimeCanTouch(bool canTouch);
    CallTime* callTime() const { return _callTime.get(); }

    // ---- the turn's flags ----
    void setTimeOrGiveUp(bool pending) { _timeOrGiveUp = pending; }
    void setOmahaView(bool on) { _isOmahaView = on; }
    // The street's and the turn's flags cleared.
    void resetSomeVariable();

    // ---- ActionPanelHost ----
    bool isMyselfOperator() const override { return _isMyselfOperator; }
    void setMyselfOperator(bool up) override { _isMyselfOperator = up; }
    bool isTip() const override { return _isTip; }
    void setTip(bool shown) override { _isTip = shown; }
    bool isTimeOrGiveUp() const override { return _timeOrGiveUp; }
    bool isOmahaView() const override { return _isOmahaView; }
    int getDeskCardNum() const override;
    void setDeskInfoVisible(bool visible) override;
    void updateCallTimeStatus() override;
    bool hasMySeat() const override;
    std::int64_t myBetNumber() const override;
    void moveMyChipsTo(int mode, std::optional<eng::Vec2> world = std::nullopt) override;
    void pushUpMyself() override;
    void pullDownMyself() override;

private:
    void initMyTurnsBt();
    void initOtherTurnsButton();

    GameView& _view;  // owns the controls and outlives them
    std::shared_ptr<eng::ui::Widget> _operateGui;
    std::shared_ptr<eng::ui::Widget> _otherGui;
    std::unique_ptr<GameMyBtn> _panel;
    std::unique_ptr<GameOtherBtn> _toggles;
    std::unique_ptr<CallTime> _callTime;
    bool _isMyselfOperator = false;
    bool _timeOrGiveUp = false;
    bool _isTip = false;
    bool _isOmahaView = false;
    // Each panel is built once; a layout that fails is not tried again.
    bool _panelTried = false;
    bool _togglesTried = false;
};

}  // namespace rarov
