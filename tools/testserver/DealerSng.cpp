// The dealer's sit-and-go: players sign up by entering (a seat each, the entry fee paid), bots
// fill the other seats one by one, the contest starts when the table is full, the blinds follow
// the contest's clock, players who lose their stack stay at their seats as out with a place, and
// the last one left wins. The server plays check or fold for a player in auto play (asked for, or
// after a turn that timed out). Seats, stand-ups and chips bought are refused for the contest's
// whole life.
//
// The button moves to the next seat dealt in, skipping the players who are out; heads-up the
// button posts the small blind (PokerTable's rules).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;
using dealer::whole;

namespace {

Json levelJson(const SngContest::Level& l) {
    return {{"level", l.level}, {"small_blind", l.smallBlind}, {"big_blind", l.bigBlind}, {"must_spend", l.ante}};
}

}  // namespace

// ---- signing up and the start -------------------------------------------------------------------

void Dealer::sngOpen() {
    if (_o.straddle || _o.insurance || _o.runs)
        throw std::invalid_argument("a sit-and-go has no straddle, insurance or runs");
    SngContest::Config c;
    c.seats = _o.seats;
    c.startChips = buyIn();
    c.levelTime = _o.levelTime;
    c.smallBlind = _o.smallBlind;
    _sng = std::make_unique<SngContest>(c);
    const auto& first = _sng->level();
    _o.smallBlind = first.smallBlind;
    _o.bigBlind = first.bigBlind;
    _o.ante = first.ante;
    _table.setBlinds(first.smallBlind, first.bigBlind, first.ante);
    if (_o.dealWithoutPlayer) sngFill();
}

Dealer::Reply Dealer::sngEnter(Client& c, const Json& body) {
    const bool watch = whole(body, "just_view") == 1;
    const std::int64_t fee = _sng->config().entryFee + _sng->config().serverFee;
    const bool signs = !watch && !seatOf(c) && !_sng->started() && _table.freeSeat();
    if (signs && c.gold < fee) return {NOT_ENOUGH_GOLD};
    c.atTable = true;
    c.linked = true;
    c.ready = true;
    _ledger.entered(c.uin, c.nick);
    if (signs) {
        // Seat 0 is the player's, as at the other tables, unless a bot has it.
        const int seat = !_table.seat(0).occupied() ? 0 : *_table.freeSeat();
        c.gold -= fee;
        _sng->signUp(c.uin);
        _table.sit(seat, c.uin, c.nick, _sng->config().startChips);
        _ledger.boughtIn(c.uin, c.nick, _sng->config().startChips);
        _ledger.sat(c.uin, c.nick);
    }
    // The seat a spectator follows: a player of the contest, or none.
    c.viewUin = 0;
    if (watch) {
        const std::int64_t view = whole(body, "view_openid");
        if (_sng->signedUp(view)) c.viewUin = view;
    }
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(c.uin, viewer); });
    if (!_sng->started()) {
        if (_sng->missing() == 0) {
            sngStart();
        } else {
            sngFill();
        }
    } else if (!_sng->over() && !_table.handRunning() && !_startPending) {
        scheduleStart(_now + 1.0);
    }
    return {0, {{"game_type", _o.kind.gameType}}};
}

