#include "modules/update/HotUpdateController.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "cache/Cache.h"
#include "common/ZipDownloader.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/Md5.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Scheduler.h"
#include "eng/Skeleton.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ZipExtractor.h"
#include "framework/log/Log.h"
#include "modules/global/components/OverlayRes.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"

namespace fs = std::filesystem;

namespace rarov {

namespace {

eng::FileUtils& files() { return *eng::Director::getInstance()->getFileUtils(); }
eng::Scheduler& scheduler() { return *eng::Director::getInstance()->getScheduler(); }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isHex(std::string_view s, std::size_t length) {
    return s.size() == length &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A regular file that is not a link.
bool isPlainFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

// Makes the folders of `relDir` under `root` one by one, refusing any step that is a link or not
// a folder, so nothing written below ever lands outside `root`.
bool makeFoldersUnder(const std::string& root, std::string_view relDir) {
    fs::path at(root);
    std::error_code ec;
    std::size_t from = 0;
    while (from < relDir.size()) {
        std::size_t slash = relDir.find('/', from);
        if (slash == std::string_view::npos) slash = relDir.size();
        at /= std::string(relDir.substr(from, slash - from));
        from = slash + 1;
        const auto st = fs::symlink_status(at, ec);
        if (!fs::exists(st)) {
            if (!fs::create_directory(at, ec) && !fs::is_directory(fs::symlink_status(at, ec))) return false;
        } else if (!fs::is_directory(st)) {
            return false;  // a file or a link stands where a folder must be
        }
    }
    return true;
}

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::optional<std::int64_t> decimal(std::string_view s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One line split on every "|"; CR trimmed.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    if (line.empty()) return fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = line.find('|', from);
        fields.push_back(line.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return fields;
}

template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    std::size_t from = 0, number = 1;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(from, end - from), number++);
        from = end + 1;
    }
}

std::optional<std::string> rowError(const std::vector<std::string_view>& f) {
    if (f.size() < 3) return "fewer than three fields";
    if (!isHex(f[0], 32)) return "the MD5 is not 32 hex digits";
    if (auto why = HotUpdateController::checkRowPath(f[1])) return *why;
    if (!decimal(f[2])) return "the size is not a decimal number";
    return std::nullopt;
}

bool matches(std::string_view bytes, const HotUpdateController::FileRow& row) {
    return static_cast<std::int64_t>(bytes.size()) == row.size && md5Hex(bytes) == lower(row.md5);
}

bool fileMatches(const std::string& path, const HotUpdateController::FileRow& row) {
    if (!isPlainFile(path)) return false;
    auto data = files().getDataFromFile(path);
    return data && matches(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), row);
}

// Images are read afresh from the new files.
void dropEngineCaches() {
    eng::SpriteFrameCache::getInstance()->purge();
    eng::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    eng::SkeletonDataCache::getInstance()->purge();
}

}  // namespace

// ---- what the update reads and checks --------------------------------------------------------------

std::optional<std::string> HotUpdateController::checkRowPath(std::string_view path) {
    if (auto why = eng::ZipExtractor::checkEntryName(path)) return why;
    if (path.back() == '/') return "a folder, not a file";
    // The list itself is installed last, from the list; a row must not stand in for it.
    if (path == kListName) return "the name of the list itself";
    return std::nullopt;
}

bool HotUpdateController::isPatchName(std::string_view name) { return isHex(name, 32); }

bool HotUpdateController::isAllowedUrl(const std::string& url) {
    const std::string head = lower(std::string_view(url).substr(0, 8));
    const bool https = head.rfind("https://", 0) == 0 && url.size() > 8;
    const bool http = head.rfind("http://", 0) == 0 && url.size() > 7;
    Runtime* rt = Runtime::peek();
    // Against the release server nothing travels in clear: what is fetched here gets installed.
    const bool release = !rt || rt->globals.HTTP_NAME != "http";
    return https || (http && !release);
}

HotUpdateController::ParsedList HotUpdateController::parseFileList(std::string_view text) {
    ParsedList out;
    std::unordered_set<std::string> paths, folders;
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        if (out.error) return;
        auto f = fieldsOf(line);
        if (f.empty()) return;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (auto why = rowError(f)) {
            out.error = where + *why;
            return;
        }
        FileRow row{std::string(f[0]), std::string(f[1]), *decimal(f[2])};
        if (!paths.insert(row.path).second) {
            out.error = where + row.path + " is listed twice";
            return;
        }
        for (std::string_view d = folderOf(row.path); !d.empty(); d = folderOf(d)) folders.insert(std::string(d));
        out.rows.push_back(std::move(row));
    });
    if (!out.error) {
        for (const FileRow& r : out.rows)
            if (folders.count(r.path)) {
                out.error = r.path + " is both a file and a folder";
                break;
            }
    }
    if (out.error) out.rows.clear();
    return out;
}

