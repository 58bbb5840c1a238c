// The marks around a seat's head picture, one class each (the seat holds all three):
// - `UserAllIn`: the all-in sprite over the bet stack, shown only after the player's bets were
//   swept into the pot, and its looping animation over the head, shown at once;
// - `UserOccupyLeave`: the countdown ring of a player who is away with the seat kept (a full
//   ring is 180 s) with the turn ring's spark running round it, the back button on my own seat
//   and the away picture on the others;
// - `UserRankMark`: the elimination place (2 to 9) of sit-and-go and tournament tables, with the
//   greyed name and chips of an eliminated player.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/Display.h"
#include "eng/Math.h"
#include "eng/Sprite.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"

namespace rarov {

class SeatHost;
namespace cache {
struct DeskUserInfo;
}

class UserAllIn {
public:
    static constexpr const char* TAG = "UserAllIn";
    static constexpr int kAnimTag = 100;
    static constexpr float kScale = 0.9f;
    static constexpr int kZOrder = 5;

    UserAllIn(std::weak_ptr<SeatHost> seat, const std::string& res);
    void addAllIn(bool show);
    void show();
    void hide();
    void playAllInAnim();
    void stopAllInAnim();
    bool isVisible() const { return _sprite && _sprite->isVisible(); }
    const std::shared_ptr<eng::Sprite>& sprite() const { return _sprite; }

private:
    std::weak_ptr<SeatHost> _seat;
    std::shared_ptr<eng::Sprite> _sprite;
    bool _added = false;
};

class UserOccupyLeave {
public:
    static constexpr const char* TAG = "UserOccupyLeave";
    static constexpr int kFullRing = 180;
    static constexpr int kRingZ = 2;
    static constexpr std::uint8_t kInnerOpacity = 120;
    // The turn ring's spark rides the away ring at this z-order in the time label.
    static constexpr int kSparkZ = 200;

    // The seat's "lbl_occupy_time" (where the ring goes), "btn_occupy_leave" (my way back) and
    // "img_occupy_leave" (the others' away picture).
    UserOccupyLeave(std::weak_ptr<SeatHost> seat, std::shared_ptr<eng::ui::Widget> time,
                    std::shared_ptr<eng::ui::Widget> back, std::shared_ptr<eng::ui::Widget> away);
    void occupyLeave(const cache::DeskUserInfo& player);
    void hideOccupyLeave();
    void removeOccupyTimer();
    eng::Vec2 getOccupyLeaveCenterPos() const;
    CountDownHolder* ring() const { return occupyTimerHandler.get(); }

    int default_time = kFullRing;
    int occupy_time = 0;

private:
    void moveSpark(float remaining, float percent);

    std::weak_ptr<SeatHost> _seat;
    std::shared_ptr<eng::ui::Widget> lbl_occupy_time;
    std::shared_ptr<eng::ui::Widget> btn_occupy_leave;
    std::shared_ptr<eng::ui::Widget> img_occupy_leave;
    std::shared_ptr<CountDownHolder> occupyTimerHandler;
    eng::WeakFactory<UserOccupyLeave> _weak{this};
};

class UserRankMark {
public:
    static constexpr const char* TAG = "UserRankMark";
    static constexpr int kFirstPlace = 2;
    static constexpr int kLastPlace = 9;
    static constexpr int kZOrder = 10;

    explicit UserRankMark(std::weak_ptr<SeatHost> seat);
    void updateRank();
    void updateByRankMarkNum(int place);
    bool isVisible() const { return rankMark && rankMark->isVisible(); }
    // The file the mark shows.
    const std::string& shownFile() const { return _file; }

    std::shared_ptr<eng::Sprite> rankMark;

private:
    std::weak_ptr<SeatHost> _seat;
    std::string _file;
};

}  // namespace rarov
