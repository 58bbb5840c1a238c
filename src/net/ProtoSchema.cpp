#include "net/ProtoSchema.h"

#include "net/Pb.h"

namespace rarov {

class ProtoSchema::Errors : public google::protobuf::compiler::MultiFileErrorCollector {
public:
    void AddError(const std::string& file, int line, int column, const std::string& message) override {
        text += file + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message + "\n";
    }
    std::string text;
};

ProtoSchema::ProtoSchema() = default;

ProtoSchema::~ProtoSchema() {
    // Messages made by the factory refer to the importer's pool: the factory goes first, and the
    // messages before it.
    _reusable.clear();
    _factory.reset();
    _importer.reset();
    pb::forgetDescriptors();
}

eng::ErrorOr<void> ProtoSchema::import(const std::string& folder, const std::string& fileName) {
    _reusable.clear();
    _factory.reset();
    _importer.reset();
    pb::forgetDescriptors();
    _tree = std::make_unique<google::protobuf::compiler::DiskSourceTree>();
    _tree->MapPath("", folder);
    _errors = std::make_unique<Errors>();
    _importer = std::make_unique<google::protobuf::compiler::Importer>(_tree.get(), _errors.get());
    _file = _importer->Import(fileName);
    if (!_file) return eng::fail(_errors->text.empty() ? "cannot import " + fileName : _errors->text);
    _factory = std::make_unique<google::protobuf::DynamicMessageFactory>(_importer->pool());
    return {};
}

const google::protobuf::Descriptor* ProtoSchema::findMessage(const std::string& fullName) const {
    return _importer ? _importer->pool()->FindMessageTypeByName(fullName) : nullptr;
}

std::unique_ptr<google::protobuf::Message> ProtoSchema::newMessage(const std::string& fullName) const {
    const auto* d = findMessage(fullName);
    if (!d || !_factory) return nullptr;
    const google::protobuf::Message* prototype = _factory->GetPrototype(d);
    return prototype ? std::unique_ptr<google::protobuf::Message>(prototype->New()) : nullptr;
}

std::shared_ptr<google::protobuf::Message> ProtoSchema::reusableMessage(const std::string& fullName) const {
    auto it = _reusable.find(fullName);
    if (it != _reusable.end() && it->second.use_count() == 1) return it->second;
    std::shared_ptr<google::protobuf::Message> made = newMessage(fullName);
    if (!made) return nullptr;
    // One still held elsewhere stays with its holder; this one is kept instead.
    if (it != _reusable.end())
        it->second = made;
    else
        _reusable.emplace(fullName, made);
    return made;
}

}  // namespace rarov
