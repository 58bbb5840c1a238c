// Particle systems on the manual frame clock: emission counts, lifetimes, stopping, removal when
// finished, seeded determinism, motion, drawing and the JSON description.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ParticleSystem.h"
#include "eng/SdlRenderer.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;
namespace fs = std::filesystem;

namespace {

// One step of the manual clock. Tests count in frames rather than wall time, so 60 frames are one
// second of simulation however fast the test runs.
constexpr float kFrame = 1.0f / 60.0f;

class ParticleTest : public test::SceneFixture {
protected:
    // Steps the shared Director, so whatever is in the running scene advances together, not just
    // the system a test last added. A count of 0 does nothing, which the one-frame life case
    // relies on.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step(kFrame);
    }
    // Seeds before the first step, so each draw made while emitting is repeatable. The scene holds
    // a reference from here on. Loops that call this per case must therefore take the system out
    // again, or it keeps being stepped alongside the next one.
    std::shared_ptr<ParticleSystem> add(const ParticleConfig& c) {
        auto p = ParticleSystem::create(c);
        p->setSeed(7);
        scene->addChild(p);
        return p;
    }
    // Lives long enough that nothing dies in these tests.
    static ParticleConfig longLived(float rate) {
        ParticleConfig c;
        c.emissionRate = rate;
        // Far above what these tests emit: the fastest run, 1000 a second for 45 frames, reaches
        // 750. A test about the cap lowers this itself.
        c.maxParticles = 10000;
        c.life = 100;
        return c;
    }
};

