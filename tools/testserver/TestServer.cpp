/*
 * Runs a scripted or dealt game server over loopback TCP, driven entirely by calls to poll or
 * serveFor after listen. Received bytes become boxes, each box is checked for its signature,
 * decoded and logged, and its command is then answered from the scenario if listed there,
 * otherwise by the dealer. Replies and pushes share one way out: frame builds the box and keeps
 * the table record current, and write queues it on the connection. Delayed work waits in _timers.
 * Callbacks carry a connection's id and look it up in conns, because closing removes the entry
 * while operations may still be pending.
 */
#include "TestServer.h"

#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <asio.hpp>

#include "Loopback.h"
#include "WireRecord.h"
#include "common/CMD.h"
#include "framework/log/Log.h"
#include "net/Box.h"
#include "net/NetSerializer.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"
#include "platform/windows/DesktopVoice.h"

namespace rarov::testserver {

// Held by shared_ptr both in conns and in the pending handlers, so the socket and read buffer
// outlive the map entry until the last handler has gone.
struct TestServer::Conn {
    explicit Conn(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    BoxDeframer deframer;
    std::array<char, 64 * 1024> readBuffer{};
    std::deque<std::shared_ptr<std::string>> writes;
    // True while an async_write is running; a second one started meanwhile could interleave its
    // bytes with the first.
    bool writing = false;
    double openedAt = 0;
};

// io comes first because the acceptor is built on it, and because members are destroyed in reverse
// order, so it outlives the acceptor and the sockets in conns.
struct TestServer::Impl {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::map<std::uint64_t, std::shared_ptr<Conn>> conns;
    // Ids are never reused, so a late timer or handler cannot reach a newer connection by mistake.
    std::uint64_t nextId = 1;
    std::ofstream logFile;
    std::ofstream pushLogFile;
};

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Splits at the last slash together with fileName: "a/b/c.proto" gives "a/b" and "c.proto", and a
// bare "c.proto" gives "." and itself.
std::string fileFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string fileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives null when the conversion or the parse fails, so callers need no exception handling. Field
// names stay as the schema spells them, and protobuf's JSON form writes 64-bit integers as
// strings, which readers of a request must expect.
nlohmann::json messageJson(const google::protobuf::Message& msg) {
    std::string text;
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    if (!google::protobuf::util::MessageToJsonString(msg, &text, options).ok()) return nullptr;
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

}  // namespace

TestServer::TestServer(Options options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
    if (!_options.clock) _options.clock = steadySeconds;
    _schema = std::make_unique<ProtoSchema>();
    if (auto imported = _schema->import(fileFolder(_options.schemaPath), fileName(_options.schemaPath)); !imported)
        throw std::runtime_error("test server: cannot import " + _options.schemaPath + ": " + imported.error().reason);
    // Both serializers keep a plain pointer to the one schema, so it has to live as long as they
    // do. Their time is the wall clock in whole seconds, not _options.clock.
    auto setup = [&](std::string key) {
        NetSerializer::Setup s;
        s.schema = _schema.get();
        s.signKey = std::move(key);
        s.version = "testserver";
        s.channel = "loopback";
        s.now = [] { return static_cast<double>(std::time(nullptr)); };
        return s;
    };
    _serializer = std::make_unique<NetSerializer>(setup(_options.signKey));
    // Signs with a key that is surely not the client's.
    _wrongSigner = std::make_unique<NetSerializer>(setup(_options.signKey + "#not-the-key"));
    if (!_options.logPath.empty()) _impl->logFile.open(_options.logPath, std::ios::app);
    if (!_options.pushLogPath.empty()) _impl->pushLogFile.open(_options.pushLogPath, std::ios::app);
    if (_options.deal) {
        _dealer = std::make_unique<Dealer>(*_options.deal);
        _dealer->setPushSink([this](Dealer::Push&& p) {
            // Pushes the dealer makes while answering a request wait in _held until the reply is
            // queued; those it makes at other times, such as from its own poll, go out at once.
            if (_holdPushes) {
                _held.push_back(std::move(p));
            } else {
                deliver(p);
            }
        });
    }
}

// Handlers still pending are not run after this, since nothing polls io any more; they are
// discarded when it is destroyed.
TestServer::~TestServer() {
    asio::error_code ignored;
    for (auto& [id, c] : _impl->conns) c->socket.close(ignored);
    _impl->conns.clear();
    _impl->acceptor.close(ignored);
    _timers.clear();
}

double TestServer::now() const { return _options.clock(); }

void TestServer::setScenario(Scenario scenario) {
    _scenario = std::move(scenario);
    // Each command starts again at its first reply. Replies already waiting on a timer are copies
    // and still go out as the old scenario wrote them.
    _served.clear();
}

// Fails only when the table's own port cannot be opened; trouble with the voice service is logged
// and does not change the result.
eng::ErrorOr<void> TestServer::listen() {
    auto port = listenOnLoopback(_impl->acceptor, _options.host, _options.port, "the test server");
    if (!port) return port.error();
    _port = *port;
    accept();
    listenVoice();
    return {};
}

void TestServer::listenVoice() {
    if (!_options.voicePort) return;
    VoiceHttp::Options o;
    o.host = _options.host;
    o.port = *_options.voicePort;
    o.folder = _options.voiceFolder.empty() ? (std::filesystem::temp_directory_path() / "rarov-voice").string()
                                            : _options.voiceFolder;
    o.clock = _options.clock;
    o.check = [this](const VoiceHttp::Upload& up) {
        // Without a dealer nobody is seated, so each upload check answers NOT_AT_TABLE.
        return _dealer ? _dealer->voiceUploadCheck(up.uin, up.key) : VoiceHttp::NOT_AT_TABLE;
    };
    o.stored = [this](const VoiceHttp::Upload& up, const std::string& url) {
        if (_dealer) _dealer->voiceMessage(up.uin, url);
    };
    _voiceHttp = std::make_unique<VoiceHttp>(std::move(o));
    if (auto listening = _voiceHttp->listen(); !listening) {
        // The table goes on without voice.
        logw("no voice service: " + listening.error().reason, TAG);
        _voiceHttp.reset();
        return;
    }
    if (!_dealer || _options.botVoiceClip.empty()) return;
    int rate = 0;
    // The decoded samples serve to validate the clip and measure its length; what gets stored is
    // the file's bytes as read.
    const auto samples = DesktopVoice::readWav(_options.botVoiceClip, &rate);
    std::ifstream in(_options.botVoiceClip, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto url = samples && rate > 0 ? _voiceHttp->put("bot-voice.amr", bytes.str()) : std::nullopt;
    if (!url) {
        logw("the bots' voice clip " + _options.botVoiceClip + " is not a 16-bit WAV file; the bots stay silent", TAG);
        return;
    }
    // Whole seconds, rounded down but at least 1: 20000 samples at a rate of 8000 give 2, and 3000
    // samples give 1 instead of 0.
    const int seconds = std::max(1, static_cast<int>(samples->size() / static_cast<std::size_t>(rate)));
    _dealer->setBotVoiceUrl(*url + "?voice_time=" + std::to_string(seconds));
}

void TestServer::accept() {
    auto conn = std::make_shared<Conn>(_impl->io);
    _impl->acceptor.async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
        if (ec) {
            // An aborted accept means the acceptor was closed, so the chain ends there; after
            // another error it goes on accepting.
            if (ec != asio::error::operation_aborted) accept();
            return;
        }
        const std::uint64_t id = _impl->nextId++;
        ++_accepted;
        conn->openedAt = now();
        asio::error_code ignored;
        conn->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        _impl->conns[id] = conn;
        schedulePushes(id, _scenario.onConnect);
        // A push from onConnect may already have closed this connection. The read then completes
        // with an error, and its handler returns because the id is no longer in conns.
        readFrom(id, conn);
        accept();
    });
}

// One chunk may hold part of a box or several boxes; the connection's deframer keeps the
// unfinished rest between calls.
void TestServer::onBytes(std::uint64_t id, const char* data, std::size_t size) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    std::vector<Box> boxes;
    auto status = it->second->deframer.feed(data, size, boxes);
    for (const Box& b : boxes) {
        // Answering an earlier box can close the connection, and the remaining boxes are then
        // dropped.
        if (!_impl->conns.count(id)) return;
        onRequest(id, b);
    }
    // Complete boxes ahead of the bad one have been handled by now, so their immediate answers are
    // queued before the close.
    if (status != BoxDeframer::Status::Ok) {
        log({{"event", "bad frame"}, {"conn", id}});
        close(id);
    }
}

