// The basic widgets: check box, slider, loading bar, panel layouts, image view, button and text,
// driven by scripted touches and checked through their renderers and drawn pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/Scale9Sprite.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/Slider.h"
#include "eng/ui/Text.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::ui;

namespace {

// These tests build widgets from small pictures written to a temp folder, send them touches
// through the Director's event dispatcher, and check the result in callback logs, renderer state
// and pixels read back from a 400x400 offscreen target. Each picture has to be written before a
// widget loads it by name, and a widget has to be in the running scene before it is touched or
// drawn. A change shows in the pixels only after the next frame, so draw() comes before at(). The
// Director and the sprite frame cache are shared by the whole process, which is why the fixture
// resets both around each test.
constexpr int kW = 400, kH = 400;
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Alpha is ignored here, unlike in test::colorNear, and a difference equal to the tolerance still
// counts as a match.
bool near(Color4B a, Color4B b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 400x400 design canvas drawn 1:1 offscreen; pictures are written to a temp folder that is
// searched after the build's resources (which hold the fonts).
class BasicWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        // Both singletons outlive a test, so what an earlier one left in them is dropped before
        // the new search paths, target and scene are set.
        d->reset();
        SpriteFrameCache::getInstance()->reset();
        test::searchResourcesThen(dir_);
        // The fixture owns the target while the Director only draws into it, so it must be kept in
        // a member for as long as the Director may use it.
        renderer_ = test::attachOffscreenRenderer(kW, kH);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        scene_ = Scene::create();
        d->runWithScene(scene_);
    }
    void TearDown() override {
        // The Director is told to forget the target before renderer_ is destroyed below; the other
        // way round it would be left with a dangling pointer.
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->reset();
        renderer_.reset();
    }

    static EventDispatcher* ed() { return Director::getInstance()->getEventDispatcher(); }

    // The returned path is dropped because the tests load pictures by bare name through the search
    // paths.
    void writePng(const std::string& name, int w, int h, Color4B c) { dir_.writeSolidPng(name, w, h, c); }

    // Runs a whole frame of 1/60 s rather than only drawing, so work put off until the next frame,
    // such as a marked layout, is done too.
    void draw() { Director::getInstance()->step(1.0f / 60); }
    // The drawn pixel under a design point (y up).
    Color4B at(float x, float y) const {
        // Rows count down from the top, so y 0 is row 399 and y 399 is row 0; at(150, 110) reads
        // column 150, row 289. Fractions are cut off, not rounded.
        return renderer_->readPixel(static_cast<int>(x), static_cast<int>(kH - 1 - y));
    }

    // Both halves happen at one point with no move or frame between them, so a widget under the
    // point sees a complete click at once.
    void tap(Vec2 p) {
        ed()->dispatchTouchBegan(p);
        ed()->dispatchTouchEnded(p);
    }

    // Members are destroyed in reverse order, so the folder is removed only after the scene and
    // the target are gone.
    test::TempDir dir_{"eng_basic_widgets_"};
    std::unique_ptr<SdlRenderer> renderer_;
    std::shared_ptr<Scene> scene_;
};

// ---- check box -----------------------------------------------------------------------------------

TEST_F(BasicWidgetsTest, CheckBoxFlipsAfterTheTapCallbacksAndThenReportsTheNewState) {
    writePng("box.png", 30, 30, kBlue);
    writePng("cross.png", 20, 20, kRed);
    auto box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box->getFrontCrossRenderer(), nullptr);
    box->setPosition(100, 100);
    scene_->addChild(box);

    std::vector<std::string> log;
    // The state is read when a callback runs, not when it is registered, so each log entry shows
    // whether the flip had already happened at that moment.
    auto state = [&box] { return std::string(box->isSelected() ? "on" : "off"); };
    box->addTouchEventListener([&](Widget*, TouchEventType t) {
        if (t == TouchEventType::Ended) log.push_back("ended:" + state());
    });
    box->addClickEventListener([&](Widget*) { log.push_back("click:" + state()); });
    box->addEventListener([&](CheckBox* sender, CheckBoxEventType t) {
        EXPECT_EQ(sender, box.get());
        log.push_back(std::string(t == CheckBoxEventType::Selected ? "selected:" : "unselected:") + state());
    });

    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());
    tap({100, 100});
    // The touch and click callbacks still see the old state; the flip comes after them, and the
    // check box's own event is the only one that sees the new state. Handlers that read
    // isSelected() depend on this order.
    EXPECT_EQ(log, (std::vector<std::string>{"ended:off", "click:off", "selected:on"}));
    EXPECT_TRUE(box->getFrontCrossRenderer()->isVisible());

    log.clear();
    tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"ended:on", "click:on", "unselected:off"}));
    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());

    // A touch ending off the box, or a change from code, flips nothing and tells nobody.
    log.clear();
    // The touch listener logs only Ended, so the empty log also shows that letting go outside the
    // box does not reach it as Ended.
    ed()->dispatchTouchBegan({100, 100});
    ed()->dispatchTouchEnded({300, 300});
    // The second tap left the box off, so this is a real change of state and not a repeat that
    // would have been silent anyway.
    box->setSelected(true);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_TRUE(box->getFrontCrossRenderer()->isVisible());
}

