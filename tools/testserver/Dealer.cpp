// The dealer's clock and its requests: each request goes by the table kind's command map to the
// part that answers it.
#include "Dealer.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "DealerInternal.h"
#include "TableRecord.h"
#include "VoiceHttp.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "framework/Md5.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

namespace {

// The login reply sends this whole table as its error_list, so a client learns the texts once and
// later refusals carry only a number. A new return code needs a row here, or clients have no text
// for it. Codes of the ledger, the voice uploads and the module stand beside the dealer's own.
const std::pair<int, const char*> kTexts[] = {
    {Dealer::NOT_AT_TABLE, "Enter the table first."},
    {Dealer::NOT_YOUR_TURN, "It is not your turn."},
    {Dealer::NO_HAND, "No hand is being played."},
    {Dealer::BELOW_CALL, "Put in at least the call."},
    {Dealer::BELOW_MINIMUM, "That is below the minimum bet or raise."},
    {Dealer::ABOVE_STACK, "You do not have that many chips."},
    {Dealer::RAISE_CLOSED, "You can only call or fold now."},
    {Dealer::NOT_SEATED, "Take a seat first."},
    {Dealer::ALREADY_SEATED, "You already have a seat."},
    {Dealer::NO_SUCH_SEAT, "There is no such seat."},
    {Dealer::BUY_IN_RANGE, "That buy-in is outside the room's range."},
    {Dealer::NOT_ENOUGH_GOLD, "Not enough gold for that buy-in."},
    {Dealer::NOT_ENOUGH_CHIPS, "Buy chips to sit down."},
    {Dealer::NO_TIME_BANK, "No time extension now."},
    {Dealer::NO_CARDS, "You have no such cards to show."},
    {Dealer::NO_STRADDLE, "No straddle is offered to you now."},
    {Dealer::NO_SPECTATOR_CHAT, "Take a seat to chat at this table."},
    {Dealer::BAD_CHAT, "Say something of at most 120 characters."},
    {Dealer::NO_SUCH_PLAYER, "Nobody sits there."},
    {Dealer::NO_SUCH_EXPRESSION, "There is no such expression."},
    {HandLedger::NO_SUCH_PAGE, "There is no such hand in the records."},
    {HandLedger::NO_SUCH_HAND, "There is no such hand to mark."},
    {HandLedger::FAVOURITES_FULL, "Your favourite hands are full."},
    {Dealer::ABOVE_POT_LIMIT, "That is more than the pot limit."},
    {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN, "That seat is taken."},
    {Dealer::NO_DECISION, "There is no such decision open."},
    {Dealer::NOT_LEADER, "Only the player ahead decides."},
    {Dealer::NO_DELAY, "No delay is left."},
    {Dealer::NOT_ENOUGH_DIAMONDS, "Not enough diamonds for a delay."},
    {Dealer::PREMIUM_RANGE, "That premium is outside the range."},
    {Dealer::NOT_OUTS, "Insure some of the outs on offer."},
    {Dealer::NO_SUCH_WAY, "The room does not offer that."},
    {Dealer::AWAITING_AGREEMENT, "The others are still answering the runs."},
    {Dealer::NOT_ASKED, "There is nothing for you to agree to."},
    {Dealer::MUST_BUY, "Insure every out for at least the minimum."},
    {Dealer::CONTEST_REFUSES, "Not at a sit-and-go table."},
    {Dealer::NOT_IN_CONTEST, "You are not playing in this contest."},
    {Dealer::NO_REBUY, "No rebuy is open to you now."},
    {Dealer::NO_ADDON, "No add-on is open to you now."},
    {VoiceHttp::BAD_UPLOAD, "The voice message could not be sent."},
    {VoiceHttp::BAD_CREDENTIAL, "Log in again to send voice messages."},
    {VoiceHttp::NOT_AT_TABLE, "Enter the table to send voice messages."},
};

}  // namespace

