// What the dealing test server deals: the table's kind, size, blinds and seed, its bots, the
// player the options describe, and the pauses of a hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Bots.h"
#include "MttContest.h"
#include "TableKind.h"

namespace rarov::testserver {

struct DealerOptions {
    // The kind of table: its command numbers, game type and hole cards.
    TableKind kind = TableKind::holdem();
    int seats = 6;
    std::int64_t smallBlind = 10;
    std::int64_t bigBlind = 20;
    std::int64_t ante = 0;
    std::uint64_t seed = 1;
    BotStyle botStyle = BotStyle::Mixed;
    int bots = -1;           // -1: one fewer than the seats, so a seat stays free for the player
    int hands = 0;           // hands to deal; 0: no end
    std::int64_t buyIn = 0;  // a bot's stack and the usual buy-in; 0: 100 big blinds
    // Per hand, the chance that a bot leaves and another comes; half of it again mid-hand.
    double churn = 0;

    // The player: the uin the login reply gives and the gold outside the table.
    std::int64_t playerUin = 20110042;
    std::string playerNick = "desktop";
    std::int64_t playerGold = 100000;
    // Chips the player already has at the table (a seat tap then sits without buying).
    std::int64_t playerDeskChips = 0;

    // Seconds.
    double think = 1.0;         // a bot's turn
    double dealPause = 4.0;     // from the hand start to the first turn (antes add two seconds)
    double collectPause = 1.0;  // from the last action of a round to the next board card
    double boardPause = 2.0;    // from a board card to the next turn
    double turnTime = 12;       // the player's turn (`op_time`); the server acts one second later
    double callTime = 20;       // what one time extension adds
    int callTimeLimit = 3;      // extensions per turn
    double handGap = 3;         // from a result to the next hand when nobody has to see it end
    double resultWait = 15;     // the longest wait for the player's end of display
    // Deal while the player has not entered; otherwise the first hand waits for the player.
    bool dealWithoutPlayer = false;
    // A straddle room: after the blinds the seat first to act may straddle (twice the big blind)
    // within `straddleWait` seconds. The player is asked through its start push and answers with
    // the straddle request; a bot decides by its style. The deal waits for the answer or the time.
    bool straddle = false;
    double straddleWait = 6;
    // Chat: whether a client that watches without a seat may chat (and throw expressions); the
    // login reply's `viewer_chat_config` says so. After each of its turns a bot says a line with
    // this chance, and throws an expression at a seated player with the same chance.
    bool spectatorChat = true;
    double botChat = 0;
    // An insurance room: when a street's betting closes with nobody left to bet before the river,
    // the player ahead by equity may insure the pot against the others' outs (the room's odds
    // table, `insurance::oddsSheet`), within `insuranceTime` seconds, each delay bought with the
    // diamonds of the time-extension price list adding `insuranceDelay` seconds. `runs` lets the
    // leader run the rest of the board two or three times instead; with `runsAgree` the other
    // players of the decision must agree to the runs within `runsAgreeTime` seconds, while the
    // decision's countdown stands.
    bool insurance = false;
    bool runs = false;
    bool runsAgree = false;
    int runsAgreeTime = 10;
    double insuranceTime = 25;
    int insuranceDelay = 30;
    // A sit-and-go (the "sng" kind): every seat starts with `buyIn` chips (100 big blinds when
    // 0); the blinds of the options are level 1's and rise every `levelTime` seconds. Before the
    // start a bot takes a free seat every `joinGap` seconds until the table is full.
    double levelTime = 180;
    double joinGap = 1.0;
    // A tournament (the "mtt" kind): `mtt.tables` tables of `seats`, every entrant a bot but the
    // options' player (none with `dealWithoutPlayer`), the event starting `mttLead` seconds after
    // the player first enters (at once without a player). The tables away from the clients play a
    // hand every `mttHandTime` seconds. `seats`, the levels' clock and every purchase come from
    // `mtt`; the options' blinds are not used.
    MttContest::Config mtt;
    double mttHandTime = 15;
    double mttLead = 3;
    // Tests stack the deck: when set, hand n (from 0) is dealt from the deck it gives.
    std::function<std::vector<int>(int hand)> deck;
    // After each of its turns a bot sends a voice message with this chance, the clip at
    // `botVoiceUrl` (the server's file service; no voice without one).
    double botVoice = 0;
    std::string botVoiceUrl;

    // The table a person plays at in the demo, and the one `--deal` starts from: six seats,
    // blinds 10/20, five mixed bots and the player's 2000 chips already at the table, so a tap on
    // the free seat sits down without a buy-in.
    static DealerOptions demoTable();
    // The tournament a person plays in the demo: three tables of four, all-in bots, 500 chips, the
    // second schedule's blinds rising every 30 seconds with a break after level 2, rebuys in
    // level 1 and the add-on at level 2, the top three paid. The player's table plays at the
    // player's pace, slower than the bots' tables, so it is the one that gives a player when the
    // tables are balanced, and the player, who came last, is the one who moves. Its first hand
    // pits its kings against a bot's aces on a board that helps neither, so a call busts it and
    // brings the rebuy offer.
    static DealerOptions mttDemo();
    // The first hand of the demo's tournament, then the seed's decks.
    static std::vector<int> mttDemoDeck(std::uint64_t seed, int hand);
};

inline DealerOptions DealerOptions::demoTable() {
    DealerOptions o;
    o.seats = 6;
    o.smallBlind = 10;
    o.bigBlind = 20;
    o.ante = 0;
    // A first hand that goes to the river on checks and calls, and leaves a caller chips to play on.
    o.seed = 5;
    o.botStyle = BotStyle::Mixed;
    o.bots = -1;
    o.hands = 0;
    o.playerDeskChips = 2000;
    return o;
}

}  // namespace rarov::testserver
