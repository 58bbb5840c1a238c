/*
 * Holds the steps the platform bridges share: building the registration object, reading loosely
 * typed JSON, ordering server addresses, spacing out notices and shutting the director down.
 * textOf() and numberOf() do the lenient reading on which the address, room and registration
 * functions rest. Input that is not the expected JSON comes back as a failed ErrorOr, not as an
 * exception, while a bad single field falls back or is skipped. Apart from NoticeGuards, which
 * keeps scheduler handles, nothing here holds state between calls.
 */
#include "platform/BridgeAlgorithms.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "platform/ZNative.h"

namespace rarov::bridge {

// The bars are part of the hashed text: openid a and token b hash the key followed by "|a|b".
// Without a native object the sign is empty.
std::string registrationSign(ZNative* native, const std::string& openid, const std::string& accessToken) {
    if (!native) return "";
    return native->md5(native->getKey() + "|" + openid + "|" + accessToken);
}

nlohmann::json buildRegInfo(const RegInfoHost& host, const std::string& openid, const std::string& accessToken,
                            const BridgeContext& context) {
    // When fields is not an object, lookups go to an empty one. The choice yields a temporary,
    // which the reference keeps alive until the function returns.
    const nlohmann::json& f = host.fields.is_object() ? host.fields : nlohmann::json::object();
    // A missing field, an empty string and a value that is neither text nor number all count as
    // absent, so value_or() below covers each of them. A number becomes its text: 7 gives "7".
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = f.find(key);
        if (it == f.end()) return std::nullopt;
        auto t = textOf(*it);
        if (t && t->empty()) return std::nullopt;
        return t;
    };
    nlohmann::json reg = nlohmann::json::object();
    reg["os"] = host.os;
    reg["openid"] = openid;
    reg["access_token"] = accessToken;
    reg["sign"] = registrationSign(context.native ? context.native() : nullptr, openid, accessToken);
    reg["channel"] = text("channel").value_or(host.defaultChannel);
    reg["version"] = text("version").value_or("1");
    reg["lang"] = context.language ? context.language() : std::string();
    // Unlike channel and version, nick has no default: the key is left out when there is none.
    if (auto nick = text("nick")) reg["nick"] = cutUtf8(*nick, 12);
    if (host.withPkgName) reg["pkg_name"] = text("pkg_name").value_or("com.zantor.rarov");
    reg["res_md5"] = context.resMd5 ? context.resMd5() : std::string();
    return reg;
}

std::string cutUtf8(std::string_view text, size_t limit) {
    size_t chars = 0, i = 0;
    for (; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. Stopping at
        // the start of the character past the limit keeps the last one whole: "aéb" with limit 2
        // stops at byte 3 and gives "aé". Code points are counted, so a combining mark takes a
        // place of its own.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == limit) break;
            ++chars;
        }
    }
    return std::string(text.substr(0, i));
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// An escape that is cut short or not hexadecimal stays as it is: "%41%4" gives "A%4". Decoded
// output is not read again, so "%2541" gives "%41", and a plus sign stays a plus sign.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {
constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();

int clampToInt(long long n) { return n < kMinInt ? kMinInt : n > kMaxInt ? kMaxInt : static_cast<int>(n); }

// Clamped before the cast: a double outside int's range has no int, and the cast would be undefined.
std::optional<int> clampToInt(double d) {
    // NaN has no side to clamp to, so it gives no number; the infinities clamp. The cast below
    // cuts toward zero: -3.9 gives -3.
    if (std::isnan(d)) return std::nullopt;
    if (d <= static_cast<double>(kMinInt)) return kMinInt;
    if (d >= static_cast<double>(kMaxInt)) return kMaxInt;
    return static_cast<int>(d);
}
}  // namespace

std::optional<int> numberOf(const nlohmann::json& v) {
    // Tested first because is_number_integer() is also true for unsigned values, and one too large
    // for long long would turn negative there.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        return u > static_cast<unsigned long long>(kMaxInt) ? kMaxInt : static_cast<int>(u);
    }
    if (v.is_number_integer()) return clampToInt(v.get<long long>());
    if (v.is_number_float()) return clampToInt(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const char* end = s.data() + s.size();
        long long n = 0;
        auto [at, ec] = std::from_chars(s.data(), end, n);
        // The whole string must be the number, so "5x", "3.5" and " 5" give none. For a number too
        // long, from_chars still moves past all its digits, so this test passes and the range
        // check below decides.
        if (at != end || s.empty()) return std::nullopt;
        // A whole number too long for any integer: the end of the range on its side.
        if (ec == std::errc::result_out_of_range) return s.front() == '-' ? kMinInt : kMaxInt;
        if (ec != std::errc()) return std::nullopt;
        return clampToInt(n);
    }
    return std::nullopt;
}

