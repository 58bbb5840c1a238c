/*
 * Turns chat events into what the table shows: an unread count on the badge, a notice on the
 * strip, a voice mark on a seat, or an expression flying between two points. The strip, button and
 * badge exist only after init; before that, calls that need them do nothing, though unread
 * messages are still counted. A thrown expression uses both routes, since it is written to the
 * strip first and then animated on the view.
 */
#include "modules/game/normalgame/TableChat.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/ui/Widget.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/ChatOutDesk.h"
#include "modules/game/normalgame/components/ChatRedDot.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/neighbours/ExpressionThrower.h"
#include "music/MusicPlayer.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

TableChat::TableChat(GameView& view, std::unique_ptr<ExpressionThrower> thrower)
    : _view(view), _thrower(std::move(thrower)) {}
TableChat::~TableChat() = default;

void TableChat::init() {
    _strip = std::make_unique<ChatOutDesk>(_view.gui());
    _button = _view.layoutRefs().find("bnt_chat_text");
    _dot = std::make_unique<ChatRedDot>(_view.layoutRefs().find("img_RedDot"));
    // The strip and badge are already made here, so a layout without the button loses only the
    // tap.
    if (!_button) return;
    _button->addClickEventListener(eng::bindWeak(_view.weakSelf(), [](GameView& v, eng::ui::Widget*) {
        v.updateChatRedDot(std::nullopt, true);
        table::bus().dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
    }));
}

// The reset comes before the count: with 4 unread, a reset carrying a countable player ends at 1,
// and a reset with no player ends at 0.
void TableChat::updateChatRedDot(std::optional<std::int64_t> uin, bool reset) {
    if (reset) _unread = 0;
    Runtime& rt = table::rt();
    auto desk = table::desk();
    // Without a desk nobody is known to be seated, so another player's message counts.
    if (uin && rt.musicPlayer && rt.musicPlayer->getChatPopEnabled() && !table::isMe(uin) &&
        !(desk && desk->getSitDownByUin(uin)))
        ++_unread;
    if (_dot) _dot->updateCount(_unread);
}

void TableChat::updateChatOrVoice(const ChatNoticeArgs& item) {
    if (_strip) _strip->updateChatOrVoice(item);
}

void TableChat::remove() {
    if (_strip) _strip->remove();
}

void TableChat::onPlayingVoice(const PlayingVoiceArgs& voice) {
    if (auto widget = _view.getUserWidgetByUin(voice.uin)) widget->onPlayingVoice(voice);
}

void TableChat::removeAllPlayingVoice() {
    for (const auto& rec : _view.placeableUsers())
        if (auto w = _view.getUser(rec->seatid)) w->removePlayingVoice();
}

void TableChat::interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                                      const std::optional<std::string>& nick,
                                      const std::optional<std::string>& openid) {
    auto receiver = _view.getUserWidgetByUin(to);
    // With no widget for the receiver nothing happens at all, not even the strip notice.
    if (!receiver) return;
    ChatNoticeArgs item;
    item.content_type = GC::CHAT_CONTENT_TYPE::EXPRESSION;
    item.nick = nick;
    item.op_uin = from;
    item.content = std::to_string(id);
    item.fromopenid = openid;
    updateChatOrVoice(item);
    ExpressionThrower::Throw t;
    t.id = id;
    if (auto sender = _view.getUserWidgetByUin(from)) {
        t.start = sender->getCenPos();
    } else if (auto face = _strip ? _strip->getChatFaceArgs() : std::nullopt) {
        // The strip gives a world position, while the thrown nodes are children of the view, so
        // the point is converted to the view's space.
        t.start = _view.convertToNodeSpace(face->worldPosition);
        t.startScale = face->scale;
    }
    t.target = receiver->getCenPos();
    if (receiver == _view.myselfWidget() && !receiver->isHeadIconVisible()) t.target.x += 100;
    // The seat's hashIndex decides the mirroring: 5 is mirrored, 6 is not.
    t.mirrored = receiver->hashIndex <= 5;
    for (const auto& n : _thrower->playArmatureAnimation(t)) _view.addChild(n, kThrowZ);
}

}  // namespace rarov
