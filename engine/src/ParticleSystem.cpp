/*
 * Simulates and draws a particle effect whose settings come from a ParticleConfig or from JSON.
 * Entering the scene registers an update callback; each step ages and moves the living particles,
 * removes the dead ones, then emits new ones up to the configured limit. Drawing turns each
 * particle into one tinted, textured square. Particle positions are in the node's own space, so
 * moving the node carries along particles already emitted. Emission state and living particles are
 * separate: a stopped system goes on until its last particle has died, and may then remove itself
 * from its parent.
 */
#include "eng/ParticleSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"

namespace eng {

namespace {

using nlohmann::json;

// A particle whose remaining life is below this is dead: frame deltas summed in float fall a
// hair short of a whole life.
constexpr float kLifeEpsilon = 1e-5f;

// Each new system takes the next value as its seed, so systems differ from one another while a run
// that creates them in the same order repeats exactly.
uint64_t g_seedCounter = 0x2545F4914F6CDD1DULL;

// splitmix64: tiny, and the same sequence on every platform (the standard distributions are not).
uint64_t nextRandom(uint64_t& state) {
    // The state just steps by a constant; the scrambling below works on a copy. Unsigned overflow
    // wraps by definition, and the sequence relies on it.
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

float clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

// Reads the optional fields of a JSON object, noting the first one of the wrong type.
class FieldReader {
public:
    // Keeps a reference, so the JSON object must outlive the reader.
    explicit FieldReader(const json& obj) : _obj(obj) {}

    void number(const char* key, float& out) {
        auto it = find(key);
        // A missing field leaves the output as it was, which is how defaults survive. A field that
        // is present but null counts as the wrong type.
        if (!it) return;
        if (!it->is_number()) return fail(key, "a number");
        out = it->get<float>();
    }
    void integer(const char* key, int& out) {
        auto it = find(key);
        if (!it) return;
        // Strict on the JSON type: 100 is accepted, 100.0 is not.
        if (!it->is_number_integer()) return fail(key, "an integer");
        out = it->get<int>();
    }
    void boolean(const char* key, bool& out) {
        auto it = find(key);
        if (!it) return;
        if (!it->is_boolean()) return fail(key, "true or false");
        out = it->get<bool>();
    }
    void string(const char* key, std::string& out) {
        auto it = find(key);
        if (!it) return;
        if (!it->is_string()) return fail(key, "a string");
        out = it->get<std::string>();
    }
    void vec2(const char* key, Vec2& out) {
        auto it = find(key);
        if (!it) return;
        // The size is tested before the elements are read, so a short array is reported and not
        // indexed past its end.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return fail(key, "[x, y]");
        out = Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
    }
    void color(const char* key, Color4B& out) {
        auto it = find(key);
        if (!it) return;
        bool ok = it->is_array() && it->size() == 4;
        // Stops at the first bad channel. [255, 128, 0, 255] passes; [255, 0.5, 0, 255] fails at
        // the second. The range test is what makes the casts to uint8_t below lossless.
        for (size_t i = 0; ok && i < 4; ++i)
            ok = (*it)[i].is_number_integer() && (*it)[i].get<int>() >= 0 && (*it)[i].get<int>() <= 255;
        if (!ok) return fail(key, "[r, g, b, a] of 0-255");
        out = Color4B(static_cast<uint8_t>((*it)[0].get<int>()), static_cast<uint8_t>((*it)[1].get<int>()),
                      static_cast<uint8_t>((*it)[2].get<int>()), static_cast<uint8_t>((*it)[3].get<int>()));
    }
    const std::string& error() const { return _error; }

private:
    const json* find(const char* key) const {
        auto it = _obj.find(key);
        return it == _obj.end() ? nullptr : &*it;
    }
    void fail(const char* key, const char* what) {
        // Later errors are dropped, so the caller sees the first bad field in reading order, such
        // as "life" must be a number.
        if (_error.empty()) _error = std::string("\"") + key + "\" must be " + what;
    }
    const json& _obj;
    std::string _error;
};

}  // namespace

ParticleSystem::ParticleSystem() : _rng(g_seedCounter++) {}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const ParticleConfig& config) {
    auto p = std::shared_ptr<ParticleSystem>(new ParticleSystem());
    p->_config = config;
    return p;
}

ErrorOr<std::shared_ptr<ParticleSystem>> ParticleSystem::createWithFile(const std::string& jsonPath) {
    FileUtils* files = Director::getInstance()->getFileUtils();
    std::string full = files->fullPathForFilename(jsonPath);
    // A path that was not found and a file that could not be read end in the same error below.
    auto text = full.empty() ? std::nullopt : files->getStringFromFile(full);
    if (!text) return fail(jsonPath + ": file not found or unreadable");
    // The file's own folder becomes the base for a relative texture path.
    auto p = createWithJson(*text, std::filesystem::path(full).parent_path().string());
    if (!p) return fail(full + ": " + p.error().reason);
    return p;
}

ErrorOr<std::shared_ptr<ParticleSystem>> ParticleSystem::createWithJson(const std::string& text,
                                                                        const std::string& baseDir) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into an error.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    ParticleConfig c;
    FieldReader r(doc);
    r.integer("maxParticles", c.maxParticles);
    r.number("emissionRate", c.emissionRate);
    r.number("duration", c.duration);
    r.number("life", c.life);
    r.number("lifeVar", c.lifeVar);
    r.number("startSize", c.startSize);
    r.number("startSizeVar", c.startSizeVar);
    r.number("endSize", c.endSize);
    r.number("endSizeVar", c.endSizeVar);
    r.number("speed", c.speed);
    r.number("speedVar", c.speedVar);
    r.number("angle", c.angle);
    r.number("angleVar", c.angleVar);
    r.vec2("gravity", c.gravity);
    r.color("startColor", c.startColor);
    r.color("startColorVar", c.startColorVar);
    r.color("endColor", c.endColor);
    r.color("endColorVar", c.endColorVar);
    r.vec2("posVar", c.posVar);
    bool autoRemove = false;
    r.boolean("autoRemove", autoRemove);
    std::string texture, frame;
    r.string("texture", texture);
    r.string("frame", frame);
    // One check covers all the reads above, since the reader remembers the first failure.
    if (!r.error().empty()) return fail(r.error());
    // A negative duration is let through on purpose: update() treats it as emission without end.
    if (c.maxParticles < 0 || c.emissionRate < 0 || c.life < 0)
        return fail("maxParticles, emissionRate and life cannot be negative");

