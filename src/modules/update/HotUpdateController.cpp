#include "modules/update/HotUpdateController.h"

#include <algorithm>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/log/Log.h"

namespace rarov {

HotUpdateController::~HotUpdateController() { cancelTimer(); }

std::shared_ptr<HotUpdateController> HotUpdateController::lock(const std::weak_ptr<IController>& weak) {
    return std::static_pointer_cast<HotUpdateController>(weak.lock());
}

std::shared_ptr<IView> HotUpdateController::onInitView() {
    // The screen may outlive its controller on the scene: it reads the order through a weak handle.
    std::weak_ptr<IController> weak = weak_from_this();
    HotUpdateView::PatchOrder order;
    order.update_prompt = [weak]() -> std::optional<std::string> {
        auto c = lock(weak);
        return c && c->_order.update_prompt ? c->_order.update_prompt() : std::nullopt;
    };
    order.patch_status = [weak] {
        auto c = lock(weak);
        return c && c->_order.patch_status ? c->_order.patch_status() : GameConstants::PATCH_STATUS::NULL_;
    };
    return HotUpdateView::create(std::move(order));
}

void HotUpdateController::onInitModuleEvent() {
    std::weak_ptr<IController> weak = weak_from_this();
    bus().on(ET::GAME_SERVER_STOPING_TIP, [weak] {
        auto c = lock(weak);
        if (auto v = c ? c->getHotUpdateView() : nullptr) v->showGameServerStopingTip();
    });
    eventList.push_back(ET::GAME_SERVER_STOPING_TIP);
    bus().on(ET::GAME_REMOVE_HOT_UPDATE_VIEW, [weak] {
        if (auto c = lock(weak)) c->removeView();
    });
    eventList.push_back(ET::GAME_REMOVE_HOT_UPDATE_VIEW);
}

void HotUpdateController::startHotUpdate() {
    cancelTimer();
    const int type = _order.update_type ? _order.update_type() : GameConstants::HOT_UPDATE_TYPE::FILE_LIST;
    if (type != GameConstants::HOT_UPDATE_TYPE::ZIP) {
        runFileListMode();
    } else {
        runZipMode();
    }
}

void HotUpdateController::runFileListMode() { logi("file-list update requested; no update steps in this build", TAG); }

void HotUpdateController::runZipMode() { logi("zip update requested; no update steps in this build", TAG); }

bool HotUpdateController::startTimer(float delay, std::function<void()> fn) {
    if (_timer) return false;
    _timer = Util::runOnce(delay, [this, fn = std::move(fn)] {
        _timer.reset();
        if (fn) fn();
    });
    return true;
}

void HotUpdateController::cancelTimer() {
    if (!_timer) return;
    Util::removeTimer(*_timer);
    _timer.reset();
}

int HotUpdateController::getProgressPercent() const {
    if (_state.toFetch <= 0) return 100;
    const int fetched = std::min(_state.fetched, _state.toFetch);
    return fetched * 100 / _state.toFetch;
}

}  // namespace rarov
