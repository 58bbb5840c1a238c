/*
 * Turns a cached profile or a server reply into one CardProfile and draws a player's card from it.
 * Both updateWithData overloads end in fill, which first stores the profile in members and then
 * runs the drawing steps, which read those members rather than arguments. Bus handlers registered
 * in createRoot can later fade the card or change the remark, and remove() drops them. Taps leave
 * the card as bus requests, except for the voice button, which downloads the clip first and then
 * hands it over in playVoice.
 */
#include "modules/game/normalgame/dialog/GamerInDeskOther.h"

#include <algorithm>

#include "cache/Cache.h"
#include "cache/OtherUserInfo.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Sprite.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "net/Pb.h"

namespace rarov {

namespace {

// The clip's length travels inside its own address, as the text after this marker.
constexpr const char* kVoiceMarker = "?voice_time=";
constexpr int kVoiceAnimTag = 7301;

// A missing statistic gives an empty text, so it can be told from a real zero.
std::string statText(const std::optional<double>& v) { return v ? Util::numberText(*v) : std::string(); }

}  // namespace

// ---- the profile ---------------------------------------------------------------------------------------

CardProfile CardProfile::of(const cache::OtherProfile& c) {
    // Fields the cache lacks stay empty, and fill copes with that: an empty remark counts as none,
    // and an empty can_remark does not bring up the remark button.
    CardProfile p;
    p.nick = c.nick;
    p.portrait = c.portrait;
    p.voice_url = c.voice_url;
    p.sex = c.sex;
    p.user_play_times = c.user_play_times;
    p.ruchi_ratio = c.ruchi_ratio;
    p.ruchi_win_ratio = c.ruchi_win_ratio;
    p.tanpai_ratio = c.tanpai_ratio;
    p.gold = c.gold;
    for (const auto& e : c.expressions) p.expressions.push_back({e.id.value_or(0), e.price.value_or(0)});
    return p;
}

CardProfile CardProfile::of(const google::protobuf::Message& m) {
    CardProfile p;
    // Narrows to int but keeps a missing field missing, so later tests such as show_stat == 1 are
    // false for it. Ids and amounts such as group_id and gold skip this and keep their 64 bits.
    auto asInt = [&](const char* f) -> std::optional<int> {
        auto v = pb::getInt(m, f);
        return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
    };
    p.nick = pb::getString(m, "nick");
    p.portrait = pb::getString(m, "portrait");
    p.voice_url = pb::getString(m, "voice_url");
    p.remark = pb::getString(m, "remark");
    p.remark_desc = pb::getString(m, "remark_desc");
    p.sex = asInt("sex");
    p.user_play_times = asInt("user_play_times");
    p.can_remark = asInt("can_remark");
    p.show_stat = asInt("show_stat");
    p.ruchi_ratio = pb::getDouble(m, "ruchi_ratio");
    p.ruchi_win_ratio = pb::getDouble(m, "ruchi_win_ratio");
    p.tanpai_ratio = pb::getDouble(m, "tanpai_ratio");
    p.group_id = pb::getInt(m, "group_id");
    p.gold = pb::getInt(m, "gold");
    p.diamond_amount = pb::getInt(m, "diamond_amount");
    for (const auto* e : pb::repeated(m, "expressions"))
        p.expressions.push_back(
            {static_cast<int>(pb::getInt(*e, "id").value_or(0)), pb::getInt(*e, "price").value_or(0)});
    p.club_manager_uins = pb::repeatedInts(m, "club_manager_uins");
    return p;
}

// ---- building ------------------------------------------------------------------------------------------

GamerInDeskOther::GamerInDeskOther(const DialogOpenParams& params) : DialogBase(params) {
    // Known before the first fill, so the remark handler can already tell whose notice it gets.
    // With data of another type the cast gives null and uin stays empty.
    if (const auto* d = std::any_cast<PlayerCardData>(&params.data)) uin = d->uin;
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> GamerInDeskOther::createRoot(const std::optional<std::string>&) {
    initMatchEvent();
    return loadLayoutOf("jsonGamerInDeskOther");
}

eng::ErrorOr<void> GamerInDeskOther::initUI() {
    const auto r = refs();
    using T = eng::ui::Text;
    using B = eng::ui::Button;
    ENG_TRY(lbl_nick, r.need<T>("lbl_nick"));
    ENG_TRY(lbl_beizhu, r.need<T>("lbl_beizhu"));
    ENG_TRY(lbl_tips1, r.need<T>("lbl_tips1"));
    ENG_TRY(lbl_tips2, r.need<T>("lbl_tips2"));
    ENG_TRY(lbl_total_num, r.need<T>("lbl_total_num"));
    ENG_TRY(lbl_in_num, r.need<T>("lbl_in_num"));
    ENG_TRY(lbl_win_num, r.need<T>("lbl_win_num"));
    ENG_TRY(lbl_max_win_num, r.need<T>("lbl_max_win_num"));
    ENG_TRY(label_time, r.need<T>("label_time"));
    ENG_TRY(img_sex, r.need("img_sex"));
    ENG_TRY(img_head_bg, r.need("img_head_bg"));
    ENG_TRY(panel_info, r.need("panel_info"));
    ENG_TRY(btn_voice, r.need<B>("btn_voice"));
    ENG_TRY(btn_add_friend, r.need<B>("btn_add_friend"));
    ENG_TRY(btn_beizhu, r.need<B>("btn_beizhu"));
    ENG_TRY(btn_friendadmin, r.need<B>("btn_friendadmin"));
    ENG_TRY(phiz_listview, r.need<eng::ui::ListView>("phiz_listview"));

    for (const auto& t : {lbl_nick, lbl_beizhu, lbl_total_num, lbl_in_num, lbl_win_num, lbl_max_win_num})
        t->setString("");
    // These stay hidden until a fill has something to show; the remark button also refuses touches
    // until diferentHandler turns it on.
    img_sex->setVisible(false);
    btn_voice->setVisible(false);
    btn_add_friend->setVisible(false);
    btn_beizhu->setVisible(false);
    btn_beizhu->setTouchEnabled(false);
    label_time->setVisible(false);
    setTipsVisible(false);
    // Only the room's creator and managers may look at a member's permissions.
    btn_friendadmin->setVisible(table::isRoomManager());
    initLocalUITxt();

    using G = GamerInDeskOther;
    addButtonEvent(btn_beizhu.get(), bindSelf<G>([](G& g, eng::ui::Widget*) { g.setRemarkName(); }));
    addButtonEvent(btn_friendadmin.get(), bindSelf<G>([](G& g, eng::ui::Widget*) { g.openPermissions(); }));
    addButtonEvent(btn_voice.get(), bindSelf<G>([](G& g, eng::ui::Widget*) {
                       // The profile is read at the tap, not when the handler is bound, so the
                       // button follows the latest fill.
                       if (!g.profile.voice_url) return;
                       // The download may finish after the card is gone. A weak pointer lets the
                       // card go meanwhile, and the callback then does nothing.
                       std::weak_ptr<G> weak = std::static_pointer_cast<G>(g.shared_from_this());
                       const std::string url = *g.profile.voice_url;
                       Util::downloadFile(
                           url,
                           [weak](const std::string& file) {
                               if (auto self = weak.lock()) self->playVoice(file);
                           },
                           {}, {}, "amr");
                   }));
    return {};
}

// Runs after the widgets are bound, since it writes to them directly. The own card overrides it
// because it binds neither the tips nor these two buttons.
void GamerInDeskOther::initLocalUITxt() {
    const auto r = refs();
    lbl_tips1->setString(table::text("gamer_desk_other_lbl_tips1"));
    btn_add_friend->setTitleText(table::text("gamer_desk_other_btn_add_friend_title"));
    btn_friendadmin->setTitleText(table::text("game_vokEdit_txt"));
    looks::setTextOf(r, "lbl_total", table::text("gamer_desk_my_lbl_total"));
    looks::setTextOf(r, "lbl_in", table::text("gamer_desk_my_lbl_in"));
    looks::setTextOf(r, "lbl_win", table::text("gamer_desk_my_lbl_win"));
    looks::setTextOf(r, "lbl_max_win", table::text("gamer_desk_my_lbl_max_win"));
}

void GamerInDeskOther::initMatchEvent() {
    using G = GamerInDeskOther;
    auto& bus = table::bus();
    bus.on<ET::SET_USERINFO_OPACITY>(bindSelf<G>([](G& g) { g.setInfoOpacity(); }));
    bus.on<ET::RESUME_USERINFO_OPACITY>(bindSelf<G>([](G& g) { g.resumeInfoOpacity(); }));
    // When either side has no uin the comparison is skipped and the remark is applied to this
    // card.
    bus.on<ET::UPDATE_USERINFO_NICK>(bindSelf<G>([](G& g, const RemarkNickArgs& a) {
        // A remark stored for somebody else is not this card's.
        if (a.uin && g.uin && *a.uin != *g.uin) return;
        g.updateNickAndRemarkName(a);
    }));
    _eventsHeld = true;
}

// Removal names just the event, not this card. The flag makes a second call do nothing, so it
// cannot take away handlers that a later card has registered since.
void GamerInDeskOther::removeMatchEvent() {
    if (!_eventsHeld) return;
    auto& bus = table::bus();
    bus.removeEvent(ET::SET_USERINFO_OPACITY);
    bus.removeEvent(ET::RESUME_USERINFO_OPACITY);
    bus.removeEvent(ET::UPDATE_USERINFO_NICK);
    _eventsHeld = false;
}

// The handlers go first, so no notice reaches the card while the base class takes it down.
void GamerInDeskOther::remove() {
    removeMatchEvent();
    DialogBase::remove();
}

// ---- filling -------------------------------------------------------------------------------------------

void GamerInDeskOther::updateWithData(std::int64_t u, const cache::OtherProfile& cached,
                                      const std::optional<std::string>& id) {
    // Without an openid nothing is drawn and the card keeps what it showed before, because the id
    // line, the remark dialog and the permission request all need it.
    if (!id) return;
    fill(u, CardProfile::of(cached), *id);
}

void GamerInDeskOther::updateWithData(std::int64_t u, const google::protobuf::Message& reply,
                                      const std::optional<std::string>& id) {
    if (!id) return;
    fill(u, CardProfile::of(reply), *id);
}

// The members are assigned before any drawing step, because the steps below read nick, remarkName,
// profile and uin from the card. Moving a step above the assignments would draw the previous fill.
void GamerInDeskOther::fill(std::int64_t u, const CardProfile& p, const std::string& id) {
    uin = u;
    openid = id;
    profile = p;
    canRemark = p.can_remark;
    groupId = p.group_id;
    nick = p.nick.value_or("");
    // A profile without a remark clears the one shown before, since an empty text is how the name
    // block recognises "no remark".
    remarkName = p.remark.value_or("");
    remarkDesc = p.remark_desc.value_or("");
    updateNickAndRemarkName();
    btn_add_friend->setVisible(false);
    showHeadAndFetchVoice(p);
    voiceHandle();
    checkIsSelf();
    auto d = table::desk();
    // Both conditions are needed: a desk with a group id above 0, a missing one counting as 0, and
    // show_stat exactly 1. In group 12 with show_stat 1 the numbers are hidden; with group 0 or no
    // show_stat they are shown.
    const bool hidden = d && d->getGroupId().value_or(0) > 0 && p.show_stat == 1;
    isMaskPlayerInfo(hidden, checkIsAdmin(p.club_manager_uins));
    diferentHandler();
}

void GamerInDeskOther::showHeadAndFetchVoice(const CardProfile& p) {
    // The first fill always draws the head: a player without a portrait gets the default one.
    if (!_headShown || p.portrait != shownPortrait) {
        _headShown = true;
        // The old head is taken out first, so a changed portrait does not pile up on it. A later
        // fill with the same portrait skips this block and leaves the picture alone.
        img_head_bg->removeAllChildren();
        UserHeadOptions o;
        o.add = true;
        o.circle = true;
        o.scale = 121;
        o.url = true;
        Util::updateUserHead(img_head_bg.get(), p.portrait, p.sex, o);
        shownPortrait = p.portrait;
    }
    // Fetched ahead, so a tap on the voice button plays at once.
    if (p.voice_url)
        Util::downloadFile(
            *p.voice_url, [](const std::string&) {}, {}, {}, "amr");
}

void GamerInDeskOther::updateNickAndRemarkName(const std::optional<RemarkNickArgs>& remark) {
    // A field missing from the notice keeps its present text, while an empty one clears it. Called
    // without a notice, as fill does, this only redraws.
    if (remark) {
        if (remark->remark_name) remarkName = *remark->remark_name;
        if (remark->remark_desc) remarkDesc = *remark->remark_desc;
    }
    const std::string shortNick = Util::getShortNick(nick, lbl_beizhu->getFontSize(), kNameUnits);
    const std::string shortRemark = Util::getShortNick(remarkName, lbl_nick->getFontSize(), kNameUnits);
    if (auto img = std::dynamic_pointer_cast<eng::ui::ImageView>(img_sex))
        img->loadTexture(
            widgets::resPath(profile.sex.value_or(0) == 0 ? "img_playinfo_sex_man" : "img_playinfo_sex_woman"));
    img_sex->setVisible(true);
    const std::string id = openid.value_or("");
    const bool hasName = !remarkName.empty();
    const bool hasDesc = !remarkDesc.empty();
    // The large label holds the remark if there is one, else the nick. With nick Anna and remark
    // Bo it shows Bo, and the line below gives Anna and the id. Without a remark that line gives
    // the id alone, and it is hidden when there is a description.
    lbl_beizhu->setString(hasName ? shortRemark : shortNick);
    if (hasName) {
        lbl_nick->setVisible(true);
        lbl_nick->setString(table::textFormat("gamer_in_desk_nick", {shortNick}) +
                            table::textFormat("gamer_in_desk_id", {id}));
    } else if (!hasDesc) {
        lbl_nick->setVisible(true);
        lbl_nick->setString(table::textFormat("gamer_in_desk_id_des", {id}));
    } else {
        lbl_nick->setVisible(false);
    }
    // The text must be set before setTipsVisible, which measures its width to centre the pair.
    lbl_tips2->setString(remarkDesc);
    setTipsVisible(hasDesc);

    // The name and the sex mark side by side, centred in the info panel.
    const float mid = panel_info->getContentSize().width / 2;
    const float nameW = lbl_beizhu->getContentSize().width;
    const float sexW = img_sex->getContentSize().width * img_sex->getScaleX();
    // With a panel 300 wide, a name of 90 and a mark of 25, left is 150 - 120 / 2 = 90. The mark
    // then starts at 90 + 90 + 5 = 185 and ends at 210, as far from the middle as the name's
    // start.
    const float left = mid - (nameW + kSexGap + sexW) / 2;
    lbl_beizhu->setAnchorPoint({0, 0.5f});
    lbl_beizhu->setPositionX(left);
    img_sex->setAnchorPoint({0, 0.5f});
    img_sex->setPositionX(left + nameW + kSexGap);
}

void GamerInDeskOther::setTipsVisible(bool shown) {
    lbl_tips1->setVisible(shown);
    lbl_tips2->setVisible(shown);
    // Hidden labels need no placing; the next call that shows them measures afresh.
    if (!shown) return;
    const float mid = panel_info->getContentSize().width / 2;
    const float titleW = lbl_tips1->getContentSize().width;
    const float textW = lbl_tips2->getContentSize().width;
    const float left = mid - (titleW + kSexGap + textW) / 2;
    // The title by its middle, the text by its top, so a longer text grows downwards.
    lbl_tips1->setAnchorPoint({0, 0.5f});
    // With the head at y 400 the title's middle is at 230 and the text's top at 240, so the title
    // sits beside the start of the text, not beside its centre.
    lbl_tips2->setAnchorPoint({0, 1});
    lbl_tips1->setPositionX(left);
    lbl_tips2->setPositionX(left + titleW + kSexGap);
    const float headY = img_head_bg->getPositionY();
    lbl_tips1->setPositionY(headY - kTipsTitleDrop);
    lbl_tips2->setPositionY(headY - kTipsTextDrop);
}

// False when my own uin is unknown or the list is empty, as it is for a cached profile.
bool GamerInDeskOther::checkIsAdmin(const std::vector<std::int64_t>& uins) const {
    const auto me = table::myUin();
    return me && std::find(uins.begin(), uins.end(), *me) != uins.end();
}

// Dashes mean the numbers are withheld, while a blank means the profile has none. Managers get the
// numbers even when they are hidden from others. The values come from the profile member, so it
// must be set first.
void GamerInDeskOther::isMaskPlayerInfo(bool hidden, bool manager) {
    if (hidden && !manager) {
        for (const auto& t : {lbl_total_num, lbl_in_num, lbl_win_num, lbl_max_win_num}) t->setString("--");
        return;
    }
    lbl_total_num->setString(profile.user_play_times ? std::to_string(*profile.user_play_times) : "");
    lbl_in_num->setString(statText(profile.ruchi_ratio));
    lbl_win_num->setString(statText(profile.ruchi_win_ratio));
    lbl_max_win_num->setString(statText(profile.tanpai_ratio));
}

// Expressions are thrown at others, so the list is not built when the card turns out to be mine.
void GamerInDeskOther::checkIsSelf() {
    if (!table::isMe(uin)) setInteractPhiz();
}

void GamerInDeskOther::refreshUI() {
    // The null test is needed because the own card inherits this method without binding the
    // button.
    if (btn_friendadmin) btn_friendadmin->setVisible(table::isRoomManager());
    diferentHandler();
}

void GamerInDeskOther::diferentHandler() {
    // Anything but 1, a missing value included, leaves the button as it is.
    if (canRemark != 1) return;
    btn_beizhu->setVisible(true);
    btn_beizhu->setTouchEnabled(true);
    btn_beizhu->setEnabled(true);
}

// ---- the voice signature -------------------------------------------------------------------------------

void GamerInDeskOther::voiceHandle() {
    // Starts from the dim state, at 51 of 255 or a fifth of full opacity, so each early return
    // below leaves a button that cannot be tapped and no stale length from an earlier fill.
    label_time->setVisible(false);
    btn_voice->setVisible(true);
    btn_voice->setOpacity(kDimOpacity);
    btn_voice->setTouchEnabled(false);
    _voiceSeconds.reset();
    if (!profile.voice_url) return;
    const auto& url = *profile.voice_url;
    const auto at = url.find(kVoiceMarker);
    const std::string after = at == std::string::npos ? "" : url.substr(at + std::string_view(kVoiceMarker).size());
    // An address without the marker gives an empty text here and is meant to fall out at the test
    // below, along with lengths under 1.
    const auto n = checkint(nlohmann::json(after));
    if (n < 1) return;
    // One second is added: an address ending in ?voice_time=4 shows 5". The same number later
    // times the animation in playVoice.
    _voiceSeconds = static_cast<int>(n) + 1;
    btn_voice->setOpacity(255);
    btn_voice->setTouchEnabled(true);
    label_time->setVisible(true);
    label_time->setString(std::to_string(*_voiceSeconds) + "\"");
}

void GamerInDeskOther::playVoice(const std::string& file) {
    // The profile may have been filled again while the clip was downloading, so both are tested
    // anew. The timer at the end dereferences _voiceSeconds and relies on this test.
    if (!profile.voice_url || !_voiceSeconds) return;
    const auto& url = *profile.voice_url;
    const auto at = url.find(kVoiceMarker);
    InsertVoiceArgs args;
    args.bolBreak = true;
    args.npos = 1;
    args.voice.broadcasting = false;
    args.voice.uin = uin;
    // Sends the length as written in the address, without the added second: 4 goes out while the
    // card animates for 5.
    args.voice.duration = at == std::string::npos ? "" : url.substr(at + std::string_view(kVoiceMarker).size());
    args.voice.uuid = url;
    args.voice.file = file;
    table::bus().dispatch<ET::INSERT_AUDIO_VOICE>(args);

    // The button gives way to the animation, so a second tap cannot start the clip again while it
    // is showing.
    btn_voice->setVisible(false);
    btn_voice->setTouchEnabled(false);
    auto parent = btn_voice->getParent();
    if (!parent) return;
    // The tag finds an animation left from an earlier play, so two never run on top of each other.
    parent->removeChildByTag(kVoiceAnimTag);
    auto frames = table::pictureAnimation("img_play_voice2", 1, 3, kVoiceFrameSeconds);
    if (!frames) return;
    auto anim = eng::Sprite::createWithSpriteFrame(frames->getFrames().front().spriteFrame);
    anim->setTag(kVoiceAnimTag);
    anim->setPosition(btn_voice->getPosition());
    parent->addChild(anim, btn_voice->getLocalZOrder() + 1);
    anim->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));
    using G = GamerInDeskOther;
    // The end is timed by the shown length, not reported by the player of the clip. The sprite is
    // found by its tag, so no pointer to it has to be kept.
    performWithDelay(this, bindSelf<G>([](G& g) {
                         if (auto p = g.btn_voice->getParent()) p->removeChildByTag(kVoiceAnimTag);
                         g.btn_voice->setVisible(true);
                         g.btn_voice->setTouchEnabled(true);
                     }),
                     static_cast<float>(*_voiceSeconds));
}

