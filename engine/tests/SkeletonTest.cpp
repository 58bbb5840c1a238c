// Skeleton files and armatures on the manual frame clock: loading and caching, interpolated
// poses, movement events at exact times, speed, flipping, part visibility and bad files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/SdlRenderer.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

// A body from its own picture, an arm from a sheet; "wave" loops the arm out and back, "once"
// slides the body right and does not loop.
constexpr const char* kFigure = R"({
    "sheets": ["limbs.json"],
    "parts": [
        {"name": "body", "image": "body.png", "x": 0, "y": 0, "z": 0},
        {"name": "arm", "frame": "arm.png", "x": 10, "y": 5, "z": 1}
    ],
    "movements": [
        {"name": "wave", "duration": 1.0, "loop": true, "tracks": {
            "arm": [{"t": 0, "x": 0, "y": 0, "rotation": 0, "scale": 1, "opacity": 255},
                    {"t": 0.5, "x": 10, "y": -4, "rotation": 90, "scale": 2, "opacity": 55},
                    {"t": 1.0, "x": 0, "y": 0, "rotation": 0, "scale": 1, "opacity": 255}]}},
        {"name": "once", "duration": 0.5, "tracks": {
            "body": [{"t": 0, "x": 0}, {"t": 0.5, "x": 20}]}}
    ]
})";

// Every test starts from a reset director, empty caches and the same small figure on disk. The
// director and both caches are singletons, so whatever a test leaves in them would reach the next
// one; they are reset before and after.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        SkeletonDataCache::getInstance()->reset();
        SpriteFrameCache::getInstance()->reset();
        // Added after the reset, so that relative names such as figures/figure.json are found in
        // this fixture's own directory.
        d->getFileUtils()->addSearchPath(dir.root().string());
        // The body is red on its left half and blue on its right, so a mirror shows.
        writePng("figures/body.png", 8, 8, [](int x, int) { return x < 4 ? kRed : kBlue; });
        writePng("figures/limbs.png", 4, 2, [](int, int) { return kBlue; });
        // The one frame covers the whole 4 by 2 picture. The sheet names its image relative to
        // itself, as the figure file does with its sheet and pictures.
        writeText("figures/limbs.json", R"({"image": "limbs.png", "frames": {"arm.png": {"x":0,"y":0,"w":4,"h":2}}})");
        writeText("figures/figure.json", kFigure);
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        // The renderer goes first, so the director does not keep one that a test attached and is
        // about to release.
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->reset();
        SkeletonDataCache::getInstance()->reset();
        SpriteFrameCache::getInstance()->reset();
    }

    void writePng(const std::string& rel, int w, int h, const test::PixelFn& fn) { dir.writePng(rel, w, h, fn); }
    void writeText(const std::string& rel, const std::string& text) { dir.writeText(rel, text); }

    // Creates the figure and adds it to the running scene, which is what makes stepping the
    // director move it. A fatal assertion cannot be used in a function that returns a value, so a
    // failed load is recorded here and handed back as null; callers assert on that.
    std::shared_ptr<Armature> figure() {
        auto a = Armature::create("figures/figure.json");
        EXPECT_TRUE(a) << a.error().reason;
        if (!a) return nullptr;
        scene->addChild(*a);
        return *a;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step(kFrame);
    }

    struct Event {
        MovementEventType type;
        std::string movement;
        double at;  // frame-clock time
    };
    // Takes the armature's movement callback, replacing one set before. Each event is stamped with
    // the director's time at the moment of delivery, so a test can check when it arrived as well
    // as its order.
    void record(Armature& a) {
        a.setMovementEventCallback([this](Armature*, MovementEventType type, const std::string& name) {
            events.push_back({type, name, Director::getInstance()->getTotalTime()});
        });
    }
    size_t count(MovementEventType type) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e.type == type;
        return n;
    }

    test::TempDir dir{"eng_skeleton_"};
    std::shared_ptr<Scene> scene;
    std::vector<Event> events;
};

using ArmatureTest = SkeletonTest;

