/*
 * Connects the events that tables of all modes share to hooks on the controller. Once showView has
 * made the view, onInitModuleEvent registers a handler per event, and a dispatch then runs the
 * matching hook. Removing the view or calling cleanAllEvent takes the handlers off again.
 */
#include "modules/game/AbstractGameController.h"

#include "common/ET.h"
#include "modules/game/AbstractGameView.h"
#include "net/NetReply.h"

namespace rarov {

std::shared_ptr<AbstractGameView> AbstractGameController::liveView() const {
    // The cast gives null for no view as well as for one of another class; the parent test then
    // rules out a view that has been taken off its node.
    auto view = std::dynamic_pointer_cast<AbstractGameView>(getView());
    return view && view->getParent() ? view : nullptr;
}

void AbstractGameController::onInitModuleEvent() {
    using C = AbstractGameController;
    // Each handler is bound through with, so it does not keep the controller alive. A subclass
    // with its own onInitModuleEvent must call this one or lose these events; registering one of
    // the ids again afterwards replaces the handler set here.
    addModuleEvent<ET::BROADCASTING_PLAYING_VOICE>(
        with<C>([](C& c, const PlayingVoiceArgs& a) { c.onPlayingVoice(a); }));
    addModuleEvent<ET::GAME_PLAYING_VOICE_NOTIFY>(
        with<C>([](C& c, const ChatNoticeArgs& a) { c.processPlayingVoiceNofity(a); }));
    addModuleEvent<ET::SET_GAMECHAT_IS_EANBLED>(with<C>([](C& c) { c.setVoiseCanBeUsed(); }));
    addModuleEvent<ET::GAME_CALL_REMOVEALLPLAYINGVOICE_NOTIFY>(with<C>([](C& c) { c.removeAllPlayingVoice(); }));
    addModuleEvent<ET::COMMON_QUERY_DESK_EVT>(with<C>([](C& c, const NetReply& r) { c.processInputGameEvt(r); }));
    addModuleEvent<ET::NET_CHAT_NOTICE_EVT>(with<C>([](C& c, const NetReply& r) { c.processGameChatEvt(r); }));
    addModuleEvent<ET::REQUEST_PROFIT>(with<C>([](C& c) { c.handleRequestProfit(); }));
    addModuleEvent<ET::OPEN_VIEW_RECORD_IN_DESK>(with<C>([](C& c) { c.openRecordInDesk(); }));
    addModuleEvent<ET::REMOVE_VIEW_RECORD_IN_DESK>(with<C>([](C& c) { c.removeRecordInDesk(); }));
    addModuleEvent<ET::OPEN_VIEW_PROFIT_IN_DESK>(
        with<C>([](C& c, const OpenProfitInDeskArgs& a) { c.openProfitInDesk(a); }));
    addModuleEvent<ET::REMOVE_VIEW_PROFIT_IN_DESK>(with<C>([](C& c) { c.removeProfitInDesk(); }));
    addModuleEvent<ET::OPEN_VIEW_FACE_IN_DESK>(with<C>([](C& c) { c.openFaceInDesk(); }));
    addModuleEvent<ET::REMOVE_VIEW_FACE_IN_DESK>(with<C>([](C& c) { c.removeFaceInDesk(); }));
    addModuleEvent<ET::OPEN_VIEW_CHAT_IN_DESK>(with<C>([](C& c, const OpenChatInDeskArgs& a) { c.openChatInDesk(a); }));
    addModuleEvent<ET::REMOVE_VIEW_CHAT_IN_DESK>(with<C>([](C& c) { c.removeChatInDesk(); }));
    addModuleEvent<ET::OCCUPY_BACK_TO_GAME_NOTIFY>(with<C>([](C& c) { c.occupyBackToGame(); }));
    addModuleEvent<ET::GAME_OPRATEING_HIDE_ALL_DIALOG>(with<C>([](C& c) { c.hideAllDialogView(); }));
}

void AbstractGameController::processInputGameEvt(const NetReply&) {
    // The reply's content is not read, so the wait closes on a failed query as on a good one.
    bus().dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Hide});
    bus().dispatch<ET::GLOBAL_REMOVE_TRANPARENT_LOADING>();
}

void AbstractGameController::occupyBackToGame() {
    // Needs only a view of the right class, not one that is on the scene, as liveView does.
    if (auto v = std::dynamic_pointer_cast<AbstractGameView>(getView())) v->occupyBackToGame();
}

void AbstractGameController::hideAllDialogView() {
    if (auto v = std::dynamic_pointer_cast<AbstractGameView>(getView())) v->hideAllComponentView();
}

}  // namespace rarov
