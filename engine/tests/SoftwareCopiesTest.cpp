// The software target's own upright copies (stretched, faded and tinted pictures) against SDL
// drawing the same copies: every pixel must be the same.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "../src/SoftwareBlit.h"
#include "eng/SdlRenderer.h"
#include "eng/Texture.h"

using namespace eng;

namespace {

std::shared_ptr<Texture> noiseTexture(std::mt19937& rng, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int i = 0; i < w * h; ++i) px[i] = rng();
    // Fully clear and fully opaque pixels are the common cases of real pictures.
    for (int i = 0; i < w * h; i += 3) px[i] = (i % 2) ? (px[i] | 0xff000000u) : (px[i] & 0x00ffffffu);
    return Texture::createFromSurface(s);
}

void fillNoise(SdlRenderer& r, std::mt19937 rng) {
    SDL_Renderer* sdl = r.getSdlRenderer();
    r.beginFrame(Color4B(0, 0, 0, 255));
    for (int i = 0; i < 40; ++i) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, rng() & 255, rng() & 255, rng() & 255, rng() & 255);
        SDL_Rect box{static_cast<int>(rng() % 300), static_cast<int>(rng() % 200), 10 + static_cast<int>(rng() % 100),
                     10 + static_cast<int>(rng() % 100)};
        SDL_RenderFillRect(sdl, &box);
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

