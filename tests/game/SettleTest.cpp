// The end of a hand on the table, on the manual clock with the real view: the plain road, the
// insurance pay-outs, a board run two and three times, the paid rest of the board, and what a hand
// start in the middle of each leaves of it (nothing: no step of the old hand runs, no end report).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "common/GameConstants.h"
#include "common/Util.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/usercomponents/UserEffects.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// The end-of-hand words and victories a seat shows, with when they came.
struct SeatWords : UserEndAnimation {
    using UserEndAnimation::UserEndAnimation;
    struct Word {
        std::int64_t chips;
        bool win;
        std::optional<double> showtime;
    };
    std::vector<Word> words;
    int victories = 0;
    double showWinWordAction(std::int64_t chips, std::optional<double> showtime) override {
        words.push_back({chips, true, showtime});
        return 0;
    }
    double showFailWordAction(std::int64_t chips, std::optional<double> showtime) override {
        words.push_back({chips, false, showtime});
        return 0;
    }
    void showVictoryAction(const cache::DeskUserInfo&) override { ++victories; }
    void showVictoryParticalEndAction(std::int64_t) override {}
};

class SettleTest : public HandFixture {
protected:
    void SetUp() override {
        players[1].round_chips = 50;
        players[1].size_blind = 1;
        players[2].round_chips = 100;
        players[2].size_blind = 2;
        HandFixture::SetUp();
        if (HasFatalFailure()) return;
        rt->zt.event.on<ET::NOTIFY_SERVER_START>([this] { ++endReports; });
        rt->zt.event.on<ET::SHOW_RISKCONTROLE_LAYER>([this](const RiskLayerParams& tip) {
            tips.push_back(tip);
            tipTimes.push_back(eng::Director::getInstance()->getTotalTime());
        });
    }
    // A hand dealt to me, Ann, Bo and Cy, with Cy's bet of 100 on the table.
    void dealHand(const std::string& extra = "total_chips: 150") {
        startPush(extra);
        advance(6);
        pushMessage(ET::NET_FOLLOW_RESPONSE_EVT, CMD::FOLLOW_RESPONSE_EVT, "EvtUserFollowBet",
                    "next_uin: 1001 total_chips: 250 op_user { uin: 1003 bet_chips: 100 chips: 800 bet_type: 0 }");
        advance(0.5);
        for (std::int64_t uin : std::vector<std::int64_t>{kRigUin, 1001, 1002, 1003}) {
            auto seat = seatOf(uin);
            ASSERT_TRUE(seat) << uin;
            auto words = std::make_unique<SeatWords>(seat);
            effects[uin] = words.get();
            seat->pUserEndAnimation = std::move(words);
        }
    }
    // The result push: Ann wins the one pot; the hands shown; `extra` adds fields.
    // With `myCardsShown` false my seat's record comes without cards while my hand record keeps
    // them (I may show them after the hand).
    void resultPush(const std::string& extra = "", const std::string& pots = "", bool myCardsShown = true) {
        std::string users;
        std::vector<std::pair<std::int64_t, std::string>> hands = {
            {1001, "cards: 48 cards: 49"}, {1002, "cards: 12 cards: 13"}, {1003, "cards: 20 cards: 24"}};
        if (myCardsShown) hands.push_back({kRigUin, "cards: 40 cards: 45"});
        for (const auto& p : players) {
            users += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: '" +
                     p.nick + "' chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status);
            for (const auto& [uin, cards] : hands)
                if (uin == p.uin) users += " " + cards + " max_cards_formation: 1";
            users += " } ";
        }
        pushMessage(ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver",
                    users + "winners: 1001 " +
                        (pots.empty() ? "result { chips: 250 settle { uin: 1001 chips: 250 } } " : pots) +
                        "net_profits { uin: 1001 chips: 150 } net_profits { uin: 1002 chips: -100 } "
                        "net_profits { uin: " +
                        std::to_string(kRigUin) + " chips: 0 } play_info { cards: 40 cards: 45 } " + extra);
    }
    bool handFaceUp(std::int64_t uin) const {
        auto seat = seatOf(uin);
        auto card = seat ? seat->cards->getCard(1) : nullptr;
        return card && card->isVisible() && card->getValue() >= 0 && faceShown(*card);
    }
    // The hand has begun to turn face up (the turn takes a moment).
    bool handTurning(std::int64_t uin) const {
        auto seat = seatOf(uin);
        auto card = seat ? seat->cards->getCard(1) : nullptr;
        return seat && (seat->isFaceDown() || (card && (card->isFlipping() || handFaceUp(uin))));
    }
    // The pot label's text, shown or not.
    std::string potLabel() const {
        auto label = std::dynamic_pointer_cast<eng::ui::Text>(findNode(*view(), "lbl_desk_pool_chip"));
        return label ? label->getString() : "";
    }
    int chipsFlying() const {
        int n = 0;
        for (const auto& child : view()->getChildren())
            if (std::dynamic_pointer_cast<Chip>(child) && child->getLocalZOrder() == 6000) ++n;
        return n;
    }

