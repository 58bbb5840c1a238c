// The seats of a table view and the places they stand at. It owns the seat template, the seat
// layer, one seat widget per place (place 1 at the bottom centre, numbered clockwise), my own seat
// widget, the seat buttons and the invite button, and `meIndex`: the server seat shown at place 1
// (my seat while I am seated, else the seat that was at the bottom while it stays free, else the
// watched player's, else seat 0). When I sit down elsewhere the ring turns until I am at the
// bottom. Place and seat meet only in getUserIndex/getRightIndex.
//
// The view makes the seat widgets through its class hooks, so a mode's seats are the ones built.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Seat.h"
#include "eng/ErrorOr.h"
#include "eng/Math.h"

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

namespace rarov {

class GameView;
class User;
class UserSeatBtn;
class UserInviteBtn;
namespace cache {
struct DeskUserInfo;
}

class SeatRing {
public:
    static constexpr const char* TAG = "SeatRing";
    // Action tags of the ring's turn: one per place.
    static constexpr int BEGIN_ROLL_USER_ACTION_TAG = 88776655;
    static constexpr int BEGIN_ROLL_SEAT_ACTION_TAG = 99887766;
    // One step of the ring's turn, from a place to the next.
    static constexpr float kRollStep = 0.15f;

    // A place's position (the seat's lower-left corner) and its position class.
    struct SeatSpot {
        eng::Vec2 pos;
        int hashIndex = 1;
    };
    // The places of a table of n seats, in place order; none for n outside 1..9.
    static std::vector<SeatSpot> seatSpots(int n, eng::Size win, eng::Size seat);

    explicit SeatRing(GameView& view);
    ~SeatRing();
    SeatRing(const SeatRing&) = delete;
    SeatRing& operator=(const SeatRing&) = delete;

    // The seat template and an empty seat layer on the view at z `z`; meIndex starts absent.
    eng::ErrorOr<void> init(int z);
    // Every seat, seat button and the invite button made anew for the desk's seat limit.
    void build();

    int getSeatLimit() const { return _seatLimit; }
    const std::string& userFile() const { return _userFile; }

    // ---- places and seats ----
    // The place a seat stands at; none without meIndex, for a seat limit outside 1..9 or a seat
    // outside the table.
    std::optional<SeatPlace> getUserIndex(std::optional<SeatId> seat) const;
    // The seat a place shows.
    std::optional<SeatId> getRightIndex(SeatPlace place) const;
    std::optional<SeatId> getMeIndex() const { return _meIndex; }
    // Recomputes meIndex from the seated list.
    void updateMeIndex();
    // The seat widget at a place; none outside the table.
    std::shared_ptr<User> rightUser(SeatPlace place) const;
    std::shared_ptr<UserSeatBtn> seatButton(SeatPlace place) const;
    // The centre of a place in the seat layer.
    eng::Vec2 placeCentre(SeatPlace place) const;
    // The seated records whose seat lies on the table; the others are logged and skipped.
    std::vector<std::shared_ptr<cache::DeskUserInfo>> placeableUsers() const;
    std::shared_ptr<User> getUser(std::optional<SeatId> seat) const;
    std::shared_ptr<User> getUserWidgetByUin(std::optional<std::int64_t> uin, bool all = false) const;

    // ---- mapping players onto the places ----
    void setRealMySelf(const std::shared_ptr<User>& widget);
    void updateUser(const cache::DeskUserInfo& rec);
    // Another player's change: the ring re-placed when meIndex moved, else the player's seat.
    void update(std::optional<std::int64_t> uin);
    // Me on my own widget at the bottom and everybody else at their places; every seat refreshed.
    void placeWithMeAtBottom();
    // Everybody, me included, on the place widgets under the current meIndex.
    void adjustByMyselfSitDown();
    void updatePlayersTag();

    // ---- the ring's turn ----
    void rollSeat();
    bool stopRollSeat();
    bool isRollingSeat() const { return _rolling; }

    // ---- seat buttons ----
    // The ordinary table's rule: sit-down buttons on the free places (empty-seat markers while I
    // am seated).
    void showSeatButtons();
    void updateInviteFriendBtn();

    // ---- what the view, the self-check and the tests read ----
    const std::vector<std::shared_ptr<User>>& rightUsers() const { return _rightUsers; }
    const std::shared_ptr<User>& myInitselfWidget() const { return _myInitself; }
    const std::shared_ptr<User>& myselfWidget() const { return _myself; }
    const std::map<SeatId, std::shared_ptr<User>>& users() const { return _users; }
    const std::vector<std::shared_ptr<UserSeatBtn>>& seatButtons() const { return _seatBtn; }
    const std::shared_ptr<UserInviteBtn>& inviteButton() const { return _invite; }
    const std::vector<SeatSpot>& places() const { return _places; }
    const std::shared_ptr<eng::Node>& userLayer() const { return _userLayer; }

private:
    void initNineUser(int n);
    void initMySelf();
    void initSeatDownBtn();
    // Every place widget (and, with `mine`, my own widget) shown and then hidden, which empties
    // it in full.
    void resetPlaceWidgets(bool mine);
    void fixRightPosition();

    GameView& _view;  // owns the ring and outlives it
    std::shared_ptr<eng::ui::Widget> _template;
    std::shared_ptr<eng::ui::Widget> _defaultUser;
    std::string _userFile;
    std::shared_ptr<eng::Node> _userLayer;
    std::vector<SeatSpot> _places;
    std::vector<std::shared_ptr<User>> _rightUsers;
    std::shared_ptr<User> _myInitself;
    std::shared_ptr<User> _myself;
    std::map<SeatId, std::shared_ptr<User>> _users;
    std::vector<std::shared_ptr<UserSeatBtn>> _seatBtn;
    std::shared_ptr<UserInviteBtn> _invite;
    int _seatLimit = seats::kMaxSeats;
    bool _rolling = false;
    std::optional<SeatId> _meIndex;
};

}  // namespace rarov
