// The dealing mode of the test server: a table of its own that deals real hands to its clients
// (the module's connections) and fills the other seats with seeded bots. It answers the clients'
// table requests (enter, desk query, sit, buy chips, bet, fold, stand, exit, show cards,
// pre-selected actions, the time bank, the straddle, the end of the hand's display) as the game
// server would, refuses illegal ones with a return code, and pushes every hand push to each client
// as that client sees it (its own cards only, until a showdown), each stamped with the fingerprint
// of the table as the dealer holds it.
//
// The dealer's parts, each in its own file:
//   Dealer.cpp         time, the requests by the kind's command map, the login, the codes' texts
//   DealerRules.cpp    the deck, hand values and the room's buy-in range: the rules the table
//                      (PokerTable, Pots, HandEvaluator) leaves to the dealer
//   DealerSeats.cpp    the connections: entering, sitting, buying chips, standing, leaving
//   DealerHand.cpp     the hand's flow: start, turns, time-outs, streets, the result
//   DealerPushes.cpp   the pushes and the records they carry, per receiving client
//   DealerChat.cpp     chat lines and expressions, the bots' among them
//   DealerRecords.cpp  the books: the hands and the players' money, as the ledger keeps them
//   DealerBots.cpp     the bots' seats and turns
//   DealerStraddle.cpp the straddle offer
//   DealerSng.cpp      the sit-and-go contest: signing up, the start when the table is full, the
//                      blind levels, places and prizes, auto play, its information and statistics
//   DealerMtt.cpp      the tournament: its start, clock, busts, rebuys and add-ons, places, and
//                      the requests and records of the event
//   DealerMttRecords.cpp what the tournament's pushes and replies say of the event
//   DealerMttTables.cpp the tournament's tables: the ones away from the clients, played hand by
//                      hand without pushes, and the moves that balance and break them
//   DealerInsurance.cpp the all-in decision of an insurance room: the offer, its countdown, the
//                      leader's answers, the runs and the insurance's settlement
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
// no straddle offered to the player now, 1117 no chat for a client watching without a seat, 1118 a
// chat line empty or too long, 1119 an expression at nobody seated, 1120 no such expression, 1121
// a bet above the pot limit; a taken seat is the module's OTHER_ALREADY_SITDOWN. The hand records'
// codes (1130 to 1132) are the ledger's (HandLedger.h). The all-in decision's: 1140 no such
// decision open, 1141 not the leader, 1142 no delay left, 1143 not enough diamonds, 1144 a premium
// outside the range, 1145 outs that are not the offer's, 1146 a way the room does not offer. A
// sit-and-go's: 1160 what a contest does not allow (a seat taken or left, chips bought), 1161 auto
// play for somebody not playing in the contest. A tournament's: 1162 no rebuy now, 1163 no add-on
// now.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Bots.h"
#include "DealerOptions.h"
#include "HandEvaluator.h"
#include "HandLedger.h"
#include "Insurance.h"
#include "MttContest.h"
#include "PokerTable.h"
#include "SngContest.h"
#include "TableKind.h"

namespace rarov::testserver {

// One client of the table, by its connection: who it is and what it has at the table. A client
// that entered and holds no seat watches.
struct DealtClient {
    std::int64_t uin = 0;
    std::string nick;
    bool atTable = false;  // entered, seated or watching
    bool linked = false;   // its connection is open
    bool ready = false;    // it reported the end of the last hand's display
    std::int64_t gold = 0;
    std::int64_t diamonds = 120;  // what the insurance's delays cost
    // The login key the login reply gave; its MD5 is the credential of the client's uploads.
    std::string loginKey;
    std::int64_t deskChips = 0;  // kept by the table while the client stands
    std::int64_t pending = 0;    // bought chips waiting for the next hand
    int confirmFold = 1;
    int shortcut = 0;  // the action chosen before the turn
    int callTimeCount = 0;
    bool onTimeBank = false;
    bool leaveAfterHand = false;
    bool exitAfterHand = false;
    std::vector<int> showCards;  // what the client asked to show of the last hand
    std::vector<int> lastCards;  // its cards of the hand being played or just played
    int lastFormation = -1;
    std::int64_t viewUin = 0;  // at a sit-and-go, the player whose seat a spectator follows
};

class Dealer {
public:
    static constexpr const char* TAG = "Dealer";
    static constexpr std::int64_t kRoomId = 7;
    static constexpr std::int64_t kDeskId = 4521;

