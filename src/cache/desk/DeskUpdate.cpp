// The desk model's updates from server messages. Each copies fixed lists of fields (a field the
// message lacks becomes absent), rebuilds the table list, the board, the pots or the result, and
// while the end-of-hand display runs holds back what the display still shows (the settling rule:
// see rebuildUserList and the sit, stand and exit updates).
#include "cache/desk/Desk.h"

#include <algorithm>

#include "cache/desk/DeskRead.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "net/Pb.h"

namespace rarov::cache {

using detail::readCards;
using detail::readUins;
using detail::toInt;

namespace {

// The macro turns one name into both the wire field to look up and the member to fill, so the two
// must be spelled alike. Renaming a member of Desk changes which message field is read.
#define DESK_FIELD(name) \
    { #name, &Desk::name }
// The same pairing for a player record. Both macros end with the field lists below, where they are
// undefined again.
#define USER_FIELD(name) \
    { #name, &DeskUserInfo::name }

using DeskFields = pb::CopyList<Desk>;
using UserFields = pb::CopyList<DeskUserInfo>;

// Copied first by an enter push, before the player list is rebuilt. The `status` it brings decides
// later in updateCacheByInput whether my hand is read and whether a game counts as running. Like
// the other lists here, it is built on the first call and then shared by reference.
const DeskFields& enterDeskFields() {
    static const DeskFields f{DESK_FIELD(roomid),
                              DESK_FIELD(op_uin),
                              DESK_FIELD(status),
                              DESK_FIELD(dealer),
                              DESK_FIELD(dealer_seatid),
                              DESK_FIELD(player_op_past_time),
                              DESK_FIELD(deskid),
                              DESK_FIELD(next_uin),
                              DESK_FIELD(total_chips),
                              DESK_FIELD(is_call_time),
                              DESK_FIELD(call_time),
                              DESK_FIELD(insurance),
                              DESK_FIELD(need_buyin_authority),
                              DESK_FIELD(need_enter_authority),
                              DESK_FIELD(need_protocolpool),
                              DESK_FIELD(need_multiplecard),
                              DESK_FIELD(insurance_applied),
                              DESK_FIELD(pool_valid),
                              DESK_FIELD(previous_bet),
                              DESK_FIELD(reverse_show_cards_order),
                              DESK_FIELD(left_time),
                              DESK_FIELD(settle_status),
                              DESK_FIELD(immediate_effect),
                              DESK_FIELD(is_started),
                              DESK_FIELD(bury_card),
                              DESK_FIELD(is_global_silent),
                              DESK_FIELD(author_cost_type),
                              DESK_FIELD(buyin_cost_type),
                              DESK_FIELD(creator_id),
                              DESK_FIELD(insurance_delay_time)};
    return f;
}

// The rest of the enter push's desk fields, copied after the table list; the whole numbers and
// defaults among them are applied after the copy.
const DeskFields& enterMoreDeskFields() {
    // Several of these fields get a default in updateCacheByInput when the push lacks them. The
    // defaults must follow this copy, which would otherwise turn them absent again.
    static const DeskFields f{DESK_FIELD(buyin_limit_multi), DESK_FIELD(total_buyin_chips), DESK_FIELD(invite_code),
                              DESK_FIELD(round_id),          DESK_FIELD(must_straddle),     DESK_FIELD(group_id),
                              DESK_FIELD(group_name),        DESK_FIELD(key_type),          DESK_FIELD(carry_min),
                              DESK_FIELD(carry_max),         DESK_FIELD(seat_limit),        DESK_FIELD(seated_num),
                              DESK_FIELD(location_limit)};
    return f;
}

// What only my own enter push copies.
const DeskFields& enterMineDeskFields() {
    // `call_time` is also in the general enter list, so my own push copies it twice from the same
    // message, with the same result.
    static const DeskFields f{DESK_FIELD(call_time),   DESK_FIELD(confirm_fold_flag), DESK_FIELD(desk_chips),
                              DESK_FIELD(action_code), DESK_FIELD(total_call_time),   DESK_FIELD(novice_join_type),
                              DESK_FIELD(pot_chips),   DESK_FIELD(is_audit)};
    return f;
}

// `total_buyin_chips` is not listed because updateCacheByStart reads it by itself and turns an
// absent value into 0.
const DeskFields& startDeskFields() {
    static const DeskFields f{DESK_FIELD(dealer),
                              DESK_FIELD(next_uin),
                              DESK_FIELD(total_chips),
                              DESK_FIELD(total_previous_bet),
                              DESK_FIELD(status),
                              DESK_FIELD(dealer_seatid),
                              DESK_FIELD(must_spend),
                              DESK_FIELD(previous_bet),
                              DESK_FIELD(straddle_delay_time),
                              DESK_FIELD(sb_seatid),
                              DESK_FIELD(bb_seatid),
                              DESK_FIELD(call_time)};
    return f;
}

// Neither `status` nor `total_chips` is listed, so a board push leaves both as earlier messages
// set them.
const DeskFields& boardDeskFields() {
    static const DeskFields f{DESK_FIELD(next_uin),
                              DESK_FIELD(deskid),
                              DESK_FIELD(roomid),
                              DESK_FIELD(reverse_show_cards_order),
                              DESK_FIELD(risk_result_turn_round),
                              DESK_FIELD(risk_result_river_round)};
    return f;
}

// `op_uin` is not copied here, unlike in the fold list: after a bet it still names the player of
// an earlier message.
const DeskFields& betDeskFields() {
    static const DeskFields f{DESK_FIELD(total_chips), DESK_FIELD(next_uin), DESK_FIELD(deskid), DESK_FIELD(roomid),
                              DESK_FIELD(is_global_silent)};
    return f;
}

// No `status` here either, so a fold does not by itself change whether the desk counts as playing.
const DeskFields& foldDeskFields() {
    static const DeskFields f{DESK_FIELD(deskid), DESK_FIELD(op_uin), DESK_FIELD(next_uin), DESK_FIELD(total_chips),
                              DESK_FIELD(roomid)};
    return f;
}

// `total_chips` is left out, so updateCacheBySitDown needs no step that puts the total back during
// the end-of-hand display, as the stand and exit updates do.
const DeskFields& sitDeskFields() {
    static const DeskFields f{DESK_FIELD(roomid), DESK_FIELD(op_uin), DESK_FIELD(next_uin),
                              DESK_FIELD(player_op_past_time), DESK_FIELD(settle_status)};
    return f;
}

// This list overwrites `total_chips`. updateCacheByStandUp therefore saves the total before
// applying it and restores it while the display runs.
const DeskFields& standDeskFields() {
    static const DeskFields f{DESK_FIELD(deskid),        DESK_FIELD(roomid),
                              DESK_FIELD(dealer),        DESK_FIELD(dealer_seatid),
                              DESK_FIELD(op_uin),        DESK_FIELD(next_uin),
                              DESK_FIELD(total_chips),   DESK_FIELD(lack_money),
                              DESK_FIELD(settle_status), DESK_FIELD(player_op_past_time)};
    return f;
}

// `total_chips` is overwritten here too, with the same save and restore around the copy in
// updateUserByExit. `status` is not listed, so an exit is judged by the status already held.
const DeskFields& exitDeskFields() {
    static const DeskFields f{DESK_FIELD(deskid),   DESK_FIELD(dealer),      DESK_FIELD(dealer_seatid),
                              DESK_FIELD(next_uin), DESK_FIELD(total_chips), DESK_FIELD(player_op_past_time),
                              DESK_FIELD(roomid),   DESK_FIELD(prompt),      DESK_FIELD(settle_status)};
    return f;
}

// `status`, `pot_chips` and `is_global_silent` must stay out of this list: updateCacheByOver sets
// them just before the copy, and a listed field that the result lacks would become absent.
const DeskFields& resultDeskFields() {
    static const DeskFields f{DESK_FIELD(next_uin),
                              DESK_FIELD(deskid),
                              DESK_FIELD(roomid),
                              DESK_FIELD(risk_type),
                              DESK_FIELD(settle_status),
                              DESK_FIELD(show_rest_cards),
                              DESK_FIELD(show_rest_cards_cost)};
    return f;
}

// The reply has to carry all four fields, since one it leaves out is cleared in the model and does
// not keep its former value.
const DeskFields& queryDeskInfoFields() {
    static const DeskFields f{DESK_FIELD(need_buyin_authority), DESK_FIELD(need_enter_authority), DESK_FIELD(carry_min),
                              DESK_FIELD(carry_max)};
    return f;
}

// The query list plus the insurance, pot-dividing and several-runs switches. The buy-in list
// changed by the same notice belongs to the room record and is written separately.
const DeskFields& settingDeskFields() {
    static const DeskFields f{DESK_FIELD(insurance),
                              DESK_FIELD(need_protocolpool),
                              DESK_FIELD(need_multiplecard),
                              DESK_FIELD(need_buyin_authority),
                              DESK_FIELD(need_enter_authority),
                              DESK_FIELD(carry_min),
                              DESK_FIELD(carry_max)};
    return f;
}

// Player fields, by message: every message copies the first four; the lists grow towards the
// messages that describe a player whole (enter, sit).
#define USER_BASE USER_FIELD(uin), USER_FIELD(status), USER_FIELD(gold), USER_FIELD(chips)
// The macro expands to several initializer entries, so it can stand between single fields in a
// list. A field added here reaches the enter, sit, start, stand and result messages at once.
#define USER_PROFILE \
    USER_FIELD(nick), USER_FIELD(seatid), USER_FIELD(sex), USER_FIELD(size_blind), USER_FIELD(beauty), \
        USER_FIELD(b_rank), USER_FIELD(checked), USER_FIELD(occupy_time), USER_FIELD(occupy_status), \
        USER_FIELD(openid), USER_FIELD(auto_play), USER_FIELD(in_desk), USER_FIELD(game_rank), USER_FIELD(is_novice)
// Used by the enter and sit lists only. The other messages do not touch these fields, so a known
// player's portrait and VIP days survive a start or a result that does not send them.
#define USER_VIP USER_FIELD(vip_days), USER_FIELD(hiding), USER_FIELD(portrait), USER_FIELD(is_master)

// The widest list, and the only one here with `call_time_count`; later messages leave that count
// as the entry gave it.
const UserFields& enterUserFields() {
    static const UserFields f{
        USER_BASE, USER_FIELD(call_time_using), USER_FIELD(round_chips), USER_PROFILE, USER_FIELD(decoration),
        USER_VIP,  USER_FIELD(call_time_count)};
    return f;
}
// The enter list without `call_time_count`.
const UserFields& sitUserFields() {
    static const UserFields f{USER_BASE,    USER_FIELD(call_time_using), USER_FIELD(round_chips),
                              USER_PROFILE, USER_FIELD(decoration),      USER_VIP};
    return f;
}
// The sit list without the VIP group. Adding that group here would blank the portrait of every
// listed player whenever a start push came without it.
const UserFields& startUserFields() {
    static const UserFields f{USER_BASE, USER_FIELD(call_time_using), USER_FIELD(round_chips), USER_PROFILE,
                              USER_FIELD(decoration)};
    return f;
}
// The result and the stand-up copy the same fields.
const UserFields& resultUserFields() {
    // `decoration` and the VIP group are left out, so these messages keep what an entry, sit or
    // start stored.
    static const UserFields f{USER_BASE, USER_FIELD(call_time_using), USER_FIELD(round_chips), USER_PROFILE};
    return f;
}
// The one list with `bet_chips` and `bet_type`, so rebuilding the table list does not clear them.
// A bettor first met here has no nick or seat until a fuller message brings them.
const UserFields& betUserFields() {
    static const UserFields f{USER_BASE, USER_FIELD(call_time_using), USER_FIELD(round_chips), USER_FIELD(bet_chips),
                              USER_FIELD(bet_type)};
    return f;
}
// `round_chips` is not copied, so a player who folds keeps the amount recorded for the round.
const UserFields& foldUserFields() {
    static const UserFields f{USER_BASE, USER_FIELD(call_time_using)};
    return f;
}
// Only the shared base. updateUserByOpUser applies it to a blank record as well as to the listed
// one, so after an exit `op_user` holds these four fields and nothing else.
const UserFields& exitUserFields() {
    static const UserFields f{USER_BASE};
    return f;
}

#undef USER_BASE
#undef USER_PROFILE
#undef USER_VIP

// The three card lists of PlayInfo are not here; updatePlayInfo reads them itself, as repeated
// fields.
const pb::CopyList<PlayInfo>& playInfoFields() {
// F is defined anew for each record type and undefined after its list, so the same short name can
// point at another struct in the next function.
#define F(name) \
    { #name, &PlayInfo::name }
    static const pb::CopyList<PlayInfo> f{F(max_cards_formation),
                                          F(min_bet),
                                          F(max_bet),
                                          F(dft_improve_bet),
                                          F(round_bet_chips),
                                          F(show_cards),
                                          F(chips),
                                          F(round_chips),
                                          F(status),
                                          F(occupy_time),
                                          F(occupy_status),
                                          F(call_time_using),
                                          F(call_time_count),
                                          F(openid),
                                          F(card_amount),
                                          F(is_novice),
                                          F(can_add_chips),
                                          F(max_round_chips_delt),
                                          F(shortcut)};
#undef F
    return f;
}

// Holds the single values only. The repeated fields of the configuration are read one by one in
// updateRoomConfig, and a new list member has to be added there.
const pb::CopyList<RoomConfig>& roomConfigFields() {
#define F(name) \
    { #name, &RoomConfig::name }
    static const pb::CopyList<RoomConfig> f{
        F(carry_base_min), F(carry_base_max),  F(small_blind),         F(big_blind),
        F(seat_limit),     F(service_rate),    F(show_rest_card_gold), F(show_rest_card_diamond),
        F(rest_cost_type), F(delay_cost_card), F(delay_cost_diamond)};
#undef F
    return f;
}

// updateCustomizeInfo applies this to a fresh record, so a setting the message lacks does not
// carry over from the previous one.
const pb::CopyList<CustomizeInfo>& customizeInfoFields() {
#define F(name) \
    { #name, &CustomizeInfo::name }
    static const pb::CopyList<CustomizeInfo> f{F(name),      F(must_spend), F(last_time),   F(remain_time),
                                               F(password),  F(master_uin), F(master_name), F(begin_time),
                                               F(is_paused), F(is_ready)};
#undef F
    return f;
}

const pb::CopyList<StraddleInfo>& straddleFields() {
#define F(name) \
    { #name, &StraddleInfo::name }
    static const pb::CopyList<StraddleInfo> f{F(available), F(reason), F(setting), F(amount)};
#undef F
    return f;
}

// Shared by the result and the claim notice through readClaimList, so both produce rows of the
// same shape.
const pb::CopyList<ClaimRow>& claimFields() {
#define F(name) \
    { #name, &ClaimRow::name }
    static const pb::CopyList<ClaimRow> f{F(uin),         F(claim_gold),      F(order_id), F(withdraw),
                                          F(deduct_gold), F(insurance_round), F(pot_chips)};
#undef F
    return f;
}

#undef DESK_FIELD
#undef USER_FIELD

// A row is kept even when one of its two values is absent. updateCardsFormation skips such rows,
// while the rest-of-board notice stores them as they came.
std::vector<CardsFormationRow> readFormations(const pb::Message& msg) {
    std::vector<CardsFormationRow> out;
    for (const pb::Message* f : pb::repeated(msg, "formations")) {
        out.push_back({toInt(pb::getInt(*f, "share_cards_num")), toInt(pb::getInt(*f, "cards_formation"))});
    }
    return out;
}

// Returns an empty list when the message has no rows. Both callers assign the result outright, so
// the claims of an earlier hand do not linger.
std::vector<ClaimRow> readClaimList(const pb::Message& msg) {
    std::vector<ClaimRow> out;
    for (const pb::Message* row : pb::repeated(msg, "claim_list")) {
        ClaimRow r;
        claimFields().apply(*row, r);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

// ---- the table list --------------------------------------------------------------------------------

void Desk::rebuildUserList(const Message& msg, Rebuild kind, bool mine) {
    // The pointer is dereferenced in the loop without a test, so a kind added to Rebuild needs a
    // case here as well as in the switch further down. Stand and Result share one list.
    const UserFields* fields = nullptr;
    switch (kind) {
    case Rebuild::Enter: fields = &enterUserFields(); break;
    case Rebuild::Sit: fields = &sitUserFields(); break;
    case Rebuild::Start: fields = &startUserFields(); break;
    case Rebuild::Stand:
    case Rebuild::Result: fields = &resultUserFields(); break;
    }
    // When the message has no `op_uin`, no entry's uin equals it, and during the end-of-hand
    // display every known player is then held.
    const auto opUin = pb::getInt(msg, "op_uin");
    // Asked once for the whole list, so all entries are treated alike. The callers apply their
    // desk fields before calling this method, and the answer is taken after that copy.
    const bool keepKnown = settling();

    // Only the order of the table is thrown away. The records in `_user` stay, so a player the
    // message leaves out keeps a record until the next start removes it.
    _currentList.clear();
    const auto entries = pb::repeated(msg, "users");
    // Every entry has the same type: its uin field is looked up once.
    const auto* uinField = entries.empty() ? nullptr : pb::field(*entries.front(), "uin");
    // What each listed record held before this message. A uin the server lists twice keeps one
    // record and its first place in the list; the later entry's values win, and the settling rule
    // still puts back what the record held before the message.
    struct Before {
        std::int64_t uin = 0;
        // False for a player whose record this message creates. There is nothing on display to
        // protect for such a player, so the message's status and chips stand even while others are
        // held.
        bool existed = false;
        std::optional<int> status;
        std::optional<std::int64_t> chips;
        std::optional<std::int64_t> round_chips;
        // Filled for the sit and stand kinds alone, since the other kinds clear the runs without
        // putting any back; this spares copying the card lists.
        std::vector<UserMultiCards> multi_cards;
    };
    // The list holds no more players than the table has seats, so a list searched in order is
    // the cheapest map; players the server lists beyond the seats get no record.
    const std::size_t seats = seatsOf(msg);
    // Gains one element for each distinct uin accepted. Both the number of entries and the seat
    // count bound it, so the smaller of the two is enough to reserve.
    std::vector<Before> before;
    before.reserve(std::min(entries.size(), seats));
    std::size_t beyond = 0;
    const bool keepsRuns = kind == Rebuild::Sit || kind == Rebuild::Stand;
    for (const Message* entry : entries) {
        const auto uin = pb::readInt(*entry, uinField);
        // A player without a uin cannot be kept by uin.
        if (!uin) continue;
        // Looks among the players of this message, not in `_user`, to tell a repeated entry from a
        // player known from earlier messages.
        auto prior = std::find_if(before.begin(), before.end(), [&](const Before& b) { return b.uin == *uin; });
        const bool first = prior == before.end();
        // The limit applies to new uins only. With nine seats filled, a tenth uin is skipped, but
        // a second entry for one of the nine is still applied.
        if (first && before.size() == seats) {
            ++beyond;
            continue;
        }
        // An existing record is reused, not replaced, so code that holds the shared pointer sees
        // the new values. A fresh slot holds a null pointer and must be filled before it is
        // dereferenced.
        auto [it, created] = _user.try_emplace(*uin);
        if (created) it->second = std::make_shared<DeskUserInfo>();
        DeskUserInfo& user = *it->second;
        // The snapshot has to be taken before the fields are applied below; afterwards the
        // displayed values would be gone.
        if (first) {
            before.push_back({*uin, !created, user.status, user.chips, user.round_chips,
                              keepsRuns ? user.multi_cards : std::vector<UserMultiCards>{}});
            prior = before.end() - 1;
        } else {
            logw("uin " + std::to_string(*uin) + " is listed twice in the users; one record is kept", TAG);
        }
        // For a repeated uin this is the snapshot from its first entry. If a player showed 500
        // chips and the two entries say 800 and 900, a held player goes back to 500, and one not
        // held ends at 900.
        const Before& old = *prior;
        fields->apply(*entry, user);

        // While the end-of-hand display runs, known players other than the one the message is
        // about keep what the display shows.
        const bool hold = keepKnown && uin != opUin;
        // Restores these three values only. Other copied fields, such as the seat, nick and gold,
        // take the message's values even for a held player.
        auto putBack = [&] {
            user.status = old.status;
            user.chips = old.chips;
            user.round_chips = old.round_chips;
        };
        switch (kind) {
        case Rebuild::Enter:
            // My own entry rewrites everyone, even during the display. On another player's entry a
            // held player also keeps the hole cards, because the read is in the other branch.
            if (!mine && hold && old.existed) {
                putBack();
            } else {
                user.cards = readCards(*entry, "cards");
            }
            user.multi_cards.clear();
            break;
        case Rebuild::Sit:
        case Rebuild::Stand: {
            // Clearing the record's runs is harmless here because the snapshot holds its own copy
            // of them.
            user.multi_cards.clear();
            if (hold && old.existed) {
                putBack();
                // Only the formation of each run comes back, without its cards. The number and
                // order of the runs stay the same, so a run is still found by its index.
                for (const auto& run : old.multi_cards) {
                    UserMultiCards kept;
                    kept.max_cards_formation = run.max_cards_formation;
                    user.multi_cards.push_back(std::move(kept));
                }
            }
            // The test does not ask whether the player was known: a player first met while others
            // are held gets status and chips from the message, but an empty hand.
            if (!hold) user.cards = readCards(*entry, "cards");
            break;
        }
        // A new hand ends the display, so nothing is held back: cards and runs are replaced for
        // everyone listed.
        case Rebuild::Start:
            user.cards = readCards(*entry, "cards");
            user.multi_cards.clear();
            break;
        // The result supplies what the display will show, so it is taken whole without the hold.
        // The other kinds do not write `max_cards` or its formation, which therefore outlast the
        // messages that follow.
        case Rebuild::Result:
            user.cards = readCards(*entry, "cards");
            user.max_cards = readCards(*entry, "max_cards");
            user.max_cards_formation = toInt(pb::getInt(*entry, "max_cards_formation"));
            user.multi_cards.clear();
            for (const Message* run : pb::repeated(*entry, "multi_cards")) {
                UserMultiCards m;
                m.max_cards = readCards(*run, "max_cards");
                m.max_hand_cards = readCards(*run, "max_hand_cards");
                m.max_share_cards = readCards(*run, "max_share_cards");
                m.max_cards_formation = toInt(pb::getInt(*run, "max_cards_formation"));
                user.multi_cards.push_back(std::move(m));
            }
            break;
        }
        // A repeated uin is added once, at the place of its first entry, which keeps the list free
        // of duplicates.
        if (first) _currentList.push_back(*uin);
    }
    // Counted in the loop and logged once after it, so an overlong list costs one log line instead
    // of one per entry.
    if (beyond > 0) {
        logw("the users list names " + std::to_string(beyond) + " players beyond the table's " + std::to_string(seats) +
                 " seats; they are left out",
             TAG);
    }
}

// ---- hand messages -----------------------------------------------------------------------------------

void Desk::updateCacheByInput(const Message& msg) {
    const bool mine = isMine(msg);
    authingType.reset();
    enterDeskFields().apply(msg, *this);
    rebuildUserList(msg, Rebuild::Enter, mine);
    // The entry stands for the whole table (a desk reply among them), so a board beyond the
    // hand's five cards is cut rather than the entry refused.
    _share_cards = readCards(msg, "share_cards");
    if (_share_cards.size() > kMaxBoardCards) {
        logw("the entry's board of " + std::to_string(_share_cards.size()) + " cards is cut at " +
                 std::to_string(kMaxBoardCards),
             TAG);
        _share_cards.resize(kMaxBoardCards);
    }
    not_over_multi_cards.emplace();
    // When no hand is running, another player's entry leaves my hand record alone. `status` is the
    // value just copied from this push; an absent one does not equal 1.
    if (status == 1 || mine) updatePlayInfo(pb::getMessage(msg, "play_info"));
    // Another player's entry during the end-of-hand display must not replace the pots being shown,
    // while my own entry needs them to draw the table.
    if (mine || !settling()) readPots(msg);

    updateCustomizeInfo(pb::getMessage(msg, "cm_data"));
    // Also `seated_num` and `location_limit`, which every enter push sets.
    enterMoreDeskFields().apply(msg, *this);
    buyin_limit_multi = buyin_limit_multi.value_or(0);
    total_buyin_chips = total_buyin_chips.value_or(0);
    // The default covers an absent `op_time` only; a 0 that was sent is kept as 0.
    defaultTime = toInt(pb::getInt(msg, "op_time")).value_or(DEFAULT_ACTION_TIME);
    group_id = group_id.value_or(0);
    key_type = key_type.value_or(GameConstants::GAME_ROOM_TYPE_COIN);
    setIsGamingRealy(status == 1);

    if (mine) {
        // Also `is_audit`.
        enterMineDeskFields().apply(msg, *this);
        desk_chips = desk_chips.value_or(0);
        // A push without a balance says nothing about it: the player record keeps its own.
        if (auto gold = pb::getInt(msg, "gold"); gold && _context.setMyGold) _context.setMyGold(*gold);
        if (auto diamonds = pb::getInt(msg, "diamond_amount"); diamonds && _context.setMyDiamondAmount) {
            _context.setMyDiamondAmount(*diamonds);
        }
        const Message* conf = pb::getMessage(msg, "conf");
        // The call installs a new empty record before the configuration is read. If my entry
        // carries none, the room's values end up absent instead of staying those of an earlier
        // entry.
        RoomConfigPtr record = getRoomConfigName();
        updateRoomConfig(getRoomConfigData(conf), record);
        // The defaults are handed to the context before readCustomAddBets asks it for the lists.
        if (_context.setDefaultCustomAddBetValueList) _context.setDefaultCustomAddBetValueList(CUSTOM_ADD_BET_COUNT);
        readCustomAddBets();
    }

    updatePlayersTags(msg);
    // An enter push without the list says nothing about the managers: only the managers push
    // replaces the list, an empty one included.
    if (auto ids = readUins(msg, "manager_ids"); !ids.empty()) updateManagerIds(std::move(ids));
}

void Desk::updateCacheByStart(const Message& msg) {
    startDeskFields().apply(msg, *this);
    rebuildUserList(msg, Rebuild::Start, isMine(msg));
    // The last hand's display is over: players who left the table since (and bettors outside the
    // list) are not needed any more, and at an open table their records would pile up.
    const auto me = myUin();
    std::erase_if(_user, [&](const auto& entry) { return entry.first != me && !_checkUserInList(entry.first); });
    // Leaves an empty list in place, not an absent one: the pots of the last hand are gone and
    // none has formed yet.
    total_chips_detail.emplace();
    // A new hand: my hand record is the push's, or none (the last hand's cards are not mine now).
    if (const Message* mine = pb::getMessage(msg, "play_info")) {
        updatePlayInfo(mine);
    } else {
        *play_info = PlayInfo{};
    }
    total_buyin_chips = pb::getInt(msg, "total_buyin_chips").value_or(0);
    // A start push without this part clears my straddle offer, so the last hand's cannot carry
    // over.
    updateMyStraddle(pb::getMessage(msg, "straddle"));
    isGaming = true;
    updatePlayersTags(msg);
    readCustomAddBets();
    resetInvalidPool();
}

// The board is replaced, not extended: after a three-card flop, the push for the turn has to list
// all four cards.
void Desk::updateByShareCards(const Message& msg) {
    boardDeskFields().apply(msg, *this);
    _share_cards = readCards(msg, "share_cards");
}

void Desk::updateCacheByBet(const Message& msg) {
    betDeskFields().apply(msg, *this);
    // Without an `op_user` part the uin stays absent: the desk fields and my hand are still
    // updated, and no player record is touched.
    const Message* opUser = pb::getMessage(msg, "op_user");
    const auto uin = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    if (uin) {
        // A bettor without a record gets one, outside the table list.
        auto& user = _user[*uin];
        // The lookup above inserts a null pointer for an unknown uin, so the record has to be
        // created before the fields are applied. If the bettor is still outside the table list at
        // the next start, that update removes the record.
        if (!user) user = std::make_shared<DeskUserInfo>();
        betUserFields().apply(*opUser, *user);
    }
    updatePlayInfo(pb::getMessage(msg, "play_info"));
    // Taken from the `op_user` part, and only when the bettor is me. A known uin implies that part
    // is present, so the dereference needs no further test.
    if (uin && uin == myUin()) pot_chips = pb::getInt(*opUser, "pot_chips");
}

// Accepts a null message and then changes nothing.
void Desk::updateCacheByGiveUp(const Message* msg) {
    if (!msg) return;
    updatePlayInfo(pb::getMessage(*msg, "play_info"));
    foldDeskFields().apply(*msg, *this);
    updateUserByOpUser(pb::getMessage(*msg, "op_user"), false);
}

// Keeps two views of the acting player: `op_user`, a record of this one action, and the player's
// lasting record, which receives the same fields.
void Desk::updateUserByOpUser(const Message* opUser, bool exitForm) {
    const UserFields& fields = exitForm ? exitUserFields() : foldUserFields();
    // A fresh record each time: fields outside the chosen list are absent in it, and holders of
    // the previous `op_user` do not see it change.
    auto record = std::make_shared<DeskUserInfo>();
    if (opUser) fields.apply(*opUser, *record);
    op_user = record;
    // Without an `op_user` part the uin is absent, and the lookup has to come back empty for it,
    // because the next line dereferences the part.
    if (auto listed = getUserByUin(record->uin)) {
        fields.apply(*opUser, *listed);
        return;
    }
    loge("op_user " + (record->uin ? std::to_string(*record->uin) : std::string("(none)")) +
             " is not in the table list; its record is dropped",
         TAG);
    // Also drops a record that updateCacheByBet made for a bettor outside the table list.
    if (record->uin) _user.erase(*record->uin);
}

void Desk::updateUserByExit(const Message& msg) {
    // During the end-of-hand display the exit must leave the pots as they are shown; the total
    // gets the same protection at the end of the method.
    if (!settling()) readPots(msg);
    updateUserByOpUser(pb::getMessage(msg, "op_user"), true);
    if (status == 1) updatePlayInfo(pb::getMessage(msg, "play_info"));
    // Saved before the copy, which overwrites the total. If the display shows 900 and the exit
    // says 0, the model is back at 900 after the last line; outside the display it becomes 0.
    const auto totalBefore = total_chips;
    exitDeskFields().apply(msg, *this);
    if (settling()) total_chips = totalBefore;
}

void Desk::updateCacheBySitDown(const Message& msg) {
    const bool mine = isMine(msg);
    sitDeskFields().apply(msg, *this);
    rebuildUserList(msg, Rebuild::Sit, mine);
    // Another player sitting down between hands does not touch my hand record.
    if (status == 1 || mine) updatePlayInfo(pb::getMessage(msg, "play_info"));
    // Unlike on entry, the display protects the pots even when the player sitting down is me.
    if (!settling()) readPots(msg);
}

void Desk::updateCacheByStandUp(const Message& msg) {
    const bool mine = isMine(msg);
    // The result sets `status` to 0, so a player standing up after it does not replace the pots it
    // left. An absent status counts as not 0, and the pots are then read.
    if (status != 0) readPots(msg);
    const auto totalBefore = total_chips;
    standDeskFields().apply(msg, *this);
    // The total goes back to the displayed value, in line with the chips that the rebuild below
    // puts back for held players.
    if (settling()) total_chips = totalBefore;
    rebuildUserList(msg, Rebuild::Stand, mine);
    if (status == 1 || mine) updatePlayInfo(pb::getMessage(msg, "play_info"));
}

void Desk::updateCacheByOver(const Message& msg) {
    // These three are set before the copy, and the result's field list does not name them, so they
    // hold whatever the message says.
    status = 0;
    pot_chips = 0;
    is_global_silent = false;
    resultDeskFields().apply(msg, *this);
    rebuildUserList(msg, Rebuild::Result, isMine(msg));
    _winners = readUins(msg, "winners");

    // Each result entry produces two separate objects: a ResultPot with its settle rows and a
    // ChipsDetail with the amount alone. Pots of 300 and 120 give two of each. Dropping settle
    // rows or marking a pot paid therefore does not alter the amounts in `total_chips_detail`.
    _result.clear();
    std::vector<ChipsDetailPtr> pots;
    for (const Message* entry : pb::repeated(msg, "result")) {
        auto pot = std::make_shared<ResultPot>();
        pot->chips = pb::getInt(*entry, "chips");
        for (const Message* share : pb::repeated(*entry, "settle")) {
            pot->settle.push_back({pb::getInt(*share, "uin"), pb::getInt(*share, "chips")});
        }
        auto heap = std::make_shared<ChipsDetail>();
        heap->chips = pot->chips;
        pots.push_back(std::move(heap));
        _result.push_back(std::move(pot));
    }
    total_chips_detail = std::move(pots);

    updatePlayInfo(pb::getMessage(msg, "play_info"));
    remain_time = pb::getInt(msg, "remain_time");
    claim_list = readClaimList(msg);
    // Made present before the loop, which writes through it. A result without rows leaves an empty
    // list, not an absent one.
    net_profits.emplace();
    for (const Message* row : pb::repeated(msg, "net_profits")) {
        net_profits->push_back({pb::getInt(*row, "uin"), pb::getInt(*row, "chips")});
    }
    setIsGamingRealy(false);

    // `multi_cards` and `multi_winners` run in parallel: the winners at index 1 belong to the
    // cards at index 1. Both must be cleared together and grow together in the loop.
    multi_cards.clear();
    multi_winners.emplace();
    for (const Message* run : pb::repeated(msg, "multi_share_cards")) {
        multi_cards.push_back({toInt(pb::getIntAt(*run, "share_card", 0)), toInt(pb::getIntAt(*run, "share_card", 1))});
        multi_winners->push_back(readUins(*run, "winners"));
    }
    updatePlayersTags(msg);
}

// ---- parts of messages ---------------------------------------------------------------------------------

void Desk::updatePlayInfo(const Message* data) {
    // A message without my hand record says nothing about my hand.
    if (!data) return;
    // A hand record that is present is taken whole: card lists it does not carry become empty, and
    // single values it lacks become absent.
    PlayInfo& info = *play_info;
    info.cards = readCards(*data, "cards");
    info.max_hand_cards = readCards(*data, "max_hand_cards");
    info.max_share_cards = readCards(*data, "max_share_cards");
    playInfoFields().apply(*data, info);
}

// `field` names the repeated part that holds the pots. The new list is built aside from new
// objects, so someone still holding a pot of the old list keeps it unchanged.
void Desk::updateTotalChipsDetails(const Message& msg, std::string_view field) {
    std::vector<ChipsDetailPtr> pots;
    for (const Message* entry : pb::repeated(msg, field)) {
        auto pot = std::make_shared<ChipsDetail>();
        pot->chips = pb::getInt(*entry, "chips");
        pot->users = readUins(*entry, "users");
        pots.push_back(std::move(pot));
    }
    total_chips_detail = std::move(pots);
}

// Builds a map from uin to the number of board cards and the formation reached with them. A row
// with 3 and 2 for uin 7 is stored as formation 2 under key 3 of player 7. Repeated entries for a
// uin are merged, and a later row with the same card count wins.
void Desk::updateCardsFormation(const Message& msg, std::string_view field) {
    std::map<std::int64_t, std::map<int, int>> byUin;
    for (const Message* entry : pb::repeated(msg, field)) {
        const auto uin = pb::getInt(*entry, "uin");
        if (!uin) continue;
        auto& types = byUin[*uin];
        for (const auto& row : readFormations(*entry)) {
            if (row.share_cards_num && row.cards_formation) types[*row.share_cards_num] = *row.cards_formation;
        }
    }
    cardsFormation = std::move(byUin);
}

// A message without the list empties the tags, since the new list replaces the old one in any
// case.
void Desk::updatePlayersTags(const Message& msg, std::string_view field) {
    const int listed = pb::size(msg, field);
    // The cut is made before reading, so entries past the table's limit are neither read nor given
    // memory. Each index stays below the listed size, which the dereference in the loop relies on.
    const int kept = std::min(listed, static_cast<int>(kMaxAtTable));
    std::vector<PlayerTag> tags;
    tags.reserve(static_cast<std::size_t>(kept));
    for (int i = 0; i < kept; ++i) {
        const Message* entry = pb::getMessageAt(msg, field, i);
        tags.push_back({pb::getInt(*entry, "uin"), toInt(pb::getInt(*entry, "tag_type"))});
    }
    if (listed > kept) logListCut(field, static_cast<std::size_t>(listed), kMaxAtTable);
    playersTags = std::move(tags);
}

// Always passes a present list on, so a message without ids clears the managers. The enter update
// avoids this by calling the other overload only when it has read some ids.
void Desk::updateManagerIds(const Message& msg, std::string_view field) { updateManagerIds(readUins(msg, field)); }

// An absent list changes nothing, while an empty one removes all managers. An overlong list keeps
// its first entries up to the limit.
void Desk::updateManagerIds(std::optional<std::vector<std::int64_t>> ids) {
    if (!ids) return;
    if (ids->size() > kMaxAtTable) {
        logListCut("manager_ids", ids->size(), kMaxAtTable);
        ids->resize(kMaxAtTable);
    }
    manager_ids = std::move(ids);
}

// Here a null part means there is no straddle for me and clears the old one, whereas
// updatePlayInfo takes a null part as no news.
void Desk::updateMyStraddle(const Message* straddle) {
    if (!straddle) {
        straddleMy.reset();
        return;
    }
    StraddleInfo info;
    straddleFields().apply(*straddle, info);
    straddleMy = info;
}

// A message without `cm_data` installs an empty record, so after this call the pointer is set but
// each setting may be absent. Call it only for messages where that reset is wanted.
void Desk::updateCustomizeInfo(const Message* cmData) {
    auto info = std::make_shared<CustomizeInfo>();
    if (cmData) customizeInfoFields().apply(*cmData, *info);
    _customize_info = std::move(info);
}

// The context's callbacks are optional; without one, the matching list becomes empty instead of
// keeping its former content.
void Desk::readCustomAddBets() {
    customAddBetList =
        _context.getCustomAddBetList ? _context.getCustomAddBetList(CUSTOM_ADD_BET_COUNT) : std::vector<std::string>{};
    realCustomAddBetList = _context.getRealCustomAddBetList ? _context.getRealCustomAddBetList(CUSTOM_ADD_BET_COUNT)
                                                            : std::vector<std::string>{};
}

// ---- room configuration --------------------------------------------------------------------------------

const Desk::Message* Desk::getRoomConfigData(const Message* conf) const {
    return conf ? pb::getMessage(*conf, "normal_room_conf") : nullptr;
}

// Creates a record on every call, in spite of its name, and drops the desk's hold on the previous
// one. The returned pointer is the installed record, so what updateRoomConfig writes through it
// shows up in the desk.
RoomConfigPtr Desk::getRoomConfigName() {
    normalRoomConfig = std::make_shared<RoomConfig>();
    return normalRoomConfig;
}

void Desk::updateRoomConfig(const Message* data, const RoomConfigPtr& record) {
    // Without data the record stays as it was passed in, and the insurance and delay sheets, which
    // belong to the desk and not to the record, keep their former rows.
    if (!data || !record) return;
    roomConfigFields().apply(*data, *record);
    record->call_time_gold_list = readUins(*data, "call_time_gold_list");
    record->call_time_diamond_list = readUins(*data, "call_time_diamond_list");
    record->buyin_list = readUins(*data, "buyin_list");
    record->carry_min_conf = readUins(*data, "carry_min_conf");
    record->carry_max_conf = readUins(*data, "carry_max_conf");

    std::vector<InsuranceSheetRow> sheets;
    for (const Message* row : pb::repeated(*data, "insurance_sheets")) {
        sheets.push_back({toInt(pb::getInt(*row, "outs_num")), pb::getDouble(*row, "claim_odds"),
                          toInt(pb::getInt(*row, "game_type"))});
    }
    insurance_sheets = std::move(sheets);
    deskdelay_sheets.clear();
    for (const Message* row : pb::repeated(*data, "desk_delay_conf")) {
        deskdelay_sheets.push_back({toInt(pb::getInt(*row, "delay_type")), toInt(pb::getInt(*row, "delay_hours")),
                                    toInt(pb::getInt(*row, "multi_small_blind"))});
    }
}

// ---- notices ---------------------------------------------------------------------------------------------

void Desk::updateQueryDeskInfo(const Message& msg) {
    queryDeskInfoFields().apply(msg, *this);
    updateCustomizeInfo(pb::getMessage(msg, "cm_data"));
}

void Desk::updateWhenPauseGame(const Message& msg) {
    // Assigned even when the field is absent, so an earlier value does not outlive this notice.
    immediate_effect = toInt(pb::getInt(msg, "immediate_effect"));
    updateCustomizeInfo(pb::getMessage(msg, "cm_data"));
}

void Desk::updateSettinDeskInfo(const Message& msg) {
    settingDeskFields().apply(msg, *this);
    updateCustomizeInfo(pb::getMessage(msg, "cm_data"));
    // Changes just this list in the room record; blinds and limits stay. A notice without the list
    // empties it.
    roomInfoToWrite()->buyin_list = readUins(msg, "buyin_list");
}

void Desk::updateCheckLeftCardInfo(const Message& msg) {
    // The flag and the uin are set whoever asked to see the cards; the details below are stored
    // only when it was me.
    isShowLeftCard = true;
    whoCheckLeftCardUin = pb::getInt(msg, "uin");
    // When someone else asked, `leftCardsInfo` keeps its earlier content, so read it together with
    // `whoCheckLeftCardUin`.
    if (!whoCheckLeftCardUin || whoCheckLeftCardUin != myUin()) return;
    auto info = std::make_shared<LeftCardsInfo>();
    info->share_cards = readCards(msg, "share_cards");
    info->uin = whoCheckLeftCardUin;
    for (const Message* entry : pb::repeated(msg, "user_cards")) {
        LeftCardsUser user;
        user.uin = pb::getInt(*entry, "uin");
        user.seatid = detail::toSeatId(pb::getInt(*entry, "seatid"));
        user.formations = readFormations(*entry);
        user.cards = readCards(*entry, "cards");
        info->user_cards.push_back(std::move(user));
    }
    leftCardsInfo = std::move(info);
}

void Desk::updateInvalidPool(const Message& msg) {
    // Cleared first, so a notice without a uin means nothing was handed back. It then leaves the
    // table total and the players' chips alone.
    invalid_pool = InvalidPool{};
    const auto uin = pb::getInt(msg, "uin");
    if (!uin) return;
    invalid_pool = {uin, pb::getInt(msg, "invalid_chips"), pb::getInt(msg, "remain_chips")};
    total_chips = pb::getInt(msg, "total_chips");
    // The remaining chips replace the player's count; the returned chips are not added to it. For
    // uin 7 with 200 returned and 1200 remaining, the record ends at 1200.
    if (auto user = getUserByUin(uin)) user->chips = invalid_pool.remain_chips;
}

// Replaces the list whole, the one a result stored included.
void Desk::updateClaimList(const Message& msg) { claim_list = readClaimList(msg); }

}  // namespace rarov::cache
