// The table widgets at their heaviest moment: nine seats with hole cards and nine turn rings
// live (particles and sparks), nine pots paid to nine winners with chip flights and win bursts,
// and the board dealt and turning. BM_WidgetsLogicFrame times one frame of logic (clock,
// actions, rings, particles) without drawing; BM_WidgetsSoftwareFrame draws one frame of that
// moment headless into a 750 x 1334 software surface. Both report the median and the 99th
// percentile of single frames in microseconds (p50_us, p99_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "RarovApi/RarovMain.h"
#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/ParticleSystem.h"
#include "eng/SdlRenderer.h"
#include "eng/ui/LayoutReader.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatBetStack.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHoleCards.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatHost.h"
#include "modules/game/normalgame/components/user/usercomponents/SeatTurnRing.h"
#include "platform/windows/DesktopHost.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace {

using namespace rarov;
namespace GC = GameConstants;

// Simulated seconds per frame: passed to step and advance, so how far the game moves does not
// depend on how long a frame really takes. Sixty such frames cover one simulated second.
constexpr float kFrame = 1.0f / 60;
constexpr int kSeats = 9;
// Frames of one moment that are timed: the flights, the bursts and the turning board.
constexpr int kMomentFrames = 60;

// Parsed at run time, so a mistake in it shows up when the first seat is created, not at compile
// time. Code below relies on the 170 x 220 size: getCenPos adds half of it, and the win burst sits
// at 0.7 of the height.
constexpr const char* kSeatLayout = R"({
  "root": { "kind": "Panel", "name": "default_user", "size": [170, 220], "children": [
    { "kind": "ImageView", "name": "head_img", "position": [85, 120], "image": "ui/global/default_icon.png" },
    { "kind": "ImageView", "name": "card_1", "position": [150, 120], "rotation": -8, "visible": false,
      "image": "animations/fanpai01.png" },
    { "kind": "ImageView", "name": "card_2", "position": [172, 116], "rotation": 8, "visible": false,
      "image": "animations/fanpai01.png" },
    { "kind": "ImageView", "name": "card_3_0", "position": [-2, 120], "rotation": -8, "visible": false,
      "image": "animations/fanpai01.png" },
    { "kind": "ImageView", "name": "card_4_0", "position": [20, 116], "rotation": 8, "visible": false,
      "image": "animations/fanpai01.png" },
    { "kind": "Label", "name": "lbl_card_type", "position": [85, 23], "text": "", "visible": false }
  ] }
})";
// Indexed by place - 1: place 1 at the bottom, 2 to 4 up the left side, 5 and 6 at the top, 7 to 9
// down the right. The sides mirror each other: 568 + 170 = 738 leaves the same 12 units that the
// left seats have.
constexpr eng::Vec2 kSeatAt[kSeats] = {{290, 60},   {12, 250},  {12, 760},  {12, 990}, {170, 1110},
                                       {410, 1110}, {568, 990}, {568, 760}, {568, 250}};

