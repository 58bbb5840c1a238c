/*
 * Builds frame animations and plays them on a sprite. An Animation holds frames weighted in delay
 * units plus a loop count. Animate turns those weights into start fractions of one loop when it is
 * constructed, and update() searches them to map the action's progress to a frame.
 * startWithTarget() saves the sprite's current frame so that stop() can put it back.
 */
#include "eng/Animation.h"

#include <algorithm>
#include <cmath>

#include "eng/Sprite.h"

namespace eng {

std::shared_ptr<Animation> Animation::create(std::vector<AnimationFrame> frames, float delayPerUnit, unsigned loops) {
    auto a = std::shared_ptr<Animation>(new Animation());
    a->_frames = std::move(frames);
    a->_delayPerUnit = delayPerUnit;
    a->setLoops(loops);
    return a;
}

std::shared_ptr<Animation> Animation::createWithSpriteFrames(const std::vector<std::shared_ptr<SpriteFrame>>& frames,
                                                             float delayPerUnit, unsigned loops) {
    std::vector<AnimationFrame> list;
    list.reserve(frames.size());
    for (const auto& f : frames) list.push_back({f, 1});
    return create(std::move(list), delayPerUnit, loops);
}

void Animation::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, float delayUnits) {
    _frames.push_back({std::move(frame), delayUnits});
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const auto& f : _frames) total += std::max(0.0f, f.delayUnits);
    return total;
}

std::shared_ptr<Animation> Animation::clone() const {
    auto a = create(_frames, _delayPerUnit, _loops);
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

// ---- Animate -----------------------------------------------------------------------------------

std::shared_ptr<Animate> Animate::create(std::shared_ptr<Animation> animation) {
    // The constructor dereferences the pointer, so null has to be turned away here.
    if (!animation) return nullptr;
    return std::shared_ptr<Animate>(new Animate(std::move(animation)));
}

// Delays of 1, 2 and 1 units total 4 and give starts 0, 0.25 and 0.75. Duration and starts are
// fixed here, so add every frame to the Animation first. A zero total gives all starts 0.
Animate::Animate(std::shared_ptr<Animation> animation)
    : ActionInterval(animation->getTotalDuration()), _animation(std::move(animation)) {
    float total = _animation->getTotalDelayUnits();
    float at = 0;
    for (const auto& f : _animation->getFrames()) {
        _starts.push_back(total > 0 ? at / total : 0);
        at += std::max(0.0f, f.delayUnits);
    }
}

std::shared_ptr<Action> Animate::clone() const { return create(_animation); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _shownIndex = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    _originalFrame = sprite ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(_target);
        sprite && _originalFrame && _animation->getRestoreOriginalFrame())
        sprite->setSpriteFrame(_originalFrame);
    _originalFrame.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    const long count = static_cast<long>(frames.size());
    const long loops = static_cast<long>(_animation->getLoops());
    // From t = 1 on, the last frame stays, instead of wrapping round to the first.
    int index = static_cast<int>(count - 1);
    if (t < 1) {
        float at = std::max(0.0f, t) * static_cast<float>(loops);
        // With those starts, 2 loops and t = 0.625, at is 1.25, loop is 1 and local is 0.25, which
        // picks frame 1. The min keeps a product rounded up to the loop count inside the last
        // loop.
        long loop = std::min(loops - 1, static_cast<long>(std::floor(at)));
        float local = at - static_cast<float>(loop);
        // The last frame whose start has been reached.
        auto it = std::upper_bound(_starts.begin(), _starts.end(), local);
        index = std::max(0, static_cast<int>(it - _starts.begin()) - 1);
    }
    // startWithTarget() resets the index to -1, so the first update of a run always gets past this
    // check.
    if (index == _shownIndex) return;
    _shownIndex = index;
    if (frames[index].spriteFrame) sprite->setSpriteFrame(frames[index].spriteFrame);
}

}  // namespace eng
