// Util members that act on the scene: delayed runs, timers, touches, head pictures, rich-text
// and chat nodes, and the small table helpers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "RarovApi/RarovMain.h"
#include "common/Downloader.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/ImageTools.h"
#include "eng/Label.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/RichText.h"
#include "eng/ui/TextAtlas.h"
#include "framework/Functions.h"
#include "platform/windows/DesktopHost.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "support/HttpTestServer.h"
#include "support/TestRuntime.h"

using namespace rarov;
using namespace std::chrono_literals;

namespace {

// Fixture for the tests that need a live scene. It loads a runtime on a freshly reset engine, runs
// one scene with a 200 by 100 node in it, and leaves the clock to the test. Time passes for the
// scene when a test calls frame, pumpUntil or the director's advance, so delays are checked
// against engine time and not against the wall clock.
class UtilSceneTest : public ::testing::Test {
protected:
    // The engine is reset first because the runtime is loaded on top of it. The scene is started
    // and advanced by one frame before it is handed to the runtime, and the host node joins a
    // scene that is already running.
    void SetUp() override {
        test::resetEngine(dir);
        rt = RarovMain::load(test::makeHost().services());
        // The sink keeps a pointer to this fixture. TearDown releases the runtime while the
        // fixture is still alive, so no log line can reach a dead one.
        rt->zt.log.setSink([this](const std::string& b) { printed.push_back(b); });
        scene = eng::Scene::create();
        director()->runWithScene(scene);
        director()->advance(1.0 / 60);
        rt->gameScene = scene;
        host = eng::Node::create();
        host->setContentSize(eng::Size(200, 100));
        scene->addChild(host);
    }
    // Nodes go first, then the director's own state, and the runtime last, so whatever the nodes
    // or the director still hold is released while the runtime exists.
    void TearDown() override {
        host.reset();
        scene.reset();
        director()->reset();
        rt.reset();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static void frame() { director()->step(1.0f / 60.0f); }
    // For results that come from real I/O, which engine time alone cannot bring about. The
    // condition is tested before the deadline, so one that already holds returns true without
    // running a frame. Each round steps 1/60 s of engine time but sleeps about 1 ms, so engine
    // timers run much faster than real time here.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Declared first, so it is destroyed last, after the runtime and the nodes that may use files
    // in it. A derived fixture can also use it to initialise its own members.
    test::TempDir dir;
    std::unique_ptr<Runtime> rt;
    // Every block the runtime logs, in order. Tests search it for a message and clear it when they
    // need the output of a single step.
    std::vector<std::string> printed;
    std::shared_ptr<eng::Scene> scene;
    std::shared_ptr<eng::Node> host;
};

// ---- later work ----------------------------------------------------------------------------

TEST_F(UtilSceneTest, DelayedRunsFireOnceAndDieWithTheirNode) {
    int zero = 0, later = 0, stopped = 0, orphaned = 0;
    Util::targetDelayRun(host.get(), 0, [&] { ++zero; });
    Util::targetDelayRun(host.get(), 0.5f, [&] { ++later; });
    // The trailing 7 is a key for this one run. The run above has the same node and the same delay
    // but no key, so it shows that stopping key 7 leaves the others alone.
    Util::targetDelayRun(
        host.get(), 0.5f, [&] { ++stopped; }, 7);
    auto doomed = eng::Node::create();
    host->addChild(doomed);
    Util::targetDelayRun(doomed.get(), 0.2f, [&] { ++orphaned; });
    // A null node is accepted and gives an empty result instead of a handle.
    EXPECT_FALSE(Util::targetDelayRun(nullptr, 0, [] {}));
    EXPECT_EQ(zero, 0);  // a delay of 0 waits for the next frame
    frame();
    EXPECT_EQ(zero, 1);
    Util::targetStopDelayRun(host.get(), 7);
    // The local pointer still keeps the node alive, so it is leaving the scene, not being
    // destroyed, that stops the pending run.
    doomed->removeFromParent();
    // One second is well past both the 0.2 and the 0.5 delay. A run that repeated, or that
    // survived its node, would show in the counters.
    director()->advance(1.0);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(orphaned, 0);
}

TEST_F(UtilSceneTest, SchedulerTimersCountDownAndCanBeRemoved) {
    int once = 0, removed = 0, orphaned = 0, orphanTicks = 0;
    // Guards: a timer fires as long as the shared object passed with it still exists. The int
    // inside is never read.
    auto owner = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    Util::runOnce(
        0.3f, [&] { ++once; }, owner);
    auto id = Util::runOnce(
        0.3f, [&] { ++removed; }, owner);
    // Removed before any time has passed, so the timer is cancelled while pending. The timer with
    // the same delay and the same owner must still fire.
    Util::removeTimer(id);
    std::vector<std::pair<float, int>> ticks;
    int ends = 0;
    // Three intervals of 1 s: the tick callback gets (1, 2) after the first and (1, 1) after the
    // second. At the third nothing is left, so the end callback runs in place of a tick with 0.
    Util::newTimer(
        1.0f, 3, [&](float interval, int left) { ticks.emplace_back(interval, left); }, [&] { ++ends; }, owner);
    // Timers whose guard has gone by the time they are due never fire.
    Util::runOnce(
        0.3f, [&] { ++orphaned; }, gone);
    Util::newTimer(
        1.0f, 3, [&](float, int) { ++orphanTicks; }, [&] { ++orphanTicks; }, gone);
    // This drops the last reference, which works as a test because the timers do not keep their
    // guard alive themselves.
    gone.reset();
    // Two seconds more than the three-step timer needs, so an extra tick or a second end call
    // would be caught.
    director()->advance(5.0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(ticks, (std::vector<std::pair<float, int>>{{1.0f, 2}, {1.0f, 1}}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(orphaned, 0);
    EXPECT_EQ(orphanTicks, 0);
}

TEST_F(UtilSceneTest, NormalTouchIsRefusedUnderAHiddenAncestorAndOtherwiseFollowsTheCallback) {
    auto target = eng::Node::create();
    target->setContentSize(eng::Size(750, 1334));
    host->addChild(target);
    std::vector<std::string> phases;
    bool claim = true;
    // The return value of the callback on "began" decides whether the rest of the touch is
    // delivered. The lambda reads claim by reference, so the test can switch the answer between
    // touches.
    Util::addNormalTouchEvent(target.get(), [&](const std::string& phase, eng::Touch&) {
        phases.push_back(phase);
        return claim;
    });
    auto* events = director()->getEventDispatcher();
    events->dispatchTouchBegan({10, 10});
    events->dispatchTouchMoved({12, 12});
    events->dispatchTouchEnded({12, 12});
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "move", "end"}));

    phases.clear();
    // Unclaimed: the callback hears "began" and nothing after it, although the touch ends on the
    // same target.
    claim = false;
    events->dispatchTouchBegan({10, 10});
    events->dispatchTouchEnded({10, 10});
    EXPECT_EQ(phases, (std::vector<std::string>{"began"}));

    phases.clear();
    // The parent is hidden while the target's own flag stays visible, so the check has to walk up
    // the ancestors. Not even "began" is reported.
    host->setVisible(false);
    events->dispatchTouchBegan({10, 10});
    events->dispatchTouchEnded({10, 10});
    EXPECT_TRUE(phases.empty());
}

TEST_F(UtilSceneTest, TapBindingRunsWhenTheTouchEndsOnTheWidgetAndBeforeACheckBoxFlips) {
    auto box = eng::ui::CheckBox::create();
    box->setContentSize(eng::Size(100, 100));
    box->setPosition(eng::Vec2(100, 100));
    host->addChild(box);
    std::vector<bool> seen;
    // Stores the selected state as it is at the moment of the callback. The recorded false
    // together with isSelected() being true afterwards proves that the callback runs before the
    // flip.
    addButtonEvent(box.get(),
                   [&](eng::ui::Widget* w) { seen.push_back(static_cast<eng::ui::CheckBox*>(w)->isSelected()); });
    auto* events = director()->getEventDispatcher();
    events->dispatchTouchBegan({100, 100});
    events->dispatchTouchEnded({100, 100});
    // A touch that leaves the widget before it ends is no tap.
    events->dispatchTouchBegan({100, 100});
    // The point is far outside the 100-point box. If this counted as a tap there would be a second
    // entry in seen, and the box would have flipped back to unselected.
    events->dispatchTouchMoved({600, 600});
    events->dispatchTouchEnded({600, 600});
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    EXPECT_TRUE(box->isSelected());

    int delayed = 0;
    // The two steps add up to 0.6 s: nothing at 0.4, one call once 0.5 has passed.
    performWithDelay(
        host.get(), [&] { ++delayed; }, 0.5f);
    director()->advance(0.4);
    EXPECT_EQ(delayed, 0);
    director()->advance(0.2);
    EXPECT_EQ(delayed, 1);
}

TEST_F(UtilSceneTest, BackKeyReleasesCloserThanTheDebounceCountOnce) {
    struct Case {
        double gap;
        int calls;
    };
    for (const Case c : {Case{0.1, 1}, Case{0.3, 2}}) {
        SCOPED_TRACE(c.gap);
        auto view = eng::Node::create();
        host->addChild(view);
        int calls = 0;
        Util::registerKeyReleased({view.get(), [&] { ++calls; }});
        auto* events = director()->getEventDispatcher();
        events->dispatchKey(eng::KeyCode::Back, true);
        events->dispatchKey(eng::KeyCode::Back, false);
        director()->advance(c.gap);
        events->dispatchKey(eng::KeyCode::Back, true);
        events->dispatchKey(eng::KeyCode::Back, false);
        events->dispatchKey(eng::KeyCode::Enter, false);
        EXPECT_EQ(calls, c.calls);
        // The listener goes with its view. It captures calls by reference, which ends with this
        // round of the loop, so it must not hear the next round's keys. The extra half second
        // keeps the last release from debouncing the first one of the next case.
        view->removeFromParent();
        director()->advance(0.5);
    }
}

// ---- head pictures -------------------------------------------------------------------------

class UtilHeadTest : public UtilSceneTest {
protected:
    // The base runs first because it sets up the engine. Then a local HTTP server starts, and a
    // packaged picture is copied in as face.png to act as a portrait that differs from the default
    // heads.
    void SetUp() override {
        UtilSceneTest::SetUp();
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        std::filesystem::create_directories(server.staticDir());
        std::filesystem::copy_file(std::filesystem::path(test::resourceRoot()) / "res/ui/global/global_toast.png",
                                   server.staticDir() / "face.png");
    }
    // The server stops before the engine and the runtime are taken down.
    void TearDown() override {
        server.stop();
        UtilSceneTest::TearDown();
    }
    // A 120-point image widget on the scene, and the options most callers pass: a full URL, the
    // picture in a node of its own, 60 points wide.
    std::shared_ptr<eng::ui::ImageView> headWidget() {
        auto image = eng::ui::ImageView::create();
        image->setContentSize(eng::Size(120, 120));
        host->addChild(image);
        return image;
    }
    static UserHeadOptions addedHead() {
        UserHeadOptions o;
        o.url = true;
        o.add = true;
        // A width in points, not a factor: the tests check that content width times scale comes to
        // 60 whatever the size of the picture.
        o.scale = 60;
        return o;
    }
    // Its directory lies inside the temporary one, which the base class builds earlier and
    // destroys later.
    test::HttpTestServer server{dir.path() / "server"};
};

TEST_F(UtilHeadTest, DefaultAtOnceThenTheDownloadedPictureReplacesIt) {
    auto image = headWidget();
    UserHeadOptions o = addedHead();
    std::vector<std::string> results;
    o.scb = [&](const std::string& r) { results.push_back(r); };
    // No URL: only the default, no task.
    EXPECT_FALSE(Util::updateUserHead(image.get(), "", 1, o));
    auto* picture = dynamic_cast<eng::Sprite*>(image->getChildByTag(Util::kHeadTag).get());
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 60, 0.01);
    // Kept for the comparison after the download, which has to put a different texture in place.
    auto defaultTexture = picture->getTexture();

