// Command number of a server push to the event id it is dispatched under.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>

namespace rarov {

class ETAdapter {
public:
    static constexpr const char* TAG = "ETAdapter";

    struct Row {
        int cmd;
        int event;
    };

    ETAdapter();

    // The event id of a push command; nothing for a command that is not pushed.
    std::optional<int> findEventByCmd(int cmd) const;

    static std::span<const Row> rows();

private:
    std::unordered_map<int, int> _events;
};

}  // namespace rarov
