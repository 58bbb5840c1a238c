/*
 * Serves voice clips over HTTP from a folder, one request per connection. Listening queues the
 * first accept, and from then on sockets advance only inside poll(), which the owner has to keep
 * calling. Received bytes gather in a connection until its head and body are complete, then the
 * path picks an upload, a stored clip or an error status. Handlers refer to a connection by its id
 * in a shared map, so one that runs after the connection was closed finds nothing and does no
 * harm. Writing the response, even when it fails, ends the connection.
 */
#include "VoiceHttp.h"

#include <asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Loopback.h"
#include "framework/log/Log.h"

namespace rarov::testserver {

// One client connection. The pending handlers share its ownership with the map, so the buffer
// being read into outlives the map entry.
struct VoiceHttp::Conn {
    explicit Conn(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    // Everything received so far, head and body together; each read appends here, and parsing
    // starts again from its beginning.
    std::string in;
    std::array<char, 8192> buffer{};
    double lastSeen = 0;
    // Set once a response is queued; it stops further reads, so a connection gets one answer.
    bool answered = false;
};

struct VoiceHttp::Impl {
    // Declared first so that it is destroyed last, after the acceptor and the map of sockets that
    // run on it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::map<std::uint64_t, std::shared_ptr<Conn>> conns;
    // Ids only count up, so a late handler can't reach a newer connection by an old id.
    std::uint64_t nextId = 1;
};

namespace {

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    default: return "Error";
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower() is undefined for negative values, hence the step through unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of a header, by its name in any case; nothing when absent.
std::optional<std::string> header(std::string_view head, std::string_view name) {
    // The search starts at the first line break, which skips the request line. A head without one
    // must be given a leading "\r\n", as parseForm does. The first matching header wins.
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, end == std::string_view::npos ? end : end - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && lower(line.substr(0, colon)) == lower(name)) {
            std::string_view v = line.substr(colon + 1);
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
            return std::string(v);
        }
        at = end;
    }
    return std::nullopt;
}

// A parameter of a header value such as `name="file"` or `boundary=xyz`.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
    // Lowering keeps the length, so a position found in the lowered copy also fits the original,
    // from which the value is taken with its case intact.
    const std::string low = lower(value);
    const std::string key = lower(name) + "=";
    std::size_t at = 0;
    while ((at = low.find(key, at)) != std::string::npos) {
        // The name must start the value or follow ';' or a space. Looking for "name" in
        // `form-data; filename="a.amr"; name="file"`, the hit inside "filename" follows an 'e' and
        // is passed over, and the result is "file".
        if (at == 0 || low[at - 1] == ';' || low[at - 1] == ' ') break;
        at += key.size();
    }
    if (at == std::string::npos) return std::nullopt;
    std::string_view v = value.substr(at + key.size());
    if (!v.empty() && v.front() == '"') {
        v.remove_prefix(1);
        const std::size_t q = v.find('"');
        // A quoted value that never closes counts as absent.
        if (q == std::string_view::npos) return std::nullopt;
        return std::string(v.substr(0, q));
    }
    return std::string(v.substr(0, v.find(';')));
}

bool wholeNumber(const std::string& s, long long& out) {
    // Digits only, so a sign or a space is refused. Eighteen digits always fit a long long, so
    // stoll cannot throw; `out` stays untouched on failure.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(s);
    return true;
}

}  // namespace

VoiceHttp::VoiceHttp(Options options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
    // A steady clock does not jump when the system time is set, which the idle check relies on.
    if (!_options.clock)
        _options.clock = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
}

VoiceHttp::~VoiceHttp() {
    // The error_code overloads keep close() from throwing out of the destructor.
    asio::error_code ignored;
    for (auto& [id, c] : _impl->conns) c->socket.close(ignored);
    _impl->conns.clear();
    _impl->acceptor.close(ignored);
}

double VoiceHttp::now() const { return _options.clock(); }

// Holds the real port only after listen() has succeeded; before that it is 0.
std::string VoiceHttp::origin() const { return "http://" + _options.host + ":" + std::to_string(_port); }

eng::ErrorOr<void> VoiceHttp::listen() {
    std::error_code ec;
    std::filesystem::create_directories(_options.folder, ec);
    if (ec) return eng::fail("cannot make the voice folder " + _options.folder + ": " + ec.message());
    auto port = listenOnLoopback(_impl->acceptor, _options.host, _options.port, "the voice service");
    if (!port) return port.error();
    _port = *port;
    accept();
    return {};
}

