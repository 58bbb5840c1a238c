// The dealer's insurance room against the client's desk model: an all-in on the flop between the
// player and a bot from a stacked deck, the offer to the leader and the notice to a watcher, the
// purchases the server refuses, a delay, the time-out, the runs with and without the others'
// agreement, the river a turn's buyer must insure, and the pay-out of an insured out with every
// chip accounted for; then a long bots-only run in an insurance room.
#include <numeric>

#include "Cards.h"
#include "DealtDesk.h"

namespace rarov::testserver {
namespace {

using nlohmann::json;
using testcards::cards;

constexpr std::int64_t kPlayer = 20110042;
constexpr std::int64_t kWatcher = 20110043;
constexpr std::int64_t kStacks = 4000;  // the player's 2000 and the bot's

// Hand 0 of a table of three seats with the player at seat 0 (the button and small blind) and one
// bot at seat 1: the bot's cards, the player's, then the board.
std::vector<int> stackedDeck(const std::string& bot, const std::string& player, const std::string& board) {
    const auto b = cards(bot), p = cards(player), rest = cards(board);
    std::vector<int> deck;
    for (std::size_t i = 0; i < p.size(); ++i) {
        deck.push_back(b[i]);
        deck.push_back(p[i]);
    }
    deck.insert(deck.end(), rest.begin(), rest.end());
    for (int c = card::kFirst; c <= card::kLast; ++c)
        if (std::find(deck.begin(), deck.end(), c) == deck.end()) deck.push_back(c);
    return deck;
}

DealerOptions insuranceRoom(const std::string& turnAndRiver) {
    DealerOptions o;
    o.seats = 3;
    o.bots = 1;
    o.botStyle = BotStyle::Passive;
    o.playerUin = kPlayer;
    o.insurance = true;
    const auto deck = stackedDeck("Ks Kd", "8s 8d", "8h 4c 2d " + turnAndRiver);
    o.deck = [deck](int) { return deck; };
    return o;
}

std::vector<int> cardsOf(const json& list) {
    std::vector<int> out;
    for (const auto& c : list) out.push_back(c.get<int>());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<json> of(const std::vector<Dealer::Push>& pushes, int cmd) {
    std::vector<json> out;
    for (const auto& p : pushes)
        if (p.cmd == cmd) out.push_back(p.message);
    return out;
}

class DealerInsuranceTest : public DealtDesk {
protected:
    // The player pushes all in, the passive bot calls: the offer comes after the flop.
    void toTheOffer(DealerOptions o) {
        deal(std::move(o));
        allInRate = 1;
        enterAndSit(2000);
        ASSERT_TRUE(runUntil([&] { return dealer->openDecision().has_value(); }, 200));
        order = dealer->openDecision()->orderId;
    }

    std::int64_t stacks() const {
        std::int64_t total = 0;
        for (int s = 0; s < dealer->table().seatCount(); ++s) total += dealer->table().seat(s).stack;
        return total;
    }

    // A reply as the server's link would send it: every field one of the schema's.
    void expectPacks(int cmd, const json& message) {
        const std::string* name = serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
        ASSERT_TRUE(name) << cmd;
        auto msg = test::shippedSchema().newMessage(*name);
        ASSERT_TRUE(msg);
        EXPECT_TRUE(serializer->packPB(*msg, message)) << *name << ": " << message.dump();
    }

    std::int64_t order = 0;
};

TEST_F(DealerInsuranceTest, TheOfferGoesToTheLeaderAndTheNoticeToTheOthers) {
    deal(insuranceRoom("3s 5h"));
    Other& watcher = addClient(kWatcher);
    ASSERT_EQ(sendAs(watcher, CMD::INPUT).ret, 0);
    allInRate = 1;
    // The module manager gives the new desk its game type; the odds rows are by game type.
    desk->setGameType(dealer->kind().gameType);
    enterAndSit(2000);
    // The enter push names the room and its odds table, as the client reads them.
    EXPECT_EQ(desk->getInsurance(), 1);
    EXPECT_EQ(desk->getOddsByOuts(2), 16);
    ASSERT_TRUE(runUntil([&] { return dealer->openDecision().has_value(); }, 200));

    const auto offers = of(pushes, CMD::CMD_INRSURANCE_ORDER_INFO);
    ASSERT_EQ(offers.size(), 1u);
    const json& o = offers[0];
    EXPECT_EQ(o["ahead_uid"], kPlayer);
    EXPECT_EQ(cardsOf(o["outs_cards_list"]), cardsOf(json(cards("Kh Kc"))));
    EXPECT_TRUE(o["equal_outs_list"].empty());
    EXPECT_EQ(o["pot_chips_list"], json::array({kStacks}));
    EXPECT_EQ(o["claim_odds"], 16);
    EXPECT_EQ(o["max_buy_gold"], 250) << "a sixteenth of the pot";
    EXPECT_EQ(o["bet_chips"], 2000);
    EXPECT_EQ(o["delay_time"], 25);
    EXPECT_EQ(o["delay_left_count"], 3);
    EXPECT_EQ(o["risk_type"], 3) << "an insurance room without runs offers insurance at once";
    ASSERT_EQ(o["users"].size(), 2u);
    for (const auto& u : o["users"]) {
        EXPECT_EQ(u["cards"].size(), 2u);
        EXPECT_EQ(u["outs_num"], u["uin"] == kPlayer ? 0 : 2);
    }
    EXPECT_TRUE(of(pushes, CMD::CMD_LING_XIAN_INSURANCE).empty()) << "the leader gets the offer alone";

    EXPECT_EQ(of(watcher.pushes, CMD::CMD_INRSURANCE_ORDER_INFO).size(), 1u);
    const auto notices = of(watcher.pushes, CMD::CMD_LING_XIAN_INSURANCE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["delay_time"], 25);
    EXPECT_EQ(notices[0]["users"], o["users"]);
    // Both clients' insurance stores hold the offer as the panels read it.
    for (const cache::Desk* d : {desk.get(), watcher.desk.get()}) {
        const auto info = d->getRiskNormalInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->ahead_uid, kPlayer);
        EXPECT_EQ(info->only_Out_list.size(), 2u);
        EXPECT_EQ(info->pot_chips_list, std::vector<std::int64_t>{kStacks});
        EXPECT_EQ(info->ahead_mynick, "desktop");
    }

    // Only the leader answers, and only the open order.
    EXPECT_EQ(sendAs(watcher, CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 0}, {"order_id", o["order_id"]}}).ret,
              Dealer::NOT_LEADER);
    EXPECT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 0}, {"order_id", 999}}).ret, Dealer::NO_DECISION);
    EXPECT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 2}, {"order_id", o["order_id"]}}).ret,
              Dealer::NO_SUCH_WAY)
        << "no runs in this room";
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(DealerInsuranceTest, ThePurchaseIsTheServersOwnFigures) {
    toTheOffer(insuranceRoom("3s 5h"));
    struct Bad {
        const char* name;
        json body;
        int ret;
    };
    const auto outs = cards("Kh Kc");
    const Bad bad[] = {
        {"a premium above the range", {{"order_gold", 251}, {"buy_cards", outs}}, Dealer::PREMIUM_RANGE},
        {"one out, above its own range", {{"order_gold", 134}, {"buy_cards", cards("Kh")}}, Dealer::PREMIUM_RANGE},
        {"no premium", {{"order_gold", 0}, {"buy_cards", outs}}, Dealer::PREMIUM_RANGE},
        {"a card that is no out", {{"order_gold", 100}, {"buy_cards", cards("Kh As")}}, Dealer::NOT_OUTS},
        {"an out twice", {{"order_gold", 100}, {"buy_cards", cards("Kh Kh")}}, Dealer::NOT_OUTS},
        {"no outs", {{"order_gold", 100}, {"buy_cards", json::array()}}, Dealer::NOT_OUTS},
    };
    for (const auto& b : bad) {
        json body = b.body;
        body["order_id"] = order;
        body["bought"] = true;
        body["claim_gold"] = 999999;
        EXPECT_EQ(send(CMD::CMD_BUY_INSURANCE, body).ret, b.ret) << b.name;
        EXPECT_TRUE(dealer->openDecision()) << b.name << ": the decision stays open";
    }
    EXPECT_TRUE(of(pushes, CMD::CMD_NOTIFY_BUY_INSURANCE).empty());

    // The client's pay-out and system cover are not taken: the pay-out is the premium by the odds.
    ASSERT_EQ(send(CMD::CMD_BUY_INSURANCE, {{"order_id", order},
                                            {"order_gold", 133},
                                            {"bought", true},
                                            {"buy_cards", cards("Kh")},
                                            {"claim_gold", 999999},
                                            {"system_back", 5000}})
                  .ret,
              0);
    const auto bought = of(pushes, CMD::CMD_NOTIFY_BUY_INSURANCE);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["uin"], kPlayer);
    EXPECT_EQ(bought[0]["bought"], 1);
    EXPECT_EQ(bought[0]["order_gold"], 133);
    EXPECT_EQ(bought[0]["payout_money64"], 133 * 30);
    ASSERT_TRUE(desk->getBuyInsuranceInfo());
    EXPECT_EQ(desk->getBuyInsuranceInfo()->payout_money64, 133 * 30);
    EXPECT_FALSE(dealer->openDecision());
    EXPECT_EQ(send(CMD::CMD_BUY_INSURANCE, {{"order_id", order}, {"order_gold", 1}, {"bought", true}}).ret,
              Dealer::NO_DECISION)
        << "one purchase an order";
}

