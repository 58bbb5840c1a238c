// The tournament result dialog ("mtt_settle"): my final place from the server's result record
// for me, a cup and the place (a first-place badge for a winning first place, else the number
// with its ordinal suffix), and the server's words about the prize as sent. A prize is shown by
// the record's winner mark, and only for places 1 to 3; a winner further down keeps the losing
// look. Once the whole event is over the confirm button alone leaves; while it goes on the
// layout's Leave and Stay stay as they are.
//
// The sit-and-go result dialog's layout, buttons, their texts and wiring are kept; Stay closes
// and I watch on, Leave and confirm close and leave the table as the menu does.
#pragma once

#include "modules/game/snggame/dialog/SngSettle.h"

namespace rarov {

class MttSettle : public SngSettle {
public:
    static constexpr const char* TAG = "MttSettle";
    static constexpr const char* kName = "mtt_settle";
    // The most of the server's description the dialog's text box holds.
    static constexpr std::size_t kMaxDescChars = 80;

    // The place read from the desk; -1 when the desk has none for me.
    int rank() const { return _rank; }

protected:
    explicit MttSettle(const DialogOpenParams& params) : SngSettle(params) {}
    friend class DialogBase;

    void initWithData(const std::any& data) override;

private:
    int _rank = -1;
};

}  // namespace rarov
