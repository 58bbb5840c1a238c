/*
 * Runs HTTP GETs, downloads to a file and multipart form posts on one libcurl multi handle, with
 * the work advancing inside poll(). A request becomes a Transfer in the active map; when libcurl
 * reports it done, finish() turns it into a response in the ready queue, and poll() then calls the
 * callback. Requests that fail while being set up wait in the deferred queue, so a callback is not
 * run from within the call that starts a request. Callbacks may start or abort requests, so
 * entries are detached from the shared containers before user code runs.
 */
#include "eng/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace eng {

namespace {

constexpr long kMaxRedirects = 5;

void ensureCurlGlobal() {
    // curl_global_init is not thread-safe; a function-local static is initialised exactly once.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw std::runtime_error(std::string("HttpClient: curl_global_init failed: ") + curl_easy_strerror(rc));
}

// Zero, negative and NaN inputs give 0, libcurl's value for its default behaviour. Tiny positive
// ones are raised to 1 so they do not turn into that: 0.0004 s is 0.4 ms, which would round to 0.
long toMillis(double seconds) {
    if (!(seconds > 0.0)) return 0;
    const double ms = seconds * 1000.0;
    // Converting a double that does not fit into long is undefined, and long has just 32 bits on
    // Windows.
    if (ms >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return std::max(1L, static_cast<long>(ms + 0.5));
}

// Our own scheme check runs before libcurl sees the URL, so a foreign scheme is refused even if
// libcurl's parser would read the string differently.
HttpError checkUrl(const std::string& url, std::string& message) {
    // libcurl receives a C string and would stop at the NUL, so it would see a shorter URL than
    // the one checked here.
    if (url.find('\0') != std::string::npos) {
        message = "URL contains a NUL byte";
        return HttpError::InvalidUrl;
    }
    const auto colon = url.find(':');
    bool schemeOk = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
    std::string scheme;
    for (std::size_t i = 0; schemeOk && i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') schemeOk = false;
        scheme += static_cast<char>(std::tolower(c));
    }
    if (!schemeOk) {
        message = "URL has no scheme";
        return HttpError::InvalidUrl;
    }
    if (scheme != "http" && scheme != "https") {
        message = "scheme \"" + scheme + "\" is not allowed";
        return HttpError::ProtocolNotAllowed;
    }
    CURLU* parsed = curl_url();
    if (!parsed) {
        message = "out of memory";
        return HttpError::Network;
    }
    // Parsed just to find out whether libcurl accepts the URL. The transfer itself gets the
    // original string.
    const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    curl_url_cleanup(parsed);
    if (rc != CURLUE_OK) {
        message = curl_url_strerror(rc);
        return HttpError::InvalidUrl;
    }
    return HttpError::None;
}

// Owns all that one request needs, so destroying it is also how a request is aborted. It cannot be
// copied and must stay at one address, because libcurl holds pointers to it and to its error
// buffer.
struct Transfer {
    RequestId id = 0;
    CURLM* multi = nullptr;  // set while added to the multi handle
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string url;
    HttpClient::Callback done;

    std::function<void(std::uint64_t, std::uint64_t)> progress;
    bool uploadProgress = false;
    curl_off_t progressNow = 0, progressTotal = 0;
    // -1 differs from any real count, so the first report goes out even while both numbers are 0.
    curl_off_t reportedNow = -1, reportedTotal = -1;

    // No value means no limit, whereas a limit of 0 refuses any body byte.
    std::optional<std::uint64_t> maxBody;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;

    std::string body;
    std::FILE* file = nullptr;
    std::string target;
    std::string partPath;  // cleared once installed, so the destructor only removes leftovers

    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer() {
        // libcurl requires a handle to leave its multi handle before it is cleaned up.
        if (multi) curl_multi_remove_handle(multi, easy);
        // The easy handle refers to the mime tree and header list, so it goes first.
        if (easy) curl_easy_cleanup(easy);
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        if (file) std::fclose(file);
        if (!partPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(partPath, ec);
        }
    }
};

// Receives each piece of the body and sends it to the file or to memory. The two flags record why
// a write was refused, since libcurl reports both cases with the same code.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = size * count;
    if (len == 0) return 0;
    // Written as a subtraction so the sum cannot overflow; the first test keeps it from going
    // below zero. With a limit of 100, 90 received and 20 arriving, 90 > 80 refuses the piece.
    if (t->maxBody && (len > *t->maxBody || t->received > *t->maxBody - len)) {
        t->tooLarge = true;
        return 0;  // anything but len makes libcurl stop with CURLE_WRITE_ERROR
    }
    if (t->file) {
        if (std::fwrite(data, 1, len, t->file) != len) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->body.append(data, len);
    }
    t->received += len;
    return len;
}

// Only records the numbers: user code must not run inside libcurl, where it could not safely
// abort transfers.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    // A form post reports the bytes it sends, the other kinds those they receive.
    t->progressNow = t->uploadProgress ? ulNow : dlNow;
    t->progressTotal = t->uploadProgress ? ulTotal : dlTotal;
    // Any other value, apart from libcurl's special one, would abort the transfer.
    return 0;
}

