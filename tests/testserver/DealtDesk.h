// The dealer in process, with the client's desk model on the other end: every push goes through
// the client's decoding (signed envelope, schema, response message) into the desk model in the
// order the table controller applies it, and gets the fingerprint check the controller makes. The
// end of each hand's display is played at once: the view's end-of-display changes of the model,
// then the report to the server. The player acts on every turn by a seeded rule that reads the
// amounts as the action panel does. At an Omaha table the model is the Omaha desk and every request
// goes by the number that desk's command map gives. More clients can join the table (`addClient`),
// each with a desk model of its own that gets the pushes the dealer sends to it, checks their
// fingerprints, ends each hand's display and calls on every turn. At a sit-and-go table the models
// are sit-and-go desks, which also take the contest's notices (blind raises, auto play). At a
// tournament table the model is the tournament desk, which takes the event's notices; a move to
// another table (8628) makes the client enter again with desk 0, into a fresh desk model, as the
// module rebuilds its table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Dealer.h"
#include "TableRecord.h"
#include "cache/desk/DeskFixture.h"
#include "cache/desk/MTTDesk.h"
#include "cache/desk/OmahaDesk.h"
#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "net/NetSerializer.h"
#include "net/Pb.h"
#include "support/DecodedReply.h"

namespace rarov::testserver {

class DealtDesk : public test::DeskFixture {
protected:
    // One fingerprint check as the controller made it, and the stricter comparison of the check
    // texts made whenever the model is meant to be in line with the server.
    struct Check {
        int cmd = 0;
        bool passed = true;
        bool compared = false;
        std::string model;
        std::string server;
    };

    void SetUp() override {
        DeskFixture::SetUp();
        NetSerializer::Setup s;
        s.schema = &test::shippedSchema();
        s.signKey = "dealt-desk";
        s.now = [] { return 1.7e9; };
        s.random = [] { return 0.5; };
        serializer = std::make_unique<NetSerializer>(s);
    }

    void TearDown() override {
        others.clear();
        dealer.reset();
        serializer.reset();
        DeskFixture::TearDown();
    }

    void deal(DealerOptions o) {
        myUin = o.playerUin;
        omaha = o.kind.variant == Variant::Omaha;
        sng = o.kind.contest();
        mtt = o.kind.tournament();
        if (omaha) desk = cache::Desk::create<cache::OmahaDesk>(context());
        if (sng) desk = cache::Desk::create<cache::SNGDesk>(context());
        if (mtt) desk = cache::Desk::create<cache::MTTDesk>(context());
        ordinary = cache::Desk::create(context());
        dealer = std::make_unique<Dealer>(o);
        dealer->setPushSink([this](const Dealer::Push& p) { inbox.push_back(p); });
    }

    // A request, written with the ordinary table's number and sent with this table's.
    Dealer::Reply send(int cmd, const nlohmann::json& body = nlohmann::json::object()) {
        auto reply = dealer->request(now, numberAtThisTable(cmd), body);
        if (reply.ret == 0 && cmd == CMD::EXIT) desk->setIsSelfExit(true);
        drain();
        return reply;
    }

    // The number the client sends here for an ordinary table's request: its desk model's number
    // for the same key, the Omaha entry's own for the enter; other commands are the link's.
    int numberAtThisTable(int cmd) const {
        if (cmd == CMD::INPUT) return omaha ? CMD::CMD_OMAHA_USER_ENTER_DESK : mtt ? CMD::CMD_MTT_ENTER_DESK_REQ : cmd;
        for (const auto& [key, number] : ordinary->getReqCmd().entries())
            if (number == cmd) return desk->getReqCmd(key).value_or(-1);
        return cmd;
    }

