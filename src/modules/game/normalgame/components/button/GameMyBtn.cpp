/*
 * Runs my turn's action panel, from the server's turn data to the request sent back.
 * updateMyTurnsButton takes a turn, works out the bet amounts and limits, sets up the buttons and
 * starts the timer on the fold button. A tap, the raise slider or the time-out then ends the turn
 * through act, which sets _acted and has the panel hidden, so that a turn sends one bet or fold.
 * follow takes a total for the round and subtracts the chips already in. The host must outlive the
 * panel, which keeps a reference to it.
 */
#include "modules/game/normalgame/components/button/GameMyBtn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/ui/Layout.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

constexpr const char* kFile = "jsonGameOperate";
// The uses that chip amounts held at the table's range are logged under.
constexpr std::string_view kPanel = "the action panel";

// Each button's widget and its fixed text.
struct ButtonSpec {
    int id;
    const char* widget;
    const char* textKey;
};
// The quick bets have no fixed text here, since each turn gives them a type and its text.
constexpr ButtonSpec kButtons[] = {
    {GC::QUICK_ADD_CHILD_ONE, "btn_child_1", nullptr},   {GC::QUICK_ADD_CHILD_TWO, "btn_child_2", nullptr},
    {GC::QUICK_ADD_CHILD_THREE, "btn_child_3", nullptr}, {GC::QUICK_ADD_CHILD_FOUR, "btn_child_4", nullptr},
    {GC::OPERATE_FOLD, "btn_fold", "operate_fold"},      {GC::OPERATE_LOOK, "btn_look", "operate_look"},
    {GC::OPERATE_FOLLOW, "btn_fll", "operate_follow"},   {GC::OPERATE_ADD, "btn_add", "operate_add"},
    {GC::OPERATE_SURE, "btn_sure", "operate_sure"},      {GC::OPERATE_ALLIN, "btn_allin", "operate_allin"},
};

std::optional<double> asNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole string must be a finite number: "0.5" gives 0.5, while "0.5x" gives nothing, and a
    // quick bet set to it keeps its default amount.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void show(const std::shared_ptr<eng::ui::Widget>& w, bool visible) {
    if (w) w->setVisible(visible);
}

}  // namespace

eng::ErrorOr<std::unique_ptr<GameMyBtn>> GameMyBtn::create(std::shared_ptr<eng::ui::Widget> node,
                                                           ActionPanelHost& parent) {
    // init and the visibility methods use _node unchecked, so a missing one is refused here.
    if (!node) return eng::fail(std::string(kFile) + ": no widget 'my_bnt_layer'");
    std::unique_ptr<GameMyBtn> panel(new GameMyBtn(std::move(node), parent));
    ENG_TRY_VOID(panel->init());
    return panel;
}

GameMyBtn::GameMyBtn(std::shared_ptr<eng::ui::Widget> node, ActionPanelHost& parent)
    : _node(std::move(node)), m_parent(parent) {}

GameMyBtn::~GameMyBtn() = default;

