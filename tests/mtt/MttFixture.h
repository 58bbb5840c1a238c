// The tournament table built as the module manager builds it after an accepted entry of game type
// 53, with the server's pushes handed to the bus as the server link hands them and every request
// caught by the fake link, answered by the test. The tournament's dialogs are built elsewhere: here
// their names open recorders of what they were asked to show, and the top prompts (the marquee's)
// are recorded as the marquee receives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "acts/FakeNet.h"
#include "cache/ServerMessages.h"
#include "cache/desk/MTTDesk.h"
#include "common/CMD.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/Skeleton.h"
#include "eng/ui/Text.h"
#include "game/TableRig.h"
#include "modules/game/mttgame/MTTGameController.h"
#include "modules/game/mttgame/MTTGameView.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"

namespace rarov::test {

namespace GC = GameConstants;
namespace MTT_STATUS = GameConstants::MTT_CONTEST_STATUS;

// A dialog on the confirm box's layout standing in for the tournament's own dialogs: every open
// that built one is kept, in order.
class MttRecordedDialog : public DialogBase {
public:
    static inline std::vector<DialogOpenParams> opens;

protected:
    explicit MttRecordedDialog(const DialogOpenParams& params) : DialogBase(params) { opens.push_back(params); }
    friend class DialogBase;
};

// A player at the tournament table.
struct MttPlayer {
    std::int64_t uin;
    int seat;
    std::string nick;
    std::int64_t chips = 3000;
    int status = GC::USER_STATE_READY;
};

inline std::string mttUsersText(const std::vector<MttPlayer>& players) {
    std::string out;
    for (const auto& p : players)
        out += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: '" + p.nick +
               "' chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status) + " game_rank: 4 } ";
    return out;
}

// What the tournament part of an enter push says.
struct MttState {
    std::int64_t eventId = 77;
    int contest = MTT_STATUS::EVENT_STATUS_PLAYING;
    int deskStatus = 0;
    int level = 3;
    int raiseTime = 120;
    int deskNum = 4;
    std::string more;  // further fields of the tournament part
};

class MttFixture : public TableRig {
protected:
    static constexpr int kSeats = 9;
    static constexpr int kRaiseInterval = 300;
    static constexpr std::int64_t kRoundId = 731;
    static constexpr std::int64_t kEvent = 77;
    // A return code the login's error table knows.
    static constexpr int kRefused = 4107;

