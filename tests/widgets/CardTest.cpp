// The card node: faces and back, the frame flip and the 3-D flip on the clock, the reload asked
// for by a card that cannot be drawn, dimming, touches and the card style change.
#include "widgets/WidgetFixture.h"

#include "cache/GlobalInfo.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"

using namespace rarov;

namespace {

// Both codes fit (rank - 1) * 4 + suit: 13 * 4 + 0 = 52 here and 1 * 4 + 1 = 5 below. With ranks 2
// to 14 and suits 0 to 3 the valid codes run from 4 to 55, the edges the first test probes.
constexpr int kAceOfHearts = 52;  // rank 14, suit 0
constexpr int kTwoOfSpades = 5;   // rank 2, suit 1

class CardTest : public test::WidgetFixture {
protected:
    std::shared_ptr<Card> addCard(std::optional<int> value = std::nullopt) {
        auto card = Card::create(value);
        card->setPosition(200, 300);
        scene->addChild(card);
        return card;
    }
};

// A code without a picture is still stored as given: 3 and 56 lie just outside the range and come
// back unchanged from getValue, though the back is drawn. A missing value is stored as -1.
TEST_F(CardTest, ACardShowsTheFaceOfOneOfThe52CodesAndTheBackForAnythingElse) {
    struct Case {
        std::optional<int> value;
        bool face;
        int stored;
    } cases[] = {
        {std::nullopt, false, -1},
        {-1, false, -1},
        {kAceOfHearts, true, kAceOfHearts},
        {kTwoOfSpades, true, 5},
        {4, true, 4},
        {55, true, 55},
        {3, false, 3},
        {0, false, 0},
        {56, false, 56},
        {9999, false, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "none");
        auto card = addCard(c.value);
        EXPECT_EQ(card->getValue(), c.stored);
        if (c.face) {
            EXPECT_TRUE(showsFace(*card, *c.value)) << shown(*card);
        } else {
            EXPECT_TRUE(showsBack(*card)) << shown(*card);
        }
    }
    // Building a card never asks for a reload, whatever it was given.
    advance(0.2);
    // The 0.2 s outlast the 0.03 s after which a flip's reload arrives, so a request made while
    // building would be in the list by now.
    EXPECT_TRUE(reloads.empty());
}

// The callback is expected between 0.2 and 0.23 s after the start, whether or not the value has a
// picture. A card that cannot show its face therefore still lets the caller's sequence go on.
TEST_F(CardTest, TheFrameFlipEndsOnItsLastFrameAfterSevenFramesAndCallsBackOnce) {
    struct Case {
        std::optional<int> value;
        bool face;
    } cases[] = {{kAceOfHearts, true}, {-1, false}, {std::nullopt, false}, {2, false}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "none");
        // The list is shared by the cases of the loop, so a reload from the case before would
        // spoil the count of one below.
        reloads.clear();
        auto card = addCard();
        int called = 0;
        const double start = now();
        card->reverseSelf([&] { ++called; }, c.value);
        advance(0.2);
        EXPECT_EQ(called, 0);
        advance(0.03);
        EXPECT_EQ(called, 1);
        advance(0.5);
        EXPECT_EQ(called, 1);
        if (c.face) {
            EXPECT_TRUE(showsFace(*card, *c.value));
            EXPECT_TRUE(reloads.empty());
        } else {
            // The back, and the whole table is asked to reload 0.03 s after the flip started.
            EXPECT_TRUE(showsBack(*card)) << shown(*card);
            ASSERT_EQ(reloads.size(), 1u);
            // The entries are clock times, hence the subtraction of the start. The tolerance is
            // one frame of 1/60 s, so the 0.03 s may be seen as late as about 0.047 s; the 1e-6
            // covers rounding.
            EXPECT_NEAR(reloads[0] - start, Card::kReloadDelay, 1.0 / 60 + 1e-6);
        }
        if (c.value) {
            EXPECT_EQ(card->getValue(), *c.value);
        }
    }
}

TEST_F(CardTest, TheSideActionRunsWithTheFrameFlipAndTheCallbackDoesNotWaitForIt) {
    auto card = addCard();
    card->setScale(0.3f);
    bool called = false;
    card->reverseSelf([&] { called = true; }, kAceOfHearts, eng::ScaleTo::create(1.0f, 0.7f));
    advance(0.25);
    EXPECT_TRUE(called);
    // The one-second scaling is still under way when the callback has already come: at an even
    // pace it stands at about 0.3 + 0.4 * 0.25 = 0.4.
    EXPECT_LT(card->getScaleX(), 0.69f);
    advance(1.0);
    EXPECT_FLOAT_EQ(card->getScaleX(), 0.7f);
}

