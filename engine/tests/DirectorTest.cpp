/*
 * Checks how the director maps a frame onto the design area, switches scenes, counts time and
 * gives up its state on reset or purge. Scene tests use Watched scenes, whose child moves one
 * point and gets one timer call in a 60th of a second, so position and call count both tell how
 * many frames a scene has run. Replace, push and pop take effect in the next step, while
 * removeAllScenes and a runWithScene with no scene running act at once. The director is shared, so
 * the table tests that change it reset it before each case.
 */
#include "eng/Action.h"
#include "eng/Actions.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/ui/LayoutReader.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace eng;
using eng::test::near;

namespace {

constexpr float kFrame = 1.0f / 60;

const char* policyName(ResolutionPolicy p) { return p == ResolutionPolicy::ShowAll ? "ShowAll" : "FixedWidth"; }

class DirectorTest : public test::FreshDirectorFixture {
protected:
    // A scene whose lifecycle events are logged, with one child that moves 60 points a second and
    // counts its timer calls.
    struct Watched {
        std::shared_ptr<Scene> scene;
        std::shared_ptr<Node> child;
        std::vector<std::string> events;
        int timerCalls = 0;
    };
    // The callbacks hold a raw pointer because a shared one would form a cycle: the Watched owns
    // the scene, and the scene holds the callbacks. The pointer stays valid as long as keep holds
    // the Watched.
    std::shared_ptr<Watched> watched() {
        auto w = std::make_shared<Watched>();
        w->scene = Scene::create();
        Watched* raw = w.get();
        w->scene->addNodeEventListener([raw](NodeEvent e) {
            raw->events.push_back(e == NodeEvent::Enter ? "Enter" : e == NodeEvent::Exit ? "Exit" : "Cleanup");
        });
        w->child = Node::create();
        w->scene->addChild(w->child);
        // 600 points in 10 seconds is 1 point per frame of 1/60 s, and the timer with interval 0
        // fires once a frame. After 15 frames the child is at x 15 with 15 calls.
        w->child->runAction(MoveBy::create(10, {600, 0}));
        w->child->schedule([raw](float) { ++raw->timerCalls; }, 0);
        keep.push_back(w);
        return w;
    }

