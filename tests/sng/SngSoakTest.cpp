// A whole sit-and-go contest at six seats against the dealing test server, on the manual clock:
// five bots and me with a deep stack, the blinds rising on the contest's clock until one player
// has every chip. I act on my turns as the ordinary soak's player does, switch the server's auto
// play on from the menu and off from its panel now and then, open the ranking panel, and once I
// am out stay to watch (the result dialog's stay button, when it shows) to the end. After every hand the table's
// footprint is recorded; nothing may grow from the first hands to the last, no push may disagree
// with the model, the self-check may find nothing it cannot repair, and the chips the model sees
// at the table add up to the six starting stacks.
//
// RAROV_SOAK_HANDS scales the contest: its levels last longer in proportion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "acts/ActsTouch.h"
#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "game/TableRig.h"
#include "modules/game/Menu.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/snggame/SNGameView.h"
#include "modules/game/snggame/components/AutoPlay.h"
#include "modules/game/snggame/components/MenuSNG.h"
#include "modules/game/snggame/dialog/SngSettle.h"
#include "support/SoakPlay.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

constexpr int kSeats = 6;
constexpr std::int64_t kStack = 4000;  // two hundred big blinds of level 1

// The ordinary soak's default is 120 hands; the contest's length follows it.
double levelScale() { return static_cast<double>(SoakPlay::soakHands()) / SoakPlay::kDefaultHands; }

testserver::DealerOptions contest() {
    testserver::DealerOptions d = SoakPlay::dealerOptions(0);
    d.kind = *testserver::tableKindFromName("sng");
    d.seats = kSeats;
    d.bots = kSeats - 1;
    d.ante = 0;
    d.buyIn = kStack;
    d.churn = 0;
    d.playerDeskChips = 0;
    d.levelTime = 240 * levelScale();
    d.joinGap = 0.2;
    d.dealPause = 3.5;
    d.seed = 31;
    return d;
}

// The nodes of the seats' all-in rings under `n`.
std::size_t allInRings(const eng::Node& n) {
    if (n.getName() == "allinAnimation") return countNodes(n);
    std::size_t total = 0;
    for (const auto& c : n.getChildren()) total += allInRings(*c);
    for (const auto& c : n.getProtectedChildren()) total += allInRings(*c);
    return total;
}

class SngSoakTest : public TableRig {
protected:
    std::shared_ptr<SNGameView> sngView() const { return std::dynamic_pointer_cast<SNGameView>(view()); }
    std::shared_ptr<cache::SNGDesk> sngDesk() const { return std::dynamic_pointer_cast<cache::SNGDesk>(desk()); }
    bool inContest() const {
        auto d = sngDesk();
        return d && d->getUserIsSeated(kRigUin) && !d->isMatchGameOver();
    }
    std::shared_ptr<DialogBase> settleShown() const {
        auto c = controller();
        auto dialog = c && c->dialogController ? c->dialogController->getViewByName(SngSettle::kName) : nullptr;
        return dialog && dialog->isVisibleInTree() ? dialog : nullptr;
    }
    // The result dialog, once settled: stay while the contest goes on, confirm once it is over.
    void answerSettle() {
        auto dialog = settleShown();
        if (!dialog) {
            settleSince.reset();
            return;
        }
        if (!settleSince) settleSince = now();
        if (dialog.get() != lastSettle) {
            lastSettle = dialog.get();
            ++settlesShown;
        }
        if (now() - *settleSince < 0.8) return;
        for (const char* name : {"btn_ok", "btn_comfirm"}) {
            auto b = dialog->findDescendantByName(name);
            if (!b || !b->isVisibleInTree()) continue;
            tap(*b);
            answers.push_back(name);
            settleSince.reset();
            return;
        }
    }
    // The menu's auto play row, as a person opens the menu and taps it.
    void autoPlayFromMenu() {
        auto button = findNode(*view(), "bnt_menu");
        if (!button || !shows(button)) return;
        tap(*button);
        runFor(0.45);
        auto menu = std::dynamic_pointer_cast<Menu>(findNode(*view(), "Menu"));
        auto row = menu ? menu->itemButton(MenuSNG::MENUITEM_HOSTING) : nullptr;
        if (row && row->isTouchEnabled()) {
            tap(*row);
            ++autoOnTaps;
        }
        runFor(0.3);
    }
    void autoPlayOffFromPanel() {
        auto* panel = sngView()->autoPlayPanel();
        if (!panel || !panel->isVisibleInTree()) return;
        tap(*panel);
        ++autoOffTaps;
        runFor(0.3);
    }
    // The ranking panel opened from its button, and closed by a tap beside it.
    void glanceAtRanking() {
        auto button = view()->layoutRefs().find("bnt_rt_record");
        if (!button || !shows(button)) return;
        tap(*button);
        runFor(0.5);
        const auto& panel = view()->profitInDesk();
        if (panel && panel->node()->isVisible()) ++rankingOpened;
        const auto size = director->getVisibleSize();
        tapAt({size.width - 8, size.height / 2});
        runFor(0.5);
    }

