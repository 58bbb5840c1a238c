// A running scene on the manual clock with a module runtime, for the table widgets: a table model
// the test fills, a seat built from a small seat layout with the widget names of the seat layout
// (card slots, hand-name labels, money label), a board layer, a recorder of the table's events,
// and PNG snapshots into RAROV_SNAPSHOT_DIR for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/SdlRenderer.h"
#include "eng/Texture.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/Widget.h"
#include "global/OverlayFixture.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/chip/Chip.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatBetStack.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHoleCards.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"

namespace rarov::test {

// The seat layout's widgets the seat parts look up, on a 170 x 220 seat. The slots of the left
// half lie right of the head, those of the right half left of it.
inline constexpr const char* kSeatLayout = R"({
  "root": { "kind": "Panel", "name": "default_user", "size": [170, 220], "children": [
    { "kind": "ImageView", "name": "head_img", "position": [85, 120], "image": "ui/global/default_icon.png",
      "scale": 0.9 },
    { "kind": "ImageView", "name": "card_1", "position": [150, 120], "rotation": -8,
      "image": "animations/fanpai01.png", "visible": false },
    { "kind": "ImageView", "name": "card_2", "position": [172, 116], "rotation": 8,
      "image": "animations/fanpai01.png", "visible": false },
    { "kind": "ImageView", "name": "card_3_0", "position": [-2, 120], "rotation": -8,
      "image": "animations/fanpai01.png", "visible": false },
    { "kind": "ImageView", "name": "card_4_0", "position": [20, 116], "rotation": 8,
      "image": "animations/fanpai01.png", "visible": false },
    { "kind": "Panel", "name": "img_gold_bg", "position": [35, 8], "size": [100, 30], "children": [
      { "kind": "Label", "name": "lbl_money", "position": [50, 15], "text": "", "fontSize": 22 } ] },
    { "kind": "Label", "name": "lbl_card_type", "position": [85, 23], "text": "", "fontSize": 24,
      "textColor": "#FFCA0E", "visible": false },
    { "kind": "Label", "name": "lbl_my_card_type", "position": [85, 200], "text": "", "fontSize": 24,
      "visible": false }
  ] }
})";

// A seat widget for the parts: it answers what they read and records what they ask.
class TestSeat : public SeatHost, public std::enable_shared_from_this<TestSeat> {
public:
    // Builds a seat in the order its parts need: first the node tree, then the parts that look
    // widgets up in it, then the stack's chip. The uin isn't known yet at this point, so the parts
    // are built while getUin returns nothing.
    static std::shared_ptr<TestSeat> create(eng::Node* parent, SeatPlace index, int hashIndex, int total,
                                            bool mine = false) {
        // The constructor is private, which rules out make_shared. Ownership by a shared_ptr has
        // to exist before weak_from_this is used below, or the parts would get an empty pointer.
        auto seat = std::shared_ptr<TestSeat>(new TestSeat());
        seat->index = index;
        seat->hashIndex = hashIndex;
        seat->total = total;
        seat->mine = mine;
        auto loaded = eng::ui::LayoutReader::getInstance()->loadFromText(kSeatLayout, "test_seat");
        // The message is evaluated only on failure, so error() is not read from a layout that
        // loaded. The test then carries on with a bare widget in place of the layout, so the lines
        // below still have a node.
        EXPECT_TRUE(loaded) << loaded.error().reason;
        seat->node = loaded ? loaded->root : eng::ui::Widget::create();
        seat->fly = eng::Node::create();
        // Flying chips get z order 10 on the seat.
        seat->node->addChild(seat->fly, 10);
        if (parent) parent->addChild(seat->node);
        // The parts hold the seat weakly, as the seat widget's two-phase build gives them.
        seat->cards = std::make_unique<SeatHoleCards>(seat->weak_from_this());
        seat->cards->adjustElements();
        seat->ring = std::make_unique<SeatTurnRing>(seat->weak_from_this());
        seat->stack = std::make_unique<SeatBetStack>(seat->weak_from_this());
        // Runs after the stack has been stored in the seat, because getBetChip answers null until
        // then.
        seat->stack->initChip();
        return seat;
    }

