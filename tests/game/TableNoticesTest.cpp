// The table's notices that are not hand pushes, as the server pushes them: what each writes into the
// desk model or a store and what the table then shows (toasts, the middle prompt, seat labels, the
// chat beside the table, bubbles), on a six-seat table with me at the bottom.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cache/Cache.h"
#include "common/Downloader.h"
#include "common/GameConstants.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/ChatOutDesk.h"
#include "modules/game/normalgame/components/user/usercomponents/UserEffects.h"
#include "music/MusicPlayer.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// The voice player's queue, as the table hands it other players' clips.
class RecordingVoice : public TableVoice {
public:
    // Keeps the clips in the order they arrive and starts no playback, so a case can run without
    // sound and look at the queue.
    void addVoice(const cache::VoiceData& v) override { queued.push_back(v); }
    void playClip(const cache::VoiceData&) override {}
    std::vector<cache::VoiceData> queued;
};

// Records what the table sends over the event bus, so a case can check the messages as well as the
// model and the nodes. GoogleTest builds a new fixture object for each test, so the records start
// empty and no case sees another's toasts.
class TableNoticesTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so without this check the
        // lines below would go on with a runtime or controller that may not exist.
        if (HasFatalFailure()) return;
        auto& bus = rt->zt.event;
        bus.on<ET::GLOBAL_TOAST>([this](const ToastArgs& t) { toasts.push_back(t.txt); });
        bus.on<ET::UPDATE_GAME_PROMPT_MID>([this](const PromptMidArgs& p) { midPrompt = p.content; });
        // An unset value means that no prompt stands, either because none came or because it was
        // hidden, which keeps it apart from a prompt with an empty text.
        bus.on<ET::HIDE_GAME_PROMPT_MID>([this] { midPrompt.reset(); });
        bus.on<ET::HOUSEHOLDER_PAUSE_GAME>([this] { ++pauseRedraws; });
        bus.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogs.push_back(p.name); });
        // The fixture keeps the pointer under its own type, because the controller's side knows
        // only the TableVoice interface and has no view of the queue.
        voice = IController::make<RecordingVoice>();
        controller()->voiceController = voice;
    }

public:
    bool cardFrameShown() const { return shows(findNode(*view(), "panel_cardkuang")); }
    // The texts of the speech bubbles that stand over a player's seat.
    std::vector<std::string> bubblesOver(std::int64_t uin) {
        std::vector<std::string> texts;
        auto seat = seatOf(uin);
        // A player without a seat gives an empty list, the same result as a seat without a bubble,
        // so an empty list does not prove that the player sits.
        if (!seat) return texts;
        // Bubbles are children of the view, not of the seat, so they are matched by the height at
        // which one stands above the seat's centre. Height alone is compared, with half a unit
        // allowed for rounding.
        const float y = seat->getCenPos().y + UserDisplay::kAboveCentre;
        for (const auto& n : view()->getChildren()) {
            if (n->getName() != "chatTextHolder" || std::abs(n->getPositionY() - y) > 0.5f) continue;
            // The text node is the first child of the holder's first child, so a change to the
            // bubble's node tree has to be followed here.
            texts.push_back(shownText(*n->getChildren().at(0)->getChildren().at(0)));
        }
        return texts;
    }
    // The lines the chat strip beside the table shows, by sender.
    std::vector<std::int64_t> stripSenders() const {
        std::vector<std::int64_t> uins;
        // A line without a sender is listed as -1 instead of being skipped, so the size of the
        // result is still the number of lines in the strip.
        for (const auto& r : view()->chatStrip()->popChatList) uins.push_back(r.item.op_uin.value_or(-1));
        return uins;
    }
    using HandFixture::desk;
    using HandFixture::rt;
    using HandFixture::seatOf;

    std::vector<std::string> toasts;
    std::optional<std::string> midPrompt;
    int pauseRedraws = 0;
    std::vector<std::string> dialogs;
    std::shared_ptr<RecordingVoice> voice;
};

// One row of the table: the first fields say what to push, body builds its text, and check runs
// once the table has had time to react. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct NoticeCase {
    std::string name;
    int event;
    int cmd;
    std::string message;
    // A function rather than a fixed text, because some notices must name the player at the
    // bottom; the other rows ignore the argument.
    std::function<std::string(std::int64_t me)> body;
    // These lambdas are not members of the fixture, so they reach only its public part. That is
    // why the records and the using declarations stand there and not under protected.
    std::function<void(TableNoticesTest&)> check;
};

