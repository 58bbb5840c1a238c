/*
 * Builds the turn countdown and a set of one-off effects on scene nodes. A countdown is a
 * CountDownHolder added as a child of the caller's node, and that node's update callback calls
 * step() to lower the time, recolour the parts and run the callbacks. addCountDown(),
 * restartCountDown(), removeCountDown() and scheduleUpdateGlobal() all write that same update
 * callback, so they affect one another on a shared node. The pop effects, waiting dots and local
 * timers are built from eng actions instead and run on the node they are given.
 */
#include "common/Display.h"

#include <algorithm>
#include <cmath>

#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/SpriteFrameCache.h"
#include "eng/ui/TextAtlas.h"
#include "framework/log/Log.h"
#include "platform/ZNative.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// An unknown key gives an empty path, so callers get a string either way.
std::string resPath(const char* key) {
    auto p = Runtime::current().gameRes->get(key);
    return p ? *p : std::string();
}

// A ring whose picture does not load still counts down; it only draws nothing.
std::shared_ptr<eng::ProgressTimer> makeRing(const char* key, float percent, uint8_t opacity) {
    auto picture = eng::Sprite::create(resPath(key));
    if (!picture) logw(std::string("countdown ring without its picture: ") + key, Display::TAG);
    auto ring = eng::ProgressTimer::create(std::move(picture));
    ring->setType(eng::ProgressTimer::Type::Radial);
    ring->setReverseDirection(true);
    ring->setPercentage(percent);
    ring->setOpacity(opacity);
    return ring;
}

void logInfo(const std::string& msg) {
    // With no Runtime the message is dropped.
    if (auto* rt = Runtime::peek()) rt->zt.log.d(msg, Display::TAG);
}

}  // namespace

// ---- CountDownHolder ---------------------------------------------------------------------

std::shared_ptr<CountDownHolder> CountDownHolder::create(float remaining, TickFn onTick, EndFn onEnd,
                                                         const CountDownOptions& o) {
    // The constructor is protected, so std::make_shared cannot be used here.
    std::shared_ptr<CountDownHolder> h(new CountDownHolder());
    h->_remaining = remaining;
    // The full time comes from the options and not from `remaining`, so a countdown can begin
    // part-way: 6 seconds left of 12 starts the rings at 50 percent.
    h->_full = o.defaultTime;
    h->_onTick = std::move(onTick);
    h->_onEnd = std::move(onEnd);
    h->_options = o;
    const bool my = o.isMy.value_or(false);
    const float start = h->percent(remaining);
    // An inner ring asked for by bolInner alone stays at its starting percentage, because step()
    // moves it only when bolInnerEx is true.
    if (o.bolInner || o.bolInnerEx.value_or(false)) {
        h->_inner = makeRing(my ? "res001_3" : "res001_1", start, o.opacity);
        h->addChild(h->_inner, 1, kInnerTag);
    }
    if (o.bolOut) {
        h->_outer = makeRing(my ? "res001_2" : "res001", start, 255);
        h->addChild(h->_outer, 1, kOuterTag);
    }
    if (o.bolText) {
        if (o.fold) {
            h->_text = eng::ui::TextAtlas::create("", resPath("fold_count_down"), 20, 35, "0");
        } else {
            // Either kind of text is kept as a plain Node; setNumber() casts it back to reach
            // setString().
            h->_text = eng::Label::createWithTTF("", resPath("font1"), 28);
        }
        h->_text->setAnchorPoint({0.5f, 0.5f});
        h->addChild(h->_text, 1, kTextTag);
        h->setNumber(remaining);
    }
    return h;
}

float CountDownHolder::percent(float t) const {
    // A full time of 0 or less would divide by zero; it counts as one second.
    const float f = _full > 0 ? _full : 1.0f;
    // 3 seconds of 12 gives 25. Negative time counts as 0, but nothing caps the top: 15 of 12
    // gives 125.
    return std::max(t, 0.0f) * 100.0f / f;
}

