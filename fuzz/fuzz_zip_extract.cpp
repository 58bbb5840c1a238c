// Update packages: extract one into a scratch target and check that the target ends up as the
// union on success, unchanged on failure, and that nothing else is left behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "eng/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;

// Relative path -> contents of every regular file, "/" for folders; anything else is a fault.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink()) __builtin_trap();  // extraction never makes links
        if (it->is_directory()) {
            out[rel] = "/";
        } else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            __builtin_trap();
        }
    }
    if (ec) __builtin_trap();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& work = fuzz::workDir("zip");
    const fs::path zip = work / "in.zip";
    const fs::path target = work / "out";
    {
        std::ofstream f(zip, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!f) __builtin_trap();
    }
    // Half the inputs (by length, so a crash replays) meet a target that already holds things.
    const bool existing = size % 2 == 1;
    if (existing) {
        fuzz::writeText(target / "a.txt", "old a");
        fuzz::writeText(target / "d/b.txt", "old b");
        fs::create_directories(target / "e");
    }
    const auto before = snapshot(target);

    eng::ZipLimits limits;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntryBytes = 1 << 20;
    limits.maxEntries = 256;
    const auto r = eng::ZipExtractor::extract(zip.string(), target.string(), limits);

    const auto after = snapshot(target);
    if (r) {
        // Every file written is there as a file; what the package did not replace is kept.
        for (const auto& f : *r) {
            auto it = after.find(fs::path(f).lexically_normal().string());
            if (it == after.end() || it->second == "/") __builtin_trap();
        }
        for (const auto& [rel, contents] : before) {
            auto it = after.find(rel);
            if (it == after.end() || (it->second == "/") != (contents == "/")) __builtin_trap();
        }
    } else {
        if (r.error().reason.empty()) __builtin_trap();
        if (after != before) __builtin_trap();
    }
    // Only the archive and the target may remain: the staging folder and the new tree always go.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(work, ec)) {
        if (e.path() != zip && e.path() != target) __builtin_trap();
    }
    fs::remove_all(target, ec);
    return 0;
}
