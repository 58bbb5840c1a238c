/*
 * Runs the download cache and the zip package queue against a local HTTP server with real
 * transfers. A test makes its requests, then steps the director until the callbacks have come,
 * because results are delivered from frames and not from inside execute(). The server's hit counts
 * show whether an answer came from the network or from the folder. The names in memory, list.txt
 * and the files themselves are compared with one another after downloads, evictions and failures.
 * The zip tests use the same fixture with a settings store added.
 */
#include "common/Downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/SK.h"
#include "common/ZipDownloader.h"
#include "eng/Director.h"
#include "eng/KeyValueStore.h"
#include "runtime/Runtime.h"
#include "support/HttpTestServer.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;
using namespace rarov;
using namespace std::chrono_literals;

namespace {

// Real transfers run on loopback while the frame clock moves 1/60 s per step.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    // The limit is real time, while each round moves the frame clock 1/60 s after a sleep of about
    // 1 ms, so frame time can run well ahead. The condition is tested before each step, and one
    // that already holds costs no frame.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        eng::Director::getInstance()->step(1.0f / 60.0f);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Uses a condition that is never met to run frames for the whole span, and ignores the false that
// comes back. It gives something that must not happen the time to happen.
void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

nlohmann::json listOnDisk(const std::string& folder) {
    // Parsing without exceptions turns a broken or absent list into a discarded value. This is
    // unequal to any expected array, so the comparison fails in place of an exception.
    return nlohmann::json::parse(readText(fs::path(folder) / "list.txt"), nullptr, false);
}

// Collects every kind of ending, and total() adds them up. A wait on total() therefore also stops
// on the wrong ending, and the checks after it say which one came.
struct Calls {
    std::vector<std::string> succ;
    std::vector<long> fail;
    int timeouts = 0;
    int total() const { return static_cast<int>(succ.size() + fail.size()) + timeouts; }
};

// The callbacks keep a reference to the Calls object, so it must live until the request has ended
// or been removed, or its downloader has been destroyed. The returned id is the one removeTask()
// takes.
int request(Downloader& d, const std::string& url, Calls& c, double timeout = 30.0,
            const Downloader::Options& options = {}) {
    return d.execute(
        url, timeout, [&c](const std::string& path) { c.succ.push_back(path); },
        [&c](long status) { c.fail.push_back(status); }, [&c] { ++c.timeouts; }, options);
}

class DownloaderTest : public ::testing::Test {
protected:
    // The engine is reset before the Runtime is made, and the log level and sink are set before
    // the server starts, so logged() can search everything a downloader prints.
    void SetUp() override {
        test::resetEngine(dir);
        rt = std::make_unique<Runtime>(test::makeHost().services());
        // Every level, whatever the build writes by default: the downloads' progress lines are debug lines.
        rt->zt.log.setLogLvl(Log::DEBUG);
        rt->zt.log.setSink([this](const std::string& block) { printed.push_back(block); });
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
    }
    // The downloaders are locals of the tests and are already gone here. The server stops first,
    // then the Runtime goes, and the director is reset last.
    void TearDown() override {
        server.stop();
        rt.reset();
        eng::Director::getInstance()->reset();
    }
    std::string name(const std::string& path) const { return Downloader::genNameByUrl(server.url(path)); }
    bool logged(const std::string& text) const {
        for (const std::string& b : printed)
            if (b.find(text) != std::string::npos) return true;
        return false;
    }

    // The folder must be declared before the cache path and the server, since both initialisers
    // read it. It is also destroyed after them.
    test::TempDir dir;
    std::string cache = dir.str() + "cache/";
    test::HttpTestServer server{dir.path() / "server"};
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> printed;
};

// ---- sharing, parallel cap, answers from the folder ------------------------------------------

TEST_F(DownloaderTest, TenRequestsForOneUrlMakeOneGetAndTenCallbacksWithOnePath) {
    Downloader d(cache, 500, 10);
    Calls c;
    std::vector<int> ids;
    // All ten requests are made before a single frame runs, so they must join one download. Ids
    // count up from 1, one for each request, not for each download.
    for (int i = 0; i < 10; ++i) ids.push_back(request(d, server.url("/file/one"), c));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ids[i], i + 1);
    ASSERT_TRUE(pumpUntil([&] { return c.total() == 10; }));
    EXPECT_EQ(server.hits("/file/one"), 1);
    const std::string path = d.getFilePathByUrl(server.url("/file/one"));
    EXPECT_EQ(path, cache + name("/file/one"));
    // Every requester gets the same path, so the ten share one stored file.
    EXPECT_EQ(c.succ, std::vector<std::string>(10, path));
    EXPECT_EQ(readText(path), "body of /file/one");
    EXPECT_EQ(d.getFilenameList(), std::vector<std::string>{name("/file/one")});
    EXPECT_EQ(listOnDisk(cache), nlohmann::json::array({name("/file/one")}));
    EXPECT_EQ(d.getConcurrentNum(), 0);
}