    // Enters and buys in at the first free seat.
    void enterAndSit(std::int64_t chips) {
        ASSERT_EQ(send(CMD::INPUT).ret, 0);
        const auto seat = dealer->table().freeSeat();
        ASSERT_TRUE(seat);
        ASSERT_EQ(send(CMD::CHECK_CHIP_TO_SET_DOWN).message.value("chips", -1), 0);
        auto bought = send(CMD::EXCAHNGE_CHIPS,
                           {{"exchange_chips", chips}, {"action", 1}, {"immediately", 1}, {"seat_id", *seat}});
        ASSERT_EQ(bought.ret, 0);
        EXPECT_EQ(bought.message.value("exchanged", -1), 1);
    }

    // Runs the table until `done` holds after a step (false when the clock reached the limit first).
    template <class Pred>
    bool runUntil(Pred done, double limit) {
        while (!done()) {
            auto due = dealer->nextDue();
            double next = limit;
            if (due) next = std::min(next, *due);
            for (double t : {actAt, displayEndsAt, rebuyAt, straddleAt, moveAt})
                if (t >= 0) next = std::min(next, t);
            for (const auto& o : others)
                for (double t : {o->actAt, o->displayEndsAt})
                    if (t >= 0) next = std::min(next, t);
            if (next >= limit) return false;
            now = std::max(now, next);
            dealer->poll(now);
            drain();
            if (actAt >= 0 && actAt <= now) {
                actAt = -1;
                if (playing) myTurn();
            }
            if (displayEndsAt >= 0 && displayEndsAt <= now) {
                displayEndsAt = -1;
                endDisplay();
            }
            if (rebuyAt >= 0 && rebuyAt <= now) {
                rebuyAt = -1;
                rebuy();
            }
            if (moveAt >= 0 && moveAt <= now) {
                moveAt = -1;
                enterMovedTable();
            }
            if (straddleAt >= 0 && straddleAt <= now) {
                straddleAt = -1;
                answerStraddle();
            }
            for (auto& o : others) {
                if (o->actAt >= 0 && o->actAt <= now) {
                    o->actAt = -1;
                    if (o->plays) otherTurn(*o);
                }
                if (o->displayEndsAt >= 0 && o->displayEndsAt <= now) {
                    o->displayEndsAt = -1;
                    endDisplayOf(*o->desk);
                    EXPECT_EQ(sendAs(*o, CMD::CMD_NOTIFY_SERVER_START).ret, 0);
                }
            }
        }
        return true;
    }

    // Runs the table until `hands` more hands have ended (or the clock reaches the limit).
    void playHands(int hands, double limit = 1e6) {
        const int target = dealer->handsFinished() + hands;
        runUntil([&] { return dealer->handsFinished() >= target; }, limit);
    }

    // ---- the client side -------------------------------------------------------------------------

    void drain() {
        while (!inbox.empty()) {
            const Dealer::Push p = inbox.front();
            inbox.erase(inbox.begin());
            if (p.to != myUin) {
                Other* o = otherOf(p.to);
                ASSERT_TRUE(o) << "push " << p.cmd << " for " << p.to << ", a client nobody plays";
                o->pushes.push_back(p);
                receive(p, [&](int cmd, const pb::Message& msg) { applyOther(*o, cmd, msg); });
                continue;
            }
            pushes.push_back(p);
            receive(p, [&](int cmd, const pb::Message& msg) { apply(cmd, msg); });
        }
    }

    template <class Apply>
    void receive(const Dealer::Push& p, Apply&& applyIt) {
        const std::string* name = serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, p.cmd);
        ASSERT_TRUE(name) << "no response message for push " << p.cmd;
        auto msg = test::shippedSchema().newMessage(*name);
        ASSERT_TRUE(msg);
        const auto logged = printed.size();
        if (!serializer->packPB(*msg, p.message)) {
            std::string skipped;
            for (auto i = logged; i < printed.size(); ++i) skipped += printed[i];
            ADD_FAILURE() << "push " << p.cmd << " has fields the schema lacks: " << skipped;
        }
        Box box;
        box.cmd = static_cast<std::uint32_t>(p.cmd);
        box.body = serializer->packSafeShell(msg->SerializeAsString(), p.cmd);
        auto reply = test::decodedReply(*serializer, box);
        // An empty message (the second start push) arrives without a body to decode.
        const bool empty = msg->ByteSizeLong() == 0;
        ASSERT_TRUE(reply && (reply->model || empty)) << "push " << p.cmd << " did not decode";
        applyIt(p.cmd, reply->model ? *reply->model : *msg);
    }

