// A progress bar: shows the part of its picture given by a percentage, filling from the left or
// from the right.
#pragma once

#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget {
public:
    // The side the bar fills from.
    enum class Direction { Left, Right };

    static std::shared_ptr<LoadingBar> create();
    static std::shared_ptr<LoadingBar> create(const std::string& file, float percent = 0);
    static std::shared_ptr<LoadingBar> create(const std::string& file, TextureResType type, float percent = 0);

    // False when the picture cannot be had; the old one stays then. The percentage is kept.
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::Local);
    const std::string& getTextureFile() const { return _picture.file; }
    TextureResType getTextureResType() const { return _picture.resType; }

    void setDirection(Direction d);
    Direction getDirection() const { return _direction; }

    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    // Nine-sliced, the shown part is the whole picture squeezed to the filled length; the content
    // size is then free.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _sizing.scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // True (the default): the content size is the picture's. False: the bar stretches to the
    // content size set (the picture's size until a size is set).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _sizing.ignoreSize; }
    void setContentSize(Size size) override;
    Size getVirtualRendererSize() const { return _picture.size(); }
    // The node drawing the filled part (a Sprite cropped to it, or a Scale9Sprite); null before a
    // picture is loaded.
    Node* getVirtualRenderer() const { return _picture.renderer.get(); }

protected:
    LoadingBar();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void rebuildRenderer();
    void updateBar();

    detail::WidgetPicture _picture;
    detail::PictureSizing _sizing;
    Rect _capInsets;
    Direction _direction = Direction::Left;
    float _percent = 100;
};

}  // namespace eng::ui
