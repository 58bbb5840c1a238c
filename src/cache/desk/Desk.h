// The model of the one table the player is at: the room's options and configuration, the running
// hand, the players with their cards, the pots and the last result, my own hand record, the
// insurance records and the client flags by which the table controller and view coordinate the
// end of a hand. It is written only from server messages, sends nothing and starts no timer.
//
// The table kinds derive from it and override the command-map groups, the enter, start and
// result updates and a few answers. A base constructor cannot reach those overrides, so desks are
// made in two phases: `create<T>()` constructs the object and then runs the virtual `init()`.
//
// Fields keep the server's names and are public: the views read several of them directly and a
// few callers change the records in place. Getters apply the defaults noted beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cache/desk/DeskCmdMap.h"
#include "cache/desk/DeskContext.h"
#include "cache/desk/DeskRecords.h"

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

class Desk {
protected:
    // Only `create` makes desks, so no desk escapes without its `init()`.
    class Passkey {
        Passkey() = default;
        friend class Desk;
    };

public:
    using Message = google::protobuf::Message;
    static constexpr const char* TAG = "Desk";
    static constexpr int DEFAULT_ACTION_TIME = 12;
    static constexpr const char* DEFAULT_INVITE_CODE = "XXYYZZ";
    // The presets the desk copies from the player's settings.
    static constexpr int CUSTOM_ADD_BET_COUNT = 4;
    // What one table holds: the players of its seats (its seat limit, never more than nine) and
    // the people watching. A list from the server is cut there, with one log line.
    static constexpr std::size_t kMaxSeats = 9;
    static constexpr std::size_t kMaxSpectators = 1000;
    // Lists that may name anyone at the table, seated or watching (tags, managers).
    static constexpr std::size_t kMaxAtTable = kMaxSeats + kMaxSpectators;
    // A hand deals at most five board cards, and a board is run at most three times.
    static constexpr std::size_t kMaxBoardCards = 5;
    static constexpr std::size_t kMaxRuns = 3;

    template <class T = Desk>
    static std::shared_ptr<T> create(DeskContext context = {}) {
        static_assert(std::is_base_of_v<Desk, T>);
        auto desk = std::make_shared<T>(Passkey{}, std::move(context));
        static_cast<Desk&>(*desk).init();
        return desk;
    }

    Desk(Passkey, DeskContext context);
    virtual ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    const DeskContext& context() const { return _context; }
    std::optional<std::int64_t> myUin() const;

