/*
 * Builds a masked texture from two image files and saves textures or screen captures as PNG or
 * JPEG. Loading converts each file to four-byte RGBA, the layout the pixel helpers index directly,
 * and the mask then sets the output size while the picture is stretched over it. Both saving paths
 * choose the format from the file extension and meet in one writer, which creates the parent
 * folder first. Failures come back as null or false, with nothing logged here.
 */
#include "eng/ImageTools.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace eng {

namespace {

enum class ImageKind { Png, Jpeg, Unknown };

ImageKind kindOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes. "a.JPG" gives ".jpg" and counts as Jpeg.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png") return ImageKind::Png;
    if (ext == ".jpg" || ext == ".jpeg") return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

constexpr int kJpegQuality = 90;

bool makeParentFolder(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    // The error from creating the folders is ignored because this check decides: a folder that
    // already exists is a success, a plain file in its place is not.
    return std::filesystem::is_directory(parent, ec);
}

bool writeSurface(SDL_Surface* s, const std::string& path, ImageKind kind) {
    if (!s || kind == ImageKind::Unknown || !makeParentFolder(path)) return false;
    if (kind == ImageKind::Png) return IMG_SavePNG(s, path.c_str()) == 0;
    return IMG_SaveJPG(s, path.c_str(), kJpegQuality) == 0;
}

// The file as RGBA32, owned by the caller; null when missing or unreadable.
SDL_Surface* loadRgba(const std::string& name) {
    std::string full = Director::getInstance()->getFileUtils()->fullPathForFilename(name);
    if (full.empty()) return nullptr;
    SDL_Surface* s = IMG_Load(full.c_str());
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, so index 3 is alpha
    // everywhere.
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

// Frees its surface on every return path. Don't copy a holder: both copies would free the same
// surface.
struct SurfaceHolder {
    SDL_Surface* s;
    ~SurfaceHolder() {
        if (s) SDL_FreeSurface(s);
    }
};

const uint8_t* pixelAt(const SDL_Surface* s, int x, int y) {
    // Rows step by pitch, not w * 4, since a surface may pad its rows.
    return static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4;
}

// Bilinear sample at (fx, fy) in source pixels, centres at half steps; edges clamp.
void sampleBilinear(const SDL_Surface* s, float fx, float fy, float out[4]) {
    // Needs a surface at least 1x1, or the upper clamp bound falls below the lower one;
    // createMaskedTexture checks this first.
    fx = std::clamp(fx - 0.5f, 0.0f, static_cast<float>(s->w - 1));
    fy = std::clamp(fy - 0.5f, 0.0f, static_cast<float>(s->h - 1));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, s->w - 1), y1 = std::min(y0 + 1, s->h - 1);
    float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
    const uint8_t* p00 = pixelAt(s, x0, y0);
    const uint8_t* p10 = pixelAt(s, x1, y0);
    const uint8_t* p01 = pixelAt(s, x0, y1);
    const uint8_t* p11 = pixelAt(s, x1, y1);
    for (int i = 0; i < 4; ++i) {
        float top = p00[i] + (p10[i] - p00[i]) * ax;
        float bottom = p01[i] + (p11[i] - p01[i]) * ax;
        out[i] = top + (bottom - top) * ay;
    }
}

}  // namespace

std::shared_ptr<Texture> createMaskedTexture(const std::string& maskPath, const std::string& picturePath) {
    SurfaceHolder mask{loadRgba(maskPath)};
    SurfaceHolder pic{loadRgba(picturePath)};
    if (!mask.s || !pic.s || mask.s->w <= 0 || mask.s->h <= 0 || pic.s->w <= 0 || pic.s->h <= 0) return nullptr;
    const int w = mask.s->w, h = mask.s->h;

    // An opaque mask can only mean its shape is drawn in light and dark.
    bool maskHasAlpha = false;
    for (int y = 0; y < h && !maskHasAlpha; ++y)
        for (int x = 0; x < w && !maskHasAlpha; ++x) maskHasAlpha = pixelAt(mask.s, x, y)[3] != 255;

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    const float sx = static_cast<float>(pic.s->w) / static_cast<float>(w);
    const float sy = static_cast<float>(pic.s->h) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < w; ++x) {
            float c[4];
            // With a picture 100 wide and a mask 50 wide, sx is 2, so x = 0 samples at 1.0, an
            // even blend of picture columns 0 and 1.
            sampleBilinear(pic.s, (static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy, c);
            const uint8_t* m = pixelAt(mask.s, x, y);
            float cover = maskHasAlpha ? m[3] : (0.299f * m[0] + 0.587f * m[1] + 0.114f * m[2]);
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 255.0f)));
            // Only alpha is scaled by the mask; colour stays unmultiplied. Picture alpha 200 under
            // cover 128 gives 100.
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(c[3] * cover / 255.0f, 0.0f, 255.0f)));
        }
    }
    return Texture::createFromSurface(out);
}

std::shared_ptr<Sprite> createCircleImage(const std::string& maskPath, const std::string& picturePath) {
    return Sprite::createWithTexture(createMaskedTexture(maskPath, picturePath));
}

bool captureScreen(SdlRenderer& renderer, const std::string& path) {
    ImageKind kind = kindOf(path);
    // Checked before capturing, so an unusable path costs no screen read.
    if (kind == ImageKind::Unknown || !makeParentFolder(path)) return false;
    SurfaceHolder shot{renderer.captureSurface()};
    return shot.s && writeSurface(shot.s, path, kind);
}

bool saveTexture(const Texture& texture, const std::string& path) {
    // No SurfaceHolder here, unlike captureScreen: the surface is borrowed from the texture and
    // must not be freed.
    return writeSurface(texture.getSurface(), path, kindOf(path));
}

}  // namespace eng
