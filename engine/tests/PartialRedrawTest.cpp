// Frames that redraw only what changed must show exactly what a whole redraw shows: each kind of
// change is drawn both ways and every pixel compared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/ClippingRectangleNode.h"
#include "eng/Director.h"
#include "eng/DrawList.h"
#include "eng/Label.h"
#include "eng/Node.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;

namespace {

// Edge of the square design area in design units. The output is this times the scale, so 200 or
// 300 pixels, and at scale 1 one unit is one pixel.
constexpr int kDesign = 200;
constexpr float kFrame = 1.0f / 60.0f;

// A small table of every node kind. The director draws damage only into `partial`; `whole` is
// drawn from the same scene in full after each frame, for comparison.
class PartialRedrawTest : public SceneFixture {
public:
    // Call restart() before this when a test builds more than once. The checks inside are fatal
    // only to this method, so callers must test HasFatalFailure() before they use the renderers.
    void build(float outputScale) {
        searchResourcesThen(files);
        const int out = static_cast<int>(kDesign * outputScale);
        dir->setFrameSize(Size(out, out));
        dir->setDesignResolutionSize(Size(kDesign, kDesign), ResolutionPolicy::ShowAll);
        partial = SdlRenderer::createOffscreen(out, out);
        whole = SdlRenderer::createOffscreen(out, out);
        ASSERT_TRUE(partial && whole) << SDL_GetError();
        // The director gets a plain pointer while the fixture keeps ownership, so `partial` has to
        // stay alive as long as the director draws to it.
        dir->setRenderer(partial.get());
        dir->setDrawDamageOnly(true);
        dir->setClearColor(clearColor);

        // Colour changes with x and y and alternates between neighbours, so a picture shifted by a
        // single pixel already differs. Three rows are half transparent to bring blending in. The
        // largest products, 230 and 210 or 225, still fit in a byte.
        auto striped = makeTexture(24, 16, [](int x, int y) {
            return Color4B(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15), (x + y) % 2 ? 200 : 40,
                           y < 3 ? 128 : 255);
        });
        // The lowest z keeps this layer under everything else, which also makes it the scene's
        // first child. It measures 24000 of the 40000 square units.
        scene->addChild(LayerColor::create(Color4B(0, 90, 40, 255), 160, 150), -10);
        sprite = Sprite::createWithTexture(striped);
        // The fractional position puts the edges between pixels, where rounding the damage the
        // wrong way would show.
        sprite->setPosition(60.5f, 70.25f);
        scene->addChild(sprite);
        // Scaled and overlapping the sprite: its blit is cut by the damage of its neighbours.
        scaled = Sprite::createWithTexture(striped);
        scaled->setPosition(75, 80);
        scaled->setScale(1.7f, 1.3f);
        scene->addChild(scaled, -1);
        turned = Sprite::createWithTexture(striped);
        turned->setPosition(140, 60);
        turned->setRotation(30);
        scene->addChild(turned);
        label = Label::createWithTTF("Pot 1,200", "Arial", 18);
        label->setPosition(100, 170);
        scene->addChild(label);
        clip = ClippingRectangleNode::create(Rect(0, 0, 50, 40));
        clip->setPosition(20, 110);
        clipped = Sprite::createWithTexture(striped);
        clipped->setPosition(45, 20);
        clipped->setScale(2);
        clip->addChild(clipped);
        scene->addChild(clip);
        // The middle part leaves a border of 4 on every side of the 24 by 16 picture, as 4 + 16 +
        // 4 is 24 and 4 + 8 + 4 is 16.
        panel = Scale9Sprite::createWithTexture(striped, Rect(4, 4, 16, 8));
        panel->setContentSize(Size(70, 30));
        panel->setPosition(150, 120);
        scene->addChild(panel);
        ring = ProgressTimer::create(Sprite::createWithTexture(striped));
        ring->setScale(2);
        ring->setPercentage(40);
        ring->setPosition(40, 30);
        scene->addChild(ring);
        // An empty parent for pictures that a change adds later.
        holder = Node::create();
        scene->addChild(holder);
        // The first frame gives `partial` a complete picture. Later frames only patch it, so an
        // area they miss keeps its old pixels and fails the comparison.
        dir->step(kFrame);
    }

