/*
 * Builds one notice of the all-in decision out of a layout that holds every variant. init loads
 * the layout, hides its eight groups and both players' heads, and lets the record's type pick one
 * create method, which shows its own group and fills it. Those methods share row for a line of
 * labels, fillHead for a player and addRichLine for formatted text, and take their values from the
 * record or from the desk's cache. The waiting notice alone registers a tap, which swaps it for a
 * copy of the leader's panel when it has the name of one. Later ticks change only the time label.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskTips.h"

#include <algorithm>
#include "cache/desk/Desk.h"

#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "framework/Functions.h"
#include "framework/TextFormat.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// init moves the panel by the ratio of the visible height to this one.
constexpr float kDesignHeight = 1334;
constexpr const char* kGroups[] = {"tip1", "tip2", "tip3", "tip4", "tip5", "tip6", "tip7", "tip8"};

// Without a desk or an offer this answers an empty record, so callers read its fields without a
// null check and fall back field by field.
cache::RiskNormalInfoPtr offerNow() {
    auto desk = table::desk();
    auto info = desk ? desk->getRiskNormalInfo() : nullptr;
    return info ? info : std::make_shared<cache::RiskNormalInfo>();
}

}  // namespace

// Null when the layout is not loaded, when the name is not found, or when the node found is not a
// widget.
std::shared_ptr<eng::ui::Widget> RiskTips::widgetNamed(const std::string& name) const {
    return gui ? std::dynamic_pointer_cast<eng::ui::Widget>(gui->findDescendantByName(name)) : nullptr;
}

// The search starts at the group's own node, so a name used in several groups gives the label of
// this one.
std::shared_ptr<eng::ui::Widget> RiskTips::inGroup(const std::string& group, const std::string& name) const {
    auto g = widgetNamed(group);
    return g ? std::dynamic_pointer_cast<eng::ui::Widget>(g->findDescendantByName(name)) : nullptr;
}

eng::ErrorOr<void> RiskTips::init() {
    // A record without a type is treated as the waiting notice.
    _kind = params.type.value_or(RC::MAIN);
    ENG_TRY(gui, table::loadLayout("risk_TipsJson"));
    guiFile = table::resPath("risk_TipsJson");
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY(panel_tips, refs.need("panel_tips"));
    ENG_TRY(lbl_time, refs.need<eng::ui::Text>("lbl_time"));
    // The arrow and the head widgets are used below without a null check, so their names have to
    // stay in this list.
    ENG_TRY_VOID(refs.needAll({"tip1", "tip2", "tip3", "tip4", "tip5", "tip6", "tip7", "tip8", "img_myhead",
                               "lbl_mynick", "img_otherhead", "lbl_othernick", "img_narow", "dialog_bg_9scale"}));
    gui->setTouchEnabled(false);
    addChild(gui);
    const float winHeight = eng::Director::getInstance()->getVisibleSize().height;
    // Keeps the panel at the same relative height: a y of 667 becomes 812 when the visible height
    // is 1624 (667 x 1624 / 1334). A height of 0 leaves the layout's position.
    if (winHeight > 0) panel_tips->setPositionY(panel_tips->getPositionY() * winHeight / kDesignHeight);
    // Hiding comes before the switch because the create methods only switch on what their own kind
    // needs.
    for (const char* g : kGroups)
        if (auto w = refs.find(g)) w->setVisible(false);
    for (const char* n : {"img_myhead", "lbl_mynick", "img_otherhead", "lbl_othernick", "img_narow"})
        refs.find(n)->setVisible(false);

    switch (_kind) {
    case RC::MAIN: createHeadTips(); break;
    case RC::NOTIME: createBuyInsuranceTips(); break;
    case RC::PEIFU: createInsuranceResultTips(); break;
    case RC::POROCOL: createProtolTips(); break;
    case RC::MULTICARD_TIP: createMutipleCardTips(); break;
    case RC::MULTICARD_BILL: createMutipleResultTips(); break;
    default: break;
    }
    // The arrow follows the table style.
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = refs.find("img_narow");
    style.res_key = StyleKey(std::string("img_narow"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    return {};
}

// Answers null for a missing group; callers that use the result check it first.
std::shared_ptr<eng::ui::Widget> RiskTips::showGroup(const std::string& name) {
    auto g = widgetNamed(name);
    if (g) g->setVisible(true);
    return g;
}

// Each call lays out one line and starts again at the left gap, so labels that belong on one line
// must be passed together. Labels of 50 and 30 wide go to x = 2 and x = 54, and a third would
// follow at 86. A name missing from the group is skipped and takes up no room.
void RiskTips::row(const std::string& group, const std::vector<std::pair<std::string, std::string>>& labels,
                   std::optional<float> fontSize) {
    float x = kRowGap;
    for (const auto& [name, text] : labels) {
        auto t = std::dynamic_pointer_cast<eng::ui::Text>(inGroup(group, name));
        if (!t) continue;
        if (fontSize) t->setFontSize(*fontSize);
        t->setString(text);
        t->setVisible(true);
        t->setAnchorPoint({0, 0.5f});
        t->setPositionX(x);
        // The width is read only after the font size and the text are set, since both change it
        // and the next label's place depends on it.
        x += t->getContentSize().width + kRowGap;
    }
}

void RiskTips::fillLeader() {
    const auto info = offerNow();
    fillHead("img_myhead", "lbl_mynick", info->ahead_mynick, info->ahead_portrait, info->ahead_sex);
}

// Shows both widgets first and fills them second, so a player with missing data still appears with
// whatever the layout holds.
void RiskTips::fillHead(const std::string& headName, const std::string& nickName,
                        const std::optional<std::string>& nickText, const std::optional<std::string>& portrait,
                        std::optional<int> sex, bool needAll) {
    auto head = widgetNamed(headName);
    auto nick = std::dynamic_pointer_cast<eng::ui::Text>(widgetNamed(nickName));
    if (head) head->setVisible(true);
    if (nick) nick->setVisible(true);
    // With needAll one missing value stops the whole fill, so a new nick is never paired with the
    // layout's old portrait or the reverse.
    if (needAll && (!portrait || !nickText || !sex)) return;
    if (nick && nickText) nick->setString(Util::getMyInputStr(*nickText, kNickWidth));
    // Either the portrait or the sex is enough to refresh the head; both are handed on as they
    // are, unset or not.
    if (head && (portrait || sex)) {
        UserHeadOptions o;
        o.url = true;
        o.circle = true;
        o.add = true;
        o.scale = kHeadWidth;
        Util::updateUserHead(head.get(), portrait, sex, o);
    }
}

// The waiting notice: lbltype decides both the sentence and the panel a tap may open. "main" has a
// sentence but no panel, and an unknown or missing lbltype has neither and shows just the seconds.
void RiskTips::createHeadTips() {
    auto group = showGroup("tip1");
    if (group) group->setTouchEnabled(false);
    auto bg = widgetNamed("dialog_bg_9scale");
    if (bg) {
        // The listener holds the notice weakly, so the button inside the notice's own layout does
        // not keep the notice alive.
        std::weak_ptr<RiskTips> weak = std::static_pointer_cast<RiskTips>(shared_from_this());
        addButtonEvent(bg.get(), [weak](eng::ui::Widget*) {
            if (auto self = weak.lock()) self->tapped();
        });
    }
    if (auto head = widgetNamed("img_myhead")) head->setVisible(true);
    if (auto nick = widgetNamed("lbl_mynick")) nick->setVisible(true);
    const std::string what = params.lbltype.value_or("");
    std::string key;
    if (what == "main") {
        key = "risk_waittingchoserisktype";
    } else if (what == "insurance") {
        key = "risk_waittingbuyinsurance";
        _copyName = RC::RiskBuyInsurance;
    } else if (what == "multicard") {
        key = "risk_multiplecard_selecting";
        _copyName = RC::RiskMultipleCard;
    }
    // A copy this table cannot open yet is not offered.
    if (auto h = host(); !_copyName.empty() && (!h || !h->hasLayerClass(_copyName))) _copyName.clear();
    // The arrow tells the player that a tap does something, so it follows opensCopy, after an
    // unavailable panel's name has been cleared.
    if (auto arrow = widgetNamed("img_narow")) arrow->setVisible(opensCopy());
    // The record's own remaining time wins, then the offer's delay, then the default.
    const int seconds = params.leftTime.value_or(offerNow()->delay_time.value_or(RC::DEFAULTTIME));
    if (key.empty()) {
        lbl_time->setString(std::to_string(seconds) + "s");
        return;
    }
    fillLeader();
    // The countdown is the last label of the row, so its width shifts no other label.
    row("tip1", {{"lbl_waitbuy", table::text(key)}, {"lbl_time", std::to_string(seconds) + "s"}});
}

// Closes the risk layers first and opens the copy second. The copy's parameters are complete
// before the first dispatch and nothing of this object is read after it, because the removal may
// concern this very notice.
void RiskTips::tapped() {
    if (!opensCopy()) return;
    RiskLayerParams copy;
    copy.name = _copyName;
    copy.isClick = true;
    copy.isInVisible = true;
    GameEvent& bus = table::bus();
    bus.dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
    bus.dispatch<ET::SHOW_RISKCONTROLE_LAYER>(copy);
}

void RiskTips::chanageTimeLabel(std::optional<int> seconds, bool) {
    // An unset time keeps the text already shown; the label itself is null until init has found
    // it.
    if (!seconds || !lbl_time) return;
    lbl_time->setString(std::to_string(*seconds) + "s");
}

void RiskTips::timeOutHandler() { closeSelf(); }

void RiskTips::createBuyInsuranceTips() {
    showGroup("tip2");
    fillLeader();
    auto desk = table::desk();
    auto bought = desk ? desk->getBuyInsuranceInfo() : nullptr;
    // Without a cached purchase the group and the leader stay visible with the layout's own texts.
    if (!bought) return;
    // Three calls give three lines: the number of outs bought, the premium paid and the payout,
    // each starting at the left gap.
    row("tip2", {{"lbl_buy4", table::text("buy4")},
                 {"lbl_numouts", std::to_string(bought->buy_cards.size())},
                 {"lbl_buy2", table::text("buy2")}});
    row("tip2", {{"lbl_buy1", table::text("buy1")}, {"lbl_baofei1", Util::getFormatNumber(bought->order_gold)}});
    row("tip2", {{"lbl_buy3", table::text("buy3")}, {"lbl_baofei2", Util::getFormatNumber(bought->payout_money64)}});
}

// Picks one of three groups from the claim and the deducted premium. With type 1, a claim of 500
// and no deduction goes to tip3, a claim of 500 with 50 deducted to tip8 showing 500 and 50, and
// no claim with 50 deducted to tip8 showing the pot and 50. With type 0 or none the deduction is
// ignored: a claim gives tip3, no claim tip7.
void RiskTips::createInsuranceResultTips() {
    fillLeader();
    const std::int64_t claim = params.gold;
    const std::int64_t deduct = params.deductgold;
    if (params.insurancetype.value_or(0) == 0 || (claim > 0 && deduct <= 0)) {
        if (claim > 0) {
            showGroup("tip3");
            row("tip3", {{"lbl_buy1_0", table::text("newrisk_tips_peifu1")}});
            row("tip3",
                {{"lbl_buy1", table::text("newrisk_tips_peifu2")}, {"lbl_baofei2", Util::getFormatNumber(claim)}});
        } else {
            showGroup("tip7");
            row("tip7", {{"lbl_waitbuy_0", table::text("newrisk_tips_lingxian")}}, kSmallFont);
            row("tip7", {{"lbl_waitbuy", table::text("newrisk_tips_kouchu")}}, kSmallFont);
        }
        return;
    }
    showGroup("tip8");
    if (claim > 0) {
        row("tip8",
            {{"lbl_buy2", table::text("risk_insurancelosepeifutxt")}, {"lbl_baofei1", Util::getFormatNumber(claim)}},
            kSmallFont);
    } else {
        row("tip8",
            {{"lbl_buy2", table::text("risk_insurancelosedichitxt")},
             {"lbl_baofei1", Util::getFormatNumber(params.potchips)}},
            kSmallFont);
    }
    // The premium line is common to both outcomes of tip8; only the line before it differs.
    row("tip8",
        {{"lbl_buy1", table::text("risk_insurancegoukubaofeitxt")}, {"lbl_baofei2", Util::getFormatNumber(deduct)}},
        kSmallFont);
}

// ---- the division, the agreed runs and one run's result ---------------------------------------------

void RiskTips::addRichLine(const std::string& group, const std::string& text, eng::Vec2 at, eng::Vec2 anchor) {
    auto g = widgetNamed(group);
    auto rich = Util::createRichText(text, kSmallFont, table::resPath("font1"));
    // A text is added only when both the group and the rich text exist; otherwise the line is left
    // out and the rest of the notice stands.
    if (!g || !rich) return;
    rich->setName(kRichName);
    rich->setAnchorPoint(anchor);
    rich->setPosition(at);
    g->addChild(rich);
}

void RiskTips::createProtolTips() {
    auto group = showGroup("tip4");
    for (const char* n : {"lbl_baofei2", "lbl_buy1", "lbl_buy2"})
        if (auto w = inGroup("tip4", n)) w->setVisible(false);
    const auto info = offerNow();
    auto desk = table::desk();
    auto poll = desk ? desk->getProtocolPollInfo() : nullptr;
    // A share outside 0..100 from the server would make the other side's share negative.
    const int divide = std::clamp(poll ? poll->divide_count.value_or(0) : 0, 0, 100);
    int leaderShare = 0;
    int otherShare = 0;
    // The leader is found by uin, and an entry without one counts as the other side. There is a
    // single widget for that side, so with several such entries a later one overwrites what an
    // earlier one filled.
    for (const auto& player : info->user) {
        if (player.uin && player.uin == info->ahead_uid) {
            fillHead("img_myhead", "lbl_mynick", info->ahead_mynick, info->ahead_portrait, info->ahead_sex);
            leaderShare = divide;
        } else {
            // For this side a partly known player is still filled, with the nick or the head alone
            // if need be.
            fillHead("img_otherhead", "lbl_othernick", player.nick, player.portrait, player.sex, false);
            otherShare = 100 - divide;
        }
    }
    // Shown here as well, for an offer that lists no second player and so never reaches fillHead
    // for that side.
    if (auto head = widgetNamed("img_otherhead")) head->setVisible(true);
    if (auto nick = widgetNamed("lbl_othernick")) nick->setVisible(true);
    if (!group) return;
    // A division of 60 reads "60:40". A side not found in the list keeps 0, so an empty list reads
    // "0:0".
    const std::string ratio = formatText("%d:%d", {leaderShare, otherShare});
    const auto size = group->getContentSize();
    addRichLine("tip4", table::textFormat("newrisk_tips_ratefenchi", {ratio}),
                {size.width / 2, size.height / 2 - kRatioBelow}, {0.5f, 0.5f});
}

// Only English and Indonesian have texts here; in other languages the group appears with the
// leader and the layout's own labels.
void RiskTips::createMutipleCardTips() {
    showGroup("tip5");
    fillLeader();
    const int n = params.multicardcount.value_or(RC::TWOCARD);
    const std::string& lang = table::rt().globals.GAME_LANG;
    std::string first;
    std::string second;
    if (lang == GameConstants::ENGLISH) {
        first = table::textFormat("risk_multiplecard_suc_tip2", {n});
        second = table::textFormat("risk_multiplecard_suc_tip1", {n});
    } else if (lang == GameConstants::INDONESIA) {
        // This language's first text takes the count twice and its second takes none, unlike the
        // English pair.
        first = table::textFormat("risk_multiplecard_suc_tip2", {n, n});
        second = table::text("risk_multiplecard_suc_tip1");
    } else {
        return;
    }
    row("tip5", {{"lbl_content", first}}, kSmallFont);
    row("tip5", {{"lbl_content_1", second}}, kSmallFont);
}

void RiskTips::createMutipleResultTips() {
    showGroup("tip6");
    const int run = params.givecard_count.value_or(1);
    // More than one winner means an equal split, which gets a fixed sentence and no amount; a
    // single or unknown winner count shows the run's gold.
    if (params.winersnum.value_or(0) > 1) {
        row("tip6", {{"lbl_content_1", table::textFormat("risk_multiplecard_bill_tip_givecard_count2", {run})}});
        row("tip6", {{"lbl_content_3", table::text("risk_multiplecard_equal_dichi")}});
        if (auto coin = inGroup("tip6", "lbl_coin")) coin->setVisible(false);
    } else {
        row("tip6", {{"lbl_content_1", table::textFormat("risk_multiplecard_bill_tip_givecard_count1", {run})}});
        for (const char* n : {"lbl_content_3", "lbl_coin"})
            if (auto w = inGroup("tip6", n)) w->setVisible(false);
        // The amount is a rich text placed at a fixed point, so the two plain labels it stands in
        // for are hidden first.
        addRichLine("tip6", table::textFormat("risk_multiplecard_bill_tip_new", {Util::getFormatNumber(params.gold)}),
                    kRunAmountAt, {0, 0.5f});
    }
    // The leader is not filled here: without a winner the layout's head stays.
    fillHead("img_myhead", "lbl_mynick", params.onenick, params.oneportrait, params.onesex);
}

}  // namespace rarov
