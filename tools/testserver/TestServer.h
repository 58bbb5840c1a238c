// The test peer: a game server on loopback that speaks the box framing and the signed envelope,
// checks every client signature, answers by a scenario, and logs every request it received,
// decoded, and every push it sent, as JSON lines. Single-threaded: poll() (or serveFor()) does all
// the socket work and fires the scenario's timers, so the tests can run it in their own loop beside
// the client.
//
// In its dealing mode (`Options::deal`) a Dealer keeps a table of its own: the commands it answers
// go to it unless the scenario scripts them, each as the request of the connection's client (the
// uin the dealer's login reply gave it; the options' player before any login), and each of its
// pushes goes to the connections of the client it is for that entered the table, after the reply
// of the request that caused it. Several connections, each with its own login, play at one table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Dealer.h"
#include "Scenario.h"
#include "TableRecord.h"
#include "VoiceHttp.h"

namespace rarov {
class NetSerializer;
class ProtoSchema;
struct Box;
}  // namespace rarov

namespace rarov::testserver {

class TestServer {
public:
    static constexpr const char* TAG = "TestServer";

    struct Options {
        std::string host = "127.0.0.1";  // loopback only
        int port = 0;                    // 0: any free port
        // The envelope signing key; the same setting as the desktop host's.
        std::string signKey;
        // The message schema file (the module's res/rarov_net.proto).
        std::string schemaPath;
        // Seconds on a monotonic clock; unset: the system's.
        std::function<double()> clock;
        // Where the request log goes as JSON lines (appended); none: kept in memory only.
        std::string logPath;
        // The same for the pushes sent.
        std::string pushLogPath;
        // Keeps the requests and pushes in memory as well (long runs may not want them).
        bool keepLog = true;
        // The dealing mode.
        std::optional<DealerOptions> deal;
        // Seconds by which the dealer answers a command late, by command: the request waits that
        // long, then is handled and answered (its pushes after the reply, as always).
        std::map<int, double> delays;
        // The HTTP side for voice clips (upload and file service) on this port, 0 for any free
        // one; none: no HTTP side. Clips are kept in `voiceFolder`.
        std::optional<int> voicePort;
        std::string voiceFolder;
        // A 16-bit WAV clip the dealer's bots send as their voice messages.
        std::string botVoiceClip;
    };

    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void setScenario(Scenario scenario);
    // Binds and listens; the reason when it cannot.
    eng::ErrorOr<void> listen();
    int port() const { return _port; }

    // Does the ready socket work and fires due timers; returns how much happened.
    std::size_t poll();
    // Serves in real time for about `seconds` (forever when negative), sleeping while idle.
    void serveFor(double seconds);
    void requestStop() { _stop = true; }

    // Every request received, decoded, in order of arrival.
    const std::vector<nlohmann::json>& requests() const { return _requests; }
    // Every push sent, per connection, in order: {"conn", "push" (the command), "message"}.
    const std::vector<nlohmann::json>& pushes() const { return _pushes; }
    // The dealing mode's table; null without it.
    Dealer* dealer() { return _dealer.get(); }
    // The voice clips' HTTP side; null without it (or when its port could not be had).
    VoiceHttp* voiceHttp() { return _voiceHttp.get(); }
    std::vector<nlohmann::json> requestsFor(int cmd) const;
    std::size_t acceptedCount() const { return _accepted; }
    std::size_t openConnections() const;

    // For tests: a push to every open connection now, raw bytes, a close of every connection.
    void push(int cmd, const nlohmann::json& message, int ret = 0, Fault fault = Fault::None);
    void sendRaw(const std::string& bytes);
    void closeAll();

    TableRecord& table() { return _table; }

private:
    struct Impl;
    struct Conn;

    void accept();
    void onBytes(std::uint64_t conn, const char* data, std::size_t size);
    void onRequest(std::uint64_t conn, const Box& box);
    void answer(std::uint64_t conn, int cmd, std::uint32_t seq, const Reply& reply);
    void schedulePushes(std::uint64_t conn, const std::vector<Push>& pushes);
    void sendPush(std::uint64_t conn, const Push& push);
    void writePush(std::uint64_t conn, int cmd, int ret, const nlohmann::json& message, Fault fault);
    void dealerAnswer(std::uint64_t conn, int cmd, std::uint32_t seq, const nlohmann::json& body);
    std::int64_t clientOf(std::uint64_t conn) const;
    void deliver(const Dealer::Push& push);
    // The box for a message, with its fault; nothing when no box is to go out.
    std::optional<std::string> frame(int cmd, int ret, std::uint32_t seq, const nlohmann::json& message, Fault fault);
    std::string envelope(int cmd, const std::string& inner, bool wrongKey);
    void write(std::uint64_t conn, std::string bytes);
    void writeNext(std::uint64_t id, const std::shared_ptr<Conn>& conn);
    void readFrom(std::uint64_t id, const std::shared_ptr<Conn>& conn);
    void close(std::uint64_t conn);
    void at(double due, std::function<void()> fn);
    void log(nlohmann::json line);
    void listenVoice();
    double now() const;

    Options _options;
    std::unique_ptr<Impl> _impl;
    std::unique_ptr<ProtoSchema> _schema;
    std::unique_ptr<NetSerializer> _serializer;
    std::unique_ptr<NetSerializer> _wrongSigner;
    Scenario _scenario;
    std::map<int, std::size_t> _served;  // replies given per command
    TableRecord _table;
    std::vector<nlohmann::json> _requests;
    std::vector<nlohmann::json> _pushes;
    std::unique_ptr<Dealer> _dealer;
    std::unique_ptr<VoiceHttp> _voiceHttp;
    std::set<std::uint64_t> _dealConns;              // connections that entered the dealer's table
    std::map<std::uint64_t, std::int64_t> _connUin;  // each connection's client, from its login
    bool _holdPushes = false;                        // while a request is answered, its pushes wait for the reply
    std::vector<Dealer::Push> _held;
    std::size_t _accepted = 0;
    int _port = 0;
    bool _stop = false;
    std::uint64_t _timerSeq = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> _timers;
};

}  // namespace rarov::testserver
