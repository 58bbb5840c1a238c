/*
 * Puts a chip together from a background, a picture and a label, and keeps them in step with one
 * running amount. Each change of amount goes through update, which settles the visibility, keeps
 * or swaps the picture, writes the label and then fits the background to it. A separate table,
 * unrelated to the chip's own picture, chooses the image, count and speed of the win burst.
 */
#include "modules/game/normalgame/components/chip/Chip.h"

#include <array>

#include "common/ChipMath.h"
#include "common/Util.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

namespace GC = GameConstants;

struct Denomination {
    double value;
    int image;  // 0: the orange chip
    int count;
    int speed;
};
// Must stay in falling order, because the search takes the first value not above the amount. The
// last row must stay the orange one, as the fallback reads it with back().
constexpr std::array<Denomination, 11> kDenominations{{
    {50000, 10, 40, 320},
    {10000, 9, 40, 320},
    {5000, 8, 32, 300},
    {1000, 7, 24, 280},
    {500, 6, 18, 280},
    {100, 5, 12, 260},
    {50, 4, 8, 260},
    {10, 3, 8, 230},
    {5, 2, 8, 230},
    {1, 1, 8, 230},
    {0, 0, 3, 1},
}};

}  // namespace

std::shared_ptr<ChipSprite> ChipSprite::create(const std::string& file) {
    auto s = std::shared_ptr<ChipSprite>(new ChipSprite());
    s->setTexture(file);
    return s;
}

// An absent type equals neither blind, so it ends at the normal picture.
std::string Chip::pictureOf(std::optional<int> chipsType) {
    if (chipsType == GC::GAME_START_CHIPS_SB) return widgets::resPath("img_chips_small_blind");
    if (chipsType == GC::GAME_START_CHIPS_BB) return widgets::resPath("img_chips_big_blind");
    return widgets::resPath("img_chips_normal");
}

std::shared_ptr<Chip> Chip::create(const ChipParams& params) {
    auto chip = std::shared_ptr<Chip>(new Chip());
    chip->build(params);
    return chip;
}