// A finished result waiting for poll(), independent of the Transfer it came from.
struct Ready {
    RequestId id = 0;
    HttpClient::Callback done;
    HttpResponse response;
};

}  // namespace

// A pending request is in exactly one of active, deferred and ready, which abort() and
// pendingCount() rely on. It leaves all three before its callback is called.
struct HttpClient::Impl {
    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> active;
    // Failures found while starting a request; due from the next poll() on.
    std::deque<Ready> deferred;
    // Results to hand out in the current poll().
    std::deque<Ready> ready;
    bool polling = false;

    enum class Kind { Get, Download, Post };

    RequestId start(Kind kind, const std::string& url, const std::string& fullPath, std::vector<FormField>* fields,
                    HttpOptions& options, Callback done);
    HttpResponse finish(Transfer& t, CURLcode rc);
    void reportProgress();
    void collectFinished();
};

namespace {

void setFailure(HttpResponse& r, HttpError error, std::string message) {
    r.ok = false;
    r.error = error;
    r.message = std::move(message);
}

}  // namespace

// Returns an id in every case, including failure, so the caller learns the outcome through the
// callback alone.
RequestId HttpClient::Impl::start(Kind kind, const std::string& url, const std::string& fullPath,
                                  std::vector<FormField>* fields, HttpOptions& options, Callback done) {
    const RequestId id = nextId++;
    // Queues the failure for poll(). It consumes done, so each use must be followed by a return.
    auto fail = [&](HttpError error, std::string message) {
        Ready r;
        r.id = id;
        r.done = std::move(done);
        r.response.effectiveUrl = url;
        setFailure(r.response, error, std::move(message));
        deferred.push_back(std::move(r));
        return id;
    };

    std::string message;
    if (const HttpError e = checkUrl(url, message); e != HttpError::None) return fail(e, message);
    // A line break inside a header would add further headers to the request. The explicit length
    // of 3 keeps the NUL in the search set, where a plain C string would end before it.
    for (const auto& h : options.headers)
        if (h.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return fail(HttpError::InvalidUrl, "header line contains CR, LF or NUL");

    // From here on every early return destroys the Transfer, which frees the handles and removes a
    // partial file.
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->url = url;
    t->maxBody = options.maxBodyBytes;
    t->progress = std::move(options.progress);
    t->uploadProgress = kind == Kind::Post;
    t->easy = curl_easy_init();
    if (!t->easy) return fail(HttpError::Network, "curl_easy_init failed");
    CURL* e = t->easy;

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Lets collectFinished() get from the easy handle back to its Transfer. The pointer stays
    // valid when the unique_ptr moves into the map.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Keeps libcurl from using signals for timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Redirect targets do not pass through checkUrl(), so libcurl has to enforce the schemes for
    // them itself.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, options.redirectsHttpsOnly ? "https" : "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(
        e, CURLOPT_REDIR_PROTOCOLS,
        static_cast<long>(options.redirectsHttpsOnly ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(options.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(options.connectTimeoutSeconds));
    // A body announced over the cap fails before any of it arrives (0 would mean no limit here).
    if (t->maxBody && *t->maxBody > 0 &&
        *t->maxBody <= static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max()))
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*t->maxBody));
    // Also enforces the size cap for bodies whose length was not announced.
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (t->progress) {
        // libcurl leaves progress reporting off by default, so it is switched on just for requests
        // that want it.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    }
    for (const auto& h : options.headers) {
        // On failure the append returns null and leaves the old list alone. Storing the result
        // separately keeps that list reachable for the destructor.
        curl_slist* grown = curl_slist_append(t->headers, h.c_str());
        if (!grown) return fail(HttpError::Network, "out of memory");
        t->headers = grown;
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (kind == Kind::Download) {
        if (fullPath.empty()) return fail(HttpError::Io, "empty download path");
        t->target = fullPath;
        // The id keeps two downloads to the same target in this client from writing into one
        // partial file.
        t->partPath = fullPath + ".part-" + std::to_string(id);
        t->file = std::fopen(t->partPath.c_str(), "wb");
        if (!t->file) {
            // Nothing was created, so the destructor must not remove a file of that name.
            t->partPath.clear();
            return fail(HttpError::Io, "cannot create " + fullPath + ".part-" + std::to_string(id));
        }
    } else if (kind == Kind::Post) {
        t->mime = curl_mime_init(e);
        if (!t->mime) return fail(HttpError::Network, "out of memory");
        for (const auto& f : *fields) {
            curl_mimepart* part = curl_mime_addpart(t->mime);
            if (!part) return fail(HttpError::Network, "out of memory");
            curl_mime_name(part, f.name.c_str());
            if (f.isFile()) {
                if (curl_mime_filedata(part, f.filePath.c_str()) != CURLE_OK)
                    return fail(HttpError::Io, "cannot read form file " + f.filePath);
                if (!f.fileName.empty()) curl_mime_filename(part, f.fileName.c_str());
                if (!f.contentType.empty()) curl_mime_type(part, f.contentType.c_str());
            } else {
                // The length is passed along, so values may contain NUL bytes.
                curl_mime_data(part, f.value.data(), f.value.size());
            }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    }

    // The last step that can fail. multi and done are set after it, so the destructor does not
    // remove a handle that was never added, and fail() still finds the callback.
    if (const CURLMcode rc = curl_multi_add_handle(multi, e); rc != CURLM_OK)
        return fail(HttpError::Network, curl_multi_strerror(rc));
    t->multi = multi;
    t->done = std::move(done);
    active.emplace(id, std::move(t));
    return id;
}

// Builds the response from the ended transfer and moves a completed download into place. It must
// run while the easy handle still exists, because status and URL are read from it.
HttpResponse HttpClient::Impl::finish(Transfer& t, CURLcode rc) {
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    char* effective = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    // The string belongs to the easy handle, so it is copied into the response.
    r.effectiveUrl = effective ? effective : t.url;

    if (t.file) {
        // Closing writes out buffered data, so a full disk may show up only now. The pointer is
        // cleared so the destructor does not close the file again.
        const bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        if (!closed && rc == CURLE_OK) t.writeFailed = true;
    }

    // The flags come before rc: when onWrite() refuses data, libcurl reports CURLE_WRITE_ERROR,
    // and a body over the limit would otherwise be taken for an I/O error.
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        setFailure(r, HttpError::TooLarge, "response body exceeds " + std::to_string(t.maxBody.value_or(0)) + " bytes");
    } else if (t.writeFailed) {
        setFailure(r, HttpError::Io, "cannot write " + t.partPath);
    } else if (rc != CURLE_OK) {
        HttpError error = HttpError::Network;
        switch (rc) {
        case CURLE_OPERATION_TIMEDOUT: error = HttpError::Timeout; break;
        case CURLE_URL_MALFORMAT: error = HttpError::InvalidUrl; break;
        case CURLE_UNSUPPORTED_PROTOCOL: error = HttpError::ProtocolNotAllowed; break;
        case CURLE_READ_ERROR:
        case CURLE_WRITE_ERROR: error = HttpError::Io; break;
        default: break;
        }
        // The buffer holds a more detailed text than the code's general one, but libcurl does not
        // fill it for every error.
        setFailure(r, error, t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(rc));
    } else if (status < 200 || status > 299) {
        // With followRedirects off, a 302 ends up here as a failure too.
        setFailure(r, HttpError::HttpStatus, "HTTP status " + std::to_string(status));
        r.body = std::move(t.body);  // error pages can matter; downloads stream to the file
    } else {
        r.ok = true;
        r.body = std::move(t.body);
    }

    // An existing target is replaced only after a complete 2xx download. In other cases partPath
    // stays set and the destructor removes the partial file.
    if (r.ok && !t.target.empty()) {
        std::error_code ec;
        std::filesystem::rename(t.partPath, t.target, ec);
        if (ec)
            setFailure(r, HttpError::Io, "cannot rename to " + t.target + ": " + ec.message());
        else
            t.partPath.clear();
    }
    return r;
}

void HttpClient::Impl::reportProgress() {
    // The ids are gathered first, because a callback may add or remove requests and so invalidate
    // an iterator over the map.
    std::vector<RequestId> ids;
    for (const auto& [id, t] : active)
        if (t->progress && (t->progressNow != t->reportedNow || t->progressTotal != t->reportedTotal))
            ids.push_back(id);
    for (const RequestId id : ids) {
        // An earlier progress callback may have aborted this one.
        const auto it = active.find(id);
        if (it == active.end()) continue;
        Transfer& t = *it->second;
        // Stored before the call, so unchanged numbers are not reported again in the next poll().
        t.reportedNow = t.progressNow;
        t.reportedTotal = t.progressTotal;
        // A copy: the callback may abort its own request, destroying the original.
        auto progress = t.progress;
        // Negative counts are raised to 0 before the conversion, which would turn them into huge
        // unsigned values.
        progress(static_cast<std::uint64_t>(std::max<curl_off_t>(0, t.reportedNow)),
                 static_cast<std::uint64_t>(std::max<curl_off_t>(0, t.reportedTotal)));
    }
}

void HttpClient::Impl::collectFinished() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Copied out now, because the message is no longer valid once the handle is removed from
        // the multi handle, as the erase below does.
        const CURLcode rc = msg->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        Ready r;
        r.id = t->id;
        r.response = finish(*t, rc);
        r.done = std::move(t->done);
        ready.push_back(std::move(r));
        active.erase(t->id);
    }
}

