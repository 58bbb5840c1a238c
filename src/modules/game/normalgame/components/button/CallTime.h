// The time-extension button on "pan_calltime": the seconds one extension adds and the price of
// the next one from the room's list (entry n is the price of the n-th extension). A tap only asks
// (USER_CALL_TIME); the controller sends, and the view shows, hides, enables and prices it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"

namespace rarov {

class CallTime {
public:
    static constexpr const char* TAG = "CallTime";

    static eng::ErrorOr<std::unique_ptr<CallTime>> create(std::shared_ptr<eng::ui::Widget> node,
                                                          std::vector<std::int64_t> goldList);

    void updateCallTimeCost();
    void setBtnCanTouch(bool canTouch);
    void setVisible(bool visible);

    std::string priceText() const;
    std::string delayText() const;
    const std::shared_ptr<eng::ui::Widget>& button() const { return bnt_calltime; }

private:
    CallTime(std::shared_ptr<eng::ui::Widget> node, std::vector<std::int64_t> goldList)
        : _node(std::move(node)), goldList(std::move(goldList)) {}
    eng::ErrorOr<void> init();

    std::shared_ptr<eng::ui::Widget> _node;
    std::vector<std::int64_t> goldList;
    std::shared_ptr<eng::ui::Widget> bnt_calltime;
    std::shared_ptr<eng::ui::Widget> lbl_delay_time;
    std::shared_ptr<eng::ui::Widget> lbl_calltime;
    eng::WeakFactory<CallTime> _weak{this};
};

}  // namespace rarov
