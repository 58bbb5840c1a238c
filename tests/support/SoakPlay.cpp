#include "support/SoakPlay.h"

#include <fstream>
#include <string>

#include "acts/ActsTouch.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/Action.h"
#include "eng/KeyValueStore.h"
#include "eng/Scheduler.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"

namespace rarov::test {

namespace GC = GameConstants;

std::size_t countNodes(const eng::Node& n) {
    std::size_t total = 1;
    for (const auto& c : n.getChildren()) total += countNodes(*c);
    for (const auto& c : n.getProtectedChildren()) total += countNodes(*c);
    return total;
}

testserver::DealerOptions SoakPlay::dealerOptions(int hands) {
    testserver::DealerOptions d;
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
    o.keepLog = false;
    o.logPath = (_h.dir.path() / "requests.jsonl").string();
    o.deal = dealerOptions(hands);
    if (auto served = _h.serveWith(std::move(o), scenario(nlohmann::json::object())); !served) return served;
    _h.load();
    _h.rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
    return {};
}

eng::ErrorOr<void> SoakPlay::startAtTable() {
    _h.start();
    if (!_h.runUntil([&] { return _h.view() && _h.controller()->desk_init_success; }, 20))
        return eng::fail("the table was not built");
    // The handler lives in the bus it dispatches on.
    auto& bus = _h.rt->zt.event;
    bus.on<ET::OPEN_VIEW_DIALOG>([&bus](const DialogOpenParams& p) {
        if (p.name != "supply") return;
        const auto* data = std::any_cast<SeatDialogData>(&p.data);
        ExchangeChipsReqArgs buy;
        buy.immediately = 1;
        buy.action = 1;
        buy.exchange_chips = 800;  // the smallest carry: forty big blinds
        if (data) buy.seat_id = data->seatId;
        bus.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    });
    return {};
}

Footprint SoakPlay::footprint() const {
    Footprint f;
    auto* director = _h.director;
    if (auto scene = director->getRunningScene()) f.nodes = countNodes(*scene);
    f.actions = director->getActionManager()->getNumberOfRunningActions();
    f.timers = director->getScheduler()->getEntryCount();
    f.handlers = _h.rt->zt.event.size();
    // The player records; the last result's pots vary with the hand, not with time.
    if (auto d = _h.desk()) f.records = d->getAllUserList().size();
    return f;
}

std::size_t SoakPlay::logged(int cmd) const {
    std::ifstream in(_h.dir.path() / "requests.jsonl");
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("cmd", 0) == cmd) ++n;
    }
    return n;
}

bool SoakPlay::myTurn() const {
    auto v = _h.view();
    return v && v->m_panBtnBet && v->isMyselfOperator && v->m_panBtnBet->isVisible();
}

GameMyBtn& SoakPlay::panel() const { return dynamic_cast<GameMyBtn&>(*_h.view()->m_panBtnBet); }

bool SoakPlay::tapIfShown(int id) {
    auto* b = panel().button(id);
    if (!b || !b->node()->isVisible() || !b->bolEnabled) return false;
    tap(*b->node());
    return true;
}

void SoakPlay::act(int hand, int turn) {
    const int pick = (hand * 7 + turn * 3) % 10;
    if (pick == 0 && tapIfShown(GC::OPERATE_ALLIN)) return;
    if (pick <= 2 && panel().minBetNum > 0 && tapIfShown(GC::OPERATE_FOLD)) return;
    if (tapIfShown(GC::OPERATE_FOLLOW)) return;
    if (tapIfShown(GC::OPERATE_LOOK)) return;
    tapIfShown(GC::OPERATE_FOLD);
}

void SoakPlay::sitIfStanding() {
    if (_h.desk()->getUserByUin(kRigUin)) return;
    for (const auto& b : _h.view()->seatButtons())
        if (b->isVisible()) {
            tap(*b);
            return;
        }
}

int SoakPlay::play(int hands, const std::function<void()>& atResult,
                   const std::function<void(const Footprint&)>& atQuiet) {
    auto* dealer = _h.server ? _h.server->dealer() : nullptr;
    if (!dealer) return 0;
    const int base = dealer->handsFinished();
    int played = 0;
    const double simEnd = _h.now() + 60.0 * hands + 60;
    while (played < hands && _h.now() < simEnd) {
        if (dealer->handsFinished() - base > played) {
            if (atResult) atResult();
            // The dealer's next start waits for the module's end report.
            const int started = dealer->handsStarted();
            const double until = _h.now() + 30;
            Footprint quiet = footprint();
            while (dealer->handsStarted() == started && _h.now() < until && dealer->handsFinished() < _hands) {
                quiet = footprint();
                _h.step();
            }
            if (dealer->handsFinished() >= _hands) {
                _h.runFor(8);
                quiet = footprint();
            }
            ++played;
            if (atQuiet) atQuiet(quiet);
            sitIfStanding();
            continue;
        }
        if (myTurn()) {
            _h.runFor(0.2);
            if (myTurn()) {
                const int hand = dealer->handsStarted();
                _turns = hand == _lastHand ? _turns + 1 : 0;
                _lastHand = hand;
                act(hand, _turns);
            }
        }
        _h.step();
    }
    return played;
}

}  // namespace rarov::test
