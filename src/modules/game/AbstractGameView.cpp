/*
 * Turns touches on the table into bus events and slides the side panels in and out.
 * `initPublicModule` must run first: it loads the layout, then wires the buttons and a swipe layer
 * below them. A swipe goes from began to moved to ended, sharing `_touch`, and asks for a panel by
 * event; the public open and remove methods do the sliding through `openComponentView` and
 * `hideComponentView`. `_isOpening` is the lock shared by the menu button, the swipes and the
 * slides, so whatever stops a slide early must also clear it.
 */
#include "modules/game/AbstractGameView.h"

#include <cstdio>

#include <cmath>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/WeakFactory.h"
#include "framework/log/Log.h"
#include "modules/game/Menu.h"
#include "music/MusicPlayer.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// A director that reports no usable size yet, in either dimension, gives 750 x 1334, so the view
// never gets an empty content size.
AbstractGameView::AbstractGameView() {
    winSize = eng::Director::getInstance()->getVisibleSize();
    if (winSize.width <= 0 || winSize.height <= 0) winSize = eng::Size(750, 1334);
    setContentSize(winSize);
}

// Listeners and delayed calls capture this rather than `this`: they may outlive the view, and a
// strong pointer stored in a child's listener would keep the view alive in a cycle.
std::weak_ptr<AbstractGameView> AbstractGameView::weakView() { return self<AbstractGameView>(); }

// Throws when called before `initPublicModule` has made `_refs`. This is an error in call order,
// so it does not travel through `ErrorOr` like a missing widget does.
const table::LayoutRefs& AbstractGameView::refs() const {
    if (!_refs) throw std::logic_error("the table layout is not loaded");
    return *_refs;
}

// With no current desk the answer is false, so callers then treat the table as an ordinary one.
bool AbstractGameView::deskIsAudit() {
    auto d = table::desk();
    return d && d->getIsAudit();
}

bool AbstractGameView::localPlayerSeated() {
    auto d = table::desk();
    return d && d->getSitDownByUin(table::myUin());
}

// Milliseconds with two decimals: 12.3456 is logged as "12.35". The clock is steady, so a change
// of the system time cannot distort the figure.
void AbstractGameView::logBuildTime(std::string_view part, BuildClock::time_point since) const {
    const std::chrono::duration<double, std::milli> took = BuildClock::now() - since;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", took.count());
    logd(std::string(part) + " took " + ms + " ms", getName());
}

