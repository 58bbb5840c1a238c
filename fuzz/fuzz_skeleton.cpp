// Skeleton files: parse one, then play each movement for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "eng/NullRenderer.h"
#include "eng/Skeleton.h"

namespace {
// Set once at start-up and passed to every parse as the folder of the input.
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = fuzz::setUpResources("skeleton");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::NullRenderer renderer;
    auto parsed = eng::SkeletonData::parse(std::string(reinterpret_cast<const char*>(data), size), g_dir);
    if (!parsed) {
        if (parsed.error().reason.empty()) __builtin_trap();  // a refusal must say why
    } else {
        // Held as const and shared with the armature, which only plays the data.
        std::shared_ptr<const eng::SkeletonData> skeleton = *parsed;
        if (!skeleton) __builtin_trap();  // a success has its data
        auto armature = eng::Armature::create(skeleton);
        const int movements = static_cast<int>(skeleton->getMovements().size());
        // The input decides how many movements there are, so the cap keeps the work for one input
        // bounded.
        for (int i = 0; i < movements && i < 8; ++i) {
            // The index is below the count, so a refusal to play is a bug.
            if (!armature->playByIndex(i)) __builtin_trap();
            // Two ordinary frames, then long jumps that can run past a movement's end.
            for (float dt : {1.0f / 60, 1.0f / 60, 0.25f, 2.0f}) armature->update(dt);
            armature->visit(renderer, eng::AffineTransform::identity(), eng::DrawInherit{});
        }
    }
    // Keeps file lookups of one input from piling up or affecting the next.
    eng::Director::getInstance()->getFileUtils()->purgeCachedEntries();
    return 0;
}