TEST_F(ParticleTest, CountFollowsTheEmissionRate) {
    // Most of these rates do not give a whole number per frame. At 10 a second a frame earns 1/6
    // of a particle, so an emitter that dropped the remainder each frame would make none. At 1000
    // it earns 16.67.
    struct Case {
        float rate;
        int frameCount;
    } cases[] = {{10, 60}, {30, 30}, {7, 120}, {60, 1}, {1000, 45}, {0.5f, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " for " + std::to_string(c.frameCount) + " frames");
        auto p = add(longLived(c.rate));
        frames(c.frameCount);
        // The count is whole while the expected value may not be: 0.5 a second over 180 frames
        // gives 1.5, so 1 and 2 both pass. The tolerance also absorbs float drift in the summed
        // frame times.
        EXPECT_NEAR(double(p->getParticleCount()), c.rate * c.frameCount * kFrame, 1.0);
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, MaxParticlesCapsTheCountWithoutSavingUpABurst) {
    ParticleConfig c = longLived(60);  // one a frame
    c.maxParticles = 5;
    auto p = add(c);
    // Uncapped, these frames would make 60 particles, so 55 births fall while the system is full.
    frames(60);
    EXPECT_EQ(p->getParticleCount(), 5u);
    // Time spent full is not owed later: with room again, the next frame makes one frame's worth.
    p->config().maxParticles = 100;
    // If the blocked births had been saved up, this frame would release them together and the
    // count would jump far beyond 6.
    frames(1);
    EXPECT_EQ(p->getParticleCount(), 6u);
}

TEST_F(ParticleTest, AParticleDiesWhenItsLifeIsOver) {
    // 0.1 s is six frames whose float deltas sum to a hair less than the life.
    for (int lifeFrames : {30, 6, 1}) {
        SCOPED_TRACE(std::to_string(lifeFrames) + " frames of life");
        ParticleConfig c;
        // 60 a second for 1/60 s comes to one particle. Several tests below use the same pair of
        // settings to follow a single particle.
        c.emissionRate = 60;
        c.duration = kFrame;  // exactly one particle, born in the first frame
        c.life = lifeFrames / 60.0f;
        auto p = add(c);
        // The birth frame uses up the whole duration, so the system is inactive straight away
        // although its particle is still alive.
        frames(1);
        ASSERT_EQ(p->getParticleCount(), 1u);
        EXPECT_FALSE(p->isActive());
        // Life is counted from the frame after birth. With a life of 6 frames the particle is
        // there after frames 1 to 6 and gone after frame 7. For a life of one frame this steps
        // zero times, and the next step alone must remove it.
        frames(lifeFrames - 1);
        EXPECT_EQ(p->getParticleCount(), 1u);
        frames(1);
        EXPECT_EQ(p->getParticleCount(), 0u);
        p->removeFromParent();
    }
}

// Over two seconds, four lifetimes pass, so births and deaths have long balanced at 20 * 0.5 = 10
// living particles. The cap of 1000 plays no part.
TEST_F(ParticleTest, SteadyStateHoldsRateTimesLife) {
    ParticleConfig c;
    c.emissionRate = 20;
    c.maxParticles = 1000;
    c.life = 0.5f;
    auto p = add(c);
    frames(120);
    EXPECT_NEAR(double(p->getParticleCount()), 10.0, 1.0);
}

TEST_F(ParticleTest, StopEndsEmissionAndResetStartsAgain) {
    auto p = add(longLived(20));
    frames(30);
    size_t before = p->getParticleCount();
    EXPECT_NEAR(double(before), 10.0, 1.0);

    // Stopping ends births but leaves living particles alone. With a life of 100 s none die in the
    // following second, so the count has to stay exactly the same.
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    frames(60);
    EXPECT_EQ(p->getParticleCount(), before);

    // A reset clears the old particles at once, before another frame runs, and switches emission
    // back on. The next 30 frames then count up from zero to about 10 again.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    frames(30);
    EXPECT_NEAR(double(p->getParticleCount()), 10.0, 1.0);
}

TEST_F(ParticleTest, DurationEndsEmissionAfterExactlyRateTimesDuration) {
    // 65/128 s ends 0.0078 s into frame 31; that frame emits only for its share.
    ParticleConfig c = longLived(128);
    // 65/128 and the rate of 128 are exact in binary, so rate times duration is exactly 65. The
    // first 30 frames cover 0.5 s and 64 particles. The remaining 1/128 s is worth one more,
    // whereas a full 31st frame would earn 2.13.
    c.duration = 65.0f / 128.0f;
    auto p = add(c);
    frames(30);
    EXPECT_TRUE(p->isActive());
    frames(1);
    EXPECT_FALSE(p->isActive());
    // Another second shows that nothing is emitted late. The particles live 100 s, so the count is
    // also the total ever made.
    frames(60);
    EXPECT_EQ(p->getParticleCount(), 65u);
}

TEST_F(ParticleTest, AutoRemoveTakesTheFinishedSystemOutOfItsParent) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        ParticleConfig c;
        c.emissionRate = 20;
        c.duration = 0.25f;
        c.life = 0.5f;
        auto p = add(c);
        p->setAutoRemoveOnFinish(autoRemove);
        // This is 0.5 s in: emission ended at 0.25 s after about 5 particles. An inactive system
        // with living particles must stay in the scene even with auto-remove on, otherwise they
        // would vanish mid-flight.
        frames(30);  // stopped emitting, particles still alive
        EXPECT_FALSE(p->isActive());
        EXPECT_GT(p->getParticleCount(), 0u);
        EXPECT_EQ(p->getParent(), scene.get());
        // Frame 46 is at 0.767 s, just past the last death. The local pointer keeps the system
        // alive after the scene lets go of it, so it can still be queried.
        frames(16);  // the last particle, born at 0.25 s, dies at 0.75 s
        EXPECT_EQ(p->getParticleCount(), 0u);
        EXPECT_EQ(p->getParent(), autoRemove ? nullptr : scene.get());
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, ASeedFixesEveryParticle) {
    ParticleConfig c = longLived(30);
    c.posVar = Vec2(20, 10);
    c.speed = 50;
    c.speedVar = 20;
    c.angleVar = 180;
    c.lifeVar = 5;
    c.startSizeVar = 4;
    c.startColorVar = Color4B(50, 50, 50, 0);
    // Builds the systems without add(), which would give them all the same seed.
    auto make = [&](uint64_t seed) {
        auto p = ParticleSystem::create(c);
        p->setSeed(seed);
        scene->addChild(p);
        return p;
    };
    // All three share one config and one clock, so they emit in step: 40 frames at 30 a second
    // make about 20 particles each. Lives are at least 95 s, so none die and index i means the
    // same birth in each system. The loop below depends on that when it indexes other by the count
    // of a.
    auto a = make(11), b = make(11), other = make(12);
    frames(40);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 3u);
    bool differsFromOther = false, variesWithin = false;
    for (size_t i = 0; i < a->getParticleCount(); ++i) {
        const auto& pa = a->getParticles()[i];
        const auto& pb = b->getParticles()[i];
        // Compared exactly, without a tolerance: the same seed and the same steps must lead to the
        // same floats.
        EXPECT_EQ(pa.pos, pb.pos) << i;
        EXPECT_EQ(pa.velocity, pb.velocity) << i;
        EXPECT_EQ(pa.size, pb.size) << i;
        EXPECT_EQ(pa.timeToLive, pb.timeToLive) << i;
        // One differing position is enough, since two seeds may by chance agree on a single
        // particle.
        differsFromOther = differsFromOther || !(pa.pos == other->getParticles()[i].pos);
        variesWithin = variesWithin || !(pa.pos == a->getParticles()[0].pos);
    }
    EXPECT_TRUE(differsFromOther);
    EXPECT_TRUE(variesWithin);

    // Setting the seed again replays the stream.
    a->setSeed(11);
    a->resetSystem();
    b->setSeed(11);
    b->resetSystem();
    frames(10);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    for (size_t i = 0; i < a->getParticleCount(); ++i) EXPECT_EQ(a->getParticles()[i].pos, b->getParticles()[i].pos);
}

