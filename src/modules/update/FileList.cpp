/*
 * Turns the text of an update list into rows and works out which of them need fetching. parse()
 * and readInstalled() share the line splitter and the row check, but the first stops at a bad row
 * while the second passes over it. Their results meet in changed(), and totalBytes() then bounds
 * the size of a set of rows. All of it works on values passed in and keeps no state.
 */
#include "modules/update/FileList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

namespace rarov {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives the path without its last part: "a/b/c.png" becomes "a/b", then "a", then empty. The empty
// result ends the loop in parse().
std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// The digit test refuses signs and blanks, since from_chars would accept a minus. A number too
// large for 64 bits comes back as an error from from_chars and gives nothing.
std::optional<std::int64_t> decimal(std::string_view s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One line split on every "|"; CR trimmed.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    if (line.empty()) return fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = line.find('|', from);
        // Empty fields are kept, so "a|b|" has three fields, the last one empty. The views point
        // into the caller's text and must not outlive it.
        fields.push_back(line.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return fields;
}

template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    std::size_t from = 0, number = 1;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        // Blank lines are counted as well, so the number matches what an editor shows. The
        // callback stops the walk by returning false.
        if (!fn(text.substr(from, end - from), number++)) return;
        from = end + 1;
    }
}

// Gives the first reason a row cannot be used, or nothing. After nothing, the callers may read
// fields 0 to 2 and dereference the size without checking again.
std::optional<std::string> rowError(const std::vector<std::string_view>& f) {
    if (f.size() < 3) return "fewer than three fields";
    if (!FileList::isMd5(f[0])) return "the MD5 is not 32 hex digits";
    if (auto why = FileList::checkRowPath(f[1])) return *why;
    const auto size = decimal(f[2]);
    if (!size) return "the size is not a decimal number";
    if (*size > FileList::kMaxFileBytes)
        return "the size " + std::to_string(*size) + " is over the limit of " +
               std::to_string(FileList::kMaxFileBytes) + " bytes for one file";
    return std::nullopt;
}

}  // namespace

bool FileList::isMd5(std::string_view s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::optional<std::string> FileList::checkRowPath(std::string_view path) {
    if (auto why = eng::ZipExtractor::checkEntryName(path)) return why;
    if (path.back() == '/') return "a folder, not a file";
    // The list itself is installed from the list; a row must not stand in for it.
    if (path == kName) return "the name of the list itself";
    return std::nullopt;
}

eng::ErrorOr<std::vector<FileRow>> FileList::parse(std::string_view text) {
    std::vector<FileRow> rows;
    std::optional<std::string> error;
    std::unordered_set<std::string> paths, folders;
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        auto f = fieldsOf(line);
        if (f.empty()) return true;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (auto why = rowError(f)) {
            error = where + *why;
            return false;
        }
        FileRow row{std::string(f[0]), std::string(f[1]), *decimal(f[2])};
        if (!paths.insert(row.path).second) {
            error = where + row.path + " is listed twice";
            return false;
        }
        // Collects each parent folder: "a/b/c.png" adds "a/b" and "a".
        for (std::string_view d = folderOf(row.path); !d.empty(); d = folderOf(d)) folders.insert(std::string(d));
        rows.push_back(std::move(row));
        return true;
    });
    if (error) return eng::fail(*error);
    // Runs after all rows are read because the clash can come in either order: "a" may stand
    // before or after "a/b.png".
    for (const FileRow& r : rows)
        if (folders.count(r.path)) return eng::fail(r.path + " is both a file and a folder");
    return rows;
}

std::vector<FileRow> FileList::readInstalled(std::string_view text) {
    std::vector<FileRow> rows;
    forEachLine(text, [&](std::string_view line, std::size_t) {
        auto f = fieldsOf(line);
        if (!f.empty() && !rowError(f)) rows.push_back({std::string(f[0]), std::string(f[1]), *decimal(f[2])});
        return true;
    });
    return rows;
}

std::vector<FileRow> FileList::changed(const std::vector<FileRow>& next, const std::vector<FileRow>& installed) {
    std::unordered_map<std::string, std::string> md5ByPath;
    // If a path occurs twice in the installed rows, the later one counts. Both sides are lowered
    // so that a difference in the case of the hex digits is not taken for a change.
    for (const FileRow& row : installed) md5ByPath[row.path] = lower(row.md5);
    std::vector<FileRow> out;
    for (const FileRow& row : next) {
        auto it = md5ByPath.find(row.path);
        if (it == md5ByPath.end() || it->second != lower(row.md5)) out.push_back(row);
    }
    return out;
}

eng::ErrorOr<std::int64_t> FileList::totalBytes(const std::vector<FileRow>& rows) {
    std::int64_t total = 0;
    // With a limit of 100 and 70 counted so far, a size of 30 passes and 31 is refused.
    for (const FileRow& row : rows) {
        // Compared before adding, so no size, however hostile, can wrap the sum.
        if (row.size < 0 || row.size > kMaxTotalBytes - total)
            return eng::fail("the files add up to more than the limit of " + std::to_string(kMaxTotalBytes) + " bytes");
        total += row.size;
    }
    return total;
}

}  // namespace rarov
