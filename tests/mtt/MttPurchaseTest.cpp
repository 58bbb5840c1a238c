// The tournament's rebuy and add-on window opened by name as the table opens it: the one price
// (text, balance panel, OK's choice between buying and the shop), the texts by kind, the
// countdown of an automatic window, the refreshes while open, and what OK and Skip send and what
// their replies do after the window has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/ChipMath.h"
#include "eng/ui/Button.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"
#include "modules/game/mttgame/dialog/MttSettle.h"
#include "modules/game/snggame/dialog/HandRanks.h"
#include "mtt/MttDialogRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
// Most tests enter a table with a given price and contest state, open the window by name, read its
// widgets back by name and tap OK or Skip; two plain tests check the price and ratio arithmetic
// without a table. Balances are set in the user cache before entry, and later changes arrive as
// server pushes. OK and Skip close the window before any reply, so the tests answer the request
// afterwards and look at the table's remaining counts, its pending approval and the toasts.
constexpr const char* kWin = "mtt_purchase";

class MttPurchaseTest : public MttDialogRig {
protected:
    void enter(const std::string& conf, const std::string& contest = "remain_rebuy_times: 2 remain_addon_times: 1",
               const std::string& extra = "") {
        // The starting stack is added only when conf does not name one, so a case can pass
        // init_chips: 0 without the field appearing twice.
        const std::string start = conf.find("init_chips") == std::string::npos ? "init_chips: 1000 " : "";
        mttEnter(table(0), start + "stop_enroll_level: 2 max_rebuy_times: 3 max_addon_times: 1 " + conf,
                 "contest_status: 3 " + contest, extra);
    }
    // The defaults describe a window opened by hand: not automatic, no countdown. The ASSERT ends
    // only this helper, not the test that called it.
    void openWindow(int type, bool isAuto = false, int time = 0) {
        open(kWin, MttPurchaseData{type, isAuto, time});
        ASSERT_TRUE(window()) << dump();
    }
    // Null once the window has closed, so tests use it both to reach the window and to prove that
    // it has gone.
    std::shared_ptr<MTTDialogPurchase> window() const { return dialog<MTTDialogPurchase>(kWin); }
    std::shared_ptr<eng::ui::Button> ok() const { return widget<eng::ui::Button>(kWin, "btn_ok"); }
    std::string okTitle() const { return ok() ? ok()->getTitleText() : "(no OK)"; }
    // A missing button reads as disabled, and so does one that takes touches but is drawn dimmed.
    bool okEnabled() const { return ok() && ok()->isTouchEnabled() && ok()->getOpacity() == 255; }
    // The plain words of a text drawn with coloured runs.
    std::string richText(const char* name) const {
        auto rich = widget<eng::ui::RichText>(kWin, name);
        if (!rich) return "(no " + std::string(name) + ")";
        std::string out;
        // Coloured runs split one sentence into several elements. Joining only the text elements
        // gives back a sentence that can be compared whole.
        for (const auto& e : rich->getElements())
            if (auto t = std::dynamic_pointer_cast<eng::ui::RichElementText>(e)) out += t->getText();
        return out;
    }
    // Dereferences the label unchecked, so call it only while the window is open.
    eng::Color4B ownCoinColour() const { return widget<eng::ui::Text>(kWin, "lbl_own_coin")->getTextColor(); }
    // A key that cannot be formatted turns into "?" plus the key, so a failure message names the
    // missing text.
    std::string fmt(const char* key, std::initializer_list<FormatArg> args) const {
        return rt->gameTxt->format(key, args).value_or(std::string("?") + key);
    }
    // The figure is the new total, not the gain: pushing 200 to a player with 50 shows 200.
    void goldPush(std::int64_t gold) {
        pushMessage(ET::NET_UPDATA_GOLD_EVT, CMD::UPDATA_GOLD_EVT, "EvtUserGoldChange",
                    "gold: " + std::to_string(gold));
    }
    // The property type marks the push as diamonds, and the amount is what remains after the
    // change.
    void diamondPush(std::int64_t diamonds) {
        pushMessage(
            ET::USER_PROP_CHANGE_NOTIFY, CMD::USER_PROP_CHANGE, "EvtUserPropChange",
            "prop_type: " + std::to_string(GC::USER_PROP_TYPE_DIAMOND) + " remain_amount: " + std::to_string(diamonds));
    }
};

