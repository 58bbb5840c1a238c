// The Omaha seats at a nine-seat table: each half of the ring takes its own four slots of the
// seat layout, another player's face-down hand is the one four-card picture, shown cards keep
// the slots of the values they hold, and my four cards lie half over each other under my head.
#include <gtest/gtest.h>

#include "cache/desk/Desk.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "modules/game/omahagame/components/user/OmahaMySelfUser.h"
#include "modules/game/omahagame/components/user/OmahaUser.h"

namespace rarov::test {
namespace {

// Nine players are pushed into a table, then single seats are driven directly with giveCard,
// showCard or showMyCard and their card nodes are read back. SetUp fails the test unless the desk
// finished loading, so the tests can rely on the seats at places 2 to 9. The helpers build on each
// other: other fetches a seat, faceUp deals to it and turns its cards up, and held and lit then
// read the values by slot and the cards left undimmed. Each deal or show is followed by advance,
// since positions and masks are read in their settled state.
class OmahaSeatsTest : public TableFixture {
protected:
    OmahaSeatsTest() {
        gameType = GameConstants::GAME_TYPE_UNION_OMAHA_HALL;
        roomConf = "omaha_room_conf";
    }
    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        std::vector<Seated> players;
        for (int s = 0; s < 9; ++s) players.push_back({s == 0 ? kRigUin : 1000 + s, s, "p" + std::to_string(s), 1000});
        enterPush(kRigUin, players, 9);
        advance(0.5);
        ASSERT_TRUE(controller()->desk_init_success) << dump();
    }
    std::shared_ptr<OmahaUser> other(int placeIndex) const {
        // The cast gives null when the widget at that place is not an OmahaUser, and the first
        // test asserts on this for places 2 to 9.
        return std::dynamic_pointer_cast<OmahaUser>(place(placeIndex));
    }
    // A seat whose four cards are up, as the hands are shown: A B C D.
    std::shared_ptr<OmahaUser> faceUp(int placeIndex, const std::vector<int>& values) {
        auto seat = other(placeIndex);
        // The deal comes first, so that the show turns up cards the seat already has.
        seat->cards->giveCard({0, true});
        ShowCardArgs all;
        // The show's map counts slots from 1 and the vector from 0, so {8, 21, 34, 47} becomes 1
        // to 8, 2 to 21, 3 to 34 and 4 to 47.
        for (int k = 1; k <= 4; ++k) all.cards[k] = values[static_cast<std::size_t>(k - 1)];
        all.nodark = true;
        seat->showCard(all);
        advance(2);
        return seat;
    }
    // Keyed by slot from 1, so comparing the map also proves which slot holds a value, not just
    // that the hand contains it.
    static std::map<int, int> held(const User& seat) { return seat.cards->getHandCardsValue(); }
    // Keeps the order of getCards, so an expected list must name the values in that order.
    static std::vector<int> lit(const User& seat) {
        std::vector<int> out;
        for (const auto& card : seat.cards->getCards())
            if (!card->isMaskShown()) out.push_back(card->getValue());
        return out;
    }
};

TEST_F(OmahaSeatsTest, EachHalfOfTheRingTakesItsFourSlots) {
    for (int p = 2; p <= 9; ++p) {
        auto seat = other(p);
        ASSERT_TRUE(seat) << "place " << p;
        ASSERT_EQ(seat->cardSlot.size(), 4u);
        for (int k = 1; k <= 4; ++k) {
            // cardSlot counts from 0 and getCardSlotPosition from 1: slot 4 must report the
            // position of cardSlot[3].
            const auto& slot = seat->cardSlot[static_cast<std::size_t>(k - 1)];
            // For slot 3 the left half expects card_3 and the right half card_3_0.
            const std::string want =
                seat->isLeftHalf() ? "card_" + std::to_string(k) : "card_" + std::to_string(k) + "_0";
            EXPECT_EQ(slot->getName(), want) << "place " << p;
            EXPECT_EQ(seat->getCardSlotPosition(k), slot->getPosition()) << "place " << p << " slot " << k;
            EXPECT_FALSE(slot->isVisible()) << "a placeholder never shows";
        }
    }
    int right = 0;
    // Each true adds 1, so only the number of right-hand seats is compared; the other four of the
    // eight places are on the left.
    for (int p = 2; p <= 9; ++p) right += !other(p)->isLeftHalf();
    EXPECT_EQ(right, 4) << "places 6 to 9 lie in the right half of nine";
}

TEST_F(OmahaSeatsTest, AnotherPlayersDealtHandIsTheFourCardPicture) {
    // One place from each half, since the two halves use different slot nodes.
    for (int p : {3, 7}) {
        auto seat = other(p);
        seat->giveCard({0.1f, false});
        advance(3);
        auto* picture = seat->cards->getReversePokers();
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->isVisible()) << "place " << p;
        for (const auto& card : seat->cards->getCards()) EXPECT_FALSE(card->isVisible()) << "place " << p;
        const eng::Vec2 first = seat->getCardSlotPosition(1), last = seat->getCardSlotPosition(4);
        // The picture is centred between the outer slots: with slots 1 and 4 at x 10 and 70 it
        // would lie at 40, at the height of slot 1.
        EXPECT_EQ(picture->getPosition(), eng::Vec2((first.x + last.x) / 2, first.y)) << "place " << p;
        EXPECT_GT(picture->getContentSize().width, picture->getContentSize().height) << "four backs side by side";
    }
}

