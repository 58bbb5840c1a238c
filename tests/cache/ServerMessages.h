// Server messages for store tests, made from the shipped schema and written in protobuf text
// format, so a field the stores read under a name the schema lacks fails the parse.
#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "net/ProtoSchema.h"
#include "support/GameSchema.h"

namespace rarov::test {

inline const ProtoSchema& shippedSchema() {
    static const std::unique_ptr<ProtoSchema> schema = [] {
        std::string error;
        auto s = loadGameSchema(&error);
        if (!s) ADD_FAILURE() << error;
        return s ? std::move(s) : std::make_unique<ProtoSchema>();
    }();
    return *schema;
}

// A message of the short name filled from text format; null (and a failure) when either fails.
inline std::unique_ptr<google::protobuf::Message> serverMessage(const std::string& shortName,
                                                                const std::string& text = "") {
    auto msg = newGameMessage(shippedSchema(), shortName);
    if (!msg) {
        ADD_FAILURE() << "no message " << shortName << " in the schema";
        return nullptr;
    }
    if (!google::protobuf::TextFormat::ParseFromString(text, msg.get())) {
        ADD_FAILURE() << "cannot parse " << shortName << " from: " << text;
        return nullptr;
    }
    return msg;
}

}  // namespace rarov::test
