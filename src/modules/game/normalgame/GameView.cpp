// The table view's construction, its seats and places, the ring's turn when I sit down, the seat
// buttons, and the dealer button with the blind markers.
#include "modules/game/normalgame/GameView.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/BtnGameBegin.h"
#include "modules/game/normalgame/components/ChatOutDesk.h"
#include "modules/game/normalgame/components/ChatRedDot.h"
#include "modules/game/normalgame/components/CheckLeftCardToast.h"
#include "modules/game/normalgame/components/Dealer.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/DeviceStatus.h"
#include "modules/game/normalgame/components/ForcusLight.h"
#include "modules/game/normalgame/components/GameCountDownNode.h"
#include "modules/game/normalgame/components/GameUICheck.h"
#include "modules/game/normalgame/components/MenuNormal.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/button/CallTime.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/game/normalgame/components/button/GameOtherBtn.h"
#include "modules/game/normalgame/components/chip/TotalChipsLabel.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "music/MusicPlayer.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A widget that cannot be built from its layout logs why and leaves its inert stand-in.
template <class Role, class Inert, class T>
std::unique_ptr<Role> orInert(eng::ErrorOr<std::unique_ptr<T>> made) {
    if (made) return std::move(*made);
    loge(made.error().reason, GameView::TAG);
    return std::make_unique<Inert>();
}

std::string seatText(std::optional<SeatId> seat) { return seat ? std::to_string(seat->value) : "none"; }

}  // namespace

GameView::GameView() = default;
GameView::~GameView() = default;

std::weak_ptr<GameView> GameView::weakSelf() { return self<GameView>(); }

// ---- construction ------------------------------------------------------------------------------------

eng::ErrorOr<void> GameView::init() {
    setName(TAG);
    // 1.
    seatLimit = seats::kMaxSeats;
    delayCollectChipsLastTime = 0;
    delayPayChipsLastTime = 0;
    // 2. The ordinary table's too-many-chips text.
    Runtime& rt = table::rt();
    if (rt.gameTxt) rt.gameTxt->set("gameCheckChipToSetTxt", table::text("normalCheckChipToSetTxt"));

    // 3. The table layout and the common controls.
    ENG_TRY_VOID(initPublicModule("gameViewJson"));
    ENG_TRY_VOID(refs().needAll({"panel_bg",           "game_info_panel",     "lbl_desk_creator",
                                 "lbl_desk_groupname", "lbl_desk_bigblind",   "img_blind_chips",
                                 "lbl_desk_time",      "lbl_desk_invitecode", "lbl_desk_riskopen",
                                 "lbl_desk_stage",     "lbl_desk_level",      "lbl_carry_min",
                                 "lbl_carry_max",      "panel_cardkuang",     "lbl_desk_pool_chip",
                                 "pan_calltime",       "btn_begingame",       "bnt_rt_record",
                                 "img_rt_record",      "lbl_cur_rank",        "panel_showleftcards",
                                 "img_RedDot",         "lbl_count",           "img_more",
                                 "pan_voice",          "pan_item_chat_1",     "pan_item_chat_2",
                                 "pan_item_chat_3"}));
    interactPhizManager = makeExpressionThrower();
    _users.clear();
    _rightUsers.clear();

    _userFile = rt.gameRes ? rt.gameRes->get("gameUserJson").value_or("gameUserJson") : "gameUserJson";
    ENG_TRY(game_user_gui, table::loadLayout("gameUserJson"));
    table::LayoutRefs userRefs(game_user_gui, _userFile);
    ENG_TRY(defaultUser, userRefs.need("default_user"));
    game_user_gui->setName("game_user_gui");
    addChild(game_user_gui, USER_LIST_Z);
    _userLayer = eng::Node::create();
    _userLayer->setName("_userLayer");
    addChild(_userLayer, USER_LIST_Z);
    _meIndex.reset();
    if (rt.cache) rt.cache->user.meIndex.reset();
    adjustDeskInfoPos();
    initChatOutDesk();

    // 4.
    initCountDownNode();

    // 5.
    rollingSeat = false;
    initDAndSAndBWidget();
    initDeskPool();
    initBtn();
    initLeftCardBtn();
    _deskChipHeaps = makePotHeaps();
    _deskChipHeaps->initSomeData(CHIP_HEAP_Z, winSize);
    logd("the table view is built", TAG);
    return {};
}

