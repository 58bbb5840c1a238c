/*
 * Turns a node tree into text and answers questions about what it shows and where. The dump walks
 * the tree recursively, takes each node's text from the same function that tests can call
 * directly, and writes into one stream passed down the recursion. The finding and geometry helpers
 * are separate and stateless; they read the tree as it is at the moment of the call.
 */
#include "support/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "eng/Label.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"

namespace rarov::test {

namespace {

std::string kindOf(const eng::Node& n) {
    std::string name = typeid(n).name();
    // Mangled names carry the class name after its length digits; keep the letters.
    std::string out;
    // Every digit goes, those of the class name too: where the platform's name is N3eng4NodeE, the
    // result is <NengNodeE>.
    for (char c : name)
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') out += c;
    return "<" + out + ">";
}

long rounded(float v) { return std::lround(v); }

void dump(const eng::Node& n, int depth, const DumpOptions& o, std::ostringstream& out) {
    if (depth > o.maxDepth) return;
    const std::string text = shownText(n);
    const bool named = !n.getName().empty();
    if (!n.isVisible()) {
        if (o.listHidden && named) out << std::string(depth * 2, ' ') << n.getName() << " hidden\n";
        return;
    }
    // A node that is not listed still has its children walked, so a label inside a plain container
    // is not lost.
    const bool listed = named || !text.empty() || o.listUnnamed;
    if (listed) {
        out << std::string(depth * 2, ' ') << (named ? n.getName() : kindOf(n));
        if (!text.empty()) out << " \"" << text << "\"";
        out << " @(" << rounded(n.getPositionX()) << "," << rounded(n.getPositionY()) << ")";
        const eng::Size s = n.getContentSize();
        if (s.width > 0 || s.height > 0) out << " " << rounded(s.width) << "x" << rounded(s.height);
        if (n.getOpacity() != 255) out << " opacity " << static_cast<int>(n.getOpacity());
        out << "\n";
    }
    // The depth grows only below a listed node. With an unnamed, textless container between a
    // named parent at depth 0 and its named child, the child is printed with two spaces, not four.
    // The depth limit therefore counts printed levels, not tree levels.
    for (const auto& c : n.getChildren()) dump(*c, listed ? depth + 1 : depth, o, out);
}

}  // namespace

std::string dumpScene(const eng::Node& root, const DumpOptions& options) {
    std::ostringstream out;
    dump(root, 0, options, out);
    return out.str();
}

std::string shownText(const eng::Node& node) {
    if (auto* t = dynamic_cast<const eng::ui::Text*>(&node)) return t->getString();
    if (auto* l = dynamic_cast<const eng::Label*>(&node)) return l->getString();
    if (auto* b = dynamic_cast<const eng::ui::Button*>(&node)) return b->getTitleText();
    return "";
}

// The root itself is not compared. A child is checked before its own subtree, and that subtree
// before the next sibling, so with duplicate names the first in that order wins.
std::shared_ptr<eng::Node> findNode(const eng::Node& root, const std::string& name) {
    for (const auto& c : root.getChildren()) {
        if (c->getName() == name) return c;
        if (auto found = findNode(*c, name)) return found;
    }
    return nullptr;
}

// A node's position is given in its parent's space, so the parent does the conversion; a node
// without a parent is already in world terms.
eng::Vec2 worldPosition(const eng::Node& node) {
    if (!node.getParent()) return node.getPosition();
    return node.getParent()->convertToWorldSpace(node.getPosition());
}

eng::Rect worldBox(const eng::Node& node) {
    const eng::Size s = node.getContentSize();
    const eng::Vec2 corners[] = {node.convertToWorldSpace({0, 0}), node.convertToWorldSpace({s.width, 0}),
                                 node.convertToWorldSpace({0, s.height}),
                                 node.convertToWorldSpace({s.width, s.height})};
    // Starting from a real corner rather than from zero keeps the origin out of a box that lies
    // away from it.
    eng::Vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo, eng::Size(hi.x - lo.x, hi.y - lo.y)};
}

bool shows(const std::shared_ptr<eng::Node>& node) { return node && node->isVisibleInTree(); }

}  // namespace rarov::test
