// The sit-and-go table's dialogs, opened by name as the table opens them: the registry's names,
// the contest information with its prize list from a stored information reply, the hand rankings,
// the settings under their own name, and the result dialog by place, prize and contest state with
// what its buttons send.
#include <gtest/gtest.h>

#include "cache/ServerMessages.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextBMFont.h"
#include "modules/game/snggame/dialog/DialogSettingSNG.h"
#include "modules/game/snggame/dialog/GameInfoSNG.h"
#include "modules/game/snggame/dialog/HandRanks.h"
#include "modules/game/snggame/dialog/SNGGamerInDeskOther.h"
#include "modules/game/snggame/dialog/SngSettle.h"
#include "res/GameRes.h"
#include "sng/SngDialogRig.h"

namespace rarov::test {
namespace {

// Opens the contest's dialogs by name on a six-seat table and compares what their widgets show
// with the data fed in. The room's prizes, fees and knocked-out players come from the entry push,
// and the contest information from a reply stored on the desk. Both have to be in place before a
// dialog is opened, since the tests read it right after opening. The result dialog gets just a
// place from its opener; what that place means follows from the prizes and the state of the
// contest. Taps then check which dialogs close and which requests reach the fake link.
constexpr int LOSE = GameConstants::USER_STATE_LOSE;

// The information dialog with prize rows narrow enough that a prize must shrink to fit.
class NarrowPrizeInfo : public GameInfoSNG {
public:
    // A prize gets half of this width less GameInfoSNG::kRewardMargin, so the room for its text is
    // 100 minus that margin.
    static constexpr float kRowWidth = 200;

protected:
    explicit NarrowPrizeInfo(const DialogOpenParams& params) : GameInfoSNG(params) {}
    // The constructor is protected, and the factory that builds the dialog belongs to DialogBase,
    // so that class needs access.
    friend class DialogBase;
    eng::ErrorOr<void> initUI() override {
        ENG_TRY_VOID(GameInfoSNG::initUI());
        // The row is narrowed after the base class has set up its widgets, and an early return on
        // failure keeps item_1 from being touched before then. Prize rows at odd places are made
        // from item_1, so they take over the width; item_2 keeps its own.
        item_1->setContentSize({kRowWidth, item_1->getContentSize().height});
        return {};
    }
};

class SngDialogsTest : public SngDialogRig {
protected:
    // Me and five others at a six-seat table paying the first three places.
    void enterSix(const std::string& prizes = "first_gold: 5000 second_gold: 3000 third_gold: 1000", int out = 0,
                  const std::string& extra = "", const std::string& fees = "entry_fee: 1000 serve_fee: 100") {
        std::string users = user(kRigUin, 0, "me");
        // The first `out` players enter as knocked out with place 7 - i: one out gives P1 sixth
        // place, five out give the places 6 down to 2 and leave the first to me. Players still in
        // the game carry no place.
        for (int i = 1; i < 6; ++i)
            users += user(1000 + i, i, "P" + std::to_string(i), i <= out ? LOSE : 1020, i <= out ? 7 - i : 0);
        sngEnter(6, prizes, users, extra, fees);
    }
    void storeInfo(const std::string& text) {
        auto msg = serverMessage("SngDeskInfoRsp", text);
        // A failed assertion leaves this helper but not the calling test, which then goes on
        // without a newly stored reply.
        ASSERT_TRUE(msg);
        sng()->updateSNGameInfo(msg.get());
    }
    static std::string labelIn(const std::shared_ptr<eng::ui::Widget>& row, const char* name) {
        auto t = eng::ui::findWidget<eng::ui::Text>(row, name);
        // A missing label yields a marker text, so the comparison fails with a readable message
        // where using the null pointer would crash.
        return t ? t->getString() : "(none)";
    }
    std::string picture(const std::string& dialogName, const std::string& name) const {
        auto image = widget<eng::ui::ImageView>(dialogName, name);
        return image ? image->getTextureFile() : "(none)";
    }
    bool visible(const std::string& dialogName, const std::string& name) const {
        auto w = widget(dialogName, name);
        // A widget that does not exist counts as not visible.
        return w && w->isVisible();
    }
};

TEST_F(SngDialogsTest, TheRegistryAddsTheContestNamesAndTheSitAndGoCard) {
    enterSix();
    for (const char* name : {"gameinfosng", "handranks", "othergamer", "settingsng", "sng_settle", "setting", "mygamer",
                             "simpleTipsDialog", "riskrules", "supply", "customerService"})
        EXPECT_TRUE(dialogs()->getDialogClass(name)) << name;
    // 1002 is the uin that enterSix gives to P2, so the card is opened for a player who sits at
    // the table.
    open("othergamer", PlayerCardData{1002, std::string("1002")});
    // The cast succeeds only for the contest's own class, which tells it apart from another card
    // registered under the same name.
    EXPECT_TRUE(dialog<SNGGamerInDeskOther>("othergamer")) << "another player's card is the sit-and-go one";
    EXPECT_EQ(net->count(160), 1u) << "the card still asks for the player's profile";
}

TEST_F(SngDialogsTest, TheContestInformationShowsTheStoredReply) {
    enterSix();
    storeInfo(
        "name: 'Sunday Turbo Sit and Go' playing_player_num: 5 signed_up_player_num: 9 entry_fee: 1000 "
        "server_fee: 100 init_chips: 15000 raise_interval: 300 desk_num: 2 desk_player_number: 9 total_pool: 90000 "
        "winners_num: 3 cur_desk_num: 1 pass_time: 77 restrict_gps_ip: 1 "
        "rank_list { rank: 1 reward: 50000 } rank_list { rank: 2 reward: 30000 } rank_list { reward: 10000 }");
    open("gameinfosng");
    auto info = dialog<GameInfoSNG>("gameinfosng");
    ASSERT_TRUE(info) << dump();
    EXPECT_EQ(textOf("gameinfosng", "lbl_title"), "Tournament Info");
    // The expected text goes through the shortening helper as well, because the stored name is too
    // long to be compared as it stands.
    EXPECT_EQ(textOf("gameinfosng", "lbl_writename"), Util::getShortNick("Sunday Turbo Sit and Go", 25, 7));
    EXPECT_EQ(textOf("gameinfosng", "lbl_writenums"), "5/9");
    EXPECT_EQ(textOf("gameinfosng", "lbl_signtext"), "1000+100");
    EXPECT_EQ(textOf("gameinfosng", "lbl_jifenpaitext"), Util::getFormatNumber(std::int64_t{15000}));
    // raise_interval is in seconds: 300 / 60 gives 5 minutes.
    EXPECT_EQ(textOf("gameinfosng", "lbl_blindtimetext"), "5 min");
    // desk_num and cur_desk_num fill labels with similar names; their different values, 2 and 1,
    // would reveal a swap.
    EXPECT_EQ(textOf("gameinfosng", "lbl_curentdesktext"), "Table 2");
    EXPECT_EQ(textOf("gameinfosng", "lbl_onedesknum"), "9-max");
    EXPECT_EQ(textOf("gameinfosng", "lbl_desknum_text"), "1");
    // The level comes from the entry push, which says 3; the stored reply has no level in it.
    EXPECT_EQ(textOf("gameinfosng", "lbl_blindleveltext"), "3");
    EXPECT_EQ(textOf("gameinfosng", "lbl_gpstext"), "Off");
    EXPECT_EQ(widget<eng::ui::Text>("gameinfosng", "lbl_gpstext")->getTextColor(), eng::Color4B(77, 77, 97, 255));
    EXPECT_TRUE(visible("gameinfosng", "panel_baseinfo"));
    EXPECT_FALSE(visible("gameinfosng", "panel_rewardrules"));
    snapshot("sng_gameinfo_info");

    // The prize page: the pool, the paid places, a header row, then the two row styles in turn;
    // an entry without a place shows its position in the list.
    tap(*widget("gameinfosng", "btn_reward"));
    EXPECT_EQ(info->shownPage(), GameInfoSNG::Page::Reward);
    EXPECT_FALSE(visible("gameinfosng", "panel_baseinfo"));
    EXPECT_TRUE(visible("gameinfosng", "panel_rewardrules"));
    EXPECT_EQ(textOf("gameinfosng", "lbl_rewardnum"), Util::getFormatNumber(std::int64_t{90000}));
    EXPECT_EQ(textOf("gameinfosng", "lbl_moneynums"), "3");
    EXPECT_EQ(textOf("gameinfosng", "lbl_money"), "Players in the money");
    const auto& rows = info->prizeList()->getItems();
    // Three prizes and the header row make four.
    ASSERT_EQ(rows.size(), 4u);
    // The row style follows the position: odd places use item_1 and even ones item_2, so the third
    // prize is back at the first style.
    const std::vector<std::string> names = {"item_top", "item_1", "item_2", "item_1"};
    const std::vector<std::string> places = {"Rank", "1", "2", "3"};
    const std::vector<std::string> prizes = {"Prize", Util::getFormatNumber(std::int64_t{50000}),
                                             Util::getFormatNumber(std::int64_t{30000}),
                                             Util::getFormatNumber(std::int64_t{10000})};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->getName(), names[i]);
        EXPECT_TRUE(rows[i]->isVisible());
        EXPECT_EQ(labelIn(rows[i], "Label_rank"), places[i]);
        EXPECT_EQ(labelIn(rows[i], "Label_reward"), prizes[i]);
    }
    const auto tabColor = [&](const char* tab) {
        // The search starts at the tab because both tabs contain a btn_text, and a search from the
        // dialog could find the wrong one.
        auto t = eng::ui::findWidget<eng::ui::Text>(widget("gameinfosng", tab), "btn_text");
        return t->getTextColor();
    };
    EXPECT_EQ(tabColor("btn_info"), eng::Color4B(102, 102, 102, 255)) << "the tab left loses the selected colour";
    EXPECT_TRUE(eng::ui::findWidget(widget("gameinfosng", "btn_reward"), "btn_select_line")->isVisible());
    EXPECT_FALSE(eng::ui::findWidget(widget("gameinfosng", "btn_info"), "btn_select_line")->isVisible());
    snapshot("sng_gameinfo_prizes");

