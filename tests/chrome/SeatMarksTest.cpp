// What every seat shows of the player's hand and state: the action tag and the voice bubble, the
// all-in mark, the away countdown, the elimination place, the chat bubbles and expressions, and
// the end-of-hand effects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chrome/ChromeFixture.h"
#include "common/Display.h"
#include "common/Util.h"
#include "eng/Label.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Skeleton.h"
#include "eng/ui/ImageView.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"
#include "modules/game/normalgame/components/user/usercomponents/UserEffects.h"
#include "modules/game/normalgame/components/user/usercomponents/UserMarks.h"
#include "modules/game/normalgame/components/user/usercomponents/UserPlayTag.h"
#include "music/MusicPlayer.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

// Builds one users entry of a push in protobuf text form. The closing space lets entries be joined
// with +, and more is inserted as it stands, so it must be valid fields such as "occupy_status:
// 2". The nick goes between single quotes and must not contain one.
std::string user(std::int64_t uin, int seat, const std::string& nick, int status, const std::string& more = "") {
    return "users { uin: " + std::to_string(uin) + " seatid: " + std::to_string(seat) + " nick: '" + nick +
           "' chips: 1000 status: " + std::to_string(status) + " " + more + " } ";
}

// The cases seat players by pushing a server message in text form, so seats are filled by the same
// handlers as in play, and then call or read the seat widgets directly. Seats are looked up by
// uin, while the side a mark takes depends on the place index. Waits are simulated, and the exact
// sums of the advanced seconds matter in the timed cases.
class SeatMarksTest : public ChromeFixture {
protected:
    // Long waits in quarter-second frames.
    void coarse(double seconds) { director->advance(seconds, 0.25); }
    std::shared_ptr<User> seatOf(std::int64_t uin) { return view()->getUserWidgetByUin(uin); }
    // The tag picture a seat shows, and on which side ("" when none shows).
    std::string tagSide(const std::shared_ptr<User>& s) {
        if (s->imgPlayTagLeft->isVisible()) return "left";
        if (s->imgPlayTagRight->isVisible()) return "right";
        return "";
    }
    std::string tagFile(const std::shared_ptr<User>& s) {
        // When neither side shows, this falls through to the right picture and returns whatever
        // file it last had. Visibility has to be checked with tagSide.
        auto shown = s->imgPlayTagLeft->isVisible() ? s->imgPlayTagLeft : s->imgPlayTagRight;
        return std::dynamic_pointer_cast<eng::ui::ImageView>(shown)->getTextureFile();
    }
    // An unknown key gives "?", which matches no picture file, so a missing resource shows up as a
    // failed comparison.
    std::string file(const char* key) { return rt->gameRes->get(key).value_or("?"); }
    // The default next_uin of -1 is nobody at the table, so no turn is running. With step false no
    // frame passes after the push, which a case needs when it reads a countdown at its starting
    // value.
    void enter(const std::string& users, std::int64_t next = -1, const std::string& extra = "", bool step = true) {
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 7 deskid: 4521 status: 1 next_uin: " + std::to_string(next) +
                        " seat_limit: 9 op_uin: " + std::to_string(kRigUin) + " " + users +
                        "conf { normal_room_conf { small_blind: 50 big_blind: 100 buyin_list: 1000 } } " + extra);
        if (step) director->step(1.0f / 60);
    }
    // Seat ids count from 0 and places from 1, so seats 1 and 6 become places 2 and 7. That puts
    // one player in each half of the table, which the side checks rely on.
    void othersAtTwoAndSeven(std::int64_t next = -1, const std::string& extra = "") {
        enter(user(1001, 1, "ann", GC::USER_STATE_INGAME) + user(1006, 6, "fay", GC::USER_STATE_INGAME), next, extra);
        ASSERT_EQ(seatOf(1001)->index.value, 2);
        ASSERT_EQ(seatOf(1006)->index.value, 7);
    }
};

// ---- action tag -------------------------------------------------------------------------------------------------