    const std::string url = server.url("/static/face.png");
    auto task = Util::updateUserHead(image.get(), url, 0, o);
    ASSERT_TRUE(task);
    // The earlier picture node was replaced, not stacked.
    int heads = 0;
    for (const auto& c : image->getChildren()) heads += c->getTag() == Util::kHeadTag;
    EXPECT_EQ(heads, 1);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"success"}));
    // Fetched again because the second update replaced the node. The raw pointer from the first
    // lookup must not be used any more.
    picture = dynamic_cast<eng::Sprite*>(image->getChildByTag(Util::kHeadTag).get());
    EXPECT_NE(picture->getTexture(), defaultTexture);
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 60, 0.01);

    // Now cached: shown at once, no task, no second GET.
    results.clear();
    // With the picture in the cache the success callback runs inside the call, so results can be
    // checked without pumping a frame.
    EXPECT_FALSE(Util::updateUserHead(image.get(), url, 0, o));
    EXPECT_EQ(results, (std::vector<std::string>{"success"}));
    EXPECT_EQ(server.hits("/static/face.png"), 1);
}

TEST_F(UtilHeadTest, AWidgetRemovedBeforeTheDownloadEndsHearsNothing) {
    auto sprite = eng::Sprite::create();
    host->addChild(sprite);
    int calls = 0;
    UserHeadOptions o;
    o.url = true;
    // One lambda in all three callbacks, so a call through whichever of them is counted.
    o.scb = o.fcb = o.tcb = [&](const std::string&) { ++calls; };
    ASSERT_TRUE(Util::updateUserHead(sprite.get(), server.url("/hold/head"), 0, o));
    // Waits until the request has reached the server, which holds its answer back. The widget is
    // then removed with a download truly under way, not merely queued.
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/hold/head") == 1; }));
    sprite->removeFromParent();
    sprite.reset();
    server.releaseAll();
    // Nothing signals that a callback did not happen, so the test gives the released answer 100
    // frames and at least 200 ms to arrive.
    for (int i = 0; i < 100; ++i) {
        frame();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(calls, 0);

    // A failing URL reaches only the failure callback.
    auto other = eng::Sprite::create();
    host->addChild(other);
    std::vector<std::string> results;
    o.scb = o.fcb = o.tcb = [&](const std::string& r) { results.push_back(r); };
    ASSERT_TRUE(Util::updateUserHead(other.get(), server.url("/status/404"), 0, o));
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    // The three callbacks share one list, so a single entry also shows that no second callback ran
    // for the same failure.
    EXPECT_EQ(results, (std::vector<std::string>{"failed"}));
}

TEST_F(UtilHeadTest, ANewerPortraitForTheSameWidgetWithdrawsTheOlderDownload) {
    auto sprite = eng::Sprite::create();
    host->addChild(sprite);
    std::vector<std::string> results;
    UserHeadOptions o;
    o.url = true;
    o.scb = o.fcb = o.tcb = [&](const std::string& r) { results.push_back(r); };
    // The older answer stays on hold until the newer picture is shown. That is the order in which
    // a late arrival could overwrite the right portrait.
    ASSERT_TRUE(Util::updateUserHead(sprite.get(), server.url("/hold/old"), 0, o));
    ASSERT_TRUE(pumpUntil([&] { return server.hits("/hold/old") == 1; }));
    ASSERT_TRUE(Util::updateUserHead(sprite.get(), server.url("/static/face.png"), 0, o));
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    // Taken before the held answer is released, so the last check can tell whether the late
    // picture replaced it.
    auto newer = sprite->getTexture();
    server.releaseAll();
    for (int i = 0; i < 100; ++i) {
        frame();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(results, (std::vector<std::string>{"success"})) << "the older download reaches nothing";
    EXPECT_EQ(sprite->getTexture(), newer);
}

// The picture shown before the portrait: the options choose it, and one that does not load leaves
// an empty head (never a crash) that the portrait still fills at the asked width.
TEST_F(UtilHeadTest, TheDefaultPictureFollowsTheOptions) {
    const std::string plain = *rt->gameRes->get("user_default1");
    const std::string round = *rt->gameRes->get("default_girl_icon");
    // If the two defaults were the same file, the plain and the round case could not be told
    // apart.
    ASSERT_NE(plain, round);
    struct Case {
        const char* name;
        bool circle;
        // Absent means the packaged default, plain or round as circle says. A given path takes its
        // place, even if it then fails to load.
        std::optional<std::string> defaultPicture;
        std::optional<std::string> shown;  // absent: no picture
    } cases[] = {
        {"plain", false, std::nullopt, plain},
        {"round", true, std::nullopt, round},
        {"a given default wins over the round one", true, "ui/global/global_toast.png", "ui/global/global_toast.png"},
        {"a default that does not exist", false, "ui/no_such_head.png", std::nullopt},
        {"an empty default", true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = headWidget();
        UserHeadOptions o = addedHead();
        o.circle = c.circle;
        o.defaultPicture = c.defaultPicture;
        // Emptied per case, so a message left by an earlier case cannot satisfy the search below.
        printed.clear();
        EXPECT_FALSE(Util::updateUserHead(image.get(), "", 1, o));
        auto* picture = dynamic_cast<eng::Sprite*>(image->getChildByTag(Util::kHeadTag).get());
        ASSERT_TRUE(picture);
        if (c.shown) {
            ASSERT_TRUE(picture->getTexture());
            // The texture reports a resolved path while the table holds the resource's relative
            // name, so just the ending is compared.
            EXPECT_TRUE(picture->getTexture()->getPath().ends_with(*c.shown)) << picture->getTexture()->getPath();
            EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 60, 0.01);
        } else {
            EXPECT_FALSE(picture->getTexture());
            EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const std::string& b) {
                return b.find("default head picture not loaded") != std::string::npos;
            }));
        }
        image->removeFromParent();
    }
}

