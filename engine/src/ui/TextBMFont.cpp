/*
 * Loads a bitmap font from a JSON file and lays text out as sprites cut from the font's picture.
 * BMFont::load finds the file and reuses a live font with the same full path or has parse read it;
 * failures come back as an error with a reason. TextBMFont holds one font and its text, and a
 * change to either ends in rebuild, which first walks the text to learn the size and then places
 * the sprites.
 */
#include "eng/ui/TextBMFont.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/TextInput.h"
#include "eng/Texture.h"

namespace eng::ui {

namespace {

float number(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    // A missing or non-numeric field counts as 0, so a glyph may leave out what it does not need.
    return it != j.end() && it->is_number() ? it->get<float>() : 0.0f;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ErrorOr<std::shared_ptr<BMFont>> BMFont::load(const std::string& file) {
    FileUtils* files = Director::getInstance()->getFileUtils();
    std::string fullPath = files->fullPathForFilename(file);
    if (fullPath.empty()) return fail(file + ": file not found");

    // Fonts are shared while anything uses them; a weak cache neither keeps them past their
    // use nor outlives a director reset with stale pictures.
    static std::unordered_map<std::string, std::weak_ptr<BMFont>> cache;
    if (auto it = cache.find(fullPath); it != cache.end()) {
        // An expired entry, or a font without its texture, falls through to a fresh load that
        // replaces the entry below.
        if (auto font = it->second.lock(); font && font->texture) return font;
    }

    auto text = files->getStringFromFile(fullPath);
    if (!text) return fail(fullPath + ": file unreadable");
    auto font = parse(*text, fullPath);
    if (!font) return fail(fullPath + ": " + font.error().reason);
    // Reached only after success, so a file that failed is tried again on the next call.
    cache[fullPath] = *font;
    return font;
}

ErrorOr<std::shared_ptr<BMFont>> BMFont::parse(std::string_view text, const std::string& fullPath) {
    // The last argument turns exceptions off; bad JSON comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    auto image = doc.find("image");
    if (image == doc.end() || !image->is_string()) return fail("\"image\" must be the name of a picture");
    auto glyphs = doc.find("glyphs");
    if (glyphs == doc.end() || !glyphs->is_object()) return fail("\"glyphs\" must be an object");

    std::string imageName = image->get<std::string>();
    std::string imagePath = FileUtils::isAbsolutePath(imageName) ? imageName : folderOf(fullPath) + imageName;
    auto font = std::make_shared<BMFont>();
    font->texture = Director::getInstance()->getTextureCache()->addImage(imagePath);
    if (!font->texture) return fail("cannot load picture " + imagePath);
    font->lineHeight = number(doc, "lineHeight");
    font->base = number(doc, "base");
    for (const auto& [key, g] : glyphs->items()) {
        if (key.empty() || !g.is_object()) continue;
        Utf8Char c = decodeUtf8(key, 0);
        if (!c.valid || c.length != key.size()) continue;  // one character per key
        BMFontGlyph glyph;
        glyph.rect = Rect(number(g, "x"), number(g, "y"), number(g, "w"), number(g, "h"));
        glyph.xoffset = number(g, "xoffset");
        glyph.yoffset = number(g, "yoffset");
        glyph.advance = number(g, "advance");
        font->glyphs[c.codePoint] = glyph;
    }
    return font;
}

std::shared_ptr<TextBMFont> TextBMFont::create() { return std::shared_ptr<TextBMFont>(new TextBMFont()); }

std::shared_ptr<TextBMFont> TextBMFont::create(const std::string& text, const std::string& fntFile) {
    auto t = create();
    // Set first, so that the rebuild inside setFntFile already draws the text; the second rebuild
    // is for a font that failed to load.
    t->_text = text;
    if (!t->setFntFile(fntFile)) t->rebuild();
    return t;
}

TextBMFont::TextBMFont() {
    setWidgetKind("LabelBMFont");
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

std::shared_ptr<Widget> TextBMFont::createCloneInstance() const { return create(); }

void TextBMFont::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextBMFont*>(model);
    if (!m) return;
    _text = m->_text;
    _fntFile = m->_fntFile;
    _font = m->_font;
    rebuild();
}

bool TextBMFont::setFntFile(const std::string& file) {
    auto font = BMFont::load(file);
    // A failed load leaves the old font, its name and the glyphs as they were.
    if (!font) return false;
    _fntFile = file;
    _font = std::move(font).value();
    rebuild();
    return true;
}

void TextBMFont::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void TextBMFont::rebuild() {
    removeAllProtectedChildren();
    _glyphCount = 0;
    if (!_font) {
        Widget::setContentSize(Size());
        return;
    }
    struct Placed {
        std::shared_ptr<Sprite> sprite;
        float x, topDown;  // left edge, and top edge measured down from the text's top
    };
    // Sprites wait here because y counts up from the bottom, and the height is unknown until the
    // last line has been counted.
    std::vector<Placed> placed;
    const float lineHeight = _font->lineHeight;
    int line = 0;
    float pen = 0, width = 0;
    for (size_t pos = 0; pos < _text.size();) {
        Utf8Char c = decodeUtf8(_text, pos);
        pos += c.length;
        if (c.codePoint == '\n') {
            // The last line has no break after it, so its width is counted after the loop.
            width = std::max(width, pen);
            pen = 0;
            ++line;
            continue;
        }
        auto it = c.valid ? _font->glyphs.find(c.codePoint) : _font->glyphs.end();
        if (it == _font->glyphs.end()) continue;
        const BMFontGlyph& g = it->second;
        // A glyph without an area, such as a space, makes no sprite but still moves the pen and
        // counts.
        if (g.rect.size.width > 0 && g.rect.size.height > 0) {
            if (auto sprite = Sprite::createWithTexture(_font->texture, g.rect)) {
                sprite->setAnchorPoint({0, 0});
                placed.push_back({sprite, pen + g.xoffset, static_cast<float>(line) * lineHeight + g.yoffset});
            }
        }
        pen += g.advance;
        ++_glyphCount;
    }
    width = std::max(width, pen);
    // Empty text is one line high, and a closing line break adds an empty line.
    const float height = static_cast<float>(line + 1) * lineHeight;
    Widget::setContentSize(Size(width, height));
    // Node space is y up: a glyph's bottom is the text's top minus its top edge and height.
    for (auto& p : placed) {
        // With two lines of 20, height is 40; a glyph 12 high on the second line with yoffset 3
        // has topDown 23, so its y is 40 - 23 - 12 = 5.
        p.sprite->setPosition(p.x, height - p.topDown - p.sprite->getContentSize().height);
        addProtectedChild(p.sprite);
    }
}

}  // namespace eng::ui
