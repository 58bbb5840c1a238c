// The dealer's tournament: the entrants (the options' player and bots) seated round the tables
// before the start, the start a little after the player first enters, the blind clock with its
// break, busts (a rebuy or add-on offered while its window is open, else out with a place), the
// stages of the event and its end; and the tournament's requests: enter, exit, information,
// statistics, auto play, rebuy, add-on and declining them. The table the clients are at is dealt
// with every push; the others are DealerMttTables.cpp's.
//
// What a busted client is offered waits `rebuy_revive` (or `addon_revive`) seconds for 8605 (or
// 8606) or 8615; a bot decides at once by its style. A client that leaves keeps its seat and the
// server plays check or fold for it, as for one that let a turn run out.
#include <algorithm>
#include <cmath>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;
using Json = nlohmann::json;
using dealer::whole;

namespace {

// The most rows of a ranking a push carries.
constexpr std::size_t kListCap = 200;

}  // namespace

// ---- the demo's tournament ---------------------------------------------------------------------

DealerOptions DealerOptions::mttDemo() {
    DealerOptions o;
    o.kind = TableKind::mtt();
    o.seats = 4;
    // The seed of a run where the player, folding once it has bought back, is moved before it
    // goes out (the tables' hands follow their own seeds; the player's table follows the player).
    o.seed = 1;
    o.botStyle = BotStyle::AllIn;
    o.mtt.tables = 3;
    o.mtt.startChips = 500;
    o.mtt.addonChips = 500;
    o.mtt.blindConf = 2;
    o.mtt.levelTime = 30;
    o.mtt.breakAfterLevel = 2;
    o.mtt.breakTime = 20;
    o.mtt.stopEnrollLevel = 1;
    o.mtt.rebuyRevive = 20;
    o.mtt.addonRevive = 20;
    o.mtt.paidPlaces = 3;
    o.mttHandTime = 4;
    const std::uint64_t seed = o.seed;
    o.deck = [seed](int hand) { return mttDemoDeck(seed, hand); };
    return o;
}

std::vector<int> DealerOptions::mttDemoDeck(std::uint64_t seed, int hand) {
    if (hand != 0) return dealer::deckFor(seed, hand);
    // Four seats, the button on seat 0: the cards go to seats 1 to 3, then 0, twice; the board
    // follows. The player entered last and sits at seat 3, first to act; the small blind at seat 1
    // holds the aces.
    const char* order[] = {"As", "8c", "Ks", "Tc", "Ah", "4h", "Kh", "4s", "2c", "7d", "9s", "Jc", "3d"};
    std::vector<int> deck;
    for (const char* c : order) deck.push_back(*card::parse(c));
    for (int c : dealer::deckFor(seed, 0))
        if (std::find(deck.begin(), deck.end(), c) == deck.end()) deck.push_back(c);
    return deck;
}

// ---- the entrants and the start -------------------------------------------------------------------

void Dealer::mttOpen() {
    if (_o.straddle || _o.insurance || _o.runs)
        throw std::invalid_argument("a tournament has no straddle, insurance or runs");
    MttContest::Config cfg = _o.mtt;
    cfg.seats = _o.seats;
    _mtt = std::make_unique<MttContest>(cfg);
    _mttRng.seed(_o.seed * 0x2545F4914F6CDD1DULL + 5);
    const int field = cfg.tables * cfg.seats;
    std::vector<std::int64_t> order;
    const int botCount = _o.dealWithoutPlayer ? field : field - 1;
    for (int i = 0; i < botCount; ++i) {
        const std::int64_t uin = dealer::kFirstBotUin + _botsMade;
        const std::size_t names = std::size(dealer::kBotNames);
        std::string nick = dealer::kBotNames[static_cast<std::size_t>(_botsMade) % names];
        if (_botsMade >= static_cast<int>(names)) nick += " " + std::to_string(_botsMade / static_cast<int>(names) + 1);
        _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
        _mttNicks[uin] = nick;
        ++_botsMade;
        order.push_back(uin);
    }
    // The player enters last, so it sits at the last table its turn gives.
    if (!_o.dealWithoutPlayer) order.push_back(_o.playerUin);
    _mtt->seat(order);
    const auto& first = _mtt->level();
    const PokerTable::Config tc{cfg.seats, first.smallBlind, first.bigBlind, first.ante, _o.kind.variant};
    const std::int64_t mine = _o.dealWithoutPlayer ? cfg.firstDeskId : _mtt->deskOf(_o.playerUin);
    for (const auto& d : _mtt->desks()) {
        PokerTable t(tc);
        for (std::size_t i = 0; i < d.players.size(); ++i) {
            const std::int64_t uin = d.players[i];
            t.sit(static_cast<int>(i), uin, mttNick(uin), cfg.startChips);
        }
        if (d.deskId == mine) {
            _table = std::move(t);
            _deskId = d.deskId;
        } else {
            _mttTables.emplace(d.deskId, std::move(t));
        }
    }
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.occupied()) continue;
        _ledger.boughtIn(st.uin, st.nick, st.stack);
        _ledger.sat(st.uin, st.nick);
    }
    _o.smallBlind = first.smallBlind;
    _o.bigBlind = first.bigBlind;
    _o.ante = first.ante;
    if (_o.dealWithoutPlayer) {
        _mttStartPending = true;
        at(0, [this] { mttStart(); });
    }
}

