/*
 * Keeps the state of one contest: its entrants, blind clock, places and prizes. Time comes in as
 * an argument and nothing here runs by itself, so the caller must call start once the seats are
 * taken, raise when a level is due, and handEnded after a hand. Entrants are fixed from the start
 * on, because places are counted down from their number. The last place given sets _over, which
 * stops the clock display and further places.
 */
#include "SngContest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rarov::testserver {

namespace {

// The small blind of each level in halves of level 1's; past the end each level doubles.
constexpr std::int64_t kHalves[] = {2, 3, 5, 10, 15, 20, 30, 40, 60, 80, 100, 120, 160, 200, 300, 400, 600, 800};
constexpr int kAnteFrom = 5;

}  // namespace

SngContest::SngContest(Config config) : _config(config) {
    if (_config.seats < 2 || _config.levelTime <= 0 || _config.startChips <= 0 || _config.smallBlind <= 0)
        throw std::invalid_argument("a sit-and-go needs two seats, chips, blinds and a level time");
    // Level 1 is filled in already here, so level() gives valid blinds before the start.
    _level = levelOf(1);
}

void SngContest::signUp(std::int64_t uin) {
    if (!started() && entrants() < _config.seats) _entrants.insert(uin);
}

void SngContest::withdraw(std::int64_t uin) {
    if (!started()) _entrants.erase(uin);
}

void SngContest::start(double now) {
    if (started()) return;
    _startedAt = now;
    _level = levelOf(1);
    _nextRaiseAt = now + _config.levelTime;
}

int SngContest::raiseLeft(double now) const {
    if (!started() || _over) return 0;
    // Part of a second counts as a whole one, so 0 appears only when the raise is due. The tiny
    // subtraction keeps a rounding error from turning 180 into 181, and a late raise shows 0, not
    // a negative number.
    return std::max(0, static_cast<int>(std::ceil(_nextRaiseAt - now - 1e-9)));
}

const SngContest::Level& SngContest::raise() {
    _level = levelOf(_level.level + 1);
    // Counts from the time the raise was due, not from the present, so a late call does not shift
    // the later levels.
    _nextRaiseAt += _config.levelTime;
    return _level;
}

SngContest::Level SngContest::levelOf(int n) const {
    const int count = static_cast<int>(std::size(kHalves));
    n = std::max(1, n);
    std::int64_t halves = kHalves[std::min(n, count) - 1];
    // Past the table's 18 levels the last entry doubles: level 20 has 800 * 4 = 3200 halves, a
    // small blind of 16000 when level 1 has 10.
    for (int k = count; k < n; ++k) halves *= 2;
    Level l;
    l.level = n;
    // Whole chips: an odd small blind of level 1 rounds the half levels up.
    l.smallBlind = (halves * _config.smallBlind + 1) / 2;
    l.bigBlind = 2 * l.smallBlind;
    // With a small blind of 10 at level 1, level 5 has blinds of 75 and 150 and an ante of 15.
    l.ante = n >= kAnteFrom ? std::max<std::int64_t>(1, l.bigBlind / 10) : 0;
    return l;
}

std::vector<SngContest::Placed> SngContest::handEnded(const std::vector<HandEnd>& players) {
    std::vector<Placed> out;
    if (_over) return out;
    std::vector<HandEnd> busted;
    // A player who already has a place is passed over, so listing it again with no chips does not
    // use up another place.
    for (const auto& p : players)
        if (p.stack == 0 && placeOf(p.uin) == 0) busted.push_back(p);
    // The worst place goes first: the smaller stack at the start of the hand, then the higher seat.
    std::sort(busted.begin(), busted.end(), [](const HandEnd& a, const HandEnd& b) {
        return a.startStack != b.startStack ? a.startStack < b.startStack : a.seat > b.seat;
    });
    for (const auto& p : busted) {
        // playing() falls with each ++_out, so the order of the sort becomes the places: if two of
        // six go out having started with 300 and 800, the first gets place 6 and the second place
        // 5.
        const int place = playing();
        _places[p.uin] = place;
        ++_out;
        if (p.eliminator) ++_kills[p.eliminator];
        out.push_back({p.uin, place, prizeOf(place)});
    }
    if (playing() == 1) {
        for (std::int64_t uin : _entrants) {
            if (_places.count(uin)) continue;
            // The winner is not added to _out, so playing() stays at 1 after the end.
            _places[uin] = 1;
            out.push_back({uin, 1, prizeOf(1)});
        }
        _over = true;
        _auto.clear();
    }
    return out;
}

int SngContest::placeOf(std::int64_t uin) const {
    const auto it = _places.find(uin);
    return it == _places.end() ? 0 : it->second;
}

int SngContest::kills(std::int64_t uin) const {
    const auto it = _kills.find(uin);
    return it == _kills.end() ? 0 : it->second;
}

int SngContest::paidPlaces(int seats) { return seats <= 3 ? 1 : seats <= 6 ? 2 : 3; }

std::int64_t SngContest::prizeOf(int place) const { return prizeOf(place, _config.seats, pool()); }

std::int64_t SngContest::prizeOf(int place, int seats, std::int64_t pool) {
    const int paid = paidPlaces(seats);
    if (place < 1 || place > paid) return 0;
    // Percent of the pool by place; what the rounding leaves goes to the winner.
    static const std::vector<std::vector<std::int64_t>> kShares = {{100}, {65, 35}, {50, 30, 20}};
    const auto& shares = kShares[static_cast<std::size_t>(paid - 1)];
    std::int64_t given = 0;
    // Each share is rounded down and the winner takes the rest, so the prizes add up to the pool:
    // 1001 at nine seats gives 501, 300 and 200.
    for (std::size_t i = 1; i < shares.size(); ++i) given += pool * shares[i] / 100;
    return place == 1 ? pool - given : pool * shares[static_cast<std::size_t>(place - 1)] / 100;
}

bool SngContest::setAutoPlay(std::int64_t uin, bool on) {
    if (on) return _auto.insert(uin).second;
    return _auto.erase(uin) > 0;
}

void SngContest::handPlayed(double seconds) {
    ++_hands;
    // A negative duration adds no time, but the hand still counts in the average.
    _handSeconds += std::max(0.0, seconds);
}

int SngContest::averageHandSeconds() const {
    return _hands == 0 ? 0 : static_cast<int>(std::lround(_handSeconds / _hands));
}

}  // namespace rarov::testserver
