// The base of the table views of every mode: it loads the mode's table layout, wires the controls
// all tables share (menu, emoji, hand records, the rest-of-board button's look, hold-to-talk),
// recognises the table's swipes, and opens and closes the four slide-in side panels.
//
// Views are built in two phases: `create<T>()` constructs, then runs the virtual `init()`, so the
// hooks a mode's view overrides are the ones construction reaches. A layout that lacks a widget the
// view needs fails the build with an error naming the file and the widget.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/EventDispatcher.h"
#include "eng/ui/Button.h"
#include "eng/ui/Widget.h"
#include "framework/vc/IView.h"
#include "modules/game/BaseDeskLayer.h"
#include "modules/game/TableContext.h"

namespace rarov {

struct NetReply;

class Menu;

class AbstractGameView : public IView {
public:
    static constexpr const char* TAG = "AbstractGameView";
    // Points a touch travels before a swipe direction is taken.
    static constexpr float MIN_SLIDE_LEN = 50;
    static constexpr float HEIGHT_BOTTOM_B = 300;
    static constexpr float WIDTH_RIGHT_B = 510;
    static constexpr float WIDTH_LEFT_B = 510;
    static constexpr int VOICE_RECORD_TAG = 998998;
    static constexpr float kUpSwipeOpen = 120;
    static constexpr float kLeftSwipeOpen = 90;
    // The voice button's keep zone, in its own coordinates, on both axes.
    static constexpr float kVoiceZoneMin = -70;
    static constexpr float kVoiceZoneMax = 170;
    static constexpr float kPanelSlideWait = 0.03f;
    static constexpr float kPanelSlide = 0.1f;
    static constexpr float kMenuDelay = 0.3f;
    static constexpr float kMenuTapLock = 0.1f;
    static constexpr float kVoiceLock = 0.2f;
    static constexpr float kRecordButtonLock = 0.5f;

    template <class T>
    static eng::ErrorOr<std::shared_ptr<T>> create() {
        static_assert(std::is_base_of_v<AbstractGameView, T>);
        std::shared_ptr<T> view(new T());
        ENG_TRY_VOID(static_cast<AbstractGameView&>(*view).init());
        return view;
    }

    // ---- overridable operations ----
    virtual void occupyBackToGame() {}
    virtual std::shared_ptr<Menu> createMenu() { return nullptr; }
    virtual void initDeviceStatus(const std::string& /*name*/) {}
    virtual void onPullUpByTouchEnd(float dx, float dy);
    virtual void onPullRightByTouchEnd(float dx, float dy);
    virtual void onPullLeftByTouchEnd(float dx, float dy);
    virtual void onPullUpByTouchMove(float dx, float dy);
    virtual void onPullLeftByTouchMove(float dx, float dy);
    virtual void processInputGameEvt(const NetReply&) {}
    virtual void setVoiseCanBeUsed();
    virtual void onPlayingVoice(const PlayingVoiceArgs&) {}
    virtual void removeAllPlayingVoice() {}
    // Each makes a new panel of its kind; none means that panel does not open.
    virtual std::shared_ptr<BaseDeskLayer> getFaceInDeskClass() { return nullptr; }
    virtual std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() { return nullptr; }
    virtual std::shared_ptr<BaseDeskLayer> getRecordInDeskClass() { return nullptr; }
    virtual std::shared_ptr<BaseDeskLayer> getChatInDeskClass() { return nullptr; }
    // The chat controls show only to a seated player.
    virtual void OnTheSidelines();

    // ---- menu ----
    void showMenu();
    void hideMenu();
    bool isMenuOpen() const { return _menu != nullptr; }