void Dealer::mttStart() {
    _mttStartPending = false;
    if (_mtt->started()) return;
    _mtt->start(_now);
    at(_mtt->nextTickAt(), [this] { mttClock(); });
    mttStageNotices();
    scheduleStart(_now + kContestLead);
    // The other tables begin a little apart, as tables do.
    double due = _now + kContestLead;
    for (const auto& [deskId, t] : _mttTables) mttScheduleBotHand(deskId, due += 1.0);
}

void Dealer::mttClock() {
    const auto tick = _mtt->tick(_now);
    if (_mtt->over()) return;
    switch (tick) {
    case MttContest::Tick::Raise:
        emit(CMD::CMD_EVT_MTT_WILL_RAISE_BLIND,
             Json{{"level", mttLevelJson()["level"]}, {"time_for_raise_blind", _mtt->raiseLeft(_now)}});
        if (_mtt->addonWindow()) {
            for (const auto& [uin, c] : _clients)
                if (_mtt->entered(uin) && !_mtt->out(uin))
                    emitTo(c, CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF,
                           Json{{"remain_rebuy_times", _mtt->remainRebuys(uin)},
                                {"remain_addon_times", _mtt->remainAddons(uin)}});
        }
        break;
    case MttContest::Tick::BreakStarts:
        // The next level is told now; its clock stands until the break ends.
        emit(CMD::CMD_EVT_MTT_WILL_RAISE_BLIND,
             Json{{"level", mttLevelJson()["level"]}, {"time_for_raise_blind", _mtt->raiseLeft(_now)}});
        emit(CMD::CMD_MTT_STOP_BLIND_TIME_NTF, Json::object());
        // A hand running goes to its end; the break shows when it has.
        if (!_table.handRunning()) mttTellState(GC::GAME_STATE_REST);
        break;
    case MttContest::Tick::BreakEnds:
        mttTellState(GC::GAME_STATE_INGAME);
        emit(CMD::CMD_EVT_MTT_WILL_RAISE_BLIND,
             Json{{"level", mttLevelJson()["level"]}, {"time_for_raise_blind", _mtt->raiseLeft(_now)}});
        mttRestart();
        break;
    case MttContest::Tick::None: break;
    }
    at(_mtt->nextTickAt(), [this] { mttClock(); });
}

// The clients' table deals again when it may, and so do the others.
void Dealer::mttRestart() {
    if (!_mtt->started() || _mtt->over()) return;
    if (!_table.handRunning() && !_startPending) scheduleStart(_now + 1.0);
}

int Dealer::mttDeskState(std::int64_t, const PokerTable& t) const {
    if (_mtt->onBreak()) return GC::GAME_STATE_REST;
    // The field fits on one table and more are open: every table waits until the final one is made.
    if (_mtt->openDesks() > 1 && _mtt->desksNeeded() == 1) return GC::GAME_STATE_FINAL_WAIT;
    // Fewer than two with chips (the others out or waiting for a purchase): a merge will come.
    if (t.dealableCount() < 2) return GC::GAME_STATE_MERGE_WAIT;
    return GC::GAME_STATE_INGAME;
}

void Dealer::mttTellState(int state) {
    if (state == _mttState && state == GC::GAME_STATE_INGAME) return;
    _mttState = state;
    Json m = {{"status", state}, {"on_rest", state == GC::GAME_STATE_REST ? 1 : 0}};
    m["rest_remain_time"] = _mtt->breakLeft(_now);
    emit(CMD::CMD_MTT_MIDDLE_REST_NTF, std::move(m));
}

