#include "Dealer.h"

#include <algorithm>
#include <cmath>

#include "TableRecord.h"
#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;

namespace {

constexpr std::int64_t kFirstBotUin = 30000001;
constexpr std::int64_t kBotGold = 50000;
constexpr std::int64_t kRoomClock = 7200;
constexpr const char* kNames[] = {"Rina", "Bima", "Sari", "Joko", "Ayu", "Dewi", "Eko", "Lina", "Tono", "Wati"};

constexpr int kHandPushes[] = {CMD::INPUT_GAME_EVT,        CMD::GAME_STAR_EVT,       CMD::OPEN_SHARE_CARDS_EVT,
                               CMD::FOLLOW_RESPONSE_EVT,   CMD::GIVEUP_RESPONSE_EVT, CMD::SIT_DOWN_EVT,
                               CMD::STAND_UP_RESPONSE_EVT, CMD::EXIT_RESPONSE_EVT};

constexpr int kHandled[] = {
    CMD::CMD_NETWORK_SPEED_TEST,
    CMD::CMD_VOK_USER_REG,
    CMD::INPUT,
    CMD::QUERY_DESK_ON_SHOW,
    CMD::CMD_NOTIFY_SERVER_START,
    CMD::EXIT,
    CMD::GIVEUP,
    CMD::FOLLOW,
    CMD::STAND_UP,
    CMD::CMD_GAME_USER_SIT_DOWN,
    CMD::CMD_USER_CALL_TIME,
    CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ,
    CMD::SHOW_CARDS_REQ,
    CMD::CMD_SET_SHORTCUT_REQ,
    CMD::CHECK_CHIP_TO_SET_DOWN,
    CMD::EXCAHNGE_CHIPS,
    CMD::CMD_GET_SUPPLY_CHIPS_INFO,
    CMD::PERIOD_STAT,
    CMD::CMD_CHECK_ACTION,
    CMD::CMD_SET_STRUDDLE,
};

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
    {Dealer::ABOVE_POT_LIMIT, "That is more than the pot limit."},
    {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN, "That seat is taken."},
};

int codeOf(PokerTable::Refusal r) {
    switch (r) {
    case PokerTable::Refusal::NoHand: return Dealer::NO_HAND;
    case PokerTable::Refusal::NotYourTurn: return Dealer::NOT_YOUR_TURN;
    case PokerTable::Refusal::BelowCall: return Dealer::BELOW_CALL;
    case PokerTable::Refusal::BelowMinimum: return Dealer::BELOW_MINIMUM;
    case PokerTable::Refusal::AboveStack: return Dealer::ABOVE_STACK;
    case PokerTable::Refusal::RaiseClosed: return Dealer::RAISE_CLOSED;
    case PokerTable::Refusal::AbovePotLimit: return Dealer::ABOVE_POT_LIMIT;
    }
    return Dealer::NO_HAND;
}

// The deck of one hand: the seed and the hand's number alone decide it.
std::vector<int> deckFor(std::uint64_t seed, int hand) {
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(hand) * 0xBF58476D1CE4E5B9ULL + 1);
    std::vector<int> deck;
    for (int c = card::kFirst; c <= card::kLast; ++c) deck.push_back(c);
    for (std::size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[below(rng, i + 1)]);
    return deck;
}

std::int64_t whole(const Json& body, const char* key, std::int64_t fallback = 0) {
    if (!body.is_object() || !body.contains(key)) return fallback;
    const Json& v = body[key];
    if (v.is_number()) return v.get<std::int64_t>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
        }
    }
    return fallback;
}

bool isHandPush(int cmd) {
    return std::find(std::begin(kHandPushes), std::end(kHandPushes), cmd) != std::end(kHandPushes);
}

}  // namespace

Dealer::Dealer(DealerOptions options)
    : _o(std::move(options)),
      _table({_o.seats, _o.smallBlind, _o.bigBlind, _o.ante}),
      _botRng(_o.seed * 0xD1B54A32D192ED03ULL + 2),
      _churnRng(_o.seed * 0x94D049BB133111EBULL + 3),
      _gold(_o.playerGold),
      _deskChips(_o.playerDeskChips) {
    // The bots sit from seat 1 on; seat 0 is the player's unless every seat is a bot's.
    const int want = _o.bots < 0 ? _o.seats - 1 : std::min(_o.bots, _o.seats);
    for (int i = 0; i < want; ++i) {
        const int seat = want < _o.seats ? i + 1 : i;
        const std::int64_t uin = kFirstBotUin + _botsMade;
        _table.sit(seat, uin, std::string(kNames[_botsMade % std::size(kNames)]), buyIn());
        _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
        ++_botsMade;
    }
    if (_o.dealWithoutPlayer) scheduleStart(0);
}

Dealer::~Dealer() = default;

bool Dealer::handles(int cmd) { return std::find(std::begin(kHandled), std::end(kHandled), cmd) != std::end(kHandled); }

// ---- time ---------------------------------------------------------------------------------------