// Two triangles over the rectangle, in the order the engine's sprites use.
void drawQuad(SdlRenderer& r, Texture* t, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, Color4B c) {
    const Vertex v[4] = {
        {{x0, y1}, c, {u0, v1}}, {{x0, y0}, c, {u0, v0}}, {{x1, y0}, c, {u1, v0}}, {{x1, y1}, c, {u1, v1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(t, v, 4, idx, 6);
}

// A stretched frame: nine quads over a grid of sixteen corners, in one mesh; `bent` moves one
// inner corner off the grid, so the four quads around it are no longer upright.
void drawFrame(SdlRenderer& r, Texture* t, float x, float y, float w, float h, Color4B c, bool bent) {
    const float xs[4] = {x, x + 5, x + w - 6, x + w}, ys[4] = {y, y + 4, y + h - 3, y + h};
    const float us[4] = {0, 0.25f, 0.75f, 1}, vs[4] = {0, 0.2f, 0.8f, 1};
    Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v[j * 4 + i] = {{xs[i], ys[j]}, c, {us[i], vs[j]}};
    if (bent) v[5].position.x += 2.5f;
    std::vector<int> idx;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i, b = a + 1, d = a + 4, e = a + 5;
            for (int k : {d, a, b, d, b, e}) idx.push_back(k);
        }
    r.drawTriangles(t, v, 16, idx.data(), static_cast<int>(idx.size()));
}

bool samePixels(SdlRenderer& a, SdlRenderer& b, std::string& where) {
    SDL_Surface* pa = a.captureSurface();
    SDL_Surface* pb = b.captureSurface();
    bool same = pa && pb && pa->w == pb->w && pa->h == pb->h;
    for (int y = 0; same && y < pa->h; ++y)
        for (int x = 0; same && x < pa->w; ++x) {
            const auto* qa = static_cast<const uint8_t*>(pa->pixels) + y * pa->pitch + x * 4;
            const auto* qb = static_cast<const uint8_t*>(pb->pixels) + y * pb->pitch + x * 4;
            if (std::memcmp(qa, qb, 4) != 0) {
                same = false;
                where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    if (pa) SDL_FreeSurface(pa);
    if (pb) SDL_FreeSurface(pb);
    return same;
}

}  // namespace

// The blend against SDL's own blit of the same pixels, over every alpha and a spread of
// modulations, widths that are not a multiple of four included.
TEST(SoftwareCopiesTest, TheModulatedBlendIsSdlsToTheBit) {
    std::mt19937 rng(7);
    const int w = 257, h = 256;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    auto* sp = static_cast<uint32_t*>(src->pixels);
    auto* tp = static_cast<uint32_t*>(target->pixels);
    const std::vector<softblit::Modulation> mods = {{255, 255, 255, 128}, {255, 255, 255, 1}, {200, 10, 255, 255},
                                                    {0, 0, 0, 255},       {37, 198, 76, 71},  {255, 255, 255, 254}};
    for (const auto& m : mods) {
        for (int i = 0; i < w * h; ++i) {
            sp[i] = (rng() & 0x00ffffffu) | (static_cast<uint32_t>(i % 256) << 24);
            tp[i] = rng();
        }
        std::vector<uint32_t> mine(tp, tp + w * h);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, m.r, m.g, m.b);
        SDL_SetTextureAlphaMod(t, m.a);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderFlush(r);
        SDL_DestroyTexture(t);
        softblit::blendModulated(sp, w, mine.data(), w, w, h, m);
        int differ = 0;
        for (int i = 0; i < w * h; ++i) differ += mine[i] != tp[i];
        EXPECT_EQ(differ, 0) << "modulation " << int(m.r) << " " << int(m.g) << " " << int(m.b) << " " << int(m.a);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(src);
    SDL_FreeSurface(target);
}

// Random upright copies, drawn by the target itself and by SDL: stretched or not, faded, tinted
// or plain, whole or cut by a clip, pictures at odd sizes with rectangles out of them; and
// stretched frames, one mesh of nine quads each, some of them bent out of upright.
TEST(SoftwareCopiesTest, UprightCopiesDrawWhatSdlDraws) {
    std::mt19937 rng(11);
    auto own = SdlRenderer::createOffscreen(400, 300);
    auto sdl = SdlRenderer::createOffscreen(400, 300);
    ASSERT_NE(own, nullptr) << SDL_GetError();
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    sdl->setOwnCopies(false);
    std::vector<std::shared_ptr<Texture>> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(noiseTexture(rng, 3 + static_cast<int>(rng() % 60), 3 + static_cast<int>(rng() % 50)));
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const uint32_t seed = rng();
        fillNoise(*own, std::mt19937(seed));
        fillNoise(*sdl, std::mt19937(seed));
        for (int i = 0; i < 25; ++i) {
            Texture* t = pictures[rng() % pictures.size()].get();
            const int tw = t->getPixelsWide(), th = t->getPixelsHigh();
            const int sx = static_cast<int>(rng() % tw), sy = static_cast<int>(rng() % th);
            const int sw = 1 + static_cast<int>(rng() % (tw - sx)), sh = 1 + static_cast<int>(rng() % (th - sy));
            const bool stretch = rng() % 2;
            const int dw = stretch ? 1 + static_cast<int>(rng() % 200) : sw;
            const int dh = stretch ? 1 + static_cast<int>(rng() % 150) : sh;
            // Whole and fractional corners, some off the target.
            const float frac = rng() % 2 ? static_cast<float>(rng() % 100) / 64.0f : 0.0f;
            const float x = static_cast<float>(static_cast<int>(rng() % 420) - 20) + frac;
            const float y = static_cast<float>(static_cast<int>(rng() % 320) - 20) + frac * 0.7f;
            const float grow = rng() % 3 ? 0.0f : 0.45f;
            Color4B c(255, 255, 255, 255);
            switch (rng() % 4) {
            case 0: break;
            case 1: c.a = static_cast<uint8_t>(rng() % 256); break;
            case 2: c = Color4B(rng() & 255, rng() & 255, rng() & 255, 255); break;
            default: c = Color4B(rng() & 255, rng() & 255, rng() & 255, rng() & 255);
            }
            // Texture coordinates as the engine makes them: pixels over the picture's size.
            const float u0 = static_cast<float>(sx) / tw, u1 = static_cast<float>(sx + sw) / tw;
            const float v0 = static_cast<float>(sy) / th, v1 = static_cast<float>(sy + sh) / th;
            const bool clip = rng() % 3 == 0;
            const Rect cut(static_cast<float>(rng() % 200), static_cast<float>(rng() % 150), 150, 120);
            for (SdlRenderer* r : {own.get(), sdl.get()}) {
                if (clip) r->pushClipRect(cut);
                drawQuad(*r, t, x, y, x + static_cast<float>(dw) + grow, y + static_cast<float>(dh) + grow, u0, v0, u1,
                         v1, c);
                if (clip) r->popClipRect();
            }
        }
        for (int i = 0; i < 4; ++i) {
            Texture* t = pictures[rng() % pictures.size()].get();
            const float x = static_cast<float>(rng() % 250), y = static_cast<float>(rng() % 150);
            const float w = 12 + static_cast<float>(rng() % 140), h = 8 + static_cast<float>(rng() % 140);
            const Color4B c(rng() & 255, rng() & 255, 255, rng() % 2 ? 255 : rng() & 255);
            const bool bent = rng() % 3 == 0;
            for (SdlRenderer* r : {own.get(), sdl.get()}) drawFrame(*r, t, x, y, w, h, c, bent);
        }
        own->endFrame();
        sdl->endFrame();
        std::string where;
        ASSERT_TRUE(samePixels(*own, *sdl, where)) << "first difference at " << where;
    }
    EXPECT_GT(own->getPreparedBytes(), 0u) << "no copy was drawn by the target itself";
    EXPECT_LE(own->getPreparedBytes(), SdlRenderer::kPreparedBudget);
}

// Translucent fills, whole and fractional, some cut by a clip or the target's edge, blended by
// the target itself and by SDL.
TEST(SoftwareCopiesTest, TranslucentFillsBlendWhatSdlBlends) {
    std::mt19937 rng(5);
    auto own = SdlRenderer::createOffscreen(300, 200);
    auto sdl = SdlRenderer::createOffscreen(300, 200);
    ASSERT_NE(own, nullptr) << SDL_GetError();
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    sdl->setOwnCopies(false);
    const uint32_t seed = rng();
    fillNoise(*own, std::mt19937(seed));
    fillNoise(*sdl, std::mt19937(seed));
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(rng() % 320) - 10 + static_cast<float>(rng() % 4) * 0.3f;
        const float y = static_cast<float>(rng() % 220) - 10 + static_cast<float>(rng() % 4) * 0.45f;
        // Thinner than a pixel too.
        const float w = static_cast<float>(rng() % 120) + 0.5f, h = static_cast<float>(rng() % 90) + 0.25f;
        const Color4B c(rng() & 255, rng() & 255, rng() & 255, rng() & 255);
        const Vertex v[4] = {{{x, y + h}, c, {}}, {{x, y}, c, {}}, {{x + w, y}, c, {}}, {{x + w, y + h}, c, {}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        const bool clip = rng() % 4 == 0;
        for (SdlRenderer* r : {own.get(), sdl.get()}) {
            if (clip) r->pushClipRect(Rect(40, 30, 150, 100));
            r->drawTriangles(nullptr, v, 4, idx, 6);
            if (clip) r->popClipRect();
        }
    }
    own->endFrame();
    sdl->endFrame();
    std::string where;
    EXPECT_TRUE(samePixels(*own, *sdl, where)) << "first difference at " << where;
}
