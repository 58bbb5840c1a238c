// The dealing mode against the client's desk model: whole hands in which every fingerprint check
// passes, the requests the rules refuse, what the server does for the player (time-outs,
// pre-selected actions, the time bank), and the same hands from the same seed.
#include "DealtDesk.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// The uin that both option builders hand to the dealer and that the tests look for in pushes and
// in the desk model. The two sides have to agree, or about() finds nothing and the waits for the
// player's turn run out.
constexpr std::int64_t kPlayer = 20110042;

// The seed fixes the course of the hands, and the whole-hand tests count on rare events in it: a
// side pot, a hand folded to one player, an uncalled bet returned, an all-in. A change to the
// seed, blinds, ante or churn gives other hands, so those counts have to be looked at again. The
// churn is what makes bots leave and come back.
DealerOptions sixSeats() {
    DealerOptions o;
    o.seats = 6;
    o.smallBlind = 10;
    o.bigBlind = 20;
    o.ante = 5;
    o.seed = 11;
    o.churn = 0.3;
    o.playerUin = kPlayer;
    return o;
}

// Three seats, the two others the dealer's passive bots.
DealerOptions threeSeats() {
    DealerOptions o;
    o.seats = 3;
    // The scripted tests below lean on this style: the bots call round to the player's big blind
    // in the second hand. Blinds and ante stay at the defaults, which the tests take to be 10, 20
    // and none, as in a pot of 10 + 20 + 40 = 70 after a straddle.
    o.botStyle = BotStyle::Passive;
    o.playerUin = kPlayer;
    return o;
}

// The pushes about one player of one command.
std::vector<json> about(const std::vector<Dealer::Push>& pushes, int cmd, std::int64_t uin) {
    std::vector<json> out;
    for (const auto& p : pushes) {
        if (p.cmd != cmd) continue;
        const json& m = p.message;
        // Pushes about an action name the player inside op_user, others name it in op_uin at the
        // top. A push with neither counts as uin 0 and so matches no player asked for here.
        const std::int64_t who =
            m.contains("op_user") ? m["op_user"].value("uin", std::int64_t{0}) : m.value("op_uin", std::int64_t{0});
        // A copy, so the result stays valid while the fixture's list of pushes goes on growing.
        if (who == uin) out.push_back(m);
    }
    return out;
}

// Adds nothing to DealtDesk: it gives the suite its name and the straddle tests a base. The tests
// drive the simulated clock `now` through the fixture's runUntil and read what came out of pushes,
// received and desk.
class DealerTest : public DealtDesk {};

TEST_F(DealerTest, WholeHandsKeepTheModelInStepWithTheDealer) {
    deal(sixSeats());
    enterAndSit(2000);
    playHands(40);
    // Stops here if the dealing stalled, since the counts below are set for 40 hands and would
    // fail for the wrong reason on fewer.
    ASSERT_EQ(dealer->handsFinished(), 40);

    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
    // No failed checks would also be the outcome if the checks had compared nothing, so the amount
    // of text compared is summed as well. More than 200 over 40 hands means above five a hand on
    // average.
    std::size_t compared = 0;
    for (const auto& c : checks) compared += c.compared;
    EXPECT_GT(compared, 200u) << "most checks compare the texts themselves";
    // Once the last display has ended, the model holds what the dealer holds.
    ASSERT_TRUE(runUntil([&] { return displayEndsAt < 0; }, now + 10));
    EXPECT_EQ(checkText(CMD::INPUT_GAME_EVT), dealer->checkText(CMD::INPUT_GAME_EVT));

    // The hands went through what the table must survive.
    std::size_t sidePots = 0, foldsToOne = 0;
    for (const auto& r : results) {
        // Everything in the middle goes into the pots, and every pot is paid out whole.
        std::int64_t pots = 0;
        for (const auto& pot : r["result"]) {
            std::int64_t paid = 0;
            for (const auto& share : pot["settle"]) paid += share["chips"].get<std::int64_t>();
            // Each pot is checked by itself and not only in the sum: with pots of 90 and 30,
            // paying out 80 and 40 would still add up to 120. The message prints the pot, since
            // the seed alone doesn't tell which one went wrong.
            EXPECT_EQ(paid, pot["chips"].get<std::int64_t>()) << pot.dump();
            pots += pot["chips"].get<std::int64_t>();
        }
        EXPECT_EQ(pots, r["total_before"].get<std::int64_t>());
        // The comparison adds 0 or 1, so this counts the hands that ended with more than one pot.
        sidePots += r["result"].size() > 1;
        bool shown = false;
        // A user in a result carries max_cards when its hand was shown. A result in which no user
        // has it is a hand won because everybody else folded.
        for (const auto& u : r["users"]) shown = shown || u.contains("max_cards");
        foldsToOne += !shown;
    }
    // These counts keep the test from passing on dull hands. If the bots or the seed change so
    // that one of the cases no longer turns up, the agreement checked above says less, and the
    // line for that case fails.
    EXPECT_GT(sidePots, 0u);
    EXPECT_GT(foldsToOne, 0u);
    EXPECT_GT(received[CMD::CMD_INVALID_POOL_NTF], 0) << "an uncalled bet came back";
    EXPECT_GT(received[CMD::EXIT_RESPONSE_EVT], 0) << "bots left";
    // More than one, because the player's own sitting down at the start already sends this push
    // once. The push for leaving needs just one, as the player stays seated throughout.
    EXPECT_GT(received[CMD::SIT_DOWN_EVT], 1) << "bots came";
    std::size_t allIns = 0;
    for (const auto& p : pushes)
        if (p.cmd == CMD::FOLLOW_RESPONSE_EVT) allIns += p.message["op_user"].value("bet_type", -1) == 2;
    EXPECT_GT(allIns, 0u);
    // Above 40 in 40 hands, the player took more than one action a hand on average, so the fixture
    // really played and was not timed out of its turns.
    EXPECT_GT(myActions, 40);
}

