// Small shared visual effects: the turn countdown ring, waiting dots, label shrinking, frame
// animations, a touch blocker, pop animations and action-based local timers. Stateless: what it
// creates lives on the nodes it is given.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Animation.h"
#include "eng/Label.h"
#include "eng/Node.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"

namespace eng {
class SpriteFrameCache;
}

namespace rarov {

struct CountDownOptions {
    float posx = 0;
    float posy = 0;
    int zorder = 1;
    float defaultTime = 12;
    bool bolOut = false;
    bool bolInner = false;
    std::optional<bool> bolInnerEx;
    bool bolText = false;
    std::optional<bool> isMy;
    bool notTextColor = false;
    std::string timeUnit;
    uint8_t opacity = 155;
    bool fold = false;
};

class CountDownHolder : public eng::Node {
public:
    static constexpr int kOuterTag = 101;
    static constexpr int kInnerTag = 102;
    static constexpr int kTextTag = 103;

    using TickFn = std::function<void(float remaining, float percent)>;
    using EndFn = std::function<void()>;

    static std::shared_ptr<CountDownHolder> create(float remaining, TickFn onTick, EndFn onEnd,
                                                   const CountDownOptions& options);

    // Whole seconds (fractions dropped); also the new full time. Re-arms the end callback.
    void resetRemainTime(std::optional<double> seconds);
    // Starts over as create() leaves a countdown: `remaining` of `full` seconds, rings, number and
    // colours as at the start, the end callback armed again.
    void restart(float remaining, float full);
    // Half the outer ring picture's width; 0 (logged) without an outer ring or its picture.
    float getRadian() const;
    eng::Color3B getCurrentColor() const { return _color; }

    // One frame of the countdown; driven by the owning node's per-frame update.
    void step(float dt);

    float percent(float t) const;
    float remaining() const { return _remaining; }
    float fullTime() const { return _full; }

    bool isEnd = false;

protected:
    CountDownHolder() = default;

private:
    void setNumber(float t);

    float _remaining = 0;
    float _full = 12;
    TickFn _onTick;
    EndFn _onEnd;
    CountDownOptions _options;
    eng::Color3B _color{0, 255, 0};
    std::shared_ptr<eng::ProgressTimer> _outer;
    std::shared_ptr<eng::ProgressTimer> _inner;
    std::shared_ptr<eng::Node> _text;
};

struct PopOptions {
    eng::Node* view = nullptr;
    float time = 0.2f;
    std::function<void(eng::Node*)> cb;
};

class Display {
public:
    static constexpr const char* TAG = "Display";
    // A label is not shrunk below this size, so an over-long text cannot loop for ever.
    static constexpr float kMinFontSize = 1;

    static Display& get();

    // Absent when the node is absent or not in use.
    std::shared_ptr<CountDownHolder> addCountDown(eng::Node* node, float remaining, float interval,
                                                  CountDownHolder::TickFn onTick, CountDownHolder::EndFn onEnd,
                                                  const CountDownOptions& options = {});
    void removeCountDown(eng::Node* node, eng::Node* holder);
    // Runs a countdown that `node` already holds again, as addCountDown() would have made it.
    void restartCountDown(eng::Node* node, const std::shared_ptr<CountDownHolder>& holder, float remaining,
                          const CountDownOptions& options);
    void scheduleUpdateGlobal(eng::Node* node, std::function<void(float)> fn);

    void labelWaitingAction(eng::Label* label, const std::string& text = "", bool noDots = false);
    void resetLabelSize(eng::Label* label, float maxWidth);

    // The host's round cut of the file with the mask picture; absent without a file.
    std::shared_ptr<eng::Sprite> getCircleHead(const std::optional<std::string>& file);

    // A swallowing listener on the node that claims every touch.
    void closeTouch(eng::Node* node);

    std::optional<std::vector<std::shared_ptr<eng::SpriteFrame>>> newFrames(const std::string& pattern, int first,
                                                                            int count, bool reverse = false);
    std::shared_ptr<eng::SpriteFrame> getFrame(const std::string& name);
    std::shared_ptr<eng::Animation> newAnimation(const std::vector<std::shared_ptr<eng::SpriteFrame>>& frames,
                                                 std::optional<float> perFrame = std::nullopt);

    void popAction(const PopOptions& o);
    void backAction(const PopOptions& o);
    void showScalePop(const PopOptions& o);

    // One action on the node: the start delay, onStart, then `count` ticks and onEnd, or ticks
    // for ever when count <= 0. Stopping the returned action stops every part of it.
    std::shared_ptr<eng::Action> addLocalTimer(eng::Node* node, int count, float interval, float startDelay,
                                               std::function<void(eng::Node*, int)> onTick,
                                               std::function<void(eng::Node*)> onEnd,
                                               std::function<void(eng::Node*)> onStart);
    void removeLocalTimer(eng::Node* node, const std::shared_ptr<eng::Action>& action);

private:
    Display() = default;
};

}  // namespace rarov
