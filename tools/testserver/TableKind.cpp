/*
 * Describes the kinds of table by the command numbers each one answers to. A CommandMap translates
 * between a number on the wire and a TableRequest in both directions, so code that works with
 * requests need not know which numbers a table uses. holdem() and omaha() list their rows in full,
 * while sng() is derived from holdem() and mtt() from sng(); a change to a base table therefore
 * reaches the kinds built on it, unless they drop or replace that row. tableKindFromName picks a
 * kind by its name.
 */
#include "TableKind.h"

#include <algorithm>

#include "common/CMD.h"
#include "common/GameConstants.h"

namespace rarov::testserver {

// The texts are string literals, so the pointer stays valid for the whole run and must not be
// freed. The switch has no default, which lets a compiler warn when a new request is given no name
// here.
const char* tableRequestName(TableRequest r) {
    switch (r) {
    case TableRequest::SpeedTest: return "speed test";
    case TableRequest::Login: return "login";
    case TableRequest::Enter: return "enter";
    case TableRequest::QueryDesk: return "query desk";
    case TableRequest::NotifyStart: return "notify start";
    case TableRequest::Exit: return "exit";
    case TableRequest::GiveUp: return "give up";
    case TableRequest::Follow: return "follow";
    case TableRequest::StandUp: return "stand up";
    case TableRequest::SitDown: return "sit down";
    case TableRequest::CallTime: return "call time";
    case TableRequest::ConfirmFold: return "confirm fold";
    case TableRequest::ShowCards: return "show cards";
    case TableRequest::SetShortcut: return "set shortcut";
    case TableRequest::CheckChips: return "check chips";
    case TableRequest::ExchangeChips: return "exchange chips";
    case TableRequest::SupplyInfo: return "supply info";
    case TableRequest::PeriodStat: return "period stat";
    case TableRequest::HandRecord: return "hand record";
    case TableRequest::CollectHand: return "collect hand";
    case TableRequest::CheckAction: return "check action";
    case TableRequest::Straddle: return "straddle";
    case TableRequest::Chat: return "chat";
    case TableRequest::Expression: return "expression";
    case TableRequest::RiskChoice: return "risk choice";
    case TableRequest::RiskDelay: return "risk delay";
    case TableRequest::RiskAction: return "risk action";
    case TableRequest::RiskMain: return "risk main";
    case TableRequest::RiskRuns: return "risk runs";
    case TableRequest::RiskAgree: return "risk agree";
    case TableRequest::BuyInsurance: return "buy insurance";
    case TableRequest::RiskDetail: return "risk detail";
    case TableRequest::ContestInfo: return "contest info";
    case TableRequest::ContestStat: return "contest stat";
    case TableRequest::AutoPlayOn: return "auto play on";
    case TableRequest::AutoPlayOff: return "auto play off";
    case TableRequest::Rebuy: return "rebuy";
    case TableRequest::Addon: return "add-on";
    case TableRequest::CancelPurchase: return "cancel purchase";
    }
    // A value without a case above ends here, so the caller gets printable text and not a null
    // pointer.
    return "?";
}

// Searches the rows in order and gives the first match. No value means that this kind of table
// does not know the number, which is also how a request dropped by sng() shows itself.
std::optional<TableRequest> CommandMap::requestOf(int cmd) const {
    for (const auto& [c, r] : _rows)
        if (c == cmd) return r;
    return std::nullopt;
}

// The same search in the other direction. A kind may lack a request altogether, as omaha() lacks
// Straddle, so the result must be checked before use.
std::optional<int> CommandMap::cmdOf(TableRequest request) const {
    for (const auto& [c, r] : _rows)
        if (r == request) return c;
    return std::nullopt;
}

// Binds a number and a request to each other and to nothing else. Both old rows go, the one with
// this number and the one with this request; if either stayed, requestOf or cmdOf could find it
// first and the two directions would disagree.
void CommandMap::set(int cmd, TableRequest request) {
    _rows.erase(std::remove_if(_rows.begin(), _rows.end(),
                               [&](const Row& row) { return row.first == cmd || row.second == request; }),
                _rows.end());
    // The new row goes to the end, so replacing a row also changes its place in the order of the
    // rows.
    _rows.emplace_back(cmd, request);
}

TableKind TableKind::holdem() {
    using R = TableRequest;
    TableKind k;
    k.name = "holdem";
    k.gameType = GameConstants::GAME_TYPE_UNION_HALL;
    k.variant = Variant::Holdem;
    // This is also the base of sng() and, through it, of mtt(). A request added here turns up at
    // contest tables too, unless it is added to the list of dropped ones in sng().
    k.commands = CommandMap{
        {CMD::CMD_NETWORK_SPEED_TEST, R::SpeedTest},
        {CMD::CMD_VOK_USER_REG, R::Login},
        {CMD::INPUT, R::Enter},
        {CMD::QUERY_DESK_ON_SHOW, R::QueryDesk},
        {CMD::CMD_NOTIFY_SERVER_START, R::NotifyStart},
        {CMD::EXIT, R::Exit},
        {CMD::GIVEUP, R::GiveUp},
        {CMD::FOLLOW, R::Follow},
        {CMD::STAND_UP, R::StandUp},
        {CMD::CMD_GAME_USER_SIT_DOWN, R::SitDown},
        {CMD::CMD_USER_CALL_TIME, R::CallTime},
        {CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ, R::ConfirmFold},
        {CMD::SHOW_CARDS_REQ, R::ShowCards},
        {CMD::CMD_SET_SHORTCUT_REQ, R::SetShortcut},
        {CMD::CHECK_CHIP_TO_SET_DOWN, R::CheckChips},
        {CMD::EXCAHNGE_CHIPS, R::ExchangeChips},
        {CMD::CMD_GET_SUPPLY_CHIPS_INFO, R::SupplyInfo},
        {CMD::PERIOD_STAT, R::PeriodStat},
        {CMD::CMD_GAME_LAST_RECORD, R::HandRecord},
        {CMD::CMD_HANDS_CARD_COLLECT_REQ, R::CollectHand},
        {CMD::CMD_CHECK_ACTION, R::CheckAction},
        {CMD::CMD_SET_STRUDDLE, R::Straddle},
        {CMD::CHAT, R::Chat},
        {CMD::CMD_INTERACT_PHIZ, R::Expression},
        {CMD::CMD_USER_INSURANCE_TYPE_REQ, R::RiskChoice},
        {CMD::CMD_USER_INSURANCE_DELAY_REQ, R::RiskDelay},
        {CMD::CMD_USER_INSURANCE_ACTION_REQ, R::RiskAction},
        {CMD::CMD_USER_INSURANCE_MAIN_REQ, R::RiskMain},
        {CMD::CMD_USER_DIVIDE_OR_MULTICARD_REQ, R::RiskRuns},
        {CMD::CMD_USER_AGREED_DIVIDE_REQ, R::RiskAgree},
        {CMD::CMD_BUY_INSURANCE, R::BuyInsurance},
        {CMD::CMD_RISK_DETAIL_REQ, R::RiskDetail},
    };
    return k;
}

// Written out in full and not derived from holdem(), so a request added there does not appear here
// by itself. The requests are the same as at the holdem table except for Straddle, which has no
// row.
TableKind TableKind::omaha() {
    using R = TableRequest;
    TableKind k;
    k.name = "omaha";
    k.gameType = GameConstants::GAME_TYPE_UNION_OMAHA_HALL;
    k.variant = Variant::Omaha;
    // The link's own requests keep their numbers; the table's are all the Omaha ones.
    k.commands = CommandMap{
        {CMD::CMD_NETWORK_SPEED_TEST, R::SpeedTest},
        {CMD::CMD_VOK_USER_REG, R::Login},
        {CMD::CMD_OMAHA_USER_ENTER_DESK, R::Enter},
        {CMD::CMD_OMAHA_QUERY_PLAYER_DESK, R::QueryDesk},
        {CMD::CMD_OMAHA_CLIENT_NTF_START_GAME, R::NotifyStart},
        {CMD::CMD_OMAHA_GAME_EXIT_DESK, R::Exit},
        {CMD::CMD_OMAHA_GAME_USER_GIVE_UP, R::GiveUp},
        {CMD::CMD_OMAHA_GAME_FOLLOW_BET, R::Follow},
        {CMD::CMD_OMAHA_GAME_USER_STAND_UP, R::StandUp},
        {CMD::CMD_OMAHA_GAME_USER_SIT_DOWN, R::SitDown},
        {CMD::CMD_OMAHA_USE_CALL_TIME_REQ, R::CallTime},
        {CMD::CMD_OMAHA_STAT_POP_CONFIRM_FOLD_REQ, R::ConfirmFold},
        {CMD::CMD_OMAHA_SHOW_CARDS_REQ, R::ShowCards},
        {CMD::CMD_OMAHA_SET_SHORTCUT_ACTION_REQ, R::SetShortcut},
        {CMD::CMD_OMAHA_QUERY_EXCHANGE_CHIPS, R::CheckChips},
        {CMD::CMD_OMAHA_GAME_EXCHANGE_CHIPS_CONFIG, R::ExchangeChips},
        {CMD::CMD_OMAHA_SUPPLEMENT_CHIPS_INFO_REQ, R::SupplyInfo},
        {CMD::CMD_OMAHA_PERIOD_STAT_REQ, R::PeriodStat},
        {CMD::CMD_OMAHA_QUERY_LAST_RECORD_DETAIL, R::HandRecord},
        {CMD::CMD_OMAHA_HANDS_CARD_COLLECT_REQ, R::CollectHand},
        {CMD::CMD_OMAHA_CHECK_ACTION, R::CheckAction},
        {CMD::CMD_OMAHA_GAME_DESK_CHAT, R::Chat},
        // Expressions have no number of their own at the Omaha table, nor the insurance detail.
        {CMD::CMD_INTERACT_PHIZ, R::Expression},
        {CMD::CMD_OMAHA_USER_INSURANCE_TYPE_REQ, R::RiskChoice},
        {CMD::CMD_OMAHA_USER_INSURANCE_DELAY_REQ, R::RiskDelay},
        {CMD::CMD_OMAHA_USER_INSURANCE_ACTION_REQ, R::RiskAction},
        {CMD::CMD_OMAHA_USER_INSURANCE_MAIN_REQ, R::RiskMain},
        {CMD::CMD_OMAHA_USER_DIVIDE_OR_MULTICARD_REQ, R::RiskRuns},
        {CMD::CMD_OMAHA_USER_AGREED_DIVIDE_REQ, R::RiskAgree},
        {CMD::CMD_OMAHA_BUY_INSURANCE_REQ, R::BuyInsurance},
        {CMD::CMD_RISK_DETAIL_REQ, R::RiskDetail},
    };
    return k;
}

TableKind TableKind::sng() {
    using R = TableRequest;
    // The copy brings the holdem variant along as well as the commands, so only the name, the game
    // type and the rows that differ are set below.
    TableKind k = holdem();
    k.name = "sng";
    k.gameType = GameConstants::GAME_TYPE_UNION_SNG_HALL;
    // A contest has no straddle and no all-in decisions; its statistics are its own.
    for (R gone : {R::Straddle, R::RiskChoice, R::RiskDelay, R::RiskAction, R::RiskMain, R::RiskRuns, R::RiskAgree,
                   R::BuyInsurance, R::RiskDetail, R::PeriodStat}) {
        // A request is removed by copying the other rows into a new map. Each pass drops one
        // request, and set keeps the remaining rows in their order.
        CommandMap kept;
        for (const auto& row : k.commands.rows())
            if (row.second != gone) kept.set(row.first, row.second);
        // Assigned only after the inner loop has ended, so the rows are not replaced while they
        // are being walked.
        k.commands = kept;
    }
    // These four requests have no row in holdem(), so set adds them and moves nothing. ContestStat
    // takes over from the PeriodStat dropped above, under a request of its own.
    k.commands.set(CMD::SNG_DESK_INFO_REQ, R::ContestInfo);
    k.commands.set(CMD::CMD_SNG_PERIOD_STAT_REQ, R::ContestStat);
    k.commands.set(CMD::CMD_SNG_START_AUTOPlAY, R::AutoPlayOn);
    k.commands.set(CMD::CMD_SNG_EXIT_AUTOPlAY, R::AutoPlayOff);
    return k;
}

TableKind TableKind::mtt() {
    using R = TableRequest;
    // Starting from sng() means that the straddle, the insurance requests and PeriodStat are
    // already gone, and that the four contest requests are present with the sit-and-go numbers
    // until the loop below replaces them.
    TableKind k = sng();
    k.name = "mtt";
    k.gameType = GameConstants::GAME_TYPE_UNION_MTT;
    // The tournament desk model's numbers; what it keeps of the ordinary table (chat, expressions,
    // the seat requests a contest refuses) stays by the ordinary numbers.
    const std::pair<int, R> own[] = {
        {CMD::CMD_MTT_ENTER_DESK_REQ, R::Enter},
        {CMD::CMD_MTT_EXIT_DESK_REQ, R::Exit},
        {CMD::CMD_MTT_QUERY_PLAYER_DESK_REQ, R::QueryDesk},
        {CMD::CMD_MTT_USER_GIVE_UP_REQ, R::GiveUp},
        {CMD::CMD_MTT_FOLLOW_BET_REQ, R::Follow},
        {CMD::CMD_MTT_SHOW_CARDS_REQ, R::ShowCards},
        {CMD::CMD_MTT_CLIENT_START_GAME_REQ, R::NotifyStart},
        {CMD::CMD_MTT_USE_CALL_TIME_REQ, R::CallTime},
        {CMD::CMD_MTT_GAME_LAST_RECORD, R::HandRecord},
        {CMD::CMD_MTT_SET_SHORTCUT_REQ, R::SetShortcut},
        {CMD::CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ, R::ConfirmFold},
        {CMD::CMD_MTT_HANDS_CARD_COLLECT_REQ, R::CollectHand},
        {CMD::CMD_MTT_START_AUTO_PLAY_REQ, R::AutoPlayOn},
        {CMD::CMD_MTT_CANCEL_AUTO_PLAY_REQ, R::AutoPlayOff},
        {CMD::CMD_MTT_PERIODSTAT_REQ, R::ContestStat},
        {CMD::CMD_MTT_CONTEST_INFO_REQ, R::ContestInfo},
        {CMD::CMD_MTT_REBUY_REQ, R::Rebuy},
        {CMD::CMD_MTT_ADDON_REQ, R::Addon},
        {CMD::CMD_MTT_CANCEL_REBUY_REQ, R::CancelPurchase},
    };
    // For a request that sng() already has, set moves it to the new number and the old one stops
    // working: Enter is then found under CMD_MTT_ENTER_DESK_REQ and no longer under INPUT. Rebuy,
    // Addon and CancelPurchase are new and are simply added. Plain insertion would leave both
    // numbers in the map, and cmdOf would go on giving the old one.
    for (const auto& [cmd, request] : own) k.commands.set(cmd, request);
    return k;
}

// The match is exact, including case, so "Holdem" gives no value. The kind is built anew on each
// call, and a caller may change its copy without touching other tables.
std::optional<TableKind> tableKindFromName(std::string_view name) {
    if (name == "holdem") return TableKind::holdem();
    if (name == "omaha") return TableKind::omaha();
    if (name == "sng") return TableKind::sng();
    if (name == "mtt") return TableKind::mtt();
    return std::nullopt;
}

// This list is separate from the comparisons in tableKindFromName, so a new kind must be added in
// both places, with the same spelling as the name it sets on itself.
std::vector<std::string> tableKindNames() { return {"holdem", "omaha", "sng", "mtt"}; }

}  // namespace rarov::testserver
