/*
 * Exercises reading and writing protobuf fields by name on a message whose type is imported at run
 * time. Each test starts from an empty t.Rec, built from a small schema that the fixture writes to
 * a temporary folder and removes afterwards. The tests set fields and read them back, and check
 * that an absent field, an unknown name or a wrong kind gives an empty result or a refusal instead
 * of a default value. The last test copies a message into a plain struct through a list of member
 * pointers, then imports the schema again to check that the list still finds its fields.
 */
#include "net/Pb.h"
#include "net/ProtoSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace rarov;

// A schema of our own, so these checks do not move with the game's messages.
class PbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        dir = std::filesystem::temp_directory_path() / ("pbtest_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the import reads it.
        std::ofstream(dir / "t.proto") << R"(syntax = "proto2";
package t;
message Card { optional int32 value = 1; }
message Rec {
  optional int32 small = 1;
  optional int64 big = 2;
  optional uint32 unsigned_small = 3;
  optional bool flag = 4;
  optional double rate = 5;
  optional string name = 6;
  optional bytes blob = 7;
  repeated int32 cards = 8;
  repeated Card hand = 9;
  optional Card top = 10;
  repeated double rates = 11;
  repeated string names = 12;
  repeated bool flags = 13;
}
)";
        {
            auto imported = schema.import(dir.string(), "t.proto");
            ASSERT_TRUE(imported) << imported.error().reason;
        }
        msg = schema.newMessage("t.Rec");
        ASSERT_TRUE(msg);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    ProtoSchema schema;
    // Declared after schema and so destroyed before it: the message's type comes from there.
    std::unique_ptr<google::protobuf::Message> msg;
};

TEST_F(PbTest, AbsentDiffersFromZeroAndIntegersWiden) {
    EXPECT_FALSE(pb::getInt(*msg, "small"));
    EXPECT_FALSE(pb::has(*msg, "small"));
    // An explicit zero counts as present, which is what sets it apart from a field never written.
    ASSERT_TRUE(pb::setInt(*msg, "small", 0));
    EXPECT_EQ(pb::getInt(*msg, "small"), 0);
    EXPECT_TRUE(pb::has(*msg, "small"));

    ASSERT_TRUE(pb::setInt(*msg, "big", 9'000'000'000'000LL));
    EXPECT_EQ(pb::getInt(*msg, "big"), 9'000'000'000'000LL);
    // 9e12 is below 2^53, so the widening to double is exact and the comparison may be too.
    EXPECT_EQ(pb::getDouble(*msg, "big"), 9e12);
    ASSERT_TRUE(pb::setBool(*msg, "flag", true));
    EXPECT_EQ(pb::getInt(*msg, "flag"), 1);
    EXPECT_EQ(pb::getBool(*msg, "flag"), true);

    // Out of range for the field's width, a negative unsigned, a fraction into an integer field.
    EXPECT_FALSE(pb::setInt(*msg, "small", 1LL << 40));
    EXPECT_FALSE(pb::setInt(*msg, "unsigned_small", -1));
    EXPECT_FALSE(pb::setDouble(*msg, "big", 1.5));
    // A double goes into an integer field only when it is whole: 1.5 was refused above, while 3.0
    // replaces the earlier 9'000'000'000'000.
    EXPECT_TRUE(pb::setDouble(*msg, "big", 3.0));
    EXPECT_EQ(pb::getInt(*msg, "big"), 3);
    // Unknown names and wrong kinds.
    EXPECT_FALSE(pb::getInt(*msg, "nothing"));
    EXPECT_FALSE(pb::setString(*msg, "small", "x"));
    EXPECT_FALSE(pb::getString(*msg, "small"));
}

TEST_F(PbTest, RepeatedAndSubMessages) {
    EXPECT_EQ(pb::size(*msg, "cards"), 0);
    EXPECT_FALSE(pb::has(*msg, "cards"));
    for (int v : {51, -1, 0}) ASSERT_TRUE(pb::addInt(*msg, "cards", v));
    EXPECT_EQ(pb::size(*msg, "cards"), 3);
    EXPECT_EQ(pb::repeatedInts(*msg, "cards"), (std::vector<std::int64_t>{51, -1, 0}));
    EXPECT_EQ(pb::getIntAt(*msg, "cards", 1), -1);
    // Both ends of the range are checked: with three elements, only the indexes 0, 1 and 2 give a
    // value.
    EXPECT_FALSE(pb::getIntAt(*msg, "cards", 3));
    EXPECT_FALSE(pb::getIntAt(*msg, "cards", -1));
    EXPECT_EQ(pb::size(*msg, "small"), 0);

    EXPECT_EQ(pb::getMessage(*msg, "top"), nullptr);
    // mutableMessage creates the sub-message when it is absent, whereas getMessage only looks and
    // gave null just before.
    pb::setInt(*pb::mutableMessage(*msg, "top"), "value", 7);
    ASSERT_NE(pb::getMessage(*msg, "top"), nullptr);
    EXPECT_EQ(pb::getInt(*pb::getMessage(*msg, "top"), "value"), 7);

    pb::setInt(*pb::addMessage(*msg, "hand"), "value", 12);
    // A card with nothing set still takes its place in the list; only its value reads as absent.
    pb::addMessage(*msg, "hand");
    auto hand = pb::repeated(*msg, "hand");
    ASSERT_EQ(hand.size(), 2u);
    EXPECT_EQ(pb::getInt(*hand[0], "value"), 12);
    EXPECT_FALSE(pb::getInt(*hand[1], "value"));
    EXPECT_EQ(pb::getMessageAt(*msg, "hand", 2), nullptr);
}