// The advances add up to these moments: still the back at 0.29 s, the face at 0.32 s, no callback
// at 0.48 s, the callback by 0.51 s. The face is thus in place well before the caller is told.
TEST_F(CardTest, The3DFlipShowsTheFaceAtThreeTenthsAndCallsBackAtHalfASecond) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "plain");
        auto card = addCard();
        // Set by hand to stand for a card being dealt. The flip itself must clear it at the
        // turn-over, without waiting for the callback.
        card->isGiveDeskCardActioning = true;
        int called = 0;
        card->reverseSelfShare([&] { ++called; }, kAceOfHearts, nullptr, grey);
        // The card itself is transparent while its two halves turn above it.
        EXPECT_EQ(card->getOpacity(), 0);
        EXPECT_TRUE(card->isFlipping());
        advance(0.29);
        EXPECT_TRUE(showsBack(*card));
        EXPECT_TRUE(card->isGiveDeskCardActioning);
        advance(0.03);
        EXPECT_TRUE(showsFace(*card, kAceOfHearts));
        EXPECT_EQ(card->getOpacity(), 255);
        EXPECT_FALSE(card->isFlipping());
        EXPECT_FALSE(card->isGiveDeskCardActioning);
        EXPECT_EQ(card->getColor(), grey ? eng::Color3B(195, 195, 195) : eng::Color3B::WHITE);
        advance(0.16);
        EXPECT_EQ(called, 0);
        advance(0.03);
        EXPECT_EQ(called, 1);
        EXPECT_TRUE(reloads.empty());
    }
}

TEST_F(CardTest, A3DFlipToAValueWithoutAPictureEndsOnTheBackAndAsksForAReload) {
    auto card = addCard();
    bool called = false;
    card->reverseSelfShare([&] { called = true; }, -1);
    advance(0.6);
    EXPECT_TRUE(called);
    EXPECT_TRUE(showsBack(*card));
    // The flip made the card transparent, so the opacity must come back even when there is no face
    // to show; otherwise the card would stay invisible.
    EXPECT_EQ(card->getOpacity(), 255);
    EXPECT_EQ(reloads.size(), 1u);
}

TEST_F(CardTest, FaceAtOnceKeepsAGivenValueAndReloadsWithoutAPicture) {
    auto card = addCard(kTwoOfSpades);
    card->reverseSelfNoAction(std::nullopt);  // the stored value's face again
    EXPECT_TRUE(showsFace(*card, kTwoOfSpades));
    card->reverseSelfNoAction(kAceOfHearts);
    EXPECT_TRUE(showsFace(*card, kAceOfHearts));
    EXPECT_EQ(card->getValue(), kAceOfHearts);
    advance(0.1);
    EXPECT_TRUE(reloads.empty());
    card->reverseSelfNoAction(-1);
    EXPECT_TRUE(showsBack(*card));
    advance(0.1);
    EXPECT_EQ(reloads.size(), 1u);
}

// light() sets a lasting mark, and dark() does nothing while it is set. light(true) lifts the mask
// but leaves the mark as it was: a following dark() works on an unmarked card and is ignored on a
// marked one. dark(true) masks the card in spite of the mark.
TEST_F(CardTest, DarkAndLightFollowTheLitMark) {
    struct Step {
        enum Kind { Dark, DarkForced, Light, LightTemporary } kind;
    };
    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool masked;
    } cases[] = {
        {"dark", {{S::Dark}}, true},
        {"lit, then dark", {{S::Light}, {S::Dark}}, false},
        {"lit, then forced dark", {{S::Light}, {S::DarkForced}}, true},
        {"lit for a moment, then dark", {{S::LightTemporary}, {S::Dark}}, true},
        {"dark, then lit", {{S::Dark}, {S::Light}}, false},
        {"dark, lit for a moment, dark", {{S::Dark}, {S::LightTemporary}, {S::Dark}}, true},
        {"lit stays lit", {{S::Light}, {S::LightTemporary}, {S::Dark}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = addCard(kAceOfHearts);
        for (const Step& s : c.steps) {
            if (s.kind == S::Dark) card->dark();
            if (s.kind == S::DarkForced) card->dark(true);
            if (s.kind == S::Light) card->light();
            if (s.kind == S::LightTemporary) card->light(true);
        }
        EXPECT_EQ(card->isMaskShown(), c.masked);
    }
}

TEST_F(CardTest, ATouchIsClaimedOnlyInsideTheCardAndOnlyWhenTheBeganCallbackAgrees) {
    auto below = addTouchCounter();
    auto parent = eng::Node::create();
    parent->setPosition(100, 100);
    scene->addChild(parent);
    auto card = Card::create(kAceOfHearts);
    card->setPosition(200, 200);  // in the parent: world (300, 300); 120 x 168 at scale 1
    parent->addChild(card);
    bool accept = true;
    std::vector<eng::Vec2> clicks;
    int began = 0, cancelled = 0;
    // The began callback counts itself and then returns accept, so changing that variable decides
    // whether the next touch is claimed. The last argument, 7, is kept in tag_ and read back in
    // the click callback.
    card->addTouchListener(
        [&](Card& c, eng::Vec2 p) {
            clicks.push_back(p);
            EXPECT_EQ(c.tag_, 7);
        },
        [&](Card&, eng::Vec2) { return ++began, accept; }, nullptr, [&](Card&) { ++cancelled; }, 7);

    tap({300, 300});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], eng::Vec2(200, 200));  // in the parent's space
    EXPECT_EQ(*below, 0);

    tap({500, 300});  // outside the card: it reaches the node below, the began callback is not asked
    // The count stays at the 1 from the first tap, so the hit test comes before the began
    // callback. x = 500 is 200 away from the card's position, more than its width of 120.
    EXPECT_EQ(began, 1);
    EXPECT_EQ(*below, 1);

    accept = false;
    tap({300, 300});
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(*below, 2);

    // Switched off, the card lets every touch through; switched on again, it takes them.
    accept = true;
    card->setListenerEnabled(false);
    tap({300, 300});
    EXPECT_EQ(*below, 3);
    card->setListenerEnabled(true);
    tap({300, 300});
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_EQ(cancelled, 0);
}