TEST_F(ParticleTest, VariancesStayWithinTheirRanges) {
    ParticleConfig c = longLived(600);
    c.posVar = Vec2(20, 10);
    c.life = 50;
    c.lifeVar = 10;
    c.startSize = 10;
    c.startSizeVar = 4;
    c.startColor = Color4B(100, 100, 100, 255);
    c.startColorVar = Color4B(30, 0, 0, 0);
    auto p = add(c);
    frames(1);
    // 600 a second gives 10 particles in one frame. One fewer is accepted because the float
    // product may round down.
    ASSERT_GE(p->getParticleCount(), 9u);
    // Starting beyond the reachable range on both sides makes the first particle set both bounds.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& q : p->getParticles()) {
        EXPECT_LE(std::fabs(q.pos.x), 20.0f);
        EXPECT_LE(std::fabs(q.pos.y), 10.0f);
        // Life is drawn from 50 - 10 to 50 + 10 and then counts down, so the lower bound leaves
        // room for time already spent.
        EXPECT_GE(q.timeToLive, 40.0f - 1);
        EXPECT_LE(q.timeToLive, 60.0f);
        EXPECT_GE(q.size, 6.0f);
        EXPECT_LE(q.size, 14.0f);
        EXPECT_GE(q.color[0], 70.0f);
        EXPECT_LE(q.color[0], 130.0f);
        // Green has no variance, so it must be exactly the start value, while red may lie between
        // 70 and 130.
        EXPECT_EQ(q.color[1], 100.0f);
        minX = std::min(minX, q.pos.x);
        maxX = std::max(maxX, q.pos.x);
    }
    // Spread both ways, not just one side.
    EXPECT_LT(minX, 0.0f);
    // add() fixes the seed, so this outcome does not change from run to run.
    EXPECT_GT(maxX, 0.0f);
}

