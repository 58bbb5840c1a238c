/*
 * Checks the audio engine at two levels. The first tests run it over a silent backend that records
 * the calls it receives, so they can compare exact ids, order, volumes and load counts without any
 * sound. The later ones open SDL_mixer on SDL's dummy driver and look at real channels, which
 * takes real time and therefore needs sleeps and polling. In both, the engine owns the backend and
 * the fixture keeps a plain pointer to it for inspection. Effects that end by themselves stay
 * known to the engine until update() is called, and many tests turn on that.
 */
#include "eng/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using eng::AudioEngine;
using eng::MixerAudioBackend;
using eng::SilentAudioBackend;
using Kind = SilentAudioBackend::Kind;
using Record = SilentAudioBackend::Record;

// A directory of its own for each object, removed with everything in it when the object goes, so
// tests cannot see each other's files.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        std::error_code ec;
        // create_directory returns false for a name that already exists, so another number is
        // drawn until the directory is newly made by this object.
        do {
            _path = fs::temp_directory_path() / ("eng-audio-" + std::to_string(rd()));
        } while (!fs::create_directory(_path, ec));
    }
    ~TempDir() {
        // The overload with an error code does not throw, so a failed removal cannot escape from
        // the destructor.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path p = _path / name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when its path is returned. Empty bytes give an empty file.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // Only builds the path. A test can later create the file under the same name with write().
    std::string missing(const std::string& name) const { return (_path / name).string(); }
    // The directory itself, passed as a sound file that exists but cannot be read as one.
    std::string root() const { return _path.string(); }

private:
    fs::path _path;
};

// Mono PCM16 sine.
std::vector<std::uint8_t> sineWav(double seconds, int rate = 22050, double hz = 440.0) {
    // The fraction is cut off: 0.05 s at 22050 Hz is 1102.5, so 1102 samples and 2204 data bytes.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> out;
    // WAV numbers are little-endian. Shifting the low byte out first gives that order whatever the
    // byte order of the host.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const std::uint32_t dataBytes = samples * 2;
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples. For 2204 data bytes it is 2240.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: the rate times one channel of two bytes, 44100 for 22050 Hz. The next two
    // fields are the bytes per sample frame and the bits per sample, and must agree with it.
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Half amplitude keeps the scaled value within about 16383 either way, well inside 16
        // bits.
        const double s = 0.5 * std::sin(2.0 * std::numbers::pi * hz * i / rate);
        // The cast goes through the signed type because turning a negative double straight into an
        // unsigned one is undefined. -16383 becomes 49153, its two's complement pattern.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)));
    }
    return out;
}

