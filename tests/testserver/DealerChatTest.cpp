// Chat and expressions at the dealer's table: a line goes to the whole table, the sender
// included, as the server knows the sender; an expression goes to the whole table; the switch
// that keeps watchers quiet; the bots' rare lines, which leave the hands as the seed deals them;
// and the requests refused while the straddle is asked for.
#include "DealtDesk.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

constexpr std::int64_t kPlayer = 20110042;
constexpr std::int64_t kSecond = 20110043;
constexpr std::int64_t kWatcher = 20110044;

// Four seats and one bot. The tests seat clients at 0 and 2, find the bot at 1, and leave the
// watcher without a seat.
DealerOptions threeSeats() {
    DealerOptions o;
    o.seats = 4;
    o.bots = 1;
    o.botStyle = BotStyle::Passive;
    o.playerUin = kPlayer;
    return o;
}

// Copies the matching messages in the order they came, so back() is the latest one and the copies
// stay good while the push list grows.
std::vector<json> of(const std::vector<Dealer::Push>& pushes, int cmd) {
    std::vector<json> out;
    for (const auto& p : pushes)
        if (p.cmd == cmd) out.push_back(p.message);
    return out;
}

class DealerChatTest : public DealtDesk {
protected:
    // The player and a second client seated, a third watching.
    void seatTwoAndAWatcher(DealerOptions o) {
        // The table has to exist before anyone can enter it, and each client must enter with INPUT
        // before it asks for a seat.
        deal(o);
        playing = false;
        ASSERT_EQ(send(CMD::INPUT).ret, 0);
        ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
        // The pointer is still used after the next addClient call, so it relies on clients keeping
        // their address as more are added.
        second = &addClient(kSecond);
        second->plays = false;
        ASSERT_EQ(sendAs(*second, CMD::INPUT).ret, 0);
        ASSERT_EQ(sendAs(*second, CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 2}, {"carry_chips", 2000}}).ret, 0);
        // The watcher enters but never asks for a seat, which is all that sets it apart from the
        // second client here.
        watcher = &addClient(kWatcher);
        watcher->plays = false;
        ASSERT_EQ(sendAs(*watcher, CMD::INPUT).ret, 0);
    }
    // Neither pointer owns its client, and both stay null until seatTwoAndAWatcher has run; a test
    // that deals its own table must not use them.
    Other* second = nullptr;
    Other* watcher = nullptr;
};

TEST_F(DealerChatTest, ALineGoesToTheWholeTableTheSenderIncluded) {
    seatTwoAndAWatcher(threeSeats());
    // The request's own claims of who speaks count for nothing.
    const auto said = sendAs(
        *second, CMD::CHAT, {{"content_type", GC::CHAT_CONTENT_TYPE::TEXT}, {"content", "hello table"}, {"op_uin", 1}});
    ASSERT_EQ(said.ret, 0);
    // The lists are those of the player, the sender and the watcher. Each must hold exactly one
    // notice, so a doubled line fails as well as a lost one.
    for (const auto* list : {&pushes, &second->pushes, &watcher->pushes}) {
        const auto lines = of(*list, CMD::CHAT_NOTICE_EVT);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["op_uin"], kSecond);
        EXPECT_EQ(lines[0]["content"], "hello table");
        EXPECT_EQ(lines[0]["content_type"], GC::CHAT_CONTENT_TYPE::TEXT);
        EXPECT_EQ(lines[0]["nick"], dealer->client(kSecond)->nick);
    }
    // A watcher may chat too unless the table says otherwise; a multi-byte line of 120 characters
    // is not too long.
    std::string long120;
    // Each step adds two bytes that form one UTF-8 character: 240 bytes but 120 characters, so a
    // limit counted in bytes would show up here.
    for (int i = 0; i < 120; ++i) long120 += "\xC3\xA9";
    EXPECT_EQ(sendAs(*watcher, CMD::CHAT, {{"content_type", 2}, {"content", long120}}).ret, 0);
    EXPECT_EQ(of(second->pushes, CMD::CHAT_NOTICE_EVT).back()["op_uin"], kWatcher);

    // Counted after the watcher's accepted line, which added a push of its own.
    const std::size_t before = pushes.size();
    EXPECT_EQ(send(CMD::CHAT, {{"content_type", 2}, {"content", ""}}).ret, Dealer::BAD_CHAT);
    // One more character makes 121, the first length over the limit; the sender is seated, so only
    // the content can be the reason.
    EXPECT_EQ(send(CMD::CHAT, {{"content_type", 2}, {"content", long120 + "!"}}).ret, Dealer::BAD_CHAT);
    EXPECT_EQ(send(CMD::CHAT, {{"content_type", 9}, {"content", "hi"}}).ret, Dealer::BAD_CHAT);
    EXPECT_EQ(pushes.size(), before) << "a refused line reaches nobody";
    EXPECT_EQ(failedIn(second->checks), 0u) << failuresIn(second->checks);
}

