// Extraction of downloaded update packages. The archive is outside input: every entry is checked
// before anything is written, data is counted while it streams, and the target folder only changes
// once the whole package has been extracted into a private staging folder next to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct ZipLimits {
    std::uint64_t maxTotalBytes = 512ull << 20;  // uncompressed bytes of the whole package
    std::uint64_t maxEntries = 20000;            // files and folders
    std::uint64_t maxEntryBytes = 256ull << 20;  // uncompressed bytes of one entry
};

struct ZipResult {
    bool ok = false;
    std::string error;               // empty when ok; names the offending entry when there is one
    std::vector<std::string> files;  // relative paths of the files written, in archive order
};

class ZipExtractor {
public:
    // Extracts zipPath into targetDir. The result is the union of what the target held and the
    // package, the package's files replacing existing ones. The target's parent folder must exist;
    // the target itself is created if missing. On failure the target is left as it was, and
    // nothing outside it is ever created except the temporary "<target>.staging-*" sibling.
    // Refused: unsafe names (see checkEntryName), links and other special files, encrypted
    // entries, duplicates, a name used both as a file and a folder, a package over the limits,
    // data that does not match its declared size or CRC, and a target where a package file would
    // replace a folder, a package folder would replace a file, or a path runs through a link.
    static ZipResult extract(const std::string& zipPath, const std::string& targetDir,
                             const ZipLimits& limits = {});

    // Why name is not a safe relative path, or nullopt if it is. Segments are separated by "/";
    // a single trailing "/" marks a folder. Refused: empty names, absolute paths, drive letters,
    // backslashes, empty, "." and ".." segments, NUL and other control characters.
    static std::optional<std::string> checkEntryName(std::string_view name);
};

}  // namespace eng
