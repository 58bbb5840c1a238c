// What the Android and iOS adapters and the desktop stub share: the registration record and its
// sign, the host's address list (decoding, dropping entries that name nowhere, the rotation that
// brings the working address to the front), percent-decoding, the account check, the notice
// guards and the end function.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "platform/Platform.h"

namespace rarov {

class ZNative;

namespace bridge {

// MD5 text of: registration key, "|", openid, "|", access token. Empty without a host shell.
std::string registrationSign(ZNative* native, const std::string& openid, const std::string& accessToken);

// What the host gives towards the registration record.
struct RegInfoHost {
    nlohmann::json fields = nlohmann::json::object();  // channel, version, nick, pkg_name
    std::string os;
    std::string defaultChannel;
    bool withPkgName = true;
};
// A fresh record each call, with the defaults of absent host fields.
nlohmann::json buildRegInfo(const RegInfoHost& host, const std::string& openid, const std::string& accessToken,
                            const BridgeContext& context);

// The first `limit` characters of UTF-8 text.
std::string cutUtf8(std::string_view text, size_t limit);

// %XX sequences only; "+" stays "+", and a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// The readers of the host's JSON give the reason when the text is unusable; the adapters turn
// that into the answer the operation gives for bad input (an empty list, an empty record).

// A JSON object in the host's text.
eng::ErrorOr<nlohmann::json> readObject(std::string_view text);

// The host's JSON array of {ip, port}; an error for empty text, text that is not JSON or JSON that
// is not a list. Entries without a non-empty `ip` or with a port outside 1-65535 are dropped.
eng::ErrorOr<std::vector<ServerAddress>> readAddressList(std::string_view text);
eng::ErrorOr<std::vector<ServerAddress>> addressesFromJson(const nlohmann::json& list);
std::string addressListJson(const std::vector<ServerAddress>& list);

// The working address to the front, cyclic order kept; unchanged when it is not in the list;
// the working address alone when the list is empty.
std::vector<ServerAddress> rotateAddresses(const std::vector<ServerAddress>& list, const std::string& host, int port);

// Any difference, a value absent on one side only included, is a change.
bool accountChanged(const std::optional<std::string>& openid, const std::optional<std::string>& accessToken,
                    const LoginMarks& marks);

// `RoomCreateArgs` from the host's JSON text: `room_name` percent-decoded (empty when absent); an
// error when the text is not a JSON object.
eng::ErrorOr<nlohmann::json> readCreateArgs(std::string_view text);

// A host value as a number or text, whatever form it came in. Numbers beyond the range of int
// (huge, infinite, or a long row of digits) are clamped to its ends, fractions cut towards zero;
// NaN and text that is not a whole number are no number.
std::optional<int> numberOf(const nlohmann::json& value);
std::optional<std::string> textOf(const nlohmann::json& value);

// The error notice's one-second rule and the exit notice's 0.2-second guard, on the frame clock.
class NoticeGuards {
public:
    static constexpr float ERROR_DELAY = 1.0f;
    static constexpr float EXIT_GUARD = 0.2f;

    NoticeGuards() = default;
    ~NoticeGuards();
    NoticeGuards(const NoticeGuards&) = delete;
    NoticeGuards& operator=(const NoticeGuards&) = delete;

    // Sends one second later unless a notice is already pending; the dropped ones are lost.
    void error(std::function<void()> send);
    // Sends at once unless the guard of the last one is still up.
    void exit(const std::function<void()>& send);

private:
    eng::TimerId handler_error_ntf = 0;
    eng::TimerId handler_exit_ntf = 0;
};

// The end function the host calls when it closes the game: every bus handler goes, the server
// link stops, the running scene is popped and this load of the module is unloaded.
void endDirector(const BridgeContext& context);

}  // namespace bridge
}  // namespace rarov
