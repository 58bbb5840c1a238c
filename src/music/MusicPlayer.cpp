/*
 * Plays effects and background music on the director's audio engine and keeps the player's
 * switches in the preference store. A sound key passes the switches in playMyEffect(), becomes a
 * file through the hooks, then meets the mute and the path search in _playEffect(). Fades are
 * chains of short steps: each sets the volume and books the next through later(), while isSineOut
 * and isSineIn decide whether the chain goes on. The constructor loads the settings before it
 * touches the music, because hasMusic is set there.
 */
#include "music/MusicPlayer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "common/SK.h"
#include "common/Util.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/KeyValueStore.h"
#include "platform/Platform.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

// Throws std::logic_error when the current runtime has no player, so call it only while one is
// loaded.
MusicPlayer& MusicPlayer::get() {
    Runtime& rt = Runtime::current();
    if (!rt.musicPlayer) throw std::logic_error("the sound player is not loaded");
    return *rt.musicPlayer;
}

// The hooks look the runtime up at each call and keep nothing of it; without a runtime they answer
// no sound, no file and no scene.
MusicPlayer::Hooks MusicPlayer::runtimeHooks() {
    Hooks h;
    h.hostSoundOn = [] {
        Runtime* rt = Runtime::peek();
        return rt && rt->host.platform && rt->host.platform->isOpenSound();
    };
    h.fileOfKey = [](const std::string& key) -> std::optional<std::string> {
        Runtime* rt = Runtime::peek();
        if (!rt || !rt->gameRes) return std::nullopt;
        return rt->gameRes->getMusic(key);
    };
    h.gameScene = []() -> eng::Node* {
        Runtime* rt = Runtime::peek();
        return rt ? rt->gameScene.lock().get() : nullptr;
    };
    return h;
}

MusicPlayer::MusicPlayer(eng::KeyValueStore& store, Hooks hooks) : _store(store), _hooks(std::move(hooks)) {
    initSetting();
    playBackGround();
}

std::optional<std::string> MusicPlayer::phizSoundKey(int phizId) {
    // The sound names follow what each expression does, not its picture word.
    static constexpr std::array<const char*, 10> keys = {
        "phiz_vok_xihongshi", "phiz_vok_touji",  "phiz_vok_daoshui", "phiz_vok_ganbei",  "phiz_vok_diaoyu",
        "phiz_vok_dianzan",   "phiz_vok_meigui", "phiz_vok_qinwen",  "phiz_vok_xiaotou", "phiz_vok_zhadan",
    };
    // Ids count from 1 and the table from 0: id 1 gives the first name, id 10 the last, and 0 or
    // 11 none.
    if (phizId < 1 || phizId > static_cast<int>(keys.size())) return std::nullopt;
    return keys[static_cast<std::size_t>(phizId - 1)];
}

eng::AudioEngine& MusicPlayer::audio() { return *eng::Director::getInstance()->getAudioEngine(); }

std::optional<std::string> MusicPlayer::fullPath(const std::string& file) const {
    std::string full = eng::Director::getInstance()->getFileUtils()->fullPathForFilename(file);
    if (full.empty()) return std::nullopt;
    return full;
}

// Returns false without running or keeping `fn`, so the caller has to handle that case. The weak
// binding drops the step once the player is gone, which is why callers may capture `this`.
bool MusicPlayer::later(float delay, std::function<void()> fn) {
    eng::Node* scene = _hooks.gameScene ? _hooks.gameScene() : nullptr;
    if (!scene) return false;
    Util::targetDelayRun(scene, delay, _weak.bind([fn = std::move(fn)](MusicPlayer&) { fn(); }));
    return true;
}

// ---- effects ----

void MusicPlayer::playMyEffect(const std::string& key) {
    if (pauseGameEffects || !hasEffect) return;
    std::optional<std::string> file = _hooks.fileOfKey ? _hooks.fileOfKey(key) : std::nullopt;
    if (!file) return;
    _playEffect(*file);
}

std::optional<int> MusicPlayer::_playEffect(const std::string& file, bool loop) {
    if (effect_mute.value_or(false)) return std::nullopt;
    std::optional<std::string> full = fullPath(file);
    if (!full) return std::nullopt;
    int id = audio().playEffect(*full, loop);
    if (id < 0) return std::nullopt;
    return id;
}

void MusicPlayer::stopEffect(int id) { audio().stopEffect(id); }

void MusicPlayer::setEffectMute(bool mute) {
    effect_mute = mute;
    if (mute && hasEffect) audio().stopAllEffects();
}

void MusicPlayer::playChipEffect() {
    // Thins out bursts. The first call plays, the second is silent and books the reset, and
    // further ones only count: three calls in quick succession give one sound and a count of 3,
    // until the reset sets it to 0.
    const int count = chipCount.value_or(0);
    chipCount = count + 1;
    if (count == 0) {
        playMyEffect("CHIP");
    } else if (count == 1) {
        // Without a game scene the scheduler takes the reset, or the chip sound would stay silent.
        auto reset = [this] { chipCount = 0; };
        if (!later(kChipResetDelay, reset)) {
            Util::runOnce(kChipResetDelay, reset, _weak.guard());
        }
    }
}