TEST_F(SkeletonTest, FileBuildsPartsAtRestAndIsReadOnce) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    // Movements keep the order of the file, which is what playByIndex counts by.
    EXPECT_EQ(a->getMovementNames(), (std::vector<std::string>{"wave", "once"}));

    auto arm = a->getBone("arm");
    auto body = a->getBone("body");
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(a->getBone("leg"), nullptr);
    // Before anything plays, a part stands at the x, y and z given for it in the file.
    EXPECT_EQ(arm->getPosition(), Vec2(10, 5));
    EXPECT_EQ(arm->getLocalZOrder(), 1);
    EXPECT_EQ(arm->getName(), "arm");
    // The arm comes from the sheet, the body from its own picture beside the file.
    EXPECT_EQ(arm->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png"));
    EXPECT_EQ(body->getContentSize(), Size(8, 8));
    // Column 6 lies in the right half of the picture, which SetUp painted blue.
    EXPECT_EQ(body->getTexture()->getPixel(6, 1), kBlue);

    auto* cache = SkeletonDataCache::getInstance();
    auto data = cache->load("figures/figure.json").valueOr(nullptr);
    // The same pointer as the armature's own data shows that this load was answered from the
    // cache.
    EXPECT_EQ(data, a->getData());
    EXPECT_EQ(cache->size(), 1u);
    cache->purge();
    // Getting a purged file gives null even though it is still on disk: get looks in the cache,
    // while load reads the file again.
    EXPECT_EQ(cache->get("figures/figure.json"), nullptr);
    auto again = cache->load("figures/figure.json");
    ASSERT_TRUE(again) << again.error().reason;
    EXPECT_NE(*again, data);
}

// ArmatureTest is another name for SkeletonTest, so these tests share its fixture and appear as a
// suite of their own.
TEST_F(ArmatureTest, PartsFollowTheirKeysLinearly) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->play("wave"));
    // Track positions are offsets from the rest position of (10, 5). Frame 6 is 0.1 s, a fifth of
    // the way to the key at 0.5 s: x is 10 + 2 = 12, y is 5 - 0.8 = 4.2, rotation is 18, scale 1.2
    // and opacity 255 - 40 = 215. Frame 45 is halfway back, so the offset is (5, -2).
    struct Case {
        int frame;  // frames since play
        Vec2 position;
        float rotation, scale;
        uint8_t opacity;
    } cases[] = {
        {6, {12, 4.2f}, 18, 1.2f, 215},
        {30, {20, 1}, 90, 2, 55},
        {45, {15, 3}, 45, 1.5f, 155},
        {81, {17, 2.2f}, 63, 1.7f, 115},  // 0.35 s into the second pass
    };
    int done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // The table counts frames from play, so each row steps just the difference from the row
        // before. Rows must therefore stay in rising order.
        frames(c.frame - done);
        done = c.frame;
        auto arm = a->getBone("arm");
        EXPECT_NEAR(arm->getPositionX(), c.position.x, 1e-3);
        EXPECT_NEAR(arm->getPositionY(), c.position.y, 1e-3);
        EXPECT_NEAR(arm->getRotation(), c.rotation, 1e-2);
        EXPECT_NEAR(arm->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(arm->getScaleY(), c.scale, 1e-4);
        // Opacity is a whole number, so one step either way is allowed for rounding.
        EXPECT_NEAR(arm->getOpacity(), c.opacity, 1);
        // A part without a track stays at rest.
        EXPECT_EQ(a->getBone("body")->getPosition(), Vec2(0, 0));
    }
}

TEST_F(SkeletonTest, KeySamplingHoldsTheEndsAndFillsOmittedFields) {
    // Fields left unset keep their defaults: rotation 0 in the first key, scale 1 and opacity 255
    // in both.
    std::vector<SkeletonKey> keys(2);
    keys[0].t = 0.2f;
    keys[0].x = 4;
    keys[1].t = 0.6f;
    keys[1].x = 8;
    keys[1].rotation = 40;
    // 0.3 s is a quarter of the way from 0.2 to 0.6, giving x = 4 + 1 = 5 and rotation 10. Times
    // before the first key or after the last hold that key's values and are not extrapolated.
    struct Case {
        float t, x, rotation;
    } cases[] = {{0, 4, 0}, {0.2f, 4, 0}, {0.3f, 5, 10}, {0.6f, 8, 40}, {1, 8, 40}};
    for (const auto& c : cases) {
        SkeletonKey k = SkeletonData::sample(keys, c.t);
        EXPECT_NEAR(k.x, c.x, 1e-5) << c.t;
        EXPECT_NEAR(k.rotation, c.rotation, 1e-4) << c.t;
        EXPECT_EQ(k.scaleX, 1) << c.t;
        EXPECT_EQ(k.opacity, 255) << c.t;
    }
}

