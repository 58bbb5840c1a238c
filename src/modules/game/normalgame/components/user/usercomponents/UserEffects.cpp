/*
 * Builds the short-lived visuals of a seat: chat expressions and text bubbles in UserDisplay, and
 * the win or loss words, victory badge and chip burst in UserEndAnimation. The chat methods return
 * nodes for the caller to place, while the end-of-hand methods look up the seat node through a
 * weak parent and add to it directly. The nodes carry their own timed actions or finish rules and
 * remove themselves, so no list of running effects is kept here. When a resource cannot be loaded,
 * the effect is mostly logged and left out.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserEffects.h"

#include <algorithm>
#include <cmath>

#include "cache/desk/DeskRecords.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/ParticleSystem.h"
#include "eng/Scale9Sprite.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "res/GameColor.h"
#include "res/GameTxt.h"

namespace rarov {

// Row k - 1 belongs to chat code k. The first number is a group counted from 1, the second a
// movement counted from 0: code 2 reads {5, 0}, the fifth animation file and its movement 0.
const std::array<UserDisplay::Movement, UserDisplay::kSkeletalExpressions> UserDisplay::chat_Animation_Config = {{
    {1, 1},
    {5, 0},
    {1, 2},
    {4, 0},
    {3, 2},
    {4, 4},
    {2, 0},
    {1, 0},
    {4, 1},
    {3, 3},
    {1, 4},
    {2, 4},
    {4, 3},
    {3, 5},
}};

namespace {

// Measures by building a label that is thrown away again; a label that cannot be made counts as
// width 0.
float textWidth(const std::string& text, const std::string& font, float size) {
    auto label = eng::Label::createWithTTF(text, font, size);
    return label ? label->getContentSize().width : 0;
}

}  // namespace

const UserDisplay& UserDisplay::shared() {
    // Built at the first call and shared from then on; it is const, so callers cannot change it.
    static const UserDisplay instance;
    return instance;
}

// ---- chat nodes ------------------------------------------------------------------------------------------

std::shared_ptr<eng::Node> UserDisplay::getNobleFaceNode(const std::string& code) const {
    // Positions count from 1, and 0 means the code is not in the list.
    const int k = table::chatCodePosition(code);
    if (k == 0) {
        logd("a chat code outside the list", TAG);
        return nullptr;
    }
    // The first codes are skeletal animations from the table above; later ones are plain emoji
    // sprites.
    if (k <= kSkeletalExpressions) {
        const Movement m = chat_Animation_Config[static_cast<std::size_t>(k - 1)];
        auto made = eng::Armature::create(
            widgets::textItem("string_chat_action_json", static_cast<std::size_t>(m.group - 1)).value_or(""));
        if (!made.ok()) {
            logd("an expression cannot be had: " + made.error().reason, TAG);
            return nullptr;
        }
        auto face = made.value();
        if (!face->playByIndex(m.movement)) {
            logd("an expression lacks movement " + std::to_string(m.movement), TAG);
            return nullptr;
        }
        face->setName("chatFace");
        face->setMovementEventCallback(
            [done = false](eng::Armature* a, eng::MovementEventType type, const std::string&) mutable {
                // The movement may loop again during the half second of shrinking. The flag, kept
                // inside the callback, makes sure the closing action is started only once.
                if (done || (type != eng::MovementEventType::LoopComplete && type != eng::MovementEventType::Complete))
                    return;
                done = true;
                a->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0), eng::RemoveSelf::create()));
            });
        return face;
    }
    auto face = table::emojiSprite(k);
    if (!face) return nullptr;
    face->setName("chatFace");
    // Five half-second steps, so the emoji is gone after 2.5 seconds.
    face->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.7f), eng::ScaleTo::create(0.5f, 1.2f),
                                          eng::ScaleTo::create(0.5f, 1.7f), eng::ScaleTo::create(0.5f, 1.2f),
                                          eng::ScaleTo::create(0.5f, 1.7f), eng::RemoveSelf::create()));
    return face;
}

// With 9 seats, 1 to 5 get the bubble on the left side; with 6, seats 1 to 3. Seat 1 is on the
// left whatever the total.
bool UserDisplay::bubbleOnLeft(int index, int total) { return index == 1 || index <= (total + 1) / 2; }

std::vector<std::shared_ptr<eng::Node>> UserDisplay::getChatNode(const std::string& rawText, eng::Size seatSize,
                                                                 eng::Vec2 seatCentre, int index, int total) const {
    if (rawText.empty()) return {};
    // A text of any size costs one small texture.
    const std::string text = Util::cutText(rawText, kMaxChars);
    const bool left = bubbleOnLeft(index, total);
    const std::string font1 = table::resPath("font1");
    // The sample text's width is the upper limit, so a long message does not widen the bubble past
    // it.
    float w = std::min(textWidth(text, font1, kFontSize), textWidth(kSampleText, font1, kFontSize));
    // Below the minimum width a ready-made picture of fixed size is used; from there on the
    // background is stretched to the text's width plus 10.
    const bool small = w < kMinTextWidth;
    std::shared_ptr<eng::Node> bubble;
    if (small) {
        w = kMinTextWidth;
        bubble = table::picture(left ? "game_chat1_big" : "game_chat2_big");
    } else {
        const eng::Rect insets = left ? eng::Rect(40, 12, 15, 32) : eng::Rect(3, 12, 15, 32);
        auto stretched = eng::Scale9Sprite::create(table::resPath(left ? "game_chat1" : "game_chat2"), insets);
        if (!stretched) return {};
        stretched->setContentSize(eng::Size(w + 10, stretched->getContentSize().height));
        bubble = stretched;
    }
    bubble->setName("chatBubble");
    // Passes the bubble's fading on to its children.
    bubble->setCascadeOpacityEnabled(true);
    const eng::Size size = bubble->getContentSize();
    // The seat's lower left corner in the coordinates of seatCentre: a centre of (200, 100) and a
    // size of 80 by 120 give (160, 40).
    const eng::Vec2 corner(seatCentre.x - seatSize.width / 2, seatCentre.y - seatSize.height / 2);
    const float anchorX = left ? kSideInset : seatSize.width - kSideInset;
    const float anchorY = seatSize.height / 2 + kAboveCentre;
    // The anchor is the bubble's outer edge and the node is placed by its middle. A left bubble 60
    // wide is centred 30 to the right of the anchor, a right one 30 to the left, so both grow
    // inwards over the seat.
    const float centreX = anchorX + (left ? size.width / 2 : -size.width / 2);
    bubble->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bubble->setPosition(corner.x + centreX, corner.y + anchorY);

    // The text has a holder of the bubble's size and position instead of being its child, so the
    // two can scale by different amounts while fading.
    auto holder = eng::Node::create();
    holder->setName("chatTextHolder");
    holder->setContentSize(size);
    holder->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    holder->setPosition(bubble->getPosition());
    holder->setCascadeOpacityEnabled(true);
    auto [window, lines] = Util::getChatLayoutEx(holder.get(), text, kFontSize, 0, 0, w, !small);
    // Longer texts stay longer: three lines wait 3.5 seconds before the fade.
    const float wait = static_cast<float>(lines) + 0.5f;
    // Fading takes 1 second and growing half a second, side by side; the step ends with the longer
    // of the two.
    auto fade = [wait](float grow) {
        return eng::Spawn::create(eng::FadeOut::create(1.0f), eng::ScaleBy::create(0.5f, grow));
    };
    if (window)
        window->runAction(eng::Sequence::create(eng::DelayTime::create(wait), fade(1.04f), eng::RemoveSelf::create()));
    // The holder goes with its bubble.
    std::weak_ptr<eng::Node> weakHolder = holder;
    // The holder is removed only after the bubble's own fade. It is held weakly, as it may have
    // been removed earlier.
    bubble->runAction(eng::Sequence::create(eng::DelayTime::create(wait), fade(1.1f),
                                            eng::CallFunc::create([weakHolder] {
                                                if (auto h = weakHolder.lock()) h->removeFromParent();
                                            }),
                                            eng::RemoveSelf::create()));
    // Neither node has a parent yet; the caller has to add both, the holder after the bubble if
    // the text is to lie on top.
    return {bubble, holder};
}

// ---- end of hand ----------------------------------------------------------------------------------------------

void UserEndAnimation::riseWord(const std::string& text, std::optional<eng::Color3B> colour, double showtime) {
    auto host = mParent.lock();
    eng::Node* seat = host ? host->getSeatNode() : nullptr;
    if (!seat) return;
    const eng::Size s = seat->getContentSize();
    auto label = eng::Label::createWithTTF(text, table::resPath("font1"), kFontSize);
    if (!label) return;
    label->setName("endWord");
    // Without a colour the label keeps its default, as the loss word does.
    if (colour) label->setTextColor(eng::Color4B(colour->r, colour->g, colour->b, 255));
    label->setAnchorPoint(eng::Vec2(0.5f, 0));
    label->setPosition(s.width / 2, s.height / 4);
    // Hidden during the delay, then the zero-second fade makes it appear at once, just before it
    // rises.
    label->setOpacity(0);
    seat->addChild(label, kWordZ);
    // My all-in mark makes the word rise higher: on a seat 100 high it starts at 25 and ends at
    // 145 instead of 110.
    const bool myAllIn = table::isMe(host->getUin()) && host->isAllInMarkVisible();
    const float rise = s.height * (myAllIn ? 1.2f : 0.85f);
    label->runAction(eng::Sequence::create(eng::DelayTime::create(kWordDelay), eng::FadeTo::create(0, 255),
                                           eng::MoveBy::create(kWordRise, eng::Vec2(0, rise)),
                                           eng::DelayTime::create(static_cast<float>(showtime)),
                                           eng::RemoveSelf::create()));
}

double UserEndAnimation::showWinWordAction(std::int64_t chips, std::optional<double> showtime) {
    const eng::Color3B win = widgets::color("winWordColor_User", eng::Color3B(255, 202, 14));
    riseWord("+" + Util::getFormatNumber(chips), win, showtime.value_or(kDefaultShowTime));
    // The returned time is fixed and does not follow showtime, so a caller passing a longer one
    // must allow for it.
    return kWordTime;
}

double UserEndAnimation::showFailWordAction(std::int64_t chips, std::optional<double> showtime) {
    // No sign is put in front here; the number is shown as the formatter gives it.
    riseWord(Util::getFormatNumber(chips), std::nullopt, showtime.value_or(kDefaultShowTime));
    return kWordTime;
}

void UserEndAnimation::showVictoryAction(const cache::DeskUserInfo& winner) {
    auto host = mParent.lock();
    eng::Node* seat = host ? host->getSeatNode() : nullptr;
    // Nothing is shown for a player no longer on the desk, not even the winning cards.
    if (!seat || !host->isOnDesk()) return;
    const eng::Size s = seat->getContentSize();
    if (table::isMe(host->getUin())) {
        table::playEffect("GAME_WIN");
        auto made = eng::Armature::create(table::resPath("game_anmation_win_Json"));
        if (made.ok()) {
            auto anim = made.value();
            anim->setName("winAnimation");
            anim->play("Animation1");
            anim->setPosition(s.width / 2, s.height + 50);
            seat->addChild(anim, kVictoryZ);
            // Removal goes by time, 2 seconds after the start, not by the end of the movement.
            anim->runAction(eng::Sequence::create(eng::DelayTime::create(2), eng::RemoveSelf::create()));
        } else {
            logd("the win animation cannot be had: " + made.error().reason, TAG);
        }
    } else {
        auto pop = table::picture("pop_win");
        pop->setName("popWin");
        // Taken from the unscaled height, so the place does not depend on the starting scale of
        // 0.5.
        pop->setPosition(s.width / 2, pop->getContentSize().height / 2);
        pop->setScale(0.5f);
        seat->addChild(pop, kVictoryZ);
        // The badge lies over the hole cards: it pulses in size only, so it stays opaque and
        // readable in front of them (a fading badge let the cards show through it).
        pop->runAction(
            eng::Sequence::create(eng::EaseAction::create(eng::ScaleTo::create(0.4f, 1), eng::Ease::SineIn),
                                  eng::EaseAction::create(eng::ScaleTo::create(0.4f, 0.8f), eng::Ease::SineOut),
                                  eng::EaseAction::create(eng::ScaleTo::create(0.4f, 1), eng::Ease::SineIn),
                                  eng::DelayTime::create(2), eng::RemoveSelf::create()));
    }
    // Applies to my seat and to others alike, and also when the win animation failed to load.
    if (!winner.max_cards.empty()) host->lightBestCards(winner.max_cards);
}

void UserEndAnimation::showVictoryParticalEndAction(std::int64_t amount) {
    auto host = mParent.lock();
    eng::Node* seat = host ? host->getSeatNode() : nullptr;
    if (!seat) return;
    // The amount decides the burst's picture, its number of particles and their speed.
    const Chip::ParValue par = Chip::getMaxParValueImage(static_cast<double>(amount));
    auto made = eng::ParticleSystem::createWithFile(table::resPath("particle_win"));
    if (!made.ok()) {
        logd("the win burst cannot be had: " + made.error().reason, TAG);
        return;
    }
    auto burst = made.value();
    // Without a picture for the amount, the burst keeps the texture it was loaded with.
    if (!par.image.empty()) burst->setTexture(par.image);
    // A reference, so the changes below go into the burst itself and not into a copy.
    auto& config = burst->config();
    config.maxParticles = par.count;
    config.speed = static_cast<float>(par.speed);
    config.speedVar = kBurstSpeedVar;
    config.duration = kBurstDuration;
    // The burst has no timed removal of its own, so it relies on this to leave the seat when its
    // particles are done.
    burst->setAutoRemoveOnFinish(true);
    burst->setName("winBurst");
    const eng::Size s = seat->getContentSize();
    burst->setPosition(s.width / 2, s.height * 0.7f);
    seat->addChild(burst, kBurstZ);
    // Comes last, so the emission starts over with the settings written above.
    burst->resetSystem();
}

}  // namespace rarov
