// The update's file list ("md5.txt"): one line per file, three fields joined by "|": the file's
// MD5 (hexadecimal), its path relative to the update folder (parts joined by "/") and its size
// in bytes. Pure functions over its text; nothing here touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/ZipExtractor.h"

namespace rarov {

struct FileRow {
    std::string md5;
    std::string path;
    std::int64_t size = 0;
    bool operator==(const FileRow&) const = default;
};

class FileList {
public:
    static constexpr const char* TAG = "FileList";
    static constexpr const char* kName = "md5.txt";
    // The limits of a zip package hold for a list too: one file, and what one update fetches.
    static constexpr std::int64_t kMaxFileBytes = static_cast<std::int64_t>(eng::ZipLimits{}.maxEntryBytes);
    static constexpr std::int64_t kMaxTotalBytes = static_cast<std::int64_t>(eng::ZipLimits{}.maxTotalBytes);

    // Strict, for a new list: empty lines (a trailing line feed) are skipped, a CR before the line
    // feed is trimmed, and every other line must hold an MD5 of 32 hex digits, a safe relative path
    // and a decimal size of at most kMaxFileBytes, each path once and never both a file and a
    // folder. Fields past the third are ignored. One bad row refuses the whole list.
    static eng::ErrorOr<std::vector<FileRow>> parse(std::string_view text);
    // Lenient, for the installed list (our own file): rows that cannot be used are skipped, so
    // their files are fetched again.
    static std::vector<FileRow> readInstalled(std::string_view text);
    // Why `path` is not a safe relative file path under the update folder, or nothing.
    static std::optional<std::string> checkRowPath(std::string_view path);
    static bool isMd5(std::string_view text);

    // The rows of `next`, in its order, that are missing from `installed` or have another MD5.
    static std::vector<FileRow> changed(const std::vector<FileRow>& next, const std::vector<FileRow>& installed);
    // The sum of the rows' sizes; refused above kMaxTotalBytes.
    static eng::ErrorOr<std::int64_t> totalBytes(const std::vector<FileRow>& rows);
};

}  // namespace rarov