    tap(*widget("gameinfosng", "btn_reward"));
    EXPECT_TRUE(visible("gameinfosng", "panel_rewardrules")) << "a tap on the shown tab changes nothing";
    tapAt({375, 1320});
    EXPECT_FALSE(dialog("gameinfosng")) << "a tap beside it closes it";
}

TEST_F(SngDialogsTest, ThePrizeListIsEmptyCappedOrShrunkToFit) {
    enterSix();
    storeInfo("name: 'x' total_pool: 0");
    open("gameinfosng");
    ASSERT_TRUE(dialog<GameInfoSNG>("gameinfosng"));
    EXPECT_TRUE(dialog<GameInfoSNG>("gameinfosng")->prizeList()->getItems().empty()) << "not even the header";
    // The dialog has to be closed before the next reply is stored, so that the following open
    // builds a new list from it.
    rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"gameinfosng"});

    // A server's list is drawn up to the cap, after the header.
    std::string many;
    // 150 has to stay above GameInfoSNG::kMaxPrizeRows, or the cap would not come into play.
    for (int i = 1; i <= 150; ++i) many += "rank_list { rank: " + std::to_string(i) + " reward: 10 } ";
    storeInfo(many);
    open("gameinfosng");
    ASSERT_TRUE(dialog<GameInfoSNG>("gameinfosng"));
    EXPECT_EQ(dialog<GameInfoSNG>("gameinfosng")->prizeList()->getItems().size(), GameInfoSNG::kMaxPrizeRows + 1);
    rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"gameinfosng"});

    // Registering a known name again replaces its class, so the next open of gameinfosng builds
    // the narrow variant. Looking it up as GameInfoSNG still works because it derives from that.
    dialogs()->registerDialogClass({{"gameinfosng", DialogBase::factory<NarrowPrizeInfo>()}});
    storeInfo("rank_list { rank: 1 reward: 9999999999999999 } rank_list { rank: 2 reward: 5 }");
    open("gameinfosng");
    auto info = dialog<GameInfoSNG>("gameinfosng");
    ASSERT_TRUE(info);
    const auto& rows = info->prizeList()->getItems();
    ASSERT_EQ(rows.size(), 3u);
    const float fits = NarrowPrizeInfo::kRowWidth / 2 - GameInfoSNG::kRewardMargin;
    auto longPrize = eng::ui::findWidget<eng::ui::Text>(rows[1], "Label_reward");
    auto shortPrize = eng::ui::findWidget<eng::ui::Text>(rows[2], "Label_reward");
    // The original font size is read from a fresh load of the layout, because the label in the
    // dialog may already have been shrunk. If the layout or the label is missing the result is 0,
    // and the comparisons below fail.
    const float layoutSize = [] {
        auto loaded = eng::ui::LayoutReader::getInstance()->load("ui/UIMain/sng_game_baseinfo.ExportJson");
        auto row = loaded ? eng::ui::findWidget(loaded->root, "item_1") : nullptr;
        auto label = row ? eng::ui::findWidget<eng::ui::Text>(row, "Label_reward") : nullptr;
        return label ? label->getFontSize() : 0.0f;
    }();
    // The amount is cut and not rounded: 9999999999999999 is just under 10000 trillion, and
    // rounding to one decimal would print 10000.0T.
    EXPECT_EQ(longPrize->getString(), "9999.9T");
    EXPECT_LE(longPrize->getContentSize().width, fits);
    EXPECT_LT(longPrize->getFontSize(), layoutSize);
    // One size larger must no longer fit, which proves that the shrinking stopped at the first
    // size that did. This changes the label, so it has to come after the other checks on it.
    longPrize->setFontSize(longPrize->getFontSize() + 1);
    EXPECT_GT(longPrize->getContentSize().width, fits) << "shrunk no further than it had to";
    EXPECT_EQ(shortPrize->getFontSize(), layoutSize) << "a prize that fits keeps its size";
}

