// The hot update as the game server orders it: the real login reads the order in its reply, the
// update installs from a loopback HTTP server, the module is rebuilt on the same connection and
// logs in again with the MD5 of what is now installed, and goes to the table without a second
// update. Both modes, file list and zip package, end the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "RarovApi/RarovApi.h"
#include "TestServer.h"
#include "cache/Cache.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "framework/Md5.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/update/HotUpdateController.h"
#include "net/TcpClient.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/FileTree.h"
#include "support/HttpTestServer.h"
#include "support/ModuleRig.h"
#include "support/TestRuntime.h"

namespace rarov::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace GC = GameConstants;
using nlohmann::json;

const Files kInstalled = {{"a.txt", "alpha"}, {"res/b.txt", "bravo one"}};
const Files kPatch = {{"a.txt", "alpha"},
                      {"res/b.txt", "bravo two, longer"},
                      {"res/sub/c.json", "{\"c\":3}"},
                      {"img/d.png", std::string("\x89PNG\r\n\x1a\n\0\1\2", 11)}};

enum class Mode { FileList, Zip };

// A host whose network the test sets.
class NetworkPlatform : public RigPlatform {
public:
    using RigPlatform::RigPlatform;
    bool isEnabledWifi() override { return wifi; }
    bool isEnabledGPRS() override { return gprs; }
    bool wifi = true;
    bool gprs = false;
};

class HotUpdateEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine(dir);
        std::string error;
        if (!http.start(error)) GTEST_SKIP() << "no loopback HTTP server: " << error;
    }
    void TearDown() override {
        RarovApi::end();
        RarovApi::pump(0);
        http.releaseAll();
        server.reset();
        ErrorTrap::uninstall();
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }

    fs::path updateDir() const { return dir.path() / "update"; }

    void install(const Files& files) {
        for (const auto& [path, content] : files) writeFile(updateDir() / path, content);
        writeFile(updateDir() / "md5.txt", listOf(files));
    }

    // The order as the login reply carries it, for a patch served over loopback.
    json publish(Mode mode, const Files& files) {
        if (mode == Mode::FileList) {
            for (const auto& [path, content] : files) writeFile(http.treeDir() / "p" / path, content);
            writeFile(http.treeDir() / "p" / "md5.txt", listOf(files));
            return {{"patch_status", GC::PATCH_STATUS::FORCE},  {"update_type", GC::HOT_UPDATE_TYPE::FILE_LIST},
                    {"patch_url_prefix", http.url("/tree/p/")}, {"patch_file_list", http.url("/tree/p/md5.txt")},
                    {"patch_md5sum", md5Hex(listOf(files))},    {"update_prompt", ""}};
        }
        const fs::path src = dir.path() / "pkg";
        for (const auto& [path, content] : withList(files)) writeFile(src / path, content);
        fs::create_directories(http.staticDir());
        const std::string cmd =
            "cd '" + src.string() + "' && zip -q -r '" + (http.staticDir() / "pkg.zip").string() + "' . >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        writeFile(http.staticDir() / "version.txt", "v2\n");
        return {{"patch_status", GC::PATCH_STATUS::FORCE},
                {"update_type", GC::HOT_UPDATE_TYPE::ZIP},
                {"zip_url", http.url("/static/pkg.zip")},
                {"md5sum_url", http.url("/static/version.txt")},
                {"file_size", static_cast<std::int64_t>(fs::file_size(http.staticDir() / "pkg.zip"))}};
    }
    // The hits that mean the patch was fetched: the list, or the package.
    int patchFetches(Mode mode) const {
        return mode == Mode::FileList ? http.hits("/tree/p/md5.txt") : http.hits("/static/pkg.zip");
    }

    // A game server that orders the update at every login and accepts the player at a table.
    void serve(const json& order) { serveLogins(loginReply({{"patch_update", order}})); }
    // The same with the login replies given: in order, the last one repeating.
    void serveLogins(const json& replies) {
        testserver::TestServer::Options o;
        o.signKey = kModuleSignKey;
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        server = std::make_unique<testserver::TestServer>(o);
        auto s = testserver::Scenario::fromJson(scenario({{"19", replies}, {"8056", enterReply()}}));
        ASSERT_TRUE(s) << s.error().reason;
        server->setScenario(*s);
        auto listening = server->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
    }

    void start() {
        json settings = {{"gameType", 50},
                         {"openId", "20110042"},
                         {"accessToken", "token-of-the-rig"},
                         {"language", "en"},
                         {"inputMethod", 2},
                         {"inviteCode", "004521"},
                         {"reObtainIP", "never"},
                         {"judgeInBack", true},
                         {"accountChange", false},
                         {"ip", json::array({{{"ip", "127.0.0.1"}, {"port", server->port()}}})}};
        platform = std::make_shared<NetworkPlatform>(settings);
        platform->wifi = wifi;
        platform->gprs = gprs;
        native = std::make_shared<DesktopNative>(json{{"signKey", kModuleSignKey}});
        std::string error;
        ASSERT_TRUE(RarovApi::start({platform, native}, &error)) << error;
    }

    // One frame of the module, then both ends do their socket work.
    void frame() {
        RarovApi::pump(1.0f / 60);
        for (int i = 0; i < 100; ++i) {
            std::size_t n = processTcpClient()->poll();
            if (server) n += server->poll();
            if (n == 0) break;
        }
        scenes.look();
        std::this_thread::sleep_for(1ms);
    }
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
        }
        return true;
    }
    void pumpFor(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }

    std::size_t logins() const { return server->requestsFor(19).size(); }
    std::size_t enters() const { return server->requestsFor(8056).size(); }
    Runtime& rt() const { return Runtime::current(); }
    // An update is watched on the module, not on the HTTP server's log: under load that log can
    // lag behind a module that has already installed the patch and rebuilt.
    bool updating() const { return rt().globals.GAME_HOT_UPDATE; }

    // Counts the loads by their scenes (every load makes its own) and keeps their log.
    struct SceneWatch {
        void look() {
            Runtime* r = Runtime::peek();
            auto scene = r ? r->gameScene.lock() : nullptr;
            if (!scene || scene.get() == last) return;
            last = scene.get();
            ++loads;
            r->zt.log.setSink([this](const std::string& line) { log.push_back(line); });
        }
        const void* last = nullptr;
        int loads = 0;
        std::vector<std::string> log;
    } scenes;

    TempDir dir;
    HttpTestServer http{dir.path() / "http"};
    std::unique_ptr<testserver::TestServer> server;
    std::shared_ptr<NetworkPlatform> platform;
    bool wifi = true;
    bool gprs = false;
    std::shared_ptr<DesktopNative> native;
};

