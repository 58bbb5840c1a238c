// Reading scenario files, and the ones shipped with the tree.
#include "Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rarov::testserver {
namespace {

// Each row becomes its own test. The text must be well-formed JSON, because
// `nlohmann::json::parse` throws on a syntax error before `fromJson` can refuse the content.
struct BadScenario {
    const char* name;
    const char* json;
    const char* error;  // a piece of the reason
};
// Test names show the case, not the record's bytes.
void PrintTo(const BadScenario& c, std::ostream* os) { *os << c.name; }

class ScenarioErrorTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(ScenarioErrorTest, RefusedWithAReason) {
    auto s = Scenario::fromJson(nlohmann::json::parse(GetParam().json));
    ASSERT_FALSE(s);
    // Looks for a fragment, so the wording of a reason may change as long as it still names the
    // culprit, such as 8056x.
    EXPECT_NE(s.error().reason.find(GetParam().error), std::string::npos) << s.error().reason;
}

// The lambda turns each row's name into the test's suffix, so names must be unique and hold only
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ScenarioErrorTest,
    ::testing::Values(BadScenario{"NotAnObject", "[]", "object"},
                      BadScenario{"CommandNotANumber", R"({"commands": {"8056x": {}}})", "8056x"},
                      BadScenario{"UnknownFault", R"({"commands": {"1": {"fault": "explode"}}})", "explode"},
                      BadScenario{"PushWithoutCmd", R"({"onConnect": [{"after": 1}]})", "cmd"},
                      BadScenario{"MessageNotAnObject", R"({"commands": {"1": {"message": 3}}})", "message"},
                      BadScenario{"PushesNotAList", R"({"commands": {"1": {"pushes": {}}}})", "pushes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioTest, RepliesKeepTheirOrderAndPushesTheirCue) {
    auto s = Scenario::fromJson(nlohmann::json::parse(R"({
        "name": "n",
        "onConnect": [{"after": 1.5, "cmd": 148}, {"after": 9, "close": true}],
        "commands": {"8056": [{"ret": 7}, {"delay": 0.25, "message": {"a": 1},
                               "pushes": [{"after": 0.5, "cmd": 8057, "fault": "wrong_signature"}]}]}})"));
    ASSERT_TRUE(s) << s.error().reason;
    ASSERT_EQ(s->onConnect.size(), 2u);
    EXPECT_EQ(s->onConnect[0].cmd, 148);
    EXPECT_DOUBLE_EQ(s->onConnect[0].after, 1.5);
    // This push has no cmd and still reads, since it closes instead; the PushWithoutCmd row, with
    // neither, is refused.
    EXPECT_TRUE(s->onConnect[1].close);
    // The JSON key is the string "8056", but the map is looked up by number.
    const auto& replies = s->commands.at(8056);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].ret, 7);
    // A reply that gives no message keeps a null one, not an empty object.
    EXPECT_TRUE(replies[0].message.is_null());
    EXPECT_DOUBLE_EQ(replies[1].delay, 0.25);
    ASSERT_EQ(replies[1].pushes.size(), 1u);
    EXPECT_EQ(replies[1].pushes[0].fault, Fault::WrongSignature);
}

// Every scenario shipped in the tree reads.
TEST(ScenarioTest, ShippedScenariosRead) {
    namespace fs = std::filesystem;
    // Counts the files over both folders, so that finding no scenario at all fails instead of
    // passing with nothing checked.
    int read = 0;
    for (const char* folder : {RAROV_SOURCE_DIR "/tests/scenarios", RAROV_SOURCE_DIR "/demo"}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".json") continue;
            auto s = Scenario::fromFile(e.path().string());
            // EXPECT rather than ASSERT, so one bad file does not hide the others; the reason is
            // evaluated only on failure.
            EXPECT_TRUE(s) << s.error().reason;
            ++read;
        }
    }
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace rarov::testserver