// Global initialisation must precede the first libcurl handle. A failure of either step throws.
HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {
    ensureCurlGlobal();
    _impl->multi = curl_multi_init();
    if (!_impl->multi) throw std::runtime_error("HttpClient: curl_multi_init failed");
}

HttpClient::~HttpClient() {
    // Transfers detach themselves from the multi handle as they are destroyed, so they must be
    // gone before it is cleaned up.
    abortAll();
    curl_multi_cleanup(_impl->multi);
}

RequestId HttpClient::get(const std::string& url, HttpOptions options, Callback done) {
    return _impl->start(Impl::Kind::Get, url, {}, nullptr, options, std::move(done));
}

RequestId HttpClient::download(const std::string& url, const std::string& fullPath, HttpOptions options,
                               Callback done) {
    return _impl->start(Impl::Kind::Download, url, fullPath, nullptr, options, std::move(done));
}

RequestId HttpClient::postForm(const std::string& url, std::vector<FormField> fields, HttpOptions options,
                               Callback done) {
    return _impl->start(Impl::Kind::Post, url, {}, &fields, options, std::move(done));
}

// Drops a request without calling its callback. Returns false for an unknown id and for one whose
// callback has already begun.
bool HttpClient::abort(RequestId id) {
    if (const auto it = _impl->active.find(id); it != _impl->active.end()) {
        // Detach before destroying, so user destructors in the callbacks see a consistent client.
        std::unique_ptr<Transfer> doomed = std::move(it->second);
        _impl->active.erase(it);
        return true;
    }
    // A request may be finished or failed but not yet delivered, for example when another callback
    // of the same poll() aborts it.
    for (auto* queue : {&_impl->ready, &_impl->deferred}) {
        const auto it = std::find_if(queue->begin(), queue->end(), [id](const Ready& r) { return r.id == id; });
        if (it != queue->end()) {
            Ready doomed = std::move(*it);
            queue->erase(it);
            return true;
        }
    }
    return false;
}