TEST_F(DealerInsuranceTest, ADelayRestartsTheCountdownAndTheTimeOutDealsOn) {
    toTheOffer(insuranceRoom("3s 5h"));
    const double deadline = dealer->openDecision()->deadline;
    const auto gold = dealer->client(kPlayer)->gold;
    ASSERT_EQ(send(CMD::CMD_USER_INSURANCE_DELAY_REQ, {{"order_id", order}}).ret, 0);
    const auto delays = of(pushes, CMD::CMD_USER_INSURANCE_DELAY_NOTIFY);
    ASSERT_EQ(delays.size(), 1u);
    const int left = static_cast<int>(std::ceil(deadline - 1 - now)) + 30;
    EXPECT_EQ(delays[0]["left_time"], left);
    EXPECT_EQ(delays[0]["left_count"], 2);
    EXPECT_EQ(dealer->client(kPlayer)->diamonds, 119) << "the first delay costs the list's first price";
    EXPECT_EQ(dealer->client(kPlayer)->gold, gold);

    // Past the first deadline the decision still stands; past the new one it times out.
    playing = false;
    runUntil([] { return false; }, deadline + 0.5);
    EXPECT_TRUE(dealer->openDecision());
    EXPECT_TRUE(of(pushes, CMD::CMD_RISKCONTROLTIMEOUT_NOTIFY).empty());
    const std::size_t boards = of(pushes, CMD::OPEN_SHARE_CARDS_EVT).size();
    ASSERT_TRUE(runUntil([&] { return !of(pushes, CMD::CMD_RISKCONTROLTIMEOUT_NOTIFY).empty(); }, now + 40));
    EXPECT_NEAR(now, dealer->options().insuranceDelay + deadline, 1.5);
    // The hand goes on to the turn.
    ASSERT_TRUE(runUntil([&] { return of(pushes, CMD::OPEN_SHARE_CARDS_EVT).size() > boards; }, now + 10));
    EXPECT_EQ(of(pushes, CMD::OPEN_SHARE_CARDS_EVT).back()["share_cards"].size(), 4u);
    EXPECT_EQ(send(CMD::CMD_USER_INSURANCE_DELAY_REQ, {{"order_id", order}}).ret, Dealer::NO_DECISION);
}