TEST(MttPurchasePrice, TheGoldPlusTheServiceRoundedDown) {
    struct Case {
        std::int64_t base;
        double rate;
        std::int64_t price;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The service is a percentage of the base and loses its fraction: 55 at 10 is 55 + 5.5,
    // charged as 60, and 9 at 10 adds 0.9, which drops to nothing. Zero and negative bases come
    // back unchanged, a rate that is not a number adds nothing, and a sum above chips::kMax stops
    // at kMax instead of overflowing.
    for (const Case& c : {Case{55, 10, 60}, Case{100, 0, 100}, Case{99, 1.5, 100}, Case{9, 10, 9}, Case{0, 10, 0},
                          Case{-5, 10, -5}, Case{100, nan, 100}, Case{chips::kMax, 50, chips::kMax}}) {
        SCOPED_TRACE(std::to_string(c.base) + " at " + std::to_string(c.rate));
        EXPECT_EQ(chips::purchasePrice(c.base, c.rate), c.price);
    }
}

TEST(MttPurchaseRatio, ShortWithoutTrailingZerosAndNeverDividingByZero) {
    struct Case {
        std::int64_t amount, of;
        const char* text;
    };
    // At most two decimals are kept and trailing zeros dropped: 1500/1000 gives "1.5", 2000/1000
    // gives "2", 1000/3000 gives "0.33". A starting stack of zero or less gives "--", so no
    // division takes place.
    for (const Case& c : {Case{1500, 1000, "1.5"}, Case{2000, 1000, "2"}, Case{250, 1000, "0.25"},
                          Case{1000, 3000, "0.33"}, Case{0, 1000, "0"}, Case{1500, 0, "--"}, Case{1500, -10, "--"}}) {
        SCOPED_TRACE(std::to_string(c.amount) + "/" + std::to_string(c.of));
        EXPECT_EQ(MTTDialogPurchase::shortRatio(c.amount, c.of), c.text);
    }
}

TEST_F(MttPurchaseTest, TheRegistryAddsTheTournamentNamesOverTheSitAndGoOnes) {
    enter("rebuy_gold: 0");
    // This loop only proves that each name is registered. The two dialogs opened below also show
    // which class is created for the name.
    for (const char* name : {"handranks", "mtt_purchase", "mtt_settle", "gameinfosng", "settingsng", "sng_settle",
                             "othergamer", "simpleTipsDialog", "setting"})
        EXPECT_TRUE(dialogs()->getDialogClass(name)) << name;
    open("handranks");
    EXPECT_TRUE(dialog<HandRanks>("handranks"));
    open("mtt_settle", SngSettleData{4});
    EXPECT_TRUE(dialog<MttSettle>("mtt_settle"));
}

TEST_F(MttPurchaseTest, APaidRebuyShowsThePriceTheServerChargesAndBuys) {
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 55 service_rate: 10 rebuy_cost_type: 1");
    openWindow(GC::MTT_REPURCHASE_TYPE);
    // 55 plus 10 percent is 60.5, rounded down to 60. The sentence, the cost label and OK's choice
    // between buying and the shop must all use this figure, not the bare 55.
    EXPECT_EQ(window()->price(), 60);
    EXPECT_EQ(textOf(kWin, "lbl_title"), "Rebuy");
    EXPECT_EQ(richText("rich_txt"), "Pay 60 to get the starting chips again.");
    EXPECT_FALSE(visible(kWin, "lbl_txt"));
    EXPECT_EQ(textOf(kWin, "lbl_remain_time"), "Rebuys left: 2");
    // The tip names level 2, the last late level. The add-on test expects 3 here, one level later.
    EXPECT_EQ(richText("rich_tips"), fmt("mtt_game_purchase_tips", {2, "Rebuy", "Rebuy"}));
    EXPECT_FALSE(visible(kWin, "lbl_info"));
    EXPECT_TRUE(visible(kWin, "pan_coin"));
    EXPECT_EQ(textOf(kWin, "lbl_name1"), fmt("game_money_now", {""}));
    EXPECT_EQ(textOf(kWin, "lbl_own_coin"), Util::getFormatNumber(std::int64_t{5000}));
    EXPECT_EQ(textOf(kWin, "lbl_use_coin"), "60");
    // This colour means the balance covers the price; a shortfall turns the label red.
    EXPECT_EQ(ownCoinColour(), eng::Color4B(255, 192, 0, 255));
    EXPECT_EQ(okTitle(), "Rebuy");
    EXPECT_TRUE(okEnabled());
    EXPECT_EQ(widget<eng::ui::Button>(kWin, "btn_cancel")->getTitleText(), "Skip Rebuy");
    EXPECT_FALSE(visible(kWin, "panel_touch"));
    snapshot("mtt_purchase_manual");

    tap(*ok());
    advance(0.2);
    EXPECT_FALSE(window()) << "OK closes without waiting for the reply";
    ASSERT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 1u);
    // The body carries only the event id: neither the price nor the kind is sent along, and the
    // kind is told by the command.
    EXPECT_EQ(net->bodies(CMD::CMD_MTT_REBUY_REQ)[0], (nlohmann::json{{"event_id", kEventId}}));
    net->answer(CMD::CMD_MTT_REBUY_REQ, 0, "remain_rebuy_times: 1 exchanged: 1");
    // The count drops from 2 to 1 because the reply says so, after the window has already gone.
    EXPECT_EQ(mtt()->getRemainRebuyTimes(), 1);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), "Rebuy successful!");
}

