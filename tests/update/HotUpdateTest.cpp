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
#include <limits>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "RarovApi/RarovApi.h"
#include "RarovApi/RarovMain.h"
#include "TestServer.h"
#include "cache/Cache.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Label.h"
#include "eng/ProgressTimer.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"
#include "framework/Md5.h"
#include "modules/update/FileList.h"
#include "modules/update/HotUpdateController.h"
#include "net/Net.h"
#include "net/ProtoSchema.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "runtime/ProcessState.h"
#include "support/FileTree.h"
#include "support/HttpTestServer.h"
#include "support/TestRuntime.h"

#include <SDL.h>
#include <SDL_image.h>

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

// A square PNG of the given side, as bytes.
std::string pngOf(int side, const fs::path& scratch) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 120, 200, 255));
    const fs::path file = scratch / ("square-" + std::to_string(side) + ".png");
    fs::create_directories(scratch);
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    return readFile(file);
}

// The desktop host shell with the update folder where the test puts it.
class NativeAt : public DesktopNative {
public:
    NativeAt(nlohmann::json settings, std::string updatePath)
        : DesktopNative(std::move(settings)), _updatePath(std::move(updatePath)) {}
    std::string getUpdatePath() override { return _updatePath.empty() ? DesktopNative::getUpdatePath() : _updatePath; }

private:
    std::string _updatePath;
};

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
        native = std::make_shared<NativeAt>(nlohmann::json{{"signKey", "update-key"}},
                                            updateAt ? updateAt->string() : std::string());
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
        auto s = testserver::Scenario::fromJson({{"commands", {{"101", nlohmann::json::object()}}}});
        ASSERT_TRUE(s) << s.error().reason;
        tcp->setScenario(*s);
        auto listening = tcp->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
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

    fs::path updateDir() const { return updateAt ? *updateAt : dir.path() / "update"; }
    // The module time at which each of the first `count` requests of `path` arrived.
    std::vector<double> arrivals(const std::string& path, int count, std::chrono::milliseconds limit = 10s) {
        std::vector<double> at;
        pumpUntil(
            [&] {
                while (static_cast<int>(at.size()) < http.hits(path))
                    at.push_back(eng::Director::getInstance()->getTotalTime());
                return static_cast<int>(at.size()) >= count;
            },
            limit);
        return at;
    }
    // Whether the login was told to enter the desk without the update.
    void watchDeskEntry() {
        deskEntered = false;
        Runtime::current().zt.event.on<ET::LOGIN_HOT_UPDATE_CACEL_ENTER_GAME>([this] { deskEntered = true; });
    }
    std::vector<int> hostErrors() const {
        std::vector<int> types;
        for (const auto& n : host->notices())
            if (n.name == "notifyVokError") types.push_back(n.args.value("type", 0));
        return types;
    }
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
    std::optional<fs::path> updateAt;
    bool deskEntered = false;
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
    for (const char* changed : {"res/b.txt", "res/sub/c.json", "img/d.png"})
        EXPECT_EQ(hits("p2", changed), 1) << changed;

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

// Everything an update replaces is what the rebuilt module reads: its layouts (the engine keeps
// them process-wide), its text table, a picture it drew before from the same path, and the schema.
TEST_F(HotUpdateTest, TheRebuiltModuleUsesTheUpdatedLayoutTextsPictureAndSchema) {
    const fs::path scratch = dir.path() / "scratch";
    const std::string picture = "res/ui/hotupdate/hot_update_bg.png";
    Files v1 = kV1;
    v1[picture] = pngOf(4, scratch);
    install(v1);
    start();
    const std::string lang = Runtime::current().globals.GAME_LANG;
    auto* bg = dynamic_cast<eng::ui::Layout*>(view()->widget("pan_bg"));
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->getBackGroundImageTextureSize().width, 4) << "the first load draws the installed picture";
    RarovApi::end();
    RarovApi::pump(0);
    loads.clear();

    auto layout = nlohmann::json::parse(readFile(fs::path(RAROV_TEST_RES_DIR) / "ui/UIMain/hotupdate.ExportJson"));
    layout["root"]["children"].push_back({{"kind", "Panel"}, {"name", "patched_panel"}, {"size", {10, 10}}});
    auto texts = nlohmann::json::parse(readFile(fs::path(RAROV_TEST_RES_DIR) / lang / "GameTxt.json"));
    texts["hot_update_refused"] = "patched text";
    Files v2 = v1;
    v2["res/ui/UIMain/hotupdate.ExportJson"] = layout.dump();
    v2["res/" + lang + "/GameTxt.json"] = texts.dump();
    v2[picture] = pngOf(8, scratch);
    v2["res/rarov_net.proto"] = readFile(fs::path(RAROV_TEST_RES_DIR) / "rarov_net.proto") +
                                "\nmessage PatchedMessage { optional int32 n = 1; }\n";
    publish("look", v2);
    start();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->widget("patched_panel"), nullptr) << "the old layout before the update";
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(treeOf(updateDir()), withList(v2, listOf(v2)));

    Runtime& rebuilt = Runtime::current();
    ASSERT_NE(view(1), nullptr);
    EXPECT_NE(view(1)->widget("patched_panel"), nullptr) << "the layout";
    EXPECT_EQ(rebuilt.gameTxt->get("hot_update_refused").value_or(""), "patched text") << "the text table";
    auto* newBg = dynamic_cast<eng::ui::Layout*>(view(1)->widget("pan_bg"));
    ASSERT_NE(newBg, nullptr);
    EXPECT_EQ(newBg->getBackGroundImageTextureSize().width, 8) << "the picture";
    ASSERT_NE(rebuilt.schema, nullptr);
    EXPECT_NE(rebuilt.schema->findMessage("rarov.net.proto.PatchedMessage"), nullptr) << "the schema";
}

