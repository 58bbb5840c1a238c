/*
 * Maps resource keys to file paths and resolves them by table style or by filling in a pattern.
 * The constructor loads the fixed tables into _paths, generates the numbered and styled families
 * by rule, and puts the sounds into _music; a key listed twice makes it throw. After that the maps
 * are only read. Lookups build on get(): getPattern() fills the placeholders of the path it
 * returns, and getStyled() tries a style's variant before the plain picture. Just the styled
 * lookup asks whether a file exists, so the other results are names, not proof of a file.
 */
#include "res/GameRes.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace rarov {

namespace {

using Entry = std::pair<const char*, const char*>;

// Exported UI layouts.
constexpr Entry kLayouts[] = {
    {"gameViewJson", "ui/UIMain/playGame_1.ExportJson"},
    {"gameUserJson", "ui/UIMain/rarov_user.ExportJson"},
    {"jsonGameOperate", "ui/UIMain/game_operate.ExportJson"},
    {"jsonOtherOperate", "ui/UIMain/other_operate.ExportJson"},
    {"jsonGamePrompt", "ui/UIMain/dialog_game_prompt.ExportJson"},
    {"jsonVoiceRecord", "ui/UIMain/voice_record.ExportJson"},
    {"gameChatJson", "ui/UIMain/chat_in_desk.ExportJson"},
    {"jsonFaceInDesk", "ui/UIMain/face_in_desk.ExportJson"},
    {"jsonRecordInDesk", "ui/UIMain/record_in_desk.ExportJson"},
    {"jsonInsuranceDetail", "ui/UIMain/insurance_detail.ExportJson"},
    {"jsonProfitInDesk", "ui/UIMain/profit_in_desk.ExportJson"},
    {"jsonProfitInDeskSNG", "ui/UIMain/profit_in_desk_sng.ExportJson"},
    {"jsonSupplyInDesk", "ui/UIMain/new_supply_in_desk.ExportJson"},
    {"jsonCustomerService", "ui/UIMain/contact_customer_service.ExportJson"},
    {"jsonGamerInDeskOther", "ui/UIMain/gamer_desk_other.ExportJson"},
    {"jsonGamerInDeskMy", "ui/UIMain/gamer_desk_my.ExportJson"},
    {"jsonVokAdmin", "ui/UIMain/dialog_admin_one.ExportJson"},
    {"jsonSetting", "ui/UIMain/setting_in_desk.ExportJson"},
    {"jsonSimpleTipsDialog", "ui/UIMain/dialog_simple_tips.ExportJson"},
    {"jsonStraddle", "ui/UIMain/dialog_straddle.ExportJson"},
    {"jsonRemarknameSet", "ui/UIMain/remarkname_modify.ExportJson"},
    {"jsonLoading", "ui/UIMain/loading.ExportJson"},
    {"broadcastJson", "ui/UIMain/broadcast.ExportJson"},
    {"hotupdateJson", "ui/UIMain/hotupdate.ExportJson"},
    {"HandRanksJson", "ui/UIMain/hand_ranks.ExportJson"},
    {"sng_reward_gameinfo_Json", "ui/UIMain/sng_game_baseinfo.ExportJson"},
    // Our own layouts, named after their dialogs.
    {"HouseHolder_MainJson", "ui/UIMain/householder_main.ExportJson"},
    {"HouseHolder_SetJson", "ui/UIMain/householder_set.ExportJson"},
    {"risk_RulesJson", "ui/UIMain/risk_rules.ExportJson"},
    {"risk_MultipleSureJson", "ui/UIMain/risk_multiple_sure.ExportJson"},
    {"risk_New_BuyInsuranceJson", "ui/UIMain/risk_new_buy_insurance.ExportJson"},
    {"risk_New_MainJson", "ui/UIMain/risk_new_main.ExportJson"},
    {"risk_New_MultipleCardJson", "ui/UIMain/risk_new_multiple_card.ExportJson"},
    {"risk_TipsJson", "ui/UIMain/risk_tips.ExportJson"},
    {"jsonDialogPurchaseMTT", "ui/UIMain/dialog_purchase_mtt.ExportJson"},
    {"jsonProfitInDeskMTT", "ui/UIMain/profit_in_desk_mtt.ExportJson"},
    {"mtt_reward_ruleinfo_Json", "ui/UIMain/mtt_reward_ruleinfo.ExportJson"},
    {"sngSettleJson", "ui/UIMain/sng_settle.ExportJson"},
};

// Fonts, the start and global layer, heads, rings, card turn frames and the table.
constexpr Entry kCommon[] = {
    {"ttfPath", "ui/fnt/tahoma.ttf"},
    {"font1", "ui/fnt/tahoma.ttf"},
    {"font2", "Arial"},
    {"game_win_font", "game/win_word_number.png"},
    {"label_ttf", "fonts/DejaVuSans-Bold.ttf"},
    {"configFile", "config.json"},
    {"toast_bg", "ui/global/global_toast.png"},
    {"loadingPng", "ui/global/loading/loading-%02d.png"},
    {"default_man_icon", "ui/global/global_default_icon.png"},
    {"default_girl_icon", "ui/global/global_default_icon.png"},
    {"user_default0", "ui/global/default_icon.png"},
    {"user_default1", "ui/global/default_icon.png"},
    {"mask_png", "game/game_mask_a.png"},
    {"res001", "ui/playgame/game_user_timer.png"},
    {"res001_1", "ui/playgame/game_user_timer_1.png"},
    {"res001_2", "ui/playgame/game_my_timer.png"},
    {"res001_3", "ui/playgame/game_my_timer_1.png"},
    {"res002", "animations/fanpai01.png"},
    {"res003", "animations/fanpai02.png"},
    {"res004", "animations/fanpai03.png"},
    {"res005", "animations/fanpai04.png"},
    {"res006", "animations/fanpai05.png"},
    {"res007", "animations/fanpai06.png"},
    {"dealer", "ui/playgame/game_d.png"},
    {"chips_orange_img", "chip/chips_orange_img.png"},
    {"img_vok_chip_icon", "chip/vok/img_vok_chip_%d.png"},
    {"game_new_chat_plist", "ui/game_chat/new_moji.plist"},
    {"game_new_chat_png", "ui/game_chat/new_moji.png"},
};

// An exported animation needs its files together: the sheet's plist and picture and the ExportJson
// that uses them. The endings of the keys differ from set to set ("_img" or "_png", "_Json" or
// "_json"), and a key is stored exactly as spelled here, so copy it rather than derive it from a
// neighbour.
constexpr Entry kAnimations[] = {
    {"particle_delay_time_plist", "animations/delay_time/particle_texture.plist"},
    {"particle_delay_time_img", "animations/delay_time/s_snow.png"},
    {"stone_anmation_delay_time_plist", "animations/delay_time/NewAnimation0.plist"},
    {"stone_anmation_delay_time_img", "animations/delay_time/NewAnimation0.png"},
    {"stone_anmation_delay_time_Json", "animations/delay_time/NewAnimation.ExportJson"},
    {"game_anmation_qianquan_plist", "animations/qianquan/qianquan0.plist"},
    {"game_anmation_qianquan_img", "animations/qianquan/qianquan0.png"},
    {"game_anmation_qianquan_Json", "animations/qianquan/qianquan.ExportJson"},
    {"game_anmation_win_plist", "animations/win/win0.plist"},
    {"game_anmation_win_img", "animations/win/win0.png"},
    {"game_anmation_win_Json", "animations/win/win.ExportJson"},
    {"particle_win", "animations/win/particle_win.plist"},
    {"ind_allin_plist", "animations/allin/allin0.plist"},
    {"ind_allin_img", "animations/allin/allin0.png"},
    {"ind_allin_img_json", "animations/allin/allin.ExportJson"},
    {"vip_sitdown_plist", "animations/vip_sitdown/vip_sitdown0.plist"},
    {"vip_sitdown_png", "animations/vip_sitdown/vip_sitdown0.png"},
    {"vip_ani_standup_json", "animations/vip_sitdown/vip_standup.ExportJson"},
    {"vip_ani_sitdown_bg", "animations/vip_sitdown/vip_ani_sitdown_bg.png"},
    {"vip_player_animation_head_bg", "animations/vip_sitdown/vip_player_animation_head_bg.png"},
};

// Pictures of the table, its widgets and seats. The "userstatus_" tags, "img_txt_" buttons,
// "btn_im_back" and the guide pages carry words: each language folder has its own copy.
constexpr Entry kTable[] = {
    {"fold_count_down", "ui/playgame/fold_count_down.png"},
    {"img_desk_pool_total_num", "ui/playgame/img_desk_pool_total_num.png"},
    {"game_big_blind_icon", "ui/playgame/game_big_blind_icon.png"},
    {"game_small_blind_icon", "ui/playgame/game_small_blind_icon.png"},
    {"left_card", "ui/playgame/left_card.png"},
    {"btn_bet_5", "ui/playgame/btn_bet_5.png"},
    {"btn_bet_5_sel", "ui/playgame/btn_bet_5_sel.png"},
    {"btn_bet_6", "ui/playgame/btn_bet_6.png"},
    {"btn_bet_6_sel", "ui/playgame/btn_bet_6_sel.png"},
    {"btn_bet_8", "ui/playgame/btn_bet_8.png"},
    {"btn_bet_8_sel", "ui/playgame/btn_bet_8_sel.png"},
    {"card_mask", "card/card_mask.png"},
    {"chip_bg", "chip/chip_bg.png"},
    {"img_chips_normal", "chip/img_chips_normal.png"},
    {"img_chips_small_blind", "chip/img_chips_small_blind.png"},
    {"img_chips_big_blind", "chip/img_chips_big_blind.png"},
    {"img_chips_allin_mark", "chip/img_chips_allin_mark.png"},
    {"game_focus_light", "ui/playgame/game_focus_light.png"},
    {"gamemenu_item_normal", "ui/playgame/menu/gamemenu_item_normal_%d.png"},
    {"gamemenu_item_press", "ui/playgame/menu/gamemenu_item_press_%d.png"},
    // The room owner's item: the id picks the folder and the picture.
    {"gamemenu_item_normal_house", "ui/playgame/menu/house_%d/gamemenu_item_normal_%d.png"},
    {"gamemenu_item_press_house", "ui/playgame/menu/house_%d/gamemenu_item_press_%d.png"},
    {"menu_bg", "ui/playgame/menu/menu_bg.png"},
    {"menu_line", "ui/playgame/menu/menu_line.png"},
    {"img_add_bet_bg_2", "ui/playgame/img_add_bet_bg_2.png"},
    {"img_lagan_bet1", "ui/playgame/img_lagan_bet1.png"},
    {"img_lagan_bet2", "ui/playgame/img_lagan_bet2.png"},
    {"img_lagan_bet3", "ui/playgame/img_lagan_bet3.png"},
    {"my_mask_layer", "ui/playgame/my_mask_layer.png"},
    {"img_txt_bet_add", "ui/playgame/img_txt_bet_add.png"},
    {"img_txt_bet_add_dis", "ui/playgame/img_txt_bet_add_dis.png"},
    {"img_txt_bet_follow", "ui/playgame/img_txt_bet_follow.png"},
    {"img_txt_bet_follow_dis", "ui/playgame/img_txt_bet_follow_dis.png"},
    {"img_chat_horn_time", "ui/playgame/img_chat_horn_time_%d.png"},
    {"mtt_bloom_light", "ui/playgame/mtt_bloom_light.png"},
    {"btn_im_back", "ui/playgame/btn_im_back.png"},
    {"img_allin", "ui/playgame/img_allin.png"},
    {"img_double_small_poker", "card/img_double_small_poker.png"},
    {"img_four_small_poker", "card/img_four_small_poker.png"},
    {"img_give_up_master", "ui/playgame/img_give_up_master.png"},
    {"img_show_card", "ui/playgame/img_show_card.png"},
    {"pop_win", "ui/playgame/pop_win.png"},
    {"userstatus_bet", "ui/playgame/userstatus/userstatus_bet.png"},
    {"userstatus_buried", "ui/playgame/userstatus/userstatus_buried.png"},
    {"userstatus_calltime_img1", "ui/playgame/userstatus/userstatus_calltime_img1.png"},
    {"userstatus_newblind", "ui/playgame/userstatus/userstatus_newblind.png"},
    {"userstatus_showcards1", "ui/playgame/userstatus/userstatus_showcards1.png"},
    {"userstatus_showdown", "ui/playgame/userstatus/userstatus_showdown.png"},
    {"userstatus_straddle", "ui/playgame/userstatus/userstatus_straddle.png"},
    {"img_guide_1", "ui/guide/img_guide_1.png"},
    {"img_guide_2", "ui/guide/img_guide_2.png"},
    {"img_guide_3", "ui/guide/img_guide_3.png"},
    {"hot_update_bg", "ui/hotupdate/hot_update_bg.png"},
    {"hot_update_btn_skip", "ui/hotupdate/hot_update_btn_skip.png"},
    {"hot_update_btn_update", "ui/hotupdate/hot_update_btn_update.png"},
    {"hot_update_loading_bg", "ui/hotupdate/hot_update_loading_bg.png"},
    {"hot_update_loading_content", "ui/hotupdate/hot_update_loading_content.png"},
    {"hot_update_logo", "ui/hotupdate/hot_update_logo.png"},
};

// Chat, voice and the interactive expressions.
constexpr Entry kChat[] = {
    {"game_chat1", "ui/game_chat/game_chat1.png"},
    {"game_chat1_big", "ui/game_chat/game_chat1_big.png"},
    {"game_chat2", "ui/game_chat/game_chat2.png"},
    {"game_chat2_big", "ui/game_chat/game_chat2_big.png"},
    {"img_chat_text", "ui/game_chat/img_chat_text.png"},
    {"img_voice_bg", "ui/game_chat/img_voice_bg.png"},
    {"img_play_voice", "ui/game_chat/img_play_voice_%d.png"},
    {"btn_chat_send", "ui/game_chat/btn_chat_send.png"},
    {"btn_chat_cancel", "ui/game_chat/btn_chat_cancel.png"},
    {"img_chat_voice_record_left_time", "ui/game_chat/img_chat_voice_record_left_time_%d.png"},
    {"img_chat_voice_record_right_time", "ui/game_chat/img_chat_voice_record_right_time_%d.png"},
    {"img_record_bg", "ui/game_chat/img_record_bg.png"},
    {"img_record_bg2", "ui/game_chat/img_record_bg2.png"},
    {"img_record_voice", "ui/game_chat/img_record_voice_%d.png"},
    {"interactPhizSmall", "ui/game_chat/phiz/interact_phiz_small_%s.png"},
    {"interactPhizSmallDisable", "ui/game_chat/phiz/interact_phiz_small_disable_%s.png"},
};

// Dialogs, side panels, insurance and the contest modes.
constexpr Entry kPanels[] = {
    {"btn_contact", "ui/dialog/btn_contact_%d.png"},
    {"contact_icon", "ui/dialog/contact_icon_%d.png"},
    {"btn_raise_normal", "ui/dialog/btn_raise_normal.png"},
    {"btn_raise_selected", "ui/dialog/btn_raise_selected.png"},
    {"img_game_dz_rule", "ui/dialog/img_game_dz_rule.png"},
    {"img_game_explain_card_type", "ui/dialog/img_game_explain_card_type.png"},
    {"img_game_explain_rule", "ui/dialog/img_game_explain_rule.png"},
    {"img_game_omaha_rule", "ui/dialog/img_game_omaha_rule.png"},
    {"img_gamer_diamond", "ui/dialog/img_gamer_diamond.png"},
    {"img_gamer_diamond_dis", "ui/dialog/img_gamer_diamond_dis.png"},
    {"img_play_voice2", "ui/dialog/img_play_voice2_%d.png"},
    {"img_playinfo_sex_man", "ui/dialog/img_playinfo_sex_man.png"},
    {"img_playinfo_sex_woman", "ui/dialog/img_playinfo_sex_woman.png"},
    {"btn_collectLicensing", "ui/record/btn_collect_licensing_%d.png"},
    {"img_general_collect", "ui/record/img_general_collect.png"},
    {"img_general_open", "ui/record/img_general_open.png"},
    {"img_leave", "ui/record/img_leave.png"},
    {"img_left_card", "ui/record/img_left_card_%d.png"},
    {"profit_record_collect", "ui/record/profit_record_collect.png"},
    {"profit_record_open", "ui/record/profit_record_open.png"},
    {"settle_font_lose", "ui/match/settle_font_lose.fnt"},
    {"settle_font_win", "ui/match/settle_font_win.fnt"},
    {"settle_st_lose", "ui/match/settle_st_lose.png"},
    {"settle_nd_lose", "ui/match/settle_nd_lose.png"},
    {"settle_rd_lose", "ui/match/settle_rd_lose.png"},
    {"settle_th_lose", "ui/match/settle_th_lose.png"},
    {"settle_nd_win", "ui/match/settle_nd_win.png"},
    {"settle_rd_win", "ui/match/settle_rd_win.png"},
    {"settle_th_win", "ui/match/settle_th_win.png"},
    {"sng_btn_cancel_autoplay", "ui/match/sng_btn_cancel_autoplay.png"},
    {"sng_img_autoaply_mark", "ui/match/sng_img_autoaply_mark.png"},
    {"sng_settle_img_lose", "ui/match/sng_settle_img_lose.png"},
    {"sng_settle_lose", "ui/match/sng_settle_lose.png"},
    {"sng_settle_win", "ui/match/sng_settle_win.png"},
    {"sng_user_rank", "ui/match/sng_user_rank_%d.png"},
    {"sng_user_rank_reward", "ui/match/sng_user_rank_reward_%d.png"},
};

// Pictures that the table-style registry restyles; each gets "_need_changestyle" variants for
// the styles after the default one.
constexpr Entry kStyled[] = {
    {"game_bg_portrait", "ui/playgame/game_bg_portrait.png"},
    {"game_player_bg", "ui/playgame/game_player_bg.png"},
    {"global_bg_title", "ui/global/global_bg_title.png"},
    {"global_btn_cancel", "ui/global/global_btn_cancel.png"},
    {"global_btn_nor", "ui/global/global_btn_nor.png"},
    {"global_dialog_bg", "ui/global/global_dialog_bg.png"},
    {"global_dialog_content_bg", "ui/global/global_dialog_content_bg.png"},
    {"HouseAdmin_imgBtnNarrow", "ui/householder/HouseAdmin_imgBtnNarrow.png"},
    {"HouseAdmin_imgHead", "ui/householder/HouseAdmin_imgHead.png"},
    {"HouseAdmin_imgSitdown", "ui/householder/HouseAdmin_imgSitdown.png"},
    {"HouseAdmin_imgStopIn", "ui/householder/HouseAdmin_imgStopIn.png"},
    {"HouseAdmin_imgStopVoice", "ui/householder/HouseAdmin_imgStopVoice.png"},
    {"img_begingame", "ui/playgame/img_begingame.png"},
    {"img_bg", "ui/global/img_bg.png"},
    {"img_checkbox_checked", "ui/common/img_checkbox_checked.png"},
    {"img_checkbox_nor", "ui/common/img_checkbox_nor.png"},
    {"img_game_prompt_bg", "ui/playgame/img_game_prompt_bg.png"},
    {"img_global_bg", "ui/global/img_global_bg.png"},
    {"img_headkuang", "ui/playgame/img_headkuang.png"},
    {"img_line", "ui/common/img_line.png"},
    {"img_line_v", "ui/common/img_line_v.png"},
    {"img_list_bg", "ui/common/img_list_bg.png"},
    {"img_me_flag", "ui/playgame/img_me_flag.png"},
    {"img_narow", "ui/risk/img_narow.png"},
    {"img_no_adminer", "ui/householder/img_no_adminer.png"},
    {"img_risk_checkbox_bg", "ui/risk/img_risk_checkbox_bg.png"},
    {"img_risk_checkbox_selected", "ui/risk/img_risk_checkbox_selected.png"},
    {"img_slider_bg", "ui/dialog/img_slider_bg.png"},
    {"img_sliderback", "ui/dialog/img_sliderback.png"},
    {"img_stopin", "ui/householder/img_stopin.png"},
    {"img_stopsitdown", "ui/householder/img_stopsitdown.png"},
    {"img_stopvoice", "ui/householder/img_stopvoice.png"},
    {"invite_friend_btn", "ui/playgame/invite_friend_btn.png"},
    {"playgame_sitdown_seat", "ui/playgame/playgame_sitdown_seat.png"},
    {"playgame_sitempty_seat", "ui/playgame/playgame_sitempty_seat.png"},
    {"profitInfoBg", "ui/record/profitInfoBg.png"},
    {"profitInfoImg_left", "ui/record/profitInfoImg_left.png"},
    {"risk_newdangercardbg", "ui/risk/risk_newdangercardbg.png"},
    {"tab_bottom_line", "ui/common/tab_bottom_line.png"},
    {"userstatus_occupy_leave_other", "ui/playgame/userstatus/userstatus_occupy_leave_other.png"},
};
// The upper bound of both style loops in the constructor. A style beyond it gets no keys, and
// getStyled() then answers with the plain picture.
constexpr int kLastTableStyle = GAME_TABLE_STYLE::PURPLE;

// These go into _music, apart from the pictures, so get() does not find them and a sound may share
// its key with a picture. The keys are what callers pass to getMusic(); a changed spelling here
// has to be changed there as well.
constexpr Entry kMusic[] = {
    {"BET", "sound/bet.mp3"},
    {"CHECK", "sound/check.mp3"},
    {"BTN", "sound/btn_click.mp3"},
    {"FAPAI", "sound/fapai.mp3"},
    {"FAPAI3", "sound/fapai3.mp3"},
    {"CHIP_FLY", "sound/movechips.mp3"},
    {"FOLP", "sound/fold.mp3"},
    {"NOTICE", "sound/notice.mp3"},
    {"USER_ENTER", "sound/user_enter.mp3"},
    {"G_ALARM", "sound/g_alarm.mp3"},
    {"ALLIN", "sound/allin.mp3"},
    {"ADD_CHIPS", "sound/addchips.mp3"},
    {"CHIP_TO_PLAYRE", "sound/chiptoplayers.mp3"},
    {"CHIP_TO_POOL", "sound/chiptopool.mp3"},
    {"phiz_vok_daoshui", "sound/vok_daoshui.mp3"},
    {"phiz_vok_diaoyu", "sound/vok_diaoyu.mp3"},
    {"phiz_vok_ganbei", "sound/vok_ganbei.mp3"},
    {"phiz_vok_touji", "sound/vok_touji.mp3"},
    {"phiz_vok_xihongshi", "sound/vok_xihongshi.mp3"},
    {"phiz_vok_dianzan", "sound/vok_dianzan.mp3"},
    {"phiz_vok_meigui", "sound/vok_meigui.mp3"},
    {"phiz_vok_qinwen", "sound/vok_qinwen.mp3"},
    {"phiz_vok_xiaotou", "sound/vok_xiaotou.mp3"},
    {"phiz_vok_zhadan", "sound/vok_zhadan.mp3"},
    {"CHIP", "sound/chip.mp3"},
    {"GAME_WIN", "sound/game_win.mp3"},
    {"OUT", "sound/out.mp3"},
    {"TASK_FINISH", "sound/task_finish.mp3"},
    {"LOB_BG", "sound/lob_bg.mp3"},
};

// The names of the ten interactive expressions, in id order (the same list as the text tables'
// `phizStrings`).
constexpr std::array<const char*, 10> kPhizNames = {"xihongshi", "zhuaji", "bingtong", "niubei",  "dayu",
                                                    "dianzan",   "meigui", "qinwen",   "xiaotou", "zhadan"};

// Called only while the constructor runs, so a repeated key stops the construction of GameRes at
// once instead of showing up later as a wrong picture. That covers clashes between a listed key
// and a generated one too. emplace gets key as an lvalue, which leaves it intact for the message.
void add(StringMap<std::string>& table, std::string key, std::string path) {
    // Two paths for one key is a slip in the tables above, not something to settle at run time.
    if (!table.emplace(key, path).second) throw std::logic_error("GameRes: key listed twice: " + key);
}

// Taking the array by reference lets the compiler deduce its length N, so a table can grow without
// a count to keep in step.
template <std::size_t N>
void addAll(StringMap<std::string>& table, const Entry (&entries)[N]) {
    for (const auto& [key, path] : entries) add(table, key, path);
}

// "dir/name.png" -> "dir/name" + suffix + ".png".
std::string withSuffix(std::string_view path, std::string_view suffix) {
    // The last dot is the one that counts: "ui/common/img_line.png" with "_2" becomes
    // "ui/common/img_line_2.png".
    const auto dot = path.rfind('.');
    // Without a dot, rfind gives npos and substr takes the whole path, so the suffix simply ends
    // the name.
    std::string out(path.substr(0, dot));
    out += suffix;
    if (dot != std::string_view::npos) out += path.substr(dot);
    return out;
}

// 7 becomes "07" and 12 stays "12". Meant for the positive numbers the constructor passes; a minus
// sign would end up behind the zero.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Path patterns take only whole numbers ("%d", "%0Nd") and names ("%s"); see getPattern.
std::string fillPathPattern(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    // Arguments are used strictly in order, one for each placeholder, whatever its kind. Arguments
    // left over at the end are ignored.
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Ordinary characters are copied, and so is a percent sign that ends the pattern, as
        // nothing follows it to read.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        // j looks ahead while i stays on the percent sign, so an unknown sequence can still be
        // copied from its start.
        std::size_t j = i + 1;
        int width = 0;
        // A width is a zero and one digit from 1 to 9. In "loading-%02d.png" the width becomes 2
        // and j moves on to the d. "%2d" has no leading zero, is not a known form and stays in the
        // path as it is.
        if (pattern[j] == '0' && j + 1 < pattern.size() && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') {
            width = pattern[j + 1] - '0';
            j += 2;
        }
        if (j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 's')) {
            // With the arguments used up, the placeholder vanishes from the path:
            // "btn_contact_%d.png" without a number becomes "btn_contact_.png".
            if (next != args.end()) {
                std::string field = pattern[j] == 's' ? next->toText() : next->toWhole();
                // The sign is kept out of the count so that the zeros go behind it: -5 under
                // "%02d" becomes "-05", not "0-5".
                const bool negative = !field.empty() && field.front() == '-';
                const std::size_t digits = field.size() - (negative ? 1 : 0);
                // Padding is for numbers only; a name under "%s" goes in as it is. For "%02d" and
                // 7, one digit is short of two, so one zero is inserted and the picture is
                // "loading-07.png". A longer number such as 123 is not cut.
                if (pattern[j] == 'd' && digits < static_cast<std::size_t>(width))
                    field.insert(negative ? 1 : 0, width - digits, '0');
                out += field;
                ++next;
            }
            // The loop's own ++i then steps over the letter, so copying goes on right behind the
            // placeholder.
            i = j;
        } else if (pattern[j] == '%') {
            // A doubled percent sign stands for a single one.
            out += '%';
            i = j;
        } else {
            // i has not moved, so the characters after the sign follow as ordinary text and "%x"
            // comes out unchanged.
            out += '%';
        }
    }
    return out;
}

}  // namespace

