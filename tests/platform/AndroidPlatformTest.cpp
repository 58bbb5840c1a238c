/*
 * Checks the Android side of the platform interface against a fake Java host that records each
 * call and answers from a table. Most operations are rows of one list, run once with an answer and
 * once without, so that the call made, the value returned and the fallback are all compared. The
 * tests after it take what does not fit a row: the registration record, callbacks from the host,
 * calls held back by a setting or an empty path, and the account check. A method missing from the
 * fake's answers counts as a failed call, so tests must fill in the answers before they call the
 * platform.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RarovApi/RarovConfig.h"
#include "platform/BridgeFakes.h"
#include "platform/android/AndroidPlatform.h"

using namespace rarov;

namespace {

// Short forms for the class column of the table below, where a null pointer stands for an
// operation that makes no host call.
constexpr const char* U = AndroidPlatform::CLASSNAME;
constexpr const char* T = AndroidPlatform::CLASSNAME_VOK;
constexpr const char* E = AndroidPlatform::CLASSNAME_ENGINE;

// One operation: how to call it (its result as JSON, null for none), the host method it must
// reach, the host's answer on success and what the caller gets then and when the call fails.
struct Op {
    // Used only to label failures, so two rows may run the same operation under different names,
    // as the two for setEditBoxSendCallBack do.
    const char* name;
    // Every operation is brought to one return type so that a single loop can compare them all;
    // those without a result return none.
    std::function<nlohmann::json(AndroidPlatform&)> run;
    const char* cls;  // null: no host call
    // Also the key under which the loop stores the answer, so a misspelt name makes the succeeding
    // run fail as well.
    const char* method;
    const char* signature;
    nlohmann::json args;  // what the host receives; callbacks as "<fn>"
    // An empty value is an answer too: methods returning void need it, because having an entry at
    // all is what makes the call succeed.
    JavaValue answer;
    // What the caller gets need not be what the host said. The 0 of judgeInBack arrives as true,
    // and the room name a%20b of getVokCreateArgs arrives decoded as "a b".
    nlohmann::json onSuccess;
    // The fallback when the host gives no answer. It differs by operation: the battery reads 100,
    // the language is "cn", and the network status is null, which a caller can tell from a real
    // number.
    nlohmann::json onFailure;
};

// Lists the three fields in a fixed order. They are compared as text, so the host's number 2 for
// the longitude has to arrive as "2".
nlohmann::json gps(const GpsPosition& p) { return {p.latitude, p.longitude, p.address}; }
// Goes through the JSON text and parses it again, so that lists are compared by content. In the
// getVokHost row the host's extra entry "w" must be gone.
nlohmann::json hosts(const std::vector<ServerAddress>& l) { return nlohmann::json::parse(bridge::addressListJson(l)); }
// Turns a missing value into null, which keeps it apart from an empty text; the overload below
// does the same for a missing number and 0.
nlohmann::json opt(const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); }
nlohmann::json opt(const std::optional<int>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); }
// A null json, both the result of operations that return nothing and the expected value of a
// missing one.
const nlohmann::json none;
// An empty array and not null, because argsJson() is compared with it for calls that take no
// arguments.
const nlohmann::json noArgs = nlohmann::json::array();

// The rows follow the fields of Op in order. The signatures are in JNI notation:
// (Ljava/lang/String;II)V takes a text and two ints and returns nothing. Callbacks cross as an
// int, which is why a "<fn>" argument stands where the signature has I. A new operation needs only
// a new row to get both runs.
const std::vector<Op>& operations() {
    using P = AndroidPlatform;
    // Built once, at the first call, and shared by all later ones through the reference.
    static const std::vector<Op> ops = {
        {"getVokOpenId", [](P& p) { return nlohmann::json(p.getVokOpenId()); }, T, "get_openid", "()Ljava/lang/String;",
         noArgs, std::string("o1"), "o1", ""},
        {"getVokAccessToken", [](P& p) { return nlohmann::json(p.getVokAccessToken()); }, T, "get_access_token",
         "()Ljava/lang/String;", noArgs, std::string("t1"), "t1", ""},
        {"getVokLoginType",
         [](P& p) { return nlohmann::json(p.getVokLoginType()); },
         nullptr,
         "",
         "",
         noArgs,
         {},
         4,
         4},
        {"sendUinToBugly",
         [](P& p) {
             // No host call is expected here, so both runs must return the same and leave the
             // record empty.
             p.sendUinToBugly("7");
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"getBaseVersion", [](P& p) { return opt(p.getBaseVersion()); }, U, "getBaseVersion", "()Ljava/lang/String;",
         noArgs, std::string("2.0.1"), "2.0.1", "1.0.0"},
        {"isDebugEnv", [](P& p) { return nlohmann::json(p.isDebugEnv()); }, U, "isDebugEnv", "()Z", noArgs, true, true,
         false},
        {"getLang", [](P& p) { return nlohmann::json(p.getLang()); }, U, "getLang", "()Ljava/lang/String;", noArgs,
         std::string("id"), "id", "cn"},
        {"isOpenSound", [](P& p) { return nlohmann::json(p.isOpenSound()); }, T, "isOpenSound", "()I", noArgs, 1, true,
         false},
        {"judgeInBack", [](P& p) { return nlohmann::json(p.judgeInBack()); }, T, "judgeInBack", "()I", noArgs, 0, true,
         false},
        {"getVoiceCacheDirectory", [](P& p) { return nlohmann::json(p.getVoiceCacheDirectory()); }, T,
         "getVoiceCacheDirectory", "()Ljava/lang/String;", noArgs, std::string("/v/"), "/v/", ""},
        {"getImageCacheDirectory", [](P& p) { return nlohmann::json(p.getImageCacheDirectory()); }, T,
         "getImageCacheDirectory", "()Ljava/lang/String;", noArgs, std::string("/i/"), "/i/", ""},
        {"isEnabledWifi", [](P& p) { return nlohmann::json(p.isEnabledWifi()); }, U, "isEnabledWifi", "()I", noArgs, 1,
         true, false},
        {"isEnabledGPRS", [](P& p) { return nlohmann::json(p.isEnabledGPRS()); }, U, "isEnabledGPRS", "()I", noArgs, 1,
         true, false},
        {"getBatteryLevel", [](P& p) { return nlohmann::json(p.getBatteryLevel()); }, U, "getBatteryLevel", "()I",
         noArgs, 37, 37, 100},
        {"getNetworkStatus", [](P& p) { return opt(p.getNetworkStatus()); }, T, "getNetworkStatus", "()I", noArgs, 2, 2,
         none},
        {"playVibrate",
         [](P& p) {
             // Called without a duration, it must pass 150 to the host; a duration given by the
             // caller is tested further down.
             p.playVibrate();
             return none;
         },
         U,
         "playVibrate",
         "(I)V",
         {150},
         {},
         none,
         none},
        {"getVokHost", [](P& p) { return hosts(p.getVokHost()); }, T, "get_host", "()Ljava/lang/String;", noArgs,
         std::string(R"([{"ip":"h","port":9,"w":1}])"), nlohmann::json::parse(R"([{"ip":"h","port":9}])"),
         nlohmann::json::array()},
        {"getVokPort", [](P& p) { return opt(p.getVokPort()); }, T, "get_port", "()I", noArgs, 8000, 8000, none},
        {"updateVokHostAndPort",
         [](P& p) {
             // The address in use, b with port 2, must be moved to the front of the list the host
             // receives, with the others behind it: a, b becomes b, a.
             p.updateVokHostAndPort({{"a", 1}, {"b", 2}}, "b", 2);
             return none;
         },
         T,
         "updateHostAndPort",
         "(Ljava/lang/String;)V",
         {R"([{"ip":"b","port":2},{"ip":"a","port":1}])"},
         {},
         none,
         none},
        {"getVokMethod", [](P& p) { return nlohmann::json(p.getVokMethod()); }, T, "get_method", "()I", noArgs, 1, 1,
         0},
        {"setVokMethod",
         [](P& p) {
             p.setVokMethod(2);
             return none;
         },
         T,
         "set_method",
         "(I)V",
         {2},
         {},
         none,
         none},
        {"getVokCreateArgs", [](P& p) { return p.getVokCreateArgs(); }, T, "getVokCreateArgs", "()Ljava/lang/String;",
         noArgs, std::string(R"({"room_name":"a%20b","seat_limit":6})"),
         nlohmann::json{{"room_name", "a b"}, {"seat_limit", 6}}, nlohmann::json::object()},
        {"getVokInviteCode", [](P& p) { return nlohmann::json(p.getVokInviteCode()); }, T, "get_invite_code",
         "()Ljava/lang/String;", noArgs, std::string("012345"), "012345", ""},
        {"set_invite_code",
         [](P& p) {
             // The code crosses as text, so the zeros in front of 007 are kept.
             p.set_invite_code("007");
             return none;
         },
         T,
         "set_invite_code",
         "(Ljava/lang/String;)V",
         {"007"},
         {},
         none,
         none},
        {"getVokEnterSource", [](P& p) { return nlohmann::json(p.getVokEnterSource()); }, T, "get_enter_source", "()I",
         noArgs, 52, 52, 0},
        {"getVokJustView", [](P& p) { return nlohmann::json(p.getVokJustView()); }, T, "getJustView", "()I", noArgs, 1,
         1, 0},
        {"getVokGameType", [](P& p) { return nlohmann::json(p.getVokGameType()); }, T, "getGameType", "()I", noArgs, 51,
         51, 0},
        {"getVokMatchId", [](P& p) { return nlohmann::json(p.getVokMatchId()); }, T, "getMttEventId", "()I", noArgs,
         241, 241, 0},
        {"getVokViewMatchDeskId", [](P& p) { return nlohmann::json(p.getVokViewMatchDeskId()); }, T, "getMttViewDeskId",
         "()I", noArgs, 5, 5, 0},
        {"getVokViewOpenId", [](P& p) { return nlohmann::json(p.getVokViewOpenId()); }, T, "getViewOpenId",
         "()Ljava/lang/String;", noArgs, std::string("v1"), "v1", ""},
        {"getVokGPSPosition", [](P& p) { return gps(p.getVokGPSPosition()); }, T, "getGPSPosition",
         "()Ljava/lang/String;", noArgs, std::string(R"({"latitude":"1.5","longitude":2,"address":"here"})"),
         nlohmann::json{"1.5", "2", "here"}, nlohmann::json{"", "", ""}},
        {"getVokGPSState", [](P& p) { return nlohmann::json(p.getVokGPSState()); }, T, "getUserGPSState", "()I", noArgs,
         1, 1, 0},
        {"notifyVokSuccess",
         [](P& p) {
             // The object is handed over as compact JSON text, since the signature takes a single
             // String. The other operations that send an object do the same.
             p.notifyVokSuccess({{"deskid", 3}});
             return none;
         },
         T,
         "notify_success",
         "(Ljava/lang/String;)V",
         {R"({"deskid":3})"},
         {},
         none,
         none},
        {"notifyVokExit",
         [](P& p) {
             // Leaves something behind that the following rows would run into, so the loop lets
             // the host's time move on before each run.
             p.notifyVokExit({{"reason", 1}});
             return none;
         },
         T,
         "notify_exit",
         "(Ljava/lang/String;)V",
         {R"({"reason":1})"},
         {},
         none,
         none},
        {"setEndDirectorFunc",
         [](P& p) {
             // The caller passes nothing, yet the host gets a callback, which the platform has to
             // supply itself.
             p.setEndDirectorFunc();
             return none;
         },
         T,
         "setEndDirectorFunc",
         "(I)V",
         {"<fn>"},
         {},
         none,
         none},
        {"uploadError",
         [](P& p) {
             p.uploadError({{"uid", "0"}});
             return none;
         },
         U,
         "uploadError",
         "(Ljava/lang/String;)V",
         {R"({"uid":"0"})"},
         {},
         none,
         none},
        {"startRecordVoice",
         [](P& p) {
             // The caller's callback is empty, but the host must still be given one, so the
             // platform passes a callback of its own and not the caller's.
             p.startRecordVoice("/r.amr", 60, {});
             return none;
         },
         T,
         "startRecordVoice",
         "(Ljava/lang/String;II)V",
         {"/r.amr", 60, "<fn>"},
         {},
         none,
         none},
        {"stopRecordVoice",
         [](P& p) {
             // As with the start of a recording, an empty callback of the caller still reaches the
             // host as a real one.
             p.stopRecordVoice({});
             return none;
         },
         T,
         "stopRecordVoice",
         "(I)V",
         {"<fn>"},
         {},
         none,
         none},
        {"cancelRecordVoice",
         [](P& p) {
             p.cancelRecordVoice();
             return none;
         },
         T,
         "cancelRecordVoice",
         "()V",
         noArgs,
         {},
         none,
         none},
        {"convertAmrToWav",
         [](P& p) { return nlohmann::json(p.convertAmrToWav("/a.amr", "/a.wav")); },
         T,
         "convertAmrToWav",
         "(Ljava/lang/String;Ljava/lang/String;)I",
         {"/a.amr", "/a.wav"},
         1,
         true,
         false},
        {"playRecordVoice",
         [](P& p) {
             p.playRecordVoice("/a.amr");
             return none;
         },
         T,
         "playRecordVoice",
         "(Ljava/lang/String;)V",
         {"/a.amr"},
         {},
         none,
         none},
        {"stopPlayingVoice",
         [](P& p) {
             p.stopPlayingVoice();
             return none;
         },
         T,
         "stopPlayingVoice",
         "()V",
         noArgs,
         {},
         none,
         none},
        {"uploadFile",
         [](P& p) {
             // The entry "cb" must not appear in the text sent to the host; the callback travels
             // as the second argument instead.
             p.uploadFile({{"ext", "amr"}, {"cb", 1}}, {});
             return none;
         },
         U,
         "uploadFile",
         "(Ljava/lang/String;I)V",
         {R"({"ext":"amr"})", "<fn>"},
         {},
         none,
         none},
        {"addVokFriend",
         [](P& p) {
             // The two texts are passed in the caller's order, and the callback always comes last.
             p.addVokFriend("o", "hi", {});
             return none;
         },
         T,
         "addVokFriend",
         "(Ljava/lang/String;Ljava/lang/String;I)V",
         {"o", "hi", "<fn>"},
         {},
         none,
         none},
        {"setRemarkName",
         [](P& p) {
             // Four texts of the same type follow each other, so only their different values show
             // that none have changed places.
             p.setRemarkName("n", "d", "f", "g", {});
             return none;
         },
         T,
         "setRemarkName",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {"n", "d", "f", "g", "<fn>"},
         {},
         none,
         none},
        {"getRemarksName", [](P& p) { return p.getRemarksName(); }, T, "getRemarksName", "()Ljava/lang/String;", noArgs,
         std::string(R"({"u1":"Bob"})"), nlohmann::json{{"u1", "Bob"}}, nlohmann::json::object()},
        {"goShop",
         [](P& p) {
             p.goShop();
             return none;
         },
         T,
         "goShop",
         "()V",
         noArgs,
         {},
         none,
         none},
        {"joinGroup",
         [](P& p) {
             // Does nothing on this platform and must not touch the host, like the other rows with
             // a null class.
             p.joinGroup();
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"copyToBoard",
         [](P& p) {
             p.copyToBoard("x");
             return none;
         },
         T,
         "copyToBoard",
         "(Ljava/lang/String;)V",
         {"x"},
         {},
         none,
         none},
        {"jumpToApp",
         [](P& p) {
             // The number stays an int and the account a text, as the signature
             // (ILjava/lang/String;)V demands.
             p.jumpToApp(3, "acc");
             return none;
         },
         T,
         "jumpToApp",
         "(ILjava/lang/String;)V",
         {3, "acc"},
         {},
         none,
         none},
        {"setHeaderStatus",
         [](P& p) {
             p.setHeaderStatus({{"switch", 0}});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"inviteVokFriend",
         [](P& p) {
             p.inviteVokFriend({{"a", 1}});
             return none;
         },
         T,
         "inviteVokFriend",
         "(Ljava/lang/String;)V",
         {R"({"a":1})"},
         {},
         none,
         none},
        {"shareVok",
         [](P& p) {
             p.shareVok("/p.png", 2);
             return none;
         },
         T,
         "shareVok",
         "(Ljava/lang/String;I)V",
         {"/p.png", 2},
         {},
         none,
         none},
        {"produceQRCode",
         [](P& p) { return opt(p.produceQRCode("u", 50)); },
         T,
         "produceQRCode",
         "(Ljava/lang/String;I)Ljava/lang/String;",
         {"u", 50},
         std::string("/qr.png"),
         "/qr.png",
         none},
        {"toAuthorityLayer",
         [](P& p) {
             // The host's method has another name than the operation, getAuthorityNotify, so the
             // two columns must not be brought into line.
             p.toAuthorityLayer();
             return none;
         },
         T,
         "getAuthorityNotify",
         "()V",
         noArgs,
         {},
         none,
         none},
        {"endAudioEngine",
         [](P& p) {
             p.endAudioEngine();
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"setEditBoxSendCallBack",
         [](P& p) {
             // A real callback reaches the host as one. This operation and the next row are the
             // only ones that go to the engine's class.
             p.setEditBoxSendCallBack([](const std::string&) {});
             return none;
         },
         E,
         "setEditBoxSendCallBack",
         "(I)V",
         {"<fn>"},
         {},
         none,
         none},
        {"setEditBoxSendCallBack(clear)",
         [](P& p) {
             // Here an empty callback means removing the old one, and the host is told so by -1.
             // This differs from the recording calls, where an empty callback is still passed on
             // as a real one.
             p.setEditBoxSendCallBack({});
             return none;
         },
         E,
         "setEditBoxSendCallBack",
         "(I)V",
         {-1},
         {},
         none,
         none},
        {"openKeyboard",
         [](P& p) {
             // The keyboard operations make no host call on this platform, and an empty callback
             // must do no harm.
             p.openKeyboard({});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"closeKeyboard",
         [](P& p) {
             p.closeKeyboard({});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"listenKeyboardShow",
         [](P& p) {
             p.listenKeyboardShow({});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"listenKeyboardHide",
         [](P& p) {
             p.listenKeyboardHide({});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
        {"getIosVersion",
         [](P& p) {
             // Part of the common interface, so it must be callable here, but it neither asks the
             // host nor returns anything.
             p.getIosVersion({});
             return none;
         },
         nullptr,
         "",
         "",
         noArgs,
         {},
         none,
         none},
    };
    return ops;
}

// Holds a platform over the fake host. The tests set answers, call the platform and then read
// which calls were recorded.
class AndroidPlatformTest : public ::testing::Test {
protected:
    // Declared first, so the runtime exists before the platform is built and is still there when
    // the platform is destroyed.
    test::BridgeRuntime host;
    // Shared with the platform, so the test can change answers and read calls while the platform
    // is using the same object.
    std::shared_ptr<test::FakeJava> java = std::make_shared<test::FakeJava>();
    std::unique_ptr<AndroidPlatform> platform = std::make_unique<AndroidPlatform>(java);
    // A load hands the bridge its context; these tests stand in for it.
    void SetUp() override {
        RarovConfig::bindBridgeContext(platform->context);
        // Drops whatever was recorded during construction and binding, because the tests below
        // count calls and pick them by index from zero.
        java->calls.clear();
    }
};

// Both runs use the same object, one after the other, so the record and the answers are emptied
// before each of them.
TEST_F(AndroidPlatformTest, EveryOperationReachesItsHostMethodAndFallsBackWhenTheCallFails) {
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        for (bool succeed : {true, false}) {
            SCOPED_TRACE(succeed ? "call succeeds" : "call fails");
            java->calls.clear();
            java->answers.clear();
            // With no entry for the method the fake lets the call fail, so the second run needs no
            // preparation beyond the clearing above.
            if (succeed && op.cls) java->answers[op.method] = op.answer;
            host.advance(1);  // past the exit guard of the last row
            nlohmann::json got = op.run(*platform);
            EXPECT_EQ(got, succeed ? op.onSuccess : op.onFailure);
            // Rows without a class end here, after the check that nothing was recorded.
            if (!op.cls) {
                EXPECT_TRUE(java->calls.empty());
                continue;
            }
            // Stops the test for an empty record, since front() below needs at least one call. It
            // holds for the failing run too: a call is recorded whether or not it succeeds.
            ASSERT_FALSE(java->calls.empty());
            // Only the first call is compared, so an operation may make further calls without
            // breaking its row.
            const auto& c = java->calls.front();
            EXPECT_EQ(c.cls, op.cls);
            EXPECT_EQ(c.method, op.method);
            EXPECT_EQ(c.signature, op.signature);
            EXPECT_EQ(c.argsJson(), op.args);
        }
    }
}

// The record starts from the host's getRegInfo and is completed with the openid and the token.
// Without getRegInfo there is no record at all, not one with empty fields.
TEST_F(AndroidPlatformTest, RegistrationRecordComesFromTheHostsThreeAnswers) {
    EXPECT_TRUE(platform->getVokRegInfo().is_null()) << "nothing when the host gives no record";
    java->answers = {{"getRegInfo", std::string(R"({"channel":"GP","nick":"Ann"})")},
                     {"get_openid", std::string("20110042")},
                     {"get_access_token", std::string("Ab9jH4cH1uT4lM6qH2fM9xI1dO6rI6qD")}};
    nlohmann::json reg = platform->getVokRegInfo();
    // os, version and sign are in none of the three answers, so the platform has to add them,
    // while channel, nick and openid are taken over from the host.
    EXPECT_EQ(reg["os"], "android");
    EXPECT_EQ(reg["channel"], "GP");
    EXPECT_EQ(reg["version"], "1");
    EXPECT_EQ(reg["nick"], "Ann");
    EXPECT_EQ(reg["openid"], "20110042");
    EXPECT_EQ(reg["sign"], "37e2bd66f1f34c71adf7b18db8824be2");
}

TEST_F(AndroidPlatformTest, HostCallbacksAreNormalisedAndFailedCallsAnswerAtOnce) {
    // Failed calls answer the caller at once with -1.
    std::vector<int> codes;
    nlohmann::json stopped;
    // No answers are set yet, so the call fails and the callback must have run before this line
    // returns; nothing here waits for it.
    platform->requestVokReObtainIP([&](int c) { codes.push_back(c); });
    platform->stopRecordVoice([&](const nlohmann::json& r) { stopped = r; });
    EXPECT_EQ(codes, std::vector<int>{-1});
    // This callback takes an object, so the failure arrives as its field error and not as the bare
    // -1 that the int callbacks get.
    EXPECT_EQ(stopped["error"], -1);

    // Successful calls answer when the host calls back with JSON text.
    java->answers = {{"requestVokReObtainIP", std::monostate{}},
                     {"addVokFriend", std::monostate{}},
                     {"startRecordVoice", std::monostate{}},
                     {"uploadFile", std::monostate{}}};
    // Both records are emptied so that the four calls below have the indexes 0 to 3 in the order
    // in which they are made.
    codes.clear();
    java->calls.clear();
    nlohmann::json recorded;
    platform->requestVokReObtainIP([&](int c) { codes.push_back(c); });
    platform->addVokFriend("o", "m", [&](int c) { codes.push_back(c); });
    platform->startRecordVoice("/f", 60, [&](const nlohmann::json& r) { recorded = r; });
    platform->uploadFile({{"ext", "amr"}}, [&](int c) { codes.push_back(c); });
    // A call that succeeds has only been started; no callback may run before the host calls back.
    EXPECT_TRUE(codes.empty());
    // Plays the host's side by running the callback it was handed. The index must match the order
    // of the four requests above.
    java->calls[0].callback()(R"({"ret":0})");
    // An error code of the host is passed on as it is and not reduced to -1.
    java->calls[1].callback()(R"({"ret":-5})");
    java->calls[2].callback()(R"({"error":0})");
    // The upload reports a bare number where the others send an object, and the caller must still
    // get a plain int.
    java->calls[3].callback()("0");
    // The codes come from calls 0, 1 and 3 in that order. The recording does not add one, because
    // its callback receives the whole object.
    EXPECT_EQ(codes, (std::vector<int>{0, -5, 0}));
    EXPECT_EQ(recorded, (nlohmann::json{{"error", 0}}));
}

// The number of recorded calls stays at one from the first vibration to the end, which shows that
// none of the later operations reached the host.
TEST_F(AndroidPlatformTest, VibrationFollowsTheStoredSwitchAndMissingPathsNeverReachTheHost) {
    // No answer is set, so this call fails, but it is still recorded with the caller's 500 in
    // place of the default 150.
    platform->playVibrate(500);
    ASSERT_EQ(java->calls.size(), 1u) << java->calls.back().method;
    EXPECT_EQ(java->calls[0].argsJson(), nlohmann::json::array({500}));
    // Switched off after a first vibration went through, so the missing second call can only come
    // from the setting.
    host.rt->settings.SHOCK_SETTING = false;
    platform->playVibrate(500);
    // Either path being empty is enough to return false without asking the host.
    EXPECT_FALSE(platform->convertAmrToWav("", "/w.wav"));
    EXPECT_FALSE(platform->convertAmrToWav("/a.amr", ""));
    EXPECT_EQ(java->calls.size(), 1u) << java->calls.back().method;
}

// The account has changed as soon as the openid or the token differs from the marks of the last
// login. A missing mark counts as a difference too, even when the other one agrees.
TEST_F(AndroidPlatformTest, AccountCheckComparesWithTheLastLogin) {
    java->answers = {{"get_openid", std::string("o")}, {"get_access_token", std::string("t")}};
    struct Case {
        LoginMarks marks;
        bool changed;
    };
    for (const Case& c : {Case{{"o", "t"}, false}, Case{{"o", "t0"}, true}, Case{{std::nullopt, "t"}, true}}) {
        // Replaces the context's source of the marks for this case. The lambda keeps its own copy,
        // so it does not depend on the loop's temporary list.
        platform->context.loginMarks = [m = c.marks] { return m; };
        EXPECT_EQ(platform->getVokIsAccountChange(), c.changed);
    }
}

}  // namespace