    // A client of the dealer, by its uin: the connections of one login are one client.
    using ClientId = std::int64_t;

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
    static constexpr int NO_SPECTATOR_CHAT = 1117;
    static constexpr int BAD_CHAT = 1118;
    static constexpr int NO_SUCH_PLAYER = 1119;
    static constexpr int NO_SUCH_EXPRESSION = 1120;
    static constexpr int ABOVE_POT_LIMIT = 1121;
    static constexpr int NO_DECISION = 1140;
    static constexpr int NOT_LEADER = 1141;
    static constexpr int NO_DELAY = 1142;
    static constexpr int NOT_ENOUGH_DIAMONDS = 1143;
    static constexpr int PREMIUM_RANGE = 1144;
    static constexpr int NOT_OUTS = 1145;
    static constexpr int NO_SUCH_WAY = 1146;
    static constexpr int AWAITING_AGREEMENT = 1147;
    static constexpr int NOT_ASKED = 1148;
    static constexpr int MUST_BUY = 1149;
    static constexpr int CONTEST_REFUSES = 1160;
    static constexpr int NOT_IN_CONTEST = 1161;
    static constexpr int NO_REBUY = 1162;
    static constexpr int NO_ADDON = 1163;
    // From a turn's start to the server's check or fold for a player in auto play.
    static constexpr double kAutoPlayPause = 1.0;
    // From the table filling up to the contest's first hand.
    static constexpr double kContestLead = 2.0;
    // From the offer to the leader's countdown on its table: the bets fly and the hands turn.
    static constexpr double kRiskLead = 2.0;
    // The longest chat text, in characters (the module cuts longer ones).
    static constexpr std::size_t kChatChars = 120;
    // Expressions are numbered from 1.
    static constexpr int kExpressions = 10;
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
        ClientId to = 0;  // the uin of the client it goes to
    };

    explicit Dealer(DealerOptions options);
    ~Dealer();
    Dealer(const Dealer&) = delete;
    Dealer& operator=(const Dealer&) = delete;

    // The commands the dealer answers: those of the table kind's command map.
    bool handles(int cmd) const;
    // Every push goes here, in order, each with the client it goes to.
    void setPushSink(std::function<void(Push&&)> sink) { _sink = std::move(sink); }

    // A request of one client, by the uin its login gave; the pushes it causes reach the sink
    // before this returns, so a server writes the reply first and the buffered pushes after it.
    // A client not known so far gets a record of its own (the options' gold and desk chips); 0
    // stands for the options' player. A login, whoever sends it, is for the client its `openid`
    // names (digits: that uin; none: the options' player; other text: a uin of its own), and its
    // reply gives that uin.
    Reply request(double now, ClientId client, int cmd, const nlohmann::json& body);
    // A request of the options' player.
    Reply request(double now, int cmd, const nlohmann::json& body) { return request(now, _o.playerUin, cmd, body); }
    // Runs what is due.
    void poll(double now);
    std::optional<double> nextDue() const;
    // The client's connection closed: its seat stays, its turns time out.
    void linkClosed(ClientId client);
    void linkClosed() { linkClosed(_o.playerUin); }
    // The clients known, by uin; none for a uin that never asked.
    const DealtClient* client(ClientId uin) const;
    std::vector<ClientId> clientsAtTable() const;