    // ---- room and options ----------------------------------------------------------------------
    std::optional<int> getGameType() const { return game_type; }
    void setGameType(std::optional<int> v = std::nullopt) { game_type = v; }
    std::optional<std::int64_t> getRoomId() const { return roomid; }
    void setRoomId(std::optional<std::int64_t> v = std::nullopt) { roomid = v; }
    std::optional<std::int64_t> getDeskId() const { return deskid; }
    void setDeskId(std::optional<std::int64_t> v = std::nullopt) { deskid = v; }
    std::optional<std::int64_t> getOldDeskId() const { return old_deskid; }
    void setOldDeskId(std::optional<std::int64_t> v = std::nullopt) { old_deskid = v; }
    std::optional<std::int64_t> getRoundId() const { return round_id; }
    std::string getInviteCode() const { return invite_code.value_or(DEFAULT_INVITE_CODE); }
    std::optional<std::int64_t> getGroupId() const { return group_id; }
    std::optional<std::string> getGroupName() const { return group_name; }
    int getKeyType() const;
    std::optional<int> getSeatLimit() const { return seat_limit; }
    virtual std::optional<std::int64_t> getRoomCarryMin() const { return carry_min; }
    virtual std::optional<std::int64_t> getRoomCarryMax() const { return carry_max; }
    std::optional<int> getSeatedNum() const { return seated_num; }
    void setSeatedNum(std::optional<int> v = std::nullopt) { seated_num = v; }
    std::optional<int> getIsCallTime() const { return is_call_time; }
    std::optional<int> getInsurance() const { return insurance; }
    std::optional<int> getNeedBuyinAuthority() const { return need_buyin_authority; }
    std::optional<int> getNeedEnterAuthority() const { return need_enter_authority; }
    std::optional<int> getNeedProtocolpool() const { return need_protocolpool; }
    std::optional<int> getNeedMultipleCard() const { return need_multiplecard; }
    std::optional<int> getInsuranceDelayTime() const { return insurance_delay_time; }
    std::optional<int> getMustStraddle() const { return must_straddle; }
    bool getIsGlobalSilent() const { return is_global_silent.value_or(false); }
    std::optional<int> getAuthorCostType() const { return author_cost_type; }
    std::optional<int> getImmediateEffect() const { return immediate_effect; }
    void setImmediateEffect(std::optional<int> v = std::nullopt) { immediate_effect = v; }
    std::optional<int> getIsStarted() const { return is_started; }
    void setIsStarted(std::optional<int> v = std::nullopt) { is_started = v; }
    // The room's settings; null until a message carried them.
    CustomizeInfoPtr getCustomizeInfo() const { return _customize_info; }
    // The room configuration of the table kind; an empty record before the first build.
    virtual RoomConfigPtr getRoomInfo() const;
    virtual std::optional<std::int64_t> getSmallBlind() const { return getRoomInfo()->small_blind; }
    virtual std::optional<std::int64_t> getBigBlind() const { return getRoomInfo()->big_blind; }
    std::optional<std::int64_t> getCheckLeftCardDiamond() const { return getRoomInfo()->show_rest_card_diamond; }
    std::vector<std::int64_t> getCallTimeDiamondList() const { return getRoomInfo()->call_time_diamond_list; }
    std::vector<std::int64_t> getRoomBuyinList() const { return getRoomInfo()->buyin_list; }
    const std::vector<DeskDelaySheetRow>& getDeskDelayTimeSheetInfo() const { return deskdelay_sheets; }

    // ---- the hand ------------------------------------------------------------------------------
    int getStatus() const { return static_cast<int>(status.value_or(0)); }
    std::optional<std::int64_t> getDealer() const { return dealer; }
    std::optional<SeatId> getDealerSeatid() const { return dealer_seatid; }
    std::optional<SeatId> getSbSeatid() const { return sb_seatid; }
    std::optional<SeatId> getBbSeatid() const { return bb_seatid; }
    std::optional<std::int64_t> getOpUin() const { return op_uin; }
    std::optional<std::int64_t> getNextUin() const { return next_uin; }
    std::optional<int> getPlayerOpPastTime() const { return player_op_past_time; }
    void setPlayerOpPastTime(std::optional<int> v = std::nullopt) { player_op_past_time = v; }
    int getDefaultTime() const { return defaultTime.value_or(DEFAULT_ACTION_TIME); }
    std::int64_t getTotalChips() const { return total_chips.value_or(0); }
    std::int64_t getTotalPreviousChips() const { return total_previous_bet.value_or(0); }
    virtual std::int64_t getPreviousBet() const { return previous_bet.value_or(0); }
    virtual std::int64_t getPreviousBetByUin(std::optional<std::int64_t> uin) const;
    virtual std::int64_t getMustSpend() const { return must_spend.value_or(0); }
    std::optional<int> getStraddleDelayTime() const { return straddle_delay_time; }
    std::optional<int> getCallTime() const { return call_time; }
    std::optional<int> getTotalCallTime() const { return total_call_time; }
    std::optional<int> getReverseShowCardsOrder() const { return reverse_show_cards_order; }
    void setReverseShowCardsOrder(std::optional<int> v = std::nullopt) { reverse_show_cards_order = v; }
    std::optional<int> getSettleStatus() const { return settle_status; }
    void setSettleStatus(std::optional<int> v = std::nullopt) { settle_status = v; }
    std::optional<int> getRiskType() const { return risk_type; }
    std::optional<int> getShowRestCards() const { return show_rest_cards; }
    std::optional<std::int64_t> getRemainTime() const { return remain_time; }
    std::optional<int> getRiskResultTurnRound() const { return risk_result_turn_round; }
    std::optional<int> getRiskResultRiverRound() const { return risk_result_river_round; }
    std::optional<std::string> getPrompt() const { return prompt; }
    Cards& getShareCards() { return _share_cards; }
    void clearShareCard() { _share_cards.clear(); }
    const std::optional<std::vector<MultiCards>>& getNotOverMultiShareCards() const { return not_over_multi_cards; }
    std::optional<std::vector<ChipsDetailPtr>>& getTotalChipsDetails() { return total_chips_detail; }
    std::vector<ResultPotPtr>& getResult() { return _result; }
    const std::optional<std::vector<UinChips>>& getNetProfit() const { return net_profits; }
    std::vector<MultiCards>& getMultiCards() { return multi_cards; }
    void clearMultiCards() { multi_cards.clear(); }
    std::vector<ClaimRow>& getClaimList() { return claim_list; }
    DeskUserPtr getOpUser() const { return op_user; }

