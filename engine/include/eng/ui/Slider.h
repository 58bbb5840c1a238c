// A slider: a bar, a progress bar over it up to the value, and a ball at the value. Touching the
// bar or the ball moves the ball to the touch, and dragging moves it along.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

enum class SliderEventType { PercentChanged, SlideBallDown, SlideBallUp, SlideBallCancel };

class Slider : public Widget {
public:
    using EventCallback = std::function<void(Slider*, SliderEventType)>;

    static std::shared_ptr<Slider> create();
    static std::shared_ptr<Slider> create(const std::string& barFile, const std::string& ballNormalFile,
                                          TextureResType type = TextureResType::Local);

    // False when the picture cannot be had; the old one stays then.
    bool loadBarTexture(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadProgressBarTexture(const std::string& file, TextureResType type = TextureResType::Local);
    // Empty names leave that state without a picture (the normal ball is shown instead).
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::Local);
    bool loadSlidBallTextureNormal(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadSlidBallTexturePressed(const std::string& file, TextureResType type = TextureResType::Local);
    bool loadSlidBallTextureDisabled(const std::string& file, TextureResType type = TextureResType::Local);
    const std::string& getBarFile() const { return _bar.file; }
    const std::string& getProgressBarFile() const { return _progress.file; }
    const std::string& getBallNormalFile() const { return _ballNormal.file; }
    const std::string& getBallPressedFile() const { return _ballPressed.file; }
    const std::string& getBallDisabledFile() const { return _ballDisabled.file; }

    // The value, clamped to 0..max. Setting it from code fires no event.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // The largest value (100 by default, at least 1); the value is clamped to it.
    void setMaxPercent(int max);
    int getMaxPercent() const { return _maxPercent; }

    // Fired for a touch: SlideBallDown when it begins, PercentChanged whenever it changes the
    // value, SlideBallUp when it ends, SlideBallCancel when it is cancelled or taken over.
    void addEventListener(EventCallback cb) { _eventCallback = std::move(cb); }

    // Nine-sliced bars stretch to the content size, which is then free.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _sizing.scale9Enabled; }
    void setCapInsets(const Rect& capInsets);  // bar and progress bar
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _barCapInsets; }
    void setCapInsetsProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _progressCapInsets; }

    // True (the default): the content size is the bar picture's. False: the bars stretch to the
    // content size set (the picture's size until a size is set).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _sizing.ignoreSize; }
    void setContentSize(Size size) override;
    Size getVirtualRendererSize() const { return _bar.size(); }

    // The bar or the ball.
    bool hitTest(Vec2 worldPoint) const override;

    // Drawing nodes; null for pictures not loaded.
    Node* getBarRenderer() const { return _bar.renderer.get(); }
    Node* getProgressBarRenderer() const { return _progress.renderer.get(); }
    // The ball's holder, at the value along the bar; the state pictures are inside it.
    Node* getSlidBallRenderer() const { return _ball.get(); }
    Sprite* getSlidBallNormalRenderer() const { return _ballNormal.sprite.get(); }
    Sprite* getSlidBallPressedRenderer() const { return _ballPressed.sprite.get(); }
    Sprite* getSlidBallDisabledRenderer() const { return _ballDisabled.sprite.get(); }

protected:
    Slider();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void cancelUpEvent() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    using BarPart = detail::WidgetPicture;
    struct BallPart {
        std::string file;
        TextureResType resType = TextureResType::Local;
        std::shared_ptr<SpriteFrame> frame;
        std::shared_ptr<Sprite> sprite;
    };
    bool loadBar(BarPart& part, const std::string& file, TextureResType type, const Rect& capInsets, int z);
    bool loadBall(BallPart& part, const std::string& file, TextureResType type);
    void rebuildBar(BarPart& part, const Rect& capInsets, int z);
    void layoutParts();
    void showBallState();
    // The value for a point in world space along the bar.
    int percentAt(Vec2 worldPoint) const;
    void setPercentByTouch(int percent);
    void fire(SliderEventType type);

    BarPart _bar, _progress;
    BallPart _ballNormal, _ballPressed, _ballDisabled;
    std::shared_ptr<Node> _ball;
    int _percent = 0;
    int _maxPercent = 100;
    detail::PictureSizing _sizing;
    Rect _barCapInsets, _progressCapInsets;
    bool _endingTouch = false;
    EventCallback _eventCallback;
};

}  // namespace eng::ui
