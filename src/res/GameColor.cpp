/*
 * Holds the colour table and the lookups over it. The constructor spreads the grouped table into
 * _colors, one entry per key, after which the map is only read. get() is the plain lookup, and
 * getStyled() builds a style's key and uses get() for both that key and its fallback.
 */
#include "res/GameColor.h"

#include <initializer_list>

namespace rarov {

namespace {

// One colour with all the keys that share it. An initializer_list does not own its elements, so
// these entries belong in the static table below, whose lists last as long as it does.
struct Shared {
    eng::Color3B color;
    std::initializer_list<const char*> keys;
};

// Several keys share one colour; they are grouped by colour so that a value is written once.
const Shared kColors[] = {
    // Per table style (0 DEFAULT to 3 PURPLE).
    {{156, 156, 190}, {"title_color_0", "title_color_1", "title_color_2", "title_color_3"}},
    {{255, 255, 255},
     {"tab_title_color_0", "tab_title_color_1", "tab_title_color_2", "tab_title_color_3", "btn_cancel_color_0",
      "btn_cancel_color_1", "btn_cancel_color_2", "btn_cancel_color_3"}},
    {{102, 102, 102}, {"tab_title_not_select_color", "set_tab_not_select_color"}},

    // Common.
    {{255, 255, 255},
     {"pureWhiteColor", "set_tab_select_color", "bet_btn_num_color", "other_btn_num_select_color", "statusColor_User",
      "defaultNameColor_User"}},
    {{0, 0, 0}, {"pureBlackColor", "lblInfoColor_GameView"}},
    {{255, 0, 0}, {"pureRedColor"}},
    {{156, 156, 190}, {"textContentColor", "textContentColor2", "equl_color", "lblTitle_RecordInDesk"}},
    {{153, 153, 153}, {"input_color", "defaultDelayColor_HouseHolderSet", "lblNickNameColor_RecordInDesk"}},
    {{135, 198, 228}, {"btn_not_selected_color"}},
    {{255, 192, 0}, {"lblGoldColor", "lblOwnCoinColor"}},
    {{145, 255, 237}, {"game_set_on_color", "goldColor_HouseHolder", "lblGreyColor_RecordInDesk2"}},
    {{77, 77, 97}, {"game_set_off_color", "paleWhiteColor_HouseHolder"}},

    // Results.
    {{128, 220, 139}, {"win_color"}},
    {{255, 97, 97}, {"lose_color", "loseColor_RecordInDesk"}},
    {{39, 225, 137}, {"winColor_RecordInDesk"}},
    {{16, 16, 23}, {"profit_leave"}},

    // Table and widgets.
    {{195, 195, 195}, {"cardBg_GreyColor"}},
    {{252, 165, 27}, {"lblOriginColor"}},
    {{17, 169, 229}, {"lblBlueColor"}},
    {{75, 75, 75}, {"btnBlackColor", "cardColor_RiskView"}},
    {{218, 224, 223}, {"textChipColor", "defaultColor_name_User"}},
    {{0, 28, 255}, {"timeColor_PromptView"}},
    {{169, 180, 186}, {"sng_lbl_desc_color"}},
    {{204, 204, 204}, {"textColor_HotUpdate"}},

    // Seats.
    {{90, 90, 90}, {"loseColor_User", "editColor_RemarkNameSet"}},
    {{160, 163, 158}, {"loseColor_name_User"}},
    {{255, 202, 14}, {"winWordColor_User"}},

    // Dialogs.
    {{165, 165, 165}, {"btnSureColor_Admin", "btnPauseColor_HouseHolder", "btnSureColor_HouseHolderSet"}},
    {{106, 150, 188}, {"addBetNormalColor_DialogSetting"}},
    {{77, 169, 255}, {"addBetSelectedColor_DialogSetting"}},
    {{255, 180, 0}, {"editNameFontColor_DialogSetting"}},
    {{1, 221, 245}, {"lblStatusColor_HouseHolder"}},
    {{65, 65, 65}, {"imgBlackColor_HouseHolder"}},
    {{230, 230, 230}, {"selectedDelayColor_HouseHolderSet"}},
    {{168, 168, 168}, {"lblTitle_HouseHolderSet"}},
    {{227, 23, 13}, {"lblRedColor_HouseHolderSet"}},
    {{250, 196, 77}, {"goldyellowColor_HouseHolderSet"}},
    {{33, 239, 252}, {"phiz_diamond_txt_enable_color"}},
    {{131, 162, 164}, {"phiz_diamond_txt_disable_color"}},

    // Records panel.
    {{63, 154, 139}, {"lblGreyColor_RecordInDesk"}},
    {{155, 155, 155}, {"lblGreyColor1_RecordInDesk"}},
};

}  // namespace

GameColor::GameColor() {
    // emplace keeps the entry already there, so a key listed under two colours would silently take
    // the first one. Check the whole table before adding a key.
    for (const Shared& group : kColors)
        for (const char* key : group.keys) _colors.emplace(key, group.color);
}

std::optional<eng::Color3B> GameColor::get(std::string_view key) const {
    auto it = _colors.find(key);
    // An unknown key is an ordinary result, with no log and no substitute colour.
    if (it == _colors.end()) return std::nullopt;
    return it->second;
}

std::optional<eng::Color3B> GameColor::getStyled(std::string_view key, int style) const {
    // For "tab_title_color" and style 2 this builds "tab_title_color_2", which is white.
    std::string variant(key);
    variant += '_';
    variant += std::to_string(style);
    // "pureRedColor" in style 1 has no "pureRedColor_1" and falls back to the plain key.
    // "title_color" has entries for 0 to 3 only and no plain one, so style 7 gives nothing. The
    // style is not range-checked; a number without an entry simply takes this fallback.
    if (auto color = get(variant)) return color;
    return get(key);
}

}  // namespace rarov
