// The dealer's pushes: each goes to every client at the table, its message built for the client
// that receives it (its own cards and `play_info`, the others' cards face down), with the
// fingerprint of the table as the dealer holds it; and the records the pushes carry.
#include <algorithm>

#include "Dealer.h"
#include "DealerInternal.h"
#include "TableRecord.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

namespace {

// Commands whose pushes carry the fingerprint. `fingerprintFor` looks a command up here, so one
// that is missing goes out without the field, apart from the straddle, which is handled there by
// itself.
constexpr int kHandPushes[] = {CMD::INPUT_GAME_EVT,        CMD::GAME_STAR_EVT,       CMD::OPEN_SHARE_CARDS_EVT,
                               CMD::FOLLOW_RESPONSE_EVT,   CMD::GIVEUP_RESPONSE_EVT, CMD::SIT_DOWN_EVT,
                               CMD::STAND_UP_RESPONSE_EVT, CMD::EXIT_RESPONSE_EVT};

bool isHandPush(int cmd) {
    return std::find(std::begin(kHandPushes), std::end(kHandPushes), cmd) != std::end(kHandPushes);
}

}  // namespace

// An empty result means that the push carries no check, and both `emit` overloads then leave the
// `fingerprint` field off.
std::optional<std::string> Dealer::fingerprintFor(int cmd) const {
    // The check text is the table's, the same for every receiver.
    if (isHandPush(cmd)) return TableRecord::fingerprintOf(checkText(cmd));
    // A straddle is checked as the bet it is.
    if (cmd == CMD::CMD_STRUDDLE_NOTIFY) return TableRecord::fingerprintOf(checkText(CMD::FOLLOW_RESPONSE_EVT));
    return std::nullopt;
}

// Calls `build` once for each client at the table, so hidden cards are decided per receiver. The
// fingerprint is taken once, before the first build; a builder must therefore only read the table,
// or the message and its check would describe different states.
void Dealer::emit(int cmd, const Build& build) {
    const std::optional<std::string> fingerprint = fingerprintFor(cmd);
    for (const auto& [id, c] : _clients) {
        if (!c.atTable) continue;
        Json message = build(c);
        if (fingerprint) message["fingerprint"] = *fingerprint;
        if (_sink) _sink(Push{cmd, std::move(message), id});
    }
}

// For messages that hold nothing private: every receiver gets the same content, so no cards of a
// single player may be in it.
void Dealer::emit(int cmd, Json message) {
    if (!_sink) return;
    if (const auto fingerprint = fingerprintFor(cmd)) message["fingerprint"] = *fingerprint;
    // The same message for everybody: copied for all receivers but the last, which takes it.
    std::vector<ClientId> to;
    // The receivers are gathered first because the loop below has to know which one is last.
    for (const auto& [id, c] : _clients)
        if (c.atTable) to.push_back(id);
    // With three receivers, the first two get copies and the third gets the message itself. Moving
    // it any earlier would leave the later receivers an emptied message.
    for (std::size_t i = 0; i < to.size(); ++i)
        _sink(Push{cmd, i + 1 < to.size() ? message : std::move(message), to[i]});
}

// Sends to one client and adds no fingerprint; a caller that needs one has to put it into the
// message.
void Dealer::emitTo(const Client& c, int cmd, Json message) {
    if (c.atTable && _sink) _sink(Push{cmd, std::move(message), c.uin});
}

// Lists the occupied seats in ascending order with uin, seat, status and stack, then adds the
// board and the total on the table. The status comes from `seatStatus`, the same source as
// `userJson`, so the text agrees with the `users` list sent beside it.
std::string Dealer::checkText(int cmd) const {
    std::vector<TableRecord::Entry> players;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (st.occupied()) players.push_back({st.uin, s, seatStatus(s), st.stack});
    }
    const std::vector<std::int64_t> board(_table.board().begin(), _table.board().end());
    return TableRecord::checkTextOf(cmd, std::move(players), board, _table.totalOnTable());
}

Json Dealer::base() const { return {{"roomid", kRoomId}, {"deskid", _deskId}}; }

