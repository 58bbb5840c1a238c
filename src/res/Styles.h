// The table styles and card styles the player picks; the resource tables choose picture variants
// by them. (GameConstants names them too.)
#pragma once

namespace rarov {

// First and last table style; a stored style outside the range reads as DEFAULT.
namespace GAME_TABLE_STYLE {
inline constexpr int DEFAULT = 0;
inline constexpr int PURPLE = 3;
}  // namespace GAME_TABLE_STYLE

// First and last card style (card pictures exist for 1 and 2), same rule.
namespace GAME_POKER_STYLE {
inline constexpr int DEFAULT = 0;
inline constexpr int WHITE_COLOUR = 2;
}  // namespace GAME_POKER_STYLE

}  // namespace rarov
