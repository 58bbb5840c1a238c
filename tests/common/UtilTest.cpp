/*
 * Checks the helpers of Util by feeding tables of inputs to them and comparing exact outputs: chip
 * amounts, clock and date texts, UTF-8 cutting, card names, coloured text runs and bet labels.
 * Most tests hand in a GameTxt or GameRes made on the spot, so they need no running game; the last
 * test instead sets up a Runtime and calls the overloads that take no table. Tests that depend on
 * the local zone hold a ScopedTz for as long as they format, because TZ belongs to the whole
 * process. Expected texts are written out literally, so a change in spacing, rounding or unit
 * limits shows up as a failure here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;
namespace V = rarov::GameConstants::CUSTOM_ADD_BET_VALUE;

namespace {

// The units and time lists as both languages have them, and nothing else.
GameTxt unitTable() {
    GameTxt txt;
    // The lists are positional: the formatters pick a unit or month by its place, so the order
    // here matters as much as the words. The unit texts have no spaces, which makes any spacing in
    // a result the formatter's own.
    const bool ok = txt.loadFromString(R"({
        "string010": "K", "string011": "M", "string013": "B", "string014": "T",
        "TimerUnitStr": ["Year", "Month", "Week", "Day", "Hour", "Minute"],
        "MonthFormatStr": ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    })",
                                       "en");
    // EXPECT and not ASSERT, because the fatal form returns without a value and so does not
    // compile in a function that returns something. After a failed load the caller still gets the
    // table and its own checks run too.
    EXPECT_TRUE(ok);
    return txt;
}

// Reads the whole resource file into memory and parses it from there, so the bet label tests run
// against the real English texts instead of a copy. RAROV_TEST_RES_DIR has to be a directory
// without a trailing slash need, as the slash is added here.
GameTxt shippedEnglish() {
    std::ifstream in(std::string(RAROV_TEST_RES_DIR) + "/en/GameTxt.json");
    std::stringstream text;
    text << in.rdbuf();
    GameTxt txt;
    EXPECT_TRUE(txt.loadFromString(text.str(), "en"));
    return txt;
}

// Sets TZ for one test and puts the old value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may no longer be valid once the environment changes.
        if (const char* old = std::getenv("TZ")) _old = old;
        setenv("TZ", tz, 1);
        // Makes the C library read the new TZ now. Not every local time function is required to
        // look at the variable again by itself.
        tzset();
    }
    ~ScopedTz() {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // was absent is removed again and not set to an empty text.
        if (_old)
            setenv("TZ", _old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Absent when TZ was not set at all before the constructor ran.
    std::optional<std::string> _old;
};

// What the system's `date` prints for a stamp in the current TZ.
std::string dateCommand(std::int64_t stamp, const char* format) {
    // The format stands in single quotes so that its spaces reach `date` as one argument; it must
    // not contain a single quote itself. The child process inherits the environment, so a ScopedTz
    // held by the caller decides the zone. The "-d @stamp" form is that of GNU date.
    const std::string cmd = "date -d @" + std::to_string(stamp) + " '+" + format + "'";
    std::string out;
    // If the command cannot be started the result stays empty, and the comparison in the test
    // fails instead of being skipped.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Several tests use its first two bytes alone, E4 B8, as a character that was cut short.
const std::string kZhong = "\xE4\xB8\xAD";  // a three-byte CJK character
// A count of zero or less gives an empty text.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// ---- Chip amounts ------------------------------------------------------------------------------

TEST(UtilFormatNumber, WholeAmountsWithTheDefaults) {
    const GameTxt txt = unitTable();
    struct Case {
        // Optional so that one table can also hold the absent amount, which is shown as "0".
        std::optional<std::int64_t> amount;
        const char* expected;
    };
    // Units start at 10,000 and not at 1,000, then change at a million, a billion and a trillion.
    // The decimal is cut, not rounded, and a zero decimal is dropped: 1,099,999 is 1.099M, cut to
    // 1.0, shown as "1M". The smallest 64-bit number has no positive counterpart in 64 bits, so
    // its case catches code that simply negates the amount.
    const Case cases[] = {
        {std::nullopt, "0"},
        {0, "0"},
        {9'999, "9999"},
        {10'000, "10K"},
        {10'001, "10K"},
        {12'345, "12.3K"},
        {99'999, "99.9K"},  // truncated, never 100K
        {999'999, "999.9K"},
        {1'000'000, "1M"},
        {1'099'999, "1M"},
        {1'234'567, "1.2M"},
        {999'999'999, "999.9M"},
        {1'000'000'000, "1B"},
        {1'999'999'999, "1.9B"},
        {2'500'000'000'000, "2.5T"},
        {9'999'900'000'000'000, "9999.9T"},
        {12'345'600'000'000'000, "12345T"},  // five whole digits: the decimal goes
        {-500, "-500"},
        {-15'500, "-15.5K"},
        {-99'999, "-99.9K"},
        {std::numeric_limits<std::int64_t>::max(), "9223372T"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372T"},
    };
    for (const Case& c : cases) {
        // The message spells out the absent case because a std::optional cannot be streamed.
        EXPECT_EQ(Util::getFormatNumber(txt, c.amount), c.expected)
            << (c.amount ? std::to_string(*c.amount) : std::string("absent"));
    }
}

TEST(UtilFormatNumber, WholeNumberTypesNeverGoThroughDouble) {
    const GameTxt txt = unitTable();
    // As a double this is exactly 10^16 and would show 10000T.
    const std::int64_t justBelow = 9'999'999'999'999'999;
    // Cut as a whole number this is 9999.9T; one step through double would round it up and lose
    // the last digit before the decimal is taken.
    EXPECT_EQ(Util::getFormatNumber(txt, justBelow), "9999.9T");
    EXPECT_EQ(Util::getFormatNumber(txt, 12'345), "12.3K");
    // Four billion does not fit a signed 32-bit integer, so this fails if the amount is narrowed
    // to int on its way in.
    EXPECT_EQ(Util::getFormatNumber(txt, std::uint32_t{4'000'000'000}), "4B");
    EXPECT_EQ(Util::getFormatNumber(txt, std::int16_t{-12'000}), "-12K");
}

TEST(UtilFormatNumber, FractionalAmountsAndOtherDigitLimits) {
    const GameTxt txt = unitTable();
    struct Case {
        double amount;
        int maxDigits;
        int decimals;
        const char* expected;
    };
    // Below 10,000 the decimals are left alone: -0.25 keeps both although one is asked for. Above
    // that, the results here keep at most maxDigits + 1 digits: 123,456,789 with two decimals is
    // 123.45M at a limit of 4, 123.4M at 3 and 123M at 2.
    const Case cases[] = {
        {0.5, 4, 1, "0.5"},
        {-0.25, 4, 1, "-0.25"},
        {9'999.5, 4, 1, "9999.5"},
        {10'000.9, 4, 1, "10K"},
        {12'345.67, 4, 1, "12.3K"},
        {99'999.99, 4, 1, "99.9K"},
        {-15'500.0, 4, 1, "-15.5K"},  // a whole double goes the integer way
        {123'456'789.0, 4, 2, "123.45M"},
        {123'456'789.0, 3, 2, "123.4M"},  // drops decimals while at 10^4 or more
        {123'456'789.0, 2, 2, "123M"},
        {12'345.0, 4, 0, "12K"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::getFormatNumber(txt, c.amount, c.maxDigits, c.decimals), c.expected)
            << c.amount << " " << c.maxDigits << " " << c.decimals;
    }
}

TEST(UtilFormatNumber, UnitTextsComeFromTheTable) {
    GameTxt txt;
    // Only the first two unit texts are given; the one for billions is left out on purpose for the
    // last check.
    ASSERT_TRUE(txt.loadFromString(R"({"string010": "rb", "string011": "jt"})", "id"));
    EXPECT_EQ(Util::getFormatNumber(txt, std::optional<std::int64_t>(12'345)), "12.3rb");
    EXPECT_EQ(Util::getFormatNumber(txt, std::optional<std::int64_t>(2'000'000)), "2jt");
    // A table without the key still shows a unit rather than a bare, misleading number.
    EXPECT_EQ(Util::getFormatNumber(txt, std::optional<std::int64_t>(3'000'000'000)), "3B");
}

TEST(UtilNumbers, NumberTextKeepsFourteenSignificantDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    // 0.1 + 0.2 is 0.30000000000000004 when written in full, and fourteen digits bring it back to
    // "0.3". Small and large values must not switch to an exponent, so 0.00001 and 1e15 are
    // written out, and negative zero loses its sign.
    const Case cases[] = {
        {10, "10"},       {15.5, "15.5"},       {0.1 + 0.2, "0.3"},
        {-2.25, "-2.25"}, {0.00001, "0.00001"}, {1234567.125, "1234567.125"},
        {0, "0"},         {-0.0, "0"},          {1e15, "1000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::numberText(c.value), c.expected) << c.value;
}

TEST(UtilNumbers, DotNumberRoundsHalfUpAndPadsDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
        double rounded;
    };
    // The text carries the sign while the number holds the size only: -1.234 gives "-1.23" and
    // 1.23. Decimals are padded unless the rounded value is whole, so 2.5 becomes "2.50" but 1.999
    // rounds to 2.00 and becomes "2". The sign survives rounding to nothing, hence "-0".
    const Case cases[] = {
        {3.14159, 2, "3.14", 3.14}, {2, 2, "2", 2},       {2.5, 2, "2.50", 2.5},
        {1.02, 2, "1.02", 1.02},    {1.999, 2, "2", 2},   {-1.234, 2, "-1.23", 1.23},
        {0.05, 1, "0.1", 0.1},      {-0.001, 2, "-0", 0}, {7.25, 0, "7", 7},
    };
    for (const Case& c : cases) {
        const Util::DotNumber d = Util::getDotNumber(c.value, c.decimals);
        EXPECT_EQ(d.text, c.text) << c.value;
        EXPECT_DOUBLE_EQ(d.value, c.rounded) << c.value;
    }
}

TEST(UtilNumbers, RoundingHelpers) {
    // A positive second argument counts places to the left, starting from 1 for whole numbers: 2
    // rounds 125 to tens and gives 130, 1 rounds 4.5 to 5. A negative one counts decimals, so -2
    // keeps two, and 0 leaves the value as it is.
    EXPECT_DOUBLE_EQ(Util::roundOff(125, 2), 130);
    EXPECT_DOUBLE_EQ(Util::roundOff(124, 2), 120);
    EXPECT_DOUBLE_EQ(Util::roundOff(1.2351, -2), 1.24);
    EXPECT_DOUBLE_EQ(Util::roundOff(7.77, 0), 7.77);
    EXPECT_DOUBLE_EQ(Util::roundOff(4.5, 1), 5);
    EXPECT_DOUBLE_EQ(Util::keepDecimalRoundOff(2.345, 1), 2.3);
    // Slightly above the halfway point, because 2.35 has no exact double and could fall on either
    // side.
    EXPECT_DOUBLE_EQ(Util::keepDecimalRoundOff(2.35001, 1), 2.4);
    EXPECT_DOUBLE_EQ(Util::fix2point(1.006), 1.01);
    EXPECT_DOUBLE_EQ(Util::fix2point(-3.14159), -3.14);
    // The fraction is cut towards zero; a floor would give -3 here.
    EXPECT_DOUBLE_EQ(Util::getIntPart(-2.7), -2);
    EXPECT_DOUBLE_EQ(Util::getIntPart(2.7), 2);
    EXPECT_DOUBLE_EQ(Util::getRealValue(std::nullopt), 0);
    EXPECT_DOUBLE_EQ(Util::getRealValue(2.5), 2.5);
}

TEST(UtilNumbers, MatchStrGroupsDigits) {
    struct Case {
        std::int64_t number;
        const char* separator;
        const char* expected;
    };
    // Groups of three are counted from the right. Negative numbers come back without a separator:
    // -1234 stays "-1234" although 1234 would be grouped.
    const Case cases[] = {
        {1'234'567, ",", "1,234,567"}, {1000, ".", "1.000"},      {999, ",", "999"}, {0, ",", "0"},
        {-1234, ",", "-1234"},         {123'456, " ", "123 456"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::matchStr(c.number, c.separator), c.expected);
}

TEST(UtilNumbers, SliderStepAndCountdownColour) {
    // The step is 10 only above 20 and up to 200. Both limits belong to the lower range, which is
    // why 20 and 20.5 are both listed, as are 200 and 201.
    const std::pair<double, int> steps[] = {{1, 1}, {20, 1}, {20.5, 10}, {200, 10}, {201, 1}, {10000, 1}};
    for (auto [bb, step] : steps) EXPECT_EQ(Util::getLaGanFudu(bb), step) << bb;

    struct Colour {
        double p;
        eng::Color3B expected;
    };
    // From 0 to 0.5 red rises with green full, then green falls with red full. Channels are cut to
    // whole numbers: at 0.25 red is 127.5 and becomes 127.
    const Colour colours[] = {
        {0, {0, 255, 0}}, {0.25, {127, 255, 0}}, {0.5, {255, 255, 0}}, {0.75, {255, 127, 0}}, {1, {255, 0, 0}},
    };
    for (const Colour& c : colours) EXPECT_EQ(Util::getGradualValue(c.p), c.expected) << c.p;
}

TEST(UtilNumbers, DistanceAndAngle) {
    EXPECT_DOUBLE_EQ(Util::getLong({0, 0}, {3, 4}), 5);
    struct Case {
        eng::Vec2 a, b;
        double degrees;
    };
    // Angles run clockwise from the direction of positive x, with y pointing up, so straight down
    // is 90. The range is not uniform: straight up gives 270, while up and to the left gives -135
    // rather than 225. Two equal points give 0.
    const Case cases[] = {
        {{0, 0}, {5, 0}, 0},   {{5, 0}, {0, 0}, 180}, {{2, 2}, {2, 2}, 0},     {{0, 5}, {0, 0}, 90},
        {{0, 0}, {0, 5}, 270}, {{0, 0}, {1, -1}, 45}, {{0, 0}, {-1, 1}, -135},
    };
    for (const Case& c : cases) EXPECT_NEAR(Util::getAngle(c.a, c.b), c.degrees, 1e-9);
}

TEST(UtilNumbers, BitHelpersUseThirtyTwoBitWords) {
    // An object is needed here because these helpers work with the table of powers of two that it
    // holds, ordered from 2^31 down to 1.
    const Util util;
    ASSERT_EQ(util.data32().front(), 2147483648u);
    ASSERT_EQ(util.data32().back(), 1u);

    // Index 0 is the highest bit, so index i stands for 2^(31 - i). Five is 4 + 1, which sets
    // indexes 29 and 31.
    std::vector<int> five(32, 0);
    five[29] = 1;
    five[31] = 1;
    EXPECT_EQ(util.int2binary(5), five);
    EXPECT_EQ(util.int2binary(-1), std::vector<int>(32, 1));
    // The way back yields the unsigned reading of the word: -1 becomes 32 ones and returns as
    // 4294967295, so negative numbers do not survive the round trip.
    EXPECT_EQ(util.binary2int(util.int2binary(-1)), 4294967295);
    EXPECT_EQ(util.binary2int(util.int2binary(123456)), 123456);
    EXPECT_EQ(util.binaryAnd(12, 10), 8);
    EXPECT_EQ(util.binaryAnd(-1, 5), 5);
    EXPECT_EQ(util.binaryAnd(0x1'0000'0003, 1), 1) << "only the low 32 bits take part";
}

// ---- Time ------------------------------------------------------------------------------------------

TEST(UtilTime, ClockTexts) {
    struct Case {
        std::optional<double> seconds;
        const char* expected;
    };
    // Fractions of a second are cut, and negative or absent counts show as zero. Hours are not
    // wrapped into days, so 360,000 seconds are 100 hours. The capped value is
    // 9,007,199,254,740,992 seconds: 2,501,999,792,983 whole hours leave 2,192 seconds, which is
    // 36:32.
    const Case cases[] = {
        {std::nullopt, "00:00:00"},
        {0, "00:00:00"},
        {-3, "00:00:00"},
        {59.7, "00:00:59"},
        {3661, "01:01:01"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        // Counts without a whole value stop at 2^53 seconds instead of overflowing.
        {std::nan(""), "00:00:00"},
        {-INFINITY, "00:00:00"},
        {INFINITY, "2501999792983:36:32"},
        {1e300, "2501999792983:36:32"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::getTimeStr(c.seconds), c.expected);
}

TEST(UtilTime, DateTextsFollowTheLocalZone) {
    const GameTxt txt = unitTable();
    const std::int64_t stamp = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    struct Zone {
        const char* tz;
        const char* digital;
        const char* description;
        const char* format;
    };
    // In a POSIX TZ text the sign is the reverse of the usual one: "IST-5:30" is five and a half
    // hours ahead of UTC, which moves this stamp past midnight into the 15th, and "EST+5" is five
    // hours behind. Such texts carry their own offset and need no zone database.
    const Zone zones[] = {
        {"UTC0", "22:13", "2023-11-14 22:13", "Nov 14,2023 22:13"},
        {"IST-5:30", "03:43", "2023-11-15 03:43", "Nov 15,2023 03:43"},
        {"EST+5", "17:13", "2023-11-14 17:13", "Nov 14,2023 17:13"},
    };
    for (const Zone& z : zones) {
        // Lives for one pass of the loop, so the old zone is back before the next one is set.
        ScopedTz tz(z.tz);
        EXPECT_EQ(Util::getDigitalTime(stamp), z.digital) << z.tz;
        EXPECT_EQ(Util::getTimeDescription(stamp), z.description) << z.tz;
        EXPECT_EQ(Util::getTimeFormat(txt, stamp), z.format) << z.tz;
        // The system's own reading of the zone agrees.
        EXPECT_EQ(Util::getTimeDescription(stamp), dateCommand(stamp, "%Y-%m-%d %H:%M")) << z.tz;
    }
}

TEST(UtilTime, AbsentStampMeansNow) {
    ScopedTz tz("UTC0");
    // The clock is read on both sides of the call because the minute may change in between; the
    // result then has to match one of the two readings.
    const std::time_t before = std::time(nullptr);
    const std::string now = Util::getTimeDescription();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(now == Util::getTimeDescription(before) || now == Util::getTimeDescription(after));
}

TEST(UtilTime, MonthNameMissingGivesAbsent) {
    GameTxt txt;
    // A missing month name makes the whole text absent instead of leaving a gap in it. January is
    // still formatted from the same table, so only the name that is needed counts, not the length
    // of the list.
    ASSERT_TRUE(txt.loadFromString(R"({"MonthFormatStr": ["Jan", "Feb", "Mar"]})", "en"));
    ScopedTz tz("UTC0");
    EXPECT_EQ(Util::getTimeFormat(txt, 1'700'000'000), std::nullopt) << "November is past the list";
    EXPECT_EQ(Util::getTimeFormat(txt, 1'675'000'000), "Jan 29,2023 13:46");
}

TEST(UtilTime, HowLongAgo) {
    const GameTxt txt = unitTable();
    // A fixed present time is handed in, so the results do not depend on when the test runs.
    const std::int64_t now = 1'800'000'000;
    struct Case {
        std::int64_t ago;
        const char* expected;
    };
    // The largest unit that fits at least once is used, and the rest is cut. A month is 30 days
    // (2,592,000 seconds) and a year is twelve of those, 360 days, so one second less than a month
    // is still "4Week". Anything under a minute, including a stamp in the future, shows as one
    // minute.
    const Case cases[] = {
        {0, "1Minute"},        {59, "1Minute"},       {60, "1Minute"},       {3'599, "59Minute"},
        {3'600, "1Hour"},      {86'399, "23Hour"},    {86'400, "1Day"},      {604'799, "6Day"},
        {604'800, "1Week"},    {2'591'999, "4Week"},  {2'592'000, "1Month"}, {31'103'999, "11Month"},
        {31'104'000, "1Year"}, {62'208'005, "2Year"}, {-500, "1Minute"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::formatTimer(txt, now - c.ago, now), c.expected) << c.ago;

    GameTxt empty;
    EXPECT_EQ(Util::formatTimer(empty, now - 3'600, now), std::nullopt);
}

TEST(UtilTime, RemainingTime) {
    const GameTxt txt = unitTable();
    struct Case {
        double seconds;
        const char* expected;
    };
    // Days and hours are cut but the minutes are rounded up, so that a second left never shows as
    // nothing. 90,061 seconds are one day, one hour and 61 seconds, which makes 2 minutes. Parts
    // that are zero are left out, and day and hour each bring two spaces after them, even at the
    // end. The capped value leaves 36 minutes and 32 seconds, hence 37.
    const Case cases[] = {
        {0, ""},
        {-5, ""},
        {-3'600, ""},
        {1, "1Minute"},
        {60, "1Minute"},
        {61, "2Minute"},
        {3'600, "1Hour  "},
        {86'400, "1Day  "},
        {90'061, "1Day  1Hour  2Minute"},
        {3 * 86'400 + 59, "3Day  1Minute"},
        {std::nan(""), ""},
        {INFINITY, "104249991374Day  7Hour  37Minute"},
        {1e300, "104249991374Day  7Hour  37Minute"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::formatRemainTime(txt, c.seconds), c.expected) << c.seconds;

    GameTxt shortList;
    // The minute name is missing. An even hour never asks for it and still formats, while 60
    // seconds needs it and gives an absent result.
    ASSERT_TRUE(shortList.loadFromString(R"({"TimerUnitStr": ["Year", "Month", "Week", "Day", "Hour"]})", "en"));
    EXPECT_EQ(Util::formatRemainTime(shortList, 3'600), "1Hour  ");
    EXPECT_EQ(Util::formatRemainTime(shortList, 60), std::nullopt);
}

TEST(UtilTime, TimezoneInHoursWithoutDaylightSaving) {
    // Chosen in July so that the zone with a summer rule is two hours ahead at that moment; the
    // expected 1 shows that the summer hour is taken out again.
    const std::time_t summer = 1'690'000'000;  // July 2023
    struct Case {
        const char* tz;
        double hours;
    };
    // West of UTC the hours are negative, and half hours are kept as fractions.
    const Case cases[] = {
        {"UTC0", 0}, {"IST-5:30", 5.5}, {"NST+3:30", -3.5}, {"JST-9", 9}, {"CET-1CEST,M3.5.0,M10.5.0/3", 1},
    };
    for (const Case& c : cases) {
        ScopedTz tz(c.tz);
        EXPECT_DOUBLE_EQ(Util::getTimezone(summer), c.hours) << c.tz;
    }
}

// ---- Text ------------------------------------------------------------------------------------------

TEST(UtilText, CharactersOfTruncatedAndBrokenInput) {
    using Chars = std::vector<std::string>;
    struct Case {
        std::string text;
        Chars expected;
    };
    // A lone continuation byte and the pair C1 BF yield no entry, while a cut-short character
    // yields the bytes it has. The literal is written in pieces because a hex escape takes in
    // every hex digit that follows, so "\x80a" would be read as one escape.
    const Case cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"a" + kZhong + "b", {"a", kZhong, "b"}},
        {"a\xE4\xB8", {"a", "\xE4\xB8"}},  // cut short: the bytes that remain
        {"\xE4", {"\xE4"}},
        {"\x80"
         "a\xC1\xBF"
         "b",
         {"a", "b"}},  // no lead byte: skipped
        {"\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::StringToTable(c.text), c.expected) << c.text;
}

TEST(UtilText, Utf8Length) {
    // These are display widths, not character counts. The results fit one unit per ASCII character
    // and half a unit per byte of a longer one, with the sum rounded up: one CJK character is 1.5
    // and gives 2, two give 3, and one between two letters is 3.5 and gives 4.
    const std::pair<std::string, int> cases[] = {
        {"", 0},         {"abc", 3},      {kZhong, 2}, {kZhong + kZhong, 3}, {"a" + kZhong + "b", 4},
        {"\xC3\xA9", 1}, {"\xE4\xB8", 1},
    };
    for (const auto& [text, length] : cases) EXPECT_EQ(Util::UTF8length(text), length) << text;
}

TEST(UtilText, CutToByteLimit) {
    struct Case {
        std::string text;
        int n;
        std::string expected;
    };
    // A limit of 12 holds six ASCII letters or four three-byte characters. The two costs do not
    // simply add up in a mixed text: "ab" keeps three CJK characters, although 4 + 9 would be 13.
    // A character that does not fit is dropped whole, so a limit of 2 leaves nothing of a CJK
    // character.
    const Case cases[] = {
        {"abcdefgh", 12, "abcdef"},
        {"abcdef", 12, "abcdef"},
        {"abcdefghijklmnop", 12, "abcdef"},
        {"abc", 5, "ab"},
        {repeat(kZhong, 5), 12, repeat(kZhong, 4)},
        {repeat(kZhong, 4), 12, repeat(kZhong, 4)},
        {"ab" + repeat(kZhong, 4), 12, "ab" + repeat(kZhong, 3)},
        {kZhong + "\xE4\xB8", 4, kZhong},  // the cut-short tail is not split further
        {kZhong + "\xE4\xB8", 12, kZhong + "\xE4\xB8"},
        {kZhong, 2, ""},
        {"abc", 0, ""},
        {"abc", -3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::subStringUTF8(c.text, c.n), c.expected) << c.text << " " << c.n;

    // An absent name becomes "0", not an empty text. The other two results equal those of
    // subStringUTF8 with a limit of 12.
    EXPECT_EQ(Util::getFixName(std::nullopt), "0");
    EXPECT_EQ(Util::getFixName(std::string("abcdefgh")), "abcdef");
    EXPECT_EQ(Util::getFixName(repeat(kZhong, 5)), repeat(kZhong, 4));
}

TEST(UtilText, SubStringsByCharacter) {
    const std::string text = "a" + kZhong + "b";
    struct Case {
        std::string text;
        int from;
        std::optional<int> to;
        std::string expected;
    };
    // Positions count characters from 1 and both ends are included. An absent end means up to the
    // last character, an end past the text is clipped, and a start past the text or after the end
    // gives an empty result. A start of 0 behaves like 1.
    const Case cases[] = {
        {text, 2, 2, kZhong},
        {text, 2, std::nullopt, kZhong + "b"},
        {text, 1, 99, text},
        {text, 0, 1, "a"},
        {text, 4, std::nullopt, ""},
        {text, 3, 2, ""},
        {"ab\xE4\xB8", 2, 3, "b\xE4\xB8"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::getSubString(c.text, c.from, c.to), c.expected) << c.from;
}

TEST(UtilText, SubStringsByLeadByte) {
    struct Case {
        std::string text;
        int from, to;
        std::string expected;
    };
    // Also counted from 1 with both ends included, but here a stray continuation byte takes a
    // position of its own, whereas StringToTable skips it. The cut-short cases make sure that the
    // length promised by a lead byte does not carry the copy past the end.
    const Case cases[] = {
        {"a" + kZhong + "b", 2, 3, kZhong + "b"},
        {"a" + kZhong + "b", 1, 1, "a"},
        {"a" + kZhong + "b", 1, 4, "a" + kZhong + "b"},  // beyond the text: the whole text
        {"a" + kZhong + "\xE4", 3, 3, "\xE4"},           // cut short: never past the end
        {"ab\xF0\x9F", 3, 3, "\xF0\x9F"},
        {"a\x80"
         "b",
         2, 2, "\x80"},  // opens no sequence: one byte
        {"abc", 3, 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::getMySubStr(c.text, c.from, c.to), c.expected);
}

TEST(UtilText, InputWidth) {
    struct Case {
        std::string text;
        int maximum;
        std::string expected;
    };
    // An ASCII character takes 1 and a CJK character 2. With a maximum of 10, "a" and five CJK
    // characters would need 11, so the last is dropped and the result is only 9 wide. A cut-short
    // character also takes 2, so it no longer fits after "abc" within 4.
    const Case cases[] = {
        {"abcdefghijk", 10, "abcdefghij"},
        {repeat(kZhong, 5), 10, repeat(kZhong, 5)},
        {repeat(kZhong, 6), 10, repeat(kZhong, 5)},
        {"a" + repeat(kZhong, 5), 10, "a" + repeat(kZhong, 4)},
        {"abc", 0, ""},
        {"abc\xE4\xB8", 4, "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::getMyInputStr(c.text, c.maximum), c.expected) << c.text;
}

TEST(UtilText, ShortNicks) {
    struct Case {
        std::optional<std::string> nick;
        double fontSize;
        int count;
        std::string expected;
    };
    // The room is fontSize * count, here 24 * 5 = 120; a wide character takes the full font size
    // and a narrow one half. Characters are added while the width so far is below the room, so the
    // last one may go over it: "a" and four CJK characters are 108, and the fifth still goes in.
    // Ten letters are exactly 120, so an eleventh is left out and ".." follows.
    const Case cases[] = {
        {std::nullopt, 24, 5, ""},
        {"", 24, 5, ""},
        {"abcdefghij", 24, 5, "abcdefghij"},
        {"abcdefghijk", 24, 5, "abcdefghij.."},
        {"a" + repeat(kZhong, 5), 24, 5, "a" + repeat(kZhong, 5) + ".."},  // 132 > 120, all six kept
        {repeat(kZhong, 5), 24, 5, repeat(kZhong, 5)},
        {"@@@@@", 24, 5, "@@@@@"},
        {"@@@@@a", 24, 5, "@@@@@.."},  // "@" is wide
        {"a$#&~*!bc", 24, 5, "a$#&~*.."},
        {repeat(kZhong, 3), 20, 2, repeat(kZhong, 2) + ".."},
        {"abcdefghi\xE4\xB8", 24, 5, "abcdefghi\xE4\xB8.."},  // a cut-short character counts wide
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::getShortNick(c.nick, c.fontSize, c.count), c.expected) << c.nick.value_or("(absent)");
}

TEST(UtilText, FriendRemarkFallsBackToTheDefault) {
    // Stands in for the friend list with its three possible answers: a remark, an empty remark and
    // no entry. An empty remark counts as none, so the default is used for it as well.
    const Util::RemarkLookup remarks = [](const std::string& openid) -> std::optional<std::string> {
        if (openid == "o1") return "Bob";
        if (openid == "o2") return "";
        return std::nullopt;
    };
    EXPECT_EQ(Util::getFriendRemark(std::string("o1"), remarks, "nick"), "Bob");
    EXPECT_EQ(Util::getFriendRemark(std::string("o2"), remarks, "nick"), "nick");
    EXPECT_EQ(Util::getFriendRemark(std::string("o3"), remarks, "nick"), "nick");
    EXPECT_EQ(Util::getFriendRemark(std::nullopt, remarks, "nick"), "nick");
    EXPECT_EQ(Util::getFriendRemark(std::string("o3"), remarks), "");
}

TEST(UtilText, TrimSpacesAndByteCounts) {
    // Both ends lose all six ASCII white space characters, while the space inside stays.
    EXPECT_EQ(Util::stringTrim(std::string(" \t\n\r\v\fa b \n")), "a b");
    EXPECT_EQ(Util::stringTrim(std::string("   ")), "");
    EXPECT_EQ(Util::stringTrim(std::nullopt), std::nullopt);
    // Only the space character itself counts here, unlike in stringTrim: a tab makes the answer
    // false. An empty text counts as all spaces.
    EXPECT_TRUE(Util::isAllSpaceStr(""));
    EXPECT_TRUE(Util::isAllSpaceStr("   "));
    EXPECT_FALSE(Util::isAllSpaceStr(" \t "));
    EXPECT_FALSE(Util::isAllSpaceStr(" a"));

    // The values sit on both edges of each range of UTF-8 lead bytes. Continuation bytes, 0x80 to
    // 0xBF, open nothing and give 0, as do the bytes from 0xF8 on. The zero byte gives 0 too,
    // although it is a complete character in UTF-8.
    const std::pair<unsigned, int> bytes[] = {{0x00, 0}, {0x01, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0},
                                              {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4},
                                              {0xF7, 4}, {0xF8, 0}, {0xFF, 0}};
    for (auto [byte, count] : bytes) EXPECT_EQ(Util::getByteCount(static_cast<unsigned char>(byte)), count) << byte;
}

TEST(UtilText, EmojiFilter) {
    const std::string grin = "\xF0\x9F\x98\x80";
    // Has the same first byte as the emoji and differs from the second on, so a filter that went
    // by F0 alone would remove it by mistake.
    const std::string rareIdeograph = "\xF0\xA0\x80\x80";
    struct Case {
        std::string text;
        const char* platform;
        std::string expected;
    };
    // On "ios" the text is left as it is. Elsewhere the first two bytes decide: F0 9F is enough
    // for removal even if the rest is missing, while a single F0 cannot be judged and stays.
    const Case cases[] = {
        {"a" + grin + "b", "android", "ab"},
        {"a" + grin + "b", "ios", "a" + grin + "b"},
        {"a" + rareIdeograph + "b", "android", "a" + rareIdeograph + "b"},
        {"a" + kZhong + grin, "windows", "a" + kZhong},
        {"a\xF0\x9F", "android", "a"},  // a cut-short emoji goes too
        {"a\xF0", "android", "a\xF0"},  // nothing follows: nothing to read past
        {grin.substr(0, 1), "android", grin.substr(0, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::filterEmoji(c.text, c.platform), c.expected) << c.platform;
}

TEST(UtilText, SwapString) {
    // The pattern is a regular expression, but the replacement is plain text: "$1$&" appears
    // literally, where std::regex_replace would by default expand it. Matches are taken from the
    // left, so "aaa" gives one "aa" and a remaining "a". An absent replacement leaves the text
    // alone, which is different from an empty one, which deletes the matches.
    struct Case {
        const char* name;
        std::string text, pattern;
        std::optional<std::string> replacement;
        std::string expected;
    } cases[] = {
        {"every match", "a-b-c", "-", "+", "a+b+c"},
        {"an empty replacement", "a-b-c", "-", "", "abc"},
        {"a pattern, not a literal", "a1b22c333", "[0-9]+", "#", "a#b#c#"},
        {"a class", "x  y\tz", "\\s+", "_", "x_y_z"},
        {"an escaped dot is a dot", "1.5.0", "\\.", ",", "1,5,0"},
        {"matches do not overlap", "aaa", "aa", "b", "ba"},
        {"the replacement is put in as it stands", "ab", "(a)", "$1$&", "$1$&b"},
        {"no match", "abc", "x", "y", "abc"},
        {"UTF-8 passes through", "\xE4\xB8\xADx\xE4\xB8\xAD", "x", "-", "\xE4\xB8\xAD-\xE4\xB8\xAD"},
        {"no replacement", "a-b", "-", std::nullopt, "a-b"},
        {"no pattern", "a-b", "", "x", "a-b"},
        {"no text", "", "-", "x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::swapString(c.text, c.pattern, c.replacement), c.expected) << c.name;
    EXPECT_THROW(Util::swapString("a", "(", std::string("x")), std::regex_error) << "a broken pattern is a bug";
}

TEST(UtilText, EnglishRank) {
    // The last two digits are looked at before the last one: 111 ends in 11 and takes "th", while
    // 101 takes "st". The sign plays no part in the ending.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},       {4, "4th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},     {23, "23rd"}, {101, "101st"},
        {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}, {-1, "-1st"},
    };
    for (const auto& [place, expected] : cases) EXPECT_EQ(Util::getEnglishRankString(place), expected);
    EXPECT_EQ(Util::getEnglishRankString(std::optional<std::string>("first")), "first");
    EXPECT_EQ(Util::getEnglishRankString(std::optional<std::string>("3")), "3") << "a text is not a number";
    EXPECT_EQ(Util::getEnglishRankString(std::optional<std::string>()), std::nullopt);
}

// ---- Cards -----------------------------------------------------------------------------------------

TEST(UtilCards, AllFiftyTwoCardsHaveTheirPicture) {
    const GameRes res;
    const char* suits[] = {"r", "h", "m", "f"};
    for (int rank = 2; rank <= 14; ++rank) {
        for (int suit = 0; suit < 4; ++suit) {
            // Four consecutive values share a rank, and the remainder of a division by four is the
            // suit, in the order of the array above. Ranks 2 to 14 cover 4 to 55: rank 10 with
            // suit 2 is 4 * 9 + 2 = 38, which is "poker_m10".
            const int value = 4 * (rank - 1) + suit;
            char expected[16];
            // The ace counts as rank 14 in the value but its picture is numbered 01.
            std::snprintf(expected, sizeof expected, "poker_%s%02d", suits[suit], rank == 14 ? 1 : rank);
            EXPECT_EQ(Util::getCardKey(value, 0), expected) << value;
            EXPECT_EQ(Util::getCardFileName(res, value, 0), "card/" + std::string(expected) + ".png") << value;
        }
    }
}

TEST(UtilCards, NamedCardsStylesAndBadValues) {
    const GameRes res;
    struct Case {
        std::optional<int> value;
        int style;
        std::optional<std::string> key;
    };
    // Aces have two sets of values, 52 to 55 and 0 to 3, which give the same pictures. 51 is 4 *
    // 12 + 3, so rank 13 of the last suit, and 56 is the first value past the end. A style other
    // than 0 is added as a suffix.
    const Case cases[] = {
        {52, 0, "poker_r01"},
        {0, 0, "poker_r01"},
        {3, 0, "poker_f01"},
        {5, 0, "poker_h02"},
        {51, 0, "poker_f13"},
        {38, 0, "poker_m10"},
        {52, 1, "poker_r01_1"},
        {5, 2, "poker_h02_2"},
        {-1, 0, std::nullopt},
        {56, 0, std::nullopt},
        {std::nullopt, 0, std::nullopt},
        {-5, 1, std::nullopt},
        {1000, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::getCardKey(c.value, c.style), c.key) << c.value.value_or(-99);
        const auto file = Util::getCardFileName(res, c.value, c.style);
        // For the styles in this table a picture exists whenever there is a key, so the two are
        // present or absent together.
        EXPECT_EQ(file, c.key ? std::optional("card/" + *c.key + ".png") : std::nullopt);
    }
    // A style without pictures has a key but no file: the caller decides.
    EXPECT_EQ(Util::getCardKey(52, 3), "poker_r01_3");
    EXPECT_EQ(Util::getCardFileName(res, 52, 3), std::nullopt);
}

TEST(UtilCards, Description) {
    struct Case {
        std::optional<int> value;
        std::optional<std::string> expected;
    };
    // Uses the same numbering as the pictures, with the suits in the order hearts, spades, clubs,
    // diamonds: 47 is 4 * 11 + 3, the queen of diamonds, and 42 is 4 * 10 + 2, the jack of clubs.
    const Case cases[] = {
        {52, "红桃A"}, {0, "红桃A"},  {5, "黑桃2"},       {38, "梅花10"},     {51, "方块K"},
        {47, "方块Q"}, {42, "梅花J"}, {-1, std::nullopt}, {56, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::getCardDescription(c.value), c.expected);
}

TEST(UtilCards, InviteCode) {
    namespace GC = rarov::GameConstants;
    // The codes are compared when entering a desk; when creating one, two different codes still
    // pass.
    EXPECT_FALSE(Util::judgeInviteCode(GC::METHOD_ENTER_DESK, "1234", "9999"));
    EXPECT_TRUE(Util::judgeInviteCode(GC::METHOD_ENTER_DESK, "1234", "1234"));
    EXPECT_TRUE(Util::judgeInviteCode(GC::METHOD_CREATE_DESK, "1234", "9999"));
}

// ---- Rich text -------------------------------------------------------------------------------------

TEST(UtilMarkup, ColourRuns) {
    using Runs = std::vector<RichRun>;
    struct Case {
        std::string text;
        Runs expected;
    };
    // A run is written "$text@colour@$", and whatever stands between the second "@" and the
    // closing "$" is dropped. It opens at the nearest "$" before the "@" pair, so in
    // "x$y$z@#00FF00@$" the part "x$y" stays plain. An empty text gives one empty run, unlike
    // parseString, which gives none.
    const Case cases[] = {
        {"no runs here", {{"no runs here", std::nullopt}}},
        {"", {{"", std::nullopt}}},
        {"$500@#FFD700@$", {{"500", "#FFD700"}}},
        {"Pot $500@#FFD700@$ won", {{"Pot ", std::nullopt}, {"500", "#FFD700"}, {" won", std::nullopt}}},
        {"$a@#FF0000@ignored$", {{"a", "#FF0000"}}},
        {"pay $5 now", {{"pay $5 now", std::nullopt}}},  // a lone "$" stays plain
        {"$a$b", {{"$a$b", std::nullopt}}},              // a pair without "@" pair stays plain
        {"x$y$z@#00FF00@$", {{"x$y", std::nullopt}, {"z", "#00FF00"}}},
        {"$a@#FF0000@$$b@#0000FF@$", {{"a", "#FF0000"}, {"b", "#0000FF"}}},
        {"cost \\$5", {{"cost $5", std::nullopt}}},
        {"back\\slash", {{"back\\slash", std::nullopt}}},  // only "\$", "\@", "\\" are escapes
    };
    for (const Case& c : cases) EXPECT_EQ(Util::produceRichTxt(c.text), c.expected) << c.text;
}

TEST(UtilMarkup, NickInAColourRunCannotAddRuns) {
    // Each nick holds characters that mean something to the parser. The one ending in a backslash
    // matters most: put in unescaped, it would turn the "@" after it into plain text and break the
    // run around it.
    const std::string nicks[] = {"x$y@#00FF00@$", "$$$", "@@", "a\\", "\\$", "ok"};
    for (const std::string& nick : nicks) {
        const std::string text = "$" + Util::escapeColorRun(nick) + "@#FF0000@$ wins";
        const std::vector<RichRun> expected = {{nick, "#FF0000"}, {" wins", std::nullopt}};
        EXPECT_EQ(Util::produceRichTxt(text), expected) << nick;
        // And as plain text around a run.
        const std::string plain = Util::escapeColorRun(nick) + " got $5@#FFFFFF@$";
        // The nick and the words after it have no colour and must come back as a single run, not
        // split at the escaped characters.
        const std::vector<RichRun> plainExpected = {{nick + " got ", std::nullopt}, {"5", "#FFFFFF"}};
        EXPECT_EQ(Util::produceRichTxt(plain), plainExpected) << nick;
    }
}

TEST(UtilMarkup, FontTags) {
    using Runs = std::vector<RichRun>;
    struct Case {
        std::string text;
        Runs expected;
    };
    // Only font tags with a closing tag are markup; other tags and an unclosed one stay in the
    // text as written. Attributes other than the colour are passed over, and a tag without a
    // colour yields a run without one.
    const Case cases[] = {
        {"<font color=#00FF00>Hi</font> all", {{"Hi", "#00FF00"}, {" all", std::nullopt}}},
        {"just text", {{"just text", std::nullopt}}},
        {"", {}},
        {"a <font color=#FF0000>b</font>c<font color=#0000FF>d</font>",
         {{"a ", std::nullopt}, {"b", "#FF0000"}, {"c", std::nullopt}, {"d", "#0000FF"}}},
        {"a < b", {{"a < b", std::nullopt}}},
        {"<b>x</b>", {{"<b>x</b>", std::nullopt}}},
        {"<font color=#FF0000>open", {{"<font color=#FF0000>open", std::nullopt}}},  // no closing tag
        {"<font size=3 color=#FF0000>x</font>", {{"x", "#FF0000"}}},
        {"<font>x</font>", {{"x", std::nullopt}}},
        {"1 &lt; 2", {{"1 < 2", std::nullopt}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::parseString(c.text), c.expected) << c.text;
    EXPECT_EQ(Util::plainText(Util::parseString("<font color=#00FF00>Hi</font> all")), "Hi all");
}

TEST(UtilMarkup, NickInAFontTagCannotAddRuns) {
    // The nick "&lt;" must come back as those four characters and not as "<", so escapeFontTag has
    // to escape the ampersand as well as the angle brackets.
    const std::string nicks[] = {"<font color=#00FF00>x</font>", "a</font>b", "<", ">", "&lt;", "Tom & Jerry"};
    for (const std::string& nick : nicks) {
        const std::string text = "<font color=#FF0000>" + Util::escapeFontTag(nick) + "</font> joined";
        const std::vector<RichRun> expected = {{nick, "#FF0000"}, {" joined", std::nullopt}};
        EXPECT_EQ(Util::parseString(text), expected) << nick;
    }
}

TEST(UtilMarkup, ColourTexts) {
    // Each pair of hex digits after "#" becomes one number, however many pairs there are, and a
    // single digit left at the end is ignored.
    EXPECT_EQ(Util::formatRichColor("#FF8000"), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(Util::formatRichColor("#FF8000AA1"), (std::vector<int>{255, 128, 0, 170}));
    EXPECT_EQ(Util::formatRichColor("#"), std::vector<int>{});
    struct Case {
        std::optional<std::string> color;
        eng::Color3B expected;
    };
    // Channels without digits are 0, so "#FF" is pure red. An empty text has no digits and gives
    // black, while an absent one gives the fallback, white unless the caller passes another.
    const Case cases[] = {
        {"#FF8000", {255, 128, 0}},
        {"#ffd700", {255, 215, 0}},
        {"#FF", {255, 0, 0}},
        {"#FF80001", {255, 128, 0}},
        {"", {0, 0, 0}},
        {std::nullopt, {255, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::produceRichColor(c.color), c.expected) << c.color.value_or("absent");
    EXPECT_EQ(Util::produceRichColor(std::nullopt, {1, 2, 3}), eng::Color3B(1, 2, 3));
}

// ---- Custom bets -----------------------------------------------------------------------------------

TEST(UtilCustomBet, EveryOptionRoundTripsThroughItsButtonName) {
    const GameTxt txt = shippedEnglish();
    const std::vector<std::string> values = Util::get_bet_panel_layout_value_list();
    const std::vector<std::string> names = Util::get_add_bet_name_list(txt);
    // Fatal, because the loop below uses one index for both lists and would read past the end of
    // names if they differed in length.
    ASSERT_EQ(values.size(), names.size());
    EXPECT_EQ(values, (std::vector<std::string>{V::ONE_OF_TWO, V::MIN_BET, V::ALLIN, V::ONE_OF_THREE, V::TWO_OF_THREE,
                                                V::THREE_OF_FOUR, V::ONE_TIMES, V::ONE_POINT_FIVE_TIMES, V::SLIDER}));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_FALSE(names[i].empty()) << values[i];
        EXPECT_EQ(Util::getCustomBetStringByValue(txt, values[i]), names[i]) << values[i];
        // Back from the label to the value: every label names one option only.
        std::size_t sameLabel = 0;
        // The comparison adds 0 or 1, and the label always matches itself, so a count of 1 means
        // that no other option shares it.
        for (const std::string& n : names) sameLabel += n == names[i];
        EXPECT_EQ(sameLabel, 1u) << names[i];
    }
    EXPECT_EQ(Util::getCustomBetStringByValue(txt, V::DEFAULT), "default");
    EXPECT_EQ(Util::getCustomBetStringByValue(txt, "35"), "35% Pot");
    EXPECT_EQ(Util::getCustomBetStringByValue(txt, "0.500"), "0.500% Pot") << "values match as stored texts";
}

TEST(UtilCustomBet, PanelNamesDefaultsAndInput) {
    const GameTxt txt = shippedEnglish();
    // Options count from 1 in the order of the value list checked above: 1 is the half pot and 9
    // the slider. Numbers outside 1 to 9 give an empty name.
    const std::pair<int, const char*> panel[] = {{0, ""},        {10, ""},         {-1, ""},
                                                 {1, "1/2 Pot"}, {2, "Min Raise"}, {9, "Custom"}};
    for (auto [option, name] : panel) EXPECT_EQ(Util::get_bet_panel_layout_name_list(txt, option), name) << option;

    EXPECT_EQ(Util::getDefaultCustomAddBetNameList(txt),
              (std::vector<std::string>{"1/3 Pot", "1/2 Pot", "2/3 Pot", "1x Pot"}));
    // Buttons 1 to 4 match the four default names above by position; any other number tested falls
    // back to V::DEFAULT.
    const std::pair<int, const char*> defaults[] = {{1, V::ONE_OF_THREE}, {2, V::ONE_OF_TWO}, {3, V::TWO_OF_THREE},
                                                    {4, V::ONE_TIMES},    {0, V::DEFAULT},    {5, V::DEFAULT}};
    for (auto [button, value] : defaults) EXPECT_EQ(Util::getDefaultCustomAddBetValue(button), value) << button;

    // At least one character and digits only: a sign, a point or a space is refused, and leading
    // zeros are accepted.
    const std::pair<std::optional<std::string>, bool> inputs[] = {
        {std::nullopt, false}, {"", false},   {"12a", false}, {"-12", false}, {"1.5", false},
        {" 12", false},        {"007", true}, {"35", true},   {"0", true},
    };
    for (const auto& [text, ok] : inputs) EXPECT_EQ(Util::checkCustomInputString(text), ok) << text.value_or("absent");
}

// ---- The overloads without tables --------------------------------------------------------------

TEST(UtilRuntime, OverloadsWithoutTablesReadTheLiveRuntime) {
    test::TempDir writable;
    test::resetEngine(writable);
    {
        // Declared before the runtime, which is built from its services, and therefore destroyed
        // after it. The inner braces end both before the engine is reset at the bottom.
        const test::TestHost host = test::makeHost();
        Runtime rt(host.services());
        // The calls below pass no table, so their results can only come from what is placed in the
        // runtime here. The unit texts differ from the English ones to make that visible.
        rt.gameTxt = makeOwned<GameTxt>();
        ASSERT_TRUE(rt.gameTxt->loadFromString(
            R"({"string010": "rb", "custom_slider_str": " persen", "TimerUnitStr": ["t", "b", "m", "h", "j", "mnt"],
                "MonthFormatStr": ["Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                   "Jul", "Agu", "Sep", "Okt", "Nov", "Des"]})",
            "id"));
        rt.gameRes = makeOwned<GameRes>();
        EXPECT_EQ(Util::getFormatNumber(12'345), "12.3rb");
        EXPECT_EQ(Util::getFormatNumber(std::nullopt), "0");
        EXPECT_EQ(Util::getFormatNumber(15'500.5), "15.5rb");
        EXPECT_EQ(Util::getCustomBetStringByValue("40"), "40 persen");
        EXPECT_EQ(Util::formatRemainTime(120), "2mnt");
        EXPECT_EQ(Util::getCardFileName(52, 1), "card/poker_r01_1.png");
        ScopedTz tz("UTC0");
        EXPECT_EQ(Util::getTimeFormat(1'690'000'000), "Jul 22,2023 04:26");
    }
    eng::Director::getInstance()->reset();
}

}  // namespace
