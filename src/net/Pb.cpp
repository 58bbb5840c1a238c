/*
 * Reads and writes protobuf messages by field name through reflection, for message types known
 * only at run time. A name is resolved to a descriptor through one shared index, the public
 * functions check the field's cardinality and kind, and the private helpers pick the reflection
 * accessor by the field's C++ type. A mismatch comes back as nullopt, null, false or an empty
 * result, where protobuf's reflection would abort on a wrong accessor. The index and the
 * generation counter are globals with no lock, so callers on several threads must take turns.
 */
#include "net/Pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace rarov::pb {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Reflection;

namespace {

// With is_transparent here and std::equal_to<> as the comparison, the map can be searched by
// string_view, so a hit in the index builds no std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Per message type: name -> field. Descriptors die with their schema, and a new schema may reuse
// their addresses, so the schema clears the index whenever it is dropped or re-imported.
class FieldIndex {
public:
    void clear() { _types.clear(); }

    // A miss is stored as well: a name the type lacks is kept with a null field, so asking again
    // does not search the descriptor again. The type must not be null; field() checks that first.
    const FieldDescriptor* find(const Descriptor* type, std::string_view name) {
        auto& byName = _types[type];
        if (auto it = byName.find(name); it != byName.end()) return it->second;
        const FieldDescriptor* f = type->FindFieldByName(std::string(name));
        byName.emplace(std::string(name), f);
        return f;
    }

private:
    std::unordered_map<const Descriptor*,
                       std::unordered_map<std::string, const FieldDescriptor*, NameHash, std::equal_to<>>>
        _types;
};

// Built on first use, so static objects in other files may resolve fields during start-up.
// Parameters called index in the helpers below hide this function.
FieldIndex& index() {
    static FieldIndex instance;
    return instance;
}

// Starts at 1 while a CopyList starts at 0, so a list's first apply sees a difference and takes
// over the current number.
std::uint64_t generation = 1;

// The kinds intValue has a case for; the two must change together, since doubleValue and setDouble
// choose the integer path by this test.
bool isInteger(FieldDescriptor::CppType t) {
    switch (t) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
    case FieldDescriptor::CPPTYPE_BOOL:
    case FieldDescriptor::CPPTYPE_ENUM: return true;
    default: return false;
    }
}

// Accepts a null field, and tests for repeated before HasField, which protobuf allows on singular
// fields only. A proto3 scalar without explicit presence counts as unset while it holds its
// default, so a plain int32 of 0 reads as absent.
bool singularSet(const Message& msg, const Reflection* r, const FieldDescriptor* f) {
    return f && !f->is_repeated() && r->HasField(msg, f);
}

// A negative index selects the singular accessor, zero or more an element of a repeated field.
// Nothing is checked here: the caller must have matched the field's cardinality and the element
// range.
std::optional<std::int64_t> intValue(const Message& msg, const Reflection* r, const FieldDescriptor* f, int index) {
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: return rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f);
    case FieldDescriptor::CPPTYPE_INT64: return rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f);
    case FieldDescriptor::CPPTYPE_UINT32: return rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f);
    case FieldDescriptor::CPPTYPE_UINT64: {
        std::uint64_t v = rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f);
        // 9223372036854775807 is returned; one more has no int64 form and reads as absent instead
        // of turning negative.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    case FieldDescriptor::CPPTYPE_BOOL: return (rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f)) ? 1 : 0;
    // The plain number is read, not the enum's value descriptor, so a number the schema has no
    // name for still comes through.
    case FieldDescriptor::CPPTYPE_ENUM: return rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f);
    default: return std::nullopt;
    }
}

// Integers pass through intValue, so a uint64 too large for int64 is absent here too. Beyond 2^53
// a double cannot hold each integer: 9007199254740993 reads as 9007199254740992.
std::optional<double> doubleValue(const Message& msg, const Reflection* r, const FieldDescriptor* f, int index) {
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_DOUBLE: return rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f);
    case FieldDescriptor::CPPTYPE_FLOAT: return rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f);
    default:
        if (isInteger(f->cpp_type())) {
            auto v = intValue(msg, r, f, index);
            return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
        }
        return std::nullopt;
    }
}

