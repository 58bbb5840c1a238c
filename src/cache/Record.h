// The hand history of the current table: pages of one hand each in two lists (every hand of the
// table, and the hands I played), a bounded few of each kept by hand index from 1 (the oldest)
// and asked for again when let go; the hand counts of both lists, the favourite counters, the
// page each list has selected, and the all-in detail of one recorded hand. A passive store: controllers and the hand-record panel write it from messages
// with return code 0; it empties its pages itself when the table or the player changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/Pb.h"

namespace rarov {

// One extra run of the board.
struct RecordRun {
    std::vector<int> share_card;
};

// One player of a recorded hand. Card lists keep the reply's order; -1 is a face-down card.
struct RecordRow {
    std::optional<std::int64_t> uin;
    std::optional<std::string> portrait;
    std::optional<int> sex;
    std::optional<std::string> nick;
    std::optional<std::int64_t> win;  // the reply's win_chips
    std::optional<int> max;           // the reply's max_cards_formation
    std::optional<int> status;
    std::optional<std::int64_t> insurancenum;  // the reply's insurance_num: positive won, negative paid
    std::optional<std::int64_t> netwin;        // the reply's chips: net result of the hand
    std::optional<std::string> openid;
    std::optional<int> tag_type;
    std::vector<int> cards;      // the reply's hold_cards
    std::vector<int> showcards;  // the reply's show_cards
    std::vector<int> share_cards;
    std::vector<RecordRun> multi_share_cards;
};

struct RecordPage {
    std::vector<RecordRow> record_list;
    std::optional<std::int64_t> op_uin;
    std::optional<std::int64_t> hand_id;
    std::optional<std::vector<int>> rest_cards;  // only when the reply holds at least one
    std::optional<std::int64_t> insurance_num_one;
    int is_collected = 0;          // 1: one of my favourites
    std::optional<int> risk_deal;  // 0 or absent: no all-in decision in the hand
};

struct RiskDetailUser {
    std::optional<std::string> openid;
    std::optional<std::string> nick;  // the reply's nick_name
    std::vector<int> cards;
};

struct RiskDetailDivideSettle {
    std::optional<double> divide_ratio;  // percent of the player ahead
    std::optional<std::int64_t> ahead_chips;
    std::optional<std::int64_t> behind_chips;
};

struct RiskDetailMultiSettle {
    std::optional<std::int64_t> ahead_chips;
    std::optional<std::int64_t> behind_chips;
    std::vector<int> multi_share_cards;  // the run's cards that are not on the common board
};

// One decision round of a recorded hand, in the insurance form or in the divide and multi-run
// form; the members of the other form stay empty.
struct RiskDetailRound {
    std::optional<int> risk_round;  // 1 after the flop, 2 after the turn
    std::optional<int> risk_type;
    std::optional<int> action_type;
    std::optional<std::string> ahead_openid;
    std::optional<std::string> behind_openid;
    std::optional<std::int64_t> pool_gold;

    // Insurance form.
    std::optional<std::int64_t> order_gold;
    std::optional<std::int64_t> claim_gold;
    std::optional<std::int64_t> system_back;
    std::vector<int> system_back_cards;
    std::optional<std::int64_t> back_claim_gold;
    std::optional<bool> is_bomb;
    std::optional<int> bomb_type;
    std::optional<std::int64_t> deduct_gold;
    std::vector<int> equal_outs_list;      // cards with which the player ahead would tie
    std::vector<int> outs_cards_list;      // cards with which he would lose, ties left out
    int outs_count = 0;                    // both lists together
    std::vector<int> buy_outs_cards_list;  // bought cards of outs_cards_list
    std::vector<int> buy_equal_outs_list;  // bought cards of equal_outs_list

    // Divide and multi-run form.
    std::optional<double> ahead_win_prob;
    std::optional<double> behind_win_prob;
    std::optional<RiskDetailDivideSettle> divide_settle;
    std::vector<RiskDetailMultiSettle> multi_settle;
    int multi_count = 0;
};

class Record {
public:
    static constexpr const char* TAG = "Record";
    static constexpr int deskRecordType = 0;  // every hand of the table
    static constexpr int myRecordType = 1;    // the hands I played
    // Pages kept of each list: the latest hands and those looked at last. A page let go is asked
    // for again; a table that plays on for hours would otherwise keep every hand it dealt.
    static constexpr std::size_t kMaxPages = 16;

