// The hand-record side panel at a friend-room table, on the manual clock against the test server:
// the pages it shows and the page requests it sends as the player pages, switches tabs and sees
// new hands end; what one page shows (boards and runs, the undealt rest, the rows); the favourite.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "cache/Cache.h"
#include "cache/ServerMessages.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// The three ids must differ, because the panel tells my row from the others by uin. kDesk also
// goes into the hand ids below.
constexpr std::int64_t kDesk = 4521;
constexpr std::int64_t kOther = 20110050;
constexpr std::int64_t kThird = 20110051;

// Gives each hand of the desk its own id, so a request can be traced to its page: hand 2 is 4521 x
// 100000 + 2 = 452100002. The ids stay distinct within the desk up to hand 99999.
std::int64_t handIdOf(int n) { return kDesk * 100000 + n; }

// One player of a recorded hand.
struct Row {
    // The tests fill these members by position in brace lists, so their order is part of how the
    // tests read: a moved member would put cards or tags in the wrong place. A new one belongs at
    // the end, with a default.
    std::int64_t uin;
    std::string nick;
    std::int64_t chips = 0;  // the net result
    std::vector<int> cards{};
    std::vector<int> shown{};
    int tag = GC::PLAY_TAG_TYPE::SHOWDOWN;
    // Sent as max_cards_formation. The value -1 stands for no hand, as for the player without
    // cards in the rows test, while 0 already names a formation.
    int max = -1;
    std::vector<int> board{};
    // One inner list for each run, holding just the cards that run added to the board: {11, 12}
    // and {13, 14} after a three-card flop.
    std::vector<std::vector<int>> runs{};
};

// Filled by position like Row; handPage gives just the rows and the hand id and leaves the rest to
// the defaults.
struct Page {
    std::vector<Row> rows;
    std::int64_t handId = 0;
    // Whom the undealt cards in rest are shown to. With the default they are shown to me; the
    // board test sets another player to see them held back.
    std::int64_t opUin = kRigUin;
    std::vector<int> rest{};
    bool collected = false;
    int riskDeal = 0;
    std::int64_t insurance = 0;
};

// Builds the one form of a page that both ways in share: packed() turns it into a message for the
// store, and replyOf() lets the server send it. The keys must be field names of
// MyPlayRecordListRsp. win_chips is derived from the net result, so +20 gives 20 and -20 gives 0.
json pageJson(const Page& p) {
    json rows = json::array();
    for (const auto& r : p.rows) {
        json runs = json::array();
        for (const auto& run : r.runs) runs.push_back({{"share_card", run}});
        rows.push_back({{"uin", r.uin},
                        {"nick", r.nick},
                        {"openid", std::to_string(r.uin)},
                        {"chips", r.chips},
                        {"win_chips", r.chips > 0 ? r.chips : 0},
                        {"tag_type", r.tag},
                        {"max_cards_formation", r.max},
                        {"hold_cards", r.cards},
                        {"show_cards", r.shown},
                        {"share_cards", r.board},
                        {"multi_share_cards", runs}});
    }
    return {{"record_list", rows},
            {"op_uin", p.opUin},
            {"hand_id", p.handId},
            {"rest_cards", p.rest},
            {"is_collected", p.collected},
            {"risk_deal", p.riskDeal},
            {"insurance_num_one", p.insurance}};
}

// A plain page of hand n: me and player "P<n>", who is shown second.
Page handPage(int n, const std::string& prefix = "P") {
    // The second player's nick carries the page's identity: handPage(3) shows "P3" and handPage(3,
    // "M") shows "M3", which is what shownPage() reads back. The results, -20 and +20, add up to
    // zero. My row comes first so that the telling nick lands in the second slot.
    return {{{kRigUin, "rig", -20, {12, 13}, {}, GC::PLAY_TAG_TYPE::SHOWDOWN, 0, {8, 9, 10}},
             {kOther, prefix + std::to_string(n), 20, {4, 5}, {}, GC::PLAY_TAG_TYPE::SHOWDOWN, 1, {8, 9, 10}}},
            handIdOf(n)};
}

