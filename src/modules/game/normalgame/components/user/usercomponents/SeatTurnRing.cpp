/*
 * Runs the countdown of a seat's turn. addTimer announces the turn and asks makeRing for a ring;
 * the ring's update callback then moves a particle round it, and past a set angle the particle
 * drops batches of star sparks behind it. timerHandler is the running ring, _spare an ended one
 * kept for reuse, and collectStartFlag holds back a new batch while the last one is still playing.
 * The seat is held weakly and delayed work is bound through _weak, so each step looks the seat or
 * host up again before using it.
 */
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"

#include <cmath>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ParticleSystem.h"
#include "eng/Skeleton.h"
#include "eng/SpriteFrameCache.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

constexpr float kPi = 3.14159265358979f;
float radians(float degrees) { return degrees * kPi / 180.0f; }

}  // namespace

SeatTurnRing::SeatTurnRing(std::weak_ptr<SeatHost> seat) : _seat(std::move(seat)) {
    auto host = _seat.lock();
    auto desk = host ? host->getDesk() : nullptr;
    // With a desk time of 15 the turn counts 12 seconds. A seat or desk that is already gone falls
    // back to the desk's default action time, less the same margin.
    defaultCountTimer = (desk ? desk->getDefaultTime() : cache::Desk::DEFAULT_ACTION_TIME) - kTurnMargin;
}

int SeatTurnRing::randomInt(int from, int to) { return std::uniform_int_distribution<int>(from, to)(_rng); }

float SeatTurnRing::randomFloat(float from, float to) { return std::uniform_real_distribution<float>(from, to)(_rng); }

void SeatTurnRing::addTimer(std::optional<double> time) {
    auto host = _seat.lock();
    if (!host) return;
    if (host->getCallTimeUsing() == 1) {
        // Called without seconds, this only sets the call-time status; the ring itself is made
        // further down.
        resetRemainTime();
    } else {
        host->removeStatus("other");
    }
    // A ring that is already running is left as it is, and the turn is not announced a second
    // time. removeTimer has to end it before another can start.
    if (timerHandler || !host->isOnDesk()) return;
    int total = defaultCountTimer;
    if (host->getCallTimeUsing() == 1) {
        auto desk = host->getDesk();
        // Each bought unit adds the desk's call time: a turn of 12 with two units of 20 counts 52
        // seconds.
        total += (desk ? desk->getCallTime().value_or(0) : 0) * host->getCallTimeCount();
    }
    // The event carries whole seconds used, while the ring keeps the fraction: with 3.7 used of
    // 12, the event says 3 and the ring starts with 8.3 left.
    const int used = static_cast<int>(time.value_or(0));
    if (Runtime* rt = Runtime::peek())
        rt->zt.event.dispatch<ET::GAME_CHANGE_BUTTON_STATUS>(
            ChangeButtonStatusArgs{host->getUin(), static_cast<double>(used), static_cast<double>(total)});
    // The local player's countdown is on the action panel.
    if (host->showsLocalPlayer()) return;
    makeRing(static_cast<float>(total) - static_cast<float>(time.value_or(0)), static_cast<float>(total));
}

void SeatTurnRing::makeRing(float left, float full) {
    auto host = _seat.lock();
    if (!host || !host->getSeatNode()) return;
    eng::Node* seat = host->getSeatNode();
    CountDownOptions options;
    options.posx = seat->getContentSize().width / 2;
    options.posy = seat->getContentSize().height / 2;
    options.zorder = ZORDER_TIMER;
    options.defaultTime = full;
    options.bolInner = true;
    options.bolInnerEx = true;
    options.bolOut = true;
    options.bolText = true;
    // The kept ring is restarted only while it is still a child of this very seat node. No
    // callbacks are passed on this path; they are given where a ring is first built.
    if (_spare && _spare->getParent() == seat) {
        Display::get().restartCountDown(seat, _spare, left, options);
        timerHandler = std::move(_spare);
        timerHandler->setLocalZOrder(kRingZ);
        return;
    }
    // A spare that hangs elsewhere, or nowhere, cannot serve this seat, so it is detached and
    // dropped before a new ring is built.
    if (_spare) _spare->removeFromParent();
    _spare.reset();
    std::weak_ptr<eng::Node> seatHandle = seat->self();
    // The update callback holds the seat node weakly and stops when timerHandler is empty, so an
    // update arriving after removeTimer does not bring the particle back. The second callback ends
    // the turn's ring through removeTimer when the time is up.
    timerHandler = Display::get().addCountDown(
        seat, left, 1, _weak.bind([seatHandle](SeatTurnRing& ring, float remaining, float percent) {
            auto s = seatHandle.lock();
            if (!s || !ring.timerHandler) return;
            ring.updateParticle(s.get(), ring.timerHandler.get(), {kRingZ, remaining, percent});
        }),
        _weak.bind([](SeatTurnRing& ring) { ring.removeTimer(); }), options);
    if (timerHandler) timerHandler->setLocalZOrder(kRingZ);
}

