// A game entry: the small factory of one game mode. The module manager keeps one for the game
// type the host asked for and asks it for the enter request, and after every accepted entry for a
// fresh desk model and a fresh table controller.
//
// The base builds the enter request from what the host gives: the create form (host method 1,
// from the host's room settings), the enter form (method 2, by invite code) or, for a caller that
// knows the game type, the resume form; each with the device position when the host has one.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "common/EventArgs.h"

namespace rarov {

class AbstractGameController;
class Platform;
class GameTxt;
struct GpsPosition;

namespace cache {
class Desk;
}

class AbstractGameEntry {
public:
    static constexpr const char* TAG = "AbstractGameEntry";
    // `roomid` of the create form when the host names no room configuration.
    static constexpr int kDefaultRoomId = 10009;
    static constexpr double kDefaultCarryMin = 100;
    static constexpr double kDefaultCarryMax = 300;

    virtual ~AbstractGameEntry() = default;

    virtual std::shared_ptr<cache::Desk> createDesk() { return nullptr; }
    virtual std::shared_ptr<AbstractGameController> createGameController() { return nullptr; }
    // The request to enter a table, or nothing when the host's open method is neither create nor
    // enter (the player then gets a toast and the host the desk-entry failure notice). A game
    // type that is present and not 0 asks for the resume form.
    virtual std::optional<EnterDeskArgs> getEnterDeskArgs(std::optional<int> gameType = std::nullopt);

    void setGameType(std::optional<int> type) { _gameType = type; }
    std::optional<int> getGameType() const { return _gameType; }

    // The request bodies, from the host's records as given.
    static nlohmann::json createForm(const nlohmann::json& createArgs, const GameTxt* txt);
    static nlohmann::json enterForm(const std::string& inviteCode, int enterSource);
    // The `gps` record: only the members the host filled, the co-ordinates as numbers; nothing
    // when it gave no position.
    static std::optional<nlohmann::json> gpsRecord(const GpsPosition& position);
    // `view_openid` of the mode entries' requests from the host's text (getVokViewOpenId): the
    // empty text is 0, a whole decimal number is itself, anything else leaves the field out. Read
    // as an integer, never through a double, so a long id keeps every digit.
    static std::optional<std::int64_t> viewOpenIdOf(std::string_view hostText);

protected:
    AbstractGameEntry() = default;

private:
    std::optional<int> _gameType;
};

}  // namespace rarov
