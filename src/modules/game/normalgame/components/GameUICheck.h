// The table's self-check: at chosen moments it compares what the table shows (pot label, seats,
// my hand, board) with the desk model, repairs what it can, logs every finding, uploads the one
// finding that means the model itself lacks data, and answers true when the table must be
// reloaded. The view makes one per entry of mine; the Omaha table replaces `_checkMyCards`.
//
// The widgets are the view's fields named by `components`, read afresh at every run, so widgets
// the view replaced since construction are the ones checked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/game/normalgame/neighbours/UiSelfCheck.h"

namespace rarov {

class GameView;
class User;
class PotLabel;
class PotHeaps;
class TableBoard;
namespace cache {
class Desk;
struct DeskUserInfo;
}  // namespace cache

class GameUICheck : public UiSelfCheck {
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

    // The check's own names of the five widgets, in the order of `components`.
    static const std::vector<std::string>& components_name();

    struct ErrorRecord {
        int error_code = 0;
        std::string details;
    };

    // `components`: the view's field names of the pot label, the pot heaps, the place seats, my
    // seat and the board.
    GameUICheck(std::weak_ptr<GameView> view, std::vector<std::string> components);
    ~GameUICheck() override;

    bool checkUI(int kind) override;
    bool needsReload() const override;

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

    std::weak_ptr<GameView> view;
    std::vector<std::string> components;
    std::shared_ptr<cache::Desk> cache;

    // What updateComponents found.
    PotLabel* total_chips = nullptr;
    PotHeaps* chip_heaps = nullptr;
    std::optional<std::vector<std::shared_ptr<User>>> user_widgets;
    std::shared_ptr<User> myself_widget;
    std::shared_ptr<TableBoard> desk_cards;

    std::vector<ErrorRecord> error_list;
    bool fatal_error = false;
    std::vector<std::shared_ptr<cache::DeskUserInfo>> cache_users;
};

}  // namespace rarov
