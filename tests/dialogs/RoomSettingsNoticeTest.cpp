// The room-settings push as the table shows it: one toast per fact that changed, in the order
// range, extension, entry approval, buy-in approval, 1.5 s apart from 0.1 s; the buy-chips dialog
// closed when the range changes; the model, the carry label and the room clock brought up to date.
#include <gtest/gtest.h>

#include <cmath>

#include "common/GameConstants.h"
#include "dialogs/DialogRig.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using json = nlohmann::json;

// Sends the room-settings push to a seated-out table and checks what follows on the frame clock.
// roomBefore and settings hold the same starting facts, so a case lists only what it changes. The
// rig records every toast with its time, and the tests measure those times from the push. The last
// test reads the model, the table's labels and a probe dialog standing in for the room panel.
constexpr int kSettingsPush = 8039;

class RoomSettingsNoticeTest : public DialogRig {
protected:
    void SetUp() override {
        DialogRig::SetUp();
        enter({}, {{"carry_min", 1000}, {"carry_max", 2000}, {"need_enter_authority", 0}, {"need_buyin_authority", 0}});
        // Comes after enter, because the dialog manager it registers with exists only once the
        // table has been entered.
        registerProbe({"houseHolderMain"});
    }
    // The room as the push finds it before each case.
    void roomBefore() {
        // Each push leaves its values in the desk, so without this reset the next case would be
        // compared with the previous case's room.
        desk()->carry_min = 1000;
        desk()->carry_max = 2000;
        desk()->need_enter_authority = 0;
        desk()->need_buyin_authority = 0;
    }
    // The push: the room unchanged unless `changes` says otherwise.
    static json settings(const json& changes) {
        // The range and approvals match roomBefore, and buy_type 1 raises no extension toast, so
        // this message unchanged is expected to show nothing.
        json m = {{"carry_min", 1000},
                  {"carry_max", 2000},
                  {"need_enter_authority", 0},
                  {"need_buyin_authority", 0},
                  {"buy_type", 1},
                  {"buyin_list", {1000, 2000}},
                  {"cm_data", {{"name", "Friday Game"}, {"remain_time", 3600}}}};
        // Replaces whole top-level values: a change giving cm_data only a remain_time also drops
        // the name.
        for (const auto& [k, v] : changes.items()) m[k] = v;
        return m;
    }
    // Searches the table's own view, unlike textOf, which looks inside a dialog.
    std::string tableText(const std::string& name) const {
        auto n = findNode(*view(), name);
        return n ? shownText(*n) : "(no " + name + ")";
    }
};

// Each expected toast is its text and its delay in seconds after the push.
struct NoticeCase {
    const char* name;
    json changes;
    std::vector<std::pair<std::string, double>> toasts;
};

TEST_F(RoomSettingsNoticeTest, EachChangedFactGetsItsToastInItsTurn) {
    // Delays are 0.1 + 1.5 * turn, so four facts fall at 0.1, 1.6, 3.1 and 4.6. A fact that did
    // not change takes no turn, but buy_type 9 does, which moves the approval behind it to 1.6.
    const std::vector<NoticeCase> cases = {
        {"nothing changed", json::object(), {}},
        {"buy-in approval only", {{"need_buyin_authority", 1}}, {{"Buy-in approval: On", 0.1}}},
        {"all four",
         {{"carry_min", 20000},
          {"carry_max", 80000},
          {"buy_type", 4},
          {"need_enter_authority", 1},
          {"need_buyin_authority", 1}},
         {{"Buy-in range changed to 20K - 80K", 0.1},
          {"The room time was extended by 2 hour(s).", 1.6},
          {"Entry approval: On", 3.1},
          {"Buy-in approval: On", 4.6}}},
        {"both approvals",
         {{"need_enter_authority", 1}, {"need_buyin_authority", 1}},
         {{"Entry approval: On", 0.1}, {"Buy-in approval: On", 1.6}}},
        {"half an hour", {{"buy_type", 2}}, {{"The room time was extended by 30 minutes.", 0.1}}},
        {"five hours", {{"buy_type", 7}}, {{"The room time was extended by 5 hour(s).", 0.1}}},
        {"an extension beyond the table keeps its turn and shows nothing",
         {{"buy_type", 9}, {"need_buyin_authority", 1}},
         {{"Buy-in approval: On", 1.6}}},
        {"the maximum alone", {{"carry_max", 4000}}, {{"Buy-in range changed to 1000 - 4000", 0.1}}},
    };
    for (const auto& c : cases) {
        roomBefore();
        toasts.clear();
        push(kSettingsPush, settings(c.changes));
        // Steps back one frame from the clock as read after the push, so that delays count from
        // the frame of the push.
        const double t0 = now() - kFrame;
        // Outlasts the latest toast, at 4.6 s, so none is missed or spills into the next case.
        runFor(5.0);
        // Must stop the test on a mismatch, since the loop below indexes both lists together.
        ASSERT_EQ(toasts.size(), c.toasts.size()) << c.name << ": " << ::testing::PrintToString(toastTexts());
        for (std::size_t i = 0; i < c.toasts.size(); ++i) {
            EXPECT_EQ(toasts[i].text, c.toasts[i].first) << c.name;
            EXPECT_NEAR(toasts[i].at - t0, c.toasts[i].second, 0.04) << c.name << ": " << toasts[i].text;
        }
    }
}

