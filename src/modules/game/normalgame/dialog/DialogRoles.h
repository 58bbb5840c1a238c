// What the dialog manager hands to the open dialogs that wait for it: a reply to a request it
// sent for them, the room's pause state, the room clock. A dialog takes part by deriving from the
// role; the manager looks each open dialog up by name and gives it the call only when it has the
// role, so a dialog without it simply gets nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace google::protobuf {
class Message;
}

namespace rarov {

namespace cache {
struct OtherProfile;
struct AdminList;
}  // namespace cache

// "supply" and "customerService": the supply-information reply.
class SupplyInfoDialog {
public:
    virtual ~SupplyInfoDialog() = default;
    virtual void updateWithData(const google::protobuf::Message& supplyInfo) = 0;
};

// Any dialog that shows the room's time left ("00:00:00").
class GameLeftTimeDialog {
public:
    virtual ~GameLeftTimeDialog() = default;
    virtual void updateGameLeftTime(const std::string& text) = 0;
};

// "othergamer" and "mygamer": a player's profile, first the cached copy, then the reply.
class PlayerCardDialog {
public:
    virtual ~PlayerCardDialog() = default;
    virtual void updateWithData(std::int64_t uin, const cache::OtherProfile& cached,
                                const std::optional<std::string>& openid) = 0;
    virtual void updateWithData(std::int64_t uin, const google::protobuf::Message& profile,
                                const std::optional<std::string>& openid) = 0;
    // Dims the card after a thrown expression, so the throw can be seen.
    virtual void setInfoOpacity() {}
};

// "houseHolderMain", the room owner's panel.
class RoomPanelDialog {
public:
    virtual ~RoomPanelDialog() = default;
    virtual void setPause() = 0;
    virtual void setLabel() = 0;
    virtual void updateWithData_admin(const cache::AdminList& members) = 0;
};

}  // namespace rarov