std::shared_ptr<TableBoard> GameView::makeBoard(eng::Node& layer) {
    auto board = DeskCards::create(&layer);
    board->setName("_deskCards");
    layer.addChild(board, DESK_CARD_Z);
    return board;
}
std::unique_ptr<PotHeaps> GameView::makePotHeaps() { return std::make_unique<GameChipHeaps>(*this); }
std::unique_ptr<PotLabel> GameView::makePotLabel(eng::ui::Text& label) {
    return std::make_unique<TotalChipsLabel>(label.self());
}
std::unique_ptr<FocusLight> GameView::makeFocusLight() { return std::make_unique<ForcusLight>(); }
std::unique_ptr<StatusBar> GameView::makeStatusBar(eng::ui::Widget& layer) {
    return std::make_unique<DeviceStatus>(layer.self<eng::ui::Widget>());
}
std::unique_ptr<ActionPanel> GameView::makeActionPanel(const std::shared_ptr<eng::ui::Widget>& node) {
    return orInert<ActionPanel, InertActionPanel>(GameMyBtn::create(node, *this));
}
std::unique_ptr<PreselectPanel> GameView::makePreselectPanel(const std::shared_ptr<eng::ui::Widget>& node) {
    return orInert<PreselectPanel, InertPreselectPanel>(GameOtherBtn::create(node, *this));
}
std::unique_ptr<TimeBankButton> GameView::makeTimeBankButton(const std::shared_ptr<eng::ui::Widget>& node,
                                                             const std::vector<std::int64_t>& prices) {
    return orInert<TimeBankButton, InertTimeBankButton>(CallTime::create(node, prices));
}
std::unique_ptr<UiSelfCheck> GameView::makeUiSelfCheck() {
    return std::make_unique<GameUICheck>(
        weakSelf(), std::vector<std::string>{"totalTipsL", "_deskChipHeaps", "_rightUsers", "myself", "_deskCards"});
}
std::unique_ptr<ChatUnreadDot> GameView::makeChatUnreadDot(const std::shared_ptr<eng::ui::Widget>& dot) {
    return std::make_unique<ChatRedDot>(dot);
}
std::unique_ptr<ChatStrip> GameView::makeChatStrip(const std::shared_ptr<eng::ui::Widget>& gui) {
    return std::make_unique<ChatOutDesk>(gui);
}
std::unique_ptr<RestOfBoardToasts> GameView::makeRestOfBoardToasts() {
    return std::make_unique<CheckLeftCardToast>(std::weak_ptr<eng::Node>(weakSelf()));
}
std::unique_ptr<ExpressionThrower> GameView::makeExpressionThrower() {
    return std::make_unique<InertExpressionThrower>();
}
std::shared_ptr<TableMenu> GameView::createMenu() {
    return Menu::create<MenuNormal>({eng::bindWeak(weakSelf(), [](GameView& v) { v.hideMenu(); })});
}

eng::ErrorOr<std::shared_ptr<User>> GameView::getGameUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                               int hashIndex, int total) {
    ENG_TRY(auto seat, User::create<User>({std::move(node), index, hashIndex, total, _userFile}));
    return std::static_pointer_cast<User>(seat);
}

eng::ErrorOr<std::shared_ptr<User>> GameView::getMyselfUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                                 int hashIndex, int total) {
    ENG_TRY(auto seat, User::create<MySelfUser>({std::move(node), index, hashIndex, total, _userFile}));
    return std::static_pointer_cast<User>(seat);
}

// ---- places ------------------------------------------------------------------------------------------------

