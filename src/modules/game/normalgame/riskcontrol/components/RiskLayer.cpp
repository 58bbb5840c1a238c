/*
 * Gives the layers their shared ways out to the table: closing and styling travel as events on the
 * table bus, while requests go through the desk's command map to the game connection. Replies
 * arrive later, so the refusal handler holds layer and host weakly and checks them only then.
 */
#include "modules/game/normalgame/riskcontrol/components/RiskLayer.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

void RiskLayer::closeSelf() {
    RiskLayerParams close;
    close.name = params.name;
    // An unnamed record would close every layer.
    if (!close.name) return;
    table::bus().dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(close);
}

bool RiskLayer::sendRequest(std::string_view key, nlohmann::json body, std::function<void(const NetReply&)> onReply) {
    auto desk = table::desk();
    Runtime& rt = table::rt();
    const auto cmd = desk ? desk->getReqCmd(key) : std::nullopt;
    // On this path nothing is sent and `onReply` is dropped uncalled, so the caller must act on
    // the false result.
    if (!cmd || !rt.gameNet) {
        logw("no command for the request '" + std::string(key) + "' at this table", TAG);
        return false;
    }
    // A found command implies a non-null `desk`. The offer's id overwrites any `order_id` already
    // in `body`.
    if (auto offer = desk->getRiskNormalInfo(); offer && offer->order_id) body["order_id"] = *offer->order_id;
    NetRequest req;
    req.cmd = *cmd;
    req.body = std::move(body);
    req.callback = std::move(onReply);
    rt.gameNet->send(std::move(req));
    return true;
}

std::function<void(const NetReply&)> RiskLayer::toastRefusal(ReplyTo who, std::string_view fallbackKey,
                                                             TimeOutText onTimeOut) {
    // Needs a shared_ptr that already owns the layer, so it can't run in a constructor; `init()`
    // is late enough.
    std::weak_ptr<RiskLayer> weak = std::static_pointer_cast<RiskLayer>(shared_from_this());
    std::weak_ptr<RiskLayerHost> weakHost = _host;
    // The key is copied into a string because the view's text may be gone when the reply comes.
    return [weak, weakHost, who, onTimeOut, fallback = std::string(fallbackKey)](const NetReply& reply) {
        if (reply.ret == 0) return;
        if (who == ReplyTo::Layer) {
            auto self = weak.lock();
            // A layer taken off the screen can still be alive through another reference, hence the
            // parent check.
            if (!self || !self->getParent()) return;
        } else if (weakHost.expired()) {
            return;
        }
        if (reply.ret == GameConstants::NET_WORK_ERROR::TIMEOUT && onTimeOut == TimeOutText::Fallback) {
            table::toast(table::text(fallback));
            return;
        }
        table::toast(table::errorText(reply.ret, fallback));
    };
}

void RiskLayer::styleWidget(const std::shared_ptr<eng::Node>& node, StyleKey key) {
    if (!node) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = node;
    args.res_key = std::move(key);
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

}  // namespace rarov
