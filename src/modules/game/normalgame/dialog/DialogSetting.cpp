// The settings rows, tabs and buttons; the quick-raise editor is in DialogSettingCustomBet.cpp.
#include "modules/game/normalgame/dialog/DialogSetting.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "music/MusicPlayer.h"
#include "res/Styles.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> DialogSetting::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonSetting");
}

eng::ErrorOr<void> DialogSetting::initUI() {
    const auto r = refs();
    // These six widgets are required, and a missing one ends the set-up with an error. Those
    // fetched with find, such as img_table, may be absent, and later code checks them before use.
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY(panel_room, r.need("panel_room"));
    ENG_TRY(panel_table, r.need("panel_table"));
    ENG_TRY(btn_room, r.need("btn_room"));
    ENG_TRY(btn_table, r.need("btn_table"));
    img_table = r.find("img_table");
    for (const char* name :
         {"panel_desk_and_bet", "panel_table", "panel_custom_slider", "panel_bets_list", "panel_custom_tip"})
        styleWidget(name, "global_dialog_content_bg");
    looks::styleAs(r.find("btn_slider_comfirm"), ButtonStyleKey{"global_btn_nor"});
    looks::styleAs(r.find("btn_slider_cancel"), ButtonStyleKey{"global_btn_cancel", "btn_cancel_color"});
    styleWidget("img_slider_bg", "img_slider_bg");
    initLocalUITxt();
    // The rows must be built before initBtnData, because setRowState uses each row's check box
    // without a null check. A failure here therefore has to stop the set-up.
    ENG_TRY_VOID(initBtns());
    initBtnData();
    ENG_TRY_VOID(initCustomBet());
    changUIStyle();

    using D = DialogSetting;
    addButtonEvent(btn_ok.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.okClick(); }));
    addButtonEvent(btn_cancel.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.close(); }));
    // A click on the tab already showing does nothing; the test on the panel's visibility stands
    // in for a separate "current tab" field.
    addButtonEvent(btn_room.get(), bindSelf<D>([](D& d, eng::ui::Widget*) {
                       if (!d.panel_room->isVisible()) d.showTab(false);
                   }));
    addButtonEvent(btn_table.get(), bindSelf<D>([](D& d, eng::ui::Widget*) {
                       if (!d.panel_table->isVisible()) d.showTab(true);
                   }));
    struct Preview {
        const char* name;
        int style;
    };
    // Two pictures act as immediate previews of a card style, while rows 1 to 3 choose among three
    // styles and wait for OK.
    for (const Preview& p :
         {Preview{"img_poker_0", GAME_POKER_STYLE::DEFAULT}, Preview{"img_poker_1", GAME_POKER_STYLE::WHITE_COLOUR}})
        if (auto w = r.find(p.name)) {
            w->setTouchEnabled(true);
            const int style = p.style;
            // The style is captured by value, as the loop's Preview object is gone long before a
            // click.
            addButtonEvent(w.get(), bindSelf<D>([style](D& d, eng::ui::Widget*) { d.previewCard(style); }));
        }
    return {};
}

void DialogSetting::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_title", table::text("setting_in_desk_lbl_title"));
    for (int i = 1; i <= kRows; ++i)
        looks::setTextOf(r, "lbl_title_" + std::to_string(i),
                         table::text("setting_in_desk_lbl_title_" + std::to_string(i)));
    looks::setTextOf(r, "custom_tip", table::text("setting_custom_tip_lbl"));
    looks::setTextOf(r, "lbl_gamedelay", table::text("setting_lbl_gamedelay_lbl"));
    if (auto t = eng::ui::findWidget<eng::ui::Text>(btn_room, "btn_text")) t->setString(table::text("room_setting"));
    if (auto t = eng::ui::findWidget<eng::ui::Text>(btn_table, "btn_text")) t->setString(table::text("table_setting"));
    // The two buttons are used without a check, so this has to run after initUI has fetched them.
    btn_ok->setTitleText(table::text("game210"));
    btn_cancel->setTitleText(table::text("game206"));
    looks::setTextOf(r, "btn_slider_comfirm", table::text("game210"));
    looks::setTextOf(r, "btn_slider_cancel", table::text("game206"));
}

void DialogSetting::initAni() { playOpenAnimation(kOpenScale); }

void DialogSetting::onCreated() {
    auto d = table::desk();
    // The last row belongs to the normal game only. A missing desk or an unknown game type hides
    // it as well.
    if (!d || d->getGameType() != GC::GAME_TYPE_NORMAL) hideWaitBBButton();
}

void DialogSetting::hideWaitBBButton() {
    const auto r = refs();
    for (const char* name : {"lbl_title_11", "lbl_txt_11"})
        if (auto w = r.find(name)) w->setVisible(false);
    // Rows count from 1 and btn_list from 0, hence the subtraction. The touch area is a widget of
    // its own, so it is hidden and made untouchable besides the two labels.
    if (auto& area = btn_list[kRows - 1].area) {
        area->setVisible(false);
        area->setTouchEnabled(false);
    }
}

