#include "RarovApi/RarovConfig.h"

#include <filesystem>
#include <stdexcept>

#include "cache/Cache.h"
#include "common/Downloader.h"
#include "common/ET.h"
#include "common/SomeConfig.h"
#include "common/ZipDownloader.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "modules/ModuleManager/GameModes.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/update/UpdateInstaller.h"
#include "music/MusicPlayer.h"
#include "net/Net.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"
#include "net/TcpClient.h"
#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {
eng::FileUtils& files() { return *eng::Director::getInstance()->getFileUtils(); }

// Host values may come as text or as numbers.
std::string textOf(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return "";
    const auto& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return v.dump();
}
}  // namespace

RarovConfig::RarovConfig(Runtime& rt) : _rt(rt) {
    if (rt.host.native) _updateFolder = rt.host.native->getUpdatePath() + "/";
    cleanUpdateFolder();
    setDesignResolution();
    loadModules();
    initGlobalConstants();
    setResSearchPath();
    internationalization();
    registerApp();
    importProto();
    loadNet();
    readEntryConfig();
}

void RarovConfig::cleanUpdateFolder() {
    // Before anything reads the update folder: an update cut short leaves the old set or the new
    // one live, and its leftovers beside the folder go here.
    if (_updateFolder.empty()) return;
    if (auto clean = UpdateInstaller::cleanLeftovers(_updateFolder); !clean)
        logw("the update folder's leftovers cannot all be removed: " + clean.error().reason, TAG);
}

void RarovConfig::setDesignResolution() {
    auto* d = eng::Director::getInstance();
    eng::Size frame = d->getFrameSize();
    d->setDesignResolutionSize(eng::Size(_rt.globals.DEV_SIZE.width, _rt.globals.DEV_SIZE.height),
                               eng::Director::policyForFrame(frame));
}

void RarovConfig::bindBridgeContext(BridgeContext& c) {
    c.vibrationOn = [] {
        Runtime* rt = Runtime::peek();
        return !rt || rt->settings.SHOCK_SETTING;
    };
    c.language = [] {
        Runtime* rt = Runtime::peek();
        return rt ? rt->globals.GAME_LANG : std::string();
    };
    c.native = []() -> ZNative* {
        Runtime* rt = Runtime::peek();
        return rt ? rt->host.native.get() : nullptr;
    };
    c.clearEvents = [] {
        if (Runtime* rt = Runtime::peek()) rt->zt.event.removeAllEvent();
    };
}

void RarovConfig::loadModules() {
    // The framework is the runtime's own; the tables of names are compiled in; the host bridge
    // came with the host. Then the stores, the module manager, the resource and colour tables;
    // the server link follows once the schema is in.
    // The player's settings are the platform's: they outlive a rebuild of the module.
    _rt.keyValueStore = eng::Director::getInstance()->getKeyValueStore();
    if (!_rt.keyValueStore->isOpen())
        logw("the settings file cannot be opened; settings last until the module ends", TAG);
    // The vibration switch is read once per load.
    _rt.settings.load(*_rt.keyValueStore);
    if (Platform* p = _rt.host.platform.get()) bindBridgeContext(p->context);
    // The built-in error text follows the host language as it is now.
    _rt.cache = makeOwned<Cache>(_rt.host.platform ? _rt.host.platform->getLang() : std::string("en"),
                                 *_rt.keyValueStore, _rt.zt.event);
    // The module manager knows the modes only by the entries they register.
    _rt.moduleManager = makeOwned<ModuleManager>(_rt);
    GameModes::registerEntries(*_rt.moduleManager);
    _rt.gameRes = makeOwned<GameRes>();
    _rt.gameColor = makeOwned<GameColor>();
    // The sound player comes last: it reads the switches and the host's sound flag at once.
    _rt.musicPlayer = makeOwned<MusicPlayer>(*_rt.keyValueStore, MusicPlayer::runtimeHooks());
}

void RarovConfig::initGlobalConstants() {
    Globals& g = _rt.globals;
    Platform* p = _rt.host.platform.get();
    if (p) {
        g.GAME_LANG = p->getLang();
        nlohmann::json reg = p->getVokRegInfo();
        g.GAME_VERSION_CODE = textOf(reg, "version");
        g.GAME_CHANNEL_NAME = textOf(reg, "channel");
        g.DIRECTORY_VOICE_CACHE = p->getVoiceCacheDirectory();
        g.DIRECTORY_IMAGE_CACHE = p->getImageCacheDirectory();
    }
    files().createDirectory(files().getWritablePath() + "download/");
    _rt.downloader = makeOwned<Downloader>(g.DIRECTORY_IMAGE_CACHE, 500, 10);
    _rt.downloaderVoice = makeOwned<Downloader>(g.DIRECTORY_VOICE_CACHE, 10, 2);
    _rt.zt.downloader = _rt.downloader.get();
    _rt.zt.downloaderVoice = _rt.downloaderVoice.get();
    _rt.ZDLoaderInstance = makeOwned<ZipDownloader>(*eng::Director::getInstance()->getKeyValueStore());
    bool debug = p && p->isDebugEnv();
    g.HOST_NAME = debug ? SomeConfig::HOST_TEST_NAME : SomeConfig::HOST_RELEASE_NAME;
    g.HTTP_NAME = debug ? "http" : "https";
}

