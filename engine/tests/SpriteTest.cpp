// Sprites, nine-slice sprites, progress timers and frame animation, checked on drawn pixels where
// the geometry matters.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;

namespace {

// The canvas has to hold the largest drawing: the 90x60 panel placed at (10, 10) reaches (100,
// 70). Several tests also use (60, 60) as its centre, written out as numbers.
constexpr int kW = 120;
constexpr int kH = 120;

// The background. The other colours have at least one channel at 255, far above the brightness
// limit that countLit and litAt use to tell drawn from empty.
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kMagenta{255, 0, 255, 255};

// A 120x120 design canvas drawn 1:1 into a 120x120 offscreen target over black.
class SpriteTest : public test::OffscreenSceneFixture {
protected:
    SpriteTest() : OffscreenSceneFixture(kW, kH) {}
    // Pixels of a design rectangle that are not the black background.
    int countLit(const Rect& r) const {
        // Both ranges leave out their upper end, so a 40x40 rectangle gives exactly 1600 samples.
        // The bounds are cut to whole numbers, so pass rectangles with whole coordinates.
        int n = 0;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y)
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                // The half steps to the middle of the pixel; a whole coordinate would lie on the
                // border between two.
                Color4B c = at(x + 0.5f, y + 0.5f);
                // Sums the three colour channels and ignores alpha. Pure blue gives 255 and
                // counts, while a faint trace of up to 60 is still taken as background.
                n += (c.r + c.g + c.b) > 60;
            }
        return n;
    }
};

// ---- Sprite ------------------------------------------------------------------------------------

TEST_F(SpriteTest, CreatingFromAFileGoesThroughTheTextureCache) {
    test::TempDir dir("eng_sprite_");
    std::string file = dir.writePng("chip.png", 24, 16, [](int, int) { return kRed; });

    EXPECT_EQ(Sprite::create(dir.path("missing.png")), nullptr);

    auto a = Sprite::create(file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(24, 16));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(a->getTextureRect(), Rect(0, 0, 24, 16));
    // Two sprites of one file share a texture, and asking the cache for the same path returns that
    // texture too, which shows that Sprite::create put it there.
    auto b = Sprite::create(file);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(Director::getInstance()->getTextureCache()->addImage(file), a->getTexture());
}

TEST_F(SpriteTest, RemovingUnusedTexturesKeepsThoseStillHeld) {
    test::TempDir dir("eng_sprite_");
    std::string held = dir.writePng("held.png", 4, 4, [](int, int) { return kRed; });
    std::string loose = dir.writePng("loose.png", 4, 4, [](int, int) { return kGreen; });
    TextureCache* cache = Director::getInstance()->getTextureCache();

    auto sprite = Sprite::create(held);
    ASSERT_NE(Sprite::create(loose), nullptr);  // gone at once; only the cache holds its texture
    // Counts the textures of the whole cache, so it relies on the test starting without others in
    // it.
    ASSERT_EQ(cache->size(), 2u);

    // The sprite made from held.png is still alive and shares its texture, so that one counts as
    // used and stays; the other has no holder besides the cache.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(held), sprite->getTexture());
    EXPECT_EQ(cache->getTextureForKey(loose), nullptr);
    EXPECT_EQ(cache->size(), 1u);
}