// A seat as the table's seat widget holds its parts, with the win burst of the seat's effects.
class BenchSeat : public SeatHost, public std::enable_shared_from_this<BenchSeat> {
public:
    // Builds the seat in stages, because weak_from_this is empty until a shared_ptr owns the
    // object; the constructor could not hand it to the parts. The place must lie in 1..kSeats, as
    // it picks the position, and the node has to exist before the parts are made.
    static std::shared_ptr<BenchSeat> create(eng::Node* parent, int place, std::int64_t uin) {
        // The constructor is private, which rules out make_shared; create itself may call it.
        auto s = std::shared_ptr<BenchSeat>(new BenchSeat());
        s->place = place;
        s->uin = uin;
        s->node = eng::ui::LayoutReader::getInstance()->loadFromText(kSeatLayout, "bench_seat")->root;
        s->node->setPosition(kSeatAt[place - 1]);
        s->fly = eng::Node::create();
        s->node->addChild(s->fly, 10);
        parent->addChild(s->node);
        // The parts get a weak reference because the seat owns them; a strong one back would form
        // a cycle and keep the seat alive.
        s->cards = std::make_unique<SeatHoleCards>(s->weak_from_this());
        s->cards->adjustElements();
        s->ring = std::make_unique<SeatTurnRing>(s->weak_from_this());
        s->stack = std::make_unique<SeatBetStack>(s->weak_from_this());
        s->stack->initChip();
        return s;
    }
    eng::Node* getSeatNode() override { return node.get(); }
    eng::Node* getNodeChipFly() override { return fly.get(); }
    Chip* getBetChip() override { return stack->getChip(); }
    eng::Vec2 getNChipPosition() override { return stack->getNChipPosition(); }
    // In the coordinates of the seat's parent. Place 1 gives (290 + 85, 60 + 110) = (375, 170),
    // the middle of the 750-wide table.
    eng::Vec2 getCenPos() override { return node->getPosition() + eng::Vec2(85, 110); }
    std::shared_ptr<Chip> getSameChip() override { return stack->getSameChip(); }
    // The amount won selects the chip picture, the particle count and the speed, so a larger pot
    // can change the cost of a frame. If the effect does not load, the seat goes without a burst
    // and no error is raised.
    void showVictoryPartical(std::int64_t amount) override {
        const auto par = Chip::getMaxParValueImage(static_cast<double>(amount));
        auto loaded = eng::ParticleSystem::createWithFile(*Runtime::current().gameRes->get("particle_win"));
        if (!loaded) return;
        auto burst = *loaded;
        burst->setTexture(par.image);
        burst->config().maxParticles = par.count;
        burst->config().speed = static_cast<float>(par.speed);
        burst->config().speedVar = 200;
        burst->config().duration = 0.5f;
        // Lets a finished burst leave the seat node by itself instead of staying in the tree that
        // later frames walk.
        burst->setAutoRemoveOnFinish(true);
        burst->setPosition(85, 0.7f * 220);
        node->addChild(burst, 7);
    }
    void updateBaseInfo(const SeatBaseInfo&) override {}
    void updateMultiCardSettleChips(std::int64_t) override {}
    // Counts from 1, like getHashIndex, while the seatid in the desk record is one less.
    SeatPlace getIndex() const override { return SeatPlace(place); }
    int getHashIndex() const override { return place; }
    int getTotal() const override { return kSeats; }
    std::optional<std::int64_t> getUin() const override { return uin; }
    bool isOnDesk() const override { return true; }
    bool showsLocalPlayer() const override { return false; }
    void removeTimer() override { ring->removeTimer(); }

    int place = 1;
    std::int64_t uin = 0;
    std::shared_ptr<eng::ui::Widget> node;
    std::shared_ptr<eng::Node> fly;
    // Members are destroyed in reverse order, so the three parts go before the nodes declared
    // above them.
    std::unique_ptr<SeatHoleCards> cards;
    std::unique_ptr<SeatTurnRing> ring;
    std::unique_ptr<SeatBetStack> stack;

private:
    BenchSeat() = default;
};

class BenchView : public ChipHeapsView {
public:
    explicit BenchView(eng::Node* parent) : node(eng::Node::create()) { parent->addChild(node, 5); }
    eng::Node* getHeapsRoot() override { return node.get(); }
    void setPoolChipByChipHeap(std::int64_t) override {}
    std::int64_t getNTotalChipNum() const override { return total; }
    void setNTotalChipNum(std::int64_t t) override { total = t; }
    // This table plays a single hand per seat, so the multi-card queries answer with empty values.
    std::vector<cache::ChipsDetailPtr> getTotalChipsDetailMulticard() const override { return {}; }
    std::optional<int> getCurBatchIndexOld() const override { return std::nullopt; }
    bool getIsNeedPotocolAction() const override { return false; }
    std::shared_ptr<eng::Node> node;
    std::int64_t total = 0;
};

// One load of the module on the manual clock, with a scene and a nine-seat table model.
struct Bed {
    std::filesystem::path writable = std::filesystem::temp_directory_path() / "rarov_bench_widgets";
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<eng::Scene> scene;

