// The gtest fixture of the whole module against the test server (support/ModuleHarness.h): the
// harness's failures become test failures here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovMain.h"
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
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/ModuleHarness.h"
#include "support/TestRuntime.h"

namespace rarov::test {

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
    // Counts the event per instance, so a table built later starts again at zero. The handler
    // captures this controller by its raw pointer.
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

class ModuleRig : public ::testing::Test, public ModuleHarness {
protected:
    // The harness is set up first, then the static count is cleared, so tables made by an earlier
    // test do not show in this one.
    void SetUp() override {
        setUp();
        FakeGameController::made = 0;
    }
    void TearDown() override { tearDown(); }

    // Hides the harness's function of the same name and turns a failed start into a test failure
    // with its reason. The check does not stop the test, yet the dereference holds: the harness
    // creates the server even when the scenario or the listening fails.
    testserver::TestServer& serve(const nlohmann::json& scenario,
                                  std::optional<testserver::DealerOptions> deal = std::nullopt) {
        auto served = ModuleHarness::serve(scenario, std::move(deal));
        EXPECT_TRUE(served) << served.error().reason;
        return *server;
    }
};

}  // namespace rarov::test
