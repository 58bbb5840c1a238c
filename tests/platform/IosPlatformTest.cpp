/*
 * Runs IosPlatform against FakeObjc and looks at both sides of the bridge: the class and record
 * each call sends, and the value the platform makes of the answer. A test makes a call fail by
 * giving no answer for its method. For callbacks it takes the function out of the recorded
 * arguments and calls it as the host would. Only the notices test moves the clock, as those
 * notices depend on time.
 */
#include <gtest/gtest.h>

#include "platform/BridgeFakes.h"
#include "platform/ios/IosPlatform.h"

using namespace rarov;

namespace {

// The two Objective-C classes that calls go to, shortened so that each table row can say which one
// it expects.
constexpr const char* N = IosPlatform::CLASSNAME;
constexpr const char* T = IosPlatform::CLASSNAME_VOK;

class IosPlatformTest : public ::testing::Test {
protected:
    // The order of these members matters: the platform is declared last, so it is destroyed before
    // the bridge and before host resets the engine.
    test::BridgeRuntime host;
    std::shared_ptr<test::FakeObjc> objc = std::make_shared<test::FakeObjc>();
    std::unique_ptr<IosPlatform> platform = std::make_unique<IosPlatform>(objc);
    // Constructing the platform already makes a call, setEndDirectorFunc, so the record is emptied
    // before each test.
    void SetUp() override { objc->calls.clear(); }

