// A seat's hole cards: the deal seat by seat with the table view's waits, the deal without
// animation, the fold, the showdown display, cards shown by choice, lighting and listeners, the
// hand names and the repair from the table model.
#include "widgets/WidgetFixture.h"

#include "common/Util.h"
#include "eng/Director.h"
#include "eng/ui/Text.h"
#include "res/GameTxt.h"
#include "support/SceneDump.h"

using namespace rarov;

namespace {

namespace GC = GameConstants;
using test::advanceFine;
// The deal test samples the cards once per step, so a time it measures can be late by a step; its
// tolerances are therefore multiples of this value.
constexpr double kStep = test::kFineStep;

class SeatHoleCardsTest : public test::WidgetFixture {
protected:
    // Puts a player into the table model first and then builds the seat for that uin, so the
    // seat's cards can read status and hole cards from the model. The local player takes place 1
    // and anyone else place 2, so two other players made in one test share a place.
    std::shared_ptr<test::TestSeat> seated(std::int64_t uin, int status = GC::USER_STATE_INGAME,
                                           cache::Cards cards = {}, bool mine = false) {
        // The list size is read before addPlayer runs, so the index passed is the count without
        // the new player.
        addPlayer(uin, static_cast<int>(desk->_currentList.size()), status, 2000, std::move(cards));
        return makeSeat(SeatPlace(mine ? 1 : 2), mine ? 1 : 2, 9, uin, {100, 400}, mine);
    }
    // Returns "?" when the node is absent or is not a Text, which keeps a wrong name apart from a
    // label that is really empty.
    static std::string labelText(test::TestSeat& seat, const char* name) {
        auto t = std::dynamic_pointer_cast<eng::ui::Text>(seat.node->findDescendantByName(name));
        return t ? t->getString() : "?";
    }
    // The name must exist in the seat's node tree, because the search result is used without a
    // check.
    static bool labelShown(test::TestSeat& seat, const char* name) {
        return seat.node->findDescendantByName(name)->isVisible();
    }
};

TEST_F(SeatHoleCardsTest, SeatsAreDealtOneCardEachBeforeAnySeatGetsItsSecond) {
    struct Case {
        int players;
        int k;  // the seat's turn among the seats in the hand, from 0
    } cases[] = {{4, 0}, {4, 2}, {4, 3}, {9, 0}, {9, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, seat " << c.k);
        auto seat = makeSeat(SeatPlace(3), 3, 9, 500, {120, 700});
        const float st = static_cast<float>(c.players) * 0.1f;
        const double start = now();
        // The table view: the k-th seat after k x 0.1 s, with st = players x 0.1 s.
        Util::targetDelayRun(scene.get(), static_cast<float>(c.k) * 0.1f, [seat, st] { seat->cards->giveCard({st}); });
        // Cards are numbered from 1, so entry 0 stays unused; -1 means not seen yet.
        std::vector<double> shownAt(3, -1), landedAt(3, -1);
        double pictureAt = -1;
        // The loop must outlast the latest event expected, the picture of seat 8 among 9: 0.8 +
        // 0.9 + 0.03 + 1.0 = 2.73 s.
        for (int f = 0; f < 600 * 3; ++f) {
            advanceFine(kStep);
            for (int i = 1; i <= 2; ++i) {
                auto card = seat->cards->getCard(i);
                // The deal is started by a delayed call, so a seat with k above 0 can have no
                // cards during the first steps.
                if (!card) continue;
                if (shownAt[i] < 0 && card->isVisible()) shownAt[i] = now() - start;
                // A landing counts only after the card has shown, so a hidden card that happens to
                // lie on its slot is not taken for one that has flown there. The rotation must
                // match exactly as well.
                if (landedAt[i] < 0 && shownAt[i] >= 0 &&
                    card->getPosition().distance(seat->cards->getSlotPosition(i)) < 1e-3 &&
                    card->getRotation() == seat->cards->getSlotRotation(i))
                    landedAt[i] = now() - start;
            }
            if (pictureAt < 0 && seat->cards->getReversePokers()->isVisible()) pictureAt = now() - start;
        }
        // For 4 players and k = 2 this gives 0.23 s for the first card and 0.63 s for the second,
        // one st of 0.4 s later.
        const double first = c.k * 0.1 + 0.03;
        const double second = c.k * 0.1 + st + 0.03;
        EXPECT_NEAR(shownAt[1], first, 3 * kStep);
        EXPECT_NEAR(shownAt[2], second, 3 * kStep);
        // Each card lands 1.0 s after it starts; then the small picture stands for the hand.
        EXPECT_NEAR(landedAt[1], first + 1.0, 3 * kStep);
        EXPECT_NEAR(landedAt[2], second + 1.0, 3 * kStep);
        EXPECT_NEAR(pictureAt, second + 1.0, 3 * kStep);
        // Once the picture stands for the hand, both cards are hidden, yet they keep the order and
        // scale of a dealt card.
        EXPECT_FALSE(seat->cards->getCard(1)->isVisible());
        EXPECT_FALSE(seat->cards->getCard(2)->isVisible());
        EXPECT_EQ(seat->cards->getCard(2)->getLocalZOrder(), SeatHoleCards::CARD_Z);
        EXPECT_FLOAT_EQ(seat->cards->getCard(2)->getScaleX(), SeatHoleCards::SCALE_CARD_OTHER);
        seat->node->removeFromParent();
    }
}

TEST_F(SeatHoleCardsTest, ADealWithoutAnimationShowsThePictureTheFacesOrTheLocalPlayersCards) {
    auto other = seated(11, GC::USER_STATE_INGAME, {40, 41});
    // The second field asks for a deal without animation, so the results are checked without
    // advancing the clock.
    other->cards->giveCard({0, true});
    EXPECT_TRUE(other->cards->getReversePokers()->isVisible());
    EXPECT_FALSE(other->cards->getCard(1)->isVisible());

    // All in with the hands turned up: the model's cards face up at once.
    other->cards->giveCard({0, true, false, true});
    EXPECT_FALSE(other->cards->getReversePokers()->isVisible());
    EXPECT_TRUE(showsFace(*other->cards->getCard(1), 40));
    EXPECT_TRUE(showsFace(*other->cards->getCard(2), 41));
    EXPECT_TRUE(other->cards->is_reverse);

    // The same arguments that turned the other seat's hand up leave the local player's cards on
    // their backs, though the model holds 20 and 21.
    auto mine = seated(12, GC::USER_STATE_INGAME, {20, 21}, true);
    mine->cards->giveCard({0, true, false, true});
    for (int i = 1; i <= 2; ++i) {
        auto card = mine->cards->getCard(i);
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(showsBack(*card));
        EXPECT_EQ(card->getPosition(), mine->cards->getSlotPosition(i));
    }
    EXPECT_FALSE(mine->cards->getReversePokers()->isVisible());

    // Cards of a folded player are dealt dark; a player who is not seated has nothing to repair.
    auto folded = seated(13, GC::USER_STATE_GIVEUP, {30, 31});
    // No deal came before this, so the repair itself creates the cards from the model, and the
    // give-up status makes them dark.
    EXPECT_TRUE(folded->cards->repairCards());
    EXPECT_TRUE(folded->cards->getCard(1)->isMaskShown());
    // The uin 99 was never added to the model, so the repair reports false and leaves the seat
    // without cards.
    auto gone = makeSeat(SeatPlace(4), 4, 9, 99);
    EXPECT_FALSE(gone->cards->repairCards());
    EXPECT_TRUE(gone->cards->getCards().empty());
}

TEST_F(SeatHoleCardsTest, AFoldFliesTheCardsAwayDarkAndTakesTheRingAway) {
    auto seat = seated(11);
    seat->cards->giveCard({0, true});
    seat->ring->addTimer();
    // Without a running timer here, the later check that the fold removed it would prove nothing.
    ASSERT_TRUE(seat->ring->existTimer());
    seat->cards->dropCard();
    // The tag, the stop, the ring and the picture all change inside dropCard, before the clock
    // moves; only the flight takes time.
    EXPECT_EQ(seat->tags, std::vector<int>{GC::STATUS_GIVEUP});
    EXPECT_EQ(seat->stopped, 1);
    EXPECT_FALSE(seat->ring->existTimer());
    EXPECT_FALSE(seat->cards->getReversePokers()->isVisible());
    advanceFine(0.3);
    auto card = seat->cards->getCard(1);
    EXPECT_TRUE(card->isVisible());
    EXPECT_LT(card->getScaleX(), SeatHoleCards::SCALE_CARD_OTHER);
    // At 0.65 s in total the flight is over: the card is hidden and dark at the deal origin, and
    // the scale that shrank on the way is restored.
    advanceFine(0.35);
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(card->isMaskShown());
    EXPECT_FLOAT_EQ(card->getScaleX(), SeatHoleCards::SCALE_CARD_OTHER);
    EXPECT_NEAR(card->getPosition().distance(seat->cards->getDealOrigin()), 0, 1e-3);
}

TEST_F(SeatHoleCardsTest, TheShowdownKeepsEachValueOnTheCardThatHoldsItAndNamesTheHand) {
    auto seat = seated(11, GC::USER_STATE_INGAME, {40, 41});
    // Formation 1 reads as "Pair" in English; the arguments below leave mc unset, so the name has
    // to come from here.
    desk->_user[11]->max_cards_formation = 1;
    // This is the reverse of the model's order of 40, 41, so a display that followed the model
    // would swap the faces.
    seat->cards->giveCard({0, true});
    // Card 1 already shows 41 (the player showed it during the hand).
    seat->cards->getCard(1)->reverseSelfNoAction(41);
    ShowCardArgs args;
    args.cards = {{1, 41}, {2, 40}};
    args.nodark = true;
    seat->cards->showCard(args);
    advanceFine(1.5);
    EXPECT_TRUE(showsFace(*seat->cards->getCard(1), 41));
    EXPECT_TRUE(showsFace(*seat->cards->getCard(2), 40));
    EXPECT_FLOAT_EQ(seat->cards->getCard(1)->getScaleX(), SeatHoleCards::SCALE_SHOW_CARD);
    EXPECT_FALSE(seat->cards->getReversePokers()->isVisible());
    // Without a formation given, the model's best hand names it.
    EXPECT_EQ(labelText(*seat, "lbl_card_type"), "Pair");
    EXPECT_TRUE(labelShown(*seat, "lbl_card_type"));
    // The hand name takes the place of the money label, so the two are not shown together.
    EXPECT_FALSE(seat->node->findDescendantByName("lbl_money")->isVisible());
    EXPECT_FALSE(seat->cards->getCard(1)->isMaskShown());
}

// Two showdown calls follow each other: the first turns the hand up with 40 and 41, the second
// brings 50 and 51. Different values are needed to tell a replaced face from one left over.
TEST_F(SeatHoleCardsTest, AHandAlreadyTurnedUpTakesItsFacesAtOnceAndNoLongerShowsByChoice) {
    auto seat = seated(11);
    seat->cards->giveCard({0, true});
    ShowCardArgs early;
    early.cards = {{1, 40}, {2, 41}};
    early.isFaceDown = true;
    early.nodark = true;
    early.noCardType = true;
    seat->cards->showCard(early);
    EXPECT_TRUE(seat->cards->isFaceDown);
    EXPECT_EQ(seat->eyesHidden, 1);
    // Lets the first turn finish, so that the faces checked next can only come from the second
    // call.
    advanceFine(1.2);

    ShowCardArgs settle;
    settle.cards = {{1, 50}, {2, 51}};
    settle.is_must = true;
    settle.isFaceDown = true;
    settle.nodark = true;
    settle.mc = 8;
    seat->cards->showCard(settle);
    // No flip: the faces are there in the same frame.
    EXPECT_TRUE(showsFace(*seat->cards->getCard(1), 50));
    EXPECT_TRUE(showsFace(*seat->cards->getCard(2), 51));
    EXPECT_EQ(labelText(*seat, "lbl_card_type"), "Flush Straight");

    // The request to show 8 on card 1 is ignored once the hand is turned up: the value stays 50,
    // and the seat gets neither a tag nor a lock.
    seat->cards->showMyCard({{{1, 8}}});
    EXPECT_EQ(seat->cards->getCard(1)->getValue(), 50);
    EXPECT_TRUE(seat->tags.empty());
    EXPECT_FALSE(seat->locked);
}

TEST_F(SeatHoleCardsTest, CardsShownByChoiceAreLitMarkedWithTheirEyesAndLockTheSeat) {
    auto seat = seated(11);
    seat->cards->giveCard({0, true});
    ShowCardArgs args;
    // Only card 2 is chosen, which leaves card 1 to show how an unchosen card is treated.
    args.cards = {{2, 33}};
    seat->cards->showMyCard(args);
    advanceFine(1.2);
    EXPECT_EQ(seat->undimmed, 1);
    // Both cards show; the chosen one is turned and lit, the other one stays down and dark.
    EXPECT_TRUE(seat->cards->getCard(1)->isVisible());
    EXPECT_TRUE(showsBack(*seat->cards->getCard(1)));
    EXPECT_TRUE(showsFace(*seat->cards->getCard(2), 33));
    EXPECT_FALSE(seat->cards->getCard(2)->isMaskShown());
    EXPECT_TRUE(seat->cards->getCard(1)->isMaskShown());
    // The eyes are keyed by card number and carry the value shown, so card 1 has no entry.
    EXPECT_EQ(seat->eyes, (std::map<int, int>{{2, 33}}));
    EXPECT_EQ(seat->tags, std::vector<int>{GC::STATUS_SHOWCARDS});
    EXPECT_TRUE(seat->locked);
    // A value no card holds lights nothing.
    EXPECT_EQ(seat->cards->lightCard(7), std::nullopt);
    EXPECT_TRUE(seat->cards->getCard(1)->isMaskShown());
}

TEST_F(SeatHoleCardsTest, ListenersGoOffForOneCardOrForAllWithoutACardNumber) {
    auto seat = seated(11);
    seat->cards->giveCard({0, true});
    for (int i = 1; i <= 2; ++i) seat->cards->getCard(i)->addTouchListener(nullptr, nullptr, nullptr, nullptr, i);
    // A missing number, 0 and 3 name no card of a two-card hand, and each must act on both cards.
    for (std::optional<int> i : {std::optional<int>(), std::optional<int>(0), std::optional<int>(3)}) {
        // Both listeners go back on before each case; otherwise the later cases would pass on what
        // the first one left behind.
        seat->cards->setCardListnerEnabled(true);
        seat->cards->setCardListnerEnabled(false, i);
        EXPECT_FALSE(seat->cards->getCard(1)->listener->isEnabled());
        EXPECT_FALSE(seat->cards->getCard(2)->listener->isEnabled());
    }
    seat->cards->setCardListnerEnabled(true, 1);
    EXPECT_TRUE(seat->cards->getCard(1)->listener->isEnabled());
    EXPECT_FALSE(seat->cards->getCard(2)->listener->isEnabled());
    // The lit card of the local player's show is switched off.
    seat->mine = true;
    // Both cards carry faces before the show, so switching off card 1 alone depends on which card
    // was chosen and not on which one has a value.
    seat->cards->getCard(2)->reverseSelfNoAction(33);
    seat->cards->getCard(1)->reverseSelfNoAction(32);
    seat->cards->setCardListnerEnabled(true);
    seat->cards->showMyCard({{{1, 32}}});
    EXPECT_FALSE(seat->cards->getCard(1)->listener->isEnabled());
    EXPECT_TRUE(seat->cards->getCard(2)->listener->isEnabled());
}

// Formations -1 to 9 have names; 10, -2 and no value show nothing. Formation 8 reads differently
// in "en" and "id", which proves that the text follows the loaded language.
TEST_F(SeatHoleCardsTest, HandNamesComeFromTheFormationInTheTablesLanguage) {
    auto seat = seated(11);
    struct Case {
        const char* lang;
        std::optional<int> mc;
        const char* name;  // nullptr: nothing shows
    } cases[] = {
        {"en", -1, "Fold"},          {"en", 0, "High Card"}, {"en", 8, "Flush Straight"},   {"en", 9, "Royal Flush"},
        {"id", 8, "Straight Flush"}, {"en", 10, nullptr},    {"en", std::nullopt, nullptr}, {"en", -2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " " << (c.mc ? *c.mc : 99));
        rt->gameTxt->load(c.lang);
        // Clears the name of the case before; without it, formation 10 could still show the
        // "Straight Flush" of the previous row.
        seat->cards->hideCardType();
        seat->cards->showCardType(c.mc);
        EXPECT_EQ(labelShown(*seat, "lbl_card_type"), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(labelText(*seat, "lbl_card_type"), c.name);
        }
    }
    seat->cards->hideCardType();
    EXPECT_EQ(labelText(*seat, "lbl_card_type"), "");
    EXPECT_TRUE(seat->node->findDescendantByName("lbl_money")->isVisible());
}

TEST_F(SeatHoleCardsTest, EveryHandNameFitsTheMoneyBoxItIsDrawnOn) {
    auto seat = seated(11);
    auto box = seat->node->findDescendantByName("img_gold_bg");
    auto label = std::dynamic_pointer_cast<eng::ui::Text>(seat->node->findDescendantByName("lbl_card_type"));
    ASSERT_TRUE(box && label);
    // Read before any name is shown, while the label still has the size given by its layout.
    const float layoutSize = label->getFontSize();
    const eng::Rect room = test::worldBox(*box);
    // The longest names first, so a short one after them shows that each name starts afresh.
    for (const char* lang : {"en", "id"}) {
        rt->gameTxt->load(lang);
        for (int mc : {3, 8, 7, 9, 6, 2, 0, 1, -1}) {
            SCOPED_TRACE(testing::Message() << lang << " " << mc);
            // No hideCardType comes between the names, so a size reduced for a long name would
            // carry over if showCardType did not reset it.
            seat->cards->showCardType(mc);
            const eng::Rect text = test::worldBox(*label);
            EXPECT_GE(text.getMinX(), room.getMinX()) << label->getString();
            EXPECT_LE(text.getMaxX(), room.getMaxX()) << label->getString();
            // Formations 1 and -1 come last, after names that may have been shrunk, and must be
            // back at the layout size.
            if (mc == 1 || mc == -1) {
                EXPECT_FLOAT_EQ(label->getFontSize(), layoutSize) << label->getString() << " fits as it is";
            }
        }
    }
}

TEST_F(SeatHoleCardsTest, TheLocalPlayersBestHandShowsOnlyWhileHeHoldsHisCards) {
    rt->cache->user.uin = 12;
    auto mine = seated(12, GC::USER_STATE_INGAME, {}, true);
    // The outer key is the uin; the inner map leads from a key to a formation, here 3 to 1 (a
    // pair) and 4 to 2 (two pairs).
    desk->cardsFormation = std::map<std::int64_t, std::map<int, int>>{{12, {{3, 1}, {4, 2}}}};
    mine->cards->showSelfCardTypeByKey(3);
    EXPECT_FALSE(labelShown(*mine, "lbl_my_card_type"));  // no cards yet
    mine->cards->giveCard({0, true});
    mine->cards->showSelfCardTypeByKey(4);
    EXPECT_TRUE(labelShown(*mine, "lbl_my_card_type"));
    EXPECT_EQ(labelText(*mine, "lbl_my_card_type"), "Two Pairs");
    // The argument here is the formation itself and not a key: 3 gives "Three of a Kind", whereas
    // key 3 in the map above would give a pair.
    mine->cards->updateFinalCardType(3);
    EXPECT_EQ(labelText(*mine, "lbl_my_card_type"), "Three of a Kind");
    mine->cards->removeMaxCardInfo();
    EXPECT_FALSE(labelShown(*mine, "lbl_my_card_type"));
}

TEST_F(SeatHoleCardsTest, TheSelfCheckReadsTheCardsBySlot) {
    auto seat = seated(11, GC::USER_STATE_ALLIN, {44, 45});
    // Even with this order flag set, the values are read by slot: 44 stays on card 1 and 45 on
    // card 2.
    desk->reverse_show_cards_order = 1;
    ASSERT_TRUE(seat->cards->repairCards());
    EXPECT_EQ(seat->cards->getHandCardsValue(), (std::map<int, int>{{1, 44}, {2, 45}}));
    EXPECT_EQ(seat->cards->getHandCards().size(), 2u);
    EXPECT_EQ(seat->cards->getCards().size(), 2u);
    seat->cards->ready();
    EXPECT_TRUE(seat->cards->getHandCards().empty());
    // Each card node is tagged with HAND_CARD_TAG plus its number, so this checks that card 1 has
    // left the seat's node and not just the list of cards.
    EXPECT_EQ(seat->node->getChildByTag(SeatHoleCards::HAND_CARD_TAG + 1), nullptr);
}

}  // namespace
