// The remark editor at a real table: the width limits of the two fields, emoji dropped except on
// iOS, the hand-off to the host a frame after OK, the host's two answer forms (a number and the
// '{"ret":1}' text) through the desktop host's hook, the failure toast, and two quick OKs each
// answered for their own player.
#include <gtest/gtest.h>

#include "cache/Cache.h"
#include "eng/ui/TextField.h"
#include "modules/game/normalgame/dialog/RemarkNameSet.h"
#include "owner/OwnerRig.h"

namespace rarov::test {
namespace {

using json = nlohmann::json;

// The fixed group 55 comes back as the text "55" in the hand-off that the OK test compares as a
// whole, so the two values have to change together. Name and description default to empty for
// tests that type their own text.
RemarkSetData forPlayer(const std::string& openid, std::int64_t uin, const std::string& name = "",
                        const std::string& desc = "") {
    RemarkSetData d;
    d.friend_id = openid;
    d.uin = uin;
    d.remark_name = name;
    d.remark_desc = desc;
    d.group_id = 55;
    return d;
}

// Each test starts with the table already entered. What went out to the host is read back from its
// recorded setRemarkName calls, while what came back into the game is read from the remark store,
// the toasts and the two notice lists.
class RemarkEditorTest : public OwnerRig {
protected:
    void SetUp() override {
        OwnerRig::SetUp();
        enter();
    }
    std::shared_ptr<RemarkNameSet> editor() const { return dialog<RemarkNameSet>("remark_set"); }
    // Closing first gives each case a newly opened editor filled from its own data, with no text
    // left from the case before.
    void openEditor(const RemarkSetData& data) {
        close("remark_set");
        open("remark_set", data);
        ASSERT_TRUE(editor()) << dumpDialogs();
    }
    // Types into a field's edit box as a keyboard would, then presses return.
    void type(int field, const std::string& text, bool pressReturn = true) {
        auto box = editor()->editBox(field);
        ASSERT_TRUE(box);
        box->attachWithIME();
        // With an empty text only attach and return happen, which is how a player enters a field
        // and leaves it without typing.
        if (!text.empty()) box->insertText(text);
        // Return empties the box, so a test that wants to read the box's own text passes false.
        if (pressReturn) box->returnKey();
    }
    std::string name() const { return shownIn("remark_set", "lbl_holder1"); }
    std::string desc() const { return shownIn("remark_set", "lbl_holder2"); }
    std::vector<json> handOffs() const { return hostCalls("setRemarkName"); }
    std::vector<RemarkNickArgs> nickNotices;
    std::vector<std::optional<std::int64_t>> seatNotices;
    // Both notice lists stay empty until this is called, so a test that checks them calls it
    // before the host answers.
    void watchRemarkNotices() {
        rt->zt.event.on<ET::UPDATE_USERINFO_NICK>([this](const RemarkNickArgs& a) { nickNotices.push_back(a); });
        rt->zt.event.on<ET::RESET_REMARK_NAME>([this](const RemarkNameArgs& a) { seatNotices.push_back(a.uin); });
    }
};

TEST_F(RemarkEditorTest, TheFieldsKeepTheLongestBeginningWithinTheirWidthAndDropEmoji) {
    struct Case {
        const char* name;
        int field;
        std::string typed;
        std::string kept;
    };
    // A wide character counts two against the name's limit of 10: five of them fill it, and "ab"
    // plus four makes 2 + 8 = 10, where a fifth would reach 12. The emoji is one four-byte UTF-8
    // character, and its literal is split so that the "b" after it is not read as another hex
    // digit of the escape.
    const std::vector<Case> cases = {
        {"twelve letters in the name", 1, "abcdefghijkl", "abcdefghij"},
        {"six wide characters in the name", 1, "汉字汉字汉字", "汉字汉字汉"},
        {"a mix: wide ones count two", 1, "ab汉字汉字汉", "ab汉字汉字"},
        {"41 letters in the description", 2, std::string(41, 'x'), std::string(40, 'x')},
        {"emoji go", 1,
         "a\xF0\x9F\x98\x80"
         "b",
         "ab"},
    };
    for (const auto& c : cases) {
        openEditor(forPlayer("oA", 1001));
        type(c.field, c.typed);
        EXPECT_EQ(c.field == 1 ? name() : desc(), c.kept) << c.name;
        EXPECT_EQ(editor()->editBox(c.field)->getString(), "") << c.name << ": return empties the box";
    }
    // While typing the box itself stops at the limit.
    openEditor(forPlayer("oA", 1001));
    // No return here: the cut text in the box shows that the limit works during typing and not
    // only when the text is taken over.
    type(1, "abcdefghijkl", false);
    EXPECT_EQ(editor()->editBox(1)->getString(), "abcdefghij");
    shot("remark_editor");
}

TEST_F(RemarkEditorTest, OnIOSEmojiStayAndTheHostsKeyboardTypesIntoTheChosenField) {
    // Set before the editor opens, so that it is built with iOS already in force.
    rt->zt.device.platform = "ios";
    openEditor(forPlayer("oA", 1001, "old"));
    EXPECT_FALSE(editor()->editBox(1)) << "no edit boxes on iOS";
    // The tap chooses the field that receives the next keyboard text; the name must stay "old"
    // while the description changes.
    tap(find("remark_set", "img_box2"));
    ASSERT_TRUE(platform->sendKeyboardText("nice \xF0\x9F\x98\x80 player"));
    EXPECT_EQ(desc(), "nice \xF0\x9F\x98\x80 player");
    EXPECT_EQ(name(), "old");
    tap(find("remark_set", "img_box1"));
    // The host's text is accepted and then cut by the same limit: "a name far" is exactly 10
    // characters with its spaces.
    ASSERT_TRUE(platform->sendKeyboardText("a name far too long"));
    EXPECT_EQ(name(), "a name far");
    close("remark_set");
    EXPECT_FALSE(platform->sendKeyboardText("x")) << "the editor gives the keyboard up when it goes";
}

TEST_F(RemarkEditorTest, OKClosesAndHandsTheRemarkToTheHostOnALaterFrame) {
    openEditor(forPlayer("oA", 1001, "Annie", "tight"));
    tap(find("remark_set", "btn_ok"));
    EXPECT_FALSE(editor()) << "closed before the host answers";
    // This has to be checked before any further time runs, since the next 0.05 seconds send the
    // hand-off.
    EXPECT_TRUE(handOffs().empty()) << "not inside the tap";
    runFor(0.05);
    ASSERT_EQ(handOffs().size(), 1u);
    EXPECT_EQ(handOffs()[0],
              json({{"remark_name", "Annie"}, {"remark_desc", "tight"}, {"friend_id", "oA"}, {"group_id", "55"}}))
        << "fields never edited go back as handed in";
    // The uin is not part of what the host receives, so it is checked in the pending record kept
    // on the game's side.
    const auto& pending = rt->cache->otherUserInfos.getRemarkAndDesc();
    EXPECT_EQ(pending.remarkName, "Annie");
    EXPECT_EQ(pending.remarkUin, 1001);
}

TEST_F(RemarkEditorTest, EditingAFieldAndReturningWithoutTypingStoresAnEmptyName) {
    watchRemarkNotices();
    // An openid without a remark also reads as empty, so an old remark is stored first; only then
    // does the empty result below prove that it was overwritten.
    rt->cache->FriendInfo.updateRemarkMap(std::string("oA"), std::string("Annie"));
    openEditor(forPlayer("oA", 1001, "Annie"));
    type(1, "");
    EXPECT_EQ(name(), "");
    EXPECT_TRUE(onScreen(find("remark_set", "lbl_hold_default_name"))) << "the placeholder shows for an empty name";
    tap(find("remark_set", "btn_ok"));
    runFor(0.05);
    ASSERT_EQ(handOffs().size(), 1u);
    EXPECT_EQ(handOffs()[0]["remark_name"], "");
    ASSERT_TRUE(platform->answerRemarkName(1));
    runFor(0.05);
    EXPECT_EQ(rt->cache->FriendInfo.getRemarkByOpenid(std::string("oA")), "");
    ASSERT_EQ(nickNotices.size(), 1u);
    EXPECT_EQ(nickNotices[0].remark_name, "");
}

TEST_F(RemarkEditorTest, TheHostsAnswerStoresTheRemarkInEitherFormAndAnythingElseIsAFailure) {
    struct Case {
        const char* name;
        json answer;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"the number 1 (iOS)", 1, true},
        {"'{\"ret\":1}' (Android)", "{\"ret\":1}", true},
        {"the number 0", 0, false},
        {"'{\"ret\":0}'", "{\"ret\":0}", false},
        {"a text that is no record", "ok", false},
    };
    watchRemarkNotices();
    int n = 0;
    for (const auto& c : cases) {
        toasts.clear();
        nickNotices.clear();
        seatNotices.clear();
        // A new openid and uin per case, such as o1 with 1001 and then o2 with 1002, keep a remark
        // stored by an earlier case from satisfying or spoiling a later check.
        const std::string openid = "o" + std::to_string(++n);
        openEditor(forPlayer(openid, 1000 + n));
        type(1, "name" + std::to_string(n));
        tap(find("remark_set", "btn_ok"));
        runFor(0.05);
        ASSERT_TRUE(platform->answerRemarkName(c.answer)) << c.name;
        // Checked before time runs again: the host has accepted the answer, but neither a notice
        // nor a toast may exist yet.
        EXPECT_TRUE(nickNotices.empty() && toasts.empty()) << c.name << ": the answer is handled a frame later";
        runFor(0.05);
        EXPECT_EQ(rt->cache->FriendInfo.getRemarkByOpenid(openid), c.stored ? "name" + std::to_string(n) : "")
            << c.name;
        EXPECT_EQ(nickNotices.size(), c.stored ? 1u : 0u) << c.name;
        // A stored remark gives exactly one seat notice with the player's uin; a failure gives
        // none and shows the toast instead.
        EXPECT_EQ(seatNotices, c.stored ? std::vector<std::optional<std::int64_t>>{1000 + n}
                                        : std::vector<std::optional<std::int64_t>>{})
            << c.name;
        EXPECT_EQ(toastTexts(),
                  c.stored ? std::vector<std::string>{} : std::vector<std::string>{text("tip_error_desc_9")})
            << c.name;
    }
}

TEST_F(RemarkEditorTest, TwoQuickOKsAreEachAnsweredForTheirOwnPlayer) {
    watchRemarkNotices();
    openEditor(forPlayer("oA", 1001));
    type(1, "Annie");
    tap(find("remark_set", "btn_ok"));
    // The second edit is made before any answer to the first, so two remarks are waiting at once.
    openEditor(forPlayer("oB", 1002));
    type(1, "Bobby");
    tap(find("remark_set", "btn_ok"));
    runFor(0.05);
    ASSERT_EQ(handOffs().size(), 2u);
    // The answer names no player, so it can only be matched by order: the first belongs to oA, and
    // oB must stay empty until the second arrives. The two answers also use the two different
    // forms.
    ASSERT_TRUE(platform->answerRemarkName(1));
    runFor(0.05);
    EXPECT_EQ(rt->cache->FriendInfo.getRemarkByOpenid(std::string("oA")), "Annie")
        << "the first answer is the first edit's";
    EXPECT_EQ(rt->cache->FriendInfo.getRemarkByOpenid(std::string("oB")), "");
    ASSERT_TRUE(platform->answerRemarkName("{\"ret\":1}"));
    runFor(0.05);
    EXPECT_EQ(rt->cache->FriendInfo.getRemarkByOpenid(std::string("oB")), "Bobby");
    EXPECT_EQ(seatNotices, (std::vector<std::optional<std::int64_t>>{1001, 1002}));
    ASSERT_EQ(nickNotices.size(), 2u);
    EXPECT_EQ(nickNotices[0].uin, 1001);
    EXPECT_EQ(nickNotices[1].remark_name, "Bobby");
}

TEST_F(RemarkEditorTest, CancelAndATapOutsideStoreNothing) {
    openEditor(forPlayer("oA", 1001));
    type(1, "Annie");
    tap(find("remark_set", "btn_cancel"));
    EXPECT_FALSE(editor());
    openEditor(forPlayer("oA", 1001));
    runFor(0.2);  // past the open animation, which starts the layout small
    tapAt(kOutside);
    EXPECT_FALSE(editor());
    // Longer than the 0.05 seconds in which a hand-off goes out in the other tests, so an empty
    // list means that none was made, not that one is still waiting.
    runFor(0.1);
    EXPECT_TRUE(handOffs().empty());
}

}  // namespace
}  // namespace rarov::test
