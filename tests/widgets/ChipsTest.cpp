// Chips and pots: the chip widget's amount and look, the burst denominations, the pot heaps'
// rows, the collection of bets with new side pots, the payout to winners (shared pots, runs,
// the split-pot agreement's late third pot), more pots than the rows hold, the division of a
// split pot, and the pot label.
#include "widgets/WidgetFixture.h"

#include "eng/Director.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"

using namespace rarov;

namespace {

using test::advanceFine;

// 750 x 1334: the rows and the x of each place of a row.
constexpr float kRow1 = 0.555f * 1334, kRow2 = 0.585f * 1334, kRow3 = 0.625f * 1334;
// The places of a row lie evenly about x 335: two pots stand 93.75 to either side of it, the outer
// two of three stand 156.25 away. A pot alone in its row or in the middle of three stands on 335
// itself.
constexpr float kOne = 335, kTwoL = 241.25f, kTwoR = 428.75f, kThreeL = 178.75f, kThreeR = 491.25f;

// The table view as the heaps see it.
class FakeView : public ChipHeapsView {
public:
    explicit FakeView(eng::Node* parent) : node(eng::Node::create()) { parent->addChild(node); }
    eng::Node* getHeapsRoot() override { return node.get(); }
    void setPoolChipByChipHeap(std::int64_t amount) override { pool.push_back(amount); }
    std::int64_t getNTotalChipNum() const override { return total; }
    void setNTotalChipNum(std::int64_t amount) override { total = amount; }
    std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const override { return multi; }
    std::optional<int> getCurBatchIndexOld() const override { return batch; }
    bool getIsNeedPotocolAction() const override { return needProtocol; }

    std::shared_ptr<eng::Node> node;
    std::int64_t total = 0;
    std::vector<std::int64_t> pool;
    std::vector<cache::ChipsDetailPtr> multi;
    std::optional<int> batch;
    bool needProtocol = false;
};

cache::ChipsDetailPtr pot(std::int64_t chips) {
    auto p = std::make_shared<cache::ChipsDetail>();
    p->chips = chips;
    return p;
}

cache::ResultPotPtr resultPot(std::int64_t chips, std::vector<cache::UinChips> settle) {
    auto p = std::make_shared<cache::ResultPot>();
    p->chips = chips;
    p->settle = std::move(settle);
    return p;
}

class ChipsTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The heaps work through the view, so it is built first. TearDown goes the other way: the
        // heaps go before the view, and both before the fixture's own TearDown.
        view = std::make_unique<FakeView>(scene.get());
        heaps = std::make_unique<GameChipHeaps>(*view);
        // This size is the one the kRow constants are computed from, 0.555 * 1334 = 740.37 for the
        // first row; with another size the expected places would no longer fit.
        heaps->initSomeData(1, {750, 1334});
    }
    void TearDown() override {
        heaps.reset();
        view.reset();
        WidgetFixture::TearDown();
    }
    void pots(std::vector<std::int64_t> amounts) {
        std::vector<cache::ChipsDetailPtr> list;
        for (auto a : amounts) list.push_back(pot(a));
        desk->total_chips_detail = list;
    }
    // Heaps already on the table with these amounts, laid out.
    void standingHeaps(std::vector<std::int64_t> amounts) {
        // The list must be in the model before updateChipHeap, which takes the heaps' number and
        // amounts from it. The 0.6 s let the new heaps arrive, and the total is then set to the
        // sum because a payout takes from it. The amounts must not be empty, as the first one is
        // read unchecked.
        pots(amounts);
        heaps->updateChipHeap(amounts[0]);
        advanceFine(0.6);
        view->total = 0;
        for (auto a : amounts) view->total += a;
    }
    // A winner's seat on the table.
    std::shared_ptr<test::TestSeat> winner(std::int64_t uin, eng::Vec2 at) {
        addPlayer(uin, static_cast<int>(uin % 9), GameConstants::USER_STATE_INGAME, 1000);
        return makeSeat(SeatPlace(1), 1, 9, uin, at);
    }
    static void expectAt(const eng::Node& n, eng::Vec2 at) {
        EXPECT_NEAR(n.getPositionX(), at.x, 1e-3);
        EXPECT_NEAR(n.getPositionY(), at.y, 1e-3);
    }
    static std::string texture(const Chip& c) { return c.heap->getTexture() ? c.heap->getTexture()->getPath() : ""; }

    std::unique_ptr<FakeView> view;
    std::unique_ptr<GameChipHeaps> heaps;
};

