// Building screens from layout files: a 200-widget table screen built from the reader's cache
// (the file is compiled once, pictures are in the texture cache), the same with the file read and
// compiled every time, and a clone of a 30-widget seat template.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/Widget.h"

#ifndef ENG_BENCH_RES_DIR
// Used when the build sets no folder; being relative, it depends on the directory the program is
// started from.
#define ENG_BENCH_RES_DIR "res"
#endif

namespace {

namespace fs = std::filesystem;
using eng::ui::LayoutReader;

// Serves twice: as the place under the temporary folder where the file is written, and as the name
// the reader looks up through the search path.
constexpr const char* kLayout = "ui/bench_table.ExportJson";

// Walks the whole tree. A node that is not a widget adds nothing itself, but its children are
// still counted.
int countWidgets(const eng::Node& n) {
    int count = dynamic_cast<const eng::ui::Widget*>(&n) ? 1 : 0;
    for (const auto& c : n.getChildren()) count += countWidgets(*c);
    return count;
}

// Writes a single-colour, fully opaque picture and creates its folder first if needed.
void writePng(const fs::path& file, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

std::string pos(int x, int y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; }

// A seat of 30 widgets: the seat panel, four parts and five card slots of five widgets each.
std::string seat(int i) {
    // Seats lie in rows of three: seat 4 gets column 1 and row 1, so its position is [260, 720].
    std::string s = R"({"kind": "Panel", "name": "seat_)" + std::to_string(i) +
                    R"(", "size": [220, 300], "position": )" + pos(20 + (i % 3) * 240, 300 + (i / 3) * 420) +
                    R"(, "children": [
      {"kind": "ImageView", "name": "img_bg", "image": "pics/seat.png", "scale9": true, "size": [220, 300],
       "position": [110, 150]},
      {"kind": "ImageView", "name": "img_head", "image": "pics/head.png", "position": [110, 220]},
      {"kind": "Label", "name": "lbl_name", "text": "Player )" +
                    std::to_string(i) + R"(", "font": "Arial",
       "fontSize": 22, "position": [110, 150]},
      {"kind": "Label", "name": "lbl_chips", "text": "12.5K", "fontSize": 20, "textColor": "#F5DE96",
       "position": [110, 120]})";
    // Each slot brings its own leading comma, because the four parts above come before it in the
    // same array. Slot 4 sits at x = 5 + 4 * 42 = 173.
    for (int c = 0; c < 5; ++c) {
        s += R"(,
      {"kind": "Panel", "name": "slot_)" +
             std::to_string(c) + R"(", "size": [40, 56], "position": )" + pos(5 + c * 42, 20) + R"(, "children": [
        {"kind": "ImageView", "name": "img_card", "image": "pics/card.png", "position": [20, 28]},
        {"kind": "ImageView", "name": "img_mark", "image": "pics/chip.png", "position": [30, 46], "visible": false},
        {"kind": "Label", "name": "lbl_rank", "text": "A", "fontSize": 16, "position": [10, 46]},
        {"kind": "Button", "name": "btn_pick", "normal": "pics/chip.png", "pressed": "pics/card.png",
         "position": [20, 10], "callbackName": "onPick"}]})";
    }
    return s + "]}";
}

// 200 widgets: the root, a top bar of 19 (itself, 6 buttons with titles, 6 icons, 6 labels) and
// six seats of 30.
std::string tableLayout() {
    std::string s = R"({"version": 1, "designSize": [750, 1334], "root": {"kind": "Panel", "name": "root",
      "size": [750, 1334], "backgroundColor": "#0C1C16", "children": [
      {"kind": "Panel", "name": "panel_top", "size": [750, 100], "position": [0, 1234], "children": [)";
    // The comma goes in front of every group but the first, since JSON allows none after the last
    // element. Each pass adds a button, an icon and a label, 18 widgets in all besides the bar
    // itself.
    for (int i = 0; i < 6; ++i) {
        std::string n = std::to_string(i);
        s +=
            (i ? ",\n" : "\n") + std::string(R"({"kind": "Button", "name": "btn_)") + n +
            R"(", "normal": "pics/button.png", "pressed": "pics/card.png", "text": "Menu", "fontSize": 20, "position": )" +
            pos(60 + i * 120, 50) + "}," + R"({"kind": "ImageView", "name": "icon_)" + n +
            R"(", "image": "pics/chip.png", "position": )" + pos(30 + i * 120, 80) + "}," +
            R"({"kind": "Label", "name": "lbl_)" + n + R"(", "text": "Info )" + n +
            R"(", "fontSize": 18, "position": )" + pos(60 + i * 120, 15) + "}";
    }
    s += "]}";
    for (int i = 0; i < 6; ++i) s += ",\n" + seat(i);
    return s + "]}}";
}