    // ---- my own data ---------------------------------------------------------------------------
    std::shared_ptr<PlayInfo> getPlayInfo() const { return play_info; }
    int getShortcutAction() const { return play_info->shortcut.value_or(-1); }
    const Cards& getMaxHandCards() const { return play_info->max_hand_cards; }
    const Cards& getMaxShareCards() const { return play_info->max_share_cards; }
    std::int64_t getPotChips() const { return pot_chips.value_or(0); }
    void setPotChips(std::optional<std::int64_t> v = std::nullopt) { pot_chips = v; }
    std::optional<int> getConfirmFoldFlag() const { return confirm_fold_flag; }
    void setConfirmFoldFlag(std::optional<int> v = std::nullopt) { confirm_fold_flag = v; }
    std::optional<int> getActionCode() const { return action_code; }
    std::optional<int> getNewHandBlindType() const { return novice_join_type; }
    // Keeps the old value when given none.
    void updateNewHandBlindType(std::optional<int> v = std::nullopt);
    const std::optional<StraddleInfo>& getStraddleMy() const { return straddleMy; }
    const std::vector<std::string>& getCustomAddBetList() const { return customAddBetList; }
    const std::vector<std::string>& getRealCustomAddBetList() const { return realCustomAddBetList; }

    // ---- client flags --------------------------------------------------------------------------
    bool getIsGamingRealy() const { return isGamingRealy; }
    // Sets `isGaming` to the same value.
    void setIsGamingRealy(bool v = false);
    bool getIsGaming() const { return isGaming; }
    void setIsGaming(bool v = false) { isGaming = v; }
    bool getIsSelfExit() const { return isSelfExit; }
    void setIsSelfExit(bool v = false) { isSelfExit = v; }
    // While set every fingerprint check passes: from the start of a hand's result display until
    // the display has cleared the table, a hand starts, I enter a hand in play or the view goes.
    void setIsGameSettling(bool v = false) { isGameSettling = v; }
    bool getIsMyGameSettling() const { return isMyGameSettling; }
    void setIsMyGameSettling(bool v = false) { isMyGameSettling = v; }
    bool getIsGameOverSettling() const { return isGameOverSettling; }
    void setIsGameOverSettling(bool v = false) { isGameOverSettling = v; }
    bool getSettlement() const { return isSettlement; }
    void setSettlement(bool v = false) { isSettlement = v; }
    bool getIsCollect() const { return isCollect; }
    void setIsCollect(bool v = false) { isCollect = v; }
    bool getIsShowLeftCard() const { return isShowLeftCard; }
    void setIsShowLeftCard(bool v = false) { isShowLeftCard = v; }
    std::optional<std::int64_t> getWhoCheckLeftCardUin() const { return whoCheckLeftCardUin; }
    LeftCardsInfoPtr getLeftCardsInfo() const { return leftCardsInfo; }
    // The place tapped for the last chips check, for a buy-in that names no place.
    std::optional<SeatPlace> getSelectedToSetDown() const { return iSelectedToSetDown; }
    void setSelectedToSetDown(std::optional<SeatPlace> v = std::nullopt) { iSelectedToSetDown = v; }
    std::optional<int> getAuthingType() const { return authingType; }
    // A purchase that waits for a manager's approval; the next entry push clears it.
    void setAuthingType(std::optional<int> v = std::nullopt) { authingType = v; }
    // Adds every listed uin, keeping those already seen.
    void refreshHistoryRecord();
    void clearHistoryRecordByUin(std::optional<std::int64_t> uin);
    void clearAllHistoryRecord() { _historyList.clear(); }

