/*
 * Changes a folder by building a whole new tree beside it and switching the two by rename. `begin`
 * makes the sibling folder and fills it from the live tree, `makeFolder` and `place` edit it, and
 * `commit` puts it under the live name. A swap dropped before a successful commit removes its new
 * tree. Files are hard-linked where possible, so both trees may share them, and a file in the new
 * tree must be replaced, not written in place. `recover` clears up after a run that was cut short.
 */
#include "eng/TreeSwap.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "PosixFiles.h"
#include "eng/ZipExtractor.h"

namespace eng {

namespace fs = std::filesystem;
using namespace posix;

namespace {

// Names an older install left inside the tree; they are not carried into a new one.
bool isOldLeftover(std::string_view name) { return name.rfind(".eng-old-", 0) == 0 || name.rfind(".eng-new-", 0) == 0; }

// Goes just before a change on disk, so the hook can act at a chosen step number. The count runs
// on over all swaps in the process, since the seams are one static object.
void step() {
    TreeSwap::Seams& s = TreeSwap::seams();
    ++s.steps;
    if (s.beforeStep) s.beforeStep(s.steps);
}

// Our own trees only: folders copied read-only are opened up so their entries can go.
void removeTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (!ec) return;
    // Rights are added in the loop body, before the increment descends into that folder. Links are
    // skipped because `is_directory` and `permissions` both follow them and would change a folder
    // outside the tree. Files need no change: deleting one takes write access to its folder, not
    // to the file.
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink() && it->is_directory())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
}

// Fills `to` with the entries of `from`, recursively; `rel` names `from` in messages.
ErrorOr<void> copyTree(int from, int to, const std::string& rel) {
    // `closedir` also closes the descriptor given to `fdopendir`, so a duplicate is handed over
    // and the caller's `from` stays open. `listing` lets go of it only once the stream has been
    // made; before that it still has to close it.
    Fd listing(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    DIR* dir = listing ? ::fdopendir(listing.get()) : nullptr;
    if (!dir) return fail("cannot list " + shown(rel) + ": " + errnoText(errno));
    listing.release();
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    for (const std::string& name : names) {
        const std::string where = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail("cannot inspect " + shown(where) + ": " + errnoText(errno));
        if (S_ISDIR(st.st_mode)) {
            step();
            // Made with 0700 and given its real mode only after its entries are in: a source
            // folder with mode 0500 would otherwise refuse its own contents.
            if (::mkdirat(to, name.c_str(), 0700) != 0)
                return fail("cannot copy folder " + shown(where) + ": " + errnoText(errno));
            Fd src = openFolder(from, name.c_str());
            Fd dst = openFolder(to, name.c_str());
            if (!src || !dst) return fail("cannot open folder " + shown(where) + ": " + errnoText(errno));
            ENG_TRY_VOID(copyTree(src.get(), dst.get(), where));
            ::fchmod(dst.get(), st.st_mode & 07777);
        } else if (S_ISREG(st.st_mode)) {
            if (isOldLeftover(name)) continue;
            step();
            // A link costs no file data but leaves both trees with the same inode. Where linking
            // fails, for example on a filesystem without hard links, the bytes are copied.
            if (::linkat(from, name.c_str(), to, name.c_str(), 0) != 0) {
                const std::string why = copyFile(from, name.c_str(), to, name.c_str());
                if (!why.empty()) return fail("cannot copy " + shown(where) + ": " + why);
            }
        } else if (S_ISLNK(st.st_mode)) {
            // `readlinkat` adds no terminator and cuts silently, so the result is trimmed to the
            // count it returns: for the link "a/b" the buffer has 4 bytes, n is 3 and the string
            // ends at 3. The link's text is copied as it stands, without looking at what it points
            // to.
            std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
            const ssize_t n = ::readlinkat(from, name.c_str(), link.data(), link.size());
            if (n < 0) return fail("cannot read link " + shown(where) + ": " + errnoText(errno));
            link.resize(static_cast<std::size_t>(n));
            step();
            if (::symlinkat(link.c_str(), to, name.c_str()) != 0)
                return fail("cannot copy link " + shown(where) + ": " + errnoText(errno));
        }
        // Anything else (pipes, sockets, devices) is not a resource and is not carried over.
    }
    return {};
}

// Swaps two names in one atomic rename. On false, errno tells `commit` what to do: EINVAL, as set
// here where the call is not available, sends it to the two-rename way.
bool exchange(int parent, const char* a, const char* b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (TreeSwap::seams().noExchange) {
        errno = EINVAL;
        return false;
    }
    return ::renameat2(parent, a, parent, b, RENAME_EXCHANGE) == 0;
#else
    (void)parent;
    (void)a;
    (void)b;
    errno = EINVAL;
    return false;
#endif
}

}  // namespace