TEST_F(BasicWidgetsTest, CheckBoxShowsItsPressedAndDisabledPictures) {
    // The five pictures can look alike because this test reads the visible flags and never draws.
    for (const char* n : {"bg.png", "bg_sel.png", "cross.png", "bg_off.png", "cross_off.png"})
        writePng(n, 30, 30, kBlue);
    auto box = CheckBox::create("bg.png", "bg_sel.png", "cross.png", "bg_off.png", "cross_off.png");
    box->setPosition(100, 100);
    box->setSelected(true);
    scene_->addChild(box);
    auto visible = [&box] {
        std::string v;
        // The table fixes the order in which names are joined, and each name carries its trailing
        // space, so the expected strings must follow the same order and end with a space.
        const std::pair<const char*, Sprite*> parts[] = {{"bg ", box->getBackGroundRenderer()},
                                                         {"bg_sel ", box->getBackGroundSelectedRenderer()},
                                                         {"cross ", box->getFrontCrossRenderer()},
                                                         {"bg_off ", box->getBackGroundDisabledRenderer()},
                                                         {"cross_off ", box->getFrontCrossDisabledRenderer()}};
        for (auto [name, s] : parts)
            if (s->isVisible()) v += name;
        return v;
    };
    EXPECT_EQ(visible(), "bg cross ");
    ed()->dispatchTouchBegan({100, 100});
    // Pressing swaps only the background; the cross stays, because the box is still selected.
    EXPECT_EQ(visible(), "bg_sel cross ");
    // A cancelled touch ends the press without flipping the box. It must remain selected here, or
    // the disabled cross would not be expected below.
    ed()->dispatchTouchCancelled();
    box->setEnabled(false);
    EXPECT_EQ(visible(), "bg_off cross_off ");
}

// ---- slider --------------------------------------------------------------------------------------

class SliderFixture : public BasicWidgetsTest {
protected:
    void SetUp() override {
        // The base part comes first: it sets the search path and the scene that the pictures and
        // the slider below rely on.
        BasicWidgetsTest::SetUp();
        writePng("bar.png", 200, 20, kBlue);
        writePng("progress.png", 200, 20, kGreen);
        writePng("ball.png", 16, 30, kRed);
        writePng("ball_down.png", 16, 30, kRed);
        slider = Slider::create("bar.png", "ball.png");
        slider->loadProgressBarTexture("progress.png");
        slider->loadSlidBallTexturePressed("ball_down.png");
        // With the anchor in the corner, the position is the bar's lower left, so a fraction f of
        // the bar lies at x 100 + 200 * f.
        slider->setAnchorPoint({0, 0});
        slider->setPosition(100, 100);  // the bar covers x 100..300, y 100..120
        scene_->addChild(slider);
        // The listener writes to a member of the fixture, and the value is read from the sender at
        // the time of the event, so the log keeps both the order and the value of each change.
        slider->addEventListener([this](Slider* s, SliderEventType t) {
            switch (t) {
            case SliderEventType::PercentChanged: log.push_back("changed:" + std::to_string(s->getPercent())); break;
            case SliderEventType::SlideBallDown: log.push_back("down"); break;
            case SliderEventType::SlideBallUp: log.push_back("up"); break;
            case SliderEventType::SlideBallCancel: log.push_back("cancel"); break;
            }
        });
    }
    // A point at a fraction of the bar's width, on the bar.
    static Vec2 along(float fraction) { return {100 + 200 * fraction, 110}; }

    std::shared_ptr<Slider> slider;
    std::vector<std::string> log;
};
using BasicWidgetsSliderTest = SliderFixture;

TEST_F(BasicWidgetsSliderTest, TouchesSetTheValueFromTheirPositionAlongTheBar) {
    // The size comes from the bar picture alone; the ball is 30 high and does not enlarge it.
    EXPECT_EQ(slider->getContentSize(), Size(200, 20));
    // x 150 is 50 of 200 along the bar, so the value jumps to 25 on the touch itself, without
    // waiting for a move.
    ed()->dispatchTouchBegan(along(0.25f));
    EXPECT_EQ(slider->getPercent(), 25);
    EXPECT_TRUE(slider->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FALSE(slider->getSlidBallNormalRenderer()->isVisible());
    ed()->dispatchTouchMoved(along(0.75f));
    EXPECT_EQ(slider->getPercent(), 75);
    // The ball's position is in the slider's own space, so 75% of 200 gives 150 and not the
    // scene's 250.
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 150);
    ed()->dispatchTouchMoved(along(0.75f));  // no change, no event
    // Once the touch has begun on the slider it is followed anywhere: x 500 is clamped to 100, and
    // x -50 to 0 even though y 300 is far above the bar.
    ed()->dispatchTouchMoved({500, 110});
    EXPECT_EQ(slider->getPercent(), 100);
    ed()->dispatchTouchMoved({-50, 300});
    EXPECT_EQ(slider->getPercent(), 0);
    ed()->dispatchTouchEnded({-50, 300});
    // The press is reported before the value it causes, and the repeated move to 0.75 leaves a
    // single changed:75.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "changed:25", "changed:75", "changed:100", "changed:0", "up"}));
    EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());

    // Values set from code move the ball but fire nothing.
    log.clear();
    slider->setPercent(40);
    // 40% of the 200 wide bar is 80.
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 80);
    slider->setPercent(140);
    EXPECT_EQ(slider->getPercent(), 100);
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(BasicWidgetsSliderTest, ValuesRoundToTheNearestStepOfTheMaximum) {
    struct Case {
        int max;
        float fraction;
        int expected;
    };
    // The value is fraction * max rounded to a whole number: 0.126 * 100 = 12.6 gives 13 and 12.4
    // gives 12, while with a maximum of 10, 2.6 gives 3 and 2.4 gives 2. The pairs lie on either
    // side of a half, so plain truncation would fail the first of each.
    const Case cases[] = {{100, 0.126f, 13}, {100, 0.124f, 12}, {10, 0.26f, 3}, {10, 0.24f, 2}, {1000, 0.5f, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " at " << c.fraction);
        slider->setMaxPercent(c.max);
        // Starting again from 0 makes each case depend on its own tap, as no expected value is 0.
        slider->setPercent(0);
        tap(along(c.fraction));
        EXPECT_EQ(slider->getPercent(), c.expected);
    }
}