std::vector<GameView::SeatSpot> GameView::seatSpots(int n, eng::Size win, eng::Size seat) {
    if (!seats::isSeatLimit(n)) return {};
    const float W = win.width, H = win.height, w = seat.width, h = seat.height;
    const float sx = W / 750, sy = H / 1334;
    const float xC = W / 2 - w / 2;
    const float xL = (5 + w / 2) * sx - w / 2;
    const float xR = W - (w + 5) * sx;
    const float xTL = (W / 2 - 118) * sx - w / 2;
    const float xTR = (W / 2 + 118) * sx - w / 2;
    const float yB = 272 * sy - h / 2;
    const float yT = H - (168 + h / 2) * sy;
    auto m = [&](float k) { return H / 2 + k * sy; };
    using V = eng::Vec2;
    switch (n) {
    case 1: return {{V(xC, yB), 1}};
    case 2: return {{V(xC, yB), 1}, {V(xC, yT), 5}};
    case 3: return {{V(xC, yB), 1}, {V(xL, m(280)), 3}, {V(xR, m(280)), 8}};
    case 4: return {{V(xC, yB), 1}, {V(xL, m(80)), 3}, {V(xC, yT), 5}, {V(xR, m(80)), 8}};
    case 5: return {{V(xC, yB), 1}, {V(xL, m(80)), 3}, {V(xTL, yT), 5}, {V(xTR, yT), 6}, {V(xR, m(80)), 8}};
    case 6:
        return {{V(xC, yB), 1}, {V(xL, m(-215)), 2}, {V(xL, m(188)), 4},
                {V(xC, yT), 5}, {V(xR, m(188)), 7},  {V(xR, m(-215)), 9}};
    case 7:
        return {{V(xC, yB), 1},  {V(xL, m(-215)), 2}, {V(xL, m(188)), 4}, {V(xTL, yT), 5},
                {V(xTR, yT), 6}, {V(xR, m(188)), 7},  {V(xR, m(-215)), 9}};
    case 8:
        return {{V(xC, yB), 1}, {V(xL, m(-210)), 2}, {V(xL, m(23)), 3}, {V(xL, m(280)), 4},
                {V(xC, yT), 5}, {V(xR, m(280)), 7},  {V(xR, m(23)), 8}, {V(xR, m(-210)), 9}};
    default:
        return {{V(xC, yB), 1},  {V(xL, m(-210)), 2}, {V(xL, m(23)), 3}, {V(xL, m(280)), 4}, {V(xTL, yT), 5},
                {V(xTR, yT), 6}, {V(xR, m(280)), 7},  {V(xR, m(23)), 8}, {V(xR, m(-210)), 9}};
    }
}

std::optional<SeatPlace> GameView::getUserIndex(std::optional<SeatId> seat) const {
    if (!seat) return std::nullopt;
    return seats::placeOf(*seat, _meIndex, seatLimit);
}

std::optional<SeatId> GameView::getRightIndex(SeatPlace place) const {
    return seats::seatOf(place, _meIndex, seatLimit);
}

std::shared_ptr<User> GameView::rightUser(SeatPlace place) const {
    if (place.value < 1 || place.value > static_cast<int>(_rightUsers.size())) return nullptr;
    return _rightUsers[static_cast<std::size_t>(place.value - 1)];
}

std::shared_ptr<UserSeatBtn> GameView::seatButton(SeatPlace place) const {
    if (place.value < 1 || place.value > static_cast<int>(seatBtn.size())) return nullptr;
    return seatBtn[static_cast<std::size_t>(place.value - 1)];
}

eng::Vec2 GameView::placeCentre(SeatPlace place) const {
    const eng::Size s = defaultUser ? defaultUser->getContentSize() : eng::Size();
    if (place.value < 1 || place.value > static_cast<int>(_places.size())) return {};
    const eng::Vec2 p = _places[static_cast<std::size_t>(place.value - 1)].pos;
    return eng::Vec2(p.x + s.width / 2, p.y + s.height / 2);
}

