/*
 * Runs one seat at the table: it takes the parts of a layout template, builds the components that
 * draw cards, bets, marks and name, and fills them from a player's record. `init` must succeed
 * before anything else is called, since most later methods use the parts and components without
 * checking them. `update` then seats a player, `ready` clears the table in front of the seat
 * between hands, and `hide` does that and takes the seat off the desk. Much of the rest forwards
 * to one component. The components reach back through a weak host pointer and share the seat's
 * `status`, `uin` and labels.
 */
#include "modules/game/normalgame/components/user/User.h"

#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/ui/ImageView.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "modules/game/normalgame/components/user/usercomponents/UserEffects.h"
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"
#include "modules/game/normalgame/components/user/usercomponents/UserMarks.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"
#include "modules/game/normalgame/components/user/usercomponents/UserPlayTag.h"
#include "music/MusicPlayer.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Works without a running `Runtime` too: a missing runtime, colour table or key each gives
// `fallback`.
eng::Color3B colour(const char* key, eng::Color3B fallback) {
    Runtime* rt = Runtime::peek();
    return rt && rt->gameColor ? rt->gameColor->get(key).value_or(fallback) : fallback;
}

void setOpacityOf(const std::shared_ptr<eng::Node>& n, std::uint8_t o) {
    if (n) n->setOpacity(o);
}

}  // namespace

// Only stores the parameters. The components need `weakHost()`, which rests on
// `shared_from_this()` and so cannot work until a shared pointer owns the seat; that is why they
// are built in `init`.
User::User(Passkey, Params params)
    : index(params.index),
      hashIndex(params.hashIndex),
      total(params.total),
      cardNum(params.cardNum),
      _node(std::move(params.node)),
      _source(std::move(params.source)) {}

// Defined here, where the component headers are included, because destroying a `unique_ptr` needs
// the complete type it points to.
User::~User() = default;

std::shared_ptr<cache::Desk> User::desk() { return table::desk(); }

// Asks whether the local player has a record on the desk at all, not whether this seat is theirs.
// Without a desk the answer is no.
bool User::localPlayerSeated() {
    auto d = desk();
    return d && d->getUserByUin(table::myUin()) != nullptr;
}

bool User::isLeftHalf() const { return SeatHost::isLeftHalf(index, total); }

std::weak_ptr<SeatHost> User::weakHost() { return std::static_pointer_cast<SeatHost>(shared_from_this()); }