void CountDownHolder::setNumber(float t) {
    if (!_text) return;
    // Rounded down, so 11.9 shows as 11 and the number reads 0 through the whole last second.
    const std::string s = std::to_string(static_cast<long long>(std::floor(t))) + _options.timeUnit;
    if (auto* label = dynamic_cast<eng::Label*>(_text.get())) {
        label->setString(s);
    } else if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(_text.get())) {
        atlas->setString(s);
    }
}

void CountDownHolder::resetRemainTime(std::optional<double> seconds) {
    const double whole = std::trunc(seconds.value_or(0));
    _remaining = static_cast<float>(whole);
    // An absent or zero time leaves 0 of 1 second, so the percentage is 0 and the next step() ends
    // the run. A time of 7.8 becomes 7 of 7. The rings and the number change only at that next
    // step().
    _full = whole == 0 ? 1.0f : static_cast<float>(whole);
    isEnd = false;
}

void CountDownHolder::restart(float remaining, float full) {
    _remaining = remaining;
    _full = full;
    isEnd = false;
    // The same green the field starts with, since getCurrentColor() may be asked before the next
    // step().
    _color = eng::Color3B(0, 255, 0);
    const float start = percent(remaining);
    if (_inner) _inner->setPercentage(start);
    if (_outer) {
        _outer->setPercentage(start);
        // White removes the tint that step() put on the ring; the text below is reset for the same
        // reason.
        _outer->setColor(eng::Color3B::WHITE);
    }
    if (_text) {
        _text->setColor(eng::Color3B::WHITE);
        setNumber(remaining);
    }
}

float CountDownHolder::getRadian() const {
    if (!_outer || !_outer->getSprite()) {
        logw("countdown radius asked without an outer ring picture", Display::TAG);
        return 0;
    }
    return _outer->getSprite()->getContentSize().width / 2;
}

void CountDownHolder::step(float dt) {
    _remaining -= dt;
    const float f = _full > 0 ? _full : 1.0f;
    // The used share of the time picks the colour: 0 at the start, 0.75 with 3 of 12 seconds left.
    // It passes 1 once the time has run below zero.
    _color = Util::getGradualValue((f - _remaining) / f);
    // Below zero the number, the colours on screen and the rings stay as last drawn; only _color
    // goes on changing.
    if (_remaining >= 0) {
        setNumber(_remaining);
        if (_text && !_options.notTextColor) _text->setColor(_color);
        if (_outer) {
            _outer->setColor(_color);
            _outer->setPercentage(percent(_remaining));
        }
        // The inner ring moves but is not tinted.
        if (_inner && _options.bolInnerEx.value_or(false)) _inner->setPercentage(percent(_remaining));
    }
    // True once the time left is 0 or less: 0.2 rounds up to 1 and still runs, -0.01 rounds up to
    // 0. From then on a holder with an end callback sends no ticks, while one without keeps
    // ticking with a negative time and 0 percent.
    if (std::ceil(_remaining) <= 0) {
        if (_onEnd) {
            // Once per run: the callback fires on the first used-up frame, until re-armed.
            if (!isEnd) {
                // Set before the call, so a callback that runs restart() or resetRemainTime()
                // leaves the countdown armed again.
                isEnd = true;
                auto cb = _onEnd;
                cb();
            }
            return;
        }
    }
    if (_onTick) _onTick(_remaining, percent(_remaining));
}

// ---- Display -----------------------------------------------------------------------------

Display& Display::get() {
    static Display instance;
    return instance;
}

