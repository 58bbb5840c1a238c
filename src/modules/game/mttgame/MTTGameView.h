// The table view of the tournament table (game type 53): the sit-and-go view with the
// tournament's status prompt in the middle of the table (waiting to start, the ranking, a break
// with its countdown, hand for hand, a merge or the final table), the desk information lines (the
// event with its table number or the final table, hand for hand, the blind level), the
// in-the-money and final-table animations, my event rank on the record button, the result dialog
// and a running rebuy or add-on window reopened after a reconnect. The sit-and-go view's own
// end-of-contest checks are off: the result comes only from the server's final-result notice.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "modules/game/snggame/SNGameView.h"

namespace rarov {

namespace cache {
class MTTDesk;
}

class MTTGameView : public SNGameView {
public:
    static constexpr const char* TAG = "MTTGameView";
    // The enter animation lies over the table, under the dialogs.
    static constexpr int FINAL_ZORDER = 100;
    // The event's name on the first information line, in width units.
    static constexpr int kEventNameBudget = 15;
    // The lines keep this much of the information panel's width free.
    static constexpr float kPanelMargin = 16;
    // The desk information lines a step apart, and closer while the stage line shows.
    static constexpr float kInfoStep = 30;
    static constexpr float kTightStep = 25;

    enum class EnterAnimation { Money, Final };

    // ---- the table's hooks, as a tournament fills them ----
    void updateDeskTxtInfo() override;
    bool hasDeskStageInfo() const override;
    bool hasDeskLevelInfo() const override { return true; }
    // The text is not used: nobody to act shows the tournament's status instead.
    void showWaitStartGame(std::optional<bool> = std::nullopt) override;
    void showWaitStartGame(const std::string&) override;
    void checkStatusByMyselfEnter() override {}
    void checkStatusByBillingOver() override;
    void userStandUp(std::optional<SeatId> seat) override;
    void updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) override;
    void showMatchSettle(int rank) override;
    void updatePlayerProfitRank() override;
    void handleAfterEnterDesk() override;
    std::shared_ptr<Menu> createMenu() override;
    std::shared_ptr<BaseDeskLayer> getProfitInDeskClass() override;

    // ---- the tournament ----
    void updateDeskStageAndLevelInfo();
    void updateDeskBlindLevel();
    void updateContestAndGameStatusPrompt();
    void showReusltDialog();
    // The pending in-the-money or final-table news (at most one animation) and the hand-for-hand
    // prompt; all of it waits through a break.
    void playEnterAnimation();
    void createEnterAnimations(EnterAnimation kind);

protected:
    MTTGameView() = default;
    friend class AbstractGameView;

    eng::ErrorOr<void> init() override;

private:
    // Hand for hand adds a line to the desk information: the lines move closer, from where the
    // layout puts the event's name and the blinds.
    void placeInfoLines(bool stageShown);
    float _nameY = 0;
    float _blindsY = 0;
};

}  // namespace rarov