// A seat's own sprite takes the packaged default on every seat update; it is read once for all.
TEST_F(UtilHeadTest, TheDefaultOnSeatSpritesIsOnePictureForEverySeatAndUpdate) {
    // Without add the sprite takes the texture itself and no child node is made. Two updates on
    // each of three sprites must all end with the same texture object, the one the texture cache
    // holds under its path.
    UserHeadOptions o;
    o.url = true;
    std::vector<std::shared_ptr<eng::Sprite>> seats;
    for (int i = 0; i < 3; ++i) {
        auto seat = eng::Sprite::create();
        host->addChild(seat);
        EXPECT_FALSE(Util::updateUserHead(seat.get(), "", 0, o));
        EXPECT_FALSE(Util::updateUserHead(seat.get(), "", 0, o));
        ASSERT_TRUE(seat->getTexture());
        seats.push_back(seat);
    }
    for (const auto& seat : seats) EXPECT_EQ(seat->getTexture(), seats[0]->getTexture());
    EXPECT_EQ(eng::Director::getInstance()->getTextureCache()->getTextureForKey(seats[0]->getTexture()->getPath()),
              seats[0]->getTexture());
}

TEST_F(UtilHeadTest, APortraitFillsTheHeadWhoseDefaultDidNotLoad) {
    auto image = headWidget();
    std::vector<std::string> results;
    UserHeadOptions o = addedHead();
    o.defaultPicture = "ui/no_such_head.png";
    o.scb = [&](const std::string& r) { results.push_back(r); };
    ASSERT_TRUE(Util::updateUserHead(image.get(), server.url("/static/face.png"), 0, o));
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"success"}));
    // The failed default still left a tagged node without a texture. The download fills that node
    // and scales it to 60 points, though there was no earlier picture to take a size from.
    auto* picture = dynamic_cast<eng::Sprite*>(image->getChildByTag(Util::kHeadTag).get());
    ASSERT_TRUE(picture && picture->getTexture());
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 60, 0.01);

    // Without `add` the widget itself keeps what it had and still takes the portrait.
    auto sprite = eng::Sprite::create("ui/global/global_toast.png");
    host->addChild(sprite);
    const auto before = sprite->getTexture();
    results.clear();
    o.add = false;
    // The first half of the test has downloaded this URL, so there is no task and the portrait is
    // set before the call returns.
    EXPECT_FALSE(Util::updateUserHead(sprite.get(), server.url("/static/face.png"), 0, o)) << "cached now";
    EXPECT_EQ(results, (std::vector<std::string>{"success"}));
    EXPECT_NE(sprite->getTexture(), before);
}