// Tests choose which pages lie in the client's store and which can be had only from the server,
// then compare what the panel shows with the page requests the server received. Helpers that use
// ASSERT return void, as GoogleTest requires, and a failed ASSERT leaves only the helper, not the
// test that called it.
class RecordPanelTest : public TableRig {
protected:
    // deskHands and myHands set the page counts of the two tabs without putting any page in the
    // store. moreCommands maps a command number, as text, to the server's reply; a test that
    // expects a page request adds "8065" there.
    void enterWith(int deskHands, int myHands, const json& moreCommands = json::object()) {
        enterTable(
            {{kRigUin, 0, "rig"}, {kOther, 1, "Bram"}, {kThird, 2, "Cleo"}}, 9,
            {{"hands_index", deskHands}, {"my_hands_count", myHands}, {"collect_count", 0}, {"collect_limit", 20}},
            std::nullopt, moreCommands);
        // The count must have reached the store before a test adds pages or opens the panel, or
        // the labels would start from a wrong total.
        ASSERT_EQ(rt->cache->record.getPageCountByType(Record::deskRecordType), deskHands);
    }
    // A page in the store as a reply would have put it there.
    void store(int type, int index, const Page& p) {
        auto msg = packed(pageJson(p));
        ASSERT_TRUE(msg);
        rt->cache->record.updateWithData(msg.get(), false, type, index);
        // Reading the page back stops the test early if the store did not take it. Mind the order:
        // updateWithData takes type then index, getDataByIndex takes index then type, and since
        // both are integers a swap would still compile.
        ASSERT_TRUE(rt->cache->record.getDataByIndex(index, type));
    }
    std::unique_ptr<google::protobuf::Message> packed(const json& message) {
        auto msg = newGameMessage(shippedSchema(), "MyPlayRecordListRsp");
        // By default the protobuf parser refuses unknown fields, so a misspelt key in pageJson
        // gives null here instead of a page with a value silently missing. Callers must check for
        // null.
        if (!msg || !google::protobuf::util::JsonStringToMessage(message.dump(), msg.get()).ok()) return nullptr;
        return msg;
    }
    // The 0.3 s let the panel slide in, and let a reply without delay arrive for a page that was
    // not stored.
    void open() {
        rt->zt.event.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
        runFor(0.3);
        ASSERT_TRUE(panel()) << dump();
    }
    // Null until the table has made its panel. The helpers below use the result unchecked, so
    // open() or a swipe has to come first.
    std::shared_ptr<RecordInDesk> panel() const {
        return std::dynamic_pointer_cast<RecordInDesk>(view()->recordInDesk());
    }
    // A missing widget, or one that is not a Text, reads as "(none)", so a comparison fails with a
    // readable value instead of a crash.
    std::string text(const std::string& name) const {
        auto t = std::dynamic_pointer_cast<eng::ui::Text>(panel()->widget(name));
        return t ? t->getString() : "(none)";
    }
    std::string label() const { return text("lbl_page"); }
    // Only a step follows the tap, not a longer wait, so a test can look at the panel while a
    // delayed reply is still under way.
    void tapWidget(const std::string& name) {
        auto w = panel()->widget(name);
        ASSERT_TRUE(w) << name;
        tap(*w);
        step();
    }
    // The nick of the second row: whose page is shown.
    std::string shownPage() const {
        const auto& rows = panel()->rowSlots();
        // Slots remain in the list when a page does not need them, so visibility decides whether
        // the nick counts. An empty result means that no second row is shown.
        if (rows.size() < 2 || !rows[1]->isVisible()) return "";
        return eng::ui::findWidget<eng::ui::Text>(rows[1], "lbl_nick")->getString();
    }
    // The page numbers requested from the server, repeats included, in the order the requests
    // came. An empty list therefore proves that a page was drawn from the store.
    std::vector<std::int64_t> pagesAsked() const {
        std::vector<std::int64_t> out;
        for (const auto& r : server->requestsFor(CMD::CMD_GAME_LAST_RECORD))
            out.push_back(wire(r["request"]["hands_index"]));
        return out;
    }
    // Protobuf's JSON form writes 64-bit integers as strings, so hand 2 arrives as "452100002",
    // while smaller integers are numbers and flags may be booleans. All are brought to one integer
    // type for comparing; any other kind of value reads as 0.
    static std::int64_t wire(const json& v) {
        if (v.is_string()) return std::stoll(v.get<std::string>());
        if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
        return v.is_number() ? v.get<std::int64_t>() : 0;
    }
    static json replyOf(const Page& p, double delay = 0) { return {{"message", pageJson(p)}, {"delay", delay}}; }
    // The push carries the new totals but not the hand itself, so a panel that follows it has to
    // request the page. The wait leaves time for a reply without delay.
    void newHand(int deskHands, int myHands) {
        push(CMD::CMD_DESK_HANDS_INDEX_NOTIFY,
             {{"desk_id", kDesk}, {"hands_index", deskHands}, {"my_hands_count", myHands}});
        runFor(0.3);
    }
};

