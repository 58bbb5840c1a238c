/*
 * Takes a remark name and description from the player and passes them on to the cache, the host
 * and the table. initUI binds the widgets that initWithData then fills, so it has to run first;
 * initWithData also picks the way of typing, tappable labels on iOS or edit boxes elsewhere. Typed
 * text passes through fieldText into the two labels, which modify() reads on OK. _inputField names
 * the field being typed in, with 0 for none. From modify() on, the work runs on copied data and no
 * longer needs the dialog.
 */
#include "modules/game/normalgame/dialog/RemarkNameSet.h"

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextField.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Looked up afresh at each use, because the delayed host call can run when the runtime is gone.
// Gives null then, so callers test the result.
Platform* livePlatform() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->zt.platform : nullptr;
}

}  // namespace

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> RemarkNameSet::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonRemarknameSet");
}

eng::ErrorOr<void> RemarkNameSet::initUI() {
    const auto r = refs();
    using T = eng::ui::Text;
    ENG_TRY(lbl_holder1, r.need<T>("lbl_holder1"));
    ENG_TRY(lbl_holder2, r.need<T>("lbl_holder2"));
    ENG_TRY(lbl_hold_default_name, r.need<T>("lbl_hold_default_name"));
    ENG_TRY(lbl_hold_default_desc, r.need<T>("lbl_hold_default_desc"));
    ENG_TRY(img_box1, r.need("img_box1"));
    ENG_TRY(img_box2, r.need("img_box2"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    initLocalUITxt();
    // Set before initWithData runs, which chooses the way of typing by it; fieldText reads it too.
    _isIos = table::rt().zt.device.platform == "ios";
    // Looked up with find and not need, so a layout without this panel still opens.
    if (auto p = r.find("panel_editbox")) p->setVisible(false);
    using R = RemarkNameSet;
    addButtonEvent(btn_ok.get(), bindSelf<R>([](R& d, eng::ui::Widget*) { d.modify(); }));
    addButtonEvent(btn_cancel.get(), bindSelf<R>([](R& d, eng::ui::Widget*) { d.cancel(); }));

    // One text handler for the host's keyboard, as its send callback and its hide callback.
    _hooksHeld = looks::holdHostKeyboard(bindSelf<R>([](R& d, const std::string& text) { d.onHostText(text); }));
    return {};
}

void RemarkNameSet::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_desc1", table::text("remarkname_modify_lbl_desc1"));
    looks::setTextOf(r, "lbl_desc2", table::text("remarkname_modify_lbl_desc2"));
    lbl_hold_default_name->setString(table::text("set_remark_name_holder"));
    lbl_hold_default_desc->setString(table::text("set_remark_desc_holder"));
    btn_ok->setTitleText(table::text("game210"));
    btn_cancel->setTitleText(table::text("game206"));
}

void RemarkNameSet::initWithData(const std::any& data) {
    // The pointer form of any_cast gives null for data of another type instead of throwing; the
    // ids and texts then stay empty and the editor opens blank.
    if (const auto* d = std::any_cast<RemarkSetData>(&data)) {
        _friendId = d->friend_id.value_or("");
        // A missing group gives an empty string, while group 0 gives "0".
        _groupId = d->group_id ? std::to_string(*d->group_id) : "";
        _uin = d->uin;
        _name = d->remark_name.value_or("");
        _desc = d->remark_desc.value_or("");
    }
    showField(1, _name);
    showField(2, _desc);
    // Showing the old remark is no edit. While a flag stays false, modify() sends the text as it
    // came in, not the label's.
    _nameEdited = _descEdited = false;
    if (_isIos) {
        using R = RemarkNameSet;
        for (int field : {1, 2}) {
            auto label = field == 1 ? lbl_holder1 : lbl_holder2;
            auto box = field == 1 ? img_box1 : img_box2;
            // The box takes the tap, so an empty field can be chosen too.
            for (eng::ui::Widget* w : {static_cast<eng::ui::Widget*>(label.get()), box.get()}) {
                w->setTouchEnabled(true);
                addButtonEvent(w, bindSelf<R>([field](R& d, eng::ui::Widget*) { d.setVirtualEditBox(field); }));
            }
        }
    } else {
        // Only this branch creates the edit boxes, so editBox() returns null on iOS.
        createEditBox();
    }
}

// Puts a text into a field's label and shows the hint only when the text is empty. The label is
// made visible again because an edit box hides it while it has the keyboard.
void RemarkNameSet::showField(int field, const std::string& text) {
    auto label = field == 1 ? lbl_holder1 : lbl_holder2;
    auto holder = field == 1 ? lbl_hold_default_name : lbl_hold_default_desc;
    label->setString(text);
    label->setVisible(true);
    holder->setVisible(text.empty());
}

// Emoji go first and the cut comes second, so a dropped emoji takes up none of the field's width.
std::string RemarkNameSet::fieldText(int field, const std::string& typed) const {
    const std::string filtered = Util::filterEmoji(typed, _isIos ? "ios" : table::rt().zt.device.platform);
    return Util::getMyInputStr(filtered, field == 1 ? kNameUnits : kDescUnits);
}

void RemarkNameSet::createEditBox() {
    using R = RemarkNameSet;
    const std::string font = widgets::resPath("font1");
    for (int field : {1, 2}) {
        auto box = field == 1 ? img_box1 : img_box2;
        auto edit = eng::ui::TextField::create("", font, kEditFontSize);
        edit->setName(field == 1 ? "edit_name" : "edit_desc");
        edit->ignoreContentAdaptWithSize(false);
        const eng::Size bs = box->getContentSize();
        // The edit takes 92% of the box and starts 4% in from the left: a box 200 wide gets an
        // edit 184 wide at x = 8, which leaves 8 free on the right.
        edit->setContentSize({bs.width * 0.92f, bs.height});
        edit->setAnchorPoint({0, 0.5f});
        edit->setPosition(bs.width * 0.04f, bs.height / 2);
        const eng::Color3B c = widgets::color("editColor_RemarkNameSet", {90, 90, 90});
        edit->setTextColor({c.r, c.g, c.b, 255});
        edit->setMaxLengthEnabled(true);
        // A first limit on the length; the listener below still runs each text through fieldText,
        // which cuts by width.
        edit->setMaxLength(field == 1 ? kNameUnits : kDescUnits);
        edit->setTouchEnabled(true);
        edit->addEventListener(bindSelf<R>([field](R& d, eng::ui::TextField* tf, eng::ui::TextFieldEventType type) {
            auto label = field == 1 ? d.lbl_holder1 : d.lbl_holder2;
            auto holder = field == 1 ? d.lbl_hold_default_name : d.lbl_hold_default_desc;
            bool& edited = field == 1 ? d._nameEdited : d._descEdited;
            switch (type) {
            case eng::ui::TextFieldEventType::AttachWithIME:
                // Each pass starts from an empty box and replaces what the field held.
                label->setVisible(false);
                holder->setVisible(false);
                d._inputField = field;
                break;
            case eng::ui::TextFieldEventType::InsertText:
            case eng::ui::TextFieldEventType::DeleteBackward: {
                edited = true;
                const std::string text = d.fieldText(field, tf->getString());
                // Written back only when the filter or the cut changed something, so ordinary
                // typing leaves the box untouched.
                if (text != tf->getString()) tf->setString(text);
                // The label is hidden during typing but follows each key, so an OK pressed before
                // the keyboard closes still reads the current text.
                label->setString(text);
                holder->setVisible(text.empty());
                break;
            }
            case eng::ui::TextFieldEventType::Return:
            case eng::ui::TextFieldEventType::DetachWithIME: {
                // After a Return, the box is already empty and _inputField is 0. Without this
                // check the Detach that follows would read the empty box and wipe the text just
                // shown.
                if (type == eng::ui::TextFieldEventType::DetachWithIME && d._inputField != field) break;
                // Leaving the box counts as an edit even with nothing typed: with "Ann" stored,
                // opening the name field and closing it again leaves an empty name.
                edited = true;
                const std::string text = d.fieldText(field, tf->getString());
                tf->setString("");
                d.showField(field, text);
                d._inputField = 0;
                break;
            }
            }
        }));
        box->addChild(edit, 2);
        (field == 1 ? _nameBox : _descBox) = edit;
    }
}

// The host's text arrives without a field number, so the field is noted here before the keyboard
// opens.
void RemarkNameSet::setVirtualEditBox(int field) {
    _inputField = field;
    if (Platform* platform = livePlatform()) platform->openKeyboard(HostRecord{});
}

// Text that arrives before a field was chosen is dropped. _inputField stays set afterwards, so the
// send and the hide callback of one input both reach the same field.
void RemarkNameSet::onHostText(const std::string& text) {
    if (_inputField != 1 && _inputField != 2) return;
    const int field = _inputField;
    (field == 1 ? _nameEdited : _descEdited) = true;
    showField(field, fieldText(field, text));
}

// An edited field is read from its label, already filtered and cut; an untouched one goes out
// exactly as it came in. Everything is copied into the Edit, since the host is called after
// close().
void RemarkNameSet::modify() {
    Edit edit;
    edit.name = _nameEdited ? lbl_holder1->getString() : _name;
    edit.desc = _descEdited ? lbl_holder2->getString() : _desc;
    edit.friendId = _friendId;
    edit.groupId = _groupId;
    edit.uin = _uin;
    // This cache takes the edit at once, ahead of the host's answer; the friend map in
    // onHostAnswer waits for success.
    if (Runtime* rt = Runtime::peek(); rt && rt->cache)
        rt->cache->otherUserInfos.updateRemarkAndDesc(edit.name, edit.desc, edit.friendId, edit.uin);
    close();
    // The host is called on a later frame, from the game scene, which outlives this editor.
    Util::targetDelayRun(widgets::gameScene(), kHostCallDelay, [edit] {
        Platform* platform = livePlatform();
        if (!platform) return;
        // The answer is handled a little later on the game scene, not inside the host's callback.
        // The callbacks hold a copy of the edit and no pointer to the dialog.
        platform->setRemarkName(edit.name, edit.desc, edit.friendId, edit.groupId, [edit](int result) {
            Util::targetDelayRun(widgets::gameScene(), kHostAnswerDelay,
                                 [edit, result] { onHostAnswer(edit, result); });
        });
    });
}

// Static, because the editor has been closed by now. Only a result of 1 counts as stored; any
// other shows a toast and sends no event.
void RemarkNameSet::onHostAnswer(const Edit& edit, int result) {
    Runtime* rt = Runtime::peek();
    if (!rt) return;
    if (result != 1) {
        table::toast(table::text("tip_error_desc_9"));
        return;
    }
    // The map is updated before the events go out, so a listener that looks the name up there
    // finds the new one. It holds the name only; the description travels in the first event.
    if (rt->cache) rt->cache->FriendInfo.updateRemarkMap(edit.friendId, edit.name);
    RemarkNickArgs nick;
    nick.remark_desc = edit.desc;
    nick.remark_name = edit.name;
    nick.uin = edit.uin;
    table::bus().dispatch<ET::UPDATE_USERINFO_NICK>(nick);
    table::bus().dispatch<ET::RESET_REMARK_NAME>(RemarkNameArgs{edit.uin});
}

void RemarkNameSet::cancel() { close(); }

// Gives the keyboard callbacks back only if initUI took them, and clears the flag so that a second
// call does not release them again.
void RemarkNameSet::remove() {
    if (_hooksHeld) looks::releaseHostKeyboard();
    _hooksHeld = false;
    DialogBase::remove();
}

}  // namespace rarov