TEST_F(SpriteTest, TextureRectAndFlipsChooseWhatIsDrawn) {
    // Quadrants of a 40x40 picture (rows from the top): red | green over blue | yellow.
    auto tex = makeTexture(40, 40, [](int x, int y) {
        if (y < 20) return x < 20 ? kRed : kGreen;
        return x < 20 ? kBlue : kYellow;
    });
    // Rectangles count rows from the top of the picture, so the bottom half starts at y = 20. Two
    // opposite corners are enough to tell the flips apart: each of the four combinations gives a
    // different pair.
    struct Case {
        const char* what;
        Rect rect;
        bool flipX, flipY;
        Color4B topLeft, bottomRight;  // as seen on screen
    } cases[] = {
        {"whole picture", Rect(0, 0, 40, 40), false, false, kRed, kYellow},
        {"flipped across", Rect(0, 0, 40, 40), true, false, kGreen, kBlue},
        {"flipped upside down", Rect(0, 0, 40, 40), false, true, kBlue, kGreen},
        {"both flips", Rect(0, 0, 40, 40), true, true, kYellow, kRed},
        {"right half", Rect(20, 0, 20, 40), false, false, kGreen, kYellow},
        {"bottom half", Rect(0, 20, 40, 20), false, false, kBlue, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Sprite::createWithTexture(tex, c.rect);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setPosition(60, 60);
        EXPECT_EQ(s->getContentSize(), c.rect.size);
        scene->addChild(s);
        draw();
        // Screen y grows upwards, so the top left corner is at minus half the width and plus half
        // the height. The right half is 20x40, which puts its probe at (53, 77). The 3 pixels keep
        // the probes clear of the edges.
        float w = c.rect.size.width, h = c.rect.size.height;
        EXPECT_TRUE(colorNear(at(60 - w / 2 + 3, 60 + h / 2 - 3), c.topLeft)) << "top left";
        EXPECT_TRUE(colorNear(at(60 + w / 2 - 3, 60 - h / 2 + 3), c.bottomRight)) << "bottom right";
        EXPECT_TRUE(colorNear(at(60 + w / 2 + 3, 60), kBlack)) << "outside";
        // The scene is shared by the cases, so a sprite left behind would show around or under the
        // next one.
        s->removeFromParent();
    }
}

TEST_F(SpriteTest, SpriteFramesAreKeptAndTintMultipliesThePicture) {
    auto tex = solidTexture(32, 32, kWhite);
    auto frame = SpriteFrame::create(tex, Rect(8, 8, 16, 8));
    EXPECT_EQ(frame->getOriginalSize(), Size(16, 8));
    auto s = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(s->getSpriteFrame(), frame);
    EXPECT_EQ(s->getTexture(), tex);
    EXPECT_EQ(s->getContentSize(), Size(16, 8));
    s->setPosition(60, 60);
    // On a white picture the product is the tint itself: 255 * 128 / 255 = 128 in green.
    s->setColor(Color3B(255, 128, 0));
    scene->addChild(s);
    draw();
    EXPECT_TRUE(colorNear(at(60, 60), Color4B(255, 128, 0, 255)));

    // A plain rectangle without a texture.
    auto plain = Sprite::create();
    // With no texture there is no size to take over, so the sprite is empty until setTextureRect
    // gives it one; the colour then fills that rectangle.
    EXPECT_EQ(plain->getContentSize(), Size(0, 0));
    plain->setTextureRect(Rect(0, 0, 10, 10));
    plain->setColor(Color3B(0, 0, 255));
    plain->setPosition(20, 20);
    scene->addChild(plain);
    draw();
    EXPECT_TRUE(colorNear(at(20, 20), kBlue));
}

// ---- Scale9Sprite ------------------------------------------------------------------------------

TEST_F(SpriteTest, NineSliceCornersKeepTheirSizeAndShrinkOnlyWhenTooBig) {
    // 30x30 with 10-pixel corners, green edges and a blue centre. Corners on screen: top left
    // white, top right magenta, bottom left red, bottom right yellow.
    test::TempDir dir("eng_sprite_");
    // Picture rows run from the top, so y < 10 is the upper edge. Each corner has its own colour,
    // which makes a swapped or mirrored corner visible.
    std::string file = dir.writePng("panel.png", 30, 30, [](int x, int y) {
        bool midX = x >= 10 && x < 20, midY = y >= 10 && y < 20;
        if (midX && midY) return kBlue;
        if (midX || midY) return kGreen;
        if (y < 10) return x < 10 ? kWhite : kMagenta;
        return x < 10 ? kRed : kYellow;
    });
    // Here y runs upwards, against the rows of the picture: in the 90x60 case (85, 55) is the top
    // right corner and must be magenta.
    struct Probe {
        float x, y;  // from the bottom left of the drawn panel
        Color4B expected;
    };
    // The probes sit just inside the slice borders. In the 90x60 case x = 5 falls in the 10-pixel
    // corner, while (15, 15) is already in the blue centre; corners stretched three times across
    // would reach to 30.
    struct Case {
        Size size;
        std::vector<Probe> probes;
    } cases[] = {
        // Stretched 3x across and 2x up, the corners stay 10 pixels.
        {Size(90, 60),
         {{5, 5, kRed},
          {20, 5, kGreen},
          {85, 5, kYellow},
          {85, 55, kMagenta},
          {70, 55, kGreen},
          {5, 55, kWhite},
          {5, 20, kGreen},
          {85, 40, kGreen},
          {45, 30, kBlue},
          {15, 15, kBlue}}},
        // Too narrow for two 10-pixel corners: both shrink to 6; the height keeps them at 10.
        {Size(12, 40),
         {{3, 5, kRed}, {9, 5, kYellow}, {3, 20, kGreen}, {9, 20, kGreen}, {3, 35, kWhite}, {9, 35, kMagenta}}},
        // Too small both ways: four 5x5 corners.
        {Size(10, 10), {{2, 2, kRed}, {7, 2, kYellow}, {2, 7, kWhite}, {7, 7, kMagenta}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        auto panel = Scale9Sprite::create(file, Rect(10, 10, 10, 10));
        ASSERT_NE(panel, nullptr);
        // A new panel has the size of its picture until it is given another.
        EXPECT_EQ(panel->getContentSize(), Size(30, 30));
        panel->setContentSize(c.size);
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setPosition(10, 10);
        scene->addChild(panel);
        draw();
        // The panel's anchor is its bottom left corner at (10, 10), hence the 10 added to each
        // probe.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(colorNear(at(10 + p.x, 10 + p.y), p.expected)) << "at " << p.x << "," << p.y;
        // Each colour in the picture counts as lit, so the number must be the exact area, 5400 for
        // 90x60. A seam between slices or a row past the edge would change it.
        EXPECT_EQ(countLit(Rect(0, 0, kW, kH)), int(c.size.width * c.size.height)) << "drawn area";
        panel->removeFromParent();
    }
}

TEST_F(SpriteTest, NineSliceCapInsetsDefaultToTheMiddleThirdAndStayInsideThePicture) {
    auto tex = solidTexture(30, 60, kWhite);
    // A third of 30 is 10 and a third of 60 is 20, which gives the middle cell of a three by three
    // grid.
    EXPECT_EQ(Scale9Sprite::createWithTexture(tex)->getCapInsets(), Rect(10, 20, 10, 20));
    // The request is cut to the 30x60 picture. Across, 20 to 60 becomes 20 to 30, so the width is
    // 10; down, -5 to 25 becomes 0 to 25, so the height is 25.
    EXPECT_EQ(Scale9Sprite::createWithTexture(tex, Rect(20, -5, 40, 30))->getCapInsets(), Rect(20, 0, 10, 25));
    EXPECT_EQ(Scale9Sprite::create("no-such-panel.png"), nullptr);
}

TEST_F(SpriteTest, NineSliceTakesANewPictureAtItsDrawnSizeWithItsInsetsRefitted) {
    test::TempDir dir("eng_sprite_");
    std::string red = dir.writePng("red.png", 30, 30, [](int, int) { return kRed; });
    std::string blue = dir.writePng("blue.png", 12, 60, [](int, int) { return kBlue; });
    auto panel = Scale9Sprite::create(red, Rect(10, 10, 10, 10));
    ASSERT_NE(panel, nullptr);
    panel->setContentSize(Size(80, 40));
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(10, 10);
    scene->addChild(panel);

    // A picture that cannot be loaded leaves the old one in place, so the original size is still
    // 30x30.
    EXPECT_FALSE(panel->setTexture("no-such-picture.png"));
    EXPECT_EQ(panel->getOriginalSize(), Size(30, 30));

    ASSERT_TRUE(panel->setTexture(blue));
    // The size set earlier stays; only the original size follows the new picture.
    EXPECT_EQ(panel->getContentSize(), Size(80, 40));
    EXPECT_EQ(panel->getOriginalSize(), Size(12, 60));
    // The insets asked for (10, 10, 10, 10) no longer fit a 12-wide picture: cut to its width.
    EXPECT_EQ(panel->getCapInsets(), Rect(10, 10, 2, 10));
    draw();
    EXPECT_TRUE(colorNear(at(50, 30), kBlue));
    // 80 * 40 = 3200 lit pixels mean the panel is fully covered. The insets leave 10 and 40 rows
    // outside the middle, together more than the panel's 40, so these rows have to shrink as well.
    EXPECT_EQ(countLit(Rect(0, 0, kW, kH)), 80 * 40);
}

// ---- ProgressTimer -----------------------------------------------------------------------------

class SpriteProgressTimerTest : public SpriteTest {
protected:
    // A 40x40 white timer whose bottom left is at (20, 20).
    std::shared_ptr<ProgressTimer> addTimer(ProgressTimer::Type type) {
        // The timer draws a 40x40 sprite centred on (40, 40), so it covers 20 to 60 both ways, the
        // square that litAt and kArea count on. Move or resize it and those two must follow.
        auto t = ProgressTimer::create(Sprite::createWithTexture(solidTexture(40, 40, kWhite)));
        t->setType(type);
        t->setPosition(40, 40);
        scene->addChild(t);
        return t;
    }
    bool litAt(Vec2 fraction) const {
        // Fraction (0, 0) is the bottom left of the timer and (1, 1) the top right, so 0.25 lands
        // on 30 and 0.75 on 50. The brightness limit is the same as in countLit.
        Color4B c = at(20 + fraction.x * 40, 20 + fraction.y * 40);
        return (c.r + c.g + c.b) > 60;
    }
    // The timer's whole square, 1600 pixels when full.
    static constexpr Rect kArea{20, 20, 40, 40};
};

TEST_F(SpriteProgressTimerTest, BarAtHalfCoversHalfFromItsMidpoint) {
    // The midpoint is where the bar grows from and the rate picks the axis. From the middle out,
    // half covers 0.25 to 0.75 across, so 0.6 is lit and 0.1 dark.
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        bool reverse;
        Vec2 lit, dark;  // fractions of the timer
    } cases[] = {
        {"left to right", {0, 0.5f}, {1, 0}, false, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"left to right, reversed", {0, 0.5f}, {1, 0}, true, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"right to left", {1, 0.5f}, {1, 0}, false, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"bottom up", {0.5f, 0}, {0, 1}, false, {0.5f, 0.25f}, {0.5f, 0.75f}},
        {"from the middle out", {0.5f, 0.5f}, {1, 0}, false, {0.6f, 0.2f}, {0.1f, 0.5f}},
    };
    auto timer = addTimer(ProgressTimer::Type::Bar);
    timer->setPercentage(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One timer serves all the cases, so each sets midpoint, rate and direction anew; a
        // skipped one would carry over from the case before.
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setReverseDirection(c.reverse);
        draw();
        EXPECT_TRUE(litAt(c.lit));
        EXPECT_FALSE(litAt(c.dark));
        // Half of 1600 is 800 wherever the bar starts. The tolerance of 40 is one row or column of
        // the timer.
        EXPECT_NEAR(countLit(kArea), 800, 40);
    }
}

TEST_F(SpriteProgressTimerTest, RadialSweepsFromTwelveOClock) {
    // The sweep is clockwise unless reversed: 25% fills the top right quadrant, or the top left
    // when reversed. At 75% reversed, the top right is the one still dark.
    struct Case {
        float percentage;
        bool reverse;
        // Quadrants: top left, top right, bottom left, bottom right.
        bool tl, tr, bl, br;
    } cases[] = {
        {0, false, false, false, false, false}, {25, false, false, true, false, false},
        {25, true, true, false, false, false},  {50, false, false, true, false, true},
        {75, true, true, false, true, true},    {100, false, true, true, true, true},
    };
    auto timer = addTimer(ProgressTimer::Type::Radial);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percentage << "%" << (c.reverse ? " counter-clockwise" : ""));
        timer->setPercentage(c.percentage);
        timer->setReverseDirection(c.reverse);
        draw();
        // The probes are the centres of the quadrants, well away from the borders where a sweep of
        // whole quarters ends.
        EXPECT_EQ(litAt({0.25f, 0.75f}), c.tl);
        EXPECT_EQ(litAt({0.75f, 0.75f}), c.tr);
        EXPECT_EQ(litAt({0.25f, 0.25f}), c.bl);
        EXPECT_EQ(litAt({0.75f, 0.25f}), c.br);
        // Round a square's centre, eighths of a turn cover eighths of the area.
        EXPECT_NEAR(countLit(kArea), 1600 * c.percentage / 100, 40);
    }
}

