// A scenario the test server plays: per command, the replies it gives (in order, the last one
// repeating), with pushes that follow a reply, and pushes on a timer after a connection opens.
//
//   {
//     "name": "demo",
//     "onConnect": [ {"after": 1.0, "cmd": 148, "message": {...}}, {"after": 5, "close": true} ],
//     "commands": {
//       "101":  {"delay": 0.2},
//       "8056": [ {"ret": 7}, {"message": {...}, "pushes": [{"after": 0.5, "cmd": 8057, "message": {...}}]} ]
//     }
//   }
//
// A reply: "ret" (0), "message" (the response message as JSON, filled like a request record; none
// gives an empty envelope body), "delay" in seconds, "fault" and "pushes". A push: "after" (seconds
// after the reply, or after the open), "cmd", "ret", "message", "fault"; or {"close": true}. A
// message member "fingerprint": "auto" is replaced by the server's stamp of its own table record.
// Faults: "wrong_signature", "empty_box_body", "bad_message" (a body that does not parse),
// "no_reply", "close" (closes instead of answering), "oversized_frame".
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/ErrorOr.h"

namespace rarov::testserver {

enum class Fault { None, WrongSignature, EmptyBoxBody, BadMessage, NoReply, Close, OversizedFrame };

std::optional<Fault> faultFromName(const std::string& name);

struct Push {
    double after = 0;
    bool close = false;
    int cmd = 0;
    int ret = 0;
    nlohmann::json message;  // null: an empty envelope body
    Fault fault = Fault::None;
};

struct Reply {
    int ret = 0;
    nlohmann::json message;
    double delay = 0;
    Fault fault = Fault::None;
    std::vector<Push> pushes;
};

struct Scenario {
    std::string name;
    std::map<int, std::vector<Reply>> commands;
    std::vector<Push> onConnect;

    // The reason when the JSON is not a scenario (or the file cannot be read).
    static eng::ErrorOr<Scenario> fromJson(const nlohmann::json& j);
    static eng::ErrorOr<Scenario> fromFile(const std::string& path);
};

}  // namespace rarov::testserver