    std::map<std::int64_t, SeatWords*> effects;
    int endReports = 0;
    std::vector<RiskLayerParams> tips;
    std::vector<double> tipTimes;
};

TEST_F(SettleTest, APlainHandCollectsRevealsPaysAndClearsOnItsSteps) {
    dealHand();
    ASSERT_EQ(stackOf(1003), 100);
    const double collectWait = view()->getDelayCollectChipsLastTime();
    bool over = false;
    std::string potAtReveal;
    Watch w;
    w.add("stacks leave", [&] { return stackOf(1003) == 0 && stackOf(1001) == 0; });
    w.add("Ann's hand shown", [&] {
        const bool turning = handTurning(1001);
        if (turning && potAtReveal.empty()) potAtReveal = potLabel();
        return turning;
    });
    w.add("Bo's hand shown", [&] { return handTurning(1002); });
    w.add("Ann paid",
          [&] { return !potAtReveal.empty() && potLabel() != potAtReveal && effects[1001]->victories > 0; });
    w.add("my eyes offered", [&] { return over && mine()->lightCardEyes->typeToShowCard == 2; });
    w.add("eyes hidden", [&] { return w.at("my eyes offered") >= 0 && mine()->lightCardEyes->typeToShowCard == -1; });
    w.add("settling left", [&] { return over && !desk()->getIsGameOverSettling(); });
    w.add("table cleared", [&] { return over && !potShown() && board().getCards().empty() && potHeaps() == 0; });
    w.add("end reported", [&] { return endReports > 0; });
    w.start();
    over = true;
    resultPush("play_tags { uin: 1002 tag_type: 11 }", "", false);
    w.run(8);
    // The stacks wait 0.1 s once the collection starts; the reveal comes twice the collection's
    // 0.3 s after it; the bill starts with the reveal.
    EXPECT_NEAR(w.at("stacks leave"), collectWait + 0.1, 0.01) << w.report();
    const double bill = collectWait + 0.6;
    EXPECT_NEAR(w.at("Ann's hand shown"), bill, 0.01) << w.report();
    EXPECT_LT(w.at("Bo's hand shown"), 0) << "a buried hand stays face down\n" << w.report();
    EXPECT_NEAR(w.at("Ann paid"), bill + 0.3, 0.01) << w.report();
    EXPECT_NEAR(w.at("eyes hidden"), bill + 3, 0.01) << w.report();
    EXPECT_NEAR(w.at("settling left"), bill + 4, 0.01) << w.report();
    EXPECT_NEAR(w.at("table cleared"), bill + 5, 0.01) << w.report();
    EXPECT_NEAR(w.at("end reported"), bill + 5, 0.01) << w.report();
    EXPECT_EQ(endReports, 1);
    // The words: Ann's win, Bo's loss and my 0 as a win; at the bill, not late.
    ASSERT_EQ(effects[1001]->words.size(), 1u);
    EXPECT_TRUE(effects[1001]->words[0].win);
    ASSERT_EQ(effects[1002]->words.size(), 1u);
    EXPECT_FALSE(effects[1002]->words[0].win);
    EXPECT_EQ(effects[1002]->words[0].chips, -100);
    ASSERT_EQ(effects[kRigUin]->words.size(), 1u);
    EXPECT_TRUE(effects[kRigUin]->words[0].win) << "a net result of 0 shows the win word";
    EXPECT_EQ(desk()->getPlayInfo()->status, GC::USER_STATE_READY);
    EXPECT_EQ(desk()->getTotalChips(), 0);
    EXPECT_EQ(reloads, 0);
}