TEST_F(DealerTest, ThePlayerOnlyEverSeesItsOwnCardsUntilTheShowdown) {
    deal(sixSeats());
    enterAndSit(2000);
    playHands(10);
    for (const auto& p : pushes) {
        // Pushes without a users list have no cards of other seats to look at.
        // OPEN_SHARE_CARDS_EVT is exempt from the rule, so the cards it turns over are not judged
        // here.
        if (!p.message.contains("users") || p.cmd == CMD::OPEN_SHARE_CARDS_EVT) continue;
        for (const auto& u : p.message["users"]) {
            if (u.value("uin", std::int64_t{0}) == kPlayer || !u.contains("cards")) continue;
            // A hidden hand is sent as two cards of -1, not left out. The comparison fits a table
            // of two hole cards; a kind of table that deals four would need a longer array here.
            const bool faceDown = u["cards"] == json::array({-1, -1});
            // Another player's real cards are allowed in one place, the result, and there only
            // next to max_cards. A winner whom everybody folded to has no max_cards and so has to
            // stay face down even in the result.
            EXPECT_TRUE(faceDown || (p.cmd == CMD::RESULT_EVT && u.contains("max_cards")))
                << "push " << p.cmd << " shows " << u.dump();
        }
    }
}

TEST_F(DealerTest, TheDealerRefusesWhatTheRulesForbid) {
    DealerOptions o = threeSeats();
    // With 3000 in gold, a buy-in of 4000 lies inside the room's range of 800 to 8000 and still
    // can't be paid. That way the case meets the rule about gold and not the one about the range.
    o.playerGold = 3000;
    deal(o);
    // The fixture no longer acts for the player. From here on a turn of the player stays open
    // until the test sends an action or the time runs out.
    playing = false;
    // The player has neither entered nor sat down, and the answer names the first of the two.
    // After INPUT the same kind of request is answered with NOT_SEATED, as the last case of the
    // table below shows.
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", 0}}).ret, Dealer::NOT_AT_TABLE);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);

    // Seat 0 is free, seats 1 and 2 are the bots'; the room takes buy-ins of 800 to 8000.
    struct Case {
        const char* name;
        int cmd;
        json body;
        int ret;
    };
    // Each row breaks one rule and meets the others, so the code it gets belongs to that rule. The
    // row without carry_chips asks for chips kept at the table from an earlier seat. None are kept
    // yet, so it is refused, while the test about standing up sends the same body with 2000 kept
    // and gets its seat.
    const Case beforeSitting[] = {
        {"no such seat", CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 9}, {"carry_chips", 2000}}, Dealer::NO_SUCH_SEAT},
        {"a bot's seat",
         CMD::CMD_GAME_USER_SIT_DOWN,
         {{"seat_id", 1}, {"carry_chips", 2000}},
         GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN},
        {"a buy-in below the range",
         CMD::CMD_GAME_USER_SIT_DOWN,
         {{"seat_id", 0}, {"carry_chips", 100}},
         Dealer::BUY_IN_RANGE},
        {"more than the gold",
         CMD::CMD_GAME_USER_SIT_DOWN,
         {{"seat_id", 0}, {"carry_chips", 4000}},
         Dealer::NOT_ENOUGH_GOLD},
        {"no chips kept at the table", CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}}, Dealer::NOT_ENOUGH_CHIPS},
        {"standing without a seat", CMD::STAND_UP, json::object(), Dealer::NOT_SEATED},
        {"betting without a seat", CMD::FOLLOW, {{"chips", 20}}, Dealer::NOT_SEATED},
    };
    for (const Case& c : beforeSitting) {
        // Taken anew for each case, so that a push caused by one request can't be blamed on the
        // next.
        const auto before = pushes.size();
        EXPECT_EQ(send(c.cmd, c.body).ret, c.ret) << c.name;
        EXPECT_EQ(pushes.size(), before) << c.name << ": a refused request moves nothing";
    }
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    // The seat is taken now, but by the player itself, so the code differs from the one for a
    // bot's seat above.
    EXPECT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, Dealer::ALREADY_SEATED);

    // The first hand: the player has the button and opens, facing the big blind of 20.
    ASSERT_TRUE(runUntil([&] { return desk->getNextUin() == kPlayer; }, 60));
    // The call is 20 and the least raise goes to 40. So 0 and 15 fall short of the call, 30 covers
    // it but is too small as a raise, and 5000 is more than the 2000 in the stack; on the button
    // no blind has been taken from it.
    const Case onMyTurn[] = {
        {"a check facing a bet", CMD::FOLLOW, {{"chips", 0}}, Dealer::BELOW_CALL},
        {"less than the call", CMD::FOLLOW, {{"chips", 15}}, Dealer::BELOW_CALL},
        {"a raise below the minimum", CMD::FOLLOW, {{"chips", 30}}, Dealer::BELOW_MINIMUM},
        {"more than the stack", CMD::FOLLOW, {{"chips", 5000}}, Dealer::ABOVE_STACK},
        {"cards the player does not hold", CMD::SHOW_CARDS_REQ, {{"card1", 99}}, Dealer::NO_CARDS},
    };
    for (const Case& c : onMyTurn) {
        const auto before = pushes.size();
        EXPECT_EQ(send(c.cmd, c.body).ret, c.ret) << c.name;
        EXPECT_EQ(pushes.size(), before) << c.name;
        // toAct() gives a seat, not a uin. A refusal that passed the turn on would make all later
        // cases fail with NOT_YOUR_TURN.
        EXPECT_EQ(dealer->table().toAct(), 0) << c.name << ": the turn stays the player's";
    }
    // The bound itself: a big blind of 20 plus a raise of 20. That it is taken also shows that the
    // refusals left the hand as it was.
    ASSERT_EQ(send(CMD::FOLLOW, {{"chips", 40}}).ret, 0) << "the minimum raise is taken";
    const auto raise = about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer);
    ASSERT_EQ(raise.size(), 1u);
    EXPECT_EQ(raise[0]["op_user"]["bet_type"], 1);
    EXPECT_EQ(raise[0]["op_user"]["round_chips"], 40);
    EXPECT_EQ(raise[0]["op_user"]["is_server_op"], 0);

    // The clock has not moved since the raise, so the turn is with the next bot. The very request
    // accepted a moment ago is now refused, and the time bank is closed outside one's own turn
    // too.
    EXPECT_EQ(send(CMD::FOLLOW, {{"chips", 40}}).ret, Dealer::NOT_YOUR_TURN);
    EXPECT_EQ(send(CMD::GIVEUP).ret, Dealer::NOT_YOUR_TURN);
    EXPECT_EQ(send(CMD::CMD_USER_CALL_TIME, {{"remain_time", 5}}).ret, Dealer::NO_TIME_BANK);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(DealerTest, TheServerActsForThePlayerWhenTheTurnRunsOutOrWasChosenAhead) {
    const DealerOptions o = threeSeats();
    deal(o);
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);

    // Hand 1: facing the big blind, the player lets the turn run out: the server folds.
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 1; }, 60));
    // The moment of the start push. The player is first to act in this hand, so no bot's thinking
    // time comes between it and the player's turn.
    const double dealt = now;
    // The second argument of runUntil is a point on the test's clock and not a span, which is why
    // the limits grow from hand to hand.
    ASSERT_TRUE(runUntil([&] { return !about(pushes, CMD::GIVEUP_RESPONSE_EVT, kPlayer).empty(); }, 120));
    // The fold comes one second after the pause for the deal and the turn time have passed. The
    // tiny tolerance is for rounding: the simulated clock reaches the moment the action is due
    // without overshooting it.
    EXPECT_NEAR(now - dealt, o.dealPause + o.turnTime + 1, 1e-6);
    EXPECT_EQ(about(pushes, CMD::GIVEUP_RESPONSE_EVT, kPlayer)[0]["op_user"]["is_server_op"], 1);

    // Hand 2: the player is the big blind, called round to; a time extension adds 20 s, and at its
    // end the server checks for the player.
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 2 && desk->getNextUin() == kPlayer; }, 200));
    const double turn = now;
    // The bots have called and the blind is already in, so the player owes nothing. That decides
    // what happens at the end of the time: here the server checks, where in the first hand it
    // folded.
    EXPECT_EQ(desk->getPlayInfo()->min_bet, 0);
    ASSERT_EQ(send(CMD::CMD_USER_CALL_TIME, {{"remain_time", 10}}).ret, 0);
    ASSERT_EQ(received[CMD::CMD_USER_USE_CALL_TIME_EVT], 1);
    // The extension is asked for as the turn begins, so the whole turn time is still left and the
    // added time comes on top. The 10 sent as remain_time doesn't enter the answer.
    EXPECT_EQ(pushes.back().message["last_time"], static_cast<int>(o.turnTime + o.callTime));
    EXPECT_EQ(pushes.back().message["call_time_count"], 1);
    ASSERT_TRUE(runUntil([&] { return about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer).size() == 1; }, 400));
    EXPECT_NEAR(now - turn, o.turnTime + o.callTime + 1, 1e-6);
    const auto check = about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer)[0]["op_user"];
    EXPECT_EQ(check["bet_type"], 3);
    EXPECT_EQ(check["is_server_op"], 1);
    // The hand has to end before the next start is awaited. The player doesn't act on the later
    // streets either, so their turns may run out as well, hence the wide limit.
    ASSERT_TRUE(runUntil([&] { return received[CMD::RESULT_EVT] == 2; }, 800));

    // Hand 3: the player is the small blind and chose to call before its turn: the server calls
    // for it as soon as the turn comes.
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 3; }, 900));
    // Makes sure the choice below is really made ahead. On the player's own turn it would test
    // something else.
    ASSERT_NE(desk->getNextUin(), kPlayer);
    ASSERT_EQ(send(CMD::CMD_SET_SHORTCUT_REQ, {{"shortcut", GC::AUTO_OPERATE_FOLLOW}}).ret, 0);
    // The second hand already left pushes of this kind about the player, so the wait looks for one
    // more than there are now.
    const auto before = about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer).size();
    ASSERT_TRUE(runUntil([&] { return about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer).size() > before; }, 1000));
    const auto call = about(pushes, CMD::FOLLOW_RESPONSE_EVT, kPlayer).back()["op_user"];
    EXPECT_EQ(call["bet_type"], 0);
    // The small blind has 10 in and the bet is 20, so the call adds the missing 10. The field
    // holds what was added, not the whole bet of the round.
    EXPECT_EQ(call["bet_chips"], 10);
    EXPECT_EQ(call["is_server_op"], 1);
    EXPECT_EQ(desk->getShortcutAction(), 0) << "the choice is used up";
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(DealerTest, ShownCardsGoOutAfterTheResult) {
    const DealerOptions o = threeSeats();
    deal(o);
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return desk->getNextUin() == kPlayer; }, 60));
    // A copy, because the cards are needed after the hand, when the model has moved on.
    const auto mine = desk->getPlayInfo()->cards;
    ASSERT_EQ(mine.size(), 2u);
    // The request is accepted during the hand, but its effect is held back. It names one of the
    // two cards, so the push later must not give away the other.
    ASSERT_EQ(send(CMD::SHOW_CARDS_REQ, {{"card1", mine[0]}}).ret, 0);
    EXPECT_EQ(received[CMD::SHOW_CARDS_EVT], 0) << "not while the hand runs";
    ASSERT_EQ(send(CMD::GIVEUP).ret, 0);
    ASSERT_TRUE(runUntil([&] { return received[CMD::RESULT_EVT] == 1; }, 120));
    // Checked without running the clock on: the push has to come in the same step as the result,
    // and after it, since the last push in the list is read next.
    ASSERT_EQ(received[CMD::SHOW_CARDS_EVT], 1);
    const auto& shown = pushes.back().message["user_cards"][0];
    EXPECT_EQ(shown["uin"], kPlayer);
    EXPECT_EQ(shown["cards"], json::array({mine[0]}));
}