void SeatTurnRing::removeParticle() {
    if (particle) particle->removeFromParent();
    particle.reset();
}

void SeatTurnRing::removeTimer() {
    auto host = _seat.lock();
    eng::Node* seat = host ? host->getSeatNode() : nullptr;
    // A ring still on its seat is hidden and moved to _spare. Null is passed instead of the ring,
    // which must stay a child of the seat for makeRing to take it up again; otherwise the ring
    // itself is handed over for removal.
    if (timerHandler && seat && timerHandler->getParent() == seat) {
        timerHandler->setVisible(false);
        Display::get().removeCountDown(seat, nullptr);
        _spare = std::move(timerHandler);
    } else {
        Display::get().removeCountDown(seat, timerHandler.get());
    }
    timerHandler.reset();
    removeParticle();
    // Lets the next ring drop sparks without waiting for this one's batch.
    collectStartFlag = false;
}

void SeatTurnRing::resetRemainTime(std::optional<double> seconds) {
    auto host = _seat.lock();
    if (!host) return;
    host->setStatus(GameConstants::STATUS_CALLTIME);
    if (!seconds) return;
    // A running ring is retimed in place, so timerHandler stays the same object.
    if (timerHandler) {
        // The particle is made again at the ring's new angle.
        removeParticle();
        timerHandler->resetRemainTime(seconds);
        return;
    }
    if (host->showsLocalPlayer()) return;
    // Fractions are cut off, so 7.9 restarts at 7. For 0.6 the time left is 0 and the full time is
    // set to 1, which keeps the full time from being zero.
    const float s = static_cast<float>(std::trunc(*seconds));
    makeRing(s, s == 0 ? 1.0f : s);
}

std::shared_ptr<eng::ParticleSystem> SeatTurnRing::getParticle() const {
    auto loaded = eng::ParticleSystem::createWithFile(widgets::resPath("particle_delay_time_plist"));
    // A particle file that fails to load is logged and replaced by a plain emitter, so callers get
    // a system in both cases and the texture is set on either.
    if (!loaded) logw("the turn ring's sparks take the plain emitter: " + loaded.error().reason, TAG);
    auto system = loaded ? *loaded : eng::ParticleSystem::create();
    system->setTexture(widgets::resPath("particle_delay_time_img"));
    return system;
}

void SeatTurnRing::updateParticle(eng::Node* host, CountDownHolder* ring, const RingParticleArgs& args) {
    if (!host || !ring) return;
    // One spark a seat: one made for the other ring's host is made again in this one.
    if (particle && particle->getParent() != host) removeParticle();
    if (!particle) {
        // The holder is what moves; the emitter sits inside it at a small fixed offset, so only
        // one position has to be updated.
        particle = eng::Node::create();
        particle->setAnchorPoint({0, 0});
        auto system = getParticle();
        system->setPosition(-1, -2);
        particle->addChild(system);
        host->addChild(particle, args.zorder);
        // The radius is read only when the particle is made. A ring of another size takes effect
        // after removeParticle.
        timeRadian = ring->getRadian();
    }
    // With 75 percent left the angle is 90 degrees; sine on x and cosine on y then put the
    // particle at three o'clock, one radius right of the centre.
    const float angle = 360.0f * (100.0f - args.per) / 100.0f;
    const eng::Vec2 centre = ring->getPosition();
    // From twelve o'clock, clockwise once round as the time runs out.
    particle->setPosition(centre.x + timeRadian * std::sin(radians(angle)),
                          centre.y + timeRadian * std::cos(radians(angle)));
    collectStartPos(centre, angle, host);
}

