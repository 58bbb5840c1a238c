// Shared constants of the module: game, room and money types, player and action states, exit
// reasons, return and error codes, z-orders, time-outs, quick-raise values, styles, and the small
// enumerations the table widgets and the server agree on.
//
// Values marked "(ours)" are this module's own choice: the server, the test server and the host
// stub use the same ones, and they are listed in docs/vocabulary.md. Where the callers compare a
// constant with the server's or the host's value, it is that value; where they loop over a run of
// constants or compare them by size, the order given here is the one that holds.
#pragma once

#include "platform/Platform.h"
#include "res/Styles.h"

namespace rarov::GameConstants {

// ---- Fixed values ----------------------------------------------------------------------------

// `update_type` of the login reply's patch order.
namespace HOT_UPDATE_TYPE {
inline constexpr int FILE_LIST = 0;
inline constexpr int ZIP = 1;
}  // namespace HOT_UPDATE_TYPE

// How the host opened the game: to create a room or to enter one.
inline constexpr int METHOD_CREATE_DESK = 1;
inline constexpr int METHOD_ENTER_DESK = 2;

inline constexpr int GAME_TYPE_NONE = 0;
inline constexpr int GAME_TYPE_UNION_HALL = 50;        // the ordinary friend room
inline constexpr int GAME_TYPE_UNION_SNG_HALL = 51;    // sit-and-go
inline constexpr int GAME_TYPE_UNION_OMAHA_HALL = 52;  // Omaha
inline constexpr int GAME_TYPE_UNION_MTT = 53;         // multi-table tournament

// Room types, the `key_type` of a room.
inline constexpr int GAME_ROOM_TYPE_NULL = -1;
inline constexpr int GAME_ROOM_TYPE_COIN = 0;
inline constexpr int GAME_ROOM_TYPE_CARD = 1;
inline constexpr int GAME_ROOM_TYPE_TICKET = 2;
inline constexpr int GAME_ROOM_TYPE_DIAMOND = 3;

// Prop types.
inline constexpr int USER_PROP_TYPE_ALL = 0;
inline constexpr int USER_PROP_TYPE_ROOM_CARD = 1;
inline constexpr int USER_PROP_TYPE_DIAMOND = 2;
inline constexpr int USER_PROP_TYPE_TICKET = 3;

// Money types.
inline constexpr int GAME_USE_MONEY_TYPE_NONE = 0;
inline constexpr int GAME_USE_MONEY_TYPE_COIN = 1;
inline constexpr int GAME_USE_MONEY_TYPE_DIAMOND = 2;
inline constexpr int GAME_USE_MONEY_TYPE_TICKET = 3;

// Broadcast levels that mark system messages.
namespace BROADCAST_LEVEL {
inline constexpr int SYSTEM = 700;
inline constexpr int AUTO = 701;
}  // namespace BROADCAST_LEVEL

// A player's status at the table as the server sends it. The order means something: up to and
// including USER_STATE_READY the player is not in the hand, from USER_STATE_INGAME on they are.
// USER_STATE_OCCUPY_LEAVE (away, seat kept) lies above all others, so callers that mean "in the
// hand" exclude it by name. (Inline, so `GameConstants::USER_STATE_READY` reads as well.)
inline namespace UserStatus {
inline constexpr int USER_STATE_NORMAL = 1000;
inline constexpr int USER_STATE_STAND = 1010;
inline constexpr int USER_STATE_STAND_WAIT = 1015;
inline constexpr int USER_STATE_READY = 1020;
inline constexpr int USER_STATE_INGAME = 1030;
inline constexpr int USER_STATE_ALLIN = 1040;
inline constexpr int USER_STATE_GIVEUP = 1050;
inline constexpr int USER_STATE_LOSE = 1080;
inline constexpr int USER_STATE_OCCUPY_LEAVE = 2000;
}  // namespace UserStatus

// The action tag shown on a seat. Each of 1 to 12 has a second form, 100 more, whose name ends
// in 2; STATUS_THINKING has none.
inline namespace GameUserStatus {
inline constexpr int STATUS_THINKING = 0;
inline constexpr int STATUS_SHOWCARDS = 1;
inline constexpr int STATUS_LOOK = 2;    // check
inline constexpr int STATUS_GIVEUP = 3;  // fold
inline constexpr int STATUS_FOLLOW = 4;  // call
inline constexpr int STATUS_ADD = 5;     // raise
inline constexpr int STATUS_ALLIN = 6;
inline constexpr int STATUS_CALLTIME = 7;  // time extension
inline constexpr int STATUS_BET = 8;
inline constexpr int STATUS_NEW_BLIND = 9;
inline constexpr int STATUS_STRADDLE = 10;
inline constexpr int STATUS_BURIED = 11;
inline constexpr int STATUS_SHOWDOWN = 12;
inline constexpr int STATUS_SHOWCARDS2 = 101;
inline constexpr int STATUS_LOOK2 = 102;
inline constexpr int STATUS_GIVEUP2 = 103;
inline constexpr int STATUS_FOLLOW2 = 104;
inline constexpr int STATUS_ADD2 = 105;
inline constexpr int STATUS_ALLIN2 = 106;
inline constexpr int STATUS_CALLTIME2 = 107;
inline constexpr int STATUS_BET2 = 108;
inline constexpr int STATUS_NEW_BLIND2 = 109;
inline constexpr int STATUS_STRADDLE2 = 110;
inline constexpr int STATUS_BURIED2 = 111;
inline constexpr int STATUS_SHOWDOWN2 = 112;
}  // namespace GameUserStatus

// The reason code of an exit notice to the host.
inline namespace EXIT_REASON {
inline constexpr int USER_EXIT_REASON_NORMAL = 0;
inline constexpr int USER_EXIT_REASON_INVALID_DESK = 1;
inline constexpr int USER_EXIT_REASON_OFF_LINE = 2;
inline constexpr int USER_EXIT_REASON_CUSTOM_OVER = 3;
inline constexpr int USER_EXIT_REASON_CUSTOM_LOCKED = 4;
inline constexpr int USER_EXIT_REASON_DISBAND = 5;
inline constexpr int USER_EXIT_REASON_INVALID_AUTH = 6;
inline constexpr int USER_EXIT_REASON_NO_ENTER = 7;
inline constexpr int USER_EXIT_REASON_SNG_CANCELED = 8;
inline constexpr int USER_EXIT_REASON_DEPART_DESK = 9;
inline constexpr int USER_EXIT_REASON_MTT_EVENT_CANCELED = 10;
inline constexpr int USER_EXIT_REASON_MTT_EVENT_END = 11;
inline constexpr int USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER = 12;
inline constexpr int USER_EXIT_REASON_HANDS_LIMIT = 13;
inline constexpr int USER_EXIT_REASON_BLIND_LIMIT = 14;
}  // namespace EXIT_REASON

// ---- Return and error codes --------------------------------------------------------------------

// Server return codes (ours, shared with the server). All positive, all different, so none can be
// mistaken for success (0) or for the link's own time-out code.

// Return codes of the login reply.
namespace GAME_RET_ERROR_CODE {
inline constexpr int GAME_TOKEN_FAIL = 1001;
inline constexpr int GAME_SERVER_STOPING = 1002;
}  // namespace GAME_RET_ERROR_CODE

namespace SERVER_ERROR {
inline constexpr int NOT_LOGIN = 1010;              // desk query before login
inline constexpr int GPS_IP_CONFILCT = 1050;        // location or address conflict at the table
inline constexpr int OTHER_ALREADY_SITDOWN = 1051;  // the seat was taken
}  // namespace SERVER_ERROR

// A return code for which the table shows no toast; the name carries the number.
namespace NET_NOSHOW_ERROR_CODE {
inline constexpr int ERROR_CODE_1071 = 1071;
}  // namespace NET_NOSHOW_ERROR_CODE

// Return codes of the keep-my-seat request.
namespace OCCUPY_RET {
inline constexpr int RET_NOT_ENOUGH_CHIPS = 1060;
inline constexpr int RET_OCCUPY_SEAT_DELAY_ACTIVE = 1061;
}  // namespace OCCUPY_RET

// The code the server link puts into the reply of a request that timed out or failed. -200 is
// also the code of the built-in "network failed" text of the error table.
namespace NET_WORK_ERROR {
inline constexpr int TIMEOUT = -200;
}  // namespace NET_WORK_ERROR

// Error types told to the host (ours, shared with the host stub). The host bridge sends 2 for a
// notice without a type, so 2 is the plain login failure. "tip_error_desc_" + a type is its
// text: tip_error_desc_6 is the desk-query fallback, hence QUERY_DESK_FAIL = 6.
namespace NOTIFY_VOK_ERROR {
inline constexpr int TOKEN_FAIL = 1;
inline constexpr int LOGIN_FAIL = 2;
inline constexpr int SERVER_STOP = 3;
inline constexpr int INPUT_DESK_FAIL = 4;
inline constexpr int USER_LOGIN_ELSE_WHERE = 5;
inline constexpr int QUERY_DESK_FAIL = 6;
// Ours: a required hot update that cannot be installed; the module stays on its notice.
inline constexpr int HOT_UPDATE_FAIL = 7;
}  // namespace NOTIFY_VOK_ERROR

// `patch_status` of the login reply's patch order (ours). An absent field reads 0: no update.
// NULL is a macro in C++, hence NULL_.
namespace PATCH_STATUS {
inline constexpr int NULL_ = 0;
inline constexpr int ADVICE = 1;
inline constexpr int FORCE = 2;
}  // namespace PATCH_STATUS

// ---- Z-orders (ours) ---------------------------------------------------------------------------

// On the game scene: the update screen lies above the global layer (10000), wait and toasts
// included, while it is in charge.
inline constexpr int HOT_UPDATE_ZORDER = 20000;
// On the table view, whose own layers run up to the chip flights at 6000: the prompt, the voice
// overlay, the table menu, the insurance layers, and on top the dialog manager (and side panels).
inline constexpr int PROMPT_MODULE_ZORDER = 6500;
inline constexpr int VOICE_MODULE_ZORDER = 7000;
inline constexpr int MENU_ZORDER = 7500;
inline constexpr int RISK_MODULE_ZORDER = 8000;
inline constexpr int DIALOG_MODULE_ZORDER = 9000;
// Among the open dialogs: the highest z-order a dialog may ask for. The confirm box is raised to
// 90000 regardless, so it stays above every other dialog.
inline constexpr int GAME_LAYER_DIALOG_ZORDER_TOP = 9999;
// Chat bubbles on the table view: above the seats and the thrown expressions (21), below the
// action panel (100).
inline constexpr int WAITZ = 50;

// ---- Quick-raise values (ours) -----------------------------------------------------------------

// The values a quick-raise slot can hold, stored as text. The markers must not read as numbers;
// the pot fractions are the fraction written as a number, in the shortest form that a number
// turned into text takes (at most 14 significant digits, no trailing zeros, no point for a whole
// number), so a custom percentage compares equal to the option it matches: a custom 50 % gives
// "0.5", which is ONE_OF_TWO. The thirds are written to the hundredth, the slider's step.
namespace CUSTOM_ADD_BET_VALUE {
inline constexpr const char* DEFAULT = "default";
inline constexpr const char* MIN_BET = "min_bet";
inline constexpr const char* ALLIN = "allin";
inline constexpr const char* ONE_OF_THREE = "0.33";
inline constexpr const char* ONE_OF_TWO = "0.5";
inline constexpr const char* TWO_OF_THREE = "0.67";
inline constexpr const char* THREE_OF_FOUR = "0.75";
inline constexpr const char* ONE_TIMES = "1";
inline constexpr const char* ONE_POINT_FIVE_TIMES = "1.5";
inline constexpr const char* SLIDER = "slider";
}  // namespace CUSTOM_ADD_BET_VALUE

// The range of a custom quick-raise value, whole percentages of the pot: a stored number inside
// it is read as that many hundredths. MIN lies above every pot fraction (1.5 at most), so no
// option is ever divided by 100; the range holds 50 (mapped onto ONE_OF_TWO) and 80 (where the
// slider opens), and MAX fits the four-character entry box.
inline constexpr int CUSTOM_ADD_BET_VALUE_MIN = 10;
inline constexpr int CUSTOM_ADD_BET_VALUE_MAX = 200;

// ---- Styles --------------------------------------------------------------------------------------

// The table and card styles are the resource tables' (res/Styles.h): they pick picture variants.
namespace GAME_TABLE_STYLE = rarov::GAME_TABLE_STYLE;
namespace GAME_POKER_STYLE = rarov::GAME_POKER_STYLE;

// Scale factors of card nodes (ours); the card art is 120 x 168.
namespace CARD_SCALE {
// Five board cards fill the board frame (430 wide), clear of the middle seats of a nine-seat table.
inline constexpr float BOARD = 0.68f;
// My hand lies across the bottom of the screen below my seat; lifted on my turn it grows a little.
inline constexpr float HAND = 0.8f;
inline constexpr float PUSH_UP = 0.84f;
inline constexpr float SHOW = 0.7f;
inline constexpr float RECORD_BOARD = 0.4f;
inline constexpr float RECORD_HAND = 0.4f;
inline constexpr float RISK_BOARD = 0.5f;  // eight to a row, 70 apart
inline constexpr float RISK_HAND = 0.5f;
}  // namespace CARD_SCALE

// ---- Table enumerations (ours unless noted) ----------------------------------------------------

// `content_type` of a chat message. The chat panel sends text as 2 and the emoji picker 0, the
// chat strip shows 1 as voice: those three are fixed.
namespace CHAT_CONTENT_TYPE {
inline constexpr int EXPRESSION = 0;
inline constexpr int NORMAL_VOICE = 1;
inline constexpr int TEXT = 2;
inline constexpr int TENCENT_GVOICE = 3;
}  // namespace CHAT_CONTENT_TYPE

// What the UI self-check compares with the model.
inline constexpr int CHECKUI_USERS = 1;
inline constexpr int CHECKUI_SHARE_CARDS = 2;
inline constexpr int CHECKUI_HANDCARDS = 3;
inline constexpr int CHECKUI_OTHER_HANDCARDS = 4;
inline constexpr int CHECKUI_CHIPS = 5;

// On which side of a chip its amount is written. A chip's default direction is 1 and must write
// to the right; the local seat passes the codes 1 and 4 to its stack as they are, and 4 is taken
// as the left.
inline constexpr int CHIP_DIRECTION_RIGHT = 1;
inline constexpr int CHIP_DIRECTION_LEFT = 4;

// Pre-select toggles: consecutive, each naming the widget "bnt_other_" + id and sent as the
// shortcut, so each lies above NO_EFFECT.
inline constexpr int AUTO_OPERATE_LOOK_OR_FOLD = 1;
inline constexpr int AUTO_OPERATE_FOLLOW = 2;
inline constexpr int AUTO_OPERATE_LOOK = 3;

// Action panel buttons: one run of consecutive ids, the four quick raises first (the panel walks
// the run and tells a quick raise by its id being at most QUICK_ADD_CHILD_FOUR).
inline constexpr int QUICK_ADD_CHILD_ONE = 1;
inline constexpr int QUICK_ADD_CHILD_TWO = 2;
inline constexpr int QUICK_ADD_CHILD_THREE = 3;
inline constexpr int QUICK_ADD_CHILD_FOUR = 4;
inline constexpr int OPERATE_FOLD = 5;
inline constexpr int OPERATE_LOOK = 6;
inline constexpr int OPERATE_FOLLOW = 7;
inline constexpr int OPERATE_ADD = 8;
inline constexpr int OPERATE_SURE = 9;
inline constexpr int OPERATE_ALLIN = 10;

// Action panel tip bars: consecutive indices, then the bar's two moves.
inline constexpr int OPERATE_TIPS_BAR_ONE = 1;
inline constexpr int OPERATE_TIPS_BAR_TWO = 2;
inline constexpr int OPERATE_TIPS_BAR_THREE = 3;
inline constexpr int OPERATE_TIPS_BAR_FOUR = 4;
inline constexpr int OPERATE_TIPS_BAR_FIVE = 5;
inline constexpr int OPERATE_TIPS_BAR_MOVE_UP = 6;
inline constexpr int OPERATE_TIPS_BAR_MOVE_DOWN = 7;

// A player's action tag as the server sends it in `tag_type`. Each equals the seat tag kind it
// maps to, so the wire value and the drawn tag are one number.
namespace PLAY_TAG_TYPE {
inline constexpr int NEW_BLIND = STATUS_NEW_BLIND;
inline constexpr int ADD = STATUS_ADD;
inline constexpr int ALLIN = STATUS_ALLIN;
inline constexpr int BET = STATUS_BET;
inline constexpr int BURIED = STATUS_BURIED;
inline constexpr int FOLLOW = STATUS_FOLLOW;
inline constexpr int GIVEUP = STATUS_GIVEUP;
inline constexpr int LOOK = STATUS_LOOK;
inline constexpr int SHOWCARDS = STATUS_SHOWCARDS;
inline constexpr int SHOWDOWN = STATUS_SHOWDOWN;
inline constexpr int STRADDLE = STATUS_STRADDLE;
}  // namespace PLAY_TAG_TYPE

// The desk status; 0 (absent) is a desk between hands.
inline namespace GameStatus {
inline constexpr int GAME_STATE_INGAME = 1;
inline constexpr int GAME_STATE_REST = 2;
inline constexpr int GAME_STATE_GLOBAL_WAIT = 3;
inline constexpr int GAME_STATE_FINAL_WAIT = 4;
inline constexpr int GAME_STATE_MERGE_WAIT = 5;
}  // namespace GameStatus

// The desk's settlement mode.
namespace SETTLE_STATUS {
inline constexpr int SETTLE_NOT = 0;
inline constexpr int SETTLE_PROTOCOL_POOL = 1;  // the pot divided by agreement
inline constexpr int SETTLE_MULTI_CARD = 2;     // the board run several times
}  // namespace SETTLE_STATUS

// The kind of an all-in decision and how it ended, as the server records them.
inline constexpr int RISK_TYPE_NONE = 0;
inline constexpr int RISK_TYPE_INSURANCE = 1;
inline constexpr int RISK_TYPE_DIVIDE = 2;
inline constexpr int RISK_TYPE_MULTI = 3;
inline constexpr int RISK_ACTION_TYPE_SELF_CANCEL = 1;
inline constexpr int RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL = 2;
inline constexpr int RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO = 3;

// Keep-my-seat state of a player; an absent field reads as not away.
namespace OCCUPY_STATUS {
inline constexpr int OCCUPY_NOT = 0;
inline constexpr int OCCUPY_APPLYING = 1;
inline constexpr int OCCUPY_ING = 2;
}  // namespace OCCUPY_STATUS

// A player's straddle record (`straddle` of the start push): why an offer is not the player's
// (`reason`), and the answer the server took (`setting`).
namespace STRADDLE_REASON {
inline constexpr int NONE = 0;
inline constexpr int OTHER_SEAT = 1;  // another seat decides on the straddle
}  // namespace STRADDLE_REASON
namespace STRADDLE_SETTING {
inline constexpr int NONE = 0;  // no answer: the time ran out
inline constexpr int STRADDLED = 1;
inline constexpr int PASSED = 2;
}  // namespace STRADDLE_SETTING

// How a newly seated player joins the play, sent as `novice_join_type`.
namespace NEW_HAND_STATUS {
inline constexpr int NEW_BLIND = 1;  // posts a blind at once
inline constexpr int BIG_BLIND = 2;  // waits for the big blind
}  // namespace NEW_HAND_STATUS

// The desk's shortcut action: a value above NO_EFFECT is a pre-selected action. NO_EFFECT is sent
// to clear a choice and lies above -1, what the desk reports when nothing is stored.
namespace SHORT_CUT_ACTION {
inline constexpr int NO_EFFECT = 0;
inline constexpr int NOT_VISABLE = -2;
}  // namespace SHORT_CUT_ACTION

// Reasons of a stand-up push.
namespace STANDUP_EVT_REASON {
inline constexpr int LACK_MONEY = 1;
inline constexpr int HANDS_LIMIT = 2;
inline constexpr int MTT_WAIT_REBUY = 3;
inline constexpr int MTT_WAIT_ADDON = 4;
}  // namespace STANDUP_EVT_REASON

// Tournament status, rising: from EVENT_STATUS_PLAYING up to but not including EVENT_STATUS_END
// the event is running.
namespace MTT_CONTEST_STATUS {
inline constexpr int EVENT_STATUS_WAIT_BEGIN = 1;
inline constexpr int EVENT_STATUS_ENTER = 2;
inline constexpr int EVENT_STATUS_PLAYING = 3;
inline constexpr int EVENT_STATUS_SYNC_PLAY = 4;
inline constexpr int EVENT_STATUS_MONEY = 5;
inline constexpr int EVENT_STATUS_FINAL = 6;
inline constexpr int EVENT_STATUS_END = 7;
}  // namespace MTT_CONTEST_STATUS

// A tournament player's operation in the user-operation push.
namespace MTT_USER_OP {
inline constexpr int JOIN = 1;
inline constexpr int EXIT = 2;
inline constexpr int LOSE = 3;
inline constexpr int REBUY = 4;
inline constexpr int ADDON = 5;
inline constexpr int REVIVE = 6;
inline constexpr int MERGE = 7;
inline constexpr int DEPART = 8;
}  // namespace MTT_USER_OP

// Rebuy and add-on kinds; the same numbers as the desk's `rebuy_addon_status` (1 rebuy, 2 add-on).
inline constexpr int MTT_REPURCHASE_TYPE = 1;
inline constexpr int MTT_INCRSPURCHASE_TYPE = 2;
// Their authorisation types ("string_authority_type" + the number is the kind's title).
inline constexpr int MTT_REPURCHASE_AUTH_TYPE = 2;
inline constexpr int MTT_INCRSPURCHASE_AUTH_TYPE = 3;
// The `exchanged` of a purchase reply: chips now or at the next level; 0 shows nothing.
inline constexpr int AUTH_EXCHANGED_NOW = 1;
inline constexpr int AUTH_EXCHANGED_NEXT = 2;

// `is_official` of a tournament.
namespace EVENT_TYPE {
inline constexpr int PLAYER = 0;  // run by a player
}  // namespace EVENT_TYPE

// Results of the host's voice recording, as the host bridge defines them.
namespace RECORD_VOICE_CODE = ::rarov::HOST_RECORD_VOICE_CODE;

// The longest voice recording in seconds, the duration the recorder is asked for.
inline constexpr int MAX_VOICE_RECORD_TIME = 60;

// Ascending limits in ms of the speed probe's time; OUT is the probe's 5-second time-out.
namespace NETWODK_SPEED_TIME {
inline constexpr int FAST = 100;
inline constexpr int COMMON = 300;
inline constexpr int SLOW = 800;
inline constexpr int OUT = 5000;
}  // namespace NETWODK_SPEED_TIME

// Network quality on the status bar; the number of its signal picture ("img_wifi_signals_" + n).
namespace NETWODK_STATUS {
inline constexpr int STRONG = 4;
inline constexpr int COMMON = 3;
inline constexpr int WEAK = 2;
inline constexpr int BAD = 1;
}  // namespace NETWODK_STATUS

// Direction of a swipe on the table.
namespace UIPULL_DIRECTION {
inline constexpr int UP = 1;
inline constexpr int LEFT = 2;
inline constexpr int RIGHT = 3;
}  // namespace UIPULL_DIRECTION

// Room settings that mean buying chips, or entering, needs the owner's approval (stored 1 = on).
inline constexpr int GAME_NEED_BUYIN_AUTHORITY = 1;
inline constexpr int GAME_NEED_ENTER_AUTHORITY = 1;

// Chip looks: the same numbers as a bet's `size_blind` (1 small blind, 2 big blind).
inline constexpr int GAME_START_CHIPS_NORMAL = 0;
inline constexpr int GAME_START_CHIPS_SB = 1;
inline constexpr int GAME_START_CHIPS_BB = 2;

// The `timeout` mark with which the action panel's own timer checks or folds for the player; a
// request without the mark sends 0.
inline constexpr int TIME_OUT = 1;

// The host's language codes.
inline constexpr const char* ENGLISH = "en";
inline constexpr const char* INDONESIA = "id";

// Game types compared with the desk's by the settings dialog (which offers waiting for the big
// blind only on GAME_TYPE_NORMAL) and by the table view. GAME_TYPE_NORMAL is the ordinary friend
// room, so the ordinary table offers the choice; GAME_TYPE_NORMAL_HALL is a type this server
// never sends.
inline constexpr int GAME_TYPE_NORMAL = GAME_TYPE_UNION_HALL;
inline constexpr int GAME_TYPE_NORMAL_HALL = 1;

}  // namespace rarov::GameConstants
