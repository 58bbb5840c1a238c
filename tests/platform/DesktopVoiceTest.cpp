// The desktop host's recorder on the manual clock: the fixture clip recorded for as long as the
// button is held, the answers a frame after the asks, the refusals (busy, nothing to record, too
// short), the conversion that takes only its own WAV clips, and the WAV reader's refusals of
// files that are not such clips (a downloaded clip is outside input).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "eng/Director.h"
#include "platform/windows/DesktopVoice.h"
#include "support/TestRuntime.h"

namespace rarov::test {
namespace {

namespace RC = HOST_RECORD_VOICE_CODE;

class DesktopVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine(dir);
        tone = dir.str() + "tone.wav";
        // 8000 samples at 16000 per second make half a second of sound. Each sample is 1234, so
        // any part of a looped recording can be recognised. The temporary stream closes at the end
        // of the statement, so the file is complete before a test opens it.
        std::ofstream(tone, std::ios::binary) << DesktopVoice::wavBytes(std::vector<std::int16_t>(8000, 1234), 16000);
    }
    // With fixtureOnly set the clip is the only source of sound. The refusals test sets it without
    // a clip and gets INIT_AUDIO_FAIL.
    DesktopVoice::Settings fixtureOnly() const {
        DesktopVoice::Settings s;
        s.fixture = tone;
        s.fixtureOnly = true;
        return s;
    }
    static void advance(double seconds) { eng::Director::getInstance()->advance(seconds); }
    // The one answer of an ask, after the frame it comes in.
    static HostCallback into(std::optional<nlohmann::json>& answer) {
        // The callback keeps a reference, so the optional has to live until the frame in which the
        // answer comes.
        return [&answer](const nlohmann::json& a) { answer = a; };
    }

    TempDir dir;
    std::string tone;
};

TEST_F(DesktopVoiceTest, TheFixtureIsRecordedForAsLongAsTheButtonIsHeld) {
    DesktopVoice voice(fixtureOnly());
    std::optional<nlohmann::json> started, stopped;
    const std::string path = dir.str() + "voice1700000000";
    voice.start(path, 60, into(started));
    EXPECT_FALSE(started) << "the host answers later, as a phone's would";
    advance(1.0 / 60);
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)["error"], RC::SUCCESS);
    EXPECT_TRUE(voice.usingFixture());

    advance(2.5);
    voice.stop(into(stopped));
    // The stop is answered on the next frame too, not by the call itself.
    advance(1.0 / 60);
    ASSERT_TRUE(stopped);
    EXPECT_EQ((*stopped)["error"], RC::SUCCESS);
    EXPECT_EQ((*stopped)["recordPath"], path);
    EXPECT_EQ((*stopped)["duration"], 2) << "whole seconds";
    int rate = 0;
    const auto samples = DesktopVoice::readWav(path, &rate);
    ASSERT_TRUE(samples);
    EXPECT_EQ(rate, 16000);
    // 2.5 seconds are 40000 samples. The tolerance is 16000 / 30, about 533 samples or two frames
    // of 1/60 second, because recording starts and ends on frames.
    EXPECT_NEAR(static_cast<double>(samples->size()), 2.5 * 16000, 16000 / 30.0) << "the half-second tone looped";
    // Index 9000 lies past the 8000 samples of the clip, so this sample can come only from a
    // second pass through it.
    EXPECT_EQ(samples->at(9000), 1234);
    EXPECT_FALSE(voice.recording());

    EXPECT_TRUE(voice.convert(path, path)) << "its own clip plays as it is";
    EXPECT_TRUE(voice.convert(path, path + ".wav"));
    EXPECT_TRUE(std::filesystem::exists(path + ".wav"));
}

TEST_F(DesktopVoiceTest, RefusalsAreAnsweredWithTheHostsCodes) {
    std::optional<nlohmann::json> a, b, c, d;
    {
        DesktopVoice::Settings none;
        none.fixtureOnly = true;  // and no clip
        DesktopVoice voice(none);
        // Both asks are made before the clock moves, and the one frame below answers both.
        voice.start(dir.str() + "v", 60, into(a));
        voice.stop(into(b));
        advance(1.0 / 60);
        EXPECT_EQ((*a)["error"], RC::INIT_AUDIO_FAIL) << "nothing to record from";
        EXPECT_EQ((*b)["error"], RC::NO_VIOCE_FILE) << "no recording to stop";
    }
    DesktopVoice voice(fixtureOnly());
    voice.start(dir.str() + "short", 60, into(a));
    // The second start is refused while the first recording goes on undisturbed, as the stop below
    // shows by answering for it.
    voice.start(dir.str() + "again", 60, into(c));
    advance(0.5);
    voice.stop(into(d));
    advance(1.0 / 60);
    EXPECT_EQ((*c)["error"], RC::BUSY);
    EXPECT_EQ((*d)["error"], RC::SHORT) << "under a second";
    // A recording refused as too short leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "short"));

    // The limit is 2 seconds and 5 go by. The stop after the limit still gets a normal answer,
    // with the duration held at 2.
    voice.start(dir.str() + "long", 2, into(a));
    advance(5);
    voice.stop(into(d));
    advance(1.0 / 60);
    EXPECT_EQ((*d)["duration"], 2) << "no longer than asked";
}

TEST_F(DesktopVoiceTest, OnlyPcmWaveFilesAreReadOrConverted) {
    const std::string good = DesktopVoice::wavBytes({1, -2, 3, -4}, 8000);
    // Overwrites bytes of a good clip in place without changing its length, so each case has
    // exactly one wrong header field.
    auto with = [&](std::size_t at, const std::string& bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    std::string stereo = good;
    // Only the channel count changes, so the same four samples now read as two stereo frames. The
    // length is given because the text contains a zero byte.
    stereo.replace(22, 2, std::string("\x02\x00", 2));
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"a clip of its own", good, true},
        {"an AMR clip", "#!AMR\n\x3c\x55\x00", false},
        {"empty", "", false},
        {"cut in its header", good.substr(0, 30), false},
        {"a data chunk longer than the file", with(40, std::string("\xff\xff\xff\x7f", 4)), false},
        {"not PCM", with(20, std::string("\x11\x00", 2)), false},
        {"8-bit", with(34, std::string("\x08\x00", 2)), false},
        {"stereo, mixed down", stereo, true},
    };
    DesktopVoice voice(fixtureOnly());
    for (const auto& c : cases) {
        const std::string path = dir.str() + "case.amr";
        // Each case reuses the same path, so the file is truncated to leave nothing of the
        // previous one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(DesktopVoice::readWav(path).has_value(), c.read) << c.name;
        // convert has to accept exactly what readWav accepts, also when source and target are the
        // same file.
        EXPECT_EQ(voice.convert(path, path), c.read) << c.name;
    }
    const std::string path = dir.str() + "stereo.amr";
    std::ofstream(path, std::ios::binary) << stereo;
    EXPECT_EQ(DesktopVoice::readWav(path)->size(), 2u) << "two frames of two samples";
    EXPECT_FALSE(voice.convert("", path));
    EXPECT_FALSE(voice.convert(dir.str() + "missing.amr", path));
}

}  // namespace
}  // namespace rarov::test