// A fresh engine with the layout and its pictures in a temporary folder on the search paths.
class Fixture {
public:
    // Engine and reader are reset first, so nothing from an earlier benchmark is carried over, and
    // the file utilities are set up only after that. The process id in the folder name keeps two
    // runs at the same time apart, and removing the folder clears what an earlier process with the
    // same id left.
    Fixture() {
        auto* director = eng::Director::getInstance();
        director->reset();
        LayoutReader::getInstance()->reset();
        director->getFileUtils()->setDefaultResourceRoot(ENG_BENCH_RES_DIR);
        _dir = fs::temp_directory_path() / ("eng_layout_bench_" + std::to_string(getpid()));
        fs::remove_all(_dir);
        writePng(_dir / "pics/seat.png", 60, 60, 40, 60, 50);
        writePng(_dir / "pics/head.png", 80, 80, 200, 200, 200);
        writePng(_dir / "pics/card.png", 36, 50, 250, 250, 250);
        writePng(_dir / "pics/chip.png", 16, 16, 200, 40, 40);
        writePng(_dir / "pics/button.png", 100, 44, 40, 90, 200);
        fs::create_directories(_dir / "ui");
        std::ofstream(_dir / kLayout) << tableLayout();
        director->getFileUtils()->addSearchPath(_dir.string());
    }
    // The engine is reset before the files go. The error code keeps a failed removal from throwing
    // out of the destructor.
    ~Fixture() {
        LayoutReader::getInstance()->reset();
        eng::Director::getInstance()->reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    // Loads once (compiling the file and filling the texture cache); null on failure.
    std::shared_ptr<eng::ui::Widget> warm(benchmark::State& state) {
        auto r = LayoutReader::getInstance()->load(kLayout);
        // A warning counts as failure too, so a screen that loaded with complaints is never
        // measured.
        if (!r || !r->warnings.empty()) {
            state.SkipWithError((!r ? r.error().reason : r->warnings.front()).c_str());
            return nullptr;
        }
        return r->root;
    }

private:
    fs::path _dir;
};

// The fixture is declared before the widgets, so they are released before its destructor resets
// the engine. Its set-up and the first load lie outside the timed loop.
void BM_BuildFromCache(benchmark::State& state) {
    Fixture fixture;
    auto first = fixture.warm(state);
    if (!first) return;
    for (auto _ : state) {
        // The result goes out of scope at the end of each pass, so letting go of the screen is
        // part of the measured time.
        auto r = LayoutReader::getInstance()->load(kLayout);
        benchmark::DoNotOptimize(r->root.get());
    }
    // Reported so that a changed layout shows up next to the timing; the layout text describes 200
    // widgets.
    state.counters["widgets"] = countWidgets(*first);
}
BENCHMARK(BM_BuildFromCache)->Unit(benchmark::kMillisecond);

// For comparison: the first load of a screen, reading and compiling the file as well.
void BM_ReadCompileAndBuild(benchmark::State& state) {
    Fixture fixture;
    auto first = fixture.warm(state);
    if (!first) return;
    for (auto _ : state) {
        // Emptying the reader's cache before each load forces the file to be read and compiled
        // again. The purge itself is timed as well.
        LayoutReader::getInstance()->purge();
        auto r = LayoutReader::getInstance()->load(kLayout);
        benchmark::DoNotOptimize(r->root.get());
    }
    state.counters["widgets"] = countWidgets(*first);
}
BENCHMARK(BM_ReadCompileAndBuild)->Unit(benchmark::kMillisecond);

void BM_CloneSeat(benchmark::State& state) {
    Fixture fixture;
    auto root = fixture.warm(state);
    if (!root) return;
    // The seat is taken from the loaded screen, so the clone copies a finished widget tree and no
    // layout is loaded in the loop. This local hides the seat() function above.
    auto seat = eng::ui::findWidget(root, "seat_0");
    if (!seat) {
        state.SkipWithError("no seat_0");
        return;
    }
    for (auto _ : state) {
        auto copy = seat->clone();
        benchmark::DoNotOptimize(copy.get());
    }
    // Counts the template rather than the screen, which by the layout text gives 30.
    state.counters["widgets"] = countWidgets(*seat);
}
// Reported in microseconds, unlike the two whole-screen runs above, which use milliseconds.
BENCHMARK(BM_CloneSeat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
