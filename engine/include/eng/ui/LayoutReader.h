// Builds widget trees from our JSON layout files (docs/layout-format.md). A file is read and
// checked once; its compiled description is cached, and every load builds a fresh tree from it,
// so a screen can be opened many times without touching the disk.
//
// Used from the game thread (it makes widgets). A load returns the tree or the reason there is
// none, naming the file and the widget's path ("root/panel_top/btn_x").
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

// A loaded layout.
struct LoadResult {
    std::shared_ptr<Widget> root;  // never null
    // Problems that did not stop the load (a picture that could not be had).
    std::vector<std::string> warnings;
    // The canvas the layout was made for (the file's "designSize").
    Size designSize{750, 1334};
};

namespace layout_detail {
struct FileDesc;
}

class LayoutReader {
public:
    // The reader the game uses; tests may make their own.
    static LayoutReader* getInstance();

    LayoutReader();
    ~LayoutReader();
    LayoutReader(const LayoutReader&) = delete;
    LayoutReader& operator=(const LayoutReader&) = delete;

    // `file` is looked up through the director's FileUtils on first use; later loads of the same
    // name come from the cache and never touch the disk. Files that fail are not cached, so a
    // file that turns up later (or is fixed) loads then.
    ErrorOr<LoadResult> load(const std::string& file);
    // Compiles and builds `text` as load() does with a file's contents, `name` standing for the
    // file in messages; nothing is read from disk and the cache is neither used nor changed.
    ErrorOr<LoadResult> loadFromText(std::string_view text, const std::string& name);

    // Strict: a missing picture fails the load, as a broken file does. Lenient (the default): the
    // widget goes without the picture and the problem is a warning.
    void setStrict(bool strict) { _strict = strict; }
    bool isStrict() const { return _strict; }

    bool isCached(const std::string& file) const { return _cache.count(file) != 0; }
    size_t cachedFileCount() const { return _cache.size(); }
    // Forgets every cached file, so the next loads read the files anew (after an update replaced
    // them).
    void purge();
    // purge() and back to lenient: a fresh reader for the next test.
    void reset();

private:
    bool _strict = false;
    std::unordered_map<std::string, std::shared_ptr<const layout_detail::FileDesc>> _cache;
};

}  // namespace eng::ui
