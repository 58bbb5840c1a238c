// rarov-testserver: plays a scenario file to the module on loopback, or deals real hands.
//
//   rarov-testserver --scenario demo/demo.json [--port 7010] [--host-settings FILE] [--log FILE]
//                    [--push-log FILE] [--schema FILE] [--seconds N] [--port-file FILE]
//   rarov-testserver --deal [--scenario FILE] [--variant holdem|omaha|sng] [--seats 6] [--blinds 10/20] [--ante 0]
//                    [--seed 5] [--bots mixed|passive|aggressive|random|allin] [--bot-count N] [--hands 0]
//                    [--buy-in CHIPS] [--churn 0] [--think 1.0] [--turn-time 12] [--desk-chips 2000]
//                    [--player-uin 20110042] [--player-gold 100000] [--straddle] [--straddle-wait 6]
//                    [--no-spectator-chat] [--bot-chat 0.02] [--delay CMD:SECONDS ...]
//                    [--insurance] [--runs] [--runs-agree 10] [--insurance-time 25] [--insurance-delay 30]
//                    [--http-port 8800] [--voice-dir DIR] [--bot-voice 0] [--bot-voice-clip FILE]
//                    [--level-time 180] [--join-gap 1]
//                    [--tables 3] [--blind-conf 1] [--break-after 0] [--break-time 60] [--stop-enroll-level 2]
//                    [--rebuys 1] [--addons 1] [--rebuy-gold 100] [--addon-gold 100] [--addon-chips CHIPS]
//                    [--service-rate 10] [--rebuy-revive 15] [--addon-revive 15] [--paid N] [--bot-hand-time 15]
//                    [--mtt-demo]
//
// --deal alone deals the demo's table (DealerOptions::demoTable, the defaults shown above, bots
// that chat now and then); each dealing flag changes one thing of it. `--help` lists them all.
//
// In the dealing mode the scenario, when given, answers the commands it scripts; the dealer the
// rest of the login and every table command. Several connections, each with its own login, play
// at the one table.
//
// The signing key is the desktop host's setting: "native.signKey" of the host settings file,
// else the RAROV_SIGN_KEY environment variable. It is never printed.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "TestServer.h"
#include "common/CMD.h"

