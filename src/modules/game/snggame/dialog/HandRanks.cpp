/*
 * Shows a localized title and one picture of the hand rankings in a loaded layout. Both widgets
 * are looked up before either is changed, so a missing one fails initUI with nothing half filled.
 */
#include "modules/game/snggame/dialog/HandRanks.h"

#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"

namespace rarov {

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> HandRanks::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("HandRanksJson");
}

eng::ErrorOr<void> HandRanks::initUI() {
    const auto r = refs();
    ENG_TRY(auto title, r.need<eng::ui::Text>("lbl_title"));
    ENG_TRY(auto picture, r.need<eng::ui::ImageView>("img_card_type"));
    title->setString(table::text("type_in_desk_lbl_title"));
    picture->loadTexture(table::resPath("img_game_explain_card_type"));
    return {};
}

}  // namespace rarov
