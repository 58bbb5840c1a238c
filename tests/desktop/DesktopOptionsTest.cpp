// The desktop build's flags: what they set, what they refuse, how long a headless run lasts, and
// the log level the module runs at (warnings and errors unless asked for more), held by every
// load the process makes.
#include <gtest/gtest.h>

#include "DesktopOptions.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

namespace rarov::test {
namespace {

using Args = std::vector<std::string>;

// Feeds argument lists to desktop::parseOptions and checks either the options it fills in or the
// reason it refuses with, then checks the log level on live Runtime objects. The parsing tests
// walk tables of cases and share no state. The log level test goes through ProcessState, which
// outlives each Runtime, so there the order matters: reset the engine, choose the level, then
// build the Runtime that starts at it.
TEST(DesktopOptionsTest, TheLogLevelAndTheMomentsTheFlagsSet) {
    struct Case {
        Args args;
        int level;
    };
    const Case cases[] = {
        {{}, Log::WARN},
        {{"--log-level", "debug"}, Log::DEBUG},
        {{"--log-level", "info"}, Log::INFO},
        {{"--log-level", "warn"}, Log::WARN},
        {{"--log-level", "error"}, Log::ERROR},
        {{"--verbose"}, Log::DEBUG},
        {{"--verbose", "--log-level", "error"}, Log::ERROR},  // the last one given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto o = desktop::parseOptions(c.args);
        // A refusal ends the test here, before o is dereferenced; the streamed reason tells which
        // rule refused the arguments.
        ASSERT_TRUE(o) << o.error().reason;
        EXPECT_EQ(o->logLevel, c.level);
    }

    auto o = desktop::parseOptions({"--input", "t.jsonl", "--screenshot-at", "2.5", "a.png", "--screenshot-at", "0",
                                    "b.png", "--size", "750x1334"});
    ASSERT_TRUE(o) << o.error().reason;
    EXPECT_EQ(o->input, "t.jsonl");
    // A repeated flag adds a pair, and the pairs stay in the order given, not sorted by time: 2.5
    // comes before 0. Zero is a valid moment.
    EXPECT_EQ(o->screenshotsAt, (std::vector<std::pair<double, std::string>>{{2.5, "a.png"}, {0, "b.png"}}));
    EXPECT_EQ(o->width, 750);
    EXPECT_EQ(o->height, 1334);
    EXPECT_TRUE(o->openPanel.empty());
}

TEST(DesktopOptionsTest, HowLongAHeadlessRunLasts) {
    struct Case {
        Args args;
        long frames;
    };
    // The limits count frames at 60 to the second, so 180 * 60 is 10800 frames, or three minutes.
    // A value of -1 means no frame limit, and an explicit --frames wins over what the other flags
    // imply.
    const Case cases[] = {
        {{}, -1},                                           // a window runs until it is closed
        {{"--headless"}, 60},                               // nothing to wait for
        {{"--headless", "--frames", "7"}, 7},               // as told
        {{"--headless", "--street-shots", "d"}, 180 * 60},  // a hand's result, at most three minutes
        {{"--headless", "--risk-shots", "d"}, 1800 * 60},   // decisions come by chance: half an hour
        {{"--headless", "--input", "t.jsonl"}, -1},         // until its script is done
        {{"--headless", "--screenshot-at", "3", "a.png"}, -1},
        {{"--headless", "--input", "t.jsonl", "--frames", "9"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto o = desktop::parseOptions(c.args);
        ASSERT_TRUE(o) << o.error().reason;
        EXPECT_EQ(o->frames, c.frames);
    }
}

TEST(DesktopOptionsTest, APanelIsOpenedByANameTheTestPlayerKnows) {
    for (const char* name : {"statistics", "records", "chat", "emoji"}) {
        auto o = desktop::parseOptions({"--open-panel", name, "--say", "hi all"});
        ASSERT_TRUE(o) << o.error().reason;
        EXPECT_EQ(o->openPanel, name);
        EXPECT_EQ(o->say, "hi all");
    }
    // The whole message is compared here, so adding or reordering panel names changes this
    // expectation.
    auto refused = desktop::parseOptions({"--open-panel", "lobby"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason, "--open-panel takes statistics or records or chat or emoji");
}

TEST(DesktopOptionsTest, RefusedFlagsSayWhy) {
    struct Case {
        Args args;
        const char* reason;
    };
    // Most cases are near misses: a missing value, a wrong letter case, trailing characters such
    // as 3x, or a negative number.
    const Case cases[] = {
        {{"--log-level"}, "--log-level takes debug, info, warn or error"},
        {{"--log-level", "trace"}, "--log-level takes debug, info, warn or error"},
        {{"--log-level", "WARN"}, "--log-level takes debug, info, warn or error"},
        {{"--screenshot-at", "2"}, "--screenshot-at takes SECONDS FILE.png"},
        {{"--screenshot-at", "-1", "a.png"}, "--screenshot-at takes SECONDS FILE.png"},
        {{"--screenshot-at", "soon", "a.png"}, "--screenshot-at takes SECONDS FILE.png"},
        {{"--input"}, "--input needs a value"},
        {{"--frames", "-3"}, "--frames takes a whole number"},
        {{"--frames", "3x"}, "--frames takes a whole number"},
        {{"--size", "750"}, "--size takes WxH"},
        {{"--size", "750x1334x2"}, "--size takes WxH"},
        {{"--open-panel"}, "--open-panel takes"},
        {{"--quiet"}, "unknown flag --quiet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto o = desktop::parseOptions(c.args);
        ASSERT_FALSE(o);
        // rfind starting at 0 can only match at the front, so this is a prefix test: "--open-panel
        // takes" is enough for the longer message that lists the names.
        EXPECT_EQ(o.error().reason.rfind(c.reason, 0), 0u) << o.error().reason;
    }
}

// The level a host chose for the process is the one every load starts at, a rebuilt one too.
TEST(ProcessLogLevelTest, EveryLoadOfTheProcessLogsAtTheChosenLevel) {
    TempDir dir;
    for (int level : {Log::WARN, Log::DEBUG, Log::ERROR}) {
        SCOPED_TRACE(level);
        resetEngine(dir);
        ProcessState::get().logLevel = level;
        // The second pass builds a fresh Runtime without choosing the level again, so it passes
        // only if the level is kept outside the Runtime.
        for (int load = 0; load < 2; ++load) {
            Runtime rt(makeHost().services());
            std::vector<std::string> printed;
            rt.zt.log.setSink([&](const std::string& block) { printed.push_back(block); });
            logd("a debug line");
            logi("an info line");
            logw("a warning");
            loge("an error");
            std::string words;
            // Keeps the text between the first brackets of each block: one starting with [WARN]
            // adds "WARN ". The joined words show which levels got through and in what order.
            for (const auto& b : printed) words += b.substr(b.find('[') + 1, b.find(']') - b.find('[') - 1) + " ";
            const char* expected = level == Log::ERROR  ? "ERROR "
                                   : level == Log::WARN ? "WARN ERROR "
                                                        : "DEBUG INFO WARN ERROR ";
            EXPECT_EQ(words, expected) << "load " << load;
        }
    }
    // The loop ends with ERROR chosen; without this reset that choice would carry over and hide
    // the starting level checked below.
    ProcessState::reset();
    resetEngine(dir);
    Runtime rt(makeHost().services());
    EXPECT_EQ(rt.zt.log.getLogLvl(), Log::kStartLevel) << "without a choice, the build's own level";
}

}  // namespace
}  // namespace rarov::test
