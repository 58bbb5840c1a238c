/*
 * Builds the chat panel from a layout, clones one row template for each log entry, and puts typed
 * text through permission and width checks before dispatching it. create() hands out a panel only
 * after init() has found its widgets, sized the log, made the input line and drawn the log once;
 * initOpen() and releaseHide() then attach and detach the host keyboard's callbacks. The send
 * button and the host's keyboard both end in sendText(). Log data enters through refreshRecord(),
 * which appends what is new, trims the oldest rows and lays the column out again. The three row
 * vectors share one index and innerLength is the sum of the stored heights, so they must change
 * together.
 */
#include "modules/game/normalgame/components/ChatInDesk.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/ui/Button.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextField.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/ChatVoicePlayback.h"
#include "modules/game/normalgame/components/IButton.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The widest line a bubble may hold is this text set on one line.
constexpr const char* kLineMeasure = "WoWoWoWoWoWoWoWo";
constexpr float kEditTextSize = 26;
// Only the height of the input field is taken from a label of this size; the typed text is drawn
// at kEditTextSize.
constexpr float kEditMeasureSize = 40;
constexpr eng::Color4B kBubbleText{40, 40, 44, 255};

// No width limit is passed, so the label shows the text's natural width. Callers test the result
// for null.
std::shared_ptr<eng::Label> oneLine(const std::string& text, float size) {
    return eng::Label::createWithTTF(text, widgets::resPath("font1"), size);
}

// Uses the bubble's font size, so results compare directly with line_max_width. A label that
// cannot be made counts as width 0.
float oneLineWidth(const std::string& text) {
    auto label = oneLine(text, ChatInDesk::fontSize);
    return label ? label->getContentSize().width : 0;
}

// Asked afresh at each use instead of being stored, and null when there is no runtime, so callers
// test it before each request to the host.
Platform* hostBridge() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->zt.platform : nullptr;
}

HostRecord valuesOnly(nlohmann::json values) {
    HostRecord r;
    r.values = std::move(values);
    return r;
}

// A clip's length comes from the pushed address: whole seconds, none when it is not a number, at
// most an hour.
double wholeSeconds(double seconds) {
    // The finite test comes first because fillVoice() casts the result to an integer, which is
    // undefined for NaN. For example 12.9 gives 12, 5000 gives 3600, and 0.4 gives 0, which
    // callers treat as no length.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return std::floor(std::min(seconds, 3600.0));
}

std::string cleanText(const std::string& text) { return Util::filterEmoji(text); }

}  // namespace

eng::ErrorOr<std::shared_ptr<ChatInDesk>> ChatInDesk::create() {
    // The shared pointer must exist before init() runs: init() hands weak_from_this() to its
    // callbacks, and without an owner those would be empty and the buttons would do nothing. If
    // init() fails, its error is returned and the panel is released.
    std::shared_ptr<ChatInDesk> panel(new ChatInDesk());
    ENG_TRY_VOID(panel->init());
    return panel;
}

ChatInDesk::~ChatInDesk() = default;

std::shared_ptr<eng::Node> ChatInDesk::node() { return _gui; }

bool ChatInDesk::onIos() { return table::rt().zt.device.platform == "ios"; }

bool ChatInDesk::canChat() {
    auto d = table::desk();
    const auto me = table::myUin();
    if (d && (d->_checkUserInList(me) || d->getIsManagerByUin(me))) return true;
    Runtime& rt = table::rt();
    const auto viewers = rt.cache ? rt.cache->Config.getViewerChatConfig() : std::nullopt;
    // Missing cache or missing setting counts as permission; only a stored 0 refuses a watcher.
    return !viewers || *viewers != 0;
}