TEST_F(ArmatureTest, CompleteFiresOnceAtDurationOverSpeed) {
    // The frame count is 0.5 s divided by the speed, times the frame rate: at speed 3 and 60
    // frames a second that is 10.
    struct Case {
        float speed;
        int fps;
        int framesToEnd;  // 0.5 s of movement
    } cases[] = {{1, 60, 30},
                 {2, 60, 15},
                 {0.5f, 60, 60},
                 {3, 60, 10},
                 // A fiftieth of a second is a hair short in float: 25 of them must still end it.
                 {1, 50, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " at " + std::to_string(c.fps) + " fps");
        // Hides the fixture's function of the same name, because the frame length here depends on
        // the row.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) Director::getInstance()->step(1.0f / c.fps);
        };
        events.clear();
        auto a = figure();
        ASSERT_NE(a, nullptr);
        record(*a);
        a->setSpeedScale(c.speed);
        // The clock runs on from row to row, so event times are measured from here.
        const double start = Director::getInstance()->getTotalTime();
        ASSERT_TRUE(a->play("once"));
        // Start is delivered inside play, before any frame has run.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, MovementEventType::Start);
        EXPECT_EQ(events[0].movement, "once");

        // Stopping one frame early proves that the movement does not end too soon; the next single
        // frame must end it.
        frames(c.framesToEnd - 1);
        EXPECT_EQ(count(MovementEventType::Complete), 0u);
        EXPECT_TRUE(a->isPlaying());
        frames(1);
        ASSERT_EQ(count(MovementEventType::Complete), 1u);
        EXPECT_EQ(events.back().movement, "once");
        EXPECT_NEAR(events.back().at - start, 0.5 / c.speed, 1e-4);
        EXPECT_FALSE(a->isPlaying());
        // The last key is reached exactly and not overshot, even when the final frame runs past
        // the end.
        EXPECT_NEAR(a->getBone("body")->getPositionX(), 20, 1e-4);

        // Well past the end, to show that the event is not repeated and the last pose stays.
        frames(90);
        EXPECT_EQ(count(MovementEventType::Complete), 1u);
        EXPECT_EQ(count(MovementEventType::LoopComplete), 0u);
        EXPECT_NEAR(a->getBone("body")->getPositionX(), 20, 1e-4);
        // Taken out of the scene so that the next row steps its own figure alone.
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, LoopCompleteFiresAtEveryPassEnd) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    record(*a);
    a->setSpeedScale(2);
    ASSERT_TRUE(a->play("wave"));
    // At speed 2 a pass of 1.0 s takes 0.5 s of clock time, so 1.6 s holds three pass ends, at
    // 0.5, 1.0 and 1.5, and a bit of a fourth pass.
    Director::getInstance()->advance(1.6);
    ASSERT_EQ(count(MovementEventType::LoopComplete), 3u);
    EXPECT_EQ(count(MovementEventType::Complete), 0u);
    std::vector<double> at;
    for (const auto& e : events)
        if (e.type == MovementEventType::LoopComplete) at.push_back(e.at);
    // Compared with the clock directly, since SetUp has reset it and play was called before the
    // first frame.
    EXPECT_NEAR(at[0], 0.5, 1e-4);
    EXPECT_NEAR(at[1], 1.0, 1e-4);
    EXPECT_NEAR(at[2], 1.5, 1e-4);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(ArmatureTest, ALongFrameReportsEveryPassUnlessAHandlerStops) {
    for (bool stopInHandler : {false, true}) {
        SCOPED_TRACE(stopInHandler ? "handler stops" : "handler only counts");
        auto a = figure();
        ASSERT_NE(a, nullptr);
        int loops = 0;
        // The handler gets the armature as an argument and may stop it from inside the event.
        a->setMovementEventCallback([&](Armature* self, MovementEventType type, const std::string&) {
            if (type != MovementEventType::LoopComplete) return;
            ++loops;
            if (stopInHandler) self->stop();
        });
        ASSERT_TRUE(a->play("wave"));
        // One frame of 2.25 s crosses two pass ends and leaves 0.25 s of the third pass. The
        // armature has to look at its state again after each event: a stop in the first one must
        // suppress the second.
        Director::getInstance()->step(2.25f);
        EXPECT_EQ(loops, stopInHandler ? 1 : 2);
        EXPECT_EQ(a->isPlaying(), !stopInHandler);
        if (!stopInHandler) {
            EXPECT_NEAR(a->getCurrentTime(), 0.25, 1e-6);
        }
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, AHandlerCanChainTheNextMovement) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    std::vector<std::string> log;
    a->setMovementEventCallback([&log](Armature* self, MovementEventType type, const std::string& name) {
        // Logged before play is called below, because play delivers its own Start event at once
        // and the log would otherwise come out in the wrong order.
        log.push_back(name + (type == MovementEventType::Start      ? ":start"
                              : type == MovementEventType::Complete ? ":complete"
                                                                    : ":loop"));
        // The handler starts another movement while the armature is still inside its own update.
        // The new movement must survive the rest of that update.
        if (type == MovementEventType::LoopComplete) self->play("once");
        if (type == MovementEventType::Complete) self->play("wave");
    });
    ASSERT_TRUE(a->play("wave"));
    frames(60);  // wave ends its pass, once starts from 0
    EXPECT_EQ(a->getCurrentMovementName(), "once");
    // The new movement starts at its own beginning and does not take over the time of the one that
    // ended.
    EXPECT_NEAR(a->getCurrentTime(), 0, 1e-6);
    EXPECT_EQ(a->getBone("body")->getPositionX(), 0);
    // Thirty frames are the 0.5 s of the second movement. Its Complete event starts the first one
    // again in that same frame, which is why the log ends with a start.
    frames(30);
    EXPECT_EQ(a->getCurrentMovementName(), "wave");
    EXPECT_EQ(log, (std::vector<std::string>{"wave:start", "wave:loop", "once:start", "once:complete", "wave:start"}));
}

