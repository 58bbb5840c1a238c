// An expression thrown from my seat at the dealer's table: the card's request goes to the server,
// which throws it at the whole table, and the picture flies from my seat to the bot's.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "eng/Skeleton.h"
#include "eng/Sprite.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"

namespace rarov::test {
namespace {

class DealtThrowTest : public DealtTableRig {};

TEST_F(DealtThrowTest, AnExpressionFromMySeatFliesToTheTargetsSeat) {
    testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    options.bots = 2;
    serve(scenario({{"8064", {{"message", nlohmann::json::object()}}}}), options);
    guideSeen = true;
    loadAndStart();
    ASSERT_TRUE(tableBuilt()) << dump();
    auto seat = freeSeat();
    ASSERT_TRUE(seat);
    tap(*seat);
    auto* dealer = server->dealer();
    ASSERT_TRUE(runUntil([&] { return view()->getUserWidgetByUin(kRigUin) != nullptr; }, 10)) << dump();
    std::int64_t bot = 0;
    for (int s = 0; s < dealer->table().seatCount() && !bot; ++s)
        if (dealer->table().seat(s).occupied() && dealer->table().seat(s).uin != kRigUin)
            bot = dealer->table().seat(s).uin;
    ASSERT_NE(bot, 0);
    ASSERT_TRUE(view()->getUserWidgetByUin(bot));

    // As the player card asks for it.
    rt->zt.event.dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{bot, 7});
    std::shared_ptr<eng::Node> flying;
    ASSERT_TRUE(runUntil(
        [&] {
            flying = view()->getChildByName("phiz_flying");
            return flying != nullptr;
        },
        3))
        << dump();
    const eng::Vec2 from = view()->getUserWidgetByUin(kRigUin)->getCenPos();
    EXPECT_NEAR(flying->getPositionX(), from.x, 30);
    EXPECT_NEAR(flying->getPositionY(), from.y, 30);
    auto armature = std::dynamic_pointer_cast<eng::Armature>(view()->getChildByName("phiz_armature"));
    ASSERT_TRUE(armature);
    const eng::Vec2 to = view()->getUserWidgetByUin(bot)->getCenPos();
    EXPECT_NEAR(armature->getPositionX(), to.x, 0.01);
    EXPECT_NEAR(armature->getPositionY(), to.y, 0.01);
    ASSERT_TRUE(runUntil([&] { return armature->isPlaying(); }, 2));
    const auto thrown = server->requestsFor(CMD::CMD_INTERACT_PHIZ);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(wireInt(thrown[0]["request"]["to_uin"]), bot);
}

}  // namespace
}  // namespace rarov::test