TEST_F(SpriteProgressTimerTest, RadialSweepBetweenCornersEndsOnTheEdge) {
    auto timer = addTimer(ProgressTimer::Type::Radial);
    // An eighth of a turn is 45 degrees. Seen from the centre, (0.6, 0.95) lies about 13 degrees
    // past twelve and is lit, (0.95, 0.6) about 77 degrees and still dark, and (0.4, 0.95) lies
    // before the start.
    timer->setPercentage(12.5f);  // to the top right corner
    draw();
    EXPECT_TRUE(litAt({0.6f, 0.95f}));
    EXPECT_FALSE(litAt({0.95f, 0.6f}));
    EXPECT_FALSE(litAt({0.4f, 0.95f}));

    // Round the bottom left corner, a quarter turn covers the whole square.
    timer->setMidpoint({0, 0});
    timer->setPercentage(25);
    draw();
    EXPECT_NEAR(countLit(kArea), 1600, 40);
    // From the bottom left corner, 45 degrees ends on the diagonal, so the half above it is lit
    // and the half below stays dark.
    timer->setPercentage(12.5f);
    draw();
    EXPECT_TRUE(litAt({0.25f, 0.75f}));
    EXPECT_FALSE(litAt({0.75f, 0.25f}));
}

TEST_F(SpriteProgressTimerTest, PercentageIsClampedAndFollowsTheActions) {
    auto timer = addTimer(ProgressTimer::Type::Bar);
    // Values outside 0 to 100 end on the nearer limit; those inside pass unchanged.
    for (auto [in, out] : {std::pair{150.0f, 100.0f}, {-5.0f, 0.0f}, {42.0f, 42.0f}}) {
        timer->setPercentage(in);
        EXPECT_FLOAT_EQ(timer->getPercentage(), out) << in;
    }

    Director* d = Director::getInstance();
    timer->setPercentage(20);
    // Starts from the current value: from 20 to 80 in one second, the middle is 20 + 60 * 0.5 =
    // 50.
    timer->runAction(ProgressTo::create(1.0f, 80));
    d->advance(0.5);
    EXPECT_NEAR(timer->getPercentage(), 50, 0.5);
    // Brings the time to 1.1 seconds, past the end, where the value must be exactly 80 with no
    // overshoot.
    d->advance(0.6);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 80);

    auto fromTo = ProgressFromTo::create(1.0f, 100, 0);
    // The action brings its own start, so the timer goes from 100 and not from the 80 it shows:
    // after a quarter of the second it is at 75. Running a clone shows that both ends are copied
    // with it.
    timer->runAction(fromTo->clone());
    d->advance(0.25);
    EXPECT_NEAR(timer->getPercentage(), 75, 0.5);
    d->advance(1);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
}

