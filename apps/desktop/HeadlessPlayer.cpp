#include "HeadlessPlayer.h"

#include "HeadlessSupport.h"

#include <cstdio>
#include <filesystem>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "cache/desk/MTTDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/TextInput.h"
#include "eng/Texture.h"
#include "eng/ui/TextField.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/ChatInDesk.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/SupplyInDesk.h"
#include "modules/global/GlobalController.h"
#include "modules/global/GlobalView.h"
#include "runtime/Runtime.h"

namespace rarov::desktop {

namespace GC = GameConstants;

namespace {

using headless::centreOf;
using headless::gameController;

// The side panels --open-panel knows (the chat panel and the emoji picker once the table is up):
// when each may open, the table's button that opens it (none:
// the event its control raises) and the panel the view made for it.
struct PanelOpener {
    const char* name;
    bool (*ready)(HeadlessPlayer& player);
    const char* button;
    void (*open)(GameEvent& bus);
    const std::shared_ptr<BaseDeskLayer>& (*made)(const GameView& view);
};
const PanelOpener kPanels[] = {
    {"statistics", [](HeadlessPlayer& p) { return p.handsSeated() >= 1; }, "bnt_rt_record",
     [](GameEvent& bus) { bus.dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{}); },
     [](const GameView& v) -> const std::shared_ptr<BaseDeskLayer>& { return v.profitInDesk(); }},
    {"records", [](HeadlessPlayer& p) { return p.recordPageShown(); }, nullptr,
     [](GameEvent& bus) { bus.dispatch<ET::OPEN_VIEW_RECORD_IN_DESK>(); },
     [](const GameView& v) -> const std::shared_ptr<BaseDeskLayer>& { return v.recordInDesk(); }},
    {"chat", [](HeadlessPlayer&) { return true; }, nullptr,
     [](GameEvent& bus) { bus.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{}); },
     [](const GameView& v) -> const std::shared_ptr<BaseDeskLayer>& { return v.chatInDesk(); }},
    {"emoji", [](HeadlessPlayer&) { return true; }, nullptr,
     [](GameEvent& bus) { bus.dispatch<ET::OPEN_VIEW_FACE_IN_DESK>(); },
     [](const GameView& v) -> const std::shared_ptr<BaseDeskLayer>& { return v.faceInDesk(); }},
};

const PanelOpener* opener(const std::string& name) {
    for (const auto& p : kPanels)
        if (name == p.name) return &p;
    return nullptr;
}