// 0.1 s of 440 Hz, mono 8 kHz Ogg Vorbis, made with libvorbisenc.
const char* const kToneOggHex =
    "4f6767530002000000000000000001000000000000000418cd23011e01766f726269730000000001401f000000000000401f00000000000099014f67"
    "67530000000000000000000001000000010000006ccb55d80a44ffffffffffffffff9003766f7262697334000000586970682e4f7267206c6962566f"
    "72626973204920323032303037303420285265647563696e6720456e7669726f6e6d656e7429000000000105766f726269730f42435601000001000c"
    "5214212519534a630895525229051d63505b471d63d4394621641053884919a57b4f2a95584ac811525829451d534c534995529629451d6314534821"
    "53d63165a173144b864909256c4dae74164be899639631461d63ce5a4a9d63d631451d63525249a173183a662564143a46c5e8627c303a95a24228be"
    "c7de52e92d858a5b8abdd71a53eb2d84184b69c1086173edb5d5dc4a6ac518638c31c6c5e2532882d09055000001000040040142435601000a0000c2"
    "500c455180d0905500400600800014457114c7711c479224cb024243560100400000020000288ee12892234992645996655996a67996a8b9aa2ffbae"
    "2eebaeedeaba0e8486ac04008000001846a1754c2a831043ca43841463d033a310430c4cc61c634e34a40c328833c59032885b2c2ea81004a1212b02"
    "80280000c018c418620c39e7a4645222e798944e4a039da3d451ca2895144b8c19a5125b893182ce51ea286594428ca5c58c5289b1c4540000408003"
    "004080855068c88a00200a00803006298594428c29e614738831e51c830c31c62064ce29e818934e4ae59c93ce49891863ce310795734e4ae7a472d0"
    "49c9a413000010e00000106021141ab22200881300304892a6599a268a96a689a2678aaaea89a2aa5a9e679a9e69aaaa679aaa6aaaaaeb9aaaeaca96"
    "e799a6679aaaea99a6aa8aa6eabaa6aabaaea7aab66cbaaa2e9bae6adbaeecfab66bbbbeeea9aa6c9baa2beba6eacabaeacab6eebab6ed4b9ea7aaa2"
    "aabaae67aaaeabbaae6eabae6bdb9a6acaaea9bab26dbaae2dbbb26cebae2cebba66aaae6cbaaa2d9bae2cebaeecdab62acbba2fbaae6eabb2acfbaa"
    "2cfbbe6cebbaeedabaf08bae6bebaa2cebbe2acbbe31dbb6f0cbba2e1c9327aaaaa7aaaeeb99aaebaaae6bdbaaebdabaa69aae6cbaae2d9baa2bdbaa"
    "2cebb62bcbb6ae99aa2c9bae2bdba6ebcab22acbbeefcab26e8baeebeba62cebba2acbc2eeeaba31ccb6adfba2ebeaba2acbbaafcab2aebbbaeefbb2"
    "6e0bbba6aaba6ecab2af9bb2acfbb6ae0bcbacdbba31baaeefabb22dfcaa2c0bbfaefbc232eb3e63745d5f576d591856d9f67dddf79563d67561596d"
    "5bf95d5b67bcbe6e0cbb6efccaad0bcbb2dab6b1ccbaad2cafaf1bc32eec7c5bf8959aaadab6e9baba6ecab2afcbba2eb475dd5746d7f57dd5b67d5f"
    "9565dfb7855f691bc3b08caeabfbaa2cebc26bcbca2febbab0ecc22f2cab6d2bbfabebca30dbbab0dcbeb02cbfee0bcbaadbbeefeabad2b57565b97d"
    "9fb12bb7f10b0000187000000830a10c141ab222008813004010720e2906a1620a4208a1a410422a15635232e6a464ce4929a594144a49ad624c4ae6"
    "9c94cc3129a194964a29a984525a2aa5c4144a692da5d6624aa9c5504a6ba5a4d64a49ada594624cadc518312625734e4ae69c9492526b2595d632e7"
    "28650e4aea20a4944a2aada4d462e69ca40e3a2b1d84d44a2a319594620ba9c4564a6aada414632b31d5d45a8e21a5184b4ab195945a6d31d5d65aab"
    "35624c4ae69c94cc392a25a5d64a2aad65ce49ea20b4d43928a9a4d4622a29c5ca39491d849432c8a894945a2ba9c4125289adb4146329a9c5d462ae"
    "29c51643492d96945a2ca9c4d6628cb5b5545327a5c592528c2595185bacb9b6d66a0ca5c4564a8bb1a4945b6b31d716638ea1a4164b2bb195945a6c"
    "b5e5d85acb35b554634aadd616638d31e5946bad3da7d6624d31d5da5aacb9d5965bccb5e74e4a6ba594164b4a31b6d6628d31e61c4a69ada4145b29"
    "29c6d65aadadc55c4329b195d25a2ca9c4d862acb5c556636aadc6165bada5b55a6badbdc6565b2eadd5dc62ac3db5946bacb5e658536d0500000c38"
    "0000049850060a0d59090044010000c630c618844629c79c93d228e59c73522ae720849052e61c841052ca9c83504a4b9973104a49299492526aad85"
    "52526aadb50200000a1c0000026cd094581ca0d0909500402a0080c171344d1455d5757d5fb12c515455d7956de3572c4d145555766d5bf835515455"
    "d7b56ddb167e4d1455557665d9b685a2aabab26ddbb26e0bc3a8aaae6bdbb26deba8aeabdbbaaddbba2f545d59966d5bb7751dd7b675ddf6755df819"
    "b36debb66eebbef0230c47dff821e4e3fb74420800004f7000002ab061758493a2b1c0424356020019000080314a198518334831a618634c31c69800"
    "0080010700800013ca40a1212b0280280000c039e79c73ce39e79c73ce39e79c73ce39e79c738e31c618638c31c618638c31c618638c31c618638c31"
    "c618638c31c618634c00c04e8403c04e84855068c84a00201c00004008212929a594524a1153ce414929a59452aa14838c4a4a29a59452a414759452"
    "4a29a59422a5a0a492524a29a594494929a594524a29a58c3a4a29a594524a29a594524a29a594524a29a594524a29a594524a29a594524a29a59452"
    "4a29a594524a29a594524a29a594524a29a594524a29a594524a29a594524a29a5544a29a594524a29a594524a29a5140060f2e000009560e30c2b49"
    "6785a3c18586ac040072030000851883104269ada454524a2555ce41282594944a4a29959452aa9883104a2aa9a592524a29b5d24128a194504a2925"
    "94524a282584104a09a19454422ba984524a07a184124229a184544a292594ce412821850e4249a594d442481d745452292195524a2925a5943a08a1"
    "9492524b2d95525a4aa974125229a995d4526aa9b5925209a1a4564a4925a5d25a4925b5124a4925a594524b2985545249258492522a25b5965a4aa9"
    "b5d65248a99594524aa9a5d4524a25a5904a4aa99492526a259594526a2195944a4929a4d44a29a5a4544249a9a5525a4a2db5944a49a9b4545249a5"
    "94944a4929a5524a4b29a5124a4aa9a5945a49298592524a299592524b25b5544a0a25a5945249a9b494524b29959252010040070e00000146545a88"
    "9d665c79048e28649880020000400040800920304050300a418030020100000000c000001f000047011011d19cc1014282c2024383c3030000000000"
    "000000000000804f67675300042003000000000000010000000200000069ea6cf005120f0d110db69d99755102007d561a0020aba33aa27607ba9f99"
    "73a71200e8960200004c2300ba9f996d5502004a010000a205b2d55078ad0400eab20300e2e8c8ea1d008e8f551da59b0600405e7f4e03";