// ---- expressions ---------------------------------------------------------------------------------------

void GamerInDeskOther::setInteractPhiz() {
    // Each fill rebuilds the list; without this the second fill would append the same expressions
    // again.
    phiz_listview->removeAllItems();
    auto d = table::desk();
    // Both of us must be at the desk. Otherwise the items are still listed, but greyed and without
    // a handler.
    const bool enabled = d && d->getUserByUin(table::myUin()) && d->getUserByUin(uin);
    const std::string font = widgets::resPath("font1");
    for (const auto& e : profile.expressions) {
        auto item = eng::ui::Layout::create();
        item->setName("phiz_" + std::to_string(e.id));
        item->setContentSize(kPhizItem);
        item->setTouchEnabled(enabled);
        // Ids count from 1 and the table from 0, so id 3 reads entry 2. The max keeps id 0 from
        // becoming -1, which would turn into a huge index once unsigned.
        const std::string word =
            widgets::textItem("phizStrings", static_cast<std::size_t>(std::max(0, e.id - 1))).value_or("");
        auto pic = eng::ui::ImageView::create(
            table::resPattern(enabled ? "interactPhizSmall" : "interactPhizSmallDisable", {word}));
        pic->setPosition(kPhizItem.width / 2, kPhizItem.height / 2 + 14);
        item->addChild(pic);
        auto price = eng::ui::Text::create(std::to_string(e.price), font, 20);
        price->setName("lbl_price");
        price->setColor(enabled ? widgets::color("phiz_diamond_txt_enable_color", {33, 239, 252})
                                : widgets::color("phiz_diamond_txt_disable_color", {131, 162, 164}));
        auto mark =
            eng::ui::ImageView::create(widgets::resPath(enabled ? "img_gamer_diamond" : "img_gamer_diamond_dis"));
        const float markW = mark->getContentSize().width;
        // Mark and price are centred as one row. With a mark of 20 and a price of 36 the row is 60
        // wide and starts at 57 - 30 = 27, so the mark's centre is at 37 and the price runs from
        // 51 to 87.
        const float rowW = markW + 4 + price->getContentSize().width;
        mark->setPosition(kPhizItem.width / 2 - rowW / 2 + markW / 2, 14);
        price->setAnchorPoint({0, 0.5f});
        price->setPosition(kPhizItem.width / 2 - rowW / 2 + markW + 4, 14);
        item->addChild(mark);
        item->addChild(price);
        if (enabled) {
            // The id is copied for the handler, because e refers into the profile, which the next
            // fill replaces.
            const int id = e.id;
            using G = GamerInDeskOther;
            addButtonEvent(item.get(), bindSelf<G>([id](G& g, eng::ui::Widget*) { g.clickInteractPhiz(id); }));
        }
        phiz_listview->pushBackCustomItem(item);
    }
    phiz_listview->doLayout();
}