TEST_F(MttPurchaseTest, ShortOfGoldOpensTheShopUntilATopUpLetsOkBuy) {
    rt->cache->user.gold = 50;
    enter("rebuy_gold: 100 service_rate: 10 rebuy_cost_type: 1");
    // The price is 100 + 10 = 110 against 50 gold. The window is automatic with 20 s, so the visit
    // to the shop and the top-up have to fit into the countdown.
    openWindow(GC::MTT_REPURCHASE_TYPE, true, 20);
    EXPECT_EQ(ownCoinColour(), eng::Color4B(255, 0, 0, 255));
    snapshot("mtt_purchase_low_balance");
    tap(*ok());
    advance(0.2);
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u);
    EXPECT_TRUE(window()) << "the window waits for the top-up";
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 0u);

    // The gold push of the top-up reaches the open window.
    goldPush(200);
    EXPECT_EQ(textOf(kWin, "lbl_own_coin"), "200");
    EXPECT_EQ(ownCoinColour(), eng::Color4B(255, 192, 0, 255));
    EXPECT_EQ(textOf(kWin, "lbl_use_coin"), "110");
    tap(*ok());
    advance(0.2);
    // Still one notice in all: the second tap on OK compared the price with the pushed balance and
    // bought instead of opening the shop again.
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u);
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 1u);
    EXPECT_FALSE(window());
    // A successful reply with exchanged 2 leads to another toast than exchanged 1, which gives the
    // plain success text in the other tests.
    net->answer(CMD::CMD_MTT_REBUY_REQ, 0, "remain_rebuy_times: 1 exchanged: 2");
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), fmt("mtt_purchase_successs_next", {"Rebuy"}));
}

