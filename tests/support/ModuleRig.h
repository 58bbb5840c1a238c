// The whole module against the test server on loopback: a load built as the host builds it, its
// start function run, and time on the engine's manual clock. Each step moves the clock one frame
// and lets both ends do their socket work until neither has anything left.
//
// What the player sees of notices is watched on screen: every toast picture of the global layer
// and every notice of the start screen is recorded once, with its text, as it appears.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RarovApi/ErrorTrap.h"
#include "runtime/ProcessState.h"
#include "RarovApi/RarovMain.h"
#include "runtime/Runtime.h"
#include "TestServer.h"
#include "cache/Cache.h"
#include "common/ET.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Node.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/AbstractGameController.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/global/GlobalController.h"
#include "modules/global/GlobalView.h"
#include "modules/global/components/Toast.h"
#include "modules/update/HotUpdateController.h"
#include "net/Net.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "support/TestRuntime.h"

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
    // How often the host was told `name` (the desktop host records every notice).
    int noticesNamed(const std::string& name) const {
        int n = 0;
        for (const auto& notice : notices()) n += notice.name == name;
        return n;
    }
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

// A table stand-in for the module manager's tests: a bare view and one module event.
class FakeGameController : public AbstractGameController {
public:
    static inline int made = 0;
    FakeGameController() { ++made; }
    int pushes = 0;

protected:
    std::shared_ptr<IView> onInitView() override {
        auto v = IView::create();
        v->setName("fake-table");
        return v;
    }
    void onInitModuleEvent() override {
        addModuleEvent<ET::NET_INPUT_GAME_EVT>([this] { ++pushes; });
    }
};

class FakeGameEntry : public GameEntry {
public:
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<FakeGameController>();
    }
};

// The texts of the notices the player saw, each picture once, in order of appearance.
class NoticeWatch {
public:
    void look() {
        std::vector<std::shared_ptr<eng::Node>> pictures;
        Runtime* rt = Runtime::peek();
        if (rt && rt->moduleManager && rt->moduleManager->global)
            if (auto view = rt->moduleManager->global->getGlobalView())
                if (auto node = Toast::getToastNode(view->toastState()))
                    for (const auto& c : node->getChildren()) pictures.push_back(c);
        if (rt && rt->moduleManager && rt->moduleManager->hotUpdateController)
            if (auto screen = rt->moduleManager->hotUpdateController->getHotUpdateView())
                for (const auto& n : screen->getNotices()) pictures.push_back(n);
        for (const auto& p : pictures) {
            bool known = false;
            for (const auto& k : _known) known = known || k == p;
            if (known) continue;
            _known.push_back(p);
            seen.push_back(textOf(*p));
        }
    }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& s : seen) n += s == text ? 1 : 0;
        return n;
    }
    static std::string textOf(const eng::Node& n) {
        if (auto* l = dynamic_cast<const eng::Label*>(&n)) return l->getString();
        for (const auto& c : n.getChildren()) {
            std::string t = textOf(*c);
            if (!t.empty()) return t;
        }
        return "";
    }
    std::vector<std::string> seen;

private:
    std::vector<std::shared_ptr<eng::Node>> _known;
};

