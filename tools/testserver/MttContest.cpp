/*
 * Keeps the books of a tournament over several tables: seating, the blind clock, purchases,
 * places, prizes and table balance. It runs no timer of its own: entrants are seated first,
 * `start` sets the clock, and then the caller passes the time to `tick` and the busted players to
 * `eliminate`. An entrant stays in `_entrants` after busting; a place in `_places` marks it as
 * out, and the tables' player lists tell who sits where. Stage, prizes and purchase windows are
 * worked out afresh from this state on each call, and `_over` stops the clock, eliminations and
 * balancing.
 */
#include "MttContest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cache/BlindLevelConf.h"
#include "common/ChipMath.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace STATUS = GameConstants::MTT_CONTEST_STATUS;

MttContest::MttContest(Config config) : _config(config) {
    if (_config.tables < 1 || _config.seats < 2 || _config.levelTime <= 0 || _config.startChips <= 0)
        throw std::invalid_argument("a tournament needs a table of two, chips and a level time");
    // `levelOf` dereferences the schedule without a test, so an unknown one has to be refused
    // before the call below.
    if (!cache::blindLevelConfList(_config.blindConf))
        throw std::invalid_argument("a tournament's blind schedule is 1 or 2");
    for (int n = 1; n <= _config.tables; ++n) _desks.push_back({_config.firstDeskId + n - 1, n, {}, true});
    _level = levelOf(1);
}

// ---- entrants and tables --------------------------------------------------------------------------

void MttContest::seat(const std::vector<std::int64_t>& uins) {
    if (started()) return;
    // Every call starts again at the first table, so a field seated in one call is spread evenly,
    // while one seated player by player fills the first table before the second.
    std::size_t next = 0;
    for (std::int64_t uin : uins) {
        if (_entrants.count(uin)) continue;
        // Must come before the search for a free seat, which would never end with all tables full.
        if (entrants() >= _config.tables * _config.seats) break;
        // Round the tables, skipping full ones.
        while (static_cast<int>(_desks[next % _desks.size()].players.size()) >= _config.seats) ++next;
        _desks[next % _desks.size()].players.push_back(uin);
        _entrants.insert(uin);
        ++next;
    }
}

const MttContest::Desk* MttContest::desk(std::int64_t deskId) const {
    for (const auto& d : _desks)
        if (d.deskId == deskId) return &d;
    return nullptr;
}

MttContest::Desk* MttContest::deskMut(std::int64_t deskId) { return const_cast<Desk*>(desk(deskId)); }

std::int64_t MttContest::deskOf(std::int64_t uin) const {
    for (const auto& d : _desks)
        if (std::find(d.players.begin(), d.players.end(), uin) != d.players.end()) return d.deskId;
    return 0;
}

int MttContest::openDesks() const {
    return static_cast<int>(std::count_if(_desks.begin(), _desks.end(), [](const Desk& d) { return d.open; }));
}

void MttContest::leaveDesk(std::int64_t uin) {
    for (auto& d : _desks) d.players.erase(std::remove(d.players.begin(), d.players.end(), uin), d.players.end());
}

// ---- the clock ----------------------------------------------------------------------------------------

void MttContest::start(double now) {
    // A second start is ignored, so it can't set a running clock back to level 1.
    if (started()) return;
    _startedAt = now;
    _level = levelOf(1);
    _levelEndsAt = now + _config.levelTime;
    _nextTickAt = _levelEndsAt;
}

MttContest::Level MttContest::levelOf(int n) const {
    const auto& rows = *cache::blindLevelConfList(_config.blindConf);
    // Past the last row its blinds repeat while the level number goes on rising: with 20 rows,
    // level 25 plays the blinds of row 20.
    const auto& row = rows[static_cast<std::size_t>(std::clamp(n, 1, static_cast<int>(rows.size())) - 1)];
    return {std::max(1, n), row.small_blind, row.big_blind, row.previous_bet};
}

