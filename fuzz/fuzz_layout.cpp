// Layout files: compile and build a widget tree, then clone and draw it.
//
// Text is measured only when a font can be opened. By default none can, which keeps the run fast
// and steady; RAROV_FUZZ_FONTS=1 adds the system's DejaVu Sans so that text layout is fuzzed too
// (slower, and a file may then ask for text huge enough to hit the time or memory limit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "eng/NullRenderer.h"
#include "eng/SpriteFrameCache.h"
#include "eng/ui/LayoutReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = fuzz::setUpResources("layout");
    if (const char* fonts = std::getenv("RAROV_FUZZ_FONTS"); fonts && std::string_view(fonts) == "1") {
        fuzz::fs::create_directories(dir + "/fonts");
        fuzz::fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/fonts/DejaVuSans.ttf");
    }
    // Frames that "resType": "frame" widgets can name.
    if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.json")) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::NullRenderer renderer;
    eng::ui::LayoutReader reader;
    // The length's parity picks the mode, so both are covered and a crash replays as it was.
    reader.setStrict(size % 2 == 1);
    auto r = reader.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "ui/fuzz.json");
    if (!r && r.error().reason.empty()) __builtin_trap();  // a failed load must say why
    if (r && !r->root) __builtin_trap();                   // a load that succeeded has its tree
    if (r) {
        auto copy = r->root->clone();
        r->root->visit(renderer, eng::AffineTransform::identity(), eng::DrawInherit{});
        if (copy) copy->visit(renderer, eng::AffineTransform::identity(), eng::DrawInherit{});
    }
    // Every name looked up is remembered otherwise, and inputs are endless.
    eng::Director::getInstance()->getFileUtils()->purgeCachedEntries();
    return 0;
}