TEST_F(MttPurchaseTest, ADiamondPricedAddOnShowsDiamondsAndTheChipsRatio) {
    // Ample gold beside only 100 diamonds: had the window compared the price with the gold, the
    // label would not be red and OK would buy.
    rt->cache->user.gold = 100000;
    rt->cache->user.diamond_amount = 100;
    enter("addon_gold: 200 service_rate: 5 addon_cost_type: 2 addon_chips: 1500",
          "level { level: 3 } remain_addon_times: 1");
    openWindow(GC::MTT_INCRSPURCHASE_TYPE);
    // 200 plus 5 percent is 210. The ratio in the sentence comes from 1500 add-on chips over the
    // 1000 starting chips that enter() supplies, hence "1.5".
    EXPECT_EQ(window()->price(), 210);
    EXPECT_EQ(window()->balance(), 100) << "the diamonds, not the gold";
    EXPECT_EQ(textOf(kWin, "lbl_title"), "Add-on");
    EXPECT_EQ(richText("rich_txt"), "Pay 210 to get 1.5 times the starting chips.");
    EXPECT_EQ(textOf(kWin, "lbl_remain_time"), "Add-ons left: 1");
    EXPECT_EQ(richText("rich_tips"), fmt("mtt_game_purchase_tips", {3, "Add-on", "Add-on"}));
    EXPECT_EQ(textOf(kWin, "lbl_use_coin"), "210");
    EXPECT_EQ(textOf(kWin, "lbl_own_coin"), "100");
    EXPECT_EQ(ownCoinColour(), eng::Color4B(255, 0, 0, 255));
    tap(*ok());
    advance(0.2);
    EXPECT_EQ(hostNoticesNamed("goShop").size(), 1u);
    // A gold push changes nothing for a diamond price; the diamonds' push does.
    goldPush(999999);
    EXPECT_EQ(textOf(kWin, "lbl_own_coin"), "100");
    // 300 diamonds cover the 210, so the next OK sends the request instead of opening the shop.
    diamondPush(300);
    EXPECT_EQ(textOf(kWin, "lbl_own_coin"), "300");
    tap(*ok());
    advance(0.2);
    ASSERT_EQ(net->count(CMD::CMD_MTT_ADDON_REQ), 1u);
    EXPECT_EQ(net->bodies(CMD::CMD_MTT_ADDON_REQ)[0], (nlohmann::json{{"event_id", kEventId}}));
    net->answer(CMD::CMD_MTT_ADDON_REQ, 0, "remain_addon_times: 0 exchanged: 1");
    EXPECT_EQ(mtt()->getRemainAddonTimes(), 0);
    EXPECT_EQ(toasts.back(), "Add-on successful!");
}

