// What appears over a seat when its player chats, and the seat's end-of-hand effects.
// - `UserDisplay` makes the chat nodes: an expression (a skeletal animation for the first 14
//   codes of the expression list, a pulsing emoji picture for the rest) or a speech bubble on the
//   side of the seat that faces the table's centre, whose text scrolls a line a second. It keeps
//   no state; every node it makes removes itself when its effect ends.
// - `UserEndAnimation` plays the settlement's effects on its seat: the amount won or lost rising
//   over it, the winner's effect (a skeletal animation with a sound on my own seat, a pulsing
//   picture on the others) and the chip burst when the pot reaches the winner. Its operations are
//   virtual so that a stand-in can take its place on a seat.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eng/Math.h"
#include "eng/Node.h"

namespace eng {
class Label;
}

namespace rarov {

class SeatHost;
namespace cache {
struct DeskUserInfo;
}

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

    // The one factory that serves every seat.
    static const UserDisplay& shared();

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

    explicit UserEndAnimation(std::weak_ptr<SeatHost> seat) : mParent(std::move(seat)) {}
    UserEndAnimation(const UserEndAnimation&) = delete;
    UserEndAnimation& operator=(const UserEndAnimation&) = delete;
    virtual ~UserEndAnimation() = default;

    // The amount won or lost; the seconds the table waits on it.
    virtual double showWinWordAction(std::int64_t chips, std::optional<double> showtime);
    virtual double showFailWordAction(std::int64_t chips, std::optional<double> showtime);
    virtual void showVictoryAction(const cache::DeskUserInfo& winner);
    virtual void showVictoryParticalEndAction(std::int64_t amount);

private:
    void riseWord(const std::string& text, std::optional<eng::Color3B> colour, double showtime);
    std::weak_ptr<SeatHost> mParent;
};

}  // namespace rarov