    // ---- SeatHost ----
    eng::Node* getSeatNode() override { return node.get(); }
    eng::Node* getNodeChipFly() override { return fly.get(); }
    Chip* getBetChip() override { return stack ? stack->getChip() : nullptr; }
    eng::Vec2 getNChipPosition() override { return stack->getNChipPosition(); }
    // Centre in the parent's space, taking the node's position as its lower-left corner: a 170 x
    // 220 seat at (300, 500) gives (385, 610).
    eng::Vec2 getCenPos() override {
        const eng::Size s = node->getContentSize();
        return node->getPosition() + eng::Vec2(s.width / 2, s.height / 2);
    }
    std::shared_ptr<Chip> getSameChip() override { return stack->getSameChip(); }
    void showVictoryPartical(std::int64_t amount) override { bursts.push_back(amount); }
    void updateBaseInfo(const SeatBaseInfo& info) override { baseInfos.push_back(info); }
    void updateMultiCardSettleChips(std::int64_t amount) override { multiSettled.push_back(amount); }
    SeatPlace getIndex() const override { return index; }
    int getHashIndex() const override { return hashIndex; }
    int getTotal() const override { return total; }
    std::optional<std::int64_t> getUin() const override { return uin; }
    bool isOnDesk() const override { return onDesk; }
    bool showsLocalPlayer() const override { return mine; }
    int getCallTimeUsing() const override { return callTimeUsing; }
    int getCallTimeCount() const override { return callTimeCount; }
    void setStatus(int tag) override { tags.push_back(tag); }
    void removeStatus(const std::string& kind) override { removed.push_back(kind); }
    void setStopStatus() override { ++stopped; }
    void setNormalStatus() override { ++undimmed; }
    void setLockStatus(bool l) override { locked = l; }
    // A call without an amount is recorded as 0, so the list alone can't tell it from a real zero.
    void updateMoneyLable(std::optional<std::int64_t> amount) override { money.push_back(amount.value_or(0)); }
    void setMySelfChipHeapVisible(bool v) override { myMoneyShown = v; }
    void setAllInMarkVisible(bool v) override { allInMark = v; }
    void hideAllShowCardEye() override { ++eyesHidden; }
    // Keeps the last card value shown for each k. Hiding an eye doesn't remove its entry.
    void setOtherShowEyes(Card* card, bool visible, int k) override {
        if (card && visible) eyes[k] = card->getValue();
    }
    // Lets another part end the turn through the host, without knowing the ring.
    void removeTimer() override { ring->removeTimer(); }

    std::shared_ptr<eng::ui::Widget> node;
    std::shared_ptr<eng::Node> fly;
    std::unique_ptr<SeatHoleCards> cards;
    std::unique_ptr<SeatTurnRing> ring;
    std::unique_ptr<SeatBetStack> stack;

    SeatPlace index{1};
    int hashIndex = 1;
    int total = 9;
    bool mine = false;
    // Filled in by makeSeat after the parts are built; tests change this and the fields below
    // directly to set up a case.
    std::optional<std::int64_t> uin;
    bool onDesk = true;
    int callTimeUsing = 0;
    int callTimeCount = 0;

    // The lists and counters below only grow, so a test that compares a whole list needs a new
    // seat or must allow for earlier calls.
    std::vector<int> tags;
    std::vector<std::string> removed;
    int stopped = 0;
    int undimmed = 0;
    bool locked = false;
    std::vector<std::int64_t> money;
    // Empty until the setter is called, which keeps "never told" apart from "told to hide"; the
    // same holds for allInMark.
    std::optional<bool> myMoneyShown;
    std::optional<bool> allInMark;
    int eyesHidden = 0;
    std::map<int, int> eyes;
    std::vector<std::int64_t> bursts;
    std::vector<SeatBaseInfo> baseInfos;
    std::vector<std::int64_t> multiSettled;

private:
    TestSeat() = default;
};

// The clock in steps of 1/600 s, so that the time an event happens at is known to a few
// thousandths (one step for each action started from inside another's step).
inline constexpr double kFineStep = 1.0 / 600;
// Moves the shared director, so every running action and update callback advances, not just one
// seat's. A span of 0.1 s takes 60 steps.
inline void advanceFine(double seconds) { eng::Director::getInstance()->advance(seconds, kFineStep); }