TEST_F(SeatMarksTest, ABetTypePicksTheTagOnTheSideFacingTheMiddle) {
    othersAtTwoAndSeven();
    struct Case {
        int betType;
        const char* image;
    };
    for (const Case c : {Case{0, "userstatus_img3"}, Case{1, "userstatus_img1"}, Case{2, "userstatus_img2"},
                         Case{3, "userstatus_img5"}, Case{4, "userstatus_bet"}}) {
        // Only the bet type is given; the second value stays empty. Both seats get the same type,
        // so any difference between them comes from the side alone.
        seatOf(1001)->updateBaseInfo({c.betType, std::nullopt});
        seatOf(1006)->updateBaseInfo({c.betType, std::nullopt});
        EXPECT_EQ(tagSide(seatOf(1001)), "right") << "place 2 is in the left half";
        EXPECT_EQ(tagSide(seatOf(1006)), "left") << "place 7 is in the right half";
        EXPECT_EQ(tagFile(seatOf(1001)), file(c.image));
        EXPECT_EQ(tagFile(seatOf(1006)), file(c.image));
    }
    // No bet type: the name is set again and the tag stays.
    seatOf(1001)->updateBaseInfo({});
    EXPECT_EQ(tagFile(seatOf(1001)), file("userstatus_bet"));
    // The tag of bet type 4 is still up from the loop, so an unknown type is seen to leave it
    // rather than clear it. The next call differs: a status without a picture does clear it.
    seatOf(1001)->updateBaseInfo({7, std::nullopt});
    EXPECT_EQ(tagSide(seatOf(1001)), "right") << "an unknown bet type sets no tag";
    seatOf(1001)->setStatus(GC::STATUS_THINKING);
    EXPECT_EQ(tagSide(seatOf(1001)), "") << "a kind without a picture hides the tag";
}

TEST_F(SeatMarksTest, EveryKindOfTagHasItsPicture) {
    std::string users;
    for (int s = 0; s < 9; ++s) users += user(1001 + s, s, "p" + std::to_string(s + 1), GC::USER_STATE_INGAME);
    enter(users);
    // Nine kinds fill the nine seats, one each, so one snapshot shows them all.
    const int kinds[] = {GC::STATUS_SHOWCARDS, GC::STATUS_LOOK, GC::STATUS_GIVEUP,
                         GC::STATUS_FOLLOW,    GC::STATUS_ADD,  GC::STATUS_ALLIN,
                         GC::STATUS_CALLTIME,  GC::STATUS_BET,  GC::STATUS_NEW_BLIND};
    for (int s = 0; s < 9; ++s) {
        seatOf(1001 + s)->setStatus(kinds[s]);
        // The picture key is optional and is dereferenced on the next line, so a kind without one
        // has to stop the case here.
        ASSERT_TRUE(UserPlayTag::imageOf(kinds[s]));
        EXPECT_EQ(tagFile(seatOf(1001 + s)), file(UserPlayTag::imageOf(kinds[s])->c_str())) << kinds[s];
    }
    snapshot("chrome_seat_tags_1");
    // These three kinds go over the first three seats and are checked by the second snapshot only.
    const int more[] = {GC::STATUS_STRADDLE, GC::STATUS_BURIED, GC::STATUS_SHOWDOWN};
    for (int s = 0; s < 3; ++s) seatOf(1001 + s)->setStatus(more[s]);
    // The marks on the other seats.
    rt->cache->desk->setIsCollect(true);
    // The all-in sprite appears at once because the desk was marked as collected just before;
    // otherwise only its animation would show.
    seatOf(1004)->imgAllInMy->show();
    // The rank mark needs both a place and the lost status, and is redrawn only when
    // updateRankMark is called.
    seatOf(1005)->game_rank = 4;
    seatOf(1005)->status = GC::USER_STATE_LOSE;
    seatOf(1005)->updateRankMark();
    snapshot("chrome_seat_tags_2");
}

TEST_F(SeatMarksTest, ReverseOrderKeepsTheTagAndOnlyShowsReplaceIt) {
    // The order flag arrives with the entry push, so it has to be in place before the first tag is
    // set. Without it a later status simply replaces the tag, as the other cases show.
    othersAtTwoAndSeven(-1, "reverse_show_cards_order: 1");
    auto ann = seatOf(1001);
    ann->setStatus(GC::STATUS_SHOWCARDS);
    ann->setStatus(GC::STATUS_FOLLOW);
    EXPECT_EQ(tagFile(ann), file("userstatus_showcards1")) << "the call tag is ignored";
    ann->setStatus(GC::STATUS_SHOWDOWN);
    EXPECT_EQ(tagFile(ann), file("userstatus_showdown"));
}

TEST_F(SeatMarksTest, ALockedTagIgnoresChangesUntilReleased) {
    othersAtTwoAndSeven();
    auto ann = seatOf(1001);
    ann->setStatus(GC::STATUS_SHOWCARDS);
    // The lock holds against both ways of changing the tag. "other" is used on purpose, as it is
    // the reason that does hide the tag once the lock is off.
    ann->lockStatus = true;
    ann->setStatus(GC::STATUS_GIVEUP);
    ann->removeStatus("other");
    EXPECT_EQ(tagFile(ann), file("userstatus_showcards1"));
    // Releases the lock but leaves the picture up, as the next check shows.
    ann->setNormalStatus();
    ann->removeStatus("fold");
    EXPECT_EQ(tagSide(ann), "right") << "only \"other\" hides it";
    ann->removeStatus("other");
    EXPECT_EQ(tagSide(ann), "");
}

