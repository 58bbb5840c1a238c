#include "modules/game/mttgame/MTTGameEntry.h"

#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/mttgame/MTTGameController.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

std::shared_ptr<cache::Desk> MTTGameEntry::createDesk() {
    return cache::Desk::create<cache::MTTDesk>(Runtime::current().cache->deskContext());
}

std::shared_ptr<AbstractGameController> MTTGameEntry::createGameController() {
    return IController::make<MTTGameController>();
}

std::optional<EnterDeskArgs> MTTGameEntry::getEnterDeskArgs(std::optional<int> gameType) {
    EnterDeskArgs args;
    args.cmd = CMD::CMD_MTT_ENTER_DESK_REQ;
    args.body = nlohmann::json::object();
    // A caller that knows the game type resumes the table the server already has for me.
    if (gameType && *gameType != GameConstants::GAME_TYPE_NONE) return args;
    Platform* host = Runtime::current().host.platform.get();
    if (!host) return args;
    args.body["event_id"] = host->getVokMatchId();
    args.body["desk_id"] = host->getVokViewMatchDeskId();
    // The wire field is a number: the host's text is read whole, never through a double.
    if (auto id = viewOpenIdOf(host->getVokViewOpenId())) {
        args.body["view_openid"] = *id;
    } else {
        logw("the watched player's id is not a number: view_openid left out", TAG);
    }
    return args;
}

}  // namespace rarov
