/*
 * Fills "%s" and "%d" markers in one pass over the pattern, taking arguments strictly in order.
 * Each argument holds a text, an integer or a real and converts itself, so a marker that does not
 * match the stored type still gives defined output. Inserted text is never scanned again, so a "%"
 * inside an argument stays plain text.
 */
#include "framework/TextFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rarov {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN, infinities and values outside the
// 64-bit range give nothing, since casting them would be undefined.
std::optional<std::int64_t> wholeOf(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    const double cut = std::trunc(number);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (cut >= 9223372036854775808.0 || cut < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

// The whole text must be a number once outer blanks are trimmed: " +7 " gives 7, "7 apples"
// nothing. The sign rule drops one "+" but leaves "+-5" alone, so that it is refused and not read
// as -5.
std::optional<std::int64_t> wholeOf(std::string_view text) {
    text = trimmed(text);
    // from_chars takes no "+", people do.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const char* end = text.data() + text.size();
    std::int64_t whole = 0;
    // Integers are tried first because a double would turn 9007199254740993 into 9007199254740992.
    auto [wp, we] = std::from_chars(text.data(), end, whole);
    if (we == std::errc() && wp == end) return whole;
    double real = 0;
    // Takes what the integer pass left over: "1e3" gives 1000, "2.9" gives 2. An integer too big
    // for 64 bits also lands here and is refused by the range check.
    auto [rp, re] = std::from_chars(text.data(), end, real);
    if (re == std::errc() && rp == end) return wholeOf(real);
    return std::nullopt;
}

std::string shortest(double number) {
    if (number == 0) return "0";  // also for -0
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (ec != std::errc()) return {};
    return std::string(buffer, ptr);
}

}  // namespace

std::string FormatArg::toText() const {
    if (const auto* text = std::get_if<std::string>(&_value)) return *text;
    if (const auto* whole = std::get_if<std::int64_t>(&_value)) return std::to_string(*whole);
    return shortest(std::get<double>(_value));
}

std::optional<std::int64_t> FormatArg::toInteger() const {
    if (const auto* text = std::get_if<std::string>(&_value)) return wholeOf(*text);
    if (const auto* whole = std::get_if<std::int64_t>(&_value)) return *whole;
    return wholeOf(std::get<double>(_value));
}

// Falls back to the text form when no whole number fits: "abc" stays "abc", and the real 1e20 is
// written as "1e+20".
std::string FormatArg::toWhole() const {
    if (auto whole = toInteger()) return std::to_string(*whole);
    return toText();
}

std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> args) {
    return formatText(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string formatText(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "%" in last place has no kind character to read, so it is copied like ordinary text.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            out += '%';
            ++i;
        } else if (kind == 's' || kind == 'd') {
            if (next != args.end()) {
                out += kind == 's' ? next->toText() : next->toWhole();
                ++next;
            }
            // Skips the kind character even when no argument was left, so the marker vanishes
            // whole: "%d/%s" with only 3 gives "3/".
            ++i;
        } else {
            out += c;  // not ours: the rest is copied on the next rounds
        }
    }
    return out;
}

}  // namespace rarov