TEST_F(DealerTest, ChipsBoughtAtTheTableComeWithTheNextHand) {
    const DealerOptions o = threeSeats();
    deal(o);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 1; }, 60));
    // The player holds 2000 on the button, so 7000 more would make 9000, above the most of 8000.
    // The request for 1000 below would make 3000 and fits.
    EXPECT_EQ(send(CMD::EXCAHNGE_CHIPS, {{"exchange_chips", 7000}, {"action", 1}}).ret, Dealer::BUY_IN_RANGE)
        << "the stack may not pass the room's most";
    const auto bought = send(CMD::EXCAHNGE_CHIPS, {{"exchange_chips", 1000}, {"action", 1}, {"immediately", 1}});
    ASSERT_EQ(bought.ret, 0);
    // Although the request says immediately, nothing is exchanged yet because a hand is running.
    // The total counts the purchase all the same: 2000 + 1000.
    EXPECT_EQ(bought.message["exchanged"], 0);
    EXPECT_EQ(bought.message["total_buyin_chips"], 3000);
    ASSERT_TRUE(runUntil([&] { return received[CMD::RESULT_EVT] == 1; }, 400));
    // The stack before the bought chips are added. If it stands at 1980, the next start should
    // show 1980 + 1000 - 20 = 2960. The first figure is read from the dealer and the second from
    // the client's model, so the two sides are compared as well.
    const std::int64_t after = dealer->table().seat(0).stack;
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 2; }, 800));
    // The second hand: the player is the big blind.
    EXPECT_EQ(desk->getUserByUin(kPlayer)->chips, after + 1000 - o.bigBlind);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(DealerTest, StandingOrLeavingInAHandFoldsFirst) {
    const DealerOptions o = threeSeats();
    deal(o);
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return desk->getNextUin() == kPlayer; }, 60));

    // Standing up on the button before putting anything in: a fold, then the seat empties.
    auto before = pushes.size();
    ASSERT_EQ(send(CMD::STAND_UP).ret, 0);
    // Exactly two, and the order matters: the fold has to reach the client while the player still
    // has a seat to fold from.
    ASSERT_EQ(pushes.size(), before + 2);
    EXPECT_EQ(pushes[before].cmd, CMD::GIVEUP_RESPONSE_EVT);
    EXPECT_EQ(pushes[before + 1].cmd, CMD::STAND_UP_RESPONSE_EVT);
    EXPECT_EQ(pushes[before + 1].message["users"].size(), 2u);
    EXPECT_FALSE(desk->getUserByUin(kPlayer));
    // The table keeps the chips: the check says so, and sitting again takes them.
    EXPECT_EQ(send(CMD::CHECK_CHIP_TO_SET_DOWN).message["chips"], 2000);
    // No carry_chips here: the buy-in is the 2000 left at the table. They are whole because the
    // button had paid no blind.
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}}).ret, 0);
    EXPECT_EQ(desk->getUserByUin(kPlayer)->status, GC::USER_STATE_READY) << "seated for the next hand";

    // Leaving in the next hand folds too; the chips go back to the gold.
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 2 && desk->getNextUin() != kPlayer; }, 200));
    // Read before leaving, since the seat is given up afterwards. It is what should flow back:
    // with just the big blind of 20 in, 1980 returns and the gold ends 20 below where it began.
    const std::int64_t stack = dealer->table().seat(0).stack;
    before = pushes.size();
    ASSERT_EQ(send(CMD::EXIT).ret, 0);
    ASSERT_EQ(pushes.size(), before + 2);
    EXPECT_EQ(pushes[before].cmd, CMD::GIVEUP_RESPONSE_EVT);
    EXPECT_EQ(pushes[before + 1].cmd, CMD::EXIT_RESPONSE_EVT);
    EXPECT_EQ(pushes[before + 1].message["op_user"]["gold"], o.playerGold - 2000 + stack);
    EXPECT_FALSE(dealer->playerAtTable());
    before = pushes.size();
    // The condition never holds, so the clock runs through the full 120. The result is dropped on
    // purpose, as running out of time is what is wanted.
    runUntil([] { return false; }, now + 120);
    EXPECT_EQ(pushes.size(), before) << "nothing more reaches a player who left";
    EXPECT_EQ(dealer->handsStarted(), 2) << "and no hand starts without the player";
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

