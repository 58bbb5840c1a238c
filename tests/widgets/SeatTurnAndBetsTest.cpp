// A seat's turn ring and bet stack, and the chip flights between seats, stacks and pots: the turn
// announcement and the ring's times, bought time, the particle's path and the sparks, blinds and
// bets flying in, the stack's place by position class, the all-in mark and the collection.
#include "widgets/WidgetFixture.h"

#include <cmath>

#include "common/Util.h"
#include "eng/Director.h"
#include "eng/ParticleSystem.h"
#include "eng/Skeleton.h"

using namespace rarov;

namespace {

namespace GC = GameConstants;
using test::advanceFine;

// Records the two events the seat parts post, so a test can check both how often a turn was
// announced and what it carried. The lists fill for the whole test and are not emptied between
// seats, which is why a test that loops over cases clears turns itself.
class SeatTurnAndBetsTest : public test::WidgetFixture {
protected:
    // The base goes first because it provides the runtime whose event bus is subscribed to here.
    void SetUp() override {
        WidgetFixture::SetUp();
        rt->zt.event.on<ET::GAME_CHANGE_BUTTON_STATUS>([this](const ChangeButtonStatusArgs& a) { turns.push_back(a); });
        // The name check sits inside the handler, so a wait update under another name fails
        // whichever test is running when it arrives.
        rt->zt.event.on<ET::GAME_ACTION_LAST_TIME_UPDATE>([this](const ActionLastTimeArgs& a) {
            EXPECT_EQ(a.name, "collect_chips");
            waitCuts.push_back(a.minusTime);
        });
    }
    // Puts a player into the table model and builds a seat widget for the same uin. With mine set,
    // place and hash index are both forced to 1 and the hashIndex argument is ignored; other seats
    // stand at place 3.
    std::shared_ptr<test::TestSeat> seated(std::int64_t uin, bool mine = false, int hashIndex = 3,
                                           int status = GC::USER_STATE_INGAME, std::int64_t chips = 2000) {
        // The model seat number is the length of the player list before this player joins, so the
        // first player gets 0, the second 1 and so on.
        addPlayer(uin, static_cast<int>(desk->_currentList.size()), status, chips);
        return makeSeat(SeatPlace(mine ? 1 : 3), mine ? 1 : hashIndex, 9, uin, {300, 500}, mine);
    }
    std::vector<ChangeButtonStatusArgs> turns;
    std::vector<double> waitCuts;
};

// A turn lasts 9 s, plus call_time for each extension, but the extensions count only while
// callTimeUsing is 1: 9 + 2 * 15 = 39. The ring starts with the total less the time used, so 4 s
// used leaves 5 and, with extensions not in use, 1 s used leaves 8.
TEST_F(SeatTurnAndBetsTest, ATurnAnnouncesItselfAndDrawsTheRingOnAnotherPlayersSeatOnly) {
    struct Case {
        const char* name;
        bool mine;
        int callTimeUsing, callTimeCount, callTime;
        // Without a value the turn is announced with time 0 and the ring starts full.
        std::optional<double> used;
        int total;
        std::optional<float> ringLeft;  // none: no ring
    } cases[] = {
        {"another player, 4 s used", false, 0, 0, 15, 4, 9, 5},
        {"another player, nothing used", false, 0, 0, 15, std::nullopt, 9, 9},
        {"bought time in use, 2 extensions", false, 1, 2, 15, 0, 39, 39},
        {"bought but not in use", false, 0, 2, 15, 1, 9, 8},
        {"the local player", true, 0, 0, 15, 4, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases have posted into the same list, and the count below must cover this seat's
        // turn alone.
        turns.clear();
        desk->call_time = c.callTime;
        // The list grows by one with each seat, so the uins run 100, 101, 102 and no two cases
        // share a record in the model.
        auto seat = seated(100 + static_cast<int>(desk->_currentList.size()), c.mine);
        seat->callTimeUsing = c.callTimeUsing;
        seat->callTimeCount = c.callTimeCount;
        seat->ring->addTimer(c.used);
        // An assertion that stops the test, since the lines below read turns[0].
        ASSERT_EQ(turns.size(), 1u);
        EXPECT_EQ(turns[0].uin, seat->uin);
        EXPECT_EQ(turns[0].time, static_cast<int>(c.used.value_or(0)));
        EXPECT_EQ(turns[0].totalTime, c.total);
        // Bought time in use shows the call-time tag; otherwise the last action's tag goes.
        if (c.callTimeUsing == 1) {
            // Comparing the whole list proves that the tag was set exactly once; the seat is new
            // in this case, so nothing older is in it.
            EXPECT_EQ(seat->tags, std::vector<int>{GC::STATUS_CALLTIME});
        } else {
            EXPECT_EQ(seat->removed, std::vector<std::string>{"other"});
        }
        EXPECT_EQ(seat->ring->existTimer(), c.ringLeft.has_value());
        if (c.ringLeft) {
            EXPECT_FLOAT_EQ(seat->ring->getRing()->remaining(), *c.ringLeft);
            EXPECT_FLOAT_EQ(seat->ring->getRing()->fullTime(), static_cast<float>(c.total));
            EXPECT_EQ(seat->ring->getRing()->getParent(), seat->node.get());
            EXPECT_EQ(seat->ring->getRing()->getLocalZOrder(), SeatTurnRing::kRingZ);
            // A second start while the ring runs announces nothing and draws no second ring.
            auto ring = seat->ring->getRing();
            // The running ring is what blocks a repeat: the 2 s passed here must neither reach the
            // listeners nor change the widget.
            seat->ring->addTimer(2);
            EXPECT_EQ(turns.size(), 1u);
            EXPECT_EQ(seat->ring->getRing(), ring);
        } else {
            // The local player's seat has no ring to block a repeat, so a second call announces
            // the turn again.
            seat->ring->addTimer(2);
            EXPECT_EQ(turns.size(), 2u);
        }
    }
    // A seat off the table changes only its tag.
    auto away = seated(200);
    // The flag is changed after the seat is built, so addTimer has to ask the host at the time of
    // the call.
    away->onDesk = false;
    turns.clear();
    away->ring->addTimer();
    EXPECT_TRUE(turns.empty());
    EXPECT_FALSE(away->ring->existTimer());
}

// With 4 of 9 s used the ring has 5 s left, and 1.0 + 4.1 = 5.1 s takes the clock just past its
// end. No removeTimer is called: running out alone must drop the ring, the particle and the node's
// update callback.
TEST_F(SeatTurnAndBetsTest, TheRingRunsOutAndGoesWithItsParticle) {
    auto seat = seated(11);
    seat->ring->addTimer(4);
    advanceFine(1.0);
    ASSERT_NE(seat->ring->getParticleHolder(), nullptr);
    // The particle hangs on the seat node beside the ring and not inside it, so its position can
    // be compared directly with the ring's.
    EXPECT_EQ(seat->ring->getParticleHolder()->getParent(), seat->node.get());
    advanceFine(4.1);
    EXPECT_FALSE(seat->ring->existTimer());
    EXPECT_EQ(seat->ring->getParticleHolder(), nullptr);
    EXPECT_FALSE(seat->node->hasUpdateCallback());
}

// What a ring shows, to compare a ring run again with one just made.
struct RingLook {
    // Seconds left and seconds in full, then the percentages shown by the outer and inner progress
    // timers.
    float remaining, full, outer, inner;
    eng::Color3B outerColor, textColor;
    std::string text;
    eng::Vec2 position;
    // newestOfItsZ is true when no sibling with the same local z order arrived later, which among
    // equals puts the ring on top.
    bool visible, newestOfItsZ;
};

// Reads the look from the ring's tagged children. The ring must have a parent, also when hidden,
// because its drawing order is judged among that parent's children.
RingLook lookOf(CountDownHolder* ring) {
    auto outer = std::dynamic_pointer_cast<eng::ProgressTimer>(ring->getChildByTag(CountDownHolder::kOuterTag));
    auto inner = std::dynamic_pointer_cast<eng::ProgressTimer>(ring->getChildByTag(CountDownHolder::kInnerTag));
    auto text = std::dynamic_pointer_cast<eng::Label>(ring->getChildByTag(CountDownHolder::kTextTag));
    bool newest = true;
    // Siblings on another z order are passed over, as arrival order decides only between equal
    // ones.
    for (const auto& sibling : ring->getParent()->getChildren())
        if (sibling.get() != ring && sibling->getLocalZOrder() == ring->getLocalZOrder() &&
            sibling->getOrderOfArrival() > ring->getOrderOfArrival())
            newest = false;
    return {ring->remaining(), ring->fullTime(),  outer->getPercentage(), inner->getPercentage(), outer->getColor(),
            text->getColor(),  text->getString(), ring->getPosition(),    ring->isVisible(),      newest};
}

// Compares a ring that has been used and put away with one made for another seat. Both start with
// 2 s used and no time passes before they are read, so a difference can come only from something
// left over from the first run.
TEST_F(SeatTurnAndBetsTest, ASeatsNextTurnRunsItsLastRingAgainLookingAsANewOne) {
    auto seat = seated(11);
    auto other = seated(12);
    seat->ring->addTimer();
    advanceFine(5.0);  // coloured and part-way round
    // The raw pointer stays usable after removeTimer because the ring is hidden and kept, and
    // comparing it later proves that no second ring was made.
    CountDownHolder* first = seat->ring->getRing();
    seat->ring->removeTimer();
    EXPECT_FALSE(seat->ring->existTimer());
    EXPECT_FALSE(first->isVisible()) << "kept hidden between turns";
    EXPECT_FALSE(seat->node->hasUpdateCallback());

    other->ring->addTimer(2);
    seat->ring->addTimer(2);
    ASSERT_TRUE(seat->ring->existTimer());
    EXPECT_EQ(seat->ring->getRing(), first) << "the same ring, run again";
    const RingLook again = lookOf(seat->ring->getRing()), fresh = lookOf(other->ring->getRing());
    EXPECT_FLOAT_EQ(again.remaining, fresh.remaining);
    EXPECT_FLOAT_EQ(again.full, fresh.full);
    EXPECT_FLOAT_EQ(again.outer, fresh.outer);
    EXPECT_FLOAT_EQ(again.inner, fresh.inner);
    EXPECT_EQ(again.outerColor, fresh.outerColor);
    EXPECT_EQ(again.textColor, fresh.textColor);
    EXPECT_EQ(again.text, fresh.text);
    EXPECT_EQ(again.position, fresh.position);
    EXPECT_TRUE(again.visible);
    EXPECT_TRUE(again.newestOfItsZ) << "drawn over what the seat got since, as a new ring is";
    EXPECT_TRUE(seat->node->hasUpdateCallback());

    // It counts down and ends as the first run did.
    advanceFine(7.1);
    EXPECT_FALSE(seat->ring->existTimer());
    EXPECT_EQ(seat->ring->getParticleHolder(), nullptr);
    // Three announcements: this seat's first turn, the other seat's turn and this seat's second,
    // so running a kept ring again still counts as a new turn.
    EXPECT_EQ(turns.size(), 3u);
}

// Covers resetRemainTime from three starting points: a ring that is running, no ring yet, and the
// local player's seat, which gets the tag but no ring.
TEST_F(SeatTurnAndBetsTest, BoughtTimeRestartsTheRingFullFromItsSeconds) {
    auto running = seated(11);
    running->ring->addTimer(4);
    advanceFine(2.0);
    // 9 - 4 - 2 = 3 s are left at this point. The new 20 s replace both the remainder and the full
    // time and are not added to them.
    running->ring->resetRemainTime(20);
    EXPECT_EQ(running->tags.back(), GC::STATUS_CALLTIME);
    EXPECT_FLOAT_EQ(running->ring->getRing()->remaining(), 20);
    EXPECT_FLOAT_EQ(running->ring->getRing()->fullTime(), 20);
    // The particle is made again at the ring's new angle.
    EXPECT_EQ(running->ring->getParticleHolder(), nullptr);
    advanceFine(0.1);
    ASSERT_NE(running->ring->getParticleHolder(), nullptr);
    // 0.1 s into a 20 s ring: just past twelve o'clock.
    const float r = running->ring->timeRadian;
    // 0.1 s of 20 s is 1/200 of the circle, about 0.031 rad or 1.8 degrees, so the particle should
    // stand about 0.031 radii right of the ring's centre.
    EXPECT_NEAR(running->ring->getParticleHolder()->getPositionX() - running->ring->getRing()->getPositionX(),
                r * std::sin(0.1f / 20 * 2 * 3.14159265f), 0.01f * r);

    auto idle = seated(12);
    // With no ring to restart, the call has to start one, already at the bought length.
    idle->ring->resetRemainTime(20);
    ASSERT_TRUE(idle->ring->existTimer());
    EXPECT_FLOAT_EQ(idle->ring->getRing()->remaining(), 20);
    EXPECT_FLOAT_EQ(idle->ring->getRing()->fullTime(), 20);

    auto mine = seated(13, true);
    mine->ring->resetRemainTime(20);
    EXPECT_FALSE(mine->ring->existTimer());
    EXPECT_EQ(mine->tags, std::vector<int>{GC::STATUS_CALLTIME});
    // Without seconds only the tag changes.
    idle->ring->resetRemainTime();
    // The clock has not moved since this ring was started, so a full 20 s shows that the call
    // without seconds left it alone.
    EXPECT_FLOAT_EQ(idle->ring->getRing()->remaining(), 20);
}

// Calls updateParticle directly with a chosen percentage, so each position is checked without
// waiting for the clock. The percentage is what remains: 75 means a quarter is gone, which is 90
// degrees clockwise from the top.
TEST_F(SeatTurnAndBetsTest, TheParticleRunsClockwiseFromTwelveOClockAndSparksFollowPastThirtyDegrees) {
    auto seat = seated(11);
    seat->ring->addTimer();
    // A fixed seed makes the number and the places of the sparks the same on every run.
    seat->ring->seed(7);
    // The particle and the star come from their files.
    auto particle = seat->ring->getParticle();
    EXPECT_TRUE(endsWith(particle->getTexture()->getPath(), *rt->gameRes->get("particle_delay_time_img")));
    EXPECT_EQ(particle->getConfig().maxParticles, 14);
    auto star = seat->ring->getStartAnimation();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->isPlaying());
    CountDownHolder* ring = seat->ring->getRing();
    const eng::Vec2 c = ring->getPosition();
    struct Case {
        float per;
        float dx, dy;  // in ring radii
        bool sparks;
    } cases[] = {
        {100, 0, 1, false},                                     // twelve o'clock
        {95, std::sin(0.314159f), std::cos(0.314159f), false},  // 18 degrees
        {75, 1, 0, true},                                       // three o'clock
        {50, 0, -1, true},                                      // six o'clock
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.per);
        // The case at 75 leaves a batch pending, which would hide whether the next position starts
        // one of its own.
        seat->ring->collectStartFlag = false;
        seat->ring->updateParticle(seat->node.get(), ring, {2, 0, k.per});
        const float r = seat->ring->timeRadian;
        ASSERT_GT(r, 0);
        EXPECT_FLOAT_EQ(r, ring->getRadian());
        const eng::Vec2 at = seat->ring->getParticleHolder()->getPosition();
        EXPECT_NEAR(at.x, c.x + r * k.dx, 1e-3);
        EXPECT_NEAR(at.y, c.y + r * k.dy, 1e-3);
        EXPECT_EQ(seat->ring->isSparkBatchPending(), k.sparks);
        if (!k.sparks) continue;
        const auto& points = seat->ring->getLittleStartPos();
        EXPECT_GE(points.size(), 2u);
        EXPECT_LE(points.size(), 4u);
        // Degrees travelled from twelve o'clock: 75 left gives 90, 50 left gives 180.
        const float angle = 360 * (100 - k.per) / 100;
        for (size_t i = 0; i < points.size(); ++i) {
            // On the ring, behind the particle.
            EXPECT_NEAR(points[i].distance(c), r, 1e-3);
            // The arguments of atan2 are x first, then y, which measures the angle clockwise from
            // twelve o'clock as the particle's is, and not anticlockwise from the x axis.
            const float behind = angle - std::atan2(points[i].x - c.x, points[i].y - c.y) * 180 / 3.14159265f;
            // atan2 yields -180 to 180, so the difference can be a full turn too large. A star at
            // 200 degrees reads as -160; behind a particle at 210 that gives 370, and 370 + 720
            // modulo 360 is the true 10.
            const float lag = std::fmod(behind + 720, 360.0f);
            EXPECT_GE(lag, 8 - 1e-3);
            // The bound comes to 38 degrees, so with the particle at three o'clock the stars lie
            // between 52 and 82 degrees.
            EXPECT_LE(lag, 12 + 8 * 3 + 2 + 1e-3);
        }
    }
    // The ring's end drops the pending batch; the stars already planted finish on their own.
    seat->ring->removeTimer();
    EXPECT_FALSE(seat->ring->isSparkBatchPending());
    advanceFine(2.2);
    for (const auto& child : seat->node->getChildren())
        EXPECT_EQ(dynamic_cast<eng::Armature*>(child.get()), nullptr) << "a star stayed";
}

