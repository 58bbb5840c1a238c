/*
 * Plays sound effects and music through a replaceable backend. AudioEngine hands out effect ids
 * and tracks loaded files and paused effects, while an AudioBackend does the playing: one drives
 * SDL_mixer, the other makes no sound and records the calls it gets. An effect that ends by itself
 * is noticed only when the engine's update() collects the finished ids from the backend, so
 * update() has to run regularly or entries of ended sounds pile up.
 */
#include "eng/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace eng {

namespace {

// NaN counts as silence.
float clampVolume(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

// Maps 0..1 to SDL_mixer's 0..128, so 0.5 becomes 64. The clamp matters: SDL_mixer takes a
// negative volume as a query and would change nothing.
int mixVolume(float v) { return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

// The error_code overload makes a missing or unreadable path return false instead of throwing.
bool isRegularFile(const std::string& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// Enough for overlapping table sounds; when all are busy a new effect fails instead of cutting one.
constexpr int kMixerChannels = 32;

// Mix_OpenAudio and the channels are process-wide, so two backends would fight over them.
std::atomic<bool> g_mixerOpen{false};

}  // namespace

// ---------------------------------------------------------------------------------------------
// MixerAudioBackend

ErrorOr<std::unique_ptr<MixerAudioBackend>> MixerAudioBackend::open() {
    // Claims the mixer in one atomic step. Each failure below that returns must clear the flag
    // again, or no later open() could succeed.
    bool expected = false;
    if (!g_mixerOpen.compare_exchange_strong(expected, true)) return fail("the mixer is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_mixerOpen = false;
        return fail(std::string("SDL_InitSubSystem(audio): ") + SDL_GetError());
    }
    // Failure only means OGG support is missing; WAV still works.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string message = std::string("Mix_OpenAudio: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixerOpen = false;
        return fail(std::move(message));
    }
    Mix_AllocateChannels(kMixerChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

// Playback is halted before the chunks and music it reads are freed. The flag is cleared last, so
// another backend cannot open the mixer while this one is still closing it.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, chunk] : _chunks) Mix_FreeChunk(chunk);
    if (_music) Mix_FreeMusic(_music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerOpen = false;
}

// Returns -1 for an id that has no channel. Callers must test for that, because SDL_mixer reads
// channel -1 as all channels: pausing an ended effect would otherwise pause everything.
int MixerAudioBackend::channelOf(int id) const {
    auto it = _channelOfId.find(id);
    return it == _channelOfId.end() ? -1 : it->second;
}

// Reports the channel's effect as finished and removes it from both maps, which must stay mirrors
// of each other. The erase through the iterator comes last because the lines before it still read
// the id from it.
void MixerAudioBackend::forgetChannel(int channel) {
    auto it = _idOfChannel.find(channel);
    if (it == _idOfChannel.end()) return;
    _finished.push_back(it->second);
    _channelOfId.erase(it->second);
    _idOfChannel.erase(it);
}

bool MixerAudioBackend::preload(const std::string& file) {
    // Each file is decoded once and its chunk shared by all effects that play it.
    if (_chunks.count(file)) return true;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        SDL_Log("Audio: cannot load %s: %s", file.c_str(), Mix_GetError());
        return false;
    }
    _chunks.emplace(file, chunk);
    return true;
}

void MixerAudioBackend::unload(const std::string& file) {
    auto it = _chunks.find(file);
    if (it == _chunks.end()) return;
    // Halts the channels still playing it; the next poll forgets their ids.
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

bool MixerAudioBackend::playEffect(int id, const std::string& file, bool loop, float volume) {
    if (!preload(file)) return false;
    // Channel -1 asks for any free channel. The last argument counts repeats, so 0 plays once and
    // -1 loops without end.
    const int channel = Mix_PlayChannel(-1, _chunks.at(file), loop ? -1 : 0);
    if (channel < 0) return false;
    // The channel may have been freed by an effect that ended since the last poll; without this
    // its old id would control the new sound.
    forgetChannel(channel);
    // A channel keeps the volume of its previous sound, so it is set anew for each effect.
    Mix_Volume(channel, mixVolume(volume));
    _channelOfId[id] = channel;
    _idOfChannel[channel] = id;
    return true;
}

// The id is not added to _finished: the engine drops its own entry when it stops an effect.
// Unknown ids are ignored.
void MixerAudioBackend::stopEffect(int id) {
    auto it = _channelOfId.find(id);
    if (it == _channelOfId.end()) return;
    Mix_HaltChannel(it->second);
    _idOfChannel.erase(it->second);
    _channelOfId.erase(it);
}

void MixerAudioBackend::stopAll() {
    Mix_HaltChannel(-1);
    _channelOfId.clear();
    _idOfChannel.clear();
}

void MixerAudioBackend::pause(int id) {
    if (int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
}

void MixerAudioBackend::resume(int id) {
    if (int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
}

void MixerAudioBackend::setEffectsVolume(float volume) { Mix_Volume(-1, mixVolume(volume)); }

std::vector<int> MixerAudioBackend::takeFinishedEffects() {
    // Polled here rather than via Mix_ChannelFinished, whose callback runs on the audio thread.
    std::vector<int> idle;
    // Idle channels are collected first because forgetChannel() erases from the map being walked
    // here. Mix_Playing() also counts a paused channel as playing, so a paused effect is not taken
    // for a finished one.
    for (const auto& [channel, id] : _idOfChannel)
        if (!Mix_Playing(channel)) idle.push_back(channel);
    for (int channel : idle) forgetChannel(channel);
    std::vector<int> finished;
    // The swap empties the member list, so each finished id is handed over once.
    finished.swap(_finished);
    return finished;
}

bool MixerAudioBackend::playMusic(const std::string& file, bool loop) {
    if (!_music || _musicFile != file) {
        // The new music is loaded before the old is halted and freed, so a failed load leaves the
        // current music playing.
        Mix_Music* music = Mix_LoadMUS(file.c_str());
        if (!music) {
            SDL_Log("Audio: cannot load music %s: %s", file.c_str(), Mix_GetError());
            return false;
        }
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        _music = music;
        _musicFile = file;
    }
    // Here the count is of plays, not repeats as for effects: 1 plays once, -1 loops without end.
    return Mix_PlayMusic(_music, loop ? -1 : 1) == 0;
}

// Without releaseData the music stays loaded, and playing the same file again skips the load.
void MixerAudioBackend::stopMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData && _music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
        _musicFile.clear();
    }
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

// Mix_PlayingMusic() stays true while music is paused, hence the second test.
bool MixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }

// ---------------------------------------------------------------------------------------------
// SilentAudioBackend

int SilentAudioBackend::loadCount(const std::string& file) const {
    auto it = _loads.find(file);
    return it == _loads.end() ? 0 : it->second;
}

// Ends a playing effect by hand. An id that is not playing is ignored, so a repeated call reports
// nothing twice.
void SilentAudioBackend::finishEffect(int id) {
    if (_playing.erase(id)) _finished.push_back(id);
}

// The call is recorded even when it fails, but only successes are counted. Unlike the mixer
// backend, a repeated preload counts as another load.
bool SilentAudioBackend::preload(const std::string& file) {
    record({Kind::preload, file, false, 0, 0.0f, false});
    if (!isRegularFile(file)) return false;
    _loaded.insert(file);
    ++_loads[file];
    return true;
}

void SilentAudioBackend::unload(const std::string& file) {
    record({Kind::unload, file, false, 0, 0.0f, false});
    _loaded.erase(file);
}

bool SilentAudioBackend::playEffect(int id, const std::string& file, bool loop, float volume) {
    record({Kind::playEffect, file, loop, id, volume, false});
    // Strict on purpose: the engine must have loaded the sound first.
    if (!_loaded.count(file)) return false;
    // In Quiet mode a one-shot effect is reported finished at once, since no sound will run out
    // later to end it. A looping one stays in _playing until it is stopped.
    if (_mode == Mode::Quiet && !loop) {
        _finished.push_back(id);
        return true;
    }
    _playing.insert(id);
    return true;
}

void SilentAudioBackend::stopEffect(int id) {
    record({Kind::stopEffect, {}, false, id, 0.0f, false});
    _playing.erase(id);
}

void SilentAudioBackend::stopAll() {
    record({Kind::stopAll, {}, false, 0, 0.0f, false});
    _playing.clear();
}

void SilentAudioBackend::pause(int id) { record({Kind::pause, {}, false, id, 0.0f, false}); }

void SilentAudioBackend::resume(int id) { record({Kind::resume, {}, false, id, 0.0f, false}); }

void SilentAudioBackend::setEffectsVolume(float volume) {
    record({Kind::setEffectsVolume, {}, false, 0, volume, false});
}

std::vector<int> SilentAudioBackend::takeFinishedEffects() {
    std::vector<int> finished;
    finished.swap(_finished);
    return finished;
}

bool SilentAudioBackend::playMusic(const std::string& file, bool loop) {
    record({Kind::playMusic, file, loop, 0, 0.0f, false});
    if (!isRegularFile(file)) return false;
    _musicOn = true;
    _musicPaused = false;
    return true;
}

void SilentAudioBackend::stopMusic(bool releaseData) {
    record({Kind::stopMusic, {}, false, 0, 0.0f, releaseData});
    _musicOn = false;
    _musicPaused = false;
}

void SilentAudioBackend::pauseMusic() {
    record({Kind::pauseMusic, {}, false, 0, 0.0f, false});
    // Pausing has no effect on the state unless music is on, so music started later does not begin
    // paused.
    if (_musicOn) _musicPaused = true;
}

void SilentAudioBackend::resumeMusic() {
    record({Kind::resumeMusic, {}, false, 0, 0.0f, false});
    _musicPaused = false;
}

void SilentAudioBackend::setMusicVolume(float volume) { record({Kind::setMusicVolume, {}, false, 0, volume, false}); }

// ---------------------------------------------------------------------------------------------
// AudioEngine

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>(SilentAudioBackend::Mode::Quiet)) {}

// The backend frees whatever is still loaded when it goes.
AudioEngine::~AudioEngine() = default;

std::unique_ptr<AudioEngine> AudioEngine::createDefault() {
    // SDL_GetHint also sees the environment variable of the same name.
    const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    // With SDL's dummy driver selected nothing could be heard, so the audio device is not opened
    // at all.
    if (driver && SDL_strcasecmp(driver, "dummy") == 0)
        return std::make_unique<AudioEngine>(std::make_unique<SilentAudioBackend>(SilentAudioBackend::Mode::Quiet));
    auto mixer = MixerAudioBackend::open();
    if (mixer) return std::make_unique<AudioEngine>(std::move(mixer).value());
    SDL_Log("Audio: no sound output (%s); continuing silently", mixer.error().reason.c_str());
    return std::make_unique<AudioEngine>(std::make_unique<SilentAudioBackend>(SilentAudioBackend::Mode::Quiet));
}

// Ids the engine has already dropped may still turn up here; erasing them does nothing.
void AudioEngine::update() {
    for (int id : _backend->takeFinishedEffects()) _effects.erase(id);
}

// Returns the new effect's id, or -1 if the file cannot be loaded or the backend cannot play it.
// Loading comes first because the silent backend refuses files it has not loaded.
int AudioEngine::playEffect(const std::string& file, bool loop) {
    if (!preloadEffect(file)) return -1;
    const int id = _nextId;
    if (!_backend->playEffect(id, file, loop, _effectsVolume)) return -1;
    // An id is used up only on success: if playing with id 5 fails, the next effect gets 5.
    ++_nextId;
    _effects.emplace(id, Effect{file});
    return id;
}

void AudioEngine::stopEffect(int id) {
    auto it = _effects.find(id);
    if (it == _effects.end()) return;
    _backend->stopEffect(id);
    _effects.erase(it);
}

void AudioEngine::stopAllEffects() {
    _backend->stopAll();
    _effects.clear();
}

// The paused flag lets a second pause, or a resume without a pause, end here without reaching the
// backend.
void AudioEngine::pauseEffect(int id) {
    auto it = _effects.find(id);
    if (it == _effects.end() || it->second.paused) return;
    _backend->pause(id);
    it->second.paused = true;
}

void AudioEngine::resumeEffect(int id) {
    auto it = _effects.find(id);
    if (it == _effects.end() || !it->second.paused) return;
    _backend->resume(id);
    it->second.paused = false;
}

// Covers only effects that exist now; one started afterwards plays normally.
void AudioEngine::pauseAllEffects() {
    for (auto& [id, effect] : _effects) {
        if (effect.paused) continue;
        _backend->pause(id);
        effect.paused = true;
    }
}

void AudioEngine::resumeAllEffects() {
    for (auto& [id, effect] : _effects) {
        if (!effect.paused) continue;
        _backend->resume(id);
        effect.paused = false;
    }
}

bool AudioEngine::preloadEffect(const std::string& file) {
    if (_loaded.count(file)) return true;
    if (!_backend->preload(file)) return false;
    _loaded.insert(file);
    return true;
}

// Effects using the file are stopped and forgotten before its data goes, so no id remains for a
// sound that was unloaded. A file that is not loaded is ignored.
void AudioEngine::unloadEffect(const std::string& file) {
    if (!_loaded.erase(file)) return;
    for (auto it = _effects.begin(); it != _effects.end();) {
        if (it->second.file == file) {
            _backend->stopEffect(it->first);
            it = _effects.erase(it);
        } else {
            ++it;
        }
    }
    _backend->unload(file);
}

void AudioEngine::unloadAllEffects() {
    // Works on a copy because unloadEffect() erases from _loaded, which would invalidate a loop
    // over the set itself.
    const std::vector<std::string> files(_loaded.begin(), _loaded.end());
    for (const std::string& file : files) unloadEffect(file);
}

// The backend call reaches effects already playing; the stored value is passed along with each
// effect started later.
void AudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clampVolume(volume);
    _backend->setEffectsVolume(_effectsVolume);
}

bool AudioEngine::playMusic(const std::string& file, bool loop) { return _backend->playMusic(file, loop); }

void AudioEngine::stopMusic(bool releaseData) { _backend->stopMusic(releaseData); }

void AudioEngine::pauseMusic() { _backend->pauseMusic(); }

void AudioEngine::resumeMusic() { _backend->resumeMusic(); }

void AudioEngine::setMusicVolume(float volume) {
    _musicVolume = clampVolume(volume);
    _backend->setMusicVolume(_musicVolume);
}

}  // namespace eng
