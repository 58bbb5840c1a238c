// A picture widget: shows one picture from a file or a named sprite frame, at its own size or
// stretched (plainly or nine-sliced) to the widget's content size.
#pragma once

#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/ui/Widget.h"

namespace eng {
class Sprite;
class SpriteFrame;
class Scale9Sprite;
}  // namespace eng

namespace eng::ui {

// Where a widget's picture comes from: a file through the texture cache, or a sprite frame of
// the SpriteFrameCache (frames of a loaded sheet) by name.
enum class TextureResType { Local, Plist };

// The whole picture of a file, or the named frame; null when it cannot be had.
std::shared_ptr<SpriteFrame> loadWidgetPicture(const std::string& file, TextureResType type);

namespace detail {
// A Sprite showing the frame, or a Scale9Sprite with the cap insets; null without a frame.
std::shared_ptr<Node> makePictureRenderer(const std::shared_ptr<SpriteFrame>& frame, bool scale9,
                                          const Rect& capInsets);
// Centres a picture renderer in `box` and shows it at the box's size times `zoom`: a Scale9Sprite
// is sized, a Sprite scaled. An empty box leaves the picture at its own size.
void fitPictureRenderer(Node* renderer, Size box, float zoom = 1);
// Gives a nine-sliced renderer new cap insets; false (nothing done) for any other renderer.
bool setRendererCapInsets(Node* renderer, const Rect& capInsets);

// One picture of a widget: where it comes from, its frame and the protected child drawing it.
struct WidgetPicture {
    std::string file;
    TextureResType resType = TextureResType::Local;
    std::shared_ptr<SpriteFrame> frame;
    std::shared_ptr<Node> renderer;

    enum class Loaded { Failed, Same, Changed };
    // Failed when the picture cannot be had, and all stays as it was. With `emptyClears`, an empty
    // name drops the picture instead. Same when the source gives the very frame (texture and
    // rectangle) already shown, so the renderer can stay; a purged texture cache gives a new
    // texture, and so a change.
    Loaded reload(const std::string& file, TextureResType type, bool emptyClears = false);
    bool load(const std::string& file, TextureResType type, bool emptyClears = false) {
        return reload(file, type, emptyClears) != Loaded::Failed;
    }
    // Replaces the renderer, a protected child of `owner` at `z`, with one for the frame.
    void rebuild(Node& owner, bool scale9, const Rect& capInsets, int z);
    // Takes another picture's source and frame; the renderer is left to rebuild().
    void copySource(const WidgetPicture& other);
    // The frame's size; zero without a frame.
    Size size() const;
};

// A container's background picture, a protected child of the container drawn below its content:
// centred at its own size, or nine-sliced to the container's size.
class BackgroundPicture {
public:
    // False when the picture cannot be had; the old one stays then.
    bool set(Node& owner, const std::string& file, TextureResType type);
    void remove(Node& owner);
    void setScale9Enabled(Node& owner, bool enabled);
    void setCapInsets(const Rect& capInsets);
    // Places the picture for the container's new size.
    void fit(Size box);
    // Takes another container's picture and its drawing.
    void copyFrom(Node& owner, const BackgroundPicture& other);

    const std::string& file() const { return _picture.file; }
    TextureResType resType() const { return _picture.resType; }
    bool isScale9Enabled() const { return _scale9; }
    const Rect& capInsets() const { return _capInsets; }
    // The picture's own size; zero without one.
    Size size() const { return _picture.size(); }
    // Null without a picture.
    Node* renderer() const { return _picture.renderer.get(); }

    static constexpr int kZOrder = -1;

private:
    void rebuild(Node& owner);

    WidgetPicture _picture;
    bool _scale9 = false;
    Rect _capInsets;
    Size _box;
};

// How a picture widget is sized: to its picture, or to a size asked for, with the picture
// nine-sliced or not.
struct PictureSizing {
    bool scale9Enabled = false;
    bool ignoreSize = true;
    bool hasCustomSize = false;
    Size customSize;

    bool adaptsToPicture() const { return ignoreSize && !scale9Enabled; }
    void setCustomSize(Size size) {
        customSize = size;
        hasCustomSize = true;
    }
    // Sets the widget's own content size (bypassing its override): the picture's while adapting
    // or until a size is asked for, else the one asked for; unchanged without either.
    void applyContentSize(Node& widget, const SpriteFrame* picture) const;
};
}  // namespace detail

class ImageView : public Widget {
public:
    static std::shared_ptr<ImageView> create();
    static std::shared_ptr<ImageView> create(const std::string& file, TextureResType type = TextureResType::Local);

    // False when the picture cannot be had; the old picture stays then.
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::Local);
    const std::string& getTextureFile() const { return _picture.file; }
    TextureResType getTextureResType() const { return _picture.resType; }

    // Nine-slicing stretches the picture to the content size without blurring its borders; the
    // content size is then free (as with ignoreContentAdaptWithSize(false)).
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _sizing.scale9Enabled; }
    // In picture pixels from its top left; empty means the middle third.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // True (the default): the content size is the picture's. False: the picture is stretched to the
    // content size set (the picture's size until a size is set).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _sizing.ignoreSize; }
    void setContentSize(Size size) override;

    // The picture's own size; zero without one.
    Size getVirtualRendererSize() const { return _picture.size(); }
    // The node that draws the picture (a Sprite, or a Scale9Sprite when nine-sliced); null
    // before a picture is loaded.
    Node* getVirtualRenderer() const { return _picture.renderer.get(); }

protected:
    ImageView();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void rebuildRenderer();
    void layoutRenderer();

    detail::WidgetPicture _picture;
    detail::PictureSizing _sizing;
    Rect _capInsets;
};

}  // namespace eng::ui
