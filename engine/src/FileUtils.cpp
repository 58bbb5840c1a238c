/*
 * Finds resources by name in an ordered list of search folders and reads, writes, lists and
 * removes files. Lookups go through fullPathForFilename(), which caches its answers, so whatever
 * changes the root or the search list must also clear the cache. The root, both path lists, the
 * cache and the writable path share one mutex, which is released before file contents are read or
 * written. Failures come back as false, empty, nullopt or -1, and the filesystem calls mostly take
 * an error_code instead of throwing.
 */
#include "eng/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace eng {

namespace {

// Collapses "a//b", "./" and ".." and guarantees the trailing "/" callers join names onto.
std::string normaliseDir(const std::string& path) {
    // For example "a//b/../c" becomes "a/c/", and "/" stays as it is. Equal folders must give
    // equal strings here, since the search list finds its duplicates by comparing text.
    std::string out = fs::path(path.empty() ? "." : path).lexically_normal().generic_string();
    if (out.empty()) out = ".";
    if (out.back() != '/') out += '/';
    return out;
}

// An empty path means the current directory. If the system cannot answer, the input is returned
// unchanged.
std::string makeAbsolute(const std::string& path) {
    std::error_code ec;
    fs::path p = path.empty() ? fs::current_path(ec) : fs::absolute(path, ec);
    return ec ? path : p.generic_string();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The process token keeps concurrent writers in different processes apart, the counter keeps
// calls within this one apart; opening with "x" catches anything that still collides.
std::string tempNameFor(const fs::path& target, unsigned attempt) {
    // Drawn once per process, on first use; two draws are combined to fill 64 bits.
    static const std::uint64_t token = [] {
        std::random_device rd;
        return (std::uint64_t{rd()} << 32) ^ rd();
    }();
    static std::atomic<std::uint64_t> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%016llx-%llu-%u.tmp", static_cast<unsigned long long>(token),
                  static_cast<unsigned long long>(counter.fetch_add(1)), attempt);
    // The temporary file sits in the target's own folder, so the final rename stays within one
    // filesystem and need not copy.
    return (target.parent_path() / ("." + target.filename().string() + suffix)).string();
}

// Works on the descriptor below the stdio buffer, so the caller has to fflush first or buffered
// bytes are missed.
bool syncToDisk(std::FILE* f) {
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace

// The single empty search path resolves to the root itself, so names are looked up there until
// other paths are set.
FileUtils::FileUtils() : root_(normaliseDir(makeAbsolute(""))), rawSearchPaths_{""} { rebuildSearchPaths(); }

void FileUtils::setDefaultResourceRoot(const std::string& path) {
    std::lock_guard lock(mutex_);
    root_ = normaliseDir(makeAbsolute(path));
    // The raw spellings are kept so that relative search paths can be resolved again under the new
    // root.
    rebuildSearchPaths();
    cache_.clear();
}

std::string FileUtils::getDefaultResourceRoot() const {
    std::lock_guard lock(mutex_);
    return root_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    // The list replaces the old one completely. With an empty list, relative names are found
    // nowhere, not even in the root.
    rawSearchPaths_ = paths;
    rebuildSearchPaths();
    cache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

// A folder that is already listed is not added twice: with front set it moves to the head,
// otherwise it keeps its place.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard lock(mutex_);
    const std::string resolved = resolveSearchPath(path);
    const auto it = std::find(searchPaths_.begin(), searchPaths_.end(), resolved);
    if (it != searchPaths_.end()) {
        if (front) {
            const auto index = it - searchPaths_.begin();
            // Moves one element to the head and shifts those before it: a, b, c with the iterator
            // on c becomes c, a, b. The raw list gets the same rotation, because entry i of both
            // lists must describe the same folder.
            std::rotate(searchPaths_.begin(), it, it + 1);
            std::rotate(rawSearchPaths_.begin(), rawSearchPaths_.begin() + index, rawSearchPaths_.begin() + index + 1);
        }
    } else if (front) {
        searchPaths_.insert(searchPaths_.begin(), resolved);
        rawSearchPaths_.insert(rawSearchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(resolved);
        rawSearchPaths_.push_back(path);
    }
    cache_.clear();
}

// Root and path can simply be joined because root_ ends in "/". It reads root_ without locking, so
// callers other than the constructor hold the mutex.
std::string FileUtils::resolveSearchPath(const std::string& path) const {
    return normaliseDir(isAbsolutePath(path) ? path : root_ + path);
}

// Two different spellings can land on the same folder (more so after a root change); the first wins.
void FileUtils::rebuildSearchPaths() {
    std::vector<std::string> raw;
    std::vector<std::string> resolved;
    for (const std::string& path : rawSearchPaths_) {
        std::string r = resolveSearchPath(path);
        if (std::find(resolved.begin(), resolved.end(), r) != resolved.end()) continue;
        raw.push_back(path);
        resolved.push_back(std::move(r));
    }
    rawSearchPaths_ = std::move(raw);
    searchPaths_ = std::move(resolved);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    std::error_code ec;
    // Absolute names skip the search list and the cache, and are returned exactly as given.
    if (isAbsolutePath(name)) return fs::exists(name, ec) ? name : std::string();

    std::lock_guard lock(mutex_);
    // An empty entry is a remembered miss. A file that appears later is found only after the cache
    // has been cleared, by purgeCachedEntries() or by a change of root or search paths.
    if (const auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string found;
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir + name;
        // Accepts folders as well as files, which isDirectoryExist() and listFilesRecursively()
        // depend on. The first folder in the list that has the name wins.
        if (fs::exists(candidate, ec)) {
            found = std::move(candidate);
            break;
        }
    }
    cache_.emplace(name, found);
    return found;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

// The path is stored even when the folder cannot be created; the result tells the caller about the
// latter. The disk is touched after the lock is released.
bool FileUtils::setWritablePath(const std::string& path) {
    const std::string dir = normaliseDir(makeAbsolute(path));
    {
        std::lock_guard lock(mutex_);
        writablePath_ = dir;
    }
    return createDirectory(dir);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    return writablePath_;
}

bool FileUtils::isFileExist(const std::string& name) const {
    const std::string full = fullPathForFilename(name);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    std::error_code ec;
    return !full.empty() && fs::is_directory(full, ec);
}

bool FileUtils::isAbsolutePath(const std::string& path) {
#ifdef _WIN32
    return fs::path(path).is_absolute();
#else
    // What fs::path says here, without splitting the path into its parts on every lookup.
    return !path.empty() && path.front() == '/';
#endif
}

// Returns nullopt if the file is missing, is not a regular file or fails while being read. An
// empty file is a success with an empty vector.
std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string full = fullPathForFilename(name);
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec)) return std::nullopt;

    FilePtr f(std::fopen(full.c_str(), "rb"));
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> data;
    // The size is only a hint: the file may change between the stat and the read.
    if (const auto size = fs::file_size(full, ec); !ec) data.reserve(size);
    std::uint8_t chunk[64 * 1024];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, f.get())) {
        data.insert(data.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error, so the two are told apart here and a
    // partial read is not passed on as complete.
    if (std::ferror(f.get())) return std::nullopt;
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    if (!data) return std::nullopt;
    // The bytes are taken over as they are, with no newline or encoding conversion, and embedded
    // NULs survive.
    return std::string(data->begin(), data->end());
}

// Writes the whole content to a temporary file, then renames it over the target, so a failed write
// leaves the previous target in place. Missing parent folders are created.
bool FileUtils::writeDataToFile(std::span<const std::uint8_t> data, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    const fs::path target(fullPath);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        // Judged by whether the folder exists now, not by the error of the creation call.
        if (!fs::is_directory(target.parent_path(), ec)) return false;
    }

    std::string temp;
    FilePtr f;
    for (unsigned attempt = 0; attempt < 8 && !f; ++attempt) {
        temp = tempNameFor(target, attempt);
        // The "x" mode fails if the name exists, so another writer's file is never truncated. A
        // clash leads to another name, up to eight in all.
        f.reset(std::fopen(temp.c_str(), "wbx"));
        if (!f && !fs::exists(temp, ec)) return false;  // not a name clash: the folder refuses us
    }
    if (!f) return false;

    // Empty data skips fwrite, as its pointer may be null, and still produces an empty file.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f.get()) == data.size();
    // The call stands before "&& ok" so that flushing and closing happen even after an earlier
    // failure.
    ok = std::fflush(f.get()) == 0 && ok;
    ok = ok && syncToDisk(f.get());
    // release() gives up ownership, so FilePtr does not close the file a second time. Closing
    // comes before the rename because Windows refuses to rename a file opened this way.
    ok = std::fclose(f.release()) == 0 && ok;
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(temp, ec);
    return ok;
}