std::size_t VoiceHttp::poll() {
    // An io_context that ran out of work stays stopped, and poll() would then return at once
    // without this restart.
    _impl->io.restart();
    const std::size_t n = _impl->io.poll();
    const double t = now();
    // close() erases from the map, so the ids are collected first and closed after the loop.
    // `lastSeen` moves on accept and on each read, not while a response is being written.
    std::vector<std::uint64_t> idle;
    for (const auto& [id, c] : _impl->conns)
        if (t - c->lastSeen > kIdleSeconds) idle.push_back(id);
    for (auto id : idle) close(id);
    return n;
}

void VoiceHttp::accept() {
    auto conn = std::make_shared<Conn>(_impl->io);
    // One accept is pending at a time, and each completion queues the next. An aborted one means
    // the acceptor was closed, so the chain ends there; after other errors it goes on.
    _impl->acceptor.async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
        if (ec) {
            if (ec != asio::error::operation_aborted) accept();
            return;
        }
        const std::uint64_t id = _impl->nextId++;
        conn->lastSeen = now();
        _impl->conns[id] = conn;
        readFrom(id);
        accept();
    });
}

void VoiceHttp::readFrom(std::uint64_t id) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    auto conn = it->second;
    conn->socket.async_read_some(asio::buffer(conn->buffer),
                                 [this, id, conn](const asio::error_code& ec, std::size_t n) {
                                     // The idle check may have closed the connection while this
                                     // read was pending; close() then finds no entry and returns.
                                     if (ec || !_impl->conns.count(id)) {
                                         close(id);
                                         return;
                                     }
                                     conn->lastSeen = now();
                                     conn->in.append(conn->buffer.data(), n);
                                     handle(id);
                                     // Reads on only while the request is incomplete: handle()
                                     // returns without answering in that case.
                                     if (_impl->conns.count(id) && !conn->answered) readFrom(id);
                                 });
}

// Runs after every read on all bytes so far. Returning without a response means "wait for more";
// every other way out responds exactly once.
void VoiceHttp::handle(std::uint64_t id) {
    auto conn = _impl->conns.at(id);
    const std::size_t headEnd = conn->in.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        if (conn->in.size() > kMaxHeaderBytes) respond(id, 400, "text/plain", "header too large");
        return;
    }
    const std::string head = conn->in.substr(0, headEnd);
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    std::istringstream words(requestLine);
    std::string method, target;
    words >> method >> target;
    const std::string path = target.substr(0, target.find('?'));
    // Without a Content-Length the body counts as empty, as for a plain GET.
    std::size_t length = 0;
    if (auto l = header(head, "Content-Length")) {
        long long n = 0;
        if (!wholeNumber(*l, n)) return respond(id, 400, "text/plain", "bad length");
        // Refused from the head alone, before the body has been received.
        if (static_cast<unsigned long long>(n) > kMaxBodyBytes) return respond(id, 413, "text/plain", "too large");
        length = static_cast<std::size_t>(n);
    } else if (header(head, "Transfer-Encoding")) {
        return respond(id, 400, "text/plain", "a length is needed");
    }
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a length of 50, the
    // request is complete at 154 bytes.
    if (conn->in.size() < headEnd + 4 + length) return;
    const std::string_view body = std::string_view(conn->in).substr(headEnd + 4, length);

    if (path == "/upload/chat_voice") {
        if (method != "POST") return respond(id, 405, "text/plain", "POST only");
        const auto form = parseForm(header(head, "Content-Type").value_or(""), body);
        if (!form) return respond(id, 400, "text/plain", "not a form");
        return respond(id, 200, "application/json", answerUpload(*form));
    }
    if (path.rfind("/voice/", 0) == 0) {
        if (method != "GET") return respond(id, 405, "text/plain", "GET only");
        const std::string name = path.substr(7);
        std::ifstream in(std::filesystem::path(_options.folder) / name, std::ios::binary);
        if (!isClipName(name) || !in) return respond(id, 404, "text/plain", "no such clip");
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return respond(id, 200, "audio/amr", bytes.str());
    }
    respond(id, 404, "text/plain", "not here");
}