    // The director gets its clock, paths and sizes before the module is loaded, and the desk comes
    // last because it is built from the loaded runtime's cache.
    Bed() {
        std::filesystem::create_directories(writable);
        auto* d = eng::Director::getInstance();
        d->reset();
        d->useManualClocks(1'700'000'000.0);
        auto* files = d->getFileUtils();
        // Resource names are resolved from the parent of the configured directory: a/res gives a.
        // A trailing slash would change that, since the parent of a/res/ is a/res.
        const std::string root = std::filesystem::path(RAROV_BENCH_RES_DIR).parent_path().string();
        files->setDefaultResourceRoot(root);
        files->setSearchPaths({root});
        files->setWritablePath(writable.string() + "/");
        d->setFrameSize({750, 1334});
        // Frame and design size are equal, so no scaling comes in, and both match the offscreen
        // surface of the drawing benchmark.
        d->setDesignResolutionSize({750, 1334}, eng::ResolutionPolicy::ShowAll);
        rt = RarovMain::load({std::make_shared<DesktopPlatform>(nlohmann::json{{"language", "en"}}),
                              std::make_shared<DesktopNative>(nlohmann::json::object())});
        // Drops log messages, so writing them out does not weigh on the timed frames.
        rt->zt.log.setSink([](const std::string&) {});
        scene = eng::Scene::create();
        d->runWithScene(scene);
        // The scene's first frame is spent here, outside the timings.
        d->step(kFrame);
        rt->gameScene = scene;
        rt->cache->desk = cache::Desk::create(rt->cache->deskContext());
    }
    // The scene and the director let go while the runtime still exists, because seat code reaches
    // it through Runtime::current(). The directory is removed last, after its users are gone.
    ~Bed() {
        scene.reset();
        eng::Director::getInstance()->reset();
        rt.reset();
        std::filesystem::remove_all(writable);
    }
};

// The moment itself, built anew for each pass.
struct Moment {
    std::shared_ptr<eng::Node> table = eng::Node::create();
    std::vector<std::shared_ptr<BenchSeat>> seats;
    std::unique_ptr<BenchView> view;
    // Holds on to the view it was given by reference, so it is declared after the view and
    // destroyed before it.
    std::unique_ptr<GameChipHeaps> heaps;
    std::shared_ptr<DeskCards> board;

    explicit Moment(Bed& bed) {
        bed.scene->addChild(table);
        auto desk = bed.rt->cache->desk;
        // The desk outlives a moment and is shared by all passes of one Bed. Without clearing, the
        // player list would hold each uin once more per pass and the results would pile up.
        desk->_user.clear();
        desk->_currentList.clear();
        desk->_result.clear();
        std::vector<cache::ChipsDetailPtr> pots;
        for (int place = 1; place <= kSeats; ++place) {
            const std::int64_t uin = 1000 + place;
            auto rec = std::make_shared<cache::DeskUserInfo>();
            rec->uin = uin;
            rec->seatid = SeatId(place - 1);
            rec->status = GC::USER_STATE_INGAME;
            rec->chips = 5000;
            // Place 1 holds 5 and 6, place 9 holds 37 and 38, so no two seats share a value.
            rec->cards = {place * 4 + 1, place * 4 + 2};
            desk->_user[uin] = rec;
            desk->_currentList.push_back(uin);
            auto seat = BenchSeat::create(table.get(), place, uin);
            seat->cards->giveCard({0, true});
            seat->stack->getChip()->updateTo(200 * place);
            // Far enough into the turn for the sparks to run.
            seat->ring->addTimer(5);
            seats.push_back(seat);
            auto pot = std::make_shared<cache::ChipsDetail>();
            // Grows with the square of the place, from 1000 to 81000, to spread the pots over
            // different chip amounts. The single winner below receives the whole pot.
            pot->chips = 1000 * place * place;
            pots.push_back(pot);
            auto result = std::make_shared<cache::ResultPot>();
            result->chips = pot->chips;
            result->settle = {{uin, pot->chips}};
            desk->_result.push_back(result);
        }
        desk->total_chips_detail = pots;
        view = std::make_unique<BenchView>(table.get());
        heaps = std::make_unique<GameChipHeaps>(*view);
        heaps->initSomeData(1, {750, 1334});
        heaps->updateChipHeap(0);
        // Runs 36 frames so the heaps can settle before the board and the payments start. The
        // rings and hole cards started above move on during this time too.
        eng::Director::getInstance()->advance(0.6, kFrame);
        // The sum of the nine pots: 1000 * (1 + 4 + 9 + ... + 81) = 285000. It must change along
        // with the pot formula or the seat count.
        view->total = 285000;

        auto layer = eng::Node::create();
        layer->setContentSize({660, 170});
        layer->setPosition(45, 540);
        table->addChild(layer, 3);
        board = DeskCards::create(layer.get());
        layer->addChild(board, 2);
        // Cards start 0.05 s apart, the fifth after 0.2 s, so several are turning at the same
        // time.
        for (int k = 0; k < 5; ++k) {
            DeskCards::DealArgs a;
            a.index = k + 1;
            a.value = 20 + k;
            a.delay = 0.05f * static_cast<float>(k);
            a.delay2 = 0.05f;
            a.first = true;
            board->_giveDeskCardAnimation(a);
        }
        // Each winner is lit and paid a little after the one before.
        for (size_t i = 0; i < seats.size(); ++i) {
            std::weak_ptr<ChipSeat> seat = seats[i];
            const std::int64_t uin = seats[i]->uin;
            GameChipHeaps* h = heaps.get();
            // The last payment starts after 8 * 0.04 = 0.32 s, about a third into the 60 timed
            // frames. The action holds the seat weakly and the heaps by raw pointer, so it must
            // not run once the moment is gone.
            table->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.04f * static_cast<float>(i)),
                eng::CallFunc::create([h, seat, uin] { h->putDeskChipsToUser(seat, uin, false); })));
        }
    }
    // Runs before the members are destroyed, so the table leaves the scene while seats and heaps
    // still exist. Otherwise the scene would keep the old table and the next moment would be added
    // beside it.
    ~Moment() { table->removeFromParent(); }
};

