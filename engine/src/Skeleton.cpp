/*
 * Loads cut-out figures and their movements from JSON and plays them on a tree of sprites.
 * SkeletonData::parse checks the text and builds parts and movements, SkeletonDataCache shares the
 * result by resolved path, and Armature makes one sprite per part. Part i, entry i of a movement's
 * tracks and bone i belong together, so these lists must keep the same order and length. While a
 * movement plays, update() advances its clock, applyPose() writes the sampled keys to the sprites,
 * and fire() reports the start, each counted loop and the end to the callback. That callback may
 * start another movement or stop this one in the middle of update().
 */
#include "eng/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"

namespace eng {

namespace {

using nlohmann::json;

// Movement seconds summed from float frame deltas can fall a hair short of an exact end.
constexpr double kTimeEpsilon = 1e-5;
// One update() sends at most this many LoopComplete events; the next pass that is due folds the
// rest of the time away with fmod.
constexpr int kMaxLoopPassesPerUpdate = 1000;

// An absolute name stands as it is, and a relative one is joined to baseDir. Dots are resolved in
// the text alone, without a look at the disk: "../a.png" beside "anim/hero" gives "anim/a.png".
std::string besideDir(const std::string& baseDir, const std::string& name) {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p.lexically_normal().string();
    return (std::filesystem::path(baseDir) / p).lexically_normal().string();
}

// Optional numeric field; false (with a message) when present with the wrong type.
bool readNumber(const json& obj, const char* key, float& out, std::string& error, const std::string& where) {
    auto it = obj.find(key);
    // A missing field leaves out untouched, so the value the caller put there beforehand is the
    // default.
    if (it == obj.end()) return true;
    if (!it->is_number()) {
        error = where + ": \"" + key + "\" must be a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

}  // namespace

// ---- data ----------------------------------------------------------------------------------

ErrorOr<std::shared_ptr<SkeletonData>> SkeletonData::loadFromFile(const std::string& path) {
    FileUtils* files = Director::getInstance()->getFileUtils();
    std::string full = files->fullPathForFilename(path);
    auto text = full.empty() ? std::nullopt : files->getStringFromFile(full);
    if (!text) return fail(path + ": file not found or unreadable");
    // Relative names in the file start from the folder of the resolved file, not from the path the
    // caller passed.
    auto data = parse(*text, std::filesystem::path(full).parent_path().string());
    if (!data) return fail(full + ": " + data.error().reason);
    return data;
}

ErrorOr<std::shared_ptr<SkeletonData>> SkeletonData::parse(const std::string& text, const std::string& baseDir) {
    // The readers below note the reason here and return failed().
    std::string error;
    auto failed = [&]() -> ErrorOr<std::shared_ptr<SkeletonData>> { return fail(error); };
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches along with a top level that is not an object.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return failed();
    }
    auto data = std::shared_ptr<SkeletonData>(new SkeletonData());

    // Sheets first, so parts can name their frames.
    if (auto sheets = doc.find("sheets"); sheets != doc.end()) {
        if (!sheets->is_array()) {
            error = "\"sheets\" must be a list of file names";
            return failed();
        }
        for (const auto& s : *sheets) {
            if (!s.is_string()) {
                error = "\"sheets\" must be a list of file names";
                return failed();
            }
            auto sheet =
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(besideDir(baseDir, s.get<std::string>()));
            if (!sheet) {
                error = "sheet problem: " + sheet.error().reason;
                return failed();
            }
        }
    }

    auto parts = doc.find("parts");
    if (parts == doc.end() || !parts->is_array() || parts->empty()) {
        error = "\"parts\" must be a non-empty list";
        return failed();
    }
    for (const auto& p : *parts) {
        SkeletonPart part;
        auto name = p.is_object() ? p.find("name") : p.end();
        // The tests run in this order so that name is only read once p is known to be an object
        // that has it.
        if (!p.is_object() || name == p.end() || !name->is_string() || name->get<std::string>().empty()) {
            error = "every part needs a \"name\"";
            return failed();
        }
        part.name = name->get<std::string>();
        std::string where = "part \"" + part.name + "\"";
        // Tracks and getBone() find a part by its name alone, so a second part of the same name
        // could never be reached.
        if (data->findPart(part.name) >= 0) {
            error = where + " appears twice";
            return failed();
        }
        auto image = p.find("image"), frame = p.find("frame");
        // The two sides are equal when both fields are missing or both are there, and either case
        // is refused.
        if ((image == p.end()) == (frame == p.end())) {
            error = where + " needs exactly one of \"image\" and \"frame\"";
            return failed();
        }
        if (image != p.end()) {
            if (!image->is_string()) {
                error = where + ": \"image\" must be a string";
                return failed();
            }
            std::string file = besideDir(baseDir, image->get<std::string>());
            auto tex = Director::getInstance()->getTextureCache()->addImage(file);
            if (!tex) {
                error = where + ": cannot load image " + file;
                return failed();
            }
            // A part given as an image uses the whole texture as its frame.
            part.frame = SpriteFrame::create(tex, Rect(Vec2(0, 0), tex->getContentSize()));
        } else {
            if (!frame->is_string()) {
                error = where + ": \"frame\" must be a string";
                return failed();
            }
            part.frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame->get<std::string>());
            if (!part.frame) {
                error = where + ": no sprite frame \"" + frame->get<std::string>() + "\"";
                return failed();
            }
        }
        // Read as a float like its neighbours, then cut toward zero below: 2.9 becomes 2.
        float z = 0;
        if (!readNumber(p, "x", part.position.x, error, where) || !readNumber(p, "y", part.position.y, error, where) ||
            !readNumber(p, "z", z, error, where) || !readNumber(p, "anchorX", part.anchor.x, error, where) ||
            !readNumber(p, "anchorY", part.anchor.y, error, where))
            return failed();
        // A float past int range has no conversion; the extremes keep the order the file meant.
        part.z = static_cast<int>(std::clamp(static_cast<double>(z), -2147483648.0, 2147483647.0));
        data->_parts.push_back(std::move(part));
    }

