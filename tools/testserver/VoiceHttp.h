// The game server's HTTP side for voice clips, on loopback: "POST /upload/chat_voice" takes a
// multipart form (the clip in the part "file", with `uin`, `key`, `duration`, `ext` and
// `fileName`), checks the uploader's credential, stores the clip under a name of its own and
// reports it; "GET /voice/<name>" serves a stored clip back. One request a connection; requests,
// bodies and idle connections are capped. Single-threaded: poll() does all the socket work.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "eng/ErrorOr.h"

namespace rarov::testserver {

class VoiceHttp {
public:
    static constexpr const char* TAG = "VoiceHttp";
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 4u << 20;
    static constexpr double kIdleSeconds = 10;
    // The refusals, in the `ret` of the answer (ours; their texts go out with the login reply).
    static constexpr int BAD_UPLOAD = 1150;
    static constexpr int BAD_CREDENTIAL = 1151;
    static constexpr int NOT_AT_TABLE = 1152;

    struct Upload {
        std::int64_t uin = 0;
        std::string key;
        int duration = 0;
        std::string bytes;
    };
    struct Options {
        std::string host = "127.0.0.1";  // loopback only
        int port = 0;                    // 0: any free port
        // Where the clips are kept; made when missing.
        std::string folder;
        std::function<double()> clock;
        // Decides on an upload: 0 to take it, else the refusal's code.
        std::function<int(const Upload&)> check;
        // A clip taken, with its address (duration included).
        std::function<void(const Upload&, const std::string& url)> stored;
    };

    explicit VoiceHttp(Options options);
    ~VoiceHttp();
    VoiceHttp(const VoiceHttp&) = delete;
    VoiceHttp& operator=(const VoiceHttp&) = delete;

    eng::ErrorOr<void> listen();
    int port() const { return _port; }
    std::size_t poll();
    // "http://host:port".
    std::string origin() const;
    // Keeps the bytes as a clip of that name (letters, digits, '-' and '_' then ".amr"); its
    // address, or nothing for a name that is not one.
    std::optional<std::string> put(const std::string& name, const std::string& bytes);
    std::size_t uploads() const { return _uploads; }

    // A multipart/form-data body split into its parts by name: the text of each part, the file
    // part's bytes under its name too. Nothing when the body is not such a form.
    static std::optional<std::map<std::string, std::string>> parseForm(std::string_view contentType,
                                                                       std::string_view body);
    static bool isClipName(std::string_view name);

private:
    struct Impl;
    struct Conn;
    void accept();
    void readFrom(std::uint64_t id);
    void handle(std::uint64_t id);
    void respond(std::uint64_t id, int status, const std::string& type, const std::string& body);
    void close(std::uint64_t id);
    std::string answerUpload(const std::map<std::string, std::string>& form);
    double now() const;

    Options _options;
    std::unique_ptr<Impl> _impl;
    int _port = 0;
    std::size_t _uploads = 0;
    std::uint64_t _nextClip = 1;
};

}  // namespace rarov::testserver
