/*
 * Reads JSON sheets into a table of named sprite frames, each entry remembering the sheet it came
 * from. Both loading calls clear the error list, run addSheet and turn the collected errors into
 * their result. A set of loaded paths lets a second load of the same file return at once, so
 * whatever takes a single frame out must also take its sheet out of that set. Lookups by pattern
 * build each name with formatFrameName and then search the same table.
 */
#include "eng/SpriteFrameCache.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace eng {

namespace {

using nlohmann::json;

// Pictures named in a JSON file are relative to that file's folder.
std::string besideFile(const std::string& jsonFullPath, const std::string& name) {
    std::filesystem::path p(name);
    // An absolute name ignores the JSON's folder. Otherwise "../img/b.png" beside "sheets/a.json"
    // becomes "img/b.png", worked out on the text of the path alone.
    if (p.is_absolute()) return p.lexically_normal().string();
    return (std::filesystem::path(jsonFullPath).parent_path() / p).lexically_normal().string();
}

std::shared_ptr<Texture> loadPicture(const std::string& fullPath) {
    return Director::getInstance()->getTextureCache()->addImage(fullPath);
}

std::optional<float> numberField(const json& obj, const char* key) {
    auto it = obj.find(key);
    // A missing key and a value of another type, such as "12" in quotes, give the same empty
    // result.
    if (it == obj.end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

ErrorOr<void> SpriteFrameCache::addSpriteFramesWithFile(const std::string& jsonPath) {
    _errors.clear();
    FileUtils* files = Director::getInstance()->getFileUtils();
    std::string full = files->fullPathForFilename(jsonPath);
    if (full.empty()) {
        _errors.push_back(jsonPath + ": file not found");
    } else if (_loadedFiles.count(full)) {
        // Success without reading the file: the errors were cleared above and the frames are left
        // as they are.
        return {};
    } else if (auto text = files->getStringFromFile(full)) {
        addSheet(*text, full);
    } else {
        _errors.push_back(full + ": cannot read");
    }
    return outcome();
}

// Reads the text even if the sheet is already loaded. sheetPath is stored as given, not resolved:
// it is the base folder for pictures and the key for isFileLoaded and removal, which compare it
// with a full path.
ErrorOr<void> SpriteFrameCache::addSpriteFramesWithJson(std::string_view text, const std::string& sheetPath) {
    _errors.clear();
    addSheet(text, sheetPath);
    return outcome();
}

ErrorOr<void> SpriteFrameCache::outcome() const {
    if (_errors.empty()) return {};
    return fail(lastError());
}

void SpriteFrameCache::addSheet(std::string_view text, const std::string& full) {
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next. Each
    // early return from here to the loop happens before a frame is stored, so a sheet rejected as
    // a whole leaves the table untouched.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        _errors.push_back(full + ": not a JSON object");
        return;
    }
    auto framesIt = doc.find("frames");
    if (framesIt == doc.end() || !framesIt->is_object()) {
        _errors.push_back(full + ": \"frames\" must be an object");
        return;
    }

    std::shared_ptr<Texture> sheet;
    if (auto img = doc.find("image"); img != doc.end()) {
        if (!img->is_string()) {
            _errors.push_back(full + ": \"image\" must be a string");
            return;
        }
        std::string imagePath = besideFile(full, img->get<std::string>());
        sheet = loadPicture(imagePath);
        if (!sheet) {
            _errors.push_back(full + ": cannot load image " + imagePath);
            return;
        }
    }

    // A bad frame is noted and skipped while the others still load, so a call can report failure
    // and yet have added frames.
    for (const auto& item : framesIt->items()) {
        // Not a structured binding: clang before 16 cannot capture those in the lambda.
        const std::string& name = item.key();
        const json& desc = item.value();
        auto fail = [&](const std::string& why) { _errors.push_back(full + ": frame \"" + name + "\": " + why); };
        if (!desc.is_object()) {
            fail("must be an object");
            continue;
        }
        std::shared_ptr<SpriteFrame> frame;
        // "file" wins over x, y, w and h: the frame is then the whole of its own picture and needs
        // no sheet image.
        if (auto file = desc.find("file"); file != desc.end()) {
            if (!file->is_string()) {
                fail("\"file\" must be a string");
                continue;
            }
            std::string picPath = besideFile(full, file->get<std::string>());
            auto tex = loadPicture(picPath);
            if (!tex) {
                fail("cannot load image " + picPath);
                continue;
            }
            frame = SpriteFrame::create(tex, Rect(Vec2(0, 0), tex->getContentSize()));
        } else {
            if (!sheet) {
                fail("no \"file\" and the sheet has no \"image\"");
                continue;
            }
            auto x = numberField(desc, "x"), y = numberField(desc, "y");
            auto w = numberField(desc, "w"), h = numberField(desc, "h");
            if (!x || !y || !w || !h) {
                fail("needs numbers x, y, w and h");
                continue;
            }
            Rect r(*x, *y, *w, *h);
            Size s = sheet->getContentSize();
            // Touching the edge is allowed: in a sheet 64 wide, x 48 with w 16 ends at 64 and
            // passes, while w 17 ends at 65 and is refused.
            if (r.size.width <= 0 || r.size.height <= 0 || r.getMinX() < 0 || r.getMinY() < 0 ||
                r.getMaxX() > s.width || r.getMaxY() > s.height) {
                fail("rectangle lies outside the " + std::to_string(sheet->getPixelsWide()) + "x" +
                     std::to_string(sheet->getPixelsHigh()) + " image");
                continue;
            }
            frame = SpriteFrame::create(sheet, r);
        }
        // Replacing a frame that belongs to another sheet marks that sheet as not loaded, since
        // its own version of the frame is gone.
        forgetFrame(name);
        _frames[name] = Entry{std::move(frame), full};
    }
    // Must follow the loop: when a sheet is read again, forgetFrame takes this same path out of
    // the set as it replaces the old frames.
    _loadedFiles.insert(full);
}

bool SpriteFrameCache::isFileLoaded(const std::string& jsonPath) const {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(jsonPath);
    return !full.empty() && _loadedFiles.count(full) > 0;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.frame;
}

// Accepts exactly one field, %d or %0Nd with N of one or two digits, and %% for a percent sign;
// anything else gives no value. "run_%03d" with 7 makes "run_007", while "%3d" and "%0d" are
// refused.
std::optional<std::string> SpriteFrameCache::formatFrameName(const std::string& pattern, int value) {
    std::string out;
    bool haveField = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (haveField) return std::nullopt;
        size_t j = i + 1;
        size_t width = 0;
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            size_t digits = 0;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 2) {
                width = width * 10 + static_cast<size_t>(pattern[j] - '0');
                ++j;
                ++digits;
            }
            if (digits == 0) return std::nullopt;
        }
        if (j >= pattern.size() || pattern[j] != 'd') return std::nullopt;
        // As printf does: the sign counts towards the width and the zeros go after it.
        long long v = value;
        // v is wider than int, so negating the lowest int does not overflow.
        std::string digits = std::to_string(v < 0 ? -v : v);
        std::string sign = v < 0 ? "-" : "";
        // For %03d and -7 the sign and digit take two places, so one zero goes in and the result
        // is "-07".
        if (sign.size() + digits.size() < width) digits.insert(0, width - sign.size() - digits.size(), '0');
        out += sign + digits;
        haveField = true;
        // Leaves i on the 'd', which the loop's own step then passes.
        i = j;
    }
    if (!haveField) return std::nullopt;
    return out;
}

