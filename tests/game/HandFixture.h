// A hand on the table as the server pushes it, on the manual clock in fine steps: a six-seat room
// with me at the bottom, the hand pushes written as the server sends them, and a watch that
// records when what a player sees first happens (a card shows, chips land, a ring starts).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "game/HandLook.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/Dealer.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "modules/game/normalgame/components/chip/GameChipHeaps.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"

namespace rarov::test {

// Steps of 1/600 s, so a moment is known to a few thousandths.
inline constexpr double kHandStep = 1.0 / 600;

// Records, per name, the first moment (seconds after `start()`) its condition holds.
class Watch {
public:
    void add(const std::string& name, std::function<bool()> holds) { _conds.push_back({name, std::move(holds)}); }
    void start() {
        _t0 = eng::Director::getInstance()->getTotalTime();
        look();
    }
    void run(double seconds) {
        const double end = eng::Director::getInstance()->getTotalTime() + seconds;
        while (eng::Director::getInstance()->getTotalTime() < end - 1e-9) {
            eng::Director::getInstance()->advance(kHandStep, kHandStep);
            look();
        }
    }
    // Seconds after the start, or -1 when it never held.
    double at(const std::string& name) const {
        auto it = _seen.find(name);
        return it == _seen.end() ? -1 : it->second;
    }
    std::string report() const {
        std::string out;
        for (const auto& [name, t] : _seen) out += name + " at " + std::to_string(t) + "\n";
        return out;
    }

private:
    void look() {
        const double now = eng::Director::getInstance()->getTotalTime() - _t0;
        for (const auto& c : _conds)
            if (!_seen.count(c.name) && c.holds()) _seen[c.name] = now;
    }
    struct Cond {
        std::string name;
        std::function<bool()> holds;
    };
    std::vector<Cond> _conds;
    std::map<std::string, double> _seen;
    double _t0 = 0;
};

// A seated player with his hand fields.
struct HandPlayer {
    std::int64_t uin;
    int seat;
    std::string nick;
    std::int64_t chips = 1000;
    int status = 1030;
    std::int64_t round_chips = 0;
    int size_blind = 0;
};

inline std::string handUsersText(const std::vector<HandPlayer>& players) {
    std::string out;
    for (const auto& p : players) {
        out += "users { uin: " + std::to_string(p.uin) + " seatid: " + std::to_string(p.seat) + " nick: '" + p.nick +
               "' chips: " + std::to_string(p.chips) + " status: " + std::to_string(p.status);
        if (p.round_chips > 0) out += " round_chips: " + std::to_string(p.round_chips);
        if (p.size_blind > 0) out += " size_blind: " + std::to_string(p.size_blind);
        out += " } ";
    }
    return out;
}

class HandFixture : public TableFixture {
protected:
    // Me at seat 0 and five others: Ann 1, Bo 2, Cy 3 in the hand, Di 4 and Ed 5 waiting.
    std::vector<HandPlayer> players = {{kRigUin, 0, "me", 2000},    {1001, 1, "Ann", 1500},
                                       {1002, 2, "Bo", 1800},       {1003, 3, "Cy", 900},
                                       {1004, 4, "Di", 1200, 1020}, {1005, 5, "Ed", 700, 1020}};

    void SetUp() override {
        TableFixture::SetUp();
        if (HasFatalFailure()) return;
        // The new player's guide would cover the table.
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
        std::vector<Seated> seated;
        for (const auto& p : players) seated.push_back({p.uin, p.seat, p.nick, p.chips, 1020});
        enterPush(kRigUin, seated, 6, "dealer_seatid: 5");
        advance(0.5);
        ASSERT_TRUE(controller()->desk_init_success) << dump();
        rt->zt.event.on<ET::FORCE_REFRESH_GAME_EVENT>([this] { ++reloads; });
    }

    // The start push: status 1 (a hand), the seated players, my cards; `extra` adds fields.
    // Without `myCards`, the fixture's hand (`dealtCards`).
    void startPush(const std::string& extra = "", const std::optional<std::string>& myCards = std::nullopt) {
        const std::string cards = myCards.value_or(dealtCards);
        pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                    "status: 1 dealer_seatid: 0 next_uin: 1003 " + handUsersText(players) +
                        (cards.empty() ? "" : "play_info { " + cards + " } ") + extra);
    }
    std::string dealtCards = "cards: 40 cards: 45";
    void boardPush(const std::vector<int>& board, std::int64_t next, const std::string& extra = "") {
        std::string text = "next_uin: " + std::to_string(next) + " ";
        for (int v : board) text += "share_cards: " + std::to_string(v) + " ";
        pushMessage(ET::NET_OPEN_SHARE_CARDS_EVT, CMD::OPEN_SHARE_CARDS_EVT, "EvtOpenShareCards", text + extra);
    }
    // A bet of `uin`: `bet` chips now, `chips` left.
    void betPush(std::int64_t uin, std::int64_t bet, std::int64_t chips, std::int64_t next, int betType = 0,
                 const std::string& extra = "") {
        pushMessage(ET::NET_FOLLOW_RESPONSE_EVT, CMD::FOLLOW_RESPONSE_EVT, "EvtUserFollowBet",
                    "next_uin: " + std::to_string(next) + " op_user { uin: " + std::to_string(uin) +
                        " bet_chips: " + std::to_string(bet) + " chips: " + std::to_string(chips) +
                        " bet_type: " + std::to_string(betType) + " " + extra + " }");
    }
    void foldPush(std::int64_t uin, std::int64_t next) {
        pushMessage(ET::NET_GIVEUP_RESPONSE_EVT, CMD::GIVEUP_RESPONSE_EVT, "EvtUserGiveUp",
                    "next_uin: " + std::to_string(next) + " op_user { uin: " + std::to_string(uin) + " status: 1050 }");
    }

    std::shared_ptr<User> seatOf(std::int64_t uin) const { return view()->getUserWidgetByUin(uin); }
    std::shared_ptr<MySelfUser> mine() const { return std::dynamic_pointer_cast<MySelfUser>(view()->myselfWidget()); }
    const DeskCards& board() const { return hand::board(*view()); }
    bool boardFaceUp(std::size_t index) const { return hand::boardFaceUp(*view(), index); }
    static bool faceShown(const Card& card) { return hand::faceShown(card); }
    std::int64_t stackOf(std::int64_t uin) const {
        auto seat = seatOf(uin);
        return seat ? seat->getBetNumber() : -1;
    }
    std::int64_t potHeaps() const { return hand::potHeaps(*view()); }
    std::string potText() const { return hand::potText(*view()); }
    bool potShown() const { return hand::potShown(*view()); }

    int reloads = 0;
};

}  // namespace rarov::test
