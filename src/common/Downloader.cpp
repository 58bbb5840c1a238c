/*
 * Fetches URLs into a folder kept as a bounded file cache and answers requests through callbacks.
 * execute() answers from a file on disk through the scheduler, or queues a Container that requests
 * for the same URL and path share. tryDownload() starts waiting containers within the parallel
 * limit, update() collects the responses, onResponse() writes and checks the file, and end() frees
 * the slot and runs the callbacks. _filenameList holds the cached names, oldest first, and is
 * saved as JSON. Callbacks may remove tasks or destroy the Downloader, so the code around them
 * checks for both.
 */
#include "common/Downloader.h"
#include "framework/Md5.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Scheduler.h"
#include "eng/Texture.h"
#include "framework/log/Log.h"

namespace fs = std::filesystem;

namespace rarov {

namespace {

constexpr const char* kPermissionDenied = "Read Write Permission Denied";

eng::FileUtils* files() { return eng::Director::getInstance()->getFileUtils(); }
eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

bool isRegularFile(const std::string& path) {
    // The error_code form does not throw for a missing or unreadable path; it reads as false.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void removePath(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Limits below 1 are raised to 1, so one file can be kept and one transfer can run.
Downloader::Downloader(std::string folder, int maxFiles, int maxParallel)
    : _directory(std::move(folder)),
      _maxCacheNum(std::max(1, maxFiles)),
      _maxConcurrentNum(std::max(1, maxParallel)),
      _http(std::make_unique<eng::HttpClient>()) {
    // Names are appended straight to the folder, so it must end in a slash before readList()
    // builds a path.
    if (!_directory.empty() && _directory.back() != '/') _directory += '/';
    if (!_directory.empty()) files()->createDirectory(_directory);
    readList();
    // Polled every frame while transfers are under way or their answers wait to be handled.
    scheduler()->scheduleUpdate(
        this, [this](float) { update(); }, false, {},
        [this](eng::FrameWait& w) {
            if (!_finished.empty() || _http->pendingCount() > 0) w.within(0);
        });
}

Downloader::~Downloader() {
    // The Director may already be gone at shutdown. While it lives, the scheduled functions hold a
    // bare `this` and must be removed here.
    if (eng::Director* d = eng::Director::peekInstance()) {
        d->getScheduler()->unscheduleUpdate(this);
        d->getScheduler()->unscheduleAllForTarget(this);
    }
}

// ---- names ----------------------------------------------------------------------------------

std::string Downloader::genNameByUrl(const std::string& url) { return md5Hex(url); }

std::string Downloader::getFilePathByUrl(const std::string& url) const { return _directory + genNameByUrl(url); }

bool Downloader::isCacheName(const std::string& name) {
    // 32 characters, or 36 with the .amr ending. The list file itself fails this test, as do other
    // files in the folder, so they are neither adopted nor trimmed. A slash fails too, so a listed
    // name cannot lead removePath() out of the folder.
    if (name.size() != 32 && !(name.size() == 36 && name.compare(32, 4, ".amr") == 0)) return false;
    return std::all_of(name.begin(), name.begin() + 32,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool Downloader::isFetchableUrl(const std::string& url) {
    // Eight characters cover the longer scheme. The scheme is matched in any letter case, and
    // something must follow it.
    const std::string head = lower(url.substr(0, 8));
    return (head.rfind("http://", 0) == 0 && url.size() > 7) || (head.rfind("https://", 0) == 0 && url.size() > 8);
}

std::string Downloader::encodeUrlComponent(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes above 127 give a valid index into `hex`. A space, 0x20, becomes %20, and
    // a multi-byte UTF-8 character becomes one escape per byte.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool Downloader::isDecodablePicture(const std::string& path) { return eng::Texture::createFromFile(path) != nullptr; }

// ---- the list -------------------------------------------------------------------------------

eng::ErrorOr<Downloader::ListFile> Downloader::parseList(std::string_view text) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    nlohmann::json list = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (list.is_discarded()) return eng::fail("not JSON");
    if (!list.is_array()) return eng::fail("not a JSON array");
    ListFile file;
    for (const auto& v : list) {
        if (v.is_string() && isCacheName(v.get<std::string>())) {
            file.names.push_back(v.get<std::string>());
        } else {
            // Counted and not just skipped, so that readList() knows the file on disk needs
            // writing again.
            ++file.dropped;
        }
    }
    return file;
}

void Downloader::readList() {
    const std::string listPath = _directory + LIST_FILE_NAME;
    bool rewrite = false;
    std::error_code ec;
    if (fs::exists(listPath, ec)) {
        std::optional<std::string> text = files()->getStringFromFile(listPath);
        // A list that cannot be read does not ask for a rewrite by itself. The files it named come
        // back through adoptStrayFiles().
        if (!text) {
            loge(kPermissionDenied, TAG);
        } else if (auto list = parseList(*text); !list) {
            logw("list file " + listPath + " unusable (" + list.error().reason + "): a new one is written", TAG);
            rewrite = true;
        } else {
            if (list->dropped > 0) rewrite = true;
            for (std::string& name : list->names) {
                // Listed twice, or gone from the folder.
                if (std::find(_filenameList.begin(), _filenameList.end(), name) != _filenameList.end() ||
                    !isRegularFile(_directory + name)) {
                    rewrite = true;
                    continue;
                }
                _filenameList.push_back(std::move(name));
            }
        }
    }
    const std::size_t before = _filenameList.size();
    adoptStrayFiles();
    // Adoption only adds names, so a changed size is enough to show that it found some.
    if (_filenameList.size() != before) rewrite = true;
    // Checked after adoption, since adopted files count towards the limit too.
    if (static_cast<int>(_filenameList.size()) > _maxCacheNum) {
        trimList();
        rewrite = true;
    }
    if (rewrite) writeList();
}

void Downloader::adoptStrayFiles() {
    if (_directory.empty()) return;
    struct Stray {
        fs::file_time_type time;
        std::string name;
    };
    std::vector<Stray> strays;
    std::error_code ec;
    // A failed step ends the scan without throwing, and the files found so far are kept.
    for (fs::directory_iterator it(_directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (!isCacheName(name) || std::find(_filenameList.begin(), _filenameList.end(), name) != _filenameList.end())
            continue;
        strays.push_back({it->last_write_time(typeEc), std::move(name)});
    }
    // The name breaks ties between equal times, so the order does not depend on how the folder is
    // listed.
    std::sort(strays.begin(), strays.end(),
              [](const Stray& a, const Stray& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    // Their age next to listed names is unknown, so they count as the oldest.
    std::vector<std::string> names;
    for (Stray& s : strays) names.push_back(std::move(s.name));
    // The front of the list is where trimList() deletes first.
    _filenameList.insert(_filenameList.begin(), names.begin(), names.end());
}

void Downloader::writeList() {
    nlohmann::json list = _filenameList;
    if (!files()->writeStringToFile(list.dump(), _directory + LIST_FILE_NAME)) loge(kPermissionDenied, TAG);
}

void Downloader::trimList() {
    // Oldest means added longest ago: serving a file from the cache does not move its name. With a
    // limit of 3 and 5 names, the first two files are deleted.
    while (static_cast<int>(_filenameList.size()) > _maxCacheNum) {
        removePath(_directory + _filenameList.front());
        _filenameList.erase(_filenameList.begin());
    }
}

void Downloader::dropFromList(const std::string& name) { std::erase(_filenameList, name); }

void Downloader::addToList(const std::string& name) {
    // Taking the name out first avoids a duplicate and moves it to the end. As the limit is at
    // least 1, trimList() cannot delete the file just added.
    dropFromList(name);
    _filenameList.push_back(name);
    trimList();
    writeList();
}

void Downloader::removeFile(const std::string& url) {
    const std::string name = genNameByUrl(url);
    removePath(_directory + name);
    dropFromList(name);
    writeList();
}

// ---- requests -------------------------------------------------------------------------------

int Downloader::execute(const std::string& url, double timeoutSeconds, SuccCallback succ, FailCallback fail,
                        TimeoutCallback timeout, const Options& options) {
    const int id = ++_taskSeqNum;
    Task task{id, std::move(succ), std::move(fail), std::move(timeout)};
    // The ending gives the same URL a second file, and so a separate download. Any other `ext` is
    // ignored.
    const std::string path = getFilePathByUrl(url) + (options.ext == "amr" ? ".amr" : "");

    const bool refused = !isFetchableUrl(url);
    // Refusals and cache hits are both answered by the scheduler, so the caller has the id before
    // a callback runs.
    if (refused || isRegularFile(path)) {
        CachedServe& s = _cachedServes[id];
        s.task = std::move(task);
        s.url = url;
        s.timeout = timeoutSeconds;
        s.path = path;
        s.validate = options.validate;
        s.refused = refused;
        // The timer is kept so that removeTask() can cancel the answer.
        s.timer = scheduler()->scheduleOnce([this, id](float) { serveCached(id); }, this, 0.0f, false);
        return id;
    }
    enqueue(std::move(task), url, timeoutSeconds, path, options.validate);
    tryDownload();
    return id;
}

bool Downloader::usable(const std::string& path, const std::function<bool(const std::string&)>& validate) const {
    std::error_code ec;
    // An empty file counts as unusable. `ec` is tested last because file_size() reports its own
    // failure through it.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return false;
    return !validate || validate(path);
}

void Downloader::serveCached(int taskId) {
    auto it = _cachedServes.find(taskId);
    if (it == _cachedServes.end()) return;
    // Moved out and erased before any callback, which may call execute() or removeTask() and
    // change the map.
    CachedServe s = std::move(it->second);
    _cachedServes.erase(it);
    if (s.refused) {
        logw("refused URL: " + s.url, TAG);
        // Status 0, as no request was sent.
        if (s.task.failCallback) s.task.failCallback(0);
        return;
    }
    if (usable(s.path, s.validate)) {
        if (s.task.succCallback) s.task.succCallback(s.path);
        return;
    }
    // Gone or broken since the request: fetch it again rather than leave the request unanswered.
    if (isRegularFile(s.path)) {
        removePath(s.path);
        dropFromList(fs::path(s.path).filename().string());
        writeList();
    }
    // The task keeps its id, so removeTask() still finds it, and the download gets the full
    // timeout.
    enqueue(std::move(s.task), s.url, s.timeout, s.path, s.validate);
    tryDownload();
}

void Downloader::enqueue(Task task, const std::string& url, double timeout, const std::string& path,
                         std::function<bool(const std::string&)> validate) {
    for (const ContainerPtr& c : _containerQueue) {
        // A later request joins the download even when it is already running. The container keeps
        // the timeout and the check of the request that created it.
        if (c->url == url && c->path == path) {
            c->tasks.push_back(std::move(task));
            return;
        }
    }
    auto c = std::make_shared<Container>();
    c->filename = genNameByUrl(url);
    c->url = url;
    c->timeout = timeout;
    c->path = path;
    c->validate = std::move(validate);
    c->tasks.push_back(std::move(task));
    _containerQueue.push_back(std::move(c));
}

// A task is in one of three places: waiting for a cached answer, about to be called back, or in a
// queued container. False means it is unknown or already answered.
bool Downloader::removeTask(int taskId) {
    if (auto it = _cachedServes.find(taskId); it != _cachedServes.end()) {
        scheduler()->unschedule(it->second.timer);
        _cachedServes.erase(it);
        return true;
    }
    // The loops that run callbacks skip a task whose id is no longer in this set.
    if (_delivering.erase(taskId)) return true;
    for (auto it = _containerQueue.begin(); it != _containerQueue.end(); ++it) {
        ContainerPtr c = *it;
        auto t = std::find_if(c->tasks.begin(), c->tasks.end(), [&](const Task& x) { return x.id == taskId; });
        if (t == c->tasks.end()) continue;
        c->tasks.erase(t);
        // A container that has lost its last task leaves the queue only if it has not started. A
        // running transfer goes on, and its file still enters the cache.
        if (c->tasks.empty() && c->status == STATUS_WAITING) _containerQueue.erase(it);
        return true;
    }
    return false;
}

// ---- downloads ------------------------------------------------------------------------------

void Downloader::tryDownloadNextFrame() {
    // Several calls before the next turn lead to one attempt.
    if (_nextFrameTryScheduled) return;
    _nextFrameTryScheduled = true;
    scheduler()->scheduleOnce(
        [this](float) {
            _nextFrameTryScheduled = false;
            tryDownload();
        },
        this, 0.0f, false);
}

void Downloader::tryDownload() {
    auto it = std::find_if(_containerQueue.begin(), _containerQueue.end(),
                           [](const ContainerPtr& c) { return c->status == STATUS_WAITING; });
    // Each call starts one container at most. That keeps the slots filled, because execute() calls
    // it for each queued request and end() for each slot it frees.
    if (it == _containerQueue.end() || _concurrentNum >= _maxConcurrentNum) return;
    ContainerPtr c = *it;
    if (usable(c->path, c->validate)) {
        // The file arrived while this waited: answer from it, outside whatever call got us here.
        _containerQueue.erase(it);
        c->status = STATUS_OVER;
        // The container has left the queue, so this set is what lets removeTask() still cancel
        // these tasks.
        for (const Task& t : c->tasks) _delivering.insert(t.id);
        scheduler()->scheduleOnce(
            [this, c](float) {
                const auto alive = _weak.weak();
                const ContainerPtr keep = c;  // outlives this entry if a callback destroys us
                for (const Task& t : keep->tasks) {
                    if (!_delivering.erase(t.id)) continue;
                    if (t.succCallback && isRegularFile(keep->path)) t.succCallback(keep->path);
                    if (alive.expired()) return;
                }
            },
            this, 0.0f, false);
        // This answer used no slot, so the next waiting container gets its turn without waiting
        // for a transfer to end.
        tryDownloadNextFrame();
        return;
    }
    start(c);
}

void Downloader::start(const ContainerPtr& c) {
    c->status = STATUS_DOING;
    eng::HttpOptions options;
    if (c->timeout > 0) {
        options.timeoutSeconds = c->timeout;
        // Connecting may not take longer than the whole request is allowed to.
        options.connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, c->timeout);
    }
    options.maxBodyBytes = MAX_BODY_BYTES;
    // Weak, so a pending response or timer does not keep a container alive.
    std::weak_ptr<Container> weak = c;
    // Only recorded here: callbacks run after poll() returns, where they may do anything.
    c->request = _http->get(c->url, options, [this, weak](const eng::HttpResponse& r) {
        if (ContainerPtr c = weak.lock())
            _finished.push_back({c, r.status, r.ok, r.error == eng::HttpError::Timeout, r.body});
    });
    ++_concurrentNum;
    // This timer runs beside the client's own timeout. Whichever comes first ends the container,
    // and the other then finds STATUS_OVER and does nothing.
    if (c->timeout > 0) {
        c->timer = scheduler()->scheduleOnce(
            [this, weak](float) {
                ContainerPtr c = weak.lock();
                if (!c || c->status == STATUS_OVER) return;
                // The timer has just fired, so end() must not unschedule it.
                c->timer = 0;
                // Stopped before end() gives the slot to another download.
                _http->abort(c->request);
                end(c, Ending::Timeout, 0);
            },
            this, static_cast<float>(c->timeout), false);
    }
}

void Downloader::update() {
    const auto alive = _weak.weak();
    _http->poll();
    std::vector<Finished> done;
    // The answers move to a local list, which stays valid if a callback starts new requests or
    // destroys this object.
    done.swap(_finished);
    for (const Finished& f : done) {
        onResponse(f);
        if (alive.expired()) return;
    }
}

void Downloader::onResponse(const Finished& f) {
    const ContainerPtr& c = f.container;
    // The timer may have ended the container after its response was recorded.
    if (c->status == STATUS_OVER) return;
    if (f.timedOut) return end(c, Ending::Timeout, 0);
    if (!f.ok) return end(c, Ending::Failure, f.status);
    // Counts as a failure even with a good status, since usable() would reject the empty file
    // later.
    if (f.body.empty()) {
        logw("empty body: " + c->url, TAG);
        return end(c, Ending::Failure, f.status);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(f.body.data());
    if (!files()->writeDataToFile({bytes, f.body.size()}, c->path)) {
        loge("cannot write " + c->path, TAG);
        return end(c, Ending::Failure, f.status);
    }
    // The check reads a path, so the body is written first and deleted again if it fails. The name
    // is not listed until end() is told of success.
    if (c->validate && !c->validate(c->path)) {
        logw("unusable file from " + c->url, TAG);
        removePath(c->path);
        return end(c, Ending::Failure, f.status);
    }
    end(c, Ending::Success, f.status);
}

void Downloader::end(const ContainerPtr& c, Ending how, long status) {
    if (c->status == STATUS_OVER) return;
    // Only a started container holds a slot.
    if (c->status == STATUS_DOING) --_concurrentNum;
    // Set before anything else can run, so a second end() for this container returns at once.
    c->status = STATUS_OVER;
    if (c->timer) {
        scheduler()->unschedule(c->timer);
        c->timer = 0;
    }
    _containerQueue.remove(c);
    if (how == Ending::Success) addToList(fs::path(c->path).filename().string());
    // The free slot is filled before the callbacks, because after them this object may no longer
    // exist.
    tryDownload();

    const auto alive = _weak.weak();
    // All ids go in before the first callback, so that it can cancel any task after it.
    for (const Task& t : c->tasks) _delivering.insert(t.id);
    for (const Task& t : c->tasks) {
        // A callback may have removed a later task of the same download.
        if (!_delivering.erase(t.id)) continue;
        if (how == Ending::Success) {
            if (t.succCallback && isRegularFile(c->path)) t.succCallback(c->path);
        } else if (how == Ending::Failure) {
            if (t.failCallback) t.failCallback(status);
        } else if (t.timeoutCallback) {
            t.timeoutCallback();
        }
        // Tested after each callback, before the loop touches _delivering again; the container and
        // its tasks are held by the caller.
        if (alive.expired()) return;
    }
}

}  // namespace rarov