GameRes::GameRes() {
    // The order of these calls does not matter: every key may occur only once over all the tables
    // together, so none can override another.
    addAll(_paths, kLayouts);
    addAll(_paths, kCommon);
    addAll(_paths, kAnimations);
    addAll(_paths, kTable);
    addAll(_paths, kChat);
    addAll(_paths, kPanels);

    for (const auto& [key, path] : kStyled) {
        add(_paths, key, path);
        // The way back from a plain picture to its key, for getStyledKeyOf(). Only the default
        // style's path is entered. This emplace is not checked as add() is: if two keys named the
        // same picture, the first would be kept.
        _styledByPicture.emplace(path, key);
        // The default style is the plain entry just added, so variants begin one after it. For
        // "img_line" and style 2 the key is "img_line_2_need_changestyle" and the path
        // "ui/common/img_line_2.png". The entry is made whether or not that picture exists;
        // getStyled() checks that when asked.
        for (int style = kDefaultTableStyle + 1; style <= kLastTableStyle; ++style)
            add(_paths, styleVariantKey(key, style), withSuffix(path, "_" + std::to_string(style)));
    }
    // The empty-seat button and the settings previews have one whole key per style; style 0 is
    // the plain seat picture.
    for (int style = kDefaultTableStyle; style <= kLastTableStyle; ++style) {
        const std::string n = std::to_string(style);
        // These paths equal the ones of the styled "playgame_sitdown_seat" variants, but the keys
        // differ, so add() accepts both. A caller that asks get() for "playgame_sitdown_seat_1"
        // receives that path without the file check and fallback of getStyled().
        add(_paths, "playgame_sitdown_seat_" + n,
            style == kDefaultTableStyle ? "ui/playgame/playgame_sitdown_seat.png"
                                        : "ui/playgame/playgame_sitdown_seat_" + n + ".png");
        add(_paths, "game_set_table_" + n, "ui/dialog/game_set_table_" + n + ".png");
    }

    // Card faces: suit letter, two-digit rank, then the card styles that have pictures.
    for (const char* suit : {"r", "h", "m", "f"}) {
        // Four suits of 13 ranks, each with a plain face and two styled ones, make 156 keys. Suit
        // "r" and rank 1 give "poker_r01", "poker_r01_1" and "poker_r01_2", and each picture is
        // named after its key.
        for (int rank = 1; rank <= 13; ++rank) {
            const std::string name = std::string("poker_") + suit + twoDigits(rank);
            add(_paths, name, "card/" + name + ".png");
            // A style outside this list has no key at all, so get() returns nothing for it and the
            // caller has to use the plain name.
            for (int style : {1, 2}) {
                const std::string styled = name + "_" + std::to_string(style);
                add(_paths, styled, "card/" + styled + ".png");
            }
        }
    }

    // Key and file share one name here, from "img_wifi_signals_1" to "img_wifi_signals_4". There
    // is no entry for 0.
    for (int n = 1; n <= 4; ++n) {
        const std::string key = "img_wifi_signals_" + std::to_string(n);
        add(_paths, key, "ui/playgame/" + key + ".png");
    }
    for (int n = 1; n <= 5; ++n)
        add(_paths, "userstatus_img" + std::to_string(n),
            "ui/playgame/userstatus/userstatus_img" + std::to_string(n) + ".png");
    // Chat action animations, one folder each.
    for (int n = 8; n <= 12; ++n) {
        // The name is folder and file stem at once. For 8 the layout is
        // "animations/expression/smiley8/smiley8.ExportJson", while the sheet is "smiley80.plist"
        // with "smiley80.png": the last 0 is added to the stem and is not part of the number.
        const std::string name = "smiley" + std::to_string(n);
        const std::string dir = "animations/expression/" + name + "/";
        add(_paths, "expression_" + name + "_Json", dir + name + ".ExportJson");
        add(_paths, "expression_" + name + "_plist", dir + name + "0.plist");
        add(_paths, "expression_" + name + "_png", dir + name + "0.png");
    }
    // The flying pictures of the interactive expressions (001 to 010, and the second tomato half).
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22}) {
        // The literal 0 and twoDigits() make three digits together: 1 gives "interactPhizReady001"
        // and 22 gives "interactPhizReady022".
        const std::string key = "interactPhizReady0" + twoDigits(n);
        add(_paths, key, "ui/game_chat/phiz/" + key + ".png");
    }
    // Folder, file and key all come from the name: "dayu" is "chat_animation_dayu" at
    // "animations/phiz/dayu/dayu.ExportJson". A changed name in the list therefore needs the
    // folder and file changed with it.
    for (const char* name : kPhizNames)
        add(_paths, std::string("chat_animation_") + name,
            std::string("animations/phiz/") + name + "/" + name + ".ExportJson");

    addAll(_music, kMusic);
}