TEST_F(DealerInsuranceTest, DelaysRunOutAndCostMoreEachTime) {
    toTheOffer(insuranceRoom("3s 5h"));
    for (int price = 1; price <= 3; ++price) {
        const auto before = dealer->client(kPlayer)->diamonds;
        ASSERT_EQ(send(CMD::CMD_USER_INSURANCE_DELAY_REQ, {{"order_id", order}}).ret, 0);
        EXPECT_EQ(dealer->client(kPlayer)->diamonds, before - price);
    }
    EXPECT_EQ(send(CMD::CMD_USER_INSURANCE_DELAY_REQ, {{"order_id", order}}).ret, Dealer::NO_DELAY);
    EXPECT_EQ(of(pushes, CMD::CMD_USER_INSURANCE_DELAY_NOTIFY).back()["left_count"], 0);
}

// The turn and river, the premium on both outs, and what the player ends with.
struct Insured {
    const char* name;
    const char* turnAndRiver;
    std::int64_t premium;
    std::int64_t paid;
    // Still ahead on the river, the buyer must insure it: the time-out buys the least premium.
    std::int64_t riverPremium;
    std::int64_t playerEnds;
};

class InsuredHandTest : public DealerInsuranceTest, public ::testing::WithParamInterface<Insured> {};

TEST_P(InsuredHandTest, AnInsuredOutPaysByTheOddsAndEveryChipIsAccountedFor) {
    const Insured& c = GetParam();
    toTheOffer(insuranceRoom(c.turnAndRiver));
    ASSERT_EQ(send(CMD::CMD_BUY_INSURANCE,
                   {{"order_id", order}, {"order_gold", c.premium}, {"bought", true}, {"buy_cards", cards("Kh Kc")}})
                  .ret,
              0);
    // The player lets any river decision of its own time out.
    playing = false;
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, now + 200));
    const json& r = results.back();
    EXPECT_EQ(r["risk_type"], 3);
    std::vector<json> mine;
    for (const auto& claim : r["claim_list"])
        if (claim["uin"] == kPlayer) mine.push_back(claim);
    ASSERT_EQ(mine.size(), c.riverPremium > 0 ? 2u : 1u);
    EXPECT_EQ(mine[0]["claim_gold"], c.paid);
    EXPECT_EQ(mine[0]["deduct_gold"], c.premium);
    EXPECT_EQ(mine[0]["insurance_round"], 1);
    EXPECT_EQ(mine[0]["pot_chips"], kStacks);
    if (c.riverPremium > 0) {
        EXPECT_EQ(mine[1]["claim_gold"], 0);
        EXPECT_EQ(mine[1]["deduct_gold"], c.riverPremium);
        EXPECT_EQ(mine[1]["insurance_round"], 2);
    }

    const auto seat = dealer->table().seatOf(kPlayer);
    ASSERT_TRUE(seat);
    EXPECT_EQ(dealer->table().seat(*seat).stack, c.playerEnds);
    for (const auto& u : r["users"])
        if (u["uin"] == kPlayer) {
            EXPECT_EQ(u["chips"], c.playerEnds);
        }
    // The client's model takes the stacks the insurance left, so the next hand's checks hold.
    ASSERT_TRUE(desk->getUserByUin(kPlayer));
    EXPECT_EQ(desk->getUserByUin(kPlayer)->chips, c.playerEnds);
    // The stacks and the house's side of the insurance hold every chip the table began with.
    EXPECT_EQ(stacks() + dealer->ledger().house(), kStacks);
    std::int64_t net = 0;
    for (const auto& n : r["net_profits"]) net += n["chips"].get<std::int64_t>();
    EXPECT_EQ(net, -dealer->ledger().house()) << "the players' results and the house's balance";

    // The books: the page's insurance and the detail of the decision.
    const auto page = send(CMD::CMD_GAME_LAST_RECORD, {{"hands_index", 1}, {"hand_type", 0}});
    ASSERT_EQ(page.ret, 0);
    EXPECT_EQ(page.message["risk_deal"], 1);
    for (const auto& row : page.message["record_list"])
        if (row["uin"] == kPlayer) {
            EXPECT_EQ(row["insurance_num"], c.paid - c.premium - c.riverPremium);
            EXPECT_EQ(row["chips"], c.playerEnds - 2000);
        }
    const auto detail = send(CMD::CMD_RISK_DETAIL_REQ, {{"hand_id", page.message["hand_id"]}, {"round_id", 1}});
    ASSERT_EQ(detail.ret, 0);
    expectPacks(CMD::CMD_RISK_DETAIL_REQ, detail.message);
    expectPacks(CMD::CMD_GAME_LAST_RECORD, page.message);
    const json& first = detail.message["insurance_detail"][0];
    EXPECT_EQ(first["risk_round"], 1);
    EXPECT_EQ(first["is_bomb"], c.paid > 0);
    EXPECT_EQ(first["order_gold"], c.premium);
    // The policy's pay-out (two outs at 16 to 1), also when no out came.
    EXPECT_EQ(first["claim_gold"], c.premium * 16);
    EXPECT_EQ(first["ahead_openid"], std::to_string(kPlayer));
    EXPECT_EQ(cardsOf(first["buy_cards"]), cardsOf(json(cards("Kh Kc"))));
    EXPECT_EQ(detail.message["users"].size(), 2u);
    if (c.riverPremium > 0) {
        ASSERT_EQ(detail.message["insurance_detail"].size(), 2u);
        const json& forced = detail.message["insurance_detail"][1];
        EXPECT_EQ(forced["order_gold"], c.riverPremium);
        EXPECT_EQ(forced["action_type"], GameConstants::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO)
            << "the clock bought it";
    }
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

