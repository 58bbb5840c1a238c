// The kinds of table the dealing server serves, as the connection side sees them: each kind's
// request numbers (which command asks for what), the `game_type` its enter reply gives, and its
// variant's hole cards per player. The dealer reads every request through the kind's command map,
// so one dealer serves every kind and a new kind is one more entry here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HandEvaluator.h"

namespace rarov::testserver {

// What a request asks the dealer for, whatever its number at the kind of table.
enum class TableRequest {
    SpeedTest,       // the link's speed test
    Login,           // the login; its reply gives the client's uin
    Enter,           // enter the table (watching until a seat is taken)
    QueryDesk,       // the table as it stands, for a client that comes back
    NotifyStart,     // the client's end of the hand's display
    Exit,            // leave the table
    GiveUp,          // fold
    Follow,          // check, call, bet or raise
    StandUp,         // leave the seat, stay at the table
    SitDown,         // take a seat
    CallTime,        // a time extension
    ConfirmFold,     // the confirm-fold switch
    ShowCards,       // show cards after the hand
    SetShortcut,     // an action chosen before the turn
    CheckChips,      // the chips the table keeps for a client standing
    ExchangeChips,   // buy chips
    SupplyInfo,      // what a buy may add
    PeriodStat,      // the room's statistics
    HandRecord,      // a page of the hand records
    CollectHand,     // mark a recorded hand as a favourite, or unmark it
    CheckAction,     // the settlement check
    Straddle,        // the answer to a straddle offer
    Chat,            // a line said at the table, echoed to all of it
    Expression,      // an expression thrown at a seated player
    RiskChoice,      // the all-in leader's choice: insurance, runs or deal now
    RiskDelay,       // a paid delay of the all-in decision
    RiskAction,      // the leader's live selection, relayed to the table
    RiskMain,        // back to the choice
    RiskRuns,        // the proposal to run the rest of the board several times
    RiskAgree,       // another player's answer to that proposal
    BuyInsurance,    // the leader's purchase of insurance, or its refusal
    RiskDetail,      // the all-in decisions of a recorded hand
    ContestInfo,     // a sit-and-go's information: the entrants, the fees, the prize list
    ContestStat,     // a sit-and-go's statistics: the players' stacks and places
    AutoPlayOn,      // the server plays for the client (check or fold) until it asks back
    AutoPlayOff,     // the client plays again
    Rebuy,           // a tournament's rebuy: chips again after busting, or while below the start
    Addon,           // a tournament's add-on, at the level after the rebuys end
    CancelPurchase,  // a tournament player declines the rebuy or add-on it waits for
};

const char* tableRequestName(TableRequest request);

// Request numbers of one kind of table: each number asks for one thing.
class CommandMap {
public:
    using Row = std::pair<int, TableRequest>;

    CommandMap() = default;
    CommandMap(std::initializer_list<Row> rows) : _rows(rows) {}

    // What a command asks for; none when the kind does not serve it.
    std::optional<TableRequest> requestOf(int cmd) const;
    // The number a request has at this kind; none when it has none.
    std::optional<int> cmdOf(TableRequest request) const;
    bool handles(int cmd) const { return requestOf(cmd).has_value(); }
    // Adds a row or gives a request another number.
    void set(int cmd, TableRequest request);
    const std::vector<Row>& rows() const { return _rows; }

private:
    std::vector<Row> _rows;
};

struct TableKind {
    std::string name;                   // as the command line names it
    int gameType = 0;                   // `game_type` of the enter reply
    Variant variant = Variant::Holdem;  // the rules of the hand: hole cards, limit, showdown
    CommandMap commands;

    // Cards dealt to each player.
    int holeCards() const { return holeCardCount(variant); }

    // The ordinary hold'em table: game type 50, two hole cards, the ordinary numbers.
    static TableKind holdem();
    // The Omaha table: game type 52, four hole cards and the pot limit, every table request by
    // its Omaha number; no straddle.
    static TableKind omaha();
    // The sit-and-go table: game type 51, hold'em by the ordinary numbers, and the contest's own
    // requests (information, statistics, auto play on and off).
    static TableKind sng();
    // The tournament table: game type 53, hold'em by the tournament's own numbers (the client's
    // tournament desk model), with its information, statistics, auto play, rebuy and add-on.
    static TableKind mtt();
    bool contest() const { return commands.cmdOf(TableRequest::ContestInfo).has_value(); }
    bool tournament() const { return commands.cmdOf(TableRequest::Rebuy).has_value(); }
};

// The kind a name gives ("holdem", "omaha", "sng", "mtt"); none for a name no kind has.
std::optional<TableKind> tableKindFromName(std::string_view name);
// The names there are, for the usage text.
std::vector<std::string> tableKindNames();

}  // namespace rarov::testserver
