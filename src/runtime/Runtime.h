// The runtime object: everything one load of the module owns (the framework table, the globals
// read from the host, the resource tables, the message schema, the stores and controllers).
// Start-up builds it; a restart after a hot update destroys it and builds it again. Nothing of
// it survives a rebuild: what must outlive it lives in ProcessState.
//
// It stands at the bottom of the tree, just above the framework: it names the services of the
// folders above only by declaration and owns them through `Owned`, whose deleter is made where
// the type is complete, so nothing here includes a folder above. A folder reads the members
// whose types it may include (its own and those below it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "eng/KeyValueStore.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "framework/Zt.h"
#include "runtime/HostServices.h"
#include "runtime/Settings.h"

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

// Unique ownership of a service whose type this header only declares: the deleter is fixed by
// makeOwned<T>() where T is complete.
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

template <class T, class... A>
Owned<T> makeOwned(A&&... args) {
    return Owned<T>(new T(std::forward<A>(args)...), [](T* p) { delete p; });
}

template <class T>
Owned<T> noOwned() {
    return Owned<T>(nullptr, [](T*) {});
}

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
    // True while the voice recording display is in its recording state (the voice controller
    // keeps it; the table's voice button reads it when a touch is cancelled).
    bool GAME_IS_UI_RECORDING_VOICE = false;
};

// The helpers' state of one load (head pictures waiting for a download, the back-key debounce):
// it goes with the load, so a rebuilt runtime starts with none of it.
struct HelperState {
    // The back key's debounce: 1 from a press until its 0.2 s have passed (Util::registerKeyReleased).
    int backKeyCount = 0;
    // The head-picture download each widget waits for, by the widget's address (checked against
    // the weak handle, since an address can be reused), so that a newer request withdraws an
    // older one that would otherwise land later and put the earlier portrait back.
    struct PendingHead {
        std::weak_ptr<eng::Node> target;
        int task = 0;
        int listener = 0;
    };
    std::map<const eng::Node*, PendingHead> pendingHeads;
    // The uses that have held a chip amount at the table's range and logged it (chips::held):
    // each logs its first only.
    std::set<std::string, std::less<>> chipsHeld;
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

    Owned<GameRes> gameRes = noOwned<GameRes>();
    Owned<GameColor> gameColor = noOwned<GameColor>();
    Owned<GameTxt> gameTxt = noOwned<GameTxt>();
    Owned<ProtoSchema> schema = noOwned<ProtoSchema>();
    Owned<Downloader> downloader = noOwned<Downloader>();
    Owned<Downloader> downloaderVoice = noOwned<Downloader>();
    // The player stores, made at start-up.
    Owned<Cache> cache = noOwned<Cache>();
    // `GameNet`, the server link.
    Owned<Net> gameNet = noOwned<Net>();
    // The queue of zip package updates of the hot update.
    Owned<ZipDownloader> ZDLoaderInstance = noOwned<ZipDownloader>();
    Owned<MusicPlayer> musicPlayer = noOwned<MusicPlayer>();
    // `ModuleManager`: the game scene, the global layer, the start/update screen, the game entry
    // and the live table.
    Owned<ModuleManager> moduleManager = noOwned<ModuleManager>();
    // `REVAREDIV`, the login object.
    Owned<RarovGame> REVAREDIV = noOwned<RarovGame>();

    HelperState helpers;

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
