// A push button: a picture for each of the normal, pressed and disabled states, and an optional
// title drawn over them. Pictures and title are protected children, so they are neither found
// by name nor cloned as children.
#pragma once

#include <memory>
#include <string>

#include "eng/Label.h"
#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    static std::shared_ptr<Button> create();
    static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                                          const std::string& disabled = "",
                                          TextureResType type = TextureResType::Local);

    // Empty names leave that state without a picture.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    // False when the picture cannot be had; the old one stays then. An empty name removes it.
    bool loadTextureNormal(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadTexturePressed(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::Local);
    const std::string& getNormalFile() const { return _normal.file; }
    const std::string& getPressedFile() const { return _pressed.file; }
    const std::string& getDisabledFile() const { return _disabled.file; }

    // Nine-sliced pictures stretch to the content size, which is then free.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _sizing.scale9Enabled; }
    // For all three pictures; in picture pixels from the top left, empty for the middle third.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // True (the default): the content size is the normal picture's. False: pictures stretch to the
    // content size set (the picture's size until a size is set).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _sizing.ignoreSize; }
    void setContentSize(Size size) override;
    // The normal picture's own size.
    Size getVirtualRendererSize() const;

    // While pressed, the pictures and title grow by the zoom scale (0.1: 10 % larger).
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // --- title (centred on the button) -------------------------------------------------------
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const;
    void setTitleAlignment(TextHAlignment h, TextVAlignment v = TextVAlignment::Center);
    Label* getTitleRenderer() const { return _title.get(); }

    // The picture nodes (Sprite, or Scale9Sprite when nine-sliced); null for a state without one.
    Node* getNormalRenderer() const { return _normal.renderer.get(); }
    Node* getPressedRenderer() const { return _pressed.renderer.get(); }
    Node* getDisabledRenderer() const { return _disabled.renderer.get(); }

    // The grey a button without a disabled picture tints its normal one with.
    static constexpr Color3B kDisabledTint{165, 165, 165};

protected:
    Button();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    using State = detail::WidgetPicture;
    bool loadState(State& state, const std::string& file, TextureResType type, int z);
    void rebuildRenderer(State& state, int z);
    void layoutRenderers();
    void showState();

    State _normal, _pressed, _disabled;
    std::shared_ptr<Label> _title;
    detail::PictureSizing _sizing;
    Rect _capInsets;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
};

}  // namespace eng::ui
