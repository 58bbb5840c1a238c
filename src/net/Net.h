// `GameNet`, the module's one link to the game server (class `Net`): it walks the host's address
// list (three tries per address, a 2-second pause after a failed try), asks the host for a fresh
// list when every address has failed, sends requests with a time-out and hands each reply to its
// callback, turns every pushed box into an event, retries a command for its callers, and probes
// the server's reply time every 10 seconds.
//
// The TCP client is the process's: a rebuild of the runtime makes a new Net over the same client,
// whose connection stays as it was. A Net that goes away takes its event callback, the reply
// callbacks of its requests and its scheduler entries with it. Every callback it hands out holds
// a weak handle to it.
//
// Boxes that cannot be read are dropped with one log line each; a bad signature also shows the
// player a toast. While the pump is paused nothing goes out or times out: the speed probe and the
// time-outs of dropped replies are held with the client's own reply time-outs, and a resend
// whose time comes waits for the resume (clean() drops it, as it drops what arrived).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "net/Box.h"
#include "net/NetReply.h"
#include "net/NetSerializer.h"
#include "platform/Platform.h"

namespace rarov {

class GameEvent;
class GameTxt;
class Runtime;
class TcpClient;
struct TcpEvent;

// The argument of send().
struct NetRequest {
    std::optional<int> cmd;
    // Members that fill the command's request message.
    nlohmann::json body = nlohmann::json::object();
    // Seconds the client waits for the reply; 5 when absent.
    std::optional<double> timeout;
    std::function<void(const NetReply&)> callback;
    // Handed to the TCP client unchanged.
    std::any handler;
};

class Net {
public:
    static constexpr const char* TAG = "GameNet";
    static constexpr int kTryTimesPerAddress = 3;
    static constexpr double kConnectTimeout = 5;
    static constexpr double kRetryDelay = 2;
    // A connection that closes sooner than this after opening waits kRetryDelay before the next
    // try, so a server that accepts and drops at once cannot spin the loop.
    static constexpr double kShortLivedConnection = 2;
    static constexpr double kDefaultTimeout = 5;
    static constexpr double kResendInterval = 5;
    static constexpr double kSpeedTestInterval = 10;
    static constexpr double kAddressAnswerDelay = 0.02;
    static constexpr double kServerStopNoticeDelay = 2;

    // What the link talks to. Unset clocks read the engine's (wall, and the monotonic process
    // clock); an unset scene getter reads the running scene.
    struct Services {
        std::shared_ptr<TcpClient> client;
        std::unique_ptr<NetSerializer> serializer;
        GameEvent* events = nullptr;
        Platform* platform = nullptr;
        const GameTxt* txt = nullptr;
        std::function<std::shared_ptr<eng::Node>()> gameScene;
        std::function<double()> wallClock;
        std::function<double()> monotonicClock;
    };

    // The runtime's bus, host bridge, texts and serializer over `client`.
    Net(Runtime& rt, std::shared_ptr<TcpClient> client);
    explicit Net(Services services);
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // What connect() gives: false when there is nothing (more) to try; true when connected
    // already (no address) or when a try has started (its address).
    struct ConnectResult {
        bool ok = false;
        std::optional<ServerAddress> address;
        explicit operator bool() const { return ok; }
    };

    void start(const std::vector<ServerAddress>& list);
    ConnectResult connect();
    void send(NetRequest request);
    // For tests: while set, a request goes to the outbox as the box it would put on the wire,
    // with the callback its reply is for; nothing reaches the client.
    using Outbox = std::function<void(const Box& box, std::function<void(const NetReply&)> reply)>;
    void setOutbox(Outbox outbox) { _outbox = std::move(outbox); }
    void startResend(int cmd, std::function<void()> retry);
    void stopResendByCmd(int cmd);
    void stopAllResend();
    bool isConnected() const;
    void disconnect();
    void clean();
    void pause();
    void resume();
    void stop();

    void onConnect();
    void onDisconnect();
    void onConnectError();
    void onMsg(const Box& box);
    void reconnect();
    void clearReconnectSchedule();
    void clearTryTimesForCurrentAddress();
    void onAllAddressFailed();
    void requestVokReObtainIP(std::optional<bool> flag = std::nullopt);

    void startNetSpeedTestFunc();
    void stopNetSpeedTestFunc();
    void netSpeedTestFunc();
    double getSpeedTestTime() const { return netSpeedTestBackTime - netSpeedTestSendTime; }

    pb::MessagePtr getDataBySignedBody(const NetSerializer::SignedBody& signedBody, int cmd);

    struct ResendRecord {
        std::int64_t lastResendTime = 0;
    };

    std::unique_ptr<NetSerializer> netSerializer;
    std::vector<ServerAddress> addressList;
    int tryTimesPerAddress = kTryTimesPerAddress;
    int connectTryTimes = 0;
    std::optional<std::string> oldIp;
    std::optional<int> oldPort;
    std::optional<std::string> currIp;
    std::optional<int> currPort;
    std::optional<eng::TimerId> reconnectTimerId;
    bool isReqReObtainIPing = false;
    std::map<int, ResendRecord> resendCmdList;
    double netSpeedTestSendTime = 0;
    double netSpeedTestBackTime = 0;
    std::optional<eng::TimerId> netSpeedTestFuncID;

    TcpClient& client() const { return *_client; }

private:
    void listen();
    void onClientEvent(const TcpEvent& ev);
    void onAddressAnswer(int code);
    void runResend(int cmd, const std::function<void()>& retry);
    void onReply(double deadline, const std::function<void(const NetReply&)>& callback, const TcpEvent& ev);
    // The reply of a readable box, or nothing (logged once, with the toast for a bad signature).
    std::optional<NetReply> read(const Box& box, const char* what);
    // A reply that was dropped leaves its request waiting: the time-out still comes when due.
    void awaitTimeout(std::function<void(const NetReply&)> callback, double deadline);
    double wallNow() const;
    double monoNow() const;
    std::shared_ptr<eng::Node> scene() const;
    // The scheduler target of what a paused pump holds: the probe and the dropped replies' waits.
    const void* held() const { return &_held; }

    std::shared_ptr<TcpClient> _client;
    GameEvent* _events = nullptr;
    Platform* _platform = nullptr;
    const GameTxt* _txt = nullptr;
    std::function<std::shared_ptr<eng::Node>()> _gameScene;
    std::function<double()> _wallClock;
    std::function<double()> _monotonicClock;
    bool _listening = false;
    std::optional<double> _openedAt;
    std::uint64_t _probe = 0;  // the probe in flight; a stop moves it on
    std::map<eng::TimerId, std::function<void(const NetReply&)>> _droppedReplyWaits;
    // Resends whose time came while the pump was paused, by command.
    std::map<int, std::function<void()>> _heldResends;
    char _held = 0;
    Outbox _outbox;
    // Last member: the handles held by the client, the host and the scheduler die first.
    eng::WeakFactory<Net> _weak{this};
};

}  // namespace rarov
