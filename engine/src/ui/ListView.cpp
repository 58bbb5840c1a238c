/*
 * Arranges widgets in a row or a column inside a scroll view's inner container and tracks which
 * one is pressed and which is selected. An item is held twice, as a child of the inner container
 * and, in index order, in _items, so both must change together. Changes call requestDoLayout(),
 * and layoutIfNeeded() runs doLayout() when the layout is dirty. Touches come in by two paths,
 * interceptTouchEvent() for widgets inside the list and the press, release and cancel events for
 * the list itself; both work through _pressedIndex, selectionStart() and selectionEnd().
 */
#include "eng/ui/ListView.h"

#include <algorithm>

namespace eng::ui {

std::shared_ptr<ListView> ListView::create() { return std::shared_ptr<ListView>(new ListView()); }

ListView::ListView() {
    setWidgetKind("ListView");
    setDirection(Direction::Vertical);
}

ListView::~ListView() = default;

std::shared_ptr<Widget> ListView::createCloneInstance() const { return create(); }

// A widget added this way becomes the last item, so no existing index shifts and the selected and
// pressed indexes can stay as they are. Other nodes go to the scroll view and take no part in the
// layout.
void ListView::addChild(const std::shared_ptr<Node>& child, int localZOrder) {
    if (auto w = std::dynamic_pointer_cast<Widget>(child)) {
        getInnerContainer()->addChild(w, localZOrder);
        _items.push_back(w);
        requestDoLayout();
        return;
    }
    ScrollView::addChild(child, localZOrder);
}

void ListView::setContentSize(Size s) {
    ScrollView::setContentSize(s);
    _background.fit(s);
    requestDoLayout();
}

bool ListView::setBackGroundImage(const std::string& file, TextureResType type) {
    if (!_background.set(*this, file, type)) return false;
    _background.fit(getContentSize());
    return true;
}

void ListView::setDirection(Direction d) {
    ScrollView::setDirection(d);
    requestDoLayout();
}

// ---- items -------------------------------------------------------------------------------------

void ListView::pushBackCustomItem(const std::shared_ptr<Widget>& item) { insertCustomItem(item, _items.size()); }

void ListView::insertCustomItem(const std::shared_ptr<Widget>& item, size_t index) {
    if (!item) return;
    // An index past the end appends.
    index = std::min(index, _items.size());
    // Added first: a widget that already has a parent throws before the list changes.
    getInnerContainer()->addChild(item, item->getLocalZOrder());
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    // The selection follows its widget: with item 2 selected, an insert at 1 makes it 3, and an
    // insert at 3 leaves it at 2. With no selection it is -1, below any index, and stays so.
    if (_curSelectedIndex >= static_cast<int>(index)) ++_curSelectedIndex;
    // A press in progress is dropped rather than shifted, so a release after the list has changed
    // selects nothing.
    _pressedIndex = -1;
    requestDoLayout();
}

void ListView::pushBackDefaultItem() {
    if (_model) pushBackCustomItem(_model->clone());
}

void ListView::insertDefaultItem(size_t index) {
    if (_model) insertCustomItem(_model->clone(), index);
}

void ListView::removeItem(size_t index) {
    if (index >= _items.size()) return;
    // This copy keeps the item alive after the erase, until the container has let go of it.
    auto item = _items[index];
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    getInnerContainer()->removeChild(item, true);
    int i = static_cast<int>(index);
    // Removing the selected item clears the selection; removing one before it moves the index down
    // with its widget. No list event is fired for either.
    if (_curSelectedIndex == i) {
        _curSelectedIndex = -1;
    } else if (_curSelectedIndex > i) {
        --_curSelectedIndex;
    }
    _pressedIndex = -1;
    requestDoLayout();
}

void ListView::removeLastItem() {
    if (!_items.empty()) removeItem(_items.size() - 1);
}

void ListView::removeAllItems() {
    // The items are moved out first, so the list is already empty while the container removes them
    // one by one.
    auto items = std::move(_items);
    _items.clear();
    for (auto& item : items) getInnerContainer()->removeChild(item, true);
    _curSelectedIndex = -1;
    _pressedIndex = -1;
    requestDoLayout();
}

std::shared_ptr<Widget> ListView::getItem(size_t index) const {
    return index < _items.size() ? _items[index] : nullptr;
}

// Compares addresses, so a clone of an item isn't found; -1 means not an item.
int ListView::getIndex(const Widget* item) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i].get() == item) return static_cast<int>(i);
    return -1;
}