eng::ErrorOr<void> ChatInDesk::init() {
    // Measured before any row is drawn: the refreshRecord() at the end of init() reaches
    // fillText(), which wraps and sizes bubbles against this width. sendText() uses it for its
    // length limit too.
    line_max_width = oneLineWidth(kLineMeasure);
    ENG_TRY(_gui, table::loadLayout("gameChatJson"));
    _gui->setName("chat_in_desk");
    const table::LayoutRefs refs(_gui, table::resPath("gameChatJson"));
    // Checking these names up front lets the code below use refs.find() results without a null
    // test. The overlay button is not in the list, so initEditBox() tests for it.
    ENG_TRY_VOID(refs.needAll({"panel", "root", "tf_bg", "top_title", "panel_top", "input_bg", "img_head_bg",
                               "img_head", "lbl_nick", "img_text_content_bg", "lbl_txt", "img_voice_content_bg",
                               "img_voice", "lbl_time", "lbl_voice_txt", "img_face_content_bg", "img_house_master"}));

    ENG_TRY(auto send, refs.need("btn_send"));
    chat_send_bt = IButton::create(send);
    chat_send_bt->setName({std::string("btn_send"), std::nullopt, std::nullopt});
    if (auto* button = dynamic_cast<eng::ui::Button*>(send.get())) {
        // One picture fills all three texture slots, so the button looks the same in each state.
        const std::string file = table::resPath("btn_chat_send");
        button->loadTextures(file, file, file);
    }
    ENG_TRY(chat_call_friend_bt, refs.need("btn_ante"));
    ENG_TRY(list_record, refs.need<eng::ui::ScrollView>("sv_record"));
    ENG_TRY(list_ante, refs.need("list_ante"));
    ENG_TRY(item_right, refs.need("item_right"));
    ENG_TRY(item_left, refs.need("item_left"));
    ENG_TRY(item_ante, refs.need("item_ante"));

    // The panel is as high as the window, its title at the top; the log fills the height the title
    // and the input line leave.
    eng::Size win = eng::Director::getInstance()->getVisibleSize();
    // A window that reports no size falls back to the layout's own, so the log does not collapse
    // to nothing.
    if (win.width <= 0 || win.height <= 0) win = _gui->getContentSize();
    for (const auto& w :
         {std::static_pointer_cast<eng::Node>(_gui), std::static_pointer_cast<eng::Node>(refs.find("root")),
          std::static_pointer_cast<eng::Node>(refs.find("panel"))})
        w->setContentSize({w->getContentSize().width, win.height});
    auto titleBar = refs.find("panel_top");
    titleBar->setPositionY(win.height - titleBar->getContentSize().height);
    const float top = titleBar->getContentSize().height;
    const float bottom = refs.find("input_bg")->getContentSize().height;
    // With a window 720 high, a title of 80 and an input line of 90, the log gets 550. The lower
    // bound of 0 keeps a very small window from giving a negative height.
    list_record->setContentSize({kLogWidth, std::max(0.f, win.height - top - bottom)});
    list_record->setInnerContainerSize(list_record->getContentSize());
    // The visible size of the log, kept because layoutRows() never makes the inner container lower
    // than this.
    oldSize = list_record->getContentSize();
    // These are templates: rows are clones of the left or right one, and refreshRecord() shows
    // those two only while it works.
    for (const auto& t : {item_right, item_left, item_ante}) t->setVisible(false);
    if (auto title = refs.text("top_title")) title->setString(table::text("chat_title"));

    // sendMessage() and onRowTap() use editwords without testing it; this call is what creates it.
    initEditBox();

    chat_send_bt->setCallback([weak = weak()](IButton&) {
        if (auto self = weak.lock()) self->sendMessage();
    });
    // The mention list is not offered: its button stays hidden, as the panel always left it.
    chat_call_friend_bt->setVisible(false);
    chat_call_friend_bt->setTouchEnabled(false);
    auto root = refs.find("root");
    root->setTouchEnabled(true);
    root->addClickEventListener([weak = weak()](eng::ui::Widget*) {
        auto self = weak.lock();
        if (!self) return;
        table::playEffect("BTN");
        // On iOS the first tap outside the body only closes the keyboard, and a second one closes
        // the panel. The flag is cleared here, without waiting for the host to report the hiding.
        if (onIos() && self->isOnKeyBoard) {
            self->isOnKeyBoard = false;
            if (Platform* host = hostBridge()) host->closeKeyboard(valuesOnly({{"close", 1}}));
            return;
        }
        table::bus().dispatch<ET::REMOVE_VIEW_CHAT_IN_DESK>();
    });
    // The body takes its own touches, so a tap on it does not close the panel.
    refs.find("panel")->setTouchEnabled(true);

    list_record->setVisible(true);
    list_ante->setVisible(false);
    // _shownAdded is still 0 here, so this first call draws the entries the log already holds.
    refreshRecord();
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = refs.find("panel");
    style.res_key = StyleKey(std::string("img_global_bg"));
    style.gui = _gui;
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    return {};
}

