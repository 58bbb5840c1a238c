// What the action panel (`GameMyBtn`) and the pre-select toggles (`GameOtherBtn`) read and ask of
// the table they sit on: whether my action panel is up, the turn's flags, the desk information
// panel they cover, the board's progress, and my seat's cards and bet stack.
#pragma once

#include <cstdint>
#include <optional>

#include "eng/Math.h"

namespace rarov {

class ActionPanelHost {
public:
    virtual ~ActionPanelHost() = default;

    // My action panel is up.
    virtual bool isMyselfOperator() const = 0;
    virtual void setMyselfOperator(bool up) = 0;
    // The fold's confirmation was shown this street.
    virtual bool isTip() const = 0;
    virtual void setTip(bool shown) = 0;
    // A time extension is pending: the timer's own end does not act.
    virtual bool isTimeOrGiveUp() const = 0;
    // The pot limit of an Omaha table applies.
    virtual bool isOmahaView() const = 0;
    // The next board index: 1 for an empty board.
    virtual int getDeskCardNum() const = 0;
    // The desk information panel under the action panel.
    virtual void setDeskInfoVisible(bool visible) = 0;
    virtual void updateCallTimeStatus() = 0;

    // ---- my seat ----
    virtual bool hasMySeat() const = 0;
    virtual std::int64_t myBetNumber() const = 0;
    // My bet stack below the raise button while the panel is up (2, at `world`), back (1).
    virtual void moveMyChipsTo(int mode, std::optional<eng::Vec2> world = std::nullopt) = 0;
    // My cards lifted for my turn, and lowered with the card drag switched off.
    virtual void pushUpMyself() = 0;
    virtual void pullDownMyself() = 0;
};

}  // namespace rarov
