// A URL file cache in one folder: one file per URL, named by the MD5 hex of the URL (voice clips
// end in ".amr"); requests for one URL share one download; at most `maxConcurrentNum` downloads
// run at a time and at most `maxCacheNum` files are kept, the oldest downloads leaving first.
// "list.txt" in the folder keeps the downloaded names, oldest first, as a JSON array.
//
// Single-threaded: the HTTP client is polled from this object's scheduler update slot and every
// callback runs from the frame loop, never inside execute() and never inside the client's poll().
// A callback may call execute(), removeTask() or destroy the Downloader.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

namespace rarov {

class Downloader {
public:
    static constexpr const char* TAG = "Downloader";
    static constexpr const char* LIST_FILE_NAME = "list.txt";
    static constexpr int STATUS_WAITING = 0;
    static constexpr int STATUS_DOING = 1;
    static constexpr int STATUS_OVER = 2;
    // A response body above this is a failed download (head pictures and voice clips are small).
    static constexpr std::uint64_t MAX_BODY_BYTES = 32ull << 20;

    using SuccCallback = std::function<void(const std::string& path)>;
    using FailCallback = std::function<void(long status)>;
    using TimeoutCallback = std::function<void()>;

    struct Options {
        // "amr" makes the stored file end in ".amr".
        std::string ext;
        // When set, a file that fails it is not served: a cached one is removed and downloaded
        // again, a fresh one is removed and reported as failed (status of the response).
        std::function<bool(const std::string& path)> validate;
    };

    Downloader(std::string folder, int maxFiles, int maxParallel);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Returns the task id (from 1). A URL that is not http or https gets its failure callback
    // (status 0) on the next frame. A time-out of 0 or less sets no time limit.
    int execute(const std::string& url, double timeoutSeconds, SuccCallback succ = {}, FailCallback fail = {},
                TimeoutCallback timeout = {}, const Options& options = {});
    // Folder + MD5 of the URL, whether or not the file exists.
    std::string getFilePathByUrl(const std::string& url) const;
    // True when the request was still waiting for its answer; its callbacks will not run. A
    // running download left without requests still finishes and stores its file.
    bool removeTask(int taskId);
    // Deletes folder + MD5 of the URL, drops the name from the list and rewrites the list file.
    void removeFile(const std::string& url);
    static std::string genNameByUrl(const std::string& url);

    // True for names this cache makes: 32 lower-case hex digits, optionally with ".amr".
    static bool isCacheName(const std::string& name);
    static bool isFetchableUrl(const std::string& url);
    // RFC 3986 percent-encoding of everything but unreserved characters, for ids put into URLs.
    static std::string encodeUrlComponent(const std::string& text);
    // A `validate` for pictures: the file decodes as PNG, JPEG or SVG.
    static bool isDecodablePicture(const std::string& path);
    // The names of a list file's text, in order; the reason when it is not a JSON array. Entries
    // that are not names this cache makes are left out and counted (eviction deletes what the
    // list names, so a foreign name could point anywhere).
    struct ListFile {
        std::vector<std::string> names;
        std::size_t dropped = 0;
    };
    static eng::ErrorOr<ListFile> parseList(std::string_view text);

    const std::string& getFolder() const { return _directory; }
    int getMaxFiles() const { return _maxCacheNum; }
    int getMaxParallel() const { return _maxConcurrentNum; }
    int getConcurrentNum() const { return _concurrentNum; }
    const std::vector<std::string>& getFilenameList() const { return _filenameList; }
    // Downloads waiting or running.
    std::size_t getQueueSize() const { return _containerQueue.size(); }

private:
    struct Task {
        int id = 0;
        SuccCallback succCallback;
        FailCallback failCallback;
        TimeoutCallback timeoutCallback;
    };
    struct Container {
        std::string filename;
        std::string url;
        double timeout = 0;
        std::string path;
        std::vector<Task> tasks;
        int status = STATUS_WAITING;
        std::function<bool(const std::string&)> validate;
        std::uint64_t request = 0;
        eng::TimerId timer = 0;
    };
    using ContainerPtr = std::shared_ptr<Container>;
    enum class Ending { Success, Failure, Timeout };
    struct Finished {
        ContainerPtr container;
        long status = 0;
        bool ok = false;
        bool timedOut = false;
        std::string body;
    };

    void readList();
    void adoptStrayFiles();
    void writeList();
    void addToList(const std::string& name);
    void dropFromList(const std::string& name);
    void trimList();

    void enqueue(Task task, const std::string& url, double timeout, const std::string& path,
                 std::function<bool(const std::string&)> validate);
    void serveCached(int taskId);
    void tryDownload();
    void tryDownloadNextFrame();
    void start(const ContainerPtr& c);
    void onResponse(const Finished& f);
    void end(const ContainerPtr& c, Ending how, long status);
    bool usable(const std::string& path, const std::function<bool(const std::string&)>& validate) const;
    void update();

    std::string _directory;
    int _maxCacheNum;
    int _maxConcurrentNum;
    int _concurrentNum = 0;
    int _taskSeqNum = 0;
    std::list<ContainerPtr> _containerQueue;
    std::vector<std::string> _filenameList;

    // Requests answered from the folder on the next frame, by task id.
    struct CachedServe {
        Task task;
        std::string url;
        double timeout = 0;
        std::string path;
        std::function<bool(const std::string&)> validate;
        bool refused = false;
        eng::TimerId timer = 0;
    };
    std::unordered_map<int, CachedServe> _cachedServes;
    // Tasks of an ended download whose callbacks are still being called.
    std::unordered_set<int> _delivering;
    std::vector<Finished> _finished;
    bool _nextFrameTryScheduled = false;

    std::unique_ptr<eng::HttpClient> _http;
    // A loop that calls back holds one of its handles and checks it after each call, so it stops
    // when a callback destroyed this object. The scheduler entries are this object's own (the
    // destructor unschedules them) and take no guard: the scheduler holds a guard for the length
    // of the call, which would keep these handles from expiring inside it. Last, so its handles
    // die first.
    eng::WeakFactory<Downloader> _weak{this};
};

}  // namespace rarov