TEST_F(SeatMarksTest, TheServersTagIsFollowedExceptForThePlayerAboutToAct) {
    // next_uin is Fay's, so of the two tags sent only Ann's may be applied.
    othersAtTwoAndSeven(1006, "play_tags { uin: 1001 tag_type: 5 } play_tags { uin: 1006 tag_type: 3 }");
    seatOf(1001)->updatePlayTag();
    seatOf(1006)->updatePlayTag();
    EXPECT_EQ(tagFile(seatOf(1001)), file("userstatus_img1"));
    EXPECT_EQ(tagSide(seatOf(1006)), "") << "the next to act keeps the tag of the turn";
    struct Map {
        int server;
        std::optional<int> tag;
    };
    // Zero and the unknown 99 both map to no value rather than to some default tag.
    for (const Map m :
         {Map{GC::PLAY_TAG_TYPE::NEW_BLIND, GC::STATUS_NEW_BLIND}, Map{GC::PLAY_TAG_TYPE::LOOK, GC::STATUS_LOOK},
          Map{GC::PLAY_TAG_TYPE::BURIED, GC::STATUS_BURIED}, Map{0, std::nullopt}, Map{99, std::nullopt}})
        EXPECT_EQ(UserPlayTag::getUpdatePlayTag(m.server), m.tag) << m.server;
}

TEST_F(SeatMarksTest, BoughtTimeOnMySeatStandsUnderTheHeadFrame) {
    enter(user(kRigUin, 0, "me", GC::USER_STATE_INGAME) + user(1001, 1, "ann", GC::USER_STATE_INGAME), kRigUin);
    auto me = seatOf(kRigUin);
    ASSERT_EQ(me->index.value, 1);
    // Read before the tag changes, because the call time tag is dropped from this position and
    // later tags must return to exactly this point.
    const eng::Vec2 usual = me->imgPlayTagRight->getPosition();
    me->setStatus(GC::STATUS_CALLTIME);
    EXPECT_EQ(tagSide(me), "right");
    EXPECT_FLOAT_EQ(me->imgPlayTagRight->getPositionX(), me->imgHeadBg->getPositionX());
    EXPECT_FLOAT_EQ(me->imgPlayTagRight->getPositionY(), usual.y - UserPlayTag::kCallTimeDrop);
    me->setStatus(GC::STATUS_FOLLOW);
    EXPECT_EQ(me->imgPlayTagRight->getPosition(), usual) << "back for any other tag";
}

TEST_F(SeatMarksTest, TheVoiceBubbleShowsTheSecondsAndGoesAfterThem) {
    othersAtTwoAndSeven();
    auto ann = seatOf(1001);
    auto fay = seatOf(1006);
    ann->onPlayingVoice({1001, 10});
    auto bubble = ann->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE);
    ASSERT_TRUE(bubble);
    auto seconds = std::dynamic_pointer_cast<eng::ui::Text>(bubble->getChildByName("voiceSeconds"));
    EXPECT_EQ(seconds->getString(), "10");
    // The parts are placed from the middle of the bubble. In the left half the waves stand 16 to
    // the right of it and the number 5 to the left. The same middle serves for Fay's bubble below,
    // where the waves are mirrored and stand 20 to the left to make room for three digits.
    const float mid = bubble->getContentSize().width / 2;
    EXPECT_FLOAT_EQ(bubble->getChildByName("voiceWaves")->getPositionX(), mid + 16);
    EXPECT_FLOAT_EQ(seconds->getPositionX(), mid - 5);

    fay->onPlayingVoice({1006, 120});
    auto wide = fay->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE);
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::dynamic_pointer_cast<eng::ui::Text>(wide->getChildByName("voiceSeconds"))->getString(), "120");
    EXPECT_FLOAT_EQ(wide->getChildByName("voiceWaves")->getPositionX(), mid - 20) << "right half, three digits";
    EXPECT_TRUE(std::dynamic_pointer_cast<eng::Sprite>(wide->getChildByName("voiceWaves"))->isFlippedX());

    // 9.9 s is just short of the ten second clip and the further 0.2 s takes it to 10.1, so the
    // bubble is caught on both sides of its end.
    advance(9.9);
    EXPECT_TRUE(ann->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE));
    advance(0.2);
    EXPECT_FALSE(ann->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE));

    // A new clip replaces the bubble; the old one's end leaves the new one alone.
    ann->onPlayingVoice({1001, 3});
    // The first clip would end at 3 s. The second starts at 2 s, and the check comes at 3.5 s:
    // past the old end, with the new clip still having 3.5 s to run.
    advance(2);
    ann->onPlayingVoice({1001, 5});
    advance(1.5);
    EXPECT_TRUE(ann->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE));
    // Fay's 120 s clip has run for less than 14 s, so her bubble goes because of this call and not
    // by its own timer.
    view()->removeAllPlayingVoice();
    EXPECT_FALSE(ann->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE));
    EXPECT_FALSE(fay->statusPanel->getChildByTag(UserPlayTag::TAG_VOICE));
}

