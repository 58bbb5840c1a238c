// The sit-and-go, tournament and Omaha desk models: their command maps, the contest rules, the
// tournament's records and notices, and the Omaha room configuration.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/MttFlag.h"
#include "cache/desk/DeskFixture.h"
#include "cache/desk/MTTDesk.h"
#include "cache/desk/OmahaDesk.h"
#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "res/GameTxt.h"

using namespace rarov;
using cache::Desk;
using cache::MTTDesk;
using cache::OmahaDesk;
using cache::SNGDesk;
using test::user;

namespace {

namespace K = cache::DeskCmdKey;
namespace GC = GameConstants;
namespace STATUS = GameConstants::MTT_CONTEST_STATUS;

// These two statuses serve twice, in the text of the pushes and in the checks on the desk
// afterwards. A player listed with LOSE counts as out of the contest, and one with IN_GAME counts
// as still playing.
constexpr int IN_GAME = GC::USER_STATE_INGAME;
constexpr int LOSE = GC::USER_STATE_LOSE;

// The desks under test are made on demand by the helpers below, while the ordinary table they are
// compared with is the fixture's own desk.
class ModeDeskTest : public test::DeskFixture {
protected:
    // The context gives the desk a way to report its current event. The callback writes into the
    // fixture's flags, so a test can read there what the desk reported. It captures this, so a
    // desk made with it must not be used after the fixture is gone.
    cache::DeskContext modeContext() {
        cache::DeskContext c = context();
        c.setMttEventId = [this](std::optional<std::int64_t> id) { flags.setEventId(id); };
        return c;
    }
    // Each test, and often each case within a test, asks for its own desk, because records, ranks
    // and the final-table mark stay on a desk and would carry over into the next case.
    std::shared_ptr<SNGDesk> sng() { return Desk::create<SNGDesk>(modeContext()); }
    std::shared_ptr<MTTDesk> mtt() { return Desk::create<MTTDesk>(modeContext()); }
    std::shared_ptr<OmahaDesk> omaha() { return Desk::create<OmahaDesk>(modeContext()); }

    // op_uin decides whose entry the push describes. 1001 is the local player in these tests, so
    // the same text with 1002 runs as somebody else's entry and changes less of the desk.
    void enter(Desk& d, const std::string& text) { d.updateCacheByInput(*push("EvtDeskUserEnter", text)); }

    // One set of flags serves every desk made through modeContext in a test, so the last desk to
    // report an event decides what is read here.
    cache::MttFlag flags;
};

// ---- command maps ---------------------------------------------------------------------------------

TEST_F(ModeDeskTest, EachTableKindSendsEveryKeyWithItsOwnNumber) {
    // An empty number means that this kind of table does not have the key at all, which is
    // different from sharing the ordinary number.
    constexpr std::optional<int> NO;
    struct Row {
        std::string_view key;
        std::optional<int> ordinary, sitAndGo, tournament, omaha;
    };
    // Each row gives one key and its number for the four kinds. queryDeskCmd, for instance, goes
    // out as 8061 at an ordinary or sit-and-go table, 8609 at a tournament and 8902 at an Omaha
    // table. The list has to be complete: a key added to a model needs a row here, or the size
    // check after the loop fails.
    const Row rows[] = {
        {K::queryDeskCmd, 8061, 8061, 8609, 8902},           {K::clientStartGameReqCmd, 8023, 8023, 8614, 8913},
        {K::exitDeskReqCmd, 8059, 8059, 8608, 8903},         {K::giveUpReqCmd, 8068, 8068, 8610, 8904},
        {K::followBetReqCmd, 8066, 8066, 8611, 8905},        {K::gameUserStandUpCmd, 8004, 8004, 8004, 8906},
        {K::gameUserSitDownCmd, 8011, 8011, 8011, 8907},     {K::userCallTimeCmd, 8024, 8024, 8620, 8914},
        {K::confirmFoldCmd, 8045, 8045, 40364, 8921},        {K::showCardsReqCmd, 8062, 8062, 8612, 8908},
        {K::setShortcutActionCmd, 8049, 8049, 8626, 8928},   {K::occupySeatCmd, 8054, 8054, 8054, 8919},
        {K::showResetShareCardsCmd, 8043, 8043, 8043, 8920}, {K::checkSettlement, 8104, 8104, 8104, 8940},
        {K::settlementReq, 8105, 8105, 8105, 8941},          {K::setStraddleCmd, 8016, 8016, 8016, NO},
        {K::checkChipToSitDownCmd, 8013, 8013, 8013, 8931},  {K::getSupplyChipsInfoCmd, 8042, 8042, 8042, 8918},
        {K::exchangeChipsCmd, 8008, 8008, 8008, 8939},       {K::handsCardCollectCmd, 8046, 8046, 40365, 8922},
        {K::setNoviceJoinTypeCmd, 8048, 8048, 8048, 8927},   {K::requestProfitCmd, 8064, 8304, 8619, 8929},
        {K::gameLastRecordCmd, 8065, 8065, 8621, 8930},      {K::queryDeskInfoCmd, 8035, 8300, 8600, 8901},
        {K::pauseDeskCmd, 8036, 8036, 8036, 8915},           {K::restartDeskCmd, 8040, 8040, 8040, 8916},
        {K::settingDeskCmd, 8038, 8038, 8038, 8917},         {K::disbandDeskCmd, 8017, 8017, 8017, 8909},
        {K::userStartGameCmd, 8047, 8047, 8047, 8923},       {K::gameDeskChatCmd, 8070, 8070, 8070, 8911},
        {K::inviteFriendCmd, 8020, 8020, 8021, 8912},        {K::userPermsListCmd, 8051, 8051, 8051, 8924},
        {K::editUserPermsCmd, 8052, 8052, 8052, 8925},       {K::getUserPermsCmd, 8053, 8053, 8053, 8926},
        {K::userComFirmRiskTypeCmd, 8027, 8027, 8027, 8933}, {K::userRiskDelayCmd, 8029, 8029, 8029, 8934},
        {K::leadToBehindRiskReqCmd, 8072, 8072, 8072, 8937}, {K::behindToLeadRiskReqCmd, 8074, 8074, 8074, 8938},
        {K::buyInsuranceCmd, 8076, 8076, 8076, 8932},        {K::userInsuranceActionCmd, 8031, 8031, 8031, 8935},
        {K::goInsuranceMainUICmd, 8033, 8033, 8033, 8936},   {K::riskDetailCmd, 8050, 8050, 8050, NO},
        {K::startAutoPlayReqCmd, NO, 8303, 8601, NO},        {K::cancelAutoPlayReqCmd, NO, 8301, 8603, NO},
    };
    struct Kind {
        const char* name;
        std::shared_ptr<Desk> desk;
        // A pointer to a member of Row picks the column, so a single loop can check all four kinds
        // against the same rows.
        std::optional<int> Row::*column;
    };
    const Kind kinds[] = {{"ordinary", desk, &Row::ordinary},
                          {"sit-and-go", sng(), &Row::sitAndGo},
                          {"tournament", mtt(), &Row::tournament},
                          {"Omaha", omaha(), &Row::omaha}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::size_t served = 0;
        for (const auto& row : rows) {
            const auto expected = row.*kind.column;
            // This also covers the keys a kind lacks: for setStraddleCmd the Omaha desk has to
            // answer with an empty optional, not with the ordinary 8016.
            EXPECT_EQ(kind.desk->getReqCmd(row.key), expected) << row.key;
            // A missing key has no number to look up and must stay out of the count that is
            // compared with the size of the map.
            if (!expected) continue;
            ++served;
            // Besides being the expected number, it has to be registered in CMD.
            EXPECT_NE(CMD::find(*expected), nullptr) << row.key << ": a number of the command table";
        }
        // The rows prove that the listed keys are present, and the equal size proves that there
        // are no others. With 44 rows the counts come to 42 for the ordinary table, 44 for each
        // contest and 40 for Omaha, which lacks the straddle, risk detail and two auto-play keys.
        EXPECT_EQ(kind.desk->getReqCmd().size(), served) << "no key beyond the table";
    }
}

// ---- what each kind is ----------------------------------------------------------------------------

TEST_F(ModeDeskTest, EachKindAnswersAsItsGame) {
    // The names of the games are read from the loaded texts, so these must be in place before any
    // desk is asked. Four different names make a lookup under the wrong key show up.
    rt->gameTxt = makeOwned<GameTxt>();
    ASSERT_TRUE(rt->gameTxt->loadFromString(R"({"game_type_name_nomal": "Hold'em", "game_type_name_sng": "SNG",
                                                "game_type_name_mtt": "MTT", "game_type_name_omaha": "Omaha"})",
                                            "en"));
    struct Case {
        std::shared_ptr<Desk> desk;
        const char* name;
        int holeCards;
        bool occupy, event;
        std::optional<std::int64_t> viewUin;
    };
    // The last column separates two kinds of nothing: before any push a contest desk answers 0 for
    // the viewed player, while the ordinary and Omaha desks answer with an empty optional.
    const Case cases[] = {{desk, "Hold'em", 2, true, false, std::nullopt},
                          {sng(), "SNG", 2, false, true, 0},
                          {mtt(), "MTT", 2, false, true, 0},
                          {omaha(), "Omaha", 4, true, false, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.desk->getGameTypeName(), c.name);
        EXPECT_EQ(c.desk->HAND_CARD_NUM, c.holeCards);
        EXPECT_EQ(c.desk->CanOccupySeat(), c.occupy);
        EXPECT_EQ(c.desk->isEventGame(), c.event);
        EXPECT_EQ(c.desk->getViewUin(), c.viewUin);
        if (c.event) {
            // A contest has no buy-in range, whatever the enter push says.
            enter(*c.desk, "op_uin: 1001 carry_min: 100 carry_max: 400");
            // The push did carry 100 and 400, so a zero here shows that the contest desk ignores
            // the range and not that the range was absent.
            EXPECT_EQ(c.desk->getRoomCarryMin(), 0);
            EXPECT_EQ(c.desk->getRoomCarryMax(), 0);
        }
    }
}

