// Listening on loopback, the one way the test server's sockets (the game link and the voice
// clips' HTTP side) open: only a loopback address is taken, so a test server is never reachable
// from another machine.
#pragma once

#include <asio.hpp>
#include <string>

#include "eng/ErrorOr.h"

namespace rarov::testserver {

// Opens, binds and listens `acceptor` on host:port (0: any free port); the port taken, or why not.
eng::ErrorOr<unsigned short> listenOnLoopback(asio::ip::tcp::acceptor& acceptor, const std::string& host, int port,
                                              const std::string& what);

}  // namespace rarov::testserver
