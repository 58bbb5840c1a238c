/*
 * Caches text shapes by key, with a list ordered from most to least recently used and a map of
 * iterators into it. A miss in get only measures the text; ensureRasterised makes the masks later
 * and adds their size to the byte total. That total counts just the shapes marked cached, and trim
 * drops the oldest until both limits hold.
 */
#include "eng/TextCache.h"

#include "TextShape.h"
#include "eng/FontRegistry.h"

namespace eng {

TextCache* TextCache::getInstance() {
    static TextCache instance;
    return &instance;
}

void TextCache::checkFonts() {
    // The keys hold font pointers: once the fonts are closed they may name other fonts.
    const uint64_t generation = FontRegistry::getInstance()->getGeneration();
    if (generation == _fontGeneration) return;
    clear();
    _fontGeneration = generation;
}

std::shared_ptr<TextShape> TextCache::find(const TextKey& key) {
    checkFonts();
    auto it = _byKey.find(key);
    if (it == _byKey.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so the map needs no change.
    _order.splice(_order.begin(), _order, it->second);
    return *it->second;
}

std::shared_ptr<TextShape> TextCache::insert(std::shared_ptr<TextShape> shape) {
    shape->fontGeneration = _fontGeneration;
    shape->cached = true;
    _bytes += shape->bytes();
    _order.push_front(shape);
    _byKey.emplace(shape->key, _order.begin());
    trim();
    // A shape too big for the limits may already have been trimmed, but the caller still gets it.
    return shape;
}

std::shared_ptr<TextShape> TextCache::get(const TextKey& key, TTF_Font* outlineFont) {
    if (!key.font) return nullptr;
    if (auto found = find(key)) return found;
    auto shape = std::make_shared<TextShape>();
    shape->key = key;
    shape->outlineFont = outlineFont;
    measureShape(*shape);
    return insert(std::move(shape));
}

bool TextCache::ensureRasterised(TextShape& shape) {
    // An empty body here means an earlier attempt failed; it is not tried again.
    if (shape.rasterised) return !shape.body.empty();
    const size_t before = shape.bytes();
    const bool ok = rasteriseShape(shape);
    ++_rasterCount;
    if (shape.cached) {
        _bytes += shape.bytes() - before;
        trim();
    }
    return ok;
}

void TextCache::trim() {
    while (!_order.empty() && (_byKey.size() > kMaxEntries || _bytes > kMaxBytes)) {
        std::shared_ptr<TextShape>& last = _order.back();
        _bytes -= last->bytes();
        last->cached = false;
        // Must precede pop_back, because last refers to the list's own element.
        _byKey.erase(last->key);
        _order.pop_back();
    }
}

void TextCache::clear() {
    for (auto& shape : _order) shape->cached = false;
    _byKey.clear();
    _order.clear();
    _bytes = 0;
}

}  // namespace eng