std::vector<HotUpdateController::FileRow> HotUpdateController::readInstalledList(std::string_view text) {
    std::vector<FileRow> rows;
    forEachLine(text, [&](std::string_view line, std::size_t) {
        auto f = fieldsOf(line);
        if (f.empty() || rowError(f)) return;
        rows.push_back({std::string(f[0]), std::string(f[1]), *decimal(f[2])});
    });
    return rows;
}

std::string HotUpdateController::updateFolder() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->host.native) return {};
    std::string path = rt->host.native->getUpdatePath();
    return path.empty() ? path : path + "/";
}

std::string HotUpdateController::packagedListPath() {
    Runtime* rt = Runtime::peek();
    const std::string& platform = rt ? rt->zt.device.platform : std::string();
    if (platform == "windows" || platform == "mac" || platform == "linux") {
        const std::string local = files().getWritablePath() + kListName;
        return isPlainFile(local) ? local : std::string();
    }
    return files().fullPathForFilename(kListName);
}

std::string HotUpdateController::installedListPath() {
    if (const std::string u = updateFolder(); !u.empty() && isPlainFile(u + kListName)) return u + kListName;
    return packagedListPath();
}

std::string HotUpdateController::installedListMd5() {
    const std::string path = installedListPath();
    if (path.empty()) return {};
    auto data = files().getDataFromFile(path);
    if (!data) return {};
    return md5Hex(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

// ---- the controller --------------------------------------------------------------------------------

HotUpdateController::HotUpdateController() : _alive(std::make_shared<bool>(true)) {}

HotUpdateController::~HotUpdateController() {
    cancelTimer();
    *_alive = false;
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
}

std::shared_ptr<HotUpdateController> HotUpdateController::lock(const std::weak_ptr<IController>& weak) {
    return std::static_pointer_cast<HotUpdateController>(weak.lock());
}

cache::PatchUpdate HotUpdateController::order() const {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->cache || !rt->cache->user.patch_update) return {};
    return *rt->cache->user.patch_update;
}

int HotUpdateController::patchStatus() const {
    if (_order.patch_status) return _order.patch_status();
    return order().patch_status.value_or(GameConstants::PATCH_STATUS::NULL_);
}

int HotUpdateController::updateType() const {
    if (_order.update_type) return _order.update_type();
    return order().update_type.value_or(GameConstants::HOT_UPDATE_TYPE::FILE_LIST);
}

std::optional<std::string> HotUpdateController::updatePrompt() const {
    if (_order.update_prompt) return _order.update_prompt();
    return order().update_prompt;
}

std::shared_ptr<IView> HotUpdateController::onInitView() {
    // The screen may outlive its controller on the scene: it reads the order through a weak handle.
    std::weak_ptr<IController> weak = weak_from_this();
    HotUpdateView::PatchOrder order;
    order.update_prompt = [weak]() -> std::optional<std::string> {
        auto c = lock(weak);
        return c ? c->updatePrompt() : std::nullopt;
    };
    order.patch_status = [weak] {
        auto c = lock(weak);
        return c ? c->patchStatus() : GameConstants::PATCH_STATUS::NULL_;
    };
    return HotUpdateView::create(std::move(order));
}

void HotUpdateController::onInitModuleEvent() {
    std::weak_ptr<IController> weak = weak_from_this();
    bus().on<ET::GAME_SERVER_STOPING_TIP>([weak] {
        auto c = lock(weak);
        if (auto v = c ? c->getHotUpdateView() : nullptr) v->showGameServerStopingTip();
    });
    eventList.push_back(ET::GAME_SERVER_STOPING_TIP);
    bus().on<ET::GAME_REMOVE_HOT_UPDATE_VIEW>([weak] {
        if (auto c = lock(weak)) c->removeView();
    });
    eventList.push_back(ET::GAME_REMOVE_HOT_UPDATE_VIEW);
}

void HotUpdateController::startHotUpdate() {
    cancelTimer();
    if (updateType() != GameConstants::HOT_UPDATE_TYPE::ZIP) {
        runFileListMode();
    } else {
        runZipMode();
    }
}

bool HotUpdateController::startTimer(float delay, std::function<void()> fn) {
    if (_timer) return false;
    _timer = Util::runOnce(
        delay,
        [this, fn = std::move(fn)] {
            _timer.reset();
            if (fn) fn();
        },
        _alive);
    return true;
}

void HotUpdateController::cancelTimer() {
    if (!_timer) return;
    Util::removeTimer(*_timer);
    _timer.reset();
}

int HotUpdateController::getProgressPercent() const {
    if (_state.toFetch <= 0) return 100;
    const int fetched = std::min(_state.fetched, _state.toFetch);
    return fetched * 100 / _state.toFetch;
}

void HotUpdateController::showProgress() {
    if (auto v = getHotUpdateView()) v->updateUILoadingLabelEx(getProgressPercent());
}

void HotUpdateController::notice(const char* key) {
    if (auto v = getHotUpdateView()) v->showToast(ToastArgs{overlay::text(key)});
}

void HotUpdateController::applyNetworkRule(std::int64_t sizeKB, std::function<void()> go) {
    Platform* p = Runtime::current().host.platform.get();
    if (patchStatus() == GameConstants::PATCH_STATUS::FORCE || (p && p->isEnabledWifi())) {
        go();
    } else if (p && p->isEnabledGPRS()) {
        if (sizeKB < kAskFromKB) {
            go();
        } else if (auto v = getHotUpdateView()) {
            v->createLoadingTipUI(sizeKB, std::move(go));
        }
    } else {
        notice("login005");
    }
}

void HotUpdateController::refuse(const std::string& why) {
    loge("update refused: " + why, TAG);
    abortRequest();
    cancelTimer();
    notice("hot_update_refused");
}

// ---- requests --------------------------------------------------------------------------------------

void HotUpdateController::request(RequestKind kind, const std::string& url, std::uint64_t maxBytes) {
    abortRequest();
    // The slot is the request's time-out from here on.
    cancelTimer();
    if (!_http) {
        _http = std::make_unique<eng::HttpClient>();
        scheduler().scheduleUpdate(this, [this](float) { poll(); }, false, _alive);
    }
    eng::HttpOptions o;
    o.maxBodyBytes = maxBytes;
    _state.requestKind = kind;
    _state.request = _http->get(url, o, [this](const eng::HttpResponse& r) {
        _done = std::make_unique<eng::HttpResponse>(r);
    });
    startTimer(kRequestTimeout, [this, kind] {
        logw("request timed out: " + std::string(kind == RequestKind::File ? "file" : "file list"), TAG);
        abortRequest();
        retryLater(kind);
    });
}

void HotUpdateController::abortRequest() {
    if (_http && _state.request) _http->abort(*_state.request);
    _state.request.reset();
    _state.requestKind = RequestKind::None;
    _done.reset();
}

void HotUpdateController::poll() {
    if (!_http) return;
    _http->poll();
    if (!_done || !_state.request) return;
    // Handled outside the client's poll, so a handler may start the next request.
    auto done = std::move(_done);
    const RequestKind kind = _state.requestKind;
    _state.request.reset();
    _state.requestKind = RequestKind::None;
    cancelTimer();
    onResponse(kind, *done);
}

void HotUpdateController::onResponse(RequestKind kind, const eng::HttpResponse& r) {
    if (!r.ok || r.status != 200) {
        logw("request failed (status " + std::to_string(r.status) + "): " + r.message, TAG);
        return retryLater(kind);
    }
    if (kind == RequestKind::FileList) onFileList(r);
    else if (kind == RequestKind::File) onFile(r);
}

void HotUpdateController::retryLater(RequestKind kind) {
    startTimer(kRetryDelay, [this, kind] {
        if (kind == RequestKind::FileList) requestFileList();
        else if (kind == RequestKind::File) requestFile();
    });
}

// ---- file-list mode --------------------------------------------------------------------------------

void HotUpdateController::runFileListMode() {
    abortRequest();
    startTimer(kStartDelay, [this] { beginFileList(); });
}

void HotUpdateController::beginFileList() {
    const cache::PatchUpdate o = order();
    _state = WorkingState{};
    const std::string md5sum = o.patch_md5sum.value_or("");
    if (!isPatchName(md5sum)) return refuse("the patch name is not 32 hex digits");
    if (!isAllowedUrl(o.patch_file_list.value_or(""))) return refuse("the file list's URL cannot be fetched");
    _state.updateFolder = updateFolder();
    if (_state.updateFolder.empty() || !files().createDirectory(_state.updateFolder))
        return refuse("there is no update folder");

    // The installed list, the packaged one copied in first when the update folder has none.
    const std::string installed = _state.updateFolder + kListName;
    if (!isPlainFile(installed)) {
        if (const std::string packaged = packagedListPath(); !packaged.empty()) {
            if (auto bytes = files().getDataFromFile(packaged)) files().writeDataToFile(*bytes, installed);
        }
    }
    if (auto text = files().getStringFromFile(installed)) _state.installed = readInstalledList(*text);

    const std::string staging = "download/" + lower(md5sum);
    _state.stagingFolder = files().getWritablePath() + staging + "/";
    if (!makeFoldersUnder(files().getWritablePath(), staging)) return refuse("the staging folder cannot be made");
    requestFileList();
}

void HotUpdateController::requestFileList() { request(RequestKind::FileList, order().patch_file_list.value_or(""), kMaxListBytes); }

void HotUpdateController::onFileList(const eng::HttpResponse& r) {
    ParsedList parsed = parseFileList(r.body);
    if (parsed.error) return refuse("the file list is refused, " + *parsed.error);
    // Written where the installed list will come from: the last file Finish moves.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.body.data());
    if (!files().writeDataToFile(std::span(bytes, r.body.size()), _state.stagingFolder + kListName)) {
        logw("the file list cannot be staged", TAG);
        return retryLater(RequestKind::FileList);
    }
    _state.newRows = std::move(parsed.rows);
    computePending();
    if (_state.pending.empty()) {
        // Everything staged by an earlier attempt is installed now rather than ordered again, and
        // so is a list that only drops rows: the next login must report it, or the server orders
        // the same update at every start.
        const bool listChanged = installedListMd5() != md5Hex(r.body);
        if ((!_state.staged.empty() || listChanged) && !finish()) return;
        return restart();
    }
    applyNetworkRule(_state.sizeKB, [weak = std::weak_ptr<IController>(weak_from_this())] {
        if (auto c = lock(weak)) c->startFiles();
    });
}

void HotUpdateController::computePending() {
    std::unordered_map<std::string, const FileRow*> installed;
    for (const FileRow& row : _state.installed) installed[row.path] = &row;
    std::unordered_set<std::string> inStaging;
    const std::string base = fs::path(_state.stagingFolder).lexically_normal().generic_string();
    for (const std::string& full : files().listFilesRecursively(_state.stagingFolder)) {
        if (full.size() > base.size() && full.compare(0, base.size(), base) == 0)
            inStaging.insert(full.substr(base.size()));
    }

    _state.pending.clear();
    _state.staged.clear();
    std::int64_t bytes = 0;
    for (const FileRow& row : _state.newRows) {
        auto it = installed.find(row.path);
        if (it != installed.end() && lower(it->second->md5) == lower(row.md5)) continue;
        const std::string staged = _state.stagingFolder + row.path;
        if (inStaging.count(row.path)) {
            if (fileMatches(staged, row)) {
                _state.staged.push_back(row.path);
                continue;
            }
            // Left by an attempt that did not finish: it is fetched again.
            logw("staged file does not match its row, fetching it again: " + row.path, TAG);
            files().removeFile(staged);
        }
        _state.pending.push_back(row);
        bytes += row.size;
    }
    _state.sizeKB = bytes / 1024;
}

void HotUpdateController::startFiles() {
    _state.toFetch = static_cast<int>(_state.pending.size());
    _state.fetched = 0;
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(true);
    showProgress();
    requestFile();
}

void HotUpdateController::requestFile() {
    if (_state.pending.empty()) return;
    const FileRow& row = _state.pending.front();
    const std::string url = order().patch_url_prefix.value_or("") + row.path;
    if (!isAllowedUrl(url)) return refuse("a file's URL cannot be fetched");
    // One byte over the row's size is enough to know the file is wrong.
    request(RequestKind::File, url, static_cast<std::uint64_t>(row.size) + 1);
}

void HotUpdateController::onFile(const eng::HttpResponse& r) {
    if (_state.pending.empty()) return;
    const FileRow row = _state.pending.front();
    if (!matches(r.body, row)) {
        logw("fetched file does not match its row: " + row.path, TAG);
        return retryLater(RequestKind::File);
    }
    ++_state.fetched;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.body.data());
    const bool written = makeFoldersUnder(_state.stagingFolder, folderOf(row.path)) &&
                         files().writeDataToFile(std::span(bytes, r.body.size()), _state.stagingFolder + row.path);
    if (written) {
        _state.pending.erase(_state.pending.begin());
        _state.staged.push_back(row.path);
    } else {
        logw("cannot stage " + row.path + ", fetching it again", TAG);
    }
    showProgress();
    if (!_state.pending.empty()) return requestFile();
    if (finish()) restart();
}

