/*
 * Queues notice texts and plays each as a picture that fades in, fades out and removes itself.
 * showToast() adds a text and starts it when nothing else is pending; after that the pictures' own
 * actions drive the queue, with onFadedIn() starting the next text and onFadedOut() clearing up.
 * The front of tbToastTxt is the text fading in, and it must stay there until onFadedIn() runs,
 * because a non-empty queue is the sign that a callback is still to come.
 */
#include "modules/global/components/Toast.h"

#include <algorithm>

#include "common/Display.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Scale9Sprite.h"
#include "modules/global/components/OverlayRes.h"

namespace rarov {

std::shared_ptr<Toast> Toast::getToastNode(const ToastState& state) {
    return std::static_pointer_cast<Toast>(state.node.lock());
}

void Toast::showToast(const std::shared_ptr<ToastState>& state, const ToastArgs& args) {
    auto parent = args.parent.lock();
    if (!parent) return;
    // Trimming serves the blank test alone; the text is compared, queued and drawn as it was
    // given.
    const auto trimmed = Util::stringTrim(args.txt);
    if (!trimmed || trimmed->empty()) return;

    if (!state) return;
    ToastState& s = *state;
    // A node that went with its layer leaves texts behind that would never get their turn.
    if (auto node = s.node.lock(); !node || !node->getParent()) {
        if (node) node->removeFromParent(true);
        s = ToastState{};
    }
    // Pending texts are compared, not pictures, so a text that has already faded in may be queued
    // again while its picture fades out.
    if (std::find(s.tbToastTxt.begin(), s.tbToastTxt.end(), args.txt) != s.tbToastTxt.end()) return;
    s.tbToastTxt.push_back(args.txt);
    // Its turn comes when the toast fading in now has faded in.
    if (s.tbToastTxt.size() > 1) return;

    auto node = ensureNode(s, *parent);
    showFirstPending(state, *node);
}

void Toast::removeToast(ToastState& s) {
    if (auto node = s.node.lock()) node->removeFromParent(true);
    s = ToastState{};
}

// Reuses the shared node when it is alive, whatever parent is passed; the parent matters when a
// new node is made.
std::shared_ptr<Toast> Toast::ensureNode(ToastState& s, eng::Node& parent) {
    auto node = std::static_pointer_cast<Toast>(s.node.lock());
    if (node) return node;
    node = std::shared_ptr<Toast>(new Toast());
    parent.addChild(node, kZOrder);
    s.node = node;
    s.tbToastBG.clear();
    return node;
}

std::shared_ptr<eng::Node> Toast::createPicture(const std::string& text) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float maxWidth = win.width * 0.98f;

    auto label = eng::Label::createWithTTF(Util::cutText(text, kMaxChars), overlay::font("font2"), kFontSize);
    label->setTextColor(overlay::opaque(overlay::color("lblTitle_RecordInDesk")));
    // A text too long for the widest toast is shrunk to fit rather than spilling off the picture.
    Display::get().resetLabelSize(label.get(), maxWidth - kTextMargin);

    // A text 300 wide gives 350, raised to the minimum of 476. In a window 1280 wide the upper
    // bound is 1254.4. The clamp needs the minimum not to exceed that bound, so the window must be
    // at least about 486 wide.
    const float width = std::clamp(label->getContentSize().width + kTextMargin, kMinWidth, maxWidth);
    std::shared_ptr<eng::Node> picture;
    if (auto file = overlay::res("toast_bg")) {
        if (auto bg = eng::Scale9Sprite::create(*file, eng::Rect(10, 10, 2, 2))) picture = bg;
    }
    // Without the picture the text still shows.
    if (!picture) picture = eng::Node::create();
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setContentSize({width, kHeight});
    picture->setCascadeOpacityEnabled(true);
    picture->setPosition(win.width * 0.5f, win.height * 0.54f);
    label->setPosition(width / 2, kHeight / 2);
    picture->addChild(label);
    return picture;
}

void Toast::showFirstPending(const std::shared_ptr<ToastState>& state, Toast& node) {
    ToastState& s = *state;
    if (s.tbToastTxt.empty()) return;
    auto picture = createPicture(s.tbToastTxt.front());

    // Older toasts make room.
    for (const auto& weak : s.tbToastBG) {
        if (auto old = weak.lock()) old->runAction(eng::MoveBy::create(kPushUpTime, {0, kPushUp}));
    }
    // Added after the loop above, so the new picture does not push itself up.
    s.tbToastBG.push_back(picture);
    node.addChild(picture);

    // The new picture is counted already, so more than one means another is on screen. With steady
    // supply the texts are fully in at 0.5, 1.5 and 2.5 seconds.
    const float wait = s.tbToastBG.size() > 1 ? kQueueWait : 0.0f;
    // The callbacks belong to an action of a picture that the node holds, so strong pointers here
    // would form a cycle and could keep a removed toast alive.
    std::weak_ptr<Toast> weakNode = std::static_pointer_cast<Toast>(node.shared_from_this());
    std::weak_ptr<ToastState> weakState = state;
    eng::Node* raw = picture.get();
    picture->setOpacity(0);
    picture->runAction(eng::Sequence::create(
        eng::DelayTime::create(wait), eng::FadeIn::create(kFadeIn),
        eng::CallFunc::create([weakState, weakNode] { onFadedIn(weakState, weakNode); }),
        eng::FadeOut::create(kFadeOut),
        eng::CallFunc::create([weakState, weakNode, raw] { onFadedOut(weakState, weakNode, raw); })));
}

void Toast::onFadedIn(const std::weak_ptr<ToastState>& weakState, const std::weak_ptr<Toast>& weakNode) {
    auto node = weakNode.lock();
    auto state = weakState.lock();
    if (!node || !state) return;
    ToastState& s = *state;
    // The text leaves the queue now rather than when its picture was made, so that showToast()
    // could refuse a repeat and hold back later texts during the fade.
    if (!s.tbToastTxt.empty()) s.tbToastTxt.erase(s.tbToastTxt.begin());
    if (!s.tbToastTxt.empty()) showFirstPending(state, *node);
}

void Toast::onFadedOut(const std::weak_ptr<ToastState>& weakState, const std::weak_ptr<Toast>& weakNode,
                       eng::Node* picture) {
    auto node = weakNode.lock();
    auto state = weakState.lock();
    if (!node || !state) return;
    ToastState& s = *state;
    // Handles whose picture has gone in some other way are dropped too, or the list would not
    // become empty and the node would stay.
    std::erase_if(s.tbToastBG, [picture](const std::weak_ptr<eng::Node>& w) {
        auto p = w.lock();
        return !p || p.get() == picture;
    });
    picture->removeFromParent(true);
    if (s.tbToastTxt.empty() && s.tbToastBG.empty()) {
        node->removeFromParent(true);
        s = ToastState{};
    }
}

}  // namespace rarov
