// Bitmap-font files: parse one and check what came out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "eng/ui/TextBMFont.h"

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The font "lives" at the root, so its picture is named as pics/digits.png.
    g_file = fuzz::setUpResources("bmfont") + "/fuzz_font.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = eng::ui::BMFont::parse(std::string_view(reinterpret_cast<const char*>(data), size), g_file);
    if (!parsed && parsed.error().reason.empty()) __builtin_trap();  // a refusal must say why
    if (parsed) {
        const auto& font = *parsed;
        if (!font) __builtin_trap();
        if (!font->texture) __builtin_trap();  // a font always has its picture
        for (const auto& [codePoint, glyph] : font->glyphs) {
            // Keys are single UTF-8 characters: no surrogates, nothing past U+10FFFF.
            if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) __builtin_trap();
            (void)glyph;
        }
    }
    eng::Director::getInstance()->getFileUtils()->purgeCachedEntries();
    return 0;
}