void TestServer::onRequest(std::uint64_t id, const Box& box) {
    const int cmd = static_cast<int>(box.cmd);
    nlohmann::json line = {{"conn", id}, {"seq", box.seq}, {"cmd", cmd}, {"flag", box.flag}};
    auto inner = _serializer->unpackSafeShell(box.body, cmd);
    // The envelope is parsed a second time just for the log, so that a request with a bad
    // signature still shows what it carried. The body and the signature are left out of the line.
    if (auto shell = _schema->newMessage(_serializer->pbAdapter().getSafeShellPBName());
        shell && shell->ParseFromString(box.body)) {
        nlohmann::json env = messageJson(*shell);
        if (env.is_object()) {
            env.erase("body");
            env.erase("sign");
        }
        line["envelope"] = env;
    }
    line["signature"] = inner ? "ok" : "bad";
    if (!inner) {
        // An unsigned or wrongly signed request is refused: it gets no answer.
        log(line);
        return;
    }
    if (const std::string* name = _serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Req, cmd)) {
        auto msg = _schema->newMessage(*name);
        if (msg && msg->ParseFromString(*inner)) {
            line["request"] = messageJson(*msg);
        } else {
            line["request"] = nullptr;
            line["decode"] = "failed";
        }
    } else {
        line["request"] = nullptr;
        if (!inner->empty()) line["bodyBytes"] = inner->size();
    }
    // The scenario comes first: a command it lists never reaches the dealer, which lets a script
    // override single answers of a dealt game.
    auto it = _scenario.commands.find(cmd);
    if (it == _scenario.commands.end()) {
        if (_dealer && _dealer->handles(cmd)) {
            line["dealt"] = true;
            const auto delay = _options.delays.find(cmd);
            if (delay != _options.delays.end() && delay->second > 0) {
                line["delay"] = delay->second;
                log(line);
                // Copied because the box and the log line are gone when the timer fires. The
                // dealer sees the request only then, at the later time, not when it arrived.
                const std::uint32_t seq = box.seq;
                const nlohmann::json request = line["request"];
                at(now() + delay->second, [this, id, cmd, seq, request] {
                    if (_impl->conns.count(id)) dealerAnswer(id, cmd, seq, request);
                });
                return;
            }
            log(line);
            dealerAnswer(id, cmd, box.seq, line["request"]);
            return;
        }
        // Neither the scenario nor the dealer knows the command, so it is logged and left
        // unanswered.
        line["scripted"] = false;
        log(line);
        return;
    }
    log(line);
    std::size_t& n = _served[cmd];
    // The last reply repeats: with two replies, requests one to four get replies 0, 1, 1, 1. The
    // list needs at least one reply, since size() - 1 would wrap around on an empty one.
    const Reply& reply = it->second[std::min(n, it->second.size() - 1)];
    ++n;
    const std::uint32_t seq = box.seq;
    // A copy, because setScenario may replace the original while a delayed answer waits.
    Reply copy = reply;
    if (copy.delay > 0) {
        at(now() + copy.delay, [this, id, cmd, seq, copy] { answer(id, cmd, seq, copy); });
    } else {
        answer(id, cmd, seq, copy);
    }
}

