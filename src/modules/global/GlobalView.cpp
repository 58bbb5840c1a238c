/*
 * Puts the overlays on this layer and takes them off again. The wait and the guide have no member
 * pointer: the tag of a child tells whether one is up, and the removers look for the same tag. The
 * blocker is followed by a weak pointer. Marquee calls are passed on to a child that init adds
 * once, and toasts work on a queue state this layer shares with them.
 */
#include "modules/global/GlobalView.h"

#include <vector>

#include "common/Display.h"
#include "common/ET.h"
#include "common/SK.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/KeyValueStore.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/LayoutReader.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"
#include "modules/global/components/Broadcast.h"
#include "modules/global/components/GuideView.h"
#include "modules/global/components/OverlayRes.h"
#include "modules/global/components/Toast.h"

namespace rarov {

// The constructor is protected, so make_shared cannot be used here. init runs only after a shared
// pointer owns the layer.
std::shared_ptr<GlobalView> GlobalView::create(TablePokerManager::StyleSource styles) {
    auto v = std::shared_ptr<GlobalView>(new GlobalView());
    v->init(std::move(styles));
    return v;
}

GlobalView::GlobalView() = default;

GlobalView::~GlobalView() = default;

void GlobalView::init(TablePokerManager::StyleSource styles) {
    setLocalZOrder(kZOrder);
    // getTablePokerManager and getBroadcast dereference their pointers unchecked, so both must be
    // set before create hands the layer out.
    _tablePokerManager = TablePokerManager::create(std::move(styles));
    _broadcast = Broadcast::create();
    addChild(_broadcast, 0);
}

// ---- Wait ------------------------------------------------------------------------------------

bool GlobalView::isFullWaitShown() const { return getChildByTag(kWaitTag) != nullptr; }

// Builds the wait and attaches it, then adds the text in a later run. If the layout cannot be
// loaded nothing is attached, so isFullWaitShown stays false and the next call tries again.
void GlobalView::showFullWait(const std::optional<std::string>& text) {
    if (isFullWaitShown()) return;
    auto file = overlay::res("jsonLoading");
    // A missing file name is turned into the same kind of error as a failed load, so one branch
    // handles both.
    auto result = file ? eng::ui::LayoutReader::getInstance()->load(*file)
                       : eng::ErrorOr<eng::ui::LoadResult>(eng::fail("no layout is named for it"));
    if (!result) {
        logw("the wait's layout cannot be loaded: " + result.error().reason, TAG);
        return;
    }
    auto layout = result->root;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The wait covers the whole window, whatever the screen's shape.
    layout->setContentSize(win);
    // It swallows every touch, so nothing below can be tapped.
    layout->setTouchEnabled(true);
    layout->setSwallowTouches(true);
    auto panel = layout->findDescendantByName("pan_bg");
    if (panel) {
        panel->setContentSize(win);
        Runtime::current().zt.event.dispatchEvent(
            ET::TABLE_POKER_UPDATE_WIDGET_STYLE,
            TablePokerUpdateWidgetStyleArgs{panel, StyleKey(std::string("game_bg_portrait")), std::nullopt, "pan_bg"});
    }
    // Without pan_bg the spinner hangs on the layout itself, as addWaitText does with the text.
    eng::Node& host = panel ? *panel : *layout;

    std::vector<std::shared_ptr<eng::SpriteFrame>> frames;
    auto* textures = eng::Director::getInstance()->getTextureCache();
    // The frames are numbered from 1. One missing texture drops them all, so the spinner runs its
    // full turn of 11 x 0.1 = 1.1 seconds or is left out, while the wait still goes up.
    for (int i = 1; i <= kLoadingFrames; ++i) {
        auto name =
            Runtime::current().gameRes ? Runtime::current().gameRes->getPattern("loadingPng", {i}) : std::nullopt;
        auto texture = name ? textures->addImage(*name) : nullptr;
        if (!texture) {
            frames.clear();
            break;
        }
        frames.push_back(eng::SpriteFrame::create(texture, eng::Rect(eng::Vec2(), texture->getContentSize())));
    }
    if (!frames.empty()) {
        auto spinner = eng::Sprite::createWithSpriteFrame(frames.front());
        spinner->setPosition(win.width * 0.5f, win.height * 0.6f);
        auto animation = eng::Animation::createWithSpriteFrames(frames, kLoadingFrameTime);
        spinner->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
        host.addChild(spinner);
    }

    // Order 10 keeps the wait above the guide at 9 and the marquee and blocker at 0.
    addChild(layout, kWaitZOrder, kWaitTag);

    const std::string shown = text.value_or(overlay::text("login007"));
    // The wait may be hidden before the run comes: the weak pointer then yields nothing, and a
    // pending run does not keep the layout alive.
    std::weak_ptr<eng::Node> weak = layout;
    Util::targetDelayRun(layout.get(), 0, [weak, shown] {
        if (auto l = weak.lock()) addWaitText(*l, shown);
    });
}

void GlobalView::addWaitText(eng::Node& layout, const std::string& text) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto label = eng::Label::createWithTTF(text, overlay::font("font2"), kWaitFontSize, eng::Size(win.width * 0.9f, 0),
                                           eng::TextHAlignment::Center, eng::TextVAlignment::Top);
    label->setName("lbl_wait_text");
    // The anchor is the top centre, so more lines grow downward. In a window 1000 units high the
    // text starts at 580 - 115 = 465, with the spinner's centre at 600.
    label->setAnchorPoint({0.5f, 1.0f});
    // Under the spinner, and clear of a toast over the wait.
    label->setPosition(win.width * 0.5f, win.height * 0.58f - kWaitTextDrop);
    auto panel = layout.findDescendantByName("pan_bg");
    (panel ? *panel : layout).addChild(label);
}