TEST_F(DownloaderTest, EleventhUrlWaitsWhileTenRunAndStartsWhenOneEnds) {
    Downloader d(cache, 500, 10);
    Calls c;
    // The loop makes eleven requests against a limit of ten. A /hold/ address is answered only
    // after its release, so the first ten keep their places until then.
    for (int i = 0; i <= 10; ++i) request(d, server.url("/hold/" + std::to_string(i)), c);
    ASSERT_TRUE(pumpUntil([&] { return server.totalHits() == 10; }));
    // Ten hits alone would not prove the limit; the extra 200 ms gives the eleventh a chance to
    // start too early.
    pumpFor(200ms);
    EXPECT_EQ(server.totalHits(), 10);
    EXPECT_EQ(server.hits("/hold/10"), 0);
    EXPECT_EQ(d.getConcurrentNum(), 10);
    EXPECT_EQ(c.total(), 0);

    server.release("4");
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/hold/10") == 1; }));
    EXPECT_EQ(c.succ.size(), 1u);
    // Still ten: nine of the first group and the one that took the free place.
    EXPECT_EQ(d.getConcurrentNum(), 10);

    server.releaseAll();
    ASSERT_TRUE(pumpUntil([&] { return c.total() == 11; }));
    EXPECT_EQ(c.succ.size(), 11u);
    EXPECT_EQ(d.getConcurrentNum(), 0);
    EXPECT_EQ(d.getQueueSize(), 0u);
}

TEST_F(DownloaderTest, FileAlreadyInTheFolderIsAnsweredOnTheNextFrameWithoutDownload) {
    Downloader d(cache, 500, 10);
    const std::string url = server.url("/file/kept");
    // The file is written by hand, so the downloader has no record of it and must find it by its
    // name in the folder.
    writeText(d.getFilePathByUrl(url), "from before");
    Calls c;
    request(d, url, c);
    EXPECT_EQ(c.total(), 0) << "never inside execute";
    // A single frame is enough, because no transfer is needed.
    eng::Director::getInstance()->step(1.0f / 60.0f);
    EXPECT_EQ(c.succ, std::vector<std::string>{d.getFilePathByUrl(url)});
    pumpFor(50ms);
    EXPECT_EQ(server.totalHits(), 0);
    EXPECT_TRUE(d.getFilenameList().empty()) << "serving from the folder does not list";
}

// ---- the file limit --------------------------------------------------------------------------

