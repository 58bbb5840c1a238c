// My seat on the table: my cards' deal (face down to a meeting point, face up there, then apart),
// the reload when my hand is not known, the lift on my turn and the lowering after it. The
// touches on my cards, with what they send, are in MySeatTouchTest.
#include <gtest/gtest.h>

#include "common/Util.h"
#include "game/HandFixture.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

class MySelfUserTest : public HandFixture {
protected:
    std::shared_ptr<Card> myCard(int k) const { return mine()->cards->getCard(k); }
    bool at(int k, eng::Vec2 p) const {
        auto card = myCard(k);
        return card && card->isVisible() && card->getPosition().distance(p) < 0.5f;
    }
    eng::Vec2 slot(int k) const { return mine()->cards->getSlotPosition(k); }
};

TEST_F(MySelfUserTest, MyCardsSitSideBySideBelowMySeatAtTheHandScale) {
    auto me = mine();
    // 120 x 168 pictures at the hand scale: touching, centred 145 below the seat's bottom edge.
    const float w = 120 * GC::CARD_SCALE::HAND;
    const float cx = me->getContentSize().width / 2;
    EXPECT_EQ(slot(1), eng::Vec2(cx - w / 2, -145));
    EXPECT_EQ(slot(2), eng::Vec2(cx + w / 2, -145));
    EXPECT_EQ(me->middlePai, eng::Vec2(cx, -145));
    EXPECT_FLOAT_EQ(me->card_height, 168 * GC::CARD_SCALE::HAND);
    // The best-hand label's top edge is level with the cards' top edge.
    const auto& label = *me->lblMyCardType;
    EXPECT_NEAR(label.getPositionY() + label.getContentSize().height * (1 - label.getAnchorPoint().y),
                -145 + me->card_height / 2, 0.01);
    // ...and it stands beside my cards, not under them.
    EXPECT_GE(label.getPositionX() - label.getContentSize().width * label.getAnchorPoint().x, slot(2).x + w / 2);
    // On the design screen the hand stands clear of the bottom edge.
    const float bottom = me->node()->convertToWorldSpace(slot(1)).y - me->card_height / 2;
    EXPECT_GE(bottom, 0) << dump();
}

TEST_F(MySelfUserTest, TheDealMeetsFaceDownTurnsFaceUpThereAndParts) {
    Watch w;
    w.add("out", [&] { return myCard(1) && myCard(1)->isVisible() && myCard(2)->isVisible(); });
    w.add("met", [&] { return at(1, mine()->middlePai) && at(2, mine()->middlePai); });
    w.add("faces", [&] { return myCard(1) && faceShown(*myCard(1)) && faceShown(*myCard(2)); });
    w.add("faces while met",
          [&] { return w.at("faces") >= 0 && at(1, mine()->middlePai) && at(2, mine()->middlePai); });
    w.add("apart", [&] { return at(1, slot(1)) && at(2, slot(2)); });
    w.start();
    startPush();
    w.run(5);
    const double out = w.at("out");
    ASSERT_GT(out, 0) << w.report();
    // Both cards together: 0.2 s to the meeting point, the faces 0.4 s later, apart in 0.1 + 0.3 s.
    EXPECT_NEAR(w.at("met"), out + 0.2, 0.01) << w.report();
    EXPECT_NEAR(w.at("faces"), out + 0.6, 0.01) << w.report();
    EXPECT_NEAR(w.at("faces while met"), out + 0.6, 0.01) << "the faces turn at the meeting point";
    EXPECT_NEAR(w.at("apart"), out + 1.0, 0.01) << w.report();
    EXPECT_EQ(myCard(1)->getValue(), 40);
    EXPECT_EQ(myCard(2)->getValue(), 45);
    EXPECT_FLOAT_EQ(myCard(1)->getScaleX(), GC::CARD_SCALE::HAND);
    EXPECT_EQ(myCard(1)->getRotation(), 0);
    // The eyes ride on the dealt cards, and taps may mark them.
    EXPECT_EQ(mine()->lightCardEyes->eyes()[0]->getParent(), myCard(1).get());
    EXPECT_EQ(mine()->lightCardEyes->typeToShowCard, 1);
    EXPECT_EQ(reloads, 0);
}

struct UnknownHandCase {
    const char* name;
    std::string myCards;  // the start push's hand record; empty: the push has none
    int reloads;
};

void PrintTo(const UnknownHandCase& c, std::ostream* os) { *os << c.name; }

class MyUnknownHandTest : public MySelfUserTest, public ::testing::WithParamInterface<UnknownHandCase> {};

TEST_P(MyUnknownHandTest, AHandIDoNotKnowAsksForOneReloadAndShowsNoCardOfTheLastHand) {
    const UnknownHandCase& c = GetParam();
    // A first hand leaves my record holding 40 and 45.
    startPush();
    advance(6);
    ASSERT_EQ(myCard(1)->getValue(), 40);
    reloads = 0;
    startPush("", c.myCards);
    advance(4);
    EXPECT_EQ(reloads, c.reloads) << c.name;
    ASSERT_TRUE(myCard(1) && myCard(2));
    if (c.reloads > 0) {
        EXPECT_FALSE(faceShown(*myCard(1)) && faceShown(*myCard(2))) << "a card I do not know shows its back";
        EXPECT_NE(myCard(1)->getValue() == 40 && myCard(2)->getValue() == 45, true) << "not the last hand's cards";
    } else {
        EXPECT_TRUE(faceShown(*myCard(1)) && faceShown(*myCard(2)));
    }
}