    using PagePtr = std::shared_ptr<const RecordPage>;

    // Written by the operations below only.
    std::optional<std::int64_t> desk_id;
    std::optional<std::int64_t> op_uin;
    std::optional<std::int64_t> desk_hands_count;
    std::optional<std::int64_t> my_hands_count;
    std::optional<std::int64_t> collect_count;
    std::optional<std::int64_t> collect_limit;
    std::optional<int> currentSelectedType;
    std::optional<std::int64_t> deskRecordSelIndex;
    std::optional<std::int64_t> myRecordSelIndex;

    // My own enter push: deskid, op_uin, hands_index, collect_count, collect_limit, my_hands_count.
    void updateWithEnterDesk(const pb::Message* msg);
    // The new-hand counter push: desk_id, hands_index, my_hands_count.
    void updateWithDeskHandsIndex(const pb::Message* msg);
    // Stores a record reply as page `index` of the type's list, unless that page is cached
    // already; gives the cached or new page when `wantPage` is set. Beyond kMaxPages the page
    // used longest ago goes, never the list's selected one.
    PagePtr updateWithData(const pb::Message* msg, bool wantPage, int type, std::optional<std::int64_t> index);
    // The favourite reply for the hand `handId`: counters, and the mark on every cached page of
    // the hand. Gives that page of the current list, or null.
    PagePtr updateWithOperCollect(const pb::Message* msg, std::optional<std::int64_t> handId);

    PagePtr getDataByIndex(std::optional<std::int64_t> index, int type) const;
    PagePtr getPageByIdAndType(std::optional<std::int64_t> handId, int type) const;
    std::int64_t getPageCountByType(int type) const;
    // The pages held of the type's list.
    std::size_t getCachedPageCount(int type) const { return pagesOf(type).byIndex.size(); }

    // The current type (1 only when the current type is 1) and its selected index.
    std::pair<int, std::optional<std::int64_t>> getCurSelTypeAndIndex() const;
    void setCurSelTypeAndIndex(int type, std::optional<std::int64_t> index = std::nullopt);
    std::optional<std::int64_t> getSelIndexByType(std::optional<int> type) const;
    void setSelIndexByType(std::optional<std::int64_t> index, std::optional<int> type);

    // Forgets the pages, the table, the player and the selection; the counters and the
    // all-in detail stay.
    void clearAll();

    // Rebuilds the all-in detail from its reply; an absent reply leaves it empty.
    void updateRiskDetailData(const pb::Message* msg);
    const std::vector<RiskDetailUser>& getRiskUsers() const { return risk_users; }
    const std::map<int, RiskDetailRound>& getRiskDetailData() const { return risk_details_data; }
    const std::vector<int>& getRiskDetailShareCards() const { return share_cards; }
    // That player, or a placeholder with an empty nick, an empty openid and no cards.
    const RiskDetailUser& getRiskUserByOpendId(std::string_view openid) const;
    int getRiskType() const;
    int getFirstRiskType() const;
    int getSecondRiskType() const;
    bool isRiskTypeSame() const;
    static bool hasBuyCardsCurRound(const RiskDetailRound& round);
    static bool hasFindCard(int card, const std::vector<int>& list);

private:
    struct Slot {
        std::shared_ptr<RecordPage> page;
        mutable std::uint64_t used = 0;  // the list's clock when the page was stored or read
    };
    struct Pages {
        std::map<std::int64_t, Slot> byIndex;
        std::unordered_map<std::int64_t, std::shared_ptr<RecordPage>> byHandId;
        mutable std::uint64_t clock = 0;
        void touch(const Slot& slot) const { slot.used = ++clock; }
        // Lets the pages used longest ago go until kMaxPages are left; `keep` stays.
        void trim(std::optional<std::int64_t> keep);
        void clear() {
            byIndex.clear();
            byHandId.clear();
        }
    };
    static bool isMine(int type) { return type == myRecordType; }
    Pages& pagesOf(int type) { return isMine(type) ? myModel : deskModel; }
    const Pages& pagesOf(int type) const { return isMine(type) ? myModel : deskModel; }

    Pages deskModel;
    Pages myModel;

    std::vector<RiskDetailUser> risk_users;
    std::map<int, RiskDetailRound> risk_details_data;
    std::vector<int> share_cards;
    std::optional<int> first_risk_type;
    std::optional<int> second_risk_type;
};

}  // namespace rarov
