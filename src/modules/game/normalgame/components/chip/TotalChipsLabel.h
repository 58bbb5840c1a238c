// `TotalChipsLabel`: the table's pot label ("POT: 1.2K"). It wraps the layout's text widget (or a
// plain label) and keeps the amount it last showed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>


namespace eng {
class Node;
}

namespace rarov {

class TotalChipsLabel {
public:
    static constexpr const char* TAG = "TotalChipsLabel";

    // `node` is a text widget or a label.
    explicit TotalChipsLabel(std::weak_ptr<eng::Node> node) : _node(std::move(node)) {}

    // Shows "POT: %s" with the amount as a chip amount, and keeps it.
    void setValue(std::int64_t amount);
    std::int64_t getValue() const { return _value; }
    // What the label reads now; empty when the label is gone.
    std::string getText() const;

private:
    std::weak_ptr<eng::Node> _node;
    std::int64_t _value = 0;
};

}  // namespace rarov