void TestServer::answer(std::uint64_t id, int cmd, std::uint32_t seq, const Reply& reply) {
    if (!_impl->conns.count(id)) return;
    if (reply.fault == Fault::Close) {
        close(id);
        return;
    }
    // NoReply suppresses the answer alone and its pushes still follow, whereas Close above drops
    // the pushes too.
    if (reply.fault != Fault::NoReply) {
        if (auto bytes = frame(cmd, reply.ret, seq, reply.message, reply.fault)) write(id, std::move(*bytes));
    }
    schedulePushes(id, reply.pushes);
}

// Each delay counts from this call, not from the previous push: delays of 1 and 3 fire at 1 and 3
// seconds, not at 1 and 4. Pushes without a delay go out immediately, in list order.
void TestServer::schedulePushes(std::uint64_t id, const std::vector<Push>& pushes) {
    for (const Push& p : pushes) {
        if (p.after > 0) {
            at(now() + p.after, [this, id, p] { sendPush(id, p); });
        } else {
            sendPush(id, p);
        }
    }
}

void TestServer::sendPush(std::uint64_t id, const Push& p) {
    if (!_impl->conns.count(id)) return;
    if (p.close) {
        close(id);
        return;
    }
    writePush(id, p.cmd, p.ret, p.message, p.fault);
}

