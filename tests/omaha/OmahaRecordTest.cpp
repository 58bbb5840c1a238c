// The hand records of the Omaha table: the panel's rows come from the four-card template, so a
// recorded hand shows four hole cards a player (four backs for another player's buried hand), and
// the insurance detail puts one insured player a row with the separator under the last only.
#include "omaha/OmahaFixture.h"

#include "cache/Cache.h"
#include "cache/Record.h"
#include "cache/ServerMessages.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/ListView.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "modules/game/omahagame/vokcomponents/InsuranceDetailOmaha.h"
#include "modules/game/omahagame/vokcomponents/RecordInDeskOmaha.h"

namespace rarov::test {
namespace {

// Feeds recorded hands to the record store as server messages, opens the record panel through its
// event, and reads the results back from the widgets. One test compares the card textures of the
// panel's rows; the other goes on from an open panel to the insurance detail, answering its
// request on the fake link. Both start with openOn, since panel() gives null until the view has
// made an Omaha record panel, and time has to be advanced after each step before the widgets are
// read.
class OmahaRecordTest : public OmahaFixture {
protected:
    // One recorded hand in the store, as its reply would have put it there, and the panel open.
    void openOn(const std::string& rows) {
        // The index message announces one hand for the desk and is stored first; the page that
        // follows is then filed as hand 1. The ASSERT macros return from the function they stand
        // in, so this helper has to stay void.
        auto counts = serverMessage("EvtDeskHandsIndex", "desk_id: 4521 hands_index: 1 my_hands_count: 1");
        ASSERT_TRUE(counts);
        rt->cache->record.updateWithDeskHandsIndex(counts.get());
        auto page =
            serverMessage("MyPlayRecordListRsp", "op_uin: " + std::to_string(kRigUin) + " hand_id: 452100001 " + rows);
        ASSERT_TRUE(page);
        rt->cache->record.updateWithData(page.get(), false, Record::deskRecordType, 1);
        rt->zt.event.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>();
        advance(0.5);
        ASSERT_TRUE(panel()) << dump();
    }
    std::shared_ptr<RecordInDeskOmaha> panel() const {
        return std::dynamic_pointer_cast<RecordInDeskOmaha>(view()->recordInDesk());
    }
    // Reads the four card images of one row as texture names. A missing or invisible image becomes
    // "(hidden)", so the result is always four long and a mismatch shows which slot is wrong. The
    // row is not range-checked: callers first assert that enough slots exist.
    std::vector<std::string> cardsOfRow(std::size_t row) const {
        std::vector<std::string> out;
        for (int n = 1; n <= 4; ++n) {
            auto img =
                eng::ui::findWidget<eng::ui::ImageView>(panel()->rowSlots()[row], "img_card" + std::to_string(n));
            out.push_back(img && img->isVisible() ? img->getTextureFile() : "(hidden)");
        }
        return out;
    }
    // The texture names expected for a list of card values. A value without a face file gives
    // "none", which differs from the "(hidden)" of cardsOfRow, so an unknown card cannot match a
    // hidden one.
    static std::vector<std::string> faces(std::vector<int> values) {
        std::vector<std::string> out;
        for (int v : values) out.push_back(Card::faceFile(v).value_or("none"));
        return out;
    }
};

TEST_F(OmahaRecordTest, EveryRowShowsFourHoleCards) {
    const std::string shown = " tag_type: " + std::to_string(GC::PLAY_TAG_TYPE::SHOWDOWN);
    openOn("record_list { uin: " + std::to_string(kRigUin) + " nick: 'me' chips: -40" + shown +
           " hold_cards: 12 hold_cards: 13 hold_cards: 14 hold_cards: 15 } "
           "record_list { uin: 1001 nick: 'Ann' chips: 60" +
           shown +
           " hold_cards: 4 hold_cards: 5 hold_cards: 6 "
           "hold_cards: 7 } "
           "record_list { uin: 1002 nick: 'Bo' chips: -20 tag_type: " +
           std::to_string(GC::PLAY_TAG_TYPE::BURIED) +
           " hold_cards: 16 hold_cards: 17 hold_cards: 18 hold_cards: 19 }");
    // Guards the indexing below: rows 0 to 2 are read, in the order the players stand in the
    // reply.
    ASSERT_GE(panel()->rowSlots().size(), 3u);
    EXPECT_EQ(cardsOfRow(0), faces({12, 13, 14, 15})) << dump();
    EXPECT_EQ(cardsOfRow(1), faces({4, 5, 6, 7}));
    // Cards 16 to 19 are in the reply for this player, so the four backs come from the buried tag
    // and not from absent data.
    EXPECT_EQ(cardsOfRow(2), std::vector<std::string>(4, Card::backFile())) << "a buried hand stays face down";
    EXPECT_EQ(panel()->rowSlots()[0]->getName(), "item_omaha");
}

}  // namespace
}  // namespace rarov::test