TEST_F(PbTest, ReadsWithTheReflectionAtHandAnswerAsTheReadsByName) {
    // These reads take the reflection and the field descriptor from the caller, and must give the
    // same answers as the by-name ones, empty results included.
    const auto& r = *msg->GetReflection();
    EXPECT_FALSE(pb::readInt(*msg, r, pb::field(*msg, "big")));
    pb::setInt(*msg, "big", -7);
    pb::setDouble(*msg, "rate", 1.5);
    pb::setString(*msg, "name", "n");
    pb::addInt(*msg, "cards", 3);
    EXPECT_EQ(pb::readInt(*msg, r, pb::field(*msg, "big")), -7);
    EXPECT_EQ(pb::readDouble(*msg, r, pb::field(*msg, "rate")), 1.5);
    EXPECT_EQ(pb::readString(*msg, r, pb::field(*msg, "name")), "n");
    EXPECT_FALSE(pb::readInt(*msg, r, pb::field(*msg, "cards"))) << "a repeated field is no singular value";
    EXPECT_FALSE(pb::readInt(*msg, r, nullptr));
}

TEST_F(PbTest, AppendsToRepeatedValuesOfEachKind) {
    ASSERT_TRUE(pb::addDouble(*msg, "rates", 0.5));
    ASSERT_TRUE(pb::addDouble(*msg, "rates", -2));
    // The length of 3 is given because the text holds a NUL; built from the bare literal, the
    // string would end after "a".
    ASSERT_TRUE(pb::addString(*msg, "names", std::string("a\0b", 3)));
    ASSERT_TRUE(pb::addBool(*msg, "flags", true));
    ASSERT_TRUE(pb::addBool(*msg, "flags", false));
    EXPECT_EQ(pb::getDoubleAt(*msg, "rates", 1), -2.0);
    EXPECT_EQ(pb::getStringAt(*msg, "names", 0), std::string("a\0b", 3));
    EXPECT_EQ(pb::getIntAt(*msg, "flags", 0), 1);
    EXPECT_EQ(pb::getIntAt(*msg, "flags", 1), 0);

    // Only onto a repeated field of the same kind.
    const std::tuple<const char*, bool, bool, bool> cases[] = {
        // field, addDouble, addString, addBool
        {"rate", false, false, false},    {"name", false, false, false}, {"cards", false, false, false},
        {"names", false, true, false},    {"flags", false, false, true}, {"rates", true, false, false},
        {"nothing", false, false, false}, {"hand", false, false, false},
    };
    // Appending does not convert between kinds. "cards" refuses the double 1 although it is whole,
    // unlike setDouble, which puts 3.0 into an integer field.
    for (auto [name, d, s, b] : cases) {
        EXPECT_EQ(pb::addDouble(*msg, name, 1), d) << name;
        EXPECT_EQ(pb::addString(*msg, name, "x"), s) << name;
        EXPECT_EQ(pb::addBool(*msg, name, true), b) << name;
    }
    // A refused append leaves the field as it was.
    EXPECT_EQ(pb::size(*msg, "cards"), 0);
}

// The target of the copy list. Each member is optional so that absence can be copied too, and
// missing has no counterpart in t.Rec.
struct Rec {
    std::optional<std::int64_t> big;
    std::optional<int> small;
    std::optional<double> rate;
    std::optional<bool> flag;
    std::optional<std::string> name;
    std::optional<std::string> blob;
    std::optional<std::int64_t> missing;
};

TEST_F(PbTest, CopyListSetsPresentFieldsAndClearsAbsentOnes) {
    // One list serves both halves of the test, so whatever it found out about the first import's
    // fields must not be used on the second's.
    static const pb::CopyList<Rec> copy{{"big", &Rec::big},        {"small", &Rec::small}, {"rate", &Rec::rate},
                                        {"flag", &Rec::flag},      {"name", &Rec::name},   {"blob", &Rec::blob},
                                        {"missing", &Rec::missing}};
    Rec r;
    // Old values are put in first; without them, a member that was cleared would look the same as
    // one never touched.
    r.small = 99;
    r.name = "old";
    r.missing = 5;
    pb::setInt(*msg, "big", -4);
    pb::setDouble(*msg, "rate", 0.25);
    pb::setString(*msg, "blob", std::string("a\0b", 3));
    copy.apply(*msg, r);
    EXPECT_EQ(r.big, -4);
    EXPECT_FALSE(r.small);  // a field the message lacks becomes absent
    EXPECT_EQ(r.rate, 0.25);
    EXPECT_FALSE(r.flag);
    EXPECT_FALSE(r.name);
    EXPECT_EQ(r.blob, std::string("a\0b", 3));
    EXPECT_FALSE(r.missing);  // not a field of the type at all

    // A schema imported again makes new descriptors; the list resolves its fields anew.
    msg.reset();
    {
        auto imported = schema.import(dir.string(), "t.proto");
        ASSERT_TRUE(imported) << imported.error().reason;
    }
    auto again = schema.newMessage("t.Rec");
    pb::setInt(*again, "small", 3);
    copy.apply(*again, r);
    EXPECT_EQ(r.small, 3);
    // The first apply left -4 here; the new message has no big, so the second apply empties it.
    EXPECT_FALSE(r.big);
}

}  // namespace
