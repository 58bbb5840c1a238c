// What the tournament's pushes and replies say of the event: the contest part of the enter, start
// and result pushes with the room's configuration, a player's final result, the information
// reply (prizes, schedule, counts, managers), the statistics reply and push, and the event's
// standings that the ranks and the statistics share.
#include <algorithm>
#include <cmath>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

namespace {

// Builds the JSON in which table messages and replies describe the tournament, reading the contest
// `_mtt`, the tables and the clients without changing them. mttLevelJson is the base: mttHandJson
// and mttJson start from it and add what concerns one viewer, and mttDesk then lays mttJson over a
// desk message its caller passes in. Chip counts come from mttChipsOf, mttStandings orders players
// by them, and mttRankOf and mttStat read live ranks off that order. `_mtt` is dereferenced
// without a null check, so a contest must exist before these builders are called.
constexpr const char* kEventName = "Rarov Cup";
// The most rows a list of a reply carries.
constexpr std::size_t kListCap = 200;

// The last two digits are tested before the last one, because 11 to 13 take "th" whatever hundred
// they are in: 21 gives "21st", but 111 gives "111th".
std::string ordinal(int n) {
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

}  // namespace

// Falls back in steps: the tournament's own nick, then the connected client's, then the uin as
// text, so a row about an unknown player still has a name.
std::string Dealer::mttNick(std::int64_t uin) const {
    if (const auto it = _mttNicks.find(uin); it != _mttNicks.end()) return it->second;
    if (const auto it = _clients.find(uin); it != _clients.end()) return it->second.nick;
    return std::to_string(uin);
}

// Counts a player's chips wherever they sit: the stack, the bets of a running hand and, for a
// client, the pending chips. A player with no seat and nothing pending has 0.
std::int64_t Dealer::mttChipsOf(std::int64_t uin) const {
    // -1 means "not seated here", which keeps it apart from a seated player whose stack is 0; the
    // search below goes on only while the value is negative.
    auto held = [&](const PokerTable& t) -> std::int64_t {
        const auto s = t.seatOf(uin);
        if (!s) return -1;
        // Chips in the pot of a running hand are still the player's.
        return t.seat(*s).stack + (t.handRunning() ? t.seat(*s).handBet : 0);
    };
    std::int64_t chips = held(_table);
    for (const auto& [deskId, t] : _mttTables)
        if (chips < 0) chips = held(t);
    // The -1 of an unseated client is raised to 0 before the pending chips are added, otherwise
    // 500 pending would come out as 499.
    if (const auto it = _clients.find(uin); it != _clients.end())
        chips = std::max<std::int64_t>(0, chips) + it->second.pending;
    return std::max<std::int64_t>(0, chips);
}

// Lists the players at the desks first, by chips from high to low, then those who are out, by
// place and with 0 chips. A player's index plus one is the live rank that mttRankOf and mttStat
// use, so a change of order here changes both.
std::vector<std::pair<std::int64_t, std::int64_t>> Dealer::mttStandings() const {
    struct Row {
        std::int64_t uin;
        std::int64_t chips;
        int place;
    };
    std::vector<Row> rows;
    for (const auto& d : _mtt->desks())
        for (std::int64_t uin : d.players) rows.push_back({uin, mttChipsOf(uin), 0});
    // Those out, each by its place.
    std::vector<Row> out;
    // Bots and clients are kept in separate maps, so both are searched for players who have a
    // place. Clients are also checked for entry, since one may be connected without taking part.
    for (const auto& [uin, bot] : _bots)
        if (_mtt->placeOf(uin) > 0) out.push_back({uin, 0, _mtt->placeOf(uin)});
    for (const auto& [uin, c] : _clients)
        if (_mtt->entered(uin) && _mtt->placeOf(uin) > 0) out.push_back({uin, 0, _mtt->placeOf(uin)});
    // The stable sort keeps players with equal chips in desk order, so ties do not swap ranks
    // between two calls on the same state.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.chips > b.chips; });
    std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.place < b.place; });
    std::vector<std::pair<std::int64_t, std::int64_t>> standings;
    for (const auto& r : rows) standings.emplace_back(r.uin, r.chips);
    for (const auto& r : out) standings.emplace_back(r.uin, 0);
    return standings;
}

