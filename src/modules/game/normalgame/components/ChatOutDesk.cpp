/*
 * Shows chat from people who are not seated: texts and expressions as bubbles that expire, voice
 * clips in a single panel with an animated horn. updateChatOrVoice() routes a notice by its
 * content type. Chat notices go into popChatList with their arrival second, refreshUI() maps the
 * list onto the bubble panels by index, and a scheduled checkExpiry() drops old entries and stops
 * itself once the list is empty. Voice notices keep no list: a new one takes over the panel, and a
 * delayed run hides it.
 */
#include "modules/game/normalgame/components/ChatOutDesk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Arrival and expiry both use floored seconds, so an age is a difference of whole numbers: a
// notice from 10.9 counts as 5 seconds old at 15.0.
std::int64_t wholeSecondsNow() {
    return static_cast<std::int64_t>(std::floor(eng::Director::getInstance()->getWallTime()));
}

}  // namespace

ChatOutDesk::ChatOutDesk(std::shared_ptr<eng::ui::Widget> gui) {
    for (int i = 1; i <= static_cast<int>(kMaxBubbles); ++i) {
        Bubble b;
        b.panel = gui ? eng::ui::findWidget(gui, "pan_item_chat_" + std::to_string(i)) : nullptr;
        if (!b.panel) {
            logw("the table layout lacks pan_item_chat_" + std::to_string(i), TAG);
            // A missing panel is left out, so _bubbles may be shorter than kMaxBubbles, but each
            // element in it has a panel. refreshUI() relies on that; the slot and the name may
            // still be null.
            continue;
        }
        b.panel->setVisible(false);
        b.slot = eng::ui::findWidget(b.panel, "img_item_pic");
        b.name = eng::ui::findWidget<eng::ui::Text>(b.panel, "lbl_item_name");
        _bubbles.push_back(std::move(b));
    }
    panVoice = gui ? eng::ui::findWidget(gui, "pan_voice") : nullptr;
    if (panVoice) {
        panVoice->setVisible(false);
        imgVoice = eng::ui::findWidget(panVoice, "img_voice");
        lblVoiceTime = eng::ui::findWidget<eng::ui::Text>(panVoice, "lbl_voice_time");
        lblVoiceName = eng::ui::findWidget<eng::ui::Text>(panVoice, "lbl_voice_name");
    }
    // An empty node that carries the scheduled checkExpiry() call.
    _clock = eng::Node::create();
    _clock->setName("chatOutDeskClock");
    if (gui) gui->addChild(_clock);
}

// Stops the schedule, so the clock does not go on calling for an object that is gone.
ChatOutDesk::~ChatOutDesk() { remove(); }

bool ChatOutDesk::isSeated(std::optional<std::int64_t> uin) {
    auto desk = table::desk();
    // Without a desk nobody counts as seated, so notices are then shown here.
    return desk && desk->getSitDownByUin(uin);
}

void ChatOutDesk::updateChatOrVoice(const ChatNoticeArgs& item) {
    switch (item.content_type) {
    case GC::CHAT_CONTENT_TYPE::EXPRESSION:
    case GC::CHAT_CONTENT_TYPE::TEXT: updateChat(item); break;
    case GC::CHAT_CONTENT_TYPE::NORMAL_VOICE: updateVoice(item); break;
    default: break;
    }
}

void ChatOutDesk::updateChat(const ChatNoticeArgs& item) {
    if (isSeated(item.op_uin)) return;
    popChatList.push_back(Record{item, wholeSecondsNow()});
    // Scheduled only when no check is running, so a burst of notices shares one. checkExpiry()
    // clears the id when it stops, which lets the next notice start it again.
    if (!updateFuncID && _clock) {
        updateFuncID = _clock->schedule(_weak.bind([](ChatOutDesk& self, float) { self.checkExpiry(); }), 0);
    }
    refreshUI();
}

