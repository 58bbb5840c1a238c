// The chat beside the table for players who are not seated, its unread dot on the chat button,
// and the queue of rest-of-board notices (the widgets are `ChatOutDesk`, `ChatRedDot` and
// `CheckLeftCardToast`).
#pragma once

#include <optional>
#include <string>

#include "common/TableEventArgs.h"
#include "eng/Math.h"

namespace rarov {

class ChatStrip {
public:
    static constexpr const char* TAG = "ChatStrip";
    struct FaceArgs {
        eng::Vec2 worldPosition;
        float scale = 1;
    };
    virtual ~ChatStrip() = default;
    virtual void updateChatOrVoice(const ChatNoticeArgs& item) = 0;
    // Where the latest expression picture of the strip is; none without one.
    virtual std::optional<FaceArgs> getChatFaceArgs() const = 0;
    // Stops the strip's per-frame update.
    virtual void remove() = 0;
};

class ChatUnreadDot {
public:
    static constexpr const char* TAG = "ChatUnreadDot";
    virtual ~ChatUnreadDot() = default;
    // Hidden at 0; the number up to 99; a "more" picture above.
    virtual void updateCount(int n) = 0;
};

class RestOfBoardToasts {
public:
    static constexpr const char* TAG = "RestOfBoardToasts";
    virtual ~RestOfBoardToasts() = default;
    virtual void showLeftCardToast(const std::string& nick, std::optional<double> time) = 0;
    virtual void removeLeftCardToast() = 0;
};

}  // namespace rarov
