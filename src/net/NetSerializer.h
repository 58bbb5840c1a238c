// Boxes to and from the server: the signed SafeShell envelope around every message body, request
// records filled into messages, and received boxes read into NetReply values. What a box that is
// dropped means to the player (a toast for a bad signature) and where a push goes are the link's
// business (Net): this class only reads and writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "eng/ErrorOr.h"
#include "framework/Md5.h"
#include "net/Box.h"
#include "net/ETAdapter.h"
#include "net/NetReply.h"
#include "net/PBAdapter.h"

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
}  // namespace google::protobuf

namespace rarov {

class ProtoSchema;
class Runtime;

class NetSerializer {
public:
    static constexpr const char* TAG = "NetSerializer";
    // Flag of every box the module sends.
    static constexpr std::uint16_t kBoxFlag = 2;

    // What a member value of a request record fills (see packPB).
    enum class DataType { Value, Record, ValueList, RecordList };

    // Where the envelope's values come from. The keys are the host's, handed over at run time:
    // they are kept in memory only and never logged.
    struct Setup {
        const ProtoSchema* schema = nullptr;
        std::string signKey;
        std::string regKey;
        std::string version;
        std::string channel;
        std::function<std::int64_t()> uid;  // the logged-in player's uin; 0 when unset
        std::function<double()> random;     // uniform in [0, 1)
        std::function<double()> now;        // wall clock, seconds since the epoch
        std::function<double()> timeZone;   // local offset from UTC in hours
    };

    // The envelope's fields as values, for signing a record that is not a message.
    struct Envelope {
        std::int64_t sign_type = 1;
        std::int64_t encrypt_type = 0;
        std::int64_t uid = 0;
        std::int64_t random = 0;
        std::int64_t time = 0;
        double time_zone = 0;
        std::string version;
        std::string channel;
        std::string extra;
        std::string body;
    };

    // A body signed with the registration key.
    struct SignedBody {
        std::string body;
        std::string sign;
    };

    // An envelope signed with another key. The box is dropped like any unreadable one, but the
    // player is told of it, so it comes back as a value of its own.
    struct BadSignature {
        std::string got;
        std::string expected;
    };
    // What a readable box holds: its reply, or a signature that does not match.
    using Received = std::variant<NetReply, BadSignature>;

    // The runtime's schema, host keys, version, channel, clock and random source.
    static Setup setupFrom(Runtime& rt);

    explicit NetSerializer(Setup setup);
    explicit NetSerializer(Runtime& rt);
    ~NetSerializer();
    NetSerializer(const NetSerializer&) = delete;
    NetSerializer& operator=(const NetSerializer&) = delete;

    // The player store hands over the uin once it exists; until then envelopes carry 0.
    void setUidSource(std::function<std::int64_t()> uid);

    // A box with the command, flag 2 and the envelope around the command's request message filled
    // from `body`. A command without a request message goes out with an empty inner body.
    Box packBox(int cmd, const nlohmann::json& body = nlohmann::json::object());

    // Fills `msg` from a record: values set fields (numbers are coerced to the field's type),
    // records fill sub-messages, lists append to repeated fields. Members the message lacks, or
    // whose value does not fit the field, are logged and skipped; false when any was skipped.
    bool packPB(google::protobuf::Message& msg, const nlohmann::json& record) const;
    static DataType getDataType(const nlohmann::json& value);

    // The serialised envelope around an inner body.
    std::string packSafeShell(std::string_view innerBody, int cmd);

    // Lower-case hex MD5 of the signing key and fields 1 to 10, joined by "|".
    std::string createSign(const Envelope& envelope) const;
    std::string createSign(const google::protobuf::Message& shell) const;

    // The reply of a received box (a failure code as it is, without reading the body), or its bad
    // signature. An error, with the reason, for a box to drop: a return code of 0 with an empty
    // box body, an envelope that does not parse, or a body that has no response message or does
    // not parse. A dropped reply counts as no reply.
    eng::ErrorOr<Received> unpackBox(const Box& box);
    // The envelope's inner body; an error when it does not parse or its signature does not match.
    eng::ErrorOr<std::string> unpackSafeShell(std::string_view body, int cmd);

    // The response message of `cmd` in a body signed with the registration key; an error when the
    // signature does not match, the command has no response message or the body does not parse.
    eng::ErrorOr<pb::MessagePtr> getDataBySignedBody(const SignedBody& signedBody, int cmd);

    const PBAdapter& pbAdapter() const { return _pbAdapter; }
    const ETAdapter& etAdapter() const { return _etAdapter; }

    // Numbers in a signature: whole values without a point, others in at most 14 significant digits.
    static std::string formatNumber(double value);

    // "8064 (PERIOD_STAT)": a command as the log names it.
    static std::string cmdText(int cmd);
    // Whether a schema can carry the link: it has the envelope with every field signed or read,
    // none repeated, the text fields as text.
    static eng::ErrorOr<void> checkSchema(const ProtoSchema& schema);

private:
    struct ShellFields;
    // A parsed envelope whose signature matches, and its inner body: a view into the envelope,
    // which is held with it, or a copy when the envelope cannot lend it.
    struct OpenedShell {
        std::shared_ptr<const google::protobuf::Message> shell;
        std::string copy;
        std::string_view view;
        std::string_view body() const { return shell ? view : std::string_view(copy); }
    };
    // A parsed envelope, or the signature that does not match.
    using Opened = std::variant<OpenedShell, BadSignature>;

    void resolveSchema();
    std::unique_ptr<google::protobuf::Message> newMessage(const std::string& fullName);
    eng::ErrorOr<Opened> openShell(std::string_view body, int cmd);
    bool fillField(google::protobuf::Message& msg, const google::protobuf::FieldDescriptor* f,
                   const nlohmann::json& value, bool add) const;

    Setup _setup;
    PBAdapter _pbAdapter;
    ETAdapter _etAdapter;
    // Mutable: signing reads nothing but the key and the fields.
    mutable Md5 _md5;
    // The signed fields between the key and the body, joined; kept for its capacity.
    mutable std::string _signFields;
    std::unique_ptr<ShellFields> _shell;
    std::uint64_t _generation = 0;
    std::unordered_map<const std::string*, const google::protobuf::Message*> _prototypes;
};

}  // namespace rarov
