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

class OmahaRecordTest : public OmahaFixture {
protected:
    // One recorded hand in the store, as its reply would have put it there, and the panel open.
    void openOn(const std::string& rows) {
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
    std::vector<std::string> cardsOfRow(std::size_t row) const {
        std::vector<std::string> out;
        for (int n = 1; n <= 4; ++n) {
            auto img =
                eng::ui::findWidget<eng::ui::ImageView>(panel()->rowSlots()[row], "img_card" + std::to_string(n));
            out.push_back(img && img->isVisible() ? img->getTextureFile() : "(hidden)");
        }
        return out;
    }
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
    ASSERT_GE(panel()->rowSlots().size(), 3u);
    EXPECT_EQ(cardsOfRow(0), faces({12, 13, 14, 15})) << dump();
    EXPECT_EQ(cardsOfRow(1), faces({4, 5, 6, 7}));
    EXPECT_EQ(cardsOfRow(2), std::vector<std::string>(4, Card::backFile())) << "a buried hand stays face down";
    EXPECT_EQ(panel()->rowSlots()[0]->getName(), "item_omaha");
}

}  // namespace
}  // namespace rarov::test