std::vector<std::string> RarovConfig::resourceSearchPaths(const std::vector<std::string>& before, const std::string& u,
                                                          const std::string& lang) {
    std::vector<std::string> paths;
    if (!u.empty()) paths.push_back(u);
    paths.insert(paths.end(), before.begin(), before.end());
    if (!u.empty()) {
        paths.push_back(u + "/res/" + lang + "/");
        paths.push_back(u + "/res/en");
        paths.push_back(u + "/res/");
    }
    for (const std::string& p : {"res/" + lang + "/", "assets/res/" + lang + "/", std::string("res/en"),
                                 std::string("assets/res/en"), std::string("res/"), std::string("assets/res")})
        paths.push_back(p);
    return paths;
}

void RarovConfig::setResSearchPath() {
    std::vector<std::string> before = files().getSearchPaths();
    // The update folder may already stand among them from an earlier load; it goes to the front.
    std::erase_if(before, [&](const std::string& p) { return !_updateFolder.empty() && p == _updateFolder; });
    files().setSearchPaths(resourceSearchPaths(before, _updateFolder, _rt.globals.GAME_LANG));
}

void RarovConfig::internationalization() {
    _rt.gameTxt = makeOwned<GameTxt>();
    if (!_rt.gameTxt->load(_rt.globals.GAME_LANG)) logw("no text table for " + _rt.globals.GAME_LANG, TAG);
}

void RarovConfig::registerApp() {
    if (!_rt.host.native) return;
    _rt.host.native->registerApplicationActions([](const std::string& type) {
        // The host names the change; anything else is not one.
        std::optional<AppAction> action;
        if (type == "show") action = AppAction::Show;
        if (type == "hide") action = AppAction::Hide;
        if (!action) {
            logw("the host reported an application action that is neither show nor hide: " + type, TAG);
            return;
        }
        // Whatever load is live then hears it.
        if (Runtime* rt = Runtime::peek())
            rt->zt.event.dispatch<ET::APPLICATION_ACTIONS_EVENT>(ApplicationActionsArgs{*action});
    });
}

std::string RarovConfig::getProtoFilePath() const {
    if (!_updateFolder.empty()) {
        std::string updated = _updateFolder + kSchemaPath;
        if (files().isFileExist(updated)) return updated;
    }
    return files().fullPathForFilename(kSchemaPath);
}

std::string RarovConfig::getPackagedProtoFilePath() const {
    // Search paths are kept absolute and normalised.
    std::string update;
    if (!_updateFolder.empty()) {
        std::error_code ec;
        update = std::filesystem::absolute(_updateFolder, ec).lexically_normal().generic_string();
        if (update.empty() || update.back() != '/') update += '/';
    }
    for (const std::string& dir : files().getSearchPaths()) {
        if (!update.empty() && dir.rfind(update, 0) == 0) continue;
        if (files().isFileExist(dir + kSchemaPath)) return dir + kSchemaPath;
    }
    return {};
}

bool RarovConfig::copyFileToLocal(const std::string& from, const std::string& name) {
    auto bytes = files().getDataFromFile(from);
    if (!bytes) return false;
    return files().writeDataToFile(*bytes, files().getWritablePath() + name);
}

eng::ErrorOr<void> RarovConfig::importProtoFrom(const std::string& from) {
    if (from.empty() || !copyFileToLocal(from, kSchemaFile))
        throw std::runtime_error("cannot copy the message schema to the writable folder");
    _rt.schema = makeOwned<ProtoSchema>();
    ENG_TRY_VOID(_rt.schema->import(files().getWritablePath(), kSchemaFile));
    ENG_TRY_VOID(NetSerializer::checkSchema(*_rt.schema));
    return {};
}

void RarovConfig::importProto() {
    const std::string from = getProtoFilePath();
    auto imported = importProtoFrom(from);
    const std::string packaged = getPackagedProtoFilePath();
    if (!imported && !packaged.empty() && packaged != from) {
        // An updated schema that cannot carry the link must not keep the module from starting.
        const std::string report =
            "the updated message schema " + from + " cannot be used, the packaged one is: " + imported.error().reason;
        loge(report, TAG);
        _reports.push_back(report);
        imported = importProtoFrom(packaged);
    }
    if (!imported) throw std::runtime_error("cannot import the message schema: " + imported.error().reason);
    logd("message schema imported from " + (_reports.empty() ? from : packaged), TAG);
}

void RarovConfig::loadNet() {
    // Made once the schema is in: the link packs every request with it. The connection is the
    // process's, so a rebuilt load carries on over the one the last load left.
    _rt.gameNet = makeOwned<Net>(_rt, processTcpClient());
    if (Platform* p = _rt.host.platform.get()) {
        // Whatever load is live when the host ends the module.
        p->context.stopNet = [] {
            if (Runtime* rt = Runtime::peek(); rt && rt->gameNet) rt->gameNet->stop();
        };
        // The registration record's `res_md5`: the installed list as the login or the last
        // update left it.
        p->context.resMd5 = [] { return ProcessState::get().STRING_UPDATE_FILE_MD5; };
    }
}

void RarovConfig::readEntryConfig() {
    // Compiled code is never replaced: the entry is named for the record only.
    auto text = files().getStringFromFile("config.json");
    if (!text) return;
    auto cfg = ZtJson::decode(*text);
    if (cfg && cfg->is_object() && cfg->contains("init_cfg") && (*cfg)["init_cfg"].is_object() &&
        (*cfg)["init_cfg"].contains("entry"))
        logi("entry after an update: " + textOf((*cfg)["init_cfg"], "entry") + " (built in; nothing is loaded)", TAG);
}

}  // namespace rarov
