// Util: numbers, cards, the host's invite check and the quick-raise options. Text, time and
// mark-up helpers live in UtilText.cpp, UtilTime.cpp and UtilMarkup.cpp.
#include "common/Util.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/GameConstants.h"
#include "platform/Platform.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Fits 64 bits up to n = 19. Callers keep n below that through clampDecimals or the check on
// maxDigits. Zero or a negative n gives 1, since the loop does not run.
constexpr std::uint64_t pow10u(int n) {
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Units from the top; K starts at ten thousand although it divides by one thousand.
struct Unit {
    std::uint64_t threshold;
    std::uint64_t divisor;
    const char* key;
    const char* fallback;
};
// Both formatters take the first entry whose threshold is reached, so the order must stay largest
// first. The K threshold leaves 9,999 as it is and turns 10,000 into ten K.
constexpr Unit kUnits[] = {
    {pow10u(12), pow10u(12), "string014", "T"},
    {pow10u(9), pow10u(9), "string013", "B"},
    {pow10u(6), pow10u(6), "string011", "M"},
    {10'000, 1'000, "string010", "K"},
};

// The letter in the unit table stands in when the text table has no entry for the key.
std::string unitText(const GameTxt& txt, const Unit& unit) { return txt.get(unit.key).value_or(unit.fallback); }

// "12.3" from 123 with one decimal; trailing zeros of the fraction go.
std::string fixedText(std::uint64_t scaled, int decimals) {
    const std::uint64_t p = pow10u(decimals);
    std::string out = std::to_string(scaled / p);
    std::uint64_t frac = scaled % p;
    // With no fraction there is no point either. This also covers decimals = 0, where p is 1 and
    // the remainder is 0.
    if (frac == 0) return out;
    std::string digits = std::to_string(frac);
    // The remainder has lost its leading zeros, so they are put back: 1005 with two decimals
    // leaves 5, which becomes "05" and gives "10.05" instead of "10.5".
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return out + "." + digits;
}

// Decimals beyond six would overflow the integer path and no caller shows them.
int clampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals); }

// Takes the magnitude and the sign apart, so truncation goes toward zero for losses as well:
// -12,399 becomes -12.3K, not -12.4K.
std::string formatWhole(const GameTxt& txt, std::uint64_t a, bool negative, int maxDigits, int decimals) {
    decimals = clampDecimals(decimals);
    std::string body;
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits)
        if (a >= u.threshold) {
            unit = &u;
            break;
        }
    if (!unit) {
        body = std::to_string(a);
    } else {
        // floor(a * 10^d / divisor) without overflowing for any 64-bit amount.
        const std::uint64_t p = pow10u(decimals);
        // 12,345 with one decimal gives 12 * 10 + 345 * 10 / 1000 = 123, shown as 12.3K. The
        // remainder is below 10^12 and p is at most 10^6, so their product stays under 10^18.
        std::uint64_t scaled = (a / unit->divisor) * p + (a % unit->divisor) * p / unit->divisor;
        // The limit counts all shown digits, decimals included, and allows maxDigits + 1 of them.
        // For 1,234,560,000,000,000 with maxDigits 4 and two decimals, scaled is 123456, which
        // reaches 100000 and drops to 12345, shown as 1234.5T. From 20 digits on the power would
        // not fit 64 bits, so nothing is cut.
        const std::uint64_t limit = maxDigits + 1 >= 20 ? UINT64_MAX : pow10u(maxDigits + 1);
        while (scaled >= limit && decimals > 0) {
            scaled /= 10;
            --decimals;
        }
        body = fixedText(scaled, decimals) + unitText(txt, *unit);
    }
    return negative ? "-" + body : body;
}

}  // namespace

Util::Util() {
    // Entry 0 holds 2^31 and entry 31 holds 1, the same order as the bit vectors, so one index
    // serves both.
    for (int i = 0; i < 32; ++i) _data32[i] = std::uint32_t{1} << (31 - i);
}

// ---- Numbers -------------------------------------------------------------------------------------