// A result lists a hand the server keeps hidden as -1s: nothing to turn up, and no reload (each
// such card used to rebuild the table through a desk query). Cards that cannot be drawn, turned
// in one go, ask for one reload between them.
TEST_F(SettleTest, HiddenHandsStayDownAndUndrawableCardsReloadOnce) {
    dealHand();
    const std::string hidden = "users { uin: 1003 seatid: 3 chips: 800 status: 1030 cards: -1 cards: -1 } ";
    std::string users;
    for (const auto& p : players)
        if (p.uin != 1003)
            users += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) +
                     " chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status) +
                     (p.uin == 1001 ? " cards: 48 cards: 49 max_cards_formation: 1" : "") + " } ";
    pushMessage(ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver",
                users + hidden + "winners: 1001 result { chips: 250 settle { uin: 1001 chips: 250 } }");
    advance(4);
    EXPECT_TRUE(handFaceUp(1001)) << dump();
    EXPECT_FALSE(handFaceUp(1003)) << dump();
    EXPECT_EQ(reloads, 0);

    advance(4);
    startPush();
    advance(6);
    boardPush({60, 61, 62}, 1003);
    advance(2);
    EXPECT_EQ(reloads, 1) << "three undrawable board cards, one reload";
}

TEST_F(SettleTest, AnUncalledBetFlyingBackFirstHoldsTheRevealTwoSeconds) {
    dealHand();
    pushMessage(ET::NET_INVALID_POOL_NTF, CMD::CMD_INVALID_POOL_NTF, "EvtInvalidPool",
                "uin: 1003 invalid_chips: 50 remain_chips: 850 total_chips: 200");
    const double collectWait = view()->getDelayCollectChipsLastTime();
    Watch w;
    w.add("Ann's hand shown", [&] { return handTurning(1001); });
    w.start();
    resultPush();
    w.run(4);
    // The flight back and the collection, then the reveal as long again.
    EXPECT_NEAR(w.at("Ann's hand shown"), collectWait + 2, 0.02) << w.report();
}

TEST_F(SettleTest, APotSplitByAgreementCollectsAtOnceRevealsOnceAndWordsThreePotsLate) {
    dealHand();
    int reveals = 0;
    bool turning = false;
    Watch w;
    w.add("stacks leave", [&] { return stackOf(1003) == 0; });
    w.add("Ann's hand shown", [&] {
        const bool now = handTurning(1001);
        if (now && !turning) ++reveals;
        turning = now;
        return now;
    });
    w.add("Ann's word", [&] { return !effects[1001]->words.empty(); });
    w.add("end reported", [&] { return endReports > 0; });
    w.start();
    resultPush(
        "risk_type: 1",
        "result { chips: 100 settle { uin: 1001 chips: 100 } } result { chips: 100 settle { uin: 1002 chips: 100 } } "
        "result { chips: 50 settle { uin: 1001 chips: 50 } }");
    w.run(8);
    // No wait for bets in flight: the stacks leave 0.1 s in. A moved stack means no split is
    // animated, and the reveal comes once, the collection's 0.3 s and the pay tail's 0.3 s later.
    EXPECT_NEAR(w.at("stacks leave"), 0.1, 0.01) << w.report();
    EXPECT_NEAR(w.at("Ann's hand shown"), 0.6, 0.01) << w.report();
    EXPECT_EQ(reveals, 1);
    // With exactly three pots every word comes 1 s into the bill.
    EXPECT_NEAR(w.at("Ann's word"), 1.6, 0.01) << w.report();
    EXPECT_EQ(endReports, 1);
}

TEST_F(SettleTest, AHandStartTwoSecondsIntoTheBillDropsTheClearingAndItsReport) {
    dealHand();
    resultPush();
    advance(view()->getDelayCollectChipsLastTime() + 0.6 + 2);
    ASSERT_TRUE(handTurning(1001));
    startPush();
    advance(8);
    EXPECT_EQ(endReports, 0) << "no end report for a hand the next one replaced";
    EXPECT_TRUE(desk()->getIsGamingRealy()) << dump();
}

TEST_F(SettleTest, AHandStartBeforeTheRevealDropsIt) {
    dealHand();
    resultPush();
    advance(view()->getDelayCollectChipsLastTime() + 0.4);
    ASSERT_FALSE(handTurning(1001));
    startPush();
    advance(0.5);
    EXPECT_FALSE(handTurning(1001));
    EXPECT_EQ(effects[1001]->victories, 0) << "the bill of the old hand never began";
    advance(8);
    EXPECT_EQ(endReports, 0);
}