// conf holds the price and the event's kind, info tells whether the information line is expected,
// and main is the full sentence.
struct FreeCase {
    const char* name;
    int type;
    std::string conf;
    bool info;
    const char* main;
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class MttFreePurchaseTest : public MttPurchaseTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(MttFreePurchaseTest, NoBalancePanelAndTheInformationLineOnlyForAPlayersEvent) {
    const FreeCase& c = GetParam();
    rt->cache->user.gold = 0;
    // Both counts are above zero, so OK is enabled for either kind. Level 3 is past the last rebuy
    // level, yet a rebuy window opened by name still works: the menu's level rule does not apply
    // here.
    enter(c.conf + " rebuy_cost_type: 1 addon_cost_type: 1",
          "level { level: 3 } remain_rebuy_times: 1 remain_addon_times: 1", "key_type: 0");
    openWindow(c.type);
    EXPECT_TRUE(window()->isFree());
    EXPECT_FALSE(visible(kWin, "pan_coin"));
    EXPECT_EQ(richText("rich_txt"), c.main);
    EXPECT_EQ(visible(kWin, "lbl_info"), c.info);
    const std::string title = c.type == GC::MTT_REPURCHASE_TYPE ? "Rebuy" : "Add-on";
    if (c.info) {
        EXPECT_EQ(textOf(kWin, "lbl_info"), fmt("mtt_game_purchase_not_money_info", {"coin room", title}));
    }
    // With no gold and a price of 0 nothing is short, so OK must send the request and not open the
    // shop.
    tap(*ok());
    advance(0.2);
    EXPECT_TRUE(hostNoticesNamed("goShop").empty());
    EXPECT_EQ(net->count(c.type == GC::MTT_REPURCHASE_TYPE ? CMD::CMD_MTT_REBUY_REQ : CMD::CMD_MTT_ADDON_REQ), 1u);
}

// The line appears only when is_official is present and 0; with the field absent the event is
// treated like an official one and the line stays hidden. For the add-ons, 2000 chips over 1000
// give "2", and over a starting stack of 0 they give "--".
INSTANTIATE_TEST_SUITE_P(
    Kinds, MttFreePurchaseTest,
    ::testing::Values(FreeCase{"RebuyPlayersEvent", GC::MTT_REPURCHASE_TYPE, "rebuy_gold: 0 is_official: 0", true,
                               "Rebuy for free and get the starting chips again."},
                      FreeCase{"RebuyOfficialEvent", GC::MTT_REPURCHASE_TYPE, "rebuy_gold: 0 is_official: 1", false,
                               "Rebuy for free and get the starting chips again."},
                      FreeCase{"RebuyUnknownEventKind", GC::MTT_REPURCHASE_TYPE, "rebuy_gold: 0", false,
                               "Rebuy for free and get the starting chips again."},
                      FreeCase{"AddOnTwiceTheStart", GC::MTT_INCRSPURCHASE_TYPE,
                               "addon_gold: 0 addon_chips: 2000 is_official: 0", true,
                               "Add on for free and get 2 times the starting chips."},
                      FreeCase{"AddOnWithoutStartingChips", GC::MTT_INCRSPURCHASE_TYPE,
                               "addon_gold: 0 addon_chips: 2000 init_chips: 0 is_official: 1", false,
                               "Add on for free and get -- times the starting chips."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttPurchaseTest, TheAutomaticWindowCountsDownAndClosesWithoutARequest) {
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 100 rebuy_cost_type: 1");
    // Three seconds keep the test short while still showing each value of the countdown on the OK
    // button.
    openWindow(GC::MTT_REPURCHASE_TYPE, true, 3);
    EXPECT_EQ(okTitle(), "Rebuy (3s)");
    EXPECT_TRUE(visible(kWin, "panel_touch"));
    snapshot("mtt_purchase_auto");
    // A tap beside the window is taken by its touch panel: the countdown goes on.
    tapAt({20, 20});
    advance(1.0);
    ASSERT_TRUE(window()) << "a background tap does not close an automatic window";
    EXPECT_EQ(okTitle(), "Rebuy (2s)");
    advance(1.0);
    EXPECT_EQ(okTitle(), "Rebuy (1s)");
    // The steps reach 2.7 s with the window still open and 2.9 s with it closed. The margin is
    // narrow, so changing an earlier advance means checking both ends again.
    advance(0.7);
    EXPECT_TRUE(window());
    advance(0.2);
    EXPECT_FALSE(window()) << "closed at 0";
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 0u) << "nothing is sent when the time runs out";
    // Running out of time is not the same as Skip: Skip sends a cancel, the timeout sends nothing.
    EXPECT_EQ(net->count(CMD::CMD_MTT_CANCEL_REBUY_REQ), 0u);
}

TEST_F(MttPurchaseTest, AWindowOpenedByHandClosesOnABackgroundTap) {
    enter("rebuy_gold: 100 rebuy_cost_type: 1");
    openWindow(GC::MTT_REPURCHASE_TYPE);
    // The same tap that leaves an automatic window open closes this one, because its panel_touch
    // is hidden. As with the timeout, neither a purchase nor a cancel goes out.
    tapAt({20, 20});
    advance(0.2);
    EXPECT_FALSE(window());
    EXPECT_EQ(net->count(CMD::CMD_MTT_REBUY_REQ), 0u);
    EXPECT_EQ(net->count(CMD::CMD_MTT_CANCEL_REBUY_REQ), 0u);
}

TEST_F(MttPurchaseTest, TheRemainingPushRewritesTheLineWithTheTitleAndTheOkState) {
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 100 rebuy_cost_type: 1");
    openWindow(GC::MTT_REPURCHASE_TYPE, true, 30);
    EXPECT_EQ(textOf(kWin, "lbl_remain_time"), "Rebuys left: 2");
    // Each change of the count is paired with the event that makes the open window read it again.
    // The window keeps no count of its own that a test could set.
    mtt()->setRemainRebuyTimes(0);
    rt->zt.event.dispatch<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>();
    EXPECT_EQ(textOf(kWin, "lbl_remain_time"), "Rebuy left: 0");
    // 5000 gold easily covers the price of 100, so it is the count of 0 alone that greys OK.
    // Raising the count to 1 enables it again.
    EXPECT_FALSE(okEnabled());
    EXPECT_EQ(ok()->getOpacity(), MTTDialogPurchase::kDisabledOpacity);
    EXPECT_EQ(okTitle(), "Rebuy (30s)") << "the countdown is not touched";
    mtt()->setRemainRebuyTimes(1);
    rt->zt.event.dispatch<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>();
    EXPECT_TRUE(okEnabled());
    // Skip still works without purchases left.
    mtt()->setRemainRebuyTimes(0);
    rt->zt.event.dispatch<ET::MTT_REBUY_ADDON_REMAIN_UPDATE>();
    tap(*widget(kWin, "btn_cancel"));
    advance(0.2);
    EXPECT_EQ(net->count(CMD::CMD_MTT_CANCEL_REBUY_REQ), 1u);
}

TEST_F(MttPurchaseTest, SkipSendsTheCancelAndClosesAtOnce) {
    // No balance is set up, because Skip does not depend on being able to pay.
    enter("addon_gold: 100 addon_cost_type: 1", "level { level: 3 } remain_addon_times: 1");
    openWindow(GC::MTT_INCRSPURCHASE_TYPE, true, 10);
    EXPECT_EQ(widget<eng::ui::Button>(kWin, "btn_cancel")->getTitleText(), "Skip Add-on");
    tap(*widget(kWin, "btn_cancel"));
    advance(0.2);
    EXPECT_FALSE(window());
    ASSERT_EQ(net->count(CMD::CMD_MTT_CANCEL_REBUY_REQ), 1u) << "one cancel for both kinds";
    // The cancel carries an empty object: not even the event id, and nothing to tell a rebuy from
    // an add-on.
    EXPECT_EQ(net->bodies(CMD::CMD_MTT_CANCEL_REBUY_REQ)[0], nlohmann::json::object());
    EXPECT_EQ(net->count(CMD::CMD_MTT_ADDON_REQ), 0u);
    // The error text must be in the configuration before the reply arrives, as the toast is looked
    // up by the reply's code. The toast also shows that the reply is handled after the window has
    // closed.
    rt->cache->Config._errorMsg[8615] = "Nothing to skip";
    net->answer(CMD::CMD_MTT_CANCEL_REBUY_REQ, 8615);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), "Nothing to skip");
    // The window's refresh events went with it.
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::MTT_REBUY_ADDON_REMAIN_UPDATE));
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::MTT_REBUY_ADDON_CHARGE_UPDATE));
}

