// The base of the table controllers of every mode. The module manager holds the live one and
// shows, removes and rebuilds its table view. The base registers what every table answers in the
// same way (voice and chat notices, the desk query's reply, the statistics request, the four side
// panels, the return from a held seat, hiding every panel when my turn starts); most of its
// handlers are hooks the ordinary table controller fills.
#pragma once

#include <memory>

#include "common/TableEventArgs.h"
#include "framework/vc/IController.h"

namespace rarov {

struct NetReply;
class AbstractGameView;

class AbstractGameController : public IController {
public:
    static constexpr const char* TAG = "AbstractGameController";

    // Drops every handler of this controller (and of its sub-controllers), so that no push
    // reaches a table view that is about to be rebuilt.
    virtual void cleanAllEvent() { clearModuleEvent(); }

    // The table view while it is alive (present and on the scene); null otherwise.
    std::shared_ptr<AbstractGameView> liveView() const;

    // ---- hooks of the base's handlers ----
    virtual void onPlayingVoice(const PlayingVoiceArgs&) {}
    virtual void processPlayingVoiceNofity(const ChatNoticeArgs&) {}
    virtual void setVoiseCanBeUsed() {}
    virtual void removeAllPlayingVoice() {}
    // The desk query's reply: the base closes the wait; subclasses call it first.
    virtual void processInputGameEvt(const NetReply& reply);
    virtual void processGameChatEvt(const NetReply&) {}
    virtual void handleRequestProfit() {}
    virtual void openRecordInDesk() {}
    virtual void removeRecordInDesk() {}
    virtual void openProfitInDesk(const OpenProfitInDeskArgs&) {}
    virtual void removeProfitInDesk() {}
    virtual void openFaceInDesk() {}
    virtual void removeFaceInDesk() {}
    virtual void openChatInDesk(const OpenChatInDeskArgs&) {}
    virtual void removeChatInDesk() {}
    void occupyBackToGame();
    void hideAllDialogView();

protected:
    AbstractGameController() = default;

    void onInitModuleEvent() override;
    void onRemoveView() override {}
};

}  // namespace rarov