    // The table controller's order for each push: model, then check, for one client's desk
    // model; false when the client ignores the push.
    bool applyModel(cache::Desk& d, std::int64_t me, bool& isIn, std::vector<Check>& into, std::map<int, int>& counts,
                    int cmd, const pb::Message& msg) {
        const auto fingerprint = pb::getString(msg, "fingerprint");
        auto judgeIt = [&](int c, std::optional<std::int64_t> leaveOut = std::nullopt) {
            judgeOn(d, into, c, fingerprint, leaveOut);
        };
        ++counts[cmd];
        switch (cmd) {
        case CMD::INPUT_GAME_EVT: {
            const bool mine = pb::getInt(msg, "op_uin") == me;
            if (mine) {
                d.setIsMyGameSettling(false);
                d.setIsGameOverSettling(false);
                isIn = true;
            } else if (!isIn) {
                return false;
            }
            d.updateCacheByInput(msg);
            if (mine && d.getStatus() != 0) d.setIsGameSettling(false);
            if (!mine) judgeIt(cmd);
            break;
        }
        case CMD::GAME_STAR_EVT:
            d.setIsGameSettling(false);
            d.setIsMyGameSettling(false);
            d.updateCacheByStart(msg);
            judgeIt(cmd);
            break;
        case CMD::CMD_STRUDDLE_NOTIFY:
            // The controller's order: the model as for a bet, then the check of a bet push.
            d.updateCacheByBet(msg);
            judgeIt(CMD::FOLLOW_RESPONSE_EVT);
            break;
        case CMD::CMD_NOTIFY_SET_STRADDLE: d.updateMyStraddle(pb::getMessage(msg, "straddle")); break;
        case CMD::OPEN_SHARE_CARDS_EVT:
            if (d.getStatus() != GameConstants::GAME_STATE_INGAME) return false;
            d.updateByShareCards(msg);
            d.updatePlayInfo(pb::getMessage(msg, "play_info"));
            d.updateTotalChipsDetails(msg);
            judgeIt(cmd);
            d.setReverseShowCardsOrder(pb::getInt(msg, "reverse_show_cards_order"));
            d.updateCardsFormation(msg, "users");
            break;
        case CMD::FOLLOW_RESPONSE_EVT:
            d.updateCacheByBet(msg);
            judgeIt(cmd);
            break;
        case CMD::GIVEUP_RESPONSE_EVT:
            d.updateCacheByGiveUp(&msg);
            judgeIt(cmd);
            break;
        case CMD::SIT_DOWN_EVT:
            d.updateCacheBySitDown(msg);
            judgeIt(cmd);
            break;
        case CMD::STAND_UP_RESPONSE_EVT:
            d.updateCacheByStandUp(msg);
            judgeIt(cmd);
            break;
        case CMD::EXIT_RESPONSE_EVT: {
            const auto* op = pb::getMessage(msg, "op_user");
            const auto leaver = op ? pb::getInt(*op, "uin") : std::nullopt;
            if (d.getIsSelfExit() && leaver == me) return false;
            if (auto n = pb::getInt(msg, "seated_num")) d.setSeatedNum(static_cast<int>(*n));
            if (leaver == me) return false;
            d.updateUserByExit(msg);
            judgeIt(cmd, leaver);
            d.removeExitUser(leaver);
            break;
        }
        case CMD::RESULT_EVT:
            d.setIsGameOverSettling(true);
            d.updateCacheByOver(msg);
            d.updateCardsFormation(msg, "multi_user_cards");
            d.setIsGameSettling(true);
            d.setIsMyGameSettling(true);
            break;
        case CMD::CMD_INVALID_POOL_NTF: d.updateInvalidPool(msg); break;
        // The tournament controller's stores.
        case CMD::CMD_EVT_MTT_WILL_RAISE_BLIND:
        case CMD::CMD_MTT_EVENT_STATUS_NTF:
        case CMD::CMD_EVT_MTT_FINAL_RESULT_NTF:
        case CMD::CMD_MTT_USER_OP_NTF:
        case CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF:
        case CMD::CMD_MTT_MIDDLE_REST_NTF:
        case CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY:
        case CMD::CMD_MTT_LOSE_REBUY_ADDON_NOTIFY:
            if (auto* m = dynamic_cast<cache::MTTDesk*>(&d)) applyTournament(*m, cmd, msg);
            break;
        // The sit-and-go controller's stores.
        case CMD::CMD_RAISE_BLIND:
            if (auto* s = dynamic_cast<cache::SNGDesk*>(&d)) s->updateBlindLevel(&msg);
            break;
        case CMD::CMD_SNG_AUTOPlAY_NOTIFY:
        case CMD::CMD_SNG_EXIT_AUTOPlAY_NOTIFY:
            if (auto* s = dynamic_cast<cache::SNGDesk*>(&d))
                s->setUserAutoPlayState(pb::getInt(msg, "uin"), cmd == CMD::CMD_SNG_AUTOPlAY_NOTIFY);
            break;
        // The insurance controller's stores.
        case CMD::CMD_INRSURANCE_ORDER_INFO: d.updateRiskInfo(msg); break;
        case CMD::CMD_NOTIFY_BUY_INSURANCE: d.updateBuyInsuranceInfo(msg); break;
        default: break;
        }
        return true;
    }