TEST_F(ParticleTest, ParticlesTravelAlongTheirAngleUnderGravity) {
    // Angles are in degrees, counterclockwise from the positive x axis, with y up: 90 flies
    // upwards. The last case fires sideways under a downward pull, to show that gravity leaves x
    // alone.
    struct Case {
        float angle;
        Vec2 gravity;
        Vec2 direction;
    } cases[] = {
        {0, {0, 0}, {1, 0}},    {90, {0, 0}, {0, 1}},  {180, {0, 0}, {-1, 0}},
        {270, {0, 0}, {0, -1}}, {0, {0, -60}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ", gravity y " + std::to_string(c.gravity.y));
        ParticleConfig cfg;
        cfg.emissionRate = 60;
        cfg.duration = kFrame;
        cfg.life = 10;
        cfg.speed = 100;
        cfg.angle = c.angle;
        cfg.gravity = c.gravity;
        auto p = add(cfg);
        frames(1);
        ASSERT_EQ(p->getParticleCount(), 1u);
        // The particle is expected to sit on the emitter at the end of its birth frame, so these
        // 60 steps alone carry it 100 units at speed 100. With gravity -60 the expected y is -30 *
        // 61/60 = -30.5, as velocity changes before position in each step.
        frames(60);  // one second of flight
        Vec2 pos = p->getParticles()[0].pos;
        EXPECT_NEAR(pos.x, c.direction.x * 100, 0.01);
        // Stepped per frame, a second under gravity g falls g/2 * (1 + 1/60).
        EXPECT_NEAR(pos.y, c.direction.y * 100 + c.gravity.y / 2 * (1 + kFrame), 0.01);
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, ColourAndSizeMoveTowardsTheirEndValues) {
    ParticleConfig c;
    c.emissionRate = 60;
    c.duration = kFrame;
    c.life = 1;
    c.startSize = 10;
    c.endSize = 30;
    c.startColor = Color4B(255, 0, 100, 255);
    c.endColor = Color4B(55, 200, 100, 0);
    auto p = add(c);
    // Birth gets a step of its own because ageing starts with the next frame; the following 30
    // frames are then exactly half of the one-second life.
    frames(1);
    frames(30);  // half its life
    ASSERT_EQ(p->getParticleCount(), 1u);
    const auto& q = p->getParticles()[0];
    EXPECT_NEAR(q.size, 20, 0.01);
    // Halfway from 255 to 55 is 155. Channels are held as floats, so alpha can stand at 127.5
    // instead of snapping to a whole byte.
    EXPECT_NEAR(q.color[0], 155, 0.1);
    EXPECT_NEAR(q.color[1], 100, 0.1);
    EXPECT_NEAR(q.color[2], 100, 0.1);
    EXPECT_NEAR(q.color[3], 127.5, 0.1);
}

TEST_F(ParticleTest, ParticlesDrawAsTintedQuadsAroundTheEmitter) {
    constexpr int kSide = 100;
    Director* d = Director::getInstance();
    auto renderer = attachOffscreenRenderer(kSide, kSide);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();

    // White takes on the tint unchanged, so the low green value read back below shows that the
    // particle's colour was applied.
    auto whiteTexture = Texture::createFromSurface(makeSolidSurface(4, 4, Color4B(255, 255, 255, 255)));

    for (bool customTexture : {true, false}) {
        SCOPED_TRACE(customTexture ? "solid texture" : "default dot");
        ParticleConfig c;
        c.emissionRate = 60;
        c.duration = kFrame;
        c.life = 10;
        c.startSize = 20;
        // Equal start and end colours keep the tint constant over the particle's life, so its age
        // at drawing time does not matter.
        c.startColor = c.endColor = Color4B(255, 0, 0, 255);
        auto p = add(c);
        if (customTexture) p->setTexture(whiteTexture);
        p->setPosition(30, 70);  // design space, y up: pixel row 30
        // A particle has to be born before there is something to draw. Its quad is 20 wide and
        // centred on the emitter, covering columns 20 to 40: column 38 is inside and 45 is clear
        // of it.
        frames(1);
        ASSERT_EQ(p->getParticleCount(), 1u);
        d->drawScene();
        Color4B centre = renderer->readPixel(30, 30);
        EXPECT_GT(centre.r, 200);
        EXPECT_LT(centre.g, 20);
        Color4B edge = renderer->readPixel(38, 30);  // inside the quad, near its side
        if (customTexture) {
            EXPECT_GT(edge.r, 200);
        } else {
            EXPECT_LT(edge.r, centre.r / 2);  // the dot fades out towards its rim
        }
        Color4B outside = renderer->readPixel(45, 30);
        EXPECT_LT(outside.r, 10);
        p->removeFromParent();
    }
}

TEST_F(ParticleTest, FileDescribesTheSystem) {
    test::TempDir dir("eng_particle_");
    Director::getInstance()->getFileUtils()->addSearchPath(dir.path(""));
    fs::create_directories(dir.root() / "fx");
    // The picture must exist before the system is created, because a texture that cannot be found
    // makes loading fail.
    ASSERT_TRUE(savePng(makeSolidSurface(3, 3, Color4B(0, 128, 255, 255)), dir.path("fx/spark.png")));
    // The plain numbers all differ, so two keys read into each other's fields would show. The
    // fractions, such as 0.25 and 2.5, are exact in binary and can be compared without a
    // tolerance.
    dir.writeText("fx/sparks.json", R"({
        "texture": "spark.png", "maxParticles": 50, "emissionRate": 25, "duration": 2.5,
        "life": 1.5, "lifeVar": 0.25, "startSize": 12, "startSizeVar": 2, "endSize": 3, "endSizeVar": 1,
        "speed": 80, "speedVar": 10, "angle": 45, "angleVar": 15, "gravity": [0, -30],
        "startColor": [255, 200, 0, 255], "startColorVar": [0, 20, 0, 0],
        "endColor": [255, 0, 0, 0], "endColorVar": [0, 0, 0, 0], "posVar": [4, 2], "autoRemove": true })");

    auto loaded = ParticleSystem::createWithFile("fx/sparks.json");
    ASSERT_TRUE(loaded) << loaded.error().reason;
    auto p = *loaded;
    const ParticleConfig& c = p->getConfig();
    EXPECT_EQ(c.maxParticles, 50);
    EXPECT_EQ(c.emissionRate, 25);
    EXPECT_EQ(c.duration, 2.5f);
    EXPECT_EQ(c.life, 1.5f);
    EXPECT_EQ(c.lifeVar, 0.25f);
    EXPECT_EQ(c.startSize, 12);
    EXPECT_EQ(c.startSizeVar, 2);
    EXPECT_EQ(c.endSize, 3);
    EXPECT_EQ(c.endSizeVar, 1);
    EXPECT_EQ(c.speed, 80);
    EXPECT_EQ(c.speedVar, 10);
    EXPECT_EQ(c.angle, 45);
    EXPECT_EQ(c.angleVar, 15);
    EXPECT_EQ(c.gravity, Vec2(0, -30));
    EXPECT_EQ(c.startColor, Color4B(255, 200, 0, 255));
    EXPECT_EQ(c.startColorVar, Color4B(0, 20, 0, 0));
    EXPECT_EQ(c.endColor, Color4B(255, 0, 0, 0));
    EXPECT_EQ(c.posVar, Vec2(4, 2));
    EXPECT_TRUE(p->isAutoRemoveOnFinish());
    // The texture is found beside the file, not at the search root.
    EXPECT_EQ(p->getTexture()->getPixel(1, 1), Color4B(0, 128, 255, 255));

    // An empty object is a valid description: keys left out keep the defaults of ParticleConfig.
    auto plainLoaded = ParticleSystem::createWithJson("{}", "");
    ASSERT_TRUE(plainLoaded) << plainLoaded.error().reason;
    auto plain = *plainLoaded;
    // Compares the pointers: the system uses the one default texture, not an equal copy.
    EXPECT_EQ(plain->getTexture(), ParticleSystem::getDefaultTexture());
    EXPECT_EQ(plain->getConfig().emissionRate, ParticleConfig{}.emissionRate);
}

