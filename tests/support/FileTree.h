// Files of a folder tree as a map, for tests that build a tree and compare it with another, and
// the update's file list of such a tree.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "framework/Md5.h"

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

// The update's list ("md5.txt") of these files: MD5, path and size per line.
inline std::string listOf(const Files& files) {
    std::string text;
    for (const auto& [path, content] : files)
        text += md5Hex(content) + "|" + path + "|" + std::to_string(content.size()) + "\n";
    return text;
}

// The files with their list, as an update folder holds them.
inline Files withList(Files files) {
    files["md5.txt"] = listOf(files);
    return files;
}

}  // namespace rarov::test