void ChatInDesk::initEditBox() {
    auto frame = eng::ui::findWidget(_gui, "tf_bg");
    const eng::Size fs = frame->getContentSize();
    auto measure = oneLine(table::text("string632"), kEditMeasureSize);
    // If the sample text cannot be measured, the field takes the full height of its frame.
    const float height = measure ? measure->getContentSize().height : fs.height;
    editwords = eng::ui::TextField::create(table::text("game_chat_holder"), widgets::resPath("font1"), kEditTextSize);
    editwords->setName("chat_edit_box");
    editwords->ignoreContentAdaptWithSize(false);
    // Leaves 4% of the frame free on each side: in a frame 400 wide the field is 368 wide and
    // starts at 16. The anchor set below makes the position mean the left edge at mid-height.
    editwords->setContentSize({fs.width * 0.92f, height});
    editwords->setAnchorPoint({0, 0.5f});
    editwords->setPosition(fs.width * 0.04f, fs.height / 2);
    editwords->setTextColor(kBubbleText);
    editwords->setMaxLengthEnabled(true);
    editwords->setMaxLength(kInputLength);
    editwords->setTouchEnabled(true);
    // isOnKeyBoard is set here for the engine's own input and in onOverlayTap() for the host's
    // keyboard, so it covers both. Emoji are filtered when input ends with Return, not on each
    // keystroke.
    editwords->addEventListener([weak = weak()](eng::ui::TextField* tf, eng::ui::TextFieldEventType type) {
        auto self = weak.lock();
        if (!self) return;
        if (type == eng::ui::TextFieldEventType::AttachWithIME) {
            self->isOnKeyBoard = true;
        } else if (type == eng::ui::TextFieldEventType::Return) {
            tf->setString(cleanText(tf->getString()));
            self->isOnKeyBoard = false;
        }
    });
    frame->addChild(editwords);

    // The overlay takes the taps where the host's keyboard types, or where I may not chat.
    auto overlay = eng::ui::findWidget(_gui, "chat_textfile_bt");
    if (!overlay) return;
    edit_box_ios_bt = IButton::create(overlay);
    edit_box_ios_bt->setName({std::string("edit_box_ios_bt"), std::nullopt, std::nullopt});
    overlay->setLocalZOrder(editwords->getLocalZOrder() + 1);
    // Chosen once, when the panel is built. onOverlayTap() and sendText() ask canChat() again, so
    // a watcher who has since gained permission can tap the overlay and type through the host's
    // keyboard.
    const bool covered = onIos() || !canChat();
    overlay->setVisible(covered);
    overlay->setTouchEnabled(covered);
    edit_box_ios_bt->setCallback([weak = weak()](IButton&) {
        if (auto self = weak.lock()) self->onOverlayTap();
    });
}

// Null when the layout has no overlay, since initEditBox() then returns before making the button.
// The button keeps ownership of the widget.
eng::ui::Widget* ChatInDesk::overlayButton() const { return edit_box_ios_bt ? edit_box_ios_bt->node().get() : nullptr; }

eng::ui::Widget* ChatInDesk::sendButton() const { return chat_send_bt ? chat_send_bt->node().get() : nullptr; }

void ChatInDesk::onOverlayTap() {
    if (!canChat()) {
        table::toast(table::text("game_chat_no_permission"));
        return;
    }
    // The host's keyboard starts from what the line already holds, so a half-typed text is carried
    // over.
    if (Platform* host = hostBridge()) host->openKeyboard(valuesOnly({{"str", editwords->getString()}}));
    isOnKeyBoard = true;
}

void ChatInDesk::sendMessage() { sendText(editwords->getString()); }

void ChatInDesk::sendText(const std::string& typed) {
    // While the mention list is up, a send only brings the log back and nothing goes out.
    if (list_ante && list_ante->isVisible()) {
        list_ante->setVisible(false);
        list_record->setVisible(true);
        refreshRecord();
        return;
    }
    if (!canChat()) {
        table::toast(table::text("game_chat_no_permission"));
        return;
    }
    const std::string text = Util::stringTrim(typed).value_or("");
    // The trimmed text is measured as if it stood on a single line. With line_max_width at 300,
    // anything wider than 1200 is refused, and through the send button it stays in the line to be
    // shortened.
    if (oneLineWidth(text) > kMostLines * line_max_width) {
        table::toast(table::text("game_chat_too_long"));
        return;
    }
    // Blank input is dropped without a toast.
    if (text.empty()) return;
    table::bus().dispatch<ET::NET_CHAT_REQ>(ChatReqArgs{GC::CHAT_CONTENT_TYPE::TEXT, text});
    editwords->setString("");
}