eng::ErrorOr<void> GameMyBtn::init() {
    winSize = eng::Director::getInstance()->getWinSize();
    initLayers();
    table::LayoutRefs refs(_node, kFile);
    // Every widget in the table is required and a missing one fails create, which is why
    // button(id) is mostly used without a null check for these ids.
    for (const auto& spec : kButtons) {
        ENG_TRY(auto w, refs.need(spec.widget));
        auto b = std::make_unique<BetButton>(w);
        if (spec.textKey) b->updateWithTextRes(std::nullopt, table::text(spec.textKey));
        _myTurnsButtons[spec.id] = std::move(b);
    }
    ENG_TRY(m_panChild, refs.need("pan_child"));
    button(GC::OPERATE_ADD)->setBtnType(BetButton::ADD_BET);
    button(GC::OPERATE_FOLLOW)->setBtnType(BetButton::FILL_BET);
    // The confirm button stands over the touch layer, which stands over the row of buttons.
    button(GC::OPERATE_SURE)->node()->setLocalZOrder(2);

    for (int id = GC::QUICK_ADD_CHILD_ONE; id <= GC::QUICK_ADD_CHILD_FOUR; ++id)
        button(id)->updateWithData(nullptr, nullptr,
                                   _weak.bind([id](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) { p.onQuickBet(id); }),
                                   nullptr);
    button(GC::OPERATE_FOLLOW)
        ->updateWithData(nullptr, nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) {
            // With 40 to call and 10 already in, the total is 50 and follow sends 40.
            if (p.active()) p.follow(chips::add(p.minBetNum, p.roundChipNum, kPanel));
        }),
                         nullptr);
    button(GC::OPERATE_LOOK)
        ->updateWithData(nullptr, nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) {
            // The total equals what is in already, so follow sends 0 chips, which is a check.
            if (p.active()) p.follow(p.roundChipNum);
        }),
                         nullptr);
    button(GC::OPERATE_ALLIN)
        ->updateWithData(nullptr, nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) {
            if (p.active()) p.follow(chips::add(p.myStack, p.roundChipNum, kPanel));
        }),
                         nullptr);
    button(GC::OPERATE_FOLD)
        ->updateWithData(nullptr, nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) { p.onFold(); }),
                         nullptr);
    // Lifting the finger and a cancelled touch share this ending, so a raise drag that is
    // cancelled still goes to _addBet.
    auto raiseEnd = _weak.bind([](GameMyBtn& p) {
        if (p.active()) p._addBet();
    });
    button(GC::OPERATE_ADD)
        ->updateWithData(
            _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
                p.addTouchBeganY = at.y;
                p.proBarPercent = 0;
                p.showAddMoneyView();
                if (p.isAllInCoin) return;
                p.showHelpBubble(true);
                p._resetPrecentByTouch(at.y);
            }),
            _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
                if (!p.isAllInCoin) p._resetPrecentByTouch(at.y);
            }),
            [raiseEnd](eng::ui::Widget&, eng::Vec2) mutable { raiseEnd(); },
            [raiseEnd](eng::ui::Widget&) mutable { raiseEnd(); });
    button(GC::OPERATE_SURE)
        ->updateWithData(nullptr, nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) {
            if (!p._acted) p.follow(p._getBetNum());
        }),
                         nullptr);
    // Hiding calls into the host for the information panel, the chips and the time status, so the
    // host must be ready for those calls before create runs.
    hideMyTurnsBt();
    return initSlider();
}

