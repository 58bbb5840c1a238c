// The table prompts' sub-controller: the table controller makes it with every table view and shows
// its view on the table at PROMPT_MODULE_ZORDER. It is driven by events only, so the table's
// controller and view and those of the other modes can raise a prompt without holding it; its
// handlers go with the view.
#pragma once

#include <memory>

#include "framework/vc/IController.h"

namespace rarov {

class PromptView;

class PromptController : public IController {
public:
    static constexpr const char* TAG = "PromptController";

    std::shared_ptr<PromptView> promptView() const;
    // The view still exists (a prompt that arrives after it is gone is ignored).
    bool isPromptInDeskValid() const { return promptView() != nullptr; }

protected:
    PromptController() = default;
    friend class IController;

    void onInitModuleEvent() override;
    std::shared_ptr<IView> onInitView() override;
};

}  // namespace rarov
