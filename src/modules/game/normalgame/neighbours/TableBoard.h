// The community board as the table core drives it: a board of up to five cards plus the rows of a
// board run several times. The core makes one per table view on the board layer and only calls
// these operations; the board widget is `DeskCards`.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rarov {

class Card;

class TableBoard {
public:
    static constexpr const char* TAG = "TableBoard";

    // Deal of one board card (`_giveDeskCardAnimation`): `first` is set when the board was empty
    // as the deal began, which stacks the flop on slot 1 before it spreads. `callback` gets the
    // index after the flop's third card has reached its slot and right after the turn's flip.
    struct DealArgs {
        int index = 1;
        std::optional<int> value;
        float delay = 0;
        float delay2 = 0;
        bool first = false;
        std::function<void(int index)> callback{};
    };
    // Deal of one run card (4 or 5) and, with `next_value`, of the run's river after it.
    struct RunDealArgs {
        int index = 4;
        std::optional<int> value;
        std::optional<int> next_value{};
        std::optional<int> next_batch{};
    };
    // Deal of one greyed see-the-rest card: `first` is the first slot of its street (1, 4 or 5);
    // `over` marks the last card, whose slide tells the table the rest has been shown.
    struct LeftCardArgs {
        int index = 1;
        std::optional<int> value;
        float delay = 0;
        float delay2 = 0;
        int first = 1;
        bool over = false;
    };

    virtual ~TableBoard() = default;

    // The next board index: 1 for an empty board.
    virtual void setCardNumber(int n) = 0;
    virtual int getCardNumber() const = 0;
    // Lays the board out at once from the desk model.
    virtual void updateData() = 0;
    // Every card goes; the next index is 1 and the last flipped index 0 again.
    virtual void removeAllCards() = 0;
    virtual const std::vector<std::shared_ptr<Card>>& getCards() const = 0;
    // The index of the last card whose flip has ended; 0 when none.
    virtual int getfanpaiIndex() const = 0;
    virtual void darkAll() = 0;
    virtual void _giveDeskCardAnimation(const DealArgs& args) = 0;
    virtual void _giveMultiDeskCardAnimation(const RunDealArgs& args) = 0;
    // The part of the card's time the view waits for.
    virtual float _checkLeftCardAnimation(const LeftCardArgs& args) = 0;
    virtual void setCurBatchNum(std::optional<int> n = std::nullopt) = 0;
    virtual void cleanCurBatchDeskCards() = 0;
    virtual const std::vector<std::shared_ptr<Card>>& getCurBatchDeskCards() const = 0;
};

}  // namespace rarov