void Dealer::at(double due, std::function<void()> fn) {
    _timers.emplace(std::make_pair(due, ++_timerSeq), std::move(fn));
}

void Dealer::runDue() {
    const double until = _now;
    while (!_timers.empty() && _timers.begin()->first.first <= until) {
        auto it = _timers.begin();
        // A step runs at its own time, so the hands do not depend on how often the caller polls.
        _now = it->first.first;
        auto fn = std::move(it->second);
        _timers.erase(it);
        fn();
    }
    _now = until;
}

void Dealer::poll(double now) {
    _now = std::max(_now, now);
    runDue();
}

std::optional<double> Dealer::nextDue() const {
    if (_timers.empty()) return std::nullopt;
    return _timers.begin()->first.first;
}

void Dealer::linkClosed() { _linked = false; }

// ---- requests -----------------------------------------------------------------------------------

Dealer::Reply Dealer::request(double now, int cmd, const Json& body) {
    poll(now);
    switch (cmd) {
    case CMD::CMD_NETWORK_SPEED_TEST: return {};
    case CMD::CMD_VOK_USER_REG: return {0, loginReply()};
    case CMD::INPUT: return enter();
    default: break;
    }
    if (!_atTable) return {NOT_AT_TABLE};
    switch (cmd) {
    case CMD::QUERY_DESK_ON_SHOW: {
        _linked = true;
        Json m = deskJson(_o.playerUin);
        m["fingerprint"] = TableRecord::fingerprintOf(checkText(CMD::INPUT_GAME_EVT));
        return {0, std::move(m)};
    }
    case CMD::CMD_NOTIFY_SERVER_START: return notifyStart();
    case CMD::EXIT: return exitTable();
    case CMD::GIVEUP: return giveUp();
    case CMD::FOLLOW: return follow(body);
    case CMD::STAND_UP: return standUp();
    case CMD::CMD_GAME_USER_SIT_DOWN: return sitDown(body);
    case CMD::CMD_USER_CALL_TIME: return callTime();
    case CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ:
        _confirmFold = _confirmFold ? 0 : 1;
        return {0, {{"confirm_fold_flag", _confirmFold}}};
    case CMD::SHOW_CARDS_REQ: return showCards(body);
    case CMD::CMD_SET_SHORTCUT_REQ: return setShortcut(body);
    case CMD::CHECK_CHIP_TO_SET_DOWN: return {0, {{"chips", _deskChips}}};
    case CMD::EXCAHNGE_CHIPS: return exchangeChips(body);
    case CMD::CMD_GET_SUPPLY_CHIPS_INFO: return supplyInfo();
    case CMD::CMD_SET_STRUDDLE: return setStraddle(body);
    default:
        // The statistics and the settlement check: nothing to tell.
        return {};
    }
}

Json Dealer::loginReply() const {
    Json errors = Json::array();
    for (const auto& [id, text] : kTexts) errors.push_back({{"id", id}, {"desc", text}});
    return {{"uin", _o.playerUin}, {"nick", _o.playerNick}, {"gold", _gold},           {"diamond_amount", 120},
            {"card_amount", 3},    {"chips_rate", 1},       {"viewer_chat_config", 1}, {"error_list", errors}};
}

Dealer::Reply Dealer::enter() {
    _atTable = true;
    _linked = true;
    emit(CMD::INPUT_GAME_EVT, deskJson(_o.playerUin));
    if (!_table.handRunning() && !_startPending) scheduleStart(_now + 1.0);
    return {0, {{"game_type", GC::GAME_TYPE_UNION_HALL}}};
}

Dealer::Reply Dealer::notifyStart() {
    _ready = true;
    if (!_table.handRunning() && _finished > 0) scheduleStart(std::max(_now + 0.3, _resultAt + 1.0));
    return {};
}

Dealer::Reply Dealer::follow(const Json& body) {
    const auto s = playerSeat();
    if (!s) return {NOT_SEATED};
    const std::int64_t chips = whole(body, "chips");
    if (auto refused = _table.check(*s, chips)) return {codeOf(*refused)};
    const auto bet = _table.act(*s, chips);
    acted(*s, bet, false);
    return {};
}

Dealer::Reply Dealer::giveUp() {
    const auto s = playerSeat();
    if (!s) return {NOT_SEATED};
    if (!_table.handRunning() || !_table.seat(*s).live()) return {NO_HAND};
    if (_table.toAct() != s) return {NOT_YOUR_TURN};
    _table.fold(*s);
    folded(*s, false);
    return {};
}

