// The test server's direct writing of records into wire bytes: the same bytes as the serializer's
// fill and the message's own serialisation, or no answer where the fill would convert, refuse or
// log, so that the caller takes the serializer's way.
#include "WireRecord.h"

#include <gtest/gtest.h>

#include <fstream>

#include "DealtDesk.h"
#include "net/NetSerializer.h"
#include "net/ProtoSchema.h"
#include "support/GameSchema.h"
#include "support/TestRuntime.h"

namespace rarov::testserver {
namespace {

using json = nlohmann::json;

const std::string kSchema = std::string(test::kEnvelopeSchemaHead) + R"(enum Suit { SPADE = 0; HEART = 1; }
message Row { optional int64 uin = 1; optional string nick = 2; repeated int32 cards = 3; }
message All {
  optional int32 i32 = 1; optional int64 i64 = 2; optional uint32 u32 = 3; optional uint64 u64 = 4;
  optional sint32 s32 = 5; optional sint64 s64 = 6; optional fixed32 f32 = 7; optional fixed64 f64 = 8;
  optional sfixed32 sf32 = 9; optional sfixed64 sf64 = 10; optional bool flag = 11; optional double d = 12;
  optional float f = 13; optional string text = 14; optional bytes raw = 15; optional Suit suit = 16;
  optional Row one = 17; repeated Row rows = 18; repeated int64 many = 19; repeated string names = 20;
  repeated double ds = 21; repeated bool flags = 22;
  optional int32 late = 300;
  optional int32 mid = 23;  // declared out of number order
}
)";

class WireRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetEngine(dir);
        std::ofstream(dir.path() / "w.proto") << kSchema;
        auto imported = schema.import(dir.str(), "w.proto");
        ASSERT_TRUE(imported) << imported.error().reason;
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = "k";
        serializer = std::make_unique<NetSerializer>(s);
    }

    const google::protobuf::Descriptor& all() const { return *schema.findMessage("rarov.net.proto.All"); }

    // The serializer's way: the fill by reflection, then the message's serialisation.
    std::string reflective(const json& record) const {
        auto msg = schema.newMessage("rarov.net.proto.All");
        serializer->packPB(*msg, record);
        return msg->SerializeAsString();
    }

    test::TempDir dir;
    ProtoSchema schema;
    std::unique_ptr<NetSerializer> serializer;
};

TEST_F(WireRecordTest, PlainRecordsGiveTheSerializersBytes) {
    const json cases[] = {
        json::object(),
        {{"i32", 7}, {"i64", 1234567890123LL}, {"u32", 4000000000U}, {"u64", 5}},
        {{"i32", -1}, {"i64", -300}, {"s32", -5}, {"s64", -6000000000LL}},
        {{"i32", 2147483647}, {"s32", 2147483647}},
        {{"i32", -2147483648LL}, {"s32", -2147483648LL}},
        {{"f32", 17}, {"f64", 1ULL << 40}, {"sf32", -2}, {"sf64", -3}},
        {{"flag", true}, {"d", 0.1}, {"f", 2.5}},  // number order, not name order
        {{"flag", false}, {"d", -0.0}, {"f", -1e-3}},
        {{"d", 3}, {"f", 7}},  // whole numbers in floating fields
        {{"text", ""}, {"raw", std::string("\0\xff", 2)}},
        {{"text", "Ä nick"}},
        {{"text", std::string(300, 'x')}},                                // a length of two bytes
        {{"one", {{"uin", 9}, {"nick", "n"}}}, {"late", 1}, {"mid", 2}},  // a tag of two bytes
        {{"one", {{"uin", nullptr}}}},  // a record of nulls is still an empty record sent
        {{"rows", {{{"uin", 1}}, {{"cards", {3, 4}}}, nullptr}}},
        {{"many", {1, -2, 3}}, {"names", {"a", ""}}, {"ds", {1.5, 2}}, {"flags", {true, false}}},
        {{"one", json::object()}, {"rows", json::array()}, {"text", nullptr}},  // skipped
    };
    for (const json& c : cases) {
        const auto plain = wireRecord(all(), c);
        ASSERT_TRUE(plain) << c.dump();
        EXPECT_EQ(*plain, reflective(c)) << c.dump();
    }
}

TEST_F(WireRecordTest, WhatTheFillConvertsOrRefusesIsLeftToIt) {
    const json cases[] = {
        {{"nobody", 1}},                         // no such field
        {{"nobody", json::object()}},            // no such field, even when empty
        {{"i32", 2147483648LL}},                 // out of range
        {{"u32", -1}},                           // a negative unsigned
        {{"u64", 18446744073709551615ULL}},      // past the largest int64
        {{"i64", 1.5}},                          // a fraction for an integer
        {{"i64", "12"}},                         // a text for an integer
        {{"flag", 1}},                           // a number for a flag
        {{"d", true}},                           // a flag for a number
        {{"text", 5}},                           // a number for a text
        {{"suit", 1}},                           // an enum
        {{"one", 5}},                            // a value for a record
        {{"i32", {{"uin", 1}}}},                 // a record for a value
        {{"rows", {{"uin", 1}}}},                // a record for a list
        {{"one", json::array({{{"uin", 1}}})}},  // a list for a single record
        {{"rows", {{{"uin", 1}}, 5}}},           // a value among records
        {{"many", {1, nullptr}}},                // a null among values
        {{"many", {1, {{"uin", 1}}}}},           // a record among values
        {{"many", 1}},                           // a value for a list
        {{"rows", {{{"uin", "x"}}}}},            // a converted value deep inside
    };
    for (const json& c : cases) EXPECT_FALSE(wireRecord(all(), c)) << c.dump();
    EXPECT_FALSE(wireRecord(all(), json::array()));
}

// Every push a dealt table sends, over hands with churn (the statistics grow), goes out as the
// serializer would have written it; the hand's and the statistics' pushes take the direct way.
class WireRecordDealtTest : public DealtDesk {};

TEST_F(WireRecordDealtTest, EveryPushOfADealtTableMatchesTheSerializer) {
    DealerOptions o;
    o.seats = 9;
    o.seed = 31;
    o.churn = 0.3;
    o.playerUin = 20110077;
    o.insurance = true;
    deal(o);
    enterAndSit(2000);
    playHands(30);
    ASSERT_GE(dealer->handsFinished(), 30);
    std::map<int, int> plainByCmd;
    for (const auto& p : pushes) {
        const std::string* name = serializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, p.cmd);
        ASSERT_TRUE(name) << p.cmd;
        const auto* type = test::shippedSchema().findMessage(*name);
        ASSERT_TRUE(type) << *name;
        auto msg = test::shippedSchema().newMessage(*name);
        serializer->packPB(*msg, p.message);
        if (const auto plain = wireRecord(*type, p.message)) {
            ++plainByCmd[p.cmd];
            EXPECT_EQ(*plain, msg->SerializeAsString()) << "push " << p.cmd << ": " << p.message.dump();
        }
    }
    for (int cmd : {CMD::PERIOD_STAT, CMD::GAME_STAR_EVT, CMD::FOLLOW_RESPONSE_EVT, CMD::RESULT_EVT})
        EXPECT_GE(plainByCmd[cmd], 30) << "push " << cmd << " not written directly";
}

}  // namespace
}  // namespace rarov::testserver
