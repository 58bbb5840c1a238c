// The hooks the other table kinds fill, shown on a controller and a view that fill them: the voice
// sub-controller's factory runs while the sub-controllers are made, the chat panel reads the log
// again after a chat push, the hand-record panel takes the counts of a hand-count push, and the
// insurance layer's opening waits for the bets of an all-in street.
#include <gtest/gtest.h>

#include "acts/FakeNet.h"
#include "cache/Cache.h"
#include "cache/Record.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/GameEntry.h"
#include "modules/game/normalgame/neighbours/SubControllers.h"

namespace rarov::test {
namespace {

// A side panel that records when the table asks it to read its data again.
class RecordingPanel : public BaseDeskLayer {
public:
    // The node is made once here, so repeated calls to node() hand out the same object for as long
    // as the panel lives.
    explicit RecordingPanel(std::function<void(const char*)> seen)
        : _node(eng::Node::create()), _seen(std::move(seen)) {}
    std::shared_ptr<eng::Node> node() override { return _node; }
    void refreshRecord() override { _seen("refreshRecord"); }
    void updatePageCounts() override { _seen("updatePageCounts"); }
    void remove() override {}

private:
    std::shared_ptr<eng::Node> _node;
    std::function<void(const char*)> _seen;
};

// What the hooks saw, and what the table held at that moment.
struct HookLog {
    std::vector<std::string> calls;
    // Overwritten at each refresh, so it holds the log size seen by the latest one.
    std::size_t chatLogAtRefresh = 0;
    // Starts at -1, so a count hook that never ran fails the check for a value above 0.
    std::int64_t pagesAtCount = -1;
    // This flag and the next start at the values the test rejects: if the voice factory never ran,
    // false here and true below would both fail.
    bool promptMadeBeforeVoice = false;
    bool insuranceMadeBeforeVoice = true;
};
// The hooks sit in objects the table builds itself, so they reach the running test's log through
// this pointer. It is valid only from the start of SetUp to the end of TearDown, and the hooks use
// it without a null check.
HookLog* gLog = nullptr;

class HookedView : public GameView {
public:
    std::shared_ptr<BaseDeskLayer> getChatInDeskClass() override {
        return std::make_shared<RecordingPanel>([](const char* name) {
            gLog->calls.push_back(name);
            gLog->chatLogAtRefresh = table::rt().cache->chat.size();
        });
    }
    std::shared_ptr<BaseDeskLayer> getRecordInDeskClass() override {
        return std::make_shared<RecordingPanel>([](const char* name) {
            gLog->calls.push_back(name);
            // Asks for the page count of whichever type is selected at the moment of the call, so
            // the value shows what the store held when the panel was told to read.
            auto& record = table::rt().cache->record;
            gLog->pagesAtCount = record.getPageCountByType(record.getCurSelTypeAndIndex().first);
        });
    }
};

class RecordingVoice : public InertVoice {};

class HookedController : public GameController {
public:
    std::shared_ptr<GameView> createView() override {
        auto made = AbstractGameView::create<HookedView>();
        // A failed create is passed on as a null view instead of being dereferenced.
        return made ? std::static_pointer_cast<GameView>(*made) : nullptr;
    }
    std::shared_ptr<TableVoice> createVoiceControl() override {
        gLog->calls.push_back("createVoiceControl");
        // The sub-controllers' order is read from which members are already set: a non-null one
        // was made before this factory ran.
        gLog->promptMadeBeforeVoice = promptController != nullptr;
        gLog->insuranceMadeBeforeVoice = riskController != nullptr;
        // Kept so that the test can compare this very object with the one the controller ends up
        // holding.
        made = IController::make<RecordingVoice>();
        return made;
    }
    std::shared_ptr<TableVoice> made;
};

class HookedEntry : public GameEntry {
public:
    std::shared_ptr<AbstractGameController> createGameController() override {
        return IController::make<HookedController>();
    }
};

class ModeHooksTest : public TableFixture {
protected:
    void SetUp() override {
        // Set before the hooked entry is registered, because creating the module already runs
        // createVoiceControl, which writes through the pointer.
        gLog = &log;
        TableFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would go on with a half-built table.
        if (HasFatalFailure()) return;
        manager().registerGameEntry(50, [] { return std::make_shared<HookedEntry>(); });
        manager().initGameEntry(50);
        manager().gameEntry.reset();
        ASSERT_TRUE(manager().createGameModule(50));
        // Proves that the module was built from the entry registered above; with a plain view the
        // hooks would stay silent.
        ASSERT_TRUE(dynamic_cast<HookedView*>(view().get()));
        enterPush(kRigUin, {{kRigUin, 0, "me"}, {1001, 2, "Ann"}}, 6);
        ASSERT_TRUE(controller()->desk_init_success) << dump();
    }
    void TearDown() override {
        // The base teardown goes first, while gLog still points at a live log, in case a hook runs
        // as the table comes down.
        TableFixture::TearDown();
        gLog = nullptr;
    }
    // The cast is to a reference, so a controller of another type throws std::bad_cast instead of
    // giving null.
    HookedController& hooked() { return dynamic_cast<HookedController&>(*controller()); }

    HookLog log;
};

TEST_F(ModeHooksTest, TheVoiceFactoryRunsAmongTheSubControllersAndItsControllerStandsOnTheView) {
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "createVoiceControl"), 1) << "once for the view";
    EXPECT_TRUE(log.promptMadeBeforeVoice) << "the prompts come first";
    EXPECT_FALSE(log.insuranceMadeBeforeVoice) << "the insurance comes after";
    EXPECT_EQ(controller()->voiceController, hooked().made);
    bool layer = false;
    // Name and z-order must match on the same child; a layer with the right name at another depth
    // does not count.
    for (const auto& child : view()->getChildren())
        layer = layer ||
                (child->getName() == InertVoice::TAG && child->getLocalZOrder() == GameConstants::VOICE_MODULE_ZORDER);
    EXPECT_TRUE(layer) << dump();
}