TEST_F(UtilHeadTest, ARoundHeadShowsTheHostsCircleCut) {
    // A fully opaque square portrait, so a transparent corner can only come from the cut.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 60, 20, 255));
    auto square = eng::Texture::createFromSurface(surface);
    // Written into the server's static directory, so the picture takes the normal download path
    // before it is cut.
    ASSERT_TRUE(eng::saveTexture(*square, (server.staticDir() / "square.png").string()));

    auto sprite = eng::Sprite::create();
    host->addChild(sprite);
    std::vector<std::string> results;
    UserHeadOptions o;
    o.url = true;
    o.circle = true;
    o.scb = [&](const std::string& r) { results.push_back(r); };
    ASSERT_TRUE(Util::updateUserHead(sprite.get(), server.url("/static/square.png"), 0, o));
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    auto texture = sprite->getTexture();
    ASSERT_TRUE(texture);
    // In a 64-pixel square an inscribed circle has a radius of 32, while (1, 1) is about 44 from
    // the centre, so it falls outside. The opaque centre shows that the cut did not clear the
    // whole picture.
    EXPECT_EQ(texture->getPixel(1, 1).a, 0) << "the corner is cut away";
    EXPECT_EQ(texture->getPixel(texture->getPixelsWide() / 2, texture->getPixelsHigh() / 2).a, 255);
}

