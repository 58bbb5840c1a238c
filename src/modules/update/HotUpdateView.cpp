/*
 * Builds the start and update screen from a layout and switches it between its states: the
 * progress bar with rotating tips, the choice to skip or update, and the notices. Widgets are
 * looked up by name on each use and a missing one is passed over, so without a layout the calls
 * here mostly do nothing. The update choice runs the callback handed in with the size, while the
 * skip choice leaves the screen through runtime events. Short notices pass through a queue in
 * which each notice, once faded in, starts the next.
 */
#include "modules/update/HotUpdateView.h"

#include <algorithm>

#include "common/Display.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/global/components/OverlayRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Marks the rotation so that it can be stopped on its own, leaving other actions of the tip holder
// alone.
constexpr int kTipRotationTag = 7301;
// The sum of both sides: a centred label keeps 20 to its left and 20 to its right.
constexpr float kNoticeMargin = 40;

// Null for a null widget as well as for one that is not a text, so a lookup can be passed straight
// in.
eng::ui::Text* asText(eng::ui::Widget* w) { return dynamic_cast<eng::ui::Text*>(w); }

void showWidget(eng::ui::Widget* w, bool visible) {
    if (w) w->setVisible(visible);
}

}  // namespace

// A view comes back even when its layout failed to load; callers get no null to test for.
std::shared_ptr<HotUpdateView> HotUpdateView::create() {
    auto v = std::shared_ptr<HotUpdateView>(new HotUpdateView());
    v->init();
    return v;
}

// Searches the whole layout tree by name. The result is null without a layout, for an unknown name
// and for a node that is not a widget, so callers must test it. The raw pointer does not keep the
// widget alive: use it at once rather than storing it.
eng::ui::Widget* HotUpdateView::widget(const std::string& name) const {
    if (!_layout) return nullptr;
    return dynamic_cast<eng::ui::Widget*>(_layout->findDescendantByName(name).get());
}

void HotUpdateView::init() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    auto file = overlay::res("hotupdateJson");
    // A resource without a name is turned into the same kind of error as a failed load, so one
    // branch below handles both.
    auto result = file ? eng::ui::LayoutReader::getInstance()->load(*file)
                       : eng::ErrorOr<eng::ui::LoadResult>(eng::fail("no layout is named for it"));
    if (!result) {
        loge("the start screen's layout cannot be loaded: " + result.error().reason, TAG);
        return;
    }
    _layout = result->root;
    // The screen covers the whole window and takes every touch.
    _layout->setContentSize(win);
    _layout->setTouchEnabled(true);
    _layout->setSwallowTouches(true);
    addChild(_layout);

    if (auto* bg = dynamic_cast<eng::ui::Layout*>(widget("pan_bg"))) {
        bg->setContentSize(win);
        if (auto picture = overlay::res("hot_update_bg")) bg->setBackGroundImage(*picture);
    }
    if (auto* logoNode = widget("node_logo")) {
        if (auto picture = overlay::res("hot_update_logo")) {
            if (auto logo = eng::Sprite::create(*picture)) logoNode->addChild(logo);
        }
    }
    if (auto* barNode = widget("node_loading_bar_bg")) {
        if (auto picture = overlay::res("hot_update_loading_bg")) {
            if (auto bg = eng::Sprite::create(*picture)) barNode->addChild(bg);
        }
        if (auto picture = overlay::res("hot_update_loading_content")) {
            if (auto fill = eng::Sprite::create(*picture)) {
                _bar = eng::ProgressTimer::create(fill);
                _bar->setType(eng::ProgressTimer::Type::Bar);
                // Midpoint at the left edge and change along x only: the fill grows from left to
                // right at full height.
                _bar->setMidpoint({0, 0.5f});
                _bar->setBarChangeRate({1, 0});
                _bar->setPercentage(0);
                barNode->addChild(_bar, 10);
            }
        }
    }
    // Everything that belongs to one state starts hidden; the methods below reveal what their
    // state needs.
    for (const char* hidden :
         {"panel_update_content", "pan_ani", "lbl_update_tip", "panel_pass_or_update", "lbl_game_server_stoping"})
        showWidget(widget(hidden), false);
    buildTips();
}