// The order matters: `_refs` needs the loaded `_gui`, and the controls below look their widgets up
// in `_refs`. An error returns at once and leaves the later controls unwired; `create` then hands
// out the error instead of the view. An override should run this before it uses `refs()`.
eng::ErrorOr<void> AbstractGameView::initPublicModule(std::string_view layoutKey) {
    // The layout.
    Runtime& rt = table::rt();
    // Without a resource table, or without an entry for the key, the key itself serves as the file
    // name.
    _guiFile = rt.gameRes ? rt.gameRes->get(layoutKey).value_or(std::string(layoutKey)) : std::string(layoutKey);
    ENG_TRY(_gui, table::loadLayout(layoutKey));
    _refs = std::make_unique<table::LayoutRefs>(_gui, _guiFile);
    ENG_TRY_VOID(_refs->needAll({"device_layer", "btn_chat_audio", "bnt_menu", "btn_leftcards", "bnt_chat_face",
                                 "bnt_go_game_recrod", "bnt_chat_text"}));
    _gui->setName("gui");
    addChild(_gui);

    // The common controls.
    initDeviceStatus("device_layer");
    initVoiceButton();

    ENG_TRY(btnMenu, _refs->need<eng::ui::Button>("bnt_menu"));
    // A tap takes the lock for 0.1 s, while the menu comes after 0.3 s. A further tap between the
    // two can ask for the menu again, which `showMenu` ignores once one is open.
    btnMenu->addClickEventListener([weak = weakView()](eng::ui::Widget*) {
        auto v = weak.lock();
        if (!v || v->_isOpening) return;
        v->_isOpening = true;
        if (!deskIsAudit()) table::bus().dispatch<ET::CMD_CHECK_ACTION>();
        Util::targetDelayRun(v->btnMenu.get(), kMenuDelay,
                             eng::bindWeak(weak, [](AbstractGameView& view) { view.showMenu(); }));
        Util::targetDelayRun(v->btnMenu.get(), kMenuTapLock,
                             eng::bindWeak(weak, [](AbstractGameView& view) { view._isOpening = false; }));
    });

    ENG_TRY(auto leftCards, _refs->need<eng::ui::Button>("btn_leftcards"));
    // One image serves all three button states. If the resource table has no entry, the textures
    // from the layout stay.
    if (auto file = rt.gameRes ? rt.gameRes->get("left_card") : std::nullopt)
        leftCards->loadTextures(*file, *file, *file);

    // A key release closes an open menu and otherwise does nothing here.
    Util::registerKeyReleased({this, eng::bindWeak(weakView(), [](AbstractGameView& v) {
                                   if (v.isMenuOpen()) v.hideMenu();
                               })});

    ENG_TRY(auto face, _refs->need("bnt_chat_face"));
    face->addClickEventListener([](eng::ui::Widget*) { table::bus().dispatch<ET::OPEN_VIEW_FACE_IN_DESK>(); });

    // Starts hidden; the member is kept so that a mode's view can show it.
    ENG_TRY(btnGoGameRecrod, _refs->need<eng::ui::Button>("bnt_go_game_recrod"));
    btnGoGameRecrod->setVisible(false);
    btnGoGameRecrod->addClickEventListener([weak = weakView()](eng::ui::Widget*) {
        auto v = weak.lock();
        if (!v) return;
        table::bus().dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
        // Locked for 0.5 s after a tap, so a quick double tap sends the open event once. The
        // delayed call holds the button weakly, as the button may be gone by then.
        v->btnGoGameRecrod->setTouchEnabled(false);
        std::weak_ptr<eng::ui::Button> button = v->btnGoGameRecrod;
        Util::targetDelayRun(v->btnGoGameRecrod.get(), kRecordButtonLock, [button] {
            if (auto b = button.lock()) b->setTouchEnabled(true);
        });
    });

    // Swipes across the table open its side panels.
    initSwipeLayer();
    return {};
}

// ---- menu ------------------------------------------------------------------------------------------------

void AbstractGameView::showMenu() {
    // One menu at a time. A mode whose `createMenu` gives nothing, as in the base, leaves the
    // state untouched and the menu button enabled.
    if (_menu) return;
    auto menu = createMenu();
    if (!menu || !menu->node()) return;
    _menu = menu;
    auto node = menu->node();
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Touches the menu's own controls take first never reach this listener.
    listener->onTouchBegan = eng::bindWeak(weakView(), [](AbstractGameView& v, eng::Touch&) {
        // Returning true with swallowing on consumes the touch, so the tap that closes the menu
        // does not also press something beneath it.
        v.hideMenu();
        return true;
    });
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node.get());
    addChild(node, GC::MENU_ZORDER);
    menu->show();
    btnMenu->setTouchEnabled(false);
}

// `_menu` is emptied before `hide()` runs, so a nested call returns at the guard and `isMenuOpen`
// is already false. The local pointer keeps the menu alive until `hide()` is done.
void AbstractGameView::hideMenu() {
    if (!_menu) return;
    auto menu = std::move(_menu);
    _menu = nullptr;
    menu->hide();
    btnMenu->setTouchEnabled(true);
}

// ---- swipes --------------------------------------------------------------------------------------------

