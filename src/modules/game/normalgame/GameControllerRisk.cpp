// The insurance controller of every table kind, and the table view as it serves the insurance.
#include <memory>

#include "eng/ui/Text.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/riskcontrol/RiskController.h"

namespace rarov {

namespace {

// The table view reached through the controller: the view the controller shows when the call
// comes, nothing once it is gone.
class TableViewForRisk : public RiskTable {
public:
    // Holds the table controller weakly, so an insurance controller that lives longer does not
    // keep the table alive.
    explicit TableViewForRisk(std::weak_ptr<GameController> controller) : _controller(std::move(controller)) {}

    void hideMyTurnsBt() override {
        if (auto v = view()) v->hideMyTurnsBt();
    }
    // Without a view the call ends here and the step is not run, so a caller must not count on the
    // step to carry on after the table is gone.
    void popRiskAfterCollectChips(std::function<void()> step, std::vector<ShownHand> players) override {
        auto v = view();
        if (!v) return;
        // The view has a hand type of its own, so each entry is rebuilt; the cards can be moved
        // because the list was taken by value.
        std::vector<GameView::ShownHand> hands;
        for (auto& p : players) hands.push_back({p.seatid, std::move(p.cards)});
        v->popRiskAfterCollectChips(std::move(step), hands);
    }
    void showCoinActions() override {
        if (auto v = view()) v->showCoinActions();
    }
    // Answers 0 when there is no view to ask.
    int getDeskCardsFanPaiIndex() const override {
        auto v = view();
        return v ? v->getDeskCardsFanPaiIndex() : 0;
    }
    void setNotifyNoNeedBuyInsurance(bool on) override {
        if (auto v = view()) v->setNotifyNoNeedBuyInsurance(on);
    }
    std::optional<HandCopy> localHand() const override {
        auto v = view();
        // The cast also yields null when the widget under my uin is an ordinary seat and not a
        // MySelfUser.
        auto seat = v ? std::dynamic_pointer_cast<MySelfUser>(v->getUserWidgetByUin(table::myUin())) : nullptr;
        if (!seat) return std::nullopt;
        auto type =
            std::dynamic_pointer_cast<eng::ui::Text>(seat->getSeatNode()->findDescendantByName("lbl_my_card_type"));
        if (!type) return std::nullopt;
        HandCopy hand;
        // Seat cards count from 1. A card that is off the scene tree or has no valid code is
        // skipped, so the copy may hold fewer cards than getCardNum() says.
        for (int k = 1; k <= seat->getCardNum(); ++k) {
            auto card = seat->getCard(k);
            if (!card || !card->getParent() || !Card::isCardCode(card->getValue())) continue;
            hand.cards.push_back(
                {card->getValue(), card->getScale(), card->getParent()->convertToWorldSpace(card->getPosition())});
        }
        // A hidden label leaves the type fields at their defaults, while the cards are still
        // returned.
        if (type->isVisible() && type->getParent()) {
            hand.typeText = type->getString();
            hand.typeFont = type->getFontName();
            hand.typeFontSize = type->getFontSize();
            const auto c = type->getTextColor();
            hand.typeColor = eng::Color3B(c.r, c.g, c.b);
            const eng::Vec2 anchor = type->getAnchorPoint();
            const eng::Size size = type->getContentSize();
            // Takes the anchor out, giving the label's left edge at half its height. At position
            // (100, 50) with anchor (0.5, 0) and size 80 by 20, x is 100 - 40 = 60 and y is 50 +
            // 10 = 60.
            const float x = type->getPositionX() - anchor.x * size.width;
            const float y = type->getPositionY() + (0.5f - anchor.y) * size.height;
            const eng::Vec2 leftMiddle(x, y);
            hand.typeWorld = type->getParent()->convertToWorldSpace(leftMiddle);
        }
        return hand;
    }

private:
    // Looked up afresh on every call and not kept, so a view replaced or removed in between is
    // noticed.
    std::shared_ptr<GameView> view() const {
        auto c = _controller.lock();
        return c ? c->view() : nullptr;
    }
    std::weak_ptr<GameController> _controller;
};

}  // namespace

std::shared_ptr<TableInsurance> GameController::createRiskControl() {
    // shared_from_this needs a controller already owned by a shared_ptr, so this cannot be called
    // from its constructor.
    auto self = std::static_pointer_cast<GameController>(shared_from_this());
    return IController::make<RiskController>(std::make_shared<TableViewForRisk>(self));
}

}  // namespace rarov
