// The dialog manager at the table: one dialog a name, the z-order rule and the stacking, names
// that no registry holds, removing one or every dialog, the tap outside a dialog, the open
// animation, and the manager's view going with its dialogs.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// Opens and closes dialogs by name and reads the result from the list of those on screen, lowest
// first. Probe dialogs replace two names where only the manager's handling matters; the real
// confirm box, buy-chips and rules dialogs serve where stacking, opening scale, taps or clean-up
// depend on them. Every test needs a table entered first, because the manager belongs to it, and
// the last ones follow the manager itself through the removal of its view and a rebuilt table.
class DialogManagerTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        enter();
        // Probes stand in for these names' own dialogs.
        registerProbe({"setting", "vokadmin"});
        // The counter is shared by all probes, so it is cleared for each test.
        ProbeDialog::built = 0;
    }
};

TEST_F(DialogManagerTest, ASecondOpenOfANameBuildsNothingAndTheFirstKeepsItsData) {
    // The data travels in a std::any, and the cast below needs exactly std::string; a bare literal
    // would be stored as a const char* and make it throw.
    open("setting", std::string("first"));
    open("setting", std::string("second"));
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"setting"}) << dumpDialogs();
    EXPECT_EQ(ProbeDialog::built, 1);
    auto probe = dialog<ProbeDialog>("setting");
    ASSERT_TRUE(probe);
    EXPECT_EQ(std::any_cast<std::string>(probe->data), "first");
}

struct ZCase {
    const char* name;
    std::optional<int> asked;
    int applied;
};

TEST_F(DialogManagerTest, AZOrderUpToTheTopIsAppliedAndALargerOneIsNot) {
    // A value above the top is not lowered to the top but dropped, so the dialog gets 0 as if none
    // had been asked.
    const std::vector<ZCase> cases = {
        {"none asked", std::nullopt, 0},
        {"below the top", 120, 120},
        {"a negative one", -3, -3},
        {"the top itself", GC::GAME_LAYER_DIALOG_ZORDER_TOP, GC::GAME_LAYER_DIALOG_ZORDER_TOP},
        {"one above the top", GC::GAME_LAYER_DIALOG_ZORDER_TOP + 1, 0},
    };
    for (const auto& c : cases) {
        open("setting", {}, c.asked);
        auto d = dialog("setting");
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->getLocalZOrder(), c.applied) << c.name;
        // Without this the next open would be ignored and the check would read the previous case's
        // order.
        close("setting");
        EXPECT_FALSE(dialog("setting")) << c.name;
    }
}

TEST_F(DialogManagerTest, DialogsStackByZOrderTheLaterOfTwoEqualOnTopAndTheConfirmBoxAboveAll) {
    // The opening order differs from the expected stack on purpose. The confirm box is opened
    // first with 5 yet ends on top, because its own fixed order replaces the one asked.
    // "riskrules" asks for none and lies at the bottom, and the two at 100 keep the order in which
    // they were opened.
    open("simpleTipsDialog", SimpleTipsData{}, 5);
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    open("vokadmin", {}, 100);
    open("setting", {}, 100);
    open("riskrules");
    const std::vector<std::string> bottomToTop = {"riskrules", "vokadmin", "setting", "supply", "simpleTipsDialog"};
    EXPECT_EQ(shownDialogs(), bottomToTop) << dumpDialogs();
    EXPECT_EQ(dialog("simpleTipsDialog")->getLocalZOrder(), DialogController::kSimpleTipsZOrder);
}

TEST_F(DialogManagerTest, NamesNoRegistryHoldsAndEmptyRequestsDoNothing) {
    for (const char* name : {"omahariskrules", "gamer", ""}) open(name, SimpleTipsData{});
    EXPECT_TRUE(shownDialogs().empty()) << dumpDialogs();

    int refreshed = 0;
    auto count = [&](eng::Node&) { ++refreshed; };
    rt->zt.event.dispatch<ET::REFRESH_VIEW_DIALOG>(RefreshDialogArgs{"setting", count});
    rt->zt.event.dispatch<ET::REFRESH_VIEW_DIALOG>(RefreshDialogArgs{"", count});
    close("setting");
    close("");
    close("all");
    EXPECT_EQ(refreshed, 0) << "no dialog of the name is open";

    open("setting");
    eng::Node* seen = nullptr;
    rt->zt.event.dispatch<ET::REFRESH_VIEW_DIALOG>(RefreshDialogArgs{"setting", [&](eng::Node& d) { seen = &d; }});
    EXPECT_EQ(seen, dialog("setting").get()) << "the callback gets the open dialog";
    // An empty callback on an open dialog is passed over, and the dialog stays.
    rt->zt.event.dispatch<ET::REFRESH_VIEW_DIALOG>(RefreshDialogArgs{"setting", nullptr});
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"setting"});
}

TEST_F(DialogManagerTest, AllRemovesEveryDialogAndTheNextOpenBuildsAFreshOne) {
    open("setting", std::string("before"));
    open("riskrules");
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    // Holding the old dialog keeps it alive after its removal, so its parent can still be read and
    // the new dialog cannot turn up at the same address.
    const auto before = dialog("setting");
    close("all");
    EXPECT_TRUE(shownDialogs().empty()) << dumpDialogs();
    EXPECT_TRUE(dialogs()->openDialogs().empty());
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::REFRESH_USER_GOLD)) << "the buy-chips dialog let go of the gold refresh";
    EXPECT_FALSE(before->getParent()) << "off the screen";

    open("setting", std::string("after"));
    auto after = dialog<ProbeDialog>("setting");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(std::any_cast<std::string>(after->data), "after");
    EXPECT_EQ(ProbeDialog::built, 2);
}

