// The settings dialog at a sit-and-go table ("settingsng"): the ordinary settings dialog, which
// closes under this name. The wait-for-big-blind row hides itself on every desk that is not a
// friend room.
#pragma once

#include "modules/game/normalgame/dialog/DialogSetting.h"

namespace rarov {

class DialogSettingSNG : public DialogSetting {
public:
    static constexpr const char* TAG = "DialogSettingSNG";
    static constexpr const char* kName = "settingsng";

    void close() override;

protected:
    explicit DialogSettingSNG(const DialogOpenParams& params) : DialogSetting(params) {}
    friend class DialogBase;
};

}  // namespace rarov
