// The dealing mode of the test server: a hold'em table of its own that deals real hands to one
// player (the module) and fills the other seats with seeded bots. It answers the player's table
// requests (enter, desk query, sit, buy chips, bet, fold, stand, exit, show cards, pre-selected
// actions, the time bank, the straddle, the end of the hand's display) as the game server would, refuses
// illegal ones with a return code, and pushes every hand push as the player sees it (own cards
// only, until a showdown), each stamped with the fingerprint of the table as the dealer holds it.
//
// No sockets and no clock of its own: the caller passes the time in seconds with every call and
// polls it; `nextDue` says when something is next to happen, so tests can jump from step to step.
// The same options and the same requests at the same times give the same hands: the deck of hand
// n comes from the seed and n alone, the bots' choices from the seed and the play so far.
//
// Return codes of refused requests (ours; their texts go out with the dealer's login reply):
// 1101 not at the table, 1102 not your turn, 1103 no hand, 1104 below the call, 1105 below the
// minimum bet or raise, 1106 more than the stack, 1107 the betting is not open to a raise,
// 1108 not seated, 1109 already seated, 1110 no such seat, 1111 a buy-in out of range, 1112 not
// enough gold, 1113 not enough chips to sit, 1114 no time extension, 1115 no cards to show, 1116
// no straddle offered to the player now, 1117 above the pot limit; a taken seat is the module's
// OTHER_ALREADY_SITDOWN.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Bots.h"
#include "PokerTable.h"

namespace rarov::testserver {

struct DealerOptions {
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

    // The table a person plays at in the demo, and the one `--deal` starts from: six seats,
    // blinds 10/20, five mixed bots and the player's 2000 chips already at the table, so a tap on
    // the free seat sits down without a buy-in.
    static DealerOptions demoTable();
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

class Dealer {
public:
    static constexpr const char* TAG = "Dealer";
    static constexpr std::int64_t kRoomId = 7;
    static constexpr std::int64_t kDeskId = 4521;

    static constexpr int NOT_AT_TABLE = 1101;
    static constexpr int NOT_YOUR_TURN = 1102;
    static constexpr int NO_HAND = 1103;
    static constexpr int BELOW_CALL = 1104;
    static constexpr int BELOW_MINIMUM = 1105;
    static constexpr int ABOVE_STACK = 1106;
    static constexpr int RAISE_CLOSED = 1107;
    static constexpr int NOT_SEATED = 1108;
    static constexpr int ALREADY_SEATED = 1109;
    static constexpr int NO_SUCH_SEAT = 1110;
    static constexpr int BUY_IN_RANGE = 1111;
    static constexpr int NOT_ENOUGH_GOLD = 1112;
    static constexpr int NOT_ENOUGH_CHIPS = 1113;
    static constexpr int NO_TIME_BANK = 1114;
    static constexpr int NO_CARDS = 1115;
    static constexpr int NO_STRADDLE = 1116;
    static constexpr int ABOVE_POT_LIMIT = 1117;
    // From the start push to the straddle's question on the player's table: the dealer button's
    // move, the blinds' flight and the pause after them.
    static constexpr double kStraddleLead = 1.5;

    struct Reply {
        int ret = 0;
        nlohmann::json message = nlohmann::json::object();
    };
    struct Push {
        int cmd = 0;
        nlohmann::json message;
    };

    explicit Dealer(DealerOptions options);
    ~Dealer();
    Dealer(const Dealer&) = delete;
    Dealer& operator=(const Dealer&) = delete;

    // The commands the dealer answers.
    static bool handles(int cmd);
    // Every push goes here, in order, as the player's connection would get it.
    void setPushSink(std::function<void(const Push&)> sink) { _sink = std::move(sink); }

    // A request of the player; the pushes it causes reach the sink before this returns, so a
    // server writes the reply first and the buffered pushes after it.
    Reply request(double now, int cmd, const nlohmann::json& body);
    // Runs what is due.
    void poll(double now);
    std::optional<double> nextDue() const;
    // The player's connection closed: the seat stays, the turns time out.
    void linkClosed();