// Makes at most one change per call, so after a long gap repeated calls catch up one change at a
// time until None comes back. New deadlines are counted from the old ones, not from `now`: with
// levels of 600 s from 0, a tick at 605 still ends the next level at 1200.
MttContest::Tick MttContest::tick(double now) {
    if (!started() || _over || now + 1e-9 < _nextTickAt) return Tick::None;
    if (_onBreak) {
        _onBreak = false;
        _levelEndsAt = _breakEndsAt + _config.levelTime;
        _nextTickAt = _levelEndsAt;
        return Tick::BreakEnds;
    }
    // Has to be read before the level goes up, since it asks about the level just finished.
    const bool rest = _config.breakAfterLevel > 0 && _level.level == _config.breakAfterLevel;
    _level = levelOf(_level.level + 1);
    // The level is already the next one during the break, but its time starts when the break ends:
    // with 600 s levels and a 300 s break after level 1, the break runs from 600 to 900 and level
    // 2 ends at 1500.
    if (rest) {
        _onBreak = true;
        _breakEndsAt = _levelEndsAt + _config.breakTime;
        _nextTickAt = _breakEndsAt;
        return Tick::BreakStarts;
    }
    _levelEndsAt += _config.levelTime;
    _nextTickAt = _levelEndsAt;
    return Tick::Raise;
}

int MttContest::raiseLeft(double now) const {
    if (!started() || _over) return 0;
    // The coming level has not begun to run down, so its full length is shown.
    if (_onBreak) return static_cast<int>(std::lround(_config.levelTime));
    // Rounds up, so 0 appears only once the time is up; the tiny amount taken off keeps a rounding
    // error from adding a second.
    return std::max(0, static_cast<int>(std::ceil(_levelEndsAt - now - 1e-9)));
}

int MttContest::breakLeft(double now) const {
    return _onBreak ? std::max(0, static_cast<int>(std::ceil(_breakEndsAt - now - 1e-9))) : 0;
}

// ---- rebuys and add-ons ---------------------------------------------------------------------------------

// The client's price function; a free purchase never pays the player.
std::int64_t MttContest::rebuyPrice() const {
    return std::max<std::int64_t>(0, chips::purchasePrice(_config.rebuyGold, _config.serviceRate));
}

std::int64_t MttContest::addonPrice() const {
    return std::max<std::int64_t>(0, chips::purchasePrice(_config.addonGold, _config.serviceRate));
}

// `_lost` closes this window and the add-on one for good once the money is reached, whatever the
// level.
bool MttContest::rebuyWindow() const {
    return started() && !_over && !_lost && _config.maxRebuys > 0 && _level.level <= _config.stopEnrollLevel;
}

// Opens on the level after the last rebuy level. With a break right after that level the add-on is
// on offer during the break too, because `tick` raises the level as the break starts.
bool MttContest::addonWindow() const {
    return started() && !_over && !_lost && _config.maxAddons > 0 && _level.level == _config.stopEnrollLevel + 1;
}

int MttContest::rebuysOf(std::int64_t uin) const {
    const auto it = _rebuys.find(uin);
    return it == _rebuys.end() ? 0 : it->second;
}

int MttContest::addonsOf(std::int64_t uin) const {
    const auto it = _addons.find(uin);
    return it == _addons.end() ? 0 : it->second;
}

int MttContest::remainRebuys(std::int64_t uin) const { return std::max(0, _config.maxRebuys - rebuysOf(uin)); }

int MttContest::remainAddons(std::int64_t uin) const { return std::max(0, _config.maxAddons - addonsOf(uin)); }

// A player with a place can't come back, so a busted player's rebuy must be settled before the
// bust goes to `eliminate`.
bool MttContest::mayRebuy(std::int64_t uin, std::int64_t chips) const {
    return entered(uin) && placeOf(uin) == 0 && rebuyWindow() && remainRebuys(uin) > 0 && chips < _config.startChips;
}

bool MttContest::mayAddon(std::int64_t uin) const {
    return entered(uin) && placeOf(uin) == 0 && addonWindow() && remainAddons(uin) > 0;
}

// Books the purchase without any check, so `mayRebuy` is to be asked first; the total counts
// towards the prize pool.
void MttContest::rebought(std::int64_t uin) {
    ++_rebuys[uin];
    ++_rebuyTotal;
}