// The board cards that lie face up in their places, done turning and sliding.
std::size_t boardFacesUp(const GameView& view) {
    if (!view.deskCards()) return 0;
    std::size_t n = 0;
    for (const auto& card : view.deskCards()->getCards()) {
        if (!card || !card->isVisible() || card->getValue() < 0 || card->isFlipping() ||
            card->getNumberOfRunningActions() > 0)
            continue;
        const auto face = Card::faceFile(card->getValue());
        if (face && card->getTexture() && card->getTexture()->getPath().find(*face) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace

std::vector<std::string> HeadlessPlayer::panelNames() {
    std::vector<std::string> out;
    for (const auto& p : kPanels) out.emplace_back(p.name);
    return out;
}

bool HeadlessPlayer::knowsPanel(const std::string& name) { return opener(name) != nullptr; }

HeadlessPlayer::HeadlessPlayer(Options options, Save save) : _o(std::move(options)), _save(std::move(save)) {}

void HeadlessPlayer::tap(eng::Vec2 at) {
    auto* touches = eng::Director::getInstance()->getEventDispatcher();
    touches->dispatchTouchBegan(at);
    touches->dispatchTouchEnded(at);
}

bool HeadlessPlayer::shot(const char* name) { return saveIn(_o.shotsDir, std::string("demo-") + name); }

bool HeadlessPlayer::saveIn(const std::string& dir, const std::string& name) {
    const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
    if (!_save(path)) {
        std::fprintf(stderr, "rarov-desktop: cannot write %s\n", path.c_str());
        _failed = true;
        return false;
    }
    std::printf("rarov-desktop: wrote %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

// The guide swallows every touch until it has been tapped through.
bool HeadlessPlayer::tapThroughGuide() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->moduleManager || !rt->moduleManager->global) return false;
    auto global = rt->moduleManager->global->getGlobalView();
    if (!global || !global->getChildByTag(GlobalView::kGuideTag)) return false;
    if (_now >= _nextTry) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        tap({win.width / 2, win.height / 2});
        _nextTry = _now + 0.4;
    }
    return true;
}

void HeadlessPlayer::sitDown() {
    auto game = gameController();
    auto view = game ? game->view() : nullptr;
    if (!view || _now < _nextTry) return;
    for (const auto& seat : view->seatButtons()) {
        if (!seat->isVisible()) continue;
        tap(centreOf(*seat));
        _nextTry = _now + kRetry;
        return;
    }
}

bool HeadlessPlayer::buyIn() {
    auto game = gameController();
    auto dialogs = game ? game->dialogController : nullptr;
    auto supply = dialogs ? std::dynamic_pointer_cast<SupplyInDesk>(dialogs->getViewByName("supply")) : nullptr;
    if (!supply) {
        _buyInSince.reset();
        return false;
    }
    if (!_buyInSince) _buyInSince = _now;
    // OK takes no touch until the server's supply information is in, nor while the dialog opens.
    if (supply->isWaiting() || _now - *_buyInSince < kTurnSettle || _now < _nextBuyIn) return true;
    if (!supply->isOkEnabled()) {
        if (!_cannotBuy) std::fprintf(stderr, "rarov-desktop: the test player cannot buy in: too little gold\n");
        _cannotBuy = true;
        return true;
    }
    if (auto ok = supply->widgetNamed("btn_ok")) tap(centreOf(*ok));
    _nextBuyIn = _now + kRetry;
    return true;
}

void HeadlessPlayer::answerTurn() {
    auto game = gameController();
    auto view = game ? game->view() : nullptr;
    auto* panel = view ? view->turnControls().actionPanel() : nullptr;
    if (!panel) return;
    auto tapIfShown = [&](int id) {
        BetButton* b = panel->button(id);
        if (!b || !b->node() || !b->node()->isVisible() || !b->bolEnabled) return false;
        tap(centreOf(*b->node()));
        return true;
    };
    // Once it has bought back into a tournament it plays on carefully, so it lasts to see the
    // tables balanced: a check when it is free, else a fold.
    Runtime* rt = Runtime::peek();
    auto mtt = rt && rt->cache ? std::dynamic_pointer_cast<cache::MTTDesk>(rt->cache->desk) : nullptr;
    if (mtt && _purchaseEvent && mtt->getEventId() == _purchaseEvent) {
        if (tapIfShown(GC::OPERATE_LOOK) || tapIfShown(GC::OPERATE_FOLD)) return;
    }
    const int first = panel->minBetNum > 0 ? GC::OPERATE_FOLLOW : GC::OPERATE_LOOK;
    const int second = first == GC::OPERATE_FOLLOW ? GC::OPERATE_LOOK : GC::OPERATE_FOLLOW;
    if (tapIfShown(first) || tapIfShown(second) || tapIfShown(GC::OPERATE_ALLIN)) return;
    tapIfShown(GC::OPERATE_FOLD);
}

// The pictures of the first hand I am dealt into; true once the result's is saved.
bool HeadlessPlayer::pictures() {
    Runtime* rt = Runtime::peek();
    auto desk = rt && rt->cache ? rt->cache->desk : nullptr;
    if (!desk) return false;
    const auto me = desk->myUin();
    if (!_inHand) {
        if (!me || !desk->isPlayingGame(*me) || !desk->getShareCards().empty()) return false;
        _inHand = true;
        _street = Street::Preflop;
        _streetAt = _now;
        _streetShot = false;
    }
    static const char* const kNames[] = {"preflop", "flop", "turn", "river"};
    const std::size_t board = desk->getShareCards().size();
    const Street street = board >= 5   ? Street::River
                          : board == 4 ? Street::Turn
                          : board == 3 ? Street::Flop
                                       : Street::Preflop;
    if (!_resultAt && desk->getIsGameOverSettling()) _resultAt = _now;
    // A street's cards lie face up a moment before its picture; one that gives way first is
    // shown as it stood.
    auto game = gameController();
    auto view = game ? game->view() : nullptr;
    const std::size_t dealt = _street == Street::Flop ? 3 : _street == Street::Turn ? 4 : 5;
    if (_street != Street::Preflop && !_boardUpAt && view && boardFacesUp(*view) >= dealt) _boardUpAt = _now;
    const bool settled = (_boardUpAt && _now - *_boardUpAt >= kBoardSettle) || _now - _streetAt >= kBoardWait;
    const bool leaving = street != _street || _resultAt;
    if (!_streetShot && _street != Street::Preflop && (leaving || settled)) {
        _streetShot = true;
        if (!shot(kNames[static_cast<int>(_street)])) return true;
    }
    if (!_streetShot && _street == Street::Preflop && leaving) _streetShot = true;  // no turn of mine preflop
    if (street != _street && !_resultAt) {
        _street = street;
        _streetAt = _now;
        _boardUpAt.reset();
        _streetShot = false;
    }
    if (_resultAt && _now - *_resultAt >= kResultSettle) {
        shot("result");
        return true;
    }
    return false;
}

void HeadlessPlayer::openPanel(const std::string& name) {
    if (name.empty()) return;
    Runtime* rt = Runtime::peek();
    auto desk = rt && rt->cache ? rt->cache->desk : nullptr;
    auto game = gameController();
    auto view = game ? game->view() : nullptr;
    if (!desk || !view) return;
    const bool seated = desk->getUserByUin(desk->myUin()) != nullptr;
    const bool settling = desk->getIsGameOverSettling();
    if (seated && settling && !_settlingSeen) ++_handsSeated;
    _settlingSeen = settling;
    const PanelOpener* p = opener(name);
    if (!p || !p->ready(*this)) return;
    // My turn hides every panel; it opens again once the turn is over.
    if (view->isMyselfOperator() || _now < _nextPanel) return;
    const auto& shown = p->made(*view);
    if (shown && shown->node() && shown->node()->isVisible()) return;
    // A panel with a button of its own on the table opens the way a person opens it.
    auto widget = p->button ? view->layoutRefs().find(p->button) : nullptr;
    if (p->button && (!widget || !widget->isVisible())) return;
    if (widget) {
        tap(centreOf(*widget));
    } else {
        p->open(rt->zt.event);
    }
    _nextPanel = _now + 1.0;
    if (!_panelOpened) {
        _panelOpened = true;
        std::printf("rarov-desktop: opened the %s panel\n", name.c_str());
        std::fflush(stdout);
    }
}

bool HeadlessPlayer::recordPageShown() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->cache) return false;
    const Record& record = rt->cache->record;
    const auto hands = record.getPageCountByType(Record::deskRecordType);
    if (hands < 1) return false;
    // The table fetches the latest page after a hand: the panel opens on it once it is there.
    if (!_recordSince) _recordSince = _now;
    return record.getDataByIndex(hands, Record::deskRecordType) || _now - *_recordSince >= kPageWait;
}

