/*
 * Holds pictures in memory as RGBA32 surfaces and caches those loaded from files. A texture takes
 * over the surface it is given, keeps one id for life and raises its version with each new
 * surface, so a holder can tell new pixels from old. The cache keys textures by resolved path and
 * shares ownership with their users, so dropping an entry does not end a texture that is still
 * held elsewhere.
 */
#include "eng/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "eng/FileUtils.h"
#include "eng/Redraw.h"

namespace eng {

namespace {
uint64_t g_nextTextureId = 1;

// Takes over `s`: it is handed back as it is, or freed after the conversion, even if that fails
// and gives null. Callers may use only the result.
SDL_Surface* toRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}
}  // namespace

std::shared_ptr<Texture> Texture::createFromSurface(SDL_Surface* surface) {
    surface = toRgba(surface);
    if (!surface) return nullptr;
    auto t = std::shared_ptr<Texture>(new Texture());
    t->_surface = surface;
    t->_id = g_nextTextureId++;
    t->_version = 1;
    return t;
}

std::shared_ptr<Texture> Texture::createFromFile(const std::string& fullPath) {
    SDL_Surface* s = IMG_Load(fullPath.c_str());
    if (!s) return nullptr;
    auto t = createFromSurface(s);
    if (t) t->_path = fullPath;
    return t;
}

Texture::~Texture() {
    if (_surface) SDL_FreeSurface(_surface);
}

int Texture::getPixelsWide() const { return _surface ? _surface->w : 0; }
int Texture::getPixelsHigh() const { return _surface ? _surface->h : 0; }

// A null or unconvertible surface leaves the old picture and its version in place.
void Texture::setSurface(SDL_Surface* surface) {
    surface = toRgba(surface);
    if (!surface) return;
    if (_surface) SDL_FreeSurface(_surface);
    _surface = surface;
    ++_version;
    // Whatever draws this texture now shows other pixels.
    Redraw::mark();
}

Color4B Texture::getPixel(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return Color4B(0, 0, 0, 0);
    // Rows may be padded, so they are stepped by pitch, not by width times 4: with a pitch of 16,
    // pixel (1, 2) starts at byte 2 * 16 + 4 = 36.
    const auto* row = static_cast<const uint8_t*>(_surface->pixels) + static_cast<size_t>(y) * _surface->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& name) {
    // A picture already loaded by its full path needs no look at the disk.
    if (FileUtils::isAbsolutePath(name))
        if (auto it = _byPath.find(name); it != _byPath.end()) return it->second;
    std::string full = _files ? _files->fullPathForFilename(name) : name;
    if (full.empty()) return nullptr;
    auto it = _byPath.find(full);
    if (it != _byPath.end()) return it->second;
    auto t = Texture::createFromFile(full);
    // A failed load is not remembered, so the next request tries the disk again.
    if (t) _byPath.emplace(full, t);
    return t;
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& name) const {
    std::string full = _files ? _files->fullPathForFilename(name) : name;
    auto it = _byPath.find(full);
    return it == _byPath.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _byPath.begin(); it != _byPath.end();) {
        // A count of one means that only the cache still holds the texture.
        if (it->second.use_count() == 1) {
            it = _byPath.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    std::string full = _files ? _files->fullPathForFilename(name) : name;
    _byPath.erase(full);
}

void TextureCache::removeAllTextures() { _byPath.clear(); }

}  // namespace eng
