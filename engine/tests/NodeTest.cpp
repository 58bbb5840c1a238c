/*
 * Checks how scene-graph nodes convert coordinates, order and look up children, pass on opacity
 * and colour, and react to entering, leaving and pausing. The tests run on a fixture that supplies
 * a director and a running scene; attaching a node to that scene is what starts its lifecycle, and
 * stepping the director is what moves its actions, timers and update slot. Lifecycle tests
 * register listeners before attaching, let them fill one shared event list, and then read it back
 * per node. Table-driven tests build new nodes for each row, so no row depends on what an earlier
 * one left behind.
 */
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace eng;
using eng::test::near;

namespace {

// One frame at 60 per second, for tests that count single frames. The expectations also rely on
// advance() running at this rate: 0.25 seconds must give 15 timer calls.
constexpr float kFrame = 1.0f / 60;

// The strings are part of the expectations, since the tests compare recorded events with these
// spellings. The return after the switch covers a value outside the three cases.
const char* eventName(NodeEvent e) {
    switch (e) {
    case NodeEvent::Enter: return "Enter";
    case NodeEvent::Exit: return "Exit";
    case NodeEvent::Cleanup: return "Cleanup";
    }
    return "?";
}

// Adds event recording to the scene fixture. All tracked nodes write to the same list, so tests
// tell them apart by the name in front of the colon.
class NodeTest : public test::SceneFixture {
protected:
    // A fresh engine with an empty running scene.
    void restart() override {
        // The base restart runs first, so whatever tracked nodes report while it runs is cleared
        // as well and the next round starts with an empty list.
        SceneFixture::restart();
        events.clear();
    }

    std::shared_ptr<Node> make(const std::string& name) {
        auto n = Node::create();
        n->setName(name);
        return n;
    }

    // Records "name:Event" for every lifecycle event of the node.
    void track(const std::shared_ptr<Node>& n) {
        // The name is copied here, so renaming the node later does not change the label of its
        // events.
        std::string name = n->getName();
        // The listener captures the name and the fixture but not the node. Capturing the shared
        // pointer would make the node own itself through its own listener.
        n->addNodeEventListener([this, name](NodeEvent e) { events.push_back(name + ":" + eventName(e)); });
    }

    // Picks out one node's events in the order they were recorded. The colon belongs to the match,
    // so asking for "a" does not pick up "ab:Enter". For "late:Exit" the cut removes five
    // characters and leaves "Exit".
    std::vector<std::string> eventsOf(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(name + ":", 0) == 0) out.push_back(e.substr(name.size() + 1));
        return out;
    }

    std::vector<std::string> events;
};

// ---- coordinates ---------------------------------------------------------------------------------

// Where a case puts its node.
struct Placement {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size content;
    Vec2 scale;
    float rotation;
};

// In the tables the first six values of a row fill the Placement base and the last two give the
// same point in local and in parent space.
struct TransformCase : Placement {
    Vec2 local;
    Vec2 parent;
};

using NodeTransformTest = NodeTest;

// A node with the case's size, anchor, scale, rotation and position.
std::shared_ptr<Node> placedNode(const Placement& c) {
    // The node is returned without a parent, so the caller decides whether it goes into the scene.
    // Position is where the anchor point lands, not the lower left corner, unless the anchor is
    // (0,0).
    auto n = Node::create();
    n->setContentSize(c.content);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scale.x, c.scale.y);
    n->setRotation(c.rotation);
    n->setPosition(c.position);
    return n;
}

