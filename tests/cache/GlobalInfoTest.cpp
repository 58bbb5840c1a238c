/*
 * Exercises GlobalInfo on top of a key-value store whose file lies in a temporary directory.
 * Values are written through GlobalInfo, then read back both through it and through a second store
 * opened on the same file, so that a value set but not flushed is noticed. The store has to be
 * open before GlobalInfo reads or writes anything, which the fixture's SetUp takes care of.
 * Styles, quick-raise buttons and their default marks go to disk, while the re-back flag and the
 * match result marks stay in memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cache/GlobalInfo.h"
#include "common/GameConstants.h"
#include "eng/KeyValueStore.h"
#include "support/TestRuntime.h"

using namespace rarov;
using cache::GlobalInfo;
namespace BET = GameConstants::CUSTOM_ADD_BET_VALUE;

namespace {

class GlobalInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(file())); }
    std::string file() const { return dir.str() + "settings.sqlite"; }

    // What another store on the same file sees: only flushed values.
    struct Durable {
        // Opened in the constructor, so the tests build a Durable after the writes they want to
        // check.
        eng::KeyValueStore other;
        explicit Durable(const std::string& path) { EXPECT_TRUE(other.open(path)); }
    };

    // The order of these three matters: info works on store, and store has its file in dir, so
    // destruction in reverse order takes down the user before what it uses.
    test::TempDir dir;
    eng::KeyValueStore store;
    GlobalInfo info{store};
};

TEST_F(GlobalInfoTest, StylesOutsideTheirRangeReadAsDefaultAndAreRepairedOnDisk) {
    struct Case {
        const char* name;
        const char* key;
        // Prepares the store before GlobalInfo is built on it; an empty function leaves the key
        // missing.
        std::function<void(eng::KeyValueStore&)> stored;
        int read;
        std::optional<std::int64_t> onDisk;  // nothing: the key stays missing
    };
    const char* table = "int_game_table_style";
    const char* poker = "int_game_poker_style";
    // The returned function copies the key pointer and the number, so it can outlive this call. It
    // flushes because a valid style such as 3 needs no repair, and the second store could then
    // find it on disk by no other way.
    auto put = [](const char* key, std::int64_t v) {
        return [key, v](eng::KeyValueStore& s) {
            s.setIntegerForKey(key, v);
            s.flush();
        };
    };
    // A table style may be 0 to 3, a poker style 0 to WHITE_COLOUR, and anything else reads as 0.
    // The low 32 bits of 1LL << 40 are all zero, so cutting it to an int would also give 0; the
    // expected 0 on disk is what shows that the full number was recognised as out of range.
    const Case cases[] = {
        {"table: never stored", table, [](eng::KeyValueStore&) {}, 0, std::nullopt},
        {"table: the last style", table, put(table, 3), 3, 3},
        {"table: 7", table, put(table, 7), 0, 0},
        {"table: -1", table, put(table, -1), 0, 0},
        {"table: a number too big for an int", table, put(table, 1LL << 40), 0, 0},
        {"poker: never stored", poker, [](eng::KeyValueStore&) {}, 0, std::nullopt},
        {"poker: the last face", poker, put(poker, GameConstants::GAME_POKER_STYLE::WHITE_COLOUR),
         GameConstants::GAME_POKER_STYLE::WHITE_COLOUR, GameConstants::GAME_POKER_STYLE::WHITE_COLOUR},
        {"poker: one above the last face", poker, put(poker, GameConstants::GAME_POKER_STYLE::WHITE_COLOUR + 1), 0, 0},
        {"poker: a table style that is no card style", poker, put(poker, 3), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory per case keeps a value stored by one case from turning up in a later one
        // that expects the key to be missing.
        test::TempDir own;
        eng::KeyValueStore s;
        ASSERT_TRUE(s.open(own.str() + "settings.sqlite"));
        c.stored(s);
        GlobalInfo g(s);
        const bool isTable = std::string(c.key) == table;
        // The read itself triggers the repair, so it has to come before the second store looks at
        // the file.
        EXPECT_EQ(isTable ? g.getGameTableStyle() : g.getGamePokerStyle(), c.read);
        eng::KeyValueStore other;
        ASSERT_TRUE(other.open(own.str() + "settings.sqlite"));
        // The fallback -99 matches no expected value, so a key that is missing on disk fails the
        // check.
        if (c.onDisk)
            EXPECT_EQ(other.getIntegerForKey(c.key, -99), *c.onDisk) << "the repair is flushed";
        else
            EXPECT_FALSE(other.hasKey(c.key));
    }
}

TEST_F(GlobalInfoTest, StylesAreReadAfreshAndWrittenDurably) {
    info.setGameTableStyle(2);
    info.setGamePokerStyle(1);
    {
        Durable d(file());
        EXPECT_EQ(d.other.getIntegerForKey("int_game_table_style", -1), 2);
        EXPECT_EQ(d.other.getIntegerForKey("int_game_poker_style", -1), 1);
    }
    // Another writer of the same store (the settings dialog) is seen by the next read.
    store.setIntegerForKey("int_game_table_style", 1);
    // No flush is needed here, because info reads the same store object and keeps no copy of the
    // style.
    EXPECT_EQ(info.getGameTableStyle(), 1);
}

TEST_F(GlobalInfoTest, QuickRaiseButtonsStoreTheirValueAndWhetherItIsADefault) {
    EXPECT_EQ(info.getCustomAddBetByIndex(1), BET::DEFAULT);
    EXPECT_TRUE(info.getCustomValueIsAuto(1)) << "a button never written holds a default";

    // Leaving out the value stores DEFAULT, and leaving out the mark stores false. Button 1
    // therefore ends up as DEFAULT but not marked, unlike a button never written, which reads as
    // marked.
    struct Case {
        int button;
        std::optional<std::string> value;
        std::optional<bool> isAuto;
        std::string storedValue;
        bool storedAuto;
    };
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, BET::DEFAULT, false},
        {2, std::string(BET::ALLIN), std::nullopt, BET::ALLIN, false},
        {3, std::string("50"), true, "50", true},
        {4, std::string("0.75"), false, "0.75", false},
    };
    for (const Case& c : cases) info.setCustomAddBet(c.button, c.value, c.isAuto);
    Durable d(file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(info.getCustomAddBetByIndex(c.button), c.storedValue);
        EXPECT_EQ(info.getCustomValueIsAuto(c.button), c.storedAuto);
        const std::string n = std::to_string(c.button);
        EXPECT_EQ(d.other.getStringForKey("float_add_bet_" + n), c.storedValue) << "flushed";
        // The fallback is the opposite of the expected mark, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(d.other.getBoolForKey("bool_add_bet_" + n, !c.storedAuto), c.storedAuto) << "flushed";
    }
    EXPECT_EQ(info.getCustomAddBetList(), (std::vector<std::string>{BET::DEFAULT, BET::ALLIN, "50", "0.75"}));
    // The real list converts the stored texts on the way out: "50" becomes "0.5", while "0.75" and
    // the markers come back as stored.
    EXPECT_EQ(info.getRealCustomAddBetList(), (std::vector<std::string>{BET::DEFAULT, BET::ALLIN, "0.5", "0.75"}));
    // The argument limits how many buttons are listed, counted from button 1.
    EXPECT_EQ(info.getCustomAddBetList(2).size(), 2u);
}

TEST(GlobalInfoRealValue, MarkersStayPercentagesBecomePotFractionsOtherNumbersStay) {
    struct Case {
        const char* stored;
        const char* real;
    };
    // Numbers from 10 to 200 are divided by 100, so "200" gives "2" while "201" stays. Numbers are
    // also written in their shortest form: "1e2" is 100 and gives "1", and "2.50" gives "2.5"
    // although it lies below the range. A text that is not wholly a finite number, such as "50%"
    // or "nan", comes back unchanged.
    const Case cases[] = {
        {"default", "default"}, {"min_bet", "min_bet"},
        {"allin", "allin"},     {"slider", "slider"},  // not a number: as it is
        {"abc", "abc"},         {"", ""},
        {"nan", "nan"},         {"inf", "inf"},
        {"0.33", "0.33"},  // the pot options lie below the range and stay
        {"0.5", "0.5"},         {"1", "1"},
        {"1.5", "1.5"},         {"9", "9"},
        {"10", "0.1"},  // the range's ends are inside it
        {"50", "0.5"},          {"33", "0.33"},
        {"150", "1.5"},         {"200", "2"},
        {"201", "201"},         {"80.0", "0.8"},
        {" 80 ", "0.8"},        {"+50", "0.5"},
        {"1e2", "1"},           {"2.50", "2.5"},
        {"50%", "50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        EXPECT_EQ(GlobalInfo::realCustomAddBet(c.stored), c.real);
    }
}

TEST_F(GlobalInfoTest, FillingUnsetButtonsKeepsTheOnesThatHoldAValue) {
    // Only button 2 was changed on this device; button 4 holds a value still marked as a default.
    info.setCustomAddBet(2, std::string(BET::ALLIN), false);
    info.setCustomAddBet(4, std::string("1.5"), true);
    // Filling goes by the stored value and not by the mark: button 4 is marked as a default yet
    // keeps "1.5", because it does not hold DEFAULT. Each filled button gets the default of its
    // own position, so button 3 takes the third one even though button 2 was skipped.
    info.setDefaultCustomAddBetValueList();
    EXPECT_EQ(info.getCustomAddBetList(),
              (std::vector<std::string>{BET::ONE_OF_THREE, BET::ALLIN, BET::TWO_OF_THREE, "1.5"}));
    EXPECT_TRUE(info.getCustomValueIsAuto(1));
    EXPECT_FALSE(info.getCustomValueIsAuto(2));
    EXPECT_TRUE(info.getCustomValueIsAuto(3));
    Durable d(file());
    EXPECT_EQ(d.other.getStringForKey("float_add_bet_3"), BET::TWO_OF_THREE);

    // A button explicitly set back to DEFAULT is unset and filled again.
    info.setCustomAddBet(2, std::nullopt, false);
    info.setDefaultCustomAddBetValueList();
    EXPECT_EQ(info.getCustomAddBetByIndex(2), BET::ONE_OF_TWO);
    EXPECT_TRUE(info.getCustomValueIsAuto(2));
}

TEST_F(GlobalInfoTest, FillingOnAFreshDeviceGivesTheFourDefaults) {
    info.setDefaultCustomAddBetValueList();
    EXPECT_EQ(info.getCustomAddBetList(),
              (std::vector<std::string>{BET::ONE_OF_THREE, BET::ONE_OF_TWO, BET::TWO_OF_THREE, BET::ONE_TIMES}));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(info.getCustomValueIsAuto(i)) << i;

    // A second store is needed because the first one has all four buttons filled by now. With the
    // argument 2, buttons 3 and 4 stay unset and read as DEFAULT.
    test::TempDir other;
    eng::KeyValueStore s;
    ASSERT_TRUE(s.open(other.str() + "settings.sqlite"));
    GlobalInfo g(s);
    g.setDefaultCustomAddBetValueList(2);
    EXPECT_EQ(g.getCustomAddBetList(),
              (std::vector<std::string>{BET::ONE_OF_THREE, BET::ONE_OF_TWO, BET::DEFAULT, BET::DEFAULT}));
}

TEST_F(GlobalInfoTest, InMemoryFlagsAreFalseUntilSetAndResultMarksArePerMatch) {
    EXPECT_FALSE(info.getGameReBackFlag());
    info.setGameReBackFlag(true);
    EXPECT_TRUE(info.getGameReBackFlag());

    const auto sng = MatchResultMarks::sngKey(77);
    EXPECT_FALSE(info.getMatchResultAlreadyShow(sng));
    info.setMatchResultAlreadyShow(sng, true);
    EXPECT_TRUE(info.getMatchResultAlreadyShow(sng));
    EXPECT_FALSE(info.getMatchResultAlreadyShow(MatchResultMarks::sngKey(78)));
    EXPECT_FALSE(info.getMatchResultAlreadyShow(MatchResultMarks::mttKey(77))) << "another kind of match";
    info.setMatchResultAlreadyShow(sng, false);
    EXPECT_FALSE(info.getMatchResultAlreadyShow(sng));
    // Nothing above may have reached the store, not even as a change waiting to be flushed.
    EXPECT_FALSE(store.hasPendingChanges()) << "in memory only";
}

}  // namespace
