// The UI self-check (the widget is `GameUICheck`): it compares what the table shows with the desk
// model for one kind of check (`CHECKUI_` of GameConstants), repairs what it can and answers true
// on a mismatch it cannot repair. Until it lands, `InertUiSelfCheck` finds nothing wrong.
#pragma once

namespace rarov {

class UiSelfCheck {
public:
    static constexpr const char* TAG = "UiSelfCheck";
    virtual ~UiSelfCheck() = default;
    virtual bool checkUI(int kind) = 0;
};

class InertUiSelfCheck : public UiSelfCheck {
public:
    static constexpr const char* TAG = "InertUiSelfCheck";
    bool checkUI(int) override { return false; }
};

}  // namespace rarov
