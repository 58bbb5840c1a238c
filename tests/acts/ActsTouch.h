// Taps and drags as a finger makes them, in design coordinates, through the engine's touch
// dispatcher; and where a widget stands on screen.
#pragma once

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Node.h"

namespace rarov::test {

inline eng::Vec2 centreOf(const eng::Node& n) {
    return n.convertToWorldSpace({n.getContentSize().width / 2, n.getContentSize().height / 2});
}

inline eng::EventDispatcher& touches() { return *eng::Director::getInstance()->getEventDispatcher(); }

inline void touchDown(eng::Vec2 at) { touches().dispatchTouchBegan(at); }
inline void touchMove(eng::Vec2 at) { touches().dispatchTouchMoved(at); }
inline void touchUp(eng::Vec2 at) { touches().dispatchTouchEnded(at); }
inline void tapAt(eng::Vec2 at) {
    touchDown(at);
    touchUp(at);
}
inline void tap(const eng::Node& n) { tapAt(centreOf(n)); }

}  // namespace rarov::test
