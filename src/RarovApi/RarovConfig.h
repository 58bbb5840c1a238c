// Start-up: the configuration that prepares one load of the module before it talks to anyone.
// Its constructor runs the steps in order: design resolution, modules, globals from the host,
// resource search paths, the text table, the foreground/background callback and the schema.
#pragma once

#include <string>
#include <vector>

#include "common/EventArgs.h"
#include "eng/ErrorOr.h"

namespace rarov {

class Runtime;

struct BridgeContext;

class RarovConfig {
public:
    static constexpr const char* TAG = "RarovConfig";
    static constexpr const char* kSchemaPath = "res/rarov_net.proto";
    static constexpr const char* kSchemaFile = "rarov_net.proto";
    // The key-value store's file in the writable folder.

    // Throws std::runtime_error when the schema cannot be copied or imported.
    explicit RarovConfig(Runtime& runtime);

    // The resource search order: the update folder first, then what was set before, then the
    // update folder's language, English and common folders, then the packaged ones.
    static std::vector<std::string> resourceSearchPaths(const std::vector<std::string>& before,
                                                        const std::string& updateFolder, const std::string& lang);
    // The schema to import: the update folder's copy when it has one, else the packaged one;
    // empty when neither exists.
    std::string getProtoFilePath() const;
    // The packaged schema, found past the update folder; empty when there is none.
    std::string getPackagedProtoFilePath() const;
    // Copies a file byte for byte to the writable folder under `name` (replacing an older copy).
    static bool copyFileToLocal(const std::string& from, const std::string& name);
    // Hands the host bridge what it reads of the live load: its language, host shell, vibration
    // switch and event bus (each read at the call, from whatever load is live then).
    static void bindBridgeContext(BridgeContext& context);

    // What start-up met that the game server should hear of (sent as error reports once the
    // login object exists).
    const std::vector<std::string>& getReports() const { return _reports; }

private:
    void cleanUpdateFolder();
    void setDesignResolution();
    void loadModules();
    void initGlobalConstants();
    void setResSearchPath();
    void internationalization();
    void registerApp();
    void importProto();
    void loadNet();
    void readEntryConfig();

    // Copies `from` to the writable folder and imports it.
    eng::ErrorOr<void> importProtoFrom(const std::string& from);

    Runtime& _rt;
    std::string _updateFolder;  // ends in "/"
    std::vector<std::string> _reports;
};

}  // namespace rarov
