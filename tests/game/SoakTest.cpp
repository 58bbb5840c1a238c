// Many whole hands at nine seats against the dealing test server, on the manual clock: mixed bots
// that bet, raise and go all in (side pots), fold to one player, leave and come, and my own seat
// that sits, calls, folds, goes all in and buys back in. After every hand the table's footprint is
// recorded (nodes, running actions, scheduler entries, bus handlers, the desk model's records);
// nothing may grow from the first hands to the last, no push may disagree with the model (the
// module would query the desk) and the self-check may find nothing it cannot repair.
//
// RAROV_SOAK_HANDS sets the number of hands (CI runs a short soak; the README gives the full one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "TestServer.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/Action.h"
#include "eng/KeyValueStore.h"
#include "eng/Scheduler.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

// What the table holds at the end of a hand.
struct Footprint {
    std::size_t nodes = 0;
    std::size_t actions = 0;
    std::size_t timers = 0;
    std::size_t handlers = 0;
    std::size_t records = 0;
};

std::size_t countNodes(const eng::Node& n) {
    std::size_t total = 1;
    for (const auto& c : n.getChildren()) total += countNodes(*c);
    for (const auto& c : n.getProtectedChildren()) total += countNodes(*c);
    return total;
}

int soakHands() {
    const char* v = std::getenv("RAROV_SOAK_HANDS");
    const int n = v && *v ? std::atoi(v) : 0;
    return n > 0 ? n : 120;
}

class SoakTest : public DealtTableRig {
protected:
    void serveDealer(int hands) {
        testserver::TestServer::Options o;
        o.signKey = kModuleSignKey;
        o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
        o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
        // A thousand hands of pushes are not worth keeping in memory; the requests go to a file.
        o.keepLog = false;
        o.logPath = (dir.path() / "requests.jsonl").string();
        testserver::DealerOptions d;
        d.seats = 9;
        d.smallBlind = 10;
        d.bigBlind = 20;
        d.ante = 5;
        d.seed = 26;
        d.botStyle = testserver::BotStyle::Mixed;
        d.buyIn = 600;  // short stacks: all-ins and side pots come often
        d.churn = 0.15;
        d.playerUin = kRigUin;
        d.playerDeskChips = 600;
        d.think = 0.3;
        d.dealPause = 1.5;
        d.collectPause = 0.5;
        d.boardPause = 0.8;
        d.handGap = 1;
        d.hands = hands;
        o.deal = d;
        server = std::make_unique<testserver::TestServer>(o);
        auto parsed = testserver::Scenario::fromJson(scenario(nlohmann::json::object()));
        ASSERT_TRUE(parsed) << parsed.error().reason;
        server->setScenario(*parsed);
        auto listening = server->listen();
        ASSERT_TRUE(listening) << listening.error().reason;
    }

    Footprint footprint() const {
        Footprint f;
        if (auto scene = director->getRunningScene()) f.nodes = countNodes(*scene);
        f.actions = director->getActionManager()->getNumberOfRunningActions();
        f.timers = director->getScheduler()->getEntryCount();
        f.handlers = rt->zt.event.size();
        // The player records; the last result's pots vary with the hand, not with time.
        if (auto d = desk()) f.records = d->getAllUserList().size();
        return f;
    }

    // The requests of `cmd` in the server's log.
    std::size_t logged(int cmd) const {
        std::ifstream in(dir.path() / "requests.jsonl");
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("cmd", 0) == cmd) ++n;
        }
        return n;
    }

    // My play: mostly call or check, sometimes fold, now and then all in.
    void act(int hand, int turn) {
        const int pick = (hand * 7 + turn * 3) % 10;
        if (pick == 0 && tapIfShown(GC::OPERATE_ALLIN)) return;
        if (pick <= 2 && panel().minBetNum > 0 && tapIfShown(GC::OPERATE_FOLD)) return;
        if (tapIfShown(GC::OPERATE_FOLLOW)) return;
        if (tapIfShown(GC::OPERATE_LOOK)) return;
        tapIfShown(GC::OPERATE_FOLD);
    }
    // Sits at a free seat when I am not seated (after a bust or a churned-out hand).
    void sitIfStanding() {
        if (desk()->getUserByUin(kRigUin)) return;
        for (const auto& b : view()->seatButtons())
            if (b->isVisible()) {
                tap(*b);
                return;
            }
    }
};

