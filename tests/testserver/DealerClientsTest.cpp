// Several clients at the dealer's table, each with its own desk model: they sit and play the same
// hands, every push reaches all of them with the fingerprint each one's model checks, and each
// sees its own cards only (until a showdown); a client that only watches sees no hole cards.
#include "DealtDesk.h"

#include <set>

namespace rarov::testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;
constexpr std::int64_t kSecond = 20110043;
constexpr std::int64_t kWatcher = 20110044;

DealerOptions table() {
    DealerOptions o;
    o.seats = 6;
    o.seed = 11;
    o.playerUin = kPlayer;
    return o;
}

// The boards of the board pushes, in order, from the push `from` on.
std::vector<json> boards(const std::vector<Dealer::Push>& pushes, std::size_t from = 0) {
    std::vector<json> out;
    for (std::size_t i = from; i < pushes.size(); ++i)
        if (pushes[i].cmd == CMD::OPEN_SHARE_CARDS_EVT) out.push_back(pushes[i].message["share_cards"]);
    return out;
}

bool faceDown(const json& cards) {
    for (const auto& c : cards)
        if (c != -1) return false;
    return true;
}

// Every card that `pushes` show of a player other than `me`, where the hand was not shown down.
std::vector<std::string> othersCardsSeen(const std::vector<Dealer::Push>& pushes, std::int64_t me) {
    std::vector<std::string> seen;
    for (const auto& p : pushes) {
        const json& m = p.message;
        if (!m.contains("users")) continue;
        const bool runOut = p.cmd == CMD::OPEN_SHARE_CARDS_EVT && m.value("reverse_show_cards_order", 0) == 1;
        for (const auto& u : m["users"]) {
            if (u.value("uin", std::int64_t{0}) == me || !u.contains("cards") || faceDown(u["cards"])) continue;
            if (runOut || (p.cmd == CMD::RESULT_EVT && u.contains("max_cards"))) continue;
            seen.push_back("push " + std::to_string(p.cmd) + ": " + u.dump());
        }
    }
    return seen;
}

class DealerClientsTest : public DealtDesk {};