bool Dealer::mttBeforeHand() {
    if (!_mtt->started() || _mtt->over()) return false;
    const int state = mttDeskState(_deskId, _table);
    if (state != GC::GAME_STATE_INGAME) {
        if (state != _mttState) mttTellState(state);
        return false;
    }
    _mttState = state;
    const auto& level = _mtt->level();
    _o.smallBlind = level.smallBlind;
    _o.bigBlind = level.bigBlind;
    _o.ante = level.ante;
    _table.setBlinds(level.smallBlind, level.bigBlind, level.ante);
    _mttStacks.clear();
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (st.occupied() && st.stack + (_clients.count(st.uin) ? _clients.at(st.uin).pending : 0) > 0)
            _mttStacks[st.uin] = st.stack;
    }
    return true;
}

void Dealer::mttHandEnded(const PokerTable::Result& r) {
    mttBusts(_deskId, _table, _mttStacks, r);
    if (_mtt->over()) return;
    mttRanks();
    mttStatPush();
    mttBalance();
    if (_mtt->onBreak()) mttTellState(GC::GAME_STATE_REST);
    // Hand for hand: the other tables play theirs while this one waits, then it deals again.
    if (_mtt->stage() == MttContest::Stage::HandForHand) {
        mttTellState(GC::GAME_STATE_GLOBAL_WAIT);
        at(_now + 1.0, [this] {
            std::vector<std::int64_t> desks;
            for (const auto& [deskId, t] : _mttTables)
                if (_mtt->desk(deskId) && _mtt->desk(deskId)->open) desks.push_back(deskId);
            for (std::int64_t deskId : desks) mttBotHand(deskId, true);
            if (_mttState == GC::GAME_STATE_GLOBAL_WAIT) _mttState = GC::GAME_STATE_INGAME;
        });
    }
}

// ---- busts, purchases, places --------------------------------------------------------------------

bool Dealer::mttBotBuys(std::int64_t uin) {
    const auto it = _bots.find(uin);
    switch (it == _bots.end() ? BotStyle::Passive : it->second.style) {
    case BotStyle::Aggressive:
    case BotStyle::AllIn: return true;
    case BotStyle::Random: return uniform01(_mttRng) < 0.5;
    default: return false;
    }
}

void Dealer::mttBusts(std::int64_t deskId, PokerTable& t, const std::map<std::int64_t, std::int64_t>& startStacks,
                      const PokerTable::Result& r) {
    std::vector<MttContest::Bust> out;
    for (const auto& [uin, start] : startStacks) {
        const auto s = t.seatOf(uin);
        if (!s || t.seat(*s).stack > 0) continue;
        if (_clients.count(uin) && _clients.at(uin).pending > 0) continue;
        MttContest::Bust b{uin, *s, start, 0};
        // Who took the last chips: the winner of the highest pot the player was in.
        for (auto pot = r.pots.rbegin(); pot != r.pots.rend() && !b.eliminator; ++pot) {
            if (std::find(pot->eligible.begin(), pot->eligible.end(), *s) == pot->eligible.end()) continue;
            if (!pot->shares.empty()) b.eliminator = t.seat(pot->shares.front().first).uin;
        }
        const bool rebuy = _mtt->mayRebuy(uin, 0);
        const bool addon = !rebuy && _mtt->mayAddon(uin);
        if (!rebuy && !addon) {
            out.push_back(b);
            continue;
        }
        if (_bots.count(uin)) {
            if (mttBotBuys(uin)) {
                if (rebuy) {
                    _mtt->rebought(uin);
                    t.addChips(*s, _mtt->config().startChips);
                } else {
                    _mtt->addedOn(uin);
                    t.addChips(*s, _mtt->config().addonChips);
                }
                if (deskId == _deskId)
                    emit(CMD::CMD_MTT_USER_OP_NTF, Json{{"op", rebuy ? GC::MTT_USER_OP::REBUY : GC::MTT_USER_OP::ADDON},
                                                        {"uin", uin},
                                                        {"nick", mttNick(uin)}});
            } else {
                out.push_back(b);
            }
            continue;
        }
        // A client stands up to wait for its answer; its seat stays free for it.
        MttWait w;
        w.kind = rebuy ? GC::MTT_REPURCHASE_TYPE : GC::MTT_INCRSPURCHASE_TYPE;
        const int revive = rebuy ? _mtt->config().rebuyRevive : _mtt->config().addonRevive;
        w.deadline = _now + revive;
        w.deskId = deskId;
        w.seat = *s;
        w.startStack = start;
        w.token = ++_mttWaitSeq;
        _mttWaits[uin] = w;
        t.leave(*s);
        if (deskId == _deskId) {
            _ledger.stoodUp(uin);
            Json m = leaveJson();
            m["op_uin"] = uin;
            m["lack_money"] = 1;
            m["reason"] = rebuy ? GC::STANDUP_EVT_REASON::MTT_WAIT_REBUY : GC::STANDUP_EVT_REASON::MTT_WAIT_ADDON;
            emit(CMD::STAND_UP_RESPONSE_EVT, [&](const Client& viewer) {
                Json v = m;
                v["play_info"] = playInfo(viewer);
                v["users"] = usersJson(viewer);
                return v;
            });
        }
        const auto token = w.token;
        at(w.deadline, [this, uin, token] { mttWaitOver(uin, token); });
    }
    mttOut(std::move(out));
}

