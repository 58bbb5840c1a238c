// The hot update against a real HTTP server on loopback: what a file list fetches and installs,
// what it refuses, the network rule, the zip package, and the rebuild of the module over the open
// connection. The module runs through its host API; a stand-in login gives every load a scene,
// the update screen and the server's order, and starts the update when the order asks for one
// and the load does not follow an update. The real login's road to the update, ordered in the
// game server's login reply, is in HotUpdateEndToEndTest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "runtime/ProcessState.h"
#include "RarovApi/RarovApi.h"
#include "RarovApi/RarovMain.h"
#include "TestServer.h"
#include "cache/Cache.h"
#include "common/GameConstants.h"
#include "framework/Md5.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Label.h"
#include "eng/ProgressTimer.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "modules/update/HotUpdateController.h"
#include "net/Net.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "support/FileTree.h"
#include "support/HttpTestServer.h"
#include "support/TestRuntime.h"

using namespace rarov;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace GC = rarov::GameConstants;
using test::Files;
using test::readFile;
using test::treeOf;
using test::writeFile;

namespace {

std::string rowOf(const std::string& path, const std::string& content) {
    return md5Hex(content) + "|" + path + "|" + std::to_string(content.size());
}

std::string listOf(const Files& files) {
    std::string text;
    for (const auto& [path, content] : files) text += rowOf(path, content) + "\r\n";
    return text;
}

// A host whose network the test sets.
class NetworkHost : public DesktopPlatform {
public:
    using DesktopPlatform::DesktopPlatform;
    bool isEnabledWifi() override { return wifi; }
    bool isEnabledGPRS() override { return gprs; }
    bool wifi = true;
    bool gprs = false;
};

class HotUpdateTest : public ::testing::Test {
protected:
    struct Load {
        bool alreadyUpdated = false;
        std::weak_ptr<HotUpdateController> controller;
        TcpClient* client = nullptr;
    };

    void SetUp() override {
        test::resetEngine(dir);
        std::string error;
        if (!http.start(error)) GTEST_SKIP() << "no loopback HTTP server: " << error;
        RarovMain::setLoginHook([this](Runtime& rt) { standInLogin(rt); });
    }
    void TearDown() override {
        RarovApi::end();
        RarovApi::pump(0);
        RarovMain::setLoginHook(nullptr);
        http.releaseAll();
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }

    // What the login does on every load, as far as the update goes.
    void standInLogin(Runtime& rt) {
        auto holder = std::make_shared<std::shared_ptr<HotUpdateController>>();
        rt.enterScene = [this, &rt, holder] {
            auto scene = eng::Scene::create();
            eng::Director::getInstance()->runWithScene(scene);
            rt.gameScene = scene;
            rt.zt.log.setSink([this](const std::string& line) { logLines.push_back(line); });
            if (order) rt.cache->user.patch_update = *order;
            *holder = IController::make<HotUpdateController>();
            (*holder)->showView(scene.get(), GC::HOT_UPDATE_ZORDER);
            ProcessState& ps = ProcessState::get();
            loads.push_back({ps.ALREADY_HOTUPADED, *holder, ps.tcpClient.get()});
            if (tcp && !processTcpClient()->isRunning()) rt.gameNet->start(host->getVokHost());
            const int status = order ? order->patch_status.value_or(GC::PATCH_STATUS::NULL_) : GC::PATCH_STATUS::NULL_;
            if (status != GC::PATCH_STATUS::NULL_ && !ps.ALREADY_HOTUPADED) (*holder)->startHotUpdate(*order);
            ps.ALREADY_HOTUPADED = false;
        };
    }

    // The module down and a new process, for the next case of a table.
    void fresh() {
        RarovApi::end();
        RarovApi::pump(0);
        loads.clear();
        test::resetEngine(dir);
        std::error_code ec;
        fs::remove_all(updateDir(), ec);
        fs::remove_all(dir.path() / "download", ec);
    }