TEST_F(DealerChatTest, AnExpressionGoesToTheWholeTableFromASeatToASeat) {
    seatTwoAndAWatcher(threeSeats());
    // The bot's uin is read from the table instead of being written down, since the dealer hands
    // it out.
    const std::int64_t bot = dealer->table().seat(1).uin;
    ASSERT_EQ(send(CMD::CMD_INTERACT_PHIZ, {{"to_uin", bot}, {"expression_id", 4}}).ret, 0);
    for (const auto* list : {&pushes, &second->pushes, &watcher->pushes}) {
        const auto thrown = of(*list, CMD::CMD_INTERACT_PHIZ_NTF);
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_EQ(thrown[0]["from_uin"], kPlayer);
        EXPECT_EQ(thrown[0]["to_uin"], bot);
        EXPECT_EQ(thrown[0]["expression_id"], 4);
        EXPECT_EQ(thrown[0]["from_openid"], std::to_string(kPlayer));
    }
    EXPECT_EQ(send(CMD::CMD_INTERACT_PHIZ, {{"to_uin", kWatcher}, {"expression_id", 4}}).ret, Dealer::NO_SUCH_PLAYER)
        << "the watcher has no seat to throw at";
    // 11 and 0 lie outside the accepted numbers, while the target is the same bot that was
    // accepted above, so the number alone is refused.
    EXPECT_EQ(send(CMD::CMD_INTERACT_PHIZ, {{"to_uin", bot}, {"expression_id", 11}}).ret, Dealer::NO_SUCH_EXPRESSION);
    EXPECT_EQ(send(CMD::CMD_INTERACT_PHIZ, {{"to_uin", bot}, {"expression_id", 0}}).ret, Dealer::NO_SUCH_EXPRESSION);
    EXPECT_EQ(sendAs(*watcher, CMD::CMD_INTERACT_PHIZ, {{"to_uin", bot}, {"expression_id", 1}}).ret,
              Dealer::NOT_SEATED);
    // Still the one from the first throw: none of the four refused requests sent the player a
    // notice.
    EXPECT_EQ(of(pushes, CMD::CMD_INTERACT_PHIZ_NTF).size(), 1u);
}

TEST_F(DealerChatTest, TheSwitchKeepsWatchersQuiet) {
    DealerOptions o = threeSeats();
    // Must be set before seatTwoAndAWatcher, which passes the options to deal.
    o.spectatorChat = false;
    seatTwoAndAWatcher(o);
    EXPECT_EQ(dealer->loginReply(kWatcher)["viewer_chat_config"], 0);
    EXPECT_EQ(sendAs(*watcher, CMD::CHAT, {{"content_type", 2}, {"content", "hi"}}).ret, Dealer::NO_SPECTATOR_CHAT);
    // With the switch on, a watcher's throw fails with NOT_SEATED; here the switch's own code
    // comes back, so it is tested before the seat.
    EXPECT_EQ(sendAs(*watcher, CMD::CMD_INTERACT_PHIZ, {{"to_uin", kPlayer}, {"expression_id", 1}}).ret,
              Dealer::NO_SPECTATOR_CHAT);
    // Has to come before the second client's line below, which does reach the player.
    EXPECT_TRUE(of(pushes, CMD::CHAT_NOTICE_EVT).empty());
    EXPECT_EQ(sendAs(*second, CMD::CHAT, {{"content_type", 2}, {"content", "hi"}}).ret, 0) << "a seat may chat";
    EXPECT_EQ(of(watcher->pushes, CMD::CHAT_NOTICE_EVT).size(), 1u) << "and the watcher hears it";
}

