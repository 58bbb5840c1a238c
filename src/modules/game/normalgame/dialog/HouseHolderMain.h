// The room panel ("houseHolderMain"): the room's facts and time left for everybody; to the room's
// creator and managers also pausing and resuming, ending the game, the room settings and a members
// page, whose rows open one member's permissions. Whether I run the room is asked once, when the
// panel is built: its layout, its buttons and the end button's state follow that answer. Every
// request goes out through the dialog manager's events; the pause button follows the pushes.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cache/Admin.h"
#include "modules/game/normalgame/dialog/DialogBase.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"

namespace eng::ui {
class Button;
class ListView;
class Text;
}  // namespace eng::ui

namespace rarov {

class HouseHolderMain : public DialogBase, public RoomPanelDialog, public GameLeftTimeDialog {
public:
    static constexpr const char* TAG = "HouseHolderMain";
    enum class BTNTYPE { PAUSE = 1, RESUME = 2 };
    static constexpr float kOpenScale = 0.35f;
    // What a player who does not run the room sees less of: the button row and the tabs.
    static constexpr float kFrameShrink = 140;
    static constexpr float kInfoShrink = 90;
    static constexpr int kRows = 15;

    // ---- RoomPanelDialog / GameLeftTimeDialog ----
    void setPause() override;
    void setLabel() override;
    void updateWithData_admin(const cache::AdminList& members) override;
    void updateGameLeftTime(const std::string& text) override;

    void endGame();

    BTNTYPE pauseMode() const { return _gameType; }
    bool isManager() const { return _isManager; }
    const std::string& remainTimeText() const { return remainTime; }
    bool membersShown() const;

protected:
    explicit HouseHolderMain(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initAni() override;
    void onCreated() override;

    void changeUI();
    void initEvent_admin();
    void changeUIStyle();
    void initTime();
    void initData();
    void initEvent();
    void initLocalUITxt();
    void addItem_admin(const cache::AdminMember& member);
    void initUI_admin();
    void showPage(bool members);
    void paintPauseButton();

private:
    BTNTYPE _gameType = BTNTYPE::PAUSE;
    bool _isManager = false;
    std::string remainTime = "00:00:00";
    std::array<std::shared_ptr<eng::ui::Text>, kRows> lbl_Table;
    std::shared_ptr<eng::ui::ListView> listview;
    std::shared_ptr<eng::ui::Widget> default_item, lblnopeople, panel_middle, panel_admin;
    std::shared_ptr<eng::ui::Widget> btn_info, btn_admin;
    std::shared_ptr<eng::ui::Button> btn_pause, btn_end, btn_set;
    int itemNum = 0;
};

}  // namespace rarov