// The reset is expected between 1.05 and 1.15 s after the call, and until then the old scale and
// the back remain. Without a value the card keeps the face of its stored one.
TEST_F(CardTest, SetNormalResetsScaleAndTurn11SecondsLaterAndShowsAGivenFace) {
    auto plain = addCard(kTwoOfSpades);
    auto faced = addCard();
    for (auto& c : {plain, faced}) {
        c->setScale(0.3f);
        c->setRotation(30);
    }
    plain->setNormal(0.7f);
    faced->setNormal(0.7f, kAceOfHearts);
    advance(1.05);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 0.3f);
    EXPECT_TRUE(showsBack(*faced));
    advance(0.1);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
    EXPECT_TRUE(showsFace(*plain, kTwoOfSpades));
    EXPECT_TRUE(showsFace(*faced, kAceOfHearts));
}

// The event must not put a face early on a card that is still turning. Its flip, which turns over
// at about 0.3 s, then takes the style in force at that moment and not the one it started under.
TEST_F(CardTest, ACardStyleChangeSkipsACardBeingDealtUntilItsFlipEnds) {
    auto registry = TablePokerManager::create();
    auto faceUp = addCard(kAceOfHearts);
    auto faceDown = addCard();
    auto invalid = addCard(2);  // outside the 52 codes: kept as its value, drawn as the back
    auto dealt = addCard();
    dealt->isGiveDeskCardActioning = true;
    dealt->reverseSelfShare(nullptr, kTwoOfSpades);
    auto listed = CardImageView::create(kTwoOfSpades);
    listed->refreshCardValue(kAceOfHearts);
    // Cards of both classes enter the list by themselves: four Card and one CardImageView make 5.
    // The registry is created before them.
    EXPECT_EQ(registry->getCardList().size(), 5u);

    rt->cache->GlobalInfo.setGamePokerStyle(GameConstants::GAME_POKER_STYLE::WHITE_COLOUR);
    // The event carries no style, so the new one has to be stored first. The checks follow without
    // an advance: the cards change within the dispatch.
    rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_CARD>();
    const int style = GameConstants::GAME_POKER_STYLE::WHITE_COLOUR;
    EXPECT_TRUE(showsFace(*faceUp, kAceOfHearts, style));
    EXPECT_TRUE(showsBack(*faceDown));
    EXPECT_TRUE(showsBack(*invalid));
    EXPECT_EQ(listed->getTextureFile(), *Util::getCardFileName(*rt->gameRes, kAceOfHearts, style));
    advance(0.2);
    EXPECT_TRUE(showsBack(*dealt));
    advance(0.15);
    // Its turn-over ends on the face of the new style.
    EXPECT_TRUE(showsFace(*dealt, kTwoOfSpades, style));
}

// Card keeps a code such as 9999, but this class replaces one without a picture by -1, so 300
// reads back as -1. It also asks for no reload.
TEST_F(CardTest, AnImageViewCardShowsTheBackAndMinusOneForAValueWithoutAPicture) {
    auto card = CardImageView::create();
    EXPECT_EQ(card->getValue(), -1);
    EXPECT_EQ(card->getTextureFile(), *rt->gameRes->get("res002"));
    card->refreshCardValue(kTwoOfSpades);
    EXPECT_EQ(card->getValue(), kTwoOfSpades);
    EXPECT_EQ(card->getTextureFile(), *Util::getCardFileName(*rt->gameRes, kTwoOfSpades, 0));
    card->refreshCardValue(300);
    EXPECT_EQ(card->getValue(), -1);
    EXPECT_EQ(card->getTextureFile(), *rt->gameRes->get("res002"));
    advance(0.1);
    EXPECT_TRUE(reloads.empty());
}

}  // namespace