// The pushes a spectator gets over some hands, with the times they came.
std::vector<std::string> spectate(DealerOptions o, int hands) {
    Dealer dealer(o);
    std::vector<std::string> seen;
    double now = 0;
    // Time and text go into one string, so comparing two runs compares the pace as well as the
    // contents. The sink is set before the first request, or the pushes that request causes would
    // be missed.
    dealer.setPushSink([&](const Dealer::Push& p) { seen.push_back(std::to_string(now) + " " + p.message.dump()); });
    dealer.request(now, CMD::INPUT, json::object());
    while (dealer.handsFinished() < hands) {
        auto due = dealer.nextDue();
        // Nothing scheduled means no further push can come from waiting. Without this exit the
        // loop would never end, since handsFinished() would stay below the number asked for.
        if (!due) break;
        now = *due;
        dealer.poll(now);
    }
    return seen;
}

// ---- the straddle room ------------------------------------------------------------------------------------

// Three seats, the player at seat 0: first to act before the flop in the first hand.
DealerOptions straddleRoom() {
    DealerOptions o = threeSeats();
    o.straddle = true;
    o.straddleWait = 6;
    return o;
}

json lastOf(const std::vector<Dealer::Push>& pushes, int cmd) {
    // Stays null if no such push came. Indexing the returned temporary then gives null again, so a
    // comparison with the expected object fails plainly.
    json last;
    for (const auto& p : pushes)
        if (p.cmd == cmd) last = p.message;
    return last;
}