// A tournament desk can be used as an SNGDesk and therefore has the sit-and-go members as well.
// They have to stay empty through entry, start and result, or the shared getters could answer from
// the wrong contest.
TEST_F(ModeDeskTest, ATournamentDeskRunsNoSitAndGoStep) {
    auto t = mtt();
    EXPECT_FALSE(t->_sng_desk_info) << "no sit-and-go contest record is made";
    EXPECT_FALSE(t->sngRoomConfig);
    // A push carrying sit-and-go parts as well changes no sit-and-go record.
    const std::string parts =
        "op_uin: 1001 seat_limit: 6 " + user(1001, 0, IN_GAME, 500, "game_rank: 2") +
        "sng { level { level: 9 big_blind: 900 } contest_status: 1 } "
        "conf { sng_room_conf { raise_interval: 60 reward_list { seat_limit: 6 first_gold: 5 } } } "
        "mtt { level { level: 2 small_blind: 10 big_blind: 20 } }";
    // The two parts disagree on purpose: the sit-and-go level is 9 with a big blind of 900, the
    // tournament level is 2 with 20. Whichever part a getter reads can be told from its answer.
    enter(*t, parts);
    t->updateCacheByStart(*push("EvtGameStart", "sng { level { level: 9 } }"));
    // The result lists me as out with a rank, which is the input a sit-and-go desk would take
    // final places from. Here it must leave sng_result and is_game_over unset.
    t->updateCacheByOver(*push("EvtGameOver", user(1001, 0, LOSE, 0, "game_rank: 2")));
    EXPECT_FALSE(t->_sng_desk_info);
    EXPECT_FALSE(t->sngRoomConfig);
    EXPECT_FALSE(t->sng_result);
    EXPECT_FALSE(t->is_game_over);
    EXPECT_EQ(t->getBigBlind(), 20) << "the tournament's level";
    EXPECT_EQ(t->getCurrentBlindLevel(), 2);
    EXPECT_TRUE(t->getRoomRewardInfo().empty());
    EXPECT_FALSE(t->isMatchGameOver()) << "one listed loser does not end a tournament";

    // The same push at a sit-and-go table takes the sit-and-go parts.
    auto s = sng();
    // The parts have not changed, only the kind of desk, so the big blind is now 900 where the
    // tournament desk answered 20.
    enter(*s, parts);
    EXPECT_EQ(s->getBigBlind(), 900);
    EXPECT_TRUE(s->isMatchGameStart());
    EXPECT_EQ(s->getBlindRaiseIntervalTime(), 60);
}

// ---- sit-and-go -------------------------------------------------------------------------------------

