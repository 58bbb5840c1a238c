/*
 * Drives the event dispatcher with synthetic touches, keys and SDL events and compares what the
 * listeners heard with expected text. The fixture puts a fresh scene on the shared Director, and
 * its helpers build nodes and register listeners whose callbacks append to one log. A test then
 * dispatches events and drains that log with takeLog, so one string checks both who was called and
 * in what order. Table-driven tests mostly run SetUp and TearDown themselves around each row,
 * because the dispatcher belongs to a singleton that outlives a row. The SDL tests go one layer
 * higher, feeding raw events to handleSdlEvent and logging the resulting design coordinates.
 */
#include "eng/EventDispatcher.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/SdlInput.h"

namespace {

using namespace eng;

// %g drops trailing zeros, so whole numbers print as "(200,134)" and a half as "(375,1000.5)". The
// expected strings of the SDL tests depend on this format.
std::string at(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
    return buf;
}

class TouchTest : public ::testing::Test {
protected:
    // Must stay callable repeatedly within one test: rows call it on top of the state gtest's own
    // SetUp left. The reset therefore comes first, then the old log is dropped, and only then is
    // the new scene created and run.
    void SetUp() override {
        Director::getInstance()->reset();
        log_.clear();
        scene_ = Scene::create();
        scene_->setName("scene");
        Director::getInstance()->runWithScene(scene_);
    }

    // Rows may leave the dispatcher disabled, so it is switched back on here before the Director
    // is reset.
    void TearDown() override {
        ed().setEnabled(true);
        Director::getInstance()->reset();
    }

    static EventDispatcher& ed() { return *Director::getInstance()->getEventDispatcher(); }

    // The parent shares ownership with the returned pointer. Tests about lifetime must drop the
    // returned one themselves before leaving the tree can destroy the node.
    std::shared_ptr<Node> addNode(Node* parent, const std::string& name, int z = 0) {
        auto n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }

    // Logs every call as "name:phase"; claims when `claim`, swallows when `swallow`.
    std::shared_ptr<EventListenerTouchOneByOne> logger(const std::string& name, bool claim = true,
                                                       bool swallow = false) {
        // The callbacks copy the name but hold a plain `this`, so a listener must not be called
        // after the fixture is gone. The listener is not registered here; the caller picks fixed
        // or scene graph priority.
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch&) {
            log_.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch&) { log_.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch&) { log_.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch&) { log_.push_back(name + ":cancelled"); };
        return l;
    }

    // The log name is read from the node now, so name the node first. The returned pointer lets a
    // test replace single callbacks after registration while the others keep logging.
    std::shared_ptr<EventListenerTouchOneByOne> listen(Node* n, bool claim = true, bool swallow = false) {
        auto l = logger(n->getName(), claim, swallow);
        ed().addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }

    // Only Back is told apart; other key codes log as ":key" or ":key-up". Registration is left to
    // the caller, as with logger.
    std::shared_ptr<EventListenerKeyboard> listenKeys(const std::string& name) {
        auto l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](KeyCode k) { log_.push_back(name + (k == KeyCode::Back ? ":back" : ":key")); };
        l->onKeyReleased = [this, name](KeyCode k) {
            log_.push_back(name + (k == KeyCode::Back ? ":back-up" : ":key-up"));
        };
        return l;
    }

    // Joins the entries with single spaces and empties the log, so each call reports just what
    // happened since the previous one. An untouched log gives an empty string, which is how tests
    // assert silence.
    std::string takeLog() {
        std::string s;
        for (const auto& e : log_) s += (s.empty() ? "" : " ") + e;
        log_.clear();
        return s;
    }

    // Plays one complete touch. The cancelling variant replaces the release and carries no
    // position, so a listener gets an end or a cancel but not both.
    static void touchSequence(bool cancel = false) {
        ed().dispatchTouchBegan({10, 10});
        ed().dispatchTouchMoved({20, 20});
        if (cancel)
            ed().dispatchTouchCancelled();
        else
            ed().dispatchTouchEnded({30, 30});
    }

    std::shared_ptr<Scene> scene_;
    std::vector<std::string> log_;
};

// ---- order -------------------------------------------------------------------------------------

struct TreeNode {
    const char* name;
    const char* parent;
    int z;
};

struct OrderCase {
    const char* label;
    std::vector<TreeNode> tree;
    std::vector<std::pair<const char*, int>> reorder;  // z changes after the listeners are added
    const char* expected;                              // names asked, top-most first
};