    void start(nlohmann::json settings = nlohmann::json::object()) {
        if (!settings.is_object()) settings = nlohmann::json::object();
        if (tcp) settings["ip"] = {{{"ip", "127.0.0.1"}, {"port", tcp->port()}}};
        host = std::make_shared<NetworkHost>(settings);
        host->wifi = wifi;
        host->gprs = gprs;
        native = std::make_shared<DesktopNative>(nlohmann::json{{"signKey", "update-key"}});
        std::string error;
        ASSERT_TRUE(RarovApi::start({host, native}, &error)) << error;
        ASSERT_EQ(loads.size(), 1u);
    }

    // A game server on loopback, so the connection can be seen to survive the rebuild.
    void withGameServer() {
        testserver::TestServer::Options o;
        o.signKey = "update-key";
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        tcp = std::make_unique<testserver::TestServer>(o);
        std::string error;
        auto s = testserver::Scenario::fromJson({{"commands", {{"101", nlohmann::json::object()}}}}, &error);
        ASSERT_TRUE(s) << error;
        tcp->setScenario(*s);
        ASSERT_TRUE(tcp->listen(&error)) << error;
    }

    void frame() {
        RarovApi::pump(1.0f / 60);
        if (tcp) tcp->poll();
        std::this_thread::sleep_for(1ms);
    }
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
        }
        return true;
    }
    // Frames of 1/60 s for this much module time.
    void pumpFor(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }

    fs::path updateDir() const { return dir.path() / "update"; }
    fs::path stagingDir() const { return dir.path() / "download" / order->patch_md5sum.value(); }

    void install(const Files& files) {
        for (const auto& [path, content] : files) writeFile(updateDir() / path, content);
        writeFile(updateDir() / "md5.txt", listOf(files));
    }
    // Serves a patch under /tree/<name>/ with its list; the order names it.
    void publish(const std::string& name, const Files& files, int status = GC::PATCH_STATUS::FORCE,
                 std::optional<std::string> list = std::nullopt) {
        for (const auto& [path, content] : files) writeFile(http.treeDir() / name / path, content);
        const std::string text = list.value_or(listOf(files));
        writeFile(http.treeDir() / name / "md5.txt", text);
        cache::PatchUpdate o;
        o.patch_status = status;
        o.update_type = GC::HOT_UPDATE_TYPE::FILE_LIST;
        o.patch_url_prefix = http.url("/tree/" + name + "/");
        o.patch_file_list = http.url("/tree/" + name + "/md5.txt");
        o.patch_md5sum = md5Hex(text);
        order = o;
    }
    int hits(const std::string& name, const std::string& path) const { return http.hits("/tree/" + name + "/" + path); }

    std::shared_ptr<HotUpdateController> controller(std::size_t load = 0) const {
        return load < loads.size() ? loads[load].controller.lock() : nullptr;
    }
    std::shared_ptr<HotUpdateView> view(std::size_t load = 0) const {
        auto c = controller(load);
        return c ? c->getHotUpdateView() : nullptr;
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        if (auto v = view())
            for (const auto& n : v->getNotices())
                for (const auto& c : n->getChildren())
                    if (auto* l = dynamic_cast<eng::Label*>(c.get())) out.push_back(l->getString());
        return out;
    }
    std::string txt(const char* key) const { return Runtime::current().gameTxt->get(key).value_or(key); }
    bool questionShown() const {
        auto v = view();
        return v && v->widget("panel_pass_or_update") && v->widget("panel_pass_or_update")->isVisible();
    }
    static void tap(eng::Vec2 at) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        events->dispatchTouchBegan(at);
        events->dispatchTouchEnded(at);
    }

    test::TempDir dir;
    test::HttpTestServer http{dir.path() / "http"};
    std::unique_ptr<testserver::TestServer> tcp;
    std::shared_ptr<NetworkHost> host;
    std::shared_ptr<DesktopNative> native;
    bool wifi = true;
    bool gprs = false;
    std::optional<cache::PatchUpdate> order;
    std::vector<Load> loads;
    std::vector<std::string> logLines;
};

