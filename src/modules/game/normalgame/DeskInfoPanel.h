// The room's state on a table view: the desk information panel (room name, group, blinds with
// ante, the room clock, the invite code, the carry range and the stage and level lines of the
// tournament tables), the start button, the waiting prompt in the middle of the table and the
// room clock's countdown. The panel hides while my action panel is up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "eng/ErrorOr.h"

namespace eng::ui {
class Widget;
}

namespace rarov {

class GameView;
class BtnGameBegin;
class GameCountDownNode;

class DeskInfoPanel {
public:
    static constexpr const char* TAG = "DeskInfoPanel";
    // The desk information shows this long after it was filled.
    static constexpr float kDeskInfoDelay = 0.03f;
    static constexpr float kInfoLineStep = 30;
    static constexpr float kBlindsTimeGap = 72;
    static constexpr float kNameGroupGap = 20;

    explicit DeskInfoPanel(GameView& view);
    ~DeskInfoPanel();
    DeskInfoPanel(const DeskInfoPanel&) = delete;
    DeskInfoPanel& operator=(const DeskInfoPanel&) = delete;

    // The panel emptied and hidden, the table's background styled; the room clock made.
    eng::ErrorOr<void> init();

    // ---- the ordinary table's rules (the view's hooks call these) ----
    void updateDeskTxtInfo();
    void updateCarryLbl();
    void initGameBeginBtn();
    void showWaitStartGame(std::optional<bool> flag);

    void updateDeskTxtInfoColor();
    // Shows or hides the start button by who runs the room (creator or manager).
    void refreshGameBeginBtn();
    void hideBtnBeign();
    void hideWaitStartGame();

    // ---- the room clock ----
    void initCountDownNode();
    void updateGameLeftTime(std::int64_t seconds);
    void removeGameCountDown();
    void setGameCountDownTime(std::int64_t seconds);
    void stopGameCountDown();
    // What the room's remaining time was when it was last read from the model.
    std::optional<std::int64_t> remainTime() const { return _remainTime; }
    void setRemainTime(std::optional<std::int64_t> seconds) { _remainTime = seconds; }

    // The table-information panel, hidden while my action panel is up.
    eng::ui::Widget* gameInfoPanel() const { return _panel.get(); }
    BtnGameBegin* gameBeginButton() const { return _begin.get(); }
    GameCountDownNode* countDown() const { return _countDown.get(); }

private:
    GameView& _view;  // owns the panel and outlives it
    std::shared_ptr<eng::ui::Widget> _panel;
    std::unique_ptr<GameCountDownNode> _countDown;
    std::unique_ptr<BtnGameBegin> _begin;
    std::optional<std::int64_t> _remainTime;
};

}  // namespace rarov
