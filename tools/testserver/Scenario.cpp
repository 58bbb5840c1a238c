/*
 * Reads a scenario from JSON into plain structs, checking the shape on the way down. fromFile
 * parses the text and hands it to fromJson, which goes through readPushes and readReply to the
 * small readers of faults and messages that replies and pushes share. Failures come back as a
 * reason in text, and the outer levels put the command key and the path in front of it, so a
 * message leads to the faulty spot.
 */
#include "Scenario.h"

#include <charconv>
#include <fstream>

namespace rarov::testserver {

namespace {

using eng::fail;

eng::ErrorOr<Fault> readFault(const nlohmann::json& j) {
    if (!j.contains("fault")) return Fault::None;
    if (!j["fault"].is_string()) return fail("\"fault\" must be text");
    auto f = faultFromName(j["fault"].get<std::string>());
    if (!f) return fail("unknown fault \"" + j["fault"].get<std::string>() + "\"");
    return *f;
}

// An absent message gives a null value, which stands for an empty body; a "message" written as
// null in the file is refused, because only an object passes.
eng::ErrorOr<nlohmann::json> readMessage(const nlohmann::json& j) {
    if (!j.contains("message")) return nlohmann::json();
    if (!j["message"].is_object()) return fail("\"message\" must be an object");
    return j["message"];
}

eng::ErrorOr<Push> readPush(const nlohmann::json& j) {
    if (!j.is_object()) return fail("a push must be an object");
    Push p;
    p.after = j.value("after", 0.0);
    p.close = j.value("close", false);
    // A push that closes the connection sends no command, so "cmd" is required only for the others
    // and stays 0 here.
    if (!p.close) {
        if (!j.contains("cmd") || !j["cmd"].is_number_integer()) return fail("a push needs a whole \"cmd\"");
        p.cmd = j["cmd"].get<int>();
    }
    p.ret = j.value("ret", 0);
    ENG_TRY(p.message, readMessage(j));
    ENG_TRY(p.fault, readFault(j));
    return p;
}

eng::ErrorOr<std::vector<Push>> readPushes(const nlohmann::json& j, const char* key) {
    std::vector<Push> out;
    if (!j.contains(key)) return out;
    if (!j[key].is_array()) return fail(std::string("\"") + key + "\" must be a list");
    for (const auto& e : j[key]) {
        ENG_TRY(Push p, readPush(e));
        out.push_back(std::move(p));
    }
    return out;
}

eng::ErrorOr<Reply> readReply(const nlohmann::json& j) {
    if (!j.is_object()) return fail("a reply must be an object");
    Reply r;
    r.ret = j.value("ret", 0);
    r.delay = j.value("delay", 0.0);
    ENG_TRY(r.message, readMessage(j));
    ENG_TRY(r.fault, readFault(j));
    ENG_TRY(r.pushes, readPushes(j, "pushes"));
    return r;
}

eng::ErrorOr<int> commandOf(const std::string& key) {
    int cmd = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), cmd);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 and is
    // caught only by comparing end with the end of the key. A number too large for int sets ec.
    if (key.empty() || ec != std::errc() || end != key.data() + key.size())
        return fail("command key \"" + key + "\" is not a number");
    return cmd;
}

}  // namespace

std::optional<Fault> faultFromName(const std::string& name) {
    static const std::map<std::string, Fault> names = {{"none", Fault::None},
                                                       {"wrong_signature", Fault::WrongSignature},
                                                       {"empty_box_body", Fault::EmptyBoxBody},
                                                       {"bad_message", Fault::BadMessage},
                                                       {"no_reply", Fault::NoReply},
                                                       {"close", Fault::Close},
                                                       {"oversized_frame", Fault::OversizedFrame}};
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

eng::ErrorOr<Scenario> Scenario::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return fail("a scenario must be a JSON object");
    Scenario s;
    s.name = j.value("name", std::string());
    // The pushes are read before the early return below, so a scenario with only "onConnect" is
    // complete.
    ENG_TRY(s.onConnect, readPushes(j, "onConnect"));
    if (!j.contains("commands")) return s;
    if (!j["commands"].is_object()) return fail("\"commands\" must be an object keyed by command number");
    for (const auto& [key, value] : j["commands"].items()) {
        ENG_TRY(int cmd, commandOf(key));
        std::vector<Reply> replies;
        // A single reply may stand without a list; wrapping it in an array lets one loop serve
        // both forms.
        const nlohmann::json list = value.is_array() ? value : nlohmann::json::array({value});
        for (const auto& e : list) {
            auto r = readReply(e);
            if (!r) return fail("command " + key + ": " + r.error().reason);
            replies.push_back(std::move(r).value());
        }
        // An empty list leaves no entry, so a command found in the map has at least one reply.
        // Keys that parse to the same number, such as "0101" and "101", replace one another, and
        // the later one stays.
        if (!replies.empty()) s.commands[cmd] = std::move(replies);
    }
    return s;
}

eng::ErrorOr<Scenario> Scenario::fromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    // With exceptions turned off, a syntax error gives a discarded value, which is tested before
    // fromJson sees it.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return fail(path + " is not JSON");
    auto s = fromJson(j);
    if (!s) return fail(path + ": " + s.error().reason);
    return s;
}

}  // namespace rarov::testserver
