// The dealing table's books: every hand it dealt, as the hand-record pages tell it, and every
// player's money at the table, as the room statistics tell it.
//
// The dealer hands over each finished hand whole (who was dealt in, their cards, who showed them,
// the boards, what each put in and won) and tells of every buy-in, seat change and departure.
// The ledger answers from its own books alone: a record page, a favourite, the hand counters and
// the statistics, each built for the player who asks. A page shows a player's hole cards to that
// player only, unless they were turned face up at the showdown (then all of them) or shown by
// request afterwards (then the cards shown); a formation is named only where all the cards
// behind it are shown.
//
// An insurance room's premiums and pay-outs are the house's money: a seat's `insurance` is what
// the insurance paid it less the premiums it paid, in its result beside the pots; the house keeps
// the other side (`house`), so the players' results and the house's sum to nothing.
//
// Return codes (the dealer lists their texts): 1130 no such hand page, 1131 no such hand to mark,
// 1132 the favourites are full.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rarov::testserver {

class HandLedger {
public:
    static constexpr int NO_SUCH_PAGE = 1130;
    static constexpr int NO_SUCH_HAND = 1131;
    static constexpr int FAVOURITES_FULL = 1132;
    static constexpr int kCollectLimit = 20;
    // The record types of a page request.
    static constexpr int kDeskHands = 0;
    static constexpr int kMyHands = 1;

    // One player dealt into a hand.
    struct Seat {
        std::int64_t uin = 0;
        std::string nick;
        int seat = -1;
        std::vector<int> cards;  // two, or four at an Omaha table
        bool folded = false;
        bool showdown = false;       // turned face up at the showdown
        bool left = false;           // left its seat while the hand ran
        int formation = -1;          // the best hand type made with the board; -1: none
        std::int64_t put = 0;        // into the pots, antes and blinds included, uncalled chips not
        std::int64_t won = 0;        // out of the pots
        std::int64_t insurance = 0;  // pay-outs less premiums
    };

    // One all-in decision of a hand: who led, what was on offer, what was done, what it came to.
    struct Risk {
        int round = 1;       // 1 before the turn, 2 before the river
        int type = 0;        // GameConstants::RISK_TYPE_*
        int actionType = 0;  // RISK_ACTION_TYPE_*; 0 when the leader insured or ran the board
        std::int64_t ahead = 0;
        std::int64_t behind = 0;
        std::vector<std::int64_t> players;  // everybody in the decision
        std::int64_t pot = 0;
        double aheadWin = 0;  // percent
        double behindWin = 0;
        std::vector<int> outs;  // every out, tie outs among them
        std::vector<int> tieOuts;
        std::vector<int> bought;
        std::int64_t premium = 0;
        std::int64_t claim = 0;      // what the purchase pays if one of its outs comes
        std::int64_t paid = 0;       // the pay-out, when an insured out came
        std::int64_t collected = 0;  // the premium taken
        bool bomb = false;
        // With the board run several times: each run's own cards and what the leader and the
        // others took on it.
        std::vector<std::vector<int>> runs;
        std::vector<std::pair<std::int64_t, std::int64_t>> runChips;
    };

    struct Hand {
        double started = 0;  // seconds
        double ended = 0;
        std::vector<Seat> seats;
        // The board all runs share; with the board run several times, each run's own cards.
        std::vector<int> board;
        std::vector<std::vector<int>> runs;
        std::int64_t pot = 0;  // everything paid out
        std::vector<Risk> risks;
    };

    struct Answer {
        int ret = 0;
        nlohmann::json message = nlohmann::json::object();
    };

    explicit HandLedger(std::int64_t deskId) : _deskId(deskId) {}

    // ---- hands ----------------------------------------------------------------------------------
    // Files a finished hand as the next page and books each player's result; its hand id.
    std::int64_t record(Hand hand);
    // A player showed cards of the latest hand after it ended (only cards it held count).
    void showCards(std::int64_t uin, const std::vector<int>& cards);
    int handCount() const { return static_cast<int>(_hands.size()); }
    int handsOf(std::int64_t uin) const;
    const Hand* hand(int index) const;  // from 1
    std::int64_t handIdOf(int index) const { return _deskId * 100000 + index; }

    // The page `index` (from 1) of a record type as the player `uin` may see it.
    Answer page(std::int64_t uin, std::int64_t index, std::int64_t type) const;
    // Marks or unmarks a hand among the player's favourites.
    Answer collect(std::int64_t uin, std::int64_t handId, bool set);
    // The all-in decisions of a hand, by its id.
    Answer riskDetail(std::int64_t handId) const;
    // The insurance's own result: the premiums it took less what it paid.
    std::int64_t house() const { return _house; }
    // The hand counters: the push after each hand, per player.
    nlohmann::json handsIndex(std::int64_t uin) const;
    // The counters and favourites that the enter push carries for the player.
    nlohmann::json deskCounters(std::int64_t uin) const;

    // ---- money and presence ---------------------------------------------------------------------
    // The player came to the table (as a spectator until it sits).
    void entered(std::int64_t uin, const std::string& nick);
    void boughtIn(std::int64_t uin, const std::string& nick, std::int64_t chips);
    void sat(std::int64_t uin, const std::string& nick);
    // Left the seat and watches; or left the table, taking its chips: a player who bought in is
    // settled then (the chips taken and the result since the last settlement), once a departure.
    void stoodUp(std::int64_t uin);
    void left(std::int64_t uin);
    // The player's link went or came back: a spectator is shown off or on line.
    void online(std::int64_t uin, bool on);

    // The room statistics.
    nlohmann::json statistics(int remainTime) const;

    struct Account {
        std::int64_t uin = 0;
        std::string nick;
        std::int64_t buyIn = 0;
        std::int64_t result = 0;         // the sum of its hands
        std::int64_t cashed = 0;         // chips taken away from the table
        std::int64_t settledResult = 0;  // the result up to the last settlement
        enum class Where { Away, Watching, Seated } where = Where::Away;
        bool online = true;
        std::int64_t chips() const { return buyIn + result - cashed; }
    };
    const Account* account(std::int64_t uin) const;

    // One departure of a player who bought in.
    struct Settlement {
        std::int64_t uin = 0;
        std::string nick;
        std::int64_t chips = 0;   // taken away
        std::int64_t result = 0;  // since the settlement before
    };
    const std::vector<Settlement>& settlements() const { return _settlements; }

private:
    Account& accountOf(std::int64_t uin, const std::string& nick);
    nlohmann::json row(const Hand& hand, const Seat& seat, std::int64_t viewer, int index) const;
    const std::vector<int>* shownByRequest(int index, std::int64_t uin) const;

    std::int64_t _deskId;
    std::vector<Hand> _hands;
    // Per hand (from 1), per player: the cards shown after it ended.
    std::map<int, std::map<std::int64_t, std::vector<int>>> _shown;
    std::map<std::int64_t, std::set<std::int64_t>> _favourites;  // per player, hand ids
    std::vector<Account> _accounts;                              // in the order they came
    std::vector<Settlement> _settlements;                        // in the order they were made
    int _version = 0;                                            // every change of the statistics
    std::int64_t _house = 0;
    std::map<std::int64_t, int> _handsOf;  // per player, the hands it was dealt into
    double _seconds = 0;                   // the hands' lengths, summed in the order they came
    std::int64_t _pots = 0;
};

}  // namespace rarov::testserver