// Both layers are as large as the window and stand at its origin, converted into the panel's own
// coordinates, so they cover the screen wherever the panel stands. The origin is taken once, so
// moving the panel later would shift them.
void GameMyBtn::initLayers() {
    // The black layer darkens the whole screen under the panel while the slider shows.
    const eng::Vec2 origin = _node->convertToNodeSpace({0, 0});
    auto black = eng::ui::Layout::create();
    black->setName("allinMaskLayer");
    black->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::Solid);
    black->setBackGroundColor({0, 0, 0});
    black->setBackGroundColorOpacity(kBlackOpacity);
    black->setContentSize(winSize);
    black->setPosition(origin);
    black->setVisible(false);
    black->setTouchEnabled(false);
    _node->addChild(black, -1);
    allinMaskLayer = black;

    auto layer = eng::ui::Layout::create();
    layer->setName("m_maskLayer");
    layer->setContentSize(winSize);
    layer->setPosition(origin);
    layer->setVisible(false);
    _node->addChild(layer, 1);
    m_maskLayer = std::make_unique<BetButton>(layer);
    m_maskLayer->updateWithData(_weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
        p.maskBegenY = at.y;
        p.cancelBegenY = at.y;
        if (p.isAllInCoin) return;
        if (p.proBarPercent > 0 && p.proBarPercent < 100) p.showHelpBubble(true);
        p.maskBeganTime = eng::Director::getInstance()->getProcessTime();
    }),
                                _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
                                    if (!p.isAllInCoin && p.maskBegenY) {
                                        // The thumb moves by the finger's change in height, not to
                                        // the finger itself, so a drag may start anywhere on the
                                        // layer. The percent is then read back from the thumb:
                                        // thumbY 300, markY(false) 100 and posyOffest 400 give 50.
                                        p.setThumbY(p.thumbY() + (at.y - *p.maskBegenY));
                                        p._setProgressBar((p.thumbY() - p.markY(false)) / p.posyOffest * 100, true);
                                    }
                                    // Each move replaces the start height, while cancelBegenY
                                    // keeps the height of the press. The ending below compares the
                                    // two, so it measures the whole drag up to its last move.
                                    p.maskBegenY = at.y;
                                }),
                                _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2) {
                                    if (!p.maskBegenY) return;
                                    const float rise = *p.maskBegenY - p.cancelBegenY;
                                    // A drag that ends close to its starting height counts as a
                                    // tap beside the slider and closes it, even if the finger
                                    // travelled in between.
                                    if (std::abs(rise) <= kTapSlop) {
                                        p.hideAddMoneyView();
                                        return;
                                    }
                                    const double now = eng::Director::getInstance()->getProcessTime();
                                    // A short, quick upward stroke jumps to 100 percent. The rise
                                    // is signed, so a quick downward one does not count.
                                    if (!p.isAllInCoin && now - p.maskBeganTime <= kFlickTime && rise > kFlickRise)
                                        p._setProgressBar(100);
                                }),
                                _weak.bind([](GameMyBtn& p, eng::ui::Widget&) {
                                    // A cancelled touch can close the slider like a tap, but it is
                                    // not tested for a flick.
                                    if (p.maskBegenY && std::abs(*p.maskBegenY - p.cancelBegenY) <= kTapSlop)
                                        p.hideAddMoneyView();
                                }));
    layer->setTouchEnabled(false);
}

BetButton* GameMyBtn::button(int id) const {
    auto it = _myTurnsButtons.find(id);
    return it == _myTurnsButtons.end() ? nullptr : it->second.get();
}

// Both parts are needed: the host says the panel is up, and _acted blocks a second tap that
// arrives before the panel is hidden.
bool GameMyBtn::active() const { return m_parent.isMyselfOperator() && !_acted; }

void GameMyBtn::act() {
    // The mark is set before the dispatch, so a listener that leads back into follow or onFold
    // finds the turn already used. updateMyTurnsButton clears it for the next turn.
    _acted = true;
    table::bus().dispatch<ET::GAME_HIDE_MY_TURNS_BNT>();
}

// A total of 500 with 100 already in and a stack of 300 asks for 400 and sends 300; a total below
// the chips already in sends 0. myStack must not be negative, or the bounds of the clamp would
// cross.
void GameMyBtn::follow(std::int64_t total) {
    if (_acted) return;
    // Whole chips, within the stack: more than the stack goes out as the stack (all-in).
    const std::int64_t now = std::clamp<std::int64_t>(chips::sub(total, roundChipNum, kPanel), 0, myStack);
    act();
    FollowReqArgs args;
    args.chips = now;
    table::bus().dispatch<ET::NET_FOLLOW_REQ>(args);
}

void GameMyBtn::onQuickBet(int id) {
    if (!active()) return;
    // The amount stored on the button is taken as a total for the round, so follow still subtracts
    // roundChipNum from it.
    if (auto* b = button(id)) follow(b->number);
}

