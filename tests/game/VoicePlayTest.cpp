// Voice clips at the table on the manual clock: the queue's timing and the speaking marks, a clip
// tapped in the log, the table view going mid-clip, and the recorder held at the host's answers
// (a host that never answers, a quick tap, a failed upload).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "VoiceHttp.h"
#include "cache/Cache.h"
#include "common/GameConstants.h"
#include "eng/Audio.h"
#include "framework/Md5.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/user/usercomponents/UserPlayTag.h"
#include "modules/game/normalgame/voice/VoicePlayController.h"
#include "modules/game/normalgame/voice/VoicePlayView.h"
#include "music/MusicPlayer.h"
#include "platform/windows/DesktopVoice.h"

namespace rarov::test {
namespace {

namespace RC = GameConstants::RECORD_VOICE_CODE;
using Kind = eng::SilentAudioBackend::Kind;

// The owner of a clip unless a test names another. This player sits at seat 1, so there is a seat
// for the speaking mark.
constexpr std::int64_t kOther = 1001;

// Nothing here sounds or records on its own. The audio backend only keeps a list of what it was
// asked to do, the host's answers wait until a test gives them, and time passes only through
// advance or a Watch.
class VoicePlayTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        auto backend = std::make_unique<eng::SilentAudioBackend>();
        // The raw pointer is taken before the backend is moved into the engine, which owns it from
        // then on. It stays valid only while the director keeps this engine.
        silent = backend.get();
        director->setAudioEngine(std::make_unique<eng::AudioEngine>(std::move(backend)));
        enterPush(kRigUin, {{kRigUin, 0, "me"}, {kOther, 1, "ann"}, {1002, 2, "bob"}}, 6);
        // The test holds its own share of the controller, so it can still be called after the
        // table's view has been removed.
        voice = std::dynamic_pointer_cast<VoicePlayController>(controller()->voiceController);
        ASSERT_TRUE(voice) << "the table makes the voice player";
        // From here each start, stop and upload stays pending until a test answers it. The test of
        // the desktop's own recorder switches this off again.
        platform->holdVoiceAnswers(true);
        // The link has no server here: its time-outs are not the voice's.
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& t) {
            // Tests compare the exact number of toasts, so the link's time-out text must not get
            // into the list.
            if (t.txt != cache::Config::localTimeoutText(rt->globals.GAME_LANG)) toasts.push_back(t.txt);
        });
        // Only a digest of this key may leave the game; the desktop recorder's test computes the
        // same MD5 and looks for it.
        rt->cache->user.key = "login-key-of-me";
        folder = dir.str() + "clips/";
        std::filesystem::create_directories(folder);
    }

    // A clip file as the voice cache would hold it after its download.
    cache::VoiceData clip(const std::string& name, double seconds, std::int64_t uin = kOther) {
        // The file holds 1600 samples at 16000 a second, a tenth of a second, whatever duration is
        // asked for. The slots in these tests therefore follow the duration field and not the
        // sound's real length.
        const std::string path = folder + name + ".amr";
        std::ofstream(path, std::ios::binary) << DesktopVoice::wavBytes(std::vector<std::int16_t>(1600, 100), 16000);
        cache::VoiceData v;
        v.uin = uin;
        v.duration = seconds;
        v.broadcasting = true;
        v.uuid = "http://" + rt->globals.HOST_NAME + "/voice/" + name + ".amr";
        v.file = path;
        return v;
    }
    // Matches by a part of the path, so the clip names within one test must not contain one
    // another, nor appear in the folder's path.
    int plays(const std::string& name) const {
        int n = 0;
        for (const auto& r : silent->records())
            if (r.kind == Kind::playEffect && r.file.find(name) != std::string::npos) ++n;
        return n;
    }
    // Stops of single effects and of all of them (a mute stops everything).
    int stops() const {
        int n = 0;
        for (const auto& r : silent->records())
            if (r.kind == Kind::stopEffect || r.kind == Kind::stopAll) ++n;
        return n;
    }
    // The speaking mark on a player's seat: the bubble holding the clip's seconds.
    std::shared_ptr<eng::Node> markOf(std::int64_t uin) const {
        // Finds the label that shows the seconds, then accepts its parent only if that carries the
        // voice tag. A player without a seat, a seat without the label and a parent with another
        // tag all give null, which the tests read as no mark.
        auto seat = view()->getUserWidgetByUin(uin);
        auto label = seat ? findNode(*seat->node(), "voiceSeconds") : nullptr;
        return label && label->getParent() && label->getParent()->getTag() == UserPlayTag::TAG_VOICE
                   ? label->getParent()->shared_from_this()
                   : nullptr;
    }
    std::string txt(const char* key) const { return rt->gameTxt->get(key).value_or(""); }
    // The mute flag is optional; one that was not set yet counts as audible.
    bool muted() const { return rt->musicPlayer->effect_mute.value_or(false); }
    std::vector<nlohmann::json> asked(const std::string& name) const { return hostNoticesNamed(name); }
    // Pressing and releasing are bus events, so the tests need no touch on the button itself.
    void press() { rt->zt.event.dispatch<ET::START_RECORD_AUDIO>(); }
    void release() { rt->zt.event.dispatch<ET::CHECK_STOP_RECORD_AUDIO>(); }

    eng::SilentAudioBackend* silent = nullptr;
    std::shared_ptr<VoicePlayController> voice;
    std::vector<std::string> toasts;
    std::string folder;
};