// The part shared by the stand-up and exit pushes. Callers take the seat off the table first, so
// the next player and the totals are those after the departure.
Json Dealer::leaveJson() const {
    Json m = base();
    m["dealer"] = _table.button() >= 0 ? _table.seat(_table.button()).uin : 0;
    // Without a button the seat reads 0, which is also a real seat; `dealer` being 0 is what tells
    // the two apart.
    m["dealer_seatid"] = std::max(0, _table.button());
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["total_chips_detail"] = potsJson();
    return m;
}

// One seat as `viewer` may see it. `reveal` turns the cards of every seat still in the hand face
// up, whoever is looking.
Json Dealer::userJson(int s, const Client& viewer, bool reveal) const {
    const auto& st = _table.seat(s);
    // Null when no client holds the seat, as with a bot; the gold then falls back to a fixed
    // amount and the time-bank fields to 0.
    const Client* c = clientAt(s);
    Json u = {{"uin", st.uin},
              {"nick", st.nick},
              {"seatid", s},
              {"status", seatStatus(s)},
              {"chips", st.stack},
              {"gold", c ? c->gold : dealer::kBotGold},
              {"round_chips", st.roundBet},
              {"size_blind", st.blind},
              {"sex", static_cast<int>(st.uin % 2)},
              {"openid", std::to_string(st.uin)},
              {"call_time_using", c && c->onTimeBank ? 1 : 0},
              {"call_time_count", c ? c->callTimeCount : 0},
              {"occupy_status", GC::OCCUPY_STATUS::OCCUPY_NOT},
              {"is_novice", 0},
              {"in_desk", true}};
    // A folded seat has dropped its cards: the table shows none there, not even backs.
    if (st.inHand && !st.folded) {
        const bool own = st.uin == viewer.uin;
        // Each hidden card becomes -1, so the receiver still learns how many there are: two hole
        // cards go out as [-1, -1].
        u["cards"] = own || reveal ? Json(st.cards) : Json(std::vector<int>(st.cards.size(), -1));
    }
    // The contest objects exist only at a contest's table, so a plain table's users go without
    // these fields.
    if (_sng) sngUser(u, st.uin);
    if (_mtt) mttUser(u, st.uin);
    return u;
}

Json Dealer::usersJson(const Client& viewer, bool reveal) const {
    Json users = Json::array();
    for (int s = 0; s < _table.seatCount(); ++s)
        if (_table.seat(s).occupied()) users.push_back(userJson(s, viewer, reveal));
    return users;
}

Json Dealer::opUser(int s) const {
    const auto& st = _table.seat(s);
    const Client* c = clientAt(s);
    return {{"uin", st.uin},
            {"status", st.status()},
            {"gold", c ? c->gold : dealer::kBotGold},
            {"chips", st.stack},
            {"call_time_using", c && c->onTimeBank ? 1 : 0}};
}

