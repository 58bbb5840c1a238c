// A scroll view whose content is a row (or column) of items laid out in order, from the top down
// in a vertical list and from the left in a horizontal one. It may have a background picture,
// which stays where it is while the items scroll over it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/ui/ImageView.h"
#include "eng/ui/ScrollView.h"

namespace eng::ui {

enum class ListViewEventType {
    OnSelectedItemStart,  // a touch began on an item
    OnSelectedItemEnd,    // that touch ended as a tap: the item is now the selected one
};

class ListView : public ScrollView {
public:
    // Where items sit across the list: Left/Right/CenterHorizontal for a vertical list,
    // Top/Bottom/CenterVertical for a horizontal one (the others mean centred).
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };
    using ListCallback = std::function<void(ListView*, ListViewEventType)>;

    static std::shared_ptr<ListView> create();
    ~ListView() override;

    // A widget added as a child becomes the last item; other nodes go into the inner container
    // without taking part in the layout.
    using ScrollView::addChild;
    void addChild(const std::shared_ptr<Node>& child, int localZOrder) override;
    void setContentSize(Size s) override;
    // Vertical unless Horizontal.
    void setDirection(Direction d) override;

    // --- items -----------------------------------------------------------------------------
    void pushBackCustomItem(const std::shared_ptr<Widget>& item);
    // Index past the end appends.
    void insertCustomItem(const std::shared_ptr<Widget>& item, size_t index);
    // The widget cloned by the default-item calls (it is not added itself).
    void setItemModel(const std::shared_ptr<Widget>& model) { _model = model; }
    const std::shared_ptr<Widget>& getItemModel() const { return _model; }
    // Without a model these do nothing.
    void pushBackDefaultItem();
    void insertDefaultItem(size_t index);
    // Out-of-range indices do nothing.
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();

    const std::vector<std::shared_ptr<Widget>>& getItems() const { return _items; }
    // Null when out of range.
    std::shared_ptr<Widget> getItem(size_t index) const;
    // -1 when the widget is not an item.
    int getIndex(const Widget* item) const;

    // Gap between neighbouring items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return _gravity; }

    // --- background picture: centred at its own size, or nine-sliced to the view's size ------
    // False when the picture cannot be had; the old one stays then.
    bool setBackGroundImage(const std::string& file, TextureResType type = TextureResType::Local);
    void removeBackGroundImage() { _background.remove(*this); }
    const std::string& getBackGroundImageFile() const { return _background.file(); }
    TextureResType getBackGroundImageResType() const { return _background.resType(); }
    void setBackGroundImageScale9Enabled(bool enabled) { _background.setScale9Enabled(*this, enabled); }
    bool isBackGroundImageScale9Enabled() const { return _background.isScale9Enabled(); }
    // In picture pixels from its top left; empty means the middle third.
    void setBackGroundImageCapInsets(const Rect& capInsets) { _background.setCapInsets(capInsets); }
    // The node drawing the picture; null without one.
    Node* getBackGroundImageRenderer() const { return _background.renderer(); }

    // --- layout ----------------------------------------------------------------------------
    // Places the items and sizes the inner container to fit them (at least the view's size).
    void doLayout();
    // Marks the layout stale (after an item changed size); it is redone before the next draw,
    // touch, scroll or jump.
    void requestDoLayout() {
        _layoutDirty = true;
        Redraw::mark();
    }

    // --- selection -------------------------------------------------------------------------
    // The index of the item last tapped, -1 before any.
    int getCurSelectedIndex() const { return _curSelectedIndex; }
    void setCurSelectedIndex(int index) { _curSelectedIndex = index; }

    // One listener of each kind; setting another replaces it.
    using ScrollView::addEventListener;
    void addEventListener(ListCallback cb) { _listCallback = std::move(cb); }

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch) override;

protected:
    ListView();

    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;
    void layoutIfNeeded() override;
    void pressDownEvent() override;
    void releaseUpEvent() override;
    void cancelUpEvent() override;

private:
    // The item that holds `w` (w itself or an ancestor of it below the inner container).
    int itemIndexContaining(const Widget* w) const;
    int itemIndexAt(Vec2 worldPoint) const;
    void selectionStart(int index);
    void selectionEnd();
    void fireListEvent(ListViewEventType type);

    std::vector<std::shared_ptr<Widget>> _items;
    std::shared_ptr<Widget> _model;
    float _itemsMargin = 0;
    Gravity _gravity = Gravity::CenterHorizontal;
    bool _layoutDirty = false;
    int _curSelectedIndex = -1;
    int _pressedIndex = -1;
    ListCallback _listCallback;
    detail::BackgroundPicture _background;
};

}  // namespace eng::ui