    static void applyTournament(cache::MTTDesk& d, int cmd, const pb::Message& msg) {
        switch (cmd) {
        case CMD::CMD_EVT_MTT_WILL_RAISE_BLIND: d.updateBlindLevel(&msg); break;
        case CMD::CMD_MTT_EVENT_STATUS_NTF:
            if (pb::getInt(msg, "event_id") == d.getEventId()) d.updateContestStatusChanged(msg);
            break;
        case CMD::CMD_EVT_MTT_FINAL_RESULT_NTF:
            if (pb::getInt(msg, "event_id") == d.getEventId()) d.updateFinalResult(msg);
            break;
        case CMD::CMD_MTT_USER_OP_NTF: d.updateUserByOp(msg); break;
        case CMD::CMD_MTT_EVENT_RANK_CHANGED_NTF: d.updatEventRankInfo(&msg); break;
        case CMD::CMD_MTT_MIDDLE_REST_NTF: d.updateMttMidRestInfo(msg); break;
        case CMD::CMD_MTT_GAME_DESK_NUM_NOTIFY: d.setDeskNum(&msg); break;
        default: break;
        }
    }

    // The table-move road: the module drops the table, makes a new desk model and enters with
    // desk 0; the enter push for me at the new table fills it.
    void enterMovedTable() {
        const auto event = dynamic_cast<cache::MTTDesk&>(*desk).getEventId().value_or(0);
        desk = cache::Desk::create<cache::MTTDesk>(context());
        entered = false;
        // The old table's view is gone, and its display and turn with it.
        displayEndsAt = actAt = -1;
        ++moves;
        EXPECT_EQ(send(CMD::INPUT, {{"event_id", event}, {"desk_id", 0}}).ret, 0);
    }

