// The ordinary table built as the module manager builds it after an accepted entry, with the
// server's pushes handed to the bus as the server link hands them (a fake link: the messages are
// made here from the shipped schema). For what the table does with a push, on the manual clock;
// the end-to-end flows with requests run against the test server (TableRig).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cache/ServerMessages.h"
#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "game/TableRig.h"

namespace rarov::test {

// A seated player written as a `users` entry of a text-format message.
inline std::string userText(const Seated& p) {
    return "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: '" + p.nick +
           "' chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status) + " } ";
}
inline std::string usersText(const std::vector<Seated>& players) {
    std::string out;
    for (const auto& p : players) out += userText(p);
    return out;
}

class TableFixture : public TableRig {
protected:
    void SetUp() override {
        TableRig::SetUp();
        load(hostChanges);
        rt->cache->user.uin = kRigUin;
        scene = eng::Scene::create();
        director->runWithScene(scene);
        manager().init(scene);
        manager().initGameEntry(gameType);
        ASSERT_TRUE(manager().createGameModule(gameType));
        ASSERT_TRUE(view()) << "the table view was not built";
        director->step(1.0f / 60);
    }
    void TearDown() override {
        scene.reset();
        TableRig::TearDown();
    }

    // A push as the server link dispatches it.
    void pushMessage(int event, int cmd, const std::string& shortName, const std::string& text) {
        auto msg = serverMessage(shortName, text);
        ASSERT_TRUE(msg);
        NetReply reply;
        reply.cmd = cmd;
        reply.model = std::shared_ptr<const google::protobuf::Message>(std::move(msg));
        rt->zt.event.dispatchEvent(event, reply);
    }
    // An entry push of `op` with the seated list, at a table of `seats` seats.
    // `extra` may bring its own room settings (`cm_data`) instead of the default ones.
    void enterPush(std::int64_t op, const std::vector<Seated>& players, int seats = 9, const std::string& extra = "") {
        const std::string settings =
            extra.find("cm_data") == std::string::npos ? "cm_data { name: 'Friday Game' remain_time: 3600 } " : "";
        pushMessage(
            ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
            "roomid: 7 deskid: 4521 status: 0 next_uin: -1 invite_code: '004521' seat_limit: " + std::to_string(seats) +
                " op_uin: " + std::to_string(op) + " " + usersText(players) + settings + "conf { " + roomConf +
                " { small_blind: 50 big_blind: 100 buyin_list: 1000 buyin_list: 2000 } } " + extra);
    }
    void sitPush(std::int64_t op, const std::vector<Seated>& players) {
        pushMessage(ET::NET_SIT_DOWN_EVT, CMD::SIT_DOWN_EVT, "EvtDeskUserSitDown",
                    "op_uin: " + std::to_string(op) + " " + usersText(players));
    }
    void standPush(std::int64_t op, const std::vector<Seated>& players) {
        pushMessage(ET::NET_STAND_UP_RESPONSE_EVT, CMD::STAND_UP_RESPONSE_EVT, "EvtUserStandUp",
                    "op_uin: " + std::to_string(op) + " " + usersText(players));
    }
    void advance(double seconds) { director->advance(seconds); }

    // Host settings that differ from the rig's, set before SetUp runs.
    nlohmann::json hostChanges = nlohmann::json::object();
    // The table kind the module manager builds, and where its entry push keeps the room's
    // configuration; set before SetUp runs.
    int gameType = 50;
    std::string roomConf = "normal_room_conf";
    std::shared_ptr<eng::Scene> scene;
};

}  // namespace rarov::test
