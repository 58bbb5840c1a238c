/*
 * Assembles a load in dependency order and hands it over ready to start, then start enters its
 * first scene under the error trap. The login hook and the memory line's schedule handle are kept
 * outside the runtime, so they outlast a rebuild.
 */
#include "RarovApi/RarovMain.h"

#include <unistd.h>

#include <fstream>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovConfig.h"
#include "RarovApi/RarovGame.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "runtime/ProcessState.h"

namespace rarov {

namespace {
RarovMain::LoginHook& loginHook() {
    static RarovMain::LoginHook hook;
    return hook;
}
}  // namespace

void RarovMain::setLoginHook(LoginHook hook) { loginHook() = std::move(hook); }

std::unique_ptr<Runtime> RarovMain::load(HostServices host) {
    auto rt = std::make_unique<Runtime>(std::move(host));
    // Must come before RarovGame, whose constructor attaches to the link and host bridge only if
    // they already exist.
    RarovConfig config(*rt);
    rt->REVAREDIV = makeOwned<RarovGame>(*rt);
    Runtime* r = rt.get();
    // The raw pointer stays valid because the lambda is stored in the runtime it points to, and
    // moving the unique_ptr does not move that object.
    rt->enterScene = [r] { r->REVAREDIV->enterScene(); };
    rt->uploadError = [r](const std::string& text) { r->REVAREDIV->uploadError(text); };
    for (const std::string& report : config.getReports()) rt->uploadError(report);
    ErrorTrap::install();
    if (const LoginHook& hook = loginHook()) hook(*rt);
    return rt;
}

long RarovMain::residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    // statm counts in pages: with 4096-byte pages, 5000 resident pages give 5000 * 4 = 20000 KB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void RarovMain::start(Runtime& rt) {
    ErrorTrap::run([&] {
        ProcessState& ps = ProcessState::get();
        eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
        if (!ps.SCHEDULER_COLLECT || !s->isScheduled(*ps.SCHEDULER_COLLECT)) {
            // Memory is managed by its owners here; the line keeps an eye on it instead.
            ps.SCHEDULER_COLLECT =
                s->schedule([](float) { logi("memory in use: " + std::to_string(residentKilobytes()) + " KB", TAG); },
                            &ps, kMemoryLineSeconds, eng::kRepeatForever, 0, false);
        }
        if (rt.enterScene) rt.enterScene();
    });
}

}  // namespace rarov
