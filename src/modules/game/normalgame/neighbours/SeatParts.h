// The parts a seat widget (`User`) holds and forwards to that come with the table's chrome: its
// action tag, its marks (all-in, away countdown, elimination place), the chat-bubble factory and
// the end-of-hand effects. Each is built by the seat through one of its factory hooks; until its
// issue lands, the inert class stands in and draws nothing (durations are 0, so a chain that waits
// on them goes on at once). The hole cards, the turn ring, the bet stack, my seat's chip heap and
// its show-card eyes are the seat's own components (components/user/usercomponents).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TableEventArgs.h"
#include "eng/Math.h"

namespace eng {
class Node;
}

namespace google::protobuf {
class Message;
}

namespace rarov {

namespace cache {
struct DeskUserInfo;
}

// The action tag beside the seat and the voice bubble (`UserPlayTag`).
class SeatActionTag {
public:
    static constexpr const char* TAG = "SeatActionTag";
    virtual ~SeatActionTag() = default;
    virtual void setStatus(int tag) = 0;
    virtual void removeStatus(const std::string& kind) = 0;
    virtual void updatePlayTag() = 0;
    virtual void onPlayingVoice(const PlayingVoiceArgs& voice) = 0;
    virtual void removePlayingVoice() = 0;
    // The left-hand tag centred on the seat at the name panel's height (my seat, on my turn).
    virtual void adjustPlayTagPos() = 0;
};

// The marks around the head: all-in (`UserAllIn`), away countdown (`UserOccupyLeave`) and the
// elimination place (`UserRankMark`).
class SeatMarks {
public:
    static constexpr const char* TAG = "SeatMarks";
    virtual ~SeatMarks() = default;
    virtual void addAllIn(bool show) = 0;
    virtual void showAllIn() = 0;
    virtual void hideAllIn() = 0;
    virtual bool isAllInVisible() const = 0;
    virtual void occupyLeave(const cache::DeskUserInfo& player) = 0;
    virtual void hideOccupyLeave() = 0;
    virtual eng::Vec2 getOccupyLeaveCenterPos() const = 0;
    virtual void updateRank() = 0;
    virtual bool isRankVisible() const = 0;
};

// The chat bubbles over a seat and the end-of-hand words and effects (`UserDisplay`,
// `UserEndAnimation`).
class SeatEffects {
public:
    static constexpr const char* TAG = "SeatEffects";
    virtual ~SeatEffects() = default;
    // The expression node for a chat code; none for an unknown code.
    virtual std::shared_ptr<eng::Node> getNobleFaceNode(const std::string& content) = 0;
    // The bubble and its text for a chat text; none when nothing shows.
    virtual std::vector<std::shared_ptr<eng::Node>> getChatNode(const std::string& text, eng::Size seatSize,
                                                                eng::Vec2 seatCentre, int scale, int index, int total,
                                                                bool operating) = 0;
    virtual double showWinWordAction(std::int64_t chips, std::optional<double> showtime) = 0;
    virtual double showFailWordAction(std::int64_t chips, std::optional<double> showtime) = 0;
    virtual void showVictoryAction(const cache::DeskUserInfo& winner) = 0;
    virtual void showVictoryParticalEndAction(std::int64_t amount) = 0;
};

}  // namespace rarov
