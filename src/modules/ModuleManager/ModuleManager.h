// `ModuleManager`: owns the screen modules of one load: the game scene, the global controller
// (whose layer stays on the scene for the whole load), the start/update controller, the game entry
// of the current game type and the one live table controller. It builds the table of a game type
// when the server has accepted the player at a table, and removes, shows or rebuilds its view
// when the global controller asks.
//
// Entries are made through factories registered by game type, so the modes bring their own and
// nothing here names one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "cache/User.h"
#include "eng/Node.h"
#include "modules/global/GameModuleHost.h"

namespace rarov {

class Runtime;
class AbstractGameEntry;
class AbstractGameController;
class GlobalController;
class HotUpdateController;

class ModuleManager : public GameModuleHost {
public:
    static constexpr const char* TAG = "ModuleManager";

    using EntryFactory = std::function<std::shared_ptr<AbstractGameEntry>()>;

    explicit ModuleManager(Runtime& rt);
    ~ModuleManager() override;
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    // A game type served by `factory` from now on (replacing an earlier one).
    void registerGameEntry(int gameType, EntryFactory factory);
    bool hasGameEntry(int gameType) const { return _factories.count(gameType) != 0; }

    // Once per load: the global layer and, above it, the start screen on `scene`.
    void init(std::shared_ptr<eng::Scene> scene);
    // The entry of the type (or none); the start screen goes.
    std::shared_ptr<AbstractGameEntry> initGameEntry(int gameType);
    // A new entry of the type with its game type set; none (with an error line) for a type no
    // mode serves.
    std::shared_ptr<AbstractGameEntry> createGameEntry(int gameType);
    std::shared_ptr<AbstractGameEntry> getGameEntry() const { return gameEntry; }
    // The table of an accepted entry: a fresh desk model and controller, the entry kept while the
    // type stays. A type no mode serves changes nothing: the player gets a toast and the host the
    // desk-entry failure notice. False then.
    bool createGameModule(int gameType) override;

    void showGameView();
    void removeGameView() override;
    void reloadGameView() override;
    void cleanAllGameEvent() override;
    bool showStartScreenToast(const ToastArgs& args) override;

    std::shared_ptr<eng::Scene> getGameScene() const { return gameScene; }
    // Brings the start/update screen back and starts the update the order names.
    void startHotUpdate(cache::PatchUpdate order);

    std::shared_ptr<eng::Scene> gameScene;
    std::shared_ptr<GlobalController> global;
    std::shared_ptr<HotUpdateController> hotUpdateController;
    std::shared_ptr<AbstractGameEntry> gameEntry;
    std::shared_ptr<AbstractGameController> game;

private:
    Runtime& _rt;
    std::map<int, EntryFactory> _factories;
};

}  // namespace rarov