// ---- switches ----

void MusicPlayer::setEffectsEnabledExceptVoice(Sound game) {
    // Only later playMyEffect() calls notice this switch; effects already sounding go on, and
    // _playEffect() does not look at it.
    pauseGameEffects = game == Sound::Off;
    _store.setBoolForKey(SK::IS_EFFECTS_ENABLED, pauseGameEffects);
    _store.flush();
}

void MusicPlayer::setEffectsEnabledChat(Sound chat) {
    pauseChatEffects = chat == Sound::Off;
    _store.setBoolForKey(SK::IS_CAHT_EFFECTS_ENABLED, pauseChatEffects);
    _store.flush();
}

void MusicPlayer::setEffectsEnabledChatPop(Sound pop) {
    chatPopEffects = pop == Sound::On;
    _store.setBoolForKey(SK::IS_CAHT_POP_EFFECTS_ENABLED, chatPopEffects);
    _store.flush();
}

void MusicPlayer::initSetting() {
    pauseGameEffects = _store.getBoolForKey(SK::IS_EFFECTS_ENABLED, false);
    pauseChatEffects = _store.getBoolForKey(SK::IS_CAHT_EFFECTS_ENABLED, false);
    chatPopEffects = _store.getBoolForKey(SK::IS_CAHT_POP_EFFECTS_ENABLED, true);
    // The host's flag is read here and kept, so a later change on the host shows only after
    // another initSetting().
    hasEffect = _hooks.hostSoundOn && _hooks.hostSoundOn();
    hasMusic = false;
}

// ---- music ----

void MusicPlayer::playBackGround() {
    if (!hasMusic) return;
    std::optional<std::string> file = _hooks.fileOfKey ? _hooks.fileOfKey("LOB_BG") : std::nullopt;
    if (file) playMusic(*file, true);
}

void MusicPlayer::stopBackGround() { stopMusic(true); }
void MusicPlayer::pauseBackGround() { pauseMusic(); }
void MusicPlayer::resumeBackGround() { resumeMusic(); }

void MusicPlayer::playMusic(const std::string& file, bool loop) {
    if (std::optional<std::string> full = fullPath(file)) audio().playMusic(*full, loop);
}

void MusicPlayer::stopMusic(bool releaseData) { audio().stopMusic(releaseData); }
void MusicPlayer::pauseMusic() { audio().pauseMusic(); }
void MusicPlayer::resumeMusic() { audio().resumeMusic(); }
float MusicPlayer::getBackGroundMusicVolume() const { return audio().getMusicVolume(); }
void MusicPlayer::setBackGroundMusicVolume(float volume) { audio().setMusicVolume(volume); }

void MusicPlayer::backgroundSineOut() {
    if (isSineOut.value_or(false)) return;
    isSineOut = true;
    isSineIn = false;
    fadeOutStep(getBackGroundMusicVolume());
}

void MusicPlayer::fadeOutStep(float volume) {
    // From volume 1.0 the fade falls by 0.01 every 0.02 s, so it reaches this threshold after
    // about two seconds.
    const bool quiet = volume <= 0.02f;
    if (quiet) stopMusic();
    // backgroundSineIn() cancels a running fade-out by clearing isSineOut; the step already booked
    // sees that and ends the chain.
    if (!isSineOut.value_or(false) || quiet) {
        setBackGroundMusicVolume(0);
        isSineOut = false;
        return;
    }
    volume = std::max(0.0f, volume - kFadeStep);
    setBackGroundMusicVolume(volume);
    // Without a game scene the fade ends here, and is marked ended so a later fade can start.
    if (!later(kFadeInterval, [this, volume] { fadeOutStep(volume); })) isSineOut = false;
}

void MusicPlayer::backgroundSineIn() {
    if (isSineIn.value_or(false)) return;
    playBackGround();
    isSineIn = true;
    isSineOut = false;
    fadeInStep(0);
}

// Climbs by the same step as the fade-out and finishes at volume 1 with another playBackGround(),
// which does nothing unless hasMusic is set.
void MusicPlayer::fadeInStep(float volume) {
    const bool full = volume >= 1.0f;
    if (full) playBackGround();
    if (!isSineIn.value_or(false) || full) {
        setBackGroundMusicVolume(1);
        isSineIn = false;
        return;
    }
    volume = std::min(1.0f, volume + kFadeStep);
    setBackGroundMusicVolume(volume);
    if (!later(kFadeInterval, [this, volume] { fadeInStep(volume); })) isSineIn = false;
}

// Ends the director's audio engine; the player object itself stays.
void MusicPlayer::destroyInstance() { eng::Director::getInstance()->endAudioEngine(); }

}  // namespace rarov