void AbstractGameView::initSwipeLayer() {
    _swipeLayer = eng::Layer::create();
    _swipeLayer->setName("swipe_layer");
    // Under the table's controls, so a touch they take never starts a swipe.
    _gui->addChild(_swipeLayer, -1);
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    auto weak = weakView();
    listener->onTouchBegan = eng::bindWeak(weak, [](AbstractGameView& v, eng::Touch& t) { return v.onSwipeBegan(t); });
    listener->onTouchMoved = eng::bindWeak(weak, [](AbstractGameView& v, eng::Touch& t) { v.onSwipeMoved(t); });
    listener->onTouchEnded = eng::bindWeak(weak, [](AbstractGameView& v, eng::Touch& t) { v.onSwipeEnded(t); });
    // A cancelled touch is finished like a lifted one; otherwise a half-pulled emoji panel would
    // stay where the finger left it.
    listener->onTouchCancelled = eng::bindWeak(weak, [](AbstractGameView& v, eng::Touch& t) { v.onSwipeEnded(t); });
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               _swipeLayer.get());
}

bool AbstractGameView::onSwipeBegan(eng::Touch& touch) {
    if (_menu) {
        auto node = _menu->node();
        // The bounding box is in the coordinates of the node's parent, so the touch point is
        // converted to that space first.
        const bool inside =
            node && node->getParent() &&
            node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(touch.getLocation()));
        if (!inside) hideMenu();
    }
    // Refusing the touch means no moved or ended call follows for it, so a swipe cannot start
    // during a slide or the menu button's lock.
    if (_isOpening) return false;
    _touch.direction.reset();
    _touch.isShowUI = false;
    _touch.start = touch.getLocation();
    return true;
}

void AbstractGameView::onSwipeMoved(eng::Touch& touch) {
    if (_menu) return;
    const float dx = touch.getLocation().x - _touch.start.x;
    const float dy = touch.getLocation().y - _touch.start.y;
    // The first direction found holds until the touch ends. Up is tested first: a move of dx 60,
    // dy 55 counts as up. A downward move sets no direction.
    if (!_touch.direction) {
        if (dy > MIN_SLIDE_LEN) {
            _touch.direction = GC::UIPULL_DIRECTION::UP;
        } else if (dx > MIN_SLIDE_LEN) {
            _touch.direction = GC::UIPULL_DIRECTION::RIGHT;
        } else if (dx < -MIN_SLIDE_LEN) {
            _touch.direction = GC::UIPULL_DIRECTION::LEFT;
        }
    }
    // A player without a seat gets no emoji pull: `isShowUI` stays false, and `onSwipeEnded` then
    // drops the up direction.
    if (_touch.direction == GC::UIPULL_DIRECTION::UP && localPlayerSeated()) {
        onPullUpByTouchMove(dx, dy);
    } else if (_touch.direction == GC::UIPULL_DIRECTION::LEFT) {
        onPullLeftByTouchMove(dx, dy);
    }
}

void AbstractGameView::onSwipeEnded(eng::Touch& touch) {
    const float dx = touch.getLocation().x - _touch.start.x;
    const float dy = touch.getLocation().y - _touch.start.y;
    // If no pull handler marked the touch, the direction is judged again from the release point,
    // and only right can result. A finger that goes 60 to the right and returns to 20 therefore
    // opens nothing.
    if (!_touch.isShowUI) {
        _touch.direction.reset();
        if (dx > MIN_SLIDE_LEN) _touch.direction = GC::UIPULL_DIRECTION::RIGHT;
    }
    if (_touch.direction == GC::UIPULL_DIRECTION::UP) {
        onPullUpByTouchEnd(dx, dy);
    } else if (_touch.direction == GC::UIPULL_DIRECTION::RIGHT) {
        onPullRightByTouchEnd(dx, dy);
    } else if (_touch.direction == GC::UIPULL_DIRECTION::LEFT) {
        onPullLeftByTouchEnd(dx, dy);
    }
    _touch.direction.reset();
    _touch.isShowUI = false;
}

// The panel follows the finger from 300 below its open place: dy 120 puts it at -180, and beyond
// 300 it stays at 0. A dy of 0 or less leaves it where it is.
void AbstractGameView::onPullUpByTouchMove(float, float dy) {
    if (component_face && component_face->node()) {
        auto node = component_face->node();
        node->setVisible(true);
        if (dy > 0 && dy <= HEIGHT_BOTTOM_B) {
            if (node->getNumberOfRunningActions() > 0) {
                // Stopping the slide also drops its closing callback, which would have released
                // the lock, so the lock is released here.
                node->stopAllActions();
                _isOpening = false;
            }
            node->setPositionY(dy - HEIGHT_BOTTOM_B);
        } else if (dy > HEIGHT_BOTTOM_B) {
            node->setPositionY(0);
        }
    } else if (!_touch.isShowUI) {
        // No panel exists yet, so it is asked for by event. The flag set below limits this to one
        // request per touch.
        table::bus().dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
    }
    _touch.isShowUI = true;
}