// Base for the widget tests: it supplies a table model that the runtime's cache points to, seats
// that live until the test ends, and helpers that identify a card by the picture file it shows.
class WidgetFixture : public OverlayFixture {
protected:
    // The screen size and the language are set before any widget exists, since layouts and labels
    // are built from them.
    void SetUp() override {
        OverlayFixture::SetUp();
        director()->setFrameSize(eng::Size(750, 1334));
        director()->setDesignResolutionSize(eng::Size(750, 1334), eng::ResolutionPolicy::ShowAll);
        // The English table, whatever the test host's language.
        rt->gameTxt->load("en");
        desk = cache::Desk::create(rt->cache->deskContext());
        // The cache and the fixture share one table, so what a test writes through desk is what
        // code reading the cache sees.
        rt->cache->desk = desk;
        rt->zt.event.on<ET::FORCE_REFRESH_GAME_EVENT>([this] { reloads.push_back(now()); });
    }
    // Seats go first, while the table and the runtime they use still exist. The director is
    // detached from the renderer before the renderer is destroyed, because it was given only a raw
    // pointer.
    void TearDown() override {
        seats.clear();
        director()->setRenderer(nullptr);
        desk.reset();
        OverlayFixture::TearDown();
        renderer.reset();
    }

    static double now() { return director()->getTotalTime(); }

    // A seated player of the table model.
    cache::DeskUserPtr addPlayer(std::int64_t uin, int seat, int status, std::int64_t chips, cache::Cards cards = {}) {
        auto rec = std::make_shared<cache::DeskUserInfo>();
        rec->uin = uin;
        rec->seatid = SeatId(seat);
        rec->status = status;
        rec->chips = chips;
        rec->cards = std::move(cards);
        // A repeated uin would replace the record here but be listed twice in _currentList, so
        // each player needs a uin of their own.
        desk->_user[uin] = rec;
        desk->_currentList.push_back(uin);
        // The caller shares the record with the model and can change the player later through it.
        return rec;
    }

    // The fixture keeps an owning pointer in seats. A test that wants a seat to die must clear
    // that list as well as drop its own pointer and take the node out of the scene.
    std::shared_ptr<TestSeat> makeSeat(SeatPlace index, int hashIndex, int total, std::optional<std::int64_t> uin,
                                       eng::Vec2 at = {290, 200}, bool mine = false) {
        auto seat = TestSeat::create(scene.get(), index, hashIndex, total, mine);
        seat->uin = uin;
        seat->node->setPosition(at);
        seats.push_back(seat);
        return seat;
    }

    // The path a sprite shows, relative to the resource folder.
    static std::string shown(const eng::Sprite& s) {
        // A sprite without a texture gives an empty string.
        if (!s.getTexture()) return "";
        const std::string& p = s.getTexture()->getPath();
        const std::string root = resourceRoot();
        // A path outside the resource folder is returned whole.
        return p.compare(0, root.size(), root) == 0 ? p.substr(root.size()) : p;
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        // The length is compared first: with a tail longer than s the unsigned subtraction would
        // wrap round to a huge offset.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    bool showsFace(const Card& c, int value, int style = 0) const {
        return endsWith(shown(c), *Util::getCardFileName(*rt->gameRes, value, style));
    }
    bool showsBack(const Card& c) const { return endsWith(shown(c), *rt->gameRes->get("res002")); }

    // Does nothing unless the environment variable names a folder, so ordinary runs need no
    // renderer. The offscreen renderer is made on first use and kept for later pictures.
    void snapshot(const std::string& name) {
        const char* dirName = std::getenv("RAROV_SNAPSHOT_DIR");
        if (!dirName || !*dirName) return;
        if (!renderer) {
            renderer = eng::SdlRenderer::createOffscreen(750, 1334);
            // A failed assertion leaves only this method; the calling test goes on without the
            // picture.
            ASSERT_NE(renderer, nullptr);
        }
        // Attached for a single frame and taken off again, so that advancing the clock later draws
        // nothing.
        director()->setRenderer(renderer.get());
        director()->drawScene();
        std::filesystem::create_directories(dirName);
        EXPECT_TRUE(renderer->saveScreenshot((std::filesystem::path(dirName) / (name + ".png")).string()));
        director()->setRenderer(nullptr);
    }

    std::shared_ptr<cache::Desk> desk;
    // The clock time of each forced refresh, so a test can check when it was asked for as well as
    // how often.
    std::vector<double> reloads;
    std::vector<std::shared_ptr<TestSeat>> seats;
    std::unique_ptr<eng::SdlRenderer> renderer;
};

}  // namespace rarov::test
