// Boxes and envelopes: packing, the signature, request filling, unpacking, the per-event push
// dispatch, and the command tables against the shipped schema.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/CMD.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "framework/event/GameEvent.h"
#include "net/ETAdapter.h"
#include "net/NetSerializer.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"

namespace {

using namespace rarov;
using nlohmann::json;

std::string schemaFolder() { return RAROV_TEST_RES_DIR; }

// The fixture gives the serializer a fixed key, clock, random source, version and channel, so that
// an envelope's signature is the same on every run and can be compared with a stored md5.
class WireTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            auto imported = schema.import(schemaFolder(), "rarov_net.proto");
            ASSERT_TRUE(imported) << imported.error().reason;
        }
        serializer = std::make_unique<NetSerializer>(setup());
    }

    // Returns a fresh value each time, so a test can change one entry, such as the key or the
    // random source, and build a second serializer beside the fixture's own.
    NetSerializer::Setup setup() {
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = "k3y";
        s.regKey = "r3g";
        s.version = "1.2.0";
        s.channel = "DUVELT_IOS_001";
        // Scaled by 100,000,000 this is 12345678.5, and the envelope carries 12345678: the
        // fraction is cut.
        s.random = [] { return 0.123456785; };
        // The .75 shows that the time is cut to whole seconds as well; rounding would give
        // 1700000001.
        s.now = [] { return 1'700'000'000.75; };
        // Read through this at the time of packing, so a test may change timeZone after SetUp has
        // already built the serializer.
        s.timeZone = [this] { return timeZone; };
        return s;
    }

    // Uses EXPECT because gtest's ASSERT macros need a function that returns void; a parse failure
    // is recorded and the shell is returned all the same.
    std::unique_ptr<google::protobuf::Message> parseShell(const std::string& bytes) {
        auto shell = schema.newMessage("rarov.net.proto.SafeShell");
        EXPECT_TRUE(shell->ParseFromString(bytes));
        return shell;
    }

    // A box as the server sends it: the same envelope and key as ours.
    Box serverBox(int cmd, const std::string& inner, int ret = 0) {
        Box box;
        box.cmd = static_cast<std::uint32_t>(cmd);
        // The return code travels in the box itself, outside the signed envelope, so it can be
        // read without opening the body.
        box.ret = ret;
        box.body = serializer->packSafeShell(inner, cmd);
        return box;
    }

    // Builds a message of the shipped schema from a record and gives its bytes. packPB must report
    // that every member was taken, so a misspelt field name in a test's record fails here and not
    // later as a puzzling mismatch.
    std::string serialised(const std::string& type, const json& record) {
        auto msg = schema.newMessage("rarov.net.proto." + type);
        EXPECT_TRUE(msg) << type;
        EXPECT_TRUE(serializer->packPB(*msg, record));
        return msg->SerializeAsString();
    }

    ProtoSchema schema;
    GameEvent events;
    double timeZone = 7;
    // Declared after schema, to which it holds a pointer, so that it is destroyed first.
    std::unique_ptr<NetSerializer> serializer;
};

// ---- Packing and the signature -------------------------------------------------------------------

struct ZoneCase {
    double zone;
    const char* md5;  // md5sum of 'k3y|1|0|0|12345678|1700000000|<zone>|1.2.0|DUVELT_IOS_001|{"cmd":101}|'
};
// Test names show the case, not the record's bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone; }

class WireZoneTest : public WireTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(WireZoneTest, SpeedProbeEnvelopeSignsAsTheFixture) {
    // Must come before packBox, which asks for the zone while it fills the envelope.
    timeZone = GetParam().zone;
    // Members of a command without a request message are not sent.
    Box box = serializer->packBox(CMD::CMD_NETWORK_SPEED_TEST, {{"chips", 5}, {"content", "x"}});
    EXPECT_EQ(box.cmd, 101u);
    EXPECT_EQ(box.flag, 2);
    auto shell = parseShell(box.body);
    EXPECT_EQ(pb::getString(*shell, "body"), "");
    EXPECT_EQ(pb::getDouble(*shell, "time_zone"), GetParam().zone);
    EXPECT_EQ(pb::getString(*shell, "sign"), GetParam().md5);
    // Signing the finished envelope again gives the same result, so createSign has to leave the
    // sign field itself out of the text it hashes.
    EXPECT_EQ(serializer->createSign(*shell), GetParam().md5);
}

INSTANTIATE_TEST_SUITE_P(Zones, WireZoneTest,
                         ::testing::Values(ZoneCase{5.5, "506f83ca214d4a4bded1119cb4ea145c"},
                                           ZoneCase{7, "ff3b1238d57280be18d63af110f37d31"},
                                           ZoneCase{-3.5, "3665797ebd16e2d13d21479f33d725bb"},
                                           ZoneCase{0, "74f6acb74e5ea0286857502a14984bb6"},
                                           ZoneCase{5.75, "4d410379ce7aa3f52c82b03935064ee5"},
                                           ZoneCase{-9.5, "f8c2b8f14895e74791d845012fd64700"}));

