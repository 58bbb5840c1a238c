// One pre-select toggle: a layout button that shows its marked or plain picture and, for the call
// toggle, the amount to call. A tap only asks (`touchCallback` with the mark asked for); the mark
// itself changes when `domark` or `unmark` is called, which the panel does on the server's yes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"

namespace rarov {

class CBoxButton {
public:
    static constexpr const char* TAG = "CBoxButton";

    CBoxButton(std::shared_ptr<eng::ui::Widget> node, int index);
    CBoxButton(const CBoxButton&) = delete;
    CBoxButton& operator=(const CBoxButton&) = delete;

    using MarkFn = std::function<void(bool marked, int index)>;
    void setCallback(MarkFn fn) { callback = std::move(fn); }
    void setTouchCallback(MarkFn fn) { touchCallback = std::move(fn); }

    void domark();
    void unmark();
    bool isMark() const { return mark_; }
    void setNumber(std::int64_t amount);
    std::int64_t getNumber() const { return number; }
    void show();
    void hide();
    void setEnable(bool enabled);
    bool isClickable() const { return clickable; }

    int index() const { return index_; }
    const std::shared_ptr<eng::ui::Widget>& node() const { return _node; }
    std::string numberText() const;

private:
    void setPicture(bool marked);

    std::shared_ptr<eng::ui::Widget> _node;
    int index_;
    bool mark_ = false;
    std::int64_t number = 0;
    bool clickable = true;
    std::shared_ptr<eng::ui::Widget> lblNumber;
    MarkFn callback = [](bool, int) {};
    MarkFn touchCallback;
    eng::WeakFactory<CBoxButton> _weak{this};
};

}  // namespace rarov
