#include "modules/game/normalgame/dialog/HouseHolderMain.h"

#include <ctime>

#include "cache/Admin.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Entry i is written to widget lbl_(i+1), beside the value in lbl_text(i+1). A new row has to be
// fitted in here, in kRows and in the indices of setLabel together; with fewer entries than kRows
// this still compiles and leaves null pointers at the end. The time left has to stay last, since
// its writers address row kRows - 1.
constexpr const char* kCaptions[HouseHolderMain::kRows] = {
    "householder_gamebegin", "householder_totaltime", "householder_qianzhu",   "householder_blind",
    "householder_min",       "householder_max",       "householder_mutiple",   "householder_pool",
    "householder_insurance", "householder_straddle",  "householder_desk_type", "householder_brightin",
    "householder_GPS",       "householder_bury",      "householder_lefttime"};

// Pads to two digits: 7 gives 07, 12 stays 12. Meant for hours and minutes, which are not
// negative.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "month/day hh:mm" of a stamp in the device's local time.
std::string beginText(std::optional<std::int64_t> stamp) {
    // A missing stamp counts as 0, the start of the epoch.
    const std::time_t t = static_cast<std::time_t>(stamp.value_or(0));
    std::tm f{};
    localtime_r(&t, &f);
    // tm_mon runs from 0 to 11, hence the + 1; tm_mday already starts at 1. A stamp on 5 March at
    // 9:07 passes 3, 5 and 09:07.
    return table::textFormat("householder_begintime",
                             {f.tm_mon + 1, f.tm_mday, twoDigits(f.tm_hour) + ":" + twoDigits(f.tm_min)});
}

// The height stops at 0, so 100 less 140 gives 0. Children are not moved here, which is why
// changeUI shifts them itself.
void shrinkHeight(const std::shared_ptr<eng::ui::Widget>& w, float by) {
    if (!w) return;
    const eng::Size s = w->getContentSize();
    w->setContentSize({s.width, std::max(0.0f, s.height - by)});
}

}  // namespace

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> HouseHolderMain::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("HouseHolder_MainJson");
}

// Takes the widgets first, then runs the steps that use them. _isManager still holds its default
// here, so nothing in these steps may depend on it.
eng::ErrorOr<void> HouseHolderMain::initUI() {
    const auto r = refs();
    for (int i = 0; i < kRows; ++i) {
        // Widget names count from 1 and the array from 0: lbl_text15 goes to lbl_Table[14].
        ENG_TRY(lbl_Table[i], r.need<eng::ui::Text>("lbl_text" + std::to_string(i + 1)));
    }
    // changeUI looks four of these up again with find and uses the results unchecked, so their
    // presence has to be settled here.
    ENG_TRY_VOID(r.needAll({"dialog_bg_9scale", "main_panel", "label_nick", "panel_buttome", "panel_info"}));
    ENG_TRY(btn_info, r.need("btn_info"));
    ENG_TRY(btn_admin, r.need("btn_admin"));
    ENG_TRY(btn_pause, r.need<eng::ui::Button>("btn_pause"));
    ENG_TRY(btn_end, r.need<eng::ui::Button>("btn_end"));
    ENG_TRY(btn_set, r.need<eng::ui::Button>("btn_set"));
    ENG_TRY(panel_middle, r.need("panel_middle"));
    ENG_TRY(panel_admin, r.need("panel_admin"));
    ENG_TRY(listview, r.need<eng::ui::ListView>("lst_vokadmin"));
    ENG_TRY(default_item, r.need("panel_item"));
    ENG_TRY(lblnopeople, r.need("img_no_adminer"));
    initTime();
    initEvent_admin();
    changeUIStyle();
    initUI_admin();
    return {};
}

void HouseHolderMain::initAni() { playOpenAnimation(kOpenScale); }

