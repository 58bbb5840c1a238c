// The chat log's entries as a chat push builds them: the record of every kind of message, and the
// clip of a voice message with its length read from its address.
#include <gtest/gtest.h>

#include "cache/ChatRecord.h"
#include "cache/desk/DeskFixture.h"

namespace rarov::test {
namespace {

// Keeps one desk with two seated players, so a sender can be looked up by uin: 1001 has sex 1 and
// 1002 has sex 2.
class ChatRecordTest : public DeskFixture {
protected:
    // The base set-up comes first, as the desk used below belongs to the base fixture.
    void SetUp() override {
        DeskFixture::SetUp();
        auto enter = push("EvtDeskUserEnter", "op_uin: 1001 seat_limit: 6 " + user(1001, 3, 1020, 1000, "sex: 1") +
                                                  user(1002, 0, 1020, 2000, "sex: 2"));
        ASSERT_TRUE(enter);
        desk->updateCacheByInput(*enter);
    }
};

// The first case gives gender 1 for uin 1002, whose seat says 2, so the result 1 can only be the
// push's. Without a gender the seat's 2 is taken, and uin 3000, who has no seat, gets 0.
TEST_F(ChatRecordTest, ARecordTakesThePushAndTheSenderSexFromThePushElseFromTheSeat) {
    struct Case {
        const char* name;
        std::string text;
        std::string content;
        int sex;
        int type;
    } cases[] = {
        {"text with its gender", "op_uin: 1002 nick: 'Bo' portrait: 'p.png' gender: 1 content_type: 2 content: 'hi'",
         "hi", 1, 2},
        {"no gender: the seated player's sex", "op_uin: 1002 content_type: 2 content: 'hey'", "hey", 2, 2},
        {"no gender, not seated: 0", "op_uin: 3000 content_type: 2 content: 'yo'", "yo", 0, 2},
        {"no content: an empty text", "op_uin: 1002 content_type: 0", "", 2, 0},
    };
    for (const auto& c : cases) {
        auto msg = push("EvtDeskChat", c.text);
        ASSERT_TRUE(msg) << c.name;
        const cache::ChatRecord r = cache::getChatRecord(*msg, desk.get());
        // std::get throws if the content is not held as text, so a push without content must still
        // give an empty string.
        EXPECT_EQ(std::get<std::string>(r.content), c.content) << c.name;
        EXPECT_EQ(r.sex, c.sex) << c.name;
        EXPECT_EQ(r.content_type, c.type) << c.name;
    }
    auto full = push("EvtDeskChat", "op_uin: 1002 nick: 'Bo' portrait: 'p.png' content_type: 2 content: 'x'");
    ASSERT_TRUE(full);
    // A null desk is a valid argument; the other fields come from the push alone.
    const auto r = cache::getChatRecord(*full, nullptr);
    EXPECT_EQ(r.op_uin, 1002);
    EXPECT_EQ(r.nick, "Bo");
    EXPECT_EQ(r.portrait, "p.png");
    EXPECT_EQ(r.sex, 0) << "no desk to look the sender up in";
}

// For content type 1 the length comes from the voice_time in the address, even when the push has
// its own: 9 in the push and 3 in the address give 3. The value must be all digits up to the end
// or the next question mark, so 4.5 gives 0, not 4. A number is then held between 1 and 60, hence
// 0 gives 1 and 86400 gives 60, while an unreadable one stays 0. Type 2 takes the push's own
// length, cut to 60.
TEST_F(ChatRecordTest, AVoiceMessageLastsWhatItsAddressSays) {
    struct Case {
        const char* name;
        std::string text;
        double duration;
    } cases[] = {
        {"the address's length", "content_type: 1 voice_time: 9 content: 'http://h/v.amr?voice_time=3'", 3},
        {"up to a second mark", "content_type: 1 content: 'http://h/v.amr?voice_time=4?voice_time=7'", 4},
        {"an address without one: 0", "content_type: 1 voice_time: 9 content: 'http://h/v.amr'", 0},
        {"not a number: 0", "content_type: 1 content: 'http://h/v.amr?voice_time=abc'", 0},
        {"a fraction is no length", "content_type: 1 content: 'http://h/v.amr?voice_time=4.5'", 0},
        {"a sign is no length", "content_type: 1 content: 'http://h/v.amr?voice_time=-3'", 0},
        {"0 is at least a second", "content_type: 1 content: 'http://h/v.amr?voice_time=0'", 1},
        {"past the longest recording: the longest", "content_type: 1 content: 'http://h/v.amr?voice_time=86400'", 60},
        {"a run of digits past any number", "content_type: 1 content: 'http://h/v.amr?voice_time=99999999999999999999'",
         60},
        {"another kind keeps the push's length", "content_type: 2 voice_time: 9 content: 'x?voice_time=3'", 9},
        {"the push's length is clamped too", "content_type: 2 voice_time: 3600 content: 'x'", 60},
    };
    for (const auto& c : cases) {
        auto msg = push("EvtDeskChat", "op_uin: 1002 nick: 'Bo' " + c.text);
        ASSERT_TRUE(msg) << c.name;
        const cache::VoiceData v = cache::getVoiceData(*msg);
        EXPECT_DOUBLE_EQ(v.duration, c.duration) << c.name;
        EXPECT_TRUE(v.broadcasting) << c.name;
        EXPECT_EQ(v.uin, 1002) << c.name;
        EXPECT_EQ(v.nick, "Bo") << c.name;
    }
}

}  // namespace
}  // namespace rarov::test