const Files kV1 = {{"a.txt", "alpha"}, {"res/b.txt", "bravo one"}, {"res/ui/keep.json", "{\"k\":1}"}};
const Files kV2 = {{"a.txt", "alpha"},
                   {"res/b.txt", "bravo two, longer"},
                   {"res/ui/keep.json", "{\"k\":1}"},
                   {"res/sub/c.json", "{\"c\":3}"},
                   {"img/d.png", std::string("\x89PNG\r\n\x1a\n\0\1\2", 11)}};

Files withList(Files files, const std::string& list) {
    files["md5.txt"] = list;
    return files;
}

// ---- a whole update and the rebuild ---------------------------------------------------------------

TEST_F(HotUpdateTest, AForcedFileListUpdateInstallsThePatchAndRebuildsTheModuleOverTheOpenConnection) {
    withGameServer();
    install(kV1);
    publish("p2", kV2);
    start();
    ASSERT_TRUE(pumpUntil([] { return processTcpClient()->isConnected(); }));
    const TcpClient* client = ProcessState::get().tcpClient.get();
    EXPECT_FALSE(loads[0].alreadyUpdated);

    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; })) << "the module is rebuilt";
    EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2))) << "the update folder is the patch tree";
    EXPECT_FALSE(fs::exists(stagingDir())) << "the staging folder goes once emptied";
    EXPECT_EQ(hits("p2", "md5.txt"), 1);
    EXPECT_EQ(hits("p2", "a.txt"), 0) << "unchanged files are not fetched";
    EXPECT_EQ(hits("p2", "res/ui/keep.json"), 0);
    for (const char* changed : {"res/b.txt", "res/sub/c.json", "img/d.png"}) EXPECT_EQ(hits("p2", changed), 1) << changed;

    // The new load starts on the connection the old one left, marked as following an update.
    EXPECT_TRUE(loads[1].alreadyUpdated);
    EXPECT_EQ(loads[1].client, client);
    EXPECT_EQ(ProcessState::get().tcpClient.get(), client);
    EXPECT_TRUE(processTcpClient()->isConnected());
    EXPECT_EQ(&Runtime::current().gameNet->client(), client);
    EXPECT_EQ(host->getVokRegInfo()["res_md5"], md5Hex(listOf(kV2))) << "the next login sends the new list's MD5";
    EXPECT_EQ(loads[0].controller.lock(), nullptr) << "the old load's controller went with it";

    // The server still orders the update: the rebuilt load does not run it again, and nothing of
    // the old load fetches anything more.
    const int before = http.totalHits();
    pumpFor(3);
    EXPECT_EQ(http.totalHits(), before);
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(tcp->acceptedCount(), 1u) << "no second connection";
    EXPECT_FALSE(ProcessState::get().ALREADY_HOTUPADED) << "cleared once the login decided";
}

TEST_F(HotUpdateTest, FailedFetchesAreRetriedUntilTheyAnswer) {
    install(kV1);
    publish("p2", kV2);
    const struct {
        const char* path;
        int times;
        int status;
    } faults[] = {{"md5.txt", 1, 500}, {"res/b.txt", 2, 404}, {"img/d.png", 1, 503}};
    for (const auto& f : faults) http.failFirst("/tree/p2/" + std::string(f.path), f.times, f.status);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    for (const auto& f : faults) EXPECT_EQ(hits("p2", f.path), f.times + 1) << f.path;
    EXPECT_EQ(hits("p2", "res/sub/c.json"), 1);
    EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2)));
}

