#include "eng/Renderer.h"

namespace eng {

void Renderer::drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, Color4B color) {
    // uv is y down: the bottom corners take the rectangle's bottom edge (max y).
    Vertex v[4] = {
        {corners[0], color, {uv.getMinX(), uv.getMaxY()}},
        {corners[1], color, {uv.getMaxX(), uv.getMaxY()}},
        {corners[2], color, {uv.getMaxX(), uv.getMinY()}},
        {corners[3], color, {uv.getMinX(), uv.getMinY()}},
    };
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, v, 4, idx, 6);
}

void Renderer::fillQuad(const Vec2 corners[4], Color4B color) { drawQuad(nullptr, corners, Rect(0, 0, 1, 1), color); }

}  // namespace eng
