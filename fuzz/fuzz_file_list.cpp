// The update's file list, as a server serves it: whatever the bytes, a list is either refused
// whole or every row it keeps names a safe relative path with a proper MD5 and a size within the
// limit of one file, each path once. The lenient reader of the installed list keeps only rows that
// pass the same checks, and the sum of any rows is refused rather than wrapped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "modules/update/FileList.h"

namespace {

using rarov::FileList;
using rarov::FileRow;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkRow(const FileRow& row) {
    check(FileList::isMd5(row.md5));
    check(!FileList::checkRowPath(row.path).has_value());
    check(row.size >= 0 && row.size <= FileList::kMaxFileBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parsed = FileList::parse(text)) {
        std::set<std::string_view> paths;
        for (const auto& row : *parsed) {
            checkRow(row);
            check(paths.insert(row.path).second);
        }
        if (const auto total = FileList::totalBytes(*parsed)) check(*total >= 0 && *total <= FileList::kMaxTotalBytes);
    }
    for (const auto& row : FileList::readInstalled(text)) checkRow(row);
    return 0;
}