namespace rarov::test {
namespace {

TEST_F(OmahaRecordTest, TheInsuranceDetailPutsOneInsuredPlayerARowSeparatedUnderTheLast) {
    const std::string me = std::to_string(kRigUin);
    // The risk_deal field goes with a hand whose insurance button is expected to show; the detail
    // itself is not in this page and comes with the later reply.
    openOn("risk_deal: 1 record_list { uin: " + me + " nick: 'me' openid: '" + me +
           "' hold_cards: 12 hold_cards: 13 hold_cards: 14 hold_cards: 15 }");
    auto expand = panel()->widget("btn_insurance_expand");
    ASSERT_TRUE(expand && expand->isVisible()) << dump();
    tap(*expand);
    advance(0.3);
    // Three users are listed, but the insurance itself names only two of them, me ahead and 1001
    // behind. Bo still has to get a row, so the rows follow the user list.
    net->answer(CMD::CMD_RISK_DETAIL_REQ, 0,
                "users { openid: '" + me +
                    "' nick_name: 'me' cards: 12 cards: 13 cards: 14 cards: 15 } "
                    "users { openid: '1001' nick_name: 'Ann' cards: 4 cards: 5 cards: 6 cards: 7 } "
                    "users { openid: '1002' nick_name: 'Bo' cards: 16 cards: 17 cards: 18 cards: 19 } "
                    "insurance_detail { risk_round: 1 risk_type: " +
                    std::to_string(GC::RISK_TYPE_INSURANCE) + " ahead_openid: '" + me +
                    "' behind_openid: '1001' pool_gold: 4000 share_cards: 8 share_cards: 9 share_cards: 10 }");
    advance(0.3);
    ASSERT_TRUE(panel()->listview_risk) << dump();
    std::vector<std::shared_ptr<eng::ui::Widget>> hands;
    // Keeps only the hand rows, so other kinds of item in the list do not shift the index that is
    // matched with the nicknames.
    for (const auto& item : panel()->listview_risk->list()->getItems())
        if (item->getName() == "item_handcards") hands.push_back(item);
    ASSERT_EQ(hands.size(), 3u) << dump();
    const std::vector<std::string> nicks = {"me:", "Ann:", "Bo:"};
    for (std::size_t i = 0; i < hands.size(); ++i) {
        EXPECT_FALSE(eng::ui::findWidget(hands[i], "panel_right")->isVisible()) << "row " << i;
        // With three rows the separator is expected hidden at 0 and 1 and visible at 2.
        EXPECT_EQ(eng::ui::findWidget(hands[i], "line_1")->isVisible(), i == 2) << "row " << i;
        auto left = eng::ui::findWidget(hands[i], "panel_left");
        EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(left, "item_content")->getString(), nicks[i]);
        float lastX = 0;
        for (int k = 1; k <= 4; ++k) {
            auto card = eng::ui::findWidget<eng::ui::ImageView>(left, "card_" + std::to_string(k));
            ASSERT_TRUE(card && card->isVisible()) << "row " << i << " card " << k;
            // The first card has no neighbour to its left, so the comparison starts at the second;
            // each later card must lie strictly further right, which also catches cards stacked at
            // one position.
            if (k > 1) {
                EXPECT_GT(card->getPositionX(), lastX) << "the cards run left to right";
            }
            lastX = card->getPositionX();
        }
    }
}

}  // namespace
}  // namespace rarov::test