    // Draws the scene in full into `whole` and compares every pixel with `partial`.
    ::testing::AssertionResult picturesAgree() {
        drawWhole(*whole);
        return samePictures(*partial, *whole);
    }

    // Visits the scene directly instead of stepping the director, so no time passes between the
    // two pictures. It uses the director's transform to land on the same pixels, and the fixture's
    // clear colour, which must therefore match the one set on the director.
    void drawWhole(SdlRenderer& into) {
        into.beginFrame(clearColor);
        scene->visit(into, dir->getDesignToFrameTransform(), DrawInherit{});
        into.endFrame();
    }

    // Both pictures must have the same size, because the loops take their limits from the first
    // one. The result names the first differing pixel and the total number of them.
    static ::testing::AssertionResult samePictures(const SdlRenderer& first, const SdlRenderer& second) {
        SDL_Surface* a = first.captureSurface();
        SDL_Surface* b = second.captureSurface();
        auto result = ::testing::AssertionSuccess();
        int differing = 0;
        // A failed capture gives null, which skips the loop and is reported further down as "no
        // picture".
        for (int y = 0; a && b && y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                Color4B pa = surfacePixel(a, x, y), pb = surfacePixel(b, x, y);
                if (pa == pb) continue;
                // The counter is raised after the test, so only the first difference writes its
                // coordinates and colours, and the rest are just counted.
                if (differing++ == 0)
                    result = ::testing::AssertionFailure()
                             << "first at (" << x << ", " << y << "): " << int(pa.r) << "," << int(pa.g) << ","
                             << int(pa.b) << "," << int(pa.a) << " instead of " << int(pb.r) << "," << int(pb.g) << ","
                             << int(pb.b) << "," << int(pb.a);
            }
        if (differing) result << "; " << differing << " pixels differ";
        if (!a || !b) result = ::testing::AssertionFailure() << "no picture";
        // The captured surfaces belong to this function. SDL_FreeSurface accepts null, so a failed
        // capture needs no special case.
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        return result;
    }

    TempDir files{"partial_redraw"};
    // Held here because two places need the same value. A test that changes it must also pass it
    // to the director, or the whole redraw would use a different background.
    Color4B clearColor{10, 20, 30, 255};
    // The fixture owns both targets; they always have equal size, as samePictures() requires.
    std::unique_ptr<SdlRenderer> partial, whole;
    std::shared_ptr<Sprite> sprite, scaled, turned, clipped;
    std::shared_ptr<Label> label;
    std::shared_ptr<ClippingRectangleNode> clip;
    std::shared_ptr<Scale9Sprite> panel;
    std::shared_ptr<ProgressTimer> ring;
    std::shared_ptr<Node> holder;
};

struct Change {
    const char* what;
    // Called for frames 0, 1, 2: each frame changes the picture again.
    std::function<void(PartialRedrawTest&, int)> apply;
};

