/*
 * Shows the dialog in two steps: the amounts at once, the contacts or the recharge button once the
 * supply information arrives. initUI binds the widgets, hides the buttons and attaches their
 * handlers, then initWithData sends the request. updateWithData stores the answer and exchangeUi
 * reveals the matching controls. The handlers read the stored contacts and recharge action at the
 * time of the tap, so until an answer has filled them a tap does nothing.
 */
#include "modules/game/normalgame/dialog/ContactCustomerService.h"

#include <algorithm>
#include <vector>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Looked up at each use and null when there is no runtime, so callers test it before calling
// through.
Platform* host() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->host.platform.get() : nullptr;
}

// The text table's name for a contact kind; empty when the runtime, the table or the entry is
// absent.
std::string appName(int kind) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameTxt) return "";
    return rt->gameTxt->getField("app_name", std::to_string(kind)).value_or("");
}

}  // namespace

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> ContactCustomerService::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonCustomerService");
}

eng::ErrorOr<void> ContactCustomerService::initUI() {
    const auto r = refs();
    using T = eng::ui::Text;
    using B = eng::ui::Button;
    // A widget missing from the layout ends initUI with an error, and the factory then logs it and
    // answers null.
    ENG_TRY(lbl_title, r.need<T>("lbl_title"));
    ENG_TRY(tips, r.need<T>("tips"));
    ENG_TRY(balance, r.need<T>("balance"));
    ENG_TRY(balance_num, r.need<T>("balance_num"));
    ENG_TRY(bringIn, r.need<T>("bringIn"));
    ENG_TRY(bringIn_num, r.need<T>("bringIn_num"));
    ENG_TRY(copy_contact, r.need<T>("copy_contact"));
    ENG_TRY(btn_facebook, r.need<B>("btn_facebook"));
    ENG_TRY(btn_twitter, r.need<B>("btn_twitter"));
    ENG_TRY(btn_recharge, r.need<B>("btn_recharge"));
    recharge_text = eng::ui::findWidget<T>(btn_recharge, "text");
    if (!recharge_text) return eng::fail(r.file() + ": no widget 'text' in 'btn_recharge'");
    // showContact and exchangeUi use these children without a null test, so their presence is
    // settled here.
    for (const auto& b : {btn_facebook, btn_twitter})
        if (!eng::ui::findWidget<T>(b, "account") || !eng::ui::findWidget<eng::ui::ImageView>(b, "icon"))
            return eng::fail(r.file() + ": '" + b->getName() + "' needs the widgets 'account' and 'icon'");

    // Must come before updateGold, which places the gold amount by the width of the balance
    // label's text.
    initLocalUITxt();
    btn_facebook->setVisible(false);
    btn_twitter->setVisible(false);
    copy_contact->setVisible(false);
    btn_recharge->setVisible(false);
    updateGold();
    dealClick();
    return {};
}

void ContactCustomerService::initLocalUITxt() {
    lbl_title->setString(table::text("game_tips_title_txt"));
    tips->setString(table::text("contact_recharge"));
    balance->setString(table::text("balance"));
    bringIn->setString(table::text("householder_min_supply"));
    copy_contact->setString(table::text("copy_services"));
}

void ContactCustomerService::updateGold() {
    Runtime* rt = Runtime::peek();
    const auto gold = rt && rt->cache ? rt->cache->user.gold : std::nullopt;
    balance_num->setString(Util::getFormatNumber(gold));
    balance_num->setAnchorPoint({0, 0.5f});
    // The amount starts one gap after the label's right edge: a label at x 100, anchored at 0.5
    // and 80 wide, ends at 140, so the amount goes to 150.
    balance_num->setPositionX(balance->getPositionX() +
                              (1 - balance->getAnchorPoint().x) * balance->getContentSize().width + kAmountGap);

    auto d = table::desk();
    const auto buyins = d ? d->getRoomBuyinList() : std::vector<std::int64_t>{};
    // Takes the first entry, which is the smallest buy-in only while the list is in ascending
    // order. front() on an empty vector is undefined, so no desk or no buy-ins passes an empty
    // optional.
    bringIn_num->setString(Util::getFormatNumber(buyins.empty() ? std::optional<std::int64_t>() : buyins.front()));
    bringIn->setAnchorPoint({1, 0.5f});
    // The mirror of the gold row: here the amount stays and the label moves. An amount at x 400,
    // anchored at 1 and 60 wide, starts at 340, so the label ends at 330. The amount's text must
    // be set before its width is read.
    bringIn->setPositionX(bringIn_num->getPositionX() -
                          bringIn_num->getAnchorPoint().x * bringIn_num->getContentSize().width - kAmountGap);
}

void ContactCustomerService::initWithData(const std::any&) {
    // The place the player picked is not used here.
    table::bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{2});
    _recharge = Recharge::None;
}