void SeatTurnRing::collectStartPos(eng::Vec2 centre, float angle, eng::Node* host) {
    if (collectStartFlag || !particle) return;
    // 30 degrees is one twelfth of the round, so no sparks appear until about 8.3 percent of the
    // time is used.
    if (angle < kSparkFromAngle) return;
    // Set before the batch is built, so the following updates do not start another one. It is
    // cleared after the last spark's rest, or by removeTimer.
    collectStartFlag = true;
    littleStartPos.clear();
    const int n = randomInt(2, 4);
    int gap = 10;
    for (int i = 0; i < n; ++i) {
        // Sparks lie behind the particle at growing distances: the first 8 to 12 degrees back, the
        // second 13 to 20. At an angle of 90 the first falls between 78 and 82. A fourth can be 36
        // degrees back, which at 30 lands just before twelve o'clock.
        const float sparkAngle = angle - static_cast<float>(randomInt(gap - 2, gap + 2));
        littleStartPos.emplace_back(centre.x + timeRadian * std::sin(radians(sparkAngle)),
                                    centre.y + timeRadian * std::cos(radians(sparkAngle)));
        gap += randomInt(5, 8);
    }
    addLittleStart(host);
}

std::shared_ptr<eng::Armature> SeatTurnRing::getStartAnimation() const {
    // A sheet that cannot be read leaves the figure without its frames, which its load reports.
    (void)eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        widgets::resPath("stone_anmation_delay_time_plist"));
    auto loaded = eng::Armature::create(widgets::resPath("stone_anmation_delay_time_Json"));
    if (!loaded) {
        logw("the turn ring's star is left out: " + loaded.error().reason, TAG);
        return nullptr;
    }
    auto star = *loaded;
    // The star removes itself at the end of its first pass, whether the movement loops or plays
    // once.
    star->setMovementEventCallback([](eng::Armature* a, eng::MovementEventType type, const std::string&) {
        if (type == eng::MovementEventType::LoopComplete || type == eng::MovementEventType::Complete)
            a->removeFromParent();
    });
    star->playByIndex(0);
    return star;
}

void SeatTurnRing::addLittleStart(eng::Node* host) {
    if (!host) return;
    collectStartNum = 0;
    std::weak_ptr<eng::Node> hostHandle = host->self();
    // The size is taken now, so each delayed call compares with the batch it belongs to.
    const size_t total = littleStartPos.size();
    for (const eng::Vec2 point : littleStartPos) {
        // Each spark gets a carrier that waits up to a second. The star is added to the host and
        // not to the carrier, because the carrier removes itself right after the call.
        auto carrier = eng::Node::create();
        host->addChild(carrier);
        const float scale = randomFloat(0, 0.4f);
        auto place = _weak.bind([hostHandle, point, scale, total](SeatTurnRing& ring) {
            auto h = hostHandle.lock();
            if (!h) return;
            if (auto star = ring.getStartAnimation()) {
                star->setPosition(point);
                star->setScale(scale);
                h->addChild(star);
            }
            // Counted even when the star could not be loaded, so a failed load does not hold the
            // batch open. In a batch of three, the third call starts the rest, after which new
            // sparks are allowed.
            if (static_cast<size_t>(++ring.collectStartNum) < total) return;
            auto seat = ring._seat.lock();
            Util::targetDelayRun(seat ? seat->getSeatNode() : nullptr, kSparkBatchRest,
                                 ring._weak.bind([](SeatTurnRing& r) {
                                     r.collectStartFlag = false;
                                     r.littleStartPos.clear();
                                 }));
        });
        carrier->runAction(eng::Sequence::create(eng::DelayTime::create(randomFloat(0, 1)),
                                                 eng::CallFunc::create(place), eng::RemoveSelf::create()));
    }
}

}  // namespace rarov
