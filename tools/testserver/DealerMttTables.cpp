// The tournament's tables. The clients' table is the dealer's own (`_table`), dealt with every
// push; the others play whole hands of bots at once (BotHand.h) every `mttHandTime` seconds,
// with the same levels, busts and places, and without pushes. After every hand the tables are
// balanced: a player moved off the clients' table is told to its clients (8633 MERGE) and leaves
// its seat; one moved onto it enters and sits. A client moved to another table is told (8633
// MERGE, then 8628), the clients' table becomes that table, and the client's enter (8607 with
// desk 0) finds it there.
#include <algorithm>

#include "BotHand.h"
#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

const PokerTable* Dealer::tableOf(std::int64_t deskId) const {
    if (deskId == _deskId) return &_table;
    const auto it = _mttTables.find(deskId);
    return it == _mttTables.end() ? nullptr : &it->second;
}

PokerTable& Dealer::mttTableMut(std::int64_t deskId) {
    if (deskId == _deskId) return _table;
    return _mttTables.at(deskId);
}

void Dealer::mttSitAt(PokerTable& t, std::int64_t uin, std::int64_t stack, int preferred) {
    int seat = preferred;
    if (seat < 0 || seat >= t.seatCount() || t.seat(seat).occupied()) seat = t.freeSeat().value_or(-1);
    // The contest keeps a seat for everyone it counts at a table.
    if (seat < 0) throw std::logic_error("a tournament table has no seat for its player");
    t.sit(seat, uin, mttNick(uin), stack);
}

void Dealer::mttScheduleBotHand(std::int64_t deskId, double due) {
    const int begun = _mttHands[deskId];
    at(due, [this, deskId, begun] {
        // One timer a table: a later schedule (a move made it the clients' table and back) wins.
        if (_mttHands[deskId] != begun) return;
        mttBotHand(deskId, false);
    });
}

void Dealer::mttBotHand(std::int64_t deskId, bool sync) {
    if (deskId == _deskId || !_mtt->started() || _mtt->over()) return;
    const auto* d = _mtt->desk(deskId);
    auto it = _mttTables.find(deskId);
    if (!d || !d->open || it == _mttTables.end()) return;
    PokerTable& t = it->second;
    // Hand for hand, the tables away from the clients deal only with the clients' table, unless
    // that one cannot deal at all.
    const bool waitForSync = !sync && _mtt->stage() == MttContest::Stage::HandForHand &&
                             mttDeskState(_deskId, _table) == GC::GAME_STATE_INGAME;
    const int state = mttDeskState(deskId, t);
    const int begun = ++_mttHands[deskId];
    if (state != GC::GAME_STATE_INGAME || waitForSync) {
        at(_now + std::max(1.0, _o.mttHandTime / 3), [this, deskId, begun] {
            if (_mttHands[deskId] == begun) mttBotHand(deskId, false);
        });
        return;
    }
    const auto& level = _mtt->level();
    t.setBlinds(level.smallBlind, level.bigBlind, level.ante);
    std::map<std::int64_t, std::int64_t> stacks;
    for (int s = 0; s < t.seatCount(); ++s)
        if (t.seat(s).occupied() && t.seat(s).stack > 0) stacks[t.seat(s).uin] = t.seat(s).stack;
    auto styleOf = [this](std::int64_t uin) {
        const auto b = _bots.find(uin);
        return b == _bots.end() ? BotStyle::Passive : b->second.style;
    };
    // Each table has decks of its own, from the seed and its hands alone.
    const auto result = playBotHand(
        t, dealer::deckFor(_o.seed * 1000003ULL + static_cast<std::uint64_t>(deskId), begun), styleOf, _mttRng);
    if (result) {
        ++_mttBotHands;
        mttBusts(deskId, t, stacks, *result);
        if (_mtt->over()) return;
        mttBalance();
    }
    if (!sync) {
        at(_now + _o.mttHandTime, [this, deskId, begun] {
            if (_mttHands[deskId] == begun) mttBotHand(deskId, false);
        });
    } else {
        mttScheduleBotHand(deskId, _now + _o.mttHandTime);
    }
}

