// A sit-and-go contest as the dealing server runs it, apart from the table: the level table and
// its clock, who signed up, the places given as players go out, the prize list and who is in
// auto play. It knows no wire and no cards; the dealer (DealerSng.cpp) asks it what the blinds
// are, tells it who went out in a hand, and turns its answers into pushes.
//
// The contest waits until every seat is taken, then starts: everyone has the same stack, level 1
// holds for `levelTime` seconds, then each level for as long again. Players who lose their stack
// are out; the last one left wins. Places go from the number of entrants down to 1, each once:
// of two who go out in the same hand, the one who started it with more chips places higher
// (equal stacks: the lower seat).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rarov::testserver {

class SngContest {
public:
    struct Level {
        int level = 1;
        std::int64_t smallBlind = 0;
        std::int64_t bigBlind = 0;
        std::int64_t ante = 0;
    };

    struct Config {
        int seats = 6;
        std::int64_t startChips = 1500;
        double levelTime = 180;        // seconds
        std::int64_t smallBlind = 10;  // of level 1
        std::int64_t entryFee = 1000;  // gold, into the prize pool
        std::int64_t serverFee = 100;  // gold, the house's
    };

    // A player in the hand that just ended: where it sat, its chips when the hand began and now.
    struct HandEnd {
        std::int64_t uin = 0;
        int seat = 0;
        std::int64_t startStack = 0;
        std::int64_t stack = 0;
        std::int64_t eliminator = 0;  // who took its last chips; 0: none
    };

    // A place given.
    struct Placed {
        std::int64_t uin = 0;
        int place = 0;
        std::int64_t prize = 0;
    };

    explicit SngContest(Config config);

    const Config& config() const { return _config; }

    // ---- entrants ------------------------------------------------------------------------------
    void signUp(std::int64_t uin);
    // Leaves before the start; nothing once the contest runs.
    void withdraw(std::int64_t uin);
    bool signedUp(std::int64_t uin) const { return _entrants.count(uin) > 0; }
    int entrants() const { return static_cast<int>(_entrants.size()); }
    int missing() const { return _config.seats - entrants(); }
    // Entrants still in.
    int playing() const { return entrants() - _out; }

    // ---- the clock -----------------------------------------------------------------------------
    bool started() const { return _startedAt.has_value(); }
    bool over() const { return _over; }
    void start(double now);
    double startedAt() const { return _startedAt.value_or(0); }
    // The level in force and when the next one comes.
    const Level& level() const { return _level; }
    double nextRaiseAt() const { return _nextRaiseAt; }
    // Whole seconds to the next raise; 0 before the start and after the end.
    int raiseLeft(double now) const;
    // Moves to the next level; its blinds.
    const Level& raise();
    // The blinds of level n (from 1): the table's small blind times 1, 1.5, 2.5, 5, 7.5, 10, ...;
    // the big blind twice that; an ante of a tenth of the big blind from level 5 on.
    Level levelOf(int n) const;

    // ---- places and prizes ---------------------------------------------------------------------
    // Who had no chips left when the hand ended is out; the places given, the worst first, and
    // when one player is left it places first and the contest is over.
    std::vector<Placed> handEnded(const std::vector<HandEnd>& players);
    // The place of a player out (or the winner); 0 while it plays.
    int placeOf(std::int64_t uin) const;
    // Out of the contest: a place below the first.
    bool out(std::int64_t uin) const { return placeOf(uin) > 1; }
    int kills(std::int64_t uin) const;
    // Paid places and the pool: what place n (from 1) wins, for a table of `seats`.
    static int paidPlaces(int seats);
    std::int64_t pool() const { return _config.entryFee * _config.seats; }
    std::int64_t prizeOf(int place) const;
    static std::int64_t prizeOf(int place, int seats, std::int64_t pool);

    // ---- auto play -----------------------------------------------------------------------------
    bool autoPlay(std::int64_t uin) const { return _auto.count(uin) > 0; }
    // Whether it changed.
    bool setAutoPlay(std::int64_t uin, bool on);

    // ---- hands, for the statistics -------------------------------------------------------------
    void handPlayed(double seconds);
    int hands() const { return _hands; }
    int averageHandSeconds() const;

private:
    Config _config;
    std::set<std::int64_t> _entrants;
    std::map<std::int64_t, int> _places;
    int _out = 0;  // placed below the first
    std::map<std::int64_t, int> _kills;
    std::set<std::int64_t> _auto;
    std::optional<double> _startedAt;
    double _nextRaiseAt = 0;
    Level _level;
    bool _over = false;
    int _hands = 0;
    double _handSeconds = 0;
};

}  // namespace rarov::testserver