TEST_F(SngDialogsTest, TheEntryLineIsTheRoomsTwoFees) {
    struct Case {
        const char* fees;
        std::string line;
    };
    // A service fee of 0 drops the plus sign, and two zeros read as Free. A service fee without an
    // entry fee keeps its leading 0, as in 0+50, and fees missing from the push count as zeros.
    const Case cases[] = {
        {"entry_fee: 1000 serve_fee: 100", "1000+100"}, {"entry_fee: 1000 serve_fee: 0", "1000"},
        {"entry_fee: 0 serve_fee: 0", "Free"},          {"", "Free"},
        {"entry_fee: 0 serve_fee: 50", "0+50"},
    };
    for (const Case& c : cases) {
        // Entering again on the same table is enough to bring in the new fees, so no case needs a
        // fresh fixture.
        enterSix("first_gold: 5000", 0, "", c.fees);
        // The line is computed from the desk alone, so neither a dialog nor a stored reply is
        // needed.
        EXPECT_EQ(GameInfoSNG::entryFeeLine(desk().get()), c.line) << c.fees;
    }
}

TEST_F(SngDialogsTest, HandRankingsAndSettingsOpenAndCloseUnderTheirNames) {
    enterSix();
    open("handranks");
    ASSERT_TRUE(dialog<HandRanks>("handranks"));
    EXPECT_EQ(textOf("handranks", "lbl_title"), "Hand Rankings");
    EXPECT_EQ(picture("handranks", "img_card_type"), "ui/dialog/img_game_explain_card_type.png");
    snapshot("sng_handranks");
    tapAt({375, 1320});
    EXPECT_FALSE(dialog("handranks"));

    open("settingsng");
    auto settings = dialog<DialogSettingSNG>("settingsng");
    ASSERT_TRUE(settings) << dump();
    tap(*widget("settingsng", "btn_cancel"));
    EXPECT_FALSE(dialog("settingsng")) << "it closes under its own name";
    // The lookup by name would miss a dialog left open under another name; the empty list rules
    // that out too.
    EXPECT_TRUE(dialogs()->openDialogs().empty());
}