void GamerInDeskOther::clickInteractPhiz(int id) {
    auto d = table::desk();
    if (!d || !d->getUserByUin(table::myUin())) return;
    table::bus().dispatch<ET::INTERACT_PHIZ_REQ>(InteractPhizReqArgs{uin, id});
}

void GamerInDeskOther::setInfoOpacity() {
    // 125 of 255 is about half, so the table stays visible through the card. resumeInfoOpacity
    // puts back the full value.
    if (gui) gui->setOpacity(kFadedOpacity);
}

void GamerInDeskOther::resumeInfoOpacity() {
    if (gui) gui->setOpacity(255);
}

// ---- the two buttons -----------------------------------------------------------------------------------

void GamerInDeskOther::setRemarkName() {
    // The dialog starts from the remark shown now. Nothing changes on this card until an
    // UPDATE_USERINFO_NICK notice brings the new texts.
    if (!openid) return;
    RemarkSetData data;
    data.friend_id = openid;
    data.uin = uin;
    data.remark_desc = remarkDesc;
    data.remark_name = remarkName;
    data.group_id = groupId;
    DialogOpenParams p;
    p.name = "remark_set";
    p.data = data;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(p);
}

void GamerInDeskOther::openPermissions() {
    if (!openid) return;
    // The role is tested again at the tap, because it may have changed since the button was last
    // shown or hidden.
    if (!table::isRoomManager()) {
        logw("a member's permissions are not asked for: my uin neither created nor manages the room", TAG);
        return;
    }
    table::bus().dispatch<ET::GET_ONEUSER_PERMS_REQ>(OneUserPermsReqArgs{openid});
}

}  // namespace rarov
