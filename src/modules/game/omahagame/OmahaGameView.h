// The table view of the Omaha table (game type 52): the ordinary view with four-card seats, the
// pot limit on my raises (`isOmahaView`), the Omaha record panel and self-check, and the lighting
// of the best hand. The client never evaluates a hand: the board cards and hole cards that make
// the best hand come from the server (my hand's `max_share_cards` and `max_hand_cards` during the
// hand, each winner's record at the settlement), and the view only lights them.
//
// Unlike the ordinary view's, every lighting of the board starts from a fully dimmed board, so a
// card lit on the flop that is not part of the new best hand is dimmed again at the turn.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "modules/game/normalgame/GameView.h"

namespace rarov {

class OmahaGameView : public GameView {
public:
    static constexpr const char* TAG = "OmahaGameView";

    std::shared_ptr<BaseDeskLayer> getRecordInDeskClass() override;
    // The board cards of the list lit, every other one dimmed (the rest of the board after the
    // hand excepted); an empty list changes nothing.
    void lightCards(const std::vector<int>& cards) override;
    // The seat's hole cards of the list lit, every other one dimmed; an empty list dims them all.
    void lightHandCards(const std::shared_ptr<User>& seat, const std::vector<int>& cards);
    // One run's best hand of a winner: its board cards and the winner's hole cards.
    void OmahaMultiCardlightCards(const cache::DeskUserInfo& record, const std::shared_ptr<User>& seat,
                                  std::optional<int> run) override;
    // My best hand on the current board; nothing before the flop.
    void showMaxCardsGroup(const std::shared_ptr<User>& seat) override;
    eng::ErrorOr<std::shared_ptr<User>> getGameUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                         int hashIndex, int total) override;
    eng::ErrorOr<std::shared_ptr<User>> getMyselfUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                           int hashIndex, int total) override;
    void initUICheck() override;
    void resetUserHandCardsLight() override;
    void resetMyselfHandCardsLight() override;
    void lightShareCard() override;

protected:
    OmahaGameView() = default;
    friend class AbstractGameView;

    // The ordinary build, then the pot limit on, before any turn.
    eng::ErrorOr<void> init() override;
};

}  // namespace rarov