    // Finds the last call of the method, and throws when there is none so that the test fails with
    // its name. The reference points into the calls vector, so it must not be kept across another
    // call to the platform.
    const test::FakeObjc::Call& only(const char* method) {
        const test::FakeObjc::Call* found = nullptr;
        for (const auto& c : objc->calls)
            if (c.method == method) found = &c;
        if (!found) throw std::logic_error(std::string("not called: ") + method);
        return *found;
    }
};

// Where iOS differs from Android: results as they come, its own defaults on failure.
TEST_F(IosPlatformTest, ResultsAndFailureDefaults) {
    struct Case {
        const char* name;
        std::function<nlohmann::json(IosPlatform&)> run;
        const char* cls;
        const char* method;
        nlohmann::json answer;  // null: the call fails
        nlohmann::json expected;
    };
    // An absent text becomes JSON null, so "no value" can be written in the expected column.
    auto opt = [](const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); };
    // Two answers are inverted: isDebugEnv 0 means true and 1 means false, and judgeInBack 0 means
    // true. A failed isDebugEnv still gives false, so failure is not treated as 0. The text "51"
    // becomes the number 51, and a list or record that isn't valid JSON reads as empty.
    const Case cases[] = {
        {"isDebugEnv 0", [](IosPlatform& p) { return nlohmann::json(p.isDebugEnv()); }, T, "isDebugEnv", 0, true},
        {"isDebugEnv 1", [](IosPlatform& p) { return nlohmann::json(p.isDebugEnv()); }, T, "isDebugEnv", 1, false},
        {"isDebugEnv failed", [](IosPlatform& p) { return nlohmann::json(p.isDebugEnv()); }, T, "isDebugEnv", nullptr,
         false},
        {"battery failed", [](IosPlatform& p) { return nlohmann::json(p.getBatteryLevel()); }, N, "getBatteryLevel",
         nullptr, 0},
        {"battery", [](IosPlatform& p) { return nlohmann::json(p.getBatteryLevel()); }, N, "getBatteryLevel", 80, 80},
        {"base version",
         [=](IosPlatform& p) { return opt(p.getBaseVersion()); },
         N,
         "getBaseVersion",
         {{"version", "3.1"}},
         "3.1"},
        {"base version failed", [=](IosPlatform& p) { return opt(p.getBaseVersion()); }, N, "getBaseVersion", nullptr,
         nullptr},
        {"lang failed", [](IosPlatform& p) { return nlohmann::json(p.getLang()); }, N, "getLang", nullptr, "cn"},
        {"create args undecoded",
         [](IosPlatform& p) { return p.getVokCreateArgs(); },
         T,
         "getVokCreateArgs",
         {{"room_name", "a%20b"}},
         {{"room_name", "a%20b"}}},
        {"host list text", [](IosPlatform& p) { return nlohmann::json(p.getVokHost().size()); }, T, "getVokHost",
         R"([{"ip":"h","port":1}])", 1},
        {"host list not json", [](IosPlatform& p) { return nlohmann::json(p.getVokHost().size()); }, T, "getVokHost",
         "{", 0},
        {"game type as number", [](IosPlatform& p) { return nlohmann::json(p.getVokGameType()); }, T, "getVokGameType",
         "51", 51},
        {"just view", [](IosPlatform& p) { return nlohmann::json(p.getVokJustView()); }, T, "getJustView", 1, 1},
        {"judgeInBack", [](IosPlatform& p) { return nlohmann::json(p.judgeInBack()); }, T, "judgeInBack", 0, true},
        {"remarks",
         [](IosPlatform& p) { return p.getRemarksName(); },
         T,
         "getRemarksName",
         R"({"u":"n"})",
         {{"u", "n"}}},
        {"remarks not json", [](IosPlatform& p) { return p.getRemarksName(); }, T, "getRemarksName", "x",
         nlohmann::json::object()},
        {"wifi", [](IosPlatform& p) { return nlohmann::json(p.isEnabledWifi()); }, N, "isEnabledWifi", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one platform and bridge, so an earlier row's answer or call must not be
        // found by a later one.
        objc->answers.clear();
        objc->calls.clear();
        // Leaving the entry out is what makes the call fail; storing null would count as a
        // success.
        if (!c.answer.is_null()) objc->answers[c.method] = c.answer;
        EXPECT_EQ(c.run(*platform), c.expected);
        EXPECT_EQ(only(c.method).cls, c.cls);
    }
}

TEST_F(IosPlatformTest, RecordsCarryTheirMembers) {
    // The other calls below have no answer and fail, which doesn't matter here because the fake
    // records a call before it fails.
    objc->answers = {{"updateVokHostAndPort", nullptr}};
    platform->updateVokHostAndPort({{"a", 1}, {"b", 2}}, "b", 2);
    platform->setVokMethod(1);
    platform->set_invite_code("000123");
    platform->sendUinToBugly("42");
    platform->copyToBoard("txt");
    platform->jumpToApp(2, "n");
    platform->notifyVokSuccess(nullptr);
    platform->getVokRegInfo();
    // The address list travels as JSON text inside the record, with the address in use first: a, b
    // with b in use becomes b, a.
    EXPECT_EQ(only("updateVokHostAndPort").args->values,
              (nlohmann::json{{"addressList", R"([{"ip":"b","port":2},{"ip":"a","port":1}])"}}));
    EXPECT_EQ(only("setVokMethod").args->values, (nlohmann::json{{"method", 1}}));
    EXPECT_EQ(only("set_invite_code").args->values, (nlohmann::json{{"invite_code", "000123"}}));
    EXPECT_EQ(only("sendUinToBugly").args->values, (nlohmann::json{{"uin", "42"}}));
    EXPECT_EQ(only("copyToBoard").args->values, (nlohmann::json{{"str", "txt"}}));
    EXPECT_EQ(only("jumpToApp").args->values, (nlohmann::json{{"type", 2}, {"number", "n"}}));
    // A null argument is sent as an empty record, not left out.
    EXPECT_EQ(only("notifyVokSuccess").args->values, nlohmann::json::object());
    EXPECT_EQ(only("getVokRegInfo").cls, N);
}

TEST_F(IosPlatformTest, RegistrationRecordAppliesTheIosDefaultsWhenTheCallFails) {
    // No answer is set, so the members below are all defaults of the iOS platform.
    nlohmann::json reg = platform->getVokRegInfo();
    EXPECT_EQ(reg["os"], "ios");
    EXPECT_EQ(reg["channel"], "CN_IOS");
    EXPECT_EQ(reg["version"], "1");
    EXPECT_EQ(reg["pkg_name"], "com.zantor.rarov");
}

// Callbacks come back as records (voice) or numbers (friends, addresses); both reach the caller
// in the same typed form as on Android.
TEST_F(IosPlatformTest, CallbackFormsAreNormalised) {
    std::vector<int> codes;
    nlohmann::json voice, stopped;
    // Nothing is answered yet, so both calls fail and call back with -1 before they return.
    platform->requestVokReObtainIP([&](int c) { codes.push_back(c); });
    platform->stopRecordVoice([&](const nlohmann::json& r) { stopped = r; });
    EXPECT_EQ(codes, std::vector<int>{-1}) << "a failed call answers at once";
    EXPECT_EQ(stopped["error"], -1);

    // A null answer means that the call was accepted without a result, so the callbacks now wait
    // for the host.
    for (const char* m : {"requestVokReObtainIP", "addVokFriend", "setRemarkName", "startRecordVoice", "uploadFile"})
        objc->answers[m] = nullptr;
    // Removes the -1 of the failed request and its recorded call.
    codes.clear();
    objc->calls.clear();
    platform->requestVokReObtainIP([&](int c) { codes.push_back(c); });
    platform->addVokFriend("o", "m", [&](int c) { codes.push_back(c); });
    platform->setRemarkName("n", "d", "f", "g", [&](int c) { codes.push_back(c); });
    platform->startRecordVoice("/f.amr", 60, [&](const nlohmann::json& r) { voice = r; });
    platform->uploadFile({{"ext", "amr"}, {"cb", 0}}, [&](int c) { codes.push_back(c); });
    only("requestVokReObtainIP").args->callbacks.at("cb")(0);
    only("addVokFriend").args->callbacks.at("cb")(-4);
    // This host answer is a record, and its ret member is the 1 that reaches the caller as a plain
    // number.
    only("setRemarkName").args->callbacks.at("cb")(nlohmann::json{{"ret", 1}});
    only("startRecordVoice").args->callbacks.at("cb")(nlohmann::json{{"error", 100}});
    only("uploadFile").args->callbacks.at("cb")(0);
    // The codes arrive in the order the callbacks were called: 0 and -4 as sent, 1 out of the
    // record, then 0 from the upload.
    EXPECT_EQ(codes, (std::vector<int>{0, -4, 1, 0}));
    EXPECT_EQ(voice, (nlohmann::json{{"error", 100}}));
    EXPECT_EQ(only("startRecordVoice").args->values, (nlohmann::json{{"filePath", "/f.amr"}, {"duration", 60}}));
    EXPECT_EQ(only("uploadFile").args->values, (nlohmann::json{{"ext", "amr"}})) << "the callback is a function member";
    EXPECT_EQ(only("setRemarkName").args->values["friend_id"], "f");
}

TEST_F(IosPlatformTest, NoticesFollowTheSameRulesAsAndroid) {
    platform->notifyVokError();
    platform->notifyVokError(3);
    // Longer than a second, so that a notice sent with a delay would be among the calls as well.
    // Only the first, with the default type 2, is there; the one with type 3 is dropped.
    host.advance(1.05);
    std::vector<nlohmann::json> errors;
    for (auto& c : objc->calls)
        if (c.method == "notifyVokError") errors.push_back(c.args->values);
    EXPECT_EQ(errors, (std::vector<nlohmann::json>{nlohmann::json{{"type", 2}}}));

    platform->notifyVokExit({{"reason", 0}});
    host.advance(0.1);
    // A second exit notice 0.1 seconds after the first is not sent again.
    platform->notifyVokExit({{"reason", 1}});
    int exits = 0;
    for (auto& c : objc->calls) exits += c.method == "notifyVokExit";
    EXPECT_EQ(exits, 1);
}

TEST_F(IosPlatformTest, EndFunctionTravelsAsAFunctionMember) {
    // SetUp has cleared the call made by the fixture's platform, so a new one is built to have its
    // registration recorded.
    auto fresh = std::make_unique<IosPlatform>(objc);
    bool stopped = false;
    // Set after the function was handed to the host. The function therefore has to look stopNet up
    // when it is called; a copy taken at construction would miss this one.
    fresh->context.stopNet = [&] { stopped = true; };
    const auto& reg = only("setEndDirectorFunc");
    EXPECT_EQ(reg.cls, T);
    reg.args->callbacks.at("endDirectorFunc")(nullptr);
    EXPECT_TRUE(stopped);
}

}  // namespace
