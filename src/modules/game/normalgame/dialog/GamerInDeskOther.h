// Another player's card ("othergamer"): name and my private remark on the player, the statistics
// (masked in a group's room when the player asks so, for all but the group's managers), the voice
// signature, the paid expressions I can throw at the player, and the buttons to edit the remark
// and, for the room's creator and managers only, the player's room permissions.
//
// The dialog manager fills the card twice, from the cached profile and then from the reply, so a
// fill redraws everything from scratch. While it is open the card holds the expression fading and
// the remark notice; it drops them when it goes, so they have no handler until the next card.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/game/normalgame/dialog/DialogBase.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"

namespace eng::ui {
class Button;
class ListView;
class Text;
}  // namespace eng::ui

namespace rarov {

// What a card shows of a profile, from a reply or a cached copy (which lacks the reply's own
// fields: can_remark, group_id, remark, remark_desc, show_stat, club_manager_uins, diamond_amount).
struct CardProfile {
    struct Expression {
        int id = 0;
        std::int64_t price = 0;
    };
    std::optional<std::string> nick, portrait, voice_url, remark, remark_desc;
    std::optional<int> sex, user_play_times, can_remark, show_stat;
    std::optional<double> ruchi_ratio, ruchi_win_ratio, tanpai_ratio;
    std::optional<std::int64_t> group_id, gold, diamond_amount;
    std::vector<Expression> expressions;
    std::vector<std::int64_t> club_manager_uins;

    static CardProfile of(const cache::OtherProfile& cached);
    static CardProfile of(const google::protobuf::Message& reply);
};

class GamerInDeskOther : public DialogBase, public PlayerCardDialog {
public:
    static constexpr const char* TAG = "GamerInDeskOther";
    // Names and remarks are cut to this many wide characters.
    static constexpr int kNameUnits = 7;
    static constexpr float kSexGap = 5;
    // Below the head holder: the description's title and its text.
    static constexpr float kTipsTitleDrop = 170;
    static constexpr float kTipsTextDrop = 160;
    static constexpr eng::Size kPhizItem{114, 110};
    static constexpr std::uint8_t kDimOpacity = 51;
    static constexpr std::uint8_t kFadedOpacity = 125;
    static constexpr float kVoiceFrameSeconds = 0.4f;

    // ---- PlayerCardDialog ----
    void updateWithData(std::int64_t uin, const cache::OtherProfile& cached,
                        const std::optional<std::string>& openid) override;
    void updateWithData(std::int64_t uin, const google::protobuf::Message& profile,
                        const std::optional<std::string>& openid) override;
    void setInfoOpacity() override;
    virtual void resumeInfoOpacity();

    // Redraws the name block, with a remark from the host when given.
    void updateNickAndRemarkName(const std::optional<RemarkNickArgs>& remark = std::nullopt);
    void setTipsVisible(bool shown);
    bool checkIsAdmin(const std::vector<std::int64_t>& uins) const;
    void isMaskPlayerInfo(bool hidden, bool manager);
    virtual void checkIsSelf();
    void voiceHandle();
    virtual void setInteractPhiz();
    virtual void clickInteractPhiz(int id);
    virtual void diferentHandler();
    // The room's managers changed: the manager button follows, then the remark button.
    void refreshUI();
    void setRemarkName();
    void openPermissions();
    void remove() override;

    std::optional<std::int64_t> shownUin() const { return uin; }
    // The voice clip's length shown, in seconds; nothing while the button is dim.
    std::optional<int> voiceSeconds() const { return _voiceSeconds; }

protected:
    explicit GamerInDeskOther(const DialogOpenParams& params);
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    virtual void initLocalUITxt();
    virtual void fill(std::int64_t uin, const CardProfile& profile, const std::string& openid);
    void initMatchEvent();
    void removeMatchEvent();
    // The head picture, when the portrait changed, and the voice clip fetched ahead.
    void showHeadAndFetchVoice(const CardProfile& profile);
    void playVoice(const std::string& file);

    std::optional<std::int64_t> uin;
    std::optional<std::string> openid;
    CardProfile profile;
    std::string remarkName, remarkDesc, nick;
    std::optional<int> canRemark;
    std::optional<std::int64_t> groupId;
    std::optional<std::string> shownPortrait;
    bool _headShown = false;
    std::optional<int> _voiceSeconds;
    bool _eventsHeld = false;

    std::shared_ptr<eng::ui::Text> lbl_nick, lbl_beizhu, lbl_tips1, lbl_tips2;
    std::shared_ptr<eng::ui::Text> lbl_total_num, lbl_in_num, lbl_win_num, lbl_max_win_num, label_time;
    std::shared_ptr<eng::ui::Widget> img_sex, img_head_bg, panel_info;
    std::shared_ptr<eng::ui::Button> btn_voice, btn_add_friend, btn_beizhu, btn_friendadmin;
    std::shared_ptr<eng::ui::ListView> phiz_listview;
};

}  // namespace rarov