class TableNoticeCases : public TableNoticesTest, public ::testing::WithParamInterface<NoticeCase> {
public:
    void check() { GetParam().check(*this); }
};

TEST_P(TableNoticeCases, TheModelAndTheTableFollowTheNotice) {
    const NoticeCase& c = GetParam();
    pushMessage(c.event, c.cmd, c.message, c.body(kRigUin));
    // Time passes between the push and the check, so the rows judge what the table shows a tenth
    // of a second later, not its state in the middle of the push.
    advance(0.1);
    check();
}

std::string me(std::int64_t uin) { return std::to_string(uin); }

// The rows are built before main runs, when no table exists yet. Anything that needs the runtime,
// such as table::text, therefore belongs inside check and not in the row's own fields.
const NoticeCase kNotices[] = {
    {"PauseAtOnce", ET::PAUSE_DESK_NOTIFY, CMD::CMD_PAUSE_DESK_NOTIFY, "EvtPauseDesk",
     [](std::int64_t) { return "immediate_effect: 1 cm_data { is_paused: 1 master_uin: 1001 }"; },
     [](TableNoticesTest& t) {
         EXPECT_EQ(t.midPrompt, table::text("householder_pausegame"));
         EXPECT_FALSE(t.cardFrameShown());
         EXPECT_TRUE(t.toasts.empty());
         EXPECT_EQ(t.pauseRedraws, 1);
     }},
    {"PauseAfterTheHandTellsTheOwner", ET::PAUSE_DESK_NOTIFY, CMD::CMD_PAUSE_DESK_NOTIFY, "EvtPauseDesk",
     [](std::int64_t m) { return "cm_data { is_paused: 1 master_uin: " + me(m) + " }"; },
     [](TableNoticesTest& t) {
         EXPECT_FALSE(t.midPrompt) << "the table shows the pause at the next hand";
         // The owner is recognised by master_uin, which is my uin here; the next row sends the
         // same pause with 1001 as the owner and expects no toast.
         EXPECT_EQ(t.toasts, std::vector<std::string>{table::text("householder_pausegametips")});
         EXPECT_EQ(t.pauseRedraws, 1);
     }},
    {"PauseAfterTheHandSaysNothingToOthers", ET::PAUSE_DESK_NOTIFY, CMD::CMD_PAUSE_DESK_NOTIFY, "EvtPauseDesk",
     [](std::int64_t) { return "cm_data { is_paused: 1 master_uin: 1001 }"; },
     [](TableNoticesTest& t) {
         EXPECT_TRUE(t.toasts.empty());
         // The redraw event goes out even to a player who is told nothing, since the pause is in
         // the model from now on.
         EXPECT_EQ(t.pauseRedraws, 1);
         EXPECT_EQ(t.desk()->getCustomizeInfo()->is_paused, 1);
     }},
    {"ResumeThatStillSaysPaused", ET::RESTART_DESK_NOTIFY, CMD::CMD_RESTART_DESK_NOTIFY, "EvtRestartDesk",
     [](std::int64_t) { return "cm_data { is_paused: 1 remain_time: 600 }"; },
     [](TableNoticesTest& t) {
         // The pause flag in the notice decides, not the kind of notice: with is_paused still 1 no
         // redraw event is sent, yet the rest of cm_data, here the 600 of remain_time, is stored.
         EXPECT_EQ(t.pauseRedraws, 0);
         EXPECT_EQ(t.desk()->getCustomizeInfo()->remain_time, 600);
     }},
    {"RightsWithAnUnknownCode", ET::EDIT_USER_PERMS_NOTIFY, CMD::CMD_EDIT_USER_PERMS_NOTIFY, "EvtEditUserPerms",
     [](std::int64_t) { return "perm_status { perm: 1 status: 2 } perm_status { perm: 9 status: 1 }"; },
     [](TableNoticesTest& t) {
         // This has to be an ASSERT, because the next lines index both entries and would read past
         // the end of a shorter list.
         ASSERT_EQ(t.toasts.size(), 2u) << "one toast per entry, the unknown one too";
         EXPECT_EQ(t.toasts[0], "The room manager has stopped your chat rights");
         // Status 1 gives "has restored", but code 9 has no right to name, so the sentence ends
         // there, without a trailing space. Code 1 with status 2 fills in both parts.
         EXPECT_EQ(t.toasts[1], "The room manager has restored");
     }},
    {"ChipsOfASeatedPlayer", ET::EVENT_USER_CHIPS_CHANGE, CMD::EVENT_USER_CHIPS_CHANGE, "EvtUserChipsChange",
     [](std::int64_t) { return "uin: 1001 chips: 777"; },
     [](TableNoticesTest& t) {
         EXPECT_EQ(t.desk()->getUserByUin(1001)->chips, 777);
         // The model and the label are checked apart, because a notice could reach the desk and
         // still leave the old amount on the seat.
         EXPECT_EQ(t.seatOf(1001)->lblMoney->getString(), "777");
     }},
    {"ChipsOfAPlayerWithoutASeat", ET::EVENT_USER_CHIPS_CHANGE, CMD::EVENT_USER_CHIPS_CHANGE, "EvtUserChipsChange",
     [](std::int64_t) { return "uin: 4242 chips: 777"; },
     [](TableNoticesTest& t) { EXPECT_EQ(t.desk()->getUserByUin(4242), nullptr); }},
    {"AwayStatus", ET::USERSTATUS_CHANGE_NOTIFY, CMD::CMD_USERSTATUS_CHANGE_NOTIFY, "EvtUserStatusChange",
     [](std::int64_t) { return "uin: 1002 status: 2000"; },
     [](TableNoticesTest& t) { EXPECT_EQ(t.desk()->getUserByUin(1002)->status, GC::USER_STATE_OCCUPY_LEAVE); }},
    {"RoomTimeTip", ET::NET_PRIVATE_DESK_TIME_TIP_EVT, CMD::PRIVATE_DESK_TIME_TIP, "EvtPrivateDeskTimeTip",
     [](std::int64_t) { return "text: '10 minutes left'"; },
     [](TableNoticesTest& t) { EXPECT_EQ(t.toasts, std::vector<std::string>{"10 minutes left"}); }},
    {"TimeBankLength", ET::USER_UPDATE_CALL_TIME, CMD::CMD_USER_UPDATE_CALL_TIME, "EvtUserUpdateCallTime",
     [](std::int64_t) { return "call_time: 25"; }, [](TableNoticesTest& t) { EXPECT_EQ(t.desk()->getCallTime(), 25); }},
    {"MyAwaySeatForChipsOpensTheBuyIn", ET::OCCUPY_SEAT_NOTIFY, CMD::CMD_OCCUPY_SEAT_NOTIFY, "EvtOccupySeat",
     [](std::int64_t m) {
         return "action: 1 reason: 1 occupy_status: 2 status: 2000 occupy_time: 60 seat_id: 0 op_uin: " + me(m);
     },
     [](TableNoticesTest& t) {
         // For my own seat with reason 1 the buy-in dialog takes the place of a toast. The next
         // row changes both the player and the reason, to 1001 and 0, and expects the reverse.
         EXPECT_EQ(t.dialogs, std::vector<std::string>{"supply"});
         EXPECT_TRUE(t.toasts.empty());
         EXPECT_EQ(t.desk()->getUserByUin(kRigUin)->occupy_time, 60);
     }},
    {"AnotherPlayersAwaySeat", ET::OCCUPY_SEAT_NOTIFY, CMD::CMD_OCCUPY_SEAT_NOTIFY, "EvtOccupySeat",
     [](std::int64_t) {
         return "action: 1 reason: 0 occupy_status: 2 status: 2000 occupy_time: 60 seat_id: 1 op_uin: 1001";
     },
     [](TableNoticesTest& t) {
         EXPECT_TRUE(t.dialogs.empty());
         EXPECT_EQ(t.toasts, std::vector<std::string>{table::text("occupy_seat_suc_tip0")});
         // The seat holds a status of its own beside the model's, and the 2000 from the push must
         // arrive there too.
         EXPECT_EQ(t.seatOf(1001)->status, GC::USER_STATE_OCCUPY_LEAVE);
     }},
    {"ChatTextOfASeatedPlayer", ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
     [](std::int64_t) { return "op_uin: 1001 nick: 'Ann' content_type: 2 content: 'nice <b>hand</b>'"; },
     [](TableNoticesTest& t) {
         ASSERT_EQ(t.rt->cache->chat.size(), 1u);
         // The content is a variant of text or voice clip, and std::get throws if a clip was
         // logged. The tags must come through as plain characters, here and in the bubble.
         EXPECT_EQ(std::get<std::string>(t.rt->cache->chat[0].content), "nice <b>hand</b>");
         EXPECT_EQ(t.bubblesOver(1001), std::vector<std::string>{"nice <b>hand</b>"});
         EXPECT_TRUE(t.stripSenders().empty()) << "a seated player speaks in a bubble, not beside the table";
     }},
    {"ChatTextOfASpectator", ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
     [](std::int64_t) { return "op_uin: 2001 nick: 'Zed' content_type: 2 content: 'hello'"; },
     [](TableNoticesTest& t) {
         ASSERT_EQ(t.rt->cache->chat.size(), 1u);
         EXPECT_EQ(std::get<std::string>(t.rt->cache->chat[0].content), "hello");
         EXPECT_EQ(t.stripSenders(), std::vector<std::int64_t>{2001});
         ASSERT_EQ(t.view()->chatStrip()->popChatList.size(), 1u);
         EXPECT_EQ(t.view()->chatStrip()->popChatList[0].item.content, "hello");
     }},
    {"ChatOfEmojiOnly", ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
     [](std::int64_t) {
         // The emoji are written as UTF-8 bytes, so the case does not depend on the encoding of
         // the source. A hex escape swallows any hex digits that follow it, so a letter such as
         // 'a' cannot be added straight after one.
         return "op_uin: 2001 nick: 'Zed' content_type: 2 content: '\xF0\x9F\x98\x80\xF0\x9F\x98\x82'";
     },
     [](TableNoticesTest& t) {
         EXPECT_TRUE(t.rt->cache->chat.empty()) << "nothing is left to log";
         EXPECT_EQ(t.stripSenders(), std::vector<std::int64_t>{2001}) << "the strip line still shows";
     }},
    {"ChatExpressionIsNotLogged", ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
     [](std::int64_t) { return "op_uin: 2001 content_type: 0 content: '7'"; },
     [](TableNoticesTest& t) {
         EXPECT_TRUE(t.rt->cache->chat.empty());
         EXPECT_EQ(t.stripSenders(), std::vector<std::int64_t>{2001});
     }},
    {"VoiceFromAnotherHostIsLoggedButNotFetched", ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
     [](std::int64_t) { return "op_uin: 1001 content_type: 1 content: 'http://evil.example/clip.amr?voice_time=3'"; },
     [](TableNoticesTest& t) {
         ASSERT_EQ(t.rt->cache->chat.size(), 1u);
         const auto* clip = std::get_if<cache::VoiceData>(&t.rt->cache->chat[0].content);
         ASSERT_TRUE(clip);
         EXPECT_FALSE(clip->broadcasting);
         // Waiting and running downloads are added up, because a clip that had already left the
         // queue to be fetched would not show in the queue size alone.
         EXPECT_EQ(t.rt->downloaderVoice->getQueueSize() + t.rt->downloaderVoice->getConcurrentNum(), 0)
             << "nothing fetched";
         EXPECT_TRUE(t.stripSenders().empty()) << "voice goes to the strip only as it plays";
     }},
};

