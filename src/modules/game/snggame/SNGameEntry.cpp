/*
 * Builds the desk model and table controller for a sit-and-go entry and extends the ordinary enter
 * request. The base class makes the request first; only a request whose new_desk is the integer 0
 * then gains the watching fields, filled from the host platform.
 */
#include "modules/game/snggame/SNGameEntry.h"

#include "cache/Cache.h"
#include "cache/desk/SNGDesk.h"
#include "framework/log/Log.h"
#include "modules/game/snggame/SNGameController.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

std::shared_ptr<cache::Desk> SNGameEntry::createDesk() {
    return cache::Desk::create<cache::SNGDesk>(Runtime::current().cache->deskContext());
}

std::shared_ptr<AbstractGameController> SNGameEntry::createGameController() {
    return IController::make<SNGameController>();
}

std::optional<EnterDeskArgs> SNGameEntry::getEnterDeskArgs(std::optional<int> gameType) {
    auto args = AbstractGameEntry::getEnterDeskArgs(gameType);
    if (!args) return args;
    // A reference into args, so the fields added below are part of the returned request.
    nlohmann::json& body = args->body;
    // Only the enter form joins a table that exists; a create request and the resume form pass.
    auto newDesk = body.find("new_desk");
    // A missing new_desk, a non-integer value or 1 returns the request unchanged; the type test
    // runs before get<int>.
    if (newDesk == body.end() || !newDesk->is_number_integer() || newDesk->get<int>() != 0) return args;
    Platform* host = Runtime::current().host.platform.get();
    if (!host) return args;
    const int justView = host->getVokJustView();
    // just_view is written for players and watchers alike; view_openid is added only when it is 1.
    body["just_view"] = justView;
    if (justView == 1) {
        const std::string openId = host->getVokViewOpenId();
        if (auto id = viewOpenIdOf(openId)) {
            body["view_openid"] = *id;
        } else {
            logw("the watched player's id is not a number: view_openid left out", TAG);
        }
    }
    return args;
}

}  // namespace rarov
