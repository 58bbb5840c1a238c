// The insurance detail of a recorded hand: the rows it builds from the server's 8050 answer for
// each kind of decision, names shown as text, a hostile answer, and the in-process dealer's answer
// for a hand it insured.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Dealer.h"
#include "acts/ActsTouch.h"
#include "cache/Cache.h"
#include "cache/ServerMessages.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/ListView.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "framework/TextFormat.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

constexpr std::int64_t kDesk = 4521;
// The openids below are the decimal text of these uins. The record page and the detail answer name
// players by openid, so both must spell a player the same way for his rows to show his nick.
constexpr std::int64_t kOther = 20110050;
const std::string kMe = std::to_string(kRigUin);
const std::string kBram = std::to_string(kOther);

// Builds the answer's user list from the first `count` entries of a four-row table. The index is
// unchecked, so `count` must be 0 to 4. Player i holds cards 4i + 12 and 4i + 13: the first has 12
// and 13, the third 20 and 21.
json players(int count = 2) {
    json users = json::array();
    const std::vector<std::pair<std::string, std::string>> all = {
        {kMe, "rig"}, {kBram, "Bram"}, {"20110051", "Cleo"}, {"20110052", "Dax"}};
    for (int i = 0; i < count; ++i)
        users.push_back({{"openid", all[i].first}, {"nick_name", all[i].second}, {"cards", {4 * i + 12, 4 * i + 13}}});
    return users;
}

// One insurance decision with usable defaults, where `more` replaces any default of the same key
// and adds the rest. It must be a JSON object, because `update` throws on any other type; pass
// `json::object()` for no change. The default three outs plus one tie card are what the rows count
// as "4 outs".
json insured(int round, std::vector<int> board, json more) {
    json r = {{"risk_round", round},
              {"risk_type", GC::RISK_TYPE_INSURANCE},
              {"ahead_openid", kMe},
              {"behind_openid", kBram},
              {"pool_gold", 4000},
              {"share_cards", board},
              {"outs_cards_list", {40, 41, 42}},
              {"equal_outs_list", {43}}};
    r.update(more);
    return r;
}

// One row of the list as a person reads it: the template's name, then its shown texts.
struct Shown {
    std::string name;
    // Each visible text is wrapped in brackets and joined in tree order, for example "[rig:]". The
    // brackets keep neighbouring labels from running together into a false match.
    std::string texts;
    int cards = 0;  // shown card images
};