    void SetUp() override {
        TableRig::SetUp();
        MttRecordedDialog::opens.clear();
        load(hostChanges);
        rt->cache->user.uin = kRigUin;
        rt->cache->Config._errorMsg[kRefused] = "Refused by the server";
        // The new player's guide would lie over the table and take the taps.
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        scene = eng::Scene::create();
        director->runWithScene(scene);
        manager().init(scene);
        net = std::make_unique<FakeNet>(*rt);
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& a) { toasts.push_back(a.txt); });
        rt->zt.event.on<ET::NET_BROADCAST_OTHER_EVT>(
            [this](const BroadcastArgs& b) { tops.push_back(b.model.content.value_or("")); });
        buildTable();
    }
    void TearDown() override {
        net.reset();
        scene.reset();
        TableRig::TearDown();
    }

    // A new desk model and table, as after an accepted entry; the dialogs' recorders on it.
    void buildTable() {
        manager().initGameEntry(GC::GAME_TYPE_UNION_MTT);
        ASSERT_TRUE(manager().createGameModule(GC::GAME_TYPE_UNION_MTT));
        registerRecorders();
        director->step(1.0f / 60);
    }
    void registerRecorders() {
        ASSERT_TRUE(mttView()) << "the tournament table was not built";
        auto record = DialogBase::factory<MttRecordedDialog>();
        controller()->dialogController->registerDialogClass(
            {{"mtt_settle", record}, {"mtt_purchase", record}, {"rewardmtt", record}});
    }

    void pushMessage(int event, int cmd, const std::string& shortName, const std::string& text) {
        auto msg = serverMessage(shortName, text);
        ASSERT_TRUE(msg) << shortName << ": " << text;
        NetReply reply;
        reply.cmd = cmd;
        reply.model = std::shared_ptr<const google::protobuf::Message>(std::move(msg));
        rt->zt.event.dispatchEvent(event, reply);
    }
    void pushEmpty(int event, int cmd, int ret = 0) {
        NetReply reply;
        reply.cmd = cmd;
        reply.ret = ret;
        rt->zt.event.dispatchEvent(event, reply);
    }
    static std::string contestText(const MttState& s) {
        return "mtt { event_id: " + std::to_string(s.eventId) + " contest_status: " + std::to_string(s.contest) +
               " level { level: " + std::to_string(s.level) + " small_blind: 50 big_blind: 100 } " +
               "time_for_raise_blind: " + std::to_string(s.raiseTime) +
               " mtt_conf { raise_interval: " + std::to_string(kRaiseInterval) +
               " rebuy_revive: 15 addon_revive: 20 } desk_num: " + std::to_string(s.deskNum) + " " + s.more + " } ";
    }
    // The enter push of `op` at this table.
    void enterPush(std::int64_t op, const MttState& s = {}, const std::vector<MttPlayer>* who = nullptr,
                   std::int64_t next = -1) {
        const auto& list = who ? *who : players;
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 7 deskid: 4521 status: " + std::to_string(s.deskStatus) +
                        " next_uin: " + std::to_string(next) + " round_id: " + std::to_string(kRoundId) +
                        " seat_limit: " + std::to_string(kSeats) + " op_uin: " + std::to_string(op) + " " +
                        mttUsersText(list) + "cm_data { name: 'Sunday Major' } " + contestText(s));
    }
    // A hand starts: everyone at the table plays.
    void startPush(const MttState& s = {}, std::int64_t next = 1001) {
        std::vector<MttPlayer> playing = players;
        for (auto& p : playing)
            if (p.status != GC::USER_STATE_LOSE) p.status = GC::USER_STATE_INGAME;
        pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                    "status: 1 dealer_seatid: 0 next_uin: " + std::to_string(next) + " " + mttUsersText(playing) +
                        "play_info { cards: 40 cards: 45 } " + contestText(s));
    }
    void statusPush(int status, std::int64_t event = kEvent) {
        pushMessage(ET::NET_MTT_EVENT_STATUS_NOTIFY, CMD::CMD_MTT_EVENT_STATUS_NTF, "EvtMttEventStatus",
                    "event_id: " + std::to_string(event) + " status: " + std::to_string(status) +
                        " curr_timestamp: 1700000000");
    }
    void advance(double seconds) { director->advance(seconds); }

    std::shared_ptr<MTTGameView> mttView() const { return std::dynamic_pointer_cast<MTTGameView>(view()); }
    std::shared_ptr<MTTGameController> mttController() const {
        return std::dynamic_pointer_cast<MTTGameController>(controller());
    }
    std::shared_ptr<cache::MTTDesk> mttDesk() const { return std::dynamic_pointer_cast<cache::MTTDesk>(desk()); }
    cache::MttFlag& flags() const { return rt->cache->MttFlag; }
    std::string labelText(const char* name) const {
        auto t = view()->layoutRefs().text(name);
        return t ? t->getString() : "(no " + std::string(name) + ")";
    }
    bool labelShown(const char* name) const { return shows(view()->layoutRefs().find(name)); }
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
    // The enter animations on the table, by the badge each shows.
    std::vector<std::string> animations() const {
        std::vector<std::string> out;
        for (const auto& child : view()->getChildren()) {
            auto a = std::dynamic_pointer_cast<eng::Armature>(child);
            if (!a || a->getName() != "qianquan") continue;
            const bool money = a->getBone("qianquan") && a->getBone("qianquan")->isVisible();
            const bool final = a->getBone("juesai") && a->getBone("juesai")->isVisible();
            out.push_back(money && !final ? "money" : final && !money ? "final" : "both or none");
        }
        return out;
    }
    std::size_t count(const std::vector<std::string>& list, const std::string& what) const {
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), what));
    }
    bool isOpen(const std::string& name) const {
        return controller()->dialogController->getViewByName(name) != nullptr;
    }
    std::vector<const MttPurchaseData*> purchases() const {
        std::vector<const MttPurchaseData*> out;
        for (const auto& p : MttRecordedDialog::opens)
            if (p.name == "mtt_purchase") out.push_back(std::any_cast<MttPurchaseData>(&p.data));
        return out;
    }

    // Me at the bottom and three more.
    std::vector<MttPlayer> players = {{kRigUin, 0, "me"}, {1001, 1, "Ann"}, {1002, 2, "Bo"}, {1003, 3, "Cy"}};

    nlohmann::json hostChanges = nlohmann::json::object();
    std::shared_ptr<eng::Scene> scene;
    std::unique_ptr<FakeNet> net;
    std::vector<std::string> toasts;
    std::vector<std::string> tops;
};

}  // namespace rarov::test