void HeadlessPlayer::sayLine() {
    Runtime* rt = Runtime::peek();
    auto desk = rt && rt->cache ? rt->cache->desk : nullptr;
    auto game = gameController();
    auto view = game ? game->view() : nullptr;
    if (!rt || !desk || !view) return;
    if (_saying == Saying::Waiting) {
        if (!desk->getUserByUin(desk->myUin())) {
            if (!_o.play) sitDown();
            return;
        }
        rt->zt.event.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
        _saying = Saying::Opening;
        _sayAskedAt = _now;
        return;
    }
    if (_saying != Saying::Opening || _now - _sayAskedAt < kPanelSettle) return;
    auto* panel = dynamic_cast<ChatInDesk*>(view->chatInDesk().get());
    if (!panel || !panel->editBox() || !panel->sendButton()) {
        std::fprintf(stderr, "rarov-desktop: the chat panel did not open; nothing was said\n");
        _saying = Saying::Said;
        return;
    }
    // As a person does: a tap on the line takes the keyboard, the text is typed, send is tapped.
    tap(centreOf(*panel->editBox()));
    if (!eng::TextInput::getInstance()->insertText(_o.say)) panel->editBox()->setString(_o.say);
    tap(centreOf(*panel->sendButton()));
    _saying = Saying::Said;
}

void HeadlessPlayer::followTable(const std::shared_ptr<GameController>& game) {
    if (!game || game == _table.lock()) return;
    _table = game;
    if (++_tablesSeen == 1) return;
    // A new table (a tournament moved me): nothing noted of the old one applies here.
    _turnSince.reset();
    _buyInSince.reset();
    _nextTry = _nextBuyIn = _nextPanel = _nextRiskTap = _nextDialogTap = 0;
    _riskTaps.clear();
    _riskSeen.clear();
    _dialogSeen.clear();
    std::printf("rarov-desktop: playing at a new table\n");
    std::fflush(stdout);
}

bool HeadlessPlayer::frame(float dt) {
    _now += dt;
    if (_done) return !_failed;
    auto game = gameController();
    followTable(game);
    auto view = game ? game->view() : nullptr;
    if (!game || !view || !game->desk_init_success) return true;
    if ((_o.play || !_o.openPanel.empty() || !_o.say.empty()) && tapThroughGuide()) return true;
    if (!_o.say.empty()) sayLine();

    Runtime* rt = Runtime::peek();
    auto desk = rt && rt->cache ? rt->cache->desk : nullptr;
    // A seat tap would close an open buy-in: the buy-in is answered first.
    if (_o.play && !buyIn() && desk && !desk->getUserByUin(desk->myUin())) sitDown();

    // Once said, the chat panel stays up to show the line when it comes back.
    openPanel(!_o.openPanel.empty() || _saying != Saying::Said ? _o.openPanel : std::string("chat"));

    auto* actions = view->turnControls().actionPanel();
    const bool myTurn = actions && view->isMyselfOperator() && actions->isVisible();
    if (!myTurn) {
        _turnSince.reset();
    } else if (!_turnSince) {
        _turnSince = _now;
    } else if (_now - *_turnSince >= kTurnSettle) {
        // The preflop picture shows my first turn, the panel up, before I answer it.
        if (!_o.shotsDir.empty() && _inHand && _street == Street::Preflop && !_streetShot) {
            _streetShot = true;
            if (!shot("preflop")) return false;
        }
        if (_o.play) answerTurn();
        _turnSince = _now + kRetry;  // a tap the panel ignored is tried again later
    }

    if (!answerDialogs()) {
        _failed = true;
        return false;
    }
    if (!_o.riskShots.empty() && !answerRisk()) {
        _done = true;
        return false;
    }
    if (!_o.shotsDir.empty() && pictures()) {
        _done = true;
        return false;
    }
    return !_failed;
}

}  // namespace rarov::desktop
