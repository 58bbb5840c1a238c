// The table's voice clips: recording through the host while the talk button is held, the upload
// of the clip, and the queue that plays clips one after the other, each in a slot of its length
// plus a short rest. Made with every table view and gone with it: its timers, the hold after a
// recording and the host's late answers all stop reaching anything once the view has left.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cache/ChatRecord.h"
#include "common/TableEventArgs.h"
#include "modules/game/normalgame/neighbours/SubControllers.h"

namespace rarov {

class VoicePlayView;

class VoicePlayController : public TableVoice {
public:
    static constexpr const char* TAG = "VoicePlayController";
    // A clip sounds this long after it is taken from the queue.
    static constexpr float kSoundDelay = 0.1f;
    // Its slot lasts its length and this rest.
    static constexpr float kSlotRest = 1.1f;
    // The length of a clip that has none.
    static constexpr double kDefaultSeconds = 10;
    // My new clip waits this long after the stop answer before it is queued.
    static constexpr float kHoldAfterRecord = 0.5f;
    // A start the host has not answered by then has failed: the table is never left muted.
    static constexpr float kStartAnswerWait = 3;
    // The same for a stop, which may take the host longer (it closes the file).
    static constexpr float kStopAnswerWait = 5;

    // ---- the queue ----
    void addVoice(const cache::VoiceData& voice) override;
    // Puts the clip at place `npos` (1 = next) of the waiting clips; `bolBreak` cuts the one that sounds.
    void insertVoice(const cache::VoiceData& voice, int npos = 1, bool bolBreak = false);
    // A tap on a clip of the chat log: stops the clip that sounds and plays this one now.
    void playClip(const cache::VoiceData& voice);
    void playNext();
    void stopPlaying();

    // ---- the recorder ----
    void startRecordVoice();
    void checkStopRecordVoice();
    void stopRecordVoice();
    void cancelRecordVoice();

    // ---- the overlay, with the flag the talk button reads ----
    void uiStartRecordVoice();
    void uiStopRecordVoice();
    void uiChangeVoiceToCancel();
    void uiChangeVoiceToRecord();

    // What the state table names, for the tests.
    const std::vector<cache::VoiceData>& queueVoices() const { return _queue; }
    int voiceHead() const { return _voiceHead; }
    int voiceTail() const { return _voiceTail; }
    bool isPlayingVoice() const { return _isPlayingVoice; }
    int handlerPlayingVoice() const { return _handlerPlayingVoice; }
    bool isRecordingVoice() const { return _isRecordingVoice; }
    bool startVoiceCallBacking() const { return _startVoiceCallBacking; }
    int startRecordVoiceCode() const { return _startRecordVoiceCode; }
    std::shared_ptr<VoicePlayView> voiceView() const;

protected:
    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;
    void onShowView() override;

private:
    // What a release or cancel during the start asked for, done when the answer comes.
    enum class AfterStart { Nothing, Stop, Cancel };

    void onStartAnswer(std::uint64_t request, const nlohmann::json& answer);
    void onStartTimedOut(std::uint64_t request);
    void failStart(int code);
    void onStopAnswer(std::uint64_t request, const nlohmann::json& answer);
    void uploadVoice(const std::string& path, int seconds);
    void sounding(const cache::VoiceData& clip, double seconds);
    void slotOver();
    void cancelTimers();
    void resetState();
    // The table view has gone: nothing of this table may sound or answer any more.
    void onViewGone();
    // "voice" + wall-clock seconds, with a suffix when that second already named a recording.
    std::string recordingStamp();
    bool live() const { return _live; }
    static void toastForCode(int code, bool atStart);
    static void muteEffects(bool mute);

    std::vector<cache::VoiceData> _queue;
    int _voiceHead = 1;
    int _voiceTail = 0;
    bool _isPlayingVoice = false;
    std::optional<std::uint64_t> _handlerPlaying;
    std::optional<std::uint64_t> _handlerTiming;
    int _handlerPlayingVoice = -1;
    bool _isRecordingVoice = false;
    bool _startVoiceCallBacking = false;
    int _startRecordVoiceCode = -1;
    AfterStart _afterStart = AfterStart::Nothing;
    // Numbers the start requests, so a late answer to an abandoned one is known.
    std::uint64_t _startRequest = 0;
    std::optional<std::uint64_t> _startTimer;
    std::uint64_t _stopRequest = 0;
    std::optional<std::uint64_t> _stopTimer;
    // The wall-clock second of the last recording and how many it named.
    std::int64_t _stampSecond = -1;
    int _stampCount = 0;
    bool _live = true;
};

}  // namespace rarov
