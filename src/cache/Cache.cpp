/*
 * Connects the stores to what they need and to the desk model. The constructor passes on the
 * language, the preference store and the bus, deskContext lends out callbacks into the stores, and
 * addChat holds the chat log to its limit.
 */
#include "cache/Cache.h"

#include <string>

#include "framework/log/Log.h"

namespace rarov {

Cache::Cache(const std::string& lang, eng::KeyValueStore& store, GameEvent& bus)
    : Config(lang), FriendInfo(bus), GlobalInfo(store) {}

cache::DeskContext Cache::deskContext() {
    // The callbacks capture `this`, so they act on the live stores and not on values taken now.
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

void Cache::addChat(cache::ChatRecord record) {
    if (chat.size() < cache::kChatLogRows) {
        // Room in the log, as after a desk change, lets the warning be written again at the next
        // overflow.
        _chatLogFull = false;
    } else {
        if (!_chatLogFull) {
            logw("the chat log is full; it keeps its newest " + std::to_string(cache::kChatLogRows) + " rows", TAG);
            _chatLogFull = true;
        }
        // Makes room for one more row: with 100 stored, 100 - 100 + 1 = 1 goes.
        chat.erase(chat.begin(), chat.begin() + static_cast<std::ptrdiff_t>(chat.size() - cache::kChatLogRows + 1));
    }
    chat.push_back(std::move(record));
    ++_chatAdded;
}

}  // namespace rarov