std::string Util::numberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    // Whole values below 10^15 are exact in a double and fit the 64-bit type, so the cast loses
    // nothing and all their digits are printed.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<std::int64_t>(value));
        return buf;
    }
    // 14 significant digits in fixed notation, then trailing zeros and point dropped.
    const int whole = std::fabs(value) < 1 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    // 12.5 has two whole digits, so it prints with 12 decimals and is trimmed back to "12.5".
    int precision = 14 - whole;
    // For 0.00123 the floored logarithm is -3, so the precision becomes 16: two leading zeros plus
    // 14 significant digits.
    if (std::fabs(value) < 1) {
        // Leading zeros after the point are not significant.
        precision = 14 - static_cast<int>(std::floor(std::log10(std::fabs(value)))) - 1;
    }
    // Values with 15 or more whole digits would ask for a negative count, which printf treats as
    // no precision given and prints six decimals.
    if (precision < 0) precision = 0;
    if (precision > 30) precision = 30;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", precision, value);
    std::string out = buf;
    // Zeros are trimmed only behind a point. Without this check 10^20 would lose its own zeros.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A tiny negative value can print as zeros only and trim down to "-0".
    if (out == "-0") out = "0";
    return out;
}

std::string Util::getFormatNumber(const GameTxt& txt, std::optional<std::int64_t> amount, int maxDigits, int decimals) {
    const std::int64_t v = amount.value_or(0);
    const bool negative = v < 0;
    // Through unsigned so that the lowest 64-bit value has an absolute value too.
    const std::uint64_t a = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return formatWhole(txt, a, negative, maxDigits, decimals);
}

std::string Util::getFormatNumber(const GameTxt& txt, double amount, int maxDigits, int decimals) {
    if (!std::isfinite(amount)) amount = 0;
    // Whole amounts go to the integer overload, which keeps them exact. The bound lies below the
    // largest signed 64-bit value, so the cast is defined. What remains below has a fraction or is
    // very large.
    if (amount == std::trunc(amount) && std::fabs(amount) < 9e18)
        return getFormatNumber(txt, std::optional<std::int64_t>(static_cast<std::int64_t>(amount)), maxDigits,
                               decimals);
    const bool negative = amount < 0;
    double a = std::fabs(amount);
    std::string body;
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits)
        if (a >= static_cast<double>(u.threshold)) {
            unit = &u;
            break;
        }
    if (!unit) {
        // Below ten thousand the decimals argument has no effect: 1234.56 shows as "1234.56" even
        // when one decimal is asked for.
        body = numberText(a);
    } else {
        decimals = clampDecimals(decimals);
        double scaled = std::floor(a / static_cast<double>(unit->divisor) * static_cast<double>(pow10u(decimals)));
        const double limit = std::pow(10.0, maxDigits + 1);
        while (scaled >= limit && decimals > 0) {
            scaled = std::floor(scaled / 10);
            --decimals;
        }
        // The bound lies just under 2^64. A larger value must not be cast to the unsigned type, so
        // it is formatted as a double instead.
        if (scaled < 1.8e19)
            body = fixedText(static_cast<std::uint64_t>(scaled), decimals);
        else
            body = numberText(scaled / static_cast<double>(pow10u(decimals)));
        body += unitText(txt, *unit);
    }
    return negative ? "-" + body : body;
}

std::string Util::getFormatNumber(std::optional<std::int64_t> amount, int maxDigits, int decimals) {
    // The table is dereferenced without a check, so the live runtime must already have its text
    // table. The other overloads without a table parameter depend on their runtime tables in the
    // same way.
    return getFormatNumber(*Runtime::current().gameTxt, amount, maxDigits, decimals);
}

std::string Util::getFormatNumber(double amount, int maxDigits, int decimals) {
    return getFormatNumber(*Runtime::current().gameTxt, amount, maxDigits, decimals);
}