TEST_F(ModeDeskTest, ASitAndGoIsOverOnceAllButOneSeatHaveLost) {
    // The contest ends when the number of losers reaches the seat limit less one. With 6 seats, 5
    // losers end it and 4 do not. The limit has to be at least 2: with 1 seat the sum would
    // already hold at 0 losers, and the contest would be over before it began.
    struct Case {
        const char* name;
        std::optional<int> seatLimit;
        int losers, stillIn;
        bool over;
    };
    const Case cases[] = {
        {"6 seats, 5 out", 6, 5, 1, true},
        {"6 seats, 4 out", 6, 4, 2, false},
        {"2 seats, 1 out", 2, 1, 1, true},
        {"2 seats, none out", 2, 0, 2, false},
        // Without a usable limit the count of losers proves nothing.
        {"no limit, none out", std::nullopt, 0, 3, false},
        {"no limit, 3 out", std::nullopt, 3, 1, false},
        {"1 seat, none out", 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sng();
        std::string users;
        int seat = 0;
        // The seat counter runs on through both loops, so seats and player numbers never repeat.
        // With 6 seats and 5 out, player 1001 is still in at seat 0, and 1002 to 1006 are out at
        // seats 1 to 5.
        for (int i = 0; i < c.stillIn; ++i, ++seat) users += user(1001 + seat, seat, IN_GAME, 500);
        for (int i = 0; i < c.losers; ++i, ++seat) users += user(1001 + seat, seat, LOSE, 0);
        // Without a limit the field is left out of the push altogether, which is not the same as
        // sending 0.
        enter(*s, "op_uin: 1001 " + (c.seatLimit ? "seat_limit: " + std::to_string(*c.seatLimit) + " " : "") + users);
        EXPECT_EQ(s->isMatchGameOver(), c.over) << "after the enter push";
        // The result push carries the players but no seat limit, so the desk must still hold the
        // limit from the enter push to reach the same answer.
        s->updateCacheByOver(*push("EvtGameOver", users));
        EXPECT_EQ(s->isMatchGameOver(), c.over) << "after the result push";
    }
}

TEST_F(ModeDeskTest, FinalPlacesComeFromTheListedRanks) {
    auto s = sng();
    // Three listed players cover the three forms of a rank: absent, a real place, and 0. Only the
    // real place is counted, which gives the ranks_count of 1 in the log.
    enter(*s, "op_uin: 1001 seat_limit: 3 " + user(1001, 0, IN_GAME, 900) + user(1002, 1, LOSE, 0, "game_rank: 3") +
                  user(1003, 2, IN_GAME, 100, "game_rank: 0"));
    EXPECT_TRUE(logged("ranks_count:1"));
    EXPECT_TRUE(logged("lose_num:1"));

    // Player 1004 was seen earlier but is no longer listed.
    s->_user[1004] = std::make_shared<cache::DeskUserInfo>();
    // The player is written straight into _user to get a known player who is missing from the
    // listed ones. The checks on 1004 then show that the answers follow the list and not this map.
    s->_user[1004]->status = LOSE;
    struct Case {
        std::int64_t uin;
        int place, gameRank;
        bool seated, lost, record;
    };
    // The two rank columns come from different methods. getMatchUserRankByUin gives a final place
    // and turns a rank of 0 into -1 without a record, while getUserRankByUin hands back the rank
    // as sent, so player 1003 gets -1 from one and 0 from the other.
    const Case cases[] = {
        {1001, -1, -1, true, false, false},  // playing, no rank sent
        {1002, 3, 3, false, true, true},     // out in third place
        {1003, -1, 0, true, false, false},   // rank 0: still playing
        {1004, -1, -1, false, true, false},  // not listed: lost, with an error line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uin);
        const auto rank = s->getMatchUserRankByUin(c.uin);
        EXPECT_EQ(rank.rank, c.place);
        EXPECT_EQ(rank.record != nullptr, c.record);
        EXPECT_EQ(s->getUserRankByUin(c.uin), c.gameRank);
        EXPECT_EQ(s->getUserIsSeated(c.uin), c.seated);
        EXPECT_EQ(s->isMatchUserLose(c.uin), c.lost);
    }
    // Asking about a player who is not listed answers that he has lost and also leaves this line
    // in the log.
    EXPECT_TRUE(logged("isMatchUserLose: 1004 is not in the table list"));

    // Players who are out keep their status when the table is made ready for the next hand.
    s->setUsersStatus(GC::USER_STATE_READY);
    // The call names no player and goes over all of them. If it also reset player 1002, the count
    // of losers would fall and a finished contest would look open again.
    EXPECT_EQ(s->getUserByUin(1001)->status, GC::USER_STATE_READY);
    EXPECT_EQ(s->getUserByUin(1002)->status, LOSE);
}

TEST_F(ModeDeskTest, PrizesAreTheRowOfTheDesksSeatCountWithEmptyPlacesUnpaid) {
    using Places = std::vector<std::optional<std::int64_t>>;
    // The row is chosen by its seat_limit and not by its position. A gold amount of 0 means that
    // the place is unpaid.
    const std::string rows =
        "reward_list { seat_limit: 6 first_gold: 100 second_gold: 0 third_gold: 50 } "
        "reward_list { seat_limit: 9 first_gold: 300 second_gold: 200 third_gold: 0 } "
        "reward_list { seat_limit: 2 first_gold: 0 }";
    struct Case {
        const char* name;
        std::string push;
        Places places;
    };
    // An unpaid place in the middle stays as an empty entry, so that later places keep their
    // index: 100, 0, 50 becomes 100, empty, 50. Unpaid places at the end are cut off, so 300, 200,
    // 0 gives two entries, and a row that pays nothing gives an empty list.
    const Case cases[] = {
        {"place 2 unpaid", "seat_limit: 6 conf { sng_room_conf { " + rows + " } }", {100, std::nullopt, 50}},
        {"place 3 unpaid", "seat_limit: 9 conf { sng_room_conf { " + rows + " } }", {300, 200}},
        {"nothing paid", "seat_limit: 2 conf { sng_room_conf { " + rows + " } }", {}},
        {"no row for the seat count", "seat_limit: 4 conf { sng_room_conf { " + rows + " } }", {}},
        {"no configuration", "seat_limit: 6", {}},
        {"no seat count", "conf { sng_room_conf { " + rows + " } }", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sng();
        enter(*s, "op_uin: 1001 " + c.push);
        EXPECT_EQ(s->getRoomRewardInfo(), c.places);
    }
}

TEST_F(ModeDeskTest, TheSitAndGoRoomConfigurationAndBlindClock) {
    auto s = sng();
    // The level number has two getters that differ while no level is known: getCurrentBlindLevel
    // is empty, whereas getBlindLevel falls back to 0.
    EXPECT_FALSE(s->getBigBlind()) << "no blind level yet";
    EXPECT_FALSE(s->getCurrentBlindLevel());
    EXPECT_EQ(s->getBlindLevel(), 0);
    EXPECT_TRUE(s->getRoomInfo()) << "an empty configuration at first";

    // The values come from three places in the push. The time to the start is a field of the push
    // itself, the level and its clock are in the sng part, and the fees and interval are in the
    // room configuration. The ordinary configuration is sent along with a big blind of 999 and an
    // odds sheet, and neither may reach this desk.
    enter(*s, "op_uin: 1001 left_time: 30 " + user(1001, 0, IN_GAME, 500) +
                  "sng { level { level: 1 small_blind: 10 big_blind: 20 } blind_raise_time: 90 contest_status: 0 "
                  "entry_cost_type: 2 } "
                  "conf { normal_room_conf { big_blind: 999 insurance_sheets { outs_num: 20 claim_odds: 1 } } "
                  "sng_room_conf { room_id: 7 entry_fee: 100 serve_fee: 10 init_chips: 1500 raise_interval: 120 "
                  "cost_card: 1 cost_diamond: 2 call_time_gold_list: 5 call_time_gold_list: 10 } }");
    EXPECT_EQ(s->getBigBlind(), 20) << "the blinds come from the level, not a room record";
    EXPECT_EQ(s->getSmallBlind(), 10);
    EXPECT_EQ(s->getBlindLevel(), 1);
    // The time left at this level, 90, and the full length of a level, 120, are separate values
    // from separate records.
    EXPECT_EQ(s->getBlindRaiseLeftTime(), 90);
    EXPECT_EQ(s->getBlindRaiseIntervalTime(), 120);
    EXPECT_EQ(s->getMatchStartLeftTime(), 30);
    EXPECT_FALSE(s->isMatchGameStart());
    EXPECT_EQ(s->_sng_desk_info->entry_cost_type, 2);
    EXPECT_EQ(s->getViewUin(), 0) << "0 when the push names nobody";
    const auto& room = *s->sngRoomConfig;
    EXPECT_EQ(s->getRoomInfo(), s->sngRoomConfig);
    EXPECT_EQ(room.room_id, 7);
    EXPECT_EQ(room.server_fee, 10) << "the service fee under both names";
    EXPECT_EQ(room.init_chips, 1500);
    EXPECT_EQ(room.call_time_gold_list, (std::vector<std::int64_t>{5, 10}));
    EXPECT_TRUE(s->getCallTimeDiamondList().empty());
    EXPECT_FALSE(s->insurance_sheets) << "a sit-and-go builds no odds table";

    // A start begins the contest; the raise-blind push moves the level.
    s->updateCacheByStart(*push("EvtGameStart", "sng { level { level: 2 small_blind: 15 big_blind: 30 } }"));
    // This start push has no contest_status, and the last one sent was 0, so it is the start
    // itself that marks the contest as begun.
    EXPECT_TRUE(s->isMatchGameStart());
    EXPECT_EQ(s->getBigBlind(), 30);
    // The remaining time was 90 before. A start that leaves it out clears it, since the old value
    // belonged to the previous level.
    EXPECT_FALSE(s->getBlindRaiseLeftTime()) << "the start said nothing of the clock";
    // updateBlindLevel takes a plain pointer. The parsed push is a temporary that lives until the
    // end of this statement, which is long enough for the call.
    s->updateBlindLevel(
        push("EvtRaiseBlind", "level { level: 3 small_blind: 25 big_blind: 50 } blind_raise_time: 120").get());
    EXPECT_EQ(s->getDeskBlindInfo()->big_blind, 50);
    EXPECT_EQ(s->getBlindRaiseLeftTime(), 120);
    s->updateBlindLevel(nullptr);
    EXPECT_EQ(s->getBlindLevel(), 3) << "no record: nothing changes";

    // The room record is rebuilt from each of my enter pushes.
    enter(*s, "op_uin: 1001 view_uin: 1002 sng { contest_status: 1 }");
    // The earlier room_id of 7 must not survive, because this push brought no configuration.
    EXPECT_FALSE(s->sngRoomConfig->room_id);
    EXPECT_EQ(s->getViewUin(), 1002);
    EXPECT_TRUE(s->isMatchGameStart());
}

TEST_F(ModeDeskTest, MyAutoPlayFollowsMyRecordUnlessIAmOut) {
    struct Case {
        const char* name;
        std::string me;
        std::optional<bool> before, after;
    };
    const Case cases[] = {
        {"on and playing", user(1001, 0, IN_GAME, 500, "auto_play: true"), std::nullopt, true},
        {"off and playing", user(1001, 0, IN_GAME, 500, "auto_play: false"), true, false},
        {"absent", user(1001, 0, IN_GAME, 500), true, false},
        {"on but out", user(1001, 0, LOSE, 0, "auto_play: true"), true, false},
        {"not listed: the flag stays", user(1002, 1, IN_GAME, 500), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both contests have to follow the same rule, so each case runs once on a fresh desk of
        // either kind.
        for (bool tournament : {false, true}) {
            std::shared_ptr<SNGDesk> d = tournament ? mtt() : sng();
            d->setSelfAutoPlayState(c.before);
            enter(*d, "op_uin: 1001 " + c.me);
            EXPECT_EQ(d->isSelfAutoPlay, c.after) << (tournament ? "tournament" : "sit-and-go");
        }
    }

    auto s = sng();
    enter(*s, "op_uin: 1001 " + user(1001, 0, IN_GAME, 500) + user(1002, 1, IN_GAME, 500));
    // The setter changes the record of the named player and touches my own flag only if that
    // player is me.
    s->setUserAutoPlayState(1002, true);
    EXPECT_TRUE(s->getUserByUin(1002)->auto_play.value_or(false));
    EXPECT_FALSE(s->getSelfAutoPlayState()) << "another player's auto-play is not mine";
    s->setUserAutoPlayState(1001, true);
    EXPECT_TRUE(s->getSelfAutoPlayState());
    // The setter must look the player up without creating an entry, or a stray notice would add a
    // player to the table.
    s->setUserAutoPlayState(1009, false);
    EXPECT_FALSE(s->getUserWithUinInAll(1009)) << "an unlisted player gets no record";
}

TEST_F(ModeDeskTest, TheSitAndGoInformationReply) {
    auto s = sng();
    EXPECT_FALSE(s->getSNGameInfo());
    s->updateSNGameInfo(push("SngDeskInfoRsp",
                             "name: 'Six' playing_player_num: 5 signed_up_player_num: 6 entry_fee: 100 "
                             "server_fee: 10 total_pool: 600 winners_num: 2 restrict_gps_ip: 1 "
                             "rank_list { rank: 1 reward: 400 } rank_list { rank: 2 reward: 200 }")
                            .get());
    auto info = s->getSNGameInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Six");
    EXPECT_EQ(info->playing_player_num, 5);
    EXPECT_EQ(info->total_pool, 600);
    EXPECT_EQ(info->restrict_gps_ip, 1);
    // The rewards keep the order in which they were sent, so index 1 is the second place with its
    // 200.
    ASSERT_EQ(info->rankReward_list.size(), 2u);
    EXPECT_EQ(info->rankReward_list[1].rank, 2);
    EXPECT_EQ(info->rankReward_list[1].reward, 200);
    s->updateSNGameInfo(nullptr);
    // The pointers themselves are compared, so a null reply has to leave the very same record in
    // place and not an equal copy.
    EXPECT_EQ(s->getSNGameInfo(), info) << "no reply: kept";
}

// ---- tournament -------------------------------------------------------------------------------------

TEST_F(ModeDeskTest, TheNoticeFlagsAreDroppedWhenADeskRecordNamesAnotherOrNoEvent) {
    // A single desk goes through all the steps in order, since each outcome depends on the event
    // left by the step before.
    auto t = mtt();
    struct Step {
        const char* name;
        std::string mtt;
        bool flagsKept;
        std::optional<std::int64_t> eventAfter;
    };
    // What counts is a change between the old and the new event, where having no event is a value
    // of its own. Going from none to 7 or from 7 to none drops the flags; going from 7 to 7 or
    // from none to none keeps them.
    const Step steps[] = {
        {"the first event", "mtt { event_id: 7 event_uuid: 70 }", false, 7},
        {"the same event again", "mtt { event_id: 7 event_uuid: 70 }", true, 7},
        {"a push without the tournament part", "", false, std::nullopt},
        {"again without an event", "mtt { contest_status: 3 }", true, std::nullopt},
        {"the event again", "mtt { event_id: 7 }", false, 7},
        {"a tournament part without an event", "mtt { contest_status: 3 }", false, std::nullopt},
        {"another event", "mtt { event_id: 8 }", false, 8},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // All four flags are raised again before each step, so one that reads false afterwards was
        // dropped by this very push.
        flags.setSycFlag(true);
        flags.setFinalFlag(true);
        flags.setMoneyFlag(true);
        flags.setDepartDeskFlag(true);
        // The push is another player's entry, which shows that the event is taken from every enter
        // push and not only from mine.
        enter(*t, "op_uin: 1002 " + step.mtt);
        for (bool flag : {flags.getSycFlag(), flags.getFinalFlag(), flags.getMoneyFlag(), flags.getDepartDeskFlag()}) {
            EXPECT_EQ(flag, step.flagsKept);
        }
        EXPECT_EQ(flags.getEventId(), step.eventAfter);
    }
    EXPECT_EQ(t->getEventId(), 8);
    // The first step sent a uuid of 70 and the last one sent none, so the old uuid is gone instead
    // of being left beside event 8.
    EXPECT_FALSE(t->event_uuid) << "copied as sent";
}

TEST_F(ModeDeskTest, TheContestStatusDecidesTheContestFlags) {
    struct Case {
        std::optional<int> status;
        bool start, sync, over, prevFinal, final;
    };
    // A contest counts as started from PLAYING up to FINAL and as over from END upwards, which is
    // why END + 1 is tried too. The sync, money and final answers each belong to one exact status.
    const Case cases[] = {
        {std::nullopt, false, false, false, false, false},
        {STATUS::EVENT_STATUS_WAIT_BEGIN, false, false, false, false, false},
        {STATUS::EVENT_STATUS_ENTER, false, false, false, false, false},
        {STATUS::EVENT_STATUS_PLAYING, true, false, false, false, false},
        {STATUS::EVENT_STATUS_SYNC_PLAY, true, true, false, false, false},
        {STATUS::EVENT_STATUS_MONEY, true, false, false, true, false},
        {STATUS::EVENT_STATUS_FINAL, true, false, false, false, true},
        {STATUS::EVENT_STATUS_END, false, false, true, false, false},
        {STATUS::EVENT_STATUS_END + 1, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status ? std::to_string(*c.status) : "absent");
        // The final-table mark sticks to a desk once set, so reusing one desk would spoil the rows
        // after EVENT_STATUS_FINAL.
        auto t = mtt();
        std::string notice = "event_id: 7 curr_timestamp: 1700000000";
        if (c.status) notice += " status: " + std::to_string(*c.status);
        t->updateContestStatusChanged(*push("EvtMttEventStatus", notice));
        EXPECT_EQ(t->getContestStatus(), c.status);
        EXPECT_EQ(t->isMatchGameStart(), c.start);
        EXPECT_EQ(t->isMatchSyncStart(), c.sync);
        EXPECT_EQ(t->isMatchGameOver(), c.over);
        EXPECT_EQ(t->isMatchPrevFinal(), c.prevFinal);
        EXPECT_EQ(t->isMatchFinal(), c.final);
        EXPECT_EQ(t->isFinalTable(), c.final);
        EXPECT_EQ(t->curr_timestamp, 1700000000);
    }

    // The final table, once reached, is not cleared by a later status.
    auto t = mtt();
    // isMatchFinal follows the current status, while isFinalTable remembers. After this pair of
    // calls the contest is back to playing, yet the table is still the final one.
    t->updateContestStatus(STATUS::EVENT_STATUS_FINAL);
    t->updateContestStatus(STATUS::EVENT_STATUS_PLAYING);
    EXPECT_TRUE(t->isFinalTable());
    // Only the contest part of a push says otherwise, even with the final status.
    enter(*t, "op_uin: 1002 mtt { contest_status: 6 is_final_table: false in_the_money: true }");
    // The two answers now differ the other way round: the status says final, but the
    // is_final_table field sent with it is false and overrides the remembered mark.
    EXPECT_TRUE(t->isMatchFinal());
    EXPECT_FALSE(t->isFinalTable());
    EXPECT_TRUE(t->isInTheMoney());
    t->updateCacheByStart(*push("EvtGameStart", "mtt { contest_status: 6 is_final_table: true }"));
    EXPECT_TRUE(t->isFinalTable());
    EXPECT_FALSE(t->isInTheMoney()) << "copied as sent";
    // The notice of reaching the money has no field to copy, so the call alone sets the mark. The
    // next contest part that leaves out in_the_money clears it again, as the start above did.
    t->updateEnterTheMoney();
    EXPECT_TRUE(t->isInTheMoney());
}

TEST_F(ModeDeskTest, ATournamentResultLeavesTheDeskAtTheStatusItCarries) {
    struct Case {
        const char* name;
        std::string extra;
        int status;
    };
    // The desk is at status 1 before the result. A result with status 3 moves it to 3, and one
    // without a status moves it to 0; the old 1 is not kept. A break notice without a status
    // behaves differently and leaves the desk's own in place.
    const Case cases[] = {
        {"a break", "status: 3", 3},
        {"no status", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = mtt();
        enter(*t, "op_uin: 1001 status: 1 " + user(1001, 0, IN_GAME, 500));
        // The starting value has to be certain here, because otherwise the 0 of the second case
        // could simply be a status that was never set.
        ASSERT_EQ(t->getStatus(), 1);
        t->updateCacheByOver(
            *push("EvtGameOver", user(1001, 0, IN_GAME, 700) + "mtt { contest_status: 5 } " + c.extra));
        EXPECT_EQ(t->getStatus(), c.status);
        EXPECT_TRUE(t->isMatchPrevFinal()) << "the contest status comes with the result";
    }
}

TEST_F(ModeDeskTest, AFinalResultRecordsMyPlaceAndWhatItPaid) {
    struct Case {
        std::string fields;
        int sex;
        bool share;
    };
    // Only the value 1 is special in both fields. Gender 1 is stored as sex 2 and everything else,
    // absent included, as 1; share 1 allows sharing, while 0, 2 and absent do not.
    const Case cases[] = {
        {"gender: 1 share: 1", 2, true},
        {"gender: 0 share: 0", 1, false},
        {"gender: 2 share: 2", 1, false},
        {"", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        auto t = mtt();
        // The result push has no nick or portrait. They are looked up in the player's record at
        // the desk, so the player must be listed before the result arrives.
        enter(*t, "op_uin: 1001 " + user(1001, 0, IN_GAME, 500, "nick: 'me' portrait: 'p.png'"));
        t->updateFinalResult(
            *push("EvtMttFinalResult",
                  "event_id: 7 is_event_over: 1 result { uin: 1001 rank: 4 award: 2500 master_credit: 30 "
                  "ticket_name: 'T' float_ratio: 1.5 is_winner: 1 " +
                      c.fields + " }"));
        const auto rank = t->getMatchUserRankByUin(1001);
        EXPECT_EQ(rank.rank, 4);
        // The rank carries its record under a base type shared with the sit-and-go, so the
        // tournament fields can be reached only through the cast.
        auto record = std::dynamic_pointer_cast<cache::MttResult>(rank.record);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->sex, c.sex);
        EXPECT_EQ(record->can_share, c.share);
        // Some fields change their name on the way: award is stored as coin and master_credit as
        // jifen.
        EXPECT_EQ(record->coin, 2500);
        EXPECT_EQ(record->jifen, 30);
        EXPECT_EQ(record->ticket_name, "T");
        EXPECT_EQ(record->float_ratio, 1.5);
        EXPECT_EQ(record->nick, "me");
        EXPECT_EQ(record->portrait, "p.png");
        EXPECT_TRUE(t->getIsEventOver());
        EXPECT_EQ(t->_mtt_desk_info->is_lose, 1);
    }

    // A player who is not listed gets empty texts; the map holds one result only.
    auto t = mtt();
    // This desk never saw an enter push, so neither of the two players is listed when their
    // results arrive.
    EXPECT_FALSE(t->getIsEventOver());
    t->updateFinalResult(*push("EvtMttFinalResult", "result { uin: 1001 rank: 9 }"));
    t->updateFinalResult(*push("EvtMttFinalResult", "is_event_over: 0 result { uin: 1002 rank: 8 }"));
    EXPECT_EQ(t->mtt_result.size(), 1u);
    // The result of 1002 has replaced that of 1001, who is therefore back to -1, the answer for a
    // player without a place.
    EXPECT_EQ(t->getMatchUserRankByUin(1001).rank, -1);
    auto other = std::dynamic_pointer_cast<cache::MttResult>(t->getMatchUserRankByUin(1002).record);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->nick, "");
    EXPECT_EQ(other->portrait, "");
    EXPECT_FALSE(t->getIsEventOver());
    // A tournament part without a result empties the map.
    t->updateCacheByOver(*push("EvtGameOver", "mtt { contest_status: 3 }"));
    // The contest part need not be a final result for this to happen: an ordinary hand result that
    // carries it is enough to remove the place of 1002.
    EXPECT_TRUE(t->mtt_result.empty());
}

TEST_F(ModeDeskTest, EventRanksAreReplacedOnlyByAListWithEntries) {
    auto t = mtt();
    EXPECT_EQ(t->getUserRankByUin(1001), -1);
    enter(*t, "op_uin: 1001 mtt { rank: 12 }");
    EXPECT_EQ(t->getUserRankByUin(1001), 12) << "my rank from my enter push";
    // The new list does not name me, so my earlier rank of 12 is gone afterwards. Merging the
    // entries would leave it standing next to newer ranks.
    t->updatEventRankInfo(
        push("EvtMttEventRankChanged", "ranks { uin: 1002 rank: 1 total: 80 } ranks { uin: 1003 rank: 2 total: 80 }")
            .get());
    EXPECT_EQ(t->getUserRankByUin(1002), 1);
    EXPECT_EQ(t->mtt_rank_info_list.at(1003).total, 80);
    EXPECT_EQ(t->getUserRankByUin(1001), -1) << "the list is replaced whole";

    t->updatEventRankInfo(push("EvtMttEventRankChanged", "").get());
    t->updatEventRankInfo(nullptr);
    EXPECT_EQ(t->getUserRankByUin(1002), 1) << "an empty list keeps the ranks";
    // Unlike the list, this call changes only my own entry. Player 1003 keeps rank 2 from the last
    // list that had entries.
    t->updateMySelfRank(5);
    EXPECT_EQ(t->getUserRankByUin(1001), 5);
    EXPECT_EQ(t->getUserRankByUin(1003), 2);
}

TEST_F(ModeDeskTest, AntesComeFromTheLevelAndEachPlayersPostedAnte) {
    auto t = mtt();
    EXPECT_EQ(t->getPreviousBetByUin(1001), 0) << "before the first start";
    EXPECT_EQ(t->getPreviousBet(), 0);
    EXPECT_EQ(t->getMustSpend(), 0);

    // The fields of the push itself are set to 999 and the level's ante to 20, so an answer taken
    // from the wrong place is obvious. The antes really posted come in a list of their own, where
    // player 1002 put in 15 and not the full 20.
    t->updateCacheByStart(
        *push("EvtGameStart",
              "must_spend: 999 previous_bet: 999 " + user(1001, 0, IN_GAME, 500) +
                  "mtt { level { level: 10 small_blind: 100 big_blind: 200 must_spend: 20 rebuy: 1 addon: 0 } "
                  "time_for_raise_blind: 45 } "
                  "previous_bets { uin: 1001 bet: 20 } previous_bets { uin: 1002 bet: 15 }"));
    EXPECT_EQ(t->getPreviousBet(), 20) << "the level's ante, not the push's fields";
    EXPECT_EQ(t->getMustSpend(), 20);
    EXPECT_EQ(t->getPreviousBetByUin(1001), 20);
    EXPECT_EQ(t->getPreviousBetByUin(1002), 15);
    // A player who posted nothing reads as 0 and not as the level's ante.
    EXPECT_EQ(t->getPreviousBetByUin(1003), 0);
    EXPECT_EQ(t->getBigBlind(), 200);
    EXPECT_EQ(t->getDeskBlindInfo()->rebuy, 1);
    EXPECT_EQ(t->getBlindRaiseLeftTime(), 45);

    // The notice moves the level in the middle of a hand. The ante of the level becomes 30 at
    // once, but what the players have already put in belongs to the hand being played.
    t->updateBlindLevel(push("EvtMttWillRaiseBlind",
                             "level { level: 11 big_blind: 300 must_spend: 30 } "
                             "time_for_raise_blind: 0")
                            .get());
    EXPECT_EQ(t->getCurrentBlindLevel(), 11);
    EXPECT_EQ(t->getBlindLevel(), 11);
    EXPECT_EQ(t->getMustSpend(), 30);
    // Zero is a real reading of the clock here and has to replace the earlier 45, not be taken for
    // a missing value.
    EXPECT_EQ(t->getBlindRaiseLeftTime(), 0);
    EXPECT_EQ(t->getPreviousBetByUin(1002), 15) << "posted antes stay until the next start";

    t->updateCacheByStart(*push("EvtGameStart", ""));
    EXPECT_EQ(t->getPreviousBetByUin(1002), 0) << "a start without antes empties them";
}

TEST_F(ModeDeskTest, OnlyMyEnterPushCarriesMyTournamentState) {
    const std::string part =
        "mtt { event_id: 7 mtt_conf { raise_interval: 300 rebuy_revive: 15 addon_revive: 20 seat_limit: 9 "
        "service_rate: 0.1 call_time_gold_list: 3 } remain_rebuy_times: 2 remain_addon_times: 1 rebuy_addon_status: 1 "
        "rebuy_addon_remain_time: 12 lose_rebuy_addon: 1 rank_wait: 1 desk_num: 4 time_remain: 600 "
        "rest_remain_time: 30 } view_uin: 1005";
    auto t = mtt();
    // The pointer is taken before any push, so that the later comparison can tell a record filled
    // in place from one that was replaced. Code holding this pointer sees the new values, which
    // would not work with the sit-and-go record, since that is rebuilt.
    auto room = t->mttRoomConfig;
    // The same part is sent twice and only op_uin changes, so any difference between the two
    // rounds comes from whose entry it is. Rebuys, table count and configuration wait for my own
    // push; the two countdowns are taken from either.
    enter(*t, "op_uin: 1002 " + part);
    EXPECT_FALSE(t->getBlindRaiseIntervalTime()) << "another player's push carries no room configuration";
    EXPECT_FALSE(t->getRemainRebuyTimes());
    EXPECT_FALSE(t->getDeskNum());
    EXPECT_EQ(t->getViewUin(), 0);
    EXPECT_EQ(t->getMatchStartLeftTime(), 600) << "but the start time of every push";
    EXPECT_EQ(t->getMttMidRestTime(), 30);

    enter(*t, "op_uin: 1001 " + part);
    EXPECT_EQ(t->mttRoomConfig, room) << "the configuration is filled in place";
    EXPECT_EQ(t->getRoomInfo(), room);
    EXPECT_EQ(t->getBlindRaiseIntervalTime(), 300);
    EXPECT_EQ(t->getRebuyRevive(), 15);
    EXPECT_EQ(t->getAddonRevive(), 20);
    EXPECT_EQ(room->seat_limit, 9);
    EXPECT_EQ(room->service_rate, 0.1);
    EXPECT_EQ(room->call_time_gold_list, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(t->getRemainRebuyTimes(), 2);
    EXPECT_EQ(t->getRemainAddonTimes(), 1);
    EXPECT_EQ(t->getRebuyAddonStatus(), 1);
    EXPECT_EQ(t->getRebuyAddonRemainTime(), 12);
    EXPECT_TRUE(t->getIsLoseRebuyAddon());
    EXPECT_TRUE(t->isRankWait());
    EXPECT_EQ(t->getDeskNum(), 4);
    EXPECT_EQ(t->getViewUin(), 1005);
    EXPECT_FALSE(t->getBigBlind()) << "no blind level was sent";

    // Notices change the same state.
    t->setDeskNum(push("EvtMttGameDeskNum", "").get());
    // The desk number is changed only by a notice that carries one, so an empty notice cannot wipe
    // the 4 from my enter push.
    EXPECT_EQ(t->getDeskNum(), 4) << "a notice without a number keeps it";
    t->setDeskNum(push("EvtMttGameDeskNum", "desk_num: 6").get());
    EXPECT_EQ(t->getDeskNum(), 6);
    // Both setters take the number as it stands in a notice and store it as a yes or no, with 0
    // switching off what my enter push had switched on.
    t->setRankWait(0);
    t->setLoseRebuyAddon(0);
    EXPECT_FALSE(t->isRankWait());
    EXPECT_FALSE(t->getIsLoseRebuyAddon());
}

TEST_F(ModeDeskTest, BreaksAndLossNotices) {
    auto t = mtt();
    enter(*t, "op_uin: 1001 status: 1 " + user(1001, 0, IN_GAME, 500) + user(1002, 1, IN_GAME, 500));
    t->updateMttMidRestInfo(*push("EvtMttMiddleRest", "rest_remain_time: 300 on_rest: 1"));
    EXPECT_EQ(t->getStatus(), 1) << "no status: the desk keeps its own";
    EXPECT_EQ(t->getMttMidRestTime(), 300);
    // The two fields treat absence in opposite ways: a missing status leaves the desk as it is,
    // while a missing rest time resets the countdown from 300 to 0.
    t->updateMttMidRestInfo(*push("EvtMttMiddleRest", "status: 4 on_rest: 1"));
    EXPECT_EQ(t->getStatus(), 4);
    EXPECT_EQ(t->getMttMidRestTime(), 0) << "absent: 0";

    namespace OP = GC::MTT_USER_OP;
    // Only the LOSE operation marks a player as out. MERGE names the same player first, to show
    // that other operations leave the status alone.
    t->updateUserByOp(*push("EvtMttUserOp", "op: " + std::to_string(OP::MERGE) + " uin: 1001"));
    EXPECT_EQ(t->getUserByUin(1001)->status, IN_GAME);
    t->updateUserByOp(*push("EvtMttUserOp", "op: " + std::to_string(OP::LOSE) + " uin: 1001"));
    EXPECT_EQ(t->getUserByUin(1001)->status, LOSE);
    EXPECT_EQ(t->getUserByUin(1002)->status, IN_GAME);
    // The sit-and-go desk answers the same question with no for a player who is out, so the two
    // kinds must keep their own versions of it.
    EXPECT_TRUE(t->getUserIsSeated(1001)) << "a tournament seat stays taken when its player is out";
    EXPECT_FALSE(t->getUserIsSeated(1003));
    EXPECT_TRUE(t->isMatchUserLose(1001));
}

TEST_F(ModeDeskTest, TheTournamentInformationReply) {
    auto t = mtt();
    EXPECT_FALSE(t->getMTTGameInfo());
    t->updateMTTGameInfo(push("MttContestInfoRsp",
                              "name: 'Sunday' player_curr_num: 40 current_pool: 5000 margin: 200 event_desc: 'd' "
                              "blind_conf_num: 2 rank_list { rank: 1 reward: 3000 } "
                              "manager_list { openid: 'o1' nick: 'boss' }")
                             .get());
    // The record is held in a local so that the last check can compare pointers and show that a
    // null reply leaves it where it is.
    auto info = t->getMTTGameInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Sunday");
    EXPECT_EQ(info->player_curr_num, 40);
    EXPECT_EQ(info->margin, 200);
    EXPECT_EQ(info->blind_conf_num, 2);
    ASSERT_EQ(info->rank_list.size(), 1u);
    EXPECT_EQ(info->rank_list[0].reward, 3000);
    ASSERT_EQ(info->manager_list.size(), 1u);
    EXPECT_EQ(info->manager_list[0].nick, "boss");
    t->updateMTTGameInfo(nullptr);
    EXPECT_EQ(t->getMTTGameInfo(), info);
}

// ---- Omaha --------------------------------------------------------------------------------------------

TEST_F(ModeDeskTest, OmahaBlindsAndPricesReadTheOmahaConfiguration) {
    auto o = omaha();
    EXPECT_FALSE(o->getBigBlind());
    EXPECT_TRUE(o->getRoomInfo()) << "an empty record before the first build";

    // Both configurations are sent with different values for the same fields, such as blinds of 1
    // and 2 against 5 and 10, so each getter shows which record it read.
    enter(*o,
          "op_uin: 1001 conf { normal_room_conf { small_blind: 1 big_blind: 2 buyin_list: 100 "
          "show_rest_card_diamond: 1 call_time_diamond_list: 1 } "
          "omaha_room_conf { small_blind: 5 big_blind: 10 buyin_list: 400 buyin_list: 800 "
          "show_rest_card_diamond: 7 call_time_diamond_list: 2 call_time_diamond_list: 4 "
          "insurance_sheets { outs_num: 8 claim_odds: 4.5 game_type: 52 } } }");
    // The odds sheet in the push names game type 52, and the desk is given the same number before
    // it is asked for the odds of 8 outs.
    o->setGameType(52);
    EXPECT_EQ(o->getSmallBlind(), 5);
    EXPECT_EQ(o->getBigBlind(), 10);
    EXPECT_EQ(o->getRoomBuyinList(), (std::vector<std::int64_t>{400, 800}));
    EXPECT_EQ(o->getCheckLeftCardDiamond(), 7);
    EXPECT_EQ(o->getCallTimeDiamondList(), (std::vector<std::int64_t>{2, 4}));
    EXPECT_EQ(o->getOddsByOuts(8), 4.5) << "the odds table of the Omaha record";
    EXPECT_EQ(o->getRoomInfo(), o->omahaRoomConfig);
    EXPECT_FALSE(o->normalRoomConfig) << "the ordinary record is never built here";

    // The settings notice changes the Omaha record's buy-in list.
    o->updateSettinDeskInfo(*push("EvtSettingDesk", "buyin_list: 500"));
    // The notice replaces the list and does not add to it: 400 and 800 are gone and only 500 is
    // left.
    EXPECT_EQ(o->getRoomBuyinList(), (std::vector<std::int64_t>{500}));

    // My next enter push without a configuration drops it.
    enter(*o, "op_uin: 1001");
    // The desk must not go on answering with the blinds of the earlier configuration, so the big
    // blind is empty again and not 10.
    EXPECT_FALSE(o->getBigBlind());
    EXPECT_TRUE(o->getRoomBuyinList().empty());

    // The ordinary table reads only its own record from the same push.
    enter(*desk, "op_uin: 1001 conf { omaha_room_conf { big_blind: 10 } }");
    // The big blind of 10 was sent, but under the Omaha record, so the ordinary desk has to answer
    // that it knows none.
    EXPECT_FALSE(desk->getBigBlind());
}

}  // namespace
