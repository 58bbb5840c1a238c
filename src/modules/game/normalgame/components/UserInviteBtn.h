// The invite button meant for an empty place: a node holding one button centred on it. A tap
// raises OPEN_VIEW_INVITE_IN_DESK. The table view keeps the place it stands on (`_index`, -1 for
// none); no path of the ordinary table places it, so it stays hidden.
#pragma once

#include <memory>

#include "eng/Node.h"
#include "eng/ui/Button.h"

namespace rarov {

class UserInviteBtn : public eng::Node {
public:
    static constexpr const char* TAG = "UserInviteBtn";

    // `parent` is the table view.
    static std::shared_ptr<UserInviteBtn> create(std::weak_ptr<eng::Node> parent);

    void setBtnEnabled(bool enabled);
    const std::shared_ptr<eng::ui::Button>& button() const { return _btn; }

    // The place it stands on; -1 when it stands nowhere.
    int _index = -1;
    std::weak_ptr<eng::Node> m_parent;

protected:
    UserInviteBtn() = default;

private:
    std::shared_ptr<eng::ui::Button> _btn;
};

}  // namespace rarov
