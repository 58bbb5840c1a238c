#include "Bots.h"

#include <algorithm>
#include <array>

#include "HandEvaluator.h"
#include "PokerTable.h"

namespace rarov::testserver {

namespace {
constexpr std::array<std::pair<std::string_view, BotStyle>, 5> kStyles = {{
    {"passive", BotStyle::Passive},
    {"aggressive", BotStyle::Aggressive},
    {"random", BotStyle::Random},
    {"allin", BotStyle::AllIn},
    {"mixed", BotStyle::Mixed},
}};
}  // namespace

std::optional<BotStyle> botStyleFromName(std::string_view name) {
    for (const auto& [n, s] : kStyles)
        if (n == name) return s;
    return std::nullopt;
}

const char* botStyleName(BotStyle style) {
    for (const auto& [n, s] : kStyles)
        if (s == style) return n.data();
    return "?";
}

double uniform01(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

std::uint64_t below(std::mt19937_64& rng, std::uint64_t n) {
    if (n <= 1) return 0;
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % n);
    for (;;) {
        const std::uint64_t v = rng();
        if (v < limit) return v % n;
    }
}

namespace {

// Two cards before the flop.
double startingStrength(int first, int second) {
    const int a = card::rankOf(first), b = card::rankOf(second);
    const int hi = std::max(a, b), lo = std::min(a, b);
    double s = a == b ? 0.5 + (hi - 2) / 24.0 : (hi + lo - 8) / 36.0;
    if (card::suitOf(first) == card::suitOf(second)) s += 0.05;
    if (hi - lo == 1) s += 0.03;
    return s;
}

}  // namespace

double handStrength(Variant variant, const std::vector<int>& hole, const std::vector<int>& board) {
    if (hole.size() < 2) return 0;
    if (board.empty()) {
        // Omaha plays two of its four: the best pair of them, a little less for the wider field.
        double s = 0;
        for (std::size_t i = 0; i < hole.size(); ++i)
            for (std::size_t j = i + 1; j < hole.size(); ++j) s = std::max(s, startingStrength(hole[i], hole[j]));
        if (hole.size() > 2) s -= 0.05;
        return std::clamp(s, 0.0, 1.0);
    }
    const HandValue v = bestHand(variant, hole, board);
    static constexpr double kByCategory[] = {0.12, 0.35, 0.6, 0.7, 0.8, 0.85, 0.92, 0.97, 0.99, 1.0};
    double s = kByCategory[static_cast<int>(v.category)];
    // A pair or high card made only by the board is worth little.
    if (v.category <= HandCategory::Pair) {
        const bool usesHole = std::any_of(v.best.begin(), v.best.begin() + std::min<std::size_t>(2, v.best.size()),
                                          [&](int c) { return std::find(hole.begin(), hole.end(), c) != hole.end(); });
        if (!usesHole) s -= 0.1;
        s += (card::rankOf(v.best.front()) - 2) / 120.0;
    }
    return std::clamp(s, 0.0, 1.0);
}

BotStyle pickStyle(BotStyle style, std::mt19937_64& rng) {
    if (style != BotStyle::Mixed) return style;
    // Few calling stations, or nearly every hand would go to a showdown.
    static constexpr BotStyle kMix[] = {
        BotStyle::Passive, BotStyle::Aggressive, BotStyle::Aggressive, BotStyle::Aggressive, BotStyle::Aggressive,
        BotStyle::Random,  BotStyle::Random,     BotStyle::Random,     BotStyle::AllIn,      BotStyle::AllIn};
    return kMix[below(rng, std::size(kMix))];
}

std::optional<std::int64_t> botDecide(BotStyle style, const BotView& v, std::mt19937_64& rng) {
    const double s = handStrength(v.variant, v.hole, v.board);
    const double u = uniform01(rng);
    const bool free = v.toCall == 0;
    const std::int64_t call = v.toCall;
    // As much as may go in now: the whole stack, or the pot limit below it.
    const std::int64_t allIn = std::min(v.stack, v.maxRaiseTo - v.roundBet);
    // A raise to a round total, as chips to put in now; the most allowed when it reaches that far.
    auto raiseTo = [&](std::int64_t total) -> std::int64_t {
        const std::int64_t chips = std::max(total, v.minRaiseTo) - v.roundBet;
        return std::min(chips, allIn);
    };
    const bool canRaise = v.mayRaise && v.stack > call;
    const std::int64_t potRaise = v.currentBet + v.pot + call;
    // A bigger share of the stack to call asks for a better hand; a cheap call is always made.
    auto callOrFold = [&](double need) -> std::optional<std::int64_t> {
        if (free) return 0;
        const double pressure =
            static_cast<double>(call) / static_cast<double>(std::max<std::int64_t>(1, v.stack + v.roundBet));
        if (s >= need + 0.5 * pressure || call * 8 <= v.pot) return call;
        return std::nullopt;
    };
    switch (style) {
    case BotStyle::Passive:
        // Checks or calls, whatever it holds.
        return call;
    case BotStyle::Aggressive:
        if (canRaise && (s > 0.55 || u < 0.12)) {
            if (s > 0.85 && u < 0.4) return allIn;
            return raiseTo(v.minRaiseTo + static_cast<std::int64_t>((potRaise - v.minRaiseTo) * uniform01(rng)));
        }
        return callOrFold(u < 0.2 ? 0.15 : 0.35);
    case BotStyle::AllIn:
        if ((s > 0.65 || u < 0.06) && (canRaise || v.stack <= call)) return allIn;
        return callOrFold(0.35);
    case BotStyle::Random: {
        // Out of ten: fold 2, check or call 4, a minimum raise 2, a pot raise 1, all in 1.
        const std::uint64_t pick = below(rng, 10);
        if (pick < 2 && !free) return std::nullopt;
        if (pick >= 6 && pick < 8 && canRaise) return raiseTo(v.minRaiseTo);
        if (pick == 8 && canRaise) return raiseTo(potRaise);
        if (pick == 9 && (canRaise || v.stack <= call)) return allIn;
        return call;
    }
    case BotStyle::Mixed: break;
    }
    return callOrFold(0.25);
}

BotView botViewOf(const PokerTable& table, int seat) {
    const auto& st = table.seat(seat);
    BotView v;
    v.hole = st.cards;
    v.board = table.board();
    v.toCall = table.toCall(seat);
    v.stack = st.stack;
    v.roundBet = st.roundBet;
    v.currentBet = table.currentBet();
    v.minRaiseTo = table.minRaiseTo();
    v.maxRaiseTo = table.maxRaiseTo(seat);
    v.pot = table.totalOnTable();
    v.mayRaise = table.mayRaise(seat);
    v.variant = table.config().variant;
    return v;
}

}  // namespace rarov::testserver
