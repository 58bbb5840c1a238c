// A renderer that draws nothing: drawing code still runs (transforms, clipping, culling), so logic
// can be timed, fuzzed or tested without pixels. Tests that record draws override drawTriangles.
#pragma once

#include <string>

#include "eng/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    Size getOutputSize() const override { return {750, 1334}; }
    void beginFrame(Color4B) override {}
    void endFrame() override {}
    void drawTriangles(Texture*, const Vertex*, int, const int*, int) override {}
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    bool saveScreenshot(const std::string&) override { return false; }
};

}  // namespace eng
