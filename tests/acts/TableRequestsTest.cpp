// The player's table requests on the fake link: each local request event sends one request whose
// number comes from the desk's command map and whose body decodes as the table says; each success
// and failure leaves what the player sees and the model as it should.
#include "acts/ActsFixture.h"

#include "cache/desk/Desk.h"
#include "modules/game/normalgame/components/user/User.h"

namespace rarov::test {
namespace {

using nlohmann::json;

// Each test dispatches a local event, reads the request from net, then plays the server with
// net->answer and looks at what changed. Bodies compared as a whole vector also fail on an extra
// request or field.
class TableRequestsTest : public ActsFixture {
protected:
    // Looks at the screen before counting, so a toast raised by the answer just given is included.
    // Call it while the toast can still be up.
    bool toasted(const std::string& shown) {
        notices.look();
        return notices.count(shown) > 0;
    }
    // Dialogs opened by name, recorded in place of the dialog manager.
    void recordDialogs() {
        // Only dialogs opened after this call are recorded, so a test calls it before its first
        // event. The listener writes into this fixture through the captured pointer.
        rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogs.push_back(p); });
    }
    std::vector<DialogOpenParams> dialogs;
};

// A bet that fails brings its chips back once they have landed, and a failure that comes after
// the table was rebuilt brings nothing back; the toast shows at once either way.
TEST_F(TableRequestsTest, AFailedBetFliesBackAfterItsFlightUnlessTheTableWasRebuilt) {
    rt->cache->Config._errorMsg[1104] = "Bet below the call";
    FollowReqArgs bet;
    bet.chips = 300;
    rt->zt.event.dispatch<ET::NET_FOLLOW_REQ>(bet);
    ASSERT_EQ(net->bodies(CMD::FOLLOW), (std::vector<json>{{{"chips", 300}, {"timeout", 0}}}));
    // Read right after the bet goes out; the later waits are measured in this flight, so the test
    // holds whatever the animation's length is.
    const double flight = view()->getDelayCollectChipsLastTime();
    ASSERT_GT(flight, 0) << "the bet's flight is what the collection waits for";
    advance(flight + 0.05);
    ASSERT_EQ(stackOf(kRigUin), 300);

    net->answer(CMD::FOLLOW, 1104);
    step();
    EXPECT_TRUE(toasted("Bet below the call")) << "the toast is at once";
    // The way back is timed from the failure, not from the bet. At flight + 0.05 s after the
    // answer the stack still stands; the next 1.1 s pass flight + 0.1 and the return itself, and
    // the stack has shrunk.
    advance(flight + 0.1 - 0.05);
    EXPECT_EQ(stackOf(kRigUin), 300) << "the chips are still out";
    advance(0.1 + 1.0);
    EXPECT_LT(stackOf(kRigUin), 300) << "the chips flew back";

    // The same after a rebuild: nothing comes back.
    rt->zt.event.dispatch<ET::NET_FOLLOW_REQ>(bet);
    advance(flight + 0.05);
    const auto before = stackOf(kRigUin);
    const auto oldView = view();
    // The rebuilt table shows a stack of its own as big as the bet.
    manager().reloadGameView();
    auto again = players;
    // A stack of the bet's size is what makes the last check tell: chips wrongly sent back would
    // have something to take, while an empty seat would pass whatever happened.
    again[0].round_chips = 300;
    pushMessage(ET::COMMON_QUERY_DESK_EVT, CMD::QUERY_DESK_ON_SHOW, "EvtDeskUserEnter",
                "roomid: 7 deskid: 4521 status: 1 next_uin: 1003 seat_limit: 6 op_uin: " + std::to_string(kRigUin) +
                    " " + handUsersText(again) + " conf { normal_room_conf { small_blind: 50 big_blind: 100 } }");
    advance(0.5);
    ASSERT_NE(view(), oldView) << "the table was rebuilt";
    const auto rebuilt = stackOf(kRigUin);
    ASSERT_EQ(rebuilt, 300);
    // This answers the bet made on the old table. The wait of flight + 1.5 s is longer than the
    // flight + 1.15 s after which the first bet's chips were back, so a late fly-back would have
    // shown by then.
    net->answer(CMD::FOLLOW, 1104);
    advance(flight + 1.5);
    EXPECT_EQ(stackOf(kRigUin), rebuilt) << "no fly-back on the new table (it had " << before << ")";
    notices.seen.clear();
}

