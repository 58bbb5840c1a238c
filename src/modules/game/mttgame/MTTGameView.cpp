// The tournament view: the status prompt, the desk information lines, the enter animations, the
// rank label, the result dialog and the purchase window after a reconnect.
#include "modules/game/mttgame/MTTGameView.h"

#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Skeleton.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/mttgame/components/MenuMTT.h"
#include "modules/game/mttgame/vokcomponents/MTTProfitInDesk.h"
#include "modules/game/normalgame/components/user/User.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;

namespace {

// A countdown longer than a day is a bad push.
constexpr int kMaxSeconds = 24 * 3600;

// Null both without a desk and with a desk of another kind, which is why the methods below test
// the result before they use it.
std::shared_ptr<cache::MTTDesk> mttDesk() { return std::dynamic_pointer_cast<cache::MTTDesk>(table::desk()); }

// Null while the runtime has no cache. The flags belong to that cache and not to the view, so a
// view built later finds the same pending news.
cache::MttFlag* flags() {
    Runtime& rt = table::rt();
    return rt.cache ? &rt.cache->MttFlag : nullptr;
}

// A countdown of 0 still counts as given and is sent as such; only an empty one leaves the prompt
// without a clock.
void midPrompt(const std::string& text, std::optional<int> countdown = std::nullopt) {
    PromptMidArgs args;
    args.content = text;
    if (countdown) {
        args.delaytime = *countdown;
        args.isshowdelay = true;
    }
    table::bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(args);
}

void topPrompt(const std::string& text) {
    PromptTopArgs args;
    args.content = text;
    args.times = 1;
    table::bus().dispatch<ET::UPDATE_GAME_PROMPT_TOP>(args);
}

}  // namespace

// The two heights are read once, after the base has set up the layout and before anything moves
// the lines. placeInfoLines works from these stored values and not from the current positions, so
// calling it again and again does not make the lines drift. If the base fails, its error is
// returned and nothing is read.
eng::ErrorOr<void> MTTGameView::init() {
    ENG_TRY_VOID(SNGameView::init());
    setName(TAG);
    if (auto name = layoutRefs().find("lbl_desk_creator")) _nameY = name->getPositionY();
    if (auto blinds = layoutRefs().find("lbl_desk_bigblind")) _blindsY = blinds->getPositionY();
    return {};
}

// ---- desk information ---------------------------------------------------------------------------------------

void MTTGameView::updateDeskTxtInfo() {
    // The base goes first so that the tournament's own texts and positions are the last ones
    // written.
    SNGameView::updateDeskTxtInfo();
    updateDeskStageAndLevelInfo();
}

bool MTTGameView::hasDeskStageInfo() const {
    auto d = mttDesk();
    return d && d->isMatchSyncStart();
}

void MTTGameView::updateDeskStageAndLevelInfo() {
    auto d = mttDesk();
    if (!d) return;
    const auto& refs = layoutRefs();
    if (auto creator = refs.text("lbl_desk_creator")) {
        auto info = d->getCustomizeInfo();
        const auto name = info ? info->name : std::nullopt;
        std::string where;
        if (d->isFinalTable()) {
            where = "  " + table::text("mtt_final_table");
        } else if (auto num = d->getDeskNum()) {
            where = "  " + table::textFormat("mtt_desk_num", {std::to_string(*num)});
        }
        // A long name is cut further until the line fits the panel, the table always shown.
        auto* panel = gameInfoPanel();
        // Without a panel the room is 0, which the loop below takes as no limit: the first text
        // then stands.
        const float room = panel ? panel->getContentSize().width - kPanelMargin : 0;
        // The text has to be set before its width can be measured, so each try writes the label.
        // The budget covers the name alone and falls from 15 to 1 while the table part stays
        // whole; if even 1 is too wide, that last text remains.
        for (int budget = kEventNameBudget; budget >= 1; --budget) {
            creator->setString(Util::getShortNick(name, creator->getFontSize(), budget) + where);
            if (room <= 0 || creator->getContentSize().width <= room) break;
        }
    }
    const bool sync = d->isMatchSyncStart();
    if (auto stage = refs.text("lbl_desk_stage"); stage && sync) {
        stage->setString(table::text("mtt_syn_dealing"));
        // A long stage text is shrunk into the panel rather than spilling over its edges.
        auto* panel = gameInfoPanel();
        const float room = panel ? panel->getContentSize().width - kPanelMargin : 0;
        const float width = stage->getContentSize().width;
        // With a panel 200 wide the room is 184, so a text 230 wide is scaled to 0.8. A text that
        // fits gets 1, which also undoes an earlier shrink.
        stage->setScale(room > 0 && width > room ? room / width : 1.0f);
    }
    placeInfoLines(sync);
    // Before the first raise at this table the line shows the level the table plays.
    updateDeskBlindLevel();
}