struct OutsideCase {
    const char* name;
    bool modal;
    bool onTheFrame;  // the tap lands on the frame, off its buttons
    bool staysOpen;
};

TEST_F(DialogManagerTest, ATapOutsideClosesADialogThatIsNotModalAndRunsNoCallback) {
    const std::vector<OutsideCase> cases = {
        {"not modal, outside", false, false, false},
        {"modal, outside", true, false, true},
        {"not modal, on the frame", false, true, true},
    };
    for (const auto& c : cases) {
        int sure = 0, cancel = 0;
        SimpleTipsData data;
        data.content = std::string("Leave the table?");
        data.is_model = c.modal;
        data.sureCb = [&] { ++sure; };
        data.cancelCb = [&] { ++cancel; };
        open("simpleTipsDialog", data);
        runFor(0.2);
        if (c.onTheFrame) {
            // The content text lies on the frame and is no button, so the tap is neither outside
            // nor an answer.
            tap(widget("simpleTipsDialog", "text_content"));
        } else {
            tapAt(kOutside);
        }
        EXPECT_EQ(static_cast<bool>(dialog("simpleTipsDialog")), c.staysOpen) << c.name;
        // Closing by a tap outside is not the same as cancelling: cancelCb stays silent too.
        EXPECT_EQ(sure + cancel, 0) << c.name;
        close("all");
    }
}

TEST_F(DialogManagerTest, ADialogOpensFromSmallAndFaintToFullSizeInATenthOfASecond) {
    // The buy-chips dialog starts at 0.6 of its size, the other two at 0.4.
    const std::vector<std::pair<std::string, float>> starts = {
        {"setting", 0.4f}, {"riskrules", 0.4f}, {"supply", 0.6f}};
    for (const auto& [name, scale] : starts) {
        open(name);
        // Fade and scale run on this inner node, so it is the one to read, not the dialog.
        auto holder = dialog(name)->getActionNode();
        EXPECT_EQ(holder->getOpacity(), 0) << name;
        EXPECT_FLOAT_EQ(holder->getScale(), scale) << name;
        // Just past the tenth of a second, so the final values are in place.
        runFor(0.12);
        EXPECT_EQ(holder->getOpacity(), 255) << name;
        EXPECT_FLOAT_EQ(holder->getScale(), 1.0f) << name;
        close(name);
    }
}

TEST_F(DialogManagerTest, ADialogClosingEverythingFromItsOwnButtonIsGoneWhenTheTapEnds) {
    open("setting");
    SimpleTipsData data;
    // The callback removes the very dialog whose button is still handling the tap, so the removal
    // must hold up while that handler is on the stack.
    data.sureCb = [this] { close("all"); };
    open("simpleTipsDialog", data);
    runFor(0.2);
    tap(dialog<SimpleTipsDialog>("simpleTipsDialog")->okButton());
    EXPECT_TRUE(shownDialogs().empty()) << dumpDialogs();
    runFor(0.2);
    open("simpleTipsDialog", SimpleTipsData{});
    EXPECT_TRUE(dialog("simpleTipsDialog")) << "the name is free again";
}

TEST_F(DialogManagerTest, RemovingTheManagersViewRemovesEveryDialogFirst) {
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    open("setting");
    // Checked first, as the later check would pass without meaning if nobody had ever listened for
    // the gold refresh.
    ASSERT_TRUE(rt->zt.event.hasEvent(ET::REFRESH_USER_GOLD));
    dialogs()->removeView();
    EXPECT_TRUE(dialogs()->openDialogs().empty());
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::REFRESH_USER_GOLD)) << "the buy-chips dialog's remove ran";
    EXPECT_FALSE(rt->zt.event.hasEvent(ET::OPEN_VIEW_DIALOG)) << "the manager's handlers went with its view";
}

TEST_F(DialogManagerTest, ARebuiltTableHasANewManagerWithNoDialogOpen) {
    open("setting");
    const auto old = dialogs();
    manager().reloadGameView();
    ASSERT_TRUE(dialogs());
    EXPECT_NE(dialogs(), old);
    EXPECT_TRUE(shownDialogs().empty());
    open("riskrules");
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"riskrules"}) << "the new manager serves the names";
}

// Every dialog of the ordinary table goes when it closes itself: it asks by the name it was opened
// under, and the others stay.
class DialogSelfCloseTest : public DialogRig {
protected:
    // No probes here: the dialogs' own closing code is under test.
    void SetUp() override {
        DialogRig::SetUp();
        enter();
    }
};

TEST_F(DialogSelfCloseTest, EachDialogClosesByTheNameItWasOpenedUnder) {
    const std::vector<std::string> names = {"othergamer", "mygamer",          "remark_set",     "vokadmin",
                                            "setting",    "simpleTipsDialog", "houseHolderSet", "houseHolderMain",
                                            "supply",     "straddle"};
    for (const auto& name : names) {
        // A bystander that must survive, which catches a dialog that closes the wrong name or
        // everything.
        open("riskrules");
        open(name);
        runFor(0.2);
        auto d = dialog(name);
        ASSERT_TRUE(d) << name << " did not open: " << dumpDialogs();
        // The local pointer keeps the dialog alive while it removes itself.
        d->close();
        EXPECT_FALSE(dialog(name)) << name << " stayed open: " << dumpDialogs();
        EXPECT_TRUE(dialog("riskrules")) << name << " closed another dialog";
        close("all");
    }
}

}  // namespace
}  // namespace rarov::test
