/*
 * Drives a dealing test server and the loaded module through many hands on the manual clock,
 * taking the player's decisions and measuring what the table holds. The order is serveAndLoad,
 * startAtTable, then play, which compares the dealer's counts of started and finished hands with
 * its own progress and steps the harness between. The footprints play hands to its caller can be
 * collected and given to footprintWindows, which compares the start of a run with its end. The
 * player's choices follow from the hand and turn numbers, without a random source of their own.
 */
#include "support/SoakPlay.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "acts/ActsTouch.h"
#include "cache/Cache.h"
#include "cache/Record.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Action.h"
#include "eng/Scheduler.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"

namespace rarov::test {

namespace GC = GameConstants;

// Counts the node itself and both child lists, since protected children are not among the ordinary
// ones and growth there would otherwise go unnoticed.
std::size_t countNodes(const eng::Node& n) {
    std::size_t total = 1;
    for (const auto& c : n.getChildren()) total += countNodes(*c);
    for (const auto& c : n.getProtectedChildren()) total += countNodes(*c);
    return total;
}

testserver::DealerOptions SoakPlay::dealerOptions(int hands, testserver::TableKind kind) {
    testserver::DealerOptions d;
    d.kind = std::move(kind);
    d.seats = 9;
    d.smallBlind = 10;
    d.bigBlind = 20;
    d.ante = 5;
    d.seed = 26;
    d.botStyle = testserver::BotStyle::Mixed;
    d.buyIn = 600;
    d.churn = 0.15;
    d.playerUin = kRigUin;
    d.playerDeskChips = 600;
    d.think = 0.3;
    d.dealPause = 1.5;
    d.collectPause = 0.5;
    d.boardPause = 0.8;
    d.handGap = 1;
    d.hands = hands;
    return d;
}

eng::ErrorOr<void> SoakPlay::serveAndLoad(int hands) {
    _hands = hands;
    testserver::TestServer::Options o = _h.serverOptions();
    // The log goes to a file in the harness's temporary folder; logged() reads the same file name,
    // so the two must change together.
    o.keepLog = false;
    o.logPath = (_h.dir.path() / "requests.jsonl").string();
    o.deal = _deal ? *_deal : dealerOptions(hands, _kind);
    if (auto served = _h.serveWith(std::move(o), scenario(nlohmann::json::object())); !served) return served;
    _h.guideSeen = true;
    // Another table's options come with the host's settings for it; a kind only with its game type.
    _h.load(_deal ? _host : nlohmann::json{{"gameType", _kind.gameType}});
    return {};
}

eng::ErrorOr<void> SoakPlay::startAtTable() {
    _h.start();
    // Waiting here means play() starts with the table's view and panel in place.
    if (!_h.tableBuilt()) return eng::fail("the table was not built");
    // The stand-in takes the dialogs' own handler: only for the table with a buy-in.
    if (!_deal) _h.buyInAtOnce(800);  // the smallest carry: forty big blinds
    return {};
}

// Without a running scene or a desk the matching count stays zero, so this can be called before
// the table exists.
Footprint SoakPlay::footprint() const {
    Footprint f;
    auto* director = _h.director;
    if (auto scene = director->getRunningScene()) f.nodes = countNodes(*scene);
    f.actions = director->getActionManager()->getNumberOfRunningActions();
    f.timers = director->getScheduler()->getEntryCount();
    f.handlers = _h.rt->zt.event.size();
    // The player records; the last result's pots vary with the hand, not with time.
    if (auto d = _h.desk()) f.records = d->getAllUserList().size();
    // The last hand's page is fetched after every hand.
    const Record& record = _h.rt->cache->record;
    f.pages = record.getCachedPageCount(Record::deskRecordType) + record.getCachedPageCount(Record::myRecordType);
    return f;
}

std::size_t SoakPlay::logged(int cmd) const {
    std::ifstream in(_h.dir.path() / "requests.jsonl");
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        // Parsing is told not to throw: a line that is not valid JSON, such as one only partly
        // written, gives a discarded value, which is not an object and is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("cmd", 0) == cmd) ++n;
    }
    return n;
}

// The choice is a fixed function of its arguments: hand 1, turn 0 gives 7 and calls or checks,
// turn 1 gives 10 % 10 = 0 and tries all in, and hand 3, turn 0 gives 1 and folds if there is a
// bet to meet. Each tap answers whether the button was there, so a missing one falls through to
// the next choice, with fold as the last resort.
void SoakPlay::act(int hand, int turn) {
    const int pick = (hand * 7 + turn * 3) % 10;
    if (pick == 0 && _h.tapIfShown(GC::OPERATE_ALLIN)) return;
    if (pick <= 2 && _h.panel().minBetNum > 0 && _h.tapIfShown(GC::OPERATE_FOLD)) return;
    if (_h.tapIfShown(GC::OPERATE_FOLLOW)) return;
    if (_h.tapIfShown(GC::OPERATE_LOOK)) return;
    _h.tapIfShown(GC::OPERATE_FOLD);
}