// ---- marks -----------------------------------------------------------------------------------------------------------

TEST_F(SeatMarksTest, AllInAnimatesAtOnceButTheSpriteWaitsForTheSweep) {
    othersAtTwoAndSeven();
    auto ann = seatOf(1001);
    auto& allIn = *ann->imgAllInMy;
    // Before the bets are swept in, show() may only start the animation. The second show(), after
    // the flag is set, brings the sprite and must reuse the animation node found under the same
    // tag.
    rt->cache->desk->setIsCollect(false);
    allIn.show();
    auto anim = ann->node()->getChildByTag(UserAllIn::kAnimTag);
    ASSERT_TRUE(anim) << dump();
    EXPECT_TRUE(anim->isVisible());
    EXPECT_FALSE(allIn.isVisible());
    rt->cache->desk->setIsCollect(true);
    allIn.show();
    EXPECT_TRUE(allIn.isVisible());
    EXPECT_EQ(ann->node()->getChildByTag(UserAllIn::kAnimTag), anim) << "made once";
    // Getting ready for the next hand hides both parts; the animation node stays on the seat for
    // reuse.
    ann->ready();
    EXPECT_FALSE(allIn.isVisible());
    EXPECT_FALSE(anim->isVisible());
}

TEST_F(SeatMarksTest, TheAwayRingIsFullUntil180SecondsAreLeft) {
    const std::string away = "occupy_status: 2 occupy_time: 200";
    // No frame is stepped after the push, so the label can be read at its full 200 seconds.
    enter(user(kRigUin, 0, "me", GC::USER_STATE_OCCUPY_LEAVE, away) +
              user(1001, 1, "ann", GC::USER_STATE_OCCUPY_LEAVE, away),
          -1, "", false);
    auto ann = seatOf(1001);
    auto me = seatOf(kRigUin);
    auto& occupy = *ann->userOccupyLeave;
    ASSERT_TRUE(occupy.ring()) << dump();
    auto inner =
        std::dynamic_pointer_cast<eng::ProgressTimer>(occupy.ring()->getChildByTag(CountDownHolder::kInnerTag));
    auto text = std::dynamic_pointer_cast<eng::Label>(occupy.ring()->getChildByTag(CountDownHolder::kTextTag));
    ASSERT_TRUE(inner && text);
    EXPECT_EQ(text->getString(), "200S");
    EXPECT_GE(inner->getPercentage(), 100);
    snapshot("chrome_seat_away");
    coarse(1.0);
    EXPECT_EQ(text->getString(), "199S");
    // 19.5 s have gone and 180.5 are left, just above the point where the ring starts to empty.
    coarse(18.5);
    EXPECT_GE(inner->getPercentage(), 100) << "still full above 180 s";
    // 110 s have gone and 90 are left. The ring counts 180 s as full, so it stands at 90 / 180, or
    // 50 percent.
    coarse(90.5);
    EXPECT_NEAR(inner->getPercentage(), 50, 1);
    EXPECT_TRUE(shows(ann->imgOccupyLeave));
    EXPECT_FALSE(shows(ann->btnOccupyLeave));
    EXPECT_TRUE(shows(me->btnOccupyLeave)) << "my seat shows the back button";
    EXPECT_FALSE(shows(me->imgOccupyLeave));
    EXPECT_FALSE(shows(me->lblMoney)) << "and hides my chips";

    std::vector<OccupySeatReqArgs> asks;
    rt->zt.event.on<ET::OCCUPY_SEAT_REQ>([&](const OccupySeatReqArgs& a) { asks.push_back(a); });
    // The tap sends a request with action 0 and changes nothing by itself here: the countdown runs
    // on to its end below.
    tapOn(me->btnOccupyLeave);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].action, 0);

    // This brings the total to the full 200 s.
    coarse(90);
    EXPECT_FALSE(occupy.ring()) << "the ring goes when the time is up";
    ann->hide();
    EXPECT_FALSE(ann->imgOccupyLeave->isVisible());
}