void Dealer::mttWaitOver(std::int64_t uin, std::uint64_t token) {
    const auto it = _mttWaits.find(uin);
    if (it == _mttWaits.end() || it->second.token != token) return;
    const MttWait w = it->second;
    _mttWaits.erase(it);
    mttOut({{uin, w.seat, w.startStack, 0}});
    if (!_mtt->over()) {
        mttRanks();
        mttBalance();
        mttRestart();
    }
}

void Dealer::mttOut(std::vector<MttContest::Bust> busts) {
    if (busts.empty()) return;
    const auto placed = _mtt->eliminate(std::move(busts));
    for (const auto& p : placed) {
        if (p.place == 1) continue;
        // The seat of a player out is freed wherever it was.
        const bool here = _table.seatOf(p.uin).has_value();
        if (const auto s = _table.seatOf(p.uin)) {
            const auto st = _table.seat(*s);
            _table.leave(*s);
            _ledger.left(p.uin);
            Json m = leaveJson();
            m["op_user"] = {{"uin", p.uin}, {"status", GC::USER_STATE_LOSE}, {"gold", dealer::kBotGold}, {"chips", 0}};
            m["seated_num"] = _table.occupiedCount();
            emit(CMD::EXIT_RESPONSE_EVT, [&](const Client& viewer) {
                Json v = m;
                v["play_info"] = playInfo(viewer);
                return v;
            });
        }
        for (auto& [deskId, t] : _mttTables)
            if (const auto s = t.seatOf(p.uin)) t.leave(*s);
        _mttAuto.erase(p.uin);
        if (here || _clients.count(p.uin))
            emit(CMD::CMD_MTT_USER_OP_NTF,
                 Json{{"op", GC::MTT_USER_OP::LOSE}, {"uin", p.uin}, {"nick", mttNick(p.uin)}});
        if (auto it = _clients.find(p.uin); it != _clients.end()) {
            it->second.gold += p.prize;
            mttResultTo(p.uin);
        }
    }
    mttStageNotices();
    if (_mtt->over()) {
        for (const auto& p : placed) {
            if (p.place != 1) continue;
            if (auto it = _clients.find(p.uin); it != _clients.end()) it->second.gold += p.prize;
            mttResultTo(p.uin);
        }
        mttRanks();
    }
}

void Dealer::mttResultTo(std::int64_t uin) {
    const auto it = _clients.find(uin);
    if (it == _clients.end()) return;
    emitTo(it->second, CMD::CMD_EVT_MTT_FINAL_RESULT_NTF,
           Json{{"event_id", _mtt->config().eventId},
                {"is_event_over", _mtt->over() ? 1 : 0},
                {"result", mttResultJson(uin)}});
}

// The stage's notices, each once as the stage changes.
void Dealer::mttStageNotices() {
    if (_mtt->takeMoneyReached()) {
        emit(CMD::CMD_MTT_IN_THE_MONEY_EVT, Json::object());
        emit(CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, Json{{"lose_rebuy_addon", 1}, {"rank_wait", 0}});
        // Nobody waits for a purchase any more.
        std::vector<MttContest::Bust> waiting;
        for (const auto& [uin, w] : _mttWaits) waiting.push_back({uin, w.seat, w.startStack, 0});
        _mttWaits.clear();
        mttOut(std::move(waiting));
    }
    const int status = _mtt->status();
    if (status == _mttStatus) return;
    _mttStatus = status;
    emit(CMD::CMD_MTT_EVENT_STATUS_NTF, Json{{"event_id", _mtt->config().eventId},
                                             {"status", status},
                                             {"curr_timestamp", static_cast<std::int64_t>(_now)}});
}