TEST_F(DownloaderTest, DownloadPastTheLimitEvictsTheFirstDownloadedEvenIfJustServed) {
    struct Case {
        const char* label;
        int maxFiles;
        const char* ext;
    };
    const Case cases[] = {{"pictures", 5, ""}, {"voice", 3, "amr"}, {"one file", 1, ""}, {"below one", 0, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string folder = cache + k.label + "/";
        Downloader d(folder, k.maxFiles, 2);
        // A limit below one counts as one, so the cache can always hold the file it has just
        // fetched.
        const int limit = std::max(1, k.maxFiles);
        // The extension is given without its dot and becomes part of the stored name.
        const std::string suffix = std::string(k.ext) == "amr" ? ".amr" : "";
        Downloader::Options options;
        options.ext = k.ext;
        std::string slug = k.label;
        // The label goes into an address, so its space is replaced first.
        std::replace(slug.begin(), slug.end(), ' ', '-');
        auto url = [&](int i) { return server.url("/file/" + slug + std::to_string(i)); };

        std::vector<std::string> names;
        // Each download ends before the next begins, which makes the order in the list certain.
        for (int i = 0; i < limit; ++i) {
            Calls c;
            request(d, url(i), c, 30, options);
            ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
            ASSERT_EQ(c.succ.size(), 1u);
            names.push_back(Downloader::genNameByUrl(url(i)) + suffix);
            EXPECT_EQ(c.succ[0], folder + names.back());
        }
        Calls again;
        // The oldest file is served again from the folder: the hit count stays at 1, and its place
        // in the list must not change.
        request(d, url(0), again, 30, options);
        ASSERT_TRUE(pumpUntil([&] { return again.total() == 1; }));
        EXPECT_EQ(server.hits("/file/" + slug + "0"), 1);

        Calls last;
        // One more download passes the limit. With a limit of 3, files 0, 1, 2 and then 3 leave 1,
        // 2, 3, although 0 was the last one used.
        request(d, url(limit), last, 30, options);
        ASSERT_TRUE(pumpUntil([&] { return last.total() == 1; }));
        names.push_back(Downloader::genNameByUrl(url(limit)) + suffix);
        EXPECT_FALSE(fs::exists(folder + names[0]));
        const std::vector<std::string> kept(names.begin() + 1, names.end());
        EXPECT_EQ(d.getFilenameList(), kept);
        EXPECT_EQ(listOnDisk(folder), nlohmann::json(kept));
        for (const std::string& n : kept) EXPECT_TRUE(fs::exists(folder + n)) << n;
    }
}

TEST_F(DownloaderTest, FiveHundredAndFirstDownloadEvictsTheFirst) {
    Downloader d(cache, 500, 10);
    Calls first;
    // The first file is completed alone, so it is surely the oldest when the other 500 arrive up
    // to ten at a time.
    request(d, server.url("/file/n0"), first);
    ASSERT_TRUE(pumpUntil([&] { return first.total() == 1; }));
    Calls c;
    for (int i = 1; i <= 500; ++i) request(d, server.url("/file/n" + std::to_string(i)), c);
    ASSERT_TRUE(pumpUntil([&] { return c.total() == 500; }, 20000ms));
    EXPECT_EQ(c.succ.size(), 500u);
    EXPECT_FALSE(fs::exists(cache + name("/file/n0")));
    EXPECT_EQ(d.getFilenameList().size(), 500u);
    EXPECT_EQ(d.getFilenameList().front(), name("/file/n1"));
}

// ---- endings ---------------------------------------------------------------------------------

TEST_F(DownloaderTest, TimeOutGivesOneTimeoutCallbackAndNothingLate) {
    Downloader d(cache, 500, 10);
    const std::string url = server.url("/slow/600/t");
    Calls c;
    // The server answers after 600 ms, so a limit of 0.25 s ends the wait well before.
    request(d, url, c, 0.25);
    ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
    EXPECT_EQ(c.timeouts, 1);
    EXPECT_EQ(d.getConcurrentNum(), 0);
    // The late answer must not bring a second callback, and it must not store or list a file for a
    // request that has been given up.
    pumpFor(900ms);  // past the moment the server answers
    EXPECT_EQ(c.total(), 1);
    EXPECT_FALSE(fs::exists(d.getFilePathByUrl(url)));
    EXPECT_TRUE(d.getFilenameList().empty());

    Calls later;
    // The timed-out download has left nothing behind, so the same address starts a transfer of its
    // own and makes the second hit.
    request(d, url, later);
    ASSERT_TRUE(pumpUntil([&] { return later.total() == 1; }));
    EXPECT_EQ(later.succ.size(), 1u) << "a later request starts a new download";
    EXPECT_EQ(server.hits("/slow/600/t"), 2);
}

TEST_F(DownloaderTest, FailedDownloadsCallEveryFailureCallbackAndListNothing) {
    struct Case {
        const char* label;
        const char* path;
        long status;
        bool blockTarget;  // a folder where the file should go: the write fails
    };
    // The callback receives the HTTP status even when the transfer itself went well: an empty body
    // or a failed write reports 200. Where no server answers, the status is 0.
    const Case cases[] = {{"http error", "/status/404", 404, false},
                          {"server error", "/status/503", 503, false},
                          {"empty body", "/empty", 200, false},
                          {"failed write", "/file/blocked", 200, true},
                          {"no server", "", 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string folder = cache + k.label + "/";
        Downloader d(folder, 500, 10);
        const std::string url = *k.path ? server.url(k.path) : "http://127.0.0.1:1/none";
        if (k.blockTarget) fs::create_directories(d.getFilePathByUrl(url));
        Calls c;
        // Two requests share each failing download, and both must hear of it.
        request(d, url, c);
        request(d, url, c);
        ASSERT_TRUE(pumpUntil([&] { return c.total() == 2; }));
        EXPECT_EQ(c.fail, (std::vector<long>{k.status, k.status}));
        EXPECT_TRUE(d.getFilenameList().empty());
        EXPECT_FALSE(fs::is_regular_file(d.getFilePathByUrl(url)));
        // An unfinished download must leave no partial file. The only things allowed are list.txt
        // and the folder that blocks the target.
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_TRUE(e.is_directory() || e.path().filename() == "list.txt") << "left behind: " << e.path();
        EXPECT_EQ(d.getConcurrentNum(), 0);
    }
}

TEST_F(DownloaderTest, OnlyHttpAndHttpsAreFetched) {
    Downloader d(cache, 500, 10);
    // The set holds other schemes, an empty address, a scheme without a host and a host without a
    // scheme.
    const std::string refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/x",     "", "http://",
                                   "127.0.0.1/file/x",   "gopher://127.0.0.1:70/"};
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        // Even a file already stored under its name is not handed out.
        writeText(d.getFilePathByUrl(url), "stored");
        Calls c;
        request(d, url, c);
        EXPECT_EQ(c.total(), 0) << "never inside execute";
        ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
        // Nothing was sent, so the status is 0, the same as for a server that cannot be reached.
        EXPECT_EQ(c.fail, std::vector<long>{0});
    }
    EXPECT_EQ(server.totalHits(), 0);

    Calls upper;
    // Replaces the first four letters of the server's address, "http", with capitals.
    request(d, "HTTP" + server.url("/file/upper").substr(4), upper);
    ASSERT_TRUE(pumpUntil([&] { return upper.total() == 1; }));
    EXPECT_EQ(upper.succ.size(), 1u) << "the scheme is case-insensitive";
}

