// The test server's fingerprint of its own table record.
#include "TableRecord.h"

#include <gtest/gtest.h>

namespace rarov::testserver {
namespace {

nlohmann::json twoPlayers() {
    return {{"users",
             {{{"uin", 1002}, {"seatid", 3}, {"status", 1050}, {"chips", 1200}},
              {{"uin", 1001}, {"seatid", 0}, {"status", 1030}, {"chips", 900}}}},
            {"share_cards", {12, 33, 7}},
            {"total_chips", 300}};
}

struct StampCase {
    const char* name;
    int cmd;
    const char* text;
};
// Test names show the case, not the record's bytes.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class TableRecordStampTest : public ::testing::TestWithParam<StampCase> {};

// Players in seat order; the board only where the push covers it; other commands cover nothing.
TEST_P(TableRecordStampTest, CheckTextCoversWhatTheCommandCovers) {
    TableRecord t;
    const std::string stamp = t.stamp(GetParam().cmd, twoPlayers());
    const std::string text = GetParam().text;
    EXPECT_EQ(stamp, TableRecord::md5Hex(text) + "#" + text);
}

INSTANTIATE_TEST_SUITE_P(Commands, TableRecordStampTest,
                         ::testing::Values(StampCase{"Bet", 8067, "1001&1030&900,1002&1050&1200|12&33&7|300"},
                                           StampCase{"Board", 8097, "1001&1030&900,1002&1050&1200|12&33&7|300"},
                                           StampCase{"Enter", 8057, "1001&1030&900,1002&1050&1200||300"},
                                           StampCase{"Start", 8095, "1001&1030&900,1002&1050&1200||300"},
                                           StampCase{"Result", 8098, "||"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableRecordTest, Md5IsLowerCaseHex) { EXPECT_EQ(TableRecord::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e"); }

// The record follows the messages it sent: an acting player's chips, a leaver left out and gone.
TEST(TableRecordTest, RecordFollowsBetsAndExits) {
    TableRecord t;
    t.apply(twoPlayers());
    EXPECT_EQ(t.checkText(8067), "1001&1030&900,1002&1050&1200|12&33&7|300");
    t.stamp(8067, {{"op_user", {{"uin", "1002"}, {"status", 1060}, {"chips", 1100}}}, {"total_chips", 400}});
    EXPECT_EQ(t.checkText(8067), "1001&1030&900,1002&1060&1100|12&33&7|400");
    // A player who is not seated does not join by acting.
    t.apply({{"op_user", {{"uin", 7}, {"chips", 1}}}});
    EXPECT_EQ(t.players().size(), 2u);

    const std::string exit = t.stamp(8060, {{"op_user", {{"uin", 1001}}}});
    EXPECT_EQ(exit.substr(exit.find('#') + 1), "1002&1060&1100||400");
    EXPECT_EQ(t.players().count(1001), 0u);
}

}  // namespace
}  // namespace rarov::testserver
