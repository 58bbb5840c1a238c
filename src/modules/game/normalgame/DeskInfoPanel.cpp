/*
 * Fills the table's information labels from the desk model and runs the start button, the waiting
 * prompt and the room clock. init finds and hides the panel; updateDeskTxtInfo then writes the
 * texts, places them by their measured widths and shows the panel after a delay. The start button
 * and the clock are made on the first call of initGameBeginBtn and initCountDownNode, and until
 * then their other methods do nothing. The prompt is not held here: it is shown and hidden through
 * events on the table's bus.
 */
#include "modules/game/normalgame/DeskInfoPanel.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/BtnGameBegin.h"
#include "modules/game/normalgame/components/GameCountDownNode.h"
#include "platform/Platform.h"
#include "res/GameColor.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A missing label counts as width 0, so it drops out of the sums below.
float widthOf(const std::shared_ptr<eng::ui::Text>& t) { return t ? t->getContentSize().width : 0; }

}  // namespace

DeskInfoPanel::DeskInfoPanel(GameView& view) : _view(view) {}
DeskInfoPanel::~DeskInfoPanel() = default;

eng::ErrorOr<void> DeskInfoPanel::init() {
    const auto& refs = _view.layoutRefs();
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = refs.find("panel_bg");
    style.res_key = StyleKey(std::string("game_bg_portrait"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    ENG_TRY(_panel, refs.need("game_info_panel"));
    _panel->setVisible(false);
    // Blanked so that text carried by the layout is not seen before the desk's data arrives.
    for (const char* name : {"lbl_desk_creator", "lbl_desk_riskopen", "lbl_desk_groupname", "lbl_desk_bigblind",
                             "lbl_desk_time", "lbl_carry_min", "lbl_carry_max"})
        if (auto t = refs.text(name)) t->setString("");
    if (auto panel = refs.find("pan_calltime")) panel->setVisible(false);
    return {};
}

void DeskInfoPanel::updateDeskTxtInfoColor() {
    Runtime& rt = table::rt();
    // Black stands in when there is no palette or it lacks this colour.
    const eng::Color3B c = rt.gameColor ? rt.gameColor->get("lblInfoColor_GameView").value_or(eng::Color3B(0, 0, 0))
                                        : eng::Color3B(0, 0, 0);
    for (const char* name : {"lbl_desk_creator", "lbl_desk_bigblind", "lbl_desk_riskopen", "lbl_desk_time",
                             "lbl_desk_groupname", "lbl_desk_stage", "lbl_desk_level", "lbl_carry_min", "lbl_carry_max"}) {
        if (auto t = _view.layoutRefs().text(name)) {
            t->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
            // The colour itself is opaque; the see-through look comes from the opacity, 150 of 255
            // or about 59%.
            t->setOpacity(150);
        }
    }
}

void DeskInfoPanel::updateCarryLbl() {
    auto desk = table::desk();
    const auto list = desk ? desk->getRoomBuyinList() : std::vector<std::int64_t>{};
    auto min = _view.layoutRefs().text("lbl_carry_min");
    auto max = _view.layoutRefs().text("lbl_carry_max");
    if (list.empty()) {
        min->setString("");
        max->setString("");
        return;
    }
    // Takes the first and last entries without comparing them, so the list has to be in ascending
    // order. With a single entry both labels show the same figure.
    min->setString("Min:" + Util::getFormatNumber(list.front()));
    max->setString("Max:" + Util::getFormatNumber(list.back()));
}

void DeskInfoPanel::updateDeskTxtInfo() {
    auto desk = table::desk();
    if (!desk) return;
    const auto& refs = _view.layoutRefs();
    const float W = _panel->getContentSize().width;
    updateDeskTxtInfoColor();
    _view.updateCarryLbl();
    auto creator = refs.text("lbl_desk_creator");
    auto group = refs.text("lbl_desk_groupname");
    auto blinds = refs.text("lbl_desk_bigblind");
    auto time = refs.text("lbl_desk_time");
    auto stage = refs.text("lbl_desk_stage");
    auto level = refs.text("lbl_desk_level");
    auto invite = refs.text("lbl_desk_invitecode");
    // Hidden first, so that a label that no longer applies does not stay from the last refresh;
    // those that do apply are shown again further down.
    for (const auto& t : {time, group, refs.text("lbl_desk_riskopen"), stage, level}) t->setVisible(false);
    // The room name.
    auto info = desk->getCustomizeInfo();
    const std::optional<std::string> roomName = info ? info->name : std::nullopt;
    int nameBudget = 10;
    creator->setString(Util::getShortNick(roomName, creator->getFontSize(), nameBudget));
    // Blinds (and ante) beside the time, centred as one group.
    std::string blindText = Util::getFormatNumber(desk->getSmallBlind().value_or(0)) + "/" +
                            Util::getFormatNumber(desk->getBigBlind().value_or(0));
    if (desk->getPreviousBet() > 0)
        blindText += table::textFormat("game_must_spend_str", {Util::getFormatNumber(desk->getPreviousBet())});
    // The text has to be set before the widths are read, as the placing below depends on them.
    blinds->setString(blindText);
    auto icon = refs.find("img_blind_chips");
    // How far the chips icon sticks out to the left of the blinds text; it counts as part of the
    // group's width.
    const float overhang = icon ? icon->getContentSize().width / 2 - icon->getPositionX() : 0;
    const float span = widthOf(blinds) + widthOf(time) + kBlindsTimeGap + overhang;
    // Example with W 750, blinds 200 wide, time 100, a gap of 20 and an overhang of 10: span is
    // 330, time starts at 440 and ends at 540, blinds start at 220 and the icon at 210. That
    // leaves 210 free on both sides.
    time->setPositionX((W + span) / 2 - widthOf(time));
    blinds->setPositionX(time->getPositionX() - kBlindsTimeGap - widthOf(blinds));
    // The invite code on debug hosts only.
    Runtime& rt = table::rt();
    invite->setString(table::textFormat("game_desk_desc_2", {desk->getInviteCode()}));
    invite->setVisible(rt.host.platform && rt.host.platform->isDebugEnv());
    // The group beside the room name, both cut until they fit.
    if (desk->getGroupId().value_or(0) > 0) {
        int groupBudget = 7;
        const auto groupName = desk->getGroupName();
        group->setString(Util::getShortNick(groupName, group->getFontSize(), groupBudget));
        // Each pass takes one from both budgets until the two texts fit in 60% of the view's
        // width. From 10 and 7 there are at most six passes, ending at 4 and 1, and the texts are
        // then used even if still too wide.
        while (widthOf(creator) + widthOf(group) > 0.6f * _view.getWinSize().width && nameBudget > 1 &&
               groupBudget > 1) {
            --nameBudget;
            --groupBudget;
            creator->setString(Util::getShortNick(roomName, creator->getFontSize(), nameBudget));
            group->setString(Util::getShortNick(groupName, group->getFontSize(), groupBudget));
        }
        group->setVisible(true);
        const float gw = widthOf(group), cw = widthOf(creator);
        // Each label is shifted by half the other's width, which centres the pair. With W 750, a
        // name 200 wide, a group 100 wide and a gap of 10, the group is centred at 270 and covers
        // 220 to 320, the name is centred at 430 and covers 330 to 530, and the middle of both is
        // 375.
        group->setPositionX(W / 2 - cw / 2 - kNameGroupGap / 2);
        creator->setPositionX(W / 2 + gw / 2 + kNameGroupGap / 2);
    } else {
        group->setString("");
        creator->setPositionX(W / 2);
    }
    // The shown labels, and the extra lines below the room name.
    blinds->setVisible(true);
    time->setVisible(true);
    creator->setVisible(true);
    const float nameLine = creator->getPositionY();
    // Stage takes the first line below the name and level the next; without a stage, level moves
    // up to the first.
    float line = nameLine - kInfoLineStep;
    if (_view.hasDeskStageInfo()) {
        stage->setVisible(true);
        stage->setPositionY(line);
        line -= kInfoLineStep;
    }
    if (_view.hasDeskLevelInfo()) {
        level->setVisible(true);
        level->setPositionY(line);
    }
    // The carry limits stay on the first line below the name, whether or not stage and level are
    // shown.
    for (const char* name : {"lbl_carry_min", "lbl_carry_max"})
        if (auto t = refs.find(name)) t->setPositionY(nameLine - kInfoLineStep);
    // Shown a moment later, unless my action panel is up by then.
    std::weak_ptr<eng::ui::Widget> panel = _panel;
    _view.delayRun(kDeskInfoDelay, eng::bindWeak(_view.weakSelf(), [panel](GameView& v) {
                       if (auto p = panel.lock()) p->setVisible(!v.isMyselfOperator());
                   }));
}

// ---- start button and waiting prompt ---------------------------------------------------------------------------

void DeskInfoPanel::initGameBeginBtn() {
    if (!_begin) {
        auto button = _view.layoutRefs().need<eng::ui::Button>("btn_begingame");
        if (!button) {
            loge(button.error().reason, TAG);
            return;
        }
        const eng::Size win = _view.getWinSize();
        // Scales the button's place from a 750 by 1334 layout to the window: x 375 becomes 750 in
        // a window 1500 wide. This must happen once per button, since a second pass would scale
        // the scaled position, so it stays inside the `_begin` check.
        const float sx = win.width / 750, sy = win.height / 1334;
        (*button)->setPosition((*button)->getPositionX() * sx, (*button)->getPositionY() * sy);
        _begin = std::make_unique<BtnGameBegin>(*button);
    }
    auto desk = table::desk();
    // A running game shows the board frame and no button. Before that the frame is hidden, and the
    // room manager gets the button while others get the waiting prompt; a missing desk counts as
    // not started.
    if (desk && desk->gameIsStarting()) {
        _view.setPanelCardKuangVisible(true);
        _begin->setVisible(false);
        return;
    }
    _view.setPanelCardKuangVisible(false);
    if (table::isRoomManager()) {
        _begin->setVisible(true);
    } else {
        _begin->setVisible(false);
        _view.showWaitStartGame();
    }
}

void DeskInfoPanel::refreshGameBeginBtn() {
    if (!_begin) return;
    auto desk = table::desk();
    const bool show = desk && !desk->gameIsStarting() && table::isRoomManager();
    // A button in its waiting state keeps its visibility here; hideBtnBeign hides it regardless.
    if (!_begin->isWaiting()) _begin->setVisible(show);
}

void DeskInfoPanel::hideBtnBeign() {
    if (_begin) _begin->setVisible(false);
}

void DeskInfoPanel::showWaitStartGame(std::optional<bool> flag) {
    hideWaitStartGame();
    auto desk = table::desk();
    // A flag of either value suppresses the prompt; its value is not read. The old prompt is still
    // removed, and the two view calls at the end still run.
    if (!flag && desk) {
        auto info = desk->getCustomizeInfo();
        std::string key;
        // The first match wins, so a paused room that has not started shows the pause text.
        if (info && info->is_paused == 1) {
            key = "householder_pausegame";
        } else if (desk->getIsStarted().value_or(0) == 0) {
            key = "waiting_for_founder_start_game";
        } else if (desk->getSettleStatus() == GC::SETTLE_STATUS::SETTLE_PROTOCOL_POOL) {
            key = "protocol_pool_settling";
        } else if (desk->getSettleStatus() == GC::SETTLE_STATUS::SETTLE_MULTI_CARD) {
            key = "multi_card_settling";
            // The room clock is stopped in this case and in the is_ready one; the other prompts
            // leave it running.
            stopGameCountDown();
        } else if (info && info->is_ready == 1) {
            key = "login008";
            stopGameCountDown();
        } else {
            key = "login007";
        }
        table::bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{table::text(key)});
    }
    _view.resetShowCardBtn();
    _view.removeTotalChips();
}

void DeskInfoPanel::hideWaitStartGame() { table::bus().dispatch<ET::HIDE_GAME_PROMPT_MID>(); }

// ---- the room clock -------------------------------------------------------------------------------------------

void DeskInfoPanel::initCountDownNode() {
    // A clock that was removed is built anew on the label; one still in place is only stopped and
    // kept for the next start.
    if (!_countDown || _countDown->isRemoved()) {
        auto label = _view.layoutRefs().need<eng::ui::Text>("lbl_desk_time");
        if (!label) {
            loge(label.error().reason, TAG);
            return;
        }
        _countDown = std::make_unique<GameCountDownNode>(*label);
    } else {
        _countDown->stopCountDown();
    }
}

void DeskInfoPanel::updateGameLeftTime(std::int64_t seconds) {
    if (_countDown) _countDown->beginCountDown(seconds);
}

// The object stays in _countDown after this; initCountDownNode replaces it once it reports itself
// removed.
void DeskInfoPanel::removeGameCountDown() {
    if (_countDown) _countDown->removeCountDown();
}

void DeskInfoPanel::setGameCountDownTime(std::int64_t seconds) {
    if (_countDown) _countDown->setTimeWithoutCountDown(seconds);
}

void DeskInfoPanel::stopGameCountDown() {
    if (_countDown) _countDown->stopCountDown();
}

}  // namespace rarov
