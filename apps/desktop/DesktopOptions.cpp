/*
 * Turns the command line's words into one Options value in a single pass from left to right,
 * stopping at the first word it cannot accept with a message that names the flag. Plain switches
 * set their field at once, while flags with a value also consume the words after them by moving
 * the loop's own index. The frame limit of a headless run is settled only after the loop, because
 * it depends on other flags that may come in any order. Paths are stored as given, without being
 * opened or checked here.
 */
#include "DesktopOptions.h"

#include "HeadlessPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace rarov::desktop {

// The extern declaration in the header gives this constant external linkage; a const pointer at
// namespace scope would otherwise be private to this source file.
const char* const kUsage =
    "usage: rarov-desktop [--headless] [--unpaced] [--frames N] [--screenshot FILE.png] [--size WxH] "
    "[--resources DIR] [--layout FILE | --test-scene] [--toast TEXT] [--host-settings FILE] [--writable DIR]\n"
    "       [--input FILE] (scripted touches, JSON lines) [--screenshot-at SECONDS FILE.png]... "
    "[--log-level debug|info|warn|error] [--verbose] (the same as --log-level debug)\n"
    "       test player: [--autoplay] (sits at the first free seat, checks or calls every turn, buys in "
    "again when its chips run out) [--street-shots DIR] (DIR/demo-preflop.png, -flop, -turn, -river, "
    "-result of the first hand played, then ends) [--open-panel statistics|records|chat|emoji] (opens "
    "that side panel once it has something to show, and again after each turn) [--say TEXT] (sits down, "
    "then types TEXT into the chat panel and sends it) [--risk-shots DIR] (plays, answers "
    "each all-in decision and saves DIR/risk-*.png of its layers, the notices and a hand's insurance "
    "detail; ends once it has them all) [--dialog-shots DIR] (DIR/dialog-<name>.png of each dialog the first "
    "time it shows; playing, it stays to watch a sit-and-go after its result and confirms once it is over)\n"
    "       host: [--server HOST:PORT] [--game-type N] [--method N] [--invite-code TEXT] "
    "[--language CODE] [--just-view N] (1: enter a sit-and-go only to watch) [--view-openid TEXT] (the "
    "watched player) [--match-id N] (the tournament of --game-type 53) [--view-match-desk-id N] (its table "
    "to watch)\n"
    "       voice: [--voice-fixture] (records the fixture clip even with a microphone) [--voice-clip FILE] "
    "(the 16-bit WAV clip recorded where no microphone is) [--voice-upload-url URL] (uploads go there)\n";

// Reading starts at index 0, so args must not contain the program's name: it would be refused as
// an unknown flag.
eng::ErrorOr<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    const std::size_t argc = args.size();
    for (std::size_t i = 0; i < argc; ++i) {
        const std::string& a = args[i];
        std::string v;
        // Moves i onto the flag's value, so the loop's own ++i then steps past it and a value such
        // as "--headless" is not read as a flag. With no word left it returns false and leaves v
        // empty.
        auto value = [&]() {
            if (i + 1 >= argc) return false;
            v = args[++i];
            return true;
        };
        // a still refers to the flag after value() has moved i, so the message begins with the
        // flag and not its value.
        auto needs = [&](const char* what) { return eng::fail(a + " " + what); };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--unpaced") {
            o.unpaced = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--test-scene") {
            o.testScene = true;
        } else if (a == "--verbose") {
            // Shares its field with --log-level, so the later of the two on the command line wins.
            o.logLevel = Log::DEBUG;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad flag elsewhere still makes the whole call fail.
            o.help = true;
        } else if (a == "--frames") {
            // An empty value needs its own test: strtol would return 0 with *end at the
            // terminator, which passes the check below.
            if (!value() || v.empty()) return needs("takes a whole number");
            char* end = nullptr;
            o.frames = std::strtol(v.c_str(), &end, 10);
            // "10x" leaves end at the x and is refused. Negative counts are refused because -1
            // marks a count that was not given; 0 is accepted.
            if (*end || o.frames < 0) return needs("takes a whole number");
        } else if (a == "--size") {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // value() must run first, since it fills v. Exactly three conversions are wanted:
            // "750x1334" gives 3, "750x" gives 2, and "750x1334p" gives 4 through the extra
            // character.
            if (!value() || std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 16 || h < 16 || w > 8192 || h > 8192)
                return needs("takes WxH, e.g. 750x1334");
            o.width = w;
            o.height = h;
        } else if (a == "--log-level") {
            if (!value()) return needs("takes debug, info, warn or error");
            if (v == "debug") {
                o.logLevel = Log::DEBUG;
            } else if (v == "info") {
                o.logLevel = Log::INFO;
            } else if (v == "warn") {
                o.logLevel = Log::WARN;
            } else if (v == "error") {
                o.logLevel = Log::ERROR;
            } else {
                return needs("takes debug, info, warn or error");
            }
        } else if (a == "--open-panel") {
            const auto names = HeadlessPlayer::panelNames();
            if (!value() || std::find(names.begin(), names.end(), v) == names.end()) {
                std::string list;
                for (const auto& n : names) list += (list.empty() ? "" : " or ") + n;
                return needs(("takes " + list).c_str());
            }
            o.openPanel = v;
        } else if (a == "--screenshot-at") {
            // Checks for both words up front, so the two increments of i below stay in range.
            if (i + 2 >= argc) return needs("takes SECONDS FILE.png");
            const std::string& seconds = args[++i];
            char* end = nullptr;
            const double at = std::strtod(seconds.c_str(), &end);
            // strtod also accepts "inf" and "nan", and nan would pass the at < 0 test, hence
            // isfinite.
            if (seconds.empty() || *end || !std::isfinite(at) || at < 0) return needs("takes SECONDS FILE.png");
            // The flag may be repeated; entries keep the command line's order and are not sorted
            // by time.
            o.screenshotsAt.emplace_back(at, args[++i]);
        } else if (std::string* text = a == "--screenshot"      ? &o.screenshot
                                       : a == "--resources"     ? &o.resources
                                       : a == "--host-settings" ? &o.hostSettings
                                       : a == "--writable"      ? &o.writable
                                       : a == "--layout"        ? &o.layout
                                       : a == "--toast"         ? &o.toast
                                       : a == "--street-shots"  ? &o.streetShots
                                       : a == "--input"         ? &o.input
                                       : a == "--say"           ? &o.say
                                       : a == "--risk-shots"    ? &o.riskShots
                                       : a == "--dialog-shots"  ? &o.dialogShots
                                                                : nullptr) {
            // text points at the field inside o that the chain above picked, so a repeated flag
            // overwrites its earlier value.
            if (!value()) return needs("needs a value");
            *text = v;
        } else {
            return eng::fail("unknown flag " + a);
        }
    }
    // A headless run with nothing to wait for would never end: one that waits for a hand's result
    // gets three minutes; a scripted one ends when its script and pictures are done.
    const bool scripted = !o.input.empty() || !o.screenshotsAt.empty();
    // An explicit --frames is kept, and a scripted run stays at -1. Otherwise risk pictures come
    // first with 108000 frames, even beside street pictures, which alone get 10800; a run with
    // neither gets 60.
    if (o.headless && o.frames < 0 && !scripted)
        o.frames = !o.riskShots.empty() ? 1800 * 60 : o.streetShots.empty() ? 60 : 180 * 60;
    return o;
}

}  // namespace rarov::desktop
