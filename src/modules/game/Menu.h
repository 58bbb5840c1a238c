// The table menu: a column of image buttons that drops in below the top left corner when the
// table's menu button is tapped. `Menu` is the base of every mode's menu: it lays the items out,
// greys the ones that cannot be used, slides, and on a tap hides itself (through the view's
// callback) before its subclass acts on the item. A menu is built afresh at each opening from
// the desk model of that moment and never reused.
//
// Built in two phases (`create<T>()` constructs, then `init()` runs the item-list hook the mode
// fills, then lays the items out).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "eng/Node.h"
#include "eng/ui/Button.h"

namespace rarov {

// One row of a menu.
struct MenuItemData {
    int id = 0;
    // True: the row takes taps; false: drawn faint and untouchable.
    bool state = false;
    std::string normalImg;
    std::string pressImg;
};

class Menu : public eng::Layer {
protected:
    class Passkey {
        Passkey() = default;
        friend class Menu;
    };

public:
    static constexpr const char* TAG = "Menu";

    static constexpr int MENUITEM_BACK = 1;
    static constexpr int MENUITEM_GAMEDESCRITION = 5;
    static constexpr int MENUITEM_SETTING = 7;
    static constexpr int MENUITEM_MALL = 15;

    // The row pitch.
    static constexpr float MENUBG_MENUITEM_HEIGHT = 90;
    static constexpr float kMenuWidth = 305;
    // The background's height beyond the rows.
    static constexpr float kMenuPadding = 50;
    static constexpr float kItemX = 15;
    static constexpr float kItemTop = 25;
    static constexpr float kLineOffsetX = 32;
    static constexpr float kLineOffsetY = 5;
    static constexpr std::uint8_t kDisabledOpacity = 50;
    static constexpr float kSlideTime = 0.1f;
    // Where the panel starts its drop: this far right, and its bottom this far below the top.
    static constexpr float kShowX = 20;
    static constexpr float kShowBelowTop = 100;
    static constexpr float kHideExtra = 30;

    struct Params {
        // Run first on every tap; the table view hides the menu with it.
        std::function<void()> cb;
    };

    template <class T>
    static std::shared_ptr<T> create(Params params) {
        static_assert(std::is_base_of_v<Menu, T>);
        auto menu = std::make_shared<T>(Passkey{}, std::move(params));
        static_cast<Menu&>(*menu).init();
        return menu;
    }

    Menu(Passkey, Params params);
    ~Menu() override;

    // ---- showing ----
    std::shared_ptr<eng::Node> node() { return self<eng::Node>(); }
    // Drops the panel into view.
    virtual void show();
    // Slides the panel out, then takes the menu off its parent.
    virtual void hide();

    const std::vector<MenuItemData>& menuData() const { return _menuData; }
    // The button of an item, or none.
    std::shared_ptr<eng::ui::Button> itemButton(int id) const;
    const std::shared_ptr<eng::Node>& menuLayer() const { return _menuLayer; }

    float menu_width = kMenuWidth;
    float menu_height = kMenuPadding;
    eng::Size winSize;

protected:
    // The second phase: the item list, then the layout.
    virtual void init();
    // Fills `_menuData`; every concrete menu overrides it.
    virtual void initMenuItemData() {}
    virtual void initMenu();
    // The button of item `position` (1 = top).
    virtual void addMenuItem(int position, const MenuItemData& item);
    // A tap on an item's button; subclasses call the base first, then act on the item's id.
    virtual void itemClick(eng::ui::Widget& button);

    // An item of the id with its images from the `GameRes` patterns.
    static MenuItemData makeItem(int id);

    std::function<void()> _cb;
    std::vector<MenuItemData> _menuData;
    std::shared_ptr<eng::Node> _menuLayer;
    std::vector<std::shared_ptr<eng::ui::Button>> _buttons;
};

}  // namespace rarov
