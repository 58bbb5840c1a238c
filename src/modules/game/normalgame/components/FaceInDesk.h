// The emoji picker (`FaceInDesk`): the side panel that slides up from the bottom with a strip of
// emoji. A tap on one sends its code as a chat message of the emoji kind and closes the picker;
// a drag chooses nothing. The emoji comes back from the server to the sender's seat, not to the
// chat log.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/ui/Widget.h"
#include "modules/game/BaseDeskLayer.h"

namespace eng {
class Sprite;
namespace ui {
class ScrollView;
}  // namespace ui
}  // namespace eng

namespace rarov {

class FaceInDesk : public BaseDeskLayer, public std::enable_shared_from_this<FaceInDesk> {
public:
    static constexpr const char* TAG = "FaceInDesk";
    static constexpr float ITEM_WIDTH = 750;
    static constexpr int faceTotalNum = 21;
    static constexpr int kPerPage = 14;
    static constexpr int kPerRow = 7;
    static constexpr float kStripHeight = 240;
    static constexpr float kStripY = 60;
    static constexpr float kFirstX = 75;
    static constexpr float kStepX = 100;
    static constexpr float kTopRowY = 170;
    static constexpr float kBottomRowY = 50;
    static constexpr float kEmojiScale = 1.4f;
    // A touch that moves this far on either axis is a drag.
    static constexpr float kTapSlop = 5;
    static constexpr float kFadeIn = 0.1f;

    static eng::ErrorOr<std::shared_ptr<FaceInDesk>> create();

    std::shared_ptr<eng::Node> node() override { return _gui; }
    void remove() override;

    // The emoji sprites by number from 1; a number the picker does not place is absent.
    std::shared_ptr<eng::Sprite> item(int n) const;
    eng::ui::ScrollView* strip() const { return _strip.get(); }

private:
    FaceInDesk() = default;
    eng::ErrorOr<void> init();
    void initData();
    void initStrip();
    void onStripTouchEnded();
    void choose(int n);

    int itemNum = 1;
    int itemSelected = 1;
    std::shared_ptr<eng::ui::Widget> _gui;
    std::shared_ptr<eng::ui::Widget> _panel;
    std::shared_ptr<eng::ui::ScrollView> _strip;
    std::vector<std::shared_ptr<eng::Sprite>> items;  // index n - 1
    std::vector<std::shared_ptr<eng::ui::Widget>> dots;
    bool _touchInBody = false;
};

}  // namespace rarov
