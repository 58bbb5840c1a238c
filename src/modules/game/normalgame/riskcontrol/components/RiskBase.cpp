/*
 * Builds what the decision panels share and keeps it current: the texts, cards and hands of the
 * desk's offer, the countdown label and the paid delay. init fixes the order: the subclass's
 * initUI loads the layout and finds the widgets, then come texts, data and events, then the
 * relayed selection where a panel wants it, and the style last. offer() asks the desk anew at each
 * call and gives an empty record instead of null, so absent fields fall back to defaults. Widgets
 * that were not found are passed over.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskBase.h"

#include <algorithm>
#include <cmath>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/ListView.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace RC = RiskConstant;
namespace GC = GameConstants;

namespace {

// What the panels draw of the server's lists, at most: a deck's cards, a full table's players.
constexpr std::size_t kMaxCards = 52;
constexpr std::size_t kMaxBoard = 5;
constexpr std::size_t kMaxPlayers = 9;
// The grid of outs: eight columns, with x running from 60 to 550 in steps of 70.
constexpr int kPerRow = 8;
constexpr float kRowHeight = 110;
constexpr float kColumnGap = 70;
constexpr float kFirstColumn = 60;

std::shared_ptr<eng::ui::Text> label(const std::string& text, float size, eng::Color3B color) {
    auto t = eng::ui::Text::create(text, table::resPath("font1"), size);
    t->setTextColor(eng::Color4B{color.r, color.g, color.b, 255});
    return t;
}

}  // namespace

// True at 8 and at 4, 3, 2 and 1; the seconds from 7 to 5, and 0, stay silent.
bool RiskBase::isAlarmSecond(int seconds) { return seconds == 8 || (seconds >= 1 && seconds <= 4); }

eng::ErrorOr<void> RiskBase::init() {
    // Set first, because initData reads it for the first countdown text.
    leftTime = params.leftTime.value_or(0);
    // The only step that can fail. Its error ends the build here, and RiskView then logs it and
    // opens nothing.
    ENG_TRY_VOID(initUI());
    initLocalUITxt();
    initData();
    initEvent();
    // Comes after initData, since applying a relay needs the cards and figures made there.
    if (appliesRelayAtBuild()) showInsuranceAction();
    changeStyle();
    return {};
}

eng::ErrorOr<void> RiskBase::findBaseWidgets() {
    // Needs gui and guiFile, so loadGui has to run before this. The first widget that is missing
    // ends the search with an error.
    table::LayoutRefs refs(gui, guiFile);
    ENG_TRY(lbl_coindichi, refs.need<eng::ui::Text>("label_coindichi"));
    ENG_TRY(lbl_coincosttime, refs.need<eng::ui::Text>("label_cointime"));
    ENG_TRY(btn_CostTime, refs.need("panel_delaytime"));
    ENG_TRY(lbl_CountDown, refs.need<eng::ui::Text>("label_counttime"));
    ENG_TRY(lbl_outschosednums, refs.need<eng::ui::Text>("lbl_outschosednums"));
    ENG_TRY(lbl_equalchosednums, refs.need<eng::ui::Text>("lbl_equalchosednums"));
    ENG_TRY(playcard_listview, refs.need<eng::ui::ListView>("playcard_listview"));
    return {};
}

eng::ErrorOr<void> RiskBase::loadGui(std::string_view resKey) {
    ENG_TRY(gui, table::loadLayout(resKey));
    guiFile = table::resPath(resKey);
    gui->setTouchEnabled(true);
    addChild(gui);
    return {};
}

// Null before the layout is loaded, and also when a node of that name exists but is not a widget.
std::shared_ptr<eng::ui::Widget> RiskBase::widgetNamed(const std::string& name) const {
    return gui ? std::dynamic_pointer_cast<eng::ui::Widget>(gui->findDescendantByName(name)) : nullptr;
}

// The raw pointer stays valid because the layout tree owns the node; it must not be kept longer
// than the panel.
eng::Node* RiskBase::handCardLayer() const { return widgetNamed("hand_card_layer").get(); }

cache::RiskNormalInfoPtr RiskBase::offer() const {
    auto desk = table::desk();
    auto info = desk ? desk->getRiskNormalInfo() : nullptr;
    // Callers dereference the result without a check, so a missing desk or offer becomes an empty
    // record.
    return info ? info : std::make_shared<cache::RiskNormalInfo>();
}

bool RiskBase::isLeader() const { return table::isMe(offer()->ahead_uid); }

std::optional<std::int64_t> RiskBase::potOf(const cache::RiskNormalInfo& offer) {
    // Calling back() on an empty list is undefined. No pot gives an empty label, not a 0; pots of
    // 300 and 120 give 120.
    if (offer.pot_chips_list.empty()) return std::nullopt;
    return offer.pot_chips_list.back();
}

void RiskBase::initData() {
    const auto info = offer();
    if (lbl_coindichi) {
        const auto pot = potOf(*info);
        lbl_coindichi->setString(pot ? table::textFormat("newrisk_refrencedichi2", {Util::getFormatNumber(*pot)}) : "");
    }
    if (lbl_outschosednums)
        lbl_outschosednums->setString(
            table::textFormat("newrisk_fanchaopooltips", {static_cast<int>(info->only_Out_list.size())}));
    if (lbl_equalchosednums)
        lbl_equalchosednums->setString(
            table::textFormat("newrisk_equalCardsTotalNumtips", {static_cast<int>(info->equal_outs_list.size())}));
    if (lbl_CountDown) {
        // The running count comes first, then the offer's own delay, then the default: with
        // leftTime 7 and a delay_time of 20 the label starts at 7s.
        const int shown = leftTime > 0 ? leftTime : info->delay_time.value_or(RC::DEFAULTTIME);
        lbl_CountDown->setString(std::to_string(shown) + "s");
    }
}

void RiskBase::chanageTimeLabel(std::optional<int> seconds, bool restart) {
    if (!lbl_CountDown || !seconds) return;
    lbl_CountDown->setString(std::to_string(*seconds) + "s");
    // A restart sets a value rather than counting down to it, so restarting at 8 is silent while
    // ticking down to 8 alarms.
    if (restart || !isAlarmSecond(*seconds)) return;
    // A watcher's read-only copy stays silent.
    if (!isLeader() && isReadOnly()) return;
    // Without a platform host the vibration is left out, but the sound still plays.
    if (Platform* host = table::rt().host.platform.get()) host->playVibrate(kVibrateMs);
    table::playEffect("G_ALARM");
}

void RiskBase::createPublicCards() {
    auto panel = widgetNamed("panel_publiccard");
    auto desk = table::desk();
    if (!panel || !desk) return;
    // Cleared first, so a second call does not stack cards on the old ones.
    panel->removeAllChildren();
    const auto& board = desk->getShareCards();
    float x = 0;
    for (std::size_t k = 0; k < board.size() && k < kMaxBoard; ++k) {
        auto card = Card::create(board[k]);
        card->setScale(GC::CARD_SCALE::RISK_HAND);
        // Measured after scaling, since the spacing depends on the drawn width. `x` is the left
        // edge of the next card: cards 50 wide get their centres at 25, 79 and 133.
        const eng::Size size = card->getBoundingBox().size;
        card->setPosition(x + size.width / 2, panel->getContentSize().height / 2);
        x += size.width + 4;
        panel->addChild(card);
    }
}

std::vector<std::shared_ptr<Card>> RiskBase::createCardsByLayoutData(const std::shared_ptr<eng::ui::Widget>& panel,
                                                                     const std::vector<int>& values) {
    std::vector<std::shared_ptr<Card>> out;
    if (!panel) return out;
    // An empty list takes no room, so the list under it is not pushed out of the scroll area.
    const std::size_t count = std::min(values.size(), kMaxCards);
    // Division rounded up: 0 cards give no row, 8 give one, and 9 give two rows with a height of
    // 220.
    const int rows = static_cast<int>((count + kPerRow - 1) / kPerRow);
    const float height = rows * kRowHeight;
    panel->setContentSize({panel->getContentSize().width, height});
    for (std::size_t i = 0; i < count; ++i) {
        const int k = static_cast<int>(i) + 1;
        auto card = Card::create(values[i]);
        card->setScale(GC::CARD_SCALE::RISK_BOARD);
        card->setTag(k);
        // Column and row count from 1. The ninth card falls in column 1 of row 2, at x 60 and y
        // 220 - 50 - 110 = 60.
        const int column = (k - 1) % kPerRow + 1;
        const int row = (k + kPerRow - 1) / kPerRow;
        card->setPosition(kFirstColumn + (column - 1) * kColumnGap, height - 50 - (row - 1) * kRowHeight);
        panel->addChild(card);
        out.push_back(std::move(card));
    }
    // The scroll area holds its children one under another, from the top.
    if (auto scroll = std::dynamic_pointer_cast<eng::ui::ScrollView>(widgetNamed("scrollview_outs_equals"))) {
        // The whole area is stacked again after each group, because this group's new height moves
        // whatever lies below it. Hidden children take no room.
        constexpr float kMargin = 6;
        const auto& inner = scroll->getInnerContainer();
        float height = 0;
        for (const auto& child : inner->getChildren())
            if (child->isVisible()) height += kMargin + child->getBoundingBox().size.height;
        const eng::Size view = scroll->getContentSize();
        // The container is at least as tall as the view, so short content hangs from the top. In a
        // view of 400, children of 110 and 220 need 342; their top edges land at 394 and 278.
        height = std::max(height, view.height);
        scroll->setInnerContainerSize({view.width, height});
        float top = height;
        for (const auto& child : inner->getChildren()) {
            if (!child->isVisible()) continue;
            top -= kMargin;
            const eng::Rect box = child->getBoundingBox();
            // The child's top edge on the running line, whatever its anchor.
            child->setPositionY(child->getPositionY() + (top - (box.origin.y + box.size.height)));
            top -= box.size.height;
        }
        scroll->jumpToTop();
    }
    return out;
}

std::shared_ptr<eng::ui::Widget> RiskBase::createItem(const cache::RiskPlayer& player, bool leader) {
    // The box is sized for two to four cards, so a player with none still gets a width of 130 and
    // one with more than four gets 260.
    const std::size_t cards = std::min<std::size_t>(std::max<std::size_t>(player.cards.size(), 2), 4);
    auto box = eng::ui::Widget::create();
    const eng::Size size{65.0f * static_cast<float>(cards), 110};
    box->setContentSize(size);
    box->setAnchorPoint({0.5f, 0.5f});
    auto nick = label(Util::getShortNick(player.nick, 16), 20, widgets::color("pureWhiteColor", RC::WHITE));
    nick->setPosition(size.width / 2, size.height + 6);
    box->addChild(nick);
    std::string bottom =
        leader ? table::text("txt_risk_favorite") : "Outs(" + std::to_string(player.outs_num.value_or(0)) + ")";
    auto under = label(bottom, 24,
                       leader ? widgets::color("lblGoldColor", eng::Color3B{255, 192, 0})
                              : widgets::color("lblTitle_RecordInDesk", eng::Color3B{156, 156, 190}));
    under->setPosition(size.width / 2, -8);
    box->addChild(under);
    std::vector<std::shared_ptr<Card>> row;
    // The row is measured before it is placed, because centring needs the total width. Two cards
    // of 50 with a gap of 2 make 102, which starts at 14 in a box of 130.
    float width = 0;
    for (std::size_t k = 0; k < player.cards.size() && k < 4; ++k) {
        auto card = Card::create(player.cards[k]);
        card->setScale(GC::CARD_SCALE::RISK_HAND);
        width += card->getBoundingBox().size.width + (k ? 2 : 0);
        row.push_back(std::move(card));
    }
    float x = (size.width - width) / 2;
    for (auto& card : row) {
        const float w = card->getBoundingBox().size.width;
        // The card's height cancels out, which leaves its lower edge at 16 for a centred anchor.
        card->setPosition(x + w / 2, 30 + card->getBoundingBox().size.height / 2 - 14);
        x += w + 2;
        box->addChild(card);
    }
    return box;
}

void RiskBase::createHandCards() {
    const auto info = offer();
    auto lead = widgetNamed("pannellead");
    auto other = widgetNamed("panelother");
    // These point into `info->user`; the local `info` keeps the records alive while they are used.
    std::vector<const cache::RiskPlayer*> behind;
    const std::size_t count = std::min(info->user.size(), kMaxPlayers);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& p = info->user[i];
        // A player without a uin is never taken for the leader.
        if (p.uin && p.uin == info->ahead_uid) {
            if (lead) {
                auto item = createItem(p, true);
                item->setPosition(lead->getContentSize().width / 2, lead->getContentSize().height / 2);
                lead->addChild(item);
            }
        } else if (p.outs_num.value_or(0) > 0) {
            // Only players with at least one out are listed behind the leader; the others are not
            // drawn.
            behind.push_back(&p);
        }
    }
    // A single rival is centred in its own panel, while two or more go into the scrolling list.
    if (behind.size() == 1 && other) {
        auto item = createItem(*behind.front(), false);
        item->setPosition(other->getContentSize().width / 2, other->getContentSize().height / 2);
        other->addChild(item);
    } else if (behind.size() > 1 && playcard_listview) {
        playcard_listview->setItemsMargin(20);
        for (const auto* p : behind) {
            auto item = createItem(*p, false);
            item->setAnchorPoint({0, 0});
            playcard_listview->pushBackCustomItem(item);
        }
    }
}

int RiskBase::nextDelay() const {
    const auto info = offer();
    const int left = info->delay_left_count.value_or(0);
    // With 3 delays in total, 3 left gives 1 and 1 left gives 3.
    return left > 0 ? info->totalDelayTime.value_or(0) - left + 1 : 0;
}

void RiskBase::showDelayPrice() {
    const auto info = offer();
    auto icon = widgetNamed("img_cointime");
    const int left = info->delay_left_count.value_or(0);
    std::optional<std::int64_t> price;
    if (left > 0) {
        const int k = nextDelay();
        auto desk = table::desk();
        const auto list = desk ? desk->getCallTimeDiamondList() : std::vector<std::int64_t>{};
        // The list is read with k counted from 1. A k outside it leaves the price unset, which
        // blanks the label and hides the icon: 2 left with no total gives k = -1.
        if (k >= 1 && static_cast<std::size_t>(k) <= list.size()) price = list[static_cast<std::size_t>(k) - 1];
    }
    if (lbl_coincosttime) lbl_coincosttime->setString(price ? Util::getFormatNumber(*price) : "");
    if (icon) icon->setVisible(price.has_value());
    if (btn_CostTime) btn_CostTime->setColor(left > 0 ? RC::WHITE : RC::LIGHTGARY);
}

void RiskBase::delayTimeHandler() {
    // With no delay left nothing is sent; the price and the button's colour are only brought up to
    // date.
    if (offer()->delay_left_count.value_or(0) <= 0) {
        showDelayPrice();
        return;
    }
    // The reply may come after the panel has closed, so the request must not keep it alive.
    std::weak_ptr<RiskBase> weak = std::static_pointer_cast<RiskBase>(shared_from_this());
    sendRequest(cache::DeskCmdKey::userRiskDelayCmd, nlohmann::json::object(), [weak](const NetReply& reply) {
        // Handled before the panel is looked up, so a refusal is told even when the panel is gone.
        if (reply.ret != 0) {
            table::toast(table::errorText(reply.ret, "tip_error_desc_7"));
            return;
        }
        auto self = weak.lock();
        if (!self) return;
        self->showDelayPrice();
        // The offer is read again here, and the button stops taking taps once the last delay is
        // used.
        if (self->offer()->delay_left_count.value_or(0) <= 0 && self->btn_CostTime)
            self->btn_CostTime->setTouchEnabled(false);
    });
}

void RiskBase::changeStyle() {
    if (auto panel = widgetNamed("main_panel")) {
        TablePokerUpdateWidgetStyleArgs style;
        style.widget = panel;
        style.res_key = StyleKey(std::string("img_global_bg"));
        table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    }
}

}  // namespace rarov
