// The chat panel at a real table: its slide in and out, a text sent and shown only once the
// server pushed it back, the bubbles' sizes, the four-line limit, voice rows by length, the
// watcher's rights, a mention from a player's card and the log the table keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chat/ChatRig.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/TableEventArgs.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "runtime/Runtime.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

class ChatPanelTest : public ChatRig {};

TEST_F(ChatPanelTest, SlidesInFromTheLeftIgnoresAnOpeningMeanwhileAndHidesBackWhereItCameFrom) {
    enterRoom();
    rt->zt.event.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
    ASSERT_NE(chat(), nullptr);
    auto node = chat()->node();
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getPositionX(), -510);
    // The emoji picker asked for while the chat slides is not made.
    rt->zt.event.dispatch<ET::OPEN_VIEW_FACE_IN_DESK>();
    EXPECT_EQ(face(), nullptr);
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), -510) << "the slide waits 0.03 s";
    runFor(0.15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_TRUE(platform->sendKeyboardText("")) << "the host keyboard's send is hooked once the panel is in";

    // A tap on the line takes the keyboard; hiding the panel gives it up.
    tap(chat()->editBox()->shared_from_this());
    EXPECT_TRUE(chat()->editBox()->isAttachedWithIME());
    rt->zt.event.dispatch<ET::REMOVE_VIEW_CHAT_IN_DESK>();
    EXPECT_FALSE(chat()->editBox()->isAttachedWithIME());
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getPositionX(), -510);
    EXPECT_FALSE(platform->sendKeyboardText("")) << "and unhooked when it hides";
    // Opened again: the same panel slides in again.
    auto* first = chat();
    openChat();
    EXPECT_EQ(chat(), first);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

TEST_F(ChatPanelTest, ATextGoesToTheServerAndShowsOnlyWhenItComesBack) {
    enterRoom();
    openChat();
    type("  hello ");
    tapSend();
    ASSERT_TRUE(runUntil([&] { return requests(kChatCmd) == 1; }, 2));
    EXPECT_EQ(bodies(kChatCmd)[0], (nlohmann::json{{"content_type", 2}, {"content", "hello"}}));
    EXPECT_EQ(chat()->editBox()->getString(), "") << "the line is emptied once sent";
    runFor(0.3);
    EXPECT_TRUE(chat()->rows().empty()) << "nothing shows before the server's push";

    chatPush(kRigUin, "hello");
    chatPush(kAnn, "hi there");
    ASSERT_EQ(rowTexts(), (std::vector<std::string>{"hello", "hi there"}));
    EXPECT_EQ(chat()->rows()[0]->getName(), "row_right") << "mine on the right";
    EXPECT_EQ(chat()->rows()[1]->getName(), "row_left");
    // Rows stack from the top of the log, one under the other.
    const auto& rows = chat()->rows();
    EXPECT_GT(rows[0]->getPositionY(), rows[1]->getPositionY());
    EXPECT_FLOAT_EQ(rows[0]->getPositionY() - rows[1]->getPositionY(), rows[1]->getContentSize().height);
    snapshot("chat_panel");

    // A blank line sends nothing.
    type("   ");
    tapSend();
    runFor(0.3);
    EXPECT_EQ(requests(kChatCmd), 1u);
}

TEST_F(ChatPanelTest, BubblesFitTheirTextBetweenTheNarrowestAndTheWidestLine) {
    enterRoom();
    auto& panel = openChat();
    const float widest = panel.lineMaxWidth();
    ASSERT_GT(widest, 100);
    chatPush(kAnn, "k");
    chatPush(kAnn, "a line much longer than the widest line a bubble may hold, so it wraps");
    ASSERT_EQ(panel.rows().size(), 2u);
    EXPECT_FLOAT_EQ(bubbleOf(panel.rows()[0], "img_text_content_bg").width, 100) << "60 + 40";
    const eng::Size wrapped = bubbleOf(panel.rows()[1], "img_text_content_bg");
    EXPECT_FLOAT_EQ(wrapped.width, widest + 40);
    EXPECT_GT(panel.rows()[1]->getContentSize().height, panel.rows()[0]->getContentSize().height)
        << "a row grows with its text";
}