// Live particles and drawn nodes under a node, for the report beside the times.
void census(const eng::Node& n, std::size_t& particles, std::size_t& nodes) {
    if (!n.isVisible()) return;
    ++nodes;
    if (auto* p = dynamic_cast<const eng::ParticleSystem*>(&n)) particles += p->getParticleCount();
    for (const auto& c : n.getChildren()) census(*c, particles, nodes);
}

std::vector<double> quantiles(std::vector<double> micros, benchmark::State& state) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        // The index is rounded down without interpolation: with 10 samples, 0.99 * 9 = 8.91 picks
        // index 8, the second largest. The empty check also keeps size() - 1 from wrapping around.
        return micros.empty() ? 0.0 : micros[static_cast<std::size_t>(q * (micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    return micros;
}

void BM_WidgetsLogicFrame(benchmark::State& state) {
    Bed bed;
    auto* director = eng::Director::getInstance();
    std::unique_ptr<Moment> moment;
    // Starts at the limit so that the first iteration builds a moment.
    int frame = kMomentFrames;
    std::vector<double> micros;
    for (auto _ : state) {
        if (frame == kMomentFrames) {
            state.PauseTiming();
            // The old moment must go first: a plain assignment would build the new one while the
            // old table was still in the scene.
            moment.reset();
            moment = std::make_unique<Moment>(bed);
            frame = 0;
            state.ResumeTiming();
        }
        // Each frame is timed separately because percentiles need single samples. Building a
        // moment falls outside this span, so it does not show up as a slow frame.
        const auto start = std::chrono::steady_clock::now();
        director->step(kFrame);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++frame;
    }
    quantiles(std::move(micros), state);
}
BENCHMARK(BM_WidgetsLogicFrame)->Unit(benchmark::kMicrosecond);

void BM_WidgetsSoftwareFrame(benchmark::State& state) {
    Bed bed;
    auto* director = eng::Director::getInstance();
    auto renderer = eng::SdlRenderer::createOffscreen(750, 1334);
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    director->setRenderer(renderer.get());
    // The background lies below the table at the centre of the 750 x 1334 area; if the sprite
    // cannot be made, the frame is drawn without it.
    auto felt = eng::Sprite::create(*bed.rt->gameRes->get("game_bg_portrait"));
    if (felt) {
        felt->setPosition(375, 667);
        bed.scene->addChild(felt, -10);
    }
    // Built once. After the 0.4 s that follow, the last payment (0.32 s) and the last board card
    // (0.2 s) have both started.
    Moment moment(bed);
    // Flights in the air, the first bursts out, the board turning, every ring with its sparks.
    director->advance(0.4, kFrame);
    director->drawScene();  // every texture uploaded once
    std::size_t particles = 0, nodes = 0;
    census(*bed.scene, particles, nodes);
    state.counters["particles"] = static_cast<double>(particles);
    state.counters["nodes"] = static_cast<double>(nodes);
    std::vector<double> micros;
    // No step is taken here, so the same frozen frame is drawn each time and the counts taken
    // above hold for every sample.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->drawScene();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    quantiles(std::move(micros), state);
    // The renderer is declared after the Bed and so destroyed before it; the director has to drop
    // its pointer before the Bed resets it.
    director->setRenderer(nullptr);
}
BENCHMARK(BM_WidgetsSoftwareFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be in the global one.
BENCHMARK_MAIN();