// The turn ring's spark runs round the away ring: at twelve o'clock while the ring is full, then
// clockwise as the seconds go, and it goes with the ring.
TEST_F(SeatMarksTest, TheAwayRingCarriesTheTurnRingsSparkRoundWithItsSeconds) {
    // The spark is told apart from the label's other children by this z order, both while it runs
    // and when checking that it has left.
    constexpr int kAwaySparkZ = 200;
    enter(user(1001, 1, "ann", GC::USER_STATE_OCCUPY_LEAVE, "occupy_status: 2 occupy_time: 200"), -1, "", false);
    auto ann = seatOf(1001);
    auto& occupy = *ann->userOccupyLeave;
    SeatTurnRing& ring = *ann->turnRing;
    ASSERT_TRUE(occupy.ring()) << dump();
    director->step(1.0f / 60);
    eng::Node* spark = ring.getParticleHolder();
    ASSERT_NE(spark, nullptr) << "the spark comes on the first tick";
    EXPECT_EQ(spark->getParent(), ann->lblOccupyTime.get());
    EXPECT_EQ(spark->getLocalZOrder(), kAwaySparkZ);
    const float r = occupy.ring()->getRadian();
    ASSERT_GT(r, 0);
    // Offsets from the ring's centre, by the seconds left (a full ring is 180 s).
    struct Moment {
        double left;
        float dx, dy;
    };
    // The spark turns 2 degrees for each second below 180. At 135 s left it has gone 90 degrees
    // and stands at the right (r, 0), at 90 s it is at the bottom (0, -r), and at 45 s at the left
    // (-r, 0). At 199 and 181 s it waits at the top.
    const Moment moments[] = {{199, 0, r}, {181, 0, r}, {135, r, 0}, {90, 0, -r}, {45, -r, 0}};
    // One frame has already passed since the push.
    double left = 200 - 1.0 / 60;
    for (const Moment& m : moments) {
        // Most of the wait is taken in coarse frames and the last eighth of a second in fine ones,
        // so the spark is at most a short frame behind when it is measured. For the first moment
        // that is about 0.86 s coarse and then 0.125 s fine.
        coarse(left - m.left - 0.125);
        director->advance(0.125, 1.0 / 60);
        left = m.left;
        SCOPED_TRACE(testing::Message() << m.left << " s left");
        ASSERT_EQ(ring.getParticleHolder(), spark) << "one spark all along";
        const eng::Vec2 centre = occupy.ring()->getPosition();
        EXPECT_NEAR(spark->getPositionX() - centre.x, m.dx, 0.5);
        EXPECT_NEAR(spark->getPositionY() - centre.y, m.dy, 0.5);
    }
    // Past thirty degrees the stars follow the spark in batches.
    for (int frame = 0; frame < 180 && !ring.isSparkBatchPending(); ++frame) director->step(1.0f / 60);
    // The loop before this gives up after 180 frames, or three seconds, so a batch that never
    // comes fails here instead of hanging the test.
    ASSERT_TRUE(ring.isSparkBatchPending());

    // The timer is removed while a batch of stars is waiting, so the batch has to be dropped along
    // with the ring and the spark.
    occupy.removeOccupyTimer();
    EXPECT_FALSE(occupy.ring());
    EXPECT_EQ(ring.getParticleHolder(), nullptr);
    EXPECT_FALSE(ring.isSparkBatchPending()) << "the next ring starts its stars afresh";
    // The spark is held by a plain pointer and the node may be gone by now, so the label's
    // children are searched instead of asking the spark for its parent.
    for (const auto& child : ann->lblOccupyTime->getChildren())
        EXPECT_NE(child->getLocalZOrder(), kAwaySparkZ) << "the spark left the label";
    coarse(2);
    EXPECT_EQ(ring.getParticleHolder(), nullptr) << "no tick brings it back";
}

// A desk that pays three places. The rewards stand in order of place, so 3rd is the last one paid
// and 4th falls outside the list.
class PaidDesk : public cache::Desk {
public:
    using Desk::Desk;
    std::vector<std::optional<std::int64_t>> getRoomRewardInfo() const override { return {100, 50, 20}; }
};

TEST_F(SeatMarksTest, ThePlaceMarkOfAnEliminatedPlayer) {
    othersAtTwoAndSeven();
    auto ann = seatOf(1001);
    auto& rank = *ann->userRankMark;
    struct Case {
        int rank;
        int status;
        bool shown;
    };
    // Lost players in places 1 and 10 get no mark, and neither does a player still in the hand.
    // The shown case has to come last, because the picture and name checks below use the state it
    // leaves.
    for (const Case c : {Case{1, GC::USER_STATE_LOSE, false}, Case{10, GC::USER_STATE_LOSE, false},
                         Case{3, GC::USER_STATE_INGAME, false}, Case{3, GC::USER_STATE_LOSE, true}}) {
        ann->game_rank = c.rank;
        ann->status = c.status;
        ann->updateRankMark();
        EXPECT_EQ(rank.isVisible(), c.shown) << c.rank << " " << c.status;
    }
    EXPECT_EQ(rank.shownFile(), rt->gameRes->getPattern("sng_user_rank", {3}).value_or("?"))
        << "an ordinary table pays no places";
    // The name is set again while the mark is up: it must come out in the loser's grey and not go
    // back to the usual colour.
    ann->setNameString(std::string("ann"));
    const auto grey = rt->gameColor->get("loseColor_name_User").value();
    EXPECT_EQ(ann->userNickAndCountry->label()->getTextColor(), eng::Color4B(grey.r, grey.g, grey.b, 255));

    // The desk in the cache is swapped to change the payout alone, and put back at the end so that
    // what runs after the case finds the real one. The mark reads the rewards at each update, so
    // updateRankMark has to follow the swap.
    auto ordinary = rt->cache->desk;
    rt->cache->desk = cache::Desk::create<PaidDesk>();
    ann->updateRankMark();
    EXPECT_EQ(rank.shownFile(), rt->gameRes->getPattern("sng_user_rank_reward", {3}).value_or("?"));
    ann->game_rank = 4;
    ann->updateRankMark();
    EXPECT_EQ(rank.shownFile(), rt->gameRes->getPattern("sng_user_rank", {4}).value_or("?")) << "4th is not paid";
    rt->cache->desk = ordinary;
}