// Stacks the tips in one tall holder that slides upwards behind a window one slot high. A slot is
// two tip heights, and text k is centred in its slot at (2k + 1) x the tip height. The hidden tip
// label serves only as the measure for height, font size and colour.
void HotUpdateView::buildTips() {
    auto* window = widget("pan_ani");
    auto* measure = asText(widget("lbl_update_tip"));
    if (!window || !measure) return;
    _tipHeight = measure->getContentSize().height;
    window->setContentSize({window->getContentSize().width, 2 * _tipHeight});

    _tips.clear();
    if (const GameTxt* t = overlay::txt()) {
        if (auto list = t->getList("hot_update_tips")) _tips = *list;
    }
    // The first text again on top, so the jump back to the start cannot be seen.
    if (!_tips.empty() && !_tips.front().empty()) _tips.push_back(_tips.front());

    const float width = window->getContentSize().width;
    const float holderHeight = 2 * _tipHeight * static_cast<float>(_tips.size());
    _tipHolder = eng::Node::create();
    _tipHolder->setContentSize({width, holderHeight});
    const std::string font = overlay::font("font1");
    const eng::Color4B color = measure->getTextColor();
    for (size_t k = 0; k < _tips.size(); ++k) {
        auto label = eng::Label::createWithTTF(_tips[k], font, measure->getFontSize());
        label->setTextColor(color);
        label->setPosition(width / 2, static_cast<float>(2 * k + 1) * _tipHeight);
        _tipHolder->addChild(label);
    }
    // Lines the top slot up with the window. With three tips plus the repeated first and a tip
    // height of 20, the holder is 160 high and starts at 40 - 160 = -120. Steps of 40 then take it
    // to -80, -40 and 0, showing the first, third, second and again the first text.
    _tipStartY = window->getContentSize().height - holderHeight;
    _tipHolder->setPosition(0, _tipStartY);
    window->addChild(_tipHolder);
}

void HotUpdateView::startTipRotation() {
    if (!_tipHolder) return;
    // A second rotation on the same holder would add its moves to the first, so the old one goes
    // before the position is reset.
    _tipHolder->stopAllActionsByTag(kTipRotationTag);
    _tipHolder->setPosition(0, _tipStartY);
    if (_tips.empty()) return;
    // A raw pointer, because the action runs on this very node: a shared one would let the node's
    // own action keep it alive.
    eng::Node* holder = _tipHolder.get();
    const float startY = _tipStartY;
    auto cycle =
        eng::Sequence::create(eng::DelayTime::create(kTipWait), eng::MoveBy::create(kTipMove, {0, 2 * _tipHeight}),
                              eng::CallFunc::create([holder, startY] {
                                  // The last slot is reached at 0; the margin of 10 absorbs
                                  // rounding that adds up over the relative moves.
                                  if (holder->getPositionY() >= -10) holder->setPositionY(startY);
                              }));
    auto forever = eng::RepeatForever::create(cycle);
    forever->setTag(kTipRotationTag);
    _tipHolder->runAction(forever);
}

// Showing the bar also replaces the single tip line with the rotation, which begins again at its
// first text on each call. Hiding it stops the rotation.
void HotUpdateView::setLoadingBarVisible(bool visible) {
    showWidget(widget("panel_update_content"), visible);
    if (!visible) {
        if (_tipHolder) _tipHolder->stopAllActionsByTag(kTipRotationTag);
        return;
    }
    showWidget(widget("lbl_update_tip"), false);
    showWidget(widget("pan_ani"), true);
    startTipRotation();
}

// Expects a percentage from 0 to 100; it is not clamped here.
void HotUpdateView::updateUILoadingLabelEx(int percent) {
    if (auto* label = asText(widget("loading_bar_txt")))
        label->setString(overlay::text("hot_update_string_12") + std::to_string(percent) + "%");
    if (_bar) _bar->setPercentage(static_cast<float>(percent));
}

