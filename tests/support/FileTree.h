// Files of a folder tree as a map, for tests that build a tree and compare it with another.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace rarov::test {

// Relative path (with "/") to bytes.
using Files = std::map<std::string, std::string>;

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file under root, with its bytes; empty when root does not exist.
inline Files treeOf(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    Files out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) out[fs::relative(it->path(), root).generic_string()] = readFile(it->path());
    return out;
}

}  // namespace rarov::test
