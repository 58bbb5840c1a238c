// The hand-record side panel of the Omaha table: rows from the "item_omaha" template, which holds
// four hole-card images, and the Omaha insurance detail of a recorded hand.
#pragma once

#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"

namespace rarov {

class RecordInDeskOmaha : public RecordInDesk {
public:
    static constexpr const char* TAG = "RecordInDeskOmaha";

    eng::ErrorOr<std::shared_ptr<InsuranceDetail>> getInsuranceDetail() override;
    std::shared_ptr<eng::ui::Widget> getDefaultItem() override;

protected:
    RecordInDeskOmaha() = default;
    friend class RecordInDesk;
};

}  // namespace rarov
