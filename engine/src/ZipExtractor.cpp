/*
 * Installs a zip archive into a folder so that the target changes as a whole or not at all. The
 * entries' names, types and sizes are checked first, then compared with what already stands in the
 * target. Each entry is then unpacked into a staging folder beside the target, where its real size
 * and checksum must match what the archive declares. Only when all have passed does a `TreeSwap`
 * take them into a copy of the live tree, let the caller's check look at it and commit. An error
 * on the way returns early, and the destructors remove the staging folder and the uncommitted
 * tree.
 */
#include "eng/ZipExtractor.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "PosixFiles.h"
#include "eng/TreeSwap.h"

namespace eng {

namespace fs = std::filesystem;
using namespace posix;

namespace {

// One buffer of this size serves all entries in turn, so memory use does not grow with the size of
// a file.
constexpr std::size_t kChunk = 64 * 1024;

struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
// Drops the result of the close, which is fine on the error paths it serves; `extractEntry` closes
// by hand when it needs the code.
struct ZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

// The text belongs to the error object, so it is copied before `zip_error_fini` frees it.
std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

std::string entryError(std::string_view name, const std::string& why) { return "entry " + shown(name) + " " + why; }

// Entry i is what eight single-bit CRC steps make of the byte i. For i = 128, seven shifts bring
// it down to 1 and the eighth step turns that into 0xedb88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

// Start with 0 and pass each result into the next call. The complement on the way in undoes the
// one on the way out, so feeding "ab" and then "c" gives the same value as "abc" at once.
std::uint32_t crc32Update(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    crc = ~crc;
    while (n--) crc = kCrcTable[(crc ^ *p++) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

// An archive entry that has passed `readEntries`: `path` is the decoded name, `size` is within the
// limits, and `crc` is empty when the archive states none, in which case no checksum is compared.
struct Entry {
    zip_uint64_t index;
    std::string path;  // without the trailing "/" of folders
    bool isDir;
    std::uint64_t size;
    std::optional<std::uint32_t> crc;
};

// Everything the archive claims is checked here, before a single byte is written.
std::optional<std::string> readEntries(zip_t* za, const ZipLimits& limits, std::vector<Entry>& out) {
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0) return "cannot read the archive's directory";
    // Checked before `reserve`, so a huge claimed count cannot ask for memory.
    if (static_cast<std::uint64_t>(n) > limits.maxEntries)
        return "archive has " + std::to_string(n) + " entries, more than the limit of " +
               std::to_string(limits.maxEntries);

    std::unordered_map<std::string, bool> isDirByPath;
    std::uint64_t total = 0;
    out.reserve(static_cast<std::size_t>(n));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        if (!raw) return "cannot read the name of entry #" + std::to_string(i) + ": " + zip_strerror(za);
        if (auto why = ZipExtractor::checkEntryName(raw)) return entryError(raw, *why);
        // The decoded name is the one written; CP437 decoding can turn control bytes into glyphs,
        // so it may pass where the stored bytes fail, or the other way round: both must pass.
        const char* decoded = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!decoded) return entryError(raw, std::string("has an unreadable name: ") + zip_strerror(za));
        const std::string name = decoded;
        if (name != raw)
            if (auto why = ZipExtractor::checkEntryName(name)) return entryError(name, *why);

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0)
            return entryError(name, std::string("cannot be read: ") + zip_strerror(za));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return entryError(name, "is encrypted");

        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0)
            return entryError(name, std::string("has unreadable attributes: ") + zip_strerror(za));
        // Only for these systems are the upper 16 bits read as a Unix mode. A mode of 0100644
        // gives S_IFREG and passes, 0120777 gives S_IFLNK and is refused, and a type of 0 states
        // nothing and passes.
        if (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) {
            const auto type = (attr >> 16) & S_IFMT;
            if (type == S_IFLNK) return entryError(name, "is a symbolic link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return entryError(name, "is not a regular file or folder");
        }

        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return entryError(name, "uses unsupported compression method " + std::to_string(st.comp_method));
        // `extractEntry` holds the data to this size, so an entry without one could not be
        // bounded.
        if (!(st.valid & ZIP_STAT_SIZE)) return entryError(name, "has no declared size");
        if (st.size > limits.maxEntryBytes)
            return entryError(name, "declares " + std::to_string(st.size) + " bytes, more than the limit of " +
                                        std::to_string(limits.maxEntryBytes));
        // Written as a subtraction because `total + st.size` could overflow. `total` does not pass
        // the limit, so the difference cannot wrap: with a limit of 100 and 70 used, an entry of
        // 40 is more than the 30 left.
        if (st.size > limits.maxTotalBytes - total)
            return entryError(name, "brings the archive over the limit of " + std::to_string(limits.maxTotalBytes) +
                                        " bytes in total");
        total += st.size;

        const bool isDir = name.back() == '/';
        std::string path = isDir ? name.substr(0, name.size() - 1) : name;
        // The slash is gone from the key, so "a" and "a/" meet here and are reported as a file and
        // a folder of one name.
        const auto [it, inserted] = isDirByPath.emplace(path, isDir);
        if (!inserted)
            return entryError(name, it->second == isDir ? "appears more than once" : "is both a file and a folder");
        out.push_back(
            {i, std::move(path), isDir, st.size, (st.valid & ZIP_STAT_CRC) ? std::optional(st.crc) : std::nullopt});
    }

