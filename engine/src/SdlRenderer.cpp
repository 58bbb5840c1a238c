/*
 * Draws coloured and textured triangles through SDL's 2D renderer, into a window or into a surface
 * in memory. A frame starts with beginFrame, or with beginFrameOverLast to paint on top of the
 * previous one, and ends with endFrame, which also drops idle textures. In a window the frame is
 * normally built in a target texture and copied to the screen at the end, so it can be added to or
 * read back later. SDL copies of textures are made on first draw and refreshed when the texture's
 * version changes. Clip boxes live on a stack in whole pixels, each already cut to the one below
 * it.
 */
#include "eng/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "eng/Texture.h"

namespace eng {

namespace {

// Vertex must be readable by SDL_RenderGeometryRaw as is: its colour has SDL_Color's layout.
static_assert(sizeof(Color4B) == sizeof(SDL_Color));
// drawTriangles casts the address of a vertex colour to SDL_Color, so a change of size or channel
// order has to stop the build here.
static_assert(offsetof(Color4B, r) == 0 && offsetof(Color4B, a) == 3);

// Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0. Two rectangles sharing an
// edge therefore round it to the same pixel, leaving no gap or overlap.
int roundPixel(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Counted in pixels of four bytes, so at most 256 KiB of conversion buffer stays allocated between
// uploads.
constexpr size_t kKeptScratchPixels = 256 * 256;

// True when the triangle maps the texture's u axis onto screen y and v onto x, as a quarter turn
// does.
bool swapsAxes(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Solves the 2x2 system that takes uv edges to position edges. With uv edges (1,0) and (0,1)
    // and position edges (0,10) and (-10,0), dxdu and dydv are 0, dxdv is -10 and dydu is 10: a
    // quarter turn.
    Vec2 e1 = b.position - a.position, e2 = c.position - a.position;
    Vec2 f1 = b.uv - a.uv, f2 = c.uv - a.uv;
    float det = f1.x * f2.y - f2.x * f1.y;
    // Corners whose uvs lie on one point or line define no mapping, and dividing by their
    // determinant would give infinities or NaN.
    if (std::fabs(det) < 1e-12f) return false;
    float dxdu = (e1.x * f2.y - e2.x * f1.y) / det;
    float dxdv = (e2.x * f1.x - e1.x * f2.x) / det;
    float dydu = (e1.y * f2.y - e2.y * f1.y) / det;
    float dydv = (e2.y * f1.x - e1.y * f2.x) / det;
    // The limit is relative, so the answer does not depend on the size of the triangle. A 45
    // degree turn has both sums equal and is not counted.
    return std::fabs(dxdu) + std::fabs(dydv) < 1e-3f * (std::fabs(dxdv) + std::fabs(dydu));
}

}  // namespace

// Tries an accelerated renderer with vsync, then a software one. The window stays the caller's:
// the destructor releases the renderer but not the window.
std::unique_ptr<SdlRenderer> SdlRenderer::createWindowRenderer(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return nullptr;
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    // Stored before init runs, so that when init fails the destructor of the returned object
    // releases the renderer.
    out->_renderer = r;
    out->_useFrameTarget = SDL_RenderTargetSupported(r) == SDL_TRUE;
    if (!out->init()) return nullptr;
    return out;
}

// Renders into a surface this object owns, with no window involved. Both pointers are stored as
// soon as they exist, so each early return after that frees them through the destructor.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, Layout layout) {
    if (width <= 0 || height <= 0) return nullptr;
    // Surface and textures share a format, so SDL's same-format blitters take every copy.
    const uint32_t format = layout == Layout::Argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!s) return nullptr;
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->_surface = s;
    out->_textureFormat = format;
    out->_renderer = SDL_CreateSoftwareRenderer(s);
    if (!out->_renderer || !out->init()) return nullptr;
    return out;
}