// The update folder on another file system than the staging folder: files are copied across,
// then renamed into place.
TEST_F(HotUpdateTest, AnUpdateFolderOnAnotherFileSystemIsInstalledToo) {
    struct stat here {
    }, there{};
    const fs::path shm = "/dev/shm";
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
        ::access(shm.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to put the update folder on";
    test::TempDir elsewhere;  // placed by the system; moved below onto the other file system
    const fs::path away = shm / ("rarov-update-" + elsewhere.path().filename().string());
    updateAt = away / "update";
    install(kV1);
    publish("p2", kV2);
    start();
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(treeOf(updateDir()), withList(kV2, listOf(kV2)));
    EXPECT_FALSE(fs::exists(stagingDir()));
    RarovApi::end();
    RarovApi::pump(0);
    std::error_code ec;
    fs::remove_all(away, ec);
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
    EXPECT_EQ(treeOf(updateDir()),
              (Files{{"changed.txt", "new"}, {"added/one.txt", "one"}, {"md5.txt", listOf(next)}}));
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
        {"one of the right size but wrong",
         {{"res/b.txt", "bravo two, LONGER"}},
         {"res/b.txt", "res/sub/c.json", "img/d.png"}},
        {"all staged",
         {{"res/b.txt", "bravo two, longer"}, {"res/sub/c.json", "{\"c\":3}"}, {"img/d.png", kV2.at("img/d.png")}},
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

TEST_F(HotUpdateTest, AFileWhoseWriteFailsIsFetchedAgainAfterGrowingWaitsAndTheProgressStopsAtAHundred) {
    install(kV1);
    const Files next = {{"a.txt", "alpha"}, {"res/b.txt", "bravo two, longer"}};
    publish("p2", next);
    // A folder where the staged file must go: the write fails until it is gone.
    fs::create_directories(stagingDir() / "res/b.txt/in-the-way");
    start();
    const auto at = arrivals("/tree/p2/res/b.txt", 4);
    ASSERT_EQ(at.size(), 4u);
    for (std::size_t i = 1; i < at.size(); ++i) {
        const double wait = HotUpdateController::kBackoff[i - 1];
        EXPECT_GE(at[i] - at[i - 1], wait) << "try " << i + 1;
        EXPECT_LT(at[i] - at[i - 1], wait + 0.5) << "try " << i + 1;
    }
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

// Listed sizes are outside input: a row over the limit of one file, rows whose sum would wrap a
// 64-bit count, and rows over the limit of one update refuse the list before anything is fetched,
// and the advised update lets the player in as a skip would (on mobile data, without asking).
// Rows at the limits are a big download: the player is asked.
TEST_F(HotUpdateTest, ListedSizesOverTheLimitsRefuseTheListWhole) {
    const std::int64_t file = FileList::kMaxFileBytes;
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::vector<std::int64_t> sizes;
        bool refused;
    };
    const Case cases[] = {
        {"two rows whose sum wraps", {huge, huge}, true},
        {"a terabyte, served without end", {std::int64_t{1} << 40}, true},
        {"one row over the limit of one file", {file + 1}, true},
        {"rows over the limit of one update", {file, file, 1}, true},
        {"rows at the limits", {file, file}, false},
    };
    wifi = false;
    gprs = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        install(kV1);
        std::string list;
        for (std::size_t i = 0; i < k.sizes.size(); ++i)
            list +=
                md5Hex(std::to_string(i)) + "|big" + std::to_string(i) + ".bin|" + std::to_string(k.sizes[i]) + "\n";
        const std::string name = "sizes" + std::to_string(&k - cases);
        publish(name, {}, GC::PATCH_STATUS::ADVICE, list);
        order->patch_url_prefix = http.url("/endless/");
        const int endless = http.hits("/endless/big0.bin");
        start();
        watchDeskEntry();
        ASSERT_TRUE(pumpUntil([&] { return hits(name, "md5.txt") == 1; }));
        pumpFor(1);
        EXPECT_EQ(http.hits("/endless/big0.bin"), endless) << "nothing is fetched";
        EXPECT_EQ(deskEntered, k.refused);
        EXPECT_EQ(questionShown(), !k.refused);
        EXPECT_EQ(controller()->getView() == nullptr, k.refused) << "a refused advice removes the screen";
        EXPECT_EQ(Runtime::current().settings.ADVICE_HOTUPADED_SKIP, k.refused);
        EXPECT_EQ(loads.size(), 1u);
        EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1)));
    }
}