// ---- rows ----------------------------------------------------------------------------------------------

std::shared_ptr<eng::ui::Widget> DialogSetting::createBtn(int row) {
    auto title = refs().find("lbl_title_" + std::to_string(row));
    auto box = eng::ui::findWidget<eng::ui::CheckBox>(title, "cb_open");
    // A row without its check box gives null, which initBtns turns into an error naming the layout
    // and the row.
    if (!box) return nullptr;
    auto area = eng::ui::Layout::create();
    area->setName("toggle_" + std::to_string(row));
    const eng::Size bs = box->getContentSize();
    // Larger than the check box by kToggleGrow in each direction, so a finger need not hit the
    // small box exactly.
    area->setContentSize({bs.width + kToggleGrow, bs.height + kToggleGrow});
    area->setAnchorPoint({0.5f, 0.5f});
    area->setPosition(box->getPosition());
    area->setTouchEnabled(true);
    // The box must not take touches itself, or it would flip its own mark without passing through
    // handlerClick. Its state is set by setRowState alone.
    box->setTouchEnabled(false);
    if (auto parent = box->getParent()) parent->addChild(area, box->getLocalZOrder() + 1);
    RowToggle& t = btn_list[row - 1];
    t.tag = row;
    // Type 0, rows 1 to 7, are choices within a group; type 1, the rows after them, are
    // independent switches. handlerClick relies on this to refuse a second click on a chosen row.
    t.clicked_type = row <= 7 ? 0 : 1;
    t.box = box;
    t.area = area;
    using D = DialogSetting;
    addButtonEvent(area.get(), bindSelf<D>([row](D& d, eng::ui::Widget*) { d.handlerClick(row); }));
    return area;
}

eng::ErrorOr<void> DialogSetting::initBtns() {
    for (int row = 1; row <= kRows; ++row)
        if (!createBtn(row))
            return eng::fail(refs().file() + ": row " + std::to_string(row) + " has no check box 'cb_open'");
    return {};
}

// Changes only the flag, the mark and the text. It stores nothing and sends no event, so it serves
// both for the first filling and for clearing the other rows of a group.
void DialogSetting::setRowState(int row, bool on) {
    RowToggle& t = btn_list[row - 1];
    t.isSelected = on;
    t.box->setSelected(on);
    // The choice rows have no open/close text; only the switches show one.
    if (row >= 8)
        looks::setTextOf(refs(), "lbl_txt_" + std::to_string(row),
                         table::text(on ? "householder_open" : "householder_close"));
}

void DialogSetting::initBtnData() {
    Runtime* rt = Runtime::peek();
    if (rt && rt->cache) {
        // The chosen and the stored style start equal, so OK without a change writes nothing and
        // redraws nothing.
        oldPokerStyle = pokerStyle = rt->cache->GlobalInfo.getGamePokerStyle();
        oldTableStyle = tableStyle = rt->cache->GlobalInfo.getGameTableStyle();
    }
    // Card styles 0 to 2 lie on rows 1 to 3 and table styles 0 to 3 on rows 4 to 7. Card style 1
    // with table style 2 marks rows 2 and 6.
    for (int row = 1; row <= 7; ++row) setRowState(row, row == pokerStyle + 1 || row == tableStyle + 4);
    if (img_table)
        if (auto img = std::dynamic_pointer_cast<eng::ui::ImageView>(img_table)) {
            const auto path = widgets::resPath("game_set_table_" + std::to_string(tableStyle));
            if (!path.empty()) img->loadTexture(path);
        }
    MusicPlayer* music = rt ? rt->musicPlayer.get() : nullptr;
    chatVoice = music && music->getChatEffectsEnabled() ? 0 : 1;
    gameEffect = rt && rt->keyValueStore && rt->keyValueStore->getBoolForKey(SK::IS_EFFECTS_ENABLED, false) ? 0 : 1;
    // Without a music player the chat pop-up row starts as on.
    chatPop = !music || music->getChatPopEnabled() ? 1 : 0;
    auto d = table::desk();
    // Only NEW_BLIND leaves the row off; another type, or no desk at all, shows it on.
    // handlerClick uses the same pairing when it sends the choice.
    waitBB = d && d->getNewHandBlindType().value_or(0) == GC::NEW_HAND_STATUS::NEW_BLIND ? 0 : 1;
    setRowState(8, chatVoice == 1);
    setRowState(9, gameEffect == 1);
    setRowState(10, chatPop == 1);
    setRowState(11, waitBB == 1);
    if (auto l = refs().find("lbl_txt_11"))
        l->setColor(waitBB == 1 ? widgets::color("game_set_on_color", {145, 255, 237})
                                : widgets::color("game_set_off_color", {77, 77, 97}));
}

