// What a phone's host does for the module's voice clips, done on this machine: recording from the
// default SDL capture device (or, where there is none or when asked, a fixture clip played in its
// place), the clip written as 16-bit mono WAV, its conversion for playback, and the multipart
// upload with libcurl. Everything runs on the frame loop: the capture is queued by SDL and taken
// every frame, the answers come a frame after the asks, as a host's would.
//
// The desktop writes its clips as WAV under the module's ".amr" names: it has no AMR encoder, and
// its conversion accepts only what it wrote (a WAV file), so another host's AMR clip stays silent.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace eng {
class HttpClient;
}

namespace rarov {

class DesktopVoice {
public:
    static constexpr const char* TAG = "DesktopVoice";
    static constexpr int kRate = 16000;
    // Clips are small: a minute of 16 kHz mono is under 2 MB.
    static constexpr std::uintmax_t kMaxClipBytes = 8u << 20;
    static constexpr double kUploadTimeout = 30;

    struct Settings {
        // A WAV clip recorded in place of a microphone; none: no fixture.
        std::string fixture;
        // Records the fixture even where a capture device exists.
        bool fixtureOnly = false;
        // Replaces the address of the module's upload record when set.
        std::string uploadUrl;
    };

    explicit DesktopVoice(Settings settings);
    ~DesktopVoice();
    DesktopVoice(const DesktopVoice&) = delete;
    DesktopVoice& operator=(const DesktopVoice&) = delete;

    void start(const std::string& filePath, int maxSeconds, HostCallback cb);
    void stop(HostCallback cb);
    void cancel();
    bool convert(const std::string& amrFilePath, const std::string& wavFilePath);
    // `record` holds the form fields; its `key` goes out in the form and nowhere else.
    void upload(const nlohmann::json& record, CodeCallback cb);

    bool recording() const { return _recording.has_value(); }
    // True while the clip comes from the fixture rather than a device.
    bool usingFixture() const { return _recording && _recording->device == 0; }

    // A 16-bit mono WAV file of the samples.
    static std::string wavBytes(const std::vector<std::int16_t>& samples, int rate);
    // The samples of a 16-bit mono or stereo PCM WAV file (stereo mixed down); nothing for
    // anything else.
    static std::optional<std::vector<std::int16_t>> readWav(const std::string& path, int* rate = nullptr);
    // The same of a file's bytes.
    static std::optional<std::vector<std::int16_t>> parseWav(std::string_view bytes, int* rate = nullptr);

private:
    struct Recording {
        std::string path;
        double startedAt = 0;
        int maxSeconds = 0;
        std::uint32_t device = 0;  // 0: the fixture
        int rate = kRate;
        std::vector<std::int16_t> samples;
    };

    void later(std::function<void()> fn);
    void pump();
    void takeCapture();
    void finish(HostCallback cb);
    double now() const;
    std::optional<std::uint32_t> openCapture();
    void closeCapture();

    Settings _settings;
    std::optional<Recording> _recording;
    std::vector<std::int16_t> _fixture;
    int _fixtureRate = kRate;
    bool _audioInit = false;
    std::deque<std::function<void()>> _due;
    std::unique_ptr<eng::HttpClient> _http;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace rarov