void Dealer::mttBalance() {
    if (!_mtt->started() || _mtt->over()) return;
    auto idle = [this](std::int64_t deskId) { return deskId != _deskId || !_table.handRunning(); };
    auto movable = [this](std::int64_t uin) { return !_mttWaits.count(uin) && !_mttMoving.count(uin); };
    const auto moves = _mtt->balance(idle, movable);
    for (const auto& m : moves) mttMove(m);
    // The clients' table was broken with nobody of theirs on it: they follow the event elsewhere.
    if (const auto* d = _mtt->desk(_deskId); d && !d->open) {
        for (const auto& other : _mtt->desks()) {
            if (!other.open) continue;
            mttSwitchTo(other.deskId);
            break;
        }
    }
    if (!moves.empty()) {
        mttStageNotices();
        mttRestart();
        for (const auto& m : moves)
            if (m.to != _deskId && _mttTables.count(m.to)) mttScheduleBotHand(m.to, _now + 1.0);
    }
}

void Dealer::mttMove(const MttContest::Move& move) {
    PokerTable& from = mttTableMut(move.from);
    const auto s = from.seatOf(move.uin);
    if (!s) return;
    const std::int64_t stack = from.seat(*s).stack;
    const bool client = _clients.count(move.uin) > 0;
    const Json merge = {{"op", GC::MTT_USER_OP::MERGE}, {"uin", move.uin}, {"nick", mttNick(move.uin)}};
    if (move.from == _deskId && client) {
        // The client goes, and the clients' table with it: the table it is sent to is theirs now.
        emit(CMD::CMD_MTT_USER_OP_NTF, merge);
        _table.leave(*s);
        _ledger.left(move.uin);
        mttSwitchTo(move.to);
        mttSitAt(_table, move.uin, stack);
        _ledger.boughtIn(move.uin, mttNick(move.uin), stack);
        _ledger.sat(move.uin, mttNick(move.uin));
        return;
    }
    if (move.from == _deskId) {
        emit(CMD::CMD_MTT_USER_OP_NTF, merge);
        _table.leave(*s);
        _ledger.left(move.uin);
        Json m = leaveJson();
        m["op_user"] = {
            {"uin", move.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", dealer::kBotGold}, {"chips", stack}};
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, [&](const Client& viewer) {
            Json v = m;
            v["play_info"] = playInfo(viewer);
            return v;
        });
        mttSitAt(mttTableMut(move.to), move.uin, stack);
        return;
    }
    from.leave(*s);
    if (move.to != _deskId) {
        mttSitAt(mttTableMut(move.to), move.uin, stack);
        return;
    }
    // Onto the clients' table: it enters, then sits, as a player does.
    mttSitAt(_table, move.uin, stack);
    _ledger.boughtIn(move.uin, mttNick(move.uin), stack);
    _ledger.sat(move.uin, mttNick(move.uin));
    emit(CMD::CMD_MTT_USER_OP_NTF, merge);
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(move.uin, viewer); });
    emit(CMD::SIT_DOWN_EVT, [&](const Client& viewer) { return sitJson(move.uin, viewer); });
}

void Dealer::mttSwitchTo(std::int64_t deskId) {
    if (deskId == _deskId) return;
    auto it = _mttTables.find(deskId);
    if (it == _mttTables.end()) return;
    // Every client at the old table is sent on; each enters the new one by its own request.
    for (auto& [uin, c] : _clients) {
        if (!c.atTable) continue;
        if (_sink) _sink(Push{CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER, Json::object(), uin});
        c.atTable = false;
        _mttMoving.insert(uin);
    }
    const std::int64_t old = _deskId;
    PokerTable left = std::move(_table);
    _table = std::move(it->second);
    _mttTables.erase(it);
    _mttTables.emplace(old, std::move(left));
    _deskId = deskId;
    _mttState = GC::GAME_STATE_INGAME;
    // The old table plays on among its bots; the new one deals with pushes from its next hand.
    ++_mttHands[deskId];
    if (const auto* d = _mtt->desk(old); d && d->open) mttScheduleBotHand(old, _now + _o.mttHandTime);
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.occupied()) continue;
        _ledger.boughtIn(st.uin, st.nick, st.stack);
        _ledger.sat(st.uin, st.nick);
    }
    // A start meant for the old table is dropped; the new table's comes with the client's entry
    // or, without one, a little later.
    ++_startToken;
    _startPending = false;
    scheduleStart(_now + _o.resultWait);
}

}  // namespace rarov::testserver
