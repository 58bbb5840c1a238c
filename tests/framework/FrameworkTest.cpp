/*
 * Checks the ground the game modules stand on: the event bus, the controllers that put their
 * events on it, the log, the device facts and the rule of one runtime at a time. The fixture
 * builds a fresh Runtime on a reset engine for each of its tests and collects the log's blocks in
 * `printed`. Typed bus calls take their argument and result types from the EventSig
 * specializations, which must be declared before their id is first used. Probe controllers write
 * their hooks into a transcript, from which the tests read the order. The LogText and DeviceFacts
 * tests call static functions and need no runtime.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "common/Util.h"
#include "eng/Director.h"
#include "framework/Zt.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "framework/vc/IController.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;

// Events of this test only, numbered above the module's ids.
constexpr int kIntEvent = 100003;
constexpr int kSquareEvent = 100004;
constexpr int kTextEvent = 100006;

namespace rarov {
template <>
struct EventSig<kIntEvent> {
    using Args = int;
    using Result = void;
};
// A result other than void makes dispatch return an optional of it, empty when no handler is
// registered.
template <>
struct EventSig<kSquareEvent> {
    using Args = int;
    using Result = int;
};
template <>
struct EventSig<kTextEvent> {
    using Args = std::string;
    using Result = void;
};
// The probe controllers' events: nothing in, a text out.
#define PROBE_EVENT(ID) \
    template <> \
    struct EventSig<ID> { \
        using Args = void; \
        using Result = std::string; \
    };
// A probe controller takes two of these ids, one for its module event and one for its global
// event. 100020 is shared by two controllers on purpose, with 100021 and 100022 as their global
// ids.
PROBE_EVENT(100010)
PROBE_EVENT(100011)
PROBE_EVENT(100020)
PROBE_EVENT(100021)
PROBE_EVENT(100022)
PROBE_EVENT(100030)
PROBE_EVENT(100031)
#undef PROBE_EVENT
}  // namespace rarov

namespace {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the Runtime, which takes its writable path from the engine set up here; the
        // last test compares that path with `dir`.
        test::resetEngine(dir);
        rt = std::make_unique<Runtime>(test::makeHost().services());
        // Every level, whatever the build writes by default (a release build leaves out debug lines).
        rt->zt.log.setLogLvl(Log::DEBUG);
        rt->zt.log.setSink([this](const std::string& block) { printed.push_back(block); });
    }
    void TearDown() override {
        // Done here and not left to the destructor: `printed` is declared after `rt` and would be
        // destroyed before it, while the log's sink still writes to it. The engine is reset after
        // the runtime that uses it.
        rt.reset();
        eng::Director::getInstance()->reset();
    }
    GameEvent& bus() { return rt->zt.event; }

    test::TempDir dir;
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> printed;
};

// ---- the bus -----------------------------------------------------------------------------------

TEST_F(FrameworkTest, BusKeepsOneHandlerPerIdAndIgnoresTheRest) {
    std::vector<std::string> calls;
    bus().addEvent(1, [&](const std::any&) -> std::any {
        calls.push_back("first");
        return 1;
    });
    bus().addEvent(1, [&](const std::any&) -> std::any {
        calls.push_back("second");
        return 2;
    });
    // The second addEvent for the id put its handler in place of the first, so the result is 2 and
    // one call is noted.
    EXPECT_EQ(std::any_cast<int>(bus().dispatchEvent(1)), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"})) << "the first is never called again";

    // An empty std::any is how the untyped dispatch says that nothing ran.
    EXPECT_FALSE(bus().dispatchEvent(99).has_value()) << "no handler: nothing happens";
    EXPECT_FALSE(bus().dispatchEvent(0).has_value()) << "not an id";
    EXPECT_FALSE(bus().dispatchEvent(-3).has_value());

    bus().addEvent(2, [&](const std::any&) -> std::any {
        calls.push_back("two");
        return 22;
    });
    calls.clear();
    // 77 has no handler and is passed over without stopping the list. The order comes from the
    // list, so 2 runs before 1 although 1 was registered first.
    bus().dispatchEvent({2, 1, 77});
    EXPECT_EQ(calls, (std::vector<std::string>{"two", "second"})) << "a list runs in list order";
}

TEST_F(FrameworkTest, HandlersMayReplaceOrRemoveThemselvesAndDispatchNested) {
    std::vector<std::string> calls;
    // The first dispatch of 5 notes "outer", the nested 6 notes its argument, then "outer again"
    // follows. The second dispatch of 5 finds no handler. The last dispatch of 6 reaches the
    // replacement that the first handler of 6 put in while it was running.
    bus().addEvent(5, [&](const std::any&) -> std::any {
        calls.push_back("outer");
        bus().removeEvent(5);  // its own copy keeps running
        bus().dispatchEvent(6, std::string("inner arg"));
        calls.push_back("outer again");
        return {};
    });
    bus().addEvent(6, [&](const std::any& a) -> std::any {
        calls.push_back(std::any_cast<std::string>(a));
        bus().addEvent(6, [&](const std::any&) -> std::any {
            calls.push_back("replacement");
            return {};
        });
        return {};
    });
    bus().dispatchEvent(5);
    bus().dispatchEvent(5);
    bus().dispatchEvent(6, std::string("ignored"));
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner arg", "outer again", "replacement"}));
}

TEST_F(FrameworkTest, ATypedHandlerGivenAnotherTypeIsAProgrammingError) {
    // The typed members cannot be built with another type; the untyped path (the server link's
    // pushes) is checked when the handler runs.
    bus().on<kIntEvent>([](const int&) {});
    EXPECT_THROW(bus().dispatchEvent(kIntEvent, std::string("text")), std::logic_error);
    // An event that carries an int, sent with nothing, counts as a wrong type too and is not
    // treated as 0.
    EXPECT_THROW(bus().dispatchEvent(kIntEvent), std::logic_error);
    EXPECT_NO_THROW(bus().dispatch<kIntEvent>(7));
}

TEST_F(FrameworkTest, TypedDispatchCarriesTheArgumentAndReturnsTheResultWhenThereIsAHandler) {
    // Asked before the handler is registered: nullopt sets "nobody answered" apart from a real
    // result such as 0.
    EXPECT_EQ(bus().dispatch<kSquareEvent>(3), std::nullopt) << "no handler, no result";
    bus().on<kSquareEvent>([](const int& v) { return v * v; });
    EXPECT_EQ(bus().dispatch<kSquareEvent>(3), std::optional<int>(9));
    std::string seen;
    bus().on<kTextEvent>([&](const std::string& t) { seen = t; });
    bus().dispatch<kTextEvent>(std::string("hello"));
    EXPECT_EQ(seen, "hello");
    // A handler may ignore what the event carries.
    int calls = 0;
    // This takes the place of the handler that stored the text, since the bus keeps one per id.
    bus().on<kTextEvent>([&] { ++calls; });
    bus().dispatch<kTextEvent>(std::string("again"));
    EXPECT_EQ(calls, 1);
}

// ---- controllers -------------------------------------------------------------------------------

// Records the order of its hooks.
template <int ModuleId, int GlobalId>
class ProbeController : public IController {
public:
    std::vector<std::string> transcript;
    // Set to false, it makes onInitView return null, which stands for a controller that could not
    // build its view.
    bool makeView = true;

protected:
    // The constructor is protected, so a probe is built through IController::make, and this
    // friendship lets the base reach it.
    friend class IController;
    ProbeController() = default;
    void onInitGlobalEvent() override {
        transcript.push_back("global");
        // Registered while the controller is being made, and it stays on the bus when the view
        // goes.
        addGlobalEvent<GlobalId>([] { return std::string("global"); });
    }
    void onInitModuleEvent() override {
        transcript.push_back("module");
        // Reads `name` when the event is dispatched, not when it is registered, so a test may set
        // the name after make().
        addModuleEvent<ModuleId>([this] { return std::string("module of ") + name; });
    }
    std::shared_ptr<IView> onInitView() override {
        transcript.push_back("initView");
        return makeView ? IView::create() : nullptr;
    }
    void onShowView() override { transcript.push_back("show"); }
    void onHideView() override { transcript.push_back("hide"); }
    void onRemoveView() override { transcript.push_back("remove"); }

public:
    std::string name = "probe";
};

TEST_F(FrameworkTest, ControllerLifecycleTranscript) {
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto c = IController::make<ProbeController<100010, 100011>>();
    EXPECT_EQ(c->transcript, (std::vector<std::string>{"global"}));
    EXPECT_FALSE(bus().hasEvent(100010)) << "module events wait for the view";

    // Leaves no "remove" in the transcript, which the full list below confirms.
    c->removeView();  // no view: nothing
    c->showView(scene.get(), 7);
    c->showView(scene.get());  // visible already: nothing
    c->hideView();
    c->hideView();
    c->showView(scene.get());  // shown again without a new view or new registrations
    // Seven calls lead to these six entries: the repeated show and hide and the early removal add
    // nothing. The module events are registered after the view is built and before it is shown.
    EXPECT_EQ(c->transcript, (std::vector<std::string>{"global", "initView", "module", "show", "hide", "show"}));
    // The later showView calls named no order, and the 7 from the first one still holds.
    EXPECT_EQ(c->getView()->getLocalZOrder(), 7);
    EXPECT_EQ(c->getView()->getParent(), scene.get());
    // Lists the module ids, the ones that go with the view; the global 100011 is not among them.
    EXPECT_EQ(c->getEventList(), (std::vector<int>{100010}));

    c->removeView();
    EXPECT_EQ(c->getView(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(bus().hasEvent(100010)) << "module events go with the view";
    EXPECT_TRUE(bus().hasEvent(100011)) << "global events stay";

    c->transcript.clear();
    c->showView(scene.get());
    // "global" does not come again: that hook belongs to making the controller, the module hook to
    // each new view.
    EXPECT_EQ(c->transcript, (std::vector<std::string>{"initView", "module", "show"})) << "a new view is built";
}

TEST_F(FrameworkTest, RemovingAViewDropsTheIdEvenWhenAnotherControllerTookItOver) {
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto a = IController::make<ProbeController<100020, 100021>>();
    auto b = IController::make<ProbeController<100020, 100022>>();
    a->name = "a";
    b->name = "b";
    a->showView(scene.get());
    b->showView(scene.get());
    EXPECT_EQ(bus().dispatch<100020>(), std::optional<std::string>("module of b")) << "the later one wins";
    // The handler on the bus is b's by now, yet a's removal takes the id away. b keeps its view
    // but can no longer be reached through 100020.
    a->removeView();
    EXPECT_FALSE(bus().hasEvent(100020)) << "removal is by id";
}

TEST_F(FrameworkTest, AControllerWithoutAViewRegistersNoModuleEvents) {
    auto scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto c = IController::make<ProbeController<100030, 100031>>();
    c->makeView = false;
    c->showView(scene.get());
    // A null parent is taken quietly as well when there is no view to attach.
    c->showView(nullptr);
    EXPECT_EQ(c->getView(), nullptr);
    EXPECT_FALSE(bus().hasEvent(100030));
}

// ---- log ---------------------------------------------------------------------------------------

TEST_F(FrameworkTest, LogLineIsAFramedFiveLineBlockWithTheCaller) {
    // Drops whatever was logged before, so the indexes 0 and 1 below belong to the two calls of
    // this test.
    printed.clear();
    // Nothing may come between this call and the line after it, not even a comment: `__LINE__ - 1`
    // takes the call to stand directly above.
    logd("hello");  // the line number below is part of the expectation
    const int line = __LINE__ - 1;
    logi(42, "Tag");
    ASSERT_EQ(printed.size(), 2u);
    const std::string rule(80, '-');
    std::string expectedCaller = "tests/framework/FrameworkTest.cpp:" + std::to_string(line) + ": in function '";
    // rfind with position 0 tests whether the block starts with this text. The function name is
    // left out of the comparison, which ends at its opening quote.
    EXPECT_EQ(printed[0].rfind("\n/" + rule + "\n[DEBUG][" + expectedCaller, 0), 0u) << printed[0];
    // A call without a tag prints [nil] in the tag's place; the second call shows the order of the
    // arguments, text first and then tag.
    EXPECT_NE(printed[0].find("]:\n[nil] hello\n" + rule + "/\n"), std::string::npos) << printed[0];
    EXPECT_NE(printed[1].find("\n[INFO]["), std::string::npos);
    EXPECT_NE(printed[1].find("]:\n[Tag] 42\n"), std::string::npos);
    int lines = 0;
    for (char c : printed[0]) lines += c == '\n';
    // The leading line break counts as one of the five; the others end the top rule, the caller,
    // the text and the bottom rule.
    EXPECT_EQ(lines, 5);
}

TEST_F(FrameworkTest, RefusedLogLevelsKeepTheLevelAndSayWhy) {
    const int before = rt->zt.log.getLogLvl();
    for (int level : {0, 5, -1}) {
        SCOPED_TRACE(level);
        printed.clear();
        rt->zt.log.setLogLvl(level);
        EXPECT_EQ(rt->zt.log.getLogLvl(), before);
        // The refusal is itself logged, as a single ERROR block, while the level in force stays
        // the same.
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_NE(printed[0].find("[ERROR]["), std::string::npos);
        EXPECT_NE(printed[0].find("[Log] error on setLogLvl ---"), std::string::npos);
    }
    rt->zt.log.setLogLvl(Log::WARN);
    printed.clear();
    logi("quiet");
    logw("heard");
    // At WARN the info line is left out and the warning is written, so one block remains.
    EXPECT_EQ(printed.size(), 1u);
}

TEST(LogText, SplitAndTrim) {
    using V = std::vector<std::string>;
    // Two separators in a row give an empty part, and a separator at the end gives an empty last
    // one, so no part is lost.
    EXPECT_EQ(*Log::splitString("a|b||c|", "|"), (V{"a", "b", "", "c", ""}));
    EXPECT_EQ(*Log::splitString("a.b", "."), (V{"a", "b"})) << "plain text, not a pattern";
    EXPECT_EQ(*Log::splitString("abc", "--"), (V{"abc"}));
    // An empty separator gives no result at all, which differs from a result with one part, as
    // "abc" split by "--" has.
    EXPECT_FALSE(Log::splitString("abc", "").has_value());
    EXPECT_EQ(Log::trimString(" \t\r\n x y \n"), "x y");
    EXPECT_EQ(Log::trimString(" \t "), "");
}

// ---- device facts ------------------------------------------------------------------------------

TEST(DeviceFacts, LanguageCodes) {
    struct Row {
        const char* iso;
        const char* code;
    };
    // A region after either separator, as in zh_CN or es-ES, does not change the code. "in" and
    // "id" lead to the same one, and a language without a code of its own, such as nl, comes out
    // as "en", as does an empty text.
    const Row rows[] = {{"zh", "cn"}, {"zh_CN", "cn"}, {"de", "gr"}, {"es-ES", "sp"}, {"ko", "kr"}, {"ja", "jp"},
                        {"fr", "fr"}, {"id", "id"},    {"in", "id"}, {"pt_BR", "pt"}, {"ar", "ar"}, {"hu", "hu"},
                        {"ru", "ru"}, {"it", "it"},    {"nl", "en"}, {"", "en"},      {"EN", "en"}};
    for (const Row& r : rows) EXPECT_EQ(Device::codeForLanguage(r.iso), r.code) << r.iso;
}

TEST(DeviceFacts, EachTargetNamesItsPlatformAndModel) {
    using T = DeviceProbe::Target;
    struct Row {
        T target;
        bool tablet;
        const char* platform;
        const char* model;
    };
    // The tablet flag changes the model for iOS alone; on Android both rows expect "unknown".
    const Row rows[] = {
        {T::Ios, false, "ios", "iphone"},          {T::Ios, true, "ios", "ipad"},
        {T::Android, false, "android", "unknown"}, {T::Android, true, "android", "unknown"},
        {T::Mac, false, "mac", "unknown"},         {T::Windows, false, "windows", "unknown"},
        {T::WinRT, false, "winrt", "unknown"},     {T::WindowsPhone, false, "wp8", "unknown"},
        {T::Linux, false, "linux", "unknown"},     {T::Other, false, "unknown", "unknown"},
    };
    for (const Row& r : rows) {
        // detect() works from the probe's fields, so a target can be checked without running on
        // it.
        DeviceProbe probe;
        probe.target = r.target;
        probe.tablet = r.tablet;
        probe.systemLanguage = "de_DE";
        probe.writablePath = "/w/";
        const Device d = Device::detect(probe);
        SCOPED_TRACE(r.platform);
        EXPECT_EQ(d.platform, r.platform);
        EXPECT_EQ(d.model, r.model);
        EXPECT_EQ(d.language, "gr");
        EXPECT_EQ(d.writablePath, "/w/");
    }
    // Nothing is filled in here, so this shows what detect() makes of the probe's defaults.
    DeviceProbe silent;
    EXPECT_EQ(Device::detect(silent).language, "en") << "a system that names no language";

    // The emoji filter leaves iOS text alone, iPad included.
    const std::string text =
        "a\xF0\x9F\x98\x80"
        "b";
    // The text above is in two literals because b is a hex digit: written together, it would be
    // read as part of the escape before it.
    DeviceProbe ipad;
    ipad.target = T::Ios;
    ipad.tablet = true;
    EXPECT_EQ(Util::filterEmoji(text, Device::detect(ipad).platform), text);
    DeviceProbe phone;
    phone.target = T::Android;
    EXPECT_EQ(Util::filterEmoji(text, Device::detect(phone).platform), "ab");
}

TEST_F(FrameworkTest, OneRuntimeAtATimeAndTheDesktopIsLinux) {
    EXPECT_EQ(rt->zt.device.platform, "linux");
    EXPECT_EQ(rt->zt.device.writablePath, dir.str());
    EXPECT_EQ(&Runtime::current(), rt.get());
    // The fixture's runtime is still alive, so building a second one must throw.
    EXPECT_THROW(Runtime(test::makeHost().services()), std::logic_error);
    // After this, peek() answers null and current() throws, which is the difference between the
    // two. The reset in TearDown then finds an empty pointer and does nothing.
    rt.reset();
    EXPECT_EQ(Runtime::peek(), nullptr);
    EXPECT_THROW(Runtime::current(), std::logic_error);
}

}  // namespace
