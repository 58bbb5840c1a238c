/*
 * Drives the music player against a silent audio backend that records every call, so the tests
 * read what would have been heard from the list of records. The fixture sets up a fresh engine in
 * a temporary directory, loads the runtime and gives it a game scene, on which fades and the chip
 * sound's throttle wait. Time moves only when a test advances the director. Tests use either the
 * shared player or one of their own with a chosen host sound flag, and some take the game scene
 * away to reach the other path.
 */
#include "music/MusicPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RarovApi/RarovMain.h"
#include "common/SK.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/KeyValueStore.h"
#include "res/GameRes.h"
#include "support/TestRuntime.h"

using namespace rarov;
using Kind = eng::SilentAudioBackend::Kind;

namespace {

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetEngine(dir);
        auto backend = std::make_unique<eng::SilentAudioBackend>();
        // The pointer is taken before the backend is moved into the audio engine, which owns it
        // from then on. It is good only as long as that engine lives, so no test may read the
        // records after the director's reset.
        silent = backend.get();
        director()->setAudioEngine(std::make_unique<eng::AudioEngine>(std::move(backend)));
        rt = RarovMain::load(test::makeHost().services());
        rt->zt.log.setSink([](const std::string&) {});
        scene = eng::Scene::create();
        director()->runWithScene(scene);
        director()->advance(1.0 / 60);
        rt->gameScene = scene;
    }
    // The runtime goes last, so it still exists while the scene is released and the director is
    // reset.
    void TearDown() override {
        scene.reset();
        director()->reset();
        rt.reset();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    eng::KeyValueStore& store() { return *director()->getKeyValueStore(); }

    // A player over the runtime's tables with a host sound flag of the test's choosing.
    std::unique_ptr<MusicPlayer> makePlayer(bool hostSound) {
        MusicPlayer::Hooks hooks = MusicPlayer::runtimeHooks();
        // Only this hook is replaced; the others stay as the runtime gives them. The flag is
        // captured by value because the player calls the hook long after this function has
        // returned.
        hooks.hostSoundOn = [hostSound] { return hostSound; };
        return std::make_unique<MusicPlayer>(store(), hooks);
    }
    // Files are matched by their ending, so a test need not know the directory in front of them.
    // Without an ending every record of the kind counts.
    int count(Kind kind, const std::string& fileEnd = "") const {
        int n = 0;
        for (const auto& r : silent->records()) {
            if (r.kind == kind && (fileEnd.empty() || r.file.ends_with(fileEnd))) ++n;
        }
        return n;
    }

    test::TempDir dir;
    eng::SilentAudioBackend* silent = nullptr;
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<eng::Scene> scene;
};

TEST_F(MusicPlayerTest, FreshStoreMeansSoundOnAndBubblesShown) {
    MusicPlayer& m = MusicPlayer::get();
    // The effect switches are stored the other way round from their names: true means switched
    // off, so false on a fresh store lets sounds play. The chat bubble switch is stored directly,
    // and true means shown.
    EXPECT_FALSE(m.getEffectsEnabled());
    EXPECT_FALSE(m.getChatEffectsEnabled());
    EXPECT_TRUE(m.getChatPopEnabled());
    EXPECT_FALSE(m.hasMusic);
    EXPECT_TRUE(m.hasEffect);
    m.playMyEffect("BTN");
    EXPECT_EQ(count(Kind::playEffect, "res/sound/btn_click.mp3"), 1);
    // Music is never played by the module.
    m.playBackGround();
    EXPECT_EQ(count(Kind::playMusic), 0);
}