TEST_F(UtilHeadTest, PortraitIdsBecomeEncodedServerUrls) {
    EXPECT_EQ(Util::getHURLByUin(std::nullopt), "");
    EXPECT_EQ(Util::getHURLByUin(""), "");
    // The id is encoded as one path segment: the space becomes %20, each slash %2F and the
    // question mark %3F. An id can therefore neither add path levels nor start a query, and the
    // dots stay as they are.
    const std::string url = Util::getHURLByUin("a b/../c?d");
    EXPECT_EQ(url, rt->globals.HTTP_NAME + "://" + rt->globals.HOST_NAME + "/cdn/portrait/a%20b%2F..%2Fc%3Fd");
    // The second argument picks the default: 1 gives user_default1, and an absent one counts as 0.
    EXPECT_EQ(Util::getCacheIcon(42, 1), *rt->gameRes->get("user_default1"));
    EXPECT_EQ(Util::getCacheIcon(42, std::nullopt), *rt->gameRes->get("user_default0"));
}

// ---- files and the shared screen -----------------------------------------------------------

TEST_F(UtilSceneTest, CopyFileCopiesAResourceByteForByteOrSaysWhyNot) {
    const std::string target = dir.str() + "copy/mask.png";
    std::filesystem::create_directories(dir.path() / "copy");
    auto copied = Util::copyFile(*rt->gameRes->get("mask_png"), target);
    ASSERT_TRUE(copied) << copied.error().reason;
    // Read in binary mode, since newline translation would spoil a comparison byte for byte.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string original = read(director()->getFileUtils()->fullPathForFilename(*rt->gameRes->get("mask_png")));
    // An unreadable file reads as an empty string, so without this check two failed reads would
    // compare as equal.
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(read(target), original);

    auto missing = Util::copyFile("no/such/resource.png", target);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().reason.find("no/such/resource.png"), std::string::npos);
    EXPECT_EQ(read(target), original) << "the target is left alone";

    // A target below a file cannot be written.
    auto unwritable = Util::copyFile(*rt->gameRes->get("mask_png"), target + "/inside.png");
    ASSERT_FALSE(unwritable);
    EXPECT_NE(unwritable.error().reason.find("cannot write"), std::string::npos);
}

