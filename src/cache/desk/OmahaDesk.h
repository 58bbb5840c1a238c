// The desk model of an Omaha table (game type 52): four hole cards, a command number of its own
// for every request, and its own room configuration record. Everything else is the ordinary
// table's, so blinds, buy-in lists and prices read the Omaha record through `getRoomInfo`.
#pragma once

#include <optional>
#include <string>

#include "cache/desk/Desk.h"

namespace rarov::cache {

class OmahaDesk : public Desk {
public:
    static constexpr const char* TAG = "OmahaDesk";
    static constexpr int OMAHA_HAND_CARD_NUM = 4;

    OmahaDesk(Passkey key, DeskContext context) : Desk(key, std::move(context)) {}

    // The `omaha_room_conf` of the enter push's `conf`.
    const Message* getRoomConfigData(const Message* conf) const override;
    // Drops the previous configuration and answers the new empty record to fill.
    RoomConfigPtr getRoomConfigName() override;
    // The Omaha configuration; an empty record before the first build.
    RoomConfigPtr getRoomInfo() const override;
    std::optional<std::string> getGameTypeName() const override;

    // Takes the place of the ordinary table's `normalRoomConfig`, which stays empty here.
    RoomConfigPtr omahaRoomConfig;

protected:
    void init() override;
    RoomConfigPtr roomInfoToWrite() override;
    // Every group is replaced whole: no ordinary number is left in the map.
    void initGameOperateCMD() override;
    void initDialogCMD() override;
    void initMasterCMD() override;
    void initFriendCMD() override;
    // No `riskDetailCmd`: the insurance detail of a recorded hand is not asked by key here.
    void initRiskCMD() override;
};

}  // namespace rarov::cache