struct StraddleAnswerCase {
    const char* name;
    std::optional<int> answer;  // none: the time runs out
    // What the push that closes the offer should report. Letting the time run out gives another
    // value than passing, though the table plays on in the same way.
    int setting;
};

class DealerStraddleTest : public DealerTest, public ::testing::WithParamInterface<StraddleAnswerCase> {};

TEST_P(DealerStraddleTest, ThePlayerFirstToActIsAskedAndTheDealWaitsForTheAnswerOrTheTime) {
    const StraddleAnswerCase& c = GetParam();
    const DealerOptions o = straddleRoom();
    deal(o);
    playing = false;
    // Keeps the fixture from answering the offer itself, so that the case alone decides what is
    // sent and when.
    answerStraddles = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 1; }, 60));
    const double started = now;
    const json start = lastOf(pushes, CMD::GAME_STAR_EVT);
    EXPECT_EQ(start["straddle_delay_time"], 6);
    // The amount is twice the big blind, 2 x 20. The setting is 0 as long as no answer has been
    // given.
    EXPECT_EQ(start["straddle"], json({{"available", 1}, {"reason", 0}, {"setting", 0}, {"amount", 40}}));
    EXPECT_EQ(start["next_uin"], kPlayer);
    const auto& mine = desk->getStraddleMy();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->amount, 40);

    // While the offer stands nobody acts and nothing more is dealt.
    runUntil([] { return false; }, started + Dealer::kStraddleLead + 2);
    // Two seconds after the lead is still inside the wait of six, so the offer is open at this
    // point.
    EXPECT_EQ(received[CMD::GAME_STAR_REALY_EVT], 0);
    EXPECT_EQ(received[CMD::FOLLOW_RESPONSE_EVT] + received[CMD::GIVEUP_RESPONSE_EVT], 0);

    if (c.answer) {
        ASSERT_EQ(send(CMD::CMD_SET_STRUDDLE, {{"straddle", *c.answer}}).ret, 0);
        // No time passes between the request and this check. The deal has to start from the answer
        // itself and not from the next timer.
        EXPECT_EQ(received[CMD::GAME_STAR_REALY_EVT], 1) << "the answer starts the deal at once";
    } else {
        ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_REALY_EVT] == 1; }, started + 30));
        EXPECT_NEAR(now - started, Dealer::kStraddleLead + o.straddleWait, 1e-6);
    }
    EXPECT_EQ(lastOf(pushes, CMD::CMD_NOTIFY_SET_STRADDLE)["straddle"],
              json({{"available", 0}, {"reason", 0}, {"setting", c.setting}, {"amount", 40}}));
    EXPECT_EQ(desk->getStraddleMy()->available, 0);
    EXPECT_EQ(send(CMD::CMD_SET_STRUDDLE, {{"straddle", 1}}).ret, Dealer::NO_STRADDLE) << "the offer is over";

    // Read again and again below while the dealer plays on, so it has to show the table as it
    // stands then, not as it was here.
    const auto& t = dealer->table();
    const bool straddled = c.setting == GC::STRADDLE_SETTING::STRADDLED;
    ASSERT_EQ(received[CMD::CMD_STRUDDLE_NOTIFY], straddled ? 1 : 0);
    if (straddled) {
        const json push = lastOf(pushes, CMD::CMD_STRUDDLE_NOTIFY);
        EXPECT_EQ(push["op_user"]["uin"], kPlayer);
        EXPECT_EQ(push["op_user"]["bet_chips"], 40);
        EXPECT_EQ(push["op_user"]["round_chips"], 40);
        EXPECT_EQ(push["op_user"]["chips"], 1960);
        EXPECT_EQ(push["next_uin"], t.seat(1).uin) << "the small blind acts first after a straddle";
        // Small blind 10, big blind 20 and straddle 40, with no ante. The straddler's stack went
        // from 2000 to 1960 accordingly.
        EXPECT_EQ(push["total_chips"], 70);
        EXPECT_EQ(t.currentBet(), 40);
        // The straddle takes the place of the big blind in the rule for raising: 40 to match and
        // at least 40 more.
        EXPECT_EQ(t.minRaiseTo(), 80) << "a raise doubles the straddle";
        EXPECT_EQ(desk->getUserByUin(kPlayer)->chips, 1960);
        // The blinds call the straddle; the straddler has the last word, free to raise.
        ASSERT_TRUE(runUntil([&] { return t.toAct() == 0; }, now + 30));
        // The 40 are already in, so nothing is left to call, yet the round isn't over. The
        // straddler keeps the right to raise that the big blind has in a plain hand.
        EXPECT_EQ(t.toCall(0), 0);
        EXPECT_TRUE(t.mayRaise(0));
        EXPECT_EQ(desk->getNextUin(), kPlayer);
        EXPECT_EQ(desk->getPlayInfo()->min_bet, 0);
    } else {
        EXPECT_EQ(t.toAct(), 0) << "without a straddle the player acts first";
        EXPECT_EQ(t.currentBet(), 20);
        EXPECT_EQ(desk->getNextUin(), kPlayer);
    }
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

