// Buying chips at the table: the amount a tap or a drag along the track selects (snapped to the
// room's buy-in list), OK gated by the gold and the largest supplement the server allows, the cost
// and the fee, a room of one buy-in, the wait for the server's information and the gold refresh,
// and the exchange request OK hands to the table controller.
#include <gtest/gtest.h>

#include <limits>

#include "common/GameConstants.h"
#include "dialogs/DialogRig.h"
#include "modules/game/normalgame/dialog/SupplyInDesk.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;
using json = nlohmann::json;

// enterRoom writes the same two ids as text keys in its command table. The two places must agree,
// or the requests counted here would get no scripted answer.
constexpr int kSupplyInfo = 8042, kExchange = 8008;

// The "delay" key is left out unless it is above 0, so a reply without one is meant to come at
// once. With a delay the dialog can be looked at while it still waits.
json supplyReply(std::int64_t gold, std::int64_t maxSupplement, double delay = 0) {
    json r = {{"message", {{"user_gold", gold}, {"user_chips", 0}, {"max_supplement", maxSupplement}}}};
    if (delay > 0) r["delay"] = delay;
    return r;
}

// enterRoom scripts the server's replies and the room, room() may then change the range and the
// list, and openSupply opens the dialog and waits for its information. The remaining helpers read
// what the widgets show, which the tests compare with the dialog's own state.
class SupplyInDeskTest : public DialogRig {
protected:
    // Enters a room whose scenario answers the supply information with `replies`, in order.
    void enterRoom(const json& replies, const json& login = {{"chips_rate", 1}}) {
        // The service rate of 0.05 is behind the fees expected below: 200 chips at one gold each
        // cost 200, which gives a fee of 10.
        const json conf = {{"small_blind", 1}, {"big_blind", 2}, {"buyin_list", {100, 200}}, {"service_rate", 0.05}};
        const json commands = {{"8042", replies},
                               {"8008", {{"message", {{"total_buyin_chips", 200}, {"exchanged", 0}}}}}};
        enter(commands, {{"carry_min", 100}, {"carry_max", 200}, {"conf", {{"normal_room_conf", conf}}}}, login);
    }
    // Changes the table's own data in place. The tests call it before openSupply, so the dialog
    // opens on the new range and list.
    void room(std::int64_t min, std::int64_t max, std::vector<std::int64_t> list) {
        desk()->carry_min = min;
        desk()->carry_max = max;
        desk()->normalRoomConfig->buyin_list = std::move(list);
    }
    std::shared_ptr<SupplyInDesk> supply() const { return dialog<SupplyInDesk>("supply"); }
    // Opens the dialog and lets the server's answer (when it comes at once) arrive.
    void openSupply(std::any data = SeatDialogData{}) {
        // Counted before opening, so the wait below ends on this opening's request and not on one
        // left from an earlier opening in the same test.
        const std::size_t asked = requests(kSupplyInfo);
        open("supply", std::move(data), GC::GAME_LAYER_DIALOG_ZORDER_TOP);
        ASSERT_TRUE(supply());
        // Waits for the request, for 2 seconds at most. A failed ASSERT in a helper leaves just
        // the helper, so the calling test still goes on after it.
        ASSERT_TRUE(runUntil([&] { return requests(kSupplyInfo) > asked; }, 2));
        runFor(0.2);
    }
    // Turns the knob's position into its place along the track: 0 at the start, 1 at the end, the
    // same scale that trackPoint takes.
    float knobFractionShown() const {
        return (widget("supply", "btn_slider")->getPositionX() - trackStart()) / trackLength();
    }
    std::string amountShown() const { return textOf("supply", "lbl_carry_num"); }
    std::uint8_t okOpacity() const { return widget("supply", "btn_ok")->getOpacity(); }
};

// tapAt is a place along the track from 0 to 1, not an amount.
struct SnapCase {
    const char* name;
    std::vector<std::int64_t> list;
    double tapAt;
    std::int64_t selected;
};