Util::DotNumber Util::getDotNumber(double value, int decimals) {
    decimals = clampDecimals(decimals);
    const double p = static_cast<double>(pow10u(decimals));
    // Rounds the magnitude half up, so 0.125 and -0.125 with two decimals both give 13 here; the
    // sign returns only in the text.
    const double rounded = std::floor(std::fabs(value) * p + 0.5);
    DotNumber out;
    out.value = rounded / p;
    // NaN and infinity fail this comparison too and take the numberText branch, which answers "0".
    if (rounded < 1.8e19) {
        const auto scaled = static_cast<std::uint64_t>(rounded);
        const std::uint64_t ip = pow10u(decimals);
        out.text = std::to_string(scaled / ip);
        // Unlike fixedText, trailing zeros stay: 12.5 with two decimals gives "12.50". A zero
        // fraction is dropped whole, so 12 gives "12".
        if (scaled % ip != 0) {
            std::string digits = std::to_string(scaled % ip);
            digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
            out.text += "." + digits;
        }
    } else {
        out.text = numberText(out.value);
    }
    // A negative value keeps its sign even when it rounds to 0: "-0" still tells a loss.
    if (value < 0) out.text.insert(0, "-");
    return out;
}

// With n = 3 the step is 100 and 1250 becomes 1300. Halves go upward for negatives too, so -1250
// becomes -1200.
double Util::roundOff(double value, int n) {
    if (n > 0) {
        const double step = std::pow(10.0, n - 1);
        return std::floor(value / step + 0.5) * step;
    }
    if (n < 0) {
        const double scale = std::pow(10.0, -n);
        return std::floor(value * scale + 0.5) / scale;
    }
    return value;
}

// Here n is the number of decimals kept, so its sign runs opposite to roundOff: 2 here does what
// -2 does there.
double Util::keepDecimalRoundOff(double value, int n) {
    const double scale = std::pow(10.0, n);
    return std::floor(value * scale + 0.5) / scale;
}

// The rounding is done by printf on the stored binary value, then the text is read back. 1.005 is
// stored slightly below itself and so gives 1. The buffer holds even the largest double, which has
// 309 whole digits.
double Util::fix2point(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return std::strtod(buf, nullptr);
}

double Util::getIntPart(double value) { return std::trunc(value); }

double Util::getRealValue(std::optional<double> value) { return value.value_or(0); }

std::string Util::matchStr(std::int64_t number, std::string_view separator) {
    std::string digits = std::to_string(number);
    if (number < 1000) return digits;
    std::string out;
    // The first group takes what is left over by threes, or a full three when nothing is: 1234567
    // starts with "1" and goes on with "234" and "567". An empty first group would put a separator
    // in front.
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) {
        out.append(separator);
        out.append(digits, i, 3);
    }
    return out;
}

int Util::getLaGanFudu(double bigBlind) {
    if (bigBlind <= 20) return 1;
    if (bigBlind <= 200) return 10;
    return 1;
}

// Red rises while green is full, then green falls while red is full: p = 0.25 gives (127, 255, 0),
// 0.5 gives yellow, 0.75 gives (255, 127, 0).
eng::Color3B Util::getGradualValue(double p) {
    auto component = [](double c) -> std::uint8_t {
        // Written as a negation so that NaN lands here as well. Converting an out-of-range double
        // to a byte is undefined, so a p outside 0..1 has to be clamped first.
        if (!(c > 0)) return 0;
        if (c >= 255) return 255;
        return static_cast<std::uint8_t>(c);
    };
    if (p <= 0.5) return {component(2 * p * 255), 255, 0};
    return {255, component((1 - p) * 2 * 255), 0};
}

double Util::getLong(eng::Vec2 a, eng::Vec2 b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double Util::getAngle(eng::Vec2 a, eng::Vec2 b) {
    // Also answers two equal points with 0.
    if (a.y == b.y) return a.x <= b.x ? 0 : 180;
    if (a.x == b.x) return a.y > b.y ? 90 : 270;
    // The y difference is taken as a minus b, so with y pointing up the angle turns clockwise: a b
    // equally far right and below gives 45.
    const double rad = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(b.x) - a.x);
    return rad * 180 / std::acos(-1.0);
}

// Keeps only the low 32 bits. 5 sets entries 29 and 31; -1 sets all 32.
std::vector<int> Util::int2binary(std::int64_t value) const {
    const auto word = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
    std::vector<int> bits(32);
    for (int i = 0; i < 32; ++i) bits[i] = (word & _data32[i]) ? 1 : 0;
    return bits;
}

