/*
 * Records voice clips into memory, writes them as WAV files and uploads them, all driven by one
 * scheduled update. start() opens a device or the fixture into _recording, the update set up by
 * pump() drains it, and stop() takes the last samples before finish() empties _recording and
 * writes the file. Answers to start() and stop() wait in _due for that update, while upload
 * answers come out of its poll of _http. _recording is the state that gates the calls: while it is
 * set a second start() is refused, and stop() or cancel() clears it.
 */
#include "platform/windows/DesktopVoice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "eng/Scheduler.h"
#include "framework/log/Log.h"

namespace rarov {

namespace RC = HOST_RECORD_VOICE_CODE;

namespace {

// Low byte first, whatever the machine's own order: 0x1234 is written as 34 12.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Low half first, so 44100 (0x0000AC44) is written as 44 AC 00 00.
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
// The caller must make sure that at + 3 lies inside b; nothing is checked here. Each byte passes
// through unsigned char because a plain char of 0x80 or more may be negative and would spread its
// sign over the higher bytes.
std::uint32_t get32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t get16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::error_code ec;
    // The size is checked before anything is read, so an oversized file never reaches memory. A
    // missing file sets ec and ends here too.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > DesktopVoice::kMaxClipBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The result code of the upload's answer: the JSON `ret` of a 2xx answer, else the HTTP status,
// else -1 for no answer at all.
int uploadCode(const eng::HttpResponse& r) {
    if (!r.ok) return r.status != 0 ? static_cast<int>(r.status) : -1;
    // With exceptions off, a body that is not JSON gives a discarded value; it is no object, so
    // the answer becomes -1.
    auto body = nlohmann::json::parse(r.body, nullptr, false);
    if (body.is_object() && body.contains("ret") && body["ret"].is_number_integer()) return body["ret"].get<int>();
    return -1;
}

// Form fields are text, so a number is printed: a duration of 7 becomes "7". A missing key, null,
// a boolean or a nested value gives an empty string.
std::string text(const nlohmann::json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return "";
    const auto& v = record[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return "";
}

}  // namespace

DesktopVoice::DesktopVoice(Settings settings) : _settings(std::move(settings)) {
    if (_settings.fixture.empty()) return;
    // The clip is decoded once and kept for all recordings. _fixtureRate changes only when parsing
    // succeeds.
    if (auto clip = readWav(_settings.fixture, &_fixtureRate)) {
        _fixture = std::move(*clip);
    } else {
        logw("the voice fixture " + _settings.fixture + " is not a 16-bit PCM WAV file; none is used", TAG);
    }
}

DesktopVoice::~DesktopVoice() {
    // The device is closed before the audio subsystem is shut down below, and the update is
    // unscheduled because its lambdas hold this.
    closeCapture();
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
    if (_audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double DesktopVoice::now() const {
    eng::Director* d = eng::Director::peekInstance();
    return d ? d->getTotalTime() : 0;
}

// ---- the frame loop --------------------------------------------------------------------------------

void DesktopVoice::later(std::function<void()> fn) {
    // The queue delays fn to the scheduled update, so a caller of start() or stop() returns before
    // its callback runs.
    _due.push_back(std::move(fn));
    pump();
}

void DesktopVoice::pump() {
    eng::Director* d = eng::Director::peekInstance();
    if (!d) return;
    // Every frame while something is due, recorded or sent; idle otherwise.
    d->getScheduler()->scheduleUpdate(
        this,
        [this](float) {
            takeCapture();
            if (_http) _http->poll();
            // The queue is moved out before its entries run: a callback may call start() or
            // stop(), which append to _due, and that must not disturb this loop. What they add
            // waits for the next update. The clear() is there because a moved-from deque has no
            // specified content.
            auto due = std::move(_due);
            _due.clear();
            for (auto& fn : due) fn();
        },
        false, _alive,
        [this](eng::FrameWait& w) {
            if (!_due.empty() || _recording || (_http && _http->pendingCount() > 0)) w.within(0);
        });
}

// ---- recording ---------------------------------------------------------------------------------------

std::optional<std::uint32_t> DesktopVoice::openCapture() {
    // Returning nothing here sends start() on to the fixture, the same way as a missing device
    // does.
    if (_settings.fixtureOnly) return std::nullopt;
    // The audio subsystem is started by the first recording that needs it and stays up until the
    // destructor, which reads the same flag.
    if (!_audioInit) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::nullopt;
        _audioInit = true;
    }
    if (SDL_GetNumAudioDevices(1) <= 0) return std::nullopt;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No callback is set in want, so SDL queues the captured sound for SDL_DequeueAudio. The final
    // 0 allows no format changes: SDL converts to what was asked, which is why Recording::rate can
    // keep its default of kRate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (id == 0) {
        logw(std::string("the capture device does not open: ") + SDL_GetError(), TAG);
        return std::nullopt;
    }
    // SDL opens devices paused; without this call the queue would stay empty.
    SDL_PauseAudioDevice(id, 0);
    return id;
}

void DesktopVoice::closeCapture() {
    if (_recording && _recording->device != 0) {
        SDL_CloseAudioDevice(_recording->device);
        // Zero prevents a second close, but it is also the mark of a fixture recording, so
        // finish() and cancel() take _recording away right after this.
        _recording->device = 0;
    }
}

void DesktopVoice::takeCapture() {
    if (!_recording) return;
    Recording& r = *_recording;
    // The limit in samples: 60 seconds at 16000 Hz is 960000.
    const std::size_t cap = static_cast<std::size_t>(r.maxSeconds) * static_cast<std::size_t>(r.rate);
    if (r.device != 0) {
        std::int16_t buffer[4096];
        for (;;) {
            const Uint32 got = SDL_DequeueAudio(r.device, buffer, sizeof buffer);
            if (got == 0) break;
            r.samples.insert(r.samples.end(), buffer, buffer + got / sizeof(std::int16_t));
        }
    } else if (!_fixture.empty()) {
        // The fixture plays on in a loop for as long as the button is held.
        const auto want = static_cast<std::size_t>(std::max(0.0, now() - r.startedAt) * r.rate);
        // Only the samples missing since the last call are added. After 2.5 seconds at 16000 Hz,
        // 40000 are wanted; with a clip of 16000 samples, sample 16000 is again the clip's first.
        while (r.samples.size() < std::min(want, cap))
            r.samples.push_back(_fixture[r.samples.size() % _fixture.size()]);
    }
    // A device can deliver past the limit, so the surplus is cut. The recording itself stays open
    // until stop() or cancel().
    if (r.samples.size() > cap) r.samples.resize(cap);
}

void DesktopVoice::start(const std::string& filePath, int maxSeconds, HostCallback cb) {
    int code = RC::SUCCESS;
    if (_recording) {
        code = RC::BUSY;
    } else {
        Recording r;
        r.path = filePath;
        r.startedAt = now();
        // A limit of zero or less would cut every sample, so one second is the least.
        r.maxSeconds = std::max(1, maxSeconds);
        if (auto device = openCapture()) {
            r.device = *device;
            _recording = std::move(r);
        } else if (!_fixture.empty()) {
            // The fixture keeps its own rate; the length, the limit and the WAV header are all
            // worked out from it.
            r.rate = _fixtureRate;
            _recording = std::move(r);
            logi("no capture device: the fixture clip is recorded", TAG);
        } else {
            code = RC::INIT_AUDIO_FAIL;
        }
    }
    later([cb = std::move(cb), code] {
        if (cb) cb(nlohmann::json{{"error", code}});
    });
}

void DesktopVoice::stop(HostCallback cb) {
    if (!_recording) {
        later([cb = std::move(cb)] {
            if (cb) cb(nlohmann::json{{"error", RC::NO_VIOCE_FILE}});
        });
        return;
    }
    // Takes what SDL queued since the last frame, because finish() closes the device and its queue
    // is lost with it.
    takeCapture();
    finish(std::move(cb));
}

void DesktopVoice::finish(HostCallback cb) {
    closeCapture();
    // Requires a set _recording, which stop() has checked. It is emptied before the answer is
    // queued, so the callback already finds recording() false and may start again.
    Recording r = std::move(*_recording);
    _recording.reset();
    // The length comes from the samples, not the clock: 15999 samples at 16000 Hz are still under
    // a second, and no file is written.
    const double seconds = static_cast<double>(r.samples.size()) / r.rate;
    nlohmann::json answer;
    if (seconds < 1) {
        answer = {{"error", RC::SHORT}};
    } else {
        std::ofstream out(r.path, std::ios::binary | std::ios::trunc);
        out << wavBytes(r.samples, r.rate);
        // Closing flushes the buffer, so a write that fails only then is still seen by the test
        // below.
        out.close();
        if (!out) {
            answer = {{"error", RC::NO_VIOCE_FILE}};
        } else {
            // The duration is cut to whole seconds: 40000 samples at 16000 Hz last 2.5 and are
            // reported as 2.
            answer = {{"error", RC::SUCCESS}, {"recordPath", r.path}, {"duration", static_cast<int>(seconds)}};
        }
    }
    later([cb = std::move(cb), answer] {
        if (cb) cb(answer);
    });
}

// Drops the samples without any answer. No file has to be removed, since only finish() writes one.
void DesktopVoice::cancel() {
    if (!_recording) return;
    closeCapture();
    _recording.reset();
}

// ---- conversion ---------------------------------------------------------------------------------------

bool DesktopVoice::convert(const std::string& amrFilePath, const std::string& wavFilePath) {
    if (amrFilePath.empty() || wavFilePath.empty()) return false;
    if (!readWav(amrFilePath)) return false;
    // The clip is already in place, and copying a file onto itself would report an error.
    if (amrFilePath == wavFilePath) return true;
    std::error_code ec;
    std::filesystem::copy_file(amrFilePath, wavFilePath, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

std::string DesktopVoice::wavBytes(const std::vector<std::int16_t>& samples, int rate) {
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 16000 samples make 32000 data bytes, a size
    // of 32036 and a file of 32044.
    put32(out, 36 + data);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

std::optional<std::vector<std::int16_t>> DesktopVoice::readWav(const std::string& path, int* rate) {
    const auto bytes = readSmallFile(path);
    if (!bytes) return std::nullopt;
    return parseWav(*bytes, rate);
}

std::optional<std::vector<std::int16_t>> DesktopVoice::parseWav(std::string_view b, int* rate) {
    if (b.size() < 12 || b.size() > kMaxClipBytes || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return std::nullopt;
    int channels = 0, bits = 0, sampleRate = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t size = get32(b, at + 4);
        const std::size_t body = at + 8;
        // Compared with what is left rather than added to body, so a huge size cannot wrap round.
        if (size > b.size() - body) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            if (get16(b, body) != 1) return std::nullopt;  // PCM only
            channels = get16(b, body + 2);
            sampleRate = static_cast<int>(get32(b, body + 4));
            bits = get16(b, body + 14);
        } else if (id == "data") {
            // A data chunk ahead of its format chunk finds bits still 0 and is refused.
            if (bits != 16 || (channels != 1 && channels != 2) || sampleRate <= 0) return std::nullopt;
            std::vector<std::int16_t> samples;
            const std::size_t frames = size / (2u * static_cast<unsigned>(channels));
            samples.reserve(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<std::int16_t>(get16(b, body + (i * static_cast<std::size_t>(channels) + c) * 2));
                // Channels are averaged in an int, where two samples cannot overflow: 100 and -50
                // give 25.
                samples.push_back(static_cast<std::int16_t>(sum / channels));
            }
            if (rate) *rate = sampleRate;
            return samples;
        }
        // Chunks are padded to an even length, so one of 5 bytes is followed by the next after 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// ---- upload ------------------------------------------------------------------------------------------

void DesktopVoice::upload(const nlohmann::json& record, CodeCallback cb) {
    const std::string url = _settings.uploadUrl.empty() ? text(record, "url") : _settings.uploadUrl;
    const std::string path = text(record, "path");
    const std::string fieldName = text(record, "name").empty() ? "file" : text(record, "name");
    std::vector<eng::FormField> fields;
    // A key the record lacks is still sent, as an empty field.
    for (const char* key : {"ext", "duration", "fileName", "uin", "key"})
        fields.push_back(eng::FormField::text(key, text(record, key)));
    fields.push_back(eng::FormField::file(fieldName, path, text(record, "fileName"), "audio/amr"));
    if (!_http) _http = std::make_unique<eng::HttpClient>();
    eng::HttpOptions options;
    options.timeoutSeconds = kUploadTimeout;
    options.followRedirects = false;
    _http->postForm(url, std::move(fields), options, [cb = std::move(cb)](const eng::HttpResponse& r) {
        const int code = uploadCode(r);
        if (code != 0) logw("the voice upload failed: code " + std::to_string(code) + " " + r.message, TAG);
        if (cb) cb(code);
    });
    // Keeps frames coming while the request is pending, since the answer is only handed out by
    // poll().
    pump();
}

}  // namespace rarov
