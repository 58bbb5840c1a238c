// A folder tree replaced in one step, so that a process killed at any moment leaves either the
// old tree or the new one in place, never a mix.
//
// begin() builds the new tree beside the live one, as "<target>.next-<hex>", filled with the live
// tree's entries (files hard-linked where the file system allows, else copied; links copied as
// links, never followed). place() and makeFolder() put the new content in; commit() switches the
// two folders with one exchange and then removes the old tree. Where the system cannot exchange
// two folders, the live tree is moved aside as "<target>.old-<hex>" and the new one renamed into
// place; recover(), run before anything reads the tree, puts a tree moved aside back and removes
// whatever an interrupted install left beside the target (the ".next-", ".old-" and ".staging-"
// folders).
//
// Nothing here writes through a link: the new tree is walked one component at a time, and a link
// standing where a folder is needed fails the write.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "eng/ErrorOr.h"

namespace eng {

class TreeSwap {
public:
    static constexpr const char* kNextMark = ".next-";
    static constexpr const char* kOldMark = ".old-";
    static constexpr const char* kStagingMark = ".staging-";

    // The folder holding `target` must exist; `target` itself need not (the first install).
    static ErrorOr<TreeSwap> begin(const std::string& target);

    TreeSwap(TreeSwap&&) noexcept;
    TreeSwap& operator=(TreeSwap&&) noexcept;
    // Not committed: the new tree goes.
    ~TreeSwap();

    // The new tree's folder, ending in "/": what a check of the result reads before commit().
    const std::string& tree() const;
    // `rel` is a safe relative path ("a/b"); missing folders on the way are made.
    ErrorOr<void> makeFolder(std::string_view rel);
    // The file `from` becomes `rel` in the new tree, replacing a file or link there; `from` stays
    // (it is linked, or copied where it lies on another file system). A folder at `rel`, or a file
    // or link where a folder of `rel` must be, refuses it.
    ErrorOr<void> place(std::string_view rel, const std::string& from);
    // The new tree becomes the live one. Used once.
    ErrorOr<void> commit();

    static ErrorOr<void> recover(const std::string& target);

    // For tests: `beforeStep` runs before every change to the disk, numbered from 1 per process;
    // `noExchange` takes the two-rename road.
    struct Seams {
        std::function<void(int step)> beforeStep;
        bool noExchange = false;
        int steps = 0;
    };
    static Seams& seams();

private:
    struct State;
    explicit TreeSwap(std::unique_ptr<State> state);
    std::unique_ptr<State> _s;
};

}  // namespace eng