// ---- opening and closing ------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, ALeftSwipeOrTheTableButtonOpensItAndATapBesideItClosesIt) {
    enterWith(1, 1);
    store(Record::deskRecordType, 1, handPage(1));
    // Position 0 is the end of the slide, so a panel still moving does not count as shown. The
    // first test for null covers the time before the first opening.
    const auto shown = [&] { return panel() && panel()->node()->isVisible() && panel()->node()->getPositionX() == 0; };

    touchDown({600, 800});
    // Ten moves of 20 carry the finger from 600 to 400 at a constant height, so the gesture is a
    // plain leftward swipe and not one jump.
    for (float x = 580; x >= 400; x -= 20) touchMove({x, 800});
    touchUp({400, 800});
    runFor(0.3);
    ASSERT_TRUE(shown()) << dump();
    EXPECT_EQ(shownPage(), "P1");

    // Beside the panel, on the table's side.
    tapAt({120, 700});
    runFor(0.3);
    // Closing hides the panel but keeps the object, which is why panel() can still be used here
    // and the button can show it again.
    EXPECT_FALSE(panel()->node()->isVisible());

    auto button = view()->gui() ? eng::ui::findWidget(view()->gui(), "bnt_go_game_recrod") : nullptr;
    ASSERT_TRUE(button && button->isVisible());
    tap(*button);
    runFor(0.3);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(pagesAsked().empty()) << "the page came from the store";
}

// ---- new hands ------------------------------------------------------------------------------------------

struct NewHandCase {
    // The page selected before the push; the other members are what the panel must show and ask
    // for after it. thumb is the slider's fraction, (page - 1) / (pages - 1).
    int selected;
    std::string label;
    double thumb;
    std::vector<std::int64_t> asked;
    std::string shown;
};

class RecordNewHandTest : public RecordPanelTest, public ::testing::WithParamInterface<NewHandCase> {};

TEST_P(RecordNewHandTest, OnlyAReaderOfTheLatestHandFollowsIt) {
    const NewHandCase& c = GetParam();
    // Page 6 exists only on the server while 1 to 5 are stored, so a request for 6 shows that the
    // panel followed the new hand, and no request shows that it stayed.
    enterWith(5, 5, {{"8065", replyOf(handPage(6))}});
    for (int i = 1; i <= 5; ++i) store(Record::deskRecordType, i, handPage(i));
    // The selection is set before opening because the panel opens on the page the store has
    // selected.
    rt->cache->record.setSelIndexByType(c.selected, Record::deskRecordType);
    open();
    EXPECT_EQ(label(), std::to_string(c.selected) + "/5");
    EXPECT_EQ(shownPage(), "P" + std::to_string(c.selected));

    newHand(6, 6);
    EXPECT_EQ(label(), c.label);
    EXPECT_NEAR(panel()->m_percent, c.thumb, 1e-9);
    EXPECT_EQ(pagesAsked(), c.asked);
    EXPECT_EQ(shownPage(), c.shown) << dump();
}

// A reader of page 3 stays there while the total grows, so the thumb slips back from 2/4 to 2/5 =
// 0.4. A reader of page 5, the latest of five, is taken to page 6, where the thumb is at 5/5 = 1.
INSTANTIATE_TEST_SUITE_P(Pages, RecordNewHandTest,
                         ::testing::Values(NewHandCase{3, "3/6", 0.4, {}, "P3"},
                                           NewHandCase{5, "6/6", 1.0, {6}, "P6"}));

TEST_F(RecordPanelTest, TheFirstHandOfTheTableOpensTheEmptyPanelOnIt) {
    enterWith(0, 0, {{"8065", replyOf(handPage(1))}});
    open();
    EXPECT_EQ(label(), "0/0");
    EXPECT_TRUE(panel()->widget("empty_no_game_img")->isVisible());
    EXPECT_TRUE(pagesAsked().empty()) << "no page to ask for yet";

    // With no hand before it, nothing is being read that the new hand could interrupt, so the
    // empty panel goes straight to page 1 and asks for it.
    newHand(1, 1);
    EXPECT_EQ(label(), "1/1");
    EXPECT_FALSE(panel()->widget("empty_no_game_img")->isVisible());
    EXPECT_EQ(pagesAsked(), std::vector<std::int64_t>{1});
    EXPECT_EQ(shownPage(), "P1");
}

