/*
 * Runs eng::ZipExtractor on archives built during the test and checks the files on disk, the
 * returned list and the error text. Archives come from makeZip through libzip, from the zip
 * command, or from one of these with bytes patched afterwards where the writer would refuse the
 * wanted content. The fixture gives each test its own root_, with the package at zip_ and the
 * destination deeper down at target_, so leftovers beside the target can be seen. Failure tests
 * take a snapshot() before the call and require an equal one after it, which covers changed, added
 * and missing entries at once.
 */
#include "eng/ZipExtractor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using eng::test::readFile;

namespace {

// Parent folders are made first, because ofstream does not create them and its open failure would
// pass silently here.
void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

// Every entry below dir, links not followed: "dir", "link:<target>" or "file:<bytes>".
using Tree = std::map<std::string, std::string>;
// Keys are relative paths with forward slashes, so trees under different roots compare equal with
// == when their contents match. Permissions and times are not recorded.
Tree snapshot(const fs::path& dir) {
    Tree t;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(dir).generic_string();
        // symlink_status looks at the link itself. With status() a link would be reported as
        // whatever it points to, and a replaced link could go unnoticed.
        const auto st = it->symlink_status();
        if (fs::is_symlink(st))
            t[rel] = "link:" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st))
            t[rel] = "dir";
        else
            t[rel] = "file:" + readFile(it->path());
    }
    return t;
}

// Quotes a path for the shell. The string must not contain a single quote, since none is escaped.
std::string sh(const std::string& s) { return "'" + s + "'"; }

// The shell's own lookup decides: "command -v" exits with 0 when the tool is found, and system()
// then returns 0.
bool haveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

struct RawEntry {
    std::string name;  // stored as given, however hostile
    std::string data;
    bool dir = false;
    bool deflate = false;
    // When unset, makeZip leaves the attributes that libzip chooses by itself.
    std::optional<zip_uint32_t> unixAttributes;
};

RawEntry stored(std::string name, std::string data) {
    RawEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}
RawEntry deflated(std::string name, std::string data) {
    RawEntry e = stored(std::move(name), std::move(data));
    e.deflate = true;
    return e;
}
RawEntry folder(std::string name) {
    RawEntry e = stored(std::move(name), "");
    e.dir = true;
    return e;
}
RawEntry withUnixMode(std::string name, std::string data, zip_uint32_t mode) {
    RawEntry e = stored(std::move(name), std::move(data));
    // Unix modes live in the upper 16 bits of the external attributes. A link with mode 0777 is
    // 0xA1FF, so the stored value is 0xA1FF0000.
    e.unixAttributes = mode << 16;
    return e;
}

