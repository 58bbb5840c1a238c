/*
 * Fits the ordinary table view with Omaha seats, record layer and self-check, and lights the cards
 * that make up a best hand. Lighting works by contrast: lightCards and lightHandCards first darken
 * the cards, then light the chosen values. The choice comes from the desk for a single board, or
 * from a user's record for one of several runs. The reset methods and lightShareCard end the
 * contrast again.
 */
#include "modules/game/omahagame/OmahaGameView.h"

#include "cache/desk/OmahaDesk.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/omahagame/OmahaGameUICheck.h"
#include "modules/game/omahagame/components/user/OmahaMySelfUser.h"
#include "modules/game/omahagame/components/user/OmahaUser.h"
#include "modules/game/omahagame/vokcomponents/RecordInDeskOmaha.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Counts only playing and all-in users; a record without a status reads as 0.
bool inHand(const cache::DeskUserInfo& rec) {
    const int s = rec.status.value_or(0);
    return s == GC::USER_STATE_INGAME || s == GC::USER_STATE_ALLIN;
}

}  // namespace

eng::ErrorOr<void> OmahaGameView::init() {
    // A failure of the base returns from here, before the view is marked as Omaha.
    ENG_TRY_VOID(GameView::init());
    setOmahaView(true);
    return {};
}

std::shared_ptr<BaseDeskLayer> OmahaGameView::getRecordInDeskClass() {
    auto made = RecordInDesk::create<RecordInDeskOmaha>();
    if (!made) {
        loge(made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

eng::ErrorOr<std::shared_ptr<User>> OmahaGameView::getGameUserClass(std::shared_ptr<eng::ui::Widget> node,
                                                                    SeatPlace index, int hashIndex, int total) {
    // The hand size is fixed when the seat is built. A failed build returns its error to the
    // caller instead of a seat.
    ENG_TRY(auto seat, User::create<OmahaUser>({std::move(node), index, hashIndex, total, seats().userFile(),
                                                cache::OmahaDesk::OMAHA_HAND_CARD_NUM}));
    return std::static_pointer_cast<User>(seat);
}

eng::ErrorOr<std::shared_ptr<User>> OmahaGameView::getMyselfUserClass(std::shared_ptr<eng::ui::Widget> node,
                                                                      SeatPlace index, int hashIndex, int total) {
    ENG_TRY(auto seat, User::create<OmahaMySelfUser>({std::move(node), index, hashIndex, total, seats().userFile(),
                                                      cache::OmahaDesk::OMAHA_HAND_CARD_NUM}));
    return std::static_pointer_cast<User>(seat);
}

void OmahaGameView::initUICheck() { setUiCheck(std::make_unique<OmahaGameUICheck>(uiCheckTargets())); }

void OmahaGameView::lightCards(const std::vector<int>& cards) {
    DeskCards* board = deskCards();
    // With nothing to light, the board is left as it is rather than darkened whole.
    if (cards.empty() || !board) return;
    for (const auto& card : board->getCards())
        if (card && !card->isLeftCard) card->dark(true);
    for (int value : cards)
        for (const auto& card : board->getCards())
            if (card && card->getValue() == value) {
                card->light();
                // Each value lights one card at most.
                break;
            }
}

void OmahaGameView::lightHandCards(const std::shared_ptr<User>& seat, const std::vector<int>& cards) {
    if (!seat) return;
    const auto held = seat->cards->getCards();
    // Unlike the board, the hand has no test for an empty list: with no values given, all its
    // cards stay dark.
    for (const auto& card : held) card->dark(true);
    for (int value : cards)
        for (const auto& card : held)
            if (card->getValue() == value) {
                card->light(true);
                break;
            }
}

void OmahaGameView::showMaxCardsGroup(const std::shared_ptr<User>& seat) {
    auto desk = table::desk();
    // Before any shared card is dealt there is no best hand to show, so neither board nor hand is
    // touched.
    if (!desk || desk->getShareCards().empty()) return;
    lightCards(desk->getMaxShareCards());
    lightHandCards(seat, desk->getMaxHandCards());
}

void OmahaGameView::OmahaMultiCardlightCards(const cache::DeskUserInfo& record, const std::shared_ptr<User>& seat,
                                             std::optional<int> run) {
    // Runs count from 1: run 1 reads multi_cards[0], and with two runs stored, 0 and 3 are ignored
    // like a missing run.
    if (!run || *run < 1 || *run > static_cast<int>(record.multi_cards.size())) return;
    const cache::UserMultiCards& best = record.multi_cards[static_cast<std::size_t>(*run - 1)];
    lightCards(best.max_share_cards);
    if (seat) lightHandCards(seat, best.max_hand_cards);
}

void OmahaGameView::resetUserHandCardsLight() {
    auto desk = table::desk();
    if (!desk) return;
    for (const auto& rec : desk->getUserList()) {
        if (!rec || !inHand(*rec)) continue;
        // A user in the model may have no seat widget in this view, and is then passed over.
        if (auto seat = getUserWidgetByUin(rec->uin)) seat->cards->resetHandCardsLight();
    }
}

void OmahaGameView::resetMyselfHandCardsLight() {
    auto desk = table::desk();
    auto me = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    if (!me || !inHand(*me)) return;
    if (const auto& mine = myselfWidget()) mine->cards->resetHandCardsLight();
}

// Lights the whole board, including cards that lightCards left dark.
void OmahaGameView::lightShareCard() {
    DeskCards* board = deskCards();
    if (!board) return;
    for (const auto& card : board->getCards())
        if (card) card->light(true);
}

}  // namespace rarov