// ---- page buttons -----------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, ASecondTapOnNextWaitsForTheReplyOrItsError) {
    Page four = handPage(4);
    // The server gives the replies in turn: the first request for page 4 fails after 0.5 s, the
    // second brings the page after 0.3 s. Page 4 is left out of the store below, so that reaching
    // it needs a request.
    enterWith(5, 5, {{"8065", json::array({{{"ret", 1130}, {"delay", 0.5}}, replyOf(four, 0.3)})}});
    for (int i : {1, 2, 3, 5}) store(Record::deskRecordType, i, handPage(i));
    rt->cache->record.setSelIndexByType(3, Record::deskRecordType);
    open();

    tapWidget("btn_record3");
    tapWidget("btn_record3");
    EXPECT_EQ(pagesAsked(), std::vector<std::int64_t>{4}) << "the second tap waits";
    // Longer than the 0.5 s delay of the error, so the failure has arrived and must have released
    // the buttons.
    runFor(0.7);
    // The failed page stays selected; the buttons work again.
    EXPECT_EQ(label(), "3/5");
    EXPECT_TRUE(panel()->isCanClickPage);
    // The label still reads 3/5, but the selection has moved to the failed page 4. The next step
    // therefore leads to 5, which is stored and needs no request.
    tapWidget("btn_record3");
    EXPECT_EQ(label(), "5/5");
    EXPECT_EQ(shownPage(), "P5");

    tapWidget("btn_record2");
    tapWidget("btn_record2");
    // The failure stored nothing, so stepping back from 5 to 4 asks for page 4 again, and once
    // more only the first of two taps sends.
    EXPECT_EQ(pagesAsked(), (std::vector<std::int64_t>{4, 4}));
    runFor(0.5);
    EXPECT_EQ(label(), "4/5");
    EXPECT_EQ(shownPage(), "P4");
    // Page 4 of 5 puts the thumb at (4 - 1) / (5 - 1) = 0.75.
    EXPECT_NEAR(panel()->m_percent, 0.75, 1e-9);

    // First and last come from the store; past the ends nothing happens.
    tapWidget("btn_record1");
    EXPECT_EQ(label(), "1/5");
    tapWidget("btn_record2");
    tapWidget("btn_record1");
    EXPECT_EQ(label(), "1/5");
    tapWidget("btn_record4");
    EXPECT_EQ(label(), "5/5");
    tapWidget("btn_record3");
    EXPECT_EQ(label(), "5/5");
    EXPECT_EQ(pagesAsked().size(), 2u);
}

// ---- tabs ------------------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, AnEmptyTabShowsItsTextAndNothingToPage) {
    // Two hands at the table and none of mine: the first tab has pages and the second has none.
    enterWith(2, 0);
    for (int i : {1, 2}) store(Record::deskRecordType, i, handPage(i));
    open();
    EXPECT_EQ(label(), "2/2");
    EXPECT_FALSE(panel()->widget("empty_no_game_img")->isVisible());

    tapWidget("tab_lab2");
    EXPECT_EQ(panel()->currentTabIndex, 2);
    EXPECT_EQ(label(), "0/0");
    EXPECT_TRUE(panel()->widget("empty_no_game_img")->isVisible());
    EXPECT_EQ(text("empty_no_game_lab"), ModuleHarness::text("recordindesk_empty_deskrecord_tips"));
    EXPECT_FALSE(panel()->widget("btn_slider")->isTouchEnabled());
    // With no pages there is no fraction to work out; the thumb rests at the far end and cannot be
    // dragged.
    EXPECT_DOUBLE_EQ(panel()->m_percent, 1);
    for (const auto& row : panel()->rowSlots()) EXPECT_FALSE(row->isVisible());
    tapWidget("btn_record3");
    tapWidget("btn_record4");
    EXPECT_TRUE(pagesAsked().empty());

    // Back on every hand: its selection, from the store.
    tapWidget("tab_lab1");
    EXPECT_EQ(label(), "2/2");
    EXPECT_EQ(shownPage(), "P2");
    EXPECT_TRUE(pagesAsked().empty());
}

TEST_F(RecordPanelTest, ALateReplyForAnotherPageIsStoredNotShown) {
    // Page 2 is the one table page not stored, and its reply takes 1 s, long enough to switch tabs
    // before it comes. My own pages get the prefix M, so the nick tells which tab's page is on
    // screen even where the numbers agree.
    enterWith(5, 3, {{"8065", replyOf(handPage(2), 1.0)}});
    for (int i : {1, 3, 4, 5}) store(Record::deskRecordType, i, handPage(i));
    for (int i : {1, 2, 3}) store(Record::myRecordType, i, handPage(i, "M"));
    rt->cache->record.setSelIndexByType(3, Record::deskRecordType);
    open();

    tapWidget("btn_record2");
    EXPECT_EQ(pagesAsked(), std::vector<std::int64_t>{2});
    tapWidget("tab_lab2");
    EXPECT_EQ(shownPage(), "M3");
    // Past the 1 s delay: the reply has come while my tab is open. It must go to the table's page
    // 2 without touching my page 3.
    runFor(1.2);
    EXPECT_TRUE(rt->cache->record.getDataByIndex(2, Record::deskRecordType)) << "the reply was stored";
    EXPECT_EQ(shownPage(), "M3");
    EXPECT_EQ(label(), "3/3");

    // Page 2 is selected on the table's tab, so going back shows it without asking again.
    tapWidget("tab_lab1");
    EXPECT_EQ(label(), "2/5");
    EXPECT_EQ(shownPage(), "P2");
    EXPECT_EQ(pagesAsked().size(), 1u);
}