void ChatInDesk::updateWithData(const std::any& data) {
    // The pointer form of any_cast gives null for another type instead of throwing, so foreign
    // data is ignored.
    const auto* args = std::any_cast<OpenChatInDeskArgs>(&data);
    if (!args || !args->nick || !editwords) return;
    // A nick of Ann becomes "@Ann " with a closing space, so typing goes on after the name.
    // Whatever the line held before is replaced.
    const std::string mention = "@" + *args->nick + " ";
    editwords->setString(mention);
    if (Platform* host = hostBridge()) host->openKeyboard(valuesOnly({{"str", mention}}));
    isOnKeyBoard = true;
}

// ---- the log ---------------------------------------------------------------------------------------------

void ChatInDesk::refreshRecord() {
    Runtime& rt = table::rt();
    if (!rt.cache || !list_record) return;
    const auto& log = rt.cache->chat;
    item_right->setVisible(true);
    item_left->setVisible(true);
    // The left template gives the base bubble size for voice rows on both sides. fillVoice()
    // resizes clones and not the template, so reading it again at each refresh does not add up
    // earlier growth.
    if (auto voice = eng::ui::findWidget(item_left, "img_voice_content_bg")) {
        img_voice_content_bg_src_width = voice->getContentSize().width;
        img_voice_content_bg_src_height = voice->getContentSize().height;
    }
    // The log keeps only its newest entries, so the new ones are counted, not indexed.
    const std::uint64_t added = rt.cache->chatAdded();
    // If the counter went from 127 to 130, three entries are new. If it went up by 500 while the
    // log holds 50, the minimum cuts that to the 50 still there. A counter lower than the last one
    // seen means the count began again, and the whole log is taken as new.
    const std::size_t fresh = added >= _shownAdded
                                  ? static_cast<std::size_t>(std::min<std::uint64_t>(added - _shownAdded, log.size()))
                                  : log.size();
    // Moved on before the rows are built, so an entry that makeRow() cannot turn into a row is
    // skipped for good and not tried again on the next call.
    _shownAdded = added;
    // fresh never exceeds log.size(), so the unsigned subtraction cannot wrap. With 50 entries and
    // 3 new ones the loop covers indexes 47 to 49.
    for (std::size_t i = log.size() - fresh; i < log.size(); ++i) {
        auto row = makeRow(log[i]);
        if (!row) continue;
        list_record->addChild(row, kRowZ, static_cast<int>(_rows.size()) + 1);
        _rows.push_back(row);
        // The entry is copied, so a tap on the row still works after the log itself has let that
        // entry go.
        _rowEntries.push_back(log[i]);
        // Stored so that trimming later takes off innerLength exactly what was added for this row.
        _rowHeights.push_back(row->getContentSize().height);
        innerLength += row->getContentSize().height;
    }
    // The panel shows no more than the log keeps.
    while (_rows.size() > cache::kChatLogRows) {
        // The height leaves the sum before its element goes. All three vectors then lose their
        // front, so an index still means the same row in each.
        innerLength -= _rowHeights.front();
        _rows.front()->removeFromParent();
        _rows.erase(_rows.begin());
        _rowEntries.erase(_rowEntries.begin());
        _rowHeights.erase(_rowHeights.begin());
    }
    layoutRows();
    // Scrolling comes after the layout because the bottom depends on the inner height that
    // layoutRows() sets.
    list_record->scrollToBottom(kScrollTime, true);
    item_right->setVisible(false);
    item_left->setVisible(false);
}

void ChatInDesk::layoutRows() {
    // y counts from the bottom, so rows are placed from the top edge downwards. With a visible
    // height of 600 and rows of 100 and 150, they sit at 500 and 350, and a short log hangs from
    // the top. Once the rows add up to more than 600, the container takes their sum and the newest
    // row ends at 0.
    const float height = std::max(innerLength, oldSize.height);
    list_record->setInnerContainerSize({kLogWidth, height});
    float top = height;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        top -= _rowHeights[i];
        _rows[i]->setPosition(0, top);
        // Tags follow the position, so they are numbered again after rows were trimmed from the
        // front.
        _rows[i]->setTag(static_cast<int>(i) + 1);
    }
}