bool HotUpdateController::finish() {
    _state.fetched = _state.toFetch;
    const std::string& to = _state.updateFolder;
    const std::string& from = _state.stagingFolder;
    auto move = [&](const std::string& rel) {
        const fs::path src = from + rel, dst = to + rel;
        if (!isPlainFile(src) || !makeFoldersUnder(to, folderOf(rel))) return false;
        std::error_code ec;
        const auto st = fs::symlink_status(dst, ec);
        if (fs::is_directory(st)) return false;
        // A link in the way is removed itself; its target is never touched.
        if (fs::exists(st) || fs::is_symlink(st)) fs::remove(dst, ec);
        fs::rename(src, dst, ec);
        if (ec) loge("cannot install " + rel + ": " + ec.message(), TAG);
        return !ec;
    };
    for (const std::string& rel : _state.staged) {
        if (!move(rel)) {
            // The installed list stays as it was, so the files not yet in place are fetched again.
            notice("hot_update_failed");
            retryLater(RequestKind::FileList);
            return false;
        }
    }
    if (!move(kListName)) {
        notice("hot_update_failed");
        retryLater(RequestKind::FileList);
        return false;
    }
    // Whatever is left (an interrupted write's temporary file) goes with its folders, the staging
    // folder last.
    std::error_code ec;
    fs::remove_all(fs::path(from), ec);
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(false);
    dropEngineCaches();
    showProgress();
    return true;
}