TEST_F(TouchTest, BeganIsAskedTopMostFirstAsDrawn) {
    // Asking order is the reverse of drawing order. In the third row p's children have z -1, 1 and
    // 0, so drawing goes scene, neg, p, zero, pos and the touch asks pos, zero, p, neg, scene. A
    // subtree counts as one block: in the nested row B1 has z 5 inside B, and B1a at -3 lies just
    // under B1, yet both come before anything in A.
    const OrderCase cases[] = {
        {"higher z on top", {{"a", "scene", 0}, {"b", "scene", 2}, {"c", "scene", 1}}, {}, "b c a scene"},
        {"later arrival on top at equal z",
         {{"a", "scene", 0}, {"b", "scene", 0}, {"c", "scene", 0}},
         {},
         "c b a scene"},
        {"parent between its z >= 0 and z < 0 children",
         {{"p", "scene", 0}, {"neg", "p", -1}, {"pos", "p", 1}, {"zero", "p", 0}},
         {},
         "pos zero p neg scene"},
        {"a scene child below the scene", {{"below", "scene", -1}, {"top", "scene", 0}}, {}, "top scene below"},
        {"nested subtrees stay together",
         {{"A", "scene", 0}, {"A1", "A", 0}, {"A2", "A", -1}, {"B", "scene", 0}, {"B1", "B", 5}, {"B1a", "B1", -3}},
         {},
         "B1 B1a B A1 A A2 scene"},
        {"z changed after registration",
         {{"a", "scene", 0}, {"b", "scene", 0}, {"c", "scene", 0}},
         {{"a", 3}, {"c", -1}},
         "a b scene c"},
    };
    // Registering in both orders shows the order comes from the tree, not from registration.
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (reversed ? " (registered in reverse)" : ""));
            SetUp();
            // Seeded with the root so that top-level entries find their parent the same way as
            // nested ones.
            std::map<std::string, std::shared_ptr<Node>> nodes{{"scene", scene_}};
            std::vector<Node*> order{scene_.get()};
            for (const auto& t : c.tree) {
                nodes[t.name] = addNode(nodes.at(t.parent).get(), t.name, t.z);
                order.push_back(nodes[t.name].get());
            }
            if (reversed) std::reverse(order.begin(), order.end());
            // Every listener declines, so none can stop the others from being asked and the log
            // shows the whole order.
            for (Node* n : order) listen(n, false);
            // Changed only after registration, so the dispatcher has to notice a new z by itself.
            // With a raised to 3 and c lowered to -1, the order c b a scene becomes a b scene c.
            for (const auto& [name, z] : c.reorder) nodes.at(name)->setLocalZOrder(z);

            ed().dispatchTouchBegan({1, 1});
            std::string asked = takeLog();
            // Strips the six characters of ":began" wherever they occur, turning "b:began c:began"
            // into "b c" to match the bare names in the table.
            for (size_t p; (p = asked.find(":began")) != std::string::npos;) asked.erase(p, 6);
            EXPECT_EQ(asked, c.expected);
            ed().dispatchTouchEnded({1, 1});
            TearDown();
        }
    }
}

TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    auto a = addNode(scene_.get(), "a");
    // All of these decline so that the full sequence is logged. They are registered out of order
    // on purpose: negative priorities run before the scene graph and positive ones after it, in
    // ascending order, while +1a and +1b share a priority and keep their order of registration.
    auto fixed = [&](const std::string& name, int priority) {
        ed().addEventListenerWithFixedPriority(logger(name, false), priority);
    };
    fixed("+3", 3);
    fixed("-1", -1);
    listen(a.get(), false);
    fixed("+1a", 1);
    fixed("-5", -5);
    fixed("+1b", 1);

    ed().dispatchTouchBegan({1, 1});
    EXPECT_EQ(takeLog(), "-5:began -1:began a:began +1a:began +1b:began +3:began");
}

TEST_F(TouchTest, RegistrationMisuseIsRejected) {
    auto l = EventListenerTouchOneByOne::create();
    // Zero is not accepted as a fixed priority, and a scene graph listener needs a node. Neither
    // refusal may leave the listener half registered, since the next call adds the same object
    // successfully.
    EXPECT_THROW(ed().addEventListenerWithFixedPriority(l, 0), std::logic_error);
    EXPECT_THROW(ed().addEventListenerWithSceneGraphPriority(l, nullptr), std::logic_error);
    ed().addEventListenerWithSceneGraphPriority(l, scene_.get());
    // A listener can be registered once at a time. The refused second call must leave the first
    // registration intact, which the node check below confirms.
    EXPECT_THROW(ed().addEventListenerWithFixedPriority(l, 1), std::logic_error);
    EXPECT_EQ(l->getSceneGraphNode(), scene_.get());
}

// ---- claiming ----------------------------------------------------------------------------------

