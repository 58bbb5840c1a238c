/*
 * Turns a command and its JSON body into a signed envelope for the wire, and a received envelope
 * back into a decoded response. Outgoing data goes from `packBox` through `packPB`, which fills
 * the request message, to `packSafeShell`, which wraps and signs it. Incoming data goes from
 * `unpackBox` through `openShell`, which compares the signature before the inner body is decoded.
 * Both directions share `createSign` and a set of descriptors that is resolved again whenever the
 * descriptor generation moves on. The hasher and the signature text are members reused even by
 * const methods, so calls on one object must not overlap.
 */
#include "net/NetSerializer.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/CMD.h"
#include "common/Util.h"
#include "framework/log/Log.h"
#include "net/ProtoSchema.h"
#include "platform/ZNative.h"
#include "runtime/Runtime.h"

namespace rarov {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using nlohmann::json;

namespace {

// Written before each signed field, the first one included, so the key is also set apart from what
// follows it.
constexpr std::string_view kSeparator = "|";

// The ten signed fields, in the order they enter the signature.
constexpr const char* kSignedFields[] = {"sign_type", "encrypt_type", "uid",     "random", "time",
                                         "time_zone", "version",      "channel", "extra",  "body"};

// Folds ASCII letters only, whatever the locale, which is enough for hexadecimal digests: "AB12"
// equals "ab12". Texts of different length never match.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Booleans are left out because `fillField` handles them in a case of their own. Enums count as
// integers, so an enum field is filled by number or numeric text, not by the name of a value.
bool isIntegerField(FieldDescriptor::CppType t) {
    switch (t) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
    case FieldDescriptor::CPPTYPE_ENUM: return true;
    default: return false;
    }
}

// The whole text has to be a number: "1.5" is read, while "1.5x", " 1" and the empty text give
// nothing, since from_chars neither skips leading spaces nor complains about a rest. A value out
// of range gives nothing too.
std::optional<double> parseDouble(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// A JSON value as an integer for an integer field: whole numbers as they are, fractions
// truncated towards zero, flags as 0 and 1, numeric texts read.
std::optional<std::int64_t> integerOf(const json& v) {
    // The limit lies just under 2^63 (about 9.22e18), beyond which the cast to a 64-bit integer
    // would be undefined. NaN and infinities are turned away for the same reason. -2.7 becomes -2.
    auto fromDouble = [](double d) -> std::optional<std::int64_t> {
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(d));
    };
    switch (v.type()) {
    case json::value_t::number_integer: return v.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        auto u = v.get<std::uint64_t>();
        // A larger value would turn negative in the cast below, so it is refused instead.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case json::value_t::number_float: return fromDouble(v.get<double>());
    case json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        std::int64_t i = 0;
        // Integers are tried first because a double would lose digits: "9007199254740993" would
        // come back ending in 2. A text such as "12.7" stops this parse at the dot, goes on to
        // `parseDouble` and ends as 12. Digits too many for 64 bits also go that way, and
        // `fromDouble` then refuses them.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return i;
        if (auto d = parseDouble(s)) return fromDouble(*d);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Takes the same kinds of value as `integerOf` but keeps fractions. Integers beyond 2^53 may be
// rounded; null, lists and records give nothing.
std::optional<double> doubleOf(const json& v) {
    switch (v.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return v.get<double>();
    case json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
    case json::value_t::string: return parseDouble(v.get_ref<const std::string&>());
    default: return std::nullopt;
    }
}

// Lets a text field accept numbers and flags. A float goes through `formatNumber`, so 3.0 is sent
// as "3"; a flag becomes the word "true" or "false", unlike the 1 or 0 it gives an integer field.
std::optional<std::string> textOf(const json& v) {
    switch (v.type()) {
    case json::value_t::string: return v.get<std::string>();
    case json::value_t::number_integer: return std::to_string(v.get<std::int64_t>());
    case json::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>());
    case json::value_t::number_float: return NetSerializer::formatNumber(v.get<double>());
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    default: return std::nullopt;
    }
}

}  // namespace

// For log and error texts: the number alone when the command table has no row for it, otherwise
// the number followed by the name in brackets.
std::string NetSerializer::cmdText(int cmd) {
    const CMD::Row* row = CMD::find(cmd);
    return std::to_string(cmd) + (row ? " (" + std::string(row->name) + ")" : std::string());
}

// The envelope's descriptors, resolved once per schema.
struct NetSerializer::ShellFields {
    const google::protobuf::Descriptor* type = nullptr;
    const Message* prototype = nullptr;
    // Same order as `kSignedFields`, which other methods rely on by index: 0 to 4 are the integers
    // `packSafeShell` fills in a loop, 6 to 9 are version, channel, extra and body. Reordering one
    // list means changing the other and those indexes.
    const FieldDescriptor* signed_[10] = {};
    const FieldDescriptor* sign = nullptr;
};

// The clock and random callbacks keep a plain pointer into the runtime, so the runtime has to
// outlive the serializer. Without a native host both keys stay empty. The uid source is not set
// here; it comes through `setUidSource`.
NetSerializer::Setup NetSerializer::setupFrom(Runtime& rt) {
    Setup s;
    s.schema = rt.schema.get();
    if (rt.host.native) {
        s.signKey = rt.host.native->getSignKey();
        s.regKey = rt.host.native->getKey();
    }
    s.version = rt.globals.GAME_VERSION_CODE;
    s.channel = rt.globals.GAME_CHANNEL_NAME;
    Zt* zt = &rt.zt;
    s.random = [zt] { return zt->random(); };
    s.now = [zt] { return zt->time.getTime(); };
    s.timeZone = [] { return Util::getTimezone(); };
    return s;
}

NetSerializer::NetSerializer(Runtime& rt) : NetSerializer(setupFrom(rt)) {}

// Throws std::logic_error when the schema is absent or its envelope is unusable. Unset sources are
// replaced by ones that return 0, so packing can call them unchecked; the uid source is the
// exception and is tested where it is used. An empty signing key is only logged, and construction
// goes on.
NetSerializer::NetSerializer(Setup setup) : _setup(std::move(setup)), _shell(std::make_unique<ShellFields>()) {
    if (!_setup.schema) throw std::logic_error("NetSerializer needs the message schema");
    if (!_setup.random) _setup.random = [] { return 0.0; };
    if (!_setup.now) _setup.now = [] { return 0.0; };
    if (!_setup.timeZone) _setup.timeZone = [] { return 0.0; };
    if (_setup.signKey.empty()) logw("the host gave no envelope signing key; the server will refuse every box", TAG);
    resolveSchema();
}

NetSerializer::~NetSerializer() = default;

// The source is called for each envelope rather than read once, so a changed uid shows in the next
// box. Until one is set, envelopes carry uid 0.
void NetSerializer::setUidSource(std::function<std::int64_t()> uid) { _setup.uid = std::move(uid); }

// Guards what the rest of the class takes for granted: packing and opening use these descriptors
// without null checks, and protobuf's string accessors abort the process on a field of another
// type. The error names the first field that is absent or repeated.
eng::ErrorOr<void> NetSerializer::checkSchema(const ProtoSchema& schema) {
    const std::string name = std::string(PBAdapter::prefix) + "SafeShell";
    const google::protobuf::Descriptor* type = schema.findMessage(name);
    if (!type) return eng::fail("the message schema has no " + name);
    for (const char* field : kSignedFields) {
        const FieldDescriptor* f = type->FindFieldByName(field);
        if (!f || f->is_repeated()) return eng::fail(std::string("SafeShell lacks the field ") + field);
    }
    // Version, channel, extra, body and sign are written as text.
    for (const char* field : {"version", "channel", "extra", "body", "sign"}) {
        const FieldDescriptor* f = type->FindFieldByName(field);
        if (!f || f->is_repeated() || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING)
            return eng::fail("SafeShell's text fields are not text");
    }
    return {};
}

void NetSerializer::resolveSchema() {
    // The cached prototypes belong to the previous generation of descriptors and must not be used
    // with the new one.
    _prototypes.clear();
    *_shell = ShellFields{};
    _generation = pb::descriptorGeneration();
    if (auto usable = checkSchema(*_setup.schema); !usable) throw std::logic_error(usable.error().reason);
    // The probe only serves to reach the descriptor and its factory. The prototype belongs to the
    // factory, so it stays valid after the probe is gone, and each later envelope is made from it
    // without a lookup by name.
    auto probe = _setup.schema->newMessage(_pbAdapter.getSafeShellPBName());
    _shell->type = probe->GetDescriptor();
    _shell->prototype = probe->GetReflection()->GetMessageFactory()->GetPrototype(_shell->type);
    for (std::size_t i = 0; i < std::size(kSignedFields); ++i)
        _shell->signed_[i] = pb::field(_shell->type, kSignedFields[i]);
    _shell->sign = pb::field(_shell->type, "sign");
}

std::unique_ptr<Message> NetSerializer::newMessage(const std::string& fullName) {
    // The generation is compared first, as a change empties the cache. Callers must pass the
    // string the adapter returned, not a copy: the cache compares addresses, so equal text
    // elsewhere misses it, and the address of a temporary could later belong to another name.
    if (_generation != pb::descriptorGeneration()) resolveSchema();
    // Keyed by the adapter's own strings, which live as long as this object.
    auto it = _prototypes.find(&fullName);
    if (it == _prototypes.end()) {
        auto probe = _setup.schema->newMessage(fullName);
        const Message* prototype =
            probe ? probe->GetReflection()->GetMessageFactory()->GetPrototype(probe->GetDescriptor()) : nullptr;
        // A name the schema does not know is stored as null, so the failed search is not repeated
        // until the next generation.
        it = _prototypes.emplace(&fullName, prototype).first;
    }
    return it->second ? std::unique_ptr<Message>(it->second->New()) : nullptr;
}

// ---- Numbers and the signature -----------------------------------------------------------------

std::string NetSerializer::formatNumber(double value) {
    // Whole numbers take the integer path so that they never get an exponent: at 14 digits the
    // general format would write 1000000000000000 as "1e+15". Thus 8.0 gives "8" and 5.5 gives
    // "5.5". The time zone enters the signature in this form, so a change here changes the
    // digests.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    // A sign, 14 digits, a point and a three-digit exponent come to 21 characters, so the buffer
    // is large enough for any double.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 14);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// The fields are joined into one text before hashing, so that the digest takes three pieces (the
// key, the fields, the body) rather than one per field and separator.
std::string NetSerializer::createSign(const Envelope& e) const {
    // The buffer is a member so that its capacity is kept from one signature to the next. With key
    // K, integers 1, 0, 7, 5 and 100, zone 8, texts "2", "c" and "e" and body "B", the hashed text
    // is K|1|0|7|5|100|8|2|c|e|B.
    std::string& fields = _signFields;
    fields.clear();
    for (std::int64_t n : {e.sign_type, e.encrypt_type, e.uid, e.random, e.time})
        fields.append(kSeparator).append(std::to_string(n));
    fields.append(kSeparator).append(formatNumber(e.time_zone));
    for (const std::string* text : {&e.version, &e.channel, &e.extra}) fields.append(kSeparator).append(*text);
    fields.append(kSeparator);
    return _md5.add(_setup.signKey).add(fields).add(e.body).hex();
}

// Signs what the message really holds, read back by reflection, rather than the values meant for
// it. A number narrowed by its field is therefore signed as narrowed, and a received envelope is
// signed from its fields as they arrived.
std::string NetSerializer::createSign(const Message& shell) const {
    const auto* r = shell.GetReflection();
    const auto* type = shell.GetDescriptor();
    std::string& fields = _signFields;
    fields.clear();
    std::string scratch;
    std::string_view body;
    for (std::size_t i = 0; i < std::size(kSignedFields); ++i) {
        // Comes before the checks below, so a field that is skipped still leaves its separator and
        // the later ones keep their places.
        fields.append(kSeparator);
        // By name when the message comes from a schema imported after this object resolved its own.
        const FieldDescriptor* f = type == _shell->type ? _shell->signed_[i] : pb::field(type, kSignedFields[i]);
        if (!f || f->is_repeated()) continue;
        // Unset fields sign as their defaults, which is what the peer reads from them too.
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_STRING: {
            // The call returns either a reference into the message or `scratch`, filled with a
            // copy. In the second case the body is appended to `fields` like any other text; being
            // last, it gives the same digest either way.
            const std::string& text = r->GetStringReference(shell, f, &scratch);
            // The body, last and the largest, is hashed where it lies.
            if (i + 1 == std::size(kSignedFields) && &text != &scratch)
                body = text;
            else
                fields.append(text);
            break;
        }
        case FieldDescriptor::CPPTYPE_DOUBLE: fields.append(formatNumber(r->GetDouble(shell, f))); break;
        case FieldDescriptor::CPPTYPE_FLOAT: fields.append(formatNumber(r->GetFloat(shell, f))); break;
        case FieldDescriptor::CPPTYPE_INT32: fields.append(std::to_string(r->GetInt32(shell, f))); break;
        case FieldDescriptor::CPPTYPE_INT64: fields.append(std::to_string(r->GetInt64(shell, f))); break;
        case FieldDescriptor::CPPTYPE_UINT32: fields.append(std::to_string(r->GetUInt32(shell, f))); break;
        case FieldDescriptor::CPPTYPE_UINT64: fields.append(std::to_string(r->GetUInt64(shell, f))); break;
        case FieldDescriptor::CPPTYPE_BOOL: fields.append(r->GetBool(shell, f) ? "1" : "0"); break;
        case FieldDescriptor::CPPTYPE_ENUM: fields.append(std::to_string(r->GetEnumValue(shell, f))); break;
        default: break;
        }
    }
    return _md5.add(_setup.signKey).add(fields).add(body).hex();
}

// ---- Packing -----------------------------------------------------------------------------------

NetSerializer::DataType NetSerializer::getDataType(const json& value) {
    // A list is judged by its first element alone, so `packPB` has to check the others itself. An
    // empty list counts as a list of values, whatever the field holds.
    if (value.is_object()) return DataType::Record;
    if (value.is_array())
        return !value.empty() && value.front().is_object() ? DataType::RecordList : DataType::ValueList;
    return DataType::Value;
}

// Sets a single field, or appends to a repeated one when `add` is true. False means that the value
// has no sensible form in the field's type or that the setter refused it; the caller logs that.
// Message fields are not handled here and give false.
bool NetSerializer::fillField(Message& msg, const FieldDescriptor* f, const json& value, bool add) const {
    const std::string& name = f->name();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
        if (value.is_boolean())
            return add ? pb::addBool(msg, name, value.get<bool>()) : pb::setBool(msg, name, value.get<bool>());
        // The number is truncated before it is compared with zero, so 0.5 gives false and 2 gives
        // true. Numeric texts are not accepted for a flag.
        if (auto i = value.is_number() ? integerOf(value) : std::nullopt)
            return add ? pb::addBool(msg, name, *i != 0) : pb::setBool(msg, name, *i != 0);
        return false;
    case FieldDescriptor::CPPTYPE_DOUBLE:
    case FieldDescriptor::CPPTYPE_FLOAT:
        if (auto d = doubleOf(value)) return add ? pb::addDouble(msg, name, *d) : pb::setDouble(msg, name, *d);
        return false;
    case FieldDescriptor::CPPTYPE_STRING:
        if (value.is_string()) {
            const auto& s = value.get_ref<const std::string&>();
            return add ? pb::addString(msg, name, s) : pb::setString(msg, name, s);
        }
        if (auto s = textOf(value)) return add ? pb::addString(msg, name, *s) : pb::setString(msg, name, *s);
        return false;
    default:
        if (isIntegerField(f->cpp_type())) {
            if (auto i = integerOf(value)) return add ? pb::addInt(msg, name, *i) : pb::setInt(msg, name, *i);
        }
        return false;
    }
}