// ---- removeTask ------------------------------------------------------------------------------

TEST_F(DownloaderTest, RemovedRequestsGetNoCallback) {
    {
        SCOPED_TRACE("waiting download leaves the queue");
        // With one place, the held download keeps the second request waiting in the queue.
        Downloader d(cache + "w/", 500, 1);
        Calls running, waiting;
        request(d, server.url("/hold/w"), running);
        const int id = request(d, server.url("/file/waiting"), waiting);
        // The first removal finds the request and the second does not, since its id is forgotten
        // at once.
        EXPECT_TRUE(d.removeTask(id));
        EXPECT_FALSE(d.removeTask(id));
        // The one entry left is the held download, so a running download counts in this size as
        // well.
        EXPECT_EQ(d.getQueueSize(), 1u);
        server.release("w");
        ASSERT_TRUE(pumpUntil([&] { return running.total() == 1; }));
        pumpFor(100ms);
        EXPECT_EQ(waiting.total(), 0);
        EXPECT_EQ(server.hits("/file/waiting"), 0);
    }
    {
        SCOPED_TRACE("running download still stores and lists its file");
        Downloader d(cache + "r/", 500, 10);
        Calls c;
        const int id = request(d, server.url("/hold/r"), c);
        // Waiting for the hit makes sure that the transfer is running, so the removal cancels the
        // callback and not the download.
        ASSERT_TRUE(pumpUntil([&] { return server.hits("/hold/r") == 1; }));
        EXPECT_TRUE(d.removeTask(id));
        server.release("r");
        // No callback will come, so the list is watched to learn when the file has been stored.
        ASSERT_TRUE(pumpUntil([&] { return !d.getFilenameList().empty(); }));
        pumpFor(50ms);
        EXPECT_EQ(c.total(), 0);
        EXPECT_TRUE(fs::exists(d.getFilePathByUrl(server.url("/hold/r"))));
        EXPECT_EQ(d.getConcurrentNum(), 0);
    }
    {
        SCOPED_TRACE("answer from the folder");
        Downloader d(cache + "f/", 500, 10);
        const std::string url = server.url("/file/cached");
        writeText(d.getFilePathByUrl(url), "x");
        Calls c;
        // The answer is due on the next frame; removing the request before that frame must cancel
        // it.
        EXPECT_TRUE(d.removeTask(request(d, url, c)));
        pumpFor(50ms);
        EXPECT_EQ(c.total(), 0);
    }
    {
        SCOPED_TRACE("one of two requests, also from inside a callback");
        Downloader d(cache + "t/", 500, 10);
        Calls first, second, third;
        const int a = request(d, server.url("/file/shared"), first);
        // The callback captures this by reference. It is filled in after execute() returns, and
        // that is early enough because callbacks run on a later frame.
        int c3 = 0;
        d.execute(server.url("/file/shared"), 30, [&](const std::string& p) {
            second.succ.push_back(p);
            // The third request is removed while the results of their shared download are being
            // handed out. It comes later in that round and must be skipped.
            EXPECT_TRUE(d.removeTask(c3));
        });
        c3 = request(d, server.url("/file/shared"), third);
        EXPECT_TRUE(d.removeTask(a));
        ASSERT_TRUE(pumpUntil([&] { return second.total() == 1; }));
        pumpFor(50ms);
        EXPECT_EQ(first.total(), 0);
        EXPECT_EQ(third.total(), 0);
        EXPECT_FALSE(d.removeTask(12345));
    }
}

TEST_F(DownloaderTest, DestroyingTheDownloaderInsideACallbackStopsFurtherCallbacks) {
    auto d = std::make_unique<Downloader>(cache, 500, 10);
    int calls = 0;
    for (int i = 0; i < 3; ++i)
        d->execute(server.url("/file/gone"), 30, [&](const std::string&) {
            ++calls;
            // Destroys the downloader while two more callbacks of the same download are due. The
            // code that hands them out must notice this and not use the object again, so the count
            // stays at 1.
            d.reset();
        });
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    pumpFor(50ms);
    EXPECT_EQ(calls, 1);
}

// ---- the list file ---------------------------------------------------------------------------

