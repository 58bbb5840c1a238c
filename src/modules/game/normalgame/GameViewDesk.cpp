// The table view's room state: the desk information panel, the start button and the waiting
// prompt, the room clock and the status bar; and the table's side controls: the self-check
// wiring, the chat button and strip, voice marks, the statistics, record and rest-of-board buttons.
#include "modules/game/normalgame/GameView.h"

#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/StackTrace.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/BtnGameBegin.h"
#include "modules/game/normalgame/components/GameCountDownNode.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "music/MusicPlayer.h"
#include "net/Net.h"
#include "platform/Platform.h"
#include "res/GameColor.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Shares ownership with the widget passed in; a null pointer or a widget that is not a Text gives
// null, so looping callers can test the result and skip a label.
std::shared_ptr<eng::ui::Text> textOf(const std::shared_ptr<eng::ui::Widget>& w) {
    return std::dynamic_pointer_cast<eng::ui::Text>(w);
}

// A missing label measures 0, so the width sums in updateDeskTxtInfo still work when one is
// absent.
float widthOf(const std::shared_ptr<eng::ui::Text>& t) { return t ? t->getContentSize().width : 0; }

}  // namespace

// ---- self-check ------------------------------------------------------------------------------------

void GameView::initUICheck() { ui_check = makeUiSelfCheck(); }

