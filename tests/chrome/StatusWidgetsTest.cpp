// The table's status bar (battery, clock, network every 6 s) and the spotlight that turns to the
// seat whose turn it is.
#include <gtest/gtest.h>

#include <cmath>

#include "chrome/ChromeFixture.h"
#include "common/Util.h"
#include "eng/Texture.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/LoadingBar.h"
#include "modules/game/normalgame/components/DeviceStatus.h"
#include "modules/game/normalgame/components/ForcusLight.h"
#include "net/Net.h"

namespace rarov::test {
namespace {

// Its helpers look the widgets up by name in the table's view on each call, so a test sees the
// current node after a refresh. A node that is missing or of another type comes back as null.
class StatusBarTest : public ChromeFixture {
protected:
    std::shared_ptr<eng::ui::LoadingBar> bar() {
        return std::dynamic_pointer_cast<eng::ui::LoadingBar>(findNode(*view(), "battery_slider"));
    }
    std::shared_ptr<eng::ui::ImageView> wifi() {
        return std::dynamic_pointer_cast<eng::ui::ImageView>(findNode(*view(), "img_wifi"));
    }
    // The signal picture's number (1 bad to 4 strong); 0 while the icon is hidden.
    int signal() {
        auto icon = wifi();
        if (!icon || !icon->isVisible()) return 0;
        const std::string& file = icon->getTextureFile();
        // The digit sits just before a four-character ending such as ".png": in "x3.png" the size
        // is 6, index 1 holds '3', and taking '0' away gives 3. An icon that is visible but has no
        // file gives -1, which matches no expected signal.
        return file.empty() ? -1 : file[file.size() - 5] - '0';
    }
    // The gap between the two times is the round trip: 0.7 gives 700 ms. A negative value puts the
    // answer before the send, which is the state while a new probe is out.
    void probe(double seconds) {
        rt->gameNet->netSpeedTestSendTime = 1000;
        rt->gameNet->netSpeedTestBackTime = 1000 + seconds;
    }
};

TEST_F(StatusBarTest, TheBatteryBarFollowsTheHostEverySixSecondsInItsColour) {
    struct Case {
        int level;
        float percent;
        eng::Color3B colour;
    };
    // The bar shows level * 0.72 + 10, so 0 gives 10, 21 gives 25.12 and 100 gives 82. The pairs
    // 20/21 and 80/81 lie on either side of a colour change and show that the upper level belongs
    // to the lower colour.
    const std::vector<Case> cases = {{0, 10, DeviceStatus::B_20},       {20, 24.4f, DeviceStatus::B_20},
                                     {21, 25.12f, DeviceStatus::B_50},  {80, 67.6f, DeviceStatus::B_80},
                                     {81, 68.32f, DeviceStatus::B_100}, {100, 82, DeviceStatus::B_100}};
    for (const auto& c : cases) {
        platform->battery = c.level;
        advance(DeviceStatus::kRefreshInterval);
        EXPECT_NEAR(bar()->getPercent(), c.percent, 1e-3) << "level " << c.level;
        EXPECT_EQ(bar()->getColor(), c.colour) << "level " << c.level;
    }
    // A change is drawn at the next refresh, not before.
    platform->battery = 55;
    // The loop ended on a refresh, so half an interval later the bar still shows level 100 as 82.
    // The second half completes the interval and draws 55 * 0.72 + 10 = 49.6.
    advance(DeviceStatus::kRefreshInterval / 2);
    EXPECT_NEAR(bar()->getPercent(), 82, 1e-3);
    advance(DeviceStatus::kRefreshInterval / 2);
    EXPECT_NEAR(bar()->getPercent(), 55 * 0.72f + 10, 1e-3);

    auto clock = std::dynamic_pointer_cast<eng::ui::Text>(findNode(*view(), "lbl_daytime"));
    ASSERT_TRUE(clock);
    // The label is compared right after a refresh, while it and the director's wall time still
    // agree. Later in the interval the label would lag behind.
    EXPECT_EQ(clock->getString(), Util::getDigitalTime(static_cast<std::int64_t>(std::floor(director->getWallTime()))));
}

TEST_F(StatusBarTest, TheNetworkIconKeepsTheLastMeasuredQualityWhileAProbeIsOut) {
    // Built with the table: the first refresh and the first periodic one show strong.
    probe(0.7);
    EXPECT_EQ(signal(), 4) << "the table's first refresh takes no measure";
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 4) << "nor does the first periodic one";
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 2) << "700 ms is weak";
    probe(-3);  // a probe sent and not answered yet
    // networkQuality() rates a negative time as BAD, so the refresh must not rate the pending
    // probe's -3000 ms, or the icon would drop from 2 to 1.
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 2) << "the last measure stands while the probe is out";
    probe(0.25);
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 3);
    platform->network = 0;
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 0) << "no network hides the icon whatever the time";
    platform->network = std::nullopt;
    // The icon was already hidden, so this shows that an unknown network does not bring it back.
    advance(DeviceStatus::kRefreshInterval);
    EXPECT_EQ(signal(), 0);
}

TEST(NetworkQualityTest, TheBoundsOfEachQualityAreInclusive) {
    namespace S = GC::NETWODK_STATUS;
    namespace T = GC::NETWODK_SPEED_TIME;
    // Each bound is tried at its own value and one millisecond beyond it, where the next quality
    // must begin. Zero counts as strong, and a negative time as bad.
    const std::vector<std::pair<double, int>> cases = {
        {-1, S::BAD},           {0, S::STRONG},           {T::FAST, S::STRONG}, {T::FAST + 1, S::COMMON},
        {T::COMMON, S::COMMON}, {T::COMMON + 1, S::WEAK}, {T::SLOW, S::WEAK},   {T::SLOW + 1, S::BAD},
    };
    for (const auto& [ms, quality] : cases) EXPECT_EQ(DeviceStatus::networkQuality(ms), quality) << ms << " ms";
}

