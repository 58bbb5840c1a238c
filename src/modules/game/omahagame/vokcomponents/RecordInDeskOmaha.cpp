/*
 * Swaps two pieces of the ordinary record panel: the insurance detail, whose creation error is
 * passed on to the caller, and the row template.
 */
#include "modules/game/omahagame/vokcomponents/RecordInDeskOmaha.h"

#include "modules/game/omahagame/vokcomponents/InsuranceDetailOmaha.h"

namespace rarov {

eng::ErrorOr<std::shared_ptr<InsuranceDetail>> RecordInDeskOmaha::getInsuranceDetail() {
    ENG_TRY(auto detail, InsuranceDetail::create<InsuranceDetailOmaha>(*this));
    return std::static_pointer_cast<InsuranceDetail>(detail);
}

std::shared_ptr<eng::ui::Widget> RecordInDeskOmaha::getDefaultItem() { return widget("item_omaha"); }

}  // namespace rarov
