// The renderer on SDL_Renderer: a window (GPU where available) or an offscreen software surface.
//
// All coordinates are output pixels with the origin at the top left and y pointing down; this
// includes the clip rectangles of pushClipRect(). Textures are uploaded on first use and again
// whenever their version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

class SdlRenderer : public Renderer {
public:
    // Accelerated with vsync where the platform offers it, else software. The window must stay
    // alive for as long as the renderer. Null on failure (SDL_GetError() tells why).
    static std::unique_ptr<SdlRenderer> createWindowRenderer(SDL_Window* window);
    // How an offscreen surface and its textures lay out their pixels. Both draw the same pixels;
    // SDL blends tinted and faded pictures about twice as fast in ARGB, which it has dedicated
    // blitters for.
    enum class Layout { Argb, Rgba };
    // Draws into a surface of its own; needs no video subsystem. Null on failure.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height, Layout layout = Layout::Argb);

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    Size getOutputSize() const override;
    void beginFrame(Color4B clear) override;
    // An offscreen surface keeps its pixels; a window does through its frame texture (its back
    // buffer is undefined after a present).
    bool keepsLastFrame() const override;
    void beginFrameOverLast() override;
    void clearClip(Color4B color) override;
    bool cutsStretchesInexactly() const override { return _software; }
    void keepTexture(Texture* texture) override;
    // Offscreen only: a window's frame texture is not read back.
    bool keepPixels(int slot, const Rect& pixels) override;
    bool putBackPixels(int slot, const Rect& pixels) override;
    void endFrame() override;
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    // `pixels` is in output pixels, y down; edges are rounded to whole pixels.
    void pushClipRect(const Rect& pixels) override;
    void popClipRect() override;
    bool saveScreenshot(const std::string& path) override;
    // The last frame's pixels as a new RGBA surface the caller frees; null when there is none.
    SDL_Surface* captureSurface() const;

    // The pixel at (x, y) from the top left of what was drawn last; transparent black outside.
    Color4B readPixel(int x, int y) const;

    // GPU copies of textures not drawn for this many frames are dropped; drawing the texture
    // again uploads it anew.
    static constexpr uint64_t kTextureIdleFrames = 600;
    size_t getCachedTextureCount() const { return _textures.size(); }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    bool isOffscreen() const { return _surface != nullptr; }
    // An ARGB offscreen target draws upright pictures that are stretched, faded or tinted itself,
    // with SDL's arithmetic, where SDL would take its slow general path (see SoftwareBlit.h); off,
    // SDL draws them (the same pixels, for comparing).
    void setOwnCopies(bool on) { _ownCopies = on; }
    // What the stretched and converted copies of pictures kept for that take, in bytes.
    size_t getPreparedBytes() const { return _preparedBytes; }
    static constexpr size_t kPreparedBudget = 32u << 20;

private:
    SdlRenderer() = default;
    bool init();
    SDL_Texture* gpuTexture(Texture* texture);
    void pruneTextures();
    bool fillAsRect(const Vertex* v);
    void applyClip();
    // Indices with upright rectangles split along the diagonal SDL's software renderer can blit.
    const int* splitForSoftware(const Vertex* vertices, const int* indices, int count);
    // True when the quad was an upright copy drawn without SDL's general path.
    bool copyUpright(Texture* texture, const Vertex* v, const int* indices);
    // True when the translucent fill was blended here (an ARGB offscreen target).
    bool blendFillHere(float x0, float y0, float x1, float y1, Color4B c);
    // Makes the frame the current render target while pixels are read from it.
    bool readPixels(int x, int y, SDL_Surface* into) const;
    // The frame that readPixels() sees; it lags the window by a frame after a resize.
    Size lastFrameSize() const;
    bool ensureFrameTarget(int w, int h);
    // Points drawing at the frame texture when the window uses one; false when it cannot.
    bool targetFrame();

    struct GpuTexture {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<Texture> owner;  // the copy goes when its texture does
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
    };

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen target; null for a window
    // Window frames are drawn into this texture and copied to the screen, so the last frame can
    // still be read after it was presented. Null when render targets are not supported.
    SDL_Texture* _frameTarget = nullptr;
    int _frameW = 0, _frameH = 0;
    bool _useFrameTarget = false;
    bool _software = false;

    // The SDL format of the textures (and of the offscreen surface); pictures are RGBA32.
    uint32_t _textureFormat = 0;
    std::vector<uint32_t> _convertScratch;
    std::unordered_map<uint64_t, GpuTexture> _textures;  // by Texture id
    uint64_t _frame = 0;

    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    std::vector<PixelBox> _clips;
    std::vector<int> _indexScratch;
    struct KeptPixels {
        PixelBox box;
        std::vector<uint32_t> pixels;
    };
    std::vector<KeptPixels> _kept;  // by slot

    // A picture's rectangle converted to the target's layout, stretched to the size it is drawn at.
    struct PreparedKey {
        uint64_t id = 0, version = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
        bool operator==(const PreparedKey&) const = default;
    };
    struct PreparedHash {
        size_t operator()(const PreparedKey& k) const;
    };
    struct Prepared {
        std::vector<uint32_t> pixels;    // dw x dh, ARGB
        SDL_Texture* texture = nullptr;  // made when it is drawn unmodulated
        std::weak_ptr<Texture> owner;
        uint64_t lastUsedFrame = 0;
    };
    std::unordered_map<PreparedKey, Prepared, PreparedHash> _prepared;
    size_t _preparedBytes = 0;
    bool _ownCopies = true;
    Prepared* prepare(Texture* texture, const PreparedKey& key);
    void dropPrepared(std::unordered_map<PreparedKey, Prepared, PreparedHash>::iterator it);
    // The offscreen box of `pixels` when it is a whole, non-empty box inside the surface.
    bool surfaceBox(const Rect& pixels, PixelBox& box) const;
    // The part of `b` that drawing may touch now: inside the offscreen surface and the clip.
    PixelBox onSurface(PixelBox b) const;
};

}  // namespace eng
