// File-descriptor helpers for the code that writes updated resources (the zip extraction and the
// tree switch): folders are walked one component at a time and never through a link, so nothing
// planted in a tree can lead a write outside it. Internal to the engine.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "eng/ErrorOr.h"

namespace eng::posix {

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

inline std::string errnoText(int e) { return std::generic_category().message(e); }

// Names come from outside; control bytes are shown escaped so a message stays one clean line.
inline std::string shown(std::string_view s) {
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

// A folder an update writes, as the folder holding it and its own name. Links on the way are
// resolved, so what is made beside it lies on the same file system as the folder itself.
struct Target {
    std::filesystem::path parent;
    std::string name;
};

inline ErrorOr<Target> resolveTarget(const std::string& given) {
    namespace fs = std::filesystem;
    std::string t = given;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    if (t.empty()) return fail("no folder given");
    std::error_code ec;
    fs::path target = fs::absolute(t, ec);
    if (!ec) target = fs::weakly_canonical(target, ec);
    if (ec || !target.has_filename() || target.filename() == "." || target.filename() == "..")
        return fail("invalid folder " + shown(given));
    return Target{target.parent_path(), target.filename().string()};
}

inline std::string randomHex() {
    std::random_device rd;
    const unsigned long long v = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", v);
    return buf;
}

// Paths here are already checked: no empty segments.
inline std::vector<std::string> splitPath(std::string_view p) {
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

inline std::string joinPath(const std::vector<std::string>& segs, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += segs[i];
    }
    return out;
}

inline bool writeAll(int fd, const unsigned char* p, std::size_t n) {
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

inline Fd openFolder(int at, const char* name) {
    return Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Opens segs[0..count) below root, one component at a time and never through a link. With
// create, missing folders are made (mode 0755).
inline Fd openDirs(int root, const std::vector<std::string>& segs, std::size_t count, bool create, std::string& err) {
    Fd cur(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!cur) {
        err = "cannot open folder: " + errnoText(errno);
        return {};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* seg = segs[i].c_str();
        if (create && ::mkdirat(cur.get(), seg, 0755) != 0 && errno != EEXIST) {
            err = "cannot create folder " + shown(joinPath(segs, i + 1)) + ": " + errnoText(errno);
            return {};
        }
        Fd next = openFolder(cur.get(), seg);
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

// Copies the regular file `from` (in folder `fromDir`) to a new file `to` (in `toDir`), which
// must not exist. Empty on success, else the reason; a partial copy is removed.
inline std::string copyFile(int fromDir, const char* from, int toDir, const char* to) {
    Fd in(::openat(fromDir, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in) return errnoText(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return errnoText(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    Fd out(::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
    if (!out) return errnoText(errno);
    std::vector<unsigned char> buf(64 * 1024);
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
    if (err) {
        ::unlinkat(toDir, to, 0);
        return errnoText(err);
    }
    return {};
}

}  // namespace eng::posix
