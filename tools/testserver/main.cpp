// rarov-testserver: plays a scenario file to the module on loopback, or deals real hands.
//
//   rarov-testserver --scenario demo/demo.json [--port 7010] [--host-settings FILE] [--log FILE]
//                    [--push-log FILE] [--schema FILE] [--seconds N] [--port-file FILE]
//   rarov-testserver --deal [--scenario FILE] [--variant holdem|omaha] [--seats 6] [--blinds 10/20]
//                    [--ante 0] [--seed 5] [--bots mixed|passive|aggressive|random|allin] [--bot-count N] [--hands 0]
//                    [--buy-in CHIPS] [--churn 0] [--think 1.0] [--desk-chips 2000] [--player-uin 20110042]
//                    [--straddle] [--straddle-wait 6] ...
//
// --deal alone deals the demo's table (DealerOptions::demoTable, the defaults shown above); each
// dealing flag changes one thing of it.
//
// In the dealing mode the scenario, when given, answers the commands it scripts; the dealer the
// rest of the login and every table command.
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
    std::string variants;
    for (const auto& name : rarov::testserver::tableKindNames()) variants += (variants.empty() ? "" : ", ") + name;
    std::fprintf(
        stderr,
        "usage: rarov-testserver (--scenario FILE | --deal [dealing options]) [--port N] "
        "[--host-settings FILE] [--log FILE] [--push-log FILE] [--schema FILE] [--seconds N] "
        "[--port-file FILE]\n"
        "dealing options: --variant NAME (the kind of table: %s; omaha deals four hole cards at pot limit, "
        "with its own command numbers and game type 52, and has no straddle), --seats 2..9, --blinds SB/BB, "
        "--ante N, --seed N, --bots STYLE (mixed, passive, aggressive, random, allin), --bot-count N, "
        "--hands N (0: no end), --buy-in CHIPS, --churn P, --think SECONDS, --desk-chips CHIPS, --player-uin UIN, "
        "--straddle (a straddle room: the seat first to act may straddle after the blinds), --straddle-wait "
        "SECONDS\n"
        "--deal alone deals the demo's table: 6 seats, blinds 10/20, ante 0, seed 5, mixed bots in every "
        "seat but one, 2000 of the player's chips at the table, no end\n",
        variants.c_str());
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
    std::string scenarioPath, settingsPath, logPath, pushLogPath, portFile;
    bool deal = false;
    // --deal starts from the demo's table; the dealing flags change it.
    auto dealing = rarov::testserver::DealerOptions::demoTable();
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
        } else if (a == "--push-log") {
            pushLogPath = value();
        } else if (a == "--deal") {
            deal = true;
        } else if (a == "--variant") {
            const std::string v = value();
            auto kind = rarov::testserver::tableKindFromName(v);
            if (!kind) {
                std::fprintf(stderr, "rarov-testserver: unknown variant %s\n", v.c_str());
                return 2;
            }
            dealing.kind = std::move(*kind);
        } else if (a == "--seats") {
            dealing.seats = std::atoi(value().c_str());
        } else if (a == "--blinds") {
            const std::string v = value();
            const auto slash = v.find('/');
            if (slash == std::string::npos) {
                std::fprintf(stderr, "rarov-testserver: --blinds takes SMALL/BIG\n");
                return 2;
            }
            dealing.smallBlind = std::atoll(v.substr(0, slash).c_str());
            dealing.bigBlind = std::atoll(v.substr(slash + 1).c_str());
        } else if (a == "--ante") {
            dealing.ante = std::atoll(value().c_str());
        } else if (a == "--seed") {
            dealing.seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (a == "--bots") {
            const std::string v = value();
            auto style = rarov::testserver::botStyleFromName(v);
            if (!style) {
                std::fprintf(stderr, "rarov-testserver: unknown bot style %s\n", v.c_str());
                return 2;
            }
            dealing.botStyle = *style;
        } else if (a == "--bot-count") {
            dealing.bots = std::atoi(value().c_str());
        } else if (a == "--hands") {
            dealing.hands = std::atoi(value().c_str());
        } else if (a == "--buy-in") {
            dealing.buyIn = std::atoll(value().c_str());
        } else if (a == "--churn") {
            dealing.churn = std::atof(value().c_str());
        } else if (a == "--think") {
            dealing.think = std::atof(value().c_str());
        } else if (a == "--desk-chips") {
            dealing.playerDeskChips = std::atoll(value().c_str());
        } else if (a == "--player-uin") {
            dealing.playerUin = std::atoll(value().c_str());
        } else if (a == "--straddle") {
            dealing.straddle = true;
        } else if (a == "--straddle-wait") {
            dealing.straddleWait = std::atof(value().c_str());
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
    if ((scenarioPath.empty() && !deal) || port < 0 || port > 65535) {
        usage();
        return 2;
    }
    rarov::testserver::Scenario scenario;
    if (!scenarioPath.empty()) {
        auto read = rarov::testserver::Scenario::fromFile(scenarioPath);
        if (!read) {
            std::fprintf(stderr, "rarov-testserver: %s\n", read.error().reason.c_str());
            return 2;
        }
        scenario = std::move(*read);
    }
    rarov::testserver::TestServer::Options options;
    options.port = port;
    options.signKey = signKeyFrom(settingsPath);
    options.schemaPath = schemaPath;
    options.logPath = logPath;
    options.pushLogPath = pushLogPath;
    if (deal) options.deal = dealing;
    try {
        rarov::testserver::TestServer server(options);
        server.setScenario(std::move(scenario));
        if (auto listening = server.listen(); !listening) {
            std::fprintf(stderr, "rarov-testserver: %s\n", listening.error().reason.c_str());
            return 1;
        }
        if (!portFile.empty()) std::ofstream(portFile) << server.port() << "\n";
        if (deal) {
            std::printf("rarov-testserver: dealing %s at %d seats, blinds %lld/%lld, seed %llu%s, on 127.0.0.1:%d\n",
                        dealing.kind.name.c_str(), dealing.seats, static_cast<long long>(dealing.smallBlind),
                        static_cast<long long>(dealing.bigBlind), static_cast<unsigned long long>(dealing.seed),
                        dealing.straddle ? ", straddles" : "", server.port());
        } else {
            std::printf("rarov-testserver: playing %s on 127.0.0.1:%d\n", scenarioPath.c_str(), server.port());
        }
        std::fflush(stdout);
        g_server = &server;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        server.serveFor(seconds);
        g_server = nullptr;
        std::printf("rarov-testserver: %zu connection(s), %zu request(s)\n", server.acceptedCount(),
                    server.requests().size());
        if (auto* dealer = server.dealer())
            std::printf("rarov-testserver: %d hand(s) dealt, %d finished\n", dealer->handsStarted(),
                        dealer->handsFinished());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rarov-testserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
