// The not-enough-gold dialog: contacts or the recharge button by the server's group and the
// platform, a contact shortened on screen and copied whole, opening its app through the confirm
// box, a copy-only contact, and what reaches the host (and nothing else) for each tap.
#include <gtest/gtest.h>

#include "common/GameConstants.h"
#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/ContactCustomerService.h"
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"
#include "res/GameTxt.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using json = nlohmann::json;

// Opens the not-enough-gold dialog against scripted server replies and checks what it shows, what
// it passes to the host, and how it behaves with no contact or no reply yet. The group id and
// contact list in the reply, together with the platform, choose between contacts and a recharge
// button. Replies are scripted before the dialog opens; where a test gives an array, its openings
// take the entries in order, so the two must stay in step. The fixture waits for the request of
// the current opening, then runs a little longer for the reply to land before widgets are read.
constexpr int kSupplyInfo = 8042;

json contact(int kind, const std::string& text) { return {{"cw_type", kind}, {"cw_content", text}}; }
// The gold of 30 matches what the player enters with in enterWith, so the balance reads the same
// before and after the reply.
json supplyReply(std::int64_t gid, json contacts) {
    return {{"message", {{"user_gold", 30}, {"max_supplement", 0}, {"gid", gid}, {"gcw", std::move(contacts)}}}};
}

