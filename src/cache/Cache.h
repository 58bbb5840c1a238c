// `Cache`: what the client holds in memory about the logged-in player and his table. The stores
// are passive: they never send or show anything, and callers hand them only replies that
// succeeded. One Cache lives in each runtime, so a rebuild after a hot update starts every store
// afresh; only the preferences survive, in the key-value store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/Admin.h"
#include "cache/BlindLevelConf.h"
#include "cache/ChatRecord.h"
#include "cache/Config.h"
#include "cache/FriendInfo.h"
#include "cache/GlobalInfo.h"
#include "cache/MttFlag.h"
#include "cache/OtherUserInfo.h"
#include "cache/Profit.h"
#include "cache/Record.h"
#include "cache/User.h"
#include "cache/desk/DeskContext.h"

namespace eng {
class KeyValueStore;
}

namespace rarov {

class GameEvent;

namespace cache {
class Desk;
}

class Cache {
public:
    static constexpr const char* TAG = "Cache";

    // `lang` picks the built-in error text; the preferences live in `store`; friend-list updates
    // are announced on `bus`.
    Cache(const std::string& lang, eng::KeyValueStore& store, GameEvent& bus);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // What a desk model reads and writes of these stores; valid while this Cache lives.
    cache::DeskContext deskContext();

    // The table model; absent until the first desk entry, replaced on every entry.
    std::shared_ptr<cache::Desk> desk;
    cache::User user;
    cache::Config Config;
    cache::FriendInfo FriendInfo;
    cache::GlobalInfo GlobalInfo;
    cache::OtherUserInfo otherUserInfos;
    // The table's chat log in arrival order; emptied on a desk change.
    std::vector<cache::ChatRecord> chat;
    // Appends to the chat log, which keeps its newest `kChatLogRows` rows.
    void addChat(cache::ChatRecord record);
    // Entries ever appended: a reader that keeps its own copy of the log tells the new entries by
    // it, since the log's size stops growing once it is full.
    std::uint64_t chatAdded() const { return _chatAdded; }
    cache::Admin admin;
    cache::MttFlag MttFlag;
    // The tournament blind schedules, loaded with the stores.
    const cache::BlindLevelConfList& BLIND_LEVEL_CONF_LIST_V1 = cache::blindLevelConfListV1();
    const cache::BlindLevelConfList& BLIND_LEVEL_CONF_LIST_V2 = cache::blindLevelConfListV2();
    // Statistics of the table and its hand records.
    Profit profit;
    Record record;

private:
    // The log dropped its oldest rows since it was last below full (said once in the log).
    bool _chatLogFull = false;
    std::uint64_t _chatAdded = 0;
};

}  // namespace rarov