TEST_F(HotUpdateTest, AnUnansweredRequestIsAbortedAfterThirtySecondsAndAskedAgainASecondLater) {
    install(kV1);
    publish("p2", kV2);
    order->patch_file_list = http.url("/hold/list");
    start();
    auto* d = eng::Director::getInstance();
    ASSERT_TRUE(pumpUntil([&] { return http.hits("/hold/list") == 1; }));
    auto c = controller();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->getState().request.has_value());
    // The server holds the list; only module time runs from here.
    const double asked = d->getTotalTime();
    auto runTo = [&](double t) {
        while (d->getTotalTime() < t) RarovApi::pump(0.05f);
    };
    runTo(asked + 29.8);
    EXPECT_TRUE(c->getState().request.has_value()) << "still waiting";
    runTo(asked + 30.2);
    EXPECT_FALSE(c->getState().request.has_value()) << "aborted";
    EXPECT_TRUE(c->hasTimer()) << "the retry waits";
    runTo(asked + 31.2);
    EXPECT_TRUE(c->getState().request.has_value()) << "asked again";
    ASSERT_TRUE(pumpUntil([&] { return http.hits("/hold/list") == 2; }));
    EXPECT_EQ(loads.size(), 1u);
}

// ---- what a list fetches -------------------------------------------------------------------------

TEST_F(HotUpdateTest, OnlyFilesMissingOrChangedAgainstThePackagedListAreFetched) {
    // No list in the update folder: the packaged one (the desktop build's writable copy) is
    // copied there first.
    const Files packaged = {{"same.txt", "same"}, {"changed.txt", "old"}};
    writeFile(dir.path() / "md5.txt", listOf(packaged));
    const Files next = {{"same.txt", "same"}, {"changed.txt", "new"}, {"added/one.txt", "one"}};
    publish("p3", next);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(hits("p3", "same.txt"), 0);
    EXPECT_EQ(hits("p3", "changed.txt"), 1);
    EXPECT_EQ(hits("p3", "added/one.txt"), 1);
    EXPECT_EQ(treeOf(updateDir()), (Files{{"changed.txt", "new"}, {"added/one.txt", "one"}, {"md5.txt", listOf(next)}}));
    EXPECT_EQ(readFile(dir.path() / "md5.txt"), listOf(packaged)) << "the packaged list stays as it is";
}

TEST_F(HotUpdateTest, AListIdenticalToTheInstalledOneRestartsAtOnceWithoutMovingAnything) {
    install(kV1);
    publish("same", kV1);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(http.totalHits(), 1) << "only the list";
    EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1)));
    EXPECT_TRUE(fs::exists(stagingDir() / "md5.txt")) << "the staged list is not moved";
    EXPECT_TRUE(loads[1].alreadyUpdated);
}

TEST_F(HotUpdateTest, AListThatOnlyDropsRowsIsInstalledSoTheNextLoginReportsIt) {
    install(kV1);
    Files fewer = kV1;
    fewer.erase("res/b.txt");
    publish("fewer", fewer);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(http.totalHits(), 1) << "only the list";
    EXPECT_EQ(readFile(updateDir() / "md5.txt"), listOf(fewer));
    EXPECT_FALSE(fs::exists(stagingDir())) << "nothing is left staged";
}

// Files staged by an attempt that was killed before it finished: what matches its row is kept,
// the rest is fetched again; a patch already wholly staged is installed, not ordered again.
TEST_F(HotUpdateTest, FilesStagedByAKilledAttemptAreKeptOnlyWhenTheyMatchTheirRow) {
    struct Case {
        const char* name;
        Files staged;
        std::vector<std::string> fetched;
    };
    const Case cases[] = {
        {"one truncated, one whole",
         {{"res/b.txt", "bravo tw"}, {"res/sub/c.json", "{\"c\":3}"}},
         {"res/b.txt", "img/d.png"}},
        {"one of the right size but wrong", {{"res/b.txt", "bravo two, LONGER"}}, {"res/b.txt", "res/sub/c.json", "img/d.png"}},
        {"all staged", {{"res/b.txt", "bravo two, longer"}, {"res/sub/c.json", "{\"c\":3}"}, {"img/d.png", kV2.at("img/d.png")}},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        install(kV1);
        const std::string name = std::string("k") + std::to_string(&k - cases);
        publish(name, kV2);
        for (const auto& [path, content] : k.staged) writeFile(stagingDir() / path, content);
        start();
        ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
        for (const char* path : {"res/b.txt", "res/sub/c.json", "img/d.png"}) {
            const bool expected = std::find(k.fetched.begin(), k.fetched.end(), path) != k.fetched.end();
            EXPECT_EQ(hits(name, path), expected ? 1 : 0) << path;
        }
        EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2)));
        EXPECT_FALSE(fs::exists(stagingDir()));
    }
}

