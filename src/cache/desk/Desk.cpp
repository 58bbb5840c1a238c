// Construction, accessors, small state operations, the command map, the sizes a table holds and
// the queries of the desk model. The updates from server messages are in DeskUpdate.cpp, the
// fingerprint and insurance records in DeskCheck.cpp.
#include "cache/desk/Desk.h"

#include <algorithm>
#include <limits>

#include "common/CMD.h"
#include "common/ChipMath.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "net/Pb.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov::cache {

namespace GC = GameConstants;

// Only stores the context; the command map stays unfilled until init runs.
Desk::Desk(Passkey, DeskContext context) : _context(std::move(context)) {}

Desk::~Desk() = default;

void Desk::init() { initCMD(); }

// Asks the context's callback at every call instead of keeping a copy, so a change of player is
// seen at once. Without a callback the uin is absent, and the callers here treat that as nobody.
std::optional<std::int64_t> Desk::myUin() const { return _context.myUin ? _context.myUin() : std::nullopt; }

// True when the message's op_uin is my own uin. Both must be known: comparing the optionals
// directly would make a message without op_uin match before my uin is known.
bool Desk::isMine(const Message& msg) const {
    auto op = pb::getInt(msg, "op_uin");
    auto me = myUin();
    return op && me && *op == *me;
}

// ---- accessors -------------------------------------------------------------------------------------

int Desk::getKeyType() const { return key_type.value_or(GC::GAME_ROOM_TYPE_COIN); }

// Never gives null. Without a stored config the caller gets a new blank one that the desk does not
// keep, so anything written to it is lost; writers go through roomInfoToWrite.
RoomConfigPtr Desk::getRoomInfo() const { return normalRoomConfig ? normalRoomConfig : std::make_shared<RoomConfig>(); }

// Creates and stores the config at first use, so what the caller writes is seen by later
// getRoomInfo calls.
RoomConfigPtr Desk::roomInfoToWrite() {
    if (!normalRoomConfig) normalRoomConfig = std::make_shared<RoomConfig>();
    return normalRoomConfig;
}

// The uin is ignored: the answer is the same for every player.
std::int64_t Desk::getPreviousBetByUin(std::optional<std::int64_t>) const { return getPreviousBet(); }

// An absent value keeps the type already known instead of clearing it.
void Desk::updateNewHandBlindType(std::optional<int> v) {
    if (v) novice_join_type = v;
}

// Moves both flags together; setting just one here would let their readers disagree.
void Desk::setIsGamingRealy(bool v) {
    isGamingRealy = v;
    isGaming = v;
}

// Adds the current players without removing anyone, so those who have left the current list stay
// in the history until clearHistoryRecordByUin takes them out.
void Desk::refreshHistoryRecord() { _historyList.insert(_currentList.begin(), _currentList.end()); }

void Desk::clearHistoryRecordByUin(std::optional<std::int64_t> uin) {
    if (uin) _historyList.erase(*uin);
}

// ---- small state operations ----------------------------------------------------------------------

void Desk::removeExitUser(std::optional<std::int64_t> uin) {
    if (!uin) return;
    // Only the current list shrinks; the record in _user stays. Afterwards getUserByUin gives null
    // for this player, while getUserWithUinInAll still finds him.
    _currentList.erase(std::remove(_currentList.begin(), _currentList.end(), *uin), _currentList.end());
}

// Reaches only players in the current list; records of those who left keep their status. An absent
// value clears the status.
void Desk::setUsersStatus(std::optional<int> s) {
    for (const auto& user : getUserList()) user->status = s;
}

// Looks in all records, so it also changes a player who is no longer in the current list, unlike
// updateChipsByUin.
void Desk::updateStatusByUin(std::optional<std::int64_t> uin, std::optional<int> s) {
    if (auto user = getUserWithUinInAll(uin)) user->status = s;
}

