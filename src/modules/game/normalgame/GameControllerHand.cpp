// A hand as the controller follows it: the start with its timeline of antes, blinds and the deal,
// the board cards, bets and folds, the result and the cards shown at the end. Each push updates
// the desk model, is checked against its fingerprint, and only then reaches the table view.
#include "modules/game/normalgame/GameController.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/DeskRead.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/user/User.h"
#include "music/MusicPlayer.h"
#include "net/NetReply.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A delayed step of the hand on the start node: it dies with the node when the next hand starts.
void onStartNode(GameView& view, double seconds, std::function<void()> fn) {
    Util::targetDelayRun(view.getGameStartNode(), static_cast<float>(seconds), std::move(fn));
}

}  // namespace

// ---- the start of a hand ----------------------------------------------------------------------------------

void GameController::processGameStartEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    // 1.
    d->setIsGameSettling(false);
    d->setIsMyGameSettling(false);
    v->stopRollSeat();
    v->gameClearAll();
    // 2.
    if (auto info = d->getCustomizeInfo(); info && info->is_paused == 1) {
        v->showWaitStartGame();
        v->setPanelCardKuangVisible(false);
    } else {
        v->hideWaitStartGame();
        v->setPanelCardKuangVisible(true);
    }
    if (v->checkLeftCardToast) v->checkLeftCardToast->removeLeftCardToast();
    // 3.
    d->updateCacheByStart(msg);
    if (!checkFingerprint(msg, CMD::GAME_STAR_EVT)) return;
    // 4.
    v->updateCallTimeStatus();
    v->resetSomeVariable();
    v->isShowLeftCardBtn(false);
    // 5.
    for (const auto& rec : d->getUserList()) {
        auto widget = rec ? v->getUser(rec->seatid) : nullptr;
        if (!widget) continue;
        widget->ready();
        widget->updateBaseInfo();
        updateAutoPlayAndRank(widget, *rec);
    }
    // 6. The dealer moves; then the antes, or the blinds.
    const double dealerMove = v->updateDealer();
    std::weak_ptr<GameController> weak = std::static_pointer_cast<GameController>(shared_from_this());
    auto blindStep = [weak] {
        auto c = weak.lock();
        auto gv = c ? c->liveGameView() : nullptr;
        auto dd = desk();
        if (!gv || !dd) return;
        double wait = 0;
        for (const auto& rec : dd->getUserList()) {
            auto widget = rec ? gv->getUser(rec->seatid) : nullptr;
            if (!widget || !widget->isOnDesk() || rec->round_chips.value_or(0) <= 0) continue;
            wait = widget->mustSpendBet(*rec->round_chips, rec->size_blind);
            widget->updatePlayTag();
        }
        if (dd->getStraddleDelayTime().value_or(0) > 0) {
            c->straddleStep(wait);
            return;
        }
        std::weak_ptr<GameView> weakView = gv;
        onStartNode(*gv, wait, [weakView] {
            if (auto g = weakView.lock()) g->setTotalChips();
        });
        onStartNode(*gv, wait + 0.3, [weak] {
            if (auto cc = weak.lock()) cc->_gameStartActions();
        });
    };
    if (checkMustSpend()) {
        onStartNode(*v, dealerMove, [weak, blindStep] {
            auto c = weak.lock();
            auto gv = c ? c->liveGameView() : nullptr;
            auto dd = desk();
            if (!gv || !dd) return;
            double wait = 0;
            for (const auto& rec : dd->getUserList()) {
                auto widget = rec ? gv->getUser(rec->seatid) : nullptr;
                const int s = rec ? rec->status.value_or(0) : 0;
                if (!widget || !widget->isOnDesk() || s < GC::USER_STATE_INGAME || s == GC::USER_STATE_OCCUPY_LEAVE) continue;
                wait = widget->mustSpendBet(dd->getPreviousBet(), std::nullopt);
            }
            if (wait <= 0.1) wait = 1;
            std::weak_ptr<GameView> weakView = gv;
            onStartNode(*gv, wait, [weakView] {
                if (auto g = weakView.lock())
                    if (auto d2 = desk()) g->setTotalChips(d2->getTotalPreviousChips());
            });
            onStartNode(*gv, wait + 0.5, [weakView, blindStep] {
                auto g = weakView.lock();
                if (!g) return;
                GameView::Collection collect;
                collect.retain_status = true;
                const double took = g->collectChipToDesk(collect);
                onStartNode(*g, took + 0.3, blindStep);
            });
        });
    } else {
        onStartNode(*v, dealerMove, blindStep);
    }
    // 10.
    bus().dispatch<ET::HIDE_GAME_PROMPT_MID>();
}

bool GameController::checkMustSpend() {
    auto d = desk();
    return d && d->getPreviousBet() > 0 && d->getMustSpend() > 0;
}

