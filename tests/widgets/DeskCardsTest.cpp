// The community board: the slots, the deal of flop, turn and river with the table view's waits,
// the formation notices before the faces show, the runs of a board run several times and their
// rows, and the greyed see-the-rest cards with the times the table view chains on.
#include "widgets/WidgetFixture.h"

#include "eng/Director.h"
#include "modules/game/normalgame/components/DeskCards.h"

using namespace rarov;

namespace {

using test::advanceFine;
// A step for each action started from inside another's step, and one to spare.
constexpr double kSlack = 3 * test::kFineStep;

// A 660 x 170 board frame: card 81.6 x 114.24 at board scale 0.68, gap 4.08, the row 430.32 wide.
constexpr float kSlotX[] = {155.64f, 241.32f, 327.0f, 415.68f, 504.36f};
constexpr float kMainRow = 85;
constexpr float kRowBelow = 85 - 114.24f - 10;
constexpr float kRowAbove = 85 + 114.24f + 10;

class DeskCardsTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        layer = eng::Node::create();
        layer->setContentSize({660, 170});
        layer->setPosition(45, 560);
        scene->addChild(layer);
        board = DeskCards::create(layer.get());
        layer->addChild(board, 2);
        start = now();
        auto& bus = rt->zt.event;
        bus.on<ET::DESKCARD_FORMATION_NOTIFY>([this](const DeskCardFormationArgs& a) {
            formations.push_back({a.index, now() - start});
            // The notice comes before the face: the card that turns still shows its back.
            facesAtNotice.push_back(faceUpCount());
        });
        bus.on<ET::MUTIDESK_BATCH_RESULT_NOTIFY>([this](const BatchResultArgs&) { batches.push_back(now() - start); });
        bus.on<ET::MUTIDESK_AFTERSHOW_LEFTCARDS_NOTIFY>([this] { restShown.push_back(now() - start); });
        bus.on<ET::REMOVE_RISKCONTROLE_LAYER>([this](const RiskLayerParams& a) {
            EXPECT_FALSE(a.name);
            ++layersRemoved;
        });
    }

    int faceUpCount() const {
        int n = 0;
        for (const auto& c : board->getCards()) n += Card::faceFile(c->getValue()) && !showsBack(*c) ? 1 : 0;
        return n;
    }

    struct Timed {
        int index;
        double at;
    };

    // A board deal as the table view makes it: k from 0 for the first card of this deal.
    void dealAsTheView(int index, int k, float extra, bool boardHadThree, bool first, int value) {
        DeskCards::DealArgs a;
        a.index = index;
        a.value = value;
        a.delay = static_cast<float>(k) * 0.1f + extra + 0.5f;
        a.delay2 = boardHadThree ? 0.4f : static_cast<float>(3 - k) * 0.1f + 0.3f;
        a.first = first;
        a.callback = [this](int i) { callbacks.push_back({i, now() - start}); };
        board->_giveDeskCardAnimation(a);
    }

    std::shared_ptr<eng::Node> layer;
    std::shared_ptr<DeskCards> board;
    double start = 0;
    std::vector<Timed> formations;
    std::vector<int> facesAtNotice;
    std::vector<Timed> callbacks;
    std::vector<double> batches;
    std::vector<double> restShown;
    int layersRemoved = 0;
};

TEST_F(DeskCardsTest, FiveSlotsInOneCentredRowWithTheTurnAndRiverNudgedRight) {
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(board->slotPosition(i).x, kSlotX[i - 1], 1e-3);
        EXPECT_NEAR(board->slotPosition(i).y, kMainRow, 1e-3);
    }
    // Dealt cards start at the top centre of the window.
    const eng::Vec2 deal = board->dealStartPoint();
    EXPECT_NEAR(deal.x, 375 - 45, 1e-3);
    EXPECT_NEAR(deal.y, 1334 - 560, 1e-3);
}