std::vector<std::shared_ptr<cache::DeskUserInfo>> GameView::placeableUsers() const {
    std::vector<std::shared_ptr<cache::DeskUserInfo>> out;
    auto desk = table::desk();
    if (!desk) return out;
    for (const auto& rec : desk->getUserList()) {
        if (!rec) continue;
        if (!rec->seatid || !seats::isSeatOf(*rec->seatid, seatLimit)) {
            loge("the player " + std::to_string(rec->uin.value_or(-1)) + " names seat " + seatText(rec->seatid) +
                     ", outside a table of " + std::to_string(seatLimit) + " seats; not shown",
                 TAG);
            continue;
        }
        out.push_back(rec);
    }
    return out;
}

void GameView::updateMeIndex() {
    const auto list = placeableUsers();
    auto seatOf = [](const auto& rec) { return rec->seatid ? rec->seatid->value : 0; };
    // 0 stands for "no seat": seat ids start at 1.
    int value = _meIndex ? _meIndex->value : 0;
    for (const auto& rec : list) {
        if (table::isMe(rec->uin)) {
            value = seatOf(rec);
            break;
        }
        if (value != 0 && seatOf(rec) == value) value = 0;
    }
    auto desk = table::desk();
    if (value == 0 && desk) {
        if (auto watched = desk->getViewUin()) {
            for (const auto& rec : list)
                if (rec->uin == watched) value = seatOf(rec);
        }
    }
    _meIndex = SeatId(value);
    if (Runtime* rt = Runtime::peek(); rt && rt->cache) rt->cache->user.meIndex = _meIndex;
}

// ---- building the seats ---------------------------------------------------------------------------------

void GameView::initUser() {
    _userLayer->removeAllChildren();
    _users.clear();
    _rightUsers.clear();
    seatBtn.clear();
    btn_invite.reset();
    myInitself.reset();
    myself.reset();
    auto desk = table::desk();
    const auto limit = desk ? desk->getSeatLimit() : std::nullopt;
    seatLimit = limit.value_or(seats::kMaxSeats);
    if (!seats::isSeatLimit(seatLimit)) loge("a seat limit of " + std::to_string(seatLimit) + " gives no seats", TAG);
    initNineUser(seatLimit);
    initSeatDownBtn();
    initAutoPlay();
    updateChatRedDot(std::nullopt, true);
}

void GameView::initNineUser(int n) {
    const eng::Size seatSize = defaultUser->getContentSize();
    _places = seatSpots(n, winSize, seatSize);
    defaultUser->setVisible(true);
    for (std::size_t i = 0; i < _places.size(); ++i) {
        const SeatPlace place(static_cast<int>(i) + 1);
        auto made = getGameUserClass(defaultUser->clone(), place, _places[i].hashIndex, n);
        if (!made) {
            loge(made.error().reason, TAG);
            _rightUsers.clear();
            break;
        }
        auto seat = *made;
        seat->node()->setName("seat_" + std::to_string(place.value));
        seat->node()->setScale(1);
        seat->setPosition(_places[i].pos);
        seat->node()->setVisible(false);
        _userLayer->addChild(seat->node(), place.value == 4 ? 1 : 0);
        _rightUsers.push_back(seat);
    }
    if (!_rightUsers.empty()) initMySelf();
    defaultUser->setVisible(false);
}

void GameView::initMySelf() {
    auto made = getMyselfUserClass(defaultUser->clone(), SeatPlace(1), 1, seatLimit);
    if (!made) {
        loge(made.error().reason, TAG);
        return;
    }
    myInitself = *made;
    myInitself->node()->setName("myself");
    myInitself->setPosition(_places.front().pos);
    myInitself->node()->setScale(1);
    _userLayer->addChild(myInitself->node(), 0);
    myself = myInitself;
}

void GameView::initSeatDownBtn() {
    const eng::Size s = defaultUser->getContentSize();
    for (const auto& seat : _rightUsers) {
        auto btn = UserSeatBtn::create(seat->index);
        btn->setPosition(seat->getPosition().x + s.width / 2, seat->getPosition().y + s.height / 2);
        btn->setVisible(false);
        _userLayer->addChild(btn, 10);
        btn->addSeatArmature();
        seatBtn.push_back(btn);
    }
    btn_invite = UserInviteBtn::create(weakSelf());
    btn_invite->_index = -1;
    btn_invite->setVisible(false);
    _userLayer->addChild(btn_invite, 0);
}