// A slot is the clip's length plus 1.1 s, and the sound starts 0.1 s into it. With two clips of 5
// s the first sounds at 0.1, the second is taken at 6.1 and sounds at 6.2, and its slot ends at
// 12.2. The mark appears with the slot and goes at 6, just before the next clip is taken.
TEST_F(VoicePlayTest, TwoClipsOfAnotherPlayerPlayOneAfterTheOtherWithTheSpeakingMark) {
    voice->addVoice(clip("first", 5));
    voice->addVoice(clip("second", 5));
    bool markSeen = false;
    Watch w;
    w.add("first sounds", [&] { return plays("first") > 0; });
    // The head points past the clip being played: it is 1 on an empty queue, so 3 means that the
    // second clip has been taken.
    w.add("second taken", [&] { return voice->voiceHead() == 3; });
    w.add("second sounds", [&] { return plays("second") > 0; });
    // The flag latches once the mark has been seen. The next probe depends on it, because having
    // no mark before the first one appears must not count as the mark going.
    w.add("mark", [&] { return (markSeen = markSeen || markOf(kOther) != nullptr); });
    w.add("mark gone", [&] { return markSeen && !markOf(kOther); });
    w.start();
    // Both slots are over after 12.2 s, so 14 s also leaves time for the queue to empty itself.
    w.run(14);
    EXPECT_NEAR(w.at("first sounds"), 0.1, 0.01) << w.report();
    EXPECT_NEAR(w.at("second taken"), 6.1, 0.01) << "the slot is the length and 1.1 s\n" << w.report();
    EXPECT_NEAR(w.at("second sounds"), 6.2, 0.01) << w.report();
    EXPECT_NEAR(w.at("mark"), 0, 0.01) << w.report();
    EXPECT_NEAR(w.at("mark gone"), 6, 0.01) << "the mark lasts the length and a second\n" << w.report();
    EXPECT_EQ(plays("first"), 1);
    EXPECT_EQ(plays("second"), 1);
    EXPECT_FALSE(voice->isPlayingVoice()) << "both slots are over";
    EXPECT_EQ(voice->voiceHead(), 1) << "the queue ran dry and was emptied";
}