// Gives 0 for someone who never entered, the contest's place for a player who has one, and
// otherwise the position in the standings. Each live lookup builds and sorts the standings anew,
// so avoid calling it once per row.
int Dealer::mttRankOf(std::int64_t uin) const {
    if (!_mtt->entered(uin)) return 0;
    if (const int place = _mtt->placeOf(uin); place > 0) return place;
    const auto standings = mttStandings();
    for (std::size_t i = 0; i < standings.size(); ++i)
        if (standings[i].first == uin) return static_cast<int>(i) + 1;
    return 0;
}

// The part common to hand messages and full desk messages. One open desk counts as the final table
// only once the event has started, so a single-table event does not claim it beforehand.
Json Dealer::mttLevelJson() const {
    const auto& l = _mtt->level();
    return {{"event_id", _mtt->config().eventId},
            {"contest_status", _mtt->status()},
            {"in_the_money", _mtt->inTheMoney()},
            {"is_final_table", _mtt->started() && _mtt->openDesks() == 1},
            {"level",
             {{"level", l.level},
              {"small_blind", l.smallBlind},
              {"big_blind", l.bigBlind},
              {"must_spend", l.ante},
              {"rebuy", _mtt->rebuyWindow() ? 1 : 0},
              {"addon", _mtt->addonWindow() ? 1 : 0}}},
            {"time_for_raise_blind", _mtt->raiseLeft(_now)}};
}

// The result is added only when the viewer has a place; without one the key is absent rather than
// null.
Json Dealer::mttHandJson(const Client& viewer) const {
    Json m = mttLevelJson();
    if (_mtt->placeOf(viewer.uin) > 0) m["result"] = mttResultJson(viewer.uin);
    return m;
}

Json Dealer::mttConfJson() const {
    const auto& cfg = _mtt->config();
    Json gold = Json::array();
    // Prices the time extensions of a turn, one entry per extension allowed. They rest on level
    // 1's big blind, so they stay the same as the blinds rise: with a big blind of 20 and a limit
    // of 3 the list is 200, 400, 600.
    for (int i = 1; i <= _o.callTimeLimit; ++i) gold.push_back(10 * i * _mtt->levelOf(1).bigBlind);
    return {{"init_chips", cfg.startChips},
            {"entry_fee", cfg.entryFee},
            {"server_fee", cfg.serverFee},
            {"raise_interval", static_cast<int>(std::lround(cfg.levelTime))},
            {"stop_enroll_level", cfg.stopEnrollLevel},
            {"seat_limit", cfg.seats},
            {"player_min", 2},
            {"player_max", cfg.tables * cfg.seats},
            {"call_time_gold_list", gold},
            {"max_rebuy_times", cfg.maxRebuys},
            {"rebuy_gold", cfg.rebuyGold},
            {"rebuy_chips", cfg.startChips},
            {"addon_gold", cfg.addonGold},
            {"addon_chips", cfg.addonChips},
            {"max_addon_times", cfg.maxAddons},
            {"rebuy_revive", cfg.rebuyRevive},
            {"addon_revive", cfg.addonRevive},
            {"is_halftime", cfg.breakAfterLevel > 0 ? 1 : 0},
            {"begin_time", static_cast<std::int64_t>(_mtt->startedAt())},
            {"service_rate", cfg.serviceRate},
            {"entry_cost_type", GC::GAME_USE_MONEY_TYPE_COIN},
            {"rebuy_cost_type", GC::GAME_USE_MONEY_TYPE_COIN},
            {"addon_cost_type", GC::GAME_USE_MONEY_TYPE_COIN},
            {"ticket_num", 0},
            {"is_official", 1}};
}

// Expects a player who has a place, as both callers here check first; a place of 0 would read
// "0th" in the text.
Json Dealer::mttResultJson(std::int64_t uin) const {
    const int place = _mtt->placeOf(uin);
    const std::int64_t prize = _mtt->prizeOf(place);
    // The prize decides the wording: place 2 of 12 with a prize of 300 reads "You finished 2nd of
    // 12 and won 300 gold.", and without a prize the sentence ends after the 12.
    const std::string desc = prize > 0
                                 ? "You finished " + ordinal(place) + " of " + std::to_string(_mtt->entrants()) +
                                       " and won " + std::to_string(prize) + " gold."
                                 : "You finished " + ordinal(place) + " of " + std::to_string(_mtt->entrants()) + ".";
    return {{"uin", uin},     {"rank", place},
            {"award", prize}, {"is_winner", prize > 0 ? 1 : 0},
            {"desc", desc},   {"gender", static_cast<int>(uin % 2)},
            {"share", 0},     {"reward_type", 1}};
}

