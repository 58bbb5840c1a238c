// The reader's cache of compiled files; compiling is LayoutCompiler.cpp, building LayoutBuilder.cpp.
#include "eng/ui/LayoutReader.h"

#include <optional>
#include <utility>

#include "LayoutDesc.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace eng::ui {

namespace {

ErrorOr<LoadResult> buildFrom(const layout_detail::FileDesc& desc, const std::string& file, bool strict) {
    LoadResult result;
    result.designSize = desc.designSize;
    // Warnings go straight into the result, so a build that isn't strict hands back the tree
    // together with what was left out of it.
    ENG_TRY(result.root, layout_detail::buildLayout(desc.root, file, strict, result.warnings));
    return result;
}

}  // namespace

LayoutReader* LayoutReader::getInstance() {
    static LayoutReader instance;
    return &instance;
}

LayoutReader::LayoutReader() = default;
LayoutReader::~LayoutReader() = default;

// Only the cache's references go; load() holds its own shared pointer while it builds.
void LayoutReader::purge() { _cache.clear(); }

void LayoutReader::reset() {
    purge();
    _strict = false;
}

// The key is the name as given, before the path lookup, so two spellings of one file are compiled
// twice. A hit never reads the disk, so an edited file shows up only after purge().
ErrorOr<LoadResult> LayoutReader::load(const std::string& file) {
    std::shared_ptr<const layout_detail::FileDesc> desc;
    if (auto it = _cache.find(file); it != _cache.end()) {
        desc = it->second;
    } else {
        FileUtils* files = Director::getInstance()->getFileUtils();
        std::string full = files->fullPathForFilename(file);
        std::optional<std::string> text = full.empty() ? std::nullopt : files->getStringFromFile(full);
        if (!text) return fail(file + ": file not found");
        ENG_TRY(desc, layout_detail::compileLayout(file, *text));
        // Reached only after a successful compile, so a failed file is tried again on the next
        // load.
        _cache.emplace(file, desc);
    }
    return buildFrom(*desc, file, _strict);
}

// The cache is neither searched nor filled, so one name can be reused with different text.
ErrorOr<LoadResult> LayoutReader::loadFromText(std::string_view text, const std::string& name) {
    ENG_TRY(auto desc, layout_detail::compileLayout(name, text));
    return buildFrom(*desc, name, _strict);
}

}  // namespace eng::ui