Dealer::Reply Dealer::sngExit(Client& c) {
    const Json reply = {{"is_contest_over", _sng->over() ? 1 : 0}};
    const auto s = seatOf(c);
    if (s && !_sng->started()) {
        // Before the start the seat and the fee go back.
        _sng->withdraw(c.uin);
        c.gold += _sng->config().entryFee + _sng->config().serverFee;
        _table.leave(*s);
        _ledger.left(c.uin);
        Json m = leaveJson();
        m["op_user"] = {{"uin", c.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", c.gold}, {"chips", 0}};
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, [&](const Client& viewer) {
            Json v = m;
            v["play_info"] = playInfo(viewer);
            return v;
        });
    } else if (s) {
        // A player of the contest keeps its seat: the server plays for it until it is out, and
        // one who is out stays listed with its place.
        if (!_sng->out(c.uin) && !_sng->over()) sngAutoPlay(c, true);
    } else {
        Json m = base();
        m["op_user"] = {{"uin", c.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", c.gold}, {"chips", 0}};
        m["next_uin"] = nextUin();
        m["total_chips"] = _table.totalOnTable();
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
        _ledger.left(c.uin);
    }
    c.atTable = c.linked = false;
    if (!s || !_sng->started()) sngFill();
    return {0, reply};
}

void Dealer::sngFill() {
    if (_sngJoinPending || _sng->started() || _sng->missing() <= 0) return;
    _sngJoinPending = true;
    at(_now + _o.joinGap, [this] {
        _sngJoinPending = false;
        sngJoin();
    });
}

void Dealer::sngJoin() {
    if (_sng->started() || _sng->missing() <= 0) return;
    // Bots come while somebody waits at the table, up to their number.
    if (!anyoneAtTable() && !_o.dealWithoutPlayer) return;
    if (_o.bots >= 0 && _sngBots >= _o.bots) return;
    // Seat 0 stays the player's while another is free.
    std::optional<int> seat;
    for (int s = 1; s < _table.seatCount() && !seat; ++s)
        if (!_table.seat(s).occupied()) seat = s;
    if (!seat) seat = _table.freeSeat();
    if (!seat) return;
    const std::int64_t uin = dealer::kFirstBotUin + _botsMade;
    const std::string nick = dealer::kBotNames[_botsMade % std::size(dealer::kBotNames)];
    ++_botsMade;
    ++_sngBots;
    _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
    _sng->signUp(uin);
    _table.sit(*seat, uin, nick, _sng->config().startChips);
    _ledger.boughtIn(uin, nick, _sng->config().startChips);
    _ledger.sat(uin, nick);
    // Seated when it enters, so the enter push counts it among the seated.
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(uin, viewer); });
    emit(CMD::SIT_DOWN_EVT, [&](const Client& viewer) { return sitJson(uin, viewer); });
    if (_sng->missing() == 0) {
        sngStart();
    } else {
        sngFill();
    }
}

void Dealer::sngStart() {
    _sng->start(_now);
    at(_sng->nextRaiseAt(), [this] { sngRaise(); });
    scheduleStart(_now + kContestLead);
}

void Dealer::sngRaise() {
    if (_sng->over()) return;
    // The new blinds are told now and posted from the next hand on.
    const auto& level = _sng->raise();
    emit(CMD::CMD_RAISE_BLIND, Json{{"level", levelJson(level)}, {"blind_raise_time", _sng->raiseLeft(_now)}});
    at(_sng->nextRaiseAt(), [this] { sngRaise(); });
}

// ---- the hands ----------------------------------------------------------------------------------

bool Dealer::sngBeforeHand() {
    if (!_sng->started() || _sng->over()) return false;
    const auto& level = _sng->level();
    _o.smallBlind = level.smallBlind;
    _o.bigBlind = level.bigBlind;
    _o.ante = level.ante;
    _table.setBlinds(level.smallBlind, level.bigBlind, level.ante);
    _sngStacks.clear();
    for (int s = 0; s < _table.seatCount(); ++s)
        if (_table.seat(s).occupied()) _sngStacks[_table.seat(s).uin] = _table.seat(s).stack;
    return true;
}

bool Dealer::sngHandEnded(const PokerTable::Result& r) {
    _sng->handPlayed(_now - _handRecord.started);
    std::vector<SngContest::HandEnd> ended;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.inHand) continue;
        SngContest::HandEnd e{st.uin, s, _sngStacks.count(st.uin) ? _sngStacks.at(st.uin) : 0, st.stack, 0};
        if (st.stack == 0) {
            // Who took the last chips: the winner of the highest pot the player was in.
            for (auto pot = r.pots.rbegin(); pot != r.pots.rend() && !e.eliminator; ++pot) {
                if (std::find(pot->eligible.begin(), pot->eligible.end(), s) == pot->eligible.end()) continue;
                if (!pot->shares.empty()) e.eliminator = _table.seat(pot->shares.front().first).uin;
            }
        }
        ended.push_back(e);
    }
    for (const auto& placed : _sng->handEnded(ended)) {
        auto it = _clients.find(placed.uin);
        if (it != _clients.end()) it->second.gold += placed.prize;
        // Nobody plays for a player who is out.
        if (placed.place > 1) _sng->setAutoPlay(placed.uin, false);
    }
    return _sng->over();
}