// The last argument turns each case's name into the ending of its test name, so the names have to
// differ and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, DealerStraddleTest,
                         ::testing::Values(StraddleAnswerCase{"Straddles", 1, GC::STRADDLE_SETTING::STRADDLED},
                                           StraddleAnswerCase{"Passes", 0, GC::STRADDLE_SETTING::PASSED},
                                           StraddleAnswerCase{"LetsTheTimeRunOut", std::nullopt,
                                                              GC::STRADDLE_SETTING::NONE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DealerTest, ABotFirstToActStraddlesByItsStyleAndThePlayerIsToldAnotherSeatDecides) {
    DealerOptions o = straddleRoom();
    // With four seats and the player on the button at seat 0, the blinds are seats 1 and 2, and
    // the first to act is the bot at seat 3. With three it would be the player.
    o.seats = 4;
    o.botStyle = BotStyle::Aggressive;
    deal(o);
    playing = false;
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    ASSERT_EQ(send(CMD::CMD_GAME_USER_SIT_DOWN, {{"seat_id", 0}, {"carry_chips", 2000}}).ret, 0);
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_EVT] == 1; }, 60));
    const double started = now;
    const auto& t = dealer->table();
    const std::int64_t utg = t.seat(3).uin;
    EXPECT_EQ(lastOf(pushes, CMD::GAME_STAR_EVT)["straddle"],
              json({{"available", 0}, {"reason", GC::STRADDLE_REASON::OTHER_SEAT}, {"setting", 0}, {"amount", 40}}));
    EXPECT_EQ(send(CMD::CMD_SET_STRUDDLE, {{"straddle", 1}}).ret, Dealer::NO_STRADDLE) << "not the player's";
    ASSERT_TRUE(runUntil([&] { return received[CMD::GAME_STAR_REALY_EVT] == 1; }, started + 30));
    // A bot decides after its thinking time. The player's wait of six seconds is not sat out.
    EXPECT_NEAR(now - started, Dealer::kStraddleLead + o.think, 1e-6);
    ASSERT_EQ(received[CMD::CMD_STRUDDLE_NOTIFY], 1);
    EXPECT_EQ(lastOf(pushes, CMD::CMD_STRUDDLE_NOTIFY)["op_user"]["uin"], utg);
    EXPECT_EQ(received[CMD::CMD_NOTIFY_SET_STRADDLE], 0) << "only the player offered hears of its offer";
    EXPECT_EQ(desk->getNextUin(), kPlayer) << "the button acts after the straddler";
    // The player has nothing in yet and has to match the whole straddle of 40, not the big blind
    // of 20.
    EXPECT_EQ(desk->getPlayInfo()->min_bet, 40);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
}