TEST_F(BasicWidgetsSliderTest, TouchesOffTheBarAndCancelledTouches) {
    // The ball at value 0 is centred on (100, 110) and reaches up to y 125, so y 200 misses both
    // it and the bar, which ends at y 120.
    ed()->dispatchTouchBegan({200, 200});  // above the bar and the ball
    ed()->dispatchTouchEnded({200, 200});
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_EQ(log, std::vector<std::string>{});

    // The ball sticks out of the bar and can be grabbed there.
    ed()->dispatchTouchBegan({100, 123});
    // y 123 is above the bar but inside the ball. x 100 stands for 0, which the slider already
    // has, so the press is reported with no change of value.
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    ed()->dispatchTouchCancelled();
    // A cancelled touch ends with its own event in place of "up", so a listener waiting for the
    // end of a drag must handle both.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cancel"}));

    log.clear();
    slider->setEnabled(false);
    tap(along(0.5f));
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(BasicWidgetsSliderTest, ProgressBarIsDrawnUpToTheValue) {
    // Half of the bar puts the ball at x 200, where it covers x 192 to 208. The probes at 150 and
    // 250 therefore see only the progress picture and the bare bar.
    slider->setPercent(50);
    draw();
    EXPECT_TRUE(near(at(150, 110), kGreen));
    EXPECT_TRUE(near(at(250, 110), kBlue));
    // y 122 is above the bar's top edge at 120, so red there can come only from the ball.
    EXPECT_TRUE(near(at(200, 122), kRed)) << "the ball sits at the value";
}

// ---- loading bar ---------------------------------------------------------------------------------

TEST_F(BasicWidgetsTest, LoadingBarPercentIsClampedAndKeptOverATextureReload) {
    writePng("load_a.png", 100, 10, kRed);
    writePng("load_b.png", 50, 10, kGreen);
    auto bar = LoadingBar::create("load_a.png");
    // Values outside 0 to 100 are cut to the nearest end, and 42.5 shows that fractions are kept
    // rather than rounded.
    const std::pair<float, float> clamps[] = {{-5, 0}, {150, 100}, {42.5f, 42.5f}, {100, 100}, {0, 0}};
    for (auto [in, out] : clamps) {
        bar->setPercent(in);
        EXPECT_FLOAT_EQ(bar->getPercent(), out) << in;
    }
    bar->setPercent(30);
    ASSERT_TRUE(bar->loadTexture("load_b.png"));
    EXPECT_FLOAT_EQ(bar->getPercent(), 30);
    // The content size is that of the full picture, not of the filled part, so it stays 50 wide at
    // 30%.
    EXPECT_EQ(bar->getContentSize(), Size(50, 10));
    auto* sprite = dynamic_cast<Sprite*>(bar->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);
    // The sprite shows only the filled share of the new texture: 30% of 50 is 15. The old texture
    // would have given 30.
    EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 15);

    // A failed load must leave the bar as it was: same file name, same renderer object.
    EXPECT_FALSE(bar->loadTexture("missing.png"));
    EXPECT_EQ(bar->getTextureFile(), "load_b.png");
    EXPECT_EQ(bar->getVirtualRenderer(), sprite);
}

