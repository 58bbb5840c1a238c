/*
 * Draws a bar, a progress bar over it and a draggable ball, and turns touches into a whole value
 * from 0 to the maximum. Value and size changes meet in layoutParts, which settles the widget's
 * size and then places the parts from the fraction value / maximum. The Widget touch handlers run
 * first; the slider then maps the touch point to a value and reports changes made by touch, but
 * not those made through setPercent. The ball holds one sprite per press state, and showBallState
 * picks the visible one.
 */
#include "eng/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"

namespace eng::ui {

namespace {
constexpr int kBarZ = -2;
constexpr int kProgressZ = -1;
constexpr int kBallZ = 1;
}  // namespace

Slider::Slider() {
    setWidgetKind("Slider");
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // A plain node carries the sprites of all three states, so layoutParts moves one node
    // whichever picture is showing.
    _ball = Node::create();
    _ball->setCascadeColorEnabled(true);
    _ball->setCascadeOpacityEnabled(true);
    addProtectedChild(_ball, kBallZ);
    setTouchEnabled(true);
}

std::shared_ptr<Slider> Slider::create() { return std::shared_ptr<Slider>(new Slider()); }

std::shared_ptr<Slider> Slider::create(const std::string& barFile, const std::string& ballNormalFile,
                                       TextureResType type) {
    auto s = create();
    s->loadBarTexture(barFile, type);
    s->loadSlidBallTextureNormal(ballNormalFile, type);
    return s;
}

std::shared_ptr<Widget> Slider::createCloneInstance() const { return create(); }

// ---- pictures ------------------------------------------------------------------------------------

bool Slider::loadBarTexture(const std::string& file, TextureResType type) {
    return loadBar(_bar, file, type, _barCapInsets, kBarZ);
}

bool Slider::loadProgressBarTexture(const std::string& file, TextureResType type) {
    return loadBar(_progress, file, type, _progressCapInsets, kProgressZ);
}

bool Slider::loadBar(BarPart& part, const std::string& file, TextureResType type, const Rect& capInsets, int z) {
    if (!part.load(file, type)) return false;
    rebuildBar(part, capInsets, z);
    layoutParts();
    return true;
}

void Slider::rebuildBar(BarPart& part, const Rect& capInsets, int z) {
    part.rebuild(*this, _sizing.scale9Enabled, capInsets, z);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType type) {
    loadSlidBallTextureNormal(normal, type);
    loadSlidBallTexturePressed(pressed, type);
    loadSlidBallTextureDisabled(disabled, type);
}

bool Slider::loadSlidBallTextureNormal(const std::string& file, TextureResType type) {
    return loadBall(_ballNormal, file, type);
}
bool Slider::loadSlidBallTexturePressed(const std::string& file, TextureResType type) {
    return loadBall(_ballPressed, file, type);
}
bool Slider::loadSlidBallTextureDisabled(const std::string& file, TextureResType type) {
    return loadBall(_ballDisabled, file, type);
}

bool Slider::loadBall(BallPart& part, const std::string& file, TextureResType type) {
    std::shared_ptr<SpriteFrame> frame;
    // The picture is fetched before the part is touched, so a failed load keeps the old ball. An
    // empty name is not a failure: it clears the part and leaves that state without a sprite.
    if (!file.empty()) {
        frame = loadWidgetPicture(file, type);
        if (!frame) return false;
    }
    part.file = file;
    part.resType = type;
    part.frame = std::move(frame);
    if (part.sprite) _ball->removeChild(part.sprite);
    part.sprite = part.frame ? Sprite::createWithSpriteFrame(part.frame) : nullptr;
    if (part.sprite) _ball->addChild(part.sprite);
    // A new sprite has to be shown or hidden to fit the present state, or it could lie over
    // another state's ball.
    showBallState();
    return true;
}

void Slider::setScale9Enabled(bool enabled) {
    if (enabled == _sizing.scale9Enabled) return;
    _sizing.scale9Enabled = enabled;
    rebuildBar(_bar, _barCapInsets, kBarZ);
    rebuildBar(_progress, _progressCapInsets, kProgressZ);
    layoutParts();
}

void Slider::setCapInsets(const Rect& capInsets) {
    setCapInsetsBarRenderer(capInsets);
    setCapInsetsProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    _barCapInsets = capInsets;
    detail::setRendererCapInsets(_bar.renderer.get(), capInsets);
}

void Slider::setCapInsetsProgressBarRenderer(const Rect& capInsets) {
    _progressCapInsets = capInsets;
    detail::setRendererCapInsets(_progress.renderer.get(), capInsets);
}

// ---- size and placement --------------------------------------------------------------------------

void Slider::setContentSize(Size size) {
    _sizing.setCustomSize(size);
    layoutParts();
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    _sizing.ignoreSize = ignore;
    layoutParts();
}

void Slider::layoutParts() {
    // Must come first, since it may change the content size that everything below is measured
    // from.
    _sizing.applyContentSize(*this, _bar.frame.get());
    Size box = getContentSize();
    // setMaxPercent holds the divisor at 1 or more and setPercent holds the value within it, which
    // keeps the fraction between 0 and 1.
    float fraction = static_cast<float>(_percent) / static_cast<float>(_maxPercent);
    detail::fitPictureRenderer(_bar.renderer.get(), box);

    // The progress bar fills from the left up to the value, scaled as the whole bar would be.
    if (Node* r = _progress.renderer.get()) {
        r->setAnchorPoint({0, 0.5f});
        r->setPosition(0, box.height / 2);
        r->setVisible(fraction > 0);
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(r)) {
            s9->setContentSize(Size(box.width * fraction, box.height));
        } else if (auto* sprite = dynamic_cast<Sprite*>(r)) {
            // The whole rectangle comes from the frame, as the sprite's own was cut by earlier
            // layouts. A picture 100 wide in a box 200 wide at fraction 0.5 is cropped to 50 and
            // scaled by 2, so it covers 100, half the box. Scaling by the cropped width would fill
            // the box at any value.
            Rect whole = _progress.frame->getRect();
            sprite->setTextureRect(Rect(whole.origin, Size(whole.size.width * fraction, whole.size.height)));
            if (box.width > 0 && box.height > 0 && whole.size.width > 0 && whole.size.height > 0) {
                sprite->setScale(box.width / whole.size.width, box.height / whole.size.height);
            }
        }
    }
    _ball->setPosition(box.width * fraction, box.height / 2);
}