    // The player's push: the model, then what the view would do.
    void apply(int cmd, const pb::Message& msg) {
        if (cmd == CMD::RESULT_EVT) {
            results.push_back(pushes.back().message);
            results.back()["total_before"] = desk->getTotalChips();
        }
        if (!applyModel(*desk, myUin.value_or(0), entered, checks, received, cmd, msg)) return;
        switch (cmd) {
        case CMD::GAME_STAR_EVT: {
            // A straddle offer holds the deal back until the second start push.
            straddleHeld = desk->getStraddleDelayTime().value_or(0) > 0;
            const auto& mine = desk->getStraddleMy();
            if (straddleHeld && mine && mine->available.value_or(0) != 0 && answerStraddles)
                straddleAt = now + thinkTime;
            break;
        }
        case CMD::CMD_STRUDDLE_NOTIFY: ++straddles; break;
        case CMD::GAME_STAR_REALY_EVT: straddleHeld = false; break;
        case CMD::STAND_UP_RESPONSE_EVT:
            if (pb::getInt(msg, "op_uin") == myUin && pb::getInt(msg, "lack_money").value_or(0) == 1) {
                rebuyAt = now + 1;
                standUpReason = static_cast<int>(pb::getInt(msg, "reason").value_or(0));
            }
            break;
        case CMD::RESULT_EVT: displayEndsAt = now + displayTime; break;
        case CMD::CMD_MTT_EVENT_MERGE_TO_MERGE_USER: moveAt = now + 0.5; break;
        default: break;
        }
        // The turn shows after the deal or the board card has been animated; a straddle hand deals
        // on its second start push.
        if (cmd != CMD::RESULT_EVT && !straddleHeld && desk->getNextUin() == myUin && playing) {
            actAt = now + thinkTime + turnDelay(cmd);
        }
    }

    // From a push to the turn it shows, as the view animates it.
    double turnDelay(int cmd) const {
        const auto& o = dealer->options();
        const double dealt = o.dealPause + (o.ante > 0 ? 2.0 : 0.0);
        return cmd == CMD::GAME_STAR_EVT          ? dealt
               : cmd == CMD::GAME_STAR_REALY_EVT  ? o.dealPause
               : cmd == CMD::OPEN_SHARE_CARDS_EVT ? o.boardPause
                                                  : 0;
    }

    void judge(int cmd, const std::optional<std::string>& fingerprint,
               std::optional<std::int64_t> leaveOut = std::nullopt) {
        judgeOn(*desk, checks, cmd, fingerprint, leaveOut);
    }

    void judgeOn(cache::Desk& d, std::vector<Check>& into, int cmd, const std::optional<std::string>& fingerprint,
                 std::optional<std::int64_t> leaveOut) {
        Check c;
        c.cmd = cmd;
        c.passed = d.judgeMD5Checksum(cmd, fingerprint, leaveOut);
        if (fingerprint && !d.getIsGameOverSettling()) {
            const auto hash = fingerprint->find('#');
            c.server = hash == std::string::npos ? "" : fingerprint->substr(hash + 1);
            auto content = d.getMD5CheckContent(cmd, leaveOut);
            auto text = content ? cache::Desk::getMD5CheckString(*content) : std::nullopt;
            c.model = text ? *text : "<none>";
            c.compared = true;
        }
        into.push_back(std::move(c));
    }

    // What the view does when the hand's display ends.
    static void endDisplayOf(cache::Desk& d) {
        d.setIsGameOverSettling(false);
        d.setSettleStatus(GameConstants::SETTLE_STATUS::SETTLE_NOT);
        d.setReverseShowCardsOrder(0);
        d.getPlayInfo()->status = GameConstants::USER_STATE_READY;
        d.setIsMyGameSettling(false);
        d.clearShareCard();
        d.clearMultiCards();
        d.setUsersStatus(GameConstants::USER_STATE_READY);
        d.readyForNextRound();
    }

    // The end of the display, then the report to the server.
    void endDisplay() {
        endDisplayOf(*desk);
        EXPECT_EQ(send(CMD::CMD_NOTIFY_SERVER_START).ret, 0);
    }