// Offers the choice between skipping and updating. `goOn` is kept and runs only when the update
// button is clicked. A later call replaces the callback and the buttons of the earlier one.
void HotUpdateView::createLoadingTipUI(long long sizeKB, std::function<void()> goOn) {
    _goOn = std::move(goOn);
    setLoadingBarVisible(false);
    showWidget(widget("panel_pass_or_update"), true);
    showWidget(widget("lbl_update_tip"), true);

    if (auto* tip = asText(widget("lbl_update_tip"))) {
        // An order without a prompt and one with an empty prompt both fall back to the standard
        // text.
        const std::string prompt = _order.update_prompt.value_or("");
        tip->setString(prompt.empty() ? overlay::text("hot_update_string_13") : prompt);
    }
    if (auto* size = asText(widget("lbl_update_size"))) {
        const GameTxt* t = overlay::txt();
        size->setString(t ? t->format("hot_update_string_14", {sizeKB}).value_or("") : "");
    }

    const std::string font = overlay::font("font1");
    auto makeButton = [&](const char* node, const char* picture, const char* title, eng::Vec2 anchor,
                          std::shared_ptr<eng::ui::Button>& slot) {
        auto* holder = widget(node);
        auto file = overlay::res(picture);
        if (!holder || !file) return;
        // Without this a second call would leave the old button lying under the new one.
        if (slot) slot->removeFromParent(true);
        slot = eng::ui::Button::create(*file);
        slot->setAnchorPoint(anchor);
        slot->setTitleText(overlay::text(title));
        slot->setTitleFontName(font);
        slot->setTitleFontSize(kButtonFontSize);
        holder->addChild(slot);
    };
    makeButton("node_pass", "hot_update_btn_skip", "btn_pass", {0, 0}, _skip);
    makeButton("node_update", "hot_update_btn_update", "btn_update", {1, 0}, _update);

    // The view holds the buttons and they hold their listeners, so a shared pointer in a listener
    // would close a cycle and the view would never be freed.
    std::weak_ptr<HotUpdateView> weak = self<HotUpdateView>();
    if (_skip) {
        _skip->addClickEventListener([weak](eng::ui::Widget*) {
            if (auto v = weak.lock()) v->onSkip();
        });
    }
    if (_update) {
        _update->addClickEventListener([weak](eng::ui::Widget*) {
            auto v = weak.lock();
            if (!v) return;
            showWidget(v->widget("panel_pass_or_update"), false);
            // Runs a copy, since the callback may lead back to createLoadingTipUI, which assigns
            // `_goOn` while the call is still running.
            if (auto goOn = v->_goOn) goOn();
        });
    }
}

void HotUpdateView::onSkip() {
    // Removing the screen drops the controller's hold on it while this still runs.
    auto keep = self<HotUpdateView>();
    showWidget(widget("panel_pass_or_update"), false);
    skipUpdate(_order.patch_status.value_or(GameConstants::PATCH_STATUS::NULL_));
}

// The order counts: the screen is removed and the wait display requested before the game entry is
// asked for. After the first dispatch only `rt` and the parameter are used, no member of the view.
void HotUpdateView::skipUpdate(int status) {
    Runtime& rt = Runtime::current();
    rt.zt.event.dispatch<ET::GAME_REMOVE_HOT_UPDATE_VIEW>();
    rt.zt.event.dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show, std::nullopt});
    rt.zt.event.dispatch<ET::LOGIN_HOT_UPDATE_CACEL_ENTER_GAME>();
    // Later logins of this load then enter the table without asking again.
    if (status == GameConstants::PATCH_STATUS::ADVICE) rt.settings.ADVICE_HOTUPADED_SKIP = true;
}

// ---- Notices -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<eng::Node>> HotUpdateView::getNotices() const {
    std::vector<std::shared_ptr<eng::Node>> out;
    // A notice counts while it is still attached to a parent; one that has faded out and removed
    // itself is left out even if something still holds it.
    for (const auto& w : _noticeBG)
        if (auto n = w.lock(); n && n->getParent()) out.push_back(n);
    return out;
}