// Applies to players in the current list only; for anyone else nothing happens.
void Desk::updateChipsByUin(std::optional<std::int64_t> uin, std::optional<std::int64_t> chips) {
    if (auto user = getUserByUin(uin)) user->chips = chips;
}

// Copies my record's chips into desk_chips, with absent chips as 0. If my uin or my record is
// unknown, the old amount stays.
void Desk::updateMyDeskChips() {
    if (auto me = getUserWithUinInAll(myUin())) desk_chips = me->chips.value_or(0);
}

// ---- command map ---------------------------------------------------------------------------------

void Desk::initCMD() {
    // Starts from an empty map, so a repeated init leaves no entry behind. The five groups below
    // then fill the same map.
    cmd = DeskCmdMap{};
    initGameOperateCMD();
    initDialogCMD();
    initMasterCMD();
    initFriendCMD();
    initRiskCMD();
}

// Commands of play itself: entering and leaving, seats, bets, showing cards and settlement. A key
// missing from these groups has no command number set in the map.
void Desk::initGameOperateCMD() {
    namespace K = DeskCmdKey;
    cmd.set(K::queryDeskCmd, CMD::QUERY_DESK_ON_SHOW);
    cmd.set(K::clientStartGameReqCmd, CMD::CMD_NOTIFY_SERVER_START);
    cmd.set(K::exitDeskReqCmd, CMD::EXIT);
    cmd.set(K::giveUpReqCmd, CMD::GIVEUP);
    cmd.set(K::followBetReqCmd, CMD::FOLLOW);
    cmd.set(K::gameUserStandUpCmd, CMD::STAND_UP);
    cmd.set(K::gameUserSitDownCmd, CMD::CMD_GAME_USER_SIT_DOWN);
    cmd.set(K::userCallTimeCmd, CMD::CMD_USER_CALL_TIME);
    cmd.set(K::confirmFoldCmd, CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ);
    cmd.set(K::showCardsReqCmd, CMD::SHOW_CARDS_REQ);
    cmd.set(K::setShortcutActionCmd, CMD::CMD_SET_SHORTCUT_REQ);
    cmd.set(K::occupySeatCmd, CMD::CMD_OCCUPY_SEAT_REQ);
    cmd.set(K::showResetShareCardsCmd, CMD::CMD_OPENREST_SHARECARDS_REQ);
    cmd.set(K::checkSettlement, CMD::CMD_CHECK_ACTION);
    cmd.set(K::settlementReq, CMD::CMD_SETTLEMENT_REQ);
    cmd.set(K::setStraddleCmd, CMD::CMD_SET_STRUDDLE);
}

// Commands behind the chip, profit, last-record and desk-info requests.
void Desk::initDialogCMD() {
    namespace K = DeskCmdKey;
    cmd.set(K::checkChipToSitDownCmd, CMD::CHECK_CHIP_TO_SET_DOWN);
    cmd.set(K::getSupplyChipsInfoCmd, CMD::CMD_GET_SUPPLY_CHIPS_INFO);
    cmd.set(K::exchangeChipsCmd, CMD::EXCAHNGE_CHIPS);
    cmd.set(K::handsCardCollectCmd, CMD::CMD_HANDS_CARD_COLLECT_REQ);
    cmd.set(K::setNoviceJoinTypeCmd, CMD::CMD_NOVICE_JOIN_TYPE_REQ);
    cmd.set(K::requestProfitCmd, CMD::PERIOD_STAT);
    cmd.set(K::gameLastRecordCmd, CMD::CMD_GAME_LAST_RECORD);
    cmd.set(K::queryDeskInfoCmd, CMD::CMD_QUERY_DESK_REQ);
}

