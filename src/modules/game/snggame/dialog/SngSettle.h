// The sit-and-go result dialog ("sng_settle"): my final place, whether it paid, and the way out.
// While the contest goes on it offers Leave and Stay (to keep watching); once it is over a single
// confirm button, which leaves. Opened modal, so only its buttons close it.
//
// Leaving goes through the table as the menu's exit does: the desk is told that I leave by choice
// and GAME_MENU_ACTION {"exit", send} makes the controller send the exit request and tell the host.
//
// The tournament's result dialog derives from it, replacing initWithData, stayGame, leaveGame and
// close.
#pragma once

#include <memory>
#include <optional>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class ImageView;
class Text;
class TextBMFont;
}  // namespace eng::ui

namespace rarov {

class SngSettle : public DialogBase {
public:
    static constexpr const char* TAG = "SngSettle";
    static constexpr const char* kName = "sng_settle";

    // What the place shows, as initWithData chose it.
    enum class Outcome { Champion, Paid, Bubble, Out };

    // Leave and confirm: the table's exit. Stay: the dialog closes and I keep watching.
    virtual void leaveGame();
    virtual void stayGame();

    Outcome outcome() const { return _outcome; }
    // The number of places the room pays, counted from the first.
    int paidPlaces() const { return _paid; }
    // The place's digits as drawn, empty for the champion's emblem.
    const std::shared_ptr<eng::ui::TextBMFont>& placeNumber() const { return _number; }

protected:
    explicit SngSettle(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    void initModel(const std::any& data) override;
    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    virtual void initLocalUITxt();
    void initWithData(const std::any& data) override;
    virtual void updateWithData() {}

    // The place's number in the font of `fontKey` and the suffix picture of `suffixKey`, as one line
    // centred on `content_bg`, both standing on the suffix's foot.
    void showPlace(int rank, const char* fontKey, const char* suffixKey);
    // Leave and Stay while the contest goes on, the confirm button alone once it is over.
    void showButtons(bool contestOver);

    std::shared_ptr<eng::ui::ImageView> img_rank, img_cup, suffix;
    std::shared_ptr<eng::ui::Button> btn_cancel, btn_ok, btn_comfirm;
    std::shared_ptr<eng::ui::Text> lbl_desc;
    std::shared_ptr<eng::ui::Widget> content_bg;
    std::shared_ptr<eng::ui::TextBMFont> _number;
    Outcome _outcome = Outcome::Out;
    int _paid = 0;
};

}  // namespace rarov