TEST_F(ModeHooksTest, AChatPushHasTheOpenChatPanelReadTheLogOnceTheEntryIsIn) {
    // This first line goes into the log with no panel to tell, which is why the later refresh must
    // see 2 entries and not 1.
    pushMessage(ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
                "op_uin: 1001 nick: 'Ann' content_type: 2 content: 'before'");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "refreshRecord"), 0) << "no panel yet";
    rt->zt.event.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
    ASSERT_TRUE(view()->chatInDesk());
    // Drops whatever the opening itself recorded, so the exact comparison below covers the second
    // push alone.
    log.calls.clear();
    pushMessage(ET::NET_CHAT_NOTICE_EVT, CMD::CHAT_NOTICE_EVT, "EvtDeskChat",
                "op_uin: 1001 nick: 'Ann' content_type: 2 content: 'after'");
    EXPECT_EQ(log.calls, std::vector<std::string>{"refreshRecord"});
    EXPECT_EQ(log.chatLogAtRefresh, 2u) << "the new line is in the log when the panel reads it";
}

TEST_F(ModeHooksTest, AHandCountPushHandsTheOpenRecordPanelTheCountsAndFetchesNothing) {
    // Stands in place before the panel opens and is not cleared afterwards, so the empty command
    // list at the end covers the opening as well as the push.
    FakeNet net(*rt);
    view()->openRecordInDesk();
    ASSERT_TRUE(view()->recordInDesk());
    log.calls.clear();
    pushMessage(ET::DESK_HANDS_INDEX_NOTIFY, CMD::CMD_DESK_HANDS_INDEX_NOTIFY, "EvtDeskHandsIndex",
                "hands_index: 12 my_hands_count: 5");
    EXPECT_EQ(log.calls, std::vector<std::string>{"updatePageCounts"});
    EXPECT_GT(log.pagesAtCount, 0) << "the store has the counts when the panel reads them";
    EXPECT_EQ(net.commands(), std::vector<int>{}) << "the panel pages itself";
}

// The insurance layer's opening, as the insurance controller asks for it once an all-in street's
// betting has closed: Ann and Bo have bets in front of them and their hands turn up.
class RiskOpeningTest : public HandFixture {
protected:
    void SetUp() override {
        HandFixture::SetUp();
        if (HasFatalFailure()) return;
        startPush();
        advance(4);
        betPush(1001, 100, 1400, 1002, 0, "status: 1040");
        betPush(1002, 100, 1700, kRigUin, 0, "status: 1040");
        // Gives the bets time to settle, since both tests start from 100 in front of each seat.
        advance(1);
        ASSERT_EQ(stackOf(1001), 100) << dump();
        ASSERT_EQ(stackOf(1002), 100) << dump();
    }
    // Opens the layer with the two all-in hands; `opened` counts the step's runs.
    void open() {
        // Seat 1 is player 1001 and seat 2 is 1002; handUp is later asked for the first card of
        // each pair, 8 and 20.
        std::vector<GameView::ShownHand> hands = {{SeatId(1), {8, 9}}, {SeatId(2), {20, 21}}};
        // A counter rather than a flag, because the step can run more than once: once without the
        // bets detail, twice with it.
        view()->popRiskAfterCollectChips([this] { ++opened; }, hands);
    }
    // The seat shows the hand's first card face up.
    bool handUp(std::int64_t uin, int first) const {
        auto seat = seatOf(uin);
        // A missing seat reads as a hand not turned up.
        if (!seat) return false;
        for (const auto& [slot, value] : seat->cards->getHandCardsValue())
            if (value == first) return true;
        return false;
    }
    int opened = 0;
};

TEST_F(RiskOpeningTest, WithoutTheBetsDetailTheLayerOpensAfterTheShortWaitAndTheBetsStay) {
    open();
    // 1.19 and then 0.02 more make 1.21 seconds, which brackets a wait of about 1.2: nothing has
    // opened before it, and one opening has come after it.
    advance(1.19);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(handUp(1001, 8));
    advance(0.02);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(stackOf(1001), 100) << "nothing collected";
    EXPECT_TRUE(handUp(1001, 8) && handUp(1002, 20)) << dump();
}

TEST_F(RiskOpeningTest, WithTheBetsDetailTheBetsFlyFirstAndTheLayerOpensAsEachReachesThePot) {
    // The one difference in setup from the test above, sent before open() so that the detail is
    // there when the layer is asked for.
    pushMessage(ET::TOTALCHIPS_DETAIL_NOTIFY, CMD::CMD_TOTALCHIPS_DETAIL_NOTIFY, "EvtTotalChipsDetail",
                "total_chips_detail { chips: 350 }");
    open();
    // 1.99 plus 0.02 brackets a wait of about 2 seconds. At 1.99 the stack is still 100, so
    // collecting has not begun either.
    advance(1.99);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(stackOf(1001), 100) << "the longer wait";
    advance(0.02);
    EXPECT_EQ(opened, 0) << "the bets are still flying";
    EXPECT_TRUE(handUp(1001, 8) && handUp(1002, 20)) << "the hands turn up as the bets leave";
    // One more second lets both flights land; each arrival runs the step, taking the count from 0
    // to 2.
    advance(1);
    EXPECT_EQ(opened, 2) << "once for each seat's bets reaching the pot";
    EXPECT_EQ(stackOf(1001), 0);
    EXPECT_EQ(stackOf(1002), 0);
}

}  // namespace
}  // namespace rarov::test
