/*
 * Sorts the rows of a statistics reply into lists by where each player now stands, and copies the
 * reply's plain figures by field name. There is one entry point for each table kind, and all of
 * them write the same object, so figures and spectator lists that two kinds share hold whatever
 * the last reply brought. Field tables drive the copying, a row cap bounds each list, and a shared
 * helper splits match spectators into those on line and those off line.
 */
#include "cache/Profit.h"

#include "framework/log/Log.h"

namespace rarov {

namespace {

const pb::CopyList<ProfitRow>& profitRowFields() {
    static const pb::CopyList<ProfitRow> list{{"uin", &ProfitRow::uin},
                                              {"exchange_chips", &ProfitRow::exchange_chips},
                                              {"win_chips", &ProfitRow::win_chips},
                                              {"nick", &ProfitRow::nick},
                                              {"is_insurance", &ProfitRow::is_insurance},
                                              {"portrait", &ProfitRow::portrait},
                                              {"sex", &ProfitRow::sex},
                                              {"just_view", &ProfitRow::just_view},
                                              {"status", &ProfitRow::status},
                                              {"openid", &ProfitRow::openid},
                                              {"rank", &ProfitRow::rank},
                                              {"remain_chips", &ProfitRow::remain_chips}};
    return list;
}

const pb::CopyList<SettlementRow>& settlementRowFields() {
    static const pb::CopyList<SettlementRow> list{{"uin", &SettlementRow::uin},
                                                  {"nick", &SettlementRow::nick},
                                                  {"settlement_chips", &SettlementRow::settlement_chips},
                                                  {"win_chips", &SettlementRow::win_chips},
                                                  {"nick_index", &SettlementRow::nick_index},
                                                  {"openid", &SettlementRow::openid}};
    return list;
}

const pb::CopyList<MatchPlayerRow>& matchPlayerFields() {
    static const pb::CopyList<MatchPlayerRow> list{
        {"uin", &MatchPlayerRow::uin},           {"nick", &MatchPlayerRow::nick},
        {"rank", &MatchPlayerRow::rank},         {"remain_chips", &MatchPlayerRow::remain_chips},
        {"kill_num", &MatchPlayerRow::kill_num}, {"bb_num", &MatchPlayerRow::bb_num},
        {"openid", &MatchPlayerRow::openid},     {"sex", &MatchPlayerRow::sex}};
    return list;
}

const pb::CopyList<SpectatorRow>& spectatorFields() {
    static const pb::CopyList<SpectatorRow> list{
        {"uin", &SpectatorRow::uin},           {"nick", &SpectatorRow::nick},
        {"portrait", &SpectatorRow::portrait}, {"is_online", &SpectatorRow::is_online},
        {"openid", &SpectatorRow::openid},     {"sex", &SpectatorRow::sex}};
    return list;
}

// The round count and the average time also stand in the match figures, so the two kinds of reply
// overwrite each other's values there; the rest of this list is untouched by match replies.
const pb::CopyList<Profit>& ordinaryFigures() {
    static const pb::CopyList<Profit> list{{"round_count", &Profit::round_count},
                                           {"average_time", &Profit::average_time},
                                           {"average_pot_chips", &Profit::average_pot_chips},
                                           {"uuid", &Profit::uuid},
                                           {"remain_time", &Profit::remain_time}};
    return list;
}

const pb::CopyList<Profit>& matchFigures() {
    static const pb::CopyList<Profit> list{{"round_count", &Profit::round_count},
                                           {"average_time", &Profit::average_time},
                                           {"average_left_chips", &Profit::average_left_chips},
                                           {"signed_up_player_num", &Profit::signed_up_player_num},
                                           {"playing_player_num", &Profit::playing_player_num}};
    return list;
}

// Applied after the match figures and sharing no field with them, so neither copy undoes the
// other.
const pb::CopyList<Profit>& tournamentFigures() {
    static const pb::CopyList<Profit> list{{"total_chips", &Profit::total_chips},
                                           {"reward_chips", &Profit::reward_chips},
                                           {"is_participate_in", &Profit::is_participate_in},
                                           {"rank", &Profit::rank},
                                           {"rebuy_times", &Profit::rebuy_times},
                                           {"addon_times", &Profit::addon_times},
                                           {"current_jackpot", &Profit::current_jackpot},
                                           {"running_time", &Profit::running_time}};
    return list;
}

// The rows of a list of the reply, at most `cap`; a longer list is cut with a line.
std::vector<const pb::Message*> cappedRows(const pb::Message& msg, const char* name,
                                           std::size_t cap = Profit::kMaxRows) {
    // Only pointers into the message are gathered, so rows past the cap are never copied. With a
    // cap of 5000, a list of 5200 keeps its first 5000 in reply order.
    std::vector<const pb::Message*> elements = pb::repeated(msg, name);
    if (elements.size() > cap) {
        logw("the statistics list " + std::string(name) + " has " + std::to_string(elements.size()) +
                 " rows; the first " + std::to_string(cap) + " are kept",
             Profit::TAG);
        elements.resize(cap);
    }
    return elements;
}

template <typename Row>
std::vector<Row> rowsOf(const pb::Message& msg, const char* name, const pb::CopyList<Row>& fields,
                        std::size_t cap = Profit::kMaxRows) {
    std::vector<Row> rows;
    const auto elements = cappedRows(msg, name, cap);
    rows.reserve(elements.size());
    // Each row is appended empty and filled in place.
    for (const pb::Message* e : elements) fields.apply(*e, rows.emplace_back());
    return rows;
}

}  // namespace

// One row may end in several lists. A spectator with `exchange_chips` 500 and status 1 goes to
// those who left, to all spectators and to those on line; the same row with no buy-in skips the
// first list. A row without `just_view` and without a buy-in goes nowhere.
void Profit::updateWithData(const pb::Message* msg) {
    if (!msg) return;
    ordinaryFigures().apply(*msg, *this);

    // The loop appends straight to these three lists, so the last reply's rows must go first. The
    // on-line and off-line rows are gathered in locals instead, because their members are variants
    // that may hold the other row type at this point.
    nowList.clear();
    leaveList.clear();
    viewList.clear();
    std::vector<ProfitRow> online;
    std::vector<ProfitRow> offline;

    // Only a row that says so is seated or a spectator: a row without `just_view` is filed as
    // not seated (among those who left, when it bought in) and among no spectators; a spectator
    // without a status is off line. A row goes to its last list by move, to the others by copy.
    for (const pb::Message* e : cappedRows(*msg, "data_list")) {
        ProfitRow row;
        profitRowFields().apply(*e, row);
        // An absent optional equals no value, so a missing `just_view` fails this test and the one
        // for a seated player.
        const bool spectator = row.just_view == 1;
        if (row.just_view == 0) {
            nowList.push_back(std::move(row));
            continue;
        }
        if (row.exchange_chips.value_or(0) > 0) {
            // Bought in earlier and no longer seated; may stand among the spectators too.
            if (!spectator) {
                leaveList.push_back(std::move(row));
                continue;
            }
            // A copy, because the row is still needed for the spectator lists below.
            leaveList.push_back(row);
        }
        if (spectator) {
            // The copy must come before the next statement, which moves the row away.
            viewList.push_back(row);
            (row.status == 1 ? online : offline).push_back(std::move(row));
        }
    }
    // Assigning a vector also switches the variant to ordinary rows, whichever type it held
    // before.
    onlineViewList = std::move(online);
    leaveViewList = std::move(offline);
    settlementList = rowsOf(*msg, "s_data_list", settlementRowFields());
}

// Both lists are emptied first, so a message without spectators leaves them empty. The caller may
// pass locals or members.
void Profit::fillSpectators(const pb::Message& msg, std::vector<SpectatorRow>& online,
                            std::vector<SpectatorRow>& offline) {
    online.clear();
    offline.clear();
    for (const pb::Message* e : cappedRows(msg, "viewer_list")) {
        SpectatorRow row;
        spectatorFields().apply(*e, row);
        // Only a row that says it is off line is: one without the flag counts as on line.
        (row.is_online == false ? offline : online).push_back(std::move(row));
    }
}

// The seated, left and full spectator lists of the ordinary statistics stay as they were; only the
// on-line and off-line lists are taken over.
void Profit::updateSNGWithData(const pb::Message* msg) {
    if (!msg) return;
    matchFigures().apply(*msg, *this);
    _sng_inDeskList = rowsOf(*msg, "desk_data_list", matchPlayerFields());
    // The members are variants, so the helper fills plain vectors that are then moved in.
    std::vector<SpectatorRow> online;
    std::vector<SpectatorRow> offline;
    fillSpectators(*msg, online, offline);
    onlineViewList = std::move(online);
    leaveViewList = std::move(offline);
}

void Profit::updateWitMTTData(const pb::Message* msg) {
    if (!msg) return;
    matchFigures().apply(*msg, *this);
    tournamentFigures().apply(*msg, *this);
    // Pushes between hands may carry no table rows; the table's last rows stay shown then.
    if (pb::size(*msg, "desk_data_list") > 0) _mtt_nowList = rowsOf(*msg, "desk_data_list", matchPlayerFields());
    // Unlike the table rows, the ranking is replaced by every message, so one without ranking rows
    // empties it.
    _mtt_rankList = rowsOf(*msg, "event_data_list", matchPlayerFields(), kMaxRankRows);
    // Tournament spectators have lists of their own, which leaves the variants filled by the other
    // table kinds alone.
    fillSpectators(*msg, _mtt_onlineViewList, _mtt_leaveViewList);
}

}  // namespace rarov
