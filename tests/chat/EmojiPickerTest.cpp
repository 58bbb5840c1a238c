// The emoji picker at a real table: a tap on an emoji sends its code and closes the picker; a
// drag, a tap between two emoji or a touch that starts off the strip sends nothing.
#include <gtest/gtest.h>

#include "chat/ChatRig.h"
#include "eng/Sprite.h"

namespace rarov::test {
namespace {

class EmojiPickerTest : public ChatRig {
protected:
    FaceInDesk& openPicker() {
        rt->zt.event.dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
        runFor(0.2);
        auto* p = face();
        EXPECT_NE(p, nullptr) << dump();
        return *p;
    }
    static eng::Vec2 at(const FaceInDesk& p, int n) { return centreOf(*p.item(n)); }
};

TEST_F(EmojiPickerTest, TheFourteenthEmojiSendsItsCodeAndClosesThePicker) {
    enterRoom();
    auto& picker = openPicker();
    EXPECT_FLOAT_EQ(picker.node()->getPositionY(), 0);
    snapshot("emoji_picker");
    ASSERT_NE(picker.item(14), nullptr);
    EXPECT_EQ(picker.item(15), nullptr) << "one page of fourteen";
    tapAt(at(picker, 14));
    ASSERT_TRUE(runUntil([&] { return requests(kChatCmd) == 1; }, 2));
    EXPECT_EQ(bodies(kChatCmd)[0], (nlohmann::json{{"content_type", 0}, {"content", "/ee"}}));
    EXPECT_FALSE(picker.node()->isVisible());
    EXPECT_FLOAT_EQ(picker.node()->getPositionY(), -300);
    // The emoji is not a line of the chat log.
    EXPECT_TRUE(rt->cache->chat.empty());
}

TEST_F(EmojiPickerTest, ADragOrATapBetweenEmojiSendsNothingAndLeavesThePickerOpen) {
    enterRoom();
    auto& picker = openPicker();
    struct Case {
        const char* name;
        eng::Vec2 down, up;
    };
    const eng::Vec2 third = at(picker, 3);
    const eng::Vec2 between = (at(picker, 1) + at(picker, 2)) * 0.5f;
    const std::vector<Case> cases = {{"a drag across", third, third + eng::Vec2(5, 0)},
                                     {"a drag upwards", third, third + eng::Vec2(0, 6)},
                                     {"between two emoji", between, between}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        touchDown(c.down);
        touchMove(c.up);
        touchUp(c.up);
        runFor(0.3);
        EXPECT_EQ(requests(kChatCmd), 0u);
        EXPECT_TRUE(picker.node()->isVisible());
    }
    // A small slip is still a tap.
    touchDown(third);
    touchMove(third + eng::Vec2(3, 3));
    touchUp(third + eng::Vec2(3, 3));
    ASSERT_TRUE(runUntil([&] { return requests(kChatCmd) == 1; }, 2));
    EXPECT_EQ(bodies(kChatCmd)[0]["content"], "/ogle");
}

TEST_F(EmojiPickerTest, FadesInOnlyWhenFirstMadeAndATapAboveItClosesIt) {
    enterRoom();
    rt->zt.event.dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
    ASSERT_NE(face(), nullptr);
    EXPECT_LT(face()->node()->getOpacity(), 255) << "the first opening fades in";
    runFor(0.2);
    EXPECT_EQ(face()->node()->getOpacity(), 255);
    tapAt({375, 900});
    EXPECT_FALSE(face()->node()->isVisible());
    rt->zt.event.dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
    EXPECT_EQ(face()->node()->getOpacity(), 255) << "a reused picker shows at once";
}

}  // namespace
}  // namespace rarov::test
