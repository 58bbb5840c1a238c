// Zip package updates run one after another. Each task fetches a version file and a zip package
// and unpacks the package into a folder through the engine's guarded extraction, which refuses
// an unsafe package whole and leaves the folder as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/WeakFactory.h"
#include "eng/ZipExtractor.h"

namespace eng {
class HttpClient;
class KeyValueStore;
}  // namespace eng

namespace rarov {

// What an update fetches gets installed: while the load talks to the release server it travels
// over https only, redirects included.
struct UpdateUrls {
    static bool httpsOnly();
    // http or https, only https when httpsOnly().
    static bool isAllowed(const std::string& url);
};

// The package updater: keeps its current and downloaded version in the key-value store under
// `SK::ZIP_CURRENT_VERSION` and `SK::ZIP_DOWNLOAD_VERSION`. One update at a time; its callbacks
// run from the frame loop (its own scheduler update slot), never inside update().
class ZipPackageUpdater {
public:
    static constexpr const char* TAG = "ZipPackageUpdater";
    // Error codes given to the error callback.
    static constexpr int ERROR_CREATE_FILE = 0;  // the storage folder or the package file
    static constexpr int ERROR_NETWORK = 1;      // a URL, the connection or an HTTP status
    static constexpr int ERROR_NO_NEW_VERSION = 2;
    static constexpr int ERROR_UNCOMPRESS = 3;  // a bad or unsafe package

    struct Delegate {
        std::function<void(int code)> onError;
        std::function<void(int percent)> onProgress;
        std::function<void()> onSuccess;
    };

    ZipPackageUpdater(eng::KeyValueStore& store, std::string packageUrl, std::string versionFileUrl,
                      std::string storagePath);
    ~ZipPackageUpdater();
    ZipPackageUpdater(const ZipPackageUpdater&) = delete;
    ZipPackageUpdater& operator=(const ZipPackageUpdater&) = delete;

    void setPackageUrl(std::string url) { _packageUrl = std::move(url); }
    void setVersionFileUrl(std::string url) { _versionFileUrl = std::move(url); }
    void setStoragePath(std::string path);
    void setConnectionTimeout(double seconds) { _connectTimeout = seconds; }
    // The package's listed size: the download stops there, and never goes past the limit of a
    // whole package whatever is listed. Unset: the limit alone.
    void setPackageSize(std::optional<std::uint64_t> bytes) { _packageSize = bytes; }
    // Reads the new tree before it goes live; a failure refuses the package.
    void setCheck(eng::ZipExtractor::Check check) { _check = std::move(check); }
    // Whole-transfer limit of each request; 0 = none.
    void setTransferTimeout(double seconds) { _transferTimeout = seconds; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    const std::string& getStoragePath() const { return _storagePath; }

    // Fetches the version file; when it differs from the current version, fetches the package,
    // unpacks it and makes its version current. Ignored while an update runs.
    void update();
    bool isBusy() const { return _busy; }

private:
    enum class Step { Idle, Version, Package };
    struct Result {
        bool ok = false;
        long status = 0;
        std::string body;
    };
    void poll();
    void onVersion(const Result& r);
    void onPackage(const Result& r);
    void fail(int code);
    std::string packageFile() const;

    eng::KeyValueStore& _store;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _storagePath;
    double _connectTimeout = 5.0;
    double _transferTimeout = 600.0;
    std::optional<std::uint64_t> _packageSize;
    eng::ZipExtractor::Check _check;
    Delegate _delegate;
    bool _busy = false;
    Step _step = Step::Idle;
    std::string _version;
    std::optional<Result> _result;
    std::optional<int> _progress;
    int _lastPercent = -1;
    std::unique_ptr<eng::HttpClient> _http;
    eng::WeakFactory<ZipPackageUpdater> _weak{this};
};

struct ZipTask {
    std::string zipurl;
    std::string versionurl;
    std::string path;
    // The package's listed size in bytes, and the check of the new tree (both optional).
    std::optional<std::uint64_t> size;
    eng::ZipExtractor::Check check;
    std::function<void(int percent)> progresscb;
    std::function<void(int code)> errorcb;
    std::function<void()> successcb;
};

class ZipDownloader {
public:
    static constexpr const char* TAG = "ZipDownloader";
    static constexpr int ready = 1123;
    static constexpr int duang = 1124;

    explicit ZipDownloader(eng::KeyValueStore& store);
    ~ZipDownloader();
    ZipDownloader(const ZipDownloader&) = delete;
    ZipDownloader& operator=(const ZipDownloader&) = delete;

    // Queues the task; starts it at once when idle.
    void addTask(ZipTask task);
    // Starts the oldest waiting task, or goes idle when none waits.
    void run();
    // Fresh random texts under both stored versions, so the package is fetched and unpacked anew.
    void cleanDownload();

    void onProgress(int percent);
    void onError(int code);
    void onSuccess();

    int getStatus() const { return _status; }
    std::size_t getQueueSize() const { return _queue.size(); }
    ZipPackageUpdater& getUpdater() { return *_asm; }

private:
    void runNext();

    eng::KeyValueStore& _store;
    int _status = ready;
    // Newest first.
    std::deque<ZipTask> _queue;
    // The package updater (`asm` is a keyword).
    std::unique_ptr<ZipPackageUpdater> _asm;
    ZipTask _args;
    // A task's callback may end the module and destroy this object.
    eng::WeakFactory<ZipDownloader> _weak{this};
};

}  // namespace rarov
