// A fresh module runtime for one test: a reset engine with manual clocks, a temporary writable
// folder, the build's resources, and the desktop host with settings the test chooses.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/windows/DesktopHost.h"
#include "runtime/Runtime.h"

namespace rarov::test {

// The folder holding the build's "res" (the resource root the search paths are relative to).
std::string resourceRoot();

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return _path; }
    std::string str() const { return _path.string() + "/"; }

private:
    std::filesystem::path _path;
};

// Resets the engine for a test: no scene, manual clocks, search paths back to the resource root,
// a fresh writable folder, and the process state of a new process.
void resetEngine(const TempDir& writable, double wallStart = 1'700'000'000.0);

struct TestHost {
    std::shared_ptr<DesktopPlatform> platform;
    std::shared_ptr<DesktopNative> native;
    HostServices services() const { return {platform, native}; }
};
TestHost makeHost(nlohmann::json platformSettings = nlohmann::json::object(),
                  nlohmann::json nativeSettings = nlohmann::json::object());

}  // namespace rarov::test
