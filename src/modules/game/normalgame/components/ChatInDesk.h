// The chat panel (`ChatInDesk`): the table's chat log as a column of bubbles (mine on the right,
// the others' on the left, voice clips as rows sized by their length) and the line a player types
// into. It never talks to the server: a text goes out as NET_CHAT_REQ and shows only when the
// server pushes it back into the log the table controller keeps.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/ChatRecord.h"
#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/ui/Widget.h"
#include "modules/game/BaseDeskLayer.h"

namespace eng {
class Label;
namespace ui {
class ScrollView;
class TextField;
}  // namespace ui
}  // namespace eng

namespace rarov {

class IButton;

class ChatInDesk : public BaseDeskLayer, public std::enable_shared_from_this<ChatInDesk> {
public:
    static constexpr const char* TAG = "Chat";
    static constexpr float fontSize = 24;
    static constexpr int playVoiceAnim_tag = 263663;
    static constexpr float kLogWidth = 508;
    static constexpr int kInputLength = 45;
    // A text wider than this many of the widest bubble lines is refused.
    static constexpr int kMostLines = 4;
    static constexpr float kBubbleMinWidth = 60;
    static constexpr float kBubblePadX = 40;
    static constexpr float kBubblePadY = 20;
    // A row grows by what its text is taller than this.
    static constexpr float kRowTextHeight = 50;
    static constexpr float kVoiceStep = 22;
    static constexpr float kVoiceIconInset = 35;
    static constexpr float kVoiceFrameTime = 0.4f;
    static constexpr float kScrollTime = 0.1f;
    static constexpr int kRowZ = 3;
    static constexpr int kVoiceAnimZ = 5;

    static eng::ErrorOr<std::shared_ptr<ChatInDesk>> create();
    ~ChatInDesk() override;

    std::shared_ptr<eng::Node> node() override;
    void initOpen() override;
    void releaseHide() override;
    // An OpenChatInDeskArgs with a nick starts a mention of that player.
    void updateWithData(const std::any& data) override;
    void refreshRecord() override;
    void remove() override;

    // The send button's step, on the line's text; the host keyboard's send runs it on its own text.
    void sendMessage();
    void sendText(const std::string& typed);
    // Whether I may chat now: seated, a manager of the room, or the room lets watchers chat.
    static bool canChat();

    // ---- what the tests read ----
    float lineMaxWidth() const { return line_max_width; }
    eng::ui::TextField* editBox() const { return editwords.get(); }
    eng::ui::ScrollView* log() const { return list_record.get(); }
    const std::vector<std::shared_ptr<eng::ui::Widget>>& rows() const { return _rows; }
    eng::ui::Widget* overlayButton() const;
    eng::ui::Widget* sendButton() const;
    bool keyboardOpen() const { return isOnKeyBoard; }

private:
    ChatInDesk() = default;
    eng::ErrorOr<void> init();
    void initEditBox();
    void onOverlayTap();
    std::shared_ptr<eng::ui::Widget> makeRow(const cache::ChatRecord& entry);
    void fillText(eng::ui::Widget& row, const std::string& text, float& height);
    void fillVoice(eng::ui::Widget& row, const cache::VoiceData& voice, bool mine, float& height);
    void onRowTap(std::size_t rowIndex);
    void playVoiceAnim(eng::ui::Widget& row, double duration, bool mine);
    void layoutRows();
    void hookHostKeyboard();
    void unhookHostKeyboard();
    void onHostSend(const std::string& text);
    void onHostHide(const std::string& text);
    static bool onIos();
    std::weak_ptr<ChatInDesk> weak() { return weak_from_this(); }

    std::shared_ptr<eng::ui::Widget> _gui;
    float line_max_width = 0;
    std::shared_ptr<eng::ui::TextField> editwords;
    std::shared_ptr<IButton> edit_box_ios_bt;
    std::shared_ptr<IButton> chat_send_bt;
    std::shared_ptr<eng::ui::Widget> chat_call_friend_bt;
    std::shared_ptr<eng::ui::ScrollView> list_record;
    std::shared_ptr<eng::ui::Widget> list_ante;
    std::shared_ptr<eng::ui::Widget> item_right, item_left, item_ante;
    eng::Size oldSize;
    float innerLength = 0;
    bool isOnKeyBoard = false;
    float img_voice_content_bg_src_width = 0;
    float img_voice_content_bg_src_height = 0;

    // The rows shown, oldest first, each beside the log entry it shows.
    std::vector<std::shared_ptr<eng::ui::Widget>> _rows;
    std::vector<float> _rowHeights;
    std::vector<cache::ChatRecord> _rowEntries;
    // `Cache::chatAdded()` when the last row was added.
    std::uint64_t _shownAdded = 0;
};

}  // namespace rarov