// Clones the template for the sender's side, hides the three kinds of bubble and lets fillText()
// or fillVoice() show the one that fits. An entry of another type still gives a row, with the head
// and no bubble. The caller adds the row to the list; null means the clone failed.
std::shared_ptr<eng::ui::Widget> ChatInDesk::makeRow(const cache::ChatRecord& entry) {
    const bool mine = table::isMe(entry.op_uin);
    auto row = (mine ? item_right : item_left)->clone();
    if (!row) return nullptr;
    row->setVisible(true);
    row->setName(mine ? "row_right" : "row_left");
    // Clears the template's sample texts. Only the voice time is written again later, and only for
    // a clip with a length.
    for (const char* name : {"lbl_voice_txt", "lbl_time", "lbl_nick"})
        if (auto t = eng::ui::findWidget<eng::ui::Text>(row, name)) t->setString("");
    auto text = eng::ui::findWidget(row, "img_text_content_bg");
    auto voice = eng::ui::findWidget(row, "img_voice_content_bg");
    if (auto icon = eng::ui::findWidget(row, "img_voice")) icon->setVisible(true);
    if (voice) voice->removeChildByTag(playVoiceAnim_tag);
    for (const auto& w : {text, voice, eng::ui::findWidget(row, "img_face_content_bg")})
        if (w) w->setVisible(false);

    UserHeadOptions head;
    head.url = true;
    head.circle = true;
    head.scale = 70;
    if (auto picture = eng::ui::findWidget(row, "img_head"))
        Util::updateUserHead(picture.get(), entry.portrait, entry.sex, head);

    float height = row->getContentSize().height;
    const float before = height;
    // The type and the stored alternative must agree; if they do not, get_if gives null and the
    // row keeps its bubbles hidden.
    if (entry.content_type == GC::CHAT_CONTENT_TYPE::TEXT) {
        if (const auto* s = std::get_if<std::string>(&entry.content)) fillText(*row, *s, height);
    } else if (entry.content_type == GC::CHAT_CONTENT_TYPE::NORMAL_VOICE) {
        if (const auto* v = std::get_if<cache::VoiceData>(&entry.content)) fillVoice(*row, *v, mine, height);
    }
    // A taller row keeps its head and bubble at its top.
    if (height != before) {
        // y counts from the row's bottom, so a row going from 100 to 130 lifts each child by 30.
        // fillVoice() sets its own height, which may be lower than the template's; the difference
        // is then negative and the children move down.
        for (const auto& child : row->getChildren()) child->setPositionY(child->getPositionY() + height - before);
        row->setContentSize({row->getContentSize().width, height});
    }
    row->setTouchEnabled(true);
    // Lets a drag that begins on a row also reach the scroll view beneath it.
    row->setSwallowTouches(false);
    // The index is looked up at the time of the tap because trimming shifts it. The row is held
    // weakly because it owns this listener, and a strong pointer would keep it alive in a cycle.
    row->addClickEventListener([weak = weak(), row = std::weak_ptr<eng::ui::Widget>(row)](eng::ui::Widget*) {
        auto self = weak.lock();
        auto r = row.lock();
        if (!self || !r) return;
        auto it = std::find(self->_rows.begin(), self->_rows.end(), r);
        if (it != self->_rows.end()) self->onRowTap(static_cast<std::size_t>(it - self->_rows.begin()));
    });
    return row;
}

