// The test player's dialogs: each saved once it has settled, the results answered (stay to watch
// the contest to its end, confirm once it is over) and a tournament's purchase window answered
// (bought once a tournament, later windows left to run out).
//
// The tournament's purchase window and result are saved once in each of their looks:
// dialog-mtt_purchase-auto / -manual / -lowbalance, dialog-mtt_settle-place<N> and
// dialog-mtt_settle-over. For the window opened by hand, the player opens the table menu once in a
// while and taps the purchase row when it is offered, then closes that window beside it.
#include <cstdio>

#include "HeadlessPlayer.h"
#include "HeadlessSupport.h"
#include "cache/Cache.h"
#include "cache/desk/MTTDesk.h"
#include "modules/game/Menu.h"
#include "modules/game/mttgame/components/MenuMTT.h"
#include "modules/game/mttgame/dialog/MTTDialogPurchase.h"
#include "modules/game/mttgame/dialog/MttSettle.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/dialog/DialogController.h"

namespace rarov::desktop {

namespace {

// A dialog's opening animation is over by then.
constexpr double kDialogSettle = 0.8;
// How often the player looks in the menu for a purchase row, and how long the menu takes to drop.
constexpr double kMenuEvery = 20.0;
constexpr double kMenuDrop = 0.6;

std::shared_ptr<cache::MTTDesk> mttDesk() {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache ? std::dynamic_pointer_cast<cache::MTTDesk>(rt->cache->desk) : nullptr;
}

// The picture's name of a dialog in its look.
std::string shotName(const std::string& name, const DialogBase& dialog) {
    if (const auto* w = dynamic_cast<const MTTDialogPurchase*>(&dialog)) {
        const char* look = !w->isFree() && w->balance() < w->price() ? "lowbalance"
                           : w->data().isAuto                        ? "auto"
                                                                     : "manual";
        return name + "-" + look;
    }
    if (const auto* s = dynamic_cast<const MttSettle*>(&dialog)) {
        auto desk = mttDesk();
        return desk && desk->getIsEventOver() ? name + "-over" : name + "-place" + std::to_string(s->rank());
    }
    return name;
}

}  // namespace

bool HeadlessPlayer::answerDialogs() {
    auto game = headless::gameController();
    auto dialogs = game ? game->dialogController : nullptr;
    if (!dialogs) return true;
    std::map<std::string, double> seen;
    // A copy: an answer closes its dialog, which takes it out of the manager's list at once.
    const auto open = dialogs->openDialogs();
    for (const auto& [name, dialog] : open) {
        if (!dialog) continue;
        auto it = _dialogSeen.find(name);
        const double since = it == _dialogSeen.end() ? _now : it->second;
        seen[name] = since;
        if (_now - since < kDialogSettle) continue;
        if (!_o.dialogShots.empty() && _dialogShot.insert(shotName(name, *dialog)).second &&
            !saveIn(_o.dialogShots, "dialog-" + shotName(name, *dialog)))
            return false;
        if (!_o.play || _now < _nextDialogTap) continue;
        if (name == "sng_settle" || name == "mtt_settle") answerResult(*dialog);
        if (auto window = std::dynamic_pointer_cast<MTTDialogPurchase>(dialog)) answerPurchase(*window);
    }
    _dialogSeen = std::move(seen);
    if (_o.play && !_o.dialogShots.empty()) openPurchaseByHand(dialogs->openDialogs().empty());
    return true;
}

void HeadlessPlayer::answerResult(DialogBase& dialog) {
    // While the contest goes on, stay and watch it; once it is over, confirm.
    for (const char* button : {"btn_ok", "btn_comfirm"}) {
        auto b = dialog.findDescendantByName(button);
        if (!b || !headless::onScreen(b.get())) continue;
        tap(headless::centreOf(*b));
        std::printf("rarov-desktop: answered the contest's result with %s\n",
                    std::string(button) == "btn_ok" ? "stay" : "confirm");
        std::fflush(stdout);
        _nextDialogTap = _now + kRetry;
        return;
    }
}

void HeadlessPlayer::answerPurchase(MTTDialogPurchase& window) {
    auto desk = mttDesk();
    if (!window.data().isAuto) {
        // Opened for its picture: closed beside it, which asks the server nothing.
        tap({4, 4});
        _nextDialogTap = _now + kRetry;
        return;
    }
    const auto event = desk ? desk->getEventId() : std::nullopt;
    if (_purchaseEvent && _purchaseEvent == event) return;  // later windows run out
    auto ok = window.findDescendantByName("btn_ok");
    if (!ok || !headless::onScreen(ok.get())) return;
    _purchaseEvent = event;
    tap(headless::centreOf(*ok));
    std::printf("rarov-desktop: pressed %s in the tournament's %s window\n",
                window.isFree() || window.balance() >= window.price() ? "buy" : "buy (the shop, short of funds)",
                window.isRebuy() ? "rebuy" : "add-on");
    std::fflush(stdout);
    _nextDialogTap = _now + kRetry;
}

void HeadlessPlayer::openPurchaseByHand(bool noDialog) {
    auto desk = mttDesk();
    if (_manualShot == ManualShot::Done || !desk || _turnSince) return;
    // Past the add-on's level the menu offers no purchase again.
    const auto& room = desk->mttRoomConfig;
    if (room && room->stop_enroll_level && desk->getBlindLevel() > *room->stop_enroll_level + 1) {
        _manualShot = ManualShot::Done;
        return;
    }
    auto game = headless::gameController();
    auto view = game ? game->view() : nullptr;
    if (!view) return;
    if (_manualShot == ManualShot::MenuOpened) {
        if (_now < _nextMenuTry) return;
        auto menu = std::dynamic_pointer_cast<Menu>(view->findDescendantByName("Menu"));
        _manualShot = ManualShot::Waiting;
        _nextMenuTry = _now + kMenuEvery;
        if (!menu) return;
        for (int id : {MenuMTT::MENUITEM_REPURCHASE, MenuMTT::MENUITEM_INCRSPURCHASE}) {
            auto row = menu->itemButton(id);
            if (!row || !row->isTouchEnabled()) continue;
            tap(headless::centreOf(*row));
            _manualShot = ManualShot::Done;
            return;
        }
        menu->hide();
        return;
    }
    if (!noDialog || _now < _nextMenuTry) return;
    auto button = view->findDescendantByName("bnt_menu");
    if (!button || !headless::onScreen(button.get())) return;
    tap(headless::centreOf(*button));
    _manualShot = ManualShot::MenuOpened;
    _nextMenuTry = _now + kMenuDrop;
}

}  // namespace rarov::desktop