// Commands that run the table: pause, restart, settings, disband and start.
void Desk::initMasterCMD() {
    namespace K = DeskCmdKey;
    cmd.set(K::pauseDeskCmd, CMD::CMD_PAUSE_DESK_REQ);
    cmd.set(K::restartDeskCmd, CMD::CMD_RESTART_DESK_REQ);
    cmd.set(K::settingDeskCmd, CMD::CMD_SETTING_DESK_REQ);
    cmd.set(K::disbandDeskCmd, CMD::CMD_DISBAND_VOK_DESK);
    cmd.set(K::userStartGameCmd, CMD::CMD_GAME_BEGIN_NOTIFY);
}

// Chat, invitations and the commands that list, read and edit player permissions.
void Desk::initFriendCMD() {
    namespace K = DeskCmdKey;
    cmd.set(K::gameDeskChatCmd, CMD::CHAT);
    cmd.set(K::inviteFriendCmd, CMD::CMD_INVITE_FRIEND);
    cmd.set(K::userPermsListCmd, CMD::CMD_GET_USER_PERMS_LIST_REQ);
    cmd.set(K::editUserPermsCmd, CMD::CMD_EDIT_USER_PERMS_REQ);
    cmd.set(K::getUserPermsCmd, CMD::CMD_GET_ONEUSER_PERMS_REQ);
}

// Commands of the all-in decisions: insurance, dividing the pot and running several boards.
void Desk::initRiskCMD() {
    namespace K = DeskCmdKey;
    cmd.set(K::userComFirmRiskTypeCmd, CMD::CMD_USER_INSURANCE_TYPE_REQ);
    cmd.set(K::userRiskDelayCmd, CMD::CMD_USER_INSURANCE_DELAY_REQ);
    cmd.set(K::leadToBehindRiskReqCmd, CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ);
    cmd.set(K::behindToLeadRiskReqCmd, CMD::CMD_USER_AGREED_DIVIDE_REQ);
    cmd.set(K::buyInsuranceCmd, CMD::CMD_BUY_INSURANCE);
    cmd.set(K::userInsuranceActionCmd, CMD::CMD_USER_INSURANCE_ACTION_REQ);
    cmd.set(K::goInsuranceMainUICmd, CMD::CMD_USER_INSURANCE_MAIN_REQ);
    cmd.set(K::riskDetailCmd, CMD::CMD_RISK_DETAIL_REQ);
}

// ---- player lookups --------------------------------------------------------------------------------

bool Desk::_checkUserInList(std::optional<std::int64_t> uin) const {
    // An absent uin is in no list, so lookups built on this fail for it.
    return uin && std::find(_currentList.begin(), _currentList.end(), *uin) != _currentList.end();
}

// Needs the player both in the current list and in _user; getUserWithUinInAll needs just the
// record.
DeskUserPtr Desk::getUserByUin(std::optional<std::int64_t> uin) const {
    return _checkUserInList(uin) ? getUserWithUinInAll(uin) : nullptr;
}

DeskUserPtr Desk::getUserWithUinInAll(std::optional<std::int64_t> uin) const {
    if (!uin) return nullptr;
    auto it = _user.find(*uin);
    return it == _user.end() ? nullptr : it->second;
}

// Follows the order of _currentList. A uin without a record is skipped, so the result can be
// shorter than the list, and positions in the two need not match.
std::vector<DeskUserPtr> Desk::getUserList() const {
    std::vector<DeskUserPtr> out;
    out.reserve(_currentList.size());
    for (std::int64_t uin : _currentList) {
        if (auto user = getUserWithUinInAll(uin)) out.push_back(user);
    }
    return out;
}

// Includes players removed from the current list, in the order of the _user map and not of the
// current list.
std::vector<DeskUserPtr> Desk::getAllUserList() const {
    std::vector<DeskUserPtr> out;
    out.reserve(_user.size());
    for (const auto& [uin, user] : _user) out.push_back(user);
    return out;
}

// A hand needs at least two current players, so a lone player is not playing whatever his status
// says. All-in counts as playing.
bool Desk::isPlayingGame(std::optional<std::int64_t> uin) const {
    auto user = getUserByUin(uin);
    if (!user || _currentList.size() < 2) return false;
    return user->status == GC::USER_STATE_INGAME || user->status == GC::USER_STATE_ALLIN;
}

