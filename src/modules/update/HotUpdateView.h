// The start and update screen: the module's first screen (background and logo while the
// connection opens and the login runs), and during a hot update the progress bar with rotating
// tips, the question whether to update on mobile data, and its own short notices. Its root takes
// every touch, so nothing below it can be tapped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/User.h"
#include "common/EventArgs.h"
#include "framework/vc/IView.h"

namespace eng {
class ProgressTimer;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

namespace rarov {

class HotUpdateView : public IView {
public:
    static constexpr const char* TAG = "HotUpdateView";
    static constexpr float kTipWait = 3;
    static constexpr float kTipMove = 2;
    static constexpr float kButtonFontSize = 30;
    static constexpr float kNoticeFontSize = 35;
    static constexpr float kNoticeWidth = 560;
    static constexpr float kNoticeHeight = 80;
    static constexpr int kNoticeZOrder = 10;

    static std::shared_ptr<HotUpdateView> create();

    // The order being followed: the question shows its prompt, a skip remembers its advice.
    void setPatchOrder(const cache::PatchUpdate& order) { _order = order; }
    // What a skip does, with or without the screen: the screen goes, the global wait shows and
    // the login enters the desk without updating; an advised update is not asked again in this
    // load.
    static void skipUpdate(int patchStatus);

    // Shows or hides the progress area; showing starts the tips from the first one.
    void setLoadingBarVisible(bool visible);
    void updateUILoadingLabelEx(int percent);
    // The update question for a download of sizeKB; `goOn` starts the download.
    void createLoadingTipUI(long long sizeKB, std::function<void()> goOn);
    // A notice on this screen (separate from the global toasts); only `txt` is used.
    void showToast(const ToastArgs& record);
    void showGameServerStopingTip();
    // A text that stays where the question's tip goes, the progress and the question hidden: for
    // an update the module cannot install, when there is nothing left to do.
    void showStandingNotice(const std::string& text);
    void setWaitingTipTextVisible(bool) {}

    // Widgets by name in the screen's layout; null for a name it lacks.
    eng::ui::Widget* widget(const std::string& name) const;
    eng::ProgressTimer* getLoadingBar() const { return _bar.get(); }
    eng::Node* getTipHolder() const { return _tipHolder.get(); }
    // The tip texts in the holder, bottom first.
    const std::vector<std::string>& getTips() const { return _tips; }
    eng::ui::Button* getSkipButton() const { return _skip.get(); }
    eng::ui::Button* getUpdateButton() const { return _update.get(); }
    // Notices on screen, oldest first.
    std::vector<std::shared_ptr<eng::Node>> getNotices() const;

protected:
    HotUpdateView() = default;

private:
    void init();
    void buildTips();
    void startTipRotation();
    void onSkip();
    void showFirstNotice();
    void onNoticeFadedIn();

    cache::PatchUpdate _order;
    std::shared_ptr<eng::ui::Widget> _layout;
    std::shared_ptr<eng::ProgressTimer> _bar;
    std::shared_ptr<eng::Node> _tipHolder;
    std::vector<std::string> _tips;
    float _tipHeight = 0;
    float _tipStartY = 0;
    std::shared_ptr<eng::ui::Button> _skip;
    std::shared_ptr<eng::ui::Button> _update;
    std::function<void()> _goOn;
    std::vector<std::string> _noticeTxt;
    std::vector<std::weak_ptr<eng::Node>> _noticeBG;
};

}  // namespace rarov