TEST_F(SupplyInDeskTest, ATapOnTheTrackSelectsTheNearestBuyInEntryAndTheKnobGoesToIt) {
    enterRoom(supplyReply(100000, 100000));
    // The carry range is 100 to 200: the raw amount is 100 + 100 x the place along the track.
    const std::vector<SnapCase> cases = {
        {"149 is nearer 100", {100, 200}, 0.495, 100},
        {"150, halfway, goes up", {100, 200}, 0.505, 200},
        {"the end of the track", {100, 200}, 0.99, 200},
        {"below the first entry: the first", {150, 180}, 0.2, 150},
        {"above the last entry: the last", {150, 180}, 0.9, 180},
        {"124 of 100, 150, 200", {100, 150, 200}, 0.245, 100},
        {"125 of 100, 150, 200", {100, 150, 200}, 0.255, 150},
    };
    // A place gives an amount cut to a whole number before it is snapped. 0.495 gives 149.5, cut
    // to 149, which goes down to 100; rounded to 150 it would go up to 200. With three entries,
    // 0.245 gives 124 and 100, while 0.255 gives 125, a tie that goes up to 150.
    for (const auto& c : cases) {
        room(100, 200, c.list);
        openSupply();
        tapAt(trackPoint(c.tapAt));
        EXPECT_EQ(supply()->selectedAmount(), c.selected) << c.name;
        EXPECT_EQ(amountShown(), std::to_string(c.selected)) << c.name;
        // The knob's place comes from the entry within the carry range, not from the tap or the
        // entry's index. In the row tapped at 0.2 the entry is 150, so the knob stands at 0.5.
        EXPECT_NEAR(knobFractionShown(), (c.selected - 100) / 100.0, 1e-3)
            << c.name << ": the knob stands at the entry";
        close("supply");
    }
}

TEST_F(SupplyInDeskTest, TheKnobFollowsTheFingerAndJumpsToItsEntryWhenLetGo) {
    enterRoom(supplyReply(100000, 100000));
    openSupply();
    auto* events = director->getEventDispatcher();
    // The touch is sent in parts here, since a whole tap would show just the state after letting
    // go.
    events->dispatchTouchBegan(trackPoint(0));
    // 0.3 stands for 130, which is nearer 100, so the amount stays 100 while the knob moves. At
    // 0.8 it is 180 and the amount becomes 200, with the knob still at 0.8 until the touch ends.
    events->dispatchTouchMoved(trackPoint(0.3));
    EXPECT_NEAR(knobFractionShown(), 0.3, 1e-3) << "the knob is under the finger";
    EXPECT_EQ(amountShown(), "100") << "the amount is already the entry it snaps to";
    events->dispatchTouchMoved(trackPoint(0.8));
    EXPECT_NEAR(knobFractionShown(), 0.8, 1e-3);
    EXPECT_EQ(amountShown(), "200");
    events->dispatchTouchEnded(trackPoint(0.8));
    EXPECT_NEAR(knobFractionShown(), 1.0, 1e-3) << "let go, it jumps to the place of 200";
    EXPECT_EQ(supply()->selectedAmount(), 200);
}

// What one tap must lead to. The cost is the selected amount times the chips rate, and the fee is
// the cost times the room's service rate.
struct GateStep {
    double tapAt;
    std::int64_t selected;
    bool ok;
    std::string cost;
    std::string fee;
};
// gold and maxSupplement reach the dialog through the server's reply, chipsRate through the cached
// configuration. The steps run in one opening, so OK has to change its state without the dialog
// being opened again.
struct GateCase {
    const char* name;
    double chipsRate;
    std::int64_t gold;
    std::int64_t maxSupplement;
    std::vector<GateStep> steps;
};

