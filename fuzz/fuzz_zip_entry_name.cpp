// Entry names of update packages: whatever checkEntryName() accepts must be a plain relative path
// that stays inside the target folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "eng/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    auto why = eng::ZipExtractor::checkEntryName(name);
    if (why) {
        if (why->empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    if (name.empty() || name.front() == '/') __builtin_trap();
    // Unsigned, so UTF-8 bytes from 0x80 up are not taken for negative values below 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\') __builtin_trap();
    }
    std::string_view rest = name;
    // The name is not empty here, so back() is valid. One final slash may mark a folder: "a/b/"
    // gives "a" and "b", while "a//" still leaves an empty segment and traps.
    if (rest.back() == '/') rest.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('/', start);
        const std::string_view seg =
            rest.substr(start, end == std::string_view::npos ? rest.size() - start : end - start);
        if (seg.empty() || seg == "." || seg == "..") __builtin_trap();
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Asks the standard library too, whose idea of a root depends on the platform.
    const std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) __builtin_trap();
    // Normalising "a/../../b" gives "../b", so a climb out of the folder shows as a leading "..".
    const auto normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") __builtin_trap();
    return 0;
}
