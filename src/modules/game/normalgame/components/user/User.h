// The seat widget of one place at the table. It wraps a clone of the seat template
// ("default_user" of `gameUserJson`), finds its parts by widget name, and shows whoever the table
// view maps onto its place: head, name, chips, the waiting text, and, through the seat parts it
// holds, hole cards, bet stack and turn ring, action tag, marks and effects. It registers no
// handlers; it talks back only by dispatching events (a tap opens the player card by name).
//
// Places are fixed for a seat's life (`index`, `hashIndex`, `total`); players come and go with
// `update` and `hide`. The local player's own seat is `MySelfUser`, which derives from it.
//
// Built in two phases (`create<T>()` constructs, then `init()` runs the hooks a subclass fills);
// a template that lacks a widget the seat needs is an error naming the file and the widget.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "common/Seat.h"
#include "eng/ErrorOr.h"
#include "eng/Sprite.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/neighbours/SeatParts.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

class UserNickNameAndCountry;
namespace cache {
struct DeskUserInfo;
class Desk;
}  // namespace cache

class User : public std::enable_shared_from_this<User> {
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
    static constexpr int ZORDER_TIMER = 3;
    static constexpr int HAND_CARD_TAG = 373;
    // Taps on a seat closer together than this open one player card.
    static constexpr float kTapDebounce = 0.02f;
    // A chat expression over a seat: one below the action panel.
    static constexpr int kChatFaceZ = 99;

    // What a seat is made from: a clone of the template, its place, its position class, the seat
    // count, and the template's file for error messages.
    struct Params {
        std::shared_ptr<eng::ui::Widget> node;
        SeatPlace index{1};
        int hashIndex = 1;
        int total = 9;
        std::string source;
    };

    template <class T = User>
    static eng::ErrorOr<std::shared_ptr<T>> create(Params params) {
        static_assert(std::is_base_of_v<User, T>);
        auto seat = std::make_shared<T>(Passkey{}, std::move(params));
        ENG_TRY_VOID(static_cast<User&>(*seat).init());
        return seat;
    }

    User(Passkey, Params params);
    virtual ~User();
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
    void show();
    bool isOnDesk() const { return _onDesk; }
    void setAllChildVisible(bool visible);
    void setStopStatus();
    void setNormalStatus();
    void setTouchEnabled(bool enabled);
    void updateByRoll();

    // ---- labels ----
    void updateMoneyLable(std::optional<std::int64_t> amount);
    // The desk record's chips, plus `roundChips` when given; nothing for a player not seated.
    void updateMyChips(std::optional<std::int64_t> roundChips = std::nullopt);
    void setMultiCardSettleChips(std::int64_t amount) { multiCardSettleChips = amount; }
    void updateMultiCardSettleChips(std::int64_t amount);
    void setNameString(const std::optional<std::string>& nick, bool force = false);
    void resetNameString(bool force = false);
    void setCountry(int country);
    void updateHead();
    // The tag of `bet_type` (or the name again), then the money label.
    struct BaseInfo {
        std::optional<int> bet_type;
        std::optional<std::int64_t> round_chips;
    };
    void updateBaseInfo(const BaseInfo& info = {});
    // A chat message at the seat: an expression (0) or a text bubble (2).
    void showPopChat(const ChatNoticeArgs& chat);

    // ---- positions ----
    // The seat's centre in its parent's space.
    eng::Vec2 getCenPos() const;
    eng::Vec2 getCenterPosition();
    eng::Vec2 getNChipPosition() const;
    eng::Vec2 getOccupyLeaveCenterPos() const;
    bool isHeadIconVisible() const;

    // ---- tournament marks ----
    void updateAutoPlayAndRank(const cache::DeskUserInfo* rec);
    void updateAutoPlayMark(bool on);
    void updateRankMark();
    bool checkMySelfIsNovice() const;

