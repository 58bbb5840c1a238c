// Clips its children (and anything it draws itself) to a rectangle of its own space. The clip
// is the axis-aligned bounds of that rectangle on screen, so a rotated node clips to the box
// around its turned rectangle. Clipping nodes inside one another intersect.
#pragma once

#include <memory>

#include "eng/Node.h"

namespace eng {

class ClippingRectangleNode : public Node {
public:
    static std::shared_ptr<ClippingRectangleNode> create();
    static std::shared_ptr<ClippingRectangleNode> create(const Rect& clippingRegion);

    void setClippingRegion(const Rect& r) {
        if (r != _region) Redraw::mark();
        _region = r;
    }
    const Rect& getClippingRegion() const { return _region; }
    void setClippingEnabled(bool on) {
        if (on != _enabled) Redraw::mark();
        _enabled = on;
    }
    bool isClippingEnabled() const { return _enabled; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect _region;
    bool _enabled = true;
};

}  // namespace eng
