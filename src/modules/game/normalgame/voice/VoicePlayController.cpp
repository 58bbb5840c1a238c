/*
 * Plays the table's voice clips one after another and runs the recorder that adds the player's
 * own. Clips wait in a queue, and playNext gives each a timed slot: one timer starts the sound,
 * another ends the slot and calls playNext again. Recording is a conversation with the host, start
 * then stop or cancel, in which numbered requests and timers sort out late or absent answers.
 * _isRecordingVoice links the two halves, since playNext does nothing while it is set; every path
 * that ends a recording has to clear it before calling playNext. A finished recording is uploaded
 * and also put at the front of the local queue.
 */
#include "modules/game/normalgame/voice/VoicePlayController.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/voice/VoicePlayView.h"
#include "music/MusicPlayer.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;
namespace RC = GameConstants::RECORD_VOICE_CODE;

namespace {

Platform* host() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->host.platform.get() : nullptr;
}

MusicPlayer* music() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->musicPlayer.get() : nullptr;
}

// A true answer from the player is read as paused; without a music player nothing counts as
// paused.
bool chatVoicePaused() {
    MusicPlayer* m = music();
    return m && m->getChatEffectsEnabled();
}

// A number of the host's answer, whether it came as a number or as digits.
std::optional<double> numberIn(const nlohmann::json& answer, const char* key) {
    if (!answer.is_object() || !answer.contains(key)) return std::nullopt;
    const auto& v = answer[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The whole text must be a finite number: "12" gives 12, while "12s", an empty text and
        // "inf" give nothing.
        if (!s.empty() && end == s.c_str() + s.size() && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// Android hands its answers over as JSON text; iOS and the desktop as records.
nlohmann::json answerRecord(const nlohmann::json& answer) {
    if (answer.is_string()) {
        // Parsing runs without exceptions, and text that is not JSON becomes an empty record, so
        // numberIn finds no code and the caller's failure default applies.
        auto parsed = nlohmann::json::parse(answer.get<std::string>(), nullptr, false);
        return parsed.is_discarded() ? nlohmann::json::object() : parsed;
    }
    return answer;
}

// A length of 0 stands for unknown, as set by the insert event, and gets the default so that the
// slot still has a duration.
double seconds(const cache::VoiceData& clip) {
    return clip.duration > 0 ? clip.duration : VoicePlayController::kDefaultSeconds;
}

}  // namespace

std::shared_ptr<VoicePlayView> VoicePlayController::voiceView() const {
    return std::dynamic_pointer_cast<VoicePlayView>(_view);
}

// ---- lifecycle ---------------------------------------------------------------------------------------

std::shared_ptr<IView> VoicePlayController::onInitView() {
    auto view = VoicePlayView::create();
    using C = VoicePlayController;
    view->setOnGone(with<C>([](C& c) { c.onViewGone(); }));
    return view;
}

// Forgets any start still marked as pending, which would otherwise make startRecordVoice refuse.
void VoicePlayController::onShowView() {
    _startVoiceCallBacking = false;
    _startRecordVoiceCode = RC::NO_INIT;
}

void VoicePlayController::onInitModuleEvent() {
    using C = VoicePlayController;
    addModuleEvent<ET::START_RECORD_AUDIO>(with<C>([](C& c) { c.startRecordVoice(); }));
    addModuleEvent<ET::CHECK_STOP_RECORD_AUDIO>(with<C>([](C& c) { c.checkStopRecordVoice(); }));
    addModuleEvent<ET::CANCEL_RECORD_AUDIO>(with<C>([](C& c) { c.cancelRecordVoice(); }));
    addModuleEvent<ET::GAME_CHANGE_VOICE_TO_CANCEL>(with<C>([](C& c) { c.uiChangeVoiceToCancel(); }));
    addModuleEvent<ET::GAME_CHANGE_VOICE_TO_RECORD>(with<C>([](C& c) { c.uiChangeVoiceToRecord(); }));
    // Empty texts are left unset rather than copied, and a missing uin or duration becomes 0;
    // sounding and seconds deal with those cases.
    addModuleEvent<ET::INSERT_AUDIO_VOICE>(with<C>([](C& c, const InsertVoiceArgs& a) {
        cache::VoiceData clip;
        clip.broadcasting = a.voice.broadcasting;
        clip.uin = a.voice.uin.value_or(0);
        clip.duration = cache::voiceSeconds(a.voice.duration).value_or(0);
        if (!a.voice.uuid.empty()) clip.uuid = a.voice.uuid;
        if (!a.voice.file.empty()) clip.file = a.voice.file;
        c.insertVoice(clip, a.npos, a.bolBreak);
    }));
}

void VoicePlayController::onViewGone() {
    // Makes the teardown run once. With _live cleared, the queue and recorder methods that check
    // it return early from here on.
    if (!_live) return;
    _live = false;
    if (_startTimer) Util::removeTimer(*_startTimer);
    _startTimer.reset();
    if (_stopTimer) Util::removeTimer(*_stopTimer);
    _stopTimer.reset();
    // A recording of a table that is gone is dropped, not sent to the next one.
    if (_isRecordingVoice || _startVoiceCallBacking || _startRecordVoiceCode == RC::SUCCESS)
        if (Platform* p = host()) p->cancelRecordVoice();
    // The sound must be stopped before resetState, which overwrites the handle needed to stop it.
    stopPlaying();
    resetState();
    // The music player belongs to the runtime and not to this table, so a mute left on would
    // outlast it.
    muteEffects(false);
}

// ---- the queue ----------------------------------------------------------------------------------------

void VoicePlayController::addVoice(const cache::VoiceData& voice) {
    if (!live()) return;
    // Chat voice switched off while the clip was on its way.
    if (chatVoicePaused() && !table::isMe(voice.uin)) return;
    // The queue counts from 1: waiting clips are numbers _voiceHead to _voiceTail, stored one
    // index lower, and it is empty when the head is past the tail. The vector's size has to match
    // the tail before a clip is appended.
    _queue.resize(static_cast<std::size_t>(_voiceTail));
    _queue.push_back(voice);
    ++_voiceTail;
    // Returns at once if a clip is playing or a recording is on, and the new clip then waits its
    // turn.
    playNext();
}

// Puts a clip at place npos among those still waiting, 1 being the next to play. With head 3 and
// tail 5 three clips wait at indexes 2 to 4, so npos 2 inserts at index 3, and npos 9 is cut to 4
// and lands at the end, index 5.
void VoicePlayController::insertVoice(const cache::VoiceData& voice, int npos, bool bolBreak) {
    if (!live()) return;
    const int waiting = _voiceTail - _voiceHead + 1;
    npos = std::clamp(npos, 1, waiting + 1);
    _queue.resize(static_cast<std::size_t>(_voiceTail));
    _queue.insert(_queue.begin() + (_voiceHead + npos - 2), voice);
    ++_voiceTail;
    // Stopping frees the slot, so the playNext below can start at once; with npos 1 the clip it
    // takes is the one just inserted.
    if (bolBreak) stopPlaying();
    playNext();
}

void VoicePlayController::playClip(const cache::VoiceData& voice) { insertVoice(voice, 1, true); }

// Empties the queue and clears the playing and recording marks. The timers that wait for the
// host's start and stop answers are not touched here; onViewGone removes them itself.
void VoicePlayController::resetState() {
    cancelTimers();
    _queue.clear();
    _voiceHead = 1;
    _voiceTail = 0;
    _isPlayingVoice = false;
    _handlerPlayingVoice = -1;
    _isRecordingVoice = false;
    if (Runtime* rt = Runtime::peek()) rt->globals.GAME_IS_UI_RECORDING_VOICE = false;
}

// Both timers of a slot go together: a leftover slot timer would end the following clip's slot too
// early.
void VoicePlayController::cancelTimers() {
    if (_handlerPlaying) Util::removeTimer(*_handlerPlaying);
    if (_handlerTiming) Util::removeTimer(*_handlerTiming);
    _handlerPlaying.reset();
    _handlerTiming.reset();
}

void VoicePlayController::playNext() {
    if (!live() || _isPlayingVoice || _isRecordingVoice) return;
    // The queue has run dry, so head and tail return to 1 and 0 and played clips are released.
    if (_voiceHead > _voiceTail) {
        resetState();
        muteEffects(false);
        return;
    }
    muteEffects(false);
    const cache::VoiceData clip = _queue[static_cast<std::size_t>(_voiceHead - 1)];
    // The head moves on before the clip is judged, so a skipped clip is used up and the repeated
    // call ends at the latest when the queue is empty.
    ++_voiceHead;
    // Checked again here because chat voice may have been switched off while the clip waited, and
    // insertVoice does not check it.
    if (chatVoicePaused() && !table::isMe(clip.uin)) {
        playNext();
        return;
    }
    _isPlayingVoice = true;
    const double length = seconds(clip);
    using C = VoicePlayController;
    auto self = std::weak_ptr<C>(std::static_pointer_cast<C>(shared_from_this()));
    // The sound starts after a short delay and the slot ends by its own timer, not by the end of
    // the sound. A clip that cannot be played therefore still gives way to the next. The callbacks
    // hold their own copy of the clip, which the queue may drop meanwhile.
    _handlerPlaying = Util::runOnce(
        kSoundDelay,
        [self, clip, length] {
            if (auto c = self.lock()) c->sounding(clip, length);
        },
        self);
    _handlerTiming = Util::runOnce(
        static_cast<float>(length + kSlotRest),
        [self] {
            if (auto c = self.lock()) c->slotOver();
        },
        self);
    if (clip.broadcasting || table::isMe(clip.uin)) {
        PlayingVoiceArgs args;
        args.uin = clip.uin;
        // Announced one second longer than the clip: 5 seconds are sent as 6.
        args.duration = length + 1;
        table::bus().dispatch<ET::BROADCASTING_PLAYING_VOICE>(args);
    }
}

void VoicePlayController::sounding(const cache::VoiceData& clip, double length) {
    // This timer has fired, so cancelTimers must not try to remove it any more.
    _handlerPlaying.reset();
    // Returning early leaves the slot timer running; the slot passes in silence and slotOver moves
    // on.
    if (!live() || !clip.file || clip.file->empty()) return;
    Platform* p = host();
    Runtime* rt = Runtime::peek();
    std::string playable = *clip.file;
    // On iOS the last three characters are exchanged, so "clip.amr" is converted to "clip.wav";
    // elsewhere source and target are the same path.
    if (rt && rt->zt.device.platform == "ios" && playable.size() >= 3)
        playable = playable.substr(0, playable.size() - 3) + "wav";
    if (!p || !p->convertAmrToWav(*clip.file, playable)) {
        logw("a voice clip of " + std::to_string(clip.uin) + " cannot be converted; its slot stays silent", TAG);
        return;
    }
    MusicPlayer* m = music();
    const auto handle = m ? m->_playEffect(playable) : std::nullopt;
    // Without a handle no notice goes out, and stopPlaying in turn sends no clearing notice for
    // this clip.
    if (!handle) return;
    _handlerPlayingVoice = *handle;
    ChatNoticeArgs notice;
    notice.content_type = GC::CHAT_CONTENT_TYPE::NORMAL_VOICE;
    notice.duration = length;
    notice.op_uin = clip.uin;
    notice.nick = clip.nick;
    table::bus().dispatch<ET::GAME_PLAYING_VOICE_NOTIFY>(notice);
}

// The slot ran its full time, so the handle is just forgotten; stopping the effect and clearing
// the notice belong to stopPlaying, for a clip cut short.
void VoicePlayController::slotOver() {
    _handlerTiming.reset();
    _isPlayingVoice = false;
    _handlerPlayingVoice = -1;
    playNext();
}

// Ends the current slot and leaves the waiting clips in place. It does not start the next one;
// that is the caller's decision.
void VoicePlayController::stopPlaying() {
    cancelTimers();
    _isPlayingVoice = false;
    if (_handlerPlayingVoice != -1) {
        if (MusicPlayer* m = music()) m->stopEffect(_handlerPlayingVoice);
        _handlerPlayingVoice = -1;
        ChatNoticeArgs notice;
        notice.content_type = GC::CHAT_CONTENT_TYPE::NORMAL_VOICE;
        notice.isClean = true;
        table::bus().dispatch<ET::GAME_PLAYING_VOICE_NOTIFY>(notice);
    }
}

// ---- the recorder --------------------------------------------------------------------------------------

std::string VoicePlayController::recordingStamp() {
    const auto second = static_cast<std::int64_t>(std::floor(eng::Director::getInstance()->getWallTime()));
    // Keeps names apart within one second: three calls in second 1700 give "1700", "1700_1" and
    // "1700_2". Recording paths and upload names draw on the same counter.
    if (second == _stampSecond) {
        ++_stampCount;
    } else {
        _stampSecond = second;
        _stampCount = 0;
    }
    return std::to_string(second) + (_stampCount > 0 ? "_" + std::to_string(_stampCount) : "");
}

void VoicePlayController::startRecordVoice() {
    // One start at a time: while the host's answer is awaited a further start is ignored.
    if (!live() || _startVoiceCallBacking) return;
    Runtime* rt = Runtime::peek();
    Platform* p = host();
    if (!rt || !p) return;
    const std::string path = rt->globals.DIRECTORY_VOICE_CACHE + "voice" + recordingStamp();
    // All marks, the request number and the timer are set before the host is called, so an answer
    // that arrives during that call already finds its request waiting.
    _startVoiceCallBacking = true;
    _startRecordVoiceCode = RC::NO_INIT;
    _afterStart = AfterStart::Nothing;
    muteEffects(true);
    stopPlaying();
    table::bus().dispatch<ET::GAME_CALL_REMOVEALLPLAYINGVOICE_NOTIFY>();
    // Holds the queue from the request on, not just from the host's consent, so no clip sounds
    // into the opening of the recording.
    _isRecordingVoice = true;
    const std::uint64_t request = ++_startRequest;
    using C = VoicePlayController;
    _startTimer = Util::runOnce(kStartAnswerWait, with<C>([request](C& c) { c.onStartTimedOut(request); }),
                                std::weak_ptr<C>(std::static_pointer_cast<C>(shared_from_this())));
    p->startRecordVoice(path, GC::MAX_VOICE_RECORD_TIME,
                        with<C>([request](C& c, const nlohmann::json& a) { c.onStartAnswer(request, a); }));
}

void VoicePlayController::onStartAnswer(std::uint64_t request, const nlohmann::json& raw) {
    const nlohmann::json answer = answerRecord(raw);
    // An answer without a readable code counts as a failure.
    const int code = static_cast<int>(numberIn(answer, "error").value_or(RC::NO_VIOCE_FILE));
    // The answer counts only while its own request is the latest and still awaited; after a
    // time-out or once the view is gone it is not.
    if (!live() || request != _startRequest || !_startVoiceCallBacking) {
        // An abandoned start that the host began after all is ended at once.
        if (code == RC::SUCCESS)
            if (Platform* p = host()) p->cancelRecordVoice();
        return;
    }
    if (_startTimer) Util::removeTimer(*_startTimer);
    _startTimer.reset();
    // Must be cleared before the kept wish is carried out, since cancelRecordVoice would otherwise
    // store the wish again instead of acting on it.
    _startVoiceCallBacking = false;
    _startRecordVoiceCode = code;
    if (code != RC::SUCCESS) {
        failStart(code);
        return;
    }
    // Carries out what the player asked for while the host was silent. In both those cases the
    // overlay is never opened.
    const AfterStart after = std::exchange(_afterStart, AfterStart::Nothing);
    if (after == AfterStart::Cancel) {
        cancelRecordVoice();
    } else if (after == AfterStart::Stop) {
        stopRecordVoice();
    } else {
        uiStartRecordVoice();
    }
}

void VoicePlayController::onStartTimedOut(std::uint64_t request) {
    _startTimer.reset();
    if (!live() || request != _startRequest || !_startVoiceCallBacking) return;
    logw("the host did not answer the start of a recording; taken as failed", TAG);
    // With this cleared, a late answer to the same request takes the abandoned path in
    // onStartAnswer.
    _startVoiceCallBacking = false;
    _startRecordVoiceCode = RC::NO_INIT;
    _afterStart = AfterStart::Nothing;
    if (Platform* p = host()) p->cancelRecordVoice();
    failStart(RC::INIT_AUDIO_FAIL);
}

// The common end of a refused and an unanswered start: it tells the player, undoes the mute and
// the overlay, and lets the queue go on.
void VoicePlayController::failStart(int code) {
    toastForCode(code, true);
    muteEffects(false);
    _isRecordingVoice = false;
    uiStopRecordVoice();
    playNext();
}

void VoicePlayController::checkStopRecordVoice() {
    if (!live()) return;
    // A release before the host's answer is kept for the answer.
    if (_startVoiceCallBacking) {
        // Only one wish is kept, so a cancel that follows a release replaces it, and the other way
        // round.
        _afterStart = AfterStart::Stop;
        return;
    }
    // A release after a failed start, or a second one after the stop, finds another code here and
    // does nothing.
    if (_startRecordVoiceCode == RC::SUCCESS) stopRecordVoice();
}

void VoicePlayController::stopRecordVoice() {
    // Cleared first so that a repeated release cannot ask the host to stop twice.
    // _isRecordingVoice stays set until the answer, which keeps clips waiting.
    _startRecordVoiceCode = RC::NO_INIT;
    uiStopRecordVoice();
    Platform* p = host();
    if (!p) return;
    using C = VoicePlayController;
    const std::uint64_t request = ++_stopRequest;
    // A stop the host never answers must not keep the table muted and its clips waiting.
    _stopTimer = Util::runOnce(kStopAnswerWait, with<C>([request](C& c) {
                                   c._stopTimer.reset();
                                   if (request != c._stopRequest) return;
                                   logw("the host did not answer the end of a recording; taken as failed", TAG);
                                   c.onStopAnswer(request, nlohmann::json{{"error", -1}});
                               }),
                               std::weak_ptr<C>(std::static_pointer_cast<C>(shared_from_this())));
    p->stopRecordVoice(with<C>([request](C& c, const nlohmann::json& a) { c.onStopAnswer(request, answerRecord(a)); }));
}

void VoicePlayController::onStopAnswer(std::uint64_t request, const nlohmann::json& answer) {
    // Also turns away the answer to an earlier stop when a newer one has been sent.
    if (!live() || request != _stopRequest) return;
    // One answer a stop: a late one after the wait is dropped.
    ++_stopRequest;
    if (_stopTimer) Util::removeTimer(*_stopTimer);
    _stopTimer.reset();
    _isRecordingVoice = false;
    muteEffects(false);
    const int code = static_cast<int>(numberIn(answer, "error").value_or(-1));
    if (code != RC::SUCCESS) {
        toastForCode(code, false);
        playNext();
        return;
    }
    const auto length = numberIn(answer, "duration");
    const std::string path = answer.contains("recordPath") && answer["recordPath"].is_string()
                                 ? answer["recordPath"].get<std::string>()
                                 : std::string();
    // Less than one second, an unreadable length or no path is dropped without a message, and the
    // queue simply goes on.
    if (!length || *length < 1 || path.empty()) {
        playNext();
        return;
    }
    // Whole seconds, rounded down and capped at the recording limit: 7.8 is sent as 7.
    const int whole = std::min(static_cast<int>(std::floor(*length)), GC::MAX_VOICE_RECORD_TIME);
    uploadVoice(path, whole);
}

// Drops the recording without an upload. Before the host has answered the start there is nothing
// to cancel yet, so the wish is kept for onStartAnswer.
void VoicePlayController::cancelRecordVoice() {
    if (!live()) return;
    if (_startVoiceCallBacking) {
        _afterStart = AfterStart::Cancel;
        return;
    }
    _startRecordVoiceCode = RC::NO_INIT;
    if (Platform* p = host()) p->cancelRecordVoice();
    uiStopRecordVoice();
    _isRecordingVoice = false;
    muteEffects(false);
    playNext();
}

// Queues the clip locally and uploads it, independently of each other: the local playback is
// arranged before the host is looked up and does not wait for the upload's result.
void VoicePlayController::uploadVoice(const std::string& path, int length) {
    Runtime* rt = Runtime::peek();
    if (!rt) return;
    const std::int64_t me = table::myUin().value_or(0);
    cache::VoiceData mine;
    mine.broadcasting = false;
    mine.file = path;
    mine.uin = me;
    mine.duration = length;

    // Playback waits for the hold, then my clip goes first.
    _isRecordingVoice = true;
    using C = VoicePlayController;
    Util::targetDelayRun(_view.get(), kHoldAfterRecord, with<C>([mine](C& c) {
                             c._isRecordingVoice = false;
                             c.insertVoice(mine, 1, false);
                         }));

    Platform* p = host();
    if (!p) return;
    const std::string key = rt->cache && rt->cache->user.key && rt->host.native
                                ? rt->host.native->md5(*rt->cache->user.key)
                                : std::string();
    // The numbers go into the record as text, and the file name carries the uin and a fresh stamp.
    nlohmann::json record = {
        {"ext", "amr"},
        {"name", "file"},
        {"path", path},
        {"url", rt->globals.HTTP_NAME + "://" + rt->globals.HOST_NAME + "/upload/chat_voice"},
        {"duration", std::to_string(length)},
        {"fileName", "voice" + std::to_string(me) + recordingStamp() + ".amr"},
        {"uin", std::to_string(me)},
        {"key", key},
    };
    // The callback uses nothing of the controller, so it can still report a failure after the
    // table is gone.
    p->uploadFile(record, [](int code) {
        if (code == 0) return;
        logw("a voice clip was not uploaded: code " + std::to_string(code), TAG);
        table::toast(table::errorText(code, "voice_error_tips300"));
    });
}

// ---- the overlay -------------------------------------------------------------------------------------

void VoicePlayController::uiStartRecordVoice() {
    if (Runtime* rt = Runtime::peek()) rt->globals.GAME_IS_UI_RECORDING_VOICE = true;
    if (auto v = voiceView()) v->startRecordVoice();
}

void VoicePlayController::uiStopRecordVoice() {
    if (Runtime* rt = Runtime::peek()) rt->globals.GAME_IS_UI_RECORDING_VOICE = false;
    if (auto v = voiceView()) v->stopRecordVoice();
}

// Changes the overlay and the global mark only. The recording goes on, and sliding back restores
// both through uiChangeVoiceToRecord.
void VoicePlayController::uiChangeVoiceToCancel() {
    if (Runtime* rt = Runtime::peek()) rt->globals.GAME_IS_UI_RECORDING_VOICE = false;
    if (auto v = voiceView()) v->changeVoiceToCancel();
}

void VoicePlayController::uiChangeVoiceToRecord() {
    if (Runtime* rt = Runtime::peek()) rt->globals.GAME_IS_UI_RECORDING_VOICE = true;
    if (auto v = voiceView()) v->changeVoiceToRecord();
}

// ---- helpers -------------------------------------------------------------------------------------------

void VoicePlayController::toastForCode(int code, bool atStart) {
    // The general text, kept for codes without one of their own.
    const char* key = "voice_error_tips300";
    switch (code) {
    case RC::SHORT: key = "voice_error_tips100"; break;
    case RC::BUSY: key = "voice_error_tips104"; break;
    case RC::NO_MIKE_AUTH: key = "voice_error_tips103"; break;
    case RC::INIT_AUDIO_FAIL: key = "voice_error_tips106"; break;
    case RC::NO_VIOCE_FILE: key = "voice_error_tips105"; break;
    case RC::NO_AUDIO_AUTH:
        // At the start a missing audio permission shows no toast; at the end of a recording it
        // gets the general text.
        if (atStart) return;
        break;
    default: break;
    }
    table::toast(table::text(key));
}

void VoicePlayController::muteEffects(bool mute) {
    if (MusicPlayer* m = music()) m->setEffectMute(mute);
}

}  // namespace rarov
