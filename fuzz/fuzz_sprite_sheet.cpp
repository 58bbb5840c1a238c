// Sprite sheets: read one, then use and drop its frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"

namespace {
std::string g_sheet;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The sheet "lives" at the root, so its pictures are named as pics/box.png.
    g_sheet = fuzz::setUpResources("sheet") + "/fuzz_sheet.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    auto added = cache->addSpriteFramesWithJson(std::string_view(reinterpret_cast<const char*>(data), size), g_sheet);
    // A failure says why, a success met no problem, and every problem says something.
    if (added.ok() != cache->getErrors().empty()) __builtin_trap();
    if (!added && added.error().reason.empty()) __builtin_trap();
    for (const auto& e : cache->getErrors()) {
        if (e.empty()) __builtin_trap();
    }
    // Frames must be usable as sprites whatever the sheet said.
    auto sprite = eng::createSpriteWithFrameName("box_0.png");
    (void)sprite;
    std::vector<std::shared_ptr<eng::SpriteFrame>> frames = cache->getSpriteFramesByPattern("box_%d.png", 0, 2);
    (void)frames;
    // Only this sheet added frames, so removing its frames must empty the cache.
    cache->removeSpriteFramesFromFile(g_sheet);
    if (cache->size() != 0) __builtin_trap();
    eng::Director::getInstance()->getFileUtils()->purgeCachedEntries();
    return 0;
}
