// File access for the engine: resource lookup through ordered search paths, whole-file reads,
// crash-safe writes and small folder helpers. Nothing here throws; failures come back as
// false, -1, an empty string or std::nullopt.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    // The resource root starts as the current folder and the only search path is the root itself.
    FileUtils();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Folder that relative search paths are resolved against. A relative root is made absolute
    // against the current folder; an empty one means the current folder. Relative search paths
    // already set follow the new root.
    void setDefaultResourceRoot(const std::string& path);
    std::string getDefaultResourceRoot() const;

    // Search paths are stored resolved, normalised and ending in "/", in the order given, each once.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    // A path already present stays where it is, unless front is true: then it moves to the front.
    void addSearchPath(const std::string& path, bool front = false);

    // An existing absolute name comes back as is. A relative name is joined to each search path
    // in order and the first that exists wins. Empty when nothing matches. Relative lookups,
    // misses included, are cached until purgeCachedEntries() or a change of search paths or root.
    std::string fullPathForFilename(const std::string& name) const;
    void purgeCachedEntries();

    // Folder for saves and settings; made absolute, ends in "/" and is created when set. Returns
    // false if it could not be created (the path is kept anyway). Empty until set.
    bool setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Relative names are resolved as in fullPathForFilename().
    bool isFileExist(const std::string& name) const;  // regular files only
    bool isDirectoryExist(const std::string& path) const;
    static bool isAbsolutePath(const std::string& path);

    // The whole file, or nullopt when it is missing, not a regular file or unreadable.
    std::optional<std::vector<std::uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Writes to a fresh temporary file next to the target, syncs it and renames it over the
    // target, so readers and crashes see either the old file or the new one, never a mix.
    // Missing parent folders are created.
    bool writeDataToFile(std::span<const std::uint8_t> data, const std::string& fullPath) const;
    bool writeStringToFile(std::string_view text, const std::string& fullPath) const;

    // The paths below are used as given, not looked up through the search paths, except for
    // listFilesRecursively() and getFileSize(), which resolve relative names.
    bool createDirectory(const std::string& path) const;  // recursive; true if it exists afterwards
    std::vector<std::string> listFilesRecursively(const std::string& dir) const;            // regular files, sorted
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;  // replaces a target file
    bool removeFile(const std::string& path) const;                                         // false for a folder
    bool removeDirectory(const std::string& path) const;                                    // empty folders only
    std::int64_t getFileSize(const std::string& name) const;  // -1 when missing or not a regular file

private:
    std::string resolveSearchPath(const std::string& path) const;
    void rebuildSearchPaths();

    // Loader threads look files up while the game thread may change the paths.
    mutable std::mutex mutex_;
    std::string root_;
    std::vector<std::string> rawSearchPaths_;  // as given, so a new root can re-resolve them
    std::vector<std::string> searchPaths_;     // resolved, parallel to rawSearchPaths_
    std::string writablePath_;
    mutable std::unordered_map<std::string, std::string> cache_;
};

}  // namespace eng
