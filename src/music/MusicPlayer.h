// `MusicPlayer`: the one sound object of a module load. Effects are played by key through the
// resource table, gated by the player's switches (kept in the preference store) and the host's
// sound flag, and muted while a voice clip is recorded; the background music and its fades live
// here too, though the module plays no music of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/WeakFactory.h"

namespace eng {
class AudioEngine;
class KeyValueStore;
class Node;
}  // namespace eng

namespace rarov {

class GameRes;

class MusicPlayer {
public:
    static constexpr const char* TAG = "MusicPlayer";
    static constexpr float kFadeStep = 0.01f;
    static constexpr float kFadeInterval = 0.02f;
    static constexpr float kChipResetDelay = 0.05f;

    // What the player needs of its surroundings; each is asked at the moment of use.
    struct Hooks {
        std::function<bool()> hostSoundOn;                                        // the host's sound flag
        std::function<std::optional<std::string>(const std::string&)> fileOfKey;  // `all_music`
        std::function<eng::Node*()> gameScene;  // where delayed steps run; may be null
    };

    // The live runtime's player.
    static MusicPlayer& get();

    MusicPlayer(eng::KeyValueStore& store, Hooks hooks);
    // Hooks over the live runtime: the host bridge, the resource table and the game scene.
    static Hooks runtimeHooks();

    // The sound key of an interactive expression id 1..10, absent for any other id.
    static std::optional<std::string> phizSoundKey(int phizId);

    // ---- effects ----
    void playMyEffect(const std::string& key);
    // Plays a file (resolved through the search paths) unless effects are muted; the effect id,
    // or absent when muted or the file cannot be played.
    std::optional<int> _playEffect(const std::string& file, bool loop = false);
    void stopEffect(int id);
    void setEffectMute(bool mute);
    void playChipEffect();

    // ---- switches (each setter stores and flushes at once) ----
    // The stored values keep the settings file's meaning: the two mute switches store true when
    // muted, the chat-bubble sound true when on.
    enum class Sound { On, Off };
    void setEffectsEnabledExceptVoice(Sound game);
    // True while the game's effects are muted.
    bool getEffectsEnabled() const { return pauseGameEffects; }
    void setEffectsEnabledChat(Sound chat);
    // True while the chat's effects are muted.
    bool getChatEffectsEnabled() const { return pauseChatEffects; }
    void setEffectsEnabledChatPop(Sound pop);
    bool getChatPopEnabled() const { return chatPopEffects; }
    void initSetting();

    // ---- music ----
    void playBackGround();
    void stopBackGround();
    void pauseBackGround();
    void resumeBackGround();
    void playMusic(const std::string& file, bool loop = false);
    void stopMusic(bool releaseData = false);
    void pauseMusic();
    void resumeMusic();
    float getBackGroundMusicVolume() const;
    void setBackGroundMusicVolume(float volume);
    void backgroundSineOut();
    void backgroundSineIn();
    void destroyInstance();

    bool hasMusic = false;
    bool pauseGameEffects = false;
    bool pauseChatEffects = false;
    bool chatPopEffects = true;
    bool hasEffect = true;
    std::optional<bool> effect_mute;
    std::optional<bool> isSineOut;
    std::optional<bool> isSineIn;
    std::optional<int> chipCount;

private:
    static eng::AudioEngine& audio();
    std::optional<std::string> fullPath(const std::string& file) const;
    void fadeOutStep(float volume);
    void fadeInStep(float volume);
    // Runs fn after the fade interval on the game scene; false without one.
    bool later(float delay, std::function<void()> fn);

    eng::KeyValueStore& _store;
    Hooks _hooks;
    // Delayed steps hold its handles, so a player destroyed with the runtime is never reached.
    eng::WeakFactory<MusicPlayer> _weak{this};
};

}  // namespace rarov
