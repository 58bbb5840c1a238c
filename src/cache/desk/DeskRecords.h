// The records the desk model keeps: players, my hand, pots and results, the room's settings and
// configuration, and the insurance records. Members keep the server's field names; an absent
// member is one the server did not send. The model hands these out as shared objects, and a few
// callers change them in place (pots marked as paid, my hand's status at the end of a hand).
#pragma once

#include "common/Seat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rarov::cache {

using Cards = std::vector<int>;

// A player's best hand on one extra run of a several-runs result.
struct UserMultiCards {
    Cards max_cards;
    Cards max_share_cards;
    Cards max_hand_cards;
    std::optional<int> max_cards_formation;
};

// One player of the table, kept by uin for as long as the model lives.
struct DeskUserInfo {
    std::optional<std::int64_t> uin;
    std::optional<std::string> openid;
    std::optional<std::string> nick;
    std::optional<int> sex;
    std::optional<std::string> portrait;
    std::optional<int> status;
    std::optional<std::int64_t> gold;
    std::optional<std::int64_t> chips;
    std::optional<std::int64_t> round_chips;
    std::optional<int> size_blind;
    std::optional<std::int64_t> bet_chips;
    std::optional<int> bet_type;
    std::optional<SeatId> seatid;
    std::optional<int> beauty;
    std::optional<int> b_rank;
    std::optional<int> checked;
    std::optional<int> decoration;
    std::optional<int> vip_days;
    std::optional<int> hiding;
    std::optional<int> is_master;
    std::optional<int> occupy_time;
    std::optional<int> occupy_status;
    std::optional<int> call_time_using;
    std::optional<int> call_time_count;
    std::optional<bool> auto_play;
    std::optional<bool> in_desk;
    std::optional<int> game_rank;
    std::optional<int> is_novice;
    // Hole cards in order; a face-down card is -1.
    Cards cards;
    Cards max_cards;
    std::optional<int> max_cards_formation;
    std::vector<UserMultiCards> multi_cards;
};
using DeskUserPtr = std::shared_ptr<DeskUserInfo>;

// My own hand. The model keeps one record for its whole life and only rewrites its fields.
struct PlayInfo {
    Cards cards;
    Cards max_hand_cards;
    Cards max_share_cards;
    std::optional<int> max_cards_formation;
    std::optional<std::int64_t> min_bet;
    std::optional<std::int64_t> max_bet;
    std::optional<std::int64_t> dft_improve_bet;
    std::optional<std::int64_t> round_bet_chips;
    std::optional<int> show_cards;
    std::optional<std::int64_t> chips;
    std::optional<std::int64_t> round_chips;
    std::optional<int> status;
    std::optional<int> occupy_time;
    std::optional<int> occupy_status;
    std::optional<int> call_time_using;
    std::optional<int> call_time_count;
    std::optional<std::string> openid;
    std::optional<std::int64_t> card_amount;
    std::optional<int> is_novice;
    std::optional<int> can_add_chips;
    std::optional<std::int64_t> max_round_chips_delt;
    std::optional<int> shortcut;
};

// A pot and the uins sharing it.
struct ChipsDetail {
    std::optional<std::int64_t> chips;
    std::vector<std::int64_t> users;
};
using ChipsDetailPtr = std::shared_ptr<ChipsDetail>;

struct UinChips {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> chips;
};

// A pot of the last result. The chip heaps mark it paid (`hasBilling`) and drop settle rows as
// the chips fly.
struct ResultPot {
    std::optional<std::int64_t> chips;
    std::vector<UinChips> settle;
    bool hasBilling = false;
};
using ResultPotPtr = std::shared_ptr<ResultPot>;

// The first two cards of one extra run of the board.
struct MultiCards {
    std::optional<int> card1;
    std::optional<int> card2;
};

struct PlayerTag {
    std::optional<std::int64_t> uin;
    std::optional<int> tag_type;
};

// Uncalled chips handed back to one player; all absent when there are none.
struct InvalidPool {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> invalid_chips;
    std::optional<std::int64_t> remain_chips;
};

struct StraddleInfo {
    std::optional<int> available;
    std::optional<int> reason;
    std::optional<int> setting;
    std::optional<std::int64_t> amount;
};

// The friend room's settings (`cm_data`), replaced whole by every message that carries them.
struct CustomizeInfo {
    std::optional<std::string> name;
    std::optional<std::int64_t> must_spend;
    std::optional<std::int64_t> last_time;
    std::optional<std::int64_t> remain_time;
    std::optional<std::string> password;
    std::optional<std::int64_t> master_uin;
    std::optional<std::string> master_name;
    std::optional<std::int64_t> begin_time;
    std::optional<int> is_paused;
    std::optional<int> is_ready;
};
using CustomizeInfoPtr = std::shared_ptr<CustomizeInfo>;

// The room configuration of an ordinary or Omaha table. The tournament kinds keep records of
// their own shape and derive them from this one, so `getRoomInfo` serves every kind.
struct RoomConfig {
    virtual ~RoomConfig() = default;
    std::optional<std::int64_t> carry_base_min;
    std::optional<std::int64_t> carry_base_max;
    std::optional<std::int64_t> small_blind;
    std::optional<std::int64_t> big_blind;
    std::optional<int> seat_limit;
    std::optional<double> service_rate;
    std::optional<std::int64_t> show_rest_card_gold;
    std::optional<std::int64_t> show_rest_card_diamond;
    std::optional<int> rest_cost_type;
    std::optional<std::int64_t> delay_cost_card;
    std::optional<std::int64_t> delay_cost_diamond;
    std::vector<std::int64_t> call_time_gold_list;
    std::vector<std::int64_t> call_time_diamond_list;
    std::vector<std::int64_t> buyin_list;
    std::vector<std::int64_t> carry_min_conf;
    std::vector<std::int64_t> carry_max_conf;
};
using RoomConfigPtr = std::shared_ptr<RoomConfig>;

