/*
 * Checks file lookup, reading, writing and folder handling against real files in a temporary
 * folder made for the test. The helpers put and tree write and list files without going through
 * the class under test, so they can serve as its yardstick. Lookups go through search paths and
 * are cached, misses included, so a test that adds a file after a lookup has to drop the cache to
 * see it.
 */
#include "eng/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        std::error_code ec;
        // create_directory returns false for a folder that exists, so the loop draws another
        // number until the folder is newly made and empty.
        do {
            dir_ = fs::temp_directory_path() / ("eng-fileutils-" + std::to_string(rd()));
        } while (!fs::create_directory(dir_, ec));
        // The trailing slash lets at() join by plain concatenation and matches the form in which
        // FileUtils returns its root and search paths.
        root_ = dir_.generic_string() + "/";
        fu_ = makeUtils();
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::unique_ptr<eng::FileUtils> makeUtils() const {
        auto fu = std::make_unique<eng::FileUtils>();
        fu->setDefaultResourceRoot(root_);
        return fu;
    }

    std::string at(const std::string& rel) const { return root_ + rel; }

    void put(const std::string& rel, const std::string& content = "") const {
        fs::create_directories(fs::path(at(rel)).parent_path());
        // Binary mode keeps line ends as given, so sizes and contents match on platforms that
        // translate them.
        std::ofstream(at(rel), std::ios::binary) << content;
    }

    // Every entry under rel, temporary dot files included, relative to the test folder.
    std::vector<std::string> tree(const std::string& rel = "") const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(at(rel)))
            out.push_back(fs::relative(e.path(), dir_).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::string root_;
    std::unique_ptr<eng::FileUtils> fu_;
};

using Configure = std::function<void(eng::FileUtils&)>;

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheFileWins) {
    // The content is the folder's name, so the path found and the text read can be checked against
    // the same winner.
    put("a/card.txt", "a");
    put("b/card.txt", "b");
    fs::create_directory(at("empty"));
    struct Case {
        const char* label;
        Configure configure;
        const char* winner;
    };
    const std::vector<Case> cases = {
        {"a before b",
         [](auto& fu) {
             fu.setSearchPaths({"a", "b"});
         },
         "a"},
        {"b before a",
         [](auto& fu) {
             fu.setSearchPaths({"b", "a"});
         },
         "b"},
        {"path without the file is skipped",
         [](auto& fu) {
             fu.setSearchPaths({"empty", "b", "a"});
         },
         "b"},
        {"appended path comes last",
         [](auto& fu) {
             fu.setSearchPaths({"a"});
             fu.addSearchPath("b");
         },
         "a"},
        {"prepended path comes first",
         [](auto& fu) {
             fu.setSearchPaths({"a"});
             fu.addSearchPath("b", true);
         },
         "b"},
        {"prepending a present path moves it",
         [](auto& fu) {
             fu.setSearchPaths({"a", "b"});
             fu.addSearchPath("b", true);
         },
         "b"},
        {"appending a present path keeps its place",
         [](auto& fu) {
             fu.setSearchPaths({"b", "a"});
             fu.addSearchPath("b");
         },
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto fu = makeUtils();
        c.configure(*fu);
        EXPECT_EQ(fu->fullPathForFilename("card.txt"), at(c.winner + std::string("/card.txt")));
        EXPECT_EQ(fu->getStringFromFile("card.txt"), c.winner);
    }
}

TEST_F(FileUtilsTest, RelativeSearchPathsFollowTheRootAbsoluteOnesStay) {
    put("top.txt");
    EXPECT_EQ(fu_->fullPathForFilename("top.txt"), at("top.txt")) << "the root is searched by default";

    // This path is absolute although it lies inside the test folder. None of the search folders
    // here exist, so entries are kept without a check on disk.
    const std::string elsewhere = at("abs/x");
    fu_->setSearchPaths({"a", elsewhere});
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{at("a/"), elsewhere + "/"}));

    // The relative entry has to be resolved again against the new root: a/ becomes sub/a/, while
    // the absolute one stays.
    fu_->setDefaultResourceRoot(at("sub"));
    EXPECT_EQ(fu_->getDefaultResourceRoot(), at("sub/"));
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{at("sub/a/"), elsewhere + "/"}));
}

