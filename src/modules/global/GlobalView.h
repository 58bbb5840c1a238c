// The global layer: one full-screen layer on the game scene above every table, carrying what must
// survive table changes: the full-screen wait, the transparent touch blocker, toasts, the
// broadcast marquee and the new-player guide. It owns the table-style registry. The overlays
// never talk to the server; the global controller calls them when their events arrive.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/EventArgs.h"
#include "framework/vc/IView.h"
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"
#include "modules/global/components/Toast.h"

namespace rarov {

class Broadcast;

class GlobalView : public IView {
public:
    static constexpr const char* TAG = "GlobalView";
    static constexpr int kZOrder = 10000;
    static constexpr int kWaitTag = 600;
    static constexpr int kWaitZOrder = 10;
    static constexpr int kGuideTag = 700;
    static constexpr int kGuideZOrder = 9;
    static constexpr float kGuideDelay = 3.5f;
    static constexpr float kWaitFontSize = 25;
    // The wait's text hangs this far below 58 % of the window's height, under the spinner. A
    // toast (70 units high at 54 %) covers down to about 51 %: at 70 units below the text's first
    // line would lie under it, and the reconnecting toast comes with the wait on every retry.
    static constexpr float kWaitTextDrop = 115;
    static constexpr int kLoadingFrames = 11;
    static constexpr float kLoadingFrameTime = 0.1f;

    // At local z-order 10000, with its registry (reading the styles from `styles`) and marquee.
    static std::shared_ptr<GlobalView> create(
        TablePokerManager::StyleSource styles = TablePokerManager::storeStyleSource());
    ~GlobalView() override;

    // The wait; a second show keeps the first (and its text). Without a text: `login007`.
    void showFullWait(const std::optional<std::string>& text = std::nullopt);
    void hideFullWait();
    bool isFullWaitShown() const;

    // A plain layer that swallows every touch; showing twice keeps one.
    void showTransparentLoading();
    void removeTransparentLoading();
    bool isTransparentLoadingShown() const { return !_blocker.expired(); }

    // The record's parent becomes this layer.
    void showToast(ToastArgs args);
    void removeToast();
    // The toast queue of the load (the global view lives as long as the load).
    const ToastState& toastState() const { return *_toasts; }

    void enterBroadcast(const BroadcastArgs& record);
    void startShowBroadcast();
    void stopCurBroadcast();
    void enterClubBroadcast(const BroadcastArgs& record);
    Broadcast& getBroadcast() const { return *_broadcast; }

    // Schedules the guide once per layer, 3.5 s ahead.
    void showNewPlayerGuide();
    // Removes a guide on screen and allows a new schedule.
    void removeNewPlayerGuide();

    TablePokerManager& getTablePokerManager() const { return *_tablePokerManager; }

protected:
    GlobalView();

private:
    void init(TablePokerManager::StyleSource styles);
    static void addWaitText(eng::Node& layout, const std::string& text);

    std::shared_ptr<TablePokerManager> _tablePokerManager;
    std::shared_ptr<Broadcast> _broadcast;
    std::weak_ptr<eng::Node> _blocker;
    std::shared_ptr<ToastState> _toasts = std::make_shared<ToastState>();
    bool _guideScheduled = false;
};

}  // namespace rarov
