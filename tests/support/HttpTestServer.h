// A loopback HTTP server for tests, run as a python3 child process on 127.0.0.1 with a port of
// its own choosing. It logs every request path as it arrives, so tests can count fetches, and
// serves:
//   /file/<any>        200, the body "body of /file/<any>"
//   /static/<name>     the file <root>/static/<name>, or 404
//   /tree/<path>       the file <root>/tree/<path>, sub-folders included, or 404
//   /endless/<any>     200 with a chunked body that never ends
//   /huge/<any>        200 announcing 1 TiB, its body never ending
//   /empty             200 with an empty body
//   /status/<code>     that status with a short body
//   /slow/<ms>/<any>   200 after <ms> milliseconds
//   /hold/<id>         200 once release(id) or releaseAll() was called (at most 20 s)
// It exits when the test process closes its stdin, and after 120 s in any case.
#pragma once

#include <filesystem>
#include <string>

#include "support/ScriptServer.h"

namespace rarov::test {

class HttpTestServer {
public:
    explicit HttpTestServer(std::filesystem::path root);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // False with a reason when python3 or the socket is not available.
    bool start(std::string& error);
    void stop();

    std::string url(const std::string& path) const;
    // Requests that arrived for exactly this path (query included).
    int hits(const std::string& path) const;
    // Requests that arrived, any path.
    int totalHits() const;
    void release(const std::string& id) const;
    void releaseAll() const;
    // The first `times` requests of exactly this path (query included) are answered with
    // `status` before the route serves it.
    void failFirst(const std::string& path, int times, int status = 404) const;
    // Files served under /static/.
    std::filesystem::path staticDir() const { return _root / "static"; }
    // Files served under /tree/.
    std::filesystem::path treeDir() const { return _root / "tree"; }

private:
    std::filesystem::path _root;
    eng::test::ScriptServer _server;
};

}  // namespace rarov::test
