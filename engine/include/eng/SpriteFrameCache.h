// Named sprite frames loaded from our JSON sheets (see docs/formats.md), shared by the whole
// process. Frames keep their textures alive; purge() and removeUnusedSpriteFrames() let the
// texture cache drop them too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "eng/ErrorOr.h"

namespace eng {

class Sprite;
class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    // Reads a sheet once (found through the search paths; pictures are relative to the sheet's
    // folder). Loading a sheet again is a no-op until one of its frames is removed. Fails when the
    // sheet cannot be used or any frame was skipped, with every problem in the reason (each naming
    // its file; getErrors() lists them one by one); the good frames of a partly bad sheet are
    // still added.
    ErrorOr<void> addSpriteFramesWithFile(const std::string& jsonPath);
    // The same for a sheet's text, read as if it were the file at `sheetPath` (an absolute path,
    // which gives the pictures' folder and owns the frames); nothing is looked up or read for
    // the sheet itself, and it is read even when that path counts as loaded.
    ErrorOr<void> addSpriteFramesWithJson(std::string_view text, const std::string& sheetPath);
    bool isFileLoaded(const std::string& jsonPath) const;

    std::shared_ptr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;

    // Frames named by `pattern` with first, first+1, ... first+count-1 in its one integer field
    // ("%d" or "%0Nd"; "%%" is a literal percent), last to first when `reverse`. Empty when the
    // pattern is refused or any name is missing; the first missing name goes to `missing` and
    // the reason to getErrors().
    std::vector<std::shared_ptr<SpriteFrame>> getSpriteFramesByPattern(const std::string& pattern, int first, int count,
                                                                       bool reverse = false,
                                                                       std::string* missing = nullptr);
    // The name for one value of a pattern as above; nullopt when the pattern is refused.
    static std::optional<std::string> formatFrameName(const std::string& pattern, int value);

    // Replaces a frame of the same name. Frames added here belong to no file.
    void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name);
    bool removeSpriteFrameByName(const std::string& name);
    // Removes the frames the sheet added that are still its own.
    void removeSpriteFramesFromFile(const std::string& jsonPath);
    // Drops frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    // Drops every frame and forgets every loaded sheet, so the next load reads the files anew.
    void purge();
    // purge() and the error list: a fresh cache for the next test.
    void reset();

    size_t size() const { return _frames.size(); }
    // Problems met by the last load or pattern lookup.
    const std::vector<std::string>& getErrors() const { return _errors; }
    // The same joined by "; ", empty when there were none.
    std::string lastError() const;

private:
    SpriteFrameCache() = default;
    void forgetFrame(const std::string& name);
    void addSheet(std::string_view text, const std::string& fullPath);
    // Fails with lastError() when the last load met problems.
    ErrorOr<void> outcome() const;

    struct Entry {
        std::shared_ptr<SpriteFrame> frame;
        std::string file;  // full path of the sheet that added it; empty for addSpriteFrame()
    };
    std::unordered_map<std::string, Entry> _frames;
    std::unordered_set<std::string> _loadedFiles;
    std::vector<std::string> _errors;
};

// A sprite showing a cached frame; null when the frame is not in the cache.
std::shared_ptr<Sprite> createSpriteWithFrameName(const std::string& name);

}  // namespace eng