// A file streams into its staging file and stops at its row's size: a body that never ends,
// announcing a terabyte or not, costs no more than the row a try, and nothing of it is kept.
TEST_F(HotUpdateTest, AFileStopsAtItsListedSizeWhateverTheServerSends) {
    for (const char* route : {"/endless/", "/huge/"}) {
        SCOPED_TRACE(route);
        fresh();
        install(kV1);
        const std::int64_t size = 100000;
        const std::string list = md5Hex("x") + "|res/big.bin|" + std::to_string(size) + "\n";
        const std::string name = std::string("stream") + (route[1] == 'e' ? "1" : "2");
        publish(name, {}, GC::PATCH_STATUS::FORCE, list);
        order->patch_url_prefix = http.url(route);
        start();
        const auto at = arrivals(std::string(route) + "res/big.bin", 2);
        ASSERT_EQ(at.size(), 2u);
        EXPECT_LT(at[1] - at[0], HotUpdateController::kRetryDelay + 0.5) << "the first try ended at the listed size";
        for (const auto& [path, content] : treeOf(stagingDir()))
            EXPECT_LE(content.size(), static_cast<std::size_t>(size)) << path;
        EXPECT_FALSE(fs::exists(stagingDir() / "res/big.bin"));
        EXPECT_EQ(loads.size(), 1u);
    }
}

// An updated message schema must import and carry the envelope before the set goes live.
TEST_F(HotUpdateTest, AnUpdatedSchemaThatCannotCarryTheLinkIsRefusedBeforeItIsInstalled) {
    const std::string packaged = readFile(fs::path(RAROV_TEST_RES_DIR) / "rarov_net.proto");
    const std::pair<const char*, std::string> cases[] = {
        {"does not parse", packaged + "\nmessage Broken { optional int32 = ; }\n"},
        {"no envelope", "syntax = \"proto2\";\npackage rarov.net.proto;\nmessage Other { optional int32 n = 1; }\n"},
    };
    for (const auto& [why, schema] : cases) {
        SCOPED_TRACE(why);
        fresh();
        install(kV1);
        Files next = kV2;
        next["res/rarov_net.proto"] = schema;
        const std::string name = std::string("schema") + (why[0] == 'd' ? "1" : "2");
        publish(name, next);
        start();
        ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
        pumpFor(1.5);
        EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_refused")});
        EXPECT_EQ(hostErrors(), std::vector<int>{GC::NOTIFY_VOK_ERROR::HOT_UPDATE_FAIL});
        EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1))) << "the live set is as it was";
        EXPECT_EQ(loads.size(), 1u);
    }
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
        {"a link where a folder must be", [&] { fs::create_directory_symlink(outside, updateDir() / "res/sub"); },
         false},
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
        EXPECT_EQ(notices(),
                  k.outcome == NoNetwork ? std::vector<std::string>{txt("login005")} : std::vector<std::string>{});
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
        const std::string cmd = "cd '" + src.string() + "' && zip -q -r '" + (http.staticDir() / name).string() + "' " +
                                what + " >/dev/null";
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

