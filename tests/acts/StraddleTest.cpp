// A straddle room of the dealing server, played as a person would: I sit at the free seat of a
// three-seat table and am first to act in the first hand, so once the blinds are in the table asks
// me to straddle, with the amount and the seconds the table waits. A tap answers the server; the
// deal follows the answer, or the wait when I do not answer.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/StraddleDialog.h"
#include "res/GameRes.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

struct StraddleCase {
    const char* name;
    std::optional<int> tap;  // 1 the straddle button, 0 the other; none: no tap
};

void PrintTo(const StraddleCase& c, std::ostream* os) { *os << c.name; }

class StraddleTest : public DealtTableRig, public ::testing::WithParamInterface<StraddleCase> {
protected:
    static constexpr double kWait = 5;

    void serveStraddleRoom(int seats = 3, testserver::BotStyle bots = testserver::BotStyle::Passive) {
        testserver::DealerOptions d;
        d.seats = seats;
        d.smallBlind = 10;
        d.bigBlind = 20;
        d.seed = 7;
        d.botStyle = bots;
        d.playerUin = kRigUin;
        d.playerDeskChips = 2000;
        d.think = 0.4;
        d.dealPause = 2.5;
        d.hands = 1;
        d.straddle = true;
        d.straddleWait = kWait;
        serve(scenario(json::object()), d);
    }
    std::shared_ptr<StraddleDialog> dialog() const {
        auto c = controller();
        auto dialogs = c ? c->dialogController : nullptr;
        return std::dynamic_pointer_cast<StraddleDialog>(dialogs ? dialogs->getViewByName("straddle") : nullptr);
    }
    // The picture of the action tag a seat shows, "" when none shows.
    static std::string shownTag(const User& seat) {
        for (const auto& tag : {seat.imgPlayTagLeft, seat.imgPlayTagRight})
            if (shows(tag)) return std::dynamic_pointer_cast<eng::ui::ImageView>(tag)->getTextureFile();
        return "";
    }
    bool myCardsDealt() const {
        auto mine = view()->myselfWidget();
        auto card = mine ? mine->cards->getCard(2) : nullptr;
        return card && shows(card);
    }
};