// Turns each pair of hex digits into one byte, so "ff" gives 255. The loop condition needs two
// digits, so an odd one at the end would be dropped.
std::vector<std::uint8_t> toneOgg() {
    std::vector<std::uint8_t> out;
    const std::string hex = kToneOggHex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Polls cond every 5 ms and returns false once the timeout has passed. cond is tested before the
// clock, so one that already holds returns without sleeping, and it may do work of its own on each
// call, as waitForEnd() does.
template <class Cond>
bool waitUntil(Cond cond, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sets SDL_AUDIODRIVER for one scope and puts the old value back.
class AudioDriverEnv {
public:
    explicit AudioDriverEnv(const char* value) {
        // The value is copied because the pointer may not survive the SDL_setenv that follows. An
        // empty optional means the variable was not set at all.
        if (const char* old = SDL_getenv("SDL_AUDIODRIVER")) _old = old;
        SDL_setenv("SDL_AUDIODRIVER", value, 1);
    }
    ~AudioDriverEnv() {
        // A variable that was unset has to be removed again, since setting it to an empty string
        // would not restore the earlier state.
        if (_old)
            SDL_setenv("SDL_AUDIODRIVER", _old->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> _old;
};

// ---------------------------------------------------------------------------------------------
// Engine logic over the silent backend

class AudioEngineTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the backend moves into the engine, and stays valid as long
    // as the engine lives. The silent backend accepts files without content, so empty ones will
    // do.
    AudioEngineTest() {
        auto backend = std::make_unique<SilentAudioBackend>();
        rec = backend.get();
        engine = std::make_unique<AudioEngine>(std::move(backend));
        a = dir.write("a.wav", {});
        b = dir.write("b.wav", {});
        music = dir.write("theme.ogg", {});
    }

    // Returns copies in call order, so the result outlives a later clearRecords().
    std::vector<Record> recordsOf(Kind kind) const {
        std::vector<Record> out;
        for (const auto& r : rec->records())
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    // Order is kept here too, which lets tests check in which sequence the engine reached several
    // effects.
    std::vector<int> idsOf(Kind kind) const {
        std::vector<int> out;
        for (const auto& r : recordsOf(kind)) out.push_back(r.id);
        return out;
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& r : rec->records()) out.push_back(r.kind);
        return out;
    }

    TempDir dir;
    // Not owned: the engine holds the backend.
    SilentAudioBackend* rec = nullptr;
    std::unique_ptr<AudioEngine> engine;
    std::string a, b, music;
};

TEST_F(AudioEngineTest, PlayGivesIncreasingIdsAndPassesFileLoopAndVolume) {
    const int first = engine->playEffect(a);
    const int second = engine->playEffect(b, true);
    // Set between the plays to show that a play carries the volume of its moment: the first two
    // are recorded at 1.0 and the third at 0.25.
    engine->setEffectsVolume(0.25f);
    const int third = engine->playEffect(a);

    EXPECT_GT(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    const auto plays = recordsOf(Kind::playEffect);
    // An assert, because the loop below uses the size of plays to index expected.
    ASSERT_EQ(plays.size(), 3u);
    const struct {
        int id;
        std::string file;
        bool loop;
        float volume;
    } expected[] = {{first, a, false, 1.0f}, {second, b, true, 1.0f}, {third, a, false, 0.25f}};
    for (std::size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plays[i].id, expected[i].id);
        EXPECT_EQ(plays[i].file, expected[i].file);
        EXPECT_EQ(plays[i].loop, expected[i].loop);
        EXPECT_FLOAT_EQ(plays[i].volume, expected[i].volume);
    }
    for (int id : {first, second, third}) EXPECT_TRUE(engine->isEffectPlaying(id));
}

TEST_F(AudioEngineTest, UnplayableFileGivesMinusOneAndIsRetriedLater) {
    const std::string late = dir.missing("late.wav");
    EXPECT_EQ(engine->playEffect(late), -1);
    EXPECT_EQ(engine->playEffect(""), -1);
    EXPECT_FALSE(engine->preloadEffect(late));
    EXPECT_TRUE(recordsOf(Kind::playEffect).empty());

    // A failed load must not be cached as loaded, nor as failed.
    dir.write("late.wav", {});
    const int id = engine->playEffect(late);
    EXPECT_GT(id, 0);
    // The failed attempts before are not counted, so 1 means that this play really loaded the
    // file.
    EXPECT_EQ(rec->loadCount(late), 1);
}

TEST_F(AudioEngineTest, StopTargetsOnlyThatIdAndIgnoresUnknownOnes) {
    // x and y play the same file, so a stop that went by file instead of by id would show.
    const int x = engine->playEffect(a);
    const int y = engine->playEffect(a);
    const int z = engine->playEffect(b);

    engine->stopEffect(y);
    EXPECT_EQ(idsOf(Kind::stopEffect), std::vector<int>{y});
    EXPECT_TRUE(engine->isEffectPlaying(x));
    EXPECT_FALSE(engine->isEffectPlaying(y));
    EXPECT_TRUE(engine->isEffectPlaying(z));

    rec->clearRecords();
    // y has already been stopped, -1 is what a failed play returns, and z + 100 was never handed
    // out.
    for (int id : {y, -1, 0, z + 100}) engine->stopEffect(id);
    for (int id : {y, -1, z + 100}) {
        engine->pauseEffect(id);
        engine->resumeEffect(id);
    }
    // The engine drops unknown ids itself, so the backend sees no call for them.
    EXPECT_TRUE(rec->records().empty());
}

TEST_F(AudioEngineTest, PauseAndResumeReachEachEffectOnce) {
    const int x = engine->playEffect(a);
    const int y = engine->playEffect(a);
    const int z = engine->playEffect(b);

    engine->pauseEffect(y);
    engine->pauseEffect(y);
    EXPECT_EQ(idsOf(Kind::pause), std::vector<int>{y});

    // y is already paused, so only the others are paused now, in play order.
    engine->pauseAllEffects();
    EXPECT_EQ(idsOf(Kind::pause), (std::vector<int>{y, x, z}));
    // A paused effect still counts as playing, because it can be resumed.
    EXPECT_TRUE(engine->isEffectPlaying(y));

    engine->resumeEffect(x);
    engine->resumeEffect(x);
    EXPECT_EQ(idsOf(Kind::resume), std::vector<int>{x});
    // x already runs again, so only y and z are left to resume, giving x, y, z in total.
    engine->resumeAllEffects();
    EXPECT_EQ(idsOf(Kind::resume), (std::vector<int>{x, y, z}));
    engine->resumeAllEffects();
    // With nothing paused the second call adds no record and the count stays at 3.
    EXPECT_EQ(idsOf(Kind::resume).size(), 3u);
}

TEST_F(AudioEngineTest, EndedEffectsAreForgottenOnUpdate) {
    const int x = engine->playEffect(a);
    const int y = engine->playEffect(b, true);
    // The sound ends in the backend only. The engine learns of it at its next update().
    rec->finishEffect(x);
    EXPECT_TRUE(engine->isEffectPlaying(x)) << "ends are only picked up by update()";

    engine->update();
    EXPECT_FALSE(engine->isEffectPlaying(x));
    EXPECT_TRUE(engine->isEffectPlaying(y));

    rec->clearRecords();
    // x has been forgotten by now, so this stop must not reach the backend, and pausing everything
    // reaches y alone.
    engine->stopEffect(x);
    engine->pauseAllEffects();
    EXPECT_EQ(idsOf(Kind::pause), std::vector<int>{y});
    EXPECT_TRUE(recordsOf(Kind::stopEffect).empty());
}

TEST_F(AudioEngineTest, StopAllForgetsEveryEffect) {
    const int x = engine->playEffect(a);
    const int y = engine->playEffect(b, true);
    // One effect is paused first, to show that stopping everything drops paused effects as well as
    // running ones.
    engine->pauseEffect(y);
    engine->stopAllEffects();
    EXPECT_EQ(recordsOf(Kind::stopAll).size(), 1u);
    EXPECT_FALSE(engine->isEffectPlaying(x));
    EXPECT_FALSE(engine->isEffectPlaying(y));

    rec->clearRecords();
    // With no effects left, these calls have nobody to reach and must leave no record.
    engine->pauseAllEffects();
    engine->resumeAllEffects();
    engine->stopEffect(x);
    EXPECT_TRUE(rec->records().empty());

    // If numbering started again, an id kept from before the stop could control a new sound.
    EXPECT_GT(engine->playEffect(a), y) << "ids are not reused after stopAllEffects";
}

TEST_F(AudioEngineTest, SoundsAreLoadedOnceUntilUnloaded) {
    EXPECT_TRUE(engine->preloadEffect(a));
    EXPECT_TRUE(engine->preloadEffect(a));
    engine->playEffect(a);
    engine->playEffect(a);
    EXPECT_EQ(rec->loadCount(a), 1);
    // Two preloads leave a single preload record, and the plays add none: the engine knows the
    // sound is loaded and does not ask again.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::preload, Kind::playEffect, Kind::playEffect}));

    // Without a preload the first play loads it.
    rec->clearRecords();
    engine->playEffect(b);
    engine->playEffect(b);
    EXPECT_EQ(rec->loadCount(b), 1);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::preload, Kind::playEffect, Kind::playEffect}));

    // The load count survives clearRecords(), so the next play can be seen to raise it from 1 to
    // 2.
    EXPECT_EQ(rec->loadCount(a), 1);
    engine->unloadEffect(a);
    engine->playEffect(a);
    EXPECT_EQ(rec->loadCount(a), 2);
}