// A check is a follow of 0 chips: it still goes out as a request, but it leaves no stack, and its
// refusal has none to return.
TEST_F(TableRequestsTest, ACheckFliesNothing) {
    FollowReqArgs check;
    check.chips = 0;
    rt->zt.event.dispatch<ET::NET_FOLLOW_REQ>(check);
    EXPECT_EQ(net->bodies(CMD::FOLLOW), (std::vector<json>{{{"chips", 0}, {"timeout", 0}}}));
    EXPECT_EQ(stackOf(kRigUin), 0);
    net->answer(CMD::FOLLOW, 1104);
    advance(2);
    EXPECT_EQ(stackOf(kRigUin), 0);
}

TEST_F(TableRequestsTest, FoldConfirmFoldAndShowCards) {
    GiveUpReqArgs timedOut;
    // Marks the fold as the timer's. The value goes out in the body, and bolTimeOutToDrop is set
    // on dispatch, before any answer comes.
    timedOut.timeout = GC::TIME_OUT;
    desk()->setPotChips(500);
    rt->zt.event.dispatch<ET::NET_GIVEUP_REQ>(timedOut);
    EXPECT_EQ(net->bodies(CMD::GIVEUP), (std::vector<json>{{{"timeout", GC::TIME_OUT}}}));
    EXPECT_TRUE(controller()->bolTimeOutToDrop);
    net->answer(CMD::GIVEUP, 0);
    EXPECT_EQ(desk()->getPotChips(), 0);

    desk()->setConfirmFoldFlag(1);
    rt->zt.event.dispatch<ET::NET_STAT_POP_CONFIRM_FOLD_REQ>();
    EXPECT_EQ(net->bodies(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ), (std::vector<json>{json::object()}));
    net->answer(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ, 0, "confirm_fold_flag: 0");
    EXPECT_EQ(desk()->getConfirmFoldFlag(), 0);
    rt->zt.event.dispatch<ET::NET_STAT_POP_CONFIRM_FOLD_REQ>();
    net->answer(CMD::CMD_STAT_POP_CONFIRM_FOLD_REQ, 1104);
    EXPECT_EQ(desk()->getConfirmFoldFlag(), 0) << "a refusal changes nothing";

    // The formation is read from the desk's play info, not from the event: 3 goes out as
    // max_card_type.
    desk()->getPlayInfo()->max_cards_formation = 3;
    ShowCardsReqArgs show;
    // The key becomes part of the field's name: {2, 45} is sent as card2 with 45.
    show.cards = {{2, 45}};
    rt->zt.event.dispatch<ET::SHOW_CARDS_REQ>(show);
    EXPECT_EQ(net->bodies(CMD::SHOW_CARDS_REQ), (std::vector<json>{{{"card2", 45}, {"max_card_type", 3}}}));
}

// The time bank: the counter goes out, the time-out waits for the answer, and a refusal or a
// time-out gives the button back and lets an expired timer act at once.
TEST_F(TableRequestsTest, ARefusedOrUnansweredExtensionActsAtOnce) {
    // The first pass is a server's refusal, the second a request that got no answer; both must end
    // alike.
    for (int code : {1114, GC::NET_WORK_ERROR::TIMEOUT}) {
        MyTurn t;
        // With 300 to call the time-out is a fold; with nothing to call it would be a check.
        t.call = 300;
        t.used = 0;
        t.total = 2;
        myTurn(t);
        rt->zt.event.dispatch<ET::USER_CALL_TIME>();
        ASSERT_EQ(net->count(CMD::CMD_USER_CALL_TIME), code == 1114 ? 1u : 2u);
        EXPECT_EQ(net->bodies(CMD::CMD_USER_CALL_TIME).back(), (json{{"remain_time", 1}}));
        EXPECT_TRUE(view()->turnControls().isTimeOrGiveUp());
        // The reference cast throws if the control is of another type.
        auto& bank = dynamic_cast<CallTime&>(*view()->turnControls().callTime());
        EXPECT_FALSE(bank.button()->isTouchEnabled());
        // The second pass starts with the first pass's fold already counted, so the checks below
        // are relative to this number.
        const auto folds = net->count(CMD::GIVEUP);
        // Three seconds outlast the two-second turn, so the timer has run out before the answer
        // comes.
        advance(3);
        EXPECT_EQ(net->count(CMD::GIVEUP), folds) << "the pending extension holds the time-out";
        EXPECT_TRUE(view()->isMyselfOperator());

        // No step follows: with the timer already at its end, the button comes back and the fold
        // goes out within the answer itself.
        net->answer(CMD::CMD_USER_CALL_TIME, code);
        EXPECT_FALSE(view()->turnControls().isTimeOrGiveUp());
        EXPECT_TRUE(bank.button()->isTouchEnabled());
        EXPECT_EQ(net->count(CMD::GIVEUP), folds + 1) << "the held-back fold goes at once";
        EXPECT_EQ(net->bodies(CMD::GIVEUP).back(), (json{{"timeout", GC::TIME_OUT}}));
    }
}

