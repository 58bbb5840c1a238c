// Util: clock, date and "how long" texts in the device's local time zone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/Util.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Only an absent stamp means now; 0 is a real time. localtime_r fills the caller's own struct
// instead of a shared static one.
std::tm localFields(std::optional<std::int64_t> stamp) {
    const std::time_t t = stamp ? static_cast<std::time_t>(*stamp) : std::time(nullptr);
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

// Pads to two digits but never cuts: 5 gives "05" and 100 stays "100".
std::string twoDigits(long long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", n);
    return buf;
}

// Entries 0 to 5 must run from the largest unit to minutes in the order of kUnits in formatTimer;
// formatRemainTime reads 3, 4 and 5 as days, hours and minutes.
constexpr const char* kUnitList = "TimerUnitStr";

// Counts of seconds from the server or the host are clamped to 2^53 before they become whole
// numbers: every whole number up to it is exact in a double, and a larger, infinite or undefined
// count has no whole value.
constexpr double kMaxSeconds = 9007199254740992.0;
// NaN passes through std::min unchanged, so callers have to reject it before the cast.
long long wholeSeconds(double seconds) { return static_cast<long long>(std::floor(std::min(seconds, kMaxSeconds))); }

}  // namespace

// Drops the fraction and lets hours grow past 24: 3725.9 gives "01:02:05" and 360000 gives
// "100:00:00".
std::string Util::getTimeStr(std::optional<double> seconds) {
    // Written as a negated test so that NaN is caught along with zero and negative counts.
    if (!seconds || !(*seconds > 0)) return "00:00:00";
    const long long t = wholeSeconds(*seconds);
    const long long s = t % 60;
    const long long m = (t / 60) % 60;
    const long long h = t / 3600;
    return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

std::string Util::getDigitalTime(std::optional<std::int64_t> stamp) {
    const std::tm f = localFields(stamp);
    return twoDigits(f.tm_hour) + ":" + twoDigits(f.tm_min);
}

std::string Util::getTimeDescription(std::optional<std::int64_t> stamp) {
    const std::tm f = localFields(stamp);
    // tm_year counts from 1900 and tm_mon from 0, hence both corrections.
    return std::to_string(f.tm_year + 1900) + "-" + twoDigits(f.tm_mon + 1) + "-" + twoDigits(f.tm_mday) + " " +
           twoDigits(f.tm_hour) + ":" + twoDigits(f.tm_min);
}

// The month name comes from the text table, indexed from 0 for January; without that entry there
// is no result.
std::optional<std::string> Util::getTimeFormat(const GameTxt& txt, std::optional<std::int64_t> stamp) {
    const std::tm f = localFields(stamp);
    auto month = txt.getListItem("MonthFormatStr", static_cast<std::size_t>(f.tm_mon));
    if (!month) return std::nullopt;
    return *month + " " + twoDigits(f.tm_mday) + "," + std::to_string(f.tm_year + 1900) + " " + twoDigits(f.tm_hour) +
           ":" + twoDigits(f.tm_min);
}

std::optional<std::string> Util::getTimeFormat(std::optional<std::int64_t> stamp) {
    // Needs a live load whose gameTxt is set, as it is dereferenced directly.
    return getTimeFormat(*Runtime::current().gameTxt, stamp);
}

// Takes the largest unit that fits at least once and drops the rest: 7300 seconds give 2 hours.
// Under a minute, or with past later than now, no unit fits and the result is one minute.
std::optional<std::string> Util::formatTimer(const GameTxt& txt, std::int64_t past, std::int64_t now) {
    // Year and month are the table's own 360 and 30 days, not calendar ones.
    static constexpr std::int64_t kUnits[] = {31'104'000, 2'592'000, 604'800, 86'400, 3'600, 60};
    const std::int64_t d = now - past;
    for (std::size_t i = 0; i < std::size(kUnits); ++i) {
        // Negative differences round down, so -1 second gives -1 and can't pass the test below.
        const std::int64_t count = d >= 0 ? d / kUnits[i] : -((-d + kUnits[i] - 1) / kUnits[i]);
        if (count >= 1) {
            auto unit = txt.getListItem(kUnitList, i);
            if (!unit) return std::nullopt;
            return std::to_string(count) + *unit;
        }
    }
    auto minute = txt.getListItem(kUnitList, 5);
    if (!minute) return std::nullopt;
    return "1" + *minute;
}

std::optional<std::string> Util::formatTimer(std::int64_t past) {
    return formatTimer(*Runtime::current().gameTxt, past, static_cast<std::int64_t>(std::time(nullptr)));
}

// Rounds up to whole minutes, so one second left still shows a minute. 90061 seconds become 1502
// minutes: 1 day, 1 hour, 2 minutes. Zero parts are left out.
std::optional<std::string> Util::formatRemainTime(const GameTxt& txt, double seconds) {
    // An empty string means no time is left; nullopt is kept for a missing unit text.
    if (!(seconds > 0)) return std::string();
    const double clamped = std::min(seconds, kMaxSeconds);
    const auto minutesTotal = static_cast<long long>(std::ceil(clamped / 60));
    const long long days = minutesTotal / 1440;
    const long long hours = minutesTotal % 1440 / 60;
    const long long minutes = minutesTotal % 60;
    std::string out;
    struct Part {
        long long count;
        std::size_t entry;
        const char* gap;
    };
    for (const Part& p : {Part{days, 3, "  "}, Part{hours, 4, "  "}, Part{minutes, 5, ""}}) {
        if (p.count == 0) continue;
        auto unit = txt.getListItem(kUnitList, p.entry);
        if (!unit) return std::nullopt;
        out += std::to_string(p.count) + *unit + p.gap;
    }
    return out;
}

std::optional<std::string> Util::formatRemainTime(double seconds) {
    return formatRemainTime(*Runtime::current().gameTxt, seconds);
}

// Reads the UTC clock fields as if they were local; the gap to the real time is the offset. At
// UTC+8 the misread time lies 28800 seconds earlier, giving 8. Half-hour zones give fractions such
// as 5.5.
double Util::getTimezone(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Has mktime read the fields as standard time, so summer time isn't counted in the offset.
    utc.tm_isdst = 0;
    const std::time_t asLocal = std::mktime(&utc);
    return std::difftime(now, asLocal) / 3600;
}

double Util::getTimezone() { return getTimezone(std::time(nullptr)); }

}  // namespace rarov
