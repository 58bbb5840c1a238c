/*
 * Downloads zip packages one after another and unpacks each into its folder. ZipDownloader keeps
 * the queue and a single ZipPackageUpdater, which it sets up afresh for each task and which
 * answers through its delegate. The updater first fetches a small version file, then the package;
 * its HTTP callbacks only note a result or a percent, and a poll on each frame acts on them. Both
 * classes use the version strings in the key-value store, which the queue overwrites before each
 * task. The task's own callback is called last, since it may destroy the objects.
 */
#include "common/ZipDownloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <sstream>
#include <system_error>

#include "common/Downloader.h"
#include "common/SK.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/KeyValueStore.h"
#include "eng/Scheduler.h"
#include "eng/ZipExtractor.h"
#include "framework/log/Log.h"
#include "runtime/Runtime.h"

namespace fs = std::filesystem;

namespace rarov {

namespace {

// Fills the updater's addresses and folder until run() replaces all three, which happens before
// its update().
constexpr const char* kPlaceholder = "nil";
// A version file is one short line.
constexpr std::uint64_t kMaxVersionBytes = 4096;

// Blank text becomes empty, which onVersion treats as a failed fetch.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Plain HTTP is let through only when a live Runtime names exactly "http"; without a Runtime the
// strict rule holds.
bool UpdateUrls::httpsOnly() {
    Runtime* rt = Runtime::peek();
    return !rt || rt->globals.HTTP_NAME != "http";
}

bool UpdateUrls::isAllowed(const std::string& url) {
    if (!Downloader::isFetchableUrl(url)) return false;
    std::string head = url.substr(0, 8);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "https://" || !httpsOnly();
}

// ---- the updater ----------------------------------------------------------------------------

ZipPackageUpdater::ZipPackageUpdater(eng::KeyValueStore& store, std::string packageUrl, std::string versionFileUrl,
                                     std::string storagePath)
    : _store(store),
      _packageUrl(std::move(packageUrl)),
      _versionFileUrl(std::move(versionFileUrl)),
      _http(std::make_unique<eng::HttpClient>()) {
    setStoragePath(std::move(storagePath));
    // Polled every frame while a transfer is under way or an outcome waits to be reported.
    eng::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, _weak.bind([](ZipPackageUpdater& u, float) { u.poll(); }), false, _weak.guard(),
        _weak.bind([](ZipPackageUpdater& u, eng::FrameWait& w) {
            if (u._progress || u._result || u._http->pendingCount() > 0) w.within(0);
        }));
}

ZipPackageUpdater::~ZipPackageUpdater() {
    // Peeks because the director may already be gone at teardown.
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
}

// The folder always ends in one added slash if it had none. An empty path stays empty, as a slash
// would turn it into the root.
void ZipPackageUpdater::setStoragePath(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    _storagePath = std::move(path);
}

// "/data/pack/" gives "/data/pack.package.zip".
std::string ZipPackageUpdater::packageFile() const {
    // Beside the folder, not in it, so the package never becomes part of what it unpacks.
    std::string folder = _storagePath;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + ".package.zip";
}

// Starts one check and returns at once; the outcome arrives later through the delegate. Calls made
// while one is under way are ignored.
void ZipPackageUpdater::update() {
    if (_busy) return;
    _busy = true;
    // No real percent is -1, so a first value of 0 still counts as a change.
    _lastPercent = -1;
    _result.reset();
    _progress.reset();
    _step = Step::Version;
    if (!UpdateUrls::isAllowed(_versionFileUrl) || !UpdateUrls::isAllowed(_packageUrl)) {
        // Reported from the next frame, like every other outcome.
        _result = Result{};
        return;
    }
    eng::HttpOptions o;
    o.connectTimeoutSeconds = _connectTimeout;
    o.timeoutSeconds = _transferTimeout;
    o.maxBodyBytes = kMaxVersionBytes;
    // Redirects follow the same rule as the addresses, so a secure address can't lead to a plain
    // one when HTTPS is required.
    o.redirectsHttpsOnly = UpdateUrls::httpsOnly();
    _http->get(_versionFileUrl, o, [this](const eng::HttpResponse& r) { _result = Result{r.ok, r.status, r.body}; });
}

// Progress goes before the result: when both wait, the percent is reported on this frame and the
// outcome on a later one.
void ZipPackageUpdater::poll() {
    _http->poll();
    // At most one callback a frame, and it is the last thing done: it may destroy this object.
    if (_progress) {
        const int percent = *_progress;
        _progress.reset();
        // Calls a local copy, because the delegate may be destroyed together with this object
        // during the call.
        if (auto cb = _delegate.onProgress) cb(percent);
        return;
    }
    if (!_result) return;
    // Taken out and cleared first, as the step it leads to may start a request that stores a new
    // result.
    Result r = std::move(*_result);
    _result.reset();
    if (_step == Step::Version)
        onVersion(r);
    else if (_step == Step::Package)
        onPackage(r);
}

// The state is idle before the callback, so onError may call update() again.
void ZipPackageUpdater::fail(int code) {
    _busy = false;
    _step = Step::Idle;
    logw("update failed with code " + std::to_string(code), TAG);
    if (auto cb = _delegate.onError) cb(code);
}

// Decides whether to go on: a failed or blank version file is a network error, and a version equal
// to the stored one ends the run without a download. Otherwise the folder is made and the package
// requested.
void ZipPackageUpdater::onVersion(const Result& r) {
    _version = trimmed(r.body);
    if (!r.ok || _version.empty()) return fail(ERROR_NETWORK);
    if (_version == _store.getStringForKey(SK::ZIP_CURRENT_VERSION)) return fail(ERROR_NO_NEW_VERSION);
    auto* files = eng::Director::getInstance()->getFileUtils();
    if (!files->createDirectory(_storagePath)) return fail(ERROR_CREATE_FILE);
    _step = Step::Package;
    eng::HttpOptions o;
    o.connectTimeoutSeconds = _connectTimeout;
    o.timeoutSeconds = _transferTimeout;
    o.redirectsHttpsOnly = UpdateUrls::httpsOnly();
    // Never more than the listed size, nor than a whole package may hold.
    const std::uint64_t limit = eng::ZipLimits{}.maxTotalBytes;
    o.maxBodyBytes = std::min(_packageSize.value_or(limit), limit);
    o.progress = [this](std::uint64_t done, std::uint64_t total) {
        // A total of 0 means the length is unknown; the listed size stands in, and without either
        // no percent is reported. Capping done keeps the result at 100 or less.
        if (total == 0) total = _packageSize.value_or(0);
        if (total == 0) return;
        done = std::min(done, total);
        const int percent = static_cast<int>(done * 100 / total);
        // Stores only a changed percent. One not yet reported is overwritten, so the delegate gets
        // the latest value.
        if (percent != _lastPercent) _progress = _lastPercent = percent;
    };
    _http->download(_packageUrl, packageFile(), o, [this](const eng::HttpResponse& r) {
        _result = Result{r.ok, r.status, {}};
    });
}

// Unpacks the package and records the version in two steps. The download mark is saved before
// unpacking and the current version only after it succeeds, so an interrupted unpack leaves the
// mark set and the new version unrecorded.
void ZipPackageUpdater::onPackage(const Result& r) {
    const std::string zip = packageFile();
    std::error_code ec;
    if (!r.ok) {
        fs::remove(zip, ec);
        return fail(ERROR_NETWORK);
    }
    _store.setStringForKey(SK::ZIP_DOWNLOAD_VERSION, _version);
    _store.flush();
    const auto unpacked = eng::ZipExtractor::extract(zip, _storagePath, {}, _check);
    // The package is deleted whether or not unpacking worked; the error code keeps a failed delete
    // from throwing.
    fs::remove(zip, ec);
    if (!unpacked) {
        loge("package refused: " + unpacked.error().reason, TAG);
        return fail(ERROR_UNCOMPRESS);
    }
    _store.setStringForKey(SK::ZIP_CURRENT_VERSION, _version);
    _store.deleteValueForKey(SK::ZIP_DOWNLOAD_VERSION);
    _store.flush();
    _busy = false;
    _step = Step::Idle;
    if (auto cb = _delegate.onSuccess) cb();
}

// ---- the queue ------------------------------------------------------------------------------

ZipDownloader::ZipDownloader(eng::KeyValueStore& store)
    : _store(store), _asm(std::make_unique<ZipPackageUpdater>(store, kPlaceholder, kPlaceholder, kPlaceholder)) {
    _asm->setConnectionTimeout(5.0);
    // The callbacks are positional: error, progress, success.
    _asm->setDelegate({_weak.bind([](ZipDownloader& z, int code) { z.onError(code); }),
                       _weak.bind([](ZipDownloader& z, int percent) { z.onProgress(percent); }),
                       _weak.bind([](ZipDownloader& z) { z.onSuccess(); })});
}

ZipDownloader::~ZipDownloader() {
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleAllForTarget(this);
}

// The status stays duang until run() is called, so a task added from a callback is queued rather
// than started over the current one.
void ZipDownloader::runNext() {
    // On the next frame: the task's callback comes first and may destroy this object.
    eng::Director::getInstance()->getScheduler()->scheduleOnce(_weak.bind([](ZipDownloader& z, float) { z.run(); }),
                                                               this, 0, false, _weak.guard());
}

// New tasks enter at the front and run() takes from the back, so they run in the order they were
// added.
void ZipDownloader::addTask(ZipTask task) {
    _queue.push_front(std::move(task));
    if (_status == ready) run();
}

void ZipDownloader::run() {
    if (_queue.empty()) {
        _status = ready;
        logd(" ----- ZipDownloader all done ----- ", TAG);
        return;
    }
    // Kept as a member because the callbacks of the running task are read from it until the next
    // run().
    _args = std::move(_queue.back());
    _queue.pop_back();
    _status = duang;
    _asm->setPackageUrl(_args.zipurl);
    _asm->setVersionFileUrl(_args.versionurl);
    _asm->setStoragePath(_args.path);
    _asm->setPackageSize(_args.size);
    _asm->setCheck(_args.check);
    // Has to come before update(), which compares the fetched version with the value stored here.
    cleanDownload();
    logd("current version: " + _store.getStringForKey(SK::ZIP_CURRENT_VERSION) +
             ", downloaded version: " + _store.getStringForKey(SK::ZIP_DOWNLOAD_VERSION),
         TAG);
    _asm->update();
}

// Writes random fractions as both versions, so the comparison in onVersion doesn't match an
// ordinary version string and the task downloads its package even if it was fetched before.
void ZipDownloader::cleanDownload() {
    auto fraction = [] {
        if (Runtime* rt = Runtime::peek()) return rt->zt.random();
        // Without a Runtime a local generator is used, seeded once and kept for later calls.
        static std::mt19937_64 rng{std::random_device{}()};
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    };
    auto text = [](double v) {
        std::ostringstream out;
        // Seventeen digits are enough to tell any two doubles apart.
        out.precision(17);
        out << v;
        return out.str();
    };
    _store.setStringForKey(SK::ZIP_CURRENT_VERSION, text(fraction()));
    _store.setStringForKey(SK::ZIP_DOWNLOAD_VERSION, text(fraction()));
    _store.flush();
}

void ZipDownloader::onProgress(int percent) {
    if (auto cb = _args.progresscb) cb(percent);
}

void ZipDownloader::onError(int code) {
    logd("--- ZipDownloader error ---- , what happed ----" + std::to_string(code), TAG);
    // Scheduled before the callback, which may destroy this object. A failed task doesn't stop the
    // queue, and _args still belongs to it because run() waits for a later frame.
    runNext();
    if (auto cb = _args.errorcb) cb(code);
}

void ZipDownloader::onSuccess() {
    logd(" ---- ZipDownloader onSuccess --- ", TAG);
    // Same order as in onError: the next task is arranged first and this object isn't touched
    // after the callback.
    runNext();
    if (auto cb = _args.successcb) cb();
}

}  // namespace rarov