// ---- what a page shows -------------------------------------------------------------------------------------

struct BoardCase {
    const char* what;
    std::vector<int> board;
    std::vector<std::vector<int>> runs;
    std::vector<int> rest;
    // Becomes the page's op_uin; the undealt cards in rest are shown when it is my uin and left
    // out when it is not.
    std::int64_t restTo;
    int shownCards;           // board cards on line 1
    int greyFrom;             // first greyed board card (1-based), 0 for none
    int markKind;             // -1: no mark
    // A later run shares the cards dealt before it, so its line shows only its own: both cards
    // after the flop, only the second after the turn.
    std::vector<bool> line2;  // its two cards shown; empty: the line hidden
    bool line3;
    // The board area grows by 100 for each visible line, so three runs need 300.
    float height;
};

// All the cases go through one open panel, so each also checks that nothing of the case before it
// is left: a second line, greyed cards or the mark.
TEST_F(RecordPanelTest, BoardsRunsAndTheUndealtRest) {
    enterWith(1, 1);
    store(Record::deskRecordType, 1, handPage(1));
    open();
    const std::vector<BoardCase> cases = {
        {"run twice after the flop", {8, 9, 10}, {{11, 12}, {13, 14}}, {}, kRigUin, 5, 0, -1, {true, true}, false, 200},
        {"run three times after the turn",
         {8, 9, 10, 11},
         {{12}, {13}, {14}},
         {},
         kRigUin,
         5,
         0,
         -1,
         {false, true},
         true,
         300},
        {"ended after the flop, the rest shown to me", {8, 9, 10}, {}, {20, 21}, kRigUin, 5, 4, 2, {}, false, 100},
        {"the same hand as another player sees it", {8, 9, 10}, {}, {20, 21}, kOther, 3, 0, -1, {}, false, 100},
        {"ended before the flop", {}, {}, {20, 21, 22, 23, 24}, kRigUin, 5, 1, 0, {}, false, 100},
        {"ended after the turn", {8, 9, 10, 11}, {}, {20}, kRigUin, 5, 5, 1, {}, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Page p = handPage(1);
        for (auto& r : p.rows) {
            r.board = c.board;
            r.runs = c.runs;
        }
        p.rest = c.rest;
        p.opUin = c.restTo;
        auto msg = packed(pageJson(p));
        ASSERT_TRUE(msg);
        // A record of its own for each case gives the panel a page to draw without changing the
        // client's store or its selection.
        Record scratch;
        panel()->update(std::any(scratch.updateWithData(msg.get(), true, 0, 1)));

        const auto& board = panel()->boardCards();
        int shown = 0;
        for (std::size_t i = 0; i < board.size(); ++i) {
            shown += board[i]->isVisible();
            // Hidden cards are checked too. The fourth case hides cards 4 and 5, which the third
            // had greyed, and expects their colour restored.
            const bool grey = c.greyFrom > 0 && static_cast<int>(i) + 1 >= c.greyFrom;
            EXPECT_EQ(board[i]->getColor().r, grey ? 155 : 255) << "board card " << i + 1;
        }
        EXPECT_EQ(shown, c.shownCards);
        auto mark = std::dynamic_pointer_cast<eng::ui::ImageView>(panel()->cardPanelArr[0]->getChildByName("green_bg"));
        if (c.markKind < 0) {
            // The mark has to be gone from the line, not merely hidden, since the lookup by name
            // would still find a hidden one.
            EXPECT_FALSE(mark);
        } else {
            ASSERT_TRUE(mark);
            EXPECT_NE(mark->getTextureFile().find("img_left_card_" + std::to_string(c.markKind)), std::string::npos);
        }
        const auto& line2 = panel()->cardPanelArr[1];
        EXPECT_EQ(line2->isVisible(), !c.line2.empty());
        if (!c.line2.empty()) {
            EXPECT_EQ(line2->getChildByName("multiple_card_normal1")->isVisible(), c.line2[0]);
            EXPECT_EQ(line2->getChildByName("multiple_card_normal2")->isVisible(), c.line2[1]);
        }
        EXPECT_EQ(panel()->cardPanelArr[2]->isVisible(), c.line3);
        EXPECT_FLOAT_EQ(panel()->widget("pan_public")->getContentSize().height, c.height);
        runFor(0.1);
        // The pointer difference numbers the snapshots from 1. It works because c refers to the
        // element inside the vector; a copied loop variable would break it.
        snapshot("record_board_" + std::to_string(&c - cases.data() + 1));
    }
}

TEST_F(RecordPanelTest, RowsInOrderWithBuriedHandsFaceDown) {
    enterWith(1, 1);
    Page p;
    p.handId = handIdOf(1);
    p.rows = {
        {kThird, "NoCards", 500, {}, {}, GC::PLAY_TAG_TYPE::GIVEUP, -1},
        {kOther, "Buried", 300, {16, 17}, {}, GC::PLAY_TAG_TYPE::BURIED, 2},
        {20110052, "Shown", -200, {}, {6, 7}, GC::PLAY_TAG_TYPE::SHOWCARDS, 1},
        {kRigUin, "rig", -600, {12, 13}, {}, GC::PLAY_TAG_TYPE::BURIED, 0},
    };
    store(Record::deskRecordType, 1, p);
    open();

    std::vector<std::string> nicks, hands, profits;
    for (const auto& slot : panel()->rowSlots()) {
        if (!slot->isVisible()) continue;
        nicks.push_back(eng::ui::findWidget<eng::ui::Text>(slot, "lbl_nick")->getString());
        auto hand = eng::ui::findWidget<eng::ui::Text>(slot, "lbl_card_type");
        hands.push_back(hand->isVisible() ? hand->getString() : "");
        profits.push_back(eng::ui::findWidget<eng::ui::Text>(slot, "lbl_profit")->getString());
    }
    EXPECT_EQ(nicks, (std::vector<std::string>{"rig", "Buried", "Shown", "NoCards"}));
    const auto names = [&](int formation) {
        // The list holds one entry ahead of formation 0, so the index is shifted by one: formation
        // 0 reads item 1 and formation 1 reads item 2.
        return rt->gameTxt->getListItem("string008", static_cast<std::size_t>(formation + 1)).value_or("?");
    };
    // A buried hand's name is withheld for another player, though the page carries formation 2 for
    // it, but not for me. A row without cards has no name either.
    EXPECT_EQ(hands, (std::vector<std::string>{names(0), "", names(1), ""}));
    EXPECT_EQ(profits, (std::vector<std::string>{"-600", "+300", "-200", "+500"}));

    const auto cardFile = [&](int row, int n) {
        auto img = eng::ui::findWidget<eng::ui::ImageView>(panel()->rowSlots()[static_cast<std::size_t>(row)],
                                                           "img_card" + std::to_string(n));
        return img->getTextureFile();
    };
    // My own buried hand is mine to see; another's stays face down although the page holds it.
    EXPECT_EQ(cardFile(0, 1), Card::faceFile(12).value_or("none"));
    EXPECT_EQ(cardFile(1, 1), Card::backFile());
    EXPECT_EQ(cardFile(1, 2), Card::backFile());
    EXPECT_EQ(cardFile(2, 2), Card::faceFile(7).value_or("none"));
    EXPECT_EQ(cardFile(3, 1), Card::backFile());
    EXPECT_TRUE(eng::ui::findWidget(panel()->rowSlots()[0], "Img_me_flag")->isVisible());
    snapshot("record_rows");
}

// ---- the slider ------------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, ReleasingTheThumbSnapsToTheNearestPage) {
    enterWith(5, 5);
    for (int i = 1; i <= 5; ++i) store(Record::deskRecordType, i, handPage(i));
    rt->cache->record.setSelIndexByType(5, Record::deskRecordType);
    open();
    auto thumb = panel()->widget("btn_slider");
    ASSERT_TRUE(thumb->isTouchEnabled());
    // Turns a fraction of the track into a touch point. The start marker's position is relative to
    // its parent, so the parent converts it to world coordinates before the travel, posxOff, is
    // added.
    const auto trackAt = [&](double f) {
        auto start = panel()->widget("point_slider_start");
        auto from = start->getParent()->convertToWorldSpace(start->getPosition());
        return eng::Vec2(from.x + static_cast<float>(f) * panel()->posxOff, from.y);
    };
    // Five pages: v = f x 4 + 1 rounds up only from a fraction of .51.
    const std::vector<std::pair<double, std::string>> releases = {
        {0.30, "2/5"}, {0.375, "2/5"}, {0.38, "3/5"}, {0.0, "1/5"}, {0.99, "5/5"}};
    // Traced with five pages: 0.30 gives 2.2 and page 2, 0.375 gives 2.5 and still page 2, 0.38
    // gives 2.52 and page 3, and 0.99 gives 4.96 and page 5.
    for (const auto& [f, page] : releases) {
        SCOPED_TRACE(f);
        // The thumb's centre is looked up on each pass, because the release before has moved it.
        touchDown(centreOf(*thumb));
        touchMove(trackAt(f));
        touchUp(trackAt(f));
        step();
        EXPECT_EQ(label(), page);
        EXPECT_EQ(shownPage(), "P" + page.substr(0, 1));
    }
    EXPECT_TRUE(pagesAsked().empty());
}