TEST_F(HotUpdateTest, AFileThatDoesNotMatchItsRowIsFetchedAgainAndNeverInstalled) {
    install(kV1);
    publish("p2", kV2);
    // Twice a body of 200 that is not the file, then the file.
    http.failFirst("/tree/p2/res/b.txt", 2, 200);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(hits("p2", "res/b.txt"), 3);
    EXPECT_EQ(readFile(updateDir() / "res/b.txt"), "bravo two, longer");
}

TEST_F(HotUpdateTest, AFileWhoseWriteFailsIsFetchedAgainAndTheProgressStopsAtAHundred) {
    install(kV1);
    const Files next = {{"a.txt", "alpha"}, {"res/b.txt", "bravo two, longer"}};
    publish("p2", next);
    // A folder where the staged file must go: the write fails until it is gone.
    fs::create_directories(stagingDir() / "res/b.txt/in-the-way");
    start();
    ASSERT_TRUE(pumpUntil([&] { return hits("p2", "res/b.txt") >= 3; }));
    auto c = controller();
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->getState().fetched, 2);
    EXPECT_EQ(c->getState().toFetch, 1);
    EXPECT_EQ(c->getProgressPercent(), 100);
    auto* label = dynamic_cast<eng::ui::Text*>(view()->widget("loading_bar_txt"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), txt("hot_update_string_12") + "100%");
    EXPECT_EQ(loads.size(), 1u) << "not installed while the file is not staged";

    fs::remove_all(stagingDir() / "res/b.txt");
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(readFile(updateDir() / "res/b.txt"), "bravo two, longer");
}

// ---- refusals --------------------------------------------------------------------------------------

TEST_F(HotUpdateTest, AListWithAnUnsafeRowIsRefusedWholeWithNothingWritten) {
    install(kV1);
    publish("evil", kV2, GC::PATCH_STATUS::FORCE, listOf(kV2) + rowOf("../evil", "outside") + "\n");
    start();
    ASSERT_TRUE(pumpUntil([&] { return hits("evil", "md5.txt") == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
    EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_refused")});
    pumpFor(3);
    EXPECT_EQ(http.totalHits(), 1) << "no file is fetched and the list is not asked again";
    EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1))) << "the update folder is as it was";
    EXPECT_EQ(treeOf(stagingDir()), Files{}) << "the list is not staged";
    EXPECT_FALSE(fs::exists(dir.path() / "evil"));
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_FALSE(ProcessState::get().ALREADY_HOTUPADED);
}

TEST_F(HotUpdateTest, AnOrderThatCannotBeTrustedFetchesNothing) {
    struct Case {
        const char* name;
        std::function<void(cache::PatchUpdate&)> spoil;
        nlohmann::json settings;
    };
    const Case cases[] = {
        {"patch name with a path in it", [](cache::PatchUpdate& o) { o.patch_md5sum = "../../update"; }, {}},
        {"patch name too short", [](cache::PatchUpdate& o) { o.patch_md5sum = "abc"; }, {}},
        {"a list in clear against the release server", [](cache::PatchUpdate&) {}, {{"debug", false}}},
        {"not a web URL", [](cache::PatchUpdate& o) { o.patch_file_list = "file:///etc/passwd"; }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        install(kV1);
        publish("p2", kV2);
        k.spoil(*order);
        const int before = http.totalHits();
        start(k.settings);
        pumpFor(2);
        EXPECT_EQ(http.totalHits(), before);
        EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_refused")});
        EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1)));
        EXPECT_EQ(loads.size(), 1u);
    }
}