void GameController::straddleStep(double wait) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    const auto& mine = d->getStraddleMy();
    auto me = d->getUserByUin(table::myUin());
    const bool inHand = me && me->status.value_or(0) >= GC::USER_STATE_INGAME;
    if (mine && mine->available.value_or(0) != 0 && !inHand) {
        // A straddle offered to a player out of the hand is not asked; the deal goes on.
        onStartNode(*v, wait + 0.3, with<GameController>([](GameController& c) { c._gameStartActions(); }));
        return;
    }
    // The straddle decision comes by its own pushes; the deal goes on after its wait, so a room
    // with a straddle never stalls on a dialog that no registry holds.
    const double delay = d->getStraddleDelayTime().value_or(3);
    onStartNode(*v, wait + 0.3 + delay, with<GameController>([](GameController& c) { c._gameStartActions(); }));
}

void GameController::_gameStartActions() {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    d->setIsGamingRealy(true);
    const double deal = v->giveUser2Card(false);
    onStartNode(*v, deal + 1, with<GameController>([](GameController& c) {
        auto gv = c.liveGameView();
        auto dd = desk();
        if (!gv || !dd) return;
        if (gv->myselfWidget()) gv->myselfWidget()->updateMaxCardInfo();
        if (gv->doUICheck({GC::CHECKUI_OTHER_HANDCARDS}, "_gameStartActions")) return;
        if (gv->doUICheck({GC::CHECKUI_HANDCARDS}, "_gameStartActions")) return;
        auto next = c.getUserByCache(dd->getNextUin());
        if (!next || !next->widget) return;
        std::weak_ptr<User> weakSeat = next->widget;
        gv->addTimerDelay(0, next->widget, c.focusOn(weakSeat, true));
    }));
}

std::function<void()> GameController::focusOn(std::weak_ptr<User> seat, bool checkCards) {
    return with<GameController>([seat, checkCards](GameController& c) {
        auto gv = c.liveGameView();
        if (!gv) return;
        if (checkCards) c.checkUserHasCard();
        gv->setForcusLightAngle(seat.lock());
    });
}

void GameController::checkUserHasCard() {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    auto me = d->getUserByUin(table::myUin());
    if (me && me->status.value_or(0) >= GC::USER_STATE_INGAME) v->checkMySelfHasCard();
}

// ---- board, bets, folds -----------------------------------------------------------------------------------

void GameController::processOpenSharedCardsEvt(const NetReply& reply) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    if (d->getStatus() != GC::GAME_STATE_INGAME) return;
    const pb::Message& msg = *reply.model;
    // 2.
    v->hideForcusLight();
    d->updateByShareCards(msg);
    d->updatePlayInfo(pb::getMessage(msg, "play_info"));
    d->updateTotalChipsDetails(msg);
    v->hideMyTurnsBt();
    v->hideOtherTurnsButton();
    v->hideAddMoneyView();
    if (!checkFingerprint(msg, CMD::OPEN_SHARE_CARDS_EVT)) return;
    // 3, 4.
    v->resetSomeVariable();
    const auto reverse = pb::getInt(msg, "reverse_show_cards_order");
    d->setReverseShowCardsOrder(reverse ? std::optional<int>(static_cast<int>(*reverse)) : std::nullopt);
    d->updateCardsFormation(msg, "users");
    if (reverse == 1) {
        std::vector<GameView::ShownHand> hands;
        for (const pb::Message* u : pb::repeated(msg, "users"))
            hands.push_back({cache::detail::toSeatId(pb::getInt(*u, "seatid")), cache::detail::readCards(*u, "cards")});
        v->showAtChangAllCards(hands);
    }
    // 5.
    const auto turnRisk = pb::getInt(msg, "risk_result_turn_round");
    const auto riverRisk = pb::getInt(msg, "risk_result_river_round");
    for (auto r : {turnRisk, riverRisk})
        if (r == 1 || r == 2) v->isNotifyNoNeedBuyInsurance = true;
    // 6.
    const double deal = v->giveDeskCard(cache::detail::readCards(msg, "share_cards"), {}, 0.3);
    // 7, 8.
    Util::targetDelayRun(v.get(), static_cast<float>(deal + 0.5), with<GameController>([](GameController& c) {
                             auto gv = c.liveGameView();
                             auto dd = desk();
                             if (!gv || !dd) return;
                             if (auto next = c.getUserByCache(dd->getNextUin()); next && next->widget) {
                                 std::weak_ptr<User> weakSeat = next->widget;
                                 gv->addTimerDelay(0, next->widget, c.focusOn(weakSeat));
                             }
                             auto mine = c.getUserByCache(table::myUin());
                             if (!mine || !mine->widget) return;
                             if (dd->getReverseShowCardsOrder() != 1) {
                                 mine->widget->updateMaxCardInfo();
                                 if (mine->record->status != GC::USER_STATE_GIVEUP) c.showMaxCardsGroup(mine->widget);
                             } else {
                                 c.showMaxCardsGroup(mine->widget);
                             }
                         }));
}

