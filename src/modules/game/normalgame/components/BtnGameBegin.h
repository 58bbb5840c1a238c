// The friend room's start button ("btn_begingame" of the table layout), shown to the room's
// creator and managers before the game has started. A tap sends the start request itself; the
// button takes no further tap until the reply, which hides it on success and shows it again with
// the server's reason on failure. Who may start is checked again on the tap, so a player who lost
// the manager right in the meantime sends nothing.
#pragma once

#include <memory>

#include "eng/WeakFactory.h"
#include "eng/ui/Button.h"

namespace rarov {

struct NetReply;

class BtnGameBegin {
public:
    static constexpr const char* TAG = "BtnGameBegin";
    static constexpr int kZOrder = 200;

    explicit BtnGameBegin(std::shared_ptr<eng::ui::Button> node);

    const std::shared_ptr<eng::ui::Button>& node() const { return _node; }
    void setVisible(bool visible) { _node->setVisible(visible); }
    bool isVisible() const { return _node->isVisible(); }
    // True from a tap until its reply.
    bool isWaiting() const { return _waiting; }
    void onTap();

private:
    void onReply(const NetReply& reply);

    std::shared_ptr<eng::ui::Button> _node;
    bool _waiting = false;
    eng::WeakFactory<BtnGameBegin> _weak{this};
};

}  // namespace rarov