class ContactCustomerServiceTest : public DialogRig {
protected:
    void enterWith(const json& replies) { enter({{"8042", replies}}, {}, {{"gold", 30}}); }
    void openContacts() {
        // Counted before opening, because a test may open the dialog several times and the wait
        // must see this opening's request, not an earlier one.
        const std::size_t asked = requests(kSupplyInfo);
        SeatDialogData data;
        data.seatId = SeatPlace(2);
        open("customerService", data, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
        ASSERT_TRUE(dialog("customerService"));
        ASSERT_TRUE(runUntil([&] { return requests(kSupplyInfo) > asked; }, 2));
        // The wait above ends when the request reaches the server; this gives the reply time to
        // come back and fill the dialog.
        runFor(0.2);
    }
    // A widget that does not exist counts as hidden, so false alone does not prove that it is
    // there.
    bool shown(const std::string& name) const {
        auto w = widget("customerService", name);
        return w && w->isVisible();
    }
    // "(none)" marks a missing widget and keeps it apart from an empty account, which several
    // cases expect.
    std::string account(const std::string& button) const {
        auto b = widget("customerService", button);
        auto a = b ? eng::ui::findWidget<eng::ui::Text>(b, "account") : nullptr;
        return a ? a->getString() : "(none)";
    }
    std::string picture(const std::string& button) const {
        auto b = widget<eng::ui::Button>("customerService", button);
        return b ? b->getNormalFile() : "(none)";
    }
    // Sums just the four host calls named here; a new kind of call has to be added to the list
    // before a zero can rule it out.
    std::size_t hostCallCount() const {
        std::size_t n = 0;
        for (const char* name : {"copyToBoard", "jumpToApp", "goShop", "joinGroup"}) n += hostCalls(name).size();
        return n;
    }
};

struct ShowCase {
    const char* name;
    std::string platform;
    std::int64_t gid;
    json contacts;
    bool contactsShown;
    std::string recharge;  // empty: hidden
    // Expected account texts of btn_facebook and btn_twitter, in that order.
    std::string first, second;
    std::string firstPicture;
};

TEST_F(ContactCustomerServiceTest, TheServersGroupAndThePlatformChooseContactsOrTheRechargeButton) {
    // A group id of 0 or -1 counts as no group. Long accounts are cut and end in "..", but not at
    // a fixed count: ten digits remain of the number and nine characters of the address, while
    // "rarov_help" fits whole. A single contact leaves dashes on the second button, and a list of
    // three fills neither. The picture's number follows the first contact's kind, with 0 for no
    // contact.
    const std::vector<ShowCase> cases = {
        {"no group on Android", "android", 0, json::array(), false, "Top Up", "", "", "ui/dialog/btn_contact_0.png"},
        {"no group elsewhere", "ios", -1, json::array(), false, "Join Community", "", "",
         "ui/dialog/btn_contact_0.png"},
        {"a group with two contacts",
         "android",
         7,
         {contact(1, "628123456789"), contact(2, "rarov_help")},
         true,
         "",
         "6281234567..",
         "rarov_help",
         "ui/dialog/btn_contact_1.png"},
        {"a group with one contact",
         "ios",
         7,
         {contact(3, "help@rarov.example")},
         true,
         "",
         "help@raro..",
         "- - - -",
         "ui/dialog/btn_contact_3.png"},
        {"three contacts: none taken",
         "ios",
         7,
         {contact(1, "1"), contact(2, "2"), contact(3, "3")},
         true,
         "",
         "",
         "",
         "ui/dialog/btn_contact_0.png"},
    };
    // One reply a case, in the order in which the loop below opens the dialog, so that each reply
    // meets its own expectations.
    json replies = json::array();
    for (const auto& c : cases) replies.push_back(supplyReply(c.gid, c.contacts));
    enterWith(replies);
    for (const auto& c : cases) {
        // Set before the dialog opens, since the platform decides what the recharge button says.
        rt->zt.device.platform = c.platform;
        openContacts();
        EXPECT_EQ(textOf("customerService", "balance_num"), "30") << c.name;
        EXPECT_EQ(textOf("customerService", "bringIn_num"), "1000") << c.name << ": the smallest buy-in";
        EXPECT_EQ(shown("btn_facebook"), c.contactsShown) << c.name;
        EXPECT_EQ(shown("btn_twitter"), c.contactsShown) << c.name;
        EXPECT_EQ(shown("copy_contact"), c.contactsShown) << c.name;
        EXPECT_EQ(shown("btn_recharge"), !c.recharge.empty()) << c.name;
        if (!c.recharge.empty()) {
            EXPECT_EQ(shownText(*widget("customerService", "text")), c.recharge) << c.name;
            // 200 wide, or the text's width and 30 for a text of 200 or more.
            const float textWidth = widget("customerService", "text")->getContentSize().width;
            // At exactly 200 the wider rule already applies, giving 230.
            EXPECT_FLOAT_EQ(widget("customerService", "btn_recharge")->getContentSize().width,
                            textWidth >= 200 ? textWidth + 30 : 200)
                << c.name;
        }
        // Texts and pictures are read even where the buttons are hidden, and must then be empty
        // and number 0.
        EXPECT_EQ(account("btn_facebook"), c.first) << c.name;
        EXPECT_EQ(account("btn_twitter"), c.second) << c.name;
        EXPECT_EQ(picture("btn_facebook"), c.firstPicture) << c.name;
        // An open of a name that is still open builds nothing, so the next case needs this one
        // gone.
        close("customerService");
    }
}

TEST_F(ContactCustomerServiceTest, TheRechargeButtonOpensTheShopOnAndroidAndJoinsTheGroupElsewhere) {
    // A single reply instead of an array: all three openings below get the same answer.
    enterWith(supplyReply(0, json::array()));
    rt->zt.device.platform = "android";
    openContacts();
    tap(widget("customerService", "btn_recharge"));
    EXPECT_EQ(hostCalls("goShop").size(), 1u);
    EXPECT_TRUE(dialog("customerService")) << "it stays open";
    close("customerService");

    rt->zt.device.platform = "ios";
    rt->gameTxt->set("join_community", "Join");
    openContacts();
    tap(widget("customerService", "btn_recharge"));
    EXPECT_EQ(hostCalls("joinGroup").size(), 1u);
    // Still the one call from the Android tap; joining the group opened no shop.
    EXPECT_EQ(hostCalls("goShop").size(), 1u);
    EXPECT_FLOAT_EQ(widget("customerService", "btn_recharge")->getContentSize().width, 200) << "a short text: 200 wide";
    close("customerService");

    rt->gameTxt->set("join_community", "Join our customer-service community");
    openContacts();
    auto text = widget("customerService", "text");
    const float width = widget("customerService", "btn_recharge")->getContentSize().width;
    EXPECT_GE(text->getContentSize().width, 200) << "a wide text";
    EXPECT_FLOAT_EQ(width, text->getContentSize().width + 30) << "widens the button";
    EXPECT_FLOAT_EQ(text->getPositionX(), width / 2) << "and stays centred on it";
}

TEST_F(ContactCustomerServiceTest, AContactIsCopiedWholeAndItsAppOpensOnlyWhenThePlayerSaysSo) {
    // Contacts fill the buttons in the order of the reply. Kind 1 offers to open its app after
    // copying, kind 3 only copies.
    enterWith(supplyReply(7, {contact(1, "628123456789"), contact(3, "help@rarov.example")}));
    openContacts();

    tap(widget("customerService", "btn_facebook"));
    ASSERT_EQ(hostCalls("copyToBoard").size(), 1u);
    EXPECT_EQ(hostCalls("copyToBoard")[0]["text"], "628123456789") << "all twelve digits";
    auto box = dialog<SimpleTipsDialog>("simpleTipsDialog");
    ASSERT_TRUE(box) << dumpDialogs();
    EXPECT_EQ(box->content()->getString(), "Copied! Open WhatsApp now?");
    EXPECT_EQ(box->okButton()->getTitleText(), "Open");
    EXPECT_TRUE(hostCalls("jumpToApp").empty()) << "not before OK";
    // Longer than the tenth of a second a dialog takes to open, so the button is tapped at full
    // size.
    runFor(0.2);
    tap(box->okButton());
    ASSERT_EQ(hostCalls("jumpToApp").size(), 1u);
    EXPECT_EQ(hostCalls("jumpToApp")[0], (json{{"type", 1}, {"number", "628123456789"}}));

    tap(widget("customerService", "btn_facebook"));
    runFor(0.2);
    tap(dialog<SimpleTipsDialog>("simpleTipsDialog")->cancelButton());
    // Host calls add up over the whole test: one copy from the first tap and one from this one,
    // while the single jump is the earlier OK.
    EXPECT_EQ(hostCalls("copyToBoard").size(), 2u) << "cancelling leaves the contact copied";
    EXPECT_EQ(hostCalls("jumpToApp").size(), 1u);

    tap(widget("customerService", "btn_twitter"));
    ASSERT_EQ(hostCalls("copyToBoard").size(), 3u);
    EXPECT_EQ(hostCalls("copyToBoard")[2]["text"], "help@rarov.example");
    EXPECT_FALSE(dialog("simpleTipsDialog")) << "a copy-only contact opens no confirm box";
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Copied"});
    EXPECT_TRUE(dialog("customerService")) << "it stays open after every tap";
}

TEST_F(ContactCustomerServiceTest, AButtonWithoutAContactDoesNothing) {
    // Two openings, two replies: first one contact, then none.
    enterWith(json::array({supplyReply(7, {contact(2, "rarov_help")}), supplyReply(7, json::array())}));
    openContacts();
    tap(widget("customerService", "btn_twitter"));
    EXPECT_EQ(hostCallCount(), 0u) << "the second button of one contact";
    EXPECT_FALSE(dialog("simpleTipsDialog"));
    close("customerService");

    openContacts();
    tap(widget("customerService", "btn_facebook"));
    tap(widget("customerService", "btn_twitter"));
    EXPECT_EQ(hostCallCount(), 0u) << "no contact in the reply";
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ContactCustomerServiceTest, BeforeTheServerAnswersOnlyTheGoldAndTheSmallestBuyInShow) {
    // The reply is held back for a second and the checks run at 0.2 s, so the dialog is seen
    // without an answer.
    enterWith(json::array({{{"delay", 1.0}, {"message", supplyReply(0, json::array())["message"]}}}));
    open("customerService", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    runFor(0.2);
    for (const char* name : {"btn_facebook", "btn_twitter", "copy_contact", "btn_recharge"})
        EXPECT_FALSE(shown(name)) << name;
    // Until the group is known, neither the shop nor the community is chosen.
    EXPECT_EQ(dialog<ContactCustomerService>("customerService")->rechargeAction(),
              ContactCustomerService::Recharge::None);
    tapAt(kOutside);
    EXPECT_FALSE(dialog("customerService")) << "a tap outside closes it";
}

}  // namespace
}  // namespace rarov::test