void Dealer::mttRanks() {
    Json ranks = Json::array();
    const auto standings = mttStandings();
    const int total = _mtt->playing();
    for (std::size_t i = 0; i < standings.size() && ranks.size() < kListCap; ++i)
        ranks.push_back({{"uin", standings[i].first}, {"rank", static_cast<int>(i) + 1}, {"total", total}});
    emit(CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, Json{{"ranks", ranks}});
}

void Dealer::mttStatPush() {
    for (const auto& [uin, c] : _clients)
        if (c.atTable) emitTo(c, CMD::CMD_MTT_PERIODSTAT_CHANGED_NTF, mttStat(c).message);
}

// ---- the requests ----------------------------------------------------------------------------------

Dealer::Reply Dealer::mttEnter(Client& c, const Json& body) {
    // Another event's desk, or a desk of this event the client is not at, is not for it to enter.
    const std::int64_t event = whole(body, "event_id");
    if (event != 0 && event != _mtt->config().eventId) return {NOT_IN_CONTEST};
    const std::int64_t deskId = whole(body, "desk_id");
    if (deskId != 0 && deskId != _deskId) return {NOT_IN_CONTEST};
    c.atTable = true;
    c.linked = true;
    c.ready = true;
    const bool moved = _mttMoving.erase(c.uin) > 0;
    _ledger.entered(c.uin, c.nick);
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(c.uin, viewer); });
    if (const auto* d = _mtt->desk(_deskId))
        emitTo(c, CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY, Json{{"desk_num", d->number}});
    if (!_mtt->started()) {
        if (!_mttStartPending) {
            _mttStartPending = true;
            at(_now + _o.mttLead, [this] { mttStart(); });
        }
    } else {
        mttRanks();
        // After a move the new table deals soon, now its client sees it.
        if (moved && !_table.handRunning()) scheduleStart(_now + 1.0);
        mttRestart();
    }
    return {0, {{"game_type", _o.kind.gameType}}};
}