TEST_F(NodeTransformTest, NodeToParentExactValuesAndRoundTrip) {
    // A point goes through anchor offset, scale, rotation and position in that order. For the
    // uniform scale row, (0,0) less the anchor (50,25) is (-50,-25), doubled (-100,-50), and at
    // (200,300) it lands on (100,250). For rotation about the anchor, (100,50) less (50,50) is
    // (50,0), a clockwise quarter turn makes it (0,-50), and the position brings it to (50,0).
    const TransformCase cases[] = {
        {"plain offset", {10, 20}, {0, 0}, {0, 0}, {1, 1}, 0, {1, 2}, {11, 22}},
        {"anchor at the centre", {200, 300}, {0.5f, 0.5f}, {100, 50}, {1, 1}, 0, {0, 0}, {150, 275}},
        {"the anchor sits at the position", {200, 300}, {0.5f, 0.5f}, {100, 50}, {1, 1}, 0, {50, 25}, {200, 300}},
        {"uniform scale about the anchor", {200, 300}, {0.5f, 0.5f}, {100, 50}, {2, 2}, 0, {0, 0}, {100, 250}},
        {"per-axis scale", {0, 0}, {0, 0}, {0, 0}, {2, 3}, 0, {1, 1}, {2, 3}},
        {"90 clockwise turns +x to -y", {0, 0}, {0, 0}, {0, 0}, {1, 1}, 90, {1, 0}, {0, -1}},
        {"90 clockwise turns +y to +x", {0, 0}, {0, 0}, {0, 0}, {1, 1}, 90, {0, 1}, {1, 0}},
        {"-90 turns counter-clockwise", {0, 0}, {0, 0}, {0, 0}, {1, 1}, -90, {1, 0}, {0, 1}},
        {"180 with scale", {0, 0}, {0, 0}, {0, 0}, {2, 2}, 180, {1, 0}, {-2, 0}},
        {"rotation about the anchor", {50, 50}, {0.5f, 0.5f}, {100, 100}, {1, 1}, 90, {100, 50}, {50, 0}},
        {"scale applies before rotation", {0, 0}, {0, 0}, {0, 0}, {2, 1}, 90, {1, 0}, {0, -2}},
        {"scale applies before rotation, y", {0, 0}, {0, 0}, {0, 0}, {2, 3}, 90, {0, 1}, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = placedNode(c);
        scene->addChild(n);
        // World and parent space can share one expected value because the node sits directly under
        // the scene, which adds no offset or scale of its own here.
        EXPECT_TRUE(near(n->convertToWorldSpace(c.local), c.parent));
        EXPECT_TRUE(near(n->getNodeToParentTransform().apply(c.local), c.parent));
        // The way back needs an invertible transform, so no row uses a scale of zero.
        EXPECT_TRUE(near(n->convertToNodeSpace(c.parent), c.local));
        n->removeFromParent();
    }
}

// A transform set after a first conversion must be used by the next one (no stale cache).
TEST_F(NodeTransformTest, ChangesAfterAConversionAreSeen) {
    // Every setter is followed by a conversion, so a cached matrix that one of them fails to
    // invalidate shows up at that step. With rotation 90, (1,0) turns to (0,-1) and lands on
    // (5,4); with scale 3 it becomes (0,-3) and lands on (5,2).
    auto n = Node::create();
    scene->addChild(n);
    EXPECT_TRUE(near(n->convertToWorldSpace({1, 0}), {1, 0}));
    n->setPosition(5, 5);
    EXPECT_TRUE(near(n->convertToWorldSpace({1, 0}), {6, 5}));
    n->setRotation(90);
    EXPECT_TRUE(near(n->convertToWorldSpace({1, 0}), {5, 4}));
    n->setScale(3);
    EXPECT_TRUE(near(n->convertToWorldSpace({1, 0}), {5, 2}));
    // Size and anchor act together: half of a 2 by 2 content puts the anchor at local (1,1). With
    // the size still zero the anchor would have no effect.
    n->setContentSize({2, 2});
    n->setAnchorPoint({0.5f, 0.5f});
    // Local (1,1) is the anchor now and sits on the position.
    EXPECT_TRUE(near(n->convertToWorldSpace({1, 1}), {5, 5}));
}

TEST_F(NodeTransformTest, NestedParentsComposeFromLeafToRoot) {
    auto grand = Node::create();
    grand->setPosition(100, 100);
    grand->setRotation(90);
    grand->setScale(2);
    auto parent = Node::create();
    parent->setPosition(10, 0);
    parent->setScale(0.5f);
    auto leaf = Node::create();
    leaf->setContentSize({2, 2});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setPosition(4, 6);
    scene->addChild(grand);
    grand->addChild(parent);
    parent->addChild(leaf);

    // (1,1) is the leaf's anchor: (4,6) in parent, (12,3) in grand, scaled (24,6), turned (6,-24).
    EXPECT_TRUE(near(leaf->convertToWorldSpace({1, 1}), {106, 76}));
    // One unit right of the anchor is halved by the parent, doubled by the grandparent and turned
    // to point down, so the result is exactly one lower than the anchor's 76.
    EXPECT_TRUE(near(leaf->convertToWorldSpace({2, 1}), {106, 75}));
    // The AR variants measure from the anchor instead of the content's origin, so (0,0) here names
    // the same point as (1,1) above.
    EXPECT_TRUE(near(leaf->convertToWorldSpaceAR({0, 0}), {106, 76}));
    EXPECT_TRUE(near(leaf->convertToNodeSpace({106, 75}), {2, 1}));
    EXPECT_TRUE(near(leaf->convertToNodeSpaceAR({106, 75}), {1, 0}));

    // Both directions are checked because each conversion must undo the other, also for points
    // outside the 2 by 2 content.
    for (Vec2 p : {Vec2(0, 0), Vec2(-3.5f, 7.25f), Vec2(40, -12)}) {
        EXPECT_TRUE(near(leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)), p));
        EXPECT_TRUE(near(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)), p));
    }
}

