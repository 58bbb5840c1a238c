// The seat widget of one place at the table. It wraps a clone of the seat template
// ("default_user" of `gameUserJson`), finds its parts by widget name, and shows whoever the table
// view maps onto its place: head, name, chips, the waiting text, and, through the components it
// holds, hole cards, turn ring, bet stack, action tag, marks and end-of-hand effects. It registers
// no handlers; it talks back only by dispatching events (a tap opens the player card by name).
//
// The components hold the seat weakly through `SeatHost`, which the seat implements by reading
// its own fields and forwarding their asks to its other components; my seat adds `MySeatHost`.
//
// Places are fixed for a seat's life (`index`, `hashIndex`, `total`), and so is its card count;
// players come and go with `update` and `hide`. The local player's own seat is `MySelfUser`,
// which derives from it.
//
// Built in two phases (`create<T>()` constructs, then `init()` runs the hooks a subclass fills);
// a template that lacks a widget the seat needs is an error naming the file and the widget.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/GameConstants.h"
#include "common/Seat.h"
#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/Sprite.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatBetStack.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHoleCards.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

class UserNickNameAndCountry;
class UserChipHeap;
class UserLightCards;
class UserPlayTag;
class UserAllIn;
class UserOccupyLeave;
class UserRankMark;
class UserEndAnimation;
namespace cache {
struct DeskUserInfo;
class Desk;
}  // namespace cache

class User : public std::enable_shared_from_this<User>, public virtual SeatHost {
protected:
    class Passkey {
        Passkey() = default;
        friend class User;
    };

public:
    static constexpr const char* TAG = "User";

    static constexpr float giveCardAnimationTime = 0.2f;
    static constexpr float dropCardAnimationTime = 0.6f;
    static constexpr std::uint8_t dropCardOpacity = 120;
    static constexpr float userHeadWidth = 168;
    // The round head picture's width.
    static constexpr float kHeadPictureWidth = 110;
    static constexpr int MOVEING_ZORDER = 10;
    static constexpr float SCALE_CARD_OTHER = 0.325f;
    // My hand's cards; the lift keeps the same scale in the seat and grows them to `PUSH_UP`.
    static constexpr float SCALE_CARD_MY = GameConstants::CARD_SCALE::HAND;
    static constexpr float SCALE_CARD_MY_PUSH = GameConstants::CARD_SCALE::PUSH_UP;
    static constexpr int ZORDER_TIMER = 3;
    static constexpr int HAND_CARD_TAG = 373;
    // Taps on a seat closer together than this open one player card.
    static constexpr float kTapDebounce = 0.02f;
    // A chat expression over a seat: one below the action panel.
    static constexpr int kChatFaceZ = 99;

    // What a seat is made from: a clone of the template, its place, its position class, the seat
    // count, the template's file for error messages, and the hole cards a player holds.
    struct Params {
        std::shared_ptr<eng::ui::Widget> node;
        SeatPlace index{1};
        int hashIndex = 1;
        int total = 9;
        std::string source;
        int cardNum = 2;
    };

    template <class T = User>
    static eng::ErrorOr<std::shared_ptr<T>> create(Params params) {
        static_assert(std::is_base_of_v<User, T>);
        auto seat = std::make_shared<T>(Passkey{}, std::move(params));
        ENG_TRY_VOID(static_cast<User&>(*seat).init());
        return seat;
    }