TEST_F(ParticleTest, BadFilesAreRefusedWithTheReason) {
    test::TempDir dir("eng_particle_");
    Director::getInstance()->getFileUtils()->addSearchPath(dir.path(""));
    // Covers wrong types, a fraction for a whole number, short arrays, a channel above 255, a
    // negative life, missing pictures, an array at the top level and cut-off text. The second
    // field is what the message must name.
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"emissionRate": "fast"})", "emissionRate"},
        {R"({"maxParticles": 2.5})", "maxParticles"},
        {R"({"gravity": [0]})", "gravity"},
        {R"({"startColor": [255, 0, 0]})", "startColor"},
        {R"({"endColor": [300, 0, 0, 0]})", "endColor"},
        {R"({"autoRemove": 1})", "autoRemove"},
        {R"({"life": -1})", "life"},
        {R"({"texture": "nowhere.png"})", "nowhere.png"},
        {R"({"frame": "no_such_frame.png"})", "no_such_frame.png"},
        {R"([1, 2])", "JSON"},
        {R"({"life": )", "JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        dir.writeText("fx/bad.json", c.json);
        // Each pass rewrites the same path, so what the file utilities remember from the previous
        // pass is cleared before loading.
        Director::getInstance()->getFileUtils()->purgeCachedEntries();
        auto p = ParticleSystem::createWithFile("fx/bad.json");
        ASSERT_FALSE(p);
        const std::string& error = p.error().reason;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The reason names the file as well as the key, so a bad description can be found among
        // many.
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
    auto absent = ParticleSystem::createWithFile("fx/absent.json");
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().reason.find("absent.json"), std::string::npos) << absent.error().reason;
}

}  // namespace