    // The amounts the action panel works with, and one seeded choice among what it offers.
    void myTurn() {
        if (desk->getNextUin() != myUin) return;
        const auto info = desk->getPlayInfo();
        const std::int64_t c = info->min_bet.value_or(0);
        const std::int64_t r = info->round_chips.value_or(0);
        const std::int64_t d = info->max_round_chips_delt.value_or(c);
        const bool canAdd = info->can_add_chips.value_or(1) != 0;
        const auto me = desk->getUserByUin(myUin);
        ASSERT_TRUE(me);
        const std::int64_t stack = me->chips.value_or(0);
        const std::int64_t bb = desk->getBigBlind().value_or(0);
        const std::int64_t minRaiseTo = c == 0 ? (desk->getShareCards().empty() ? 2 * bb : bb) : c + r + d;
        // The panel's top: all in, or at Omaha the ceiling of the pot limit, the least of the
        // server's largest bet, the pot bet and all in (round totals).
        std::int64_t top = stack;
        if (omaha) top = std::min({info->max_bet.value_or(stack) + r, desk->getTotalChips() + 2 * c, stack + r}) - r;
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        Dealer::Reply reply;
        if (stack <= c || u < allInRate) {
            reply = send(CMD::FOLLOW, {{"chips", top}});
        } else if (u < allInRate + raiseRate && canAdd && stack > minRaiseTo - r) {
            reply = send(CMD::FOLLOW, {{"chips", minRaiseTo - r}});
        } else if (c == 0) {
            reply = send(CMD::FOLLOW, {{"chips", 0}});
        } else if (c * 3 <= stack || u < 0.6) {
            reply = send(CMD::FOLLOW, {{"chips", c}});
        } else {
            reply = send(CMD::GIVEUP);
        }
        EXPECT_EQ(reply.ret, 0) << "to call " << c << ", raise to " << minRaiseTo << ", stack " << stack;
        ++myActions;
    }

    // My answer to a straddle offer: a seeded yes or no.
    void answerStraddle() {
        const int yes = std::uniform_real_distribution<double>(0, 1)(rng) < straddleRate ? 1 : 0;
        EXPECT_EQ(send(CMD::CMD_SET_STRUDDLE, {{"straddle", yes}}).ret, 0);
        ++straddleAnswers;
    }

    void rebuy() {
        if (mtt) {
            if (!buysBack) return;
            const auto event = dynamic_cast<cache::MTTDesk&>(*desk).getEventId().value_or(0);
            // The add-on's wait is answered with the add-on.
            const int cmd = standUpReason == GameConstants::STANDUP_EVT_REASON::MTT_WAIT_ADDON ? CMD::CMD_MTT_ADDON_REQ
                                                                                               : CMD::CMD_MTT_REBUY_REQ;
            if (send(cmd, {{"event_id", event}}).ret == 0) ++rebuys;
            return;
        }
        const auto seat = dealer->table().freeSeat();
        if (!seat) return;
        EXPECT_EQ(send(CMD::EXCAHNGE_CHIPS,
                       {{"exchange_chips", rebuyChips}, {"action", 1}, {"immediately", 1}, {"seat_id", *seat}})
                      .ret,
                  0);
        ++rebuys;
    }

    static std::size_t failedIn(const std::vector<Check>& list) {
        std::size_t n = 0;
        for (const auto& c : list) n += !c.passed || (c.compared && c.model != c.server);
        return n;
    }
    static std::string failuresIn(const std::vector<Check>& list) {
        std::string out;
        for (const auto& c : list)
            if (!c.passed || (c.compared && c.model != c.server))
                out += "push " + std::to_string(c.cmd) + ": model " + c.model + " server " + c.server + "\n";
        return out;
    }
    std::size_t failedChecks() const { return failedIn(checks); }
    std::string describeFailures() const { return failuresIn(checks); }

    // ---- more clients at the table ---------------------------------------------------------------

    // Another client: its own uin, its own desk model, what it received and checked.
    struct Other {
        std::int64_t uin = 0;
        std::shared_ptr<cache::Desk> desk;
        bool entered = false;
        bool plays = true;  // calls (or checks) on every turn
        std::vector<Dealer::Push> pushes;
        std::vector<Check> checks;
        std::map<int, int> received;
        double actAt = -1, displayEndsAt = -1;
        int actions = 0;
    };

