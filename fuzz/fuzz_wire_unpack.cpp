// Bytes from the server: the deframer and the box unpacker. The first byte picks the road:
//   even: the rest is the TCP stream, cut into reads at the second byte's stride, and every whole
//         box is unpacked as a reply and as a push;
//   odd:  the rest is an inner body that arrives correctly signed under a command from the
//         table, so the message parsers behind the signature are reached too.
// Whatever comes in, a reply is either dropped or well formed, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "common/CMD.h"
#include "common/ET.h"
#include "framework/event/GameEvent.h"
#include "net/Box.h"
#include "net/ETAdapter.h"
#include "net/NetSerializer.h"
#include "net/PBAdapter.h"
#include "net/Pb.h"
#include "net/ProtoSchema.h"

#ifndef RAROV_FUZZ_RES_DIR
#define RAROV_FUZZ_RES_DIR "res"
#endif

namespace {

using namespace rarov;

struct Wire {
    Wire() {
        if (auto imported = schema.import(RAROV_FUZZ_RES_DIR, "rarov_net.proto"); !imported) {
            std::fprintf(stderr, "%s\n", imported.error().reason.c_str());
            __builtin_trap();
        }
        NetSerializer::Setup s;
        s.schema = &schema;
        s.signKey = "fuzz-key";
        s.regKey = "fuzz-reg";
        s.version = "1.0.0";
        s.channel = "fuzz";
        serializer = std::make_unique<NetSerializer>(s);
        // Every push event reads its whole argument, as a handler might.
        for (const auto& row : ETAdapter::rows()) {
            events.addEvent(row.event, [](const std::any& a) -> std::any {
                if (const auto* r = std::any_cast<NetReply>(&a)) {
                    if (r->ret != 0 || !r->cmd) __builtin_trap();
                    if (r->model) (void)pb::shortText(*r->model);
                } else if (const auto* b = std::any_cast<BroadcastArgs>(&a)) {
                    (void)b->model.nick.value_or("").size();
                } else {
                    __builtin_trap();
                }
                return {};
            });
        }
        for (auto rows : {PBAdapter::rarovRows(), PBAdapter::omahaRows()}) {
            for (const auto& row : rows) cmds.push_back(row.cmd);
        }
    }
    ProtoSchema schema;
    GameEvent events;
    std::unique_ptr<NetSerializer> serializer;
    std::vector<int> cmds;
};

Wire& wire() {
    static Wire w;
    return w;
}

// A readable box gives its reply or a bad signature; a reply is well formed. Returns the reply.
std::optional<NetReply> check(const Box& box, const eng::ErrorOr<NetSerializer::Received>& received) {
    if (!received) {
        if (received.error().reason.empty()) __builtin_trap();
        return std::nullopt;
    }
    const auto* reply = std::get_if<NetReply>(&*received);
    if (!reply) return std::nullopt;
    if (reply->cmd != static_cast<int>(box.cmd) || reply->ret != box.ret) __builtin_trap();
    if (reply->ret != 0 && reply->model) __builtin_trap();
    if (reply->model) (void)pb::shortText(*reply->model);
    return *reply;
}

// As the link does with a box that answers no request.
void push(const Box& box, const std::optional<NetReply>& reply) {
    if (!reply || box.ret != 0) return;
    NetReply copy = *reply;
    (void)wire().serializer->etAdapter().dispatchPush(wire().events, static_cast<int>(box.cmd), std::move(copy));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The module logs every dropped box and the runtime every text field that is not UTF-8;
    // the fuzzer reports on stderr.
    google::protobuf::SetLogHandler(nullptr);
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    wire();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Wire& w = wire();
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const size_t restSize = size - 2;

    if ((data[0] & 1) == 0) {
        BoxDeframer deframer;
        const size_t stride = data[1] == 0 ? restSize : data[1];
        std::vector<Box> boxes;
        for (size_t pos = 0; pos < restSize; pos += stride) {
            const size_t n = std::min(stride, restSize - pos);
            if (deframer.feed(rest + pos, n, boxes) != BoxDeframer::Status::Ok) break;
        }
        for (const Box& box : boxes) {
            if (box.body.size() > kMaxBoxBytes) __builtin_trap();
            push(box, check(box, w.serializer->unpackBox(box)));
        }
        return 0;
    }

    Box box;
    box.cmd = static_cast<std::uint32_t>(w.cmds[data[1] % w.cmds.size()]);
    box.body = w.serializer->packSafeShell(std::string_view(rest, restSize), static_cast<int>(box.cmd));
    auto received = w.serializer->unpackBox(box);
    auto reply = check(box, received);
    // A correctly signed envelope is read, and dropped only for a body its message cannot take.
    if (received && !reply) __builtin_trap();
    if (!reply && restSize == 0) __builtin_trap();
    push(box, reply);
    (void)w.serializer->getDataBySignedBody(
        {std::string(rest, restSize), std::string(rest, std::min<size_t>(restSize, 32))}, static_cast<int>(box.cmd));
    return 0;
}
