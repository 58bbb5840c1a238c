// A table dealt by the test server's dealer, played by taps: my turn and the action panel's
// buttons as a player sees them, and the requests the module sent as the server decoded them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "acts/ActsTouch.h"
#include "common/CMD.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"

namespace rarov::test {

class DealtTableRig : public TableRig {
protected:
    const eng::Node& buttonNode(int id) { return *panel().button(id)->node(); }

    bool pushed(int cmd) const {
        for (const auto& p : server->pushes())
            if (p["push"] == cmd) return true;
        return false;
    }
    // A decoded field: 64-bit numbers come as text, flags as true or false; absent is 0.
    static std::int64_t wireInt(const nlohmann::json& v) {
        if (v.is_string()) return std::stoll(v.get<std::string>());
        if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
        return v.is_number() ? v.get<std::int64_t>() : 0;
    }

    // The table requests the module sent, in order (the link's probe and the login left out).
    std::vector<nlohmann::json> tableRequests() const {
        std::vector<nlohmann::json> out;
        for (const auto& r : server->requests()) {
            const int cmd = r["cmd"];
            if (cmd == CMD::CMD_VOK_USER_REG || cmd == 101) continue;
            out.push_back({{"cmd", cmd}, {"request", r["request"]}});
        }
        return out;
    }
    // The table requests a player's taps make, with the chips of each bet: the ones the table
    // makes on its own (statistics, settlement check, desk queries, the end of a hand's display,
    // the record page it fetches after each hand) left out.
    std::vector<nlohmann::json> tapRequests() const {
        std::vector<nlohmann::json> got;
        for (const auto& s : tableRequests()) {
            const int cmd = s["cmd"];
            if (cmd == CMD::PERIOD_STAT || cmd == CMD::CMD_CHECK_ACTION || cmd == CMD::QUERY_DESK_ON_SHOW ||
                cmd == CMD::CMD_QUERY_DESK_REQ || cmd == CMD::CMD_NOTIFY_SERVER_START ||
                cmd == CMD::CMD_GAME_LAST_RECORD)
                continue;
            nlohmann::json g = {{"cmd", cmd}};
            if (cmd == CMD::FOLLOW) g["chips"] = wireInt(s["request"]["chips"]);
            got.push_back(g);
        }
        return got;
    }
};

}  // namespace rarov::test
