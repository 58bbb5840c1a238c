// A hand as the controller follows it: the start with its timeline of antes, blinds and the deal,
// the board cards, bets and folds, the result and the cards shown at the end. Each push updates
// the desk model, is checked against its fingerprint, and only then reaches the table view.
//
// The start's steps run on the view's start node and the others on its hand node; the next hand
// start clears both, so no step of an old hand reaches a new one. A step reads the model when it
// runs and finds its players by uin.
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

// A delayed step of the hand's start on the start node: it dies with the node's runs when the
// next hand starts.
void onStartNode(GameView& view, double seconds, std::function<void()> fn) {
    Util::targetDelayRun(view.getGameStartNode(), static_cast<float>(std::max(0.0, seconds)), std::move(fn));
}

// The acting player of a bet push as the seat reads it.
cache::DeskUserInfo opUserOf(const pb::Message& opUser) {
    cache::DeskUserInfo op;
    op.uin = pb::getInt(opUser, "uin");
    op.chips = pb::getInt(opUser, "chips");
    op.bet_chips = pb::getInt(opUser, "bet_chips");
    if (auto t = pb::getInt(opUser, "bet_type")) op.bet_type = static_cast<int>(*t);
    return op;
}

// A push whose board is longer than any hand deals reaches neither the model nor the view. The
// server has moved on meanwhile (a street dealt, a hand ended), so the table asks for the desk,
// as for a model that differs from the server's, rather than wait on a state that is gone.
bool refusedForItsBoard(const pb::Message& msg, int cmd) {
    const auto overflow = cache::Desk::boardOverflow(msg);
    if (!overflow) return false;
    logw("push " + std::to_string(cmd) + " with " + *overflow + " is refused; the desk is queried again",
         GameController::TAG);
    table::bus().dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    return true;
}

}  // namespace

// ---- the start of a hand ----------------------------------------------------------------------------------

void GameController::processGameStartEvt(const NetReply& reply) {
    auto v = view();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    // The last hand goes: its display, its pending steps, its cards and chips.
    d->setIsGameSettling(false);
    d->setIsMyGameSettling(false);
    v->stopRollSeat();
    v->gameClearAll();
    _straddle = StraddleWait{v->handNumber()};
    // A paused desk shows its wait instead of the card frame.
    if (auto info = d->getCustomizeInfo(); info && info->is_paused == 1) {
        v->showWaitStartGame();
        v->setPanelCardKuangVisible(false);
    } else {
        v->hideWaitStartGame();
        v->setPanelCardKuangVisible(true);
    }
    v->removeLeftCardToast();
    // A failed check leaves the cleared table until the desk query rebuilds it.
    d->updateCacheByStart(msg);
    if (!checkFingerprint(msg, CMD::GAME_STAR_EVT)) return;
    // Fresh call-time state and turn flags; the left-card button and the insurance layer go.
    v->updateCallTimeStatus();
    v->resetSomeVariable();
    v->isShowLeftCardBtn(false);
    bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
    // Every seat with a player starts the hand afresh, auto-play and rank marks included.
    for (const auto& rec : d->getUserList()) {
        auto widget = rec ? v->getUser(rec->seatid) : nullptr;
        if (!widget) continue;
        widget->ready();
        widget->updateBaseInfo();
        updateAutoPlayAndRank(widget, *rec);
    }
    // The dealer moves; then the antes, or the blinds.
    const double dealerMove = v->updateDealer();
    const bool antes = checkMustSpend();
    onStartNode(*v, dealerMove, with<GameController>([antes](GameController& c) {
        if (antes) {
            c.anteStep();
        } else {
            c.blindStep();
        }
    }));
    bus().dispatch<ET::HIDE_GAME_PROMPT_MID>();
}

bool GameController::checkMustSpend() {
    auto d = desk();
    return d && d->getPreviousBet() > 0 && d->getMustSpend() > 0;
}

void GameController::anteStep() {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    // Every player in the hand whose seat is on the table puts the ante in front.
    double wait = 0;
    for (const auto& rec : d->getUserList()) {
        auto widget = rec ? v->getUser(rec->seatid) : nullptr;
        const int s = rec ? rec->status.value_or(0) : 0;
        if (!widget || !widget->isOnDesk() || s < GC::USER_STATE_INGAME || s == GC::USER_STATE_OCCUPY_LEAVE) continue;
        wait = widget->mustSpendBet(d->getPreviousBet(), std::nullopt);
    }
    if (wait <= kShortFlight) wait = kShortFlightWait;
    std::weak_ptr<GameView> weakView = v;
    onStartNode(*v, wait, [weakView] {
        auto g = weakView.lock();
        auto dd = desk();
        if (g && dd) g->setTotalChips(dd->getTotalPreviousChips());
    });
    onStartNode(*v, wait + kAnteCollectDelay, with<GameController>([](GameController& c) {
        auto g = c.liveGameView();
        if (!g) return;
        GameView::Collection collect;
        collect.retain_status = true;
        const double took = g->collectChipToDesk(collect);
        onStartNode(*g, took + kAfterAnteCollect, c.with<GameController>([](GameController& cc) { cc.blindStep(); }));
    }));
}