// Builds the seat in a fixed order, since later steps use earlier ones: components before `hide`,
// which resets them through `ready`, and slots before `adjustElements`. A missing part ends it
// with an error and leaves the seat half built, so a failed seat must not be used. It runs outside
// the constructor, so the virtual steps such as `initFoldTipAndMaster` and `adjustElements` reach
// a subclass's override.
eng::ErrorOr<void> User::init() {
    if (!_node) return eng::fail(_source + ": no seat template");
    table::LayoutRefs refs(_node, _source);
    // Checks every required name up front. The plain `find` results below are used without a null
    // check and rely on this.
    ENG_TRY_VOID(refs.needAll({"img_gold_bg", "lbl_money", "lbl_waiting", "lbl_card_type", "lbl_my_card_type",
                               "head_img", "img_occupy_leave", "btn_occupy_leave", "btn_occupy_leave_txt",
                               "img_play_tag", "img_play_tag_0", "status_panel", "img_name_bg", "lbl_occupy_time"}));

    // The constants read once.
    if (auto d = desk()) defaultCountTimer = d->getDefaultTime() - 3;

    // The template's parts.
    if (auto label = std::dynamic_pointer_cast<eng::ui::ImageView>(refs.find("btn_occupy_leave_txt"))) {
        if (auto file = table::resPath("btn_im_back"); !file.empty()) label->loadTexture(file);
    }
    imgGoldBg = refs.find("img_gold_bg");
    ENG_TRY(lblMoney, refs.need<eng::ui::Text>("lbl_money"));
    ENG_TRY(lblWaiting, refs.need<eng::ui::Text>("lbl_waiting"));
    ENG_TRY(lblCardType, refs.need<eng::ui::Text>("lbl_card_type"));
    ENG_TRY(lblMyCardType, refs.need<eng::ui::Text>("lbl_my_card_type"));
    imgHeadBg = refs.find("head_img");
    imgOccupyLeave = refs.find("img_occupy_leave");
    btnOccupyLeave = refs.find("btn_occupy_leave");
    lblOccupyTime = refs.find("lbl_occupy_time");
    imgPlayTagLeft = refs.find("img_play_tag");
    imgPlayTagRight = refs.find("img_play_tag_0");
    statusPanel = refs.find("status_panel");
    imgNameBg = refs.find("img_name_bg");
    lblCardType->setVisible(false);
    lblWaiting->setVisible(false);
    lblMyCardType->setVisible(false);
    // Taken before any amount is written, because `updateMoneyLable` can widen the background
    // later.
    _moneyBgWidth = imgGoldBg->getContentSize().width;

    // The head frame follows the table style.
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = imgHeadBg;
    style.res_key = StyleKey(std::string("game_player_bg"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);

    // Action tag, all-in mark, away countdown and elimination mark.
    const std::weak_ptr<SeatHost> host = weakHost();
    userPlayTag = std::make_unique<UserPlayTag>(host, imgPlayTagLeft, imgPlayTagRight, statusPanel);
    imgAllInMy = std::make_unique<UserAllIn>(host, "img_allin");
    userOccupyLeave = std::make_unique<UserOccupyLeave>(host, lblOccupyTime, btnOccupyLeave, imgOccupyLeave);
    userRankMark = std::make_unique<UserRankMark>(host);

    // The chip-fly layer; the hole cards, which bring the small face-down picture.
    nodeChipFly = eng::Node::create();
    nodeChipFly->setName("nodeChipFly");
    _node->addChild(nodeChipFly, MOVEING_ZORDER);
    // Must exist before `adjustElements` and the first `ready`, which both go straight to `cards`.
    cards = std::make_unique<SeatHoleCards>(host);
    if (auto* pokers = cards->getReversePokers()) pokers->setName("imgReversePokers");

    // Only my seat has a fold tip and a fold guide.
    initFoldTipAndMaster();

    // No player yet; marked on the desk so that the hide below takes the seat off.
    _onDesk = true;
    status = 0;
    uin = -1;
    game_rank = 0;
    auto_play = false;

    // Card slots.
    cardSlot.assign(static_cast<std::size_t>(cardNum), nullptr);
    // The two halves of the table use different template slots. With two cards, a left seat takes
    // `card_1` and `card_2`, and a right one `card_3_0` and `card_4_0`.
    if (isLeftHalf()) {
        for (int k = 1; k <= cardNum; ++k) {
            ENG_TRY(cardSlot[static_cast<std::size_t>(k - 1)], refs.need("card_" + std::to_string(k)));
        }
    } else {
        ENG_TRY_VOID(initDifRightHandCards());
    }
    for (auto& slot : cardSlot)
        if (slot) slot->setVisible(false);

    // Name panel, the slots' scale, the turn ring and the bet stack, the tap.
    ENG_TRY(auto namePanel, UserNickNameAndCountry::create(host, _source));
    userNickAndCountry = std::move(namePanel);
    adjustElements();
    turnRing = std::make_unique<SeatTurnRing>(host);
    betStack = std::make_unique<SeatBetStack>(host);
    betStack->initChip();
    _node->setTouchEnabled(true);
    // Swallowing keeps a tap on the seat from also reaching widgets beneath it.
    _node->setSwallowTouches(true);
    // The node keeps this callback, so it holds the seat weakly; a shared pointer would make seat
    // and node keep each other alive.
    std::weak_ptr<User> weak = weak_from_this();
    _node->addClickEventListener([weak](eng::ui::Widget*) {
        if (auto self = weak.lock()) self->onTap();
    });

    // The all-in mark starts hidden.
    imgAllInMy->addAllIn(false);

    // The head picture.
    _headImg = table::picture("user_default1");
    _headImg->setName("_headImg");
    // Scales the picture to `userHeadWidth` whatever its own size: a picture twice that wide gets
    // 0.5. The test avoids dividing by zero when the picture has no width.
    if (_headImg->getContentSize().width > 0) _headImg->setScale(userHeadWidth / _headImg->getContentSize().width);
    const eng::Size size = _node->getContentSize();
    _headImg->setPosition(size.width / 2 + 0.5f, size.height / 2 - 0.5f);
    _node->addChild(_headImg, 1);

    // Show-card eyes and the chip heap, on every seat.
    initLittleLightEyes();
    initMyChipHeap();

    // A seat stays hidden until a player's record fills it.
    hide();

    // The auto-play mark.
    autoPlayMark = table::picture("sng_img_autoaply_mark");
    autoPlayMark->setName("autoPlayMark");
    autoPlayMark->setPosition(size.width * 4 / 5, 30);
    autoPlayMark->setVisible(false);
    _node->addChild(autoPlayMark, 1);

    // The win and loss words at the end of a hand.
    pUserEndAnimation = std::make_unique<UserEndAnimation>(host);
    return {};
}

// The right-hand slots are numbered on from 3, hence `k + 2`: card 1 is `card_3_0`, card 2 is
// `card_4_0`. The vector must already be sized to `cardNum`.
eng::ErrorOr<void> User::initDifRightHandCards() {
    table::LayoutRefs refs(_node, _source);
    for (int k = 1; k <= cardNum; ++k) {
        ENG_TRY(cardSlot[static_cast<std::size_t>(k - 1)], refs.need("card_" + std::to_string(k + 2) + "_0"));
    }
    return {};
}

void User::adjustElements() { cards->adjustElements(); }

// The eyes hold a plain reference to this seat, so they must not outlive it; the seat owns them.
void User::initLittleLightEyes() { lightCardEyes = std::make_unique<UserLightCards>(*this); }

void User::initMyChipHeap() {
    myChipHeap = UserChipHeap::create(weakHost(), imgGoldBg, lblMoney, SCALE_CARD_MY, SCALE_CARD_MY_PUSH);
}

// ---- filling, showing, hiding -----------------------------------------------------------------------

void User::update(const cache::DeskUserInfo& rec) {
    auto d = desk();
    // The player's fields.
    uin = rec.uin.value_or(-1);
    openid = rec.openid;
    nick = rec.nick;
    sex = rec.sex;
    seatid = rec.seatid;
    portrait = rec.portrait;
    country = 0;
    status = rec.status.value_or(0);
    occupy_status = rec.occupy_status;
    occupy_time = rec.occupy_time;
    call_time_using = rec.call_time_using;
    call_time_count = rec.call_time_count.value_or(0);
    auto_play = rec.auto_play.value_or(false);
    game_rank = rec.game_rank.value_or(0);
    multiCardSettleChips = 0;

    // The waiting text while a hand runs without the player.
    const auto next = d ? d->getNextUin() : std::nullopt;
    // Must be settled before `updateMoneyLable`, which swaps the chips for the waiting text on
    // this flag. A next player of -1 counts as no hand running, so a ready player then sees their
    // chips.
    isShowWaiting = (status == GC::USER_STATE_READY && next && *next != -1) || checkMySelfIsNovice();

    // Shown afresh, with nothing left of the last occupant's away countdown, flying chips or bets.
    lblMyCardType->setVisible(false);
    adjustElements();
    // Comes before `updateMoneyLable` because it makes the money visible again; the other way
    // round it would undo the hiding for an away or waiting player.
    show();
    updateHead();
    setNameString(nick);
    // Restores full opacity left dimmed by a previous occupant, ahead of the switch below, whose
    // cases may dim the seat again.
    setNormalStatus();
    userNickAndCountry->setUserCountry(country);
    updateMoneyLable(rec.chips);
    userOccupyLeave->hideOccupyLeave();
    nodeChipFly->removeAllChildren();
    // Clears the old bet before the record's own is drawn. A record with no round chips thus ends
    // with an empty stack.
    betStack->reset();

    // Chips in front of the player.
    if (rec.round_chips.value_or(0) > 0) {
        if (rec.size_blind) logd("updateTo: " + std::to_string(uin) + " " + std::to_string(*rec.size_blind), TAG);
        showStack(*rec.round_chips, rec.size_blind);
        checkAllIn();
    }

    // By status.
    switch (status) {
    case GC::USER_STATE_READY: {
        setStopStatus();
        if (isMySeat() && d) {
            Runtime& rt = table::rt();
            const auto carryMax = d->getRoomCarryMax();
            const bool oldRoom = rt.cache && rt.cache->user.old_roomid.value_or(0) > 0;
            const bool cameBack = rt.cache && rt.cache->user.come_back;
            // Warns only about chips above the room's carry limit: with a limit of 2000, a stack
            // of 2500 brings the toast and 2000 does not. A player from an old room or coming back
            // is left out.
            if (carryMax && rec.chips.value_or(0) > *carryMax && !oldRoom && !cameBack)
                table::toast(table::text("gameCheckChipToSetTxt"));
        }
        break;
    }
    case GC::USER_STATE_INGAME:
        if (d && d->getIsGamingRealy()) {
            giveCard({0, true});
            if (d->getNextUin() && rec.uin == d->getNextUin()) {
                const auto past = d->getPlayerOpPastTime();
                // Hands over the time already spent on this turn, so a seat filled in mid-turn
                // does not start its countdown from the full time. With no known time it passes
                // nothing.
                addTimer(past ? std::optional<double>(*past) : std::nullopt);
            }
            if (isMySeat()) updateMaxCardInfo();
        }
        break;
    case GC::USER_STATE_ALLIN:
        userPlayTag->setStatus(GC::STATUS_ALLIN);
        giveCard({0, true});
        if (isMySeat()) updateMaxCardInfo();
        if (d && d->isGameOverAndRiskSettling()) setMySelfChipHeapVisible(true);
        // With chips in front, the check was already made after the stack was drawn above; this
        // covers an all-in player whose bet is no longer there.
        if (getBetNumber() <= 0) checkAllIn();
        break;
    case GC::USER_STATE_GIVEUP:
        setStopStatus();
        // Other folded seats are only dimmed. Mine keeps its cards and their touch listener, which
        // is set after the cards are given.
        if (isMySeat()) {
            giveCard({0, true, true});
            setCardListnerEnabled(true);
            userPlayTag->setStatus(GC::STATUS_GIVEUP);
        }
        break;
    case GC::USER_STATE_OCCUPY_LEAVE:
        if (occupy_status == GC::OCCUPY_STATUS::OCCUPY_ING) {
            setStopStatus();
            userOccupyLeave->occupyLeave(rec);
        }
        break;
    default: break;
    }

    // Every card face up while hands are shown or an insured hand is settled.
    if (d && (d->getReverseShowCardsOrder() == 1 || d->isGameOverAndRiskSettling())) giveCardWhenAllIn();

    // The auto-play and elimination marks.
    updateAutoPlayMark(auto_play);
    updateRankMark();
}

// Clears the seat for the next hand but keeps its player: `uin`, `status` and the name fields are
// not changed. It reads `status` to decide what to restore, so a caller with a new status must
// store it first.
void User::ready() {
    multiCardSettleChips = 0;
    // A player who is away, but not in the `OCCUPY_ING` state, keeps the present opacity and hand
    // name while the local player is seated. A novice does too. For them only the name lock is
    // lifted.
    const bool keepAway =
        status == GC::USER_STATE_OCCUPY_LEAVE && occupy_status != GC::OCCUPY_STATUS::OCCUPY_ING && localPlayerSeated();
    if (keepAway || checkMySelfIsNovice()) {
        lockStatus = false;
    } else {
        setNormalStatus();
        hideCardType();
    }
    nodeChipFly->removeAllChildren();
    betStack->reset();
    userPlayTag->removeStatus("other");
    turnRing->removeTimer();
    // The cards go, with the small picture and the best-hand label; not face down any more.
    cards->ready();
    if (status != GC::USER_STATE_OCCUPY_LEAVE && status != GC::USER_STATE_LOSE && !checkMySelfIsNovice())
        setMySelfChipHeapVisible(true);
    imgAllInMy->hide();
    // The flag outlives the clearing only for a novice; a ready player's waiting text ends with
    // the next money update.
    isShowWaiting = checkMySelfIsNovice();
    updateRankMark();
}

// Safe to repeat: the reset runs again, while the node is switched off only on the first call
// after `show` or `init`. The player's fields stay as they were, so `_onDesk`, not `uin`, tells
// whether the seat is in use.
void User::hide() {
    ready();
    updateBaseInfo();
    userOccupyLeave->hideOccupyLeave();
    if (_onDesk) {
        _onDesk = false;
        _node->setVisible(false);
        lblMyCardType->setVisible(false);
    }
}

void User::show() {
    _onDesk = true;
    setAllChildVisible(true);
    _node->setVisible(true);
}

void User::setAllChildVisible(bool visible) {
    // The money gives way to the hand name, so showing the seat while `lblCardType` is up must not
    // bring both out together.
    lblMoney->setVisible(visible && !lblCardType->isVisible());
    imgGoldBg->setVisible(visible);
    imgHeadBg->setVisible(visible);
    _headImg->setVisible(visible);
}

// Dims the listed parts one by one instead of through the seat node. With cascading on, a child's
// opacity is multiplied by its parent's: 128 on both would show as about 64. `setNormalStatus`
// undoes this.
void User::setStopStatus() {
    for (const auto& n :
         {std::static_pointer_cast<eng::Node>(_node), std::static_pointer_cast<eng::Node>(imgGoldBg),
          std::static_pointer_cast<eng::Node>(lblMoney), std::static_pointer_cast<eng::Node>(imgHeadBg),
          std::static_pointer_cast<eng::Node>(_headImg), std::static_pointer_cast<eng::Node>(imgPlayTagLeft),
          std::static_pointer_cast<eng::Node>(imgPlayTagRight)})
        setOpacityOf(n, dropCardOpacity);
    userNickAndCountry->setOpacityStatus(dropCardOpacity);
    // The cards and marks keep their own opacity.
    _node->setCascadeOpacityEnabled(false);
}

// The counterpart of `setStopStatus`: the same parts return to 255 and cascading is switched on
// again, so a later fade of the seat node reaches its children. It also lifts the name lock that
// stops `resetNameString`.
void User::setNormalStatus() {
    lockStatus = false;
    for (const auto& n :
         {std::static_pointer_cast<eng::Node>(_node), std::static_pointer_cast<eng::Node>(imgGoldBg),
          std::static_pointer_cast<eng::Node>(lblMoney), std::static_pointer_cast<eng::Node>(imgHeadBg),
          std::static_pointer_cast<eng::Node>(_headImg), std::static_pointer_cast<eng::Node>(imgPlayTagLeft),
          std::static_pointer_cast<eng::Node>(imgPlayTagRight)})
        setOpacityOf(n, 255);
    userNickAndCountry->setOpacityStatus(255);
    _node->setCascadeOpacityEnabled(true);
}

void User::setTouchEnabled(bool enabled) { _node->setTouchEnabled(enabled); }

void User::updateByRoll() {
    betStack->reset();
    for (auto& slot : cardSlot)
        if (slot) slot->setVisible(false);
}

// ---- labels ---------------------------------------------------------------------------------------------

void User::updateMoneyLable(std::optional<std::int64_t> amount) {
    if (!lblMoney) return;
    // The plain colour undoes the elimination grey.
    const eng::Color3B c = colour("statusColor_User", eng::Color3B(255, 255, 255));
    // Keeps the label's present alpha and changes only the colour.
    lblMoney->setTextColor(eng::Color4B(c.r, c.g, c.b, lblMoney->getTextColor().a));
    lblMoney->setString(Util::getFormatNumber(amount ? chips::held(*amount, "a stack") : 0));
    // The background widens to the text and is not narrowed again. The picture is nine-sliced,
    // so its border keeps its shape and the label stays unstretched.
    const float needed = lblMoney->getContentSize().width + 30;
    eng::Size bg = imgGoldBg->getContentSize();
    if (needed > bg.width) {
        bg.width = needed;
        imgGoldBg->setContentSize(bg);
        for (const auto& n :
             {std::static_pointer_cast<eng::Node>(lblMoney), std::static_pointer_cast<eng::Node>(lblWaiting)})
            n->setPositionX(bg.width / 2);
    }
    // My seat hides its money while away.
    if (isMySeat()) {
        const bool away = status == GC::USER_STATE_OCCUPY_LEAVE;
        if (away) {
            lblMoney->setVisible(false);
            imgGoldBg->setVisible(false);
        } else if (amount.value_or(0) >= 0) {
            lblMoney->setVisible(true);
            imgGoldBg->setVisible(true);
        }
    }
    // The all-in mark; my own seat shows it only once my chips are gone.
    checkAllIn();
    // The waiting text instead of the chips.
    lblWaiting->setVisible(false);
    if (isShowWaiting) {
        lblCardType->setVisible(false);
        lblMoney->setVisible(false);
        lblWaiting->setString(table::text("string_game_waiting"));
        lblWaiting->setVisible(true);
    }
}

// Shows the record's chips plus `roundChips`: 1500 and 200 give 1700. The sum goes only to the
// label, not back to the record, and without a record the label stays unchanged.
void User::updateMyChips(std::optional<std::int64_t> roundChips) {
    auto d = desk();
    auto rec = d ? d->getUserByUin(uin) : nullptr;
    if (!rec) return;
    updateMoneyLable(chips::add(rec->chips.value_or(0), roundChips.value_or(0), "a stack"));
}

// Adds up the shares of one settlement and shows the total so far: 300 and then 200 show 300, then
// 500. `update` and `ready` set the total back to zero.
void User::updateMultiCardSettleChips(std::int64_t amount) {
    multiCardSettleChips = chips::add(multiCardSettleChips, amount, "a stack");
    updateMoneyLable(multiCardSettleChips);
}

// A given name replaces the stored one; without a name the stored one is drawn again.
void User::setNameString(const std::optional<std::string>& n, bool force) {
    if (n) nick = n;
    userNickAndCountry->setNickNameString(force);
}

// Puts the name back unless something should stay in its place: a lock, or a desk record that is
// all in or folded. It reads the status from the desk rather than the seat's own copy. `force`
// passes over all these checks.
void User::resetNameString(bool force) {
    if (force) {
        setNameString(nick, true);
        return;
    }
    if (lockStatus) return;
    auto d = desk();
    auto rec = d ? d->getUserByUin(uin) : nullptr;
    if (!rec) return;
    const int s = rec->status.value_or(0);
    if (s != GC::USER_STATE_ALLIN && s != GC::USER_STATE_GIVEUP) setNameString(nick);
}

void User::setCountry(int c) { userNickAndCountry->setUserCountry(c); }

void User::updateHead() {
    UserHeadOptions options;
    options.url = true;
    options.circle = true;
    options.scale = kHeadPictureWidth;
    Util::updateUserHead(_headImg.get(), portrait, sex, options);
}

void User::updateBaseInfo(const SeatBaseInfo& info) {
    // The order is the mapping: `bet_type` is the index, so 2 gives `STATUS_ALLIN`. The limit of 5
    // below must follow the table's length.
    static constexpr int kTags[] = {GC::STATUS_FOLLOW, GC::STATUS_ADD, GC::STATUS_ALLIN, GC::STATUS_LOOK,
                                    GC::STATUS_BET};
    if (info.bet_type && *info.bet_type >= 0 && *info.bet_type < 5) {
        userPlayTag->setStatus(kTags[*info.bet_type]);
    } else {
        setNameString(nick);
    }
    updateMyChips(info.round_chips);
}

void User::showPopChat(const ChatNoticeArgs& chat) {
    eng::Node* parent = _node->getParent();
    eng::Node* view = parent ? parent->getParent() : nullptr;
    if (chat.content_type == GC::CHAT_CONTENT_TYPE::EXPRESSION) {
        auto face = UserDisplay::shared().getNobleFaceNode(chat.content.value_or(""));
        // The seat layer lies on the view's origin: the seat's centre is a point of the view.
        if (face && view) {
            // One expression per seat: the old one goes only once its successor exists. The weak
            // pointer allows for a face that has already removed itself.
            if (auto old = _chatFace.lock()) old->removeFromParent();
            face->setPosition(getCenPos());
            view->addChild(face, kChatFaceZ);
            _chatFace = face;
        }
        return;
    }
    if (chat.content_type != GC::CHAT_CONTENT_TYPE::TEXT) return;
    // One bubble a frame: the texts of a burst that follow it in the same frame wait, each taking
    // the place of the one before, and the newest is drawn on the next frame.
    const std::uint64_t frame = eng::Director::getInstance()->getTotalFrames();
    // For texts A, B and C arriving in one frame, A is drawn at once, B is stored and schedules
    // the callback, and C replaces B. The next frame draws C, and B is never seen.
    if (frame == _chatFrame && !_chatBubble.empty()) {
        const bool waiting = _pendingChat.has_value();
        _pendingChat = chat.content.value_or("");
        if (!waiting) {
            std::weak_ptr<User> weak = shared_from_this();
            _node->scheduleOnce(
                [weak](float) {
                    auto seat = weak.lock();
                    if (!seat || !seat->_pendingChat) return;
                    const std::string text = std::move(*seat->_pendingChat);
                    // Emptied before drawing, so the next text of a burst counts as the first one
                    // waiting and schedules a callback of its own.
                    seat->_pendingChat.reset();
                    seat->drawChatBubble(text);
                },
                0);
        }
        return;
    }
    // A text drawn directly is newer than the one waiting. Dropping that one makes its callback
    // return without covering this bubble.
    _pendingChat.reset();
    drawChatBubble(chat.content.value_or(""));
}

// Replaces the seat's bubble. Each early return comes before the old one is removed, so a text
// that cannot be drawn leaves the present bubble and `_chatFrame` alone.
void User::drawChatBubble(const std::string& text) {
    eng::Node* parent = _node->getParent();
    eng::Node* view = parent ? parent->getParent() : nullptr;
    Runtime& rt = table::rt();
    if (!rt.musicPlayer || !rt.musicPlayer->getChatPopEnabled() || !view) return;
    auto nodes = UserDisplay::shared().getChatNode(text, getContentSize(), getCenPos(), index.value, total);
    if (nodes.empty()) return;
    // Bubbles of one seat stand on one spot: a burst of them would only pile up unread.
    for (const auto& weak : _chatBubble)
        if (auto old = weak.lock()) old->removeFromParent();
    _chatBubble.clear();
    for (const auto& n : nodes) {
        view->addChild(n, GC::WAITZ);
        _chatBubble.push_back(n);
    }
    _chatFrame = eng::Director::getInstance()->getTotalFrames();
}

// ---- positions -------------------------------------------------------------------------------------------

eng::Vec2 User::getCenPos() const {
    const eng::Vec2 p = _node->getPosition();
    const eng::Size s = _node->getContentSize();
    return eng::Vec2(p.x + s.width / 2, p.y + s.height / 2);
}

// Unlike `getCenPos`, this also refreshes `selfSize`, so it is not a plain read.
eng::Vec2 User::getCenterPosition() {
    selfSize = _node->getContentSize();
    return getCenPos();
}

eng::Vec2 User::getNChipPosition() { return betStack->getNChipPosition(); }

eng::Vec2 User::getOccupyLeaveCenterPos() const { return userOccupyLeave->getOccupyLeaveCenterPos(); }

bool User::isHeadIconVisible() const { return imgHeadBg->isVisible(); }

// ---- tournament marks ----------------------------------------------------------------------------------

void User::updateAutoPlayAndRank(const cache::DeskUserInfo* rec) {
    logd("updateAutoPlayAndRank: " + std::to_string(uin), TAG);
    if (!rec) {
        loge(" not user_cache", TAG);
        return;
    }
    status = rec->status.value_or(0);
    auto_play = rec->auto_play.value_or(false);
    game_rank = rec->game_rank.value_or(0);
    updateAutoPlayMark(auto_play);
    updateRankMark();
}

// The flag is stored on my seat as well, though the mark is never switched here for it.
void User::updateAutoPlayMark(bool on) {
    auto_play = on;
    if (!isMySeat() && autoPlayMark) autoPlayMark->setVisible(on);
}

void User::updateRankMark() { userRankMark->updateRank(); }

// Asks about whoever sits here, not just the local player. The test on `uin` keeps an empty seat,
// at -1, from being looked up.
bool User::checkMySelfIsNovice() const {
    auto d = desk();
    return uin > 0 && d && d->checkUserIsNovice(uin);
}

// ---- hole cards ------------------------------------------------------------------------------------------

void User::giveCard(const GiveCardArgs& args) { cards->giveCard(args); }
void User::dropCard() { cards->dropCard(); }
void User::showMyCard(const ShowCardArgs& show) { cards->showMyCard(show); }
void User::showCard(const ShowCardArgs& show) { cards->showCard(show); }
void User::showCardByIndex(std::optional<int> value, int k, bool instant) { cards->showCardByIndex(value, k, instant); }
void User::showCardType(std::optional<int> formation) { cards->showCardType(formation); }
void User::hideCardType() { cards->hideCardType(); }
void User::updateFinalCardType(std::optional<int> formation) { cards->updateFinalCardType(formation); }
// Needs both of the first two cards, whatever `cardNum` is; one card alone counts as none.
bool User::checkMyselfHasCard() { return cards->getCard(1) && cards->getCard(2); }

// Turns the seat's cards face up from the desk record. The small face-down picture is hidden and
// `is_reverse` set even when there is no record. The loop stops at the shorter of the record and
// `cardNum`, so extra cards are ignored and missing ones left untouched.
void User::giveCardWhenAllIn() {
    if (auto* pokers = cards->getReversePokers()) pokers->setVisible(false);
    cards->is_reverse = true;
    auto d = desk();
    auto record = d ? d->getUserByUin(uin) : nullptr;
    if (!record) return;
    for (std::size_t k = 0; k < record->cards.size() && static_cast<int>(k) < cardNum; ++k) {
        // The record counts from 0, the card methods from 1.
        const int n = static_cast<int>(k) + 1;
        cards->setTurned(n, false);
        // A card the model does not know stays a back: a reload would bring the same unknown card.
        const int v = record->cards[k];
        showCardByIndex(Card::isCardCode(v) ? std::optional<int>(v) : std::nullopt, n, true);
    }
}

// ---- action tag, voice ---------------------------------------------------------------------------------------

void User::removeStatus(const std::string& kind) { userPlayTag->removeStatus(kind); }
void User::setStatus(int tag) { userPlayTag->setStatus(tag); }
void User::updatePlayTag() { userPlayTag->updatePlayTag(); }
void User::onPlayingVoice(const PlayingVoiceArgs& voice) { userPlayTag->onPlayingVoice(voice); }
void User::removePlayingVoice() { userPlayTag->removePlayingVoice(); }

// ---- turn ring and bet stack ---------------------------------------------------------------------------------

void User::addTimer(std::optional<double> usedSeconds) { turnRing->addTimer(usedSeconds); }
void User::removeTimer() { turnRing->removeTimer(); }
void User::resetRemainTime(std::optional<double> seconds) { turnRing->resetRemainTime(seconds); }
double User::bet(const cache::DeskUserInfo& opUser) { return betStack->bet(opUser); }
double User::mustSpendBet(std::int64_t chips, std::optional<int> sizeBlind) {
    return betStack->mustSpendBet({chips, sizeBlind});
}
double User::flyChipAnimation(std::int64_t chips) { return betStack->flyChipAnimation(chips); }

void User::flyChipsToSelf(std::int64_t chips, std::function<void()> landed) {
    FlyChipsToSelfArgs args;
    args.user = std::static_pointer_cast<ChipSeat>(shared_from_this());
    args.number = chips;
    args.callback_func = std::move(landed);
    Util::flyChipsToSelf(args);
}

// Draws an amount in front of the player, with the blind choosing the kind of chips. Nothing
// happens while the bet stack has no chip.
void User::showStack(std::int64_t amount, std::optional<int> sizeBlind) {
    if (Chip* chip = betStack->getChip()) chip->updateTo(amount, Util::getChipsTypeByBlind(sizeBlind));
}

void User::checkAllIn() { betStack->checkAllIn(); }
void User::hideAllIn() { imgAllInMy->hide(); }

// ---- end of hand ---------------------------------------------------------------------------------------------

double User::showWinWord(std::int64_t chips, std::optional<double> showtime) {
    return pUserEndAnimation->showWinWordAction(chips, showtime);
}
double User::showFailWord(std::int64_t chips, std::optional<double> showtime) {
    return pUserEndAnimation->showFailWordAction(chips, showtime);
}
void User::showVictory(const cache::DeskUserInfo& winner) {
    if (_onDesk) pUserEndAnimation->showVictoryAction(winner);
}
void User::showVictoryPartical(std::int64_t amount) { pUserEndAnimation->showVictoryParticalEndAction(amount); }

// ---- what the components read and ask ---------------------------------------------------------------------------

std::optional<std::int64_t> User::getUin() const { return uin == -1 ? std::nullopt : std::optional<std::int64_t>(uin); }

// True for the fixed local seat even when it is empty, and for another seat when the local
// player's `uin` sits there.
bool User::showsLocalPlayer() const { return isMySeat() || table::isMe(getUin()); }

void User::setMySelfChipHeapVisible(bool visible) {
    if (myChipHeap) myChipHeap->setMySelfChipHeapVisible(visible);
}

void User::setAllInMarkVisible(bool visible) {
    if (visible) {
        imgAllInMy->show();
    } else {
        imgAllInMy->hide();
    }
}

// Answers no until `init` has built the mark.
bool User::isAllInMarkVisible() const { return imgAllInMy && imgAllInMy->isVisible(); }

bool User::isRankMarkVisible() const { return userRankMark && userRankMark->isVisible(); }

std::shared_ptr<eng::ui::Text> User::getNameLabel() const {
    return userNickAndCountry ? userNickAndCountry->label() : nullptr;
}

void User::hideAllShowCardEye() { lightCardEyes->hideAllShowCardEye(); }

void User::setOtherShowEyes(Card* card, bool visible, int k) { lightCardEyes->setOtherShowEyes(card, visible, k); }

// ---- the tap ---------------------------------------------------------------------------------------------------

void User::onTap() {
    auto d = desk();
    if (d && d->getIsAudit()) return;
    if (_tapBusy) return;
    _tapBusy = true;
    // The delayed call may come after the seat is gone, so it only borrows the seat.
    std::weak_ptr<User> weak = weak_from_this();
    Util::targetDelayRun(_node.get(), kTapDebounce, [weak] {
        if (auto self = weak.lock()) self->_tapBusy = false;
    });
    if (!_node->isVisible() || !_onDesk) return;
    DialogOpenParams params;
    params.name = table::isMe(uin) ? "mygamer" : "othergamer";
    params.data = PlayerCardData{uin, openid};
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

}  // namespace rarov
