// Pushes whose lists are far longer than a table: a crowd of players on an entry or a desk reply,
// a board or runs beyond what a hand deals. Each is run synchronously on the manual clock; the
// table must come out of it with its caps held and go on with the next ordinary push.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "game/HandFixture.h"
#include "net/NetReply.h"
#include "net/Pb.h"

namespace rarov::test {
namespace {

constexpr int kCrowd = 100'000;
constexpr std::int64_t kFirstStranger = 5'000'000;

class TableSizesTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        rt->zt.log.setSink([this](const std::string& line) { lines.push_back(line); });
    }
    // A push made from text, then grown by `grow`, dispatched as the server link does.
    void pushGrown(int event, int cmd, const std::string& shortName, const std::string& text,
                   const std::function<void(google::protobuf::Message&)>& grow) {
        auto msg = serverMessage(shortName, text);
        ASSERT_TRUE(msg);
        grow(*msg);
        NetReply reply;
        reply.cmd = cmd;
        reply.model = std::shared_ptr<const google::protobuf::Message>(std::move(msg));
        rt->zt.event.dispatchEvent(event, reply);
    }
    // `n` more players after the listed ones, each with a uin and a seat of its own kind.
    static void addStrangers(google::protobuf::Message& msg, int n) {
        for (int i = 0; i < n; ++i) {
            auto* u = pb::addMessage(msg, "users");
            pb::setInt(*u, "uin", kFirstStranger + i);
            pb::setInt(*u, "seatid", i % 9);
            pb::setInt(*u, "status", 1030);
            pb::setInt(*u, "chips", 1000);
            pb::setString(*u, "nick", "stranger");
        }
    }
    int linesWith(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<std::int64_t> seatedUins() const {
        std::vector<std::int64_t> out;
        for (const auto& p : players) out.push_back(p.uin);
        return out;
    }
    // The table plays on: a hand starts and a bet lands in front of its seat.
    void expectAHandPlays() {
        startPush();
        advance(6);
        betPush(1003, 100, 800, 1004);
        advance(1);
        EXPECT_EQ(stackOf(1003), 100) << dump();
    }

    std::vector<std::string> lines;
};

TEST_F(TableSizesTest, AHundredThousandPlayersAreCutAtTheTablesSeats) {
    struct Case {
        const char* name;
        int event;
        int cmd;
        std::int64_t op;
        // A desk reply comes to a table the query rebuilt.
        bool rebuilt;
    };
    const Case cases[] = {
        {"another player's entry", ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, 1005, false},
        {"the desk reply", ET::COMMON_QUERY_DESK_EVT, CMD::QUERY_DESK_ON_SHOW, kRigUin, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        if (c.rebuilt) manager().reloadGameView();
        pushGrown(c.event, c.cmd, "EvtDeskUserEnter",
                  "roomid: 7 deskid: 4521 status: 0 next_uin: -1 seat_limit: 6 op_uin: " + std::to_string(c.op) + " " +
                      handUsersText(players) + " conf { normal_room_conf { small_blind: 50 big_blind: 100 } }",
                  [](google::protobuf::Message& m) { addStrangers(m, kCrowd); });
        advance(0.5);
        EXPECT_EQ(desk()->_currentList, seatedUins()) << "the six players the six seats hold, in the server's order";
        EXPECT_LE(desk()->_user.size(), players.size()) << "no record of a player beyond the seats";
        EXPECT_EQ(linesWith("players beyond the table's 6 seats"), 1);
        ASSERT_TRUE(controller()->desk_init_success);
        for (const auto& p : players) {
            if (p.uin != kRigUin) {
                EXPECT_EQ(nameAt(seatOf(p.uin)), p.nick) << dump();
            }
        }
    }
    expectAHandPlays();
}

TEST_F(TableSizesTest, ABoardOrRunsBeyondAHandAreRefusedAndTheDeskAskedFor) {
    struct Case {
        const char* name;
        int event;
        int cmd;
        const char* shortName;
        std::string text;
        std::function<void(google::protobuf::Message&)> grow;
    };
    auto moreCards = [](int n) {
        return [n](google::protobuf::Message& m) {
            for (int i = 0; i < n; ++i) pb::addInt(m, "share_cards", 2 + i % 52);
        };
    };
    auto runs = [](int n) {
        return [n](google::protobuf::Message& m) {
            for (int i = 0; i < n; ++i) {
                auto* run = pb::addMessage(m, "multi_share_cards");
                pb::addInt(*run, "share_card", 40 + i);
                pb::addInt(*run, "winners", 1003);
            }
        };
    };
    const Case cases[] = {
        {"a board of six cards", ET::NET_OPEN_SHARE_CARDS_EVT, CMD::OPEN_SHARE_CARDS_EVT, "EvtOpenShareCards",
         "next_uin: 1001", moreCards(6)},
        {"a board of 100,000 cards", ET::NET_OPEN_SHARE_CARDS_EVT, CMD::OPEN_SHARE_CARDS_EVT, "EvtOpenShareCards",
         "next_uin: 1001", moreCards(kCrowd)},
        {"a result of four runs", ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver", "winners: 1003", runs(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPush();
        advance(6);
        boardPush({30, 31, 32}, 1003);
        advance(4);
        ASSERT_EQ(board().getCards().size(), 3u);
        lines.clear();
        reloads = 0;
        pushGrown(c.event, c.cmd, c.shortName, c.text, c.grow);
        advance(2);
        EXPECT_EQ(desk()->getShareCards(), (cache::Cards{30, 31, 32})) << "the model is as it was";
        EXPECT_TRUE(desk()->getMultiCards().empty());
        EXPECT_FALSE(desk()->getIsGameOverSettling()) << "the result never reached the model";
        EXPECT_EQ(board().getCards().size(), 3u) << "nor the view";
        EXPECT_EQ(reloads, 1) << "the desk is asked for once";
        EXPECT_EQ(linesWith("is refused"), 1);
    }
    // The next ordinary board push is taken.
    boardPush({30, 31, 32, 33}, 1003);
    advance(4);
    EXPECT_EQ(desk()->getShareCards(), (cache::Cards{30, 31, 32, 33}));
    EXPECT_EQ(board().getCards().size(), 4u);
    EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace rarov::test