// ---- mapping players onto the places --------------------------------------------------------------------

void GameView::resetPlaceWidgets(bool mine) {
    for (const auto& seat : _rightUsers) {
        seat->show();
        seat->hide();
    }
    if (mine && myInitself) {
        myInitself->show();
        myInitself->hide();
    }
}

void GameView::setRealMySelf(const std::shared_ptr<User>& widget) {
    if (widget) myself = widget;
}

void GameView::updateUser(const cache::DeskUserInfo& rec) {
    if (!rec.seatid) return;
    auto it = _users.find(*rec.seatid);
    if (it == _users.end() || !it->second) return;
    it->second->update(rec);
    if (table::isMe(rec.uin)) {
        const int s = rec.status.value_or(0);
        if (s != GC::USER_STATE_INGAME && s != GC::USER_STATE_ALLIN && s != GC::USER_STATE_GIVEUP &&
            s != GC::USER_STATE_OCCUPY_LEAVE && s != GC::USER_STATE_READY)
            setGameReBackFlag(false);
    }
}

void GameView::update(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) {
        adjustByMyselfStand();
        return;
    }
    const auto old = _meIndex;
    if (!rollingSeat) updateMeIndex();
    const bool changed = _meIndex != old;
    if (changed) resetPlaceWidgets(true);
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    std::shared_ptr<User> myWidget;
    if (mine && mine->seatid) {
        auto it = _users.find(*mine->seatid);
        if (it != _users.end()) myWidget = it->second;
    }
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        if (table::isMe(rec->uin)) {
            auto widget = myWidget ? myWidget : myInitself;
            if (widget) _users[*rec->seatid] = widget;
            setRealMySelf(widget);
            continue;
        }
        if (auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)))) _users[*rec->seatid] = widget;
    }
    if (changed) {
        for (const auto& rec : list) updateUser(*rec);
    } else if (auto rec = desk ? desk->getUserByUin(uin) : nullptr) {
        updateUser(*rec);
    }
    showSeatDownBtn();
}

void GameView::adjustByMyselfStand() {
    resetPlaceWidgets(true);
    updateMeIndex();
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        if (table::isMe(rec->uin)) {
            if (myInitself) _users[*rec->seatid] = myInitself;
            setRealMySelf(myInitself);
            continue;
        }
        if (auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)))) _users[*rec->seatid] = widget;
    }
    for (const auto& rec : list) updateUser(*rec);
    updateDealer();
    updateAndVisibleSAndBWidget(false, true);
    updateDeskTxtInfo();
    showSeatDownBtn();
    auto desk = table::desk();
    if (desk) setForcusLightAngle(getUserWidgetByUin(desk->getNextUin()));
}

void GameView::adjustByMyselfSitDown() {
    resetPlaceWidgets(false);
    const auto list = placeableUsers();
    _users.clear();
    for (const auto& rec : list) {
        auto widget = rightUser(getUserIndex(rec->seatid).value_or(SeatPlace(0)));
        if (!widget) continue;
        _users[*rec->seatid] = widget;
        if (table::isMe(rec->uin)) setRealMySelf(widget);
    }
    for (const auto& rec : list) updateUser(*rec);
}

std::shared_ptr<User> GameView::getUser(std::optional<SeatId> seat) const {
    if (!seat) return nullptr;
    auto it = _users.find(*seat);
    return it == _users.end() ? nullptr : it->second;
}

std::shared_ptr<User> GameView::getUserWidgetByUin(std::optional<std::int64_t> uin, bool all) const {
    auto desk = table::desk();
    if (!desk || !uin) return nullptr;
    auto rec = all ? desk->getUserWithUinInAll(uin) : desk->getUserByUin(uin);
    return rec ? getUser(rec->seatid) : nullptr;
}

// ---- entering, sitting, standing, leaving ---------------------------------------------------------------

