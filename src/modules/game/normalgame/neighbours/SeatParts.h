// The parts a seat widget (`User`) holds and forwards to: its hole cards, its turn ring with the
// bet stack, its action tag, its marks (all-in, away countdown, elimination place), my seat's chip
// heap and show-card eyes, the chat-bubble factory and the end-of-hand effects. Each is built by
// the seat through one of its factory hooks; until its issue lands, the inert class stands in and
// draws nothing (durations are 0, so a chain that waits on them goes on at once).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TableEventArgs.h"
#include "eng/Math.h"

namespace eng {
class Node;
}

namespace google::protobuf {
class Message;
}

namespace rarov {

namespace cache {
struct DeskUserInfo;
}

// The data of a card show (`showCard`, `showMyCard`).
struct SeatCardShow {
    bool isFaceDown = false;
    bool is_must = false;
    bool noCardType = false;
    bool nodark = false;
    std::optional<int> mc;
    std::vector<int> cards;
};

// Hole cards (`giveCard`, `dropCard`, `showCard`, the hand-type label).
class SeatCards {
public:
    static constexpr const char* TAG = "SeatCards";
    virtual ~SeatCards() = default;
    virtual void giveCard(double st, bool noanimation) = 0;
    // The record's cards placed at once, darkened when asked (a status refresh).
    virtual void placeCards(const cache::DeskUserInfo& player, bool dark) = 0;
    // Every card of the record face up at once.
    virtual void turnCardsUp(const cache::DeskUserInfo& player) = 0;
    virtual void removeCards() = 0;
    virtual void dropCard() = 0;
    virtual void showCard(const SeatCardShow& show) = 0;
    virtual void showMyCard(const SeatCardShow& show) = 0;
    virtual void hideCardType() = 0;
    virtual void showCardType(int formation) = 0;
    virtual void updateFinalCardType(std::optional<int> formation) = 0;
    virtual bool checkMyselfHasCard() = 0;
    virtual bool isCardTypeVisible() const = 0;
    // The winner's best hand: every hole card darkened, then those of these values lit.
    virtual void lightBestCards(const std::vector<int>& /*values*/) {}
};

class InertSeatCards : public SeatCards {
public:
    static constexpr const char* TAG = "InertSeatCards";
    void giveCard(double, bool) override {}
    void placeCards(const cache::DeskUserInfo&, bool) override {}
    void turnCardsUp(const cache::DeskUserInfo&) override {}
    void removeCards() override {}
    void dropCard() override {}
    void showCard(const SeatCardShow&) override {}
    void showMyCard(const SeatCardShow&) override {}
    void hideCardType() override {}
    void showCardType(int) override {}
    void updateFinalCardType(std::optional<int>) override {}
    bool checkMyselfHasCard() override { return true; }
    bool isCardTypeVisible() const override { return false; }
};

// The turn ring and the bet stack in front of the seat.
class SeatTurn {
public:
    static constexpr const char* TAG = "SeatTurn";
    virtual ~SeatTurn() = default;
    virtual void addTimer(std::optional<double> usedSeconds) = 0;
    virtual void removeTimer() = 0;
    virtual void resetRemainTime(double seconds) = 0;
    // Each returns the seconds its flight takes (0 for none).
    virtual double bet(const google::protobuf::Message& opUser) = 0;
    virtual double mustSpendBet(std::int64_t chips, std::optional<int> sizeBlind) = 0;
    virtual double flyChipAnimation(std::int64_t chips) = 0;
    // Chips of the stack fly back to the seat (a refused bet).
    virtual void flyChipsToSelf(std::int64_t chips) = 0;
    // The stack shows this amount at once in the chip look of a blind (`getChipsTypeByBlind`).
    virtual void showStack(std::int64_t amount, int chipsType) = 0;
    // Empties and hides the stack.
    virtual void clearStack() = 0;
    virtual std::int64_t getBetNumber() const = 0;
    // The stack as a node in world coordinates and its amount; none for an empty stack.
    virtual std::optional<std::pair<std::shared_ptr<eng::Node>, std::int64_t>> collectBet() = 0;
    virtual void checkAllIn() = 0;
    // The centre of the stack in the seat's own space.
    virtual eng::Vec2 getNChipPosition() const = 0;
};

class InertSeatTurn : public SeatTurn {
public:
    static constexpr const char* TAG = "InertSeatTurn";
    void addTimer(std::optional<double>) override {}
    void removeTimer() override {}
    void resetRemainTime(double) override {}
    double bet(const google::protobuf::Message&) override { return 0; }
    double mustSpendBet(std::int64_t, std::optional<int>) override { return 0; }
    double flyChipAnimation(std::int64_t) override { return 0; }
    void flyChipsToSelf(std::int64_t) override {}
    void showStack(std::int64_t amount, int) override { _amount = amount; }
    void clearStack() override { _amount = 0; }
    std::int64_t getBetNumber() const override { return _amount; }
    std::optional<std::pair<std::shared_ptr<eng::Node>, std::int64_t>> collectBet() override { return std::nullopt; }
    void checkAllIn() override {}
    eng::Vec2 getNChipPosition() const override { return {}; }

private:
    std::int64_t _amount = 0;
};

// The action tag beside the seat and the voice bubble (`UserPlayTag`).
class SeatActionTag {
public:
    static constexpr const char* TAG = "SeatActionTag";
    virtual ~SeatActionTag() = default;
    virtual void setStatus(int tag) = 0;
    virtual void removeStatus(const std::string& kind) = 0;
    virtual void updatePlayTag() = 0;
    virtual void onPlayingVoice(const PlayingVoiceArgs& voice) = 0;
    virtual void removePlayingVoice() = 0;
};

class InertSeatActionTag : public SeatActionTag {
public:
    static constexpr const char* TAG = "InertSeatActionTag";
    void setStatus(int) override {}
    void removeStatus(const std::string&) override {}
    void updatePlayTag() override {}
    void onPlayingVoice(const PlayingVoiceArgs&) override {}
    void removePlayingVoice() override {}
};

// The marks around the head: all-in (`UserAllIn`), away countdown (`UserOccupyLeave`) and the
// elimination place (`UserRankMark`).
class SeatMarks {
public:
    static constexpr const char* TAG = "SeatMarks";
    virtual ~SeatMarks() = default;
    virtual void addAllIn(bool show) = 0;
    virtual void showAllIn() = 0;
    virtual void hideAllIn() = 0;
    virtual bool isAllInVisible() const = 0;
    virtual void occupyLeave(const cache::DeskUserInfo& player) = 0;
    virtual void hideOccupyLeave() = 0;
    virtual eng::Vec2 getOccupyLeaveCenterPos() const = 0;
    virtual void updateRank() = 0;
    virtual bool isRankVisible() const = 0;
};

class InertSeatMarks : public SeatMarks {
public:
    static constexpr const char* TAG = "InertSeatMarks";
    void addAllIn(bool) override {}
    void showAllIn() override {}
    void hideAllIn() override {}
    bool isAllInVisible() const override { return false; }
    void occupyLeave(const cache::DeskUserInfo&) override {}
    void hideOccupyLeave() override {}
    eng::Vec2 getOccupyLeaveCenterPos() const override { return {}; }
    void updateRank() override {}
    bool isRankVisible() const override { return false; }
};

// My seat's chip heap and cards lift (`UserChipHeap`) and the show-card eyes (`UserLightCards`).
class SeatLift {
public:
    static constexpr const char* TAG = "SeatLift";
    virtual ~SeatLift() = default;
    // Shows or hides the money label and its background.
    virtual void setMySelfChipHeapVisible(bool visible) = 0;
    virtual void pushUpMyself() = 0;
    virtual void pullDownMyself() = 0;
    virtual void hideAllShowCardEye() = 0;
    virtual void setShowCardType(int type) = 0;
};

// Until my seat's lift lands: the money label and its background are shown and hidden, nothing
// lifts.
class InertSeatLift : public SeatLift {
public:
    static constexpr const char* TAG = "InertSeatLift";
    InertSeatLift(std::weak_ptr<eng::Node> moneyBg, std::weak_ptr<eng::Node> money)
        : _moneyBg(std::move(moneyBg)), _money(std::move(money)) {}
    void setMySelfChipHeapVisible(bool visible) override;
    void pushUpMyself() override {}
    void pullDownMyself() override {}
    void hideAllShowCardEye() override {}
    void setShowCardType(int) override {}

private:
    std::weak_ptr<eng::Node> _moneyBg;
    std::weak_ptr<eng::Node> _money;
};

// The chat bubbles over a seat and the end-of-hand words and effects (`UserDisplay`,
// `UserEndAnimation`).
class SeatEffects {
public:
    static constexpr const char* TAG = "SeatEffects";
    virtual ~SeatEffects() = default;
    // The expression node for a chat code; none for an unknown code.
    virtual std::shared_ptr<eng::Node> getNobleFaceNode(const std::string& content) = 0;
    // The bubble and its text for a chat text; none when nothing shows.
    virtual std::vector<std::shared_ptr<eng::Node>> getChatNode(const std::string& text, eng::Size seatSize,
                                                                 eng::Vec2 seatCentre, int scale, int index, int total,
                                                                 bool operating) = 0;
    virtual double showWinWordAction(std::int64_t chips, std::optional<double> showtime) = 0;
    virtual double showFailWordAction(std::int64_t chips, std::optional<double> showtime) = 0;
    virtual void showVictoryAction(const cache::DeskUserInfo& winner) = 0;
    virtual void showVictoryParticalEndAction(std::int64_t amount) = 0;
};

class InertSeatEffects : public SeatEffects {
public:
    static constexpr const char* TAG = "InertSeatEffects";
    std::shared_ptr<eng::Node> getNobleFaceNode(const std::string&) override { return nullptr; }
    std::vector<std::shared_ptr<eng::Node>> getChatNode(const std::string&, eng::Size, eng::Vec2, int, int, int,
                                                        bool) override {
        return {};
    }
    double showWinWordAction(std::int64_t, std::optional<double>) override { return 0; }
    double showFailWordAction(std::int64_t, std::optional<double>) override { return 0; }
    void showVictoryAction(const cache::DeskUserInfo&) override {}
    void showVictoryParticalEndAction(std::int64_t) override {}
};

}  // namespace rarov
