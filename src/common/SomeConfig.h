// Global settings that come with the command numbers: the server hosts of the build, the values
// the per-load settings start from, and the ids of the interactive expressions.
//
// The per-load settings themselves (`SomeConfig::Settings`) are the runtime's (runtime/Settings.h).
// Where the rest live: GAME_LANG, DIRECTORY_VOICE_CACHE and GAME_HOT_UPDATE are start-up globals
// of the runtime (`Globals`); SCHEDULER_COLLECT outlives a rebuild of the runtime and lives in
// `ProcessState`.
#pragma once

#include <string>

#include "runtime/Settings.h"

// The server hosts are build settings: define RAROV_HOST_TEST_NAME and RAROV_HOST_RELEASE_NAME
// (host names, optionally with ":port") to point a build elsewhere. The defaults name this machine
// (the local test server, and a local TLS port for release), so a build that sets nothing never
// reaches a real server.
#ifndef RAROV_HOST_TEST_NAME
#define RAROV_HOST_TEST_NAME "127.0.0.1:8800"
#endif
#ifndef RAROV_HOST_RELEASE_NAME
#define RAROV_HOST_RELEASE_NAME "localhost:8443"
#endif

namespace rarov {

namespace SomeConfig {

// Taken as HOST_NAME when the host's debug flag is true.
inline constexpr const char* HOST_TEST_NAME = RAROV_HOST_TEST_NAME;
// Taken as HOST_NAME otherwise.
inline constexpr const char* HOST_RELEASE_NAME = RAROV_HOST_RELEASE_NAME;

}  // namespace SomeConfig

// Ids of the interactive expressions one player throws at another.
namespace INTERACT_PHIZ {
inline constexpr int TOMATO = 1;
inline constexpr int CHIKEN = 2;
inline constexpr int BUCKET = 3;
inline constexpr int BEER = 4;
inline constexpr int FISH = 5;
inline constexpr int DIANZAN = 6;  // thumbs up
inline constexpr int MEIGUI = 7;   // rose
inline constexpr int QINWEN = 8;   // kiss
inline constexpr int XIAOTOU = 9;  // thief
inline constexpr int ZHADAN = 10;  // bomb
}  // namespace INTERACT_PHIZ

}  // namespace rarov
