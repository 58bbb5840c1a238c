/*
 * Feeds the stores for friends, other players' profiles, room permissions and tournament notices
 * with server messages written in protobuf text format, then checks what they keep. A new reply
 * replaces what was held instead of being merged into it, so a field the reply lacks becomes
 * absent. Null messages are part of the contract: the friend and member lists are emptied by one,
 * while the stores keyed by player ignore it. The friend store also announces a list update on an
 * event bus, which a test can listen to.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cache/Admin.h"
#include "cache/FriendInfo.h"
#include "cache/MttFlag.h"
#include "cache/OtherUserInfo.h"
#include "cache/ServerMessages.h"
#include "common/ET.h"
#include "framework/event/GameEvent.h"

using namespace rarov;
using test::serverMessage;

namespace {

// ---- remark names and friend lists -------------------------------------------------------------

class FriendInfoTest : public ::testing::Test {
protected:
    // Declared before info, which is built from it, so the bus is also destroyed after its user.
    GameEvent bus;
    cache::FriendInfo info{bus};
};

TEST_F(FriendInfoTest, RemarkLookupsAndEditsIgnoreWhatIsMissing) {
    info.updateRemarkMap(std::string("o1"), std::string("Uncle"));
    // An update needs both the openid and the name; with either one missing the map stays as it
    // was.
    info.updateRemarkMap(std::nullopt, std::string("nobody"));
    info.updateRemarkMap(std::string("o2"), std::nullopt);
    // Comparing the whole map shows that the two incomplete updates left no entry behind, not even
    // one under an empty openid.
    EXPECT_EQ(info.remarkMap, (std::map<std::string, std::string>{{"o1", "Uncle"}}));
    EXPECT_EQ(info.getRemarkByOpenid(std::string("o1")), "Uncle");
    EXPECT_EQ(info.getRemarkByOpenid(std::string("o9")), "");
    EXPECT_EQ(info.getRemarkByOpenid(std::nullopt), "");
    info.updateRemarkMap(std::string("o1"), std::string(""));
    EXPECT_EQ(info.getRemarkByOpenid(std::string("o1")), "") << "an empty name is a name";
    // The lookup gives an empty text both for an unknown openid and for an empty name, so only the
    // entry itself tells the two apart.
    EXPECT_EQ(info.remarkMap.count("o1"), 1u);
}

TEST_F(FriendInfoTest, TheOwnEnterNoticeReplacesTheRemarkMap) {
    using Map = std::map<std::string, std::string>;
    // The expected map is the whole content afterwards, since the notice replaces the map and does
    // not add to it.
    struct Case {
        const char* name;
        const char* notice;  // text format of the enter notice
        Map expected;
    };
    // The remark map is a JSON text inside a protobuf text field, hence the escaped quotes: the
    // message parser removes the backslashes, and the JSON reader then sees
    // {"o1":"Uncle","o2":"Boss"}. Whatever cannot be read as an object gives an empty map, while a
    // single value of the wrong type costs that entry alone.
    const Case cases[] = {
        {"a JSON object", R"(remark_map: "{\"o1\":\"Uncle\",\"o2\":\"Boss\"}")", {{"o1", "Uncle"}, {"o2", "Boss"}}},
        {"an empty object", R"(remark_map: "{}")", {}},
        {"no remark map", "op_uin: 1", {}},
        {"not JSON", R"(remark_map: "{o1: Uncle")", {}},
        {"JSON but not an object", R"(remark_map: "[\"o1\"]")", {}},
        {"names that are not texts are left out",
         R"(remark_map: "{\"o1\":\"Uncle\",\"o2\":7,\"o3\":null}")",
         {{"o1", "Uncle"}}},
        {"an empty text", R"(remark_map: "")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, so that a notice which was ignored would leave "old" behind and
        // fail the comparison.
        info.remarkMap = {{"old", "kept?"}};
        auto notice = serverMessage("EvtDeskUserEnter", c.notice);
        // A notice that could not be built must stop the test here, since a null notice also
        // empties the map and would look like a pass.
        ASSERT_TRUE(notice);
        info.createRemarkMap(notice.get());
        EXPECT_EQ(info.remarkMap, c.expected);
        EXPECT_EQ(info.getRemarkByOpenid(std::string("old")), "") << "every lookup of the old map now misses";
    }
    info.remarkMap = {{"old", "x"}};
    // A null notice counts as one without names, so the map is emptied and not kept.
    info.createRemarkMap(nullptr);
    EXPECT_TRUE(info.remarkMap.empty());
}

TEST(RemarkMapReader, GivesTheNamesOrTheReason) {
    // The text has to parse first and then be an object. The quoted "o1" is valid JSON, so it is
    // refused for the second reason, whereas an empty text already fails the first.
    const std::pair<const char*, const char*> refused[] = {{"{o1: Uncle", "not JSON"},
                                                           {"", "not JSON"},
                                                           {"[\"o1\"]", "not a JSON object"},
                                                           {"\"o1\"", "not a JSON object"}};
    for (const auto& [text, reason] : refused) {
        auto names = cache::FriendInfo::readRemarkMap(text);
        ASSERT_FALSE(names) << text;
        EXPECT_EQ(names.error().reason, reason) << text;
    }
    // A value that is not a text does not refuse the whole map: o2 is dropped and the read still
    // succeeds.
    auto names = cache::FriendInfo::readRemarkMap(R"({"o1":"Uncle","o2":7})");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::map<std::string, std::string>{{"o1", "Uncle"}}));
}

// One reply fills friends, messages and requests together, each with its rows and their number.
// The checks cover a slot with several rows, one with a single row and one the reply does not
// mention.
TEST_F(FriendInfoTest, FriendListFillsTheThreeSlotsWithCountsAndAnnouncesIt) {
    std::vector<int> announced;
    // Collects the argument of each announcement, so that both the number of announcements and
    // their content can be checked.
    bus.on<ET::REFRESH_FRIEND_LISTVIEW>([&](const cache::RefreshFriendListArgs& a) { announced.push_back(a.chooice); });
    // The message lives only until the end of this statement, so everything checked below must
    // have been copied into the store.
    info.updateFriendList(serverMessage("FriendListRsp", R"(
        friends { nick: "a" uin: 1 gold: 5000000000 online_info { status: 2 desk_id: 77 ip: "10.0.0.1" port: 8000 } }
        friends { nick: "b" uin: 2 send_gift_flag: 1 }
        messages { uin: 3 gift_id: 4 online_info { room_id: 9 } }
    )")
                              .get());
    ASSERT_EQ(info.friends.number, 2);
    ASSERT_EQ(info.friends.list.size(), 2u);
    // The amount does not fit in 32 bits, so a narrower field on the way would change it.
    EXPECT_EQ(info.friends.list[0].gold, 5000000000);
    ASSERT_TRUE(info.friends.list[0].online_info);
    EXPECT_EQ(info.friends.list[0].online_info->desk_id, 77);
    EXPECT_EQ(info.friends.list[0].online_info->port, 8000);
    // A friend sent without online_info has none, instead of one filled with zeros.
    EXPECT_FALSE(info.friends.list[1].online_info);
    EXPECT_EQ(info.friends.list[1].send_gift_flag, 1);
    EXPECT_EQ(info.messages.number, 1);
    EXPECT_EQ(info.messages.list[0].online_info->room_id, 9);
    EXPECT_EQ(info.requests.number, 0);
    EXPECT_TRUE(info.requests.list.empty());
    // Three slots were filled but a single announcement went out, with the value 1.
    EXPECT_EQ(announced, (std::vector<int>{1}));

    info.updateFriendList(nullptr);
    EXPECT_EQ(info.friends.number, 0);
    EXPECT_TRUE(info.friends.list.empty());
    EXPECT_EQ(info.messages.number, 0);
    EXPECT_EQ(announced.size(), 2u) << "an empty update is announced too";
}

TEST_F(FriendInfoTest, OnlineFriendsAreReplacedAndEmptiedWithoutAReply) {
    info.updateOnLineFriendList(serverMessage("OnlineFriendListRsp", R"(
        friends { uin: 1 nick: "a" desk_id: 5 openid: "o1" } friends { uin: 2 })")
                                    .get());
    // The second friend has just a uin, which is enough for a row.
    ASSERT_EQ(info.onlineFriends.size(), 2u);
    EXPECT_EQ(info.onlineFriends[0].openid, "o1");
    EXPECT_EQ(info.onlineFriends[0].desk_id, 5);
    // Without a reply the old list is dropped, so friends seen earlier are not shown as still
    // online.
    info.updateOnLineFriendList(nullptr);
    EXPECT_TRUE(info.onlineFriends.empty());
}

TEST(FriendLists, OnlineListsAreTheSameOnlyWhenEveryFriendIsFoundUnchanged) {
    using Item = cache::OnlineFriendItem;
    // Builds a friend whose nick follows from the uin, so two items with the same uin and gold are
    // equal in all their fields.
    auto item = [](std::int64_t uin, std::int64_t gold) {
        Item i;
        i.uin = uin;
        i.gold = gold;
        i.nick = "n" + std::to_string(uin);
        return i;
    };
    struct Case {
        const char* name;
        std::vector<Item> a, b;
        bool same;
    };
    // Order does not matter, but two empty lists count as different, so a caller cannot take "not
    // the same" to mean that something changed. In the last case both lists have two friends, so
    // the lengths agree and it is the search for uin 2 that fails.
    const Case cases[] = {
        {"both empty", {}, {}, false},
        {"first empty", {}, {item(1, 1)}, false},
        {"second empty", {item(1, 1)}, {}, false},
        {"different lengths", {item(1, 1)}, {item(1, 1), item(2, 2)}, false},
        {"equal", {item(1, 1), item(2, 2)}, {item(1, 1), item(2, 2)}, true},
        {"other order", {item(1, 1), item(2, 2)}, {item(2, 2), item(1, 1)}, true},
        {"one field differs", {item(1, 1), item(2, 2)}, {item(1, 1), item(2, 3)}, false},
        {"a friend missing", {item(1, 1), item(2, 2)}, {item(1, 1), item(3, 2)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache::FriendInfo::isOnLineFriendListSame(c.a, c.b), c.same);
    }
    // The same comparison for single items: a difference in one field is enough, and a null on
    // either side gives false, even when both are null.
    Item a = item(1, 1), b = item(1, 1);
    EXPECT_TRUE(cache::FriendInfo::isItemSame(&a, &b));
    b.portrait = "p";
    EXPECT_FALSE(cache::FriendInfo::isItemSame(&a, &b));
    EXPECT_FALSE(cache::FriendInfo::isItemSame(&a, nullptr));
    EXPECT_FALSE(cache::FriendInfo::isItemSame(nullptr, nullptr));
}

// ---- other players' profiles -------------------------------------------------------------------

TEST(OtherUserInfoStore, OneRecordPerUinKeepsItsFirstPositionAndIsReplacedWhole) {
    cache::OtherUserInfo store;
    store.insertInfo(10, serverMessage("OtherUserInfoRsp", R"(nick: "ten" gold: 5 voice_url: "v")").get(), "o10");
    store.insertInfo(20, serverMessage("OtherUserInfoRsp", R"(nick: "twenty")").get(), "o20");
    // The same uin again, with fewer fields and no openid, to show that nothing of the first
    // record survives except its position.
    store.insertInfo(10, serverMessage("OtherUserInfoRsp", R"(nick: "ten again")").get());

    ASSERT_EQ(store.userinfo_list.size(), 2u);
    // The pair holds whether the uin is known and its index in the list. Player 10 stays at 0
    // after being replaced, so indexes already handed out for the others remain right.
    EXPECT_EQ(store.isExist(10), std::make_pair(true, 0));
    EXPECT_EQ(store.isExist(20), std::make_pair(true, 1));
    const cache::OtherProfile* ten = store.getInfo(10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->nick, "ten again");
    EXPECT_FALSE(ten->gold) << "no merge with the old record";
    EXPECT_FALSE(ten->voice_url);
    EXPECT_FALSE(ten->openid) << "a replacement without an openid loses the old one";
    EXPECT_EQ(ten->uin, 10);
    EXPECT_EQ(store.getInfo(20)->openid, "o20");

    // An unknown uin gives the index -1 and a null profile, so callers must check before using
    // either.
    EXPECT_EQ(store.isExist(30), std::make_pair(false, -1));
    EXPECT_EQ(store.getInfo(30), nullptr);
    // The openid alone does not create a record.
    store.insertInfo(30, nullptr, "o30");
    EXPECT_EQ(store.userinfo_list.size(), 2u) << "no reply, no record";
}

TEST(OtherUserInfoStore, AProfileKeepsOnlyItsListedFieldsWithListsInOrder) {
    cache::OtherUserInfo store;
    store.insertInfo(7,
                     serverMessage("OtherUserInfoRsp", R"(
        nick: "n" gold: 6000000000 sex: 1 portrait: "p" voice_url: "u?voice_time=3" ruchi_ratio: 0.4
        ruchi_win_ratio: 0.3 tanpai_ratio: 0.2 card_amount: 8 play_times: 9 ruju_prob: 0.1 tanpai_prob: 0.6
        win_prob: 0.7 view_times: 10 play_over_times: 11 user_play_times: 12
        max_history_cards: [51, 47, 43]
        expressions { id: 3 price: 100 } expressions { id: 1 price: 20 } expressions { id: 10 }
        can_remark: 1 remark: "secret" show_stat: 1 diamond_amount: 5
    )")
                         .get(),
                     "o7");
    const cache::OtherProfile& p = *store.getInfo(7);
    EXPECT_EQ(p.gold, 6000000000);
    EXPECT_EQ(p.voice_url, "u?voice_time=3");
    // The ratios are optional, and the floating-point comparison needs the plain number, hence the
    // dereference.
    EXPECT_DOUBLE_EQ(*p.ruchi_ratio, 0.4);
    EXPECT_DOUBLE_EQ(*p.ruchi_win_ratio, 0.3);
    EXPECT_DOUBLE_EQ(*p.tanpai_ratio, 0.2);
    EXPECT_DOUBLE_EQ(*p.win_prob, 0.7);
    EXPECT_EQ(p.card_amount, 8);
    EXPECT_EQ(p.user_play_times, 12);
    EXPECT_EQ(p.play_over_times, 11);
    EXPECT_EQ(p.max_history_cards, (std::vector<int>{51, 47, 43}));
    // The expressions keep the order of the reply, 3, 1, 10, and are not sorted by id.
    ASSERT_EQ(p.expressions.size(), 3u);
    EXPECT_EQ(p.expressions[0].id, 3);
    EXPECT_EQ(p.expressions[0].price, 100);
    EXPECT_EQ(p.expressions[1].id, 1);
    // Expression 10 came without a price and stays without one, so a missing price can be told
    // from a price of 0.
    EXPECT_FALSE(p.expressions[2].price);
    EXPECT_EQ(p.openid, "o7");

    // The list handed out is a copy: changing it leaves the store alone.
    auto all = store.getAllInfo();
    all[0].nick = "changed";
    all[0].expressions.clear();
    EXPECT_EQ(store.getInfo(7)->nick, "n");
    EXPECT_EQ(store.getInfo(7)->expressions.size(), 3u);
}

TEST(OtherUserInfoStore, ThePendingRemarkEditComesBackAsGiven) {
    cache::OtherUserInfo store;
    // All four parts are optional and are held together as one pending edit.
    store.updateRemarkAndDesc(std::string("Bob"), std::string("from work"), std::string("o5"), 5);
    const auto& r = store.getRemarkAndDesc();
    EXPECT_EQ(r.remarkName, "Bob");
    EXPECT_EQ(r.remarkDesc, "from work");
    EXPECT_EQ(r.friendId, "o5");
    EXPECT_EQ(r.remarkUin, 5);
    // Empty parts overwrite the earlier ones, which is how a pending edit is cleared.
    store.updateRemarkAndDesc(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(store.getRemarkAndDesc().remarkName);
}

// ---- room permissions --------------------------------------------------------------------------

TEST(AdminStore, TheMemberListIsReplacedByEachReply) {
    cache::Admin admin;
    EXPECT_TRUE(admin.getAdminList().user_perms.empty());
    admin.updateAdminList(serverMessage("UserPermsListRsp", R"(
        user_perms { nick: "a" openid: "oa" chat: 1 sit: 0 enter: 1 portrait: "pa" status: 1030 }
        user_perms { nick: "b" openid: "ob" }
    )")
                              .get());
    const auto& list = admin.getAdminList().user_perms;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].openid, "oa");
    EXPECT_EQ(list[0].chat, 1);
    // A flag sent as 0 is kept as 0, while member b's chat flag below was not sent and is absent.
    // Callers can thus tell "refused" from "not said".
    EXPECT_EQ(list[0].sit, 0);
    EXPECT_EQ(list[0].enter, 1);
    EXPECT_EQ(list[0].portrait, "pa");
    EXPECT_EQ(list[0].status, 1030);
    EXPECT_FALSE(list[1].chat);

    // withReply separates a null reply from one that exists but lists no members; the two have to
    // empty the list alike.
    struct Case {
        const char* name;
        bool withReply;
        const char* reply;
    };
    const Case emptying[] = {{"no reply", false, ""}, {"a reply without members", true, ""}};
    for (const Case& c : emptying) {
        SCOPED_TRACE(c.name);
        // Puts one member in before each case, so that there is something to remove.
        admin.updateAdminList(serverMessage("UserPermsListRsp", R"(user_perms { nick: "x" })").get());
        ASSERT_EQ(admin.getAdminList().user_perms.size(), 1u);
        // The temporary message lives until the whole call has returned, so the raw pointer stays
        // valid while the list is read.
        admin.updateAdminList(c.withReply ? serverMessage("UserPermsListRsp", c.reply).get() : nullptr);
        EXPECT_TRUE(admin.getAdminList().user_perms.empty());
    }
}

TEST(AdminStore, OneMembersFlagsAreKeptByOpenid) {
    cache::Admin admin;
    auto reply = serverMessage("UserPermsRsp", R"(user_perms { chat: 0 sit: 1 enter: 1 nick: "ignored" })");
    // First the openid is missing, then the reply; neither call may add an entry.
    admin.updateOne(std::nullopt, reply.get());
    admin.updateOne(std::string("o1"), nullptr);
    EXPECT_TRUE(admin.adminOneModel.empty()) << "nothing without both";

    admin.updateOne(std::string("o1"), reply.get());
    const cache::AdminOne* one = admin.getOneByOpenId(std::string("o1"));
    ASSERT_NE(one, nullptr);
    // The flag was sent as 0, so it must be present with that value and not be taken for absent.
    EXPECT_EQ(one->user_perms.chat, 0);
    EXPECT_EQ(one->user_perms.sit, 1);
    EXPECT_EQ(one->user_perms.enter, 1);
    EXPECT_EQ(admin.getOneByOpenId(std::string("o2")), nullptr);
    EXPECT_EQ(admin.getOneByOpenId(std::nullopt), nullptr);

    // This reply carries chat alone. Since the record is replaced, the sit flag from the first
    // reply is gone and not carried over.
    admin.updateOne(std::string("o1"), serverMessage("UserPermsRsp", "user_perms { chat: 1 }").get());
    EXPECT_EQ(admin.getOneByOpenId(std::string("o1"))->user_perms.chat, 1);
    EXPECT_FALSE(admin.getOneByOpenId(std::string("o1"))->user_perms.sit) << "a new record, not a merge";
}

// ---- tournament notices ------------------------------------------------------------------------

TEST(MttFlagStore, AnotherEventClearsAllFourFlagsTheSameEventKeepsThem) {
    // kept gives the expected value of all four flags after the second setEventId.
    struct Case {
        const char* name;
        std::optional<std::int64_t> nextId;
        bool kept;
    };
    const Case cases[] = {{"same event", 42, true},
                          {"another event", 43, false},
                          {"back to none", 0, false},
                          {"a record without an event", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache::MttFlag f;
        EXPECT_EQ(f.getEventId(), 0);
        // The event has to be set before the flags: a fresh store has event 0, so going to 42
        // afterwards would clear them again.
        f.setEventId(42);
        f.setSycFlag(true);
        f.setFinalFlag(true);
        f.setMoneyFlag(true);
        f.setDepartDeskFlag(true);
        f.setEventId(c.nextId);
        // The id is stored even when it is missing, and a missing id is not turned into 0.
        EXPECT_EQ(f.getEventId(), c.nextId);
        EXPECT_EQ(f.getSycFlag(), c.kept);
        EXPECT_EQ(f.getFinalFlag(), c.kept);
        EXPECT_EQ(f.getMoneyFlag(), c.kept);
        EXPECT_EQ(f.getDepartDeskFlag(), c.kept);
    }
}

}  // namespace
