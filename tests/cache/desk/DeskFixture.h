// A desk model on a fresh runtime whose log is captured, with the player stores played by plain
// members, and the pushes written in protobuf text format against the shipped schema.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/ServerMessages.h"
#include "cache/desk/Desk.h"
#include "eng/Director.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

namespace rarov::test {

// One entry of a push's `users`.
inline std::string user(std::int64_t uin, int seat, int status, std::int64_t chips, const std::string& more = "") {
    return "users { uin: " + std::to_string(uin) + " seatid: " + std::to_string(seat) +
           " status: " + std::to_string(status) + " chips: " + std::to_string(chips) + " " + more + " } ";
}

// The fingerprint a server writes for its check text.
inline std::string fingerprintOf(const std::string& text) { return cache::Desk::md5Hex(text) + "#" + text; }

class DeskFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t ME = 1001;

    void SetUp() override {
        resetEngine(dir);
        rt = std::make_unique<Runtime>(makeHost().services());
        // Every level, whatever the build writes by default: tests read the desk's debug lines too.
        rt->zt.log.setLogLvl(Log::DEBUG);
        rt->zt.log.setSink([this](const std::string& block) { printed.push_back(block); });
        desk = cache::Desk::create(context());
    }
    void TearDown() override {
        desk.reset();
        rt.reset();
        eng::Director::getInstance()->reset();
    }

    cache::DeskContext context() {
        cache::DeskContext c;
        c.myUin = [this] { return myUin; };
        c.setMyGold = [this](std::int64_t v) { gold = v; };
        c.setMyDiamondAmount = [this](std::int64_t v) { diamonds = v; };
        c.setDefaultCustomAddBetValueList = [this](int count) { defaultsFilled.push_back(count); };
        c.getCustomAddBetList = [](int count) { return std::vector<std::string>(count, "0.5"); };
        c.getRealCustomAddBetList = [](int count) { return std::vector<std::string>(count, "real"); };
        return c;
    }

    static std::unique_ptr<google::protobuf::Message> push(const std::string& name, const std::string& text) {
        return serverMessage(name, text);
    }

    // The model's check text for a push, or "<none>" when it cannot be built.
    std::string checkText(int cmd, std::optional<std::int64_t> leaveOut = std::nullopt) const {
        auto content = desk->getMD5CheckContent(cmd, leaveOut);
        if (!content) return "<none>";
        auto text = cache::Desk::getMD5CheckString(*content);
        return text ? *text : "<none>";
    }

    bool logged(const std::string& text) const {
        for (const auto& block : printed)
            if (block.find(text) != std::string::npos) return true;
        return false;
    }

    TempDir dir;
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> printed;
    std::optional<std::int64_t> myUin = ME;
    std::optional<std::int64_t> gold = 50;
    std::optional<std::int64_t> diamonds = 5;
    std::vector<int> defaultsFilled;
    std::shared_ptr<cache::Desk> desk;
};

}  // namespace rarov::test
