// `Chip`: one chip picture with the amount written beside it on a stretchable background. Seats
// use it for their bet stacks, the pots in the middle of the table are chips too, and the chip
// flights take their flying picture from it. A chip is hidden exactly when its amount is 0.
//
// The picture stands with its bottom edge on the node's origin, centred on it; the amount is
// written right of it, or left with `CHIP_DIRECTION_LEFT` (seats on the right side of the table
// write towards the centre).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/GameConstants.h"
#include "eng/Label.h"
#include "eng/Node.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"

namespace rarov {

// A chip picture that carries the amount it stands for.
class ChipSprite : public eng::Sprite {
public:
    static std::shared_ptr<ChipSprite> create(const std::string& file);
    std::int64_t value = 0;

protected:
    ChipSprite() = default;
};

struct ChipParams {
    bool bolHideText = false;
    int direction = GameConstants::CHIP_DIRECTION_RIGHT;
    // Accepted, change nothing: every chip has its background.
    bool bolHasBg = true;
    int maxSpriteNum = 0;
};

class Chip : public eng::Node {
public:
    static constexpr const char* TAG = "Chip";
    static constexpr int CHIP_Z = 2;
    static constexpr int NUMBER_Z = 3;
    static constexpr int TEXT_TAG = 135;
    static constexpr float SCALE_CHIP = 1;
    static constexpr float kFontSize = 24;
    // Between the picture and the amount, and the background's room around both.
    static constexpr float kTextGap = 7;
    static constexpr float kBackgroundPad = 30;

    // The picture, particle count and speed of the win burst for an amount.
    struct ParValue {
        std::string image;
        int count = 0;
        int speed = 0;
    };

    static std::shared_ptr<Chip> create(const ChipParams& params = {});

    void resetPosition(std::optional<int> direction = std::nullopt);
    // A chip picture of the look for the amount, placed with its bottom edge on the origin.
    std::shared_ptr<ChipSprite> getHeap(std::int64_t amount, std::optional<int> chipsType = std::nullopt) const;
    // The picture (centred) and the amount it carries; the widget does not change.
    std::pair<std::shared_ptr<ChipSprite>, std::int64_t> getHeapTable(
        std::int64_t amount, std::optional<int> chipsType = std::nullopt) const;
    // Adds to the amount, held within the table's range (chips::kMax); at 0 or below the chip
    // hides and holds 0. The picture takes the look (the normal one when absent) and the label and
    // background follow the amount.
    void update(std::optional<std::int64_t> number, std::optional<int> chips_type = std::nullopt);
    void updateTo(std::optional<std::int64_t> number, std::optional<int> chips_type = std::nullopt);
    // The first denomination of the burst table not above the amount.
    static ParValue getMaxParValueImage(double amount);
    // The node's position raised by half a chip picture.
    eng::Vec2 getTopCenterPosition() const;
    eng::Vec2 getNCenterPosition() const { return getTopCenterPosition(); }
    void showContent();
    void hideContent();
    void changeDirection(int d) { resetPosition(d); }

    eng::Label* getLabel() const { return _label.get(); }
    eng::Scale9Sprite* getBackground() const { return _background.get(); }
    static std::string pictureOf(std::optional<int> chipsType);

    std::int64_t number = 0;
    int direction = GameConstants::CHIP_DIRECTION_RIGHT;
    std::shared_ptr<ChipSprite> heap;
    float CHIP_WIDTH = 0;
    float CHIP_HEIGHT = 0;
    bool bolHideText = false;

protected:
    Chip() = default;

private:
    void build(const ChipParams& params);
    void fitBackground();

    std::shared_ptr<eng::Scale9Sprite> _background;
    std::shared_ptr<eng::Label> _label;
};

}  // namespace rarov