    User(Passkey, Params params);
    ~User() override;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The seat node itself; the view places and moves it.
    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }
    void setPosition(eng::Vec2 p) { _node->setPosition(p); }
    eng::Vec2 getPosition() const { return _node->getPosition(); }
    eng::Size getContentSize() const { return _node->getContentSize(); }
    bool isVisible() const { return _node->isVisible(); }
    // True for the local player's own seat.
    virtual bool isMySeat() const { return false; }
    // In the left half of the table: place <= ceil(seat count / 2).
    bool isLeftHalf() const;

    // ---- filling, showing, hiding ----
    virtual void update(const cache::DeskUserInfo& rec);
    // Resets for a new hand.
    virtual void ready();
    void hide();
    void show() override;
    bool isOnDesk() const override { return _onDesk; }
    void setAllChildVisible(bool visible);
    void setStopStatus() override;
    void setNormalStatus() override;
    void setTouchEnabled(bool enabled);
    void updateByRoll();

    // ---- labels ----
    void updateMoneyLable(std::optional<std::int64_t> amount) override;
    // The desk record's chips, plus `roundChips` when given; nothing for a player not seated.
    void updateMyChips(std::optional<std::int64_t> roundChips = std::nullopt);
    void setMultiCardSettleChips(std::int64_t amount) { multiCardSettleChips = amount; }
    void updateMultiCardSettleChips(std::int64_t amount) override;
    void setNameString(const std::optional<std::string>& nick, bool force = false);
    void resetNameString(bool force = false);
    void setCountry(int country);
    void updateHead();
    // The tag of `bet_type` (or the name again), then the money label.
    void updateBaseInfo(const SeatBaseInfo& info = {}) override;
    // A chat message at the seat: an expression (0) or a text bubble (2). A seat shows one of
    // each at a time: a new one takes the place of the one still showing, and of a burst of
    // texts the seat draws one a frame, the newest.
    void showPopChat(const ChatNoticeArgs& chat);

    // ---- positions ----
    // The seat's centre in its parent's space.
    eng::Vec2 getCenPos() const;
    eng::Vec2 getCenPos() override { return std::as_const(*this).getCenPos(); }
    eng::Vec2 getCenterPosition();
    // The bet stack's top centre in the seat's space.
    eng::Vec2 getNChipPosition() override;
    eng::Vec2 getOccupyLeaveCenterPos() const;
    bool isHeadIconVisible() const;

    // ---- tournament marks ----
    void updateAutoPlayAndRank(const cache::DeskUserInfo* rec);
    void updateAutoPlayMark(bool on);
    void updateRankMark();
    bool checkMySelfIsNovice() const;

    // ---- hole cards ----
    virtual void giveCard(const GiveCardArgs& args);
    virtual void dropCard();
    virtual void showMyCard(const ShowCardArgs& show);
    virtual void showCard(const ShowCardArgs& show);
    virtual void showCardByIndex(std::optional<int> value, int k, bool instant);
    virtual void showCardType(std::optional<int> formation);
    void hideCardType();
    void updateFinalCardType(std::optional<int> formation);
    // Every card of the player's desk record face up at once (hands shown, an insured hand
    // settled).
    void giveCardWhenAllIn();
    bool isFaceDown() const { return cards->isFaceDown; }

    // ---- action tag, voice ----
    void removeStatus(const std::string& kind) override;
    void setStatus(int tag) override;
    void updatePlayTag();
    void onPlayingVoice(const PlayingVoiceArgs& voice);
    void removePlayingVoice();

    // ---- turn ring and bet stack ----
    void addTimer(std::optional<double> usedSeconds = std::nullopt);
    void removeTimer() override;
    void resetRemainTime(std::optional<double> seconds);
    bool existTimer() const { return turnRing->existTimer(); }
    // A bet push's acting player; the flight's seconds (0 for mine or a zero bet).
    double bet(const cache::DeskUserInfo& opUser);
    double mustSpendBet(std::int64_t chips, std::optional<int> sizeBlind);
    double flyChipAnimation(std::int64_t chips);
    // Chips of the stack fly back into the seat (a refused or uncalled bet); `landed` runs when
    // they are in.
    void flyChipsToSelf(std::int64_t chips, std::function<void()> landed = {});
    std::int64_t getBetNumber() const { return betStack->getBetNumber(); }
    // The stack as a chip picture in world coordinates and its amount; none for an empty stack.
    std::optional<std::pair<std::shared_ptr<ChipSprite>, std::int64_t>> collectBet() const {
        return betStack->collectBet();
    }
    // The stack shows this amount at once, in the look of the player's blind.
    void showStack(std::int64_t amount, std::optional<int> sizeBlind);
    void checkAllIn();
    void hideAllIn();

    // ---- end of hand ----
    double showWinWord(std::int64_t chips, std::optional<double> showtime = std::nullopt);
    double showFailWord(std::int64_t chips, std::optional<double> showtime = std::nullopt);
    void showVictory(const cache::DeskUserInfo& winner);
    void showVictoryPartical(std::int64_t amount) override;

    // ---- hooks my seat fills ----
    virtual void updateMaxCardInfo(std::optional<int> /*run*/ = std::nullopt) {}
    virtual void setCardListener() {}
    virtual void setCardMovedEnabled(bool) {}
    virtual void setMoveFoldWidgetVisible(bool) {}
    virtual void myselfReady() {}
    // The bet stack below the raise button while the action panel is up (2), back (1).
    virtual void moveChipToPosition(int /*mode*/, std::optional<eng::Vec2> /*world*/ = std::nullopt) {}
    void adjustStatusPos() override {}
    virtual void updateMoneyBgPos() {}
    virtual void resetMoneyBgPos() {}
    // True when both hole cards exist (my seat also shows them at the hand scale, unrotated).
    virtual bool checkMyselfHasCard();
    void setCardListnerEnabled(bool enabled, std::optional<int> k = std::nullopt) {
        cards->setCardListnerEnabled(enabled, k);
    }

    // ---- SeatHost ----
    eng::Node* getSeatNode() override { return _node.get(); }
    SeatTurnRing* getTurnRing() override { return turnRing.get(); }
    eng::Node* getNodeChipFly() override { return nodeChipFly.get(); }
    Chip* getBetChip() override { return betStack->getChip(); }
    std::shared_ptr<Chip> getSameChip() override { return betStack->getSameChip(); }
    SeatPlace getIndex() const override { return index; }
    int getHashIndex() const override { return hashIndex; }
    int getTotal() const override { return total; }
    int getCardNum() const override { return cardNum; }
    std::optional<std::int64_t> getUin() const override;
    bool showsLocalPlayer() const override;
    int getCallTimeUsing() const override { return call_time_using.value_or(0); }
    int getCallTimeCount() const override { return call_time_count; }
    std::optional<std::string> getOpenid() const override { return openid; }
    std::optional<std::string> getNick() const override { return nick; }
    int getPlayerStatus() const override { return status; }
    int getGameRank() const override { return game_rank; }
    bool isStatusLocked() const override { return lockStatus; }
    bool isAllInMarkVisible() const override;
    bool isRankMarkVisible() const override;
    eng::Vec2 getCardSlotPosition(int i) const override { return cards->getSlotPosition(i); }
    std::shared_ptr<eng::ui::Widget> getHeadFrame() const override { return imgHeadBg; }
    std::shared_ptr<eng::ui::Text> getMoneyLabel() const override { return lblMoney; }
    std::shared_ptr<eng::ui::Widget> getNameBg() const override { return imgNameBg; }
    std::shared_ptr<eng::ui::Text> getNameLabel() const override;
    void setLockStatus(bool locked) override { lockStatus = locked; }
    void setMySelfChipHeapVisible(bool visible) override;
    void setAllInMarkVisible(bool visible) override;
    void hideAllShowCardEye() override;
    void setOtherShowEyes(Card* card, bool visible, int k) override;
    void lightBestCards(const std::vector<int>& values) override { cards->lightBestCards(values); }

    // ---- placement (fixed) ----
    const SeatPlace index;
    const int hashIndex;
    const int total;

    // ---- the player's fields, copied by `update` ----
    std::int64_t uin = -1;
    std::optional<std::string> openid;
    std::optional<std::string> nick;
    std::optional<int> sex;
    std::optional<SeatId> seatid;
    std::optional<std::string> portrait;
    int country = 0;
    int status = 0;
    std::optional<int> occupy_status;
    std::optional<int> occupy_time;
    std::optional<int> call_time_using;
    int call_time_count = 0;
    bool auto_play = false;
    int game_rank = 0;

    // ---- seat state ----
    bool lockStatus = false;
    bool isShowWaiting = false;
    std::int64_t multiCardSettleChips = 0;
    eng::Size selfSize;
    // The turn length of the seat in seconds.
    int defaultCountTimer = 0;
    // Hole cards per player, fixed at construction.
    const int cardNum;

    // ---- the template's parts ----
    std::shared_ptr<eng::ui::Widget> imgGoldBg;
    std::shared_ptr<eng::ui::Text> lblMoney;
    std::shared_ptr<eng::ui::Text> lblWaiting;
    std::shared_ptr<eng::ui::Text> lblCardType;
    std::shared_ptr<eng::ui::Text> lblMyCardType;
    // The head frame behind the head picture, styled by the table style.
    std::shared_ptr<eng::ui::Widget> imgHeadBg;
    std::shared_ptr<eng::ui::Widget> imgOccupyLeave;
    std::shared_ptr<eng::ui::Widget> btnOccupyLeave;
    std::shared_ptr<eng::ui::Widget> lblOccupyTime;
    // One slot per hole card.
    std::vector<std::shared_ptr<eng::ui::Widget>> cardSlot;
    std::shared_ptr<eng::ui::Widget> imgPlayTagLeft;
    std::shared_ptr<eng::ui::Widget> imgPlayTagRight;
    std::shared_ptr<eng::ui::Widget> statusPanel;
    std::shared_ptr<eng::ui::Widget> imgNameBg;

    // ---- nodes the seat makes ----
    std::shared_ptr<eng::Sprite> _headImg;
    // Chips flying into or out of the seat.
    std::shared_ptr<eng::Node> nodeChipFly;
    std::shared_ptr<eng::Sprite> autoPlayMark;

    // ---- the seat's components ----
    std::unique_ptr<SeatHoleCards> cards;
    std::unique_ptr<SeatTurnRing> turnRing;
    std::unique_ptr<SeatBetStack> betStack;
    // My seat's lift and the visibility of the chip amount (every seat has one).
    std::unique_ptr<UserChipHeap> myChipHeap;
    // The show-card eyes (every seat has them; my seat marks its cards with them).
    std::unique_ptr<UserLightCards> lightCardEyes;
    std::unique_ptr<UserPlayTag> userPlayTag;
    // The marks around the head: all-in, away countdown, elimination place.
    std::unique_ptr<UserAllIn> imgAllInMy;
    std::unique_ptr<UserOccupyLeave> userOccupyLeave;
    std::unique_ptr<UserRankMark> userRankMark;
    // The end-of-hand words and effects; the chat bubbles come from the one shared `UserDisplay`.
    std::unique_ptr<UserEndAnimation> pUserEndAnimation;
    std::unique_ptr<UserNickNameAndCountry> userNickAndCountry;