bool FileUtils::writeStringToFile(std::string_view text, const std::string& fullPath) const {
    return writeDataToFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, fullPath);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories() returns false for a folder that already exists, so success is read from
    // the final state.
    return fs::is_directory(path, ec);
}

std::vector<std::string> FileUtils::listFilesRecursively(const std::string& dir) const {
    std::vector<std::string> files;
    const std::string full = fullPathForFilename(dir);
    if (full.empty()) return files;
    std::error_code ec;
    const fs::path base = fs::path(full).lexically_normal();
    // Symlinked folders are not followed, so a link loop cannot trap the walk.
    fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
    // An error while advancing ends the walk, and the files found so far are still returned.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so one entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) files.push_back(it->path().generic_string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Takes files and links but refuses folders. symlink_status looks at the link itself, so even a
// dangling link can be renamed.
bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    std::error_code ec;
    const auto status = fs::symlink_status(oldFullPath, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    fs::rename(oldFullPath, newFullPath, ec);
    return !ec;
}

// symlink_status, so a link is removed as a file and never makes its target look like ours.
bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    return fs::remove(path, ec) && !ec;
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    // A link to a folder does not count as a folder here and is refused.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
    // remove() only takes empty folders; a full one fails with an error instead.
    return fs::remove(path, ec) && !ec;
}

// Returns -1 for anything that is not a readable regular file, which keeps it distinct from 0 for
// an empty one.
std::int64_t FileUtils::getFileSize(const std::string& name) const {
    const std::string full = fullPathForFilename(name);
    if (full.empty()) return -1;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return -1;
    const auto size = fs::file_size(full, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace eng
