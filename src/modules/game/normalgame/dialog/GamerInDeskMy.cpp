/*
 * Fills the player's own card with a shorter fill than the one it inherits. Once initUI has bound
 * the widgets, fill stores the profile, writes the texts, borrows the inherited statistics and
 * head steps, and then centres two rows measured from the texts just set. The inherited remark and
 * expression widgets are not bound here, so inherited methods that use them must stay unreached.
 */
#include "modules/game/normalgame/dialog/GamerInDeskMy.h"

#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"

namespace rarov {

// Unlike the inherited version this registers no bus handlers, so _eventsHeld stays false and
// remove() has none to drop.
eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> GamerInDeskMy::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonGamerInDeskMy");
}

eng::ErrorOr<void> GamerInDeskMy::initUI() {
    const auto r = refs();
    using T = eng::ui::Text;
    ENG_TRY(lbl_nick, r.need<T>("lbl_nick"));
    ENG_TRY(lbl_ID, r.need<T>("lbl_ID"));
    ENG_TRY(lbl_total_num, r.need<T>("lbl_total_num"));
    ENG_TRY(lbl_in_num, r.need<T>("lbl_in_num"));
    ENG_TRY(lbl_win_num, r.need<T>("lbl_win_num"));
    ENG_TRY(lbl_max_win_num, r.need<T>("lbl_max_win_num"));
    ENG_TRY(lbl_gold, r.need<T>("lbl_gold"));
    ENG_TRY(lbl_diamond, r.need<T>("lbl_diamond"));
    ENG_TRY(img_diamond, r.need("img_diamond"));
    ENG_TRY(img_gold, r.need("img_gold"));
    ENG_TRY(img_head_bg, r.need("img_head_bg"));
    ENG_TRY(img_sex, r.need("img_sex"));
    ENG_TRY(panel_info, r.need("panel_info"));
    ENG_TRY(btn_voice, r.need<eng::ui::Button>("btn_voice"));
    for (const auto& t : {lbl_nick, lbl_ID, lbl_total_num, lbl_in_num, lbl_win_num, lbl_max_win_num}) t->setString("");
    styleWidget("panel_middle_bg", "global_dialog_content_bg");
    initLocalUITxt();
    img_sex->setVisible(false);
    return {};
}

void GamerInDeskMy::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_total", table::text("gamer_desk_my_lbl_total"));
    looks::setTextOf(r, "lbl_in", table::text("gamer_desk_my_lbl_in"));
    looks::setTextOf(r, "lbl_win", table::text("gamer_desk_my_lbl_win"));
    looks::setTextOf(r, "lbl_max_win", table::text("gamer_desk_my_lbl_max_win"));
}

void GamerInDeskMy::fill(std::int64_t u, const CardProfile& p, const std::string& id) {
    uin = u;
    openid = id;
    profile = p;
    const std::string name = table::remarkName(id, p.nick);
    lbl_nick->setString(Util::getShortNick(name, lbl_nick->getFontSize(), kNameUnits));
    lbl_ID->setString(table::textFormat("gamer_in_desk_id", {id}));
    lbl_gold->setString(Util::getFormatNumber(p.gold));
    lbl_diamond->setString(Util::getFormatNumber(p.diamond_amount.value_or(0)));
    // The statistics are read from the profile member, so it must be assigned before this call.
    // The false alone is enough to show them.
    isMaskPlayerInfo(false, true);
    showHeadAndFetchVoice(p);

    const float mid = panel_info->getContentSize().width / 2;
    const float nameW = lbl_nick->getContentSize().width;
    const float idW = lbl_ID->getContentSize().width;
    // With a panel 400 wide, a name of 100 and an id of 80, x starts at 200 - 200 / 2 = 100, the
    // id lands at 220 and the row ends at 300.
    float x = mid - (nameW + kIdGap + idW) / 2;
    for (auto* t : {lbl_nick.get(), lbl_ID.get()}) {
        t->setAnchorPoint({0, 0.5f});
        t->setPositionX(x);
        x += t->getContentSize().width + kIdGap;
    }
    // Gold mark, gold, diamond mark, diamonds: one row centred under the name.
    struct Part {
        eng::Node* node;
        float gapAfter;
    };
    const Part row[] = {{img_gold.get(), kGoldGap},
                        {lbl_gold.get(), kDiamondMarkGap},
                        {img_diamond.get(), kDiamondGap},
                        {lbl_diamond.get(), 0}};
    // Content size leaves out the scale, so it is multiplied in. This sum and the step in the loop
    // below must agree, or the row drifts off centre; the last gap is zero for the same reason.
    float total = 0;
    for (const auto& part : row) total += part.node->getContentSize().width * part.node->getScaleX() + part.gapAfter;
    x = mid - total / 2;
    for (const auto& part : row) {
        part.node->setAnchorPoint({0, 0.5f});
        part.node->setPositionX(x);
        x += part.node->getContentSize().width * part.node->getScaleX() + part.gapAfter;
    }
}

}  // namespace rarov