TEST_F(MttPurchaseTest, ARefusedPurchaseToastsItsErrorAndKeepsTheCounts) {
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 100 rebuy_cost_type: 1");
    openWindow(GC::MTT_REPURCHASE_TYPE);
    tap(*ok());
    advance(0.2);
    rt->cache->Config._errorMsg[8605] = "Rebuys are closed";
    net->answer(CMD::CMD_MTT_REBUY_REQ, 8605);
    // Still the 2 from entry: sending the request does not lower the count, only a successful
    // reply does.
    EXPECT_EQ(mtt()->getRemainRebuyTimes(), 2);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), "Rebuys are closed");
}

struct AuthCase {
    const char* name;
    std::string extra;
    bool toast;
};
void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.name; }

class MttPurchaseAuthTest : public MttPurchaseTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(MttPurchaseAuthTest, NoSuccessToastWhileAManagerMustApprove) {
    const AuthCase& c = GetParam();
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 100 rebuy_cost_type: 1", "remain_rebuy_times: 2", c.extra);
    openWindow(GC::MTT_REPURCHASE_TYPE);
    tap(*ok());
    advance(0.2);
    // Toasts are counted before the reply, so an earlier one cannot pass for the success toast.
    // The case without a toast must leave the rebuy marked as awaiting approval instead, and the
    // other cases must leave no such mark.
    const std::size_t before = toasts.size();
    net->answer(CMD::CMD_MTT_REBUY_REQ, 0, "remain_rebuy_times: 1 exchanged: 1");
    EXPECT_EQ(mtt()->getRemainRebuyTimes(), 1) << "the count is taken either way";
    EXPECT_EQ(toasts.size() > before, c.toast);
    // Awaiting approval keeps me at the table until the next entry.
    EXPECT_EQ(mtt()->getAuthingType() == GC::MTT_REPURCHASE_AUTH_TYPE, !c.toast);
}