std::optional<std::string> stringValue(const Message& msg, const Reflection* r, const FieldDescriptor* f, int index) {
    if (f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return std::nullopt;
    return index >= 0 ? r->GetRepeatedString(msg, f, index) : r->GetString(msg, f);
}

// Gate for the element reads: a non-null result means the index is valid for this message.
// Refusing negatives also matters because intValue and its siblings would take them as a singular
// read.
const FieldDescriptor* repeatedField(const Message& msg, std::string_view name, int index) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || index < 0 || index >= msg.GetReflection()->FieldSize(msg, f)) return nullptr;
    return f;
}

}  // namespace

// Two caches hold descriptors: clearing empties the index, and the new number makes each CopyList
// drop its own resolved fields at its next apply. Both steps are needed, or one of them would keep
// dangling pointers.
void forgetDescriptors() {
    index().clear();
    ++generation;
}

std::uint64_t descriptorGeneration() { return generation; }

const FieldDescriptor* field(const Descriptor* type, std::string_view name) {
    return type ? index().find(type, name) : nullptr;
}

const FieldDescriptor* field(const Message& msg, std::string_view name) { return field(msg.GetDescriptor(), name); }

bool has(const Message& msg, std::string_view name) {
    const FieldDescriptor* f = field(msg, name);
    if (!f) return false;
    return f->is_repeated() ? msg.GetReflection()->FieldSize(msg, f) > 0 : msg.GetReflection()->HasField(msg, f);
}

// The three reads below accept a null field, and r must be the reflection of msg itself. The -1
// asks the value helpers for the singular accessor.
std::optional<std::int64_t> readInt(const Message& msg, const Reflection& r, const FieldDescriptor* f) {
    return singularSet(msg, &r, f) ? intValue(msg, &r, f, -1) : std::nullopt;
}
std::optional<double> readDouble(const Message& msg, const Reflection& r, const FieldDescriptor* f) {
    return singularSet(msg, &r, f) ? doubleValue(msg, &r, f, -1) : std::nullopt;
}
std::optional<std::string> readString(const Message& msg, const Reflection& r, const FieldDescriptor* f) {
    return singularSet(msg, &r, f) ? stringValue(msg, &r, f, -1) : std::nullopt;
}

std::optional<std::int64_t> readInt(const Message& msg, const FieldDescriptor* f) {
    return readInt(msg, *msg.GetReflection(), f);
}
std::optional<double> readDouble(const Message& msg, const FieldDescriptor* f) {
    return readDouble(msg, *msg.GetReflection(), f);
}
// Goes through readInt, so integer and enum fields read as bool too: 0 is false, 2 is true.
std::optional<bool> readBool(const Message& msg, const FieldDescriptor* f) {
    auto v = readInt(msg, f);
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}
std::optional<std::string> readString(const Message& msg, const FieldDescriptor* f) {
    return readString(msg, *msg.GetReflection(), f);
}

std::optional<std::int64_t> getInt(const Message& msg, std::string_view name) { return readInt(msg, field(msg, name)); }
std::optional<double> getDouble(const Message& msg, std::string_view name) { return readDouble(msg, field(msg, name)); }
std::optional<bool> getBool(const Message& msg, std::string_view name) { return readBool(msg, field(msg, name)); }
std::optional<std::string> getString(const Message& msg, std::string_view name) {
    return readString(msg, field(msg, name));
}