    SoakPlay play{*this};
    std::optional<double> settleSince;
    std::vector<std::string> answers;
    // Result dialogs seen, each once.
    const DialogBase* lastSettle = nullptr;
    int settlesShown = 0;
    int autoOnTaps = 0, autoOffTaps = 0, rankingOpened = 0;
};

TEST_F(SngSoakTest, AWholeContestLeavesNothingBehind) {
    play.useTable(contest(), {{"gameType", GC::GAME_TYPE_UNION_SNG_HALL}});
    constexpr int kMostHands = 5000;
    auto served = play.serveAndLoad(kMostHands);
    ASSERT_TRUE(served) << served.error().reason;
    play.watchSelfCheck();
    auto seated = play.startAtTable();
    ASSERT_TRUE(seated) << seated.error().reason;
    ASSERT_TRUE(sngView()) << "not the sit-and-go table" << dump();
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);
    ASSERT_NE(dealer->contest(), nullptr);
    ASSERT_TRUE(runUntil([&] { return dealer->handsStarted() > 0; }, 30)) << dump();
    const std::size_t entryQueries = play.logged(CMD::QUERY_DESK_ON_SHOW) + play.logged(CMD::CMD_QUERY_DESK_REQ);

    std::vector<Footprint> prints;
    std::vector<std::string> badTotals;
    std::vector<std::int64_t> bigBlinds;
    int hand = 0;
    play.play(
        kMostHands,
        [&] {
            ++hand;
            std::int64_t total = 0;
            for (const auto& u : desk()->getUserList()) total += u->chips.value_or(0);
            if (total != kSeats * kStack) {
                std::string line = "hand " + std::to_string(hand) + ": " + std::to_string(total);
                for (const auto& u : desk()->getUserList())
                    line += " " + std::to_string(u->uin.value_or(0)) + "=" + std::to_string(u->chips.value_or(0)) +
                            "+" + std::to_string(u->round_chips.value_or(0)) + "/" +
                            std::to_string(u->status.value_or(0));
                badTotals.push_back(line);
            }
            const auto bb = desk()->getBigBlind().value_or(0);
            if (bigBlinds.empty() || bigBlinds.back() != bb) bigBlinds.push_back(bb);
            if (!inContest() || dealer->contest()->over()) return;
            if (hand % 9 == 4 && !sngDesk()->getSelfAutoPlayState()) autoPlayFromMenu();
            if (hand % 9 == 7) autoPlayOffFromPanel();
            if (hand % 6 == 2) glanceAtRanking();
        },
        [&](const Footprint& quiet) {
            // The contest's last hand ends in its closing screens, not in another hand.
            if (dealer->contest()->over()) return;
            // A seat's all-in ring is built on its first all-in and kept for the next: it is no
            // growth when my first all-in comes late in the contest.
            Footprint measured = quiet;
            measured.nodes -= std::min(measured.nodes, allInRings(*director->getRunningScene()));
            prints.push_back(measured);
        },
        [&] {
            answerSettle();
            return !dealer->contest()->over();
        });
    ASSERT_TRUE(dealer->contest()->over()) << "the contest did not end in " << hand << " hands" << dump();
    // The last result reaches the table, and its dialog comes for the winner.
    runUntil(
        [&] {
            answerSettle();
            return sngDesk() && sngDesk()->isMatchGameOver() && !answers.empty();
        },
        20);

    EXPECT_GT(play.logged(CMD::FOLLOW), 0u) << "I played";
    EXPECT_GT(autoOnTaps, 0) << "auto play was never asked for";
    EXPECT_GT(autoOffTaps, 0) << "auto play was never left";
    EXPECT_EQ(play.logged(CMD::CMD_SNG_START_AUTOPlAY), static_cast<std::size_t>(autoOnTaps));
    EXPECT_EQ(play.logged(CMD::CMD_SNG_EXIT_AUTOPlAY), static_cast<std::size_t>(autoOffTaps));
    EXPECT_GT(rankingOpened, 0) << "the ranking panel never opened";
    EXPECT_EQ(play.logged(CMD::QUERY_DESK_ON_SHOW) + play.logged(CMD::CMD_QUERY_DESK_REQ), entryQueries)
        << "a push disagreed with the desk model: " << play.logged(CMD::QUERY_DESK_ON_SHOW) << " desk queries, "
        << play.logged(CMD::CMD_QUERY_DESK_REQ) << " room queries";
    EXPECT_EQ(play.unrepaired(), 0) << play.firstUnrepaired();
    EXPECT_TRUE(badTotals.empty()) << "the table's chips are not the six stacks: "
                                   << ::testing::PrintToString(badTotals);
    EXPECT_GE(bigBlinds.size(), 3u) << "the blinds rose fewer than twice: " << ::testing::PrintToString(bigBlinds);
    EXPECT_TRUE(std::is_sorted(bigBlinds.begin(), bigBlinds.end())) << ::testing::PrintToString(bigBlinds);

    // Every place once, as the server gave them and as the model took them.
    std::map<int, int> places, modelPlaces;
    for (int s = 0; s < dealer->table().seatCount(); ++s) {
        const auto& seat = dealer->table().seat(s);
        if (!seat.occupied()) continue;
        ++places[dealer->contest()->placeOf(seat.uin)];
        ++modelPlaces[sngDesk()->getUserRankByUin(seat.uin)];
    }
    const std::map<int, int> once = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    EXPECT_EQ(places, once);
    EXPECT_EQ(modelPlaces, once);
    EXPECT_EQ(settlesShown, 1) << "the result dialog was shown " << settlesShown << " times";
    // Stay while the contest went on, if I went out before its end; confirm once it was over.
    const bool stayed = dealer->contest()->placeOf(kRigUin) > 2;
    const std::vector<std::string> expected =
        stayed ? std::vector<std::string>{"btn_ok", "btn_comfirm"} : std::vector<std::string>{"btn_comfirm"};
    EXPECT_EQ(answers, expected) << "my place " << dealer->contest()->placeOf(kRigUin);
    const auto windows = footprintWindows(prints);
    ASSERT_FALSE(windows.empty());
    std::string figures;
    for (const auto& w : windows) {
        figures += std::string(" ") + w.name + " " + std::to_string(w.first) + "->" + std::to_string(w.last);
        EXPECT_LE(w.last, w.first) << w.name << " grew from " << w.first << " to " << w.last << " over "
                                   << prints.size() << " hands";
    }
    std::printf("sit-and-go soak: %d hands, my place %d:%s\n", hand, dealer->contest()->placeOf(kRigUin),
                figures.c_str());
}

}  // namespace
}  // namespace rarov::test