// Records what the module asks the host to share.
class SharingPlatform : public DesktopPlatform {
public:
    SharingPlatform() : DesktopPlatform(nlohmann::json::object()) {}
    // Records the request instead of passing it on to the desktop.
    void shareVok(const std::string& filepath, int type) override { shared.push_back({filepath, type}); }
    std::vector<std::pair<std::string, int>> shared;
};

TEST_F(UtilSceneTest, SharePicCapturesTheScreenAndHandsItToTheHost) {
    SharingPlatform platform;
    // The runtime is given a plain pointer to a local object, so the end of the test points it
    // back at the host's own platform.
    rt->zt.platform = &platform;
    std::vector<std::string> handed;
    // Nothing is drawn without a renderer: logged, nothing shared.
    EXPECT_FALSE(Util::sharePic([&](const std::string& f) { handed.push_back(f); }));
    EXPECT_TRUE(platform.shared.empty());
    EXPECT_TRUE(handed.empty());

    // The frame is a fifth of the 750 by 1334 design size: 150 exactly, and 266.8 rounded up to
    // 267.
    director()->setFrameSize(eng::Size(150, 267));
    director()->setDesignResolutionSize(eng::Size(750, 1334), eng::ResolutionPolicy::ShowAll);
    auto renderer = eng::SdlRenderer::createOffscreen(150, 267);
    ASSERT_TRUE(renderer);
    director()->setRenderer(renderer.get());
    // Something to see on the shared picture: the round default head in the middle.
    auto head = eng::Sprite::create(*rt->gameRes->get("default_man_icon"));
    ASSERT_TRUE(head);
    head->setPosition(eng::Vec2(375, 667));
    head->setScale(4);
    scene->addChild(head);
    auto file = Util::sharePic([&](const std::string& f) { handed.push_back(f); });
    // The director does not own the renderer, so it is detached as soon as the capture is done.
    director()->setRenderer(nullptr);
    ASSERT_TRUE(file);
    // The picture is kept for viewing when this variable names a directory. Unset or empty, the
    // block is skipped and the checks below are unaffected.
    if (const char* shots = std::getenv("RAROV_SNAPSHOT_DIR"); shots && *shots) {
        std::filesystem::create_directories(shots);
        // The picture the host gets, decoded and written as PNG for a person to look at.
        auto shot = eng::Texture::createFromFile(*file);
        ASSERT_TRUE(shot);
        EXPECT_TRUE(eng::saveTexture(*shot, (std::filesystem::path(shots) / "share_pic.png").string()));
    }
    // The file name carries the director's wall time cut to whole seconds.
    const std::string expected =
        dir.str() + "vudava_snap_" + std::to_string(static_cast<long long>(director()->getWallTime())) + ".jpg";
    EXPECT_EQ(*file, expected);
    EXPECT_TRUE(eng::Texture::createFromFile(*file)) << "a picture the host can read";
    ASSERT_EQ(platform.shared.size(), 1u);
    EXPECT_EQ(platform.shared[0], (std::pair<std::string, int>{expected, Util::SHARE_TYPE_PICTURE}));
    EXPECT_EQ(handed, std::vector<std::string>{expected});
    rt->zt.platform = rt->host.platform.get();
}

