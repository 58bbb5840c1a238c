// One headless software frame at the design size: 300 sprites, 100 labels and a toast drawn into an
// offscreen surface. Label textures are made once and reused across frames. Then the same scene
// drawn as the paced loop draws it, redrawing only what changed: a clock label's text, one sprite
// moving, and the whole picture with the recording it is compared by.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/Scale9Sprite.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

#ifndef ENG_BENCH_RES_DIR
#define ENG_BENCH_RES_DIR "res"
#endif

namespace {

std::shared_ptr<eng::Texture> chipTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int dx = x - 32, dy = y - 32;
            bool inside = dx * dx + dy * dy < 30 * 30;
            px[y * (s->pitch / 4) + x] = inside ? SDL_MapRGBA(s->format, 200, 40, 40, 255) : 0;
        }
    return eng::Texture::createFromSurface(s);
}

struct Table {
    std::unique_ptr<eng::SdlRenderer> renderer;
    std::shared_ptr<eng::Label> clock;
    std::shared_ptr<eng::Sprite> chip;
    std::shared_ptr<eng::Node> toast;  // a stretched frame with a tinted text, fading
};

Table buildTable(bool rotated) {
    Table t;
    auto* director = eng::Director::getInstance();
    director->reset();
    director->getFileUtils()->setDefaultResourceRoot(ENG_BENCH_RES_DIR);
    t.renderer = eng::SdlRenderer::createOffscreen(750, 1334);
    auto* renderer = t.renderer.get();
    director->setFrameSize(renderer->getOutputSize());
    director->setDesignResolutionSize(eng::Director::kDesignSize, eng::ResolutionPolicy::FixedWidth);
    director->setRenderer(renderer);
    auto scene = eng::Scene::create();
    director->runWithScene(scene);
    scene->addChild(eng::LayerColor::create(eng::Color4B(20, 80, 50, 255)), -1);

    auto tex = chipTexture();
    for (int i = 0; i < 300; ++i) {
        auto s = eng::Sprite::createWithTexture(tex);
        s->setPosition(static_cast<float>(40 + (i % 15) * 46), static_cast<float>(60 + (i / 15) * 60));
        if (rotated) s->setRotation(static_cast<float>(i * 7 % 360));
        scene->addChild(s);
    }
    for (int i = 0; i < 100; ++i) {
        auto l = eng::Label::createWithTTF("Player " + std::to_string(i) + "  12.5K", "Arial", 22);
        l->setPosition(static_cast<float>(90 + (i % 5) * 140), static_cast<float>(100 + (i / 5) * 60));
        scene->addChild(l, 1);
    }
    t.clock = eng::Label::createWithTTF("01:59:35", "Arial", 22);
    t.clock->setPosition(600, 1300);
    scene->addChild(t.clock, 1);
    t.chip = eng::Sprite::createWithTexture(tex);
    t.chip->setPosition(375, 700);
    scene->addChild(t.chip, 2);
    auto toast = eng::Scale9Sprite::createWithTexture(tex, eng::Rect(20, 20, 24, 24));
    toast->setContentSize({476, 70});
    toast->setPosition(375, 720);
    toast->setCascadeOpacityEnabled(true);
    auto text = eng::Label::createWithTTF("Tap an empty seat to join the game.", "Arial", 28);
    text->setTextColor(eng::Color4B(180, 200, 220, 255));
    text->setPosition(238, 35);
    toast->addChild(text);
    scene->addChild(toast, 3);
    t.toast = toast;
    director->drawScene();  // uploads everything once
    return t;
}

void BM_SoftwareFrame(benchmark::State& state) {
    auto* director = eng::Director::getInstance();
    Table t = buildTable(state.range(0) != 0);
    for (auto _ : state) director->drawScene();
    state.counters["sprites"] = 300;
    state.counters["labels"] = 100;
    director->setRenderer(nullptr);
    director->reset();
}
BENCHMARK(BM_SoftwareFrame)->Arg(0)->Arg(1)->ArgName("rotated")->Unit(benchmark::kMillisecond);

// 0: the clock label's text changes; 1: a chip moves a few pixels; 2: the whole picture, drawn
// by drawScene() through its recording; 3: a toast (a stretched frame and a tinted text) fades;
// 4: the same fade with every copy left to SDL.
void BM_DamagedFrame(benchmark::State& state) {
    const int change = static_cast<int>(state.range(0));
    auto* director = eng::Director::getInstance();
    Table t = buildTable(false);
    director->setDrawOnlyOnChange(true);
    director->setDrawDamageOnly(true);
    t.renderer->setOwnCopies(change != 4);
    director->drawScene();
    long long pixels = 0, frames = 0;
    for (auto _ : state) {
        ++frames;
        if (change == 0) t.clock->setString(frames % 2 ? "01:59:36" : "01:59:35");
        if (change == 1) t.chip->setPosition(375.0f + static_cast<float>(frames % 40), 700);
        if (change >= 3) t.toast->setOpacity(static_cast<uint8_t>(255 - frames % 200));
        if (change == 2) {
            director->drawScene();
        } else {
            director->step(1.0f / 60);
        }
        pixels += director->getLastFrameDamage().pixels;
    }
    state.counters["pixels_per_frame"] = static_cast<double>(pixels) / static_cast<double>(std::max(frames, 1LL));
    director->setRenderer(nullptr);
    director->reset();
}
BENCHMARK(BM_DamagedFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->ArgName("change")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