// My own notices carry a fixed label instead of my nick; another sender's name goes through the
// remark lookup. Either is then shortened to fit the bubble.
std::string ChatOutDesk::shownName(const ChatNoticeArgs& item) const {
    const std::string name =
        table::isMe(item.op_uin) ? table::text("game_name_myself") : table::remarkName(item.fromopenid, item.nick);
    return Util::getShortNick(name, kNickUnitWidth, kNickUnits);
}

std::shared_ptr<eng::Sprite> ChatOutDesk::pictureOf(const ChatNoticeArgs& item) const {
    // A text shows one fixed picture here, not its words.
    if (item.content_type == GC::CHAT_CONTENT_TYPE::TEXT) return table::picture("img_chat_text");
    const std::string content = item.content.value_or("");
    int number = 0;
    const auto [end, ec] = std::from_chars(content.data(), content.data() + content.size(), number);
    // The content counts as a number only if it is used up to its last character: "12" does, while
    // "12a" goes on to the code lookup below, and so does 0.
    if (ec == std::errc() && end == content.data() + content.size() && number != 0) {
        Runtime& rt = table::rt();
        auto names = rt.gameTxt ? rt.gameTxt->getList("phizStrings") : std::nullopt;
        // from_chars accepts a minus sign, so the lower bound is tested too. Numbers count from 1,
        // and "3" takes the third name, at index 2.
        if (!names || number < 1 || number > static_cast<int>(names->size())) {
            logw("a chat expression without a picture: " + std::to_string(number), TAG);
            return nullptr;
        }
        auto file = rt.gameRes ? rt.gameRes->getPattern("interactPhizSmall", {(*names)[number - 1]}) : std::nullopt;
        return file ? eng::Sprite::create(*file) : nullptr;
    }
    // Position 0 is treated as no match; the bubble then shows the name without a picture.
    const int position = table::chatCodePosition(content);
    if (position == 0) {
        logw("a chat code outside the list", TAG);
        return nullptr;
    }
    return table::emojiSprite(position);
}

// Drops the oldest entries over the limit and redraws each bubble. Entry i goes to panel i, so
// when the oldest expires the others move up by one panel.
void ChatOutDesk::refreshUI() {
    while (popChatList.size() > kMaxBubbles) popChatList.erase(popChatList.begin());
    for (std::size_t i = 0; i < _bubbles.size(); ++i) {
        Bubble& b = _bubbles[i];
        if (i >= popChatList.size()) {
            b.panel->setVisible(false);
            continue;
        }
        const ChatNoticeArgs& item = popChatList[i].item;
        b.panel->setVisible(true);
        if (b.name) b.name->setString(shownName(item));
        // The old picture goes before the new one is looked up, so a notice without a picture does
        // not keep the one of the previous notice.
        if (b.picture) {
            b.picture->removeFromParent();
            b.picture = nullptr;
        }
        auto picture = pictureOf(item);
        if (!picture || !b.slot) continue;
        // The slot is a hidden placeholder that gives the picture its position, width and drawing
        // order.
        b.slot->setVisible(false);
        const float width = picture->getContentSize().width;
        // A slot 60 wide and a picture 120 wide give a scale of 0.5. A picture of width 0 keeps
        // scale 1, which avoids a division by zero.
        const float scale = width > 0 ? b.slot->getContentSize().width / width : 1.0f;
        picture->setScale(scale);
        picture->setPosition(b.slot->getPosition());
        picture->setName("chatPicture");
        b.panel->addChild(picture, b.slot->getLocalZOrder());
        b.picture = picture;
        // Overwritten on each turn of the loop, so getChatFaceArgs() reports the last bubble that
        // got a picture, and keeps reporting it after that bubble has expired.
        faceScale = scale;
        faceWorldPosition = b.panel->convertToWorldSpace(b.slot->getPosition());
    }
}