TEST_F(SupplyInDeskTest, OKIsEnabledOnlyForAnAmountTheGoldAndTheLargestSupplementAllow) {
    // Taps at 0.9 and 0.1 give 190 and 110, which snap to 200 and 100. At two gold a chip, 200
    // chips cost 400, more than the 300 held, while 100 chips cost 200 and pass. At a rate of 1.5,
    // 100 chips cost 150 and 5 percent of that is 7.5, shown as 7. A refused amount stays
    // selected; OK alone is turned off.
    const std::vector<GateCase> cases = {
        {"both allow every amount",
         1,
         1000,
         1000,
         {{0.9, 200, true, "200", "Service fee: 10"}, {0.1, 100, true, "100", "Service fee: 5"}}},
        {"the gold covers 100 but not 200",
         1,
         150,
         1000,
         {{0.9, 200, false, "200", "Service fee: 10"}, {0.1, 100, true, "100", "Service fee: 5"}}},
        {"the largest supplement is 150",
         1,
         1000,
         150,
         {{0.9, 200, false, "200", "Service fee: 10"}, {0.1, 100, true, "100", "Service fee: 5"}}},
        {"the largest supplement is below the minimum",
         1,
         1000,
         50,
         {{0.9, 200, false, "200", "Service fee: 10"}, {0.1, 100, false, "100", "Service fee: 5"}}},
        {"two gold a chip",
         2,
         300,
         1000,
         {{0.9, 200, false, "400", "Service fee: 20"}, {0.1, 100, true, "200", "Service fee: 10"}}},
        {"the fee is cut to a whole number", 1.5, 1000, 1000, {{0.1, 100, true, "150", "Service fee: 7"}}},
    };
    // One reply per case, used up in order, so the loop below must open the dialog once per case.
    // Another opening would shift the later cases onto the wrong gold and limit.
    json replies = json::array();
    for (const auto& c : cases) replies.push_back(supplyReply(c.gold, c.maxSupplement));
    enterRoom(replies);
    for (const auto& c : cases) {
        // Set before the dialog opens, so that the costs in this case are worked out at its rate.
        rt->cache->Config.chips_rate = c.chipsRate;
        openSupply();
        for (const auto& s : c.steps) {
            tapAt(trackPoint(s.tapAt));
            EXPECT_EQ(supply()->selectedAmount(), s.selected) << c.name;
            EXPECT_EQ(supply()->isOkEnabled(), s.ok) << c.name << " at " << s.selected;
            // The button's look has to follow its state: full opacity when OK can be pressed, 51
            // of 255, a fifth, when it cannot.
            EXPECT_EQ(okOpacity(), s.ok ? 255 : 51) << c.name << " at " << s.selected;
            EXPECT_EQ(textOf("supply", "lbl_use_gold"), s.cost) << c.name;
            EXPECT_EQ(textOf("supply", "lbl_server"), s.fee) << c.name;
        }
        close("supply");
    }
}

// An empty chipsRate stands for a configuration that names no rate, which is not the same as a
// rate of 0.
struct ShortRoomCase {
    const char* name;
    std::vector<std::int64_t> list;
    std::optional<double> chipsRate;
    bool ok;
    std::int64_t selected;
};

TEST_F(SupplyInDeskTest, WithoutABuyInListOrAChipsRateOKStaysDisabledAndTheRangeShows) {
    enterRoom(supplyReply(100000, 100000));
    const std::vector<ShortRoomCase> cases = {
        {"no buy-in list", {}, 1, false, 100},
        {"no chips rate", {100, 200}, std::nullopt, false, 200},
        {"one entry", {150}, 1, true, 150},
    };
    // Without a list there is nothing to snap to, and the tap at 0.9 leaves the amount at the
    // minimum, 100. A missing rate turns OK off but not the snapping, so 200 is still selected. A
    // single entry of 150 is chosen wherever the tap falls.
    for (const auto& c : cases) {
        room(100, 200, c.list);
        rt->cache->Config.chips_rate = c.chipsRate;
        openSupply();
        tapAt(trackPoint(0.9));
        EXPECT_EQ(supply()->selectedAmount(), c.selected) << c.name;
        EXPECT_EQ(supply()->isOkEnabled(), c.ok) << c.name;
        EXPECT_EQ(textOf("supply", "lbl_carry_min"), "100") << c.name;
        EXPECT_EQ(textOf("supply", "lbl_carry_limit"), "200") << c.name;
        close("supply");
    }
}

