/*
 * Turns the command list into a constant array and finds its rows by number or by name through two
 * hash maps, each built on first use. The maps hold pointers into the array, which lives as long
 * as the program, so results stay valid and need no freeing.
 */
#include "common/CMD.h"

#include <unordered_map>

namespace rarov::CMD {

namespace {
#define RAROV_CMD_ROW(name, number, use) Row{#name, number, Use::use},
constexpr Row kRows[] = {RAROV_CMD_LIST(RAROV_CMD_ROW)};
#undef RAROV_CMD_ROW

// Built once; every box the link logs looks its number up.
const std::unordered_map<int, const Row*>& byNumber() {
    static const auto map = [] {
        std::unordered_map<int, const Row*> m;
        // `emplace` keeps the first entry for a key, so a repeated number would hide the later row
        // from `find`, though `rows()` would still list it.
        for (const Row& r : kRows) m.emplace(r.number, &r);
        return m;
    }();
    return map;
}

const std::unordered_map<std::string_view, const Row*>& byText() {
    static const auto map = [] {
        std::unordered_map<std::string_view, const Row*> m;
        for (const Row& r : kRows) m.emplace(r.name, &r);
        return m;
    }();
    return map;
}
}  // namespace

std::span<const Row> rows() { return kRows; }

const Row* find(int number) {
    auto it = byNumber().find(number);
    return it == byNumber().end() ? nullptr : it->second;
}

const Row* byName(std::string_view name) {
    auto it = byText().find(name);
    return it == byText().end() ? nullptr : it->second;
}

const char* useName(Use use) {
    switch (use) {
    case Use::Request: return "request";
    case Use::Push: return "push";
    case Use::Both: return "both";
    case Use::None: return "none";
    }
    // Reached when a `Use` holds a value outside the four enumerators, for example after a cast.
    return "";
}

}  // namespace rarov::CMD
