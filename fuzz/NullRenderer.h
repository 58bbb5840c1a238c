// A renderer that draws nothing, so that fuzzed trees go through their drawing code cheaply.
#pragma once

#include <string>

#include "eng/Renderer.h"

namespace fuzz {

class NullRenderer : public eng::Renderer {
public:
    eng::Size getOutputSize() const override { return {750, 1334}; }
    void beginFrame(eng::Color4B) override {}
    void endFrame() override {}
    void drawTriangles(eng::Texture*, const eng::Vertex*, int, const int*, int) override {}
    void pushClipRect(const eng::Rect&) override {}
    void popClipRect() override {}
    bool saveScreenshot(const std::string&) override { return false; }
};

}  // namespace fuzz