TEST_F(BasicWidgetsTest, LoadingBarDrawsOnlyTheFilledPartFromItsSide) {
    // Left half red, right half green, so the side shown is visible.
    SDL_Surface* s = test::makeSurface(100, 10, [](int x, int) { return x < 50 ? kRed : kGreen; });
    // savePng frees the surface, so s must not be used after this line.
    ASSERT_TRUE(test::savePng(s, dir_.path("halves.png")));

    struct Case {
        LoadingBar::Direction direction;
        float percent;
        bool stretched;
        // Probes at x (bar from 100 to 300 when stretched, else 100 to 200), what they show.
        std::vector<std::pair<float, Color4B>> probes;
    };
    // The texture is cropped, not squeezed. Right at 25% shows the last quarter, x 175 to 200,
    // which is green; Left at 75% shows x 100 to 175, red up to 150 and green after it. Stretched
    // to 200 wide, Left at 25% ends at x 150 and Right at 50% starts at x 200.
    const Case cases[] = {
        {LoadingBar::Direction::Left, 25, false, {{110, kRed}, {130, kBlack}, {190, kBlack}}},
        {LoadingBar::Direction::Right, 25, false, {{110, kBlack}, {170, kBlack}, {190, kGreen}}},
        {LoadingBar::Direction::Left, 75, false, {{140, kRed}, {160, kGreen}, {190, kBlack}}},
        {LoadingBar::Direction::Left, 0, false, {{101, kBlack}, {150, kBlack}}},
        {LoadingBar::Direction::Left, 25, true, {{120, kRed}, {160, kBlack}}},
        {LoadingBar::Direction::Right, 50, true, {{180, kBlack}, {220, kGreen}, {290, kGreen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "right " << (c.direction == LoadingBar::Direction::Right) << " at "
                                        << c.percent << " stretched " << c.stretched);
        // The percent is given before the direction and the size, so the later setters have to
        // work out the filled part again for the probes to match.
        auto bar = LoadingBar::create("halves.png", c.percent);
        bar->setDirection(c.direction);
        bar->setAnchorPoint({0, 0});
        bar->setPosition(100, 100);
        if (c.stretched) {
            // This comes before setContentSize because a bar that follows its picture would not
            // take the 200 wide size.
            bar->ignoreContentAdaptWithSize(false);
            bar->setContentSize(Size(200, 10));
        }
        scene_->addChild(bar);
        draw();
        for (auto [x, color] : c.probes) EXPECT_TRUE(near(at(x, 105), color)) << "at x " << x;
        // The bars share one place on the canvas; one left behind would show through where the
        // next case expects black.
        scene_->removeChild(bar);
    }
}

// ---- panel layouts -------------------------------------------------------------------------------

std::shared_ptr<Widget> child(Layout& panel, Size size, Vec2 anchor, LinearLayoutParameter p) {
    auto w = Widget::create();
    w->setContentSize(size);
    w->setAnchorPoint(anchor);
    // The margins are in the order left, top, right, bottom, and an empty parameter means no
    // margins and the default gravity, which puts a child at the left of a vertical panel.
    w->setLayoutParameter(p);
    panel.addChild(w);
    return w;
}

TEST_F(BasicWidgetsTest, VerticalLayoutStacksChildrenFromTheTopWithMarginsAndGravity) {
    auto panel = Layout::create();
    panel->setContentSize(Size(200, 300));
    panel->setLayoutType(Layout::Type::Vertical);
    // Different anchors: each child is placed by its box, its position follows its anchor.
    auto a = child(*panel, {50, 40}, {0, 0}, {{10, 5, 0, 0}, LinearGravity::Left});
    auto b = child(*panel, {60, 20}, {0.5f, 0.5f}, {{0, 10, 20, 15}, LinearGravity::Right});
    auto hidden = child(*panel, {60, 100}, {0, 0}, {});
    // A hidden child takes no room. If its height of 100 counted, the children after it would sit
    // 100 lower.
    hidden->setVisible(false);
    auto c = child(*panel, {80, 30}, {1, 1}, {{10, 0, 0, 0}, LinearGravity::CenterHorizontal});
    auto d = child(*panel, {30, 30}, {0, 0}, {});
    // Arranges at once, without a frame; the panel is not in a scene, so no draw would do it.
    panel->forceDoLayout();

    EXPECT_EQ(a->getPosition(), Vec2(10, 255));   // top 300 - 5, 40 high
    // The top is a's bottom edge 255 less the margin 10, and the right edge is 200 - 20 = 180.
    // With a centred anchor the position is the middle of that box.
    EXPECT_EQ(b->getPosition(), Vec2(150, 235));  // box 120..180 x, 225..245 y
    // The top is 225 less b's bottom margin 15, which is 210. Centring gives x (200 - 80) / 2 =
    // 60, plus the left margin 10, and the anchor (1, 1) makes the position the box's top right
    // corner.
    EXPECT_EQ(c->getPosition(), Vec2(150, 210));  // box 70..150 x: centred plus the margin
    // c ends at 210 - 30 = 180, so this 30 high child starts at 150.
    EXPECT_EQ(d->getPosition(), Vec2(0, 150));
}

TEST_F(BasicWidgetsTest, HorizontalLayoutRowsChildrenFromTheLeft) {
    auto panel = Layout::create();
    panel->setContentSize(Size(300, 100));
    panel->setLayoutType(Layout::Type::Horizontal);
    auto a = child(*panel, {50, 40}, {0, 0}, {{5, 10, 0, 0}, LinearGravity::None});
    auto b = child(*panel, {20, 20}, {0.5f, 0.5f}, {{10, 0, 15, 5}, LinearGravity::Bottom});
    auto c = child(*panel, {30, 40}, {0, 0}, {{0, 0, 0, 0}, LinearGravity::CenterVertical});
    panel->forceDoLayout();
    // Without a gravity the child hangs from the top: 100 - 10 - 40 = 50.
    EXPECT_EQ(a->getPosition(), Vec2(5, 50));
    // a ends at 55, so with the margin 10 the box covers x 65 to 85. The bottom margin 5 puts it
    // at y 5 to 25, and the centred anchor gives (75, 15).
    EXPECT_EQ(b->getPosition(), Vec2(75, 15));
    // x is b's right edge 85 plus its right margin 15, and y is (100 - 40) / 2.
    EXPECT_EQ(c->getPosition(), Vec2(100, 30));
}

TEST_F(BasicWidgetsTest, LayoutIsRedoneBeforeDrawingWhenMarked) {
    auto panel = Layout::create();
    panel->setContentSize(Size(200, 300));
    panel->setLayoutType(Layout::Type::Vertical);
    scene_->addChild(panel);
    auto a = child(*panel, {50, 40}, {0, 0}, {});
    EXPECT_EQ(a->getPosition(), Vec2(0, 0)) << "arranged before drawing";
    draw();
    // The pending layout is done within the frame: 300 - 40 = 260.
    EXPECT_EQ(a->getPosition(), Vec2(0, 260));

    // Moved by hand, it stays until the panel is marked again.
    a->setPosition(70, 70);
    // Moving a child does not mark the panel, so a frame alone leaves the child where it was put.
    draw();
    EXPECT_EQ(a->getPosition(), Vec2(70, 70));
    panel->requestDoLayout();
    draw();
    EXPECT_EQ(a->getPosition(), Vec2(0, 260));

    // A new size rearranges.
    panel->setContentSize(Size(200, 100));
    draw();
    // Setting the size marks the panel by itself, with no requestDoLayout: 100 - 40 = 60.
    EXPECT_EQ(a->getPosition(), Vec2(0, 60));

    // Absolute leaves children where they are put.
    panel->setLayoutType(Layout::Type::Absolute);
    a->setPosition(5, 6);
    // Even a forced layout moves nothing in an absolute panel.
    panel->forceDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(5, 6));
}

TEST_F(BasicWidgetsTest, LayoutBackgroundColoursAreDrawnUnderItsChildren) {
    auto solid = Layout::create();
    solid->setContentSize(Size(100, 100));
    solid->setBackGroundColorType(Layout::BackGroundColorType::Solid);
    solid->setBackGroundColor(Color3B::RED);
    scene_->addChild(solid);
    auto gradient = Layout::create();
    gradient->setPosition(200, 0);
    gradient->setContentSize(Size(100, 200));
    gradient->setBackGroundColorType(Layout::BackGroundColorType::Gradient);
    gradient->setBackGroundColor(Color3B::RED, Color3B::BLUE);  // top to bottom by default
    scene_->addChild(gradient);
    writePng("dot.png", 20, 20, kGreen);
    auto dot = ImageView::create("dot.png");
    dot->setPosition(50, 50);
    solid->addChild(dot, -1);  // even below z 0, children go over the background
    draw();
    EXPECT_TRUE(near(at(10, 10), kRed));
    EXPECT_TRUE(near(at(50, 50), kGreen));
    // Five pixels from the end of a 200 high gradient the colour is already about 1/40 of the way
    // to the other one, some 6 steps per channel, so these probes get a wider tolerance.
    EXPECT_TRUE(near(at(250, 195), kRed, 20));
    EXPECT_TRUE(near(at(250, 5), kBlue, 20));
    EXPECT_TRUE(near(at(250, 100), Color4B(128, 0, 128, 255), 20));

    // Two ways to lose the colour are checked: zero opacity with the type still Solid, and the
    // type None.
    solid->setBackGroundColorOpacity(0);
    gradient->setBackGroundColorType(Layout::BackGroundColorType::None);
    draw();
    // The dot covers only 40 to 60 in each direction, so this probe sees the panel's own
    // background or the empty canvas.
    EXPECT_TRUE(near(at(10, 10), kBlack));
    EXPECT_TRUE(near(at(250, 100), kBlack));
}

TEST_F(BasicWidgetsTest, ClonedLayoutKeepsItsArrangementAndBackground) {
    writePng("panel.png", 30, 30, kBlue);
    auto panel = Layout::create();
    panel->setContentSize(Size(200, 300));
    panel->setLayoutType(Layout::Type::Vertical);
    panel->setBackGroundColorType(Layout::BackGroundColorType::Solid);
    panel->setBackGroundColor(Color3B::GREEN);
    ASSERT_TRUE(panel->setBackGroundImage("panel.png"));
    panel->setBackGroundImageScale9Enabled(true);
    // The name is how the copy's child is found later, since the clone makes its own children.
    child(*panel, {50, 40}, {0, 0}, {{10, 0, 0, 0}, LinearGravity::Left})->setName("a");

    auto copy = std::dynamic_pointer_cast<Layout>(panel->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::Vertical);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::Solid);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B::GREEN);
    EXPECT_EQ(copy->getBackGroundImageFile(), "panel.png");
    auto* image = dynamic_cast<Scale9Sprite*>(copy->getBackGroundImageRenderer());
    ASSERT_NE(image, nullptr);
    // A nine-sliced background fills the panel; at the picture's own size it would be 30x30.
    EXPECT_EQ(image->getContentSize(), Size(200, 300));
    copy->forceDoLayout();
    // The child's parameter was copied too: the left margin gives x 10, and y is 300 - 40 = 260.
    EXPECT_EQ(findWidget(copy, "a")->getPosition(), Vec2(10, 260));
}