void GameController::blindStep() {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d) return;
    // The blinds (and every other chip in front of a seat) fly in.
    double wait = 0;
    for (const auto& rec : d->getUserList()) {
        auto widget = rec ? v->getUser(rec->seatid) : nullptr;
        if (!widget || !widget->isOnDesk() || rec->round_chips.value_or(0) <= 0) continue;
        wait = widget->mustSpendBet(*rec->round_chips, rec->size_blind);
        widget->updatePlayTag();
    }
    if (d->getStraddleDelayTime().value_or(0) > 0) {
        straddleStep(wait);
        return;
    }
    std::weak_ptr<GameView> weakView = v;
    onStartNode(*v, wait, [weakView] {
        if (auto g = weakView.lock()) g->setTotalChips();
    });
    onStartNode(*v, wait + kDealAfterBlinds, with<GameController>([](GameController& c) { c._gameStartActions(); }));
}

void GameController::_gameStartActions() {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || _dealtHand == v->handNumber()) return;
    _dealtHand = v->handNumber();
    // The hand is really on: the hole cards are dealt, then the first turn, unless a self-check had to
    // refresh the table.
    d->setIsGamingRealy(true);
    const double deal = v->giveUser2Card(false);
    onStartNode(*v, deal + kFirstTurnAfterDeal, with<GameController>([](GameController& c) {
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
    if (refusedForItsBoard(msg, CMD::OPEN_SHARE_CARDS_EVT)) return;
    // The betting round ends: the model takes the board, the turn controls go.
    v->hideForcusLight();
    d->updateByShareCards(msg);
    d->updatePlayInfo(pb::getMessage(msg, "play_info"));
    d->updateTotalChipsDetails(msg);
    v->hideMyTurnsBt();
    v->hideOtherTurnsButton();
    v->hideAddMoneyView();
    if (!checkFingerprint(msg, CMD::OPEN_SHARE_CARDS_EVT)) return;
    // A new street clears the turn flags; a push that shows the hands turns every one up now.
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
    // A turn or river insurance result of 1 or 2 means none to buy; when the board already stands where
    // its no-need check belongs, the check runs now.
    const auto turnRisk = pb::getInt(msg, "risk_result_turn_round");
    const auto riverRisk = pb::getInt(msg, "risk_result_river_round");
    for (auto r : {turnRisk, riverRisk})
        if (r == 1 || r == 2) v->setNotifyNoNeedBuyInsurance(true);
    if (turnRisk && v->getDeskCardsFanPaiIndex() == 3)
        bus().dispatch<ET::NO_NEED_BUY_INSURANCE_CHECK>(NoNeedBuyInsuranceArgs{3, reply.model});
    if (riverRisk && v->getDeskCardsFanPaiIndex() == 4)
        bus().dispatch<ET::NO_NEED_BUY_INSURANCE_CHECK>(NoNeedBuyInsuranceArgs{4, reply.model});
    // The round's bets are gathered 0.3 s into the deal; the insurance hears of the third
    // and the fourth card.
    std::shared_ptr<const pb::Message> data = reply.model;
    auto perCard = [data](int index) {
        if (index == 3 || index == 4)
            table::bus().dispatch<ET::NO_NEED_BUY_INSURANCE_CHECK>(NoNeedBuyInsuranceArgs{index, data});
    };
    const double deal = v->giveDeskCard(cache::detail::readCards(msg, "share_cards"), perCard, kBoardCollectDelay);
    // After the board: the next player's turn, and my best hand, which a fold hides unless the hands are shown.
    v->handDelayRun(deal + kTurnAfterBoard, with<GameController>([](GameController& c) {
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
    // The model takes the bet first; a failed check waits for the desk query.
    v->hideWaitStartGame();
    d->updateCacheByBet(msg);
    if (!checkFingerprint(msg, CMD::FOLLOW_RESPONSE_EVT)) return;
    // The bettor's call-time use and the pot total.
    const pb::Message* opUser = pb::getMessage(msg, "op_user");
    const auto uin = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    auto actor = getUserByCache(uin);
    if (actor && actor->widget && opUser) {
        if (auto using_ = pb::getInt(*opUser, "call_time_using"))
            actor->widget->call_time_using = static_cast<int>(*using_);
    }
    v->setTotalChips();
    if (!actor || !actor->widget || !opUser) return;
    // A bet the server made for me flies now; my own taps flew already.
    if (table::isMe(uin) && pb::getInt(*opUser, "is_server_op") == 1) {
        const auto chips = pb::getInt(*opUser, "bet_chips").value_or(0);
        if (chips > 0) {
            const double flight = actor->widget->flyChipAnimation(chips);
            if (flight > 0) v->setActionLastTime("collect_chips", flight);
        }
    }
    // The bet shows in front of the seat; the collection waits for its flight.
    const double flight = actor->widget->bet(opUserOf(*opUser));
    if (flight > 0) v->setActionLastTime("collect_chips", flight);
    // The turn passes on; with nobody to act, the pre-select toggles go.
    if (auto next = getUserByCache(d->getNextUin()); next && next->widget) {
        std::weak_ptr<User> weakSeat = next->widget;
        v->addTimerDelay(0, next->widget, focusOn(weakSeat));
    } else {
        v->hideOtherTurnsButton();
    }
    // The bet's sound; a call or raise of mine makes none here.
    const auto betType = pb::getInt(*opUser, "bet_type");
    if (betType == 0 || betType == 1 || betType == 4) {
        if (!table::isMe(uin)) table::playEffect("ADD_CHIPS");
    } else if (betType == 2) {
        table::playEffect("ALLIN");
    } else if (betType == 3) {
        table::playEffect("CHECK");
    }
    // A silenced table says so again.
    if (d->getIsGlobalSilent())
        bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{table::text("game_status_global_silent")});
}

void GameController::processGiveUpEvt(const NetReply& reply) {
    auto v = liveGameView();
    auto d = desk();
    if (!v || !d || !reply.model) return;
    const pb::Message& msg = *reply.model;
    // The model takes the fold first; a failed check waits for the desk query.
    d->updateCacheByGiveUp(&msg);
    if (!checkFingerprint(msg, CMD::GIVEUP_RESPONSE_EVT)) return;
    // The folder's call-time use.
    const pb::Message* opUser = pb::getMessage(msg, "op_user");
    const auto uin = opUser ? pb::getInt(*opUser, "uin") : std::nullopt;
    auto folder = getUserByCache(uin);
    if (!folder || !folder->widget) return;
    if (opUser)
        if (auto using_ = pb::getInt(*opUser, "call_time_using"))
            folder->widget->call_time_using = static_cast<int>(*using_);
    // A fold the server made for me clears my pot chips.
    const bool mine = table::isMe(uin);
    if (mine && opUser && pb::getInt(*opUser, "is_server_op") == 1) d->setPotChips(0);
    // The folded cards fly off.
    folder->widget->dropCard();
    v->userGiveUp(uin);
    // The turn passes on; with nobody to act, the pre-select toggles go.
    if (auto next = getUserByCache(d->getNextUin()); next && next->widget) {
        std::weak_ptr<User> weakSeat = next->widget;
        v->addTimerDelay(0, next->widget, focusOn(weakSeat));
    } else {
        v->hideOtherTurnsButton();
    }
    // My own fold: the pre-select toggles go, a fold by time-out is told, my pot chips clear.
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
    // Only a hand in play has a result: one that ends no hand would show a settlement of nothing
    // and turn the fingerprint checks off while it runs.
    if (d->getStatus() != GC::GAME_STATE_INGAME) {
        logw("a result push while no hand is in play is refused", TAG);
        return;
    }
    if (refusedForItsBoard(msg, CMD::RESULT_EVT)) return;
    // The result is received before the model takes it, so the settled players stay as shown.
    d->setIsGameOverSettling(true);
    d->updateCacheByOver(msg);
    d->updateCardsFormation(msg, "multi_user_cards");
    // The view takes the pot details, the multi-card runs and the time left.
    v->setTotalChipsDetailMulticard(d->getTotalChipsDetails().value_or(std::vector<cache::ChipsDetailPtr>{}));
    v->setMultiCardGame(!d->getMultiCards().empty());
    v->setRemainTime(d->getRemainTime());
    v->processGameOver(reply);
    // Nobody is to act: the middle prompt and the focus beam go.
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
        ShowCardArgs show;
        show.noCardType = false;
        if (auto mc = pb::getInt(*entry, "max_card_type")) show.mc = static_cast<int>(*mc);
        const auto values = cache::detail::readCards(*entry, "cards");
        for (std::size_t k = 0; k < values.size(); ++k) show.cards[static_cast<int>(k) + 1] = values[k];
        double delay = kShowCardsDelay;
        if (player->record->status == GC::USER_STATE_GIVEUP && v->checkShowDownStage())
            delay = v->getDelayPayChipsLastTime() + v->getDelayCollectChipsLastTime() + kShowFoldedCardsExtra;
        v->handDelayRun(delay, with<GameController>([uin, show](GameController& c) {
                            auto dd = desk();
                            if (!dd || !dd->getIsMyGameSettling()) return;
                            if (auto seated = c.getUserByCache(uin); seated && seated->widget)
                                seated->widget->showMyCard(show);
                        }));
    }
}

}  // namespace rarov