// ---- the insurance bar -------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, TheInsuranceBarOpensTheDetailUntilAnotherPageShows) {
    json detail = {{"users", json::array({{{"openid", "20110050"}, {"nick_name", "Bram"}}})}};
    enterWith(2, 2, {{"8050", {{"message", detail}}}});
    Page risky = handPage(2);
    // This flag alone brings up the bar. The amount stays 0, which keeps the coin label hidden,
    // and page 1 has no flag and so no bar.
    risky.riskDeal = 1;
    store(Record::deskRecordType, 1, handPage(1));
    store(Record::deskRecordType, 2, risky);
    open();
    EXPECT_TRUE(panel()->widget("lbl_insurance")->isVisible());
    EXPECT_EQ(text("lbl_insurance"), ModuleHarness::text("record_risk_title"));
    EXPECT_FALSE(panel()->widget("lbl_insurancecoin")->isVisible()) << "no amount without one";

    tapWidget("btn_insurance_expand");
    runFor(0.3);
    ASSERT_TRUE(panel()->listview_risk);
    EXPECT_TRUE(panel()->isInsuranceExpand);
    EXPECT_FALSE(panel()->widget("listview")->isVisible());
    EXPECT_TRUE(panel()->listview_risk->node()->isVisible());
    const auto asked = server->requestsFor(CMD::CMD_RISK_DETAIL_REQ);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(wire(asked[0]["request"]["hand_id"]), handIdOf(2));
    EXPECT_EQ(wire(asked[0]["request"]["round_id"]), 88);
    ASSERT_EQ(rt->cache->record.getRiskUsers().size(), 1u) << "the reply went to the store";
    EXPECT_EQ(rt->cache->record.getRiskUsers()[0].nick, "Bram");

    // Another page closes the detail and brings the rows back; it has no insurance bar.
    tapWidget("btn_record2");
    EXPECT_EQ(label(), "1/2");
    // The detail view is dropped, not hidden, so opening the bar on another page cannot bring back
    // this hand's users.
    EXPECT_FALSE(panel()->listview_risk);
    EXPECT_FALSE(panel()->isInsuranceExpand);
    EXPECT_TRUE(panel()->widget("listview")->isVisible());
    EXPECT_FALSE(panel()->widget("lbl_insurance")->isVisible());
    EXPECT_FALSE(panel()->widget("btn_insurance_expand")->isVisible());

    // A won amount shows with its sign in the win colour.
    Page won = handPage(2);
    won.riskDeal = 1;
    won.insurance = 1500;
    auto msg = packed(pageJson(won));
    ASSERT_TRUE(msg);
    // Drawn from a separate record, so the stored page 2 keeps its amount of 0.
    Record scratch;
    panel()->update(std::any(scratch.updateWithData(msg.get(), true, 0, 2)));
    EXPECT_EQ(text("lbl_insurance"), ModuleHarness::text("record_in_desk_lbl_insurance"));
    EXPECT_EQ(text("lbl_insurancecoin"), "+" + Util::getFormatNumber(1500));
    const auto coin = std::dynamic_pointer_cast<eng::ui::Text>(panel()->widget("lbl_insurancecoin"))->getTextColor();
    EXPECT_EQ((std::vector<int>{coin.r, coin.g, coin.b}), (std::vector<int>{39, 225, 137}));
}