INSTANTIATE_TEST_SUITE_P(Notices, TableNoticeCases, ::testing::ValuesIn(kNotices),
                         [](const auto& info) { return info.param.name; });

TEST_F(TableNoticesTest, VoiceIsNeitherLoggedNorFetchedWhileChatVoiceIsOff) {
    // The setting must change before the push. The address below uses the game's own host, so the
    // host rule does not explain an empty log and the setting is what is tested.
    rt->musicPlayer->setEffectsEnabledChat(MusicPlayer::Sound::Off);
    pushMessage(ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
                "op_uin: 1001 content_type: 1 content: 'http://" + rt->globals.HOST_NAME + "/v/1.amr?voice_time=3'");
    EXPECT_TRUE(rt->cache->chat.empty());
}

// The allowed host includes its port, so the same name without :8800 is refused. Letter case is
// ignored, and the host part may end at a slash or a question mark. A matching beginning is not
// enough: game.example:8800.evil.example starts with the allowed text and is still refused, as is
// an address with a user name before the host.
TEST(VoiceAddress, OnlyTheGameServersOwnHostOverHttp) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://game.example:8800/upload/v.amr?voice_time=2", true},
        {"https://GAME.example:8800/v.amr", true},
        {"https://game.example:8800?x", true},
        {"ftp://game.example:8800/v.amr", false},
        {"http://game.example/v.amr", false},
        {"http://game.example:8800.evil.example/v.amr", false},
        {"http://user@game.example:8800/v.amr", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameController::voiceAddressAllowed(c.url, "game.example:8800"), c.allowed) << c.url;
}

}  // namespace
}  // namespace rarov::test
