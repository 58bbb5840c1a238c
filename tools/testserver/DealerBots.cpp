// The dealer's bots: the seats they take at the start and between hands, their turns, their
// coming and going (the churn), and whether one straddles.
#include <algorithm>

#include "Dealer.h"
#include "DealerInternal.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

bool Dealer::isBot(int seat) const { return _bots.count(_table.seat(seat).uin) > 0; }

void Dealer::seatFirstBots() {
    // The bots sit from seat 1 on; seat 0 is the player's unless every seat is a bot's.
    const int want = _o.bots < 0 ? _o.seats - 1 : std::min(_o.bots, _o.seats);
    for (int i = 0; i < want; ++i) {
        const int seat = want < _o.seats ? i + 1 : i;
        const std::int64_t uin = dealer::kFirstBotUin + _botsMade;
        const std::string nick = dealer::kBotNames[_botsMade % std::size(dealer::kBotNames)];
        _table.sit(seat, uin, nick, buyIn());
        _ledger.boughtIn(uin, nick, buyIn());
        _ledger.sat(uin, nick);
        _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
        ++_botsMade;
    }
}

void Dealer::botsBetweenHands() {
    for (int s = 0; s < _table.seatCount(); ++s)
        if (isBot(s) && _table.seat(s).stack == 0) botLeaves(s);
    if (!_bots.empty() && uniform01(_churnRng) < _o.churn) {
        std::vector<int> seats;
        for (int s = 0; s < _table.seatCount(); ++s)
            if (isBot(s)) seats.push_back(s);
        botLeaves(seats[below(_churnRng, seats.size())]);
    }
    // More clients at the table than seats for them: bots give theirs up, the last seated first.
    const int want = botsWanted();
    for (int s = _table.seatCount() - 1; s >= 0 && static_cast<int>(_bots.size()) > want; --s)
        if (isBot(s) && _table.seatCount() - _table.occupiedCount() < seatsToKeep()) botLeaves(s);
    while (static_cast<int>(_bots.size()) < want) {
        const int free = _table.seatCount() - _table.occupiedCount();
        if (free <= seatsToKeep()) break;
        botEnters();
    }
}

void Dealer::botAct(int seat) {
    if (_table.toAct() != seat) return;
    const auto& st = _table.seat(seat);
    const BotView v = botViewOf(_table, seat);
    const auto it = _bots.find(st.uin);
    const BotStyle style = it == _bots.end() ? BotStyle::Passive : it->second.style;
    auto chips = botDecide(style, v, _botRng);
    // Whatever the style asked for, the bot plays only what the table takes.
    if (chips && _table.check(seat, *chips)) chips = v.toCall;
    if (!chips || _table.check(seat, *chips)) {
        _table.fold(seat);
        folded(seat, false);
        return;
    }
    const std::int64_t uin = st.uin;
    acted(seat, _table.act(seat, *chips), false);
    // The bot may have left the seat meanwhile (the hand ended and the churn took it).
    if (const auto now = _table.seatOf(uin)) botChatter(*now);
}

void Dealer::churnMidHand() {
    if (_sng || _mtt || _o.churn <= 0 || uniform01(_churnRng) >= _o.churn / 2) return;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (isBot(s) && st.inHand && st.folded) {
            botLeaves(s);
            return;
        }
    }
    const int free = _table.seatCount() - _table.occupiedCount();
    if (free > seatsToKeep()) botEnters();
}

void Dealer::botEnters() {
    auto seat = _table.freeSeat();
    // Seat 0 is the one the player finds free first.
    for (int s = 1; s < _table.seatCount(); ++s)
        if (!_table.seat(s).occupied()) {
            seat = s;
            break;
        }
    if (!seat) return;
    const std::int64_t uin = dealer::kFirstBotUin + _botsMade;
    const std::string nick = std::string(dealer::kBotNames[_botsMade % std::size(dealer::kBotNames)]) + " " +
                             std::to_string(_botsMade / 10 + 1);
    ++_botsMade;
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(uin, viewer); });
    _table.sit(*seat, uin, nick, buyIn());
    _ledger.boughtIn(uin, nick, buyIn());
    _ledger.sat(uin, nick);
    _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
    emit(CMD::SIT_DOWN_EVT, [&](const Client& viewer) { return sitJson(uin, viewer); });
}

void Dealer::botLeaves(int seat) {
    const auto st = _table.seat(seat);
    recordLeaver(seat);
    _table.leave(seat);
    _ledger.left(st.uin);
    _bots.erase(st.uin);
    Json m = leaveJson();
    m["op_user"] = {
        {"uin", st.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", dealer::kBotGold}, {"chips", st.stack}};
    m["seated_num"] = _table.occupiedCount();
    emit(CMD::EXIT_RESPONSE_EVT, [&](const Client& viewer) {
        Json v = m;
        v["play_info"] = playInfo(viewer);
        return v;
    });
}

bool Dealer::botStraddles(int seat) {
    const auto it = _bots.find(_table.seat(seat).uin);
    switch (it == _bots.end() ? BotStyle::Passive : it->second.style) {
    case BotStyle::Aggressive:
    case BotStyle::AllIn: return true;
    case BotStyle::Random: return uniform01(_botRng) < 0.5;
    default: return false;
    }
}

}  // namespace rarov::testserver