// Positions count from the top, so a vector holding a single 1 means 2^31. The sum is 64 bits wide
// and never negative: the bits of -1 come back as 4294967295. Entries other than 1 count as 0, and
// those past the 32nd are ignored.
std::int64_t Util::binary2int(const std::vector<int>& bits) const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < bits.size() && i < _data32.size(); ++i)
        if (bits[i] == 1) sum += _data32[i];
    return sum;
}

// 12 and 10 give 8. Since binary2int builds the result, it is the unsigned reading of the low 32
// bits.
std::int64_t Util::binaryAnd(std::int64_t a, std::int64_t b) const {
    const std::vector<int> x = int2binary(a);
    const std::vector<int> y = int2binary(b);
    std::vector<int> both(32);
    for (int i = 0; i < 32; ++i) both[i] = (x[i] == 1 && y[i] == 1) ? 1 : 0;
    return binary2int(both);
}

// ---- Cards and the host ----------------------------------------------------------------------------

namespace {

// Indexed by the card value modulo 4, as are the suit words below, so both arrays must keep the
// same suit order.
constexpr const char* kSuitLetters[] = {"r", "h", "m", "f"};
constexpr const char* kSuitWords[] = {"红桃", "黑桃", "梅花", "方块"};

// Rank 1 (ace) to 13 of a card value, the ace also for 0..3.
std::optional<std::pair<int, int>> rankAndSuit(std::optional<int> value) {
    if (!value || *value < 0 || *value > 55) return std::nullopt;
    // Four consecutive values share a rank: 47 gives 47 / 4 + 1 = 12, the queen, with suit index
    // 3. 52 to 55 come out as 14, which the next line folds onto the ace.
    int rank = *value / 4 + 1;
    if (rank == 14) rank = 1;
    return std::pair{rank, *value % 4};
}

}  // namespace

std::optional<std::string> Util::getCardKey(std::optional<int> value, int pokerStyle) {
    auto card = rankAndSuit(value);
    if (!card) return std::nullopt;
    char rank[3];
    // The rank is at most 13, so two digits and the terminator fill the buffer exactly. Value 47
    // gives "poker_f12", and a style other than the default appends its number.
    std::snprintf(rank, sizeof rank, "%02d", card->first);
    std::string key = std::string("poker_") + kSuitLetters[card->second] + rank;
    if (pokerStyle != GC::GAME_POKER_STYLE::DEFAULT) key += "_" + std::to_string(pokerStyle);
    return key;
}

std::optional<std::string> Util::getCardFileName(const GameRes& res, std::optional<int> value, int pokerStyle) {
    auto key = getCardKey(value, pokerStyle);
    if (!key) return std::nullopt;
    return res.get(*key);
}

std::optional<std::string> Util::getCardFileName(std::optional<int> value, int pokerStyle) {
    return getCardFileName(*Runtime::current().gameRes, value, pokerStyle);
}

std::optional<std::string> Util::getCardDescription(std::optional<int> value) {
    auto card = rankAndSuit(value);
    if (!card) return std::nullopt;
    // The empty first entry lets the rank, which starts at 1, serve as the index.
    static constexpr const char* kRanks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return std::string(kSuitWords[card->second]) + kRanks[card->first];
}

bool Util::judgeInviteCode(int vokMethod, std::string_view hostInviteCode, std::string_view inviteCode) {
    // Under any other method the codes are not compared, so differing ones pass.
    return !(vokMethod == GC::METHOD_ENTER_DESK && hostInviteCode != inviteCode);
}

bool Util::judgeInviteCode(Platform& platform, std::string_view inviteCode) {
    return judgeInviteCode(platform.getVokMethod(), platform.getVokInviteCode(), inviteCode);
}

bool Util::judgeInviteCode(std::string_view inviteCode) {
    return judgeInviteCode(*Runtime::current().host.platform, inviteCode);
}

std::string Util::filterEmoji(std::string_view text) {
    return filterEmoji(text, Runtime::current().zt.device.platform);
}

// ---- Custom bets -----------------------------------------------------------------------------------

