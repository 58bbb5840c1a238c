// The unread-chat badge on the table's chat button ("img_RedDot" of "bnt_chat_text"): the number
// in "lbl_count" up to 99, the "more" picture "img_more" above, hidden at 0.
#pragma once

#include <memory>

#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"

namespace rarov {

class ChatRedDot {
public:
    static constexpr const char* TAG = "ChatRedDot";
    static constexpr int kMaxShown = 99;

    explicit ChatRedDot(std::shared_ptr<eng::ui::Widget> dot);
    void updateCount(int n);
    void setShow(bool show);

private:
    std::shared_ptr<eng::ui::Widget> _dot;
    std::shared_ptr<eng::ui::Text> _count;
    std::shared_ptr<eng::ui::Widget> _more;
};

}  // namespace rarov
