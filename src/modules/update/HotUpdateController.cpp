/*
 * Brings the game's files up to date from a patch order and then has the module rebuilt. In
 * file-list mode it fetches the list, compares it with the installed one, downloads the changed
 * files one by one into a staging folder and installs them as a set; in zip mode it hands the
 * whole package to the zip downloader. Both modes share one timer slot and the working state, and
 * file-list mode runs one request at a time. Failures that may pass are tried again through the
 * timer, while refuse() ends the attempt and restart() ends the update.
 */
#include "modules/update/HotUpdateController.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <system_error>
#include <unordered_set>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "common/ZipDownloader.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Scheduler.h"
#include "framework/Md5.h"
#include "framework/log/Log.h"
#include "modules/global/components/OverlayRes.h"
#include "modules/update/UpdateInstaller.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"

namespace fs = std::filesystem;

namespace rarov {

namespace GC = GameConstants;
using Self = HotUpdateController;

namespace {

eng::FileUtils& files() { return *eng::Director::getInstance()->getFileUtils(); }
eng::Scheduler& scheduler() { return *eng::Director::getInstance()->getScheduler(); }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A regular file that is not a link.
bool isPlainFile(const fs::path& p) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a regular file gives false. A missing
    // file or an error gives false too.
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
        // The link itself is examined here, not its target; a plain status call would accept a
        // link to a folder outside the root.
        const auto st = fs::symlink_status(at, ec);
        if (!fs::exists(st)) {
            // create_directory also returns false when the folder has appeared since the check, so
            // the path is looked at once more before giving up.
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

// Read in pieces: a staged file may be large.
bool fileMatches(const std::string& path, const FileRow& row) {
    std::error_code ec;
    // The type and size are compared first, so a file cut short is rejected without reading its
    // content for the MD5.
    if (!isPlainFile(path) || static_cast<std::int64_t>(fs::file_size(path, ec)) != row.size || ec) return false;
    const auto md5 = md5HexOfFile(path);
    return md5 && *md5 == lower(row.md5);
}

std::string bytesOf(const std::vector<std::uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

// ---- what the update reads and checks --------------------------------------------------------------

bool HotUpdateController::isPatchName(std::string_view name) { return FileList::isMd5(name); }

bool HotUpdateController::isAllowedUrl(const std::string& url) { return UpdateUrls::isAllowed(url); }

// The folder ends in "/" so that callers can append a relative path directly. Empty means there is
// no native host or it names no folder, and callers must test for that before appending.
std::string HotUpdateController::updateFolder() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->host.native) return {};
    std::string path = rt->host.native->getUpdatePath();
    return path.empty() ? path : path + "/";
}

std::string HotUpdateController::packagedListPath() {
    Runtime* rt = Runtime::peek();
    const std::string& platform = rt ? rt->zt.device.platform : std::string();
    // On desktop platforms the list is looked for in the writable folder alone and must be a plain
    // file; elsewhere the engine's file search finds it.
    if (platform == "windows" || platform == "mac" || platform == "linux") {
        const std::string local = files().getWritablePath() + kListName;
        return isPlainFile(local) ? local : std::string();
    }
    return files().fullPathForFilename(kListName);
}

std::string HotUpdateController::installedListPath() {
    // A list in the update folder takes precedence over the packaged one, which counts until an
    // update has put a list there.
    if (const std::string u = updateFolder(); !u.empty() && isPlainFile(u + kListName)) return u + kListName;
    return packagedListPath();
}

std::string HotUpdateController::installedListMd5() {
    const std::string path = installedListPath();
    if (path.empty()) return {};
    auto data = files().getDataFromFile(path);
    // Empty when the list cannot be read, which restart() and beginFileList() treat as an MD5 not
    // known.
    return data ? md5Hex(bytesOf(*data)) : std::string();
}

// ---- the controller --------------------------------------------------------------------------------

HotUpdateController::HotUpdateController() = default;

HotUpdateController::~HotUpdateController() {
    cancelTimer();
    // The director may already be gone at shutdown, so it is peeked at rather than created again.
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
}

int HotUpdateController::patchStatus() const { return _order.patch_status.value_or(GC::PATCH_STATUS::NULL_); }

std::shared_ptr<IView> HotUpdateController::onInitView() {
    auto view = HotUpdateView::create();
    view->setPatchOrder(_order);
    return view;
}

void HotUpdateController::onInitModuleEvent() {
    addModuleEvent<ET::GAME_SERVER_STOPING_TIP>(with<Self>([](Self& c) {
        if (auto v = c.getHotUpdateView()) v->showGameServerStopingTip();
    }));
    addModuleEvent<ET::GAME_REMOVE_HOT_UPDATE_VIEW>(with<Self>([](Self& c) { c.removeView(); }));
}

void HotUpdateController::startHotUpdate(cache::PatchUpdate order) {
    _order = std::move(order);
    if (auto v = getHotUpdateView()) v->setPatchOrder(_order);
    // Needed before either mode begins: startTimer() refuses while the slot is taken, so a timer
    // left from an earlier order would keep the new one from starting.
    cancelTimer();
    // An order without a type counts as file-list mode.
    if (_order.update_type.value_or(GC::HOT_UPDATE_TYPE::FILE_LIST) != GC::HOT_UPDATE_TYPE::ZIP) {
        runFileListMode();
    } else {
        runZipMode();
    }
}

// There is a single slot. While it is taken the call returns false, drops `fn` and leaves the
// running timer alone, so code that wants to replace a timer must call cancelTimer() first.
bool HotUpdateController::startTimer(float delay, std::function<void()> fn) {
    if (_timer) return false;
    // `fn` runs only through this guarded call, so only while the controller lives.
    _timer = Util::runOnce(delay, with<Self>([fn = std::move(fn)](Self& c) {
                               // The slot is freed before `fn` runs, because `fn` often starts the
                               // next timer itself, as the request time-out does through
                               // retryLater().
                               c._timer.reset();
                               if (fn) fn();
                           }),
                           weak_from_this());
    return true;
}

void HotUpdateController::cancelTimer() {
    if (!_timer) return;
    Util::removeTimer(*_timer);
    _timer.reset();
}

// With 3 files to fetch and 2 done this gives 66. Nothing to fetch counts as finished, which also
// avoids a division by zero. `fetched` can pass `toFetch`, since onFile() also counts a body that
// came but could not be stored, hence the cap.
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

// Decides whether `go` runs now, after the player agrees, or not at all. A forced patch or Wi-Fi
// runs it at once; on mobile data a size below kAskFromKB does too, and a larger one is handed to
// the view's prompt. Without a network the player gets a notice and no retry is scheduled here.
void HotUpdateController::applyNetworkRule(std::int64_t sizeKB, std::function<void()> go) {
    Platform* p = Runtime::current().host.platform.get();
    if (patchStatus() == GC::PATCH_STATUS::FORCE || (p && p->isEnabledWifi())) {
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
    // Stops the transfer and the timer first, so no late answer or retry can carry on an attempt
    // that has been given up.
    abortRequest();
    cancelTimer();
    if (patchStatus() == GC::PATCH_STATUS::ADVICE) {
        // The player may go without an advised update: in, as after a skip.
        HotUpdateView::skipUpdate(GC::PATCH_STATUS::ADVICE);
        return;
    }
    // A required update the module cannot install: the host decides what comes next, and the
    // player reads why meanwhile.
    notice("hot_update_refused");
    if (auto v = getHotUpdateView()) v->showStandingNotice(overlay::text("hot_update_refused"));
    if (Platform* p = Runtime::current().host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::HOT_UPDATE_FAIL);
}

// Waits longer after each failure in a row: the first takes the first entry of kBackoff, the
// second the next, and once the table is used up its last entry repeats. The number of tries has
// no limit. onFile() sets the count back after a good file.
void HotUpdateController::backOff(RequestKind kind, const std::string& why) {
    const std::size_t at =
        std::min<std::size_t>(static_cast<std::size_t>(_state.writeFailures), std::size(kBackoff) - 1);
    ++_state.writeFailures;
    logw(why + "; trying again in " + std::to_string(static_cast<int>(kBackoff[at])) + " s", TAG);
    startTimer(kBackoff[at], [this, kind] { retryNow(kind); });
}

// ---- requests --------------------------------------------------------------------------------------

void HotUpdateController::request(RequestKind kind, const std::string& url, std::optional<std::uint64_t> maxBytes,
                                  const std::string& toFile) {
    // One request at a time: the older one is dropped together with any answer not yet handled, so
    // that answer cannot be taken for the new request's.
    abortRequest();
    // The slot is the request's time-out from here on.
    cancelTimer();
    // The client is made on the first request and kept, so the per-frame update is registered once
    // and not again for each file.
    if (!_http) {
        _http = std::make_unique<eng::HttpClient>();
        // Polled every frame while a transfer is under way or its answer waits to be handled.
        scheduler().scheduleUpdate(this, with<Self>([](Self& c, float) { c.poll(); }), false, weak_from_this(),
                                   with<Self>([](Self& c, eng::FrameWait& w) {
                                       if (c._done || (c._http && c._http->pendingCount() > 0)) w.within(0);
                                   }));
    }
    eng::HttpOptions o;
    o.maxBodyBytes = maxBytes;
    o.redirectsHttpsOnly = UpdateUrls::httpsOnly();
    // The callback just stores a copy of the answer. poll() acts on it once the client has
    // returned.
    auto done =
        with<Self>([](Self& c, const eng::HttpResponse& r) { c._done = std::make_unique<eng::HttpResponse>(r); });
    _state.requestKind = kind;
    // Without a target file the body is kept in memory, as for the list; with one it is downloaded
    // to that path.
    _state.request = toFile.empty() ? _http->get(url, o, done) : _http->download(url, toFile, o, done);
    // The running timer has freed the slot by the time this body runs, so retryLater() can use it.
    // The abort comes first so that the old transfer cannot answer during the wait.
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
    // Also discards an answer that has arrived but is not handled yet.
    _done.reset();
}

void HotUpdateController::poll() {
    if (!_http) return;
    _http->poll();
    // An answer counts only while its request is still current.
    if (!_done || !_state.request) return;
    // Handled outside the client's poll, so a handler may start the next request.
    auto done = std::move(_done);
    // The kind is copied and the request, its kind and the time-out are cleared before the handler
    // runs. The handler may start a request or a retry timer at once, and clearing afterwards
    // would wipe out what it had started.
    const RequestKind kind = _state.requestKind;
    _state.request.reset();
    _state.requestKind = RequestKind::None;
    cancelTimer();
    onResponse(kind, *done);
}

void HotUpdateController::onResponse(RequestKind kind, const eng::HttpResponse& r) {
    // Files go to their own handler before the general check, because a failure to store the body
    // needs a different wait from a failed transfer.
    if (kind == RequestKind::File) return onFile(r);
    if (!r.ok || r.status != 200) {
        logw("request failed (status " + std::to_string(r.status) + "): " + r.message, TAG);
        return retryLater(kind);
    }
    if (kind == RequestKind::FileList) onFileList(r);
}

// For failures of the transfer or its content: the same wait each time, with no limit on tries.
// Failures to write go through backOff() instead.
void HotUpdateController::retryLater(RequestKind kind) {
    startTimer(kRetryDelay, [this, kind] { retryNow(kind); });
}

void HotUpdateController::retryNow(RequestKind kind) {
    // For any other kind nothing is requested.
    if (kind == RequestKind::FileList)
        requestFileList();
    else if (kind == RequestKind::File)
        requestFile();
}

// ---- file-list mode --------------------------------------------------------------------------------

void HotUpdateController::runFileListMode() {
    abortRequest();
    // The slot is free here because startHotUpdate() has cancelled the timer; otherwise this start
    // would be dropped.
    startTimer(kStartDelay, [this] { beginFileList(); });
}

// Checks the order, makes the folders and reads the installed state before the first request. The
// order of steps matters: the packaged list has to be in place before it is read as the installed
// one, and the staging folder must exist before onFileList() writes into it.
void HotUpdateController::beginFileList() {
    _state = WorkingState{};
    const std::string md5sum = _order.patch_md5sum.value_or("");
    // The patch name becomes a folder name below, so anything but 32 hex digits is refused before
    // a path is built from it.
    if (!isPatchName(md5sum)) return refuse("the patch name is not 32 hex digits");
    if (!isAllowedUrl(_order.patch_file_list.value_or(""))) return refuse("the file list's URL cannot be fetched");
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
    // If the list cannot be read, no rows count as installed, and every row of the new list is
    // then seen as changed.
    if (auto text = files().getStringFromFile(installed)) _state.installed = FileList::readInstalled(*text);
    // Known since start-up (the login sent it); read here only when no login did.
    std::string& known = ProcessState::get().STRING_UPDATE_FILE_MD5;
    // `known` is a reference into the process state, so a value read here is kept there for later
    // use as well.
    if (known.empty()) known = installedListMd5();
    _state.installedListMd5 = known;

    // The folder is named after the patch, so a later attempt at the same patch finds the files
    // already staged. Lowering the name keeps one folder whichever case the order uses.
    const std::string staging = "download/" + lower(md5sum);
    _state.stagingFolder = files().getWritablePath() + staging + "/";
    if (!makeFoldersUnder(files().getWritablePath(), staging)) return refuse("the staging folder cannot be made");
    requestFileList();
}

void HotUpdateController::requestFileList() {
    request(RequestKind::FileList, _order.patch_file_list.value_or(""), kMaxListBytes);
}

// Goes from a received list to the next step: parse it, check it against the update folder, stage
// it, then work out what is missing. It ends in a refusal, a retry, an install with restart, or
// the download of the missing files.
void HotUpdateController::onFileList(const eng::HttpResponse& r) {
    auto parsed = FileList::parse(r.body);
    if (!parsed) return refuse("the file list is refused, " + parsed.error().reason);
    // Before anything is fetched: what cannot be installed is not downloaded either.
    if (auto fits = UpdateInstaller::checkLiveTree(_state.updateFolder, *parsed); !fits)
        return refuse("the file list does not fit the update folder: " + fits.error().reason);
    // Written where the new set's list comes from.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.body.data());
    // The body is stored byte for byte, so the staged list has the MD5 computed below. If the
    // write fails, the list is requested again after the wait.
    if (!files().writeDataToFile(std::span(bytes, r.body.size()), _state.stagingFolder + kListName))
        return backOff(RequestKind::FileList, "the file list cannot be staged");
    _state.newRows = std::move(*parsed);
    _state.newListMd5 = md5Hex(r.body);
    // On false computePending() has already refused the update, so there is nothing left to do
    // here.
    if (!computePending()) return;
    if (_state.pending.empty()) {
        // Everything staged by an earlier attempt is installed now rather than ordered again, and
        // so is a list that only drops rows: the next login must report it, or the server orders
        // the same update at every start.
        const bool listChanged = _state.installedListMd5 != _state.newListMd5;
        if (!_state.staged.empty() || listChanged) {
            // A failed install has arranged its own retry or refusal, and a restart now would cut
            // that off.
            if (!install()) return;
            return restart(_state.newListMd5);
        }
        // Nothing is staged and the list is the same, so the recorded MD5 stays as it is.
        return restart(std::nullopt);
    }
    applyNetworkRule(_state.sizeKB, with<Self>([](Self& c) { c.startFiles(); }));
}

// Sorts the changed rows into those already staged with the right content and those still to
// fetch, and adds up the size of the latter. It runs again for each list received, so both lists
// are rebuilt from what is on disk. False means the update has been refused.
bool HotUpdateController::computePending() {
    std::unordered_set<std::string> inStaging;
    // The base is normalised so that it can be compared as a prefix; cutting it off turns
    // "/w/download/x/img/a.png" into "img/a.png", the form the rows use. Paths that do not begin
    // with it are left out.
    const std::string base = fs::path(_state.stagingFolder).lexically_normal().generic_string();
    for (const std::string& full : files().listFilesRecursively(_state.stagingFolder)) {
        if (full.size() > base.size() && full.compare(0, base.size(), base) == 0)
            inStaging.insert(full.substr(base.size()));
    }

    _state.pending.clear();
    _state.staged.clear();
    for (const FileRow& row : FileList::changed(_state.newRows, _state.installed)) {
        const std::string staged = _state.stagingFolder + row.path;
        if (inStaging.count(row.path)) {
            if (fileMatches(staged, row)) {
                _state.staged.push_back(row.path);
                continue;
            }
            // Left by an attempt that did not finish: it is fetched again.
            logw("staged file does not match its row, fetching it again: " + row.path, TAG);
            // Removed now so that content known to be wrong does not lie in the staging folder
            // while the row waits to be fetched.
            files().removeFile(staged);
        }
        _state.pending.push_back(row);
    }
    // Only what is still to be fetched is added up, so files staged earlier do not count towards
    // the limit or the size the player is asked about.
    auto bytes = FileList::totalBytes(_state.pending);
    if (!bytes) {
        refuse("the file list is refused, " + bytes.error().reason);
        return false;
    }
    // Rounded down: 1535 bytes give 1 KB, and anything under 1024 gives 0.
    _state.sizeKB = *bytes / 1024;
    return true;
}

void HotUpdateController::startFiles() {
    // Counts this run's downloads, so files staged by an earlier attempt are not part of the
    // percentage.
    _state.toFetch = static_cast<int>(_state.pending.size());
    _state.fetched = 0;
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(true);
    showProgress();
    requestFile();
}

// Asks for the front row without removing it. The row stays in `pending` until onFile() has
// verified its file, so a retry picks up the same one.
void HotUpdateController::requestFile() {
    if (_state.pending.empty()) return;
    const FileRow& row = _state.pending.front();
    const std::string url = _order.patch_url_prefix.value_or("") + row.path;
    // The URL is checked in full, since the prefix comes from the order and the rest from the
    // list.
    if (!isAllowedUrl(url)) return refuse("a file's URL cannot be fetched");
    if (!makeFoldersUnder(_state.stagingFolder, folderOf(row.path)))
        return backOff(RequestKind::File, "cannot make the folders of " + row.path);
    // Streamed to its staging file, and never past the size its row gives.
    request(RequestKind::File, url, static_cast<std::uint64_t>(row.size), _state.stagingFolder + row.path);
}

void HotUpdateController::onFile(const eng::HttpResponse& r) {
    if (_state.pending.empty()) return;
    // A copy, because the row is erased from `pending` below and its path is still needed after
    // that.
    const FileRow row = _state.pending.front();
    // Storage failures are taken out before the general check, as they use the growing wait of
    // backOff() instead of the fixed one.
    if (r.error == eng::HttpError::Io) {
        // The body came but could not be kept: the same file again, after a wait.
        if (r.status == 200) ++_state.fetched;
        showProgress();
        return backOff(RequestKind::File, "cannot stage " + row.path + " (" + r.message + ")");
    }
    if (!r.ok || r.status != 200) {
        logw("request failed (status " + std::to_string(r.status) + "): " + r.message, TAG);
        return retryLater(RequestKind::File);
    }
    const std::string staged = _state.stagingFolder + row.path;
    // A good status is not enough: the file must have the size and MD5 of its row before it counts
    // as staged. Otherwise it is deleted and fetched again.
    if (!fileMatches(staged, row)) {
        logw("fetched file does not match its row: " + row.path, TAG);
        files().removeFile(staged);
        return retryLater(RequestKind::File);
    }
    ++_state.fetched;
    // A verified file shows that writing works again, so the next storage failure starts from the
    // shortest wait.
    _state.writeFailures = 0;
    _state.pending.erase(_state.pending.begin());
    _state.staged.push_back(row.path);
    showProgress();
    if (!_state.pending.empty()) return requestFile();
    // On failure install() has already scheduled a retry or refused, so the restart depends on its
    // result.
    if (install()) restart(_state.newListMd5);
}

// Prepares a new set from the update folder and the staged files, checks its schema, and then
// commits it. The check comes before the commit so that an unsuitable set does not replace the
// live one. False means that a refusal or a retry is already under way.
bool HotUpdateController::install() {
    _state.fetched = _state.toFetch;
    auto set = UpdateInstaller::prepare(_state.updateFolder, _state.stagingFolder, _state.staged);
    if (set) {
        if (auto schema = UpdateInstaller::checkSchema(set->tree()); !schema) {
            refuse(schema.error().reason);
            return false;
        }
    }
    // Carries on the error of prepare() when there is no set to commit, so both kinds of failure
    // are handled in one place.
    auto live = set ? set->commit() : eng::ErrorOr<void>(set.error());
    if (!live) {
        // The live set stays as it was; the staged files wait for the next try.
        loge("cannot install the update: " + live.error().reason, TAG);
        notice("hot_update_failed");
        // The retry begins with the list, not the files. computePending() then finds the staged
        // files still matching, so normally nothing is downloaded again and the install is simply
        // repeated.
        backOff(RequestKind::FileList, "the install failed");
        return false;
    }
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(false);
    // Everything read from the old files is read anew.
    eng::Director::getInstance()->purgeResourceCaches();
    showProgress();
    return true;
}

// ---- zip mode --------------------------------------------------------------------------------------

void HotUpdateController::runZipMode() {
    abortRequest();
    _state = WorkingState{};
    if (!isAllowedUrl(_order.zip_url.value_or("")) || !isAllowedUrl(_order.md5sum_url.value_or("")))
        return refuse("the package's URLs cannot be fetched");
    if (updateFolder().empty()) return refuse("there is no update folder");
    // A missing or negative size counts as 0, so it passes the limit and is treated as a tiny
    // download by the network rule.
    const std::int64_t bytes = std::max<std::int64_t>(0, _order.file_size.value_or(0));
    if (bytes > FileList::kMaxTotalBytes)
        return refuse("the package lists " + std::to_string(bytes) + " bytes, more than the limit of " +
                      std::to_string(FileList::kMaxTotalBytes));
    // The rule may wait for the player's answer, so the start is passed on as a guarded callback.
    applyNetworkRule(bytes / 1024, with<Self>([](Self& c) { c.startZip(); }));
}

void HotUpdateController::startZip() {
    if (auto v = getHotUpdateView()) v->setLoadingBarVisible(true);
    if (auto v = getHotUpdateView()) v->updateUILoadingLabelEx(0);
    addZipTask();
}

// Called for the first try and again by each retry, so the task is built afresh from the order
// every time.
void HotUpdateController::addZipTask() {
    Runtime& rt = Runtime::current();
    if (!rt.ZDLoaderInstance) return refuse("there is no zip downloader");
    ZipTask task;
    task.zipurl = _order.zip_url.value_or("");
    task.versionurl = _order.md5sum_url.value_or("");
    task.path = updateFolder();
    // The size is set only when the order gives a positive one; otherwise the task keeps its
    // default.
    if (_order.file_size && *_order.file_size > 0) task.size = static_cast<std::uint64_t>(*_order.file_size);
    // The same schema check as in install(), handed to the downloader to apply to the package's
    // tree.
    task.check = [](const std::string& tree) { return UpdateInstaller::checkSchema(tree); };
    task.progresscb = with<Self>([](Self& c, int percent) {
        if (auto v = c.getHotUpdateView()) v->updateUILoadingLabelEx(std::clamp(percent, 0, 100));
    });
    task.successcb = with<Self>([](Self& c) {
        eng::Director::getInstance()->purgeResourceCaches();
        // This mode has not read a list itself, so the MD5 is taken from the list now on disk.
        c.restart(installedListMd5());
    });
    task.errorcb = with<Self>([](Self& c, int code) { c.onZipError(code); });
    rt.ZDLoaderInstance->addTask(std::move(task));
}

void HotUpdateController::onZipError(int code) {
    // A restart has been requested already, so a late error must not start another try.
    if (_restarting) return;
    // The update folder is as it was. A few more tries, further apart; then the module restarts
    // without the update and the player goes to the table.
    if (static_cast<std::size_t>(_state.packageFailures) >= std::size(kBackoff)) {
        logw("package update failed with code " + std::to_string(code) + "; going on without it", TAG);
        return restart(std::nullopt);
    }
    // Each failure takes the next entry of kBackoff and moves the index on. With a table of three
    // waits there would be three retries, and the fourth failure would go on without the update.
    const float wait = kBackoff[_state.packageFailures++];
    logw("package update failed with code " + std::to_string(code) + "; trying again in " +
             std::to_string(static_cast<int>(wait)) + " s",
         TAG);
    notice("hot_update_failed");
    startTimer(wait, [this] { addZipTask(); });
}

// ---- restart ---------------------------------------------------------------------------------------

void HotUpdateController::restart(std::optional<std::string> listMd5) {
    // Several paths can end here, so the flag lets the first call through and the module is
    // rebuilt once.
    if (_restarting) return;
    _restarting = true;
    // Nothing may answer or fire while the module is being rebuilt.
    abortRequest();
    cancelTimer();
    ProcessState& ps = ProcessState::get();
    // A given MD5 replaces the recorded one, since a new list is installed. Without one the
    // recorded value stays, and it is read from the installed list only if it is empty.
    if (listMd5)
        ps.STRING_UPDATE_FILE_MD5 = *listMd5;
    else if (ps.STRING_UPDATE_FILE_MD5.empty())
        ps.STRING_UPDATE_FILE_MD5 = installedListMd5();
    // Recorded before rt.restart() is called, so the rebuild already finds it set.
    ps.ALREADY_HOTUPADED = true;
    logi("rebuilding the module (installed list MD5 " + ps.STRING_UPDATE_FILE_MD5 + ")", TAG);
    Runtime& rt = Runtime::current();
    if (rt.restart) {
        rt.restart();
    } else {
        logw("nothing rebuilds this load", TAG);
    }
}

}  // namespace rarov