void ContactCustomerService::updateWithData(const google::protobuf::Message& supplyInfo) {
    _gid = pb::getInt(supplyInfo, "gid");
    _first.reset();
    _second.reset();
    _contactNum = 0;
    std::vector<Contact> contacts;
    for (const pb::Message* c : pb::repeated(supplyInfo, "gcw"))
        contacts.push_back(
            {static_cast<int>(pb::getInt(*c, "cw_type").value_or(0)), pb::getString(*c, "cw_content").value_or("")});
    // One or two contacts are shown; any other count is taken as none.
    if (contacts.size() == 1 || contacts.size() == 2) {
        // With three contacts, for instance, the count stays 0 and both optionals stay empty.
        _contactNum = static_cast<int>(contacts.size());
        // Buttons are filled by position, not by kind: the first contact goes to btn_facebook and
        // the second to btn_twitter, whatever app they belong to.
        _first = contacts[0];
        if (contacts.size() == 2) _second = contacts[1];
    }
    exchangeUi();
}

void ContactCustomerService::exchangeUi() {
    // An absent group id counts as 0 and leads to the recharge button.
    if (_gid.value_or(0) <= 0) {
        Runtime* rt = Runtime::peek();
        // Without a runtime the platform counts as not Android, which gives the join-group action.
        const bool android = rt && rt->zt.device.platform == "android";
        _recharge = android ? Recharge::Shop : Recharge::JoinGroup;
        recharge_text->setString(table::text(android ? "goRecharge" : "join_community"));
        const float textWidth = recharge_text->getContentSize().width;
        // A text 180 wide keeps the button at 200, while one 260 wide makes it 290. The padding
        // starts at exactly 200, which gives 230.
        const float width = textWidth >= OLDWIDTH ? textWidth + kTextPadding : OLDWIDTH;
        btn_recharge->setContentSize({width, btn_recharge->getContentSize().height});
        recharge_text->setAnchorPoint({0.5f, 0.5f});
        // The position is in the button's own coordinates, so it is computed from the new width.
        recharge_text->setPosition(width / 2, btn_recharge->getContentSize().height / 2);
        btn_recharge->setVisible(true);
    } else {
        btn_facebook->setVisible(true);
        btn_twitter->setVisible(true);
        copy_contact->setVisible(true);
    }
    if (_first) showContact(*btn_facebook, *_first);
    if (_second) {
        showContact(*btn_twitter, *_second);
    } else if (_first) {
        // With a single contact the second button shows dashes, and its tap does nothing because
        // `_second` is empty.
        eng::ui::findWidget<eng::ui::Text>(btn_twitter, "account")->setString("- - - -");
    }
}

void ContactCustomerService::loadAllTextures(eng::ui::Button& button, const std::string& file) {
    // With no file name the button keeps the picture it has.
    if (file.empty()) return;
    button.loadTextures(file, file, file);
}

void ContactCustomerService::showContact(eng::ui::Button& button, const Contact& contact) {
    loadAllTextures(button, table::resPattern("btn_contact", {contact.kind}));
    // Only the label is shortened; the contact keeps its full text for copying and for opening the
    // app.
    eng::ui::findWidget<eng::ui::Text>(button.self<eng::ui::Button>(), "account")
        ->setString(Util::getShortNick(contact.text));
    const std::string icon = table::resPattern("contact_icon", {contact.kind});
    if (!icon.empty())
        eng::ui::findWidget<eng::ui::ImageView>(button.self<eng::ui::Button>(), "icon")->loadTexture(icon);
}

void ContactCustomerService::dealClick() {
    using C = ContactCustomerService;
    addButtonEvent(btn_facebook.get(), bindSelf<C>([](C& d, eng::ui::Widget*) { d.tapContact(d._first); }));
    addButtonEvent(btn_twitter.get(), bindSelf<C>([](C& d, eng::ui::Widget*) { d.tapContact(d._second); }));
    addButtonEvent(btn_recharge.get(), bindSelf<C>([](C& d, eng::ui::Widget*) {
                       Platform* p = host();
                       if (!p) return;
                       if (d._recharge == Recharge::Shop) p->goShop();
                       if (d._recharge == Recharge::JoinGroup) p->joinGroup();
                   }));
}

void ContactCustomerService::tapContact(const std::optional<Contact>& contact) {
    if (!contact) return;
    Platform* p = host();
    if (p) p->copyToBoard(contact->text);
    // This kind ends with a toast; the others go on to a confirm box that offers to open the app.
    if (contact->kind == kCopyOnlyKind) {
        table::toast(table::text("copied"));
        return;
    }
    SimpleTipsData data;
    data.isOpen = true;
    data.content = table::textFormat("copy_success", {appName(contact->kind)});
    // Captures copies rather than this dialog, which may be closed before the player confirms; the
    // host is looked up again then for the same reason.
    data.sureCb = [kind = contact->kind, text = contact->text] {
        if (Platform* h = host()) h->jumpToApp(kind, text);
    };
    DialogOpenParams params;
    params.name = "simpleTipsDialog";
    params.data = std::move(data);
    // The box is opened by name like any other dialog, so the base manager drops this request
    // while one of that name is already open.
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

}  // namespace rarov
