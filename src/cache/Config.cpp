#include "cache/Config.h"

#include "net/Pb.h"

namespace rarov::cache {

std::string Config::localTimeoutText(const std::string& lang) {
    return lang == "id" ? "Koneksi Jaringan Gagal" : "Network connection timeout";
}

Config::Config(const std::string& lang) : _local{{LOCAL_TIMEOUT_CODE, localTimeoutText(lang)}} {
    // A time-out before the first login already has its text.
    _errorMsg = _local;
}

void Config::saveConfig(const google::protobuf::Message* reply) {
    if (!reply) return;
    for (const pb::Message* e : pb::repeated(*reply, "error_list")) {
        auto id = pb::getInt(*e, "id");
        if (!id) continue;
        // An entry without a text takes the code's text away, so callers use their own.
        if (auto desc = pb::getString(*e, "desc"))
            _errorMsg[static_cast<int>(*id)] = *desc;
        else
            _errorMsg.erase(static_cast<int>(*id));
    }
    for (const auto& [code, text] : _local) _errorMsg[code] = text;
    const auto chat = pb::getInt(*reply, "viewer_chat_config");
    viewer_chat_config = chat ? std::optional<int>(static_cast<int>(*chat)) : std::nullopt;
    chips_rate = pb::getDouble(*reply, "chips_rate");
}

std::optional<std::string> Config::getErrorMsg(int code) const {
    auto it = _errorMsg.find(code);
    if (it == _errorMsg.end()) return std::nullopt;
    return it->second;
}

}  // namespace rarov::cache