void GlobalView::hideFullWait() { removeChildByTag(kWaitTag, true); }

// ---- Touch blocker ----------------------------------------------------------------------------

void GlobalView::showTransparentLoading() {
    if (isTransparentLoadingShown()) return;
    auto blocker = eng::Layer::create();
    blocker->setContentSize(eng::Director::getInstance()->getWinSize());
    Display::get().closeTouch(blocker.get());
    addChild(blocker, 0);
    // The weak pointer expires once the node is gone, and isTransparentLoadingShown reads just
    // that.
    _blocker = blocker;
}

void GlobalView::removeTransparentLoading() {
    if (auto b = _blocker.lock()) b->removeFromParent(true);
    // Resetting makes the shown check false at once, even if something else still holds the node.
    _blocker.reset();
}

// ---- Toasts -----------------------------------------------------------------------------------

void GlobalView::showToast(ToastArgs args) {
    args.parent = self<eng::Node>();
    Toast::showToast(_toasts, args);
}

void GlobalView::removeToast() { Toast::removeToast(*_toasts); }

// ---- Broadcast --------------------------------------------------------------------------------

void GlobalView::enterBroadcast(const BroadcastArgs& record) { _broadcast->enterBroadcast(record); }

void GlobalView::startShowBroadcast() { _broadcast->startShowBroadcast(); }

void GlobalView::stopCurBroadcast() { _broadcast->stopCurBroadcast(); }

void GlobalView::enterClubBroadcast(const BroadcastArgs& record) { _broadcast->enterClubBroadcast(record); }

// ---- Guide ------------------------------------------------------------------------------------

void GlobalView::showNewPlayerGuide() {
    if (_guideScheduled) return;
    // Set before the delay, so further calls are dropped both while the guide is pending and while
    // it is up.
    _guideScheduled = true;
    Util::targetDelayRun(this, kGuideDelay, [this] {
        if (getChildByTag(kGuideTag)) return;
        // The guided mark is stored and flushed before the guide is built, so closing the app
        // during the guide still leaves it set. Without a store the guide is shown unmarked.
        if (auto* store = eng::Director::getInstance()->getKeyValueStore()) {
            store->setBoolForKey(SK::IS_GUIDED, true);
            store->flush();
        }
        auto guide = GuideView::create();
        guide->start();
        addChild(guide, kGuideZOrder, kGuideTag);
    });
}

// Before the guide is on screen this changes nothing: the pending run and the flag stay.
void GlobalView::removeNewPlayerGuide() {
    auto guide = getChildByTag(kGuideTag);
    if (!guide) return;
    guide->removeFromParent(true);
    _guideScheduled = false;
}

}  // namespace rarov