// Fills as much as it can: a member that does not fit is logged and left out, and the rest still
// goes in. False says that something was left out, here or in a nested record. A null record
// leaves the message as it was and counts as success.
bool NetSerializer::packPB(Message& msg, const json& record) const {
    if (record.is_null()) return true;
    if (!record.is_object()) {
        loge("a " + msg.GetDescriptor()->name() + " is filled from a record, not from a " + record.type_name(), TAG);
        return false;
    }
    bool all = true;
    auto skip = [&](const std::string& member, const char* why) {
        logw(msg.GetDescriptor()->name() + "." + member + ": " + why + "; not sent", TAG);
        all = false;
    };
    for (const auto& [member, value] : record.items()) {
        // Null means absent: the field stays unset, with no warning, even if the message has no
        // such field.
        if (value.is_null()) continue;
        const FieldDescriptor* f = pb::field(msg, member);
        if (!f) {
            skip(member, "no such field");
            continue;
        }
        const bool isMessage = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        switch (getDataType(value)) {
        case DataType::Value:
            if (f->is_repeated() || isMessage || !fillField(msg, f, value, false))
                skip(member, "value does not fit the field");
            break;
        case DataType::Record:
            // Leaving before `mutableMessage` matters, because that call would mark the nested
            // message as present.
            if (value.empty()) break;  // an empty record fills nothing
            if (f->is_repeated() || !isMessage) {
                skip(member, "a record for a field that is not a message");
                break;
            }
            if (!packPB(*pb::mutableMessage(msg, member), value)) all = false;
            break;
        case DataType::RecordList:
            if (!f->is_repeated() || !isMessage) {
                skip(member, "a list of records for a field that is not a repeated message");
                break;
            }
            for (const json& element : value) {
                // The element is added before it is filled, so an empty or null record still takes
                // its place in the list as an empty message.
                if (!packPB(*pb::addMessage(msg, member), element)) all = false;
            }
            break;
        case DataType::ValueList:
            // Tested before the field's type, because an empty list may equally be meant for a
            // repeated message.
            if (value.empty()) break;
            if (!f->is_repeated() || isMessage) {
                skip(member, "a list of values for a field that is not a repeated value");
                break;
            }
            for (const json& element : value) {
                // An element that does not fit is dropped and the later ones move up: [1, null, 3]
                // for an integer field sends 1 and 3 and makes the result false.
                if (element.is_null() || element.is_structured() || !fillField(msg, f, element, true))
                    skip(member, "an element does not fit the field");
            }
            break;
        }
    }
    return all;
}

