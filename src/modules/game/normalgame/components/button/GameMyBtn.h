// The local player's action panel on "my_bnt_layer" of `jsonGameOperate`: fold (with the turn
// timer), check or call, all-in, raise through the slider, and four quick bets. It never sends a
// request: every tap is an event the game controller sends (GAME_HIDE_MY_TURNS_BNT first, then
// NET_FOLLOW_REQ or NET_GIVEUP_REQ).
//
// Amounts are raise-to totals for the betting round; what goes out is the total less the chips
// already in this round, in whole chips and never more than the stack (a bet that would pass it
// goes out as the stack: all-in), each held within what the table shows (chips::kMax) however
// large the server's figures. One tap acts once: from an acting tap until the next turn the panel
// sends nothing more, however fast the second tap comes.
//
// The slider lives in "pan_add": it opens on a touch of the raise button and follows the finger
// up from there (480 px for the whole range), then stays open with the confirm button in the
// raise button's place; the transparent touch layer over the table adjusts it by drags and closes
// it on a tap. With a stack of three pot bets or more the track is damped: 75 % is two pot bets
// and the last quarter runs on to the cap.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/button/ActionPanelHost.h"
#include "modules/game/normalgame/components/button/BetButton.h"

namespace eng {
class Label;
namespace ui {
class Layout;
}
}  // namespace eng

namespace rarov {

class GameMyBtn {
public:
    static constexpr const char* TAG = "GameMyBtn";

    // The slider: pixels of drag for the whole range, where the damped zone starts, and the
    // filled part's height at 0 %.
    static constexpr float HEIGHT_ADD_BET_BAR = 480;
    static constexpr float dampCutPrecent = 75;
    static constexpr float SILER_ORIGIN_HEIGHT = 46;
    // A touch-layer release this close to where it began is a tap (closes the slider); a rise
    // of more than this within the flick time jumps to the top.
    static constexpr float kTapSlop = 6;
    static constexpr float kFlickRise = 170;
    static constexpr double kFlickTime = 0.1;
    // A cancelled touch on the track counts this much above its last point.
    static constexpr float kTrackCancelRaise = 12;
    // My bet stack stands this far below the raise button on my turn.
    static constexpr float kStackBelowRaise = 40;
    static constexpr float kBadgePad = 50;
    // The amount's bubble rides beside the thumb, never down onto the - button.
    static constexpr float kBubbleLowest = 200;
    static constexpr float kSliderFontSize = 35;
    static constexpr std::uint8_t kBlackOpacity = 180;
    // The turn when the ring gives none: the desk's action time less this.
    static constexpr int kTurnMargin = 3;
    static constexpr int kDefaultTimer = 20;

    // The panel on the layout's "my_bnt_layer"; the reason when a widget it needs is missing.
    static eng::ErrorOr<std::unique_ptr<GameMyBtn>> create(std::shared_ptr<eng::ui::Widget> node,
                                                           ActionPanelHost& parent);
    ~GameMyBtn();

    // ---- what the table drives ----
    void updateMyTurnsButton(const TurnButtonArgs& args);
    void hideMyTurnsBt();
    void setVisible(bool visible);
    bool isVisible() const;
    void hideAddMoneyView();
    void resetRemainTime(double seconds);
    int getRemainTime() const;
    void giveUpBtnexecuteEndCall();

    void showMyTurnsBnt();
    void resetSureBtn(bool addShown, bool sureShown);

    // ---- the slider ----
    void caculateIsShowDamping();
    void showAddMoneyView();
    void allInHandler();
    void _setProgressBar(double percent, bool keepThumb = false);
    std::int64_t _getBetNum() const { return betNumOf(proBarPercent); }
    std::int64_t betNumOf(double percent) const;
    void _addBet();
    void _resetPrecentByTouch(float y);

    // ---- the turn timer ----
    void addCountDownToBetButton(BetButton& button, std::optional<float> defaultTime, std::optional<float> remain);
    bool removeCountDownOnBetButton(BetButton& button);

