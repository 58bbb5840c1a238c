// The build's checks of the event signatures: every id has one, and `eventCarries` answers from
// them at compile time (the push table uses it).
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace rarov {

namespace event_detail {

template <std::size_t... I>
constexpr bool allIdsHaveSignatures(std::index_sequence<I...>) {
    return (HasEventSig<static_cast<int>(I) + 1> && ...);
}
static_assert(allIdsHaveSignatures(std::make_index_sequence<ET::kIdCount>()),
              "an event id has no signature in common/EventTypes.h");

template <class T, std::size_t... I>
constexpr std::array<bool, sizeof...(I) + 1> carriesTable(std::index_sequence<I...>) {
    return {false, std::is_same_v<EventArgsOf<static_cast<int>(I) + 1>, T>...};
}

}  // namespace event_detail

template <class T>
constexpr bool eventCarries(int id) {
    constexpr auto table = event_detail::carriesTable<T>(std::make_index_sequence<ET::kIdCount>());
    return id >= 1 && id <= ET::kIdCount && table[static_cast<std::size_t>(id)];
}

}  // namespace rarov
