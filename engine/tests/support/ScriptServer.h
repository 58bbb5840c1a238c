// A loopback server for tests: a python3 script run as a child process that binds 127.0.0.1 on a
// port of its own choosing, prints the port on its first line, and exits when its stdin closes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace eng::test {

class ScriptServer {
public:
    ScriptServer() = default;
    ~ScriptServer() { stop(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // Runs `python3 -c script args...`; false with a reason when it did not report a port in 5 s.
    bool start(const char* script, const std::vector<std::string>& args, std::string& error);
    void stop();
    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _port = 0;
};

}  // namespace eng::test
