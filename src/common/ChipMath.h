// Arithmetic on chip amounts (stacks, bets, blinds, pots) that the server sends. A server may send
// anything a 64-bit field holds, and the table writes amounts with Util::getFormatNumber, whose
// widest form is four digits before the T unit. So every amount the table computes or shows is held
// within ±kMax ("9999.9T"): sums, differences and products are exact inside that range and stop at
// its end outside it, never wrapping. The first amount held for a use logs one warning per load of
// the module, so a server that keeps sending it does not flood the log.
#pragma once

#include <cstdint>
#include <string_view>

namespace rarov::chips {

// 9,999,999,999,999,999 shows as "9999.9T"; one chip more needs a fifth digit before the T.
inline constexpr std::int64_t kMax = 9'999'999'999'999'999;

// `use` names what the amount is for in the log line ("the action panel", "a bet stack").

// `v` within -kMax..kMax: a difference or a result that may be a loss.
std::int64_t held(std::int64_t v, std::string_view use);
// `v` within 0..kMax: a stack, bet, blind or pot, none of which can be below 0.
std::int64_t amount(std::int64_t v, std::string_view use);

// Within -kMax..kMax.
std::int64_t add(std::int64_t a, std::int64_t b, std::string_view use);
std::int64_t sub(std::int64_t a, std::int64_t b, std::string_view use);
std::int64_t mul(std::int64_t a, std::int64_t b, std::string_view use);
// A share of an amount (a pot fraction, a rate) as whole chips, rounded down or up, within
// -kMax..kMax; not a number counts as 0.
std::int64_t floorOf(double v, std::string_view use);
std::int64_t ceilOf(double v, std::string_view use);

// What a tournament rebuy or add-on costs the player, the one price the purchase window shows and
// tests and the server charges: `base` (`rebuy_gold` or `addon_gold`) plus the service on it,
// floor(base x `service_rate` / 100). A base of 0 or less is free and stays as it is.
std::int64_t purchasePrice(std::int64_t base, double serviceRatePercent);

}  // namespace rarov::chips