// Needs the pointers from initUI. The mode and the manager flag come first because initData and
// initEvent branch on them.
void HouseHolderMain::onCreated() {
    auto d = table::desk();
    auto info = d ? d->getCustomizeInfo() : nullptr;
    _gameType = info && info->is_paused.value_or(0) != 0 ? BTNTYPE::RESUME : BTNTYPE::PAUSE;
    _isManager = table::isRoomManager();
    styleWidget("panel_middle", "global_dialog_content_bg");
    styleWidget("panel_admin", "global_dialog_content_bg");
    styleWidget("img_no_adminer", "img_no_adminer");
    initData();
    initEvent();
    initLocalUITxt();
    // Has to follow initLocalUITxt: both write lbl_title, and the later text stays.
    if (!_isManager) changeUI();
    showPage(false);
}

// Works by fixed offsets from the current positions, so it may run once per panel; a second call
// would shrink and shift everything again.
void HouseHolderMain::changeUI() {
    const auto r = refs();
    r.find("panel_buttome")->setVisible(false);
    btn_info->setVisible(false);
    btn_admin->setVisible(false);
    looks::setTextOf(r, "lbl_title", table::text("householder_desk_title"));
    // The frames shrink from their bottoms with what they hold kept under their tops: the button
    // row goes from the frame, the tab row from the room's name block, the pages move up.
    auto frame = r.find("dialog_bg_9scale");
    auto main = r.find("main_panel");
    auto info = r.find("panel_info");
    shrinkHeight(frame, kFrameShrink);
    // Positions count from the parent's bottom, so lowering a child by what the parent lost keeps
    // its distance to the top: 500 in a height of 600 is 100 below the top, and 360 in 460 still
    // is. main_panel is left out because it shrinks by the same amount itself.
    for (const auto& child : frame->getChildren())
        if (child != main) child->setPositionY(child->getPositionY() - kFrameShrink);
    shrinkHeight(main, kFrameShrink);
    for (const auto& child : main->getChildren()) child->setPositionY(child->getPositionY() - kFrameShrink);
    shrinkHeight(info, kInfoShrink);
    info->setPositionY(info->getPositionY() + kInfoShrink);
    for (const auto& child : info->getChildren()) child->setPositionY(child->getPositionY() - kInfoShrink);
    for (const auto& page : {panel_middle, panel_admin}) page->setPositionY(page->getPositionY() + kInfoShrink);
}

// Missing, zero or negative time shows as 00:00:00. The text is also kept in remainTime, so that
// one is filled before the first updateGameLeftTime.
void HouseHolderMain::initTime() {
    auto d = table::desk();
    auto info = d ? d->getCustomizeInfo() : nullptr;
    const auto left = info ? info->remain_time : std::nullopt;
    remainTime = left && *left > 0 ? Util::getTimeStr(static_cast<double>(*left)) : "00:00:00";
    lbl_Table[kRows - 1]->setString(remainTime);
}

void HouseHolderMain::initData() {
    auto d = table::desk();
    auto info = d ? d->getCustomizeInfo() : nullptr;
    looks::setTextOf(refs(), "label_nick", info && info->name ? *info->name : "");
    if (_isManager) {
        // While the desk reports no started game the button is unusable and keeps its present
        // caption, since paintPauseButton, which writes the caption, is passed over. Without a
        // desk the other branch runs.
        if (d && !d->gameIsStarting()) {
            looks::setUsable(*btn_pause, false, "pureWhiteColor", "btnPauseColor_HouseHolder");
        } else {
            paintPauseButton();
        }
    }
    setLabel();
}

// The caption names what a press would do, not the present state: RESUME stands for a paused game.
// Call this after a change of _gameType, as nothing else brings the button in line with it.
void HouseHolderMain::paintPauseButton() {
    if (_gameType == BTNTYPE::PAUSE) {
        btn_pause->setTitleText(table::text("householder_pausegame"));
        looks::setUsable(*btn_pause, true, "pureWhiteColor", "btnPauseColor_HouseHolder");
        return;
    }
    btn_pause->setTitleText(table::text("householder_resumegame"));
    // A pause that has not taken effect yet cannot be resumed.
    auto d = table::desk();
    const bool effective = d && d->getImmediateEffect().value_or(0) != 0;
    looks::setUsable(*btn_pause, effective, "pureWhiteColor", "btnPauseColor_HouseHolder");
}

