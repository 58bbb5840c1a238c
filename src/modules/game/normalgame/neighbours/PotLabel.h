// The pot label's keeper (the widget is `TotalChipsLabel`): it keeps the amount the label shows,
// which the UI self-check compares with the model.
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

}  // namespace rarov
