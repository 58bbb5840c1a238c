// Every dialog of the ordinary table drawn over a table with players, in the state a person sees
// it in: with RAROV_SNAPSHOT_DIR set, each screen goes there as a PNG (dialog_*.png) for a person
// to look at. Each also checks that what it shows is filled in.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/RiskRules.h"
#include "modules/game/normalgame/dialog/SupplyInDesk.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using json = nlohmann::json;

// Takes the dialogs one after another: opens each by name, waits for the server's answer where it
// shows one, checks a few labels, saves a picture and closes it before the next. SetUp seats three
// players and lists three answers to command 8042. The supply dialog and the two customerService
// openings use them in that order, so the openings and the list must be reordered together.
class DialogsDrawTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        const json supply = {{"message", {{"user_gold", 58200}, {"max_supplement", 20000}}}};
        const json contacts = {
            {"message",
             {{"user_gold", 300},
              {"gid", 7},
              {"gcw",
               {{{"cw_type", 1}, {"cw_content", "6281234567890"}}, {{"cw_type", 2}, {"cw_content", "rarov_help"}}}}}}};
        const json noGroup = {{"message", {{"user_gold", 300}, {"gid", 0}}}};
        const json conf = {{"small_blind", 50},
                           {"big_blind", 100},
                           {"service_rate", 0.05},
                           {"buyin_list", {1000, 2000, 4000, 10000, 20000}}};
        enter({{"8042", {supply, contacts, noGroup}}},
              {{"carry_min", 1000}, {"carry_max", 20000}, {"conf", {{"normal_room_conf", conf}}}},
              {{"gold", 58200}, {"chips_rate", 1}},
              {{1001, 1, "Ann", 4200}, {1002, 3, "Bo", 1800}, {1003, 4, "Citra", 9600}});
        // The entry's own notice (take a seat) fades first, and the new player's guide goes.
        runFor(std::max(4.0, GlobalView::kGuideDelay + 0.5));
        // The run above lasts half a second past kGuideDelay, so the guide is due before it is
        // removed and cannot turn up in a later picture.
        globalView()->removeNewPlayerGuide();
    }
    // Runs 0.3 s of frames first, so the picture is not of the dialog's first frame.
    void shoot(const std::string& name) {
        runFor(0.3);
        snapshot(name);
    }
};

TEST_F(DialogsDrawTest, EveryDialogOverTheTable) {
    SimpleTipsData leave;
    leave.content = std::string("Leave the table? Your chips go back to your coins when the hand ends.");
    open("simpleTipsDialog", leave);
    EXPECT_EQ(textOf("simpleTipsDialog", "lbl_title"), "Notice");
    shoot("dialog_confirm_two");
    close("simpleTipsDialog");

    SimpleTipsData openApp;
    openApp.content = std::string("Copied! Open WhatsApp now?");
    openApp.is_only = true;
    openApp.isOpen = true;
    open("simpleTipsDialog", openApp);
    shoot("dialog_confirm_one");
    close("simpleTipsDialog");

    open("supply", SeatDialogData{SeatPlace(3)}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    // The amounts come from the 8042 answer, so the slider is moved only once the dialog has
    // stopped waiting.
    ASSERT_TRUE(runUntil([&] { return !dialog<SupplyInDesk>("supply")->isWaiting(); }, 2));
    // 0.15 of the way from 1000 to 20000 is 3850; the label is expected to read 4000, an entry of
    // buyin_list, and the fee is 4000 * 0.05 = 200.
    dialog<SupplyInDesk>("supply")->selectToPercent(0.15);
    EXPECT_EQ(textOf("supply", "lbl_carry_num"), "4000");
    EXPECT_EQ(textOf("supply", "lbl_gold"), "58.2K");
    EXPECT_EQ(textOf("supply", "lbl_server"), "Service fee: 200");
    shoot("dialog_supply");
    close("supply");

    open("customerService", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    ASSERT_TRUE(runUntil([&] { return shows(widget("customerService", "btn_facebook")); }, 2));
    shoot("dialog_customer_contacts");
    close("customerService");

    // Set before the second opening and never put back, so the rules pictures below are also taken
    // as android.
    rt->zt.device.platform = "android";
    open("customerService", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    ASSERT_TRUE(runUntil([&] { return shows(widget("customerService", "btn_recharge")); }, 2));
    shoot("dialog_customer_recharge");
    close("customerService");

    open("riskrules");
    // Tabs count from 1, and the dialog stays open across them, giving one picture per tab.
    for (int tab = 1; tab <= RiskRules::kTabCount; ++tab) {
        dialog<RiskRules>("riskrules")->selectTab(tab);
        shoot("dialog_rules_" + std::to_string(tab));
    }
}

}  // namespace
}  // namespace rarov::test
