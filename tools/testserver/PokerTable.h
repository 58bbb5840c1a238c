// The dealing test server's table, hold'em (no limit, two cards) or Omaha (pot limit, four cards):
// seats and stacks, the dealer button, antes and blinds, a hand's betting rounds (minimum bets and
// raises, all-ins for less that do not reopen the betting, the pot limit), the board from a given
// deck, the uncalled bet, side pots and the showdown with its odd chips. It knows no wire and no
// clock: the dealer asks it what is legal, applies actions and turns what happened into pushes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HandEvaluator.h"
#include "Pots.h"

namespace rarov::testserver {

// The pot limit: the most a seat's round total may reach, with `pot` every chip in the middle and
// in front of the players, `call` what the seat owes, `placed` its chips in this round and `stack`
// its chips behind. The call first, then a raise of the pot after the call; at most all in.
std::int64_t potLimitRaiseTo(std::int64_t pot, std::int64_t call, std::int64_t placed, std::int64_t stack);

class PokerTable {
public:
    struct Config {
        int seats = 6;
        std::int64_t smallBlind = 10;
        std::int64_t bigBlind = 20;
        std::int64_t ante = 0;
        Variant variant = Variant::Holdem;
    };

    enum class Street { Preflop = 0, Flop = 1, Turn = 2, River = 3 };

    // Why an action is refused.
    enum class Refusal { NoHand, NotYourTurn, BelowCall, BelowMinimum, AboveStack, RaiseClosed, AbovePotLimit };

    // How an accepted bet went, with the wire's bet type (0 call, 1 raise, 2 all-in, 3 check, 4 bet).
    struct Bet {
        std::int64_t chips = 0;
        int betType = 0;
        bool fullRaise = false;
    };

    struct Seat {
        std::int64_t uin = 0;  // 0: a free seat
        std::string nick;
        std::int64_t stack = 0;
        bool inHand = false;
        bool folded = false;
        bool allIn = false;
        std::int64_t roundBet = 0;  // this betting round, blinds included
        std::int64_t handBet = 0;   // this hand, antes included
        std::vector<int> cards;
        bool acted = false;
        std::int64_t levelAtAction = 0;  // the bet to match when the seat last acted
        int blind = 0;                   // 1 small blind, 2 big blind, 3 the straddle
        int lastBetType = -1;

        bool occupied() const { return uin != 0; }
        bool live() const { return inHand && !folded; }
        // The wire's player status.
        int status() const;
    };

    struct PotResult {
        std::int64_t chips = 0;
        std::vector<int> eligible;
        std::vector<std::pair<int, std::int64_t>> shares;  // seat, chips won
    };

    struct Result {
        std::vector<PotResult> pots;
        bool showdown = false;
        std::vector<int> shown;         // seats whose cards were compared
        std::vector<std::int64_t> won;  // per seat
        std::vector<std::int64_t> put;  // per seat, what the seat put into the hand
        std::vector<HandValue> values;  // per seat (shown seats only)
        // With the board run several times: per run, its pots and the shown seats' hands on it.
        std::vector<std::vector<PotResult>> runPots;
        std::vector<std::vector<HandValue>> runValues;
    };

    explicit PokerTable(Config config);

    const Config& config() const { return _config; }
    int seatCount() const { return static_cast<int>(_seats.size()); }
    const Seat& seat(int s) const { return _seats.at(static_cast<std::size_t>(s)); }
    std::optional<int> seatOf(std::int64_t uin) const;
    std::optional<int> freeSeat() const;
    int occupiedCount() const;

    // ---- seats ----------------------------------------------------------------------------------
    void sit(int s, std::int64_t uin, std::string nick, std::int64_t stack);
    // Frees a seat. A seat still in the hand leaves its chips behind as dead money; the dealer folds
    // a live seat first.
    void leave(int s);
    void addChips(int s, std::int64_t chips);
    // The blinds and the ante from the next hand on (a contest's levels).
    void setBlinds(std::int64_t smallBlind, std::int64_t bigBlind, std::int64_t ante);

