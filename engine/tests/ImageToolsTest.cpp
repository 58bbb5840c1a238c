// Masked pictures made on the CPU, and writing the screen or a texture as PNG or JPEG.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ImageTools.h"
#include "eng/Node.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;
namespace fs = std::filesystem;

namespace {

// Both colours are opaque and stand at least 200 apart in green and in blue, so a pixel taken from
// the wrong half fails even at the loosest JPEG tolerance of 16 used below.
constexpr Color4B kGreen{0, 200, 0, 255};
constexpr Color4B kBlue{0, 0, 220, 255};

// A disc of radius 9 centred in 20x20: opaque inside, clear outside.
Color4B discAlpha(int x, int y) {
    // Adding 0.5 measures from the middle of the pixel. Pixel (10, 0) is hypot(0.5, -9.5) = 9.51
    // from the centre and so clear, while (9, 10) is 0.71 away and opaque.
    bool inside = std::hypot(x + 0.5 - 10, y + 0.5 - 10) <= 9;
    return Color4B(255, 255, 255, inside ? 255 : 0);
}
// The same disc in white on opaque black.
Color4B discBrightness(int x, int y) {
    // The disc now lies in the colour channels and alpha is 255 everywhere, so a mask read by its
    // alpha alone would cut nothing away.
    uint8_t v = discAlpha(x, y).a;
    return Color4B(v, v, v, 255);
}

class ImageToolsTest : public test::FreshDirectorFixture {
protected:
    void SetUp() override {
        FreshDirectorFixture::SetUp();
        // With the temporary folder on the search path, the tests can name their pictures without
        // a folder, as in "head.png".
        dir->getFileUtils()->addSearchPath(files.root().string());
    }
    void writePng(const std::string& name, int w, int h, const PixelFn& fn) { files.writePng(name, w, h, fn); }
    // The file read back as RGBA32; null when it cannot be read.
    static SDL_Surface* readBack(const fs::path& path) {
        SDL_Surface* s = IMG_Load(path.string().c_str());
        if (!s) return nullptr;
        // One fixed pixel layout lets the same colour checks serve PNG and JPEG. The conversion
        // makes a second surface, so the loaded one is freed here and the caller must free the one
        // returned.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        return c;
    }
    // The first bytes of a file tell PNG from JPEG, whatever its name says.
    static std::string signature(const fs::path& path) {
        // Zero-filled, so a missing or shorter file leaves bytes that match neither signature and
        // the answer is "other".
        char b[4] = {};
        std::ifstream(path, std::ios::binary).read(b, 4);
        if (b[0] == '\x89' && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return "png";
        if (b[0] == '\xFF' && b[1] == '\xD8' && b[2] == '\xFF') return "jpeg";
        return "other";
    }

    test::TempDir files{"eng_imagetools_"};
};

// Both masks describe the same disc, one by alpha and one by brightness, and must give the same
// sprite. The picture is squeezed by 3 across and 2 down, which moves its seam from x = 30 to x =
// 10.
TEST_F(ImageToolsTest, CircleImageIsThePictureAtTheMaskSizeInsideTheMask) {
    // A 60x40 picture, green on its left half and blue on its right: stretched to 20x20.
    writePng("head.png", 60, 40, [](int x, int) { return x < 30 ? kGreen : kBlue; });
    writePng("mask_alpha.png", 20, 20, discAlpha);
    writePng("mask_light.png", 20, 20, discBrightness);

    for (const char* mask : {"mask_alpha.png", "mask_light.png"}) {
        SCOPED_TRACE(mask);
        auto sprite = createCircleImage(mask, "head.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
        const Texture& t = *sprite->getTexture();
        ASSERT_EQ(t.getPixelsWide(), 20);
        ASSERT_EQ(t.getPixelsHigh(), 20);
        // Besides the corners this takes (10, 0), the middle of the top edge, which is just
        // outside the disc: a mask ignored or stretched a little too far would show there.
        for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {10, 0}})
            EXPECT_EQ(t.getPixel(x, y).a, 0) << x << "," << y;
        // Tolerance 0 asks for the exact colour with full alpha: inside the disc neither the
        // scaling nor the mask may tint a pixel.
        EXPECT_TRUE(colorNear(t.getPixel(5, 10), kGreen, 0));
        EXPECT_TRUE(colorNear(t.getPixel(14, 10), kBlue, 0));
        // The seam between the halves lands in the middle of the result.
        EXPECT_TRUE(colorNear(t.getPixel(9, 10), kGreen, 0));
        EXPECT_TRUE(colorNear(t.getPixel(10, 10), kBlue, 0));
    }
}

TEST_F(ImageToolsTest, MaskAlphaMultipliesThePicturesOwn) {
    writePng("ghost.png", 10, 10, [](int, int) { return Color4B(255, 255, 255, 128); });
    // The mask is black throughout, so its brightness would give 0 everywhere. Only its alpha
    // explains the results: 128 * 255 / 255 = 128 on the left and 128 * 64 / 255 = 32.1, kept as
    // 32, on the right.
    writePng("half.png", 10, 10, [](int x, int) { return Color4B(0, 0, 0, x < 5 ? 255 : 64); });
    auto t = createMaskedTexture("half.png", "ghost.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixel(2, 2).a, 128);
    EXPECT_EQ(t->getPixel(7, 2).a, 32);
}

TEST_F(ImageToolsTest, CircleImageNeedsBothFiles) {
    writePng("head.png", 4, 4, [](int, int) { return kGreen; });
    writePng("mask.png", 4, 4, discAlpha);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the cases read it.
    std::ofstream(files.path("broken.png")) << "not a picture";
    struct Case {
        const char* mask;
        const char* picture;
    } cases[] = {
        {"absent.png", "head.png"}, {"mask.png", "absent.png"}, {"broken.png", "head.png"}, {"mask.png", "broken.png"}};
    for (const auto& c : cases) EXPECT_EQ(createCircleImage(c.mask, c.picture), nullptr) << c.mask << " " << c.picture;
    // The same two good files together do give a sprite, which shows that the nulls above come
    // from the one bad file in each pair.
    EXPECT_NE(createCircleImage("mask.png", "head.png"), nullptr);
}

TEST_F(ImageToolsTest, CaptureWritesTheScreenByTheFileEnding) {
    constexpr int kW = 64, kH = 48;
    Director* d = Director::getInstance();
    auto renderer = attachOffscreenRenderer(kW, kH);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    auto scene = Scene::create();
    // The left half red, so a picture turned or mirrored shows.
    scene->addChild(LayerColor::create(Color4B(220, 30, 30, 255), kW / 2.0f, kH));
    d->runWithScene(scene);
    // One frame has to be drawn before there is anything on the renderer to capture.
    d->drawScene();

    // The table covers an ending in capitals, a folder that does not exist yet and has to be made,
    // an ending for another format, and no ending at all.
    struct Case {
        const char* name;
        const char* format;  // null: not written
        int tolerance;       // JPEG is lossy
    } cases[] = {
        {"shot.png", "png", 0},        {"shot.jpg", "jpeg", 12}, {"SHOT2.JPEG", "jpeg", 12},
        {"deeper/shot.png", "png", 0}, {"shot.bmp", nullptr, 0}, {"shot", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = files.root() / c.name;
        const bool written = c.format != nullptr;
        EXPECT_EQ(captureScreen(*renderer, path.string()), written);
        // A refused name must leave no file behind, not even an empty one.
        EXPECT_EQ(fs::exists(path), written);
        if (!written) continue;
        EXPECT_EQ(signature(path), c.format);
        SDL_Surface* s = readBack(path);
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, kW);
        EXPECT_EQ(s->h, kH);
        // Both samples are 24 pixels from the seam at x = 32, out of reach of the smearing JPEG
        // causes at a hard edge. The right half has no layer over it and must come out opaque
        // black.
        EXPECT_TRUE(colorNear(surfacePixel(s, 8, 24), Color4B(220, 30, 30, 255), c.tolerance));
        EXPECT_TRUE(colorNear(surfacePixel(s, 56, 24), Color4B(0, 0, 0, 255), c.tolerance));
        SDL_FreeSurface(s);
    }
    // Nothing is left behind on the way to a JPEG.
    for (const auto& entry : fs::directory_iterator(files.root()))
        EXPECT_EQ(entry.path().string().find(".capture"), std::string::npos) << entry.path();
}

TEST_F(ImageToolsTest, SaveTextureWritesPngOrJpeg) {
    auto t = Texture::createFromSurface(makeSurface(16, 8, [](int x, int) { return x < 8 ? kGreen : kBlue; }));
    ASSERT_NE(t, nullptr);
    struct Case {
        const char* name;
        const char* format;  // null: not written
        int tolerance;
    } cases[] = {{"tex.png", "png", 0}, {"tex.jpg", "jpeg", 16}, {"tex.gif", nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = files.root() / c.name;
        EXPECT_EQ(saveTexture(*t, path.string()), c.format != nullptr);
        if (!c.format) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_EQ(signature(path), c.format);
        SDL_Surface* s = readBack(path);
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, 16);
        EXPECT_EQ(s->h, 8);
        // Columns 2 and 13 keep clear of the seam at x = 8, where JPEG mixes the two colours.
        EXPECT_TRUE(colorNear(surfacePixel(s, 2, 4), kGreen, c.tolerance));
        EXPECT_TRUE(colorNear(surfacePixel(s, 13, 4), kBlue, c.tolerance));
        SDL_FreeSurface(s);
    }
}

}  // namespace