// Offsets from the layout's name height: without the stage line the name stays at 0 and the level
// sits at -30. With it the name rises by (30 - 25) * 2 = 10, the stage comes to -15 and the level
// to -40, while the blinds and the time go down by 5. So one more line fits, with the extra space
// taken from both sides.
void MTTGameView::placeInfoLines(bool stageShown) {
    const auto& refs = layoutRefs();
    const float step = stageShown ? kTightStep : kInfoStep;
    const float nameY = stageShown ? _nameY + (kInfoStep - kTightStep) * 2 : _nameY;
    if (auto name = refs.find("lbl_desk_creator")) name->setPositionY(nameY);
    if (auto group = refs.find("lbl_desk_groupname")) group->setPositionY(nameY);
    if (auto stage = refs.find("lbl_desk_stage")) stage->setPositionY(nameY - step);
    if (auto level = refs.find("lbl_desk_level")) level->setPositionY(nameY - step * (stageShown ? 2 : 1));
    const float blindsY = stageShown ? _blindsY - (kInfoStep - kTightStep) : _blindsY;
    for (const char* name : {"lbl_desk_bigblind", "lbl_desk_time"})
        if (auto line = refs.find(name)) line->setPositionY(blindsY);
}

void MTTGameView::updateDeskBlindLevel() {
    auto d = mttDesk();
    auto level = layoutRefs().text("lbl_desk_level");
    if (!d || !level) return;
    const auto current = d->getCurrentBlindLevel();
    // An unknown level empties the line, so that a level written earlier does not stay on show.
    level->setString(current ? table::textFormat("mtt_lbl_cur_blind_level_txt", {*current}) : std::string());
}

// ---- the status prompt ----------------------------------------------------------------------------------------

void MTTGameView::showWaitStartGame(std::optional<bool>) { showWaitStartGame(std::string()); }

void MTTGameView::showWaitStartGame(const std::string&) {
    auto d = table::desk();
    // -1 means that nobody is to act. While a player has the turn this does nothing, which keeps
    // the tournament's status out of a running hand.
    if (d && d->getNextUin() == -1) updateContestAndGameStatusPrompt();
}

// The order of the tests is the order of precedence: a match that has not started comes first,
// then my pending ranking, then the state of the table. A player waiting for a rank is therefore
// told so even during a break. When no case fits, nothing is sent and the prompt is not touched.
void MTTGameView::updateContestAndGameStatusPrompt() {
    auto d = mttDesk();
    if (!d) return;
    const auto contest = d->getContestStatus();
    const int status = d->getStatus();
    if (!d->isMatchGameStart()) {
        if (contest == STATUS::EVENT_STATUS_WAIT_BEGIN || contest == STATUS::EVENT_STATUS_ENTER)
            midPrompt(table::text("mtt_status_wait_begin"));
    } else if (d->isRankWait()) {
        midPrompt(table::text("mtt_rank_wait"));
    } else if (status == GC::GAME_STATE_REST) {
        // The prompt counts the break down and hides itself at 0.
        midPrompt(table::text("mtt_middle_game_rest"), std::clamp(d->getMttMidRestTime(), 0, kMaxSeconds));
    } else if (status == GC::GAME_STATE_GLOBAL_WAIT) {
        midPrompt(table::text("mtt_syn_dealing"));
    } else if (status == GC::GAME_STATE_MERGE_WAIT) {
        midPrompt(table::text("mtt_status_merge_wait"));
    } else if (status == GC::GAME_STATE_FINAL_WAIT) {
        midPrompt(table::text("mtt_status_other_final_wait"));
    }
    // Runs whatever prompt was chosen, even none: the final table and the hand-for-hand line
    // depend on the same status changes and have to follow them.
    updateDeskTxtInfo();
}

// ---- after a hand, standing up, seats ----------------------------------------------------------------------

void MTTGameView::checkStatusByBillingOver() {
    auto d = mttDesk();
    if (!d) return;
    // Once the match is over no status is shown any more; the final result has its own notice.
    if (!d->isMatchGameOver()) showWaitStartGame(std::string());
    if (d->isMatchUserLose(table::myUin())) {
        // Auto play ends in the desk as well as on screen, because the menu decides from the
        // desk's state whether its hosting row can be used.
        d->setSelfAutoPlayState(false);
        setAutoPlayState(false);
    }
}

void MTTGameView::userStandUp(std::optional<SeatId> seat) {
    SNGameView::userStandUp(seat);
    auto d = table::desk();
    // Standing up myself ends my auto play without handing me a turn.
    if (d && table::isMe(d->getOpUin())) setAutoPlayState(false, true);
}

void MTTGameView::updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) {
    // The seat is given a copy with the rank set to 0, so the tournament's rank is not passed on
    // to it while the desk's record keeps its value.
    cache::DeskUserInfo shown = record;
    shown.game_rank = 0;
    if (seat) seat->updateAutoPlayAndRank(&shown);
}

// ---- result, rank, purchase window -------------------------------------------------------------------------

void MTTGameView::showReusltDialog() {
    auto d = mttDesk();
    if (!d) return;
    const auto result = d->getMatchUserRankByUin(table::myUin());
    // Both are needed: a positive place and a record of mine. A watcher, or a result that does not
    // list me, gets no dialog.
    if (result.rank > 0 && result.record) {
        showMatchSettle(result.rank);
    } else {
        logd("a final result without my place opens nothing", TAG);
    }
}