// What stands in the live update folder: a link where a listed file goes is replaced by the new
// file, its target untouched. A folder where a listed file goes, or a file or a link where a
// listed folder must be, cannot take the new set: the list is refused before any file is fetched,
// nothing is written through the link, and the forced update tells the host instead of looping.
TEST_F(HotUpdateTest, TheListIsCheckedAgainstTheLiveTreeAndNothingIsWrittenThroughALink) {
    const fs::path outside = dir.path() / "outside";
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool installs;
    };
    const Case cases[] = {
        {"a link where a file goes",
         [&] {
             fs::remove(updateDir() / "res/b.txt");
             fs::create_symlink(outside / "victim.txt", updateDir() / "res/b.txt");
         },
         true},
        {"a link where a folder must be", [&] { fs::create_directory_symlink(outside, updateDir() / "res/sub"); }, false},
        {"a folder where a file goes",
         [&] {
             fs::remove(updateDir() / "res/b.txt");
             fs::create_directories(updateDir() / "res/b.txt/in-the-way");
         },
         false},
        {"a file where a folder must be", [&] { writeFile(updateDir() / "img", "a file"); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        install(kV1);
        const std::string name = "live" + std::to_string(&k - cases);
        publish(name, kV2);
        writeFile(outside / "victim.txt", "keep me");
        k.plant();
        const Files before = treeOf(updateDir());
        const int hitsBefore = http.totalHits();
        start();
        if (k.installs) {
            ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
            EXPECT_FALSE(fs::is_symlink(updateDir() / "res/b.txt"));
            EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2)));
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
            pumpFor(2);
            EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_refused")});
            EXPECT_EQ(http.totalHits() - hitsBefore, 1) << "only the list is fetched, once";
            EXPECT_EQ(treeOf(updateDir()), before) << "the update folder is as it was";
            EXPECT_EQ(loads.size(), 1u);
            ASSERT_FALSE(host->notices().empty());
            EXPECT_EQ(host->notices().back().name, "notifyVokError");
            EXPECT_EQ(host->notices().back().args["type"], GC::NOTIFY_VOK_ERROR::HOT_UPDATE_FAIL);
        }
        EXPECT_EQ(treeOf(outside), (Files{{"victim.txt", "keep me"}}));
    }
}

// ---- the network rule ------------------------------------------------------------------------------