// A release at dy 100 closes the panel again although the swipe was recognised at 50; opening
// takes more than 120.
void AbstractGameView::onPullUpByTouchEnd(float, float dy) {
    if (dy > kUpSwipeOpen) {
        table::bus().dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
    } else {
        table::bus().dispatch<ET::REMOVE_VIEW_FACE_IN_DESK>();
    }
}

// No distance test is needed: `onSwipeEnded` picks right only when dx is over 50.
void AbstractGameView::onPullRightByTouchEnd(float, float) {
    if (deskIsAudit()) return;
    table::bus().dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{});
}

// Nothing follows the finger here, but the flag must be set, or `onSwipeEnded` would discard the
// left direction. An override has to set it too.
void AbstractGameView::onPullLeftByTouchMove(float, float) { _touch.isShowUI = true; }

// A release 70 to the left sends the remove event, one 100 to the left the open event. On an audit
// desk neither is sent.
void AbstractGameView::onPullLeftByTouchEnd(float dx, float) {
    if (deskIsAudit()) return;
    if (-dx > kLeftSwipeOpen) {
        table::bus().dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
    } else {
        table::bus().dispatch<ET::REMOVE_VIEW_RECORD_IN_DESK>();
    }
}

// ---- side panels ------------------------------------------------------------------------------------------

void AbstractGameView::openFaceInDesk() {
    // The start point counts only for a panel not yet on the view. One already dragged to -180
    // slides on from there to 0 instead of jumping back to -300.
    const float y =
        component_face && component_face->node() ? component_face->node()->getPositionY() : -HEIGHT_BOTTOM_B;
    component_face =
        openComponentView([this] { return getFaceInDeskClass(); }, component_face, eng::Vec2(0, y), eng::Vec2(0, 0));
}

// Parking the panel below the edge matters: `openComponentView` does not reposition an attached
// panel, so the next slide begins where this leaves it.
void AbstractGameView::removeFaceInDesk() { hideComponentView(component_face, eng::Vec2(0, -HEIGHT_BOTTOM_B)); }

void AbstractGameView::openRecordInDesk(const std::any& page) {
    component_record = openComponentView([this] { return getRecordInDeskClass(); }, component_record,
                                         eng::Vec2(WIDTH_RIGHT_B, 0), eng::Vec2(0, 0));
    // Runs even when the open was refused because of another slide, so an existing panel still
    // gets the page. On a normal open it comes before `initOpen`, which waits for the slide to
    // end.
    if (component_record) component_record->update(page);
}

void AbstractGameView::removeRecordInDesk() { hideComponentView(component_record, eng::Vec2(WIDTH_RIGHT_B, 0)); }

void AbstractGameView::openProfitInDesk() {
    component_prifit = openComponentView([this] { return getProfitInDeskClass(); }, component_prifit,
                                         eng::Vec2(-WIDTH_LEFT_B, 0), eng::Vec2(0, 0));
}

void AbstractGameView::removeProfitInDesk() { hideComponentView(component_prifit, eng::Vec2(-WIDTH_LEFT_B, 0)); }

// Shares the left edge and the 510 offset with the profit panel.
void AbstractGameView::openChatInDesk(const OpenChatInDeskArgs& args) {
    component_chat = openComponentView([this] { return getChatInDeskClass(); }, component_chat,
                                       eng::Vec2(-WIDTH_LEFT_B, 0), eng::Vec2(0, 0));
    if (component_chat) component_chat->updateWithData(args);
}

void AbstractGameView::removeChatInDesk() { hideComponentView(component_chat, eng::Vec2(-WIDTH_LEFT_B, 0)); }