// ---- rich text and chat --------------------------------------------------------------------

TEST_F(UtilSceneTest, RichTextNodesHaveOneTaggedElementPerRun) {
    EXPECT_FALSE(Util::createRichText(std::nullopt));
    // The part between the dollar signs is a coloured run, text first and then its colour, so this
    // splits into "Pot ", "500" and " won". Tags count from 1, which gives the middle element tag
    // 2, and FFD700 reads as 255, 215, 0.
    auto rich = Util::createRichText("Pot $500@#FFD700@$ won", 30);
    ASSERT_TRUE(rich);
    const auto& elements = rich->getElements();
    ASSERT_EQ(elements.size(), 3u);
    auto* middle = dynamic_cast<eng::ui::RichElementText*>(elements[1].get());
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->getTag(), 2);
    EXPECT_EQ(middle->getText(), "500");
    EXPECT_EQ(middle->getColor().r, 255);
    EXPECT_EQ(middle->getColor().g, 215);
    EXPECT_EQ(middle->getColor().b, 0);
    EXPECT_EQ(middle->getFontSize(), 30);
    EXPECT_EQ(middle->getFontName(), *rt->gameRes->get("font1"));
    EXPECT_EQ(elements[0]->getColor().b, 255);  // plain runs are white

    // Returns the node together with its text freed of markup. The coloured "Hi" and the plain "
    // all" make the two elements.
    auto [html, plain] = Util::createRichTextByHtml("<font color=#00FF00>Hi</font> all");
    ASSERT_TRUE(html);
    EXPECT_EQ(html->getElements().size(), 2u);
    EXPECT_EQ(plain, "Hi all");
}

TEST_F(UtilSceneTest, ChatTextScrollsUpALineEachSecond) {
    auto [window, lines] =
        Util::getChatLayoutEx(host.get(), "one two three four five six seven eight nine ten", 24, 99, 20, 80, true);
    ASSERT_TRUE(window);
    EXPECT_GE(lines, 3);
    EXPECT_EQ(window->getParent(), host.get());
    EXPECT_FLOAT_EQ(window->getPositionY(), 50 + 10);
    auto* label = dynamic_cast<eng::Label*>(window->getChildren().back().get());
    ASSERT_TRUE(label);
    // The window is one line high, so its height is also the distance of a single scroll step.
    const float lineHeight = window->getContentSize().height;
    const float start = label->getPositionY();
    director()->advance(1.5);
    EXPECT_NEAR(label->getPositionY(), start + lineHeight, 0.01);
    // Far more time than the text needs, yet it stops with the last line in view. With 4 lines the
    // label has moved 3 line heights in the end, not 5.
    director()->advance(static_cast<double>(lines));
    EXPECT_NEAR(label->getPositionY(), start + lineHeight * static_cast<float>(lines - 1), 0.01);

    auto [short_, one] = Util::getChatLayoutEx(host.get(), "hi", 24, 0, 0, 300, false);
    EXPECT_EQ(one, 1);
}