std::optional<std::string> textOf(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

eng::ErrorOr<nlohmann::json> readObject(std::string_view text) {
    if (text.empty()) return eng::fail("no text");
    // The last argument turns exceptions off; bad text comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return eng::fail("not JSON");
    if (!j.is_object()) return eng::fail(std::string("a JSON ") + j.type_name() + ", not an object");
    return j;
}

// Bad entries are skipped, not reported, so a list with no usable entry gives an empty vector and
// only a non-array fails. A port may be a number or its text, such as "8080".
eng::ErrorOr<std::vector<ServerAddress>> addressesFromJson(const nlohmann::json& list) {
    if (!list.is_array()) return eng::fail(std::string("a JSON ") + list.type_name() + ", not a list of addresses");
    std::vector<ServerAddress> out;
    for (const auto& e : list) {
        if (!e.is_object()) continue;
        // contains() must come first: on a const object, operator[] with a missing key is
        // undefined.
        std::string ip = e.contains("ip") ? textOf(e["ip"]).value_or("") : "";
        int port = e.contains("port") ? numberOf(e["port"]).value_or(0) : 0;
        // An entry that names nowhere would only cost a connect try.
        if (ip.empty() || port < 1 || port > 65535) continue;
        out.push_back({ip, port});
    }
    return out;
}

eng::ErrorOr<std::vector<ServerAddress>> readAddressList(std::string_view text) {
    if (text.empty()) return eng::fail("no text");
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return eng::fail("not JSON");
    return addressesFromJson(j);
}

// Writes the keys that addressesFromJson() looks for.
std::string addressListJson(const std::vector<ServerAddress>& list) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : list) a.push_back({{"ip", e.ip}, {"port", e.port}});
    return a.dump();
}

// Puts the current address first and keeps the cyclic order: from a, b, c with b current comes b,
// c, a. An empty list gives just the current address; one that lacks it comes back unchanged,
// without adding it.
std::vector<ServerAddress> rotateAddresses(const std::vector<ServerAddress>& list, const std::string& host, int port) {
    if (list.empty()) return {{host, port}};
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].ip == host && list[i].port == port) {
            std::vector<ServerAddress> out(list.begin() + static_cast<long>(i), list.end());
            out.insert(out.end(), list.begin(), list.begin() + static_cast<long>(i));
            return out;
        }
    }
    return list;
}

bool accountChanged(const std::optional<std::string>& openid, const std::optional<std::string>& accessToken,
                    const LoginMarks& marks) {
    // The optionals are compared whole: no value equals no value, but differs from an empty
    // string.
    return openid != marks.pre_openid || accessToken != marks.pre_access_token;
}

eng::ErrorOr<nlohmann::json> readCreateArgs(std::string_view text) {
    ENG_TRY(nlohmann::json j, readObject(text));
    auto name = j.contains("room_name") ? textOf(j["room_name"]) : std::nullopt;
    // Afterwards room_name is always there as a string, empty when it was missing or of another
    // kind; the other fields pass through untouched.
    j["room_name"] = percentDecode(name.value_or(""));
    return j;
}

namespace {
eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }
}  // namespace

// The scheduled functions capture this, so none may stay behind to fire after the object is gone.
NoticeGuards::~NoticeGuards() { scheduler()->unscheduleAllForTarget(this); }

// Sends late: the first call starts the delay, and calls made before it ends are dropped along
// with their send. The handle is zeroed before send() runs, so send() may itself ask for another
// notice.
void NoticeGuards::error(std::function<void()> send) {
    if (handler_error_ntf && scheduler()->isScheduled(handler_error_ntf)) return;
    handler_error_ntf = scheduler()->scheduleOnce(
        [this, send = std::move(send)](float) {
            handler_error_ntf = 0;
            send();
        },
        this, ERROR_DELAY, false);
}

// Sends at once, then swallows further calls until EXIT_GUARD has passed; the scheduled function
// only lifts the guard.
void NoticeGuards::exit(const std::function<void()>& send) {
    if (handler_exit_ntf && scheduler()->isScheduled(handler_exit_ntf)) return;
    send();
    handler_exit_ntf = scheduler()->scheduleOnce([this](float) { handler_exit_ntf = 0; }, this, EXIT_GUARD, false);
}

// The module is unloaded last, after its events, the network and the scene have been dealt with.
// Each hook is optional, since calling an empty std::function throws.
void endDirector(const BridgeContext& context) {
    if (context.clearEvents) context.clearEvents();
    if (context.stopNet) context.stopNet();
    auto* d = eng::Director::getInstance();
    if (d->getRunningScene()) d->popScene();
    if (context.unloadModule) context.unloadModule();
}

}  // namespace rarov::bridge
