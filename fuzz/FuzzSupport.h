// Shared set-up for the fuzz targets: a private resource folder with a few small pictures, a
// sheet and a bitmap font that inputs can name, made once per process and removed at exit.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace fuzz {

namespace fs = std::filesystem;

// Memory-backed when the machine has it, so per-input files cost no disk I/O.
inline fs::path scratchRoot() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path(ec);
}

// A fresh folder named after the target and the process, removed when the process exits
// normally (a crash leaves it for inspection). The first call names it.
inline const fs::path& workDir(const char* tag = "fuzz") {
    // Never destroyed, so the exit handler can still use it.
    static const fs::path* dir = [tag] {
        auto* d = new fs::path(scratchRoot() / ("rarov-" + std::string(tag) + "-" + std::to_string(::getpid())));
        std::error_code ec;
        fs::remove_all(*d, ec);
        fs::create_directories(*d);
        return d;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code e;
            fs::remove_all(*dir, e);
        });
        return true;
    }();
    (void)cleanup;
    return *dir;
}

inline void writeText(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline void writePng(const fs::path& p, int w, int h) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s || IMG_SavePNG(s, p.c_str()) != 0) {
        std::fprintf(stderr, "fuzz set-up: cannot write %s: %s\n", p.c_str(), SDL_GetError());
        std::abort();
    }
    SDL_FreeSurface(s);
}

// Makes the resource folder and points the director's files at it. Returns its path.
inline std::string setUpResources(const char* tag) {
    // Every rejected input would log a line otherwise, which slows fuzzing to a crawl.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    const fs::path& dir = workDir(tag);
    writePng(dir / "pics/box.png", 40, 30);
    writePng(dir / "pics/dot.png", 12, 12);
    writePng(dir / "pics/bar.png", 100, 10);
    writePng(dir / "pics/digits.png", 100, 20);
    writeText(dir / "sheet.json", R"({"image": "pics/box.png", "frames": {
        "box_0.png": {"x": 0, "y": 0, "w": 20, "h": 15}, "box_1.png": {"x": 20, "y": 15, "w": 20, "h": 15},
        "dot.png": {"file": "pics/dot.png"}}})");
    std::string glyphs;
    for (int i = 0; i < 10; ++i) {
        glyphs += (i ? ", " : "") + std::string("\"") + char('0' + i) + "\": {\"x\": " + std::to_string(i * 10) +
                  ", \"y\": 0, \"w\": 10, \"h\": 20, \"advance\": 11}";
    }
    writeText(dir / "font.json",
              R"({"image": "pics/digits.png", "lineHeight": 22, "base": 18, "glyphs": {)" + glyphs + "}}");
    eng::Director::getInstance()->getFileUtils()->setDefaultResourceRoot(dir.string());
    return dir.string();
}

}  // namespace fuzz