// ---- Animation ---------------------------------------------------------------------------------

class SpriteAnimateTest : public SpriteTest {
protected:
    void SetUp() override {
        // The base sets up the scene that addChild needs below, so it has to run first.
        SpriteTest::SetUp();
        auto tex = solidTexture(30, 10, kWhite);
        for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::create(tex, Rect(i * 10.0f, 0, 10, 10)));
        // Smaller than the animation frames on purpose, 5x5 against 10x10, so the sprite's content
        // size shows whether it took over a new frame.
        original = SpriteFrame::create(tex, Rect(0, 0, 5, 5));
        sprite = Sprite::createWithSpriteFrame(original);
        scene->addChild(sprite);
    }
    // Units 1, 2, 1: frame 1 shows for the middle half of each loop.
    std::shared_ptr<Animation> uneven(unsigned loops) {
        // Four units of 0.1 seconds make a loop of 0.4 seconds. Within a loop frame 0 starts at 0,
        // frame 1 at a quarter and frame 2 at three quarters.
        return Animation::create({{frames[0], 1}, {frames[1], 2}, {frames[2], 1}}, 0.1f, loops);
    }
    // Compares the frame objects themselves and not their rectangles. Returns the index in frames,
    // -1 for the original frame and -2 for one the fixture does not know.
    int shownFrame() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getSpriteFrame() == frames[i]) return int(i);
        return sprite->getSpriteFrame() == original ? -1 : -2;
    }

    std::vector<std::shared_ptr<SpriteFrame>> frames;
    std::shared_ptr<SpriteFrame> original;
    std::shared_ptr<Sprite> sprite;
};

