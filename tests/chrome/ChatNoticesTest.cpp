// The chat of players who are not seated (bubbles and the voice notice), the unread badge and the
// rest-of-board toasts, as the table view calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "cache/Cache.h"
#include "chrome/ChromeFixture.h"
#include "modules/game/normalgame/components/ChatOutDesk.h"
#include "modules/game/normalgame/components/ChatRedDot.h"
#include "modules/game/normalgame/components/CheckLeftCardToast.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

constexpr std::int64_t kSpectator = 2001;

class ChatNoticesTest : public ChromeFixture {
protected:
    void SetUp() override {
        ChromeFixture::SetUp();
        enterPush(kRigUin,
                  {{1001, 1, "ann", 1000, GC::USER_STATE_INGAME}, {1002, 2, "bob", 1000, GC::USER_STATE_INGAME}});
        // The manual wall clock on the start of a whole second.
        advance(std::ceil(director->getWallTime()) - director->getWallTime() + 0.01);
    }
    ChatOutDesk& strip() {
        auto* s = dynamic_cast<ChatOutDesk*>(view()->chatStrip());
        EXPECT_NE(s, nullptr);
        return *s;
    }
    void chat(std::int64_t uin, const std::string& nick, int type, const std::string& content) {
        ChatNoticeArgs a;
        a.content_type = type;
        a.op_uin = uin;
        a.nick = nick;
        a.content = content;
        view()->updateChatOrVoice(a);
    }
    std::vector<std::string> shownNicks() {
        std::vector<std::string> out;
        for (int i = 1; i <= 3; ++i) {
            auto panel = eng::ui::findWidget(view()->gui(), "pan_item_chat_" + std::to_string(i));
            if (!shows(panel)) continue;
            out.push_back(eng::ui::findWidget<eng::ui::Text>(panel, "lbl_item_name")->getString());
        }
        return out;
    }
    std::shared_ptr<eng::Node> pictureIn(int i) {
        auto panel = eng::ui::findWidget(view()->gui(), "pan_item_chat_" + std::to_string(i));
        return panel ? panel->getChildByName("chatPicture") : nullptr;
    }
};

TEST_F(ChatNoticesTest, BubblesKeepTheThreeNewestAndExpireTogetherBySecond) {
    chat(kSpectator, "s1", GC::CHAT_CONTENT_TYPE::TEXT, "hello");
    chat(kSpectator + 1, "s2", GC::CHAT_CONTENT_TYPE::EXPRESSION, "/kiss");
    chat(kSpectator + 2, "s3", GC::CHAT_CONTENT_TYPE::EXPRESSION, "3");
    EXPECT_EQ(shownNicks(), (std::vector<std::string>{"s1", "s2", "s3"}));
    snapshot("chrome_chat_strip");
    chat(kSpectator + 3, "s4", GC::CHAT_CONTENT_TYPE::TEXT, "more");
    EXPECT_EQ(shownNicks(), (std::vector<std::string>{"s2", "s3", "s4"})) << "the oldest goes at once";
    // A seated player's chat is shown at the seat, never here.
    chat(1001, "ann", GC::CHAT_CONTENT_TYPE::TEXT, "hi");
    EXPECT_EQ(shownNicks(), (std::vector<std::string>{"s2", "s3", "s4"}));

    advance(0.9);
    EXPECT_EQ(shownNicks().size(), 3u) << "the same clock second";
    advance(0.2);
    EXPECT_EQ(shownNicks().size(), 3u) << "one clock second old is less than 1.5";
    advance(1.0);
    EXPECT_TRUE(shownNicks().empty()) << "all three came in the same second and go on the same frame" << dump();
    EXPECT_FALSE(strip().isChecking()) << "the check stops with the last bubble";
}