void GameController::processFllowEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    v->hideWaitStartGame();
    d->updateCacheByBet(msg);
    if (!checkFingerprint(msg, CMD::FOLLOW_RESPONSE_EVT)) return;
    const pb::Message* opUser = pb::getMessage(msg, "op_user");
    const auto uin = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    auto actor = getUserByCache(uin);
    if (actor && actor->widget && opUser) {
        if (auto using_ = pb::getInt(*opUser, "call_time_using")) actor->widget->call_time_using = static_cast<int>(*using_);
    }
    v->setTotalChips();
    if (!actor || !actor->widget || !opUser) return;
    // 3. A bet the server made for me flies now; my own taps flew already.
    if (table::isMe(uin) && pb::getInt(*opUser, "is_server_op") == 1) {
        const auto chips = pb::getInt(*opUser, "bet_chips").value_or(0);
        if (chips > 0) {
            const double flight = actor->widget->flyChipAnimation(chips);
            if (flight > 0) v->setActionLastTime("collect_chips", flight);
        }
    }
    // 4.
    const double flight = actor->widget->bet(*opUser);
    if (flight > 0) v->setActionLastTime("collect_chips", flight);
    // 5.
    if (auto next = getUserByCache(d->getNextUin()); next && next->widget) {
        std::weak_ptr<User> weakSeat = next->widget;
        v->addTimerDelay(0, next->widget, focusOn(weakSeat));
    } else {
        v->hideOtherTurnsButton();
    }
    // 6.
    const auto betType = pb::getInt(*opUser, "bet_type");
    if (betType == 0 || betType == 1 || betType == 4) {
        if (!table::isMe(uin)) table::playEffect("ADD_CHIPS");
    } else if (betType == 2) {
        table::playEffect("ALLIN");
    } else if (betType == 3) {
        table::playEffect("CHECK");
    }
    // 7.
    if (d->getIsGlobalSilent())
        bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{table::text("game_status_global_silent")});
}

void GameController::processGiveUpEvt(const NetReply& reply) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    d->updateCacheByGiveUp(&msg);
    if (!checkFingerprint(msg, CMD::GIVEUP_RESPONSE_EVT)) return;
    const pb::Message* opUser = pb::getMessage(msg, "op_user");
    const auto uin = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    auto folder = getUserByCache(uin);
    if (!folder || !folder->widget) return;
    if (opUser)
        if (auto using_ = pb::getInt(*opUser, "call_time_using")) folder->widget->call_time_using = static_cast<int>(*using_);
    const bool mine = table::isMe(uin);
    if (mine && opUser && pb::getInt(*opUser, "is_server_op") == 1) d->setPotChips(0);
    folder->widget->dropCard();
    v->userGiveUp(uin);
    if (auto next = getUserByCache(d->getNextUin()); next && next->widget) {
        std::weak_ptr<User> weakSeat = next->widget;
        v->addTimerDelay(0, next->widget, focusOn(weakSeat));
    } else {
        v->hideOtherTurnsButton();
    }
    if (mine) {
        v->hideOtherTurnsButton();
        if (bolTimeOutToDrop) showGiveUpTips();
        bolTimeOutToDrop = false;
        d->setPotChips(0);
    }
    table::playEffect("FOLP");
}

void GameController::showGiveUpTips() { table::toast(table::text("tip_new_desc_0")); }

// ---- result and shown cards ----------------------------------------------------------------------------------

void GameController::processResultEvt(const NetReply& reply) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    d->setIsGameOverSettling(true);
    d->updateCacheByOver(msg);
    d->updateCardsFormation(msg, "multi_user_cards");
    v->isMultiCardGameType = !d->getMultiCards().empty();
    v->is_multi_card = v->isMultiCardGameType;
    v->remainTime = d->getRemainTime();
    v->processGameOver(reply);
    bus().dispatch<ET::HIDE_GAME_PROMPT_MID>();
    v->hideForcusLight();
}

void GameController::showUserCards(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model || !d->getIsMyGameSettling()) return;
    for (const pb::Message* entry : pb::repeated(*reply.model, "user_cards")) {
        const auto uin = pb::getInt(*entry, "uin");
        auto player = getUserByCache(uin);
        if (!player || !player->widget) continue;
        SeatCardShow show;
        show.noCardType = false;
        if (auto mc = pb::getInt(*entry, "max_card_type")) show.mc = static_cast<int>(*mc);
        show.cards = cache::detail::readCards(*entry, "cards");
        double delay = 0.3;
        if (player->record->status == GC::USER_STATE_GIVEUP && v->checkShowDownStage())
            delay = v->delayPayChipsLastTime + v->delayCollectChipsLastTime + 0.2;
        std::weak_ptr<User> weakSeat = player->widget;
        v->delayRun(static_cast<float>(delay), [weakSeat, show] {
            auto seat = weakSeat.lock();
            auto dd = desk();
            if (seat && dd && dd->getIsMyGameSettling()) seat->showMyCard(show);
        });
    }
}

}  // namespace rarov
