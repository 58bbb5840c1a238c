// The message schema, imported at run time from a .proto file and read by field name.
#pragma once

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>
#include <string>

#include "eng/ErrorOr.h"

namespace rarov {

class ProtoSchema {
public:
    static constexpr const char* TAG = "ProtoSchema";
    ProtoSchema();
    ~ProtoSchema();

    // Imports `fileName` from `folder`; the importer's messages when it cannot.
    eng::ErrorOr<void> import(const std::string& folder, const std::string& fileName);

    const google::protobuf::Descriptor* findMessage(const std::string& fullName) const;
    // A new empty message of that full name, or null when the schema has none.
    std::unique_ptr<google::protobuf::Message> newMessage(const std::string& fullName) const;
    const google::protobuf::FileDescriptor* file() const { return _file; }

private:
    class Errors;
    std::unique_ptr<google::protobuf::compiler::DiskSourceTree> _tree;
    std::unique_ptr<Errors> _errors;
    std::unique_ptr<google::protobuf::compiler::Importer> _importer;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> _factory;
    const google::protobuf::FileDescriptor* _file = nullptr;
};

}  // namespace rarov
