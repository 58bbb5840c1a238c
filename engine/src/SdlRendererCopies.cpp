// Upright copies and translucent fills on an ARGB software target. SDL draws a faded or tinted picture through its
// general per-pixel path, and a stretched one by stretching a copy of the picture's rectangle on
// every draw before blending it; both are several times slower than a plain copy. Here the
// stretched copy is kept from one frame to the next, and the modulated blend is done four pixels
// at a time with SDL's own arithmetic, so the pixels are the same as SDL's.
#include <SDL.h>

#include <cmath>
#include <functional>

#include "SoftwareBlit.h"
#include "eng/SdlRenderer.h"
#include "eng/Texture.h"

namespace eng {

namespace {

// A texture coordinate in whole texels as SDL takes it from a rectangle's corners: truncated.
int texel(float uv, int size) {
    const float t = uv * static_cast<float>(size);
    return t >= 0 && t <= static_cast<float>(size) ? static_cast<int>(t) : -1;
}

}  // namespace

SdlRenderer::PixelBox SdlRenderer::onSurface(PixelBox b) const {
    PixelBox in{0, 0, _surface->w, _surface->h};
    if (!_clips.empty()) in = _clips.back();
    return {std::max({b.x0, in.x0, 0}), std::max({b.y0, in.y0, 0}), std::min({b.x1, in.x1, _surface->w}),
            std::min({b.y1, in.y1, _surface->h})};
}

size_t SdlRenderer::PreparedHash::operator()(const PreparedKey& k) const {
    size_t h = std::hash<uint64_t>()(k.id) ^ (std::hash<uint64_t>()(k.version) << 1);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

void SdlRenderer::dropPrepared(std::unordered_map<PreparedKey, Prepared, PreparedHash>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    _preparedBytes -= it->second.pixels.size() * 4;
    _prepared.erase(it);
}

SdlRenderer::Prepared* SdlRenderer::prepare(Texture* texture, const PreparedKey& key) {
    auto found = _prepared.find(key);
    if (found != _prepared.end()) {
        found->second.lastUsedFrame = _frame;
        return &found->second;
    }
    const size_t bytes = static_cast<size_t>(key.dw) * static_cast<size_t>(key.dh) * 4;
    if (bytes > kPreparedBudget / 4) return nullptr;
    // Room is made from what this frame has not drawn, the longest unused first.
    while (_preparedBytes + bytes > kPreparedBudget) {
        auto oldest = _prepared.end();
        for (auto it = _prepared.begin(); it != _prepared.end(); ++it)
            if (it->second.lastUsedFrame < _frame &&
                (oldest == _prepared.end() || it->second.lastUsedFrame < oldest->second.lastUsedFrame))
                oldest = it;
        if (oldest == _prepared.end()) return nullptr;
        dropPrepared(oldest);
    }
    SDL_Surface* s = texture->getSurface();
    bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    std::vector<uint32_t> rect(static_cast<size_t>(key.sw) * static_cast<size_t>(key.sh));
    const auto* from = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(key.sy) * s->pitch +
                       static_cast<size_t>(key.sx) * 4;
    const int converted = SDL_ConvertPixels(key.sw, key.sh, SDL_PIXELFORMAT_RGBA32, from, s->pitch,
                                            SDL_PIXELFORMAT_ARGB8888, rect.data(), key.sw * 4);
    if (locked) SDL_UnlockSurface(s);
    if (converted != 0) return nullptr;

    Prepared p;
    if (key.sw == key.dw && key.sh == key.dh) {
        p.pixels = std::move(rect);
    } else {
        p.pixels.resize(bytes / 4);
        SDL_Surface* a =
            SDL_CreateRGBSurfaceWithFormatFrom(rect.data(), key.sw, key.sh, 32, key.sw * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), key.dw, key.dh, 32, key.dw * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        const bool stretched = a && b && SDL_SoftStretchLinear(a, nullptr, b, nullptr) == 0;
        if (a) SDL_FreeSurface(a);
        if (b) SDL_FreeSurface(b);
        if (!stretched) return nullptr;
    }
    p.owner = texture->weak_from_this();
    p.lastUsedFrame = _frame;
    _preparedBytes += p.pixels.size() * 4;
    return &_prepared.emplace(key, std::move(p)).first->second;
}

bool SdlRenderer::copyUpright(Texture* texture, const Vertex* v, const int* indices) {
    if (!_ownCopies || !_surface || _textureFormat != SDL_PIXELFORMAT_ARGB8888 || !texture || !indices) return false;
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    // Two triangles that share a diagonal cover the whole rectangle.
    int uses[4] = {0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) ++uses[indices[i]];
    if (indices[0] == indices[1] || indices[1] == indices[2] || indices[0] == indices[2] || indices[3] == indices[4] ||
        indices[4] == indices[5] || indices[3] == indices[5])
        return false;
    int shared[2], n = 0;
    for (int i = 0; i < 4; ++i) {
        if (uses[i] == 0 || uses[i] > 2) return false;
        if (uses[i] == 2) shared[n++] = i;
    }
    if (n != 2) return false;

    // SDL takes the corners' extremes as a rectangle and truncates its corner and size.
    const float fx0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    const float fx1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    const float fy0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    const float fy1 = std::max({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    if (!(fx0 >= 0 && fy0 >= 0 && fx1 < 1e7f && fy1 < 1e7f)) return false;
    const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
    const int x1 = x0 + static_cast<int>(fx1 - fx0), y1 = y0 + static_cast<int>(fy1 - fy0);
    if (x1 <= x0 || y1 <= y0) return false;
    const Vec2 a = v[shared[0]].position, b = v[shared[1]].position;
    if (a.x == b.x || a.y == b.y) return false;
    SDL_Surface* s = texture->getSurface();
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    // Each corner on the rectangle, the picture upright and unmirrored on it.
    float u0 = -1, u1 = -1, v0 = -1, v1 = -1;
    for (int i = 0; i < 4; ++i) {
        const float x = v[i].position.x, y = v[i].position.y;
        if ((x != fx0 && x != fx1) || (y != fy0 && y != fy1)) return false;
        float& u = x == fx0 ? u0 : u1;
        float& w = y == fy0 ? v0 : v1;
        if ((u >= 0 && u != v[i].uv.x) || (w >= 0 && w != v[i].uv.y)) return false;
        u = v[i].uv.x;
        w = v[i].uv.y;
    }
    PreparedKey key;
    key.sx = texel(u0, s->w);
    key.sy = texel(v0, s->h);
    const int sx1 = texel(u1, s->w), sy1 = texel(v1, s->h);
    if (key.sx < 0 || key.sy < 0 || sx1 <= key.sx || sy1 <= key.sy || sx1 > s->w || sy1 > s->h) return false;
    key.sw = sx1 - key.sx;
    key.sh = sy1 - key.sy;
    key.dw = x1 - x0;
    key.dh = y1 - y0;
    const softblit::Modulation mod{v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a};
    const bool stretched = key.sw != key.dw || key.sh != key.dh;
    // SDL copies an unmodulated picture at its own size as fast as it can be done.
    if (!stretched && mod.none()) return false;
    if (mod.a == 0) return true;

    const PixelBox box = onSurface({x0, y0, x1, y1});
    if (box.empty()) return true;
    // A clipped stretch samples the picture as the cut dictates, not as the kept copy does.
    if (stretched && (box.x0 != x0 || box.y0 != y0 || box.x1 != x1 || box.y1 != y1)) return false;

    key.id = texture->getId();
    key.version = texture->getVersion();
    Prepared* p = prepare(texture, key);
    if (!p) return false;
    if (mod.none()) {
        if (!p->texture) {
            p->texture =
                SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, key.dw, key.dh);
            if (!p->texture) return false;
            SDL_SetTextureBlendMode(p->texture, SDL_BLENDMODE_BLEND);
            SDL_UpdateTexture(p->texture, nullptr, p->pixels.data(), key.dw * 4);
        }
        SDL_Rect to{x0, y0, key.dw, key.dh};
        SDL_RenderCopy(_renderer, p->texture, nullptr, &to);
        return true;
    }
    // Whatever SDL still queues lies under this copy.
    SDL_RenderFlush(_renderer);
    const int pitch = _surface->pitch / 4;
    auto* target = static_cast<uint32_t*>(_surface->pixels) + static_cast<long>(box.y0) * pitch + box.x0;
    const uint32_t* from = p->pixels.data() + static_cast<long>(box.y0 - y0) * key.dw + (box.x0 - x0);
    softblit::blendModulated(from, key.dw, target, pitch, box.x1 - box.x0, box.y1 - box.y0, mod);
    return true;
}

bool SdlRenderer::blendFillHere(float x0, float y0, float x1, float y1, Color4B c) {
    if (!_ownCopies || !_surface || _textureFormat != SDL_PIXELFORMAT_ARGB8888) return false;
    if (!(x0 >= 0 && y0 >= 0 && x1 < 1e7f && y1 < 1e7f)) return false;
    // The rectangle as SDL takes it: its corner and size truncated, at least a pixel each way.
    const int left = static_cast<int>(x0), top = static_cast<int>(y0);
    PixelBox box{left, top, left + std::max(1, static_cast<int>(x1 - x0)),
                 top + std::max(1, static_cast<int>(y1 - y0))};
    box = onSurface(box);
    if (box.empty()) return true;
    SDL_RenderFlush(_renderer);
    const int pitch = _surface->pitch / 4;
    softblit::blendFill(static_cast<uint32_t*>(_surface->pixels) + static_cast<long>(box.y0) * pitch + box.x0, pitch,
                        box.x1 - box.x0, box.y1 - box.y0, {c.r, c.g, c.b, c.a});
    return true;
}

}  // namespace eng