INSTANTIATE_TEST_SUITE_P(Hands, MyUnknownHandTest,
                         ::testing::Values(UnknownHandCase{"NoHandRecord", "", 1},
                                           UnknownHandCase{"OneCardMissing", "cards: 12", 1},
                                           UnknownHandCase{"ACodeWithoutAPicture", "cards: 12 cards: 99", 1},
                                           UnknownHandCase{"BothKnown", "cards: 12 cards: 13", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MySelfUserTest, MyTurnLiftsMyCardsAndItsEndLowersThem) {
    const float liftedScale = GC::CARD_SCALE::PUSH_UP;
    const float handScale = GC::CARD_SCALE::HAND;
    const eng::Vec2 up(0, 18);
    Watch w;
    w.add("lifted",
          [&] { return at(1, slot(1) + up) && at(2, slot(2) + up) && myCard(1)->getScaleX() == liftedScale; });
    w.add("lift begun", [&] { return mine()->isPushUpMyself; });
    const float moneyPlace = mine()->imgGoldBg->getPositionY();
    w.start();
    pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                "status: 1 dealer_seatid: 0 next_uin: " + std::to_string(kRigUin) + " " + handUsersText(players) +
                    "play_info { cards: 40 cards: 45 }");
    w.run(6);
    const double begun = w.at("lift begun");
    ASSERT_GT(begun, 0) << w.report();
    EXPECT_NEAR(w.at("lifted"), begun + 0.2, 0.01) << w.report();
    auto me = mine();
    EXPECT_FALSE(me->_headImg->isVisible());
    EXPECT_FALSE(me->imgHeadBg->isVisible());
    EXPECT_TRUE(me->lblFoldTip->isVisible());
    EXPECT_TRUE(me->isTouchCardMoved);
    // The money label stands just above the lifted cards.
    const float bgHalf = me->imgGoldBg->getContentSize().height / 2;
    EXPECT_NEAR(me->imgGoldBg->getPositionY(), slot(1).y + 20 + me->card_height / 2 + bgHalf + 5, 0.01);

    Watch down;
    down.add("scaled back", [&] { return myCard(1)->getScaleX() == handScale; });
    down.add("in the slots", [&] { return at(1, slot(1)) && at(2, slot(2)); });
    down.start();
    rt->zt.event.dispatch<ET::GAME_HIDE_MY_TURNS_BNT>();
    down.run(1);
    EXPECT_NEAR(down.at("scaled back"), 0.2, 0.01) << down.report();
    EXPECT_NEAR(down.at("in the slots"), 0.3, 0.01) << down.report();
    EXPECT_FALSE(me->isPushUpMyself);
    EXPECT_FALSE(me->isTouchCardMoved);
    EXPECT_TRUE(me->_headImg->isVisible());
    EXPECT_FALSE(me->lblFoldTip->isVisible());
    EXPECT_EQ(me->imgGoldBg->getPositionY(), moneyPlace) << "the money label is back in its place";
}

// A heap whose lift fans my cards out: its targets are its own, computed when it is built.
class FannedHeap : public UserChipHeap {
public:
    using UserChipHeap::UserChipHeap;
    static constexpr float kOut = 6;
    static constexpr float kUp = 30;

protected:
    void initCardPushPos() override {
        pushUpCardPos.clear();
        auto seat = host();
        for (int k = 1; k <= seat->getCardNum(); ++k)
            pushUpCardPos.push_back(seat->getCardSlotPosition(k) + eng::Vec2(k == 1 ? -kOut : kOut, kUp));
    }
};

TEST_F(MySelfUserTest, AHeapOfAnotherKindLiftsMyCardsToItsOwnTargets) {
    auto me = mine();
    me->myChipHeap = UserChipHeap::create<FannedHeap>(me, me->imgGoldBg, me->lblMoney, User::SCALE_CARD_MY,
                                                      User::SCALE_CARD_MY_PUSH);
    const eng::Vec2 left(-FannedHeap::kOut, FannedHeap::kUp);
    const eng::Vec2 right(FannedHeap::kOut, FannedHeap::kUp);
    EXPECT_EQ(me->myChipHeap->getPushUpCardsPos(), (std::vector<eng::Vec2>{slot(1) + left, slot(2) + right}));
    Watch w;
    w.add("lifted", [&] { return at(1, slot(1) + left) && at(2, slot(2) + right); });
    w.start();
    pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                "status: 1 dealer_seatid: 0 next_uin: " + std::to_string(kRigUin) + " " + handUsersText(players) +
                    "play_info { cards: 40 cards: 45 }");
    w.run(6);
    EXPECT_GT(w.at("lifted"), 0) << w.report();
    EXPECT_EQ(me->getCardsPos(), me->myChipHeap->getPushUpCardsPos()) << "my seat's card places while lifted";
}

}  // namespace
}  // namespace rarov::test