void GameView::userEnter(std::optional<std::int64_t> uin) {
    if (!table::isMe(uin)) {
        update(uin);
        return;
    }
    auto desk = table::desk();
    clearTable();
    initDeskCard();
    setTotalChips();
    if (desk && !desk->getIsGamingRealy()) removeTotalChips();
    update(uin);
    if (desk && desk->getTotalChips() > 0) _deskChipHeaps->updateChipHeap(desk->getEnterTotal(), {});
    initUICheck();
    showMaxCardsGroup(myself);
}

void GameView::sitDown(std::optional<std::int64_t> uin) {
    if (!table::isMe(uin)) {
        update(uin);
        return;
    }
    auto desk = table::desk();
    rollSeat();
    updateCallTimeStatus();
    if (desk && !desk->isGameOverAndDelaySettling()) {
        _deskChipHeaps->clear();
        _deskChipHeaps->updateChipHeap(0, {});
    }
    if (desk && desk->getIsGamingRealy()) table::toast(table::text("tip_new_desc_1"));
}

void GameView::userStandUp(std::optional<SeatId> seat) {
    auto desk = table::desk();
    // 1, 2.
    setTotalChips();
    auto widget = getUser(seat);
    if (!widget) return;
    // 3.
    _userChipToDesk(widget, kStandUpChipsFlight, {}, true, false);
    // 4. My own seat: the place is remembered for a later sit-down.
    if (widget == myself) {
        if (desk) desk->setSelectedToSetDown(widget->index);
        for (const auto& w : _rightUsers)
            if (!w->isVisible()) {
                w->show();
                w->hide();
            }
        if (myself) myself->hide();
    }
    // 5.
    widget->hide();
    showSeatDownBtn();
    // 6.
    if (doUICheck({GC::CHECKUI_USERS}, "userStandUp")) return;
    // 7.
    if (desk && table::isMe(desk->getOpUin())) {
        hideMyTurnsBt();
        hideOtherTurnsButton();
        hideAddMoneyView();
        if (!stopRollSeat()) adjustByMyselfStand();
        resetShowCardBtn();
        updateCallTimeStatus();
    }
    // 8.
    if (desk && desk->getOpUin() && desk->getOpUin() == desk->getDealer()) updateDealer();
    // 9.
    table::playEffect("OUT");
}

void GameView::userExit(std::optional<std::int64_t> uin) {
    auto desk = table::desk();
    setTotalChips();
    if (table::isMe(uin)) updateCallTimeStatus();
    auto opUser = desk ? desk->getOpUser() : nullptr;
    auto rec = desk && opUser ? desk->getUserWithUinInAll(opUser->uin) : nullptr;
    if (!rec) {
        loge("not userData", TAG);
        return;
    }
    auto widget = getUser(rec->seatid);
    if (!widget) {
        loge("not userWidget", TAG);
        return;
    }
    _userChipToDesk(widget, kStandUpChipsFlight, {}, true, false);
    widget->hide();
    showSeatDownBtn();
    desk->removeExitUser(rec->uin);
    doUICheck({GC::CHECKUI_USERS}, "userExit");
    table::playEffect("OUT");
}

void GameView::userGiveUp(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) updateCallTimeStatus();
}

// ---- seat buttons -----------------------------------------------------------------------------------------

void GameView::showSeatDownBtn() {
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    const int status = mine ? mine->status.value_or(0) : 0;
    const bool seated = mine && status > GC::USER_STATE_STAND && status <= GC::USER_STATE_OCCUPY_LEAVE;
    if (seated) {
        updateInviteFriendBtn();
        const auto myPlace = getUserIndex(mine->seatid);
        for (const auto& btn : seatBtn) {
            auto widget = rightUser(btn->index);
            const bool empty = (!myPlace || btn->index != *myPlace || !myself || !myself->isVisible()) && widget &&
                               !widget->isVisible() && btn_invite->_index != btn->index.value;
            btn->updateSeatState(empty);
            btn->setVisible(empty);
        }
        return;
    }
    btn_invite->setVisible(false);
    btn_invite->_index = -1;
    for (const auto& btn : seatBtn) {
        auto widget = rightUser(btn->index);
        const bool taken = widget && widget->isVisible();
        if (!taken) btn->updateSeatState();
        btn->setVisible(!taken);
    }
}

