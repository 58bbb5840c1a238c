// Expressions thrown between seats at a real table, from the server's push: the picture's flight
// from the thrower's seat, the animation on the target (mirrored or not by the expression and the
// target's side), an expression from a watcher, and an open player card dimmed while any plays.
#include <gtest/gtest.h>

#include "chat/ChatRig.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "modules/game/normalgame/components/InteractPhizManager.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/dialog/GamerInDeskOther.h"

namespace rarov::test {
namespace {

// Pushes thrown expressions at a seated table and reads the outcome from the view's direct
// children, found by node name. Each throw goes through throwAt, after which flying and armature
// fetch the picture and the animation, and seat widgets give the expected positions and mirroring.
// The nodes are read straight after the push, so time is run only to reach a landing, a removal or
// the end of a fade. SetUp seats all three players first, because the seat lookups need their
// widgets.
class ExpressionTest : public ChatRig {
protected:
    void SetUp() override {
        ChatRig::SetUp();
        enterRoom(true, nlohmann::json::object(), {{"160", {{"message", {{"nick", "ann"}}}}}});
    }
    void throwAt(std::int64_t from, std::int64_t to, int id) {
        push(kPhizPush,
             {{"from_uin", from}, {"to_uin", to}, {"expression_id", id}, {"nick", "n"}, {"from_openid", "o"}});
    }
    // A child counts only if both its name and its type match. Hidden children are still found, so
    // an empty result means the node has left the view.
    template <class T>
    std::vector<std::shared_ptr<T>> onView(const std::string& name) const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& n : view()->getChildren())
            if (n->getName() == name)
                if (auto t = std::dynamic_pointer_cast<T>(n)) out.push_back(t);
        return out;
    }
    std::shared_ptr<eng::Armature> armature() const {
        auto all = onView<eng::Armature>("phiz_armature");
        // Takes the last match in child order, which the tests with overlapping throws rely on to
        // get the newest animation.
        return all.empty() ? nullptr : all.back();
    }
    std::shared_ptr<eng::Sprite> flying() const {
        auto all = onView<eng::Sprite>("phiz_flying");
        return all.empty() ? nullptr : all.back();
    }
    eng::Vec2 seatCentre(std::int64_t uin) const { return view()->getUserWidgetByUin(uin)->getCenPos(); }
    bool targetOnMirroredSide(std::int64_t uin) const { return view()->getUserWidgetByUin(uin)->hashIndex <= 5; }
};

TEST_F(ExpressionTest, ATomatoFliesFromTheThrowersSeatAndPlaysOnTheTarget) {
    throwAt(kAnn, kBob, 1);
    auto picture = flying();
    auto anim = armature();
    ASSERT_TRUE(picture && anim) << dump();
    EXPECT_EQ(picture->getLocalZOrder(), 21);
    const eng::Vec2 from = seatCentre(kAnn), to = seatCentre(kBob);
    EXPECT_NEAR(picture->getPositionX(), from.x, 25) << "it has only started";
    EXPECT_NEAR(anim->getPositionX(), to.x, 0.01);
    EXPECT_NEAR(anim->getPositionY(), to.y, 0.01);
    EXPECT_FALSE(anim->isVisible()) << "the animation waits for the landing";
    EXPECT_EQ(anim->getScaleX(), targetOnMirroredSide(kBob) ? -1 : 1);
    runFor(0.25);
    snapshot("expression_mid_flight");
    runFor(0.3);
    EXPECT_TRUE(anim->isVisible());
    EXPECT_TRUE(anim->isPlaying());
    // About 0.55 s in, the picture is hidden but still a child of the view; the null check after
    // the next 0.2 s proves its removal.
    EXPECT_FALSE(picture->isVisible());
    runFor(0.2);
    EXPECT_EQ(flying(), nullptr) << "the picture goes once its sound has played";
    runFor(3);
    EXPECT_EQ(armature(), nullptr) << "the animation removes itself when done";
}

TEST_F(ExpressionTest, TheChickenAndTheBeerMirrorTheOtherWayFromTheRest) {
    struct Case {
        int id;
        bool inverted;
    };
    // Read from the seat rather than fixed, so the expectations hold whichever side bob's seat
    // falls on.
    const bool side = targetOnMirroredSide(kBob);
    for (const auto& c : std::vector<Case>{{1, false}, {2, true}, {4, true}, {10, false}}) {
        SCOPED_TRACE(c.id);
        throwAt(kAnn, kBob, c.id);
        auto anim = armature();
        ASSERT_TRUE(anim);
        // The two flags cancel out: with side true, id 1 gives true != false, so -1, while id 2
        // gives true != true, so 1. With side false the results swap.
        EXPECT_EQ(anim->getScaleX(), side != c.inverted ? -1 : 1);
        EXPECT_EQ(flying()->isFlippedX(), side != c.inverted);
    }
    EXPECT_EQ(onView<eng::Sprite>("phiz_second").size(), 1u) << "the chicken's second picture";
}

TEST_F(ExpressionTest, AnOpenPlayerCardStaysDimUntilTheLastOfTwoExpressionsEnds) {
    DialogOpenParams card;
    card.name = "othergamer";
    card.data = PlayerCardData{kAnn, std::string("o1001")};
    rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(card);
    ASSERT_TRUE(runUntil([&] { return dialog<GamerInDeskOther>("othergamer") != nullptr; }, 2));
    runFor(0.5);
    auto body = dialog<GamerInDeskOther>("othergamer")->getRoot();
    // Full opacity before the first throw is what gives the later 125 and the return to 255 their
    // meaning.
    ASSERT_EQ(body->getOpacity(), 255);

    throwAt(kAnn, kBob, 1);
    EXPECT_EQ(body->getOpacity(), 125);
    // Long enough for the tomato to have landed, so the two animations overlap at different
    // stages.
    runFor(0.6);
    throwAt(kBob, kAnn, 5);  // the fish plays at 0.4 of its speed: it ends last
    auto fish = armature();
    ASSERT_TRUE(fish);
    // The tomato ends first; the card stays dim for the fish.
    ASSERT_TRUE(runUntil([&] { return onView<eng::Armature>("phiz_armature").size() == 1; }, 5));
    // Restoring the card at the first ending would already show 255 here.
    EXPECT_EQ(body->getOpacity(), 125);
    ASSERT_TRUE(runUntil([&] { return armature() == nullptr; }, 10));
    EXPECT_EQ(body->getOpacity(), 255);
}

TEST_F(ExpressionTest, AWatchersExpressionStartsAtTheChatStripsIconAndGrowsToFullSize) {
    // Not among the players enterRoom seats, so the thrower has no seat to start from.
    constexpr std::int64_t kWatcher = 3001;
    throwAt(kWatcher, kBob, 6);
    auto picture = flying();
    ASSERT_TRUE(picture);
    EXPECT_LT(picture->getScaleX(), 1) << "the strip's icon is small";
    runFor(0.5);
    EXPECT_FLOAT_EQ(picture->getScaleX(), 1);
}

TEST_F(ExpressionTest, AnUnknownExpressionOrAMissingTargetPlaysNothing) {
    // Each throw has a single fault: id 11 between two seated players, then the valid id 1 at a
    // uin with no seat.
    throwAt(kAnn, kBob, 11);
    throwAt(kAnn, 9999, 1);
    EXPECT_EQ(armature(), nullptr);
    EXPECT_EQ(flying(), nullptr);
}

}  // namespace
}  // namespace rarov::test