struct TreeSwap::State {
    fs::path parent;
    std::string name;
    // The new tree's name beside the live one. After an exchange this name holds the old tree
    // instead.
    std::string nextName;
    std::string treePath;
    Fd parentFd;
    Fd nextFd;
    // Set once the live name holds the new tree; from then on the destructor must leave `nextName`
    // alone.
    bool done = false;
};

TreeSwap::Seams& TreeSwap::seams() {
    static Seams s;
    return s;
}

TreeSwap::TreeSwap(std::unique_ptr<State> state) : _s(std::move(state)) {}
TreeSwap::TreeSwap(TreeSwap&&) noexcept = default;
TreeSwap& TreeSwap::operator=(TreeSwap&&) noexcept = default;

// A moved-from swap has no state and removes nothing, so just the last owner cleans up.
TreeSwap::~TreeSwap() {
    if (_s && !_s->done) {
        _s->nextFd.reset();
        removeTree(_s->parent / _s->nextName);
    }
}

const std::string& TreeSwap::tree() const { return _s->treePath; }

// A missing target is no error: the new tree then starts empty. Any other failure to open it stops
// here, before anything is made on disk.
ErrorOr<TreeSwap> TreeSwap::begin(const std::string& target) {
    ENG_TRY(Target t, resolveTarget(target));
    auto s = std::make_unique<State>();
    s->parent = t.parent;
    s->name = t.name;
    s->parentFd = Fd(::open(t.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!s->parentFd) return fail("cannot open " + shown(t.parent.string()) + ": " + errnoText(errno));
    Fd live = openFolder(s->parentFd.get(), t.name.c_str());
    if (!live && errno != ENOENT)
        return fail("cannot open " + shown((t.parent / t.name).string()) + ": " + errnoText(errno));

    // A random name that is already taken gives EEXIST and another try, up to 16 times; other
    // errors end the loop at once.
    for (int attempt = 0; attempt < 16 && !s->nextFd; ++attempt) {
        const std::string name = t.name + kNextMark + randomHex();
        step();
        if (::mkdirat(s->parentFd.get(), name.c_str(), 0755) != 0) {
            if (errno == EEXIST) continue;
            return fail("cannot make the new tree beside " + shown(t.name) + ": " + errnoText(errno));
        }
        s->nextName = name;
        s->nextFd = openFolder(s->parentFd.get(), name.c_str());
        if (!s->nextFd) return fail("cannot open the new tree: " + errnoText(errno));
    }
    if (!s->nextFd) return fail("cannot make the new tree beside " + shown(t.name));
    s->treePath = (t.parent / s->nextName).string() + "/";
    // The swap object exists before the copy starts, so a copy that fails halfway is removed by
    // its destructor.
    TreeSwap swap(std::move(s));
    if (live) ENG_TRY_VOID(copyTree(live.get(), swap._s->nextFd.get(), ""));
    return swap;
}

// Valid only before `commit`, which closes `nextFd`. The name check refuses an empty `rel`, so
// `back()` has a character to read; "a/b" and "a/b/" mean the same folder.
ErrorOr<void> TreeSwap::makeFolder(std::string_view rel) {
    if (auto why = ZipExtractor::checkEntryName(rel)) return fail(shown(rel) + " " + *why);
    std::string_view path = rel.back() == '/' ? rel.substr(0, rel.size() - 1) : rel;
    const auto segs = splitPath(path);
    std::string err;
    step();
    if (!openDirs(_s->nextFd.get(), segs, segs.size(), true, err))
        return fail("cannot make " + shown(rel) + ": " + err);
    return {};
}

// Adds or replaces one file, making missing parent folders on the way. For "a/b.txt" the segments
// are "a" and "b.txt", so one folder is opened and the last segment is the leaf.
ErrorOr<void> TreeSwap::place(std::string_view rel, const std::string& from) {
    if (auto why = ZipExtractor::checkEntryName(rel)) return fail(shown(rel) + " " + *why);
    if (rel.back() == '/') return fail(shown(rel) + " is a folder");
    const auto segs = splitPath(rel);
    std::string err;
    Fd dir = openDirs(_s->nextFd.get(), segs, segs.size() - 1, true, err);
    if (!dir) return fail("cannot place " + shown(rel) + ": " + err);
    const char* leaf = segs.back().c_str();
    struct stat st;
    // A missing leaf passes, and so does a file or link, which the rename below replaces. A folder
    // is refused here with a clear message.
    if (::fstatat(dir.get(), leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return fail("cannot place " + shown(rel) + ": a folder stands there");

    struct stat src;
    if (::lstat(from.c_str(), &src) != 0 || !S_ISREG(src.st_mode))
        return fail("cannot place " + shown(rel) + ": " + shown(from) + " is not a regular file");
    // Made whole under a temporary name first, so the name only ever shows a complete file.
    const std::string tmp = ".eng-new-" + randomHex();
    step();
    if (::linkat(AT_FDCWD, from.c_str(), dir.get(), tmp.c_str(), 0) != 0) {
        const std::string why = copyFile(AT_FDCWD, from.c_str(), dir.get(), tmp.c_str());
        if (!why.empty()) return fail("cannot place " + shown(rel) + ": " + why);
    }
    step();
    // The temporary file lies in the same folder, so the rename stays on one filesystem. It
    // replaces the name rather than the contents, which leaves the live tree's hard-linked file as
    // it was.
    if (::renameat(dir.get(), tmp.c_str(), dir.get(), leaf) != 0) {
        // Saved first, because `unlinkat` may overwrite errno.
        const int e = errno;
        ::unlinkat(dir.get(), tmp.c_str(), 0);
        return fail("cannot place " + shown(rel) + ": " + errnoText(e));
    }
    return {};
}

ErrorOr<void> TreeSwap::commit() {
    if (_s->done) return fail("the new tree was committed already");
    const int parent = _s->parentFd.get();
    const char* live = _s->name.c_str();
    const char* next = _s->nextName.c_str();
    _s->nextFd.reset();
    struct stat st;
    const bool hasLive = ::fstatat(parent, live, &st, AT_SYMLINK_NOFOLLOW) == 0;
    std::string old;
    if (!hasLive) {
        step();
        if (::renameat(parent, next, parent, live) != 0)
            return fail("cannot put the new tree in place: " + errnoText(errno));
    } else {
        step();
        // The exchange leaves no moment without a live tree. Only errors that mean it is not
        // supported lead to the two renames below; any other error is final, and the live tree
        // stays where it is.
        if (exchange(parent, next, live)) {
            old = _s->nextName;  // the old tree now has the new tree's name
        } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
            return fail("cannot switch to the new tree: " + errnoText(errno));
        } else {
            // Between these two renames the live name is missing. A run cut short there leaves the
            // old tree under `kOldMark`, which is how `recover` finds it.
            old = _s->name + kOldMark + randomHex();
            step();
            if (::renameat(parent, live, parent, old.c_str()) != 0)
                return fail("cannot move the live tree aside: " + errnoText(errno));
            step();
            if (::renameat(parent, next, parent, live) != 0) {
                const int e = errno;
                ::renameat(parent, old.c_str(), parent, live);
                return fail("cannot put the new tree in place: " + errnoText(e));
            }
        }
    }
    _s->done = true;
    ::fsync(parent);
    // Empty after a first install, when there was no old tree. What cannot be removed does not
    // fail the commit; it keeps its marked name, so a later `recover` can try again.
    if (!old.empty()) {
        step();
        removeTree(_s->parent / old);
    }
    return {};
}

// Must not run while another swap or extraction works on the same target, as it would remove that
// run's trees.
ErrorOr<void> TreeSwap::recover(const std::string& target) {
    ENG_TRY(Target t, resolveTarget(target));
    std::error_code ec;
    std::vector<fs::path> next, old;
    for (const auto& e : fs::directory_iterator(t.parent, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(t.name, 0) != 0) continue;
        // What follows the target's name decides: for the target "res", the name "res" itself
        // leaves an empty rest and matches no mark, so the live tree is in neither list.
        const std::string_view rest = std::string_view(n).substr(t.name.size());
        if (rest.rfind(kOldMark, 0) == 0)
            old.push_back(e.path());
        else if (rest.rfind(kNextMark, 0) == 0 || rest.rfind(kStagingMark, 0) == 0)
            next.push_back(e.path());
    }
    if (ec) return fail("cannot list " + shown(t.parent.string()) + ": " + ec.message());
    const fs::path live = t.parent / t.name;
    std::string problem;
    if (!fs::exists(fs::symlink_status(live, ec)) && !old.empty()) {
        // Cut short between the two renames: the old tree is whole, the new one may not be.
        fs::rename(old.front(), live, ec);
        if (ec)
            problem = "cannot put " + shown(old.front().string()) + " back: " + ec.message();
        else
            old.erase(old.begin());
    }
    for (const auto* list : {&next, &old})
        for (const fs::path& p : *list) removeTree(p);
    if (!problem.empty()) return fail(problem);
    return {};
}

}  // namespace eng
