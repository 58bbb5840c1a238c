// The not-enough-gold dialog ("customerService"): the player's gold and the room's smallest
// buy-in, then, by the supply information the manager fetches for it (flag 2), either the
// customer-service group's contacts, which a tap copies whole and offers to open in their app,
// or one button that opens the host's shop (Android) or joins the host's customer-service group.
// Contact texts are the server's: they go only to the host bridge (clipboard, opening an app).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "modules/game/normalgame/dialog/DialogBase.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"

namespace eng::ui {
class Button;
class ImageView;
class Text;
}  // namespace eng::ui

namespace rarov {

class ContactCustomerService : public DialogBase, public SupplyInfoDialog {
public:
    static constexpr const char* TAG = "ContactCustomerService";
    // The recharge button's least width, and the room around a wider text.
    static constexpr float OLDWIDTH = 200;
    static constexpr float kTextPadding = 30;
    // Between a label and its amount.
    static constexpr float kAmountGap = 10;
    // The contact kind whose contact is only copied: it has no app to open.
    static constexpr int kCopyOnlyKind = 3;

    enum class Recharge { None = 0, Shop = 1, JoinGroup = 2 };
    struct Contact {
        int kind = 0;
        std::string text;
    };

    // ---- SupplyInfoDialog ----
    void updateWithData(const google::protobuf::Message& supplyInfo) override;

    Recharge rechargeAction() const { return _recharge; }
    int contactCount() const { return _contactNum; }

protected:
    explicit ContactCustomerService(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void initLocalUITxt();
    void updateGold();
    void exchangeUi();
    void dealClick();
    // One picture for the button's normal, pressed and disabled states.
    static void loadAllTextures(eng::ui::Button& button, const std::string& file);
    void showContact(eng::ui::Button& button, const Contact& contact);
    void tapContact(const std::optional<Contact>& contact);

private:
    std::optional<std::int64_t> _gid;
    Recharge _recharge = Recharge::None;
    int _contactNum = 0;
    std::optional<Contact> _first;
    std::optional<Contact> _second;

    std::shared_ptr<eng::ui::Text> lbl_title, tips, balance, balance_num, bringIn, bringIn_num, copy_contact;
    std::shared_ptr<eng::ui::Button> btn_facebook, btn_twitter, btn_recharge;
    std::shared_ptr<eng::ui::Text> recharge_text;
};

}  // namespace rarov
