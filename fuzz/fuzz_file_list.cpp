// The update's file list, as a server serves it: whatever the bytes, a list is either refused
// whole or every row it keeps names a safe relative path with a proper MD5 and size, each path
// once. The lenient reader of the installed list keeps only rows that pass the same checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "modules/update/HotUpdateController.h"

namespace {

using rarov::HotUpdateController;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkRow(const HotUpdateController::FileRow& row) {
    check(HotUpdateController::isPatchName(row.md5));
    check(!HotUpdateController::checkRowPath(row.path).has_value());
    check(row.size >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = HotUpdateController::parseFileList(text);
    if (parsed.error) {
        check(parsed.rows.empty());
    } else {
        std::set<std::string_view> paths;
        for (const auto& row : parsed.rows) {
            checkRow(row);
            check(paths.insert(row.path).second);
        }
    }
    for (const auto& row : HotUpdateController::readInstalledList(text)) checkRow(row);
    return 0;
}
