/*
 * Puts the process-wide engine back to a known start and supplies the folder and host objects that
 * a test builds its runtime from. The engine is a singleton, so resetEngine must run before each
 * test that needs a fresh one, and the TempDir given to it must live as long as the engine writes
 * there.
 */
#include "support/TestRuntime.h"

#include <random>

#include "RarovApi/ErrorTrap.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "runtime/ProcessState.h"

namespace rarov::test {

// The parent is taken from the text of the path, so the setting must end in the folder's name
// without a trailing slash.
std::string resourceRoot() { return std::filesystem::path(RAROV_TEST_RES_DIR).parent_path().string(); }

TempDir::TempDir() {
    std::random_device rd;
    _path = std::filesystem::temp_directory_path() / ("rarov-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
    // With an error code the removal does not throw on a file system error, such as a file still
    // open, which in a destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void resetEngine(const TempDir& writable, double wallStart) {
    ProcessState::reset();
    ErrorTrap::uninstall();
    auto* d = eng::Director::getInstance();
    d->reset();
    d->useManualClocks(wallStart);
    auto* f = d->getFileUtils();
    f->setDefaultResourceRoot(resourceRoot());
    f->setSearchPaths({resourceRoot()});
    f->setWritablePath(writable.str());
}

TestHost makeHost(nlohmann::json platformSettings, nlohmann::json nativeSettings) {
    return {std::make_shared<DesktopPlatform>(std::move(platformSettings)),
            std::make_shared<DesktopNative>(std::move(nativeSettings))};
}

}  // namespace rarov::test
