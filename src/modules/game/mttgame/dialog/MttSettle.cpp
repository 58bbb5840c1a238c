/*
 * Fills the inherited result dialog from the desk's record for me. Words and buttons are set
 * before the place is looked at, so they are right on each path; the cup and place then start from
 * the losing look, which a paid place from 1 to 3 replaces.
 */
#include "modules/game/mttgame/dialog/MttSettle.h"

#include "cache/desk/MTTDesk.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextBMFont.h"
#include "framework/log/Log.h"

namespace rarov {

namespace {

const char* losingSuffix(int rank) {
    switch (rank) {
    case 1: return "settle_st_lose";
    case 2: return "settle_nd_lose";
    case 3: return "settle_rd_lose";
    default: return "settle_th_lose";
    }
}

}  // namespace

void MttSettle::initWithData(const std::any&) {
    // The opener's place is not read: the server's record for me is what the dialog shows.
    auto desk = std::dynamic_pointer_cast<cache::MTTDesk>(table::desk());
    // Without a tournament desk an empty record stands in, and the code below treats a missing
    // record as no words and no prize.
    const auto mine = desk ? desk->getMatchUserRankByUin(table::myUin()) : cache::MatchUserRank{};
    auto record = std::dynamic_pointer_cast<cache::MttResult>(mine.record);
    _rank = mine.rank;

    const std::string desc = record ? record->desc.value_or("") : "";
    if (Util::StringToTable(desc).size() > kMaxDescChars)
        logw("the result's description is cut to " + std::to_string(kMaxDescChars) + " characters", TAG);
    lbl_desc->setString(Util::cutText(desc, kMaxDescChars));
    if (desk && desk->getIsEventOver()) showButtons(true);

    // Losing cup and hidden badge are the starting state, so the early returns below need to set
    // neither.
    img_cup->loadTexture(table::resPath("sng_settle_lose"));
    img_rank->setVisible(false);
    if (_rank < 1) {
        // No place to show: the words alone, no number to misread.
        logw("the result dialog was opened without my place", TAG);
        _outcome = Outcome::Out;
        suffix->setVisible(false);
        return;
    }
    // Both tests are needed: a second place without the winner mark loses, and a marked fourth
    // place does too.
    const bool won = record && record->is_winner == 1 && _rank <= 3;
    if (!won) {
        _outcome = Outcome::Out;
        showPlace(_rank, "settle_font_lose", losingSuffix(_rank));
        return;
    }
    img_cup->loadTexture(table::resPath("sng_settle_win"));
    if (_rank == 1) {
        _outcome = Outcome::Champion;
        img_rank->setVisible(true);
        suffix->setVisible(false);
        return;
    }
    _outcome = Outcome::Paid;
    // Place 1 has returned already, so this choice is between 2 and 3.
    showPlace(_rank, "settle_font_win", _rank == 2 ? "settle_nd_win" : "settle_rd_win");
}

}  // namespace rarov
