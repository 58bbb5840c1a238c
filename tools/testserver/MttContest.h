// A multi-table tournament as the dealing server runs it, apart from the tables' cards and the
// wire: who entered and at which table each player sits, the blind clock with its break, the
// rebuy and add-on windows and their prices, the places and prizes given as players go out, the
// stage of the event (playing, hand for hand, in the money, the final table, over) and which
// players move when tables are balanced or broken. The dealer (DealerMtt.cpp) deals the hands,
// tells it who busted and turns its answers into pushes.
//
// Levels come from the client's blind schedule (`blind_conf_num` 1 or 2); past its last row the
// last level holds. Level 1 starts with the event; each level lasts `levelTime` seconds. After
// level `breakAfterLevel` the event rests `breakTime` seconds: the next level is announced when
// the break begins and its clock stands until the break ends.
//
// Places go from the number of entrants down to 1, each once: of two who go out in the same hand,
// the one who started it with more chips places higher (equal stacks: the lower seat).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace rarov::testserver {

class MttContest {
public:
    struct Level {
        int level = 1;
        std::int64_t smallBlind = 0;
        std::int64_t bigBlind = 0;
        std::int64_t ante = 0;
    };

    struct Config {
        std::int64_t eventId = 53001;
        std::int64_t firstDeskId = 5301;  // the tables' desk ids follow on from it
        int tables = 3;
        int seats = 6;
        std::int64_t startChips = 1500;  // `init_chips`, and what a rebuy gives
        double levelTime = 120;          // `raise_interval`
        int blindConf = 1;               // `blind_conf_num`
        int breakAfterLevel = 0;         // 0: no break
        double breakTime = 60;
        int stopEnrollLevel = 2;
        int maxRebuys = 1;
        int maxAddons = 1;
        std::int64_t rebuyGold = 100;
        std::int64_t addonGold = 100;
        std::int64_t addonChips = 1500;
        double serviceRate = 10;  // percent of a purchase's gold, on top of it
        std::int64_t entryFee = 1000;
        std::int64_t serverFee = 100;
        int rebuyRevive = 15;  // seconds a busted player is offered a rebuy
        int addonRevive = 15;
        int paidPlaces = 0;  // 0: one place in six entrants, at least one
    };

    // The event's stage, as `MTT_CONTEST_STATUS` numbers it.
    enum class Stage { Playing, HandForHand, InTheMoney, FinalTable, Over };

    struct Desk {
        std::int64_t deskId = 0;
        int number = 0;                     // the table's number in the event, from 1
        std::vector<std::int64_t> players;  // still in, in the order they came
        bool open = true;
    };

    // A player in a hand that just ended, for the places.
    struct Bust {
        std::int64_t uin = 0;
        int seat = 0;
        std::int64_t startStack = 0;
        std::int64_t eliminator = 0;
    };

    struct Placed {
        std::int64_t uin = 0;
        int place = 0;
        std::int64_t prize = 0;
    };

    struct Move {
        std::int64_t uin = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;
    };

    // What the clock did.
    enum class Tick { None, Raise, BreakStarts, BreakEnds };

    explicit MttContest(Config config);

    const Config& config() const { return _config; }

    // ---- entrants and tables -------------------------------------------------------------------
    // The entrants in order, dealt round the tables one by one (the last entrant sits at the
    // table its turn gives).
    void seat(const std::vector<std::int64_t>& uins);
    int entrants() const { return static_cast<int>(_entrants.size()); }
    bool entered(std::int64_t uin) const { return _entrants.count(uin) > 0; }
    const std::set<std::int64_t>& entrantUins() const { return _entrants; }
    // Entrants not out.
    int playing() const { return entrants() - _outCount; }
    const std::vector<Desk>& desks() const { return _desks; }
    const Desk* desk(std::int64_t deskId) const;
    // The desk a player still in sits at; 0 for none.
    std::int64_t deskOf(std::int64_t uin) const;
    int openDesks() const;

    // ---- the clock -----------------------------------------------------------------------------
    bool started() const { return _startedAt.has_value(); }
    void start(double now);
    double startedAt() const { return _startedAt.value_or(0); }
    const Level& level() const { return _level; }
    Level levelOf(int n) const;
    bool onBreak() const { return _onBreak; }
    // When the clock next does something.
    double nextTickAt() const { return _nextTickAt; }
    Tick tick(double now);
    // Whole seconds to the next raise: the full level while the clock stands on a break.
    int raiseLeft(double now) const;
    int breakLeft(double now) const;

    // ---- rebuys and add-ons --------------------------------------------------------------------
    // The one price function of a purchase (the client's window shows the same).
    std::int64_t rebuyPrice() const;
    std::int64_t addonPrice() const;
    bool rebuyWindow() const;
    bool addonWindow() const;
    // Purchases end for good once the field is in the money.
    bool purchasesLost() const { return _lost; }
    int remainRebuys(std::int64_t uin) const;
    int remainAddons(std::int64_t uin) const;
    // Whether the player may buy now holding `chips` (stack and chips in the pot).
    bool mayRebuy(std::int64_t uin, std::int64_t chips) const;
    bool mayAddon(std::int64_t uin) const;
    void rebought(std::int64_t uin);
    void addedOn(std::int64_t uin);
    int rebuys() const { return _rebuyTotal; }
    int addons() const { return _addonTotal; }
    int rebuysOf(std::int64_t uin) const;
    int addonsOf(std::int64_t uin) const;

    // ---- places, prizes, stages ----------------------------------------------------------------
    // The players who went out for good, the worst first; the last one left places first and
    // the event is over.
    std::vector<Placed> eliminate(std::vector<Bust> busts);
    int placeOf(std::int64_t uin) const;
    bool out(std::int64_t uin) const { return placeOf(uin) > 1; }
    bool over() const { return _over; }
    int kills(std::int64_t uin) const;
    int paidPlaces() const;
    // Entry fees and the purchases' gold, less nothing: the service is the house's.
    std::int64_t pool() const;
    std::int64_t prizeOf(int place) const;
    Stage stage() const;
    // The `MTT_CONTEST_STATUS` of the stage.
    int status() const;
    bool inTheMoney() const { return _inMoney; }
    // Whether the last elimination brought the field to the paid places; read once.
    bool takeMoneyReached();

    // ---- balancing -----------------------------------------------------------------------------
    // The moves the tables need now, each taken at once: a table the field no longer needs is
    // broken (the fewest players, then the highest number) once it is idle, its players going to
    // the tables with the fewest; otherwise one player at a time leaves an idle table that holds
    // two more than another. Only players `movable` says may move.
    std::vector<Move> balance(const std::function<bool(std::int64_t deskId)>& idle,
                              const std::function<bool(std::int64_t uin)>& movable);
    // Tables the field needs.
    int desksNeeded() const;

private:
    Desk* deskMut(std::int64_t deskId);
    void leaveDesk(std::int64_t uin);

    Config _config;
    std::vector<Desk> _desks;
    std::set<std::int64_t> _entrants;
    std::map<std::int64_t, int> _places;
    std::map<std::int64_t, int> _kills;
    std::map<std::int64_t, int> _rebuys;
    std::map<std::int64_t, int> _addons;
    int _outCount = 0;  // placed below the first
    int _rebuyTotal = 0;
    int _addonTotal = 0;
    std::optional<double> _startedAt;
    Level _level;
    bool _onBreak = false;
    double _levelEndsAt = 0;
    double _breakEndsAt = 0;
    double _nextTickAt = 0;
    bool _over = false;
    bool _lost = false;
    bool _inMoney = false;
    bool _moneyReached = false;
};

}  // namespace rarov::testserver
