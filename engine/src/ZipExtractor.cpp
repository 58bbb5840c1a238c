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
#include <random>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 64 * 1024;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int release() { return std::exchange(fd_, -1); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

// Names come from outside; control bytes are shown escaped so the message stays one clean line.
std::string shown(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string errnoText(int e) { return std::generic_category().message(e); }

std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

std::string entryError(std::string_view name, const std::string& why) {
    return "entry " + shown(name) + " " + why;
}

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

std::uint32_t crc32Update(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    crc = ~crc;
    while (n--) crc = kCrcTable[(crc ^ *p++) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

std::string randomHex() {
    std::random_device rd;
    const std::uint64_t v = (std::uint64_t{rd()} << 32) ^ rd();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Paths here are already validated: no empty segments.
std::vector<std::string> splitPath(std::string_view p) {
    std::vector<std::string> segs;
    if (p.empty()) return segs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = p.find('/', start);
        segs.emplace_back(p.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return segs;
        start = end + 1;
    }
}

std::string joinPath(const std::vector<std::string>& segs, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += segs[i];
    }
    return out;
}

bool writeAll(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

struct Entry {
    zip_uint64_t index;
    std::string path;  // without the trailing "/" of folders
    bool isDir;
    std::uint64_t size;
    std::optional<std::uint32_t> crc;
};

using MadeDirs = std::vector<std::pair<std::string, std::string>>;  // (parent, name)

// Opens segs[0..count) below root, one component at a time and never through a link, so a link
// planted anywhere on the way makes this fail instead of leading outside root. With create,
// missing folders are made and, if made is given, recorded there.
Fd openDirs(int root, const std::vector<std::string>& segs, std::size_t count, bool create,
            MadeDirs* made, std::string& err) {
    Fd cur(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!cur) {
        err = "cannot open folder: " + errnoText(errno);
        return {};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* seg = segs[i].c_str();
        if (create) {
            if (::mkdirat(cur.get(), seg, 0755) == 0) {
                if (made) made->emplace_back(joinPath(segs, i), segs[i]);
            } else if (errno != EEXIST) {
                err = "cannot create folder " + shown(joinPath(segs, i + 1)) + ": " + errnoText(errno);
                return {};
            }
        }
        Fd next(::openat(cur.get(), seg, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int e = errno;
            err = "cannot open folder " + shown(joinPath(segs, i + 1)) + ": " +
                  (e == ELOOP || e == ENOTDIR ? std::string("it is a link or not a folder") : errnoText(e));
            return {};
        }
        cur = std::move(next);
    }
    return cur;
}

// Everything the archive claims is checked here, before a single byte is written.
std::optional<std::string> readEntries(zip_t* za, const ZipLimits& limits, std::vector<Entry>& out) {
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0) return "cannot read the archive's directory";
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
        if (zip_stat_index(za, i, 0, &st) != 0) return entryError(name, std::string("cannot be read: ") + zip_strerror(za));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return entryError(name, "is encrypted");

        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0)
            return entryError(name, std::string("has unreadable attributes: ") + zip_strerror(za));
        if (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) {
            const auto type = (attr >> 16) & S_IFMT;
            if (type == S_IFLNK) return entryError(name, "is a symbolic link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR) return entryError(name, "is not a regular file or folder");
        }

        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return entryError(name, "uses unsupported compression method " + std::to_string(st.comp_method));
        if (!(st.valid & ZIP_STAT_SIZE)) return entryError(name, "has no declared size");
        if (st.size > limits.maxEntryBytes)
            return entryError(name, "declares " + std::to_string(st.size) + " bytes, more than the limit of " +
                                        std::to_string(limits.maxEntryBytes));
        if (st.size > limits.maxTotalBytes - total)
            return entryError(name, "brings the archive over the limit of " + std::to_string(limits.maxTotalBytes) +
                                        " bytes in total");
        total += st.size;

        const bool isDir = name.back() == '/';
        std::string path = isDir ? name.substr(0, name.size() - 1) : name;
        const auto [it, inserted] = isDirByPath.emplace(path, isDir);
        if (!inserted) return entryError(name, it->second == isDir ? "appears more than once" : "is both a file and a folder");
        out.push_back({i, std::move(path), isDir, st.size, (st.valid & ZIP_STAT_CRC) ? std::optional(st.crc) : std::nullopt});
    }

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
    std::set<std::string> dirs;  // ordered: every folder comes after its parents
    for (const Entry& e : entries) {
        for (std::size_t p = e.path.find('/'); p != std::string::npos; p = e.path.find('/', p + 1))
            dirs.insert(e.path.substr(0, p));
        if (e.isDir) dirs.insert(e.path);
    }
    struct stat st;
    for (const std::string& d : dirs) {
        if (::fstatat(targetFd, d.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return "cannot inspect " + shown(d) + " in the target: " + errnoText(errno);
        }
        if (!S_ISDIR(st.st_mode))
            return "the package needs folder " + shown(d) + ", but the target has a file or link there";
    }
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

std::optional<std::string> extractEntry(zip_t* za, const Entry& e, int stagingFd, std::vector<unsigned char>& buf) {
    const auto segs = splitPath(e.path);
    std::string err;
    Fd dir = openDirs(stagingFd, segs, e.isDir ? segs.size() : segs.size() - 1, true, nullptr, err);
    if (!dir) return entryError(e.path, "could not be staged: " + err);
    if (e.isDir) return std::nullopt;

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
    if (produced != e.size)
        return entryError(e.path, "holds " + std::to_string(produced) + " bytes instead of the declared " +
                                      std::to_string(e.size));
    if (e.crc && crc != *e.crc) return entryError(e.path, "is damaged: CRC mismatch");
    if (const int code = zip_fclose(zf.release()); code != 0) return entryError(e.path, "is damaged: " + zipErrorText(code));
    if (::close(out.release()) != 0) return entryError(e.path, "could not be staged: " + errnoText(errno));
    return std::nullopt;
}

// Moves staged files into the target one at a time and remembers enough to undo all of it.
class Commit {
public:
    Commit(int stagingFd, int targetFd) : stagingFd_(stagingFd), targetFd_(targetFd) {}

    std::optional<std::string> place(const Entry& e) {
        const auto segs = splitPath(e.path);
        const std::size_t depth = e.isDir ? segs.size() : segs.size() - 1;
        std::string err;
        MadeDirs made;
        Fd tdir = openDirs(targetFd_, segs, depth, true, &made, err);
        for (auto& [parent, name] : made) steps_.push_back({Step::MadeDir, std::move(parent), std::move(name), {}, false, false});
        if (!tdir) return "cannot place " + shown(e.path) + " in the target: " + err;
        if (e.isDir) return std::nullopt;

        Fd sdir = openDirs(stagingFd_, segs, depth, false, nullptr, err);
        if (!sdir) return "cannot find staged " + shown(e.path) + ": " + err;
        const std::string& leaf = segs.back();
        Step step{Step::File, joinPath(segs, depth), leaf, {}, false, false};

        struct stat st;
        if (::fstatat(tdir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) return "the package has file " + shown(e.path) + ", but the target has a folder there";
            // A hard link keeps the old file reachable for undo while the new one replaces it
            // atomically; where links are unsupported, the old file is moved aside instead.
            std::string backup = ".eng-old-" + randomHex();
            step.backupIsLink = ::linkat(tdir.get(), leaf.c_str(), tdir.get(), backup.c_str(), 0) == 0;
            if (!step.backupIsLink && ::renameat(tdir.get(), leaf.c_str(), tdir.get(), backup.c_str()) != 0)
                return "cannot replace " + shown(e.path) + " in the target: " + errnoText(errno);
            step.backup = std::move(backup);
        } else if (errno != ENOENT) {
            return "cannot inspect " + shown(e.path) + " in the target: " + errnoText(errno);
        }
        steps_.push_back(step);
        if (auto moveErr = moveFile(sdir.get(), tdir.get(), leaf))
            return "cannot place " + shown(e.path) + " in the target: " + *moveErr;
        steps_.back().placed = true;
        return std::nullopt;
    }

    void finish() {
        for (const Step& s : steps_) {
            if (s.kind != Step::File || s.backup.empty()) continue;
            if (Fd dir = openTargetDir(s.dir)) ::unlinkat(dir.get(), s.backup.c_str(), 0);
        }
        steps_.clear();
    }

    void rollback() {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            Fd dir = openTargetDir(it->dir);
            if (!dir) continue;
            if (it->kind == Step::MadeDir) {
                ::unlinkat(dir.get(), it->name.c_str(), AT_REMOVEDIR);
            } else if (!it->backup.empty() && it->backupIsLink && !it->placed) {
                // Both names still point at the old file; renaming one onto the other would do nothing.
                ::unlinkat(dir.get(), it->backup.c_str(), 0);
            } else if (!it->backup.empty()) {
                ::renameat(dir.get(), it->backup.c_str(), dir.get(), it->name.c_str());
            } else if (it->placed) {
                ::unlinkat(dir.get(), it->name.c_str(), 0);
            }
        }
        steps_.clear();
    }

private:
    struct Step {
        enum Kind { MadeDir, File } kind;
        std::string dir;     // parent folder, relative to the target
        std::string name;
        std::string backup;  // old file kept under this name in dir; empty if there was none
        bool placed;
        bool backupIsLink = false;  // else the old file was moved to backup
    };

    Fd openTargetDir(const std::string& rel) const {
        const auto segs = splitPath(rel);
        std::string err;
        return openDirs(targetFd_, segs, segs.size(), false, nullptr, err);
    }

    static std::optional<std::string> moveFile(int from, int to, const std::string& name) {
        if (::renameat(from, name.c_str(), to, name.c_str()) == 0) return std::nullopt;
        if (errno != EXDEV) return errnoText(errno);

        // Staging and target are on different file systems (the target is a mount point):
        // copy next to the destination, then rename, so the file still appears whole.
        Fd in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in) return errnoText(errno);
        const std::string tmp = ".eng-new-" + randomHex();
        Fd out(::openat(to, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!out) return errnoText(errno);
        std::vector<unsigned char> buf(kChunk);
        int err = 0;
        for (;;) {
            const ssize_t n = ::read(in.get(), buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (n > 0 && !writeAll(out.get(), buf.data(), static_cast<std::size_t>(n)))) {
                err = errno;
                break;
            }
            if (n == 0) break;
        }
        if (::close(out.release()) != 0 && !err) err = errno;
        if (!err && ::renameat(to, tmp.c_str(), to, name.c_str()) != 0) err = errno;
        if (err) {
            ::unlinkat(to, tmp.c_str(), 0);
            return errnoText(err);
        }
        return std::nullopt;
    }

    int stagingFd_;
    int targetFd_;
    std::vector<Step> steps_;
};

// Removes the staging folder however extraction ends.
struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);  // does not follow links
    }
};

}  // namespace

