// A check box: a background (plain or pressed-looking while held), and a cross over it while
// selected, each with a disabled picture. A tap flips the selection.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

enum class CheckBoxEventType { Selected, Unselected };

class CheckBox : public Widget {
public:
    using EventCallback = std::function<void(CheckBox*, CheckBoxEventType)>;

    static std::shared_ptr<CheckBox> create();
    static std::shared_ptr<CheckBox> create(const std::string& background, const std::string& cross,
                                            TextureResType type = TextureResType::Local);
    static std::shared_ptr<CheckBox> create(const std::string& background, const std::string& backgroundSelected,
                                            const std::string& cross, const std::string& backgroundDisabled,
                                            const std::string& crossDisabled,
                                            TextureResType type = TextureResType::Local);

    // Empty names leave that picture out.
    void loadTextures(const std::string& background, const std::string& backgroundSelected, const std::string& cross,
                      const std::string& backgroundDisabled, const std::string& crossDisabled,
                      TextureResType type = TextureResType::Local);
    // False when the picture cannot be had; the old one stays then. An empty name removes it.
    bool loadTextureBackGround(const std::string& file, TextureResType type = TextureResType::Local);
    // Shown instead of the background while a touch is held on the box.
    bool loadTextureBackGroundSelected(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadTextureFrontCross(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadTextureBackGroundDisabled(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadTextureFrontCrossDisabled(const std::string& file, TextureResType type = TextureResType::Local);
    const std::string& getBackGroundFile() const { return _parts[kBackGround].file; }
    const std::string& getBackGroundSelectedFile() const { return _parts[kBackGroundSelected].file; }
    const std::string& getFrontCrossFile() const { return _parts[kFrontCross].file; }
    const std::string& getBackGroundDisabledFile() const { return _parts[kBackGroundDisabled].file; }
    const std::string& getFrontCrossDisabledFile() const { return _parts[kFrontCrossDisabled].file; }

    // Setting it from code fires no event.
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }

    // Called after a tap flipped the selection (after the touch and click callbacks).
    void addEventListener(EventCallback cb) { _eventCallback = std::move(cb); }

    // True (the default): the content size is the background's. False: pictures stretch to the
    // content size set (the picture's size until a size is set).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _sizing.ignoreSize; }
    void setContentSize(Size size) override;
    Size getVirtualRendererSize() const;

    // The picture sprites; null for a picture not loaded.
    Sprite* getBackGroundRenderer() const { return _parts[kBackGround].sprite.get(); }
    Sprite* getBackGroundSelectedRenderer() const { return _parts[kBackGroundSelected].sprite.get(); }
    Sprite* getFrontCrossRenderer() const { return _parts[kFrontCross].sprite.get(); }
    Sprite* getBackGroundDisabledRenderer() const { return _parts[kBackGroundDisabled].sprite.get(); }
    Sprite* getFrontCrossDisabledRenderer() const { return _parts[kFrontCrossDisabled].sprite.get(); }

protected:
    CheckBox();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    void releaseUpEvent() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    enum PartIndex {
        kBackGround,
        kBackGroundSelected,
        kFrontCross,
        kBackGroundDisabled,
        kFrontCrossDisabled,
        kPartCount
    };
    struct Part {
        std::string file;
        TextureResType resType = TextureResType::Local;
        std::shared_ptr<SpriteFrame> frame;
        std::shared_ptr<Sprite> sprite;
    };
    bool loadPart(PartIndex index, const std::string& file, TextureResType type);
    void layoutParts();
    void showState();

    Part _parts[kPartCount];
    bool _selected = false;
    detail::PictureSizing _sizing;  // never nine-sliced
    EventCallback _eventCallback;
};

}  // namespace eng::ui
