// The straddle of a straddle room: the offer to the seat first to act once the blinds are in,
// its answer (the client's request, a bot's style, or the time running out), the straddle push
// and the second start push, after which the turns go on.
#include <cmath>

#include "Dealer.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

Json Dealer::straddleRecord(int available, int reason, int setting) const {
    return {{"available", available}, {"reason", reason}, {"setting", setting}, {"amount", _table.straddleAmount()}};
}

void Dealer::openStraddle(int seat) {
    _straddleSeat = seat;
    const int hand = _hands;
    at(_now + kStraddleLead + _o.straddleWait, [this, hand] {
        if (hand == _hands) decideStraddle(StraddleAnswer::TimedOut);
    });
    if (clientAt(seat)) return;
    at(_now + kStraddleLead + _o.think, [this, hand, seat] {
        if (hand != _hands || _straddleSeat != seat) return;
        decideStraddle(botStraddles(seat) ? StraddleAnswer::Straddle : StraddleAnswer::Pass);
    });
}

void Dealer::decideStraddle(StraddleAnswer answer) {
    if (!_straddleSeat) return;
    const int seat = *_straddleSeat;
    _straddleSeat.reset();
    if (!_table.handRunning()) return;
    // A seat that folded or left while it was asked straddles no more.
    const bool taken = answer == StraddleAnswer::Straddle && _table.straddleSeat() == seat;
    if (taken) {
        _table.straddle(seat);
        const auto& st = _table.seat(seat);
        Json m = base();
        m["total_chips"] = _table.totalOnTable();
        m["next_uin"] = nextUin();
        Json op = opUser(seat);
        op["round_chips"] = st.roundBet;
        op["bet_chips"] = _table.straddleAmount();
        op["pot_chips"] = st.handBet;
        m["op_user"] = std::move(op);
        emit(CMD::CMD_STRUDDLE_NOTIFY, [&](const Client& viewer) {
            Json v = m;
            v["play_info"] = playInfo(viewer);
            return v;
        });
    }
    if (const Client* c = clientAt(seat)) {
        const int setting = taken                                ? GC::STRADDLE_SETTING::STRADDLED
                            : answer == StraddleAnswer::TimedOut ? GC::STRADDLE_SETTING::NONE
                                                                 : GC::STRADDLE_SETTING::PASSED;
        // Only the client asked hears of its answer.
        emitTo(*c, CMD::CMD_NOTIFY_SET_STRADDLE, {{"straddle", straddleRecord(0, GC::STRADDLE_REASON::NONE, setting)}});
    }
    emit(CMD::GAME_STAR_REALY_EVT, Json::object());
    // The client deals now and hands the first turn over after the deal.
    beginTurn(_o.dealPause);
}

Dealer::Reply Dealer::setStraddle(Client& c, const Json& body) {
    const auto s = seatOf(c);
    if (!s) return {NOT_SEATED};
    if (_straddleSeat != s) return {NO_STRADDLE};
    const bool yes = body.is_object() && body.contains("straddle") && body["straddle"].is_number() &&
                     body["straddle"].get<std::int64_t>() == 1;
    decideStraddle(yes ? StraddleAnswer::Straddle : StraddleAnswer::Pass);
    return {};
}

}  // namespace rarov::testserver
