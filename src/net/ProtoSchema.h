// The message schema, imported at run time from a .proto file and read by field name.
#pragma once

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    // A message of that full name to parse into (parsing clears it first). The schema keeps one
    // of each type and hands the same one out again once nobody else holds it; null when the
    // schema has none. For small messages read at once, such as the envelope.
    std::shared_ptr<google::protobuf::Message> reusableMessage(const std::string& fullName) const;
    // A new empty message of that full name to parse into, built on an arena of its own: the
    // message and all it holds go at once when its last holder lets go, without being cleared or
    // freed field by field, and the arena is handed out again. A holder that keeps the message
    // keeps its arena; the next message gets another. Null when the schema has none. Kept here
    // because a message must not outlive the factory that made it.
    std::shared_ptr<google::protobuf::Message> arenaMessage(const std::string& fullName) const;
    const google::protobuf::FileDescriptor* file() const { return _file; }

    // Arenas kept for reuse; more that are held at once are made and dropped as they come.
    static constexpr std::size_t kKeptArenas = 8;

private:
    class Errors;
    struct Slab;
    std::shared_ptr<Slab> freeSlab() const;
    std::unique_ptr<google::protobuf::compiler::DiskSourceTree> _tree;
    std::unique_ptr<Errors> _errors;
    std::unique_ptr<google::protobuf::compiler::Importer> _importer;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> _factory;
    const google::protobuf::FileDescriptor* _file = nullptr;
    mutable std::unordered_map<std::string, std::shared_ptr<google::protobuf::Message>> _reusable;
    mutable std::unordered_map<std::string, const google::protobuf::Message*> _prototypes;
    mutable std::vector<std::shared_ptr<Slab>> _slabs;
};

}  // namespace rarov