Dealer::Reply Dealer::sitDown(const Json& body) {
    if (playerSeat()) return {ALREADY_SEATED};
    const std::int64_t seat = whole(body, "seat_id", -1);
    if (seat < 0 || seat >= _table.seatCount()) return {NO_SUCH_SEAT};
    if (_table.seat(static_cast<int>(seat)).occupied()) return {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN};
    const std::int64_t carry = whole(body, "carry_chips");
    std::int64_t stack = _deskChips;
    if (carry > 0) {
        if (carry < carryMin() || carry > carryMax()) return {BUY_IN_RANGE};
        if (_gold < carry) return {NOT_ENOUGH_GOLD};
        _gold -= carry;
        _totalBuyIn += carry;
        stack += carry;
    } else if (stack < _o.bigBlind + _o.ante) {
        return {NOT_ENOUGH_CHIPS};
    }
    _deskChips = 0;
    _table.sit(static_cast<int>(seat), _o.playerUin, _o.playerNick, stack);
    Json m = {{"roomid", kRoomId}};
    m["op_uin"] = _o.playerUin;
    m["next_uin"] = nextUin();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["users"] = usersJson();
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    emit(CMD::SIT_DOWN_EVT, std::move(m));
    if (!_table.handRunning() && !_startPending) scheduleStart(_now + 1.0);
    return {};
}

Dealer::Reply Dealer::exchangeChips(const Json& body) {
    const std::int64_t amount = whole(body, "exchange_chips");
    if (amount <= 0 || amount > carryMax()) return {BUY_IN_RANGE};
    if (_gold < amount) return {NOT_ENOUGH_GOLD};
    if (const auto s = playerSeat()) {
        // Chips bought at the table come with the next hand.
        if (_table.seat(*s).stack + _pending + amount > carryMax()) return {BUY_IN_RANGE};
        _pending += amount;
    } else {
        const std::int64_t seat = whole(body, "seat_id", -1);
        if (seat < 0 || seat >= _table.seatCount()) return {NO_SUCH_SEAT};
        if (_table.seat(static_cast<int>(seat)).occupied()) return {GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN};
        if (_deskChips + amount < carryMin()) return {BUY_IN_RANGE};
        _deskChips += amount;
        _gold -= amount;
        _totalBuyIn += amount;
        sitDown({{"seat_id", seat}});
        return {0, {{"total_buyin_chips", _totalBuyIn}, {"exchanged", 1}}};
    }
    _gold -= amount;
    _totalBuyIn += amount;
    return {0, {{"total_buyin_chips", _totalBuyIn}, {"exchanged", 0}}};
}

Dealer::Reply Dealer::supplyInfo() const {
    // What a buy now may add: up to the carry maximum over what the player has or has bought.
    const auto s = playerSeat();
    const std::int64_t held = (s ? _table.seat(*s).stack : _deskChips) + _pending;
    return {
        0,
        {{"user_gold", _gold}, {"user_chips", held}, {"max_supplement", std::max<std::int64_t>(0, carryMax() - held)}}};
}

Dealer::Reply Dealer::standUp() {
    const auto s = playerSeat();
    if (!s) return {NOT_SEATED};
    const auto& seat = _table.seat(*s);
    if (_table.handRunning() && seat.live()) {
        if (seat.allIn) {
            _leaveAfterHand = true;
            return {};
        }
        _table.fold(*s);
        folded(*s, false);
    }
    playerLeavesSeat(false);
    return {};
}

Dealer::Reply Dealer::exitTable() {
    if (const auto s = playerSeat()) {
        const auto& seat = _table.seat(*s);
        if (_table.handRunning() && seat.live()) {
            if (seat.allIn) {
                // The hand plays out without the player; the seat goes before the next one.
                _exitAfterHand = true;
            } else {
                _table.fold(*s);
                folded(*s, false);
            }
        }
        if (!_exitAfterHand) playerLeavesSeat(true);
    } else {
        Json m = base();
        m["op_user"] = {{"uin", _o.playerUin}, {"status", GC::USER_STATE_NORMAL}, {"gold", _gold}, {"chips", 0}};
        m["next_uin"] = nextUin();
        m["total_chips"] = _table.totalOnTable();
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
    }
    _gold += _deskChips + _pending;
    _deskChips = _pending = 0;
    _atTable = _linked = false;
    return {};
}

Dealer::Reply Dealer::callTime() {
    const auto s = playerSeat();
    if (!s || _table.toAct() != s || _callTimeCount >= _o.callTimeLimit) return {NO_TIME_BANK};
    ++_callTimeCount;
    _onTimeBank = true;
    const double left = std::max(0.0, _deadline - 1 - _now) + _o.callTime;
    _deadline = _now + left + 1;
    const auto token = _turnToken;
    at(_deadline, [this, token] {
        if (token == _turnToken) playerTimeout();
    });
    emit(
        CMD::CMD_USER_USE_CALL_TIME_EVT,
        {{"uin", _o.playerUin}, {"last_time", static_cast<int>(std::ceil(left))}, {"call_time_count", _callTimeCount}});
    return {};
}

Dealer::Reply Dealer::showCards(const Json& body) {
    std::vector<int> shown;
    for (const char* key : {"card1", "card2", "card3", "card4", "card5"}) {
        if (!body.is_object() || !body.contains(key)) continue;
        const int c = static_cast<int>(whole(body, key, -1));
        if (std::find(_lastCards.begin(), _lastCards.end(), c) == _lastCards.end()) return {NO_CARDS};
        if (std::find(shown.begin(), shown.end(), c) == shown.end()) shown.push_back(c);
    }
    if (shown.empty()) return {NO_CARDS};
    _showCards = shown;
    // During the hand the cards wait for its end.
    if (!_table.handRunning()) showCardsNow();
    return {};
}

