// Tournament news that waits until the table can show it, held as `Cache.MttFlag`. The flags
// belong to one tournament event: another event id clears them.
#pragma once

#include <cstdint>
#include <optional>

namespace rarov::cache {

class MttFlag {
public:
    static constexpr const char* TAG = "MttFlag";

    // Every tournament desk record passes its event id, absent when it has none: anything but the
    // stored id clears the flags.
    void setEventId(std::optional<std::int64_t> id) {
        if (id != eventId) sycFlag = finalFlag = moneyFlag = departDeskFlag = false;
        eventId = id;
    }
    std::optional<std::int64_t> getEventId() const { return eventId; }

    void setSycFlag(bool f) { sycFlag = f; }
    bool getSycFlag() const { return sycFlag; }
    void setFinalFlag(bool f) { finalFlag = f; }
    bool getFinalFlag() const { return finalFlag; }
    void setMoneyFlag(bool f) { moneyFlag = f; }
    bool getMoneyFlag() const { return moneyFlag; }
    void setDepartDeskFlag(bool f) { departDeskFlag = f; }
    bool getDepartDeskFlag() const { return departDeskFlag; }

    std::optional<std::int64_t> eventId = 0;
    // Hand-for-hand dealing began.
    bool sycFlag = false;
    // The final table was reached.
    bool finalFlag = false;
    // The in-the-money notice arrived.
    bool moneyFlag = false;
    // The player's table was broken up and he is being moved.
    bool departDeskFlag = false;
};

}  // namespace rarov::cache
