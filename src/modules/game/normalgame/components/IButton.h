// A tap wrapper around any layout widget: a touch that begins and ends on the widget plays the
// button sound and runs the callback with the wrapper. The chat panel names its wrappers and tells
// them apart in one shared callback.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/ui/Widget.h"

namespace rarov {

class IButton : public std::enable_shared_from_this<IButton> {
public:
    static constexpr const char* TAG = "IButton";

    // Without `keep`, the widget's children go and a button's title is emptied.
    static std::shared_ptr<IButton> create(std::shared_ptr<eng::ui::Widget> node, bool keep = false);

    struct Names {
        std::optional<std::string> name;
        std::optional<int> tag;
        std::optional<std::string> content;
    };

    void setCallback(std::function<void(IButton&)> cb) { callback = std::move(cb); }
    void click();
    void setName(const Names& names);

    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }

    std::function<void(IButton&)> callback;
    bool clickable = true;
    std::string name;
    std::optional<int> tag;
    std::string content;

private:
    explicit IButton(std::shared_ptr<eng::ui::Widget> node) : _node(std::move(node)) {}
    void bind(bool keep);

    std::shared_ptr<eng::ui::Widget> _node;
};

}  // namespace rarov