// Extends the level block with the room's configuration and the viewer's own purchases, waiting
// state, rank and result, so it has to be built separately for each viewer.
Json Dealer::mttJson(const Client& viewer) const {
    Json m = mttLevelJson();
    const std::int64_t uin = viewer.uin;
    m["event_uuid"] = _mtt->config().eventId;
    m["mtt_conf"] = mttConfJson();
    m["remain_rebuy_times"] = _mtt->remainRebuys(uin);
    m["remain_addon_times"] = _mtt->remainAddons(uin);
    if (const auto it = _mttWaits.find(uin); it != _mttWaits.end()) {
        m["rebuy_addon_status"] = it->second.kind;
        // Rounds the time left up to whole seconds, so 11.2 shows as 12. The tiny amount taken off
        // first keeps floating-point noise from turning an exact 12 into 13, and a deadline
        // already passed gives 0.
        m["rebuy_addon_remain_time"] = std::max(0, static_cast<int>(std::ceil(it->second.deadline - _now - 1e-9)));
    } else {
        m["rebuy_addon_status"] = 0;
        m["rebuy_addon_remain_time"] = 0;
    }
    m["lose_rebuy_addon"] = _mtt->purchasesLost() ? 1 : 0;
    m["rank_wait"] = 0;
    // The key is left out when the contest does not know the clients' desk; mttInfo sends 0 in
    // that case.
    if (const auto* d = _mtt->desk(_deskId)) m["desk_num"] = d->number;
    m["rank"] = mttRankOf(uin);
    if (_mtt->placeOf(uin) > 0) m["result"] = mttResultJson(uin);
    // Until the start: what is left of the lead; the start comes with the player's entry.
    m["time_remain"] = _mtt->started() ? 0 : static_cast<int>(std::ceil(_o.mttLead));
    m["rest_remain_time"] = _mtt->breakLeft(_now);
    m["on_rest"] = _mtt->onBreak() ? 1 : 0;
    return m;
}

void Dealer::mttUser(Json& u, std::int64_t uin) const {
    u["auto_play"] = _mttAuto.count(uin) > 0;
    u["game_rank"] = 0;
}

// Edits a desk message in place, so it must run after the general fields are filled: it overwrites
// the status, seat limit and carry limits and drops "conf", the tournament's settings going out as
// "mtt_conf" inside "mtt".
void Dealer::mttDesk(Json& m, const Client& viewer) const {
    m["mtt"] = mttJson(viewer);
    // A running hand takes precedence over the tournament's own state, which shows only between
    // hands.
    m["status"] = _table.handRunning() ? GC::GAME_STATE_INGAME : _mttState;
    m["is_started"] = _mtt->started() ? 1 : 0;
    m["seat_limit"] = _mtt->config().seats;
    m["seated_num"] = _table.occupiedCount();
    m["view_uin"] = viewer.viewUin;
    m["carry_min"] = 0;
    m["carry_max"] = 0;
    m["cm_data"]["name"] = kEventName;
    m.erase("conf");
}

Dealer::Reply Dealer::mttInfo() const {
    const auto& cfg = _mtt->config();
    Json ranks = Json::array();
    // One row for each paid place, so the list's length agrees with the "winners_num" sent below.
    for (int place = 1; place <= _mtt->paidPlaces(); ++place)
        ranks.push_back({{"rank", place}, {"reward", _mtt->prizeOf(place)}});
    const auto* d = _mtt->desk(_deskId);
    // Before the start "pass_time" is -1, which differs from 0 seconds elapsed; mttStat reports 0
    // there instead. "reward_base" and "margin" are both the entry fee times the entrants, so a
    // fee of 100 and 12 entrants give 1200 for each.
    return {0,
            {{"name", kEventName},
             {"player_curr_num", _mtt->playing()},
             {"player_max", cfg.tables * cfg.seats},
             {"entry_fee", cfg.entryFee},
             {"server_fee", cfg.serverFee},
             {"init_chips", cfg.startChips},
             {"raise_interval", static_cast<int>(std::lround(cfg.levelTime))},
             {"desk_num", d ? d->number : 0},
             {"desk_player_number", cfg.seats},
             {"stop_enroll_level", cfg.stopEnrollLevel},
             {"rebuy_times", cfg.maxRebuys},
             {"addon_times", cfg.maxAddons},
             {"has_half_time", cfg.breakAfterLevel > 0 ? 1 : 0},
             {"is_hunter", 0},
             {"pass_time", _mtt->started() ? static_cast<std::int64_t>(_now - _mtt->startedAt()) : -1},
             {"total_pool", _mtt->pool()},
             {"winners_num", _mtt->paidPlaces()},
             {"cur_desk_num", _mtt->openDesks()},
             {"total_rebuy_times", _mtt->rebuys()},
             {"total_addon_times", _mtt->addons()},
             {"reward_base", cfg.entryFee * _mtt->entrants()},
             // The entry fees alone, against the pool the purchases grew.
             {"margin", cfg.entryFee * _mtt->entrants()},
             {"event_desc", "A multi-table tournament of the dealing server."},
             {"current_pool", _mtt->pool()},
             {"enroll_num", _mtt->entrants()},
             {"participate_num", _mtt->entrants()},
             {"blind_conf_num", cfg.blindConf},
             {"rank_list", ranks},
             {"manager_list", Json::array({{{"openid", "house"}, {"nick", "House"}}})}}};
}