// The tapped clip has a slot of 5.1 s and the waiting one 4.1 s. The 40 s at the end would also
// hold another slot of 21.1 s for the cut clip, so a second play of it could not be missed.
TEST_F(VoicePlayTest, AClipTappedInTheLogCutsTheOneSoundingAndPlaysAtOnce) {
    voice->addVoice(clip("long", 20));
    voice->addVoice(clip("waiting", 3));
    advance(2);
    ASSERT_EQ(plays("long"), 1);
    const int stopsBefore = stops();
    cache::VoiceData tapped = clip("tapped", 4);
    tapped.broadcasting = false;
    voice->playClip(tapped);
    EXPECT_EQ(stops(), stopsBefore + 1) << "the clip sounding is stopped";
    // Just over the 0.1 s that a clip needs before it sounds, so the tapped clip must have started
    // with no wait for a slot.
    advance(0.11);
    EXPECT_EQ(plays("tapped"), 1);
    EXPECT_EQ(plays("waiting"), 0) << "the tapped clip goes before the waiting one";
    advance(40);
    EXPECT_EQ(plays("waiting"), 1);
    EXPECT_EQ(plays("long"), 1) << "a cut clip is not played again";
}

TEST_F(VoicePlayTest, NothingOfTheTableSoundsOnceItsViewHasGone) {
    voice->addVoice(clip("sounding", 5));
    voice->addVoice(clip("next", 5));
    advance(1);
    ASSERT_EQ(plays("sounding"), 1);
    int marks = 0;
    // The listener is added after the first clip has raised its mark, so it counts only marks that
    // come once the view is going.
    rt->zt.event.on<ET::BROADCASTING_PLAYING_VOICE>([&](const PlayingVoiceArgs&) { ++marks; });
    const int stopsBefore = stops();
    controller()->removeView();
    EXPECT_EQ(stops(), stopsBefore + 1) << "the clip is cut with its table";
    voice->addVoice(clip("late", 2));
    // Long enough for the slots of the clip that was waiting and of the late one; had either
    // survived the removal it would have sounded by now.
    advance(30);
    EXPECT_EQ(plays("next"), 0);
    EXPECT_EQ(plays("late"), 0);
    EXPECT_EQ(marks, 0);
}

