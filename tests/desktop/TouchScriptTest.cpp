// The desktop build's scripted touches (--input): the lines it takes and the ones it refuses, the
// touches the replay hands the engine's dispatch frame by frame, and a replayed tap on the table's
// free seat sitting the player down as a finger's would.
#include <gtest/gtest.h>

#include <sstream>

#include "TestServer.h"
#include "TouchScript.h"
#include "acts/DealtTable.h"
#include "common/CMD.h"
#include "eng/EventDispatcher.h"
#include "support/SceneDump.h"

namespace rarov::test {
namespace {

using desktop::ScriptedTouch;
using Kind = ScriptedTouch::Kind;

// Takes the scripted-touch code in three stages: one line is parsed to a touch or a reason, a
// whole text to a list with line numbers, and the list is replayed into an event dispatcher frame
// by frame. A single line has three outcomes (a touch, an empty optional for a blank line, an
// error), so success is tested before the touch or the reason is read. The replay has no clock of
// its own; the caller passes the time with each frame, first to a bare dispatcher with a recording
// listener, then to a dealt table whose free seat supplies the coordinates.
TEST(TouchScriptTest, TheLinesItTakes) {
    struct Case {
        const char* line;
        ScriptedTouch touch;
    };
    // An expected touch reads kind, start time, length, start point, end point; a tap has length
    // 0, and a tap or a hold ends where it began. The second row puts "tap" before "at", so the
    // order of members is free. The points (0, 1334) and (750, 0) lie exactly on the design's
    // edge, which counts as inside.
    const Case cases[] = {
        {R"({"at": 2.5, "tap": [375, 200]})", {Kind::Tap, 2.5, 0, {375, 200}, {375, 200}}},
        {R"({"tap": [0, 1334], "at": 0})", {Kind::Tap, 0, 0, {0, 1334}, {0, 1334}}},
        {R"({"at": 4, "swipe": [660, 180, 660, 700.5], "for": 0.4})", {Kind::Swipe, 4, 0.4, {660, 180}, {660, 700.5}}},
        {R"(  {"at": 6, "hold": [750, 0], "for": 1.5}  )", {Kind::Hold, 6, 1.5, {750, 0}, {750, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = desktop::parseTouchLine(c.line);
        ASSERT_TRUE(parsed) << parsed.error().reason;
        ASSERT_TRUE(parsed->has_value());
        // The first star unwraps the parse result, the second the optional inside it.
        EXPECT_EQ(**parsed, c.touch);
    }
    for (const char* blank : {"", "   ", "\t\r"}) {
        auto parsed = desktop::parseTouchLine(blank);
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(parsed->has_value()) << "a blank line is no touch";
    }
}

TEST(TouchScriptTest, TheLinesItRefusesAndWhy) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // A reason is a fragment looked for anywhere in the message, so the wording around it may
    // change. A missing, a negative and a quoted "at" share one reason. 751 is one past the width
    // of 750, and a hold of length 0 is refused just as a negative one is.
    const Case cases[] = {
        {R"({"at": 1, "tap": [1, 2])", "not JSON"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"at": 1})", "no touch"},
        {R"({"tap": [1, 2]})", "\"at\" takes"},
        {R"({"at": -0.5, "tap": [1, 2]})", "\"at\" takes"},
        {R"({"at": "1", "tap": [1, 2]})", "\"at\" takes"},
        {R"({"at": 1, "tap": [1, 2], "hold": [1, 2], "for": 1})", "one touch a line"},
        {R"({"at": 1, "tap": [1, 2], "for": 1})", "a tap takes no \"for\""},
        {R"({"at": 1, "tap": [1, 2, 3]})", "\"tap\" takes [x, y]"},
        {R"({"at": 1, "tap": [1, "2"]})", "\"tap\" takes [x, y] of numbers"},
        {R"({"at": 1, "tap": {"x": 1, "y": 2}})", "\"tap\" takes [x, y]"},
        {R"({"at": 1, "tap": [751, 2]})", "outside the 750 x 1334 design"},
        {R"({"at": 1, "tap": [10, -1]})", "outside the 750 x 1334 design"},
        {R"({"at": 1, "swipe": [1, 2, 3, 4]})", "a swipe takes \"for\""},
        {R"({"at": 1, "swipe": [1, 2], "for": 1})", "\"swipe\" takes [x1, y1, x2, y2]"},
        {R"({"at": 1, "hold": [1, 2], "for": 0})", "a hold takes \"for\""},
        {R"({"at": 1, "hold": [1, 2], "for": -1})", "a hold takes \"for\""},
        {R"({"at": 1, "tap": [1, 2], "fro": 1})", "unknown member \"fro\""},
        {R"({"at": 1, "click": [1, 2]})", "unknown member \"click\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = desktop::parseTouchLine(c.line);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().reason.find(c.reason), std::string::npos) << parsed.error().reason;
    }
}

TEST(TouchScriptTest, AScriptNumbersItsLinesAndRefusesOverlappingTouches) {
    // Touches may meet but not overlap: the hold is down from 1 to 1 + 2 = 3, and the swipe begins
    // at exactly 3. A tap has no length here, so the hold may share its start time of 1.
    std::istringstream good(
        "{\"at\": 1, \"tap\": [10, 10]}\n"
        "\n"
        "{\"at\": 1, \"hold\": [20, 20], \"for\": 2}\n"
        "{\"at\": 3, \"swipe\": [1, 1, 2, 2], \"for\": 0.5}\n");
    auto script = desktop::parseTouchScript(good);
    ASSERT_TRUE(script) << script.error().reason;
    ASSERT_EQ(script->size(), 3u);
    EXPECT_EQ((*script)[0].line, 1);
    EXPECT_EQ((*script)[1].line, 3) << "blank lines count";
    EXPECT_EQ((*script)[2].line, 4);

    struct Case {
        const char* text;
        const char* error;
    };
    // In the second row the hold lifts at 1 + 2 = 3 and the tap at 2.5 comes too early. In the
    // third, 4 lies before 5, so the same rule also keeps a script in time order.
    const Case bad[] = {
        {"{\"at\": 1, \"tap\": [10, 10]}\n\n{\"at\": 2, \"tap\": [10]}\n", "line 3: \"tap\" takes [x, y]"},
        {"{\"at\": 1, \"hold\": [1, 1], \"for\": 2}\n{\"at\": 2.5, \"tap\": [2, 2]}\n",
         "line 2: begins before the touch of line 1 has lifted"},
        {"{\"at\": 5, \"tap\": [1, 1]}\n{\"at\": 4, \"tap\": [2, 2]}\n",
         "line 2: begins before the touch of line 1 has lifted"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        auto refused = desktop::parseTouchScript(in);
        ASSERT_FALSE(refused);
        // rfind with position 0 can match only at the very start, so the message must begin with
        // the line number and reason; whatever follows is free.
        EXPECT_EQ(refused.error().reason.rfind(c.error, 0), 0u) << refused.error().reason;
    }
    auto missing = desktop::readTouchScript("/nonexistent/touches.jsonl");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().reason, "cannot read /nonexistent/touches.jsonl");
}

// What a listener of the dispatcher hears, with the frame's time.
struct Heard {
    char what;  // b(egan), m(oved), e(nded), c(ancelled)
    double at;
    eng::Vec2 where;
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard.
// A begin at time 0 prints as b@0(5,5).
void PrintTo(const Heard& h, std::ostream* os) {
    *os << h.what << "@" << h.at << "(" << h.where.x << "," << h.where.y << ")";
}

TEST(TouchReplayTest, TouchesReachTheDispatchOnTheirFrames) {
    eng::EventDispatcher dispatcher;
    std::vector<Heard> heard;
    // The callbacks stamp each event with this variable, so the loop must set it before it runs
    // the frame.
    double now = 0;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch& t) {
        heard.push_back({'b', now, t.getLocation()});
        // True claims the touch, so that its moves and its end come to this listener as well.
        return true;
    };
    listener->onTouchMoved = [&](eng::Touch& t) { heard.push_back({'m', now, t.getLocation()}); };
    listener->onTouchEnded = [&](eng::Touch& t) { heard.push_back({'e', now, t.getLocation()}); };
    listener->onTouchCancelled = [&](eng::Touch& t) { heard.push_back({'c', now, t.getLocation()}); };
    dispatcher.addEventListenerWithFixedPriority(listener, -1);

    // The times fall on whole frames of 1/32 s: the swipe runs from frame 4 to 8, the hold from 12
    // to 14.
    std::istringstream in(
        "{\"at\": 0, \"tap\": [5, 5]}\n"
        "{\"at\": 0.125, \"swipe\": [100, 100, 100, 200], \"for\": 0.125}\n"
        "{\"at\": 0.375, \"hold\": [50, 60], \"for\": 0.0625}\n");
    auto script = desktop::parseTouchScript(in);
    ASSERT_TRUE(script) << script.error().reason;
    desktop::TouchReplay replay(std::move(*script));
    // Frames of a 32nd of a second (exact in binary): 0, 0.03125, 0.0625, ...
    for (int frame = 0; frame < 20; ++frame) {
        // The last frame is at 19 / 32 = 0.59375, past the final lift at 0.4375, so the replay has
        // time to finish.
        now = frame / 32.0;
        replay.frame(now, dispatcher);
    }
    EXPECT_TRUE(replay.done());
    // The swipe covers 100 units in four frames, 25 a frame: at 0.1875 half its time is gone and y
    // is 150. Its last frame gives two events, the move to the end point and then the lift.
    const std::vector<Heard> expected = {
        // A tap goes down on the first frame and lifts on the next.
        {'b', 0, {5, 5}},
        {'e', 0.03125, {5, 5}},
        // The swipe moves on every frame of its eighth of a second and lifts at its end point.
        {'b', 0.125, {100, 100}},
        {'m', 0.15625, {100, 125}},
        {'m', 0.1875, {100, 150}},
        {'m', 0.21875, {100, 175}},
        {'m', 0.25, {100, 200}},
        {'e', 0.25, {100, 200}},
        // The hold stays where it went down, without a move.
        {'b', 0.375, {50, 60}},
        {'e', 0.4375, {50, 60}},
    };
    // Asserted before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(heard.size(), expected.size()) << ::testing::PrintToString(heard);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].what, expected[i].what);
        EXPECT_NEAR(heard[i].at, expected[i].at, 1e-9);
        EXPECT_NEAR(heard[i].where.x, expected[i].where.x, 1e-3);
        EXPECT_NEAR(heard[i].where.y, expected[i].where.y, 1e-3);
    }
}

class TouchReplayTableTest : public DealtTableRig {};

// The free seat's place on screen, written as a script line, replayed over the frames: the module
// sits me at that seat.
TEST_F(TouchReplayTableTest, AReplayedTapOnTheFreeSeatSitsMeThere) {
    const testserver::DealerOptions options = testserver::DealerOptions::demoTable();
    serve(scenario({{"8064", {{"message", nlohmann::json::object()}}}}), options);
    load();
    guideSeen = true;
    start();
    ASSERT_TRUE(tableBuilt()) << dump();
    auto seat = freeSeat();
    ASSERT_TRUE(seat) << dump();
    // The place on screen and the server's seat are numbered separately; the request at the end is
    // compared with the server's number.
    const auto seatId = view()->getRightIndex(seat->index);
    ASSERT_TRUE(seatId);
    const eng::Vec2 at = centreOf(*seat);
    const std::string line = "{\"at\": 0.5, \"tap\": [" + std::to_string(at.x) + ", " + std::to_string(at.y) + "]}";
    std::istringstream in(line);
    auto script = desktop::parseTouchScript(in);
    ASSERT_TRUE(script) << script.error().reason;
    desktop::TouchReplay replay(std::move(*script));

    // The replay's clock counts from the first frame, as the desktop build's does.
    double clock = 0;
    // Touches go in before the table steps, and the clock advances last, so the first frame runs
    // at time 0.
    auto frame = [&] {
        replay.frame(clock, touches());
        step();
        clock += kFrame;
    };
    while (clock < 0.45) frame();
    EXPECT_EQ(server->requestsFor(CMD::CHECK_CHIP_TO_SET_DOWN).size(), 0u) << "nothing before its moment";
    while (clock < 10 && !desk()->getUserByUin(kRigUin)) frame();
    // The loop above also ends after ten seconds without a seat, so this decides which of the two
    // happened.
    ASSERT_TRUE(desk()->getUserByUin(kRigUin)) << dump();
    EXPECT_TRUE(replay.done());
    const auto sits = server->requestsFor(CMD::CMD_GAME_USER_SIT_DOWN);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(wireInt(sits[0]["request"]["seat_id"]), seatId->value) << "the seat under the tap";
}

}  // namespace
}  // namespace rarov::test
