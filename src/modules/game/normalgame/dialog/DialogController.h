// The ordinary table's dialog manager, and the base of the sit-and-go, tournament and Omaha
// managers, which run this init first and then merge their own names with registerDialogClass.
//
// Beside opening and closing dialogs it sends the few requests the dialogs ask for by event (the
// supply information, a player's profile, the room owner's pause, resume, disband, settings and
// member permissions, the paid expressions) and hands each reply to the open dialog that waits
// for it, or to nobody once that dialog has closed (the stores are written all the same). It
// turns the room-settings push into its timed toasts and model updates, and relays the room's
// pause state and time left to the open dialogs. Command numbers come from the table kind's
// command map, so every kind sends its own.
//
// The room owner's requests go out only while my uin is the room's creator or one of its
// managers; the server stays the authority on them.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "modules/game/normalgame/dialog/AbstractDialogController.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

struct NetReply;

class DialogController : public AbstractDialogController {
public:
    static constexpr const char* TAG = "DialogController";
    // The room-settings toasts: the first after this many seconds, each next one later by the
    // step, each shown for the step.
    static constexpr float kSettingsToastFirst = 0.1f;
    static constexpr float kSettingsToastStep = 1.5f;

    void handleOpenDialog(const DialogOpenParams& params) override;
    void changeStyle(const std::string& name) override;
    void updateLineStyle(const std::string& name);

    // ---- requests and notices ----
    void getSupplyChipsInfo(const SupplyChipsInfoArgs& args);
    void openGamerView(const DialogOpenParams& params);
    void setDeskInfo(const NetReply& push);
    void resetGameLabel();
    void setGamePause();
    void updateGameLeftTime(const GameLeftTimeTextArgs& args);
    // A room owner's command without a body (pause, restart, disband): only a failure is shown.
    void reqRoomCommand(std::string_view cmdKey);
    void settingDeskReq(const SettingDeskReqArgs& args);
    void reqUserPermsList();
    void reqOneUserPerms(const OneUserPermsReqArgs& args);
    void reqInteractPhiz(const InteractPhizReqArgs& args);

protected:
    DialogController() = default;
    friend class IController;

    // The base's global-event hook, then the ordinary table's names.
    void init() override;
    void onInitModuleEvent() override;
    void onRemoveView() override;

    // Sends a request by the desk's command-map key, or by a fixed number. The reply reaches
    // `onReply` whether or not this manager still lives (replies write the stores); `self` is
    // null once it is gone.
    using ReplyFn = std::function<void(DialogController* self, const NetReply& reply)>;
    void sendByKey(std::string_view key, nlohmann::json body, ReplyFn onReply);
    void sendCmd(int cmd, nlohmann::json body, ReplyFn onReply);
    // The room owner's requests: refused (with a log line) unless my uin runs the room.
    bool mayRunRoom(std::string_view what) const;
    static void toastError(const NetReply& reply);
};

}  // namespace rarov
