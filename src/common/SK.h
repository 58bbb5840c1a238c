// Keys of the key-value store for player settings and first-time flags. The texts are what is on
// the device: changing one loses what players have stored under it.
#pragma once

namespace rarov::SK {

// True once the new-player guide was shown.
inline constexpr const char* IS_GUIDED = "is_guided";
// Not read or written by the module.
inline constexpr const char* IS_GIVEUP_TIP = "is_giveup_tip";
// True when game sounds are switched OFF.
inline constexpr const char* IS_EFFECTS_ENABLED = "is_effects_enabled";
// True when chat sounds and voice are switched OFF.
inline constexpr const char* IS_CAHT_EFFECTS_ENABLED = "is_chat_effects_enabled";
// True when chat bubbles are shown.
inline constexpr const char* IS_CAHT_POP_EFFECTS_ENABLED = "is_chat_pop_effects_enabled";
// Not read or written by the module.
inline constexpr const char* MTT_FIRST_WILL_ENTER_SYNCHOR = "mtt_will_enter_synchor";
inline constexpr const char* MTT_FIRST_ENTER_SYNCHOR = "mtt_enter_synchor";
inline constexpr const char* MTT_FIRST_ENTER_FINAL = "mtt_enter_final";
// The table style number and the card style number.
inline constexpr const char* INT_GAME_TABLE_STYLE = "int_game_table_style";
inline constexpr const char* INT_GAME_POKER_STYLE = "int_game_poker_style";

// Prefix: the value of quick-raise slot n (1 to 4) is stored as text under the prefix followed
// by n; the keys are also spelled out.
inline constexpr const char* STRING_ADD_BET_INDEX = "float_add_bet_";
inline constexpr const char* STRING_ADD_BET_INDEX_1 = "float_add_bet_1";
inline constexpr const char* STRING_ADD_BET_INDEX_2 = "float_add_bet_2";
inline constexpr const char* STRING_ADD_BET_INDEX_3 = "float_add_bet_3";
inline constexpr const char* STRING_ADD_BET_INDEX_4 = "float_add_bet_4";

// Prefix: whether slot n holds a default filled in automatically (true) or a value the player
// chose (false), stored as a switch under the prefix followed by n.
inline constexpr const char* BOOL_ADD_BET_INDEX = "bool_add_bet_";
inline constexpr const char* BOOL_ADD_BET_INDEX_1 = "bool_add_bet_1";
inline constexpr const char* BOOL_ADD_BET_INDEX_2 = "bool_add_bet_2";
inline constexpr const char* BOOL_ADD_BET_INDEX_3 = "bool_add_bet_3";
inline constexpr const char* BOOL_ADD_BET_INDEX_4 = "bool_add_bet_4";

// Where the zip package updater keeps its current and its downloaded version. The updater reads
// and writes exactly these keys; writing a fresh random text under both forces every package to
// be fetched and unpacked anew.
inline constexpr const char* ZIP_CURRENT_VERSION = "zip_current_version";
inline constexpr const char* ZIP_DOWNLOAD_VERSION = "zip_download_version";

}  // namespace rarov::SK
