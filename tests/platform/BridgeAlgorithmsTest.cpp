/*
 * Exercises the bridge between the game and its host at two levels. Free functions in bridge:: are
 * checked directly, largely through tables of input and expected result. The adapters run against
 * FakeJava and FakeObjc, which record outgoing calls, so a test can read what was sent and invoke
 * a callback the way the host would. Timed rules are driven by BridgeRuntime::advance with chosen
 * steps, not by real waiting. Where an adapter is built, the BridgeRuntime is declared before it
 * and so is destroyed after it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RarovApi/RarovConfig.h"
#include "common/GameConstants.h"
#include "eng/Node.h"
#include "platform/BridgeAlgorithms.h"
#include "platform/BridgeFakes.h"
#include "platform/PlatformFactory.h"
#include "platform/android/AndroidPlatform.h"
#include "platform/ios/IosPlatform.h"

using namespace rarov;
using bridge::rotateAddresses;

namespace {

const ServerAddress A{"a.example", 1}, B{"b.example", 2}, C{"c.example", 3}, D{"d.example", 4};

TEST(BridgeRotation, WorkingAddressComesFirstInCyclicOrder) {
    struct Case {
        std::vector<ServerAddress> list;
        ServerAddress working;
        std::vector<ServerAddress> expected;
    };
    // With B at index 1 of {A, B, C}, the result is the part from index 1 on (B, C) followed by
    // the part before it (A). An address that is not in the list leaves the order alone and is not
    // inserted, yet an empty list becomes that one address.
    const Case cases[] = {
        {{A, B, C}, B, {B, C, A}},
        {{A, B, C}, A, {A, B, C}},
        {{A, B, C}, C, {C, A, B}},
        {{A, B, C}, D, {A, B, C}},
        {{}, D, {D}},
        {{A, B, C}, {"b.example", 3}, {A, B, C}},  // the port must match too
        {{A, B, A}, A, {A, B, A}},                 // the first match decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bridge::addressListJson(c.list) + " with " + c.working.ip);
        EXPECT_EQ(rotateAddresses(c.list, c.working.ip, c.working.port), c.expected);
    }
}

// Unusable text is an error with its reason (the adapters answer an empty list for it); a list
// keeps the entries that name somewhere.
TEST(BridgeAddresses, HostTextDecodesAndDropsEntriesThatNameNowhere) {
    struct Case {
        const char* text;
        // No value and an empty list are different outcomes: "" is an error, while "[]" succeeds
        // with nothing in it.
        std::optional<std::vector<ServerAddress>> expected;  // none: an error
    };
    // A port may be a number or numeric text and must lie in 1 to 65535. The last case has nine
    // entries and keeps one: a missing or empty ip, a missing or out-of-range port and an element
    // that is no object each drop that entry without failing the list.
    const Case cases[] = {
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"{\"ip\":\"a\",\"port\":1}", std::nullopt},  // not a list
        {"[]", std::vector<ServerAddress>{}},
        {R"([{"ip":"a.example","port":1,"extra":9},{"ip":"b.example","port":"2"}])", std::vector<ServerAddress>{A, B}},
        {R"([{"ip":"","port":80},{"port":80},{"ip":"x","port":0},{"ip":"x","port":65536},
            {"ip":"x","port":-1},{"ip":"x"},{"ip":"ok","port":65535},7,null])",
         std::vector<ServerAddress>{{"ok", 65535}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto list = bridge::readAddressList(c.text);
        // This has to be an ASSERT: the branches below dereference c.expected or read the error,
        // which is valid only once both sides agree on success.
        ASSERT_EQ(list.ok(), c.expected.has_value());
        if (list) {
            EXPECT_EQ(*list, *c.expected);
        } else {
            EXPECT_FALSE(list.error().reason.empty());
        }
    }
}

TEST(BridgePercentDecode, OnlyPercentSequencesAreDecoded) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A percent sign without two hex digits after it stays as text and scanning goes on, so
    // "%zz%41" keeps "%zz" and still turns "%41" into "A". In "%2541" the "%25" yields "%", and
    // the "41" behind it is not read again. A plus sign is never turned into a space.
    const Case cases[] = {
        {"%E6%B5%8B%E8%AF%95", "测试"},
        {"a+b%20c", "a+b c"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%41", "%zzA"},
        {"%2541", "%41"},  // decoded once only
        {"%6a%6A", "jj"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge::percentDecode(c.in), c.out) << c.in;
}

TEST(BridgeCreateArgs, TableNameIsDecodedAndBadTextIsAnError) {
    EXPECT_EQ(bridge::readCreateArgs(R"({"room_name":"My%20Room+1","must_spend":2})").value(),
              (nlohmann::json{{"room_name", "My Room+1"}, {"must_spend", 2}}));
    // A missing name is filled in as an empty string; a key left out would read as null here and
    // fail the comparison.
    EXPECT_EQ(bridge::readCreateArgs(R"({"seat_limit":9})").value()["room_name"], "");
    // Well-formed JSON is not enough: "[1]" parses but is no object, so it is refused like broken
    // text.
    for (const char* bad : {"oops", "[1]", ""}) {
        auto args = bridge::readCreateArgs(bad);
        ASSERT_FALSE(args) << bad;
        EXPECT_FALSE(args.error().reason.empty());
    }
}

// Host numbers are clamped before they become an int: a huge, infinite or overlong value is the
// end of the range on its side, and NaN is no number.
TEST(BridgeNumbers, HostValuesOutsideTheRangeOfIntAreClamped) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Clamping must come before narrowing, because converting an out-of-range double to int is
    // undefined and integers would wrap. "4294967297" is 2^32 + 1 and would wrap to 1, and the
    // largest unsigned 64-bit value would read as -1; both must give kMax. Fractions are cut
    // toward zero, so -7.9 gives -7, and text counts only if all of it is a number.
    const std::pair<nlohmann::json, std::optional<int>> cases[] = {
        {7, 7},
        {-7.9, -7},
        {"42", 42},
        {true, 1},
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {2147483648.0, kMax},
        {std::numeric_limits<long long>::min(), kMin},
        {18446744073709551615ull, kMax},
        {"99999999999999999999999", kMax},
        {"-99999999999999999999999", kMin},
        {"4294967297", kMax},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    // dump() writes infinities and NaN as null, so a failure message showing null can belong to
    // one of those cases as well as to nullptr.
    for (const auto& [value, expected] : cases) EXPECT_EQ(bridge::numberOf(value), expected) << value.dump();
}

TEST(BridgeAccountCheck, AnyDifferenceCountsAsAChange) {
    struct Case {
        std::optional<std::string> openid, token, preOpenid, preToken;
        bool changed;
    };
    // A value that is missing on one side only is a difference, whichever side it is; missing on
    // both sides is equal.
    const Case cases[] = {
        {"o", "t", "o", "t", false},         {"o2", "t", "o", "t", true},
        {"o", "t2", "o", "t", true},         {"o", "t", std::nullopt, "t", true},
        {"o", std::nullopt, "o", "t", true}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::accountChanged(c.openid, c.token, {c.preOpenid, c.preToken}), c.changed)
            << c.openid.value_or("-") << " " << c.token.value_or("-");
}

TEST(BridgeRegInfo, SignIsTheMd5OfKeyOpenidAndToken) {
    test::BridgeRuntime host;
    // printf 'reg-key-7|20110042|Ab3dE6gH9jK2mN5pQ8sT1vW4yZ7bC0eF' | md5sum
    EXPECT_EQ(bridge::registrationSign(host.rt->host.native.get(), "20110042", "Ab3dE6gH9jK2mN5pQ8sT1vW4yZ7bC0eF"),
              "37e2bd66f1f34c71adf7b18db8824be2");
    // printf 'a\0b' | md5sum: the exact bytes, NUL included.
    EXPECT_EQ(host.rt->host.native->md5(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

TEST(BridgeRegInfo, DefaultsApplyAndEveryCallGivesAFreshRecord) {
    test::BridgeRuntime host;
    host.rt->globals.GAME_LANG = "id";
    BridgeContext ctx;
    RarovConfig::bindBridgeContext(ctx);
    // Set after binding, so the fixed value is the one in effect whatever binding put there.
    ctx.resMd5 = [] { return std::string("feed"); };
    // The host object is empty, so the values come from elsewhere: os and channel from the other
    // fields here, lang from the GAME_LANG global, res_md5 from the context callback. The nick has
    // no default and its key is left out.
    bridge::RegInfoHost empty{nlohmann::json::object(), "android", "CN_MAIN", true};
    nlohmann::json reg = bridge::buildRegInfo(empty, "o", "t", ctx);
    EXPECT_EQ(reg["os"], "android");
    EXPECT_EQ(reg["channel"], "CN_MAIN");
    EXPECT_EQ(reg["version"], "1");
    EXPECT_EQ(reg["pkg_name"], "com.zantor.rarov");
    EXPECT_EQ(reg["lang"], "id");
    EXPECT_EQ(reg["res_md5"], "feed");
    EXPECT_FALSE(reg.contains("nick"));

    // Values the host gives win over the defaults, and the numeric version 7 comes out as text.
    // The nick has 13 characters of three UTF-8 bytes each, so a cut at 12 bytes would leave only
    // four of them.
    bridge::RegInfoHost given{
        {{"channel", "C1"}, {"version", 7}, {"nick", "一二三四五六七八九十甲乙丙"}, {"pkg_name", "p"}},
        "android",
        "CN_MAIN",
        true};
    nlohmann::json first = bridge::buildRegInfo(given, "o", "t", ctx);
    nlohmann::json second = bridge::buildRegInfo(given, "o", "t", ctx);
    EXPECT_EQ(first["channel"], "C1");
    EXPECT_EQ(first["version"], "7");
    EXPECT_EQ(first["nick"], "一二三四五六七八九十甲乙") << "cut to 12 characters, not bytes";
    first.erase("nick");
    EXPECT_TRUE(second.contains("nick"));
}

// The two notice rules, on the frame clock, through the Android adapter.
class BridgeNotices : public ::testing::Test {
protected:
    test::BridgeRuntime host;
    std::shared_ptr<test::FakeJava> java = std::make_shared<test::FakeJava>();
    // Must stay declared after java, since members are built in order and the constructor already
    // makes a call on it. The recorded calls are therefore not empty when a test body starts.
    AndroidPlatform platform{java};

    // Filters by method name to leave out unrelated calls, and returns copies, so a result stays
    // usable while java->calls grows or is cleared.
    std::vector<test::FakeJava::Call> sent(const char* method) {
        std::vector<test::FakeJava::Call> out;
        for (auto& c : java->calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
};

TEST_F(BridgeNotices, ErrorNoticesOfOneSecondBecomeOneSentASecondAfterTheFirst) {
    platform.notifyVokError(GameConstants::NOTIFY_VOK_ERROR::SERVER_STOP);
    host.advance(0.3);
    platform.notifyVokError(GameConstants::NOTIFY_VOK_ERROR::TOKEN_FAIL);
    host.advance(0.3);
    platform.notifyVokError();
    host.advance(0.3);
    EXPECT_TRUE(sent("notify_error").empty()) << "not before one second";
    // The clock now stands at 3 * 0.3 + 0.15 = 1.05 seconds after the first notice but only 0.45
    // after the third, so a notice sent here shows that later ones do not restart the wait.
    host.advance(0.15);
    auto first = sent("notify_error");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].argsJson(), nlohmann::json::array({GameConstants::NOTIFY_VOK_ERROR::SERVER_STOP}));
    host.advance(2);
    EXPECT_EQ(sent("notify_error").size(), 1u) << "the later ones are lost";

    // After it was sent, a notice starts a new burst; no type gives 2.
    platform.notifyVokError();
    host.advance(1.05);
    auto both = sent("notify_error");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].argsJson(), nlohmann::json::array({2}));
    // In JNI notation this is a method taking one int and returning void.
    EXPECT_EQ(both[1].signature, "(I)V");
}

TEST_F(BridgeNotices, ExitNoticesWithinTheGuardAreDropped) {
    struct Case {
        double gap;
        size_t reached;
    };
    // Unlike an error notice, the first exit notice goes out without delay and the guard acts on
    // those after it. A gap of 0.1 seconds falls inside the guard and leaves one call; 0.3 is past
    // it and gives two.
    for (const Case c : {Case{0.1, 1}, Case{0.3, 2}}) {
        java->calls.clear();
        platform.notifyVokExit({{"reason", 0}, {"game_type", 50}});
        EXPECT_EQ(sent("notify_exit").size(), 1u) << "at once";
        host.advance(c.gap);
        platform.notifyVokExit({{"reason", 9}, {"game_type", 50}});
        auto exits = sent("notify_exit");
        ASSERT_EQ(exits.size(), c.reached) << c.gap;
        // The argument is itself JSON text inside the argument array, hence the second parse.
        // Reason 0 shows that the first notice was the one kept.
        EXPECT_EQ(nlohmann::json::parse(exits[0].argsJson()[0].get<std::string>())["reason"], 0);
        // Lets the guard run out, or the next case's first notice could be dropped because of this
        // one.
        host.advance(1);
    }
}

TEST_F(BridgeNotices, EndFunctionClearsTheBusStopsTheLinkAndUnloads) {
    std::vector<std::string> steps;
    RarovConfig::bindBridgeContext(platform.context);
    // Replaced after the constructor has registered the end function, so that function must look
    // up the platform's context when it runs, not rely on a copy taken at construction.
    platform.context.stopNet = [&] { steps.push_back("stop"); };
    platform.context.unloadModule = [&] { steps.push_back("unload"); };
    host.rt->zt.event.addEvent(1, [](const std::any&) { return std::any(); });
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    host.advance(0.05);

    auto registered = sent("setEndDirectorFunc");
    ASSERT_EQ(registered.size(), 1u) << "the constructor registers it";
    EXPECT_EQ(registered[0].cls, AndroidPlatform::CLASSNAME_VOK);
    EXPECT_EQ(registered[0].signature, "(I)V");
    // Plays the host: takes the function recorded with the registration and calls it.
    registered[0].callback()("");
    host.advance(0.05);
    EXPECT_FALSE(host.rt->zt.event.hasEvent(1));
    // Comparing the whole vector fixes the order too: the link is stopped before the module is
    // unloaded, each once.
    EXPECT_EQ(steps, (std::vector<std::string>{"stop", "unload"}));
    EXPECT_NE(eng::Director::getInstance()->getRunningScene(), scene);
}

}  // namespace

namespace {

// The host keeps the end function as long as it likes: called after its adapter is gone (a
// rebuilt load made a new one), it does nothing.
TEST(BridgeEndFunction, KeptByTheHostPastItsAdapterItDoesNothing) {
    test::BridgeRuntime host;
    auto java = std::make_shared<test::FakeJava>();
    auto objc = std::make_shared<test::FakeObjc>();
    int stops = 0;
    BridgeContext ctx;
    ctx.stopNet = [&] { ++stops; };
    auto android = std::make_unique<AndroidPlatform>(java, ctx);
    auto ios = std::make_unique<IosPlatform>(objc, ctx);
    // Each constructor makes exactly one call, so index 0 below is certain to be the registration.
    ASSERT_EQ(java->calls.size(), 1u);
    ASSERT_EQ(objc->calls.size(), 1u);
    JavaCallback androidEnd = java->calls[0].callback();
    HostCallback iosEnd = objc->calls[0].args->callbacks.at("endDirectorFunc");
    // These are the sole owners, so the adapters are destroyed here while the copied callbacks
    // live on. The callbacks must notice this without touching the dead object; both would raise
    // the same counter, so one check covers them.
    android.reset();
    ios.reset();
    androidEnd("");
    iosEnd(nullptr);
    EXPECT_EQ(stops, 0);
}

TEST(BridgeFactory, PlatformNamePicksTheAdapter) {
    test::BridgeRuntime host;
    auto java = std::make_shared<test::FakeJava>();
    auto objc = std::make_shared<test::FakeObjc>();
    HostSeams seams{java, objc, {{"gameType", 51}}};
    // The adapter is a temporary that dies with the statement, but the fakes keep its recorded
    // calls for the counts at the end.
    EXPECT_NE(dynamic_cast<AndroidPlatform*>(makePlatform("android", seams).get()), nullptr);
    EXPECT_NE(dynamic_cast<IosPlatform*>(makePlatform("ios", seams).get()), nullptr);
    auto stub = makePlatform("windows", seams);
    ASSERT_NE(dynamic_cast<DesktopPlatform*>(stub.get()), nullptr);
    EXPECT_EQ(stub->getVokGameType(), 51);
    EXPECT_NE(dynamic_cast<DesktopPlatform*>(makePlatform("linux", seams).get()), nullptr)
        << "the Linux desktop build is a desktop test build";
    // An unknown name yields a null pointer, not a fallback adapter, so the result needs a check
    // before use.
    EXPECT_EQ(makePlatform("unknown", seams), nullptr);
    EXPECT_EQ(java->calls.size(), 1u) << "only the Android adapter registered its end function there";
    EXPECT_EQ(objc->calls.size(), 1u);
}

}  // namespace
