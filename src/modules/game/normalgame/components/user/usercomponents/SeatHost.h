// What the seat parts (hole cards, turn ring, bet stack, action tag, marks, name panel, chip heap,
// show-card eyes, end-of-hand effects) read of the seat widget that holds them, and what they ask
// of the seat's core and its other parts. The seat widget (`User`) implements it and owns the
// parts; it hands them a weak handle of itself, so a part never reaches a seat that is gone. What
// only the local player's seat offers is `MySeatHost`.
//
// The asks have empty defaults, so a seat that lacks a component simply skips that ask; a seat
// without a widget answers none for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Seat.h"
#include "modules/game/normalgame/components/chip/ChipSeat.h"

namespace eng::ui {
class Widget;
class Text;
}  // namespace eng::ui

namespace rarov {

class Card;
class SeatTurnRing;
namespace cache {
class Desk;
}

class SeatHost : public ChipSeat {
public:
    // ---- what the parts read --------------------------------------------------------------------
    // The seat's place on screen (`index`), its position class (`hashIndex`) and the seat count.
    virtual SeatPlace getIndex() const = 0;
    virtual int getHashIndex() const = 0;
    virtual int getTotal() const = 0;
    // Hole cards per seat (4 at Omaha tables).
    virtual int getCardNum() const { return 2; }
    // The seated player's uin; absent before the first `update`.
    virtual std::optional<std::int64_t> getUin() const = 0;
    virtual bool isOnDesk() const = 0;
    // A seat that shows the local player (its cards lie face up in front of him, its turn timer
    // is on the action panel).
    virtual bool showsLocalPlayer() const = 0;
    // Copied from the player's desk record; `call_time_using` also from bet and fold pushes.
    virtual int getCallTimeUsing() const { return 0; }
    virtual int getCallTimeCount() const { return 0; }
    virtual std::optional<std::string> getOpenid() const { return std::nullopt; }
    virtual std::optional<std::string> getNick() const { return std::nullopt; }
    // The player's state (`status`, a `USER_STATE_*`) and elimination place (`game_rank`).
    virtual int getPlayerStatus() const { return 0; }
    virtual int getGameRank() const { return 0; }
    // The action tag and the name are frozen (`lockStatus`) until the next `ready` or `update`.
    virtual bool isStatusLocked() const { return false; }
    virtual bool isAllInMarkVisible() const { return false; }
    virtual bool isRankMarkVisible() const { return false; }
    // The table model; the live one by default.
    virtual std::shared_ptr<cache::Desk> getDesk() const;
    // Card slot i (from 1): "card_i" in the left half of the table, "card_<i+2>_0" in the right.
    virtual std::shared_ptr<eng::Node> getCardSlot(int i);
    // Where card i lies in its slot, in the seat's space.
    virtual eng::Vec2 getCardSlotPosition(int /*i*/) const { return {}; }
    // The template's head frame ("head_img"), money label, name background and name label.
    virtual std::shared_ptr<eng::ui::Widget> getHeadFrame() const { return nullptr; }
    virtual std::shared_ptr<eng::ui::Text> getMoneyLabel() const { return nullptr; }
    virtual std::shared_ptr<eng::ui::Widget> getNameBg() const { return nullptr; }
    virtual std::shared_ptr<eng::ui::Text> getNameLabel() const { return nullptr; }

    // ---- what the parts ask -------------------------------------------------------------------
    // The action tag (`GameUserStatus`), and hiding it ("other").
    virtual void setStatus(int /*tag*/) {}
    virtual void removeStatus(const std::string& /*kind*/) {}
    // A tag now shows on a left-half seat: my seat, on my turn, moves its tag and money.
    virtual void adjustStatusPos() {}
    // Dimmed (folded, waiting, away) and back.
    virtual void setStopStatus() {}
    virtual void setNormalStatus() {}
    // Freezes the action tag and the name until the next `ready` or `update`.
    virtual void setLockStatus(bool /*locked*/) {}
    // The seat shows on the table again, with its head and money.
    virtual void show() {}
    virtual void updateMoneyLable(std::optional<std::int64_t> /*amount*/) {}
    // The local player's money label and its background.
    virtual void setMySelfChipHeapVisible(bool /*visible*/) {}
    // The all-in mark (it shows only while the desk's collect flag is set).
    virtual void setAllInMarkVisible(bool /*visible*/) {}
    // The show-card eyes of the local player's seat.
    virtual void hideAllShowCardEye() {}
    virtual void setOtherShowEyes(Card* /*card*/, bool /*visible*/, int /*k*/) {}
    // A winner's best hand among the hole cards.
    virtual void lightBestCards(const std::vector<int>& /*values*/) {}
    // The seat's turn ring (the fold takes it away).
    virtual void removeTimer() {}
    // The turn ring itself, whose travelling spark the away countdown borrows; none without one.
    virtual SeatTurnRing* getTurnRing() { return nullptr; }

    // True when place `index` of `total` seats lies in the left half of the table.
    static bool isLeftHalf(SeatPlace index, int total);
};

}  // namespace rarov
