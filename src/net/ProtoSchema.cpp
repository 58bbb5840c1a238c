#include "net/ProtoSchema.h"

#include <google/protobuf/arena.h>

#include "net/Pb.h"

namespace rarov {

// An arena with a first block of its own, which a reset keeps: a stream of pushes, the room's
// statistics of a long session among them, decodes without asking the heap for anything, and
// without handing blocks back for the next push's allocations to gather up.
struct ProtoSchema::Slab {
    static constexpr std::size_t kFirstBlock = 256 * 1024;
    static constexpr std::size_t kMaxBlock = 256 * 1024;

    Slab() : first(new char[kFirstBlock]), arena(options(first.get())) {}

    static google::protobuf::ArenaOptions options(char* block) {
        google::protobuf::ArenaOptions o;
        o.initial_block = block;
        o.initial_block_size = kFirstBlock;
        o.max_block_size = kMaxBlock;
        return o;
    }

    std::unique_ptr<char[]> first;
    google::protobuf::Arena arena;
    bool busy = false;  // a message made on it is held
};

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
    _slabs.clear();
    _prototypes.clear();
    _factory.reset();
    _importer.reset();
    pb::forgetDescriptors();
}

eng::ErrorOr<void> ProtoSchema::import(const std::string& folder, const std::string& fileName) {
    _reusable.clear();
    _slabs.clear();
    _prototypes.clear();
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

std::shared_ptr<ProtoSchema::Slab> ProtoSchema::freeSlab() const {
    // The latest free one first: its blocks are the ones touched last.
    for (auto it = _slabs.rbegin(); it != _slabs.rend(); ++it) {
        if (!(*it)->busy) return *it;
    }
    auto slab = std::make_shared<Slab>();
    if (_slabs.size() < kKeptArenas) _slabs.push_back(slab);
    return slab;
}

std::shared_ptr<google::protobuf::Message> ProtoSchema::arenaMessage(const std::string& fullName) const {
    auto it = _prototypes.find(fullName);
    if (it == _prototypes.end()) {
        const auto* d = findMessage(fullName);
        it = _prototypes.emplace(fullName, d && _factory ? _factory->GetPrototype(d) : nullptr).first;
    }
    if (!it->second) return nullptr;
    std::shared_ptr<Slab> slab = freeSlab();
    slab->busy = true;
    google::protobuf::Message* msg = it->second->New(&slab->arena);
    // The message lives in the slab's arena, which its last holder empties in one go as it lets
    // go: the cost stays with the push that used it, and the slab is free again. The deleter
    // keeps the slab up on its own, should the schema go first.
    return {msg, [slab = std::move(slab)](google::protobuf::Message*) {
                slab->arena.Reset();
                slab->busy = false;
            }};
}

}  // namespace rarov
