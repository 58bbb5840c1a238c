// The chat around a table view: the chat button with its unread badge, the chat strip beside the
// table for players who are not seated, the voice marks on the seats, and the expressions thrown
// from seat to seat.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/TableEventArgs.h"

namespace eng::ui {
class Widget;
}

namespace rarov {

class GameView;
class ChatOutDesk;
class ChatRedDot;
class ExpressionThrower;

class TableChat {
public:
    static constexpr const char* TAG = "TableChat";
    // Thrown expressions fly at this z on the view.
    static constexpr int kThrowZ = 21;

    explicit TableChat(GameView& view, std::unique_ptr<ExpressionThrower> thrower);
    ~TableChat();
    TableChat(const TableChat&) = delete;
    TableChat& operator=(const TableChat&) = delete;

    // The strip on the table layout and the chat button, whose tap clears the badge and opens
    // the chat panel.
    void init();

    // The badge counts a message of a player who is not seated (while chat pops are on); `reset`
    // clears it first.
    void updateChatRedDot(std::optional<std::int64_t> uin, bool reset);
    void updateChatOrVoice(const ChatNoticeArgs& item);
    // The strip stops its per-frame update.
    void remove();
    void onPlayingVoice(const PlayingVoiceArgs& voice);
    void removeAllPlayingVoice();
    void interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                               const std::optional<std::string>& nick, const std::optional<std::string>& openid);

    ChatOutDesk* chatStrip() const { return _strip.get(); }
    int unreadCount() const { return _unread; }

private:
    GameView& _view;  // owns the chat and outlives it
    std::shared_ptr<eng::ui::Widget> _button;
    std::unique_ptr<ChatRedDot> _dot;
    std::unique_ptr<ChatOutDesk> _strip;
    std::unique_ptr<ExpressionThrower> _thrower;
    int _unread = 0;
};

}  // namespace rarov
