// Particle files: parse one, then run the emitter for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "eng/NullRenderer.h"
#include "eng/ParticleSystem.h"
#include "eng/SpriteFrameCache.h"

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = fuzz::setUpResources("particles");
    if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.json")) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::NullRenderer renderer;
    auto loaded = eng::ParticleSystem::createWithJson(std::string(reinterpret_cast<const char*>(data), size), g_dir);
    if (!loaded) {
        if (loaded.error().reason.empty()) __builtin_trap();  // a refusal must say why
    } else if (auto p = *loaded; !p) {
        __builtin_trap();  // a success has its emitter
    } else if (p->getConfig().maxParticles <= 2000) {
        // The file bounds the work only through maxParticles; beyond this an input is merely slow.
        p->setSeed(1);
        for (float dt : {0.0f, 1.0f / 60, 1.0f / 60, 0.5f, 3.0f}) {
            p->update(dt);
            if (p->getParticleCount() > static_cast<size_t>(p->getConfig().maxParticles)) __builtin_trap();
            p->visit(renderer, eng::AffineTransform::identity(), eng::DrawInherit{});
        }
    }
    eng::Director::getInstance()->getFileUtils()->purgeCachedEntries();
    return 0;
}