// Rewrites rows 1 to 14; row 15 belongs to the time left and is not touched. Without a desk the
// rows keep their former texts.
void HouseHolderMain::setLabel() {
    auto d = table::desk();
    if (!d) return;
    auto info = d->getCustomizeInfo();
    // row counts from 1, as in the widget names, while the direct accesses below count from 0:
    // onOff(7, ...) writes lbl_Table[6], and lbl_Table[10] is row 11.
    auto onOff = [this](int row, bool on) {
        auto& l = lbl_Table[row - 1];
        l->setString(table::text(on ? "householder_uplock" : "householder_lock"));
        l->setColor(on ? widgets::color("goldColor_HouseHolder", {145, 255, 237})
                       : widgets::color("paleWhiteColor_HouseHolder", {77, 77, 97}));
    };
    lbl_Table[0]->setString(beginText(info ? info->begin_time : std::nullopt));
    // last_time is divided as seconds, in double so that fractions survive: 5400 gives 1.5 hours.
    const double hours = static_cast<double>(info ? info->last_time.value_or(0) : 0) / 3600.0;
    lbl_Table[1]->setString(table::textFormat("householder_lasthour", {Util::numberText(hours)}));
    lbl_Table[2]->setString(std::to_string(d->getPreviousBet()));
    lbl_Table[3]->setString(Util::getFormatNumber(d->getSmallBlind()) + "/" + Util::getFormatNumber(d->getBigBlind()));
    lbl_Table[4]->setString(std::to_string(d->getRoomCarryMin().value_or(0)));
    lbl_Table[5]->setString(std::to_string(d->getRoomCarryMax().value_or(0)));
    onOff(7, d->getNeedMultipleCard() == 1);
    onOff(8, d->getNeedProtocolpool() == 1);
    onOff(9, d->getInsurance() == 1);
    onOff(10, d->getMustStraddle() == 1);
    lbl_Table[10]->setString(d->getGameTypeName().value_or(table::text("game_type_name_nomal")));
    onOff(12, d->getNeedBuyinAuthority() == GC::GAME_NEED_BUYIN_AUTHORITY);
    onOff(13, d->isGPSLimit());
    onOff(14, d->isBuryCard());
}

void HouseHolderMain::initEvent() {
    if (!_isManager) return;
    auto d = table::desk();
    const auto me = table::myUin();
    const int seated = d ? d->getUserNumber() : 0;
    const bool mayEnd = seated == 0 || (seated == 1 && d->getSitDownByUin(me));
    looks::setUsable(*btn_end, mayEnd, "pureWhiteColor", "btnPauseColor_HouseHolder");

    using H = HouseHolderMain;
    addButtonEvent(btn_pause.get(), bindSelf<H>([](H& h, eng::ui::Widget*) {
                       // The mode is read at the moment of the press, so one handler serves both
                       // requests. It is not flipped here but in setPause, so a request without
                       // effect leaves the button as it was.
                       if (h._gameType == BTNTYPE::PAUSE)
                           table::bus().dispatch<ET::NET_PAUSE_DESK_REQ>();
                       else
                           table::bus().dispatch<ET::NET_RESTART_DESK_REQ>();
                   }));
    addButtonEvent(btn_end.get(), bindSelf<H>([](H& h, eng::ui::Widget*) { h.endGame(); }));
    addButtonEvent(btn_set.get(), bindSelf<H>([](H& h, eng::ui::Widget*) {
                       DialogOpenParams p;
                       p.name = "houseHolderSet";
                       // Copied at the press, so the settings dialog starts with the latest time.
                       p.remainTime = h.remainTime;
                       table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(p);
                   }));
}

// Asks first: the disband request leaves from sureCb. The callback captures nothing, so it does
// not depend on this panel still being open.
void HouseHolderMain::endGame() {
    SimpleTipsData tips;
    tips.content = table::text("game_end_question");
    tips.sureCb = [] { table::bus().dispatch<ET::NET_DISBAND_VOK_DESK_REQ>(); };
    DialogOpenParams p;
    p.name = "simpleTipsDialog";
    p.data = tips;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(p);
}

// Reads the mode from the desk cache again, so the cache has to be updated before this is called.
void HouseHolderMain::setPause() {
    if (!_isManager) return;
    auto d = table::desk();
    auto info = d ? d->getCustomizeInfo() : nullptr;
    _gameType = info && info->is_paused.value_or(0) == 1 ? BTNTYPE::RESUME : BTNTYPE::PAUSE;
    paintPauseButton();
}