class InsuranceDetailTest : public TableRig {
protected:
    // An ASSERT here leaves only this helper, not the test that called it. A caller that goes on
    // to read the list relies on the last check having passed.
    void openDetail() {
        auto expand = panel()->widget("btn_insurance_expand");
        ASSERT_TRUE(expand && expand->isVisible()) << dump();
        tap(*expand);
        runFor(0.3);
        ASSERT_TRUE(panel()->listview_risk) << dump();
    }
    // Serves a desk with two seats, starts the client, puts one recorded hand into the cache and
    // opens its insurance detail. `detail` is the message the 8050 command answers with, so each
    // test varies only that. The order matters: the answers are in place before the client starts,
    // and the record is cached before the panel opens.
    void enterWith(const json& detail, const std::string& language = "en") {
        const json enter = deskJson(kRigUin, {{kRigUin, 0, "rig"}, {kOther, 1, "Bram"}}, 9,
                                    {{"hands_index", 1}, {"my_hands_count", 1}});
        // The same desk message goes out both as the 8057 push, 0.1 s after the 8056 request, and
        // as the 8061 answer, so the client gets the same table by either way.
        json commands = {
            {"19", loginReply()},
            {"8056",
             {{"message", {{"game_type", 50}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
            {"8061", {{"message", enter}}},
            {"8050", {{"message", detail}}}};
        ASSERT_TRUE(serve(scenario(commands)).port() > 0);
        loadAndStart({{"language", language}});
        ASSERT_TRUE(tableBuilt()) << dump();
        runFor(0.5);
        // This page is written straight to the cache instead of being asked from the server. Its
        // hand id is the desk number times 100000 plus the hand's index, here 452100001.
        json page = {{"record_list",
                      {{{"uin", kRigUin}, {"nick", "rig"}, {"openid", kMe}, {"hold_cards", {0, 1}}},
                       {{"uin", kOther}, {"nick", "Bram"}, {"openid", kBram}, {"hold_cards", {4, 5}}}}},
                     {"hand_id", kDesk * 100000 + 1},
                     {"risk_deal", 1}};
        auto msg = newGameMessage(shippedSchema(), "MyPlayRecordListRsp");
        // The JSON parser refuses field names the schema doesn't have, so a misspelt key in `page`
        // fails here rather than leaving a field silently unset.
        ASSERT_TRUE(msg && google::protobuf::util::JsonStringToMessage(page.dump(), msg.get()).ok());
        rt->cache->record.updateWithData(msg.get(), false, Record::deskRecordType, 1);
        rt->zt.event.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
        runFor(0.3);
        ASSERT_TRUE(panel()) << dump();
        openDetail();
    }
    // Null both when no record panel exists and when the view holds something of another type, so
    // a plain truth check covers both.
    std::shared_ptr<RecordInDesk> panel() const {
        return std::dynamic_pointer_cast<RecordInDesk>(view()->recordInDesk());
    }
    // Walks the tree depth first, adding to `out`. A hidden child is skipped with everything under
    // it, so a visible label in a hidden panel is not counted. The starting node is neither tested
    // nor read itself; `rows()` checks its visibility first.
    static void collect(const std::shared_ptr<eng::Node>& node, Shown& out) {
        for (const auto& child : node->getChildren()) {
            if (!child->isVisible()) continue;
            if (auto t = std::dynamic_pointer_cast<eng::ui::Text>(child); t && !t->getString().empty())
                out.texts += "[" + t->getString() + "]";
            if (auto r = std::dynamic_pointer_cast<eng::ui::RichText>(child)) {
                std::string s;
                // A rich text is split into elements wherever its style changes. Joining them
                // without separators lets a test look for a whole sentence that spans several
                // colours. Elements that are not text add nothing.
                for (const auto& e : r->getElements())
                    if (auto et = std::dynamic_pointer_cast<eng::ui::RichElementText>(e)) s += et->getText();
                out.texts += "[" + s + "]";
            }
            // Card images are known by node name alone: a name that starts with "card_", or holds
            // "_card_" as "outs_card_1" does. Hidden ones were already passed over above, so only
            // shown cards count.
            if (child->getName().rfind("card_", 0) == 0 || child->getName().find("_card_") != std::string::npos)
                ++out.cards;
            collect(child, out);
        }
    }
    // Reads the rows in list order and leaves hidden items out. The panel and its list must
    // already exist, which `openDetail()` checks.
    std::vector<Shown> rows() const {
        std::vector<Shown> out;
        for (const auto& item : panel()->listview_risk->list()->getItems()) {
            if (!item->isVisible()) continue;
            Shown s{item->getName(), ""};
            collect(item, s);
            out.push_back(s);
        }
        return out;
    }
    // Each name is followed by a space, the last one too, so every expected string must also end
    // with a space.
    static std::string names(const std::vector<Shown>& rows) {
        std::string s;
        for (const auto& r : rows) s += r.name + " ";
        return s;
    }
    // Builds the expected wording the way a reader sees it: the arguments go into the language's
    // template, then the markup is parsed and dropped. A nick must be escaped by the caller
    // beforehand, or its own markup would be dropped as well.
    std::string txt(const char* key, std::initializer_list<FormatArg> args = {}) const {
        return Util::plainText(Util::produceRichTxt(formatText(ModuleHarness::text(key), args)));
    }
    // Gives the first row of that name, or null. When a name occurs twice, as `item_give_card`
    // does after two decisions, the later row is out of reach. The pointer leads into the caller's
    // vector, so keep that vector alive and never pass a temporary.
    static const Shown* find(const std::vector<Shown>& rows, const std::string& name) {
        for (const auto& r : rows)
            if (r.name == name) return &r;
        return nullptr;
    }
};

struct RowCase {
    // This becomes the end of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    std::string label;
    json detail;
    std::string rows;                                       // the list's rows in order
    // The second string is looked for as a part of the row's shown English text. A row may be
    // listed several times to check several parts of it.
    std::vector<std::pair<std::string, std::string>> says;  // row name, text key it shows
};

class InsuranceDetailRowsTest : public InsuranceDetailTest, public ::testing::WithParamInterface<RowCase> {};

// The whole row order is compared first, so an extra, missing or misplaced row fails even if every
// text is right. The texts are then looked up row by row, and a missing row ends the case there.
TEST_P(InsuranceDetailRowsTest, RowsFollowTheDecisions) {
    const RowCase& c = GetParam();
    enterWith(c.detail);
    const auto shown = rows();
    EXPECT_EQ(names(shown), c.rows) << dump();
    for (const auto& [row, text] : c.says) {
        const Shown* r = find(shown, row);
        ASSERT_TRUE(r) << row;
        EXPECT_NE(r->texts.find(text), std::string::npos) << row << " shows " << r->texts << ", not " << text;
    }
}

// The opening rows for two players, who share a single hand row. Cases append to it directly, so
// the trailing space has to stay. Three players need a second hand row and spell their list out.
const std::string kCommon = "item_risk_title item_handcards item_first ";

// A round 1 decision is followed by the turn card and a round 2 decision by the river card, as far
// as the board goes: four cards give `item_turn` alone, five add `item_river`. In the first case
// the fourth card, 40, is among the bought 40 and 41, so the out came. Without `buy_cards` the row
// is `item_give_card`. In the dividing case 70% of 123456 is 86419 and the remaining 37037 goes to
// the other player; the two shares must add up to the pot.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InsuranceDetailRowsTest,
    ::testing::Values(
        RowCase{"BoughtAndAnOutCame",
                {{"users", players()},
                 {"insurance_detail",
                  {insured(1, {8, 9, 10, 40, 30},
                           {{"buy_cards", {40, 41}},
                            {"order_gold", 300},
                            {"claim_gold", 900},
                            {"is_bomb", 1},
                            {"bomb_type", 0}})}}},
                kCommon + "item_outs item_outs_selected item_turn item_river ",
                {{"item_risk_title", "Insurance"},
                 {"item_outs", "rig is ahead; the opponent has 4 outs"},
                 {"item_outs_selected", "Premium 300, payout 900."},
                 {"item_turn", "An out came: rig received 900"}}},
        RowCase{"NothingBought",
                {{"users", players()}, {"insurance_detail", {insured(1, {8, 9, 10, 30}, json::object())}}},
                kCommon + "item_outs item_give_card item_turn ",
                {{"item_give_card", "rig chose to deal on."}}},
        RowCase{"RunThreeTimes",
                {{"users", players()},
                 {"divide_multi_detail",
                  {{{"risk_round", 1},
                    {"risk_type", GC::RISK_TYPE_MULTI},
                    {"ahead_openid", kMe},
                    {"behind_openid", kBram},
                    {"ahead_win_prob", 70},
                    {"behind_win_prob", 30},
                    {"share_cards", {8, 9, 10}},
                    {"multi_settle",
                     {{{"ahead_chips", 600}, {"behind_chips", 0}, {"multi_share_cards", {20, 21}}},
                      {{"ahead_chips", 300}, {"behind_chips", 300}, {"multi_share_cards", {22, 23}}},
                      {{"ahead_chips", 0}, {"behind_chips", 600}, {"multi_share_cards", {24, 25}}}}}}}}},
                kCommon + "multi_item_rate item_multi_1 item_multi_2 item_multi_3 ",
                {{"item_risk_title", "Run It More Than Once"},
                 {"multi_item_rate", "rig chose to run it three times"},
                 {"multi_item_rate", "rig: 70%"},
                 {"item_multi_1", "rig won 600"},
                 {"item_multi_2", "Split: 300 each"},
                 {"item_multi_3", "Bram won 600"}}},
        RowCase{"Divide",
                {{"users", players()},
                 {"divide_multi_detail",
                  {{{"risk_round", 2},
                    {"risk_type", GC::RISK_TYPE_DIVIDE},
                    {"ahead_openid", kMe},
                    {"behind_openid", kBram},
                    {"pool_gold", 123456},
                    {"share_cards", {8, 9, 10, 30}},
                    {"divide_settle", {{"divide_ratio", 70}, {"ahead_chips", 86419}, {"behind_chips", 37037}}}}}}},
                kCommon + "item_turn divide_item_rate item_divide_pool ",
                {{"item_risk_title", "Pot Dividing"},
                 {"item_divide_pool", "Pot 123456"},
                 {"item_divide_pool", "rig takes 70%: 86419"},
                 {"item_divide_pool", "Bram takes 30%: 37037"},
                 {"item_divide_pool", "Bram agreed to divide"}}},
        RowCase{"ForcedTimeOut",
                {{"users", players()},
                 {"insurance_detail",
                  {insured(1, {8, 9, 10, 30}, {{"action_type", GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO}})}},
                 {"divide_multi_detail",
                  {{{"risk_round", 2},
                    {"risk_type", GC::RISK_TYPE_MULTI},
                    {"action_type", GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL},
                    {"ahead_openid", kMe},
                    {"share_cards", {8, 9, 10, 30, 31}}}}}},
                kCommon + "item_outs item_give_card item_turn item_give_card item_river ",
                {{"item_risk_title", "All-in Protection"},
                 {"item_give_card", "rig chose to deal on. (Time out: bought automatically)"}}},
        RowCase{"ThreeAllInPlayers",
                {{"users", players(3)}, {"insurance_detail", {insured(1, {8, 9, 10}, json::object())}}},
                "item_risk_title item_handcards item_handcards item_first item_outs item_give_card ",
                {{"item_handcards", "[rig:]"}}}),
    [](const auto& info) { return info.param.label; });

// Two players fit in a hand row, so three make two rows, and the second keeps its right half
// hidden.
TEST_F(InsuranceDetailTest, SeveralAllInPlayersShareRowsAndOnlyTheLastShowsItsSeparator) {
    enterWith({{"users", players(3)}, {"insurance_detail", {insured(1, {8, 9, 10}, json::object())}}});
    std::vector<std::shared_ptr<eng::ui::Widget>> hands;
    // The widgets are taken from the list itself because `rows()` keeps only names and texts.
    // Hidden items are not filtered here, so the count of two also shows that no hidden hand row
    // was left behind.
    for (const auto& item : panel()->listview_risk->list()->getItems())
        if (item->getName() == "item_handcards") hands.push_back(item);
    ASSERT_EQ(hands.size(), 2u);
    EXPECT_FALSE(eng::ui::findWidget(hands[0], "line_1")->isVisible());
    EXPECT_TRUE(eng::ui::findWidget(hands[1], "line_1")->isVisible());
    EXPECT_TRUE(eng::ui::findWidget(hands[0], "panel_right")->isVisible());
    EXPECT_FALSE(eng::ui::findWidget(hands[1], "panel_right")->isVisible());
    Shown second{"", ""};
    // The hidden right half is skipped by `collect`, so leftover texts or cards in it would not
    // disturb the single name and two cards expected here.
    collect(hands[1], second);
    EXPECT_EQ(second.texts, "[Cleo:]");
    EXPECT_EQ(second.cards, 2);
}

// The tie list is emptied on purpose: the default tie card would add to the outs and bring its
// label back.
TEST_F(InsuranceDetailTest, ThirteenOutsMakeThreeCardLines) {
    std::vector<int> outs;
    for (int c = 20; c < 33; ++c) outs.push_back(c);
    enterWith({{"users", players()},
               {"insurance_detail",
                {insured(1, {8, 9, 10}, {{"outs_cards_list", outs}, {"equal_outs_list", json::array()}})}}});
    std::shared_ptr<eng::ui::Widget> row;
    for (const auto& item : panel()->listview_risk->list()->getItems())
        if (item->getName() == "item_outs") row = item;
    ASSERT_TRUE(row);
    // One line of cards fits in the base height of 160 and each further line adds 75, so three
    // lines make 310.
    EXPECT_FLOAT_EQ(row->getContentSize().height, 160 + 2 * 75);
    std::vector<float> ys;
    for (int k = 1; k <= 13; ++k) {
        auto card = eng::ui::findWidget(row, "outs_card_" + std::to_string(k));
        ASSERT_TRUE(card) << k;
        // Counts how often the height changes from one card to the next, not the distinct heights.
        // It equals the number of lines only while cards are numbered line by line and those on a
        // line share the very same Y.
        if (ys.empty() || ys.back() != card->getPositionY()) ys.push_back(card->getPositionY());
    }
    EXPECT_EQ(ys.size(), 3u);
    EXPECT_FALSE(eng::ui::findWidget(row, "lbl_content_equal")->isVisible()) << "no tie label without ties";
}

TEST_F(InsuranceDetailTest, ANickWithMarkupShowsAsText) {
    json users = players();
    // The nick is itself a complete colour run in the game's text markup. It must come out letter
    // by letter, and no piece of any row may turn red.
    users[0]["nick_name"] = "$x@#FF0000@$";
    enterWith({{"users", users},
               {"insurance_detail",
                {insured(1, {8, 9, 10, 30}, {{"action_type", GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL}})}}});
    const auto shown = rows();
    const Shown* give = find(shown, "item_give_card");
    ASSERT_TRUE(give);
    EXPECT_NE(give->texts.find("$x@#FF0000@$ chose to deal on."), std::string::npos) << give->texts;
    for (const auto& item : panel()->listview_risk->list()->getItems()) {
        auto rich = std::dynamic_pointer_cast<eng::ui::RichText>(item->getChildByName("rich_text"));
        // Null for a row without such a child and for a child of another type; either way there is
        // no colour to check.
        if (!rich) continue;
        for (const auto& e : rich->getElements())
            EXPECT_NE(e->getColor(), (eng::Color3B{255, 0, 0})) << "the nick coloured itself";
    }
}

TEST_F(InsuranceDetailTest, AnOutcomeBesideItsCardStaysInsideItsRow) {
    // A river decision bought and not hit, in the longer language: the outcome line beside the
    // river card is the widest text of the list.
    enterWith({{"users", players()},
               {"insurance_detail",
                {insured(2, {8, 9, 10, 30, 31},
                         {{"buy_cards", {40, 41, 42}},
                          {"order_gold", 987654321},
                          {"claim_gold", 0},
                          {"is_bomb", false},
                          {"deduct_gold", 987654321}})}}},
              "id");
    int outcomes = 0;
    for (const auto& item : panel()->listview_risk->list()->getItems()) {
        auto rich = std::dynamic_pointer_cast<eng::ui::RichText>(item->getChildByName("rich_text"));
        if (!rich || item->getName() != "item_river") continue;
        ++outcomes;
        // The position is taken as the text's left edge, and the width is scaled because the text
        // may have been shrunk to fit.
        const float right = rich->getPositionX() + rich->getRealSize().width * rich->getScaleX();
        EXPECT_LE(right, item->getContentSize().width) << "the outcome runs past the row";
    }
    // Without this count the test would pass even if no river outcome were found, since the width
    // check inside the loop would never run.
    EXPECT_EQ(outcomes, 1);
}

// Each list is sent longer than its cap: 40 users are cut to 9, seven board cards to 5 and 500
// outs to 52. The nine users left make five hand rows, two to a row.
TEST_F(InsuranceDetailTest, AHostileAnswerIsCappedAndANegativeAmountRefused) {
    json users = json::array();
    for (int i = 0; i < 40; ++i)
        users.push_back({{"openid", std::to_string(i)}, {"nick_name", "p"}, {"cards", {1, 2}}});
    std::vector<int> many(500, 7);
    // Apart from the negative premium this is an ordinary round 2 decision, so its absence below
    // can be put down to the premium. The river row still appears, since it comes from the
    // five-card board.
    json bad = insured(2, {8, 9, 10, 30, 31}, {{"order_gold", -5}, {"buy_cards", {40}}});
    enterWith({{"users", users},
               {"insurance_detail", {insured(1, {8, 9, 10, 30, 31, 32, 33}, {{"outs_cards_list", many}}), bad}}});
    const Record& rec = rt->cache->record;
    EXPECT_EQ(rec.getRiskUsers().size(), 9u);
    EXPECT_EQ(rec.getRiskDetailShareCards().size(), 5u);
    // Fatal, because `at(1)` on the next line would throw if the round were missing.
    ASSERT_EQ(rec.getRiskDetailData().count(1), 1u);
    EXPECT_EQ(rec.getRiskDetailData().at(1).outs_cards_list.size(), 52u);
    EXPECT_EQ(rec.getRiskDetailData().count(2), 0u) << "the round with a negative premium is not shown";
    const auto shown = rows();
    EXPECT_EQ(names(shown),
              "item_risk_title item_handcards item_handcards item_handcards item_handcards item_handcards "
              "item_first item_outs item_give_card item_turn item_river ");
    EXPECT_TRUE(view()->gui()->isVisible()) << "the table stays live";
}

// Plays eight hands against all-in bots with a fixed seed, then compares the detail with the
// dealer's own ledger. Nothing is written down as an expected value, so another seed works too,
// provided one of its hands holds an insurance decision.
TEST_F(InsuranceDetailTest, AnInsuredHandOfTheDealerShowsTheDecisionItsLedgerKept) {
    testserver::DealerOptions d;
    d.seats = 3;
    d.bots = 2;
    d.botStyle = testserver::BotStyle::AllIn;
    d.insurance = true;
    d.seed = 11;
    d.playerUin = kRigUin;
    d.think = 0.3;
    d.dealPause = 1;
    d.collectPause = 0.3;
    d.boardPause = 0.5;
    d.handGap = 1;
    d.hands = 8;
    serve(scenario(json::object()), d);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    testserver::Dealer& dealer = *server->dealer();
    ASSERT_TRUE(runUntil([&] { return dealer.handsFinished() >= 8; }, 600));
    runFor(1);

    // The first hand with an insurance decision.
    int index = 0;
    // Points into the ledger rather than copying, so the ledger's entry must stay as it is until
    // the end. The search therefore starts only after the eighth hand is over.
    const testserver::HandLedger::Risk* risk = nullptr;
    for (int i = 1; i <= 8 && !risk; ++i)
        for (const auto& r : dealer.ledger().hand(i)->risks)
            if (r.type == GC::RISK_TYPE_INSURANCE && !risk) {
                risk = &r;
                index = i;
            }
    // Only for the failure message: every decision as hand:type/cards bought, so it is clear what
    // the seed did produce.
    std::string seen;
    for (int i = 1; i <= dealer.handsFinished(); ++i)
        for (const auto& r : dealer.ledger().hand(i)->risks)
            seen += std::to_string(i) + ":" + std::to_string(r.type) + "/" + std::to_string(r.bought.size()) + " ";
    ASSERT_TRUE(risk) << "no insurance decision in the seed's hands: " << seen;
    const auto* hand = dealer.ledger().hand(index);
    std::string ahead;
    for (const auto& seat : hand->seats)
        if (seat.uin == risk->ahead) ahead = seat.nick;

    rt->zt.event.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
    runFor(0.5);
    ASSERT_TRUE(panel());
    // The first button goes to the oldest hand and the other moves one hand on, so hand `index`
    // takes `index` - 1 further taps: two for hand 3. The wait after each tap lets the page settle
    // before the next.
    tap(*panel()->widget("btn_record1"));
    runFor(0.5);
    for (int i = 1; i < index; ++i) {
        tap(*panel()->widget("btn_record3"));
        runFor(0.5);
    }
    openDetail();
    runFor(0.5);
    const auto shown = rows();
    const Shown* outs = find(shown, "item_outs");
    ASSERT_TRUE(outs) << names(shown);
    EXPECT_NE(outs->texts.find(txt("record_insurance_outs_text",
                                   {Util::escapeColorRun(ahead), static_cast<std::int64_t>(risk->outs.size())})),
              std::string::npos)
        << outs->texts;
    // Null is a valid result here. The ledger decides which of the two rows must exist: the bought
    // row with its amounts, or the one saying the player dealt on.
    const Shown* bought = find(shown, "item_outs_selected");
    if (risk->bought.empty()) {
        EXPECT_EQ(bought, nullptr);
        const Shown* give = find(shown, "item_give_card");
        ASSERT_TRUE(give) << names(shown);
        EXPECT_NE(give->texts.find(txt("record_self_give_card", {Util::escapeColorRun(ahead), ""})), std::string::npos)
            << give->texts;
        return;
    }
    ASSERT_TRUE(bought) << names(shown);
    EXPECT_NE(bought->texts.find(txt("record_insurance_policy_text",
                                     {Util::getFormatNumber(risk->premium), Util::getFormatNumber(risk->claim)})),
              std::string::npos)
        << bought->texts;
    // The row must show one card image for each card bought, no more and no fewer.
    EXPECT_EQ(bought->cards, static_cast<int>(risk->bought.size()));
}

TEST_F(InsuranceDetailTest, PicturesInBothLanguages) {
    for (const std::string language : {"en", "id"}) {
        SCOPED_TRACE(language);
        if (language == "id") {
            // The fixture is set up once per test, so the second language needs a fresh client and
            // server; the framework's own teardown then ends that second run.
            TearDown();
            SetUp();
        }
        enterWith({{"users", players(3)},
                   {"insurance_detail",
                    {insured(1, {8, 9, 10, 40, 30},
                             {{"buy_cards", {40, 41}},
                              {"order_gold", 300},
                              {"claim_gold", 900},
                              {"system_back_cards", {43}},
                              {"system_back", 50},
                              {"action_type", GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO},
                              {"is_bomb", 1}})}}},
                  language);
        // `enterWith` returns early on a failed check without stopping this test, and `rows()`
        // would then read a list that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        // A lower bound is enough before taking the picture, as the parameterised cases already
        // fix the order of rows.
        EXPECT_GE(rows().size(), 7u);
        snapshot("insurance_detail_" + language);
    }
}

}  // namespace
}  // namespace rarov::test
