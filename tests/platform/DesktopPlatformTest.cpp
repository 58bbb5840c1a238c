/*
 * Holds the desktop host shell to what its JSON settings and arguments say. DesktopPlatform takes
 * its answers, notices and delayed address results from the JSON it is constructed with, and
 * withOverrides merges command-line arguments into such a JSON. DesktopNative supplies the keys
 * and turns SDL window events into hide and show. The fixture tests run on the engine that
 * BridgeRuntime resets, where a delayed answer arrives only once the test advances the clock. The
 * other tests build their objects directly, and the last one reads the settings file from the
 * source tree.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "RarovApi/RarovConfig.h"
#include "RarovApi/RarovMain.h"
#include "eng/FileUtils.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/BridgeFakes.h"
#include "platform/windows/DesktopHost.h"

using namespace rarov;

namespace {

class DesktopPlatformTest : public ::testing::Test {
protected:
    // New for each test, since gtest makes a fixture object per test. Its temporary directory also
    // takes the notices files written below.
    test::BridgeRuntime host;
    // A file that can't be opened gives an empty list, as the first getline fails, so callers have
    // to check the number of lines or that there is some text.
    std::vector<std::string> lines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(DesktopPlatformTest, TestAnswersAreTheDefaultsAndSettingsOverrideThem) {
    // The getters return numbers, texts, flags and JSON, so read turns each answer into JSON and
    // one table can hold them all.
    struct Case {
        const char* what;
        nlohmann::json settings;
        std::function<nlohmann::json(DesktopPlatform&)> read;
        nlohmann::json expected;
    };
    auto j = [](auto v) { return nlohmann::json(v); };
    // A row with {} as settings asks for the default. Some answers are derived: game type 51 gives
    // enter source 52 and room 20001, while type 53 gives room 0. The server list row puts in two
    // entries and expects only the first back.
    const Case cases[] = {
        {"game type", {}, [=](DesktopPlatform& p) { return j(p.getVokGameType()); }, 50},
        {"language", {}, [=](DesktopPlatform& p) { return j(p.getLang()); }, "id"},
        {"language set", {{"language", "en"}}, [=](DesktopPlatform& p) { return j(p.getLang()); }, "en"},
        {"method", {}, [=](DesktopPlatform& p) { return j(p.getVokMethod()); }, 2},
        {"method set", {{"inputMethod", 1}}, [=](DesktopPlatform& p) { return j(p.getVokMethod()); }, 1},
        {"invite code keeps its zeros",
         {{"inviteCode", "004521"}},
         [=](DesktopPlatform& p) { return j(p.getVokInviteCode()); },
         "004521"},
        {"enter source for 50", {}, [=](DesktopPlatform& p) { return j(p.getVokEnterSource()); }, 50},
        {"enter source for 51", {{"gameType", 51}}, [=](DesktopPlatform& p) { return j(p.getVokEnterSource()); }, 52},
        {"room for 51", {{"gameType", 51}}, [=](DesktopPlatform& p) { return p.getVokCreateArgs()["room_id"]; }, 20001},
        {"room for 56", {{"gameType", 56}}, [=](DesktopPlatform& p) { return p.getVokCreateArgs()["room_id"]; }, 50008},
        {"room for 53", {{"gameType", 53}}, [=](DesktopPlatform& p) { return p.getVokCreateArgs()["room_id"]; }, 0},
        {"room name", {}, [=](DesktopPlatform& p) { return p.getVokCreateArgs()["room_name"]; }, "测试房间"},
        {"create args merged",
         {{"roomCreateArgs", {{"seat_limit", 6}}}},
         [=](DesktopPlatform& p) {
             // Packs two members into one number: seat_limit 6 from the settings and bury_card 1
             // from the defaults give 6 * 10 + 1 = 61. Had the settings replaced the default
             // arguments instead of being merged into them, bury_card would be missing.
             return j(p.getVokCreateArgs()["seat_limit"].get<int>() * 10 +
                      p.getVokCreateArgs()["bury_card"].get<int>());
         },
         61},
        {"match", {}, [=](DesktopPlatform& p) { return j(p.getVokMatchId()); }, 241},
        {"plays by default", {}, [=](DesktopPlatform& p) { return j(p.getVokJustView()); }, 0},
        {"watch only", {{"justView", 1}}, [=](DesktopPlatform& p) { return j(p.getVokJustView()); }, 1},
        {"watched player", {}, [=](DesktopPlatform& p) { return j(p.getVokViewOpenId()); }, "0"},
        {"watched player set",
         {{"viewOpenId", "30220071"}},
         [=](DesktopPlatform& p) { return j(p.getVokViewOpenId()); },
         "30220071"},
        {"match desk", {}, [=](DesktopPlatform& p) { return j(p.getVokViewMatchDeskId()); }, 0},
        {"server list",
         {{"ip", {{{"ip", "10.0.0.2"}, {"port", 7100}}, {{"ip", ""}, {"port", 1}}}}},
         [=](DesktopPlatform& p) { return nlohmann::json::parse(bridge::addressListJson(p.getVokHost())); },
         nlohmann::json::parse(R"([{"ip":"10.0.0.2","port":7100}])")},
        {"debug", {}, [=](DesktopPlatform& p) { return j(p.isDebugEnv()); }, true},
        {"location never blocks", {}, [=](DesktopPlatform& p) { return j(p.getVokGPSState()); }, 1},
        {"voice folder",
         {},
         [=](DesktopPlatform& p) {
             // The writable path is known only at run time, so the comparison is made in here and
             // the row expects true.
             return j(p.getVoiceCacheDirectory() ==
                      eng::Director::getInstance()->getFileUtils()->getWritablePath() + "download/voice/");
         },
         true},
        {"judgeInBack", {}, [=](DesktopPlatform& p) { return j(p.judgeInBack()); }, true},
        {"judgeInBack flipped",
         {{"judgeInBack", false}},
         [=](DesktopPlatform& p) { return j(p.judgeInBack()); },
         false},
        {"account change", {}, [=](DesktopPlatform& p) { return j(p.getVokIsAccountChange()); }, false},
        {"account change flipped",
         {{"accountChange", true}},
         [=](DesktopPlatform& p) { return j(p.getVokIsAccountChange()); },
         true},
        {"login type", {}, [=](DesktopPlatform& p) { return j(p.getVokLoginType()); }, 4},
        {"wifi", {}, [=](DesktopPlatform& p) { return j(p.isEnabledWifi()); }, false},
        {"battery", {}, [=](DesktopPlatform& p) { return j(p.getBatteryLevel()); }, 50},
        {"base version", {}, [=](DesktopPlatform& p) { return j(*p.getBaseVersion()); }, "1.0.73"},
    };
    for (const Case& c : cases) {
        // The {} of a row makes a null JSON value and not an empty object, so it is replaced
        // before the platform gets it. Each row has its own platform and no setting carries over
        // to the next.
        DesktopPlatform p(c.settings.is_null() ? nlohmann::json::object() : c.settings);
        EXPECT_EQ(c.read(p), c.expected) << c.what;
    }
}

TEST_F(DesktopPlatformTest, RegistrationRecordIsSignedAndHasNoPackageName) {
    DesktopPlatform p(nlohmann::json{{"openId", "20110042"}, {"accessToken", "Ab9jH4cH1uT4lM6qH2fM9xI1dO6rI6qD"}});
    // The fixture's runtime was made without a platform, so this one's context is bound by hand
    // before the record is asked for.
    RarovConfig::bindBridgeContext(p.context);
    nlohmann::json reg = p.getVokRegInfo();
    EXPECT_EQ(reg["channel"], "DUVELT_IOS_001");
    EXPECT_EQ(reg["os"], "ios");
    EXPECT_EQ(reg["version"], "450");
    EXPECT_EQ(reg["sign"], "37e2bd66f1f34c71adf7b18db8824be2");
    // The member has to be absent, not just empty. The iOS platform does put a pkg_name into its
    // record.
    EXPECT_FALSE(reg.contains("pkg_name"));
}

// Each notify or set call adds one entry to notices() and one line to the file, in call order.
// Seven calls therefore give seven names and seven lines, and written[i] belongs to call i counted
// from 0.
TEST_F(DesktopPlatformTest, NoticesAreKeptAndAppendedAsJsonLines) {
    std::string file = host.dir.str() + "notices.jsonl";
    DesktopPlatform p(nlohmann::json{{"noticesFile", file}});
    p.notifyVokSuccess({{"deskid", 7}});
    // Called without arguments, so the type 2 expected in written[1] is the platform's own
    // default.
    p.notifyVokError();
    p.notifyVokExit({{"reason", 9}});
    p.updateVokHostAndPort({{"a", 1}, {"b", 2}}, "b", 2);
    p.setVokMethod(1);
    p.set_invite_code("000777");
    p.uploadError({{"content", "boom"}});
    std::vector<std::string> names;
    for (auto& n : p.notices()) names.push_back(n.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"notifyVokSuccess", "notifyVokError", "notifyVokExit", "updateVokHostAndPort",
                                        "setVokMethod", "set_invite_code", "uploadError"}));
    auto written = lines(file);
    // Stops the test when lines are missing, because the checks below index into the vector.
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(nlohmann::json::parse(written[1]),
              (nlohmann::json{{"notice", "notifyVokError"}, {"args", {{"type", 2}}}}));
    // The addresses went in as a, b with b named as the one in use. The notice lists b first.
    EXPECT_EQ(nlohmann::json::parse(written[3])["args"][0]["ip"], "b");
    // The code stays a text all the way to the file. As a number 000777 would come back as 777.
    EXPECT_EQ(nlohmann::json::parse(written[5])["args"]["invite_code"], "000777");
    // An exit notice with reason 9 was sent above, but without quitOnExit it is only noted and
    // sets no exit status.
    EXPECT_FALSE(p.exitStatus());
}

TEST_F(DesktopPlatformTest, ExitNoticeEndsTheRunWithTheReasonWhenAsked) {
    // quitOnExit is what makes the difference to the test above: the reason of the exit notice,
    // 11, becomes the exit status.
    DesktopPlatform p(nlohmann::json{{"quitOnExit", true}});
    p.notifyVokExit({{"reason", 11}, {"game_type", 52}});
    EXPECT_EQ(p.exitStatus(), 11);
}

TEST_F(DesktopPlatformTest, AddressRequestAnswersAsConfigured) {
    // answers lists the codes the callback should receive in order, and is empty when the request
    // is never answered. hostsAfter is the length of the server list afterwards.
    struct Case {
        const char* mode;
        std::vector<int> answers;
        size_t hostsAfter;
    };
    // Each platform starts with the single host h1. A refresh answers 0 and leaves two hosts, so
    // h2 and h3 replace the list; appending them would give three. A failure answers -1 and, like
    // no answer, keeps h1.
    for (const Case& c : {Case{"never", {}, 1}, Case{"fail", {-1}, 1}, Case{"refresh", {0}, 2}}) {
        DesktopPlatform p(
            nlohmann::json{{"reObtainIP", c.mode},
                           {"ip", {{{"ip", "h1"}, {"port", 1}}}},
                           {"reObtainHosts", {{{"ip", "h2"}, {"port", 2}}, {{"ip", "h3"}, {"port", 3}}}}});
        std::vector<int> got;
        p.requestVokReObtainIP([&](int code) { got.push_back(code); });
        EXPECT_TRUE(got.empty()) << c.mode << ": never inside the request";
        // The answer is due on the engine's clock, so nothing can arrive until the test moves it.
        host.advance(0.1);
        EXPECT_EQ(got, c.answers) << c.mode;
        EXPECT_EQ(p.getVokHost().size(), c.hostsAfter) << c.mode;
    }
}

TEST_F(DesktopPlatformTest, AnswerOfAStubThatIsGoneIsDropped) {
    bool answered = false;
    {
        // The mode "fail" is known from the test above to answer -1 while the platform lives, so
        // silence here can only come from its destruction. The inner block ends the platform with
        // its answer still pending.
        DesktopPlatform p(nlohmann::json{{"reObtainIP", "fail"}});
        p.requestVokReObtainIP([&](int) { answered = true; });
    }
    // By now the request is due but its platform is gone. Delivering the answer would run code on
    // behalf of a destroyed object.
    host.advance(0.1);
    EXPECT_FALSE(answered);
}

TEST_F(DesktopPlatformTest, KeysNeverReachTheLogOrTheNotices) {
    const std::string regKey = "REGKEY-do-not-print-31", signKey = "SIGNKEY-do-not-print-47";
    auto native = std::make_shared<DesktopNative>(nlohmann::json{{"regKey", regKey}, {"signKey", signKey}});
    auto platform = std::make_shared<DesktopPlatform>(
        nlohmann::json{{"openId", "1"}, {"accessToken", "tok"}, {"noticesFile", host.dir.str() + "n.jsonl"}});
    // The fixture's runtime is ended and the engine reset, because this test loads a runtime of
    // its own with both host services in place.
    host.rt.reset();
    test::resetEngine(host.dir);
    std::vector<std::string> logged;
    auto rt = RarovMain::load({platform, native});
    rt->zt.log.setSink([&](const std::string& b) { logged.push_back(b); });
    // Shows that the keys really are in use. If they had never been taken from the settings, their
    // absence from the output would prove nothing.
    EXPECT_EQ(native->getKey(), regKey);
    EXPECT_EQ(native->getSignKey(), signKey);
    nlohmann::json reg = platform->getVokRegInfo();
    // The registration record is the data closest to the key, so it is sent through both a success
    // notice and an error upload before the output is searched.
    platform->notifyVokSuccess(reg);
    platform->uploadError({{"content", reg.dump()}});
    platform->notifyVokExit({{"reason", 0}});
    std::string all;
    for (auto& b : logged) all += b;
    for (auto& l : lines(host.dir.str() + "n.jsonl")) all += l;
    // Guards the two searches below, which would also succeed if nothing had been logged or
    // written.
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(all.find(regKey), std::string::npos);
    EXPECT_EQ(all.find(signKey), std::string::npos);
    // Ends the runtime while the sink's vector is still alive and before the fixture resets the
    // Director.
    rt.reset();
}

TEST(DesktopNativeTest, KeysComeFromSettingsElseTheEnvironment) {
    setenv("RAROV_REG_KEY", "from-env", 1);
    EXPECT_EQ(DesktopNative(nlohmann::json::object()).getKey(), "from-env");
    // The variable is still set here, so this shows that the setting takes precedence over the
    // environment.
    EXPECT_EQ(DesktopNative(nlohmann::json{{"regKey", "from-file"}}).getKey(), "from-file");
    // Removed so that the last check finds neither source, and because the variable belongs to the
    // process and later tests would see it.
    unsetenv("RAROV_REG_KEY");
    EXPECT_EQ(DesktopNative(nlohmann::json::object()).getKey(), "");
}

// A minimise also loses the focus and a restore gains it back: the module hears one hide and one
// show for each, as it does for a change of focus alone.
TEST(DesktopNativeTest, WindowEventsBecomeOneHideAndOneShow) {
    struct Case {
        const char* what;
        std::vector<int> events;
        std::vector<std::string> heard;
    };
    // In the first row the lost focus gives the hide, the minimise adds nothing as the window
    // already counts as hidden, the restore gives the show and the regained focus adds nothing. In
    // the third row the restore alone has to bring the show. A show needs a hide before it, so the
    // first focus of the run is silent.
    const Case cases[] = {
        {"minimise, then restore",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         {"hide", "show"}},
        {"focus lost, then gained", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {"hide", "show"}},
        {"minimised without the focus",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {"hide", "show"}},
        {"the first focus of the run", {SDL_WINDOWEVENT_FOCUS_GAINED}, {}},
        {"moves and resizes", {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESIZED}, {}},
    };
    for (const Case& c : cases) {
        // Whether the window is hidden is remembered between events, so each row starts with a new
        // object.
        DesktopNative native(nlohmann::json::object());
        std::vector<std::string> heard;
        native.registerApplicationActions([&](const std::string& t) { heard.push_back(t); });
        for (int event : c.events) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            // SDL keeps the window event's id in an 8-bit field, while its enumerators are plain
            // ints.
            e.window.event = static_cast<Uint8>(event);
            native.handleSdlEvent(&e);
        }
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

}  // namespace

namespace {

// withOverrides returns the merged settings, or nothing together with a text in error. Arguments
// it doesn't know are handed back in rest.
TEST(DesktopOverridesTest, CommandLineReplacesTheSettingsItNames) {
    struct Case {
        std::vector<std::string> args;
        nlohmann::json expected;  // null: refused
        std::vector<std::string> rest;
    };
    const nlohmann::json base = {{"gameType", 50}, {"inviteCode", "000001"}, {"openId", "9"}};
    const Case cases[] = {
        {{}, base, {}},
        {{"--server", "10.1.2.3:7200", "--headless"},
         {{"gameType", 50},
          {"inviteCode", "000001"},
          {"openId", "9"},
          {"ip", nlohmann::json::array({{{"ip", "10.1.2.3"}, {"port", 7200}}})}},
         {"--headless"}},
        {{"--game-type", "51", "--method", "1", "--invite-code", "000042", "--language", "en"},
         {{"gameType", 51}, {"inviteCode", "000042"}, {"openId", "9"}, {"inputMethod", 1}, {"language", "en"}},
         {}},
        {{"--just-view", "1", "--view-openid", "30220071"},
         {{"gameType", 50}, {"inviteCode", "000001"}, {"openId", "9"}, {"justView", 1}, {"viewOpenId", "30220071"}},
         {}},
        {{"--just-view", "yes"}, nullptr, {}},
        {{"--server", "nohost"}, nullptr, {}},
        {{"--server", "h:0"}, nullptr, {}},
        {{"--server", ":80"}, nullptr, {}},
        {{"--game-type", "five"}, nullptr, {}},
        {{"--method"}, nullptr, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rest;
        std::string error;
        auto got = DesktopPlatform::withOverrides(base, c.args, &rest, &error);
        // The rows have no names, so the joined arguments identify a failing one.
        std::string trace;
        for (auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        // A refusal must give a reason as well as no result. The loop goes on to the next row,
        // since there are no settings to look into.
        if (c.expected.is_null()) {
            EXPECT_FALSE(got);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(*got, c.expected);
        EXPECT_EQ(rest, c.rest);
        // Checked apart from the comparison above because an invite code turned into a number
        // would lose its zeros: 000042 would become 42.
        if (got->contains("inviteCode")) {
            EXPECT_TRUE((*got)["inviteCode"].is_string());
        }
    }
}

}  // namespace

namespace {

TEST(DesktopSettingsFileTest, ShippedSettingsGiveTheTestAnswers) {
    // Built from the source directory, so the test doesn't depend on where it is started.
    std::filesystem::path file = std::filesystem::path(RAROV_SOURCE_DIR) / "apps/desktop/host-settings.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    auto settings = nlohmann::json::parse(in);
    DesktopPlatform p(settings["platform"]);
    EXPECT_EQ(p.getVokGameType(), 50);
    EXPECT_EQ(p.getVokMethod(), 2);
    EXPECT_EQ(p.getLang(), "id");
    // Only the length of the code and of the token is fixed, so the file may change their values
    // freely.
    EXPECT_EQ(p.getVokInviteCode().size(), 6u);
    EXPECT_EQ(p.getVokAccessToken().size(), 32u);
    EXPECT_EQ(p.getVokHost().size(), 1u);
    EXPECT_FALSE(p.getVokOpenId().empty());
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold.
    for (char ch : p.getVokOpenId()) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)));
    // Keys are handed over at run time, never shipped.
    EXPECT_EQ(settings["native"].value("regKey", ""), "");
    EXPECT_EQ(settings["native"].value("signKey", ""), "");
}

}  // namespace