void GameMyBtn::onFold() {
    if (_acted) return;
    auto desk = table::desk();
    // When checking costs nothing, the first fold tap can be held back for a confirmation. That
    // path returns without act, so the timer and the other buttons go on, and the second tap folds
    // because isTip is now true.
    if (!m_parent.isTip() && desk && desk->getConfirmFoldFlag() == 1 && minBetNum <= 0) {
        table::bus().dispatch<ET::NET_STAT_POP_CONFIRM_FOLD_REQ>();
        m_parent.setTip(true);
        table::toast(table::text("tip_give_up_card"));
        return;
    }
    // Clearing the flag lets a later free fold ask for confirmation again.
    m_parent.setTip(false);
    act();
    table::bus().dispatch<ET::NET_GIVEUP_REQ>(GiveUpReqArgs{});
}

// ---- showing and hiding -----------------------------------------------------------------------------------

void GameMyBtn::showMyTurnsBnt() {
    _node->setVisible(true);
    resetSureBtn(true, false);
    show(pan_add, false);
    show(allinMaskLayer, false);
    show(m_panChild, true);
    m_parent.setDeskInfoVisible(false);
    // The dialogs are told to close before the host marks the panel as up, so active() still
    // answers as before while those listeners run.
    table::bus().dispatch<ET::GAME_OPRATEING_HIDE_ALL_DIALOG>();
    m_parent.setMyselfOperator(true);
}

// This may run when the panel is already hidden: the cards are lowered only if a timer was really
// removed, and the other steps set fixed states. The call-time status is refreshed last, once the
// host's flag is down and the timer is gone.
void GameMyBtn::hideMyTurnsBt() {
    _node->setVisible(false);
    resetSureBtn(true, false);
    m_parent.setDeskInfoVisible(true);
    m_parent.setMyselfOperator(false);
    if (auto* fold = button(GC::OPERATE_FOLD)) removeCountDownOnBetButton(*fold);
    m_parent.moveMyChipsTo(1);
    m_parent.updateCallTimeStatus();
}

// This changes just the node. The timer, the host's flags and my chips stay as they are, unlike
// with hideMyTurnsBt.
void GameMyBtn::setVisible(bool visible) { _node->setVisible(visible); }
bool GameMyBtn::isVisible() const { return _node->isVisible(); }

void GameMyBtn::resetSureBtn(bool addShown, bool sureShown) {
    if (auto* add = button(GC::OPERATE_ADD)) add->node()->setVisible(addShown);
    if (auto* sure = button(GC::OPERATE_SURE)) sure->node()->setVisible(sureShown);
}

// ---- a turn ------------------------------------------------------------------------------------------------

