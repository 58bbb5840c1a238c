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
#include "support/TestRuntime.h"

namespace rarov::test {

inline const ProtoSchema& shippedSchema() {
    static const std::unique_ptr<ProtoSchema> schema = [] {
        auto s = std::make_unique<ProtoSchema>();
        std::string error;
        if (!s->import(resourceRoot(), "res/rarov_net.proto", &error)) ADD_FAILURE() << error;
        return s;
    }();
    return *schema;
}

// A message of the short name filled from text format; null (and a failure) when either fails.
inline std::unique_ptr<google::protobuf::Message> serverMessage(const std::string& shortName,
                                                                const std::string& text = "") {
    auto msg = shippedSchema().newMessage("rarov.net.proto." + shortName);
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