TEST_F(DealerTest, WholeStraddleHandsKeepTheModelInStep) {
    DealerOptions o = sixSeats();
    o.straddle = true;
    deal(o);
    enterAndSit(2000);
    playHands(30);
    ASSERT_EQ(dealer->handsFinished(), 30);
    EXPECT_EQ(failedChecks(), 0u) << describeFailures();
    EXPECT_GT(straddleAnswers, 0) << "the player was offered the straddle";
    EXPECT_GT(straddles, 0) << "and somebody straddled";
    // A hand with a delay for the straddle sends a second start push once the deal goes on; a
    // plain hand sends just the first. So with 30 first pushes, 4 of them without a delay, 26
    // second ones are due.
    EXPECT_EQ(
        received[CMD::GAME_STAR_REALY_EVT],
        received[CMD::GAME_STAR_EVT] -
            [&] {
                int plain = 0;
                for (const auto& p : pushes)
                    if (p.cmd == CMD::GAME_STAR_EVT && p.message.value("straddle_delay_time", 0) == 0) ++plain;
                return plain;
            }())
        << "every straddle hand deals on its second start push";
}

TEST(DealerSeedTest, TheSameSeedDealsTheSameHands) {
    DealerOptions o = sixSeats();
    const auto first = spectate(o, 6);
    // Two empty lists would be equal as well, so the first run has to contain a good number of
    // pushes before the comparison counts.
    ASSERT_GT(first.size(), 50u);
    EXPECT_EQ(spectate(o, 6), first);
    // The counterpart: if the seed were ignored, the equality above would hold and this would
    // fail.
    o.seed = 12;
    EXPECT_NE(spectate(o, 6), first);
}

