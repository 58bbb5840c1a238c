/*
 * Checks what start-up makes of a load: its globals, search paths, schema, texts, memory timer and
 * error trap. A test prepares the engine, the writable folder or the host's settings, builds a
 * load from them, and then looks at the runtime, the engine and the files written. RarovMain::load
 * builds the runtime, and RarovMain::start afterwards runs it into its first scene. Since the
 * engine and the process state outlive a load, a test can drop one runtime and build another over
 * the same folder to see what carries over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovConfig.h"
#include "RarovApi/RarovMain.h"
#include "common/Downloader.h"
#include "common/ET.h"
#include "common/SomeConfig.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/KeyValueStore.h"
#include "eng/Scheduler.h"
#include "net/ProtoSchema.h"
#include "res/GameTxt.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;

namespace rarov::test {
// Exported, and not inlined, so that a trace can name it.
[[gnu::noinline]] void throwFromTheDeckOfCards() { throw std::runtime_error("no card left"); }
}  // namespace rarov::test
namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, because an output stream does not create them. Binary mode keeps
// the bytes as given, which the byte-for-byte schema comparison relies on.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as no text, so a missing file shows up as a failed comparison
// and not as an exception.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetEngine(writable); }
    void TearDown() override {
        // The runtime goes first, while the engine and the process state it works with still
        // exist. The trap and its printer are process-wide, and a test's printer writes to a local
        // string, so neither may stay set for the next test.
        rt.reset();
        ErrorTrap::uninstall();
        ErrorTrap::setPrinter(nullptr);
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }
    // Keeps the host in the fixture so that a test can send application actions through it or read
    // the notices it received. Each call replaces that host, so notices start from none. In `rt =
    // load()` the new runtime is built before the old one is released; tests that build several
    // therefore reset `rt` first, so that two never overlap.
    std::unique_ptr<Runtime> load(nlohmann::json platform = nlohmann::json::object()) {
        host = test::makeHost(std::move(platform));
        return RarovMain::load(host.services());
    }
    eng::FileUtils& files() { return *eng::Director::getInstance()->getFileUtils(); }
    fs::path updateFolder() const { return writable.path() / "update"; }

    test::TempDir writable;
    test::TestHost host;
    // Declared last, so it is destroyed before the host and the temporary folder even if TearDown
    // has not released it.
    std::unique_ptr<Runtime> rt;
};

TEST_F(StartupTest, TheVibrationSwitchIsReadOnceALoadAndIsOnWhenNeverStored) {
    rt = load();
    EXPECT_TRUE(rt->settings.SHOCK_SETTING);
    rt.reset();
    // Fetched after a load has been built, since it is start-up that opens the store's file in the
    // writable folder.
    eng::KeyValueStore* store = eng::Director::getInstance()->getKeyValueStore();
    store->setBoolForKey(SomeConfig::SHOCK_KEY, false);
    // Puts the value into the file before the next start-up opens it.
    store->flush();
    rt = load();
    EXPECT_FALSE(rt->settings.SHOCK_SETTING);
}

TEST_F(StartupTest, DesignResolutionPolicyFollowsTheFrameRatio) {
    struct Case {
        float w, h;
        eng::ResolutionPolicy policy;
    };
    // The cases close in on the boundary: 1.33 gives ShowAll and exactly 1.5 already gives
    // FixedWidth, so the switch lies above the first and no higher than the second. A comparison
    // that left out 1.5 itself would fail the third case.
    const Case cases[] = {
        {1080, 1920, eng::ResolutionPolicy::FixedWidth},  // 9:16, about 1.78
        {1536, 2048, eng::ResolutionPolicy::ShowAll},     // 3:4, about 1.33
        {1000, 1500, eng::ResolutionPolicy::FixedWidth},  // 2:3, exactly 1.5
        {2048, 1536, eng::ResolutionPolicy::ShowAll},     // 4:3 landscape, same ratio as 3:4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The frame size has to be set before the load, because start-up picks the policy from it.
        // The design size stays 750 by 1334 whichever policy is chosen.
        eng::Director::getInstance()->setFrameSize({c.w, c.h});
        rt = load();
        EXPECT_EQ(eng::Director::getInstance()->getResolutionPolicy(), c.policy);
        EXPECT_EQ(rt->globals.DEV_SIZE, eng::Size(750, 1334));
        rt.reset();
    }
}

TEST_F(StartupTest, GlobalsComeFromTheHost) {
    rt = load({{"lang", "id"},
               {"regInfo", {{"version", "2.7.1"}, {"channel", 31}}},
               {"voiceCacheDir", writable.str() + "v"},
               {"debug", true}});
    EXPECT_EQ(rt->globals.GAME_LANG, "id");
    EXPECT_EQ(rt->globals.GAME_VERSION_CODE, "2.7.1");
    EXPECT_EQ(rt->globals.GAME_CHANNEL_NAME, "31") << "a number from the host becomes text";
    // The host gave the folder without a closing slash and start-up adds it, so file names can be
    // appended directly.
    EXPECT_EQ(rt->globals.DIRECTORY_VOICE_CACHE, writable.str() + "v/");
    EXPECT_TRUE(fs::is_directory(writable.path() / "download")) << "the staging folder is made";
    ASSERT_NE(rt->zt.downloader, nullptr);
    EXPECT_EQ(rt->zt.downloader->getMaxFiles(), 500);
    EXPECT_EQ(rt->zt.downloader->getMaxParallel(), 10);
    ASSERT_NE(rt->zt.downloaderVoice, nullptr);
    // Voice files have a downloader of their own with tighter limits: 10 files and 2 at a time,
    // against 500 and 10 for the general one.
    EXPECT_EQ(rt->zt.downloaderVoice->getMaxFiles(), 10);
    EXPECT_EQ(rt->zt.downloaderVoice->getMaxParallel(), 2);
    EXPECT_EQ(rt->zt.platform, host.platform.get());
}

TEST_F(StartupTest, DebugFlagPicksTheHostAndTheScheme) {
    struct Case {
        nlohmann::json debug;
        const char* host;
        const char* scheme;
    };
    // The host's value is loosely typed JSON. The text "true", the number 1 and null all select
    // the release host over https; the test host over http needs the boolean itself.
    const Case cases[] = {
        {true, SomeConfig::HOST_TEST_NAME, "http"},       {false, SomeConfig::HOST_RELEASE_NAME, "https"},
        {"true", SomeConfig::HOST_RELEASE_NAME, "https"},  // only the value true counts
        {1, SomeConfig::HOST_RELEASE_NAME, "https"},      {nullptr, SomeConfig::HOST_RELEASE_NAME, "https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug.dump());
        rt = load({{"debug", c.debug}});
        EXPECT_EQ(rt->globals.HOST_NAME, c.host);
        EXPECT_EQ(rt->globals.HTTP_NAME, c.scheme);
        rt.reset();
    }
}

TEST(ResourceSearchOrder, UpdateFolderFirstThenEarlierPathsThenUpdateAndPackagedFolders) {
    // The function only joins strings, so the slash that ends the update folder meets the one that
    // starts "/res/" and is doubled here. One earlier path gives eleven entries: the update
    // folder, that path, three folders under the update folder and six packaged ones.
    auto paths = RarovConfig::resourceSearchPaths({"/root/"}, "/w/update/", "id");
    EXPECT_EQ(paths, (std::vector<std::string>{"/w/update/", "/root/", "/w/update//res/id/", "/w/update//res/en",
                                               "/w/update//res/", "res/id/", "assets/res/id/", "res/en",
                                               "assets/res/en", "res/", "assets/res"}));
}

TEST_F(StartupTest, SearchPathsAreSetInOrderWithoutDoubledSlashes) {
    rt = load({{"lang", "id"}});
    auto paths = files().getSearchPaths();
    const std::string u = updateFolder().string() + "/";
    const std::string root = test::resourceRoot() + "/";
    // At least the eleven entries of the pure function are expected, now as the engine holds them:
    // doubled slashes are gone, "res/en" has gained its closing slash, and relative folders have
    // been placed under the resource root.
    ASSERT_GE(paths.size(), 11u);
    EXPECT_EQ(paths[0], u);
    EXPECT_EQ(paths[1], root);
    EXPECT_EQ(paths[2], u + "res/id/");
    EXPECT_EQ(paths[3], u + "res/en/");
    EXPECT_EQ(paths[4], u + "res/");
    EXPECT_EQ(paths[5], root + "res/id/");
    EXPECT_EQ(paths.back(), root + "assets/res/");
    for (const auto& p : paths) EXPECT_EQ(p.find("//"), std::string::npos) << p;
}

TEST_F(StartupTest, UpdatedResourcesWinAndEnglishFillsInForAnotherLanguage) {
    // A packaged tree of our own, so the test controls what exists where.
    test::TempDir packaged;
    fs::create_directories(packaged.path() / "res");
    // Start-up takes its schema from the resource tree, so the private tree needs a copy of the
    // real one.
    fs::copy_file(fs::path(test::resourceRoot()) / "res/rarov_net.proto", packaged.path() / "res/rarov_net.proto",
                  fs::copy_options::overwrite_existing);
    writeFile(packaged.path() / "res/en/txt_only_english.png", "en");
    writeFile(packaged.path() / "res/ui/both.png", "packaged");
    // Sits directly under the update folder, the first search path, while the packaged file of the
    // same name is only reached through "res/".
    writeFile(updateFolder() / "ui/both.png", "updated");
    files().setDefaultResourceRoot(packaged.str());
    files().setSearchPaths({packaged.str()});

    rt = load({{"lang", "id"}});
    EXPECT_EQ(readFile(files().fullPathForFilename("ui/both.png")), "updated");
    // No folder for "id" holds this file, so the lookup passes the update folders and the packaged
    // "res/id/" before it finds the file in "res/en/".
    EXPECT_EQ(files().fullPathForFilename("txt_only_english.png"), packaged.str() + "res/en/txt_only_english.png");
}

TEST_F(StartupTest, SchemaFromTheUpdateFolderWinsAndIsCopiedByteForByte) {
    const std::string packagedSchema = readFile(fs::path(test::resourceRoot()) / "res/rarov_net.proto");
    rt = load();
    ASSERT_NE(rt->schema, nullptr);
    EXPECT_NE(rt->schema->findMessage("rarov.net.proto.SafeShell"), nullptr);
    EXPECT_EQ(rt->schema->findMessage("rarov.net.proto.UpdateMarker"), nullptr);
    EXPECT_EQ(readFile(writable.path() / "rarov_net.proto"), packagedSchema);
    rt.reset();

    // The extra message marks which file was imported: the first load must not know it and the
    // second must. The rest is unchanged, so the envelope message still works.
    const std::string updated = packagedSchema + "\nmessage UpdateMarker { optional int32 n = 1; }\n";
    writeFile(updateFolder() / "res/rarov_net.proto", updated);
    rt = load();
    EXPECT_NE(rt->schema->findMessage("rarov.net.proto.UpdateMarker"), nullptr);
    // The copy left by the first load must be replaced, not kept because a file is already there.
    EXPECT_EQ(readFile(writable.path() / "rarov_net.proto"), updated);
    auto msg = rt->schema->newMessage("rarov.net.proto.SafeShell");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetDescriptor()->full_name(), "rarov.net.proto.SafeShell");
}

// An updated schema that does not import, or lacks what the envelope needs, would stop every
// launch: the packaged one is used instead and the game server hears of it.
TEST_F(StartupTest, AnUpdatedSchemaThatCannotCarryTheLinkGivesWayToThePackagedOneWithAReport) {
    const std::string packagedSchema = readFile(fs::path(test::resourceRoot()) / "res/rarov_net.proto");
    std::string noSign = packagedSchema;
    const auto sign = noSign.find("optional string sign = 11;");
    // Erasing at a position that was not found would throw, so the test stops here if the field is
    // worded differently in the packaged schema.
    ASSERT_NE(sign, std::string::npos);
    noSign.erase(sign, std::string("optional string sign = 11;").size());
    // Three different ways to be unusable: the text fails to parse, it parses without the
    // SafeShell message, or SafeShell is there but lacks its sign field. The last one shows that
    // finding the message is not enough.
    const std::pair<const char*, std::string> cases[] = {
        {"does not parse", packagedSchema + "\nmessage Broken { optional int32 = ; }\n"},
        {"no envelope", "syntax = \"proto2\";\npackage rarov.net.proto;\nmessage Other { optional int32 n = 1; }\n"},
        {"an envelope without its signature", noSign},
    };
    for (const auto& [why, schema] : cases) {
        SCOPED_TRACE(why);
        writeFile(updateFolder() / "res/rarov_net.proto", schema);
        rt = load();
        ASSERT_NE(rt->schema, nullptr);
        EXPECT_NE(rt->schema->findMessage("rarov.net.proto.SafeShell"), nullptr);
        // The rejected text must not remain in the copy either; the copy has to match the schema
        // in use.
        EXPECT_EQ(readFile(writable.path() / "rarov_net.proto"), packagedSchema);
        std::vector<std::string> reports;
        for (const auto& n : host.platform->notices())
            if (n.name == "uploadError") reports.push_back(n.args.value("content", ""));
        // Every pass has a new host, so exactly one report belongs to the schema of this pass.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("schema"), std::string::npos) << reports[0];
        rt.reset();
    }
}

// What an install cut short by a kill left beside the update folder: a live tree moved aside comes
// back, the new trees and staging folders go, before anything reads the folder.
TEST_F(StartupTest, StartUpPutsBackATreeMovedAsideAndRemovesWhatAnInstallLeft) {
    const fs::path parent = writable.path();
    // No "update" folder exists in this test, so the tree moved aside is the only complete one and
    // has to become "update" again. The ".next-" tree is half written and must not be taken in its
    // place.
    writeFile(parent / "update.old-0123456789abcdef/res/en/marker.txt", "old set");
    writeFile(parent / "update.next-fedcba9876543210/res/en/marker.txt", "half a new set");
    writeFile(parent / "update.staging-00000000000000aa/a.txt", "package");
    writeFile(parent / "elsewhere.next-1/keep.txt", "not ours");
    rt = load();
    EXPECT_EQ(readFile(updateFolder() / "res/en/marker.txt"), "old set");
    // Finding the marker through the engine shows that the tree was back in place before any
    // lookup could miss it.
    EXPECT_EQ(files().fullPathForFilename("marker.txt"), (updateFolder() / "res/en/marker.txt").string());
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(parent))
        if (e.path().filename().string().rfind("update", 0) == 0) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"update"});
    EXPECT_TRUE(fs::exists(parent / "elsewhere.next-1/keep.txt"));
}

TEST_F(StartupTest, AnUnwritableSchemaCopyStopsStartUp) {
    fs::create_directories(writable.path() / "rarov_net.proto" / "in-the-way");
    // The error leaves load itself, so no runtime is handed back and `rt` stays null;
    // RarovApi::start turns the same failure into a false result with a message.
    EXPECT_THROW(load(), std::runtime_error);
}

TEST_F(StartupTest, TheTextTableIsTheHostLanguageElseEnglish) {
    rt = load({{"lang", "id"}});
    ASSERT_NE(rt->gameTxt, nullptr);
    EXPECT_EQ(rt->gameTxt->getLanguage(), "id");
    rt.reset();
    // There is no text table for "cn", so the English one is used and getLanguage names the table
    // in use, not the language asked for.
    rt = load({{"lang", "cn"}});
    EXPECT_EQ(rt->gameTxt->getLanguage(), "en");
}

TEST_F(StartupTest, ForegroundAndBackgroundReachTheBusOfTheLiveLoad) {
    rt = load();
    std::vector<AppAction> seen;
    rt->zt.event.on<ET::APPLICATION_ACTIONS_EVENT>([&](const ApplicationActionsArgs& a) { seen.push_back(a.type); });
    host.native->reportApplicationAction("hide");
    host.native->reportApplicationAction("show");
    // Anything else the host might send is not a change of state.
    host.native->reportApplicationAction("blink");
    // Comparing the whole list also proves that "blink" added nothing and that the order was kept.
    EXPECT_EQ(seen, (std::vector<AppAction>{AppAction::Hide, AppAction::Show}));
}

TEST_F(StartupTest, OneMemoryLineTimerPerProcessAcrossRebuilds) {
    rt = load();
    RarovMain::start(*rt);
    auto first = ProcessState::get().SCHEDULER_COLLECT;
    ASSERT_TRUE(first.has_value());
    rt.reset();
    rt = load();
    // This second start finds the timer id in the process state and keeps it, where a new timer
    // would double the memory lines.
    RarovMain::start(*rt);
    EXPECT_EQ(ProcessState::get().SCHEDULER_COLLECT, first) << "the rebuild keeps the process's timer";

    std::vector<std::string> lines;
    // The sink belongs to the second load, so the lines it collects show that the timer made under
    // the first load now logs through the live one.
    rt->zt.log.setSink([&](const std::string& b) {
        if (b.find("memory in use:") != std::string::npos) lines.push_back(b);
    });
    // Covers the marks at 30 s and 60 s with half a second to spare; a second timer would bring
    // the count to four.
    eng::Director::getInstance()->advance(60.5, 0.25);
    EXPECT_EQ(lines.size(), 2u) << "one line every 30 s, not two";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(" KB"), std::string::npos);
}

TEST_F(StartupTest, ARebuildLeavesNothingOfTheFirstLoadButTheProcessState) {
    rt = load();
    RarovMain::start(*rt);
    // Left on the bus on purpose: a bus shared between loads would show it as a size of 1 below.
    rt->zt.event.addEvent(ET::NET_INPUT_REQ, [](const std::any&) -> std::any { return 1; });
    const GameTxt* firstTxt = rt->gameTxt.get();
    ProcessState::get().ALREADY_HOTUPADED = true;
    rt.reset();
    EXPECT_EQ(Runtime::peek(), nullptr);

    // Two rounds, so that a rebuild of a rebuilt load is covered as well.
    for (int i = 0; i < 2; ++i) {
        rt = load();
        EXPECT_EQ(rt->zt.event.size(), 0u) << "the bus starts empty";
        EXPECT_NE(rt->gameTxt.get(), nullptr);
        (void)firstTxt;
        EXPECT_TRUE(ProcessState::get().ALREADY_HOTUPADED);
        rt.reset();
    }
}

TEST_F(StartupTest, TheTrapPrintsAndReportsWhatEscapesACallbackAndTheFrameGoesOn) {
    std::string printed;
    ErrorTrap::setPrinter([&](const std::string& t) { printed += t; });
    rt = load();
    std::vector<std::string> uploads;
    rt->uploadError = [&](const std::string& report) {
        uploads.push_back(report);
        // If this error came back into the trap, it would be reported through this same function
        // again and uploads would grow past one.
        throw std::runtime_error("the upload fails too");  // must not come back into the trap
    };
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    int after = 0;
    // Both timers are due in the same step. The second can raise `after` only if the trap catches
    // the first one's error around its own callback and not around the whole frame.
    scene->scheduleOnce([](float) { throw std::runtime_error("boom in a timer"); }, 0);
    scene->scheduleOnce([&](float) { ++after; }, 0);
    eng::Director::getInstance()->step(1.0f / 60);

    EXPECT_EQ(after, 1);
    const std::string rule(40, '-');
    // The printed form is framed by lines of 40 dashes and has a blank line after the message; the
    // uploaded form below has neither.
    EXPECT_EQ(printed.rfind(rule + "\nboom in a timer\n\nstack traceback:\n", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.size() - rule.size() - 1), rule + "\n");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].rfind("boom in a timer\nstack traceback:\n", 0), 0u);
}

// The trace of a trapped exception is the stack of its throw: it names the function that threw
// and the callback it ran in, not the frame loop that caught it.
TEST_F(StartupTest, TheTrapsTraceNamesTheFunctionThatThrew) {
    std::string printed;
    ErrorTrap::setPrinter([&](const std::string& t) { printed += t; });
    rt = load();
    std::vector<std::string> uploads;
    rt->uploadError = [&](const std::string& report) { uploads.push_back(report); };
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    scene->scheduleOnce([](float) { rarov::test::throwFromTheDeckOfCards(); }, 0);
    // The vector is empty, so at(3) throws std::out_of_range from within the library, and the
    // innermost frame lies there and not in this lambda.
    scene->scheduleOnce([](float) { std::vector<int>().at(3); }, 0);  // thrown inside the C++ runtime
    eng::Director::getInstance()->step(1.0f / 60);

    // The first frame of a report's trace.
    auto firstFrame = [](const std::string& report) {
        const std::size_t at = report.find("stack traceback:\n\t");
        if (at == std::string::npos) return std::string();
        const std::size_t from = at + std::string("stack traceback:\n\t").size();
        // If no line break follows, find gives npos and the count becomes huge, so substr simply
        // takes the rest of the report.
        return report.substr(from, report.find('\n', from) - from);
    };
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(firstFrame(uploads[0]).find("rarov::test::throwFromTheDeckOfCards"), std::string::npos) << uploads[0];
    EXPECT_NE(printed.find("rarov::test::throwFromTheDeckOfCards"), std::string::npos);
    EXPECT_NE(firstFrame(uploads[1]).find("libstdc++"), std::string::npos) << uploads[1];
}

TEST_F(StartupTest, AFailingStartFunctionIsTrappedThenRaisedForTheHost) {
    std::string printed;
    ErrorTrap::setPrinter([&](const std::string& t) { printed += t; });
    rt = load();
    // Set between load and start, because start is what calls it. The error must be printed by the
    // trap and still reach the caller, or the host would take the start for a success.
    rt->enterScene = [] { throw std::runtime_error("no scene"); };
    EXPECT_THROW(RarovMain::start(*rt), std::runtime_error);
    EXPECT_NE(printed.find("no scene"), std::string::npos);
}

}  // namespace