// The text is shown as given; storing it keeps the copy for the settings button current.
void HouseHolderMain::updateGameLeftTime(const std::string& text) {
    remainTime = text;
    lbl_Table[kRows - 1]->setString(text);
}

// Sets the texts that do not depend on the room. The pause button is left out because its caption
// follows the mode.
void HouseHolderMain::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_title", table::text("householder_maintitle"));
    for (int i = 0; i < kRows; ++i) looks::setTextOf(r, "lbl_" + std::to_string(i + 1), table::text(kCaptions[i]));
    looks::setTextOf(r, "label_dichi", table::text("householder_householder"));
    btn_end->setTitleText(table::text("householder_endgame"));
    btn_set->setTitleText(table::text("householder_gameset"));
    // Both tabs have a child named btn_text, so the search starts at the tab and not at the root.
    if (auto t = eng::ui::findWidget<eng::ui::Text>(btn_info, "btn_text"))
        t->setString(table::text("householder_desk_title"));
    if (auto t = eng::ui::findWidget<eng::ui::Text>(btn_admin, "btn_text"))
        t->setString(table::text("game_vokadmin_txt"));
}

// ---- the two pages ---------------------------------------------------------------------------------

bool HouseHolderMain::membersShown() const { return panel_admin->isVisible(); }

// Attached for everybody, since the manager flag is not set yet; changeUI hides the tabs from the
// other players later.
void HouseHolderMain::initEvent_admin() {
    using H = HouseHolderMain;
    addButtonEvent(btn_info.get(), bindSelf<H>([](H& h, eng::ui::Widget*) {
                       if (h.panel_middle->isVisible()) return;
                       h.showPage(false);
                   }));
    addButtonEvent(btn_admin.get(), bindSelf<H>([](H& h, eng::ui::Widget*) {
                       // Leaves early while the page is open, so repeated presses send no further
                       // requests; going to the other tab and back asks again.
                       if (h.panel_admin->isVisible()) return;
                       // The page opens before the answer is there and shows the rows of the last
                       // answer, if there was one, until updateWithData_admin replaces them.
                       h.showPage(true);
                       table::bus().dispatch<ET::NET_GET_USER_PERMS_LIST_REQ>();
                   }));
}

// Keeps exactly one of the two pages visible, which the early returns in the tab handlers rely on.
void HouseHolderMain::showPage(bool members) {
    panel_middle->setVisible(!members);
    panel_admin->setVisible(members);
    auto paintTab = [](const std::shared_ptr<eng::ui::Widget>& tab, bool selected) {
        auto text = eng::ui::findWidget(tab, "btn_text");
        if (auto line = eng::ui::findWidget(tab, "btn_select_line")) line->setVisible(selected);
        if (!text) return;
        if (selected) {
            looks::styleAs(text, std::string("tab_title_color"));
        } else {
            // The text may still carry the style of an earlier selection; it is taken off before
            // the plain color is set.
            DialogBase::unstyleWidget(text);
            text->setColor(widgets::color("tab_title_not_select_color", {102, 102, 102}));
        }
    };
    paintTab(btn_info, !members);
    paintTab(btn_admin, members);
}

void HouseHolderMain::changeUIStyle() {
    looks::styleAs(eng::ui::findWidget(btn_info, "btn_select_line"), std::string("tab_bottom_line"));
    looks::styleAs(eng::ui::findWidget(btn_admin, "btn_select_line"), std::string("tab_bottom_line"));
    looks::styleAs(btn_pause, ButtonStyleKey{"global_btn_cancel", "btn_cancel_color"});
    looks::styleAs(btn_end, ButtonStyleKey{"global_btn_cancel", "btn_cancel_color"});
    looks::styleAs(btn_set, ButtonStyleKey{"global_btn_nor"});
}

// The hidden template is what addItem_admin clones, which is why each row is made visible again
// there. The image for an empty list waits for an answer that proves it empty.
void HouseHolderMain::initUI_admin() {
    default_item->setVisible(false);
    listview->setItemModel(default_item);
    // The template is the layout's first item: it leaves the list, the model keeps it.
    listview->removeAllItems();
    lblnopeople->setVisible(false);
}