TEST_F(AudioEngineTest, UnloadStopsEffectsOfThatSoundFirst) {
    const int x = engine->playEffect(a);
    const int y = engine->playEffect(b);
    const int z = engine->playEffect(a, true);
    rec->clearRecords();

    engine->unloadEffect(a);
    // Two stops and one unload, and nothing for y, which plays another file.
    ASSERT_EQ(rec->records().size(), 3u);
    EXPECT_EQ(idsOf(Kind::stopEffect), (std::vector<int>{x, z}));
    // The unload has to come last, since a sound must not be released while an effect still plays
    // it.
    EXPECT_EQ(rec->records().back().kind, Kind::unload);
    EXPECT_EQ(rec->records().back().file, a);
    EXPECT_FALSE(engine->isEffectPlaying(x));
    EXPECT_TRUE(engine->isEffectPlaying(y));
    EXPECT_FALSE(engine->isEffectPlaying(z));

    rec->clearRecords();
    // Neither a sound already unloaded nor one never loaded is passed on to the backend.
    engine->unloadEffect(a);
    engine->unloadEffect(dir.missing("never.wav"));
    EXPECT_TRUE(rec->records().empty());
}

TEST_F(AudioEngineTest, VolumesAreClampedToUnitRange) {
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine->getMusicVolume(), 1.0f);

    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a plain clamp would let it through. Here it has to
    // become 0.
    const struct {
        float in, out;
    } cases[] = {{0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f},
                 {1.7f, 1.0f}, {inf, 1.0f},  {-inf, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        rec->clearRecords();
        engine->setEffectsVolume(c.in);
        engine->setMusicVolume(c.in);
        // The comparison is exact because values inside the range must pass unchanged.
        EXPECT_EQ(engine->getEffectsVolume(), c.out);
        EXPECT_EQ(engine->getMusicVolume(), c.out);
        // Both setters must reach the backend even when the value stays the same, as with
        // infinity, which comes after 1.7 and gives 1.0 again.
        ASSERT_EQ(rec->records().size(), 2u);
        EXPECT_EQ(rec->records()[0].kind, Kind::setEffectsVolume);
        EXPECT_EQ(rec->records()[0].volume, c.out);
        EXPECT_EQ(rec->records()[1].kind, Kind::setMusicVolume);
        EXPECT_EQ(rec->records()[1].volume, c.out);
    }
}

