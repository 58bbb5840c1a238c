// The middle of a table view: the board frame and its board, the pot heaps, the pot label, and
// the pot total that the pay-outs count down. The heaps see the view through this object
// (`ChipHeapsView`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "eng/ErrorOr.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"

namespace eng {
class Node;
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

namespace rarov {

class GameView;
class DeskCards;
class TotalChipsLabel;

class BoardAndPots : public ChipHeapsView {
public:
    static constexpr const char* TAG = "BoardAndPots";
    static constexpr int CHIP_HEAP_Z = 1;
    static constexpr int DESK_CARD_Z = 2;

    explicit BoardAndPots(GameView& view);
    ~BoardAndPots() override;
    BoardAndPots(const BoardAndPots&) = delete;
    BoardAndPots& operator=(const BoardAndPots&) = delete;

    // The board frame and the pot label of the layout, and the pot heaps.
    eng::ErrorOr<void> init();

    // A new board layer over the frame with an empty board laid out from the model.
    void initDeskCard();
    // The heaps emptied, the board cleared, the pot label hidden.
    void clearTable();
    // The next board index: 1 for an empty board.
    int getDeskCardNum() const;
    // The board position of the last turned card; 0 when none.
    int getDeskCardsFanPaiIndex() const;
    // The pot label shows the amount (the model's pot by default).
    void setTotalChips(std::optional<std::int64_t> amount = std::nullopt);
    void removeTotalChips();
    void setPanelCardKuangVisible(bool visible);

    DeskCards* deskCards() const { return _deskCards.get(); }
    GameChipHeaps& chipHeaps() const { return *_heaps; }
    // None before the pot label first shows.
    TotalChipsLabel* potLabel() const { return _potLabel.get(); }

    // The result's pots of a hand run several times, as the result push gave them.
    void setTotalChipsDetailMulticard(std::vector<cache::ChipsDetailPtr> pots) { _runPots = std::move(pots); }

    // ---- ChipHeapsView ----
    eng::Node* getHeapsRoot() override;
    void setPoolChipByChipHeap(std::int64_t amount) override;
    std::int64_t getNTotalChipNum() const override { return _nTotalChipNum; }
    void setNTotalChipNum(std::int64_t amount) override { _nTotalChipNum = amount; }
    std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const override { return _runPots; }
    std::optional<int> getCurBatchIndexOld() const override;
    bool getIsNeedPotocolAction() const override;
    void delayRun(float delay, std::function<void()> fn) override;

private:
    GameView& _view;  // owns this object and outlives it
    std::shared_ptr<eng::ui::Widget> _frame;
    std::shared_ptr<eng::ui::Text> _poolLabel;
    std::shared_ptr<eng::Node> _boardLayer;
    std::shared_ptr<DeskCards> _deskCards;
    std::unique_ptr<GameChipHeaps> _heaps;
    std::unique_ptr<TotalChipsLabel> _potLabel;
    std::int64_t _nTotalChipNum = 0;
    std::vector<cache::ChipsDetailPtr> _runPots;
};

}  // namespace rarov