std::shared_ptr<CountDownHolder> Display::addCountDown(eng::Node* node, float remaining, float /*interval*/,
                                                       CountDownHolder::TickFn onTick, CountDownHolder::EndFn onEnd,
                                                       const CountDownOptions& options) {
    if (!node) return nullptr;
    auto holder = CountDownHolder::create(remaining, std::move(onTick), std::move(onEnd), options);
    holder->setPosition(options.posx, options.posy);
    node->addChild(holder, options.zorder);
    // The node owns the holder as its child. A strong reference in the node's own callback would
    // keep a removed holder alive and still counting.
    std::weak_ptr<CountDownHolder> weak = holder;
    scheduleUpdateGlobal(node, [weak](float dt) {
        if (auto h = weak.lock()) h->step(dt);
    });
    return holder;
}

void Display::restartCountDown(eng::Node* node, const std::shared_ptr<CountDownHolder>& holder, float remaining,
                               const CountDownOptions& options) {
    // Only a direct child of `node` is restarted, since the update set below on `node` is what
    // drives it.
    if (!node || !holder || holder->getParent() != node) return;
    // Just the full time, position and z-order are taken from `options`. The rings, text, time
    // unit and both callbacks stay as create() set them.
    holder->restart(remaining, options.defaultTime);
    holder->setPosition(options.posx, options.posy);
    // Newest of its z, as a countdown just added is.
    holder->setLocalZOrder(options.zorder + 1);
    holder->setLocalZOrder(options.zorder);
    // The holder may have been hidden between two runs.
    holder->setVisible(true);
    std::weak_ptr<CountDownHolder> weak = holder;
    scheduleUpdateGlobal(node, [weak](float dt) {
        if (auto h = weak.lock()) h->step(dt);
    });
}

void Display::removeCountDown(eng::Node* node, eng::Node* holder) {
    if (holder) holder->removeFromParent();
    // Cleared even when `holder` is null, so a function set through scheduleUpdateGlobal() on this
    // node stops as well.
    if (node) node->setUpdateCallback(nullptr);
}

void Display::scheduleUpdateGlobal(eng::Node* node, std::function<void(float)> fn) {
    if (node) node->setUpdateCallback(std::move(fn));
}

void Display::labelWaitingAction(eng::Label* label, const std::string& text, bool noDots) {
    if (!label) return;
    // The text comes first because the centring below measures its width: a label 80 wide in a
    // parent 200 wide starts at 60.
    label->setString(text);
    if (auto* parent = label->getParent()) {
        // Left-anchored, so the text does not move while dots are added.
        label->setPositionX((parent->getContentSize().width - label->getContentSize().width) / 2);
        label->setAnchorPoint({0, 0});
    }
    // Ends the dots of an earlier call, which would otherwise keep writing the old text. Other
    // actions on the label stop too, even with noDots.
    label->stopAllActions();
    if (noDots) return;
    auto setText = [label](const std::string& s) { return eng::CallFunc::create([label, s] { label->setString(s); }); };
    // One round lasts 1.4 seconds: three waits of 0.3 and a longer one of 0.5 on the full three
    // dots.
    auto seq = eng::Sequence::create(setText(text), eng::DelayTime::create(0.3f), setText(text + "."),
                                     eng::DelayTime::create(0.3f), setText(text + ".."), eng::DelayTime::create(0.3f),
                                     setText(text + "..."), eng::DelayTime::create(0.5f));
    label->runAction(eng::RepeatForever::create(seq));
}

void Display::resetLabelSize(eng::Label* label, float maxWidth) {
    if (!label) return;
    // The width is measured again after each step down. The next size is tested before it is set,
    // so a label at 1.5 stays there, because 0.5 would be under the minimum; its text may then
    // still be too wide.
    while (label->getContentSize().width > maxWidth && label->getFontSize() - 1 >= kMinFontSize) {
        label->setFontSize(label->getFontSize() - 1);
    }
}

std::shared_ptr<eng::Sprite> Display::getCircleHead(const std::optional<std::string>& file) {
    if (!file) return nullptr;
    auto& native = Runtime::current().host.native;
    // A host without the native part gives no picture, the same answer as for an absent file.
    if (!native) return nullptr;
    return native->getCirleImg(resPath("mask_png"), *file);
}

