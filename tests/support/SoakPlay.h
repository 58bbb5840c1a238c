// Whole hands at nine seats against the dealing test server, played as a person would: mixed bots
// that bet, raise and go all in (side pots), fold to one player, leave and come, and my own seat
// that sits, calls, folds, goes all in and buys back in at once. The soak test and the table
// benchmarks play the same hands this way.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestServer.h"
#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "support/ModuleHarness.h"

namespace rarov::test {

// What the table holds at a moment.
struct Footprint {
    std::size_t nodes = 0;
    std::size_t actions = 0;
    std::size_t timers = 0;
    std::size_t handlers = 0;
    std::size_t records = 0;
    std::size_t pages = 0;  // hand-record pages held, of both lists
};

std::size_t countNodes(const eng::Node& n);

// One count of the footprint over a soak: its largest value in the first and in the last window of
// hands (a quarter of them, at most a hundred). Nothing may be larger at the end than at the start.
struct FootprintWindow {
    const char* name;
    std::size_t first = 0;
    std::size_t last = 0;
};
// Every count's windows; empty when there are too few hands for a window.
std::vector<FootprintWindow> footprintWindows(const std::vector<Footprint>& prints);

class SoakPlay {
public:
    static constexpr const char* TAG = "SoakPlay";

    // At a table of `kind` (hold'em by default); the host asks for that kind's game type.
    explicit SoakPlay(ModuleHarness& harness, testserver::TableKind kind = testserver::TableKind::holdem())
        : _h(harness), _kind(std::move(kind)) {}

    // The hands a soak plays: RAROV_SOAK_HANDS, else kDefaultHands (CI's short soak).
    static constexpr int kDefaultHands = 120;
    static int soakHands();

    // Nine seats, short stacks (all-ins and side pots come often), churn, and quick bots.
    static testserver::DealerOptions dealerOptions(int hands,
                                                   testserver::TableKind kind = testserver::TableKind::holdem());
    const testserver::TableKind& kind() const { return _kind; }

    // Another table than the nine seats: the dealer's options and the host's changes to the load
    // (its game type); before serveAndLoad. The options' own `hands` stands.
    void useTable(testserver::DealerOptions deal, nlohmann::json hostChanges) {
        _deal = std::move(deal);
        _host = std::move(hostChanges);
    }

    // Serves the dealer for `hands` hands (its request log goes to a file, a thousand hands of it
    // are not worth keeping in memory) and loads the module with the new player's guide seen.
    eng::ErrorOr<void> serveAndLoad(int hands);
    // Starts the module, waits for the table, and from then on (at the nine seats) buys in at once
    // whenever a seat without chips opens the buy-in.
    eng::ErrorOr<void> startAtTable();

    Footprint footprint() const;
    // Counts the self-check's findings it cannot repair (logged before the table is refreshed)
    // from now on; the first one's line is kept.
    void watchSelfCheck();
    int unrepaired() const { return _unrepaired; }
    const std::string& firstUnrepaired() const { return _firstUnrepaired; }
    // The requests of `cmd` in the server's log.
    std::size_t logged(int cmd) const;

    // Plays until `hands` more hands are finished or their simulated time is over. `atResult`
    // runs when a hand's result has reached the model; `atQuiet` gets the footprint of the last
    // frame before the next hand starts (after the hand's tail: its display, the end report, the
    // clearing). `atFrame` runs before every frame, also those that wait for the next hand, and
    // ends the play when it answers false. Answers the hands played.
    int play(int hands, const std::function<void()>& atResult = {},
             const std::function<void(const Footprint&)>& atQuiet = {}, const std::function<bool()>& atFrame = {});

private:
    // Mostly call or check, sometimes fold, now and then all in.
    void act(int hand, int turn);
    // Sits at a free seat when I am not seated (after a bust or a churned-out hand).
    void sitIfStanding();

    ModuleHarness& _h;
    testserver::TableKind _kind;
    std::optional<testserver::DealerOptions> _deal;
    nlohmann::json _host = nlohmann::json::object();
    int _hands = 0;
    int _turns = 0;
    int _lastHand = -1;
    int _unrepaired = 0;
    std::string _firstUnrepaired;
};

}  // namespace rarov::test
