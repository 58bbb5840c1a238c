/*
 * Builds one toggle per automatic action id and keeps them in a map under that id. A touch runs
 * through cboxButtonTouched, which sends a request and leaves the marks alone; the reply leads to
 * markOnly, and the mark callback set in init clears the other toggles. Showing the panel for a
 * turn starts again from the desk's data and ends by deciding whether the panel is visible at all.
 */
#include "modules/game/normalgame/components/button/GameOtherBtn.h"

#include "cache/desk/Desk.h"
#include "cache/desk/DeskCmdMap.h"
#include "common/GameConstants.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Indexed by id minus AUTO_OPERATE_LOOK_OR_FOLD, so the order here must follow the ids that init
// walks through.
constexpr const char* kTexts[] = {"other_look_or_fold", "other_follow", "other_look"};

}  // namespace

eng::ErrorOr<std::unique_ptr<GameOtherBtn>> GameOtherBtn::create(std::shared_ptr<eng::ui::Widget> node,
                                                                 ActionPanelHost& parent) {
    if (!node) return eng::fail("jsonOtherOperate: no widget 'other_button'");
    std::unique_ptr<GameOtherBtn> panel(new GameOtherBtn(std::move(node), parent));
    ENG_TRY_VOID(panel->init());
    return panel;
}

eng::ErrorOr<void> GameOtherBtn::init() {
    table::LayoutRefs refs(_node, "jsonOtherOperate");
    // The ids are taken as consecutive. A missing button widget ends the creation with an error,
    // while a missing lbl_desc only leaves that caption unset.
    for (int id = GC::AUTO_OPERATE_LOOK_OR_FOLD; id <= GC::AUTO_OPERATE_LOOK; ++id) {
        ENG_TRY(auto w, refs.need("bnt_other_" + std::to_string(id)));
        if (auto* desc = dynamic_cast<eng::ui::Text*>(eng::ui::findWidget(w, "lbl_desc").get()))
            desc->setString(table::text(kTexts[id - GC::AUTO_OPERATE_LOOK_OR_FOLD]));
        auto box = std::make_unique<CBoxButton>(w, id);
        // Marking one clears the others.
        box->setCallback(_weak.bind([](GameOtherBtn& p, bool marked, int which) {
            // Without this return an unmark would clear the other toggles too.
            if (!marked) return;
            for (auto& [other, b] : p._otherTurnsButtons)
                if (other != which && b->isMark()) b->unmark();
        }));
        box->setTouchCallback(
            _weak.bind([](GameOtherBtn& p, bool mark, int which) { p.cboxButtonTouched(mark, which); }));
        _otherTurnsButtons[id] = std::move(box);
    }
    hideOtherTurnsButton();
    return {};
}

CBoxButton* GameOtherBtn::toggle(int id) const {
    auto it = _otherTurnsButtons.find(id);
    return it == _otherTurnsButtons.end() ? nullptr : it->second.get();
}

void GameOtherBtn::updateOtherButton(const TurnButtonArgs& args) {
    if (m_parent.isMyselfOperator()) return;
    _node->setVisible(true);
    m_parent.setDeskInfoVisible(true);
    // Shown before the setVisible calls below, which have the last word on call and look.
    for (auto& [id, b] : _otherTurnsButtons) b->show();
    const std::int64_t c = args.minbet;
    auto* call = toggle(GC::AUTO_OPERATE_FOLLOW);
    auto* look = toggle(GC::AUTO_OPERATE_LOOK);
    call->setNumber(c);
    // Call and look exclude each other: a minbet of 200 shows call with 200, a minbet of 0 shows
    // look.
    call->node()->setVisible(c != 0);
    look->node()->setVisible(c == 0);
    auto desk = table::desk();
    const int stored = desk ? desk->getShortcutAction() : GC::SHORT_CUT_ACTION::NO_EFFECT;
    for (auto& [id, b] : _otherTurnsButtons) {
        if (id == stored) {
            b->domark();
        } else if (b->isMark()) {
            b->unmark();
        }
    }
    // Takes back the visibility given above when the desk already names this player as next.
    _node->setVisible(!(desk && table::isMe(desk->getNextUin())));
}

void GameOtherBtn::hideOtherTurnsButton() {
    _node->setVisible(false);
    for (auto& [id, b] : _otherTurnsButtons) b->hide();
}

void GameOtherBtn::cboxButtonTouched(bool mark, int id) {
    auto desk = table::desk();
    Runtime& rt = table::rt();
    const auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::setShortcutActionCmd) : std::nullopt;
    if (!cmd || !rt.gameNet) {
        logw("no command for the pre-selected action at this table", TAG);
        return;
    }
    NetRequest req;
    req.cmd = *cmd;
    // Taking a mark off is a request as well: it sends NO_EFFECT in place of the id.
    req.body = {{"shortcut", mark ? id : GC::SHORT_CUT_ACTION::NO_EFFECT}};
    // The mark changes only on the server's yes; a refusal or a time-out shows nothing.
    req.callback = _weak.bind([id, mark](GameOtherBtn& p, const NetReply& reply) {
        if (reply.ret != 0) return;
        // Both values were captured at the touch, so a late reply still acts on the toggle that
        // was touched.
        p.markOnly(id, mark);
    });
    rt.gameNet->send(std::move(req));
}

void GameOtherBtn::markOnly(int id, bool mark) {
    auto* b = toggle(id);
    if (!b) return;
    if (mark) {
        b->domark();
    } else {
        b->unmark();
    }
}

}  // namespace rarov
