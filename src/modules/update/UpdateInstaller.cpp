/*
 * Turns a folder of staged files into the live update folder through an eng::TreeSwap. prepare()
 * begins the swap, places the files and then their list, and returns an object that holds the
 * unfinished swap; commit() on that object makes it live. The two checks are static and change
 * nothing, so a caller can refuse an update before either step. A failed swap step or check ends
 * its method at once and comes back as the error.
 */
#include "modules/update/UpdateInstaller.h"

#include <filesystem>
#include <system_error>

#include "framework/log/Log.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"

namespace fs = std::filesystem;

namespace rarov {

eng::ErrorOr<UpdateInstaller> UpdateInstaller::prepare(const std::string& updateFolder,
                                                       const std::string& stagingFolder,
                                                       const std::vector<std::string>& staged) {
    ENG_TRY(eng::TreeSwap swap, eng::TreeSwap::begin(updateFolder));
    for (const std::string& rel : staged) ENG_TRY_VOID(swap.place(rel, stagingFolder + rel));
    // The list goes in with its files: the new set names itself.
    ENG_TRY_VOID(swap.place(FileList::kName, stagingFolder + FileList::kName));
    return UpdateInstaller(std::move(swap), stagingFolder);
}

eng::ErrorOr<void> UpdateInstaller::commit() {
    ENG_TRY_VOID(_swap.commit());
    std::error_code ec;
    // Reached only after a good switch, so a failed one keeps its staging folder. The removal is
    // best effort and its error is ignored.
    fs::remove_all(_staging, ec);
    return {};
}

eng::ErrorOr<void> UpdateInstaller::checkLiveTree(const std::string& updateFolder, const std::vector<FileRow>& rows) {
    std::error_code ec;
    auto check = [&](const std::string& rel) -> eng::ErrorOr<void> {
        fs::path at(updateFolder);
        std::size_t from = 0;
        // Goes down one component at a time: for "res/a/b.png" it looks at res, res/a and then the
        // file, and passes at the first that does not exist.
        while (true) {
            const std::size_t slash = rel.find('/', from);
            at /= rel.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            // This describes a link itself, not its target, so a link to a folder passes as the
            // last component but is refused on the way.
            const auto st = fs::symlink_status(at, ec);
            if (!fs::exists(st)) return {};  // nothing of it there yet
            if (slash == std::string::npos) {
                if (fs::is_directory(st)) return eng::fail("a folder stands where " + rel + " goes");
                return {};
            }
            if (!fs::is_directory(st) || fs::is_symlink(st))
                return eng::fail(rel + " needs the folder " + rel.substr(0, slash) +
                                 ", but a file or link stands there");
            from = slash + 1;
        }
    };
    ENG_TRY_VOID(check(FileList::kName));
    for (const FileRow& row : rows) ENG_TRY_VOID(check(row.path));
    return {};
}

eng::ErrorOr<void> UpdateInstaller::checkSchema(const std::string& tree) {
    const fs::path file = fs::path(tree) / kSchemaPath;
    std::error_code ec;
    const auto st = fs::symlink_status(file, ec);
    if (!fs::exists(st)) return {};
    if (!fs::is_regular_file(st)) return eng::fail("the updated message schema is not a regular file");
    ProtoSchema schema;
    if (auto imported = schema.import(file.parent_path().string(), file.filename().string()); !imported)
        return eng::fail("the updated message schema does not import: " + imported.error().reason);
    if (auto usable = NetSerializer::checkSchema(schema); !usable)
        return eng::fail("the updated message schema cannot carry the link: " + usable.error().reason);
    return {};
}

eng::ErrorOr<void> UpdateInstaller::cleanLeftovers(const std::string& updateFolder) {
    if (updateFolder.empty()) return {};
    return eng::TreeSwap::recover(updateFolder);
}

}  // namespace rarov
