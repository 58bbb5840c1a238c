// Scripted touches for the desktop build (--input FILE), for tests and for reproducing a report:
// a file of JSON lines, each one touch,
//
//     {"at": 2.5, "tap": [375, 200]}
//     {"at": 4, "swipe": [660, 180, 660, 700], "for": 0.4}
//     {"at": 6, "hold": [100, 100], "for": 1.5}
//
// `at` in seconds after the first frame, points in the 750 x 1334 design with the origin at the
// bottom left (the engine's own coordinates). The replay hands them to the engine's touch
// dispatch at the start of a frame, where SDL's input goes: a tap goes down and lifts on the next
// frame, a swipe moves on every frame of its `for` and lifts at its end, a hold stays down for its
// `for` without moving. The engine follows one touch at a time, so a touch may not begin before
// the one above it has lifted; blank lines are skipped.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Math.h"

namespace eng {
class EventDispatcher;
}

namespace rarov::desktop {

struct ScriptedTouch {
    enum class Kind { Tap, Swipe, Hold };
    Kind kind = Kind::Tap;
    double at = 0;
    // From going down to lifting; 0 for a tap.
    double duration = 0;
    eng::Vec2 from;
    // Where it lifts: `from` but for a swipe.
    eng::Vec2 to;
    // The line of the file it came from (1 for the first).
    int line = 0;

    bool operator==(const ScriptedTouch&) const = default;
};

// The design the points are given in.
inline constexpr float kScriptWidth = 750;
inline constexpr float kScriptHeight = 1334;

// One line: nothing for a blank line, else its touch or why it is refused.
eng::ErrorOr<std::optional<ScriptedTouch>> parseTouchLine(std::string_view text);
// A whole script; a refusal names the line ("line 3: ...").
eng::ErrorOr<std::vector<ScriptedTouch>> parseTouchScript(std::istream& in);
// The script in a file; a refusal names the file and the line.
eng::ErrorOr<std::vector<ScriptedTouch>> readTouchScript(const std::string& path);

class TouchReplay {
public:
    explicit TouchReplay(std::vector<ScriptedTouch> touches) : _touches(std::move(touches)) {}

    // At the start of each frame, `now` seconds after the first one (0 on the first): hands the
    // dispatcher what is due by then.
    void frame(double now, eng::EventDispatcher& touches);
    bool done() const { return _next >= _touches.size(); }
    // Seconds after `now` until a frame must hand the dispatcher something: 0 while a tap or a
    // swipe is down (it lifts or moves on the next frames), infinity once the script is done.
    double secondsUntilDue(double now) const;

private:
    std::vector<ScriptedTouch> _touches;
    std::size_t _next = 0;
    long _frame = 0;
    // When and on which frame _touches[_next] went down; none while no touch is down.
    std::optional<double> _downAt;
    long _downFrame = 0;
};

}  // namespace rarov::desktop
