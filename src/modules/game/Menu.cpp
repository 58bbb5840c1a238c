/*
 * Builds a column of image buttons from the rows a subclass lists, then slides it into view and
 * out again. `init` must run before `show` or `hide`, since both move the layer that `initMenu`
 * creates. Each row's id travels as its button's tag: a tap goes from the button's listener to
 * `itemClick`, which runs the owner's callback and then looks at the tag. Closures kept by buttons
 * and actions hold the menu weakly, so they never prolong its life.
 */
#include "modules/game/Menu.h"

#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Scale9Sprite.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "platform/Platform.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

Menu::Menu(Passkey, Params params) : _cb(std::move(params.cb)) {
    winSize = eng::Director::getInstance()->getVisibleSize();
    // With a height of 0, `show` would start the panel at y = -100, under the screen, so a size
    // that is not positive is replaced whole.
    if (winSize.width <= 0 || winSize.height <= 0) winSize = eng::Size(750, 1334);
    setName(TAG);
}

Menu::~Menu() = default;

void Menu::init() {
    _menuData.clear();
    // The list has to be complete before `initMenu`, which takes the panel's height from the
    // number of rows.
    initMenuItemData();
    initMenu();
}

// Rows start enabled; a mode greys one by clearing `state` before the layout. An unknown pattern,
// or no `gameRes`, leaves the image path empty, and the row still gets its button.
MenuItemData Menu::makeItem(int id) {
    MenuItemData item;
    item.id = id;
    item.state = true;
    Runtime& rt = table::rt();
    if (rt.gameRes) {
        item.normalImg = rt.gameRes->getPattern("gamemenu_item_normal", {id}).value_or("");
        item.pressImg = rt.gameRes->getPattern("gamemenu_item_press", {id}).value_or("");
    }
    return item;
}

void Menu::initMenu() {
    menu_width = kMenuWidth;
    // Three rows give 3 * 90 + 50 = 320; an empty list gives 50.
    menu_height = static_cast<float>(_menuData.size()) * MENUBG_MENUITEM_HEIGHT + kMenuPadding;
    _menuLayer = eng::Node::create();
    _menuLayer->setName("menu_layer");
    _menuLayer->setContentSize(eng::Size(menu_width, menu_height));
    _menuLayer->setVisible(false);
    addChild(_menuLayer);

    if (auto bg = eng::Scale9Sprite::create(table::resPath("menu_bg"))) {
        bg->setName("menu_bg");
        bg->setAnchorPoint({0, 0});
        bg->setContentSize(eng::Size(menu_width, menu_height));
        _menuLayer->addChild(bg, 0);
    }
    _buttons.clear();
    for (std::size_t i = 0; i < _menuData.size(); ++i) addMenuItem(static_cast<int>(i) + 1, _menuData[i]);
}

void Menu::addMenuItem(int position, const MenuItemData& item) {
    auto button = eng::ui::Button::create(item.normalImg, item.pressImg);
    button->setName("menu_item_" + std::to_string(item.id));
    button->setTag(item.id);
    button->setAnchorPoint({0, 0});
    // The bottom edge of the row, counted down from the top. In a menu of three rows (height 320)
    // the first sits at 320 - 25 - 90 = 205 and the last at 25, which leaves equal margins above
    // and below.
    const float y = menu_height - kItemTop - MENUBG_MENUITEM_HEIGHT * static_cast<float>(position);
    button->setPosition(kItemX, y);
    // The menu owns the button and the button owns this listener; a strong pointer here would
    // close a cycle and neither would be freed.
    std::weak_ptr<Menu> weak = self<Menu>();
    button->addClickEventListener([weak](eng::ui::Widget* w) {
        auto menu = weak.lock();
        if (menu && w) menu->itemClick(*w);
    });
    if (item.state) {
        button->setTouchEnabled(true);
        button->setOpacity(255);
    } else {
        button->setTouchEnabled(false);
        button->setOpacity(kDisabledOpacity);
    }
    _menuLayer->addChild(button, 1);
    _buttons.push_back(button);
    // A line under every row but the last, over the buttons.
    if (static_cast<std::size_t>(position) < _menuData.size()) {
        if (auto line = eng::Scale9Sprite::create(table::resPath("menu_line"))) {
            line->setName("menu_line");
            line->setAnchorPoint({0, 0.5f});
            line->setPosition(kItemX + kLineOffsetX, y - kLineOffsetY);
            _menuLayer->addChild(line, 2);
        }
    }
}

std::shared_ptr<eng::ui::Button> Menu::itemButton(int id) const {
    for (const auto& b : _buttons)
        if (b->getTag() == id) return b;
    return nullptr;
}

void Menu::itemClick(eng::ui::Widget& button) {
    // The callback may take the menu down; the listener's locked pointer keeps it alive until this
    // call returns.
    if (_cb) _cb();
    if (button.getTag() == MENUITEM_MALL) {
        Runtime& rt = table::rt();
        if (rt.host.platform) rt.host.platform->goShop();
    }
}

void Menu::show() {
    _menuLayer->setPosition(kShowX, winSize.height - kShowBelowTop);
    // The move is relative, so the rest of an earlier slide would add to it and the panel would
    // stop in the wrong place.
    _menuLayer->stopAllActions();
    setVisible(true);
    _menuLayer->setVisible(true);
    // At a height of 1334 a menu of 320 starts at y = 1234 and comes to rest at 914.
    _menuLayer->runAction(eng::MoveBy::create(kSlideTime, eng::Vec2(0, -menu_height)));
}

void Menu::hide() {
    std::weak_ptr<Menu> weak = self<Menu>();
    _menuLayer->stopAllActions();
    // The rise starts from wherever the panel is, even halfway through its drop. The menu leaves
    // its parent only as the last step, or the slide would not be seen.
    _menuLayer->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideTime, eng::Vec2(0, menu_height + kHideExtra)),
                                                eng::CallFunc::create([weak] {
                                                    if (auto menu = weak.lock()) menu->removeFromParent();
                                                })));
}

}  // namespace rarov