// The seat check, the sit-down and the purchase each meet the same gate: with the desk's limit on
// and the host's GPS state at 0, a dialog opens in place of the request.
TEST_F(TableRequestsTest, TheGpsGateRefusesSeatsAndChips) {
    recordDialogs();
    desk()->location_limit = 1;
    platform->gpsState = 0;
    // Emptied first, so the last check shows that the refused seat check did not store place 3.
    desk()->setSelectedToSetDown(std::nullopt);
    rt->zt.event.dispatch<ET::CHECK_CHIP_TO_SET_DOWN>(CheckChipToSetDownArgs{SeatPlace(3)});
    rt->zt.event.dispatch<ET::GAME_USER_RETURN_INDEX>(UserReturnIndexArgs{SeatPlace(3), 0});
    ExchangeChipsReqArgs buy;
    buy.exchange_chips = 1000;
    rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    EXPECT_TRUE(net->sent.empty());
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& d : dialogs) {
        EXPECT_EQ(d.name, "simpleTipsDialog");
        // The pointer form yields null for another type in place of throwing, and the assertion
        // below stops the test before that null is read.
        const auto* data = std::any_cast<SimpleTipsData>(&d.data);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->content, text("sit_down_gps_turn_off"));
        EXPECT_TRUE(data->is_model);
        EXPECT_TRUE(data->is_only);
    }
    EXPECT_FALSE(desk()->getSelectedToSetDown()) << "the remembered place is unchanged";
}

TEST_F(TableRequestsTest, BuyingChipsSittingAndStanding) {
    recordDialogs();
    platform->position = {"-6.2", "106.8", "Jl. Sudirman"};
    ExchangeChipsReqArgs buy;
    buy.exchange_chips = 1000;
    buy.action = 1;
    buy.immediately = 1;
    // Places count from 1 and the message's seats from 0, so place 1 goes out as seat_id 0.
    buy.seat_id = SeatPlace(1);
    rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    EXPECT_EQ(net->bodies(CMD::EXCAHNGE_CHIPS),
              (std::vector<json>{{{"exchange_chips", 1000},
                                  {"action", 1},
                                  {"immediately", 1},
                                  {"seat_id", 0},
                                  {"gps", {{"gps_lat", -6.2}, {"gps_long", 106.8}, {"gps_addr", "Jl. Sudirman"}}}}}));
    net->answer(CMD::EXCAHNGE_CHIPS, 0, "total_buyin_chips: 3000 exchanged: 1");
    EXPECT_TRUE(toasted(text("tip_new_desc_7")));
    advance(4);
    rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    net->answer(CMD::EXCAHNGE_CHIPS, 1111);
    EXPECT_TRUE(toasted(text("string677"))) << "no text for the code: the fallback";
    rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    net->answer(CMD::EXCAHNGE_CHIPS, GC::SERVER_ERROR::GPS_IP_CONFILCT);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().name, "simpleTipsDialog");

    // A seat tap's sit-down carries 0 chips; without chips the desk's minimum carry goes.
    desk()->carry_min = 800;
    rt->zt.event.dispatch<ET::GAME_USER_RETURN_INDEX>(UserReturnIndexArgs{SeatPlace(2), 0});
    UserReturnIndexArgs noChips;
    noChips.index = SeatPlace(2);
    rt->zt.event.dispatch<ET::GAME_USER_RETURN_INDEX>(noChips);
    const auto sits = net->bodies(CMD::CMD_GAME_USER_SIT_DOWN);
    ASSERT_EQ(sits.size(), 2u);
    EXPECT_EQ(sits[0]["carry_chips"], 0);
    EXPECT_EQ(sits[1]["carry_chips"], 800);
    EXPECT_EQ(sits[0]["gps"]["gps_addr"], "Jl. Sudirman");

    rt->zt.event.dispatch<ET::NET_STAND_UP_REQ>();
    EXPECT_EQ(net->bodies(CMD::STAND_UP), (std::vector<json>{json::object()}));
    // The accepted answer alone sets the status to standing; no push is needed for it.
    net->answer(CMD::STAND_UP, 0);
    EXPECT_EQ(desk()->getUserByUin(kRigUin)->status, GC::USER_STATE_STAND);
}

