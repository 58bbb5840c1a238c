// `Card`: the node of one playing card, used by the seats, the board, the panels and the
// insurance layers. It shows the face of its card value or the back, turns face up with the
// seven-frame flip or the 3-D flip, dims under a mask and takes touches (the local player's hand).
//
// The face comes from the card-picture lookup in the player's card style. A card asked to turn to
// a value without a picture (face down, outside the 52 codes, or no picture for it) shows the back
// and asks for a full reload of the table, because what it should show is not known here.
//
// Every card announces itself to the table-style registry as soon as it exists, so that a change
// of card style gives it its new face (except while the board is still dealing it).
//
// `CardImageView` is the image-view build of the list panels (hand records, outs): a widget that
// keeps its value and changes face with `refreshCardValue`; flips and the mask are sprite cards'.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/Action.h"
#include "eng/EventDispatcher.h"
#include "eng/Sprite.h"
#include "eng/ui/ImageView.h"

namespace rarov {

class Card : public eng::Sprite {
public:
    static constexpr const char* TAG = "Card";
    // The frame flip: six turning frames, then the face, each this long.
    static constexpr float kFrameTime = 0.03f;
    static constexpr int kTurnFrames = 6;
    // The 3-D flip: each half lasts `reverse_time`; the callback runs this long after both.
    static constexpr float kReverseTime = 0.15f;
    static constexpr float kFlipSettle = 0.2f;
    static constexpr int kFlipZ = 5;
    static constexpr int kMaskZ = 1;
    static constexpr float kSetNormalDelay = 1.1f;
    // The reload request waits this long on the game scene.
    static constexpr float kReloadDelay = 0.03f;
    static constexpr int kReloadTag = 0x52454c44;

    using Callback = std::function<void()>;
    using SideAction = std::shared_ptr<eng::FiniteTimeAction>;
    using PointFn = std::function<void(Card&, eng::Vec2)>;
    using BeganFn = std::function<bool(Card&, eng::Vec2)>;
    using CancelFn = std::function<void(Card&)>;

    // Face down without a value; the back too for a value without a picture (no reload then).
    static std::shared_ptr<Card> create(std::optional<int> value = std::nullopt);

    // One of the 52 codes: rank 2 to 14 (ace) by 4 suits, 4 x (rank - 1) + suit.
    static bool isCardCode(std::optional<int> value);
    // The face picture of a value in the player's card style; absent for anything that is not one
    // of the 52 codes or has no picture.
    static std::optional<std::string> faceFile(std::optional<int> value);
    static std::string backFile();

    // Asks for a full reload of the table: FORCE_REFRESH_GAME_EVENT 0.03 s later, on the game scene.
    static void refreshConnect();

    // Frame flip to the value's face (the back, and a reload, without one); the callback runs at
    // its end. A side action runs on the card at the same time; the callback does not wait for it.
    void reverseSelf(Callback cb, std::optional<int> value, SideAction side = nullptr);
    void reverseSelfForShowCard(Callback cb, std::optional<int> value, SideAction side = nullptr);
    // The face at once (the value is kept when given); the back and a reload without a picture.
    void reverseSelfNoAction(std::optional<int> value);
    // The board's 3-D flip: the face shows 0.3 s after it starts, the callback runs at 0.5 s.
    void reverseSelfShare(Callback cb, std::optional<int> value, SideAction side = nullptr, bool grey = false);
    // Dims the card, unless it was lit and `force` is not set.
    void dark(bool force = false);
    // Undims it; without `temporary` it stays lit, and only a forced dark dims it again.
    void light(bool temporary = false);
    // A swallowing touch listener: a touch that begins inside the card is claimed when `began`
    // (called with the point in the parent's space) says so, or always without it.
    void addTouchListener(PointFn clicked, BeganFn began, PointFn moved, CancelFn cancelled, int tag);
    void setListenerEnabled(bool enabled);
    int getValue() const { return value; }
    // 1.1 s later: that scale, no rotation and, with a value, its face at once.
    void setNormal(float scale, std::optional<int> value = std::nullopt);

    bool isMaskShown() const;
    bool isFlipping() const { return _front != nullptr || _back != nullptr; }

    int value = -1;
    bool isLighted = false;
    // Set by the board while it deals the card; the 3-D flip's end clears it.
    bool isGiveDeskCardActioning = false;
    bool isLeftCard = false;
    float reverse_time = kReverseTime;
    int tag_ = 0;
    std::shared_ptr<eng::EventListenerTouchOneByOne> listener;

protected:
    Card() = default;

private:
    void showFaceOrBack(std::optional<int> value, bool reloadWhenMissing);
    void frameFlip(Callback cb, std::optional<int> value, SideAction side);
    void reverseAction(bool grey);
    void endFlip(bool grey);
    void removeFlipSprites();
    void announce();

    std::shared_ptr<eng::Sprite> _mask;
    std::shared_ptr<eng::Sprite> _front;
    std::shared_ptr<eng::Sprite> _back;
    PointFn _clicked;
    BeganFn _began;
    PointFn _moved;
    CancelFn _cancelled;
};

// The image-view card of the list panels.
class CardImageView : public eng::ui::ImageView {
public:
    static constexpr const char* TAG = "CardImageView";

    static std::shared_ptr<CardImageView> create(std::optional<int> value = std::nullopt);

    // Shows the value's face, or the back without a picture, and keeps the value shown (-1 for
    // the back). No reload is asked for.
    void refreshCardValue(std::optional<int> value);
    int getValue() const { return value; }

    int value = -1;

protected:
    CardImageView() = default;
};

}  // namespace rarov