void Dealer::sngOver() { emit(CMD::CMD_SNG_CONTEST_OVER_NOTIFY, Json{{"reason", 1}}); }

void Dealer::sngTurn(const Client& c, std::uint64_t token) {
    if (!_sng->autoPlay(c.uin)) return;
    at(_turnStart + kAutoPlayPause, [this, token] {
        if (token == _turnToken) sngAutoAct();
    });
}

void Dealer::sngAutoAct() {
    const auto s = _table.toAct();
    const Client* c = s ? clientAt(*s) : nullptr;
    if (!c || !_sng->autoPlay(c->uin)) return;
    if (_table.toCall(*s) == 0) {
        acted(*s, _table.act(*s, 0), true);
    } else {
        _table.fold(*s);
        folded(*s, true);
    }
}

void Dealer::sngTimedOut(const Client& c) {
    if (_sng->setAutoPlay(c.uin, true)) emit(CMD::CMD_SNG_AUTOPlAY_NOTIFY, Json{{"uin", c.uin}});
}

Dealer::Reply Dealer::sngAutoPlay(Client& c, bool on) {
    const auto s = seatOf(c);
    if (!s || !_sng->signedUp(c.uin) || _sng->out(c.uin) || _sng->over()) return {NOT_IN_CONTEST};
    if (!_sng->setAutoPlay(c.uin, on)) return {};
    const bool myTurn = _table.handRunning() && _table.toAct() == s;
    if (on) {
        emit(CMD::CMD_SNG_AUTOPlAY_NOTIFY, Json{{"uin", c.uin}});
        if (myTurn) {
            const auto token = _turnToken;
            at(std::max(_now, _turnStart) + 0.3, [this, token] {
                if (token == _turnToken) sngAutoAct();
            });
        }
    } else {
        // The turn goes on with the time it has left; the deadline stands.
        emit(CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY,
             Json{{"uin", c.uin}, {"player_op_past_time", myTurn ? playerOpPastTime() : 0}});
    }
    return {};
}

// ---- what the pushes and replies say of the contest ---------------------------------------------

int Dealer::seatStatus(int s) const {
    const auto& st = _table.seat(s);
    if (_sng && st.occupied() && _sng->out(st.uin)) return GC::USER_STATE_LOSE;
    return st.status();
}

Json Dealer::sngJson() const {
    return {{"level", levelJson(_sng->level())},
            {"blind_raise_time", _sng->raiseLeft(_now)},
            {"contest_status", _sng->started() ? 1 : 0},
            {"entry_cost_type", 0}};
}

void Dealer::sngUser(Json& u, std::int64_t uin) const {
    u["auto_play"] = _sng->autoPlay(uin);
    u["game_rank"] = _sng->placeOf(uin);
}

void Dealer::sngDesk(Json& m, const Client& viewer) const {
    const auto& cfg = _sng->config();
    m["sng"] = sngJson();
    m["is_started"] = _sng->started() ? 1 : 0;
    // Until the start: the bots still to come, one a join gap.
    m["left_time"] = _sng->started() ? 0 : static_cast<int>(std::ceil(_sng->missing() * _o.joinGap));
    m["seat_limit"] = cfg.seats;
    m["seated_num"] = _table.occupiedCount();
    m["view_uin"] = viewer.viewUin;
    m["carry_min"] = 0;
    m["carry_max"] = 0;
    m["cm_data"]["name"] = "Sit and go";
    Json rewards = Json::array();
    for (int seats = 2; seats <= 9; ++seats) {
        const std::int64_t pool = cfg.entryFee * seats;
        rewards.push_back({{"seat_limit", seats},
                           {"first_gold", SngContest::prizeOf(1, seats, pool)},
                           {"second_gold", SngContest::prizeOf(2, seats, pool)},
                           {"third_gold", SngContest::prizeOf(3, seats, pool)}});
    }
    Json gold = Json::array();
    for (int i = 1; i <= _o.callTimeLimit; ++i) gold.push_back(10 * i * _sng->levelOf(1).bigBlind);
    m["conf"] = {{"sng_room_conf",
                  {{"room_id", kRoomId},
                   {"entry_fee", cfg.entryFee},
                   {"serve_fee", cfg.serverFee},
                   {"init_chips", cfg.startChips},
                   {"raise_interval", static_cast<int>(std::lround(cfg.levelTime))},
                   {"call_time_gold_list", gold},
                   {"reward_list", rewards}}}};
}

