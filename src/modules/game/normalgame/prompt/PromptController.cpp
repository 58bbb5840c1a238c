#include "modules/game/normalgame/prompt/PromptController.h"

#include "common/ET.h"
#include "common/EventTypes.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/prompt/PromptView.h"

namespace rarov {

std::shared_ptr<PromptView> PromptController::promptView() const {
    return std::dynamic_pointer_cast<PromptView>(_view);
}

std::shared_ptr<IView> PromptController::onInitView() {
    auto view = PromptView::create();
    if (!view) {
        loge(view.error().reason, TAG);
        return nullptr;
    }
    return *view;
}

void PromptController::onInitModuleEvent() {
    using C = PromptController;
    addModuleEvent<ET::UPDATE_GAME_PROMPT_TOP>(with<C>([](C& c, const PromptTopArgs& a) {
        if (auto v = c.promptView()) v->topTipsGoBroadcast(a);
    }));
    addModuleEvent<ET::UPDATE_GAME_PROMPT_MID>(with<C>([](C& c, const PromptMidArgs& a) {
        if (auto v = c.promptView()) v->updatePromptMid(a);
    }));
    addModuleEvent<ET::HIDE_GAME_PROMPT_MID>(with<C>([](C& c) {
        if (auto v = c.promptView()) v->hidePromptMid();
    }));
    // The top prompt is the marquee's, which hides it itself: registered so that the id has a
    // handler while the table is up, and does nothing.
    addModuleEvent<ET::HIDE_GAME_PROMPT_TOP>([] {});
}

}  // namespace rarov
