// Sound effects and music. AudioEngine holds the game-facing state (effect ids, which sounds are
// loaded, volumes) and drives an AudioBackend that does the actual output: MixerAudioBackend
// through SDL2_mixer, or SilentAudioBackend, which plays nothing and records what it was asked.
// Everything here is for the main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "eng/ErrorOr.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

// The engine asks for loads and frees itself, so the backend only keeps what it is told to keep.
// Effect ids are chosen by the engine; the backend maps them to whatever it plays them on.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Loads the sound data of file; false if it can't be read or decoded.
    virtual bool preload(const std::string& file) = 0;
    // Frees what preload() loaded. The engine stops the effects using it first.
    virtual void unload(const std::string& file) = 0;

    // Starts a loaded sound as effect id; false if it could not be started.
    virtual bool playEffect(int id, const std::string& file, bool loop, float volume) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAll() = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Ids of effects that ended by themselves since the last call.
    virtual std::vector<int> takeFinishedEffects() = 0;

    virtual bool playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True while music is audible: started, not ended, not paused.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
};

// Output through SDL2_mixer. Only one can be open at a time, as the mixer is process-wide.
class MixerAudioBackend final : public AudioBackend {
public:
    // Initialises SDL audio and opens the device. On failure the reason says why, and the caller
    // can fall back to SilentAudioBackend.
    static ErrorOr<std::unique_ptr<MixerAudioBackend>> open();
    ~MixerAudioBackend() override;

    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // Mixer channel effect id plays on, or -1 when it is not playing.
    int channelOf(int id) const;
    bool isLoaded(const std::string& file) const { return _chunks.count(file) != 0; }
    bool isMusicLoaded() const { return _music != nullptr; }

    bool preload(const std::string& file) override;
    void unload(const std::string& file) override;
    bool playEffect(int id, const std::string& file, bool loop, float volume) override;
    void stopEffect(int id) override;
    void stopAll() override;
    void pause(int id) override;
    void resume(int id) override;
    void setEffectsVolume(float volume) override;
    std::vector<int> takeFinishedEffects() override;
    bool playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

private:
    MixerAudioBackend() = default;
    void forgetChannel(int channel);

    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    std::unordered_map<int, int> _channelOfId;
    std::unordered_map<int, int> _idOfChannel;
    std::vector<int> _finished;
    Mix_Music* _music = nullptr;
    std::string _musicFile;
};

// Plays nothing. Loading succeeds for existing regular files only, so wrong paths fail as they
// would with real output.
class SilentAudioBackend final : public AudioBackend {
public:
    // Recording keeps every call (records()) and leaves effects playing until finishEffect(),
    // for tests. Quiet, the stand-in for a machine without sound output, keeps no record and
    // ends an effect that does not loop at once: nothing is heard, and a long session must not
    // pile up what it played.
    enum class Mode { Recording, Quiet };
    explicit SilentAudioBackend(Mode mode = Mode::Recording) : _mode(mode) {}

    enum class Kind {
        playEffect,
        stopEffect,
        stopAll,
        pause,
        resume,
        playMusic,
        stopMusic,
        pauseMusic,
        resumeMusic,
        setMusicVolume,
        setEffectsVolume,
        preload,
        unload,
    };
    struct Record {
        Kind kind;
        std::string file;
        bool loop = false;
        int id = 0;
        float volume = 0.0f;
        bool release = false;  // stopMusic(releaseData)
    };

    const std::vector<Record>& records() const { return _records; }
    void clearRecords() { _records.clear(); }
    // Successful loads of file so far.
    int loadCount(const std::string& file) const;

    // Stand-ins for sounds reaching their end.
    void finishEffect(int id);
    void finishMusic() { _musicOn = false; }

    bool preload(const std::string& file) override;
    void unload(const std::string& file) override;
    bool playEffect(int id, const std::string& file, bool loop, float volume) override;
    void stopEffect(int id) override;
    void stopAll() override;
    void pause(int id) override;
    void resume(int id) override;
    void setEffectsVolume(float volume) override;
    std::vector<int> takeFinishedEffects() override;
    bool playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return _musicOn && !_musicPaused; }
    void setMusicVolume(float volume) override;

private:
    void record(Record r) {
        if (_mode == Mode::Recording) _records.push_back(std::move(r));
    }

    Mode _mode;
    std::vector<Record> _records;
    std::unordered_map<std::string, int> _loads;
    std::unordered_set<std::string> _loaded;
    std::set<int> _playing;
    std::vector<int> _finished;
    bool _musicOn = false;
    bool _musicPaused = false;
};

class AudioEngine {
public:
    // A null backend means silence.
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The mixer, unless SDL_AUDIODRIVER is "dummy" or the device can't be opened.
    static std::unique_ptr<AudioEngine> createDefault();

    AudioBackend& backend() { return *_backend; }

    // Call once a frame: forgets the ids of effects that have ended.
    void update();

    // Files are full paths. Sounds are loaded on first use and kept until unloadEffect().
    // Returns an id > 0, increasing with each call, or -1 when the file can't be played.
    int playEffect(const std::string& file, bool loop = false);
    // Unknown or ended ids are ignored.
    void stopEffect(int id);
    void stopAllEffects();
    void pauseEffect(int id);
    void resumeEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    // True from playEffect() until the effect is stopped or update() sees it ended; paused counts.
    bool isEffectPlaying(int id) const { return _effects.count(id) != 0; }
    bool preloadEffect(const std::string& file);
    // Stops the effects playing file, then frees it.
    void unloadEffect(const std::string& file);
    // unloadEffect() of every loaded sound.
    void unloadAllEffects();
    // Clamped to 0..1; applies to effects already playing.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }

    // Replaces the current music. False when the file can't be played.
    bool playMusic(const std::string& file, bool loop);
    // releaseData frees the music's data; otherwise replaying the same file reuses it.
    void stopMusic(bool releaseData = false);
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying() const { return _backend->isMusicPlaying(); }
    void setMusicVolume(float volume);
    float getMusicVolume() const { return _musicVolume; }

private:
    struct Effect {
        std::string file;
        bool paused = false;
    };

    std::unique_ptr<AudioBackend> _backend;
    std::map<int, Effect> _effects;  // by id, so "all" calls go in play order
    std::unordered_set<std::string> _loaded;
    int _nextId = 1;
    float _effectsVolume = 1.0f;
    float _musicVolume = 1.0f;
};

}  // namespace eng
