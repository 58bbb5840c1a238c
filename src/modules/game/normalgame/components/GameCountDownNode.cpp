/*
 * Counts seconds down on a label through a timer on a child node. Starting shows the time at once,
 * and each tick lowers it and shows it again, which also dispatches the text on the table bus. The
 * destructor takes the node off the label.
 */
#include "modules/game/normalgame/components/GameCountDownNode.h"

#include "common/ET.h"
#include "common/Util.h"
#include "framework/event/GameEvent.h"
#include "modules/game/TableContext.h"

namespace rarov {

GameCountDownNode::GameCountDownNode(std::shared_ptr<eng::ui::Text> label) : _label(std::move(label)) {
    _countDownNode = eng::Node::create();
    _countDownNode->setName("count_down");
    _label->addChild(_countDownNode);
}

GameCountDownNode::~GameCountDownNode() {
    if (_countDownNode) _countDownNode->removeFromParent(true);
}

std::string GameCountDownNode::getTimeStr(std::int64_t seconds) {
    return Util::getTimeStr(static_cast<double>(seconds));
}

void GameCountDownNode::show() {
    const std::string t = getTimeStr(_leftTime);
    _label->setString(t);
    table::bus().dispatch<ET::HOUSEHOLDER_SET_GAME_LEFTTIME>(GameLeftTimeTextArgs{t});
}

// Writes the label without telling the bus and leaves a running count going, which then continues
// from the new value.
void GameCountDownNode::setTimeWithoutCountDown(std::optional<std::int64_t> seconds) {
    _leftTime = seconds.value_or(0);
    _label->setString(getTimeStr(_leftTime));
}

void GameCountDownNode::beginCountDown(std::optional<std::int64_t> seconds) {
    if (!_countDownNode) return;
    stopCountDown();
    if (seconds) _leftTime = *seconds;
    show();
    _counting = true;
    // The label owns the node and the node its timer, so the ticking ends with the label.
    _countDownNode->schedule(_weak.bind([](GameCountDownNode& c, float) { c.tick(); }), 1.0f);
}

void GameCountDownNode::tick() {
    // A start at 2 shows 2, 1 and 0, and the tick after 0 stops the timer, so isCounting stays
    // true for that last second.
    if (_leftTime <= 0) {
        stopCountDown();
        return;
    }
    --_leftTime;
    show();
}

void GameCountDownNode::stopCountDown() {
    _counting = false;
    if (_countDownNode) _countDownNode->unscheduleAllCallbacks();
}

void GameCountDownNode::removeCountDown() {
    stopCountDown();
    if (_countDownNode) _countDownNode->removeFromParent(true);
    // The null pointer is what makes later starts return early.
    _countDownNode.reset();
}

}  // namespace rarov