    const DealerOptions& options() const { return _o; }
    const PokerTable& table() const { return _table; }
    int handsStarted() const { return _hands; }
    int handsFinished() const { return _finished; }
    bool playerAtTable() const { return _atTable; }
    // What a push of `cmd` would cover now, as the table stands.
    std::string checkText(int cmd) const;
    // The login reply of the dealing mode: the player's record and the texts of the codes above.
    nlohmann::json loginReply() const;

private:
    struct Bot {
        BotStyle style = BotStyle::Passive;
    };
    using Json = nlohmann::json;

    // Time and steps.
    void at(double due, std::function<void()> fn);
    void runDue();

    // The hand.
    void scheduleStart(double due);
    void startHand();
    void tidyTable();
    void beginTurn(double pause);
    void botAct(int seat);
    void playerTimeout();
    void shortcutAct();
    void acted(int seat, const PokerTable::Bet& bet, bool serverOp);
    void folded(int seat, bool serverOp);
    void advance();
    void dealStreet();
    void runOut();
    void endHand();
    void giveBackUncalled();
    void showCardsNow();
    void churnMidHand();

    // Players.
    void botEnters();
    void botLeaves(int seat);
    std::optional<int> playerSeat() const;
    void playerLeavesSeat(bool exitTable);

    // Requests.
    Reply enter();
    Reply follow(const Json& body);
    Reply giveUp();
    Reply sitDown(const Json& body);
    Reply exchangeChips(const Json& body);
    Reply supplyInfo() const;
    Reply standUp();
    Reply exitTable();
    Reply callTime();
    Reply showCards(const Json& body);
    Reply setShortcut(const Json& body);
    Reply notifyStart();
    Reply setStraddle(const Json& body);

    // The straddle offer of the hand (DealerStraddle.cpp).
    enum class StraddleAnswer { TimedOut, Straddle, Pass };
    void openStraddle(int seat);
    void decideStraddle(StraddleAnswer answer);
    bool botStraddles(int seat);
    Json straddleRecord(int available, int reason, int setting) const;

    // Pushes.
    void emit(int cmd, Json message);
    Json base() const;
    Json userJson(int seat, bool reveal = false) const;
    Json usersJson(bool reveal = false) const;
    Json playInfo() const;
    Json potsJson() const;
    Json deskJson(std::int64_t opUin) const;
    Json opUser(int seat) const;
    std::int64_t nextUin() const;
    int playerOpPastTime() const;
    std::int64_t carryMin() const { return 40 * _o.bigBlind; }
    std::int64_t carryMax() const { return 4 * buyIn(); }
    std::int64_t buyIn() const { return _o.buyIn > 0 ? _o.buyIn : 100 * _o.bigBlind; }
    bool isPlayer(int seat) const;

    DealerOptions _o;
    PokerTable _table;
    std::mt19937_64 _botRng;
    std::mt19937_64 _churnRng;
    std::map<std::int64_t, Bot> _bots;  // seated bots by uin
    int _botsMade = 0;
    std::function<void(const Push&)> _sink;

    double _now = 0;
    std::uint64_t _timerSeq = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> _timers;
    std::uint64_t _startToken = 0;
    bool _startPending = false;
    std::uint64_t _turnToken = 0;

    int _hands = 0;
    int _finished = 0;
    bool _reverse = false;  // the hands are shown face up while the board runs out
    bool _uncalledGiven = false;
    double _turnStart = 0;
    double _deadline = 0;
    double _resultAt = 0;

    // The player.
    bool _atTable = false;
    bool _linked = false;
    bool _ready = false;
    std::int64_t _gold = 0;
    std::int64_t _deskChips = 0;  // kept by the table while the player stands
    std::int64_t _pending = 0;    // bought chips waiting for the next hand
    std::int64_t _totalBuyIn = 0;
    int _confirmFold = 1;
    int _shortcut = 0;
    int _callTimeCount = 0;
    bool _onTimeBank = false;
    bool _leaveAfterHand = false;
    bool _exitAfterHand = false;
    std::vector<int> _showCards;  // what the player asked to show of the last hand
    std::vector<int> _lastCards;  // the player's cards of the hand being played or just played
    int _lastFormation = -1;
    // The seat the straddle is offered to, while the offer is open; the turns wait for it.
    std::optional<int> _straddleSeat;
};

}  // namespace rarov::testserver