// The total chips less what the current players have bet this round, never below 0. With a total
// of 900 and round bets of 200 and 100 it gives 600; with a total of 100 and a bet of 300 it gives
// 0.
std::int64_t Desk::getEnterTotal() const {
    std::int64_t total = getTotalChips();
    for (const auto& user : getUserList()) {
        const std::int64_t bet = user->round_chips.value_or(0);
        // Amounts from the server may be anything: a difference beyond the range stops at its end.
        if (__builtin_sub_overflow(total, bet, &total)) {
            // On overflow the builtin has already stored the wrapped result, so it must be
            // overwritten. Subtracting a positive bet can only pass the lower end, a negative one
            // only the upper end.
            total = bet > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        }
    }
    // Exact while it fits, so bets that overflow and come back leave the right total; then held
    // within what the pot's label shows.
    return std::max<std::int64_t>(chips::held(total, "the pot"), 0);
}

// True when the table is full and this player is not in the current list: with a limit of 6 and 6
// players, a seventh is refused but the six are not. An unknown limit refuses nobody; an absent
// uin counts as not in the list.
bool Desk::fullDeskCanNotSupply(std::optional<std::int64_t> uin) const {
    if (!seat_limit) return false;
    return getUserNumber() >= *seat_limit && !_checkUserInList(uin);
}

bool Desk::checkUserIsNovice(std::optional<std::int64_t> uin) const {
    auto user = getUserByUin(uin);
    return user && user->is_novice == 1;
}

// The first entry for the player decides; later ones for the same uin are not looked at.
std::optional<int> Desk::getPlayerTags(std::optional<std::int64_t> uin) const {
    if (!uin || !playersTags) return std::nullopt;
    for (const auto& tag : *playersTags) {
        if (tag.uin == uin) return tag.tag_type;
    }
    return std::nullopt;
}

namespace {
// An absent or unset id must never match another absent or unset id.
bool sameId(std::optional<std::int64_t> a, std::optional<std::int64_t> b) { return a && b && *a > 0 && *a == *b; }
}  // namespace

bool Desk::getIsCreatorByUin(std::optional<std::int64_t> uin) const { return sameId(uin, creator_id); }

bool Desk::getIsMasterByUin(std::optional<std::int64_t> uin) const {
    return _customize_info && sameId(uin, _customize_info->master_uin);
}

// Each manager id goes through sameId, so an id of 0 or below in the list matches nobody.
bool Desk::getIsManagerByUin(std::optional<std::int64_t> uin) const {
    if (!manager_ids) return false;
    return std::any_of(manager_ids->begin(), manager_ids->end(), [&](std::int64_t id) { return sameId(uin, id); });
}

// Needs the setting to be exactly 1 and at least four players; an absent setting counts as off.
bool Desk::checkContactMustBet() const { return must_straddle == 1 && getUserNumber() >= 4; }

// ---- what a table holds ------------------------------------------------------------------------------

std::size_t Desk::seatsOf(const Message& msg) const {
    // An entry brings the seat limit it is about; the other pushes keep the one the model has.
    auto limit = pb::getInt(msg, "seat_limit");
    // The message's own limit comes first, since the model may still hold the previous one while
    // an entry is being read.
    if (!limit) limit = seat_limit;
    // A limit outside 1 to kMaxSeats, such as 0 or -1, or none at all, falls back to kMaxSeats, so
    // the result is always usable as a bound.
    return limit && *limit >= 1 && *limit <= static_cast<std::int64_t>(kMaxSeats) ? static_cast<std::size_t>(*limit)
                                                                                  : kMaxSeats;
}