// Returns the panel for the caller to store. During another slide the request is dropped, not
// queued, and `panel` comes back unchanged, so the caller's member keeps its value. When the
// factory gives nothing the result is null, and the next call tries the factory again.
std::shared_ptr<BaseDeskLayer> AbstractGameView::openComponentView(const PanelFactory& make,
                                                                   std::shared_ptr<BaseDeskLayer> panel,
                                                                   eng::Vec2 start, std::optional<eng::Vec2> end,
                                                                   std::function<void(BaseDeskLayer&)> completion) {
    // A second panel waits for the first to finish sliding.
    if (_isOpening) return panel;
    // Panels are made once per view and reused.
    if (!panel) {
        panel = make ? make() : nullptr;
        if (!panel || !panel->node()) return nullptr;
        _components.push_back(panel);
    }
    auto node = panel->node();
    // A panel not yet on the view is added at its starting point.
    if (node->getParent() != this) {
        addChild(node, GC::DIALOG_MODULE_ZORDER);
        node->setPosition(start);
    }
    // Shown; no other panel opens while this one slides.
    node->setVisible(true);
    _isOpening = true;
    // Without an end point the panel stays where it is and nothing slides.
    if (!end) {
        // On this path neither `initOpen` nor `completion` is called.
        _isOpening = false;
        return panel;
    }
    std::weak_ptr<BaseDeskLayer> weakPanel = panel;
    auto done = eng::CallFunc::create(eng::bindWeak(weakView(), [weakPanel, completion](AbstractGameView& v) {
        // The lock is released before the panel is checked, so it does not stick if the panel has
        // gone, and `initOpen` or `completion` may open another panel.
        v._isOpening = false;
        auto p = weakPanel.lock();
        if (!p) return;
        p->initOpen();
        if (completion) completion(*p);
    }));
    // The move starts from the node's current position; with the wait, the lock lasts about 0.13
    // s.
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(kPanelSlideWait), eng::MoveTo::create(kPanelSlide, *end), done));
    return panel;
}

// Hides at once, without a slide, and keeps the panel attached for reuse. Null panels and ones
// never added are ignored.
void AbstractGameView::hideComponentView(const std::shared_ptr<BaseDeskLayer>& panel,
                                         std::optional<eng::Vec2> position) {
    if (!panel || !panel->node() || !panel->node()->getParent()) return;
    auto node = panel->node();
    panel->releaseHide();
    // This also discards the callback of a slide under way, hence the explicit release of
    // `_isOpening` below.
    node->stopAllActions();
    node->setVisible(false);
    if (position) node->setPosition(*position);
    _isOpening = false;
}

void AbstractGameView::hideAllComponentView() {
    hideMenu();
    // Loops over a copy, so a `releaseHide` that changes `_components` cannot invalidate the
    // iteration. Without a position the panels stay where they were, and one that was fully open
    // reappears in place next time.
    for (const auto& panel : std::vector<std::shared_ptr<BaseDeskLayer>>(_components))
        hideComponentView(panel, std::nullopt);
    // The emoji panel alone is also moved back below the edge. It was already hidden in the loop,
    // so its `releaseHide` runs twice.
    hideComponentView(component_face, eng::Vec2(0, -HEIGHT_BOTTOM_B));
}

// ---- chat controls and the hold-to-talk button -----------------------------------------------------------------

void AbstractGameView::OnTheSidelines() {
    const bool seated = localPlayerSeated();
    // Looked up with `find`, so a widget that is absent is skipped rather than treated as an
    // error.
    for (const char* name : {"bnt_chat_face", "bnt_chat_text", "btn_chat_audio"})
        if (auto w = refs().find(name)) w->setVisible(seated);
}