// ---- table helpers -------------------------------------------------------------------------

TEST_F(UtilSceneTest, ShownCardsFillSlotsOnceEach) {
    struct Case {
        const char* name;
        std::vector<int> freeSlots, toShow;
        // Slot to card for what is already on show. It fixes the slot of a card that is asked for
        // again, but adds nothing by itself: with an empty toShow the result is empty.
        std::map<int, int> shown;
        std::map<std::string, int> expected;
    };
    const Case cases[] = {
        {"known card keeps its slot", {1, 2, 3, 4}, {30, 7}, {{3, 7}}, {{"card3", 7}, {"card1", 30}}},
        {"a card shown in a taken slot is not placed twice", {1, 2}, {7, 9}, {{3, 7}}, {{"card3", 7}, {"card1", 9}}},
        {"cards beyond the free slots are dropped", {2}, {5, 6, 8}, {}, {{"card2", 5}}},
        {"nothing to show", {1, 2}, {}, {{1, 4}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case card 7 stays in slot 3 and card 30 takes slot 1, the first free one.
        // In the third case slot 2 goes to card 5, and 6 and 8 find no slot left.
        EXPECT_EQ(Util::sortShowCardsData(c.freeSlots, c.toShow, c.shown), c.expected);
    }
}

TEST_F(UtilSceneTest, SmallHelpers) {
    EXPECT_EQ(Util::getChipsTypeByBlind(1), GameConstants::GAME_START_CHIPS_SB);
    EXPECT_EQ(Util::getChipsTypeByBlind(2), GameConstants::GAME_START_CHIPS_BB);
    EXPECT_EQ(Util::getChipsTypeByBlind(3), GameConstants::GAME_START_CHIPS_NORMAL);
    EXPECT_EQ(Util::getChipsTypeByBlind(std::nullopt), GameConstants::GAME_START_CHIPS_NORMAL);
    EXPECT_EQ(Util::getFlyChipsToSelfTime(), 0.7);

    EXPECT_FALSE(Util::isAtlasText(nullptr));
    EXPECT_FALSE(Util::isAtlasText(host.get()));
    // The temporary pointer lives until the end of the full expression, so the raw pointer is
    // valid during the call.
    EXPECT_TRUE(Util::isAtlasText(eng::ui::TextAtlas::create().get()));

    const std::pair<nlohmann::json, std::int64_t> ints[] = {
        {nullptr, 0}, {12, 12}, {-3.9, -3}, {"42", 42}, {"4x", 0}, {"", 0}, {true, 0}, {nlohmann::json::object(), 0},
    };
    // Fractions are cut towards zero, so -3.9 gives -3. A string must be a number as a whole: "4x"
    // gives 0 and not 4. Booleans, objects and null count as 0 too.
    for (const auto& [value, expected] : ints) EXPECT_EQ(checkint(value), expected) << value.dump();
    nlohmann::json record = {{"a", {{"b", 1}}}};
    nlohmann::json copy = clone(record);
    // The change is made two levels down, so a copy that shared its inner object with the record
    // would fail here.
    copy["a"]["b"] = 2;
    EXPECT_EQ(record["a"]["b"], 1);
}

TEST_F(UtilSceneTest, PurchaseToastOnlyForExchangeResults) {
    std::vector<std::string> toasts;
    rt->zt.event.on<ET::GLOBAL_TOAST>([&](const ToastArgs& a) { toasts.push_back(a.txt); });
    Util::floatTxt(GameConstants::AUTH_EXCHANGED_NOW, 2);
    Util::floatTxt(GameConstants::AUTH_EXCHANGED_NEXT, 3);
    // A result that is neither of the two exchange codes raises no toast, so the count stays at 2.
    Util::floatTxt(0, 1);
    ASSERT_EQ(toasts.size(), 2u);
    // The toast text may hold more than the authority's name, so the name is searched for in it.
    EXPECT_NE(toasts[0].find(*rt->gameTxt->get("string_authority_type2")), std::string::npos);
    EXPECT_NE(toasts[1].find(*rt->gameTxt->get("string_authority_type3")), std::string::npos);
}

}  // namespace
