// An install killed at any moment: a child process installs the new set and dies before its k-th
// change to the disk, for every k until the install completes; a fresh start then cleans up and
// must find either the whole old set or the whole new set live, and nothing left beside it. Both
// roads are killed (a file list's staged files, and a zip package), with the folder exchange and
// with the two renames systems without it take.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/TreeSwap.h"
#include "eng/ZipExtractor.h"
#include "framework/Md5.h"
#include "modules/update/UpdateInstaller.h"
#include "support/FileTree.h"
#include "support/TestRuntime.h"

namespace rarov::test {
namespace {

namespace fs = std::filesystem;

// The live set has a file the new one replaces, one it keeps and one in a folder of its own.
const Files kOld = withList({{"a.txt", "alpha one"}, {"keep/k.txt", "kept"}, {"res/en/b.txt", "bravo one"}});
// What an update brings: a changed file, a new one in a new folder, a changed one deep down.
const Files kChanges = {{"a.txt", "alpha two"}, {"img/new/c.png", "charlie"}, {"res/en/b.txt", "bravo two"}};
const Files kNew = [] {
    Files f = kOld;
    for (const auto& [path, content] : kChanges) f[path] = content;
    f.erase("md5.txt");
    return withList(f);
}();

enum class Road { FileList, Zip };
struct KillCase {
    Road road;
    bool exchange;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << (c.road == Road::FileList ? "file list" : "zip") << (c.exchange ? ", exchanged" : ", two renames");
}

class UpdateKillTest : public ::testing::TestWithParam<KillCase> {
protected:
    fs::path update() const { return dir.path() / "update"; }
    fs::path staging() const { return dir.path() / "download" / "patch"; }
    fs::path package() const { return dir.path() / "pkg.zip"; }

    // The old set live and the new one waiting, as the update leaves them before it installs.
    void prepare() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path(), ec);
        for (const auto& [path, content] : kOld) writeFile(update() / path, content);
        if (GetParam().road == Road::FileList) {
            for (const auto& [path, content] : kChanges) writeFile(staging() / path, content);
            writeFile(staging() / "md5.txt", kNew.at("md5.txt"));
        } else {
            const fs::path src = dir.path() / "src";
            for (const auto& [path, content] : kChanges) writeFile(src / path, content);
            writeFile(src / "md5.txt", kNew.at("md5.txt"));
            const std::string cmd = "cd '" + src.string() + "' && zip -q -r '" + package().string() + "' . >/dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            fs::remove_all(src);
        }
    }

    void install() {
        if (GetParam().road == Road::FileList) {
            std::vector<std::string> staged;
            for (const auto& [path, content] : kChanges) staged.push_back(path);
            auto set = UpdateInstaller::prepare(update().string() + "/", staging().string() + "/", staged);
            if (!set || !set->commit()) std::_Exit(3);
        } else if (!eng::ZipExtractor::extract(package().string(), update().string())) {
            std::_Exit(3);
        }
    }

    // Runs the install in a child killed before its k-th step; true when it completed.
    bool installKilledAt(int k) {
        const pid_t child = ::fork();
        if (child == 0) {
            auto& seams = eng::TreeSwap::seams();
            seams.steps = 0;
            seams.noExchange = !GetParam().exchange;
            seams.beforeStep = [k](int step) {
                if (step == k) std::_Exit(kKilled);
            };
            install();
            std::_Exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "the child died otherwise, status " << status;
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == kKilled) << "the install failed, code " << code;
        return code == 0;
    }

    // Everything beside the update folder but the update's own inputs.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name != "update" && name != "download" && name != "pkg.zip") out.push_back(name);
        }
        return out;
    }

    static constexpr int kKilled = 42;
    TempDir dir;
};

TEST_P(UpdateKillTest, AKillAtAnyStepLeavesTheOldSetOrTheNewSetLive) {
    if (GetParam().road == Road::Zip && std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no zip tool";
    int oldSeen = 0, newSeen = 0;
    bool completed = false;
    for (int k = 1; k < 500 && !completed; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        prepare();
        if (HasFatalFailure()) return;
        completed = installKilledAt(k);
        // A fresh start: what start-up does before anything reads the update folder.
        ASSERT_TRUE(UpdateInstaller::cleanLeftovers(update().string() + "/"));
        const Files live = treeOf(update());
        if (live == kOld)
            ++oldSeen;
        else if (live == kNew)
            ++newSeen;
        else
            ADD_FAILURE() << "a mixed set is live: " << ::testing::PrintToString(live);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        if (completed) {
            EXPECT_EQ(live, kNew);
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(oldSeen, 0) << "a kill before the switch keeps the old set";
    EXPECT_GT(newSeen, 1) << "a kill after the switch keeps the new set";
}

INSTANTIATE_TEST_SUITE_P(Roads, UpdateKillTest,
                         ::testing::Values(KillCase{Road::FileList, true}, KillCase{Road::FileList, false},
                                           KillCase{Road::Zip, true}, KillCase{Road::Zip, false}),
                         [](const auto& info) {
                             return std::string(info.param.road == Road::FileList ? "FileList" : "Zip") +
                                    (info.param.exchange ? "Exchanged" : "TwoRenames");
                         });

}  // namespace
}  // namespace rarov::test
