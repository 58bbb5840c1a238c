/*
 * Shows a seat's last action as a picture beside it and a voice message as a timed bubble. Server
 * kinds go through `getUpdatePlayTag` to a local tag, then through `setStatus` and `imageOf` to a
 * picture file. Two picture widgets share that work, one for each side, and their template
 * positions are remembered because some tags move them. The voice bubble is separate: it lives in
 * `panelStatus`, one at a time, and a delayed call removes it.
 */
#include "modules/game/normalgame/components/user/usercomponents/UserPlayTag.h"

#include <cmath>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Sprite.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"

namespace rarov {

namespace GC = GameConstants;

UserPlayTag::UserPlayTag(std::weak_ptr<SeatHost> seat, std::shared_ptr<eng::ui::Widget> left,
                         std::shared_ptr<eng::ui::Widget> right, std::shared_ptr<eng::ui::Widget> status)
    : m_parent(std::move(seat)),
      imgPlayTagLeft(std::move(left)),
      imgPlayTagRight(std::move(right)),
      panelStatus(std::move(status)) {
    for (const auto& img : {imgPlayTagLeft, imgPlayTagRight})
        if (img) img->setVisible(false);
    // These are the home positions `setStatus` returns the pictures to. They must be read here,
    // before anything has moved the widgets.
    if (imgPlayTagLeft) imgPlayTagLeftPos = imgPlayTagLeft->getPosition();
    if (imgPlayTagRight) imgPlayTagRightPos = imgPlayTagRight->getPosition();
    if (panelStatus) {
        const eng::Size s = panelStatus->getContentSize();
        voicePos = eng::Vec2(s.width / 2, s.height / 2);
    }
}

UserPlayTag::~UserPlayTag() = default;

// A tag without an entry gives none, and `setStatus` then leaves both pictures hidden, so such a
// tag serves to clear the seat.
std::optional<std::string> UserPlayTag::imageOf(int tag) {
    static const std::map<int, std::string> kImages = {
        {GC::STATUS_SHOWCARDS, "userstatus_showcards1"},
        {GC::STATUS_LOOK, "userstatus_img5"},
        {GC::STATUS_GIVEUP, "userstatus_img4"},
        {GC::STATUS_FOLLOW, "userstatus_img3"},
        {GC::STATUS_ADD, "userstatus_img1"},
        {GC::STATUS_ALLIN, "userstatus_img2"},
        {GC::STATUS_CALLTIME, "userstatus_calltime_img1"},
        {GC::STATUS_BET, "userstatus_bet"},
        {GC::STATUS_NEW_BLIND, "userstatus_newblind"},
        {GC::STATUS_STRADDLE, "userstatus_straddle"},
        {GC::STATUS_BURIED, "userstatus_buried"},
        {GC::STATUS_SHOWDOWN, "userstatus_showdown"},
    };
    auto it = kImages.find(tag);
    if (it == kImages.end()) return std::nullopt;
    return it->second;
}

// Kinds outside the list give none, and `updatePlayTag` then leaves the present picture alone.
// `STATUS_CALLTIME` is never a result here; it reaches `setStatus` only when passed directly.
std::optional<int> UserPlayTag::getUpdatePlayTag(int serverKind) {
    namespace P = GC::PLAY_TAG_TYPE;
    switch (serverKind) {
    case P::NEW_BLIND: return GC::STATUS_NEW_BLIND;
    case P::STRADDLE: return GC::STATUS_STRADDLE;
    case P::BURIED: return GC::STATUS_BURIED;
    case P::SHOWDOWN: return GC::STATUS_SHOWDOWN;
    case P::SHOWCARDS: return GC::STATUS_SHOWCARDS;
    case P::GIVEUP: return GC::STATUS_GIVEUP;
    case P::FOLLOW: return GC::STATUS_FOLLOW;
    case P::ADD: return GC::STATUS_ADD;
    case P::ALLIN: return GC::STATUS_ALLIN;
    case P::LOOK: return GC::STATUS_LOOK;
    case P::BET: return GC::STATUS_BET;
    default: return std::nullopt;
    }
}

void UserPlayTag::setStatus(int tag) {
    auto seat = m_parent.lock();
    if (!seat || seat->isStatusLocked() || !imgPlayTagLeft || !imgPlayTagRight) return;
    auto desk = table::desk();
    const bool reverse = desk && desk->getReverseShowCardsOrder() == 1;
    // With the reverse order on, only these three tags get through. The return comes before the
    // pictures are hidden, so an ignored tag leaves the one on show untouched.
    if (reverse && tag != GC::STATUS_SHOWCARDS && tag != GC::STATUS_SHOWDOWN && tag != GC::STATUS_BURIED) return;
    imgPlayTagLeft->setVisible(false);
    imgPlayTagRight->setVisible(false);
    // Undoes a shift made by `adjustPlayTagPos` for an earlier tag.
    imgPlayTagLeft->setPosition(imgPlayTagLeftPos);
    const auto image = imageOf(tag);
    if (image) {
        const std::string file = table::resPath(*image);
        for (const auto& img : {imgPlayTagLeft, imgPlayTagRight})
            if (auto view = std::dynamic_pointer_cast<eng::ui::ImageView>(img)) view->loadTexture(file);
        // The picture goes on the side facing the table's centre: the right one for a seat in the
        // left half, the left one otherwise. Both were given the texture above, so only visibility
        // differs.
        if (SeatHost::isLeftHalf(seat->getIndex(), seat->getTotal())) {
            imgPlayTagRight->setVisible(true);
            seat->adjustStatusPos();
        } else {
            imgPlayTagLeft->setVisible(true);
        }
    }
    const auto next = desk ? desk->getNextUin() : std::nullopt;
    if (tag == GC::STATUS_CALLTIME && next && table::isMe(*next)) {
        const auto head = seat->getHeadFrame();
        const float headX = head ? head->getPositionX() : imgPlayTagRightPos.x;
        imgPlayTagRight->setPosition(headX, imgPlayTagRightPos.y - kCallTimeDrop);
        imgPlayTagLeft->setVisible(false);
    } else {
        imgPlayTagRight->setPosition(imgPlayTagRightPos);
    }
}

// Only the kind "other" clears the pictures; a locked seat keeps them whatever the kind.
void UserPlayTag::removeStatus(const std::string& kind) {
    auto seat = m_parent.lock();
    if (!seat || seat->isStatusLocked() || kind != "other") return;
    if (imgPlayTagLeft) imgPlayTagLeft->setVisible(false);
    if (imgPlayTagRight) imgPlayTagRight->setVisible(false);
}

void UserPlayTag::updatePlayTag() {
    auto seat = m_parent.lock();
    auto desk = table::desk();
    if (!seat || !desk) return;
    const std::int64_t uin = seat->getUin().value_or(-1);
    const auto serverKind = desk->getPlayerTags(uin);
    if (!serverKind) return;
    const auto next = desk->getNextUin();
    // The player about to act is skipped, so the stored tag of an earlier action does not replace
    // what the seat shows during the turn.
    if (next && *next == uin) return;
    if (auto tag = getUpdatePlayTag(*serverKind)) setStatus(*tag);
}

// Centres the left picture across the seat at the name panel's height: a seat 120 wide and a
// picture 50 wide give x = 60 - 25 = 35. Without a name panel the height stays as it is.
void UserPlayTag::adjustPlayTagPos() {
    auto seat = m_parent.lock();
    if (!seat || !seat->getSeatNode() || !imgPlayTagLeft) return;
    const float x = seat->getSeatNode()->getContentSize().width / 2 - imgPlayTagLeft->getContentSize().width / 2;
    const auto nameBg = seat->getNameBg();
    const float y = nameBg ? nameBg->getPositionY() : imgPlayTagLeft->getPositionY();
    imgPlayTagLeft->setPosition(x, y);
}

void UserPlayTag::onPlayingVoice(const PlayingVoiceArgs& voice) {
    auto seat = m_parent.lock();
    if (!seat) return;
    addVoice(voice.duration, SeatHost::isLeftHalf(seat->getIndex(), seat->getTotal()));
}

// A new message replaces the bubble on show, so two never overlap. `direction` is true for a seat
// in the left half and puts the waves right of the centre and the seconds left of it; false swaps
// the sides and flips the waves.
void UserPlayTag::addVoice(double duration, bool direction) {
    logd("UserPlayTag:addVoice", TAG);
    removeVoice();
    if (!panelStatus) return;
    auto bg = table::picture("img_voice_bg");
    const eng::Size size = bg->getContentSize();
    auto node = eng::Node::create();
    node->setContentSize(size);
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bg->setPosition(size.width / 2, size.height / 2);
    node->addChild(bg);

    // The label shows whole seconds, but the bubble stays for the full time: 7.9 reads "7" and
    // lasts 7.9 s. From 100 on the text has three digits, so the waves move further out, from 16
    // to 24 on a left half seat.
    const auto whole = static_cast<long long>(std::floor(duration));
    const bool wide = whole >= 100;
    const float spriteX = direction ? (wide ? 24 : 16) : (wide ? -20 : -13);
    const float labelX = direction ? (wide ? -6 : -5) : (wide ? 10 : 8);
    auto sprite = eng::Sprite::create();
    // If the animation cannot be had, the sprite is still added, just without a picture, and the
    // seconds still show.
    if (auto animation = table::pictureAnimation("img_play_voice", 1, 3, kVoiceFrame)) {
        sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
    sprite->setFlippedX(!direction);
    sprite->setName("voiceWaves");
    sprite->setPosition(size.width / 2 + spriteX, size.height / 2);
    node->addChild(sprite, 1);
    auto label = eng::ui::Text::create(std::to_string(whole), table::resPath("font1"), kVoiceFontSize);
    label->setName("voiceSeconds");
    label->setPosition(eng::Vec2(size.width / 2 + labelX, size.height / 2));
    node->addChild(label, 1);

    node->setTag(TAG_VOICE);
    node->setPosition(voicePos);
    panelStatus->addChild(node);
    nodeVoice = node;
    // A later bubble outlives this one's end.
    std::weak_ptr<eng::Node> mine = node;
    // Removing a bubble does not cancel its delayed call, hence the identity check. If a 10 s
    // bubble is replaced after 4 s by one of 8 s, the first call comes at 10 s, finds another node
    // and does nothing; the second removes its own at 12 s. The weak pointer keeps the waiting
    // call from holding a removed node alive.
    Util::targetDelayRun(panelStatus.get(), static_cast<float>(duration), _weak.bind([mine](UserPlayTag& self) {
        if (self.nodeVoice && self.nodeVoice == mine.lock()) self.removeVoice();
    }));
}

// Clearing the pointer makes a second call harmless and lets a pending delayed call see that its
// bubble is gone.
void UserPlayTag::removeVoice() {
    logd("UserPlayTag:removeVoice", TAG);
    if (!nodeVoice) return;
    nodeVoice->removeFromParent();
    nodeVoice = nullptr;
}

}  // namespace rarov