// The receiver's own view, in three sizes: a client without a seat gets its kept chips, a seated
// one its state, and one dealt into the hand also its cards and betting limits. It holds face-up
// cards, so it must only go to `viewer`.
Json Dealer::playInfo(const Client& viewer) const {
    const auto s = seatOf(viewer);
    if (!s) return {{"status", GC::USER_STATE_NORMAL}, {"chips", viewer.deskChips}, {"shortcut", 0}};
    const auto& st = _table.seat(*s);
    Json p = {{"status", st.status()},
              {"chips", st.stack},
              {"round_chips", st.roundBet},
              {"openid", std::to_string(st.uin)},
              {"shortcut", viewer.shortcut},
              {"show_cards", 0},
              {"call_time_count", viewer.callTimeCount},
              {"call_time_using", viewer.onTimeBank ? 1 : 0},
              {"occupy_status", GC::OCCUPY_STATUS::OCCUPY_NOT},
              {"is_novice", 0}};
    // Only `inHand` is asked, not `folded`: a player who folded still gets its own cards here,
    // although `userJson` no longer lists them.
    if (!st.inHand || st.cards.empty()) return p;
    const HandValue v = handValue(st.cards, _table.board());
    Json hole = Json::array(), shared = Json::array();
    // Splits the best hand by where each card comes from. If two of five best cards are the
    // player's, `hole` gets two and `shared` three. Comparing by value is enough because `deckFor`
    // puts each card into the deck once.
    for (int c : v.best) {
        if (std::find(st.cards.begin(), st.cards.end(), c) != st.cards.end()) {
            hole.push_back(c);
        } else {
            shared.push_back(c);
        }
    }
    const std::int64_t owed = _table.toCall(*s);
    p["cards"] = st.cards;
    p["max_hand_cards"] = std::move(hole);
    p["max_share_cards"] = std::move(shared);
    p["max_cards_formation"] = static_cast<int>(v.category);
    // An amount to add, not a level to reach: a seat with 20 in front of it facing a bet of 60
    // owes 40. `round_bet_chips` below carries the level itself.
    p["min_bet"] = owed;
    // The most the seat may put in now: its stack, or less under the pot limit.
    p["max_bet"] = _table.maxRaiseTo(*s) - st.roundBet;
    // The call plus the smallest raise: with 40 owed and a minimum raise of 60, the suggested
    // amount is 100.
    p["dft_improve_bet"] = owed + _table.minRaise();
    p["round_bet_chips"] = _table.currentBet();
    p["max_round_chips_delt"] = _table.minRaise();
    // Raising needs chips beyond the call. A stack of 40 with 40 owed can only call all in, so
    // this is 0.
    p["can_add_chips"] = _table.handRunning() && _table.mayRaise(*s) && st.stack > owed ? 1 : 0;
    return p;
}

Json Dealer::potsJson() const {
    Json pots = Json::array();
    // Between hands there are no pots to show, and receivers get an empty array rather than a
    // missing field.
    if (!_table.handRunning()) return pots;
    for (const Pot& pot : _table.pots()) {
        Json users = Json::array();
        // Pots name their players by seat number; clients know them by uin.
        for (int s : pot.eligible) users.push_back(_table.seat(s).uin);
        pots.push_back({{"chips", pot.chips}, {"users", users}});
    }
    return pots;
}

// 0 stands for nobody, both between hands and while a running hand waits for no one.
std::int64_t Dealer::nextUin() const {
    const auto s = _table.toAct();
    return _table.handRunning() && s ? _table.seat(*s).uin : 0;
}

int Dealer::playerOpPastTime() const {
    if (!_table.handRunning() || !_table.toAct()) return 0;
    // Whole seconds, cut and not rounded: 2.7 seconds into a turn gives 2. A turn may be set to
    // start a little after now, and the difference would then be negative, so it is held at 0.
    return static_cast<int>(std::max(0.0, _now - _turnStart));
}

Json Dealer::sitJson(std::int64_t opUin, const Client& viewer) const {
    Json m = {{"roomid", kRoomId}};
    m["op_uin"] = opUin;
    m["next_uin"] = nextUin();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["users"] = usersJson(viewer);
    m["play_info"] = playInfo(viewer);
    m["total_chips_detail"] = potsJson();
    return m;
}

