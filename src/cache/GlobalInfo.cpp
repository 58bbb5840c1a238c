/*
 * Reads and writes the player's preferences straight through the key-value store, so a getter
 * returns what is stored at that moment. The two styles are integers whose range is checked on
 * reading. A custom bet button is a pair of entries, a value text and an auto flag, under keys
 * that end in its index from 1. Unset buttons can be filled with defaults before the lists are
 * read, and the "real" getters convert stored numbers in a set range to fractions.
 */
#include "cache/GlobalInfo.h"

#include <charconv>
#include <cmath>

#include "common/GameConstants.h"
#include "common/SK.h"
#include "common/Util.h"
#include "eng/KeyValueStore.h"

namespace rarov::cache {

namespace {

namespace GC = rarov::GameConstants;
namespace BET = GC::CUSTOM_ADD_BET_VALUE;

// The index is part of the stored key, so changing this form would hide values saved earlier.
std::string valueKey(int i) { return SK::STRING_ADD_BET_INDEX + std::to_string(i); }
std::string autoKey(int i) { return SK::BOOL_ADD_BET_INDEX + std::to_string(i); }

// A whole text that reads as a finite decimal number, surrounding blanks allowed.
std::optional<double> readNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both go first: " +50 "
    // reads as 50.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the text, so "50%" is refused. The finite test is needed because
    // from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

int GlobalInfo::readStyle(const char* key, int first, int last) {
    std::int64_t style = _store.getIntegerForKey(key, first);
    // `first` is both the value for a missing key and the replacement for a bad one. Only the bad
    // one is written back, so the next read finds a valid style. The check precedes the cast,
    // while the value still has 64 bits.
    if (style < first || style > last) {
        style = first;
        writeInt(key, first);
    }
    return static_cast<int>(style);
}

void GlobalInfo::writeInt(const char* key, int value) {
    _store.setIntegerForKey(key, value);
    _store.flush();
}

int GlobalInfo::getGameTableStyle() {
    return readStyle(SK::INT_GAME_TABLE_STYLE, GC::GAME_TABLE_STYLE::DEFAULT, GC::GAME_TABLE_STYLE::PURPLE);
}

// The range isn't checked here; a style outside it is corrected by the next getGameTableStyle.
void GlobalInfo::setGameTableStyle(int style) { writeInt(SK::INT_GAME_TABLE_STYLE, style); }

int GlobalInfo::getGamePokerStyle() {
    return readStyle(SK::INT_GAME_POKER_STYLE, GC::GAME_POKER_STYLE::DEFAULT, GC::GAME_POKER_STYLE::WHITE_COLOUR);
}

void GlobalInfo::setGamePokerStyle(int style) { writeInt(SK::INT_GAME_POKER_STYLE, style); }

void GlobalInfo::setCustomAddBet(int i, const std::optional<std::string>& value, std::optional<bool> isAuto) {
    _store.setStringForKey(valueKey(i), value.value_or(BET::DEFAULT));
    _store.flush();
    _store.setBoolForKey(autoKey(i), isAuto.value_or(false));
    _store.flush();
}

std::string GlobalInfo::getCustomAddBetByIndex(int i) const {
    return _store.getStringForKey(valueKey(i), BET::DEFAULT);
}

// A button never written reads as auto, whereas setCustomAddBet without a flag stores false.
bool GlobalInfo::getCustomValueIsAuto(int i) const { return _store.getBoolForKey(autoKey(i), true); }

std::string GlobalInfo::realCustomAddBet(std::string_view stored) {
    // The named choices pass through unchanged, as does any text that isn't a number.
    if (stored == BET::DEFAULT || stored == BET::MIN_BET || stored == BET::ALLIN) return std::string(stored);
    auto n = readNumber(stored);
    if (!n) return std::string(stored);
    double value = *n;
    // Both ends of the range count. If 50 lies within it, 50 becomes 0.5; a number outside keeps
    // its value.
    if (value >= GC::CUSTOM_ADD_BET_VALUE_MIN && value <= GC::CUSTOM_ADD_BET_VALUE_MAX) value /= 100;
    return Util::numberText(value);
}

std::string GlobalInfo::getRealCustomAddBetByIndex(int i) const { return realCustomAddBet(getCustomAddBetByIndex(i)); }

std::vector<std::string> GlobalInfo::getCustomAddBetList(int n) const {
    std::vector<std::string> list;
    // Buttons count from 1, so list element 0 is button 1; an `n` of 0 or less gives an empty
    // list.
    for (int i = 1; i <= n; ++i) list.push_back(getCustomAddBetByIndex(i));
    return list;
}

std::vector<std::string> GlobalInfo::getRealCustomAddBetList(int n) const {
    std::vector<std::string> list;
    for (int i = 1; i <= n; ++i) list.push_back(getRealCustomAddBetByIndex(i));
    return list;
}

void GlobalInfo::setDefaultCustomAddBetValueList(int n) {
    for (int i = 1; i <= n; ++i) {
        // Fills buttons that were never set or hold the default mark, and leaves other choices
        // alone, so it can run again without overwriting them.
        if (getCustomAddBetByIndex(i) == BET::DEFAULT) setCustomAddBet(i, Util::getDefaultCustomAddBetValue(i), true);
    }
}

}  // namespace rarov::cache