// The options are moved into _o first, and the table and generators then read _o, which relies on
// _o being declared before them in the class. Each generator gets its own multiplier and offset
// from the one seed, so an extra chat draw does not shift the bots' play; even seed 0 gives three
// different starting values, 2, 3 and 4.
Dealer::Dealer(DealerOptions options)
    : _o(std::move(options)),
      _table({_o.seats, _o.smallBlind, _o.bigBlind, _o.ante, _o.kind.variant}),
      _botRng(_o.seed * 0xD1B54A32D192ED03ULL + 2),
      _churnRng(_o.seed * 0x94D049BB133111EBULL + 3),
      _chatRng(_o.seed * 0x9FB21C651E98DF25ULL + 4) {
    std::random_device entropy;
    for (int i = 0; i < 4; ++i) _keySalt += std::to_string(entropy());
    // The offer needs an answer the kind's clients can send.
    if (_o.straddle && !_o.kind.commands.cmdOf(TableRequest::Straddle))
        throw std::invalid_argument("the " + _o.kind.name + " table has no straddle");
    // The options' player has a record before any table kind opens, and playerAtTable and
    // loginReply look it up with at(), which throws when the record is missing.
    Client& player = _clients[_o.playerUin];
    player.uin = _o.playerUin;
    player.nick = _o.playerNick;
    player.gold = _o.playerGold;
    player.loginKey = loginKeyOf(player.uin);
    player.deskChips = _o.playerDeskChips;
    // The tournament and the sit-and-go return early, so the bots and the first start below belong
    // to the ordinary table alone.
    if (_o.kind.tournament()) {
        mttOpen();
        return;
    }
    if (_o.kind.contest()) {
        sngOpen();
        return;
    }
    seatFirstBots();
    if (_o.dealWithoutPlayer) scheduleStart(0);
}

Dealer::~Dealer() = default;

bool Dealer::handles(int cmd) const { return _o.kind.commands.handles(cmd); }

bool Dealer::playerAtTable() const { return _clients.at(_o.playerUin).atTable; }

// ---- time ---------------------------------------------------------------------------------------

void Dealer::at(double due, std::function<void()> fn) {
    // The running number breaks ties: two steps due at 5.0 get keys such as (5.0, 1) and (5.0, 2)
    // and run in the order they were queued.
    _timers.emplace(std::make_pair(due, ++_timerSeq), std::move(fn));
}

// Runs steps in order of due time up to the present, including those that the steps themselves
// add. With the time at 10, a step due at 3 that queues another 4 seconds later sees 3 as the
// time, the second runs at 7 in the same pass, and the clock then returns to 10.
void Dealer::runDue() {
    const double until = _now;
    while (!_timers.empty() && _timers.begin()->first.first <= until) {
        auto it = _timers.begin();
        // A step runs at its own time, so the hands do not depend on how often the caller polls.
        _now = it->first.first;
        // The step is taken out of the map before it runs, so it can queue others freely and
        // nextDue no longer reports it.
        auto fn = std::move(it->second);
        _timers.erase(it);
        fn();
    }
    // The loop leaves the clock at the last step's due time; the caller's time has to be put back
    // for whatever follows.
    _now = until;
}

void Dealer::poll(double now) {
    // The clock does not go back for a caller: poll(5) after poll(8) still counts as 8.
    _now = std::max(_now, now);
    runDue();
}

// The map is sorted by due time, so its first key is the earliest step; none means that nothing is
// waiting.
std::optional<double> Dealer::nextDue() const {
    if (_timers.empty()) return std::nullopt;
    return _timers.begin()->first.first;
}

// An unknown uin is ignored rather than given a record. The client stays marked as at the table,
// since a lost connection is not an exit.
void Dealer::linkClosed(ClientId client) {
    auto it = _clients.find(client);
    if (it == _clients.end()) return;
    it->second.linked = false;
    // Only somebody at the table is in the books.
    if (it->second.atTable) _ledger.online(client, false);
}

// The pointer leads into the map itself, where adding other clients does not move it.
const DealtClient* Dealer::client(ClientId uin) const {
    auto it = _clients.find(uin);
    return it == _clients.end() ? nullptr : &it->second;
}

// The map's order makes this list ascend by uin, whatever order the clients entered in.
std::vector<Dealer::ClientId> Dealer::clientsAtTable() const {
    std::vector<ClientId> out;
    for (const auto& [uin, c] : _clients)
        if (c.atTable) out.push_back(uin);
    return out;
}

// ---- requests -----------------------------------------------------------------------------------

Dealer::Reply Dealer::request(double now, ClientId client, int cmd, const Json& body) {
    // Due steps run before the request is judged: a step due at 12 has already changed the table
    // when a request arrives at 12.5.
    poll(now);
    const auto asked = _o.kind.commands.requestOf(cmd);
    // A command outside the map gets code 0 and an empty message, which looks like success;
    // handles() is what tells the two apart.
    if (!asked) return {};
    // A login is answered before the sender is looked up, because its client comes from the body
    // and not from the connection.
    if (*asked == TableRequest::Login) return {0, loginReply(clientFor(uinOfLogin(body)).uin)};
    // Uin 0 is nobody's (a free seat's): such a request is the options' player's.
    return handle(clientFor(client != 0 ? client : _o.playerUin), *asked, body);
}

