#include "modules/game/omahagame/OmahaGameUICheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// My hole cards are written into log lines only where the host runs a debug build.
bool mayLogMyCards() {
    Runtime* rt = Runtime::peek();
    return rt && rt->host.platform && rt->host.platform->isDebugEnv();
}

// Joins the values with commas and no spaces: 5, 6, 7 gives "5,6,7", and an empty list gives an
// empty text.
std::string listText(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

}  // namespace

bool OmahaGameUICheck::needsReload() const {
    if (GameUICheck::needsReload()) return true;
    return std::any_of(errors().begin(), errors().end(),
                       [](const ErrorRecord& e) { return e.error_code == ERRCODE_HANDCARDS_DATA; });
}

void OmahaGameUICheck::_checkMyCards() {
    bool inHand = false;
    for (const auto& rec : cache_users) {
        if (!rec || !table::isMe(rec->uin)) continue;
        // From the in-game state upwards every status counts as being in the hand, except having
        // lost and having left with the seat kept.
        const int s = rec->status.value_or(0);
        inHand = s >= GC::USER_STATE_INGAME && s != GC::USER_STATE_LOSE && s != GC::USER_STATE_OCCUPY_LEAVE;
    }
    if (!inHand) {
        reportMessage("my hand needs no check: I am not in the hand");
        return;
    }
    const auto& seat = myself_widget;
    auto info = cache->getPlayInfo();
    // This runs before the isMySeat test, so the model is checked even when the seat is not mine.
    // Missing play info counts as 0 cards. Returning here skips the repair at the end.
    if (!info || static_cast<int>(info->cards.size()) != seat->cardNum()) {
        reportError(ERRCODE_HANDCARDS_DATA,
                    "my cached hand is incomplete: " + std::to_string(info ? info->cards.size() : 0) + " of " +
                        std::to_string(seat->cardNum()) + " cards");
        return;
    }
    if (!seat->isMySeat()) return;
    const int n = seat->cardNum();
    const auto values = seat->handCardValues();
    const auto nodes = seat->handCards();
    std::vector<int> shown;
    // Slots count from 1 and empty ones are skipped, so values in slots 1, 2 and 4 of a four-card
    // hand give three shown cards and fail the size test below.
    for (int k = 1; k <= n; ++k)
        if (auto it = values.find(k); it != values.end()) shown.push_back(it->second);
    auto node = [&](int k) -> std::shared_ptr<Card> {
        auto it = nodes.find(k);
        return it == nodes.end() ? nullptr : it->second;
    };
    const auto within = [](float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; };

    // Starts as failed and is cleared only when every check passes, so mismatches that are merely
    // logged lead to a repair too.
    bool failed = true;
    const bool pushed = seat->isPushedUp();
    const bool dragged = seat->isDragged();
    if (static_cast<int>(shown.size()) != n) {
        reportError(ERRCODE_HANDCARDS_RENDER, "my hand is not all drawn");
    } else if (std::any_of(info->cards.begin(), info->cards.end(),
                           [&](int v) { return std::find(shown.begin(), shown.end(), v) == shown.end(); })) {
        reportError(ERRCODE_HANDCARDS_VALUES,
                    "my hand differs from the model" +
                        (mayLogMyCards() ? ". cached=" + listText(info->cards) + "; shown=" + listText(shown) : ""));
    } else if (std::any_of(nodes.begin(), nodes.end(), [](const auto& e) { return !e.second; }) ||
               static_cast<int>(nodes.size()) != n) {
        loge("a card of my hand has no widget", TAG);
    } else if (std::any_of(nodes.begin(), nodes.end(), [](const auto& e) { return !e.second->isVisible(); })) {
        loge("a card of my hand is hidden", TAG);
    } else {
        const auto places = seat->cardsPos();
        const float scale = seat->cardsScale();
        const float rotation = seat->cardsRotation();
        // A hand being moved is not held to its resting layout. Pushed up, it skips place and
        // scale; dragged, it skips place and rotation.
        bool posOk = pushed || dragged;
        if (!posOk) {
            // Too few places fails at once and keeps the loop from indexing past the end. Slot k
            // uses places[k - 1]; with a tolerance of 3, a card at x 103 passes for a place at 100
            // and one at 104 does not.
            posOk = static_cast<int>(places.size()) >= n;
            for (int k = 1; posOk && k <= n; ++k) {
                const eng::Vec2 p = node(k)->getPosition();
                const eng::Vec2 want = places[static_cast<std::size_t>(k - 1)];
                posOk = within(p.x, want.x, kPositionTolerance) && within(p.y, want.y, kPositionTolerance);
            }
        }
        bool scaleOk = true;
        if (!pushed)
            for (int k = 1; k <= n; ++k) scaleOk = scaleOk && within(node(k)->getScale(), scale, kScaleTolerance);
        bool rotationOk = true;
        if (!dragged)
            for (int k = 1; k <= n; ++k)
                rotationOk = rotationOk && within(node(k)->getRotation(), rotation, kRotationTolerance);
        if (!posOk) {
            loge("a card of my hand is out of its place", TAG);
        } else if (!scaleOk) {
            loge("a card of my hand is at the wrong scale", TAG);
        } else if (!rotationOk) {
            loge("a card of my hand is turned", TAG);
        } else {
            failed = false;
            reportMessage("my hand is drawn right" + (mayLogMyCards() ? ": " + listText(shown) : ""));
        }
    }
    if (failed && UI_REPAIR) seat->repairCards();
}

}  // namespace rarov