    // ---- the hand -------------------------------------------------------------------------------
    bool handRunning() const { return _running; }
    // Seats with chips; a hand needs two.
    int dealableCount() const;
    // Moves the button, posts antes and blinds and deals the variant's hole cards from the deck (52
    // codes), one card a seat a round.
    bool startHand(std::vector<int> deck);
    int button() const { return _button; }
    int smallBlindSeat() const { return _sb; }
    int bigBlindSeat() const { return _bb; }
    Street street() const { return _street; }
    const std::vector<int>& board() const { return _board; }
    std::int64_t currentBet() const { return _currentBet; }
    std::int64_t minRaise() const { return _minRaise; }
    std::int64_t anteTotal() const { return _anteTotal; }
    std::optional<int> toAct() const { return _toAct; }

    // The straddle: before anybody acts, the seat first to act before the flop may put in twice
    // the big blind as a blind raise, and then acts last before the flop. None in a hand of two,
    // once a seat acted, or for a seat whose chips would all go in.
    std::optional<int> straddleSeat() const;
    std::int64_t straddleAmount() const { return 2 * _config.bigBlind; }
    // Posts the straddle of the seat `straddleSeat` names; the seat after it is to act, and a
    // raise must at least double the straddle.
    void straddle(int s);

    std::int64_t toCall(int s) const;
    // Whether the seat may still raise: it has not acted, or a full raise came since it did.
    bool mayRaise(int s) const;
    // The least a raise (or bet) may bring the seat's round total to.
    std::int64_t minRaiseTo() const { return _currentBet + _minRaise; }
    // The most the seat's round total may reach: all in at no limit; under the pot limit the call
    // and then the pot after the call (pots, bets in front and the call itself), at most all in.
    std::int64_t maxRaiseTo(int s) const;
    // Everything in the middle: pots, current bets and dead money.
    std::int64_t totalOnTable() const;

    std::optional<Refusal> check(int s, std::int64_t chips) const;
    // Puts `chips` more in for the seat to act; the caller checked it.
    Bet act(int s, std::int64_t chips);
    // Folds a live seat, in turn or not (a player who leaves).
    void fold(int s);

    int liveCount() const;
    // The hand a seat's cards make with the board as it stands, by the variant's rule.
    HandValue handOf(int s) const;
    // No seat has to act in this betting round.
    bool roundComplete() const { return !_toAct; }
    // No more betting this hand: at most one live seat has chips behind.
    bool bettingOver() const;
    // Ends the betting round and deals the next street; the new cards.
    std::vector<int> nextStreet();
    // Hands back the unmatched top of the largest stake (the seat keeps its all-in status).
    std::optional<Uncalled> returnUncalled();
    std::vector<Pot> pots() const;
    // Showdown (or the last live seat takes all): pays the pots.
    Result finish();
    // The showdown with the rest of the board run once for each of `runs` (each a whole board):
    // every pot is split evenly among the runs, the odd chips to the first, and each run's part
    // goes to the best hands on that run's board.
    Result finish(const std::vector<std::vector<int>>& runs);
    // The cards of the deck not dealt so far, in the order they would come.
    std::vector<int> undealt() const;
    // After the result: every seat waits for the next hand; the board is cleared.
    void clearHand();

    // Seats clockwise from the one after `from`, `from` last.
    std::vector<int> clockwiseAfter(int from) const;

private:
    bool needsAction(int s) const;
    std::optional<int> nextToAct(int after) const;
    std::vector<Stake> stakes() const;
    void post(int s, std::int64_t chips, bool toRound);

    Config _config;
    std::vector<Seat> _seats;
    bool _running = false;
    int _button = -1, _sb = -1, _bb = -1;
    Street _street = Street::Preflop;
    std::vector<int> _deck;
    std::size_t _next = 0;
    std::vector<int> _board;
    std::int64_t _currentBet = 0;
    std::int64_t _minRaise = 0;
    std::int64_t _anteTotal = 0;
    std::int64_t _dead = 0;
    std::optional<int> _toAct;
};

}  // namespace rarov::testserver