// ---- image view ----------------------------------------------------------------------------------

TEST_F(BasicWidgetsTest, ImageViewSizeFollowsThePictureUnlessToldOtherwise) {
    writePng("pic.png", 40, 20, kRed);
    writePng("other.png", 10, 30, kRed);
    struct Case {
        const char* name;
        bool ignoreAdapt;  // the argument to ignoreContentAdaptWithSize
        bool scale9;
        Size expected;
    };
    // Nine-slicing frees the size even while the adapt flag is true, so only the first case
    // ignores the 100x50 given below.
    const Case cases[] = {
        {"adapting", true, false, {40, 20}},
        {"stretched", false, false, {100, 50}},
        {"nine-sliced", true, true, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ImageView::create("pic.png");
        // The modes are set before the size, because an adapting view does not take a size.
        view->ignoreContentAdaptWithSize(c.ignoreAdapt);
        view->setScale9Enabled(c.scale9);
        view->setContentSize(Size(100, 50));
        EXPECT_EQ(view->getContentSize(), c.expected);
        // This stays the picture's own size, however large the widget is.
        EXPECT_EQ(view->getVirtualRendererSize(), Size(40, 20));
        Node* r = view->getVirtualRenderer();
        ASSERT_NE(r, nullptr);
        Rect shown = r->getBoundingBox();
        // Scaled or sliced, the renderer's box must start at the widget's corner and fill its
        // whole size.
        EXPECT_EQ(shown, Rect(Vec2(), c.expected)) << "the picture covers the widget";
        EXPECT_EQ(dynamic_cast<Scale9Sprite*>(r) != nullptr, c.scale9);

        // A new picture: an adapting view takes its size, the others keep theirs.
        ASSERT_TRUE(view->loadTexture("other.png"));
        EXPECT_EQ(view->getContentSize(), c.ignoreAdapt && !c.scale9 ? Size(10, 30) : Size(100, 50));
    }
}

TEST_F(BasicWidgetsTest, ImageViewKeepsItsPictureWhenANewOneIsMissing) {
    writePng("pic.png", 40, 20, kRed);
    auto view = ImageView::create("pic.png");
    Node* before = view->getVirtualRenderer();
    EXPECT_FALSE(view->loadTexture("nope.png"));
    EXPECT_FALSE(view->loadTexture("nope.png", TextureResType::Plist));
    EXPECT_EQ(view->getTextureFile(), "pic.png");
    // Comparing pointers shows that the same renderer was kept, not replaced by an equal one.
    EXPECT_EQ(view->getVirtualRenderer(), before);
    EXPECT_EQ(view->getContentSize(), Size(40, 20));
    EXPECT_EQ(view->getChildrenCount(), 0u) << "the picture is a protected child";
}

// The same picture given again keeps the renderer it has; another picture, or the same file read
// again after the texture cache was emptied (a resource update), draws anew.
TEST_F(BasicWidgetsTest, PictureGivenAgainKeepsItsRendererUntilThePictureChanges) {
    writePng("pic.png", 40, 20, kRed);
    writePng("other.png", 40, 20, kGreen);
    auto view = ImageView::create("pic.png");
    auto button = Button::create("pic.png", "pic.png");
    // This local type hides eng::ui::Widget inside the test. It lets one loop run the same steps
    // on an image view and a button, whose load and renderer methods have different names.
    struct Widget {
        const char* name;
        std::function<bool(const std::string&)> load;
        std::function<Node*()> renderer;
    };
    const Widget widgets[] = {
        {"image view", [&](const std::string& f) { return view->loadTexture(f); },
         [&] { return view->getVirtualRenderer(); }},
        {"button", [&](const std::string& f) { return button->loadTextureNormal(f); },
         [&] { return button->getNormalRenderer(); }},
    };
    view->setPosition(100, 100);
    button->setPosition(300, 100);
    scene_->addChild(view);
    scene_->addChild(button);
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(w.load("pic.png"));
        Node* first = w.renderer();
        ASSERT_TRUE(w.load("pic.png"));
        EXPECT_EQ(w.renderer(), first);
        ASSERT_TRUE(w.load("other.png"));
        EXPECT_NE(w.renderer(), first);
        Node* second = w.renderer();
        // Only the current picture counts as given again; one used earlier and since replaced gets
        // a new renderer.
        ASSERT_TRUE(w.load("pic.png"));
        EXPECT_NE(w.renderer(), second) << "back to the first picture";
    }
    draw();
    EXPECT_TRUE(near(at(100, 100), kRed));
    EXPECT_TRUE(near(at(300, 100), kRed));
    // The file changes on disk and the cache is emptied: the same name is a new picture.
    Node* viewBefore = view->getVirtualRenderer();
    Node* buttonBefore = button->getNormalRenderer();
    writePng("pic.png", 40, 20, kBlue);
    // Until the cache is emptied, the name still stands for the texture already read, so rewriting
    // the file would not be noticed.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    ASSERT_TRUE(view->loadTexture("pic.png"));
    ASSERT_TRUE(button->loadTextureNormal("pic.png"));
    EXPECT_NE(view->getVirtualRenderer(), viewBefore);
    EXPECT_NE(button->getNormalRenderer(), buttonBefore);
    draw();
    // A new renderer alone would not prove the file was read again; the blue pixel does.
    EXPECT_TRUE(near(at(100, 100), kBlue));
    EXPECT_TRUE(near(at(300, 100), kBlue));
}

