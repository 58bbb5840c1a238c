// The login configuration held as `Cache.Config`: the error texts by server return code, whether
// spectators may chat, and the coin price of a chip.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace google::protobuf {
class Message;
}

namespace rarov::cache {

class Config {
public:
    static constexpr const char* TAG = "Config";
    // The code with a built-in text that no server text replaces.
    static constexpr int LOCAL_TIMEOUT_CODE = -200;

    // The built-in text in the host language ("id" Indonesian, anything else English).
    explicit Config(const std::string& lang);

    // From the login reply: server texts in reply order, then the built-in ones over them.
    // Texts of earlier logins stay unless replaced; an entry without a text removes its code's.
    // The chat setting and the chip rate are the reply's, absent when it has none.
    void saveConfig(const google::protobuf::Message* reply);

    std::optional<int> getViewerChatConfig() const { return viewer_chat_config; }
    std::optional<double> getChipsRate() const { return chips_rate; }
    // The text for a return code, or nothing.
    std::optional<std::string> getErrorMsg(int code) const;

    std::map<int, std::string> _errorMsg;
    // 0: players neither seated nor managing the room may not chat; 1 until the first login.
    std::optional<int> viewer_chat_config = 1;
    // Coins per chip; absent before login.
    std::optional<double> chips_rate;

    static std::string localTimeoutText(const std::string& lang);

private:
    std::map<int, std::string> _local;
};

}  // namespace rarov::cache