TEST_F(DownloaderTest, UnusableListIsReplacedAndForeignNamesAreNeverDeleted) {
    // A name of the proper form for which no file exists, so the list entry itself is acceptable
    // but has nothing behind it.
    const std::string missing = Downloader::genNameByUrl("http://nowhere/");
    const std::pair<const char*, std::string> cases[] = {
        {"broken json", "[\"abc\", "},
        {"empty text", ""},
        {"object", "{\"a\": 1}"},
        {"text", "\"x\""},
        {"foreign names", R"(["../victim", "../../victim", 7, null, "ABCDEF0123456789ABCDEF0123456789", "victim"])"},
        {"listed file missing", "[\"" + missing + "\"]"},
    };
    int n = 0;
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        const std::string folder = cache + "c" + std::to_string(n++) + "/";
        writeText(fs::path(folder) / "list.txt", text);
        // One file lies outside the cache folder and the next one inside it. The foreign list
        // names both of them, and neither is a cache name.
        writeText(fs::path(folder) / ".." / "victim", "keep me");
        writeText(fs::path(folder) / "victim", "keep me too");
        // The limit of 1 makes the second download evict something. If foreign entries were kept
        // in the list, the eviction would delete one of these files.
        Downloader d(folder, 1, 10);
        EXPECT_TRUE(d.getFilenameList().empty());
        for (const char* p : {"/file/l1", "/file/l2"}) {
            Calls c;
            request(d, server.url(p), c);
            ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
        }
        // The unusable list has been replaced, and l1 was the file evicted.
        EXPECT_EQ(listOnDisk(folder), nlohmann::json::array({name("/file/l2")}));
        EXPECT_TRUE(fs::exists(fs::path(folder) / ".." / "victim"));
        EXPECT_TRUE(fs::exists(fs::path(folder) / "victim"));
    }
}

