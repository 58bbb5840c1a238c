/*
 * Caches the hand records of the current desk in two lists, the desk's and the player's own, and
 * holds the detail of one all-in hand. A record arrives with its list type and index, is built
 * into a shared page and filed by index and by hand id; each list drops its least recently used
 * pages beyond a limit. Messages that name another desk, or an enter push that names another
 * player, clear pages and selections before the new ids are stored. The all-in detail is rebuilt
 * whole by its own update and does not depend on the pages.
 */
#include "cache/Record.h"

#include <algorithm>

#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"

namespace rarov {

namespace {

// Membership tests over a card list without a scan per card.
class CardSet {
public:
    // Takes its own copy and sorts it, since the binary search in `has` needs order. An empty list
    // holds no card, and duplicates do no harm.
    explicit CardSet(std::vector<int> cards) : _sorted(std::move(cards)) { std::sort(_sorted.begin(), _sorted.end()); }
    bool has(int card) const { return std::binary_search(_sorted.begin(), _sorted.end(), card); }

private:
    std::vector<int> _sorted;
};

// The all-in detail comes from the server: it is capped to what a hand can hold.
constexpr std::size_t kMaxRiskUsers = 9;
constexpr std::size_t kMaxDeckCards = 52;
constexpr std::size_t kMaxBoardCards = 5;
constexpr std::size_t kMaxRuns = 3;
constexpr std::size_t kMaxNickBytes = 64;

// Cards beyond the cap are dropped from the end; without a cap given, a whole deck is allowed.
std::vector<int> cappedCards(const pb::Message& msg, std::string_view name, std::size_t cap = kMaxDeckCards) {
    std::vector<int> cards = pb::repeatedInts32(msg, name);
    if (cards.size() > cap) cards.resize(cap);
    return cards;
}

// An absent amount does not count as negative, so a decision that lacks a figure is still
// accepted.
bool negative(const std::optional<std::int64_t>& v) { return v && *v < 0; }

// No chip amount of a decision is below zero; a record that says otherwise is not shown.
bool amountsSound(const RiskDetailRound& r) {
    for (const auto* v :
         {&r.pool_gold, &r.order_gold, &r.claim_gold, &r.system_back, &r.back_claim_gold, &r.deduct_gold})
        if (negative(*v)) return false;
    if (r.divide_settle && (negative(r.divide_settle->ahead_chips) || negative(r.divide_settle->behind_chips)))
        return false;
    // Both ends are allowed: 0 and 100 pass, while 101 or -1 rejects the whole decision. An absent
    // ratio is not checked.
    if (r.divide_settle && r.divide_settle->divide_ratio &&
        !(*r.divide_settle->divide_ratio >= 0 && *r.divide_settle->divide_ratio <= 100))
        return false;
    for (const auto& s : r.multi_settle)
        if (negative(s.ahead_chips) || negative(s.behind_chips)) return false;
    return true;
}

// Some names change on the way: `win_chips` becomes `win`, while `chips` becomes `netwin`.
// Swapping the two would still compile.
const pb::CopyList<RecordRow>& recordRowFields() {
    static const pb::CopyList<RecordRow> list{
        {"uin", &RecordRow::uin},          {"portrait", &RecordRow::portrait},
        {"sex", &RecordRow::sex},          {"nick", &RecordRow::nick},
        {"win_chips", &RecordRow::win},    {"max_cards_formation", &RecordRow::max},
        {"status", &RecordRow::status},    {"insurance_num", &RecordRow::insurancenum},
        {"chips", &RecordRow::netwin},     {"openid", &RecordRow::openid},
        {"tag_type", &RecordRow::tag_type}};
    return list;
}

const pb::CopyList<RiskDetailRound>& insuranceRoundFields() {
    static const pb::CopyList<RiskDetailRound> list{
        {"risk_round", &RiskDetailRound::risk_round},     {"risk_type", &RiskDetailRound::risk_type},
        {"order_gold", &RiskDetailRound::order_gold},     {"claim_gold", &RiskDetailRound::claim_gold},
        {"system_back", &RiskDetailRound::system_back},   {"back_claim_gold", &RiskDetailRound::back_claim_gold},
        {"is_bomb", &RiskDetailRound::is_bomb},           {"bomb_type", &RiskDetailRound::bomb_type},
        {"action_type", &RiskDetailRound::action_type},   {"deduct_gold", &RiskDetailRound::deduct_gold},
        {"ahead_openid", &RiskDetailRound::ahead_openid}, {"behind_openid", &RiskDetailRound::behind_openid},
        {"pool_gold", &RiskDetailRound::pool_gold}};
    return list;
}

// A divide decision brings win probabilities in place of the insurance amounts; its chips arrive
// in nested messages that the caller reads separately.
const pb::CopyList<RiskDetailRound>& divideRoundFields() {
    static const pb::CopyList<RiskDetailRound> list{
        {"risk_round", &RiskDetailRound::risk_round},         {"risk_type", &RiskDetailRound::risk_type},
        {"action_type", &RiskDetailRound::action_type},       {"ahead_openid", &RiskDetailRound::ahead_openid},
        {"behind_openid", &RiskDetailRound::behind_openid},   {"pool_gold", &RiskDetailRound::pool_gold},
        {"ahead_win_prob", &RiskDetailRound::ahead_win_prob}, {"behind_win_prob", &RiskDetailRound::behind_win_prob}};
    return list;
}

const pb::CopyList<RiskDetailDivideSettle>& divideSettleFields() {
    static const pb::CopyList<RiskDetailDivideSettle> list{{"divide_ratio", &RiskDetailDivideSettle::divide_ratio},
                                                           {"ahead_chips", &RiskDetailDivideSettle::ahead_chips},
                                                           {"behind_chips", &RiskDetailDivideSettle::behind_chips}};
    return list;
}

std::shared_ptr<RecordPage> buildPage(const pb::Message& msg) {
    auto page = std::make_shared<RecordPage>();
    const auto rows = pb::repeated(msg, "record_list");
    page->record_list.reserve(rows.size());
    for (const pb::Message* e : rows) {
        RecordRow& row = page->record_list.emplace_back();
        recordRowFields().apply(*e, row);
        row.cards = pb::repeatedInts32(*e, "hold_cards");
        row.showcards = pb::repeatedInts32(*e, "show_cards");
        row.share_cards = pb::repeatedInts32(*e, "share_cards");
        for (const pb::Message* run : pb::repeated(*e, "multi_share_cards"))
            row.multi_share_cards.push_back({pb::repeatedInts32(*run, "share_card")});
    }
    page->op_uin = pb::getInt(msg, "op_uin");
    page->hand_id = pb::getInt(msg, "hand_id");
    // An empty or missing list leaves the page's `rest_cards` as constructed.
    if (pb::size(msg, "rest_cards") > 0) page->rest_cards = pb::repeatedInts32(msg, "rest_cards");
    page->insurance_num_one = pb::getInt(msg, "insurance_num_one");
    // Normalised to 0 or 1: any other value, or none, reads as not collected.
    page->is_collected = pb::getInt(msg, "is_collected") == 1 ? 1 : 0;
    if (auto v = pb::getInt(msg, "risk_deal")) page->risk_deal = static_cast<int>(*v);
    return page;
}

}  // namespace

// The comparison must come before the assignments, because clearing also resets both ids. An id
// missing from the message differs from a stored one and clears too. The counts are not part of
// the clearing; they are overwritten here in either case.
void Record::updateWithEnterDesk(const pb::Message* msg) {
    if (!msg) return;
    const auto deskid = pb::getInt(*msg, "deskid");
    const auto uin = pb::getInt(*msg, "op_uin");
    if (desk_id != deskid || op_uin != uin) clearAll();
    desk_id = deskid;
    op_uin = uin;
    desk_hands_count = pb::getInt(*msg, "hands_index");
    collect_count = pb::getInt(*msg, "collect_count");
    collect_limit = pb::getInt(*msg, "collect_limit");
    my_hands_count = pb::getInt(*msg, "my_hands_count");
}

void Record::updateWithDeskHandsIndex(const pb::Message* msg) {
    if (!msg) return;
    const auto deskid = pb::getInt(*msg, "desk_id");
    // Clearing also forgets the player, so that my next enter push starts afresh as well.
    if (desk_id != deskid) clearAll();
    desk_id = deskid;
    desk_hands_count = pb::getInt(*msg, "hands_index");
    my_hands_count = pb::getInt(*msg, "my_hands_count");
}

Record::PagePtr Record::updateWithData(const pb::Message* msg, bool wantPage, int type,
                                       std::optional<std::int64_t> index) {
    // Pages count from 1; anything else would be a page no reader can reach.
    if (!msg || !index || *index < 1) return nullptr;
    // The message's text costs more than storing it: made only for a log that prints it.
    const Log* log = liveLog();
    // With no live log the start level decides whether the text is made.
    if ((log ? log->getLogLvl() : Log::kStartLevel) >= Log::DEBUG)
        logd("hand record " + std::to_string(*index) + " of list " + std::to_string(type) + ": " + pb::shortText(*msg),
             TAG);
    Pages& pages = pagesOf(type);
    // For an index already held, the new message is not read: the caller gets the same shared page
    // as earlier readers.
    if (auto it = pages.byIndex.find(*index); it != pages.byIndex.end()) {
        // A recorded hand never changes; the cached page keeps its favourite mark.
        pages.touch(it->second);
        return wantPage ? it->second.page : nullptr;
    }
    auto page = buildPage(*msg);
    // Touched before the trim below, which picks the page to drop by its `used` value.
    pages.touch(pages.byIndex.emplace(*index, Slot{page}).first->second);
    // `emplace` does not replace, so when two indices carry the same hand id, the id keeps leading
    // to the page stored first.
    if (page->hand_id) pages.byHandId.emplace(*page->hand_id, page);
    // The selected page may be on show, and marking it a favourite needs it.
    pages.trim(getSelIndexByType(type));
    // The caller shares ownership, so the page stays valid for it even after a later trim drops it
    // from the cache.
    return wantPage ? page : nullptr;
}

// Drops the page with the lowest `used` until the list fits, passing over the index to keep. If
// the limit were 2 and indices 1, 2 and 3 had `used` 5, 8 and 9, index 1 would go; with 1 to be
// kept, index 2 would go instead.
void Record::Pages::trim(std::optional<std::int64_t> keep) {
    while (byIndex.size() > kMaxPages) {
        auto oldest = byIndex.end();
        for (auto it = byIndex.begin(); it != byIndex.end(); ++it) {
            if (keep && it->first == *keep) continue;
            if (oldest == byIndex.end() || it->second.used < oldest->second.used) oldest = it;
        }
        // Nothing but the page to keep is left to choose from; without this return the loop would
        // erase the end iterator.
        if (oldest == byIndex.end()) return;
        // The pointer is taken out before the erase, because the page's hand id is still needed to
        // tidy the other map.
        const auto page = std::move(oldest->second.page);
        byIndex.erase(oldest);
        if (!page->hand_id) continue;
        // Two indices may carry the same hand id: the id then leads to a page still held.
        auto h = byHandId.find(*page->hand_id);
        // The id already leads to another page, so that entry must stay.
        if (h == byHandId.end() || h->second != page) continue;
        byHandId.erase(h);
        // If indices 4 and 9 both carry hand 77 and 77 leads to the page of index 4, dropping
        // index 4 makes 77 lead to the page of index 9. Without this search the hand could no
        // longer be found by id.
        for (const auto& entry : byIndex)
            if (entry.second.page->hand_id == page->hand_id) {
                byHandId.emplace(*page->hand_id, entry.second.page);
                break;
            }
    }
}

// Takes over the favourite counts and mark after a collect reply. A reply for another desk clears
// the cache first, so no page is found to mark.
Record::PagePtr Record::updateWithOperCollect(const pb::Message* msg, std::optional<std::int64_t> handId) {
    if (!msg) return nullptr;
    const auto deskid = pb::getInt(*msg, "desk_id");
    if (desk_id != deskid) clearAll();
    desk_id = deskid;
    collect_count = pb::getInt(*msg, "collect_count");
    collect_limit = pb::getInt(*msg, "collect_limit");
    // A reply without the mark leaves the pages as they are.
    if (const auto mark = pb::getInt(*msg, "is_collected"); mark && handId) {
        // A hand can stand in both lists as two separate pages, so each list is marked on its own.
        for (Pages* pages : {&deskModel, &myModel}) {
            if (auto it = pages->byHandId.find(*handId); it != pages->byHandId.end())
                it->second->is_collected = *mark == 1 ? 1 : 0;
        }
    }
    // Looked up in the selected list only: null when the hand is held just in the other one,
    // although its page there has been marked.
    return getPageByIdAndType(handId, getCurSelTypeAndIndex().first);
}

// A read counts as use, which delays the page's removal by a later trim.
Record::PagePtr Record::getDataByIndex(std::optional<std::int64_t> index, int type) const {
    if (!index) return nullptr;
    const Pages& pages = pagesOf(type);
    auto it = pages.byIndex.find(*index);
    if (it == pages.byIndex.end()) return nullptr;
    pages.touch(it->second);
    return it->second.page;
}

// Unlike the lookup by index, this one does not touch the page, so finding a hand by id does not
// keep it in the cache longer.
Record::PagePtr Record::getPageByIdAndType(std::optional<std::int64_t> handId, int type) const {
    if (!handId) return nullptr;
    const Pages& pages = pagesOf(type);
    auto it = pages.byHandId.find(*handId);
    return it == pages.byHandId.end() ? nullptr : it->second;
}

// The count last reported by the server, not the number of pages held; 0 when it is absent.
std::int64_t Record::getPageCountByType(int type) const {
    return (isMine(type) ? my_hands_count : desk_hands_count).value_or(0);
}

// Any stored type other than the player's own reads as the desk list, so callers get one of two
// values.
std::pair<int, std::optional<std::int64_t>> Record::getCurSelTypeAndIndex() const {
    const int type = currentSelectedType == myRecordType ? myRecordType : deskRecordType;
    return {type, getSelIndexByType(type)};
}

// Without an index only the list changes, and the selection it had before stands again.
void Record::setCurSelTypeAndIndex(int type, std::optional<std::int64_t> index) {
    currentSelectedType = isMine(type) ? myRecordType : deskRecordType;
    if (index) setSelIndexByType(index, type);
}

std::optional<std::int64_t> Record::getSelIndexByType(std::optional<int> type) const {
    if (!type) return std::nullopt;
    return isMine(*type) ? myRecordSelIndex : deskRecordSelIndex;
}

// Here an absent index does clear the list's selection; an absent type changes nothing.
void Record::setSelIndexByType(std::optional<std::int64_t> index, std::optional<int> type) {
    if (!type) return;
    (isMine(*type) ? myRecordSelIndex : deskRecordSelIndex) = index;
}

// Leaves the hand and favourite counts and the all-in detail alone. Callers store the new desk id
// afterwards, since it is reset here.
void Record::clearAll() {
    deskModel.clear();
    myModel.clear();
    desk_id.reset();
    op_uin.reset();
    currentSelectedType = deskRecordType;
    deskRecordSelIndex.reset();
    myRecordSelIndex.reset();
}

// The old detail goes before the message is checked, so an absent message leaves an empty detail
// and not the last hand's.
void Record::updateRiskDetailData(const pb::Message* msg) {
    risk_users.clear();
    risk_details_data.clear();
    share_cards.clear();
    first_risk_type.reset();
    second_risk_type.reset();
    if (!msg) return;

    for (const pb::Message* e : pb::repeated(*msg, "users")) {
        if (risk_users.size() == kMaxRiskUsers) {
            logw("the all-in detail lists more players than a table seats; the rest are dropped", TAG);
            break;
        }
        auto nick = pb::getString(*e, "nick_name");
        if (nick) *nick = Util::subStringUTF8(*nick, static_cast<int>(kMaxNickBytes));
        risk_users.push_back({pb::getString(*e, "openid"), std::move(nick), cappedCards(*e, "cards", 4)});
    }

    // Files one decision under its round, 1 or 2. A later decision for the same round replaces the
    // earlier one, type included; as divide entries are read after insurance entries, they win
    // when both name a round. The checks come first so that a dropped decision leaves no type
    // behind.
    auto takeRound = [this](RiskDetailRound&& round) {
        if (!round.risk_round || (*round.risk_round != 1 && *round.risk_round != 2)) {
            logw("an all-in decision without a known round is dropped", TAG);
            return;
        }
        if (!amountsSound(round)) {
            logw("an all-in decision with a negative amount is dropped", TAG);
            return;
        }
        if (round.risk_round == 1) first_risk_type = round.risk_type;
        if (round.risk_round == 2) second_risk_type = round.risk_type;
        // Read out before the round is moved into the map.
        const int key = *round.risk_round;
        risk_details_data.insert_or_assign(key, std::move(round));
    };

    for (const pb::Message* e : pb::repeated(*msg, "insurance_detail")) {
        RiskDetailRound round;
        insuranceRoundFields().apply(*e, round);
        // One board serves the whole detail, so each entry overwrites it and the last one read
        // stands.
        share_cards = cappedCards(*e, "share_cards", kMaxBoardCards);
        // A card that ties is counted once, as a tie, even when the reply lists it as an out too.
        round.equal_outs_list = cappedCards(*e, "equal_outs_list");
        const CardSet ties(round.equal_outs_list);
        for (int card : cappedCards(*e, "outs_cards_list")) {
            if (!ties.has(card)) round.outs_cards_list.push_back(card);
        }
        // Counted after ties are taken out of the outs: ties 5 with listed outs 5, 8 and 12 leave
        // outs 8 and 12, a count of 3 and not 4.
        round.outs_count = static_cast<int>(round.equal_outs_list.size() + round.outs_cards_list.size());
        const CardSet outs(round.outs_cards_list);
        // Bought cards are split by the sets just built, and a card in neither is left out. With
        // outs 8 and 12 and tie 5, bought cards 8, 5 and 20 give one bought out, 8, and one bought
        // tie, 5.
        for (int card : cappedCards(*e, "buy_cards")) {
            if (outs.has(card)) {
                round.buy_outs_cards_list.push_back(card);
            } else if (ties.has(card)) {
                round.buy_equal_outs_list.push_back(card);
            }
        }
        round.system_back_cards = cappedCards(*e, "system_back_cards");
        takeRound(std::move(round));
    }

    for (const pb::Message* e : pb::repeated(*msg, "divide_multi_detail")) {
        RiskDetailRound round;
        divideRoundFields().apply(*e, round);
        share_cards = cappedCards(*e, "share_cards", kMaxBoardCards);
        if (const pb::Message* settle = pb::getMessage(*e, "divide_settle")) {
            divideSettleFields().apply(*settle, round.divide_settle.emplace());
        }
        // Built after this entry's board is read, so that each run keeps only the cards not
        // already on it: board 1, 2, 3 and a run of 1, 2, 3, 10, 11 leave 10 and 11.
        const CardSet board(share_cards);
        for (const pb::Message* run : pb::repeated(*e, "multi_settle")) {
            if (round.multi_settle.size() == kMaxRuns) break;
            RiskDetailMultiSettle& s = round.multi_settle.emplace_back();
            s.ahead_chips = pb::getInt(*run, "ahead_chips");
            s.behind_chips = pb::getInt(*run, "behind_chips");
            for (int card : cappedCards(*run, "multi_share_cards", kMaxBoardCards)) {
                if (!board.has(card)) s.multi_share_cards.push_back(card);
            }
        }
        // The number of runs kept, not the number sent: four runs in the reply give 3.
        round.multi_count = static_cast<int>(round.multi_settle.size());
        takeRound(std::move(round));
    }
}

// Never fails: an unknown openid yields a shared placeholder with empty texts and no cards.
// Players without an openid are passed over. A reference to a found player holds only until the
// next detail update, which clears the list.
const RiskDetailUser& Record::getRiskUserByOpendId(std::string_view openid) const {
    static const RiskDetailUser placeholder{std::string(), std::string(), {}};
    for (const auto& user : risk_users) {
        if (user.openid && *user.openid == openid) return user;
    }
    return placeholder;
}

int Record::getFirstRiskType() const { return first_risk_type.value_or(GameConstants::RISK_TYPE_NONE); }

int Record::getSecondRiskType() const { return second_risk_type.value_or(GameConstants::RISK_TYPE_NONE); }

// The first round takes precedence; the second counts only when the first has no type.
int Record::getRiskType() const {
    if (first_risk_type) return *first_risk_type;
    if (second_risk_type) return *second_risk_type;
    return GameConstants::RISK_TYPE_NONE;
}

// False only when both rounds have a type and the types differ; with one or none known it is true.
bool Record::isRiskTypeSame() const {
    return !(first_risk_type && second_risk_type && *first_risk_type != *second_risk_type);
}

// A decision without a type does not count as insurance. Bought cards that matched neither outs
// nor ties were left out earlier, so they do not count here.
bool Record::hasBuyCardsCurRound(const RiskDetailRound& round) {
    return round.risk_type == GameConstants::RISK_TYPE_INSURANCE &&
           (!round.buy_outs_cards_list.empty() || !round.buy_equal_outs_list.empty());
}

bool Record::hasFindCard(int card, const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), card) != list.end();
}

}  // namespace rarov