void GameView::updateInviteFriendBtn() {
    // Nothing places the invite button on the ordinary table; while the ring turns it must not
    // stand anywhere either.
    if (!btn_invite) return;
    if (rollingSeat || btn_invite->_index < 0) {
        btn_invite->setVisible(false);
        btn_invite->_index = -1;
    }
}

void GameView::checkChipToSetDown(std::optional<std::int64_t> chips, std::optional<SeatId> seat) {
    auto desk = table::desk();
    if (!desk) return;
    const auto selected = desk->getSelectedToSetDown();
    if (chips && *chips >= table::sitStake(*desk) && selected) {
        UserReturnIndexArgs args;
        args.index = SeatPlace(*selected);
        args.chips = 0;
        args.seat = seat;
        table::bus().dispatch<ET::GAME_USER_RETURN_INDEX>(args);
    } else {
        const auto buyins = desk->getRoomBuyinList();
        DialogOpenParams params;
        params.name = table::buyInDialogFor(buyins.empty() ? 0 : static_cast<double>(buyins.front()));
        params.data = SeatDialogData{selected ? std::optional<SeatPlace>(SeatPlace(*selected)) : std::nullopt};
        params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
        table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
    }
    desk->setSelectedToSetDown(std::nullopt);
}

// ---- the ring's turn --------------------------------------------------------------------------------------

void GameView::rollSeat() {
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    const auto p = mine ? getUserIndex(mine->seatid) : std::nullopt;
    if (!p || p->value == 1 || seatLimit <= 2) {
        adjustByMyselfStand();
        return;
    }
    adjustByMyselfSitDown();
    const int n = seatLimit;
    const int lower = p->value - 1;
    const int higher = n + 1 - p->value;
    const bool up = higher < lower;
    const int steps = up ? higher : lower;
    for (const auto& widget : _rightUsers) {
        const int k = widget->index.value;
        std::vector<eng::FiniteActionPtr> seatMoves;
        std::vector<eng::FiniteActionPtr> buttonMoves;
        int at = k;
        for (int i = 0; i < steps; ++i) {
            at = up ? (at % n) + 1 : ((at + n - 2) % n) + 1;
            seatMoves.push_back(eng::MoveTo::create(kRollStep, _places[static_cast<std::size_t>(at - 1)].pos));
            buttonMoves.push_back(eng::MoveTo::create(kRollStep, placeCentre(SeatPlace(at))));
        }
        if (k == 1)
            seatMoves.push_back(
                eng::CallFunc::create(eng::bindWeak(weakSelf(), [](GameView& v) { v.stopRollSeat(); })));
        auto seatAction = eng::Sequence::create(seatMoves);
        seatAction->setTag(BEGIN_ROLL_USER_ACTION_TAG + k);
        widget->node()->runAction(seatAction);
        if (auto btn = seatButton(widget->index)) {
            auto buttonAction = eng::Sequence::create(buttonMoves);
            buttonAction->setTag(BEGIN_ROLL_SEAT_ACTION_TAG + k);
            btn->runAction(buttonAction);
        }
        rollingSeat = true;
        widget->updateByRoll();
    }
    showSeatDownBtn();
}

bool GameView::stopRollSeat() {
    if (!rollingSeat) return false;
    for (const auto& widget : _rightUsers) {
        widget->node()->stopAllActionsByTag(BEGIN_ROLL_USER_ACTION_TAG + widget->index.value);
        if (auto btn = seatButton(widget->index))
            btn->stopAllActionsByTag(BEGIN_ROLL_SEAT_ACTION_TAG + widget->index.value);
    }
    rollingSeat = false;
    fixRightPosition();
    adjustByMyselfStand();
    return true;
}

void GameView::fixRightPosition() {
    for (const auto& widget : _rightUsers) {
        widget->setPosition(_places[static_cast<std::size_t>(widget->index.value - 1)].pos);
        if (auto btn = seatButton(widget->index)) btn->setPosition(placeCentre(widget->index));
    }
}

