/*
 * Takes the vibration switch from the settings store when a load starts.
 */
#include "runtime/Settings.h"

#include "eng/KeyValueStore.h"

namespace rarov::SomeConfig {

void Settings::load(const eng::KeyValueStore& store) { SHOCK_SETTING = store.getBoolForKey(SHOCK_KEY, true); }

}  // namespace rarov::SomeConfig