TEST_F(ChatNoticesTest, ABubblePictureFollowsTheKindOfContent) {
    struct Case {
        int type;
        std::string content;
        bool picture;
    };
    for (const Case& c :
         {Case{GC::CHAT_CONTENT_TYPE::TEXT, "<b>any text</b>", true},
          Case{GC::CHAT_CONTENT_TYPE::EXPRESSION, "/h", true}, Case{GC::CHAT_CONTENT_TYPE::EXPRESSION, "/bye", true},
          Case{GC::CHAT_CONTENT_TYPE::EXPRESSION, "10", true}, Case{GC::CHAT_CONTENT_TYPE::EXPRESSION, "11", false},
          Case{GC::CHAT_CONTENT_TYPE::EXPRESSION, "/nosuch", false}}) {
        strip().popChatList.clear();
        chat(kSpectator, "sam", c.type, c.content);
        EXPECT_EQ(pictureIn(1) != nullptr, c.picture) << c.content;
        if (c.picture) {
            auto slot = eng::ui::findWidget(eng::ui::findWidget(view()->gui(), "pan_item_chat_1"), "img_item_pic");
            EXPECT_FALSE(slot->isVisible()) << "the picture takes the slot's place";
            EXPECT_NEAR(pictureIn(1)->getContentSize().width * pictureIn(1)->getScaleX(), slot->getContentSize().width,
                        0.01)
                << c.content;
            ASSERT_TRUE(strip().getChatFaceArgs());
        }
    }
}

TEST_F(ChatNoticesTest, MyOwnChatWhileStandingShowsMyName) {
    chat(kRigUin, "me-nick", GC::CHAT_CONTENT_TYPE::TEXT, "hi");
    EXPECT_EQ(shownNicks(), (std::vector<std::string>{rt->gameTxt->get("game_name_myself").value_or("?")}));
}

TEST_F(ChatNoticesTest, TheVoiceNoticeShowsItsLengthAndEndsAfterIt) {
    struct Length {
        double seconds;
        const char* text;
    };
    for (const Length l : {Length{8, "8s"}, Length{8.9, "8s"}, Length{59, "59s"}, Length{90, "1.5m"},
                           Length{3600, "1h"}, Length{5400, "1.5h"}})
        EXPECT_EQ(ChatOutDesk::voiceTimeText(l.seconds), l.text) << l.seconds;

    auto notice = eng::ui::findWidget(view()->gui(), "pan_voice");
    ChatNoticeArgs seated{GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, "ann", 1001, {}, {}, 5.0, false};
    view()->updateChatOrVoice(seated);
    EXPECT_FALSE(shows(notice)) << "a seated player's clip shows at the seat";

    ChatNoticeArgs clip{GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, "sam", kSpectator, {}, {}, 8.0, false};
    view()->updateChatOrVoice(clip);
    EXPECT_TRUE(shows(notice));
    EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(notice, "lbl_voice_time")->getString(), "8s");
    EXPECT_EQ(eng::ui::findWidget<eng::ui::Text>(notice, "lbl_voice_name")->getString(), "sam");
    EXPECT_TRUE(notice->getChildByName("voiceHorn"));
    advance(7.9);
    EXPECT_TRUE(shows(notice));
    advance(0.2);
    EXPECT_FALSE(shows(notice));
    EXPECT_FALSE(notice->getChildByName("voiceHorn"));

    view()->updateChatOrVoice(clip);
    ChatNoticeArgs clean;
    clean.content_type = GC::CHAT_CONTENT_TYPE::NORMAL_VOICE;
    clean.isClean = true;
    view()->updateChatOrVoice(clean);
    EXPECT_FALSE(shows(notice)) << "stopping playback hides it";
}

