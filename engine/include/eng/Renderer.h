// The one drawing interface that nodes draw through. Coordinates handed to it are output pixels
// (y down, origin top left): a node's full transform already maps its space there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/Math.h"

namespace eng {

class Texture;

struct Vertex {
    Vec2 position;  // output pixels
    Color4B color;  // multiplies the texture
    Vec2 uv;        // texture coordinates 0..1; ignored without a texture
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual Size getOutputSize() const = 0;

    virtual void beginFrame(Color4B clear) = 0;
    // Whether the target still holds the last frame's pixels when the next begins, so that a
    // frame may redraw only what changed (see beginFrameOverLast()).
    virtual bool keepsLastFrame() const { return false; }
    // Starts a frame over the last one's pixels; only when keepsLastFrame().
    virtual void beginFrameOverLast() {}
    // Whether a stretched, turned or mirrored picture comes out differently where a clip cuts it
    // than where it is drawn whole (the software renderer's blits): a frame that redraws only
    // some areas then draws such pictures whole.
    virtual bool cutsStretchesInexactly() const { return false; }
    // Sets every pixel inside the current clip to `color`, without blending.
    virtual void clearClip(Color4B) {}
    // A texture still shown though not drawn this frame: whatever the renderer keeps of it stays.
    virtual void keepTexture(Texture*) {}
    // Copies the pixels drawn so far inside `pixels` (whole output pixels, y down) aside under
    // `slot`; false where the renderer cannot. putBackPixels() writes such a copy back over the
    // same box as it was, without blending; false when `slot` holds no copy of that box.
    virtual bool keepPixels(int /*slot*/, const Rect& /*pixels*/) { return false; }
    virtual bool putBackPixels(int /*slot*/, const Rect& /*pixels*/) { return false; }
    // Shows the frame in a window; nothing more for an offscreen target.
    virtual void endFrame() = 0;

    // Draws triangles, textured when `texture` is given, else in the vertex colours.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) = 0;

    // Draws a textured quad; corners in order bottom-left, bottom-right, top-right, top-left of the
    // source rectangle `uv` (texture coordinates, y down as in the picture).
    void drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, Color4B color);
    void fillQuad(const Vec2 corners[4], Color4B color);

    // Clips everything drawn until the matching pop to a rectangle of output pixels; nested clips
    // intersect.
    virtual void pushClipRect(const Rect& pixels) = 0;
    virtual void popClipRect() = 0;

    // Writes what was drawn last as a PNG file.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

}  // namespace eng