void GameMyBtn::updateMyTurnsButton(const TurnButtonArgs& args) {
    show(allinMaskLayer, false);
    auto desk = table::desk();
    const TurnButtonArgs::MyTurn turn = args.args.value_or(TurnButtonArgs::MyTurn{});
    // The desk's time, less a margin, stands in when the turn brings no total of its own.
    const int fallback = (desk ? desk->getDefaultTime() : cache::Desk::DEFAULT_ACTION_TIME) - kTurnMargin;
    const double total = turn.totalTime > 0 ? turn.totalTime : fallback;
    const double remain = total - turn.time;
    // A turn that has run out on arrival hides the panel and leaves the old amounts and _acted
    // untouched. With a total of 20 and 5 already spent, 15 remain and the panel opens.
    if (remain <= 0) {
        hideMyTurnsBt();
        return;
    }
    _acted = false;
    differenceBet = chips::amount(args.differenceBet, "the last raise");
    canAddBet = args.canAddBet;
    hideAddMoneyView();
    showMyTurnsBnt();
    m_parent.updateCallTimeStatus();

    // The server's figures are held within what the table shows, and so is every amount made of
    // them: a stack or pot of any size shows as the widest amount, never as a wrapped one.
    const std::int64_t P = chips::amount(desk ? desk->getTotalChips() : 0, "the pot");
    const std::int64_t c = chips::amount(args.minbet, "the call");
    const std::int64_t r = chips::amount(turn.roundchip, "the chips in this round");
    const std::int64_t BB = chips::amount(desk ? desk->getBigBlind().value_or(0) : 0, "the big blind");
    const std::int64_t S = chips::amount(args.u ? args.u->chips.value_or(0) : 0, "my stack");
    minBetNum = c;
    roundChipNum = r;
    myStack = S;
    // With a pot of 100, 20 to call and 10 already in, potAndCall is 120. The third becomes 40 +
    // 20 = 60, the half 60 + 20 = 80, two thirds 80 + 20 = 100, and the pot bet 10 + 100 + 40 =
    // 150.
    const std::int64_t potAndCall = chips::add(P, c, kPanel);
    oneThreeDiChi = chips::add(potAndCall / 3, c, kPanel);
    oneTwoDiChi = chips::add(potAndCall / 2, c, kPanel);
    // floor(x * 2 / 3) without forming x * 2.
    twoThreeDiChi = chips::add(potAndCall / 3 * 2 + potAndCall % 3 * 2 / 3, c, kPanel);
    // The pot bet as a raise-to total, like every amount here: the chips in already, the call,
    // and the pot once called (pot + call). The Omaha table's raises stop there.
    oneTimeDiChi = chips::add(r, chips::add(P, chips::mul(2, c, kPanel), kPanel), kPanel);
    twoBigBlind = chips::mul(2, BB, kPanel);
    threeBigBlind = chips::mul(3, BB, kPanel);
    fourBigBlind = chips::mul(4, BB, kPanel);
    // All-in is also a total for the round: the stack plus the chips already in.
    const std::int64_t allIn = chips::add(S, r, kPanel);
    totalChips = allIn;
    topBarChipsAllin = true;
    if (m_parent.isOmahaView()) {
        // The smallest of three totals caps the raise. With a largest bet of 300, 10 already in, a
        // pot bet of 150 and an all-in of 510, the cap is min(310, 150, 510) = 150.
        totalChips =
            std::min({chips::add(chips::amount(args.maxbet, "the largest bet"), r, kPanel), oneTimeDiChi, allIn});
        // The flag is cleared when the pot bet is the cap and differs from all-in, as with 150
        // against 510.
        topBarChipsAllin = !(totalChips == oneTimeDiChi && oneTimeDiChi != allIn);
    }
    dampingDot = chips::mul(3, oneTimeDiChi, kPanel);
    dampingCutDot = chips::mul(2, oneTimeDiChi, kPanel);
    // The host gives the next board index, which is 1 on an empty board, so more than 1 means that
    // cards are down.
    const bool boardDown = m_parent.getDeskCardNum() > 1;
    if (c == 0) {
        // With nothing to call, the least raise is one big blind once board cards are down and two
        // before that.
        minReasBetNum = boardDown ? BB : twoBigBlind;
    } else {
        // With 20 to call, 10 already in and a last raise of 20, the least raise total is 50.
        minReasBetNum = chips::add(chips::add(c, r, kPanel), differenceBet, kPanel);
    }

    // Pot fractions once the pot counts as raised, blind multiples before.
    const bool mine = m_parent.hasMySeat();
    const std::int64_t myBet = mine ? m_parent.myBetNumber() : 0;
    bool potFractions = false;
    if (boardDown) {
        potFractions = true;
    } else if (c != 0) {
        // Before the board, the pot counts as raised when my bet plus the call exceeds the big
        // blind. With a blind of 10, a bet of 5 and a call of 5 keep the blind multiples, while a
        // bet of 10 and a call of 20 switch to pot fractions.
        potFractions = chips::add(myBet, c, kPanel) > BB;
    } else {
        potFractions = desk && desk->checkContactMustBet();
    }
    std::array<std::int64_t, 4> amounts;
    std::array<int, 4> types;
    if (potFractions) {
        amounts = {oneThreeDiChi, oneTwoDiChi, twoThreeDiChi, oneTimeDiChi};
        types = {BetButton::ONE_IN_THREE_POT, BetButton::ONE_IN_TWO_POT, BetButton::TWO_IN_THREE_POT,
                 BetButton::ONE_POT};
    } else {
        amounts = {twoBigBlind, threeBigBlind, fourBigBlind, oneTimeDiChi};
        types = {BetButton::TWO_BLIND, BetButton::THREE_BLIND, BetButton::FOUR_BLIND, BetButton::ONE_POT};
    }
    for (int i = 0; i < 4; ++i) {
        auto* b = button(GC::QUICK_ADD_CHILD_ONE + i);
        b->updateWithTextRes(types[i]);
        b->updateWithNumber(amounts[i]);
    }
    if (potFractions && desk) {
        // The two lists are read by the same position: the used entry decides the amount, the
        // stored one the label. Blind multiples are not customised.
        const auto& stored = desk->getCustomAddBetList();
        const auto& used = desk->getRealCustomAddBetList();
        for (std::size_t i = 0; i < 4 && i < used.size(); ++i) {
            const std::string& v = used[i];
            // An empty or default entry keeps both the text and the amount set in the loop above.
            if (v.empty() || v == GC::CUSTOM_ADD_BET_VALUE::DEFAULT) continue;
            std::int64_t amount = amounts[i];
            if (v == GC::CUSTOM_ADD_BET_VALUE::MIN_BET) {
                amount = minReasBetNum;
            } else if (v == GC::CUSTOM_ADD_BET_VALUE::ALLIN) {
                amount = allIn;
            } else if (v == GC::CUSTOM_ADD_BET_VALUE::ONE_OF_THREE) {
                amount = oneThreeDiChi;
            } else if (v == GC::CUSTOM_ADD_BET_VALUE::TWO_OF_THREE) {
                amount = twoThreeDiChi;
            } else if (auto f = asNumber(v)) {
                // The small addition makes up for binary rounding: 100 * 0.29 comes out just under
                // 29 and would floor to 28. With 20 to call, the button then shows 29 + 20 = 49.
                amount = chips::add(chips::floorOf(static_cast<double>(potAndCall) * *f + 1e-7, kPanel), c, kPanel);
            }
            auto* b = button(GC::QUICK_ADD_CHILD_ONE + static_cast<int>(i));
            if (i < stored.size()) b->updateWithTextRes(std::nullopt, Util::getCustomBetStringByValue(stored[i]));
            b->updateWithNumber(amount);
        }
    }

    auto* fold = button(GC::OPERATE_FOLD);
    auto* call = button(GC::OPERATE_FOLLOW);
    auto* look = button(GC::OPERATE_LOOK);
    auto* raise = button(GC::OPERATE_ADD);
    auto* allin = button(GC::OPERATE_ALLIN);
    allin->node()->setVisible(false);
    // A stack that does not exceed the call leaves just fold and all-in, so the raise and the
    // quick bets are switched off and the all-in button takes the place of call and check.
    if (S <= c) {
        for (int id = GC::QUICK_ADD_CHILD_ONE; id <= GC::QUICK_ADD_CHILD_FOUR; ++id)
            button(id)->setBtnEnabled(false, true);
        call->node()->setVisible(false);
        call->updateWithNumber(S, true);
        allin->node()->setVisible(true);
        allin->updateWithNumber(S);
        raise->setBtnEnabled(false, true);
        look->node()->setVisible(false);
    } else {
        raise->setBtnEnabled(true, true);
        if (c == 0) {
            call->node()->setVisible(false);
            look->node()->setVisible(true);
            look->updateWithNumber(0);
        } else {
            call->node()->setVisible(true);
            call->updateWithNumber(c);
            look->node()->setVisible(false);
        }
        for (int id = GC::QUICK_ADD_CHILD_ONE; id <= GC::QUICK_ADD_CHILD_FOUR; ++id) {
            auto* b = button(id);
            const std::int64_t v = b->number;
            // A quick bet is open when its amount lies between the least raise and the cap and the
            // stack reaches dftbet. With a least raise of 50 and a cap of 510, 60 can be tapped
            // and 40 cannot.
            b->setBtnEnabled(S >= args.dftbet && allIn >= v && v <= totalChips && v >= minReasBetNum, true);
        }
    }
    // This must follow the block above, which may have enabled the raise and the quick bets again.
    if (canAddBet == 0) {
        for (int id = GC::QUICK_ADD_CHILD_ONE; id <= GC::QUICK_ADD_CHILD_FOUR; ++id)
            button(id)->setBtnEnabled(false, true);
        raise->setBtnEnabled(false, true);
        button(GC::OPERATE_SURE)->node()->setVisible(false);
    }

    // The old timer goes before the new one starts, since BetButton would otherwise replace its
    // handle with the ring still attached. It also lowers my cards, which the next call lifts
    // again.
    removeCountDownOnBetButton(*fold);
    addCountDownToBetButton(*fold, static_cast<float>(total), static_cast<float>(remain));

    if (mine) {
        const auto& w = raise->node();
        if (auto* parent = w->getParent()) {
            // The raise button and my chips need not share a parent, so the spot is handed over in
            // world coordinates, half the button's height plus a gap below its position.
            eng::Vec2 at = parent->convertToWorldSpace(w->getPosition());
            at.y -= w->getContentSize().height / 2 + kStackBelowRaise;
            m_parent.moveMyChipsTo(2, at);
        }
    }
    caculateIsShowDamping();
}