TEST_F(ChatPanelTest, AHostKeyboardLineWiderThanFourBubbleLinesIsRefused) {
    enterRoom();
    auto& panel = openChat();
    // The most letters four widest lines hold; the host's keyboard sends a text of any length.
    auto width = [](const std::string& t) {
        return eng::Label::createWithTTF(t, widgets::resPath("font1"), ChatInDesk::fontSize)->getContentSize().width;
    };
    std::string fits;
    while (width(fits + "W") <= 4 * panel.lineMaxWidth()) fits += "W";
    ASSERT_GT(fits.size(), 45u) << "wider than the line's own 45 characters";
    EXPECT_TRUE(platform->sendKeyboardText(fits + "W"));
    runFor(0.3);
    EXPECT_EQ(requests(kChatCmd), 0u);
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{text("game_chat_too_long")}));
    EXPECT_EQ(panel.editBox()->getString(), "") << "the keyboard's line is emptied 0.1 s after its send";

    EXPECT_TRUE(platform->sendKeyboardText(fits));
    ASSERT_TRUE(runUntil([&] { return requests(kChatCmd) == 1; }, 2));
    EXPECT_EQ(bodies(kChatCmd)[0]["content"], fits) << "exactly four lines is sent";
}

TEST_F(ChatPanelTest, VoiceRowsWidenEveryTenSecondsUpToTheWidestLine) {
    enterRoom();
    auto& panel = openChat();
    struct Case {
        double seconds;
        float extra;  // over the template's width; NaN: the widest line
        const char* time;
    };
    const std::vector<Case> cases = {{1, 0, "1\""},
                                     {10, 0, "10\""},
                                     {10.9, 0, "10\""},
                                     {11, 22, "11\""},
                                     {20, 22, "20\""},
                                     {21, 44, "21\""},
                                     {0, -22, ""},
                                     {600, NAN, "600\""},
                                     // From the pushed address: no number, or an absurd one.
                                     {INFINITY, -22, ""},
                                     {1e12, NAN, "3600\""}};
    for (const auto& c : cases) {
        cache::VoiceData v;
        v.uin = kAnn;
        v.duration = c.seconds;
        logEntry(kAnn, v, GC::CHAT_CONTENT_TYPE::NORMAL_VOICE);
    }
    ASSERT_EQ(panel.rows().size(), cases.size());
    const float base = bubbleOf(panel.rows()[0], "img_voice_content_bg").width;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].seconds);
        const auto& row = panel.rows()[i];
        const float want = std::isnan(cases[i].extra) ? panel.lineMaxWidth() : base + cases[i].extra;
        EXPECT_FLOAT_EQ(bubbleOf(row, "img_voice_content_bg").width, want);
        EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(row, "lbl_time")->getString(), cases[i].time);
        EXPECT_FALSE(eng::ui::findWidget(row, "img_text_content_bg")->isVisible());
    }
    // My own clip puts the mark before the seconds.
    cache::VoiceData mine;
    mine.uin = kRigUin;
    mine.duration = 5;
    mine.uuid = "http://127.0.0.1:8800/voice/a.amr?voice_time=5";
    mine.file = "/tmp/a.amr";
    logEntry(kRigUin, mine, GC::CHAT_CONTENT_TYPE::NORMAL_VOICE);
    EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(panel.rows().back(), "lbl_time")->getString(), "\"5");

    // A tap plays the clip's animation for its whole seconds, then the speaker is back.
    auto row = panel.rows().back();
    auto icon = eng::ui::findWidget(row, "img_voice");
    runFor(0.2);
    std::vector<InsertVoiceArgs> played;
    Runtime::current().zt.event.on<ET::INSERT_AUDIO_VOICE>([&](const InsertVoiceArgs& a) { played.push_back(a); });
    tap(row);
    // The table's voice player is asked to break off what sounds and play this clip next.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].bolBreak);
    EXPECT_EQ(played[0].npos, 1);
    EXPECT_EQ(played[0].voice.uin, kRigUin);
    EXPECT_EQ(played[0].voice.duration, "5");
    EXPECT_EQ(played[0].voice.uuid, *mine.uuid);
    EXPECT_EQ(played[0].voice.file, *mine.file);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_NE(eng::ui::findWidget(row, "img_voice_content_bg")->getChildByTag(ChatInDesk::playVoiceAnim_tag), nullptr);
    runFor(5.1);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(eng::ui::findWidget(row, "img_voice_content_bg")->getChildByTag(ChatInDesk::playVoiceAnim_tag), nullptr);
}