// ---- the favourite -----------------------------------------------------------------------------------------

TEST_F(RecordPanelTest, AFavouriteTapSendsOnceAndTellsTheResult) {
    const auto collected = [](bool on, double delay) {
        return json{{"delay", delay},
                    {"message",
                     {{"desk_id", kDesk}, {"collect_count", on ? 1 : 0}, {"collect_limit", 20}, {"is_collected", on}}}};
    };
    // Replies are taken in turn: the first tap's answer confirms the favourite after 0.2 s, and
    // the next one, without delay, confirms its removal.
    json replies = json::array();
    replies.push_back(collected(true, 0.2));
    replies.push_back(collected(false, 0));
    enterWith(1, 1, {{"8046", replies}});
    store(Record::deskRecordType, 1, handPage(1));
    open();
    auto star = std::dynamic_pointer_cast<eng::ui::Button>(panel()->widget("btn_collectLicensing"));
    ASSERT_TRUE(star && star->isVisible());
    EXPECT_NE(star->getNormalFile().find("btn_collect_licensing_0"), std::string::npos);

    tapWidget("btn_collectLicensing");
    // At 0.1 s the second tap falls before the first reply and well within the 0.5 s pause between
    // taps.
    runFor(0.1);
    tapWidget("btn_collectLicensing");
    auto sent = server->requestsFor(CMD::CMD_HANDS_CARD_COLLECT_REQ);
    ASSERT_EQ(sent.size(), 1u) << "a second tap within 0.5 s is not taken";
    EXPECT_EQ(wire(sent[0]["request"]["hand_id"]), handIdOf(1));
    EXPECT_EQ(wire(sent[0]["request"]["set_collect"]), 1);
    runFor(0.3);
    EXPECT_EQ(notices.count(ModuleHarness::text("games_record_collected")), 1u);
    EXPECT_NE(star->getNormalFile().find("btn_collect_licensing_1"), std::string::npos);
    // The reply must change the stored page as well as the star, because the next tap sends the
    // opposite of the present state.
    EXPECT_EQ(rt->cache->record.getDataByIndex(1, Record::deskRecordType)->is_collected, 1);

    // With the 0.1 s and 0.3 s before it this makes 0.7 s since the first tap, so the next tap is
    // taken.
    runFor(0.3);
    tapWidget("btn_collectLicensing");
    runFor(0.3);
    sent = server->requestsFor(CMD::CMD_HANDS_CARD_COLLECT_REQ);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(wire(sent[1]["request"]["set_collect"]), 0);
    EXPECT_EQ(notices.count(ModuleHarness::text("games_record_cancelcollect")), 1u);
}

}  // namespace
}  // namespace rarov::test