    // Runs after all names are known, because a file may be listed after the entries that need it
    // as a folder. For "a/b/c" it looks up "a" and "a/b"; parents without an entry of their own
    // are fine.
    for (const Entry& e : out) {
        for (std::size_t p = e.path.find('/'); p != std::string::npos; p = e.path.find('/', p + 1)) {
            const auto it = isDirByPath.find(e.path.substr(0, p));
            if (it != isDirByPath.end() && !it->second)
                return entryError(it->first, "is a file, but entry " + shown(e.path) + " needs it to be a folder");
        }
    }
    return std::nullopt;
}

// Catches the usual layout conflicts before any work is done, so that the move into the target
// (which checks again, safely) practically never has to be rolled back.
std::optional<std::string> checkTarget(int targetFd, const std::vector<Entry>& entries) {
    // Holds parents that have no entry of their own too: the file "a/b/c.txt" adds "a" and "a/b".
    std::set<std::string> dirs;  // ordered: every folder comes after its parents
    for (const Entry& e : entries) {
        for (std::size_t p = e.path.find('/'); p != std::string::npos; p = e.path.find('/', p + 1))
            dirs.insert(e.path.substr(0, p));
        if (e.isDir) dirs.insert(e.path);
    }
    struct stat st;
    for (const std::string& d : dirs) {
        if (::fstatat(targetFd, d.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing folder is no conflict, as it will be made in the new tree.
            if (errno == ENOENT) continue;
            return "cannot inspect " + shown(d) + " in the target: " + errnoText(errno);
        }
        if (!S_ISDIR(st.st_mode))
            return "the package needs folder " + shown(d) + ", but the target has a file or link there";
    }
    // An existing file or link may stay, since `TreeSwap::place` replaces it by rename; only a
    // folder blocks a file.
    for (const Entry& e : entries) {
        if (e.isDir) continue;
        if (::fstatat(targetFd, e.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return "cannot inspect " + shown(e.path) + " in the target: " + errnoText(errno);
        }
        if (S_ISDIR(st.st_mode)) return "the package has file " + shown(e.path) + ", but the target has a folder there";
    }
    return std::nullopt;
}

// Unpacks one entry below the staging folder, making its parents as needed, and returns the reason
// when it fails. `buf` is scratch space whose contents do not matter between calls.
std::optional<std::string> extractEntry(zip_t* za, const Entry& e, int stagingFd, std::vector<unsigned char>& buf) {
    const auto segs = splitPath(e.path);
    std::string err;
    Fd dir = openDirs(stagingFd, segs, e.isDir ? segs.size() : segs.size() - 1, true, err);
    if (!dir) return entryError(e.path, "could not be staged: " + err);
    if (e.isDir) return std::nullopt;

    // O_EXCL makes the open fail when the name already exists, so two entries that the filesystem
    // takes for the same name cannot overwrite each other.
    Fd out(::openat(dir.get(), segs.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out) return entryError(e.path, "could not be staged: " + errnoText(errno));
    std::unique_ptr<zip_file_t, ZipFileClose> zf(zip_fopen_index(za, e.index, 0));
    if (!zf) return entryError(e.path, std::string("cannot be opened: ") + zip_strerror(za));

    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
        if (n < 0) return entryError(e.path, std::string("is damaged: ") + zip_file_strerror(zf.get()));
        if (n == 0) break;
        produced += static_cast<std::uint64_t>(n);
        // The declared sizes respect the limits, so holding every entry to its declared size
        // bounds the total as well, whatever the compressed data expands to.
        if (produced > e.size)
            return entryError(e.path, "holds more data than its declared " + std::to_string(e.size) + " bytes");
        crc = crc32Update(crc, buf.data(), static_cast<std::size_t>(n));
        if (!writeAll(out.get(), buf.data(), static_cast<std::size_t>(n)))
            return entryError(e.path, "could not be staged: " + errnoText(errno));
    }
    // The loop has already stopped entries that are too long, so this catches those that end
    // early.
    if (produced != e.size)
        return entryError(
            e.path, "holds " + std::to_string(produced) + " bytes instead of the declared " + std::to_string(e.size));
    if (e.crc && crc != *e.crc) return entryError(e.path, "is damaged: CRC mismatch");
    // Released first, so the deleter does not close it a second time; closing by hand shows errors
    // that libzip reports only at the end.
    if (const int code = zip_fclose(zf.release()); code != 0)
        return entryError(e.path, "is damaged: " + zipErrorText(code));
    // A write error may surface only on close, so the result counts. `release` keeps `out` from
    // closing the descriptor again.
    if (::close(out.release()) != 0) return entryError(e.path, "could not be staged: " + errnoText(errno));
    return std::nullopt;
}

// Removes the staging folder however extraction ends.
struct RemoveOnExit {
    // Empty until the folder has been made, so an earlier return removes nothing.
    fs::path path;
    ~RemoveOnExit() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);  // does not follow links
    }
};

}  // namespace