// ---- zip mode --------------------------------------------------------------------------------------

void HotUpdateController::runZipMode() {
    abortRequest();
    const cache::PatchUpdate o = order();
    if (!isAllowedUrl(o.zip_url.value_or("")) || !isAllowedUrl(o.md5sum_url.value_or("")))
        return refuse("the package's URLs cannot be fetched");
    if (updateFolder().empty()) return refuse("there is no update folder");
    const std::int64_t sizeKB = std::max<std::int64_t>(0, o.file_size.value_or(0)) / 1024;
    applyNetworkRule(sizeKB, [weak = std::weak_ptr<IController>(weak_from_this())] {
        if (auto c = lock(weak)) c->startZip();
    });
}

void HotUpdateController::startZip() {
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(true);
    if (auto v = getHotUpdateView()) v->updateUILoadingLabelEx(0);
    addZipTask();
}

void HotUpdateController::addZipTask() {
    Runtime& rt = Runtime::current();
    if (!rt.ZDLoaderInstance) return refuse("there is no zip downloader");
    const cache::PatchUpdate o = order();
    std::weak_ptr<IController> weak = weak_from_this();
    ZipTask task;
    task.zipurl = o.zip_url.value_or("");
    task.versionurl = o.md5sum_url.value_or("");
    task.path = updateFolder();
    task.progresscb = [weak](int percent) {
        auto c = lock(weak);
        if (auto v = c ? c->getHotUpdateView() : nullptr) v->updateUILoadingLabelEx(std::clamp(percent, 0, 100));
    };
    task.successcb = [weak] {
        if (auto c = lock(weak)) c->restart();
    };
    // A refused or failed package leaves the update folder as it was: tell the player and try again.
    task.errorcb = [weak](int code) {
        auto c = lock(weak);
        if (!c || c->_restarting) return;
        logw("package update failed with code " + std::to_string(code), TAG);
        c->notice("hot_update_failed");
        c->startTimer(kRetryDelay, [raw = c.get()] { raw->addZipTask(); });
    };
    rt.ZDLoaderInstance->addTask(std::move(task));
}

// ---- restart ---------------------------------------------------------------------------------------

void HotUpdateController::restart() {
    if (_restarting) return;
    _restarting = true;
    abortRequest();
    cancelTimer();
    ProcessState& ps = ProcessState::get();
    ps.STRING_UPDATE_FILE_MD5 = installedListMd5();
    ps.ALREADY_HOTUPADED = true;
    logi("update installed; rebuilding the module (list MD5 " + ps.STRING_UPDATE_FILE_MD5 + ")", TAG);
    Runtime& rt = Runtime::current();
    if (rt.restart) {
        rt.restart();
    } else {
        logw("nothing rebuilds this load", TAG);
    }
}

}  // namespace rarov