INSTANTIATE_TEST_SUITE_P(Tables, MttPurchaseAuthTest,
                         ::testing::Values(AuthCase{"NoApprovalNeeded", "", true},
                                           AuthCase{"ApprovalNeeded", "need_buyin_authority: 1", false},
                                           AuthCase{"ApprovalNeededButIAmAManager",
                                                    "need_buyin_authority: 1 manager_ids: " + std::to_string(kRigUin),
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MttPurchaseTest, AReplyForAnotherTableIsDropped) {
    rt->cache->user.gold = 5000;
    enter("rebuy_gold: 100 rebuy_cost_type: 1");
    openWindow(GC::MTT_REPURCHASE_TYPE);
    tap(*ok());
    advance(0.2);
    // A table move makes a new desk before the reply comes.
    manager().gameEntry.reset();
    ASSERT_TRUE(manager().createGameModule(50));
    // The new desk starts with 3 rebuys while the late reply says 0. Staying at 3 shows that the
    // reply belongs to the desk that sent the request and is not applied to whichever desk is
    // current.
    enter("rebuy_gold: 100 rebuy_cost_type: 1", "remain_rebuy_times: 3");
    net->answer(CMD::CMD_MTT_REBUY_REQ, 0, "remain_rebuy_times: 0 exchanged: 1");
    EXPECT_EQ(mtt()->getRemainRebuyTimes(), 3);
}

// ---- in Indonesian ------------------------------------------------------------------------------

class MttPurchaseIdTest : public MttPurchaseTest {
protected:
    // GoogleTest runs the constructor before SetUp, so the language is already chosen when the rig
    // starts.
    MttPurchaseIdTest() { hostChanges = {{"language", "id"}}; }
};

// The longer Indonesian words still fit the buttons, the countdown included, and the texts stay
// inside the window; with RAROV_SNAPSHOT_DIR set the screen goes there as a PNG.
TEST_F(MttPurchaseIdTest, TheWordsFitTheButtonsAndTheWindow) {
    rt->cache->user.diamond_amount = 100;
    // The large amount makes the sentence long: 200000 plus 5 percent is 210000.
    enter("addon_gold: 200000 service_rate: 5 addon_cost_type: 2 addon_chips: 1500",
          "level { level: 3 } remain_addon_times: 1");
    // 120 seconds give a three-digit countdown, which makes OK's title wider than a short
    // countdown would.
    openWindow(GC::MTT_INCRSPURCHASE_TYPE, true, 120);
    for (const char* name : {"btn_cancel", "btn_ok"}) {
        auto button = widget<eng::ui::Button>(kWin, name);
        auto title = button->getTitleRenderer();
        ASSERT_TRUE(title) << name;
        // The rendered title is measured, not the button's own box, which would keep its size
        // however long the words grew.
        EXPECT_LT(title->getContentSize().width, button->getContentSize().width) << name;
    }
    auto content = widget(kWin, "panel_content");
    for (const char* name : {"rich_txt", "rich_tips"}) {
        auto rich = widget<eng::ui::RichText>(kWin, name);
        // The position is that of the anchor point, so the part of the height above the anchor is
        // added to reach the top edge: at y 200 with anchor 0.5 and height 100 the top is 250.
        const float top = rich->getPositionY() + (1 - rich->getAnchorPoint().y) * rich->getContentSize().height;
        // The text runs down from the top by its real height, which can exceed the box. Measuring
        // from the box's own lower edge would miss words that spill below it.
        const float bottom = top - rich->getRealSize().height;
        EXPECT_LE(rich->getRealSize().width, rich->getContentSize().width) << name;
        EXPECT_GT(bottom, 0) << name;
        EXPECT_LT(top, content->getContentSize().height) << name;
    }
    snapshot("mtt_purchase_auto_id");
}

}  // namespace
}  // namespace rarov::test