std::optional<std::string> GameRes::get(std::string_view key) const {
    // The stored text comes back as it is: for a pattern key such as "loadingPng" that is the path
    // with "%02d" still in it, so those keys belong with getPattern(). An unknown key gives
    // nothing and is not logged.
    auto it = _paths.find(key);
    if (it == _paths.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> GameRes::getStyledKeyOf(std::string_view picture) const {
    // The path has to match the table's spelling exactly. "ui/common/img_line.png" gives
    // "img_line"; the variant "ui/common/img_line_2.png" gives nothing, nor does a picture from
    // outside the styled table. The key found can go straight into getStyled().
    auto it = _styledByPicture.find(picture);
    if (it == _styledByPicture.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> GameRes::getMusic(std::string_view key) const {
    // Looks only among the sounds; a key of _paths is not found here.
    auto it = _music.find(key);
    if (it == _music.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> GameRes::getPattern(std::string_view key, std::initializer_list<FormatArg> args) const {
    // Lets callers write the arguments in braces. The span only points at the list's elements,
    // which live until the call is over, and the other overload keeps nothing of them.
    return getPattern(key, std::span<const FormatArg>(args.begin(), args.size()));
}

std::optional<std::string> GameRes::getPattern(std::string_view key, std::span<const FormatArg> args) const {
    // An unknown key and a badly filled pattern differ: the first gives nothing, while too few
    // arguments still give a path, with the placeholder left out. A path without placeholders
    // passes through unchanged.
    auto pattern = get(key);
    if (!pattern) return std::nullopt;
    return fillPathPattern(*pattern, args);
}

std::string GameRes::styleVariantKey(std::string_view key, int style) {
    // The constructor registers variants and getStyled() looks them up through this one function,
    // so both sides change together. For "img_bg" and 3 it gives "img_bg_3_need_changestyle".
    return std::string(key) + "_" + std::to_string(style) + "_need_changestyle";
}

std::optional<std::string> GameRes::getStyled(std::string_view key, int style) const {
    // Uses the director's file lookup. The overload below takes the FileUtils from its caller and
    // needs no director.
    return getStyled(key, style, *eng::Director::getInstance()->getFileUtils());
}

std::optional<std::string> GameRes::getStyled(std::string_view key, int style, const eng::FileUtils& files) const {
    auto plain = get(key);
    // An unknown key gives nothing in any style, and the default style returns at once without a
    // look at the files.
    if (!plain || style == kDefaultTableStyle) return plain;
    // Only keys of the styled table have variants, and only up to kLastTableStyle. For another
    // key, or a style such as 9, variant is empty and the plain path is returned.
    auto variant = get(styleVariantKey(key, style));
    // The constructor registers variants by rule, so a key does not mean that the picture was
    // supplied. For "img_line" in style 2, "ui/common/img_line_2.png" is returned if it exists and
    // "ui/common/img_line.png" otherwise. The plain path is not checked in the same way.
    if (variant && files.isFileExist(*variant)) return variant;
    return plain;
}

}  // namespace rarov