void ChatOutDesk::checkExpiry() {
    const std::int64_t now = wholeSecondsNow();
    const auto before = popChatList.size();
    std::erase_if(popChatList, [now](const Record& r) { return static_cast<double>(now - r._curTime) >= kBubbleLife; });
    // Redraws only when something expired, since this runs again and again while bubbles are up.
    if (popChatList.size() != before) refreshUI();
    if (popChatList.empty() && updateFuncID) {
        if (_clock) _clock->unschedule(*updateFuncID);
        updateFuncID.reset();
    }
}

std::optional<ChatOutDesk::FaceArgs> ChatOutDesk::getChatFaceArgs() const {
    // Empty until a first picture has been placed.
    if (!faceWorldPosition) return std::nullopt;
    return FaceArgs{*faceWorldPosition, faceScale};
}

void ChatOutDesk::remove() {
    if (updateFuncID && _clock) _clock->unschedule(*updateFuncID);
    // Clearing the id makes a second call harmless, as when the destructor follows an explicit
    // remove().
    updateFuncID.reset();
}

std::string ChatOutDesk::voiceTimeText(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::floor(seconds));
    auto oneDecimal = [](double v) {
        char buf[32];
        // Cuts to one decimal before printing, so that printing does not round up: 3599 seconds
        // becomes 59.9m and not 60.0m.
        std::snprintf(buf, sizeof buf, "%.1f", std::floor(v * 10) / 10);
        std::string s = buf;
        if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
        return s;
    };
    // The unit follows the size: 45.7 gives 45s, 90 gives 1.5m, 120 gives 2m because a closing .0
    // is dropped, and 5400 gives 1.5h.
    if (whole >= 3600) return oneDecimal(static_cast<double>(whole) / 3600) + "h";
    if (whole >= 60) return oneDecimal(static_cast<double>(whole) / 60) + "m";
    return std::to_string(whole) + "s";
}

void ChatOutDesk::updateVoice(const ChatNoticeArgs& item) {
    if (!panVoice) return;
    // Handled before the seat test, so a clearing notice hides the panel whoever it names.
    if (item.isClean) {
        panVoice->setVisible(false);
        return;
    }
    if (isSeated(item.op_uin)) return;
    panVoice->setVisible(true);
    const double duration = item.duration.value_or(kDefaultVoiceSeconds);
    // A clip that arrives while another is showing replaces its horn, so there is one at a time.
    if (_horn) _horn->removeFromParent();
    _horn = eng::Sprite::create();
    _horn->setName("voiceHorn");
    if (auto animation = table::pictureAnimation("img_chat_horn_time", 1, 2, kHornFrame)) {
        _horn->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
    // The still icon is hidden, lends the horn its place and carries the delayed run that ends the
    // notice.
    if (imgVoice) {
        imgVoice->setVisible(false);
        _horn->setPosition(imgVoice->getPosition());
        panVoice->addChild(_horn, imgVoice->getLocalZOrder());
        // Each notice's end stands on its own; a later one does not cancel it.
        Util::targetDelayRun(imgVoice.get(), static_cast<float>(std::floor(duration)),
                             _weak.bind([](ChatOutDesk& self) {
                                 if (self._horn) self._horn->removeFromParent();
                                 self._horn = nullptr;
                                 self.panVoice->setVisible(false);
                             }));
    }
    // Set before the name is placed, because the name's position depends on the width of this
    // text.
    if (lblVoiceTime) lblVoiceTime->setString(voiceTimeText(duration));
    if (lblVoiceName) {
        lblVoiceName->setString(shownName(item));
        if (lblVoiceTime) {
            const eng::Vec2 anchor = lblVoiceTime->getAnchorPoint();
            // Finds the right edge whatever the anchor: at x 100 with anchor 0.5 and width 40 it
            // is 120. Adding the name's own anchor share below puts its left edge kNameGap beyond
            // that.
            const float right = lblVoiceTime->getPositionX() + (1 - anchor.x) * lblVoiceTime->getContentSize().width;
            lblVoiceName->setPositionX(right + kNameGap +
                                       lblVoiceName->getAnchorPoint().x * lblVoiceName->getContentSize().width);
        }
    }
}

}  // namespace rarov