TEST_F(AudioEngineTest, MusicPlaysPausesAndStops) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        rec->clearRecords();
        ASSERT_TRUE(engine->playMusic(music, loop));
        ASSERT_EQ(recordsOf(Kind::playMusic).size(), 1u);
        EXPECT_EQ(recordsOf(Kind::playMusic)[0].file, music);
        EXPECT_EQ(recordsOf(Kind::playMusic)[0].loop, loop);
        EXPECT_TRUE(engine->isMusicPlaying());
        engine->pauseMusic();
        // Unlike a paused effect, paused music does not count as playing.
        EXPECT_FALSE(engine->isMusicPlaying());
        engine->resumeMusic();
        EXPECT_TRUE(engine->isMusicPlaying());
        // The end of the music shows at once, without an update(), so the engine does not keep its
        // own idea of it.
        rec->finishMusic();
        EXPECT_FALSE(engine->isMusicPlaying());
    }

    EXPECT_FALSE(engine->playMusic(dir.missing("none.ogg"), true));
    EXPECT_FALSE(engine->isMusicPlaying());
}

TEST_F(AudioEngineTest, StopMusicPassesReleaseFlag) {
    // Captureless lambdas convert to function pointers, so the call without an argument can be a
    // case of its own. It must behave like release = false.
    const struct {
        bool release;
        void (*stop)(AudioEngine&);
    } cases[] = {{false, [](AudioEngine& e) { e.stopMusic(); }},
                 {false, [](AudioEngine& e) { e.stopMusic(false); }},
                 {true, [](AudioEngine& e) { e.stopMusic(true); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        ASSERT_TRUE(engine->playMusic(music, true));
        // Cleared after the play, so the stop is the only record left to check.
        rec->clearRecords();
        c.stop(*engine);
        ASSERT_EQ(rec->records().size(), 1u);
        EXPECT_EQ(rec->records()[0].kind, Kind::stopMusic);
        EXPECT_EQ(rec->records()[0].release, c.release);
        EXPECT_FALSE(engine->isMusicPlaying());
    }
}

TEST(AudioEngineSetupTest, NullBackendMeansSilence) {
    TempDir dir;
    AudioEngine engine(nullptr);
    // A cast of the address gives null for another type, where a cast of the reference would
    // throw.
    ASSERT_NE(dynamic_cast<SilentAudioBackend*>(&engine.backend()), nullptr);
    EXPECT_GT(engine.playEffect(dir.write("a.wav", {})), 0);
}

TEST(AudioEngineSetupTest, DefaultIsSilentUnderDummyDriver) {
    // The driver name has to be recognised in either case.
    for (const char* value : {"dummy", "DUMMY"}) {
        SCOPED_TRACE(value);
        // Set before the engine is created, which is when the driver is looked at, and restored at
        // the end of each pass.
        AudioDriverEnv env(value);
        auto engine = AudioEngine::createDefault();
        ASSERT_NE(engine, nullptr);
        EXPECT_NE(dynamic_cast<SilentAudioBackend*>(&engine->backend()), nullptr);
    }
}

// Without sound output a long session plays on: what does not loop ends at once, nothing is kept
// per call, and a loop plays until it is stopped.
TEST(AudioEngineSetupTest, SilenceWithoutOutputKeepsNothingOfWhatItPlayed) {
    TempDir dir;
    AudioDriverEnv env("dummy");
    auto engine = AudioEngine::createDefault();
    ASSERT_NE(engine, nullptr);
    auto* silent = dynamic_cast<SilentAudioBackend*>(&engine->backend());
    ASSERT_NE(silent, nullptr);
    const std::string file = dir.write("a.wav", {});
    std::vector<int> ids;
    // No update() runs between the plays, so a single one afterwards has to clear all 1000.
    for (int i = 0; i < 1000; ++i) ids.push_back(engine->playEffect(file));
    const int loop = engine->playEffect(file, true);
    engine->update();
    for (int id : ids) {
        ASSERT_GT(id, 0);
        EXPECT_FALSE(engine->isEffectPlaying(id)) << id;
    }
    EXPECT_TRUE(engine->isEffectPlaying(loop));
    // The silent backend made by createDefault() keeps no records, unlike the one the fixture
    // above builds, so memory does not grow with the number of plays.
    EXPECT_TRUE(silent->records().empty());
    engine->stopEffect(loop);
    engine->update();
    EXPECT_FALSE(engine->isEffectPlaying(loop));
}

// ---------------------------------------------------------------------------------------------
// SDL2_mixer output through SDL's "dummy" driver, which accepts the device and consumes audio in
// real time without a sound card.

class AudioMixerTest : public ::testing::Test {
protected:
    // The setup is not in the constructor because ASSERT_TRUE returns from its function, which a
    // constructor does not allow. If the mixer fails to open, the test body does not run.
    void SetUp() override {
        auto opened = MixerAudioBackend::open();
        ASSERT_TRUE(opened) << opened.error().reason;
        std::unique_ptr<MixerAudioBackend> backend = std::move(opened).value();
        mixer = backend.get();
        engine = std::make_unique<AudioEngine>(std::move(backend));
        // The short sound is for tests that wait for an end or for several loops, the long one for
        // tests that must catch it while it plays.
        shortWav = dir.write("short.wav", sineWav(0.05));
        longWav = dir.write("long.wav", sineWav(0.5));
    }

    // Until update() forgets id.
    bool waitForEnd(int id) {
        // Each poll calls update(), since the engine forgets an ended effect only there.
        return waitUntil([&] {
            engine->update();
            return !engine->isEffectPlaying(id);
        });
    }

    // Declared first so that it is set before SetUp() opens the mixer and restored only after the
    // engine, declared later, has been destroyed.
    AudioDriverEnv env{"dummy"};
    TempDir dir;
    // Not owned, and valid only while engine lives. It answers what the engine does not expose,
    // such as the channel of an id.
    MixerAudioBackend* mixer = nullptr;
    std::unique_ptr<AudioEngine> engine;
    std::string shortWav, longWav;
};

TEST_F(AudioMixerTest, WavPlaysOnAChannelUntilItEnds) {
    const int id = engine->playEffect(longWav);
    ASSERT_GT(id, 0);
    // The channel is read while the sound plays. Once the effect is over, the same call gives -1.
    const int channel = mixer->channelOf(id);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Mix_Playing(channel));
    EXPECT_TRUE(mixer->isLoaded(longWav));

    ASSERT_TRUE(waitForEnd(id));
    EXPECT_EQ(mixer->channelOf(id), -1);
}

TEST_F(AudioMixerTest, UnplayableFilesGiveMinusOne) {
    // Begins like a WAV file but has no valid chunks after that, so opening it works and decoding
    // fails. The other two cases are a path without a file and a directory.
    const std::string noise = dir.write("noise.wav", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 9, 9});
    for (const std::string& file : {dir.missing("missing.wav"), noise, dir.root()}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(engine->playEffect(file), -1);
        // A failed load must leave no entry behind, or a later play would take the file for
        // loaded.
        EXPECT_FALSE(mixer->isLoaded(file));
    }
}