TEST_F(SettleTest, ThreePayingInsuranceClaimsOpenTheirTipsTogetherAndFlyTwoSecondsApart) {
    dealHand();
    const double t0 = eng::Director::getInstance()->getTotalTime();
    resultPush(
        "risk_type: 3 "
        "claim_list { uin: 1001 claim_gold: 300 insurance_round: 0 pot_chips: 250 } "
        "claim_list { uin: 1002 claim_gold: 200 insurance_round: 1 pot_chips: 250 } "
        "claim_list { uin: 1003 claim_gold: 100 deduct_gold: 20 insurance_round: 1 pot_chips: 250 }");
    // The flights of the three seats are counted by the wins they land: each shows its win word
    // for 1 s on arrival.
    std::map<std::int64_t, double> landed;
    for (int i = 0; i < 9 * 600; ++i) {
        eng::Director::getInstance()->advance(kHandStep, kHandStep);
        for (std::int64_t uin : std::vector<std::int64_t>{1001, 1002, 1003})
            for (const auto& word : effects[uin]->words)
                if (word.showtime == 1.0 && !landed.count(uin))
                    landed[uin] = eng::Director::getInstance()->getTotalTime() - t0;
    }
    ASSERT_EQ(tips.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tips[i].type, 3);
        EXPECT_EQ(tips[i].name, "RiskTips");
        EXPECT_NEAR(tipTimes[i] - t0, 1, 0.01) << "the tips open 1 s after the result, together";
    }
    EXPECT_EQ(tips[2].deductgold, 20);
    ASSERT_EQ(landed.size(), 3u);
    // The flights start 1, 3 and 5 s after the 1 s step and last the same.
    const double flight = landed[1001] - 2;
    EXPECT_GE(flight, 0);
    EXPECT_NEAR(landed[1002], 4 + flight, 0.02);
    EXPECT_NEAR(landed[1003], 6 + flight, 0.02);
}

// ---- a board run several times ----------------------------------------------------------------------

struct RunsCase {
    int runs;
    // Each moved run's row: so many card heights plus so many units.
    std::vector<std::pair<float, float>> rows;
};

class SettleRunsTest : public SettleTest, public ::testing::WithParamInterface<RunsCase> {};

TEST_P(SettleRunsTest, EachRunIsDealtShownAndPaidInTurnOnItsRow) {
    const RunsCase c = GetParam();
    dealHand();
    // A flop on the board; every run deals a turn and a river.
    boardPush({8, 21, 34}, 1001);
    advance(4);
    std::string runs, pots;
    const std::vector<std::pair<int, int>> cards = {{14, 30}, {44, 52}, {18, 38}};
    for (int r = 0; r < c.runs; ++r) {
        runs += "multi_share_cards { share_card: " + std::to_string(cards[r].first) +
                " share_card: " + std::to_string(cards[r].second) + " winners: 1001 } ";
        pots += "result { chips: " + std::to_string(300 / c.runs) +
                " settle { uin: 1001 chips: " + std::to_string(300 / c.runs) + " } } ";
    }
    std::vector<double> results;
    std::vector<float> rowsAtLast;
    float h = 0;
    rt->zt.event.on<ET::MUTIDESK_BATCH_RESULT_NOTIFY>([&](const BatchResultArgs& a) {
        results.push_back(eng::Director::getInstance()->getTotalTime());
        controller()->notityProcessBatchResult(a);
        if (results.size() == static_cast<std::size_t>(c.runs)) {
            for (const auto& card : board().getCards()) rowsAtLast.push_back(card->getPositionY());
            if (auto card = a.card.lock()) h = card->getContentSize().height;
        }
    });
    const double t0 = eng::Director::getInstance()->getTotalTime();
    resultPush("risk_type: 2 " + runs, pots);
    advance(6 * c.runs + 10);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(c.runs)) << dump();
    // Run 1 is dealt 1 s after the result; run r + 1 4.4 s after run r's result, and its deal
    // takes as long as run 1's.
    const double deal = results[0] - t0 - 1;
    for (int r = 1; r < c.runs; ++r) EXPECT_NEAR(results[r] - results[r - 1], 4.4 + deal, 0.02) << "run " << r + 1;
    // Each run's tip 1 s after its result.
    ASSERT_EQ(tips.size(), static_cast<std::size_t>(c.runs));
    for (int r = 0; r < c.runs; ++r) {
        EXPECT_EQ(tips[r].type, 6);
        EXPECT_EQ(tips[r].givecard_count, r + 1);
        EXPECT_EQ(tips[r].winersnum, 1);
        EXPECT_NEAR(tipTimes[r] - results[r], 1, 0.02);
    }
    // Rows at the last run's result: the runs' cards follow the flop in order; each moved run lies
    // on its row, the last stays on the board's row.
    ASSERT_EQ(rowsAtLast.size(), 3u + 2u * c.runs);
    ASSERT_GT(h, 0);
    for (int r = 0; r < c.runs; ++r) {
        const float want = r + 1 == c.runs ? rowsAtLast[0] : c.rows[r].first * h + c.rows[r].second;
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(rowsAtLast[3 + 2 * r + k], want, 0.5) << "run " << r + 1 << " card " << k;
    }
    // The ordinary pass 2 s after the last result; the end 5 s into its bill.
    EXPECT_EQ(endReports, 1);
    // One victory per run, none more in the ordinary pass.
    EXPECT_EQ(effects[1001]->victories, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Runs, SettleRunsTest,
                         ::testing::Values(RunsCase{2, {{-0.5f, -10}}}, RunsCase{3, {{-1.5f, -20}, {-0.5f, -10}}}));