// A package that fails is tried again after 2, 4 and 8 s with a notice, then left behind: the
// module restarts without it, marked as updated, so the login takes the player in.
TEST_F(HotUpdateZipTest, AFailingPackageIsTriedAgainAfterGrowingWaitsThenTheModuleGoesOnWithoutIt) {
    install(kV1);
    const fs::path src = dir.path() / "pkg" / "inner";
    writeFile(src / "a.txt", "changed");
    writeFile(src / ".." / "evil", "evil");
    pack("evil.zip", src, "a.txt ../evil");
    orderZip("evil.zip");
    start();
    ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
    EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_failed")});
    const auto at = arrivals("/static/evil.zip", 4, 15s);
    ASSERT_EQ(at.size(), 4u);
    for (std::size_t i = 1; i < at.size(); ++i) {
        const double wait = HotUpdateController::kBackoff[i - 1];
        EXPECT_GE(at[i] - at[i - 1], wait) << "try " << i + 1;
        EXPECT_LT(at[i] - at[i - 1], wait + 0.5) << "try " << i + 1;
    }
    EXPECT_EQ(loads.size(), 1u) << "not yet given up";
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; })) << "the fourth failure restarts the module";
    EXPECT_TRUE(loads[1].alreadyUpdated) << "so the login enters the desk without updating";
    EXPECT_EQ(http.hits("/static/evil.zip"), 4);
    EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1))) << "nothing of the package is installed";
    EXPECT_FALSE(fs::exists(dir.path() / "evil"));
    EXPECT_EQ(host->getVokRegInfo()["res_md5"], md5Hex(listOf(kV1))) << "the next login reports the list as it is";
}

// The package stops at its listed size and never passes the limit of a whole package, whatever
// the server sends; a size over the limit is refused before anything is fetched.
TEST_F(HotUpdateZipTest, ThePackageStopsAtItsListedSizeAndTheLimit) {
    struct Case {
        const char* name;
        const char* route;
        std::optional<std::int64_t> listed;
        bool fetched;
    };
    const Case cases[] = {
        {"an endless body listed at 64 KB", "/endless/pkg.zip", 64 << 10, true},
        {"a terabyte announced, no size listed", "/huge/pkg.zip", std::nullopt, true},
        {"a listed size over the limit", "/endless/pkg.zip", FileList::kMaxTotalBytes + 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        install(kV1);
        writeFile(http.staticDir() / "none.zip", "not fetched");
        orderZip("none.zip");
        order->zip_url = http.url(k.route);
        order->file_size = k.listed;
        const int before = http.hits(k.route);
        start();
        if (k.fetched) {
            ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); })) << "the download ends";
            EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_failed")});
            EXPECT_EQ(http.hits(k.route) - before, 1);
        } else {
            pumpFor(2);
            EXPECT_EQ(notices(), std::vector<std::string>{txt("hot_update_refused")});
            EXPECT_EQ(http.hits(k.route) - before, 0);
            EXPECT_EQ(hostErrors(), std::vector<int>{GC::NOTIFY_VOK_ERROR::HOT_UPDATE_FAIL});
        }
        EXPECT_EQ(treeOf(updateDir()), withList(kV1, listOf(kV1)));
        // Nothing of the body is left beside the update folder.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find("package"), std::string::npos) << e.path();
    }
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
    EXPECT_EQ(FileList::readInstalled(m + "|a.txt|1\n" + m + "|../b|1\nbroken\n"), (std::vector<Row>{{m, "a.txt", 1}}));
}

TEST(HotUpdateList, PatchNamesAndURLs) {
    for (const auto& [name, ok] : std::vector<std::pair<std::string, bool>>{{md5Hex("p"), true},
                                                                            {"9DD4E461268C8034F5C8564E155C67A6", true},
                                                                            {md5Hex("p").substr(1), false},
                                                                            {md5Hex("p") + "0", false},
                                                                            {"../" + md5Hex("p").substr(3), false},
                                                                            {"", false}})
        EXPECT_EQ(HotUpdateController::isPatchName(name), ok) << name;

    Runtime rt(HostServices{});
    const struct {
        const char* scheme;
        const char* url;
        bool ok;
    } urls[] = {
        {"http", "http://127.0.0.1:8800/p/md5.txt", true},
        {"http", "https://cdn.example/p/md5.txt", true},
        {"https", "http://cdn.example/p/md5.txt", false},
        {"https", "HTTPS://cdn.example/p", true},
        {"https", "ftp://cdn.example/p", false},
        {"http", "file:///etc/passwd", false},
        {"http", "http://", false},
        {"https", "", false},
    };
    for (const auto& u : urls) {
        rt.globals.HTTP_NAME = u.scheme;
        EXPECT_EQ(HotUpdateController::isAllowedUrl(u.url), u.ok) << u.scheme << " load, " << u.url;
    }
}

}  // namespace
