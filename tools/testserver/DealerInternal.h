// What the dealer's parts share and nothing else includes: the constants of the dealer's table,
// reading a request body, and the rules' helpers of DealerRules.cpp.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PokerTable.h"

namespace rarov::testserver::dealer {

inline constexpr std::int64_t kFirstBotUin = 30000001;
inline constexpr std::int64_t kBotGold = 50000;
inline constexpr std::int64_t kRoomClock = 7200;
inline constexpr const char* kBotNames[] = {"Rina", "Bima", "Sari", "Joko", "Ayu",
                                            "Dewi", "Eko",  "Lina", "Tono", "Wati"};

// A whole number of a request body (a number, a flag or digits); `fallback` when it has none.
inline std::int64_t whole(const nlohmann::json& body, const char* key, std::int64_t fallback = 0) {
    if (!body.is_object() || !body.contains(key)) return fallback;
    const nlohmann::json& v = body[key];
    if (v.is_number()) return v.get<std::int64_t>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
        }
    }
    return fallback;
}

// The dealer's return code of the table's refusal.
int codeOf(PokerTable::Refusal r);
// The deck of one hand: the seed and the hand's number alone decide it.
std::vector<int> deckFor(std::uint64_t seed, int hand);

}  // namespace rarov::testserver::dealer
