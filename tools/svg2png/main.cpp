// svg2png: rasterises SVG files into PNG files at their intrinsic size.
//
//   svg2png IN.svg OUT.png [IN2.svg OUT2.png ...]
//
// Each output's parent folder is created when missing. The exit status is
// non-zero if any pair failed; the remaining pairs are still converted.

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool convert(const char* in, const char* out) {
    SDL_Surface* surface = IMG_Load(in);
    if (!surface) {
        std::fprintf(stderr, "svg2png: cannot read %s: %s\n", in, IMG_GetError());
        return false;
    }
    bool ok = true;
    std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            std::fprintf(stderr, "svg2png: cannot create %s: %s\n", parent.string().c_str(), ec.message().c_str());
            ok = false;
        }
    }
    if (ok && IMG_SavePNG(surface, out) != 0) {
        std::fprintf(stderr, "svg2png: cannot write %s: %s\n", out, IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: svg2png IN.svg OUT.png [IN.svg OUT.png ...]\n");
        return 2;
    }
    // Loading and saving images needs no video subsystem. SVG needs no IMG_Init, and PNG
    // writing falls back to SDL_image's built-in encoder when libpng is not loaded, so the
    // result of IMG_Init is not fatal.
    IMG_Init(IMG_INIT_PNG);
    int failures = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!convert(argv[i], argv[i + 1])) ++failures;
    }
    IMG_Quit();
    return failures == 0 ? 0 : 1;
}
