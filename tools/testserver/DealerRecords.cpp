// The dealer's books: every hand goes to the ledger as it was dealt and played, with what each
// seat put in and took out, and every buy-in and departure as it happens; the hand-record, the
// favourite and the statistics requests are answered from the ledger alone.
#include <algorithm>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"

namespace rarov::testserver {

using Json = nlohmann::json;
using dealer::whole;

void Dealer::recordHandStart() {
    _handRecord = {};
    _handRecord.started = _now;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.inHand) continue;
        HandLedger::Seat seat;
        seat.uin = st.uin;
        seat.nick = st.nick;
        seat.seat = s;
        seat.cards = st.cards;
        _handRecord.seats.push_back(std::move(seat));
    }
}

void Dealer::recordLeaver(int s) {
    if (!_table.handRunning()) return;
    const auto& st = _table.seat(s);
    for (auto& seat : _handRecord.seats) {
        if (seat.uin != st.uin) continue;
        seat.put = st.handBet;
        seat.folded = true;
        seat.left = true;
    }
}

void Dealer::recordHandEnd(const PokerTable::Result& r) {
    HandLedger::Hand& h = _handRecord;
    h.ended = _now;
    h.board = _table.board();
    for (const auto& run : _runs)
        h.runs.emplace_back(run.begin() + static_cast<std::ptrdiff_t>(h.board.size()), run.end());
    for (const auto& pot : r.pots) h.pot += pot.chips;
    for (auto& seat : h.seats) {
        if (!seat.left) {
            const auto i = static_cast<std::size_t>(seat.seat);
            const auto& st = _table.seat(seat.seat);
            seat.put = r.put[i];
            seat.won = r.won[i];
            seat.folded = st.folded;
            seat.showdown = std::find(r.shown.begin(), r.shown.end(), seat.seat) != r.shown.end();
            if (const auto it = _insured.find(seat.seat); it != _insured.end()) seat.insurance = it->second;
        }
        // A hand type needs the flop at least, and a hand still in at the end: a folded hand has
        // none, whatever the board dealt after the fold would have made of it. A board run several
        // times names the first run's.
        const std::vector<int>& full = _runs.empty() ? h.board : _runs.front();
        if (full.size() >= 3 && !seat.folded) seat.formation = static_cast<int>(handValue(seat.cards, full).category);
    }
    recordRisks(h, r);
    _ledger.record(std::move(_handRecord));
    _handRecord = {};
    emit(CMD::CMD_DESK_HANDS_INDEX_NOTIFY, [&](const Client& viewer) { return _ledger.handsIndex(viewer.uin); });
    // The room's books changed: a statistics panel open at the table follows them. A contest's
    // panel asks for its own statistics.
    if (!_sng && !_mtt) emit(CMD::PERIOD_STAT, statistics().message);
}

Dealer::Reply Dealer::handRecord(const Client& c, const Json& body) const {
    auto a = _ledger.page(c.uin, whole(body, "hands_index"), whole(body, "hand_type"));
    return {a.ret, std::move(a.message)};
}

Dealer::Reply Dealer::collectHand(const Client& c, const Json& body) {
    auto a = _ledger.collect(c.uin, whole(body, "hand_id"), whole(body, "set_collect") != 0);
    return {a.ret, std::move(a.message)};
}

std::int64_t Dealer::totalBuyIn(const Client& c) const {
    const auto* a = _ledger.account(c.uin);
    return a ? a->buyIn : 0;
}

Dealer::Reply Dealer::statistics() const { return {0, _ledger.statistics(static_cast<int>(dealer::kRoomClock))}; }

}  // namespace rarov::testserver
