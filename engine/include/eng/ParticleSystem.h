// A particle emitter node. Particles live in the emitter's own space (they move with the node),
// are stepped on the frame clock through the node's update slot, and draw as textured quads
// tinted by their colour. Random variation comes from the system's own seeded generator, so a
// given seed and frame sequence always give the same particles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Node.h"

namespace eng {

class SpriteFrame;
class Texture;

// Every "...Var" is a variance: the value is picked uniformly in base +- variance.
struct ParticleConfig {
    int maxParticles = 100;
    float emissionRate = 10;                 // particles per second
    float duration = -1;                     // seconds of emission; negative for no end
    float life = 1, lifeVar = 0;             // seconds
    float startSize = 16, startSizeVar = 0;  // side of the quad, in node units
    // kSameAsStart keeps each particle at its start size.
    float endSize = kSameAsStart, endSizeVar = 0;
    float speed = 0, speedVar = 0;  // node units per second
    // Direction of travel in degrees, counter-clockwise from +x in the y-up node space; the
    // variance is the spread either side.
    float angle = 90, angleVar = 0;
    Vec2 gravity;  // node units per second squared
    Color4B startColor{255, 255, 255, 255}, startColorVar{0, 0, 0, 0};
    Color4B endColor{255, 255, 255, 0}, endColorVar{0, 0, 0, 0};
    Vec2 posVar;  // spawn offset from the node's origin, either way on each axis

    static constexpr float kSameAsStart = -1;
};

class ParticleSystem : public Node {
public:
    static std::shared_ptr<ParticleSystem> create(const ParticleConfig& config = {});
    // Our JSON particle format (docs/formats.md), found through the search paths; its texture is
    // relative to the file's folder. The reason of a failure names the file.
    static ErrorOr<std::shared_ptr<ParticleSystem>> createWithFile(const std::string& jsonPath);
    // Parses the JSON format; `baseDir` resolves the texture path.
    static ErrorOr<std::shared_ptr<ParticleSystem>> createWithJson(const std::string& text, const std::string& baseDir);

    // Changes apply to particles emitted from then on.
    ParticleConfig& config() { return _config; }
    const ParticleConfig& getConfig() const { return _config; }
    void setConfig(const ParticleConfig& c) { _config = c; }

    // A shared soft white dot is used while no texture is set.
    void setTexture(std::shared_ptr<Texture> texture);
    // Through the director's texture cache; false (nothing changes) when it cannot be loaded.
    bool setTexture(const std::string& file);
    // Draws each particle with the frame's part of its texture.
    void setSpriteFrame(const std::shared_ptr<SpriteFrame>& frame);
    // The texture drawn (the default dot when none was set).
    std::shared_ptr<Texture> getTexture() const;
    static std::shared_ptr<Texture> getDefaultTexture();

    // Restarts emission from time 0, dropping live particles; the random stream goes on.
    void resetSystem();
    // Ends emission; live particles play out.
    void stopSystem();
    // Emitting (not stopped and its duration not yet over).
    bool isActive() const { return _active; }
    size_t getParticleCount() const { return _particles.size(); }
    // Removes the node from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }

    // Restarts the random stream.
    void setSeed(uint64_t seed) { _rng = seed; }

    // One frame: ages and moves the live particles, then emits. Called from the update slot;
    // public so that a system can be stepped outside a scene.
    void update(float dt);

    struct Particle {
        Vec2 pos;  // node space
        Vec2 velocity;
        float size = 0, sizeDelta = 0;  // delta per second
        float color[4] = {0, 0, 0, 0};  // 0-255 channels, kept in float so slow fades accumulate
        float colorDelta[4] = {0, 0, 0, 0};
        float timeToLive = 0;
    };
    const std::vector<Particle>& getParticles() const { return _particles; }

    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    ParticleSystem();

private:
    void emitOne();
    float random11();  // uniform in [-1, 1]

    ParticleConfig _config;
    std::vector<Particle> _particles;
    std::shared_ptr<Texture> _texture;
    Rect _uv{0, 0, 1, 1};
    bool _active = true;
    bool _autoRemove = false;
    double _elapsed = 0;
    double _emitCounter = 0;
    uint64_t _rng;
};

}  // namespace eng