std::vector<std::shared_ptr<SpriteFrame>> SpriteFrameCache::getSpriteFramesByPattern(const std::string& pattern,
                                                                                     int first, int count, bool reverse,
                                                                                     std::string* missing) {
    _errors.clear();
    if (missing) missing->clear();
    // Whether a pattern is valid does not depend on the number, so this one test lets the loop use
    // each later result unchecked.
    if (!formatFrameName(pattern, first)) {
        _errors.push_back("frame pattern \"" + pattern + "\" needs exactly one %d or %0Nd field");
        return {};
    }
    std::vector<std::shared_ptr<SpriteFrame>> out;
    for (int k = 0; k < count; ++k) {
        // With first 1 and count 3 the values are 1, 2, 3, or 3, 2, 1 in reverse. A count of zero
        // or less gives an empty list and no error.
        int value = reverse ? first + (count - 1 - k) : first + k;
        std::string name = *formatFrameName(pattern, value);
        auto frame = getSpriteFrameByName(name);
        if (!frame) {
            _errors.push_back("missing frame \"" + name + "\"");
            if (missing) *missing = name;
            // One missing frame discards those already found, so the caller gets the full sequence
            // or nothing.
            return {};
        }
        out.push_back(std::move(frame));
    }
    return out;
}

void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
    if (!frame) return;
    forgetFrame(name);
    // The empty path means no sheet owns this frame, so removing it later unmarks none.
    _frames[name] = Entry{std::move(frame), {}};
}

void SpriteFrameCache::forgetFrame(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    // The sheet is no longer whole, so loading it again must read it.
    if (!it->second.file.empty()) _loadedFiles.erase(it->second.file);
    _frames.erase(it);
}

bool SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (!_frames.count(name)) return false;
    forgetFrame(name);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& jsonPath) {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(jsonPath);
    // A sheet deleted from disk since it was loaded is still known by its absolute path.
    if (full.empty() && FileUtils::isAbsolutePath(jsonPath)) full = jsonPath;
    if (full.empty()) return;
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A frame since replaced by another sheet carries that sheet's path and stays.
        if (it->second.file == full) {
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
    _loadedFiles.erase(full);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 means the table holds the only reference. Dropping even one frame unmarks
        // its sheet, so the next load brings it back.
        if (it->second.frame.use_count() == 1) {
            if (!it->second.file.empty()) _loadedFiles.erase(it->second.file);
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::purge() {
    _frames.clear();
    _loadedFiles.clear();
}

void SpriteFrameCache::reset() {
    purge();
    _errors.clear();
}

std::string SpriteFrameCache::lastError() const {
    std::string out;
    for (const auto& e : _errors) {
        if (!out.empty()) out += "; ";
        out += e;
    }
    return out;
}

// An unknown name passes a null frame on, and the result is a null sprite.
std::shared_ptr<Sprite> createSpriteWithFrameName(const std::string& name) {
    return Sprite::createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

}  // namespace eng