TEST_F(BasicWidgetsTest, ImageViewLoadsNamedSpriteFrames) {
    writePng("sheet.png", 64, 64, kGreen);
    auto texture = Director::getInstance()->getTextureCache()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // The frame is a 24x12 part of the 64x64 sheet, so the sizes below tell the frame from the
    // whole texture.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(texture, Rect(16, 8, 24, 12)), "icon");
    auto view = ImageView::create();
    ASSERT_TRUE(view->loadTexture("icon", TextureResType::Plist));
    EXPECT_EQ(view->getContentSize(), Size(24, 12));
    auto* sprite = dynamic_cast<Sprite*>(view->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTextureRect(), Rect(16, 8, 24, 12));
    EXPECT_FALSE(view->loadTexture("icon"));  // not a file
}

// ---- button --------------------------------------------------------------------------------------

TEST_F(BasicWidgetsTest, ButtonShowsThePictureOfItsState) {
    writePng("n.png", 40, 20, kRed);
    writePng("p.png", 40, 20, kGreen);
    writePng("d.png", 40, 20, kBlue);
    struct Case {
        const char* name;
        std::string pressed, disabled;
        bool press, disable;
        char shown;  // 'n', 'p' or 'd'
        Color3B normalColor;
    };
    const Color3B grey = Button::kDisabledTint;
    // A state with its own picture shows that one untinted. Without one the normal picture stands
    // in, tinted when disabled but unchanged when pressed.
    const Case cases[] = {
        {"normal", "p.png", "d.png", false, false, 'n', Color3B::WHITE},
        {"pressed", "p.png", "d.png", true, false, 'p', Color3B::WHITE},
        {"pressed without a picture", "", "d.png", true, false, 'n', Color3B::WHITE},
        {"disabled", "p.png", "d.png", false, true, 'd', Color3B::WHITE},
        {"disabled without a picture", "p.png", "", false, true, 'n', grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Button::create("n.png", c.pressed, c.disabled);
        b->setPosition(200, 200);
        scene_->addChild(b);
        if (c.press) ed()->dispatchTouchBegan({200, 200});
        if (c.disable) b->setEnabled(false);
        const std::pair<char, Node*> renderers[] = {
            {'n', b->getNormalRenderer()}, {'p', b->getPressedRenderer()}, {'d', b->getDisabledRenderer()}};
        for (auto [key, r] : renderers) {
            // A state without a picture may have no renderer at all, so null is skipped.
            if (r) {
                EXPECT_EQ(r->isVisible(), key == c.shown) << key;
            }
        }
        EXPECT_EQ(b->getNormalRenderer()->getColor(), c.normalColor);
        draw();
        Color4B expected = c.shown == 'p' ? kGreen : c.shown == 'd' ? kBlue : kRed;
        // The tint multiplies the drawn picture, so full red comes out as 165 and the channels
        // that were 0 stay 0.
        if (c.normalColor == grey) expected = Color4B(165, 0, 0, 255);
        EXPECT_TRUE(near(at(200, 200), expected));
        // The touch is finished before the button is removed, so that the next case starts with no
        // touch under way.
        if (c.press) ed()->dispatchTouchEnded({200, 200});
        if (c.pressed == "p.png") {
            EXPECT_FALSE(b->getPressedRenderer()->isVisible()) << "released";
        }
        scene_->removeChild(b);
    }
}

TEST_F(BasicWidgetsTest, ButtonGrowsWhilePressedOnlyWithThePressedAction) {
    writePng("n.png", 40, 20, kRed);
    for (bool action : {false, true}) {
        SCOPED_TRACE(action ? "with action" : "without");
        auto b = Button::create("n.png");
        b->setTitleText("Go");
        b->setPosition(200, 200);
        EXPECT_FALSE(b->isPressedActionEnabled());
        b->setPressedActionEnabled(action);
        scene_->addChild(b);
        ed()->dispatchTouchBegan({200, 200});
        // The picture and the title grow together by a tenth, and only when the action was turned
        // on; it is off by default.
        float grown = action ? 1.1f : 1.0f;
        EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScaleX(), grown);
        EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScaleX(), grown);
        EXPECT_EQ(b->getContentSize(), Size(40, 20)) << "the touch area stays";
        ed()->dispatchTouchEnded({200, 200});
        EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScaleX(), 1);
        EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScaleX(), 1);
        scene_->removeChild(b);
    }
}

