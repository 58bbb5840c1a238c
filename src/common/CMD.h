// Command numbers of the game server protocol. Every framed box carries one; a reply carries the
// number of its request and a push its own. The numbers are the wire's: no two names share one.
//
// `CMD::INPUT` is a constexpr int; `CMD::rows()` is the whole table in the order of definition,
// with what the client does with each number.
#pragma once

#include <span>
#include <string_view>

// The one list: name, number, use. Request: the client sends it; Push: the server sends it
// unasked; Both; None: no client code sends or handles it, but the number is still part of the
// protocol. (CMD_OMAHA__SETTLEMENT_REQ keeps the protocol's double underscore.)
#define RAROV_CMD_LIST(X) \
    X(INPUT, 8056, Request) \
    X(INPUT_GAME_EVT, 8057, Push) \
    X(SIT_DOWN_EVT, 8007, Push) \
    X(EXIT, 8059, Request) \
    X(QUERY_DESK_ON_SHOW, 8061, Request) \
    X(EXIT_RESPONSE_EVT, 8060, Push) \
    X(GAME_STAR_EVT, 8095, Push) \
    X(GAME_STAR_REALY_EVT, 8096, Push) \
    X(OPEN_SHARE_CARDS_EVT, 8097, Push) \
    X(RESULT_EVT, 8098, Push) \
    X(FOLLOW, 8066, Request) \
    X(FOLLOW_RESPONSE_EVT, 8067, Push) \
    X(GIVEUP, 8068, Request) \
    X(GIVEUP_RESPONSE_EVT, 8069, Push) \
    X(STAND_UP, 8004, Request) \
    X(STAND_UP_RESPONSE_EVT, 8005, Push) \
    X(AUTO_SIT_DOWN, 8006, None) \
    X(EXCAHNGE_CHIPS, 8008, Request) \
    X(QQ_REG, 15, Request) \
    X(FACEBOOK_REG, 16, Request) \
    X(WX_REG, 17, Request) \
    X(CONNECT, 1, None) \
    X(REG, 2, Request) \
    X(LOGIN, 3, None) \
    X(LOADICON_EVT, 4, None) \
    X(PC_LOGIN, 5, None) \
    X(PARTNER_REG, 6, None) \
    X(HEARTBEAT, 7, None) \
    X(KEEPUPDATE_EVT, 8, None) \
    X(CHANGEGOLD_EVT, 9, None) \
    X(RECEIVE_GIFT_EVT, 10, None) \
    X(LOGOUT, 11, None) \
    X(DESK_GROUND, 12, None) \
    X(CARRIER_LOGIN, 18, None) \
    X(CMD_VOK_USER_REG, 19, Both) \
    X(CHAT, 8070, Request) \
    X(CHAT_NOTICE_EVT, 8071, Push) \
    X(BROADCAST, 147, None) \
    X(BROADCAST_OTHER_EVT, 148, Push) \
    X(USER_INFO, 160, Request) \
    X(CMD_GAME_USER_SIT_DOWN, 8011, Request) \
    X(USER_PROP_CHANGE, 180, Push) \
    X(UPDATA_GOLD_EVT, 190, Push) \
    X(EVENT_USER_CHIPS_CHANGE, 8078, Push) \
    X(FRIEND_ONLINE, 404, None) \
    X(SHOW_CARDS_REQ, 8062, Request) \
    X(SHOW_CARDS_EVT, 8099, Push) \
    X(CMD_EVENT_USER_LOGIN_ELSEWHERE, 10200, Push) \
    X(CMD_SNG_PERIOD_STAT_REQ, 8304, Request) \
    X(PRIVATE_DESK_TIME_TIP, 8094, Push) \
    X(PERIOD_STAT, 8064, Both) \
    X(CHECK_CHIP_TO_SET_DOWN, 8013, Request) \
    X(QUERY_GAMES_RECORD_DETAILS, 5507, None) \
    X(CMD_GAME_LAST_RECORD, 8065, Request) \
    X(CMD_QUERY_OPEN_ID_BY_UIN, 1766, Request) \
    X(CMD_DISBAND_VOK_DESK, 8017, Request) \
    X(CMD_STRUDDLE_NOTIFY, 8079, Push) \
    X(CMD_SET_STRUDDLE, 8016, Request) \
    X(CMD_NOTIFY_SET_STRADDLE, 8080, Push) \
    X(CMD_INTERACT_PHIZ, 8018, Request) \
    X(CMD_INTERACT_PHIZ_NTF, 8019, Push) \
    X(CMD_INVITE_FRIEND, 8020, Request) \
    X(CMD_NOTIFY_SERVER_START, 8023, Request) \
    X(CMD_USER_CALL_TIME, 8024, Request) \
    X(CMD_USER_USE_CALL_TIME_EVT, 8025, Push) \
    X(CMD_USER_UPDATE_CALL_TIME, 8082, Push) \
    X(CMD_INSURANCE_INFO, 320, Push) \
    X(CMD_SELL_INSURANCE, 321, Push) \
    X(CMD_INRSURANCE_ORDER_INFO, 8083, Push) \
    X(CMD_BUY_INSURANCE, 8076, Both) \
    X(CMD_INVALID_INSURANCE_INFO, 8085, Push) \
    X(CMD_LING_XIAN_INSURANCE, 8084, Push) \
    X(CMD_SUPPLY_INSURANCE, 326, Push) \
    X(CMD_GET_INSURANCE_INFO, 8086, Push) \
    X(CMD_NOTIFY_BUY_INSURANCE, 8026, Push) \
    X(CMD_CLAIM_INSURANCE, 8087, Push) \
    X(CMD_USER_INSURANCE_TYPE_REQ, 8027, Request) \
    X(CMD_USER_INSURANCE_TYPE_NOTIFY, 8028, Push) \
    X(CMD_USER_DIVIDE_OR_MULTICARD_REQ, 8072, Request) \
    X(CMD_USER_DIVIDE_OR_MULTICARD_NOTIFY, 8073, Push) \
    X(CMD_USER_AGREED_DIVIDE_REQ, 8074, Request) \
    X(CMD_USER_AGREED_DIVIDE_NOTIFY, 8075, Push) \
    X(CMD_USER_INSURANCE_DELAY_REQ, 8029, Request) \
    X(CMD_USER_INSURANCE_DELAY_NOTIFY, 8030, Push) \
    X(CMD_USER_INSURANCE_ACTION_REQ, 8031, Request) \
    X(CMD_USER_INSURANCE_ACTION_NOTIFY, 8032, Push) \
    X(CMD_NO_NEED_BUY_INSURANCE_NOTIFY, 8088, Push) \
    X(CMD_USER_INSURANCE_MAIN_REQ, 8033, Request) \
    X(CMD_USER_INSURANCE_MAIN_NOTIFY, 8034, Push) \
    X(CMD_TOTALCHIPS_DETAIL_NOTIFY, 8089, Push) \
    X(CMD_ASYNC_BUYINSURANCE_TIME_NOTIFY, 8090, Push) \
    X(CMD_DESK_RESET_NOTIFY, 350, Push) \
    X(CMD_QUERY_DESK_REQ, 8035, Request) \
    X(CMD_PAUSE_DESK_REQ, 8036, Request) \
    X(CMD_PAUSE_DESK_NOTIFY, 8037, Push) \
    X(CMD_SETTING_DESK_REQ, 8038, Request) \
    X(CMD_SETTING_DESK_NOTIFY, 8039, Push) \
    X(CMD_RESTART_DESK_REQ, 8040, Request) \
    X(CMD_RESTART_DESK_NOTIFY, 8041, Push) \
    X(CMD_GAME_RESTART_DESK_NOTIFY, 8107, Push) \
    X(CMD_RISKCONTROLTIMEOUT_NOTIFY, 8091, Push) \
    X(CMD_GET_SUPPLY_CHIPS_INFO, 8042, Request) \
    X(CMD_OPENREST_SHARECARDS_REQ, 8043, Request) \
    X(CMD_OPENREST_SHARECARDS_NOTIFY, 8044, Push) \
    X(CMD_USERSTATUS_CHANGE_NOTIFY, 8092, Push) \
    X(CMD_OCCUPY_SEAT_REQ, 8054, Request) \
    X(CMD_OCCUPY_SEAT_NOTIFY, 8055, Push) \
    X(CMD_STAT_POP_CONFIRM_FOLD_REQ, 8045, Request) \
    X(CMD_HANDS_CARD_COLLECT_REQ, 8046, Request) \
    X(CMD_DESK_HANDS_INDEX_NOTIFY, 8077, Push) \
    X(CMD_GAME_BEGIN_NOTIFY, 8047, Request) \
    X(USER_CONFIRM_GAME_START, 8100, Push) \
    X(CMD_GET_USER_PERMS_LIST_REQ, 8051, Request) \
    X(CMD_EDIT_USER_PERMS_REQ, 8052, Request) \
    X(CMD_GET_ONEUSER_PERMS_REQ, 8053, Request) \
    X(CMD_EDIT_USER_PERMS_NOTIFY, 8101, Push) \
    X(CMD_RAISE_BLIND, 8305, Push) \
    X(CMD_SNG_START_AUTOPlAY, 8303, Request) \
    X(CMD_SNG_EXIT_AUTOPlAY, 8301, Request) \
    X(CMD_SNG_AUTOPlAY_NOTIFY, 8302, Push) \
    X(CMD_SNG_EXIT_AUTOPlAY_NOTIFY, 8307, Push) \
    X(CMD_SNG_CONTEST_OVER_NOTIFY, 8306, Push) \
    X(CMD_NOVICE_JOIN_TYPE_REQ, 8048, Request) \
    X(CMD_SET_SHORTCUT_REQ, 8049, Request) \
    X(CMD_MTT_CONTEST_INFO_REQ, 8600, Request) \
    X(CMD_MTT_ENTER_DESK_REQ, 8607, Request) \
    X(CMD_EVT_MTT_WILL_RAISE_BLIND, 8627, Push) \
    X(CMD_MTT_EXIT_DESK_REQ, 8608, Request) \
    X(CMD_MTT_QUERY_PLAYER_DESK_REQ, 8609, Request) \
    X(CMD_MTT_USER_GIVE_UP_REQ, 8610, Request) \
    X(CMD_MTT_FOLLOW_BET_REQ, 8611, Request) \
    X(CMD_MTT_SHOW_CARDS_REQ, 8612, Request) \
    X(CMD_MTT_CLIENT_START_GAME_REQ, 8614, Request) \
    X(CMD_MTT_START_AUTO_PLAY_REQ, 8601, Request) \
    X(CMD_MTT_CANCEL_AUTO_PLAY_REQ, 8603, Request) \
    X(CMD_EVT_MTT_AUTO_PLAY, 8602, Push) \
    X(CMD_EVT_MTT_CANCEL_AUTO_PLAY, 8604, Push) \
    X(CMD_MTT_REBUY_REQ, 8605, Request) \
    X(CMD_MTT_ADDON_REQ, 8606, Request) \
    X(CMD_MTT_CANCEL_REBUY_REQ, 8615, Request) \
    X(CMD_MTT_CANCEL_ADDON_REQ, 8616, None) \
    X(CMD_EVT_MTT_CONTEST_RESULT, 6003, Push) \
    X(CMD_EVT_MTT_FINAL_RESULT_NTF, 8631, Push) \
    X(CMD_MTT_ENTER_GROUND_NTF, 6020, Push) \
    X(CMD_MTT_EVENT_CANCELED_NTF, 6021, Push) \
    X(CMD_MTT_EVENT_EXPIRED_NTF, 6028, Push) \
    X(CMD_MTT_EVENT_STATUS_CHANGED_NTF, 8632, Push) \
    X(CMD_MTT_USER_OP_NTF, 8633, Push) \
    X(CMD_MTT_IN_THE_MONEY_EVT, 6034, Push) \
    X(CMD_MTT_PERIODSTAT_REQ, 8619, Request) \
    X(CMD_MTT_PERIODSTAT_CHANGED_NTF, 6063, Push) \
    X(CMD_MTT_EVENT_STATUS_NTF, 8630, Push) \
    X(CMD_MTT_RESULT_REQ, 8622, Request) \
    X(CMD_MTT_EVENT_MERGE_TO_MERGE_USER, 8628, Push) \
    X(CMD_MTT_EVENT_MERGE_TO_VIEW_USER, 6004, Push) \
    X(CMD_MTT_EVENT_RANK_CHANGED_NTF, 8629, Push) \
    X(CMD_MTT_USE_CALL_TIME_REQ, 8620, Request) \
    X(CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ, 40364, Request) \
    X(CMD_MTT_HANDS_CARD_COLLECT_REQ, 40365, Request) \
    X(CMD_MTT_MIDDLE_REST_NTF, 8637, Push) \
    X(CMD_MTT_STOP_BLIND_TIME_NTF, 8639, Push) \
    X(CMD_MTT_LOSE_REBUY_ADDON_NOTIFY, 8638, Push) \
    X(CMD_MTT_GAME_LAST_RECORD, 8621, Request) \
    X(CMD_MTT_GAME_DESK_NUM_NOTIFY, 8640, Push) \
    X(CMD_MTT_RELATIVE_OPENID_LIST_REQ, 8021, Request) \
    X(CMD_MTT_REBUY_ADDON_REMAIN_NTF, 8641, Push) \
    X(CMD_NETWORK_SPEED_TEST, 101, Request) \
    X(CMD_TENCENT_GVOICE_NTF, 102, None) \
    X(CMD_MTT_SET_SHORTCUT_REQ, 8626, Request) \
    X(CMD_HW_PLAYER_RESULT, 7000, None) \
    X(SNG_DESK_INFO_REQ, 8300, Request) \
    X(CMD_RISK_DETAIL_REQ, 8050, Request) \
    X(CMD_OMAHA_USER_ENTER_DESK, 8900, Request) \
    X(CMD_OMAHA_QUERY_DESK_REQ, 8901, Request) \
    X(CMD_OMAHA_QUERY_PLAYER_DESK, 8902, Request) \
    X(CMD_OMAHA_GAME_EXIT_DESK, 8903, Request) \
    X(CMD_OMAHA_GAME_USER_GIVE_UP, 8904, Request) \
    X(CMD_OMAHA_GAME_FOLLOW_BET, 8905, Request) \
    X(CMD_OMAHA_GAME_USER_STAND_UP, 8906, Request) \
    X(CMD_OMAHA_GAME_USER_SIT_DOWN, 8907, Request) \
    X(CMD_OMAHA_GAME_EXCHANGE_CHIPS_CONFIG, 8939, Request) \
    X(CMD_OMAHA_SHOW_CARDS_REQ, 8908, Request) \
    X(CMD_OMAHA_USER_DISBAND_DESK_REQ, 8909, Request) \
    X(CMD_OMAHA_GAME_DESK_CHAT, 8911, Request) \
    X(CMD_OMAHA_RELATIVE_OPENID_LIST_REQ, 8912, Request) \
    X(CMD_OMAHA_CLIENT_NTF_START_GAME, 8913, Request) \
    X(CMD_OMAHA_USE_CALL_TIME_REQ, 8914, Request) \
    X(CMD_OMAHA_PAUSE_DESK_REQ, 8915, Request) \
    X(CMD_OMAHA_RESTART_DESK_REQ, 8916, Request) \
    X(CMD_OMAHA_SETTING_DESK_REQ, 8917, Request) \
    X(CMD_OMAHA_SUPPLEMENT_CHIPS_INFO_REQ, 8918, Request) \
    X(CMD_OMAHA_OCCUPY_SEAT_REQ, 8919, Request) \
    X(CMD_OMAHA_SHOW_REST_SHARE_CARDS_REQ, 8920, Request) \
    X(CMD_OMAHA_STAT_POP_CONFIRM_FOLD_REQ, 8921, Request) \
    X(CMD_OMAHA_HANDS_CARD_COLLECT_REQ, 8922, Request) \
    X(CMD_OMAHA_USER_START_GAME, 8923, Request) \
    X(CMD_OMAHA_USERS_PERMS_LIST_REQ, 8924, Request) \
    X(CMD_OMAHA_EDIT_USER_PERMS_REQ, 8925, Request) \
    X(CMD_OMAHA_USER_PERMS_REQ, 8926, Request) \
    X(CMD_OMAHA_NOVICE_JOIN_TYPE_REQ, 8927, Request) \
    X(CMD_OMAHA_SET_SHORTCUT_ACTION_REQ, 8928, Request) \
    X(CMD_OMAHA_PERIOD_STAT_REQ, 8929, Request) \
    X(CMD_OMAHA_QUERY_LAST_RECORD_DETAIL, 8930, Request) \
    X(CMD_OMAHA_QUERY_EXCHANGE_CHIPS, 8931, Request) \
    X(CMD_OMAHA_BUY_INSURANCE_REQ, 8932, Request) \
    X(CMD_OMAHA_USER_DIVIDE_OR_MULTICARD_REQ, 8937, Request) \
    X(CMD_OMAHA_USER_AGREED_DIVIDE_REQ, 8938, Request) \
    X(CMD_OMAHA_USER_INSURANCE_TYPE_REQ, 8933, Request) \
    X(CMD_OMAHA_USER_INSURANCE_DELAY_REQ, 8934, Request) \
    X(CMD_OMAHA_USER_INSURANCE_ACTION_REQ, 8935, Request) \
    X(CMD_OMAHA_USER_INSURANCE_MAIN_REQ, 8936, Request) \
    X(CMD_OMAHA_CHECK_ACTION, 8940, Request) \
    X(CMD_OMAHA__SETTLEMENT_REQ, 8941, Request) \
    X(CMD_INVALID_POOL_NTF, 8102, Push) \
    X(CMD_DESK_MANAGER_NTF, 8103, Push) \
    X(CMD_FORBID_LOGIN, 22100, Push) \
    X(CMD_CHECK_ACTION, 8104, Request) \
    X(CMD_SETTLEMENT_REQ, 8105, Request)

