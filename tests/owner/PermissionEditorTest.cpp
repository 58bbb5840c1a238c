// One member's permissions at a real table: the boxes start from the server's flags, OK is usable
// only while a box differs from them, OK sends the edit (decoded from the wire) and closes, a
// saved edit fetches the member list again, and a player who does not run the room sends nothing.
#include <gtest/gtest.h>

#include "eng/ui/CheckBox.h"
#include "modules/game/normalgame/dialog/DialogVokAdmin.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;
constexpr int kEdit = 8052, kMemberList = 8051;

class PermissionEditorTest : public OwnerRig {
protected:
    void enterRoom(const json& editReply = {{"message", json::object()}}) {
        enter({{"8052", editReply}, {"8051", {{"message", {{"user_perms", json::array()}}}}}},
              {{"creator_id", kRigUin}});
    }
    void openEditor(int chat, int sit, int enter) {
        close("vokadmin");
        open("vokadmin", VokAdminData{"oA", chat, sit, enter});
        ASSERT_TRUE(dialog("vokadmin")) << dumpDialogs();
    }
    std::shared_ptr<eng::ui::CheckBox> box(const std::string& name) const {
        return find<eng::ui::CheckBox>("vokadmin", name);
    }
    std::shared_ptr<DialogVokAdmin> editor() const { return dialog<DialogVokAdmin>("vokadmin"); }
};

TEST_F(PermissionEditorTest, OKIsUsableOnlyWhileABoxDiffersFromWhatTheServerGave) {
    enterRoom();
    openEditor(1, 0, 1);
    EXPECT_TRUE(box("cb_chat")->isSelected());
    EXPECT_FALSE(box("cb_sitdown")->isSelected());
    EXPECT_TRUE(box("cb_outroom")->isSelected());
    shot("permission_editor");
    struct Step {
        const char* tapBox;
        bool ok;
    };
    const std::vector<Step> steps = {
        {"cb_chat", true},      // chat off
        {"cb_chat", false},     // back on: as given
        {"cb_sitdown", true},   // sitting allowed
        {"cb_outroom", true},   // and entering withheld
        {"cb_sitdown", true},   // sitting back: entering still differs
        {"cb_outroom", false},  // all as given
    };
    for (const auto& s : steps) {
        tap(box(s.tapBox));
        EXPECT_EQ(editor()->isOkEnabled(), s.ok) << "after " << s.tapBox;
        EXPECT_TRUE(sameColor(find("vokadmin", "btn_ok")->getColor(),
                              s.ok ? eng::Color3B{255, 255, 255} : eng::Color3B{165, 165, 165}));
    }
}

TEST_F(PermissionEditorTest, OKSendsTheThreeBoxesClosesAndASavedEditFetchesTheListAgain) {
    enterRoom();
    openEditor(1, 1, 0);
    tap(box("cb_chat"));
    tap(box("cb_outroom"));
    tap(find("vokadmin", "btn_ok"));
    EXPECT_FALSE(dialog("vokadmin")) << "closed before the reply";
    ASSERT_TRUE(runUntil([&] { return requests(kEdit) == 1; }, 2));
    EXPECT_EQ(bodies(kEdit)[0], json({{"openid", "oA"}, {"user_perms", {{"chat", 0}, {"sit", 1}, {"enter", 1}}}}));
    EXPECT_TRUE(runUntil([&] { return requests(kMemberList) == 1; }, 2)) << "UPDATE_ADMIN_LISTVIEW fetches the list";
}

TEST_F(PermissionEditorTest, AFailedEditShowsNothingAndFetchesNothing) {
    enterRoom({{"ret", 1}});
    openEditor(0, 0, 0);
    tap(box("cb_sitdown"));
    tap(find("vokadmin", "btn_ok"));
    ASSERT_TRUE(runUntil([&] { return requests(kEdit) == 1; }, 2));
    runFor(0.5);
    EXPECT_EQ(requests(kMemberList), 0u);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(PermissionEditorTest, BackSendsNothingAndNeitherDoesAPlayerWhoNoLongerRunsTheRoom) {
    enterRoom();
    openEditor(1, 1, 1);
    tap(box("cb_chat"));
    tap(find("vokadmin", "btn_cancel"));
    EXPECT_FALSE(dialog("vokadmin"));
    // Made a plain player while the editor was open: OK is refused here too.
    openEditor(1, 1, 1);
    tap(box("cb_chat"));
    desk()->creator_id = 1001;
    desk()->manager_ids = std::vector<std::int64_t>{};
    tap(find("vokadmin", "btn_ok"));
    runFor(0.5);
    EXPECT_EQ(requests(kEdit), 0u);
    EXPECT_FALSE(dialog("vokadmin"));
}

}  // namespace
}  // namespace rarov::test
