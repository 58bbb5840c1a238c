/*
 * Covers the window with a dim layer and steps through its pictures by touch. init() loads them
 * hidden, start() shows the first, and each finished touch runs nextStep(), which swaps in the
 * next one or takes the layer away after the last.
 */
#include "modules/global/components/GuideView.h"

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Sprite.h"
#include "modules/global/components/OverlayRes.h"

namespace rarov {

std::shared_ptr<GuideView> GuideView::create() {
    auto g = std::shared_ptr<GuideView>(new GuideView());
    g->init();
    return g;
}

void GuideView::init() {
    auto* director = eng::Director::getInstance();
    const eng::Size win = director->getWinSize();
    setContentSize(win);
    setColor(eng::Color3B(0, 0, 0));
    setOpacity(180);

    // In a window 1000 units high the pictures sit at 110, 864 and 856.
    const float heights[TOTAL_STEP] = {win.height / 2 - 390, win.height - 136, win.height - 144};
    for (int i = 0; i < TOTAL_STEP; ++i) {
        auto file = overlay::res("img_guide_" + std::to_string(i + 1));
        auto picture = file ? eng::Sprite::create(*file) : nullptr;
        // The slot stays null but its step still counts, so that step shows the dim layer alone.
        if (!picture) continue;
        picture->setPosition(win.width / 2, heights[i]);
        picture->setVisible(false);
        addChild(picture, i + 1);
        _pictures[i] = picture;
    }

    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming the touch here is what makes its end arrive below.
    listener->onTouchBegan = [](eng::Touch&) { return true; };
    eng::Node* self = this;
    listener->onTouchEnded = [self](eng::Touch&) { static_cast<GuideView*>(self)->nextStep(); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

eng::Node* GuideView::getPicture(int step) const {
    if (step < 1 || step > TOTAL_STEP) return nullptr;
    return _pictures[step - 1].get();
}

void GuideView::start() {
    _step = 1;
    if (auto* p = getPicture(1)) p->setVisible(true);
}

void GuideView::nextStep() {
    if (_step >= TOTAL_STEP) {
        removeFromParent(true);
        return;
    }
    // Before start() the step is 0, which has no picture, so a touch then brings up picture 1.
    if (auto* p = getPicture(_step)) p->setVisible(false);
    ++_step;
    if (auto* p = getPicture(_step)) p->setVisible(true);
}

}  // namespace rarov