// The box must be axis-aligned with positive width and height whatever the transform. A quarter
// turn of 100 by 50 about (200,300) gives 50 by 100 starting at (175,250). Mirroring a width of 30
// at x 10 spans -20 to 10, so the box starts at -20 instead of having a width of -30.
TEST_F(NodeTransformTest, BoundingBoxIsTheContentInParentSpace) {
    struct Case : Placement {
        Rect box;
    };
    const Case cases[] = {
        {"anchor at the centre, scaled", {200, 300}, {0.5f, 0.5f}, {100, 50}, {2, 2}, 0, {100, 250, 200, 100}},
        {"turned a quarter", {200, 300}, {0.5f, 0.5f}, {100, 50}, {1, 1}, 90, {175, 250, 50, 100}},
        {"mirrored", {10, 20}, {0, 0}, {30, 40}, {-1, 1}, 0, {-20, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = placedNode(c);
        // The node has no parent here: its box depends on its own transform alone.
        EXPECT_TRUE(near(n->getBoundingBox(), c.box));
    }
}

// ---- children ------------------------------------------------------------------------------------

std::vector<std::string> names(const Node& parent) {
    // Reads the order that getChildren() gives right after a change, with no frame run in between,
    // so sorting must not wait for the next draw.
    std::vector<std::string> out;
    for (const auto& c : parent.getChildren()) out.push_back(c->getName());
    return out;
}

TEST_F(NodeTest, ChildrenDrawByZThenArrivalAndAZChangeMakesTheNewestOfItsZ) {
    auto root = Node::create();
    // Arrival order is a to e, with b and e at z -1 and d at z 1. Equal z values must keep their
    // arrival order, so b stays before e and a before c.
    root->addChild(make("a"), 0);
    root->addChild(make("b"), -1);
    root->addChild(make("c"), 0);
    root->addChild(make("d"), 1);
    root->addChild(make("e"), -1);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    // b joins z 0 after a and c, which were there first.
    root->getChildByName("b")->setLocalZOrder(0);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"e", "a", "c", "b", "d"}));

    // Leaving z 0 and coming back puts a behind everything else at z 0.
    root->getChildByName("a")->setLocalZOrder(5);
    root->getChildByName("a")->setLocalZOrder(0);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"e", "c", "b", "a", "d"}));

    // addChild without a z keeps the child's own.
    auto f = make("f");
    // The z is set while f has no parent. It then arrives at z -1 after e, so it goes behind e and
    // in front of everything at z 0.
    f->setLocalZOrder(-1);
    root->addChild(f);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"e", "f", "c", "b", "a", "d"}));
}