Dealer::Reply Dealer::setShortcut(const Json& body) {
    const auto s = playerSeat();
    if (!s) return {NOT_SEATED};
    if (!_table.handRunning() || !_table.seat(*s).live()) return {NO_HAND};
    const int shortcut = static_cast<int>(whole(body, "shortcut"));
    _shortcut = shortcut >= GC::AUTO_OPERATE_LOOK_OR_FOLD && shortcut <= GC::AUTO_OPERATE_LOOK ? shortcut : 0;
    if (_shortcut && _table.toAct() == s) {
        const auto token = _turnToken;
        at(_now + 0.3, [this, token] {
            if (token == _turnToken) shortcutAct();
        });
    }
    return {};
}

// ---- the hand -----------------------------------------------------------------------------------

void Dealer::scheduleStart(double due) {
    const auto token = ++_startToken;
    _startPending = true;
    at(due, [this, token] {
        if (token != _startToken) return;
        _startPending = false;
        startHand();
    });
}

void Dealer::startHand() {
    if (_table.handRunning()) return;
    if (_o.hands > 0 && _hands >= _o.hands) return;
    if (!_atTable && !_o.dealWithoutPlayer) return;
    if (const auto s = playerSeat(); s && _pending > 0) {
        _table.addChips(*s, _pending);
        _pending = 0;
    }
    tidyTable();
    if (!_table.startHand(deckFor(_o.seed, _hands))) return;
    ++_hands;
    _reverse = false;
    _shortcut = 0;
    _ready = false;
    _callTimeCount = 0;
    _showCards.clear();
    _lastCards.clear();
    _lastFormation = -1;
    if (const auto s = playerSeat()) _lastCards = _table.seat(*s).cards;
    const int button = _table.button();
    Json m;
    m["dealer"] = _table.seat(button).uin;
    m["dealer_seatid"] = button;
    m["sb_seatid"] = _table.smallBlindSeat();
    m["bb_seatid"] = _table.bigBlindSeat();
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["total_previous_bet"] = _table.anteTotal();
    m["status"] = GC::GAME_STATE_INGAME;
    m["must_spend"] = _o.ante;
    m["previous_bet"] = _o.ante;
    _straddleSeat.reset();
    // -1: no straddle offered this hand.
    const int offered = _o.straddle ? _table.straddleSeat().value_or(-1) : -1;
    m["straddle_delay_time"] = offered >= 0 ? static_cast<int>(std::ceil(_o.straddleWait)) : 0;
    if (offered >= 0) {
        m["straddle"] = isPlayer(offered)
                            ? straddleRecord(1, GC::STRADDLE_REASON::NONE, GC::STRADDLE_SETTING::NONE)
                            : straddleRecord(0, GC::STRADDLE_REASON::OTHER_SEAT, GC::STRADDLE_SETTING::NONE);
    }
    m["call_time"] = static_cast<int>(_o.callTime);
    m["users"] = usersJson();
    m["play_info"] = playInfo();
    m["total_buyin_chips"] = _totalBuyIn;
    emit(CMD::GAME_STAR_EVT, std::move(m));
    if (offered >= 0) {
        openStraddle(offered);
        return;
    }
    // The client shows the antes, the blinds and the deal before the first turn.
    beginTurn(_o.dealPause + (_o.ante > 0 ? 2.0 : 0.0));
}

// Between hands: who leaves and who comes before the next deal.
void Dealer::tidyTable() {
    if (const auto s = playerSeat()) {
        if (_exitAfterHand) {
            const std::int64_t stack = _table.seat(*s).stack;
            _table.leave(*s);
            _gold += stack;
            _exitAfterHand = false;
        } else if (_leaveAfterHand || _table.seat(*s).stack == 0) {
            playerLeavesSeat(false);
        }
    }
    _leaveAfterHand = false;
    for (int s = 0; s < _table.seatCount(); ++s)
        if (_bots.count(_table.seat(s).uin) && _table.seat(s).stack == 0) botLeaves(s);
    if (!_bots.empty() && uniform01(_churnRng) < _o.churn) {
        std::vector<int> seats;
        for (int s = 0; s < _table.seatCount(); ++s)
            if (_bots.count(_table.seat(s).uin)) seats.push_back(s);
        botLeaves(seats[below(_churnRng, seats.size())]);
    }
    const int want = _o.bots < 0 ? _o.seats - 1 : std::min(_o.bots, _o.seats);
    while (static_cast<int>(_bots.size()) < want) {
        const int free = _table.seatCount() - _table.occupiedCount();
        const int keep = _atTable && !playerSeat() ? 1 : 0;
        if (free <= keep) break;
        botEnters();
    }
}