namespace {

// Points at the server only while it is serving. A signal handler takes no context argument, so
// this is how it reaches the server, which is a local of main. It owns nothing.
rarov::testserver::TestServer* g_server = nullptr;

// Passes on the wish to stop and returns. The run itself ends in main when serveFor comes back, so
// the closing counts are still printed. The handler stays installed after serving, when the
// pointer is null again, and the check turns a late signal into nothing.
void onSignal(int) {
    if (g_server) g_server->requestStop();
}

// The caller picks the stream: stdout when help was asked for, stderr after a bad command line.
// The text is one printf format with a single %s, filled by the list of kinds, so a literal
// percent sign added to it has to be doubled.
void usage(std::FILE* to) {
    std::string variants;
    // Taking the names from the table kinds keeps the help in step with what --variant accepts.
    // The separator goes before every name but the first, so two names a and b read "a, b".
    for (const auto& name : rarov::testserver::tableKindNames()) variants += (variants.empty() ? "" : ", ") + name;
    std::fprintf(to,
                 "usage: rarov-testserver (--scenario FILE | --deal [dealing options]) [options]\n"
                 "\n"
                 "  --scenario FILE        answer by a scenario file (with --deal: the commands it scripts)\n"
                 "  --port N               the loopback port (7010; 0: any free port)\n"
                 "  --port-file FILE       write the port listened on to FILE\n"
                 "  --host-settings FILE   the desktop host settings, for native.signKey (else RAROV_SIGN_KEY)\n"
                 "  --schema FILE          the message schema (the module's res/rarov_net.proto)\n"
                 "  --log FILE             append every request, decoded, as JSON lines\n"
                 "  --push-log FILE        append every push sent, as JSON lines\n"
                 "  --seconds N            stop after N seconds (default: run until stopped)\n"
                 "  --help, -h             this text\n"
                 "\n"
                 "dealing options (--deal alone deals the demo's table: 6 seats, blinds 10/20, ante 0, seed 5,\n"
                 "mixed bots in every seat but one, 2000 of each player's chips at the table, no end):\n"
                 "  --deal                 deal real hands\n"
                 "  --variant NAME         the kind of table: %s (holdem); omaha deals four hole cards\n"
                 "                         at pot limit, by its own command numbers, game type 52, no straddle;\n"
                 "                         sng is a sit-and-go of hold'em, game type 51: bots fill the seats one\n"
                 "                         by one, every seat starts with the buy-in, the blinds rise on a clock\n"
                 "                         and the contest ends when one player has every chip; mtt is a\n"
                 "                         multi-table tournament, game type 53: --tables tables of --seats,\n"
                 "                         bots in every seat but the player's, the blinds of the client's\n"
                 "                         schedule, rebuys, an add-on, a break, balancing and the final table\n"
                 "  --level-time SECONDS   sng, mtt: how long each blind level lasts (180)\n"
                 "  --tables N             mtt: tables at the start (3)\n"
                 "  --blind-conf N         mtt: the blind schedule, 1 or 2 (1)\n"
                 "  --break-after LEVEL    mtt: a break after this level, 0 for none (0)\n"
                 "  --break-time SECONDS   mtt: how long the break lasts (60)\n"
                 "  --stop-enroll-level N  mtt: the last level of the rebuys; the add-on comes at the next (2)\n"
                 "  --rebuys N             mtt: rebuys a player may make (1)\n"
                 "  --addons N             mtt: add-ons a player may make (1)\n"
                 "  --rebuy-gold GOLD      mtt: a rebuy's price before the service (100)\n"
                 "  --addon-gold GOLD      mtt: an add-on's price before the service (100)\n"
                 "  --addon-chips CHIPS    mtt: what an add-on gives (the starting stack)\n"
                 "  --service-rate P       mtt: the service on a purchase, percent of its gold, rounded down (10)\n"
                 "  --rebuy-revive SECONDS mtt: how long a busted player is offered a rebuy (15)\n"
                 "  --addon-revive SECONDS mtt: how long a busted player is offered the add-on (15)\n"
                 "  --paid N               mtt: paid places (one in six entrants)\n"
                 "  --bot-hand-time SECONDS  mtt: a hand every so many seconds at the tables of bots alone (15)\n"
                 "  --mtt-demo             mtt: the demo's tournament (3 tables of 6, all-in bots, a level a\n"
                 "                         minute, a break after level 2, top 3 paid, the player's kings\n"
                 "                         against aces in its first hand); later flags change it\n"
                 "  --join-gap SECONDS     sng: from one bot taking a seat to the next, before the start (1)\n"
                 "  --seats N              seats at the table, 2 to 9 (6)\n"
                 "  --blinds SB/BB         the blinds (10/20)\n"
                 "  --ante N               the ante (0)\n"
                 "  --seed N               the seed of the decks and the bots (5)\n"
                 "  --bots STYLE           mixed, passive, aggressive, random or allin (mixed)\n"
                 "  --bot-count N          bots at the table (default: a seat kept for each client)\n"
                 "  --hands N              hands to deal, 0 for no end (0)\n"
                 "  --buy-in CHIPS         a bot's stack and the usual buy-in (100 big blinds); sng: each stack\n"
                 "  --churn P              per hand, the chance that a bot leaves and another comes (0)\n"
                 "  --think SECONDS        a bot's time to act (1)\n"
                 "  --turn-time SECONDS    a client's time to act before the server acts for it (12)\n"
                 "  --desk-chips CHIPS     each client's chips already at the table, 0 for a buy-in (2000)\n"
                 "  --player-uin UIN       the uin of a login without an openid (20110042)\n"
                 "  --player-gold GOLD     each client's gold outside the table (100000)\n"
                 "  --straddle             a straddle room: the seat first to act may straddle after the blinds\n"
                 "  --straddle-wait SECONDS  how long the straddle offer stays open (6)\n"
                 "  --no-spectator-chat    refuse chat and expressions to a client without a seat\n"
                 "  --bot-chat P           after each of its turns a bot says a line, and throws an expression,\n"
                 "                         each with this chance (0.02)\n"
                 "  --delay CMD:SECONDS    answer command CMD (a number or a name) SECONDS late; repeatable\n"
                 "  --insurance            an insurance room: an all-in before the river is offered to the\n"
                 "                         player ahead, insured against the others' outs by the room's odds\n"
                 "  --runs                 the all-in leader may run the rest of the board two or three times\n"
                 "  --runs-agree SECONDS   the other players of the decision must agree to the runs, each within\n"
                 "                         SECONDS\n"
                 "  --insurance-time SECONDS  the leader's countdown (25)\n"
                 "  --insurance-delay SECONDS  what one bought delay of it adds (30)\n"
                 "  --http-port N          the voice clips' upload and file service (8800 with --deal, the\n"
                 "                         module's test host; 0: any free port; -1: none)\n"
                 "  --voice-dir DIR        where uploaded clips are kept (a folder under the system's temp)\n"
                 "  --bot-voice P          after each of its turns a bot sends a voice message with this chance (0)\n"
                 "  --bot-voice-clip FILE  the 16-bit WAV clip the bots send (apps/desktop/voice-tone.wav)\n",
                 variants.c_str());
}

// The settings file wins and the environment is asked only when the file yields nothing: no path
// given, no readable JSON, no such member, or an empty key. With neither source the result is an
// empty string, which is handed on without a message.
std::string signKeyFrom(const std::string& settingsPath) {
    std::string key;
    if (!settingsPath.empty()) {
        std::ifstream in(settingsPath);
        // The false argument turns parse errors into a discarded value instead of an exception. A
        // missing file or broken JSON therefore fails the is_object test below and falls through
        // to the environment.
        auto j = nlohmann::json::parse(in, nullptr, false);
        // Both levels are tested because value() throws on anything that is not an object. A
        // "native" object without the key gives the empty default.
        if (j.is_object() && j.contains("native") && j["native"].is_object())
            key = j["native"].value("signKey", std::string());
    }
    // An empty key in the file counts as no key at all, so the environment can still supply one.
    // getenv returns null for an unset variable, and a string must not be built from that.
    if (key.empty())
        if (const char* e = std::getenv("RAROV_SIGN_KEY")) key = e;
    return key;
}

}  // namespace

