#include "WireRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace rarov::testserver {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using Json = nlohmann::json;

enum WireType : std::uint32_t { kVarint = 0, kFixed64 = 1, kLength = 2, kFixed32 = 5 };

void varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void tag(std::string& out, const FieldDescriptor& f, WireType type) {
    varint(out, (static_cast<std::uint64_t>(f.number()) << 3) | type);
}

template <typename T>
void littleEndian(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    // The wire is little-endian, as this machine is.
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    out.append(bytes, sizeof(T));
}

void lengthDelimited(std::string& out, const FieldDescriptor& f, const std::string& bytes) {
    tag(out, f, kLength);
    varint(out, bytes.size());
    out += bytes;
}

// The integer the fill would take as it is: a JSON integer in the field's range.
std::optional<std::int64_t> plainInteger(const Json& v, FieldDescriptor::CppType type) {
    std::int64_t i = 0;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        i = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        i = v.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    switch (type) {
    case FieldDescriptor::CPPTYPE_INT32:
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return i;
    case FieldDescriptor::CPPTYPE_UINT32:
        if (i < 0 || i > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return i;
    case FieldDescriptor::CPPTYPE_UINT64:
        if (i < 0) return std::nullopt;
        return i;
    case FieldDescriptor::CPPTYPE_INT64: return i;
    default: return std::nullopt;
    }
}

// One value of a scalar field, its tag first; false where the fill would convert or refuse it.
bool scalar(std::string& out, const FieldDescriptor& f, const Json& v) {
    switch (f.type()) {
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
        if (!v.is_string()) return false;
        lengthDelimited(out, f, v.get_ref<const std::string&>());
        return true;
    case FieldDescriptor::TYPE_BOOL:
        if (!v.is_boolean()) return false;
        tag(out, f, kVarint);
        varint(out, v.get<bool>() ? 1 : 0);
        return true;
    case FieldDescriptor::TYPE_DOUBLE:
        if (!v.is_number()) return false;
        tag(out, f, kFixed64);
        littleEndian(out, v.get<double>());
        return true;
    case FieldDescriptor::TYPE_FLOAT:
        if (!v.is_number()) return false;
        tag(out, f, kFixed32);
        littleEndian(out, static_cast<float>(v.get<double>()));
        return true;
    default: break;
    }
    const auto i = plainInteger(v, f.cpp_type());
    if (!i) return false;
    switch (f.type()) {
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_INT64:
        // A negative int32 goes out sign-extended to ten bytes, as an int64 does.
        tag(out, f, kVarint);
        varint(out, static_cast<std::uint64_t>(*i));
        return true;
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_UINT64:
        tag(out, f, kVarint);
        varint(out, static_cast<std::uint64_t>(*i));
        return true;
    case FieldDescriptor::TYPE_SINT32: {
        const auto n = static_cast<std::int32_t>(*i);
        tag(out, f, kVarint);
        varint(out, (static_cast<std::uint32_t>(n) << 1) ^ static_cast<std::uint32_t>(n >> 31));
        return true;
    }
    case FieldDescriptor::TYPE_SINT64:
        tag(out, f, kVarint);
        varint(out, (static_cast<std::uint64_t>(*i) << 1) ^ static_cast<std::uint64_t>(*i >> 63));
        return true;
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
        tag(out, f, kFixed32);
        littleEndian(out, static_cast<std::uint32_t>(*i));
        return true;
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
        tag(out, f, kFixed64);
        littleEndian(out, static_cast<std::uint64_t>(*i));
        return true;
    default: return false;  // enums and groups: the serializer's way
    }
}

bool record(std::string& out, const Descriptor& type, const Json& rec);

// A nested record in place: its tag, then its bytes, with their length put in front of them once
// known (a move of the bytes costs less than a buffer of their own).
bool nested(std::string& out, const FieldDescriptor& f, const Json& rec) {
    tag(out, f, kLength);
    const std::size_t at = out.size();
    if (!rec.is_null() && !record(out, *f.message_type(), rec)) return false;
    std::string length;
    varint(length, out.size() - at);
    out.insert(at, length);
    return true;
}

bool member(std::string& out, const FieldDescriptor& f, const Json& value) {
    const bool isMessage = f.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
    if (f.is_packed()) return false;
    if (value.is_object()) return !f.is_repeated() && isMessage && nested(out, f, value);
    if (!value.is_array()) return !f.is_repeated() && !isMessage && scalar(out, f, value);
    if (!f.is_repeated()) return false;
    if (value.front().is_object()) {
        if (!isMessage) return false;
        // A null element is an empty record; anything else but a record the fill refuses.
        for (const Json& element : value)
            if ((!element.is_null() && !element.is_object()) || !nested(out, f, element)) return false;
        return true;
    }
    if (isMessage) return false;
    for (const Json& element : value)
        if (element.is_null() || element.is_structured() || !scalar(out, f, element)) return false;
    return true;
}

bool record(std::string& out, const Descriptor& type, const Json& rec) {
    if (!rec.is_object()) return false;
    // The wire wants the fields in number order: the record is read field by field in that order
    // (the schema declares them so; another order is sorted first), and a member left over at the
    // end is one the message does not know.
    std::vector<const FieldDescriptor*> sorted;
    for (int i = 1; i < type.field_count(); ++i)
        if (type.field(i)->number() < type.field(i - 1)->number()) {
            for (int j = 0; j < type.field_count(); ++j) sorted.push_back(type.field(j));
            std::sort(sorted.begin(), sorted.end(),
                      [](const FieldDescriptor* a, const FieldDescriptor* b) { return a->number() < b->number(); });
            break;
        }
    std::size_t members = 0;
    for (const auto& [name, value] : rec.items()) members += value.is_null() ? 0 : 1;
    std::size_t known = 0;
    for (int i = 0; i < type.field_count() && known < members; ++i) {
        const FieldDescriptor& f = sorted.empty() ? *type.field(i) : *sorted[static_cast<std::size_t>(i)];
        const auto it = rec.find(f.name());
        // Nothing is written for a null, an empty record or an empty list, as the fill skips them.
        if (it == rec.end() || it->is_null()) continue;
        ++known;
        if (it->is_structured() && it->empty()) continue;
        if (!member(out, f, *it)) return false;
    }
    return known == members;
}

}  // namespace

std::optional<std::string> wireRecord(const Descriptor& type, const Json& rec) {
    std::string out;
    if (!record(out, type, rec)) return std::nullopt;
    return out;
}

}  // namespace rarov::testserver
