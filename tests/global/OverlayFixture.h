// A module runtime with a running scene and a manual clock, for the overlays' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RarovApi/RarovMain.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Node.h"
#include "support/TestRuntime.h"

namespace rarov::test {

// Loads a module runtime on a reset engine, runs an empty scene in it and gives derived tests a
// hand-driven clock and simulated taps. SetUp builds engine, runtime and scene in that order;
// TearDown releases nodes and scene before the director and the runtime they live in.
class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine(dir);
        rt = RarovMain::load(makeHost().services());
        rt->zt.log.setSink([](const std::string&) {});
        scene = eng::Scene::create();
        director()->runWithScene(scene);
        director()->advance(1.0 / 60);
        rt->gameScene = scene;
    }
    void TearDown() override {
        keep.clear();
        scene.reset();
        director()->reset();
        rt.reset();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static void advance(double seconds) { director()->advance(seconds); }
    static void frame() { director()->step(1.0f / 60.0f); }
    static void tap(eng::Vec2 at) {
        auto* events = director()->getEventDispatcher();
        events->dispatchTouchBegan(at);
        events->dispatchTouchEnded(at);
    }
    // A node under everything that counts the touches reaching it.
    std::shared_ptr<int> addTouchCounter() {
        // Shared with the listener, so the count outlives this call on both sides.
        auto count = std::make_shared<int>(0);
        auto below = eng::Node::create();
        scene->addChild(below, -100);
        auto listener = eng::EventListenerTouchOneByOne::create();
        // Checks no position, so a touch anywhere counts unless something above takes it first.
        listener->onTouchBegan = [count](eng::Touch&) {
            ++*count;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below.get());
        // The listener was registered with a raw node pointer; holding the node here keeps it
        // alive until TearDown.
        keep.push_back(below);
        return count;
    }

    // Declared first, so it is destroyed last, after the runtime.
    TempDir dir;
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<eng::Scene> scene;
    std::vector<std::shared_ptr<eng::Node>> keep;
};

}  // namespace rarov::test
