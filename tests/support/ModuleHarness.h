// The whole module against the test server on loopback, with no test framework: a load built as
// the host builds it, its start function run, and time on the engine's manual clock. Each step
// moves the clock one frame and lets both ends do their socket work until neither has anything
// left. The gtest fixtures (ModuleRig, TableRig) and the benchmarks stand on it; what can fail
// here answers with its reason and the caller decides what a failure means.
//
// What the player sees of notices is watched on screen: every toast picture of the global layer
// and every notice of the start screen is recorded once, with its text, as it appears.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "TestServer.h"
#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "eng/Director.h"
#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/global/GlobalView.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

namespace rarov {
class GameMyBtn;
class UserSeatBtn;
}  // namespace rarov

namespace rarov::test {

inline constexpr const char* kModuleSignKey = "module-rig-signing-key";

// The uin and the registration values of the rig's player.
inline constexpr std::int64_t kRigUin = 20110042;

// The desktop host, with a device position and, when set, the room settings exactly as given.
class RigPlatform : public DesktopPlatform {
public:
    using DesktopPlatform::DesktopPlatform;
    GpsPosition getVokGPSPosition() override { return position; }
    int getVokGPSState() override { return gpsState; }
    nlohmann::json getVokCreateArgs() override {
        return createArgs ? *createArgs : DesktopPlatform::getVokCreateArgs();
    }
    void playVibrate(std::optional<int> milliseconds) override { vibrations.push_back(milliseconds.value_or(0)); }
    int getBatteryLevel() override { return battery; }
    std::optional<int> getNetworkStatus() override { return network; }
    GpsPosition position;
    int gpsState = 1;
    std::optional<nlohmann::json> createArgs;
    // The length of every vibration asked for, in order.
    std::vector<int> vibrations;
    int battery = 50;
    std::optional<int> network = 3;
};

// The texts of the notices the player saw, each picture once, in order of appearance.
class NoticeWatch {
public:
    void look();
    std::size_t count(const std::string& text) const;
    static std::string textOf(const eng::Node& n);
    std::vector<std::string> seen;

private:
    std::vector<std::weak_ptr<eng::Node>> _known;
};

// A seated player of a scenario message.
struct Seated {
    std::int64_t uin;
    int seat;
    std::string nick;
    std::int64_t chips = 1000;
    int status = 1020;
};

nlohmann::json usersJson(const std::vector<Seated>& players);

// A desk message (entry push or query reply) of a friend room of `seats` seats.
nlohmann::json deskJson(std::int64_t opUin, const std::vector<Seated>& players, int seats = 9,
                        const nlohmann::json& extra = nlohmann::json::object());

// Scenario pieces.
nlohmann::json loginReply(const nlohmann::json& extra = nlohmann::json::object());
inline nlohmann::json enterReply(int gameType = 50) { return {{"message", {{"game_type", gameType}}}}; }
nlohmann::json deskMessage();
nlohmann::json scenario(nlohmann::json commands);

class ModuleHarness {
public:
    static constexpr const char* TAG = "ModuleHarness";
    static constexpr float kFrame = 1.0f / 60.0f;
    using WallClock = std::chrono::steady_clock;

    ModuleHarness() = default;
    ModuleHarness(const ModuleHarness&) = delete;
    ModuleHarness& operator=(const ModuleHarness&) = delete;
    virtual ~ModuleHarness() = default;

    // A reset engine on the manual clock; tearDown() ends the load, the server and the engine's state.
    void setUp();
    void tearDown();

    // The host of a desktop run: one address (the server's), enter by invite code at type 50.
    nlohmann::json hostSettings(const nlohmann::json& changes) const;

    // The server's options: the rig's key, the build's schema, the engine's process clock.
    testserver::TestServer::Options serverOptions() const;
    // With `deal`, the server deals real hands and the scenario answers only what the dealer does not.
    eng::ErrorOr<void> serve(const nlohmann::json& scenario,
                             std::optional<testserver::DealerOptions> deal = std::nullopt);
    // The server exists once this returns, even when the scenario or the listening failed.
    eng::ErrorOr<void> serveWith(testserver::TestServer::Options options, const nlohmann::json& scenario);

