// The widgets as drawn on the table at 750 x 1334: a full board, boards run two and three times,
// nine pots, and nine seats with their hole cards, bets, a shown hand and a running turn ring.
// With RAROV_SNAPSHOT_DIR set, each screen is also written there as a PNG for a person to look at.
#include "widgets/WidgetFixture.h"

#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"

using namespace rarov;

namespace {

namespace GC = GameConstants;

class DrawView : public ChipHeapsView {
public:
    explicit DrawView(eng::Node* parent) : node(eng::Node::create()) { parent->addChild(node, 5); }
    eng::Node* getHeapsRoot() override { return node.get(); }
    void setPoolChipByChipHeap(std::int64_t) override {}
    std::int64_t getNTotalChipNum() const override { return 0; }
    void setNTotalChipNum(std::int64_t) override {}
    std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const override { return {}; }
    std::optional<int> getCurBatchIndexOld() const override { return std::nullopt; }
    bool getIsNeedPotocolAction() const override { return false; }
    std::shared_ptr<eng::Node> node;
};

// The places of a nine-seat table (lower-left corners of the 170 x 220 seats), place 1 first.
constexpr eng::Vec2 kSeatAt[9] = {{290, 60},   {12, 250},  {12, 760},  {12, 990}, {170, 1110},
                                  {410, 1110}, {568, 990}, {568, 760}, {568, 250}};

class WidgetsDrawTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        renderer = eng::SdlRenderer::createOffscreen(750, 1334);
        ASSERT_NE(renderer, nullptr);
        auto felt = eng::Sprite::create(*rt->gameRes->get("game_bg_portrait"));
        ASSERT_NE(felt, nullptr);
        felt->setPosition(375, 667);
        scene->addChild(felt, -10);
        layer = eng::Node::create();
        layer->setContentSize({660, 170});
        layer->setPosition(45, 540);
        scene->addChild(layer, 3);
        board = DeskCards::create(layer.get());
        layer->addChild(board, 2);
    }
    // What the screen shows at a point of the design (y up).
    eng::Color4B pixel(eng::Vec2 at) {
        director()->setRenderer(renderer.get());
        director()->drawScene();
        director()->setRenderer(nullptr);
        return renderer->readPixel(static_cast<int>(at.x), static_cast<int>(1334 - at.y));
    }
    // A card face is mostly white; the felt and the table's rail are not.
    static bool light(eng::Color4B c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    eng::Vec2 world(const eng::Node& n) { return n.getParent()->convertToWorldSpace(n.getPosition()); }

    std::shared_ptr<eng::Node> layer;
    std::shared_ptr<DeskCards> board;
};

TEST_F(WidgetsDrawTest, AFullBoardShowsItsFiveFaces) {
    const eng::Vec2 slot3 = layer->convertToWorldSpace(board->slotPosition(3)) + eng::Vec2(-35, -25);
    EXPECT_FALSE(light(pixel(slot3)));
    board->setDeskCard(cache::Cards{52, 49, 38, 23, 6});
    auto pot = eng::Label::createWithTTF("", *rt->gameRes->get("font1"), 26);
    pot->setPosition(375, 760);
    scene->addChild(pot, 4);
    TotalChipsLabel(pot).setValue(128400);
    advance(0.1);
    EXPECT_TRUE(light(pixel(slot3)));
    snapshot("board_five_cards");
}

TEST_F(WidgetsDrawTest, BoardsRunTwiceAndThreeTimesShowEachRunOnItsRow) {
    const cache::Cards flop{52, 49, 38};
    board->setValue(flop, std::vector<cache::MultiCards>{{23, 6}, {44, 17}});
    advance(0.1);
    const auto& cards = board->getCards();
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_TRUE(light(pixel(world(*cards[3]) + eng::Vec2(-35, -25))));
    snapshot("board_run_twice");
    board->setValue(flop, std::vector<cache::MultiCards>{{23, 6}, {44, 17}, {30, 9}});
    advance(0.1);
    ASSERT_EQ(board->getCards().size(), 9u);
    // The run above the main row.
    EXPECT_TRUE(light(pixel(world(*board->getCards()[5]) + eng::Vec2(-35, -25))));
    snapshot("board_run_three_times");
}

TEST_F(WidgetsDrawTest, NinePotsStandInThreeRows) {
    DrawView view(scene.get());
    GameChipHeaps heaps(view);
    heaps.initSomeData(1, {750, 1334});
    std::vector<cache::ChipsDetailPtr> pots;
    const std::int64_t amounts[] = {128400, 56000, 23500, 9800, 4200, 1500, 760, 125, 40};
    for (auto a : amounts) {
        auto p = std::make_shared<cache::ChipsDetail>();
        p->chips = a;
        pots.push_back(p);
    }
    desk->total_chips_detail = pots;
    heaps.updateChipHeap(0);
    advance(0.6);
    ASSERT_EQ(heaps.getChipHeaps().size(), 9u);
    for (const auto& h : heaps.getChipHeaps()) EXPECT_TRUE(h->isVisible());
    board->setDeskCard(cache::Cards{52, 49, 38, 23});
    snapshot("pots_nine");
}

TEST_F(WidgetsDrawTest, NineSeatsWithTheirCardsBetsAShownHandAndATurnRing) {
    for (int place = 1; place <= 9; ++place) {
        const std::int64_t uin = 1000 + place;
        addPlayer(uin, place - 1, GC::USER_STATE_INGAME, 5000 * place, {place * 4 + 1, place * 4 + 2});
        auto seat = makeSeat(SeatPlace(place), place, 9, uin, kSeatAt[place - 1]);
        if (auto money = std::dynamic_pointer_cast<eng::ui::Text>(seat->node->findDescendantByName("lbl_money")))
            money->setString(Util::getFormatNumber(5000 * place));
    }
    board->setDeskCard(cache::Cards{52, 49, 38});
    // Every seat is dealt: each hand shows as the small picture.
    for (auto& seat : seats) seat->cards->giveCard({0, true});
    // Bets in front of some seats, a hand shown by choice and a turn running.
    seats[1]->stack->getChip()->updateTo(200, GC::GAME_START_CHIPS_SB);
    seats[2]->stack->getChip()->updateTo(400, GC::GAME_START_CHIPS_BB);
    seats[6]->stack->getChip()->updateTo(1200);
    seats[7]->stack->getChip()->updateTo(25000);
    ShowCardArgs shown;
    shown.cards = {{1, 51}, {2, 47}};
    shown.mc = 1;
    shown.nodark = true;
    seats[4]->cards->showCard(shown);
    seats[8]->cards->dropCard();
    seats[3]->ring->addTimer(3);
    advance(2.0);
    EXPECT_TRUE(seats[3]->ring->existTimer());
    EXPECT_TRUE(seats[1]->cards->getReversePokers()->isVisible());
    EXPECT_TRUE(light(pixel(world(*seats[4]->cards->getCard(1)) + eng::Vec2(-25, -15))));
    snapshot("seats_nine");
}

}  // namespace