// ---- the turn timer ----------------------------------------------------------------------------------------

void GameMyBtn::addCountDownToBetButton(BetButton& b, std::optional<float> defaultTime, std::optional<float> remain) {
    // Without a full time the default is used, and without a remaining time the ring starts full.
    const float full = defaultTime.value_or(static_cast<float>(kDefaultTimer));
    m_parent.pushUpMyself();
    b.addCountDown(full, remain.value_or(full), true, _weak.bind([](GameMyBtn& p) { p.timeOut(); }));
}

// The cards are lowered only when a timer was running, which matches the lift made when it was
// added.
bool GameMyBtn::removeCountDownOnBetButton(BetButton& b) {
    if (!b.removeCountDown()) return false;
    m_parent.pullDownMyself();
    return true;
}

// Once the ring is out this runs on every frame, and it does not test _acted. The hiding that act
// sets off must therefore remove the timer, or the next frame would send a second request.
void GameMyBtn::timeOut() {
    m_parent.updateCallTimeStatus();
    // An extension request in flight holds the time-out; the next frame asks again.
    if (m_parent.isTimeOrGiveUp()) return;
    // The call is copied before act, whose listeners run at once and could change the panel's
    // amounts.
    const std::int64_t call = minBetNum;
    // Hiding the panel also ends the fold countdown (hideMyTurnsBt).
    act();
    // With nothing to call, the time-out checks by sending 0 chips; otherwise it folds. Both
    // requests carry the time-out mark, which the tapped ones do not set.
    if (call <= 0) {
        FollowReqArgs args;
        args.chips = 0;
        args.timeout = GC::TIME_OUT;
        table::bus().dispatch<ET::NET_FOLLOW_REQ>(args);
    } else {
        GiveUpReqArgs args;
        args.timeout = GC::TIME_OUT;
        table::bus().dispatch<ET::NET_GIVEUP_REQ>(args);
    }
}

// BetButton ignores this when no timer is running, so a late extension does not start a new one.
void GameMyBtn::resetRemainTime(double seconds) {
    if (auto* fold = button(GC::OPERATE_FOLD)) fold->resetRemainTime(seconds);
}

int GameMyBtn::getRemainTime() const {
    auto* fold = button(GC::OPERATE_FOLD);
    return fold ? fold->getRemainTime() : 0;
}

void GameMyBtn::giveUpBtnexecuteEndCall() {
    // This runs a time-out that is already due without waiting for the next frame; while time is
    // left it does nothing.
    if (auto* fold = button(GC::OPERATE_FOLD)) fold->executeEndCall();
}

}  // namespace rarov
