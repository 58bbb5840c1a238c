#include "RarovApi/RarovApi.h"

#include <memory>

#include "RarovApi/RarovMain.h"
#include "eng/Director.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/Platform.h"

namespace rarov {

namespace {
std::unique_ptr<Runtime> g_module;
bool g_unloadRequested = false;

void takeDown() {
    g_unloadRequested = false;
    g_module.reset();
}
}  // namespace

bool RarovApi::start(HostServices host, std::string* error) {
    if (g_module) {
        if (error) *error = "the module runs already";
        return false;
    }
    try {
        g_module = RarovMain::load(std::move(host));
    } catch (const std::exception& e) {
        g_module.reset();
        if (error) *error = e.what();
        return false;
    }
    // The end function unloads after the frame that asked for it, never inside one of the load's
    // own callbacks.
    if (Platform* p = g_module->host.platform.get()) p->context.unloadModule = [] { g_unloadRequested = true; };
    try {
        RarovMain::start(*g_module);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void RarovApi::pump(float dt) {
    eng::Director::getInstance()->step(dt);
    if (g_unloadRequested) takeDown();
}

void RarovApi::end() {
    if (!g_module) return;
    Platform* p = g_module->host.platform.get();
    if (p) {
        bridge::endDirector(p->context);
    } else {
        g_unloadRequested = true;
    }
}

bool RarovApi::isRunning() { return g_module != nullptr && !g_unloadRequested; }

}  // namespace rarov
