/*
 * Turns a command into the full names of the protobuf messages that travel with it, one for the
 * request and one for the response. Two constant tables list the rows, and the constructor walks
 * both once, puts the prefix before each short name and files the results in two lookup tables,
 * one per direction. From then on findPBNameByCmd only reads, and its answer is either a name or
 * null. NetSerializer holds one of these adapters and fills or parses message bodies by command.
 * To support another command, add a row; the constructor and the lookup need no change.
 */
#include "net/PBAdapter.h"

#include "common/CMD.h"

namespace rarov {

namespace {

using Row = PBAdapter::Row;
// Marks the direction in which a command has no message. It has to be a null pointer and not an
// empty string, because the constructor tests the pointer alone: an empty string would pass that
// test and be stored as the bare prefix, and the lookup would then report a message name where
// there is none. A row may use it in either column, as BROADCAST does for its response, or in
// both, as CMD_NETWORK_SPEED_TEST does.
constexpr const char* kNone = nullptr;

// Ordinary, sit-and-go and tournament tables, login and the lobby. A reply or push that carries a
// body needs a response name, or it is dropped: every command the server answers with a message
// has one here, even where no code reads it yet.
constexpr Row kRarovRows[] = {
    {CMD::INPUT, "GameEnterDeskReq", "GameEnterDeskRsp"},
    {CMD::INPUT_GAME_EVT, kNone, "EvtDeskUserEnter"},
    {CMD::EXIT, "GameExitDeskReq", "GameExitDeskRsp"},
    {CMD::SIT_DOWN_EVT, kNone, "EvtDeskUserSitDown"},
    {CMD::EXIT_RESPONSE_EVT, kNone, "EvtUserExit"},
    {CMD::GAME_STAR_EVT, kNone, "EvtGameStart"},
    {CMD::GAME_STAR_REALY_EVT, kNone, "EvtGameStartStep2"},
    {CMD::OPEN_SHARE_CARDS_EVT, kNone, "EvtOpenShareCards"},
    {CMD::RESULT_EVT, kNone, "EvtGameOver"},
    {CMD::EVENT_USER_CHIPS_CHANGE, kNone, "EvtUserChipsChange"},
    {CMD::FOLLOW, "GameFollowBetReq", "GameFollowBetRsp"},
    {CMD::FOLLOW_RESPONSE_EVT, kNone, "EvtUserFollowBet"},
    {CMD::GIVEUP_RESPONSE_EVT, kNone, "EvtUserGiveUp"},
    {CMD::AUTO_SIT_DOWN, "GameUserAutoSitDownReq", "GameUserAutoSitDownRsp"},
    {CMD::EXCAHNGE_CHIPS, "GameUserExchangeChipsReq", "GameUserExchangeChipsRsp"},
    {CMD::CHECK_CHIP_TO_SET_DOWN, "PullChipsExchangeCfgReq", "PullChipsExchangeCfgRsp"},
    {CMD::REG, "UserRegReq", "UserRegRsp"},
    {CMD::LOGIN, "UserLoginReq", "UserLoginRsp"},
    {CMD::CARRIER_LOGIN, "CarrierUserRegReq", "UserLoginRsp"},
    {CMD::PARTNER_REG, "PartnerUserRegReq", "UserLoginRsp"},
    {CMD::DESK_GROUND, "DeskGroundsReq", "DeskGroundsRsp"},
    {CMD::CHAT, "DeskChatReq", "DeskChatRsp"},
    {CMD::CHAT_NOTICE_EVT, kNone, "EvtDeskChat"},
    {CMD::BROADCAST, "UserBroadcastReq", kNone},
    {CMD::BROADCAST_OTHER_EVT, kNone, "EvtBroadCast"},
    {CMD::USER_INFO, "OtherUserInfoReq", "OtherUserInfoRsp"},
    {CMD::UPDATA_GOLD_EVT, kNone, "EvtUserGoldChange"},
    {CMD::STAND_UP, "GameUserStandUpReq", "GameUserStandUpRsp"},

    // Login through the host's account; the server also pushes the same reply unasked.
    {CMD::CMD_VOK_USER_REG, "VokUserRegReq", "UserLoginRsp"},
    // The speed probe goes out empty and only its arrival is timed.
    {CMD::CMD_NETWORK_SPEED_TEST, kNone, kNone},
    {CMD::CMD_QUERY_OPEN_ID_BY_UIN, "QueryOpenidByUinReq", "QueryOpenidByUinRsp"},

    // Table operations.
    {CMD::QUERY_DESK_ON_SHOW, "QueryDeskReq", "EvtDeskUserEnter"},
    {CMD::CMD_NOTIFY_SERVER_START, "ClientNotifyStartGameReq", "ClientNotifyStartGameRsp"},
    {CMD::GIVEUP, "GameUserGiveUpReq", "GameUserGiveUpRsp"},
    {CMD::CMD_GAME_USER_SIT_DOWN, "GameUserSitDownReq", "GameUserSitDownRsp"},
    {CMD::CMD_USER_CALL_TIME, "UserUseCallTimeReq", "UserUseCallTimeRsp"},
    {CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ, "StatPopConfirmFoldReq", "StatPopConfirmFoldRsp"},
    {CMD::SHOW_CARDS_REQ, "ShowCardsReq", "ShowCardsRsp"},
    {CMD::CMD_SET_SHORTCUT_REQ, "SetShortcutActionReq", "SetShortcutActionRsp"},
    {CMD::CMD_OCCUPY_SEAT_REQ, "OccupySeatReq", "OccupySeatRsp"},
    {CMD::CMD_OPENREST_SHARECARDS_REQ, "OpenRestShareCardsReq", "EvtOpenRestShareCards"},
    {CMD::CMD_CHECK_ACTION, "UserActionCheckReq", "UserActionCheckRsp"},
    {CMD::CMD_SETTLEMENT_REQ, "UserSettlmentLeaveReq", "UserSettlmentLeaveRsp"},
    {CMD::CMD_INTERACT_PHIZ, "InteractPhizReq", "InteractPhizRsp"},

    // Dialogs, records and statistics.
    {CMD::CMD_GET_SUPPLY_CHIPS_INFO, "SupplementChipsInfoReq", "SupplementChipsInfoRsp"},
    {CMD::CMD_HANDS_CARD_COLLECT_REQ, "HandsCardCollectReq", "HandsCardCollectRsp"},
    {CMD::CMD_NOVICE_JOIN_TYPE_REQ, "NoviceJoinTypeReq", "NoviceJoinTypeRsp"},
    {CMD::PERIOD_STAT, "PeriodStatReq", "PeriodStatRsp"},
    {CMD::CMD_GAME_LAST_RECORD, "MyPlayRecordListReq", "MyPlayRecordListRsp"},
    {CMD::CMD_QUERY_DESK_REQ, "QueryDeskReq", "QueryDeskRsp"},
    {CMD::CMD_RISK_DETAIL_REQ, "RiskDetailReq", "RiskDetailRsp"},

    // The room owner and member permissions.
    {CMD::CMD_PAUSE_DESK_REQ, "PauseDeskReq", "PauseDeskRsp"},
    {CMD::CMD_RESTART_DESK_REQ, "RestartDeskReq", "RestartDeskRsp"},
    {CMD::CMD_SETTING_DESK_REQ, "SettingDeskReq", "SettingDeskRsp"},
    {CMD::CMD_DISBAND_VOK_DESK, "UserDisbankDeskReq", "UserDisbankDeskRsp"},
    {CMD::CMD_GAME_BEGIN_NOTIFY, "UserStartGameReq", "UserStartGameRsp"},
    {CMD::CMD_GET_USER_PERMS_LIST_REQ, "UserPermsListReq", "UserPermsListRsp"},
    {CMD::CMD_EDIT_USER_PERMS_REQ, "EditUserPermsReq", "EditUserPermsRsp"},
    {CMD::CMD_GET_ONEUSER_PERMS_REQ, "UserPermsReq", "UserPermsRsp"},

    // All-in insurance and multi-run.
    {CMD::CMD_BUY_INSURANCE, "BuyInsuranceReq", "BuyInsuranceRsp"},
    {CMD::CMD_USER_INSURANCE_TYPE_REQ, "UserInsuranceTypeReq", "UserInsuranceTypeRsp"},
    {CMD::CMD_USER_INSURANCE_DELAY_REQ, "UserInsuranceDelayReq", "UserInsuranceDelayRsp"},
    {CMD::CMD_USER_INSURANCE_ACTION_REQ, "UserInsuranceActionReq", "UserInsuranceActionRsp"},
    {CMD::CMD_USER_INSURANCE_MAIN_REQ, "UserInsuranceMainUIReq", "UserInsuranceMainUIRsp"},
    {CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ, "UserDivide_multicardReq", "UserDivide_multicardRsp"},
    {CMD::CMD_USER_AGREED_DIVIDE_REQ, "UserAgreeDivide_multicardReq", "UserAgreeDivide_multicardRsp"},

    // Sit-and-go.
    {CMD::SNG_DESK_INFO_REQ, "SngDeskInfoReq", "SngDeskInfoRsp"},
    {CMD::CMD_SNG_EXIT_AUTOPlAY, "SngExitAutoPlayReq", "SngExitAutoPlayRsp"},
    {CMD::CMD_SNG_START_AUTOPlAY, "SngStartAutoPlayReq", "SngStartAutoPlayRsp"},
    {CMD::CMD_SNG_PERIOD_STAT_REQ, "SngPeriodStatReq", "SngPeriodStatRsp"},

    // Tournament.
    {CMD::CMD_MTT_CONTEST_INFO_REQ, "MttContestInfoReq", "MttContestInfoRsp"},
    {CMD::CMD_MTT_START_AUTO_PLAY_REQ, "MttStartAutoPlayReq", "MttStartAutoPlayRsp"},
    {CMD::CMD_MTT_CANCEL_AUTO_PLAY_REQ, "MttCancelAutoPlayReq", "MttCancelAutoPlayRsp"},
    {CMD::CMD_MTT_REBUY_REQ, "MttRebuyReq", "MttRebuyRsp"},
    {CMD::CMD_MTT_ADDON_REQ, "MttAddonReq", "MttAddonRsp"},
    {CMD::CMD_MTT_ENTER_DESK_REQ, "MttEnterDeskReq", "GameEnterDeskRsp"},
    {CMD::CMD_MTT_EXIT_DESK_REQ, "GameExitDeskReq", "GameExitDeskRsp"},
    {CMD::CMD_MTT_QUERY_PLAYER_DESK_REQ, "QueryDeskReq", "EvtDeskUserEnter"},
    {CMD::CMD_MTT_USER_GIVE_UP_REQ, "GameUserGiveUpReq", "GameUserGiveUpRsp"},
    {CMD::CMD_MTT_FOLLOW_BET_REQ, "GameFollowBetReq", "GameFollowBetRsp"},
    {CMD::CMD_MTT_SHOW_CARDS_REQ, "ShowCardsReq", "ShowCardsRsp"},
    {CMD::CMD_MTT_CLIENT_START_GAME_REQ, "ClientNotifyStartGameReq", "ClientNotifyStartGameRsp"},
    {CMD::CMD_MTT_CANCEL_REBUY_REQ, "MttCancelRebuyReq", "MttCancelRebuyRsp"},
    {CMD::CMD_MTT_PERIODSTAT_REQ, "MttPeriodStatReq", "MttPeriodStatRsp"},
    {CMD::CMD_MTT_USE_CALL_TIME_REQ, "UserUseCallTimeReq", "UserUseCallTimeRsp"},
    {CMD::CMD_MTT_GAME_LAST_RECORD, "MyPlayRecordListReq", "MyPlayRecordListRsp"},
    {CMD::CMD_MTT_RESULT_REQ, "MttResultReq", "MttResultRsp"},
    {CMD::CMD_MTT_SET_SHORTCUT_REQ, "SetShortcutActionReq", "SetShortcutActionRsp"},
    {CMD::CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ, "StatPopConfirmFoldReq", "StatPopConfirmFoldRsp"},
    {CMD::CMD_MTT_HANDS_CARD_COLLECT_REQ, "HandsCardCollectReq", "HandsCardCollectRsp"},

    // Pushes.
    {CMD::STAND_UP_RESPONSE_EVT, kNone, "EvtUserStandUp"},
    {CMD::USER_PROP_CHANGE, kNone, "EvtUserPropChange"},
    {CMD::CMD_INSURANCE_INFO, kNone, "EvtInsuranceInfo"},
    {CMD::CMD_SELL_INSURANCE, kNone, "EvtSellInsurance"},
    {CMD::CMD_SUPPLY_INSURANCE, kNone, "EvtSupplyInsurance"},
    {CMD::CMD_DESK_RESET_NOTIFY, kNone, "EvtDeskReset"},
    {CMD::CMD_EVT_MTT_CONTEST_RESULT, kNone, "EvtMttContestResult"},
    {CMD::CMD_MTT_EVENT_MERGE_TO_VIEW_USER, kNone, "EvtMttMergeToViewUser"},
    {CMD::CMD_MTT_ENTER_GROUND_NTF, kNone, "EvtMttEnterGround"},
    {CMD::CMD_MTT_EVENT_CANCELED_NTF, kNone, "EvtMttEventCanceled"},
    {CMD::CMD_MTT_EVENT_EXPIRED_NTF, kNone, "EvtMttEventExpired"},
    {CMD::CMD_MTT_IN_THE_MONEY_EVT, kNone, "EvtMttInTheMoney"},
    // Read by the same handler as the statistics reply, with the same fields.
    {CMD::CMD_MTT_PERIODSTAT_CHANGED_NTF, kNone, "MttPeriodStatRsp"},
    {CMD::CMD_INTERACT_PHIZ_NTF, kNone, "EvtInteractPhiz"},
    {CMD::CMD_USER_USE_CALL_TIME_EVT, kNone, "EvtUserUseCallTime"},
    {CMD::CMD_NOTIFY_BUY_INSURANCE, kNone, "EvtNotifyBuyInsurance"},
    {CMD::CMD_USER_INSURANCE_TYPE_NOTIFY, kNone, "EvtUserInsuranceType"},
    {CMD::CMD_USER_INSURANCE_DELAY_NOTIFY, kNone, "EvtUserInsuranceDelay"},
    {CMD::CMD_USER_INSURANCE_ACTION_NOTIFY, kNone, "EvtUserInsuranceAction"},
    {CMD::CMD_USER_INSURANCE_MAIN_NOTIFY, kNone, "EvtUserInsuranceMainUI"},
    {CMD::CMD_PAUSE_DESK_NOTIFY, kNone, "EvtPauseDesk"},
    {CMD::CMD_SETTING_DESK_NOTIFY, kNone, "EvtSettingDesk"},
    {CMD::CMD_RESTART_DESK_NOTIFY, kNone, "EvtRestartDesk"},
    {CMD::CMD_OPENREST_SHARECARDS_NOTIFY, kNone, "EvtOpenRestShareCards"},
    {CMD::CMD_OCCUPY_SEAT_NOTIFY, kNone, "EvtOccupySeat"},
    {CMD::CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY, kNone, "EvtUserDivideMulticard"},
    {CMD::CMD_USER_AGREED_DIVIDE_NOTIFY, kNone, "EvtUserAgreeDivideMulticard"},
    {CMD::CMD_DESK_HANDS_INDEX_NOTIFY, kNone, "EvtDeskHandsIndex"},
    {CMD::CMD_STRUDDLE_NOTIFY, kNone, "EvtStruddle"},
    {CMD::CMD_SET_STRUDDLE, "SetStraddleReq", "SetStraddleRsp"},
    {CMD::CMD_NOTIFY_SET_STRADDLE, kNone, "EvtNotifySetStraddle"},
    {CMD::CMD_USER_UPDATE_CALL_TIME, kNone, "EvtUserUpdateCallTime"},
    {CMD::CMD_INRSURANCE_ORDER_INFO, kNone, "EvtInsuranceOrderInfo"},
    {CMD::CMD_LING_XIAN_INSURANCE, kNone, "EvtLingXianInsurance"},
    {CMD::CMD_INVALID_INSURANCE_INFO, kNone, "EvtInvalidInsuranceInfo"},
    {CMD::CMD_GET_INSURANCE_INFO, kNone, "EvtGetInsuranceInfo"},
    {CMD::CMD_CLAIM_INSURANCE, kNone, "EvtClaimInsurance"},
    {CMD::CMD_NO_NEED_BUY_INSURANCE_NOTIFY, kNone, "EvtNoNeedBuyInsurance"},
    {CMD::CMD_TOTALCHIPS_DETAIL_NOTIFY, kNone, "EvtTotalChipsDetail"},
    {CMD::CMD_ASYNC_BUYINSURANCE_TIME_NOTIFY, kNone, "EvtAsyncBuyInsuranceTime"},
    {CMD::CMD_RISKCONTROLTIMEOUT_NOTIFY, kNone, "EvtRiskControlTimeout"},
    {CMD::CMD_USERSTATUS_CHANGE_NOTIFY, kNone, "EvtUserStatusChange"},
    {CMD::PRIVATE_DESK_TIME_TIP, kNone, "EvtPrivateDeskTimeTip"},
    {CMD::SHOW_CARDS_EVT, kNone, "EvtShowCards"},
    {CMD::USER_CONFIRM_GAME_START, kNone, "EvtUserConfirmGameStart"},
    {CMD::CMD_EDIT_USER_PERMS_NOTIFY, kNone, "EvtEditUserPerms"},
    {CMD::CMD_INVALID_POOL_NTF, kNone, "EvtInvalidPool"},
    {CMD::CMD_DESK_MANAGER_NTF, kNone, "EvtDeskManager"},
    {CMD::CMD_GAME_RESTART_DESK_NOTIFY, kNone, "EvtGameRestartDesk"},
    {CMD::CMD_SNG_AUTOPlAY_NOTIFY, kNone, "EvtSngAutoPlay"},
    {CMD::CMD_RAISE_BLIND, kNone, "EvtRaiseBlind"},
    {CMD::CMD_SNG_CONTEST_OVER_NOTIFY, kNone, "EvtSngContestOver"},
    {CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY, kNone, "EvtSngExitAutoPlay"},
    {CMD::CMD_EVT_MTT_AUTO_PLAY, kNone, "EvtMttAutoPlay"},
    {CMD::CMD_EVT_MTT_CANCEL_AUTO_PLAY, kNone, "EvtMttCancelAutoPlay"},
    {CMD::CMD_EVT_MTT_WILL_RAISE_BLIND, kNone, "EvtMttWillRaiseBlind"},
    {CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER, kNone, "EvtMttMergeToMergeUser"},
    {CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF, kNone, "EvtMttEventRankChanged"},
    {CMD::CMD_MTT_EVENT_STATUS_NTF, kNone, "EvtMttEventStatus"},
    {CMD::CMD_EVT_MTT_FINAL_RESULT_NTF, kNone, "EvtMttFinalResult"},
    {CMD::CMD_MTT_EVENT_STATUS_CHANGED_NTF, kNone, "EvtMttEventStatusChanged"},
    {CMD::CMD_MTT_USER_OP_NTF, kNone, "EvtMttUserOp"},
    {CMD::CMD_MTT_MIDDLE_REST_NTF, kNone, "EvtMttMiddleRest"},
    {CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, kNone, "EvtMttLoseRebuyAddon"},
    {CMD::CMD_MTT_STOP_BLIND_TIME_NTF, kNone, "EvtMttStopBlindTime"},
    {CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY, kNone, "EvtMttGameDeskNum"},
    {CMD::CMD_MTT_REBUY_ADDON_REMAIN_NTF, kNone, "EvtMttRebuyAddonRemain"},
    {CMD::CMD_EVENT_USER_LOGIN_ELSEWHERE, kNone, "EvtUserLoginElsewhere"},
};

// The Omaha commands have numbers of their own but mostly reuse the message names of the table
// above, so a change to a message such as GameFollowBetRsp reaches both games. Only the
// VokRelativeOpenid pair and UserForbidLogin appear here alone. Each row has a response name, and
// UserForbidLogin stands in both columns, so a lookup in either direction finds it. Columns are
// command, request, response: swapping the last two still compiles, and would have a body filled
// or parsed as the wrong message.
constexpr Row kOmahaRows[] = {
    {CMD::CMD_OMAHA_USER_ENTER_DESK, "GameEnterDeskReq", "GameEnterDeskRsp"},
    {CMD::CMD_OMAHA_QUERY_PLAYER_DESK, "QueryDeskReq", "EvtDeskUserEnter"},
    {CMD::CMD_OMAHA_CLIENT_NTF_START_GAME, "ClientNotifyStartGameReq", "ClientNotifyStartGameRsp"},
    {CMD::CMD_OMAHA_GAME_EXIT_DESK, "GameExitDeskReq", "GameExitDeskRsp"},
    {CMD::CMD_OMAHA_GAME_USER_GIVE_UP, "GameUserGiveUpReq", "GameUserGiveUpRsp"},
    {CMD::CMD_OMAHA_GAME_FOLLOW_BET, "GameFollowBetReq", "GameFollowBetRsp"},
    {CMD::CMD_OMAHA_GAME_USER_STAND_UP, "GameUserStandUpReq", "GameUserStandUpRsp"},
    {CMD::CMD_OMAHA_GAME_USER_SIT_DOWN, "GameUserSitDownReq", "GameUserSitDownRsp"},
    {CMD::CMD_OMAHA_USE_CALL_TIME_REQ, "UserUseCallTimeReq", "UserUseCallTimeRsp"},
    {CMD::CMD_OMAHA_STAT_POP_CONFIRM_FOLD_REQ, "StatPopConfirmFoldReq", "StatPopConfirmFoldRsp"},
    {CMD::CMD_OMAHA_SHOW_CARDS_REQ, "ShowCardsReq", "ShowCardsRsp"},
    {CMD::CMD_OMAHA_SET_SHORTCUT_ACTION_REQ, "SetShortcutActionReq", "SetShortcutActionRsp"},
    {CMD::CMD_OMAHA_OCCUPY_SEAT_REQ, "OccupySeatReq", "OccupySeatRsp"},
    {CMD::CMD_OMAHA_SHOW_REST_SHARE_CARDS_REQ, "OpenRestShareCardsReq", "EvtOpenRestShareCards"},
    // Sent with an empty body.
    {CMD::CMD_OMAHA_QUERY_EXCHANGE_CHIPS, kNone, "PullChipsExchangeCfgRsp"},
    {CMD::CMD_OMAHA_SUPPLEMENT_CHIPS_INFO_REQ, "SupplementChipsInfoReq", "SupplementChipsInfoRsp"},
    {CMD::CMD_OMAHA_GAME_EXCHANGE_CHIPS_CONFIG, "GameUserExchangeChipsReq", "GameUserExchangeChipsRsp"},
    {CMD::CMD_OMAHA_HANDS_CARD_COLLECT_REQ, "HandsCardCollectReq", "HandsCardCollectRsp"},
    {CMD::CMD_OMAHA_NOVICE_JOIN_TYPE_REQ, "NoviceJoinTypeReq", "NoviceJoinTypeRsp"},
    {CMD::CMD_OMAHA_PERIOD_STAT_REQ, "PeriodStatReq", "PeriodStatRsp"},
    {CMD::CMD_OMAHA_QUERY_LAST_RECORD_DETAIL, "MyPlayRecordListReq", "MyPlayRecordListRsp"},
    {CMD::CMD_OMAHA_QUERY_DESK_REQ, "QueryDeskReq", "QueryDeskRsp"},
    {CMD::CMD_OMAHA_PAUSE_DESK_REQ, "PauseDeskReq", "PauseDeskRsp"},
    {CMD::CMD_OMAHA_RESTART_DESK_REQ, "RestartDeskReq", "RestartDeskRsp"},
    {CMD::CMD_OMAHA_SETTING_DESK_REQ, "SettingDeskReq", "SettingDeskRsp"},
    {CMD::CMD_OMAHA_USER_DISBAND_DESK_REQ, "UserDisbankDeskReq", "UserDisbankDeskRsp"},
    {CMD::CMD_OMAHA_USER_START_GAME, "UserStartGameReq", "UserStartGameRsp"},
    {CMD::CMD_OMAHA_GAME_DESK_CHAT, "DeskChatReq", "DeskChatRsp"},
    {CMD::CMD_OMAHA_RELATIVE_OPENID_LIST_REQ, "VokRelativeOpenidReq", "VokRelativeOpenidRsp"},
    {CMD::CMD_OMAHA_USERS_PERMS_LIST_REQ, "UserPermsListReq", "UserPermsListRsp"},
    {CMD::CMD_OMAHA_EDIT_USER_PERMS_REQ, "EditUserPermsReq", "EditUserPermsRsp"},
    {CMD::CMD_OMAHA_USER_PERMS_REQ, "UserPermsReq", "UserPermsRsp"},
    {CMD::CMD_OMAHA_BUY_INSURANCE_REQ, "BuyInsuranceReq", "BuyInsuranceRsp"},
    {CMD::CMD_OMAHA_USER_INSURANCE_TYPE_REQ, "UserInsuranceTypeReq", "UserInsuranceTypeRsp"},
    {CMD::CMD_OMAHA_USER_INSURANCE_DELAY_REQ, "UserInsuranceDelayReq", "UserInsuranceDelayRsp"},
    {CMD::CMD_OMAHA_USER_DIVIDE_OR_MULTICARD_REQ, "UserDivide_multicardReq", "UserDivide_multicardRsp"},
    {CMD::CMD_OMAHA_USER_AGREED_DIVIDE_REQ, "UserAgreeDivide_multicardReq", "UserAgreeDivide_multicardRsp"},
    {CMD::CMD_OMAHA_USER_INSURANCE_ACTION_REQ, "UserInsuranceActionReq", "UserInsuranceActionRsp"},
    {CMD::CMD_OMAHA_USER_INSURANCE_MAIN_REQ, "UserInsuranceMainUIReq", "UserInsuranceMainUIRsp"},
    {CMD::CMD_OMAHA_CHECK_ACTION, "UserActionCheckReq", "UserActionCheckRsp"},
    {CMD::CMD_OMAHA__SETTLEMENT_REQ, "UserSettlmentLeaveReq", "UserSettlmentLeaveRsp"},
    // Also pushed: the server refuses this account.
    {CMD::CMD_FORBID_LOGIN, "UserForbidLogin", "UserForbidLogin"},
};

}  // namespace

// The span is a view and owns nothing. It can be kept for as long as the program runs, since the
// array behind it has static storage and its names are string literals. Names come out as written
// in the rows, without the prefix, and a missing one is a null pointer, so a caller has to test
// req and rsp before making a string of them.
std::span<const PBAdapter::Row> PBAdapter::rarovRows() { return kRarovRows; }
// Same terms as rarovRows. Handing out a span rather than the array also hides the row count from
// the type, which lets the constructor put both tables into one list although they differ in
// length.
std::span<const PBAdapter::Row> PBAdapter::omahaRows() { return kOmahaRows; }

// The envelope and the signed body belong to no command, so they have no row, and their full names
// are built here once. Turning the prefix into a std::string first makes each + a string
// concatenation. The tables below are filled before the constructor returns, so a lookup needs no
// separate loading step.
PBAdapter::PBAdapter()
    : _safeShell(std::string(prefix) + "SafeShell"), _signedBody(std::string(prefix) + "SignedBody") {
    // Both tables go into the same two maps, so a lookup does not need to know which game a
    // command comes from. The order counts only if a command were listed twice: emplace does not
    // replace an entry already stored, so the name from the earlier row would stay, and the rarov
    // rows come before the Omaha ones.
    for (auto rows : {rarovRows(), omahaRows()}) {
        // Request and response are filed independently, so a row adds two entries, one or none.
        // USER_INFO adds OtherUserInfoReq to the requests and OtherUserInfoRsp to the responses,
        // CHAT_NOTICE_EVT adds only a response, and CMD_NETWORK_SPEED_TEST adds nothing. This also
        // means that a command listed twice could end up with a mixed pair: a first row with only
        // a response and a second with both would give the second row's request and the first
        // row's response.
        for (const Row& r : rows) {
            // The null test must come before the concatenation, because appending a null char
            // pointer to a std::string is undefined behaviour. The name is stored as written and
            // not compared with the schema here, so a misspelt one goes unnoticed until someone
            // looks the message up by it.
            if (r.req) _req.emplace(r.cmd, std::string(prefix) + r.req);
            // Several commands may share a response: LOGIN, CARRIER_LOGIN, PARTNER_REG and
            // CMD_VOK_USER_REG each store their own copy of the UserLoginRsp name. The mapping
            // therefore runs from command to message only; a message name does not tell which
            // command brought it.
            if (r.rsp) _rsp.emplace(r.cmd, std::string(prefix) + r.rsp);
        }
    }
}

// Gives the full name, prefix included, for one direction of a command. The pointer leads into the
// adapter's own table, so it must not be used after the adapter is gone. Commands that share a
// message have separate strings: EXIT and CMD_MTT_EXIT_DESK_REQ give equal text at different
// addresses, so compare the text, not the pointers, to see whether two commands use the same
// message.
const std::string* PBAdapter::findPBNameByCmd(Method method, int cmd) const {
    // Anything other than Req selects the responses. The table has to be bound by reference: with
    // a copy, the pointer returned below would lead into a local object destroyed on return.
    const auto& table = method == Method::Req ? _req : _rsp;
    // find leaves the table as it is when the command is absent. Inserting a default entry instead
    // would turn an unknown command into one with an empty name.
    auto it = table.find(cmd);
    // Null has two causes the caller cannot tell apart: the command is in neither table, or its
    // row has kNone for this direction. BROADCAST gives a name for Req and null for the response;
    // CMD_NETWORK_SPEED_TEST gives null for both, just as an unlisted number does. Null is thus an
    // ordinary answer, and callers must test for it before reading the name.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace rarov