// The position goes out in the schema's form: co-ordinates as numbers, nothing the host left
// empty (the desktop host gives no position at all), and a co-ordinate that is no number left out
// with one line saying so, never a field the link has to drop.
TEST_F(TableRequestsTest, TheSitDownAndTheBuyCarryThePositionInTheSchemasForm) {
    struct Case {
        const char* name;
        GpsPosition position;
        std::optional<json> gps;  // none: no gps block
        std::vector<std::string> warned;
    };
    const Case cases[] = {
        {"the desktop host's", DesktopPlatform(json::object()).getVokGPSPosition(), std::nullopt, {}},
        {"a full one",
         {"-6.2", "106.8", "Jl. Sudirman"},
         json{{"gps_lat", -6.2}, {"gps_long", 106.8}, {"gps_addr", "Jl. Sudirman"}},
         {}},
        {"whole degrees, no address", {"52", "0", ""}, json{{"gps_lat", 52}, {"gps_long", 0}}, {}},
        {"an address only", {"", "", "Somewhere"}, json{{"gps_addr", "Somewhere"}}, {}},
        {"a latitude that is no number",
         {"north", "106.8", ""},
         json{{"gps_long", 106.8}},
         {"the host's gps_lat \"north\" is not a number; not sent"}},
    };
    desk()->carry_min = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->position = c.position;
        std::vector<std::string> printed;
        // The sink writes into this pass's printed, so it is replaced by an empty one before the
        // pass ends; left in place it would write to a dead vector. Blocks that are neither
        // warnings nor errors are passed over, as ordinary logging would upset the count.
        rt->zt.log.setSink([&](const std::string& block) {
            if (block.find("[WARN]") != std::string::npos || block.find("[ERROR]") != std::string::npos)
                printed.push_back(block);
        });
        net->sent.clear();
        rt->zt.event.dispatch<ET::GAME_USER_RETURN_INDEX>(UserReturnIndexArgs{SeatPlace(2), 0});
        ExchangeChipsReqArgs buy;
        buy.exchange_chips = 1000;
        buy.seat_id = SeatPlace(1);
        rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
        rt->zt.log.setSink([](const std::string&) {});

        const auto sits = net->bodies(CMD::CMD_GAME_USER_SIT_DOWN);
        const auto buys = net->bodies(CMD::EXCAHNGE_CHIPS);
        ASSERT_EQ(sits.size(), 1u);
        ASSERT_EQ(buys.size(), 1u);
        for (const json& body : {sits[0], buys[0]}) {
            if (c.gps) {
                EXPECT_EQ(body.value("gps", json()), *c.gps) << body.dump();
            } else {
                EXPECT_FALSE(body.contains("gps")) << body.dump();
            }
        }
        // Each request reads the position once; the warnings are the gps reader's alone.
        ASSERT_EQ(printed.size(), 2 * c.warned.size()) << (printed.empty() ? "" : printed[0]);
        // With one expected text the sit-down prints block 0 and the buy block 1; 0 / 2 and 1 / 2
        // both give index 0. Cases that expect no warning do not enter the loop.
        for (std::size_t i = 0; i < printed.size(); ++i)
            EXPECT_NE(printed[i].find(c.warned[i / 2]), std::string::npos) << printed[i];
    }
}

