/*
 * Turns the ordinary desk into an Omaha one by overriding the hand size, the source and storage of
 * the room configuration, and the numbers behind each group of commands. Configuration is found in
 * the enter message, written to a new shared record, and read back through `getRoomInfo`. The
 * command groups work separately from that: each pairs operation keys with Omaha numbers in the
 * inherited `cmd` map, so code that sends by key needs no knowledge of the table kind.
 */
#include "cache/desk/OmahaDesk.h"

#include "common/CMD.h"
#include "net/Pb.h"

namespace rarov::cache {

namespace K = DeskCmdKey;

// The base initialiser runs first and the hand size is assigned last. In the other order, a value
// set by the base would win over the 4 cards wanted here.
void OmahaDesk::init() {
    Desk::init();
    HAND_CARD_NUM = OMAHA_HAND_CARD_NUM;
}

// A null `conf` is answered with null before it can be dereferenced, so a caller has to expect
// null as well as a message.
const Desk::Message* OmahaDesk::getRoomConfigData(const Message* conf) const {
    return conf ? pb::getMessage(*conf, "omaha_room_conf") : nullptr;
}

// Despite the name, this changes the desk: the member is pointed at a new record on each call.
// Whoever still holds the earlier pointer keeps the old values and sees none of the later writes.
RoomConfigPtr OmahaDesk::getRoomConfigName() {
    omahaRoomConfig = std::make_shared<RoomConfig>();
    return omahaRoomConfig;
}

// Unlike `getRoomConfigName`, this keeps a record that already exists, so changing one setting
// leaves the others as they were. The record is created here only when there is none yet, and it
// is stored, so the write is seen by later reads.
RoomConfigPtr OmahaDesk::roomInfoToWrite() {
    if (!omahaRoomConfig) omahaRoomConfig = std::make_shared<RoomConfig>();
    return omahaRoomConfig;
}

// Being const, this cannot store the fallback. Before the first build two calls give two different
// empty records, and anything written into one is lost; use `roomInfoToWrite` for changes.
RoomConfigPtr OmahaDesk::getRoomInfo() const {
    return omahaRoomConfig ? omahaRoomConfig : std::make_shared<RoomConfig>();
}

std::optional<std::string> OmahaDesk::getGameTypeName() const { return gameTypeText("game_type_name_omaha"); }

// ---- command map -----------------------------------------------------------------------------------

void OmahaDesk::initGameOperateCMD() {
    // The base version is not called, unlike in the sit-and-go desk, which adds to the base map.
    // An operation left out of this group therefore gets no number from it.
    cmd.set(K::queryDeskCmd, CMD::CMD_OMAHA_QUERY_PLAYER_DESK);
    cmd.set(K::clientStartGameReqCmd, CMD::CMD_OMAHA_CLIENT_NTF_START_GAME);
    cmd.set(K::exitDeskReqCmd, CMD::CMD_OMAHA_GAME_EXIT_DESK);
    cmd.set(K::giveUpReqCmd, CMD::CMD_OMAHA_GAME_USER_GIVE_UP);
    cmd.set(K::followBetReqCmd, CMD::CMD_OMAHA_GAME_FOLLOW_BET);
    cmd.set(K::gameUserStandUpCmd, CMD::CMD_OMAHA_GAME_USER_STAND_UP);
    cmd.set(K::gameUserSitDownCmd, CMD::CMD_OMAHA_GAME_USER_SIT_DOWN);
    cmd.set(K::userCallTimeCmd, CMD::CMD_OMAHA_USE_CALL_TIME_REQ);
    cmd.set(K::confirmFoldCmd, CMD::CMD_OMAHA_STAT_POP_CONFIRM_FOLD_REQ);
    cmd.set(K::showCardsReqCmd, CMD::CMD_OMAHA_SHOW_CARDS_REQ);
    cmd.set(K::setShortcutActionCmd, CMD::CMD_OMAHA_SET_SHORTCUT_ACTION_REQ);
    cmd.set(K::occupySeatCmd, CMD::CMD_OMAHA_OCCUPY_SEAT_REQ);
    cmd.set(K::showResetShareCardsCmd, CMD::CMD_OMAHA_SHOW_REST_SHARE_CARDS_REQ);
    cmd.set(K::checkSettlement, CMD::CMD_OMAHA_CHECK_ACTION);
    cmd.set(K::settlementReq, CMD::CMD_OMAHA__SETTLEMENT_REQ);
}

void OmahaDesk::initDialogCMD() {
    // Two similar keys are easy to swap: checking chips before sitting down queries with 8931,
    // while the exchange itself goes out as 8939.
    cmd.set(K::checkChipToSitDownCmd, CMD::CMD_OMAHA_QUERY_EXCHANGE_CHIPS);
    cmd.set(K::getSupplyChipsInfoCmd, CMD::CMD_OMAHA_SUPPLEMENT_CHIPS_INFO_REQ);
    cmd.set(K::exchangeChipsCmd, CMD::CMD_OMAHA_GAME_EXCHANGE_CHIPS_CONFIG);
    cmd.set(K::handsCardCollectCmd, CMD::CMD_OMAHA_HANDS_CARD_COLLECT_REQ);
    cmd.set(K::setNoviceJoinTypeCmd, CMD::CMD_OMAHA_NOVICE_JOIN_TYPE_REQ);
    cmd.set(K::requestProfitCmd, CMD::CMD_OMAHA_PERIOD_STAT_REQ);
    cmd.set(K::gameLastRecordCmd, CMD::CMD_OMAHA_QUERY_LAST_RECORD_DETAIL);
    cmd.set(K::queryDeskInfoCmd, CMD::CMD_OMAHA_QUERY_DESK_REQ);
}

void OmahaDesk::initMasterCMD() {
    // Restarting a paused desk (8916) and the user's start of the game (8923) are separate
    // requests, and `clientStartGameReqCmd` in the operation group uses a third number, 8913.
    cmd.set(K::pauseDeskCmd, CMD::CMD_OMAHA_PAUSE_DESK_REQ);
    cmd.set(K::restartDeskCmd, CMD::CMD_OMAHA_RESTART_DESK_REQ);
    cmd.set(K::settingDeskCmd, CMD::CMD_OMAHA_SETTING_DESK_REQ);
    cmd.set(K::disbandDeskCmd, CMD::CMD_OMAHA_USER_DISBAND_DESK_REQ);
    cmd.set(K::userStartGameCmd, CMD::CMD_OMAHA_USER_START_GAME);
}

void OmahaDesk::initFriendCMD() {
    // Key and constant differ in wording for invitations: `inviteFriendCmd` sends the relative
    // open-id list request, 8912.
    cmd.set(K::gameDeskChatCmd, CMD::CMD_OMAHA_GAME_DESK_CHAT);
    cmd.set(K::inviteFriendCmd, CMD::CMD_OMAHA_RELATIVE_OPENID_LIST_REQ);
    cmd.set(K::userPermsListCmd, CMD::CMD_OMAHA_USERS_PERMS_LIST_REQ);
    cmd.set(K::editUserPermsCmd, CMD::CMD_OMAHA_EDIT_USER_PERMS_REQ);
    cmd.set(K::getUserPermsCmd, CMD::CMD_OMAHA_USER_PERMS_REQ);
}

void OmahaDesk::initRiskCMD() {
    // The two lead and behind keys do not share a request. The first sends the divide-or-multicard
    // choice (8937), the second the agreement to divide (8938).
    cmd.set(K::userComFirmRiskTypeCmd, CMD::CMD_OMAHA_USER_INSURANCE_TYPE_REQ);
    cmd.set(K::userRiskDelayCmd, CMD::CMD_OMAHA_USER_INSURANCE_DELAY_REQ);
    cmd.set(K::leadToBehindRiskReqCmd, CMD::CMD_OMAHA_USER_DIVIDE_OR_MULTICARD_REQ);
    cmd.set(K::behindToLeadRiskReqCmd, CMD::CMD_OMAHA_USER_AGREED_DIVIDE_REQ);
    cmd.set(K::buyInsuranceCmd, CMD::CMD_OMAHA_BUY_INSURANCE_REQ);
    cmd.set(K::userInsuranceActionCmd, CMD::CMD_OMAHA_USER_INSURANCE_ACTION_REQ);
    cmd.set(K::goInsuranceMainUICmd, CMD::CMD_OMAHA_USER_INSURANCE_MAIN_REQ);
}

}  // namespace rarov::cache