class HotUpdateModeTest : public HotUpdateEndToEndTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(HotUpdateModeTest, TheLoginOrdersTheUpdateAndTheRebuiltModuleLogsInOnceMoreWithTheNewList) {
    const Mode mode = GetParam();
    install(kInstalled);
    serve(publish(mode, kPatch));
    start();

    // The first login: the order starts the update instead of the desk entry.
    ASSERT_TRUE(pumpUntil([&] { return logins() == 1 && rt().cache->user.patch_update; }))
        << "the update starts from the login reply";
    EXPECT_EQ(logins(), 1u);
    EXPECT_EQ(enters(), 0u) << "no desk entry while updating";
    EXPECT_TRUE(rt().globals.GAME_HOT_UPDATE);
    EXPECT_EQ(scenes.loads, 1);
    // The host goes to the background and back meanwhile: the update screen is in charge, so the
    // link is neither paused nor asked for a new login.
    native->reportApplicationAction("hide");
    native->reportApplicationAction("show");

    // Installed, rebuilt, logged in again and at the table.
    ASSERT_TRUE(pumpUntil([&] { return enters() == 1; })) << "the rebuilt module enters the desk";
    EXPECT_EQ(scenes.loads, 2) << "one rebuild";
    EXPECT_EQ(treeOf(updateDir()), withList(kPatch)) << "the update folder is the patch tree";
    EXPECT_FALSE(fs::exists(dir.path() / "download" / md5Hex(listOf(kPatch))));
    EXPECT_EQ(server->acceptedCount(), 1u) << "the same connection throughout";
    EXPECT_EQ(server->openConnections(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return patchFetches(mode) == 1; }, 5s));

    ASSERT_EQ(logins(), 2u);
    const auto reqs = server->requestsFor(19);
    EXPECT_EQ(reqs[0]["request"]["res_md5"], md5Hex(listOf(kInstalled)));
    EXPECT_EQ(reqs[1]["request"]["res_md5"], md5Hex(listOf(kPatch))) << "the second login carries the new list";
    EXPECT_EQ(reqs[1]["envelope"]["uid"], "0") << "the rebuilt load starts with stores made anew";

    // The server still orders the update: nothing more is fetched and the module stays at the table.
    ASSERT_TRUE(rt().cache->user.patch_update);
    EXPECT_EQ(rt().cache->user.patch_update->patch_status, GC::PATCH_STATUS::FORCE);
    const int hitsThen = http.totalHits();
    pumpFor(3);
    EXPECT_EQ(http.totalHits(), hitsThen) << "no second update";
    EXPECT_EQ(scenes.loads, 2);
    EXPECT_EQ(logins(), 2u);
    EXPECT_FALSE(rt().globals.GAME_HOT_UPDATE);
    EXPECT_FALSE(ProcessState::get().ALREADY_HOTUPADED) << "cleared by the patch decision";
    ASSERT_NE(rt().cache->desk, nullptr);
    EXPECT_EQ(rt().moduleManager->hotUpdateController->getHotUpdateView(), nullptr) << "the update screen is gone";
}