// The name panel and the rank mark both colour the name: every push that reaches a seat passes
// both, and must leave the name as it was, rendered once.
TEST_F(SeatMarksTest, PushesToTheSeatsLeaveTheirNamesAsTheyWere) {
    othersAtTwoAndSeven();
    const auto plain = rt->gameColor->get("defaultColor_name_User").value();
    auto name = [&](std::int64_t uin) { return seatOf(uin)->userNickAndCountry->label(); };
    std::map<std::int64_t, std::uint64_t> renders;
    // Counted after the seats are filled, so the first drawing of each name is not held against
    // the pushes.
    for (std::int64_t uin : {1001, 1006}) renders[uin] = name(uin)->getVirtualRenderer()->getRenderCount();

    const std::string hand = user(1001, 1, "ann", GC::USER_STATE_INGAME) + user(1006, 6, "fay", GC::USER_STATE_INGAME);
    // The pushes form one hand and must run in this order: the start gives the turn to Fay, her
    // bet passes it to Ann, and Ann's fold ends it.
    const std::vector<std::pair<const char*, std::function<void()>>> pushes = {
        {"the same entry again", [&] { othersAtTwoAndSeven(); }},
        {"a hand starts",
         [&] {
             pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                         "status: 1 dealer_seatid: 1 next_uin: 1006 " + hand);
         }},
        {"Fay bets",
         [&] {
             pushMessage(ET::NET_FOLLOW_RESPONSE_EVT, CMD::FOLLOW_RESPONSE_EVT, "EvtUserFollowBet",
                         "next_uin: 1001 op_user { uin: 1006 bet_chips: 100 chips: 900 bet_type: 0 }");
         }},
        {"Ann folds",
         [&] {
             pushMessage(ET::NET_GIVEUP_RESPONSE_EVT, CMD::GIVEUP_RESPONSE_EVT, "EvtUserGiveUp",
                         "next_uin: -1 op_user { uin: 1001 status: 1050 }");
         }},
    };
    for (const auto& [what, push] : pushes) {
        SCOPED_TRACE(what);
        push();
        director->step(1.0f / 60);
        for (const auto& [uin, count] : renders) {
            SCOPED_TRACE(uin);
            EXPECT_EQ(name(uin)->getTextColor(), eng::Color4B(plain.r, plain.g, plain.b, 255));
            // A name turned to another colour and back within one push would pass the colour
            // check; the count is there to catch it.
            EXPECT_EQ(name(uin)->getVirtualRenderer()->getRenderCount(), count);
        }
    }
}

// ---- chat over the seat -------------------------------------------------------------------------------------------------

