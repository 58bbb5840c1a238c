// One frame's drawing, recorded instead of rasterised: what the scene hands a renderer, kept so
// that the next frame can be compared with it and only the pixels that differ drawn again.
//
// Two frames agree on a pixel when the same commands, in the same order, cover it. The damage
// between two lists is therefore the bounds of every command that is not part of the longest run
// of identical commands the two share in order: a command that moved, changed, appeared, went or
// was drawn in another order than its neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/Renderer.h"

namespace eng {

// A box of whole output pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool intersects(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelBox intersection(const PixelBox& o) const;
    PixelBox unionWith(const PixelBox& o) const;
    Rect toRect() const {
        return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                    static_cast<float>(y1 - y0));
    }
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// Areas that change in place frame after frame (a fade, a ticking clock) draw the same commands
// under the change each time. Between frames this keeps, for each such area, which commands lie
// under it, while the renderer keeps their pixels: the next frame puts those pixels back instead
// of drawing the commands again, when they are still the same commands in the same order.
class Backdrops {
public:
    static constexpr int kSlots = 4;
    void clear();

private:
    friend class DrawList;
    struct Kept {
        bool valid = false;
        bool used = false;
        PixelBox area;
        std::vector<uint32_t> under;  // indices in the recording they were last checked against
    };
    Kept _kept[kSlots];
    std::vector<PixelBox> _lastAreas;
};

class DrawList : public Renderer {
public:
    // Starts a new recording for an output of this size.
    void reset(Size outputSize);

    Size getOutputSize() const override { return _size; }
    void beginFrame(Color4B) override {}
    void endFrame() override {}
    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    // Clip edges are rounded to whole pixels, as the SDL renderer rounds them.
    void pushClipRect(const Rect& pixels) override;
    void popClipRect() override;
    bool saveScreenshot(const std::string&) override { return false; }

    size_t size() const { return _commands.size(); }

    // Hands every command to `target`, with the clips it was recorded under. Textures must still
    // be alive: replay within the frame that recorded.
    void replay(Renderer& target) const;
    // Draws only inside `areas`: each is cleared to `clear`, then the commands that reach into it
    // are drawn clipped to it. With `backdrops` and the recording `last` drawn before this one
    // (still alive), an area that was damaged in the last frame too keeps the pixels of the
    // commands under its change, and one whose kept commands are unchanged since puts them back
    // in place of drawing them. Returns how many areas were put back so.
    size_t replay(Renderer& target, const std::vector<PixelBox>& areas, Color4B clear, const DrawList* last = nullptr,
                  Backdrops* backdrops = nullptr) const;

    // The areas where this list's picture may differ from `before`'s, merged into at most
    // `maxAreas` boxes (one bounding box when there are many); empty when the pictures agree.
    // With `wholeStretches`, an area that reaches into a textured command other than a 1:1 copy
    // of upright rectangles grows to hold all of it: a renderer whose stretched or turned
    // pictures come out differently when cut by a clip (SDL's software blits) draws them whole.
    std::vector<PixelBox> damageSince(const DrawList& before, bool wholeStretches, size_t maxAreas = 4) const;

private:
    struct Command {
        Texture* texture = nullptr;  // valid only during the recording frame
        uint64_t textureId = 0;
        uint64_t textureVersion = 0;
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;
        bool clipped = false;
        bool stretch = false;  // textured, and not only 1:1 copies of upright rectangles
        PixelBox clip;
        PixelBox bounds;  // the pixels it may touch, clip included
        uint64_t hash = 0;
    };
    bool sameCommand(const Command& a, const DrawList& other, const Command& b) const;
    void draw(Renderer& target, const Command& c) const;
    // The commands that reach into `area`, in drawing order.
    void commandsIn(const PixelBox& area, std::vector<uint32_t>& out) const;
    // Grows the areas until none cuts through a stretch; merges those that come to overlap.
    void holdStretchesWhole(std::vector<PixelBox>& areas) const;

    Size _size;
    PixelBox _screen;
    std::vector<Command> _commands;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<PixelBox> _clips;
};

}  // namespace eng