// A signature covers text, so the way a number is written decides whether it matches: 7.0 has to
// become 7. A third is cut to fourteen digits, negative zero loses its sign, and very small values
// go over to an exponent of at least two digits.
TEST(WireNumberTest, ShortestTextWithAtMostFourteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {7.0, "7"},
        {-3.5, "-3.5"},
        {5.5, "5.5"},
        {0.1, "0.1"},
        {-0.0, "0"},
        {1.0 / 3, "0.33333333333333"},
        {-12.0, "-12"},
        {123456789.125, "123456789.125"},
        {1700000000.0, "1700000000"},
        {2.0 / 3 * 1e-7, "6.6666666666667e-08"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(NetSerializer::formatNumber(value), text) << value;
}

TEST_F(WireTest, RecordSignatureMatchesFixtureWithSeparatorsAndBytesInTheBody) {
    // Signs a plain record instead of a parsed message. sign_type and encrypt_type are not set
    // here, so their defaults supply the 1 and the 0 that follow the key in the signed text.
    NetSerializer::Envelope e;
    e.uid = 10086;
    e.random = 12345678;
    e.time = 1'700'000'000;
    e.time_zone = 5.5;
    e.version = "1.2.0";
    e.channel = "DUVELT_IOS_001";
    e.extra = R"({"cmd":8056})";
    // Ten bytes: eight of "hi|there", the NUL and the "!". The body stands last in the signed text
    // and goes in unescaped, so neither a separator nor a NUL inside it may end it early.
    e.body = std::string("hi|there\0!", 10);
    // md5sum of the text k3y|1|0|10086|...|{"cmd":8056}|hi|there<NUL>!
    EXPECT_EQ(serializer->createSign(e), "355b797daace2eece5659b14833dc09f");
}

TEST_F(WireTest, EnterRequestEnvelope) {
    // The two flags are given as the numbers 0 and 1 and must arrive as booleans.
    Box box = serializer->packBox(CMD::INPUT, {{"new_desk", 0}, {"just_view", 1}, {"invite_code", "A1B2"}});
    EXPECT_EQ(box.cmd, 8056u);
    EXPECT_EQ(box.flag, 2);
    EXPECT_EQ(box.ret, 0);
    auto shell = parseShell(box.body);
    EXPECT_EQ(pb::getString(*shell, "extra"), R"({"cmd":8056})");
    // Exactly twelve characters, with no spaces. The text is part of what is signed, so a
    // different JSON layout would change the signature.
    EXPECT_EQ(pb::getString(*shell, "extra")->size(), 12u);
    EXPECT_EQ(pb::getInt(*shell, "sign_type"), 1);
    EXPECT_EQ(pb::getInt(*shell, "encrypt_type"), 0);
    EXPECT_EQ(pb::getInt(*shell, "uid"), 0);  // before the first login
    EXPECT_EQ(pb::getInt(*shell, "random"), 12345678);
    EXPECT_EQ(pb::getInt(*shell, "time"), 1'700'000'000);
    EXPECT_EQ(pb::getString(*shell, "version"), "1.2.0");
    EXPECT_EQ(pb::getString(*shell, "channel"), "DUVELT_IOS_001");
    EXPECT_EQ(pb::getString(*shell, "sign"), serializer->createSign(*shell));

    auto inner = schema.newMessage("rarov.net.proto.GameEnterDeskReq");
    ASSERT_TRUE(inner->ParseFromString(*pb::getString(*shell, "body")));
    // Compares with false and not merely with "not true": a member given as 0 is really sent,
    // where an absent field would read as an empty optional.
    EXPECT_EQ(pb::getBool(*inner, "new_desk"), false);
    EXPECT_EQ(pb::getBool(*inner, "just_view"), true);
    EXPECT_EQ(pb::getString(*inner, "invite_code"), "A1B2");

    // The source is asked on each packing. The serializer built before the login therefore puts
    // 10086 into the next envelope, and the signature follows.
    serializer->setUidSource([] { return 10086; });
    auto later = parseShell(serializer->packBox(CMD::INPUT).body);
    EXPECT_EQ(pb::getInt(*later, "uid"), 10086);
    EXPECT_EQ(pb::getString(*later, "sign"), serializer->createSign(*later));
}

TEST_F(WireTest, RandomCoversItsRange) {
    // The random number runs from 0 to 99,999,999. A source just below one, 0.999999999, scales to
    // 99,999,999.9 and is cut, so it never reaches nine digits.
    for (auto [r, expected] : {std::pair{0.0, 0LL}, {0.999999999, 99'999'999LL}, {0.5, 50'000'000LL}}) {
        auto s = setup();
        // The copy r = r is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        s.random = [r = r] { return r; };
        NetSerializer local(s);
        auto shell = parseShell(local.packBox(CMD::CMD_NETWORK_SPEED_TEST).body);
        EXPECT_EQ(pb::getInt(*shell, "random"), expected) << r;
    }
}

// ---- Filling messages from records ---------------------------------------------------------------

class WireFillTest : public WireTest {
protected:
    void SetUp() override {
        // The base goes first, since it builds the serializer that fill() uses.
        WireTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("wirefill_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "f.proto") << R"(syntax = "proto2";
package f;
message Card { optional int32 value = 1; optional string name = 2; }
message Rec {
  optional int32 small = 1;
  optional int64 big = 2;
  optional double rate = 3;
  optional bool flag = 4;
  optional string name = 5;
  repeated int32 cards = 6;
  repeated Card hand = 7;
  optional Card top = 8;
  repeated string tags = 9;
  repeated double rates = 10;
}
)";
        {
            // The test's own type lives in a second schema, while the serializer still points to
            // the shipped one. packPB goes by the descriptor of the message it is given, so it can
            // fill either.
            auto imported = local.import(dir.string(), "f.proto");
            ASSERT_TRUE(imported) << imported.error().reason;
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // expectAll is the answer wanted from packPB: true when every member was taken, false when
    // some part was skipped. The message comes back in both cases, so a test can look at what was
    // filled anyway.
    std::unique_ptr<google::protobuf::Message> fill(const json& record, bool expectAll = true) {
        auto msg = local.newMessage("f.Rec");
        EXPECT_EQ(serializer->packPB(*msg, record), expectAll) << record.dump();
        return msg;
    }

    std::filesystem::path dir;
    ProtoSchema local;
};

TEST_F(WireFillTest, DataTypes) {
    using T = NetSerializer::DataType;
    // With this JSON library, braces around a key and value pair make an object and braces around
    // plain values make an array; a list holding one record therefore needs json::array. An empty
    // list has no element to show its kind and counts as a list of values.
    const std::pair<json, T> cases[] = {
        {json(5), T::Value},         {json("x"), T::Value},
        {json(true), T::Value},      {json::object(), T::Record},
        {json{{"a", 1}}, T::Record}, {json::array(), T::ValueList},
        {json{1, 2}, T::ValueList},  {json::array({json{{"a", 1}}}), T::RecordList},
    };
    for (const auto& [value, type] : cases) EXPECT_EQ(NetSerializer::getDataType(value), type) << value.dump();
}

TEST_F(WireFillTest, NumbersAreCoercedToTheFieldType) {
    // Each row names one member, the field it goes to, and either the number or the text expected
    // there. Filling is more lenient than pb::setDouble, which refuses a fraction for an integer
    // field: here 7.9 becomes 7 and -7.9 becomes -7.
    struct Case {
        json value;
        const char* field;
        std::optional<double> number;  // read back with getDouble
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {150.0, "big", 150, {}},
        {7.9, "small", 7, {}},  // a fraction into an integer field is cut towards zero
        {-7.9, "small", -7, {}},
        {"42", "big", 42, {}},  // a numeric text
        {true, "small", 1, {}},
        {3, "rate", 3, {}},
        {"0.25", "rate", 0.25, {}},
        {1, "flag", 1, {}},
        {0, "flag", 0, {}},
        {10086, "name", {}, std::string("10086")},
        {5.5, "name", {}, std::string("5.5")},
        {"plain|text", "name", {}, std::string("plain|text")},
    };
    for (const auto& c : cases) {
        auto msg = fill({{c.field, c.value}});
        if (c.number) {
            // getDouble also reads integer and boolean fields, so one column of expected numbers
            // serves them all.
            EXPECT_EQ(pb::getDouble(*msg, c.field), *c.number) << c.value.dump() << " -> " << c.field;
        }
        if (c.text) {
            EXPECT_EQ(pb::getString(*msg, c.field), *c.text) << c.value.dump() << " -> " << c.field;
        }
    }
}

TEST_F(WireFillTest, ValuesThatDoNotFitAreSkippedAndTheRestFilled) {
    const json cases[] = {
        {{"small", 1LL << 40}},              // out of the field's range
        {{"small", "seven"}},                // text that is no number
        {{"nothing", 1}},                    // no such field
        {{"top", 5}},                        // a value for a message field
        {{"small", {{"a", 1}}}},             // a record for a value field
        {{"small", json::array({1, 2})}},    // a list for a single field
        {{"hand", json::array({1, 2})}},     // values for a list of messages
        {{"cards", json::array({1, "x"})}},  // one element that does not fit
    };
    for (const json& bad : cases) {
        json record = bad;
        // Every bad record also gets one good member. packPB must return false for the record as a
        // whole and still leave 9 in big.
        record["big"] = 9;
        auto msg = fill(record, false);
        EXPECT_EQ(pb::getInt(*msg, "big"), 9) << bad.dump();
    }
}

TEST_F(WireFillTest, RecordsAndLists) {
    // The null member is passed over before its name is looked up: f.Rec has no field called
    // absent, yet the fill still counts as complete.
    auto msg = fill({{"top", json::object()},
                     {"hand", json::array({json{{"value", 51}}, json::object(), json{{"value", 3}, {"name", "c"}}})},
                     {"cards", json::array({12, -1, 0})},
                     {"tags", json::array({"a", 7})},
                     {"rates", json::array({0.5, 2})},
                     {"absent", nullptr}});
    // An empty record fills nothing, not even the sub-message.
    EXPECT_EQ(pb::getMessage(*msg, "top"), nullptr);
    auto hand = pb::repeated(*msg, "hand");
    // Inside a list an empty record does make an element. Leaving it out would move the third card
    // to index 1 and break the match between positions in the record and in the message.
    ASSERT_EQ(hand.size(), 3u);
    EXPECT_EQ(pb::getInt(*hand[0], "value"), 51);
    EXPECT_FALSE(pb::getInt(*hand[1], "value"));
    EXPECT_EQ(pb::getInt(*hand[2], "value"), 3);
    EXPECT_EQ(pb::getString(*hand[2], "name"), "c");
    EXPECT_EQ(pb::repeatedInts(*msg, "cards"), (std::vector<std::int64_t>{12, -1, 0}));
    // A number in a list of texts is written out as text, as it is for a single field.
    EXPECT_EQ(pb::getStringAt(*msg, "tags", 1), "7");
    EXPECT_EQ(pb::getDoubleAt(*msg, "rates", 1), 2.0);

    auto nested = fill({{"top", {{"value", 9}}}});
    ASSERT_NE(pb::getMessage(*nested, "top"), nullptr);
    EXPECT_EQ(pb::getInt(*pb::getMessage(*nested, "top"), "value"), 9);
}

TEST_F(WireTest, SitDownRequestCarriesItsPosition) {
    // The nested gps record has to become a sub-message of the request, so the check goes through
    // three layers: the box, the envelope's body, and the position inside the request.
    Box box = serializer->packBox(CMD::CMD_GAME_USER_SIT_DOWN,
                                  {{"seat_id", 3},
                                   {"carry_chips", 2000},
                                   {"gps", {{"gps_lat", -6.2}, {"gps_long", 106.8}, {"gps_addr", "Jakarta"}}}});
    auto shell = parseShell(box.body);
    auto req = schema.newMessage("rarov.net.proto.GameUserSitDownReq");
    ASSERT_TRUE(req->ParseFromString(*pb::getString(*shell, "body")));
    EXPECT_EQ(pb::getInt(*req, "seat_id"), 3);
    EXPECT_EQ(pb::getInt(*req, "carry_chips"), 2000);
    const auto* gps = pb::getMessage(*req, "gps");
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(pb::getDouble(*gps, "gps_lat"), -6.2);
    EXPECT_EQ(pb::getString(*gps, "gps_addr"), "Jakarta");
}

// ---- Unpacking -----------------------------------------------------------------------------------

TEST_F(WireTest, UnpackingReplies) {
    const std::string stats = serialised("PeriodStatRsp", {{"uuid", "u-77"}});
    std::string upper = serverBox(CMD::PERIOD_STAT, stats).body;
    {
        // The signature compares without regard to letter case.
        auto shell = parseShell(upper);
        std::string sign = *pb::getString(*shell, "sign");
        for (char& c : sign) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        pb::setString(*shell, "sign", sign);
        upper = shell->SerializeAsString();
    }
    // Changes one field of a finished envelope without signing it again. For "sign" the signature
    // itself is replaced; for the other fields the signature stays and the signed text no longer
    // agrees with it.
    auto tampered = [&](const char* field, const std::string& value) {
        auto shell = parseShell(serverBox(CMD::PERIOD_STAT, stats).body);
        pb::setString(*shell, field, value);
        return shell->SerializeAsString();
    };

    // dropped: an error, the box unread; badSignature: read as a bad signature, for the toast.
    struct Case {
        const char* what;
        int cmd;
        int ret;
        std::string body;
        bool dropped;
        // Whether the reply carries a decoded message. A reply can be valid without one, as with a
        // failure code or an empty envelope body.
        bool model;
        bool badSignature;
    };
    // The rows show what outranks what. A non-zero ret settles the matter at once, so even a body
    // that is no envelope gives a plain reply with 1071. With ret 0 an unreadable box is an error,
    // a signature that does not match is a result of its own, and a signed body that has no
    // response message or does not parse is an error again.
    const Case cases[] = {
        {"failure code: body not read", CMD::PERIOD_STAT, 1071, "not an envelope", false, false, false},
        {"failure code without a body", CMD::EXIT, -3, "", false, false, false},
        {"empty box body", CMD::PERIOD_STAT, 0, "", true, false, false},
        {"body that is no envelope", CMD::PERIOD_STAT, 0, std::string("\xff\xff\xff", 3), true, false, false},
        {"tampered inner body", CMD::PERIOD_STAT, 0, tampered("body", "\x0a\x01z"), false, false, true},
        {"tampered channel", CMD::PERIOD_STAT, 0, tampered("channel", "other"), false, false, true},
        {"wrong signature", CMD::PERIOD_STAT, 0, tampered("sign", "00000000000000000000000000000000"), false, false,
         true},
        {"upper-case signature", CMD::PERIOD_STAT, 0, upper, false, true, false},
        {"empty envelope body", CMD::EXIT, 0, serverBox(CMD::EXIT, "").body, false, false, false},
        {"a reply with its message", CMD::PERIOD_STAT, 0, serverBox(CMD::PERIOD_STAT, stats).body, false, true, false},
        {"no response message", CMD::CMD_NETWORK_SPEED_TEST, 0, serverBox(101, stats).body, true, false, false},
        {"unknown command", 4242, 0, serverBox(4242, stats).body, true, false, false},
        {"inner body does not parse", CMD::PERIOD_STAT, 0, serverBox(CMD::PERIOD_STAT, "\x0a\x05z").body, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box;
        box.cmd = static_cast<std::uint32_t>(c.cmd);
        box.ret = c.ret;
        box.body = c.body;
        auto received = serializer->unpackBox(box);
        ASSERT_EQ(!received, c.dropped);
        // A dropped box yields only an error, so there is no value to examine.
        if (!received) continue;
        EXPECT_EQ(std::holds_alternative<NetSerializer::BadSignature>(*received), c.badSignature);
        // The result holds either a bad signature or a reply, and std::get for the reply would
        // throw on the former.
        if (c.badSignature) continue;
        const NetReply& reply = std::get<NetReply>(*received);
        EXPECT_EQ(reply.cmd, c.cmd);
        EXPECT_EQ(reply.ret, c.ret);
        EXPECT_EQ(reply.model != nullptr, c.model);
        if (c.model) {
            EXPECT_EQ(pb::getString(*reply.model, "uuid"), "u-77");
        }
    }
}

// Replies decode into messages that are used again once nobody holds them: one a handler keeps
// is never written over, and one used again carries nothing of the push before.
TEST_F(WireTest, ADecodedMessageIsUsedAgainOnlyOnceReleased) {
    // Sends a record through the whole path, from packing to unpacking, and moves the reply out,
    // so that the caller is its only holder.
    auto reply = [&](const json& record) {
        auto received = serializer->unpackBox(serverBox(CMD::PERIOD_STAT, serialised("PeriodStatRsp", record)));
        EXPECT_TRUE(received);
        return std::get<NetReply>(std::move(*received));
    };
    NetReply kept = reply({{"uuid", "u-1"}});
    NetReply next = reply({{"uuid", "u-2"}, {"round_count", 3}, {"data_list", {{{"uin", 5}}}}});
    ASSERT_TRUE(kept.model && next.model);
    // kept still holds the first message, so the second reply has to be decoded into another one.
    EXPECT_NE(kept.model, next.model);
    EXPECT_EQ(pb::getString(*kept.model, "uuid"), "u-1");
    EXPECT_FALSE(pb::has(*kept.model, "round_count"));
    EXPECT_EQ(pb::getString(*next.model, "uuid"), "u-2");
    EXPECT_EQ(pb::size(*next.model, "data_list"), 1);

    // Kept as an address to compare with and not read through, since the message is let go two
    // lines further on.
    const google::protobuf::Message* released = next.model.get();
    kept.model.reset();
    // Released last on purpose: both messages are free now, and the test expects the next decode
    // to take this one.
    next.model.reset();
    NetReply again = reply({{"remain_time", 9}});
    ASSERT_TRUE(again.model);
    EXPECT_EQ(again.model.get(), released) << "a released message is parsed into again";
    EXPECT_FALSE(pb::has(*again.model, "uuid"));
    EXPECT_FALSE(pb::has(*again.model, "round_count"));
    EXPECT_EQ(pb::size(*again.model, "data_list"), 0);
    EXPECT_EQ(pb::getInt(*again.model, "remain_time").value_or(-1), 9);
}

// A statistics record of `rows` players and as many settlements, every field filled.
json bigStats(int rows, const std::string& tag) {
    json players = json::array();
    json settled = json::array();
    // The values follow from the row number, so a test can work out what any row holds: with the
    // tag "0", row 149 has uin 1149, win_chips -149 and the nick "0149".
    for (int i = 0; i < rows; ++i) {
        const std::string name = tag + std::to_string(i);
        players.push_back({{"uin", 1000 + i},
                           {"exchange_chips", 500 + i},
                           {"win_chips", -i},
                           {"nick", name},
                           {"is_insurance", i % 7 == 0},
                           {"portrait", "p/" + name},
                           {"sex", i % 2},
                           {"just_view", i % 3 == 0 ? 1 : 0},
                           {"status", i % 2},
                           {"openid", "o" + name},
                           {"rank", i},
                           {"remain_chips", 9000 - i}});
        settled.push_back({{"uin", 1000 + i},
                           {"nick", name},
                           {"settlement_chips", i},
                           {"win_chips", i * 3},
                           {"nick_index", "#" + std::to_string(i)},
                           {"openid", "o" + name}});
    }
    return {{"round_count", 40},  {"average_time", 31},   {"average_pot_chips", 777}, {"uuid", "u-" + tag},
            {"remain_time", 120}, {"data_list", players}, {"s_data_list", settled}};
}

// A message decoded after a big one, into the memory the big one left, holds exactly its own
// bytes: of the same type or another, nothing of the one before is left in it.
TEST_F(WireTest, AMessageDecodedAfterABigOneHoldsOnlyItsOwnFields) {
    struct Case {
        const char* what;
        int cmd;
        const char* type;
        json record;
    };
    const Case cases[] = {
        {"the same type, a few fields", CMD::PERIOD_STAT, "PeriodStatRsp", {{"remain_time", 9}}},
        {"the same type, one short row", CMD::PERIOD_STAT, "PeriodStatRsp", {{"data_list", {{{"uin", 5}}}}}},
        {"the same type, nothing set", CMD::PERIOD_STAT, "PeriodStatRsp", {{"uuid", ""}}},
        {"another type", CMD::CHAT_NOTICE_EVT, "EvtDeskChat", {{"content", "hi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The big reply lives only in this block. Its memory is free again before the small
            // message is decoded, which is what gives leftovers a chance to show.
            auto big =
                serializer->unpackBox(serverBox(CMD::PERIOD_STAT, serialised("PeriodStatRsp", bigStats(400, "b"))));
            ASSERT_TRUE(big);
            ASSERT_EQ(pb::size(*std::get<NetReply>(*big).model, "data_list"), 400);
        }
        const std::string inner = serialised(c.type, c.record);
        auto small = serializer->unpackBox(serverBox(c.cmd, inner));
        ASSERT_TRUE(small);
        const NetReply& reply = std::get<NetReply>(*small);
        // An inner body of no bytes gives a reply without a message, so there is nothing to
        // compare.
        if (inner.empty()) {
            EXPECT_FALSE(reply.model);
            continue;
        }
        ASSERT_TRUE(reply.model);
        EXPECT_EQ(reply.model->GetDescriptor()->name(), c.type);
        // Comparing the bytes catches any field left over from the 400 rows, without naming the
        // fields one by one.
        EXPECT_EQ(reply.model->SerializeAsString(), inner);
        // Data that does not belong to the message's type would be kept as unknown fields, so
        // these are counted too.
        EXPECT_EQ(reply.model->GetReflection()->GetUnknownFields(*reply.model).field_count(), 0);
    }
}

// A handler that keeps the pushed message (as the settlement keeps the game's result) reads it
// unchanged however many pushes follow, big or small, kept or let go; the ones kept alongside
// it are unchanged too.
TEST_F(WireTest, AKeptPushStaysAsItCameWhileMorePushesAreDecoded) {
    const ETAdapter& et = serializer->etAdapter();
    std::vector<pb::MessagePtr> kept;
    int seen = 0;
    events.on<ET::PERIOD_STAT>([&](const NetReply& r) {
        // Every fifth push is kept, the others are let go when the handler returns.
        if (seen++ % 5 == 0) kept.push_back(r.model);
    });
    std::vector<std::string> keptBytes;
    // Four times kKeptArenas pushes, so that decoding goes on well past the number the schema
    // keeps for use again while the held messages pile up.
    for (int i = 0; i < 4 * static_cast<int>(ProtoSchema::kKeptArenas); ++i) {
        // Sizes alternate between 150 rows and 2. As every fifth push is kept, the kept ones
        // alternate as well: push 0 is big, push 5 small, push 10 big.
        const std::string inner = serialised("PeriodStatRsp", bigStats(i % 2 == 0 ? 150 : 2, std::to_string(i)));
        // Uses the same rule as the handler's seen counter, so kept[i] and keptBytes[i] belong to
        // the same push as long as the handler runs once for each.
        if (i % 5 == 0) keptBytes.push_back(inner);
        auto received = serializer->unpackBox(serverBox(CMD::PERIOD_STAT, inner));
        ASSERT_TRUE(received);
        // The reply is moved in, so the loop itself does not go on holding the message, and one
        // that the handler passes over can be used again.
        ASSERT_TRUE(et.dispatchPush(events, CMD::PERIOD_STAT, std::get<NetReply>(std::move(*received))));
    }
    ASSERT_EQ(kept.size(), keptBytes.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE("kept push " + std::to_string(i));
        ASSERT_TRUE(kept[i]);
        EXPECT_EQ(kept[i]->SerializeAsString(), keptBytes[i]);
    }
    EXPECT_EQ(pb::getString(*kept[0], "uuid"), "u-0");
    // The last of the 150 rows of push 0: its nick is the tag "0" followed by the row number 149.
    EXPECT_EQ(pb::getString(*pb::getMessageAt(*kept[0], "data_list", 149), "nick"), "0149");
}

TEST_F(WireTest, UnpackSafeShellGivesTheInnerBody) {
    const std::string inner("\x0a\x02hi", 4);
    auto mine = serializer->unpackSafeShell(serverBox(CMD::CHAT, inner).body, CMD::CHAT);
    ASSERT_TRUE(mine) << mine.error().reason;
    EXPECT_EQ(*mine, inner);
    auto s = setup();
    s.signKey = "another key";
    NetSerializer other(s);
    // A wrong key is an ordinary error here, with the reason in its text, whereas unpackBox
    // reports it as a BadSignature value.
    auto theirs = other.unpackSafeShell(serverBox(CMD::CHAT, inner).body, CMD::CHAT);
    ASSERT_FALSE(theirs);
    EXPECT_NE(theirs.error().reason.find("does not match"), std::string::npos) << theirs.error().reason;
}

// Each pushed event gets the argument its signature names, built from the decoded reply: the
// reply itself, or for the broadcast the record the marquee queues.
TEST_F(WireTest, PushesAreDispatchedWithTheirEventsArguments) {
    std::vector<NetReply> stats;
    std::vector<BroadcastArgs> broadcasts;
    events.on<ET::PERIOD_STAT>([&](const NetReply& r) { stats.push_back(r); });
    events.on<ET::NET_BROADCAST_OTHER_EVT>([&](const BroadcastArgs& b) { broadcasts.push_back(b); });
    const ETAdapter& et = serializer->etAdapter();
    // The command picks the message type on unpacking, so cmd and type have to belong together in
    // each call.
    auto reply = [&](int cmd, const std::string& type, const json& record) {
        auto received = serializer->unpackBox(serverBox(cmd, serialised(type, record)));
        EXPECT_TRUE(received);
        return std::get<NetReply>(std::move(*received));
    };

    ASSERT_TRUE(et.dispatchPush(events, CMD::PERIOD_STAT, reply(CMD::PERIOD_STAT, "PeriodStatRsp", {{"uuid", "u-1"}})));
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].cmd, 8064);
    ASSERT_TRUE(stats[0].model);
    EXPECT_EQ(pb::getString(*stats[0].model, "uuid"), "u-1");

    ASSERT_TRUE(et.dispatchPush(events, CMD::BROADCAST_OTHER_EVT,
                                reply(148, "EvtBroadCast", {{"nick", "Ann"}, {"content", "hi"}, {"level", 700}})));
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].model.nick, "Ann");
    EXPECT_EQ(broadcasts[0].model.content, "hi");
    EXPECT_EQ(broadcasts[0].model.level, 700);
    // A broadcast without its message reads as an empty record.
    NetReply bare;
    bare.cmd = 148;
    // An event that takes a record is still raised when the reply has no message: the handler
    // runs, and the record's fields are empty.
    ASSERT_TRUE(et.dispatchPush(events, CMD::BROADCAST_OTHER_EVT, std::move(bare)));
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_FALSE(broadcasts[1].model.nick);
    EXPECT_FALSE(broadcasts[1].model.content);

    // A reply command is no push; a push whose event has no handler is ignored by the bus.
    NetReply enter;
    enter.cmd = CMD::INPUT;
    // False means that the command has no event in the table, which is how a caller tells a reply
    // from a push.
    EXPECT_FALSE(et.dispatchPush(events, CMD::INPUT, std::move(enter)));
    NetReply start;
    start.cmd = CMD::GAME_STAR_REALY_EVT;
    // True although nobody listens: the answer speaks of the command's row and not of whether a
    // handler ran.
    EXPECT_TRUE(et.dispatchPush(events, CMD::GAME_STAR_REALY_EVT, std::move(start)));
    // Neither of the last two calls may reach the handlers registered above.
    EXPECT_EQ(stats.size(), 1u);
    EXPECT_EQ(broadcasts.size(), 2u);
}

TEST_F(WireTest, SignedBodies) {
    const std::string stats = serialised("PeriodStatRsp", {{"uuid", "s-9"}});
    // What the server signs with: the registration key followed by the body.
    auto md5 = [](const std::string& text) {
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        // Passes the length explicitly, because a serialised message may contain NUL bytes.
        EVP_Digest(text.data(), text.size(), d, &len, EVP_md5(), nullptr);
        static const char* hex = "0123456789abcdef";
        std::string out;
        // Each byte gives two lower-case digits, the high half first: 0xaf becomes "af".
        for (unsigned i = 0; i < len; ++i) (out += hex[d[i] >> 4]) += hex[d[i] & 15];
        return out;
    };
    // Key and body are joined directly, with no separator between them, unlike the envelope's
    // text, where "|" stands between the parts.
    std::string good = md5("r3g" + stats);
    std::string upper = good;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        std::string sign;
        int cmd;
        bool model;
    };
    // The signature is accepted in either letter case. A separator after the key or the envelope's
    // key in place of the registration key spoils it, and the last row shows that a correct
    // signature is not enough when the command has no response message.
    const Case cases[] = {
        {good, CMD::PERIOD_STAT, true},
        {upper, CMD::PERIOD_STAT, true},
        {md5("r3g|" + stats), CMD::PERIOD_STAT, false},
        {md5("k3y" + stats), CMD::PERIOD_STAT, false},
        {good, CMD::CMD_NETWORK_SPEED_TEST, false},
    };
    for (const Case& c : cases) {
        auto model = serializer->getDataBySignedBody({stats, c.sign}, c.cmd);
        ASSERT_EQ(model.ok(), c.model) << c.sign << " " << c.cmd;
        if (model) {
            // The first star opens the result, the second follows the pointer to the message.
            EXPECT_EQ(pb::getString(**model, "uuid"), "s-9");
        }
    }
}

// ---- The tables against the schema ---------------------------------------------------------------

TEST_F(WireTest, EveryTableRowResolvesToAMessageOfTheSchema) {
    const PBAdapter& pbs = serializer->pbAdapter();
    std::set<int> rarov;
    for (const auto& row : PBAdapter::rarovRows()) {
        // insert reports false for a number already in the set, so a command listed twice fails
        // here.
        EXPECT_TRUE(rarov.insert(row.cmd).second) << "twice in the table: " << row.cmd;
        EXPECT_TRUE(CMD::find(row.cmd)) << row.cmd;
    }
    for (const auto& row : PBAdapter::omahaRows()) {
        // A command belongs to one table only; otherwise the message found for it would depend on
        // which table is asked first.
        EXPECT_FALSE(rarov.count(row.cmd)) << "in both tables: " << row.cmd;
        EXPECT_TRUE(CMD::find(row.cmd)) << row.cmd;
    }
    for (auto rows : {PBAdapter::rarovRows(), PBAdapter::omahaRows()}) {
        for (const auto& row : rows) {
            for (auto [method, shortName] :
                 {std::pair{PBAdapter::Method::Req, row.req}, {PBAdapter::Method::Rsp, row.rsp}}) {
                const std::string* name = pbs.findPBNameByCmd(method, row.cmd);
                // A row may leave out its request or its response. The lookup must then give null
                // as well, not an empty or half-built name.
                ASSERT_EQ(name != nullptr, shortName != nullptr) << row.cmd;
                if (!name) continue;
                EXPECT_EQ(*name, std::string("rarov.net.proto.") + shortName);
                EXPECT_TRUE(schema.findMessage(*name)) << row.cmd << ": " << *name;
            }
        }
    }
    // The envelope and signature messages are not tied to a command, so the loops above do not
    // reach them.
    for (const std::string* name : {&pbs.getSafeShellPBName(), &pbs.getSignPBName()}) {
        EXPECT_TRUE(schema.findMessage(*name)) << *name;
    }

    // Every push decodes: its command has an event and a response message.
    std::set<int> pushes;
    for (const auto& row : ETAdapter::rows()) {
        EXPECT_TRUE(pushes.insert(row.cmd).second) << "twice: " << row.cmd;
        // Events are numbered from 1 up to and including ET::count(), so a 0 or a number past the
        // end is a mistake in the row.
        EXPECT_GE(row.event, 1);
        EXPECT_LE(row.event, ET::count());
        EXPECT_EQ(serializer->etAdapter().findEventByCmd(row.cmd), row.event);
        const std::string* rsp = pbs.findPBNameByCmd(PBAdapter::Method::Rsp, row.cmd);
        ASSERT_TRUE(rsp) << "push without a response message: " << row.cmd;
        EXPECT_TRUE(schema.findMessage(*rsp)) << *rsp;
    }
    // The exact count makes a lost row show up. Whoever adds or removes a push has to change this
    // number along with the table.
    EXPECT_EQ(pushes.size(), 84u);

    // Every command the module sends or that the server pushes has its rows.
    for (const auto& cmd : CMD::rows()) {
        // Goes the other way, from the command list to the message table, to catch a command
        // marked as pushed that was never given a response message.
        if (cmd.use == CMD::Use::Push || cmd.use == CMD::Use::Both) {
            EXPECT_TRUE(pbs.findPBNameByCmd(PBAdapter::Method::Rsp, cmd.number)) << cmd.name;
        }
    }
}

TEST_F(WireTest, RowsTheLoginAndTheProbeRelyOn) {
    const PBAdapter& pbs = serializer->pbAdapter();
    using M = PBAdapter::Method;
    // Request and response for each command, with null where there is none. Three different login
    // commands share UserLoginRsp, so a change to that message touches all of them.
    const std::tuple<int, const char*, const char*> cases[] = {
        {CMD::CMD_VOK_USER_REG, "VokUserRegReq", "UserLoginRsp"},
        {CMD::LOGIN, "UserLoginReq", "UserLoginRsp"},
        {CMD::CARRIER_LOGIN, "CarrierUserRegReq", "UserLoginRsp"},
        {CMD::CMD_OMAHA_QUERY_DESK_REQ, "QueryDeskReq", "QueryDeskRsp"},
        {CMD::CMD_OMAHA_QUERY_PLAYER_DESK, "QueryDeskReq", "EvtDeskUserEnter"},
        {CMD::CMD_OMAHA_QUERY_EXCHANGE_CHIPS, nullptr, "PullChipsExchangeCfgRsp"},
        {CMD::CMD_FORBID_LOGIN, "UserForbidLogin", "UserForbidLogin"},
        {CMD::CMD_NETWORK_SPEED_TEST, nullptr, nullptr},
        {CMD::HEARTBEAT, nullptr, nullptr},
    };
    // Cuts the common prefix off the full name and turns a missing message into "-", so that both
    // outcomes can be compared as text and a failure prints something readable.
    auto shortName = [&](M m, int cmd) -> std::string {
        const std::string* n = pbs.findPBNameByCmd(m, cmd);
        return n ? n->substr(std::string(PBAdapter::prefix).size()) : "-";
    };
    for (auto [cmd, req, rsp] : cases) {
        EXPECT_EQ(shortName(M::Req, cmd), req ? req : "-") << cmd;
        EXPECT_EQ(shortName(M::Rsp, cmd), rsp ? rsp : "-") << cmd;
    }
    EXPECT_FALSE(serializer->etAdapter().findEventByCmd(CMD::INPUT));
    // Registration has a request message and also an event: being sent by the client does not keep
    // a command out of the push table, whereas INPUT above has no event.
    EXPECT_EQ(serializer->etAdapter().findEventByCmd(CMD::CMD_VOK_USER_REG), ET::VOK_USER_REG);
    EXPECT_EQ(serializer->etAdapter().findEventByCmd(CMD::CMD_FORBID_LOGIN), ET::NET_FORBID_LOGIN_NOTIFY);
}

}  // namespace
