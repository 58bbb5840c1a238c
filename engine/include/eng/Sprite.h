// Pictures on screen: a SpriteFrame names a rectangle of a texture, a Sprite draws one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "eng/Node.h"

namespace eng {

class Texture;

// A rectangle of a texture, in texture pixels from the top left. Frames are shared and do not
// change once made.
class SpriteFrame {
public:
    // A zero original size means the rectangle's size.
    static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture> texture, const Rect& rect,
                                               Size originalSize = {});

    const std::shared_ptr<Texture>& getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    // The size of the picture before it was packed (equals the rectangle's unless trimmed).
    Size getOriginalSize() const { return _originalSize; }

private:
    SpriteFrame() = default;
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Size _originalSize;
};

// A textured quad the size of its texture rectangle, tinted by the displayed colour. Anchored at
// its centre. A sprite without a texture but with a rectangle draws a plain rectangle in its
// colour.
class Sprite : public Node {
public:
    static std::shared_ptr<Sprite> create();
    // Through the director's texture cache; null when the picture is missing or unreadable.
    static std::shared_ptr<Sprite> create(const std::string& file);
    // The whole texture unless a rectangle is given; null without a texture.
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture,
                                                     std::optional<Rect> rect = std::nullopt);
    static std::shared_ptr<Sprite> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame);

    // These show the whole new texture; false (and nothing changes) when it cannot be had.
    bool setTexture(const std::string& file);
    bool setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& getTexture() const { return _texture; }

    // The part of the texture shown, in texture pixels from the top left; sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }

    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    // The frame last set, or one describing the current texture and rectangle.
    std::shared_ptr<SpriteFrame> getSpriteFrame() const;

    void setFlippedX(bool f) {
        if (f != _flippedX) Redraw::mark();
        _flippedX = f;
    }
    void setFlippedY(bool f) {
        if (f != _flippedY) Redraw::mark();
        _flippedY = f;
    }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

    // Texture coordinates (0..1, y down) of a point given as fractions of the content (0..1,
    // y up), with the flips applied; for nodes that draw parts of a sprite.
    Vec2 uvAt(Vec2 fraction) const;

protected:
    Sprite();

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    mutable std::shared_ptr<SpriteFrame> _frame;
    bool _flippedX = false;
    bool _flippedY = false;
};

}  // namespace eng