void DialogSetting::handlerClick(int row) {
    if (row < 1 || row > kRows) return;
    RowToggle& t = btn_list[row - 1];
    // A chosen row cannot be switched off by clicking it again, so each group keeps a choice; it
    // changes only by picking another row.
    if (t.clicked_type == 0 && t.isSelected) return;
    const bool on = !t.isSelected;
    setRowState(row, on);
    logd("sender.tag:" + std::to_string(row), TAG);
    Runtime* rt = Runtime::peek();
    MusicPlayer* music = rt ? rt->musicPlayer.get() : nullptr;
    if (row <= 3) {
        // Row 3 gives style 2. The value stays in the dialog until okClick stores it, so
        // cancelling leaves the table's cards as they were.
        pokerStyle = row - 1;
        // Cleared through setRowState and not through a click, so the other rows trigger nothing
        // further.
        for (int other = 1; other <= 3; ++other)
            if (other != row) setRowState(other, false);
    } else if (row <= 7) {
        // Row 6 gives style 2, the reverse of the `+ 4` in initBtnData. Only the small picture in
        // the dialog changes now; the table itself waits for OK.
        tableStyle = row - 4;
        for (int other = 4; other <= 7; ++other)
            if (other != row) setRowState(other, false);
        if (auto img = std::dynamic_pointer_cast<eng::ui::ImageView>(img_table)) {
            const auto path = widgets::resPath("game_set_table_" + std::to_string(tableStyle));
            // A style without a picture path keeps the picture shown before.
            if (!path.empty()) img->loadTexture(path);
        }
    } else if (row == 8) {
        // From this row on a click takes effect at once. okClick does not look at these values, so
        // cancelling does not take them back.
        chatVoice = on ? 1 : 0;
        if (music) music->setEffectsEnabledChat(on ? MusicPlayer::Sound::On : MusicPlayer::Sound::Off);
        // Sent after the player has been set, so a listener that asks it gets the new state.
        table::bus().dispatch<ET::SET_GAMECHAT_IS_EANBLED>();
    } else if (row == 9) {
        gameEffect = on ? 1 : 0;
        if (music) music->setEffectsEnabledExceptVoice(on ? MusicPlayer::Sound::On : MusicPlayer::Sound::Off);
    } else if (row == 10) {
        chatPop = on ? 1 : 0;
        if (music) music->setEffectsEnabledChatPop(on ? MusicPlayer::Sound::On : MusicPlayer::Sound::Off);
    } else {
        waitBB = on ? 1 : 0;
        NewHandBlindArgs args;
        args.handtype = on ? GC::NEW_HAND_STATUS::BIG_BLIND : GC::NEW_HAND_STATUS::NEW_BLIND;
        table::bus().dispatch<ET::CHOSE_IS_NEW_HAND_BLIND>(args);
    }
}

void DialogSetting::okClick() {
    Runtime* rt = Runtime::peek();
    if (rt && rt->cache) {
        // The card style first, then the table style: the table redraws its cards once.
        if (pokerStyle != oldPokerStyle) {
            // The new style is stored before the event goes out, so a listener that reads the
            // store redraws with it. Moving the old value along keeps a second OK from sending the
            // event again.
            rt->cache->GlobalInfo.setGamePokerStyle(pokerStyle);
            oldPokerStyle = pokerStyle;
            table::bus().dispatch<ET::TABLE_POKER_CHANGE_CARD>();
        }
        if (tableStyle != oldTableStyle) {
            rt->cache->GlobalInfo.setGameTableStyle(tableStyle);
            oldTableStyle = tableStyle;
            table::bus().dispatch<ET::TABLE_POKER_CHANGE_TABLE>();
        }
    }
    // Reached without a cache too, so OK closes the dialog even when nothing could be stored.
    close();
}

void DialogSetting::previewCard(int style) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->cache) return;
    // Stored without waiting for OK, so cancelling afterwards does not bring the earlier card
    // style back.
    rt->cache->GlobalInfo.setGamePokerStyle(style);
    // Shown and stored alike, so a later OK keeps the previewed style unless a row is chosen.
    pokerStyle = oldPokerStyle = style;
    table::bus().dispatch<ET::TABLE_POKER_CHANGE_CARD>();
}

void DialogSetting::showTab(bool tableTab) {
    // Both panels are set from one flag, so exactly one is visible; the click handlers in initUI
    // depend on that.
    panel_table->setVisible(tableTab);
    panel_room->setVisible(!tableTab);
    // A tab lacking its text or its line is painted as far as it goes.
    auto paint = [](const std::shared_ptr<eng::ui::Widget>& tab, bool selected) {
        if (auto t = eng::ui::findWidget(tab, "btn_text"))
            t->setColor(selected ? widgets::color("set_tab_select_color", looks::kWhite)
                                 : widgets::color("set_tab_not_select_color", {102, 102, 102}));
        if (auto line = eng::ui::findWidget(tab, "btn_select_line")) line->setVisible(selected);
    };
    paint(btn_table, tableTab);
    paint(btn_room, !tableTab);
}

void DialogSetting::changUIStyle() {
    // The room tab is the one shown first.
    showTab(false);
}

void DialogSetting::remove() {
    DialogBase::remove();
    // Called without asking whether the keyboard was in use, so host callbacks set for this dialog
    // do not outlast it.
    releaseHostKeyboard();
}

}  // namespace rarov