// Judges the text alone, without looking at the disk, and returns a phrase that reads on after the
// entry's name, or nothing when the name may be used. `TreeSwap` puts its relative paths through
// the same rules.
std::optional<std::string> ZipExtractor::checkEntryName(std::string_view name) {
    if (name.empty()) return "has an empty name";
    // Read as unsigned: with a signed char, bytes from 0x80 up, as in UTF-8 names, would be
    // negative and count as control characters.
    for (unsigned char c : name) {
        if (c == 0) return "contains a NUL character";
        if (c < 0x20 || c == 0x7f) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "contains control character 0x%02x", c);
            return std::string(buf);
        }
        if (c == '\\') return "contains a backslash";
    }
    if (name.front() == '/') return "is an absolute path";
    // Setting bit 0x20 lowers ASCII capitals, so "C:" and "c:" both match: 0x43 becomes 0x63.
    const auto letter = static_cast<unsigned char>(name[0]) | 0x20u;
    if (name.size() >= 2 && name[1] == ':' && letter >= 'a' && letter <= 'z') return "starts with a drive letter";

    std::string_view rest = name;
    // Just one slash is taken off. "a/" leaves "a" and passes, while "a//" leaves "a/", whose
    // second segment is empty and is refused. A lone "/" was refused above, so `rest` is not empty
    // here.
    if (rest.back() == '/') rest.remove_suffix(1);  // marks a folder
    for (std::size_t start = 0;;) {
        const std::size_t end = rest.find('/', start);
        const std::string_view seg = rest.substr(start, end == std::string_view::npos ? end : end - start);
        if (seg.empty()) return "contains an empty path segment";
        if (seg == "." || seg == "..") return "contains a \"" + std::string(seg) + "\" path segment";
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
}