bool SdlRenderer::init() {
    // Zero means createOffscreen chose no format, which is the window case.
    if (_textureFormat == 0) _textureFormat = SDL_PIXELFORMAT_RGBA32;
    SDL_RendererInfo info;
    // Decides whether drawTriangles reshapes its triangles for the software renderer. If the query
    // fails, the renderer is treated as not being software.
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND) != 0) return false;
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    return true;
}

// The order matters: SDL_DestroyRenderer frees the textures that belong to it, so they go first,
// and the software renderer draws into the surface, so the surface goes last.
SdlRenderer::~SdlRenderer() {
    for (auto& [id, t] : _textures) SDL_DestroyTexture(t.texture);
    _textures.clear();
    for (auto& [key, p] : _prepared)
        if (p.texture) SDL_DestroyTexture(p.texture);
    if (_frameTarget) SDL_DestroyTexture(_frameTarget);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

Size SdlRenderer::getOutputSize() const {
    if (_surface) return Size(static_cast<float>(_surface->w), static_cast<float>(_surface->h));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

// Keeps the texture while the size matches. Otherwise the old one is destroyed with its picture,
// and the new one holds nothing usable until something is drawn over all of it.
bool SdlRenderer::ensureFrameTarget(int w, int h) {
    if (_frameTarget && _frameW == w && _frameH == h) return true;
    if (_frameTarget) SDL_DestroyTexture(_frameTarget);
    _frameTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!_frameTarget) return false;
    // Copied 1:1 onto an opaque screen: its alpha must not blend.
    SDL_SetTextureBlendMode(_frameTarget, SDL_BLENDMODE_NONE);
    _frameW = w;
    _frameH = h;
    return true;
}

// Points SDL at the frame texture. On failure it clears _useFrameTarget, the flag that endFrame,
// readPixels and lastFrameSize also test, so they all agree that the frame is on the screen
// itself.
bool SdlRenderer::targetFrame() {
    if (!_surface && _useFrameTarget) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        // Follows the window's size; without a frame texture, frames go straight to the screen.
        if (w <= 0 || h <= 0 || !ensureFrameTarget(w, h) || SDL_SetRenderTarget(_renderer, _frameTarget) != 0) {
            _useFrameTarget = false;
            return false;
        }
    }
    return true;
}

// Ask this before beginFrameOverLast. After a present the screen's own buffer cannot be relied on,
// and a changed window size makes targetFrame replace the texture, so only a surface or a frame
// texture of the current size counts.
bool SdlRenderer::keepsLastFrame() const {
    if (_surface) return true;
    if (!_useFrameTarget || !_frameTarget) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w == _frameW && h == _frameH;
}