// The entries look up the nodes through the fixture when they run, not when the list is made, so
// one list serves many rebuilt scenes. Each entry assumes a freshly built scene and frames in the
// order 0, 1, 2; hide and show, for example, hides, shows and hides again.
std::vector<Change> everyKindOfChange() {
    using T = PartialRedrawTest;
    return {
        {"move", [](T& t, int i) { t.sprite->setPosition(60.5f + 7.25f * (i + 1), 70.25f - 3.5f * i); }},
        {"hide and show", [](T& t, int i) { t.sprite->setVisible(i % 2 == 1); }},
        {"fade", [](T& t, int i) { t.sprite->setOpacity(static_cast<uint8_t>(200 - 60 * i)); }},
        {"recolour", [](T& t, int i) { t.sprite->setColor(Color3B(255, static_cast<uint8_t>(80 * i), 90)); }},
        {"label text", [](T& t, int i) { t.label->setString(i == 1 ? "Pot 12" : "Pot 1,2" + std::to_string(i)); }},
        {"add a child",
         [](T& t, int i) {
             // The chip is translucent, so what lies under it must be drawn again correctly too.
             // Chips are 10 wide and 9 apart, so each one overlaps the one before by a unit.
             auto chip = Sprite::createWithTexture(solidTexture(10, 10, Color4B(250, 250, 0, 200)));
             chip->setPosition(70.0f + 9 * i, 85);
             t.holder->addChild(chip);
         }},
        {"remove a child",
         [](T& t, int i) {
             // The panel has a different pointer type from the two sprites, so it cannot share
             // their conditional expression.
             if (i == 2) {
                 t.panel->removeFromParent();
             } else {
                 (i == 0 ? t.sprite : t.turned)->removeFromParent();
             }
         }},
        {"rotate and scale",
         [](T& t, int i) {
             // The angle goes 47, 64, 81. The scale starts from its built value at frame 0, so
             // that frame tests the rotation alone.
             t.turned->setRotation(30.0f + 17 * (i + 1));
             t.scaled->setScale(1.7f - 0.2f * i, 1.3f + 0.15f * i);
         }},
        {"clipping node",
         [](T& t, int i) {
             t.clipped->setPosition(45.0f - 6 * i, 20.0f + 4 * i);
             // The last frame also shrinks the region from 50 by 40 to 30 by 25, so the strip that
             // is no longer covered has to be repainted with what lies behind.
             if (i == 2) t.clip->setClippingRegion(Rect(5, 5, 30, 25));
         }},
        {"nine-slice", [](T& t, int i) { t.panel->setContentSize(Size(70.0f - 12 * i, 30.0f + 5 * i)); }},
        {"draw order", [](T& t, int i) { t.scaled->setLocalZOrder(i % 2 == 0 ? 1 : -1); }},
        {"progress ring", [](T& t, int i) { t.ring->setPercentage(40.0f + 15 * i); }},
        {"far apart",
         [](T& t, int i) {
             // Three nodes in different parts of the picture change in one frame, which gives
             // damage in several separate places.
             t.ring->setPercentage(90.0f - 20 * i);
             t.label->setString("Pot " + std::to_string(3 + i));
             t.panel->setOpacity(static_cast<uint8_t>(250 - 50 * i));
         }},
        {"tint and fade a label and a nine-slice",
         [](T& t, int i) {
             // Tint and opacity change together, on nodes that are drawn from glyphs and from
             // slices instead of one plain picture.
             t.label->setColor(Color3B(static_cast<uint8_t>(255 - 70 * i), 200, 90));
             t.label->setOpacity(static_cast<uint8_t>(230 - 60 * i));
             t.panel->setColor(Color3B(120, 255, static_cast<uint8_t>(40 * i)));
             t.panel->setOpacity(static_cast<uint8_t>(180 - 50 * i));
         }},
    };
}

TEST_F(PartialRedrawTest, EachKindOfChangeDrawsTheSamePixelsAsAWholeRedraw) {
    const std::vector<Change> changes = everyKindOfChange();
    // At 1.5 the output is 300 pixels wide and whole design units fall between pixels, which tests
    // the rounding of damage edges.
    for (float outputScale : {1.0f, 1.5f}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(outputScale));
            // The scene is rebuilt for every change, since entries such as removing a child leave
            // it without nodes that others need.
            restart();
            build(outputScale);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(picturesAgree()) << "the first frame";
            for (int i = 0; i < 3; ++i) {
                c.apply(*this, i);
                dir->step(kFrame);
                // Without this the comparison would prove little: a frame that redrew everything
                // would match the whole redraw trivially.
                EXPECT_FALSE(dir->getLastFrameDamage().full) << "frame " << i << " redrew everything";
                EXPECT_TRUE(picturesAgree()) << "frame " << i;
            }
        }
    }
}

// The offscreen target's ARGB layout, which blends tinted and faded pictures faster, draws every
// frame of every kind of change exactly as the RGBA layout does.
TEST_F(PartialRedrawTest, TheArgbLayoutDrawsTheSamePixelsAsRgba) {
    for (float outputScale : {1.0f, 1.5f}) {
        for (const Change& c : everyKindOfChange()) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(outputScale));
            restart();
            build(outputScale);
            if (HasFatalFailure()) return;
            // The size is read from the existing target so that both pictures can be compared
            // pixel by pixel.
            const Size out = whole->getOutputSize();
            auto rgba = SdlRenderer::createOffscreen(static_cast<int>(out.width), static_cast<int>(out.height),
                                                     SdlRenderer::Layout::Rgba);
            ASSERT_NE(rgba, nullptr) << SDL_GetError();
            for (int i = 0; i < 4; ++i) {
                // Round 0 compares the untouched scene; rounds 1 to 3 apply the changes for frames
                // 0 to 2. No step is needed, because drawWhole() visits the scene itself.
                if (i > 0) c.apply(*this, i - 1);
                drawWhole(*whole);
                drawWhole(*rgba);
                EXPECT_TRUE(samePictures(*whole, *rgba)) << "frame " << i;
            }
        }
    }
}

