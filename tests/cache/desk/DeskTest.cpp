/*
 * Feeds a desk model pushes written as protobuf text and compares the state it caches with values
 * written out by hand. Most tests apply an entry push first, because it brings the seat limit,
 * room configuration and player list that later bets, folds, starts and results build on. The
 * model keeps an ordered table list beside a wider set of player records, and many checks turn on
 * which of the two a push changes. After a push the model can also render its state as a check
 * text, whose fingerprint must agree with the one the server sends. The fixture holds what lies
 * outside the desk, such as my uin, my balances and the log lines, so side effects can be checked
 * too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cache/desk/Desk.h"
#include "cache/desk/DeskFixture.h"
#include "cache/desk/MTTDesk.h"
#include "cache/desk/OmahaDesk.h"
#include "cache/desk/SNGDesk.h"
#include "common/CMD.h"
#include "common/ChipMath.h"
#include "net/Pb.h"
#include "res/GameTxt.h"

using namespace rarov;
using cache::Desk;
using test::user;

namespace {

namespace K = cache::DeskCmdKey;

// Adds nothing to the fixture and only gives these tests their own suite name. The desk, the push
// builder and the captured balances and log all come from the base class.
class DeskModelTest : public test::DeskFixture {};

// ---- construction and defaults -----------------------------------------------------------------

TEST_F(DeskModelTest, AFreshDeskAnswersItsDefaults) {
    // The room record can be dereferenced before any push has come; only its fields are missing.
    // EXPECT_FALSE on an optional tests presence and not value, so a field that was present with 0
    // would fail here.
    EXPECT_FALSE(desk->getRoomInfo()->big_blind);
    EXPECT_FALSE(desk->getBigBlind());
    EXPECT_FALSE(desk->getSmallBlind());
    EXPECT_EQ(desk->getDefaultTime(), 12);
    EXPECT_EQ(desk->getInviteCode(), "XXYYZZ");
    EXPECT_EQ(desk->getKeyType(), 0);
    EXPECT_EQ(desk->getTotalChips(), 0);
    EXPECT_EQ(desk->getPreviousBet(), 0);
    EXPECT_EQ(desk->getMustSpend(), 0);
    EXPECT_EQ(desk->getPotChips(), 0);
    EXPECT_EQ(desk->getShortcutAction(), -1);
    // Room 0 is a present value here, unlike the desk id on the next line, which is absent.
    // Calling setRoomId with no argument is what removes it.
    EXPECT_EQ(desk->getRoomId(), 0);
    EXPECT_FALSE(desk->getDeskId());
    EXPECT_EQ(desk->getStatus(), 0);
    EXPECT_EQ(desk->getOpUin(), 0);
    EXPECT_EQ(desk->getPlayerOpPastTime(), 0);
    EXPECT_FALSE(desk->getNextUin());
    EXPECT_FALSE(desk->getIsGlobalSilent());
    EXPECT_FALSE(desk->getCustomizeInfo());
    EXPECT_FALSE(desk->getNotOverMultiShareCards()) << "absent until the first enter push";
    EXPECT_FALSE(desk->getTotalChipsDetails());
    EXPECT_TRUE(desk->getDeskDelayTimeSheetInfo().empty());
    EXPECT_TRUE(desk->getClaimList().empty());
    EXPECT_TRUE(desk->getMultiCards().empty());
    EXPECT_TRUE(desk->getShareCards().empty());
    EXPECT_TRUE(desk->getMaxHandCards().empty());
    EXPECT_FALSE(desk->getNewHandBlindType());
    EXPECT_FALSE(desk->getIsManagerByUin(test::DeskFixture::ME)) << "no manager list has arrived";
    // Once an odds table has arrived, 25 outs would answer the fallback of 0.5. With no table at
    // all the answer is 0, so the fallback depends on having one.
    EXPECT_EQ(desk->getOddsByOuts(25), 0) << "no odds table";
    EXPECT_EQ(desk->HAND_CARD_NUM, 2);
    EXPECT_EQ(desk->event_uuid, 0);
    EXPECT_TRUE(desk->getRiskNormalInfo()) << "an empty offer record";
    EXPECT_FALSE(desk->getProtocolPollInfo());
    EXPECT_TRUE(desk->CanOccupySeat());
    EXPECT_FALSE(desk->isEventGame());
    EXPECT_FALSE(desk->getViewUin());
    EXPECT_TRUE(desk->getRoomRewardInfo().empty());
    // Six flags share one expectation, so any single one being set fails it.
    EXPECT_FALSE(desk->getIsGaming() || desk->getIsGamingRealy() || desk->getIsGameOverSettling() ||
                 desk->isGameSettling || desk->getIsShowLeftCard() || desk->getSettlement());

    // The name is looked up at the call and not stored at construction: the same desk answers
    // nothing now and the loaded text three lines further down.
    EXPECT_FALSE(desk->getGameTypeName()) << "no text table loaded";
    rt->gameTxt = makeOwned<GameTxt>();
    ASSERT_TRUE(rt->gameTxt->loadFromString(R"({"game_type_name_nomal": "Hold'em"})", "en"));
    EXPECT_EQ(desk->getGameTypeName(), "Hold'em");
}

TEST_F(DeskModelTest, SettersGivenNothingClearOrKeepAsEachSays) {
    // Raising this flag raises getIsGaming with it. The reverse does not hold, since a hand start
    // raises getIsGaming alone.
    desk->setIsGamingRealy(true);
    EXPECT_TRUE(desk->getIsGaming());
    desk->setIsGamingRealy();
    EXPECT_FALSE(desk->getIsGamingRealy());
    EXPECT_FALSE(desk->getIsGaming()) << "given nothing, both flags are false";

    // Here a call without an argument means no news, unlike the setters around it, where it clears
    // the value. Callers that pass on an optional field rely on this difference.
    desk->updateNewHandBlindType(2);
    desk->updateNewHandBlindType();
    EXPECT_EQ(desk->getNewHandBlindType(), 2) << "given nothing, the old value stays";

    // A fresh desk answers a present 0, which would fail the check below. The empty call has to
    // remove the value, not set it to 0.
    desk->setRoomId();
    EXPECT_FALSE(desk->getRoomId()) << "the controller makes the room absent when the view goes";
}

// ---- command map ---------------------------------------------------------------------------------

TEST_F(DeskModelTest, TheOrdinaryMapSendsEveryKeyWithItsCommand) {
    // The numbers are written out instead of being taken from the CMD constants, so a constant
    // changed by mistake fails here as well as a key wired to the wrong command.
    const std::pair<std::string_view, int> expected[] = {
        {K::queryDeskCmd, 8061},           {K::clientStartGameReqCmd, 8023},  {K::exitDeskReqCmd, 8059},
        {K::giveUpReqCmd, 8068},           {K::followBetReqCmd, 8066},        {K::gameUserStandUpCmd, 8004},
        {K::gameUserSitDownCmd, 8011},     {K::userCallTimeCmd, 8024},        {K::confirmFoldCmd, 8045},
        {K::showCardsReqCmd, 8062},        {K::setShortcutActionCmd, 8049},   {K::occupySeatCmd, 8054},
        {K::showResetShareCardsCmd, 8043}, {K::checkSettlement, 8104},        {K::settlementReq, 8105},
        {K::setStraddleCmd, 8016},         {K::checkChipToSitDownCmd, 8013},  {K::getSupplyChipsInfoCmd, 8042},
        {K::exchangeChipsCmd, 8008},       {K::handsCardCollectCmd, 8046},    {K::setNoviceJoinTypeCmd, 8048},
        {K::requestProfitCmd, 8064},       {K::gameLastRecordCmd, 8065},      {K::queryDeskInfoCmd, 8035},
        {K::pauseDeskCmd, 8036},           {K::restartDeskCmd, 8040},         {K::settingDeskCmd, 8038},
        {K::disbandDeskCmd, 8017},         {K::userStartGameCmd, 8047},       {K::gameDeskChatCmd, 8070},
        {K::inviteFriendCmd, 8020},        {K::userPermsListCmd, 8051},       {K::editUserPermsCmd, 8052},
        {K::getUserPermsCmd, 8053},        {K::userComFirmRiskTypeCmd, 8027}, {K::userRiskDelayCmd, 8029},
        {K::leadToBehindRiskReqCmd, 8072}, {K::behindToLeadRiskReqCmd, 8074}, {K::buyInsuranceCmd, 8076},
        {K::userInsuranceActionCmd, 8031}, {K::goInsuranceMainUICmd, 8033},   {K::riskDetailCmd, 8050},
    };
    // Two separate faults are caught for each key: a wrong number in the desk's map, and a number
    // the command table does not know. The trace names the key, which the bare numbers would not.
    for (const auto& [key, number] : expected) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(desk->getReqCmd(key), number);
        ASSERT_NE(CMD::find(number), nullptr) << "a number of the command table";
    }
    // The loop proves that the listed keys are served, and the size proves that nothing else is.
    // This works only while the list names each key once, as a repeated key would count twice here
    // and once in the map.
    EXPECT_EQ(desk->getReqCmd().size(), std::size(expected)) << "no other key";
    // Keys the ordinary table does not serve give no command at all, never 0.
    for (auto key : {K::startAutoPlayReqCmd, K::cancelAutoPlayReqCmd, std::string_view("noSuchKey")}) {
        // The autoplay keys exist as names but belong to the mode desks. An absent answer lets a
        // caller tell that the command is not offered, where a 0 could be sent as if it were a
        // command number.
        EXPECT_EQ(desk->getReqCmd(key), std::nullopt) << key;
    }
}

// A table kind in the way the mode models build theirs: one group run first and then changed, one
// group replaced whole, and keys added after the groups.
class ModeDesk : public Desk {
public:
    // Takes the passkey and context that Desk::create passes on. Desks are built through create,
    // so the command map is filled after the object is complete.
    ModeDesk(Passkey key, cache::DeskContext context) : Desk(key, std::move(context)) {}
    // Counts the group overrides that run. A base class constructor cannot reach a derived
    // override in C++, and this initializer runs after the base constructor, so a count above 0
    // shows that the map was filled in a later phase.
    int groupsRun = 0;

protected:
    // The base call comes first because it fills the map through the groups. The autoplay key is
    // added afterwards, so no group can overwrite it.
    void initCMD() override {
        Desk::initCMD();
        cmd.set(K::startAutoPlayReqCmd, CMD::CMD_SNG_START_AUTOPlAY);
    }
    // Runs the base group and then replaces one entry: requestProfitCmd goes from 8064 to 8304. In
    // the opposite order the base group would put 8064 back.
    void initDialogCMD() override {
        Desk::initDialogCMD();
        cmd.set(K::requestProfitCmd, CMD::CMD_SNG_PERIOD_STAT_REQ);
        ++groupsRun;
    }
    // Leaves out the base call on purpose, so the other keys of this group, such as riskDetailCmd,
    // stay unset for this kind of desk.
    void initRiskCMD() override {
        cmd.set(K::buyInsuranceCmd, CMD::CMD_OMAHA_BUY_INSURANCE_REQ);
        ++groupsRun;
    }
};

TEST_F(DeskModelTest, AModeOverridesGroupsOfTheMapBecauseConstructionHasTwoPhases) {
    auto mode = Desk::create<ModeDesk>(context());
    // One run of the dialog group and one of the risk group make 2. A count of 0 would mean that
    // the base versions ran instead, and 4 that the map was filled twice.
    EXPECT_EQ(mode->groupsRun, 2) << "the overrides ran during the desk's construction";
    EXPECT_EQ(mode->getReqCmd(K::requestProfitCmd), 8304);
    EXPECT_EQ(mode->getReqCmd(K::queryDeskInfoCmd), 8035) << "the rest of the base group stays";
    EXPECT_EQ(mode->getReqCmd(K::buyInsuranceCmd), 8932);
    EXPECT_EQ(mode->getReqCmd(K::riskDetailCmd), std::nullopt) << "a group replaced whole sets only its own keys";
    EXPECT_EQ(mode->getReqCmd(K::startAutoPlayReqCmd), 8303);
    EXPECT_EQ(mode->getReqCmd(K::followBetReqCmd), 8066);
}

// ---- one hand from my entry to the result ------------------------------------------------------------

TEST_F(DeskModelTest, AScriptedHandKeepsTheModelAndTheCheckTextInStepWithTheServer) {
    // Taken before any push and read throughout the hand. A model that swapped in a new record,
    // instead of filling this one, would leave the pointer with stale cards and fail the checks on
    // it.
    const auto held = desk->getPlayInfo();

    // My entry: I sit at seat 3 and 1002 at seat 0; the server lists me first.
    auto enter =
        push("EvtDeskUserEnter",
             "op_uin: 1001 roomid: 7 deskid: 70 status: 0 total_chips: 0 creator_id: 1001 "
             "invite_code: 'ABC123' seat_limit: 6 carry_min: 200 carry_max: 2000 gold: 800 diamond_amount: 9 " +
                 user(1001, 3, 1020, 1000, "nick: 'me' openid: 'o1'") + user(1002, 0, 1020, 2000) +
                 "play_info { cards: -1 cards: -1 } manager_ids: 1002 "
                 "cm_data { name: 'Friday' master_uin: 1002 } "
                 "conf { normal_room_conf { small_blind: 5 big_blind: 10 buyin_list: 200 buyin_list: 400 "
                 "insurance_sheets { outs_num: 4 claim_odds: 8.5 game_type: 50 } } }");
    ASSERT_TRUE(enter);
    // Odds rows are matched against the desk's game type. The row for 4 outs in this push has type
    // 50, so the desk must be of that type for the row to be found.
    desk->setGameType(50);
    desk->updateCacheByInput(*enter);
    EXPECT_EQ(desk->getDeskId(), 70);
    EXPECT_EQ(desk->getInviteCode(), "ABC123");
    EXPECT_EQ(desk->getDefaultTime(), 12) << "no op_time";
    EXPECT_EQ(desk->getBigBlind(), 10);
    EXPECT_EQ(desk->getRoomBuyinList(), (std::vector<std::int64_t>{200, 400}));
    EXPECT_EQ(desk->getOddsByOuts(4), 8.5);
    EXPECT_EQ(gold, 800);
    EXPECT_EQ(diamonds, 9);
    EXPECT_EQ(defaultsFilled, std::vector<int>{4}) << "the presets still at their default get theirs";
    EXPECT_EQ(desk->getCustomAddBetList(), std::vector<std::string>(4, "0.5"));
    EXPECT_EQ(desk->getRealCustomAddBetList(), std::vector<std::string>(4, "real"));
    EXPECT_TRUE(desk->getIsCreatorByUin(1001));
    EXPECT_TRUE(desk->getIsMasterByUin(1002));
    EXPECT_TRUE(desk->getIsManagerByUin(1002));
    EXPECT_FALSE(desk->getIsManagerByUin(1001));
    EXPECT_EQ(desk->getUserList().front()->nick, "me") << "the table list keeps the server's order";
    EXPECT_EQ(held, desk->getPlayInfo()) << "my hand record keeps its identity";
    EXPECT_EQ(held->cards, (cache::Cards{-1, -1}));
    // Three parts are separated by bars: the players as uin&status&chips joined by commas, the
    // board cards, and the total chips. Seat 0 puts 1002 before me at seat 3, the empty middle
    // part means no board yet, and the last 0 is total_chips.
    EXPECT_EQ(checkText(CMD::INPUT_GAME_EVT), "1002&1020&2000,1001&1020&1000||0") << "seat order";

    // Another player enters to watch; the check covers the seated players and the total.
    auto watcher = push("EvtDeskUserEnter", "op_uin: 1003 status: 0 total_chips: 0 " + user(1001, 3, 1020, 1000) +
                                                user(1002, 0, 1020, 2000) + "fingerprint: '" +
                                                test::fingerprintOf("1002&1020&2000,1001&1020&1000||0") + "'");
    desk->updateCacheByInput(*watcher);
    // The judgement rebuilds the text from cached state, so a push must be applied before its
    // fingerprint is judged.
    EXPECT_TRUE(desk->judgeMD5Checksum(CMD::INPUT_GAME_EVT, pb::getString(*watcher, "fingerprint")));
    EXPECT_EQ(gold, 800) << "another player's entry does not touch my balance";
    EXPECT_EQ(desk->getBigBlind(), 10) << "nor the room configuration";

    // The hand starts: blinds posted, my two cards dealt.
    auto start = push("EvtGameStart",
                      "status: 1 total_chips: 15 dealer: 1002 dealer_seatid: 0 sb_seatid: 0 bb_seatid: 3 "
                      "next_uin: 1002 " +
                          user(1001, 3, 1030, 990, "round_chips: 10") + user(1002, 0, 1030, 1995, "round_chips: 5") +
                          "play_info { cards: 12 cards: 33 min_bet: 5 max_bet: 990 }");
    desk->updateCacheByStart(*start);
    EXPECT_EQ(desk->getStatus(), 1);
    EXPECT_TRUE(desk->getIsGaming());
    EXPECT_FALSE(desk->getIsGamingRealy()) << "set when the deal has been shown";
    EXPECT_EQ(held->cards, (cache::Cards{12, 33}));
    EXPECT_EQ(held->min_bet, 5);
    // Asserted because the next line dereferences it. The start makes the pot list present but
    // empty, which is different from the absent list of a fresh desk.
    ASSERT_TRUE(desk->getTotalChipsDetails());
    EXPECT_TRUE(desk->getTotalChipsDetails()->empty());
    // The amount is the total less the round chips of the players: 15 - (10 + 5) = 0.
    EXPECT_EQ(desk->getEnterTotal(), 0) << "all chips are still in front of the players";
    EXPECT_EQ(checkText(CMD::GAME_STAR_EVT), "1002&1030&1995,1001&1030&990||15");

    // 1002 calls: its record takes the bet, the total grows; my pot share does not move.
    auto call = push("EvtUserFollowBet",
                     "total_chips: 20 next_uin: 1001 op_user { uin: 1002 status: 1030 chips: 1990 "
                     "round_chips: 10 bet_chips: 5 bet_type: 1 pot_chips: 10 }");
    desk->updateCacheByBet(*call);
    EXPECT_EQ(desk->getUserByUin(1002)->bet_type, 1);
    EXPECT_EQ(desk->getPotChips(), 0) << "only my own bet moves my pot chips";
    EXPECT_EQ(checkText(CMD::FOLLOW_RESPONSE_EVT), "1002&1030&1990,1001&1030&990||20");

    // The flop: board, my hand record and the pots.
    auto flop = push("EvtOpenShareCards",
                     "next_uin: 1002 share_cards: 4 share_cards: 8 share_cards: 16 "
                     "play_info { cards: 12 cards: 33 max_hand_cards: 12 max_share_cards: 4 } "
                     "total_chips_detail { chips: 20 users: 1001 users: 1002 } "
                     "users { uin: 1001 formations { share_cards_num: 3 cards_formation: 2 } }");
    // One flop push is applied by four calls, each taking its own part: the board, my hand, the
    // pots and the card formations. Leaving one out leaves that part of the model at its state
    // from before the flop.
    desk->updateByShareCards(*flop);
    desk->updatePlayInfo(pb::getMessage(*flop, "play_info"));
    desk->updateTotalChipsDetails(*flop);
    desk->updateCardsFormation(*flop, "users");
    EXPECT_EQ(desk->getShareCards(), (cache::Cards{4, 8, 16}));
    EXPECT_EQ(desk->getMaxHandCards(), cache::Cards{12});
    EXPECT_EQ((*desk->getTotalChipsDetails())[0]->users, (std::vector<std::int64_t>{1001, 1002}));
    // The key is the number of board cards. The push gives a formation for 3 cards only, so asking
    // for 4 answers nothing instead of repeating the flop's value.
    EXPECT_EQ(desk->getSelfCardTypeByKey(3), 2);
    EXPECT_EQ(desk->getSelfCardTypeByKey(4), std::nullopt);
    // The flop push carries no round chips, so both players still have 10 against a total of 20,
    // and 20 - (10 + 10) = 0. The value moves only when a later push brings new round chips.
    EXPECT_EQ(desk->getEnterTotal(), 0) << "this model's round chips still show the blinds";
    EXPECT_EQ(checkText(CMD::OPEN_SHARE_CARDS_EVT), "1002&1030&1990,1001&1030&990|4&8&16|20");

    // I bet 100.
    auto bet = push("EvtUserFollowBet",
                    "total_chips: 120 next_uin: 1002 op_user { uin: 1001 status: 1030 chips: 890 "
                    "round_chips: 100 bet_chips: 100 bet_type: 4 pot_chips: 110 } "
                    "play_info { cards: 12 cards: 33 min_bet: 0 }");
    // This time the bettor is me, so pot_chips is taken over. My stack goes from 990 to 890 and
    // the total from 20 to 120.
    desk->updateCacheByBet(*bet);
    EXPECT_EQ(desk->getPotChips(), 110);
    // My round chips are now 100 and 1002 still has 10 from before the flop, so 120 - (100 + 10) =
    // 10.
    EXPECT_EQ(desk->getEnterTotal(), 10) << "total minus the round chips in front of the players";
    EXPECT_EQ(checkText(CMD::FOLLOW_RESPONSE_EVT), "1002&1030&1990,1001&1030&890|4&8&16|120");

    // 1002 folds.
    auto fold = push("EvtUserGiveUp",
                     "op_uin: 1002 total_chips: 120 next_uin: 0 "
                     "op_user { uin: 1002 status: 1050 chips: 1990 call_time_using: 0 }");
    // The fold is passed as a pointer because a caller may have no message to give, in which case
    // the model is left alone. The fold reaches both the separate op_user record and the player's
    // own record.
    desk->updateCacheByGiveUp(fold.get());
    EXPECT_EQ(desk->getOpUser()->status, 1050);
    EXPECT_EQ(desk->getUserByUin(1002)->status, 1050);
    EXPECT_FALSE(desk->isPlayingGame(1002));
    EXPECT_TRUE(desk->isPlayingGame(1001));
    EXPECT_EQ(checkText(CMD::GIVEUP_RESPONSE_EVT), "1002&1050&1990,1001&1030&890|4&8&16|120");
    // The fingerprint comes from the model's own text, whose content the check above has already
    // pinned. What is tested here is that judging under the give-up command builds that same text.
    auto foldPush =
        push("EvtUserGiveUp", "fingerprint: '" + test::fingerprintOf(checkText(CMD::GIVEUP_RESPONSE_EVT)) + "'");
    EXPECT_TRUE(desk->judgeMD5Checksum(CMD::GIVEUP_RESPONSE_EVT, pb::getString(*foldPush, "fingerprint")));

    // The result: I win the pot.
    desk->setIsGameOverSettling(true);
    auto over =
        push("EvtGameOver", "winners: 1001 result { chips: 120 settle { uin: 1001 chips: 120 } } " +
                                user(1001, 3, 1030, 1010, "max_cards: 12 max_cards: 33 max_cards_formation: 2") +
                                user(1002, 0, 1050, 1990) +
                                "net_profits { uin: 1001 chips: 110 } net_profits { uin: 1002 chips: -110 } "
                                "play_info { cards: 12 cards: 33 status: 1030 }");
    desk->updateCacheByOver(*over);
    // The push has no desk status of its own, and the 1030 inside play_info is my status. The
    // update itself returns the desk to 0 and clears the 110 pot chips left from my bet.
    EXPECT_EQ(desk->getStatus(), 0);
    EXPECT_EQ(desk->getPotChips(), 0);
    EXPECT_FALSE(desk->getIsGamingRealy() || desk->getIsGaming());
    ASSERT_EQ(desk->getWinnerList().size(), 1u);
    EXPECT_EQ(desk->getWinnerList()[0]->uin, 1001);
    ASSERT_EQ(desk->getResult().size(), 1u);
    EXPECT_EQ(desk->getResult()[0]->settle[0].chips, 120);
    // The pot list is rebuilt from the result entries: one result of 120 chips gives one pot of
    // 120, replacing the pot the flop announced.
    ASSERT_EQ(desk->getTotalChipsDetails()->size(), 1u);
    EXPECT_EQ((*desk->getTotalChipsDetails())[0]->chips, 120);
    EXPECT_TRUE((*desk->getTotalChipsDetails())[0]->users.empty()) << "result pots name no players";
    EXPECT_EQ(desk->getUserByUin(1001)->max_cards_formation, 2);
    EXPECT_EQ(desk->getNetProfit()->at(1).chips, -110);
    // This overload answers one entry for each uin asked for, in the same order. A uin without a
    // record leaves a null at its place, so callers must test an entry before reading it.
    EXPECT_TRUE(desk->getWinnerList(std::vector<std::int64_t>{1001, 4242})[1] == nullptr) << "no record: a hole";
}

// ---- updates ---------------------------------------------------------------------------------------

TEST_F(DeskModelTest, MyEnterRebuildsTheRoomConfigurationAndBalancesOnlyFromWhatItCarries) {
    auto first = push("EvtDeskUserEnter", "op_uin: 1001 gold: 300 conf { normal_room_conf { big_blind: 10 } }");
    desk->updateCacheByInput(*first);
    EXPECT_EQ(desk->getBigBlind(), 10);
    EXPECT_EQ(gold, 300);

    // The same again without conf, gold, diamonds, op_time or key_type.
    auto bare = push("EvtDeskUserEnter", "op_uin: 1001");
    // My own entry treats missing data in two ways. The room configuration is rebuilt and so loses
    // what is not sent, while the balances change only when the push carries them.
    desk->updateCacheByInput(*bare);
    EXPECT_FALSE(desk->getBigBlind()) << "the previous configuration is dropped";
    EXPECT_EQ(gold, 300) << "a push without a balance leaves it as it was";
    // No push in this test carries diamonds, so this is still the fixture's starting balance.
    EXPECT_EQ(diamonds, 5);
    EXPECT_EQ(desk->getDefaultTime(), 12);
    EXPECT_EQ(desk->getKeyType(), 0);
    EXPECT_EQ(desk->getGroupId(), 0) << "a whole number, 0 when absent";
    // After the first entry the list is present even when the push had nothing for it, so a reader
    // can tell "entered, none" from "not entered yet".
    ASSERT_TRUE(desk->getNotOverMultiShareCards());
    EXPECT_TRUE(desk->getNotOverMultiShareCards()->empty());

    // Before login nothing is mine.
    myUin.reset();
    auto other = push("EvtDeskUserEnter", "op_uin: 1001 gold: 1");
    desk->updateCacheByInput(*other);
    EXPECT_EQ(gold, 300);
}

TEST_F(DeskModelTest, BetsAndFoldsAboutPlayersOutsideTheTableList) {
    auto enter = push("EvtDeskUserEnter", "op_uin: 1001 " + user(1001, 0, 1030, 500) + user(1002, 1, 1030, 500));
    desk->updateCacheByInput(*enter);

    auto bet = push("EvtUserFollowBet", "op_user { uin: 2002 chips: 70 }");
    desk->updateCacheByBet(*bet);
    // Two lookups are compared here. getUserWithUinInAll searches all the records, while
    // getUserByUin answers only for players on the table list. A bet may add a record but never a
    // seat.
    EXPECT_EQ(desk->getUserWithUinInAll(2002)->chips, 70) << "a record is made for an unknown bettor";
    EXPECT_FALSE(desk->getUserByUin(2002)) << "but it is not seated";
    EXPECT_EQ(desk->getUserNumber(), 2);

    auto fold = push("EvtUserGiveUp", "op_uin: 2002 op_user { uin: 2002 status: 1050 }");
    // A fold is handled differently from a bet: where an unknown bettor gains a record, an unknown
    // folder loses the one it had, and the event is logged.
    desk->updateCacheByGiveUp(fold.get());
    EXPECT_EQ(desk->getOpUser()->uin, 2002) << "op_user is replaced all the same";
    EXPECT_FALSE(desk->getUserWithUinInAll(2002)) << "the stray record is dropped";
    EXPECT_TRUE(logged("op_user 2002 is not in the table list"));
    desk->updateCacheByGiveUp(nullptr);
    EXPECT_EQ(desk->getOpUser()->uin, 2002) << "no message: nothing";

    // Stand-up: the player leaves the list and keeps the record.
    auto stand = push("EvtUserStandUp", "op_uin: 1002 " + user(1001, 0, 1030, 500));
    // The users list in the push becomes the whole table list, so 1002 leaves it simply by not
    // being named.
    desk->updateCacheByStandUp(*stand);
    EXPECT_FALSE(desk->getUserByUin(1002));
    EXPECT_TRUE(desk->getUserWithUinInAll(1002));
    // My status is still 1030, which would count as playing; the answer is false because the test
    // also needs at least two listed players.
    EXPECT_FALSE(desk->isPlayingGame(1001)) << "one player listed is no game";
    // The two setters differ in reach. The chips of 1002 stay at 500 because it is off the list,
    // while the status below goes through to its record.
    desk->updateChipsByUin(1002, 1);
    EXPECT_EQ(desk->getUserWithUinInAll(1002)->chips, 500) << "only a listed player's chips";
    desk->updateStatusByUin(1002, 1010);
    EXPECT_EQ(desk->getUserWithUinInAll(1002)->status, 1010) << "any player with a record";
}

TEST_F(DeskModelTest, AStartEmptiesThePotsAndTheInvalidPool) {
    auto enter =
        push("EvtDeskUserEnter", "op_uin: 1001 status: 1 " + user(1001, 0, 1030, 500) + user(1002, 1, 1030, 500) +
                                     "total_chips_detail { chips: 40 users: 1001 }");
    desk->updateCacheByInput(*enter);
    // Entering with desk status 1 raises this flag at once, while a hand start leaves it down
    // until the deal has been shown.
    EXPECT_TRUE(desk->getIsGamingRealy()) << "the desk reply of a running hand";
    auto invalid = push("EvtInvalidPool", "uin: 1002 invalid_chips: 30 remain_chips: 530 total_chips: 10");
    // The 30 returned chips are recorded per player, and remain_chips also becomes the stack: 500
    // + 30 = 530. A player without an entry answers 0 returned chips.
    desk->updateInvalidPool(*invalid);
    EXPECT_TRUE(desk->isUsershaveInvalidPool());
    EXPECT_EQ(desk->getInvalidchipsByUin(1002), 30);
    EXPECT_EQ(desk->getInvalidchipsByUin(1001), 0);
    EXPECT_EQ(desk->getRemainchipsByUin(1002), 530);
    EXPECT_EQ(desk->getRemainchipsByUin(1001), 500) << "others answer their stack";
    EXPECT_EQ(desk->getUserByUin(1002)->chips, 530);
    EXPECT_EQ(desk->getTotalChips(), 10);

    // Lowered first so that the checks after the start show what the start does by itself: it
    // raises getIsGaming and leaves this flag down.
    desk->setIsGamingRealy(false);
    auto start = push("EvtGameStart", "status: 1 " + user(1001, 0, 1030, 495) + user(1002, 1, 1030, 520) +
                                          "straddle { available: 1 amount: 20 }");
    desk->updateCacheByStart(*start);
    EXPECT_TRUE(desk->getTotalChipsDetails()->empty());
    EXPECT_FALSE(desk->isUsershaveInvalidPool());
    EXPECT_TRUE(desk->getIsGaming());
    EXPECT_FALSE(desk->getIsGamingRealy());
    EXPECT_EQ(desk->getStraddleMy()->amount, 20);
}

TEST_F(DeskModelTest, AResultOfSeveralRunsKeepsTwoCardsPerExtraBoard) {
    // The first entry of multi_share_cards has three cards and the second has one, so both too
    // many and too few are covered. The second multi_cards of the user is left empty on purpose.
    auto over =
        push("EvtGameOver",
             user(1001, 0, 1030, 500, "multi_cards { max_cards: 1 max_cards_formation: 5 } multi_cards { }") +
                 "result { chips: 300 } result { chips: 100 settle { uin: 1001 chips: 100 } } "
                 "multi_share_cards { share_card: 40 share_card: 44 share_card: 48 winners: 1001 } "
                 "multi_share_cards { share_card: 41 } claim_list { uin: 1001 claim_gold: 60 insurance_round: 1 }");
    desk->updateCacheByOver(*over);
    // There is one entry per extra board. The first keeps 40 and 44 and has no place for 48; the
    // second has only 41, so its card2 is absent and not 0.
    ASSERT_EQ(desk->getMultiCards().size(), 2u);
    EXPECT_EQ(desk->getMultiCards()[0].card1, 40);
    EXPECT_EQ(desk->getMultiCards()[0].card2, 44);
    EXPECT_EQ(desk->getMultiCards()[1].card1, 41);
    EXPECT_FALSE(desk->getMultiCards()[1].card2);
    // One list per extra board, kept even when nobody is named as winner, so that index 1 still
    // means the second board.
    auto winners = desk->getMultiWinnerList();
    ASSERT_EQ(winners.size(), 2u);
    EXPECT_EQ(winners[0].size(), 1u);
    EXPECT_TRUE(winners[1].empty());
    EXPECT_TRUE(desk->getWinnerList().empty()) << "no winners: an empty list";
    EXPECT_EQ(desk->getResult().size(), 2u);
    EXPECT_EQ(desk->getClaimList().at(0).claim_gold, 60);
    const auto& runs = desk->getUserByUin(1001)->multi_cards;
    // The empty second run still takes a place, which keeps a player's runs in step with the
    // boards.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].max_cards_formation, 5);
    EXPECT_TRUE(runs[1].max_cards.empty());
    desk->clearMultiCards();
    EXPECT_TRUE(desk->getMultiCards().empty());
}

TEST_F(DeskModelTest, ABoardLongerThanAHandDealsIsToldApartAndCutOnAnEntry) {
    // Builds n board cards numbered from 2 upwards, so the cards that survive a cut can be told by
    // value.
    auto cards = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += "share_cards: " + std::to_string(2 + i) + " ";
        return out;
    };
    // Builds n extra boards of one card each; here the number of boards is tested and not their
    // length.
    auto runs = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += "multi_share_cards { share_card: " + std::to_string(40 + i) + " } ";
        return out;
    };
    struct Case {
        const char* shortName;
        std::string text;
        // An absent value means that the push fits. Otherwise this is the exact description
        // expected back.
        std::optional<std::string> overflow;
    };
    // The pairs sit on either side of each limit: 5 board cards pass and 6 are reported, 3 extra
    // boards pass and 4 are reported. The last case shows that entry pushes are measured too.
    const Case cases[] = {
        {"EvtOpenShareCards", cards(5), std::nullopt},
        {"EvtOpenShareCards", cards(6), "a board of 6 cards"},
        {"EvtGameOver", runs(3), std::nullopt},
        {"EvtGameOver", runs(4), "a board run 4 times"},
        {"EvtDeskUserEnter", cards(7), "a board of 7 cards"},
    };
    for (const auto& c : cases) EXPECT_EQ(Desk::boardOverflow(*push(c.shortName, c.text)), c.overflow) << c.text;

    // boardOverflow only describes the excess, while the entry update acts on it: of the seven
    // cards 2 to 8, the first five are kept and the cut is logged.
    desk->updateCacheByInput(*push("EvtDeskUserEnter", "op_uin: 1001 " + user(1001, 0, 1030, 900) + cards(7)));
    EXPECT_EQ(desk->getShareCards(), (cache::Cards{2, 3, 4, 5, 6}));
    EXPECT_TRUE(logged("board of 7 cards is cut at 5"));
}

TEST_F(DeskModelTest, NoticesChangeTheRoomSettings) {
    auto enter =
        push("EvtDeskUserEnter", "op_uin: 1001 conf { normal_room_conf { buyin_list: 100 } } cm_data { name: 'a' }");
    desk->updateCacheByInput(*enter);

    auto settings = push("EvtSettingDesk",
                         "insurance: 1 carry_min: 50 buyin_list: 300 buyin_list: 600 "
                         "cm_data { name: 'b' is_paused: 1 }");
    desk->updateSettinDeskInfo(*settings);
    EXPECT_EQ(desk->getInsurance(), 1);
    EXPECT_EQ(desk->getRoomCarryMin(), 50);
    EXPECT_FALSE(desk->getRoomCarryMax()) << "a field the notice lacks becomes absent";
    // The notice's list replaces the earlier one instead of being added to it, so the 100 from the
    // entry is gone.
    EXPECT_EQ(desk->getRoomBuyinList(), (std::vector<std::int64_t>{300, 600}));
    EXPECT_EQ(desk->getCustomizeInfo()->name, "b");

    auto pause = push("EvtPauseDesk", "immediate_effect: 1 cm_data { is_paused: 1 }");
    desk->updateWhenPauseGame(*pause);
    EXPECT_EQ(desk->getImmediateEffect(), 1);
    // The pause push has cm_data without a name. Nothing is merged, so the name 'b' from the
    // settings notice is lost as well.
    EXPECT_FALSE(desk->getCustomizeInfo()->name) << "the settings are replaced whole";

    auto managers = push("EvtDeskManager", "manager_ids: 1005");
    // The update takes either a push or nothing. A push sets the list, while nothing means no
    // news, so 1005 remains a manager after the second call.
    desk->updateManagerIds(*managers);
    EXPECT_TRUE(desk->getIsManagerByUin(1005));
    desk->updateManagerIds(std::nullopt);
    EXPECT_TRUE(desk->getIsManagerByUin(1005)) << "no list given: kept";

    auto rest = push("EvtOpenRestShareCards", "uin: 1002 share_cards: 9");
    // The push does carry card 9, yet only who looked is recorded, because uin 1002 is not mine.
    // The cards are stored when the uin is my own.
    desk->updateCheckLeftCardInfo(*rest);
    EXPECT_TRUE(desk->getIsShowLeftCard());
    EXPECT_EQ(desk->getWhoCheckLeftCardUin(), 1002);
    EXPECT_FALSE(desk->getLeftCardsInfo()) << "only the buyer gets the cards";
    auto mine = push("EvtOpenRestShareCards",
                     "uin: 1001 share_cards: 9 share_cards: 10 "
                     "user_cards { uin: 1002 seatid: 4 cards: 1 cards: 2 "
                     "formations { share_cards_num: 5 cards_formation: 3 } }");
    desk->updateCheckLeftCardInfo(*mine);
    ASSERT_TRUE(desk->getLeftCardsInfo());
    EXPECT_EQ(desk->getLeftCardsInfo()->share_cards, (cache::Cards{9, 10}));
    EXPECT_EQ(desk->getLeftCardsInfo()->user_cards.at(0).formations.at(0).cards_formation, 3);
}

// A room-settings notice may come before the room configuration exists: its buy-in list is kept
// in the record that every later read sees, on each table kind that keeps one.
TEST_F(DeskModelTest, ASettingsNoticeBeforeTheRoomConfigurationKeepsItsBuyInList) {
    const std::pair<const char*, std::shared_ptr<Desk>> kinds[] = {
        {"ordinary", Desk::create(context())},
        {"Omaha", Desk::create<cache::OmahaDesk>(context())},
        {"sit-and-go", Desk::create<cache::SNGDesk>(context())},
        {"tournament", Desk::create<cache::MTTDesk>(context())},
    };
    for (const auto& [name, d] : kinds) {
        SCOPED_TRACE(name);
        // No entry comes before this, so it is the first the desk hears of its room. The list must
        // land in a stored record and not in a temporary one made for the call.
        d->updateSettinDeskInfo(*push("EvtSettingDesk", "buyin_list: 300 buyin_list: 600"));
        EXPECT_EQ(d->getRoomBuyinList(), (std::vector<std::int64_t>{300, 600}));
        EXPECT_EQ(d->getRoomInfo(), d->getRoomInfo()) << "one record, not one per read";
    }
}

// ---- the table list -------------------------------------------------------------------------------------

TEST_F(DeskModelTest, AUinListedTwiceKeepsOneRecordAtItsFirstPlaceWithTheLastValues) {
    // Four entries name three players. With a seat limit of 3 this also shows that the limit
    // counts players and not entries, since 1003 keeps its place.
    auto enter =
        push("EvtDeskUserEnter", "op_uin: 1001 seat_limit: 3 total_chips: 0 " + user(1001, 0, 1030, 900) +
                                     user(1002, 3, 1030, 100) + user(1003, 5, 1030, 500) + user(1002, 3, 1050, 200));
    desk->updateCacheByInput(*enter);
    EXPECT_EQ(desk->_currentList, (std::vector<std::int64_t>{1001, 1002, 1003}));
    EXPECT_EQ(desk->getUserNumber(), 3);
    EXPECT_EQ(desk->getUserByUin(1002)->chips, 200);
    EXPECT_EQ(desk->getUserByUin(1002)->status, 1050);
    // The test asks about a given uin: a full table stops a newcomer, but not a player who already
    // has a seat there.
    EXPECT_FALSE(desk->fullDeskCanNotSupply(1002));
    EXPECT_TRUE(desk->fullDeskCanNotSupply(1004)) << "three seats, three players";
    EXPECT_EQ(checkText(CMD::INPUT_GAME_EVT), "1001&1030&900,1002&1050&200,1003&1030&500||0");
    EXPECT_TRUE(logged("uin 1002 is listed twice"));

    // While the end-of-hand display runs, a known player listed twice still shows what the display
    // shows, and a newcomer listed twice takes the last values.
    desk->setIsGameOverSettling(true);
    // Both players are listed twice with different values, so the test can tell a record that
    // stays frozen, takes the first entry or takes the last.
    auto sit = push("EvtDeskUserSitDown", "op_uin: 1004 " + user(1002, 3, 1020, 1) + user(1004, 1, 1020, 40) +
                                              user(1002, 3, 1020, 2) + user(1004, 1, 1020, 50));
    desk->updateCacheBySitDown(*sit);
    // Only the values are held during the display. Membership follows the push at once, so 1001
    // and 1003 are gone and 1004 is in.
    EXPECT_EQ(desk->_currentList, (std::vector<std::int64_t>{1002, 1004}));
    // The chips 1 and 2 and the status 1020 from the push are ignored, and 1002 keeps 200 and
    // 1050. The newcomer 1004 has nothing on display to protect, so it ends with 50.
    EXPECT_EQ(desk->getUserByUin(1002)->chips, 200);
    EXPECT_EQ(desk->getUserByUin(1002)->status, 1050);
    EXPECT_EQ(desk->getUserByUin(1004)->chips, 50);
}

TEST_F(DeskModelTest, TheTableListHoldsNoMorePlayersThanTheTableHasSeats) {
    // Players 2001, 2002, ... at seats 0, 1, ... (round the nine).
    auto crowd = [](int n, int first = 2001) {
        std::string out;
        // Chips rise with the index, so a player's stack shows which entry it was read from.
        for (int i = 0; i < n; ++i) out += user(first + i, i % 9, 1030, 100 + i);
        return out;
    };
    auto uins = [](int n, int first = 2001) {
        std::vector<std::int64_t> out;
        for (int i = 0; i < n; ++i) out.push_back(first + i);
        return out;
    };
    struct Case {
        const char* name;
        std::string limit;
        int listed;
        int kept;
    };
    // A missing limit and one of 40 both fall back to nine seats, so the push cannot lift the
    // bound. The largest case shows that the kept list does not grow with the message.
    const Case cases[] = {
        {"a six-seat table", "seat_limit: 6 ", 7, 6},
        {"exactly full", "seat_limit: 6 ", 6, 6},
        {"a seat limit no table has", "seat_limit: 40 ", 12, 9},
        {"no seat limit", "", 12, 9},
        {"a crowd", "seat_limit: 9 ", 100'000, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh desk and an empty log for each case, so that neither earlier records nor an
        // earlier cut message can satisfy the checks.
        desk = cache::Desk::create(context());
        printed.clear();
        desk->updateCacheByInput(*push("EvtDeskUserEnter", "op_uin: 1001 " + c.limit + crowd(c.listed)));
        EXPECT_EQ(desk->_currentList, uins(c.kept));
        EXPECT_EQ(desk->_user.size(), static_cast<std::size_t>(c.kept)) << "no record of a player left out";
        // The last player kept has its own values: with six kept, this is uin 2006 with 105 chips.
        // The next uin must have no record at all.
        EXPECT_EQ(desk->getUserByUin(2001 + c.kept - 1)->chips, 100 + c.kept - 1);
        EXPECT_FALSE(desk->getUserWithUinInAll(2001 + c.kept));
        // Checks both directions: a cut must be logged, and a table that is exactly full must not
        // be.
        EXPECT_EQ(logged("beyond the table's"), c.listed > c.kept);
    }

    // Later pushes hold to the seat limit the entry gave; a listed player named again beyond the
    // cut still takes the later entry's values, as a player listed twice does.
    desk = cache::Desk::create(context());
    desk->updateCacheByInput(*push("EvtDeskUserEnter", "op_uin: 1001 seat_limit: 3 " + crowd(3)));
    // This push gives no seat limit. 2004 and 2005 find no seat, and the second entry for 2002
    // comes after the cut but still updates its chips to 7, because 2002 is already listed.
    desk->updateCacheBySitDown(*push("EvtDeskUserSitDown", "op_uin: 2004 " + crowd(5) + user(2002, 1, 1050, 7)));
    EXPECT_EQ(desk->_currentList, uins(3));
    EXPECT_EQ(desk->getUserByUin(2002)->chips, 7);
    EXPECT_EQ(desk->getUserByUin(2002)->status, 1050);
    // The start brings four new players, of whom three fit. The records of 2001 to 2003 go with
    // their seats, which is why three records remain and not six.
    desk->updateCacheByStart(*push("EvtGameStart", "status: 1 " + crowd(4, 3001)));
    EXPECT_EQ(desk->_currentList, uins(3, 3001));
    EXPECT_EQ(desk->_user.size(), 3u);
}

TEST_F(DeskModelTest, ListsThatNameSpectatorsStopAtTheirCap) {
    std::string tags, managers;
    // 3000 entries must exceed the cap for the test to mean anything. If kMaxSpectators is ever
    // raised that far, this count has to grow with it.
    for (int i = 0; i < 3000; ++i) {
        tags += "play_tags { uin: " + std::to_string(5000 + i) + " tag_type: 1 } ";
        managers += "manager_ids: " + std::to_string(5000 + i) + " ";
    }
    desk->updateCacheByInput(*push("EvtDeskUserEnter", "op_uin: 1001 seat_limit: 9 " + tags + managers));
    ASSERT_TRUE(desk->playersTags);
    EXPECT_EQ(desk->playersTags->size(), Desk::kMaxSpectators + Desk::kMaxSeats);
    ASSERT_TRUE(desk->manager_ids);
    EXPECT_EQ(desk->manager_ids->size(), Desk::kMaxSpectators + Desk::kMaxSeats);
    // The cut keeps the front of the list: the first uin is still a manager, and the last one,
    // 7999, is not.
    EXPECT_TRUE(desk->getIsManagerByUin(5000));
    EXPECT_FALSE(desk->getIsManagerByUin(5000 + 2999));
    EXPECT_TRUE(logged("play_tags"));
    EXPECT_TRUE(logged("manager_ids"));
}

TEST_F(DeskModelTest, TheChipsInThePotsStayWithinTheRangeOfAnAmount) {
    // These are the limits of the integer type and not of an amount. chips::kMax, used in the
    // third case, is the highest value the pot may show.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t total, a, b;
        std::int64_t expected;
    } cases[] = {
        {"an ordinary hand", 300, 40, 60, 200},
        {"more in front of the players than on the table", 10, 40, 60, 0},
        {"a huge total and negative bets, held at what the pot shows", kMax, -kMax, -5, chips::kMax},
        {"a hugely negative total and huge bets", kMin + 10, kMax, kMax, 0},
        {"bets that overflow, then come back", 0, kMax, -kMax, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same desk serves all the cases, because an entry replaces the total and the round
        // chips of both players.
        auto enter = push("EvtDeskUserEnter", "op_uin: 1001 total_chips: " + std::to_string(c.total) + " " +
                                                  user(1001, 0, 1030, 1, "round_chips: " + std::to_string(c.a)) +
                                                  user(1002, 1, 1030, 1, "round_chips: " + std::to_string(c.b)));
        desk->updateCacheByInput(*enter);
        EXPECT_EQ(desk->getEnterTotal(), c.expected);
    }
}

// ---- queries -------------------------------------------------------------------------------------------

TEST_F(DeskModelTest, RoleTestsNeedTwoPresentPositiveIds) {
    // Two empty optionals compare equal in C++, so a plain comparison would make an unknown user
    // the creator of a room without one. Presence has to be tested before equality.
    EXPECT_FALSE(desk->getIsCreatorByUin(std::nullopt)) << "absent creator, absent uin";
    EXPECT_FALSE(desk->getIsMasterByUin(std::nullopt)) << "no room settings at all";
    // Ids of 0 are really sent here, both as creator and in the manager list, so the checks below
    // fail if a test merely compares values. Manager 9 shows that the list itself did arrive.
    auto enter = push("EvtDeskUserEnter", "op_uin: 1 creator_id: 0 cm_data { } manager_ids: 0 manager_ids: 9");
    desk->updateCacheByInput(*enter);
    EXPECT_FALSE(desk->getIsCreatorByUin(0)) << "an unset id of 0 is nobody";
    EXPECT_FALSE(desk->getIsMasterByUin(std::nullopt)) << "settings without a master";
    EXPECT_FALSE(desk->getIsManagerByUin(0));
    EXPECT_FALSE(desk->getIsManagerByUin(std::nullopt));
    EXPECT_TRUE(desk->getIsManagerByUin(9));
}

TEST_F(DeskModelTest, OddsComeFromTheRowOfTheTableKindOrTheFallback) {
    auto enter = push("EvtDeskUserEnter",
                      "op_uin: 1001 conf { normal_room_conf { "
                      "insurance_sheets { outs_num: 20 claim_odds: 0.8 game_type: 52 } "
                      "insurance_sheets { outs_num: 3 claim_odds: 9 game_type: 50 } } }");
    desk->updateCacheByInput(*enter);
    desk->setGameType(50);
    // Only the 3-outs row belongs to game type 50. The 20-outs row is for type 52, so 20 falls
    // through to the 0.5 that applies from 20 upwards, while 19 and lower counts without a row
    // answer 0.
    const std::pair<std::optional<int>, double> cases[] = {{3, 9}, {20, 0.5}, {21, 0.5},        {19, 0},
                                                           {0, 0}, {-1, 0},   {std::nullopt, 0}};
    for (const auto& [outs, odds] : cases) EXPECT_EQ(desk->getOddsByOuts(outs), odds) << outs.value_or(-99);
    desk->setGameType(52);
    // Changing the type is enough, with no new push: the rows of all types are kept and chosen at
    // lookup, so 20 outs now finds its own 0.8.
    EXPECT_EQ(desk->getOddsByOuts(20), 0.8);
}

TEST_F(DeskModelTest, CountsAndTestsOverTheTableList) {
    auto enter =
        push("EvtDeskUserEnter", "op_uin: 1001 seat_limit: 2 must_straddle: 1 " +
                                     user(1001, 0, 1040, 0, "is_novice: 1") + user(1002, 1, 1020, 9) +
                                     "play_tags { uin: 1002 tag_type: 5 } play_tags { uin: 1002 tag_type: 6 }");
    desk->updateCacheByInput(*enter);
    EXPECT_TRUE(desk->isPlayingGame(1001)) << "all in counts as in the hand";
    EXPECT_FALSE(desk->isPlayingGame(1002));
    EXPECT_TRUE(desk->fullDeskCanNotSupply(1003));
    EXPECT_FALSE(desk->fullDeskCanNotSupply(1002));
    EXPECT_TRUE(desk->checkUserIsNovice(1001));
    EXPECT_FALSE(desk->checkUserIsNovice(1002));
    EXPECT_EQ(desk->getPlayerTags(1002), 5) << "the first tag of the uin";
    EXPECT_FALSE(desk->getPlayerTags(1001));
    // The entry does set must_straddle, so it is the count of two listed players that gives the
    // false answer.
    EXPECT_FALSE(desk->checkContactMustBet()) << "a forced straddle needs four players";

    desk->removeExitUser(1002);
    EXPECT_EQ(desk->getUserNumber(), 1);
    // The history is taken from the table list as it stands now. As 1002 has already been removed,
    // only 1001 is recorded.
    desk->refreshHistoryRecord();
    EXPECT_EQ(desk->_historyList, std::set<std::int64_t>{1001});
    // 1002 already had status 1020, the value about to be given to everyone listed. Moving it to
    // 1010 first is what makes an unwanted change visible.
    desk->updateStatusByUin(1002, 1010);
    desk->setUsersStatus(1020);
    EXPECT_EQ(desk->getUserByUin(1001)->status, 1020);
    EXPECT_EQ(desk->getUserWithUinInAll(1002)->status, 1010) << "only listed players";
}

TEST_F(DeskModelTest, AnInsuranceOfferSplitsTheOutsAndNamesTheLeader) {
    auto offer = push("EvtInsuranceOrderInfo",
                      "order_id: 77 ahead_uid: 1002 delay_left_count: 3 outs_probability: 12.5 "
                      "outs_cards_list: 1 outs_cards_list: 2 outs_cards_list: 3 "
                      "equal_outs_list: 2 pot_chips_list: 400 "
                      "users { uin: 1001 nick_name: 'me' cards: 5 } "
                      "users { uin: 1002 nick_name: 'lead' portrait: 'p.png' sex: 1 }");
    // The cards that give only an equal result are taken out of the outs: 1, 2, 3 without 2 leaves
    // 1 and 3. The leader's name and portrait are found by looking up ahead_uid among the offer's
    // users.
    desk->updateRiskInfo(*offer);
    const auto info = desk->getRiskNormalInfo();
    EXPECT_EQ(info->only_Out_list, (cache::Cards{1, 3}));
    EXPECT_EQ(info->totalDelayTime, 3);
    EXPECT_EQ(info->ahead_mynick, "lead");
    EXPECT_EQ(info->ahead_portrait, "p.png");
    EXPECT_EQ(info->user.at(0).cards, cache::Cards{5});
    EXPECT_EQ(info->outs_probability, 12.5);

    auto action = push("EvtUserInsuranceAction", "uin: 1002 buy_cards: 1 pot_gold: 400");
    desk->updateInsuranceActionInfo(*action);
    EXPECT_EQ(desk->getInsuranceActionInfo()->cardlist, cache::Cards{1});
    desk->clearInsuranceActionInfo();
    EXPECT_FALSE(desk->getInsuranceActionInfo());
}

// At an open table players come and go for hours: a hand start keeps the records of the players it
// lists and mine, and drops those of players who left and of bettors outside the list.
TEST_F(DeskModelTest, AHandStartDropsTheRecordsOfPlayersWhoLeft) {
    auto enter =
        push("EvtDeskUserEnter", "op_uin: 1001 status: 0 " + user(1002, 0, 1020, 2000) + user(1003, 1, 1020, 900));
    ASSERT_TRUE(enter);
    desk->updateCacheByInput(*enter);
    // I watch, holding a record outside the list; a bettor the list does not know gets one too.
    auto bet = push("EvtUserFollowBet", "op_user { uin: 1009 chips: 70 }");
    // This record and mine below both come from bets by players outside the list. They differ only
    // in whose they are, so the start must keep one and drop the other.
    desk->updateCacheByBet(*bet);
    auto mine = push("EvtUserFollowBet", "op_user { uin: 1001 chips: 500 }");
    desk->updateCacheByBet(*mine);
    ASSERT_NE(desk->getUserWithUinInAll(1009), nullptr);

    // 1003 left between the hands and 1004 came.
    auto start = push("EvtGameStart", "status: 1 " + user(1002, 0, 1030, 1990) + user(1004, 2, 1030, 800));
    ASSERT_TRUE(start);
    desk->updateCacheByStart(*start);
    std::vector<std::int64_t> kept;
    for (const auto& u : desk->getAllUserList()) kept.push_back(u->uin.value_or(0));
    // Sorted because the test makes no claim about the order in which the records come back.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::int64_t>{1001, 1002, 1004}));
    EXPECT_EQ(desk->getUserWithUinInAll(1001)->chips, 500) << "my own record stays as it was";
}

}  // namespace
