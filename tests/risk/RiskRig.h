// An insurance room against the test server: the module logs in and enters a friend room whose
// settings allow insurance and several runs; the test pushes the server's insurance notices by
// their command numbers, as the server would, and reads the layers the insurance shows, the
// countdown on them, the requests the server received, the vibrations and the toasts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dialogs/DialogRig.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/riskcontrol/RiskController.h"
#include "modules/game/normalgame/riskcontrol/RiskView.h"
#include "modules/game/normalgame/riskcontrol/components/RiskBuyInsurance.h"
#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "modules/game/normalgame/riskcontrol/components/RiskMain.h"
#include "modules/game/normalgame/riskcontrol/components/RiskTips.h"

namespace rarov::test {

class RiskRig : public DialogRig {
protected:
    using json = nlohmann::json;
    static constexpr std::int64_t kAnn = 1001;
    static constexpr std::int64_t kOrder = 77;
    // What the popped bets wait before the open step.
    static constexpr double kOpenWait = 1.2;

    // The room's odds rows, as {outs, odds}.
    json sheets = {{{"outs_num", 7}, {"claim_odds", 4}, {"game_type", 50}}};
    // The ways the room offers: insurance, dividing the pot, running several times.
    json ways = {{"insurance", 1}, {"need_multiplecard", 1}, {"need_protocolpool", 0}};

    // Enters the insurance room in `language`; `commands` answers more requests.
    void enterRoom(const json& commands = json::object(), const std::string& language = "en",
                   const std::vector<Seated>& players = {{1001, 2, "Ann", 1800}, {1002, 4, "Bo", 2600}},
                   const json& login = json::object()) {
        const json conf = {{"small_blind", 50},
                           {"big_blind", 100},
                           {"buyin_list", {1000, 2000}},
                           {"call_time_diamond_list", {10, 20, 40}},
                           {"insurance_sheets", sheets}};
        json desk = {{"insurance_delay_time", 20}, {"game_type", 50}, {"conf", {{"normal_room_conf", conf}}}};
        desk.update(ways);
        const json enterPush = deskJson(kRigUin, players, 6, desk);
        json all = {
            {"19", loginReply(login)},
            {"8056",
             {{"message", {{"game_type", 50}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enterPush}}}}}},
            {"8061", {{"message", enterPush}}},
            {"8064", {{"message", json::object()}}}};
        for (const auto& [cmd, reply] : commands.items()) all[cmd] = reply;
        ASSERT_TRUE(serve(scenario(all)).port() > 0);
        loadAndStart({{"language", language}});
        ASSERT_TRUE(tableBuilt()) << dump();
        runFor(std::max(4.0, GlobalView::kGuideDelay + 0.5));
        globalView()->removeNewPlayerGuide();
        toasts.clear();
        watchToasts();
    }

    // The offer of an all-in decision led by `leader`.
    static json offer(std::int64_t leader, int riskType = 0, int seconds = 15) {
        return {{"order_id", kOrder},
                {"ahead_uid", leader},
                {"risk_type", riskType},
                {"delay_time", seconds},
                {"delay_left_count", 2},
                {"resume_timer", 1},
                {"pot_chips_list", {600, 1800}},
                {"bet_chips", 900},
                {"min_buy_gold", 0},
                {"max_buy_gold", 450},
                {"can_multi_card", 1},
                {"outs_cards_list", {46, 47, 42, 43, 38, 20, 21}},
                {"equal_outs_list", {20, 21}},
                {"users",
                 {{{"uin", leader},
                   {"nick_name", "Leader"},
                   {"seatid", 2},
                   {"outs_num", 0},
                   {"portrait", ""},
                   {"sex", 1},
                   {"cards", {52, 49}}},
                  {{"uin", 1002}, {"nick_name", "Bo"}, {"seatid", 4}, {"outs_num", 7}, {"cards", {44, 40}}}}}};
    }
    // The worked example of the premium rules: a pot of 1000, a stake of 400 and eight outs behind,
    // two of them tie outs.
    static inline const std::vector<int> kExampleOuts{46, 47, 42, 43, 38, 34, 20, 21};
    static json exampleOffer(std::int64_t leader, int riskType, int seconds) {
        json o = offer(leader, riskType, seconds);
        o["pot_chips_list"] = {1000};
        o["bet_chips"] = 400;
        o["max_buy_gold"] = 1000;
        o["outs_cards_list"] = kExampleOuts;
        o["equal_outs_list"] = {20, 21};
        o["users"][1]["outs_num"] = 8;
        return o;
    }
    // The offer as every player gets it, and the notice the players who do not lead get.
    void pushOffer(std::int64_t leader, int riskType = 0, int seconds = 15) {
        push(8083, offer(leader, riskType, seconds));
        if (!isMe(leader)) push(8084, {{"delay_time", seconds}});
    }
    static bool isMe(std::int64_t uin) { return uin == kRigUin; }

    std::shared_ptr<RiskView> risk() const {
        auto c = controller();
        auto r = c ? std::dynamic_pointer_cast<RiskController>(c->riskController) : nullptr;
        return r ? r->riskView() : nullptr;
    }
    template <class T = RiskLayer>
    std::shared_ptr<T> layer(const char* name) const {
        auto v = risk();
        return v ? std::dynamic_pointer_cast<T>(v->layer(name)) : nullptr;
    }
    std::vector<std::string> openLayers() const {
        auto v = risk();
        return v ? v->openNames() : std::vector<std::string>{};
    }
    std::shared_ptr<RiskMain> choice() const { return layer<RiskMain>(RiskConstant::RiskMain); }
    std::shared_ptr<RiskTips> tip() const { return layer<RiskTips>(RiskConstant::RiskTips); }
    // The countdown as a layer shows it.
    std::string seconds(const std::shared_ptr<RiskMain>& panel) const { return textIn(panel, "label_counttime"); }
    std::string seconds(const std::shared_ptr<RiskTips>& t) const {
        return t ? shownText(*t->widgetNamed("lbl_time")) : "(no tip)";
    }
    template <class L>
    std::string textIn(const std::shared_ptr<L>& l, const std::string& name) const {
        if (!l) return "(no layer)";
        auto w = l->widgetNamed(name);
        return w ? shownText(*w) : "(no " + name + ")";
    }
    std::string tipText(const std::string& group, const std::string& name) const {
        auto t = tip();
        auto w = t ? t->inGroup(group, name) : nullptr;
        return w ? shownText(*w) : "(no " + group + "/" + name + ")";
    }

    // Runs until the open step has opened a layer.
    bool opened(const char* name) {
        return runUntil([&] { return layer(name) != nullptr; }, kOpenWait + 1);
    }
    std::string dumpRisk() const {
        auto v = risk();
        return v ? "\n" + dumpScene(*v) : std::string("\n(no risk view)");
    }
};

}  // namespace rarov::test
