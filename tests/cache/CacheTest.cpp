/*
 * Builds a whole Runtime on a test host and checks the stores reached through its cache. The tests
 * fill the stores with login replies or setter calls and read them back; two of them drop the
 * runtime and load another, to see what a new one starts with. Saved preferences outlive the
 * Cache, while the logged-in user, the chat and the notice flags go with it. The old runtime has
 * to be gone before the next load, since both use the fixture's one host.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovMain.h"
#include "cache/Cache.h"
#include "cache/ServerMessages.h"
#include "common/GameConstants.h"
#include "eng/Director.h"
#include "eng/KeyValueStore.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;
using test::serverMessage;

namespace {

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetEngine(writable); }
    // The runtime goes first, while the process-wide state it was loaded into still stands; the
    // trap, the process state and the director are put back after it, so the next test starts
    // afresh.
    void TearDown() override {
        rt.reset();
        ErrorTrap::uninstall();
        ProcessState::reset();
        eng::Director::getInstance()->reset();
    }
    // Replaces the host the fixture holds, so an earlier runtime must be reset first. rt is
    // declared after host, so it is also destroyed before it.
    std::unique_ptr<Runtime> load(nlohmann::json platform = nlohmann::json::object()) {
        host = test::makeHost(std::move(platform));
        return RarovMain::load(host.services());
    }

    test::TempDir writable;
    test::TestHost host;
    std::unique_ptr<Runtime> rt;
};

TEST_F(CacheTest, StartUpMakesTheStoresWithTheBuiltInTextOfTheHostLanguage) {
    struct Case {
        const char* lang;
        const char* text;
    };
    const Case cases[] = {{"id", "Koneksi Jaringan Gagal"}, {"en", "Network connection timeout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        rt = load({{"lang", c.lang}});
        ASSERT_NE(rt->cache, nullptr);
        const Cache& cache = *rt->cache;
        EXPECT_EQ(cache.Config._errorMsg, (std::map<int, std::string>{{-200, c.text}}));
        EXPECT_EQ(cache.desk, nullptr);
        EXPECT_FALSE(cache.user.uin);
        EXPECT_TRUE(cache.chat.empty());
        EXPECT_EQ(cache.MttFlag.getEventId(), 0);
        rt.reset();
    }
}

TEST_F(CacheTest, ARebuildStartsEveryStoreAfreshButThePreferencesSurvive) {
    rt = load({{"lang", "id"}});
    Cache& first = *rt->cache;
    first.user.updateCacheByLogin(serverMessage("UserLoginRsp", "uin: 42 gold: 10").get());
    first.Config.saveConfig(serverMessage("UserLoginRsp", R"(error_list { id: 3 desc: "three" })").get());
    first.chat.push_back(cache::ChatRecord{std::string("hi"), 42, 0, "", "me", 2});
    first.MttFlag.setEventId(9);
    first.MttFlag.setMoneyFlag(true);
    first.GlobalInfo.setGameTableStyle(2);
    first.GlobalInfo.setCustomAddBet(1, std::string("allin"), false);
    first.GlobalInfo.setGameReBackFlag(true);
    rt.reset();

    rt = load({{"lang", "en"}});
    Cache& second = *rt->cache;
    EXPECT_FALSE(second.user.uin);
    EXPECT_EQ(second.Config._errorMsg, (std::map<int, std::string>{{-200, "Network connection timeout"}}))
        << "login texts are gone and the language is read again";
    EXPECT_TRUE(second.chat.empty());
    EXPECT_EQ(second.MttFlag.getEventId(), 0);
    EXPECT_FALSE(second.MttFlag.getMoneyFlag());
    EXPECT_FALSE(second.GlobalInfo.getGameReBackFlag()) << "held in memory only";
    EXPECT_EQ(second.GlobalInfo.getGameTableStyle(), 2);
    EXPECT_EQ(second.GlobalInfo.getCustomAddBetByIndex(1), "allin");
    EXPECT_FALSE(second.GlobalInfo.getCustomValueIsAuto(1));
}

TEST_F(CacheTest, TheDeskContextReadsAndWritesTheStores) {
    rt = load();
    Cache& cache = *rt->cache;
    // The context is made before the login and still sees uin 42 after it, so it reads the stores
    // at each call and keeps no copy.
    cache::DeskContext ctx = cache.deskContext();
    EXPECT_FALSE(ctx.myUin()) << "none before the first login";
    cache.user.updateCacheByLogin(serverMessage("UserLoginRsp", "uin: 42 gold: 10 diamond_amount: 1").get());
    EXPECT_EQ(ctx.myUin(), 42);
    // Above the 32-bit range, so a narrowed gold amount would not compare equal.
    ctx.setMyGold(5000000000);
    ctx.setMyDiamondAmount(7);
    EXPECT_EQ(cache.user.gold, 5000000000);
    EXPECT_EQ(cache.user.diamond_amount, 7);

    namespace BET = GameConstants::CUSTOM_ADD_BET_VALUE;
    // Positions count from 1: the second of four values is already set, and the defaults fill the
    // three around it. The real list divides the typed number by 100, so "150" becomes "1.5".
    cache.GlobalInfo.setCustomAddBet(2, std::string("150"), false);
    ctx.setDefaultCustomAddBetValueList(4);
    EXPECT_EQ(ctx.getCustomAddBetList(4),
              (std::vector<std::string>{BET::ONE_OF_THREE, "150", BET::TWO_OF_THREE, BET::ONE_TIMES}));
    EXPECT_EQ(ctx.getRealCustomAddBetList(4),
              (std::vector<std::string>{BET::ONE_OF_THREE, "1.5", BET::TWO_OF_THREE, BET::ONE_TIMES}));

    // The tournament desk hands its event id to the notice flags.
    cache.MttFlag.setEventId(9);
    cache.MttFlag.setMoneyFlag(true);
    // The same id leaves the money flag alone; a different one, 10 after 9, replaces the id and
    // clears the flag.
    ctx.setMttEventId(9);
    EXPECT_TRUE(cache.MttFlag.getMoneyFlag());
    ctx.setMttEventId(10);
    EXPECT_EQ(cache.MttFlag.getEventId(), 10);
    EXPECT_FALSE(cache.MttFlag.getMoneyFlag());
}

}  // namespace