TEST_F(HotUpdateTest, TheNetworkDecidesWhetherTheDownloadGoesAsksOrWaits) {
    enum Outcome { Goes, Asks, NoNetwork };
    struct Case {
        const char* name;
        int status;
        bool wifi, gprs;
        std::int64_t bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"mobile data, 2047 KB", GC::PATCH_STATUS::ADVICE, false, true, 2047 * 1024 + 1023, Goes},
        {"mobile data, 2048 KB", GC::PATCH_STATUS::ADVICE, false, true, 2048 * 1024, Asks},
        {"mobile data, forced", GC::PATCH_STATUS::FORCE, false, true, 9000 * 1024, Goes},
        {"wi-fi, large", GC::PATCH_STATUS::ADVICE, true, false, 9000 * 1024, Goes},
        {"no network", GC::PATCH_STATUS::ADVICE, false, false, 10, NoNetwork},
        {"no network, forced", GC::PATCH_STATUS::FORCE, false, false, 10, Goes},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        wifi = k.wifi;
        gprs = k.gprs;
        // Two files whose sizes add up; the server does not have them.
        const std::string name = "net" + std::to_string(&k - cases);
        const std::string list = md5Hex("x") + "|one.bin|" + std::to_string(k.bytes / 2) + "\n" + md5Hex("y") +
                                 "|two.bin|" + std::to_string(k.bytes - k.bytes / 2) + "\n";
        publish(name, {}, k.status, list);
        start();
        ASSERT_TRUE(pumpUntil([&] { return hits(name, "md5.txt") == 1; }));
        if (k.outcome == Goes) {
            EXPECT_TRUE(pumpUntil([&] { return hits(name, "one.bin") > 0; }));
        } else {
            pumpFor(0.5);
            EXPECT_EQ(hits(name, "one.bin"), 0);
        }
        EXPECT_EQ(questionShown(), k.outcome == Asks);
        EXPECT_EQ(notices(), k.outcome == NoNetwork ? std::vector<std::string>{txt("login005")}
                                                     : std::vector<std::string>{});
        if (k.outcome != Asks) continue;
        auto* size = dynamic_cast<eng::ui::Text*>(view()->widget("lbl_update_size"));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->getString(), Runtime::current().gameTxt->format("hot_update_string_14", {2048}).value());
        tap(view()->getUpdateButton()->convertToWorldSpace({20, 20}));
        ASSERT_TRUE(pumpUntil([&] { return hits(name, "one.bin") > 0; })) << "updating goes on";
        EXPECT_TRUE(view()->widget("panel_update_content")->isVisible());
        EXPECT_FLOAT_EQ(view()->getLoadingBar()->getPercentage(), 0);
    }
}

// ---- zip packages ----------------------------------------------------------------------------------

class HotUpdateZipTest : public HotUpdateTest {
protected:
    // Packs what lies in src (all of it by default) with the zip tool into /static/<name>.
    void pack(const std::string& name, const fs::path& src, const std::string& what = ".") {
        const std::string cmd = "cd '" + src.string() + "' && zip -q -r '" + (http.staticDir() / name).string() +
                                "' " + what + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    void orderZip(const std::string& zip) {
        writeFile(http.staticDir() / "version.txt", "v2\n");
        cache::PatchUpdate o;
        o.patch_status = GC::PATCH_STATUS::FORCE;
        o.update_type = GC::HOT_UPDATE_TYPE::ZIP;
        o.zip_url = http.url("/static/" + zip);
        o.md5sum_url = http.url("/static/version.txt");
        o.file_size = static_cast<std::int64_t>(fs::file_size(http.staticDir() / zip));
        order = o;
    }
};

TEST_F(HotUpdateZipTest, APackageMadeByTheZipToolInstallsAndRebuildsTheModule) {
    install(kV1);
    const fs::path src = dir.path() / "pkg";
    for (const auto& [path, content] : kV2) writeFile(src / path, content);
    writeFile(src / "md5.txt", listOf(kV2));
    pack("pkg.zip", src);
    orderZip("pkg.zip");
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2)));
    EXPECT_TRUE(loads[1].alreadyUpdated);
    EXPECT_EQ(host->getVokRegInfo()["res_md5"], md5Hex(listOf(kV2)));
    EXPECT_EQ(http.hits("/static/pkg.zip"), 1);
    pumpFor(2);
    EXPECT_EQ(http.hits("/static/pkg.zip"), 1) << "not ordered again after the rebuild";
}

TEST_F(HotUpdateZipTest, APackageWithABadEntryIsRefusedWithANoticeAndTriedAgain) {
    install(kV1);
    const fs::path src = dir.path() / "pkg" / "inner";
    writeFile(src / "a.txt", "changed");
    writeFile(src / ".." / "evil", "evil");
    pack("evil.zip", src, "a.txt ../evil");
    orderZip("evil.zip");
    start();
    ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
    EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_failed")});
    ASSERT_TRUE(pumpUntil([&] { return http.hits("/static/evil.zip") >= 2; })) << "tried again";
    EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1))) << "nothing of the package is installed";
    EXPECT_FALSE(fs::exists(dir.path() / "evil"));
    EXPECT_EQ(loads.size(), 1u) << "a failed package does not restart the module";
    EXPECT_FALSE(ProcessState::get().ALREADY_HOTUPADED);
}