TEST_F(SoakTest, HandsLeaveNothingBehind) {
    const int hands = soakHands();
    serveDealer(hands);
    load();
    rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
    // The self-check's unrepairable mismatches are logged before the table is refreshed.
    int fatal = 0;
    std::string fatalLine;
    rt->zt.log.setSink([&](const std::string& line) {
        if (line.find("can not repair") != std::string::npos ||
            line.find("my hand is missing from the desk model") != std::string::npos) {
            ++fatal;
            if (fatalLine.empty()) fatalLine = line;
        }
    });
    start();
    ASSERT_TRUE(runUntil([&] { return view() && controller()->desk_init_success; }, 20));

    // A seat without chips opens the buy-in, which here buys at once for that seat.
    rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) {
        if (p.name != "supply") return;
        const auto* data = std::any_cast<SeatDialogData>(&p.data);
        ExchangeChipsReqArgs buy;
        buy.immediately = 1;
        buy.action = 1;
        buy.exchange_chips = 800;  // the smallest carry: forty big blinds
        if (data) buy.seat_id = data->seatId;
        rt->zt.event.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    });

    // The queries of the entry itself; every later one would be a push the model disagreed with.
    const std::size_t entryQueries = logged(CMD::QUERY_DESK_ON_SHOW) + logged(CMD::CMD_QUERY_DESK_REQ);
    auto* dealer = server->dealer();
    ASSERT_NE(dealer, nullptr);
    std::vector<Footprint> prints;
    int sidePots = 0, foldedToOne = 0;
    std::set<std::int64_t> players;
    int turns = 0, lastHand = -1;
    const double simEnd = now() + 60.0 * hands + 60;
    while (static_cast<int>(prints.size()) < hands && now() < simEnd) {
        const int finished = dealer->handsFinished();
        if (finished > static_cast<int>(prints.size())) {
            // The result as the model took it: side pots (all-ins of different sizes), a hand
            // won before the river (everyone folded to one), and who was at the table.
            sidePots += desk()->getResult().size() >= 2;
            foldedToOne += desk()->getShareCards().size() < 5;
            for (const auto& u : desk()->getUserList())
                if (u->uin) players.insert(*u->uin);
            // Give the module the hand's tail (its display, the end report, the clearing) before
            // it is measured; the dealer's next start waits for that report.
            // The footprint is the one of the last frame before the next hand starts.
            const int started = dealer->handsStarted();
            const double until = now() + 30;
            Footprint quiet = footprint();
            while (dealer->handsStarted() == started && now() < until && dealer->handsFinished() < hands) {
                quiet = footprint();
                step();
            }
            if (dealer->handsFinished() >= hands) {
                runFor(8);
                quiet = footprint();
            }
            prints.push_back(quiet);
            sitIfStanding();
            continue;
        }
        if (myTurn()) {
            runFor(0.2);
            if (myTurn()) {
                const int hand = dealer->handsStarted();
                turns = hand == lastHand ? turns + 1 : 0;
                lastHand = hand;
                act(hand, turns);
            }
        }
        step();
    }
    ASSERT_EQ(static_cast<int>(prints.size()), hands) << "the dealer finished " << dealer->handsFinished() << dump();

    EXPECT_GT(logged(CMD::FOLLOW), 0u) << "I played";
    EXPECT_GT(sidePots, 0) << "no hand with side pots";
    EXPECT_GT(foldedToOne, 0) << "no hand folded to one player";
    EXPECT_GT(players.size(), 9u) << "nobody left or came";
    EXPECT_EQ(logged(CMD::QUERY_DESK_ON_SHOW) + logged(CMD::CMD_QUERY_DESK_REQ), entryQueries) << "a push disagreed with the desk model: " << logged(CMD::QUERY_DESK_ON_SHOW) << " desk queries, " << logged(CMD::CMD_QUERY_DESK_REQ) << " room queries";
    EXPECT_EQ(fatal, 0) << fatalLine;

    // The largest value of each count in the first and the last window of hands.
    const std::size_t window = std::min<std::size_t>(100, prints.size() / 4);
    ASSERT_GT(window, 0u);
    auto maxOf = [&](std::size_t from, auto field) {
        std::size_t m = 0;
        for (std::size_t i = from; i < from + window; ++i) m = std::max(m, prints[i].*field);
        return m;
    };
    struct Measure {
        const char* name;
        std::size_t Footprint::*field;
    };
    for (const Measure& m : {Measure{"nodes", &Footprint::nodes}, Measure{"running actions", &Footprint::actions},
                             Measure{"scheduler entries", &Footprint::timers},
                             Measure{"bus handlers", &Footprint::handlers},
                             Measure{"desk records", &Footprint::records}}) {
        const std::size_t first = maxOf(0, m.field);
        const std::size_t last = maxOf(prints.size() - window, m.field);
        EXPECT_LE(last, first) << m.name << " grew from " << first << " to " << last << " over " << hands << " hands";
    }
}

}  // namespace
}  // namespace rarov::test