    auto p = create(c);
    p->setAutoRemoveOnFinish(autoRemove);
    // A frame wins when both are given. With neither, getTexture() falls back to the default dot.
    if (!frame.empty()) {
        auto f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        if (!f) return fail("no sprite frame \"" + frame + "\"");
        p->setSpriteFrame(f);
    } else if (!texture.empty()) {
        std::filesystem::path tp(texture);
        // With baseDir "fx", the texture "../img/a.png" becomes "img/a.png"; an absolute path is
        // used as written.
        std::string path =
            tp.is_absolute() ? texture : (std::filesystem::path(baseDir) / tp).lexically_normal().string();
        if (!p->setTexture(path)) return fail("cannot load texture " + path);
    }
    return p;
}

void ParticleSystem::setTexture(std::shared_ptr<Texture> texture) {
    Redraw::mark();
    _texture = std::move(texture);
    // Back to the whole image, or a part chosen by an earlier setSpriteFrame() would still apply.
    _uv = Rect(0, 0, 1, 1);
}

bool ParticleSystem::setTexture(const std::string& file) {
    auto t = Director::getInstance()->getTextureCache()->addImage(file);
    // A failed load keeps the texture set before.
    if (!t) return false;
    setTexture(std::move(t));
    return true;
}

void ParticleSystem::setSpriteFrame(const std::shared_ptr<SpriteFrame>& frame) {
    if (!frame || !frame->getTexture()) return;
    Redraw::mark();
    _texture = frame->getTexture();
    float w = static_cast<float>(_texture->getPixelsWide()), h = static_cast<float>(_texture->getPixelsHigh());
    const Rect& r = frame->getRect();
    // Turns the frame's pixel rectangle into fractions of the texture: (64, 0, 32, 32) in a 128 x
    // 64 image becomes (0.5, 0, 0.25, 0.5). The size test avoids dividing by zero.
    _uv = (w > 0 && h > 0) ? Rect(r.getMinX() / w, r.getMinY() / h, r.size.width / w, r.size.height / h)
                           : Rect(0, 0, 1, 1);
}

