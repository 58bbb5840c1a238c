/*
 * Carries framed boxes over one asio socket and turns what happens on it into entries of one
 * queue, which poll() delivers. An attempt runs from beginAttempt() through the resolver (skipped
 * for a literal address) and connectTo() to onOpen(), which starts the read loop; send() and
 * writeNext() make up the write side. Socket handlers only change state and queue entries, so user
 * callbacks run from the last loop of poll() alone. Each handler carries the attempt number it was
 * started under and does nothing once closeSocket() has moved _attempt on. Requests live in
 * _pending apart from the socket, so they outlast a lost connection.
 */
#include "net/TcpClient.h"

#include "runtime/ProcessState.h"

#include <algorithm>
#include <array>

#include <asio.hpp>

#include "eng/Director.h"
#include "framework/log/Log.h"

namespace rarov {

struct TcpClient::Io {
    // Declared first so that it is destroyed last: the socket and resolver refer to it.
    asio::io_context context;
    asio::ip::tcp::resolver resolver{context};
    asio::ip::tcp::socket socket{context};
    // Filled by one read at a time. Its size limits a single read, not a frame: the deframer is
    // fed piece by piece.
    std::array<char, 64 * 1024> readBuffer{};
};

TcpClient::TcpClient(Clock clock) : _clock(std::move(clock)), _io(std::make_unique<Io>()) {
    if (!_clock) _clock = [] { return eng::Director::getInstance()->getProcessTime(); };
}

TcpClient::~TcpClient() {
    _callbacks.clear();
    _pending.clear();
    _queue.clear();
    closeSocket();
}

// Only stored: a connection already open stays where it is until start() or connect() begins the
// next attempt.
void TcpClient::setAddress(std::string host, int port) {
    _host = std::move(host);
    _port = port;
}

void TcpClient::start() {
    // A new link: a pump paused by the last one (hidden, then ended) must not hold this one.
    if (_pausedAt) resumeEventPump();
    _running = true;
    beginAttempt();
}

void TcpClient::connect() {
    if (!_running) return;
    beginAttempt();
}

void TcpClient::addEventCallback(EventCallback cb) {
    // Held by shared_ptr so that poll() can keep a callback alive while it runs, even if it clears
    // the list it sits in.
    if (cb) _callbacks.push_back(std::make_shared<EventCallback>(std::move(cb)));
}

void TcpClient::deleteAllEventCallbacks() { _callbacks.clear(); }

std::uint32_t TcpClient::nextSeq() {
    // Wrapping from 4294967295 gives 0, the mark of a push, so 1 is used instead. Neither stop()
    // nor a new connection resets the counter, so a new link does not start again with numbers the
    // last one used.
    if (++_seq == 0) _seq = 1;
    return _seq;
}

std::uint32_t TcpClient::send(Box box, ReplyCallback cb, double timeoutSeconds, std::any handler) {
    const std::uint32_t seq = nextSeq();
    box.seq = seq;
    // The entry is made before the state is looked at, because queueReply() ignores a seq that is
    // not in _pending.
    Pending& p = _pending[seq];
    p.cb = std::move(cb);
    p.deadline = _clock() + timeoutSeconds;
    p.handler = std::move(handler);
    if (_state != State::Open) {
        queueReply(seq, {TcpEvent::Error, TcpEvent::kSendError, std::nullopt, "not connected"});
        return seq;
    }
    _writes.push_back(encodeBox(box));
    writeNext(_attempt);
    return seq;
}

void TcpClient::disconnect() {
    // An idle client has nothing to close, so a second call queues no second Close event. _running
    // is left alone, and connect() still works afterwards.
    if (_state == State::Idle) return;
    lose(TcpEvent::Close, 0, "disconnected");
}

void TcpClient::deleteAllReplyCallbacks() { _pending.clear(); }

void TcpClient::clearEvents() {
    // A reply whose delivery is dropped is waited for again, so its request still times out.
    for (const Queued& q : _queue) {
        if (!q.replySeq) continue;
        auto it = _pending.find(q.replySeq);
        if (it != _pending.end()) it->second.answered = false;
    }
    _queue.clear();
    _queuedPushes = 0;
}

void TcpClient::pauseEventPump() {
    if (_pausedAt) return;
    _pausedAt = _clock();
    _droppedPushes = 0;
}

void TcpClient::resumeEventPump() {
    if (!_pausedAt) return;
    // The time-outs count on from where they stopped.
    const double held = std::max(0.0, _clock() - *_pausedAt);
    for (auto& [seq, p] : _pending) p.deadline += held;
    _pausedAt.reset();
    if (_droppedPushes > 0)
        logi(std::to_string(_droppedPushes) + " pushes were dropped while the pump was paused", TAG);
    _droppedPushes = 0;
}

void TcpClient::stop() {
    _running = false;
    _callbacks.clear();
    _pending.clear();
    _queue.clear();
    _queuedPushes = 0;
    // closeSocket() and not disconnect(), which would put a Close event into the queue just
    // emptied.
    closeSocket();
    _pausedAt.reset();
    _droppedPushes = 0;
}

void TcpClient::queueEvent(TcpEvent ev) {
    // Only pushes come through here as Recv; replies take queueReply() and are not counted.
    // _queuedPushes therefore equals the Recv entries with replySeq 0, and whatever removes such
    // an entry must lower it.
    if (ev.kind == TcpEvent::Recv) {
        // A running pump empties the queue every frame; only a paused one lets pushes pile up.
        if (_pausedAt && _queuedPushes >= kMaxQueuedPushes) dropOldestPush();
        ++_queuedPushes;
    }
    _queue.push_back({std::move(ev), 0});
}

void TcpClient::dropOldestPush() {
    for (auto it = _queue.begin(); it != _queue.end(); ++it) {
        // Replies and link events are passed over: a request must still get its answer, and the
        // owner must still learn that the link opened or closed.
        if (it->replySeq || it->event.kind != TcpEvent::Recv) continue;
        _queue.erase(it);
        --_queuedPushes;
        // Logged for the first drop of a pause only; resumeEventPump() reports the total.
        if (_droppedPushes++ == 0)
            logw("over " + std::to_string(kMaxQueuedPushes) + " pushes wait: the oldest are dropped", TAG);
        return;
    }
}

void TcpClient::queueReply(std::uint32_t seq, TcpEvent ev) {
    auto it = _pending.find(seq);
    if (it == _pending.end()) return;
    // The entry stays in _pending until poll() delivers. The flag keeps checkDeadlines() from
    // adding a time-out meanwhile and makes onBytes() drop a second reply with the same seq.
    it->second.answered = true;
    _queue.push_back({std::move(ev), seq});
}

void TcpClient::beginAttempt() {
    // This comes first because it moves _attempt on and sets the state to Idle; the number copied
    // below is then the one this attempt's handlers must match.
    closeSocket();
    const std::uint64_t attempt = _attempt;
    _state = State::Resolving;
    // Set once per attempt: resolving and trying every endpoint share this one deadline, so a name
    // with many addresses gets no extra time.
    _connectDeadline = _clock() + _connectTimeout;
    if (_port <= 0 || _port > 65535) {
        lose(TcpEvent::Error, TcpEvent::kOpenError, "no port");
        return;
    }
    const auto port = static_cast<unsigned short>(_port);
    asio::error_code ec;
    asio::ip::address literal = asio::ip::make_address(_host, ec);
    if (!ec) {
        connectTo(attempt, {{literal.to_string(), port}}, 0);
        return;
    }
    // Names go through the resolver (asio resolves on a private thread of its own; the result
    // still arrives here, in poll()).
    _io->resolver.async_resolve(_host, std::to_string(port),
                                _weak.bind([attempt](TcpClient& self, const asio::error_code& err,
                                                     const asio::ip::tcp::resolver::results_type& results) {
                                    if (attempt != self._attempt) return;
                                    if (err || results.empty()) {
                                        self.lose(TcpEvent::Error, TcpEvent::kOpenError,
                                                  "cannot resolve " + self._host + ": " + err.message());
                                        return;
                                    }
                                    std::vector<std::pair<std::string, unsigned short>> endpoints;
                                    for (const auto& r : results)
                                        endpoints.emplace_back(r.endpoint().address().to_string(), r.endpoint().port());
                                    self.connectTo(attempt, endpoints, 0);
                                }));
}

void TcpClient::connectTo(std::uint64_t attempt, const std::vector<std::pair<std::string, unsigned short>>& endpoints,
                          std::size_t index) {
    _state = State::Connecting;
    asio::ip::tcp::endpoint ep(asio::ip::make_address(endpoints[index].first), endpoints[index].second);
    asio::error_code ignored;
    // A failed endpoint leaves the socket open, and the next may be of another address family;
    // async_connect opens a closed socket for the family it needs. closeSocket() would not do
    // here, as it would end the whole attempt.
    if (_io->socket.is_open()) _io->socket.close(ignored);
    _io->socket.async_connect(ep, _weak.bind([attempt, endpoints, index](TcpClient& self, const asio::error_code& err) {
        if (attempt != self._attempt) return;
        if (!err) {
            self.onOpen(attempt);
        } else if (index + 1 < endpoints.size()) {
            self.connectTo(attempt, endpoints, index + 1);
        } else {
            self.lose(TcpEvent::Error, TcpEvent::kOpenError, err.message());
        }
    }));
}

void TcpClient::onOpen(std::uint64_t attempt) {
    _state = State::Open;
    asio::error_code ignored;
    // Errors are ignored because the connection works without these options. no_delay sends small
    // boxes at once instead of holding them back to be joined.
    _io->socket.set_option(asio::socket_base::keep_alive(true), ignored);
    _io->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    // Queued before the first read starts, so that Open stands ahead of every push this connection
    // brings.
    queueEvent({TcpEvent::Open, 0, std::nullopt, _host + ":" + std::to_string(_port)});
    readMore(attempt);
    writeNext(attempt);
}

void TcpClient::readMore(std::uint64_t attempt) {
    _io->socket.async_read_some(asio::buffer(_io->readBuffer),
                                _weak.bind([attempt](TcpClient& self, const asio::error_code& err, std::size_t n) {
                                    if (attempt != self._attempt) return;
                                    // The peer closing the stream also arrives as an error (end of
                                    // file), so an orderly end and a broken link both give a Close
                                    // event.
                                    if (err) {
                                        self.lose(TcpEvent::Close, 0, err.message());
                                        return;
                                    }
                                    self.onBytes(attempt, self._io->readBuffer.data(), n);
                                    // onBytes() may have closed the connection over a bad frame;
                                    // reading on would then use a closed socket.
                                    if (attempt == self._attempt) self.readMore(attempt);
                                }));
}

void TcpClient::onBytes(std::uint64_t, const char* data, std::size_t size) {
    std::vector<Box> boxes;
    const BoxDeframer::Status status = _deframer.feed(data, size, boxes);
    // Boxes the deframer handed out are queued before its status is acted on, so those ahead of a
    // bad frame are still delivered, followed by the Close event.
    for (Box& box : boxes) {
        if (box.seq == 0) {
            TcpEvent ev{TcpEvent::Recv, 0, std::move(box), {}};
            queueEvent(std::move(ev));
            continue;
        }
        auto it = _pending.find(box.seq);
        if (it == _pending.end() || it->second.answered) {
            logw("dropped a reply to request " + std::to_string(box.seq) + " (cmd " + std::to_string(box.cmd) +
                     ") that is no longer waited for",
                 TAG);
            continue;
        }
        // Copied out because the box is moved into the event within the same call.
        const std::uint32_t seq = box.seq;
        queueReply(seq, {TcpEvent::Recv, 0, std::move(box), {}});
    }
    if (status == BoxDeframer::Status::Oversized) {
        logw("frame over " + std::to_string(kMaxBoxBytes) + " bytes: closing the connection", TAG);
        lose(TcpEvent::Close, 0, "oversized frame");
    } else if (status == BoxDeframer::Status::Malformed) {
        logw("malformed frame: closing the connection", TAG);
        lose(TcpEvent::Close, 0, "malformed frame");
    }
}

void TcpClient::writeNext(std::uint64_t attempt) {
    // One write at a time: async_write may send in several steps, and a second one started
    // meanwhile could mix its bytes into the first. The completion handler calls back here until
    // _writes is empty.
    if (_writing || _writes.empty() || _state != State::Open) return;
    _writing = true;
    // The handler holds this pointer too, since the bytes must stay in place until the write has
    // completed, after this method has returned.
    auto bytes = std::make_shared<std::string>(std::move(_writes.front()));
    _writes.pop_front();
    asio::async_write(_io->socket, asio::buffer(*bytes),
                      _weak.bind([attempt, bytes](TcpClient& self, const asio::error_code& err, std::size_t) {
                          if (attempt != self._attempt) return;
                          self._writing = false;
                          if (err) {
                              self.lose(TcpEvent::Close, 0, err.message());
                              return;
                          }
                          self.writeNext(attempt);
                      }));
}

void TcpClient::closeSocket() {
    // Closing does not take back handlers asio is about to run; they still arrive in a later
    // poll(), and the changed number is how they know to do nothing.
    ++_attempt;
    asio::error_code ignored;
    _io->resolver.cancel();
    if (_io->socket.is_open()) {
        _io->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        _io->socket.close(ignored);
    }
    _state = State::Idle;
    // The next connection starts a new byte stream, so neither a half-received frame nor unsent
    // boxes may carry over. Boxes dropped here are not sent again; their requests stay in
    // _pending.
    _deframer.reset();
    _writes.clear();
    _writing = false;
}

// Requests in flight are not failed here: they end by their own time-outs. Nothing reconnects by
// itself either; that takes connect() or start().
void TcpClient::lose(TcpEvent::Kind kind, int code, std::string detail) {
    closeSocket();
    queueEvent({kind, code, std::nullopt, std::move(detail)});
}

void TcpClient::checkDeadlines() {
    const double now = _clock();
    // The connect deadline runs on while the pump is paused, as this stands before the pause
    // check; the Timeout event then waits in the queue.
    if ((_state == State::Resolving || _state == State::Connecting) && now >= _connectDeadline)
        lose(TcpEvent::Timeout, TcpEvent::kOpenError, "connect timed out");
    // A paused pump holds the reply time-outs (resumeEventPump moves them on).
    if (_pausedAt) return;
    for (auto& [seq, p] : _pending) {
        if (p.answered || now < p.deadline) continue;
        p.answered = true;
        _queue.push_back({{TcpEvent::Timeout, 0, std::nullopt, "no reply"}, seq});
    }
}

std::size_t TcpClient::poll() {
    std::size_t ran = 0;
    // An io_context that has run out of work counts as stopped, and its poll() would return at
    // once without this.
    _io->context.restart();
    ran += _io->context.poll();
    // After the socket work, so a reply that came in during this call wins over a time-out due at
    // the same moment.
    checkDeadlines();
    // Only what was queued before the callbacks start: what they cause waits for the next pump.
    std::size_t n = _queue.size();
    // A callback may pause the pump or empty the queue, so both are tested again before each
    // entry.
    while (n-- > 0 && !_queue.empty() && !_pausedAt) {
        Queued q = std::move(_queue.front());
        _queue.pop_front();
        ++ran;
        if (!q.replySeq && q.event.kind == TcpEvent::Recv) --_queuedPushes;
        if (q.replySeq) {
            auto it = _pending.find(q.replySeq);
            // deleteAllReplyCallbacks() leaves queued deliveries behind; they end here without a
            // call.
            if (it == _pending.end()) continue;
            // The callback is moved out and its entry erased before the call, so it may send again
            // or clear all requests without touching an entry in use.
            ReplyCallback cb = std::move(it->second.cb);
            _pending.erase(it);
            if (cb) cb(q.event);
            continue;
        }
        // By index, because a callback may add others and so move the vector's storage; one added
        // now also gets this event.
        for (std::size_t i = 0; i < _callbacks.size(); ++i) {
            std::shared_ptr<EventCallback> cb = _callbacks[i];
            (*cb)(q.event);
        }
    }
    return ran;
}

void TcpClient::planWait(eng::FrameWait& wait) const {
    if (_pausedAt) {
        // Only the socket work goes on; nothing is delivered or timed out until the pump resumes.
        if (_state == State::Open) wait.wakeOnReadable(static_cast<int>(_io->socket.native_handle()));
        return;
    }
    // The resolver answers from a thread of asio's own and a connect completes in poll(): both
    // are looked for every frame, as are writes under way.
    if (!_queue.empty() || _state == State::Resolving || _state == State::Connecting || _writing || !_writes.empty()) {
        wait.within(0);
        return;
    }
    if (_state == State::Open) wait.wakeOnReadable(static_cast<int>(_io->socket.native_handle()));
    if (_pending.empty()) return;
    const double now = _clock();
    for (const auto& [seq, p] : _pending)
        if (!p.answered) wait.within(p.deadline - now);
}

std::shared_ptr<TcpClient> processTcpClient() {
    ProcessState& ps = ProcessState::get();
    if (!ps.tcpClient) ps.tcpClient = std::make_shared<TcpClient>();
    return ps.tcpClient;
}

}  // namespace rarov
