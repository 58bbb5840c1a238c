// A text dump of what a scene shows: one line per node, indented by depth, with its name (or its
// kind when it has none), the text it shows, its position in its parent (rounded) and its size.
// A hidden node is one line marked "hidden" and its subtree is left out, so the dump reads as
// what a person sees. Table tests print it when they fail.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/Math.h"
#include "eng/Node.h"

namespace rarov::test {

struct DumpOptions {
    // Hidden nodes are listed (without their subtree); false leaves them out altogether.
    bool listHidden = true;
    // Nodes without a name and without text are listed too.
    bool listUnnamed = false;
    int maxDepth = 64;
};

std::string dumpScene(const eng::Node& root, const DumpOptions& options = {});

// The text a node shows (a label, a text widget or a button's title); empty for others.
std::string shownText(const eng::Node& node);
// The first descendant (depth first, in draw order) with that name, or null.
std::shared_ptr<eng::Node> findNode(const eng::Node& root, const std::string& name);
// The node's position in world coordinates (its anchor point).
eng::Vec2 worldPosition(const eng::Node& node);
// The node's content rectangle in world coordinates (the box around its four turned corners).
eng::Rect worldBox(const eng::Node& node);
// Visible itself and every ancestor.
bool shows(const std::shared_ptr<eng::Node>& node);

}  // namespace rarov::test
