// The pre-select toggles on "other_button" of `jsonOtherOperate`, shown while others act:
// check-or-fold, call (with the amount) and check. A tap sends the choice itself (the desk's
// `setShortcutActionCmd`); the mark follows only the server's yes, and on every turn the marks
// are drawn anew from the shortcut the server stores. At most one toggle is marked.
#pragma once

#include <map>
#include <memory>

#include "eng/ErrorOr.h"
#include "eng/WeakFactory.h"
#include "common/TableEventArgs.h"
#include "modules/game/normalgame/components/button/ActionPanelHost.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/button/CBoxButton.h"

namespace rarov {


class GameOtherBtn {
public:
    static constexpr const char* TAG = "GameOtherBtn";

    static eng::ErrorOr<std::unique_ptr<GameOtherBtn>> create(std::shared_ptr<eng::ui::Widget> node, ActionPanelHost& parent);

    void updateOtherButton(const TurnButtonArgs& args);
    void hideOtherTurnsButton();

    // The toggle of an id; null for another id.
    CBoxButton* toggle(int id) const;
    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }

private:
    GameOtherBtn(std::shared_ptr<eng::ui::Widget> node, ActionPanelHost& parent) : _node(std::move(node)), m_parent(parent) {}
    eng::ErrorOr<void> init();
    void cboxButtonTouched(bool mark, int id);
    void markOnly(int id, bool mark);

    std::shared_ptr<eng::ui::Widget> _node;
    ActionPanelHost& m_parent;  // the table; outlives the panel
    std::map<int, std::unique_ptr<CBoxButton>> _otherTurnsButtons;
    eng::WeakFactory<GameOtherBtn> _weak{this};
};

}  // namespace rarov
