// The table menu that slides in from the top left (the widget is `MenuNormal`, base `Menu`). The
// view makes one at each opening through its `createMenu` hook; none means no menu opens, which is
// what the table has until the menu lands.
#pragma once

#include <memory>

namespace eng {
class Node;
}

namespace rarov {

class TableMenu {
public:
    static constexpr const char* TAG = "TableMenu";
    virtual ~TableMenu() = default;
    virtual std::shared_ptr<eng::Node> node() = 0;
    virtual void show() = 0;
    // Slides out, then takes itself off its parent.
    virtual void hide() = 0;
};

}  // namespace rarov