// Dispatches in two stages. The first switch takes what needs no place at the table, entering
// above all, since the check after it would otherwise keep everybody out. Past that check and the
// contest's refusals, the second switch can count on a client that has entered.
Dealer::Reply Dealer::handle(Client& c, TableRequest request, const Json& body) {
    using R = TableRequest;
    switch (request) {
    case R::SpeedTest: return {};
    case R::Login: return {0, loginReply(c.uin)};
    case R::Enter: return _mtt ? mttEnter(c, body) : _sng ? sngEnter(c, body) : enter(c);
    default: break;
    }
    // A client sent to another table may still report the end of the old table's display.
    if (_mtt && _mttMoving.count(c.uin) && request == R::NotifyStart) return {};
    if (!c.atTable) return {NOT_AT_TABLE};
    // A contest seats its players itself and keeps them until they are out; its chips are its own.
    if ((_sng || _mtt) &&
        (request == R::SitDown || request == R::StandUp || request == R::ExchangeChips || request == R::SupplyInfo))
        return {CONTEST_REFUSES};
    switch (request) {
    case R::QueryDesk: return queryDesk(c);
    case R::NotifyStart: return notifyStart(c);
    case R::Exit: return _mtt ? mttExit(c) : _sng ? sngExit(c) : exitTable(c);
    case R::ContestInfo: return _mtt ? mttInfo() : sngInfo();
    case R::ContestStat: return _mtt ? mttStat(c) : sngStat();
    case R::AutoPlayOn: return _mtt ? mttAutoPlay(c, true) : sngAutoPlay(c, true);
    case R::AutoPlayOff: return _mtt ? mttAutoPlay(c, false) : sngAutoPlay(c, false);
    case R::Rebuy: return mttPurchase(c, body, false);
    case R::Addon: return mttPurchase(c, body, true);
    case R::CancelPurchase: return mttCancelPurchase(c);
    case R::GiveUp: return giveUp(c);
    case R::Follow: return follow(c, body);
    case R::StandUp: return standUp(c);
    case R::SitDown: return sitDown(c, body);
    case R::CallTime: return callTime(c);
    // A toggle that ignores the body: a new record starts at 1, so the first request gives 0 and a
    // repeated one gives 1 again. The reply tells the client which value now holds.
    case R::ConfirmFold: c.confirmFold = c.confirmFold ? 0 : 1; return {0, {{"confirm_fold_flag", c.confirmFold}}};
    case R::ShowCards: return showCards(c, body);
    case R::SetShortcut: return setShortcut(c, body);
    case R::CheckChips: return {0, {{"chips", c.deskChips}}};
    case R::ExchangeChips: return exchangeChips(c, body);
    case R::SupplyInfo: return supplyInfo(c);
    case R::Straddle: return setStraddle(c, body);
    case R::Chat: return chat(c, body);
    case R::Expression: return expression(c, body);
    case R::PeriodStat: return statistics();
    case R::HandRecord: return handRecord(c, body);
    case R::CollectHand: return collectHand(c, body);
    case R::RiskChoice: return riskChoice(c.uin, body);
    case R::RiskDelay: return riskDelay(c, body);
    case R::RiskAction: return riskAction(c.uin, body);
    case R::RiskMain: return riskMain(c.uin, body);
    case R::RiskRuns: return riskRuns(c.uin, body);
    case R::RiskAgree: return riskAgree(c.uin, body);
    case R::BuyInsurance: return buyInsurance(c.uin, body);
    // The ledger's code and message pass through unchanged.
    case R::RiskDetail: {
        auto a = _ledger.riskDetail(dealer::whole(body, "hand_id"));
        return {a.ret, std::move(a.message)};
    }
    default:
        // The settlement check: nothing to tell.
        return {};
    }
}

// Being const, this cannot create a record as clientFor does, so an unknown uin gets the options'
// player's record. A login through request has had its record made by then and does not meet this
// case.
Json Dealer::loginReply(ClientId client) const {
    const auto it = _clients.find(client);
    const Client& c = it != _clients.end() ? it->second : _clients.at(_o.playerUin);
    Json errors = Json::array();
    for (const auto& [id, text] : kTexts) errors.push_back({{"id", id}, {"desc", text}});
    return {{"uin", c.uin},
            {"key", c.loginKey},
            {"nick", c.nick},
            {"gold", c.gold},
            {"diamond_amount", c.diamonds},
            {"card_amount", 3},
            {"chips_rate", 1},
            {"viewer_chat_config", _o.spectatorChat ? 1 : 0},
            {"error_list", errors}};
}

}  // namespace rarov::testserver
