// What appears over a seat when its player chats, and the seat's end-of-hand effects.
// - `UserDisplay` makes the chat nodes: an expression (a skeletal animation for the first 14
//   codes of the expression list, a pulsing emoji picture for the rest) or a speech bubble on the
//   side of the seat that faces the table's centre, whose text scrolls a line a second. It keeps
//   no state; every node it makes removes itself when its effect ends.
// - `UserEndAnimation` plays the settlement's effects on its seat: the amount won or lost rising
//   over it, the winner's effect (a skeletal animation with a sound on my own seat, a pulsing
//   picture on the others) and the chip burst when the pot reaches the winner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/Math.h"
#include "eng/Node.h"
#include "modules/game/normalgame/neighbours/SeatParts.h"

namespace eng {
class Label;
}

namespace rarov {

class User;

class UserDisplay {
public:
    static constexpr const char* TAG = "UserDisplay";
    static constexpr int kSkeletalExpressions = 14;
    static constexpr float kFontSize = 25;
    static constexpr const char* kSampleText = "WoWoWoWoWoWoWoWo";
    static constexpr float kMinTextWidth = 56;
    static constexpr float kSideInset = 15;
    static constexpr float kAboveCentre = 82;
    // A chat text is cut to this many characters before it is laid out.
    static constexpr std::size_t kMaxChars = 120;

    struct Movement {
        int group;     // 1 to 5
        int movement;  // from 0
    };
    // The skeletal expressions, by place in the code list (1 to 14).
    static const std::array<Movement, kSkeletalExpressions> chat_Animation_Config;

    // None for a code outside the list or a node that cannot be made.
    std::shared_ptr<eng::Node> getNobleFaceNode(const std::string& code) const;
    // The bubble and the holder of its text, both placed in table view coordinates; none for an
    // empty text.
    std::vector<std::shared_ptr<eng::Node>> getChatNode(const std::string& text, eng::Size seatSize,
                                                        eng::Vec2 seatCentre, int index, int total) const;
    static bool bubbleOnLeft(int index, int total);
};

class UserEndAnimation {
public:
    static constexpr const char* TAG = "UserEndAnimation";
    static constexpr float kFontSize = 25;
    static constexpr float kWordDelay = 0.8f;
    static constexpr float kWordRise = 0.5f;
    static constexpr double kDefaultShowTime = 1.5;
    static constexpr double kWordTime = 1.3;
    static constexpr int kWordZ = 10;
    static constexpr int kVictoryZ = 16;
    static constexpr int kBurstZ = 7;
    static constexpr float kBurstSpeedVar = 200;
    static constexpr float kBurstDuration = 0.5f;

    explicit UserEndAnimation(User& seat) : mParent(seat) {}
    double showWinWordAction(std::int64_t chips, std::optional<double> showtime);
    double showFailWordAction(std::int64_t chips, std::optional<double> showtime);
    void showVictoryAction(const cache::DeskUserInfo& winner);
    void showVictoryParticalEndAction(std::int64_t amount);

private:
    void riseWord(const std::string& text, std::optional<eng::Color3B> colour, double showtime);
    User& mParent;  // owns this component and outlives it
};

// The seat part that holds the two.
class UserSeatEffects : public SeatEffects {
public:
    static constexpr const char* TAG = "UserSeatEffects";
    explicit UserSeatEffects(User& seat) : pUserEndAnimation(seat) {}

    std::shared_ptr<eng::Node> getNobleFaceNode(const std::string& content) override {
        return display().getNobleFaceNode(content);
    }
    std::vector<std::shared_ptr<eng::Node>> getChatNode(const std::string& text, eng::Size seatSize,
                                                        eng::Vec2 seatCentre, int, int index, int total,
                                                        bool) override {
        return display().getChatNode(text, seatSize, seatCentre, index, total);
    }
    double showWinWordAction(std::int64_t chips, std::optional<double> showtime) override {
        return pUserEndAnimation.showWinWordAction(chips, showtime);
    }
    double showFailWordAction(std::int64_t chips, std::optional<double> showtime) override {
        return pUserEndAnimation.showFailWordAction(chips, showtime);
    }
    void showVictoryAction(const cache::DeskUserInfo& winner) override { pUserEndAnimation.showVictoryAction(winner); }
    void showVictoryParticalEndAction(std::int64_t amount) override {
        pUserEndAnimation.showVictoryParticalEndAction(amount);
    }

    // One factory serves every seat.
    static const UserDisplay& display() {
        static const UserDisplay instance;
        return instance;
    }

    UserEndAnimation pUserEndAnimation;
};

}  // namespace rarov
