// The start/update controller. Its view is the start and update screen, shown from scene creation
// until a game entry is made, and again while a hot update runs. While the view is shown it
// answers the server-stopping notice and the player's skip.
//
// The update replaces resources, never code: either file by file from a list ("md5.txt": MD5,
// relative path and size per line, joined by "|"), staged under the writable folder's
// "download/<patch>/" and moved into the update folder once every file is in, or as one zip
// package unpacked by the guarded extraction. Then the module's load is rebuilt from start-up
// over the open connection.
//
// Everything sent from outside is checked before it touches a file: the patch name, every row's
// path (one bad row refuses the whole list), every URL (https only against the release server)
// and every fetched file (its MD5 and size must match its row before it counts as staged).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/User.h"
#include "framework/vc/IController.h"
#include "modules/update/HotUpdateView.h"

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

namespace rarov {

class HotUpdateController : public IController {
public:
    static constexpr const char* TAG = "HotUpdateController";
    static constexpr const char* kListName = "md5.txt";
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kRequestTimeout = 30;
    static constexpr float kRetryDelay = 1;
    // On mobile data a download of this many KB or more is asked first.
    static constexpr std::int64_t kAskFromKB = 2048;
    // A file list is text of one short line per file.
    static constexpr std::uint64_t kMaxListBytes = 16ull << 20;

    // The patch order of the logged-in player, read when needed. A reader left unset reads the
    // user store's `patch_update`; absent reads count as no order: status `NULL_`, type
    // `FILE_LIST`.
    struct PatchOrder {
        std::function<int()> patch_status;
        std::function<int()> update_type;
        std::function<std::optional<std::string>()> update_prompt;
    };

    // One line of a file list: MD5, relative path, size in bytes.
    struct FileRow {
        std::string md5;
        std::string path;
        std::int64_t size = 0;
        bool operator==(const FileRow&) const = default;
    };
    enum class RequestKind { None, FileList, File };

    // The working state of one load; nothing of it is kept anywhere else.
    struct WorkingState {
        std::vector<FileRow> installed;
        std::vector<FileRow> newRows;
        std::vector<FileRow> pending;  // files still to fetch, in list order
        std::int64_t sizeKB = 0;
        int fetched = 0;
        int toFetch = 1;  // 1 until the file phase starts
        RequestKind requestKind = RequestKind::None;
        std::optional<std::uint64_t> request;  // the running request's id
        // Both end in "/".
        std::string updateFolder;
        std::string stagingFolder;
        // Staged files whose MD5 and size match their row: what Finish moves.
        std::vector<std::string> staged;
    };

    // A parsed list; `error` names the first row that cannot be used.
    struct ParsedList {
        std::vector<FileRow> rows;
        std::optional<std::string> error;
    };

    void setPatchOrder(PatchOrder order) { _order = std::move(order); }

    // Cancels the timer, then runs the mode the order names.
    void startHotUpdate();

    // At most one timer at a time: a request while one is pending is ignored (false); the slot is
    // free again before `fn` runs.
    bool startTimer(float delay, std::function<void()> fn);
    void cancelTimer();
    bool hasTimer() const { return _timer.has_value(); }

    // fetched x 100 / toFetch, rounded down, with fetched capped at toFetch.
    int getProgressPercent() const;

    WorkingState& getState() { return _state; }
    std::shared_ptr<HotUpdateView> getHotUpdateView() const { return std::static_pointer_cast<HotUpdateView>(_view); }

    // ---- what the update reads and checks -------------------------------------------------------

    // Strict, for a new list: empty lines (a trailing line feed) are skipped, a CR before the line
    // feed is trimmed, and every other line must hold an MD5 of 32 hex digits, a safe relative path
    // and a decimal size, each path once and never both a file and a folder. Fields past the third
    // are ignored.
    static ParsedList parseFileList(std::string_view text);
    // Lenient, for the installed list (our own file): rows that cannot be used are skipped, so
    // their files are fetched again.
    static std::vector<FileRow> readInstalledList(std::string_view text);
    // Why `path` is not a safe relative file path under the update folder, or nothing.
    static std::optional<std::string> checkRowPath(std::string_view path);
    // 32 hex digits: it names the staging folder.
    static bool isPatchName(std::string_view name);
    // http or https; only https while the load talks to the release server.
    static bool isAllowedUrl(const std::string& url);

    // The host's update folder ending in "/"; empty without a host shell.
    static std::string updateFolder();
    // The packaged list: the writable folder's copy on a desktop build, else the one the
    // resource search paths find; empty when there is none.
    static std::string packagedListPath();
    // The installed list: the update folder's "md5.txt", else the packaged one; empty for none.
    static std::string installedListPath();
    // MD5 of the installed list's bytes (what the login sends as `res_md5`); empty for no list.
    static std::string installedListMd5();

    ~HotUpdateController() override;

protected:
    HotUpdateController();
    friend class IController;

    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;

    // The two modes of the update.
    virtual void runFileListMode();
    virtual void runZipMode();
    // Rebuilds the load from start-up: the installed list's MD5 is kept for the next login and
    // the process is marked as updated.
    virtual void restart();

    PatchOrder _order;
    WorkingState _state;

private:
    static std::shared_ptr<HotUpdateController> lock(const std::weak_ptr<IController>& weak);

    cache::PatchUpdate order() const;
    int patchStatus() const;
    int updateType() const;
    std::optional<std::string> updatePrompt() const;

    // The network rule before anything is fetched: `go` runs at once, after the player's yes, or
    // never (no network: a notice).
    void applyNetworkRule(std::int64_t sizeKB, std::function<void()> go);
    // A notice on the update screen, by text key.
    void notice(const char* key);
    void showProgress();

    // File-list mode.
    void beginFileList();
    void requestFileList();
    void onFileList(const eng::HttpResponse& r);
    void computePending();
    void startFiles();
    void requestFile();
    void onFile(const eng::HttpResponse& r);
    bool finish();
    // The update stops here: nothing more is fetched or written.
    void refuse(const std::string& why);

    // Zip mode.
    void startZip();
    void addZipTask();

    // One HTTP GET at a time, its 30 s time-out on the timer slot, a failure retried 1 s later.
    void request(RequestKind kind, const std::string& url, std::uint64_t maxBytes);
    void abortRequest();
    void poll();
    void onResponse(RequestKind kind, const eng::HttpResponse& r);
    void retryLater(RequestKind kind);

    std::optional<std::uint64_t> _timer;
    std::unique_ptr<eng::HttpClient> _http;
    std::unique_ptr<eng::HttpResponse> _done;
    bool _restarting = false;
    // Scheduler entries hold it weakly: none fires once this is gone.
    std::shared_ptr<bool> _alive;
};

}  // namespace rarov