// updateTo replaces the amount and update adds to it. A sum below zero is held at 0: 3 - 5 ends at
// 0 and the chip hides. The label shortens large amounts, 12345 to 12.3K, while number keeps the
// exact value.
TEST_F(ChipsTest, AChipIsHiddenExactlyWhenItsAmountIsZero) {
    struct Case {
        std::int64_t start, add;
        std::int64_t number;
        bool visible;
        const char* label;
    } cases[] = {
        {3, -5, 0, false, "0"}, {0, 500, 500, true, "500"}, {9000, 3345, 12345, true, "12.3K"},
        {0, 0, 0, false, "0"},  {700, -700, 0, false, "0"}, {1, 9999, 10000, true, "10K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add));
        auto chip = Chip::create();
        scene->addChild(chip);
        chip->updateTo(c.start);
        chip->update(c.add);
        EXPECT_EQ(chip->number, c.number);
        EXPECT_EQ(chip->isVisible(), c.visible);
        EXPECT_EQ(chip->getLabel()->getString(), c.label);
        // The background holds the picture and the amount with room to spare.
        EXPECT_NEAR(chip->getBackground()->getContentSize().width,
                    chip->heap->getContentSize().width + chip->getLabel()->getContentSize().width + 30, 1e-3);
        EXPECT_FLOAT_EQ(chip->getBackground()->getContentSize().height, chip->CHIP_HEIGHT);
        chip->showContent();
        EXPECT_EQ(chip->isVisible(), c.visible);
    }
}

TEST_F(ChipsTest, TheLookFollowsTheBlindAndTheAmountItsSide) {
    auto chip = Chip::create();
    const std::pair<std::optional<int>, const char*> looks[] = {
        {GameConstants::GAME_START_CHIPS_SB, "img_chips_small_blind"},
        {GameConstants::GAME_START_CHIPS_BB, "img_chips_big_blind"},
        {GameConstants::GAME_START_CHIPS_NORMAL, "img_chips_normal"},
        {std::nullopt, "img_chips_normal"},
    };
    for (const auto& [look, key] : looks) {
        // The amount stays at 50 throughout, so the look follows from the second argument alone;
        // without one the normal chip is expected.
        chip->updateTo(50, look);
        EXPECT_TRUE(endsWith(texture(*chip), *rt->gameRes->get(key))) << key;
    }
    // The picture stands on the origin; the amount is written on the chosen side.
    EXPECT_NEAR(chip->heap->getPositionY(), chip->CHIP_HEIGHT / 2, 1e-3);
    EXPECT_GT(chip->getLabel()->getPositionX(), 0);
    chip->changeDirection(GameConstants::CHIP_DIRECTION_LEFT);
    EXPECT_LT(chip->getLabel()->getPositionX(), 0);
    // Anchored at its right edge, the text grows away from the picture, so a long amount does not
    // run into it.
    EXPECT_EQ(chip->getLabel()->getAnchorPoint(), eng::Vec2(1, 0.5f));
    chip->setPosition(100, 40);
    EXPECT_EQ(chip->getTopCenterPosition(), eng::Vec2(100, 40 + chip->CHIP_HEIGHT / 2));
    EXPECT_EQ(chip->getNCenterPosition(), chip->getTopCenterPosition());
    // getHeapTable hands out a picture of the amount and leaves the widget as it is.
    auto [picture, carried] = chip->getHeapTable(777);
    EXPECT_EQ(carried, 777);
    EXPECT_EQ(picture->value, 777);
    EXPECT_EQ(chip->number, 50);
}

// An amount that reaches a denomination takes its image: 50000 gets image 10, one less falls back
// to image 9. Amounts below 1, zero and negative ones included, end on the orange chip with count
// 3 and speed 1.
TEST_F(ChipsTest, TheBurstTakesTheLargestDenominationNotAboveTheAmount) {
    struct Case {
        double amount;
        int image;  // 0: the orange chip
        int count, speed;
    } cases[] = {
        {50000, 10, 40, 320}, {2'000'000, 10, 40, 320}, {49999, 9, 40, 320}, {5000, 8, 32, 300}, {1200, 7, 24, 280},
        {500, 6, 18, 280},    {100, 5, 12, 260},        {51, 4, 8, 260},     {10, 3, 8, 230},    {5, 2, 8, 230},
        {4, 1, 8, 230},       {1, 1, 8, 230},           {0.5, 0, 3, 1},      {0, 0, 3, 1},       {-20, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const auto v = Chip::getMaxParValueImage(c.amount);
        const std::string image =
            c.image ? "chip/vok/img_vok_chip_" + std::to_string(c.image) + ".png" : "chip/chips_orange_img.png";
        EXPECT_EQ(v.image, image);
        EXPECT_EQ(v.count, c.count);
        EXPECT_EQ(v.speed, c.speed);
    }
}

TEST_F(ChipsTest, PotsFillTheRowsByTheFixedTable) {
    using P = eng::Vec2;
    // Entry p - 1 lists the places for p pots. It is no plain filling by threes: three pots stand
    // two and one, four stand three and one, and the third row opens with the seventh.
    const std::vector<std::vector<P>> expected = {
        {{kOne, kRow1}},
        {{kTwoL, kRow1}, {kTwoR, kRow1}},
        {{kTwoL, kRow1}, {kTwoR, kRow1}, {kOne, kRow2}},
        {{kThreeL, kRow1}, {kOne, kRow1}, {kThreeR, kRow1}, {kOne, kRow2}},
        {{kThreeL, kRow1}, {kOne, kRow1}, {kThreeR, kRow1}, {kTwoL, kRow2}, {kTwoR, kRow2}},
        {{kThreeL, kRow1}, {kOne, kRow1}, {kThreeR, kRow1}, {kThreeL, kRow2}, {kOne, kRow2}, {kThreeR, kRow2}},
        {{kThreeL, kRow1},
         {kOne, kRow1},
         {kThreeR, kRow1},
         {kThreeL, kRow2},
         {kOne, kRow2},
         {kThreeR, kRow2},
         {kOne, kRow3}},
        {{kThreeL, kRow1},
         {kOne, kRow1},
         {kThreeR, kRow1},
         {kThreeL, kRow2},
         {kOne, kRow2},
         {kThreeR, kRow2},
         {kTwoL, kRow3},
         {kTwoR, kRow3}},
        {{kThreeL, kRow1},
         {kOne, kRow1},
         {kThreeR, kRow1},
         {kThreeL, kRow2},
         {kOne, kRow2},
         {kThreeR, kRow2},
         {kThreeL, kRow3},
         {kOne, kRow3},
         {kThreeR, kRow3}},
    };
    for (size_t p = 1; p <= expected.size(); ++p) {
        for (size_t k = 0; k < p; ++k) {
            SCOPED_TRACE(testing::Message() << "pot " << k + 1 << " of " << p);
            // The place depends on the count as well as the index: the first pot moves from x 335
            // to 241.25 when a second joins it, so standing heaps have to move when pots are
            // added.
            const P at = heaps->heapPosition(static_cast<int>(k), static_cast<int>(p));
            EXPECT_NEAR(at.x, expected[p - 1][k].x, 1e-3);
            EXPECT_NEAR(at.y, expected[p - 1][k].y, 1e-3);
        }
    }
}

TEST_F(ChipsTest, ACollectionThatFindsThreePotsMakesTwoSidePotsAndCallsBackOncePerNewHeap) {
    pots({900, 600, 300});
    int called = 0;
    EXPECT_EQ(heaps->getLastHeapPos(), eng::Vec2(kOne, kRow1));
    heaps->updateChipHeap(250, [&] { ++called; });
    // Right after the call there is one heap. The two side pots join later: by 0.48 s both are in
    // the list and the callback has come once for each of them, 3 - 1 = 2.
    ASSERT_EQ(heaps->getChipHeaps().size(), 1u);
    // The model's pot list names the first heap's amount.
    EXPECT_EQ(heaps->getChipHeaps()[0]->number, 900);
    advanceFine(0.38);
    EXPECT_EQ(called, 0);
    advanceFine(0.1);
    EXPECT_EQ(called, 2);
    const auto& h = heaps->getChipHeaps();
    ASSERT_EQ(h.size(), 3u);
    const eng::Vec2 places[] = {{kTwoL, kRow1}, {kTwoR, kRow1}, {kOne, kRow2}};
    const std::int64_t amounts[] = {900, 600, 300};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(h[k]->getPositionX(), places[k].x, 1e-3);
        EXPECT_NEAR(h[k]->getPositionY(), places[k].y, 1e-3);
        EXPECT_FLOAT_EQ(h[k]->getScaleX(), GameChipHeaps::SCALE);
        EXPECT_EQ(h[k]->number, amounts[k]);
        EXPECT_TRUE(h[k]->isVisible());
    }
    // No flying chip is left behind.
    EXPECT_EQ(view->node->getChildrenCount(), 3u);
}

// With no side pot to wait for, the callback is expected between 0.09 and 0.11 s. Both calls get
// theirs: the second collection does not swallow the callback of the first.
TEST_F(ChipsTest, ACollectionWithoutNewPotsCallsBackAtOnceAfterTheLayout) {
    for (bool withList : {false, true}) {
        SCOPED_TRACE(withList ? "one pot listed" : "no pot list");
        heaps->clear();
        if (withList) {
            pots({400});
        } else {
            desk->total_chips_detail.reset();
        }
        int called = 0;
        heaps->updateChipHeap(150, [&] { ++called; });
        heaps->updateChipHeap(100, [&] { ++called; });
        advanceFine(0.09);
        EXPECT_EQ(called, 0);
        advanceFine(0.02);
        EXPECT_EQ(called, 2);
        ASSERT_EQ(heaps->getChipHeaps().size(), 1u);
        // Without a list the bets add up, 150 + 100 = 250; with one the model's 400 stands in
        // place of the sum.
        EXPECT_EQ(heaps->getChipHeaps()[0]->number, withList ? 400 : 250);
    }
}

// Whoever is paid last gets the heap's remainder and not his listed share. In the third case the
// heap holds 1010: 11 takes 400, 610 stay, and 12 receives 610 though settle says 600. In the
// second case 12 comes first, so he gets exactly his 600 and leaves 400.
TEST_F(ChipsTest, EachWinnerOfASharedPotTakesHisShareAndTheLastTakesWhatIsLeft) {
    struct Case {
        const char* name;
        std::int64_t heap;
        std::vector<std::int64_t> order;  // uins paid, 0.3 s apart as the view lights them
        std::map<std::int64_t, std::int64_t> paid;
        std::vector<std::int64_t> afterEach;  // the heap once each flight landed
    } cases[] = {
        {"A then B", 1000, {11, 12}, {{11, 400}, {12, 600}}, {600, 0}},
        {"B then A: B is not shown taking A's share", 1000, {12, 11}, {{11, 400}, {12, 600}}, {400, 0}},
        {"the last takes the odd chips", 1010, {11, 12}, {{11, 400}, {12, 610}}, {610, 0}},
    };
    auto a = winner(11, {100, 300});
    auto b = winner(12, {480, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heaps->clear();
        a->bursts.clear();
        b->bursts.clear();
        standingHeaps({c.heap});
        desk->_result = {resultPot(c.heap, {{11, 400}, {12, 600}})};
        const auto& heap = heaps->getChipHeaps()[0];
        std::vector<std::int64_t> heapAfter;
        for (std::int64_t uin : c.order) {
            heaps->putDeskChipsToUser(uin == 11 ? a : b, uin, false);
            // The flight has to land before the heap is read and the next winner is paid, because
            // the heap loses the share by then; 0.3 s are enough for that.
            advanceFine(0.3);
            heapAfter.push_back(heap->number);
        }
        EXPECT_EQ(a->bursts, std::vector<std::int64_t>{c.paid.at(11)});
        EXPECT_EQ(b->bursts, std::vector<std::int64_t>{c.paid.at(12)});
        EXPECT_EQ(heapAfter, c.afterEach);
        EXPECT_FALSE(heap->isVisible());
        EXPECT_EQ(view->total, 0);
        EXPECT_TRUE(desk->_result[0]->settle.empty());
        // Each landing refreshes the seat from the model.
        EXPECT_EQ(a->baseInfos.size(), b->baseInfos.size());
    }
}

TEST_F(ChipsTest, TwoWinnersOfOneRunEachTakeTheirShareOfThatRunsPot) {
    auto a = winner(11, {100, 300});
    auto b = winner(12, {480, 300});
    view->multi = {pot(800), pot(500)};
    heaps->updateChipHeap(800);
    heaps->updateMultiChipHeaps();
    advanceFine(0.5);
    view->total = 1300;
    desk->_result = {resultPot(800, {{11, 800}}), resultPot(500, {{11, 250}, {12, 250}})};
    // The batch counts from 1, so 2 selects the second result pot and the second heap. Player 11
    // gets his 250 from there and not yet the 800 he has won in run 1.
    view->batch = 2;
    heaps->putDeskChipsToUser(a, 11, true);
    advanceFine(0.3);
    heaps->putDeskChipsToUser(b, 12, true);
    advanceFine(0.3);
    EXPECT_EQ(a->bursts, std::vector<std::int64_t>{250});
    EXPECT_EQ(b->bursts, std::vector<std::int64_t>{250});
    EXPECT_EQ(a->multiSettled, std::vector<std::int64_t>{250});
    EXPECT_EQ(b->multiSettled, std::vector<std::int64_t>{250});
    EXPECT_EQ(view->total, 800);
    EXPECT_FALSE(heaps->getChipHeaps()[1]->isVisible());
    // With both winners paid the pot is marked as settled, and the ordinary pass below pays 11
    // just the 800 of run 1.
    EXPECT_TRUE(desk->_result[1]->hasBilling);
    // The ordinary pass after the runs pays run 1 and leaves the paid run alone.
    heaps->putDeskChipsToUser(a, 11, false);
    advanceFine(0.3);
    EXPECT_EQ(a->bursts, (std::vector<std::int64_t>{250, 800}));
    EXPECT_EQ(view->total, 0);
}

// With risk_type 0 all three bursts come by 0.27 s. With 1 two have come by then and the third is
// delayed by 1.5 s, so it is in by 1.77 s.
TEST_F(ChipsTest, UnderTheSplitPotAgreementTheThirdPotIsPaidOneAndAHalfSecondsLater) {
    auto a = winner(11, {100, 300});
    standingHeaps({300, 200, 100});
    desk->_result = {resultPot(300, {{11, 300}}), resultPot(200, {{11, 200}}), resultPot(100, {{11, 100}})};
    for (int risk : {0, 1}) {
        SCOPED_TRACE(risk);
        desk->risk_type = risk;
        // A payout empties settle and the heaps, so both are filled again for the next round. The
        // heaps all get 100 whatever their pot holds, as the checks count bursts and not amounts.
        for (auto& p : desk->_result) p->settle = {{11, *p->chips}};
        for (const auto& h : heaps->getChipHeaps()) h->updateTo(100);
        a->bursts.clear();
        heaps->putDeskChipsToUser(a, 11, false);
        advanceFine(0.27);
        EXPECT_EQ(a->bursts.size(), risk == 1 ? 2u : 3u);
        advanceFine(1.5);
        EXPECT_EQ(a->bursts.size(), 3u);
    }
}

TEST_F(ChipsTest, PotsPastTheNinthAreNotDrawnAndTheirChipsStayInThePotLabel) {
    std::vector<std::int64_t> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(100 + i);
    int called = 0;
    pots(ten);
    heaps->updateChipHeap(100, [&] { ++called; });
    advanceFine(0.6);
    ASSERT_EQ(heaps->getChipHeaps().size(), 9u);
    // Nine heaps are drawn, one from the start and eight new. The tenth pot brings no callback, so
    // a caller who waits for one per side pot would wait in vain for the ninth.
    EXPECT_EQ(called, 8);
    EXPECT_NEAR(heaps->getChipHeaps()[8]->getPositionX(), kThreeR, 1e-3);
    EXPECT_NEAR(heaps->getChipHeaps()[8]->getPositionY(), kRow3, 1e-3);

    auto a = winner(11, {100, 300});
    // 100 + 101 + ... + 109 = 1045. The nine drawn pots pay out 936, which leaves the tenth's 109
    // in the total.
    view->total = 1045;
    desk->_result.clear();
    for (auto t : ten) desk->_result.push_back(resultPot(t, {{11, t}}));
    heaps->putDeskChipsToUser(a, 11, false);
    advanceFine(0.4);
    EXPECT_EQ(a->bursts.size(), 9u);
    EXPECT_EQ(view->total, 109);  // the tenth pot's chips
    // The tenth pot's entry is taken out of settle all the same, though no chip flew for it.
    EXPECT_TRUE(desk->_result[9]->settle.empty());
}

// The heap that was last stays last and goes to the middle, 50 above the others. The new heap is
// put in before it, and the two parts stand 80 to either side of x 375, half of the 750 width.
TEST_F(ChipsTest, TheSplitPotDivisionSpreadsThePotsAroundTheCentreAndContinuesOnce) {
    standingHeaps({600, 300});
    desk->total_chips_detail = std::vector<cache::ChipsDetailPtr>{pot(450), pot(450), pot(300)};
    desk->risk_type = 1;
    view->needProtocol = true;
    const float y1 = heaps->getChipHeaps()[0]->getPositionY();
    // This is a copy of the pointer and not a reference into the list: the list grows during the
    // division, and the same heap has to be recognised at index 2 afterwards.
    auto formerLast = heaps->getChipHeaps()[1];
    int continued = 0;
    EXPECT_EQ(heaps->protocolChipsHandler([&] { ++continued; }), 1);
    advanceFine(0.85);
    EXPECT_EQ(continued, 0);
    advanceFine(0.1);
    EXPECT_EQ(continued, 1);
    advanceFine(1.0);
    EXPECT_EQ(continued, 1);
    const auto& h = heaps->getChipHeaps();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2], formerLast);
    expectAt(*formerLast, {375, y1 + 50});
    expectAt(*h[0], {375 + 80, y1});
    expectAt(*h[1], {375 - 80, y1});
    EXPECT_EQ(h[0]->number, 450);
    EXPECT_EQ(h[1]->number, 450);
    EXPECT_TRUE(h[1]->isVisible());

    // Without the agreement the step runs at once and nothing moves.
    desk->risk_type = 3;
    continued = 0;
    // Only risk_type has changed; needProtocol is still true. The continuation must run even when
    // there is nothing to divide, or the caller's sequence would stop here.
    heaps->protocolChipsHandler([&] { ++continued; });
    EXPECT_EQ(continued, 1);
}

