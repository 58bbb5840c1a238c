// The reply a box decodes to, for tests that read what a server sent.
#pragma once

#include <optional>
#include <variant>

#include "net/NetSerializer.h"

namespace rarov::test {

// None when the box is dropped (a bad signature, no message).
inline std::optional<NetReply> decodedReply(NetSerializer& serializer, const Box& box) {
    auto received = serializer.unpackBox(box);
    const NetReply* reply = received ? std::get_if<NetReply>(&*received) : nullptr;
    return reply ? std::optional<NetReply>(*reply) : std::nullopt;
}

}  // namespace rarov::test