INSTANTIATE_TEST_SUITE_P(
    Turns, InsuredHandTest,
    ::testing::Values(
        // The king comes: the bot's set wins the pot; the insurance pays 16 to 1 and keeps the premium.
        Insured{"out", "Kh 5h", 250, 4000, 0, 3750},
        // A blank: the set wins the pot and pays both premiums, the river's the least that pays
        // back the turn's (100 / 16, rounded up).
        Insured{"blank", "3s 5h", 100, 0, 7, 3893}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DealerInsuranceTest, TheLeaderRunsTheBoardTwice) {
    DealerOptions o = insuranceRoom("3s 5h");
    o.runs = true;
    toTheOffer(std::move(o));
    EXPECT_EQ(of(pushes, CMD::CMD_INRSURANCE_ORDER_INFO).back()["risk_type"], 0) << "insurance or runs: a choice";
    ASSERT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 2}, {"order_id", order}}).ret, 0);
    EXPECT_EQ(of(pushes, CMD::CMD_USER_INSURANCE_TYPE_NOTIFY).back()["type"], 2);
    EXPECT_EQ(send(CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ,
                   {{"type", 2}, {"divide_count", 100}, {"multicard_count", 4}, {"order_id", order}})
                  .ret,
              Dealer::NO_SUCH_WAY);
    ASSERT_EQ(send(CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ,
                   {{"type", 2}, {"divide_count", 100}, {"multicard_count", 2}, {"order_id", order}})
                  .ret,
              0);
    EXPECT_EQ(of(pushes, CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY).back()["multicard_count"], 2);
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, now + 50));
    const json& r = results.back();
    EXPECT_EQ(r["risk_type"], 2);
    ASSERT_EQ(r["multi_share_cards"].size(), 2u);
    ASSERT_EQ(r["result"].size(), 2u);
    std::int64_t paid = 0;
    const auto flop = cards("8h 4c 2d");
    for (std::size_t k = 0; k < 2; ++k) {
        const json& run = r["multi_share_cards"][k];
        EXPECT_EQ(run["share_card"].size(), 2u);
        // Each run's half of the pot goes to the best hand on that run's board.
        std::vector<int> board = flop;
        for (const auto& c : run["share_card"]) board.push_back(c.get<int>());
        auto score = [&](const char* hole) {
            std::vector<int> all = cards(hole);
            all.insert(all.end(), board.begin(), board.end());
            return evaluate(all).score;
        };
        const bool kings = score("Ks Kd") > score("8s 8d");
        const json& pot = r["result"][k];
        EXPECT_EQ(pot["chips"], kStacks / 2);
        ASSERT_EQ(pot["settle"].size(), 1u);
        EXPECT_EQ(pot["settle"][0]["uin"] == kPlayer, !kings) << "run " << k + 1;
        EXPECT_EQ(run["winners"], json::array({pot["settle"][0]["uin"]}));
        paid += pot["chips"].get<std::int64_t>();
    }
    EXPECT_EQ(paid, kStacks);
    EXPECT_EQ(stacks(), kStacks);
    for (const auto& u : r["users"])
        if (u.contains("multi_cards")) {
            EXPECT_EQ(u["multi_cards"].size(), 2u);
        }
    // The record keeps the runs and what each gave.
    const auto page = send(CMD::CMD_GAME_LAST_RECORD, {{"hands_index", 1}, {"hand_type", 0}});
    EXPECT_EQ(page.message["record_list"][0]["multi_share_cards"].size(), 2u);
    const auto detail = send(CMD::CMD_RISK_DETAIL_REQ, {{"hand_id", page.message["hand_id"]}});
    expectPacks(CMD::CMD_RISK_DETAIL_REQ, detail.message);
    ASSERT_EQ(detail.message["divide_multi_detail"].size(), 1u);
    EXPECT_EQ(send(CMD::CMD_RISK_DETAIL_REQ, {{"hand_id", 1}}).ret, HandLedger::NO_SUCH_HAND);
    EXPECT_EQ(detail.message["divide_multi_detail"][0]["multi_settle"].size(), 2u);
}

