// `UserChipHeap` (the seat field `myChipHeap`): the visibility of a seat's chip amount, and, on my
// own seat, the lift of my cards while it is my turn and their lowering after it. Every seat has
// one; only my seat (a `MySeatHost`) lifts, so on another seat the lift operations do nothing.
//
// Lifted, my cards stand 18 units above their slots at the `PUSH_UP` scale, my head, its frame
// and my name are hidden and the fold tip shows. The lift and the lowering stop each other's card
// actions, and the lift also stops the deal (its actions carry the deal's tag).
//
// Built in two phases (`create<T>()` constructs, then runs the hooks that place the lift's targets),
// so a variant with other targets overrides `initCardPushPos` and `initPosPushAndPullArray`.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "eng/Actions.h"
#include "eng/Math.h"

namespace eng {
class Node;
}

namespace rarov {

class SeatHost;
class MySeatHost;

class UserChipHeap {
protected:
    class Passkey {
        Passkey() = default;
        friend class UserChipHeap;
    };

public:
    static constexpr const char* TAG = "UserChipHeap";
    // The lift moves the cards this long; the lowering moves them this long and scales them back
    // in the lift's time.
    static constexpr float kLiftTime = 0.2f;
    static constexpr float kLowerTime = 0.3f;
    // Above the slot by CARD_PUSH_UP_Y less this.
    static constexpr float kLiftShort = 2;
    // The amount label and its background rise by the seat's height and this (lifted), or by
    // the seat's height less this (lowered).
    static constexpr float kMoneyUp = 30;
    static constexpr float kMoneyDown = 20;

    // The seat owns its heap and outlives it; the heap holds it weakly all the same, since a lift's
    // card actions can end after the seat widget is gone.
    template <class T = UserChipHeap>
    static std::unique_ptr<T> create(std::weak_ptr<SeatHost> parent, std::shared_ptr<eng::Node> imgmoneybg,
                                     std::shared_ptr<eng::Node> money, float scalemy, float scalepush) {
        static_assert(std::is_base_of_v<UserChipHeap, T>);
        auto heap = std::make_unique<T>(Passkey{}, std::move(parent), std::move(imgmoneybg), std::move(money), scalemy,
                                        scalepush);
        static_cast<UserChipHeap&>(*heap).init();
        return heap;
    }

    UserChipHeap(Passkey, std::weak_ptr<SeatHost> parent, std::shared_ptr<eng::Node> imgmoneybg,
                 std::shared_ptr<eng::Node> money, float scalemy, float scalepush);
    UserChipHeap(const UserChipHeap&) = delete;
    UserChipHeap& operator=(const UserChipHeap&) = delete;
    virtual ~UserChipHeap() = default;

    // With `force`, even when the cards are already lifted (they go back to their raised places).
    void pushUpMyself(bool force = false);
    // Lifts each card; the started actions.
    std::vector<eng::ActionPtr> pushUpMyselfCards();
    // A showdown reveal: marked lifted where the cards are, nothing moves.
    void pushUpMyselfFaceDown();
    void pullDownMyself();
    // Not lifted any more, without moving anything (a new hand).
    void resetAllPosition();
    void stopActionPushAndPull();
    // Shows or hides the amount and its background; with `keep` nothing changes.
    void setMySelfChipHeapVisible(bool visible, bool keep = false);
    float getPushUpCardsScale() const { return _scalePush; }
    // The raised places of the cards (entries 4 and 5 of the lifted list).
    virtual std::vector<eng::Vec2> getPushUpCardsPos() const;

    eng::Vec2 posImgMoneyBg;
    eng::Vec2 posMoney;
    std::vector<eng::Vec2> pushUpCardPos;
    // 1: the seat's centre; 2 and 3: the amount label and its background; 3 + k: card k.
    std::vector<eng::Vec2> posPushUpArray;
    std::vector<eng::Vec2> posPullDownArray;
    std::vector<eng::ActionPtr> actionPushAndPull;

protected:
    virtual void initCardPushPos();
    virtual void initPosPushAndPullArray();

    std::shared_ptr<SeatHost> host() const { return _parent.lock(); }
    // My seat; none on another seat or once the seat is gone.
    std::shared_ptr<MySeatHost> mine() const { return _mine.lock(); }

private:
    // The second phase of construction.
    void init();

    std::weak_ptr<SeatHost> _parent;
    std::weak_ptr<MySeatHost> _mine;
    std::weak_ptr<eng::Node> _moneyBg;
    std::weak_ptr<eng::Node> _money;
    float _scaleMy;
    float _scalePush;
};

}  // namespace rarov