class FocusLightTest : public ChromeFixture {
protected:
    // The base SetUp() must run first because it provides the scene. The light stands at the same
    // centre that at() measures from, so an angle passed to at() is the direction the beam must
    // take.
    void SetUp() override {
        ChromeFixture::SetUp();
        light = std::make_unique<ForcusLight>();
        light->node()->setPosition(centre);
        scene->addChild(light->node());
    }
    // A point at `angle` degrees (counter-clockwise from +x) and `distance` from the centre.
    eng::Vec2 at(double angle, double distance = 300) const {
        const double r = angle * 3.14159265358979 / 180;
        return centre +
               eng::Vec2(static_cast<float>(distance * std::cos(r)), static_cast<float>(distance * std::sin(r)));
    }
    // Fine steps, so a turn's middle and end are read to a few thousandths.
    void advance600(double seconds) { director->advance(seconds, 1.0 / 600); }
    const eng::Vec2 centre{375, 667};
    std::unique_ptr<ForcusLight> light;
    int done = 0;
};

TEST_F(FocusLightTest, AClockwiseTurnGoesTheLongWayRoundWhenItMustAndNotAtAllWhenThere) {
    light->setRollTime(0.2);
    light->node()->setRotation(350);
    // Rotation counts clockwise while at() counts the other way, so a point at 90 needs rotation
    // -90, or 270. Going clockwise from 350, the next equal direction is 630, a turn of 280.
    light->turnFocusToUser(at(90), true, false, [this] { ++done; });
    advance600(0.1);
    const float half = light->node()->getRotation();
    EXPECT_NEAR(half, 350 + 140, 2) << "clockwise by 280, not back by 80";
    EXPECT_EQ(done, 0);
    advance600(0.15);
    // The turn ends at 630 and stays there; the value is brought back within one turn by the next
    // call.
    EXPECT_NEAR(light->node()->getRotation(), 630, 1e-3);
    EXPECT_EQ(done, 1);
    const float width = light->beam()->getContentSize().width;
    ASSERT_GT(width, 0);
    // The scale is the distance divided by the beam's own width, plus a tenth: a width of 300
    // would give 1.1.
    EXPECT_NEAR(light->node()->getScaleX(), 300 / width + 0.1, 1e-4) << "the beam reaches the seat";

    // Pointing there already: the callback at once, no turn.
    light->turnFocusToUser(at(90), true, false, [this] { ++done; });
    // No time has passed since the call, so the second callback must have run inside
    // turnFocusToUser(). The old rotation of 630 has become 270.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(light->node()->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(light->node()->getRotation(), 270, 1e-3) << "the rotation is kept within one turn";

    // Counter-clockwise from 0 to a point at 90: back by 90; then to 45, the long way round.
    light->node()->setRotation(0);
    light->turnFocusToUser(at(90), false, false, [this] { ++done; });
    advance600(0.25);
    EXPECT_NEAR(light->node()->getRotation(), -90, 1e-3);
    // Direction 45 is rotation -45, which lies clockwise of -90. Going counter-clockwise the next
    // equal value is -405, that is 315 further down.
    light->turnFocusToUser(at(45), false, false, [this] { ++done; });
    advance600(0.25);
    EXPECT_NEAR(light->node()->getRotation(), -90 - 315, 1e-3);
    EXPECT_EQ(done, 4);
}

TEST_F(FocusLightTest, AnInstantTurnSetsTheBeamAndRunsNoCallback) {
    // Both passes point the same way, but the clockwise one ends at 315 and the other at -45. The
    // results are read without advancing the clock.
    for (auto [clockwise, rotation] : {std::pair{true, 360.0f - 45}, std::pair{false, -45.0f}}) {
        light->turnFocusToUser(at(45, 150), clockwise, true, [this] { ++done; });
        EXPECT_NEAR(light->node()->getRotation(), rotation, 1e-3);
        EXPECT_TRUE(light->node()->isVisible());
    }
    EXPECT_EQ(done, 0);
}

using TableFocusLightTest = ChromeFixture;

TEST_F(TableFocusLightTest, TheTableTurnsItToTheActingSeatAndHidesItAtMine) {
    enterWithMe(GC::USER_STATE_INGAME);
    auto seat = place(2);
    view()->setForcusLightAngle(seat);
    advance(0.3);
    auto beam = findNode(*view(), "forcus_light");
    ASSERT_TRUE(beam);
    EXPECT_TRUE(beam->isVisible());
    const eng::Vec2 toSeat = seat->getCenPos() - beam->getPosition();
    const double angle = std::atan2(toSeat.y, toSeat.x) * 180 / 3.14159265358979;
    // The beam's clockwise rotation is turned into atan2's counter-clockwise angle. Adding 720
    // keeps the argument of fmod positive for rotations up to 1080: a rotation of 270 gives 810,
    // which is 90.
    EXPECT_NEAR(std::fmod(360 - beam->getRotation() + 720, 360), std::fmod(angle + 360, 360), 0.01);
    snapshot("chrome_focus_light");

    // The desk must name me as the acting player before the view is given my own widget.
    desk()->next_uin = kRigUin;
    view()->setForcusLightAngle(view()->myselfWidget());
    advance(0.3);
    EXPECT_FALSE(beam->isVisible()) << "my own turn hides the beam";
}

}  // namespace
}  // namespace rarov::test