// Works in stages: read the flags from left to right, check what depends on several of them, load
// the scenario, fill the server's options, then listen and serve. It returns 2 for a command line
// or scenario it cannot use, 1 when listening fails or the server throws, and 0 after serving or
// after --help.
int main(int argc, char** argv) {
    std::string scenarioPath, settingsPath, logPath, pushLogPath, portFile;
    bool deal = false;
    // --deal starts from the demo's table; the dealing flags change it.
    auto dealing = rarov::testserver::DealerOptions::demoTable();
    // The program's bots chat now and then; the in-process table's stay quiet unless asked.
    dealing.botChat = 0.02;
    // Keyed by command number, so a repeated --delay for the same command replaces the earlier
    // one, while different commands add up.
    std::map<int, double> delays;
    // Remembers that the flag was given, since its amount may be 0 and could not tell that apart.
    // The tournament step after the loop relies on it.
    bool addonChipsGiven = false;
    std::string schemaPath = RAROV_TESTSERVER_SCHEMA;
    int port = 7010;
    // Empty means the flag was not given, which differs from 0 (any free port) and -1 (no
    // service). The default of 8800 is filled in later, once it is known whether --deal was among
    // the flags.
    std::optional<int> httpPort;
    std::string voiceDir;
    std::string botVoiceClip = RAROV_TESTSERVER_VOICE_CLIP;
    // Negative stands for no time limit. It goes to serveFor unchanged.
    double seconds = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current flag and moves i onto it, so the loop does not read
        // the value as a flag of its own. Call it exactly once per flag that has a value. Whatever
        // follows is taken as it stands: "--log --deal" names a log file "--deal" and deals
        // nothing.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rarov-testserver: %s needs a value\n", a.c_str());
                // Leaves the whole program, because a return here would only leave the lambda and
                // the branches expect a string.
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
            // Only the kind changes here. Checks that depend on it wait until after the loop,
            // because --seats or --buy-in may come before or after --variant.
            dealing.kind = std::move(*kind);
        } else if (a == "--level-time") {
            // Stored twice, once for the table and once for the tournament settings, so the flag
            // works whichever kind is chosen and wherever --variant stands on the line.
            dealing.levelTime = std::atof(value().c_str());
            dealing.mtt.levelTime = dealing.levelTime;
            // atof gives 0 for text that holds no number, so this test refuses words as well as
            // zero and negative times.
            if (dealing.levelTime <= 0) {
                std::fprintf(stderr, "rarov-testserver: --level-time takes a number of seconds above 0\n");
                return 2;
            }
        } else if (a == "--mtt-demo") {
            // Replaces the whole set of dealing options, so the order of flags matters:
            // "--mtt-demo --seats 8" plays with 8 seats, while "--seats 8 --mtt-demo" goes back to
            // the demo's number. Only the chat chance is carried over from what was set before.
            auto demo = rarov::testserver::DealerOptions::mttDemo();
            demo.botChat = dealing.botChat;
            demo.playerDeskChips = 0;
            dealing = std::move(demo);
        } else if (a == "--tables" || a == "--blind-conf" || a == "--break-after" || a == "--stop-enroll-level" ||
                   a == "--rebuys" || a == "--addons" || a == "--rebuy-revive" || a == "--addon-revive" ||
                   a == "--paid") {
            const int n = std::atoi(value().c_str());
            auto& m = dealing.mtt;
            // The reference binds straight to the chosen member, which works because every arm is
            // an int of the same struct. The last arm has no test and stands for --paid, so a flag
            // added to the condition above needs its own arm here, or its number would land in
            // paidPlaces.
            int& field = a == "--tables"              ? m.tables
                         : a == "--blind-conf"        ? m.blindConf
                         : a == "--break-after"       ? m.breakAfterLevel
                         : a == "--stop-enroll-level" ? m.stopEnrollLevel
                         : a == "--rebuys"            ? m.maxRebuys
                         : a == "--addons"            ? m.maxAddons
                         : a == "--rebuy-revive"      ? m.rebuyRevive
                         : a == "--addon-revive"      ? m.addonRevive
                                                      : m.paidPlaces;
            // Tested before the field is written. Zero is a real choice for most of these flags,
            // such as no break or no rebuys, but a tournament needs at least one table and the
            // schedule is 1 or 2. For those two, text without a number becomes 0 and is refused.
            if (n < 0 || (a == "--tables" && n < 1) || (a == "--blind-conf" && n != 1 && n != 2)) {
                std::fprintf(stderr, "rarov-testserver: %s takes a number it can use\n", a.c_str());
                return 2;
            }
            field = n;
        } else if (a == "--break-time" || a == "--service-rate" || a == "--bot-hand-time") {
            const double v = std::atof(value().c_str());
            // A break or a service rate of 0 is accepted, but the time between hands at the bots'
            // tables has to be above 0.
            if (v < 0 || (a == "--bot-hand-time" && v <= 0)) {
                std::fprintf(stderr, "rarov-testserver: %s takes a number of at least 0\n", a.c_str());
                return 2;
            }
            (a == "--break-time"     ? dealing.mtt.breakTime
             : a == "--service-rate" ? dealing.mtt.serviceRate
                                     : dealing.mttHandTime) = v;
        } else if (a == "--rebuy-gold" || a == "--addon-gold" || a == "--addon-chips") {
            // Read as long long because these are amounts of gold or chips, which may exceed an
            // int. Zero is accepted for all three.
            const long long v = std::atoll(value().c_str());
            if (v < 0) {
                std::fprintf(stderr, "rarov-testserver: %s takes an amount of at least 0\n", a.c_str());
                return 2;
            }
            (a == "--rebuy-gold"   ? dealing.mtt.rebuyGold
             : a == "--addon-gold" ? dealing.mtt.addonGold
                                   : dealing.mtt.addonChips) = v;
            // Set even for an amount of 0, so that a deliberate 0 is not overwritten by the buy-in
            // later.
            if (a == "--addon-chips") addonChipsGiven = true;
        } else if (a == "--join-gap") {
            // A negative gap is raised to 0 instead of being refused.
            dealing.joinGap = std::max(0.0, std::atof(value().c_str()));
        } else if (a == "--seats") {
            dealing.seats = std::atoi(value().c_str());
        } else if (a == "--blinds") {
            const std::string v = value();
            // With "10/20" the slash is at index 2, so the small blind is read from "10" and the
            // big blind from "20", which starts at index 3. Without a slash there is no telling
            // which blind was meant, and the flag is refused.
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
            // strtoull covers the full unsigned 64-bit range, where atoll would stop at the signed
            // maximum.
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
        } else if (a == "--turn-time") {
            dealing.turnTime = std::atof(value().c_str());
        } else if (a == "--player-gold") {
            dealing.playerGold = std::atoll(value().c_str());
        } else if (a == "--no-spectator-chat") {
            dealing.spectatorChat = false;
        } else if (a == "--bot-chat") {
            dealing.botChat = std::atof(value().c_str());
        } else if (a == "--insurance") {
            dealing.insurance = true;
        } else if (a == "--runs") {
            dealing.runs = true;
        } else if (a == "--runs-agree") {
            // Turns on the need for agreement and sets its time, but does not turn on the runs
            // themselves; --runs does that. Anything below 1 second, including text without a
            // number, becomes 1.
            dealing.runsAgree = true;
            dealing.runsAgreeTime = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--insurance-time") {
            dealing.insuranceTime = std::atof(value().c_str());
        } else if (a == "--insurance-delay") {
            dealing.insuranceDelay = std::atoi(value().c_str());
        } else if (a == "--http-port") {
            httpPort = std::atoi(value().c_str());
        } else if (a == "--voice-dir") {
            voiceDir = value();
        } else if (a == "--bot-voice") {
            dealing.botVoice = std::atof(value().c_str());
        } else if (a == "--bot-voice-clip") {
            botVoiceClip = value();
        } else if (a == "--delay") {
            const std::string v = value();
            // Splits at the last colon, so the seconds are whatever follows it. With no colon the
            // name stays empty and the delay becomes -1, which the test below refuses.
            const auto colon = v.rfind(':');
            const std::string name = colon == std::string::npos ? "" : v.substr(0, colon);
            // The command may be given by name or by number: the name table is asked first, and
            // what it does not know is read as a number. With "12:0.5", if no command is named
            // "12", the command is 12 and the delay half a second. An unknown word reads as 0 and
            // is refused.
            const rarov::CMD::Row* row = rarov::CMD::byName(name);
            const int cmd = row ? row->number : std::atoi(name.c_str());
            const double late = colon == std::string::npos ? -1 : std::atof(v.substr(colon + 1).c_str());
            if (cmd <= 0 || late < 0) {
                std::fprintf(stderr, "rarov-testserver: --delay takes CMD:SECONDS\n");
                return 2;
            }
            delays[cmd] = late;
        } else if (a == "--schema") {
            schemaPath = value();
        } else if (a == "--seconds") {
            seconds = std::atof(value().c_str());
        } else if (a == "--port-file") {
            portFile = value();
        } else if (a == "--help" || a == "-h") {
            // Acts as soon as it is reached: flags after it are not read, but a bad flag before it
            // has already ended the program with 2.
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "rarov-testserver: unknown flag %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Checked after the loop because either of the two modes may be named last. Port 0 passes, as
    // it asks for any free port, and 65535 is the highest TCP port.
    if ((scenarioPath.empty() && !deal) || port < 0 || port > 65535) {
        usage(stderr);
        return 2;
    }
    // A tournament's stacks are the buy-in when one is given, and an add-on gives as much unless
    // told otherwise.
    if (dealing.kind.tournament()) {
        // Without a buy-in the tournament keeps the stacks already in its settings.
        if (dealing.buyIn > 0) dealing.mtt.startChips = dealing.buyIn;
        // Has to follow the line above, as it copies the starting stack just set. "--buy-in 5000"
        // alone gives stacks and add-ons of 5000; with "--addon-chips 3000" as well, the stacks
        // are 5000 and the add-on stays 3000.
        if (!addonChipsGiven && dealing.buyIn > 0) dealing.mtt.addonChips = dealing.mtt.startChips;
        if (dealing.seats < 2 || dealing.seats > 9) {
            std::fprintf(stderr, "rarov-testserver: a tournament table has 2 to 9 seats\n");
            return 2;
        }
    }
    // Stays empty when only --deal is given, and is handed to the server all the same.
    rarov::testserver::Scenario scenario;
    if (!scenarioPath.empty()) {
        // Read before the server is built, so a scenario that cannot be used ends the program
        // before any port is opened.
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
    // Dealing flags given without --deal are still read and checked above, but they do not reach
    // the server.
    if (deal) options.deal = dealing;
    options.delays = delays;
    // Fills in the port only when the flag was absent. An explicit -1 is a value too, so it is
    // kept and then fails the range test below.
    if (!httpPort && deal) httpPort = 8800;
    // A number outside the port range leaves all three voice options untouched, and that is how -1
    // turns the service off.
    if (httpPort && *httpPort >= 0 && *httpPort <= 65535) {
        options.voicePort = *httpPort;
        options.voiceFolder = voiceDir;
        options.botVoiceClip = botVoiceClip;
    }
    try {
        // Lives inside the try block, so its closing counts have to be read there, and g_server
        // must not keep its address beyond it.
        rarov::testserver::TestServer server(options);
        // Done before listening, so the scenario is in place before a client can connect.
        server.setScenario(std::move(scenario));
        // A failure to listen comes back as a value with a reason, not as an exception, so it
        // needs its own exit beside the catch below.
        if (auto listening = server.listen(); !listening) {
            std::fprintf(stderr, "rarov-testserver: %s\n", listening.error().reason.c_str());
            return 1;
        }
        // Written only once the server listens, and with the port it really has, which matters
        // when 0 was asked for. The temporary stream closes at the end of the statement, so the
        // file is complete before serving starts and a script can wait for it.
        if (!portFile.empty()) std::ofstream(portFile) << server.port() << "\n";
        if (auto* voice = server.voiceHttp())
            std::printf("rarov-testserver: voice clips on %s\n", voice->origin().c_str());
        if (deal) {
            // The casts make the arguments match %lld and %llu whatever integer types the options
            // use. The port is asked of the server because the one given may have been 0.
            std::printf(
                "rarov-testserver: dealing %s at %d seats, blinds %lld/%lld, seed %llu%s%s%s, on 127.0.0.1:%d\n",
                dealing.kind.name.c_str(), dealing.seats, static_cast<long long>(dealing.smallBlind),
                static_cast<long long>(dealing.bigBlind), static_cast<unsigned long long>(dealing.seed),
                dealing.straddle ? ", straddles" : "", dealing.insurance ? ", insurance" : "",
                dealing.runs ? ", runs" : "", server.port());
        } else {
            std::printf("rarov-testserver: playing %s on 127.0.0.1:%d\n", scenarioPath.c_str(), server.port());
        }
        // Standard output is usually buffered in blocks when it goes to a pipe or a file. Without
        // the flush a program waiting for these lines might not see them until the server stops.
        std::fflush(stdout);
        // Set before the handlers are installed, so the first signal they catch already finds the
        // server. A signal that comes earlier still has its default effect.
        g_server = &server;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // Holds main here until the time is up or a stop is requested. Everything below reports on
        // a finished run.
        server.serveFor(seconds);
        // Cleared before the server is destroyed at the end of the block, because the handlers
        // remain installed and could otherwise follow a pointer to a dead object.
        g_server = nullptr;
        std::printf("rarov-testserver: %zu connection(s), %zu request(s)\n", server.acceptedCount(),
                    server.requests().size());
        // There is a dealer to report on only when the server has one, so a plain scenario run
        // prints just the line above.
        if (auto* dealer = server.dealer())
            std::printf("rarov-testserver: %d hand(s) dealt, %d finished\n", dealer->handsStarted(),
                        dealer->handsFinished());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rarov-testserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