void MTTGameView::showMatchSettle(int rank) {
    DialogOpenParams params;
    params.name = "mtt_settle";
    params.data = SngSettleData{rank, true};
    params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

void MTTGameView::updatePlayerProfitRank() {
    const auto& refs = layoutRefs();
    // Shown at every tournament table, rooms under audit too.
    if (auto record = refs.find("bnt_rt_record")) record->setVisible(true);
    auto label = refs.text("lbl_cur_rank");
    auto d = mttDesk();
    if (!label) return;
    const int rank = d ? d->getUserRankByUin(table::myUin()) : -1;
    // Three cases: below 0, also used when there is no desk, hides the label; 0 shows "--" because
    // there is no place yet; 7 shows "7". The label is made visible again at the end, since an
    // earlier call may have hidden it.
    if (rank < 0) {
        label->setVisible(false);
        return;
    }
    const std::string shown = rank > 0 ? std::to_string(rank) : std::string("--");
    label->setString(table::text("game_player_rank_title") + table::textFormat("game_player_rank", {shown}));
    label->setVisible(true);
}

std::shared_ptr<Menu> MTTGameView::createMenu() {
    // The closing callback is bound weakly to the view, so the menu does not keep its own table
    // view alive.
    return Menu::create<MenuMTT>({eng::bindWeak(weakSelf(), [](GameView& v) { v.hideMenu(); })});
}

std::shared_ptr<BaseDeskLayer> MTTGameView::getProfitInDeskClass() { return MTTProfitInDesk::make(); }

void MTTGameView::handleAfterEnterDesk() {
    auto d = mttDesk();
    if (!d) return;
    MttPurchaseData data;
    data.isAuto = true;
    const int status = d->getRebuyAddonStatus().value_or(0);
    if (status == 1) {
        data.purchaseType = GC::MTT_REPURCHASE_TYPE;
    } else if (status == 2) {
        data.purchaseType = GC::MTT_INCRSPURCHASE_TYPE;
    } else {
        return;
    }
    const int left = d->getRebuyAddonRemainTime().value_or(0);
    // A window whose time has run out, or whose time is unknown, is not opened at all. Longer
    // times are held to a day: 90000 seconds become 86400.
    if (left <= 0) return;
    data.time = std::min(left, kMaxSeconds);
    // An open window stays as it is: the dialog manager ignores a second open of its name.
    DialogOpenParams params;
    params.name = "mtt_purchase";
    params.data = data;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

// ---- the enter animations ------------------------------------------------------------------------------------

void MTTGameView::playEnterAnimation() {
    auto d = mttDesk();
    auto* f = flags();
    // Leaving here during a break keeps all flags set, so the news is still there for a call made
    // after the break.
    if (!d || !f || d->getStatus() == GC::GAME_STATE_REST) return;
    // Both animations are for seated players; for a watcher their flags stay pending. The
    // hand-for-hand prompt further down is outside this test and reaches watchers too.
    if (d->getSitDownByUin(table::myUin())) {
        // Reaching the money wins over the final table; the final-table news is then dropped.
        if (f->getFinalFlag() && f->getMoneyFlag()) f->setFinalFlag(false);
        if (f->getFinalFlag()) {
            createEnterAnimations(EnterAnimation::Final);
            // Cleared as soon as it is used: the flag outlives this view, and a rebuilt table
            // would otherwise play the same news again.
            f->setFinalFlag(false);
        } else if (f->getMoneyFlag()) {
            createEnterAnimations(EnterAnimation::Money);
            f->setMoneyFlag(false);
        }
    }
    if (f->getSycFlag()) {
        topPrompt(table::text("mtt_syn_dealing"));
        f->setSycFlag(false);
    }
}

void MTTGameView::createEnterAnimations(EnterAnimation kind) {
    // A resource that cannot be loaded costs only the animation: it is logged and the table goes
    // on. The caller clears the flag all the same, so it is not tried again at each entry.
    auto made = eng::Armature::create(table::resPath("game_anmation_qianquan_Json"));
    if (!made.ok()) {
        logw("the tournament's enter animation cannot be had: " + made.error().reason, TAG);
        return;
    }
    auto anim = made.value();
    anim->setName("qianquan");
    // One armature holds both pictures. Each bone is set explicitly, one shown and the other
    // hidden, so that only the picture for this kind is seen.
    anim->setBoneVisible("qianquan", kind == EnterAnimation::Money);
    anim->setBoneVisible("juesai", kind == EnterAnimation::Final);
    const eng::Size win = getWinSize();
    anim->setPosition(win.width / 2, win.height / 2);
    // Set before play is called, so that the end of the movement finds its handler and the
    // armature does not stay on the table.
    anim->setMovementEventCallback([](eng::Armature* a, eng::MovementEventType type, const std::string&) {
        // Removed after this frame: the armature is still in its own update.
        if (type == eng::MovementEventType::Complete) a->runAction(eng::RemoveSelf::create());
    });
    addChild(anim, FINAL_ZORDER);
    anim->play("Animation1");
}

}  // namespace rarov
