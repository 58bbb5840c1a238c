#include "modules/game/normalgame/components/ForcusLight.h"

#include <cmath>

#include "eng/Actions.h"
#include "modules/game/TableContext.h"

namespace rarov {

ForcusLight::ForcusLight() {
    _beam = table::picture("game_focus_light");
    _beam->setName("forcus_light");
    _beam->setAnchorPoint({0, 0.5f});
    _beam->setOpacity(kBeamOpacity);
}

ForcusLight::~ForcusLight() = default;

void ForcusLight::setRollTime(std::optional<double> seconds) {
    rollTime = seconds ? static_cast<float>(*seconds) : kDefaultRollTime;
}

void ForcusLight::hide() { _beam->setVisible(false); }

void ForcusLight::turnFocusToUser(eng::Vec2 target, bool clockwise, bool instant, std::function<void()> done) {
    // A turn still running stops where it is, and the beam shows.
    _beam->stopAllActions();
    _beam->setVisible(true);
    // Stretched to reach the target, a little past it.
    const eng::Vec2 from = _beam->getPosition();
    const double dx = target.x - from.x;
    const double dy = target.y - from.y;
    const float imageWidth = _beam->getContentSize().width;
    const float scaleX =
        imageWidth > 0 ? static_cast<float>(std::hypot(dx, dy) / imageWidth) + kLengthExtra : _beam->getScaleX();
    // The rotation kept within one turn, its sign kept.
    const double r = std::fmod(static_cast<double>(_beam->getRotation()), 360.0);
    _beam->setRotation(static_cast<float>(r));
    // The target's bearing, in degrees from 0 to 360.
    double a = std::atan2(dy, dx) * 360.0 / 6.2831852;
    if (a < 0) a += 360;
    // An instant turn jumps straight there.
    if (instant) {
        _beam->setScaleX(scaleX);
        _beam->setRotation(static_cast<float>(clockwise ? 360 - a : -a));
        return;
    }
    // How far to turn, always in the direction asked for.
    double d = 0;
    if (clockwise) {
        const double t = 360 - a;
        d = r < t ? t - r : 360 - std::fabs(t - r);
    } else {
        const double t = -a;
        d = t < r ? t - r : std::fabs(t - r) - 360;
    }
    // Already pointing there.
    if (std::fabs(std::fabs(d) - 360) <= kTurnEpsilon || std::fabs(d) < kTurnEpsilon) {
        if (done) done();
        return;
    }
    // Stretch and turn together; `done` runs at the end.
    auto finish = eng::CallFunc::create(_weak.bind([done = std::move(done)](ForcusLight&) {
        if (done) done();
    }));
    _beam->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(rollTime, scaleX, _beam->getScaleY()),
                                                 eng::RotateBy::create(rollTime, static_cast<float>(d))),
                              finish));
}

}  // namespace rarov