void HotUpdateView::showToast(const ToastArgs& record) {
    if (record.txt.empty() || !_layout) return;
    // A text stays in the queue until its notice has faded in, so repeats are dropped up to then.
    // While it fades out, the same text is accepted again.
    if (std::find(_noticeTxt.begin(), _noticeTxt.end(), record.txt) != _noticeTxt.end()) return;
    _noticeTxt.push_back(record.txt);
    // Only the first entry starts the display; later ones are picked up by onNoticeFadedIn.
    // Starting here for each would show the front text twice.
    if (_noticeTxt.size() == 1) showFirstNotice();
}

void HotUpdateView::showFirstNotice() {
    if (_noticeTxt.empty() || !_layout) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float maxWidth = win.width * 0.98f;

    auto label = eng::Label::createWithTTF(_noticeTxt.front(), overlay::font("font1"), kNoticeFontSize);
    label->setTextColor(overlay::opaque(overlay::color("textColor_HotUpdate")));
    // A long notice widens the picture up to the window, then its text shrinks to fit.
    Display::get().resetLabelSize(label.get(), maxWidth - kNoticeMargin);
    // In a window 1000 wide the limit is 980, so the text gets at most 940 and the picture ends at
    // 980.
    const float width = std::clamp(label->getContentSize().width + kNoticeMargin, kNoticeWidth, maxWidth);

    std::shared_ptr<eng::Node> picture;
    if (auto file = overlay::res("toast_bg")) picture = eng::Scale9Sprite::create(*file, eng::Rect(10, 10, 10, 10));
    if (!picture) picture = eng::Node::create();
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setContentSize({width, kNoticeHeight});
    // The fades run on the picture alone; this passes its opacity on to the label.
    picture->setCascadeOpacityEnabled(true);
    picture->setPosition(win.width / 2, win.height / 2);
    label->setPosition(width / 2, kNoticeHeight / 2);
    picture->addChild(label);

    // Taken before the new picture is added, so that only older notices move up and the new one
    // waits 0.4 s for them to clear the centre.
    const bool others = !getNotices().empty();
    for (const auto& old : getNotices()) old->runAction(eng::MoveBy::create(0.4f, {0, old->getContentSize().height}));
    std::erase_if(_noticeBG, [](const std::weak_ptr<eng::Node>& w) {
        auto n = w.lock();
        return !n || !n->getParent();
    });
    _noticeBG.push_back(picture);
    picture->setOpacity(0);
    _layout->addChild(picture, kNoticeZOrder);

    std::weak_ptr<HotUpdateView> weak = self<HotUpdateView>();
    // Two texts queued together: the first is fully visible at 0.5 s, which starts the second. The
    // first moves up until 0.9 s, the second fades in until 1.4 s, and the first has faded out at
    // 3 s.
    picture->runAction(eng::Sequence::create(eng::DelayTime::create(others ? 0.4f : 0.0f), eng::FadeIn::create(0.5f),
                                             eng::CallFunc::create([weak] {
                                                 if (auto v = weak.lock()) v->onNoticeFadedIn();
                                             }),
                                             eng::FadeOut::create(2.5f), eng::RemoveSelf::create(true)));
}

// Removes the text now on show from the queue and starts the next, if there is one.
void HotUpdateView::onNoticeFadedIn() {
    if (!_noticeTxt.empty()) _noticeTxt.erase(_noticeTxt.begin());
    showFirstNotice();
}

// Unlike a queued notice this one has no time limit: it uses the tip line and stays until another
// state hides or rewrites it.
void HotUpdateView::showStandingNotice(const std::string& text) {
    setLoadingBarVisible(false);
    showWidget(widget("panel_pass_or_update"), false);
    if (auto* tip = asText(widget("lbl_update_tip"))) {
        tip->setString(text);
        tip->setVisible(true);
    }
}

void HotUpdateView::showGameServerStopingTip() {
    showWidget(widget("lbl_update_tip"), false);
    auto* label = asText(widget("lbl_game_server_stoping"));
    if (!label) return;
    label->setString(overlay::text("game_server_stoping"));
    // Without this, an earlier run's final Hide could cut a repeated notice short. Each call gets
    // its full 3 s: 0.5 in, 2 standing, 0.5 out.
    label->stopAllActions();
    label->setVisible(true);
    label->setOpacity(0);
    label->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(2),
                                           eng::FadeOut::create(0.5f), eng::Hide::create()));
}

}  // namespace rarov
