// A record written straight into a message's wire bytes, for the pushes the dealer sends all the
// time (a long table's statistics list everybody who ever bought in): filling a dynamic message
// by reflection and serialising it again costs more than the rest of a push.
//
// The bytes are those the serializer's fill (NetSerializer::packPB) and the message's own
// serialisation give, fields in number order. Only plain records are written: members that name
// a field of their kind (integers in range, booleans, numbers for floating fields, texts,
// records and lists of them). For anything else (an unknown member, a value the fill would
// convert or refuse, an enum) the answer is none, and the caller takes the serializer's way, with
// its conversions and its log lines.
#pragma once

#include <google/protobuf/descriptor.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace rarov::testserver {

std::optional<std::string> wireRecord(const google::protobuf::Descriptor& type, const nlohmann::json& record);

}  // namespace rarov::testserver