// Builds the JSON answer. The HTTP status is 200 even for a refusal, which shows only as a nonzero
// `ret`.
std::string VoiceHttp::answerUpload(const std::map<std::string, std::string>& form) {
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    Upload up;
    long long uin = 0, seconds = 0;
    up.bytes = field("file");
    up.key = field("key");
    // A missing field reads as an empty string, which wholeNumber refuses, so absent and malformed
    // numbers end the same way. The duration must be 1 to 60.
    if (!wholeNumber(field("uin"), uin) || !wholeNumber(field("duration"), seconds) || seconds < 1 || seconds > 60 ||
        up.bytes.empty()) {
        logw("an upload without its fields is refused", TAG);
        return nlohmann::json{{"ret", BAD_UPLOAD}}.dump();
    }
    up.uin = uin;
    up.duration = static_cast<int>(seconds);
    // Without a `check` callback every well-formed upload is taken.
    if (const int refused = _options.check ? _options.check(up) : 0; refused != 0) {
        logw("an upload of " + std::to_string(uin) + " is refused: " + std::to_string(refused), TAG);
        return nlohmann::json{{"ret", refused}}.dump();
    }
    // The clip's name is the server's own: nothing the client sent reaches a path.
    const std::string name = "clip-" + std::to_string(uin) + "-" + std::to_string(_nextClip++) + ".amr";
    const auto url = put(name, up.bytes);
    if (!url) return nlohmann::json{{"ret", BAD_UPLOAD}}.dump();
    ++_uploads;
    // For a duration of 5 the address ends in "?voice_time=5". handle() cuts the query off, so the
    // address can be fetched as it stands.
    const std::string address = *url + "?voice_time=" + std::to_string(up.duration);
    if (_options.stored) _options.stored(up, address);
    return nlohmann::json{{"ret", 0}, {"url", address}}.dump();
}

std::optional<std::string> VoiceHttp::put(const std::string& name, const std::string& bytes) {
    if (!isClipName(name)) return std::nullopt;
    std::ofstream out(std::filesystem::path(_options.folder) / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the stream, so a write that fails only then is still seen by the test below.
    out.close();
    if (!out) return std::nullopt;
    return origin() + "/voice/" + name;
}

bool VoiceHttp::isClipName(std::string_view name) {
    constexpr std::string_view kExt = ".amr";
    // The name needs at least one character before ".amr" and may have 128 in all. The stem's
    // characters allow no dot or slash, so a name cannot lead out of the folder.
    if (name.size() <= kExt.size() || name.size() > 128 || name.substr(name.size() - kExt.size()) != kExt) return false;
    const std::string_view stem = name.substr(0, name.size() - kExt.size());
    for (char c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::optional<std::map<std::string, std::string>> VoiceHttp::parseForm(std::string_view contentType,
                                                                       std::string_view body) {
    if (lower(contentType).rfind("multipart/form-data", 0) != 0) return std::nullopt;
    const auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    // In the body each boundary is preceded by two dashes; the last one is also followed by two,
    // which is what ends the loop with success.
    const std::string delimiter = "--" + *boundary;
    std::map<std::string, std::string> parts;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return std::nullopt;
    for (;;) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return parts;
        if (body.substr(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        const std::size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string_view::npos) return std::nullopt;
        // The leading line break makes header() see the part's first line, which it would
        // otherwise skip.
        const std::string head = "\r\n" + std::string(body.substr(at, headEnd - at));
        // The line break before a delimiter belongs to the delimiter, not to the part, so the
        // clip's bytes come out exact.
        const std::size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string_view::npos) return std::nullopt;
        const auto disposition = header(head, "Content-Disposition");
        const auto name = disposition ? parameter(*disposition, "name") : std::nullopt;
        if (!name) return std::nullopt;
        // A repeated name keeps its last part.
        parts[*name] = std::string(body.substr(headEnd + 4, next - headEnd - 4));
        // Steps over the line break onto the delimiter itself, where the next round expects to
        // start.
        at = next + 2;
    }
}

void VoiceHttp::respond(std::uint64_t id, int status, const std::string& type, const std::string& body) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    auto conn = it->second;
    conn->answered = true;
    // The write is asynchronous and does not copy the text, so the handler holds it until the
    // write is done.
    auto out = std::make_shared<std::string>(
        "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nContent-Type: " + type +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    asio::async_write(conn->socket, asio::buffer(*out),
                      [this, id, out](const asio::error_code&, std::size_t) { close(id); });
}

// Can be called repeatedly for one id: once the entry is gone it does nothing.
void VoiceHttp::close(std::uint64_t id) {
    auto it = _impl->conns.find(id);
    if (it == _impl->conns.end()) return;
    asio::error_code ignored;
    it->second->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    it->second->socket.close(ignored);
    _impl->conns.erase(it);
}

}  // namespace rarov::testserver