TEST_F(ArmatureTest, UnknownMovementsChangeNothing) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    record(*a);
    // Refused while nothing has played yet: no state changes and no event is sent.
    EXPECT_FALSE(a->play("wave2"));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->getCurrentMovementName(), "");
    ASSERT_TRUE(a->play("wave"));
    frames(15);
    // The file has two movements, so 0 and 1 are the valid indices; 2 is the first one past the
    // end.
    for (int index : {-1, 2, 99}) EXPECT_FALSE(a->playByIndex(index)) << index;
    EXPECT_FALSE(a->play(""));
    EXPECT_EQ(a->getCurrentMovementName(), "wave");
    // Fifteen frames of 1/60 s. A refused request must neither restart nor stop the movement that
    // is running.
    EXPECT_NEAR(a->getCurrentTime(), 0.25, 1e-5);
    // The one event is the Start of the accepted play; the refused calls before and after it sent
    // none.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(a->playByIndex(1));
    EXPECT_EQ(a->getCurrentMovementName(), "once");
}

TEST_F(ArmatureTest, StopHoldsThePose) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    record(*a);
    ASSERT_TRUE(a->play("wave"));
    frames(15);
    a->stop();
    // A copy of the position at the moment of stopping, so later movement would show up as a
    // difference.
    Vec2 held = a->getBone("arm")->getPosition();
    frames(120);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->getBone("arm")->getPosition(), held);
    EXPECT_EQ(events.size(), 1u);  // only the start
}

TEST_F(ArmatureTest, FlippingMirrorsTheFigureAboutItsOrigin) {
    constexpr int kSide = 64;
    Director* d = Director::getInstance();
    // TearDown takes the renderer off the director again, also when an assertion ends the test
    // early.
    auto renderer = attachOffscreenRenderer(kSide, kSide);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();

    auto a = figure();
    ASSERT_NE(a, nullptr);
    a->setPosition(32, 32);
    auto arm = a->getBone("arm");
    auto body = a->getBone("body");
    // A bone's position is relative to its parent, so the conversion goes through the parent. That
    // is where mirroring the figure shows.
    auto worldX = [](const std::shared_ptr<Sprite>& s) {
        return s->getParent()->convertToWorldSpace(s->getPosition()).x;
    };
    // Pixel row of the body's centre (design y 32).
    auto px = [&](int x) { return renderer->readPixel(x, 31); };

    // The origin at 32 plus the arm's rest offset of 10.
    EXPECT_NEAR(worldX(arm), 42, 1e-4);
    d->drawScene();
    // The body is 8 pixels wide and centred on 32, so it covers 28 to 36: column 29 is in its left
    // half and column 34 in its right.
    EXPECT_EQ(px(29), kRed);  // left half of the body, left of the origin
    EXPECT_EQ(px(34), kBlue);

    a->setFlippedX(true);
    EXPECT_TRUE(a->isFlippedX());
    // Mirrored about the origin: 32 - 10 = 22. The height stays at 32 + 5 = 37. No frame is
    // stepped in between, so the flip takes effect at once.
    EXPECT_NEAR(worldX(arm), 22, 1e-4);
    EXPECT_NEAR(a->getBone("arm")->getParent()->convertToWorldSpace(arm->getPosition()).y, 37, 1e-4);
    // Pixels come from the last drawn picture, so the scene is drawn again before reading them.
    d->drawScene();
    EXPECT_EQ(px(29), kBlue);
    EXPECT_EQ(px(34), kRed);

    a->setFlippedX(false);
    EXPECT_NEAR(worldX(arm), 42, 1e-4);
    EXPECT_NEAR(worldX(body), 32, 1e-4);
}

