// The fields that the insurance, sit-and-go and tournament tables read from the server's messages:
// each command's message, found through the command table as the link finds it, parsed from text
// format and read back by name. A field the schema lacks or gives another name fails the parse; a
// field read as absent shows that presence is kept.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/ServerMessages.h"
#include "common/CMD.h"
#include "net/PBAdapter.h"
#include "net/Pb.h"

namespace rarov::test {
namespace {

using Method = PBAdapter::Method;

// An integer by path: "name", "name[i]" for an element of a repeated field, joined by "." into
// sub-messages ("users[1].cards[0]").
std::optional<std::int64_t> intAt(const pb::Message& msg, std::string_view path) {
    const std::size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    std::optional<int> index;
    if (const std::size_t open = head.find('['); open != std::string_view::npos) {
        int i = 0;
        std::from_chars(head.data() + open + 1, head.data() + head.size() - 1, i);
        index = i;
        head = head.substr(0, open);
    }
    if (dot == std::string_view::npos) return index ? pb::getIntAt(msg, head, *index) : pb::getInt(msg, head);
    const pb::Message* sub = index ? pb::getMessageAt(msg, head, *index) : pb::getMessage(msg, head);
    return sub ? intAt(*sub, path.substr(dot + 1)) : std::nullopt;
}

struct Read {
    const char* path;
    std::optional<std::int64_t> value;  // none: the field reads as absent
};

struct MessageCase {
    const char* name;
    Method method;
    int cmd;
    const char* text;
    std::vector<Read> reads;
    std::vector<std::pair<const char*, int>> counts{};  // repeated fields and their sizes
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageFieldsTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageFieldsTest, TheCommandsMessageCarriesTheFieldsByName) {
    const MessageCase& c = GetParam();
    const PBAdapter adapter;
    const std::string* name = adapter.findPBNameByCmd(c.method, c.cmd);
    ASSERT_TRUE(name) << "command " << c.cmd << " names no message";
    auto msg = shippedSchema().newMessage(*name);
    ASSERT_TRUE(msg) << *name << " is not in the schema";
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.text, msg.get())) << *name << ": " << c.text;
    for (const Read& r : c.reads) EXPECT_EQ(intAt(*msg, r.path), r.value) << *name << "." << r.path;
    for (const auto& [field, n] : c.counts) EXPECT_EQ(pb::size(*msg, field), n) << *name << "." << field;
}

constexpr std::int64_t kLongOpenId = 9007199254740993LL;  // one past what a double holds exactly

INSTANTIATE_TEST_SUITE_P(
    Schema, MessageFieldsTest,
    ::testing::Values(
        // All-in insurance notices.
        MessageCase{"LeadOfferToTheOthers",
                    Method::Rsp,
                    CMD::CMD_LING_XIAN_INSURANCE,
                    "delay_time: 12 users { uin: 1002 seatid: 3 cards: 14 cards: 27 } users { uin: 1003 seatid: 0 }",
                    {{"delay_time", 12},
                     {"users[0].uin", 1002},
                     {"users[0].seatid", 3},
                     {"users[0].cards[1]", 27},
                     {"users[1].seatid", 0}},
                    {{"users", 2}}},
        MessageCase{"ChoiceDealNow", Method::Rsp, CMD::CMD_USER_INSURANCE_TYPE_NOTIFY, "type: 0", {{"type", 0}}},
        MessageCase{"DelayGranted",
                    Method::Rsp,
                    CMD::CMD_USER_INSURANCE_DELAY_NOTIFY,
                    "left_time: 15 left_count: 2",
                    {{"left_time", 15}, {"left_count", 2}}},
        MessageCase{"DelayWithoutTime",
                    Method::Rsp,
                    CMD::CMD_USER_INSURANCE_DELAY_NOTIFY,
                    "left_count: 0",
                    {{"left_time", std::nullopt}, {"left_count", 0}}},
        MessageCase{"ProposalRefused",
                    Method::Rsp,
                    CMD::CMD_USER_AGREED_DIVIDE_NOTIFY,
                    "type: 2 is_agree: 0 left_time: 9",
                    {{"type", 2}, {"is_agree", 0}, {"left_time", 9}}},
        MessageCase{
            "TimerResumed", Method::Rsp, CMD::CMD_ASYNC_BUYINSURANCE_TIME_NOTIFY, "left_time: 0", {{"left_time", 0}}},
        // Sit-and-go and tournament.
        MessageCase{"ContestCancelled", Method::Rsp, CMD::CMD_SNG_CONTEST_OVER_NOTIFY, "reason: 2", {{"reason", 2}}},
        MessageCase{"ExitWhenTheContestIsOver", Method::Rsp, CMD::EXIT, "is_contest_over: 1", {{"is_contest_over", 1}}},
        MessageCase{"TournamentExitGoingOn",
                    Method::Rsp,
                    CMD::CMD_MTT_EXIT_DESK_REQ,
                    "is_contest_over: 0",
                    {{"is_contest_over", 0}}},
        MessageCase{"RebuyOnTheTableNow",
                    Method::Rsp,
                    CMD::CMD_MTT_REBUY_REQ,
                    "remain_rebuy_times: 0 exchanged: 1",
                    {{"remain_rebuy_times", 0}, {"exchanged", 1}}},
        MessageCase{"AddonWithTheNextHand",
                    Method::Rsp,
                    CMD::CMD_MTT_ADDON_REQ,
                    "remain_addon_times: 1 exchanged: 2",
                    {{"remain_addon_times", 1}, {"exchanged", 2}}},
        // The watched player's open id is one integer on both enter requests.
        MessageCase{"EnterToWatch",
                    Method::Req,
                    CMD::INPUT,
                    "just_view: true view_openid: 9007199254740993",
                    {{"view_openid", kLongOpenId}}},
        MessageCase{"TournamentEnterToWatch",
                    Method::Req,
                    CMD::CMD_MTT_ENTER_DESK_REQ,
                    "event_id: 241 desk_id: 7 view_openid: 9007199254740993",
                    {{"event_id", 241}, {"desk_id", 7}, {"view_openid", kLongOpenId}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test