void TestServer::writePush(std::uint64_t id, int cmd, int ret, const nlohmann::json& message, Fault fault) {
    // Pushes carry sequence number 0, as they answer no request. Framing comes before the logging
    // test because it also updates the table record.
    if (auto bytes = frame(cmd, ret, 0, message, fault)) write(id, std::move(*bytes));
    // A line nobody keeps is not worth a copy of the message (a long run's statistics are large).
    if (!_options.keepLog && !_impl->pushLogFile.is_open()) return;
    nlohmann::json line = {{"conn", id}, {"push", cmd}, {"message", message}};
    if (ret) line["ret"] = ret;
    log(std::move(line));
}

// Until a login names its client, a connection counts as the dealer's default player. That
// fallback reads _dealer, so callers must have one.
std::int64_t TestServer::clientOf(std::uint64_t conn) const {
    const auto it = _connUin.find(conn);
    return it != _connUin.end() ? it->second : _dealer->options().playerUin;
}

// The order matters throughout: the dealer decides, the connection's identity and place at the
// table are updated, the reply is queued, and the held pushes come last. A client thus sees the
// answer to its request before the pushes that request caused.
void TestServer::dealerAnswer(std::uint64_t id, int cmd, std::uint32_t seq, const nlohmann::json& body) {
    const auto asked = _dealer->kind().commands.requestOf(cmd);
    _holdPushes = true;
    Dealer::Reply reply =
        _dealer->request(now(), clientOf(id), cmd, body.is_object() ? body : nlohmann::json::object());
    _holdPushes = false;
    // The login says who the connection is from now on.
    if (reply.ret == 0 && asked == TableRequest::Login && reply.message.contains("uin"))
        _connUin[id] = reply.message["uin"].get<std::int64_t>();
    // Joined before the held pushes are delivered, so a client also receives those its own entry
    // set off.
    if (reply.ret == 0 && (asked == TableRequest::Enter || asked == TableRequest::QueryDesk)) _dealConns.insert(id);
    // A refusal carries no body, nor does the reply of a command without a response message.
    const bool hasBody = reply.ret == 0 && _serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
    if (auto bytes = frame(cmd, reply.ret, seq, hasBody ? reply.message : nlohmann::json(), Fault::None))
        write(id, std::move(*bytes));
    // A leaving connection is still in _dealConns here and so gets the pushes addressed to it
    // about its own exit.
    auto held = std::move(_held);
    _held.clear();
    for (const auto& p : held) deliver(p);
    // After leaving, the connection hears no more of the table.
    if (reply.ret == 0 && asked == TableRequest::Exit) _dealConns.erase(id);
}

void TestServer::deliver(const Dealer::Push& p) {
    // Works on a copy of the ids, so changes to _dealConns cannot disturb the loop. A client with
    // several connections at the table gets the push on each.
    for (auto id : std::vector<std::uint64_t>(_dealConns.begin(), _dealConns.end()))
        if (_impl->conns.count(id) && clientOf(id) == p.to) writePush(id, p.cmd, 0, p.message, Fault::None);
}

std::string TestServer::envelope(int cmd, const std::string& inner, bool wrongKey) {
    return (wrongKey ? *_wrongSigner : *_serializer).packSafeShell(inner, cmd);
}