void MttContest::addedOn(std::int64_t uin) {
    ++_addons[uin];
    ++_addonTotal;
}

// ---- places, prizes, stages -------------------------------------------------------------------------------

std::vector<MttContest::Placed> MttContest::eliminate(std::vector<Bust> busts) {
    std::vector<Placed> out;
    if (_over) return out;
    // Strangers and players already placed are dropped, so reporting a bust again in a later call
    // changes nothing.
    busts.erase(std::remove_if(busts.begin(), busts.end(),
                               [&](const Bust& b) { return !entered(b.uin) || placeOf(b.uin) != 0; }),
                busts.end());
    // Of players busting together, the one who began the hand with less takes the worse place, and
    // on equal stacks the higher seat does. With 10 left, stacks of 500 and 2000 finish 10th and
    // 9th.
    std::sort(busts.begin(), busts.end(), [](const Bust& a, const Bust& b) {
        return a.startStack != b.startStack ? a.startStack < b.startStack : a.seat > b.seat;
    });
    const bool wasInMoney = _inMoney;
    for (const auto& b : busts) {
        // The last player is never put out, so there is a winner even if everybody left is in the
        // list.
        if (playing() <= 1) break;
        const int place = playing();
        _places[b.uin] = place;
        ++_outCount;
        if (b.eliminator) ++_kills[b.eliminator];
        leaveDesk(b.uin);
        out.push_back({b.uin, place, prizeOf(place)});
    }
    // Closing the purchases here keeps the pool from growing after paid places are handed out;
    // otherwise prizes already reported would no longer add up to it. A field no larger than the
    // paid places is in the money from the first call.
    if (playing() <= paidPlaces()) {
        _inMoney = true;
        _lost = true;
    }
    if (_inMoney && !wasInMoney) _moneyReached = true;
    if (playing() == 1) {
        // The one entrant still without a place is the winner and comes last in the answer.
        for (std::int64_t uin : _entrants) {
            if (_places.count(uin)) continue;
            _places[uin] = 1;
            out.push_back({uin, 1, prizeOf(1)});
        }
        _over = true;
    }
    return out;
}

// Reading clears the flag, so the news is given once.
bool MttContest::takeMoneyReached() {
    const bool reached = _moneyReached;
    _moneyReached = false;
    return reached;
}

// 0 covers both a player still in and one who never entered, which is why callers also ask
// `entered`.
int MttContest::placeOf(std::int64_t uin) const {
    const auto it = _places.find(uin);
    return it == _places.end() ? 0 : it->second;
}

int MttContest::kills(std::int64_t uin) const {
    const auto it = _kills.find(uin);
    return it == _kills.end() ? 0 : it->second;
}

int MttContest::paidPlaces() const {
    const int field = std::max(1, entrants());
    if (_config.paidPlaces > 0) return std::min(_config.paidPlaces, field);
    // Without a configured count a sixth of the field is paid, at least one: 20 entrants make 3
    // places.
    return std::max(1, field / 6);
}

std::int64_t MttContest::pool() const {
    return _config.entryFee * entrants() + _config.rebuyGold * _rebuyTotal + _config.addonGold * _addonTotal;
}

// For example, a pool of 1000 over 3 places has weights 3, 2, 1 of 6: third gets 166, second 333
// and the winner the remaining 501, so the prizes sum to the pool exactly.
std::int64_t MttContest::prizeOf(int place) const {
    const int paid = paidPlaces();
    if (place < 1 || place > paid) return 0;
    // Shares falling by one from the first place: paid, paid - 1, ... 1; the rounding's rest to
    // the winner.
    const std::int64_t weights = static_cast<std::int64_t>(paid) * (paid + 1) / 2;
    const std::int64_t p = pool();
    if (place > 1) return p * (paid - place + 1) / weights;
    std::int64_t given = 0;
    for (int k = 2; k <= paid; ++k) given += p * (paid - k + 1) / weights;
    return p - given;
}

