// The sit-and-go table built as the module manager builds it after an accepted entry of game type
// 51, with the server's pushes handed to the bus as the server link hands them and every request
// caught by the fake link, answered by the test. The result dialog is built elsewhere: here its
// name opens a recorder of the places it was asked to show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "acts/FakeNet.h"
#include "cache/ServerMessages.h"
#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/ui/Text.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"
#include "modules/game/snggame/SNGameController.h"
#include "modules/game/snggame/SNGameView.h"
#include "modules/game/snggame/components/AutoPlay.h"

namespace rarov::test {

namespace GC = GameConstants;

// A player at the contest, with his contest fields.
struct SngPlayer {
    std::int64_t uin;
    int seat;
    std::string nick;
    std::int64_t chips = 1500;
    int status = GC::USER_STATE_READY;
    int rank = 0;
    bool autoPlay = false;
};

inline std::string sngUsersText(const std::vector<SngPlayer>& players) {
    std::string out;
    for (const auto& p : players)
        out += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: '" + p.nick +
               "' chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status) +
               " game_rank: " + std::to_string(p.rank) + " auto_play: " + (p.autoPlay ? "true" : "false") + " } ";
    return out;
}

class SngFixture : public TableRig {
protected:
    static constexpr int kSeats = 6;
    static constexpr int kRaiseInterval = 300;
    static constexpr std::int64_t kRoundId = 731;

    void SetUp() override {
        TableRig::SetUp();
        load(hostChanges);
        rt->cache->user.uin = kRigUin;
        // The new player's guide would lie over the table and take the taps.
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        scene = eng::Scene::create();
        director->runWithScene(scene);
        manager().init(scene);
        net = std::make_unique<FakeNet>(*rt);
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& a) { toasts.push_back(a.txt); });
        buildTable();
    }
    void TearDown() override {
        net.reset();
        scene.reset();
        TableRig::TearDown();
    }

    // A new desk model and table, as after an accepted entry; the result dialog's recorder on it.
    void buildTable() {
        manager().initGameEntry(GC::GAME_TYPE_UNION_SNG_HALL);
        ASSERT_TRUE(manager().createGameModule(GC::GAME_TYPE_UNION_SNG_HALL));
        ASSERT_TRUE(sngView()) << "the sit-and-go table was not built";
        controller()->dialogController->registerDialogClass(
            {{"sng_settle", [this](const DialogOpenParams& p) {
                  const auto* data = std::any_cast<SngSettleData>(&p.data);
                  settles.push_back(data && data->rank ? *data->rank : -100);
                  return std::shared_ptr<DialogBase>();
              }}});
        director->step(1.0f / 60);
    }

    void pushMessage(int event, int cmd, const std::string& shortName, const std::string& text) {
        auto msg = serverMessage(shortName, text);
        ASSERT_TRUE(msg) << shortName << ": " << text;
        NetReply reply;
        reply.cmd = cmd;
        reply.model = std::shared_ptr<const google::protobuf::Message>(std::move(msg));
        rt->zt.event.dispatchEvent(event, reply);
    }
    // The enter push of `op`: the contest's record, the room's level length, the countdown to the
    // start and the seated count; `extra` adds fields.
    void enterPush(std::int64_t op, const std::vector<SngPlayer>& players, const std::string& extra = "",
                   int raiseTime = 0, bool started = false) {
        int seated = 0;
        for (const auto& p : players) seated += p.status != GC::USER_STATE_LOSE ? 1 : 0;
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 7 deskid: 4521 status: 0 next_uin: -1 round_id: " + std::to_string(kRoundId) +
                        " seat_limit: " + std::to_string(kSeats) + " op_uin: " + std::to_string(op) + " " +
                        sngUsersText(players) + "cm_data { name: 'Evening Six' } " +
                        "conf { sng_room_conf { raise_interval: " + std::to_string(kRaiseInterval) +
                        " init_chips: 1500 } } sng { level { level: 1 small_blind: 10 big_blind: 20 } "
                        "blind_raise_time: " +
                        std::to_string(raiseTime) + " contest_status: " + (started ? "1" : "0") +
                        " } left_time: 95 seated_num: " + std::to_string(seated) +
                        " is_started: " + (started ? "1" : "0") + " " + extra);
    }
    // A hand starts: everyone still in the contest plays, with the contest's level and clock.
    void startPush(const std::vector<SngPlayer>& players, int raiseTime, std::int64_t next = 1001) {
        std::vector<SngPlayer> playing = players;
        for (auto& p : playing)
            if (p.status != GC::USER_STATE_LOSE) p.status = GC::USER_STATE_INGAME;
        pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                    "status: 1 dealer_seatid: 0 next_uin: " + std::to_string(next) + " " + sngUsersText(playing) +
                        "play_info { cards: 40 cards: 45 } sng { level { level: 1 small_blind: 10 big_blind: 20 } "
                        "blind_raise_time: " +
                        std::to_string(raiseTime) + " contest_status: 1 }");
    }
    // The hand's result with the players' records after it (places, eliminations).
    void resultPush(const std::vector<SngPlayer>& after, std::int64_t winner) {
        pushMessage(ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver",
                    "deskid: 4521 " + sngUsersText(after) + "winners: " + std::to_string(winner) +
                        " result { chips: 40 settle { uin: " + std::to_string(winner) +
                        " chips: 40 } } play_info { cards: 40 cards: 45 }");
    }
    void advance(double seconds) { director->advance(seconds); }

    std::shared_ptr<SNGameView> sngView() const { return std::dynamic_pointer_cast<SNGameView>(view()); }
    std::shared_ptr<cache::SNGDesk> sngDesk() const { return std::dynamic_pointer_cast<cache::SNGDesk>(desk()); }
    std::string labelText(const char* name) const {
        auto t = view()->layoutRefs().text(name);
        return t ? t->getString() : "(no " + std::string(name) + ")";
    }
    // The middle prompt as shown; empty when it is hidden.
    std::string prompt() const {
        auto box = findNode(*view(), "img_bg_mid");
        auto label = std::dynamic_pointer_cast<eng::ui::Text>(findNode(*view(), "lbl_content_mid"));
        return shows(box) && label ? label->getString() : "";
    }
    std::shared_ptr<SimpleTipsDialog> tipsBox() const {
        return std::dynamic_pointer_cast<SimpleTipsDialog>(
            controller()->dialogController->getViewByName("simpleTipsDialog"));
    }
    std::vector<nlohmann::json> exitNotices() const { return hostNoticesNamed("notifyVokExit"); }
    bool panelShown() const {
        auto* panel = sngView()->autoPlayPanel();
        return panel && panel->isVisibleInTree();
    }

    // Me at the bottom and three more of six seats.
    std::vector<SngPlayer> players = {{kRigUin, 0, "me"}, {1001, 1, "Ann"}, {1002, 2, "Bo"}, {1003, 3, "Cy"}};

    nlohmann::json hostChanges = nlohmann::json::object();
    std::shared_ptr<eng::Scene> scene;
    std::unique_ptr<FakeNet> net;
    std::vector<std::string> toasts;
    // The places the result dialog was asked to show, in order.
    std::vector<int> settles;
};

}  // namespace rarov::test
