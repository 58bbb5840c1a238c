// The time-extension button on "pan_calltime" (the widget is `CallTime`). Until it lands,
// `InertTimeBankButton` keeps the panel hidden whatever the view asks.
#pragma once

namespace rarov {

class TimeBankButton {
public:
    static constexpr const char* TAG = "TimeBankButton";
    virtual ~TimeBankButton() = default;
    virtual void updateCallTimeCost() = 0;
    virtual void setBtnCanTouch(bool canTouch) = 0;
    virtual void setVisible(bool visible) = 0;
};

class InertTimeBankButton : public TimeBankButton {
public:
    static constexpr const char* TAG = "InertTimeBankButton";
    void updateCallTimeCost() override {}
    void setBtnCanTouch(bool) override {}
    void setVisible(bool) override {}
};

}  // namespace rarov
