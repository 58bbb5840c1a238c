// The request keys of a table and the command number each key sends with. Every table request
// takes its number from here, so one controller serves every table kind: a kind's desk model
// fills the map with its own numbers, and a key it does not serve has no number at all.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rarov::cache {

// The keys, by group of the map.
namespace DeskCmdKey {
// Game operations.
inline constexpr std::string_view queryDeskCmd = "queryDeskCmd";
inline constexpr std::string_view clientStartGameReqCmd = "clientStartGameReqCmd";
inline constexpr std::string_view exitDeskReqCmd = "exitDeskReqCmd";
inline constexpr std::string_view giveUpReqCmd = "giveUpReqCmd";
inline constexpr std::string_view followBetReqCmd = "followBetReqCmd";
inline constexpr std::string_view gameUserStandUpCmd = "gameUserStandUpCmd";
inline constexpr std::string_view gameUserSitDownCmd = "gameUserSitDownCmd";
inline constexpr std::string_view userCallTimeCmd = "userCallTimeCmd";
inline constexpr std::string_view confirmFoldCmd = "confirmFoldCmd";
inline constexpr std::string_view showCardsReqCmd = "showCardsReqCmd";
inline constexpr std::string_view setShortcutActionCmd = "setShortcutActionCmd";
inline constexpr std::string_view occupySeatCmd = "occupySeatCmd";
inline constexpr std::string_view showResetShareCardsCmd = "showResetShareCardsCmd";
inline constexpr std::string_view checkSettlement = "checkSettlement";
inline constexpr std::string_view settlementReq = "settlementReq";
// The answer to a straddle offer (ours).
inline constexpr std::string_view setStraddleCmd = "setStraddleCmd";
// Dialog requests.
inline constexpr std::string_view checkChipToSitDownCmd = "checkChipToSitDownCmd";
inline constexpr std::string_view getSupplyChipsInfoCmd = "getSupplyChipsInfoCmd";
inline constexpr std::string_view exchangeChipsCmd = "exchangeChipsCmd";
inline constexpr std::string_view handsCardCollectCmd = "handsCardCollectCmd";
inline constexpr std::string_view setNoviceJoinTypeCmd = "setNoviceJoinTypeCmd";
inline constexpr std::string_view requestProfitCmd = "requestProfitCmd";
inline constexpr std::string_view gameLastRecordCmd = "gameLastRecordCmd";
inline constexpr std::string_view queryDeskInfoCmd = "queryDeskInfoCmd";
// The room owner's requests.
inline constexpr std::string_view pauseDeskCmd = "pauseDeskCmd";
inline constexpr std::string_view restartDeskCmd = "restartDeskCmd";
inline constexpr std::string_view settingDeskCmd = "settingDeskCmd";
inline constexpr std::string_view disbandDeskCmd = "disbandDeskCmd";
inline constexpr std::string_view userStartGameCmd = "userStartGameCmd";
// Friends and members.
inline constexpr std::string_view gameDeskChatCmd = "gameDeskChatCmd";
inline constexpr std::string_view inviteFriendCmd = "inviteFriendCmd";
inline constexpr std::string_view userPermsListCmd = "userPermsListCmd";
inline constexpr std::string_view editUserPermsCmd = "editUserPermsCmd";
inline constexpr std::string_view getUserPermsCmd = "getUserPermsCmd";
// All-in insurance and several runs.
inline constexpr std::string_view userComFirmRiskTypeCmd = "userComFirmRiskTypeCmd";
inline constexpr std::string_view userRiskDelayCmd = "userRiskDelayCmd";
inline constexpr std::string_view leadToBehindRiskReqCmd = "leadToBehindRiskReqCmd";
inline constexpr std::string_view behindToLeadRiskReqCmd = "behindToLeadRiskReqCmd";
inline constexpr std::string_view buyInsuranceCmd = "buyInsuranceCmd";
inline constexpr std::string_view userInsuranceActionCmd = "userInsuranceActionCmd";
inline constexpr std::string_view goInsuranceMainUICmd = "goInsuranceMainUICmd";
inline constexpr std::string_view riskDetailCmd = "riskDetailCmd";
// Auto-play, served by the sit-and-go and tournament tables only.
inline constexpr std::string_view startAutoPlayReqCmd = "startAutoPlayReqCmd";
inline constexpr std::string_view cancelAutoPlayReqCmd = "cancelAutoPlayReqCmd";
}  // namespace DeskCmdKey

class DeskCmdMap {
public:
    static constexpr const char* TAG = "DeskCmdMap";

    // The command of a key; none when the table kind does not serve the key.
    std::optional<int> getReqCmd(std::string_view key) const;
    bool has(std::string_view key) const { return _cmds.find(key) != _cmds.end(); }
    // Sets or replaces a key.
    void set(std::string_view key, int cmd);
    void remove(std::string_view key);
    std::size_t size() const { return _cmds.size(); }
    const std::map<std::string, int, std::less<>>& entries() const { return _cmds; }

private:
    std::map<std::string, int, std::less<>> _cmds;
};

}  // namespace rarov::cache