TEST_F(SeatMarksTest, ExpressionCodesMakeTheirAnimationOrPicture) {
    const UserDisplay& display = UserDisplay::shared();
    // "/g" has to use the data of the first listed animation and start its second movement, while
    // "/kiss" starts at the first movement. Comparing the data rather than the nodes works because
    // each call makes a new node.
    auto g = std::dynamic_pointer_cast<eng::Armature>(display.getNobleFaceNode("/g"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getData(),
              eng::Armature::create(rt->gameTxt->getListItem("string_chat_action_json", 0).value()).value()->getData())
        << "group 1";
    EXPECT_EQ(g->getCurrentMovementName(), g->getMovementNames().at(1)) << "movement 1";
    auto kiss = std::dynamic_pointer_cast<eng::Armature>(display.getNobleFaceNode("/kiss"));
    ASSERT_TRUE(kiss);
    EXPECT_EQ(kiss->getCurrentMovementName(), kiss->getMovementNames().at(0));
    for (const char* code : {"/h", "/bye"}) {
        auto face = std::dynamic_pointer_cast<eng::Sprite>(display.getNobleFaceNode(code));
        ASSERT_TRUE(face) << code;
    }
    // An unknown code and an empty one both give no node, so callers have to check before adding
    // it.
    EXPECT_FALSE(display.getNobleFaceNode("/nosuch"));
    EXPECT_FALSE(display.getNobleFaceNode(""));

    // Shown over the seat, and gone when played out.
    othersAtTwoAndSeven();
    ChatNoticeArgs chat{GC::CHAT_CONTENT_TYPE::EXPRESSION, "ann", 1001, "/h"};
    seatOf(1001)->showPopChat(chat);
    chat.content = "/cool";
    seatOf(1006)->showPopChat(chat);
    advance(0.6);
    snapshot("chrome_seat_expressions");
    // The face is a child of the table view and not of the seat, so it is looked for there.
    EXPECT_TRUE(view()->getChildByName("chatFace"));
    advance(5);
    EXPECT_FALSE(view()->getChildByName("chatFace"));
}

TEST_F(SeatMarksTest, SpeechBubblesTakeTheirSideAndSize) {
    const UserDisplay& display = UserDisplay::shared();
    const eng::Size seat(168, 168);
    const eng::Vec2 centre(300, 400);
    auto small = display.getChatNode("ok", seat, centre, 2, 9);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0]->getContentSize(), table::picture("game_chat1_big")->getContentSize()) << "the fixed bubble";
    // The seat is 168 wide around x 300, so its left edge is at 216 and the bubble's left side
    // must be at 231. For place 7 the rule is mirrored: the right edge is 384 and the bubble ends
    // at 369.
    const float leftEdge = centre.x - seat.width / 2;
    EXPECT_FLOAT_EQ(small[0]->getPositionX() - small[0]->getContentSize().width / 2, leftEdge + 15);
    EXPECT_FLOAT_EQ(small[0]->getPositionY(), centre.y + 82);
    EXPECT_EQ(small[1]->getPosition(), small[0]->getPosition()) << "the holder lies over the bubble";

    auto right = display.getChatNode("a sentence longer than the widest line of a bubble", seat, centre, 7, 9);
    ASSERT_EQ(right.size(), 2u);
    const float rightEdge = centre.x + seat.width / 2;
    EXPECT_FLOAT_EQ(right[0]->getPositionX() + right[0]->getContentSize().width / 2, rightEdge - 15);
    // The widest line is set by a sample text, so it is measured here in the same font and size.
    // The bubble adds 10 to that width.
    auto sample = eng::Label::createWithTTF(UserDisplay::kSampleText, table::resPath("font1"), UserDisplay::kFontSize);
    EXPECT_FLOAT_EQ(right[0]->getContentSize().width, sample->getContentSize().width + 10)
        << "wider than the sample: wrapped to its width";
    // An empty text gives an empty list and not an empty bubble.
    EXPECT_FALSE(display.getChatNode("", seat, centre, 2, 9).size());

    // A server text of any size is cut before it is laid out.
    auto huge = display.getChatNode(std::string(5000, 'x'), seat, centre, 2, 9);
    ASSERT_EQ(huge.size(), 2u);
    // The holder contains the window that clips the text, and the window contains the label.
    auto label = std::dynamic_pointer_cast<eng::Label>(huge[1]->getChildren().at(0)->getChildren().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), Util::cutText(std::string(5000, 'x'), UserDisplay::kMaxChars));
    EXPECT_LT(label->getString().size(), 130u);
}