    // ---- small state operations ----------------------------------------------------------------
    void readyForNextRound() { total_chips = 0; }
    void removeExitUser(std::optional<std::int64_t> uin);
    virtual void setUsersStatus(std::optional<int> status);
    void updateStatusByUin(std::optional<std::int64_t> uin, std::optional<int> status);
    void updateChipsByUin(std::optional<std::int64_t> uin, std::optional<std::int64_t> chips);
    void updateMyDeskChips();
    void updateCallTime(std::optional<int> v) { call_time = v; }
    void updateMyTotalBuyin(std::optional<std::int64_t> v) { total_buyin_chips = v.value_or(0); }

    // ---- updates from server messages ----------------------------------------------------------
    // Hand messages, each given the whole message.
    virtual void updateCacheByInput(const Message& msg);
    virtual void updateCacheByStart(const Message& msg);
    void updateByShareCards(const Message& msg);
    void updateCacheByBet(const Message& msg);
    void updateCacheByGiveUp(const Message* msg);
    void updateCacheBySitDown(const Message& msg);
    void updateCacheByStandUp(const Message& msg);
    void updateUserByExit(const Message& msg);
    virtual void updateCacheByOver(const Message& msg);
    // What makes a push's board longer than any hand deals (its cards, or its runs), said for a
    // log line; none when the board fits.
    static std::optional<std::string> boardOverflow(const Message& msg);
    // Parts of messages; `msg` and `field` name a repeated field of the message.
    void updatePlayInfo(const Message* playInfo);
    void updateTotalChipsDetails(const Message& msg, std::string_view field = "total_chips_detail");
    void updateCardsFormation(const Message& msg, std::string_view field);
    void updateUserByOpUser(const Message* opUser, bool exitForm = false);
    void updatePlayersTags(const Message& msg, std::string_view field = "play_tags");
    void updateManagerIds(const Message& msg, std::string_view field = "manager_ids");
    void updateManagerIds(std::optional<std::vector<std::int64_t>> ids);
    void updateMyStraddle(const Message* straddle);
    void updateCustomizeInfo(const Message* cmData);
    // Room configuration: the record of the table kind within `conf`, the new record to fill,
    // and filling it.
    virtual const Message* getRoomConfigData(const Message* conf) const;
    virtual RoomConfigPtr getRoomConfigName();
    virtual void updateRoomConfig(const Message* data, const RoomConfigPtr& record);
    // Notices.
    void updateQueryDeskInfo(const Message& msg);
    void updateWhenPauseGame(const Message& msg);
    void updateSettinDeskInfo(const Message& msg);
    void updateCheckLeftCardInfo(const Message& msg);
    void updateInvalidPool(const Message& msg);
    void resetInvalidPool() { invalid_pool = InvalidPool{}; }
    void updateClaimList(const Message& msg);

