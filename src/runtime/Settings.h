// The settings of one load of the module (`SomeConfig::Settings`): what start-up reads from the
// host and the settings store, held by the runtime.
#pragma once

#include <string>

namespace eng {
class KeyValueStore;
}

namespace rarov {

namespace SomeConfig {

// The base version until the host bridge reports the host's own.
inline constexpr const char* DEFAULT_GAME_BASE_VERSION = "1.0.0";
// The vibration switch; the module reads it and never writes it.
inline constexpr const char* SHOCK_KEY = "SHOCK";

// The settings of one load of the module, at their values at load. The runtime owns one; a
// rebuild after a hot update starts again from these values.
struct Settings {
    // Set when the player skips an advised update; the login then enters the table as it is.
    bool ADVICE_HOTUPADED_SKIP = false;
    // The registration key handed over by the host shell. Held in memory only: never stored,
    // never logged.
    std::string UNITY_PAY_SECRET;
    // Replaced by the host's base version when the host bridge loads; sent with error reports.
    std::string GAME_BASE_VERSION = DEFAULT_GAME_BASE_VERSION;
    // Vibration happens only while this is true.
    bool SHOCK_SETTING = true;

    // Reads what the key-value store holds for this load (SHOCK_SETTING: the switch under
    // SHOCK_KEY, true when absent or not a switch).
    void load(const eng::KeyValueStore& store);
};

}  // namespace SomeConfig

}  // namespace rarov