    // Builds the load as the host does; the caller may change it before start().
    void load(const nlohmann::json& settingChanges = nlohmann::json::object());
    // With `guideSeen`, the new player's guide counts as seen, so it does not lie over the table
    // and take the taps.
    void start();
    void loadAndStart(const nlohmann::json& settingChanges = nlohmann::json::object());

    void settle();
    void step(float dt = kFrame);
    double now() const { return director->getProcessTime(); }
    void runFor(double seconds);
    bool runUntil(const std::function<bool()>& done, double maxSeconds = 30);

    ModuleManager& manager() { return *rt->moduleManager; }
    std::shared_ptr<GlobalView> globalView();
    std::size_t requests(int cmd) const { return server ? server->requestsFor(cmd).size() : 0; }
    std::size_t hostNotices(const std::string& name) const;
    // The types of the error notices the host got, in order.
    std::vector<int> errorNotices() const;
    std::string text(const std::string& key) const;

    // Logged in and at a table the server accepted.
    bool entered() {
        return runUntil([&] { return rt->cache->desk != nullptr; }, 20);
    }

    // The ordinary table, once the module manager built it.
    std::shared_ptr<GameController> controller() const;
    std::shared_ptr<GameView> view() const;
    // Waits until the table is built and has taken my entry.
    bool tableBuilt(double seconds = 20);
    // The first seat button shown (a place I may sit at), if any.
    std::shared_ptr<UserSeatBtn> freeSeat() const;
    std::shared_ptr<cache::Desk> desk() const { return rt->cache->desk; }

    // My action panel, whether it is up for me to act, and a tap on its button `id` when that
    // is shown and enabled.
    GameMyBtn& panel() const;
    bool myTurn() const;
    bool tapIfShown(int id);
    // From now on the buy-in dialog, which the dialogs own, stands in as a buy of `chips` for the
    // seat it was opened for, made at once.
    void buyInAtOnce(std::int64_t chips);

    // The scenario: login, the entry reply followed by my own entry push, and the desk query
    // answered with `queryReply` (the entry push again when none is given); `moreCommands`
    // answers further commands (or replaces those). Serves, loads, starts and waits until the
    // table is built; answers whether it was.
    eng::ErrorOr<void> enterTable(const std::vector<Seated>& players, int seats = 9,
                                  const nlohmann::json& extra = nlohmann::json::object(),
                                  std::optional<nlohmann::json> queryReply = std::nullopt,
                                  const nlohmann::json& moreCommands = nlohmann::json::object());

    // A push from the server to the table now; settles both ends.
    void push(int cmd, const nlohmann::json& message);

    // Time of the process's TCP client, from now on: each push the server link handles inside a
    // poll made here is given the wall time from the poll's start, or from the end of the event
    // before it in the same poll (its receipt, decode and dispatch: the model, the self-check and
    // the view's handlers). A push handled elsewhere (the link's own pump inside a frame) is only
    // counted. The server's polls are timed apart. Needs the load (the link's callback first).
    void timeClient();
    struct ClientTimes {
        std::vector<double> pushSeconds;
        std::vector<int> pushCmds;  // beside pushSeconds
        std::size_t pushesElsewhere = 0;
        double serverSeconds = 0;
    };
    const ClientTimes& clientTimes() const { return _times; }
    void clearClientTimes() { _times = {}; }

    TempDir dir;
    eng::Director* director = nullptr;
    std::unique_ptr<testserver::TestServer> server;
    std::shared_ptr<RigPlatform> platform;
    TestHost host;
    std::unique_ptr<Runtime> rt;
    NoticeWatch notices;
    bool guideSeen = false;

private:
    std::size_t pollClient();
    std::size_t pollServer();

    bool _timing = false;
    bool _polling = false;
    WallClock::time_point _mark;
    ClientTimes _times;
    eng::WeakFactory<ModuleHarness> _weak{this};
};

}  // namespace rarov::test
