// The TCP client of the server link: one connection, boxes framed on the wire, replies matched to
// their requests by the sequence number the server echoes, and one queue of events that the frame
// loop pumps. Everything runs on the thread that calls poll(): asio does the socket work inside
// poll() and no callback ever runs anywhere else, so nothing here is locked.
//
// Every request is numbered (seq 1, 2, ...; never 0). A box whose seq matches a request in flight
// is that request's reply; a box with seq 0 is a push and goes to the event callbacks; a box with
// any other seq answers a request that is no longer waited for (timed out or dropped) and is
// dropped, so a late reply never passes for a push.
//
// A paused pump holds everything that would call back: queued events wait, reply time-outs stop
// counting, and the pushes that wait are capped (the oldest go). stop() and start() begin a new
// link with the pump running.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/FrameWait.h"
#include "eng/WeakFactory.h"
#include "net/Box.h"

namespace rarov {

struct TcpEvent {
    enum Kind { Open = 1, Send = 2, Recv = 3, Close = 4, Error = 5, Timeout = 6 };
    // Error codes of Error events.
    static constexpr int kOpenError = 1;
    static constexpr int kSendError = 2;

    Kind kind = Open;
    int code = 0;
    // The received box of a Recv event.
    std::optional<Box> box;
    // What happened, for the log.
    std::string detail;
};

class TcpClient {
public:
    static constexpr const char* TAG = "TcpClient";
    static constexpr double kDefaultConnectTimeout = 5;
    // Pushes that may wait in the queue of a paused pump; beyond it the oldest is dropped. The
    // return from the background queries the table afresh, so old pushes are worth nothing then.
    static constexpr std::size_t kMaxQueuedPushes = 256;

    using EventCallback = std::function<void(const TcpEvent&)>;
    // Called once per request: Recv with the reply, Timeout, or Error (kSendError).
    using ReplyCallback = std::function<void(const TcpEvent&)>;
    // Seconds on a monotonic clock; time-outs are measured on it.
    using Clock = std::function<double()>;

    // Without a clock, the engine's process clock (which tests drive by hand).
    explicit TcpClient(Clock clock = {});
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    void setAddress(std::string host, int port);
    const std::string& host() const { return _host; }
    int port() const { return _port; }

    // Whether start() has run (and stop() has not since).
    bool isRunning() const { return _running; }
    // Starts the worker and connects to the set address; the pump runs.
    void start();
    // Connects again to the set address, dropping an attempt or a connection under way; only
    // while the worker runs.
    void connect();
    void setConnectTimeout(double seconds) { _connectTimeout = seconds; }

    void addEventCallback(EventCallback cb);
    void deleteAllEventCallbacks();

    Box createBox() const { return Box{}; }
    // Numbers the box (its seq is overwritten) and sends it. `handler` is kept with the request
    // and never read. Returns the seq given. Without a connection the callback gets an Error event
    // from the next pump.
    std::uint32_t send(Box box, ReplyCallback cb, double timeoutSeconds, std::any handler = {});

    // Closes the connection (or the attempt under way); a Close event follows.
    void disconnect();
    bool isConnected() const { return _state == State::Open; }

    // Pending reply callbacks are dropped and never called; their late replies are dropped too.
    void deleteAllReplyCallbacks();
    // Queued events and queued reply deliveries are dropped.
    void clearEvents();
    // While paused no callback runs: the socket work goes on, events wait in the queue (pushes
    // up to kMaxQueuedPushes) and reply time-outs are held, counting on from where they were.
    void pauseEventPump();
    void resumeEventPump();
    bool isEventPumpPaused() const { return _pausedAt.has_value(); }

    // Closes everything and drops every callback and queued event; nothing calls back afterwards.
    // The pump runs again for the next link.
    void stop();

    // Does the socket work that is ready, raises due time-outs, and, unless paused, runs the
    // callbacks of the events queued before this call. Returns how many handlers and callbacks ran.
    std::size_t poll();
    // What the next poll() waits for, for a frame loop that sleeps between frames: the next frame
    // while events wait to be delivered, a connection is being made or bytes are being written;
    // else data on the open socket, and the earliest reply time-out.
    void planWait(eng::FrameWait& wait) const;

    std::size_t pendingReplyCount() const { return _pending.size(); }
    std::size_t queuedEventCount() const { return _queue.size(); }
    std::size_t queuedPushCount() const { return _queuedPushes; }

private:
    enum class State { Idle, Resolving, Connecting, Open };
    struct Pending {
        ReplyCallback cb;
        double deadline = 0;
        std::any handler;
        bool answered = false;  // a delivery is queued
    };
    struct Queued {
        TcpEvent event;
        std::uint32_t replySeq = 0;  // 0: for the event callbacks
    };
    struct Io;

    void beginAttempt();
    void connectTo(std::uint64_t attempt, const std::vector<std::pair<std::string, unsigned short>>& endpoints,
                   std::size_t index);
    void onOpen(std::uint64_t attempt);
    void readMore(std::uint64_t attempt);
    void onBytes(std::uint64_t attempt, const char* data, std::size_t size);
    void writeNext(std::uint64_t attempt);
    // Ends the socket and what rides on it; queues `kind` (Close, Error, Timeout) unless none.
    void closeSocket();
    void lose(TcpEvent::Kind kind, int code, std::string detail);
    void checkDeadlines();
    void queueEvent(TcpEvent ev);
    void dropOldestPush();
    void queueReply(std::uint32_t seq, TcpEvent ev);
    std::uint32_t nextSeq();

    Clock _clock;
    std::unique_ptr<Io> _io;
    std::string _host;
    int _port = 0;
    double _connectTimeout = kDefaultConnectTimeout;
    bool _running = false;
    // When the pump was paused, on the client's clock; none while it runs.
    std::optional<double> _pausedAt;
    std::size_t _queuedPushes = 0;
    std::size_t _droppedPushes = 0;  // since the pump was paused
    State _state = State::Idle;
    std::uint64_t _attempt = 0;  // bumped whenever the socket is dropped: stale handlers see it
    double _connectDeadline = 0;
    BoxDeframer _deframer;
    std::deque<std::string> _writes;
    bool _writing = false;
    std::uint32_t _seq = 0;
    std::map<std::uint32_t, Pending> _pending;
    std::deque<Queued> _queue;
    std::vector<std::shared_ptr<EventCallback>> _callbacks;
    // Last member: the socket handlers' handles die first.
    eng::WeakFactory<TcpClient> _weak{this};
};

// The process's TCP client (kept in ProcessState so that a rebuilt runtime carries on over the
// same connection), made on first use.
std::shared_ptr<TcpClient> processTcpClient();

}  // namespace rarov
