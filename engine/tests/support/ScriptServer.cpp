/*
 * Starts a python3 child with pipes on its stdin and stdout, and waits for the port number on its
 * first output line. The stdin pipe stays open as long as the server should run, while the stdout
 * pipe is closed once the port is read. stop() closes stdin, sends SIGTERM and reaps the child.
 */
#include "support/ScriptServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace eng::test {

bool ScriptServer::start(const char* script, const std::vector<std::string>& args, std::string& error) {
    int in[2], out[2];
    if (pipe(in) != 0) {
        error = "pipe failed";
        return false;
    }
    if (pipe(out) != 0) {
        close(in[0]), close(in[1]);
        error = "pipe failed";
        return false;
    }
    std::vector<const char*> argv = {"python3", "-c", script};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    _pid = fork();
    if (_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must drop its copy of the write end, or its own stdin would not reach EOF when
        // the parent closes it.
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    _stdin = in[1];
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits in slices of 100 ms so the deadline is checked even if the child stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // Empty or non-numeric output gives 0, which counts as a failed start.
    _port = std::atoi(line.c_str());
    if (_port <= 0) {
        error = "python3 test server did not start";
        stop();
    }
    return _port > 0;
}

void ScriptServer::stop() {
    if (_stdin >= 0) close(_stdin);  // the server exits on EOF
    _stdin = -1;
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    _pid = -1;
}

}  // namespace eng::test