TEST_F(SeatMarksTest, ALongTextScrollsAndItsBubbleFadesAfterItsLines) {
    othersAtTwoAndSeven();
    rt->musicPlayer->setEffectsEnabledChatPop(MusicPlayer::Sound::On);
    ChatNoticeArgs chat{GC::CHAT_CONTENT_TYPE::TEXT, "ann", 1001,
                        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen"};
    seatOf(1001)->showPopChat(chat);
    chat.content = "hi";
    seatOf(1006)->showPopChat(chat);
    // Ann's bubble is shown first and is the one found under the name. The check for at least
    // three lines below would fail on Fay's "hi".
    auto bubble = view()->getChildByName("chatBubble");
    ASSERT_TRUE(bubble) << dump();
    snapshot("chrome_seat_chat_bubbles");
    // The text window is one line high; the lines of the text are its label's height in lines.
    auto window = view()->getChildByName("chatTextHolder")->getChildren().at(0);
    auto text = window->getChildren().at(0);
    const float lineHeight = window->getContentSize().height;
    // The heights are floats, so the quotient is rounded to the nearest whole line rather than cut
    // off.
    const int lines = static_cast<int>(std::lround(text->getContentSize().height / lineHeight));
    ASSERT_GE(lines, 3);
    const float top = text->getPositionY();
    advance(1.3);
    EXPECT_NEAR(text->getPositionY() - top, lineHeight, 0.5) << "one line up after a second";
    // Brings the total to the number of lines plus 0.4 s. With four lines that is 1.3 + 3.1 = 4.4
    // s, just before the fade starts at 4.5, and the next 0.2 s step lands just after it.
    advance(lines - 1.3 + 0.4);
    EXPECT_EQ(bubble->getOpacity(), 255) << "still whole " << lines << " + 0.4 s after it appeared";
    advance(0.2);
    EXPECT_LT(bubble->getOpacity(), 255) << "fading from " << lines << " + 0.5 s";
    advance(1.0);
    // The bubble is still held here, so it can be asked for its parent after the view has dropped
    // it.
    EXPECT_FALSE(bubble->getParent()) << "faded out and removed";
    EXPECT_FALSE(view()->getChildByName("chatTextHolder"));
}

// ---- end of hand ---------------------------------------------------------------------------------------------------------

TEST_F(SeatMarksTest, AmountsRiseOverTheSeatInTheirColours) {
    othersAtTwoAndSeven();
    auto ann = seatOf(1001);
    auto fay = seatOf(1006);
    // Both calls return the same 1.3 s whatever the amount, and a win of zero still shows a word,
    // "+0".
    EXPECT_DOUBLE_EQ(ann->showWinWord(0), 1.3);
    EXPECT_DOUBLE_EQ(fay->showFailWord(-500), 1.3);
    auto win = std::dynamic_pointer_cast<eng::Label>(ann->node()->getChildByName("endWord"));
    auto loss = std::dynamic_pointer_cast<eng::Label>(fay->node()->getChildByName("endWord"));
    ASSERT_TRUE(win && loss);
    EXPECT_EQ(win->getString(), "+0");
    const auto gold = rt->gameColor->get("winWordColor_User").value();
    EXPECT_EQ(win->getTextColor(), eng::Color4B(gold.r, gold.g, gold.b, 255));
    EXPECT_EQ(loss->getString(), "-500");
    // A loss keeps the colour a new label has by default, so a fresh label serves as the measure.
    EXPECT_EQ(loss->getTextColor(), eng::Label::createWithTTF("x", table::resPath("font1"), 25)->getTextColor());
    const float startY = win->getPositionY();
    EXPECT_EQ(win->getOpacity(), 0);
    // The word starts invisible and is fully opaque by now, though still rising.
    advance(0.85);
    EXPECT_EQ(win->getOpacity(), 255);
    advance(0.5);
    // 1.35 s have passed, just over the 1.3 s returned above, so the rise of 0.85 seat heights is
    // complete.
    EXPECT_NEAR(win->getPositionY() - startY, ann->getContentSize().height * 0.85f, 0.5);
    snapshot("chrome_seat_end_words");
    advance(1.6);
    EXPECT_FALSE(ann->node()->getChildByName("endWord")) << "gone after 1.5 s";
}

TEST_F(SeatMarksTest, TheWinnerEffectOnMySeatIsTheAnimationElsewhereThePicture) {
    enter(user(kRigUin, 0, "me", GC::USER_STATE_INGAME) + user(1001, 1, "ann", GC::USER_STATE_INGAME));
    auto me = seatOf(kRigUin);
    auto ann = seatOf(1001);
    cache::DeskUserInfo winner;
    me->showVictory(winner);
    ann->showVictory(winner);
    EXPECT_TRUE(me->node()->getChildByName("winAnimation"));
    EXPECT_FALSE(me->node()->getChildByName("popWin"));
    EXPECT_TRUE(ann->node()->getChildByName("popWin"));
    EXPECT_FALSE(ann->node()->getChildByName("winAnimation"));
    ann->showVictoryPartical(5000);
    auto burst = std::dynamic_pointer_cast<eng::ParticleSystem>(ann->node()->getChildByName("winBurst"));
    ASSERT_TRUE(burst);
    // The expected burst comes from the same chip lookup the amount goes through, so changed chip
    // values do not break the case. Only the spread of the speed is a fixed number.
    const auto par = Chip::getMaxParValueImage(5000);
    EXPECT_EQ(burst->getConfig().maxParticles, par.count);
    EXPECT_FLOAT_EQ(burst->getConfig().speed, static_cast<float>(par.speed));
    EXPECT_FLOAT_EQ(burst->getConfig().speedVar, 200);
    advance(0.5);
    snapshot("chrome_seat_victory");
    // 2.5 s in all, past the two seconds of the animation on my seat. The further 3.5 s make it 6
    // s, by which time the picture and the burst on Ann's seat have gone as well.
    advance(2.0);
    EXPECT_FALSE(me->node()->getChildByName("winAnimation")) << "removed after 2 s";
    advance(3.5);
    EXPECT_FALSE(ann->node()->getChildByName("popWin"));
    EXPECT_FALSE(ann->node()->getChildByName("winBurst")) << "the burst removes itself";

    // The earlier picture is already gone, so one found after this could only come from the call
    // on the hidden seat.
    ann->hide();
    ann->showVictory(winner);
    EXPECT_FALSE(ann->node()->getChildByName("popWin")) << "a seat off the table gets no effect";
}

}  // namespace
}  // namespace rarov::test
