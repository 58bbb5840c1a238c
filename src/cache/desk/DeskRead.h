// Reads shared by the desk model's sources: repeated card and uin fields into model lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "net/Pb.h"

namespace rarov::cache::detail {

inline Cards readCards(const pb::Message& msg, std::string_view name) { return pb::repeatedInts32(msg, name); }

inline std::vector<std::int64_t> readUins(const pb::Message& msg, std::string_view name) {
    return pb::repeatedInts(msg, name);
}

inline std::optional<int> toInt(std::optional<std::int64_t> v) {
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// A seat id read off the wire.
inline std::optional<SeatId> toSeatId(std::optional<std::int64_t> v) {
    return v ? std::optional<SeatId>(SeatId(static_cast<int>(*v))) : std::nullopt;
}

// A field of a part that may be missing: absent with the part.
inline std::optional<std::int64_t> intOf(const pb::Message* msg, std::string_view name) {
    return msg ? pb::getInt(*msg, name) : std::nullopt;
}

}  // namespace rarov::cache::detail