// One recording from the press to the upload's answer, with one clip cut by the press and another
// arriving meanwhile. The test plays the host, so it must give the start answer, write the
// recorded file and give the stop answer in that order.
TEST_F(VoicePlayTest, HoldingTheTalkButtonRecordsUploadsAndPlaysMyClipFirst) {
    voice->addVoice(clip("sounding", 5));
    advance(1);
    ASSERT_TRUE(markOf(kOther));
    press();
    EXPECT_TRUE(muted()) << "the table's sounds are muted while recording";
    EXPECT_FALSE(markOf(kOther)) << "every speaking mark goes";
    EXPECT_GE(stops(), 1) << "the clip sounding is stopped";
    // This clip enters the queue before my own exists, yet must play after it.
    voice->addVoice(clip("arrived", 2));
    ASSERT_EQ(platform->pendingStartRecords(), 1u);
    const auto start = asked("startRecordVoice");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["duration"], GameConstants::MAX_VOICE_RECORD_TIME);
    const std::string path = start[0]["filePath"];
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // the game chooses the file's path itself, inside its voice cache.
    EXPECT_EQ(path.rfind(rt->globals.DIRECTORY_VOICE_CACHE + "voice", 0), 0u) << path;

    platform->answerStartRecord({{"error", RC::SUCCESS}});
    auto overlay = voice->voiceView();
    ASSERT_TRUE(overlay->recordCard());
    EXPECT_TRUE(rt->globals.GAME_IS_UI_RECORDING_VOICE);
    EXPECT_TRUE(shows(overlay->recordCard()));
    EXPECT_FALSE(shows(overlay->cancelCard()));
    // A little over two seconds, so that the counter has certainly turned to 2 and has not yet
    // reached 3.
    advance(2.05);
    EXPECT_EQ(overlay->counter()->getString(), "2");
    // Moving to cancel swaps the cards and clears the recording flag, but it does not end the
    // recording: moving back shows the first card again.
    rt->zt.event.dispatch<ET::GAME_CHANGE_VOICE_TO_CANCEL>();
    EXPECT_FALSE(shows(overlay->recordCard()));
    EXPECT_TRUE(shows(overlay->cancelCard()));
    EXPECT_FALSE(rt->globals.GAME_IS_UI_RECORDING_VOICE);
    rt->zt.event.dispatch<ET::GAME_CHANGE_VOICE_TO_RECORD>();
    EXPECT_TRUE(shows(overlay->recordCard()));
    EXPECT_EQ(plays("arrived"), 0) << "clips that come while recording wait";

    release();
    EXPECT_FALSE(overlay->recordCard()) << "the overlay goes at the release";
    // The host's part is done by hand: 48000 samples at 16000 a second make the 3 s that the
    // answer reports. The file has to exist before the answer, since the answer leads to the
    // upload and to playing this path.
    std::ofstream(path, std::ios::binary) << DesktopVoice::wavBytes(std::vector<std::int16_t>(48000, 7), 16000);
    ASSERT_TRUE(platform->answerStopRecord({{"error", RC::SUCCESS}, {"recordPath", path}, {"duration", 3}}));
    EXPECT_FALSE(muted());

    const auto uploads = asked("uploadFile");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& up = uploads[0];
    EXPECT_EQ(up["ext"], "amr");
    EXPECT_EQ(up["name"], "file");
    EXPECT_EQ(up["path"], path);
    EXPECT_EQ(up["url"], "http://" + rt->globals.HOST_NAME + "/upload/chat_voice");
    // The duration and the uin go to the host as strings, although the answer gave the duration as
    // a number.
    EXPECT_EQ(up["duration"], "3");
    EXPECT_EQ(up["uin"], std::to_string(kRigUin));
    const std::string fileName = up["fileName"];
    EXPECT_EQ(fileName.rfind("voice" + std::to_string(kRigUin), 0), 0u) << fileName;
    EXPECT_TRUE(fileName.ends_with(".amr")) << fileName;
    EXPECT_FALSE(up.contains("key")) << "the credential is not written to the host's record";

    // My clip is recognised in the audio records by the bare file name, as plays looks for a part
    // of the path.
    const std::string myFile = std::filesystem::path(path).filename().string();
    Watch w;
    w.add("mine sounds", [&] { return plays(myFile) > 0; });
    w.add("arrived sounds", [&] { return plays("arrived") > 0; });
    w.start();
    w.run(12);
    // The upload has not been answered yet at this point, so my own clip does not wait for the
    // server to take it.
    EXPECT_NEAR(w.at("mine sounds"), 0.6, 0.01) << "0.5 s hold, then the 0.1 s start\n" << w.report();
    EXPECT_GT(w.at("arrived sounds"), w.at("mine sounds")) << w.report();

    // The upload is refused only after the clip has played. The toast takes the configured text
    // for the code and falls back to the general failure text if there is none.
    platform->answerUpload(1141);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), rt->cache->Config.getErrorMsg(1141).value_or(txt("voice_error_tips300")));
}