void Dealer::beginTurn(double pause) {
    // An open straddle offer holds every turn back until it is decided.
    if (_straddleSeat) return;
    const auto s = _table.toAct();
    if (!s) {
        advance();
        return;
    }
    const auto token = ++_turnToken;
    _turnStart = _now + pause;
    _onTimeBank = false;
    if (isPlayer(*s)) {
        _deadline = _turnStart + _o.turnTime + 1;
        at(_deadline, [this, token] {
            if (token == _turnToken) playerTimeout();
        });
        if (_shortcut) {
            at(_turnStart + 0.3, [this, token] {
                if (token == _turnToken) shortcutAct();
            });
        }
    } else {
        const int seat = *s;
        at(_turnStart + _o.think, [this, token, seat] {
            if (token == _turnToken) botAct(seat);
        });
    }
}

void Dealer::botAct(int seat) {
    if (_table.toAct() != seat) return;
    const auto& st = _table.seat(seat);
    BotView v;
    v.hole = st.cards;
    v.board = _table.board();
    v.toCall = _table.toCall(seat);
    v.stack = st.stack;
    v.roundBet = st.roundBet;
    v.currentBet = _table.currentBet();
    v.minRaiseTo = _table.minRaiseTo();
    v.maxRaiseTo = _table.maxRaiseTo(seat);
    v.variant = _table.config().variant;
    v.pot = _table.totalOnTable();
    v.mayRaise = _table.mayRaise(seat);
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
    acted(seat, _table.act(seat, *chips), false);
}

void Dealer::playerTimeout() {
    const auto s = playerSeat();
    if (!s || _table.toAct() != s || _now + 1e-9 < _deadline) return;
    if (_table.toCall(*s) == 0) {
        acted(*s, _table.act(*s, 0), true);
    } else {
        _table.fold(*s);
        folded(*s, true);
    }
}

void Dealer::shortcutAct() {
    const auto s = playerSeat();
    if (!s || _table.toAct() != s || !_shortcut) return;
    const std::int64_t owed = _table.toCall(*s);
    const int shortcut = _shortcut;
    if (shortcut == GC::AUTO_OPERATE_LOOK && owed > 0) return;  // the player acts after all
    _shortcut = 0;
    if (shortcut == GC::AUTO_OPERATE_LOOK_OR_FOLD && owed > 0) {
        _table.fold(*s);
        folded(*s, true);
        return;
    }
    acted(*s, _table.act(*s, owed), true);
}

void Dealer::acted(int seat, const PokerTable::Bet& bet, bool serverOp) {
    // A check chosen in advance lapses once there is something to call.
    if (const auto p = playerSeat(); _shortcut == GC::AUTO_OPERATE_LOOK && p && _table.toCall(*p) > 0) _shortcut = 0;
    const auto& st = _table.seat(seat);
    Json m = base();
    m["total_chips"] = _table.totalOnTable();
    m["next_uin"] = nextUin();
    m["is_global_silent"] = false;
    Json op = opUser(seat);
    op["round_chips"] = st.roundBet;
    op["bet_chips"] = bet.chips;
    op["bet_type"] = bet.betType;
    op["pot_chips"] = st.handBet;
    op["is_server_op"] = serverOp ? 1 : 0;
    m["op_user"] = std::move(op);
    m["play_info"] = playInfo();
    emit(CMD::FOLLOW_RESPONSE_EVT, std::move(m));
    advance();
}

void Dealer::folded(int seat, bool serverOp) {
    Json m = base();
    m["op_uin"] = _table.seat(seat).uin;
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    Json op = opUser(seat);
    op["is_server_op"] = serverOp ? 1 : 0;
    m["op_user"] = std::move(op);
    m["play_info"] = playInfo();
    emit(CMD::GIVEUP_RESPONSE_EVT, std::move(m));
    if (isPlayer(seat)) _shortcut = 0;
    advance();
}

void Dealer::advance() {
    if (!_table.handRunning()) return;
    if (_table.liveCount() < 2) {
        ++_turnToken;
        endHand();
        return;
    }
    if (!_table.roundComplete()) {
        beginTurn(0);
        return;
    }
    ++_turnToken;
    if (_table.bettingOver() || _table.street() == PokerTable::Street::River) {
        runOut();
        return;
    }
    const int hand = _hands;
    at(_now + _o.collectPause, [this, hand] {
        if (hand == _hands && _table.handRunning()) dealStreet();
    });
}

void Dealer::runOut() {
    giveBackUncalled();
    const int hand = _hands;
    if (_table.street() == PokerTable::Street::River) {
        at(_now + _o.collectPause, [this, hand] {
            if (hand == _hands && _table.handRunning()) endHand();
        });
        return;
    }
    // Nobody can bet any more: the hands still in play are turned while the board runs out.
    _reverse = true;
    at(_now + _o.collectPause, [this, hand] {
        if (hand == _hands && _table.handRunning()) dealStreet();
    });
}

