/*
 * Adapts the live table view to the interfaces the self-check works on. Each query locks the weak
 * view anew, takes what it needs from it and, for seats, wraps the widget in a fresh adapter that
 * forwards to it. An adapter shares ownership of its seat and stays usable after the view is gone,
 * while the targets then answer with none or null and ignore writes.
 */
#include "modules/game/normalgame/ViewCheckTargets.h"

#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/User.h"

namespace rarov {

namespace {

class SeatUnderCheck : public CheckedSeat {
public:
    // The cast settles once whether this is my seat: for another player's seat it gives null, and
    // the hand getters below fall back to false, empty or 0. The seat must not be null, since the
    // forwards dereference it.
    explicit SeatUnderCheck(std::shared_ptr<User> seat)
        : _seat(std::move(seat)), _mine(std::dynamic_pointer_cast<MySelfUser>(_seat)) {}

    bool isVisible() const override { return _seat->isVisible(); }
    std::int64_t uin() const override { return _seat->uin; }
    std::optional<SeatId> seatId() const override { return _seat->seatid; }
    void hide() override { _seat->hide(); }
    bool existTimer() const override { return _seat->existTimer(); }
    void removeTimer() override { _seat->removeTimer(); }
    // Through the seat, so my own seat deals my cards face up at my hand's scale.
    void repairCards() override {
        if (auto args = _seat->cards->repairArgs()) _seat->giveCard(*args);
    }
    int cardNum() const override { return _seat->cardNum; }

    bool isMySeat() const override { return _mine != nullptr; }
    std::map<int, std::shared_ptr<Card>> handCards() const override { return _seat->cards->getHandCards(); }
    std::map<int, int> handCardValues() const override { return _seat->cards->getHandCardsValue(); }
    void stopDealing() override {
        // Stops by tag, so other actions running on a card go on. A slot of the hand may hold no
        // card.
        for (const auto& [k, card] : _seat->cards->getHandCards())
            if (card) card->stopAllActionsByTag(MySelfUser::giveCardAnimationTag);
    }
    bool isPushedUp() const override { return _mine && _mine->isPushUpMyself; }
    bool isDragged() const override { return _mine && _mine->touchDataCard && _mine->touchDataCard->isMoved; }
    std::vector<eng::Vec2> cardsPos() const override { return _mine ? _mine->getCardsPos() : std::vector<eng::Vec2>{}; }
    float cardsScale() const override { return _mine ? _mine->getCardsScale() : 0; }
    float cardsRotation() const override { return _mine ? _mine->getCardsRotation() : 0; }

private:
    std::shared_ptr<User> _seat;
    std::shared_ptr<MySelfUser> _mine;
};

class ViewCheckTargets : public UiCheckTargets {
public:
    explicit ViewCheckTargets(std::weak_ptr<GameView> view) : _view(std::move(view)) {}

    std::optional<std::int64_t> potLabelValue() const override {
        auto v = _view.lock();
        auto* label = v ? v->potLabel() : nullptr;
        // A missing view and a missing label both give none, which keeps "no label" apart from a
        // label that reads 0.
        return label ? std::optional<std::int64_t>(label->getValue()) : std::nullopt;
    }
    void setPotLabelValue(std::int64_t amount) override {
        auto v = _view.lock();
        if (auto* label = v ? v->potLabel() : nullptr) label->setValue(amount);
    }
    std::optional<std::vector<std::shared_ptr<CheckedSeat>>> placeSeats() const override {
        auto v = _view.lock();
        // None means there is no view; a view without seats gives an empty list instead.
        if (!v) return std::nullopt;
        std::vector<std::shared_ptr<CheckedSeat>> out;
        // An empty place stays in the list as null, so an index here matches the one in
        // `rightUsers()`. The adapters are new on each call: compare seats by uin or seat id, not
        // by pointer.
        for (const auto& seat : v->rightUsers()) out.push_back(seat ? std::make_shared<SeatUnderCheck>(seat) : nullptr);
        return out;
    }
    std::shared_ptr<CheckedSeat> mySeat() const override {
        auto v = _view.lock();
        const auto& mine = v ? v->myselfWidget() : nullptr;
        return mine ? std::make_shared<SeatUnderCheck>(mine) : nullptr;
    }
    DeskCards* board() const override {
        auto v = _view.lock();
        // The lock ends on return, so the raw pointer is for use at once and not for keeping.
        return v ? v->deskCards() : nullptr;
    }

private:
    std::weak_ptr<GameView> _view;
};

}  // namespace

std::shared_ptr<UiCheckTargets> makeViewCheckTargets(std::weak_ptr<GameView> view) {
    return std::make_shared<ViewCheckTargets>(std::move(view));
}

}  // namespace rarov