// Rebuilds the list with each answer instead of merging, so the same data given twice leaves no
// duplicate rows.
void HouseHolderMain::updateWithData_admin(const cache::AdminList& members) {
    listview->removeAllItems();
    itemNum = 0;
    if (members.user_perms.empty()) {
        lblnopeople->setVisible(true);
        return;
    }
    for (const auto& m : members.user_perms) addItem_admin(m);
    // The rows stand where they are shown from now on, not only from the next drawing.
    listview->doLayout();
    lblnopeople->setVisible(false);
}

// Most parts are looked up and skipped when absent, so a layout without one of them still gives a
// row.
void HouseHolderMain::addItem_admin(const cache::AdminMember& member) {
    auto row = default_item->clone();
    row->setVisible(true);
    row->setName("member_" + std::to_string(++itemNum));
    auto find = [&](const char* name) { return eng::ui::findWidget(row, name); };
    if (auto head2 = find("img_head2")) {
        head2->setScale(0.9f);
        looks::styleAs(head2, std::string("HouseAdmin_imgHead"));
    }
    struct Icon {
        const char* widget;
        const char* key;
        std::optional<int> flag;
    };
    for (const Icon& icon : {Icon{"img_voice", "HouseAdmin_imgStopVoice", member.chat},
                             Icon{"img_sitdown", "HouseAdmin_imgSitdown", member.sit},
                             Icon{"img_getin", "HouseAdmin_imgStopIn", member.enter}}) {
        auto w = find(icon.widget);
        if (!w) continue;
        looks::styleAs(w, std::string(icon.key));
        w->setVisible(true);
        // The color tells the state: 1 is bright, while 0 or a missing flag is dark, since an
        // empty optional does not equal 1.
        w->setColor(icon.flag == 1 ? widgets::color("pureWhiteColor", looks::kWhite)
                                   : widgets::color("imgBlackColor_HouseHolder", {65, 65, 65}));
    }
    looks::styleAs(find("img_narrow"), std::string("HouseAdmin_imgBtnNarrow"));
    if (auto nick = std::dynamic_pointer_cast<eng::ui::Text>(find("lbl_nick")))
        nick->setString(Util::getShortNick(member.nick, nick->getFontSize(), 7));
    if (auto status = std::dynamic_pointer_cast<eng::ui::Text>(find("lbl_status"))) {
        struct Look {
            const char* text;
            const char* color;
            eng::Color3B fallback;
        };
        std::optional<Look> look;
        // A missing status becomes -1. A number without a case leaves look empty, and the label
        // then keeps the template's text and color.
        switch (member.status.value_or(-1)) {
        case GC::USER_STATE_INGAME:
            look = Look{"admin_status_ingame", "lblStatusColor_HouseHolder", {1, 221, 245}};
            break;
        case GC::USER_STATE_READY: look = Look{"admin_status_ready", "pureWhiteColor", looks::kWhite}; break;
        case GC::USER_STATE_STAND: look = Look{"admin_status_look", "btnPauseColor_HouseHolder", looks::kGrey}; break;
        case 0: look = Look{"admin_status_outgame", "btnPauseColor_HouseHolder", looks::kGrey}; break;
        default: break;
        }
        if (look) {
            status->setString(table::text(look->text));
            status->setColor(widgets::color(look->color, look->fallback));
        }
    }
    if (auto manage = find("panel_manager")) {
        // Copied, because member refers to the caller's list, which need not exist any more when
        // the row is pressed.
        const auto openid = member.openid;
        manage->setTouchEnabled(true);
        addButtonEvent(manage.get(), [openid](eng::ui::Widget*) {
            table::bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{openid});
        });
    }
    if (auto head = find("img_head")) {
        // Clears what the clone brought along from the template before the member's portrait goes
        // in.
        head->removeAllChildren();
        UserHeadOptions o;
        o.url = true;
        o.circle = true;
        o.add = true;
        o.scale = 65;
        Util::updateUserHead(head.get(), member.portrait, 1, o);
    }
    listview->pushBackCustomItem(row);
}

}  // namespace rarov