// ---- the result dialog ------------------------------------------------------------------------------

struct SettleCase {
    const char* name;
    std::string prizes;
    int rank;
    SngSettle::Outcome outcome;
    // The texts here and the picture and font names below are keys. The test resolves them through
    // the language table and the resources, so the cases hold neither wording nor paths.
    const char* message;
    const char* cup;
    const char* suffix;  // empty: the emblem, no number
    const char* font;
};

TEST_F(SngDialogsTest, TheResultShowsThePlaceByWhatThePlacesPay) {
    const std::string three = "first_gold: 5000 second_gold: 3000 third_gold: 1000";
    // The bubble is the first place that pays nothing, one past the number of prizes above 0.
    // Prizes of 5000, 3000 and 1000 pay three places, so fourth is the bubble and fifth is simply
    // out; 700, 300 and 0 pay two, so third is the bubble. With no prize at all even first place
    // is the bubble and not the champion.
    const SettleCase cases[] = {
        {"the champion", three, 1, SngSettle::Outcome::Champion, "sng_settle_win_1", "sng_settle_win", "", ""},
        {"second, paid", three, 2, SngSettle::Outcome::Paid, "sng_settle_win_2", "sng_settle_win", "settle_nd_win",
         "settle_font_win"},
        {"third, paid", three, 3, SngSettle::Outcome::Paid, "sng_settle_win_3", "sng_settle_win", "settle_rd_win",
         "settle_font_win"},
        {"fourth of three paid: the bubble", three, 4, SngSettle::Outcome::Bubble, "sng_settle_bubble",
         "sng_settle_lose", "settle_th_lose", "settle_font_lose"},
        {"fifth of three paid", three, 5, SngSettle::Outcome::Out, "sng_settle_lose", "sng_settle_lose",
         "settle_th_lose", "settle_font_lose"},
        {"a room without prizes: first is the bubble", "first_gold: 0", 1, SngSettle::Outcome::Bubble,
         "sng_settle_bubble", "sng_settle_lose", "settle_st_lose", "settle_font_lose"},
        {"two paid, third is the bubble", "first_gold: 700 second_gold: 300 third_gold: 0", 3,
         SngSettle::Outcome::Bubble, "sng_settle_bubble", "sng_settle_lose", "settle_rd_lose", "settle_font_lose"},
        {"two paid, second is paid", "first_gold: 700 second_gold: 300", 2, SngSettle::Outcome::Paid,
         "sng_settle_win_2", "sng_settle_win", "settle_nd_win", "settle_font_win"},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        enterSix(c.prizes);
        open("sng_settle", SngSettleData{c.rank});
        auto settle = dialog<SngSettle>("sng_settle");
        ASSERT_TRUE(settle) << dump();
        EXPECT_EQ(settle->outcome(), c.outcome);
        EXPECT_EQ(textOf("sng_settle", "lbl_desc"), text(c.message));
        EXPECT_EQ(widget<eng::ui::Text>("sng_settle", "lbl_desc")->getTextColor(), eng::Color4B(169, 180, 186, 255));
        // An unknown resource gives "?" and a missing widget gives "(none)"; the two markers
        // differ, so two failures cannot pass as a match.
        EXPECT_EQ(picture("sng_settle", "img_cup"), rt->gameRes->get(c.cup).value_or("?"));
        // An empty suffix marks the champion's case, where the emblem takes the place of both
        // number and suffix. Exactly one of the two displays must be visible.
        const bool champion = std::string(c.suffix).empty();
        EXPECT_EQ(visible("sng_settle", "img_rank"), champion);
        EXPECT_EQ(visible("sng_settle", "suffix"), !champion);
        EXPECT_EQ(settle->placeNumber()->isVisible(), !champion);
        if (!champion) {
            EXPECT_EQ(picture("sng_settle", "suffix"), rt->gameRes->get(c.suffix).value_or("?"));
            EXPECT_EQ(settle->placeNumber()->getString(), std::to_string(c.rank));
            EXPECT_EQ(settle->placeNumber()->getFntFile(), rt->gameRes->get(c.font).value_or("?"));
            // The string alone would be right even with a font that lacks the digit, so the drawn
            // glyphs are counted as well.
            EXPECT_EQ(settle->placeNumber()->getGlyphCount(), 1) << "the font draws the digit";
        }
        // Closing everything makes the next case build its dialog from the newly entered prizes.
        rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"all"});
    }
}

