// The table view of the sit-and-go table (game type 51): the ordinary view with my auto-play panel
// and the seats' auto-play marks, the road of an elimination and of the contest's end (the result
// dialog once per desk, or a closing toast and the exit notice to the host), and the ordinary
// features a contest switches off: sit-down buttons, the start button, the carry labels, the paid
// rest of the board, the card frame and the insurance displays of a hand's end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cache/desk/DeskModeRecords.h"
#include "modules/game/normalgame/GameView.h"

namespace rarov {

class AutoPlay;

class SNGameView : public GameView {
public:
    static constexpr const char* TAG = "SNGameView";
    // The closing toast stands this long before the host is told the table is left.
    static constexpr float kFinalExitDelay = 2;
    // The bets are gathered, and the hands turn up this long after.
    static constexpr double kShowHandsAfterCollect = 1;
    static constexpr int kAutoPlayZ = 10;

    // ---- the ordinary hooks, as a contest fills them ----
    std::shared_ptr<Menu> createMenu() override;
    void initAutoPlay() override;
    void userEnter(std::optional<std::int64_t> uin) override;
    void checkStatusByBillingOver() override;
    bool shouldHideOperButton() const override;
    void updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) override;
    void riskBiling() override;
    void showSeatDownBtn() override;
    void initGameBeginBtn() override;
    void initLeftCardBtn() override;
    void showLeftCardOnGameEnd() override;
    void setPanelCardKuangVisible(bool) override {}
    void updateCarryLbl() override {}
    // The room's default prompts are not this table's; only a text of the contest is shown.
    void showWaitStartGame(std::optional<bool> = std::nullopt) override {}
    using GameView::showWaitStartGame;

    // The ranking panel in place of the room's statistics.
    std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() override;

    // ---- the contest ----
    virtual void checkStatusByMyselfEnter();
    // The elimination check and the final check; `afterHand` is true at a hand's end.
    void checkMyRank(bool afterHand);
    void checkMyFinalSettle(bool afterHand);
    // I am out of the contest, or not at the table.
    virtual bool isNotMatchUserPlaying() const;
    virtual void showMatchSettle(int rank);
    virtual void handleAfterShowMyFinalSettle(int rank, const cache::MatchRankPtr& record);
    void updateWaitStartGameTxt(const std::string& text) { showWaitStartGame(text); }
    void matchAutoPlayNotify(std::optional<std::int64_t> uin);
    void matchExitAutoPlayNotify(std::optional<std::int64_t> uin);
    // My panel and action buttons; off re-announces the turn unless `quiet`.
    void setAutoPlayState(bool on, bool quiet = false);
    void hideAllOperator();
    virtual void hideShowOperator(bool) {}

    AutoPlay* autoPlayPanel() const { return match_autoplay_panel.get(); }

protected:
    SNGameView() = default;
    friend class AbstractGameView;

    eng::ErrorOr<void> init() override;

    std::shared_ptr<AutoPlay> match_autoplay_panel;
};

}  // namespace rarov