std::optional<std::string> TestServer::frame(int cmd, int ret, std::uint32_t seq, const nlohmann::json& message,
                                             Fault fault) {
    if (fault == Fault::OversizedFrame) {
        // A length over the limit, then a little of a body that never ends.
        Box head;
        head.cmd = static_cast<std::uint32_t>(cmd);
        head.seq = seq;
        std::string bytes = encodeBox(head);
        const std::uint32_t length = static_cast<std::uint32_t>(kMaxBoxBytes + 1);
        // Overwrites the leading length field, highest byte first: the shifts are 24, 16, 8 and 0,
        // so 0x00010203 would be stored as 00 01 02 03.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
        return bytes;
    }
    Box box;
    box.cmd = static_cast<std::uint32_t>(cmd);
    box.ret = ret;
    box.seq = seq;
    // A refusal with a null message leaves the box body empty, while success with a null message
    // still sends a signed envelope around an empty inner message.
    if (fault != Fault::EmptyBoxBody && (ret == 0 || !message.is_null())) {
        std::string inner;
        if (fault == Fault::BadMessage) {
            // Each of these bytes has its varint continuation bit set and none ends the number, so
            // no protobuf message can be parsed from them.
            inner = std::string("\xff\xff\xff\xff", 4);
        } else if (!message.is_null()) {
            // Only a stamped message is copied; the others go out as they are.
            const nlohmann::json* body = &message;
            nlohmann::json stamped;
            const auto fp = message.find("fingerprint");
            if (fp != message.end() && *fp == "auto") {
                stamped = message;
                // Stamping also applies the message. A push to several connections is framed and
                // stamped once for each, and the text stays the same because apply sets values
                // instead of adding to them.
                stamped["fingerprint"] = _table.stamp(cmd, message);
                // An unstamped refusal must not alter the record, so only messages with ret 0 are
                // applied here.
                body = &stamped;
            } else if (ret == 0) {
                _table.apply(message);
            }
            const std::string* name = _serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
            const auto* type = name ? _schema->findMessage(*name) : nullptr;
            // Bytes from wireRecord are used directly; when it gives none, a message of the
            // response type is filled from the JSON and serialized.
            std::optional<std::string> plain = type ? wireRecord(*type, *body) : std::nullopt;
            auto msg = plain ? nullptr : name ? _schema->newMessage(*name) : nullptr;
            if (plain) {
                inner = std::move(*plain);
            } else if (!msg) {
                // The inner message stays empty, but the envelope is still signed and sent.
                log({{"event", "no response message"}, {"cmd", cmd}});
            } else {
                if (!_serializer->packPB(*msg, *body)) log({{"event", "message not filled whole"}, {"cmd", cmd}});
                inner = msg->SerializeAsString();
            }
        }
        box.body = envelope(cmd, inner, fault == Fault::WrongSignature);
    }
    return encodeBox(box);
}

void TestServer::write(std::uint64_t id, std::string bytes) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    it->second->writes.push_back(std::make_shared<std::string>(std::move(bytes)));
    writeNext(id, it->second);
}

// Does nothing while a write is running; the completion handler calls it again, so the queue
// drains one box at a time in the order of the write calls.
void TestServer::writeNext(std::uint64_t id, const std::shared_ptr<Conn>& conn) {
    if (conn->writing || conn->writes.empty() || !_impl->conns.count(id)) return;
    conn->writing = true;
    auto bytes = conn->writes.front();
    conn->writes.pop_front();
    // The handler holds `bytes`, which keeps the buffer valid until the write ends although it has
    // left the queue.
    asio::async_write(conn->socket, asio::buffer(*bytes),
                      [this, id, conn, bytes](const asio::error_code& err, std::size_t) {
                          conn->writing = false;
                          if (err) {
                              close(id);
                              return;
                          }
                          writeNext(id, conn);
                      });
}

// One read is outstanding at a time: the next starts after onBytes has finished with the shared
// buffer, and not at all if handling the data closed the connection.
void TestServer::readFrom(std::uint64_t id, const std::shared_ptr<Conn>& conn) {
    conn->socket.async_read_some(asio::buffer(conn->readBuffer),
                                 [this, id, conn](const asio::error_code& err, std::size_t n) {
                                     if (!_impl->conns.count(id)) return;
                                     if (err) {
                                         close(id);
                                         return;
                                     }
                                     onBytes(id, conn->readBuffer.data(), n);
                                     if (_impl->conns.count(id)) readFrom(id, conn);
                                 });
}