std::string NetSerializer::packSafeShell(std::string_view innerBody, int cmd) {
    // Has to come before any use of `_shell`, whose pointers are good for one generation only.
    if (_generation != pb::descriptorGeneration()) resolveSchema();
    std::unique_ptr<Message> shell(_shell->prototype->New());
    const auto* r = shell->GetReflection();
    const double now = _setup.now();
    // In the order of the first five signed fields: signature type, encryption type, uid, random
    // number and time. A random value of 0.5 gives 50000000; any value in [0, 1) stays below 100
    // million and so fits a 32-bit field.
    const std::int64_t values[] = {
        1,
        0,
        _setup.uid ? _setup.uid() : 0,
        static_cast<std::int64_t>(std::floor(_setup.random() * 100'000'000.0)),
        static_cast<std::int64_t>(std::floor(now)),
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const FieldDescriptor* f = _shell->signed_[i];
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(shell.get(), f, static_cast<std::int32_t>(values[i])); break;
        case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(shell.get(), f, values[i]); break;
        default: pb::setInt(*shell, f->name(), values[i]); break;
        }
    }
    // If the setter does not take a double for this field, the zone is written as the integer 0.
    if (!pb::setDouble(*shell, "time_zone", _setup.timeZone())) pb::setInt(*shell, "time_zone", 0);
    r->SetString(shell.get(), _shell->signed_[6], _setup.version);
    r->SetString(shell.get(), _shell->signed_[7], _setup.channel);
    // Puts the command under the signature, for example {"cmd":12}; the command number in the box
    // header is not itself signed.
    r->SetString(shell.get(), _shell->signed_[8], "{\"cmd\":" + std::to_string(cmd) + "}");
    r->SetString(shell.get(), _shell->signed_[9], std::string(innerBody));
    // Must follow all ten assignments above, since the signature is computed from the fields in
    // the message.
    r->SetString(shell.get(), _shell->sign, createSign(*shell));
    return shell->SerializeAsString();
}

