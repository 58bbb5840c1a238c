// Frame-by-frame animation of a sprite: an Animation lists the frames and their timing, an
// Animate action plays it on a Sprite.
#pragma once

#include <memory>
#include <vector>

#include "eng/Action.h"

namespace eng {

class Sprite;
class SpriteFrame;

struct AnimationFrame {
    std::shared_ptr<SpriteFrame> spriteFrame;
    // How long the frame shows, in units of the animation's delay per unit.
    float delayUnits = 1;
};

class Animation {
public:
    static std::shared_ptr<Animation> create(std::vector<AnimationFrame> frames, float delayPerUnit,
                                             unsigned loops = 1);
    // Every frame one unit long.
    static std::shared_ptr<Animation> createWithSpriteFrames(const std::vector<std::shared_ptr<SpriteFrame>>& frames,
                                                             float delayPerUnit, unsigned loops = 1);

    void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, float delayUnits = 1);
    const std::vector<AnimationFrame>& getFrames() const { return _frames; }

    // Seconds per delay unit.
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    // How many times the frames play; at least 1.
    void setLoops(unsigned loops) { _loops = loops > 0 ? loops : 1; }
    unsigned getLoops() const { return _loops; }
    // Puts back the frame the sprite had before, once the animation ends.
    void setRestoreOriginalFrame(bool on) { _restoreOriginalFrame = on; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    float getTotalDelayUnits() const;
    // One pass through the frames, in seconds.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    // All loops, in seconds.
    float getTotalDuration() const { return getDuration() * static_cast<float>(_loops); }

    std::shared_ptr<Animation> clone() const;

private:
    Animation() = default;
    std::vector<AnimationFrame> _frames;
    float _delayPerUnit = 0;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an animation on the Sprite it runs on: frame i shows from its start time until the next
// frame's, and the last frame shows at the end (or the original one, when the animation asks
// for it back). On other nodes it does nothing.
class Animate : public ActionInterval {
public:
    // Null without an animation.
    static std::shared_ptr<Animate> create(std::shared_ptr<Animation> animation);
    const std::shared_ptr<Animation>& getAnimation() const { return _animation; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Shares the animation (frames do not change once made).
    std::shared_ptr<Action> clone() const override;

    // The index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return _shownIndex; }

private:
    explicit Animate(std::shared_ptr<Animation> animation);
    std::shared_ptr<Animation> _animation;
    // Each frame's start as a fraction of one loop.
    std::vector<float> _starts;
    std::shared_ptr<SpriteFrame> _originalFrame;
    int _shownIndex = -1;
};

}  // namespace eng