std::optional<std::string> ZipExtractor::checkEntryName(std::string_view name) {
    if (name.empty()) return "has an empty name";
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
    const auto letter = static_cast<unsigned char>(name[0]) | 0x20u;
    if (name.size() >= 2 && name[1] == ':' && letter >= 'a' && letter <= 'z') return "starts with a drive letter";

    std::string_view rest = name;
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

ZipResult ZipExtractor::extract(const std::string& zipPath, const std::string& targetDir, const ZipLimits& limits) {
    ZipResult result;
    const auto fail = [&result](std::string msg) {
        result.ok = false;
        result.error = std::move(msg);
        result.files.clear();
        return result;
    };

    int zerr = 0;
    std::unique_ptr<zip_t, ZipDiscard> za(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!za) {
        // Read-only opening reports this only for two entries sharing a name.
        if (zerr == ZIP_ER_EXISTS) return fail("archive " + shown(zipPath) + " has duplicate entry names");
        return fail("cannot open archive " + shown(zipPath) + ": " + zipErrorText(zerr));
    }
    std::vector<Entry> entries;
    if (auto err = readEntries(za.get(), limits, entries)) return fail(*err);

    std::string t = targetDir;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    if (t.empty()) return fail("no target folder given");
    std::error_code ec;
    fs::path target = fs::absolute(t, ec);
    // Resolving links keeps the staging folder on the same file system as the real target.
    if (!ec) target = fs::weakly_canonical(target, ec);
    if (ec || !target.has_filename() || target.filename() == "." || target.filename() == "..")
        return fail("invalid target folder " + shown(targetDir));
    const fs::path parent = target.parent_path();
    const std::string targetName = target.filename().string();

    Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd) return fail("cannot open " + shown(parent.string()) + ", the folder holding the target: " + errnoText(errno));
    Fd targetFd(::openat(parentFd.get(), targetName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!targetFd && errno != ENOENT) return fail("cannot open target folder " + shown(target.string()) + ": " + errnoText(errno));
    if (targetFd)
        if (auto err = checkTarget(targetFd.get(), entries)) return fail(*err);

    RemoveOnExit cleanup;
    Fd stagingFd;
    for (int attempt = 0; attempt < 16 && !stagingFd; ++attempt) {
        const std::string name = targetName + ".staging-" + randomHex();
        if (::mkdirat(parentFd.get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return fail("cannot create a staging folder next to the target: " + errnoText(errno));
        }
        cleanup.path = parent / name;
        stagingFd = Fd(::openat(parentFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!stagingFd) return fail("cannot open the staging folder: " + errnoText(errno));
    }
    if (!stagingFd) return fail("cannot create a staging folder next to the target");

    std::vector<unsigned char> buf(kChunk);
    for (const Entry& e : entries)
        if (auto err = extractEntry(za.get(), e, stagingFd.get(), buf)) return fail(*err);

    bool createdTarget = false;
    if (!targetFd) {
        if (::mkdirat(parentFd.get(), targetName.c_str(), 0755) == 0)
            createdTarget = true;
        else if (errno != EEXIST)
            return fail("cannot create target folder " + shown(target.string()) + ": " + errnoText(errno));
        targetFd = Fd(::openat(parentFd.get(), targetName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!targetFd) {
            const int e = errno;
            if (createdTarget) ::unlinkat(parentFd.get(), targetName.c_str(), AT_REMOVEDIR);
            return fail("cannot open target folder " + shown(target.string()) + ": " + errnoText(e));
        }
    }

    Commit commit(stagingFd.get(), targetFd.get());
    for (const Entry& e : entries) {
        if (auto err = commit.place(e)) {
            commit.rollback();
            if (createdTarget) ::unlinkat(parentFd.get(), targetName.c_str(), AT_REMOVEDIR);
            return fail(*err);
        }
    }
    commit.finish();

    result.ok = true;
    for (Entry& e : entries)
        if (!e.isDir) result.files.push_back(std::move(e.path));
    return result;
}

}  // namespace eng