// The desktop's own recorder (its fixture clip, as on a machine without a microphone) and its
// upload to the test server's endpoint, the credential checked there and written nowhere else.
TEST_F(VoicePlayTest, TheDesktopRecorderUploadsToTheServersEndpointWithTheKeysMd5) {
    std::vector<std::string> logLines;
    // The sink is set before anything is recorded, so the lines of the whole upload are there to
    // be searched for the digest.
    rt->zt.log.setSink([&](const std::string& line) { logLines.push_back(line); });
    std::vector<testserver::VoiceHttp::Upload> received;
    testserver::VoiceHttp::Options o;
    o.folder = dir.str() + "server-clips";
    // Each request is kept before its key is judged, so the list also holds refused uploads. A
    // return of 0 takes the upload; only taken ones should show in the server's own count, which
    // is why both are checked below.
    o.check = [&](const testserver::VoiceHttp::Upload& up) {
        received.push_back(up);
        return up.key == md5Hex("login-key-of-me") ? 0 : testserver::VoiceHttp::BAD_CREDENTIAL;
    };
    testserver::VoiceHttp server(o);
    ASSERT_TRUE(server.listen());
    // The port is known only once the server listens, and the upload's address is built from this
    // name, so it must be set after listen and before the recording ends.
    rt->globals.HOST_NAME = "127.0.0.1:" + std::to_string(server.port());
    const std::string tone = dir.str() + "tone.wav";
    // One second of sound: 16000 samples at 16000 a second.
    std::ofstream(tone, std::ios::binary) << DesktopVoice::wavBytes(std::vector<std::int16_t>(16000, 900), 16000);
    platform->settings()["voiceClip"] = tone;
    platform->settings()["voiceFixture"] = true;
    // Here the platform answers by itself, so the press alone starts the recorder.
    platform->holdVoiceAnswers(false);

    press();
    advance(0.05);
    ASSERT_TRUE(voice->voiceView()->recordCard()) << "the recorder answered the start";
    EXPECT_TRUE(platform->voice().usingFixture());
    // Together with the 0.05 s above the button is held for 2.55 s, which the upload must report
    // as 2.
    advance(2.5);
    release();
    // The sockets run in real time while the game runs on the manual clock, so the limit uses the
    // real clock. Each turn moves the game by one frame and lets the server work; without the poll
    // the server would not get to the request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.uploads() == 0 && received.empty() && std::chrono::steady_clock::now() < deadline) {
        advance(1.0 / 60);
        server.poll();
    }
    // Thirty more frames carry the server's answer back to the game, so that a failure toast would
    // have had time to appear.
    for (int i = 0; i < 30; ++i) {
        advance(1.0 / 60);
        server.poll();
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].uin, kRigUin);
    EXPECT_EQ(received[0].duration, 2) << "whole seconds of what was held";
    // The bytes that arrive are still a wave file, although the game names its recordings .amr.
    EXPECT_EQ(received[0].bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(server.uploads(), 1u);
    EXPECT_TRUE(toasts.empty()) << "a taken upload shows nothing: " << (toasts.empty() ? "" : toasts[0]);
    // The digest must reach the server and appear nowhere else: the log lines, the notices kept in
    // memory and the file they are written to are each searched for it.
    const std::string key = md5Hex("login-key-of-me");
    for (const auto& line : logLines) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const auto& n : platform->notices()) EXPECT_EQ(n.args.dump().find(key), std::string::npos) << n.name;
    std::ifstream notices(platform->noticesFile());
    const std::string written((std::istreambuf_iterator<char>(notices)), {});
    EXPECT_EQ(written.find(key), std::string::npos);
}

TEST_F(VoicePlayTest, AStartTheHostNeverAnswersFailsAndLeavesTheTableAudible) {
    press();
    EXPECT_TRUE(muted());
    voice->addVoice(clip("waiting", 2));
    // The clock stops 0.1 s before the limit and then 0.1 s after it, so the wait can end neither
    // early nor much too late.
    advance(VoicePlayController::kStartAnswerWait - 0.1);
    EXPECT_TRUE(muted()) << "still waiting for the host";
    advance(0.2);
    EXPECT_FALSE(muted()) << "one press never mutes the table for good";
    EXPECT_FALSE(voice->isRecordingVoice());
    EXPECT_FALSE(voice->startVoiceCallBacking());
    ASSERT_EQ(toasts.size(), 1u) << toasts.back();
    EXPECT_EQ(toasts[0], txt("voice_error_tips106"));
    EXPECT_EQ(asked("cancelRecordVoice").size(), 1u) << "the host is told to drop a start it may still make";
    // Enough for the 0.1 s start of the clip that was held back, which shows that the queue was
    // released when the start failed.
    advance(0.2);
    EXPECT_EQ(plays("waiting"), 1) << "playback goes on";

    // The late answer changes nothing but another cancel; the next press asks again.
    platform->answerStartRecord({{"error", RC::SUCCESS}});
    EXPECT_FALSE(voice->voiceView()->recordCard());
    EXPECT_EQ(asked("cancelRecordVoice").size(), 2u);
    // This asks the host again only if the failed start was fully cleared; a press while a start
    // is still pending is ignored.
    press();
    EXPECT_EQ(asked("startRecordVoice").size(), 2u);
}

