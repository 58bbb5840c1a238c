// The ordinary table against the test server: the whole module logs in, enters a friend room and
// shows the table; the test pushes what the server would and reads what a player sees (the node
// tree of the table, its dump), what the server received and what the host was told.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "eng/SdlRenderer.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"
#include "support/ModuleRig.h"
#include "support/SceneDump.h"

namespace rarov::test {

// A seated player of a scenario message.
struct Seated {
    std::int64_t uin;
    int seat;
    std::string nick;
    std::int64_t chips = 1000;
    int status = 1020;
};

inline nlohmann::json usersJson(const std::vector<Seated>& players) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : players)
        list.push_back({{"uin", p.uin}, {"seatid", p.seat}, {"nick", p.nick}, {"chips", p.chips}, {"status", p.status}});
    return list;
}

// A desk message (entry push or query reply) of a friend room of `seats` seats.
inline nlohmann::json deskJson(std::int64_t opUin, const std::vector<Seated>& players, int seats = 9,
                               const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json m = {{"roomid", 7},
                        {"deskid", 4521},
                        {"op_uin", opUin},
                        {"status", 0},
                        {"total_chips", 0},
                        {"seat_limit", seats},
                        {"invite_code", "004521"},
                        {"round_id", 88},
                        {"previous_bet", 0},
                        {"key_type", 0},
                        {"is_started", 1},
                        {"dealer_seatid", 0},
                        {"next_uin", -1},
                        {"cm_data", {{"name", "Friday Game"}, {"last_time", 7200}, {"remain_time", 3600}}},
                        {"conf", {{"normal_room_conf", {{"small_blind", 50}, {"big_blind", 100}, {"buyin_list", {1000, 2000}}}}}},
                        {"users", usersJson(players)},
                        {"fingerprint", "auto"}};
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return m;
}

class TableRig : public ModuleRig {
protected:
    // The scenario: login, the entry reply followed by my own entry push, and the desk query
    // answered with `queryReply` (the entry push again when none is given).
    // `moreCommands` answers further commands.
    void enterTable(const std::vector<Seated>& players, int seats = 9, const nlohmann::json& extra = nlohmann::json::object(),
                    std::optional<nlohmann::json> queryReply = std::nullopt,
                    const nlohmann::json& moreCommands = nlohmann::json::object()) {
        const nlohmann::json enter = deskJson(kRigUin, players, seats, extra);
        nlohmann::json commands = {
            {"19", loginReply()},
            {"8056", {{"message", {{"game_type", 50}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
            // The query answers a little later, so a test sees the table before it is rebuilt.
            {"8061", {{"delay", 0.3}, {"message", queryReply ? *queryReply : enter}}}};
        for (const auto& [cmd, replies] : moreCommands.items()) commands[cmd] = replies;
        serve(scenario(commands));
        loadAndStart();
        ASSERT_TRUE(runUntil([&] { return view() && controller()->desk_init_success; }, 20)) << dump();
        runFor(0.2);
    }

    std::shared_ptr<GameController> controller() const {
        if (!rt || !rt->moduleManager) return nullptr;
        return std::dynamic_pointer_cast<GameController>(rt->moduleManager->game);
    }
    std::shared_ptr<GameView> view() const {
        auto c = controller();
        return c ? c->view() : nullptr;
    }
    std::shared_ptr<cache::Desk> desk() const { return rt->cache->desk; }

    // A push from the server to the table now; settles both ends.
    void push(int cmd, const nlohmann::json& message) {
        server->push(cmd, message);
        step();
    }

    // The seat widget at a place, and what it shows.
    std::shared_ptr<User> place(int p) const { return view()->rightUser(SeatPlace(p)); }
    std::string nameAt(const std::shared_ptr<User>& seat) const {
        return seat && seat->userNickAndCountry ? seat->userNickAndCountry->label()->getString() : "";
    }
    std::string chipsAt(const std::shared_ptr<User>& seat) const { return seat ? seat->lblMoney->getString() : ""; }
    // The places whose seat widgets show a player (place 1 counts when my own seat shows me).
    std::vector<int> shownPlaces() const {
        std::vector<int> out;
        for (const auto& seat : view()->rightUsers())
            if (seat->isVisible()) out.push_back(seat->index.value);
        return out;
    }
    std::vector<int> seatButtonPlaces() const {
        std::vector<int> out;
        for (const auto& b : view()->seatButtons())
            if (b->isVisible()) out.push_back(b->index.value);
        return out;
    }

    std::vector<nlohmann::json> hostNoticesNamed(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& n : platform->notices())
            if (n.name == name) out.push_back(n.args);
        return out;
    }

    // With RAROV_SNAPSHOT_DIR set, the screen as drawn goes there as `name`.png, for a person
    // to look at.
    void snapshot(const std::string& name) {
        const char* dirName = std::getenv("RAROV_SNAPSHOT_DIR");
        if (!dirName || !*dirName) return;
        if (!renderer) {
            renderer = eng::SdlRenderer::createOffscreen(750, 1334);
            ASSERT_NE(renderer, nullptr);
            director->setRenderer(renderer.get());
        }
        director->drawScene();
        std::filesystem::create_directories(dirName);
        EXPECT_TRUE(renderer->saveScreenshot((std::filesystem::path(dirName) / (name + ".png")).string()));
    }
    void TearDown() override {
        if (renderer) director->setRenderer(nullptr);
        ModuleRig::TearDown();
        renderer.reset();
    }

    // What the player sees of the table, for failure messages.
    std::string dump() const {
        auto v = view();
        return v ? "\n" + dumpScene(*v) : std::string("\n(no table view)");
    }

    std::unique_ptr<eng::SdlRenderer> renderer;
};

}  // namespace rarov::test
