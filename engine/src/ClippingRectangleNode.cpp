/*
 * Draws the node and its children clipped to a rectangle given in the node's own coordinates, or
 * like a plain node while clipping is disabled.
 */
#include "eng/ClippingRectangleNode.h"

#include "eng/Renderer.h"

namespace eng {

std::shared_ptr<ClippingRectangleNode> ClippingRectangleNode::create() {
    return std::shared_ptr<ClippingRectangleNode>(new ClippingRectangleNode());
}

std::shared_ptr<ClippingRectangleNode> ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto n = create();
    n->_region = clippingRegion;
    return n;
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                                  const DrawInherit& inherit) {
    if (!isVisible()) return;
    if (!_enabled) {
        Node::visit(renderer, parentTransform, inherit);
        return;
    }
    AffineTransform t = parentTransform * getNodeToParentTransform();
    renderer.pushClipRect(t.applyToRect(_region));
    // Takes the parent's transform, not t: the base visit adds this node's own transform itself,
    // so t would apply it twice.
    Node::visit(renderer, parentTransform, inherit);
    renderer.popClipRect();
}

}  // namespace eng