TEST_F(NodeTest, LookupByTagNameAndDescendantStaysInTheSubtree) {
    auto root = make("root");
    auto a = make("a");
    auto b = make("b");
    auto deepA = make("deep");
    auto deepB = make("onlyUnderB");
    // The third argument is the tag. Tags 7 and 8 are used and 9 is not, so looking up 9 must give
    // null instead of the nearest match.
    root->addChild(a, 0, 7);
    root->addChild(b, 0, 8);
    a->addChild(deepA);
    b->addChild(deepB);

    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByTag(8), b);
    EXPECT_EQ(root->getChildByTag(9), nullptr);
    EXPECT_EQ(root->getChildByName("b"), b);
    EXPECT_EQ(root->getChildByName("deep"), nullptr) << "getChildByName looks at direct children only";

    EXPECT_EQ(root->findDescendantByName("deep"), deepA);
    EXPECT_EQ(root->findDescendantByName("onlyUnderB"), deepB);
    EXPECT_EQ(a->findDescendantByName("onlyUnderB"), nullptr) << "a sibling's subtree is not searched";
    EXPECT_EQ(deepA->findDescendantByName("deep"), nullptr) << "the node itself is not a descendant";
    EXPECT_EQ(deepA->findDescendantByName("root"), nullptr) << "ancestors are not searched";

    // Depth first: a's grandchild comes before b's direct child of the same name.
    auto twin = make("deep");
    b->setName("x");
    // The twin is a direct child of root, one level above deepA. A search level by level would
    // find it first, so getting deepA shows that a's whole subtree is finished before root's later
    // children are looked at.
    root->addChild(twin, 1);
    EXPECT_EQ(root->findDescendantByName("deep"), deepA);
}

