/*
 * Opens a listening TCP socket on a loopback address; each step runs only if the one before
 * succeeded, so the first error is the one reported.
 */
#include "Loopback.h"

namespace rarov::testserver {

eng::ErrorOr<unsigned short> listenOnLoopback(asio::ip::tcp::acceptor& acceptor, const std::string& host, int port,
                                              const std::string& what) {
    asio::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    // Only numeric addresses parse, so a name such as localhost is refused too.
    if (ec || !address.is_loopback()) return eng::fail(what + " listens on loopback only, not on \"" + host + "\"");
    asio::ip::tcp::endpoint ep(address, static_cast<unsigned short>(port));
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return eng::fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    return acceptor.local_endpoint().port();
}

}  // namespace rarov::testserver