    // ---- queries ---------------------------------------------------------------------------------
    // The record only while the uin is in the table list.
    DeskUserPtr getUserByUin(std::optional<std::int64_t> uin) const;
    // The record wherever the player is.
    DeskUserPtr getUserWithUinInAll(std::optional<std::int64_t> uin) const;
    bool getSitDownByUin(std::optional<std::int64_t> uin) const { return _checkUserInList(uin); }
    bool _checkUserInList(std::optional<std::int64_t> uin) const;
    std::vector<DeskUserPtr> getUserList() const;
    std::vector<DeskUserPtr> getAllUserList() const;
    int getUserNumber() const { return static_cast<int>(_currentList.size()); }
    int getCurrentPlayingNum() const { return getUserNumber(); }
    bool isPlayingGame(std::optional<std::int64_t> uin) const;
    std::int64_t getEnterTotal() const;
    bool fullDeskCanNotSupply(std::optional<std::int64_t> uin) const;
    bool checkUserIsNovice(std::optional<std::int64_t> uin) const;
    std::optional<int> getPlayerTags(std::optional<std::int64_t> uin) const;
    // Role tests; false unless both ids are present and positive.
    bool getIsCreatorByUin(std::optional<std::int64_t> uin) const;
    bool getIsMasterByUin(std::optional<std::int64_t> uin) const;
    bool getIsManagerByUin(std::optional<std::int64_t> uin) const;
    bool checkContactMustBet() const;
    // The user-map record of each uin, null where there is none; `_winners` by default.
    std::vector<DeskUserPtr> getWinnerList() const { return getWinnerList(_winners); }
    std::vector<DeskUserPtr> getWinnerList(const std::vector<std::int64_t>& uins) const;
    std::vector<std::vector<DeskUserPtr>> getMultiWinnerList() const;
    bool findCardsFormationBykey(std::optional<std::int64_t> uin, int boardSize) const;
    std::optional<int> getSelfCardTypeByKey(int boardSize) const;
    std::int64_t getInvalidchipsByUin(std::optional<std::int64_t> uin) const;
    std::int64_t getRemainchipsByUin(std::optional<std::int64_t> uin) const;
    bool isUsershaveInvalidPool() const { return invalid_pool.uin.has_value(); }
    bool isGameOverAndDelaySettling() const { return isGameOverSettling; }
    bool isRiskSettle() const;
    bool isGameOverAndRiskSettling() const { return isGameOverAndDelaySettling() && isRiskSettle(); }
    bool gameIsStarting() const { return is_started == 1; }
    bool isGPSLimit() const { return location_limit == 1; }
    bool isBuryCard() const { return bury_card == 1; }
    bool getIsAudit() const { return is_audit == 1; }

    // Answers of the table kind.
    virtual std::optional<std::string> getGameTypeName() const;
    virtual bool CanOccupySeat() const { return true; }
    virtual bool isEventGame() const { return false; }
    virtual std::optional<std::int64_t> getViewUin() const { return std::nullopt; }
    // The prize of each paid place from place 1; an empty place has no prize.
    virtual std::vector<std::optional<std::int64_t>> getRoomRewardInfo() const { return {}; }

    // ---- command map -----------------------------------------------------------------------------
    const DeskCmdMap& getReqCmd() const { return cmd; }
    std::optional<int> getReqCmd(std::string_view key) const { return cmd.getReqCmd(key); }

    // ---- fingerprint -----------------------------------------------------------------------------
    // True when the model agrees with the push's fingerprint, when the push carries none, or while
    // the result display runs; false on a mismatch and when the model cannot write its check text
    // (a listed player without a seat, status or chips), which only a fresh desk can mend. `cmd`
    // is the ordinary table's number of the push. `leaveOut` is a listed uin the check skips.
    bool judgeMD5Checksum(int cmd, const std::optional<std::string>& fingerprint,
                          std::optional<std::int64_t> leaveOut = std::nullopt) const;
    // None when a listed player cannot be placed (no seat id to sort by).
    std::optional<MD5CheckContent> getMD5CheckContent(int cmd, std::optional<std::int64_t> leaveOut) const;
    // None when a checked player lacks its status or chips.
    static std::optional<std::string> getMD5CheckString(const MD5CheckContent& content);
    // Lower-case hex.
    static std::string md5Hex(std::string_view text);

