// The turn ring of a seat. When a player's turn starts the seat announces it to the game
// controller (GAME_CHANGE_BUTTON_STATUS, which brings up the action panel and the pre-selected
// actions) and, on another player's seat, shows the countdown ring with a particle travelling
// along it and star sparks left behind. Bought time restarts the ring.
//
// The ring's per-frame update runs on the seat node, so a seat has at most one ring; removing the
// seat or the ring ends it. An ended ring stays hidden on the seat and is run again at its next turn. Sparks are carried by nodes of their own and finish on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "common/Display.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"

namespace eng {
class Armature;
class ParticleSystem;
}  // namespace eng

namespace rarov {

class SeatHost;

// What `updateParticle` is given each frame of a ring.
struct RingParticleArgs {
    int zorder = 2;
    float remaitime = 0;
    float per = 100;  // percentage of the time left
};

class SeatTurnRing {
public:
    static constexpr const char* TAG = "SeatTurnRing";
    static constexpr int ZORDER_TIMER = 3;
    static constexpr int kRingZ = 2;
    // The turn is the desk's action time less this.
    static constexpr int kTurnMargin = 3;
    // Sparks start once the particle is this far round, in batches of 2 to 4.
    static constexpr float kSparkFromAngle = 30;
    static constexpr float kSparkBatchRest = 1;

    explicit SeatTurnRing(std::weak_ptr<SeatHost> seat);
    SeatTurnRing(const SeatTurnRing&) = delete;
    SeatTurnRing& operator=(const SeatTurnRing&) = delete;

    // The seat's turn starts; `time` is the seconds of it already used.
    void addTimer(std::optional<double> time = std::nullopt);
    void removeTimer();
    // Bought time is being used: the call-time tag, and with seconds a ring restarted from them.
    void resetRemainTime(std::optional<double> seconds = std::nullopt);
    bool existTimer() const { return timerHandler != nullptr; }

    // Moves the travelling particle along `ring` in `host` (the away countdown uses it too).
    void updateParticle(eng::Node* host, CountDownHolder* ring, const RingParticleArgs& args);
    std::shared_ptr<eng::ParticleSystem> getParticle() const;
    std::shared_ptr<eng::Armature> getStartAnimation() const;
    void collectStartPos(eng::Vec2 centre, float angle, eng::Node* host);
    void addLittleStart(eng::Node* host);
    // The particle holder is shared with the away countdown, which also removes it.
    void removeParticle();

    int getDefaultCountTimer() const { return defaultCountTimer; }
    CountDownHolder* getRing() const { return timerHandler.get(); }
    eng::Node* getParticleHolder() const { return particle.get(); }
    const std::vector<eng::Vec2>& getLittleStartPos() const { return littleStartPos; }
    bool isSparkBatchPending() const { return collectStartFlag; }
    // Reseeds the sparks' random numbers (for repeatable runs).
    void seed(std::uint32_t s) { _rng.seed(s); }

    int defaultCountTimer = 9;
    std::shared_ptr<CountDownHolder> timerHandler;
    std::shared_ptr<eng::Node> particle;
    float timeRadian = 0;
    bool collectStartFlag = false;
    std::vector<eng::Vec2> littleStartPos;
    int collectStartNum = 0;

private:
    void makeRing(float left, float full);
    int randomInt(int from, int to);
    float randomFloat(float from, float to);

    std::weak_ptr<SeatHost> _seat;
    // The last ring, hidden on its seat until the seat's next turn runs it again: building a ring
    // is most of the cost of handing the turn on.
    std::shared_ptr<CountDownHolder> _spare;
    std::mt19937 _rng{std::random_device{}()};
    eng::WeakFactory<SeatTurnRing> _weak{this};
};

}  // namespace rarov