const std::array<Util::CustomBetOption, 9>& Util::customBetOptions() {
    namespace V = GC::CUSTOM_ADD_BET_VALUE;
    // The position is part of the contract: panel option n is entry n - 1, and the label and value
    // lists are filled in this same order. Moving an entry renumbers the options for callers. The
    // array is built on first use and lives on, so the returned reference stays valid.
    static const std::array<CustomBetOption, 9> options = {{
        {"custom_one_in_two_pot", "custom_one_in_two_pot_1", V::ONE_OF_TWO},
        {"custom_min_add", "custom_min_add_1", V::MIN_BET},
        {"custom_allin", "custom_allin_1", V::ALLIN},
        {"custom_one_of_three_pot", "custom_one_of_three_pot_1", V::ONE_OF_THREE},
        {"custom_two_in_three_pot", "custom_two_in_three_pot_1", V::TWO_OF_THREE},
        {"custom_three_of_four_pot", "custom_three_of_four_pot_1", V::THREE_OF_FOUR},
        {"custom_one_times_pot", "custom_one_times_pot_1", V::ONE_TIMES},
        {"custom_one_point_five_pot", "custom_one_point_five_pot_1", V::ONE_POINT_FIVE_TIMES},
        {"custom_slider", "custom_slider_1", V::SLIDER},
    }};
    return options;
}

const std::array<Util::DefaultBetButton, 4>& Util::defaultBetButtons() {
    namespace V = GC::CUSTOM_ADD_BET_VALUE;
    // Button n is entry n - 1, both in the name list and in getDefaultCustomAddBetValue, so the
    // order must be kept here too.
    static const std::array<DefaultBetButton, 4> buttons = {{
        {"bet_one_in_three_pot", V::ONE_OF_THREE},
        {"bet_one_in_two_pot", V::ONE_OF_TWO},
        {"bet_two_in_three_pot", V::TWO_OF_THREE},
        {"bet_one_pot", V::ONE_TIMES},
    }};
    return buttons;
}

std::string Util::get_bet_panel_layout_name_list(const GameTxt& txt, int option) {
    if (option < 1 || option > static_cast<int>(customBetOptions().size())) return {};
    return txt.get(customBetOptions()[option - 1].panelName).value_or("");
}

std::vector<std::string> Util::get_add_bet_name_list(const GameTxt& txt) {
    std::vector<std::string> names;
    // A missing label is added as an empty text, not skipped, so each index still matches
    // get_bet_panel_layout_value_list.
    for (const CustomBetOption& o : customBetOptions()) names.push_back(txt.get(o.buttonName).value_or(""));
    return names;
}

std::vector<std::string> Util::get_bet_panel_layout_value_list() {
    std::vector<std::string> values;
    for (const CustomBetOption& o : customBetOptions()) values.emplace_back(o.value);
    return values;
}

std::string Util::getCustomBetStringByValue(const GameTxt& txt, std::string_view value) {
    // The known options are tried first, so the slider's own value yields its label and does not
    // fall through to the percentage case.
    for (const CustomBetOption& o : customBetOptions())
        if (value == o.value) return txt.get(o.buttonName).value_or("");
    if (value == GC::CUSTOM_ADD_BET_VALUE::DEFAULT) return std::string(value);
    // A typed "35" becomes "35" plus the suffix text, or stays "35" when the table lacks the
    // suffix.
    return std::string(value) + txt.get("custom_slider_str").value_or("");
}

std::string Util::getCustomBetStringByValue(std::string_view value) {
    return getCustomBetStringByValue(*Runtime::current().gameTxt, value);
}

std::vector<std::string> Util::getDefaultCustomAddBetNameList(const GameTxt& txt) {
    std::vector<std::string> names;
    for (const DefaultBetButton& b : defaultBetButtons()) names.push_back(txt.get(b.name).value_or(""));
    return names;
}

std::string Util::getDefaultCustomAddBetValue(int button) {
    // Checked before the subtraction below, so 0 or a negative number cannot become an index.
    if (button < 1 || button > static_cast<int>(defaultBetButtons().size())) return GC::CUSTOM_ADD_BET_VALUE::DEFAULT;
    return defaultBetButtons()[button - 1].value;
}

bool Util::checkCustomInputString(const std::optional<std::string>& text) {
    if (!text || text->empty()) return false;
    // Signs, points and blanks are refused, while leading zeros and any length pass, so an
    // accepted text may still be too large for an integer type.
    for (char c : *text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace rarov
