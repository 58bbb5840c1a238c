// What a player sees of the table in play, from the node tree: the winner's badge in front of his
// hole cards, the waiting prompt clear of every seat, and the new player's guide, which takes the
// taps that step through it and then lets the table have them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "TestServer.h"
#include "acts/ActsTouch.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "game/HandLook.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/global/GlobalView.h"
#include "modules/global/components/GuideView.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

class TableLookTest : public TableRig {};

TEST_F(TableLookTest, AWinnersBadgeStaysOpaqueInFrontOfHisHoleCards) {
    std::ifstream file(std::string(RAROV_SOURCE_DIR) + "/tests/scenarios/three-hands.json");
    ASSERT_TRUE(file);
    serve(json::parse(file));
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    // The showdown of the first hand: Ann and Bo win a pot each.
    ASSERT_TRUE(runUntil([&] { return findNode(*view(), "popWin") != nullptr; }, 40)) << dump();
    // Every badge, its whole life: in front of each hole card of its seat and never see-through.
    std::set<std::string> winners;
    bool snapped = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        for (const auto& seat : view()->rightUsers()) {
            auto badge = seat->node()->getChildByName("popWin");
            if (!badge) continue;
            winners.insert(nameAt(seat));
            SCOPED_TRACE(nameAt(seat));
            for (int i = 1; i <= 2; ++i) {
                auto card = seat->cards->getCard(i);
                ASSERT_TRUE(card && card->isVisible());
                ASSERT_EQ(card->getParent(), badge->getParent());
                ASSERT_GT(badge->getLocalZOrder(), card->getLocalZOrder()) << "card " << i << " at frame " << frame;
            }
            ASSERT_EQ(badge->getDisplayedOpacity(), 255) << "at frame " << frame;
            if (!snapped && badge->getScale() > 0.99f) {
                snapshot("look_win_badge");
                snapped = true;
            }
        }
        step();
    }
    EXPECT_EQ(winners, (std::set<std::string>{"Ann", "Bo"}));
}

// The waiting prompt with the longest text it takes at the table (three lines' worth is more than
// any of them) lies between the seats.
class WaitingPromptTest : public TableLookTest, public ::testing::WithParamInterface<int> {};

TEST_P(WaitingPromptTest, CoversNoSeat) {
    const int seats = GetParam();
    std::vector<Seated> players;
    for (int i = 1; i < seats; ++i) players.push_back({1000 + i, i, "P" + std::to_string(i)});
    players.push_back({kRigUin, 0, "desktop"});
    guideSeen = true;
    enterTable(players, seats, {{"is_started", 0}});
    runFor(0.5);
    auto box = findNode(*view(), "img_bg_mid");
    ASSERT_TRUE(box);
    ASSERT_TRUE(shows(box)) << "waiting for the room owner" << dump();
    const std::string texts[] = {text("waiting_for_founder_start_game"), text("householder_pausegame"),
                                 text("protocol_pool_settling"), text("multi_card_settling"), std::string(150, 'W')};
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        rt->zt.event.dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{t});
        step();
        const eng::Rect prompt = worldBox(*box);
        for (const auto& seat : view()->rightUsers()) {
            if (!seat->isVisible()) continue;
            for (const char* part : {"head_img", "img_name_bg", "img_gold_bg"}) {
                auto n = seat->node()->findDescendantByName(part);
                ASSERT_TRUE(n) << part;
                EXPECT_FALSE(worldBox(*n).intersectsRect(prompt)) << nameAt(seat) << " " << part;
            }
        }
        if (&t == &texts[0]) snapshot("look_waiting_prompt_" + std::to_string(seats) + "_seats");
    }
}

