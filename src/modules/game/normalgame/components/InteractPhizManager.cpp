#include "modules/game/normalgame/components/InteractPhizManager.h"

#include <array>
#include <cmath>
#include <string>

#include "common/ET.h"
#include "eng/Actions.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

struct Kind {
    const char* sound;
    float pause;  // seconds from the landing to the sound
};

// By expression id from 1. The thief's pause is ours: it lands turning, and its sound waits as
// long as most.
constexpr std::array<Kind, 10> kKinds = {{{"phiz_vok_xihongshi", 0.1f},
                                          {"phiz_vok_touji", 0.5f},
                                          {"phiz_vok_daoshui", 0.5f},
                                          {"phiz_vok_ganbei", 0.7f},
                                          {"phiz_vok_diaoyu", 0.1f},
                                          {"phiz_vok_dianzan", 0.5f},
                                          {"phiz_vok_meigui", 0.6f},
                                          {"phiz_vok_qinwen", 0.5f},
                                          {"phiz_vok_xiaotou", 0.5f},
                                          {"phiz_vok_zhadan", 0.6f}}};

constexpr int kChicken = 2, kBucket = 3, kBeer = 4, kFish = 5, kKiss = 8, kThief = 9;

std::string threeDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(3 - s.size(), '0') + s;
}

}  // namespace

InteractPhizManager::InteractPhizManager() : _state(std::make_shared<State>()) {}

float InteractPhizManager::soundPause(int id) {
    return id >= kFirstId && id <= kLastId ? kKinds[static_cast<std::size_t>(id - 1)].pause : 0;
}

std::vector<std::shared_ptr<eng::Node>> InteractPhizManager::playArmatureAnimation(const Throw& t) {
    const int id = t.id;
    if (id < kFirstId || id > kLastId) {
        logw("an expression of unknown id " + std::to_string(id) + " is not thrown", TAG);
        return {};
    }
    Runtime& rt = table::rt();
    const auto name =
        rt.gameTxt ? rt.gameTxt->getListItem("phizStrings", static_cast<std::size_t>(id - 1)) : std::nullopt;
    const std::string file = name ? table::resPath("chat_animation_" + *name) : std::string();
    auto made = file.empty() ? eng::fail("no animation file for expression " + std::to_string(id))
                             : eng::Armature::create(file);
    if (!made) {
        logw("expression " + std::to_string(id) + " cannot play: " + made.error().reason, TAG);
        return {};
    }
    std::shared_ptr<eng::Armature> armature = *made;
    armature->setName("phiz_armature");

    // 1. Counted from its start to its completion; the first dims an open player card.
    ++_state->anim_num;
    table::bus().dispatch<ET::SET_USERINFO_OPACITY>();
    std::weak_ptr<State> state = _state;
    armature->setMovementEventCallback([state](eng::Armature* a, eng::MovementEventType type, const std::string&) {
        if (type != eng::MovementEventType::Complete) return;
        // Removed on the next frame, not inside its own update.
        a->runAction(eng::RemoveSelf::create());
        auto s = state.lock();
        if (!s || s->anim_num <= 0) return;
        if (--s->anim_num == 0) table::bus().dispatch<ET::RESUME_USERINFO_OPACITY>();
    });

    // 2. What each expression changes of the flip and of where it lands.
    bool f = t.mirrored;
    eng::Vec2 target = t.target;
    std::optional<eng::Vec2> flightEnd;
    std::shared_ptr<eng::Sprite> second;
    switch (id) {
    case kChicken:
        f = !f;
        second = table::picture("interactPhizReady022");
        second->setName("phiz_second");
        second->setPosition(target + (f ? eng::Vec2(-13, 14) : eng::Vec2(12, 14)));
        flightEnd = target + (f ? eng::Vec2(-100, 15) : eng::Vec2(100, 15));
        break;
    case kBucket: flightEnd = target + (f ? eng::Vec2(80, 70) : eng::Vec2(-80, 70)); break;
    case kBeer: f = !f; break;
    case kFish: armature->setSpeedScale(kFishSpeed); break;
    case kKiss: target = target + (f ? eng::Vec2(-6, 45) : eng::Vec2(6, 45)); break;
    case kThief: target = target + (f ? eng::Vec2(45, 0) : eng::Vec2(-45, 0)); break;
    default: break;
    }

    auto flying = table::picture("interactPhizReady" + threeDigits(id));
    flying->setName("phiz_flying");
    // 3. Mirrored kinds.
    if (f) {
        armature->setScaleX(-1);
        flying->setFlippedX(true);
        if (second) second->setFlippedX(true);
    }
    // 4. The animation waits hidden where it plays; the picture starts at the thrower.
    armature->setPosition(target);
    armature->setVisible(false);
    const eng::Vec2 from = t.start;
    flying->setPosition(from);
    // 6. From the icon's scale to full size when thrown from the chat strip.
    flying->setScale(t.startScale);
    const float endScale = std::trunc(t.endScale) > 0 ? std::trunc(t.endScale) : 1.f;

    // 7. The flight, the turn and the scale together.
    const eng::Vec2 end = flightEnd.value_or(target);
    eng::BezierConfig curve{eng::Vec2(from.x, from.y + kArc), eng::Vec2(from.x + 0.6f * (end.x - from.x), end.y + kArc),
                            end};
    const float turn = id == kThief ? 360.f : 0.f;
    std::weak_ptr<eng::Armature> weakArmature = armature;
    std::weak_ptr<eng::Sprite> weakSecond = second;
    std::weak_ptr<eng::Sprite> weakFlying = flying;
    const Kind kind = kKinds[static_cast<std::size_t>(id - 1)];
    // 8. It lands: the animation plays, the picture hides, the sound follows the pause.
    auto landed = eng::CallFunc::create([weakArmature, weakSecond, weakFlying] {
        if (auto a = weakArmature.lock()) {
            a->setVisible(true);
            a->playByIndex(0);
        }
        if (auto s = weakSecond.lock()) s->removeFromParent();
        if (auto p = weakFlying.lock()) p->setVisible(false);
    });
    auto sound = eng::CallFunc::create([kind] { table::playEffect(kind.sound); });
    flying->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::BezierTo::create(kFlight, curve), eng::RotateBy::create(kFlight, turn),
                           eng::ScaleTo::create(kFlight, endScale)),
        landed, eng::DelayTime::create(kind.pause), sound, eng::RemoveSelf::create()));

    std::vector<std::shared_ptr<eng::Node>> nodes{armature};
    if (second) nodes.push_back(second);
    nodes.push_back(flying);
    return nodes;
}

}  // namespace rarov