    // ---- forwarded to the seat parts ----
    virtual void giveCard(double st, bool noanimation);
    virtual void dropCard();
    virtual void showMyCard(const SeatCardShow& show);
    virtual void showCard(const SeatCardShow& show);
    virtual void showCardType(int formation);
    void hideCardType();
    void updateFinalCardType(std::optional<int> formation);
    void removeStatus(const std::string& kind);
    void setStatus(int tag);
    void updatePlayTag();
    void onPlayingVoice(const PlayingVoiceArgs& voice);
    void removePlayingVoice();
    void addTimer(std::optional<double> usedSeconds = std::nullopt);
    void removeTimer();
    void resetRemainTime(double seconds);
    double bet(const google::protobuf::Message& opUser);
    double mustSpendBet(std::int64_t chips, std::optional<int> sizeBlind);
    double flyChipAnimation(std::int64_t chips);
    std::int64_t getBetNumber() const;
    void checkAllIn();
    void hideAllIn();
    double showWinWord(std::int64_t chips, std::optional<double> showtime = std::nullopt);
    double showFailWord(std::int64_t chips, std::optional<double> showtime = std::nullopt);
    void showVictory(const cache::DeskUserInfo& winner);
    void showVictoryPartical(std::int64_t amount);

    // ---- hooks my seat fills ----
    // Moves the tag and the money label on my seat during my turn.
    virtual void adjustStatusPos() {}
    virtual void updateMaxCardInfo(std::optional<int> /*run*/ = std::nullopt) {}
    virtual void setCardListener(bool) {}
    virtual void setCardMovedEnabled(bool) {}
    virtual void setMoveFoldWidgetVisible(bool) {}
    virtual void myselfReady() {}
    virtual void moveChipToPosition() {}
    virtual void updateMoneyBgPos() {}
    virtual void resetMoneyBgPos() {}
    virtual bool checkMyselfHasCard();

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
    bool isFaceDown = false;
    std::int64_t multiCardSettleChips = 0;
    eng::Size selfSize;
    // The turn length of the seat in seconds.
    int defaultCountTimer = 0;
    int cardNum = 2;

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
    std::shared_ptr<eng::ui::Widget> cardSlot[2];
    std::shared_ptr<eng::ui::Widget> imgPlayTagLeft;
    std::shared_ptr<eng::ui::Widget> imgPlayTagRight;
    std::shared_ptr<eng::ui::Widget> statusPanel;
    std::shared_ptr<eng::ui::Widget> imgNameBg;

    // ---- nodes the seat makes ----
    std::shared_ptr<eng::Sprite> _headImg;
    std::shared_ptr<eng::Sprite> imgReversePokers;
    // Chips flying into or out of the seat.
    std::shared_ptr<eng::Node> nodeChipFly;
    std::shared_ptr<eng::Sprite> autoPlayMark;

    // ---- the seat parts ----
    std::unique_ptr<SeatCards> cards;
    std::unique_ptr<SeatTurn> turn;
    std::unique_ptr<SeatActionTag> userPlayTag;
    std::unique_ptr<SeatMarks> marks;
    std::unique_ptr<SeatLift> lift;
    std::unique_ptr<SeatEffects> effects;
    std::unique_ptr<UserNickNameAndCountry> userNickAndCountry;

protected:
    // The second phase of construction.
    virtual eng::ErrorOr<void> init();

    // Right-half card slots: "card_" followed by i + 2 and "_0".
    virtual eng::ErrorOr<void> initDifRightHandCards();
    // Scales the card slots and remembers their positions.
    virtual void adjustElements() {}
    virtual void initFoldTipAndMaster() {}
    virtual void initLittleLightEyes() {}
    virtual void initMyChipHeap();

    // The parts, one factory each.
    virtual std::unique_ptr<SeatCards> makeCards();
    virtual std::unique_ptr<SeatTurn> makeTurn();
    virtual std::unique_ptr<SeatActionTag> makeActionTag();
    virtual std::unique_ptr<SeatMarks> makeMarks();
    virtual std::unique_ptr<SeatEffects> makeEffects();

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
};

}  // namespace rarov