// The number and the suffix make one line, centred on its holder and standing on the suffix's foot.
TEST_F(SngDialogsTest, ThePlaceAndItsSuffixAreOneCentredLine) {
    enterSix();
    open("sng_settle", SngSettleData{5});
    auto settle = dialog<SngSettle>("sng_settle");
    ASSERT_TRUE(settle);
    auto number = settle->placeNumber();
    auto suffix = widget("sng_settle", "suffix");
    auto holder = widget("sng_settle", "content_bg");
    // The suffix has to be a direct child of the holder, since its position is compared with the
    // holder's width below.
    ASSERT_EQ(suffix->getParent(), holder.get());
    // A node's position is that of its anchor, so the left edge is x minus the anchor's share of
    // the width.
    const float numberLeft = number->getPositionX() - number->getAnchorPoint().x * number->getContentSize().width;
    const float numberRight = numberLeft + number->getContentSize().width;
    const float suffixLeft = suffix->getPositionX() - suffix->getAnchorPoint().x * suffix->getContentSize().width;
    const float suffixRight = suffixLeft + suffix->getContentSize().width;
    EXPECT_GT(number->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(numberRight, suffixLeft) << "the suffix right behind the number";
    // Equal margins mean that the left edge and the right edge add up to the holder's width: in a
    // holder 400 wide, a line from 150 to 250 gives 150 + 250 = 400.
    EXPECT_FLOAT_EQ(numberLeft + suffixRight, holder->getContentSize().width) << "centred on the holder";
    EXPECT_FLOAT_EQ(number->getPositionY() - number->getAnchorPoint().y * number->getContentSize().height,
                    suffix->getPositionY() - suffix->getAnchorPoint().y * suffix->getContentSize().height);
}

TEST_F(SngDialogsTest, TheChampionOfAnEndedContestHasOnlyTheConfirmButtonWhichLeaves) {
    enterSix("first_gold: 5000 second_gold: 3000 third_gold: 1000", 5);
    ASSERT_TRUE(sng()->isMatchGameOver());
    open("sng_settle", SngSettleData{1});
    ASSERT_TRUE(dialog<SngSettle>("sng_settle"));
    EXPECT_TRUE(visible("sng_settle", "btn_comfirm"));
    EXPECT_FALSE(visible("sng_settle", "btn_cancel"));
    EXPECT_FALSE(visible("sng_settle", "btn_ok"));
    EXPECT_EQ(shownText(*widget("sng_settle", "btn_comfirm")), "Confirm");
    snapshot("sng_settle_champion");

    tapAt({375, 1320});
    EXPECT_TRUE(dialog("sng_settle")) << "modal: a tap beside it does nothing";
    tap(*widget("sng_settle", "btn_comfirm"));
    EXPECT_FALSE(dialog("sng_settle"));
    EXPECT_TRUE(desk()->getIsSelfExit()) << "I leave by choice";
    // This has to stop the test on failure, because the answer below needs a pending exit request.
    ASSERT_EQ(net->count(CMD::EXIT), 1u) << "the exit request goes out";
    // The fake link replies only when told to, so the host's notice can be checked after the
    // server has agreed to the exit.
    net->answer(CMD::EXIT, 0, "is_contest_over: 1");
    advance(0.5);
    EXPECT_FALSE(hostNoticesNamed("notifyVokExit").empty()) << "and the host is told";
}

TEST_F(SngDialogsTest, FifthPlaceWhileTheContestGoesOnOffersLeaveAndStay) {
    // One player out leaves the contest running, and that is what brings up the two buttons in
    // place of the single one.
    enterSix("first_gold: 5000 second_gold: 3000 third_gold: 1000", 1);
    ASSERT_FALSE(sng()->isMatchGameOver());
    open("sng_settle", SngSettleData{5});
    ASSERT_TRUE(dialog<SngSettle>("sng_settle"));
    EXPECT_FALSE(visible("sng_settle", "btn_comfirm"));
    EXPECT_EQ(shownText(*widget("sng_settle", "btn_cancel")), "Leave");
    EXPECT_EQ(shownText(*widget("sng_settle", "btn_ok")), "Stay");
    snapshot("sng_settle_fifth");

    tap(*widget("sng_settle", "btn_ok"));
    EXPECT_FALSE(dialog("sng_settle")) << "Stay closes it";
    EXPECT_EQ(net->count(CMD::EXIT), 0u) << "and I keep watching";
    EXPECT_FALSE(desk()->getIsSelfExit());

    // Stay has closed the dialog, so it is opened again for the other button. The single exit
    // request counted at the end therefore belongs to Leave.
    open("sng_settle", SngSettleData{5});
    tap(*widget("sng_settle", "btn_cancel"));
    EXPECT_FALSE(dialog("sng_settle"));
    EXPECT_EQ(net->count(CMD::EXIT), 1u) << "Leave sends the exit";
}

TEST_F(SngDialogsTest, AResultWithoutAPlaceShowsNoNumber) {
    enterSix();
    // No data is passed, so the dialog knows no place: it falls back to the plain losing text and
    // shows neither emblem nor number.
    open("sng_settle");
    auto settle = dialog<SngSettle>("sng_settle");
    ASSERT_TRUE(settle);
    EXPECT_TRUE(settle->isModal()) << "a result is modal even when the opener says nothing";
    EXPECT_FALSE(settle->placeNumber()->isVisible());
    EXPECT_FALSE(visible("sng_settle", "suffix"));
    EXPECT_FALSE(visible("sng_settle", "img_rank"));
    EXPECT_EQ(textOf("sng_settle", "lbl_desc"), text("sng_settle_lose"));
}

// ---- in Indonesian ------------------------------------------------------------------------------

class SngDialogsIdTest : public SngDialogsTest {
protected:
    // The language has to be set in the constructor, which runs before SetUp builds the table.
    SngDialogsIdTest() { hostChanges = {{"language", "id"}}; }
    // Horizontal edges follow from the anchor: a node at x 100 with anchor 0.5 and width 40
    // reaches from 80 to 120.
    static float leftOf(const eng::Node& n) {
        return n.getPositionX() - n.getAnchorPoint().x * n.getContentSize().width;
    }
    static float rightOf(const eng::Node& n) { return leftOf(n) + n.getContentSize().width; }
};

// The longer Indonesian captions still leave room for their values, and the result's words fit
// its buttons; with RAROV_SNAPSHOT_DIR set the screens go there as PNGs.
TEST_F(SngDialogsIdTest, CaptionsAndValuesDoNotRunIntoEachOther) {
    enterSix();
    storeInfo(
        "name: 'Sunday Turbo Sit and Go' playing_player_num: 5 signed_up_player_num: 9 init_chips: 15000 "
        "raise_interval: 300 desk_num: 2 desk_player_number: 9 cur_desk_num: 1 total_pool: 90000 "
        "winners_num: 3 rank_list { rank: 1 reward: 50000 } rank_list { rank: 2 reward: 30000 }");
    open("gameinfosng");
    ASSERT_TRUE(dialog<GameInfoSNG>("gameinfosng"));
    EXPECT_EQ(textOf("gameinfosng", "lbl_onedesk"), text("sng_game_onedesk_peonums_txt"));
    // Each pair names a caption and the value to its right. The last two belong to the prize page
    // and are measured while that page is still hidden, because hiding it does not move its
    // widgets.
    const std::pair<const char*, const char*> rows[] = {
        {"lbl_gamename", "lbl_writename"},      {"lbl_peonums", "lbl_writenums"},
        {"lbl_signup", "lbl_signtext"},         {"lbl_jifenpai", "lbl_jifenpaitext"},
        {"lbl_blindtime", "lbl_blindtimetext"}, {"lbl_curentdesk", "lbl_curentdesktext"},
        {"lbl_onedesk", "lbl_onedesknum"},      {"lbl_currentblindlevel", "lbl_blindleveltext"},
        {"lbl_desknum", "lbl_desknum_text"},    {"lbl_gps", "lbl_gpstext"},
        {"lbl_total_reward", "lbl_rewardnum"},  {"lbl_money", "lbl_moneynums"},
    };
    for (const auto& [caption, value] : rows)
        EXPECT_LT(rightOf(*widget("gameinfosng", caption)) + 10, leftOf(*widget("gameinfosng", value))) << caption;
    snapshot("sng_gameinfo_info_id");
    tap(*widget("gameinfosng", "btn_reward"));
    snapshot("sng_gameinfo_prizes_id");
    rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"all"});

    // Fourth place with three paid places is the bubble, and with nobody knocked out yet the
    // contest is still going on.
    open("sng_settle", SngSettleData{4});
    ASSERT_TRUE(dialog<SngSettle>("sng_settle"));
    EXPECT_EQ(textOf("sng_settle", "lbl_desc"), text("sng_settle_bubble"));
    // All three captions are measured whether their button is showing or not, since one dialog
    // never shows the single button together with the other two.
    for (const char* name : {"btn_cancel", "btn_ok", "btn_comfirm"}) {
        auto button = widget<eng::ui::Button>("sng_settle", name);
        auto title = button->getTitleRenderer();
        ASSERT_TRUE(title) << name;
        EXPECT_LT(title->getContentSize().width, button->getContentSize().width) << name;
    }
    snapshot("sng_settle_bubble_id");
}

}  // namespace
}  // namespace rarov::test
