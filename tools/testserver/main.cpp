// rarov-testserver: plays a scenario file to the module on loopback.
//
//   rarov-testserver --scenario demo/demo.json [--port 7010] [--host-settings FILE] [--log FILE]
//                    [--schema FILE] [--seconds N] [--port-file FILE]
//
// The signing key is the desktop host's setting: "native.signKey" of the host settings file,
// else the RAROV_SIGN_KEY environment variable. It is never printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TestServer.h"

namespace {

rarov::testserver::TestServer* g_server = nullptr;

void onSignal(int) {
    if (g_server) g_server->requestStop();
}

void usage() {
    std::fprintf(stderr,
                 "usage: rarov-testserver --scenario FILE [--port N] [--host-settings FILE] [--log FILE] "
                 "[--schema FILE] [--seconds N] [--port-file FILE]\n");
}

std::string signKeyFrom(const std::string& settingsPath) {
    std::string key;
    if (!settingsPath.empty()) {
        std::ifstream in(settingsPath);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("native") && j["native"].is_object())
            key = j["native"].value("signKey", std::string());
    }
    if (key.empty())
        if (const char* e = std::getenv("RAROV_SIGN_KEY")) key = e;
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioPath, settingsPath, logPath, portFile;
    std::string schemaPath = RAROV_TESTSERVER_SCHEMA;
    int port = 7010;
    double seconds = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rarov-testserver: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scenario") {
            scenarioPath = value();
        } else if (a == "--port") {
            port = std::atoi(value().c_str());
        } else if (a == "--host-settings") {
            settingsPath = value();
        } else if (a == "--log") {
            logPath = value();
        } else if (a == "--schema") {
            schemaPath = value();
        } else if (a == "--seconds") {
            seconds = std::atof(value().c_str());
        } else if (a == "--port-file") {
            portFile = value();
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "rarov-testserver: unknown flag %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (scenarioPath.empty() || port < 0 || port > 65535) {
        usage();
        return 2;
    }
    auto scenario = rarov::testserver::Scenario::fromFile(scenarioPath);
    if (!scenario) {
        std::fprintf(stderr, "rarov-testserver: %s\n", scenario.error().reason.c_str());
        return 2;
    }
    rarov::testserver::TestServer::Options options;
    options.port = port;
    options.signKey = signKeyFrom(settingsPath);
    options.schemaPath = schemaPath;
    options.logPath = logPath;
    try {
        rarov::testserver::TestServer server(options);
        server.setScenario(std::move(*scenario));
        if (auto listening = server.listen(); !listening) {
            std::fprintf(stderr, "rarov-testserver: %s\n", listening.error().reason.c_str());
            return 1;
        }
        if (!portFile.empty()) std::ofstream(portFile) << server.port() << "\n";
        std::printf("rarov-testserver: playing %s on 127.0.0.1:%d\n", scenarioPath.c_str(), server.port());
        std::fflush(stdout);
        g_server = &server;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        server.serveFor(seconds);
        g_server = nullptr;
        std::printf("rarov-testserver: %zu connection(s), %zu request(s)\n", server.acceptedCount(),
                    server.requests().size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rarov-testserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