TEST_F(SettleTest, ARunsTipHalvesASplitRunAndNamesNobodyForARunWithoutAWinner) {
    dealHand();
    boardPush({8, 21, 34}, 1001);
    advance(4);
    resultPush("risk_type: 2 multi_share_cards { share_card: 14 share_card: 30 winners: 1001 winners: 1002 } "
               "multi_share_cards { share_card: 44 share_card: 52 }",
               "result { chips: 301 settle { uin: 1001 chips: 150 } settle { uin: 1002 chips: 151 } } "
               "result { chips: 300 }");
    advance(20);
    ASSERT_EQ(tips.size(), 2u) << dump();
    EXPECT_EQ(tips[0].winersnum, 2);
    EXPECT_EQ(tips[0].gold, 150) << "each winner's half, rounded down";
    EXPECT_EQ(tips[1].winersnum, 0);
    EXPECT_EQ(tips[1].gold, 300);
    EXPECT_EQ(tips[1].onenick, std::optional<std::string>(""));
    EXPECT_EQ(tips[1].oneportrait, std::optional<std::string>(""));
}

TEST_F(SettleTest, AHandStartDuringTheRunsCancelsEveryPendingStep) {
    dealHand();
    boardPush({8, 21, 34}, 1001);
    advance(4);
    int results = 0;
    rt->zt.event.on<ET::MUTIDESK_BATCH_RESULT_NOTIFY>([&](const BatchResultArgs& a) {
        ++results;
        controller()->notityProcessBatchResult(a);
    });
    resultPush(
        "risk_type: 2 multi_share_cards { share_card: 14 share_card: 30 winners: 1001 } "
        "multi_share_cards { share_card: 44 share_card: 52 winners: 1002 }",
        "result { chips: 150 settle { uin: 1001 chips: 150 } } result { chips: 150 settle { uin: 1002 chips: 150 } }");
    for (int i = 0; i < 6000 && results == 0; ++i) eng::Director::getInstance()->advance(kHandStep, kHandStep);
    ASSERT_EQ(results, 1);
    // Before run 1's tip and bill.
    advance(0.5);
    startPush();
    advance(15);
    EXPECT_EQ(results, 1) << "run 2 was never dealt";
    EXPECT_TRUE(tips.empty()) << "run 1's tip never opened";
    EXPECT_EQ(effects[1001]->victories, 0);
    EXPECT_EQ(endReports, 0);
}