TEST_P(StraddleTest, TheOfferShowsTheAmountAndTheWaitAndTheDealFollowsTheAnswerOrTheWait) {
    const StraddleCase& c = GetParam();
    serveStraddleRoom();
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    tap(*seat);
    ASSERT_TRUE(runUntil([&] { return requests(CMD::CMD_GAME_USER_SIT_DOWN) == 1; }, 5)) << dump();

    // The hand starts; once the blinds are in, the table asks, and nothing is dealt yet.
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }, 10)) << dump();
    const double asked = now();
    auto offer = dialog();
    ASSERT_TRUE(offer->asks());
    EXPECT_NE(offer->content()->getString().find("40"), std::string::npos) << offer->content()->getString();
    EXPECT_EQ(offer->secondsLeft()->getString(), "5");
    EXPECT_TRUE(shows(offer->straddleButton()));
    EXPECT_TRUE(shows(offer->passButton()));
    EXPECT_FALSE(myCardsDealt());
    runFor(0.25);
    snapshot(std::string("straddle_offer_") + c.name);
    runFor(1.8);
    ASSERT_EQ(dialog(), offer);
    EXPECT_EQ(offer->secondsLeft()->getString(), "3") << "the seconds count down";
    EXPECT_FALSE(myCardsDealt()) << "the table waits for the answer";
    EXPECT_EQ(requests(CMD::CMD_SET_STRUDDLE), 0u);

    if (c.tap) {
        tap(*(*c.tap == 1 ? offer->straddleButton() : offer->passButton()));
        step();
        EXPECT_EQ(dialog(), nullptr) << "the answer closes the offer";
        ASSERT_TRUE(runUntil([&] { return requests(CMD::CMD_SET_STRUDDLE) == 1; }, 2));
        const auto sent = server->requestsFor(CMD::CMD_SET_STRUDDLE);
        EXPECT_EQ(wireInt(sent[0]["request"]["straddle"]), *c.tap) << sent[0].dump();
        // The answer starts the deal at once.
        ASSERT_TRUE(runUntil([&] { return myCardsDealt(); }, 2)) << dump();
    } else {
        ASSERT_TRUE(runUntil([&] { return dialog() == nullptr; }, kWait));
        EXPECT_NEAR(now() - asked, kWait, 1.1) << "the offer goes with its wait";
        ASSERT_TRUE(runUntil([&] { return myCardsDealt(); }, 2)) << dump();
        EXPECT_EQ(requests(CMD::CMD_SET_STRUDDLE), 0u) << "nothing is answered for me";
    }
    EXPECT_TRUE(desk()->getIsGamingRealy());
    EXPECT_EQ(view()->getUserWidgetByUin(kRigUin)->cards->getCards().size(), 2u);

    // My straddle lies in front of my seat and the small blind is to act; without it I act first.
    auto me = view()->getUserWidgetByUin(kRigUin);
    const bool straddled = c.tap == 1;
    ASSERT_TRUE(runUntil([&] { return me->getBetNumber() == (straddled ? 40 : 0); }, 2)) << dump();
    EXPECT_EQ(requests(CMD::CMD_SET_STRUDDLE), straddled || c.tap ? 1u : 0u);
    const auto& table = server->dealer()->table();
    EXPECT_EQ(table.seat(0).roundBet, straddled ? 40 : 0);
    EXPECT_EQ(desk()->getNextUin(), straddled ? table.seat(1).uin : kRigUin);
    if (straddled) {
        EXPECT_EQ(shownTag(*me), rt->gameRes->get("userstatus_straddle").value_or("?"));
        // The blinds call; then I have the last word before the flop, free to check.
        ASSERT_TRUE(runUntil([&] { return myTurn(); }, 15)) << dump();
        EXPECT_EQ(panel().minBetNum, 0);
    } else {
        ASSERT_TRUE(runUntil([&] { return myTurn(); }, 6)) << dump();
        EXPECT_EQ(panel().minBetNum, 20);
    }
    snapshot(std::string("straddle_turn_") + c.name);
}

// At four seats the bot first to act decides; meanwhile my table says another seat decides, and
// the bot's straddle takes that away, lies in front of its seat, and the deal follows.
TEST_F(StraddleTest, AnotherSeatsDecisionIsShownUntilItsStraddleComes) {
    serveStraddleRoom(4, testserver::BotStyle::Aggressive);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt());
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    tap(*seat);
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }, 10)) << dump();
    auto waiting = dialog();
    EXPECT_FALSE(waiting->asks());
    EXPECT_EQ(waiting->content()->getString(), text("straddle_wait_other"));
    EXPECT_FALSE(shows(waiting->straddleButton()));
    EXPECT_FALSE(myCardsDealt());
    const auto& table = server->dealer()->table();
    const std::int64_t utg = table.seat(3).uin;
    ASSERT_TRUE(runUntil([&] { return dialog() == nullptr; }, kWait)) << "the straddle push ends the wait";
    auto straddler = view()->getUserWidgetByUin(utg);
    ASSERT_TRUE(straddler);
    ASSERT_TRUE(runUntil([&] { return straddler->getBetNumber() == 40; }, 2)) << dump();
    EXPECT_EQ(shownTag(*straddler), rt->gameRes->get("userstatus_straddle").value_or("?"));
    ASSERT_TRUE(runUntil([&] { return myCardsDealt(); }, 2)) << dump();
    EXPECT_EQ(requests(CMD::CMD_SET_STRUDDLE), 0u);
    // I am the button, first after the straddler: my call is the straddle.
    ASSERT_TRUE(runUntil([&] { return myTurn(); }, 8)) << dump();
    EXPECT_EQ(panel().minBetNum, 40);
}

INSTANTIATE_TEST_SUITE_P(Answers, StraddleTest,
                         ::testing::Values(StraddleCase{"Straddle", 1}, StraddleCase{"NoStraddle", 0},
                                           StraddleCase{"NoAnswer", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test