Dealer::Reply Dealer::mttStat(const Client& viewer) const {
    const auto standings = mttStandings();
    std::map<std::int64_t, int> rankOf;
    // The ranks are indexed once here, so that the rows need not call mttRankOf, which would sort
    // the standings again for each player.
    for (std::size_t i = 0; i < standings.size(); ++i) rankOf[standings[i].first] = static_cast<int>(i) + 1;
    // At least 1, since the stacks are divided by it.
    const double bb = static_cast<double>(std::max<std::int64_t>(1, _mtt->level().bigBlind));
    // A place of 2 or worse is taken from the contest; otherwise the rank is the position in the
    // standings. Stacks in big blinds are rounded to one decimal: 1230 chips at a big blind of 40
    // are 30.75, sent as 30.8.
    auto row = [&](std::int64_t uin, std::int64_t chips) {
        return Json{{"uin", uin},
                    {"nick", mttNick(uin)},
                    {"rank", _mtt->placeOf(uin) > 1 ? _mtt->placeOf(uin) : rankOf[uin]},
                    {"remain_chips", chips},
                    {"kill_num", _mtt->kills(uin)},
                    {"bb_num", std::round(static_cast<double>(chips) / bb * 10) / 10},
                    {"openid", std::to_string(uin)},
                    {"sex", static_cast<int>(uin % 2)}};
    };
    Json here = Json::array(), event = Json::array();
    for (int s = 0; s < _table.seatCount(); ++s)
        if (_table.seat(s).occupied()) here.push_back(row(_table.seat(s).uin, mttChipsOf(_table.seat(s).uin)));
    std::int64_t total = 0;
    // The loop runs on past the list's cap because the total, and the average made from it, must
    // cover the whole field and not just the rows sent.
    for (const auto& [uin, chips] : standings) {
        total += chips;
        if (event.size() < kListCap) event.push_back(row(uin, chips));
    }
    Json viewers = Json::array();
    for (const auto& [uin, c] : _clients) {
        // Viewers are the clients at the table without a seat; seated players are already in the
        // desk's list.
        if (!c.atTable || seatOf(c) || viewers.size() >= kListCap) continue;
        viewers.push_back({{"uin", uin},
                           {"nick", c.nick},
                           {"portrait", ""},
                           {"is_online", c.linked},
                           {"openid", std::to_string(uin)},
                           {"sex", static_cast<int>(uin % 2)}});
    }
    // Keeps the average's division valid when nobody is playing. The division is between integers,
    // so 1000 chips among 3 players give 333.
    const int playing = std::max(1, _mtt->playing());
    const bool in = _mtt->entered(viewer.uin);
    return {0,
            {{"round_count", _hands},
             {"average_time", 0},
             {"average_left_chips", total / playing},
             {"signed_up_player_num", _mtt->entrants()},
             {"playing_player_num", _mtt->playing()},
             {"desk_data_list", here},
             {"viewer_list", viewers},
             {"total_chips", total},
             {"reward_chips", _mtt->pool()},
             {"is_participate_in", in},
             {"rank", in ? mttRankOf(viewer.uin) : 0},
             {"rebuy_times", _mtt->rebuysOf(viewer.uin)},
             {"addon_times", _mtt->addonsOf(viewer.uin)},
             {"current_jackpot", _mtt->pool()},
             {"running_time", _mtt->started() ? static_cast<std::int64_t>(_now - _mtt->startedAt()) : 0},
             {"event_data_list", event}}};
}

}  // namespace rarov::testserver