// The board's five slots and the desk information panel leave every seat readable, hole cards
// included: at nine seats the middle seats stand level with the board.
TEST_P(WaitingPromptTest, TheBoardAndTheDeskInformationCoverNoSeat) {
    const int seats = GetParam();
    std::vector<Seated> players;
    for (int i = 1; i < seats; ++i) players.push_back({1000 + i, i, "P" + std::to_string(i)});
    players.push_back({kRigUin, 0, "desktop"});
    enterTable(players, seats);
    const auto& board = hand::board(*view());
    std::vector<std::pair<std::string, eng::Rect>> covers;
    for (int i = 1; i <= 5; ++i) {
        const eng::Vec2 centre = board.convertToWorldSpace(board.slotPosition(i));
        const eng::Size size = board.cardSize();
        covers.push_back({"board slot " + std::to_string(i),
                          eng::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height)});
    }
    auto info = findNode(*view(), "game_info_panel");
    ASSERT_TRUE(info);
    ASSERT_TRUE(shows(info)) << dump();
    covers.push_back({"desk information", worldBox(*info)});
    for (const auto& seat : view()->rightUsers()) {
        if (!seat->isVisible()) continue;
        for (const char* part : {"head_img", "img_name_bg", "img_gold_bg", "card_1", "card_2"}) {
            auto n = seat->node()->findDescendantByName(part);
            ASSERT_TRUE(n) << part;
            for (const auto& [what, box] : covers)
                EXPECT_FALSE(worldBox(*n).intersectsRect(box)) << what << " covers " << nameAt(seat) << " " << part;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seats, WaitingPromptTest, ::testing::Values(6, 9));

TEST_F(TableLookTest, TheGuideTakesOneTapAPictureThenTheTableHasThem) {
    testserver::DealerOptions d;
    d.seats = 6;
    d.seed = 11;
    d.playerUin = kRigUin;
    d.playerDeskChips = 2000;
    d.hands = 1;
    serve(scenario(json::object()), d);
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    ASSERT_TRUE(runUntil([&] { return globalView()->getChildByTag(GlobalView::kGuideTag) != nullptr; }, 10));
    auto guide = std::dynamic_pointer_cast<GuideView>(globalView()->getChildByTag(GlobalView::kGuideTag));
    ASSERT_TRUE(guide);
    snapshot("look_guide");
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    const std::size_t sits = requests(CMD::CHECK_CHIP_TO_SET_DOWN);
    // Each tap on the seat moves the guide on and goes no further.
    for (int step = 1; step <= GuideView::TOTAL_STEP; ++step) {
        ASSERT_EQ(guide->getStep(), step);
        ASSERT_TRUE(guide->getParent());
        tap(*seat);
        runFor(0.3);
    }
    EXPECT_EQ(guide->getParent(), nullptr) << "the last picture's tap closes the guide";
    EXPECT_EQ(requests(CMD::CHECK_CHIP_TO_SET_DOWN), sits) << "no tap reached the table under the guide";
    // Now the seat takes the tap.
    tap(*seat);
    EXPECT_TRUE(runUntil([&] { return requests(CMD::CHECK_CHIP_TO_SET_DOWN) > sits; }, 3)) << dump();
}

// A seat's name and its chips never cover each other through a whole dealt hand, at every frame:
// the deal, my turn with the panel up and my cards lifted, the showdown with my cards turned up
// in front of me, and the result.
TEST_F(TableLookTest, NoSeatsNameAndChipsCoverEachOtherThroughADealtHand) {
    testserver::DealerOptions d = testserver::DealerOptions::demoTable();
    d.playerUin = kRigUin;
    d.hands = 1;
    serve(scenario(json::object()), d);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    tap(*seat);
    ASSERT_TRUE(runUntil([&] { return desk()->getUserByUin(kRigUin) != nullptr; }, 10)) << dump();

    std::set<std::string> moments;
    int frame = 0;
    double turnFrom = -1;
    auto* dealer = server->dealer();
    while (dealer->handsFinished() == 0 || !findNode(*view(), "endWord") || moments.count("result") == 0) {
        ASSERT_LT(now(), 150) << "one hand takes less than two and a half minutes";
        step();
        ++frame;
        auto v = view();
        auto mine = std::dynamic_pointer_cast<MySelfUser>(v->myselfWidget());
        if (!mine) continue;
        // Which moment of the hand this is, as a player sees it.
        if (mine->cards->getCard(2) && shows(mine->cards->getCard(2)) && !desk()->getIsMyGameSettling())
            moments.insert(myTurn() ? "my turn" : "deal and others' turns");
        if (mine->pushUpMyselfFaceDown) moments.insert("showdown");
        if (findNode(*v, "endWord")) moments.insert("result");
        std::vector<std::shared_ptr<User>> seats = v->rightUsers();
        seats.push_back(mine);
        for (const auto& s : seats) {
            if (!s->isVisible() || !shows(s->imgNameBg) || !shows(s->imgGoldBg)) continue;
            const eng::Rect name = worldBox(*s->imgNameBg);
            const eng::Rect chips = worldBox(*s->imgGoldBg);
            ASSERT_FALSE(name.intersectsRect(chips))
                << nameAt(s) << "'s name " << name.origin.y << ".." << name.getMaxY() << " and chips " << chips.origin.y
                << ".." << chips.getMaxY() << " at frame " << frame << dump();
        }
        // I check or call once my turn has shown for a moment.
        if (!myTurn()) {
            turnFrom = -1;
        } else if (turnFrom < 0) {
            turnFrom = now();
        } else if (now() - turnFrom > 0.3) {
            GameMyBtn& p = panel();
            ASSERT_TRUE(tapIfShown(p.minBetNum > 0 ? GC::OPERATE_FOLLOW : GC::OPERATE_LOOK) ||
                        tapIfShown(GC::OPERATE_ALLIN))
                << dump();
            turnFrom = -1;
        }
    }
    snapshot("look_name_and_chips_result");
    EXPECT_EQ(moments, (std::set<std::string>{"deal and others' turns", "my turn", "showdown", "result"}));
}

// From the first bet of a hand to its result the pot label shows the pot the table holds (the
// desk's total, which every bet push carries), whatever the heaps have gathered so far. A moment's
// lag is allowed for the chips in flight.
TEST_F(TableLookTest, ThePotLabelShowsTheTablesPotThroughTheBettingRounds) {
    testserver::DealerOptions d;
    d.seats = 6;
    d.seed = 12;
    d.ante = 5;
    d.playerUin = kRigUin;
    d.think = 0.4;
    d.dealPause = 1.5;
    d.collectPause = 0.5;
    d.boardPause = 1.0;
    d.hands = 2;
    serve(scenario(json::object()), d);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    // A seat without chips buys 2000 at once.
    buyInAtOnce(2000);
    auto seat = freeSeat();
    ASSERT_TRUE(seat);
    tap(*seat);

    bool betting = false;
    int bets = 0, results = 0;
    double wrongSince = -1;
    std::size_t seen = 0;
    while (results < 2) {
        ASSERT_LT(now(), 120) << "two hands take less than two minutes";
        step();
        const auto& pushes = server->pushes();
        for (; seen < pushes.size(); ++seen) {
            const int cmd = pushes[seen]["push"];
            if (cmd == CMD::FOLLOW_RESPONSE_EVT || cmd == CMD::GIVEUP_RESPONSE_EVT) {
                betting = true;
                ++bets;
            }
            if (cmd == CMD::RESULT_EVT) {
                betting = false;
                ++results;
            }
        }
        auto v = view();
        if (v->turnControls().actionPanel() && v->isMyselfOperator() && v->turnControls().actionPanel()->isVisible()) {
            auto& p = dynamic_cast<GameMyBtn&>(*v->turnControls().actionPanel());
            tap(*p.button(p.minBetNum > 0 ? GC::OPERATE_FOLLOW : GC::OPERATE_LOOK)->node());
            continue;
        }
        auto label = std::dynamic_pointer_cast<eng::ui::Text>(findNode(*v, "lbl_desk_pool_chip"));
        ASSERT_TRUE(label);
        const std::string want =
            text("string003").replace(text("string003").find("%s"), 2, Util::getFormatNumber(desk()->getTotalChips()));
        const std::string shown = label->isVisible() ? label->getString() : "(hidden)";
        if (!betting || shown == want) {
            wrongSince = -1;
            continue;
        }
        if (wrongSince < 0) wrongSince = now();
        ASSERT_LT(now() - wrongSince, 0.5) << shown << " while the table holds " << want;
    }
    EXPECT_GT(bets, 4);
    EXPECT_GT(requests(CMD::FOLLOW), 0u) << "I played the hands too";
}

}  // namespace
}  // namespace rarov::test