struct InsuranceSheetRow {
    std::optional<int> outs_num;
    std::optional<double> claim_odds;
    std::optional<int> game_type;
};

struct DeskDelaySheetRow {
    std::optional<int> delay_type;
    std::optional<int> delay_hours;
    std::optional<int> multi_small_blind;
};

struct CardsFormationRow {
    std::optional<int> share_cards_num;
    std::optional<int> cards_formation;
};

// What the rest-of-board notice showed me.
struct LeftCardsUser {
    std::optional<std::int64_t> uin;
    std::optional<SeatId> seatid;
    std::vector<CardsFormationRow> formations;
    Cards cards;
};
struct LeftCardsInfo {
    Cards share_cards;
    std::optional<std::int64_t> uin;
    std::vector<LeftCardsUser> user_cards;
};
using LeftCardsInfoPtr = std::shared_ptr<LeftCardsInfo>;

struct ClaimRow {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> claim_gold;
    std::optional<std::int64_t> order_id;
    std::optional<std::int64_t> withdraw;
    std::optional<std::int64_t> deduct_gold;
    std::optional<int> insurance_round;
    std::optional<std::int64_t> pot_chips;
};

// One player in an all-in decision.
struct RiskPlayer {
    std::optional<std::int64_t> uin;
    std::optional<std::string> nick;
    std::optional<SeatId> seatid;
    std::optional<int> outs_num;
    std::optional<std::string> portrait;
    std::optional<int> sex;
    Cards cards;
};

// The current all-in offer.
struct RiskNormalInfo {
    std::optional<std::int64_t> order_id;
    std::optional<double> outs_probability;
    std::optional<double> claim_odds;
    std::optional<std::int64_t> max_buy_gold;
    std::optional<std::int64_t> dengli_buy_gold;
    std::optional<std::int64_t> baoben_buy_gold;
    std::optional<std::int64_t> min_buy_gold;
    std::optional<int> delay_time;
    std::optional<std::int64_t> pool_gold;
    std::optional<std::int64_t> bet_chips;
    std::optional<int> buy_all_outs;
    std::optional<int> can_divide;
    std::optional<int> can_multi_card;
    std::optional<std::int64_t> ahead_uid;
    std::optional<std::int64_t> delay_money;
    std::optional<int> delay_left_count;
    std::optional<int> divide_count;
    std::optional<int> risk_type;
    std::optional<int> resume_timer;
    // `delay_left_count` as the offer gave it.
    std::optional<int> totalDelayTime;
    std::vector<std::int64_t> pot_chips_list;
    Cards outs_cards_list;
    Cards equal_outs_list;
    // The outs that are not tying outs, in `outs_cards_list` order.
    Cards only_Out_list;
    std::vector<RiskPlayer> user;
    std::optional<std::string> ahead_mynick;
    std::optional<std::string> ahead_portrait;
    std::optional<int> ahead_sex;
};
using RiskNormalInfoPtr = std::shared_ptr<RiskNormalInfo>;

// A proposal to divide the pot or run the board several times.
struct ProtocolPollInfo {
    std::optional<int> type;
    std::optional<int> divide_count;
    std::optional<int> multicard_count;
    std::optional<std::int64_t> ahead_uin;
    std::optional<int> timer;
    std::optional<std::int64_t> pool_gold;
    std::optional<std::int64_t> order_id;
    std::optional<int> enable_confirm_multicard;
    std::vector<std::int64_t> pot_gold;
};
using ProtocolPollInfoPtr = std::shared_ptr<ProtocolPollInfo>;

// The leader's live selection, relayed to every player.
struct InsuranceActionInfo {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> order_gold;
    std::optional<int> bought;
    std::optional<int> has_next;
    std::optional<std::int64_t> order_id;
    std::optional<int> finished;
    std::optional<int> be_canceled;
    std::optional<int> left_time;
    std::optional<int> payout_money;
    std::optional<int> type;
    std::optional<int> multicard_count;
    std::optional<int> divide_count;
    std::optional<std::int64_t> payout_money64;
    Cards cardlist;
    std::vector<std::int64_t> pot_gold;
};
using InsuranceActionInfoPtr = std::shared_ptr<InsuranceActionInfo>;

// The result of an insurance purchase.
struct BuyInsuranceInfo {
    std::optional<std::int64_t> uin;
    std::optional<std::int64_t> order_gold;
    std::optional<int> bought;
    std::optional<int> has_next;
    std::optional<std::int64_t> order_id;
    std::optional<int> finished;
    std::optional<int> be_canceled;
    std::optional<int> left_time;
    std::optional<int> payout_money;
    std::optional<std::int64_t> payout_money64;
    Cards buy_cards;
};
using BuyInsuranceInfoPtr = std::shared_ptr<BuyInsuranceInfo>;

// The client's check text of the model, before it is written out.
struct MD5CheckContent {
    struct User {
        std::int64_t uin = 0;
        std::optional<SeatId> seatid;
        std::optional<int> status;
        std::optional<std::int64_t> chips;
    };
    // Each part is absent when the command does not check it.
    std::optional<std::vector<User>> users;
    std::optional<Cards> shareCards;
    bool checkTotal = false;
    std::optional<std::int64_t> totalChips;
};

}  // namespace rarov::cache