TEST_F(DealerClientsTest, TwoClientsPlayTheSameHandsAndEachSeesOnlyItsOwnCards) {
    deal(table());
    enterAndSit(2000);
    Other& second = addClient(kSecond);
    const std::size_t secondFrom = pushes.size();
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    ASSERT_TRUE(second.entered);
    // A bot gives up its seat before the next hand, so the second client finds one.
    ASSERT_TRUE(runUntil([&] { return dealer->table().freeSeat().has_value(); }, 60));
    ASSERT_EQ(
        sendAs(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", *dealer->table().freeSeat()}, {"carry_chips", 3000}})
            .ret,
        0);
    Other& watcher = addClient(kWatcher);
    watcher.plays = false;
    const std::size_t watcherFrom = pushes.size();
    ASSERT_EQ(sendAs(watcher, CMD::INPUT).ret, 0);

    playHands(12);
    ASSERT_EQ(dealer->handsFinished(), 12);
    EXPECT_EQ(dealer->clientsAtTable(), (std::vector<Dealer::ClientId>{kPlayer, kSecond, kWatcher}));

    // Everyone saw the same boards, and each one's model checked every push it got.
    ASSERT_FALSE(boards(second.pushes).empty());
    EXPECT_EQ(boards(second.pushes), boards(pushes, secondFrom));
    EXPECT_EQ(boards(watcher.pushes), boards(pushes, watcherFrom));
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
    EXPECT_EQ(failedIn(second.checks), 0u) << failuresIn(second.checks);
    EXPECT_EQ(failedIn(watcher.checks), 0u) << failuresIn(watcher.checks);
    EXPECT_GT(second.checks.size(), 50u);
    EXPECT_GT(watcher.checks.size(), 50u);

    // Both played: each saw the other's bets.
    EXPECT_GT(myActions, 5);
    EXPECT_GT(second.actions, 5);
    auto betsOf = [](const std::vector<Dealer::Push>& list, std::int64_t uin) {
        int n = 0;
        for (const auto& p : list)
            n += p.cmd == CMD::FOLLOW_RESPONSE_EVT && p.message["op_user"].value("uin", std::int64_t{0}) == uin;
        return n;
    };
    EXPECT_GT(betsOf(pushes, kSecond), 0);
    EXPECT_EQ(betsOf(pushes, kSecond), betsOf(second.pushes, kSecond));
    EXPECT_GT(betsOf(second.pushes, kPlayer), 0);
    const std::vector<Dealer::Push> sinceWatching(pushes.begin() + static_cast<std::ptrdiff_t>(watcherFrom),
                                                  pushes.end());
    EXPECT_EQ(betsOf(watcher.pushes, kSecond), betsOf(sinceWatching, kSecond));

    // Nobody saw another's cards before the showdown; the watcher saw none at all until then.
    EXPECT_EQ(othersCardsSeen(pushes, kPlayer), std::vector<std::string>{});
    EXPECT_EQ(othersCardsSeen(second.pushes, kSecond), std::vector<std::string>{});
    EXPECT_EQ(othersCardsSeen(watcher.pushes, kWatcher), std::vector<std::string>{});
    std::size_t ownCards = 0;
    for (const auto& p : second.pushes) {
        if (!p.message.contains("play_info")) continue;
        const json& info = p.message["play_info"];
        if (info.contains("cards")) {
            ++ownCards;
            EXPECT_FALSE(faceDown(info["cards"]));
        }
    }
    EXPECT_GT(ownCards, 10u) << "the second client's play_info carries its own cards";
    for (const auto& p : watcher.pushes) {
        if (!p.message.contains("play_info")) continue;
        EXPECT_FALSE(p.message["play_info"].contains("cards")) << p.cmd;
    }
}

// A seat that folded has dropped its cards: no later push of the hand lists any for it, to anyone,
// so the table does not show backs there again when the hands are turned.
TEST_F(DealerClientsTest, AFoldedSeatListsNoCardsForTheRestOfTheHand) {
    deal(table());
    enterAndSit(2000);
    Other& watcher = addClient(kWatcher);
    watcher.plays = false;
    ASSERT_EQ(sendAs(watcher, CMD::INPUT).ret, 0);
    playHands(8);
    ASSERT_EQ(dealer->handsFinished(), 8);

    for (const auto* list : {&pushes, &watcher.pushes}) {
        std::set<std::int64_t> folded;
        std::size_t foldsSeen = 0;
        for (const auto& p : *list) {
            if (p.cmd == CMD::GAME_STAR_EVT) folded.clear();
            if (p.cmd == CMD::GIVEUP_RESPONSE_EVT) {
                folded.insert(p.message["op_user"].value("uin", std::int64_t{0}));
                ++foldsSeen;
            }
            if (!p.message.contains("users")) continue;
            for (const auto& u : p.message["users"]) {
                if (folded.count(u.value("uin", std::int64_t{0}))) {
                    EXPECT_FALSE(u.contains("cards")) << "push " << p.cmd << ": " << u.dump();
                }
            }
        }
        EXPECT_GT(foldsSeen, 5u);
    }
}

TEST_F(DealerClientsTest, ALoginNamesItsClientAndAReturnFindsItsSeat) {
    deal(table());
    const auto byDigits = dealer->request(0, 0, CMD::CMD_VOK_USER_REG, {{"openid", "20110043"}});
    EXPECT_EQ(byDigits.message["uin"], kSecond);
    const auto byText = dealer->request(0, 0, CMD::CMD_VOK_USER_REG, {{"openid", "player-b"}});
    const std::int64_t textUin = byText.message["uin"];
    EXPECT_NE(textUin, kPlayer);
    EXPECT_NE(textUin, kSecond);
    EXPECT_EQ(dealer->request(0, 0, CMD::CMD_VOK_USER_REG, {{"openid", "player-b"}}).message["uin"], textUin);
    EXPECT_EQ(dealer->request(0, 0, CMD::CMD_VOK_USER_REG, json::object()).message["uin"], kPlayer);
    EXPECT_EQ(dealer->request(0, 0, CMD::CMD_VOK_USER_REG, {{"openid", "30000001"}}).message["uin"], kPlayer + 1001)
        << "a bot's uin is nobody's login";

    // The second client sits, its link drops, and its login and desk query find its seat again.
    Other& second = addClient(kSecond);
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    ASSERT_EQ(sendAs(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    EXPECT_EQ(dealer->client(kSecond)->gold, table().playerGold - 2000);
    dealer->linkClosed(kSecond);
    EXPECT_FALSE(dealer->client(kSecond)->linked);
    EXPECT_EQ(dealer->request(now, 0, CMD::CMD_VOK_USER_REG, {{"openid", "20110043"}}).message["uin"], kSecond);
    const auto query = sendAs(second, CMD::QUERY_DESK_ON_SHOW);
    ASSERT_EQ(query.ret, 0);
    EXPECT_TRUE(dealer->client(kSecond)->linked);
    EXPECT_EQ(dealer->table().seatOf(kSecond), 0);
    EXPECT_EQ(query.message["desk_chips"], 2000);
    EXPECT_FALSE(dealer->client(kPlayer)->atTable) << "the options' player is another client";
}

TEST_F(DealerClientsTest, AClientLeavingAfterItsAllInHandIsGoneForTheOthers) {
    DealerOptions o = table();
    o.seats = 3;
    o.botStyle = BotStyle::Passive;
    o.bots = 1;
    deal(o);
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 800}}).ret, 0);
    Other& second = addClient(kSecond);
    second.plays = false;
    ASSERT_EQ(sendAs(second, CMD::INPUT).ret, 0);
    ASSERT_EQ(sendAs(second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 2}, {"carry_chips", 2000}}).ret, 0);
    // The first hand: the player has the button and goes all in, then leaves the table.
    ASSERT_TRUE(runUntil([&] { return desk->getNextUin() == kPlayer; }, 60));
    ASSERT_EQ(send(CMD::FOLLOW, {{"chips", 800}}).ret, 0);
    ASSERT_EQ(send(CMD::EXIT).ret, 0);
    EXPECT_TRUE(dealer->table().seatOf(kPlayer)) << "the seat stays while its chips are in the hand";
    ASSERT_TRUE(runUntil([&] { return !dealer->table().seatOf(kPlayer); }, 400));
    int exits = 0;
    for (const auto& p : second.pushes)
        exits += p.cmd == CMD::EXIT_RESPONSE_EVT && p.message["op_user"]["uin"] == kPlayer;
    EXPECT_EQ(exits, 1) << "the others hear that the seat is gone";
    EXPECT_FALSE(second.desk->getUserByUin(kPlayer));
    EXPECT_EQ(failedIn(second.checks), 0u) << failuresIn(second.checks);
}

}  // namespace
}  // namespace rarov::testserver