// Only the first login after the rebuild skips the order: a later login of the same load decides
// afresh and updates again.
TEST_P(HotUpdateModeTest, ALaterLoginOfTheRebuiltLoadFollowsTheOrderAgain) {
    const Mode mode = GetParam();
    install(kInstalled);
    serve(publish(mode, kPatch));
    start();
    ASSERT_TRUE(pumpUntil([&] { return enters() == 1; }));
    ASSERT_EQ(scenes.loads, 2);

    rt().zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    ASSERT_TRUE(pumpUntil([&] { return updating(); })) << "the order is followed again";
    EXPECT_EQ(logins(), 3u);
    EXPECT_TRUE(rt().globals.GAME_HOT_UPDATE);
    auto screen = rt().moduleManager->hotUpdateController->getHotUpdateView();
    ASSERT_NE(screen, nullptr) << "the update screen is made anew over the table";
    EXPECT_EQ(screen->getParent(), eng::Director::getInstance()->getRunningScene().get());
    EXPECT_EQ(screen->getLocalZOrder(), GC::HOT_UPDATE_ZORDER);
    // The patch is installed already: the module is rebuilt and goes back to the table.
    ASSERT_TRUE(pumpUntil([&] { return enters() == 2; }));
    EXPECT_EQ(scenes.loads, 3);
    EXPECT_EQ(logins(), 4u);
    EXPECT_EQ(server->acceptedCount(), 1u);
    EXPECT_EQ(treeOf(updateDir()), withList(kPatch));
    EXPECT_TRUE(pumpUntil([&] { return patchFetches(mode) == 2; }, 5s)) << "the patch was fetched again";
}

// An advised update skipped at the question on mobile data: the desk is entered without anything
// installed, later logins of the load go straight to the table while the advice stands, and a
// forced order still starts the update.
TEST_F(HotUpdateEndToEndTest, ASkippedAdviceIsNotAskedAgainButAForcedOrderStillUpdates) {
    wifi = false;
    gprs = true;
    install(kInstalled);
    // 3 MB of changed files on mobile data: the player is asked first.
    const std::string list = md5Hex("x") + "|big.bin|" + std::to_string(3 << 20) + "\n";
    writeFile(http.treeDir() / "p" / "md5.txt", list);
    json order = {{"patch_status", GC::PATCH_STATUS::ADVICE},
                  {"update_type", GC::HOT_UPDATE_TYPE::FILE_LIST},
                  {"patch_url_prefix", http.url("/tree/p/")},
                  {"patch_file_list", http.url("/tree/p/md5.txt")},
                  {"patch_md5sum", md5Hex(list)}};
    json forced = order;
    forced["patch_status"] = GC::PATCH_STATUS::FORCE;
    serveLogins(json::array({loginReply({{"patch_update", order}}), loginReply({{"patch_update", order}}),
                             loginReply({{"patch_update", forced}})}));
    start();

    auto view = [&] { return rt().moduleManager->hotUpdateController->getHotUpdateView(); };
    auto asked = [&] {
        auto v = view();
        return v && v->widget("panel_pass_or_update") && v->widget("panel_pass_or_update")->isVisible();
    };
    ASSERT_TRUE(pumpUntil(asked)) << "the player is asked";
    EXPECT_EQ(enters(), 0u);
    ASSERT_NE(view()->getSkipButton(), nullptr);
    const eng::Vec2 at = view()->getSkipButton()->convertToWorldSpace({20, 20});
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(at);
    events->dispatchTouchEnded(at);
    ASSERT_TRUE(pumpUntil([&] { return enters() == 1; })) << "skipping enters the desk";
    EXPECT_EQ(view(), nullptr) << "the update screen is gone";
    EXPECT_FALSE(rt().globals.GAME_HOT_UPDATE);
    EXPECT_EQ(http.hits("/tree/p/big.bin"), 0);
    EXPECT_EQ(treeOf(updateDir()), withList(kInstalled));

    rt().zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    ASSERT_TRUE(pumpUntil([&] { return enters() == 2; })) << "the skipped advice goes straight to the table";
    EXPECT_EQ(http.hits("/tree/p/md5.txt"), 1);
    EXPECT_EQ(logins(), 2u);

    rt().zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    ASSERT_TRUE(pumpUntil([&] { return http.hits("/tree/p/big.bin") >= 1; })) << "a forced order is not skipped";
    EXPECT_EQ(logins(), 3u);
    EXPECT_EQ(enters(), 2u);
    EXPECT_TRUE(rt().globals.GAME_HOT_UPDATE);
    EXPECT_FALSE(asked()) << "a forced order never asks";
    EXPECT_EQ(scenes.loads, 1);
}

