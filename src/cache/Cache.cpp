#include "cache/Cache.h"

namespace rarov {

Cache::Cache(const std::string& lang, eng::KeyValueStore& store, GameEvent& bus)
    : Config(lang), FriendInfo(bus), GlobalInfo(store) {}

cache::DeskContext Cache::deskContext() {
    cache::DeskContext c;
    c.myUin = [this] { return user.uin; };
    c.setMyGold = [this](std::int64_t gold) { user.gold = gold; };
    c.setMyDiamondAmount = [this](std::int64_t diamonds) { user.diamond_amount = diamonds; };
    c.setDefaultCustomAddBetValueList = [this](int count) { GlobalInfo.setDefaultCustomAddBetValueList(count); };
    c.getCustomAddBetList = [this](int count) { return GlobalInfo.getCustomAddBetList(count); };
    c.getRealCustomAddBetList = [this](int count) { return GlobalInfo.getRealCustomAddBetList(count); };
    c.setMttEventId = [this](std::optional<std::int64_t> eventId) { MttFlag.setEventId(eventId); };
    return c;
}

}  // namespace rarov