// ---- the list and its checks ------------------------------------------------------------------------

TEST(HotUpdateList, ParsesRowsAndRefusesAListWithAnyRowItCannotUse) {
    const std::string m = md5Hex("x");
    const std::string M = "9DD4E461268C8034F5C8564E155C67A6";
    auto parsed = FileList::parse(m + "|a.txt|1\r\n" + M + "|res/en/b.png|20|extra\n\n" + m + "|c d.txt|0");
    ASSERT_TRUE(parsed) << parsed.error().reason;
    using Row = FileRow;
    EXPECT_EQ(*parsed, (std::vector<Row>{{m, "a.txt", 1}, {M, "res/en/b.png", 20}, {m, "c d.txt", 0}}));

    const std::pair<const char*, std::string> bad[] = {
        {"parent folder", m + "|../evil|1"},
        {"inner parent folder", m + "|res/../../evil|1"},
        {"absolute path", m + "|/etc/passwd|1"},
        {"dot segment", m + "|res/./a|1"},
        {"empty segment", m + "|res//a|1"},
        {"folder", m + "|res/|1"},
        {"backslash", m + "|res\\a|1"},
        {"drive letter", m + "|C:/a|1"},
        {"control character", m + "|a\tb|1"},
        {"NUL", m + "|a" + std::string(1, '\0') + "b|1"},
        {"empty path", m + "||1"},
        {"the list itself", m + "|md5.txt|1"},
        {"two fields", m + "|a.txt"},
        {"short MD5", "abc|a.txt|1"},
        {"size not a number", m + "|a.txt|1k"},
        {"negative size", m + "|a.txt|-1"},
        {"listed twice", m + "|a.txt|1\n" + m + "|a.txt|1"},
        {"file and folder", m + "|a|1\n" + m + "|a/b|1"},
    };
    for (const auto& [why, row] : bad) {
        EXPECT_FALSE(FileList::parse(m + "|ok.txt|1\n" + row + "\n")) << why;
    }
    // Our own installed list is read leniently: unusable rows are fetched again.
    EXPECT_EQ(FileList::readInstalled(m + "|a.txt|1\n" + m + "|../b|1\nbroken\n"),
              (std::vector<Row>{{m, "a.txt", 1}}));
}

TEST(HotUpdateList, PatchNamesAndURLs) {
    for (const auto& [name, ok] : std::vector<std::pair<std::string, bool>>{
             {md5Hex("p"), true}, {"9DD4E461268C8034F5C8564E155C67A6", true}, {md5Hex("p").substr(1), false},
             {md5Hex("p") + "0", false}, {"../" + md5Hex("p").substr(3), false}, {"", false}})
        EXPECT_EQ(HotUpdateController::isPatchName(name), ok) << name;

    Runtime rt(HostServices{});
    const struct {
        const char* scheme;
        const char* url;
        bool ok;
    } urls[] = {
        {"http", "http://127.0.0.1:8800/p/md5.txt", true}, {"http", "https://cdn.example/p/md5.txt", true},
        {"https", "http://cdn.example/p/md5.txt", false},  {"https", "HTTPS://cdn.example/p", true},
        {"https", "ftp://cdn.example/p", false},           {"http", "file:///etc/passwd", false},
        {"http", "http://", false},                        {"https", "", false},
    };
    for (const auto& u : urls) {
        rt.globals.HTTP_NAME = u.scheme;
        EXPECT_EQ(HotUpdateController::isAllowedUrl(u.url), u.ok) << u.scheme << " load, " << u.url;
    }
}

}  // namespace