    const DealerOptions& options() const { return _o; }
    // The hands dealt and the players' books.
    const HandLedger& ledger() const { return _ledger; }
    // The all-in decision open now: its order id, leader and when it times out.
    struct OpenDecision {
        std::int64_t orderId = 0;
        std::int64_t leader = 0;
        double deadline = 0;
    };
    std::optional<OpenDecision> openDecision() const;
    const TableKind& kind() const { return _o.kind; }
    // The sit-and-go contest; none at a table of another kind.
    const SngContest* contest() const { return _sng.get(); }
    // The tournament; none at a table of another kind.
    const MttContest* tournament() const { return _mtt.get(); }
    // The tournament's tables by desk id: the one the clients are at (`table()`) and the others.
    std::int64_t deskId() const { return _deskId; }
    const PokerTable* tableOf(std::int64_t deskId) const;
    // Hands played at the tables away from the clients.
    int botHandsPlayed() const { return _mttBotHands; }
    const PokerTable& table() const { return _table; }
    int handsStarted() const { return _hands; }
    int handsFinished() const { return _finished; }
    bool playerAtTable() const;
    // What a push of `cmd` would cover now, as the table stands.
    std::string checkText(int cmd) const;
    // An upload of a voice clip by `uin` with the credential `key` (the MD5 of its login key):
    // 0 when it may go to the table, else the refusal's code.
    int voiceUploadCheck(ClientId uin, const std::string& key) const;
    // The clip at `url` told to the whole table as a voice message of `uin`.
    void voiceMessage(ClientId uin, const std::string& url);
    void setBotVoiceUrl(std::string url) { _o.botVoiceUrl = std::move(url); }

    // The login reply of the dealing mode: the client's record and the texts of the codes above.
    nlohmann::json loginReply(ClientId client) const;
    nlohmann::json loginReply() const { return loginReply(_o.playerUin); }

private:
    struct Bot {
        BotStyle style = BotStyle::Passive;
    };
    using Json = nlohmann::json;
    using Client = DealtClient;
    // A push's message as one receiving client sees it.
    using Build = std::function<Json(const Client& viewer)>;

    // Time and steps (Dealer.cpp).
    void at(double due, std::function<void()> fn);
    void runDue();
    Reply handle(Client& c, TableRequest request, const Json& body);

    // The rules the dealer applies beside the table's (DealerRules.cpp).
    HandValue handValue(const std::vector<int>& hole, const std::vector<int>& board) const;
    std::int64_t carryMin() const { return 40 * _o.bigBlind; }
    std::int64_t carryMax() const { return 4 * buyIn(); }
    std::int64_t buyIn() const { return _o.buyIn > 0 ? _o.buyIn : 100 * _o.bigBlind; }

    // The hand (DealerHand.cpp).
    void scheduleStart(double due);
    void startHand();
    void tidyTable();
    void beginTurn(double pause);
    void clientTimeout();
    void shortcutAct();
    void acted(int seat, const PokerTable::Bet& bet, bool serverOp);
    void folded(int seat, bool serverOp);
    void advance();
    void dealStreet();
    void runOut();
    void endHand();
    void giveBackUncalled();
    void showCardsNow(Client& c);

    // The clients and their seats (DealerSeats.cpp).
    Client& clientFor(ClientId uin);
    ClientId uinOfLogin(const Json& body);
    // The bots the table wants: a seat for each client at the table unless the count was given.
    int botsWanted() const;
    bool everyoneReady() const;
    Client* clientAt(int seat);
    const Client* clientAt(int seat) const;
    std::optional<int> seatOf(const Client& c) const;
    bool anyoneAtTable() const;
    bool anyoneWatching() const;
    // Seats kept free for the clients at the table without one.
    int seatsToKeep() const;
    void leaveSeat(Client& c, bool exitTable);
    Reply enter(Client& c);
    Reply queryDesk(Client& c);
    Reply notifyStart(Client& c);
    Reply sitDown(Client& c, const Json& body);
    Reply exchangeChips(Client& c, const Json& body);
    Reply supplyInfo(const Client& c) const;
    Reply standUp(Client& c);
    Reply exitTable(Client& c);

    // The client's requests in a hand (DealerHand.cpp).
    Reply follow(Client& c, const Json& body);
    Reply giveUp(Client& c);
    Reply callTime(Client& c);
    Reply showCards(Client& c, const Json& body);
    Reply setShortcut(Client& c, const Json& body);

    // The bots (DealerBots.cpp).
    void seatFirstBots();
    void botAct(int seat);
    void botEnters();
    void botLeaves(int seat);
    void botsBetweenHands();
    void churnMidHand();
    bool isBot(int seat) const;
    bool botStraddles(int seat);

