/*
 * Checks the game's resource tables: GameRes maps keys to picture, layout and sound paths,
 * GameColor maps them to colours, and GameTxt loads the texts of one language from JSON. Many
 * tests cross-check the tables, for example that the keys callers build from numbers exist, that
 * both languages have the same entries, and that listed art is in the build's resource folder.
 * Tests of lookup order and fallback write their own small trees with ScratchDir and use a
 * separate FileUtils. The last tests cover formatText, which fills the %s and %d markers of texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/GameConstants.h"
#include "eng/FileUtils.h"
#include "framework/TextFormat.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"

using namespace rarov;
namespace fs = std::filesystem;

namespace {

// A temporary folder that is created with the object and removed with it. Tests use it to decide
// exactly which resource files exist.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        // The random numbers keep test processes that run at the same time out of each other's
        // folder.
        _path = fs::temp_directory_path() / ("rarov-res-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(_path);
    }
    ~ScratchDir() {
        // With an error code remove_all doesn't throw. An exception leaving a destructor would end
        // the whole test run.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& path() const { return _path; }
    // The default content suits tests that only ask whether a file exists. The path must be
    // relative, since joining an absolute one would discard the scratch folder.
    void write(const std::string& relative, const std::string& content = "x") const {
        fs::path file = _path / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    fs::path _path;
};

bool endsWith(const std::string& text, std::string_view end) {
    // The length is checked first because size() is unsigned: for a text shorter than the ending
    // the subtraction would wrap to a huge position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits at any run of white space and gives no empty words, so a trailing space in the text does
// no harm.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The build's copy of res/, where the art is rasterised and the text tables are copied.
eng::FileUtils& builtResources() {
    // One object serves all tests of the process, and its root is set on first use. Its search
    // paths must not be changed, as later tests would see them; tests that need others make their
    // own FileUtils.
    static eng::FileUtils files;
    static bool ready = false;
    if (!ready) {
        files.setDefaultResourceRoot(RAROV_TEST_RES_DIR);
        ready = true;
    }
    return files;
}

// ---- GameRes -----------------------------------------------------------------------------------

TEST(ResourceTablesTest, GameResHoldsThePathsTheGameDepends) {
    const GameRes res;
    struct Case {
        const char* key;
        const char* path;
    };
    // get returns a path as the table holds it, so patterns such as loading-%02d.png come back
    // unfilled. Several keys may share one file, as default_man_icon and default_girl_icon do.
    const Case cases[] = {
        {"gameViewJson", "ui/UIMain/playGame_1.ExportJson"},
        {"gameUserJson", "ui/UIMain/rarov_user.ExportJson"},
        {"sng_reward_gameinfo_Json", "ui/UIMain/sng_game_baseinfo.ExportJson"},
        {"jsonSetting", "ui/UIMain/setting_in_desk.ExportJson"},
        {"ttfPath", "ui/fnt/tahoma.ttf"},
        {"font1", "ui/fnt/tahoma.ttf"},
        {"font2", "Arial"},
        {"game_win_font", "game/win_word_number.png"},
        {"configFile", "config.json"},
        {"loadingPng", "ui/global/loading/loading-%02d.png"},
        {"img_vok_chip_icon", "chip/vok/img_vok_chip_%d.png"},
        {"default_man_icon", "ui/global/global_default_icon.png"},
        {"default_girl_icon", "ui/global/global_default_icon.png"},
        {"user_default0", "ui/global/default_icon.png"},
        {"user_default1", "ui/global/default_icon.png"},
        {"mask_png", "game/game_mask_a.png"},
        {"res001_2", "ui/playgame/game_my_timer.png"},
        {"res001_3", "ui/playgame/game_my_timer_1.png"},
        {"res002", "animations/fanpai01.png"},
        {"res007", "animations/fanpai06.png"},
        {"dealer", "ui/playgame/game_d.png"},
        {"game_bg_portrait", "ui/playgame/game_bg_portrait.png"},
        {"chips_orange_img", "chip/chips_orange_img.png"},
        {"game_new_chat_plist", "ui/game_chat/new_moji.plist"},
        {"stone_anmation_delay_time_Json", "animations/delay_time/NewAnimation.ExportJson"},
        {"game_anmation_qianquan_img", "animations/qianquan/qianquan0.png"},
        {"toast_bg", "ui/global/global_toast.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(res.get(c.key), c.path) << c.key;

    // These must be absent and not read as an empty path. Among them are near misses of the card
    // rule: rank 14, a suit x that doesn't exist, and a variant _3 where the variants end at _2.
    for (const char* key : {"no_such_key", "", "all_music", "poker_r14", "poker_x01", "poker_r01_3", "res008"})
        EXPECT_EQ(res.get(key), std::nullopt) << key;
}

TEST(ResourceTablesTest, GameResHasEveryKeyThePartsNameWithoutAPath) {
    const GameRes res;
    // One text split at its spaces. Adjacent literals are joined without a separator, so each line
    // but the last has to end in a space; otherwise its last key would fuse with the next line's
    // first and the fused key would not be found.
    const std::string listed =
        "expression_smiley8_Json expression_smiley8_plist expression_smiley8_png expression_smiley10_Json "
        "expression_smiley12_png fold_count_down hot_update_bg hot_update_btn_skip hot_update_btn_update "
        "hot_update_loading_bg hot_update_loading_content hot_update_logo img_desk_pool_total_num img_guide_1 "
        "img_guide_2 img_guide_3 game_big_blind_icon game_small_blind_icon left_card btn_bet_5 btn_bet_5_sel "
        "btn_bet_6 btn_bet_6_sel btn_bet_8 btn_bet_8_sel card_mask chip_bg game_focus_light gamemenu_item_normal "
        "gamemenu_item_normal_house gamemenu_item_press gamemenu_item_press_house img_add_bet_bg_2 "
        "img_chat_horn_time img_chat_text img_chips_big_blind img_chips_normal img_chips_small_blind "
        "img_game_prompt_bg img_lagan_bet1 img_lagan_bet2 img_lagan_bet3 img_txt_bet_add img_txt_bet_add_dis "
        "img_txt_bet_follow img_txt_bet_follow_dis img_wifi_signals_1 img_wifi_signals_2 img_wifi_signals_3 "
        "img_wifi_signals_4 interactPhizSmall invite_friend_btn label_ttf menu_bg menu_line mtt_bloom_light "
        "my_mask_layer playgame_sitdown_seat playgame_sitempty_seat btn_im_back game_anmation_win_img "
        "game_anmation_win_Json game_anmation_win_plist game_chat1 game_chat1_big game_chat2 game_chat2_big "
        "img_allin img_chips_allin_mark img_double_small_poker img_give_up_master img_play_voice img_show_card "
        "img_voice_bg ind_allin_img ind_allin_img_json ind_allin_plist particle_win pop_win sng_img_autoaply_mark "
        "sng_user_rank sng_user_rank_reward userstatus_bet userstatus_buried userstatus_calltime_img1 "
        "userstatus_img1 userstatus_img2 userstatus_img3 userstatus_img4 userstatus_img5 userstatus_newblind "
        "userstatus_showcards1 userstatus_showdown userstatus_straddle vip_ani_sitdown_bg vip_ani_standup_json "
        "vip_player_animation_head_bg vip_sitdown_plist vip_sitdown_png btn_contact btn_raise_normal "
        "btn_raise_selected contact_icon HouseHolder_MainJson HouseHolder_SetJson img_game_dz_rule "
        "img_game_explain_card_type img_game_explain_rule img_game_omaha_rule img_gamer_diamond "
        "img_gamer_diamond_dis img_play_voice2 img_playinfo_sex_man img_playinfo_sex_woman "
        "interactPhizSmallDisable risk_RulesJson btn_chat_cancel btn_chat_send btn_collectLicensing "
        "img_chat_voice_record_left_time img_chat_voice_record_right_time img_general_collect img_general_open "
        "img_leave img_left_card img_record_bg img_record_bg2 img_record_voice interactPhizReady001 "
        "interactPhizReady005 interactPhizReady010 interactPhizReady022 profit_record_collect profit_record_open "
        "chat_animation_xihongshi chat_animation_zhuaji chat_animation_zhadan risk_MultipleSureJson "
        "risk_New_BuyInsuranceJson risk_New_MainJson risk_New_MultipleCardJson risk_newdangercardbg "
        "risk_TipsJson img_four_small_poker jsonDialogPurchaseMTT jsonProfitInDeskMTT mtt_reward_ruleinfo_Json "
        "settle_font_lose settle_font_win settle_nd_lose settle_nd_win settle_rd_lose settle_rd_win "
        "settle_st_lose settle_th_lose settle_th_win sng_btn_cancel_autoplay sng_settle_img_lose "
        "sng_settle_lose sng_settle_win sngSettleJson game_player_bg global_bg_title global_btn_cancel "
        "global_btn_nor global_dialog_bg global_dialog_content_bg HouseAdmin_imgBtnNarrow HouseAdmin_imgHead "
        "HouseAdmin_imgSitdown HouseAdmin_imgStopIn HouseAdmin_imgStopVoice img_begingame img_bg "
        "img_checkbox_checked img_checkbox_nor img_global_bg img_headkuang img_line img_line_v img_list_bg "
        "img_me_flag img_narow img_no_adminer img_risk_checkbox_bg img_risk_checkbox_selected img_slider_bg "
        "img_sliderback img_stopin img_stopsitdown img_stopvoice profitInfoBg profitInfoImg_left "
        "tab_bottom_line userstatus_occupy_leave_other playgame_sitdown_seat_0 playgame_sitdown_seat_3 "
        "game_set_table_0 game_set_table_3 global_dialog_bg_1_need_changestyle "
        "global_dialog_bg_3_need_changestyle playgame_sitempty_seat_2_need_changestyle";
    for (const std::string& key : words(listed)) EXPECT_TRUE(res.get(key).has_value()) << key;
}

// A key names an exported layout or animation when it ends in "Json"/"json", a sprite sheet when
// it ends in "plist", and a picture otherwise; our art is PNG (rasterised from SVG).
TEST(ResourceTablesTest, GameResPathsHaveTheKindTheirKeyPromises) {
    const GameRes res;
    // Keys whose value is a font, a particle effect or a data file, so the rule about endings says
    // nothing of them.
    const std::set<std::string> notPictures = {
        "ttfPath", "font1", "font2", "label_ttf", "configFile", "settle_font_win", "settle_font_lose", "particle_win"};
    for (const auto& [key, path] : res.entries()) {
        if (notPictures.count(key)) continue;
        std::string_view ending = ".png";
        // Layouts are also named "json..."; "chat_animation_" keys name skeletal animation files.
        if (endsWith(key, "Json") || endsWith(key, "json") || key.rfind("json", 0) == 0 ||
            key.rfind("chat_animation_", 0) == 0)
            ending = ".ExportJson";
        // Tested last so that it overrides the choice above: a sprite sheet key counts as one even
        // if it also starts with "json" or "chat_animation_".
        if (endsWith(key, "plist")) ending = ".plist";
        EXPECT_TRUE(endsWith(path, ending)) << key << " " << path;
        // The table has to name the rasterised picture, because the SVG is only its source.
        EXPECT_EQ(path.find(".svg"), std::string::npos) << key;
        // Paths are relative to the search paths; a leading slash would make one absolute.
        EXPECT_NE(path.front(), '/') << key;
    }
}

TEST(ResourceTablesTest, CardFacesFollowTheNamingRuleAndExistInTheBuild) {
    const GameRes res;
    // Builds each name from suit, two-digit rank and variant: suit r and rank 7 give poker_r07,
    // poker_r07_1 and poker_r07_2, each at card/<key>.png.
    for (const char* suit : {"r", "h", "m", "f"}) {
        for (int rank = 1; rank <= 13; ++rank) {
            // Ranks below 10 get a leading zero, while 10 to 13 stay as they are.
            const std::string rr = (rank < 10 ? "0" : "") + std::to_string(rank);
            const std::string name = std::string("poker_") + suit + rr;
            for (const std::string& key : {name, name + "_1", name + "_2"}) {
                auto path = res.get(key);
                // An assertion, because the path is dereferenced on the next line.
                ASSERT_EQ(path, "card/" + key + ".png") << key;
                EXPECT_TRUE(builtResources().isFileExist(*path)) << *path;
            }
        }
    }
    // Nothing else poses as a card face.
    const auto faces = std::count_if(res.entries().begin(), res.entries().end(),
                                     [](const auto& entry) { return entry.first.rfind("poker_", 0) == 0; });
    // 4 suits, 13 ranks and 3 variants make 156. With each of those found above, an equal count
    // means that no other key starts with "poker_".
    EXPECT_EQ(faces, 4 * 13 * 3);
}

TEST(ResourceTablesTest, GivenArtResolvesInTheBuild) {
    const GameRes res;
    for (const char* key :
         {"res001", "res001_1", "res001_2", "res001_3", "res002", "res005", "res007", "dealer", "game_bg_portrait",
          "chips_orange_img", "mask_png", "toast_bg", "default_man_icon", "user_default1", "playgame_sitdown_seat",
          "playgame_sitempty_seat", "playgame_sitdown_seat_0"}) {
        auto path = res.get(key);
        ASSERT_TRUE(path) << key;
        EXPECT_TRUE(builtResources().isFileExist(*path)) << key << " " << *path;
    }
    // The loading animation runs from frame 1 to 11, so loading-01.png to loading-11.png have to
    // be in the build.
    for (int frame = 1; frame <= 11; ++frame) {
        auto path = res.getPattern("loadingPng", {frame});
        // The path is tested first, so a missing key fails the check instead of dereferencing an
        // empty optional.
        EXPECT_TRUE(path && builtResources().isFileExist(*path)) << frame;
    }
    for (int chip = 1; chip <= 10; ++chip) {
        auto path = res.getPattern("img_vok_chip_icon", {chip});
        EXPECT_TRUE(path && builtResources().isFileExist(*path)) << chip;
    }
}

TEST(ResourceTablesTest, PathPatternsAreFilledInOrder) {
    const GameRes res;
    struct Case {
        const char* key;
        std::vector<FormatArg> args;
        std::optional<std::string> path;
    };
    // The width 02 is a minimum: 1 becomes 01 and 123 is written in full. A number may also be
    // given as text, as "7" is. A missing argument leaves nothing in its place, a path without
    // markers ignores its arguments, and an unknown key gives no path at all.
    const Case cases[] = {
        {"loadingPng", {1}, "ui/global/loading/loading-01.png"},
        {"loadingPng", {11}, "ui/global/loading/loading-11.png"},
        {"loadingPng", {123}, "ui/global/loading/loading-123.png"},
        {"img_vok_chip_icon", {10}, "chip/vok/img_vok_chip_10.png"},
        {"img_vok_chip_icon", {"7"}, "chip/vok/img_vok_chip_7.png"},
        {"interactPhizSmall", {"meigui"}, "ui/game_chat/phiz/interact_phiz_small_meigui.png"},
        {"gamemenu_item_normal_house", {4, 4}, "ui/playgame/menu/house_4/gamemenu_item_normal_4.png"},
        {"btn_collectLicensing", {0}, "ui/record/btn_collect_licensing_0.png"},
        {"sng_user_rank", {9}, "ui/match/sng_user_rank_9.png"},
        {"img_vok_chip_icon", {}, "chip/vok/img_vok_chip_.png"},
        {"dealer", {3}, "ui/playgame/game_d.png"},
        {"no_such_key", {1}, std::nullopt},
    };
    // The arguments are passed as a span because each row keeps them in a vector.
    for (const Case& c : cases) EXPECT_EQ(res.getPattern(c.key, std::span<const FormatArg>(c.args)), c.path) << c.key;
}

TEST(ResourceTablesTest, SoundsAreANestedMap) {
    const GameRes res;
    struct Case {
        const char* key;
        std::optional<std::string> path;
    };
    // Sound keys are looked up exactly as the table spells them, so FAPAI is found and fapai is
    // not. dealer is a key of the picture table and has no sound.
    const Case cases[] = {
        {"FAPAI", "sound/fapai.mp3"},
        {"CHIP_TO_PLAYRE", "sound/chiptoplayers.mp3"},
        {"FOLP", "sound/fold.mp3"},
        {"phiz_vok_xihongshi", "sound/vok_xihongshi.mp3"},
        {"phiz_vok_zhadan", "sound/vok_zhadan.mp3"},
        {"fapai", std::nullopt},
        {"dealer", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(res.getMusic(c.key), c.path) << c.key;
    // These keys are played too, so each names a sound file of ours.
    for (const char* key : {"CHIP", "GAME_WIN", "OUT", "TASK_FINISH", "LOB_BG"}) {
        auto path = res.getMusic(key);
        ASSERT_TRUE(path) << key;
        EXPECT_TRUE(path->rfind("sound/", 0) == 0) << *path;
    }
    // The separation holds the other way too: a sound key is unknown to the plain path lookup.
    EXPECT_EQ(res.get("FAPAI"), std::nullopt);
}

TEST(ResourceTablesTest, StyledPicturesUseAVariantOnlyWhenItsFileExists) {
    const GameRes res;
    ScratchDir dir;
    // Has its own root in the scratch folder, so the one variant written below is the only styled
    // picture that exists.
    eng::FileUtils files;
    files.setDefaultResourceRoot(dir.path().string());
    // Only style 2 of the dialog background is drawn.
    auto variant = res.get(GameRes::styleVariantKey("global_dialog_bg", 2));
    // The key of the variant has to be in the table before its file can be made. A variant needs
    // both, the entry and the file.
    ASSERT_TRUE(variant);
    dir.write(*variant);
    const std::string plain = *res.get("global_dialog_bg");

    struct Case {
        const char* key;
        int style;
        std::optional<std::string> picture;
    };
    // Taken from the last table style constant, so it stays out of range if the styles are
    // renumbered.
    const int beyondLastStyle = GameConstants::GAME_TABLE_STYLE::PURPLE + 1;
    // Style 2 has an entry and a file and gets its variant; styles 1 and 3 lack the file and fall
    // back to the plain path. The plain picture has no file here either, so the fallback doesn't
    // check for one. An unknown key stays absent whatever the style.
    const Case cases[] = {
        {"global_dialog_bg", 2, *variant},
        {"global_dialog_bg", 0, plain},  // the default style never takes a variant
        {"global_dialog_bg", 1, plain},  // listed, but no file
        {"global_dialog_bg", 3, plain},
        {"global_dialog_bg", beyondLastStyle, plain},  // no such variant entry
        {"tab_bottom_line", 2, *res.get("tab_bottom_line")},
        {"dealer", 2, "ui/playgame/game_d.png"},  // not a styled picture at all
        {"no_such_key", 2, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(res.getStyled(c.key, c.style, files), c.picture) << c.key << " " << c.style;
}

TEST(ResourceTablesTest, APictureMissingFromTheLanguageFolderComesFromEnglish) {
    const GameRes res;
    ScratchDir dir;
    const std::string add = *res.get("img_txt_bet_add");
    const std::string follow = *res.get("img_txt_bet_follow");
    // The first picture exists in the English folder only, the second in both, so one lookup has
    // to fall through and the other has to stop early.
    dir.write("res/en/" + add);
    dir.write("res/en/" + follow);
    dir.write("res/id/" + follow);
    eng::FileUtils files;
    files.setDefaultResourceRoot(dir.path().string());
    // Searched in this order. The English entry lacks the closing slash on purpose of the test:
    // both spellings have to work.
    files.setSearchPaths({"res/id/", "res/en", "res/"});

    EXPECT_EQ(files.fullPathForFilename(add), (dir.path() / "res/en" / add).string());
    // The file exists in English too, but the Indonesian folder comes first in the search.
    EXPECT_EQ(files.fullPathForFilename(follow), (dir.path() / "res/id" / follow).string());
}

// ---- GameColor ---------------------------------------------------------------------------------

TEST(ResourceTablesTest, GameColorHoldsTheNamedColours) {
    const GameColor colors;
    struct Case {
        const char* key;
        eng::Color3B color;
    };
    // Different keys may hold the same colour, as lblGoldColor and lblOwnCoinColor do, so an entry
    // can't be told by its value.
    const Case cases[] = {
        {"cardBg_GreyColor", {195, 195, 195}},
        {"textChipColor", {218, 224, 223}},
        {"lblGoldColor", {255, 192, 0}},
        {"lblOwnCoinColor", {255, 192, 0}},
        {"win_color", {128, 220, 139}},
        {"lose_color", {255, 97, 97}},
        {"equl_color", {156, 156, 190}},
        {"profit_leave", {16, 16, 23}},
        {"lblGreyColor_RecordInDesk", {63, 154, 139}},
        {"lblGreyColor_RecordInDesk2", {145, 255, 237}},
        {"lblGreyColor1_RecordInDesk", {155, 155, 155}},
        {"timeColor_PromptView", {0, 28, 255}},
        {"lblRedColor_HouseHolderSet", {227, 23, 13}},
        {"phiz_diamond_txt_disable_color", {131, 162, 164}},
        {"pureBlackColor", {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(colors.get(c.key), c.color) << c.key;
    // An unknown key gives no value rather than black, which is a real entry of the table.
    EXPECT_EQ(colors.get("no_such_color"), std::nullopt);
}

TEST(ResourceTablesTest, StyledColoursTakeTheStyleEntryElseThePlainKey) {
    const GameColor colors;
    // Style colours exist only per style.
    EXPECT_EQ(colors.get("title_color"), std::nullopt);
    // Ties the styled lookup to its key rule: title_color in style 2 is the entry title_color_2.
    for (int style = 0; style <= 3; ++style) {
        const std::string s = std::to_string(style);
        EXPECT_EQ(colors.getStyled("title_color", style), colors.get("title_color_" + s)) << style;
        // Asks for a value as well, since comparing two lookups alone would also succeed if both
        // found nothing.
        EXPECT_TRUE(colors.getStyled("tab_title_color", style).has_value()) << style;
        EXPECT_TRUE(colors.getStyled("btn_cancel_color", style).has_value()) << style;
        // No variants: the same colour in every style.
        EXPECT_EQ(colors.getStyled("tab_title_not_select_color", style), eng::Color3B(102, 102, 102)) << style;
    }
    EXPECT_EQ(colors.getStyled("title_color", 2), eng::Color3B(156, 156, 190));
    // Style 4 has no entry of its own and there is no plain title_color to fall back on, so
    // nothing is returned.
    EXPECT_EQ(colors.getStyled("title_color", 4), std::nullopt);
    // pureRedColor is found under its plain key although a style is asked for.
    EXPECT_EQ(colors.getStyled("pureRedColor", 3), eng::Color3B(255, 0, 0));
}

// ---- GameTxt -----------------------------------------------------------------------------------

GameTxt loaded(std::string_view lang) {
    // The result of load is not passed on. Where the language matters the caller checks
    // getLanguage(), because a table that can't be loaded is replaced by the English one.
    GameTxt txt;
    txt.load(lang, builtResources());
    return txt;
}

TEST(ResourceTablesTest, TextTablesHoldTheQuotedTextsInBothLanguages) {
    const GameTxt en = loaded("en");
    const GameTxt id = loaded("id");
    // Without these two checks a fallback to English would show up as many wrong texts instead of
    // one clear failure.
    ASSERT_EQ(en.getLanguage(), "en");
    ASSERT_EQ(id.getLanguage(), "id");
    struct Case {
        const char* key;
        const char* english;
        const char* indonesian;
    };
    // Some Indonesian entries repeat the English text on purpose of the table, so equal columns
    // here are expected values and not rows left to translate.
    const Case cases[] = {
        {"string003", "POT: %s", "POT: %s"},
        {"game_must_spend_str", "(%s)", "(%s)"},
        {"string_exception", "Abnormal response\xEF\xBC\x81\xEF\xBC\x81", "Abnormal response\xEF\xBC\x81\xEF\xBC\x81"},
        {"string_settlement_success", "Settlement Successful", "Berhasil perhitungan"},
        {"string010", "K", "K"},
        {"string011", "M", "M"},
        {"string013", "B", "B"},
        {"string014", "T", "T"},
        {"string632", "Input content here..", "Masukkan.."},
        {"string677", "Setting stacks failed, please try again..", "Gagal setting stacks, silakan coba lagi.."},
        {"main001", "Requesting data...", "Meminta data..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(en.get(c.key), c.english) << c.key;
        EXPECT_EQ(id.get(c.key), c.indonesian) << c.key;
    }

    struct Item {
        const char* key;
        std::size_t index;
        const char* english;
        const char* indonesian;
    };
    // Indexes count from 0, so MonthFormatStr 4 is May. The wording may differ between languages
    // at the same index: string008 item 9 is "Flush Straight" in one and "Straight Flush" in the
    // other.
    const Item items[] = {
        {"string008", 0, "Fold", "Fold"},
        {"string008", 1, "High Card", "High Card"},
        {"string008", 9, "Flush Straight", "Straight Flush"},
        {"string008", 10, "Royal Flush", "Royal Flush"},
        {"TimerUnitStr", 0, "Year", "Tahun"},
        {"TimerUnitStr", 5, "Minute", "Menit"},
        {"MonthFormatStr", 4, "May", "May"},
        {"MonthFormatStr", 11, "Dec", "Dec"},
        {"string633", 0, "/g", "/g"},
        {"string633", 8, "/shit", "/shit"},
        {"string633", 29, "/bye", "/bye"},
        {"string634", 3, "/feck", "/feck"},
        {"string634", 9, "/ha", "/ha"},
        {"phizStrings", 0, "xihongshi", "xihongshi"},
        {"phizStrings", 9, "zhadan", "zhadan"},
        {"string_chat_action_name", 4, "smiley12", "smiley12"},
    };
    for (const Item& i : items) {
        EXPECT_EQ(en.getListItem(i.key, i.index), i.english) << i.key << "[" << i.index << "]";
        EXPECT_EQ(id.getListItem(i.key, i.index), i.indonesian) << i.key << "[" << i.index << "]";
    }
    struct Size {
        const char* key;
        std::size_t size;
    };
    // Callers pick list items by number, so a list that is too short would leave some without a
    // text. string633 has 30 items, which makes 29, checked above, its last index.
    const Size sizes[] = {
        {"string008", 11}, {"TimerUnitStr", 6}, {"MonthFormatStr", 12},     {"string633", 30},
        {"string634", 10}, {"phizStrings", 10}, {"gameLoaddingTips001", 5}, {"string_chat_action_name", 5}};
    // Loops over pointers so that the two loaded tables are used in place and not copied.
    for (const GameTxt* txt : {&en, &id})
        for (const Size& s : sizes) {
            auto list = txt->getList(s.key);
            // The list has to exist before its size can be read.
            ASSERT_TRUE(list) << s.key;
            EXPECT_EQ(list->size(), s.size) << txt->getLanguage() << " " << s.key;
        }
}

TEST(ResourceTablesTest, ChatActionListsPointAtTheGameResEntries) {
    const GameRes res;
    for (const GameTxt& txt : {loaded("en"), loaded("id")}) {
        // Each text list belongs to one kind of file, and the second member of the pair is the
        // ending that the matching GameRes keys have.
        for (const auto& [list, ending] :
             {std::pair{"string_chat_action_json", "_Json"}, std::pair{"string_chat_action_plist", "_plist"},
              std::pair{"string_chat_action_png", "_png"}}) {
            auto paths = txt.getList(list);
            // The size is part of the assertion because the loop below indexes five items.
            ASSERT_TRUE(paths && paths->size() == 5) << list;
            // Groups 0 to 4 stand for smiley 8 to 12: group 0 of the json list has to equal the
            // path under expression_smiley8_Json.
            for (int group = 0; group < 5; ++group)
                EXPECT_EQ((*paths)[group], res.get("expression_smiley" + std::to_string(group + 8) + ending))
                    << txt.getLanguage() << " " << list << " " << group;
        }
        // The expression names of the text table are the ones the animation keys are made from.
        auto names = txt.getList("phizStrings");
        ASSERT_TRUE(names);
        // A name such as xihongshi is appended to the prefix to find its animation, so renaming it
        // in one table alone would break the lookup.
        for (const std::string& name : *names) EXPECT_TRUE(res.get("chat_animation_" + name)) << name;
    }
}

// Walks an entry: texts, lists of texts and records of texts or lists.
using Texts = std::vector<std::pair<std::string, std::string>>;  // where in the entry, text

// Flattens an entry into pairs of place and text by calling itself on each member. An entry k with
// {"status": ["a", "b"]} gives k.status[0] and k.status[1]. Objects are walked in key order, not
// file order, so two tables of the same shape give the same sequence. Empty lists and objects add
// nothing.
void collectTexts(const nlohmann::json& value, const std::string& where, Texts& out) {
    if (value.is_string()) {
        out.emplace_back(where, value.get<std::string>());
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectTexts(value[i], where + "[" + std::to_string(i) + "]", out);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) collectTexts(it.value(), where + "." + it.key(), out);
    } else {
        // A number, flag or null is recorded under its place instead of being skipped, so the
        // comparison below can name it.
        out.emplace_back(where, "<not a text: " + value.dump() + ">");
    }
}

// Reduces a text to its markers in order: "%s beat %s with %d" gives "%s%s%d". The words between
// them are dropped, so texts in two languages can be compared.
std::string markers(const std::string& text) {
    // Static because building a regular expression is costly and this runs for each text of both
    // tables.
    static const std::regex marker("%[sd]");
    std::string out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
        out += it->str();
    return out;
}

TEST(ResourceTablesTest, EnglishAndIndonesianTablesMatchEntryForEntry) {
    const GameTxt en = loaded("en");
    const GameTxt id = loaded("id");
    const std::vector<std::string> enKeys = en.keys();
    const std::vector<std::string> idKeys = id.keys();
    ASSERT_FALSE(enKeys.empty());
    // Both directions are needed: this loop finds entries missing from the Indonesian table, the
    // next one those missing from the English.
    for (const std::string& key : enKeys) EXPECT_NE(id.find(key), nullptr) << "only in en: " << key;
    for (const std::string& key : idKeys) EXPECT_NE(en.find(key), nullptr) << "only in id: " << key;

    // The Indonesian wording of the multi-run notice takes its count in the other line.
    const std::set<std::string> ownPlaceholders = {"risk_multiplecard_suc_tip1", "risk_multiplecard_suc_tip2"};
    for (const std::string& key : enKeys) {
        const nlohmann::json* a = en.find(key);
        const nlohmann::json* b = id.find(key);
        // Already reported by the loop above, and there is nothing to compare with.
        if (!b) continue;
        Texts ea, ib;
        collectTexts(*a, key, ea);
        collectTexts(*b, key, ib);
        // Stops before the loop, which reads both lists with one index. An entry that has three
        // texts in one language and two in the other ends the test here.
        ASSERT_EQ(ea.size(), ib.size()) << key << ": the two tables give it a different shape";
        for (std::size_t i = 0; i < ea.size(); ++i) {
            // Equal counts could still hide a different structure, so the places are compared too.
            EXPECT_EQ(ea[i].first, ib[i].first) << key;
            EXPECT_FALSE(ea[i].second.empty()) << "empty en text " << ea[i].first;
            EXPECT_FALSE(ib[i].second.empty()) << "empty id text " << ib[i].first;
            EXPECT_EQ(ea[i].second.find("<not a text"), std::string::npos) << ea[i].first;
            EXPECT_EQ(ib[i].second.find("<not a text"), std::string::npos) << ib[i].first;
            if (!ownPlaceholders.count(key)) {
                // The order counts as well as the number, because arguments are filled in from
                // left to right: a translation with %d before %s would take each other's values.
                EXPECT_EQ(markers(ea[i].second), markers(ib[i].second)) << "placeholders differ in " << ea[i].first;
            }
        }
    }
}

TEST(ResourceTablesTest, FamiliesOfKeysThatCallersBuildAreComplete) {
    for (const GameTxt& txt : {loaded("en"), loaded("id")}) {
        // The code that asks for these texts puts the number behind a fixed prefix, so a gap in
        // the numbering would leave one row without its title.
        for (int row = 1; row <= 11; ++row)
            EXPECT_TRUE(txt.get("setting_in_desk_lbl_title_" + std::to_string(row))) << row;
        for (const char* key : {"record_in_desk_lbl_public", "record_in_desk_lbl_public2", "record_in_desk_lbl_public3",
                                "tip_error_desc_9"})
            EXPECT_TRUE(txt.get(key)) << key;
        namespace GC = GameConstants;
        // The numbers come from the constant tables, so a renumbered constant shows up here.
        for (int type : {GC::NOTIFY_VOK_ERROR::LOGIN_FAIL, GC::NOTIFY_VOK_ERROR::QUERY_DESK_FAIL})
            EXPECT_TRUE(txt.get("tip_error_desc_" + std::to_string(type))) << type;
        for (int type : {GC::MTT_REPURCHASE_AUTH_TYPE, GC::MTT_INCRSPURCHASE_AUTH_TYPE})
            EXPECT_TRUE(txt.get("string_authority_type" + std::to_string(type))) << type;
        for (int tag :
             {GC::PLAY_TAG_TYPE::NEW_BLIND, GC::PLAY_TAG_TYPE::ADD, GC::PLAY_TAG_TYPE::ALLIN, GC::PLAY_TAG_TYPE::BET,
              GC::PLAY_TAG_TYPE::BURIED, GC::PLAY_TAG_TYPE::FOLLOW, GC::PLAY_TAG_TYPE::GIVEUP, GC::PLAY_TAG_TYPE::LOOK,
              GC::PLAY_TAG_TYPE::SHOWCARDS, GC::PLAY_TAG_TYPE::SHOWDOWN, GC::PLAY_TAG_TYPE::STRADDLE})
            EXPECT_TRUE(txt.get("play_tag_str" + std::to_string(tag))) << tag;
        for (int code : {GC::RECORD_VOICE_CODE::SHORT, GC::RECORD_VOICE_CODE::NO_MIKE_AUTH, GC::RECORD_VOICE_CODE::BUSY,
                         GC::RECORD_VOICE_CODE::NO_VIOCE_FILE, GC::RECORD_VOICE_CODE::INIT_AUDIO_FAIL})
            EXPECT_TRUE(txt.get("voice_error_tips" + std::to_string(code))) << code;
        // This code is written out as a number, unlike the ones in the loop above.
        EXPECT_TRUE(txt.get("voice_error_tips300"));
        // One quick chat phrase per quick chat code, for either sex.
        const auto codes = txt.getList("string634");
        // The lists are compared by size below, so both have to exist first.
        ASSERT_TRUE(codes);
        for (const char* key : {"game_chat_0", "game_chat_1"}) {
            auto phrases = txt.getList(key);
            ASSERT_TRUE(phrases) << key;
            // A code and its phrase share an index. A shorter phrase list would leave the last
            // codes without words.
            EXPECT_EQ(phrases->size(), codes->size()) << key;
        }
        // admin_stop_tips: a text, then a status word and a right by their numbers from 1.
        const nlohmann::json* stop = txt.find("admin_stop_tips");
        // The pointer is tested first, so a missing entry fails here and is not dereferenced. The
        // checks below rely on it being an object.
        ASSERT_TRUE(stop && stop->is_object());
        // getField reads one text out of a record entry, while the two arrays beside it are only
        // counted through the JSON value.
        EXPECT_TRUE(txt.getField("admin_stop_tips", "txt"));
        EXPECT_EQ(stop->at("status").size(), 2u);
        EXPECT_EQ(stop->at("stop").size(), 3u);  // chat, seat, entry
        for (const char* kind : {"1", "2", "3"}) EXPECT_TRUE(txt.getField("app_name", kind)) << kind;
        // The fields of this record are the constants written as text, so a type without a field
        // would have no name to show.
        for (int type : {GC::GAME_USE_MONEY_TYPE_NONE, GC::GAME_USE_MONEY_TYPE_COIN, GC::GAME_USE_MONEY_TYPE_DIAMOND,
                         GC::GAME_USE_MONEY_TYPE_TICKET})
            EXPECT_TRUE(txt.getField("game_use_money_type", std::to_string(type))) << type;
        for (int type :
             {GC::GAME_ROOM_TYPE_COIN, GC::GAME_ROOM_TYPE_CARD, GC::GAME_ROOM_TYPE_TICKET, GC::GAME_ROOM_TYPE_DIAMOND})
            EXPECT_TRUE(txt.getField("game_room_type", std::to_string(type))) << type;
        // Both keys hold the same text in a freshly loaded table. set can later replace one of
        // them without touching the other.
        EXPECT_EQ(txt.get("gameCheckChipToSetTxt"), txt.get("normalCheckChipToSetTxt"));
    }
}

TEST(ResourceTablesTest, ALanguageWithoutATableGetsEnglish) {
    const GameTxt english = loaded("en");
    // The last two names contain path parts and have to be refused as language names, although
    // "en/../id" would lead to a table that exists.
    for (const char* lang : {"cn", "", "../en", "en/../id"}) {
        GameTxt txt;
        // load returns false when it has to fall back, yet the object is filled and usable; the
        // next lines show that it holds the complete English table.
        EXPECT_FALSE(txt.load(lang, builtResources())) << lang;
        EXPECT_EQ(txt.getLanguage(), "en") << lang;
        EXPECT_EQ(txt.get("string632"), english.get("string632")) << lang;
        EXPECT_EQ(txt.keys(), english.keys()) << lang;
    }
}

TEST(ResourceTablesTest, ABrokenLanguageTableFallsBackAndAnUpdatedOneWins) {
    ScratchDir dir;
    // The updated English table lacks main001, which the packaged one has. This shows below
    // whether the two are merged or the first one found is used alone.
    dir.write("update/res/en/GameTxt.json", R"({"string632": "Updated"})");
    dir.write("res/en/GameTxt.json", R"({"string632": "Packaged", "main001": "Requesting data..."})");
    // Two ways for a table to be unusable: this one doesn't parse, and the next is valid JSON but
    // a list where an object is needed.
    dir.write("res/id/GameTxt.json", "{ this is not json");
    dir.write("res/ms/GameTxt.json", R"(["a list, not a table"])");
    eng::FileUtils files;
    files.setDefaultResourceRoot(dir.path().string());

    // The update folder is left out at first, so the fallback has to come from the packaged table.
    files.setSearchPaths({"res/"});
    GameTxt txt;
    EXPECT_FALSE(txt.load("id", files));
    EXPECT_EQ(txt.getLanguage(), "en");
    EXPECT_EQ(txt.get("string632"), "Packaged");
    // Loads into the same object again, so a failed load has to leave a complete English table
    // each time.
    EXPECT_FALSE(txt.load("ms", files));
    EXPECT_EQ(txt.get("main001"), "Requesting data...");

    files.setSearchPaths({"update/res/", "res/"});
    // True because the language asked for was found, this time in the update folder, which comes
    // first.
    EXPECT_TRUE(txt.load("en", files));
    EXPECT_EQ(txt.get("string632"), "Updated");
    // The packaged table has this key, so its absence shows that an update replaces the whole
    // table and adds nothing from the older one.
    EXPECT_EQ(txt.get("main001"), std::nullopt);

    // Nothing readable at all: an empty table, every key absent.
    eng::FileUtils empty;
    empty.setDefaultResourceRoot((dir.path() / "nowhere").string());
    // When even English can't be read, the table from the load before is dropped and not kept:
    // both the language and the texts are gone.
    EXPECT_FALSE(txt.load("en", empty));
    EXPECT_EQ(txt.getLanguage(), "");
    EXPECT_EQ(txt.get("string632"), std::nullopt);
}

TEST(ResourceTablesTest, EntriesReadAsAbsentWhenTheyAreNotOfTheAskedKind) {
    GameTxt txt;
    // One entry of each kind: a text, a list of texts, a list with a number in it, a record with a
    // text and a number, and a bare number. Each getter is then tried on entries of other kinds.
    ASSERT_TRUE(txt.loadFromString(
        R"({"t": "POT: %s", "l": ["a", "b"], "bad": ["a", 1], "r": {"1": "one", "n": 2}, "n": 5})", "en"));
    EXPECT_EQ(txt.get("t"), "POT: %s");
    EXPECT_EQ(txt.format("t", {"12.3K"}), "POT: 12.3K");
    // format needs a text as its pattern, so a list gives nothing, just as get does.
    EXPECT_EQ(txt.format("l", {"x"}), std::nullopt);
    EXPECT_EQ(txt.get("l"), std::nullopt);
    // A number is not turned into a text: 5 is absent for get and not "5".
    EXPECT_EQ(txt.get("n"), std::nullopt);
    EXPECT_EQ(txt.get("missing"), std::nullopt);
    EXPECT_EQ(txt.getList("l"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(txt.getList("t"), std::nullopt);
    // One item that isn't a text makes the whole list absent; it is not shortened to its good
    // items, which would shift the indexes.
    EXPECT_EQ(txt.getList("bad"), std::nullopt);
    EXPECT_EQ(txt.getListItem("l", 1), "b");
    // The list has two items, so index 2 is just past its end and gives nothing.
    EXPECT_EQ(txt.getListItem("l", 2), std::nullopt);
    EXPECT_EQ(txt.getListItem("bad", 1), std::nullopt);
    EXPECT_EQ(txt.getField("r", "1"), "one");
    // The field exists but holds a number, which counts as absent like a field that isn't there.
    EXPECT_EQ(txt.getField("r", "n"), std::nullopt);
    EXPECT_EQ(txt.getField("r", "2"), std::nullopt);
    EXPECT_EQ(txt.getField("t", "1"), std::nullopt);

    // A text that is not a table leaves the loaded one alone.
    EXPECT_FALSE(txt.loadFromString("[1, 2]", "id"));
    EXPECT_FALSE(txt.loadFromString("nonsense", "id"));
    // The failed loads named "id", so the language too must change only when a table is accepted.
    EXPECT_EQ(txt.getLanguage(), "en");
    EXPECT_EQ(txt.get("t"), "POT: %s");

    // The sit-and-go table empties the shared toast text; an empty text still reads as a text.
    txt.set("gameCheckChipToSetTxt", "");
    EXPECT_EQ(txt.get("gameCheckChipToSetTxt"), "");
}

// ---- TextFormat --------------------------------------------------------------------------------

TEST(TextFormatTest, FillsOnlyItsOwnMarkers) {
    // Fails at compile time if a flag can be passed as an argument, since it could otherwise turn
    // silently into 1 or 0 in a text.
    static_assert(!std::is_constructible_v<FormatArg, bool>);
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<FormatArg> args;
        const char* out;
    };
    // Only %s, %d and %% are understood. Any other marker is copied and uses up no argument: in
    // "%.1f%s" the argument a goes to the %s, giving "%.1fa". In "%%s" the two percent signs
    // become one and the s stays. An inserted text is not searched for markers again, so a name
    // containing %s can't take the next argument.
    const Case cases[] = {
        {"text", "POT: %s", {"12.3K"}, "POT: 12.3K"},
        {"order", "%s-%d-%s", {"a", 1, "c"}, "a-1-c"},
        {"too few: the rest is empty", "%s beat %s with %d", {"Ana"}, "Ana beat  with "},
        {"no arguments", "Table %s", {}, "Table "},
        {"too many: ignored", "%s", {"a", "b", 3}, "a"},
        {"percent sign", "100%% sure, %d%%", {50}, "100% sure, 50%"},
        {"escaped marker stays text", "%%s and %%d", {"x", 1}, "%s and %d"},
        {"foreign markers copied", "%n%x%p%f", {"a"}, "%n%x%p%f"},
        {"width takes no argument", "%5d|%s", {"a"}, "%5d|a"},
        {"precision takes no argument", "%.1f%s", {"a"}, "%.1fa"},
        {"lone percent at the end", "rate 5%", {"x"}, "rate 5%"},
        {"only a percent", "%", {}, "%"},
        {"argument text is not a pattern", "%s", {"%s %d %n %%"}, "%s %d %n %%"},
        {"no markers", "plain", {"x"}, "plain"},
        {"empty pattern", "", {"x"}, ""},
        {"utf-8 around markers", "Rp%s\xEF\xBC\x81", {"5K"}, "Rp5K\xEF\xBC\x81"},
    };
    // Results are compared as whole texts, so a marker that is dropped or copied by mistake shows
    // up.
    for (const Case& c : cases) EXPECT_EQ(formatText(c.pattern, std::span<const FormatArg>(c.args)), c.out) << c.name;
}

TEST(TextFormatTest, WholeNumbersFromNumbersAndTexts) {
    struct Case {
        const char* name;
        FormatArg arg;
        const char* asWhole;
        const char* asText;
    };
    // The large integer is 2 to the 53rd plus 1, which a double can't hold exactly, so integers
    // must not pass through one. A real is cut toward zero: 2.9 gives 2 and -2.9 gives -2. A text
    // is turned into a whole number only if all of it is a number apart from spaces around it: " 7
    // " gives 7, while "12 chips" is copied as it stands.
    const Case cases[] = {
        {"integer", 42, "42", "42"},
        {"negative", -7, "-7", "-7"},
        {"large", 9'007'199'254'740'993LL, "9007199254740993", "9007199254740993"},
        {"real cut toward zero", 2.9, "2", "2.9"},
        {"negative real", -2.9, "-2", "-2.9"},
        {"whole real", 6.0, "6", "6"},
        {"half", 0.5, "0", "0.5"},
        {"text of a number", "42", "42", "42"},
        {"text with spaces", " 7 ", "7", " 7 "},
        {"text with a sign", "+5", "5", "+5"},
        {"text of a negative", "-3", "-3", "-3"},
        {"text of a real", "12.9", "12", "12.9"},
        {"leading zeros", "007", "7", "007"},
        {"not a number", "abc", "abc", "abc"},
        {"number then words", "12 chips", "12 chips", "12 chips"},
        {"placeholder dash", "--", "--", "--"},
        {"empty text", "", "", ""},
        {"infinity text", "inf", "inf", "inf"},
    };
    for (const Case& c : cases) {
        // The same argument goes through both markers, because %d cuts and cleans numeric texts
        // while %s has to leave a text exactly as given, spaces and sign included.
        EXPECT_EQ(formatText("%d", {c.arg}), c.asWhole) << c.name;
        EXPECT_EQ(formatText("%s", {c.arg}), c.asText) << c.name;
    }
    // Texts are cut like reals, so "12.9" gives 12 and is not rounded to 13.
    EXPECT_EQ(FormatArg("12.9").toInteger(), 12);
    EXPECT_EQ(FormatArg("x").toInteger(), std::nullopt);
    // 1e300 is finite but far beyond the range of an integer, and converting it directly would be
    // undefined, so there is no integer value.
    EXPECT_EQ(FormatArg(1e300).toInteger(), std::nullopt);
    // With no integer to write, %d falls back to the text form of the number instead of leaving a
    // gap.
    EXPECT_EQ(formatText("%d", {1e300}), "1e+300");
    // A negative zero is written without its sign, so a text never shows "-0" for it.
    EXPECT_EQ(formatText("%s", {-0.0}), "0");
}

}  // namespace