TEST_F(SupplyInDeskTest, ARangeAndAFeeBeyondSixtyFourBitsStillSnapAndShowHeldAmounts) {
    // From -kTop to kTop the width is 2^64 - 2, about twice what a signed 64-bit number can hold,
    // so a plain integer subtraction of the two ends would overflow.
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    enterRoom(supplyReply(100000, 100000));
    // A range whose width does not fit 64 bits, and a service rate that makes the fee as large.
    room(-kTop, kTop, {100, 200});
    desk()->normalRoomConfig->service_rate = 1e300;
    openSupply();
    tapAt(trackPoint(0.9));
    EXPECT_EQ(supply()->selectedAmount(), 100);
    EXPECT_EQ(amountShown(), "100");
    // 100 chips at this rate make a fee of 1e302, far past any 64-bit number; the label has to
    // show a bounded text for it.
    EXPECT_EQ(textOf("supply", "lbl_server"), "Service fee: 9999.9T");
    close("supply");
}

TEST_F(SupplyInDeskTest, InARoomOfOneBuyInTheKnobStaysAtTheEndAndTheAmountIsTheMinimum) {
    enterRoom(supplyReply(1000, 1000));
    // With the minimum equal to the maximum the width is 0, so the usual place, amount less
    // minimum over width, has no value. The end of the track is expected instead.
    room(100, 100, {100});
    openSupply();
    EXPECT_NEAR(knobFractionShown(), 1.0, 1e-3);
    tapAt(trackPoint(0.3));
    EXPECT_NEAR(knobFractionShown(), 1.0, 1e-3) << "a tap on the track does nothing";
    auto* events = director->getEventDispatcher();
    // The drag starts at the end because the knob stands there; begun elsewhere, it would not show
    // that the knob itself refuses to move.
    events->dispatchTouchBegan(trackPoint(1.0));
    events->dispatchTouchMoved(trackPoint(0.1));
    EXPECT_NEAR(knobFractionShown(), 1.0, 1e-3) << "dragged, it stays at the end";
    events->dispatchTouchEnded(trackPoint(0.1));
    EXPECT_EQ(amountShown(), "100");
    ASSERT_TRUE(supply()->isOkEnabled());
    tap(widget("supply", "btn_ok"));
    ASSERT_TRUE(runUntil([&] { return requests(kExchange) == 1; }, 2));
    // The amount travels as text, not as a number. Index 0 is right because this is the test's
    // first exchange.
    EXPECT_EQ(bodies(kExchange)[0]["exchange_chips"], "100");
}