void Dealer::dealStreet() {
    _table.nextStreet();
    _shortcut = 0;
    const auto& board = _table.board();
    Json m = base();
    m["next_uin"] = nextUin();
    m["reverse_show_cards_order"] = _reverse ? 1 : 0;
    m["share_cards"] = board;
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    Json users = Json::array();
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (!st.live() || !(isPlayer(s) || _reverse)) continue;
        Json formations = Json::array();
        for (std::size_t n = 3; n <= board.size(); ++n) {
            std::vector<int> cards = st.cards;
            cards.insert(cards.end(), board.begin(), board.begin() + static_cast<std::ptrdiff_t>(n));
            formations.push_back(
                {{"share_cards_num", n}, {"cards_formation", static_cast<int>(evaluate(cards).category)}});
        }
        users.push_back({{"uin", st.uin}, {"seatid", s}, {"cards", st.cards}, {"formations", formations}});
    }
    m["users"] = std::move(users);
    emit(CMD::OPEN_SHARE_CARDS_EVT, std::move(m));
    const int hand = _hands;
    if (_table.bettingOver()) {
        at(_now + _o.boardPause, [this, hand] {
            if (hand != _hands || !_table.handRunning()) return;
            if (_table.street() == PokerTable::Street::River) {
                endHand();
            } else {
                dealStreet();
            }
        });
        return;
    }
    churnMidHand();
    beginTurn(_o.boardPause);
}

void Dealer::giveBackUncalled() {
    const auto back = _table.returnUncalled();
    if (!back) return;
    const auto& st = _table.seat(back->seat);
    emit(CMD::CMD_INVALID_POOL_NTF, {{"uin", st.uin},
                                     {"invalid_chips", back->chips},
                                     {"remain_chips", st.stack},
                                     {"total_chips", _table.totalOnTable()}});
}

void Dealer::endHand() {
    giveBackUncalled();
    const std::vector<int> board = _table.board();
    if (const auto s = playerSeat(); s && !_lastCards.empty()) {
        std::vector<int> cards = _lastCards;
        cards.insert(cards.end(), board.begin(), board.end());
        _lastFormation = static_cast<int>(evaluate(cards).category);
    }
    const auto r = _table.finish();
    Json m = base();
    m["next_uin"] = 0;
    m["risk_type"] = GC::RISK_TYPE_NONE;
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["show_rest_cards"] = 0;
    Json users = Json::array();
    for (int s = 0; s < _table.seatCount(); ++s) {
        if (!_table.seat(s).occupied()) continue;
        const bool shown = std::find(r.shown.begin(), r.shown.end(), s) != r.shown.end();
        Json u = userJson(s, shown);
        if (shown) {
            u["max_cards"] = r.values[static_cast<std::size_t>(s)].best;
            u["max_cards_formation"] = static_cast<int>(r.values[static_cast<std::size_t>(s)].category);
        }
        users.push_back(std::move(u));
    }
    m["users"] = std::move(users);
    Json winners = Json::array(), pots = Json::array(), net = Json::array();
    for (int s : _table.clockwiseAfter(_table.button()))
        if (r.won[static_cast<std::size_t>(s)] > 0) winners.push_back(_table.seat(s).uin);
    for (const auto& pot : r.pots) {
        Json settle = Json::array();
        for (const auto& [s, chips] : pot.shares) settle.push_back({{"uin", _table.seat(s).uin}, {"chips", chips}});
        pots.push_back({{"chips", pot.chips}, {"settle", settle}});
    }
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (_table.seat(s).occupied() && (r.put[i] > 0 || r.won[i] > 0))
            net.push_back({{"uin", _table.seat(s).uin}, {"chips", r.won[i] - r.put[i]}});
    }
    m["winners"] = std::move(winners);
    m["result"] = std::move(pots);
    m["play_info"] = playInfo();
    m["remain_time"] = kRoomClock;
    m["net_profits"] = std::move(net);
    emit(CMD::RESULT_EVT, std::move(m));
    ++_finished;
    _resultAt = _now;
    _reverse = false;
    _table.clearHand();
    if (!_showCards.empty()) showCardsNow();
    scheduleStart(_now + (_atTable && _linked ? _o.resultWait : _o.handGap));
}

void Dealer::showCardsNow() {
    if (_showCards.empty()) return;
    emit(CMD::SHOW_CARDS_EVT,
         {{"user_cards",
           Json::array({{{"uin", _o.playerUin}, {"cards", _showCards}, {"max_card_type", _lastFormation}}})}});
    _showCards.clear();
}

void Dealer::churnMidHand() {
    if (_o.churn <= 0 || uniform01(_churnRng) >= _o.churn / 2) return;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (_bots.count(st.uin) && st.inHand && st.folded) {
            botLeaves(s);
            return;
        }
    }
    const int free = _table.seatCount() - _table.occupiedCount();
    if (free > (_atTable && !playerSeat() ? 1 : 0)) botEnters();
}

// ---- players ------------------------------------------------------------------------------------