void SoakPlay::sitIfStanding() {
    if (!_h.desk() || _h.desk()->getUserByUin(kRigUin)) return;
    if (auto seat = _h.freeSeat()) tap(*seat);
}

int SoakPlay::play(int hands, const std::function<void()>& atResult,
                   const std::function<void(const Footprint&)>& atQuiet, const std::function<bool()>& atFrame) {
    auto* dealer = _h.server ? _h.server->dealer() : nullptr;
    if (!dealer) return 0;
    // Progress is counted from here, so play() can be called several times on one dealer.
    const int base = dealer->handsFinished();
    int played = 0;
    // A minute of simulated time for each hand and one more: 120 hands may take 7260 seconds. This
    // ends the play if the table stalls.
    const double simEnd = _h.now() + 60.0 * hands + 60;
    bool going = true;
    // Once the caller answers false, going stays false and the caller is not asked again, so the
    // inner wait and the outer loop both end.
    auto frame = [&] { return going = going && (!atFrame || atFrame()); };
    while (played < hands && _h.now() < simEnd && frame()) {
        // One finished hand is taken per pass; if the dealer is further ahead, the next pass takes
        // the next one.
        if (dealer->handsFinished() - base > played) {
            if (atResult) atResult();
            // The dealer's next start waits for the module's end report.
            const int started = dealer->handsStarted();
            const double until = _h.now() + 30;
            // A whole scene walk: only for a caller that looks at it.
            Footprint quiet;
            if (atQuiet) quiet = footprint();
            while (dealer->handsStarted() == started && _h.now() < until && dealer->handsFinished() < _hands &&
                   frame()) {
                // Taken before the step, so when the step starts the next hand, the value kept is
                // still from the quiet frame before it.
                if (atQuiet) quiet = footprint();
                _h.step();
            }
            // After the dealer's last hand no start will come and the wait above ends at once, so
            // the hand's tail gets eight seconds to run out before it is measured. The comparison
            // is with the total given to serveAndLoad, not with this call's hands.
            if (dealer->handsFinished() >= _hands && going) {
                _h.runFor(8);
                if (atQuiet) quiet = footprint();
            }
            ++played;
            if (atQuiet) atQuiet(quiet);
            sitIfStanding();
            continue;
        }
        if (_h.myTurn()) {
            _h.runFor(0.2);
            // The turn can end during the short pause, so it is checked again before a button is
            // tapped.
            if (_h.myTurn()) {
                const int hand = dealer->handsStarted();
                // The first decision of a hand is turn 0; a changed hand number restarts the
                // count.
                _turns = hand == _lastHand ? _turns + 1 : 0;
                _lastHand = hand;
                act(hand, _turns);
            }
        }
        _h.step();
    }
    return played;
}

int SoakPlay::soakHands() {
    const char* v = std::getenv("RAROV_SOAK_HANDS");
    const int n = v && *v ? std::atoi(v) : 0;
    // Unset, empty, non-numeric, zero and negative values all give the default.
    return n > 0 ? n : kDefaultHands;
}

std::vector<FootprintWindow> footprintWindows(const std::vector<Footprint>& prints) {
    // 120 prints give windows of 30, and 400 or more give 100. Fewer than four give no window. At
    // a quarter of the prints at most, the first and last windows cannot overlap.
    const std::size_t window = std::min<std::size_t>(100, prints.size() / 4);
    if (window == 0) return {};
    auto maxOf = [&](std::size_t from, std::size_t Footprint::*field) {
        std::size_t m = 0;
        for (std::size_t i = from; i < from + window; ++i) m = std::max(m, prints[i].*field);
        return m;
    };
    struct Measure {
        const char* name;
        std::size_t Footprint::*field;
    };
    std::vector<FootprintWindow> out;
    for (const Measure& m :
         {Measure{"nodes", &Footprint::nodes}, Measure{"running actions", &Footprint::actions},
          Measure{"scheduler entries", &Footprint::timers}, Measure{"bus handlers", &Footprint::handlers},
          Measure{"desk records", &Footprint::records}, Measure{"hand-record pages", &Footprint::pages}})
        out.push_back({m.name, maxOf(0, m.field), maxOf(prints.size() - window, m.field)});
    return out;
}

// Needs the runtime that serveAndLoad creates. The sink keeps a pointer to this object, which must
// outlive the logging.
void SoakPlay::watchSelfCheck() {
    _h.rt->zt.log.setSink([this](const std::string& line) {
        if (line.find("can not repair") == std::string::npos &&
            line.find("my hand is missing from the desk model") == std::string::npos)
            return;
        if (_unrepaired++ == 0) _firstUnrepaired = line;
    });
}

}  // namespace rarov::test
