/*
 * Feeds login and profile replies, written as protobuf text, to a fresh User and reads the stored
 * fields back. A login reply goes through updateCacheByLogin and sets the uin; a profile reply
 * goes through updateCacheByUseInfo, which takes it only when the uin passed beside it matches the
 * stored one, so the profile tests log in first. kFullLogin and kProfile give several fields
 * different values, which shows which reply a stored value came from. The last test sets two
 * fields by hand and needs no reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/ServerMessages.h"
#include "cache/User.h"
#include "runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace rarov;
using cache::User;
using test::serverMessage;

namespace {

// Most numbers differ from field to field, so a value copied into the wrong field shows up.
// Several exceed 32 bits on purpose: 9000000001 cut to 32 bits would read back as 410065409.
const char* kFullLogin = R"(
  uin: 9000000001 key: "k-secret-1" nick: "Ann" sex: 1 gold: 7000000000 win: 11 lose: 12 day: 13
  title: 14 vip_level: 15 got_day_reward: 1 got_vip_day_reward: 0 recharged: 1 view_times: 16
  play_over_times: 17 play_times: 18 max_history_win_chips: 8000000000 level: 19 beauty: 20
  got_beauty_day_reward: 1 got_beauty_rank_week_reward: 0 last_week_beauty_rank: 21
  invite_code: "ABC123" online: 1 old_roomid: 9000000002 room_type: 22 account_bind_status: 23
  remain_times: 24 score: 9000000003 pokerface: 25 portrait: "http://h/1.png" card_amount: 26
  diamond_amount: 27
  patch_update { patch_status: 2 patch_url_prefix: "http://p/" patch_file_list: "http://p/md5.txt"
                 patch_md5sum: "abc" update_prompt: "new" update_type: 1 zip_url: "http://p/z.zip"
                 md5sum_url: "http://p/v.txt" file_size: 4096 }
  max_history_cards: [48, 49, 50, 51, 0]
)";

// Compares field by field, so a field newly copied at login needs a value in kFullLogin and a line
// here.
TEST(UserStore, LoginCopiesEveryPlayerFieldAndThePatchOrder) {
    User u;
    auto reply = serverMessage("UserLoginRsp", kFullLogin);
    ASSERT_TRUE(reply);
    u.updateCacheByLogin(reply.get());

    EXPECT_EQ(u.uin, 9000000001);
    EXPECT_EQ(u.key, "k-secret-1");
    EXPECT_EQ(u.nick, "Ann");
    EXPECT_EQ(u.sex, 1);
    EXPECT_EQ(u.gold, 7000000000);
    EXPECT_EQ(u.win, 11);
    EXPECT_EQ(u.lose, 12);
    EXPECT_EQ(u.day, 13);
    EXPECT_EQ(u.title, 14);
    EXPECT_EQ(u.vip_level, 15);
    EXPECT_EQ(u.got_day_reward, 1);
    EXPECT_EQ(u.got_vip_day_reward, 0);
    EXPECT_EQ(u.recharged, 1);
    EXPECT_EQ(u.view_times, 16);
    EXPECT_EQ(u.play_over_times, 17);
    EXPECT_EQ(u.play_times, 18);
    EXPECT_EQ(u.max_history_win_chips, 8000000000);
    EXPECT_EQ(u.level, 19);
    EXPECT_EQ(u.beauty, 20);
    EXPECT_EQ(u.got_beauty_day_reward, 1);
    EXPECT_EQ(u.got_beauty_rank_week_reward, 0);
    EXPECT_EQ(u.last_week_beauty_rank, 21);
    EXPECT_EQ(u.invite_code, "ABC123");
    EXPECT_EQ(u.online, 1);
    EXPECT_EQ(u.old_roomid, 9000000002);
    EXPECT_EQ(u.room_type, 22);
    EXPECT_EQ(u.account_bind_status, 23);
    EXPECT_EQ(u.remain_times, 24);
    EXPECT_EQ(u.score, 9000000003);
    EXPECT_EQ(u.pokerface, 25);
    EXPECT_EQ(u.portrait, "http://h/1.png");
    EXPECT_EQ(u.card_amount, 26);
    EXPECT_EQ(u.diamond_amount, 27);

    // ASSERT rather than EXPECT, because the next line dereferences the order.
    ASSERT_TRUE(u.patch_update);
    const cache::PatchUpdate& p = *u.patch_update;
    EXPECT_EQ(p.patch_status, 2);
    EXPECT_EQ(p.patch_url_prefix, "http://p/");
    EXPECT_EQ(p.patch_file_list, "http://p/md5.txt");
    EXPECT_EQ(p.patch_md5sum, "abc");
    EXPECT_EQ(p.update_prompt, "new");
    EXPECT_EQ(p.update_type, 1);
    EXPECT_EQ(p.zip_url, "http://p/z.zip");
    EXPECT_EQ(p.md5sum_url, "http://p/v.txt");
    EXPECT_EQ(p.file_size, 4096);
    // The closing 0 is part of the list: five entries go in and five come out, in the reply's
    // order.
    EXPECT_EQ(u.max_history_cards, (std::vector<int>{48, 49, 50, 51, 0}));
}

// Each case logs in twice on its own User, first with kFullLogin and then with the short reply, so
// whatever is left over from the first login can be seen.
TEST(UserStore, ALaterLoginOverwritesLoginFieldsAndKeepsTheClientFields) {
    struct Case {
        const char* name;
        const char* reply;
        // A lambda without captures converts to this plain function pointer, which lets each case
        // carry its own checks in the table.
        void (*check)(const User&);
    };
    const Case cases[] = {
        {"a field the reply lacks becomes absent", "uin: 5 gold: 0",
         [](const User& u) {
             EXPECT_EQ(u.uin, 5);
             EXPECT_EQ(u.gold, 0) << "zero is a value, not an absence";
             EXPECT_FALSE(u.nick);
             EXPECT_FALSE(u.key);
             EXPECT_FALSE(u.diamond_amount);
         }},
        {"no patch order leaves none from the earlier login", "uin: 5",
         [](const User& u) { EXPECT_FALSE(u.patch_update); }},
        {"an empty patch order is an order with nothing set", "uin: 5 patch_update {}",
         [](const User& u) {
             // A failing ASSERT here leaves just the lambda, so the loop still goes on to the next
             // case.
             ASSERT_TRUE(u.patch_update);
             EXPECT_FALSE(u.patch_update->patch_status);
             EXPECT_FALSE(u.patch_update->zip_url);
         }},
        {"a partial patch order does not keep the earlier order's fields", "patch_update { patch_status: 1 }",
         [](const User& u) {
             ASSERT_TRUE(u.patch_update);
             EXPECT_EQ(u.patch_update->patch_status, 1);
             // The first login stored "abc" here, so an absent value shows that the order is
             // rebuilt and not merged.
             EXPECT_FALSE(u.patch_update->patch_md5sum);
         }},
        {"best hand replaced, also by none", "uin: 5", [](const User& u) { EXPECT_TRUE(u.max_history_cards.empty()); }},
        {"best hand replaced by the new one", "max_history_cards: [3, 7]",
         [](const User& u) {
             EXPECT_EQ(u.max_history_cards, (std::vector<int>{3, 7}));
         }},
        {"client fields stay", "uin: 6",
         [](const User& u) {
             EXPECT_EQ(u.pre_openid, "open-1");
             EXPECT_EQ(u.pre_access_token, "token-1");
             EXPECT_TRUE(u.come_back);
             EXPECT_EQ(u.meIndex, SeatId(3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User u;
        u.updateCacheByLogin(serverMessage("UserLoginRsp", kFullLogin).get());
        // These four are set after the first login and before the second, so the second reply is
        // the one that could wipe them. None of them appears in the reply texts.
        u.pre_openid = "open-1";
        u.pre_access_token = "token-1";
        u.come_back = true;
        u.meIndex = SeatId(3);
        auto reply = serverMessage("UserLoginRsp", c.reply);
        ASSERT_TRUE(reply);
        u.updateCacheByLogin(reply.get());
        c.check(u);
    }
}

// A null reply stands for a request that brought nothing back. It must leave the earlier login in
// place, not clear it.
TEST(UserStore, NoReplyChangesNothing) {
    User u;
    u.updateCacheByLogin(serverMessage("UserLoginRsp", kFullLogin).get());
    u.updateCacheByLogin(nullptr);
    // The uin matches the stored one, so the null reply is the sole reason for this call to change
    // nothing.
    u.updateCacheByUseInfo(nullptr, 9000000001);
    EXPECT_EQ(u.nick, "Ann");
    EXPECT_TRUE(u.patch_update);
    EXPECT_EQ(u.max_history_cards.size(), 5u);
}

TEST(UserStore, TheLoginLogsThePatchOrderButNeverTheLoginKey) {
    test::TempDir writable;
    test::resetEngine(writable);
    auto host = test::makeHost();
    Runtime rt(host.services());
    std::string printed;
    // The key must stay out at the most talkative level, which a release build does not start at.
    rt.zt.log.setLogLvl(Log::DEBUG);
    rt.zt.log.setSink([&](const std::string& block) { printed += block; });

    // The User is handed no log, so the Runtime and its sink have to be in place before the login
    // for its lines to be captured.
    User u;
    u.updateCacheByLogin(serverMessage("UserLoginRsp", kFullLogin).get());
    // Finding the zip address proves that the login did write to the log. Without this line the
    // key check below would also pass on an empty log.
    EXPECT_NE(printed.find("http://p/z.zip"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("k-secret-1"), std::string::npos) << printed;
}

// ---- the player's own profile ------------------------------------------------------------------

const char* kProfile = R"(
  nick: "Ann B" gold: 123 win: 2 lose: 3 title: 4 sex: 0 vip_level: 5 last_week_beauty_rank: 6
  is_beauty: 1 is_collect_player: 0 is_be_collected_player: 1 play_times: 7 ruju_prob: 0.25
  tanpai_prob: 0.5 win_prob: 0.75 view_times: 8 play_over_times: 9 max_history_win_chips: 10
  level: 11 decoration: 12 vip_days: 30 hiding: 1 portrait: "http://h/2.png" card_amount: 13
  max_history_cards: [1, 2]
  diamond_amount: 999
)";

TEST(UserStore, OwnProfileCopiesItsFieldsAndKeepsTheLoginOnes) {
    User u;
    u.updateCacheByLogin(serverMessage("UserLoginRsp", kFullLogin).get());
    // The uin is the one kFullLogin stored; with another one the profile would be dropped.
    u.updateCacheByUseInfo(serverMessage("OtherUserInfoRsp", kProfile).get(), 9000000001);

    EXPECT_EQ(u.nick, "Ann B");
    EXPECT_EQ(u.gold, 123);
    EXPECT_EQ(u.card_amount, 13);
    // The login stored 1, so a 0 in the profile is copied like other values and not taken for a
    // missing field.
    EXPECT_EQ(u.sex, 0);
    EXPECT_EQ(u.is_beauty, 1);
    EXPECT_EQ(u.is_be_collected_player, 1);
    // EXPECT_DOUBLE_EQ needs plain numbers, hence the dereference. The three probabilities are
    // exact in binary, so no rounding gets in the way.
    EXPECT_DOUBLE_EQ(*u.ruju_prob, 0.25);
    EXPECT_DOUBLE_EQ(*u.tanpai_prob, 0.5);
    EXPECT_DOUBLE_EQ(*u.win_prob, 0.75);
    EXPECT_EQ(u.decoration, 12);
    EXPECT_EQ(u.vip_days, 30);
    EXPECT_EQ(u.hiding, 1);
    EXPECT_EQ(u.portrait, "http://h/2.png");
    EXPECT_EQ(u.max_history_cards, (std::vector<int>{1, 2}));
    // Not among the profile fields: the login's values stay.
    EXPECT_EQ(u.key, "k-secret-1");
    // kProfile does carry diamond_amount 999, so 27 shows that the store passes over that field,
    // not that the reply lacked it.
    EXPECT_EQ(u.diamond_amount, 27);
    EXPECT_EQ(u.invite_code, "ABC123");
}

TEST(UserStore, AProfileIsTakenOnlyWhenItIsAboutTheStoredPlayer) {
    struct Case {
        const char* name;
        bool loggedIn;
        // The uin the caller says the profile belongs to. It is passed separately, as kProfile
        // itself holds none.
        std::optional<std::int64_t> about;
        bool taken;
    };
    // In the fourth case neither side has a uin, and two missing uins must not count as a match.
    const Case cases[] = {
        {"own uin", true, 9000000001, true},
        {"another player's uin", true, 9000000002, false},
        {"no uin given", true, std::nullopt, false},
        {"before any login", false, std::nullopt, false},
        {"before any login, with a uin", false, 9000000001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User u;
        if (c.loggedIn) u.updateCacheByLogin(serverMessage("UserLoginRsp", kFullLogin).get());
        u.updateCacheByUseInfo(serverMessage("OtherUserInfoRsp", kProfile).get(), c.about);
        // The nick is "Ann" after the login and unset without one, so "Ann B" can come from the
        // profile alone.
        EXPECT_EQ(u.nick == std::optional<std::string>("Ann B"), c.taken);
        // kFullLogin has no vip_days, so a value here also means the profile was taken.
        EXPECT_EQ(u.vip_days.has_value(), c.taken);
    }
}

// Covers the two gift lists, which are kept differently: gifts are looked up by id, send_gifts by
// position.
TEST(UserStore, GiftsSitByIdWithTheCategoryRaisedByOneAndSentGiftsKeepReplyOrder) {
    User u;
    // A login with just a uin is enough for the profile about player 1 to be accepted.
    u.updateCacheByLogin(serverMessage("UserLoginRsp", "uin: 1").get());
    u.updateCacheByUseInfo(serverMessage("OtherUserInfoRsp", R"(
        gifts { id: 2 num: 1 name: "rose" price: 50 remain: 3 category: 3 }
        gifts { id: 0 num: 4 name: "beer" price: 10 remain: 1 category: 0 }
        gifts { id: 5 name: "car" }
        gifts { id: -1 name: "broken" }
        gifts { name: "no id" }
        send_gifts { price: 30 name: "b" id: 9 }
        send_gifts { price: 20 name: "a" id: 1 }
    )")
                               .get(),
                           1);

    std::vector<int> ids;
    for (const auto& [id, g] : u.gifts) ids.push_back(id);
    // The reply lists 2, 0, 5, -1 and one gift without an id. Three remain, and walking them gives
    // id order, not reply order.
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 5})) << "gift id 0 comes first; ids below 0 and missing ids are dropped";
    EXPECT_EQ(u.gifts.at(0).name, "beer");
    EXPECT_EQ(u.gifts.at(0).category, 1) << "server category 0 is stored as 1";
    // Server category 3 plus one.
    EXPECT_EQ(u.gifts.at(2).category, 4);
    EXPECT_FALSE(u.gifts.at(5).category) << "no category stays absent";
    EXPECT_EQ(u.gifts.at(2).price, 50);
    EXPECT_EQ(u.gifts.at(2).remain, 3);
    EXPECT_EQ(u.gifts.at(0).num, 4);

    ASSERT_EQ(u.send_gifts.size(), 2u);
    // Id 9 was sent before id 1 and stays first, so this list is not sorted.
    EXPECT_EQ(u.send_gifts[0].name, "b");
    EXPECT_EQ(u.send_gifts[0].id, 9);
    EXPECT_EQ(u.send_gifts[1].price, 20);

    // A profile without gifts empties both lists rather than keeping the old ones.
    u.updateCacheByUseInfo(serverMessage("OtherUserInfoRsp", "nick: \"x\"").get(), 1);
    EXPECT_TRUE(u.gifts.empty());
    EXPECT_TRUE(u.send_gifts.empty());
}

// A player is vip with more than 0 vip_days, and hides only when vip with hiding exactly 1: 30
// days with hiding 2 is vip but not hidden, 0 days with hiding 1 is neither.
TEST(UserStore, VipAndHiding) {
    struct Case {
        std::optional<int> vip_days;
        std::optional<int> hiding;
        bool vip;
        bool hidden;
    };
    const Case cases[] = {
        {std::nullopt, 1, false, false},
        {0, 1, false, false},
        {-3, 1, false, false},
        {1, std::nullopt, true, false},
        {30, 0, true, false},
        {30, 1, true, true},
        {30, 2, true, false},
    };
    for (const Case& c : cases) {
        // -999 stands for an absent value in the trace; no case uses it as a real one.
        SCOPED_TRACE(testing::Message() << "vip_days " << c.vip_days.value_or(-999) << ", hiding "
                                        << c.hiding.value_or(-999));
        User u;
        u.vip_days = c.vip_days;
        u.hiding = c.hiding;
        EXPECT_EQ(u.isVip(), c.vip);
        EXPECT_EQ(u.isHiding(), c.hidden);
    }
}

}  // namespace
