// The Omaha table's check of my four cards: a table of mismatches with the codes each reports,
// whether it is fatal and what the table does about it (a reload or my hand dealt again).
#include "omaha/OmahaFixture.h"

#include <functional>

#include "modules/game/normalgame/components/GameUICheck.h"
#include "modules/game/omahagame/OmahaGameUICheck.h"

namespace rarov::test {
namespace {

// Each case spoils one thing about a hand that checks clean, runs doUICheck on the hand cards, and
// reads the outcome from the return value, the error codes, the reload count and where card 3 ends
// up. SetUp establishes the clean start that makes those results attributable to the spoiling. The
// remaining tests run the same check to see what is uploaded and what reaches the log, and both
// install their sinks only after SetUp.
class OmahaUICheckTest : public OmahaFixture {
public:
    void SetUp() override {
        OmahaFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(dynamic_cast<OmahaGameUICheck*>(view()->uiCheck())) << "the Omaha table checks its own way";
        // The cases compare the reload count itself and not a difference, so it has to start at 0.
        ASSERT_EQ(reloads, 0) << "the hand itself checks clean";
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : view()->uiCheck()->errors()) out.push_back(e.error_code);
        return out;
    }
    std::shared_ptr<Card> myCard(int k) const { return view()->myselfWidget()->cards->getCard(k); }
    // getCardsPos counts from 0, so card 3 belongs at entry 2.
    eng::Vec2 placeOf(int k) const { return mine()->getCardsPos()[static_cast<std::size_t>(k - 1)]; }
};

// The rows fill this by position, so the order of the fields matters. An empty card3Off means card
// 3 ends exactly on its slot.
struct MyHandCase {
    std::string name;
    // Called from outside the class, which is why the fixture's helpers are public.
    std::function<void(OmahaUICheckTest&)> spoil;
    std::vector<int> codes;
    bool fatal;
    int reloads;
    // Card 3's place after the check, against its slot.
    eng::Vec2 card3Off;
};
// Without this, the test library would print a failing parameter as raw bytes.
void PrintTo(const MyHandCase& c, std::ostream* os) { *os << c.name; }

class MyHandCases : public OmahaUICheckTest, public ::testing::WithParamInterface<MyHandCase> {};

TEST_P(MyHandCases, FindsAndRepairs) {
    const MyHandCase& c = GetParam();
    c.spoil(*this);
    EXPECT_EQ(view()->doUICheck({GC::CHECKUI_HANDCARDS}, "test"), c.fatal);
    // The whole list is compared, so an extra code fails the case as much as a missing one.
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(reloads, c.reloads);
    // Zero means the card was dealt again or never moved; a remaining offset shows that the check
    // left it alone.
    const eng::Vec2 off = myCard(3)->getPosition() - placeOf(3);
    EXPECT_NEAR(off.x, c.card3Off.x, 1e-3);
    EXPECT_NEAR(off.y, c.card3Off.y, 1e-3);
    EXPECT_EQ(myCard(3)->getValue(), 12) << "my card keeps its value";
}

const MyHandCase kMyHands[] = {
    {"AllMatchInAnyOrder",
     [](OmahaUICheckTest& t) {
         // The drawn hand is 40, 45, 12, 22, so only the order differs and the values must be
         // compared without it.
         t.desk()->getPlayInfo()->cards = {22, 12, 45, 40};
     },
     {},
     false,
     0,
     {}},
    {"ACardThreeOffPasses",
     [](OmahaUICheckTest& t) { t.myCard(3)->setPosition(t.placeOf(3) + eng::Vec2(3, -3)); },
     {},
     false,
     0,
     {3, -3}},
    {"ACardThreeAndAHalfOffIsDealtAgain",
     [](OmahaUICheckTest& t) { t.myCard(3)->setPosition(t.placeOf(3) + eng::Vec2(3.5f, 0)); },
     {},
     false,
     0,
     {0, 0}},
    {"ACardTurnedIsDealtAgain",
     [](OmahaUICheckTest& t) {
         // The shift of 2 is within the 3 that passes, so the turn alone has to cause the new
         // deal; the shift going back to 0 shows that it happened.
         t.myCard(3)->setRotation(5);
         t.myCard(3)->setPosition(t.placeOf(3) + eng::Vec2(0, 2));
     },
     {},
     false,
     0,
     {0, 0}},
    {"ACachedCardNotDrawnIsDealtAgain",
     [](OmahaUICheckTest& t) {
         // 50 replaces 22 in the model while card 3's value still matches. Its offset of 9 makes
         // the new deal visible.
         t.desk()->getPlayInfo()->cards = {40, 45, 12, 50};
         t.myCard(3)->setPosition(t.placeOf(3) + eng::Vec2(0, 9));
     },
     {GameUICheck::ERRCODE_HANDCARDS_VALUES},
     false,
     0,
     {0, 0}},
    {"ATwoCardHandInTheModelReloads",
     [](OmahaUICheckTest& t) {
         // An incomplete hand leads to a reload in place of a new deal, so card 3 stays 9 off.
         t.desk()->getPlayInfo()->cards = {40, 45};
         t.myCard(3)->setPosition(t.placeOf(3) + eng::Vec2(0, 9));
     },
     {GameUICheck::ERRCODE_HANDCARDS_DATA},
     true,
     1,
     {0, 9}},
    {"NotInTheHandNothingIsChecked",
     [](OmahaUICheckTest& t) {
         // The status has to be looked at first: a one-card hand would otherwise be incomplete, as
         // in the case above.
         t.desk()->getUserByUin(kRigUin)->status = GC::USER_STATE_OCCUPY_LEAVE;
         t.desk()->getPlayInfo()->cards = {40};
     },
     {},
     false,
     0,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Mismatches, MyHandCases, ::testing::ValuesIn(kMyHands),
                         [](const auto& info) { return info.param.name; });

TEST_F(OmahaUICheckTest, TheIncompleteHandIsUploaded) {
    std::vector<std::string> uploads;
    rt->uploadError = [&](const std::string& text) { uploads.push_back(text); };
    desk()->getPlayInfo()->cards = {40, 45};
    view()->doUICheck({GC::CHECKUI_HANDCARDS}, "test");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].find("code=2002"), std::string::npos) << uploads[0];
}

}  // namespace
}  // namespace rarov::test