void Slider::setPercent(int percent) {
    _percent = std::clamp(percent, 0, _maxPercent);
    layoutParts();
}

void Slider::setMaxPercent(int max) {
    // The floor of 1 protects the division in layoutParts. Lowering the maximum pulls the value
    // down with it: 80 with a new maximum of 50 becomes 50, and no event is fired.
    _maxPercent = std::max(1, max);
    _percent = std::min(_percent, _maxPercent);
    layoutParts();
}

// ---- touch ---------------------------------------------------------------------------------------

bool Slider::hitTest(Vec2 worldPoint) const {
    if (Widget::hitTest(worldPoint)) return true;
    // The ball can stick out past the bar's box, so its picture counts too. The normal sprite is
    // measured whichever state is showing, in the space of its parent, the ball node.
    const Sprite* ball = _ballNormal.sprite.get();
    return ball && ball->getBoundingBox().containsPoint(_ball->convertToNodeSpace(worldPoint));
}

int Slider::percentAt(Vec2 worldPoint) const {
    float width = getContentSize().width;
    if (width <= 0) return _percent;
    // Points beyond either end count as that end. With a maximum of 10 and a width of 200, x = 50
    // gives 0.25, then 2.5, which lround takes up to 3.
    float fraction = std::clamp(convertToNodeSpace(worldPoint).x / width, 0.0f, 1.0f);
    return static_cast<int>(std::lround(fraction * static_cast<float>(_maxPercent)));
}

