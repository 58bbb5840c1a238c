/*
 * Builds, shows and tears down the screens of a module load. init puts up the global layer and the
 * start screen; initGameEntry makes the entry and takes the start screen down; createGameModule
 * replaces the table, storing the new desk in the cache and showing the new controller's view.
 * Factories must be registered before a game type is asked for. GAME_HOT_UPDATE is set by init and
 * startHotUpdate and cleared by initGameEntry.
 */
#include "modules/ModuleManager/ModuleManager.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "eng/Director.h"
#include "framework/log/Log.h"
#include "modules/game/AbstractGameController.h"
#include "modules/game/AbstractGameEntry.h"
#include "modules/global/GlobalController.h"
#include "modules/update/HotUpdateController.h"
#include "platform/Platform.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

ModuleManager::ModuleManager(Runtime& rt) : _rt(rt) {}

// Removing a view goes through the event bus, which throws without a live framework table, so the
// manager must be destroyed while that table still stands.
ModuleManager::~ModuleManager() {
    // The views leave the scene with their controllers; the scene itself is the director's.
    if (game) game->removeView();
    if (hotUpdateController) hotUpdateController->removeView();
    if (global) global->removeView();
}

void ModuleManager::registerGameEntry(int gameType, EntryFactory factory) {
    if (factory) {
        _factories[gameType] = std::move(factory);
    } else {
        // An empty factory withdraws the type, so hasGameEntry never answers true for one that
        // cannot be called.
        _factories.erase(gameType);
    }
}

void ModuleManager::init(std::shared_ptr<eng::Scene> scene) {
    gameScene = std::move(scene);
    _rt.gameScene = gameScene;
    game.reset();
    global = IController::make<GlobalController>(static_cast<GameModuleHost*>(this));
    global->showView(gameScene.get());
    gameEntry.reset();
    hotUpdateController = IController::make<HotUpdateController>();
    hotUpdateController->showView(gameScene.get(), GC::HOT_UPDATE_ZORDER);
    _rt.globals.GAME_HOT_UPDATE = true;
}

std::shared_ptr<AbstractGameEntry> ModuleManager::createGameEntry(int gameType) {
    auto it = _factories.find(gameType);
    std::shared_ptr<AbstractGameEntry> entry = it != _factories.end() ? it->second() : nullptr;
    if (!entry) {
        loge("ModuleManager:createGameEntry: wrong gameType " + std::to_string(gameType), TAG);
        return nullptr;
    }
    entry->setGameType(gameType);
    return entry;
}

std::shared_ptr<AbstractGameEntry> ModuleManager::initGameEntry(int gameType) {
    gameEntry = createGameEntry(gameType);
    // The controller itself stays, so startHotUpdate can bring its screen back later.
    if (hotUpdateController) hotUpdateController->removeView();
    _rt.globals.GAME_HOT_UPDATE = false;
    return gameEntry;
}

bool ModuleManager::createGameModule(int gameType) {
    // Checked before anything goes: a type no mode serves must not leave the player without the
    // table he had.
    if (!hasGameEntry(gameType)) {
        loge("the enter reply names game type " + std::to_string(gameType) + ", which no mode serves", TAG);
        ToastArgs toast;
        toast.txt = _rt.gameTxt ? _rt.gameTxt->get("not_support_to_upgrade_tips").value_or("") : "";
        _rt.zt.event.dispatch<ET::GLOBAL_TOAST>(toast);
        if (Platform* p = _rt.host.platform.get()) p->notifyVokError(GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL);
        return false;
    }
    // The old table goes before the new one registers: the bus removes handlers by id alone, so a
    // later removal would take the new table's handlers with it.
    if (game) game->removeView();
    game.reset();
    _rt.cache->desk.reset();
    if (!gameEntry || gameEntry->getGameType() != gameType) {
        auto entry = createGameEntry(gameType);
        if (!entry) return false;
        gameEntry = std::move(entry);
    }
    auto desk = gameEntry->createDesk();
    // The desk is in the cache before the controller is made and its view shown, so both can find
    // it there.
    _rt.cache->desk = desk;
    game = gameEntry->createGameController();
    if (desk) desk->setGameType(gameType);
    showGameView();
    return true;
}

void ModuleManager::showGameView() {
    logd("showGameView", TAG);
    if (game) game->showView(gameScene.get());
}

void ModuleManager::removeGameView() {
    logd("removeGameView", TAG);
    if (game) game->removeView();
}

void ModuleManager::reloadGameView() {
    logd("reloadGameView", TAG);
    if (!game) return;
    // The controller and the desk stay; dropping the view makes showView build a new one and
    // register the module handlers again.
    game->removeView();
    game->showView(gameScene.get());
}

void ModuleManager::cleanAllGameEvent() {
    if (game) game->cleanAllEvent();
}

bool ModuleManager::showStartScreenToast(const ToastArgs& args) {
    if (!hotUpdateController) return false;
    auto screen = hotUpdateController->getHotUpdateView();
    if (!screen) return false;
    screen->showToast(args);
    return true;
}

void ModuleManager::startHotUpdate(cache::PatchUpdate order) {
    _rt.globals.GAME_HOT_UPDATE = true;
    if (!hotUpdateController) return;
    auto* d = eng::Director::getInstance();
    // Without a running scene the module's own is used. A start screen that is still up stays
    // where it is, since showView then ignores the parent.
    eng::Node* scene = d->getRunningScene() ? d->getRunningScene().get() : gameScene.get();
    hotUpdateController->showView(scene, GC::HOT_UPDATE_ZORDER);
    hotUpdateController->startHotUpdate(std::move(order));
}

}  // namespace rarov
