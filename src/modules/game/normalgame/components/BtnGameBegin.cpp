/*
 * Runs the start button from tap to reply. A tap must find no request under way, the right to run
 * the room, and both a command and a game connection; only then does it mark the button as
 * waiting, lock its touch and send. The reply lifts both locks before it looks at the result.
 */
#include "modules/game/normalgame/components/BtnGameBegin.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

BtnGameBegin::BtnGameBegin(std::shared_ptr<eng::ui::Button> node) : _node(std::move(node)) {
    _node->setLocalZOrder(kZOrder);
    _node->setTouchEnabled(true);
    _node->addClickEventListener(_weak.bind([](BtnGameBegin& b, eng::ui::Widget*) { b.onTap(); }));
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = _node;
    style.res_key = StyleKey(std::string("img_begingame"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
}

void BtnGameBegin::onTap() {
    if (_waiting) return;
    if (!table::isRoomManager()) {
        logw("the start button was tapped by a player who does not run the room; hidden", TAG);
        _node->setVisible(false);
        return;
    }
    auto desk = table::desk();
    auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::userStartGameCmd) : std::nullopt;
    Runtime& rt = table::rt();
    // Nothing has changed up to here, so a tap without a command or connection leaves the button
    // ready for the next one.
    if (!cmd || !rt.gameNet) return;
    // Set before the send, so that a reply arriving within the call would not have its reset
    // overwritten.
    _waiting = true;
    _node->setTouchEnabled(false);
    NetRequest req;
    req.cmd = *cmd;
    req.callback = _weak.bind([](BtnGameBegin& b, const NetReply& reply) { b.onReply(reply); });
    rt.gameNet->send(std::move(req));
}

void BtnGameBegin::onReply(const NetReply& reply) {
    _waiting = false;
    _node->setTouchEnabled(true);
    if (reply.ret == 0) {
        _node->setVisible(false);
        return;
    }
    _node->setVisible(true);
    table::toast(table::errorText(reply.ret));
}

}  // namespace rarov