// Text chats from the server, in one burst: the seats and the log keep what a table can show.
class ChatBurstTest : public ChatNoticesTest {
protected:
    void SetUp() override {
        ChatNoticesTest::SetUp();
        rt->zt.log.setSink([this](const std::string& line) { lines.push_back(line); });
    }
    void chatPush(std::int64_t uin, const std::string& text, int type = GC::CHAT_CONTENT_TYPE::TEXT) {
        pushMessage(ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
                    "op_uin: " + std::to_string(uin) + " nick: 'n' content_type: " + std::to_string(type) +
                        " content: '" + text + "'");
    }
    int linesWith(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    int named(const std::string& name) const {
        int count = 0;
        for (const auto& n : view()->getChildren()) count += n->getName() == name ? 1 : 0;
        return count;
    }
    // The texts of the bubbles over the seats, from the nodes on the table view.
    std::vector<std::string> bubbleTexts() const {
        std::vector<std::string> out;
        for (const auto& n : view()->getChildren())
            if (n->getName() == "chatTextHolder")
                out.push_back(shownText(*n->getChildren().at(0)->getChildren().at(0)));
        return out;
    }
    int bubbles() const { return named("chatBubble"); }
    std::string logText(std::size_t row) const { return std::get<std::string>(rt->cache->chat.at(row).content); }

    std::vector<std::string> lines;
};

TEST_F(ChatBurstTest, TenThousandChatsLeaveOneBubbleASeatAndTheNewestRowsOfTheLog) {
    constexpr int kBurst = 10'000;
    for (int i = 0; i < kBurst; ++i) chatPush(i % 2 ? 1002 : 1001, "chat " + std::to_string(i));
    EXPECT_EQ(bubbles(), 2) << "one bubble over each seat that spoke";
    // Each seat draws one bubble a frame: the newest comes with the next.
    advance(1.0 / 60);
    EXPECT_EQ(bubbles(), 2);
    auto texts = bubbleTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"chat 9998", "chat 9999"})) << "each seat's newest";
    ASSERT_EQ(rt->cache->chat.size(), cache::kChatLogRows);
    EXPECT_EQ(logText(0), "chat " + std::to_string(kBurst - static_cast<int>(cache::kChatLogRows)));
    EXPECT_EQ(logText(cache::kChatLogRows - 1), "chat 9999");
    EXPECT_EQ(linesWith("the chat log is full"), 1);
    // Expressions over a seat go the same way.
    for (int i = 0; i < 100; ++i) chatPush(1001, i % 2 ? "/kiss" : "/bye", GC::CHAT_CONTENT_TYPE::EXPRESSION);
    EXPECT_EQ(named("chatFace"), 1);

    // The table is built again (a desk query) and plays on; the same desk keeps its log.
    manager().reloadGameView();
    enterPush(kRigUin, {{1001, 1, "ann", 1000, GC::USER_STATE_INGAME}, {1002, 2, "bob", 1000, GC::USER_STATE_INGAME}});
    advance(1);
    ASSERT_TRUE(controller()->desk_init_success);
    EXPECT_EQ(bubbles(), 0) << "the old table's bubbles went with it";
    EXPECT_EQ(rt->cache->chat.size(), cache::kChatLogRows);
    chatPush(1001, "after");
    EXPECT_EQ(bubbleTexts(), std::vector<std::string>{"after"});
    EXPECT_EQ(logText(cache::kChatLogRows - 1), "after");
    advance(3);
    EXPECT_EQ(bubbles(), 0) << "the bubble ends as ever";
}