Dealer::Reply Dealer::mttExit(Client& c) {
    const Json reply = {{"is_contest_over", _mtt->over() ? 1 : 0}};
    const bool playing = _mtt->entered(c.uin) && _mtt->placeOf(c.uin) == 0;
    if (playing && !_mtt->over()) {
        // A player still in keeps its place; the server plays for it.
        if (_mttAuto.insert(c.uin).second)
            emit(CMD::CMD_EVT_MTT_AUTO_PLAY, Json{{"uin", c.uin}, {"player_op_past_time", 0}});
    } else if (!seatOf(c)) {
        Json m = base();
        m["op_user"] = {{"uin", c.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", c.gold}, {"chips", 0}};
        m["next_uin"] = nextUin();
        m["total_chips"] = _table.totalOnTable();
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
    }
    _ledger.left(c.uin);
    c.atTable = c.linked = false;
    return {0, reply};
}

Dealer::Reply Dealer::mttAutoPlay(Client& c, bool on) {
    const auto s = seatOf(c);
    if (!s || !_mtt->entered(c.uin) || _mtt->placeOf(c.uin) != 0) return {NOT_IN_CONTEST};
    const bool changed = on ? _mttAuto.insert(c.uin).second : _mttAuto.erase(c.uin) > 0;
    if (!changed) return {};
    const bool myTurn = _table.handRunning() && _table.toAct() == s;
    if (on) {
        emit(CMD::CMD_EVT_MTT_AUTO_PLAY,
             Json{{"uin", c.uin}, {"player_op_past_time", myTurn ? playerOpPastTime() : 0}});
        if (myTurn) {
            const auto token = _turnToken;
            at(std::max(_now, _turnStart) + 0.3, [this, token] {
                if (token == _turnToken) mttAutoAct();
            });
        }
    } else {
        emit(CMD::CMD_EVT_MTT_CANCEL_AUTO_PLAY,
             Json{{"uin", c.uin}, {"player_op_past_time", myTurn ? playerOpPastTime() : 0}});
    }
    return {};
}

void Dealer::mttTurn(const Client& c, std::uint64_t token) {
    if (!_mttAuto.count(c.uin)) return;
    at(_turnStart + kAutoPlayPause, [this, token] {
        if (token == _turnToken) mttAutoAct();
    });
}

void Dealer::mttAutoAct() {
    const auto s = _table.toAct();
    const Client* c = s ? clientAt(*s) : nullptr;
    if (!c || !_mttAuto.count(c->uin)) return;
    if (_table.toCall(*s) == 0) {
        acted(*s, _table.act(*s, 0), true);
    } else {
        _table.fold(*s);
        folded(*s, true);
    }
}

void Dealer::mttTimedOut(const Client& c) {
    if (_mttAuto.insert(c.uin).second)
        emit(CMD::CMD_EVT_MTT_AUTO_PLAY, Json{{"uin", c.uin}, {"player_op_past_time", playerOpPastTime()}});
}

Dealer::Reply Dealer::mttPurchase(Client& c, const Json& body, bool addon) {
    const int refused = addon ? NO_ADDON : NO_REBUY;
    const std::int64_t event = whole(body, "event_id");
    if (event != 0 && event != _mtt->config().eventId) return {refused};
    const auto wait = _mttWaits.find(c.uin);
    const bool waiting = wait != _mttWaits.end();
    const auto s = seatOf(c);
    // What the player holds: its stack and what it has in the pot; nothing while it waits.
    const std::int64_t held = waiting ? 0 : s ? _table.seat(*s).stack + _table.seat(*s).handBet + c.pending : -1;
    if (held < 0) return {refused};
    if (addon ? !_mtt->mayAddon(c.uin) : !_mtt->mayRebuy(c.uin, held)) return {refused};
    // A wait for the other kind is answered by that kind only.
    if (waiting && wait->second.kind != (addon ? GC::MTT_INCRSPURCHASE_TYPE : GC::MTT_REPURCHASE_TYPE))
        return {refused};
    const std::int64_t price = addon ? _mtt->addonPrice() : _mtt->rebuyPrice();
    if (c.gold < price) return {NOT_ENOUGH_GOLD};
    c.gold -= price;
    const std::int64_t chips = addon ? _mtt->config().addonChips : _mtt->config().startChips;
    if (addon) {
        _mtt->addedOn(c.uin);
    } else {
        _mtt->rebought(c.uin);
    }
    _ledger.boughtIn(c.uin, c.nick, chips);
    int exchanged = GC::AUTH_EXCHANGED_NEXT;
    if (waiting) {
        // Back at the table it waited at, in its old seat when that is free.
        const MttWait w = wait->second;
        _mttWaits.erase(wait);
        if (w.deskId == _deskId) {
            mttSitAt(_table, c.uin, chips, w.seat);
            _ledger.sat(c.uin, c.nick);
            emit(CMD::SIT_DOWN_EVT, [&](const Client& viewer) { return sitJson(c.uin, viewer); });
        } else {
            mttSitAt(mttTableMut(w.deskId), c.uin, chips, w.seat);
        }
        exchanged = GC::AUTH_EXCHANGED_NOW;
    } else {
        // Bought at the table: the chips come with the next hand.
        c.pending += chips;
    }
    emit(CMD::CMD_MTT_USER_OP_NTF,
         Json{{"op", addon ? GC::MTT_USER_OP::ADDON : GC::MTT_USER_OP::REBUY}, {"uin", c.uin}, {"nick", c.nick}});
    emitTo(c, CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF,
           Json{{"remain_rebuy_times", _mtt->remainRebuys(c.uin)}, {"remain_addon_times", _mtt->remainAddons(c.uin)}});
    if (waiting) mttRestart();
    Json reply = {{"exchanged", exchanged}};
    reply[addon ? "remain_addon_times" : "remain_rebuy_times"] =
        addon ? _mtt->remainAddons(c.uin) : _mtt->remainRebuys(c.uin);
    return {0, reply};
}

Dealer::Reply Dealer::mttCancelPurchase(Client& c) {
    const auto it = _mttWaits.find(c.uin);
    // Nothing to decline: nothing changes.
    if (it == _mttWaits.end()) return {};
    mttWaitOver(c.uin, it->second.token);
    return {};
}

}  // namespace rarov::testserver
