// The picture of the poker hand rankings ("handranks"), opened from the contest tables' menus. A
// tap anywhere closes it; it sends nothing and handles no event.
#pragma once

#include <memory>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace rarov {

class HandRanks : public DialogBase {
public:
    static constexpr const char* TAG = "HandRanks";

protected:
    explicit HandRanks(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
};

}  // namespace rarov