// Returns the paths of the files installed, without folders and in the archive's order. `check`
// may be empty; otherwise it gets the path of the complete new tree and can still stop the install
// by returning an error.
ErrorOr<ZipFiles> ZipExtractor::extract(const std::string& zipPath, const std::string& targetDir,
                                        const ZipLimits& limits, const Check& check) {
    int zerr = 0;
    std::unique_ptr<zip_t, ZipDiscard> za(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!za) {
        // Read-only opening reports this only for two entries sharing a name.
        if (zerr == ZIP_ER_EXISTS) return fail("archive " + shown(zipPath) + " has duplicate entry names");
        return fail("cannot open archive " + shown(zipPath) + ": " + zipErrorText(zerr));
    }
    std::vector<Entry> entries;
    if (auto err = readEntries(za.get(), limits, entries)) return fail(*err);

    ENG_TRY(const Target resolved, resolveTarget(targetDir));
    const fs::path& parent = resolved.parent;
    const std::string& targetName = resolved.name;
    const fs::path target = parent / targetName;

    Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd)
        return fail("cannot open " + shown(parent.string()) + ", the folder holding the target: " + errnoText(errno));
    Fd targetFd = openFolder(parentFd.get(), targetName.c_str());
    // ENOENT means a first install: there is nothing to conflict with, and `checkTarget` is
    // skipped.
    if (!targetFd && errno != ENOENT)
        return fail("cannot open target folder " + shown(target.string()) + ": " + errnoText(errno));
    if (targetFd)
        if (auto err = checkTarget(targetFd.get(), entries)) return fail(*err);

    // Declared before `stagingFd`, so on return the descriptor is closed first and the folder
    // removed after it.
    RemoveOnExit cleanup;
    Fd stagingFd;
    for (int attempt = 0; attempt < 16 && !stagingFd; ++attempt) {
        const std::string name = targetName + TreeSwap::kStagingMark + randomHex();
        if (::mkdirat(parentFd.get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return fail("cannot create a staging folder next to the target: " + errnoText(errno));
        }
        // Noted before the folder is opened, so that it is removed even if opening fails.
        cleanup.path = parent / name;
        stagingFd = openFolder(parentFd.get(), name.c_str());
        if (!stagingFd) return fail("cannot open the staging folder: " + errnoText(errno));
    }
    if (!stagingFd) return fail("cannot create a staging folder next to the target");

    std::vector<unsigned char> buf(kChunk);
    // The first bad entry ends the install here, before a new tree has been started.
    for (const Entry& e : entries)
        if (auto err = extractEntry(za.get(), e, stagingFd.get(), buf)) return fail(*err);

    // The target changes in one switch, from the old tree to the whole new one.
    ENG_TRY(TreeSwap swap, TreeSwap::begin(target.string()));
    for (const Entry& e : entries) {
        if (e.isDir) {
            ENG_TRY_VOID(swap.makeFolder(e.path));
        } else {
            // Placing may hard-link the staged file, and removing the staging folder later takes
            // away only its name there, not the data.
            ENG_TRY_VOID(swap.place(e.path, (cleanup.path / e.path).string()));
        }
    }
    if (check) ENG_TRY_VOID(check(swap.tree()));
    ENG_TRY_VOID(swap.commit());

    ZipFiles files;
    // Moves the paths out of `entries`, so this has to come after their last use.
    for (Entry& e : entries)
        if (!e.isDir) files.push_back(std::move(e.path));
    return files;
}

}  // namespace eng