// An update the module cannot install (here a list with a row outside the update folder): an
// advised one takes the player to the table as a skip would, and is not asked again in this load;
// a forced one tells the host with the update-failure notice and stays on its notice, fetching
// nothing more.
class RefusedUpdateTest : public HotUpdateEndToEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedUpdateTest, AdvisedEntersTheDeskAndForcedTellsTheHost) {
    const bool advised = GetParam() == GC::PATCH_STATUS::ADVICE;
    install(kInstalled);
    const std::string list = listOf(kPatch) + md5Hex("x") + "|../outside.txt|1\n";
    writeFile(http.treeDir() / "p" / "md5.txt", list);
    serve({{"patch_status", GetParam()},
           {"update_type", GC::HOT_UPDATE_TYPE::FILE_LIST},
           {"patch_url_prefix", http.url("/tree/p/")},
           {"patch_file_list", http.url("/tree/p/md5.txt")},
           {"patch_md5sum", md5Hex(list)}});
    start();
    auto failureNotices = [&] {
        int n = 0;
        for (const auto& notice : platform->notices())
            n += notice.name == "notifyVokError" &&
                 notice.args.value("type", 0) == GC::NOTIFY_VOK_ERROR::HOT_UPDATE_FAIL;
        return n;
    };
    auto screen = [&] { return rt().moduleManager->hotUpdateController->getHotUpdateView(); };
    if (advised) {
        ASSERT_TRUE(pumpUntil([&] { return enters() == 1; })) << "in, as after a skip";
        EXPECT_EQ(screen(), nullptr);
        EXPECT_FALSE(rt().globals.GAME_HOT_UPDATE);
        rt().zt.event.dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
        ASSERT_TRUE(pumpUntil([&] { return enters() == 2; })) << "the refused advice is not followed again";
        EXPECT_EQ(http.hits("/tree/p/md5.txt"), 1);
        pumpFor(1.5);
        EXPECT_EQ(failureNotices(), 0);
    } else {
        ASSERT_TRUE(pumpUntil([&] { return failureNotices() == 1; })) << "the host hears of it";
        pumpFor(3);
        EXPECT_EQ(enters(), 0u);
        EXPECT_EQ(failureNotices(), 1);
        EXPECT_EQ(http.totalHits(), 1) << "nothing more is fetched";
        ASSERT_NE(screen(), nullptr) << "the update screen stays with its notice";
        auto* standing = dynamic_cast<eng::ui::Text*>(screen()->widget("lbl_update_tip"));
        ASSERT_NE(standing, nullptr);
        EXPECT_TRUE(standing->isVisible());
        EXPECT_EQ(standing->getString(), rt().gameTxt->get("hot_update_refused").value());
        EXPECT_TRUE(rt().globals.GAME_HOT_UPDATE);
    }
    EXPECT_EQ(treeOf(updateDir()), withList(kInstalled));
    EXPECT_FALSE(fs::exists(dir.path() / "outside.txt"));
    EXPECT_EQ(scenes.loads, 1) << "no rebuild";
}

INSTANTIATE_TEST_SUITE_P(Orders, RefusedUpdateTest,
                         ::testing::Values(GC::PATCH_STATUS::ADVICE, GC::PATCH_STATUS::FORCE), [](const auto& info) {
                             return info.param == GC::PATCH_STATUS::ADVICE ? "Advised" : "Forced";
                         });

INSTANTIATE_TEST_SUITE_P(Modes, HotUpdateModeTest, ::testing::Values(Mode::FileList, Mode::Zip),
                         [](const auto& info) { return info.param == Mode::FileList ? "FileList" : "Zip"; });

}  // namespace
}  // namespace rarov::test