namespace rarov::CMD {

// Turns a list entry into a constant: `X(INPUT, 8056, Request)` becomes `inline constexpr int
// INPUT = 8056;`. The third parameter is not used but has to be there, because the list passes
// three arguments to whatever macro it is given. `inline` lets the header be included in many
// source files with one shared definition, and `constexpr` lets the numbers serve as case labels.
// A repeated name fails to compile as a redefinition, but a repeated number does not, so look a
// new number up in the list before adding it.
#define RAROV_CMD_CONSTANT(name, number, use) inline constexpr int name = number;
// Writes out one constant per list entry, inside `rarov::CMD`. `CMD.cpp` expands the same list
// again into its table, so a new command needs one new entry and both places follow. When adding
// one at the end, give the former last entry a trailing backslash, and leave nothing after any
// backslash. A `//` comment inside the list would swallow the entries below it, since continued
// lines are joined before comments are removed.
RAROV_CMD_LIST(RAROV_CMD_CONSTANT)
#undef RAROV_CMD_CONSTANT

enum class Use { Request, Push, Both, None };

// The table fills this by position, as in `Row{"INPUT", 8056, Use::Request}`, so changing the
// order of the fields means changing the row macro in `CMD.cpp` too. It has to stay usable in
// constant expressions, because the whole table is a `constexpr` array; a `std::string` member,
// for instance, would not fit there. Rows handed out by `find`, `byName` and `rows()` are the
// table's own entries, not copies, so two lookups of one command give the same address.
struct Row {
    // The constant's name as text, made by the preprocessor, without the `CMD::` qualifier but
    // with any prefix that belongs to the name: "INPUT" for one row, "CMD_RAISE_BLIND" for
    // another. The view does not own its characters. Table rows point at string literals, which
    // last for the whole run; a row built elsewhere needs text that outlives it.
    std::string_view name;
    // The same value as the constant of that name. Numbers run from 1 to 40365 with wide gaps and
    // are not sorted in the list, so a row's position says nothing about its number and a binary
    // search over `rows()` would fail. The two highest, 40364 and 40365, are above 32767 and would
    // not fit a signed 16-bit field.
    int number;
    // Comes from the third column, which the row macro pastes after `Use::`, so a misspelled word
    // there stops the build. `Request` tells who starts the exchange, not that the number never
    // arrives: a reply comes back under the number of its request, so a box received with 8056 is
    // the answer to `INPUT`. `Both` is for numbers that the client sends and the server also sends
    // unasked, such as 8064. A new enumerator needs its own case in `useName`, or it is logged as
    // empty text.
    Use use;
};

// All rows, in the order of definition.
std::span<const Row> rows();

// The row of a number or of a name (case matters); null when there is none.
const Row* find(int number);
// The whole name must match, as the constant is spelled: "INPUT" finds the row of 8056, while
// "input" and "CMD::INPUT" find nothing. Some spellings are unusual, such as the small l in
// `CMD_SNG_START_AUTOPlAY`, and text that corrects them gets null. The argument is used just for
// the lookup and not kept, so a temporary string will do, but it must not be made from a null
// character pointer. Test the result before reading a field from it.
const Row* byName(std::string_view name);

// "request", "push", "both" or "none", for log lines.
const char* useName(Use use);

}  // namespace rarov::CMD