// ---- dealer button and blind markers --------------------------------------------------------------------------

void GameView::initDAndSAndBWidget() {
    const eng::Vec2 centre(winSize.width / 2, winSize.height / 2);
    smallBlindWidget = table::picture("game_small_blind_icon");
    smallBlindWidget->setName("smallBlindWidget");
    bigBlindWidget = table::picture("game_big_blind_icon");
    bigBlindWidget->setName("bigBlindWidget");
    dealer = Dealer::create();
    for (const auto& n :
         {std::static_pointer_cast<eng::Node>(smallBlindWidget), std::static_pointer_cast<eng::Node>(bigBlindWidget),
          std::static_pointer_cast<eng::Node>(dealer)}) {
        n->setPosition(centre);
        n->setVisible(false);
        addChild(n, DEALER_Z);
    }
    oldDealerIndex = -1;
}

std::optional<GameView::MarkerSpot> GameView::getDOrSOrBWidgetPosBySeatId(std::optional<SeatId> seat) const {
    const auto place = getUserIndex(seat);
    auto widget = place ? rightUser(*place) : nullptr;
    if (!widget) return std::nullopt;
    eng::Vec2 offset;
    switch (widget->hashIndex) {
    case 1: offset = getUserWidgetByUin(table::myUin()) ? eng::Vec2(145, 55) : eng::Vec2(136, 68); break;
    case 5:
    case 6: offset = eng::Vec2(147, 68); break;
    default: offset = eng::Vec2(65, -90); break;
    }
    return MarkerSpot{widget->getPosition() + offset, *place};
}

float GameView::updateDealer() {
    auto desk = table::desk();
    const auto spot = desk ? getDOrSOrBWidgetPosBySeatId(desk->getDealerSeatid()) : std::nullopt;
    if (!spot) return 0;
    dealer->setVisible(true);
    eng::Vec2 target = spot->pos;
    auto mine = desk->getUserByUin(table::myUin());
    if (mine && mine->seatid == desk->getDealerSeatid()) target.x += 8;
    dealer->targetPos = target;
    if (dealer->startAnimal && spot->place.value == oldDealerIndex) return 0;
    dealer->stopAllActions();
    const bool first = oldDealerIndex < 0;
    oldDealerIndex = spot->place.value;
    const eng::Vec2 from = dealer->getPosition();
    const float distance = std::hypot(target.x - from.x, target.y - from.y);
    const float seconds = first ? 0 : distance / kDealerSpeed;
    startDealerAnimal(seconds);
    return seconds;
}

void GameView::startDealerAnimal(float seconds) {
    dealer->startAnimal = true;
    dealer->setLocalZOrder(MOVEING_Z);
    auto finish = eng::bindWeak(weakSelf(), [](GameView& v) {
        v.dealer->setLocalZOrder(DEALER_Z);
        v.dealer->startAnimal = false;
        v.updateAndVisibleSAndBWidget(false);
    });
    if (seconds <= 0) {
        dealer->setPosition(dealer->targetPos);
        finish();
        return;
    }
    dealer->runAction(
        eng::Sequence::create(eng::MoveTo::create(seconds, dealer->targetPos), eng::CallFunc::create(finish)));
}

void GameView::updateAndVisibleSAndBWidget(bool show, bool repositionOnly) {
    auto desk = table::desk();
    if (!repositionOnly) {
        if (!desk || desk->getMustStraddle().value_or(0) == 0) show = false;
        smallBlindWidget->setVisible(show);
        bigBlindWidget->setVisible(show);
        if (!show) return;
    }
    if (!desk) return;
    if (auto s = getDOrSOrBWidgetPosBySeatId(desk->getSbSeatid())) smallBlindWidget->setPosition(s->pos);
    if (auto b = getDOrSOrBWidgetPosBySeatId(desk->getBbSeatid())) bigBlindWidget->setPosition(b->pos);
}

void GameView::updatePlayersTag() {
    for (const auto& rec : placeableUsers())
        if (auto w = getUser(rec->seatid)) w->updatePlayTag();
}

}  // namespace rarov
