// The test player's dialogs: each saved once it has settled, and the sit-and-go result answered
// (stay to watch the contest to its end, confirm once it is over).
#include <cstdio>

#include "HeadlessPlayer.h"
#include "HeadlessSupport.h"
#include "modules/game/normalgame/dialog/DialogController.h"

namespace rarov::desktop {

namespace {

// A dialog's opening animation is over by then.
constexpr double kDialogSettle = 0.8;

}  // namespace

bool HeadlessPlayer::answerDialogs() {
    auto game = headless::gameController();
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
            if (!b || !headless::onScreen(b.get())) continue;
            tap(headless::centreOf(*b));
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
