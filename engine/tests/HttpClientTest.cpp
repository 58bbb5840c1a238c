/*
 * Exercises an HTTP client against a small Python server on the loopback interface that answers
 * each path in one known way. Requests are started on the client, but results arrive only through
 * callbacks run by poll(), so the tests pump the client until a condition holds or a time limit
 * passes. A recorder per request keeps the number of calls, the last response and whether a call
 * came outside poll(). One server process serves the whole suite, while each test has its own
 * temporary folder and its own clients.
 */
#include "eng/HttpClient.h"

#include <gtest/gtest.h>

#include "support/ScriptServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using eng::test::readFile;
using namespace std::chrono_literals;
using eng::FormField;
using eng::HttpClient;
using eng::HttpError;
using eng::HttpOptions;
using eng::HttpResponse;

namespace {

// Loopback-only test server. Bodies from /bytes and /chunked follow pattern(); /redirect/N
// redirects N more times; POST parses multipart/form-data and answers one line per part:
// name, file name, content type and hex payload, tab-separated. It exits when its stdin closes.
const char* kServerScript = R"PY(
import re, sys, threading, time, os
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlparse, parse_qs

def pattern(n):
    return bytes((i * 31 + 7) & 255 for i in range(n))

class H(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    disable_nagle_algorithm = True
    def log_message(self, *a): pass
    def reply(self, code, body=b'', headers=()):
        self.send_response(code)
        for k, v in headers: self.send_header(k, v)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        u = urlparse(self.path); q = parse_qs(u.query); p = u.path
        num = lambda k: int(q.get(k, ['0'])[0])
        if p == '/ok': self.reply(200, b'hello')
        elif p.startswith('/status/'): self.reply(int(p[8:]), b'status page')
        elif p == '/slow':
            time.sleep(num('ms') / 1000.0); self.reply(200, b'late')
        elif p.startswith('/redirect/'):
            n = int(p[10:])
            if n > 0: self.reply(302, b'moved', [('Location', '/redirect/%d' % (n - 1))])
            else: self.reply(200, b'landed')
        elif p == '/to-file': self.reply(302, b'', [('Location', 'file:///etc/passwd')])
        elif p == '/to-http': self.reply(302, b'', [('Location', 'http://' + self.headers['Host'] + '/ok')])
        elif p == '/to-https': self.reply(302, b'', [('Location', 'https://127.0.0.1:9/ok')])
        elif p == '/bytes': self.reply(200, pattern(num('n')))
        elif p == '/chunked':
            data = pattern(num('n'))
            self.send_response(200); self.send_header('Transfer-Encoding', 'chunked'); self.end_headers()
            for i in range(0, len(data), 4096):
                c = data[i:i + 4096]
                self.wfile.write(b'%x\r\n' % len(c) + c + b'\r\n')
            self.wfile.write(b'0\r\n\r\n')
        elif p == '/short':
            self.send_response(200); self.send_header('Content-Length', '100'); self.end_headers()
            self.wfile.write(b'x' * 10); self.close_connection = True
        elif p == '/header': self.reply(200, (self.headers.get(q['name'][0]) or '').encode())
        elif p == '/close': self.close_connection = True
        else: self.reply(404, b'no route')
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        boundary = self.headers.get('Content-Type', '').split('boundary=', 1)[1].strip('"').encode()
        out = b''
        for part in body.split(b'--' + boundary)[1:-1]:
            head, _, payload = part[2:].partition(b'\r\n\r\n')
            name = fname = ctype = b''
            for line in head.split(b'\r\n'):
                key, _, val = line.partition(b':')
                if key.lower() == b'content-disposition':
                    m = re.search(rb'(?:^|;)\s*name="([^"]*)"', val); name = m.group(1) if m else b''
                    m = re.search(rb'filename="([^"]*)"', val); fname = m.group(1) if m else b''
                elif key.lower() == b'content-type': ctype = val.strip()
            out += b'\t'.join([name, fname, ctype, payload[:-2].hex().encode()]) + b'\n'
        self.reply(200, out)

class S(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64
    def handle_error(self, *a): pass

def watchdog():
    sys.stdin.read()
    os._exit(0)
threading.Thread(target=watchdog, daemon=True).start()
threading.Timer(120, lambda: os._exit(0)).start()
srv = S(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";

// Must stay the same formula as pattern() in the server script, since bodies are compared byte for
// byte. It starts 7, 38, 69 and wraps at index 9, where 286 becomes 30. As 31 is odd, all 256 byte
// values occur in each run of 256, including zero and line breaks.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) & 255);
    return s;
}

// Gives two lower-case digits per byte, high half first, to match what Python's hex() puts into
// the reply to a form.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Read as unsigned, because a byte such as 0xff held in a signed char would give a negative
    // index; here it yields 15 and 15, hence "ff".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Replaces existing content. The stream is a temporary, so it is flushed and closed by the end of
// the statement and the file can be read or uploaded straight after.
void writeFile(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// A directory is listed in no particular order, so the names are sorted for comparison. Tests use
// the full list to notice partial files left beside the target.
std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Ties the general script runner to the script above. When start() returns false, the reason is in
// the error string.
class TestServer {
public:
    bool start(std::string& error) { return _server.start(kServerScript, {}, error); }
    void stop() { _server.stop(); }
    std::string url(const std::string& path) const { return _server.url(path); }

private:
    eng::test::ScriptServer _server;
};

// Lets callbacks check that they run inside poll().
bool g_inPoll = false;

// Raises the flag only around the call. Tests have to poll through here, since a direct
// client.poll() would make its callbacks look as if they came from outside.
void pollOnce(HttpClient& client) {
    g_inPoll = true;
    client.poll();
    g_inPoll = false;
}

// Polls at least once even when the limit is zero or negative, and checks the condition before the
// deadline, so a result that arrives on the last poll still counts. Returns false only when time
// has run out.
template <class Pred>
bool pumpUntil(HttpClient& client, Pred done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollOnce(client);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // A short sleep keeps the loop from spinning and delays the notice of a result by little
        // more than 2 ms.
        std::this_thread::sleep_for(2ms);
    }
}

// The condition never holds, so this polls for the whole span; the false that pumpUntil() then
// returns is expected and dropped.
void pumpFor(HttpClient& client, std::chrono::milliseconds span) {
    pumpUntil(
        client, [] { return false; }, span);
}

// Records what one callback, or several sharing it, delivered. The callback keeps a pointer to
// this object, so the object must neither move nor die while a request can still call it; that is
// why the vectors of these are sized before any request starts.
struct Calls {
    int count = 0;
    bool outsidePoll = false;
    HttpResponse last;

    HttpClient::Callback callback() {
        return [this](const HttpResponse& r) {
            ++count;
            // Copied, so that the test can inspect the response after the callback has returned.
            last = r;
            // Only ever set, never cleared, so one call from outside poll() stays visible however
            // many correct ones follow.
            if (!g_inPoll) outsidePoll = true;
        };
    }
};

// Shares one server among all tests, because starting a process for each would be slow, and gives
// each test an empty folder of its own.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        s_server = new TestServer;
        // The reason is stored instead of being reported here, so that SetUp() can fail each test
        // with it.
        if (!s_server->start(error)) s_error = error;
    }
    static void TearDownTestSuite() {
        s_server->stop();
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(s_error.empty()) << s_error;
        static int counter = 0;
        // The process id separates test programs running at the same time, and the counter
        // separates the tests within one.
        _dir = fs::temp_directory_path() / ("eng_http_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(_dir);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    static std::string url(const std::string& path) { return s_server->url(path); }
    // Asks for each case's path with the options `configure` gives it; true once all have answered.
    template <class Case, class Configure>
    static bool getEach(HttpClient& client, const std::vector<Case>& cases, std::vector<Calls>& calls,
                        Configure configure) {
        // Needs one recorder per case, in the same order; all requests are in flight together. The
        // result is false if some are still pending at pumpUntil()'s limit.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            HttpOptions options;
            configure(options, cases[i]);
            client.get(url(cases[i].path), options, calls[i].callback());
        }
        return pumpUntil(client, [&] { return client.pendingCount() == 0; });
    }

    static TestServer* s_server;
    static std::string s_error;
    fs::path _dir;
};

TestServer* HttpClientTest::s_server = nullptr;
std::string HttpClientTest::s_error;

TEST_F(HttpClientTest, GetReportsStatusAndBody) {
    struct Case {
        std::string path;
        bool ok;
        long status;
        HttpError error;
        std::string body;
    };
    // Only a 2xx status counts as ok. An error status still delivers its page as the body, while a
    // transfer that breaks off delivers none: "/short" reports the 200 it received but drops its
    // 10 bytes.
    const std::vector<Case> cases = {
        {"/ok", true, 200, HttpError::None, "hello"},
        {"/status/204", true, 204, HttpError::None, ""},
        {"/status/404", false, 404, HttpError::HttpStatus, "status page"},
        {"/status/500", false, 500, HttpError::HttpStatus, "status page"},
        {"/bytes?n=200000", true, 200, HttpError::None, pattern(200000)},
        {"/chunked?n=30000", true, 200, HttpError::None, pattern(30000)},
        // Connection closed without a reply, and a body shorter than its Content-Length.
        {"/close", false, 0, HttpError::Network, ""},
        {"/short", false, 200, HttpError::Network, ""},
    };
    HttpClient client;
    std::vector<Calls> calls(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) client.get(url(cases[i].path), {}, calls[i].callback());
    // Starting a request must not complete it, so all of them still count as pending before the
    // first poll.
    EXPECT_EQ(client.pendingCount(), cases.size());
    ASSERT_TRUE(pumpUntil(client, [&] { return client.pendingCount() == 0; }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const auto& c = cases[i];
        const auto& r = calls[i].last;
        EXPECT_EQ(calls[i].count, 1);
        EXPECT_FALSE(calls[i].outsidePoll);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error) << r.message;
        EXPECT_EQ(r.body, c.body);
        // The address is reported for failed requests too, so a caller can tell which one broke.
        EXPECT_EQ(r.effectiveUrl, url(c.path));
        if (!c.ok) {
            EXPECT_FALSE(r.message.empty());
        }
    }
}

TEST_F(HttpClientTest, SchemeIsCaseInsensitiveAndHeadersAreSent) {
    HttpClient client;
    Calls upper, header;
    client.get("HTTP" + url("/ok").substr(4), {}, upper.callback());
    HttpOptions options;
    options.headers = {"X-Rarov: table-7"};
    // The server answers with the value of the named request header, so the body shows what was
    // really sent.
    client.get(url("/header?name=X-Rarov"), options, header.callback());
    ASSERT_TRUE(pumpUntil(client, [&] { return client.pendingCount() == 0; }));
    EXPECT_TRUE(upper.last.ok) << upper.last.message;
    EXPECT_EQ(upper.last.body, "hello");
    EXPECT_TRUE(header.last.ok) << header.last.message;
    EXPECT_EQ(header.last.body, "table-7");
}

TEST_F(HttpClientTest, RedirectsAreBoundedAndStayOnHttp) {
    // An empty effectivePath means that the final address is not checked. httpsOnly has a default,
    // so only the rows that need it name it.
    struct Case {
        std::string path;
        bool follow;
        bool ok;
        HttpError error;
        std::string body;
        std::string effectivePath;
        bool httpsOnly = false;
    };
    // The limit is five hops: "/redirect/5" needs exactly five to reach "/redirect/0", and
    // "/redirect/6" would need a sixth and fails as a network error. With following turned off,
    // the 302 is itself the answer, body included, and counts as an HTTP status error.
    const std::vector<Case> cases = {
        {"/redirect/2", true, true, HttpError::None, "landed", "/redirect/0"},
        {"/redirect/5", true, true, HttpError::None, "landed", "/redirect/0"},
        {"/redirect/6", true, false, HttpError::Network, "", ""},
        {"/redirect/1", false, false, HttpError::HttpStatus, "moved", "/redirect/1"},
        {"/to-file", true, false, HttpError::ProtocolNotAllowed, "", ""},
        {"/to-http", true, true, HttpError::None, "hello", "/ok"},
        // Kept to https: a 302 to plain http is refused, relative or not; one to https is followed
        // (and fails only because nothing answers there).
        {"/to-http", true, false, HttpError::ProtocolNotAllowed, "", "", true},
        {"/redirect/1", true, false, HttpError::ProtocolNotAllowed, "", "", true},
        {"/to-https", true, false, HttpError::Network, "", "", true},
    };
    HttpClient client;
    std::vector<Calls> calls(cases.size());
    ASSERT_TRUE(getEach(client, cases, calls, [](HttpOptions& o, const Case& c) {
        o.followRedirects = c.follow;
        o.redirectsHttpsOnly = c.httpsOnly;
    }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const auto& c = cases[i];
        const auto& r = calls[i].last;
        EXPECT_EQ(calls[i].count, 1);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error) << r.message;
        EXPECT_EQ(r.body, c.body);
        if (!c.effectivePath.empty()) {
            EXPECT_EQ(r.effectiveUrl, url(c.effectivePath));
        }
        // Without following, the redirect's own status must reach the caller.
        if (!c.follow) {
            EXPECT_EQ(r.status, 302);
        }
    }
}

TEST_F(HttpClientTest, UnusableRequestsFailOnTheNextPollOnly) {
    // The first group names a scheme other than http or https, in either case of letters. The
    // second cannot be used as an address at all: it is empty, has no scheme, has a scheme that
    // starts with a digit, has no host, or has a port above 65535.
    struct Case {
        std::string url;
        HttpError error;
    };
    const std::vector<Case> cases = {
        {"file:///etc/passwd", HttpError::ProtocolNotAllowed},
        {"FILE:///etc/passwd", HttpError::ProtocolNotAllowed},
        {"ftp://127.0.0.1/x", HttpError::ProtocolNotAllowed},
        {"gopher://127.0.0.1/", HttpError::ProtocolNotAllowed},
        {"", HttpError::InvalidUrl},
        {"127.0.0.1/ok", HttpError::InvalidUrl},
        {"1http://127.0.0.1/", HttpError::InvalidUrl},
        {"http://", HttpError::InvalidUrl},
        {"http://127.0.0.1:99999/", HttpError::InvalidUrl},
    };
    const fs::path target = _dir / "never.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new client for each address makes the pending count of 3 belong to these three
        // requests alone.
        HttpClient client;
        Calls get, download, post;
        client.get(c.url, {}, get.callback());
        client.download(c.url, target.string(), {}, download.callback());
        client.postForm(c.url, {FormField::text("a", "b")}, {}, post.callback());
        // Failures already known at the start are still held back, so a caller has the request's
        // id before its callback can run.
        EXPECT_EQ(get.count + download.count + post.count, 0);
        EXPECT_EQ(client.pendingCount(), 3u);
        // One poll is enough for all three, as there is no server to wait for.
        pollOnce(client);
        for (const Calls* k : {&get, &download, &post}) {
            EXPECT_EQ(k->count, 1);
            EXPECT_FALSE(k->outsidePoll);
            EXPECT_FALSE(k->last.ok);
            EXPECT_EQ(k->last.status, 0);
            EXPECT_EQ(k->last.error, c.error) << k->last.message;
            EXPECT_TRUE(k->last.body.empty());
        }
        EXPECT_EQ(client.pendingCount(), 0u);
        // A refused download must create neither the target nor a partial file.
        EXPECT_TRUE(listDir(_dir).empty());
    }

    HttpClient client;
    Calls badHeader, badFile, badFolder;
    HttpOptions injected;
    // The line break inside the value would start a second header, so the request is refused as a
    // whole and reported as InvalidUrl.
    injected.headers = {"X-A: 1\r\nX-B: 2"};
    client.get(url("/ok"), injected, badHeader.callback());
    client.postForm(url("/"), {FormField::file("f", (_dir / "missing.txt").string())}, {}, badFile.callback());
    // The missing parent folder is not created; the download fails as a file error, like the
    // upload of a missing file above it.
    client.download(url("/ok"), (_dir / "no-such-folder" / "x.bin").string(), {}, badFolder.callback());
    EXPECT_EQ(badHeader.count + badFile.count + badFolder.count, 0);
    pollOnce(client);
    EXPECT_EQ(badHeader.last.error, HttpError::InvalidUrl);
    EXPECT_EQ(badFile.last.error, HttpError::Io);
    EXPECT_EQ(badFolder.last.error, HttpError::Io);
    EXPECT_EQ(badHeader.count + badFile.count + badFolder.count, 3);
}

TEST_F(HttpClientTest, TimeoutFailsOnceWithoutLateSuccess) {
    HttpClient client;
    Calls calls;
    HttpOptions options;
    options.timeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    client.get(url("/slow?ms=1000"), options, calls.callback());
    ASSERT_TRUE(pumpUntil(client, [&] { return calls.count > 0; }));
    // The server sleeps for 1 s, so an end before 0.9 s can only come from the 0.3 s limit and not
    // from the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_EQ(calls.last.error, HttpError::Timeout) << calls.last.message;
    EXPECT_FALSE(calls.last.ok);
    EXPECT_TRUE(calls.last.body.empty());
    // Past the moment the server answers.
    pumpFor(client,
            1300ms - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
    // The pumping went on until about 1.3 s after the start, past the reply due at 1.0 s; a late
    // success would have made this 2.
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, AbortedRequestsNeverCallBack) {
    const fs::path target = _dir / "slow.bin";
    // Declared outside the block so that it outlives the client, whose callbacks point to it.
    Calls calls;
    {
        HttpClient client;
        const auto get = client.get(url("/slow?ms=300"), {}, calls.callback());
        const auto download = client.download(url("/slow?ms=300"), target.string(), {}, calls.callback());
        const auto refused = client.get("file:///etc/passwd", {}, calls.callback());
        pollOnce(client);
        // Started after the poll, so unlike the refused request before it, its failure is still
        // waiting to be delivered when it is aborted.
        const auto queued = client.get("file:///etc/passwd", {}, calls.callback());
        EXPECT_EQ(client.pendingCount(), 3u);  // "refused" was already delivered
        // A request that has been delivered is no longer known, so aborting it reports false.
        EXPECT_FALSE(client.abort(refused));
        // Forgets the refused request's own, legitimate call; whatever is counted from here on
        // comes from a request that was dropped.
        calls.count = 0;
        for (const auto id : {get, download, queued}) EXPECT_TRUE(client.abort(id));
        // A second abort finds nothing, and id 0 names no request.
        for (const auto id : {get, download, queued, eng::RequestId{0}}) EXPECT_FALSE(client.abort(id));
        EXPECT_EQ(client.pendingCount(), 0u);
        EXPECT_TRUE(listDir(_dir).empty());  // the partial file went with the abort

        // Pending work at destruction is dropped the same way.
        client.get(url("/slow?ms=300"), {}, calls.callback());
        client.download(url("/slow?ms=300"), target.string(), {}, calls.callback());
        // One poll before the block ends, so the client is destroyed with requests it has already
        // begun to work on.
        pollOnce(client);
    }
    HttpClient other;  // keeps the loop realistic while the server answers the dropped requests
    // Twice the server's 300 ms delay, so its answers to the dropped requests have been sent by
    // the time the count is read.
    pumpFor(other, 600ms);
    EXPECT_EQ(calls.count, 0);
    EXPECT_TRUE(listDir(_dir).empty());
}

TEST_F(HttpClientTest, CallbacksMayAbortAndStartRequests) {
    HttpClient client;
    int delivered = 0;
    Calls later;
    // The first answer cancels the other two, even if they finished in the same poll, and starts a
    // new request from within the callback. The client must withstand both changes to its requests
    // while it is delivering.
    auto onDone = [&](const HttpResponse&) {
        ++delivered;
        client.abortAll();
        // This address is refused without a server, so the new request is due on the very next
        // poll, independent of network timing.
        client.get("file:///etc/passwd", {}, later.callback());
    };
    for (int i = 0; i < 3; ++i) client.get(url("/ok"), {}, onDone);
    ASSERT_TRUE(pumpUntil(client, [&] { return delivered > 0; }));
    EXPECT_EQ(later.count, 0);  // started inside poll(), so due on the next one
    pollOnce(client);
    EXPECT_EQ(later.count, 1);
    // Gives the two cancelled requests time to show up wrongly before the count is checked.
    pumpFor(client, 100ms);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, BodyCapRejectsLargerBodies) {
    // The cap is inclusive: 5000 bytes pass a cap of 5000 and fail one of 4999. A cap of 0 allows
    // no body bytes and does not mean unlimited. The server sends chunks of up to 4096 bytes, so
    // 5000 arrive as 4096 + 904 and only the second chunk crosses 4999.
    struct Case {
        std::string path;
        std::uint64_t cap;
        bool ok;
    };
    // /bytes announces its length up front; /chunked does not, so only the running count catches it.
    const std::vector<Case> cases = {
        {"/bytes?n=5000", 5000, true},    {"/bytes?n=5000", 4999, false},    {"/chunked?n=5000", 5000, true},
        {"/chunked?n=5000", 4999, false}, {"/chunked?n=60000", 1000, false}, {"/bytes?n=5000", 0, false},
    };
    HttpClient client;
    std::vector<Calls> calls(cases.size());
    ASSERT_TRUE(getEach(client, cases, calls, [](HttpOptions& o, const Case& c) { o.maxBodyBytes = c.cap; }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path + " cap " + std::to_string(cases[i].cap));
        const auto& r = calls[i].last;
        EXPECT_EQ(calls[i].count, 1);
        EXPECT_EQ(r.ok, cases[i].ok) << r.message;
        EXPECT_EQ(r.error, cases[i].ok ? HttpError::None : HttpError::TooLarge) << r.message;
        // Each case that succeeds asks for 5000 bytes, so one expected body serves them all; a
        // body over the cap is dropped whole rather than cut.
        EXPECT_EQ(r.body, cases[i].ok ? pattern(5000) : std::string());
    }
}

TEST_F(HttpClientTest, DownloadReplacesTargetOnlyOnSuccess) {
    const fs::path target = _dir / "asset.bin";
    {
        // An existing file makes the replacement visible: the old content has to be gone after the
        // success.
        writeFile(target, "old");
        HttpClient client;
        Calls calls;
        client.download(url("/bytes?n=100000"), target.string(), {}, calls.callback());
        ASSERT_TRUE(pumpUntil(client, [&] { return calls.count > 0; }));
        EXPECT_TRUE(calls.last.ok) << calls.last.message;
        // The bytes of a download go to the file alone and are not repeated in the response.
        EXPECT_TRUE(calls.last.body.empty());
        EXPECT_EQ(readFile(target), pattern(100000));
        EXPECT_EQ(listDir(_dir), std::vector<std::string>{"asset.bin"});
    }

    struct Case {
        std::string path;
        // Left empty, no cap is requested, which differs from a cap of 0.
        std::optional<std::uint64_t> cap;
        HttpError error;
    };
    // The failures strike at different stages: at the status, at the announced length, in
    // mid-transfer, at a broken connection and at a redirect. None may touch the target.
    const std::vector<Case> failures = {
        {"/status/404", {}, HttpError::HttpStatus},
        {"/bytes?n=5000", 100, HttpError::TooLarge},
        {"/chunked?n=60000", 10000, HttpError::TooLarge},
        {"/short", {}, HttpError::Network},
        {"/close", {}, HttpError::Network},
        {"/to-file", {}, HttpError::ProtocolNotAllowed},
    };
    HttpClient client;
    std::vector<Calls> calls(failures.size());
    for (std::size_t i = 0; i < failures.size(); ++i) {
        writeFile(target, "old");
        HttpOptions options;
        options.maxBodyBytes = failures[i].cap;
        client.download(url(failures[i].path), target.string(), options, calls[i].callback());
    }
    // All share the target; each streams to its own partial file.
    ASSERT_TRUE(pumpUntil(client, [&] { return client.pendingCount() == 0; }));
    for (std::size_t i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(failures[i].path);
        EXPECT_EQ(calls[i].count, 1);
        EXPECT_FALSE(calls[i].last.ok);
        EXPECT_EQ(calls[i].last.error, failures[i].error) << calls[i].last.message;
        EXPECT_TRUE(calls[i].last.body.empty());
    }
    EXPECT_EQ(readFile(target), "old");
    // Each failed download must also have removed its own partial file, leaving the target as the
    // only entry.
    EXPECT_EQ(listDir(_dir), std::vector<std::string>{"asset.bin"});
}

TEST_F(HttpClientTest, PostFormSendsTextAndFileParts) {
    // The length is given because the text would otherwise end at the zero byte after "PNG"; the
    // 14 also takes in the literal's closing zero. Zero bytes, line breaks and dashes resembling a
    // part boundary check that the content is sent untouched.
    const std::string binary = std::string("PNG\0\r\n--x\r\n\xff\xfe", 14) + pattern(3000);
    const fs::path avatar = _dir / "avatar.raw";
    const fs::path notes = _dir / "notes.txt";
    writeFile(avatar, binary);
    writeFile(notes, "fold\n");

    HttpClient client;
    Calls calls;
    // The server handles a POST the same way on every path, so "/echo" is only a name.
    client.postForm(
        url("/echo"),
        {FormField::text("nick", "Ann & Bob"), FormField::file("avatar", avatar.string(), "face.png", "image/png"),
         FormField::file("log", notes.string())},
        {}, calls.callback());
    ASSERT_TRUE(pumpUntil(client, [&] { return calls.count > 0; }));
    ASSERT_TRUE(calls.last.ok) << calls.last.message;

    std::vector<std::vector<std::string>> parts;
    std::istringstream lines(calls.last.body);
    // Splitting on line breaks and tabs works for any payload because the server sends it as hex
    // digits.
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cols;
        std::istringstream cells(line);
        // getline() yields no cell after a final tab, so a part with an empty payload would come
        // out one column short; the padding below restores it.
        for (std::string cell; std::getline(cells, cell, '\t');) cols.push_back(cell);
        while (cols.size() < 4) cols.emplace_back();
        parts.push_back(cols);
    }
    using Row = std::vector<std::string>;
    ASSERT_EQ(parts.size(), 3u) << calls.last.body;
    // A text field carries neither a file name nor a content type.
    EXPECT_EQ(parts[0], (Row{"nick", "", "", hex("Ann & Bob")}));
    EXPECT_EQ(parts[1], (Row{"avatar", "face.png", "image/png", hex(binary)}));
    EXPECT_EQ(parts[2][0], "log");
    // When no name is given, the last component of the path is sent, not the whole path.
    EXPECT_EQ(parts[2][1], "notes.txt");
    EXPECT_EQ(parts[2][3], hex("fold\n"));
}

TEST_F(HttpClientTest, ProgressRunsInsidePollAndEndsAtTheTotal) {
    const fs::path upload = _dir / "upload.bin";
    writeFile(upload, pattern(200000));
    // Keeps each progress report as a pair of bytes done and total, together with the request's
    // result, so that a report arriving after the result can be noticed.
    struct Probe {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
        bool outsidePoll = false;
        bool afterDone = false;
        Calls calls;
    };
    Probe get, post;
    // The progress function refers to the probe it was made for, so the probes are declared before
    // the client and outlive it.
    auto options = [](Probe& p) {
        HttpOptions o;
        o.progress = [&p](std::uint64_t now, std::uint64_t total) {
            p.seen.emplace_back(now, total);
            if (!g_inPoll) p.outsidePoll = true;
            if (p.calls.count > 0) p.afterDone = true;
        };
        return o;
    };
    HttpClient client;
    client.get(url("/bytes?n=300000"), options(get), get.calls.callback());
    client.postForm(url("/echo"), {FormField::file("f", upload.string())}, options(post), post.calls.callback());
    ASSERT_TRUE(pumpUntil(client, [&] { return client.pendingCount() == 0; }));
    for (Probe* p : {&get, &post}) {
        ASSERT_TRUE(p->calls.last.ok) << p->calls.last.message;
        ASSERT_FALSE(p->seen.empty());
        EXPECT_FALSE(p->outsidePoll);
        EXPECT_FALSE(p->afterDone);
        // Progress may repeat a value but may not fall back.
        for (std::size_t i = 1; i < p->seen.size(); ++i) EXPECT_GE(p->seen[i].first, p->seen[i - 1].first);
        // Without this check the next one could pass on 0 equal to 0, with no total ever reported.
        EXPECT_GT(p->seen.back().second, 0u);
        EXPECT_EQ(p->seen.back().first, p->seen.back().second);
    }
    EXPECT_EQ(get.seen.back().second, 300000u);
    EXPECT_GT(post.seen.back().second, 200000u);  // the file plus multipart framing
}

}  // namespace