// Follows one batch through its life: stars placed within the first second, a second of rest, then
// the flag and the positions cleared together.
TEST_F(SeatTurnAndBetsTest, ASparkBatchRestsASecondAfterItsLastStar) {
    auto seat = seated(11);
    seat->ring->addTimer();
    seat->ring->seed(3);
    // Held still, so that no other batch starts while this one is watched.
    seat->node->setUpdateCallback(nullptr);
    seat->ring->updateParticle(seat->node.get(), seat->ring->getRing(), {2, 0, 50});
    ASSERT_TRUE(seat->ring->isSparkBatchPending());
    // The count is saved now because the position list is emptied when the batch ends.
    const size_t stars = seat->ring->getLittleStartPos().size();
    // Every star is placed within a second of the batch; the batch rests one more.
    advanceFine(1.005);
    EXPECT_EQ(seat->ring->collectStartNum, static_cast<int>(stars));
    EXPECT_TRUE(seat->ring->isSparkBatchPending());
    // 1.005 + 1.01 is a little over 2 s, leaving room for the clock steps lost between chained
    // actions.
    advanceFine(1.01);
    EXPECT_FALSE(seat->ring->isSparkBatchPending());
    EXPECT_TRUE(seat->ring->getLittleStartPos().empty());
}

// The cases run on one seat and build on each other: 100, then 100 + 50 = 150, then 150 + 200 =
// 350. Their order therefore matters, and a new case changes the expected stack of those after it.
TEST_F(SeatTurnAndBetsTest, BlindsAndBetsFlyIntoTheStackAndReturnTheFlightsTime) {
    auto seat = seated(11);
    auto mine = seated(12, true);
    struct Case {
        const char* name;
        std::function<float()> fly;
        float seconds;
        std::int64_t stack;
        const char* look;
    } cases[] = {
        {"big blind",
         [&] {
             // The second member chooses the picture of the chip: 2 gives the big blind's, 1 the
             // small blind's.
             return seat->stack->mustSpendBet({100, 2});
         },
         0.38f, 100, "img_chips_big_blind"},
        {"small blind",
         [&] {
             return seat->stack->mustSpendBet({50, 1});
         },
         0.38f, 150, "img_chips_small_blind"},
        {"a bet of another player", [&] { return seat->stack->flyChipAnimation(200); }, 0.24f, 350, "img_chips_normal"},
        {"no blind",
         [&] {
             // A zero blind returns no flight time and leaves both the amount and the picture of
             // the last bet in place.
             return seat->stack->mustSpendBet({0, 2});
         },
         0, 350, "img_chips_normal"},
        {"no amount", [&] { return seat->stack->mustSpendBet({std::nullopt}); }, 0, 350, "img_chips_normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = seat->stack->getBetNumber();
        EXPECT_FLOAT_EQ(c.fly(), c.seconds);
        // The stack grows when the chip lands, not before.
        EXPECT_EQ(seat->stack->getBetNumber(), before);
        // Longer than the slowest flight of 0.38 s, so the chip has landed and the next case
        // starts with an empty flight node.
        advanceFine(0.4);
        EXPECT_EQ(seat->stack->getBetNumber(), c.stack);
        EXPECT_TRUE(seat->stack->getChip()->isVisible());
        EXPECT_TRUE(endsWith(seat->stack->getChip()->heap->getTexture()->getPath(), *rt->gameRes->get(c.look)));
        EXPECT_EQ(seat->fly->getChildrenCount(), 0u);
    }
    // Blinds refresh the seat from the model when they land; the bet shortens the view's wait.
    EXPECT_EQ(seat->baseInfos.size(), 2u);
    // A single entry after all five cases: neither the blinds nor the calls without an amount post
    // a cut.
    EXPECT_EQ(waitCuts, std::vector<double>{0.04});
    // A seat off the table takes no blind.
    mine->onDesk = false;
    EXPECT_EQ(mine->stack->mustSpendBet({100, 2}), 0);
}

// The same push goes to another player's seat and to the local player's. The other seat stops its
// ring, refreshes its info and money at once and flies the chip; on the local seat no chip flies
// and the stack stays at 0.
TEST_F(SeatTurnAndBetsTest, ABetPushFliesOtherPlayersChipsOnlyAndAZeroBetFliesNothing) {
    auto other = seated(11);
    auto mine = seated(12, true);
    other->ring->addTimer();
    cache::DeskUserInfo op;
    op.bet_type = 1;
    op.chips = 1800;
    op.bet_chips = 200;
    EXPECT_FLOAT_EQ(other->stack->bet(op), 0.24f);
    EXPECT_FALSE(other->ring->existTimer());
    // Checked before the clock moves: unlike a blind, a bet push refreshes the seat at the start
    // of the flight and not at the landing.
    ASSERT_EQ(other->baseInfos.size(), 1u);
    EXPECT_EQ(other->baseInfos[0].bet_type, 1);
    EXPECT_EQ(other->money, std::vector<std::int64_t>{1800});
    EXPECT_FLOAT_EQ(mine->stack->bet(op), 0);
    op.bet_chips = 0;
    op.bet_type = 3;
    // A bet of zero still passes its type on to the seat, as an action without chips has to be
    // shown too.
    EXPECT_FLOAT_EQ(other->stack->bet(op), 0);
    EXPECT_EQ(other->baseInfos.back().bet_type, 3);
    advanceFine(0.4);
    // Just the first push has added to the stack; the zero one has left it at 200.
    EXPECT_EQ(other->stack->getBetNumber(), 200);
    EXPECT_EQ(mine->stack->getBetNumber(), 0);
    EXPECT_EQ(mine->fly->getChildrenCount(), 0u);
}

// Offsets are in the seat node's own space. Hash indexes 7 to 9 have the stack on the seat's left
// side with the amount to the left of the chip; the others listed have both to the right.
TEST_F(SeatTurnAndBetsTest, TheStackStandsByThePositionClassAndWritesTowardsTheCentre) {
    struct Case {
        int hashIndex;
        eng::Vec2 offset;
        bool labelLeft;
    } cases[] = {{1, {30, 130}, false},  {2, {145, 40}, false}, {4, {145, -49}, false}, {5, {30, -100}, false},
                 {6, {30, -100}, false}, {7, {-15, -49}, true}, {8, {-15, 50}, true},   {9, {-15, 40}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hashIndex);
        auto seat = makeSeat(SeatPlace(2), c.hashIndex, 9, 300);
        Chip* chip = seat->stack->getChip();
        EXPECT_EQ(chip->getPosition(), c.offset);
        EXPECT_EQ(chip->getParent(), seat->node.get());
        EXPECT_EQ(chip->getLocalZOrder(), SeatBetStack::kStackZ);
        EXPECT_FALSE(chip->isVisible());
        // Gives the hidden chip an amount, so that its label is laid out before its side is read.
        chip->updateTo(500);
        EXPECT_EQ(chip->getLabel()->getPositionX() < 0, c.labelLeft);
        // Flights aim at the top of the chip, half its height above the stack's position.
        EXPECT_EQ(seat->stack->getNChipPosition(), c.offset + eng::Vec2(0, chip->CHIP_HEIGHT / 2));
    }
}

// The local player's mark also needs the chips to be gone: all-in with 300 left shows none. A uin
// the model doesn't know gets the mark switched off and leaves the collect flag as it was.
TEST_F(SeatTurnAndBetsTest, TheAllInMarkFollowsTheModelAndClearsTheCollectFlag) {
    struct Case {
        const char* name;
        bool mine;
        int status;
        std::int64_t chips;
        bool seated;
        bool mark;
    } cases[] = {
        {"another player all in", false, GC::USER_STATE_ALLIN, 0, true, true},
        {"me all in, nothing left", true, GC::USER_STATE_ALLIN, 0, true, true},
        {"me all in with chips left", true, GC::USER_STATE_ALLIN, 300, true, false},
        {"in the hand", false, GC::USER_STATE_INGAME, 300, true, false},
        {"not seated", false, GC::USER_STATE_ALLIN, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Players get 400 to 403 in turn. The unseated case adds 50 to reach 454, a uin that is
        // not in the model.
        const std::int64_t uin = 400 + static_cast<std::int64_t>(desk->_currentList.size()) + (c.seated ? 0 : 50);
        if (c.seated) addPlayer(uin, 1, c.status, c.chips);
        auto seat = makeSeat(SeatPlace(c.mine ? 1 : 2), c.mine ? 1 : 2, 9, uin, {300, 500}, c.mine);
        // Raised anew for each case, because a seated one clears it.
        desk->setIsCollect(true);
        seat->stack->checkAllIn();
        // Empty would mean that the seat was never told; hiding the mark has to be an explicit
        // call as well.
        ASSERT_TRUE(seat->allInMark);
        EXPECT_EQ(*seat->allInMark, c.mark);
        EXPECT_EQ(desk->getIsCollect(), !c.seated);
    }
    // An all-in blind tags the seat; on my seat the money label shows.
    auto me = seated(500, true, 1, GC::USER_STATE_ALLIN, 0);
    me->stack->mustSpendBet({100, 2});
    EXPECT_EQ(me->tags, std::vector<int>{GC::STATUS_ALLIN});
    EXPECT_EQ(me->myMoneyShown, true);
}

// An empty stack gives nothing to collect. Otherwise the result pairs a chip sprite, already
// placed in world coordinates, with the amount it stands for.
TEST_F(SeatTurnAndBetsTest, TheCollectionTakesTheStackAsAChipInWorldSpace) {
    auto seat = seated(11, false, 8);
    EXPECT_FALSE(seat->stack->collectBet());
    seat->stack->getChip()->updateTo(300);
    auto taken = seat->stack->collectBet();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->second, 300);
    EXPECT_EQ(taken->first->value, 300);
    // The stack's top is given in the seat node's space, so that node does the conversion.
    const eng::Vec2 top = seat->node->convertToWorldSpace(seat->stack->getNChipPosition());
    EXPECT_NEAR(taken->first->getPositionX(), top.x, 1e-3);
    EXPECT_NEAR(taken->first->getPositionY(), top.y, 1e-3);
    EXPECT_TRUE(endsWith(taken->first->getTexture()->getPath(), *rt->gameRes->get("img_chips_normal")));
}

// Two flights with opposite bookkeeping: flyChipsToSelf lowers the seat's stack itself, while
// flyChipsToUser leaves the pot's number to its caller.
TEST_F(SeatTurnAndBetsTest, ChipsFlyBackIntoTheSeatAndFromThePotToAWinner) {
    auto seat = seated(11);
    seat->stack->getChip()->updateTo(500);
    bool back = false;
    Util::flyChipsToSelf({seat, 200, [&] { back = true; }});
    // The stack is lowered at once; the chip is in the seat 0.3 s later.
    EXPECT_EQ(seat->stack->getBetNumber(), 300);
    EXPECT_EQ(seat->fly->getChildrenCount(), 1u);
    // 0.29 s and then 0.31 s in all enclose the 0.3 s landing from both sides.
    advanceFine(0.29);
    EXPECT_FALSE(back);
    advanceFine(0.02);
    EXPECT_TRUE(back);
    EXPECT_EQ(seat->fly->getChildrenCount(), 0u);
    EXPECT_DOUBLE_EQ(Util::getFlyChipsToSelfTime(), 0.7);

    auto pot = Chip::create();
    pot->setPosition(335, 740);
    scene->addChild(pot);
    pot->updateTo(900);
    desk->setIsCollect(true);
    int landed = 0;
    FlyChipsToUserArgs args;
    args.user = seat;
    args.number = 900;
    args.heapUtil = pot;
    args.parent = scene;
    args.callback_func = [&] { ++landed; };
    Util::flyChipsToUser(args);
    // The collect flag falls when the flight starts, before any chip has landed.
    EXPECT_FALSE(desk->getIsCollect());
    advanceFine(0.25);
    EXPECT_EQ(landed, 0);
    advanceFine(0.02);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(seat->bursts, std::vector<std::int64_t>{900});
    // The pot itself is the caller's to lower.
    EXPECT_EQ(pot->number, 900);

    // A winner gone before the chips land gets no burst; the caller still hears of the landing.
    Util::flyChipsToUser(args);
    seat->node->removeFromParent();
    // Watches the seat without owning it. The scene, the fixture's list and the local pointer are
    // all let go here while args still names the seat, so the pointer can expire only if neither
    // args nor the running flight owns it.
    std::weak_ptr<test::TestSeat> gone = seat;
    seats.clear();
    seat.reset();
    advanceFine(0.3);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(landed, 2);
    // Without a pot widget nothing flies.
    args.heapUtil.reset();
    // The callback isn't called either, so a caller can't rely on it when there is no pot.
    Util::flyChipsToUser(args);
    advanceFine(0.3);
    EXPECT_EQ(landed, 2);
}

// Follows the card by its times: at the stop after 0.55 s, in its place by 1.4 s, and turned to
// its face by 1.7 s.
TEST_F(SeatTurnAndBetsTest, ADealtCardTravelsByItsStopToItsPlaceAndTurns) {
    auto parent = eng::Node::create();
    scene->addChild(parent);
    auto place = Card::create();
    place->setPosition(400, 300);
    place->setScale(0.5f);
    parent->addChild(place);
    auto stop = eng::Node::create();
    stop->setPosition(200, 600);
    parent->addChild(stop);
    auto dealt = Card::create();
    Util::giveCardsAnimation({place, dealt, parent, {375, 1334}, 44, stop, false, 3, 0, 0.5f});
    EXPECT_FALSE(dealt->isVisible());
    EXPECT_FLOAT_EQ(dealt->getScaleX(), 0.5f);
    // In flight the card is drawn at z order 10; once in place it takes the 3 passed in the
    // arguments.
    EXPECT_EQ(dealt->getLocalZOrder(), 10);
    advanceFine(0.55);
    EXPECT_TRUE(dealt->isVisible());
    EXPECT_NEAR(dealt->getPosition().distance(stop->getPosition()), 0, 1e-3);
    advanceFine(0.85);
    EXPECT_NEAR(dealt->getPosition().distance(place->getPosition()), 0, 1e-3);
    EXPECT_EQ(dealt->getLocalZOrder(), 3);
    advanceFine(0.3);
    EXPECT_TRUE(showsFace(*dealt, 44));
}

}  // namespace
