// The test player's dialogs: each saved once it has settled, and the sit-and-go result answered
// (stay to watch the contest to its end, confirm once it is over).
#include <cstdio>

#include "HeadlessPlayer.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "runtime/Runtime.h"

namespace rarov::desktop {

namespace {

// A dialog's opening animation is over by then.
constexpr double kDialogSettle = 0.8;

bool shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

bool HeadlessPlayer::answerDialogs() {
    Runtime* rt = Runtime::peek();
    auto game = rt && rt->moduleManager ? std::dynamic_pointer_cast<GameController>(rt->moduleManager->game) : nullptr;
    auto dialogs = game ? game->dialogController : nullptr;
    if (!dialogs) return true;
    std::map<std::string, double> seen;
    for (const auto& [name, dialog] : dialogs->openDialogs()) {
        if (!dialog) continue;
        auto it = _dialogSeen.find(name);
        const double since = it == _dialogSeen.end() ? _now : it->second;
        seen[name] = since;
        if (_now - since < kDialogSettle) continue;
        if (!_o.dialogShots.empty() && _dialogShot.insert(name).second && !saveIn(_o.dialogShots, "dialog-" + name))
            return false;
        if (!_o.play || name != "sng_settle" || _now < _nextDialogTap) continue;
        // While the contest goes on, stay and watch it; once it is over, confirm.
        for (const char* button : {"btn_ok", "btn_comfirm"}) {
            auto b = dialog->findDescendantByName(button);
            if (!b || !shownOnScreen(b.get())) continue;
            const eng::Vec2 at =
                b->convertToWorldSpace({b->getContentSize().width / 2, b->getContentSize().height / 2});
            auto* touches = eng::Director::getInstance()->getEventDispatcher();
            touches->dispatchTouchBegan(at);
            touches->dispatchTouchEnded(at);
            std::printf("rarov-desktop: answered the contest's result with %s\n",
                        std::string(button) == "btn_ok" ? "stay" : "confirm");
            std::fflush(stdout);
            _nextDialogTap = _now + kRetry;
            break;
        }
    }
    _dialogSeen = std::move(seen);
    return true;
}

}  // namespace rarov::desktop