// A fade in place redraws the same area frame after frame: from the third frame on, what lies
// under it is put back from a kept copy instead of drawn, until something under it changes.
TEST_F(PartialRedrawTest, AFadeInPlacePutsBackWhatLiesUnderItUntilThatChanges) {
    for (float outputScale : {1.0f, 1.5f}) {
        SCOPED_TRACE("at scale " + std::to_string(outputScale));
        restart();
        build(outputScale);
        if (HasFatalFailure()) return;
        using T = PartialRedrawTest;
        // One step of a single running timeline. The rows depend on each other, because whether
        // something can be put back follows from what the frames before it drew and kept.
        struct Frame {
            const char* what;
            std::function<void(T&)> under;  // a change under the fading sprite
            // Whether this frame is expected to restore part of the picture from a kept copy.
            bool putBack;
        };
        const std::vector<Frame> frames = {
            {"the first frame of the fade", nullptr, false},
            {"the second, which keeps what is under it", nullptr, false},
            {"the third", nullptr, true},
            {"the fourth", nullptr, true},
            // What is kept no longer matches: drawn, and what is still the same under it kept.
            {"the picture under it recoloured", [](T& t) { t.scaled->setColor(Color3B(90, 255, 255)); }, false},
            {"the layer under both put back", nullptr, true},
            {"and all that is under the fade again", nullptr, true},
            // The area grows with the stretched picture: nothing kept for it yet.
            {"the picture under it moved by a pixel", [](T& t) { t.scaled->setPositionX(76); }, false},
            {"a new picture between them",
             [](T& t) {
                 // The holder's parent is the scene. At z -1 the chip arrives after the scaled
                 // sprite and before the fading one at z 0, so it is drawn between them.
                 auto chip = Sprite::createWithTexture(solidTexture(8, 8, Color4B(250, 250, 0, 200)));
                 chip->setPosition(62, 72);
                 t.holder->getParent()->addChild(chip, -1);
             },
             false},
            {"put back with the new picture", nullptr, true},
            {"and again", nullptr, true},
        };
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            // An empty function means that nothing but the fade itself changes in this frame.
            if (f.under) f.under(*this);
            // The opacity drops by 20 each frame, from 250 to 50 over the eleven rows, so it
            // changes every time and never reaches zero.
            sprite->setOpacity(static_cast<uint8_t>(250 - 20 * i));
            dir->step(kFrame);
            const auto& damage = dir->getLastFrameDamage();
            EXPECT_FALSE(damage.full) << f.what;
            // Compares whether anything was put back, not how many pixels, so the exact size of
            // the kept area is left open.
            EXPECT_EQ(damage.putBack > 0, f.putBack) << f.what;
            // Putting back a stale copy would pass the count above but fail here.
            EXPECT_TRUE(picturesAgree()) << f.what;
        }
    }
}