    // ---- side panels ----
    using PanelFactory = std::function<std::shared_ptr<BaseDeskLayer>()>;
    void openFaceInDesk();
    void removeFaceInDesk();
    // `page` is the hand-record page the panel shows.
    void openRecordInDesk(const std::any& page = {});
    void removeRecordInDesk();
    void openProfitInDesk();
    void removeProfitInDesk();
    void openChatInDesk(const OpenChatInDeskArgs& args = {});
    void removeChatInDesk();
    std::shared_ptr<BaseDeskLayer> openComponentView(const PanelFactory& make, std::shared_ptr<BaseDeskLayer> panel,
                                                     eng::Vec2 start, std::optional<eng::Vec2> end,
                                                     std::function<void(BaseDeskLayer&)> completion = {});
    void hideComponentView(const std::shared_ptr<BaseDeskLayer>& panel, std::optional<eng::Vec2> position);
    void hideAllComponentView();
    void setIsComponentViewOping(bool opening) { _isOpening = opening; }
    bool getIsComponentViewOping() const { return _isOpening; }

    // ---- the hold-to-talk button ----
    void touchBeginStartReocrd(eng::Vec2 at);
    void stopVoiceRecordTimer();
    void touchEndStopReocrd();
    void touchCancelCancelReocrd();
    void changeVoiceToCancel();
    void changeVoiceToRecord();

    const std::shared_ptr<eng::ui::Widget>& gui() const { return _gui; }
    const std::string& guiFile() const { return _guiFile; }
    eng::Size getWinSize() const { return winSize; }

    // The swipe layer's touch record, for the tests of the gestures.
    struct TouchRecord {
        eng::Vec2 start;
        std::optional<int> direction;  // UIPULL_DIRECTION
        bool isShowUI = false;
    };
    const TouchRecord& touchRecord() const { return _touch; }

    // The panels made so far; none before a panel's first opening.
    const std::shared_ptr<BaseDeskLayer>& faceInDesk() const { return component_face; }
    const std::shared_ptr<BaseDeskLayer>& recordInDesk() const { return component_record; }
    const std::shared_ptr<BaseDeskLayer>& profitInDesk() const { return component_prifit; }
    const std::shared_ptr<BaseDeskLayer>& chatInDesk() const { return component_chat; }

protected:
    AbstractGameView();

    // The second phase: what each mode's view builds.
    virtual eng::ErrorOr<void> init() = 0;
    // Loads the layout under the `GameRes` key and sets up the common controls and the swipes.
    virtual eng::ErrorOr<void> initPublicModule(std::string_view layoutKey);
    // The widgets of the layout; their absence fails the build.
    const table::LayoutRefs& refs() const;

    static bool deskIsAudit();
    static bool localPlayerSeated();

    // What a part of the build took since `since`, as a debug line naming the part.
    using BuildClock = std::chrono::steady_clock;
    void logBuildTime(std::string_view part, BuildClock::time_point since) const;

    eng::Size winSize;
    std::shared_ptr<eng::ui::Widget> _gui;
    std::string _guiFile;
    std::vector<std::shared_ptr<BaseDeskLayer>> _components;
    bool _isOpening = false;
    std::shared_ptr<Menu> _menu;
    std::shared_ptr<eng::ui::Button> btnMenu;
    std::shared_ptr<eng::ui::Button> btnGoGameRecrod;
    std::shared_ptr<eng::ui::Widget> btnChatAudio;
    std::shared_ptr<eng::Node> _swipeLayer;

private:
    void initSwipeLayer();
    void initVoiceButton();
    bool onSwipeBegan(eng::Touch& touch);
    void onSwipeMoved(eng::Touch& touch);
    void onSwipeEnded(eng::Touch& touch);
    std::weak_ptr<AbstractGameView> weakView();

    TouchRecord _touch;
    std::shared_ptr<BaseDeskLayer> component_face;
    std::shared_ptr<BaseDeskLayer> component_record;
    std::shared_ptr<BaseDeskLayer> component_prifit;
    std::shared_ptr<BaseDeskLayer> component_chat;
    std::unique_ptr<table::LayoutRefs> _refs;
    eng::Vec2 _voicePressAt;
};

}  // namespace rarov
