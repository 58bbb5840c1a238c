// The shared confirm box: what it shows for its data, its buttons' callbacks running while it is
// still open, and one box at a time (a second request, also one made from the first box's own
// callback, is dropped with its callbacks).
#include <gtest/gtest.h>

#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"

namespace rarov::test {
namespace {

// A test reads the box through box() and drives it with the rig's open, tap and close. Opening
// goes by the name "simpleTipsDialog", the same name box() looks up.
class SimpleTipsDialogTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        enter();
    }
    // Looks the box up anew on each call, so an empty pointer stands for a closed box. Checks such
    // as EXPECT_FALSE(box()) rest on that; a pointer kept from an earlier call would not show the
    // closing.
    std::shared_ptr<SimpleTipsDialog> box() const { return dialog<SimpleTipsDialog>("simpleTipsDialog"); }
};

// One row: what the box is opened with and what it must then show. An empty `data` stands for
// opening without any data, and okX is the x position of the OK button.
struct TipsCase {
    const char* name;
    std::any data;
    std::string title, content, ok, cancel;
    bool cancelShown;
    float okX;
};

TEST_F(SimpleTipsDialogTest, TheBoxShowsItsDataOverItsOwnTexts) {
    // Fills a default SimpleTipsData, so a row names just the fields it changes and the others
    // keep their defaults. The "one button" row sets is_only alone and still expects the title
    // "Notice".
    auto tips = [](auto fill) {
        SimpleTipsData d;
        fill(d);
        return std::any(d);
    };
    // The frame is 600 wide; OK stands at 440 beside Cancel, at 300 alone.
    const std::vector<TipsCase> cases = {
        {"no data", {}, "Notice", "", "OK", "Cancel", true, 440},
        {"title and message", tips([](SimpleTipsData& d) {
             d.title = std::string("Leave");
             d.content = std::string("Leave the table now?");
         }),
         "Leave", "Leave the table now?", "OK", "Cancel", true, 440},
        {"one button", tips([](SimpleTipsData& d) { d.is_only = true; }), "Notice", "", "OK", "Cancel", false, 300},
        {"button titles", tips([](SimpleTipsData& d) {
             // The left title belongs to Cancel and the right one to OK: "Stay" and "Go" here are
             // expected as cancel "Stay" and ok "Go".
             d.strLeftBtn = std::string("Stay");
             d.strRightBtn = std::string("Go");
         }),
         "Notice", "", "Go", "Stay", true, 440},
        {"open wins over the OK title", tips([](SimpleTipsData& d) {
             d.strRightBtn = std::string("Go");
             d.isOpen = true;
         }),
         "Notice", "", "Open", "Cancel", true, 440},
        {"one open button, centred", tips([](SimpleTipsData& d) {
             d.is_only = true;
             d.isOpen = true;
         }),
         "Notice", "", "Open", "Cancel", false, 300},
    };
    for (const auto& c : cases) {
        open("simpleTipsDialog", c.data);
        auto b = box();
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->title()->getString(), c.title) << c.name;
        EXPECT_EQ(b->content()->getString(), c.content) << c.name;
        EXPECT_EQ(b->okButton()->getTitleText(), c.ok) << c.name;
        // Checked for a hidden Cancel as well: is_only takes the button out of sight but leaves
        // its text as it was.
        EXPECT_EQ(b->cancelButton()->getTitleText(), c.cancel) << c.name;
        EXPECT_EQ(b->cancelButton()->isVisible(), c.cancelShown) << c.name;
        EXPECT_FLOAT_EQ(b->okButton()->getPositionX(), c.okX) << c.name;
        // Without this the next row's open would be dropped, as one box is still up, and the row
        // would be compared with this row's texts.
        close("simpleTipsDialog");
    }
}

TEST_F(SimpleTipsDialogTest, EachButtonRunsItsCallbackWhileTheBoxIsOpenThenClosesIt) {
    for (const bool ok : {true, false}) {
        int sure = 0, cancel = 0;
        bool openDuringCallback = false;
        SimpleTipsData data;
        data.sureCb = [&] {
            ++sure;
            // The lookup runs inside the callback, so it is true just when the box is still open
            // at that moment. The flag starts false, so a callback that never ran fails the check
            // too.
            openDuringCallback = static_cast<bool>(box());
        };
        data.cancelCb = [&] {
            ++cancel;
            openDuringCallback = static_cast<bool>(box());
        };
        open("simpleTipsDialog", data);
        runFor(0.2);
        tap(ok ? box()->okButton() : box()->cancelButton());
        EXPECT_EQ(sure, ok ? 1 : 0) << (ok ? "OK" : "Cancel");
        EXPECT_EQ(cancel, ok ? 0 : 1) << (ok ? "OK" : "Cancel");
        EXPECT_TRUE(openDuringCallback);
        EXPECT_FALSE(box()) << "closed by its button";
    }
}

TEST_F(SimpleTipsDialogTest, ASecondBoxWhileOneIsOpenIsDroppedWithItsCallbacks) {
    int first = 0, second = 0, fromCallback = 0;
    SimpleTipsData again;
    again.content = std::string("asked from the first box's OK");
    // Both callbacks add to the same counter, so a zero at the end rules out either of them having
    // run.
    again.sureCb = [&] { ++fromCallback; };
    again.cancelCb = [&] { ++fromCallback; };

    SimpleTipsData a;
    a.content = std::string("first");
    a.sureCb = [&] {
        ++first;
        // Runs while the first box is still up, which is why this request is dropped and not shown
        // after the first one closes.
        open("simpleTipsDialog", again);
    };
    SimpleTipsData b;
    b.content = std::string("second");
    b.sureCb = [&] { ++second; };
    b.cancelCb = [&] { ++second; };

    open("simpleTipsDialog", a);
    open("simpleTipsDialog", b);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->content()->getString(), "first");
    runFor(0.2);
    tap(box()->okButton());
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(box()) << "the first box closes; the one its callback asked for was dropped" << dumpDialogs();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(fromCallback, 0);

    // The same data that was dropped above is accepted now: what counts is whether a box is open,
    // not what was asked before.
    open("simpleTipsDialog", b);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->content()->getString(), "second") << "a box asked for once none is open shows";
}

}  // namespace
}  // namespace rarov::test
