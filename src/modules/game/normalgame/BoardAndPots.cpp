/*
 * Builds the board and the pot display of a table view and answers the pot heaps' questions about
 * that view. A successful init comes first, since the later methods use the frame, the pot text
 * and the heaps unchecked; initDeskCard then lays a board over the frame and can be called again
 * for a fresh one. The heaps call back through ChipHeapsView, and those calls either write the pot
 * text or pass on to the view.
 */
#include "modules/game/normalgame/BoardAndPots.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/Util.h"
#include "eng/ui/Text.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"

namespace rarov {

BoardAndPots::BoardAndPots(GameView& view) : _view(view) {}
BoardAndPots::~BoardAndPots() = default;

eng::ErrorOr<void> BoardAndPots::init() {
    const auto& refs = _view.layoutRefs();
    // A missing frame or label returns here with the error, before the heaps are made.
    ENG_TRY(_frame, refs.need("panel_cardkuang"));
    ENG_TRY(_poolLabel, refs.need<eng::ui::Text>("lbl_desk_pool_chip"));
    _poolLabel->setPositionX(0);
    _poolLabel->setVisible(false);
    _heaps = std::make_unique<GameChipHeaps>(*this);
    _heaps->initSomeData(CHIP_HEAP_Z, _view.getWinSize());
    return {};
}

void BoardAndPots::initDeskCard() {
    // This share of the old board goes first, then the layer it was built on, so neither outlives
    // the rebuild through this object.
    _deskCards.reset();
    if (_boardLayer) _boardLayer->removeFromParent(true);
    _boardLayer = eng::Node::create();
    _boardLayer->setName("deskCardsLayer");
    _boardLayer->setContentSize(_frame->getContentSize());
    _view.addChild(_boardLayer, GameView::USER_LIST_Z);
    // The frame's place settles after the layout's first frame.
    std::weak_ptr<eng::Node> frameNode = _frame;
    std::weak_ptr<eng::Node> layer = _boardLayer;
    Util::targetDelayRun(_boardLayer.get(), 0, [frameNode, layer] {
        auto f = frameNode.lock();
        auto l = layer.lock();
        if (f && l && f->getParent()) l->setPosition(f->getParent()->convertToWorldSpace(f->getPosition()));
    });
    // Also placed at once, so the layer is not left at the origin until the delayed run corrects
    // it.
    if (_frame->getParent()) _boardLayer->setPosition(_frame->getParent()->convertToWorldSpace(_frame->getPosition()));
    _deskCards = DeskCards::create(_boardLayer.get());
    _deskCards->setName("_deskCards");
    _boardLayer->addChild(_deskCards, DESK_CARD_Z);
    _deskCards->setCardNumber(1);
    _deskCards->updateData();
}

void BoardAndPots::clearTable() {
    _heaps->clear();
    // The table can be cleared before a board has been made.
    if (_deskCards) _deskCards->removeAllCards();
    removeTotalChips();
}

// With no board the answer is 1, the same number initDeskCard gives an empty one.
int BoardAndPots::getDeskCardNum() const { return _deskCards ? _deskCards->getCardNumber() : 1; }

int BoardAndPots::getDeskCardsFanPaiIndex() const { return _deskCards ? _deskCards->getfanpaiIndex() : 0; }

void BoardAndPots::setTotalChips(std::optional<std::int64_t> amount) {
    auto desk = table::desk();
    // A given amount wins, even 0; otherwise the model's total is taken, or 0 without a desk.
    const std::int64_t value = chips::amount(amount.value_or(desk ? desk->getTotalChips() : 0), "the pot");
    _poolLabel->setVisible(true);
    _poolLabel->setString(table::textFormat("string003", {Util::getFormatNumber(value)}));
    if (!_potLabel) _potLabel = std::make_unique<TotalChipsLabel>(_poolLabel->self());
    _potLabel->setValue(value);
}

void BoardAndPots::removeTotalChips() { _poolLabel->setVisible(false); }

void BoardAndPots::setPanelCardKuangVisible(bool visible) { _frame->setVisible(visible); }

eng::Node* BoardAndPots::getHeapsRoot() { return &_view; }

// Writes the text alone: the label's visibility, the value in _potLabel and _nTotalChipNum stay as
// they were.
void BoardAndPots::setPoolChipByChipHeap(std::int64_t amount) {
    _poolLabel->setString(table::textFormat("string003", {Util::getFormatNumber(chips::amount(amount, "the pot"))}));
}

std::optional<int> BoardAndPots::getCurBatchIndexOld() const { return _view.settledRun(); }

bool BoardAndPots::getIsNeedPotocolAction() const { return _view.timeline().getIsNeedPotocolAction(); }

void BoardAndPots::delayRun(float delay, std::function<void()> fn) { _view.delayRun(delay, std::move(fn)); }

}  // namespace rarov