Dealer::Reply Dealer::sngInfo() const {
    const auto& cfg = _sng->config();
    Json ranks = Json::array();
    for (int place = 1; place <= SngContest::paidPlaces(cfg.seats); ++place)
        ranks.push_back({{"rank", place}, {"reward", _sng->prizeOf(place)}});
    return {0,
            {{"name", "Sit and go"},
             {"playing_player_num", _sng->playing()},
             {"signed_up_player_num", _sng->entrants()},
             {"entry_fee", cfg.entryFee},
             {"server_fee", cfg.serverFee},
             {"init_chips", cfg.startChips},
             {"raise_interval", static_cast<int>(std::lround(cfg.levelTime))},
             {"desk_num", 1},
             {"desk_player_number", cfg.seats},
             {"pass_time", _sng->started() ? static_cast<std::int64_t>(_now - _sng->startedAt()) : 0},
             {"total_pool", _sng->pool()},
             {"winners_num", SngContest::paidPlaces(cfg.seats)},
             {"cur_desk_num", 1},
             {"restrict_gps_ip", 0},
             {"rank_list", ranks}}};
}

Dealer::Reply Dealer::sngStat() const {
    struct Row {
        int seat;
        std::int64_t stack;
        int place;
    };
    std::vector<Row> rows;
    std::int64_t chips = 0;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.occupied()) continue;
        // Chips in the pot of a running hand are still the player's.
        const std::int64_t held = st.stack + (_table.handRunning() ? st.handBet : 0);
        rows.push_back({s, held, _sng->placeOf(st.uin)});
        chips += held;
    }
    // Those still playing by their chips, then those out by their places.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if ((a.place > 1) != (b.place > 1)) return b.place > 1;
        return a.place > 1 ? a.place < b.place : a.stack > b.stack;
    });
    Json players = Json::array();
    int rank = 0;
    const double bb = static_cast<double>(std::max<std::int64_t>(1, _o.bigBlind));
    for (const Row& r : rows) {
        const auto& st = _table.seat(r.seat);
        ++rank;
        players.push_back({{"uin", st.uin},
                           {"nick", st.nick},
                           {"rank", r.place > 1 ? r.place : rank},
                           {"remain_chips", r.stack},
                           {"kill_num", _sng->kills(st.uin)},
                           {"bb_num", std::round(r.stack / bb * 10) / 10},
                           {"openid", std::to_string(st.uin)},
                           {"sex", static_cast<int>(st.uin % 2)}});
    }
    Json viewers = Json::array();
    for (const auto& [uin, c] : _clients) {
        if (!c.atTable || seatOf(c)) continue;
        viewers.push_back({{"uin", uin},
                           {"nick", c.nick},
                           {"portrait", ""},
                           {"is_online", c.linked},
                           {"openid", std::to_string(uin)},
                           {"sex", static_cast<int>(uin % 2)}});
    }
    const int playing = std::max(1, _sng->playing());
    return {0,
            {{"round_count", _sng->hands()},
             {"average_time", _sng->averageHandSeconds()},
             {"average_left_chips", chips / playing},
             {"signed_up_player_num", _sng->entrants()},
             {"playing_player_num", _sng->playing()},
             {"desk_data_list", players},
             {"viewer_list", viewers}}};
}

}  // namespace rarov::testserver