    auto movements = doc.find("movements");
    if (movements != doc.end() && !movements->is_array()) {
        error = "\"movements\" must be a list";
        return failed();
    }
    // A file without movements is accepted and gives a figure that can only stand still. The
    // conditional yields a value, so the loop runs over a copy of the list that lives until the
    // loop ends.
    for (const auto& m : movements == doc.end() ? json::array() : *movements) {
        SkeletonMovement mv;
        auto name = m.is_object() ? m.find("name") : m.end();
        if (!m.is_object() || name == m.end() || !name->is_string() || name->get<std::string>().empty()) {
            error = "every movement needs a \"name\"";
            return failed();
        }
        mv.name = name->get<std::string>();
        std::string where = "movement \"" + mv.name + "\"";
        if (data->findMovement(mv.name) >= 0) {
            error = where + " appears twice";
            return failed();
        }
        if (!readNumber(m, "duration", mv.duration, error, where)) return failed();
        // Written as a negation so that NaN fails too. update() takes one duration off the clock
        // per pass, so a duration of zero would never bring it down.
        if (!(mv.duration > 0)) {
            error = where + ": \"duration\" must be above 0";
            return failed();
        }
        if (auto loop = m.find("loop"); loop != m.end()) {
            if (!loop->is_boolean()) {
                error = where + ": \"loop\" must be true or false";
                return failed();
            }
            mv.loop = loop->get<bool>();
        }
        // One slot per part, which is why the parts are read first. A part the movement does not
        // name keeps an empty track, and applyPose() gives it the default key.
        mv.tracks.resize(data->_parts.size());
        if (auto tracks = m.find("tracks"); tracks != m.end()) {
            if (!tracks->is_object()) {
                error = where + ": \"tracks\" must be an object of part names";
                return failed();
            }
            for (const auto& [partName, keys] : tracks->items()) {
                int index = data->findPart(partName);
                std::string at = where + ", track \"" + partName + "\"";
                if (index < 0) {
                    error = at + ": no such part";
                    return failed();
                }
                if (!keys.is_array() || keys.empty()) {
                    error = at + ": must be a non-empty list of keys";
                    return failed();
                }
                auto& out = mv.tracks[static_cast<size_t>(index)];
                for (const auto& k : keys) {
                    SkeletonKey key;
                    auto t = k.is_object() ? k.find("t") : k.end();
                    if (!k.is_object() || t == k.end() || !t->is_number()) {
                        error = at + ": every key needs a time \"t\"";
                        return failed();
                    }
                    key.t = t->get<float>();
                    // Both ends are allowed: with a duration of 2, a key at 2 is accepted and one
                    // at 2.1 fails the whole file.
                    if (key.t < 0 || key.t > mv.duration) {
                        error = at + ": key time " + std::to_string(key.t) + " lies outside 0.." +
                                std::to_string(mv.duration);
                        return failed();
                    }
                    float scale = 1;
                    bool hasScale = k.contains("scale");
                    if (!readNumber(k, "x", key.x, error, at) || !readNumber(k, "y", key.y, error, at) ||
                        !readNumber(k, "rotation", key.rotation, error, at) ||
                        !readNumber(k, "scale", scale, error, at) || !readNumber(k, "opacity", key.opacity, error, at))
                        return failed();
                    // The common scale is applied before the single axes are read, so those win:
                    // "scale" 2 with "scaleY" 1 gives 2 across and 1 upward.
                    if (hasScale) key.scaleX = key.scaleY = scale;
                    if (!readNumber(k, "scaleX", key.scaleX, error, at) ||
                        !readNumber(k, "scaleY", key.scaleY, error, at))
                        return failed();
                    // applyPose() narrows the opacity to eight bits, where 300 would wrap to 44;
                    // here it becomes 255.
                    key.opacity = std::clamp(key.opacity, 0.0f, 255.0f);
                    out.push_back(key);
                }
                // sample() searches by time, so the keys must be in order even if the file's are
                // not. Keys with equal times keep their file order, which lets a pair of them make
                // a sudden jump: the first ends the stretch before, the last begins the one after.
                std::stable_sort(out.begin(), out.end(),
                                 [](const SkeletonKey& a, const SkeletonKey& b) { return a.t < b.t; });
            }
        }
        data->_movements.push_back(std::move(mv));
    }
    return data;
}

// Returns -1 when no part has the name. parse() also calls this on the half-built list to find
// duplicates.
int SkeletonData::findPart(const std::string& name) const {
    for (size_t i = 0; i < _parts.size(); ++i)
        if (_parts[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findMovement(const std::string& name) const {
    for (size_t i = 0; i < _movements.size(); ++i)
        if (_movements[i].name == name) return static_cast<int>(i);
    return -1;
}

// Needs a non-empty list sorted by time. Before the first key and after the last the pose holds;
// between two keys each value runs in a straight line. With x 0 at time 0 and x 10 at time 2, time
// 0.5 gives f = 0.25 and x = 2.5.
SkeletonKey SkeletonData::sample(const std::vector<SkeletonKey>& keys, float t) {
    if (t <= keys.front().t) return keys.front();
    if (t >= keys.back().t) return keys.back();
    // This finds the first key later than t. The two returns above guarantee that there is one and
    // that another key stands before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const SkeletonKey& k) { return v < k.t; });
    const SkeletonKey& b = *next;
    const SkeletonKey& a = *(next - 1);
    float f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
    SkeletonKey out;
    out.t = t;
    out.x = lerp(a.x, b.x, f);
    out.y = lerp(a.y, b.y, f);
    // Rotation is blended as a plain number, not the shorter way round: from 350 to 10 it passes
    // 180 at the halfway point.
    out.rotation = lerp(a.rotation, b.rotation, f);
    out.scaleX = lerp(a.scaleX, b.scaleX, f);
    out.scaleY = lerp(a.scaleY, b.scaleY, f);
    out.opacity = lerp(a.opacity, b.opacity, f);
    return out;
}

// ---- cache ---------------------------------------------------------------------------------

SkeletonDataCache* SkeletonDataCache::getInstance() {
    static SkeletonDataCache instance;
    return &instance;
}

// The key is the resolved path, so different spellings that resolve alike share one entry. Only a
// successful load is stored, so a file that failed is read again on the next call.
ErrorOr<std::shared_ptr<const SkeletonData>> SkeletonDataCache::load(const std::string& path) {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(path);
    if (full.empty()) return fail(path + ": file not found");
    if (auto it = _byPath.find(full); it != _byPath.end()) return it->second;
    ENG_TRY(std::shared_ptr<const SkeletonData> data, SkeletonData::loadFromFile(full));
    _byPath.emplace(full, data);
    return data;
}

// Only looks up and never loads. A path that does not resolve gives an empty key, which load()
// never stores, so the answer is null.
std::shared_ptr<const SkeletonData> SkeletonDataCache::get(const std::string& path) const {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(path);
    auto it = _byPath.find(full);
    return it == _byPath.end() ? nullptr : it->second;
}

void SkeletonDataCache::remove(const std::string& path) {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(path);
    // A file deleted since it was loaded no longer resolves. An absolute path can then serve as
    // the key itself, so the entry can still be dropped. Armatures already built hold their own
    // reference to the data.
    if (full.empty() && FileUtils::isAbsolutePath(path)) full = path;
    _byPath.erase(full);
}

// ---- armature ------------------------------------------------------------------------------

ErrorOr<std::shared_ptr<Armature>> Armature::create(const std::string& file) {
    ENG_TRY(auto data, SkeletonDataCache::getInstance()->load(file));
    return create(std::move(data));
}

// Returns null for null data. The sprites hang under an inner root node, so that mirroring the
// figure leaves the armature's own scale to its user.
std::shared_ptr<Armature> Armature::create(std::shared_ptr<const SkeletonData> data) {
    if (!data) return nullptr;
    auto a = std::shared_ptr<Armature>(new Armature());
    a->_data = std::move(data);
    a->setCascadeOpacityEnabled(true);
    a->setCascadeColorEnabled(true);
    a->_root = Node::create();
    a->_root->setCascadeOpacityEnabled(true);
    a->_root->setCascadeColorEnabled(true);
    a->addChild(a->_root);
    for (const auto& part : a->_data->getParts()) {
        auto s = Sprite::createWithSpriteFrame(part.frame);
        s->setAnchorPoint(part.anchor);
        a->_root->addChild(s, part.z, part.name);
        // Bones are stored in part order whatever their z, because applyPose() and getBone() use
        // the part's index here.
        a->_bones.push_back(std::move(s));
    }
    // Positions come only from applyPose(), so without this call the parts would stay unplaced
    // until a movement plays.
    a->applyPose(0);
    return a;
}

// An unknown name becomes index -1, which playByIndex() refuses, leaving the current movement
// running.
bool Armature::play(const std::string& name) { return playByIndex(_data->findMovement(name)); }

// Starts the movement from its beginning, even when it is already playing. All state and the first
// pose are set before the Start event, so a handler may call play() or stop() itself without its
// choice being overwritten.
bool Armature::playByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(_data->getMovements().size())) return false;
    _movement = index;
    _time = 0;
    _playing = true;
    // Lets update() notice a restart from inside a handler, even of the same movement, where the
    // index alone would look unchanged.
    ++_playSerial;
    applyPose(0);
    fire(MovementEventType::Start);
    return true;
}

// The pose and the movement's name stay as they are, and no event is sent.
void Armature::stop() { _playing = false; }

std::string Armature::getCurrentMovementName() const {
    return _movement < 0 ? std::string() : _data->getMovements()[static_cast<size_t>(_movement)].name;
}

std::vector<std::string> Armature::getMovementNames() const {
    std::vector<std::string> out;
    for (const auto& m : _data->getMovements()) out.push_back(m.name);
    return out;
}

void Armature::setFlippedX(bool flipped) {
    _flippedX = flipped;
    _root->setScaleX(flipped ? -1.0f : 1.0f);
}

std::shared_ptr<Sprite> Armature::getBone(const std::string& name) const {
    int i = _data->findPart(name);
    return i < 0 ? nullptr : _bones[static_cast<size_t>(i)];
}

// applyPose() does not touch visibility, so a hidden bone stays hidden through later frames and
// movements.
bool Armature::setBoneVisible(const std::string& name, bool visible) {
    auto bone = getBone(name);
    if (!bone) return false;
    bone->setVisible(visible);
    return true;
}

void Armature::fire(MovementEventType type) {
    if (!_callback) return;
    // The handler may replace itself, so call a copy.
    auto fn = _callback;
    fn(this, type, getCurrentMovementName());
}

void Armature::update(float dt) {
    if (!_playing || _movement < 0 || dt <= 0 || _speed <= 0) return;
    auto keep = self<Armature>();  // a handler may remove the armature
    const SkeletonMovement& m = _data->getMovements()[static_cast<size_t>(_movement)];
    // Taken before any event goes out, to be compared after each handler returns.
    const uint64_t serial = _playSerial;
    _time += static_cast<double>(dt) * _speed;
    if (!m.loop) {
        // Ending slightly early avoids an extra frame when the summed time falls just short. The
        // clock is then set to the exact duration so that the last pose is the final one. Playing
        // is switched off before the event, and the return after it leaves alone whatever the
        // handler started.
        if (_time >= m.duration - kTimeEpsilon) {
            _time = m.duration;
            _playing = false;
            applyPose(_time);
            fire(MovementEventType::Complete);
            return;
        }
    } else {
        // A movement shorter than the tolerance must still end its passes, and one far shorter
        // than the frame (a file may give 1e-30) must not hold the frame: past a bound the
        // remaining passes go by without events.
        const double duration = m.duration;
        // Half the duration caps the tolerance and so keeps the end above 0: a duration of 1 ends
        // at 0.99999, one of 0.000001 at 0.0000005. A clock brought down to 0 therefore always
        // leaves the loop.
        const double end = duration - std::min(kTimeEpsilon, duration / 2);
        int passes = 0;
        while (_time >= end) {
            if (++passes > kMaxLoopPassesPerUpdate) {
                _time = std::fmod(_time, duration);
                break;
            }
            // The surplus carries into the next pass: with duration 0.5, a clock at 1.2 goes to
            // 0.7 and then 0.2, with two events. A pass ended within the tolerance would leave a
            // tiny negative time, hence the floor at 0.
            _time = std::max(0.0, _time - m.duration);
            applyPose(_time);
            fire(MovementEventType::LoopComplete);
            // The handler played something else or stopped.
            if (serial != _playSerial || !_playing) return;
        }
    }
    applyPose(_time);
}

// Writes every bone each time, so a part without a track in the new movement does not keep its
// pose from the old one. Key offsets add to the part's own position: a part at x 10 with a key of
// x 5 stands at 15.
void Armature::applyPose(double t) {
    const SkeletonMovement* m = _movement < 0 ? nullptr : &_data->getMovements()[static_cast<size_t>(_movement)];
    const auto& parts = _data->getParts();
    for (size_t i = 0; i < parts.size(); ++i) {
        SkeletonKey k;
        if (m && !m->tracks[i].empty()) k = SkeletonData::sample(m->tracks[i], static_cast<float>(t));
        Sprite& s = *_bones[i];
        s.setPosition(parts[i].position + Vec2(k.x, k.y));
        s.setRotation(k.rotation);
        s.setScale(k.scaleX, k.scaleY);
        s.setOpacity(static_cast<uint8_t>(std::lround(k.opacity)));
    }
}

void Armature::onEnter() {
    Node::onEnter();
    // The slot goes with cleanup(); an armature added again after it needs it back.
    // Frames while a movement plays; a stopped armature waits still.
    if (!hasUpdateCallback())
        setUpdateCallback([this](float dt) { update(dt); },
                          [this](FrameWait& w) {
                              if (_playing) w.within(0);
                          });
}

}  // namespace eng