void Slider::setPercentByTouch(int percent) {
    percent = std::clamp(percent, 0, _maxPercent);
    if (percent == _percent) return;
    setPercent(percent);
    fire(SliderEventType::PercentChanged);
}

void Slider::fire(SliderEventType type) {
    if (!_eventCallback) return;
    // Holds the slider alive if the callback drops its last owner; the copied callback can replace
    // the stored one while it runs.
    auto keep = weak_from_this().lock();
    auto cb = _eventCallback;
    cb(this, type);
}

bool Slider::onTouchBegan(Touch& touch) {
    if (!Widget::onTouchBegan(touch)) return false;
    // SlideBallDown goes out before the value jumps to the touched point, so listeners hear the
    // press first and PercentChanged second.
    fire(SliderEventType::SlideBallDown);
    setPercentByTouch(percentAt(touch.getLocation()));
    return true;
}

void Slider::onTouchMoved(Touch& touch) {
    Widget::onTouchMoved(touch);
    if (!isTouchTakenOver()) setPercentByTouch(percentAt(touch.getLocation()));
}

void Slider::onTouchEnded(Touch& touch) {
    // Callbacks run inside the base call and members are used after it, so the slider must outlive
    // them.
    auto keep = weak_from_this().lock();
    // Ending off the slider is still the end of a slide, not a cancel.
    _endingTouch = true;
    Widget::onTouchEnded(touch);
    _endingTouch = false;
    if (!isTouchTakenOver()) fire(SliderEventType::SlideBallUp);
}

void Slider::cancelUpEvent() {
    Widget::cancelUpEvent();
    // Widget::onTouchEnded calls this for a release off the widget; the flag keeps that from being
    // reported as a cancel, and SlideBallUp follows instead.
    if (!_endingTouch) fire(SliderEventType::SlideBallCancel);
}

// ---- looks ---------------------------------------------------------------------------------------

void Slider::showBallState() {
    // The normal ball stands in for a state that has no picture of its own.
    const BallPart* shown = &_ballNormal;
    if (!isEnabled() || !isBright()) {
        if (_ballDisabled.sprite) shown = &_ballDisabled;
    } else if (isHighlighted() && _ballPressed.sprite) {
        shown = &_ballPressed;
    }
    for (const BallPart* p : {&_ballNormal, &_ballPressed, &_ballDisabled}) {
        if (p->sprite) p->sprite->setVisible(p == shown);
    }
}

void Slider::onPressStateChangedToNormal() { showBallState(); }
void Slider::onPressStateChangedToPressed() { showBallState(); }
void Slider::onPressStateChangedToDisabled() { showBallState(); }

// ---- cloning -------------------------------------------------------------------------------------

void Slider::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Slider*>(model);
    if (!m) return;
    // Fields are written directly instead of through setters, so the parts are laid out once at
    // the end; the model's value is already within its maximum.
    _sizing = m->_sizing;
    _barCapInsets = m->_barCapInsets;
    _progressCapInsets = m->_progressCapInsets;
    _maxPercent = m->_maxPercent;
    _percent = m->_percent;
    for (auto [mine, theirs, insets, z] : {std::tuple{&_bar, &m->_bar, &_barCapInsets, kBarZ},
                                           std::tuple{&_progress, &m->_progress, &_progressCapInsets, kProgressZ}}) {
        mine->copySource(*theirs);
        rebuildBar(*mine, *insets, z);
    }
    for (auto [mine, theirs] : {std::pair{&_ballNormal, &m->_ballNormal}, std::pair{&_ballPressed, &m->_ballPressed},
                                std::pair{&_ballDisabled, &m->_ballDisabled}}) {
        if (mine->sprite) _ball->removeChild(mine->sprite);
        mine->file = theirs->file;
        mine->resType = theirs->resType;
        mine->frame = theirs->frame;
        mine->sprite = mine->frame ? Sprite::createWithSpriteFrame(mine->frame) : nullptr;
        if (mine->sprite) _ball->addChild(mine->sprite);
    }
    layoutParts();
    showBallState();
}

}  // namespace eng::ui