TEST_F(DeskCardsTest, PlacingAndClearingTheBoardKeepsTheCardNumberAndTheFlippedIndex) {
    EXPECT_EQ(board->getCardNumber(), 1);
    EXPECT_EQ(board->getfanpaiIndex(), 0);
    board->setDeskCard(std::nullopt);
    EXPECT_TRUE(board->getCards().empty());

    desk->_share_cards = {8, 13, 50, 22};
    board->updateData();
    EXPECT_EQ(board->getValue(), (std::vector<int>{8, 13, 50, 22}));
    EXPECT_EQ(board->getCardNumber(), 5);
    EXPECT_EQ(board->getfanpaiIndex(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& card = board->getCards()[static_cast<size_t>(i)];
        EXPECT_NEAR(card->getPositionX(), kSlotX[i], 1e-3);
        EXPECT_TRUE(showsFace(*card, desk->_share_cards[static_cast<size_t>(i)]));
        EXPECT_FLOAT_EQ(card->getScaleX(), DeskCards::DESK_CARD_SCALE);
    }
    board->removeAllCards();
    EXPECT_EQ(board->getCardNumber(), 1);
    EXPECT_EQ(board->getfanpaiIndex(), 0);
    EXPECT_TRUE(board->getValue().empty());
    EXPECT_EQ(layer->getChildrenCount(), 1u);
}

TEST_F(DeskCardsTest, EachStreetNoticesBeforeItsFaceShowsAndCallsBackForTheFlopAndTheTurnOnly) {
    struct Deal {
        int index, k;
        float extra;
    };
    struct Case {
        const char* name;
        int onBoard;
        std::vector<Deal> deals;
        std::vector<Timed> notices;
        std::vector<Timed> calls;
    } cases[] = {
        // The three flop cards all turn at 1.3 s on slot 1, then spread: slot 3 is reached
        // 0.5 + 0.36 s later, and only then the flop calls back.
        {"flop on an empty board", 0, {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}}, {{1, 1.3}, {2, 1.3}, {3, 1.3}}, {{3, 2.16}}},
        {"turn alone", 3, {{4, 0, 0}}, {{4, 1.1}}, {{4, 1.6}}},
        {"river alone", 4, {{5, 0, 0}}, {{5, 1.1}}, {}},
        // A river that is the deal's second card waits 0.8 s more.
        {"turn and river together", 3, {{4, 0, 0}, {5, 1, 0.8f}}, {{4, 1.1}, {5, 2.0}}, {{4, 1.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->removeAllCards();
        formations.clear();
        facesAtNotice.clear();
        callbacks.clear();
        cache::Cards onBoard = {8, 13, 50, 22};
        onBoard.resize(static_cast<size_t>(c.onBoard));
        board->setDeskCard(onBoard);
        start = now();
        const bool first = c.onBoard == 0;
        for (const Deal& d : c.deals) dealAsTheView(d.index, d.k, d.extra, c.onBoard >= 3, first, 40 + d.index);
        // Counted from the moment the deal starts.
        EXPECT_EQ(board->getCardNumber(), 1 + c.onBoard + static_cast<int>(c.deals.size()));
        advanceFine(3.0);

        ASSERT_EQ(formations.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(formations[i].index, c.notices[i].index);
            EXPECT_NEAR(formations[i].at, c.notices[i].at, kSlack);
            // Only cards that started to turn 0.3 s or more before show their faces.
            int earlierFaces = 0;
            for (size_t j = 0; j < i; ++j) earlierFaces += c.notices[j].at + 0.3 < c.notices[i].at ? 1 : 0;
            EXPECT_EQ(facesAtNotice[i], c.onBoard + earlierFaces) << "a face showed before its notice";
        }
        ASSERT_EQ(callbacks.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(callbacks[i].index, c.calls[i].index);
            EXPECT_NEAR(callbacks[i].at, c.calls[i].at, kSlack);
        }
        // Every dealt card lies face up on its own slot.
        for (const Deal& d : c.deals) {
            const auto& card = board->getCards()[static_cast<size_t>(d.index - 1)];
            EXPECT_TRUE(showsFace(*card, 40 + d.index));
            EXPECT_NEAR(card->getPositionX(), kSlotX[d.index - 1], 1e-3);
            EXPECT_NEAR(card->getPositionY(), kMainRow, 1e-3);
            EXPECT_EQ(card->getLocalZOrder(), DeskCards::DESK_CARD_Z);
        }
        EXPECT_EQ(board->getfanpaiIndex(), c.deals.back().index);
    }
}

TEST_F(DeskCardsTest, TwoRunsAfterTheFlopNoticeFourToSevenAndOnceForEachRun) {
    board->setDeskCard(cache::Cards{8, 13, 50});
    board->setCurBatchNum();
    const std::vector<cache::MultiCards> runs{{20, 33}, {44, 7}};
    size_t next = 0;
    auto dealRun = [&] {
        board->cleanCurBatchDeskCards();
        board->_giveMultiDeskCardAnimation({4, runs[next].card1, runs[next].card2});
        ++next;
    };
    // The table moves a finished run to its row and deals the next one.
    rt->zt.event.on<ET::MUTIDESK_BATCH_RESULT_NOTIFY>([&](const BatchResultArgs& a) {
        batches.push_back(now() - start);
        EXPECT_EQ(a.card.lock(), board->getCurBatchDeskCards().back());
        EXPECT_EQ(board->getCurBatchDeskCards().size(), 2u);
        if (next < runs.size()) dealRun();
    });
    dealRun();
    advanceFine(6.0);

    std::vector<int> indices;
    for (const Timed& t : formations) indices.push_back(t.index);
    EXPECT_EQ(indices, (std::vector<int>{4, 5, 6, 7}));
    // A run's river waits from the moment its turn starts to turn; the run's notice goes out when
    // its last card starts to turn.
    const double expected[] = {1.2, 2.4, 3.6, 4.8};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(formations[i].at, expected[i], kSlack);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_NEAR(batches[0], 2.4, kSlack);
    EXPECT_NEAR(batches[1], 4.8, kSlack);
    EXPECT_EQ(layersRemoved, 4);
    EXPECT_EQ(board->getValue(), (std::vector<int>{8, 13, 50, 20, 33, 44, 7}));
    EXPECT_EQ(board->getCardNumber(), 8);
    // The runs leave the flipped index of the board alone.
    EXPECT_EQ(board->getfanpaiIndex(), 3);
}

TEST_F(DeskCardsTest, RebuiltRunsLieOnTheirRows) {
    struct Card {
        int slot;
        float y;
    };
    struct Case {
        const char* name;
        std::vector<cache::MultiCards> runs;
        std::vector<Card> cards;
    } cases[] = {
        {"two runs: below, main row",
         {{20, 33}, {44, 7}},
         {{4, kRowBelow}, {5, kRowBelow}, {4, kMainRow}, {5, kMainRow}}},
        {"three runs: below, above, main row",
         {{20, 33}, {44, 7}, {9, 10}},
         {{4, kRowBelow}, {5, kRowBelow}, {4, kRowAbove}, {5, kRowAbove}, {4, kMainRow}, {5, kMainRow}}},
        {"runs of the river only", {{20, std::nullopt}, {44, std::nullopt}}, {{5, kRowBelow}, {5, kMainRow}}},
        {"one run lies above", {{20, 33}}, {{4, kRowAbove}, {5, kRowAbove}}},
        {"a run without cards places nothing", {{std::nullopt, std::nullopt}, {44, 7}}, {{4, kMainRow}, {5, kMainRow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->setValue(cache::Cards{8, 13, 50}, c.runs);
        ASSERT_EQ(board->getCards().size(), 3 + c.cards.size());
        for (size_t i = 0; i < c.cards.size(); ++i) {
            const auto& card = board->getCards()[3 + i];
            EXPECT_NEAR(card->getPositionX(), kSlotX[c.cards[i].slot - 1], 1e-3);
            EXPECT_NEAR(card->getPositionY(), c.cards[i].y, 1e-3);
        }
    }
}

TEST_F(DeskCardsTest, TheRestOfTheBoardIsDealtStreetByStreetWithTheViewsTimes) {
    // See-the-rest river alone: delay2 + 0.1 + 0.4.
    EXPECT_NEAR(board->_checkLeftCardAnimation({5, 30, 0, 0.05f, 5, false}), 0.55, 1e-6);
    board->removeAllCards();

    const cache::Cards wholeBoard{8, 13, 50, 22, 31};
    struct Case {
        const char* name;
        int onBoard;
        double accumulated;  // what the table view adds up
        double noticeAt;     // the river's delay + 0.1 + delay2 + its 0.5 s turn
    } cases[] = {
        // Flop 0.33 + 0.4, turn 0.45 - 0.1, river 0.55.
        {"from an empty board", 0, 1.63, 1.18 + 0.65},
        {"from a flop board", 3, 0.9, 0.45 + 0.65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->removeAllCards();
        restShown.clear();
        board->setDeskCard(cache::Cards(wholeBoard.begin(), wholeBoard.begin() + c.onBoard));
        start = now();
        EXPECT_NEAR(board->giveLeftCards(wholeBoard), c.accumulated, 1e-5);
        advanceFine(3.0);
        ASSERT_EQ(restShown.size(), 1u);
        EXPECT_NEAR(restShown[0], c.noticeAt, kSlack);
        ASSERT_EQ(board->getCards().size(), 5u);
        EXPECT_EQ(board->getValue(), std::vector<int>(wholeBoard.begin(), wholeBoard.end()));
        for (size_t i = static_cast<size_t>(c.onBoard); i < 5; ++i) {
            const auto& card = board->getCards()[i];
            EXPECT_TRUE(card->isLeftCard);
            EXPECT_EQ(card->getColor(), eng::Color3B(195, 195, 195));
            EXPECT_TRUE(showsFace(*card, wholeBoard[i]));
            EXPECT_NEAR(card->getPositionX(), kSlotX[i], 1e-3);
            EXPECT_NEAR(card->getPositionY(), kMainRow, 1e-3);
        }
    }
}

TEST_F(DeskCardsTest, ABoardRemovedDuringADealGetsNoLateCallback) {
    for (int k = 0; k < 3; ++k) dealAsTheView(k + 1, k, 0, false, true, 30 + k);
    advanceFine(1.5);  // the cards are turning
    EXPECT_EQ(formations.size(), 3u);
    layer->removeFromParent();
    layer.reset();
    std::weak_ptr<DeskCards> gone = board;
    board.reset();
    advanceFine(2.0);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(callbacks.empty());
}

}  // namespace
