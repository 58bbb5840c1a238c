// The pot label's keeper (the widget is `TotalChipsLabel`): it keeps the amount the label shows,
// which the UI self-check compares with the model. The table view writes the label's text itself;
// `InertPotLabel` only keeps the amount.
#pragma once

#include <cstdint>

namespace rarov {

class PotLabel {
public:
    static constexpr const char* TAG = "PotLabel";
    virtual ~PotLabel() = default;
    virtual void setValue(std::int64_t amount) = 0;
    virtual std::int64_t getValue() const = 0;
};

class InertPotLabel : public PotLabel {
public:
    static constexpr const char* TAG = "InertPotLabel";
    void setValue(std::int64_t amount) override { _amount = amount; }
    std::int64_t getValue() const override { return _amount; }

private:
    std::int64_t _amount = 0;
};

}  // namespace rarov