TEST_F(SpriteAnimateTest, EachFrameShowsFromItsStartTime) {
    // t is the fraction of the whole run, loops included. With two loops 0.45 is 0.9 of the first
    // and shows frame 2, 0.5 opens the second with frame 0, and 0.65 is 0.3 into it, frame 1. At
    // 1.0 the last frame stays instead of wrapping to the first.
    struct Case {
        unsigned loops;
        float t;
        int frame;
    } cases[] = {
        {1, 0.0f, 0}, {1, 0.2f, 0}, {1, 0.25f, 1}, {1, 0.7f, 1}, {1, 0.75f, 2}, {1, 0.99f, 2}, {1, 1.0f, 2},
        {2, 0.1f, 0}, {2, 0.2f, 1}, {2, 0.45f, 2}, {2, 0.5f, 0}, {2, 0.65f, 1}, {2, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops at " << c.t);
        auto animate = Animate::create(uneven(c.loops));
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f * c.loops);
        // The action is driven by hand and not through the sprite's running actions, so update
        // gets exactly the fraction in the table.
        animate->startWithTarget(sprite.get());
        // Coming from a later frame first: the frame follows the time, not only forward steps.
        animate->update(0.999f);
        animate->update(c.t);
        EXPECT_EQ(shownFrame(), c.frame);
        EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    }
}

