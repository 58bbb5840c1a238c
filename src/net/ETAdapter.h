// Command number of a server push to the event id it is dispatched under, and the dispatch itself:
// each pushed event gets its argument built from the decoded reply by the typed path, so the
// argument the bus carries is always the one its signature (common/EventTypes.h) names.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "common/EventArgs.h"
#include "net/NetReply.h"

namespace rarov {

class GameEvent;

// How a push's decoded reply becomes the argument of its event: the reply as it is, or the record
// the event carries, read from it. An event whose argument has no `from` cannot carry a push.
template <class Args>
struct PushPayload;
template <>
struct PushPayload<NetReply> {
    static NetReply from(NetReply&& reply) { return std::move(reply); }
};
// A broadcast push read into the record the marquee queues (a table prompt fills one directly).
template <>
struct PushPayload<BroadcastArgs> {
    static BroadcastArgs from(NetReply&& reply);
};

template <class Args>
concept BuiltFromReply = requires(NetReply&& reply) {
    {PushPayload<Args>::from(std::move(reply))};
};

class ETAdapter {
public:
    static constexpr const char* TAG = "ETAdapter";

    using Dispatch = void (*)(GameEvent& bus, NetReply&& reply);
    struct Row {
        int cmd;
        int event;
        Dispatch dispatch;
    };

    ETAdapter();

    // The event id of a push command; nothing for a command that is not pushed.
    std::optional<int> findEventByCmd(int cmd) const;
    // Dispatches the push under its command's event; false for a command that is not pushed.
    bool dispatchPush(GameEvent& bus, int cmd, NetReply&& reply) const;

    static std::span<const Row> rows();

private:
    std::unordered_map<int, const Row*> _rows;
};

}  // namespace rarov