    // What the tests and the view read.
    BetButton* button(int id) const;
    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }
    BetButton& touchLayer() const { return *m_maskLayer; }
    const std::shared_ptr<eng::ui::Widget>& blackLayer() const { return allinMaskLayer; }
    bool sliderOpen() const { return !isHideMaskLayer; }
    double percent() const { return proBarPercent; }
    bool isAllIn() const { return isAllInCoin; }
    bool damped() const { return isShowDamping; }
    float barOffset() const { return posyOffest; }
    const std::shared_ptr<eng::ui::Widget>& allInBadge() const { return image_allin; }
    const std::shared_ptr<eng::ui::Widget>& helpBubble() const { return img_add_help_bg; }
    std::string helpText() const;
    std::string badgeText() const;

    // The amounts of the turn.
    std::int64_t minBetNum = 0;
    std::int64_t roundChipNum = 0;
    std::int64_t differenceBet = 0;
    int canAddBet = 1;
    std::int64_t twoBigBlind = 0;
    std::int64_t threeBigBlind = 0;
    std::int64_t fourBigBlind = 0;
    std::int64_t oneThreeDiChi = 0;
    std::int64_t oneTwoDiChi = 0;
    std::int64_t twoThreeDiChi = 0;
    std::int64_t oneTimeDiChi = 0;
    std::int64_t totalChips = 0;
    bool topBarChipsAllin = true;
    std::int64_t dampingDot = 0;
    std::int64_t dampingCutDot = 0;
    std::int64_t minReasBetNum = 0;
    // The stack behind me this turn.
    std::int64_t myStack = 0;

private:
    GameMyBtn(std::shared_ptr<eng::ui::Widget> node, ActionPanelHost& parent);
    eng::ErrorOr<void> init();
    eng::ErrorOr<void> initSlider();
    void initLayers();
    bool active() const;
    // Sends `total` (a raise-to amount) as chips to add now, whole and within the stack.
    void follow(std::int64_t total);
    void act();
    void onFold();
    void onQuickBet(int id);
    void timeOut();
    void setThumbY(float y);
    float thumbY() const;
    float markY(bool end) const;
    void showHelpBubble(bool show);
    void fitPlate(const std::shared_ptr<eng::ui::Widget>& plate, eng::Label* label, eng::Size base);
    // The bar's picture: its top look at 100 %, else the plain one; loaded only when it changes.
    void showBarTop(bool top);
    std::optional<bool> _barTopShown;

    std::shared_ptr<eng::ui::Widget> _node;
    ActionPanelHost& m_parent;  // the table; outlives the panel
    eng::Size winSize;
    std::map<int, std::unique_ptr<BetButton>> _myTurnsButtons;
    std::shared_ptr<eng::ui::Widget> m_panChild;
    std::shared_ptr<eng::ui::Widget> allinMaskLayer;
    std::unique_ptr<BetButton> m_maskLayer;
    bool _maskPictured = false;
    // An acting tap has gone out this turn.
    bool _acted = false;

    // The slider's widgets.
    std::shared_ptr<eng::ui::Widget> pan_add;
    std::shared_ptr<eng::ui::Widget> bar_bg;
    std::shared_ptr<eng::ui::Widget> bar_bg_2;
    std::shared_ptr<eng::ui::Widget> pan_current_add;
    std::unique_ptr<BetButton> img_add_bg;
    std::unique_ptr<BetButton> barButton;
    std::shared_ptr<eng::ui::Widget> point_bar_start;
    std::shared_ptr<eng::ui::Widget> point_bar_end;
    std::shared_ptr<eng::ui::Widget> image_allin;
    std::shared_ptr<eng::ui::Widget> img_add_help_bg;
    std::shared_ptr<eng::ui::Widget> btn_help_add;
    std::shared_ptr<eng::ui::Widget> btn_help_reduce;
    std::shared_ptr<eng::Label> helpLabel;
    std::shared_ptr<eng::Label> allinLabel;
    eng::Size helpBaseSize;
    eng::Size badgeBaseSize;
    float posyOffest = 0;
    float barHeight = 0;

    // The slider's state.
    double proBarPercent = 0;
    bool isShowDamping = false;
    double onePercentNum = 0;
    double dampingPercentNum = 0;
    bool isAllInCoin = false;
    bool isHideMaskLayer = true;
    float addTouchBeganY = 0;
    std::optional<float> maskBegenY;
    float cancelBegenY = 0;
    double maskBeganTime = 0;
    float thumbLastY = 0;
    std::optional<eng::Vec2> barLastPoint;

    // Last member: the handles in the widgets' listeners die first.
    eng::WeakFactory<GameMyBtn> _weak{this};
};

}  // namespace rarov