TEST_F(SpriteAnimateTest, TheEndShowsTheLastOrTheOriginalFrame) {
    Director* d = Director::getInstance();
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restoring" : "keeping the last frame");
        // The previous round leaves the sprite on another frame; without this, the second round
        // would have the wrong frame to restore.
        sprite->setSpriteFrame(original);
        auto animation = uneven(2);
        animation->setRestoreOriginalFrame(restore);
        sprite->runAction(Animate::create(animation));
        // 0.32 of a 0.4 second loop is past 0.3, where frame 2 begins. The next step reaches 0.47,
        // which is 0.07 into the second loop and so frame 0 again.
        d->advance(0.32);
        EXPECT_EQ(shownFrame(), 2);
        d->advance(0.15);
        EXPECT_EQ(shownFrame(), 0) << "the second loop starts over";
        // 0.87 seconds in total, past the 0.8 of two loops, so the action has finished and been
        // removed before the final frame is read.
        d->advance(0.4);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(shownFrame(), restore ? -1 : 2);
    }
}

TEST_F(SpriteAnimateTest, AClonePlaysOnItsOwnSprite) {
    auto other = Sprite::createWithSpriteFrame(original);
    scene->addChild(other);
    auto animate = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f));
    // Frames given as a plain list last one unit each, so three of them take 0.3 seconds.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite->runAction(animate);
    Director* d = Director::getInstance();
    d->advance(0.15);
    // The clone is made while the first action is 0.15 seconds in, yet must start from zero. After
    // another 0.12 the first is at 0.27 and shows frame 2, while the clone is at 0.12 and shows
    // frame 1.
    other->runAction(animate->clone());
    d->advance(0.12);
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(other->getSpriteFrame(), frames[1]);
}

}  // namespace
