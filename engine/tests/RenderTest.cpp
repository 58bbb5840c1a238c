// Pixels drawn by the offscreen SDL renderer: transforms, draw order, opacity, clipping and the
// GPU copies of textures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eng/ClippingRectangleNode.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/ProgressTimer.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;

namespace {

// Canvas and target have the same size, so one design unit is one pixel. Only the direction of y
// differs: design y runs up, pixel rows run down.
constexpr int kW = 120;
constexpr int kH = 120;

// The other colours have 0 or 255 in each channel, so this blue of 96 cannot be mistaken for a
// drawn shape or for cleared black.
constexpr Color4B kBackground{0, 0, 96, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kCyan{0, 255, 255, 255};
constexpr Color4B kMagenta{255, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// A 120x120 design canvas drawn 1:1 into a 120x120 offscreen target.
class RenderTest : public test::OffscreenSceneFixture {
protected:
    RenderTest() : OffscreenSceneFixture(kW, kH) {}
    void SetUp() override {
        OffscreenSceneFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this check
        // the next line would go on to use a scene or renderer that may not be there.
        if (HasFatalFailure()) return;
        // The low z keeps the backdrop under the nodes the tests add to the scene, whose default z
        // is 0.
        scene->addChild(LayerColor::create(kBackground), -100);
    }
};

// ---- a whole scene through a PNG screenshot ----------------------------------------------------

TEST_F(RenderTest, ScreenshotOfASmallSceneHasTheExpectedColours) {
    test::TempDir dir("eng_render_");
    // Top half red, bottom half yellow: shows whether pictures end up upside down.
    std::string cardFile = dir.path("card.png");
    // The callback counts rows from the top of the picture, so y < 10 is the upper half.
    ASSERT_TRUE(test::savePng(makeSurface(40, 20, [](int, int y) { return y < 10 ? kRed : kYellow; }), cardFile));

    auto sprite = Sprite::create(cardFile);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(30, 90);  // covers x 10..50, y 80..100
    scene->addChild(sprite);

    // Left half green, right half cyan; turned a quarter clockwise its left end points up.
    auto stick = Sprite::createWithTexture(
        Texture::createFromSurface(makeSurface(10, 4, [](int x, int) { return x < 5 ? kGreen : kCyan; })));
    // A child's position is measured from its parent's lower left corner, not from the parent's
    // centre.
    stick->setPosition(20, 10);  // the card's centre
    stick->setRotation(90);
    stick->setScale(2);  // 8 wide, 20 high: x 26..34, y 80..100
    sprite->addChild(stick);

    auto clip = ClippingRectangleNode::create(Rect(0, 0, 30, 30));
    clip->setPosition(70, 10);
    // The clip shows x 70..100, y 10..40 on the canvas, while this layer spans x 50..150, y
    // -10..90. The probes left, above and right of the clip therefore hit places the layer would
    // paint if it were not clipped.
    auto big = LayerColor::create(kMagenta, 100, 100);
    big->setPosition(-20, -20);
    clip->addChild(big);
    scene->addChild(clip);

    auto timer = ProgressTimer::create(Sprite::createWithTexture(solidTexture(30, 30, kWhite)));
    timer->setPosition(25, 30);  // covers x 10..40, y 15..45
    // The picture is white, so tinting it yields exactly this orange.
    timer->setColor(Color3B(255, 128, 0));
    // The sweep starts at twelve o'clock and runs clockwise, so 25 percent fills the upper right
    // quarter around the centre (25, 30) and leaves the other three empty.
    timer->setPercentage(25);
    scene->addChild(timer);

    draw();
    std::string shotFile = dir.path("shot.png");
    ASSERT_TRUE(renderer->saveScreenshot(shotFile));
    SDL_Surface* loaded = IMG_Load(shotFile.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks a pixel format to suit the file. Converting gives one known layout to read
    // from, and as the result is a separate surface the loaded one can be freed at once.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, kW);
    ASSERT_EQ(shot->h, kH);

    const Color4B orange{255, 128, 0, 255};
    // Points lie at least two pixels inside the area they test, so rounding at edges does not
    // matter. (38, 92) is where the stick would show cyan had it not been turned; seeing the
    // card's red there proves the rotation.
    struct Probe {
        const char* what;
        float x, y;  // design space
        Color4B expected;
    } probes[] = {
        {"background", 5, 5, kBackground},
        {"card top", 14, 96, kRed},
        {"card bottom", 14, 84, kYellow},
        {"turned child, top end", 30, 98, kGreen},
        {"turned child, bottom end", 30, 82, kCyan},
        {"card where the unturned child would be", 38, 92, kRed},
        {"clipped child inside the clip", 85, 25, kMagenta},
        {"clipped child left of the clip", 62, 25, kBackground},
        {"clipped child above the clip", 85, 48, kBackground},
        {"clipped child right of the clip", 108, 25, kBackground},
        {"progress, first quarter", 32, 38, orange},
        {"progress, top left", 18, 38, kBackground},
        {"progress, bottom right", 32, 22, kBackground},
        {"progress, bottom left", 18, 22, kBackground},
    };
    for (const Probe& p : probes) {
        // Surface rows count down from the top: design y 96 is row 24, which lies in the card's
        // red half at rows 20 to 30.
        EXPECT_TRUE(colorNear(surfacePixel(shot, int(p.x), int(kH - p.y)), p.expected)) << p.what;
        // The screenshot is what the renderer holds.
        EXPECT_TRUE(colorNear(at(p.x, p.y), p.expected)) << p.what << " (read back)";
    }
    SDL_FreeSurface(shot);
}

// ---- order and opacity -------------------------------------------------------------------------

TEST_F(RenderTest, OverlappingSiblingsDrawInZThenArrivalOrder) {
    // With equal z the later child wins. Otherwise the higher z wins, whatever the order of
    // adding, and this also holds between two negative values.
    struct Case {
        int zFirst, zSecond;
        Color4B expected;  // first is red, second is green
    } cases[] = {
        {0, 0, kGreen},
        {1, 0, kRed},
        {0, -1, kRed},
        {-2, -1, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.zFirst << " then " << c.zSecond);
        // A fresh holder for each case keeps the sorting between these two siblings, and removing
        // it afterwards clears the canvas for the next.
        auto holder = Node::create();
        auto first = Sprite::createWithTexture(solidTexture(40, 40, kRed));
        auto second = Sprite::createWithTexture(solidTexture(40, 40, kGreen));
        // The squares cover x 30..70 and x 50..90, so they overlap from 50 to 70. The probes at 35
        // and 85 touch one square each and show that both were really drawn.
        first->setPosition(50, 60);
        second->setPosition(70, 60);
        holder->addChild(first, c.zFirst);
        holder->addChild(second, c.zSecond);
        scene->addChild(holder);
        draw();
        EXPECT_TRUE(colorNear(at(60, 60), c.expected)) << "overlap";
        EXPECT_TRUE(colorNear(at(35, 60), kRed)) << "first alone";
        EXPECT_TRUE(colorNear(at(85, 60), kGreen)) << "second alone";
        holder->removeFromParent();
    }
}

TEST_F(RenderTest, ChildrenBelowZeroDrawUnderTheirParent) {
    for (int z : {-1, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "child z " << z);
        auto parent = Sprite::createWithTexture(solidTexture(40, 40, kRed));
        parent->setPosition(60, 60);
        auto child = Sprite::createWithTexture(solidTexture(20, 20, kGreen));
        // (20, 20) is the parent's centre, so the smaller child lies wholly within it and is
        // hidden when drawn first. A z of 0 already counts as above the parent.
        child->setPosition(20, 20);
        parent->addChild(child, z);
        scene->addChild(parent);
        draw();
        EXPECT_TRUE(colorNear(at(60, 60), z < 0 ? kRed : kGreen));
        parent->removeFromParent();
    }
}

TEST_F(RenderTest, OpacityCascadesToTheDrawnPixels) {
    // White over black turns the effective opacity directly into grey: 128 over 128 gives 128 *
    // 128 / 255 = 64. Without cascading the child ignores its parent and stays at 255.
    struct Case {
        uint8_t parentOpacity;
        bool cascade;
        uint8_t childOpacity;
        uint8_t expectedGrey;  // white over black
    } cases[] = {
        {128, true, 255, 128}, {128, false, 255, 255}, {128, true, 128, 64}, {0, true, 255, 0}, {255, true, 51, 51},
    };
    // The blue backdrop from SetUp would shine through half-transparent white and spoil the grey
    // values, so it is replaced by black.
    scene->removeAllChildren();
    scene->addChild(LayerColor::create(kBlack), -100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent " << int(c.parentOpacity) << (c.cascade ? " cascading" : "")
                                        << ", child " << int(c.childOpacity));
        // A plain node draws nothing itself, so the pixel read shows the child alone.
        auto parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        parent->setCascadeOpacityEnabled(c.cascade);
        auto child = Sprite::createWithTexture(solidTexture(40, 40, kWhite));
        child->setOpacity(c.childOpacity);
        child->setPosition(60, 60);
        parent->addChild(child);
        scene->addChild(parent);
        draw();
        uint8_t g = c.expectedGrey;
        EXPECT_TRUE(colorNear(at(60, 60), Color4B(g, g, g, 255)));
        parent->removeFromParent();
    }
}

// ---- clipping ----------------------------------------------------------------------------------

TEST_F(RenderTest, NestedClippingNodesIntersectAndEndWithTheirSubtree) {
    struct Probe {
        float x, y;
        Color4B expected;
        const char* what;
    };
    // The outer clip covers 10..70 on both axes. An inner clip at 40 spans 40..100, leaving 40..70
    // visible; one at -20 spans -20..40, leaving 10..40. Points inside just one of the two must
    // stay blue.
    struct Case {
        Vec2 innerPosition;  // the inner 60x60 clip, overhanging one corner of the outer one
        std::vector<Probe> probes;
    } cases[] = {
        {{40, 40},
         {{60, 60, kGreen, "inside both"},
          {30, 30, kBackground, "outer only"},
          {90, 60, kBackground, "inner only, right"},
          {60, 90, kBackground, "inner only, above"}}},
        {{-20, -20},
         {{30, 30, kGreen, "inside both"},
          {5, 30, kBackground, "inner only, left"},
          {30, 5, kBackground, "inner only, below"},
          {60, 60, kBackground, "outer only"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inner clip at " << c.innerPosition.x << "," << c.innerPosition.y);
        auto outer = ClippingRectangleNode::create(Rect(10, 10, 60, 60));  // 10..70
        auto inner = ClippingRectangleNode::create(Rect(0, 0, 60, 60));
        inner->setPosition(c.innerPosition);
        // Large enough to cover the whole canvas at both inner positions, so a blue pixel can only
        // come from clipping and not from the fill ending there.
        auto fill = LayerColor::create(kGreen, 300, 300);
        fill->setPosition(-150, -150);
        inner->addChild(fill);
        outer->addChild(inner);
        scene->addChild(outer);
        // Drawn after the clipped subtree, and outside both clips.
        auto after = LayerColor::create(kRed, 10, 10);
        after->setPosition(100, 5);
        // Added last at the same z, so it draws after the clips. If one were still in force, this
        // layer would not show up.
        scene->addChild(after);
        draw();
        for (const Probe& p : c.probes) EXPECT_TRUE(colorNear(at(p.x, p.y), p.expected)) << p.what;
        EXPECT_TRUE(colorNear(at(105, 10), kRed)) << "a later sibling is not clipped";
        outer->removeFromParent();
        after->removeFromParent();
    }
}

TEST_F(RenderTest, PoppingAClipRestoresTheOneAround) {
    // Straight on the renderer, in pixels (y down).
    auto fillAll = [&](Color4B c) {
        // Corners run around the full target in pixel coordinates, so what stays black after a
        // fill was held back by a clip.
        const Vec2 full[4] = {{0, kH}, {kW, kH}, {kW, 0}, {0, 0}};
        renderer->fillQuad(full, c);
    };
    renderer->beginFrame(kBlack);
    renderer->pushClipRect(Rect(0, 0, 60, 60));
    // The two rectangles share no pixel. An empty intersection must hide everything; treating it
    // as no clip at all would paint the target red.
    renderer->pushClipRect(Rect(80, 80, 20, 20));  // disjoint: nothing may show
    fillAll(kRed);
    renderer->popClipRect();
    fillAll(kGreen);  // the first clip again
    renderer->popClipRect();
    // Both earlier clips are popped by now. This one lies outside the first, so cyan can appear
    // only if nothing is left to intersect with.
    renderer->pushClipRect(Rect(100, 0, 20, 20));
    fillAll(kCyan);
    renderer->popClipRect();
    renderer->endFrame();

    EXPECT_TRUE(colorNear(renderer->readPixel(30, 30), kGreen));
    EXPECT_TRUE(colorNear(renderer->readPixel(90, 90), kBlack)) << "the disjoint clip drew";
    EXPECT_TRUE(colorNear(renderer->readPixel(70, 30), kBlack)) << "the first clip leaked";
    EXPECT_TRUE(colorNear(renderer->readPixel(110, 10), kCyan));
    EXPECT_TRUE(colorNear(renderer->readPixel(110, 30), kBlack));
}

TEST_F(RenderTest, ClipOfATurnedNodeIsItsBoundsOnScreen) {
    // A 20x20 clip turned 45 degrees about its centre spans about 28 pixels each way.
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 20, 20));
    // The anchor is a fraction of the content size, so matching the clip's 20x20 puts the pivot at
    // its centre, (10, 10).
    clip->setContentSize(Size(20, 20));
    clip->setAnchorPoint(Vec2(0.5f, 0.5f));
    clip->setPosition(60, 60);
    clip->setRotation(45);
    auto fill = LayerColor::create(kGreen, 40, 40);
    // The fill reaches 10 units past the clip on each side. Even after turning it covers both (48,
    // 48) and (40, 60), so the clip alone decides which of them is green.
    fill->setPosition(-10, -10);
    clip->addChild(fill);
    scene->addChild(clip);
    draw();
    EXPECT_TRUE(colorNear(at(60, 60), kGreen));
    // The bounds reach 14.1 pixels from the centre, from about 46 to 74. (48, 48) is within them,
    // but its offsets add up to 24, which puts it outside the turned square. Clipping follows the
    // upright bounds.
    EXPECT_TRUE(colorNear(at(48, 48), kGreen)) << "the corner of the bounds outside the turned square";
    EXPECT_TRUE(colorNear(at(40, 60), kBackground));
}

// ---- GPU copies --------------------------------------------------------------------------------

TEST_F(RenderTest, NewPixelsOfATextureReachTheScreen) {
    auto tex = solidTexture(20, 20, kRed);
    auto sprite = Sprite::createWithTexture(tex);
    sprite->setPosition(60, 60);
    scene->addChild(sprite);
    draw();
    ASSERT_TRUE(colorNear(at(60, 60), kRed));

    // Same texture object, same size, and the sprite is not touched: the renderer has to notice by
    // itself that its GPU copy is out of date.
    tex->setSurface(makeSurface(20, 20, [](int, int) { return kCyan; }));
    draw();
    EXPECT_TRUE(colorNear(at(60, 60), kCyan));

    // A different size needs a new GPU texture, not the old one refilled.
    tex->setSurface(makeSurface(40, 20, [](int x, int) { return x < 20 ? kYellow : kMagenta; }));
    // The sprite would otherwise go on showing a 20x20 part. With the full width it is centred on
    // 60, yellow up to x 60 and magenta beyond.
    sprite->setTextureRect(Rect(0, 0, 40, 20));  // x 40..80
    draw();
    EXPECT_TRUE(colorNear(at(45, 60), kYellow));
    EXPECT_TRUE(colorNear(at(75, 60), kMagenta));
}

TEST_F(RenderTest, GpuCopiesOfTexturesNoLongerDrawnAreDropped) {
    auto kept = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    kept->setPosition(20, 20);
    scene->addChild(kept);
    auto gone = Sprite::createWithTexture(solidTexture(10, 10, kGreen));
    gone->setPosition(60, 60);
    scene->addChild(gone);
    draw();
    // One copy for each sprite's texture; the plain colour backdrop adds none.
    EXPECT_EQ(renderer->getCachedTextureCount(), 2u);

    gone->removeFromParent();
    // The scene's reference went with the line above and this drops the last one. Both are needed,
    // since a sprite still held somewhere would keep its texture alive.
    gone.reset();  // the texture dies with its only sprite, and its GPU copy with the next frame
    draw();
    EXPECT_EQ(renderer->getCachedTextureCount(), 1u);
    EXPECT_TRUE(colorNear(at(20, 20), kRed));

    // A texture that sat out that long is uploaded again when it comes back.
    kept->setVisible(false);
    // The <= draws one frame more than the idle limit. The hidden sprite still owns its texture,
    // so only the GPU copy goes, and the count falls to 0.
    for (uint64_t i = 0; i <= SdlRenderer::kTextureIdleFrames; ++i) draw();
    EXPECT_EQ(renderer->getCachedTextureCount(), 0u);
    kept->setVisible(true);
    draw();
    EXPECT_TRUE(colorNear(at(20, 20), kRed));
}

// ---- window target -----------------------------------------------------------------------------

TEST(RenderWindowTest, ScreenshotAfterPresentShowsTheLastFrame) {
    // The hint has to be set before the video subsystem starts, which is when SDL chooses its
    // driver. The dummy driver lets this run on machines without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video subsystem: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    if (!window) {
        // GTEST_SKIP returns from the test, so the subsystem is shut down first.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    {
        // Lives in an inner block so that the renderer is destroyed before the window it draws
        // into.
        auto r = SdlRenderer::createWindowRenderer(window);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        EXPECT_FALSE(r->isOffscreen());
        EXPECT_EQ(r->getOutputSize(), Size(64, 48));
        r->beginFrame(kBlack);
        const Vec2 box[4] = {{10, 30}, {30, 30}, {30, 10}, {10, 10}};
        r->fillQuad(box, kGreen);
        r->endFrame();
        // Read after the frame was presented. SDL does not promise that the back buffer keeps its
        // contents past that point, so the renderer must still be able to supply the finished
        // frame. The box covers 10..30 both ways, leaving (40, 20) black.
        EXPECT_TRUE(colorNear(r->readPixel(20, 20), kGreen));
        EXPECT_TRUE(colorNear(r->readPixel(40, 20), kBlack));
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