// Describes the first excess found, cards before runs, or gives nothing when both counts fit. A
// count equal to its limit still fits. The cards inside each run are not counted here.
std::optional<std::string> Desk::boardOverflow(const Message& msg) {
    if (const int cards = pb::size(msg, "share_cards"); cards > static_cast<int>(kMaxBoardCards))
        return "a board of " + std::to_string(cards) + " cards";
    if (const int runs = pb::size(msg, "multi_share_cards"); runs > static_cast<int>(kMaxRuns))
        return "a board run " + std::to_string(runs) + " times";
    return std::nullopt;
}

// Only writes the warning; the caller does the cutting and passes the counts from before and after
// it.
void Desk::logListCut(std::string_view field, std::size_t listed, std::size_t kept) {
    logw(std::string(field) + " names " + std::to_string(listed) + " people; a table holds " + std::to_string(kept) +
             ", the first of them",
         TAG);
}

// ---- result and hand queries -----------------------------------------------------------------------

std::vector<DeskUserPtr> Desk::getWinnerList(const std::vector<std::int64_t>& uins) const {
    // Keeps one entry per uin in the given order, so positions match the input. An unknown uin
    // gives a null pointer, which callers must check for; getUserList skips such players instead.
    std::vector<DeskUserPtr> out;
    out.reserve(uins.size());
    for (std::int64_t uin : uins) out.push_back(getUserWithUinInAll(uin));
    return out;
}

// One winner list per run of the board, in run order. Without multi_winners the result is empty,
// and a run without winners still gives an empty list in its place.
std::vector<std::vector<DeskUserPtr>> Desk::getMultiWinnerList() const {
    std::vector<std::vector<DeskUserPtr>> out;
    if (!multi_winners) return out;
    for (const auto& run : *multi_winners) out.push_back(getWinnerList(run));
    return out;
}

// Formations are kept by uin and then by board size. This tells whether an entry exists for that
// size, such as 3 for a three-card board, not what it holds.
bool Desk::findCardsFormationBykey(std::optional<std::int64_t> uin, int boardSize) const {
    if (!uin || !cardsFormation) return false;
    auto it = cardsFormation->find(*uin);
    return it != cardsFormation->end() && it->second.count(boardSize) > 0;
}

// My uin is read once, so the check and the lookup use the same player. The check has found both
// keys, so neither at() can throw.
std::optional<int> Desk::getSelfCardTypeByKey(int boardSize) const {
    auto me = myUin();
    if (!findCardsFormationBykey(me, boardSize)) return std::nullopt;
    return cardsFormation->at(*me).at(boardSize);
}

// The pool record names a single player; everyone else, and an absent uin, gets 0.
std::int64_t Desk::getInvalidchipsByUin(std::optional<std::int64_t> uin) const {
    if (uin && invalid_pool.uin == uin) return invalid_pool.invalid_chips.value_or(0);
    return 0;
}

// For the player named in the pool record its remain_chips replace the chips of his own record. If
// the pool names him with 300 remaining while his record says 500, the answer is 300. Others get
// their chips, or 0 when they are not in the current list.
std::int64_t Desk::getRemainchipsByUin(std::optional<std::int64_t> uin) const {
    if (uin && invalid_pool.uin == uin) return invalid_pool.remain_chips.value_or(0);
    auto user = getUserByUin(uin);
    return user ? user->chips.value_or(0) : 0;
}

// True for two settle statuses, the agreed split of the pool and the several-board settlement; an
// absent status matches neither.
bool Desk::isRiskSettle() const {
    return settle_status == GC::SETTLE_STATUS::SETTLE_PROTOCOL_POOL ||
           settle_status == GC::SETTLE_STATUS::SETTLE_MULTI_CARD;
}

// Uses peek and checks both pointers, so a call without a runtime or its text table gives no text
// instead of failing.
std::optional<std::string> Desk::gameTypeText(const char* key) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameTxt) return std::nullopt;
    return rt->gameTxt->get(key);
}

std::optional<std::string> Desk::getGameTypeName() const { return gameTypeText("game_type_name_nomal"); }

}  // namespace rarov::cache