TEST_F(TouchTest, ClaimingAndSwallowingDecideWhoFollowsTheTouch) {
    struct Case {
        const char* label;
        bool topClaims, topSwallows, bottomClaims, cancel;
        const char* expected;
    };
    // Swallowing counts only together with a claim. In the fourth row top is set to swallow but
    // returns false, so bottom is still asked, claims, and alone hears the move and the end.
    // Without swallowing, several listeners can claim the same touch, and each later phase visits
    // them in the order they were asked.
    const Case cases[] = {
        {"swallowing claimer keeps it", true, true, true, false, "top:began top:moved top:ended"},
        {"both claim without swallowing", true, false, true, false,
         "top:began bottom:began top:moved bottom:moved top:ended bottom:ended"},
        {"cancel goes to every claimer", true, false, true, true,
         "top:began bottom:began top:moved bottom:moved top:cancelled bottom:cancelled"},
        {"a decline does not swallow", false, true, true, false, "top:began bottom:began bottom:moved bottom:ended"},
        {"a decliner hears nothing more", true, false, false, false, "top:began bottom:began top:moved top:ended"},
        {"nobody claims", false, false, false, false, "top:began bottom:began"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        auto bottom = addNode(scene_.get(), "bottom", 0);
        auto top = addNode(scene_.get(), "top", 1);
        listen(bottom.get(), c.bottomClaims);
        listen(top.get(), c.topClaims, c.topSwallows);
        touchSequence(c.cancel);
        EXPECT_EQ(takeLog(), c.expected);
        // Once over, the touch is forgotten.
        ed().dispatchTouchMoved({5, 5});
        ed().dispatchTouchEnded({5, 5});
        EXPECT_EQ(takeLog(), "");
        TearDown();
    }
}

TEST_F(TouchTest, ClaimerFollowsTheTouchOutsideItsBounds) {
    auto button = addNode(scene_.get(), "button");
    button->setAnchorPoint({0, 0});
    button->setContentSize({100, 100});
    button->setPosition(100, 100);
    // Holds copies of the touch, so the earlier entries keep the positions they had at the time of
    // their callback.
    std::vector<Touch> seen;
    auto l = EventListenerTouchOneByOne::create();
    // The bounds are tested only here, in began. With a zero anchor the button covers 100 to 200
    // on both axes: (150,150) becomes (50,50) in node space and is claimed, while (300,300)
    // becomes (200,200) and is declined.
    l->onTouchBegan = [&, b = button.get()](Touch& t) {
        seen.push_back(t);
        Size s = b->getContentSize();
        return Rect(0, 0, s.width, s.height).containsPoint(b->convertToNodeSpace(t.getLocation()));
    };
    l->onTouchMoved = [&](Touch& t) { seen.push_back(t); };
    l->onTouchEnded = [&](Touch& t) { seen.push_back(t); };
    ed().addEventListenerWithSceneGraphPriority(l, button.get());

    ed().dispatchTouchBegan({150, 150});
    ed().dispatchTouchMoved({400, 420});
    ed().dispatchTouchEnded({390, 400});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].getLocation(), Vec2(400, 420));
    // The previous location is that of the preceding event, giving a delta of 400-150=250 and
    // 420-150=270. The start location, checked further down, stays at the began point for the
    // whole touch.
    EXPECT_EQ(seen[1].getPreviousLocation(), Vec2(150, 150));
    EXPECT_EQ(seen[1].getDelta(), Vec2(250, 270));
    EXPECT_EQ(seen[2].getLocation(), Vec2(390, 400));
    EXPECT_EQ(seen[2].getPreviousLocation(), Vec2(400, 420));
    EXPECT_EQ(seen[2].getStartLocation(), Vec2(150, 150));
    EXPECT_EQ(seen[2].getId(), 0);

    // Starting outside, it declines and hears nothing of the rest.
    seen.clear();
    ed().dispatchTouchBegan({300, 300});
    ed().dispatchTouchMoved({150, 150});
    ed().dispatchTouchEnded({150, 150});
    // The one entry is the declined began. The later move passes through the button at (150,150),
    // but a touch that was declined cannot be picked up halfway.
    EXPECT_EQ(seen.size(), 1u);
}

// ---- listeners passed over ---------------------------------------------------------------------

