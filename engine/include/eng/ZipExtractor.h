// Extraction of downloaded update packages. The archive is outside input: every entry is checked
// before anything is written, data is counted while it streams, and the target folder changes in
// one switch (TreeSwap) once the whole package has been extracted into a private staging folder
// next to it, so a kill at any moment leaves the old tree or the new one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"

namespace eng {

struct ZipLimits {
    std::uint64_t maxTotalBytes = 512ull << 20;  // uncompressed bytes of the whole package
    std::uint64_t maxEntries = 20000;            // files and folders
    std::uint64_t maxEntryBytes = 256ull << 20;  // uncompressed bytes of one entry
};

// The relative paths of the files a package wrote, in archive order.
using ZipFiles = std::vector<std::string>;

class ZipExtractor {
public:
    // Reads the whole new tree (its folder, ending in "/") before it goes live; a failure refuses
    // the package.
    using Check = std::function<ErrorOr<void>(const std::string& tree)>;

    // Extracts zipPath into targetDir. The result is the union of what the target held and the
    // package, the package's files replacing existing ones. The target's parent folder must exist;
    // the target itself is created if missing. On failure the target is left as it was (the error
    // names the offending entry when there is one), and nothing outside it is ever created except
    // the temporary "<target>.staging-*" and "<target>.next-*" siblings.
    // Refused: unsafe names (see checkEntryName), links and other special files, encrypted
    // entries, duplicates, a name used both as a file and a folder, a package over the limits,
    // data that does not match its declared size or CRC, and a target where a package file would
    // replace a folder, a package folder would replace a file, or a path runs through a link.
    static ErrorOr<ZipFiles> extract(const std::string& zipPath, const std::string& targetDir,
                                     const ZipLimits& limits = {}, const Check& check = {});

    // Why name is not a safe relative path, or nullopt if it is. Segments are separated by "/";
    // a single trailing "/" marks a folder. Refused: empty names, absolute paths, drive letters,
    // backslashes, empty, "." and ".." segments, NUL and other control characters.
    static std::optional<std::string> checkEntryName(std::string_view name);
};

}  // namespace eng