    // Logs a client in by its openid (the uin, as digits) and gives it a desk model of its own.
    Other& addClient(std::int64_t uin) {
        others.push_back(std::make_unique<Other>());
        Other& o = *others.back();
        o.uin = uin;
        cache::DeskContext c = context();
        c.myUin = [uin] { return std::optional<std::int64_t>(uin); };
        o.desk = omaha ? cache::Desk::create<cache::OmahaDesk>(c)
                 : sng ? cache::Desk::create<cache::SNGDesk>(c)
                       : cache::Desk::create(c);
        const auto login = dealer->request(now, 0, CMD::CMD_VOK_USER_REG, {{"openid", std::to_string(uin)}});
        EXPECT_EQ(login.message.value("uin", std::int64_t{0}), uin);
        return o;
    }

    Other* otherOf(std::int64_t uin) {
        for (auto& o : others)
            if (o->uin == uin) return o.get();
        return nullptr;
    }

    Dealer::Reply sendAs(Other& o, int cmd, const nlohmann::json& body = nlohmann::json::object()) {
        auto reply = dealer->request(now, o.uin, numberAtThisTable(cmd), body);
        if (reply.ret == 0 && cmd == CMD::EXIT) o.desk->setIsSelfExit(true);
        drain();
        return reply;
    }

    void applyOther(Other& o, int cmd, const pb::Message& msg) {
        if (!applyModel(*o.desk, o.uin, o.entered, o.checks, o.received, cmd, msg)) return;
        if (cmd == CMD::RESULT_EVT) {
            o.displayEndsAt = now + displayTime;
            return;
        }
        if (o.desk->getNextUin() == o.uin && o.plays) o.actAt = now + thinkTime + turnDelay(cmd);
    }

    // Another client's turn: a call or a check, all in when the call takes the stack.
    void otherTurn(Other& o) {
        if (o.desk->getNextUin() != o.uin) return;
        const std::int64_t c = o.desk->getPlayInfo()->min_bet.value_or(0);
        const auto me = o.desk->getUserByUin(o.uin);
        ASSERT_TRUE(me);
        const std::int64_t stack = me->chips.value_or(0);
        EXPECT_EQ(sendAs(o, CMD::FOLLOW, {{"chips", std::min(c, stack)}}).ret, 0) << "client " << o.uin;
        ++o.actions;
    }

    std::unique_ptr<NetSerializer> serializer;
    std::unique_ptr<Dealer> dealer;
    bool omaha = false;
    bool sng = false;
    bool mtt = false;
    // At a tournament: whether a bust is answered with a rebuy, and the moves made.
    bool buysBack = true;
    int moves = 0;
    int standUpReason = 0;
    std::shared_ptr<cache::Desk> ordinary;  // the ordinary table's command map, for the keys
    double now = 0;
    std::vector<Dealer::Push> inbox;
    std::vector<Dealer::Push> pushes;
    std::vector<nlohmann::json> results;
    std::vector<Check> checks;
    std::map<int, int> received;
    bool entered = false;
    bool playing = true;
    double thinkTime = 1.0;
    double displayTime = 2.0;
    double allInRate = 0.05;
    double raiseRate = 0.15;
    std::int64_t rebuyChips = 2000;
    int myActions = 0;
    int rebuys = 0;
    // Straddle offers: answered (when `answerStraddles`) a think after they come, yes at this rate.
    bool answerStraddles = true;
    double straddleRate = 0.5;
    bool straddleHeld = false;
    int straddleAnswers = 0;
    int straddles = 0;
    double actAt = -1, displayEndsAt = -1, rebuyAt = -1, straddleAt = -1, moveAt = -1;
    std::mt19937 rng{20240611};
    std::vector<std::unique_ptr<Other>> others;
};

}  // namespace rarov::testserver