std::shared_ptr<Texture> ParticleSystem::getTexture() const { return _texture ? _texture : getDefaultTexture(); }

std::shared_ptr<Texture> ParticleSystem::getDefaultTexture() {
    // Built on first use and shared by all systems without a texture. If the surface cannot be
    // made, the null result is kept and not tried again.
    static std::shared_ptr<Texture> dot = [] {
        constexpr int kSide = 32;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return std::shared_ptr<Texture>();
        const float r = kSide / 2.0f;
        for (int y = 0; y < kSide; ++y) {
            // Rows are found by pitch, since a surface may pad them beyond four bytes per pixel.
            auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < kSide; ++x) {
                // Distance of the pixel's middle from the centre, in radii. Alpha falls off as a
                // square: halfway out it is 0.5 * 0.5 = 0.25, stored as 64, and from the rim
                // outwards it is 0.
                float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
                float a = d >= 1 ? 0 : (1 - d) * (1 - d);
                uint8_t* p = row + x * 4;
                // Pure white, so the particle's colour comes through unchanged when it tints the
                // dot.
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
        }
        return Texture::createFromSurface(s);
    }();
    return dot;
}

void ParticleSystem::resetSystem() {
    Redraw::mark();
    // Living particles vanish at once, unlike in stopSystem(), which lets them live out their
    // time.
    _particles.clear();
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
}

void ParticleSystem::stopSystem() {
    _active = false;
    _emitCounter = 0;
}