TEST_F(ChatPanelTest, TheLogKeepsShowingNewLinesOnceItIsFull) {
    enterRoom();
    auto& panel = openChat();
    const int many = static_cast<int>(cache::kChatLogRows) + 5;
    for (int i = 1; i <= many; ++i) logEntry(kAnn, "line " + std::to_string(i), GC::CHAT_CONTENT_TYPE::TEXT);
    ASSERT_EQ(panel.rows().size(), cache::kChatLogRows);
    EXPECT_EQ(rowTexts().front(), "line 6");
    EXPECT_EQ(rowTexts().back(), "line " + std::to_string(many));
    // A refresh without news adds nothing.
    panel.refreshRecord();
    EXPECT_EQ(panel.rows().size(), cache::kChatLogRows);
}

TEST_F(ChatPanelTest, AWatcherWithoutTheRightFindsTheLineCoveredAndCannotSend) {
    enterRoom(false, {{"viewer_chat_config", 0}});
    auto& panel = openChat();
    ASSERT_NE(panel.overlayButton(), nullptr);
    EXPECT_TRUE(panel.overlayButton()->isVisible());
    tap(panel.overlayButton()->shared_from_this());
    type("let me talk");
    tapSend();
    runFor(0.3);
    EXPECT_EQ(requests(kChatCmd), 0u);
    const auto toasted = toastTexts();
    EXPECT_EQ(std::count(toasted.begin(), toasted.end(), text("game_chat_no_permission")), 2)
        << "one for the tap on the line, one for the send";
}

struct Rights {
    const char* name;
    bool seated;
    nlohmann::json login;
    bool covered;
};

class ChatRightsTest : public ChatRig, public ::testing::WithParamInterface<Rights> {};

TEST_P(ChatRightsTest, TheLineIsCoveredOnlyForAWatcherTheRoomKeepsQuiet) {
    enterRoom(GetParam().seated, GetParam().login);
    EXPECT_EQ(ChatInDesk::canChat(), !GetParam().covered);
    EXPECT_EQ(openChat().overlayButton()->isVisible(), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(
    Chat, ChatRightsTest,
    ::testing::Values(Rights{"seated", true, {{"viewer_chat_config", 0}}, false},
                      Rights{"watcher_where_watchers_chat", false, {{"viewer_chat_config", 1}}, false},
                      Rights{"watcher_of_a_room_that_does_not_say", false, nlohmann::json::object(), false},
                      Rights{"watcher_where_watchers_do_not_chat", false, {{"viewer_chat_config", 0}}, true}),
    [](const ::testing::TestParamInfo<Rights>& info) { return std::string(info.param.name); });

TEST_F(ChatPanelTest, WhereTheHostTypesTheFirstTapAroundOnlyClosesItsKeyboard) {
    enterRoom();
    rt->zt.device.platform = "ios";
    auto& panel = openChat();
    ASSERT_TRUE(panel.overlayButton()->isVisible()) << "the host's keyboard types the line";
    chatPush(kAnn, "copy me");
    runFor(0.2);
    tap(panel.overlayButton()->shared_from_this());
    EXPECT_TRUE(panel.keyboardOpen());
    // A row tap is ignored while the host's keyboard is up.
    tap(panel.rows()[0]);
    EXPECT_EQ(panel.editBox()->getString(), "");
    tapAt({700, 600});
    EXPECT_FALSE(panel.keyboardOpen());
    EXPECT_TRUE(panel.node()->isVisible()) << "the first tap around only closed the keyboard";
    // With the keyboard down a row tap copies its text into the line.
    tap(panel.rows()[0]);
    EXPECT_EQ(panel.editBox()->getString(), "copy me");
    EXPECT_TRUE(panel.keyboardOpen()) << "and opens the host's keyboard with it";
    tapAt({700, 600});
    tapAt({700, 600});
    EXPECT_FALSE(panel.node()->isVisible());
}

TEST_F(ChatPanelTest, APlayerCardsMentionFillsTheLineAndTheChatButtonLeavesIt) {
    enterRoom();
    rt->zt.event.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{std::string("ann")});
    runFor(0.2);
    ASSERT_NE(chat(), nullptr);
    EXPECT_EQ(chat()->editBox()->getString(), "@ann ");
    rt->zt.event.dispatch<ET::REMOVE_VIEW_CHAT_IN_DESK>();
    openChat();
    EXPECT_EQ(chat()->editBox()->getString(), "@ann ");
    // A tap around the panel closes it.
    tapAt({700, 600});
    EXPECT_FALSE(chat()->node()->isVisible());
}

}  // namespace
}  // namespace rarov::test
