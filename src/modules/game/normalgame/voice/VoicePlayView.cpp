/*
 * Builds, switches and removes the overlay shown while a clip is recorded. startRecordVoice loads
 * a fresh layout and fills the widget members, the two change methods swap which card is visible,
 * and stopRecordVoice detaches the layout and clears the members. Those members are null while no
 * overlay is up, and the change methods test them, so they do nothing before a start or after a
 * stop.
 */
#include "modules/game/normalgame/voice/VoicePlayView.h"

#include <string>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"

namespace rarov {

std::shared_ptr<VoicePlayView> VoicePlayView::create() {
    std::shared_ptr<VoicePlayView> view(new VoicePlayView());
    view->setName(TAG);
    return view;
}

void VoicePlayView::onExit() {
    IView::onExit();
    // The callback is moved into a local before it runs, so it may set or clear the member, or
    // drop this view, without destroying the function that is being executed.
    if (auto gone = std::move(_onGone)) gone();
}

void VoicePlayView::startRecordVoice() {
    // A second start replaces the overlay and its counter instead of stacking another one on top.
    stopRecordVoice();
    auto gui = table::loadLayout("jsonVoiceRecord");
    if (!gui) {
        loge("the recording overlay cannot be shown: " + gui.error().reason, TAG);
        return;
    }
    table::LayoutRefs refs(*gui, table::resPath("jsonVoiceRecord"));
    auto card = refs.need("img_record_bg");
    auto cancel = refs.need("img_record_bg2");
    auto mic = refs.need("img_record_voice");
    auto counter = refs.need<eng::ui::Text>("lbl_record_time");
    // All four widgets are checked before a member is set, so a layout that lacks one leaves the
    // members null and nothing attached.
    if (!card || !cancel || !mic || !counter) {
        loge("the recording overlay lacks a widget", TAG);
        return;
    }
    _gui = *gui;
    _card = *card;
    _cancel = *cancel;
    _counter = *counter;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    _gui->setContentSize(win);
    _card->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    _cancel->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    _card->setLocalZOrder(kOverlayZ);
    _cancel->setLocalZOrder(kOverlayZ);
    _cancel->setVisible(false);
    if (auto tips = refs.text("lbl_record_tips")) tips->setString(table::text("voice_record_tips"));
    if (auto tips = refs.text("lbl_cancel_tips")) tips->setString(table::text("voice_cancel_tips"));
    addChild(_gui);

    // The microphone's frames run in the picture's place; the picture stays as the first frame
    // when the frames cannot be had.
    if (auto frames = table::pictureAnimation("img_record_voice", 1, kMicFrames, kMicFrame)) {
        (*mic)->setVisible(false);
        auto anim = eng::Sprite::createWithSpriteFrame(frames->getFrames().front().spriteFrame);
        anim->setName("record_voice_anim");
        anim->setAnchorPoint((*mic)->getAnchorPoint());
        anim->setPosition((*mic)->getPosition());
        _card->addChild(anim, (*mic)->getLocalZOrder());
        anim->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));
    }
    _seconds = 0;
    _counter->setString("0");
    _counter->setLocalZOrder(kCounterZ);
    // The counter owns the action and the action owns the lambda, so a strong pointer here would
    // form a cycle and keep the counter alive.
    std::weak_ptr<eng::ui::Text> weakCounter = _counter;
    _counter->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(1), eng::CallFunc::create([this, weakCounter] {
                                  // The action runs on the counter, so the view that owns it is alive.
                                  if (weakCounter.lock()) countUp();
                              }))));
}

void VoicePlayView::countUp() {
    ++_seconds;
    if (_counter) _counter->setString(std::to_string(_seconds));
}

void VoicePlayView::stopRecordVoice() {
    if (_gui) _gui->removeFromParent(true);
    _gui.reset();
    _card.reset();
    _cancel.reset();
    _counter.reset();
}

void VoicePlayView::changeVoiceToCancel() {
    if (!_card || !_cancel) return;
    _card->setVisible(false);
    _cancel->setVisible(true);
}

void VoicePlayView::changeVoiceToRecord() {
    if (!_card || !_cancel) return;
    _card->setVisible(true);
    _cancel->setVisible(false);
}

}  // namespace rarov