    // The straddle offer of the hand (DealerStraddle.cpp).
    enum class StraddleAnswer { TimedOut, Straddle, Pass };
    void openStraddle(int seat);
    void decideStraddle(StraddleAnswer answer);
    Reply setStraddle(Client& c, const Json& body);
    Json straddleRecord(int available, int reason, int setting) const;

    // The all-in decision (DealerInsurance.cpp). One a street at most; what it came to is settled
    // with the hand.
    struct RiskOrder {
        std::int64_t id = 0;
        int round = 1;       // 1 before the turn, 2 before the river
        int boardCards = 3;  // the board when it was offered
        int kind = 0;        // what the leader is offered: 0 a choice, 2 runs, 3 insurance
        bool insurable = false;
        int leaderSeat = -1;
        std::int64_t leader = 0;
        std::vector<int> contenders;  // seats
        insurance::Spot spot;         // by contender
        std::int64_t pot = 0;         // every pot the leader may win
        std::int64_t stake = 0;       // the leader's chips in the hand
        int delaysLeft = 0;
        double deadline = 0;
        // A leader who insured the turn and leads again on the river must insure every out, for
        // at least what pays back that premium.
        bool mustBuy = false;
        std::int64_t minPremium = 0;
        // Runs proposed to players who must agree: the count, who has still to answer and what
        // was left on the countdown when it stopped for them.
        int proposed = 0;
        std::vector<std::int64_t> awaiting;
        double pausedLeft = 0;
        // What was done.
        int actionType = 0;
        int runs = 0;
        bool bought = false;
        std::int64_t premium = 0;
        std::int64_t claim = 0;  // what the purchase pays if one of its outs comes
        std::vector<int> cards;  // the outs bought
        // The settlement.
        std::int64_t paid = 0;       // the pay-out
        std::int64_t collected = 0;  // the premium taken
        bool bomb = false;
        std::vector<int> outsAll() const;
    };
    void nextBoardCard();
    bool offerRisk();
    Json offerJson(const RiskOrder& o) const;
    Json riskUsers(const RiskOrder& o) const;
    void riskTimedOut();
    void closeRisk(int actionType, int runs);
    void runTheBoard(int runs);
    void botRisk();
    // The bot leader's insurance, runs or deal now, once its choice is made.
    void botRiskAct(int plan);
    int riskCheck(std::int64_t uin, const Json& body) const;
    Reply riskChoice(std::int64_t uin, const Json& body);
    Reply riskDelay(Client& c, const Json& body);
    Reply riskAction(std::int64_t uin, const Json& body);
    Reply riskMain(std::int64_t uin, const Json& body);
    Reply riskRuns(std::int64_t uin, const Json& body);
    Reply riskAgree(std::int64_t uin, const Json& body);
    // The runs agreed by all, or refused by one (or by the clock): the decision goes on.
    void runsAnswered(bool agreed);
    void botAnswersRuns(std::int64_t uin);
    // The purchase made for a must-buy leader who let the countdown run out.
    void buyTheMinimum();
    Reply buyInsurance(std::int64_t uin, const Json& body);
    // Pays the insured outs that came and takes the premiums, as the result push tells them.
    Json settleInsurance();
    void recordRisks(HandLedger::Hand& hand, const PokerTable::Result& result) const;

    // The sit-and-go contest (DealerSng.cpp).
    void sngOpen();
    Reply sngEnter(Client& c, const Json& body);
    Reply sngExit(Client& c);
    Reply sngInfo() const;
    Reply sngStat() const;
    Reply sngAutoPlay(Client& c, bool on);
    void sngFill();
    void sngJoin();
    void sngStart();
    void sngRaise();
    // Before a deal: the level's blinds, and whether the contest deals at all.
    bool sngBeforeHand();
    // After the pots are paid: who is out, their places and prizes; whether the contest is over.
    bool sngHandEnded(const PokerTable::Result& r);
    void sngOver();
    void sngTurn(const Client& c, std::uint64_t token);
    void sngAutoAct();
    void sngTimedOut(const Client& c);
    Json sngJson() const;
    void sngDesk(Json& m, const Client& viewer) const;
    void sngUser(Json& u, std::int64_t uin) const;
    // The wire's status of a seat: a sit-and-go player who is out has the losing one.
    int seatStatus(int s) const;