    // ---- insurance ------------------------------------------------------------------------------
    void updateRiskInfo(const Message& msg);
    void updateProtocolPollInfo(const Message& msg);
    void updateInsuranceActionInfo(const Message& msg);
    void updateBuyInsuranceInfo(const Message& msg);
    RiskNormalInfoPtr getRiskNormalInfo() const { return riskNormalInfo; }
    ProtocolPollInfoPtr getProtocolPollInfo() const { return protocolPollInfo; }
    InsuranceActionInfoPtr getInsuranceActionInfo() const { return insuranceActionInfo; }
    BuyInsuranceInfoPtr getBuyInsuranceInfo() const { return buyInsuranceInfo; }
    void clearInsuranceActionInfo() { insuranceActionInfo.reset(); }
    double getOddsByOuts(std::optional<int> outs) const;
    void setNoNeedToBuyInsuranceType(std::optional<int> v = std::nullopt) { noNeedToBuyInsuranceType = v; }
    std::optional<int> getNoNeedToBuyInsuranceType() const { return noNeedToBuyInsuranceType; }

    // ---- fields: room and options ----------------------------------------------------------------
    std::optional<int> game_type;
    std::optional<std::int64_t> roomid = 0;
    std::optional<std::int64_t> deskid;
    std::optional<std::int64_t> old_deskid;
    std::optional<std::int64_t> round_id;
    std::optional<std::string> invite_code;
    std::optional<std::int64_t> group_id;
    std::optional<std::string> group_name;
    std::optional<int> key_type;
    std::optional<std::int64_t> creator_id;
    std::optional<int> seat_limit;
    std::optional<std::int64_t> carry_min;
    std::optional<std::int64_t> carry_max;
    std::optional<std::int64_t> buyin_limit_multi;
    std::optional<int> seated_num;
    std::optional<int> location_limit;
    std::optional<int> is_call_time;
    std::optional<int> insurance;
    std::optional<int> need_buyin_authority;
    std::optional<int> need_enter_authority;
    std::optional<int> need_protocolpool;
    std::optional<int> need_multiplecard;
    std::optional<bool> insurance_applied;
    std::optional<bool> pool_valid;
    std::optional<int> insurance_delay_time;
    std::optional<int> must_straddle;
    std::optional<int> bury_card;
    std::optional<bool> is_global_silent = false;
    std::optional<int> author_cost_type;
    std::optional<int> buyin_cost_type;
    std::optional<int> immediate_effect;
    std::optional<int> is_started;
    std::optional<int> is_audit;
    std::optional<int> left_time;
    std::optional<std::vector<std::int64_t>> manager_ids;
    CustomizeInfoPtr _customize_info;
    RoomConfigPtr normalRoomConfig;
    std::optional<std::vector<InsuranceSheetRow>> insurance_sheets;
    std::vector<DeskDelaySheetRow> deskdelay_sheets;
    // The tournament's event of the table; 0 elsewhere.
    std::optional<std::int64_t> event_uuid = 0;

    // ---- fields: the hand ------------------------------------------------------------------------
    std::optional<int> status = 0;
    std::optional<std::int64_t> dealer = 0;
    std::optional<SeatId> dealer_seatid = SeatId(0);
    std::optional<SeatId> sb_seatid;
    std::optional<SeatId> bb_seatid;
    std::optional<std::int64_t> op_uin = 0;
    std::optional<std::int64_t> next_uin;
    std::optional<int> player_op_past_time = 0;
    std::optional<int> defaultTime;
    std::optional<std::int64_t> total_chips = 0;
    std::optional<std::int64_t> total_previous_bet;
    std::optional<std::int64_t> previous_bet;
    std::optional<std::int64_t> must_spend;
    std::optional<int> straddle_delay_time;
    std::optional<int> call_time;
    std::optional<int> total_call_time;
    std::optional<int> reverse_show_cards_order;
    std::optional<int> settle_status;
    std::optional<int> risk_type;
    std::optional<int> show_rest_cards;
    std::optional<std::int64_t> remain_time;
    std::optional<int> risk_result_turn_round;
    std::optional<int> risk_result_river_round;
    std::optional<std::string> prompt;
    std::optional<std::int64_t> lack_money;
    std::optional<std::int64_t> show_rest_cards_cost;
    // The board, in deal order.
    Cards _share_cards;
    std::optional<std::vector<MultiCards>> not_over_multi_cards;
    std::optional<std::vector<ChipsDetailPtr>> total_chips_detail;
    std::vector<ResultPotPtr> _result;
    std::vector<std::int64_t> _winners;
    std::optional<std::vector<UinChips>> net_profits;
    std::vector<MultiCards> multi_cards;
    std::optional<std::vector<std::vector<std::int64_t>>> multi_winners;
    // uin -> board size -> hand type.
    std::optional<std::map<std::int64_t, std::map<int, int>>> cardsFormation;
    std::vector<ClaimRow> claim_list;
    std::optional<std::vector<PlayerTag>> playersTags;
    InvalidPool invalid_pool;
    DeskUserPtr op_user = std::make_shared<DeskUserInfo>();

