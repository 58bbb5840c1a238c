// The desktop build's own flags (the host's, such as --server, come out before these are read).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "eng/ErrorOr.h"
#include "framework/log/Log.h"

namespace rarov::desktop {

struct Options {
    bool headless = false;
    bool unpaced = false;
    // Negative: as many as the run needs (see parseOptions).
    long frames = -1;
    std::string screenshot;
    int width = 375;
    int height = 667;
    std::string resources;
    std::string layout;
    bool testScene = false;
    std::string toast;
    std::string hostSettings;
    std::string writable;
    bool autoplay = false;
    std::string streetShots;
    // A side panel the test player opens (HeadlessPlayer::panelNames()), and a line it types into
    // the chat panel and sends once seated.
    std::string openPanel;
    std::string say;
    // The all-in decisions answered as a person would, each of their layers saved as a picture
    // there the first time it shows.
    std::string riskShots;
    // Each dialog saved there the first time it shows.
    std::string dialogShots;
    // Scripted touches (a file of JSON lines) and pictures at moments, in seconds after the first
    // frame, in the order given.
    std::string input;
    std::vector<std::pair<double, std::string>> screenshotsAt;
    // What the module prints: warnings and errors unless asked for more.
    int logLevel = Log::WARN;
    bool help = false;
};

extern const char* const kUsage;

// The options, or why the flags are refused. A headless run given no frame count ends by itself:
// after the last scripted touch and picture when it has any, after its street pictures (at most
// three minutes) when it takes those, else after 60 frames.
eng::ErrorOr<Options> parseOptions(const std::vector<std::string>& args);

}  // namespace rarov::desktop
