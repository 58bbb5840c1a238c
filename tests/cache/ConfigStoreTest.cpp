/*
 * Checks the store of login settings on its own, without a runtime: a Config is made for a
 * language, fed login replies written as text, and read through its getters or its error table.
 * The error texts add up from login to login around the built-in text for -200, which the language
 * fixes, while the viewer-chat setting and the chip rate are replaced by each reply. A null reply
 * is accepted and changes nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cache/Config.h"
#include "cache/ServerMessages.h"

using namespace rarov;
using cache::Config;
using test::serverMessage;

namespace {

using Table = std::map<int, std::string>;

TEST(ConfigStore, BeforeAnyLoginTheTableHoldsOnlyTheBuiltInTimeoutText) {
    struct Case {
        const char* lang;
        const char* text;
    };
    const Case cases[] = {
        {"en", "Network connection timeout"},
        {"id", "Koneksi Jaringan Gagal"},
        {"cn", "Network connection timeout"},  // no text of its own: English
        {"", "Network connection timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Config config(c.lang);
        // Comparing the whole table also catches an entry that should not be there.
        EXPECT_EQ(config._errorMsg, (Table{{-200, c.text}}));
        EXPECT_EQ(config.getErrorMsg(-200), c.text);
        EXPECT_FALSE(config.getErrorMsg(5));
        // The value before a login is 1, unlike the absent value that a reply without the field
        // leaves.
        EXPECT_EQ(config.getViewerChatConfig(), 1);
        EXPECT_FALSE(config.getChipsRate());
    }
}

// Presence decides, not the value: an entry with id 0 is stored, while one with no id is skipped.
// A missing text removes the code's earlier one: 5 goes in with "five" and is gone after the
// second login.
TEST(ConfigStore, ServerTextsFillTheTableButNeverReplaceTheBuiltInOne) {
    struct Case {
        const char* name;
        const char* lang;
        // Replies saved one after another into one store; the table is checked only after the
        // last.
        std::vector<const char*> logins;
        Table expected;
    };
    const Case cases[] = {
        {"a server text for -200 loses, in Indonesian",
         "id",
         {R"(error_list { id: -200 desc: "Server says timeout" } error_list { id: 7 desc: "full" })"},
         {{-200, "Koneksi Jaringan Gagal"}, {7, "full"}}},
        {"a server text for -200 loses, in English",
         "en",
         {R"(error_list { id: -200 desc: "Server says timeout" })"},
         {{-200, "Network connection timeout"}}},
        {"a later entry of one code wins",
         "en",
         {R"(error_list { id: 5 desc: "first" } error_list { id: 5 desc: "second" })"},
         {{-200, "Network connection timeout"}, {5, "second"}}},
        {"earlier logins' texts stay unless replaced",
         "en",
         {R"(error_list { id: 5 desc: "five" } error_list { id: 6 desc: "six" })",
          R"(error_list { id: 6 desc: "six again" } error_list { id: 8 desc: "eight" })"},
         {{-200, "Network connection timeout"}, {5, "five"}, {6, "six again"}, {8, "eight"}}},
        {"an entry without a text takes the code's text away",
         "en",
         {R"(error_list { id: 5 desc: "five" })", R"(error_list { id: 5 })"},
         {{-200, "Network connection timeout"}}},
        {"an entry without a text cannot take the built-in one away",
         "id",
         {R"(error_list { id: -200 })"},
         {{-200, "Koneksi Jaringan Gagal"}}},
        {"an entry without a code is skipped",
         "en",
         {R"(error_list { desc: "orphan" } error_list { id: 0 desc: "zero" })"},
         {{-200, "Network connection timeout"}, {0, "zero"}}},
        {"a reply without a list", "en", {""}, {{-200, "Network connection timeout"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config config(c.lang);
        for (const char* text : c.logins) {
            auto reply = serverMessage("UserLoginRsp", text);
            ASSERT_TRUE(reply);
            config.saveConfig(reply.get());
        }
        EXPECT_EQ(config._errorMsg, c.expected);
    }
}

TEST(ConfigStore, ViewerChatAndChipRateFollowTheLatestLogin) {
    Config config("en");
    // The reply is a temporary that ends with this statement, so the getters below read values the
    // store took over.
    config.saveConfig(serverMessage("UserLoginRsp", "viewer_chat_config: 0 chips_rate: 2.5").get());
    EXPECT_EQ(config.getViewerChatConfig(), 0);
    EXPECT_EQ(config.getChipsRate(), 2.5);

    // A reply without them leaves both absent: an earlier login's ban on spectators' chat does
    // not outlive a login that sets none.
    config.saveConfig(serverMessage("UserLoginRsp", "").get());
    EXPECT_EQ(config.getViewerChatConfig(), std::nullopt);
    EXPECT_FALSE(config.getChipsRate());

    config.saveConfig(serverMessage("UserLoginRsp", "viewer_chat_config: 1 chips_rate: 100").get());
    EXPECT_EQ(config.getViewerChatConfig(), 1);
    EXPECT_EQ(config.getChipsRate(), 100.0);

    // Must follow a reply that set the rate, as the kept 100 is what shows that nothing was
    // touched.
    config.saveConfig(nullptr);
    EXPECT_EQ(config.getChipsRate(), 100.0) << "no reply changes nothing";
}

}  // namespace
