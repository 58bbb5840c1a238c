// The chat of players who are not seated (spectators, and me while standing), at the left of the
// table: up to three bubbles ("pan_item_chat_1" shows the oldest), each with the sender's name and
// a small picture of the expression, emoji or text, gone once the wall clock, in whole seconds,
// shows it at least 1.5 s old; and one voice notice ("pan_voice") while such a player's clip
// plays. A seated player's chat is shown at the seat instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/Scheduler.h"
#include "eng/Sprite.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "common/TableEventArgs.h"

namespace rarov {

class ChatOutDesk {
public:
    static constexpr const char* TAG = "ChatOutDesk";
    static constexpr std::size_t kMaxBubbles = 3;
    static constexpr double kBubbleLife = 1.5;
    // Names are cut to 5 units of this width.
    static constexpr double kNickUnitWidth = 20;
    static constexpr int kNickUnits = 5;
    static constexpr float kHornFrame = 0.4f;
    // Where the latest expression picture of the strip is.
    struct FaceArgs {
        eng::Vec2 worldPosition;
        float scale = 1;
    };
    static constexpr float kNameGap = 2;
    // The voice queue gives a clip without a length this long.
    static constexpr double kDefaultVoiceSeconds = 10;

    // A bubble's record, stamped with the whole second of the wall clock it came in.
    struct Record {
        ChatNoticeArgs item;
        std::int64_t _curTime = 0;
    };

    // `gui` is the table layout's root, holding the bubble slots and the voice notice.
    explicit ChatOutDesk(std::shared_ptr<eng::ui::Widget> gui);
    ~ChatOutDesk();

    void updateChatOrVoice(const ChatNoticeArgs& item);
    std::optional<FaceArgs> getChatFaceArgs() const;
    void remove();

    // "8s", "1.5m", "2h": the whole seconds in the largest unit they reach.
    static std::string voiceTimeText(double seconds);

    std::vector<Record> popChatList;
    bool isChecking() const { return updateFuncID.has_value(); }

private:
    void updateChat(const ChatNoticeArgs& item);
    void updateVoice(const ChatNoticeArgs& item);
    void refreshUI();
    void checkExpiry();
    std::string shownName(const ChatNoticeArgs& item) const;
    // The small picture of a record; none when it names nothing known.
    std::shared_ptr<eng::Sprite> pictureOf(const ChatNoticeArgs& item) const;
    static bool isSeated(std::optional<std::int64_t> uin);

    struct Bubble {
        std::shared_ptr<eng::ui::Widget> panel;
        std::shared_ptr<eng::ui::Widget> slot;  // "img_item_pic"
        std::shared_ptr<eng::ui::Text> name;    // "lbl_item_name"
        std::shared_ptr<eng::Node> picture;     // the picture in the slot's place
    };
    std::vector<Bubble> _bubbles;
    std::shared_ptr<eng::ui::Widget> panVoice;
    std::shared_ptr<eng::ui::Widget> imgVoice;
    std::shared_ptr<eng::ui::Text> lblVoiceTime;
    std::shared_ptr<eng::ui::Text> lblVoiceName;
    std::shared_ptr<eng::Sprite> _horn;
    // Carries the per-frame check, so that it ends with the table.
    std::shared_ptr<eng::Node> _clock;
    std::optional<eng::TimerId> updateFuncID;
    std::optional<eng::Vec2> faceWorldPosition;
    float faceScale = 1;
    eng::WeakFactory<ChatOutDesk> _weak{this};
};

}  // namespace rarov