// Runs the kinds in the order given and stops at the first one the checker reports as fatal. True
// tells the caller to give up what it was doing, since a reload is on its way; false means carry
// on, also when the check is switched off or not yet built.
bool GameView::doUICheck(std::initializer_list<int> kinds, const std::string&) {
    if (!UICHECK_OPEN || !ui_check) return false;
    bool fatal = false;
    try {
        for (int kind : kinds) {
            if (ui_check->checkUI(kind)) {
                fatal = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        loge(std::string("the UI self-check failed: ") + e.what() + "\n" + thrownStackTrace().value_or(""), TAG);
        // A check that throws counts as passed, so a fault in the checker itself does not hold up
        // the game.
        return false;
    }
    if (!fatal) return false;
    // My hand missing from the model is reloaded once, by my seat as it deals; a second ask
    // would query the desk twice.
    if (!ui_check->needsReload()) {
        loge("my hand is missing from the desk model; my seat reloads the table", TAG);
        return true;
    }
    loge("can not repair  FORCE_REFRESH_GAME_EVENT", TAG);
    table::bus().dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    return true;
}

// ---- chat button, strip and voice marks --------------------------------------------------------------------

void GameView::initBtn() {
    bnt_chat_text = refs().find("bnt_chat_text");
    chatRedDot = makeChatUnreadDot(refs().find("img_RedDot"));
    bnt_chat_text->addClickEventListener(eng::bindWeak(weakSelf(), [](GameView& v, eng::ui::Widget*) {
        // The count is cleared before the chat opens; with no sender given, the same call cannot
        // count a message.
        v.updateChatRedDot(std::nullopt, true);
        table::bus().dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
    }));
}

// The reset is applied first, then the message is counted. It counts only with chat pop enabled, a
// sender other than me, and a sender who is not seated; without a desk nobody is seated, so such a
// message counts. From 2 unread, a message by an onlooker gives 3 and one by a seated player
// leaves 2. The dot is redrawn on each call, changed or not.
void GameView::updateChatRedDot(std::optional<std::int64_t> uin, bool reset) {
    if (reset) chatRedDotNum = 0;
    Runtime& rt = table::rt();
    auto desk = table::desk();
    if (uin && rt.musicPlayer && rt.musicPlayer->getChatPopEnabled() && !table::isMe(uin) &&
        !(desk && desk->getSitDownByUin(uin)))
        ++chatRedDotNum;
    if (chatRedDot) chatRedDot->updateCount(chatRedDotNum);
}

void GameView::initChatOutDesk() { chatOutDesk = makeChatStrip(_gui); }

void GameView::updateChatOrVoice(const ChatNoticeArgs& item) {
    if (chatOutDesk) chatOutDesk->updateChatOrVoice(item);
}

void GameView::onReomveView() {
    if (chatOutDesk) chatOutDesk->remove();
}

// Goes by the speaker's uin; a speaker without a widget at this table is passed over.
void GameView::onPlayingVoice(const PlayingVoiceArgs& voice) {
    if (auto widget = getUserWidgetByUin(voice.uin)) widget->onPlayingVoice(voice);
}

void GameView::removeAllPlayingVoice() {
    // Records and widgets are separate: a placeable user whose seat has no widget yet is skipped.
    for (const auto& rec : placeableUsers())
        if (auto w = getUser(rec->seatid)) w->removePlayingVoice();
}

void GameView::setBtnEnabledWhenRisk(bool enabled) {
    for (const char* name : {"bnt_menu", "bnt_chat_face", "bnt_chat_text"})
        if (auto w = refs().find(name)) w->setTouchEnabled(enabled);
    if (btn_invite) btn_invite->setBtnEnabled(enabled);
    // Enabling does not wake a seat button in its seated look; that one stays untouchable until
    // its look changes and this runs again.
    for (const auto& btn : seatBtn) btn->setTouchEnabled(enabled && !btn->isSeatedLook());
    for (const auto& seat : _rightUsers) seat->setTouchEnabled(enabled);
}

// ---- statistics, records, rest of the board -------------------------------------------------------------------

void GameView::initDeskPool() {
    lblDeskPoolChip = refs().need<eng::ui::Text>("lbl_desk_pool_chip").valueOr(nullptr);
    lblDeskPoolChip->setPositionX(0);
    lblDeskPoolChip->setVisible(false);
    btnRTRecord = refs().find("bnt_rt_record");
    // Hidden until updatePlayerProfitRank decides by the desk's audit state.
    btnRTRecord->setVisible(false);
    btnRTRecord->addClickEventListener(
        [](eng::ui::Widget*) { table::bus().dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{true}); });
}

// Needs initDeskPool to have run, since the record button is used without a null test. The button
// shows on desks that are not audited, and the rank label is hidden on each call.
void GameView::updatePlayerProfitRank() {
    btnRTRecord->setVisible(!deskIsAudit());
    if (auto rank = refs().find("lbl_cur_rank")) rank->setVisible(false);
}

void GameView::setBottomBtnVisible() { updatePlayerProfitRank(); }

void GameView::handleAfterEnterDesk() {
    if (btnGoGameRecrod) btnGoGameRecrod->setVisible(!deskIsAudit());
}

void GameView::updateProfitData() {
    // The panel is looked up when the delay ends, not when it is scheduled, so one closed in the
    // meantime is skipped and one opened in the meantime is updated.
    delayRun(0.05f, eng::bindWeak(weakSelf(), [](GameView& v) {
                 if (v.component_prifit) v.component_prifit->updateWithData({});
             }));
}

// Prepares the button that asks for the rest of the board. The panel starts hidden and is brought
// up later through isShowLeftCardBtn(true).
void GameView::initLeftCardBtn() {
    checkLeftCardToast = makeRestOfBoardToasts();
    panelShowLeftCards = refs().find("panel_showleftcards");
    // Siblings are drawn by local z order, so the high value keeps the panel above those with a
    // lower one.
    panelShowLeftCards->setLocalZOrder(1000);
    isShowLeftCardBtn(false);
    auto button = refs().find("btn_leftcards");
    button->addClickEventListener(eng::bindWeak(weakSelf(), [](GameView& v, eng::ui::Widget*) {
        // Hidden before anything can return early, and the reply does not bring it back, whether
        // the request succeeds or fails.
        v.isShowLeftCardBtn(false);
        auto desk = table::desk();
        auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::showResetShareCardsCmd) : std::nullopt;
        Runtime& rt = table::rt();
        if (!cmd || !rt.gameNet) return;
        NetRequest req;
        req.cmd = *cmd;
        req.callback = [](const NetReply& reply) {
            // 0 is success, and ERROR_CODE_1071 is a refusal passed over in silence; other codes
            // are shown to the player.
            if (reply.ret != 0 && reply.ret != GC::NET_NOSHOW_ERROR_CODE::ERROR_CODE_1071)
                table::toast(table::errorText(reply.ret));
        };
        rt.gameNet->send(std::move(req));
    }));
}

void GameView::isShowLeftCardBtn(bool show) {
    if (panelShowLeftCards) panelShowLeftCards->setVisible(show);
}

// Uses peek() and tests the result, so a call without a runtime or cache simply drops the flag.
void GameView::setGameReBackFlag(bool flag) {
    if (Runtime* rt = Runtime::peek(); rt && rt->cache) rt->cache->GlobalInfo.setGameReBackFlag(flag);
}

// Reads as false when there is no runtime or cache.
bool GameView::getGameReBackFlag() const {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache && rt->cache->GlobalInfo.getGameReBackFlag();
}