// A game effect has to pass three gates: the stored switch, the host's sound flag and the mute. A
// voice clip through _playEffect passes the mute alone, so it still plays in the second and third
// cases.
TEST_F(MusicPlayerTest, GatesOfGameEffectsAndVoiceClips) {
    struct Case {
        const char* name;
        bool storedOff;
        bool hostSound;
        bool muted;
        bool gameEffectPlays;
        bool clipPlays;
    };
    const Case cases[] = {
        {"all on", false, true, false, true, true},
        {"effects switched off", true, true, false, false, true},
        {"host sound off", false, false, false, false, true},
        {"muted for a recording", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch must be in the store before makePlayer, since the player under test is to
        // start out with it.
        store().setBoolForKey(SK::IS_EFFECTS_ENABLED, c.storedOff);
        store().flush();
        auto m = makePlayer(c.hostSound);
        if (c.muted) m->setEffectMute(true);
        // Muting with host sound on records a stop of its own, and earlier cases leave plays
        // behind; clearing here and again before the clip lets each count stand for one call.
        silent->clearRecords();
        m->playMyEffect("FAPAI");
        EXPECT_EQ(count(Kind::playEffect) == 1, c.gameEffectPlays);
        silent->clearRecords();
        EXPECT_EQ(m->_playEffect("sound/g_alarm.mp3").has_value(), c.clipPlays);
        EXPECT_EQ(count(Kind::playEffect) == 1, c.clipPlays);
    }
}

TEST_F(MusicPlayerTest, MutingStopsEffectsOnlyWithHostSoundAndUnmutingRestoresThem) {
    auto quiet = makePlayer(false);
    quiet->setEffectMute(true);
    EXPECT_EQ(count(Kind::stopAll), 0);

    auto m = makePlayer(true);
    m->setEffectMute(true);
    EXPECT_EQ(count(Kind::stopAll), 1);
    m->playMyEffect("CHECK");
    EXPECT_EQ(count(Kind::playEffect), 0);
    // The CHECK asked for while muted is dropped, not kept for later: after unmuting, the next one
    // is the first play on record.
    m->setEffectMute(false);
    m->playMyEffect("CHECK");
    EXPECT_EQ(count(Kind::playEffect, "sound/check.mp3"), 1);
    // A key without a file plays nothing.
    m->playMyEffect("NO_SUCH_SOUND");
    EXPECT_EQ(count(Kind::playEffect), 1);
}

TEST_F(MusicPlayerTest, SwitchesAreStoredAtOnceAndReadBackByANewLoad) {
    MusicPlayer& m = MusicPlayer::get();
    m.setEffectsEnabledExceptVoice(MusicPlayer::Sound::Off);
    m.setEffectsEnabledChat(MusicPlayer::Sound::Off);
    m.setEffectsEnabledChatPop(MusicPlayer::Sound::Off);
    EXPECT_FALSE(store().hasPendingChanges());

    // A second store opened on the same file sees only what has reached the disk, so it proves the
    // setters wrote at once instead of changing values in memory.
    eng::KeyValueStore other;
    ASSERT_TRUE(other.open(store().path()));
    EXPECT_TRUE(other.getBoolForKey(SK::IS_EFFECTS_ENABLED));
    EXPECT_TRUE(other.getBoolForKey(SK::IS_CAHT_EFFECTS_ENABLED));
    // The default of true makes a missing key fail here: false can only come from a value that was
    // really stored.
    EXPECT_FALSE(other.getBoolForKey(SK::IS_CAHT_POP_EFFECTS_ENABLED, true));

    auto again = makePlayer(true);
    EXPECT_TRUE(again->getEffectsEnabled());
    EXPECT_TRUE(again->getChatEffectsEnabled());
    EXPECT_FALSE(again->getChatPopEnabled());
}

TEST_F(MusicPlayerTest, ChipSoundIsThrottled) {
    MusicPlayer& m = MusicPlayer::get();
    // The first call plays and the other four fall within the throttle. It is such a held-back
    // call that starts the release, which has run 0.1 s later.
    for (int i = 0; i < 5; ++i) m.playChipEffect();
    EXPECT_EQ(count(Kind::playEffect, "sound/chip.mp3"), 1);
    director()->advance(0.1);
    m.playChipEffect();
    EXPECT_EQ(count(Kind::playEffect, "sound/chip.mp3"), 2);

    // Without a game scene the throttle is released all the same.
    director()->advance(0.1);
    rt->gameScene.reset();
    // The call before played and nothing was held back after it, so the wait alone has not
    // released the throttle and all three calls stay silent. They start the release, this time
    // without a scene, and the next call after 0.1 s plays.
    for (int i = 0; i < 3; ++i) m.playChipEffect();
    EXPECT_EQ(count(Kind::playEffect, "sound/chip.mp3"), 2);
    director()->advance(0.1);
    m.playChipEffect();
    EXPECT_EQ(count(Kind::playEffect, "sound/chip.mp3"), 3);
}

TEST_F(MusicPlayerTest, FadesReachTheirEndsAndAFadeInWinsOverAFadeOut) {
    MusicPlayer& m = MusicPlayer::get();
    m.setBackGroundMusicVolume(1);
    m.backgroundSineOut();
    EXPECT_EQ(m.isSineOut, true);
    m.backgroundSineOut();  // already running: no second fade
    director()->advance(0.5);
    const float midway = m.getBackGroundMusicVolume();
    // A step is 0.01, so this range stands for more than 10 and fewer than 50 steps in half a
    // second. Two fades running together would fall about twice as fast.
    EXPECT_GT(midway, 0.5f);
    EXPECT_LT(midway, 0.9f);

    // Called in the middle of the fade-out: the running fade is given up at once and the volume
    // climbs back to 1 instead of being pulled both ways.
    m.backgroundSineIn();
    EXPECT_EQ(m.isSineOut, false);
    director()->advance(5.0);
    EXPECT_FLOAT_EQ(m.getBackGroundMusicVolume(), 1.0f);
    EXPECT_EQ(m.isSineIn, false);

    m.backgroundSineOut();
    director()->advance(5.0);
    EXPECT_FLOAT_EQ(m.getBackGroundMusicVolume(), 0.0f);
    EXPECT_EQ(m.isSineOut, false);
    EXPECT_GE(count(Kind::stopMusic), 1);
}

TEST_F(MusicPlayerTest, WithoutAGameSceneAFadeStopsAfterOneStepAndCanStartAgain) {
    rt->gameScene.reset();
    MusicPlayer& m = MusicPlayer::get();
    m.setBackGroundMusicVolume(1);
    m.backgroundSineOut();
    director()->advance(1.0);
    EXPECT_FLOAT_EQ(m.getBackGroundMusicVolume(), 0.99f);
    EXPECT_EQ(m.isSineOut, false);
    m.backgroundSineOut();
    // No time has passed since the call, so the first step is taken inside backgroundSineOut
    // itself: 0.99 goes to 0.98.
    EXPECT_FLOAT_EQ(m.getBackGroundMusicVolume(), 0.98f);
}

// The fade steps and the throttle's reset wait on the game scene or the scheduler; a player gone
// before they run is never reached (the sanitizer build would catch the access).
TEST_F(MusicPlayerTest, StepsOfADestroyedPlayerDoNothing) {
    auto m = makePlayer(true);
    m->setBackGroundMusicVolume(1);
    m->backgroundSineOut();
    m->playChipEffect();
    // The second call is the one held back, and it leaves a release of the throttle pending when
    // the player is destroyed.
    m->playChipEffect();
    const float when = m->getBackGroundMusicVolume();
    m.reset();
    director()->advance(1.0);
    // The player is gone, so the volume is read from the audio engine; any late fade step would
    // have moved it.
    EXPECT_FLOAT_EQ(director()->getAudioEngine()->getMusicVolume(), when);

    rt->gameScene.reset();
    m = makePlayer(true);
    m->playChipEffect();
    m->playChipEffect();
    m.reset();
    director()->advance(1.0);
}

TEST_F(MusicPlayerTest, EveryKeyHasASoundThatDecodes) {
    for (int id = 1; id <= 10; ++id) {
        auto key = MusicPlayer::phizSoundKey(id);
        ASSERT_TRUE(key);
        EXPECT_TRUE(rt->gameRes->getMusic(*key)) << *key;
    }
    EXPECT_FALSE(MusicPlayer::phizSoundKey(0));
    EXPECT_FALSE(MusicPlayer::phizSoundKey(11));

    // The files are checked by decoding them on the mixer's dummy device; no sound card is needed.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The driver is set only if the environment names none. If even that device cannot be opened,
    // just the decoding is skipped; the checks of the keys above have already run.
    auto opened = eng::MixerAudioBackend::open();
    if (!opened) GTEST_SKIP() << "no audio device: " << opened.error().reason;
    std::unique_ptr<eng::MixerAudioBackend> mixer = std::move(opened).value();
    for (const auto& [key, file] : rt->gameRes->allMusic()) {
        std::string full = director()->getFileUtils()->fullPathForFilename(file);
        ASSERT_FALSE(full.empty()) << key;
        EXPECT_TRUE(mixer->preload(full)) << key << " " << full;
    }
}

}  // namespace
