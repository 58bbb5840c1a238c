#include "RarovApi/RarovApi.h"

#include <memory>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovMain.h"
#include "eng/Director.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/Platform.h"

namespace rarov {

namespace {
std::unique_ptr<Runtime> g_module;
bool g_unloadRequested = false;
bool g_restartRequested = false;

void takeDown() {
    g_unloadRequested = false;
    g_restartRequested = false;
    g_module.reset();
}

void hookUp(Runtime& rt) {
    // The end function and a restart both act after the frame that asked for them, never inside
    // one of the load's own callbacks.
    if (Platform* p = rt.host.platform.get()) p->context.unloadModule = [] { g_unloadRequested = true; };
    rt.restart = [] { g_restartRequested = true; };
}

// The load is torn down and built again from start-up; the process state (the connection, the
// memory line, the update mark) carries over.
void rebuild() {
    g_restartRequested = false;
    HostServices host = g_module->host;
    auto* d = eng::Director::getInstance();
    // The old tree leaves while its own load is still there for its exit hooks.
    d->removeAllScenes();
    g_module.reset();
    // Everything read from resource files is read afresh from the updated folder.
    d->purgeResourceCaches();
    try {
        g_module = RarovMain::load(std::move(host));
    } catch (const std::exception& e) {
        g_module.reset();
        ErrorTrap::handle(std::string("the module cannot be loaded again after an update: ") + e.what());
        return;
    }
    hookUp(*g_module);
    try {
        RarovMain::start(*g_module);
    } catch (const std::exception&) {
        // Printed and reported by the trap; the load stays up, as after a failed first start.
    }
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
    hookUp(*g_module);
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
    if (g_unloadRequested) {
        takeDown();
    } else if (g_restartRequested && g_module) {
        rebuild();
    }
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