TEST_F(SupplyInDeskTest, UntilTheServerAnswersAndAgainAfterAGoldChangeNothingTakesATouch) {
    // Two replies, each a second late: the first answers the opening, the second the request that
    // the gold change sets off. The second carries the lower gold, 120, to match the push.
    enterRoom(json::array({supplyReply(1000, 1000, 1.0), supplyReply(120, 1000, 1.0)}),
              {{"chips_rate", 1}, {"gold", 1000}});
    open("supply", SeatDialogData{}, GC::GAME_LAYER_DIALOG_ZORDER_TOP);
    runFor(0.2);
    ASSERT_TRUE(supply()->isWaiting());
    EXPECT_EQ(okOpacity(), 51);
    tapAt(trackPoint(0.9));
    tap(widget("supply", "btn_ok"));
    EXPECT_EQ(amountShown(), "100") << "the track took no tap";
    // 1.2 seconds have gone by now, past the reply's delay. Counting the exchanges after this run
    // and not right after the tap gives a wrongly sent request time to show up.
    runFor(1.0);
    EXPECT_FALSE(supply()->isWaiting());
    EXPECT_EQ(requests(kExchange), 0u) << "OK took no tap while waiting";
    // Selects 200 on purpose: the amount must outlive the second wait and then turn out too dear.
    tapAt(trackPoint(0.9));
    EXPECT_TRUE(supply()->isOkEnabled());
    EXPECT_EQ(textOf("supply", "lbl_gold"), "1000");

    // The server says my gold went down: the dialog asks again and judges OK by the new gold.
    push(190, {{"gold", 120}});
    // The label follows the push at once, before any reply, while OK stays off until the second
    // reply has come.
    EXPECT_EQ(textOf("supply", "lbl_gold"), "120");
    EXPECT_TRUE(supply()->isWaiting());
    EXPECT_FALSE(supply()->isOkEnabled());
    ASSERT_TRUE(runUntil([&] { return requests(kSupplyInfo) == 2; }, 2));
    runFor(1.1);
    EXPECT_FALSE(supply()->isWaiting());
    EXPECT_EQ(supply()->selectedAmount(), 200) << "the selection is kept";
    EXPECT_FALSE(supply()->isOkEnabled()) << "200 costs more than 120";
    tapAt(trackPoint(0.1));
    // 100 costs 100, within the 120 left, so OK comes back without another request.
    EXPECT_TRUE(supply()->isOkEnabled());
}

// `place` is a seat's place as the view shows it; empty means the dialog was opened without a
// seat.
struct ExchangeCase {
    const char* name;
    std::optional<int> place;
};

TEST_F(SupplyInDeskTest, OKHandsTheExchangeToTheTableAndCloses) {
    enterRoom(supplyReply(1000, 1000));
    const std::vector<ExchangeCase> cases = {{"from the menu: no seat", std::nullopt}, {"from a seat's place", 3}};
    for (const auto& c : cases) {
        // The count runs on across the cases, so each one is measured against its own start.
        const std::size_t before = requests(kExchange);
        SeatDialogData data;
        if (c.place) data.seatId = SeatPlace(*c.place);
        openSupply(data);
        tapAt(trackPoint(0.9));
        tap(widget("supply", "btn_ok"));
        EXPECT_FALSE(supply()) << c.name << ": closed by OK";
        ASSERT_TRUE(runUntil([&] { return requests(kExchange) == before + 1; }, 2)) << c.name;
        const json body = bodies(kExchange).back();
        EXPECT_EQ(body["exchange_chips"], "200") << c.name;
        EXPECT_EQ(body["action"], 1) << c.name;
        EXPECT_EQ(body["immediately"], true) << c.name;
        if (c.place) {
            // The dialog is given a place, but the request must carry the seat index that the view
            // finds for that place.
            const auto seat = view()->getRightIndex(SeatPlace(*c.place));
            ASSERT_TRUE(seat);
            EXPECT_EQ(body["seat_id"], seat->value) << c.name;
        } else {
            // The key has to be absent altogether; a null or a made-up number would fail here.
            EXPECT_FALSE(body.contains("seat_id")) << c.name << ": " << body.dump();
        }
    }
}

TEST_F(SupplyInDeskTest, AnEntryAboveTheRangeIsRefusedWithAToastAndNothingIsSent) {
    enterRoom(supplyReply(1000, 1000));
    // 0.9 gives 190, which is 110 away from 300 and 140 away from 50, so it snaps to 300 although
    // the range ends at 200. The gold and the supplement of 1000 both allow 300, so the refusal
    // comes from the range, when OK is tapped.
    room(100, 200, {50, 300});
    openSupply();
    tapAt(trackPoint(0.9));
    ASSERT_EQ(supply()->selectedAmount(), 300);
    tap(widget("supply", "btn_ok"));
    EXPECT_TRUE(supply()) << "the dialog stays";
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Above the maximum buy-in."});
    // Leaves time for an exchange to reach the count, so that the zero below means none was sent.
    runFor(0.3);
    EXPECT_EQ(requests(kExchange), 0u);
}

}  // namespace
}  // namespace rarov::test
