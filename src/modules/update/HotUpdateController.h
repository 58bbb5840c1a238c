// The start/update controller. Its view is the start and update screen, shown from scene creation
// until a game entry is made, and again while a hot update runs. While the view is shown it
// answers the server-stopping notice and the player's skip.
//
// The update replaces resources, never code: either file by file from a list (FileList), each
// file streamed to its staging file under the writable folder's "download/<patch>/" and the whole
// set switched in at once (UpdateInstaller), or as one zip package unpacked by the guarded
// extraction. Then the module's load is rebuilt from start-up over the open connection.
//
// Everything sent from outside is checked before it touches a file: the patch name, every row's
// path and size (one bad row refuses the whole list; the sizes to fetch have a cap), the list
// against the live tree, every URL (https only against the release server, redirects included),
// every fetched file (its MD5 and size must match its row before it counts as staged) and an
// updated message schema. An update that cannot be installed is refused: an advised one lets the
// player in as a skip would, a forced one tells the host and stays on its notice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/User.h"
#include "framework/vc/IController.h"
#include "modules/update/FileList.h"
#include "modules/update/HotUpdateView.h"

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

namespace rarov {

class HotUpdateController : public IController {
public:
    static constexpr const char* TAG = "HotUpdateController";
    static constexpr const char* kListName = FileList::kName;
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kRequestTimeout = 30;
    static constexpr float kRetryDelay = 1;
    // The waits before trying again after a write that failed, an install that failed or a
    // package that failed, one after another (the last one repeats for writes); a package gives
    // up after the last and the module restarts without it.
    static constexpr float kBackoff[] = {2, 4, 8};
    // On mobile data a download of this many KB or more is asked first.
    static constexpr std::int64_t kAskFromKB = 2048;
    // A file list is text of one short line per file.
    static constexpr std::uint64_t kMaxListBytes = 16ull << 20;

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
        // Staged files whose MD5 and size match their row: what the install puts in.
        std::vector<std::string> staged;
        std::string installedListMd5;
        std::string newListMd5;
        // Failures in a row, for the waits of kBackoff.
        int writeFailures = 0;
        int packageFailures = 0;
    };

    // Cancels the timer, then follows the order: the file-list mode unless it names the zip mode.
    void startHotUpdate(cache::PatchUpdate order);
    const cache::PatchUpdate& getPatchOrder() const { return _order; }

    // At most one timer at a time: a request while one is pending is ignored (false); the slot is
    // free again before `fn` runs.
    bool startTimer(float delay, std::function<void()> fn);
    void cancelTimer();
    bool hasTimer() const { return _timer.has_value(); }

    // fetched x 100 / toFetch, rounded down, with fetched capped at toFetch.
    int getProgressPercent() const;

    WorkingState& getState() { return _state; }
    std::shared_ptr<HotUpdateView> getHotUpdateView() const { return std::static_pointer_cast<HotUpdateView>(_view); }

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
    // Rebuilds the load from start-up; the process is marked as updated and keeps the installed
    // list's MD5 for the next login (`listMd5` when the update knows it, else what it was).
    virtual void restart(std::optional<std::string> listMd5);

    cache::PatchUpdate _order;
    WorkingState _state;

private:
    int patchStatus() const;

    // The network rule before anything is fetched: `go` runs at once, after the player's yes, or
    // never (no network: a notice).
    void applyNetworkRule(std::int64_t sizeKB, std::function<void()> go);
    // A notice on the update screen, by text key.
    void notice(const char* key);
    void showProgress();
    // The update cannot be installed: nothing more is fetched or written.
    void refuse(const std::string& why);
    // Tries `kind` again after the next wait of kBackoff.
    void backOff(RequestKind kind, const std::string& why);

    // File-list mode.
    void beginFileList();
    void requestFileList();
    void onFileList(const eng::HttpResponse& r);
    // False when the update was refused.
    bool computePending();
    void startFiles();
    void requestFile();
    void onFile(const eng::HttpResponse& r);
    // Installs what is staged; false (with the retry on its way, or refused) when it did not.
    bool install();

    // Zip mode.
    void startZip();
    void addZipTask();
    void onZipError(int code);

    // One HTTP GET at a time, its 30 s time-out on the timer slot, a failure retried 1 s later.
    void request(RequestKind kind, const std::string& url, std::optional<std::uint64_t> maxBytes,
                 const std::string& toFile = {});
    void abortRequest();
    void poll();
    void onResponse(RequestKind kind, const eng::HttpResponse& r);
    void retryLater(RequestKind kind);
    void retryNow(RequestKind kind);

    std::optional<std::uint64_t> _timer;
    std::unique_ptr<eng::HttpClient> _http;
    std::unique_ptr<eng::HttpResponse> _done;
    bool _restarting = false;
};

}  // namespace rarov