    // Outlive TearDown's reset, whose exit and clean-up events the listeners record.
    std::vector<std::shared_ptr<Watched>> keep;
};

using Events = std::vector<std::string>;

// ---- resolution ----------------------------------------------------------------------------------

TEST_F(DirectorTest, PolicyForFrameFollowsTheRatioOfTheSides) {
    struct Case {
        Size frame;
        ResolutionPolicy policy;
    };
    // The longer side over the shorter decides, whichever way the frame is turned: 1500/1000 is
    // 1.5 and gives FixedWidth, 1500/1001 is about 1.4985 and gives ShowAll.
    const Case cases[] = {
        {{1080, 1920}, ResolutionPolicy::FixedWidth},  // 9:16
        {{1536, 2048}, ResolutionPolicy::ShowAll},     // 3:4
        {{1000, 1500}, ResolutionPolicy::FixedWidth},  // exactly 1.5
        {{1001, 1500}, ResolutionPolicy::ShowAll},     // just under 1.5
        {{2048, 1536}, ResolutionPolicy::ShowAll},     // 4:3 landscape
        {{1920, 1080}, ResolutionPolicy::FixedWidth},  // 16:9 landscape
        {{750, 1334}, ResolutionPolicy::FixedWidth},   // the design itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height));
        EXPECT_STREQ(policyName(Director::policyForFrame(c.frame)), policyName(c.policy));
    }
}

// ShowAll scales by the smaller of width/750 and height/1334 and centres the design area, leaving
// bars. FixedWidth scales by width/750 and lets the visible height follow: 1080/750 = 1.44, so
// 1920 pixels show 1333.33 points.
TEST_F(DirectorTest, DesignResolutionMapsTheFrame) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        float scale;
        Size visible;
        Rect viewport;     // pixels from the bottom left
        Vec2 topLeft;      // design point of frame pixel (0, 0)
        Vec2 bottomRight;  // design point of frame pixel (width, height)
    };
    // For 1536 by 2048 the height gives 1.5352 and the width 2.048, so the height binds. The
    // design is then 1151.4 pixels wide and leaves 192.3 on either side, which is 125.25 points;
    // hence the left edge is design x -125.25 and the right edge 750 + 125.25.
    const float s34 = 2048.0f / 1334;  // 3:4 portrait, height-bound
    const float s43 = 1536.0f / 1334;  // 4:3 landscape, height-bound
    const Case cases[] = {
        {"ShowAll 3:4 pillarboxes",
         {1536, 2048},
         ResolutionPolicy::ShowAll,
         s34,
         {750, 1334},
         {(1536 - 750 * s34) / 2, 0, 750 * s34, 2048},
         {-125.25f, 1334},
         {875.25f, 0}},
        {"ShowAll 4:3 landscape pillarboxes",
         {2048, 1536},
         ResolutionPolicy::ShowAll,
         s43,
         {750, 1334},
         {(2048 - 750 * s43) / 2, 0, 750 * s43, 1536},
         {-514.33333f, 1334},
         {1264.33333f, 0}},
        {"ShowAll tall frame letterboxes",
         {750, 2000},
         ResolutionPolicy::ShowAll,
         1,
         {750, 1334},
         {0, 333, 750, 1334},
         {0, 1667},
         {750, -333}},
        {"ShowAll exact double",
         {1500, 2668},
         ResolutionPolicy::ShowAll,
         2,
         {750, 1334},
         {0, 0, 1500, 2668},
         {0, 1334},
         {750, 0}},
        {"FixedWidth 9:16",
         {1080, 1920},
         ResolutionPolicy::FixedWidth,
         1.44f,
         {750, 1920 / 1.44f},
         {0, 0, 1080, 1920},
         {0, 1920 / 1.44f},
         {750, 0}},
        {"FixedWidth 2:3",
         {1000, 1500},
         ResolutionPolicy::FixedWidth,
         1000.0f / 750,
         {750, 1125},
         {0, 0, 1000, 1500},
         {0, 1125},
         {750, 0}},
        {"FixedWidth tall phone",
         {1170, 2532},
         ResolutionPolicy::FixedWidth,
         1.56f,
         {750, 2532 / 1.56f},
         {0, 0, 1170, 2532},
         {0, 2532 / 1.56f},
         {750, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case must not inherit the frame or policy of the one before. The scene runs before the
        // sizes are set, so the content size check below proves that a running scene is resized.
        dir->reset();
        auto scene = Scene::create();
        dir->runWithScene(scene);
        dir->setFrameSize(c.frame);
        dir->setDesignResolutionSize(Director::kDesignSize, c.policy);

        EXPECT_NEAR(dir->getScaleX(), c.scale, 1e-5);
        EXPECT_NEAR(dir->getScaleY(), c.scale, 1e-5);
        EXPECT_TRUE(near(dir->getVisibleSize(), c.visible));
        EXPECT_TRUE(near(dir->getWinSize(), c.visible));
        EXPECT_TRUE(near(scene->getContentSize(), c.visible)) << "the running scene covers the visible area";
        EXPECT_TRUE(near(dir->getViewport(), c.viewport));
        EXPECT_TRUE(near(dir->convertFrameToDesign({0, 0}), c.topLeft));
        EXPECT_TRUE(near(dir->convertFrameToDesign({c.frame.width, c.frame.height}), c.bottomRight));

        // The drawing transform is the inverse: the design origin lands on the viewport's bottom left.
        AffineTransform toFrame = dir->getDesignToFrameTransform();
        // Frame pixels count y from the top while the viewport counts from the bottom, so the
        // viewport's bottom edge is at height - minY: 2000 - 333 = 1667 for the letterboxed case.
        EXPECT_TRUE(near(toFrame.apply({0, 0}), {c.viewport.getMinX(), c.frame.height - c.viewport.getMinY()}));
        // Going to design points and back has to give the same pixel, also for corners that lie in
        // the bars. The tolerance allows for float rounding at coordinates in the thousands.
        for (Vec2 px : {Vec2(0, 0), Vec2(c.frame.width, c.frame.height), Vec2(c.frame.width / 3, c.frame.height / 7)})
            EXPECT_TRUE(near(toFrame.apply(dir->convertFrameToDesign(px)), px, 1e-2f));
    }
}

// ---- scenes --------------------------------------------------------------------------------------

TEST_F(DirectorTest, RunWithSceneRunsAtOnce) {
    auto w = watched();
    dir->runWithScene(w->scene);
    EXPECT_EQ(dir->getRunningScene(), w->scene);
    EXPECT_TRUE(w->scene->isRunning());
    EXPECT_TRUE(w->child->isRunning());
    EXPECT_EQ(w->events, Events{"Enter"});
    dir->step(kFrame);
    EXPECT_NEAR(w->child->getPositionX(), 1, 1e-3);
    EXPECT_EQ(w->timerCalls, 1);
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheNextStepAndCleansUpTheOld) {
    auto old = watched(), next = watched();
    dir->runWithScene(old->scene);
    dir->advance(0.25);
    dir->replaceScene(next->scene);
    EXPECT_EQ(dir->getRunningScene(), old->scene) << "not before the next step";
    EXPECT_TRUE(old->scene->isRunning());
    EXPECT_FALSE(next->scene->isRunning());
    EXPECT_TRUE(next->events.empty());

    // The swap comes before this frame's actions and timers, so the old scene gets no 16th frame
    // after the 15 of the quarter second above.
    dir->step(kFrame);
    EXPECT_EQ(dir->getRunningScene(), next->scene);
    EXPECT_EQ(old->events, (Events{"Enter", "Exit", "Cleanup"}));
    EXPECT_EQ(next->events, Events{"Enter"});
    EXPECT_FALSE(old->child->isRunning());
    EXPECT_EQ(old->child->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(old->child->getPositionX(), 15, 1e-3);
    EXPECT_EQ(old->timerCalls, 15);
    // The new scene runs from the start of the step that brought it in.
    EXPECT_NEAR(next->child->getPositionX(), 1, 1e-3);
    EXPECT_EQ(next->timerCalls, 1);

    dir->advance(0.5);
    EXPECT_NEAR(old->child->getPositionX(), 15, 1e-3);
    EXPECT_EQ(old->timerCalls, 15);
}

// Pushing sends Exit without Cleanup, which lets the scene come back: its action and timer are
// paused, not removed. Popping sends the top scene Cleanup as well, so its action is gone, and the
// scene below gets a second Enter.
TEST_F(DirectorTest, PushKeepsTheOldScenePausedAndPopResumesIt) {
    auto base = watched(), top = watched();
    dir->runWithScene(base->scene);
    dir->advance(0.25);
    dir->pushScene(top->scene);
    EXPECT_EQ(dir->getRunningScene(), base->scene);
    dir->step(kFrame);
    EXPECT_EQ(dir->getRunningScene(), top->scene);
    EXPECT_EQ(base->events, (Events{"Enter", "Exit"})) << "pushed down, not cleaned up";
    EXPECT_FALSE(base->scene->isRunning());
    EXPECT_EQ(base->child->getNumberOfRunningActions(), 1u);
    dir->advance(1);
    EXPECT_NEAR(base->child->getPositionX(), 15, 1e-3);
    EXPECT_EQ(base->timerCalls, 15);

    dir->popScene();
    EXPECT_EQ(dir->getRunningScene(), top->scene) << "not before the next step";
    dir->step(kFrame);
    EXPECT_EQ(dir->getRunningScene(), base->scene);
    EXPECT_EQ(top->events, (Events{"Enter", "Exit", "Cleanup"}));
    EXPECT_EQ(base->events, (Events{"Enter", "Exit", "Enter"}));
    EXPECT_EQ(top->child->getNumberOfRunningActions(), 0u);
    // Resumed where it stopped, one frame on.
    EXPECT_NEAR(base->child->getPositionX(), 16, 1e-3);
    EXPECT_EQ(base->timerCalls, 16);
}

TEST_F(DirectorTest, RemoveAllScenesTakesEverySceneDownAtOnceAndKeepsOtherTimers) {
    auto base = watched(), top = watched(), pending = watched();
    dir->runWithScene(base->scene);
    dir->pushScene(top->scene);
    dir->step(kFrame);
    // The address of target serves as the key of this timer, which belongs to no node and so is
    // not part of a scene's clean-up.
    int rawCalls = 0, target = 0;
    dir->getScheduler()->schedule([&](float) { ++rawCalls; }, &target, 0, kRepeatForever, 0, false);
    dir->replaceScene(pending->scene);  // not made yet

    // Takes down the running scene and the one stacked below it. The base scene already had its
    // Exit when the top one covered it, so it now gets just the Cleanup and its log still shows
    // one Exit.
    dir->removeAllScenes();
    EXPECT_EQ(dir->getRunningScene(), nullptr) << "at once, not at the next step";
    EXPECT_EQ(top->events, (Events{"Enter", "Exit", "Cleanup"}));
    EXPECT_EQ(base->events, (Events{"Enter", "Exit", "Cleanup"}));
    EXPECT_EQ(base->child->getNumberOfRunningActions(), 0u);
    const int topCalls = top->timerCalls;

    dir->advance(0.5);
    EXPECT_EQ(dir->getRunningScene(), nullptr) << "the pending change is dropped";
    EXPECT_TRUE(pending->events.empty());
    EXPECT_EQ(top->timerCalls, topCalls);
    EXPECT_EQ(rawCalls, 30) << "timers of no scene go on";

    auto next = watched();
    dir->runWithScene(next->scene);
    EXPECT_EQ(dir->getRunningScene(), next->scene) << "the next scene runs at once";
}

// ---- clock ---------------------------------------------------------------------------------------

TEST_F(DirectorTest, AdvanceRunsEqualFramesNoLongerThanTheStep) {
    struct Case {
        double seconds;
        double frameStep;
        uint64_t frames;
    };
    // The frame count is seconds / frameStep rounded up, and the frames share the time equally.
    // 0.1 s in steps of 0.03 gives 3.33, so 4 frames of 0.025 s. A time shorter than the step
    // still takes one frame, and a time equal to the step must not be rounded up to two.
    const Case cases[] = {
        {0.5, 1.0 / 60, 30},     {0.51, 1.0 / 60, 31}, {0.1, 0.03, 4},
        {1.0 / 60, 1.0 / 60, 1}, {0.001, 1.0 / 60, 1}, {2, 0.5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s in steps of " + std::to_string(c.frameStep));
        dir->reset();
        std::vector<float> dts;
        auto scene = Scene::create();
        dir->runWithScene(scene);
        scene->setUpdateCallback([&](float dt) { dts.push_back(dt); });
        dir->advance(c.seconds, c.frameStep);
        EXPECT_EQ(dir->getTotalFrames(), c.frames);
        EXPECT_NEAR(dir->getTotalTime(), c.seconds, 1e-6);
        ASSERT_EQ(dts.size(), c.frames);
        for (float dt : dts) EXPECT_FLOAT_EQ(dt, static_cast<float>(c.seconds / c.frames));
        EXPECT_FLOAT_EQ(dir->getDeltaTime(), static_cast<float>(c.seconds / c.frames));
    }
}

// useManualClocks sets the wall time to the value given and the process time to 0, and both then
// grow by the frame deltas. After the reset, a wall time still near 1001 would show that the
// manual clock had stayed.
TEST_F(DirectorTest, ManualClocksMoveWithTheFrames) {
    dir->useManualClocks(1000);
    EXPECT_DOUBLE_EQ(dir->getWallTime(), 1000);
    EXPECT_DOUBLE_EQ(dir->getProcessTime(), 0);
    dir->step(0.5f);
    EXPECT_DOUBLE_EQ(dir->getWallTime(), 1000.5);
    EXPECT_DOUBLE_EQ(dir->getProcessTime(), 0.5);
    dir->advance(1);
    EXPECT_NEAR(dir->getWallTime(), 1001.5, 1e-6);
    EXPECT_NEAR(dir->getProcessTime(), 1.5, 1e-6);

    dir->reset();
    EXPECT_GT(dir->getWallTime(), 1.5e9) << "back on the system clock";
    EXPECT_EQ(dir->getTotalTime(), 0);
    EXPECT_EQ(dir->getTotalFrames(), 0u);
}

// Gives the director state of different owners, then checks that reset removes it and that half a
// second more runs none of the callbacks.
TEST_F(DirectorTest, ResetLeavesNoSceneActionOrTimer) {
    auto w = watched();
    dir->runWithScene(w->scene);
    auto orphan = Node::create();  // outside any scene, held here
    int orphanCalls = 0, slotCalls = 0, rawCalls = 0, target = 0;
    // The node is not running, so its action and timer do not advance: six frames leave it at x 0
    // and uncalled. Reset has to drop them too, not leave them waiting for the node to enter a
    // scene.
    orphan->runAction(MoveBy::create(1, {60, 0}));
    orphan->scheduleOnce([&](float) { ++orphanCalls; }, 0);
    w->child->setUpdateCallback([&](float) { ++slotCalls; });
    dir->getScheduler()->schedule([&](float) { ++rawCalls; }, &target, 0, kRepeatForever, 0, false);
    dir->setFrameSize({1080, 1920});
    dir->setDesignResolutionSize(Director::kDesignSize, ResolutionPolicy::FixedWidth);
    dir->advance(0.1);
    dir->pushScene(Scene::create());  // still pending at reset
    ASSERT_EQ(rawCalls, 6);
    ASSERT_EQ(slotCalls, 6);
    ASSERT_EQ(w->timerCalls, 6);

    dir->reset();
    EXPECT_EQ(dir->getRunningScene(), nullptr);
    EXPECT_FALSE(w->scene->isRunning());
    EXPECT_EQ(w->events, (Events{"Enter", "Exit", "Cleanup"}));
    EXPECT_EQ(dir->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(orphan->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(dir->getScheduler()->getEntryCount(), 0u);
    EXPECT_EQ(dir->getTotalFrames(), 0u);
    EXPECT_EQ(dir->getTotalTime(), 0);
    // Reset goes back to fixed defaults: the policy is ShowAll although policyForFrame gives
    // FixedWidth for 750 by 1334.
    EXPECT_TRUE(near(dir->getFrameSize(), {750, 1334}));
    EXPECT_STREQ(policyName(dir->getResolutionPolicy()), "ShowAll");
    EXPECT_TRUE(near(dir->getVisibleSize(), Director::kDesignSize));

    dir->advance(0.5);
    EXPECT_EQ(dir->getRunningScene(), nullptr) << "a scene change pending at reset is dropped";
    EXPECT_EQ(w->timerCalls, 6);
    EXPECT_EQ(orphanCalls, 0);
    EXPECT_EQ(rawCalls, 6);
    EXPECT_EQ(slotCalls, 6);
    EXPECT_EQ(orphan->getPositionX(), 0);
}

// ---- resource caches ------------------------------------------------------------------------------

// Every cache of what resource files hold reads the files anew after a purge and after a reset:
// a layout, a picture, a sprite sheet, a skeleton, a resolved path, a font and a sound.
TEST_F(DirectorTest, PurgeAndResetMakeEveryResourceCacheReadTheFilesAnew) {
    // The early folder is searched first. moved.txt starts in late and then appears in early too,
    // so a path kept from before the purge would still point to late.
    test::TempDir early("purge-early"), late("purge-late");
    auto searchBoth = [&] {
        dir->getFileUtils()->setDefaultResourceRoot(ENG_TEST_RES_DIR);
        dir->getFileUtils()->setSearchPaths({early.root().string(), late.root().string(), ENG_TEST_RES_DIR});
    };
    // Writes the same file names with new contents: name goes into the layout and the skeleton,
    // side into the widths of the picture and the sprite frame. A stale cache entry would
    // therefore be hit and show the old value.
    auto writeVersion = [&](const std::string& name, int side) {
        early.writeText("ui/screen.ExportJson",
                        R"({"version": 1, "root": {"kind": "Panel", "name": ")" + name + R"("}})");
        early.writeSolidPng("pic.png", side, side, {200, 60, 60, 255});
        early.writeText("sheet.json", R"({"image": "pic.png", "frames": {"f.png": {"x":0,"y":0,"w":)" +
                                          std::to_string(side) + R"(,"h":1}}})");
        early.writeText("figure.json", R"({"parts": [{"name": ")" + name + R"(", "image": "pic.png"}]})");
        early.writeText("sound.wav", name);
    };
    struct Seen {
        std::string layout, skeleton, path;
        float picture = 0, frame = 0;
        int soundLoads = 0;
    };
    SilentAudioBackend* backend = nullptr;
    // Loads the resources through their caches and records values that tell one version from the
    // other. A failed layout or skeleton load becomes a marked string and a missing picture a 0,
    // so the failure shows up in the comparison.
    auto look = [&] {
        Seen s;
        auto layout = ui::LayoutReader::getInstance()->load("ui/screen.ExportJson");
        s.layout = layout ? layout->root->getName() : "<" + layout.error().reason + ">";
        auto texture = dir->getTextureCache()->addImage("pic.png");
        s.picture = texture ? texture->getContentSize().width : 0;
        (void)SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.json");  // looked at below
        auto frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("f.png");
        s.frame = frame ? frame->getRect().size.width : 0;
        auto figure = SkeletonDataCache::getInstance()->load(dir->getFileUtils()->fullPathForFilename("figure.json"));
        s.skeleton = figure && !(*figure)->getParts().empty() ? (*figure)->getParts()[0].name : "<none>";
        s.path = dir->getFileUtils()->fullPathForFilename("moved.txt");
        FontRegistry::getInstance()->openFont(FontRegistry::kDefaultFontFile, 20);
        dir->getAudioEngine()->preloadEffect(dir->getFileUtils()->fullPathForFilename("sound.wav"));
        // The backend does the counting, so this tells a new load from a preload answered out of
        // the audio engine's cache.
        s.soundLoads = backend->loadCount(dir->getFileUtils()->fullPathForFilename("sound.wav"));
        return s;
    };
    const struct {
        const char* name;
        std::function<void()> purge;
    } purgers[] = {
        {"purgeResourceCaches", [&] { dir->purgeResourceCaches(); }},
        {"reset",
         [&] {
             dir->reset();
             searchBoth();
         }},
    };
    for (const auto& p : purgers) {
        SCOPED_TRACE(p.name);
        dir->reset();
        searchBoth();
        // The backend address is taken before the engine moves into the director. Moving the
        // unique_ptr leaves the object where it is, so the pointer stays valid while the director
        // keeps that engine.
        auto audio = std::make_unique<AudioEngine>(std::make_unique<SilentAudioBackend>());
        backend = static_cast<SilentAudioBackend*>(&audio->backend());
        dir->setAudioEngine(std::move(audio));
        // The second round would otherwise find the moved.txt that the first left in early, and
        // the path would resolve there from the start.
        std::filesystem::remove(early.path("moved.txt"));
        late.writeText("moved.txt", "late");
        writeVersion("one", 4);
        const Seen before = look();
        ASSERT_EQ(before.layout, "one");
        ASSERT_EQ(before.picture, 4);
        ASSERT_EQ(before.soundLoads, 1);
        // Without an open font here, the zero checked after the purge would prove nothing.
        ASSERT_GT(FontRegistry::getInstance()->getOpenFontCount(), 0u);

        // The files change on disk, as an update changes them.
        writeVersion("two", 8);
        early.writeText("moved.txt", "early");
        p.purge();
        // When the purger has dropped or replaced the audio engine, backend no longer belongs to
        // the director's engine, so a new silent one is installed for the second look.
        if (!dir->getAudioEngine() || &dir->getAudioEngine()->backend() != backend) {
            auto fresh = std::make_unique<AudioEngine>(std::make_unique<SilentAudioBackend>());
            backend = static_cast<SilentAudioBackend*>(&fresh->backend());
            dir->setAudioEngine(std::move(fresh));
        }
        EXPECT_EQ(FontRegistry::getInstance()->getOpenFontCount(), 0u);
        const Seen after = look();
        EXPECT_EQ(after.layout, "two");
        EXPECT_EQ(after.picture, 8);
        EXPECT_EQ(after.frame, 8);
        EXPECT_EQ(after.skeleton, "two");
        EXPECT_EQ(after.path, early.path("moved.txt"));
        // The purge keeps the backend, so its count goes from 1 to 2; after a reset the fresh
        // backend has seen one load.
        EXPECT_EQ(after.soundLoads, std::string(p.name) == "reset" ? 1 : 2) << "the sound is loaded again";
    }
}

}  // namespace