TEST_F(ArmatureTest, PartVisibilityIsTheCallersAlone) {
    auto a = figure();
    ASSERT_NE(a, nullptr);
    // The result tells whether a part of that name exists; an unknown name gives false.
    EXPECT_TRUE(a->setBoneVisible("arm", false));
    EXPECT_FALSE(a->setBoneVisible("tail", false));
    EXPECT_FALSE(a->getBone("arm")->isVisible());
    EXPECT_TRUE(a->getBone("body")->isVisible());
    ASSERT_TRUE(a->play("wave"));
    // Seventy frames cross the end of a pass at frame 60. The arm has a track in this movement,
    // and neither its keys nor the loop may show it again.
    frames(70);
    EXPECT_FALSE(a->getBone("arm")->isVisible());
    EXPECT_TRUE(a->setBoneVisible("arm", true));
    EXPECT_TRUE(a->getBone("arm")->isVisible());
}

TEST_F(SkeletonTest, BadFilesAreRefusedWithTheReason) {
    const std::string part = R"({"name": "body", "image": "body.png"})";
    // Wraps the given movements around one valid part, so that the movement is what the file is
    // refused for.
    auto withMovement = [&](const std::string& movement) {
        return "{\"parts\": [" + part + "], \"movements\": [" + movement + "]}";
    };
    // mentions is a piece of text that the error must contain, so the reason has to point at the
    // faulty field, name or value and not just say that loading failed.
    struct Case {
        std::string json;
        const char* mentions;
    } cases[] = {
        {"{\"movements\": []}", "parts"},
        {R"({"parts": [{"image": "body.png"}]})", "name"},
        {"{\"parts\": [" + part + ", " + part + "]}", "twice"},
        {R"({"parts": [{"name": "a", "image": "body.png", "frame": "arm.png"}]})", "exactly one"},
        {R"({"parts": [{"name": "a", "image": "nowhere.png"}]})", "nowhere.png"},
        {R"({"parts": [{"name": "a", "frame": "no_frame.png"}]})", "no_frame.png"},
        {R"({"parts": [{"name": "a", "image": "body.png", "x": "1"}]})", "\"x\""},
        {withMovement(R"({"name": "m", "duration": 0})"), "duration"},
        {withMovement(R"({"name": "m"})"), "duration"},
        {withMovement(R"({"name": "m", "duration": 1, "loop": "yes"})"), "loop"},
        {withMovement(R"({"name": "m", "duration": 1, "tracks": {"leg": [{"t": 0}]}})"), "leg"},
        {withMovement(R"({"name": "m", "duration": 1, "tracks": {"body": [{"t": 1.5}]}})"), "1.5"},
        {withMovement(R"({"name": "m", "duration": 1, "tracks": {"body": [{"x": 1}]}})"), "\"t\""},
        {withMovement(R"({"name": "m", "duration": 1, "tracks": {"body": [{"t": 0, "rotation": "90"}]}})"), "rotation"},
        {withMovement(R"({"name": "m", "duration": 1}, {"name": "m", "duration": 2})"), "twice"},
        {"{\"parts\": [" + part + "], \"sheets\": [\"absent.json\"]}", "absent.json"},
        {"{\"parts\": ", "JSON"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new name each time: the cache keeps what it read.
        std::string file = "figures/bad" + std::to_string(n++) + ".json";
        writeText(file, c.json);
        auto a = Armature::create(file);
        // Fatal, because the error may be read only when creation has failed.
        ASSERT_FALSE(a);
        const std::string& error = a.error().reason;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The reason also names the file, so a failure can be traced when many are loaded.
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
    // A refused file leaves no entry behind in the skeleton cache.
    EXPECT_EQ(SkeletonDataCache::getInstance()->size(), 0u);
    // A file that does not exist is reported in the same way as a bad one: an error with its name,
    // and no armature.
    auto absent = Armature::create("figures/absent.json");
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().reason.find("absent.json"), std::string::npos) << absent.error().reason;
}

}  // namespace
