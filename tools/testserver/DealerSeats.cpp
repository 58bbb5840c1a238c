// The dealer's clients and their seats: entering the table, the desk query, sitting down with or
// without a buy-in, buying chips at the table, standing up and leaving.
#include <algorithm>

#include "Dealer.h"
#include "DealerInternal.h"
#include "TableRecord.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;
using dealer::whole;

// ---- who is who ---------------------------------------------------------------------------------

Dealer::Client& Dealer::clientFor(ClientId uin) {
    // A known client comes back as it is, with its gold and chips; the starting values below are
    // for the first meeting only.
    if (auto it = _clients.find(uin); it != _clients.end()) return it->second;
    Client& c = _clients[uin];
    c.uin = uin;
    // The line above has already added the client, so the size counts it too: the first client
    // gets the number 1.
    c.nick = _o.playerNick + " " + std::to_string(_clients.size());
    c.gold = _o.playerGold;
    c.loginKey = loginKeyOf(uin);
    c.deskChips = _o.playerDeskChips;
    return c;
}

// Turns a login into a uin in one of three ways: no openid gives the default player, a usable
// number is taken as the uin itself, and anything else gets a uin made up for it and remembered.
Dealer::ClientId Dealer::uinOfLogin(const Json& body) {
    const std::string openid = body.is_object() && body.contains("openid") && body["openid"].is_string()
                                   ? body["openid"].get<std::string>()
                                   : "";
    if (openid.empty()) return _o.playerUin;
    // At most 15 digits, so `std::stoll` below cannot overflow and throw.
    const bool digits = openid.size() <= 15 &&
                        std::all_of(openid.begin(), openid.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (digits) {
        const ClientId uin = std::stoll(openid);
        // A bot's uin is not a client's.
        if (uin > 0 && !_bots.count(uin) && (uin < dealer::kFirstBotUin || uin >= dealer::kFirstBotUin + 1000000))
            return uin;
    }
    // A number refused above ends up here as well and is treated like a name. The same openid gets
    // the same uin at each login.
    if (auto it = _openids.find(openid); it != _openids.end()) return it->second;
    // The size is read before the new entry goes in: the first name gets the player's uin plus
    // 1000, the second plus 1001.
    const ClientId uin = _o.playerUin + 1000 + static_cast<ClientId>(_openids.size());
    _openids[openid] = uin;
    return uin;
}

// A negative `bots` means filling the table. Six seats and two clients give four bots; with no
// client there, one seat is still left free, which gives five.
int Dealer::botsWanted() const {
    if (_o.bots >= 0) return std::min(_o.bots, _o.seats);
    const int clients = static_cast<int>(clientsAtTable().size());
    return std::max(0, _o.seats - std::max(1, clients));
}

bool Dealer::everyoneReady() const {
    // Clients away from the table or without a link don't hold up the next hand; otherwise a lost
    // connection would block it until the longest wait. With no clients at all the answer is yes.
    return std::all_of(_clients.begin(), _clients.end(),
                       [](const auto& e) { return !e.second.atTable || !e.second.linked || e.second.ready; });
}

// ---- who sits where -----------------------------------------------------------------------------

Dealer::Client* Dealer::clientAt(int seat) {
    const std::int64_t uin = _table.seat(seat).uin;
    // A free seat has uin 0 and must not be matched against the clients.
    if (uin == 0) return nullptr;
    for (auto& [id, c] : _clients)
        if (c.uin == uin) return &c;
    return nullptr;
}

// The search changes nothing, and its result is handed on as const, so casting the constness away
// here only saves a second copy of the loop.
const Dealer::Client* Dealer::clientAt(int seat) const { return const_cast<Dealer*>(this)->clientAt(seat); }

std::optional<int> Dealer::seatOf(const Client& c) const { return _table.seatOf(c.uin); }

bool Dealer::anyoneAtTable() const {
    return std::any_of(_clients.begin(), _clients.end(), [](const auto& e) { return e.second.atTable; });
}

// Narrower than `anyoneAtTable`: a client whose link is gone may still count as at the table, but
// it isn't watching.
bool Dealer::anyoneWatching() const {
    return std::any_of(_clients.begin(), _clients.end(),
                       [](const auto& e) { return e.second.atTable && e.second.linked; });
}

// Counts the clients at the table who have no seat yet, one for each.
int Dealer::seatsToKeep() const {
    int keep = 0;
    for (const auto& [id, c] : _clients) keep += c.atTable && !seatOf(c) ? 1 : 0;
    return keep;
}

// Takes a client off its seat and tells the table. On an exit the stack goes back to gold; on a
// stand-up it stays with the client as `deskChips`. Without a seat nothing happens.
void Dealer::leaveSeat(Client& c, bool exitTable) {
    const auto s = seatOf(c);
    if (!s) return;
    // The stack and the hand record are both read from the seat, so they have to be taken before
    // `_table.leave` frees it.
    const std::int64_t stack = _table.seat(*s).stack;
    recordLeaver(*s);
    _table.leave(*s);
    // Only a stand-up is booked here; `exitTable` books a departure itself.
    if (!exitTable) _ledger.stoodUp(c.uin);
    c.shortcut = 0;
    Json m = leaveJson();
    if (exitTable) {
        // Added before the message is built, so the push already shows the gold with the stack in
        // it.
        c.gold += stack;
        m["op_user"] = {{"uin", c.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", c.gold}, {"chips", stack}};
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, [&](const Client& viewer) {
            Json v = m;
            v["play_info"] = playInfo(viewer);
            return v;
        });
    } else {
        m["op_uin"] = c.uin;
        m["lack_money"] = stack == 0 ? 1 : 0;
        emit(CMD::STAND_UP_RESPONSE_EVT, [&](const Client& viewer) {
            Json v = m;
            v["play_info"] = playInfo(viewer);
            v["users"] = usersJson(viewer);
            return v;
        });
        // The table keeps the chips from now on (the push's `play_info` still has the chips kept
        // before).
        c.deskChips = stack + c.pending;
        c.pending = 0;
    }
}

// ---- requests -----------------------------------------------------------------------------------

Dealer::Reply Dealer::enter(Client& c) {
    // Set before the push goes out, because `emit` skips clients who are not at the table and the
    // newcomer needs its own copy.
    c.atTable = true;
    c.linked = true;
    // Nothing of a hand to see to its end yet.
    c.ready = true;
    // Chips the client has at the table when the books first meet it were bought in before.
    if (!_ledger.account(c.uin)) _ledger.boughtIn(c.uin, c.nick, c.deskChips);
    _ledger.entered(c.uin, c.nick);
    emit(CMD::INPUT_GAME_EVT, [&](const Client& viewer) { return deskJson(c.uin, viewer); });
    // A start already pending is left alone, so several clients entering together don't schedule
    // several hands.
    if (!_table.handRunning() && !_startPending) scheduleStart(_now + 1.0);
    return {0, {{"game_type", _o.kind.gameType}}};
}

Dealer::Reply Dealer::queryDesk(Client& c) {
    c.linked = true;
    _ledger.online(c.uin, true);
    Json m = deskJson(c.uin, c);
    // A reply doesn't pass through `emit`, so the fingerprint is added by hand, with the command
    // of the enter push that carries the same desk message.
    m["fingerprint"] = TableRecord::fingerprintOf(checkText(CMD::INPUT_GAME_EVT));
    return {0, std::move(m)};
}

Dealer::Reply Dealer::notifyStart(Client& c) {
    // Marked first, since `everyoneReady` counts this client too. The start is the later of two
    // times: with a result at 50.0, a notice at 50.2 gives 51.0 and one at 52.0 gives 52.3.
    c.ready = true;
    // The next hand comes once every client at the table has seen this one end, or at the
    // longest wait.
    if (!_table.handRunning() && _finished > 0 && everyoneReady()) scheduleStart(std::max(_now + 0.3, _resultAt + 1.0));
    return {};
}

Dealer::Reply Dealer::sitDown(Client& c, const Json& body) {
    if (seatOf(c)) return {ALREADY_SEATED};
    // A missing seat number becomes -1 and is refused by the range check.
    const std::int64_t seat = whole(body, "seat_id", -1);
    if (seat < 0 || seat >= _table.seatCount()) return {NO_SUCH_SEAT};
    if (_table.seat(static_cast<int>(seat)).occupied()) return {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN};
    const std::int64_t carry = whole(body, "carry_chips");
    std::int64_t stack = c.deskChips;
    // With `carry_chips` the client buys in from its gold on top of the chips it kept; without it,
    // the kept chips alone must cover a big blind and the ante.
    if (carry > 0) {
        if (carry < carryMin() || carry > carryMax()) return {BUY_IN_RANGE};
        if (c.gold < carry) return {NOT_ENOUGH_GOLD};
        // Gold is taken only after the refusals above, so a refused request costs nothing.
        c.gold -= carry;
        _ledger.boughtIn(c.uin, c.nick, carry);
        stack += carry;
    } else if (stack < _o.bigBlind + _o.ante) {
        return {NOT_ENOUGH_CHIPS};
    }
    // The chips now lie in the seat's stack; left here as well, they would be paid out twice on
    // leaving.
    c.deskChips = 0;
    _table.sit(static_cast<int>(seat), c.uin, c.nick, stack);
    _ledger.sat(c.uin, c.nick);
    emit(CMD::SIT_DOWN_EVT, [&](const Client& viewer) { return sitJson(c.uin, viewer); });
    if (!_table.handRunning() && !_startPending) scheduleStart(_now + 1.0);
    return {};
}

Dealer::Reply Dealer::exchangeChips(Client& c, const Json& body) {
    const std::int64_t amount = whole(body, "exchange_chips");
    if (amount <= 0 || amount > carryMax()) return {BUY_IN_RANGE};
    if (c.gold < amount) return {NOT_ENOUGH_GOLD};
    if (const auto s = seatOf(c)) {
        // Chips bought at the table come with the next hand.
        if (_table.seat(*s).stack + c.pending + amount > carryMax()) return {BUY_IN_RANGE};
        // Held apart from the stack, so a purchase cannot change what the seat may bet in the
        // running hand. The gold is charged at the end of the method.
        c.pending += amount;
    } else {
        const std::int64_t seat = whole(body, "seat_id", -1);
        if (seat < 0 || seat >= _table.seatCount()) return {NO_SUCH_SEAT};
        if (_table.seat(static_cast<int>(seat)).occupied()) return {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN};
        if (c.deskChips + amount < carryMin()) return {BUY_IN_RANGE};
        c.deskChips += amount;
        c.gold -= amount;
        _ledger.boughtIn(c.uin, c.nick, amount);
        // Sent without `carry_chips`: the purchase is already in `deskChips` and paid for, and
        // naming it again would charge the gold twice.
        sitDown(c, {{"seat_id", seat}});
        return {0, {{"total_buyin_chips", totalBuyIn(c)}, {"exchanged", 1}}};
    }
    c.gold -= amount;
    _ledger.boughtIn(c.uin, c.nick, amount);
    return {0, {{"total_buyin_chips", totalBuyIn(c)}, {"exchanged", 0}}};
}

Dealer::Reply Dealer::supplyInfo(const Client& c) const {
    // What a buy now may add: up to the carry maximum over what the client has or has bought.
    const auto s = seatOf(c);
    // Includes chips still waiting for the next hand. With a maximum of 2000 and 1500 held, 500
    // may be added; with 2500 held the answer is 0, not a negative number.
    const std::int64_t held = (s ? _table.seat(*s).stack : c.deskChips) + c.pending;
    return {0,
            {{"user_gold", c.gold},
             {"user_chips", held},
             {"max_supplement", std::max<std::int64_t>(0, carryMax() - held)}}};
}

Dealer::Reply Dealer::standUp(Client& c) {
    const auto s = seatOf(c);
    if (!s) return {NOT_SEATED};
    const auto& seat = _table.seat(*s);
    if (_table.handRunning() && seat.live()) {
        // An all-in player can still win the pot, so the seat stays until the hand is over and the
        // request is only noted.
        if (seat.allIn) {
            c.leaveAfterHand = true;
            return {};
        }
        // A live hand is folded first, so the seat leaves a hand it no longer has a part in.
        _table.fold(*s);
        folded(*s, false);
    }
    leaveSeat(c, false);
    return {};
}

Dealer::Reply Dealer::exitTable(Client& c) {
    if (const auto s = seatOf(c)) {
        const auto& seat = _table.seat(*s);
        if (_table.handRunning() && seat.live()) {
            if (seat.allIn) {
                // The hand plays out without the client; the seat goes before the next one.
                c.exitAfterHand = true;
            } else {
                _table.fold(*s);
                folded(*s, false);
            }
        }
        // Skipped for a player all in, whose stack is still being played for.
        if (!c.exitAfterHand) leaveSeat(c, true);
    } else {
        // Nobody's seat changes here, so one message without `play_info` serves all receivers.
        Json m = base();
        m["op_user"] = {{"uin", c.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", c.gold}, {"chips", 0}};
        m["next_uin"] = nextUin();
        m["total_chips"] = _table.totalOnTable();
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
    }
    // The stack was already paid out by `leaveSeat`; these are the chips kept off the table and
    // those bought but not yet in play, both paid for in gold earlier.
    c.gold += c.deskChips + c.pending;
    c.deskChips = c.pending = 0;
    // Cleared only after the pushes above, so the leaving client still gets the exit message that
    // names it.
    c.atTable = c.linked = false;
    // A client all in leaves with the chips the hand leaves it.
    if (!c.exitAfterHand) _ledger.left(c.uin);
    return {};
}

}  // namespace rarov::testserver