// A passive bot refuses runs, the others agree; without an answer the proposal's timer refuses.
struct Agreement {
    const char* name;
    BotStyle bot;
    double think;
    bool agreed;
    double answeredAfter;  // seconds after the proposal, about
};

class RunsAgreementTest : public DealerInsuranceTest, public ::testing::WithParamInterface<Agreement> {};

TEST_P(RunsAgreementTest, TheOthersAnswerTheRunsWhileTheCountdownStands) {
    const Agreement& c = GetParam();
    DealerOptions o = insuranceRoom("3s 5h");
    o.runs = true;
    o.runsAgree = true;
    o.runsAgreeTime = 4;
    o.botStyle = c.bot;
    o.think = c.think;
    toTheOffer(std::move(o));
    ASSERT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 2}, {"order_id", order}}).ret, 0);
    const double left = dealer->openDecision()->deadline - 1 - now;
    const json proposal = {{"type", 2}, {"divide_count", 100}, {"multicard_count", 3}, {"order_id", order}};
    ASSERT_EQ(send(CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ, proposal).ret, 0);
    const double proposed = now;
    const auto asked = of(pushes, CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["enable_confirm_multicard"], 1);
    EXPECT_EQ(asked[0]["timer"], 4);
    EXPECT_EQ(asked[0]["multicard_count"], 3);
    // While the others answer the leader waits, and only those asked answer.
    EXPECT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 0}, {"order_id", order}}).ret,
              Dealer::AWAITING_AGREEMENT);
    EXPECT_EQ(send(CMD::CMD_USER_AGREED_DIVIDE_REQ, {{"type", 2}, {"order_id", order}, {"is_agree", 1}}).ret,
              Dealer::NOT_ASKED);

    playing = false;
    ASSERT_TRUE(runUntil([&] { return !of(pushes, CMD::CMD_USER_AGREED_DIVIDE_NOTIFY).empty(); }, now + 30));
    EXPECT_NEAR(now - proposed, c.answeredAfter, 0.6);
    const json answer = of(pushes, CMD::CMD_USER_AGREED_DIVIDE_NOTIFY).back();
    EXPECT_EQ(answer["is_agree"], c.agreed ? 1 : 0);
    EXPECT_EQ(answer["type"], 2);
    if (c.agreed) {
        EXPECT_FALSE(dealer->openDecision());
        ASSERT_TRUE(runUntil([&] { return !results.empty(); }, now + 60));
        EXPECT_EQ(results.back()["multi_share_cards"].size(), 3u);
        EXPECT_EQ(stacks(), kStacks);
        return;
    }
    // Refused: the leader decides again with the time that was left when the countdown stopped.
    EXPECT_EQ(answer["left_time"], static_cast<int>(std::ceil(left)));
    ASSERT_TRUE(dealer->openDecision());
    EXPECT_NEAR(dealer->openDecision()->deadline - 1 - now, left, 0.01);
    ASSERT_EQ(send(CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 0}, {"order_id", order}}).ret, 0);
    EXPECT_FALSE(dealer->openDecision());
}