TEST_F(RoomSettingsNoticeTest, ANewRangeClosesTheBuyChipsDialogAtItsToast) {
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    ASSERT_TRUE(dialog("supply"));
    push(kSettingsPush, settings({{"carry_min", 2000}, {"carry_max", 6000}, {"buyin_list", {2000, 4000, 6000}}}));
    const double t0 = now() - kFrame;
    // Short of the 0.1 s at which the range toast is due.
    runFor(0.06);
    EXPECT_TRUE(dialog("supply")) << "still open before the toast";
    while (dialog("supply") && now() - t0 < 1) step();
    EXPECT_FALSE(dialog("supply")) << dumpDialogs();
    // The loop above gives up after 1 s, so this also fails if the dialog never closes.
    EXPECT_NEAR(now() - t0, 0.1, 0.04);
    ASSERT_EQ(toastTexts(), std::vector<std::string>{"Buy-in range changed to 2000 - 6000"});

    // A push that leaves the range as it is leaves the dialog open.
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    // The range has to be repeated here: the room now holds 2000 to 6000, and the defaults of 1000
    // to 2000 would count as another change.
    push(kSettingsPush, settings({{"carry_min", 2000}, {"carry_max", 6000}, {"need_buyin_authority", 1}}));
    runFor(2);
    EXPECT_TRUE(dialog("supply"));
}

TEST_F(RoomSettingsNoticeTest, ThePushUpdatesTheRoomEvenWhenItToastsNothing) {
    open("houseHolderMain");
    // Changes only facts that have no toast; buy_type stays 1, so the 500 s must not reach the
    // clock.
    push(kSettingsPush,
         settings({{"buyin_list", {1000, 1500, 2000}}, {"insurance", 1}, {"cm_data", {{"remain_time", 500}}}}));
    runFor(2);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(desk()->getRoomBuyinList(), (std::vector<std::int64_t>{1000, 1500, 2000}));
    EXPECT_EQ(desk()->getInsurance(), 1);
    EXPECT_EQ(dialog<ProbeDialog>("houseHolderMain")->labels, 1) << "the room panel redraws its facts";
    // rfind from position 0 tests for a prefix; the seconds are left open because the clock has
    // been running since the entry.
    EXPECT_EQ(tableText("lbl_desk_time").rfind("00:59:", 0), 0u)
        << tableText("lbl_desk_time") << ": no extension, the clock is not restarted from the push's 500 s";

    // The checks below follow with no further run, so the model, labels and clock must be updated
    // by the push itself, ahead of its toasts; 7200 s reads as 02:00:00.
    push(kSettingsPush, settings({{"carry_min", 500},
                                  {"carry_max", 5000},
                                  {"buyin_list", {500, 5000}},
                                  {"buy_type", 3},
                                  {"cm_data", {{"remain_time", 7200}}}}));
    EXPECT_EQ(desk()->getRoomCarryMin(), 500);
    EXPECT_EQ(desk()->getRoomCarryMax(), 5000);
    EXPECT_EQ(tableText("lbl_carry_min"), "Min:500");
    EXPECT_EQ(tableText("lbl_carry_max"), "Max:5000");
    EXPECT_EQ(tableText("lbl_desk_time"), "02:00:00") << "an extension restarts the clock from the new time left";
    // The same probe has stayed open since the start, so its count adds up, one per push.
    EXPECT_EQ(dialog<ProbeDialog>("houseHolderMain")->labels, 2);
}

}  // namespace
}  // namespace rarov::test