TEST_F(TableRequestsTest, LeavingTellsTheHostOnceAndAFailureClearsTheSelfExit) {
    // The self-exit flag goes up as the request goes out, so a failure has to take it down again;
    // after the failed exit the host has heard nothing.
    rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
    EXPECT_EQ(net->bodies(CMD::EXIT), (std::vector<json>{json::object()}));
    EXPECT_TRUE(desk()->getIsSelfExit());
    net->answer(CMD::EXIT, 1101);
    EXPECT_FALSE(desk()->getIsSelfExit());
    EXPECT_TRUE(toasted(text("exit_to_other_fail")));
    EXPECT_EQ(hostNotices("notifyVokExit"), 0u);

    rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
    net->answer(CMD::EXIT, 0);
    EXPECT_TRUE(desk()->getIsSelfExit());
    advance(1);
    const auto exits = hostNoticesNamed("notifyVokExit");
    ASSERT_EQ(exits.size(), 1u);
    // The defaults differ from the expected values, so an absent field fails: -1 against reason 0,
    // and 0 against game_type 50.
    EXPECT_EQ(exits[0].value("reason", -1), 0);
    EXPECT_EQ(exits[0].value("game_type", 0), 50);

    // Without `send` the host hears at once and nothing goes out.
    const auto sent = net->sent.size();
    advance(1);
    rt->zt.event.dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", false});
    EXPECT_EQ(net->sent.size(), sent);
    EXPECT_EQ(hostNoticesNamed("notifyVokExit").size(), 2u);
}

TEST_F(TableRequestsTest, AwayChatBlindChoiceSettlementAndRecords) {
    recordDialogs();
    rt->zt.event.dispatch<ET::OCCUPY_SEAT_REQ>(OccupySeatReqArgs{0});
    EXPECT_EQ(net->bodies(CMD::CMD_OCCUPY_SEAT_REQ), (std::vector<json>{{{"action", 0}}}));
    // Puts the player in the occupying state by hand, so the accepted action 0 has something to
    // end: the status goes to OCCUPY_NOT.
    desk()->getUserByUin(kRigUin)->occupy_status = GC::OCCUPY_STATUS::OCCUPY_ING;
    net->answer(CMD::CMD_OCCUPY_SEAT_REQ, 0);
    EXPECT_EQ(desk()->getUserByUin(kRigUin)->occupy_status, GC::OCCUPY_STATUS::OCCUPY_NOT);
    EXPECT_TRUE(toasted(text("cancel_occupy_seat_suc_tip")));
    rt->zt.event.dispatch<ET::OCCUPY_SEAT_REQ>(OccupySeatReqArgs{1});
    net->answer(CMD::CMD_OCCUPY_SEAT_REQ, GC::OCCUPY_RET::RET_NOT_ENOUGH_CHIPS);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().name, "supply");
    EXPECT_EQ(dialogs.back().zorder, GC::GAME_LAYER_DIALOG_ZORDER_TOP);

    rt->zt.event.dispatch<ET::NET_CHAT_REQ>(ChatReqArgs{2, "nice hand"});
    EXPECT_EQ(net->bodies(CMD::CHAT), (std::vector<json>{{{"content_type", 2}, {"content", "nice hand"}}}));

    rt->zt.event.dispatch<ET::CHOSE_IS_NEW_HAND_BLIND>(NewHandBlindArgs{});
    EXPECT_EQ(net->bodies(CMD::CMD_NOVICE_JOIN_TYPE_REQ),
              (std::vector<json>{{{"novice_join_type", GC::NEW_HAND_STATUS::NEW_BLIND}}}));

    rt->zt.event.dispatch<ET::CMD_CHECK_ACTION>();
    net->answer(CMD::CMD_CHECK_ACTION, 0, "is_settlement: 1");
    EXPECT_TRUE(desk()->getSettlement());
    rt->zt.event.dispatch<ET::CMD_CHECK_ACTION>();
    // The flag is already set by the answer before, so a 2 that was taken for "no" would clear it.
    net->answer(CMD::CMD_CHECK_ACTION, 0, "is_settlement: 2");
    EXPECT_TRUE(desk()->getSettlement()) << "neither 0 nor 1 leaves the flag";

    advance(4);
    rt->zt.event.dispatch<ET::NET_DESK_COUNTLEAVE>();
    ASSERT_EQ(dialogs.back().name, "simpleTipsDialog");
    EXPECT_EQ(net->count(CMD::CMD_SETTLEMENT_REQ), 0u) << "the confirmation comes first";
    // Confirms by calling the dialog's callback; the request goes out only from there. The cast by
    // value throws if the dialog carries data of another type.
    std::any_cast<SimpleTipsData>(dialogs.back().data).sureCb();
    EXPECT_EQ(net->bodies(CMD::CMD_SETTLEMENT_REQ), (std::vector<json>{json::object()}));
    net->answer(CMD::CMD_SETTLEMENT_REQ, 0);
    EXPECT_TRUE(toasted("Settlement Successful"));
}

}  // namespace
}  // namespace rarov::test