// ---- desk information -----------------------------------------------------------------------------------------

void GameView::adjustDeskInfoPos() {
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = refs().find("panel_bg");
    style.res_key = StyleKey(std::string("game_bg_portrait"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    // Kept for updateDeskTxtInfo, which measures its width and shows it after a delay; this method
    // therefore has to run before it.
    game_info_panel = refs().find("game_info_panel");
    game_info_panel->setVisible(false);
    // Emptied so that no leftover text shows before the real values arrive.
    for (const char* name : {"lbl_desk_creator", "lbl_desk_riskopen", "lbl_desk_groupname", "lbl_desk_bigblind",
                             "lbl_desk_time", "lbl_carry_min", "lbl_carry_max"})
        if (auto t = textOf(refs().find(name))) t->setString("");
    if (auto panel = refs().find("pan_calltime")) panel->setVisible(false);
    panelCardKuang = refs().find("panel_cardkuang");
    changeLoGo();
}

void GameView::updateDeskTxtInfoColor() {
    Runtime& rt = table::rt();
    // Black stands in both when there is no colour table and when the table lacks the key.
    const eng::Color3B c = rt.gameColor ? rt.gameColor->get("lblInfoColor_GameView").value_or(eng::Color3B(0, 0, 0))
                                        : eng::Color3B(0, 0, 0);
    for (const char* name :
         {"lbl_desk_creator", "lbl_desk_bigblind", "lbl_desk_riskopen", "lbl_desk_time", "lbl_desk_groupname",
          "lbl_desk_stage", "lbl_desk_level", "lbl_carry_min", "lbl_carry_max"}) {
        if (auto t = textOf(refs().find(name))) {
            t->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
            // The text colour itself is opaque; the dimming comes from here, 150 of 255 being
            // about 59 percent.
            t->setOpacity(150);
        }
    }
}

// Takes the first buy-in as the minimum and the last as the maximum, so it relies on the list
// being in ascending order: 200, 400, 1000 gives 200 and 1000. No desk or an empty list clears
// both labels.
void GameView::updateCarryLbl() {
    auto desk = table::desk();
    const auto list = desk ? desk->getRoomBuyinList() : std::vector<std::int64_t>{};
    auto min = textOf(refs().find("lbl_carry_min"));
    auto max = textOf(refs().find("lbl_carry_max"));
    if (list.empty()) {
        min->setString("");
        max->setString("");
        return;
    }
    min->setString("Min:" + Util::getFormatNumber(list.front()));
    max->setString("Max:" + Util::getFormatNumber(list.back()));
}

// Fills the labels first and places them afterwards, because each position is worked out from the
// width of the finished text. Does nothing without a desk, and needs adjustDeskInfoPos to have
// stored the panel.
void GameView::updateDeskTxtInfo() {
    auto desk = table::desk();
    if (!desk) return;
    const float W = game_info_panel->getContentSize().width;
    // 1, 2.
    updateDeskTxtInfoColor();
    updateCarryLbl();
    auto creator = textOf(refs().find("lbl_desk_creator"));
    auto group = textOf(refs().find("lbl_desk_groupname"));
    auto blinds = textOf(refs().find("lbl_desk_bigblind"));
    auto time = textOf(refs().find("lbl_desk_time"));
    auto stage = textOf(refs().find("lbl_desk_stage"));
    auto level = textOf(refs().find("lbl_desk_level"));
    auto invite = textOf(refs().find("lbl_desk_invitecode"));
    // 3.
    for (const auto& t : {time, group, textOf(refs().find("lbl_desk_riskopen")), stage, level}) t->setVisible(false);
    // 4. The room name.
    auto info = desk->getCustomizeInfo();
    const std::optional<std::string> roomName = info ? info->name : std::nullopt;
    // The length limit handed to getShortNick; the loop further down lowers it when a group name
    // has to fit beside the room name.
    int nameBudget = 10;
    creator->setString(Util::getShortNick(roomName, creator->getFontSize(), nameBudget));
    // 5. Blinds (and ante) beside the time, centred as one group.
    std::string blindText = Util::getFormatNumber(desk->getSmallBlind().value_or(0)) + "/" +
                            Util::getFormatNumber(desk->getBigBlind().value_or(0));
    // The ante is added only when there is one; at 0 the label holds just the small and big blind.
    if (desk->getPreviousBet() > 0)
        blindText += table::textFormat("game_must_spend_str", {Util::getFormatNumber(desk->getPreviousBet())});
    blinds->setString(blindText);
    auto icon = refs().find("img_blind_chips");
    // How far the chip icon reaches left of x 0, taking its position as its centre: an icon 30
    // wide at x -20 gives 15 + 20 = 35. Without the icon nothing is added.
    const float overhang = icon ? icon->getContentSize().width / 2 - icon->getPositionX() : 0;
    const float span = widthOf(blinds) + widthOf(time) + kBlindsTimeGap + overhang;
    // The time ends at the right edge of the centred group and the blinds are placed back from it,
    // leaving the overhang for the icon. With W 600, blinds 100, time 80, a gap of 20 and an
    // overhang of 30, the span is 230: time starts at 335, blinds at 215, and 185 stays free on
    // both sides.
    time->setPositionX((W + span) / 2 - widthOf(time));
    blinds->setPositionX(time->getPositionX() - kBlindsTimeGap - widthOf(blinds));
    // 6. The invite code on debug hosts only.
    Runtime& rt = table::rt();
    invite->setString(table::textFormat("game_desk_desc_2", {desk->getInviteCode()}));
    // The text is set either way; without a platform object the label stays hidden.
    invite->setVisible(rt.host.platform && rt.host.platform->isDebugEnv());
    // 7. The group beside the room name, both cut until they fit.
    if (desk->getGroupId().value_or(0) > 0) {
        int groupBudget = 7;
        const auto groupName = desk->getGroupName();
        group->setString(Util::getShortNick(groupName, group->getFontSize(), groupBudget));
        // Both limits drop by one per pass until the two names take at most 60 percent of the
        // window width, or one limit reaches 1. Starting from 10 and 7 that is at most six passes,
        // ending at 4 and 1.
        while (widthOf(creator) + widthOf(group) > 0.6f * winSize.width && nameBudget > 1 && groupBudget > 1) {
            --nameBudget;
            --groupBudget;
            creator->setString(Util::getShortNick(roomName, creator->getFontSize(), nameBudget));
            group->setString(Util::getShortNick(groupName, group->getFontSize(), groupBudget));
        }
        group->setVisible(true);
        const float gw = widthOf(group), cw = widthOf(creator);
        // Each label moves by half of the other's width, which centres the pair when positions are
        // label centres. With W 600, group 100, name 200 and a gap of 20, the group centre is 190
        // and the name centre 360; together they cover 140 to 460, around 300.
        group->setPositionX(W / 2 - cw / 2 - kNameGroupGap / 2);
        creator->setPositionX(W / 2 + gw / 2 + kNameGroupGap / 2);
    } else {
        group->setString("");
        creator->setPositionX(W / 2);
    }
    // 8. Shown labels, and the extra lines below the room name.
    blinds->setVisible(true);
    time->setVisible(true);
    creator->setVisible(true);
    const float nameLine = creator->getPositionY();
    // The next free line below the room name. With the name at 200 and a step of 30, the stage
    // takes 170 and the level 140; without a stage the level moves up to 170.
    float line = nameLine - kInfoLineStep;
    if (hasDeskStageInfo()) {
        stage->setVisible(true);
        stage->setPositionY(line);
        line -= kInfoLineStep;
    }
    if (hasDeskLevelInfo()) {
        level->setVisible(true);
        level->setPositionY(line);
    }
    // The carry limits sit on the first line below the name whether or not a stage is shown.
    for (const char* name : {"lbl_carry_min", "lbl_carry_max"})
        if (auto t = refs().find(name)) t->setPositionY(nameLine - kInfoLineStep);
    // 9. Shown a moment later, unless my action panel is up by then.
    delayRun(kDeskInfoDelay,
             eng::bindWeak(weakSelf(), [](GameView& v) { v.game_info_panel->setVisible(!v.isMyselfOperator); }));
}

// ---- start button and waiting prompt ---------------------------------------------------------------------------

void GameView::initGameBeginBtn() {
    // The button is wrapped once and later calls only set its state. This also keeps the scaling
    // below from being applied twice to the same position.
    if (!btnGameBegin) {
        auto button = refs().need<eng::ui::Button>("btn_begingame");
        if (!button) {
            loge(button.error().reason, TAG);
            return;
        }
        // Layout positions are for a 750 by 1334 screen; on a window 1500 wide, x 100 becomes 200.
        const float sx = winSize.width / 750, sy = winSize.height / 1334;
        (*button)->setPosition((*button)->getPositionX() * sx, (*button)->getPositionY() * sy);
        btnGameBegin = std::make_unique<BtnGameBegin>(*button);
    }
    auto desk = table::desk();
    // With a game under way the card frame shows and the button goes, and no waiting prompt is
    // raised.
    if (desk && desk->gameIsStarting()) {
        setPanelCardKuangVisible(true);
        btnGameBegin->setVisible(false);
        return;
    }
    setPanelCardKuangVisible(false);
    // A room manager gets the button; the others get the prompt that says what the table waits
    // for.
    if (table::isRoomManager()) {
        btnGameBegin->setVisible(true);
    } else {
        btnGameBegin->setVisible(false);
        showWaitStartGame();
    }
}

void GameView::refreshGameBeginBtn() {
    if (!btnGameBegin) return;
    auto desk = table::desk();
    const bool show = desk && !desk->gameIsStarting() && table::isRoomManager();
    // While the button is in its waiting state its visibility is left alone, so a refresh does not
    // disturb it.
    if (!btnGameBegin->isWaiting()) btnGameBegin->setVisible(show);
}

void GameView::setPanelCardKuangVisible(bool visible) {
    if (panelCardKuang) panelCardKuang->setVisible(visible);
}

void GameView::hideBtnBeign() {
    if (btnGameBegin) btnGameBegin->setVisible(false);
}

// Any value in the flag, true or false, skips the prompt text; only a call without one picks a
// reason from the desk. The old prompt is taken down first in both cases.
void GameView::showWaitStartGame(std::optional<bool> flag) {
    hideWaitStartGame();
    auto desk = table::desk();
    if (!flag && desk) {
        auto info = desk->getCustomizeInfo();
        std::string key;
        // The first match wins, so a paused room that has not started either shows the pause text.
        // Settlement states are looked at only once the room has started.
        if (info && info->is_paused == 1) {
            key = "householder_pausegame";
        } else if (desk->getIsStarted().value_or(0) == 0) {
            key = "waiting_for_founder_start_game";
        } else if (desk->getSettleStatus() == GC::SETTLE_STATUS::SETTLE_PROTOCOL_POOL) {
            key = "protocol_pool_settling";
        } else if (desk->getSettleStatus() == GC::SETTLE_STATUS::SETTLE_MULTI_CARD) {
            key = "multi_card_settling";
            stopGameCountDown();
        } else if (info && info->is_ready == 1) {
            key = "login008";
            stopGameCountDown();
        } else {
            key = "login007";
        }
        table::bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{table::text(key)});
    }
    // Done with or without a flag or a desk: the show-card eyes and the pot total leave the table
    // while it waits.
    resetShowCardBtn();
    removeTotalChips();
}

void GameView::hideWaitStartGame() { table::bus().dispatch<ET::HIDE_GAME_PROMPT_MID>(); }

// ---- the room clock and the status bar -------------------------------------------------------------------------

void GameView::initCountDownNode() {
    // A clock that was removed cannot be reused, so a new one is built on the label; a living one
    // is stopped and kept.
    if (!_countDownNode || _countDownNode->isRemoved()) {
        auto label = refs().need<eng::ui::Text>("lbl_desk_time");
        if (!label) {
            loge(label.error().reason, TAG);
            return;
        }
        _countDownNode = std::make_unique<GameCountDownNode>(*label);
    } else {
        _countDownNode->stopCountDown();
    }
}

void GameView::updateGameLeftTime(std::int64_t seconds) {
    if (_countDownNode) _countDownNode->beginCountDown(seconds);
}

void GameView::removeGameCountDown() {
    if (_countDownNode) _countDownNode->removeCountDown();
}

void GameView::setGameCountDownTime(std::int64_t seconds) {
    if (_countDownNode) _countDownNode->setTimeWithoutCountDown(seconds);
}

void GameView::stopGameCountDown() {
    if (_countDownNode) _countDownNode->stopCountDown();
}

void GameView::initDeviceStatus(const std::string& name) {
    Runtime& rt = table::rt();
    // Sent before the layer is looked up, so the platform gets it even when the layout has no such
    // layer.
    if (rt.host.platform) rt.host.platform->setHeaderStatus({{"switch", 0}});
    auto layer = refs().find(name);
    if (!layer) return;
    // Scales height 1290 of the 1334 design height: a window 2668 high puts the bar at 2580.
    layer->setPositionY(1290 * winSize.height / 1334);
    _deviceStatus = makeStatusBar(*layer);
    _deviceStatus->startDeviceStatusMonitor();
}

}  // namespace rarov