TEST_F(ChatBurstTest, ALongTextIsCutInTheLogAndOnTheTable) {
    const std::string ten(10'000, 'a');
    chatPush(1001, ten);
    chatPush(kSpectator, ten);
    const std::string cut = std::string(cache::kChatTextChars, 'a') + "\u2026";
    // Compared whole, so that a failure does not print ten thousand letters.
    ASSERT_EQ(rt->cache->chat.size(), 2u);
    EXPECT_TRUE(logText(0) == cut) << logText(0).size() << " bytes";
    EXPECT_TRUE(logText(1) == cut) << logText(1).size() << " bytes";
    ASSERT_EQ(strip().popChatList.size(), 1u);
    EXPECT_TRUE(strip().popChatList[0].item.content == cut) << "the spectator's line beside the table";
    EXPECT_EQ(linesWith("is cut at 120 characters"), 2) << "a line for each";
    ASSERT_EQ(bubbleTexts().size(), 1u);
    EXPECT_LE(bubbleTexts()[0].size(), cut.size());
}

TEST(ChatRedDotTest, TheBadgeShowsTheNumberUpTo99) {
    auto dot = eng::ui::Widget::create();
    auto count = eng::ui::Text::create("", "Arial", 20);
    count->setName("lbl_count");
    auto more = eng::ui::Widget::create();
    more->setName("img_more");
    dot->addChild(count);
    dot->addChild(more);
    ChatRedDot badge(dot);
    struct Case {
        int n;
        bool shown, number, more;
        const char* text;
    };
    for (const Case c : {Case{0, false, false, false, ""}, Case{1, true, true, false, "1"},
                         Case{99, true, true, false, "99"}, Case{100, true, false, true, ""}}) {
        badge.updateCount(c.n);
        EXPECT_EQ(dot->isVisible(), c.shown) << c.n;
        if (!c.shown) continue;
        EXPECT_EQ(count->isVisible(), c.number) << c.n;
        EXPECT_EQ(more->isVisible(), c.more) << c.n;
        if (c.number) {
            EXPECT_EQ(count->getString(), c.text);
        }
    }
}

class LeftCardToastTest : public ChatNoticesTest {
protected:
    CheckLeftCardToast& toasts() {
        auto* t = dynamic_cast<CheckLeftCardToast*>(view()->leftCardToasts());
        EXPECT_NE(t, nullptr);
        return *t;
    }
    void show(const std::string& nick) { view()->leftCardToasts()->showLeftCardToast(nick, std::nullopt); }
    void advanceFine(double s) { director->advance(s, 1.0 / 100); }
};

TEST_F(LeftCardToastTest, ANickWaitsOnceAndComesInAfterTheOneBefore) {
    show("  ");
    EXPECT_TRUE(toasts().toastLeftCardLabelT.empty()) << "a blank nick is ignored";
    show("ann");
    show("bob");
    show("bob");
    EXPECT_EQ(toasts().toastLeftCardTxtT, (std::vector<std::string>{"ann", "bob"})) << "bob waits once";
    EXPECT_EQ(toasts().toastLeftCardLabelT.size(), 1u);
    advanceFine(0.55);
    EXPECT_EQ(toasts().toastLeftCardTxtT, (std::vector<std::string>{"bob"})) << "ann is in, bob is brought in";
    EXPECT_EQ(toasts().toastLeftCardLabelT.size(), 2u);
    advanceFine(1.0);
    EXPECT_TRUE(toasts().toastLeftCardTxtT.empty());
    show("ann");
    EXPECT_EQ(toasts().toastLeftCardLabelT.size(), 3u) << "announced again after it came in, it shows again";
    snapshot("chrome_left_card_toasts");
    const auto toast = toasts().toastLeftCardLabelT.front();
    EXPECT_FLOAT_EQ(toast->getContentSize().height, CheckLeftCardToast::kHeight);
    EXPECT_GE(toast->getContentSize().width, CheckLeftCardToast::kMinWidth);
}

TEST_F(LeftCardToastTest, AFourthPushesTheOldestOutAndStartsAfterPointSix) {
    for (const char* nick : {"a1", "a2", "a3"}) {
        show(nick);
        advanceFine(1.0);
    }
    ASSERT_EQ(toasts().toastLeftCardLabelT.size(), 3u);
    auto oldest = toasts().toastLeftCardLabelT.front();
    show("a4");
    ASSERT_EQ(toasts().toastLeftCardLabelT.size(), 3u) << "the oldest left the list at once";
    auto newest = toasts().toastLeftCardLabelT.back();
    advanceFine(0.25);
    EXPECT_EQ(oldest->getParent(), nullptr) << "faded out in 0.2 s and removed";
    advanceFine(0.3);
    EXPECT_EQ(newest->getOpacity(), 0) << "still waiting at 0.55 s";
    advanceFine(0.1);
    EXPECT_GT(newest->getOpacity(), 0) << "fading in from 0.6 s";
}

TEST_F(LeftCardToastTest, ToastsFadeAfterThreeSecondsAndAHandStartClearsThem) {
    view()->leftCardToasts()->showLeftCardToast("ann", 1.0);
    auto toast = toasts().toastLeftCardLabelT.front();
    advanceFine(0.5 + 3 + 0.5);
    ASSERT_EQ(toasts().toastLeftCardLabelT.size(), 1u);
    advanceFine(0.6);
    EXPECT_TRUE(toasts().toastLeftCardLabelT.empty()) << "gone after its own fade-out time";
    EXPECT_EQ(toast->getParent(), nullptr);

    show("bob");
    show("cid");
    view()->leftCardToasts()->removeLeftCardToast();
    EXPECT_TRUE(toasts().toastLeftCardLabelT.empty());
    EXPECT_TRUE(toasts().toastLeftCardTxtT.empty());
}

}  // namespace
}  // namespace rarov::test
