// Installs a file-list update: the live update folder, with the staged files and the staged list
// in place, is built beside it as one new tree and switched in with one step (eng::TreeSwap), so
// a kill at any moment leaves the old set or the new set live. Start-up cleans what a kill left
// (cleanLeftovers) before anything reads the update folder.
//
// It also holds the checks an update must pass against what is already there: the list against
// the live tree before anything is fetched, and an updated message schema before it goes live.
#pragma once

#include <string>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/TreeSwap.h"
#include "modules/update/FileList.h"

namespace rarov {

class UpdateInstaller {
public:
    static constexpr const char* TAG = "UpdateInstaller";
    // Where an update puts the message schema, relative to the update folder.
    static constexpr const char* kSchemaPath = "res/rarov_net.proto";

    // The new set, not live yet: the live tree with every staged file (relative paths under
    // `stagingFolder`) and the staged list put in. Both folders end in "/".
    static eng::ErrorOr<UpdateInstaller> prepare(const std::string& updateFolder, const std::string& stagingFolder,
                                                 const std::vector<std::string>& staged);
    // The new set's folder, ending in "/".
    const std::string& tree() const { return _swap.tree(); }
    // The new set goes live in one switch; the staging folder goes after.
    eng::ErrorOr<void> commit();

    // Every row must be installable in the live tree: nothing but a file (or a link, which is
    // replaced, never followed) may stand at its path, and nothing but a folder on its way.
    static eng::ErrorOr<void> checkLiveTree(const std::string& updateFolder, const std::vector<FileRow>& rows);
    // The schema of a tree (when it has one) imports and has every field of the envelope.
    static eng::ErrorOr<void> checkSchema(const std::string& tree);
    // Puts back a tree moved aside by a kill and removes the new trees and staging folders an
    // interrupted install left beside the update folder.
    static eng::ErrorOr<void> cleanLeftovers(const std::string& updateFolder);

private:
    UpdateInstaller(eng::TreeSwap swap, std::string staging) : _swap(std::move(swap)), _staging(std::move(staging)) {}
    eng::TreeSwap _swap;
    std::string _staging;
};

}  // namespace rarov