namespace rarov::test {
namespace {

// My hole cards reach the log only where the host runs a debug build.
struct LoggedHand {
    bool debugHost;
    bool valuesLogged;
};

class MyHandInTheLog : public OmahaUICheckTest, public ::testing::WithParamInterface<LoggedHand> {
protected:
    // Set in the constructor because SetUp, which runs after it, brings up the table.
    MyHandInTheLog() { hostChanges = {{"debug", GetParam().debugHost}}; }
};

TEST_P(MyHandInTheLog, OnlyADebugHostLogsMyCards) {
    std::string log;
    rt->zt.log.setSink([&](const std::string& line) { log += line + "\n"; });
    desk()->getPlayInfo()->cards = {40, 45, 12, 50};
    view()->doUICheck({GC::CHECKUI_HANDCARDS}, "test");
    // Required of both hosts, so a release host cannot pass merely because the mismatch was never
    // logged.
    EXPECT_NE(log.find("my hand differs from the model"), std::string::npos) << log;
    EXPECT_EQ(log.find("cached=40,45,12,50") != std::string::npos, GetParam().valuesLogged) << log;
}

INSTANTIATE_TEST_SUITE_P(Hosts, MyHandInTheLog, ::testing::Values(LoggedHand{true, true}, LoggedHand{false, false}),
                         [](const auto& info) { return info.param.debugHost ? "Debug" : "Release"; });

}  // namespace
}  // namespace rarov::test
