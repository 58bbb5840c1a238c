// The game's own message schema as the build ships it, for tests that make server messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "net/Pb.h"
#include "net/ProtoSchema.h"

namespace rarov::test {

// The head of a small schema of a test's own: its syntax, the game's package and the envelope
// every box travels in; the test's messages follow it.
inline constexpr const char* kEnvelopeSchemaHead = R"(syntax = "proto2";
package rarov.net.proto;
message SafeShell {
  optional int32 sign_type = 1; optional int32 encrypt_type = 2; optional int64 uid = 3;
  optional int64 random = 4; optional int64 time = 5; optional double time_zone = 6;
  optional string version = 7; optional string channel = 8; optional string extra = 9;
  optional bytes body = 10; optional string sign = 11;
}
)";

// Imports res/rarov_net.proto of the build; a failed import is a test failure of the caller.
std::unique_ptr<ProtoSchema> loadGameSchema(std::string* error);

// A new empty message by its short name under the game's package, or null.
std::unique_ptr<pb::Message> newGameMessage(const ProtoSchema& schema, const std::string& shortName);

// A field value of a test message: whole numbers also fill flags, texts fill strings.
using FieldValue = std::variant<std::int64_t, double, std::string, std::vector<std::int64_t>>;
struct Field {
    const char* name;
    FieldValue value;
    Field(const char* n, int v) : name(n), value(std::int64_t{v}) {}
    Field(const char* n, std::int64_t v) : name(n), value(v) {}
    Field(const char* n, double v) : name(n), value(v) {}
    Field(const char* n, const char* v) : name(n), value(std::string(v)) {}
    Field(const char* n, std::string v) : name(n), value(std::move(v)) {}
    Field(const char* n, std::vector<std::int64_t> v) : name(n), value(std::move(v)) {}
};

// Sets the fields by name; a name or kind the message does not have fails the calling test, so
// a test cannot quietly fill a field the schema lacks. Vectors append to repeated fields.
void setFields(pb::Message& msg, std::initializer_list<Field> fields);
// Appends an element to the repeated message field and fills it; throws when there is no such field.
pb::Message& addRow(pb::Message& msg, const char* repeatedField, std::initializer_list<Field> fields);

}  // namespace rarov::test