TEST_F(OmahaSeatsTest, ShownCardsLieAtFourPlacesAcrossTheSeat) {
    auto seat = faceUp(4, {8, 21, 34, 47});
    const eng::Size size = seat->getContentSize();
    for (int k = 1; k <= 4; ++k) {
        auto card = seat->cards->getCard(k);
        // The offsets are measured from the middle of the seat and indexed from 0, so card 1 uses
        // kShowOffsets[0].
        EXPECT_EQ(card->getPosition(), eng::Vec2(size.width / 2 + OmahaUser::kShowOffsets[k - 1], size.height / 2));
        EXPECT_FLOAT_EQ(card->getScale(), OmahaUser::SCALE_SHOW_CARD);
        EXPECT_TRUE(card->isVisible());
    }
    EXPECT_EQ(held(*seat), (std::map<int, int>{{1, 8}, {2, 21}, {3, 34}, {4, 47}}));
}

TEST_F(OmahaSeatsTest, TheAllInRevealTurnsUpAllFourCards) {
    auto seat = other(7);
    // The reveal's arguments carry no card values, so the desk's record of this player must hold
    // them before giveCard runs.
    desk()->getUserByUin(seat->uin)->cards = {8, 21, 34, 47};
    GiveCardArgs reveal;
    reveal.noanimation = true;
    reveal.isAllIn = true;
    seat->giveCard(reveal);
    advance(2);
    EXPECT_FALSE(seat->cards->getReversePokers()->isVisible());
    EXPECT_EQ(held(*seat), (std::map<int, int>{{1, 8}, {2, 21}, {3, 34}, {4, 47}}));
    const eng::Size size = seat->getContentSize();
    for (int k = 1; k <= 4; ++k) {
        auto card = seat->cards->getCard(k);
        EXPECT_TRUE(card->isVisible()) << "slot " << k;
        EXPECT_EQ(card->getPosition(), eng::Vec2(size.width / 2 + OmahaUser::kShowOffsets[k - 1], size.height / 2));
    }
}

TEST_F(OmahaSeatsTest, AShowOfTwoFaceUpCardsKeepsTheirSlotsLit) {
    auto seat = faceUp(4, {8, 21, 34, 47});
    ShowCardArgs show;
    // The keys 1 and 2 are not the slots these values hold. The seat has to find 21 in slot 2 and
    // 47 in slot 4 by value and leave all four cards where they are.
    show.cards = {{1, 21}, {2, 47}};  // B and D
    seat->showMyCard(show);
    advance(2);
    EXPECT_EQ(held(*seat), (std::map<int, int>{{1, 8}, {2, 21}, {3, 34}, {4, 47}}));
    EXPECT_EQ(lit(*seat), (std::vector<int>{21, 47}));
}

TEST_F(OmahaSeatsTest, AShowOfTwoFaceDownCardsFillsTheFirstSlots) {
    auto seat = other(4);
    // No showCard follows the deal, so there are no known values to match and the keys of the show
    // decide the slots: 21 goes to 1 and 47 to 2.
    seat->giveCard({0, true});
    ShowCardArgs show;
    show.cards = {{1, 21}, {2, 47}};
    seat->showMyCard(show);
    advance(2);
    EXPECT_EQ(held(*seat).at(1), 21);
    EXPECT_EQ(held(*seat).at(2), 47);
    EXPECT_EQ(lit(*seat), (std::vector<int>{21, 47}));
    for (int k : {3, 4}) {
        auto card = seat->cards->getCard(k);
        EXPECT_FALSE(Card::isCardCode(card->getValue())) << "slot " << k << " stays face down";
        EXPECT_TRUE(card->isMaskShown()) << "slot " << k << " is dimmed";
    }
}

TEST_F(OmahaSeatsTest, MyFourCardsOverlapByHalfUnderMyHeadAndFanWhenLifted) {
    auto mine = std::dynamic_pointer_cast<OmahaMySelfUser>(view()->myselfWidget());
    ASSERT_TRUE(mine);
    // Slot spacing is in the seat's units, so the card's own width is scaled as my cards are
    // drawn.
    const float w = Card::create()->getContentSize().width * User::SCALE_CARD_MY;
    const float head = mine->imgHeadBg->getPositionX();
    std::vector<eng::Vec2> slots;
    for (int k = 1; k <= 4; ++k) slots.push_back(mine->getCardSlotPosition(k));
    for (int k = 1; k < 4; ++k) {
        EXPECT_FLOAT_EQ(slots[k].x - slots[k - 1].x, w / 2);
        EXPECT_FLOAT_EQ(slots[k].y, -MySelfUser::CARD_OFF_Y);
    }
    // Four slots at steps of w / 2 span 1.5 w, so the first lies 0.75 w left of the head. With w
    // at 80 they would be at -60, -20, 20 and 60 from it.
    EXPECT_FLOAT_EQ((slots[0].x + slots[3].x) / 2, head);
    const auto lifted = mine->myChipHeap->getPushUpCardsPos();
    ASSERT_EQ(lifted.size(), 4u);
    // Neighbours move 3 further apart and the shifts add up to 0, so the lifted hand stays
    // centred; a gap of 40 would become 43.
    const float fan[] = {-4.5f, -1.5f, 1.5f, 4.5f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(lifted[k].x - slots[k].x, fan[k]);
        EXPECT_FLOAT_EQ(lifted[k].y - slots[k].y, 20);
    }
}

}  // namespace
}  // namespace rarov::test