TEST_F(SettleTest, RunsPayingAtTheTopOfTheRangeShowTheWidestAmountAndTheHandEnds) {
    dealHand();
    boardPush({8, 21, 34}, 1001);
    advance(4);
    rt->zt.event.on<ET::MUTIDESK_BATCH_RESULT_NOTIFY>(
        [&](const BatchResultArgs& a) { controller()->notityProcessBatchResult(a); });
    // Ann wins both runs, each a pot as large as a 64-bit amount: her winnings add past it.
    const std::string top = std::to_string(std::numeric_limits<std::int64_t>::max());
    const std::string pot = "result { chips: " + top + " settle { uin: 1001 chips: " + top + " } } ";
    resultPush(
        "risk_type: 2 multi_share_cards { share_card: 14 share_card: 30 winners: 1001 } "
        "multi_share_cards { share_card: 44 share_card: 52 winners: 1001 }",
        pot + pot);
    std::set<std::string> shown;
    for (int i = 0; i < 30 * 600 && endReports == 0; ++i) {
        eng::Director::getInstance()->advance(kHandStep, kHandStep);
        shown.insert(chipsAt(seatOf(1001)));
    }
    EXPECT_EQ(endReports, 1) << "the hand ends";
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(shown.count("9999.9T")) << "Ann's winnings show as the widest amount";
    for (const auto& text : shown) EXPECT_NE(text.front(), '-') << text;
}

// ---- the rest of the board ---------------------------------------------------------------------------

TEST_F(SettleTest, MyPurchaseOnAFlopBoardRevealsTurnAndRiverThenClearsThreeSecondsAfter) {
    dealHand();
    boardPush({8, 21, 34}, 1001);
    advance(4);
    resultPush("show_rest_cards: 1");
    advance(1);
    ASSERT_TRUE(shows(findNode(*view(), "panel_showleftcards"))) << "the purchase is offered to me";
    auto leftCard = [&](std::size_t k) -> std::shared_ptr<Card> {
        std::size_t n = 0;
        for (const auto& card : board().getCards())
            if (card->isLeftCard && n++ == k) return card;
        return nullptr;
    };
    double riverTurned = -1;
    rt->zt.event.on<ET::MUTIDESK_AFTERSHOW_LEFTCARDS_NOTIFY>([&] {
        riverTurned = eng::Director::getInstance()->getTotalTime();
        controller()->notityAfterShowLeftCards();
    });
    Watch w;
    w.add("turn out", [&] {
        auto c = leftCard(0);
        return c && c->isVisible();
    });
    w.add("river out", [&] {
        auto c = leftCard(1);
        return c && c->isVisible();
    });
    w.add("cleared", [&] { return endReports > 0; });
    w.start();
    const double t0 = eng::Director::getInstance()->getTotalTime();
    pushMessage(ET::OPENREST_SHARECARDS_NOTIFY, CMD::CMD_OPENREST_SHARECARDS_NOTIFY, "EvtOpenRestShareCards",
                "uin: " + std::to_string(kRigUin) +
                    " share_cards: 8 share_cards: 21 share_cards: 34 share_cards: 10 share_cards: 27 "
                    "user_cards { uin: 1001 seatid: 1 formations { share_cards_num: 5 cards_formation: 4 } }");
    w.run(8);
    EXPECT_NEAR(w.at("turn out"), 0.1, 0.01) << w.report();
    EXPECT_NEAR(w.at("river out"), 0.45, 0.01) << w.report();
    EXPECT_NEAR(*view()->settlement().leftCardAnimationTime(), 0.9, 1e-6);
    ASSERT_GT(riverTurned, 0);
    EXPECT_NEAR(w.at("cleared"), riverTurned - t0 + 3, 0.01) << w.report();
    EXPECT_EQ(endReports, 1) << "the bill's own clearing waited for the reveal";
}

TEST_F(SettleTest, AnotherPlayersPurchaseInTheBillHoldsTheClearingFiveSeconds) {
    dealHand();
    boardPush({8, 21, 34}, 1001);
    advance(4);
    const double bill = view()->getDelayCollectChipsLastTime() + 0.6;
    resultPush("show_rest_cards: 1");
    advance(bill + 2);
    Watch w;
    w.add("cleared", [&] { return endReports > 0; });
    w.start();
    pushMessage(ET::OPENREST_SHARECARDS_NOTIFY, CMD::CMD_OPENREST_SHARECARDS_NOTIFY, "EvtOpenRestShareCards",
                "uin: 1002");
    w.run(8);
    EXPECT_NEAR(w.at("cleared"), 5, 0.01) << w.report();
    EXPECT_EQ(endReports, 1);
}

}  // namespace
}  // namespace rarov::test