// A repeated close finds no entry and does nothing. Boxes still queued are not sent, and pending
// operations end with handlers that no longer find the id.
void TestServer::close(std::uint64_t id) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    if (_dealConns.erase(id) && _dealer) {
        // The client's link is down once none of its connections is at the table.
        const std::int64_t uin = clientOf(id);
        if (std::none_of(_dealConns.begin(), _dealConns.end(), [&](std::uint64_t c) { return clientOf(c) == uin; }))
            _dealer->linkClosed(uin);
    }
    _connUin.erase(id);
    asio::error_code ignored;
    it->second->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    it->second->socket.close(ignored);
    _impl->conns.erase(it);
}

void TestServer::closeAll() {
    std::vector<std::uint64_t> ids;
    // The ids are collected first because close erases from the map being walked.
    for (const auto& [id, c] : _impl->conns) ids.push_back(id);
    for (auto id : ids) close(id);
}

std::size_t TestServer::openConnections() const { return _impl->conns.size(); }

// Reaches each open connection, whether or not it has entered the dealer's table.
void TestServer::push(int cmd, const nlohmann::json& message, int ret, Fault fault) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, c] : _impl->conns) ids.push_back(id);
    for (auto id : ids) writePush(id, cmd, ret, message, fault);
}

// The bytes bypass frame and writePush, so they get no envelope or log line and leave the table
// record as it was.
void TestServer::sendRaw(const std::string& bytes) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, c] : _impl->conns) ids.push_back(id);
    for (auto id : ids) write(id, bytes);
}

// Searches the kept log, so it finds nothing unless keepLog is set. Requests with a bad signature
// are included; their "signature" field tells them apart.
std::vector<nlohmann::json> TestServer::requestsFor(int cmd) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : _requests)
        if (r.value("cmd", -1) == cmd) out.push_back(r);
    return out;
}

void TestServer::at(double due, std::function<void()> fn) {
    // The sequence number keeps timers with equal due times apart and in the order they were
    // added.
    _timers.emplace(std::make_pair(due, ++_timerSeq), std::move(fn));
}

void TestServer::log(nlohmann::json line) {
    line["t"] = now();
    // The keys decide where a line goes: "push" selects the push log, and "seq" marks a request to
    // keep in memory. Event lines have neither and reach the main log file only.
    std::ofstream& file = line.contains("push") ? _impl->pushLogFile : _impl->logFile;
    if (file.is_open()) {
        file << line.dump() << "\n";
        file.flush();
    }
    if (!_options.keepLog) return;
    if (line.contains("seq")) {
        _requests.push_back(std::move(line));
    } else if (line.contains("push")) {
        _pushes.push_back(std::move(line));
    }
}

std::size_t TestServer::poll() {
    // An io_context that ran out of work stays stopped, and without the restart its poll would
    // return at once with 0.
    _impl->io.restart();
    std::size_t n = _impl->io.poll();
    if (_voiceHttp) n += _voiceHttp->poll();
    const double t = now();
    while (!_timers.empty() && _timers.begin()->first.first <= t) {
        // Taken out of the map before it runs, since the function may add timers itself. One added
        // with a due time after t waits for a later poll.
        auto fn = std::move(_timers.begin()->second);
        _timers.erase(_timers.begin());
        fn();
        ++n;
    }
    if (_dealer) {
        const auto due = _dealer->nextDue();
        // The dealer is polled at most once per call, after the sockets and timers, so requests
        // that have just arrived are handled before its own deadlines.
        if (due && *due <= t) {
            _dealer->poll(t);
            ++n;
        }
    }
    return n;
}

// A negative duration runs until _stop is set. The end is measured on _options.clock, while each
// wait below is real time.
void TestServer::serveFor(double seconds) {
    const double end = seconds < 0 ? -1 : now() + seconds;
    while (!_stop && (end < 0 || now() < end)) {
        _impl->io.restart();
        // Sleeps until a socket handler has run or 5 ms have passed, which bounds how long a due
        // timer goes unnoticed on a quiet link.
        _impl->io.run_one_for(std::chrono::milliseconds(5));
        poll();
    }
}

}  // namespace rarov::testserver