INSTANTIATE_TEST_SUITE_P(Answers, RunsAgreementTest,
                         ::testing::Values(Agreement{"refused", BotStyle::Passive, 1.0, false, 1.0},
                                           Agreement{"agreed", BotStyle::Aggressive, 1.0, true, 1.0},
                                           Agreement{"unanswered", BotStyle::Passive, 8.0, false, 5.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bot offered the choice tells the table what it chose a thinking time before it buys or
// proposes, so the others see the choice and can look at its panel.
TEST_F(DealerInsuranceTest, ABotLeaderAnnouncesItsChoiceBeforeItActs) {
    int acted = 0;
    for (std::uint32_t seed = 1; seed <= 24 && acted < 2; ++seed) {
        SCOPED_TRACE(seed);
        if (seed > 1) {
            TearDown();
            SetUp();
            pushes.clear();
            results.clear();
        }
        DealerOptions o = insuranceRoom("");
        // The bot's kings lead the player's eights on a queen-high flop.
        const auto deck = stackedDeck("Ks Kd", "8s 8d", "Qh 4c 2d 3s 5h");
        o.deck = [deck](int) { return deck; };
        o.runs = true;
        o.seed = seed;
        const double think = o.think;
        deal(std::move(o));
        allInRate = 1;
        enterAndSit(2000);
        // When each push came.
        std::vector<double> at;
        runUntil(
            [&] {
                while (at.size() < pushes.size()) at.push_back(now);
                return !results.empty();
            },
            300);
        std::optional<double> choiceAt;
        int type = -1;
        for (std::size_t i = 0; i < pushes.size() && i < at.size(); ++i) {
            const auto& p = pushes[i];
            if (p.cmd == CMD::CMD_USER_INSURANCE_TYPE_NOTIFY) {
                type = p.message["type"].get<int>();
                choiceAt = at[i];
            }
            const bool act = (p.cmd == CMD::CMD_NOTIFY_BUY_INSURANCE && p.message["bought"] == 1) ||
                             p.cmd == CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY;
            if (!act) continue;
            ASSERT_TRUE(choiceAt) << "acted without saying what it chose";
            EXPECT_EQ(type, p.cmd == CMD::CMD_NOTIFY_BUY_INSURANCE ? 3 : 2);
            EXPECT_NEAR(at[i] - *choiceAt, think, 0.1);
            ++acted;
            break;
        }
    }
    EXPECT_GE(acted, 2) << "no seed made the bot insure or run";
}

TEST_F(DealerInsuranceTest, TheTurnsBuyerMustInsureEveryOutOnTheRiver) {
    toTheOffer(insuranceRoom("3s 5h"));
    ASSERT_EQ(send(CMD::CMD_BUY_INSURANCE,
                   {{"order_id", order}, {"order_gold", 100}, {"bought", true}, {"buy_cards", cards("Kh Kc")}})
                  .ret,
              0);
    ASSERT_TRUE(runUntil([&] { return dealer->openDecision() && dealer->openDecision()->orderId != order; }, now + 60));
    const std::int64_t river = dealer->openDecision()->orderId;
    const json offer = of(pushes, CMD::CMD_INRSURANCE_ORDER_INFO).back();
    EXPECT_EQ(offer["buy_all_outs"], 1);
    EXPECT_EQ(offer["min_buy_gold"], 7) << "what pays back the turn's 100 at 16 to 1";
    EXPECT_EQ(offer["risk_type"], 3);
    struct Bad {
        const char* name;
        int cmd;
        json body;
    };
    const Bad bad[] = {
        {"not buying", CMD::CMD_BUY_INSURANCE, {{"bought", 0}}},
        {"one out", CMD::CMD_BUY_INSURANCE, {{"bought", 1}, {"order_gold", 7}, {"buy_cards", cards("Kh")}}},
        {"below the least", CMD::CMD_BUY_INSURANCE, {{"bought", 1}, {"order_gold", 6}, {"buy_cards", cards("Kh Kc")}}},
        {"deal now", CMD::CMD_USER_INSURANCE_TYPE_REQ, {{"type", 0}}},
    };
    for (const auto& b : bad) {
        json body = b.body;
        body["order_id"] = river;
        EXPECT_EQ(send(b.cmd, body).ret, Dealer::MUST_BUY) << b.name;
        EXPECT_TRUE(dealer->openDecision()) << b.name;
    }
    ASSERT_EQ(send(CMD::CMD_BUY_INSURANCE,
                   {{"order_id", river}, {"order_gold", 9}, {"bought", 1}, {"buy_cards", cards("Kc Kh")}})
                  .ret,
              0);
    EXPECT_EQ(of(pushes, CMD::CMD_NOTIFY_BUY_INSURANCE).back()["payout_money64"], 9 * 16);
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, now + 60));
    EXPECT_EQ(stacks() + dealer->ledger().house(), kStacks);
}

struct BotsOnly {
    const char* name;
    const char* kind;
    bool agree;  // the others must agree to runs
    int hands;
    int decisions, bought, paid, runs;  // at least
};

class BotsOnlyInsuranceTest : public DealerInsuranceTest, public ::testing::WithParamInterface<BotsOnly> {};

TEST_P(BotsOnlyInsuranceTest, LongRunsKeepEveryChip) {
    const int hands = GetParam().hands;
    DealerOptions o;
    o.kind = *tableKindFromName(GetParam().kind);
    o.seats = 6;
    o.bots = 6;
    o.botStyle = BotStyle::Mixed;
    o.seed = 31;
    o.dealWithoutPlayer = true;
    o.insurance = true;
    o.runs = true;
    o.runsAgree = GetParam().agree;
    o.hands = hands;
    o.buyIn = 400;
    o.churn = 0.1;
    deal(o);
    runUntil([&] { return dealer->handsFinished() >= hands; }, 1e6);
    ASSERT_EQ(dealer->handsFinished(), hands);
    const HandLedger& books = dealer->ledger();
    int decisions = 0, bought = 0, paid = 0, runs = 0;
    for (int i = 1; i <= books.handCount(); ++i) {
        const auto* h = books.hand(i);
        std::int64_t won = 0, net = 0, insured = 0;
        for (const auto& s : h->seats) {
            won += s.won;
            net += s.won - s.put;
            insured += s.insurance;
        }
        EXPECT_EQ(won, h->pot) << "hand " << i;
        EXPECT_EQ(net, 0) << "hand " << i << ": the pots pay what was put in";
        std::int64_t house = 0;
        for (const auto& r : h->risks) {
            ++decisions;
            bought += r.premium > 0;
            paid += r.bomb;
            runs += !r.runs.empty();
            house += r.collected - r.paid;
            EXPECT_LE(r.collected, r.premium);
        }
        EXPECT_EQ(insured, -house) << "hand " << i << ": the insurance's side";
    }
    EXPECT_GE(decisions, GetParam().decisions);
    EXPECT_GE(bought, GetParam().bought);
    EXPECT_GE(paid, GetParam().paid);
    EXPECT_GE(runs, GetParam().runs);
    // Every seat holds what its books say, and the results and the house sum to nothing.
    for (int s = 0; s < dealer->table().seatCount(); ++s) {
        const auto& st = dealer->table().seat(s);
        if (!st.occupied()) continue;
        const auto* a = books.account(st.uin);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->chips(), st.stack) << st.nick;
    }
}

// Omaha's spots cost far more to weigh: fewer hands of them.
INSTANTIATE_TEST_SUITE_P(Kinds, BotsOnlyInsuranceTest,
                         ::testing::Values(BotsOnly{"holdem", "holdem", false, 300, 20, 5, 1, 1},
                                           BotsOnly{"holdem_runs_agreed", "holdem", true, 300, 20, 5, 1, 1},
                                           BotsOnly{"omaha", "omaha", false, 25, 3, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::testserver