void ChatInDesk::fillText(eng::ui::Widget& row, const std::string& text, float& height) {
    auto bubble = eng::ui::findWidget(row.shared_from_this(), "img_text_content_bg");
    if (!bubble) return;
    bubble->setVisible(true);
    // The template's own label has to go before the new one takes its name.
    if (auto old = bubble->getChildByName("lbl_txt")) old->removeFromParent();
    // A text that fits stays on one line and keeps its bubble narrow; only a wider one is made
    // again with line_max_width as its limit.
    std::shared_ptr<eng::Label> label = oneLine(text, fontSize);
    if (!label || label->getContentSize().width > line_max_width)
        label = Util::getMyChatLbl(text, fontSize, line_max_width);
    if (!label) return;
    label->setName("lbl_txt");
    label->setTextColor(kBubbleText);
    label->setAnchorPoint({0.5f, 0.5f});
    const eng::Size ls = label->getContentSize();
    // With line_max_width at 300, a label 20 wide counts as 60 and gives a bubble of 100, while
    // one of 250 gives 290.
    const eng::Size bs(std::clamp(ls.width, kBubbleMinWidth, line_max_width) + kBubblePadX, ls.height + kBubblePadY);
    bubble->setContentSize(bs);
    label->setPosition(bs.width / 2, bs.height / 2);
    bubble->addChild(label);
    // A label 80 high adds 30 to the row; one of 50 or less leaves it alone. makeRow() applies the
    // new height.
    if (ls.height > kRowTextHeight) height += ls.height - kRowTextHeight;
}

void ChatInDesk::fillVoice(eng::ui::Widget& row, const cache::VoiceData& voice, bool mine, float& height) {
    auto bubble = eng::ui::findWidget(row.shared_from_this(), "img_voice_content_bg");
    if (!bubble) return;
    bubble->setVisible(true);
    const double d = wholeSeconds(voice.duration);
    // Each further ten seconds adds one step of 22: clips of 1 to 10 seconds keep the base width,
    // 11 seconds adds 22 and 60 seconds adds 110. A clip without a length counts as step -1 and
    // comes out 22 narrower. The widest text line is the upper limit.
    const float width = std::min(
        img_voice_content_bg_src_width + static_cast<float>(std::floor((d - 1) / 10)) * kVoiceStep, line_max_width);
    bubble->setContentSize({width, img_voice_content_bg_src_height});
    auto icon = eng::ui::findWidget(bubble, "img_voice");
    auto time = eng::ui::findWidget<eng::ui::Text>(bubble, "lbl_time");
    if (time && d > 0) {
        const std::string n = std::to_string(static_cast<long long>(d));
        // The seconds mark goes on the side away from the icon, since the time stands left of the
        // icon in my rows and right of it in the others.
        time->setString(mine ? "\"" + n : n + "\"");
    }
    if (icon) {
        const float iw = icon->getContentSize().width;
        const float y = img_voice_content_bg_src_height / 2;
        const float ix = mine ? width - kVoiceIconInset : kVoiceIconInset;
        icon->setPosition(ix, y);
        if (time) {
            // Read after setString(), because the width follows the text. In another player's row,
            // with the icon centred at 35 and 40 wide and a text 30 wide, the time is centred at
            // 35 + 20 + 15 - 10 = 60. My rows mirror this to the left of the icon.
            const float tw = time->getContentSize().width;
            time->setAnchorPoint({0.5f, 0.5f});
            time->setPosition(mine ? ix - iw / 2 - tw / 2 + 10 : ix + iw / 2 + tw / 2 - 10, y);
        }
    }
    // Assigned, not added: a voice row's height comes from the bubble alone, whatever the
    // template's height was.
    height = img_voice_content_bg_src_height + 50;
}

void ChatInDesk::onRowTap(std::size_t rowIndex) {
    // While the iOS keyboard is up, a tap on a row neither plays a clip nor replaces the text
    // being typed.
    if (rowIndex >= _rows.size() || (onIos() && isOnKeyBoard)) return;
    const cache::ChatRecord& entry = _rowEntries[rowIndex];
    if (const auto* voice = std::get_if<cache::VoiceData>(&entry.content);
        voice && entry.content_type == GC::CHAT_CONTENT_TYPE::NORMAL_VOICE) {
        playChatVoice(*voice);
        playVoiceAnim(*_rows[rowIndex], voice->duration, table::isMe(entry.op_uin));
        return;
    }
    if (const auto* text = std::get_if<std::string>(&entry.content)) {
        // Filled before onOverlayTap(), which passes the line's text to the host. A player who may
        // not chat gets the toast there instead of a keyboard.
        editwords->setString(*text);
        onOverlayTap();
    }
}