TEST_F(BasicWidgetsTest, ButtonSizeFollowsTheNormalPictureUnlessNineSliced) {
    writePng("n.png", 40, 20, kRed);
    writePng("p.png", 80, 40, kGreen);
    auto b = Button::create("n.png", "p.png");
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    // The 80x40 pressed picture is drawn at half size, so a press does not change how large the
    // button looks.
    EXPECT_EQ(b->getPressedRenderer()->getBoundingBox(), Rect(0, 0, 40, 20)) << "fitted to the button";
    // The button still follows its picture, so this size is ignored; the same call after
    // setScale9Enabled takes effect.
    b->setContentSize(Size(100, 60));
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    b->setScale9Enabled(true);
    b->setContentSize(Size(100, 60));
    EXPECT_EQ(b->getContentSize(), Size(100, 60));
    auto* s9 = dynamic_cast<Scale9Sprite*>(b->getNormalRenderer());
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(s9->getContentSize(), Size(100, 60));
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(50, 30)) << "the title is centred";
    EXPECT_EQ(b->getChildrenCount(), 0u);

    auto late = Button::create();
    // The mode is set before there is any picture, so the size must come from the first one loaded
    // rather than stay empty.
    late->setScale9Enabled(true);
    ASSERT_TRUE(late->loadTextureNormal("n.png"));
    EXPECT_EQ(late->getContentSize(), Size(40, 20)) << "a free size starts as the picture's";
    EXPECT_FALSE(late->loadTexturePressed("missing.png"));
    EXPECT_EQ(late->getPressedRenderer(), nullptr);
}

