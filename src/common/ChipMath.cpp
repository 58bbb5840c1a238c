/*
 * Does chip arithmetic in signed 64-bit integers and pulls results back to a fixed range. The
 * integer operators go through checked(), which catches 64-bit overflow before within() clamps,
 * while doubles go through whole(), which compares before it converts. A value that has to be
 * replaced passes through report(), whose only state is the chipsHeld set in the Runtime.
 */
#include "common/ChipMath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/Util.h"
#include "framework/log/Log.h"
#include "runtime/Runtime.h"

namespace rarov::chips {

namespace {

constexpr const char* TAG = "ChipMath";

std::string text(std::int64_t v) { return std::to_string(v); }

// Logs the first amount held for `use` in this load; later ones are held quietly. `what` writes
// the amount, and runs only when there is a line to write.
template <class What>
std::int64_t report(std::string_view use, What&& what, std::int64_t to) {
    // With no Runtime there is nowhere to remember the use, so the amount is held without a line.
    Runtime* rt = Runtime::peek();
    if (!rt) return to;
    auto& seen = rt->helpers.chipsHeld;
    if (seen.find(use) != seen.end()) return to;
    seen.emplace(use);
    logw(std::string(use) + ": " + what() + " is beyond the chips the table shows (" + text(-kMax) + " to " +
             text(kMax) + "); held at " + text(to) + ", and later amounts here are held without a line",
         TAG);
    return to;
}

template <class What>
std::int64_t within(std::int64_t v, std::int64_t low, std::string_view use, What&& what) {
    // std::clamp needs low <= high; callers pass 0 or -kMax, both below kMax.
    const std::int64_t to = std::clamp(v, low, kMax);
    return to == v ? v : report(use, what, to);
}

// A result that does not fit 64 bits lies beyond the end its sign names.
template <class What>
std::int64_t overflowed(bool negative, std::string_view use, What&& what) {
    return report(use, what, negative ? -kMax : kMax);
}

std::int64_t whole(double v, std::string_view use) {
    // NaN fails both comparisons below and would reach the integer conversion, which is undefined
    // for it.
    if (std::isnan(v)) return 0;
    auto what = [v] { return Util::numberText(v); };
    // Compared as doubles: one beyond the 64-bit range must not be converted.
    if (v > static_cast<double>(kMax)) return overflowed(false, use, what);
    if (v < -static_cast<double>(kMax)) return overflowed(true, use, what);
    return static_cast<std::int64_t>(v);
}

template <class Op>
std::int64_t checked(std::int64_t a, std::int64_t b, std::string_view use, const char* sign, bool negative, Op op) {
    auto what = [a, b, sign] { return text(a) + sign + text(b); };
    std::int64_t r = 0;
    // After an overflow r holds a wrapped value, so the end is chosen by `negative` alone.
    if (op(a, b, &r)) return overflowed(negative, use, what);
    return within(r, -kMax, use, what);
}

}  // namespace

std::int64_t held(std::int64_t v, std::string_view use) {
    return within(v, -kMax, use, [v] { return text(v); });
}

std::int64_t amount(std::int64_t v, std::string_view use) {
    return within(v, 0, use, [v] { return text(v); });
}

std::int64_t add(std::int64_t a, std::int64_t b, std::string_view use) {
    // A sum overflows only when both operands have the same sign, so the sign of a is enough.
    return checked(a, b, use, " + ", a < 0,
                   [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_add_overflow(x, y, r); });
}

std::int64_t sub(std::int64_t a, std::int64_t b, std::string_view use) {
    // A difference overflows only when the signs differ, so the result lies on the side of a.
    return checked(a, b, use, " - ", a < 0,
                   [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_sub_overflow(x, y, r); });
}

std::int64_t mul(std::int64_t a, std::int64_t b, std::string_view use) {
    // An overflowing product has no zero operand, so unlike signs mean it lies below the range.
    return checked(a, b, use, " x ", (a < 0) != (b < 0),
                   [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_mul_overflow(x, y, r); });
}

std::int64_t floorOf(double v, std::string_view use) { return whole(std::floor(v), use); }

std::int64_t ceilOf(double v, std::string_view use) { return whole(std::ceil(v), use); }

std::int64_t purchasePrice(std::int64_t base, double serviceRatePercent) {
    constexpr std::string_view use = "a tournament purchase";
    const std::int64_t price = held(base, use);
    if (price <= 0) return price;
    // A base of 1005 at 10 percent gives 100.5, floored to 100, so the price is 1105.
    return add(price, floorOf(static_cast<double>(price) * serviceRatePercent / 100, use), use);
}

}  // namespace rarov::chips