    // ---- fields: my data and the players ---------------------------------------------------------
    std::map<std::int64_t, DeskUserPtr> _user;
    // The seated uins in the server's order.
    std::vector<std::int64_t> _currentList;
    const std::shared_ptr<PlayInfo> play_info = std::make_shared<PlayInfo>();
    std::optional<std::int64_t> pot_chips = 0;
    std::optional<std::int64_t> desk_chips;
    std::optional<std::int64_t> total_buyin_chips;
    std::optional<int> confirm_fold_flag;
    std::optional<int> action_code;
    std::optional<int> novice_join_type;
    std::optional<StraddleInfo> straddleMy;
    std::vector<std::string> customAddBetList;
    std::vector<std::string> realCustomAddBetList;
    int HAND_CARD_NUM = 2;
    DeskCmdMap cmd;
    RiskNormalInfoPtr riskNormalInfo = std::make_shared<RiskNormalInfo>();
    ProtocolPollInfoPtr protocolPollInfo;
    InsuranceActionInfoPtr insuranceActionInfo;
    BuyInsuranceInfoPtr buyInsuranceInfo;
    std::optional<int> noNeedToBuyInsuranceType;

    // ---- fields: client flags --------------------------------------------------------------------
    bool isGamingRealy = false;
    bool isGaming = false;
    bool isSelfExit = false;
    bool isGameSettling = false;
    bool isMyGameSettling = false;
    bool isGameOverSettling = false;
    bool isSettlement = false;
    bool isCollect = false;
    bool isShowLeftCard = false;
    std::optional<std::int64_t> whoCheckLeftCardUin;
    LeftCardsInfoPtr leftCardsInfo;
    std::optional<SeatPlace> iSelectedToSetDown;
    std::optional<int> authingType;
    std::set<std::int64_t> _historyList;

protected:
    // Builds the command map; the table kinds add their own fields' set-up after this one.
    virtual void init();
    // The room configuration of the table kind for a notice to write into: made and kept when
    // none was built yet, so the write is not lost on a throw-away record.
    virtual RoomConfigPtr roomInfoToWrite();
    virtual void initCMD();
    virtual void initGameOperateCMD();
    virtual void initDialogCMD();
    virtual void initMasterCMD();
    virtual void initFriendCMD();
    virtual void initRiskCMD();

    // A message is mine when its `op_uin` is my uin.
    bool isMine(const Message& msg) const;
    // A text of the current language's table; none without one.
    static std::optional<std::string> gameTypeText(const char* key);
    bool settling() const { return isGameOverSettling; }
    void readPots(const Message& msg) { updateTotalChipsDetails(msg); }

    // The quick-raise presets, read again from the player's settings.
    void readCustomAddBets();

    enum class Rebuild { Enter, Sit, Stand, Start, Result };
    // Rebuilds the table list from the message's `users`.
    void rebuildUserList(const Message& msg, Rebuild kind, bool mine);
    // One log line for a list from the server cut to what a table holds.
    static void logListCut(std::string_view field, std::size_t listed, std::size_t kept);
    // The seats of the table a message is about: its seat limit, or the model's, within 1 to 9;
    // nine for a limit no table has.
    std::size_t seatsOf(const Message& msg) const;

private:
    DeskContext _context;
};

}  // namespace rarov::cache