void ChatInDesk::playVoiceAnim(eng::ui::Widget& row, double duration, bool mine) {
    auto bubble = eng::ui::findWidget(row.shared_from_this(), "img_voice_content_bg");
    auto icon = bubble ? eng::ui::findWidget(bubble, "img_voice") : nullptr;
    const double d = wholeSeconds(duration);
    if (!icon || d <= 0) return;
    // A second tap during playback replaces the running sprite, so sprites do not pile up on the
    // bubble.
    bubble->removeChildByTag(playVoiceAnim_tag);
    auto frames = table::pictureAnimation(mine ? "img_chat_voice_record_right_time" : "img_chat_voice_record_left_time",
                                          1, 3, kVoiceFrameTime);
    if (!frames) return;
    auto anim = eng::Sprite::create();
    anim->setPosition(icon->getPosition());
    bubble->addChild(anim, kVoiceAnimZ, playVoiceAnim_tag);
    anim->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));
    // Hidden only once the animation is in place; the early returns above leave the still icon
    // showing.
    icon->setVisible(false);
    std::weak_ptr<eng::ui::Widget> weakIcon = icon;
    std::weak_ptr<eng::Node> weakBubble = bubble;
    // Brings the still icon back after the clip's whole seconds, so 7.8 runs for 7. The row may
    // have been trimmed by then, hence the weak pointers and the tests.
    Util::targetDelayRun(bubble.get(), static_cast<float>(d), [weakIcon, weakBubble] {
        if (auto b = weakBubble.lock()) b->removeChildByTag(playVoiceAnim_tag);
        if (auto i = weakIcon.lock()) i->setVisible(true);
    });
}

// ---- opening, hiding and the host's keyboard ---------------------------------------------------------------

void ChatInDesk::initOpen() { hookHostKeyboard(); }

void ChatInDesk::releaseHide() {
    // Cleared by hand because unhookHostKeyboard() takes away the hide callback that would
    // otherwise do it.
    isOnKeyBoard = false;
    // Typing does not go on into a hidden line.
    if (editwords && editwords->isAttachedWithIME()) editwords->detachWithIME();
    unhookHostKeyboard();
}

// Only asks for the closing through the event; no widget is touched here.
void ChatInDesk::remove() { table::bus().dispatch<ET::REMOVE_VIEW_CHAT_IN_DESK>(); }

void ChatInDesk::hookHostKeyboard() {
    Platform* host = hostBridge();
    if (!host) return;
    // The host keeps these callbacks, so they hold the panel and its field weakly and do nothing
    // once either is gone.
    std::weak_ptr<eng::ui::TextField> box = editwords;
    host->setEditBoxSendCallBack([weak = weak(), box](const std::string& text) {
        auto self = weak.lock();
        if (self && box.lock()) self->onHostSend(text);
    });
    HostRecord hide;
    hide.values = {{"begin_cb", -1}, {"change_cb", -1}};
    hide.callbacks["hide_cb"] = [weak = weak(), box](const nlohmann::json& v) {
        auto self = weak.lock();
        // A value that is not a string counts as empty text, which leaves the line empty.
        if (self && box.lock()) self->onHostHide(v.is_string() ? v.get<std::string>() : std::string());
    };
    host->listenKeyboardHide(hide);
}

void ChatInDesk::unhookHostKeyboard() {
    Platform* host = hostBridge();
    if (!host) return;
    host->closeKeyboard(valuesOnly({{"close", 1}}));
    // An empty function replaces the send callback, and the record below puts a plain value where
    // hookHostKeyboard() had set the hide callback.
    host->setEditBoxSendCallBack({});
    host->listenKeyboardHide(valuesOnly({{"begin_cb", -1}, {"change_cb", -1}, {"hide_cb", -1}}));
}

void ChatInDesk::onHostSend(const std::string& text) {
    // The host's keyboard has no length of its own: its whole text is what is sent or refused.
    editwords->setString(text);
    // Passes on the host's text directly instead of reading it back from the field, which has a
    // length limit set.
    sendText(text);
    std::weak_ptr<eng::ui::TextField> box = editwords;
    // The line is emptied shortly afterwards whatever sendText() decided, so a refused text does
    // not stay here as it does after the send button.
    Util::targetDelayRun(editwords.get(), 0.1f, [box] {
        if (auto b = box.lock()) b->setString("");
    });
}

// Hiding the keyboard sends nothing: the text stays in the line, without emoji, ready for the send
// button.
void ChatInDesk::onHostHide(const std::string& text) {
    isOnKeyBoard = false;
    editwords->setString(cleanText(text));
}

}  // namespace rarov