void Chip::build(const ChipParams& params) {
    bolHideText = params.bolHideText;
    direction = params.direction;
    _background = eng::Scale9Sprite::create(widgets::resPath("chip_bg"));
    if (_background) addChild(_background, 0);

    heap = getHeap(1);
    // Measured once from the first picture and kept. The background's height and the top centre go
    // on using these sizes after the picture has been swapped.
    CHIP_WIDTH = heap->getContentSize().width;
    CHIP_HEIGHT = heap->getContentSize().height;
    addChild(heap, CHIP_Z);

    _label = eng::Label::createWithTTF("", widgets::resPath("font1"), kFontSize, eng::Size(0, 0),
                                       eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    const eng::Color3B c = widgets::color("textChipColor", eng::Color3B(218, 224, 223));
    _label->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
    _label->setVisible(!bolHideText);
    addChild(_label, NUMBER_Z, TEXT_TAG);

    // Has to follow the creation of the label, which it uses without a check.
    resetPosition();
    number = 0;
}

void Chip::resetPosition(std::optional<int> d) {
    if (d) direction = *d;
    const float w = heap ? heap->getContentSize().width : CHIP_WIDTH;
    const float h = heap ? heap->getContentSize().height : CHIP_HEIGHT;
    // With a picture 40 wide, the label's right edge lands at -20 - 7 = -27, and the background's
    // right edge at -20 + 40 = 20, the picture's own right edge. The background therefore covers
    // the picture and grows to the left with the amount. The other branch is the mirror image.
    if (direction == GC::CHIP_DIRECTION_LEFT) {
        _label->setAnchorPoint({1, 0.5f});
        _label->setPosition(-w / 2 - kTextGap, h / 2);
        if (_background) {
            _background->setAnchorPoint({1, 0.5f});
            _background->setPosition(-w / 2 + CHIP_WIDTH, h / 2);
        }
    } else {
        _label->setAnchorPoint({0, 0.5f});
        _label->setPosition(w / 2 + kTextGap, h / 2);
        if (_background) {
            _background->setAnchorPoint({0, 0.5f});
            _background->setPosition(w / 2 - CHIP_WIDTH, h / 2);
        }
    }
}

std::pair<std::shared_ptr<ChipSprite>, std::int64_t> Chip::getHeapTable(std::int64_t amount,
                                                                        std::optional<int> chipsType) const {
    auto sprite = ChipSprite::create(pictureOf(chipsType));
    sprite->value = amount;
    sprite->setScale(SCALE_CHIP);
    return {sprite, amount};
}

std::shared_ptr<ChipSprite> Chip::getHeap(std::int64_t amount, std::optional<int> chipsType) const {
    auto sprite = getHeapTable(amount, chipsType).first;
    sprite->setPosition(0, sprite->getContentSize().height / 2);
    return sprite;
}

// An absent number adds nothing but still refreshes the picture, label and background; a negative
// one takes chips away.
void Chip::update(std::optional<std::int64_t> n, std::optional<int> chips_type) {
    // A running sum of the server's bets: held at what the label can show, never wrapped.
    number = chips::add(number, n.value_or(0), "a chip stack");
    if (number <= 0) {
        // Also sets the number to 0, so a sum of -50 is written on the label as 0.
        hideContent();
    } else {
        setVisible(true);
    }
    const int look = chips_type.value_or(GC::GAME_START_CHIPS_NORMAL);
    const auto picture = widgets::texture(pictureOf(look));
    // The parent is checked because heap is a public member: a sprite that no longer hangs on this
    // chip is replaced, not reused.
    if (heap && picture && heap->getTexture() == picture && heap->getParent() == this) {
        // The same look keeps its sprite: only the amount it stands for changes.
        heap->value = number;
    } else {
        const eng::Vec2 at = heap ? heap->getPosition() : eng::Vec2();
        if (heap) heap->removeFromParent();
        heap = getHeap(number, look);
        // Overrides the place getHeap chose, so the new picture stands where the old one stood.
        heap->setPosition(at);
        addChild(heap, CHIP_Z);
    }
    _label->setString(Util::getFormatNumber(number));
    // Comes after the new text, because the width is read from the label.
    fitBackground();
}

void Chip::updateTo(std::optional<std::int64_t> n, std::optional<int> chips_type) {
    // Starting from 0 makes update set the amount: a chip at 500 given 200 shows 200, not 700. An
    // absent number empties and hides the chip.
    number = 0;
    update(n, chips_type);
}

void Chip::fitBackground() {
    if (!_background) return;
    const float labelWidth = bolHideText ? 0 : _label->getContentSize().width;
    // A picture of 40 and a label of 60 give 130. The text gap of 7 comes out of the pad, which
    // leaves 23 beyond the text.
    _background->setContentSize(eng::Size(heap->getContentSize().width + labelWidth + kBackgroundPad, CHIP_HEIGHT));
}

Chip::ParValue Chip::getMaxParValueImage(double amount) {
    for (const Denomination& d : kDenominations) {
        // An amount of 700 passes over the rows down to 1000 and stops at 500: image 6, count 18,
        // speed 280. Amounts below 1 end at the orange chip.
        if (d.value > amount) continue;
        if (d.image == 0) break;
        // Without the runtime or its resources the image name is empty, but the count and speed
        // still hold.
        auto image = Runtime::peek() && Runtime::peek()->gameRes
                         ? Runtime::peek()->gameRes->getPattern("img_vok_chip_icon", {d.image})
                         : std::nullopt;
        return {image.value_or(""), d.count, d.speed};
    }
    const Denomination& orange = kDenominations.back();
    return {widgets::resPath("chips_orange_img"), orange.count, orange.speed};
}

eng::Vec2 Chip::getTopCenterPosition() const { return getPosition() + eng::Vec2(0, CHIP_HEIGHT / 2); }

void Chip::showContent() {
    if (number > 0) setVisible(true);
}

// Forgets the amount as well as hiding the node, so a later showContent does nothing until an
// update brings a new amount.
void Chip::hideContent() {
    setVisible(false);
    number = 0;
}

}  // namespace rarov
