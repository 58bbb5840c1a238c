// Arguments of the table's bus events: what the seats, widgets, dialogs and side panels raise for
// the table controller, and what the table raises for its sub-controllers. One small struct per
// event kind. Places on screen travel as `SeatPlace`, never as seat ids: the controller converts a
// place once, where the player tapped.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/Seat.h"
#include "eng/Math.h"

namespace eng {
class Node;
}

namespace google::protobuf {
class Message;
}

namespace rarov {

struct NetReply;
namespace cache {
struct DeskUserInfo;
}

// ---- Voice and chat ------------------------------------------------------------------------------

// BROADCASTING_PLAYING_VOICE: a clip of this player starts; `duration` is its seconds plus 1.
struct PlayingVoiceArgs {
    std::int64_t uin = 0;
    double duration = 0;
};

// An item of the chat strip beside the table: a chat message of a player who is not seated
// (content type 0 expression or emoji, 2 text) or a voice notice (1; `isClean` when playback
// stopped). GAME_PLAYING_VOICE_NOTIFY carries the voice notices.
struct ChatNoticeArgs {
    int content_type = 0;
    std::optional<std::string> nick{};
    std::optional<std::int64_t> op_uin{};
    std::optional<std::string> content{};
    std::optional<std::string> fromopenid{};
    std::optional<double> duration{};
    bool isClean = false;
};

// NET_CHAT_REQ: sent to the server as it stands.
struct ChatReqArgs {
    int content_type = 0;
    std::string content;
};

// ---- Side panels ---------------------------------------------------------------------------------

// OPEN_VIEW_PROFIT_IN_DESK: from the statistics button with `show_countdown`, from a swipe without.
struct OpenProfitInDeskArgs {
    bool show_countdown = false;
};

// OPEN_VIEW_CHAT_IN_DESK: the chat panel, optionally with a player's nick to mention.
struct OpenChatInDeskArgs {
    std::optional<std::string> nick{};
};

// ---- Player requests -----------------------------------------------------------------------------

// NET_FOLLOW_REQ: the chips to add now (0 checks) and the turn timer's mark (`TIME_OUT`).
struct FollowReqArgs {
    std::optional<std::int64_t> chips{};
    std::optional<int> timeout{};
};

// NET_GIVEUP_REQ.
struct GiveUpReqArgs {
    std::optional<int> timeout{};
};

// SHOW_CARDS_REQ: 1-based hand-card position to card code, for the marked cards only.
struct ShowCardsReqArgs {
    std::map<int, int> cards;
};

// CHECK_CHIP_TO_SET_DOWN: the empty place the player tapped.
struct CheckChipToSetDownArgs {
    std::optional<SeatPlace> index{};
};

// GAME_USER_RETURN_INDEX: sit down at a place with these chips (none: the room's minimum carry).
// `seat` is the server seat of the place, taken when the player tapped it; the sit-down sends it,
// so a place that moved under the player before the chips check answered still names the seat
// the player chose.
struct UserReturnIndexArgs {
    std::optional<SeatPlace> index{};
    std::optional<std::int64_t> chips{};
    std::optional<SeatId> seat{};
};

// NET_EXCAHNGE_CHIPS_REQ: buying chips; `seat_id` is a place on screen.
struct ExchangeChipsReqArgs {
    std::optional<std::int64_t> exchange_chips{};
    std::optional<int> action{};
    std::optional<int> immediately{};
    std::optional<SeatPlace> seat_id{};
};

// GAME_MENU_ACTION: "exit" (with `send`, through the server) or "stand".
struct MenuActionArgs {
    std::string type;
    bool send = false;
};

// NET_EXIT_REQ: the exit request; the reply goes to `callback`.
struct ExitReqArgs {
    std::function<void(const NetReply&)> callback{};
};

// SET_STRADDLE_REQ: the answer to a straddle offer, 1 straddle, 0 let it pass.
struct SetStraddleReqArgs {
    int straddle = 0;
};

// OCCUPY_SEAT_REQ: 1 leave the seat for a while, 0 come back.
struct OccupySeatReqArgs {
    std::optional<int> action{};
};

// CHOSE_IS_NEW_HAND_BLIND: how a newcomer joins (`NEW_HAND_STATUS`).
struct NewHandBlindArgs {
    std::optional<int> handtype{};
};

// ---- Table notices -------------------------------------------------------------------------------

// GAME_CHANGE_BUTTON_STATUS: a seat's turn timer started; seconds used and the turn's length.
struct ChangeButtonStatusArgs {
    std::optional<std::int64_t> uin{};
    double time = 0;
    double totalTime = 0;
};

// RESET_DESK_LEFTTIME: the room's time left, in seconds.
struct DeskLeftTimeArgs {
    std::int64_t seconds = 0;
};

// HOUSEHOLDER_SET_GAME_LEFTTIME: the room clock's text, for the dialogs that show it.
struct GameLeftTimeTextArgs {
    std::string text;
};

// MUTIDESK_BATCH_RESULT_NOTIFY: the last card of a run has been laid out.
struct BatchResultArgs {
    std::weak_ptr<eng::Node> card{};
};

// DESKCARD_FORMATION_NOTIFY: a board card (1-based) starts to turn.
struct DeskCardFormationArgs {
    int index = 0;
};

// GAME_WIFI_SIGNALS_CHANGE_NOTIFY.
struct WifiSignalArgs {
    std::optional<int> status{};
};

// GAME_ACTION_LAST_TIME_UPDATE: an action of the view ("collect_chips") lasts less by this much.
struct ActionLastTimeArgs {
    std::string name;
    double minusTime = 0;
};

// SET_BTN_EANBLE_WHEN_RISK: the table's buttons and seats take touches or not.
struct BtnEnableWhenRiskArgs {
    bool enabled = true;
};

// RESET_REMARK_NAME: the player whose remark name changed.
struct RemarkNameArgs {
    std::optional<std::int64_t> uin{};
};

// UPDATE_GAME_PROMPT_MID: the middle prompt box. With `isshowdelay`, `delaytime` counts down
// behind the text; without it, the box hides itself after `delaytime` seconds. `setsize` sets the
// text's font size to 22.
struct PromptMidArgs {
    std::string content;
    std::optional<double> delaytime{};
    bool isshowdelay = false;
    bool setsize = false;
};

// UPDATE_GAME_PROMPT_TOP: a short notice of the tournament modes, handed to the marquee;
// `nick` is the sender shown (the system's name when absent), `times` the passes asked for (2
// when absent). `delaytime` is accepted and not used.
struct PromptTopArgs {
    std::string content;
    std::optional<std::string> nick{};
    std::optional<int> times{};
    std::optional<double> delaytime{};
};

// ---- Dialogs ---------------------------------------------------------------------------------------

// OPEN_VIEW_DIALOG: a dialog by name; `data` is the dialog's own record (below) or empty.
// `zorder` is applied up to GAME_LAYER_DIALOG_ZORDER_TOP; `jsonFile` names the layout of a dialog
// class that has none of its own; `bgColor` dims the table behind the dialog (black at alpha 51
// when absent); `remainTime` is the room clock's text for the room settings dialog.
struct DialogOpenParams {
    std::string name;
    std::any data{};
    std::optional<int> zorder{};
    std::optional<std::string> jsonFile{};
    std::optional<eng::Color4B> bgColor{};
    std::optional<std::string> remainTime{};
};

// The data of "supply" and "customerService": the place the player chose, when there is one.
struct SeatDialogData {
    std::optional<SeatPlace> seatId{};
};

// The data of "mygamer" and "othergamer": whose player card.
struct PlayerCardData {
    std::optional<std::int64_t> uin{};
    std::optional<std::string> openid{};
};

// The data of "simpleTipsDialog", the shared confirm box. Absent texts keep the box's own: the
// notice title, the layout's message, "Cancel" and "OK". `isOpen` titles OK "Open" over
// `strRightBtn`; `is_only` hides Cancel and centres OK; `is_model` closes the box only by its
// buttons. Each callback runs before the box closes.
struct SimpleTipsData {
    std::optional<std::string> title{};
    std::optional<std::string> content{};
    std::function<void()> sureCb{};
    std::function<void()> cancelCb{};
    bool is_only = false;
    std::optional<std::string> strLeftBtn{};
    std::optional<std::string> strRightBtn{};
    bool isOpen = false;
    bool is_model = false;
};

// The data of "sng_settle", the sit-and-go result dialog: my final place. The result checks open
// it modal, so that only its buttons close it.
struct SngSettleData {
    std::optional<int> rank{};
    bool is_model = true;
};

// The data of "vokadmin": one member's permission flags (1 granted), from the server's reply or,
// when the request failed, from the last reply kept for that member.
struct VokAdminData {
    std::optional<std::string> openid{};
    std::optional<int> chat{};
    std::optional<int> sit{};
    std::optional<int> enter{};
};

// The data of "remark_set": whose remark, as the player card hands it over.
struct RemarkSetData {
    std::optional<std::string> friend_id{};  // the player's openid
    std::optional<std::int64_t> uin{};
    std::optional<std::string> remark_name{};
    std::optional<std::string> remark_desc{};
    std::optional<std::int64_t> group_id{};
};

// UPDATE_USERINFO_NICK: the remark the host stored, for the open player card of `uin`.
struct RemarkNickArgs {
    std::optional<std::string> remark_desc{};
    std::optional<std::string> remark_name{};
    std::optional<std::int64_t> uin{};
};

// INSERT_AUDIO_VOICE: a fetched clip put at place `npos` (1 = next) of the table's voice queue;
// `bolBreak` stops the clip that plays.
struct VoiceClip {
    bool broadcasting = false;
    std::optional<std::int64_t> uin{};
    std::string duration;
    std::string uuid;
    std::string file;
};
struct InsertVoiceArgs {
    bool bolBreak = false;
    int npos = 1;
    VoiceClip voice;
};

// REMOVE_VIEW_DIALOG: a dialog by name, or "all".
struct RemoveDialogArgs {
    std::string name;
};

// REFRESH_VIEW_DIALOG: `cb` runs with the open dialog of that name.
struct RefreshDialogArgs {
    std::string name;
    std::function<void(eng::Node& dialog)> cb{};
};

// The data of "straddle": my straddle record and the seconds the table waits for the straddle.
struct StraddleDialogData {
    std::optional<int> available{};
    std::optional<int> reason{};
    std::optional<int> setting{};
    std::optional<std::int64_t> amount{};
    int delayTime = 3;
};

// The data of "mtt_purchase", the tournament's rebuy or add-on window: the kind
// (MTT_REPURCHASE_TYPE or MTT_INCRSPURCHASE_TYPE), whether it opened by itself, and the seconds
// an automatic window stays.
struct MttPurchaseData {
    std::optional<int> purchaseType{};
    bool isAuto = false;
    std::optional<int> time{};
};

// ---- Insurance -----------------------------------------------------------------------------------

// NO_NEED_BUY_INSURANCE_CHECK: the board shows 3 (before the turn) or 4 cards (before the
// river); `data` is the board push that brought them, when there is one.
struct NoNeedBuyInsuranceArgs {
    int index = 0;
    std::shared_ptr<const google::protobuf::Message> data{};
};

// GET_SUPPLY_CHIPS_INFO: the supply information for the dialog that asks: 1 "supply",
// 2 "customerService"; any other flag (or none) uses the reply nowhere.
struct SupplyChipsInfoArgs {
    std::optional<int> flag{};
};

// NET_SETTING_DESK_REQ: the room's new settings, sent as they are; absent fields are not sent.
struct SettingDeskReqArgs {
    std::optional<std::int64_t> carry_min{};
    std::optional<std::int64_t> carry_max{};
    std::optional<int> buy_type{};
    std::optional<std::int64_t> buy_gold{};
    std::optional<std::int64_t> cost_diamond{};
    std::optional<bool> need_buyin_authority{};
    std::optional<bool> need_enter_authority{};
};

// GET_ONEUSER_PERMS_REQ: one member's permissions, by openid.
struct OneUserPermsReqArgs {
    std::optional<std::string> openid{};
};

// INTERACT_PHIZ_REQ: throw a paid expression (1 to 10) at a player.
struct InteractPhizReqArgs {
    std::optional<std::int64_t> to_uin{};
    std::optional<int> expression_id{};
};

// SHOW_RISKCONTROLE_LAYER and REMOVE_RISKCONTROLE_LAYER: what opens or closes an insurance layer.
// Opening needs the layer's name ("RiskBuyInsurance", "RiskMultipleCard", "RiskMultipleSure",
// "RiskTips", "RiskMain"); closing without a name closes every layer. The layer host hands the
// record to the new layer, having written the countdown's seconds left into `leftTime`.
struct RiskLayerParams {
    std::optional<std::string> name{};
    // Seconds left on the running countdown: the first value the layer shows.
    std::optional<int> leftTime{};
    // A decision panel as a read-only copy for a player who is not the leader.
    bool isInVisible = false;
    // The tip's kind (`MAIN` when absent) and, with `MAIN`, what the leader is doing ("main",
    // "insurance", "multicard", "protocol").
    std::optional<int> type{};
    std::optional<std::string> lbltype{};
    // With a multi-run tip: the number of runs.
    std::optional<int> multicardcount{};
    // A claim (pay-out tip): the claim, its street, the deduction and the pot; a run's result:
    // the run's pot share.
    std::int64_t gold = 0;
    std::optional<int> insurancetype{};
    std::int64_t deductgold = 0;
    std::int64_t potchips = 0;
    // A run's result: its number, its winner count and one winner's nick, head and sex.
    std::optional<int> givecard_count{};
    std::optional<int> winersnum{};
    std::optional<std::string> onenick{};
    std::optional<std::string> oneportrait{};
    std::optional<int> onesex{};
    // Carried by some openers: the purchase and multi-run panels (`isClick`), the multi-run
    // panel (`isModel`), a run's result (`nick` of its winners, `isequal` when the pot was split).
    bool isClick = false;
    bool isModel = false;
    std::optional<std::string> nick{};
    std::optional<bool> isequal{};
    std::optional<std::string> tipscontent{};
};

// What the controller hands the action panel and the pre-select toggles on each turn.
// Built from my hand record at the moment of the turn event; `args` only for my own turn.
struct TurnButtonArgs {
    struct MyTurn {
        double time = 0;
        double totalTime = 0;
        std::int64_t roundbet = 0;
        std::int64_t roundchip = 0;
    };
    std::int64_t minbet = 0;
    std::int64_t maxbet = 0;
    std::int64_t dftbet = 0;
    std::shared_ptr<cache::DeskUserInfo> u;
    std::int64_t differenceBet = 0;
    int canAddBet = 1;
    std::optional<MyTurn> args;
};

}  // namespace rarov