// Gives a box in every case. A command without a request message, or one the schema lacks, travels
// with an empty inner body, and members that `packPB` leaves out do not hold the rest back.
Box NetSerializer::packBox(int cmd, const json& body) {
    Box box;
    box.cmd = static_cast<std::uint32_t>(cmd);
    box.flag = kBoxFlag;
    std::string inner;
    if (const std::string* name = _pbAdapter.findPBNameByCmd(PBAdapter::Method::Req, cmd)) {
        if (auto msg = newMessage(*name)) {
            packPB(*msg, body);
            inner = msg->SerializeAsString();
        } else {
            loge("the schema has no " + *name + " for command " + cmdText(cmd) + "; sent with an empty body", TAG);
        }
    } else {
        logd("command " + cmdText(cmd) + " has no message in the request table; sent with an empty body", TAG);
    }
    box.body = packSafeShell(inner, cmd);
    return box;
}

// ---- Unpacking ---------------------------------------------------------------------------------

eng::ErrorOr<NetSerializer::Opened> NetSerializer::openShell(std::string_view body, int cmd) {
    // There are three outcomes: an error when the envelope does not parse, `BadSignature` when the
    // digests differ, and `OpenedShell` otherwise. The mismatch is a value rather than an error so
    // that callers can treat it differently.
    if (_generation != pb::descriptorGeneration()) resolveSchema();
    std::shared_ptr<Message> shell = _setup.schema->reusableMessage(_pbAdapter.getSafeShellPBName());
    // The envelope's fields are all optional: nothing is left to check once it parses.
    if (!shell || !shell->ParsePartialFromArray(body.data(), static_cast<int>(body.size())))
        return eng::fail("command " + cmdText(cmd) + ": the envelope does not parse");
    std::string expected = createSign(*shell);
    std::string scratch;
    const std::string& got = shell->GetReflection()->GetStringReference(*shell, _shell->sign, &scratch);
    if (!equalIgnoringCase(expected, got)) return Opened(BadSignature{got, std::move(expected)});
    // The body is read where it lies, in the envelope that is kept with it.
    const std::string& inner = shell->GetReflection()->GetStringReference(*shell, _shell->signed_[9], &scratch);
    // When the body was copied into `scratch`, that text is moved into the result and the envelope
    // is let go. Otherwise the result keeps the envelope, because its view points into it.
    if (&inner == &scratch) return Opened(OpenedShell{nullptr, std::move(scratch), {}});
    return Opened(OpenedShell{std::move(shell), {}, inner});
}

