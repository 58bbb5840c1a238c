// The runtime object: everything one load of the module owns (the framework table, the globals
// read from the host, the resource tables, the message schema, the stores and controllers).
// Start-up builds it; a restart after a hot update destroys it and builds it again. Nothing of
// it survives a rebuild: what must outlive it lives in ProcessState.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SomeConfig.h"
#include "eng/KeyValueStore.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "framework/Zt.h"

namespace rarov {

class Platform;
class ZNative;
class GameRes;
class GameColor;
class GameTxt;
class ProtoSchema;
class Downloader;
class Cache;
class Net;
class ZipDownloader;
class MusicPlayer;
class ModuleManager;
class RarovGame;

// What the host hands the module when it starts it.
struct HostServices {
    std::shared_ptr<Platform> platform;
    std::shared_ptr<ZNative> native;
};

// The start-up globals.
struct Globals {
    eng::Size DEV_SIZE{750, 1334};
    std::string GAME_LANG;
    std::string GAME_VERSION_CODE;
    std::string GAME_CHANNEL_NAME;
    std::string DIRECTORY_VOICE_CACHE;
    std::string DIRECTORY_IMAGE_CACHE;
    std::string HOST_NAME;
    std::string HTTP_NAME;
    // True while the start/update screen is in charge.
    bool GAME_HOT_UPDATE = false;
    // Set when the server ends this session (the account logged in elsewhere, or its login is
    // forbidden): the link stays down and nothing logs in again until the host starts the module
    // anew, so two devices on one account cannot take the session from each other for ever.
    bool LOGIN_STOPPED = false;
};

// The toast queue of the global layer, one for the whole load: the shared toast node, the texts
// still to show (the one fading in now first) and the toast pictures on screen, oldest first.
// Only weak handles to nodes: the scene owns them, so a rebuilt runtime starts with nothing.
struct ToastState {
    std::weak_ptr<eng::Node> node;
    std::vector<std::string> tbToastTxt;
    std::vector<std::weak_ptr<eng::Node>> tbToastBG;
};

class Runtime {
public:
    static constexpr const char* TAG = "Runtime";

    // The live runtime; a programming error when there is none.
    static Runtime& current();
    static Runtime* peek();

    // Makes the framework table and becomes the live runtime.
    explicit Runtime(HostServices host);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    HostServices host;
    Zt zt;
    Globals globals;
    SomeConfig::Settings settings;
    // The player settings; start-up opens its file in the writable folder.
    eng::KeyValueStore* keyValueStore = nullptr;

    std::unique_ptr<GameRes> gameRes;
    std::unique_ptr<GameColor> gameColor;
    std::unique_ptr<GameTxt> gameTxt;
    std::unique_ptr<ProtoSchema> schema;
    std::unique_ptr<Downloader> downloader;
    std::unique_ptr<Downloader> downloaderVoice;
    // The player stores, made at start-up.
    std::unique_ptr<Cache> cache;
    // `GameNet`, the server link.
    std::unique_ptr<Net> gameNet;
    // The queue of zip package updates of the hot update.
    std::unique_ptr<ZipDownloader> ZDLoaderInstance;
    std::unique_ptr<MusicPlayer> musicPlayer;
    // `ModuleManager`: the game scene, the global layer, the start/update screen, the game entry
    // and the live table.
    std::unique_ptr<ModuleManager> moduleManager;
    // `REVAREDIV`, the login object.
    std::unique_ptr<RarovGame> REVAREDIV;

    ToastState toastState;

    // The one game scene, on which delayed work that must outlive a table view runs; set by the
    // module manager.
    std::weak_ptr<eng::Node> gameScene;

    // The login object's error report, once it exists.
    std::function<void(const std::string&)> uploadError;
    // The login object's entry into the first scene, run by the start function.
    std::function<void()> enterScene;
    // Asks for this load to be torn down and built again from start-up once the current frame
    // is over (after a hot update). Set by whoever owns the load; unset for a load built by hand.
    std::function<void()> restart;
};

}  // namespace rarov