float ParticleSystem::random11() {
    // 24 random bits give every float step in [0, 1) evenly.
    float u = static_cast<float>(nextRandom(_rng) >> 40) * (1.0f / 16777216.0f);
    // Maps [0, 1) to [-1, 1), the factor by which emitOne() scales every variation.
    return u * 2 - 1;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = _config;
    Particle p;
    // Each property is its base plus or minus up to its variation: life 2 with lifeVar 0.5 gives
    // 1.5 to 2.5. A variation larger than the base could go below zero, hence the floor.
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
    p.pos = Vec2(c.posVar.x * random11(), c.posVar.y * random11());
    float angle = degToRad(c.angle + c.angleVar * random11());
    float speed = c.speed + c.speedVar * random11();
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);

    p.size = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    // The marker value means constant size: the end equals this particle's own varied start, so
    // its delta becomes 0.
    float endSize =
        c.endSize == ParticleConfig::kSameAsStart ? p.size : std::max(0.0f, c.endSize + c.endSizeVar * random11());
    const uint8_t start[4] = {c.startColor.r, c.startColor.g, c.startColor.b, c.startColor.a};
    const uint8_t startVar[4] = {c.startColorVar.r, c.startColorVar.g, c.startColorVar.b, c.startColorVar.a};
    const uint8_t end[4] = {c.endColor.r, c.endColor.g, c.endColor.b, c.endColor.a};
    const uint8_t endVar[4] = {c.endColorVar.r, c.endColorVar.g, c.endColorVar.b, c.endColorVar.a};
    float endColor[4];
    for (int i = 0; i < 4; ++i) {
        // Channels stay floats for the particle's whole life, so small changes per frame are not
        // lost to rounding.
        p.color[i] = clamp255(start[i] + startVar[i] * random11());
        endColor[i] = clamp255(end[i] + endVar[i] * random11());
    }
    // A particle without life still exists for the frame it was born in; its deltas stay 0.
    if (p.timeToLive > 0) {
        // Change per second, assuming a straight line: from size 10 to 0 over 2 seconds is -5. The
        // test above also prevents a division by zero.
        p.sizeDelta = (endSize - p.size) / p.timeToLive;
        for (int i = 0; i < 4; ++i) p.colorDelta[i] = (endColor[i] - p.color[i]) / p.timeToLive;
    }
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    // Living particles move, and the last ones vanish, with every step.
    if (!_particles.empty()) Redraw::mark();
    for (Particle& p : _particles) {
        p.timeToLive -= dt;
        // Dead particles are not moved any more; the erase below removes them before new ones are
        // emitted.
        if (p.timeToLive <= kLifeEpsilon) continue;
        // Velocity changes before position, so gravity acts within the same step. From rest with
        // gravity -100 and dt 0.1, velocity becomes -10 and the particle moves by -1.
        p.velocity += _config.gravity * dt;
        p.pos += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        for (int i = 0; i < 4; ++i) p.color[i] = clamp255(p.color[i] + p.colorDelta[i] * dt);
    }
    // Stable, so older particles keep drawing below newer ones.
    _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                    [](const Particle& p) { return p.timeToLive <= kLifeEpsilon; }),
                     _particles.end());

    if (_active) {
        double window = dt;
        // Emission stops at the duration even inside a long frame: with duration 1, 0.9 elapsed
        // and dt 0.25, just 0.1 seconds' worth is emitted. A negative duration skips this.
        if (_config.duration >= 0) window = std::clamp(_config.duration - _elapsed, 0.0, window);
        size_t max = static_cast<size_t>(std::max(0, _config.maxParticles));
        // A full system does not save up a burst for when room frees: time spent full is lost.
        if (_particles.size() < max && _config.emissionRate > 0) {
            // Fractions carry over between frames. At 50 per second and 60 frames per second each
            // frame adds 0.833: the first emits none, the second reaches 1.667, emits one and
            // keeps 0.667.
            _emitCounter += window * _config.emissionRate;
            // The slack keeps a whole count that float deltas reach a hair late from slipping a frame.
            double whole = std::floor(_emitCounter + 1e-6);
            _emitCounter -= whole;
            // A huge or endless rate (a file's number past float range) gives a count no integer
            // holds, or NaN from 0 * inf: compare as doubles before converting.
            if (!std::isfinite(_emitCounter)) _emitCounter = 0;
            const size_t room = max - _particles.size();
            // With 8 due and room for 5, five are emitted; the other three are lost, since the
            // counter has already been reduced by 8.
            size_t n = whole >= static_cast<double>(room) ? room : whole > 0 ? static_cast<size_t>(whole) : 0;
            // New particles come after the movement loop, so they are drawn once where they were
            // born before their first move.
            for (size_t i = 0; i < n; ++i) emitOne();
        }
        _elapsed += dt;
        // Ends emission alone. Particles still alive keep being updated until they die.
        if (_config.duration >= 0 && _elapsed >= _config.duration - 1e-6) _active = false;
    }

    // Has to stay the last statement: the parent may hold the last reference, and the system can
    // be gone when removeFromParent() returns.
    if (!_active && _particles.empty() && _autoRemove && getParent()) removeFromParent();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The slot goes with cleanup(); a system added again after it needs it back.
    // It wants frames while it emits or has particles; a spent system waits still.
    if (!hasUpdateCallback())
        setUpdateCallback([this](float dt) { update(dt); },
                          [this](FrameWait& w) {
                              // Both callbacks hold a bare this. The node's cleanup() and
                              // destructor take them out of the scheduler.
                              if (_active || !_particles.empty()) w.within(0);
                          });
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    if (_particles.empty() || opacity == 0) return;
    // Fetched once and held for the whole loop, so the raw pointer passed to each drawQuad() stays
    // valid.
    auto tex = getTexture();
    for (const Particle& p : _particles) {
        if (p.size <= 0) continue;
        // The node's colour tints red, green and blue, while its opacity scales just the alpha.
        // Channels were clamped to 0-255 earlier, so the rounded values fit a byte.
        Color4B c(mulChannel(static_cast<uint8_t>(std::lround(p.color[0])), color.r),
                  mulChannel(static_cast<uint8_t>(std::lround(p.color[1])), color.g),
                  mulChannel(static_cast<uint8_t>(std::lround(p.color[2])), color.b),
                  mulChannel(static_cast<uint8_t>(std::lround(p.color[3])), opacity));
        if (c.a == 0) continue;
        // The position is the middle of the square, so the corners lie half the size away on each
        // side, in node space before the transform.
        float h = p.size / 2;
        Vec2 corners[4] = {t.apply({p.pos.x - h, p.pos.y - h}), t.apply({p.pos.x + h, p.pos.y - h}),
                           t.apply({p.pos.x + h, p.pos.y + h}), t.apply({p.pos.x - h, p.pos.y + h})};
        renderer.drawQuad(tex.get(), corners, _uv, c);
    }
}

}  // namespace eng