// Returns a copy of the body, as the envelope that holds it ends with this call. A mismatch
// becomes an ordinary error here, with both digests in its text.
eng::ErrorOr<std::string> NetSerializer::unpackSafeShell(std::string_view body, int cmd) {
    ENG_TRY(Opened opened, openShell(body, cmd));
    if (auto* bad = std::get_if<BadSignature>(&opened))
        return eng::fail("command " + cmdText(cmd) + ": signature " + bad->got + " does not match " + bad->expected);
    return std::string(std::get<OpenedShell>(opened).body());
}

eng::ErrorOr<NetSerializer::Received> NetSerializer::unpackBox(const Box& box) {
    const int cmd = static_cast<int>(box.cmd);
    NetReply reply;
    reply.cmd = cmd;
    reply.ret = box.ret;
    // A refusal by the server ends here with the code and no model; its body is neither checked
    // nor decoded.
    if (box.ret != 0) return Received(std::move(reply));
    if (box.body.empty()) return eng::fail("command " + cmdText(cmd) + ": a box without a body");
    ENG_TRY(Opened opened, openShell(box.body, cmd));
    // Passed on as a result, not as an error, so the caller can tell a wrong signature from a box
    // that cannot be read.
    if (auto* bad = std::get_if<BadSignature>(&opened)) return Received(std::move(*bad));
    const std::string_view inner = std::get<OpenedShell>(opened).body();
    // An empty inner body is a success without a model. This comes before the table lookup, so a
    // command with no response message can still be acknowledged.
    if (inner.empty()) return Received(std::move(reply));
    const std::string* name = _pbAdapter.findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
    if (!name) return eng::fail("command " + cmdText(cmd) + " has no message in the response table");
    // `inner` may point into `opened`, which therefore has to live until the parse below is done.
    std::shared_ptr<Message> model = _setup.schema->arenaMessage(*name);
    if (!model) return eng::fail("the schema has no " + *name + " for command " + cmdText(cmd));
    // The schema has no required fields, and handlers read every field as possibly absent: the
    // walk that would look for missing ones is left out.
    if (!model->ParsePartialFromArray(inner.data(), static_cast<int>(inner.size())))
        return eng::fail("command " + cmdText(cmd) + ": the body does not parse as " + *name);
    reply.model = std::move(model);
    return Received(std::move(reply));
}

eng::ErrorOr<pb::MessagePtr> NetSerializer::getDataBySignedBody(const SignedBody& signedBody, int cmd) {
    // A different scheme from the envelope's: another key, followed directly by the body, with no
    // separators and no other fields.
    _md5.add(_setup.regKey).add(signedBody.body);
    if (!equalIgnoringCase(_md5.hex(), signedBody.sign))
        return eng::fail("command " + cmdText(cmd) + ": the signed body does not match its signature");
    const std::string* name = _pbAdapter.findPBNameByCmd(PBAdapter::Method::Rsp, cmd);
    if (!name) return eng::fail("command " + cmdText(cmd) + " has no message in the response table");
    // The name is the adapter's own string, as the address-keyed cache of `newMessage` requires. A
    // null result, for a type the schema lacks, is reported below with the same error as a failed
    // parse.
    auto model = newMessage(*name);
    if (!model || !model->ParseFromString(signedBody.body))
        return eng::fail("command " + cmdText(cmd) + ": the signed body does not parse as " + *name);
    return pb::MessagePtr(std::move(model));
}

}  // namespace rarov
