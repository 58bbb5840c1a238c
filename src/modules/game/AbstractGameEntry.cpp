#include "modules/game/AbstractGameEntry.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "platform/Platform.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;
using nlohmann::json;

namespace {

// A host value as a number: numbers, switches and numeric text count; anything else is none.
std::optional<double> numberOf(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Whole values go on the wire as integers, others as they are.
json numberValue(double d) {
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return static_cast<std::int64_t>(d);
    return d;
}

const json* member(const json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return nullptr;
    return &*it;
}

// The host's value read as an integer; `fallback` when absent or not a number.
json whole(const json& record, const char* key, std::int64_t fallback = 0) {
    const json* v = member(record, key);
    auto d = v ? numberOf(*v) : std::nullopt;
    if (!d || std::fabs(*d) >= 9.0e15) return fallback;
    return static_cast<std::int64_t>(std::trunc(*d));
}

json number(const json& record, const char* key, double fallback) {
    const json* v = member(record, key);
    auto d = v ? numberOf(*v) : std::nullopt;
    return numberValue(d.value_or(fallback));
}

}  // namespace

json AbstractGameEntry::createForm(const json& args, const GameTxt* txt) {
    json body = {{"new_desk", 1},          {"just_view", 0},   {"need_password", 0}, {"password", ""},
                 {"buyin_limit_multi", 0}, {"dst_desk_id", 0}, {"src_deskid", 0},    {"enter_source", 0}};
    // An empty name is a name; only a missing one takes the game's.
    if (const json* name = member(args, "room_name")) {
        body["name"] = *name;
    } else {
        body["name"] = txt ? txt->get("game_name").value_or("") : "";
    }
    body["must_spend"] = number(args, "must_spend", 0);
    body["last_time"] = whole(args, "last_time");
    body["roomid"] = whole(args, "room_id", kDefaultRoomId);
    for (const char* key : {"discussion_id", "group_id", "group_name", "dst_openid"})
        if (const json* v = member(args, key)) body[key] = *v;
    for (const char* key : {"insurance", "straddle", "op_time", "call_time", "seat_limit", "need_authority",
                            "need_protocolpool", "need_multiplecard", "location_limit", "bury_card"})
        body[key] = whole(args, key);
    body["carry_min"] = number(args, "carry_min", kDefaultCarryMin);
    body["carry_max"] = number(args, "carry_max", kDefaultCarryMax);
    body["key_type"] = whole(args, "poker_type");
    return body;
}

json AbstractGameEntry::enterForm(const std::string& inviteCode, int enterSource) {
    // The player comes in watching and sits down later by request.
    return {{"just_view", 1}, {"new_desk", 0}, {"invite_code", inviteCode}, {"enter_source", enterSource}};
}

std::optional<json> AbstractGameEntry::gpsRecord(const GpsPosition& p) {
    json gps = json::object();
    // The schema holds the co-ordinates as numbers: the host's texts are read as such, and one
    // that is no number is left out rather than sent as something the server cannot read.
    auto coordinate = [&gps](const char* field, const std::string& text) {
        if (text.empty()) return;
        if (auto d = numberOf(json(text))) {
            gps[field] = *d;
        } else {
            logw(std::string("the host's ") + field + " \"" + text + "\" is not a number; not sent", TAG);
        }
    };
    coordinate("gps_lat", p.latitude);
    coordinate("gps_long", p.longitude);
    if (!p.address.empty()) gps["gps_addr"] = p.address;
    if (gps.empty()) return std::nullopt;
    return gps;
}

std::optional<std::int64_t> AbstractGameEntry::viewOpenIdOf(std::string_view hostText) {
    if (hostText.empty()) return 0;
    std::int64_t id = 0;
    const char* end = hostText.data() + hostText.size();
    auto [stop, ec] = std::from_chars(hostText.data(), end, id);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return id;
}

std::optional<EnterDeskArgs> AbstractGameEntry::getEnterDeskArgs(std::optional<int> gameType) {
    Runtime& rt = Runtime::current();
    Platform* host = rt.host.platform.get();
    if (!host) {
        loge("no host: no enter request", TAG);
        return std::nullopt;
    }
    json body;
    int method = GC::METHOD_ENTER_DESK;
    if (gameType && *gameType != GC::GAME_TYPE_NONE) {
        body = json::object();
    } else {
        method = host->getVokMethod();
        if (method == GC::METHOD_CREATE_DESK) {
            body = createForm(host->getVokCreateArgs(), rt.gameTxt.get());
        } else if (method == GC::METHOD_ENTER_DESK) {
            body = enterForm(host->getVokInviteCode(), host->getVokEnterSource());
        } else {
            // Neither create nor enter: nothing can be asked of the server, and the player must not
            // wait on a screen that never changes.
            logw("the host's open method " + std::to_string(method) + " is neither create nor enter", TAG);
            const std::string key = "tip_error_desc_" + std::to_string(GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL);
            ToastArgs toast;
            toast.txt = rt.gameTxt ? rt.gameTxt->get(key).value_or("") : "";
            rt.zt.event.dispatch<ET::GLOBAL_TOAST>(toast);
            host->notifyVokError(GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL);
            return std::nullopt;
        }
    }
    host->setVokMethod(method);
    if (auto gps = gpsRecord(host->getVokGPSPosition())) body["gps"] = *gps;
    return EnterDeskArgs{CMD::INPUT, std::move(body)};
}

}  // namespace rarov