TEST_F(PartialRedrawTest, AStillFrameDrawsNothingAndLargeOrSizeChangesDrawAll) {
    build(1);
    if (HasFatalFailure()) return;
    // The second frame has a finished picture to compare with and nothing has changed since.
    dir->step(kFrame);
    EXPECT_FALSE(dir->getLastFrameDamage().full);
    EXPECT_EQ(dir->getLastFrameDamage().pixels, 0) << "nothing changed";

    label->setString("Pot 7");
    dir->step(kFrame);
    const auto& small = dir->getLastFrameDamage();
    EXPECT_FALSE(small.full);
    EXPECT_GT(small.pixels, 0);
    // The limit is 10000 of the 40000 pixels, far above what one short label needs but well below
    // a full redraw.
    EXPECT_LT(small.pixels, kDesign * kDesign / 4) << "a label's change redraws around the label";

    // The layer has the lowest z and so comes first among the children. It takes up 60 percent of
    // the design area, enough for the director to give up on partial drawing.
    scene->getChildren().front()->setOpacity(200);  // the big colour layer
    dir->step(kFrame);
    EXPECT_TRUE(dir->getLastFrameDamage().full) << "most of the screen changed";
    EXPECT_TRUE(picturesAgree());

    // Both copies of the colour have to change together, or picturesAgree() would compare two
    // different backgrounds.
    clearColor = Color4B(200, 0, 0, 255);
    dir->setClearColor(clearColor);
    dir->step(kFrame);
    EXPECT_TRUE(dir->getLastFrameDamage().full) << "a new clear colour";
    EXPECT_TRUE(picturesAgree());

    dir->drawScene();
    EXPECT_TRUE(dir->getLastFrameDamage().full) << "drawScene() draws the whole picture";

    auto bigger = SdlRenderer::createOffscreen(kDesign + 10, kDesign);
    ASSERT_NE(bigger, nullptr);
    // The new target holds nothing of the previous picture, so patching it would leave most of it
    // undrawn.
    dir->setRenderer(bigger.get());
    dir->step(kFrame);
    EXPECT_TRUE(dir->getLastFrameDamage().full) << "another target";
    // `bigger` is destroyed when the test ends, so the director has to be given a target that
    // lives on with the fixture.
    dir->setRenderer(partial.get());
}

// The damage between two recordings, without pixels.
TEST(DrawListTest, DamageCoversWhatMovedAppearedOrChangedOrder) {
    // Records a 10 by 10 square with its lowest corner at (x, y). The expected boxes below are one
    // pixel larger on each side, so a square at 10 gives 9 to 21.
    auto quad = [](DrawList& list, float x, float y, Color4B c) {
        Vec2 corners[4] = {{x, y + 10}, {x + 10, y + 10}, {x + 10, y}, {x, y}};
        list.fillQuad(corners, c);
    };
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    DrawList before, after;
    before.reset(Size(100, 100));
    quad(before, 10, 10, red);
    quad(before, 50, 50, blue);

    // The same list is recorded anew for each comparison, while `before` stays the fixed starting
    // point.
    after.reset(Size(100, 100));
    quad(after, 10, 10, red);
    quad(after, 50, 50, blue);
    EXPECT_TRUE(after.damageSince(before, false).empty()) << "the same commands";

    after.reset(Size(100, 100));
    quad(after, 50, 50, blue);
    quad(after, 10, 10, red);
    auto swapped = after.damageSince(before, false);
    ASSERT_EQ(swapped.size(), 1u) << "one of the two swapped squares is redrawn where it was and is";
    // Redrawing either square is enough to restore the order, so the test accepts both answers.
    EXPECT_TRUE(swapped[0] == (PixelBox{9, 9, 21, 21}) || swapped[0] == (PixelBox{49, 49, 61, 61}));

    after.reset(Size(100, 100));
    quad(after, 10, 10, red);
    quad(after, 55, 50, blue);
    auto moved = after.damageSince(before, false);
    ASSERT_EQ(moved.size(), 1u) << "old and new place merge when they overlap";
    // The old place spans 49 to 61 and the new one 54 to 66, so together they make 49 to 66
    // across, with the height unchanged.
    EXPECT_EQ(moved[0], (PixelBox{49, 49, 66, 61}));

    after.reset(Size(100, 100));
    quad(after, 10, 10, red);
    // The clip cuts the blue square at x 55. The damage must still reach 61, because the half that
    // disappeared has to be painted over.
    after.pushClipRect(Rect(0, 0, 55, 100));
    quad(after, 50, 50, blue);
    after.popClipRect();
    auto clipped = after.damageSince(before, false);
    ASSERT_EQ(clipped.size(), 1u) << "a new clip is a change";
    EXPECT_EQ(clipped[0], (PixelBox{49, 49, 61, 61}));

    after.reset(Size(100, 100));
    quad(after, 10, 10, red);
    quad(after, 50, 50, blue);
    quad(after, 90, 5, red);
    quad(after, 2, 85, blue);
    EXPECT_EQ(after.damageSince(before, false).size(), 2u) << "two far corners stay two boxes";
    // The last argument limits the number of boxes, so the two corners have to be joined into one.
    EXPECT_EQ(after.damageSince(before, false, 1).size(), 1u);
}

}  // namespace