// The whole state of the desk for one viewer, used by the enter push and the desk query. `opUin`
// is the player whose action caused the message, who need not be the viewer.
Json Dealer::deskJson(std::int64_t opUin, const Client& viewer) const {
    const auto s = seatOf(viewer);
    const int button = _table.button();
    Json m = base();
    m["op_uin"] = opUin;
    m["status"] = _table.handRunning() ? GC::GAME_STATE_INGAME : 0;
    m["dealer"] = button >= 0 ? _table.seat(button).uin : 0;
    m["dealer_seatid"] = std::max(0, button);
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["player_op_past_time"] = playerOpPastTime();
    m["is_call_time"] = 1;
    m["call_time"] = static_cast<int>(_o.callTime);
    m["previous_bet"] = _o.ante;
    m["reverse_show_cards_order"] = _reverse ? 1 : 0;
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["is_started"] = 1;
    m["users"] = usersJson(viewer);
    m["share_cards"] = _table.board();
    m["play_info"] = playInfo(viewer);
    m["total_chips_detail"] = potsJson();
    m["cm_data"] = {{"name", "The dealer's table"},    {"master_uin", 0}, {"remain_time", dealer::kRoomClock},
                    {"last_time", dealer::kRoomClock}, {"is_paused", 0},  {"is_ready", 0}};
    m["total_buyin_chips"] = totalBuyIn(viewer);
    // Merges the ledger's counters into the message. A counter replaces a field of the same name
    // set above, while the assignments below replace a counter.
    m.update(_ledger.deskCounters(viewer.uin));
    m["invite_code"] = "004521";
    m["round_id"] = _hands;
    m["op_time"] = static_cast<int>(_o.turnTime);
    m["key_type"] = GC::GAME_ROOM_TYPE_COIN;
    m["carry_min"] = carryMin();
    m["carry_max"] = carryMax();
    m["seat_limit"] = _o.seats;
    m["confirm_fold_flag"] = viewer.confirmFold;
    // A seated viewer's chips are the stack on the table. `sitDown` empties `deskChips`, so that
    // value only counts for somebody without a seat.
    m["desk_chips"] = s ? _table.seat(*s).stack : viewer.deskChips;
    m["action_code"] = 0;
    // The sum is made first and cut to whole seconds afterwards. A turn of 15 seconds and two
    // extensions of 20 give 55.
    m["total_call_time"] = static_cast<int>(_o.turnTime + viewer.callTimeCount * _o.callTime);
    m["novice_join_type"] = GC::NEW_HAND_STATUS::NEW_BLIND;
    m["pot_chips"] = s ? _table.seat(*s).handBet : 0;
    m["gold"] = viewer.gold;
    m["diamond_amount"] = viewer.diamonds;
    // The room's all-in options: insurance, the runs, and what one delay of the decision adds.
    m["insurance"] = _o.insurance ? 1 : 0;
    m["need_multiplecard"] = _o.runs ? 1 : 0;
    m["need_protocolpool"] = 0;
    m["insurance_delay_time"] = _o.insuranceDelay;
    Json gold = Json::array(), diamonds = Json::array();
    // Prices grow with the step: with a big blind of 20 and a limit of 3, the gold list is 200,
    // 400, 600 and the diamond list 1, 2, 3.
    for (int i = 1; i <= _o.callTimeLimit; ++i) {
        gold.push_back(10 * i * _o.bigBlind);
        diamonds.push_back(i);
    }
    // An Omaha desk reads its room from a record of its own.
    const char* room = _o.kind.variant == Variant::Omaha ? "omaha_room_conf" : "normal_room_conf";
    m["conf"] = {{room,
                  {{"carry_base_min", carryMin()},
                   {"carry_base_max", carryMax()},
                   {"small_blind", _o.smallBlind},
                   {"big_blind", _o.bigBlind},
                   {"seat_limit", _o.seats},
                   {"service_rate", 0},
                   {"buyin_list", Json::array({carryMin(), buyIn(), carryMax()})},
                   {"call_time_gold_list", gold},
                   {"call_time_diamond_list", diamonds}}}};
    if (_o.insurance) {
        Json sheet = Json::array();
        for (const auto& row : insurance::oddsSheet())
            sheet.push_back({{"outs_num", row.outs}, {"claim_odds", row.odds}, {"game_type", _o.kind.gameType}});
        // Added under the same room key as above, so the sheets end up beside the blinds and
        // buy-ins of the record the desk reads.
        m["conf"][room]["insurance_sheets"] = std::move(sheet);
    }
    m["seated_num"] = _table.occupiedCount();
    m["location_limit"] = 0;
    m["is_audit"] = 0;
    // The contest comes last because `sngDesk` overwrites fields set above, among them `conf`,
    // `is_started` and the carry limits. Called earlier, its values would be lost to the plain
    // table's.
    if (_sng) sngDesk(m, viewer);
    if (_mtt) mttDesk(m, viewer);
    return m;
}

}  // namespace rarov::testserver