TEST_F(DownloaderTest, FilesTheListLacksAreAdoptedOldestFirstSoTheLimitHolds) {
    struct Case {
        const char* label;
        std::vector<int> listed;  // indexes already in the list, in list order
        std::vector<int> expected;
    };
    // File 0 is the oldest and 6 the newest, with room for five. With no list they are adopted by
    // age and 0 and 1 are dropped. With 3 listed, the others go in front of it: 0, 1, 2, 4, 5, 6,
    // 3, and dropping the first two leaves 2, 4, 5, 6, 3.
    const Case cases[] = {
        {"list lost", {}, {2, 3, 4, 5, 6}},
        {"list partial", {3}, {2, 4, 5, 6, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string folder = cache + k.label + "/";
        std::vector<std::string> names;
        const auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < 7; ++i) {
            // Names sorted apart from age, so the order can only come from the times.
            names.push_back(Downloader::genNameByUrl("http://stray/" + std::to_string(i)) + (i % 2 ? ".amr" : ""));
            writeText(folder + names[i], "stray");
            // The ages run from 10 hours for file 0 down to 4 hours for file 6, an hour apart, so
            // the order does not hang on how fast the files were written.
            fs::last_write_time(folder + names[i], now - std::chrono::hours(10 - i));
        }
        // This is not a cache name, so the file is neither adopted nor counted nor deleted.
        writeText(folder + "notes.txt", "not ours");
        nlohmann::json listed = nlohmann::json::array();
        for (int i : k.listed) listed.push_back(names[i]);
        if (!k.listed.empty()) writeText(folder + "list.txt", listed.dump());

        // The constructor itself adopts, evicts and writes the list; no request or frame is needed
        // before the checks.
        Downloader d(folder, 5, 2);
        std::vector<std::string> expected;
        for (int i : k.expected) expected.push_back(names[i]);
        EXPECT_EQ(d.getFilenameList(), expected);
        EXPECT_EQ(listOnDisk(folder), nlohmann::json(expected));
        EXPECT_FALSE(fs::exists(folder + names[0]));
        EXPECT_FALSE(fs::exists(folder + names[1]));
        EXPECT_TRUE(fs::exists(folder + "notes.txt"));
    }
}

TEST_F(DownloaderTest, ReDownloadedNameIsListedOnceAndRemoveFileForgetsIt) {
    Downloader d(cache, 500, 10);
    const std::string url = server.url("/file/again");
    for (int round = 0; round < 2; ++round) {
        Calls c;
        request(d, url, c);
        ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
        ASSERT_EQ(c.succ.size(), 1u);
        // The name stays in the list while its file is gone. The second round must therefore
        // download again, yet not add the name a second time.
        fs::remove(c.succ[0]);  // lost behind the cache's back
    }
    EXPECT_EQ(server.hits("/file/again"), 2);
    EXPECT_EQ(d.getFilenameList(), std::vector<std::string>{name("/file/again")});
    EXPECT_EQ(listOnDisk(cache), nlohmann::json::array({name("/file/again")}));

    writeText(d.getFilePathByUrl(url), "back");
    // The file was put back so that there is something to delete. The call removes the file, its
    // entry in memory and its entry on disk.
    d.removeFile(url);
    EXPECT_FALSE(fs::exists(d.getFilePathByUrl(url)));
    EXPECT_TRUE(d.getFilenameList().empty());
    EXPECT_EQ(listOnDisk(cache), nlohmann::json::array());
}

TEST_F(DownloaderTest, UnwritableListIsLoggedAndDownloadsGoOn) {
    fs::create_directories(fs::path(cache) / "list.txt");  // neither readable nor replaceable as a file
    Downloader d(cache, 500, 10);
    // The problem is logged by the constructor already, before any request is made.
    EXPECT_TRUE(logged("Read Write Permission Denied"));
    Calls c;
    request(d, server.url("/file/mem"), c);
    ASSERT_TRUE(pumpUntil([&] { return c.total() == 1; }));
    EXPECT_EQ(c.succ.size(), 1u);
    // The names are still kept in memory, so downloads can be listed although nothing reaches the
    // disk.
    EXPECT_EQ(d.getFilenameList(), std::vector<std::string>{name("/file/mem")});
}

// ---- pictures --------------------------------------------------------------------------------

TEST_F(DownloaderTest, PictureThatDoesNotDecodeIsRemovedAndFetchedAgain) {
    fs::copy_file(fs::path(test::resourceRoot()) / "res/ui/global/global_toast.png", server.staticDir() / "head.png");
    writeText(server.staticDir() / "bad.png", "not a picture");
    Downloader d(cache, 500, 10);
    Downloader::Options picture;
    // The check is applied to a file already in the folder as well as to one just fetched, as the
    // next steps show.
    picture.validate = &Downloader::isDecodablePicture;
    const std::string url = server.url("/static/head.png");

    Calls first;
    request(d, url, first, 30, picture);
    ASSERT_TRUE(pumpUntil([&] { return first.total() == 1; }));
    ASSERT_EQ(first.succ.size(), 1u);

    // The file is still there under the right name, so only the check can tell that it must not be
    // served. The second hit proves that it was fetched again.
    writeText(first.succ[0], "damaged on disk");
    Calls second;
    request(d, url, second, 30, picture);
    ASSERT_TRUE(pumpUntil([&] { return second.total() == 1; }));
    ASSERT_EQ(second.succ.size(), 1u);
    EXPECT_EQ(server.hits("/static/head.png"), 2);
    EXPECT_TRUE(Downloader::isDecodablePicture(second.succ[0]));
    EXPECT_EQ(d.getFilenameList(), std::vector<std::string>{Downloader::genNameByUrl(url)});

    Calls bad;
    request(d, server.url("/static/bad.png"), bad, 30, picture);
    ASSERT_TRUE(pumpUntil([&] { return bad.total() == 1; }));
    // The transfer succeeded with 200, but the content failed the check. The request therefore
    // ends as a failure that carries the good status.
    EXPECT_EQ(bad.fail, std::vector<long>{200});
    EXPECT_FALSE(fs::exists(d.getFilePathByUrl(server.url("/static/bad.png"))));
    EXPECT_EQ(d.getFilenameList().size(), 1u);
}

TEST(DownloaderNames, ListFileReasons) {
    const std::string a = Downloader::genNameByUrl("http://a/");
    const std::string b = Downloader::genNameByUrl("http://b/") + ".amr";
    // Unusable entries are dropped and counted while the good names are kept, so "../x", 3 and
    // null give a count of 3. Text that is not a JSON array is refused as a whole with a reason,
    // and empty text counts as not JSON.
    struct Case {
        std::string text;
        std::optional<std::string> reason;
        std::vector<std::string> names;
        std::size_t dropped;
    } cases[] = {
        {"[\"" + a + "\", \"" + b + "\"]", std::nullopt, {a, b}, 0},
        {"[]", std::nullopt, {}, 0},
        {"[\"" + a + "\", \"../x\", 3, null]", std::nullopt, {a}, 3},
        {"", "not JSON", {}, 0},
        {"[\"abc\", ", "not JSON", {}, 0},
        {"{\"a\": 1}", "not a JSON array", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto list = Downloader::parseList(c.text);
        if (c.reason) {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error().reason, *c.reason);
            // A refused list has no value, so the checks below must not be reached.
            continue;
        }
        ASSERT_TRUE(list) << list.error().reason;
        EXPECT_EQ(list->names, c.names);
        EXPECT_EQ(list->dropped, c.dropped);
    }
}

TEST(DownloaderNames, NamesAndUrlParts) {
    EXPECT_EQ(Downloader::genNameByUrl(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Downloader::genNameByUrl("http://a/b.png"), "7ef3a44149b1be9298df924c6e2b1705");
    // Letters, digits and the signs - _ . ~ stay as they are. Other characters are written as %
    // and two capital hex digits for each byte: a space is %20, and the two-byte letter becomes
    // %C3%A9.
    const std::pair<std::string, std::string> encoded[] = {
        {"12345", "12345"},   {"a b", "a%20b"},       {"../x?y=1&z#f", "..%2Fx%3Fy%3D1%26z%23f"},
        {"id-_.~", "id-_.~"}, {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto& [in, out] : encoded) EXPECT_EQ(Downloader::encodeUrlComponent(in), out) << in;
    // A cache name is 32 lower-case hex digits, alone or followed by ".amr". Capitals, another
    // extension, a missing digit, a path or a partial file's ending make it foreign, and the cache
    // neither lists nor deletes such files.
    const std::pair<std::string, bool> names[] = {
        {"d41d8cd98f00b204e9800998ecf8427e", true},
        {"d41d8cd98f00b204e9800998ecf8427e.amr", true},
        {"D41D8CD98F00B204E9800998ECF8427E", false},
        {"d41d8cd98f00b204e9800998ecf8427e.mp3", false},
        {"d41d8cd98f00b204e9800998ecf8427", false},
        {"../d41d8cd98f00b204e9800998ecf842", false},
        {"list.txt", false},
        {"d41d8cd98f00b204e9800998ecf8427e.part-1", false},
    };
    for (const auto& [n, ok] : names) EXPECT_EQ(Downloader::isCacheName(n), ok) << n;
}

// ---- zip packages ----------------------------------------------------------------------------

class ZipDownloaderTest : public DownloaderTest {
protected:
    // The base SetUp() comes first because it creates the Runtime that is changed next. The
    // store's file lies in the test folder and goes away with it.
    void SetUp() override {
        DownloaderTest::SetUp();
        // A load against the test server, which speaks plain http.
        rt->globals.HTTP_NAME = "http";
        ASSERT_TRUE(store.open(dir.str() + "settings.sqlite"));
    }
    // Packs the given relative paths (files made under src first) with the zip tool.
    void pack(const std::string& zipName, const fs::path& src, const std::vector<std::string>& entries) {
        // Changing into the source folder first makes the entries relative to it, exactly as
        // given. The quotes allow spaces in the paths.
        std::string cmd = "cd '" + src.string() + "' && zip -q '" + (server.staticDir() / zipName).string() + "'";
        for (const std::string& e : entries) cmd += " '" + e + "'";
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    ZipTask task(const std::string& zip, const std::string& version, const std::string& path,
                 std::vector<std::string>& events, const std::string& label) {
        // The callbacks outlive this call, so each keeps its own copy of the label. The events
        // list is held by reference and must outlive the downloader.
        ZipTask t;
        t.zipurl = server.url("/static/" + zip);
        t.versionurl = server.url("/static/" + version);
        t.path = path;
        t.successcb = [&events, label] { events.push_back(label + " ok"); };
        t.errorcb = [&events, label](int code) { events.push_back(label + " error " + std::to_string(code)); };
        t.progresscb = [&events, label](int p) {
            // Other progress values depend on how the data arrives, so they are not recorded.
            if (p == 100) events.push_back(label + " 100%");
        };
        return t;
    }
    eng::KeyValueStore store;
};

TEST_F(ZipDownloaderTest, PackageMadeByTheZipToolInstallsAndTwoTasksRunInOrder) {
    const fs::path src = dir.path() / "src";
    writeText(src / "a.txt", "alpha");
    writeText(src / "sub" / "b.txt", "beta");
    pack("pkg.zip", src, {"a.txt", "sub/b.txt"});
    writeText(server.staticDir() / "version.txt", "v2\n");
    const fs::path first = dir.path() / "update1";
    const fs::path second = dir.path() / "update2";
    writeText(first / "old.txt", "kept");

    ZipDownloader z(store);
    std::vector<std::string> events;
    z.addTask(task("pkg.zip", "version.txt", first.string(), events, "first"));
    // The first task starts inside addTask(), so the status is busy before any frame has run.
    EXPECT_EQ(z.getStatus(), ZipDownloader::duang);
    z.addTask(task("pkg.zip", "version.txt", second.string(), events, "second"));
    // Two tasks were added and one is counted: the task in progress is not part of this queue.
    EXPECT_EQ(z.getQueueSize(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return z.getStatus() == ZipDownloader::ready; }));

    std::vector<std::string> order;
    // Keeps the endings and drops the progress lines.
    for (const std::string& e : events)
        if (e.find(" ok") != std::string::npos || e.find("error") != std::string::npos) order.push_back(e);
    EXPECT_EQ(order, (std::vector<std::string>{"first ok", "second ok"}));
    for (const fs::path& target : {first, second}) {
        EXPECT_EQ(readText(target / "a.txt"), "alpha");
        EXPECT_EQ(readText(target / "sub" / "b.txt"), "beta");
    }
    // Installing adds to the target folder; files that were there before stay.
    EXPECT_EQ(readText(first / "old.txt"), "kept");
    // The version file ends with a line break, which must not be stored. The download version is
    // removed once the package is installed.
    EXPECT_EQ(store.getStringForKey(SK::ZIP_CURRENT_VERSION), "v2");
    EXPECT_FALSE(store.hasKey(SK::ZIP_DOWNLOAD_VERSION));
    // The package is kept beside its target folder while it is being installed and is deleted
    // afterwards.
    EXPECT_FALSE(fs::exists(dir.path() / "update1.package.zip"));
    EXPECT_TRUE(logged(" ----- ZipDownloader all done ----- "));
    EXPECT_EQ(server.hits("/static/pkg.zip"), 2) << "every package is fetched anew";
}

TEST_F(ZipDownloaderTest, BadPackagesAndFailedFetchesAreReportedAndTheNextTaskRuns) {
    const fs::path src = dir.path() / "evsrc" / "inner";
    writeText(src / "good.txt", "good");
    writeText(src / ".." / "evil", "evil");
    // The source folder is one level below the file "evil", so the second entry keeps its "../"
    // inside the package.
    pack("evil.zip", src, {"good.txt", "../evil"});
    writeText(server.staticDir() / "garbage.zip", "not a zip at all");
    writeText(server.staticDir() / "version.txt", "v9");
    pack("ok.zip", src, {"good.txt"});

    struct Case {
        const char* label;
        const char* zip;
        const char* version;
        int code;
    };
    const Case cases[] = {
        {"parent path", "evil.zip", "version.txt", ZipPackageUpdater::ERROR_UNCOMPRESS},
        {"not a zip", "garbage.zip", "version.txt", ZipPackageUpdater::ERROR_UNCOMPRESS},
        {"no package", "missing.zip", "version.txt", ZipPackageUpdater::ERROR_NETWORK},
        {"no version file", "ok.zip", "missing.txt", ZipPackageUpdater::ERROR_NETWORK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const fs::path root = dir.path() / "t" / k.label;
        fs::create_directories(root);
        const fs::path target = root / "update";
        ZipDownloader z(store);
        std::vector<std::string> events;
        z.addTask(task(k.zip, k.version, target.string(), events, "bad"));
        // A good task waits behind each bad one, so the test also shows that an error does not
        // stop the queue.
        z.addTask(task("ok.zip", "version.txt", (root / "next").string(), events, "next"));
        ASSERT_TRUE(pumpUntil([&] { return z.getStatus() == ZipDownloader::ready; }));
        std::vector<std::string> ends;
        for (const std::string& e : events)
            if (e.find('%') == std::string::npos) ends.push_back(e);
        EXPECT_EQ(ends, (std::vector<std::string>{"bad error " + std::to_string(k.code), "next ok"}));
        // This is where "../evil" would land when unpacked into the folder "update".
        EXPECT_FALSE(fs::exists(root / "evil"));
        // The good file comes first in the package, so its absence shows that nothing of a refused
        // package stays. The same holds for a good package whose version file is missing.
        EXPECT_FALSE(fs::exists(target / "good.txt")) << "refused whole";
        EXPECT_FALSE(fs::exists(root / "update.package.zip"));
        EXPECT_EQ(readText(root / "next" / "good.txt"), "good");
    }
}

TEST_F(ZipDownloaderTest, ACallbackMayDestroyTheDownloader) {
    writeText(server.staticDir() / "version.txt", "v3");
    {
        const char* zip = "none.zip";
        auto z = std::make_unique<ZipDownloader>(store);
        int calls = 0;
        ZipTask t;
        t.zipurl = server.url(std::string("/static/") + zip);
        t.versionurl = server.url("/static/version.txt");
        t.path = (dir.path() / "u").string();
        t.errorcb = [&](int) {
            ++calls;
            // The missing package makes the first task fail, and its error callback destroys the
            // downloader with the second task still waiting. That task must neither run nor
            // report.
            z.reset();
        };
        z->addTask(t);
        z->addTask(t);
        ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
        pumpFor(50ms);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ZipDownloaderTest, CleanDownloadWritesFreshRandomVersions) {
    ZipDownloader z(store);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        z.cleanDownload();
        // The new versions must be saved by the time the call returns, without waiting for a later
        // flush.
        EXPECT_FALSE(store.hasPendingChanges());
        for (const char* key : {SK::ZIP_CURRENT_VERSION, SK::ZIP_DOWNLOAD_VERSION}) {
            const std::string v = store.getStringForKey(key);
            // The stored text must read as a number from 0 up to but not including 1.
            const double f = std::stod(v);
            EXPECT_TRUE(f >= 0.0 && f < 1.0) << v;
            // Each of the three rounds writes two keys, and all six values must differ, between
            // the keys as well as between the rounds.
            EXPECT_EQ(std::find(seen.begin(), seen.end(), v), seen.end()) << v;
            seen.push_back(v);
        }
    }
}

}  // namespace
