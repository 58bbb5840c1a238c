// A nine-slice picture for panels and buttons that stretch without blurring their borders.
//
// The cap insets name the centre region of the picture, in texture pixels from the top left of
// the picture (its frame rectangle). When drawn at the content size, the four corners keep their
// size, the edges stretch along their length and the centre stretches both ways. A content size
// smaller than the corners shrinks them in proportion.
#pragma once

#include <memory>
#include <string>

#include "eng/Node.h"

namespace eng {

class SpriteFrame;
class Texture;

class Scale9Sprite : public Node {
public:
    // An empty cap-inset rectangle stands for the middle third of the picture both ways.
    static std::shared_ptr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithTexture(std::shared_ptr<Texture> texture,
                                                           const Rect& capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame,
                                                               const Rect& capInsets = {});

    // The size it is drawn at (starts as the picture's size).
    void setContentSize(Size preferred) override;
    void setCapInsets(const Rect& capInsets);
    // As used: an empty rectangle given is stored as the middle third.
    const Rect& getCapInsets() const { return _capInsets; }
    // Another picture, the whole of it: the drawn size stays, the cap insets last asked for are
    // fitted to the new picture. False (and nothing changes) when the picture cannot be had.
    bool setTexture(const std::string& file);
    bool setSpriteFrame(const std::shared_ptr<SpriteFrame>& frame);
    Size getOriginalSize() const { return _rect.size; }
    const std::shared_ptr<Texture>& getTexture() const { return _texture; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    Scale9Sprite();

private:
    static std::shared_ptr<Scale9Sprite> make(std::shared_ptr<Texture> texture, const Rect& rect,
                                              const Rect& capInsets);

    std::shared_ptr<Texture> _texture;
    Rect _rect;  // the picture within the texture
    Rect _capInsets;
    Rect _requestedInsets;  // as given, so a new picture can fit them anew
};

}  // namespace eng