    // The tournament (DealerMtt.cpp).
    // A busted player offered a rebuy or an add-on, until it answers or the time is up.
    struct MttWait {
        int kind = 0;  // MTT_REPURCHASE_TYPE or MTT_INCRSPURCHASE_TYPE
        double deadline = 0;
        std::int64_t deskId = 0;
        int seat = -1;
        std::int64_t startStack = 0;
        std::uint64_t token = 0;
    };
    void mttOpen();
    void mttStart();
    void mttClock();
    Reply mttEnter(Client& c, const Json& body);
    Reply mttExit(Client& c);
    Reply mttInfo() const;
    Reply mttStat(const Client& c) const;
    Reply mttAutoPlay(Client& c, bool on);
    Reply mttPurchase(Client& c, const Json& body, bool addon);
    Reply mttCancelPurchase(Client& c);
    // Before a deal at the clients' table: the level's blinds, and whether it deals now.
    bool mttBeforeHand();
    // After the result push of the clients' table.
    void mttHandEnded(const PokerTable::Result& r);
    void mttTurn(const Client& c, std::uint64_t token);
    void mttAutoAct();
    void mttTimedOut(const Client& c);
    // What a table waits for instead of dealing (a `GameStatus`), or INGAME when it may deal.
    int mttDeskState(std::int64_t deskId, const PokerTable& t) const;
    void mttTellState(int state);
    // A table's hand ended: who busted, who waits for a purchase, who is out.
    void mttBusts(std::int64_t deskId, PokerTable& t, const std::map<std::int64_t, std::int64_t>& startStacks,
                  const PokerTable::Result& r);
    void mttWaitOver(std::int64_t uin, std::uint64_t token);
    void mttOut(std::vector<MttContest::Bust> busts);
    void mttStageNotices();
    void mttResultTo(std::int64_t uin);
    void mttRanks();
    void mttStatPush();
    void mttRestart();
    bool mttBotBuys(std::int64_t uin);
    Json mttJson(const Client& viewer) const;
    Json mttLevelJson() const;
    // The contest part of a start or result push: the level's, and the viewer's result once it has one.
    Json mttHandJson(const Client& viewer) const;
    Json mttConfJson() const;
    Json mttResultJson(std::int64_t uin) const;
    void mttDesk(Json& m, const Client& viewer) const;
    void mttUser(Json& u, std::int64_t uin) const;
    // The event's order: the players still in by their chips, then those out by their places.
    std::vector<std::pair<std::int64_t, std::int64_t>> mttStandings() const;
    std::int64_t mttChipsOf(std::int64_t uin) const;
    int mttRankOf(std::int64_t uin) const;
    std::string mttNick(std::int64_t uin) const;

    // The tournament's tables (DealerMttTables.cpp).
    PokerTable& mttTableMut(std::int64_t deskId);
    void mttScheduleBotHand(std::int64_t deskId, double due);
    void mttBotHand(std::int64_t deskId, bool sync);
    void mttBalance();
    void mttMove(const MttContest::Move& move);
    // The clients' table becomes the table `deskId`; the clients at the old one are sent there.
    void mttSwitchTo(std::int64_t deskId);
    void mttSitAt(PokerTable& t, std::int64_t uin, std::int64_t stack, int preferred = -1);

    // Chat and expressions (DealerChat.cpp).
    Reply chat(Client& c, const Json& body);
    Reply expression(Client& c, const Json& body);
    void sayAtTable(std::int64_t uin, const std::string& nick, int type, const std::string& content);
    void throwExpression(std::int64_t from, const std::string& nick, std::int64_t to, int id);
    void botChatter(int seat);
    // A client's login key: random per dealer, so no two runs hand out the same.
    std::string loginKeyOf(ClientId uin) const;

    // The books of the table (DealerRecords.cpp): each hand as it was dealt and played, the
    // players' money and whereabouts, and the requests that read them.
    void recordHandStart();
    // A seat that leaves while the hand runs: what it put in stays in the hand.
    void recordLeaver(int seat);
    void recordHandEnd(const PokerTable::Result& result);
    Reply handRecord(const Client& c, const Json& body) const;
    Reply collectHand(const Client& c, const Json& body);
    Reply statistics() const;
    // Every chip the client brought to the table, as the statistics count it.
    std::int64_t totalBuyIn(const Client& c) const;

