#include "runtime/Runtime.h"

#include <stdexcept>

#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "runtime/ProcessState.h"

namespace rarov {

namespace {
Runtime* g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no module runtime is live");
    return *g_current;
}

Runtime* Runtime::peek() { return g_current; }

Runtime::Runtime(HostServices h) : host(std::move(h)) {
    if (g_current) throw std::logic_error("a module runtime is live already");
    // The log and the bus exist with their members, the log at the level the host chose for the
    // process if it chose one; the device facts and the random seed follow, and only then is the
    // table published.
    if (const auto level = ProcessState::get().logLevel) zt.log.setLogLvl(*level);
    zt.device = Device::detect();
    zt.seedRandom(zt.time.getTime());
    zt.platform = host.platform.get();
    g_current = this;
    setLiveZt(&zt);
    for (auto [name, value] : {std::pair{"platform", &zt.device.platform},
                               {"model", &zt.device.model},
                               {"language", &zt.device.language},
                               {"writablePath", &zt.device.writablePath}}) {
        logi(std::string("# device.") + name + " = " + *value, TAG);
    }
    logi("#", TAG);
}

Runtime::~Runtime() {
    // The bus goes first so that nothing dispatches into half-destroyed stores.
    zt.event.removeAllEvent();
    // The screens and the login go before the stores and the link they use.
    REVAREDIV.reset();
    moduleManager.reset();
    // The load's own timers go with it.
    if (auto* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleAllForTarget(this);
    cache.reset();
    // The link drops its callbacks and timers; the connection itself stays for the next load.
    gameNet.reset();
    zt.downloader = nullptr;
    zt.downloaderVoice = nullptr;
    musicPlayer.reset();
    ZDLoaderInstance.reset();
    downloaderVoice.reset();
    downloader.reset();
    schema.reset();
    gameTxt.reset();
    gameColor.reset();
    gameRes.reset();
    if (g_current == this) {
        g_current = nullptr;
        setLiveZt(nullptr);
    }
}

}  // namespace rarov