// Starts a frame without clearing it; apart from that it sets up the same state as beginFrame. The
// target is chosen first because the clip has to be reset on the target that will be drawn to.
void SdlRenderer::beginFrameOverLast() {
    targetFrame();
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// Overwrites the current clip area, or the whole target without a clip. Blending is off meanwhile,
// so a translucent colour replaces the pixels, alpha included, instead of mixing with them.
void SdlRenderer::clearClip(Color4B color) {
    // For an empty clip applyClip leaves SDL's earlier clip in place, so drawing has to be skipped
    // here.
    if (!_clips.empty() && _clips.back().empty()) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    if (_clips.empty()) {
        SDL_RenderFillRect(_renderer, nullptr);
    } else {
        const PixelBox& b = _clips.back();
        // Boxes exclude their far edge: x0 = 10 and x1 = 14 cover four pixels, 10 to 13.
        SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        SDL_RenderFillRect(_renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::beginFrame(Color4B clear) {
    targetFrame();
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::endFrame() {
    // Counted up before pruning, so a texture drawn in this very frame has an age of 1 when
    // pruneTextures looks at it.
    ++_frame;
    pruneTextures();
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (_surface) {
        // Readers of the surface must see the whole frame.
        SDL_RenderFlush(_renderer);
        return;
    }
    if (_useFrameTarget && _frameTarget) {
        // The frame texture cannot be copied while it is still the target, and the present shows
        // the window's buffer. The next frame's targetFrame selects the texture again.
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frameTarget, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
}

// Returns the up-to-date SDL copy, or null when there is no surface or SDL cannot create the
// texture. The pointer belongs to the cache and should not be held past endFrame, which may
// destroy it.
SDL_Texture* SdlRenderer::gpuTexture(Texture* texture) {
    SDL_Surface* s = texture->getSurface();
    if (!s || s->w <= 0 || s->h <= 0) return nullptr;
    GpuTexture& e = _textures[texture->getId()];
    e.lastUsedFrame = _frame;
    // Covers a new entry and an id whose former owner has died. A texture not held by a shared_ptr
    // leaves this expired, so pruneTextures drops its copy at the end of the frame.
    if (e.owner.expired()) e.owner = texture->weak_from_this();
    if (e.texture && e.version == texture->getVersion()) return e.texture;

    // An SDL texture has a fixed size. New pixels of the same size are uploaded into the existing
    // one.
    if (e.texture && (e.width != s->w || e.height != s->h)) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
    if (!e.texture) {
        e.texture = SDL_CreateTexture(_renderer, _textureFormat, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        if (!e.texture) {
            // Removing the entry means no null texture stays in the map. The reference e is dead
            // from here on.
            _textures.erase(texture->getId());
            return nullptr;
        }
        e.width = s->w;
        e.height = s->h;
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    }
    // Remembers whether the lock was really taken, so that only a successful lock is undone below.
    bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    if (_textureFormat == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(e.texture, nullptr, s->pixels, s->pitch);
    } else {
        // The converted rows are packed at width times four bytes, while the surface's own pitch
        // may be wider; hence the two different pitches in the call below.
        _convertScratch.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        const int pitch = s->w * 4;
        if (SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch, _textureFormat,
                              _convertScratch.data(), pitch) == 0)
            SDL_UpdateTexture(e.texture, nullptr, _convertScratch.data(), pitch);
        // Labels come back often and small; a whole-screen picture's room is not kept.
        if (_convertScratch.size() > kKeptScratchPixels) std::vector<uint32_t>().swap(_convertScratch);
    }
    if (locked) SDL_UnlockSurface(s);
    e.version = texture->getVersion();
    return e.texture;
}

// Resets the idle count of an existing copy without drawing it. It neither creates a copy nor
// refreshes an outdated one.
void SdlRenderer::keepTexture(Texture* texture) {
    if (!texture) return;
    auto it = _textures.find(texture->getId());
    if (it != _textures.end()) it->second.lastUsedFrame = _frame;
}

bool SdlRenderer::surfaceBox(const Rect& pixels, PixelBox& box) const {
    if (!_surface) return false;
    box = {roundPixel(pixels.getMinX()), roundPixel(pixels.getMinY()), roundPixel(pixels.getMaxX()),
           roundPixel(pixels.getMaxY())};
    return !box.empty() && box.x0 >= 0 && box.y0 >= 0 && box.x1 <= _surface->w && box.y1 <= _surface->h;
}

// Copies a piece of the surface into a numbered slot, 0 to 64, replacing what was there. Rows are
// packed without the surface's padding: for a box 8 wide starting at y = 10, row 12 begins at
// entry 16.
bool SdlRenderer::keepPixels(int slot, const Rect& pixels) {
    PixelBox box;
    if (slot < 0 || slot > 64 || !surfaceBox(pixels, box)) return false;
    // What SDL still queues must be in the surface first.
    SDL_RenderFlush(_renderer);
    if (_kept.size() <= static_cast<size_t>(slot)) _kept.resize(static_cast<size_t>(slot) + 1);
    KeptPixels& k = _kept[static_cast<size_t>(slot)];
    const size_t w = static_cast<size_t>(box.x1 - box.x0);
    k.box = box;
    k.pixels.resize(w * static_cast<size_t>(box.y1 - box.y0));
    for (int y = box.y0; y < box.y1; ++y)
        std::memcpy(&k.pixels[w * static_cast<size_t>(y - box.y0)],
                    static_cast<const uint8_t*>(_surface->pixels) + static_cast<size_t>(y) * _surface->pitch +
                        static_cast<size_t>(box.x0) * 4,
                    w * 4);
    return true;
}

bool SdlRenderer::putBackPixels(int slot, const Rect& pixels) {
    PixelBox box;
    if (slot < 0 || static_cast<size_t>(slot) >= _kept.size() || !surfaceBox(pixels, box)) return false;
    const KeptPixels& k = _kept[static_cast<size_t>(slot)];
    // The stored rows fit only the box they came from, so a rectangle that rounds to another
    // position or size is refused and the surface stays as it was.
    if (k.box.x0 != box.x0 || k.box.y0 != box.y0 || k.box.x1 != box.x1 || k.box.y1 != box.y1) return false;
    // Drawing still queued would otherwise run later and paint over the restored pixels.
    SDL_RenderFlush(_renderer);
    const size_t w = static_cast<size_t>(box.x1 - box.x0);
    for (int y = box.y0; y < box.y1; ++y)
        std::memcpy(static_cast<uint8_t*>(_surface->pixels) + static_cast<size_t>(y) * _surface->pitch +
                        static_cast<size_t>(box.x0) * 4,
                    &k.pixels[w * static_cast<size_t>(y - box.y0)], w * 4);
    return true;
}

void SdlRenderer::pruneTextures() {
    // A copy goes at once when its texture has died, and after a long idle spell otherwise (it
    // is uploaded again if the texture comes back).
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.owner.expired() || _frame - it->second.lastUsedFrame > kTextureIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _prepared.begin(); it != _prepared.end();) {
        // The successor is fetched first, so the loop does not touch the current iterator after
        // dropPrepared has been given it.
        auto next = std::next(it);
        if (it->second.owner.expired() || _frame - it->second.lastUsedFrame > kTextureIdleFrames) dropPrepared(it);
        it = next;
    }
}

// Handles four corners of one colour that run around an upright rectangle, starting along either
// axis: (0,0), (10,0), (10,5), (0,5) passes, and so does the reverse way round. Returns false
// without drawing for other shapes.
bool SdlRenderer::fillAsRect(const Vertex* v) {
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    bool upright = (same(v[0].position.x, v[3].position.x) && same(v[1].position.x, v[2].position.x) &&
                    same(v[0].position.y, v[1].position.y) && same(v[2].position.y, v[3].position.y)) ||
                   (same(v[0].position.y, v[3].position.y) && same(v[1].position.y, v[2].position.y) &&
                    same(v[0].position.x, v[1].position.x) && same(v[2].position.x, v[3].position.x));
    if (!upright) return false;
    // The first corner may be any of the four, so the extremes are taken to keep width and height
    // from going negative.
    float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    float x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    float y0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    float y1 = std::max({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    const Color4B& c = v[0].color;
    if (c.a > 0 && c.a < 255 && blendFillHere(x0, y0, x1, y1, c)) return true;
    // Opaque fills need no blending, which lets the software renderer fill rows at memory speed.
    SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRectF(_renderer, &r);
    return true;
}

// Returns the caller's indices when nothing needs changing, otherwise a corrected copy in
// _indexScratch, which is valid only until the next call. The caller's array is not written to.
const int* SdlRenderer::splitForSoftware(const Vertex* vertices, const int* indices, int count) {
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    bool copied = false;
    for (int i = 0; i + 5 < count; i += 6) {
        const int* q = indices + i;
        // Two triangles a-b-c and a-c-d sharing the diagonal a-c.
        if (q[0] != q[3] || q[2] != q[4]) continue;
        Vec2 a = vertices[q[0]].position, b = vertices[q[1]].position;
        Vec2 c = vertices[q[2]].position, d = vertices[q[5]].position;
        bool upright = (same(a.x, b.x) && same(b.y, c.y) && same(c.x, d.x) && same(d.y, a.y)) ||
                       (same(a.y, b.y) && same(b.x, c.x) && same(c.y, d.y) && same(d.x, a.x));
        // Only a diagonal from the top left to the bottom right is recognised as a rectangle.
        if (!upright || (a.x - c.x) * (a.y - c.y) >= 0) continue;
        if (!copied) {
            _indexScratch.assign(indices, indices + count);
            copied = true;
        }
        int* w = _indexScratch.data() + i;
        const int ia = q[0], ib = q[1], ic = q[2], id = q[5];
        // Covers the same rectangle with the same winding, now sharing the diagonal b-d.
        const int split[6] = {ib, ic, id, ib, id, ia};
        std::copy(split, split + 6, w);
    }
    return copied ? _indexScratch.data() : indices;
}

// Picks the cheapest route that fits: a plain fill for a flat rectangle, upright copies quad by
// quad on a surface, and otherwise SDL's triangles, rearranged when the renderer is software.
// Without indices the vertices are taken three by three.
void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount) {
    if (!vertices || vertexCount <= 0) return;
    if (!_clips.empty() && _clips.back().empty()) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = gpuTexture(texture);
        // Drawing on without the texture would show plain coloured shapes in place of the picture.
        if (!tex) return;
    }
    constexpr int stride = sizeof(Vertex);
    auto submit = [&](const int* idx, int n) {
        SDL_RenderGeometryRaw(_renderer, tex, &vertices[0].position.x, stride,
                              reinterpret_cast<const SDL_Color*>(&vertices[0].color), stride,
                              tex ? &vertices[0].uv.x : nullptr, stride, vertexCount, idx, n, sizeof(int));
    };
    if (indexCount <= 0) indices = nullptr;
    const int count = indices ? indexCount : vertexCount;
    // The vertices are read through these indices below, before SDL sees them. A single index out
    // of range drops the whole call.
    if (indices)
        for (int i = 0; i < count; ++i)
            if (indices[i] < 0 || indices[i] >= vertexCount) return;
    // A flat-coloured upright rectangle (a colour layer, a dimmed backdrop) is a plain fill,
    // far cheaper than two filled triangles, in software above all.
    if (!tex && vertexCount == 4 && count == 6 && fillAsRect(vertices)) return;
    // Draws what SDL is given, as its software renderer needs it.
    auto draw = [&](const int* idx, int n) {
        if (_software) {
            // SDL's software renderer copies upright rectangles as blits, many times faster than
            // filling triangles, but only spots them by one diagonal.
            if (idx) idx = splitForSoftware(vertices, idx, n);
            // Such a blit loses a quarter turn of the picture. Lone triangles are never taken for
            // rectangles.
            if (tex) {
                auto vertexAt = [&](int i) -> const Vertex& { return vertices[idx ? idx[i] : i]; };
                bool turned = false;
                for (int i = 0; i + 2 < n && !turned; i += 3)
                    turned = swapsAxes(vertexAt(i), vertexAt(i + 1), vertexAt(i + 2));
                // One turned triangle sends the whole run out singly, in its original order.
                if (turned) {
                    int seq[3];
                    for (int i = 0; i + 2 < n; i += 3) {
                        for (int k = 0; k < 3; ++k) seq[k] = idx ? idx[i + k] : i + k;
                        submit(seq, 3);
                    }
                    return;
                }
            }
        }
        submit(idx, idx ? n : 0);
    };
    if (tex && indices && _surface && count % 6 == 0) {
        // Each quad of the mesh (a stretched frame has nine) that is an upright copy is drawn as
        // one; the others go to SDL in their turn, so the order of drawing stays.
        for (int i = 0; i < count; i += 6) {
            Vertex quad[4];
            int local[6], seen[4], n = 0;
            for (int k = 0; k < 6 && n <= 4; ++k) {
                // Finds the distinct corners and renumbers the indices to match: 4,5,6,4,6,7 gives
                // corners 4,5,6,7 and local indices 0,1,2,0,2,3.
                int at = 0;
                while (at < n && seen[at] != indices[i + k]) ++at;
                if (at == n && n < 4) {
                    seen[n] = indices[i + k];
                    quad[n++] = vertices[indices[i + k]];
                } else if (at == n) {
                    // A fifth distinct corner means the six indices are not a quad; 5 ends the
                    // loop and fails the test below.
                    n = 5;
                }
                local[k] = at;
            }
            if (n != 4 || !copyUpright(texture, quad, local)) draw(indices + i, 6);
        }
        return;
    }
    draw(indices, count);
}

// Each push needs its own popClipRect. Since the box is cut to the one below, the top alone is the
// full clip: 80 to 150 inside 0 to 100 becomes 80 to 100. Boxes that do not meet end up empty, and
// so does anything pushed on top of them.
void SdlRenderer::pushClipRect(const Rect& pixels) {
    PixelBox b{roundPixel(pixels.getMinX()), roundPixel(pixels.getMinY()), roundPixel(pixels.getMaxX()),
               roundPixel(pixels.getMaxY())};
    if (!_clips.empty()) {
        const PixelBox& top = _clips.back();
        b.x0 = std::max(b.x0, top.x0);
        b.y0 = std::max(b.y0, top.y0);
        b.x1 = std::min(b.x1, top.x1);
        b.y1 = std::min(b.y1, top.y1);
    }
    _clips.push_back(b);
    applyClip();
}

// The box underneath was stored already cut, so it can be applied again as it is. A pop on an
// empty stack does nothing.
void SdlRenderer::popClipRect() {
    if (_clips.empty()) return;
    _clips.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // An empty clip is not handed to SDL (it may read it as "no clip"); drawTriangles skips
    // drawing instead.
    const PixelBox& b = _clips.back();
    if (b.empty()) return;
    SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    SDL_RenderSetClipRect(_renderer, &r);
}

// Fills the given surface, which must be RGBA32, from the area of its size at x, y. After endFrame
// the window is the target again, so the frame texture is selected for the read and the former
// target put back.
bool SdlRenderer::readPixels(int x, int y, SDL_Surface* into) const {
    SDL_Rect area{x, y, into->w, into->h};
    bool fromTarget = !_surface && _useFrameTarget && _frameTarget;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (fromTarget && previous != _frameTarget) SDL_SetRenderTarget(_renderer, _frameTarget);
    int rc = SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_RGBA32, into->pixels, into->pitch);
    if (fromTarget && previous != _frameTarget) SDL_SetRenderTarget(_renderer, previous);
    return rc == 0;
}

// Differs from getOutputSize when the window was resized after the last frame: the frame texture
// keeps its old size until the next frame begins.
Size SdlRenderer::lastFrameSize() const {
    if (!_surface && _useFrameTarget && _frameTarget)
        return Size(static_cast<float>(_frameW), static_cast<float>(_frameH));
    return getOutputSize();
}

// Gives transparent black outside the frame and also when the read fails, so the two look alike.
// Each call creates a surface and reads from the renderer; for many pixels captureSurface is
// cheaper.
Color4B SdlRenderer::readPixel(int x, int y) const {
    Size out = lastFrameSize();
    if (x < 0 || y < 0 || x >= static_cast<int>(out.width) || y >= static_cast<int>(out.height))
        return Color4B(0, 0, 0, 0);
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (!one) return Color4B(0, 0, 0, 0);
    Color4B c(0, 0, 0, 0);
    if (readPixels(x, y, one)) {
        // RGBA32 names the byte order in memory, so red comes first on any machine.
        const auto* p = static_cast<const uint8_t*>(one->pixels);
        c = Color4B(p[0], p[1], p[2], p[3]);
    }
    SDL_FreeSurface(one);
    return c;
}

// The caller owns the returned surface and frees it with SDL_FreeSurface. Null means an empty
// frame, no memory or a failed read.
SDL_Surface* SdlRenderer::captureSurface() const {
    Size out = lastFrameSize();
    int w = static_cast<int>(out.width), h = static_cast<int>(out.height);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (shot && !readPixels(0, 0, shot)) {
        SDL_FreeSurface(shot);
        shot = nullptr;
    }
    return shot;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    SDL_Surface* shot = captureSurface();
    if (!shot) return false;
    bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace eng
