// The device preferences held as `Cache.GlobalInfo`: table and card styles and the four
// quick-raise buttons live in the key-value store and are read afresh on every call, so a change
// made elsewhere is seen at once; two table flags live in memory only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/MatchResultMarks.h"

namespace eng {
class KeyValueStore;
}

namespace rarov::cache {

class GlobalInfo {
public:
    static constexpr const char* TAG = "GlobalInfo";
    static constexpr int kAddBetButtons = 4;

    explicit GlobalInfo(eng::KeyValueStore& store) : _store(store) {}

    // A stored style outside its range reads as DEFAULT, which is written back.
    int getGameTableStyle();
    void setGameTableStyle(int style);
    int getGamePokerStyle();
    void setGamePokerStyle(int style);

    // Stores button i's value (absent: DEFAULT) and whether it is a default (absent: false).
    void setCustomAddBet(int i, const std::optional<std::string>& value = std::nullopt,
                         std::optional<bool> isAuto = std::nullopt);
    // The stored text of button i, DEFAULT when never written.
    std::string getCustomAddBetByIndex(int i) const;
    // True when button i holds a default value; true when never written.
    bool getCustomValueIsAuto(int i) const;
    // The value the action panel uses, as text (see realCustomAddBet).
    std::string getRealCustomAddBetByIndex(int i) const;
    std::vector<std::string> getCustomAddBetList(int n = kAddBetButtons) const;
    std::vector<std::string> getRealCustomAddBetList(int n = kAddBetButtons) const;
    // Gives every button 1 to n that still holds DEFAULT its default value, marked as a default.
    void setDefaultCustomAddBetValueList(int n = kAddBetButtons);

    // The markers DEFAULT, MIN_BET and ALLIN and text that is not a number stay as they are; a
    // number within the custom range is a percentage and becomes a fraction of the pot; any other
    // number stays, written in its shortest form.
    static std::string realCustomAddBet(std::string_view stored);

    bool getGameReBackFlag() const { return GAME_REBACK_FLAG; }
    void setGameReBackFlag(bool flag) { GAME_REBACK_FLAG = flag; }
    // Keyed by the kind of match and its sit-and-go desk id or tournament event id.
    bool getMatchResultAlreadyShow(const MatchResultMarks::MatchKey& key) const {
        return result_already_show.getMatchResultAlreadyShow(key);
    }
    void setMatchResultAlreadyShow(const MatchResultMarks::MatchKey& key, bool flag) {
        result_already_show.setMatchResultAlreadyShow(key, flag);
    }

private:
    int readStyle(const char* key, int first, int last);
    void writeInt(const char* key, int value);

    eng::KeyValueStore& _store;
    bool GAME_REBACK_FLAG = false;
    MatchResultMarks result_already_show;
};

}  // namespace rarov::cache