TEST_F(VoicePlayTest, AStopTheHostNeverAnswersFailsAndLeavesTheTableAudible) {
    press();
    platform->answerStartRecord({{"error", RC::SUCCESS}});
    release();
    // The wait for the stop begins at the release, not at the press, so the limit is measured from
    // here.
    advance(VoicePlayController::kStopAnswerWait - 0.1);
    EXPECT_TRUE(muted());
    advance(0.2);
    EXPECT_FALSE(muted());
    EXPECT_FALSE(voice->isRecordingVoice());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], txt("voice_error_tips300"));
    const std::string path = asked("startRecordVoice").at(0)["filePath"];
    // The answer is a complete success of 3 s, which would be uploaded in time. Only its lateness
    // makes the controller ignore it.
    platform->answerStopRecord({{"error", RC::SUCCESS}, {"recordPath", path}, {"duration", 3}});
    EXPECT_TRUE(asked("uploadFile").empty()) << "a late answer is dropped";
}

// A release that comes before the host has started cannot be sent on, since the host has nothing
// to stop. It is remembered and carried out as soon as the start is answered, so the overlay must
// not stay up either.
TEST_F(VoicePlayTest, AReleaseBeforeTheStartAnswerStopsTheRecordingWhenItComes) {
    press();
    press();
    EXPECT_EQ(asked("startRecordVoice").size(), 1u) << "a second press while starting is ignored";
    release();
    EXPECT_TRUE(asked("stopRecordVoice").empty()) << "nothing to stop before the answer";
    platform->answerStartRecord({{"error", RC::SUCCESS}});
    EXPECT_EQ(asked("stopRecordVoice").size(), 1u) << "the kept release stops it at once";
    EXPECT_FALSE(voice->voiceView()->recordCard());
    EXPECT_FALSE(rt->globals.GAME_IS_UI_RECORDING_VOICE);
    // A tap is shorter than a second: dropped without a word.
    platform->answerStopRecord({{"error", RC::SUCCESS}, {"recordPath", folder + "x"}, {"duration", 0.4}});
    EXPECT_TRUE(asked("uploadFile").empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(muted());
    EXPECT_FALSE(voice->isRecordingVoice());
}

TEST_F(VoicePlayTest, TheHostsRecordingCodesBecomeTheTablesToasts) {
    struct Case {
        // The same code can mean different things at the two moments: NO_AUDIO_AUTH is silent at
        // the start but gives the general failure at the stop. An unknown code such as -1 gives
        // the general failure at both.
        int code;
        bool atStart;
        const char* toast;  // none: no toast
    } cases[] = {
        {RC::SHORT, true, "voice_error_tips100"},
        {RC::BUSY, true, "voice_error_tips104"},
        {RC::NO_MIKE_AUTH, true, "voice_error_tips103"},
        {RC::INIT_AUDIO_FAIL, true, "voice_error_tips106"},
        {RC::NO_VIOCE_FILE, true, "voice_error_tips105"},
        {RC::NO_AUDIO_AUTH, true, nullptr},
        {-1, true, "voice_error_tips300"},
        {RC::NO_AUDIO_AUTH, false, "voice_error_tips300"},
        {RC::SHORT, false, "voice_error_tips100"},
        {-1, false, "voice_error_tips300"},
    };
    for (const auto& c : cases) {
        // All rows run in one fixture, one after the other. The toasts are cleared by hand, but
        // the recording state must have been cleared by the controller, or the next press would be
        // ignored and its row would fail.
        toasts.clear();
        press();
        if (c.atStart) {
            platform->answerStartRecord({{"error", c.code}});
        } else {
            platform->answerStartRecord({{"error", RC::SUCCESS}});
            release();
            // The answer goes in as JSON text here and as an object at the start, so both forms
            // have to be understood.
            platform->answerStopRecord(nlohmann::json{{"error", c.code}}.dump());  // as Android sends it
        }
        const std::string label = std::to_string(c.code) + (c.atStart ? " at start" : " at stop");
        if (c.toast) {
            ASSERT_EQ(toasts.size(), 1u) << label;
            EXPECT_EQ(toasts[0], txt(c.toast)) << label;
        } else {
            EXPECT_TRUE(toasts.empty()) << label;
        }
        EXPECT_FALSE(muted()) << label;
        EXPECT_FALSE(voice->isRecordingVoice()) << label;
        EXPECT_FALSE(voice->voiceView()->recordCard()) << label;
    }
    EXPECT_TRUE(asked("uploadFile").empty());
}

// The clock does not move between the three recordings, so a name built from the time alone would
// repeat. The set drops equal paths, and three left over means that all differ.
TEST_F(VoicePlayTest, RecordingsInOneSecondGetDistinctFiles) {
    for (int i = 0; i < 3; ++i) {
        press();
        platform->answerStartRecord({{"error", RC::SUCCESS}});
        // A cancel must also end the recording completely, otherwise the next turn's press would
        // not ask the host again.
        rt->zt.event.dispatch<ET::CANCEL_RECORD_AUDIO>();
    }
    const auto starts = asked("startRecordVoice");
    ASSERT_EQ(starts.size(), 3u);
    std::set<std::string> paths;
    for (const auto& s : starts) paths.insert(s["filePath"].get<std::string>());
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_TRUE(asked("uploadFile").empty()) << "a cancel sends nothing";
}

TEST_F(VoicePlayTest, TheTalkButtonFollowsMySeat) {
    auto talk = findNode(*view(), "btn_chat_audio");
    ASSERT_TRUE(talk);
    EXPECT_TRUE(shows(talk)) << dump();
    standPush(kRigUin, {{kOther, 1, "ann"}, {1002, 2, "bob"}});
    EXPECT_FALSE(shows(talk)) << "a watcher has no talk button";
    sitPush(kRigUin, {{kRigUin, 3, "me"}, {kOther, 1, "ann"}, {1002, 2, "bob"}});
    EXPECT_TRUE(shows(talk)) << "it comes back with my seat, not only with the next table";
}

TEST_F(VoicePlayTest, WithChatVoiceOffNoClipOfAnotherPlayerPlays) {
    rt->musicPlayer->setEffectsEnabledChat(MusicPlayer::Sound::Off);
    voice->addVoice(clip("muted", 2));
    // The clip's slot would be 3.1 s, so after 5 s it has been left out and is not merely late.
    advance(5);
    EXPECT_EQ(plays("muted"), 0);
}

TEST_F(VoicePlayTest, AClipThatCannotBeConvertedKeepsASilentSlot) {
    cache::VoiceData broken = clip("broken", 2);
    // Truncating drops the good wave that clip wrote. What is left begins like an AMR file but has
    // nothing in it that can be turned into sound.
    std::ofstream(*broken.file, std::ios::binary | std::ios::trunc) << "#!AMR\n not a wave";
    voice->addVoice(broken);
    voice->addVoice(clip("after", 2));
    EXPECT_TRUE(markOf(kOther)) << "the speaking mark shows all the same";
    // The broken clip of 2 s keeps its slot of 3.1 s. At 3.05 the next one has not been taken; it
    // sounds at 3.2, before the second check at 3.25.
    advance(3.05);
    EXPECT_EQ(plays("broken"), 0);
    EXPECT_EQ(plays("after"), 0) << "the slot is kept";
    advance(0.2);
    EXPECT_EQ(plays("after"), 1);
}

}  // namespace
}  // namespace rarov::test
