// The dialog manager's view: an empty full-screen layer over the table view, the parent of every
// open dialog, which it stacks by z-order (the later of two equal ones on top).
#pragma once

#include <memory>

#include "framework/vc/IView.h"

namespace rarov {

class DialogView : public IView {
public:
    static constexpr const char* TAG = "DialogView";
    static std::shared_ptr<DialogView> create();

protected:
    DialogView() = default;
};

}  // namespace rarov
