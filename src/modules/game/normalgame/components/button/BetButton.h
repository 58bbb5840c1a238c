// One button of the action panel: the layout widget it wraps, its labels (the text, the amount as
// a label and in a digit font, with a twin for the disabled look), its press callbacks with the
// touch points and, on the fold button, the turn timer.
//
// The timer counts whole seconds on a counter of its own beside the ring: the counter is what the
// panel reports as the time left, it steps down once per passing second and sounds the alarms in
// the last seconds; once the ring is out the time-out action runs on every frame until the timer
// is removed or restarted, so an action that must wait (an extension request in flight) simply
// returns and is asked again on the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/Math.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"

namespace rarov {

class CountDownHolder;

class BetButton {
public:
    static constexpr const char* TAG = "BetButton";

    // The button types, with the text each puts into "lbl_desc".
    enum Type {
        ONE_POT = 1,
        ONE_IN_THREE_POT = 2,
        ONE_IN_TWO_POT = 3,
        TWO_IN_THREE_POT = 4,
        TWO_BLIND = 5,
        THREE_BLIND = 6,
        FOUR_BLIND = 7,
        TWO_BET = 8,
        THREE_BET = 9,
        ADD_BET = 10,   // the raise button
        FILL_BET = 11,  // the call button
    };
    // The text key of a type; none for the raise and call buttons.
    static std::optional<std::string> typeText(int type);

    // The alarm of the last seconds: 500 ms of vibration and the sound.
    static constexpr int kAlarmVibrateMs = 500;
    // The countdown sits 1 px above the button's middle, over its pictures.
    static constexpr float kTimerRaise = 1;
    static constexpr int kTimerZ = 10;
    static constexpr float kRingInset = 4;

    explicit BetButton(std::shared_ptr<eng::ui::Widget> node);
    BetButton(const BetButton&) = delete;
    BetButton& operator=(const BetButton&) = delete;
    ~BetButton();

    using PointFn = std::function<void(eng::ui::Widget&, eng::Vec2)>;
    using CancelFn = std::function<void(eng::ui::Widget&)>;
    // Installs the touch handling; points are in screen coordinates.
    void updateWithData(PointFn began, PointFn moved, PointFn ended, CancelFn cancel);
    void setBtnType(int type) { index = type; }
    // A type sets `index` and its text; a given text replaces it.
    void updateWithTextRes(std::optional<int> type, std::optional<std::string> text = std::nullopt);
    // The call button hides its digit-font amount when `hideAtlas` is set.
    void updateWithNumber(std::int64_t amount, bool hideAtlas = false);
    void setBtnEnabled(bool enabled, bool changeLook);

    // ---- the turn timer ----
    // Runs `remainTime` seconds of a ring of `defaultTime`; `endCall` is the time-out action.
    void addCountDown(float defaultTime, float remainTime, bool fold, std::function<void()> endCall);
    // True when a timer was running; the counter is 0 either way.
    bool removeCountDown();
    // Restarts a running timer from `seconds`, which also become the full ring.
    void resetRemainTime(double seconds);
    int getRemainTime() const { return handlerCountDown ? remainTime : 0; }
    // The time-out action now, when the timer has run out.
    void executeEndCall();
    bool hasTimer() const { return handlerCountDown != nullptr; }

    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }
    std::string desc() const;
    std::string numText() const;

    bool bolEnabled = true;
    std::int64_t number = 0;
    int index = 0;
    std::shared_ptr<CountDownHolder> handlerCountDown;
    int remainTime = 0;
    std::function<void()> endCall;

private:
    void onTouch(eng::ui::Widget& w, eng::ui::TouchEventType type);
    void tick(float remaining);
    void alarm();

    std::shared_ptr<eng::ui::Widget> _node;
    std::shared_ptr<eng::ui::Widget> lbl_desc;
    std::shared_ptr<eng::ui::Widget> lbl_num;
    std::shared_ptr<eng::ui::Widget> atlas_lbl_num;
    std::shared_ptr<eng::ui::Widget> atlas_lbl_num_dis;
    PointFn callBegan;
    PointFn callMoved;
    PointFn callEnded;
    CancelFn callCancel;
    bool _ended = false;
    eng::WeakFactory<BetButton> _weak{this};
};

}  // namespace rarov