void ListView::setItemsMargin(float margin) {
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setGravity(Gravity g) {
    _gravity = g;
    requestDoLayout();
}

// ---- layout ------------------------------------------------------------------------------------

void ListView::layoutIfNeeded() {
    if (_layoutDirty) doLayout();
}

// Works in two passes: the first adds up the items' extents to size the inner container, the
// second places them, since a column starts from the container's top and needs its height.
void ListView::doLayout() {
    _layoutDirty = false;
    const auto& inner = getInnerContainer();
    // An item removed through the inner container is no longer one.
    std::erase_if(_items, [&](const auto& item) { return item->getParent() != inner.get(); });

    Size view = getContentSize();
    bool horizontal = getDirection() == Direction::Horizontal;
    float total = 0;
    for (const auto& item : _items) {
        Size s = item->getBoundingBox().size;
        total += horizontal ? s.width : s.height;
    }
    // Margins lie between items only: heights 40 and 60 with a margin of 10 give 40 + 60 + 10 =
    // 110.
    if (!_items.empty()) total += _itemsMargin * static_cast<float>(_items.size() - 1);
    setInnerContainerSize(horizontal ? Size{total, view.height} : Size{view.width, total});
    // Read back rather than assumed, so that items are placed against the size the container
    // really has.
    Size in = getInnerContainerSize();

    // Places each item's bounding box, whatever its anchor, scale or rotation.
    float cursor = horizontal ? 0 : in.height;
    for (const auto& item : _items) {
        Rect box = item->getBoundingBox();
        Size s = box.size;
        Vec2 origin;
        if (horizontal) {
            origin.x = cursor;
            cursor += s.width + _itemsMargin;
            // Only the gravities that act across the row matter here; a Left or Right left over
            // from a column centres the items.
            switch (_gravity) {
            case Gravity::Bottom: origin.y = 0; break;
            case Gravity::Top: origin.y = in.height - s.height; break;
            default: origin.y = (in.height - s.height) / 2; break;
            }
        } else {
            // Node coordinates grow upwards, so a column fills from the top down. In a container
            // 110 high with a margin of 10, an item 40 high gets y = 70, the cursor drops to 60,
            // and the next item, 60 high, gets y = 0.
            origin.y = cursor - s.height;
            cursor -= s.height + _itemsMargin;
            switch (_gravity) {
            case Gravity::Left: origin.x = 0; break;
            case Gravity::Right: origin.x = in.width - s.width; break;
            default: origin.x = (in.width - s.width) / 2; break;
            }
        }
        // Shifts the item by the distance its box is off: if the box starts at x = 30 and should
        // start at 0, an item positioned at 50 moves to 20.
        item->setPosition(item->getPosition() + (origin - box.origin));
    }
}

// ---- selection ---------------------------------------------------------------------------------

int ListView::itemIndexContaining(const Widget* w) const {
    const Node* inner = getInnerContainer().get();
    const Node* n = w;
    while (n && n->getParent() != inner) n = n->getParent();
    if (!n) return -1;
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i].get() == n) return static_cast<int>(i);
    return -1;
}

// Where items overlap, the lowest index wins, whatever their z order.
int ListView::itemIndexAt(Vec2 worldPoint) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->isVisible() && _items[i]->hitTest(worldPoint)) return static_cast<int>(i);
    return -1;
}

void ListView::fireListEvent(ListViewEventType type) {
    if (!_listCallback) return;
    // The list and a copy of the function are held during the call, so a callback that releases
    // the list or sets another callback doesn't destroy what is running.
    auto keep = weak_from_this().lock();
    auto cb = _listCallback;
    cb(this, type);
}

void ListView::selectionStart(int index) {
    _pressedIndex = index;
    if (index >= 0) fireListEvent(ListViewEventType::OnSelectedItemStart);
}

// The indexes are updated before the event, so the callback already reads the new selection.
// Without a pressed item nothing happens.
void ListView::selectionEnd() {
    if (_pressedIndex < 0) return;
    _curSelectedIndex = _pressedIndex;
    _pressedIndex = -1;
    fireListEvent(ListViewEventType::OnSelectedItemEnd);
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch) {
    // The scroll view first: it decides whether this touch has become a drag.
    ScrollView::interceptTouchEvent(event, sender, touch);
    // The list's own touches are left to pressDownEvent() and releaseUpEvent(), which would
    // otherwise handle them a second time.
    if (!isTouchEnabled() || !isEnabled() || sender == this) return;
    switch (event) {
    case TouchEventType::Began: selectionStart(itemIndexContaining(sender)); break;
    case TouchEventType::Moved:
        // Once the touch has become a drag, the press is forgotten and its end can't select.
        if (sender->isTouchTakenOver()) _pressedIndex = -1;
        break;
    case TouchEventType::Ended:
        // The same test the sender uses for its own click.
        if (!sender->isTouchTakenOver() && sender->hitTest(touch.getLocation())) {
            selectionEnd();
        }
        // Also clears a press that ended outside the sender, which would otherwise last into the
        // next touch.
        _pressedIndex = -1;
        break;
    case TouchEventType::Canceled: _pressedIndex = -1; break;
    }
}

// Touches on rows that take no touches themselves reach the list directly.
void ListView::pressDownEvent() {
    ScrollView::pressDownEvent();
    selectionStart(itemIndexAt(getTouchBeganPosition()));
}

// Selects only if the finger lifts over the item it went down on; sliding from item 1 to item 2
// selects neither.
void ListView::releaseUpEvent() {
    if (_pressedIndex >= 0 && itemIndexAt(getTouchEndPosition()) == _pressedIndex) selectionEnd();
    _pressedIndex = -1;
    ScrollView::releaseUpEvent();
}

void ListView::cancelUpEvent() {
    _pressedIndex = -1;
    ScrollView::cancelUpEvent();
}

// ---- cloning -----------------------------------------------------------------------------------

void ListView::copySpecialProperties(const Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return;
    _itemsMargin = m->_itemsMargin;
    _gravity = m->_gravity;
    // The default item is cloned, so changing one list's template leaves the other's alone.
    _model = m->_model ? m->_model->clone() : nullptr;
    _background.copyFrom(*this, m->_background);
    _background.fit(getContentSize());
    requestDoLayout();
}

// Goes through _items rather than the container's children, so the copy has the same index order.
void ListView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return;
    for (const auto& item : m->_items) {
        auto c = item->clone();
        // Set before the insert, because insertCustomItem() passes the item's own z order to the
        // container.
        c->setLocalZOrder(item->getLocalZOrder());
        pushBackCustomItem(c);
    }
    // Widgets the model holds beside its items stay beside them.
    for (const auto& child : m->getInnerContainer()->getChildren()) {
        auto cw = std::dynamic_pointer_cast<Widget>(child);
        if (cw && m->getIndex(cw.get()) < 0) getInnerContainer()->addChild(cw->clone(), cw->getLocalZOrder());
    }
}

}  // namespace eng::ui
