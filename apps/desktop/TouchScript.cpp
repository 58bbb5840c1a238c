/*
 * Turns a script of JSON lines into checked touches and plays them into the engine's touch
 * dispatch frame by frame. Reading goes from file to stream to single line, and each level adds
 * its part to an error: the reason, then the line number, then the path. The parser guarantees
 * that touches are in time order and do not overlap, and the replay relies on this by looking only
 * at the touch at _next. Whether that touch is down is held in _downAt, which decides if a frame
 * begins, moves or lifts it.
 */
#include "TouchScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "eng/EventDispatcher.h"

namespace rarov::desktop {

namespace {

using nlohmann::json;

// A quoted number such as "2" is refused, not converted.
std::optional<double> finite(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// `count` numbers, read as design points pairwise; the reason otherwise.
eng::ErrorOr<std::vector<eng::Vec2>> points(const json& v, const char* key, std::size_t count) {
    const char* shape = count == 2 ? "[x, y]" : "[x1, y1, x2, y2]";
    if (!v.is_array() || v.size() != count) return eng::fail(std::string("\"") + key + "\" takes " + shape);
    std::vector<eng::Vec2> out;
    for (std::size_t i = 0; i < count; i += 2) {
        const auto x = finite(v[i]), y = finite(v[i + 1]);
        if (!x || !y) return eng::fail(std::string("\"") + key + "\" takes " + shape + " of numbers");
        // The edges belong to the design: x = 750 passes and 750.5 is refused. The check is made
        // on the doubles, before they are narrowed to float.
        if (*x < 0 || *x > kScriptWidth || *y < 0 || *y > kScriptHeight)
            return eng::fail(std::string("\"") + key + "\": (" + v[i].dump() + ", " + v[i + 1].dump() +
                             ") is outside the 750 x 1334 design");
        out.push_back({static_cast<float>(*x), static_cast<float>(*y)});
    }
    return out;
}

}  // namespace

eng::ErrorOr<std::optional<ScriptedTouch>> parseTouchLine(std::string_view text) {
    // A blank line is a success holding no touch, distinct from an error. Counting \r as blank
    // lets files with Windows line ends through.
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) return std::optional<ScriptedTouch>();
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return eng::fail("not JSON");
    if (!j.is_object()) return eng::fail("not a JSON object");

    ScriptedTouch t;
    const char* kind = nullptr;
    // Unknown members are refused, so a misspelt "for" is reported and not silently ignored. "at"
    // and "for" are checked further down, once the kind is known.
    for (const auto& [key, value] : j.items()) {
        if (key == "at" || key == "for") continue;
        if (key != "tap" && key != "swipe" && key != "hold") return eng::fail("unknown member \"" + key + "\"");
        if (kind) return eng::fail(std::string("one touch a line: both \"") + kind + "\" and \"" + key + "\"");
        // Points at a literal, because kind is used after the loop, when key is gone.
        kind = key == "tap" ? "tap" : key == "swipe" ? "swipe" : "hold";
    }
    if (!kind) return eng::fail("no touch: \"tap\", \"swipe\" or \"hold\"");
    const std::string_view k = kind;
    t.kind = k == "tap"     ? ScriptedTouch::Kind::Tap
             : k == "swipe" ? ScriptedTouch::Kind::Swipe
                            : ScriptedTouch::Kind::Hold;

    const auto at = j.contains("at") ? finite(j["at"]) : std::nullopt;
    if (!at || *at < 0) return eng::fail("\"at\" takes the seconds after the first frame, 0 or more");
    t.at = *at;

    if (t.kind == ScriptedTouch::Kind::Tap) {
        if (j.contains("for")) return eng::fail("a tap takes no \"for\"");
    } else {
        const auto d = j.contains("for") ? finite(j["for"]) : std::nullopt;
        if (!d || *d <= 0) return eng::fail(std::string("a ") + kind + " takes \"for\", its seconds, more than 0");
        t.duration = *d;
    }

    ENG_TRY(auto p, points(j[kind], kind, t.kind == ScriptedTouch::Kind::Swipe ? 4 : 2));
    t.from = p[0];
    // Only a swipe yields two points: [660, 180, 660, 700] goes from (660, 180) to (660, 700). A
    // tap or hold lifts where it went down.
    t.to = p.size() > 1 ? p[1] : p[0];
    return std::optional<ScriptedTouch>(t);
}

eng::ErrorOr<std::vector<ScriptedTouch>> parseTouchScript(std::istream& in) {
    std::vector<ScriptedTouch> touches;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        auto touch = parseTouchLine(text);
        if (!touch) return eng::fail("line " + std::to_string(line) + ": " + touch.error().reason);
        if (!*touch) continue;
        (*touch)->line = line;
        // Comparing with the last kept touch is enough, since that one was checked against its own
        // predecessor. After a swipe at 4 for 0.4, a touch at 4.3 is refused and one at 4.5
        // accepted.
        if (!touches.empty()) {
            const ScriptedTouch& before = touches.back();
            if ((*touch)->at < before.at + before.duration)
                return eng::fail("line " + std::to_string(line) + ": begins before the touch of line " +
                                 std::to_string(before.line) + " has lifted (one touch at a time, in time order)");
        }
        touches.push_back(**touch);
    }
    return touches;
}

eng::ErrorOr<std::vector<ScriptedTouch>> readTouchScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) return eng::fail("cannot read " + path);
    auto script = parseTouchScript(in);
    if (!script) return eng::fail(path + ", " + script.error().reason);
    return script;
}

double TouchReplay::secondsUntilDue(double now) const {
    if (done()) return std::numeric_limits<double>::infinity();
    const ScriptedTouch& t = _touches[_next];
    if (!_downAt) return std::max(0.0, t.at - now);
    if (t.kind != ScriptedTouch::Kind::Hold) return 0;
    // Counted from when the hold really went down: down at 6.25 for 1.5, asked at 7, gives 0.75. A
    // moment already past gives 0, not a negative wait.
    return std::max(0.0, *_downAt + t.duration - now);
}

void TouchReplay::frame(double now, eng::EventDispatcher& touches) {
    ++_frame;
    // Goes round again only after a lift, so a touch already due can go down in the frame that
    // lifted the one before it.
    while (_next < _touches.size()) {
        const ScriptedTouch& t = _touches[_next];
        if (!_downAt) {
            if (now < t.at) return;
            touches.dispatchTouchBegan(t.from);
            _downAt = now;
            _downFrame = _frame;
            return;
        }
        // Down and up never come in one frame, as a finger's never do.
        if (_frame == _downFrame) return;
        // The end follows the actual time of going down, so a late frame delays a touch without
        // shortening it. A tap's duration is 0, so it lifts on the next frame.
        const double end = *_downAt + t.duration;
        if (now < end) {
            if (t.kind == ScriptedTouch::Kind::Swipe) {
                // The share of the swipe done so far, below 1 here: 0.1 s into a 0.4 s swipe is
                // 0.25, so y from 180 to 700 stands at 310.
                const float f = static_cast<float>((now - *_downAt) / t.duration);
                touches.dispatchTouchMoved(t.from + (t.to - t.from) * f);
            }
            return;
        }
        // Frames seldom fall exactly on the end, so a last move brings the swipe to its final
        // point before it lifts.
        if (t.kind == ScriptedTouch::Kind::Swipe) touches.dispatchTouchMoved(t.to);
        touches.dispatchTouchEnded(t.to);
        _downAt.reset();
        ++_next;
    }
}

}  // namespace rarov::desktop