class ModuleRig : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        resetEngine(dir);
        director = eng::Director::getInstance();
        FakeGameController::made = 0;
    }

    void TearDown() override {
        rt.reset();
        server.reset();
        ErrorTrap::uninstall();
        ProcessState::reset();
        director->reset();
    }

    // The host of a desktop run: one address (the server's), enter by invite code at type 50.
    nlohmann::json hostSettings(const nlohmann::json& changes) const {
        nlohmann::json s = {{"gameType", 50},
                            {"openId", "20110042"},
                            {"accessToken", "token-of-the-rig"},
                            {"language", "en"},
                            {"inputMethod", 2},
                            {"inviteCode", "004521"},
                            {"reObtainIP", "never"},
                            {"judgeInBack", true},
                            {"accountChange", false}};
        if (server) s["ip"] = nlohmann::json::array({{{"ip", "127.0.0.1"}, {"port", server->port()}}});
        for (const auto& [k, v] : changes.items()) s[k] = v;
        return s;
    }

    // With `deal`, the server deals real hands and the scenario answers only what the dealer does not.
    testserver::TestServer& serve(const nlohmann::json& scenario,
                                  std::optional<testserver::DealerOptions> deal = std::nullopt) {
        testserver::TestServer::Options o;
        o.signKey = kModuleSignKey;
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        o.deal = std::move(deal);
        server = std::make_unique<testserver::TestServer>(o);
        auto parsed = testserver::Scenario::fromJson(scenario);
        EXPECT_TRUE(parsed) << parsed.error().reason;
        if (parsed) server->setScenario(*parsed);
        auto listening = server->listen();
        EXPECT_TRUE(listening) << listening.error().reason;
        return *server;
    }

    // Builds the load as the host does; `beforeStart` may change it before the start function.
    void load(const nlohmann::json& settingChanges = nlohmann::json::object()) {
        platform = std::make_shared<RigPlatform>(hostSettings(settingChanges));
        host = {platform, std::make_shared<DesktopNative>(nlohmann::json{{"signKey", kModuleSignKey}})};
        rt = RarovMain::load(host.services());
        rt->zt.log.setSink([](const std::string&) {});
    }
    void start() { RarovMain::start(*rt); }
    void loadAndStart(const nlohmann::json& settingChanges = nlohmann::json::object()) {
        load(settingChanges);
        start();
    }

    void settle() {
        for (int i = 0; i < 1000; ++i) {
            std::size_t n = processTcpClient()->poll();
            if (server) n += server->poll();
            if (n == 0) return;
        }
    }
    void step(float dt = kFrame) {
        settle();
        director->step(dt);
        settle();
        notices.look();
    }
    double now() const { return director->getProcessTime(); }
    void runFor(double seconds) {
        const double end = now() + seconds;
        while (now() < end - 1e-9) step();
    }
    bool runUntil(const std::function<bool()>& done, double maxSeconds = 30) {
        const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const double end = now() + maxSeconds;
        while (!done()) {
            if (now() > end || std::chrono::steady_clock::now() > wallEnd) return false;
            step();
        }
        return true;
    }

    ModuleManager& manager() { return *rt->moduleManager; }
    std::shared_ptr<GlobalView> globalView() {
        return rt->moduleManager->global ? rt->moduleManager->global->getGlobalView() : nullptr;
    }
    std::size_t requests(int cmd) const { return server ? server->requestsFor(cmd).size() : 0; }
    std::size_t hostNotices(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& notice : platform->notices()) n += notice.name == name ? 1 : 0;
        return n;
    }
    // The types of the error notices the host got, in order.
    std::vector<int> errorNotices() const {
        std::vector<int> types;
        for (const auto& notice : platform->notices())
            if (notice.name == "notifyVokError") types.push_back(notice.args.value("type", 0));
        return types;
    }
    std::string text(const std::string& key) const { return rt->gameTxt->get(key).value_or("?" + key); }

    // Logged in and at a table the server accepted.
    bool entered() { return runUntil([&] { return rt->cache->desk != nullptr; }, 20); }

    TempDir dir;
    eng::Director* director = nullptr;
    std::unique_ptr<testserver::TestServer> server;
    std::shared_ptr<RigPlatform> platform;
    TestHost host;
    std::unique_ptr<Runtime> rt;
    NoticeWatch notices;
};

// Scenario pieces.
inline nlohmann::json loginReply(const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json m = {{"uin", kRigUin}, {"nick", "rig"}, {"gold", 50000}};
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return {{"message", m}};
}
inline nlohmann::json enterReply(int gameType = 50) { return {{"message", {{"game_type", gameType}}}}; }
inline nlohmann::json deskMessage() {
    return {{"roomid", 7},
            {"deskid", 4521},
            {"status", 0},
            {"users", {{{"uin", kRigUin}, {"seatid", 0}, {"status", 1010}, {"chips", 2000}}}}};
}
inline nlohmann::json scenario(nlohmann::json commands) {
    if (!commands.contains("101")) commands["101"] = nlohmann::json::object();
    return {{"name", "rig"}, {"commands", commands}};
}

}  // namespace rarov::test