// ---- text ----------------------------------------------------------------------------------------

TEST_F(BasicWidgetsTest, TextMeasuresItsStringAndWrapsWithinAnArea) {
    auto text = Text::create("Hello", "", 20);
    Size one = text->getContentSize();
    // The exact size depends on the font, so the bounds are loose and later sizes are compared
    // with this one.
    EXPECT_GT(one.width, 20);
    EXPECT_GT(one.height, 10);
    EXPECT_EQ(text->getVirtualRenderer()->getParent(), text.get());
    EXPECT_EQ(text->getChildrenCount(), 0u);

    text->setString("Hello Hello");
    // Twice the word plus a space must be clearly wider, while the equal height below shows that
    // it did not wrap.
    EXPECT_GT(text->getContentSize().width, one.width * 1.8f);
    EXPECT_FLOAT_EQ(text->getContentSize().height, one.height);
    text->setContentSize(Size(10, 10));
    EXPECT_GT(text->getContentSize().width, one.width) << "adapting text ignores a set size";

    text->setString("one two three four five six seven eight");
    // A height of 0 leaves the height open: lines wrap at 100 and the text grows as tall as it
    // needs. Setting an area also ends adapting, as the next check shows.
    text->setTextAreaSize(Size(100, 0));
    EXPECT_FALSE(text->isIgnoreContentAdaptWithSize());
    EXPECT_FLOAT_EQ(text->getContentSize().width, 100);
    // More than two and a half times a single line's height means at least three lines.
    EXPECT_GT(text->getContentSize().height, one.height * 2.5f);
    EXPECT_GT(text->getVirtualRenderer()->getLineCount(), 2);

    text->setTextAreaSize(Size(100, 40));
    EXPECT_EQ(text->getContentSize(), Size(100, 40));

    // Adapting again drops the wrapping width, so the same string returns to one line wider than
    // 200.
    text->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(text->getVirtualRenderer()->getLineCount(), 1);
    EXPECT_GT(text->getContentSize().width, 200);

    text->ignoreContentAdaptWithSize(false);
    // With adapting off, the content size acts as the text area, so the string wraps again within
    // 120.
    text->setContentSize(Size(120, 200));
    EXPECT_EQ(text->getContentSize(), Size(120, 200));
    EXPECT_GT(text->getVirtualRenderer()->getLineCount(), 2);
}

TEST_F(BasicWidgetsTest, TextCountsCharactersNotBytes) {
    // The strings are UTF-8: the third has 4 bytes but 2 characters, the fourth 6 bytes and 3. The
    // last holds one four-byte character, a space and a letter; it must count as 3, not as the 4
    // units it would take in UTF-16. The third literal is split so that the 5 is not read as part
    // of the hex escape before it.
    const std::pair<const char*, int> cases[] = {{"", 0},
                                                 {"abc", 3},
                                                 {"\xE2\x82\xAC"
                                                  "5",
                                                  2},
                                                 {"\xD0\x9F\xD1\x80\xD0\xB8", 3},
                                                 {"\xF0\x9F\x82\xA1 A", 3}};
    auto text = Text::create();
    for (auto [s, n] : cases) {
        text->setString(s);
        EXPECT_EQ(text->getStringLength(), n) << s;
    }
}

TEST_F(BasicWidgetsTest, ClonedTextKeepsItsStyleAndArea) {
    auto text = Text::create("one two three four five", "", 24);
    text->setTextColor({10, 20, 30, 255});
    text->setTextHorizontalAlignment(TextHAlignment::Center);
    // The open height makes the copy work out its own size, so the size and line count compared at
    // the end also depend on the string, font size and width having been copied.
    text->setTextAreaSize(Size(90, 0));
    text->enableOutline({0, 0, 0, 255}, 2);
    auto copy = std::dynamic_pointer_cast<Text>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgetKind(), "Label");
    EXPECT_EQ(copy->getString(), text->getString());
    EXPECT_EQ(copy->getFontSize(), 24);
    EXPECT_EQ(copy->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::Center);
    // Only the fact that an outline is on is checked, not its colour or width.
    EXPECT_TRUE(copy->getVirtualRenderer()->isOutlineEnabled());
    EXPECT_EQ(copy->getContentSize(), text->getContentSize());
    EXPECT_EQ(copy->getVirtualRenderer()->getLineCount(), text->getVirtualRenderer()->getLineCount());
}

}  // namespace
