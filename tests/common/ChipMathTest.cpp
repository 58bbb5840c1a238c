// Chip arithmetic on any 64-bit amounts: exact within the table's range, held at its ends beyond
// it, never wrapping; one log line per use for a load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/ChipMath.h"
#include "common/Util.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;

namespace {

// These are the ends of the 64-bit type, far outside the table's range of -M to M. kBottom has no
// positive counterpart, so negating it or taking it from zero would overflow.
constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t M = chips::kMax;

struct Case {
    const char* name;
    std::int64_t got;
    std::int64_t want;
};

TEST(ChipMath, ResultsAreExactInsideTheRangeAndHeldAtItsEndsBeyondIt) {
    // The calls run while the array is built, and this test makes no Runtime. Taking kBottom from
    // 0 would be one more than kTop, yet must give M and not wrap to a negative. 3 times
    // 4'000'000'000'000'000 fits in 64 bits but lies past M, so it is held as well. A negative
    // amount becomes 0, as does a share that is not a number.
    const Case cases[] = {
        {"add in range", chips::add(1500, 200, "t"), 1700},
        {"add to the end", chips::add(M - 200, 200, "t"), M},
        {"add one past the end", chips::add(M, 1, "t"), M},
        {"add past 64 bits", chips::add(kTop, 200, "t"), M},
        {"add past 64 bits below", chips::add(kBottom, -1, "t"), -M},
        {"add a loss", chips::add(100, -300, "t"), -200},
        {"sub in range", chips::sub(2000, 1500, "t"), 500},
        {"sub from the top", chips::sub(kTop, -1, "t"), M},
        {"sub the lowest", chips::sub(0, kBottom, "t"), M},
        {"sub below", chips::sub(kBottom, 1, "t"), -M},
        {"mul in range", chips::mul(3, 4'000'000'000'000'000, "t"), M},
        {"mul small", chips::mul(4, 250, "t"), 1000},
        {"mul past 64 bits", chips::mul(kTop, 3, "t"), M},
        {"mul negative past 64 bits", chips::mul(kTop, -2, "t"), -M},
        {"mul two negatives", chips::mul(kBottom, -1, "t"), M},
        {"held inside", chips::held(-M, "t"), -M},
        {"held above", chips::held(kTop, "t"), M},
        {"held below", chips::held(kBottom, "t"), -M},
        {"amount of a loss", chips::amount(-1, "t"), 0},
        {"amount at the end", chips::amount(M, "t"), M},
        {"amount beyond", chips::amount(4'000'000'000'000'000'000, "t"), M},
        {"floor of a share", chips::floorOf(1234.9, "t"), 1234},
        {"ceil of a share", chips::ceilOf(1234.1, "t"), 1235},
        {"floor beyond 64 bits", chips::floorOf(1e30, "t"), M},
        {"ceil below 64 bits", chips::ceilOf(-1e30, "t"), -M},
        {"floor of infinity", chips::floorOf(INFINITY, "t"), M},
        {"floor of not a number", chips::floorOf(NAN, "t"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ChipMath, TheEndOfTheRangeIsTheWidestAmountTheTableWrites) {
    GameTxt txt;
    ASSERT_TRUE(
        txt.loadFromString(R"({"string010": "K", "string011": "M", "string013": "B", "string014": "T"})", "en"));
    // M is 9999999999999999, or 9999.99... trillions. The digits after the first decimal are cut
    // off, since rounding would already give 10000T.
    EXPECT_EQ(Util::getFormatNumber(txt, M), "9999.9T");
    EXPECT_EQ(Util::getFormatNumber(txt, -M), "-9999.9T");
    // One chip more no longer fits four digits before the unit.
    EXPECT_EQ(Util::getFormatNumber(txt, M + 1), "10000T");
}

TEST(ChipMath, EachUseLogsItsFirstHeldAmountOncePerLoad) {
    // Both sinks write here by reference, so it is declared before either Runtime and keeps the
    // first load's lines for the last check.
    std::vector<std::string> lines;
    // Counts the blocks that contain the text, not how often it occurs in them.
    auto count = [&](const std::string& part) {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    };
    {
        test::TempDir writable;
        test::resetEngine(writable);
        auto host = test::makeHost();
        Runtime rt(host.services());
        rt.zt.log.setSink([&](const std::string& block) { lines.push_back(block); });

        // Amounts inside the range must log nothing, and zero is still inside for amount().
        EXPECT_EQ(chips::add(1, 2, "the pot"), 3);
        EXPECT_EQ(chips::amount(0, "the pot"), 0);
        EXPECT_TRUE(lines.empty());

        // All three calls are held, but they share one use name, so one line is written. It shows
        // the first sum, and the later amount() call adds nothing although it is another function.
        chips::add(kTop, 200, "the pot");
        chips::add(M, 1, "the pot");
        chips::amount(-1, "the pot");
        ASSERT_EQ(count("the pot"), 1);
        EXPECT_EQ(count("9223372036854775807 + 200"), 1) << lines.front();
        EXPECT_EQ(count("held at 9999999999999999"), 1) << lines.front();

        // A different use name has its own first line, which makes two lines in all.
        chips::held(kBottom, "a bet stack");
        EXPECT_EQ(count("a bet stack: -9223372036854775808"), 1);
        EXPECT_EQ(lines.size(), 2u);
    }
    // A new load starts with nothing logged.
    test::TempDir writable;
    // The first Runtime ended with the block above, and the names it had logged went with it.
    test::resetEngine(writable);
    auto host = test::makeHost();
    Runtime rt(host.services());
    rt.zt.log.setSink([&](const std::string& block) { lines.push_back(block); });
    chips::add(kTop, 1, "the pot");
    // One line remains from the first load and one comes from this one.
    EXPECT_EQ(count("the pot"), 2);
}

}  // namespace