void HttpClient::abortAll() {
    // The containers are moved out and destroyed when the function returns. Destructors of
    // captured objects that call this client then find it already empty.
    auto active = std::move(_impl->active);
    auto ready = std::move(_impl->ready);
    auto deferred = std::move(_impl->deferred);
    _impl->active.clear();
    _impl->ready.clear();
    _impl->deferred.clear();
}

// Includes results that are waiting for their callback, not just running transfers.
std::size_t HttpClient::pendingCount() const {
    return _impl->active.size() + _impl->ready.size() + _impl->deferred.size();
}

void HttpClient::poll() {
    // A poll() called from a callback returns at once, leaving the outer one to deliver the
    // remaining results.
    if (_impl->polling) return;
    _impl->polling = true;
    // Clears the flag even if a callback throws. Undelivered results stay in ready and go out with
    // the next poll().
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_impl->polling};

    // Moved over once, before any callback. A request that fails to start inside a callback waits
    // for the next poll(), so a callback that retries at once cannot keep this one running
    // forever.
    for (auto& r : _impl->deferred) _impl->ready.push_back(std::move(r));
    _impl->deferred.clear();

    // Without a transfer curl has nothing to do: an idle frame makes no call into it.
    if (!_impl->active.empty()) {
        int running = 0;
        curl_multi_perform(_impl->multi, &running);
        // Before collecting, so a finished transfer's final numbers arrive ahead of its callback.
        _impl->reportProgress();
        _impl->collectFinished();
    }

    while (!_impl->ready.empty()) {
        // Popped before the call, so the callback can abort anything, itself included (a no-op).
        Ready r = std::move(_impl->ready.front());
        _impl->ready.pop_front();
        if (r.done) r.done(r.response);
    }
}

}  // namespace eng