// The buffers are handed over without a copy and libzip reads them in zip_close, so entries must
// stay alive and unchanged until then. A failed ASSERT leaves only this function; callers that
// must stop have to check HasFatalFailure themselves.
void makeZip(const fs::path& path, const std::vector<RawEntry>& entries) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr) << err;
    for (const RawEntry& e : entries) {
        zip_int64_t idx;
        if (e.dir) {
            // libzip appends the slash if the name lacks one, so folder("a") is stored as "a/".
            // The raw flag keeps it from guessing an encoding for unusual bytes.
            idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
            // A successful add passes the source to the archive. After a failed one it still
            // belongs to the caller and has to be freed here.
            if (idx < 0) zip_source_free(src);
        }
        ASSERT_GE(idx, 0) << e.name << ": " << zip_strerror(za);
        // The method is set explicitly for each entry, so tests that patch bytes know whether the
        // data is plain or compressed.
        ASSERT_EQ(zip_set_file_compression(za, idx, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0), 0);
        if (e.unixAttributes) {
            ASSERT_EQ(zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, *e.unixAttributes), 0);
        }
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. Such data hardly
// compresses, unlike wordyText.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Text that deflates, but not to almost nothing, so damage lands in real compressed data.
std::string wordyText(std::size_t n, unsigned seed) {
    // Whole words are appended until the size is reached, so the result has at least n bytes and
    // can run up to 5 over: at n - 1 bytes a six-letter piece, space included, still goes in.
    static const char* words[] = {"ante ", "blind ", "call ", "check ", "fold ", "raise ", "river ", "turn\n"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    return s;
}

// Bitwise CRC-32 with the reflected polynomial, the checksum ZIP uses. The register starts with
// all bits set and is inverted at the end, so empty input gives 0.
std::uint32_t crc32(std::string_view s) {
    std::uint32_t c = ~0u;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

class ZipExtractorTest : public ::testing::Test {
protected:
    // create_directory returns false for a folder that already exists, so a name clash draws
    // another number and the test starts in an empty root. Neither target_ nor its parent "work"
    // is created; tests that need them do so.
    void SetUp() override {
        std::random_device rd;
        std::error_code ec;
        do {
            root_ = fs::temp_directory_path() / ("eng-zip-" + std::to_string(rd()));
        } while (!fs::create_directory(root_, ec));
        zip_ = root_ / "pkg.zip";
        target_ = root_ / "work" / "target";
    }

    // A test may leave a folder without write permission, which would stop remove_all from
    // emptying it. The owner's rights are therefore put back first. Links are skipped because
    // fs::permissions would follow them and change something else.
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (!e.is_symlink() && e.is_directory())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    // Changing into cwd makes the archive hold names relative to it. args goes to the shell as it
    // is, so callers quote paths with sh().
    void zipWithTool(const std::string& args, const fs::path& cwd) {
        ASSERT_EQ(std::system(("cd " + sh(cwd.string()) + " && zip -q " + args + " >/dev/null").c_str()), 0) << args;
    }

    // Directory order is unspecified, so names are sorted to compare with a fixed list.
    std::vector<std::string> namesIn(const fs::path& dir) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root_, zip_, target_;
};

// Compares the extractor with the unzip command on a normal archive that includes an empty file,
// an empty folder, nested paths, compressible text and random bytes.
TEST_F(ZipExtractorTest, MatchesUnzipToolOnArchiveFromZipTool) {
    if (!haveTool("zip") || !haveTool("unzip")) GTEST_SKIP() << "zip/unzip not installed";
    const fs::path src = root_ / "src";
    writeFile(src / "top.txt", "table rules\n");
    writeFile(src / "a/b/c/deep.txt", wordyText(5000, 1));
    writeFile(src / "a/empty.dat", "");
    writeFile(src / "bin/blob.bin", randomBytes(300000, 2));
    fs::create_directories(src / "a/nothing-here");
    zipWithTool("-r " + sh(zip_.string()) + " .", src);

    const fs::path ref = root_ / "ref";
    ASSERT_EQ(std::system(("unzip -q " + sh(zip_.string()) + " -d " + sh(ref.string())).c_str()), 0);
    // Extracting into a folder that does not exist yet creates it.
    const fs::path out = root_ / "out";
    const auto r = eng::ZipExtractor::extract(zip_.string(), out.string());

    ASSERT_TRUE(r) << r.error().reason;
    // The reference tree shows agreement with unzip; the source tree also catches an error that
    // both extractors might share.
    EXPECT_EQ(snapshot(out), snapshot(ref));
    EXPECT_EQ(snapshot(out), snapshot(src));

    // The returned list holds files but no folders. Both sides are sorted here because the zip
    // tool sets the archive order.
    std::vector<std::string> files = *r, expected;
    for (const auto& [rel, what] : snapshot(ref))
        if (what != "dir") expected.push_back(rel);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
    // Exactly these four names may remain, so a temporary folder left beside the output would fail
    // the test.
    EXPECT_EQ(namesIn(root_), (std::vector<std::string>{"out", "pkg.zip", "ref", "src"}));
}

// Extraction merges into an existing target: package files win at their own paths, and files the
// package does not mention stay.
TEST_F(ZipExtractorTest, UpdatesExistingTargetKeepingUnrelatedFiles) {
    writeFile(target_ / "keep.txt", "mine");
    writeFile(target_ / "shared.txt", "old shared");
    writeFile(target_ / "sub/old.txt", "old only");
    writeFile(target_ / "sub/shared2.txt", "old shared 2");
    writeFile(root_ / "outside/victim.txt", "must not change");
    // A package file replaces a link standing at its path instead of writing through it.
    fs::create_symlink("../../outside/victim.txt", target_ / "linked.txt");
    // Covers a replaced file, an explicit folder that already exists, a new file in it, and
    // "fresh/deeper/f.txt", whose parents have no entries of their own and must be created by the
    // extractor.
    makeZip(zip_, {stored("shared.txt", "new shared"), folder("sub/"), deflated("sub/shared2.txt", "new shared 2"),
                   stored("sub/new.txt", "new only"), stored("fresh/deeper/f.txt", "fresh"),
                   stored("linked.txt", "package copy")});

    Tree expected = {{"keep.txt", "file:mine"},
                     {"shared.txt", "file:new shared"},
                     {"sub", "dir"},
                     {"sub/old.txt", "file:old only"},
                     {"sub/shared2.txt", "file:new shared 2"},
                     {"sub/new.txt", "file:new only"},
                     {"fresh", "dir"},
                     {"fresh/deeper", "dir"},
                     {"fresh/deeper/f.txt", "file:fresh"},
                     {"linked.txt", "file:package copy"}};
    // Applying the same package again must give the same result.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The trailing slash on the target is deliberate and must make no difference, either to
        // the result or to where temporary files go.
        const auto r = eng::ZipExtractor::extract(zip_.string(), target_.string() + "/");
        ASSERT_TRUE(r) << r.error().reason;
        // Compared unsorted: files are reported in archive order, and the "sub/" folder entry is
        // left out.
        EXPECT_EQ(*r, (std::vector<std::string>{"shared.txt", "sub/shared2.txt", "sub/new.txt", "fresh/deeper/f.txt",
                                                "linked.txt"}));
        EXPECT_EQ(snapshot(target_), expected);
        EXPECT_EQ(readFile(root_ / "outside/victim.txt"), "must not change");
        EXPECT_EQ(namesIn(root_ / "work"), std::vector<std::string>{"target"});
    }
}

// Each case builds one package that must be refused, then checks that the error names the cause
// and that the whole root is unchanged. The loop below recreates the starting files for each case,
// and the last three cases depend on that layout.
TEST_F(ZipExtractorTest, RefusesHostileOrBrokenPackagesWithoutTouchingAnything) {
    const fs::path in = root_ / "in";  // scratch folder for archives made with the zip tool
    const std::string big = wordyText(200000, 3);

    struct Case {
        const char* what;
        std::function<void()> build;
        // Values are in the order total bytes, entry count, bytes per entry. Empty braces take the
        // defaults of ZipLimits.
        eng::ZipLimits limits;
        std::string errorNames;  // the error must mention this
        bool needsZipTool = false;
    };
    // Hostile entries follow a harmless one, so validation must happen before any writing.
    auto hostile = [&](std::string name) {
        // The name is captured by value because the returned function runs later, when the
        // parameter of hostile is gone.
        return [this, name] { makeZip(zip_, {stored("ok.txt", "fine"), stored(name, "evil")}); };
    };
    // Errors are expected to show names escaped: a backslash appears doubled and byte 1 appears as
    // the four characters \x01, while the archive holds the raw bytes.
    const std::vector<Case> cases = {
        {"parent segment", hostile("../x"), {}, "../x"},
        {"parent segment climbing out", hostile("a/../../x"), {}, "a/../../x"},
        {"absolute path", hostile("/abs"), {}, "/abs"},
        {"drive letter", hostile("C:/x"), {}, "C:/x"},
        {"drive-relative", hostile("c:x"), {}, "c:x"},
        {"backslash", hostile("a\\b"), {}, "a\\\\b"},
        {"empty segment", hostile("a//b"), {}, "a//b"},
        {"dot segment", hostile("./a"), {}, "./a"},
        {"control character", hostile("bad\x01name"), {}, "bad\\x01name"},
        {"Unicode path extra field",
         [this] {
             // The stored name is harmless; the name readers actually use comes from field 0x7075,
             // which libzip will not write itself, so a placeholder id is patched afterwards.
             const std::string stored = "safe.txt";
             // Field layout: a version byte of 1, the CRC-32 of the header name with the low byte
             // first, then the replacement name. That is 1 + 4 + 11 = 16 bytes here. Readers
             // ignore the field if the checksum does not match "safe.txt".
             std::string field = "\x01";
             for (int i = 0; i < 4; ++i) field += static_cast<char>(crc32(stored) >> (8 * i));
             field += "../evil.txt";
             int err = 0;
             zip_t* za = zip_open(zip_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
             ASSERT_NE(za, nullptr);
             const zip_int64_t idx = zip_file_add(za, stored.c_str(), zip_source_buffer(za, "evil", 4, 0), 0);
             ASSERT_GE(idx, 0);
             // The field goes into both the local and the central header, so a reader finds it
             // whichever copy it consults.
             ASSERT_EQ(zip_file_extra_field_set(za, idx, 0x5a5a, ZIP_EXTRA_FIELD_NEW,
                                                reinterpret_cast<const zip_uint8_t*>(field.data()), field.size(),
                                                ZIP_FL_LOCAL | ZIP_FL_CENTRAL),
                       0);
             ASSERT_EQ(zip_close(za), 0);
             std::string b = readFile(zip_);
             // The id 0x7075 is stored low byte first, as 75 70. Both ids have two bytes, so
             // offsets in the archive stay valid, and the loop ends once no placeholder is left.
             for (std::size_t p; (p = b.find("\x5a\x5a")) != std::string::npos;) b.replace(p, 2, "\x75\x70");
             writeFile(zip_, b);
         },
         {},
         "../evil.txt"},
        {"symlink from zip -y",
         [&] {
             // With -y the zip tool stores the link itself; without it, the content of real.txt
             // would be packed under the name lnk.
             writeFile(in / "real.txt", "real");
             fs::create_symlink("real.txt", in / "lnk");
             zipWithTool("-y " + sh(zip_.string()) + " real.txt lnk", in);
         },
         {},
         "lnk",
         true},
        {"symlink by attributes",
         [this] {
             // In a link entry the data is the link's target path, and only the mode bits tell it
             // from a regular file.
             makeZip(zip_, {stored("ok.txt", "fine"), withUnixMode("lnk", "/etc/passwd", S_IFLNK | 0777)});
         },
         {},
         "lnk"},
        {"fifo by attributes",
         [this] {
             makeZip(zip_, {stored("ok.txt", "fine"), withUnixMode("pipe", "", S_IFIFO | 0644)});
         },
         {},
         "pipe"},
        {"encrypted",
         [&] {
             writeFile(in / "secret.txt", "hole cards");
             zipWithTool("-P pw " + sh(zip_.string()) + " secret.txt", in);
         },
         {},
         "secret.txt",
         true},
        {"file and folder of the same name",
         [this] {
             // The archive holds "a" and "a/", which differ as names but need the same path on
             // disk.
             makeZip(zip_, {stored("a", "file"), folder("a")});
         },
         {},
         "a"},
        {"file used as a parent folder",
         [this] {
             // Both names are acceptable alone; the conflict appears only when entries are
             // compared, as "a" would have to be a file and a folder.
             makeZip(zip_, {stored("a", "file"), stored("a/b", "below a file")});
         },
         {},
         "a/b"},
        {"duplicate names",
         [this] {
             // libzip refuses to add a name twice, so two names of equal length are written and
             // the last letter of dupB is patched in both its local and central header.
             makeZip(zip_, {stored("dupA", "one"), stored("dupB", "two")});
             std::string b = readFile(zip_);
             for (std::size_t p; (p = b.find("dupB")) != std::string::npos;) b[p + 3] = 'A';
             writeFile(zip_, b);
         },
         {},
         "duplicate"},
        {"too many entries",
         [this] {
             makeZip(zip_, {stored("1", "a"), stored("2", "b"), stored("3", "c")});
         },
         {1000, 2, 1000},
         "3 entries"},
        {"entry over its limit",
         [this] {
             // "large" has 11 bytes against a limit of 10, while the total of 13 stays well below
             // 1000, so only the entry limit can fail.
             makeZip(zip_, {stored("small", "12"), stored("large", "12345678901")});
         },
         {1000, 10, 10},
         "large"},
        {"total over its limit",
         [this] {
             // Each entry fits with 6 bytes, but 6 + 6 = 12 exceeds the total of 10. The error
             // must name "two", the entry that crosses the limit.
             makeZip(zip_, {stored("one", "123456"), stored("two", "123456")});
         },
         {10, 10, 10},
         "two"},
        {"data larger than declared",
         [&] {
             // A bomb that lies: the headers claim 1000 bytes, the deflated data holds far more.
             makeZip(zip_, {deflated("bomb.bin", std::string(1 << 20, '\0'))});
             std::string b = readFile(zip_);
             // ZIP stores numbers low byte first, so 1000 is written as e8 03 00 00.
             auto put32 = [&b](std::size_t at, std::uint32_t v) {
                 for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
             };
             ASSERT_EQ(b.compare(0, 4, "PK\x03\x04"), 0);
             // Flag bit 3 would mean that the sizes follow the data instead, and patching the
             // header would then not be enough.
             ASSERT_EQ(b[6] & 8, 0) << "sizes expected in the local header";
             // The uncompressed size is at offset 22 of the local header and at offset 24 of the
             // central one. Both are changed so they agree, and only the 1048576 bytes that really
             // come out reveal the mismatch.
             put32(22, 1000);
             const std::size_t central = b.rfind(std::string("PK\x01\x02", 4));
             ASSERT_NE(central, std::string::npos);
             put32(central + 24, 1000);
             writeFile(zip_, b);
         },
         {},
         "bomb.bin"},
        {"truncated archive",
         [&] {
             writeFile(in / "one.txt", big);
             writeFile(in / "two.txt", "second");
             zipWithTool(sh(zip_.string()) + " one.txt two.txt", in);
             const std::string b = readFile(zip_);
             // The closing record takes 22 bytes when the archive has no comment, so cutting 40
             // removes it and the end of the directory before it. No entry can be listed, hence
             // the error names the archive.
             writeFile(zip_, b.substr(0, b.size() - 40));
         },
         {},
         "pkg.zip",
         true},
        {"damaged compressed data",
         [&] {
             makeZip(zip_, {stored("first.txt", "intact"), deflated("second.txt", big)});
             std::string b = readFile(zip_);
             // first.txt takes only a few bytes at the start, so the middle of the file lies in
             // the compressed data of second.txt. The headers stay intact and the damage shows
             // only while unpacking, after a good entry.
             for (std::size_t i = b.size() / 2; i < b.size() / 2 + 16; ++i) b[i] = static_cast<char>(~b[i]);
             writeFile(zip_, b);
         },
         {},
         "second.txt"},
        {"file where the target has a folder", hostile("folder"), {}, "folder"},
        {"folder where the target has a file", hostile("plain.txt/inner"), {}, "plain.txt"},
        {"path through a link in the target", hostile("linkdir/evil.txt"), {}, "linkdir"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsZipTool && !haveTool("zip")) continue;
        // Clears what the previous case left, including its package and scratch files. remove_all
        // deletes links without following them.
        for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
        writeFile(target_ / "keep.txt", "keep");
        writeFile(target_ / "plain.txt", "plain");
        writeFile(target_ / "folder/x.txt", "x");
        writeFile(root_ / "outside/victim.txt", "victim");
        fs::create_symlink("../../outside", target_ / "linkdir");
        c.build();
        // An ASSERT inside a build function returns only from that function, so the failure is
        // checked here before a half-built package is used.
        if (HasFatalFailure()) return;
        // Taken after build, so the package and scratch files belong to the expected state.
        const Tree before = snapshot(root_);

        const auto r = eng::ZipExtractor::extract(zip_.string(), target_.string(), c.limits);

        ASSERT_FALSE(r);
        EXPECT_NE(r.error().reason.find(c.errorNames), std::string::npos) << r.error().reason;
        // Covers the target, its surroundings (no staging folder left) and the link's far side.
        EXPECT_EQ(snapshot(root_), before);
    }
}

// The package has 3 entries, 10 bytes in total and 5 in its largest file. The first row sets
// exactly these limits and passes; the others each lower one limit by one and must fail. The
// folder entry counts too, as a limit of 2 is refused.
TEST_F(ZipExtractorTest, LimitsAreInclusiveAndFailureCreatesNoTarget) {
    makeZip(zip_, {folder("a/"), stored("a/one", "12345"), deflated("two", "12345")});
    fs::create_directories(target_.parent_path());
    const struct {
        eng::ZipLimits limits;
        bool ok;
    } cases[] = {
        {{10, 3, 5}, true},
        {{9, 3, 5}, false},
        {{10, 2, 5}, false},
        {{10, 3, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limits.maxTotalBytes << "/" << c.limits.maxEntries << "/"
                                        << c.limits.maxEntryBytes);
        // The first row leaves a target behind, which would hide whether a later failure created
        // one.
        fs::remove_all(target_);
        const auto r = eng::ZipExtractor::extract(zip_.string(), target_.string(), c.limits);
        EXPECT_EQ(r.ok(), c.ok) << (r ? "" : r.error().reason);
        EXPECT_EQ(fs::exists(target_), c.ok);
        EXPECT_EQ(namesIn(target_.parent_path()),
                  c.ok ? std::vector<std::string>{"target"} : std::vector<std::string>{});
    }
}

// Checks the undo path: when a package cannot be put in place completely, replaced files get their
// old content back and new folders disappear.
TEST_F(ZipExtractorTest, FailureWhileMovingIntoTargetRestoresIt) {
    // Permissions are the one way to make the final moves fail after everything was staged.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    writeFile(target_ / "a.txt", "old a");
    writeFile(target_ / "m.txt", "old m");
    writeFile(target_ / "locked/keep.txt", "keep");
    // The entry that cannot be placed comes last, after two replacements and a file in new
    // folders, so there can be earlier moves to undo.
    makeZip(zip_, {stored("a.txt", "new a"), stored("new/dir/n.txt", "n"), stored("m.txt", "new m"),
                   stored("locked/f.txt", "f")});
    // Without write permission no file can be added to the folder, yet it can still be listed and
    // read, which snapshot() needs.
    fs::permissions(target_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const Tree before = snapshot(root_);

    const auto r = eng::ZipExtractor::extract(zip_.string(), target_.string());

    ASSERT_FALSE(r);
    EXPECT_NE(r.error().reason.find("locked/f.txt"), std::string::npos) << r.error().reason;
    EXPECT_EQ(snapshot(root_), before);
}

// Checks the name rule alone, without an archive. One trailing slash marks a folder and is
// accepted, but empty, "." and ".." segments are not. A letter before a colon counts as a drive,
// so "C:x" fails while "1:x" passes. Bytes above 0x7f are accepted, control characters and 0x7f
// are not.
TEST(ZipExtractorNames, AcceptsSafeRelativePathsOnly) {
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"a", true},      {"a/b/c.txt", true},
        {"dir/", true},   {"a/b/", true},
        {"...", true},    {".hidden", true},
        {"a/.b", true},   {"a..b", true},
        {"1:x", true},    {"\xc3\xa9t\xc3\xa9.png", true},
        {"", false},      {"/", false},
        {"/abs", false},  {"//server/share", false},
        {"C:x", false},   {"c:/x", false},
        {"z:", false},    {"a\\b", false},
        {"\\x", false},   {"a//b", false},
        {"a//", false},   {"//", false},
        {".", false},     {"..", false},
        {"./a", false},   {"../x", false},
        {"a/.", false},   {"a/..", false},
        {"a/./b", false}, {"a/../b", false},
        {"a/../", false}, {std::string("a\0b", 3), false},
        {"a\x01", false}, {"a\x1f", false},
        {"a\tb", false},  {"a\nb", false},
        {"a\x7f", false},
    };
    for (const auto& c : cases) {
        const auto err = eng::ZipExtractor::checkEntryName(c.name);
        // An empty result means accepted. The length is printed because a name with a null or
        // control byte may not be readable in the output.
        EXPECT_EQ(!err, c.ok) << "name of " << c.name.size() << " bytes: \"" << c.name << "\" -> "
                              << err.value_or("accepted");
    }
}

}  // namespace
