// The server link's far end for the table tests: every request the module sends is recorded as
// (command, body decoded from its signed box with the message schema), and the test answers each
// one when and how the case needs (a code, a reply message in text format, or the time-out).
#pragma once

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cache/ServerMessages.h"
#include "common/GameConstants.h"
#include "net/Net.h"
#include "net/NetSerializer.h"
#include "runtime/Runtime.h"

namespace rarov::test {

class FakeNet {
public:
    struct Sent {
        int cmd = 0;
        nlohmann::json body;
        std::function<void(const NetReply&)> reply;
        bool answered = false;
    };

    explicit FakeNet(Runtime& rt) : _rt(rt) {
        rt.gameNet->setOutbox([this](const Box& box, std::function<void(const NetReply&)> reply) {
            Sent s;
            s.cmd = static_cast<int>(box.cmd);
            s.body = decode(s.cmd, box);
            s.reply = std::move(reply);
            sent.push_back(std::move(s));
        });
    }
    ~FakeNet() {
        if (_rt.gameNet) _rt.gameNet->setOutbox(nullptr);
    }

    // The requests of one command, in order.
    std::vector<nlohmann::json> bodies(int cmd) const {
        std::vector<nlohmann::json> out;
        for (const auto& s : sent)
            if (s.cmd == cmd) out.push_back(s.body);
        return out;
    }
    std::size_t count(int cmd) const { return bodies(cmd).size(); }
    std::vector<int> commands() const {
        std::vector<int> out;
        for (const auto& s : sent) out.push_back(s.cmd);
        return out;
    }

    // Answers the last unanswered request of `cmd` with a code and, on success, a reply message.
    void answer(int cmd, int ret, const std::string& text = "") {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->cmd != cmd || it->answered) continue;
            it->answered = true;
            NetReply reply;
            reply.ret = ret;
            if (ret != GameConstants::NET_WORK_ERROR::TIMEOUT) reply.cmd = cmd;
            if (ret == 0) {
                if (const std::string* name =
                        _rt.gameNet->netSerializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Rsp, cmd)) {
                    auto msg = serverMessage(shortName(*name), text);
                    if (msg) reply.model = std::shared_ptr<const google::protobuf::Message>(std::move(msg));
                }
            }
            if (it->reply) it->reply(reply);
            return;
        }
        ADD_FAILURE() << "no request " << cmd << " waits for an answer";
    }

    std::vector<Sent> sent;

private:
    nlohmann::json decode(int cmd, const Box& box) {
        auto inner = _rt.gameNet->netSerializer->unpackSafeShell(box.body, cmd);
        if (!inner) {
            ADD_FAILURE() << "request " << cmd << " does not unpack: " << inner.error().reason;
            return nullptr;
        }
        const std::string* name = _rt.gameNet->netSerializer->pbAdapter().findPBNameByCmd(PBAdapter::Method::Req, cmd);
        if (!name) return inner->empty() ? nlohmann::json::object() : nlohmann::json("<no request message>");
        auto msg = newGameMessage(shippedSchema(), shortName(*name));
        if (!msg || !msg->ParseFromString(*inner)) {
            ADD_FAILURE() << "request " << cmd << " does not decode as " << *name;
            return nullptr;
        }
        std::string text;
        google::protobuf::util::JsonPrintOptions options;
        options.preserve_proto_field_names = true;
        options.always_print_primitive_fields = false;
        (void)google::protobuf::util::MessageToJsonString(*msg, &text, options);
        auto j = nlohmann::json::parse(text, nullptr, false);
        return normalise(j.is_discarded() ? nlohmann::json(nullptr) : j);
    }
    static std::string shortName(const std::string& full) {
        const auto dot = full.find_last_of('.');
        return dot == std::string::npos ? full : full.substr(dot + 1);
    }
    // 64-bit numbers come out of the JSON printer as text; they are numbers again here.
    static nlohmann::json normalise(nlohmann::json j) {
        if (j.is_object()) {
            for (auto& [k, v] : j.items()) v = normalise(v);
        } else if (j.is_array()) {
            for (auto& v : j) v = normalise(v);
        } else if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if (!s.empty() && s.find_first_not_of("-0123456789") == std::string::npos) return std::stoll(s);
        } else if (j.is_boolean()) {
            return j.get<bool>() ? 1 : 0;
        }
        return j;
    }

    Runtime& _rt;
};

}  // namespace rarov::test