void Dealer::botEnters() {
    auto seat = _table.freeSeat();
    // Seat 0 is the one the player finds free first.
    for (int s = 1; s < _table.seatCount(); ++s)
        if (!_table.seat(s).occupied()) {
            seat = s;
            break;
        }
    if (!seat) return;
    const std::int64_t uin = kFirstBotUin + _botsMade;
    const std::string nick =
        std::string(kNames[_botsMade % std::size(kNames)]) + " " + std::to_string(_botsMade / 10 + 1);
    ++_botsMade;
    emit(CMD::INPUT_GAME_EVT, deskJson(uin));
    _table.sit(*seat, uin, nick, buyIn());
    _bots[uin] = Bot{pickStyle(_o.botStyle, _botRng)};
    Json m = {{"roomid", kRoomId}};
    m["op_uin"] = uin;
    m["next_uin"] = nextUin();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["users"] = usersJson();
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    emit(CMD::SIT_DOWN_EVT, std::move(m));
}

void Dealer::botLeaves(int seat) {
    const auto st = _table.seat(seat);
    _table.leave(seat);
    _bots.erase(st.uin);
    Json m = base();
    m["dealer"] = _table.button() >= 0 ? _table.seat(_table.button()).uin : 0;
    m["dealer_seatid"] = std::max(0, _table.button());
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["op_user"] = {{"uin", st.uin}, {"status", GC::USER_STATE_NORMAL}, {"gold", kBotGold}, {"chips", st.stack}};
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    m["seated_num"] = _table.occupiedCount();
    emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
}

std::optional<int> Dealer::playerSeat() const { return _table.seatOf(_o.playerUin); }

bool Dealer::isPlayer(int seat) const { return _table.seat(seat).uin == _o.playerUin; }

void Dealer::playerLeavesSeat(bool exitTable) {
    const auto s = playerSeat();
    if (!s) return;
    const std::int64_t stack = _table.seat(*s).stack;
    _table.leave(*s);
    _shortcut = 0;
    Json m = base();
    m["dealer"] = _table.button() >= 0 ? _table.seat(_table.button()).uin : 0;
    m["dealer_seatid"] = std::max(0, _table.button());
    m["next_uin"] = nextUin();
    m["total_chips"] = _table.totalOnTable();
    m["player_op_past_time"] = playerOpPastTime();
    m["settle_status"] = GC::SETTLE_STATUS::SETTLE_NOT;
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    if (exitTable) {
        _gold += stack;
        m["op_user"] = {{"uin", _o.playerUin}, {"status", GC::USER_STATE_NORMAL}, {"gold", _gold}, {"chips", stack}};
        m["seated_num"] = _table.occupiedCount();
        emit(CMD::EXIT_RESPONSE_EVT, std::move(m));
    } else {
        _deskChips = stack + _pending;
        _pending = 0;
        m["op_uin"] = _o.playerUin;
        m["lack_money"] = stack == 0 ? 1 : 0;
        m["users"] = usersJson();
        emit(CMD::STAND_UP_RESPONSE_EVT, std::move(m));
    }
}

// ---- pushes -------------------------------------------------------------------------------------

void Dealer::emit(int cmd, Json message) {
    if (!_atTable) return;
    if (isHandPush(cmd)) message["fingerprint"] = TableRecord::fingerprintOf(checkText(cmd));
    // A straddle is checked as the bet it is.
    if (cmd == CMD::CMD_STRUDDLE_NOTIFY)
        message["fingerprint"] = TableRecord::fingerprintOf(checkText(CMD::FOLLOW_RESPONSE_EVT));
    if (_sink) _sink(Push{cmd, std::move(message)});
}

std::string Dealer::checkText(int cmd) const {
    std::vector<TableRecord::Entry> players;
    for (int s = 0; s < _table.seatCount(); ++s) {
        const auto& st = _table.seat(s);
        if (st.occupied()) players.push_back({st.uin, s, st.status(), st.stack});
    }
    const std::vector<std::int64_t> board(_table.board().begin(), _table.board().end());
    return TableRecord::checkTextOf(cmd, std::move(players), board, _table.totalOnTable());
}

Json Dealer::base() const { return {{"roomid", kRoomId}, {"deskid", kDeskId}}; }

Json Dealer::userJson(int s, bool reveal) const {
    const auto& st = _table.seat(s);
    const bool player = isPlayer(s);
    Json u = {{"uin", st.uin},
              {"nick", st.nick},
              {"seatid", s},
              {"status", st.status()},
              {"chips", st.stack},
              {"gold", player ? _gold : kBotGold},
              {"round_chips", st.roundBet},
              {"size_blind", st.blind},
              {"sex", static_cast<int>(st.uin % 2)},
              {"openid", std::to_string(st.uin)},
              {"call_time_using", player && _onTimeBank ? 1 : 0},
              {"call_time_count", player ? _callTimeCount : 0},
              {"occupy_status", GC::OCCUPY_STATUS::OCCUPY_NOT},
              {"is_novice", 0},
              {"in_desk", true}};
    if (st.inHand) u["cards"] = player || reveal ? Json(st.cards) : Json::array({-1, -1});
    return u;
}