// The heap already standing is kept for the first run and its 900 becomes 500. A pot without an
// amount counts as 0: its heap is hidden but still takes a place, so the layout is the one for
// three pots.
TEST_F(ChipsTest, TheRunsPotsAreAddedAsSecondHeapsAndLaidOutForTheirCount) {
    standingHeaps({900});
    view->multi = {pot(500), pot(250), std::make_shared<cache::ChipsDetail>()};
    auto first = heaps->getChipHeaps()[0];
    heaps->updateMultiChipHeaps();
    const auto& h = heaps->getChipHeaps();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0], first);
    EXPECT_EQ(h[0]->number, 500);
    EXPECT_EQ(h[1]->number, 250);
    EXPECT_EQ(h[2]->number, 0);
    EXPECT_FALSE(h[2]->isVisible());
    advanceFine(0.35);
    const eng::Vec2 places[] = {{kTwoL, kRow1}, {kTwoR, kRow1}, {kOne, kRow2}};
    for (size_t k = 0; k < 3; ++k) expectAt(*h[k], places[k]);
}

// getValue returns the exact 12345 although the text shows the shortened amount. At zero the label
// still writes its text, where a chip would hide.
TEST_F(ChipsTest, ThePotLabelWritesTheAmountAsAChipAmount) {
    auto text = eng::ui::Text::create("", "Arial", 24);
    scene->addChild(text);
    TotalChipsLabel label(text);
    label.setValue(12345);
    EXPECT_EQ(text->getString(), "POT: 12.3K");
    EXPECT_EQ(label.getValue(), 12345);
    label.setValue(0);
    EXPECT_EQ(label.getText(), "POT: 0");
}

}  // namespace
