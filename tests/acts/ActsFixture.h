// A hand on the in-process table with the fake link: my turn is brought about as the seat's turn
// ring announces it (GAME_CHANGE_BUTTON_STATUS) from a hand record the test writes, and what the
// panel sends is read off the link.
#pragma once

#include <gtest/gtest.h>

#include "acts/ActsTouch.h"
#include "acts/FakeNet.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/button/CallTime.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/game/normalgame/components/button/GameOtherBtn.h"

namespace rarov::test {

namespace GC = GameConstants;

// The hand record of a turn of mine.
struct MyTurn {
    std::int64_t pot = 150;     // the desk's total chips
    std::int64_t call = 100;    // min_bet
    std::int64_t round = 0;     // round_chips
    std::int64_t stack = 2000;  // my chips
    std::int64_t dft = 0;       // dft_improve_bet
    std::int64_t diff = 100;    // max_round_chips_delt
    std::int64_t maxbet = 0;
    int canAdd = 1;
    double used = 0;    // seconds of the turn used
    double total = 10;  // the turn's length
};

class ActsFixture : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        if (HasFatalFailure()) return;
        net = std::make_unique<FakeNet>(*rt);
        startPush();
        // The deal and the first turn (Cy's) are over before a test begins.
        advance(8);
    }
    void TearDown() override {
        net.reset();
        HandFixture::TearDown();
    }

    // Deals the flop (so a board card is down) and lets it land.
    void dealFlop() {
        boardPush({0, 17, 34}, 1003);
        advance(3);
    }

    // Writes the hand record and announces my turn as the ring does.
    void myTurn(const MyTurn& t) {
        auto d = desk();
        auto info = d->getPlayInfo();
        d->total_chips = t.pot;
        d->next_uin = kRigUin;
        info->min_bet = t.call;
        info->round_chips = t.round;
        info->dft_improve_bet = t.dft;
        info->max_round_chips_delt = t.diff;
        info->max_bet = t.maxbet;
        info->can_add_chips = t.canAdd;
        if (auto me = d->getUserByUin(kRigUin)) me->chips = t.stack;
        rt->zt.event.dispatch<ET::GAME_CHANGE_BUTTON_STATUS>(ChangeButtonStatusArgs{kRigUin, t.used, t.total});
        step();
    }
    // Another player's turn, with the call I would face.
    void otherTurn(std::int64_t call, std::int64_t uin = 1003) {
        desk()->next_uin = uin;
        desk()->getPlayInfo()->min_bet = call;
        rt->zt.event.dispatch<ET::GAME_CHANGE_BUTTON_STATUS>(ChangeButtonStatusArgs{uin, 0.0, 9.0});
        step();
    }
    void step() { director->step(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    GameOtherBtn& toggles() { return dynamic_cast<GameOtherBtn&>(*view()->turnControls().preselectPanel()); }
    BetButton& button(int id) { return *panel().button(id); }
    bool shows(int id) { return panel().button(id)->node()->isVisible(); }
    void tapButton(int id) {
        tap(*button(id).node());
        step();
    }
    // The chips of every follow request sent, in order.
    std::vector<std::int64_t> followChips() const {
        std::vector<std::int64_t> out;
        for (const auto& b : net->bodies(CMD::FOLLOW)) out.push_back(b.value("chips", std::int64_t{0}));
        return out;
    }

    std::unique_ptr<FakeNet> net;
};

}  // namespace rarov::test