TEST(DealerSeedTest, TheHandLimitEndsTheDealing) {
    DealerOptions o = sixSeats();
    o.hands = 3;
    Dealer dealer(o);
    dealer.request(0, CMD::INPUT, json::object());
    // The bound turns endless dealing into a failed expectation instead of a test that hangs.
    // Normally the loop ends when nothing is due any more.
    for (int i = 0; i < 100000; ++i) {
        auto due = dealer.nextDue();
        if (!due) break;
        dealer.poll(*due);
    }
    EXPECT_EQ(dealer.handsStarted(), 3);
    EXPECT_EQ(dealer.handsFinished(), 3);
    EXPECT_FALSE(dealer.table().handRunning());
}

TEST(DealerLoginTest, EveryRefusalCodeHasOneTextInTheLoginReply) {
    const Dealer dealer(sixSeats());
    const json login = dealer.loginReply();
    // Code to number of texts, so one pass finds codes listed twice, and the lookups below find
    // codes without any text.
    std::map<int, int> texts;
    for (const auto& e : login["error_list"]) ++texts[e["id"].get<int>()];
    for (const auto& [id, count] : texts) EXPECT_EQ(count, 1) << "code " << id << " has two meanings";
    // Walks the numbers between two named codes, so each range must have no gaps. A code added
    // after the last one named here is not covered until the bound is moved.
    for (int code = Dealer::NOT_AT_TABLE; code <= Dealer::ABOVE_POT_LIMIT; ++code)
        EXPECT_TRUE(texts.count(code)) << code;
    for (int code = HandLedger::NO_SUCH_PAGE; code <= HandLedger::FAVOURITES_FULL; ++code)
        EXPECT_TRUE(texts.count(code)) << code;
    for (int code = Dealer::CONTEST_REFUSES; code <= Dealer::NOT_IN_CONTEST; ++code)
        EXPECT_TRUE(texts.count(code)) << code;
}

}  // namespace
}  // namespace rarov::testserver
