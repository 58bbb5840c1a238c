// HTTP(S) requests on libcurl's multi interface, driven from the frame loop. Nothing blocks and
// no thread is started: poll() advances all transfers and is the only place callbacks (progress
// and completion) run, always on the thread that calls poll(). Every request gets exactly one
// completion callback unless it is aborted, in which case it gets none.
//
// Only http and https are used, redirects included (at most 5); a request can keep its redirects
// to https. TLS peers are always verified.
//
// Not thread-safe: use one client from one thread. Do not destroy the client from inside one of
// its callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// Never 0, so 0 can mean "no request".
using RequestId = std::uint64_t;

struct HttpOptions {
    // Whole transfer, connect included. 0 = no limit.
    double timeoutSeconds = 0.0;
    // 0 = libcurl's own limit (300 s).
    double connectTimeoutSeconds = 15.0;
    // Largest accepted response body; a larger one fails with TooLarge and is neither delivered
    // nor installed (the transfer stops at the cap). Unset = no cap.
    std::optional<std::uint64_t> maxBodyBytes;
    // Whole header lines, "Name: value". A line holding CR, LF or NUL fails the request.
    std::vector<std::string> headers;
    bool followRedirects = true;
    // A redirect to anything but https fails with ProtocolNotAllowed (the first URL is the
    // caller's to check).
    bool redirectsHttpsOnly = false;
    // Bytes so far and expected total (0 while unknown): the response body for get() and
    // download(), the request body for postForm(). Called from poll() when the numbers changed.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

enum class HttpError {
    None,
    InvalidUrl,          // the URL (or a header line) cannot be used
    ProtocolNotAllowed,  // not http/https, also when reached through a redirect
    Timeout,             // connect or whole-transfer limit hit
    Aborted,             // never delivered: aborted requests get no callback
    TooLarge,            // body above maxBodyBytes
    Network,             // connection, TLS, protocol or redirect-limit failure
    Io,                  // local file could not be read, written or renamed
    HttpStatus,          // transfer complete but the status is not 2xx
};

struct HttpResponse {
    // Transfer complete and status 2xx.
    bool ok = false;
    // Last HTTP status received; 0 when none arrived.
    long status = 0;
    HttpError error = HttpError::None;
    std::string message;
    // Response body for get() and postForm(), also for a non-2xx status; empty for download()
    // and for transfers that failed before completing.
    std::string body;
    // URL after redirects; the requested one when nothing was fetched.
    std::string effectiveUrl;
};

struct FormField {
    std::string name;
    std::string value;        // text part; unused for a file part
    std::string filePath;     // non-empty makes this a file part, read at transfer time
    std::string fileName;     // name sent for a file part; empty = last component of filePath
    std::string contentType;  // empty = libcurl's guess from the file name

    static FormField text(std::string name, std::string value) {
        FormField f;
        f.name = std::move(name);
        f.value = std::move(value);
        return f;
    }
    static FormField file(std::string name, std::string path, std::string fileName = {}, std::string contentType = {}) {
        FormField f;
        f.name = std::move(name);
        f.filePath = std::move(path);
        f.fileName = std::move(fileName);
        f.contentType = std::move(contentType);
        return f;
    }
    bool isFile() const { return !filePath.empty(); }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // Throws std::runtime_error when libcurl cannot be initialised.
    HttpClient();
    // Aborts everything still pending; no callbacks run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A request that cannot start (bad URL, other scheme, unreadable form file, ...) still gets
    // its failure through the callback on the next poll(), never inside these calls.
    RequestId get(const std::string& url, HttpOptions options, Callback done);
    // Streams the body to "<fullPath>.part-<id>" and renames it over fullPath only when the
    // transfer completed with a 2xx status; otherwise the partial file is removed and fullPath is
    // left as it was. The folder must exist.
    RequestId download(const std::string& url, const std::string& fullPath, HttpOptions options, Callback done);
    // multipart/form-data POST.
    RequestId postForm(const std::string& url, std::vector<FormField> fields, HttpOptions options, Callback done);

    // The request's callback will not run, even if it already finished. False when the id is
    // unknown or already delivered. Safe inside callbacks.
    bool abort(RequestId id);
    void abortAll();
    // Requests whose callback is still due.
    std::size_t pendingCount() const;

    // Call once a frame. Does not block. A nested call from inside a callback does nothing.
    void poll();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