namespace rarov::test {
namespace {

// ---- against the dealing server ------------------------------------------------------------------------------

TEST_F(RecordPanelTest, ThePagesAreTheHandsTheDealerDealt) {
    testserver::DealerOptions d;
    // A fixed seed and a limit of three hands keep the run repeatable, and no fourth hand can
    // change the label while the pages are compared.
    d.seats = 6;
    d.seed = 7;
    d.playerUin = kRigUin;
    d.think = 0.3;
    d.dealPause = 1;
    d.collectPause = 0.3;
    d.boardPause = 0.5;
    d.handGap = 1;
    d.hands = 3;
    serve(scenario(json::object()), d);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    testserver::Dealer& dealer = *server->dealer();

    // I watch; the panel opens after the first hand and follows the next two.
    ASSERT_TRUE(runUntil([&] { return rt->cache->record.getPageCountByType(Record::deskRecordType) >= 1; }, 120));
    runFor(0.5);
    open();
    ASSERT_TRUE(runUntil([&] { return dealer.handsFinished() >= 3; }, 240));
    // Time for the last hand's notice to arrive and for the reply with its page.
    runFor(1);
    EXPECT_EQ(label(), "3/3");

    // The panel already holds all three pages from following the game, so going back to the first
    // and forward again must add no request to the list checked at the end.
    tapWidget("btn_record1");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("hand " + std::to_string(i));
        if (i > 1) tapWidget("btn_record3");
        runFor(0.3);
        EXPECT_EQ(label(), std::to_string(i) + "/3");
        const auto* hand = dealer.ledger().hand(i);
        ASSERT_TRUE(hand);
        std::vector<std::string> dealt, shown;
        // The ledger's nicks are cut the same way as the panel's, or a long one would never match.
        for (const auto& seat : hand->seats) dealt.push_back(Util::getShortNick(seat.nick, 24, 5));
        for (const auto& slot : panel()->rowSlots())
            if (slot->isVisible()) shown.push_back(eng::ui::findWidget<eng::ui::Text>(slot, "lbl_nick")->getString());
        // The panel orders its rows in its own way, so both lists are sorted and only who took
        // part is compared. The board below is not sorted, because its order matters.
        std::sort(dealt.begin(), dealt.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, dealt);
        std::vector<int> board;
        for (const auto& card : panel()->boardCards())
            if (card->isVisible()) board.push_back(card->getValue());
        EXPECT_EQ(board, hand->board);
        // Nobody's cards but those turned at the showdown.
        for (const auto& slot : panel()->rowSlots()) {
            if (!slot->isVisible()) continue;
            const auto nick = eng::ui::findWidget<eng::ui::Text>(slot, "lbl_nick")->getString();
            // Rows are matched to seats by the shortened nick, which relies on those being
            // distinct at the table.
            const auto seat = std::find_if(hand->seats.begin(), hand->seats.end(),
                                           [&](const auto& s) { return Util::getShortNick(s.nick, 24, 5) == nick; });
            // This must stop the test before seat is used below, since the end iterator points at
            // no seat.
            ASSERT_NE(seat, hand->seats.end()) << nick;
            const auto file = eng::ui::findWidget<eng::ui::ImageView>(slot, "img_card1")->getTextureFile();
            EXPECT_EQ(file, seat->showdown ? Card::faceFile(seat->cards[0]).value_or("none") : Card::backFile())
                << nick;
        }
    }
    // Each page was asked for once, when it was not yet stored.
    EXPECT_EQ(pagesAsked(), (std::vector<std::int64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace rarov::test