// The order decides where several hold: one open table counts as the final table even in the
// money, and a tournament of a single table is there from its start.
MttContest::Stage MttContest::stage() const {
    if (_over) return Stage::Over;
    if (started() && openDesks() == 1) return Stage::FinalTable;
    if (_inMoney) return Stage::InTheMoney;
    if (started() && playing() == paidPlaces() + 1) return Stage::HandForHand;
    return Stage::Playing;
}

int MttContest::status() const {
    if (!started()) return STATUS::EVENT_STATUS_ENTER;
    switch (stage()) {
    case Stage::Playing: return STATUS::EVENT_STATUS_PLAYING;
    case Stage::HandForHand: return STATUS::EVENT_STATUS_SYNC_PLAY;
    case Stage::InTheMoney: return STATUS::EVENT_STATUS_MONEY;
    case Stage::FinalTable: return STATUS::EVENT_STATUS_FINAL;
    case Stage::Over: return STATUS::EVENT_STATUS_END;
    }
    return STATUS::EVENT_STATUS_PLAYING;
}

// ---- balancing -----------------------------------------------------------------------------------------------

int MttContest::desksNeeded() const { return std::max(1, (playing() + _config.seats - 1) / _config.seats); }

std::vector<MttContest::Move> MttContest::balance(const std::function<bool(std::int64_t)>& idle,
                                                  const std::function<bool(std::int64_t)>& movable) {
    std::vector<Move> moves;
    if (_over) return moves;
    auto size = [](const Desk* d) { return static_cast<int>(d->players.size()); };
    auto open = [&] {
        std::vector<Desk*> v;
        for (auto& d : _desks)
            if (d.open) v.push_back(&d);
        return v;
    };
    // Where a moved player goes: the open table with the fewest players and a free seat, the lower
    // number first.
    auto target = [&](const Desk* from) -> Desk* {
        Desk* best = nullptr;
        for (Desk* d : open())
            if (d != from && size(d) < _config.seats && (!best || size(d) < size(best))) best = d;
        return best;
    };
    auto move = [&](Desk* from, Desk* to, std::int64_t uin) {
        from->players.erase(std::find(from->players.begin(), from->players.end(), uin));
        to->players.push_back(uin);
        moves.push_back({uin, from->deskId, to->deskId});
    };
    // Breaking a table comes before levelling, one table per call. 18 players sitting 6, 6, 6 at 9
    // seats need two tables, so the third breaks and the others end at 9 each.
    if (openDesks() > desksNeeded()) {
        Desk* breaking = nullptr;
        for (Desk* d : open())
            if (!breaking || size(d) < size(breaking) || (size(d) == size(breaking) && d->number > breaking->number))
                breaking = d;
        // Until the chosen table is idle nobody moves, not even between the other tables.
        if (!idle(breaking->deskId)) return moves;
        // A copy, because `move` erases from the table's own list while this loop runs.
        const std::vector<std::int64_t> players = breaking->players;
        for (std::int64_t uin : players) {
            if (!movable(uin)) continue;
            Desk* to = target(breaking);
            if (!to) break;
            move(breaking, to, uin);
        }
        // A player who couldn't be moved keeps the table open, and a later call can finish the
        // job.
        if (breaking->players.empty()) breaking->open = false;
        return moves;
    }
    for (;;) {
        auto desks = open();
        if (desks.size() < 2) break;
        Desk* least = *std::min_element(desks.begin(), desks.end(),
                                        [&](const Desk* a, const Desk* b) { return size(a) < size(b); });
        Desk* from = nullptr;
        // A gap of two is needed because a move at a gap of one would only swap the sizes and the
        // loop would never end; 9 and 6 become 8 and 7. Only the giving table has to be idle.
        for (Desk* d : desks)
            if (size(d) >= size(least) + 2 && idle(d->deskId) && (!from || size(d) > size(from))) from = d;
        if (!from) break;
        // The player who came last goes first.
        std::optional<std::int64_t> who;
        for (auto it = from->players.rbegin(); it != from->players.rend() && !who; ++it)
            if (movable(*it)) who = *it;
        if (!who) break;
        move(from, least, *who);
    }
    return moves;
}

}  // namespace rarov::testserver
