// `DeskCards`: the community board inside the table's board frame. It holds the five slots, deals
// and turns the flop, turn and river, deals the cards of a board run two or three times (each run
// on its own row once the table view moves it there), and the greyed see-the-rest cards a player
// paid for after the hand. The table view decides when each card is dealt and with which waits;
// the board deals, turns, places and reports (formation and run notices on the event bus).
//
// Placed in the board layer (its parent), whose size gives the slots: five cards at board scale in
// one centred row, a gap of 0.05 card widths, the turn 3 and the river 6 units further right.
// Cards are dealt from the top centre of the window.
//
// All timing is actions on the card nodes: removing a card or the board ends its animation, and a
// step that reaches the board from a card holds the board weakly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "common/GameConstants.h"
#include "eng/Node.h"
#include "modules/game/normalgame/components/Card.h"

namespace rarov {

class DeskCards : public eng::Node {
public:
    static constexpr const char* TAG = "DeskCards";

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

    static constexpr float ROW_DISTANCE_Y = 10;
    static constexpr int MOVEING_Z = 8;
    static constexpr int DESK_CARD_Z = 2;
    static constexpr float DESK_CARD_SCALE = GameConstants::CARD_SCALE::BOARD;
    static constexpr int kSlots = 5;
    // A dealt card flies this long from the deal point, growing from this scale.
    static constexpr float kFlyTime = 0.2f;
    static constexpr float kDealScale = 0.3f;
    // A flop card that flew to slot 1 spreads to its own slot in this per slot past the first,
    // plus the extra from slot 3 on.
    static constexpr float kSlidePerSlot = 0.17f;
    static constexpr float kSlideExtra = 0.02f;
    // A run card waits this before it shows, and again before it turns.
    static constexpr float kRunWait = 0.5f;
    // A see-the-rest card flies this long, lands this far below the row and spreads this per slot.
    static constexpr float kLeftFlyTime = 0.1f;
    static constexpr float kLeftDrop = 5;
    static constexpr float kLeftSlidePerSlot = 0.1f;

    // The board of the board layer `parent` (sized like the board frame); not yet added to it.
    static std::shared_ptr<DeskCards> create(eng::Node* parent);

    // Rebuilt without animation from the table model: its board, then its unfinished runs.
    void updateData();
    // `dark` (not forced) on every card, so lit cards stay bright.
    void darkAll();
    const std::vector<std::shared_ptr<Card>>& getCards() const { return _deskCard; }
    // Cards placed without animation; the values are by slot, slot 1 first.
    void setDeskCard(const std::optional<cache::Cards>& values);
    // One row per run: runs of two cards take slots 4 and 5, of one card slot 5.
    void setMultiDeskCard(const std::optional<std::vector<cache::MultiCards>>& runs);
    // One card without animation; `add_y` above 0 puts it a card height plus add_y above the main
    // row, below 0 a card height below it less add_y.
    void _setDeskCard(int index, std::optional<int> value, float add_y = 0);
    int getfanpaiIndex() const { return _fanpaiIndex; }
    void _giveDeskCardAnimation(const DealArgs& args);
    void _giveMultiDeskCardAnimation(const RunDealArgs& args);
    // Returns delay2 + 0.1 + 0.1 x (index - 1): the part of the card's time the view waits for.
    float _checkLeftCardAnimation(const LeftCardArgs& args);
    // The see-the-rest deal street by street from the first street not on the board: the table
    // view's waits (each card 0.1 + 0.01 k after what went before, delay2 0.05 - 0.01 k; the flop
    // counts 0.4 s more, the turn 0.1 s less). `board` holds the whole board by slot. Returns the
    // time accumulated by that rule.
    float giveLeftCards(const cache::Cards& board);

    void addCardNumber(int n) { _deskCardNumber += n; }
    void setCardNumber(int n) { _deskCardNumber = n; }
    int getCardNumber() const { return _deskCardNumber; }
    void removeAllCards();
    const std::vector<std::shared_ptr<Card>>& getCurBatchDeskCards() const { return _curBatchDeskCards; }
    void cleanCurBatchDeskCards() { _curBatchDeskCards.clear(); }
    // The values of the cards in placement order.
    std::vector<int> getValue() const;
    void setValue(const std::optional<cache::Cards>& shareCards,
                  const std::optional<std::vector<cache::MultiCards>>& runs);
    void setCurBatchNum(std::optional<int> n = std::nullopt) { curBatchNum = n; }
    std::optional<int> getCurBatchNum() const { return curBatchNum; }
    std::shared_ptr<Card> createCard() const { return Card::create(); }

    // The centre of slot 1 to 5 on the main row, in the board's space.
    eng::Vec2 slotPosition(int index) const;
    // Where dealt cards start: the top centre of the window, in the board's space.
    eng::Vec2 dealStartPoint() const;
    eng::Size cardSize() const { return {_cw, _ch}; }

    std::optional<int> curBatchNum;

protected:
    DeskCards() = default;

private:
    void layout(eng::Size board);
    std::shared_ptr<Card> startDealtCard(std::optional<int> value, bool currentRun);
    static float slideTime(int index);

    std::vector<std::shared_ptr<Card>> _deskCard;
    std::vector<std::shared_ptr<Card>> _curBatchDeskCards;
    int _deskCardNumber = 1;
    int _fanpaiIndex = 0;
    float _boardWidth = 0, _boardHeight = 0;
    float _cw = 0, _ch = 0;
    float _leftX = 0, _pitch = 0;
};

}  // namespace rarov
