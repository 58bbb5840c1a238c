// Typed reads and writes of server messages by field name. Messages come from the schema that is
// imported at run time, so every access goes through reflection; field descriptors are resolved
// once per message type and name and kept in a process-wide index.
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/Seat.h"

namespace rarov::pb {

using Message = google::protobuf::Message;
using MessagePtr = std::shared_ptr<const Message>;

// Called by the schema when its descriptors go away; resolved fields are looked up again.
void forgetDescriptors();
std::uint64_t descriptorGeneration();

// The field of that name, or null when the message type has none.
const google::protobuf::FieldDescriptor* field(const google::protobuf::Descriptor* type, std::string_view name);
const google::protobuf::FieldDescriptor* field(const Message& msg, std::string_view name);

// Presence: a singular field that is set, or a repeated field with at least one element.
bool has(const Message& msg, std::string_view name);

// Singular reads; absent (unset or unknown to the type) gives nullopt. Integers of any width,
// bools and enums widen to int64; getDouble also reads integer fields; getString reads bytes too.
std::optional<std::int64_t> getInt(const Message& msg, std::string_view name);
std::optional<double> getDouble(const Message& msg, std::string_view name);
std::optional<bool> getBool(const Message& msg, std::string_view name);
std::optional<std::string> getString(const Message& msg, std::string_view name);
// The sub-message, or null when unset.
const Message* getMessage(const Message& msg, std::string_view name);

// Repeated fields: the element count (0 for a singular or unknown field) and element reads;
// an index out of range gives nullopt / null.
int size(const Message& msg, std::string_view name);
std::optional<std::int64_t> getIntAt(const Message& msg, std::string_view name, int index);
std::optional<double> getDoubleAt(const Message& msg, std::string_view name, int index);
std::optional<std::string> getStringAt(const Message& msg, std::string_view name, int index);
const Message* getMessageAt(const Message& msg, std::string_view name, int index);
std::vector<const Message*> repeated(const Message& msg, std::string_view name);
std::vector<std::int64_t> repeatedInts(const Message& msg, std::string_view name);
// The same narrowed to int, for fields of 32-bit values such as card lists.
std::vector<int> repeatedInts32(const Message& msg, std::string_view name);

// Writes; false when the type has no such field or the value does not fit its kind. Integers are
// range-checked against the field's width.
bool setInt(Message& msg, std::string_view name, std::int64_t value);
bool setDouble(Message& msg, std::string_view name, double value);
bool setBool(Message& msg, std::string_view name, bool value);
bool setString(Message& msg, std::string_view name, std::string_view value);
bool addInt(Message& msg, std::string_view name, std::int64_t value);
// Appends to a repeated field of that kind (addDouble also to float fields).
bool addDouble(Message& msg, std::string_view name, double value);
bool addBool(Message& msg, std::string_view name, bool value);
bool addString(Message& msg, std::string_view name, std::string_view value);
// The mutable sub-message (set as a side effect), or the new element of a repeated message field.
Message* mutableMessage(Message& msg, std::string_view name);
Message* addMessage(Message& msg, std::string_view name);

// Copies named fields onto optional members of a record. A field the message lacks becomes
// absent; a present field overwrites the member. The descriptors are resolved once per message
// type, so a CopyList is meant to be a static of the code that uses it.
template <typename Record>
class CopyList {
public:
    using Target = std::variant<std::optional<std::int64_t> Record::*, std::optional<int> Record::*,
                                std::optional<double> Record::*, std::optional<bool> Record::*,
                                std::optional<std::string> Record::*, std::optional<SeatId> Record::*>;
    struct Entry {
        const char* name;
        Target member;
    };

    CopyList(std::initializer_list<Entry> entries) : _entries(entries) {}

    void apply(const Message& msg, Record& record) const {
        const auto& fields = resolve(msg.GetDescriptor());
        // One reflection for the whole list: reads by descriptor skip the per-field look-up.
        const google::protobuf::Reflection& r = *msg.GetReflection();
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            std::visit([&](auto member) { assign(msg, r, fields[i], record.*member); }, _entries[i].member);
        }
    }

    const std::vector<Entry>& entries() const { return _entries; }

private:
    const std::vector<const google::protobuf::FieldDescriptor*>& resolve(
        const google::protobuf::Descriptor* type) const {
        if (_generation != descriptorGeneration()) {
            _resolved.clear();
            _generation = descriptorGeneration();
        }
        for (const auto& [t, fields] : _resolved) {
            if (t == type) return fields;
        }
        std::vector<const google::protobuf::FieldDescriptor*> fields;
        fields.reserve(_entries.size());
        for (const auto& e : _entries) fields.push_back(field(type, e.name));
        _resolved.emplace_back(type, std::move(fields));
        return _resolved.back().second;
    }

    using Reflection = google::protobuf::Reflection;
    using Field = google::protobuf::FieldDescriptor;
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<std::int64_t>& out);
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<int>& out);
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<double>& out);
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<bool>& out);
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<std::string>& out);
    static void assign(const Message& msg, const Reflection& r, const Field* f, std::optional<SeatId>& out);

    std::vector<Entry> _entries;
    mutable std::uint64_t _generation = 0;
    mutable std::vector<
        std::pair<const google::protobuf::Descriptor*, std::vector<const google::protobuf::FieldDescriptor*>>>
        _resolved;
};

// Reads by resolved descriptor (null = absent), for code that resolves its fields itself.
std::optional<std::int64_t> readInt(const Message& msg, const google::protobuf::FieldDescriptor* f);
std::optional<double> readDouble(const Message& msg, const google::protobuf::FieldDescriptor* f);
std::optional<bool> readBool(const Message& msg, const google::protobuf::FieldDescriptor* f);
std::optional<std::string> readString(const Message& msg, const google::protobuf::FieldDescriptor* f);

// The same with the message's reflection already at hand (the copy lists' inner loop).
std::optional<std::int64_t> readInt(const Message& msg, const google::protobuf::Reflection& r,
                                    const google::protobuf::FieldDescriptor* f);
std::optional<double> readDouble(const Message& msg, const google::protobuf::Reflection& r,
                                 const google::protobuf::FieldDescriptor* f);
std::optional<std::string> readString(const Message& msg, const google::protobuf::Reflection& r,
                                      const google::protobuf::FieldDescriptor* f);

template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f,
                              std::optional<std::int64_t>& out) {
    out = readInt(msg, r, f);
}
template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f, std::optional<int>& out) {
    auto v = readInt(msg, r, f);
    out = v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f, std::optional<double>& out) {
    out = readDouble(msg, r, f);
}
template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f, std::optional<bool>& out) {
    auto v = readInt(msg, r, f);
    out = v ? std::optional<bool>(*v != 0) : std::nullopt;
}
template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f,
                              std::optional<std::string>& out) {
    out = readString(msg, r, f);
}

template <typename Record>
void CopyList<Record>::assign(const Message& msg, const Reflection& r, const Field* f, std::optional<SeatId>& out) {
    auto v = readInt(msg, r, f);
    out = v ? std::optional<SeatId>(SeatId(static_cast<int>(*v))) : std::nullopt;
}

// A compact text of a message for log lines.
std::string shortText(const Message& msg);

}  // namespace rarov::pb