TEST_F(TouchTest, UnavailableListenersArePassedOverUntilRestored) {
    struct Case {
        const char* label;
        // `apply` makes the target unavailable and `undo` must restore it fully, because the
        // second half of each row expects normal delivery. `holder` is the parent of `target`, so
        // the ancestor rows act on it alone.
        std::function<void(Node*holder, Node*target, std::vector<EventListener*>&)> apply, undo;
        // Visibility matters to touches but not to keys: a hidden target still hears Back, whereas
        // a disabled, paused or detached one does not.
        bool stillGetsKeys;
    };
    const Case cases[] = {
        {"disabled",
         [](Node*, Node*, auto& ls) {
             for (auto* l : ls) l->setEnabled(false);
         },
         [](Node*, Node*, auto& ls) {
             for (auto* l : ls) l->setEnabled(true);
         },
         false},
        {"paused with its ancestor", [](Node* h, Node*, auto&) { ed().pauseListenersForNode(h, true); },
         [](Node* h, Node*, auto&) { ed().resumeListenersForNode(h, true); }, false},
        {"invisible", [](Node*, Node* t, auto&) { t->setVisible(false); },
         [](Node*, Node* t, auto&) { t->setVisible(true); }, true},
        {"invisible ancestor", [](Node* h, Node*, auto&) { h->setVisible(false); },
         [](Node* h, Node*, auto&) { h->setVisible(true); }, true},
        {"taken out of the scene", [](Node* h, Node*, auto&) { h->removeFromParent(); },
         [this](Node* h, Node*, auto&) { scene_->addChild(h->self(), 1); }, false},
        {"its scene pushed under another",
         [](Node*, Node*, auto&) {
             // The target's scene stays on the stack but is no longer the running one. A step with
             // zero elapsed time follows both the push and the pop before any event is sent.
             Director::getInstance()->pushScene(Scene::create());
             Director::getInstance()->step(0);
         },
         [](Node*, Node*, auto&) {
             Director::getInstance()->popScene();
             Director::getInstance()->step(0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // Fixed, so it stays available whatever happens to the scene.
        ed().addEventListenerWithFixedPriority(logger("below"), 1);
        // This local pointer keeps holder and its subtree alive while the detaching row has it out
        // of the scene, so undo can add the same node back with z 1.
        auto holder = addNode(scene_.get(), "holder", 1);
        auto target = addNode(holder.get(), "target");
        // Claims and swallows, which makes the two halves of a row exclusive: while target is
        // passed over, "below" gets the touch, and once it is restored "below" hears nothing.
        auto touch = listen(target.get(), true, true);
        auto keys = listenKeys("target");
        ed().addEventListenerWithSceneGraphPriority(keys, target.get());
        std::vector<EventListener*> ls{touch.get(), keys.get()};

        c.apply(holder.get(), target.get(), ls);
        touchSequence();
        ed().dispatchKey(KeyCode::Back, true);
        EXPECT_EQ(takeLog(),
                  std::string("below:began below:moved below:ended") + (c.stillGetsKeys ? " target:back" : ""));

        c.undo(holder.get(), target.get(), ls);
        touchSequence();
        ed().dispatchKey(KeyCode::Back, true);
        EXPECT_EQ(takeLog(), "target:began target:moved target:ended target:back");
        TearDown();
    }
}

// ---- changes during a touch --------------------------------------------------------------------

TEST_F(TouchTest, ClaimerThatGoesAwayMidTouchHearsNothingMore) {
    struct Case {
        const char* label;
        // Run from the top claimer's first move; `bottom` is the only owner of its node.
        std::function<void(std::shared_ptr<Node>& bottom, const std::shared_ptr<EventListener>& l)> goAway;
    };
    const Case cases[] = {
        {"listener removed", [](auto&, const auto& l) { ed().removeEventListener(l); }},
        {"node's listeners removed", [](auto& b, const auto&) { ed().removeListenersForNode(b.get()); }},
        {"node destroyed",
         [](auto& b, const auto&) {
             // Leaving the parent drops the tree's reference and the reset drops the test's, so
             // the node must die right here, in the middle of a dispatch. The check proves that
             // the dispatcher does not keep a claimer's node alive while another listener's
             // callback runs.
             std::weak_ptr<Node> w = b;
             b->removeFromParent();
             b.reset();
             EXPECT_TRUE(w.expired());
         }},
        {"node taken out of the scene", [](auto& b, const auto&) { b->removeFromParent(); }},
        {"removed and added again",
         [](auto& b, const auto& l) {
             // Registering again does not bring the claim back, although it is the same listener
             // on the same node. It would have to claim a new touch to hear moves.
             ed().removeEventListener(l);
             ed().addEventListenerWithSceneGraphPriority(l, b.get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        auto bottom = addNode(scene_.get(), "bottom", 0);
        auto top = addNode(scene_.get(), "top", 1);
        std::shared_ptr<EventListener> bl = listen(bottom.get());
        auto tl = listen(top.get());
        bool done = false;
        // Top is called before bottom, so bottom disappears after the move has started but before
        // its turn. The flag limits this to the first move, since some rows leave `bottom` null
        // and cannot run twice.
        tl->onTouchMoved = [&](Touch&) {
            log_.push_back("top:moved");
            if (!done) c.goAway(bottom, bl);
            done = true;
        };
        ed().dispatchTouchBegan({1, 1});
        ed().dispatchTouchMoved({2, 2});
        ed().dispatchTouchMoved({3, 3});
        ed().dispatchTouchEnded({3, 3});
        // Bottom claimed the touch, yet is silent from the very move in which it went away, while
        // top keeps its claim to the end.
        EXPECT_EQ(takeLog(), "top:began bottom:began top:moved top:moved top:ended");
        TearDown();
    }
}

TEST_F(TouchTest, ListenerMadeUnavailableDuringBeganIsNotAsked) {
    const std::pair<const char*, std::function<void(Node*, EventListener*)>> cases[] = {
        {"removed", [](Node*, EventListener* l) { ed().removeEventListener(l); }},
        {"disabled", [](Node*, EventListener* l) { l->setEnabled(false); }},
        {"hidden", [](Node* n, EventListener*) { n->setVisible(false); }},
        {"taken out of the scene", [](Node* n, EventListener*) { n->removeFromParent(); }},
    };
    for (const auto& [label, makeUnavailable] : cases) {
        SCOPED_TRACE(label);
        SetUp();
        auto bottom = addNode(scene_.get(), "bottom", 0);
        auto top = addNode(scene_.get(), "top", 1);
        // The returned pointer is dropped at once, so this raw one relies on the dispatcher owning
        // the listener until a row removes it.
        EventListener* bl = listen(bottom.get()).get();
        auto tl = listen(top.get());
        // Runs while bottom is still waiting to be asked. Top claims but does not swallow, so the
        // change made here is the sole reason bottom gets no began.
        tl->onTouchBegan = [&](Touch&) {
            log_.push_back("top:began");
            makeUnavailable(bottom.get(), bl);
            return true;
        };
        touchSequence();
        EXPECT_EQ(takeLog(), "top:began top:moved top:ended");
        TearDown();
    }
}

TEST_F(TouchTest, ClaimerRemovingItselfLeavesTheOthersTheTouch) {
    auto bottom = addNode(scene_.get(), "bottom", 0);
    auto top = addNode(scene_.get(), "top", 1);
    listen(bottom.get());
    auto tl = listen(top.get());
    // Captures the raw pointer because a shared one would make the listener own itself through its
    // callback and never be freed.
    tl->onTouchMoved = [&, raw = tl.get()](Touch&) {
        log_.push_back("top:moved");
        ed().removeEventListener(raw);
    };
    // Leaves ownership to the dispatcher, so the listener removes itself while its own callback is
    // running and no one in the test holds it.
    tl.reset();
    ed().dispatchTouchBegan({1, 1});
    ed().dispatchTouchMoved({2, 2});
    ed().dispatchTouchMoved({3, 3});
    ed().dispatchTouchEnded({3, 3});
    // Removal in the first move costs top the rest of the touch but does not disturb the round:
    // bottom still gets that same move, the next one and the end.
    EXPECT_EQ(takeLog(), "top:began bottom:began top:moved bottom:moved bottom:moved bottom:ended");
}

TEST_F(TouchTest, NodeRemovingItselfStaysAliveForTheCallback) {
    // The expected log stops at the phase in which the node leaves: after that its listener hears
    // nothing, even though it had claimed the touch.
    const std::pair<std::string, const char*> cases[] = {
        {"began", "node:began"},
        {"moved", "node:began node:moved"},
        {"ended", "node:began node:moved node:ended"},
        {"cancelled", "node:began node:moved node:cancelled"},
    };
    for (const auto& [phase, expected] : cases) {
        SCOPED_TRACE(phase);
        SetUp();
        auto node = addNode(scene_.get(), "node");
        std::weak_ptr<Node> weak = node;
        // The scene holds the only reference, so leaving it would destroy the node at once.
        auto act = [&, n = node.get()](const std::string& p) {
            if (p == phase) {
                n->removeFromParent();
                EXPECT_FALSE(weak.expired());
            }
            log_.push_back(n->getName() + ":" + p);
        };
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&](Touch&) {
            act("began");
            return true;
        };
        l->onTouchMoved = [&](Touch&) { act("moved"); };
        l->onTouchEnded = [&](Touch&) { act("ended"); };
        l->onTouchCancelled = [&](Touch&) { act("cancelled"); };
        ed().addEventListenerWithSceneGraphPriority(l, node.get());
        // Both local references have to go before the touch starts, otherwise the test itself
        // would keep the node alive and prove nothing.
        l.reset();
        node.reset();
        touchSequence(phase == "cancelled");
        EXPECT_EQ(takeLog(), expected);
        // The dispatcher's hold is temporary: once the sequence is over, nothing may still own the
        // node.
        EXPECT_TRUE(weak.expired());
        TearDown();
    }
}

TEST_F(TouchTest, ListenerAddedDuringDispatchIsAskedFromTheNextTouch) {
    auto bottom = addNode(scene_.get(), "bottom", 0);
    auto top = addNode(scene_.get(), "top", 1);
    auto late = addNode(scene_.get(), "late", 5);
    listen(bottom.get(), false);
    auto tl = listen(top.get(), false);
    bool added = false;
    // The late node has z 5 and would be asked before top, but the round is already under way, so
    // it has to wait for the next touch. The flag keeps that next touch from registering a second
    // listener on it.
    tl->onTouchBegan = [&](Touch&) {
        log_.push_back("top:began");
        if (!added) listen(late.get(), false);
        added = true;
        return false;
    };
    ed().dispatchTouchBegan({1, 1});
    ed().dispatchTouchEnded({1, 1});
    EXPECT_EQ(takeLog(), "top:began bottom:began");
    ed().dispatchTouchBegan({1, 1});
    // The second touch takes the new listener at its proper place, first by z, rather than at the
    // end.
    EXPECT_EQ(takeLog(), "late:began top:began bottom:began");
}

TEST_F(TouchTest, InterruptedTouchIsCancelledForItsClaimers) {
    struct Case {
        const char* label;
        enum When { Between, InBegan, InFirstMove } when;  // Between: after began, before the move
        std::function<void()> interrupt;
        const char* expected;
    };
    // A new began first cancels the open touch for its claimers and then asks everyone afresh.
    // Disabling inside a's began stops the round: b is not asked, and a gets no cancel although it
    // returns true. Interrupting inside a's first move cancels both claimers, and b gets the
    // cancel without having heard that move.
    const Case cases[] = {
        {"a new touch begins", Case::Between,
         [] {
             ed().dispatchTouchBegan({5, 5});
         },
         "a:began b:began a:cancelled b:cancelled a:began b:began a:moved b:moved a:ended b:ended"},
        {"the dispatcher is disabled", Case::Between, [] { ed().setEnabled(false); },
         "a:began b:began a:cancelled b:cancelled"},
        {"a listener disables the dispatcher in began", Case::InBegan, [] { ed().setEnabled(false); }, "a:began"},
        {"a claimer disables the dispatcher", Case::InFirstMove, [] { ed().setEnabled(false); },
         "a:began b:began a:moved a:cancelled b:cancelled"},
        {"a claimer cancels the touch", Case::InFirstMove, [] { ed().dispatchTouchCancelled(); },
         "a:began b:began a:moved a:cancelled b:cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        listen(addNode(scene_.get(), "b", 0).get());
        auto a = listen(addNode(scene_.get(), "a", 1).get());
        bool first = true;
        a->onTouchBegan = [&](Touch&) {
            log_.push_back("a:began");
            if (c.when == Case::InBegan) c.interrupt();
            return true;
        };
        a->onTouchMoved = [&](Touch&) {
            log_.push_back("a:moved");
            // The guard makes the interruption happen once, even if the touch were to bring
            // further moves.
            if (c.when == Case::InFirstMove && first) c.interrupt();
            first = false;
        };
        ed().dispatchTouchBegan({1, 1});
        if (c.when == Case::Between) c.interrupt();
        // Sent in every row, whatever happened before. They log something only where a new touch
        // replaced the old one; elsewhere they must be silent.
        ed().dispatchTouchMoved({6, 6});
        ed().dispatchTouchEnded({6, 6});
        EXPECT_EQ(takeLog(), c.expected);
        TearDown();
    }
}

TEST_F(TouchTest, ReleasingListenersThatOwnNodesIsSafe) {
    // The released callback owns a node with a listener of its own, whose destructor comes back
    // into the dispatcher while it is removing.
    const std::function<void(EventListener*, Node*)> removals[] = {
        [](EventListener* l, Node*) { ed().removeEventListener(l); },
        [](EventListener*, Node* n) { ed().removeListenersForNode(n); },
        [](EventListener*, Node*) { ed().removeAllListeners(); },
    };
    for (const auto& remove : removals) {
        SetUp();
        auto holder = addNode(scene_.get(), "holder");
        auto owned = Node::create();
        std::weak_ptr<Node> weak = owned;
        // This node is never put in the tree; it just needs a listener so that its destruction
        // involves the dispatcher.
        ed().addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), owned.get());
        auto l = EventListenerKeyboard::create();
        // The copy captured here becomes the node's only owner after the reset below. Destroying
        // the listener destroys the callback, and with it the node.
        l->onKeyPressed = [owned](KeyCode) {};
        owned.reset();
        ed().addEventListenerWithSceneGraphPriority(l, holder.get());
        EventListener* raw = l.get();
        l.reset();
        // With the local pointer released, the removal drops the last reference to the listener.
        // The expired weak pointer shows that the whole chain, from listener to callback to node,
        // was freed by this call.
        remove(raw, holder.get());
        EXPECT_TRUE(weak.expired());
        TearDown();
    }
}

// ---- keys --------------------------------------------------------------------------------------

TEST_F(TouchTest, BackKeyReachesEveryKeyListenerInPriorityOrder) {
    auto bottom = addNode(scene_.get(), "bottom", 0);
    auto top = addNode(scene_.get(), "top", 1);
    ed().addEventListenerWithFixedPriority(listenKeys("pos"), 1);
    ed().addEventListenerWithSceneGraphPriority(listenKeys("bottom"), bottom.get());
    ed().addEventListenerWithSceneGraphPriority(listenKeys("top"), top.get());
    ed().addEventListenerWithFixedPriority(listenKeys("neg"), -1);
    listen(top.get());  // touch listeners hear no keys

    ed().dispatchKey(KeyCode::Back, true);
    ed().dispatchKey(KeyCode::Back, false);
    // Keys cannot be claimed or swallowed: the press goes through the complete priority order,
    // then the release does the same. The ordering rules match those for touches, with top before
    // bottom between the negative and positive priorities.
    EXPECT_EQ(takeLog(), "neg:back top:back bottom:back pos:back neg:back-up top:back-up bottom:back-up pos:back-up");
}

// ---- SDL translation ---------------------------------------------------------------------------

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}
SDL_Event mouseDown(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    return mouseButton(SDL_MOUSEBUTTONDOWN, x, y, button, which);
}
SDL_Event mouseUp(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    return mouseButton(SDL_MOUSEBUTTONUP, x, y, button, which);
}
// `state` is a mask of the buttons held during the motion, such as SDL_BUTTON_LMASK, not a button
// index as in the button events.
SDL_Event mouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}
// Finger positions are fractions of the window from 0 to 1, not pixels. A device of
// SDL_MOUSE_TOUCHID marks a touch that SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event focusLost() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}
// A nonzero `repeat` marks the key-down events sent while a key is held.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// A 375x667 frame showing the 750x1334 design: design = 2 x pixels, y flipped.
class SdlInputTest : public TouchTest {
protected:
    // The base version has to run first, since it resets the Director and creates the scene used
    // below. The listener claims everything, so moves and ends are logged too; a cancel is logged
    // without a position.
    void SetUp() override {
        TouchTest::SetUp();
        Director* d = Director::getInstance();
        d->setFrameSize({375, 667});
        d->setDesignResolutionSize(Director::kDesignSize, ResolutionPolicy::FixedWidth);
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch& t) {
            log_.push_back("began" + at(t.getLocation()));
            return true;
        };
        l->onTouchMoved = [this](Touch& t) { log_.push_back("moved" + at(t.getLocation())); };
        l->onTouchEnded = [this](Touch& t) { log_.push_back("ended" + at(t.getLocation())); };
        l->onTouchCancelled = [this](Touch&) { log_.push_back("cancelled"); };
        ed().addEventListenerWithSceneGraphPriority(l, scene_.get());
    }
};

TEST_F(SdlInputTest, PointerEventsBecomeOneTouchInDesignCoordinates) {
    struct Step {
        SDL_Event event;
        // The value handleSdlEvent is expected to return for this step.
        bool consumed;
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        const char* expected;
        // Factor from window points to frame pixels, passed on to handleSdlEvent.
        float scale = 1;
    };
    const SDL_FingerID f1 = 7, f2 = 8;
    // Pixel (100,600) gives x = 2*100 = 200 and y = 2*(667-600) = 134. The finger at (0.5,0.25) is
    // pixel (187.5,166.75), hence (375,1000.5). With scale 2, point (50,300) is first turned into
    // pixel (100,600) and so lands on (200,134) again. A motion with no button held while a touch
    // is open means that the release never arrived, so it cancels and is consumed; without an open
    // touch the same motion is ignored.
    const Case cases[] = {
        {"mouse drag",
         {{mouseDown(100, 600), true}, {mouseMotion(150, 500, SDL_BUTTON_LMASK), true}, {mouseUp(160, 480), true}},
         "began(200,134) moved(300,334) ended(320,374)"},
        {"motion without the button is no drag",
         {{mouseMotion(150, 500, 0), false}, {mouseDown(100, 600), true}, {mouseUp(100, 600), true}},
         "began(200,134) ended(200,134)"},
        {"other buttons are ignored",
         {{mouseDown(100, 600, SDL_BUTTON_RIGHT), false}, {mouseUp(100, 600, SDL_BUTTON_RIGHT), false}},
         ""},
        {"finger tap with its mouse copy",
         {{finger(SDL_FINGERDOWN, f1, 0.5f, 0.25f), true},
          {mouseDown(187, 166, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false},
          {mouseUp(187, 166, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false},
          {finger(SDL_FINGERUP, f1, 0.5f, 0.25f), true}},
         "began(375,1000.5) ended(375,1000.5)"},
        {"mouse copy of a tap is ignored",
         {{mouseDown(100, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false},
          {mouseMotion(120, 600, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID), false},
          {mouseUp(120, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false}},
         ""},
        {"finger copy of a click is ignored",
         {{finger(SDL_FINGERDOWN, f1, 0.5f, 0.25f, SDL_MOUSE_TOUCHID), false}, {mouseDown(100, 600), true}},
         "began(200,134)"},
        {"a second finger is ignored",
         {{finger(SDL_FINGERDOWN, f1, 0.5f, 0.25f), true},
          {finger(SDL_FINGERDOWN, f2, 0.25f, 0.5f), false},
          {finger(SDL_FINGERMOTION, f2, 0.25f, 0.75f), false},
          {finger(SDL_FINGERUP, f2, 0.25f, 0.75f), false},
          {finger(SDL_FINGERMOTION, f1, 0.5f, 0.5f), true},
          {finger(SDL_FINGERUP, f1, 0.5f, 0.5f), true}},
         "began(375,1000.5) moved(375,667) ended(375,667)"},
        {"focus lost cancels",
         {{mouseDown(100, 600), true}, {focusLost(), true}, {mouseUp(100, 600), false}},
         "began(200,134) cancelled"},
        {"a lost release cancels",
         {{mouseDown(100, 600), true}, {mouseMotion(120, 600, 0), true}},
         "began(200,134) cancelled"},
        {"window points scaled to frame pixels",
         {{mouseDown(50, 300), true}, {mouseUp(80, 240), true}},
         "began(200,134) ended(320,374)",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // Steps of a row depend on the earlier ones, so they run in order against one Director.
        // The index in the message tells which one returned the wrong value.
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(handleSdlEvent(c.steps[i].event, *Director::getInstance(), c.scale), c.steps[i].consumed)
                << "event " << i;
        EXPECT_EQ(takeLog(), c.expected);
        TearDown();
    }
}

TEST_F(SdlInputTest, KeysBecomeKeyCodes) {
    // Escape and the Android back key both map to Back, and the two Enter keys share one code. F1
    // stands for keys without a mapping.
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_ESCAPE, KeyCode::Back},    {SDLK_AC_BACK, KeyCode::Back}, {SDLK_RETURN, KeyCode::Enter},
        {SDLK_KP_ENTER, KeyCode::Enter}, {SDLK_SPACE, KeyCode::Space},  {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_LEFT, KeyCode::Left},      {SDLK_RIGHT, KeyCode::Right},  {SDLK_UP, KeyCode::Up},
        {SDLK_DOWN, KeyCode::Down},      {SDLK_a, KeyCode::A},          {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Num0},         {SDLK_9, KeyCode::Num9},       {SDLK_F1, KeyCode::Unknown},
    };
    std::vector<std::pair<KeyCode, bool>> heard;
    auto l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](KeyCode k) { heard.push_back({k, true}); };
    l->onKeyReleased = [&](KeyCode k) { heard.push_back({k, false}); };
    ed().addEventListenerWithSceneGraphPriority(l, scene_.get());

    for (const auto& [sym, code] : cases) {
        SCOPED_TRACE(sym);
        EXPECT_EQ(keyCodeFromSdl(sym), code);
        heard.clear();
        // An unmapped key is not consumed and must not reach listeners as Unknown.
        bool known = code != KeyCode::Unknown;
        EXPECT_EQ(handleSdlEvent(key(SDL_KEYDOWN, sym), *Director::getInstance()), known);
        // Sent between press and release: a repeat is refused even for a known key, and the single
        // press in the expected list shows that it was not delivered either.
        EXPECT_FALSE(handleSdlEvent(key(SDL_KEYDOWN, sym, 1), *Director::getInstance())) << "repeat";
        EXPECT_EQ(handleSdlEvent(key(SDL_KEYUP, sym), *Director::getInstance()), known);
        using Heard = std::vector<std::pair<KeyCode, bool>>;
        const Heard expected = known ? Heard{{code, true}, {code, false}} : Heard{};
        EXPECT_EQ(heard, expected);
    }
}

}  // namespace