// The presence test is what makes null possible: GetMessage on an unset field returns the type's
// default instance. The result belongs to msg and must not outlive it.
const Message* getMessage(const Message& msg, std::string_view name) {
    const FieldDescriptor* f = field(msg, name);
    if (!singularSet(msg, msg.GetReflection(), f) || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
    return &msg.GetReflection()->GetMessage(msg, f);
}

int size(const Message& msg, std::string_view name) {
    const FieldDescriptor* f = field(msg, name);
    return f && f->is_repeated() ? msg.GetReflection()->FieldSize(msg, f) : 0;
}

std::optional<std::int64_t> getIntAt(const Message& msg, std::string_view name, int i) {
    const FieldDescriptor* f = repeatedField(msg, name, i);
    return f ? intValue(msg, msg.GetReflection(), f, i) : std::nullopt;
}
std::optional<double> getDoubleAt(const Message& msg, std::string_view name, int i) {
    const FieldDescriptor* f = repeatedField(msg, name, i);
    return f ? doubleValue(msg, msg.GetReflection(), f, i) : std::nullopt;
}
std::optional<std::string> getStringAt(const Message& msg, std::string_view name, int i) {
    const FieldDescriptor* f = repeatedField(msg, name, i);
    return f ? stringValue(msg, msg.GetReflection(), f, i) : std::nullopt;
}
const Message* getMessageAt(const Message& msg, std::string_view name, int i) {
    const FieldDescriptor* f = repeatedField(msg, name, i);
    if (!f || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
    return &msg.GetReflection()->GetRepeatedMessage(msg, f, i);
}

// The pointers follow element order and point into msg, so they dangle once it is destroyed or the
// field is cleared.
std::vector<const Message*> repeated(const Message& msg, std::string_view name) {
    std::vector<const Message*> out;
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return out;
    const Reflection* r = msg.GetReflection();
    const int n = r->FieldSize(msg, f);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(&r->GetRepeatedMessage(msg, f, i));
    return out;
}

std::vector<std::int64_t> repeatedInts(const Message& msg, std::string_view name) {
    std::vector<std::int64_t> out;
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || !isInteger(f->cpp_type())) return out;
    const int n = msg.GetReflection()->FieldSize(msg, f);
    out.reserve(static_cast<std::size_t>(n));
    const Reflection* r = msg.GetReflection();
    for (int i = 0; i < n; ++i) out.push_back(*intValue(msg, r, f, i));
    return out;
}

// The conversion to int has no range check, so the field's values must already lie within int.
std::vector<int> repeatedInts32(const Message& msg, std::string_view name) {
    const auto values = repeatedInts(msg, name);
    return std::vector<int>(values.begin(), values.end());
}

namespace {

// Both limits are compared as int64. For uint32, 4294967295 fits, while 4294967296 and -1 do not.
// The maximum of uint64 would become -1 in that cast, hence its exemption from the upper test.
template <typename T>
bool fits(std::int64_t v) {
    return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           (std::is_same_v<T, std::uint64_t> || v <= static_cast<std::int64_t>(std::numeric_limits<T>::max()));
}

// The add flag is both the cardinality demanded and the accessor used, so setting a repeated field
// or appending to a singular one is refused. Range checks come before the write, so a false return
// leaves the message unchanged.
bool writeInt(Message& msg, const FieldDescriptor* f, std::int64_t v, bool add) {
    if (!f || f->is_repeated() != add) return false;
    const Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        if (!fits<std::int32_t>(v)) return false;
        add ? r->AddInt32(&msg, f, static_cast<std::int32_t>(v)) : r->SetInt32(&msg, f, static_cast<std::int32_t>(v));
        return true;
    case FieldDescriptor::CPPTYPE_INT64: add ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v); return true;
    case FieldDescriptor::CPPTYPE_UINT32:
        if (!fits<std::uint32_t>(v)) return false;
        add ? r->AddUInt32(&msg, f, static_cast<std::uint32_t>(v))
            : r->SetUInt32(&msg, f, static_cast<std::uint32_t>(v));
        return true;
    case FieldDescriptor::CPPTYPE_UINT64:
        // Only the sign needs testing, as each non-negative int64 fits in a uint64.
        if (v < 0) return false;
        add ? r->AddUInt64(&msg, f, static_cast<std::uint64_t>(v))
            : r->SetUInt64(&msg, f, static_cast<std::uint64_t>(v));
        return true;
    case FieldDescriptor::CPPTYPE_BOOL: add ? r->AddBool(&msg, f, v != 0) : r->SetBool(&msg, f, v != 0); return true;
    case FieldDescriptor::CPPTYPE_ENUM:
        // Only the width is checked here, not whether the enum declares the number.
        if (!fits<std::int32_t>(v)) return false;
        add ? r->AddEnumValue(&msg, f, static_cast<int>(v)) : r->SetEnumValue(&msg, f, static_cast<int>(v));
        return true;
    case FieldDescriptor::CPPTYPE_DOUBLE:
        add ? r->AddDouble(&msg, f, static_cast<double>(v)) : r->SetDouble(&msg, f, static_cast<double>(v));
        return true;
    case FieldDescriptor::CPPTYPE_FLOAT:
        // Large values round to the nearest float: 16777217 is stored as 16777216.
        add ? r->AddFloat(&msg, f, static_cast<float>(v)) : r->SetFloat(&msg, f, static_cast<float>(v));
        return true;
    default: return false;
    }
}

}  // namespace

