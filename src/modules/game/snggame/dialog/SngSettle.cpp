/*
 * Turns a final place and the room's prize list into the result the player sees. initWithData
 * derives an outcome from the two, and that outcome picks the message, the cup and either the
 * champion's emblem or a drawn number with its suffix. It relies on initUI having filled the
 * widget members and added the hidden number label. Whether the contest is over is read once, when
 * the data arrives, and decides which buttons show. Leaving closes the dialog and hands the exit
 * to the table through an event; staying just closes it.
 */
#include "modules/game/snggame/dialog/SngSettle.h"

#include <string>

#include "cache/desk/SNGDesk.h"
#include "common/ET.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextBMFont.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"

namespace rarov {

namespace {

// The places the room pays, counted from the first up to the first place that pays nothing.
int paidFromFirst(const cache::Desk& desk) {
    int paid = 0;
    for (const auto& prize : desk.getRoomRewardInfo()) {
        // A gap ends the count even if later places hold a prize: set, set, empty, set gives 2.
        // The outcome test in initWithData depends on this unbroken run from the first place.
        if (!prize) break;
        ++paid;
    }
    return paid;
}

const char* losingSuffix(int rank) {
    switch (rank) {
    case 1: return "settle_st_lose";
    case 2: return "settle_nd_lose";
    case 3: return "settle_rd_lose";
    default: return "settle_th_lose";
    }
}

}  // namespace

void SngSettle::initModel(const std::any& data) {
    // A result is never closed by a stray tap, whatever the opener forgot to say.
    const auto* settle = std::any_cast<SngSettleData>(&data);
    // The pointer form of any_cast yields null for empty data or another type instead of throwing,
    // so such an opening falls back to modal.
    isModel = settle ? settle->is_model : true;
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> SngSettle::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("sngSettleJson");
}

eng::ErrorOr<void> SngSettle::initUI() {
    const auto r = refs();
    ENG_TRY(img_rank, r.need<eng::ui::ImageView>("img_rank"));
    ENG_TRY(img_cup, r.need<eng::ui::ImageView>("img_cup"));
    ENG_TRY(suffix, r.need<eng::ui::ImageView>("suffix"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_comfirm, r.need<eng::ui::Button>("btn_comfirm"));
    ENG_TRY(lbl_desc, r.need<eng::ui::Text>("lbl_desc"));
    ENG_TRY(content_bg, r.need("content_bg"));
    // Nothing behind the result can be tapped, not even where the layout leaves gaps.
    gui->setTouchEnabled(true);
    gui->setSwallowTouches(true);

    // The number label is made in code and added to content_bg, the same widget whose width
    // showPlace uses for centring. Its anchor at the lower left corner lets showPlace position it
    // by its left edge and foot.
    _number = eng::ui::TextBMFont::create();
    _number->setName("lbl_rank_num");
    _number->setAnchorPoint({0, 0});
    _number->setVisible(false);
    content_bg->addChild(_number);

    using D = SngSettle;
    // The handlers call virtual methods, so a derived dialog changes what a button does by
    // overriding leaveGame or stayGame, without binding the buttons again.
    addButtonEvent(btn_cancel.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.leaveGame(); }));
    addButtonEvent(btn_comfirm.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.leaveGame(); }));
    addButtonEvent(btn_ok.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.stayGame(); }));
    styleWidget(btn_comfirm, "global_btn_nor");
    initLocalUITxt();
    return {};
}

void SngSettle::initLocalUITxt() {
    btn_cancel->setTitleText(table::text("game211"));
    btn_ok->setTitleText(table::text("stay"));
    btn_comfirm->setTitleText(table::text("game210"));
}

void SngSettle::initWithData(const std::any& data) {
    const auto* settle = std::any_cast<SngSettleData>(&data);
    // Zero stands for a missing place. It lies below the paid range and can never equal _paid + 1,
    // so it ends as Out.
    const int rank = settle && settle->rank ? *settle->rank : 0;
    auto desk = table::desk();
    _paid = desk ? paidFromFirst(*desk) : 0;
    auto sng = std::dynamic_pointer_cast<cache::SNGDesk>(desk);
    // Without a sit-and-go desk the contest counts as still running, which shows Leave and Stay.
    showButtons(sng && sng->isMatchGameOver());

    const char* message = "sng_settle_lose";
    // With three paid places, 1 is Champion, 2 and 3 are Paid, 4 is Bubble (the first place
    // without a prize) and 5 is Out.
    if (rank >= 1 && rank <= _paid) {
        _outcome = rank == 1 ? Outcome::Champion : Outcome::Paid;
        message = rank == 1 ? "sng_settle_win_1" : rank == 2 ? "sng_settle_win_2" : "sng_settle_win_3";
    } else {
        _outcome = rank == _paid + 1 ? Outcome::Bubble : Outcome::Out;
        if (_outcome == Outcome::Bubble) message = "sng_settle_bubble";
    }
    lbl_desc->setString(table::text(message));
    lbl_desc->setTextColor(eng::Color4B(widgets::color("sng_lbl_desc_color", {169, 180, 186}), 255));

    const bool won = _outcome == Outcome::Champion || _outcome == Outcome::Paid;
    img_cup->loadTexture(table::resPath(won ? "sng_settle_win" : "sng_settle_lose"));
    img_rank->setVisible(_outcome == Outcome::Champion);
    if (_outcome == Outcome::Champion) {
        // The emblem takes the place of number and suffix; the number label stays hidden as initUI
        // left it.
        suffix->setVisible(false);
        return;
    }
    if (rank < 1) {
        // A place the table never gave: the message alone, no number to misread.
        logw("the result dialog was opened without a place", TAG);
        suffix->setVisible(false);
        return;
    }
    if (won) {
        showPlace(rank, "settle_font_win", rank == 2 ? "settle_nd_win" : "settle_rd_win");
    } else {
        showPlace(rank, "settle_font_lose", losingSuffix(rank));
    }
}

void SngSettle::showPlace(int rank, const char* fontKey, const char* suffixKey) {
    // Font, digits and picture are set before anything is measured, since the sizes read below
    // depend on them.
    _number->setFntFile(table::resPath(fontKey));
    _number->setString(std::to_string(rank));
    _number->setVisible(true);
    suffix->loadTexture(table::resPath(suffixKey));
    suffix->setVisible(true);

    // The suffix keeps the foot it has in the layout; the number stands on it, the pair centred.
    const eng::Size sSize = suffix->getContentSize();
    const float foot = suffix->getPositionY() - suffix->getAnchorPoint().y * sSize.height;
    const float width = _number->getContentSize().width + sSize.width;
    // In a background 600 wide, a number of 60 and a suffix of 40 make a line of 100 that starts
    // at 250. A suffix anchored at its middle then goes to 250 + 60 + 20 = 330.
    const float left = (content_bg->getContentSize().width - width) / 2;
    _number->setPosition(left, foot);
    suffix->setPositionX(left + _number->getContentSize().width + suffix->getAnchorPoint().x * sSize.width);
}

void SngSettle::showButtons(bool contestOver) {
    btn_cancel->setVisible(!contestOver);
    btn_ok->setVisible(!contestOver);
    btn_comfirm->setVisible(contestOver);
}

void SngSettle::leaveGame() {
    close();
    // The desk is marked before the event goes out, so whoever handles the exit already finds it
    // flagged as the player's own choice.
    if (auto desk = table::desk()) desk->setIsSelfExit(true);
    table::bus().dispatch<ET::GAME_MENU_ACTION>(MenuActionArgs{"exit", true});
}

void SngSettle::stayGame() { close(); }

}  // namespace rarov
