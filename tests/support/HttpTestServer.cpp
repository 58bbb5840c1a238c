/*
 * Runs an embedded Python server as a child process and works with it through files in a shared
 * root folder. The script appends each request path to requests.log, which the hit counters read
 * back. In the other direction, a test writes release files and faults.txt, and the script looks
 * at them while it handles a request. Nothing here deletes these files, so a second server on the
 * same root goes on with the earlier counts, faults and releases.
 */
#include "support/HttpTestServer.h"

#include <fstream>
#include <sstream>

namespace rarov::test {

namespace {

// Port 0 lets the system pick a free port, which the script prints as its first output. Each
// request is logged and counted under one lock, so two parallel requests for the same path get
// different numbers in seen. The log is closed before the reply goes out, so a client that has its
// answer can rely on the request being counted. The watchdog blocks on stdin and ends the process
// at end of file.
const char* kServerScript = R"PY(
import os, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

root = sys.argv[1]
log_lock = threading.Lock()

class H(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    disable_nagle_algorithm = True
    def log_message(self, *a): pass
    def reply(self, code, body=b''):
        self.send_response(code)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def fault(self):
        # "<times> <status> <path>" lines: the first <times> requests of <path> get <status>.
        try:
            with open(os.path.join(root, 'faults.txt')) as f: lines = f.read().splitlines()
        except OSError: return None
        for line in lines:
            parts = line.split(' ', 2)
            if len(parts) == 3 and parts[2] == self.path and self.seen <= int(parts[0]): return int(parts[1])
        return None
    def do_GET(self):
        with log_lock:
            with open(os.path.join(root, 'requests.log'), 'a') as f:
                f.write(self.path + '\n')
            with open(os.path.join(root, 'requests.log')) as f:
                self.seen = sum(1 for line in f if line.rstrip('\n') == self.path)
        code = self.fault()
        if code is not None: return self.reply(code, b'fault')
        p = self.path.split('?', 1)[0]
        if p.startswith('/file/'): self.reply(200, ('body of ' + p).encode())
        elif p.startswith('/tree/'):
            segs = p[6:].split('/')
            full = os.path.join(root, 'tree', *segs)
            if any(s in ('', '.', '..') for s in segs) or not os.path.isfile(full): return self.reply(404, b'none')
            with open(full, 'rb') as f: self.reply(200, f.read())
        elif p.startswith('/static/'):
            name = p[8:]
            full = os.path.join(root, 'static', name)
            if '/' in name or name in ('', '.', '..') or not os.path.isfile(full): return self.reply(404, b'none')
            with open(full, 'rb') as f: self.reply(200, f.read())
        elif p.startswith('/endless/') or p.startswith('/huge/'):
            # A body that never ends: chunked, or announcing a terabyte.
            self.send_response(200)
            if p.startswith('/huge/'): self.send_header('Content-Length', str(1 << 40))
            else: self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            block = b'x' * 65536
            chunk = block if p.startswith('/huge/') else b'%x\r\n' % len(block) + block + b'\r\n'
            try:
                while True: self.wfile.write(chunk)
            except OSError: pass
            self.close_connection = True
        elif p == '/empty': self.reply(200, b'')
        elif p.startswith('/status/'): self.reply(int(p[8:]), b'status page')
        elif p.startswith('/slow/'):
            time.sleep(int(p.split('/')[2]) / 1000.0); self.reply(200, b'late')
        elif p.startswith('/hold/'):
            ident = p[6:]
            end = time.time() + 20
            while time.time() < end:
                if os.path.exists(os.path.join(root, 'release-' + ident)) or \
                   os.path.exists(os.path.join(root, 'release-all')): break
                time.sleep(0.003)
            self.reply(200, ('held ' + ident).encode())
        else: self.reply(404, b'no route')

class S(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128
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

}  // namespace

HttpTestServer::HttpTestServer(std::filesystem::path root) : _root(std::move(root)) {
    // This also creates the root, where the script's log has to be opened. The tree folder is left
    // to the tests that need it.
    std::filesystem::create_directories(staticDir());
}

HttpTestServer::~HttpTestServer() { stop(); }

// The root becomes the script's first argument, so both sides use the same folder.
bool HttpTestServer::start(std::string& error) { return _server.start(kServerScript, {_root.string()}, error); }

void HttpTestServer::stop() { _server.stop(); }

std::string HttpTestServer::url(const std::string& path) const { return _server.url(path); }

int HttpTestServer::hits(const std::string& path) const {
    // Before the first request there is no log; the stream then fails to open, the loop does not
    // run and the result is 0.
    std::ifstream in(_root / "requests.log");
    int n = 0;
    // The whole line has to match: a request for /file/a?v=2 does not count as a hit of /file/a.
    for (std::string line; std::getline(in, line);)
        if (line == path) ++n;
    return n;
}

// Requests answered with a fault or a 404 count too, since the script logs before it picks a
// route.
int HttpTestServer::totalHits() const {
    std::ifstream in(_root / "requests.log");
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Only the file's existence matters, not its text. It may be written before the request arrives,
// and it stays, so later holds with the same id are answered at once.
void HttpTestServer::release(const std::string& id) const { std::ofstream(_root / ("release-" + id)) << "go"; }

// Frees the requests held now and those that come later, whatever their id.
void HttpTestServer::releaseAll() const { std::ofstream(_root / "release-all") << "go"; }

void HttpTestServer::failFirst(const std::string& path, int times, int status) const {
    // Appending keeps the faults of other paths. The count runs from the start of the log, not
    // from this call. The first line that still applies wins: with "1 404 /a" and then "3 500 /a",
    // request 1 gets 404, requests 2 and 3 get 500, and request 4 is served.
    std::ofstream(_root / "faults.txt", std::ios::app) << times << ' ' << status << ' ' << path << '\n';
}

}  // namespace rarov::test