protected:
    // The second phase of construction.
    virtual eng::ErrorOr<void> init();

    // Right-half card slots: "card_" followed by i + 2 and "_0".
    virtual eng::ErrorOr<void> initDifRightHandCards();
    // What the seat hands its components: a weak handle of itself.
    std::weak_ptr<SeatHost> weakHost();
    // Scales the card slots and remembers their positions.
    virtual void adjustElements();
    virtual void initFoldTipAndMaster() {}
    virtual void initLittleLightEyes();
    virtual void initMyChipHeap();

    static std::shared_ptr<cache::Desk> desk();
    // My desk record among the seated players, or none.
    static bool localPlayerSeated();

private:
    void onTap();

    std::shared_ptr<eng::ui::Widget> _node;
    std::string _source;
    bool _onDesk = true;
    bool _tapBusy = false;
    // The money background's width as the template has it; it widens for long amounts.
    float _moneyBgWidth = 0;
    // The bubble of a text, in place of the one showing.
    void drawChatBubble(const std::string& text);

    // The chat nodes showing over the seat (they lie on the table view and remove themselves),
    // the frame the bubble was drawn in, and the newest text of a burst that waits for the next.
    std::weak_ptr<eng::Node> _chatFace;
    std::vector<std::weak_ptr<eng::Node>> _chatBubble;
    std::uint64_t _chatFrame = 0;
    std::optional<std::string> _pendingChat;
};

}  // namespace rarov
