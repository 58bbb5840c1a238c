// One headless software frame at the design size: 300 sprites and 100 labels drawn into an
// offscreen surface. Label textures are made once and reused across frames.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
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

void BM_SoftwareFrame(benchmark::State& state) {
    const bool rotated = state.range(0) != 0;
    auto* director = eng::Director::getInstance();
    director->reset();
    director->getFileUtils()->setDefaultResourceRoot(ENG_BENCH_RES_DIR);
    auto renderer = eng::SdlRenderer::createOffscreen(750, 1334);
    director->setFrameSize(renderer->getOutputSize());
    director->setDesignResolutionSize(eng::Director::kDesignSize, eng::ResolutionPolicy::FixedWidth);
    director->setRenderer(renderer.get());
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
    director->drawScene();  // uploads everything once

    for (auto _ : state) director->drawScene();
    state.counters["sprites"] = 300;
    state.counters["labels"] = 100;
    director->setRenderer(nullptr);
    director->reset();
}
BENCHMARK(BM_SoftwareFrame)->Arg(0)->Arg(1)->ArgName("rotated")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