void Display::closeTouch(eng::Node* node) {
    if (!node) return;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // There is no test against the node's bounds, so touches outside its area are claimed too.
    listener->onTouchBegan = [](eng::Touch&) { return true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

std::optional<std::vector<std::shared_ptr<eng::SpriteFrame>>> Display::newFrames(const std::string& pattern, int first,
                                                                                 int count, bool reverse) {
    std::vector<std::shared_ptr<eng::SpriteFrame>> frames;
    for (int i = 0; i < count; ++i) {
        // With first 1 and count 5 the indexes run 1 to 5, or 5 down to 1 in reverse.
        const int index = reverse ? first + count - 1 - i : first + i;
        auto name = eng::SpriteFrameCache::formatFrameName(pattern, index);
        auto frame = name ? getFrame(*name) : nullptr;
        // One missing frame makes the whole result absent, so a caller never gets an animation
        // with gaps. A count of 0 or less is different: it gives an empty list.
        if (!frame) {
            logInfo("newFrames: no frame " + name.value_or(pattern));
            return std::nullopt;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::shared_ptr<eng::SpriteFrame> Display::getFrame(const std::string& name) {
    return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

std::shared_ptr<eng::Animation> Display::newAnimation(const std::vector<std::shared_ptr<eng::SpriteFrame>>& frames,
                                                      std::optional<float> perFrame) {
    // Without a given time the frames share one second, so 20 frames take 0.05 each. An empty list
    // would divide by zero and takes 1 instead.
    const float d = perFrame.value_or(frames.empty() ? 1.0f : 1.0f / static_cast<float>(frames.size()));
    return eng::Animation::createWithSpriteFrames(frames, d);
}

void Display::popAction(const PopOptions& o) {
    if (!o.view) return;
    auto* view = o.view;
    // Copied, because the action runs long after the options passed by reference may be gone.
    auto cb = o.cb;
    // Only the opacity is set here. The growth starts from whatever scale the view has, so the
    // caller chooses it.
    view->setOpacity(0);
    // Lasts `time` plus 0.1 seconds for the small overshoot, 0.3 with the default, before the
    // callback runs.
    view->runAction(eng::Sequence::create(
        eng::EaseSineOut(eng::Spawn::create(eng::ScaleTo::create(o.time, 1), eng::FadeIn::create(o.time))),
        eng::EaseSineOut(eng::ScaleTo::create(0.05f, 1.05f)), eng::EaseSineIn(eng::ScaleTo::create(0.05f, 1)),
        eng::CallFunc::create([view, cb] {
            if (cb) cb(view);
        })));
}

void Display::backAction(const PopOptions& o) {
    if (!o.view) return;
    auto* view = o.view;
    auto cb = o.cb;
    // The view ends at scale 0 and fully faded but stays in the scene; taking it out is left to
    // the callback.
    view->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(o.time, 0), eng::FadeOut::create(o.time)),
                              eng::CallFunc::create([view, cb] {
                                  if (cb) cb(view);
                              })));
}

void Display::showScalePop(const PopOptions& o) {
    if (!o.view) return;
    auto* view = o.view;
    auto cb = o.cb;
    view->setAnchorPoint({0.5f, 0.5f});
    // Unlike popAction(), this sets the starting scale itself and leaves the opacity alone. It
    // grows to 1.1 and settles at 1, each part taking `time`, so 0.4 seconds by default.
    view->setScale(0);
    view->runAction(eng::Sequence::create(eng::EaseSineOut(eng::ScaleTo::create(o.time, 1.1f)),
                                          eng::EaseSineOut(eng::ScaleTo::create(o.time, 1)),
                                          eng::CallFunc::create([view, cb] {
                                              if (cb) cb(view);
                                          })));
}

namespace {

// A lead-in (start delay, start callback) followed by ticks for ever, as one action, so that
// stopping the handle the caller keeps stops the ticks too.
class LeadInThenForever final : public eng::Action {
public:
    LeadInThenForever(std::shared_ptr<eng::Sequence> lead, std::shared_ptr<eng::RepeatForever> loop)
        : _lead(std::move(lead)), _loop(std::move(loop)) {}

    void startWithTarget(eng::Node* target) override {
        eng::Action::startWithTarget(target);
        // Lets the same action be started again from its lead-in.
        _looping = false;
        startInner(_lead.get(), this, target);
    }
    void stop() override {
        // Just the inner action now running is stopped; step() has already stopped the lead-in
        // when the loop took over.
        if (_looping) {
            _loop->stop();
        } else {
            _lead->stop();
        }
        eng::Action::stop();
    }
    void step(float dt) override {
        if (_looping) {
            _loop->step(dt);
            return;
        }
        // Read before the lead-in runs, since its start callback is the caller's code and may stop
        // this action.
        eng::Node* target = _target;
        _lead->step(dt);
        // Without the cancel test, a start callback that stops the timer would still see the ticks
        // begin.
        if (isCancelled() || !_lead->isDone()) return;
        // The part of the frame the lead-in did not use counts towards the first tick.
        const double over = _lead->getElapsed() - _lead->getDuration();
        _lead->stop();
        _looping = true;
        startInner(_loop.get(), this, target);
        // A lead-in of 1 second that has reached 1.016 passes 0.016 on, so the first tick is not
        // late by part of a frame. The small threshold ignores rounding noise.
        if (over > 1e-9) _loop->step(static_cast<float>(over));
    }
    // Never done by itself, so it runs until it is stopped.
    bool isDone() const override { return false; }
    eng::ActionPtr clone() const override {
        return std::make_shared<LeadInThenForever>(std::static_pointer_cast<eng::Sequence>(_lead->clone()),
                                                   std::static_pointer_cast<eng::RepeatForever>(_loop->clone()));
    }

private:
    std::shared_ptr<eng::Sequence> _lead;
    std::shared_ptr<eng::RepeatForever> _loop;
    bool _looping = false;
};

}  // namespace

std::shared_ptr<eng::Action> Display::addLocalTimer(eng::Node* node, int count, float interval, float startDelay,
                                                    std::function<void(eng::Node*, int)> onTick,
                                                    std::function<void(eng::Node*)> onEnd,
                                                    std::function<void(eng::Node*)> onStart) {
    if (!node) return nullptr;
    // Shared, so that repeated runs of the tick lower one number. A count of 3 reports 2, 1, 0; an
    // endless timer started with 0 reports -1, -2 and so on.
    auto remaining = std::make_shared<int>(count);
    auto tick =
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create([node, remaining, onTick] {
                                  --*remaining;
                                  if (onTick) onTick(node, *remaining);
                              }));
    std::vector<eng::FiniteActionPtr> steps;
    // Fractions are dropped: 1.9 waits 1 second and 0.5 does not wait.
    const float delay = std::trunc(startDelay);
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    if (onStart) steps.push_back(eng::CallFunc::create([node, onStart] { onStart(node); }));
    if (count <= 0) {
        auto forever = eng::RepeatForever::create(tick);
        // With no lead-in the loop itself is the returned handle.
        if (steps.empty()) return node->runAction(forever);
        return node->runAction(std::make_shared<LeadInThenForever>(eng::Sequence::create(steps), forever));
    }
    steps.push_back(eng::Repeat::create(tick, static_cast<unsigned>(count)));
    // One more interval passes after the last tick: 3 ticks of 1 second reach onEnd at 4 seconds,
    // the start delay not counted.
    steps.push_back(eng::DelayTime::create(interval));
    if (onEnd) steps.push_back(eng::CallFunc::create([node, onEnd] { onEnd(node); }));
    return node->runAction(eng::Sequence::create(steps));
}

void Display::removeLocalTimer(eng::Node* node, const std::shared_ptr<eng::Action>& action) {
    if (node && action) node->stopAction(action);
}

}  // namespace rarov