bool setInt(Message& msg, std::string_view name, std::int64_t value) {
    return writeInt(msg, field(msg, name), value, false);
}

bool addInt(Message& msg, std::string_view name, std::int64_t value) {
    return writeInt(msg, field(msg, name), value, true);
}

// For an integer field 3.0 is written as 3, while 3.5, NaN and infinity are refused.
bool setDouble(Message& msg, std::string_view name, double value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || f->is_repeated()) return false;
    const Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_DOUBLE: r->SetDouble(&msg, f, value); return true;
    case FieldDescriptor::CPPTYPE_FLOAT: r->SetFloat(&msg, f, static_cast<float>(value)); return true;
    default:
        // Integer fields take a double only when it is a whole number in range.
        if (!isInteger(f->cpp_type()) || !std::isfinite(value) || std::trunc(value) != value ||
            std::fabs(value) >= 9.2e18) {
            return false;
        }
        // The magnitude is below 9.2e18, just under 2^63, so the cast is defined. writeInt then
        // applies the field's own range: 3e9 is refused for int32 but stored for uint32, and -1.0
        // is refused for both unsigned kinds.
        return writeInt(msg, f, static_cast<std::int64_t>(value), false);
    }
}

// Stricter than readBool: an integer field can be read as bool but not written as one.
bool setBool(Message& msg, std::string_view name, bool value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_BOOL) return false;
    msg.GetReflection()->SetBool(&msg, f, value);
    return true;
}

// Takes bytes fields as well as string fields, and makes no UTF-8 check of its own.
bool setString(Message& msg, std::string_view name, std::string_view value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return false;
    msg.GetReflection()->SetString(&msg, f, std::string(value));
    return true;
}

// Unlike setDouble, it has no integer path: adding 3.0 to a repeated int32 field returns false.
bool addDouble(Message& msg, std::string_view name, double value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated()) return false;
    const Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_DOUBLE: r->AddDouble(&msg, f, value); return true;
    case FieldDescriptor::CPPTYPE_FLOAT: r->AddFloat(&msg, f, static_cast<float>(value)); return true;
    default: return false;
    }
}

bool addBool(Message& msg, std::string_view name, bool value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_BOOL) return false;
    msg.GetReflection()->AddBool(&msg, f, value);
    return true;
}

bool addString(Message& msg, std::string_view name, std::string_view value) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return false;
    msg.GetReflection()->AddString(&msg, f, std::string(value));
    return true;
}

// The sub-message is created if unset and stays owned by msg, so the caller must not delete it.
// From then on has() is true for the field, even if nothing is written into it.
Message* mutableMessage(Message& msg, std::string_view name) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
    return msg.GetReflection()->MutableMessage(&msg, f);
}

// Each call appends another element, owned by msg. Earlier returned pointers stay valid as the
// field grows, since it stores its messages by pointer.
Message* addMessage(Message& msg, std::string_view name) {
    const FieldDescriptor* f = field(msg, name);
    if (!f || !f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
    return msg.GetReflection()->AddMessage(&msg, f);
}

// Single-line mode separates fields by spaces and can leave one at the end, which the loop trims:
// "a: 1 b: 2 " becomes "a: 1 b: 2". A message with nothing set gives an empty string.
std::string shortText(const Message& msg) {
    std::string out;
    google::protobuf::TextFormat::Printer printer;
    printer.SetSingleLineMode(true);
    printer.PrintToString(msg, &out);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace rarov::pb