    // Pushes (DealerPushes.cpp): to every client at the table, each message built for its receiver.
    void emit(int cmd, const Build& build);
    void emit(int cmd, Json message);
    // The fingerprint a push of `cmd` carries, the same for every receiver; none for the others.
    std::optional<std::string> fingerprintFor(int cmd) const;
    // A push to one client alone.
    void emitTo(const Client& c, int cmd, Json message);
    Json base() const;
    // What a stand-up or an exit push says of the table after the seat is left.
    Json leaveJson() const;
    Json userJson(int seat, const Client& viewer, bool reveal = false) const;
    Json usersJson(const Client& viewer, bool reveal = false) const;
    Json playInfo(const Client& viewer) const;
    Json potsJson() const;
    Json deskJson(std::int64_t opUin, const Client& viewer) const;
    Json sitJson(std::int64_t opUin, const Client& viewer) const;
    Json opUser(int seat) const;
    std::int64_t nextUin() const;
    int playerOpPastTime() const;

    DealerOptions _o;
    PokerTable _table;
    std::mt19937_64 _botRng;
    std::mt19937_64 _churnRng;
    std::mt19937_64 _chatRng;           // the bots' chat, apart from their play
    std::string _keySalt;               // of the login keys
    std::map<std::int64_t, Bot> _bots;  // seated bots by uin
    int _botsMade = 0;
    std::function<void(Push&&)> _sink;
    std::map<ClientId, Client> _clients;       // by uin; the options' player from the start
    std::map<std::string, ClientId> _openids;  // logins by a text openid

    double _now = 0;
    std::uint64_t _timerSeq = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> _timers;
    std::uint64_t _startToken = 0;
    bool _startPending = false;
    std::uint64_t _turnToken = 0;

    int _hands = 0;
    int _finished = 0;
    bool _reverse = false;  // the hands are shown face up while the board runs out
    double _turnStart = 0;
    double _deadline = 0;  // when the server acts for the client whose turn it is
    double _resultAt = 0;
    // The seat the straddle is offered to, while the offer is open; the turns wait for it.
    std::optional<int> _straddleSeat;

    std::optional<RiskOrder> _risk;        // open
    std::vector<RiskOrder> _risksDone;     // this hand's, decided
    std::vector<std::vector<int>> _runs;   // the boards of a hand run several times
    std::map<int, std::int64_t> _insured;  // per seat, this hand's pay-outs less its premiums
    std::int64_t _orders = 0;
    std::uint64_t _riskToken = 0;

    std::unique_ptr<SngContest> _sng;
    std::map<std::int64_t, std::int64_t> _sngStacks;  // by uin, the stacks as the hand began
    bool _sngJoinPending = false;
    int _sngBots = 0;  // bots signed up

    std::unique_ptr<MttContest> _mtt;
    std::int64_t _deskId = kDeskId;
    std::map<std::int64_t, PokerTable> _mttTables;  // the others, by desk id
    std::map<std::int64_t, MttWait> _mttWaits;      // by uin
    std::map<std::int64_t, std::int64_t> _mttStacks;
    std::set<std::int64_t> _mttAuto;
    std::map<std::int64_t, std::string> _mttNicks;  // the bots'
    std::set<std::int64_t> _mttMoving;              // clients sent to another table, until they enter it
    std::map<std::int64_t, int> _mttHands;          // hands begun per table away from the clients
    std::uint64_t _mttWaitSeq = 0;
    int _mttState = 0;   // what the clients' table last said it waits for
    int _mttStatus = 0;  // the contest status last told
    bool _mttStartPending = false;
    int _mttBotHands = 0;
    // The bots' choices at the tables away from the clients, apart from the clients' table.
    std::mt19937_64 _mttRng;

    HandLedger _ledger{kDeskId};
    HandLedger::Hand _handRecord;  // the hand being played
};

}  // namespace rarov::testserver