void AbstractGameView::initVoiceButton() {
    btnChatAudio = refs().find("btn_chat_audio");
    if (!btnChatAudio) return;
    btnChatAudio->setLocalZOrder(1000);
    // The member is a plain widget, since the layout may supply another type; the button setting
    // applies only if it is a button.
    if (auto* button = dynamic_cast<eng::ui::Button*>(btnChatAudio.get())) button->setPressedActionEnabled(false);
    btnChatAudio->addTouchEventListener([weak = weakView()](eng::ui::Widget* w, eng::ui::TouchEventType type) {
        auto v = weak.lock();
        if (!v) return;
        switch (type) {
        case eng::ui::TouchEventType::Began: v->touchBeginStartReocrd(w->getTouchBeganPosition()); break;
        case eng::ui::TouchEventType::Moved: {
            // The finger is measured in the button's own space, bounds excluded: (60, 100) keeps
            // the recording, (60, 180) switches to cancel because y is over 170. The event is sent
            // on each move, not only on crossing the border.
            const eng::Vec2 p = w->convertToNodeSpace(w->getTouchMovePosition());
            const bool inside =
                p.x > kVoiceZoneMin && p.x < kVoiceZoneMax && p.y > kVoiceZoneMin && p.y < kVoiceZoneMax;
            if (inside) {
                v->changeVoiceToRecord();
            } else {
                v->changeVoiceToCancel();
            }
            break;
        }
        case eng::ui::TouchEventType::Ended: v->touchEndStopReocrd(); break;
        case eng::ui::TouchEventType::Canceled: v->touchCancelCancelReocrd(); break;
        }
    });
    setVoiseCanBeUsed();
}

// The flag is taken as read: true disables the button and dims it to 51 of 255, a fifth. Without a
// music player the button stays usable.
void AbstractGameView::setVoiseCanBeUsed() {
    if (!btnChatAudio) return;
    Runtime& rt = table::rt();
    const bool off = rt.musicPlayer && rt.musicPlayer->getChatEffectsEnabled();
    btnChatAudio->setTouchEnabled(!off);
    btnChatAudio->setOpacity(off ? 51 : 255);
}

void AbstractGameView::touchBeginStartReocrd(eng::Vec2 at) {
    _voicePressAt = at;
    table::bus().dispatch<ET::START_RECORD_AUDIO>();
    // When the longest recording time is reached, the recording ends as if the finger had been
    // lifted. The tag lets `stopVoiceRecordTimer` find this timer.
    Util::targetDelayRun(this, static_cast<float>(GC::MAX_VOICE_RECORD_TIME),
                         eng::bindWeak(weakView(), [](AbstractGameView& v) { v.touchEndStopReocrd(); }),
                         VOICE_RECORD_TAG);
}

void AbstractGameView::stopVoiceRecordTimer() { Util::targetStopDelayRun(this, VOICE_RECORD_TAG); }

void AbstractGameView::touchEndStopReocrd() {
    // Stopped first, so the timer of this press cannot fire later and cut off the next recording.
    stopVoiceRecordTimer();
    if (btnChatAudio) btnChatAudio->setTouchEnabled(false);
    table::bus().dispatch<ET::CHECK_STOP_RECORD_AUDIO>();
    std::weak_ptr<eng::ui::Widget> button = btnChatAudio;
    // The button stays locked for 0.2 s, which keeps a new press from starting a recording
    // straight after the stop event.
    Util::targetDelayRun(this, kVoiceLock, [button] {
        if (auto b = button.lock()) b->setTouchEnabled(true);
    });
}

void AbstractGameView::touchCancelCancelReocrd() {
    stopVoiceRecordTimer();
    // While the recording flag is set, a cancelled touch counts as a normal end; only otherwise is
    // the cancel event sent.
    if (table::rt().globals.GAME_IS_UI_RECORDING_VOICE) {
        touchEndStopReocrd();
        return;
    }
    table::bus().dispatch<ET::CANCEL_RECORD_AUDIO>();
}

// Only announces the change; the recording and its timer run on until the touch ends, so moving
// back into the zone can undo it.
void AbstractGameView::changeVoiceToCancel() { table::bus().dispatch<ET::GAME_CHANGE_VOICE_TO_CANCEL>(); }

void AbstractGameView::changeVoiceToRecord() { table::bus().dispatch<ET::GAME_CHANGE_VOICE_TO_RECORD>(); }

}  // namespace rarov
