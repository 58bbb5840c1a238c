// The table's self-check: at chosen moments it compares what the table shows (pot label, seats,
// my hand, board) with the desk model, repairs what it can, logs every finding, uploads the one
// finding that means the model itself lacks data, and answers true when the table must be
// reloaded. The view makes one per entry of mine; the Omaha table replaces `_checkMyCards`.
//
// It sees the table through `UiCheckTargets`, read afresh at every run, so widgets the view
// replaced since construction are the ones checked, and each seat through `CheckedSeat`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Seat.h"
#include "eng/Math.h"

namespace rarov {

class Card;
class DeskCards;
namespace cache {
class Desk;
struct DeskUserInfo;
}  // namespace cache

// What the check reads and repairs of one seat.
class CheckedSeat {
public:
    virtual ~CheckedSeat() = default;
    virtual bool isVisible() const = 0;
    // The seated player's uin; -1 for none.
    virtual std::int64_t uin() const = 0;
    virtual std::optional<SeatId> seatId() const = 0;
    virtual void hide() = 0;
    virtual bool existTimer() const = 0;
    virtual void removeTimer() = 0;
    // The hole cards laid out again from the model.
    virtual void repairCards() = 0;
    // Hole cards per player at this seat.
    virtual int cardNum() const { return 2; }

    // ---- my own seat ----
    virtual bool isMySeat() const = 0;
    // My hole cards by slot (from 1) and their values.
    virtual std::map<int, std::shared_ptr<Card>> handCards() const = 0;
    virtual std::map<int, int> handCardValues() const = 0;
    // The deal's flights of my cards stop where they are.
    virtual void stopDealing() = 0;
    // My cards are lifted for my turn, or being dragged.
    virtual bool isPushedUp() const = 0;
    virtual bool isDragged() const = 0;
    // Where my cards lie at rest, at what scale and rotation.
    virtual std::vector<eng::Vec2> cardsPos() const = 0;
    virtual float cardsScale() const = 0;
    virtual float cardsRotation() const = 0;
};

// The widgets of the table the check compares; each may be missing.
class UiCheckTargets {
public:
    virtual ~UiCheckTargets() = default;
    // The amount the pot label shows; none before the label first shows.
    virtual std::optional<std::int64_t> potLabelValue() const = 0;
    virtual void setPotLabelValue(std::int64_t amount) = 0;
    // The seats by place; none before the seats are built.
    virtual std::optional<std::vector<std::shared_ptr<CheckedSeat>>> placeSeats() const = 0;
    virtual std::shared_ptr<CheckedSeat> mySeat() const = 0;
    virtual DeskCards* board() const = 0;
};

class GameUICheck {
public:
    static constexpr const char* TAG = "GameUICheck";
    static constexpr bool UI_REPAIR = true;

    static constexpr int ERRCODE_LACK_SHARECARDS = 1001;
    static constexpr int ERRCODE_SHARECARDS_NUM = 1002;
    static constexpr int ERRCODE_SHARECARDS_VALUE = 1003;
    static constexpr int ERRCODE_LACK_MYSELF = 2001;
    static constexpr int ERRCODE_HANDCARDS_DATA = 2002;
    static constexpr int ERRCODE_HANDCARDS_RENDER = 2003;
    static constexpr int ERRCODE_HANDCARDS_VALUES = 2004;
    static constexpr int ERRCODE_LACK_USERS = 3001;
    static constexpr int ERRCODE_MORE_USERS = 3002;
    static constexpr int ERRCODE_LESS_USERS = 3003;
    static constexpr int ERRCODE_USER_SEATS = 3004;
    static constexpr int ERRCODE_MYSELF_WRONG = 3005;
    static constexpr int ERRCODE_MYSELF_SEAT = 3006;
    static constexpr int ERRCODE_CURRENT_OP = 3007;
    static constexpr int ERRCODE_LACK_CHIPTXT = 4001;
    static constexpr int ERRCODE_TOTALCHIPS_VALUE = 4002;
    static const std::vector<int>& FATAL_ERRORS();

    struct ErrorRecord {
        int error_code = 0;
        std::string details;
    };

    explicit GameUICheck(std::shared_ptr<UiCheckTargets> targets);
    virtual ~GameUICheck();

    bool checkUI(int kind);
    // A fatal finding that the table must be reloaded for (my missing hand is reloaded by my seat).
    virtual bool needsReload() const;

    virtual void reportError(int code, const std::string& details);
    void reportMessage(const std::string& text);
    void updateComponents();
    static std::string getUICheckTypeDescription(int kind);

    const std::vector<ErrorRecord>& errors() const { return error_list; }
    bool isFatal() const { return fatal_error; }

protected:
    virtual void _checkShareCards();
    virtual void _usersCalibrationByCache();
    virtual void _myselfCalibrationByCache();
    virtual void _operatorCalibrationByCache();
    virtual void _checkMyCards();
    virtual void _checkUserHandcards();
    virtual void _checkUsers();
    virtual void _checkTotalChips();

    std::shared_ptr<UiCheckTargets> targets;
    std::shared_ptr<cache::Desk> cache;

    // What updateComponents found.
    std::optional<std::int64_t> total_chips;
    std::optional<std::vector<std::shared_ptr<CheckedSeat>>> user_widgets;
    std::shared_ptr<CheckedSeat> myself_widget;
    DeskCards* desk_cards = nullptr;

    std::vector<ErrorRecord> error_list;
    bool fatal_error = false;
    std::vector<std::shared_ptr<cache::DeskUserInfo>> cache_users;
};

}  // namespace rarov
