// One frame of engine logic without pixels: actions, update slots, timers, and the traversal
// that composes every node's transform (drawn into a renderer that draws nothing); and the
// taking down of many animated nodes at once.
#include <benchmark/benchmark.h>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/NullRenderer.h"

namespace {

// 2,000 nodes in 40 groups of 49 plus their group nodes and a root; 200 of them run actions and
// 20 have timers.
void BM_LogicFrame(benchmark::State& state) {
    auto* director = eng::Director::getInstance();
    director->reset();
    eng::NullRenderer renderer;
    director->setRenderer(state.range(0) ? &renderer : nullptr);
    auto scene = eng::Scene::create();
    director->runWithScene(scene);

    int made = 0, actions = 0;
    auto root = eng::Node::create();
    scene->addChild(root);
    ++made;
    while (made < 2000) {
        auto group = eng::Node::create();
        group->setPosition(static_cast<float>(made % 700), static_cast<float>(made % 1300));
        root->addChild(group, made % 3);
        ++made;
        for (int i = 0; i < 49 && made < 2000; ++i, ++made) {
            auto n = eng::Node::create();
            n->setContentSize({40, 40});
            n->setAnchorPoint({0.5f, 0.5f});
            n->setPosition(static_cast<float>(i * 7), static_cast<float>(i * 3));
            n->setRotation(static_cast<float>(i));
            group->addChild(n, i % 5);
            if (actions < 200 && i % 10 == 0) {
                auto there = eng::MoveBy::create(1.0f, {30, 10});
                auto back = eng::MoveBy::create(1.0f, {-30, -10});
                n->runAction(eng::RepeatForever::create(eng::Sequence::create(there, back)));
                ++actions;
            } else if (actions < 200 && i % 10 == 5) {
                n->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
                ++actions;
            }
            if (made % 100 == 0) n->schedule([](float) {}, 0.25f);
        }
    }
    director->step(1.0f / 60);  // starts everything

    for (auto _ : state) director->step(1.0f / 60);
    state.counters["nodes"] = made;
    state.counters["actions"] = static_cast<double>(actions);
    director->setRenderer(nullptr);
    director->reset();
}
BENCHMARK(BM_LogicFrame)->Arg(0)->Arg(1)->ArgName("with_traversal")->Unit(benchmark::kMicrosecond);

// Taking down a layer of `range(0)` animated nodes, as a table view goes on its reload: the
// layer leaves the scene with clean-up, which stops every node's actions.
void BM_RemoveAnimatedLayer(benchmark::State& state) {
    auto* director = eng::Director::getInstance();
    director->reset();
    auto scene = eng::Scene::create();
    director->runWithScene(scene);
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = eng::Node::create();
        scene->addChild(layer);
        for (int i = 0; i < state.range(0); ++i) {
            auto n = eng::Node::create();
            layer->addChild(n);
            n->runAction(eng::Sequence::create(eng::DelayTime::create(5), eng::RemoveSelf::create()));
        }
        director->step(1.0f / 60);
        state.ResumeTiming();
        layer->removeFromParent();
    }
    state.counters["nodes"] = static_cast<double>(state.range(0));
    director->reset();
}
BENCHMARK(BM_RemoveAnimatedLayer)->Arg(1'000)->Arg(20'000)->ArgName("nodes")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
