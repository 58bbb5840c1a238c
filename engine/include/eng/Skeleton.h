// Cut-out character animation in our own JSON format (docs/formats.md): a figure made of sprite
// parts ("bones") and named movements that key each part's offset, rotation, scale and opacity
// over time, interpolated linearly. SkeletonData is the parsed file, shared through
// SkeletonDataCache; an Armature is a node that shows and plays one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Node.h"

namespace eng {

class Sprite;
class SpriteFrame;

// A part's pose at time t. Fields a key leaves out take the rest pose: no offset, no rotation,
// scale 1, opacity 255.
struct SkeletonKey {
    float t = 0;
    float x = 0, y = 0;  // offset from the part's rest position
    float rotation = 0;  // degrees, clockwise as on nodes
    float scaleX = 1, scaleY = 1;
    float opacity = 255;
};

struct SkeletonPart {
    std::string name;
    std::shared_ptr<SpriteFrame> frame;
    Vec2 position;  // rest position in the armature's space
    int z = 0;
    Vec2 anchor{0.5f, 0.5f};
};

struct SkeletonMovement {
    std::string name;
    float duration = 0;  // seconds at speed scale 1; always positive
    bool loop = false;
    // One key list per part, in part order, sorted by time; empty for a part left at rest.
    std::vector<std::vector<SkeletonKey>> tracks;
};

class SkeletonData {
public:
    // Found through the search paths; pictures are relative to the file's folder. The reason of a
    // failure names the file.
    static ErrorOr<std::shared_ptr<SkeletonData>> loadFromFile(const std::string& path);
    // `baseDir` resolves picture and sheet paths.
    static ErrorOr<std::shared_ptr<SkeletonData>> parse(const std::string& text, const std::string& baseDir);

    const std::vector<SkeletonPart>& getParts() const { return _parts; }
    const std::vector<SkeletonMovement>& getMovements() const { return _movements; }
    // -1 when absent.
    int findPart(const std::string& name) const;
    int findMovement(const std::string& name) const;

    // The pose of a key list at time t: the first key before it, the last after it, linear in
    // between. Keys must be sorted and not empty.
    static SkeletonKey sample(const std::vector<SkeletonKey>& keys, float t);

private:
    SkeletonData() = default;
    std::vector<SkeletonPart> _parts;
    std::vector<SkeletonMovement> _movements;
};

// Parsed skeleton files by full path, each read once.
class SkeletonDataCache {
public:
    static SkeletonDataCache* getInstance();
    SkeletonDataCache(const SkeletonDataCache&) = delete;
    SkeletonDataCache& operator=(const SkeletonDataCache&) = delete;

    // The cached data, else the file read now; a file that fails is not cached.
    ErrorOr<std::shared_ptr<const SkeletonData>> load(const std::string& path);
    std::shared_ptr<const SkeletonData> get(const std::string& path) const;
    void remove(const std::string& path);
    // Forgets every file; armatures already made keep their data.
    void purge() { _byPath.clear(); }
    void reset() { purge(); }
    size_t size() const { return _byPath.size(); }

private:
    SkeletonDataCache() = default;
    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> _byPath;
};

enum class MovementEventType { Start, Complete, LoopComplete };

// Shows a skeleton: one Sprite per part, named after it. Plays movements on the frame clock
// through its update slot, scaled by the speed scale.
class Armature : public Node {
public:
    using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string& movement)>;

    // Through SkeletonDataCache.
    static ErrorOr<std::shared_ptr<Armature>> create(const std::string& file);
    // Null without data.
    static std::shared_ptr<Armature> create(std::shared_ptr<const SkeletonData> data);

    // Starts (or restarts) a movement from its beginning and fires Start at once. An unknown
    // name or index changes nothing and returns false.
    bool play(const std::string& name);
    bool playByIndex(int index);
    // Holds the current pose; no event.
    void stop();
    bool isPlaying() const { return _playing; }
    // Empty before the first play.
    std::string getCurrentMovementName() const;
    // Seconds into the current loop of the movement, at speed scale 1.
    double getCurrentTime() const { return _time; }
    std::vector<std::string> getMovementNames() const;

    // Movement seconds per frame-clock second; negative counts as 0.
    void setSpeedScale(float s) { _speed = s > 0 ? s : 0; }
    float getSpeedScale() const { return _speed; }

    // Mirrors the whole figure about the armature's vertical axis (x = 0).
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }

    // The sprite of a part; null for an unknown name.
    std::shared_ptr<Sprite> getBone(const std::string& name) const;
    // False for an unknown name. Movements do not change visibility.
    bool setBoneVisible(const std::string& name, bool visible);

    // Complete fires once when a movement that does not loop reaches its end; LoopComplete at
    // the end of every pass of one that loops.
    void setMovementEventCallback(MovementEventCallback fn) { _callback = std::move(fn); }

    const std::shared_ptr<const SkeletonData>& getData() const { return _data; }

    // One frame of dt seconds; called from the update slot.
    void update(float dt);
    void onEnter() override;

protected:
    Armature() = default;

private:
    void applyPose(double t);
    void fire(MovementEventType type);

    std::shared_ptr<const SkeletonData> _data;
    std::shared_ptr<Node> _root;                  // holds the parts; mirrored for flipping
    std::vector<std::shared_ptr<Sprite>> _bones;  // in part order
    int _movement = -1;
    double _time = 0;
    float _speed = 1;
    bool _playing = false;
    bool _flippedX = false;
    uint64_t _playSerial = 0;  // changes with every play, so an event handler's play() ends the old run
    MovementEventCallback _callback;
};

}  // namespace eng
