// The panel: a container widget with an optional background (a colour or gradient, and a
// picture), optional clipping of its children, and an arrangement of its widget children:
// absolute (as placed), a vertical stack from the top down, or a row from left to right.
//
// A linear arrangement places each visible widget child by its bounding box, so children keep
// their own anchor points; its LinearLayoutParameter gives the margins around it and its
// alignment across the stack. Invisible children take no room. The arrangement is redone before
// drawing when something marked it dirty (children added, a new size or type,
// requestDoLayout()), or at once with forceDoLayout(). Anchored at the bottom left; touches are
// off by default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

class Layout : public Widget {
public:
    enum class Type { Absolute, Vertical, Horizontal };
    enum class BackGroundColorType { None, Solid, Gradient };

    static std::shared_ptr<Layout> create();

    // --- background colour ---------------------------------------------------------------
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour.
    void setBackGroundColor(Color3B color);
    Color3B getBackGroundColor() const { return _color; }
    // The gradient's colours, from the start to the end of the gradient vector.
    void setBackGroundColor(Color3B start, Color3B end);
    Color3B getBackGroundStartColor() const { return _startColor; }
    Color3B getBackGroundEndColor() const { return _endColor; }
    // The gradient's direction (y up); (0, -1), the default, runs from the top down.
    void setBackGroundColorVector(Vec2 vector);
    Vec2 getBackGroundColorVector() const { return _colorVector; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }

    // --- background picture: centred at its own size, or nine-sliced to the content size ----
    // False when the picture cannot be had; the old one stays then.
    bool setBackGroundImage(const std::string& file, TextureResType type = TextureResType::Local);
    void removeBackGroundImage();
    const std::string& getBackGroundImageFile() const { return _image.file(); }
    TextureResType getBackGroundImageResType() const { return _image.resType(); }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _image.isScale9Enabled(); }
    // In picture pixels from its top left; empty means the middle third.
    void setBackGroundImageCapInsets(const Rect& capInsets) { _image.setCapInsets(capInsets); }
    const Rect& getBackGroundImageCapInsets() const { return _image.capInsets(); }
    // The picture's own size; zero without one.
    Size getBackGroundImageTextureSize() const { return _image.size(); }
    // The node drawing the picture; null without one.
    Node* getBackGroundImageRenderer() const { return _image.renderer(); }

    // --- arrangement -----------------------------------------------------------------------
    void setLayoutType(Type type);
    Type getLayoutType() const { return _layoutType; }
    // Marks the arrangement for redoing before the next drawing.
    void requestDoLayout() { _layoutDirty = true; }
    bool isLayoutDirty() const { return _layoutDirty; }
    // Arranges the children now.
    void forceDoLayout();

    using Node::addChild;
    void addChild(const std::shared_ptr<Node>& child, int localZOrder) override;
    void setContentSize(Size size) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) override;

protected:
    Layout();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    // Places the children for the layout type; called when the arrangement is dirty.
    virtual void doLayout();

private:
    void updateBackground();

    BackGroundColorType _colorType = BackGroundColorType::None;
    Color3B _color{127, 127, 127};
    Color3B _startColor = Color3B::WHITE;
    Color3B _endColor{127, 127, 127};
    Vec2 _colorVector{0, -1};
    uint8_t _colorOpacity = 255;
    std::shared_ptr<Node> _colorRenderer;

    detail::BackgroundPicture _image;

    Type _layoutType = Type::Absolute;
    bool _layoutDirty = true;
};

}  // namespace eng::ui
