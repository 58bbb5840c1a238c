// The friend room's time-left label ("lbl_desk_time" of the desk information panel): it shows
// hours, minutes and seconds and counts down once a second, telling the dialogs that show the
// room's time left (HOUSEHOLDER_SET_GAME_LEFTTIME). The ticking runs on a child node of its own,
// so stopping it touches nothing else on the label; once removed, later starts do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "eng/WeakFactory.h"
#include "eng/ui/Text.h"

namespace rarov {

class GameCountDownNode {
public:
    static constexpr const char* TAG = "GameCountDownNode";

    explicit GameCountDownNode(std::shared_ptr<eng::ui::Text> label);
    ~GameCountDownNode();
    GameCountDownNode(const GameCountDownNode&) = delete;
    GameCountDownNode& operator=(const GameCountDownNode&) = delete;

    void setTimeWithoutCountDown(std::optional<std::int64_t> seconds);
    // Absent keeps the time shown.
    void beginCountDown(std::optional<std::int64_t> seconds = std::nullopt);
    void stopCountDown();
    void removeCountDown();
    bool isCounting() const { return _counting; }
    bool isRemoved() const { return _countDownNode == nullptr; }
    std::int64_t leftTime() const { return _leftTime; }
    static std::string getTimeStr(std::int64_t seconds);

private:
    void show();
    void tick();

    std::shared_ptr<eng::ui::Text> _label;
    std::shared_ptr<eng::Node> _countDownNode;
    std::int64_t _leftTime = 0;
    bool _counting = false;
    eng::WeakFactory<GameCountDownNode> _weak{this};
};

}  // namespace rarov
