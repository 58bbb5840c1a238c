// Whether the picture may differ from the one last drawn. Whatever changes what the scene shows
// marks it: the node setters (transform, visibility, opacity, colour, order, children), each node
// kind's content setters, scene and output-size changes, texture loads and input. A draw clears
// it. A director that draws only on change (the paced frame loop) skips the draw while it is clear.
//
// Marking is not limited to nodes on screen: a node off the tree may be drawn through one that is
// (a progress timer's sprite), and a spare draw costs far less than a missed one.
#pragma once

namespace eng {

class Redraw {
public:
    static void mark() { s_pending = true; }
    static bool isPending() { return s_pending; }
    static void clear() { s_pending = false; }

private:
    static inline bool s_pending = true;
};

}  // namespace eng
