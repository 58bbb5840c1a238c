#include "Scenario.h"

#include <fstream>

namespace rarov::testserver {

namespace {

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

bool readFault(const nlohmann::json& j, Fault& out, std::string* error) {
    if (!j.contains("fault")) return true;
    if (!j["fault"].is_string()) return fail(error, "\"fault\" must be text");
    auto f = faultFromName(j["fault"].get<std::string>());
    if (!f) return fail(error, "unknown fault \"" + j["fault"].get<std::string>() + "\"");
    out = *f;
    return true;
}

bool readMessage(const nlohmann::json& j, nlohmann::json& out, std::string* error) {
    if (!j.contains("message")) return true;
    if (!j["message"].is_object()) return fail(error, "\"message\" must be an object");
    out = j["message"];
    return true;
}

bool readPush(const nlohmann::json& j, Push& p, std::string* error) {
    if (!j.is_object()) return fail(error, "a push must be an object");
    p.after = j.value("after", 0.0);
    p.close = j.value("close", false);
    if (!p.close) {
        if (!j.contains("cmd") || !j["cmd"].is_number_integer()) return fail(error, "a push needs a whole \"cmd\"");
        p.cmd = j["cmd"].get<int>();
    }
    p.ret = j.value("ret", 0);
    return readMessage(j, p.message, error) && readFault(j, p.fault, error);
}

bool readPushes(const nlohmann::json& j, const char* key, std::vector<Push>& out, std::string* error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return fail(error, std::string("\"") + key + "\" must be a list");
    for (const auto& e : j[key]) {
        Push p;
        if (!readPush(e, p, error)) return false;
        out.push_back(std::move(p));
    }
    return true;
}

bool readReply(const nlohmann::json& j, Reply& r, std::string* error) {
    if (!j.is_object()) return fail(error, "a reply must be an object");
    r.ret = j.value("ret", 0);
    r.delay = j.value("delay", 0.0);
    return readMessage(j, r.message, error) && readFault(j, r.fault, error) &&
           readPushes(j, "pushes", r.pushes, error);
}

}  // namespace

std::optional<Fault> faultFromName(const std::string& name) {
    static const std::map<std::string, Fault> names = {
        {"none", Fault::None},           {"wrong_signature", Fault::WrongSignature},
        {"empty_box_body", Fault::EmptyBoxBody}, {"bad_message", Fault::BadMessage},
        {"no_reply", Fault::NoReply},    {"close", Fault::Close},
        {"oversized_frame", Fault::OversizedFrame}};
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::optional<Scenario> Scenario::fromJson(const nlohmann::json& j, std::string* error) {
    if (!j.is_object()) {
        fail(error, "a scenario must be a JSON object");
        return std::nullopt;
    }
    Scenario s;
    s.name = j.value("name", std::string());
    if (!readPushes(j, "onConnect", s.onConnect, error)) return std::nullopt;
    if (j.contains("commands")) {
        if (!j["commands"].is_object()) {
            fail(error, "\"commands\" must be an object keyed by command number");
            return std::nullopt;
        }
        for (const auto& [key, value] : j["commands"].items()) {
            int cmd = 0;
            try {
                std::size_t used = 0;
                cmd = std::stoi(key, &used);
                if (used != key.size()) throw std::invalid_argument(key);
            } catch (...) {
                fail(error, "command key \"" + key + "\" is not a number");
                return std::nullopt;
            }
            std::vector<Reply> replies;
            const nlohmann::json list = value.is_array() ? value : nlohmann::json::array({value});
            for (const auto& e : list) {
                Reply r;
                if (!readReply(e, r, error)) {
                    if (error) *error = "command " + key + ": " + *error;
                    return std::nullopt;
                }
                replies.push_back(std::move(r));
            }
            if (!replies.empty()) s.commands[cmd] = std::move(replies);
        }
    }
    return s;
}

std::optional<Scenario> Scenario::fromFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        fail(error, "cannot read " + path);
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        fail(error, path + " is not JSON");
        return std::nullopt;
    }
    auto s = fromJson(j, error);
    if (!s && error) *error = path + ": " + *error;
    return s;
}

}  // namespace rarov::testserver