TEST_F(FileUtilsTest, SearchPathsAreNormalisedAndStoredOnce) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> stored;  // relative to the root
    };
    // Duplicates are found after slashes are cleaned up and the root is added, and the first
    // occurrence keeps its place: b, a, b gives b/, a/, and the full path of a counts as the same
    // entry as the relative a.
    const std::vector<Case> cases = {
        {{"a//b"}, {"a/b/"}},
        {{"a/b//"}, {"a/b/"}},
        {{"a", "a/", "a//", "b"}, {"a/", "b/"}},
        {{"b", "a", "b"}, {"b/", "a/"}},
        {{at("a"), "a"}, {"a/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        fu_->setSearchPaths(c.given);
        std::vector<std::string> expected;
        for (const auto& s : c.stored) expected.push_back(at(s));
        EXPECT_EQ(fu_->getSearchPaths(), expected);
    }

    fu_->setSearchPaths({"a/b"});
    fu_->addSearchPath("a//b/");
    EXPECT_EQ(fu_->getSearchPaths(), std::vector<std::string>{at("a/b/")});
}

TEST_F(FileUtilsTest, CachedMissHoldsUntilTheCacheIsDropped) {
    struct Case {
        const char* label;
        Configure invalidate;
    };
    // Setting the paths or the root to the values they already have drops the cache too, so a
    // setter does it even when nothing changes.
    const std::vector<Case> cases = {
        {"purgeCachedEntries", [](auto& fu) { fu.purgeCachedEntries(); }},
        {"setSearchPaths", [](auto& fu) { fu.setSearchPaths(fu.getSearchPaths()); }},
        {"addSearchPath", [](auto& fu) { fu.addSearchPath("other"); }},
        {"setDefaultResourceRoot", [](auto& fu) { fu.setDefaultResourceRoot(fu.getDefaultResourceRoot()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Files of earlier cases stay on disk, so a name shared between cases would be found at
        // the first lookup and give no miss to cache.
        const std::string name = std::string("late-") + c.label + ".txt";
        auto fu = makeUtils();
        fu->setSearchPaths({"a"});
        EXPECT_EQ(fu->fullPathForFilename(name), "");
        put("a/" + name, "x");
        // The file exists now, but the miss from the first lookup is still the answer, for
        // isFileExist as well.
        EXPECT_EQ(fu->fullPathForFilename(name), "");
        EXPECT_FALSE(fu->isFileExist(name));
        c.invalidate(*fu);
        EXPECT_EQ(fu->fullPathForFilename(name), at("a/" + name));
        EXPECT_TRUE(fu->isFileExist(name));
    }
}

TEST_F(FileUtilsTest, CachedHitHidesAFileAddedToAnEarlierPathUntilPurged) {
    put("b/skin.txt", "old");
    fu_->setSearchPaths({"a", "b"});
    EXPECT_EQ(fu_->getStringFromFile("skin.txt"), "old");
    put("a/skin.txt", "new");
    EXPECT_EQ(fu_->getStringFromFile("skin.txt"), "old");
    fu_->purgeCachedEntries();
    EXPECT_EQ(fu_->getStringFromFile("skin.txt"), "new");
}

TEST_F(FileUtilsTest, ExistenceAndSizeByKindOfEntry) {
    put("a/five.txt", "12345");
    put("a/empty.txt");
    fs::create_directories(at("a/dir"));
    fu_->setSearchPaths({"b", "a"});
    struct Case {
        std::string name;
        bool isFile;
        bool isDir;
        std::int64_t size;
    };
    // A size of -1 keeps a folder or a missing name apart from an empty file, whose size is 0. A
    // full path is not looked up in the search paths, so five.txt directly under the root is
    // missing although a/five.txt exists.
    const std::vector<Case> cases = {
        {"five.txt", true, false, 5},   {"empty.txt", true, false, 0},
        {"dir", false, true, -1},       {"missing", false, false, -1},
        {"", false, false, -1},         {at("a/five.txt"), true, false, 5},
        {at("a/dir"), false, true, -1}, {at("five.txt"), false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fu_->isFileExist(c.name), c.isFile);
        EXPECT_EQ(fu_->isDirectoryExist(c.name), c.isDir);
        EXPECT_EQ(fu_->getFileSize(c.name), c.size);
        EXPECT_EQ(fu_->getDataFromFile(c.name).has_value(), c.isFile) << "only regular files are read";
    }
    EXPECT_EQ(fu_->fullPathForFilename(at("a/five.txt")), at("a/five.txt"));
    EXPECT_EQ(fu_->fullPathForFilename(at("five.txt")), "");
}

TEST_F(FileUtilsTest, IsAbsolutePath) {
    EXPECT_TRUE(eng::FileUtils::isAbsolutePath("/"));
    EXPECT_TRUE(eng::FileUtils::isAbsolutePath("/a/b"));
    // The empty string and names that start with a dot count as relative.
    for (const char* p : {"", "a", "./a", "../a", "a/b"}) EXPECT_FALSE(eng::FileUtils::isAbsolutePath(p)) << p;
}

TEST_F(FileUtilsTest, WriteThenReadReturnsTheSameBytes) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
    std::string large(200'000, '\0');  // spans several read chunks
    // 7 and 251 share no factor, so the pattern repeats after 251 bytes, which does not line up
    // with chunk sizes that are powers of two. A lost or repeated chunk would therefore change the
    // content.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    // The explicit length 6 is needed because a string built from the literal alone would stop at
    // its leading NUL.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text", "hello\nworld"},
        {"binary with NULs", std::string("\0a\0\0b\0", 6) + allBytes},
        {"empty", ""},
        {"large", large},
    };
    for (const auto& [label, payload] : cases) {
        SCOPED_TRACE(label);
        const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
        const std::string name = std::string("out/") + label + ".bin";
        ASSERT_TRUE(fu_->writeDataToFile(bytes, at(name)));
        fu_->purgeCachedEntries();
        EXPECT_EQ(fu_->getDataFromFile(name), bytes);
        EXPECT_EQ(fu_->getFileSize(at(name)), static_cast<std::int64_t>(bytes.size()));

        ASSERT_TRUE(fu_->writeStringToFile(payload, at(name)));
        EXPECT_EQ(fu_->getStringFromFile(at(name)), payload);
    }
}

TEST_F(FileUtilsTest, WriteReplacesContentAndLeavesNoTemporaryFiles) {
    const std::string target = at("save/deep/slot.dat");
    ASSERT_TRUE(fu_->writeStringToFile(std::string(1000, 'L'), target)) << "missing parents are created";
    // This is shorter than the 1000 bytes before, so a tail left by overwriting in place would
    // show.
    ASSERT_TRUE(fu_->writeStringToFile("short", target));
    EXPECT_EQ(fu_->getStringFromFile(target), "short");
    EXPECT_EQ(tree("save"), (std::vector<std::string>{"save/deep", "save/deep/slot.dat"}));
}

TEST_F(FileUtilsTest, FailedWriteReturnsFalseAndLeavesNothing) {
    put("blocker", "keep");
    fs::create_directories(at("folder"));
    // The first two targets need a folder where the file blocker stands, and the third is itself a
    // folder.
    for (const char* target : {"blocker/x.dat", "blocker/sub/x.dat", "folder"}) {
        SCOPED_TRACE(target);
        const auto before = tree();
        EXPECT_FALSE(fu_->writeStringToFile("data", at(target)));
        EXPECT_EQ(tree(), before);
    }
    EXPECT_FALSE(fu_->writeStringToFile("data", ""));
    EXPECT_EQ(fu_->getStringFromFile(at("blocker")), "keep");
}

TEST_F(FileUtilsTest, ConcurrentWritesToOneTargetNeverMix) {
    const std::string target = at("shared.dat");
    constexpr int kWriters = 4;
    // Each thread counts in its own element, so no lock is needed, and the counts are read after
    // the joins.
    std::vector<int> failures(kWriters, 0);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string payload(100'000, static_cast<char>('a' + w));
            for (int i = 0; i < 10; ++i) failures[w] += !fu_->writeStringToFile(payload, target);
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    const auto content = fu_->getStringFromFile(target);
    ASSERT_TRUE(content.has_value());
    ASSERT_EQ(content->size(), 100'000u);
    // Which writer came last is not known, so the first character names it, and that letter has to
    // fill the whole 100,000 bytes.
    EXPECT_EQ(std::count(content->begin(), content->end(), content->front()), 100'000);
    EXPECT_EQ(tree(), std::vector<std::string>{"shared.dat"});
}

TEST_F(FileUtilsTest, CreateDirectory) {
    put("file");
    fs::create_directories(at("exists"));
    // The result tells whether the folder is there afterwards, so an existing one is a success,
    // while a file at the path or on the way to it is a failure. Missing parents are created, as
    // for n/e/s/t.
    const std::vector<std::pair<std::string, bool>> cases = {
        {at("n/e/s/t"), true}, {at("exists"), true}, {at("file/sub"), false}, {at("file"), false}, {"", false},
    };
    for (const auto& [path, ok] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fu_->createDirectory(path), ok);
        EXPECT_EQ(fs::is_directory(path), ok);
    }
}

TEST_F(FileUtilsTest, ListFilesRecursivelyGivesSortedFullPathsOfFilesOnly) {
    for (const char* f : {"list/b.txt", "list/a/z.txt", "list/a/b/c.txt", "list/A.txt"}) put(f);
    fs::create_directories(at("list/emptydir"));
    // Full paths are compared for the order, so a/b/c.txt comes before a/z.txt and both before
    // b.txt. The three spellings of the folder give the same paths, without a doubled slash.
    const std::vector<std::string> expected = {at("list/A.txt"), at("list/a/b/c.txt"), at("list/a/z.txt"),
                                               at("list/b.txt")};
    for (const std::string& dir : {at("list"), at("list//"), std::string("list")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(fu_->listFilesRecursively(dir), expected);
    }
    EXPECT_TRUE(fu_->listFilesRecursively(at("missing")).empty());
}

TEST_F(FileUtilsTest, RenameReplacesAnExistingTarget) {
    put("old.txt", "fresh");
    put("new.txt", "stale");
    ASSERT_TRUE(fu_->renameFile(at("old.txt"), at("new.txt")));
    EXPECT_EQ(fu_->getStringFromFile(at("new.txt")), "fresh");
    EXPECT_FALSE(fs::exists(at("old.txt")));
    // The first rename has taken the source away, so there is nothing left to move.
    EXPECT_FALSE(fu_->renameFile(at("old.txt"), at("other.txt")));
}

TEST_F(FileUtilsTest, RemoveFileAndRemoveDirectoryTakeOnlyTheirKind) {
    struct Case {
        const char* label;
        std::function<void()> make;
        // Both removers share this signature, so a member pointer in the table selects the one to
        // call.
        bool (eng::FileUtils::*remove)(const std::string&) const;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"file via removeFile", [&] { put("x", "1"); }, &eng::FileUtils::removeFile, true},
        {"folder via removeFile", [&] { fs::create_directory(at("x")); }, &eng::FileUtils::removeFile, false},
        {"missing via removeFile", [] {}, &eng::FileUtils::removeFile, false},
        {"empty folder via removeDirectory", [&] { fs::create_directory(at("x")); }, &eng::FileUtils::removeDirectory,
         true},
        {"full folder via removeDirectory", [&] { put("x/keep", "1"); }, &eng::FileUtils::removeDirectory, false},
        {"file via removeDirectory", [&] { put("x", "1"); }, &eng::FileUtils::removeDirectory, false},
        {"missing via removeDirectory", [] {}, &eng::FileUtils::removeDirectory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the case before left, such as x/keep, so that make() starts from nothing.
        fs::remove_all(at("x"));
        c.make();
        const auto before = tree();
        EXPECT_EQ(((*fu_).*c.remove)(at("x")), c.removed);
        if (c.removed) {
            EXPECT_FALSE(fs::exists(at("x")));
        } else {
            // A refused removal must not delete part of its target: x/keep is still there after
            // removeDirectory on the full folder.
            EXPECT_EQ(tree(), before);
        }
    }
}

TEST_F(FileUtilsTest, WritablePathIsNormalisedAndCreated) {
    // Setting the path creates the folder with its missing parents and stores it with single
    // slashes and one at the end.
    EXPECT_TRUE(fu_->setWritablePath(at("w//saves")));
    EXPECT_EQ(fu_->getWritablePath(), at("w/saves/"));
    EXPECT_TRUE(fs::is_directory(at("w/saves")));

    put("file");
    // A file stands where the parent folder is needed, so the folder cannot be created and the
    // call reports it.
    EXPECT_FALSE(fu_->setWritablePath(at("file/saves")));
}

}  // namespace
