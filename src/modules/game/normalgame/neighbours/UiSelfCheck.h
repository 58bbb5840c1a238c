// The UI self-check (the widget is `GameUICheck`): it compares what the table shows with the desk
// model for one kind of check (`CHECKUI_` of GameConstants), repairs what it can and answers true
// on a mismatch it cannot repair. `InertUiSelfCheck` finds nothing wrong (for views that switch it off).
#pragma once

namespace rarov {

class UiSelfCheck {
public:
    static constexpr const char* TAG = "UiSelfCheck";
    virtual ~UiSelfCheck() = default;
    virtual bool checkUI(int kind) = 0;
    // Whether the last fatal result still needs the table's reload; false when my seat asks for
    // that reload itself (my hand missing from the model, which my seat finds as it deals).
    virtual bool needsReload() const { return true; }
};

class InertUiSelfCheck : public UiSelfCheck {
public:
    static constexpr const char* TAG = "InertUiSelfCheck";
    bool checkUI(int) override { return false; }
};

}  // namespace rarov