// The results of some hands, and the bots' lines and expressions in them.
struct Table {
    // Kept as JSON text, so two whole runs compare with a plain ==.
    std::vector<std::string> results;
    std::vector<std::string> chatter;
};

// Plays on a dealer of its own, without the desk fixture. Two calls differ only in the chat rate
// and the number of hands, because the seed is fixed.
Table playBots(double chat, int hands) {
    DealerOptions o;
    o.seats = 6;
    o.seed = 7;
    o.botChat = chat;
    o.playerUin = kPlayer;
    Dealer dealer(o);
    Table t;
    // Set before the first request, so no push of the run is missed.
    dealer.setPushSink([&](const Dealer::Push& p) {
        if (p.cmd == CMD::RESULT_EVT) t.results.push_back(p.message["result"].dump());
        if (p.cmd == CMD::CHAT_NOTICE_EVT || p.cmd == CMD::CMD_INTERACT_PHIZ_NTF) t.chatter.push_back(p.message.dump());
    });
    // The player enters but takes no seat, so the bots alone play the hands.
    dealer.request(0, CMD::INPUT, json::object());
    // Time jumps straight to whatever is due next, so nothing waits on a real clock. The cap of
    // 100000 polls ends a run that stops finishing hands.
    for (int i = 0; i < 100000 && dealer.handsFinished() < hands; ++i) {
        auto due = dealer.nextDue();
        if (!due) break;
        dealer.poll(*due);
    }
    return t;
}

TEST(DealerBotChatTest, BotsNowAndThenSpeakAndTheHandsStayTheSeeds) {
    const Table quiet = playBots(0, 20);
    const Table chatty = playBots(0.1, 20);
    EXPECT_TRUE(quiet.chatter.empty());
    // Equal results mean that deciding to chat takes nothing from the random numbers that deal and
    // play the hands.
    EXPECT_EQ(chatty.results, quiet.results);
    std::size_t lines = 0, thrown = 0;
    for (const auto& c : chatty.chatter) {
        const json m = json::parse(c);
        // contains gives a bool, which adds 1 or 0: a message with content counts as a line, one
        // with expression_id as a throw.
        lines += m.contains("content");
        thrown += m.contains("expression_id");
        if (m.contains("expression_id")) {
            EXPECT_GE(m["expression_id"].get<int>(), 1);
            EXPECT_LE(m["expression_id"].get<int>(), Dealer::kExpressions);
        }
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GT(thrown, 0u);
    EXPECT_EQ(playBots(0.1, 20).chatter, chatty.chatter) << "the same seed, the same lines";
}

TEST_F(DealerChatTest, WhileTheStraddleIsAskedNobodyActs) {
    DealerOptions o = threeSeats();
    o.seats = 3;
    o.bots = -1;
    o.straddle = true;
    deal(o);
    playing = false;
    // Keeps the fixture from answering for the player, so the question stays open during the
    // refusals below.
    answerStraddles = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 1; }, 60));
    // The table already names the player's seat, so the refusals below come from the open question
    // and not from another seat's turn.
    ASSERT_EQ(dealer->table().toAct(), 0) << "the player is asked, and first to act after the answer";
    const std::size_t before = pushes.size();
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", 20}}).ret, Dealer::NOT_YOUR_TURN);
    EXPECT_EQ(send(CMD::GIVEUP).ret, Dealer::NOT_YOUR_TURN);
    EXPECT_EQ(send(CMD::CMD_USER_CALL_TIME).ret, Dealer::NO_TIME_BANK);
    EXPECT_EQ(pushes.size(), before);
    ASSERT_EQ(send(CMD::CMD_SET_STRUDDLE, {{"straddle", 0}}).ret, 0);
    // The same request that was refused above now passes; only the answer lies between them.
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", 20}}).ret, 0) << "once answered, the turn is the player's";
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

}  // namespace
}  // namespace rarov::testserver