TEST_F(AudioMixerTest, OggLoadsAsEffectAndMusic) {
    const std::string ogg = dir.write("tone.ogg", toneOgg());
    const int id = engine->playEffect(ogg);
    ASSERT_GT(id, 0) << Mix_GetError();
    EXPECT_GE(mixer->channelOf(id), 0);
    // The effect is still running, so the same file serves as effect and music at once.
    ASSERT_TRUE(engine->playMusic(ogg, true)) << Mix_GetError();
    EXPECT_TRUE(engine->isMusicPlaying());
}

TEST_F(AudioMixerTest, LoopingEffectRunsUntilStopped) {
    const int id = engine->playEffect(shortWav, true);
    const int channel = mixer->channelOf(id);
    ASSERT_GE(channel, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four times its length
    // Had the loop ended, this update() would drop the id and the next check would fail.
    engine->update();
    EXPECT_TRUE(engine->isEffectPlaying(id));
    EXPECT_TRUE(Mix_Playing(channel));

    engine->stopEffect(id);
    // The stop takes effect right away, on the channel and in the id's mapping, with no update()
    // needed.
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(mixer->channelOf(id), -1);
}

TEST_F(AudioMixerTest, PausedEffectHoldsItsChannel) {
    const int id = engine->playEffect(longWav);
    const int channel = mixer->channelOf(id);
    ASSERT_GE(channel, 0);
    engine->pauseEffect(id);
    EXPECT_TRUE(Mix_Paused(channel));

    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past its length
    // A paused channel uses up no audio, so update() must not take the effect for ended, however
    // long the pause lasts.
    engine->update();
    EXPECT_TRUE(engine->isEffectPlaying(id));
    EXPECT_EQ(mixer->channelOf(id), channel);

    engine->resumeEffect(id);
    EXPECT_FALSE(Mix_Paused(channel));
    // The sound goes on to its end after the pause and is then forgotten like any other.
    EXPECT_TRUE(waitForEnd(id));
}

TEST_F(AudioMixerTest, EndedEffectDoesNotControlTheSoundReusingItsChannel) {
    const int first = engine->playEffect(shortWav);
    const int channel = mixer->channelOf(first);
    ASSERT_GE(channel, 0);
    // Ends without update(), so the engine still knows the id.
    ASSERT_TRUE(waitUntil([&] { return !Mix_Playing(channel); }));

    const int second = engine->playEffect(longWav, true);
    // Both ids have now had the same channel, and the engine still knows the first one. This is
    // the situation the test needs.
    ASSERT_EQ(mixer->channelOf(second), channel) << "the mixer takes the lowest free channel";
    // If the ended id still led to the channel, these two calls would stop or pause the second
    // sound.
    engine->stopEffect(first);
    engine->pauseEffect(first);
    EXPECT_TRUE(Mix_Playing(channel));
    EXPECT_FALSE(Mix_Paused(channel));

    // Only now is the first id dropped, and the second one must not go with it although they
    // shared a channel.
    engine->update();
    EXPECT_FALSE(engine->isEffectPlaying(first));
    EXPECT_TRUE(engine->isEffectPlaying(second));
}

TEST_F(AudioMixerTest, UnloadStopsAndFreesTheSound) {
    ASSERT_TRUE(engine->preloadEffect(longWav));
    EXPECT_TRUE(mixer->isLoaded(longWav));
    const int id = engine->playEffect(longWav, true);
    const int channel = mixer->channelOf(id);
    ASSERT_GE(channel, 0);

    engine->unloadEffect(longWav);
    EXPECT_FALSE(mixer->isLoaded(longWav));
    // The channel has to be silent after the unload, because its sample data is gone.
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_FALSE(engine->isEffectPlaying(id));
    // Playing the file again loads it anew and gives a higher id, so the old one stays unused.
    EXPECT_GT(engine->playEffect(longWav), id);
}

TEST_F(AudioMixerTest, VolumesReachTheMixer) {
    const int id = engine->playEffect(longWav, true);
    const int channel = mixer->channelOf(id);
    ASSERT_GE(channel, 0);
    // Set while the effect plays, so the change must reach a channel that is already running.
    engine->setEffectsVolume(0.5f);
    engine->setMusicVolume(0.25f);
    // A volume of -1 only asks for the current one. MIX_MAX_VOLUME is 128, so 0.5 gives 64 here
    // and 0.25 gives 32 for the music.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);

    // New effects start at the current volume too.
    engine->setEffectsVolume(0.0f);
    const int quiet = engine->playEffect(shortWav);
    ASSERT_GE(mixer->channelOf(quiet), 0);
    EXPECT_EQ(Mix_Volume(mixer->channelOf(quiet), -1), 0);
}

TEST_F(AudioMixerTest, MusicPausesResumesAndStops) {
    ASSERT_TRUE(engine->playMusic(longWav, true)) << Mix_GetError();
    EXPECT_TRUE(engine->isMusicPlaying());
    engine->pauseMusic();
    EXPECT_FALSE(engine->isMusicPlaying());
    engine->resumeMusic();
    EXPECT_TRUE(engine->isMusicPlaying());
    engine->stopMusic();
    EXPECT_FALSE(engine->isMusicPlaying());
    // A plain stop keeps the track loaded. Only stopMusic(true), further down, releases it.
    EXPECT_TRUE(mixer->isMusicLoaded());

    ASSERT_TRUE(engine->playMusic(shortWav, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four times its length
    EXPECT_TRUE(engine->isMusicPlaying());

    // Once through without looping, then it ends by itself.
    ASSERT_TRUE(engine->playMusic(shortWav, false));
    // No update() is called in the wait, because the end of music is seen without it.
    EXPECT_TRUE(waitUntil([&] { return !engine->isMusicPlaying(); }));

    // A pause must not carry over to the next track.
    engine->pauseMusic();
    ASSERT_TRUE(engine->playMusic(longWav, true));
    EXPECT_TRUE(engine->isMusicPlaying());
    engine->stopMusic(true);
    EXPECT_FALSE(engine->isMusicPlaying());
    EXPECT_FALSE(mixer->isMusicLoaded());
    // A missing file must also fail when no earlier track is loaded any more.
    EXPECT_FALSE(engine->playMusic(dir.missing("none.ogg"), true));
}

TEST_F(AudioMixerTest, OnlyOneMixerOpensAtATime) {
    auto second = MixerAudioBackend::open();
    // The engine made in SetUp() still holds the mixer, so a second open has to be refused with a
    // reason and not share or replace it.
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().reason, "the mixer is already open");

    // Destroying the engine destroys its backend, which closes the mixer and makes the next open
    // possible. The mixer pointer must not be used after this.
    engine.reset();
    auto again = MixerAudioBackend::open();
    EXPECT_TRUE(again) << again.error().reason;
}

}  // namespace
