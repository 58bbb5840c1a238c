// What outlives a rebuild of the module's runtime: the memory timer, the hot-update mark, the
// installed resource list's MD5, the server connection and the log level a host chose.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "eng/Node.h"

namespace rarov {

class TcpClient;

struct ProcessState {
    // The 30-second memory line; one per process.
    std::optional<eng::TimerId> SCHEDULER_COLLECT;
    // Set once a hot update has been installed in this process.
    bool ALREADY_HOTUPADED = false;
    // MD5 of the installed resource list, sent with every login as `res_md5`. A rebuilt load logs
    // in before its own start-up has read the list again, so the value the update left must last.
    std::string STRING_UPDATE_FILE_MD5;
    // The server connection: a rebuilt runtime takes it over as it is (the link makes it on
    // first use, `processTcpClient()`).
    std::shared_ptr<TcpClient> tcpClient;
    // The level every load's log starts at (Log::ERROR to Log::DEBUG), as a host chose it for the
    // process (the desktop build's --log-level); none: the build's own start level.
    std::optional<int> logLevel;

    static ProcessState& get();
    // Back to a fresh process (tests), cancelling the timer.
    static void reset();
};

}  // namespace rarov
