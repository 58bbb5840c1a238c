/*
 * Pins down the numbers, texts and orderings that the rest of the program takes for granted: event
 * ids, command numbers, game constants, storage keys and start-up settings. The tests mainly walk
 * a local table or the module's own table and compare each entry with a literal, with its
 * neighbour or with the entries seen so far in a set. Two small helpers convert between numbers
 * and text for the bet options, and two more check runs of ids. Each test builds its own bus, sets
 * or store, so the tests may run in any order. A failing check here means that a stored value, a
 * wire number or a caller's arithmetic may no longer match.
 */
#include <gtest/gtest.h>

#include <any>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "common/SomeConfig.h"
#include "eng/KeyValueStore.h"
#include "framework/event/GameEvent.h"

using namespace rarov;
namespace GC = rarov::GameConstants;

namespace {

// ---- event ids ---------------------------------------------------------------------------------

TEST(VocabularyEt, IdsAreHandedOutInListOrderFromOne) {
    // `id` is filled from the compiled constant, while `position` and `name` are written out by
    // hand. Comparing the two shows a shift that the constant alone would hide.
    struct Case {
        int id;
        int position;
        const char* name;
    };
    // A sample from the start, middle and end of the list is enough to catch an insertion or
    // removal: a new entry before position 30 moves GLOBAL_TOAST to 31, and every later case here
    // fails with it.
    const Case cases[] = {
        {ET::NET_BROADCAST_OTHER_EVT, 1, "NET_BROADCAST_OTHER_EVT"},
        {ET::NET_UPDATA_GOLD_EVT, 2, "NET_UPDATA_GOLD_EVT"},
        {ET::NET_INPUT_REQ, 3, "NET_INPUT_REQ"},
        {ET::GLOBAL_TOAST, 30, "GLOBAL_TOAST"},
        {ET::APPLICATION_ACTIONS_EVENT, 32, "APPLICATION_ACTIONS_EVENT"},
        {ET::INSURANCE_INFO, 73, "INSURANCE_INFO"},
        {ET::NET_SNG_AUTOPlAY_NOTIFY, 139, "NET_SNG_AUTOPlAY_NOTIFY"},
        {ET::MTT_REBUY_ADDON_REMAIN_UPDATE, 180, "MTT_REBUY_ADDON_REMAIN_UPDATE"},
        {ET::COMMON_QUERY_DESK_EVT, 203, "COMMON_QUERY_DESK_EVT"},
        {ET::CMD_CHECK_ACTION, 219, "CMD_CHECK_ACTION"},
        {ET::GAME_UPDATE_CARRY_INFO, 220, "GAME_UPDATE_CARRY_INFO"},
        // Appended after the list.
        {ET::SUPPLY_INSURANCE, 221, "SUPPLY_INSURANCE"},
        {ET::OPEN_VIEW_INVITE_IN_DESK, 222, "OPEN_VIEW_INVITE_IN_DESK"},
        {ET::SET_STRADDLE_REQ, 223, "SET_STRADDLE_REQ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, c.position) << c.name;
        // The lookup has to return the exact spelling, including odd ones such as the lower-case l
        // in AUTOPlAY, because this comparison is case-sensitive.
        EXPECT_STREQ(ET::nameOf(c.id), c.name);
    }
    // Adding an event at the end leaves the table above intact but breaks this total, so the count
    // has to be raised together with the list.
    EXPECT_EQ(ET::count(), 223) << "the appended three are the last ids";
}

TEST(VocabularyEt, IdsAreConsecutiveAndEachHasItsOwnName) {
    std::set<std::string> names;
    for (int id = 1; id <= ET::count(); ++id) {
        // The result goes straight into a std::string, so nameOf must return a real text, never
        // null, for every id in the range.
        std::string name = ET::nameOf(id);
        EXPECT_FALSE(name.empty()) << "id " << id << " has no name: the ids are not consecutive";
        // insert() reports false in `second` when the name is already in the set, which is how a
        // name given to two ids shows up.
        EXPECT_TRUE(names.insert(name).second) << name << " names two ids";
    }
    // The values just outside the range are 0 and 224 while the count is 223. They have to give an
    // empty text and not a null pointer, since EXPECT_STREQ treats those two as different.
    for (int notAnId : {0, -1, ET::count() + 1}) EXPECT_STREQ(ET::nameOf(notAnId), "") << notAnId;
}

// Ids must never coincide on the bus, which keeps one handler per id and drops ids below 1.
TEST(VocabularyEt, EveryIdReachesItsOwnHandlerOnTheBus) {
    GameEvent bus;
    // The lambda captures `id` by value, so each handler keeps the number it was registered under.
    // A reference to the loop variable would be dangling by the time the events are dispatched.
    for (int id = 1; id <= ET::count(); ++id) bus.addEvent(id, [id](const std::any&) -> std::any { return id; });
    // Two equal ids would share one slot and an id below 1 would be dropped, so either mistake
    // leaves the bus with fewer handlers than there are ids.
    EXPECT_EQ(bus.size(), static_cast<size_t>(ET::count()));
    // Dispatching starts only after all handlers are registered, so a later registration that
    // replaced an earlier one is visible as a wrong number. any_cast throws if the answer holds no
    // int, which also fails the test.
    for (int id = 1; id <= ET::count(); ++id)
        EXPECT_EQ(std::any_cast<int>(bus.dispatchEvent(id)), id) << ET::nameOf(id);
}

// ---- command numbers ---------------------------------------------------------------------------

TEST(VocabularyCmd, TableHasAllRowsWithDistinctNamesAndNumbers) {
    auto rows = CMD::rows();
    // This is an ASSERT because front() and back() below are undefined on an empty table. Adding
    // or removing a command means changing this number too.
    ASSERT_EQ(rows.size(), 218u);
    EXPECT_EQ(rows.front().name, "INPUT");
    EXPECT_EQ(rows.back().name, "CMD_SETTLEMENT_REQ");
    // Numbers and names are checked in separate sets, because a row can repeat one without
    // repeating the other. The name set compares characters, not addresses.
    std::set<int> numbers;
    std::set<std::string_view> names;
    for (const CMD::Row& r : rows) {
        EXPECT_GT(r.number, 0) << r.name;
        EXPECT_TRUE(numbers.insert(r.number).second) << r.name << " shares " << r.number;
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " is defined twice";
    }
}

TEST(VocabularyCmd, NumbersAndUsesAreTheWiresOnes) {
    using CMD::Use;
    // `constant` is what callers compile against and `number` is the literal expected on the wire.
    // The loop compares both with the table row, so the constant and the row cannot drift apart
    // for these commands.
    struct Case {
        const char* name;
        int constant;
        int number;
        Use use;
    };
    // The sample covers all four uses: Request, Push, Both and None. Names do not settle the use:
    // CMD_GAME_BEGIN_NOTIFY is expected as a Request and CMD_SUPPLY_INSURANCE as a Push.
    const Case cases[] = {
        {"INPUT", CMD::INPUT, 8056, Use::Request},
        {"USER_INFO", CMD::USER_INFO, 160, Use::Request},
        {"CMD_NETWORK_SPEED_TEST", CMD::CMD_NETWORK_SPEED_TEST, 101, Use::Request},
        {"CMD_NOVICE_JOIN_TYPE_REQ", CMD::CMD_NOVICE_JOIN_TYPE_REQ, 8048, Use::Request},
        {"CMD_OCCUPY_SEAT_REQ", CMD::CMD_OCCUPY_SEAT_REQ, 8054, Use::Request},
        {"CMD_OMAHA_OCCUPY_SEAT_REQ", CMD::CMD_OMAHA_OCCUPY_SEAT_REQ, 8919, Use::Request},
        {"CMD_SNG_START_AUTOPlAY", CMD::CMD_SNG_START_AUTOPlAY, 8303, Use::Request},
        {"CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ", CMD::CMD_MTT_STAT_POP_CONFIRM_FOLD_REQ, 40364, Use::Request},
        {"CMD_OMAHA__SETTLEMENT_REQ", CMD::CMD_OMAHA__SETTLEMENT_REQ, 8941, Use::Request},
        {"CMD_GAME_BEGIN_NOTIFY", CMD::CMD_GAME_BEGIN_NOTIFY, 8047, Use::Request},
        {"INPUT_GAME_EVT", CMD::INPUT_GAME_EVT, 8057, Use::Push},
        {"USER_CONFIRM_GAME_START", CMD::USER_CONFIRM_GAME_START, 8100, Use::Push},
        {"CMD_SUPPLY_INSURANCE", CMD::CMD_SUPPLY_INSURANCE, 326, Use::Push},
        {"CMD_EVENT_USER_LOGIN_ELSEWHERE", CMD::CMD_EVENT_USER_LOGIN_ELSEWHERE, 10200, Use::Push},
        {"CMD_FORBID_LOGIN", CMD::CMD_FORBID_LOGIN, 22100, Use::Push},
        {"CMD_EVT_MTT_CONTEST_RESULT", CMD::CMD_EVT_MTT_CONTEST_RESULT, 6003, Use::Push},
        {"CMD_VOK_USER_REG", CMD::CMD_VOK_USER_REG, 19, Use::Both},
        {"PERIOD_STAT", CMD::PERIOD_STAT, 8064, Use::Both},
        {"CMD_BUY_INSURANCE", CMD::CMD_BUY_INSURANCE, 8076, Use::Both},
        {"CONNECT", CMD::CONNECT, 1, Use::None},
        {"HEARTBEAT", CMD::HEARTBEAT, 7, Use::None},
        {"AUTO_SIT_DOWN", CMD::AUTO_SIT_DOWN, 8006, Use::None},
        {"CMD_MTT_CANCEL_ADDON_REQ", CMD::CMD_MTT_CANCEL_ADDON_REQ, 8616, Use::None},
        {"CMD_HW_PLAYER_RESULT", CMD::CMD_HW_PLAYER_RESULT, 7000, Use::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.constant, c.number) << c.name;
        const CMD::Row* row = CMD::byName(c.name);
        // The row is dereferenced on the next lines, so a missing name has to end the test here
        // and not merely be recorded.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->number, c.number) << c.name;
        EXPECT_EQ(row->use, c.use) << c.name << " is " << CMD::useName(row->use);
    }
}

TEST(VocabularyCmd, OnlyThreeNumbersAreBothSentAndPushed) {
    // All rows marked Both are collected first and compared as a whole set, so one too many fails
    // just like one too few. The set sorts its names, so the order in the expected list does not
    // matter.
    std::set<std::string_view> both;
    for (const CMD::Row& r : CMD::rows())
        if (r.use == CMD::Use::Both) both.insert(r.name);
    EXPECT_EQ(both, (std::set<std::string_view>{"CMD_VOK_USER_REG", "PERIOD_STAT", "CMD_BUY_INSURANCE"}));
}

TEST(VocabularyCmd, FindAndByNameLeadBackToTheSameRow) {
    for (const CMD::Row& r : CMD::rows()) {
        // Addresses are compared, not contents. Both lookups must therefore hand out pointers into
        // the same storage that rows() exposes; returning rows() as a fresh copy would break this
        // even with equal data.
        EXPECT_EQ(CMD::find(r.number), &r) << r.name;
        EXPECT_EQ(CMD::byName(r.name), &r) << r.name;
    }
    // Numbers without a row give a null pointer, which callers can test for. One of them, -200, is
    // also the local time-out code, so that code never looks up a command.
    for (int unknown : {0, -200, 13, 8000, 99999}) EXPECT_EQ(CMD::find(unknown), nullptr) << unknown;
    // Lookup by name is exact: no case folding, no trimming of the trailing blank, and no match
    // for the name of an event in place of a command.
    for (std::string_view unknown : {"", "input", "INPUT ", "NET_INPUT_REQ"})
        EXPECT_EQ(CMD::byName(unknown), nullptr) << unknown;
}

// ---- constants with fixed values -----------------------------------------------------------------

TEST(VocabularyConstants, FixedValuesAreTheServersAndTheHosts) {
    // The name is carried as text only for the failure message. Several values are reached through
    // a nested scope here and directly under GC in other tests, such as STATUS_LOOK and
    // USER_STATE_OCCUPY_LEAVE, so both spellings have to keep compiling.
    struct Case {
        const char* name;
        int value;
        int expected;
    };
    const Case cases[] = {
        {"FILE_LIST", GC::HOT_UPDATE_TYPE::FILE_LIST, 0},
        {"ZIP", GC::HOT_UPDATE_TYPE::ZIP, 1},
        {"METHOD_CREATE_DESK", GC::METHOD_CREATE_DESK, 1},
        {"METHOD_ENTER_DESK", GC::METHOD_ENTER_DESK, 2},
        {"GAME_TYPE_NONE", GC::GAME_TYPE_NONE, 0},
        {"GAME_TYPE_UNION_HALL", GC::GAME_TYPE_UNION_HALL, 50},
        {"GAME_TYPE_UNION_SNG_HALL", GC::GAME_TYPE_UNION_SNG_HALL, 51},
        {"GAME_TYPE_UNION_OMAHA_HALL", GC::GAME_TYPE_UNION_OMAHA_HALL, 52},
        {"GAME_TYPE_UNION_MTT", GC::GAME_TYPE_UNION_MTT, 53},
        {"GAME_ROOM_TYPE_NULL", GC::GAME_ROOM_TYPE_NULL, -1},
        {"GAME_ROOM_TYPE_DIAMOND", GC::GAME_ROOM_TYPE_DIAMOND, 3},
        {"USER_PROP_TYPE_ROOM_CARD", GC::USER_PROP_TYPE_ROOM_CARD, 1},
        {"USER_PROP_TYPE_TICKET", GC::USER_PROP_TYPE_TICKET, 3},
        {"GAME_USE_MONEY_TYPE_COIN", GC::GAME_USE_MONEY_TYPE_COIN, 1},
        {"GAME_USE_MONEY_TYPE_TICKET", GC::GAME_USE_MONEY_TYPE_TICKET, 3},
        {"BROADCAST_LEVEL SYSTEM", GC::BROADCAST_LEVEL::SYSTEM, 700},
        {"BROADCAST_LEVEL AUTO", GC::BROADCAST_LEVEL::AUTO, 701},
        {"USER_STATE_NORMAL", GC::USER_STATE_NORMAL, 1000},
        {"USER_STATE_STAND", GC::USER_STATE_STAND, 1010},
        {"USER_STATE_STAND_WAIT", GC::USER_STATE_STAND_WAIT, 1015},
        {"USER_STATE_READY", GC::USER_STATE_READY, 1020},
        {"USER_STATE_INGAME", GC::USER_STATE_INGAME, 1030},
        {"USER_STATE_ALLIN", GC::USER_STATE_ALLIN, 1040},
        {"USER_STATE_GIVEUP", GC::USER_STATE_GIVEUP, 1050},
        {"USER_STATE_LOSE", GC::USER_STATE_LOSE, 1080},
        {"USER_STATE_OCCUPY_LEAVE", GC::UserStatus::USER_STATE_OCCUPY_LEAVE, 2000},
        {"STATUS_THINKING", GC::STATUS_THINKING, 0},
        {"STATUS_LOOK", GC::GameUserStatus::STATUS_LOOK, 2},
        {"STATUS_CALLTIME", GC::STATUS_CALLTIME, 7},
        {"STATUS_SHOWDOWN", GC::STATUS_SHOWDOWN, 12},
        {"USER_EXIT_REASON_NORMAL", GC::USER_EXIT_REASON_NORMAL, 0},
        {"USER_EXIT_REASON_NO_ENTER", GC::EXIT_REASON::USER_EXIT_REASON_NO_ENTER, 7},
        {"USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER", GC::USER_EXIT_REASON_MTT_EVENT_CANCELED_BY_MANAGER, 12},
        {"USER_EXIT_REASON_BLIND_LIMIT", GC::USER_EXIT_REASON_BLIND_LIMIT, 14},
        {"TOMATO", INTERACT_PHIZ::TOMATO, 1},
        {"DIANZAN", INTERACT_PHIZ::DIANZAN, 6},
        {"ZHADAN", INTERACT_PHIZ::ZHADAN, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;

    // Chat kinds that the panel, the picker and the strip fix between them.
    EXPECT_EQ(GC::CHAT_CONTENT_TYPE::EXPRESSION, 0);
    EXPECT_EQ(GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, 1);
    EXPECT_EQ(GC::CHAT_CONTENT_TYPE::TEXT, 2);
}

TEST(VocabularyConstants, SecondFormOfEachSeatTagIsAHundredMore) {
    // The pairs are listed by rising first value, which the counter below relies on: a new tag has
    // to go in at its numeric place. STATUS_THINKING is 0 and is left out of the pairs.
    const std::pair<int, int> pairs[] = {
        {GC::STATUS_SHOWCARDS, GC::STATUS_SHOWCARDS2},
        {GC::STATUS_LOOK, GC::STATUS_LOOK2},
        {GC::STATUS_GIVEUP, GC::STATUS_GIVEUP2},
        {GC::STATUS_FOLLOW, GC::STATUS_FOLLOW2},
        {GC::STATUS_ADD, GC::STATUS_ADD2},
        {GC::STATUS_ALLIN, GC::STATUS_ALLIN2},
        {GC::STATUS_CALLTIME, GC::STATUS_CALLTIME2},
        {GC::STATUS_BET, GC::STATUS_BET2},
        {GC::STATUS_NEW_BLIND, GC::STATUS_NEW_BLIND2},
        {GC::STATUS_STRADDLE, GC::STATUS_STRADDLE2},
        {GC::STATUS_BURIED, GC::STATUS_BURIED2},
        {GC::STATUS_SHOWDOWN, GC::STATUS_SHOWDOWN2},
    };
    // Expected values run from 1 to 12 in step with the list. STATUS_SHOWCARDS must be 1 and its
    // second form 101, STATUS_CALLTIME 7 and 107, and STATUS_SHOWDOWN 12 and 112.
    int expectedFirst = 1;
    for (auto [first, second] : pairs) {
        EXPECT_EQ(first, expectedFirst++);
        EXPECT_EQ(second, first + 100) << first;
    }
}

// ---- the decided constants -----------------------------------------------------------------------

TEST(VocabularyConstants, TimeoutCodeIsApartFromSuccessAndEveryServerCode) {
    EXPECT_EQ(GC::NET_WORK_ERROR::TIMEOUT, -200);
    // The codes come from several groups on purpose. They go into one set below, so a code must be
    // unique across these groups and not only within its own.
    const int serverCodes[] = {
        GC::GAME_RET_ERROR_CODE::GAME_TOKEN_FAIL,
        GC::GAME_RET_ERROR_CODE::GAME_SERVER_STOPING,
        GC::SERVER_ERROR::NOT_LOGIN,
        GC::SERVER_ERROR::GPS_IP_CONFILCT,
        GC::SERVER_ERROR::OTHER_ALREADY_SITDOWN,
        GC::NET_NOSHOW_ERROR_CODE::ERROR_CODE_1071,
        GC::OCCUPY_RET::RET_NOT_ENOUGH_CHIPS,
        GC::OCCUPY_RET::RET_OCCUPY_SEAT_DELAY_ACTIVE,
    };
    std::set<int> seen;
    for (int code : serverCodes) {
        EXPECT_NE(code, 0) << "a failure code cannot be success";
        EXPECT_NE(code, GC::NET_WORK_ERROR::TIMEOUT);
        EXPECT_TRUE(seen.insert(code).second) << code << " means two things";
    }
    EXPECT_EQ(GC::NET_NOSHOW_ERROR_CODE::ERROR_CODE_1071, 1071);
}

// The shortest text of a number: at most 14 significant digits, no trailing zeros, no point for a
// whole number (how the slot editor and the desk model write numbers).
std::string numberText(double n) {
    char buf[32];
    // Examples: 0.5 gives "0.5", 1.0 gives "1" and 1.0 / 3 gives "0.33333333333333". A magnitude
    // of 1e14 or more switches to exponent form, and the longest result still fits well within the
    // 32 bytes.
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

// A text that reads as a number, as a whole.
bool readsAsNumber(std::string_view text, double* out = nullptr) {
    // Two parsers are tried because they accept different texts: strtod also takes leading blanks,
    // a plus sign and hexadecimal, which from_chars refuses. Counting either one as a number makes
    // the negative check on the markers the stricter one.
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Reaching the end of the text is what makes it a number as a whole: for "0.5x" parsing
    // succeeds but stops at the x, so the answer is false.
    bool whole = ec == std::errc() && end == text.data() + text.size() && !text.empty();
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string s(text);
    char* strtodEnd = nullptr;
    double w = std::strtod(s.c_str(), &strtodEnd);
    bool strtodWhole = !s.empty() && strtodEnd == s.c_str() + s.size();
    // The output is written even when the answer is false. It then holds whatever strtod read from
    // the front of the text, or 0 if nothing could be read, so callers must check the return value
    // first.
    if (out) *out = whole ? v : w;
    return whole || strtodWhole;
}

TEST(VocabularyConstants, QuickRaiseMarkersNeverReadAsNumbers) {
    namespace V = GC::CUSTOM_ADD_BET_VALUE;
    // Markers and numeric texts are kept apart by whether they parse. Words such as "inf" or "nan"
    // would not do as markers, since both parsers read them as numbers.
    for (const char* marker : {V::DEFAULT, V::MIN_BET, V::ALLIN, V::SLIDER}) {
        EXPECT_FALSE(readsAsNumber(marker)) << marker;
        EXPECT_NE(std::string_view(marker), "") << "an empty text is what an unset key reads";
    }
}

TEST(VocabularyConstants, PotFractionsReadAsTheirFractionInShortestForm) {
    namespace V = GC::CUSTOM_ADD_BET_VALUE;
    struct Case {
        const char* text;
        double fraction;
    };
    const Case cases[] = {
        {V::ONE_OF_THREE, 1.0 / 3}, {V::ONE_OF_TWO, 0.5}, {V::TWO_OF_THREE, 2.0 / 3},
        {V::THREE_OF_FOUR, 0.75},   {V::ONE_TIMES, 1.0},  {V::ONE_POINT_FIVE_TIMES, 1.5},
    };
    // The set starts with the markers, so a fraction's text must differ from those as well as from
    // the other fractions.
    std::set<std::string> texts{V::DEFAULT, V::MIN_BET, V::ALLIN, V::SLIDER};
    for (const Case& c : cases) {
        double n = 0;
        // `n` is only meaningful once the text has been read as a whole, so a failure stops the
        // test before the comparisons that use it.
        ASSERT_TRUE(readsAsNumber(c.text, &n)) << c.text;
        // The tolerance leaves room for a fraction cut to two decimals: 0.33 is about 0.0033 away
        // from one third and passes, while 0.3 is about 0.033 away and fails.
        EXPECT_NEAR(n, c.fraction, 0.005) << c.text;
        // The number is written back and must give the same text. A spelling such as "0.50" or
        // "1.0" would come back as "0.5" or "1" and fail, although its value is right.
        EXPECT_EQ(numberText(n), c.text) << "stored texts are compared as text";
        EXPECT_TRUE(texts.insert(c.text).second) << c.text << " is two options";
    }
    EXPECT_EQ(numberText(0.5), V::ONE_OF_TWO) << "a custom 50 % is mapped onto the half-pot option";
}

TEST(VocabularyConstants, CustomRangeLiesAboveEveryPotFraction) {
    namespace V = GC::CUSTOM_ADD_BET_VALUE;
    constexpr int MIN = GC::CUSTOM_ADD_BET_VALUE_MIN;
    constexpr int MAX = GC::CUSTOM_ADD_BET_VALUE_MAX;
    // The bound is a whole number, so being above 1.5 means at least 2. That keeps the largest pot
    // fraction outside the custom range.
    EXPECT_GT(MIN, 1.5);
    EXPECT_LT(MIN, MAX);
    EXPECT_LE(MAX, 9999) << "the entry box takes four characters";
    // Both percentages have to be accepted as custom entries, so the range must start at 50 or
    // lower and end at 80 or higher.
    for (int percent : {50, 80}) {
        EXPECT_GE(percent, MIN);
        EXPECT_LE(percent, MAX);
    }
    // A pot fraction inside the range would be read as hundredths; a whole percentage inside it
    // reads as the same text as the option it equals, so duplicates are caught.
    for (const char* option :
         {V::ONE_OF_THREE, V::ONE_OF_TWO, V::TWO_OF_THREE, V::THREE_OF_FOUR, V::ONE_TIMES, V::ONE_POINT_FIVE_TIMES}) {
        double n = std::strtod(option, nullptr);
        EXPECT_FALSE(n >= MIN && n <= MAX) << option;
        // The product is rounded, not truncated, because a decimal times 100 can land just below
        // the whole number: 0.29 * 100 gives 28.999..., which a plain cast would turn into 28.
        int percent = static_cast<int>(std::lround(n * 100));
        // Options whose percentage falls outside the range cannot be typed in, so they need no
        // match. For one inside it, the way back must give the same text: 0.75 becomes 75, and 75
        // / 100.0 is written as "0.75".
        if (percent >= MIN && percent <= MAX) {
            EXPECT_EQ(numberText(percent / 100.0), option) << percent;
        }
    }
}

TEST(VocabularyConstants, ZOrdersKeepTheirLayersApart) {
    EXPECT_GT(GC::HOT_UPDATE_ZORDER, 10000) << "above the global layer";
    EXPECT_LT(GC::GAME_LAYER_DIALOG_ZORDER_TOP, 90000) << "the confirm box stays above every dialog";
    // Together with the next check this leaves 22 to 99 as the possible values.
    EXPECT_GT(GC::WAITZ, 21) << "chat bubbles above the thrown expressions";
    EXPECT_LT(GC::WAITZ, 100) << "and below the action panel";
}

// ---- runs and orders the callers rely on ---------------------------------------------------------

void expectConsecutive(const std::vector<int>& run, const char* what) {
    // Starting at 1 gives every element a predecessor, and lets an empty or one-element run pass.
    // The index in a failure message belongs to the later element of the pair.
    for (size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i], run[i - 1] + 1) << what << " at " << i;
}

void expectRising(const std::vector<int>& run, const char* what) {
    // Gaps are allowed but equal neighbours are not: 1000, 1010, 1015 passes here and would fail
    // the consecutive check.
    for (size_t i = 1; i < run.size(); ++i) EXPECT_GT(run[i], run[i - 1]) << what << " at " << i;
}

TEST(VocabularyConstants, RunsAndOrdersHold) {
    // Only the steps are fixed, not the first value, so the whole block may move as long as the
    // ten ids stay adjacent and in this order.
    expectConsecutive(
        {GC::QUICK_ADD_CHILD_ONE, GC::QUICK_ADD_CHILD_TWO, GC::QUICK_ADD_CHILD_THREE, GC::QUICK_ADD_CHILD_FOUR,
         GC::OPERATE_FOLD, GC::OPERATE_LOOK, GC::OPERATE_FOLLOW, GC::OPERATE_ADD, GC::OPERATE_SURE, GC::OPERATE_ALLIN},
        "action panel ids");
    expectConsecutive({GC::AUTO_OPERATE_LOOK_OR_FOLD, GC::AUTO_OPERATE_FOLLOW, GC::AUTO_OPERATE_LOOK},
                      "pre-select ids");
    // The three pre-select ids have just been shown to rise by one, so comparing the lowest with
    // NO_EFFECT covers the other two as well.
    EXPECT_GT(GC::AUTO_OPERATE_LOOK_OR_FOLD, GC::SHORT_CUT_ACTION::NO_EFFECT) << "a choice lies above NO_EFFECT";
    EXPECT_GE(GC::SHORT_CUT_ACTION::NO_EFFECT, -1) << "nothing stored (-1) is no choice";
    EXPECT_LE(GC::SHORT_CUT_ACTION::NOT_VISABLE, GC::SHORT_CUT_ACTION::NO_EFFECT) << "not a choice";
    expectConsecutive({GC::OPERATE_TIPS_BAR_ONE, GC::OPERATE_TIPS_BAR_TWO, GC::OPERATE_TIPS_BAR_THREE,
                       GC::OPERATE_TIPS_BAR_FOUR, GC::OPERATE_TIPS_BAR_FIVE},
                      "tip bars");

    namespace M = GC::MTT_CONTEST_STATUS;
    expectRising({M::EVENT_STATUS_WAIT_BEGIN, M::EVENT_STATUS_ENTER, M::EVENT_STATUS_PLAYING, M::EVENT_STATUS_SYNC_PLAY,
                  M::EVENT_STATUS_MONEY, M::EVENT_STATUS_FINAL, M::EVENT_STATUS_END},
                 "tournament status");
    namespace S = GC::NETWODK_SPEED_TIME;
    // The leading 0 forces FAST to be positive, and the strict order keeps each limit distinct
    // from the next.
    expectRising({0, S::FAST, S::COMMON, S::SLOW, S::OUT}, "speed limits");
    expectRising({GC::USER_STATE_NORMAL, GC::USER_STATE_STAND, GC::USER_STATE_STAND_WAIT, GC::USER_STATE_READY,
                  GC::USER_STATE_INGAME, GC::USER_STATE_ALLIN, GC::USER_STATE_GIVEUP, GC::USER_STATE_LOSE,
                  GC::USER_STATE_OCCUPY_LEAVE},
                 "player status");

    // Style ranges must admit what the settings dialog offers: tables 0 to 3, cards 0 to 2.
    EXPECT_EQ(GC::GAME_TABLE_STYLE::DEFAULT, 0);
    EXPECT_EQ(GC::GAME_TABLE_STYLE::PURPLE, 3);
    EXPECT_EQ(GC::GAME_POKER_STYLE::DEFAULT, 0);
    // The table styles are pinned at both ends, while the last card style only has a lower bound,
    // so card styles may be added beyond 2.
    EXPECT_GE(GC::GAME_POKER_STYLE::WHITE_COLOUR, 2);

    // A chip made without a direction (1) writes its amount to the right.
    EXPECT_NE(GC::CHIP_DIRECTION_LEFT, 1);
    EXPECT_NE(GC::CHIP_DIRECTION_LEFT, GC::CHIP_DIRECTION_RIGHT);
    // A request without the time-out mark carries 0.
    EXPECT_NE(GC::TIME_OUT, 0);
    // Nothing shown for a purchase reply that exchanged nothing.
    EXPECT_NE(GC::AUTH_EXCHANGED_NOW, 0);
    EXPECT_NE(GC::AUTH_EXCHANGED_NEXT, 0);
}

TEST(VocabularyConstants, MembersOfEachGroupDiffer) {
    // Values only have to differ inside one group. Different groups may reuse a number:
    // GAME_TYPE_NONE and the chat kind EXPRESSION are both 0.
    struct Group {
        const char* name;
        std::vector<int> values;
    };
    // The literal 0 at the head of GameStatus reserves that number, so none of the five named
    // states may be 0. A new member of a group is covered only after it is added to its list here.
    const Group groups[] = {
        {"NOTIFY_VOK_ERROR",
         {GC::NOTIFY_VOK_ERROR::LOGIN_FAIL, GC::NOTIFY_VOK_ERROR::TOKEN_FAIL, GC::NOTIFY_VOK_ERROR::SERVER_STOP,
          GC::NOTIFY_VOK_ERROR::INPUT_DESK_FAIL, GC::NOTIFY_VOK_ERROR::QUERY_DESK_FAIL,
          GC::NOTIFY_VOK_ERROR::USER_LOGIN_ELSE_WHERE}},
        {"PATCH_STATUS", {GC::PATCH_STATUS::NULL_, GC::PATCH_STATUS::ADVICE, GC::PATCH_STATUS::FORCE}},
        {"CHAT_CONTENT_TYPE",
         {GC::CHAT_CONTENT_TYPE::EXPRESSION, GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, GC::CHAT_CONTENT_TYPE::TEXT,
          GC::CHAT_CONTENT_TYPE::TENCENT_GVOICE}},
        {"CHECKUI",
         {GC::CHECKUI_USERS, GC::CHECKUI_SHARE_CARDS, GC::CHECKUI_HANDCARDS, GC::CHECKUI_OTHER_HANDCARDS,
          GC::CHECKUI_CHIPS}},
        {"PLAY_TAG_TYPE",
         {GC::PLAY_TAG_TYPE::NEW_BLIND, GC::PLAY_TAG_TYPE::ADD, GC::PLAY_TAG_TYPE::ALLIN, GC::PLAY_TAG_TYPE::BET,
          GC::PLAY_TAG_TYPE::BURIED, GC::PLAY_TAG_TYPE::FOLLOW, GC::PLAY_TAG_TYPE::GIVEUP, GC::PLAY_TAG_TYPE::LOOK,
          GC::PLAY_TAG_TYPE::SHOWCARDS, GC::PLAY_TAG_TYPE::SHOWDOWN, GC::PLAY_TAG_TYPE::STRADDLE}},
        {"GameStatus",
         {0, GC::GAME_STATE_INGAME, GC::GAME_STATE_REST, GC::GAME_STATE_GLOBAL_WAIT, GC::GAME_STATE_FINAL_WAIT,
          GC::GAME_STATE_MERGE_WAIT}},
        {"SETTLE_STATUS",
         {GC::SETTLE_STATUS::SETTLE_NOT, GC::SETTLE_STATUS::SETTLE_PROTOCOL_POOL,
          GC::SETTLE_STATUS::SETTLE_MULTI_CARD}},
        {"RISK_TYPE", {GC::RISK_TYPE_NONE, GC::RISK_TYPE_INSURANCE, GC::RISK_TYPE_DIVIDE, GC::RISK_TYPE_MULTI}},
        {"RISK_ACTION_TYPE",
         {GC::RISK_ACTION_TYPE_SELF_CANCEL, GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL,
          GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO}},
        {"OCCUPY_STATUS",
         {GC::OCCUPY_STATUS::OCCUPY_NOT, GC::OCCUPY_STATUS::OCCUPY_APPLYING, GC::OCCUPY_STATUS::OCCUPY_ING}},
        {"NEW_HAND_STATUS", {GC::NEW_HAND_STATUS::NEW_BLIND, GC::NEW_HAND_STATUS::BIG_BLIND}},
        {"SHORT_CUT_ACTION", {GC::SHORT_CUT_ACTION::NO_EFFECT, GC::SHORT_CUT_ACTION::NOT_VISABLE}},
        {"STANDUP_EVT_REASON",
         {GC::STANDUP_EVT_REASON::LACK_MONEY, GC::STANDUP_EVT_REASON::HANDS_LIMIT,
          GC::STANDUP_EVT_REASON::MTT_WAIT_REBUY, GC::STANDUP_EVT_REASON::MTT_WAIT_ADDON}},
        {"MTT_USER_OP",
         {GC::MTT_USER_OP::JOIN, GC::MTT_USER_OP::EXIT, GC::MTT_USER_OP::LOSE, GC::MTT_USER_OP::REBUY,
          GC::MTT_USER_OP::ADDON, GC::MTT_USER_OP::REVIVE, GC::MTT_USER_OP::MERGE, GC::MTT_USER_OP::DEPART}},
        {"purchase kinds", {GC::MTT_REPURCHASE_TYPE, GC::MTT_INCRSPURCHASE_TYPE}},
        {"authorisation types", {GC::MTT_REPURCHASE_AUTH_TYPE, GC::MTT_INCRSPURCHASE_AUTH_TYPE}},
        {"AUTH_EXCHANGED", {GC::AUTH_EXCHANGED_NOW, GC::AUTH_EXCHANGED_NEXT}},
        {"RECORD_VOICE_CODE",
         {GC::RECORD_VOICE_CODE::NO_INIT, GC::RECORD_VOICE_CODE::SUCCESS, GC::RECORD_VOICE_CODE::BUSY,
          GC::RECORD_VOICE_CODE::SHORT, GC::RECORD_VOICE_CODE::INIT_AUDIO_FAIL, GC::RECORD_VOICE_CODE::NO_AUDIO_AUTH,
          GC::RECORD_VOICE_CODE::NO_MIKE_AUTH, GC::RECORD_VOICE_CODE::NO_VIOCE_FILE}},
        {"NETWODK_STATUS",
         {GC::NETWODK_STATUS::STRONG, GC::NETWODK_STATUS::COMMON, GC::NETWODK_STATUS::WEAK, GC::NETWODK_STATUS::BAD}},
        {"UIPULL_DIRECTION", {GC::UIPULL_DIRECTION::UP, GC::UIPULL_DIRECTION::LEFT, GC::UIPULL_DIRECTION::RIGHT}},
        {"chip kinds", {GC::GAME_START_CHIPS_NORMAL, GC::GAME_START_CHIPS_SB, GC::GAME_START_CHIPS_BB}},
        {"game types",
         {GC::GAME_TYPE_NONE, GC::GAME_TYPE_UNION_HALL, GC::GAME_TYPE_UNION_SNG_HALL, GC::GAME_TYPE_UNION_OMAHA_HALL,
          GC::GAME_TYPE_UNION_MTT, GC::GAME_TYPE_NORMAL_HALL}},
        {"interactive expressions",
         {INTERACT_PHIZ::TOMATO, INTERACT_PHIZ::CHIKEN, INTERACT_PHIZ::BUCKET, INTERACT_PHIZ::BEER, INTERACT_PHIZ::FISH,
          INTERACT_PHIZ::DIANZAN, INTERACT_PHIZ::MEIGUI, INTERACT_PHIZ::QINWEN, INTERACT_PHIZ::XIAOTOU,
          INTERACT_PHIZ::ZHADAN}},
    };
    for (const Group& g : groups) {
        // The set is created anew for each group, which is what allows the same number to appear
        // in two of them.
        std::set<int> seen;
        for (int v : g.values) EXPECT_TRUE(seen.insert(v).second) << g.name << ": " << v << " is two members";
    }
    // These two are texts, so their characters are compared; comparing the pointers would say
    // nothing about the contents.
    EXPECT_STRNE(GC::ENGLISH, GC::INDONESIA);
}

// ---- storage keys ----------------------------------------------------------------------------------

TEST(VocabularySk, KeysAreDistinctAndSlotKeysFollowTheirPrefix) {
    // The vibration key belongs to SomeConfig but is listed with the SK keys, because a clash
    // between the two would make one setting overwrite the other if they share a store.
    const char* keys[] = {
        SK::IS_GUIDED,
        SK::IS_GIVEUP_TIP,
        SK::IS_EFFECTS_ENABLED,
        SK::IS_CAHT_EFFECTS_ENABLED,
        SK::IS_CAHT_POP_EFFECTS_ENABLED,
        SK::MTT_FIRST_WILL_ENTER_SYNCHOR,
        SK::MTT_FIRST_ENTER_SYNCHOR,
        SK::MTT_FIRST_ENTER_FINAL,
        SK::INT_GAME_TABLE_STYLE,
        SK::INT_GAME_POKER_STYLE,
        SK::STRING_ADD_BET_INDEX,
        SK::STRING_ADD_BET_INDEX_1,
        SK::STRING_ADD_BET_INDEX_2,
        SK::STRING_ADD_BET_INDEX_3,
        SK::STRING_ADD_BET_INDEX_4,
        SK::BOOL_ADD_BET_INDEX,
        SK::BOOL_ADD_BET_INDEX_1,
        SK::BOOL_ADD_BET_INDEX_2,
        SK::BOOL_ADD_BET_INDEX_3,
        SK::BOOL_ADD_BET_INDEX_4,
        SK::ZIP_CURRENT_VERSION,
        SK::ZIP_DOWNLOAD_VERSION,
        SomeConfig::SHOCK_KEY,
    };
    // The set holds std::string so that equal texts collide. A set of char pointers would compare
    // addresses and could let two equal keys through.
    std::set<std::string> seen;
    for (const char* k : keys) {
        EXPECT_NE(std::string_view(k), "");
        EXPECT_TRUE(seen.insert(k).second) << k << " is two keys";
    }

    const char* strings[] = {SK::STRING_ADD_BET_INDEX_1, SK::STRING_ADD_BET_INDEX_2, SK::STRING_ADD_BET_INDEX_3,
                             SK::STRING_ADD_BET_INDEX_4};
    const char* bools[] = {SK::BOOL_ADD_BET_INDEX_1, SK::BOOL_ADD_BET_INDEX_2, SK::BOOL_ADD_BET_INDEX_3,
                           SK::BOOL_ADD_BET_INDEX_4};
    // Slot numbers start at 1 and the arrays at 0, hence n - 1. Code that builds a key from prefix
    // and slot must reach the same entry as code that uses the constant: "float_add_bet_" plus 1
    // has to equal "float_add_bet_1".
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(std::string(SK::STRING_ADD_BET_INDEX) + std::to_string(n), strings[n - 1]);
        EXPECT_EQ(std::string(SK::BOOL_ADD_BET_INDEX) + std::to_string(n), bools[n - 1]);
    }
}

// Other code reads and writes some of these keys by their literal text.
TEST(VocabularySk, KeysNamedByTextElsewhereHaveThatText) {
    // The text, not the constant's name, is what ends up in storage, and the two differ in places:
    // CAHT in a name stands against "chat" in the text, and STRING_ADD_BET_INDEX_1 against
    // "float_add_bet_1". Changing a text would leave values saved under the old one unread.
    const std::pair<const char*, const char*> cases[] = {
        {SK::IS_GUIDED, "is_guided"},
        {SK::IS_EFFECTS_ENABLED, "is_effects_enabled"},
        {SK::IS_CAHT_EFFECTS_ENABLED, "is_chat_effects_enabled"},
        {SK::IS_CAHT_POP_EFFECTS_ENABLED, "is_chat_pop_effects_enabled"},
        {SK::INT_GAME_TABLE_STYLE, "int_game_table_style"},
        {SK::INT_GAME_POKER_STYLE, "int_game_poker_style"},
        {SK::STRING_ADD_BET_INDEX_1, "float_add_bet_1"},
        {SK::BOOL_ADD_BET_INDEX_4, "bool_add_bet_4"},
    };
    for (auto [key, text] : cases) EXPECT_STREQ(key, text);
}

// ---- settings of a load ------------------------------------------------------------------------------

TEST(VocabularySomeConfig, SettingsStartFromTheirValuesAtLoad) {
    EXPECT_STRNE(SomeConfig::HOST_TEST_NAME, "");
    EXPECT_STRNE(SomeConfig::HOST_RELEASE_NAME, "");

    // No load() is called here, so these are the values from construction alone, before any store
    // has been consulted.
    SomeConfig::Settings s;
    EXPECT_FALSE(s.ADVICE_HOTUPADED_SKIP);
    EXPECT_EQ(s.UNITY_PAY_SECRET, "");
    EXPECT_EQ(s.GAME_BASE_VERSION, "1.0.0");
    EXPECT_TRUE(s.SHOCK_SETTING);
}

TEST(VocabularySomeConfig, VibrationSwitchIsReadFromTheStoreAndOnWhenAbsent) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; one with a
        // capture would not convert and would not compile.
        void (*prepare)(eng::KeyValueStore&);
        bool expected;
    };
    // The key is written by its literal text, so load() must look under exactly that name:
    // otherwise the "off" case would find nothing and come out as on. A stored text that is no
    // switch value counts as on, just like an absent key.
    const Case cases[] = {
        {"absent", [](eng::KeyValueStore&) {}, true},
        {"off", [](eng::KeyValueStore& kv) { kv.setBoolForKey("SHOCK", false); }, false},
        {"on", [](eng::KeyValueStore& kv) { kv.setBoolForKey("SHOCK", true); }, true},
        {"not a switch", [](eng::KeyValueStore& kv) { kv.setStringForKey("SHOCK", "no"); }, true},
    };
    for (const Case& c : cases) {
        eng::KeyValueStore store;  // not opened: values stay in memory
        // The logger is replaced before the store is touched, so anything it reports during the
        // case is swallowed and does not clutter the test output.
        store.setErrorLogger([](const std::string&) {});
        c.prepare(store);
        // Presence is recorded after prepare() and before load(), so that only a change made by
        // load() can show up in the last check.
        bool hadKey = store.hasKey("SHOCK");
        SomeConfig::Settings s;
        // The field starts at the opposite of the expected value, so load() has to assign it in
        // every case. For "absent" it starts false and must end true; a load() that skipped
        // missing keys would leave it false and fail.
        s.SHOCK_SETTING = !c.expected;
        s.load(store);
        EXPECT_EQ(s.SHOCK_SETTING, c.expected) << c.what;
        // In the "absent" case hadKey is false, so a load() that saved its default back to the
        // store would turn this to true and fail.
        EXPECT_EQ(store.hasKey("SHOCK"), hadKey) << c.what << ": the module never writes the key";
    }
}

}  // namespace
