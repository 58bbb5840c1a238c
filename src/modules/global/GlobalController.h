// The controller of the always-present global layer. It enters desks (every enter request of the
// module comes to it as NET_INPUT_REQ), re-queries the current desk and has the table rebuilt,
// follows the host app to the background and back, turns the session, balance and broadcast
// pushes into actions, and forwards the overlay events to its view.
//
// Its handlers are registered when its view goes on the game scene and stay while tables come
// and go. Resends belong to the link, and the flags it sets live in the user store and the
// runtime; its own state is the desk query it waits for. One query is out at a time: asks that
// come while it is out are dropped (the reply rebuilds the table for them too), and its reply,
// its failure, a new desk entry, the clean of the link on the way back from the background, or
// kDeskQueryLost seconds without an answer since it was last sent end the wait.
#pragma once

#include <memory>
#include <optional>

#include "common/EventArgs.h"
#include "framework/vc/IController.h"
#include "modules/global/GameModuleHost.h"
#include "modules/global/GlobalView.h"

namespace rarov {

class Runtime;
struct NetReply;

class GlobalController : public IController {
public:
    static constexpr const char* TAG = "GlobalController";
    static constexpr double kEnterDeskTimeout = 10;
    // A desk query not answered this long after it was last sent counts as lost: its time-out,
    // the resend's wait after a time-out, and a second to spare.
    static constexpr double kDeskQueryLost = 11;

    std::shared_ptr<GlobalView> getGlobalView() const { return std::static_pointer_cast<GlobalView>(_view); }

    // NET_INPUT_REQ.
    void enterDesk(const EnterDeskArgs& args);
    // FORCE_REFRESH_GAME_EVENT; `cameBack` when the table was kept over the background, whose
    // handlers are gone by then. Dropped while another query is out.
    void queryDesk(bool cameBack = false);
    // APPLICATION_ACTIONS_EVENT.
    void onApplicationActions(const ApplicationActionsArgs& args);

protected:
    // `modules` owns the tables (the module manager) and outlives this controller.
    explicit GlobalController(GameModuleHost* modules) : _modules(modules) {}
    friend class IController;

    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;

private:
    void sendEnterDesk(const EnterDeskArgs& args);
    void onEnterDeskReply(const EnterDeskArgs& args, const NetReply& reply);
    std::optional<int> deskQueryCmd() const;
    void sendDeskQuery(int cmd, bool cameBack);
    void resendDeskQuery(unsigned id, bool cameBack);
    bool waitsFor(unsigned id) const { return _deskQuery && _deskQuery->id == id; }
    void onQueryDeskReply(unsigned id, bool cameBack, const NetReply& reply);
    // The server ended this session: no table, no link, no login until the host starts us again.
    void endSession(bool tellHost);
    void clear();
    void clearKeepingTable();
    void clearCommon();
    void showWait(const WaitArgs& args);
    void showToast(const ToastArgs& args);
    void onUserPropChange(const NetReply& reply);
    void onBroadcast(const BroadcastArgs& record);
    std::string errorText(int code, const char* fallbackKey, bool formatted) const;
    std::weak_ptr<GlobalController> weakSelf();
    static Runtime& rt();

    GameModuleHost* _modules;

    struct DeskQueryWait {
        unsigned id = 0;
        double lostAt = 0;  // process time
        bool dropLogged = false;
    };
    std::optional<DeskQueryWait> _deskQuery;
    unsigned _deskQueriesSent = 0;
};

}  // namespace rarov
