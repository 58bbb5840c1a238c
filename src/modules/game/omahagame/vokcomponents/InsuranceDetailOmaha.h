// The insurance detail of a recorded Omaha hand: one insured player a row, four hole cards each,
// the separator only under the last row.
#pragma once

#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"

namespace rarov {

class InsuranceDetailOmaha : public InsuranceDetail {
public:
    static constexpr const char* TAG = "InsuranceDetailOmaha";
    // The first card starts this far right of the name; each next card this far right of the last.
    static constexpr float kCardsAfterName = 20;
    static constexpr float kCardGap = 8;

    void setPlayerHandCards() override;

protected:
    InsuranceDetailOmaha() = default;
    friend class InsuranceDetail;
};

}  // namespace rarov
