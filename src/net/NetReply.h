// What every request callback and every pushed event receives.
#pragma once

#include <optional>

#include "net/Pb.h"

namespace rarov {

struct NetReply {
    // The box's command number; absent in the reply made for a time-out or a send error.
    std::optional<int> cmd;
    // 0 on success; otherwise the server's code, or NET_WORK_ERROR::TIMEOUT.
    int ret = 0;
    // The decoded response message; only when ret is 0 and the envelope's body was not empty.
    // Handlers must cope with its absence.
    pb::MessagePtr model;
};

}  // namespace rarov