TEST_F(NodeTest, AddingThatWouldBreakTheTreeThrowsAndChangesNothing) {
    struct Case {
        const char* name;
        // The callbacks receive references, so they call self() to get the owning pointer that
        // addChild takes.
        std::function<void(Node& root, Node& mid, Node& leaf, Node& other)> add;
    };
    const Case cases[] = {
        {"a node to itself", [](Node&, Node&, Node& leaf, Node&) { leaf.addChild(leaf.self()); }},
        {"a node's parent", [](Node&, Node& mid, Node& leaf, Node&) { leaf.addChild(mid.self()); }},
        {"a node's grandparent", [](Node& root, Node&, Node& leaf, Node&) { leaf.addChild(root.self()); }},
        {"a child already under another parent",
         [](Node&, Node&, Node& leaf, Node& other) { other.addChild(leaf.self()); }},
        {"a child already under the same parent",
         [](Node&, Node& mid, Node& leaf, Node&) { mid.addChild(leaf.self()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is root, mid, leaf in a line with other standing alone. It is rebuilt for each
        // row, so a row that did alter the tree could not disturb the next one.
        auto root = make("root"), mid = make("mid"), leaf = make("leaf"), other = make("other");
        root->addChild(mid);
        mid->addChild(leaf);
        // Every refusal must be a std::logic_error or a type derived from it.
        EXPECT_THROW(c.add(*root, *mid, *leaf, *other), std::logic_error);
        // Parent links and child counts are both checked, because a check made halfway through an
        // insertion could leave one side changed. When a child is added again to its own parent,
        // the count must stay at 1 and not become 2.
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(mid->getParent(), root.get());
        EXPECT_EQ(leaf->getParent(), mid.get());
        EXPECT_EQ(root->getChildrenCount(), 1u);
        EXPECT_EQ(mid->getChildrenCount(), 1u);
        EXPECT_EQ(leaf->getChildrenCount(), 0u);
        EXPECT_EQ(other->getChildrenCount(), 0u);
    }
}

// ---- opacity and colour --------------------------------------------------------------------------

TEST_F(NodeTest, OpacityAndColourReachChildrenOnlyThroughCascadingParents) {
    // Opacity and colour multiply down the tree on a scale where 255 means one. With both parents
    // cascading, 128 * 128 / 255 gives 64 for opacity, and the colours (255,0,128) and
    // (128,255,255) give (128,0,128). A parent that does not cascade stops the chain, even if its
    // own displayed values were already reduced from above.
    struct Case {
        const char* name;
        bool grandCascades;
        bool parentCascades;
        uint8_t leafOpacity;
        Color3B leafColor;
    };
    // grand: opacity 128, colour (255,0,128); parent: opacity 128, colour (128,255,255); leaf: 255, white.
    const Case cases[] = {
        {"nobody cascades", false, false, 255, Color3B::WHITE},
        {"only the grandparent cascades (the parent does not pass it on)", true, false, 255, Color3B::WHITE},
        {"only the parent cascades", false, true, 128, {128, 255, 255}},
        {"both cascade", true, true, 64, {128, 0, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grand = Node::create(), parent = Node::create(), leaf = Node::create();
        grand->addChild(parent);
        parent->addChild(leaf);
        grand->setOpacity(128);
        grand->setColor({255, 0, 128});
        parent->setOpacity(128);
        parent->setColor({128, 255, 255});
        // The flags are switched after the tree and its values exist, so switching one must update
        // the descendants' displayed values and not just later changes.
        grand->setCascadeOpacityEnabled(c.grandCascades);
        grand->setCascadeColorEnabled(c.grandCascades);
        parent->setCascadeOpacityEnabled(c.parentCascades);
        parent->setCascadeColorEnabled(c.parentCascades);

        EXPECT_EQ(leaf->getDisplayedOpacity(), c.leafOpacity);
        EXPECT_EQ(leaf->getDisplayedColor(), c.leafColor);
        EXPECT_EQ(leaf->getOpacity(), 255) << "a node's own opacity is not changed by its parents";
        EXPECT_EQ(grand->getDisplayedOpacity(), 128) << "a root shows its own opacity";
    }
}

TEST_F(NodeTest, OpacityAndColourCascadeSeparately) {
    auto parent = Node::create(), leaf = Node::create();
    parent->addChild(leaf);
    // An opacity of 0 and a pure red are extreme values: if one flag leaked into the other
    // channel, the leaf would turn fully transparent or red where it should not.
    parent->setOpacity(0);
    parent->setColor(Color3B::RED);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::RED);
    // Switching the flag off must give the leaf its white back, so inherited colour must not be
    // written into the leaf's own.
    parent->setCascadeColorEnabled(false);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE);
}

// ---- lifecycle -----------------------------------------------------------------------------------

TEST_F(NodeTest, EnterAndExitFollowAttachmentToTheRunningScene) {
    auto parent = make("parent"), child = make("child");
    track(parent);
    track(child);
    // Being attached to a parent is not enough to enter; the chain has to reach the running scene.
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    EXPECT_TRUE(events.empty()) << "a tree outside the running scene does not enter";

    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(eventsOf("parent"), (std::vector<std::string>{"Enter"}));
    EXPECT_EQ(eventsOf("child"), (std::vector<std::string>{"Enter"}));

    // A child added to a running parent enters at once.
    auto late = make("late");
    track(late);
    child->addChild(late);
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(eventsOf("late"), (std::vector<std::string>{"Enter"}));

    // Passing false asks for removal without clean-up, so the expected list ends at Exit. The
    // local pointers keep the nodes alive for the second round.
    parent->removeFromParent(false);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(late->isRunning());
    for (const char* n : {"parent", "child", "late"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(eventsOf(n), (std::vector<std::string>{"Enter", "Exit"}));
    }
    // Only the second round is left in the list. Its Enter also shows that the listeners survived
    // the earlier removal.
    events.clear();
    scene->addChild(parent);
    // Clean-up comes after Exit, and reaches the child and grandchild as well as the node that was
    // removed.
    parent->removeFromParent(true);
    for (const char* n : {"parent", "child", "late"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(eventsOf(n), (std::vector<std::string>{"Enter", "Exit", "Cleanup"}));
    }
}

TEST_F(NodeTest, RemovedListenerHearsNothing) {
    auto n = make("n");
    int heard = 0;
    // The id returned here is the only handle for taking the listener off again.
    int id = n->addNodeEventListener([&](NodeEvent) { ++heard; });
    n->removeNodeEventListener(id);
    scene->addChild(n);
    n->removeFromParent();
    EXPECT_EQ(heard, 0);
}

// Each node of a two-level subtree moves, counts its timer and its update slot; the subtree is taken
// off the scene with or without clean-up, left off for a while and put back.
TEST_F(NodeTest, RemovalStopsOrPausesTheWholeSubtree) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with clean-up" : "without clean-up");
        // Each pass needs its own scene and director state, since the first one leaves nodes in
        // the scene.
        restart();
        auto parent = make("parent"), child = make("child");
        parent->addChild(child);
        scene->addChild(parent);
        int timerCalls[2] = {0, 0}, slotCalls[2] = {0, 0};
        int i = 0;
        for (auto& n : {parent, child}) {
            n->runAction(MoveBy::create(1, {60, 0}));
            // An interval of 0 fires on every frame. The index is captured by value because i goes
            // on changing, while the counters are captured by reference so the test sees them
            // grow.
            n->schedule([&timerCalls, i](float) { ++timerCalls[i]; }, 0);
            n->setUpdateCallback([&slotCalls, i](float) { ++slotCalls[i]; });
            ++i;
        }
        // 15 frames at 60 units per second move each node by 15. The child's position is relative
        // to its parent, so it also reads 15 and not 30.
        dir->advance(0.25);
        EXPECT_NEAR(parent->getPositionX(), 15, 1e-3);
        EXPECT_NEAR(child->getPositionX(), 15, 1e-3);

        parent->removeFromParent(cleanup);
        // A paused action still counts as running here, which is why removal without clean-up
        // leaves 1.
        EXPECT_EQ(parent->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        // A full second off the scene would add 60 calls if anything were still ticking, so a
        // missed pause cannot hide in the tolerance.
        dir->advance(1);
        EXPECT_NEAR(parent->getPositionX(), 15, 1e-3) << "a detached node does not move";
        EXPECT_NEAR(child->getPositionX(), 15, 1e-3);
        EXPECT_EQ(timerCalls[0], 15);
        EXPECT_EQ(timerCalls[1], 15);
        EXPECT_EQ(slotCalls[0], 15);
        EXPECT_EQ(slotCalls[1], 15);

        scene->addChild(parent);
        dir->advance(0.25);
        // After a clean-up there is nothing left to resume and the values stay at 15. Otherwise
        // the work continues where it stopped: 15 frames before and 15 after make 30, and the
        // second spent detached is not caught up.
        float x = cleanup ? 15 : 30;
        int calls = cleanup ? 15 : 30;
        EXPECT_NEAR(parent->getPositionX(), x, 1e-3);
        EXPECT_NEAR(child->getPositionX(), x, 1e-3);
        EXPECT_EQ(timerCalls[0], calls);
        EXPECT_EQ(timerCalls[1], calls);
        EXPECT_EQ(slotCalls[0], calls);
        EXPECT_EQ(slotCalls[1], calls);
    }
}

TEST_F(NodeTest, NothingAdvancesOnANodeUntilItEntersTheRunningScene) {
    auto holder = Node::create();
    auto n = Node::create();
    int timerCalls = 0, slotCalls = 0;
    // All three kinds of work are started while the node has no parent at all, so they have to
    // wait until it enters.
    n->runAction(MoveBy::create(1, {60, 0}));
    n->schedule([&](float) { ++timerCalls; }, 0.1f);
    n->setUpdateCallback([&](float) { ++slotCalls; });

    dir->advance(1);
    holder->addChild(n);  // under a parent, but still outside the scene
    dir->advance(1);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(timerCalls, 0);
    EXPECT_EQ(slotCalls, 0);

    scene->addChild(holder);
    // One frame of a 60 units per second move gives 1. If the two seconds spent waiting had
    // counted, the move would already be finished at 60.
    dir->step(kFrame);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-3) << "the action starts from its beginning";
    EXPECT_EQ(slotCalls, 1);
    EXPECT_EQ(timerCalls, 0);
    // This brings the total to five frames, about 0.083 seconds, which is short of the 0.1
    // interval. The sixth frame reaches it.
    dir->advance(4.0 / 60);
    EXPECT_EQ(timerCalls, 0) << "the timer waits its full interval from entry";
    dir->step(kFrame);
    EXPECT_EQ(timerCalls, 1);
}

// A node held only by its parent removes itself from inside one of its own callbacks, then keeps
// using itself; it must outlive the callback and go right after.
TEST_F(NodeTest, NodeRemovingItselfInItsCallbackLivesUntilTheCallbackReturns) {
    using Install = std::function<void(Node&, std::function<void()>)>;
    struct Case {
        const char* name;
        Install install;
    };
    // Each row reaches the callback through a different path of the engine, and each path has to
    // keep the node alive while it runs.
    const Case cases[] = {
        {"CallFunc", [](Node& n, std::function<void()> cb) { n.runAction(CallFunc::create(cb)); }},
        {"CallFunc inside a Sequence",
         [](Node& n, std::function<void()> cb) {
             // The move behind the callback leaves the sequence unfinished when the node goes, so
             // the remaining steps must be dropped without holding on to the node.
             n.runAction(Sequence::create(CallFunc::create(cb), MoveBy::create(1, {10, 0})));
         }},
        {"CallFuncN", [](Node& n, std::function<void()> cb) { n.runAction(CallFuncN::create([cb](Node*) { cb(); })); }},
        {"scheduleOnce", [](Node& n, std::function<void()> cb) { n.scheduleOnce([cb](float) { cb(); }, 0); }},
        {"repeating schedule", [](Node& n, std::function<void()> cb) { n.schedule([cb](float) { cb(); }, 0); }},
        {"update slot", [](Node& n, std::function<void()> cb) { n.setUpdateCallback([cb](float) { cb(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These live outside the inner block because the callback writes to them after that block
        // has ended.
        std::weak_ptr<Node> weak;
        std::string seen;
        bool aliveAfterRemoval = false;
        int calls = 0;
        {
            auto n = make("self");
            scene->addChild(n);
            weak = n;
            // The callback gets a raw pointer on purpose. A shared pointer would form a cycle from
            // node to callback and back, and the node would never be released.
            Node* raw = n.get();
            c.install(*n, [raw, &weak, &seen, &aliveAfterRemoval, &calls] {
                ++calls;
                raw->removeFromParent();
                // By now the scene has let go, so the node is alive only if whoever runs the
                // callback holds a reference.
                aliveAfterRemoval = !weak.expired();
                raw->setPosition(3, 4);
                // The cast to int gives "3" instead of a string with decimals, which makes the
                // result "self@3".
                seen = raw->getName() + "@" + std::to_string(static_cast<int>(raw->getPositionX()));
            });
        }
        ASSERT_FALSE(weak.expired()) << "the scene holds the node";
        dir->step(kFrame);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(aliveAfterRemoval);
        EXPECT_EQ(seen, "self@3");
        EXPECT_TRUE(weak.expired()) << "nothing holds the node after the callback";
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        // More frames follow so that a repeating timer or update slot left behind would show up as
        // a second call.
        dir->advance(0.1);
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace

namespace {

// A paused node holds back what it starts while paused, and keeps that pause across a clean-up
// of its timers and across leaving and re-entering the scene, until resume().
TEST_F(NodeTest, APausedNodeHoldsBackWorkStartedWhilePaused) {
    auto n = make("n");
    scene->addChild(n);
    n->pause();
    int timerCalls = 0;
    // Pausing comes before this work starts, so the pause must belong to the node and not just to
    // the items that existed at that moment.
    n->runAction(MoveBy::create(1, {60, 0}));
    n->scheduleOnce([&](float) { ++timerCalls; }, 0);
    dir->advance(0.5);
    EXPECT_EQ(n->getPositionX(), 0) << "an action started while paused waits";
    EXPECT_EQ(timerCalls, 0) << "a timer started while paused waits";

    // The first timer is dropped for good here. That is why the count after resume() is 1 and not
    // 2.
    n->unscheduleAllCallbacks();
    n->scheduleOnce([&](float) { ++timerCalls; }, 0);
    dir->advance(0.5);
    EXPECT_EQ(timerCalls, 0) << "clearing the timers does not clear the pause";

    // Removal without clean-up keeps the move and the second timer, so there is still something
    // that could wrongly start on entry.
    n->removeFromParent(false);
    scene->addChild(n);
    dir->advance(0.5);
    EXPECT_EQ(timerCalls, 0) << "entering the scene again does not clear the pause";
    EXPECT_EQ(n->getPositionX(), 0);

    n->resume();
    // One frame is enough: the timer has no delay and the move starts at once.
    dir->step(kFrame);
    EXPECT_EQ(timerCalls, 1);
    EXPECT_GT(n->getPositionX(), 0);
}

}  // namespace