Json Dealer::usersJson(bool reveal) const {
    Json users = Json::array();
    for (int s = 0; s < _table.seatCount(); ++s)
        if (_table.seat(s).occupied()) users.push_back(userJson(s, reveal));
    return users;
}

Json Dealer::opUser(int s) const {
    const auto& st = _table.seat(s);
    return {{"uin", st.uin},
            {"status", st.status()},
            {"gold", isPlayer(s) ? _gold : kBotGold},
            {"chips", st.stack},
            {"call_time_using", isPlayer(s) && _onTimeBank ? 1 : 0}};
}

Json Dealer::playInfo() const {
    const auto s = playerSeat();
    if (!s) return {{"status", GC::USER_STATE_NORMAL}, {"chips", _deskChips}, {"shortcut", 0}};
    const auto& st = _table.seat(*s);
    Json p = {{"status", st.status()},
              {"chips", st.stack},
              {"round_chips", st.roundBet},
              {"openid", std::to_string(st.uin)},
              {"shortcut", _shortcut},
              {"show_cards", 0},
              {"call_time_count", _callTimeCount},
              {"call_time_using", _onTimeBank ? 1 : 0},
              {"occupy_status", GC::OCCUPY_STATUS::OCCUPY_NOT},
              {"is_novice", 0}};
    if (!st.inHand || st.cards.empty()) return p;
    std::vector<int> cards = st.cards;
    const auto& board = _table.board();
    cards.insert(cards.end(), board.begin(), board.end());
    const HandValue v = evaluate(cards);
    Json hole = Json::array(), shared = Json::array();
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
    p["min_bet"] = owed;
    p["max_bet"] = st.stack;
    p["dft_improve_bet"] = owed + _table.minRaise();
    p["round_bet_chips"] = _table.currentBet();
    p["max_round_chips_delt"] = _table.minRaise();
    p["can_add_chips"] = _table.handRunning() && _table.mayRaise(*s) && st.stack > owed ? 1 : 0;
    return p;
}

Json Dealer::potsJson() const {
    Json pots = Json::array();
    if (!_table.handRunning()) return pots;
    for (const Pot& pot : _table.pots()) {
        Json users = Json::array();
        for (int s : pot.eligible) users.push_back(_table.seat(s).uin);
        pots.push_back({{"chips", pot.chips}, {"users", users}});
    }
    return pots;
}

std::int64_t Dealer::nextUin() const {
    const auto s = _table.toAct();
    return _table.handRunning() && s ? _table.seat(*s).uin : 0;
}

int Dealer::playerOpPastTime() const {
    if (!_table.handRunning() || !_table.toAct()) return 0;
    return static_cast<int>(std::max(0.0, _now - _turnStart));
}

Json Dealer::deskJson(std::int64_t opUin) const {
    const auto s = playerSeat();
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
    m["users"] = usersJson();
    m["share_cards"] = _table.board();
    m["play_info"] = playInfo();
    m["total_chips_detail"] = potsJson();
    m["cm_data"] = {{"name", "The dealer's table"}, {"master_uin", 0}, {"remain_time", kRoomClock},
                    {"last_time", kRoomClock},      {"is_paused", 0},  {"is_ready", 0}};
    m["total_buyin_chips"] = _totalBuyIn;
    m["invite_code"] = "004521";
    m["round_id"] = _hands;
    m["op_time"] = static_cast<int>(_o.turnTime);
    m["key_type"] = GC::GAME_ROOM_TYPE_COIN;
    m["carry_min"] = carryMin();
    m["carry_max"] = carryMax();
    m["seat_limit"] = _o.seats;
    m["confirm_fold_flag"] = _confirmFold;
    m["desk_chips"] = s ? _table.seat(*s).stack : _deskChips;
    m["action_code"] = 0;
    m["total_call_time"] = static_cast<int>(_o.turnTime + _callTimeCount * _o.callTime);
    m["novice_join_type"] = GC::NEW_HAND_STATUS::NEW_BLIND;
    m["pot_chips"] = s ? _table.seat(*s).handBet : 0;
    m["gold"] = _gold;
    m["diamond_amount"] = 120;
    Json gold = Json::array(), diamonds = Json::array();
    for (int i = 1; i <= _o.callTimeLimit; ++i) {
        gold.push_back(10 * i * _o.bigBlind);
        diamonds.push_back(i);
    }
    m["conf"] = {{"normal_room_conf",
                  {{"carry_base_min", carryMin()},
                   {"carry_base_max", carryMax()},
                   {"small_blind", _o.smallBlind},
                   {"big_blind", _o.bigBlind},
                   {"seat_limit", _o.seats},
                   {"service_rate", 0},
                   {"buyin_list", Json::array({carryMin(), buyIn(), carryMax()})},
                   {"call_time_gold_list", gold},
                   {"call_time_diamond_list", diamonds}}}};
    m["seated_num"] = _table.occupiedCount();
    m["location_limit"] = 0;
    m["is_audit"] = 0;
    return m;
}

}  // namespace rarov::testserver
