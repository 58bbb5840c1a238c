// What outlives a rebuild of the module's runtime: the memory timer, the hot-update mark and the
// server connection.
#pragma once

#include <memory>
#include <optional>

#include "eng/Node.h"

namespace rarov {

class TcpClient;

struct ProcessState {
    // The 30-second memory line; one per process.
    std::optional<eng::TimerId> SCHEDULER_COLLECT;
    // Set once a hot update has been installed in this process.
    bool ALREADY_HOTUPADED = false;
    // The server connection: a rebuilt runtime takes it over as it is.
    std::shared_ptr<TcpClient> tcpClient;

    // The process's TCP client, made on first use.
    std::shared_ptr<TcpClient> client();

    static ProcessState& get();
    // Back to a fresh process (tests), cancelling the timer.
    static void reset();
};

}  // namespace rarov
