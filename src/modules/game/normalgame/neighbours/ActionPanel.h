// The local player's action panel and the pre-select toggles as the table core drives them (the
// widgets are `GameMyBtn` on "my_bnt_layer" of `jsonGameOperate` and `GameOtherBtn` on
// "other_button" of `jsonOtherOperate`), and `TurnButtonArgs`, what the controller hands them on
// each turn. When a panel's layout cannot be had, an inert panel stands in: it shows nothing and
// reports no time left.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace rarov {

namespace cache {
struct DeskUserInfo;
}

// Built from my hand record at the moment of the turn event; `args` only for my own turn.
struct TurnButtonArgs {
    struct MyTurn {
        double time = 0;
        double totalTime = 0;
        std::int64_t roundbet = 0;
        std::int64_t roundchip = 0;
    };
    std::int64_t minbet = 0;
    std::int64_t maxbet = 0;
    std::int64_t dftbet = 0;
    std::shared_ptr<cache::DeskUserInfo> u;
    std::int64_t differenceBet = 0;
    int canAddBet = 1;
    std::optional<MyTurn> args;
};

class ActionPanel {
public:
    static constexpr const char* TAG = "ActionPanel";
    virtual ~ActionPanel() = default;
    virtual void updateMyTurnsButton(const TurnButtonArgs& args) = 0;
    virtual void hideMyTurnsBt() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void hideAddMoneyView() = 0;
    virtual void resetRemainTime(double seconds) = 0;
    virtual int getRemainTime() const = 0;
    virtual void giveUpBtnexecuteEndCall() = 0;
};

class InertActionPanel : public ActionPanel {
public:
    static constexpr const char* TAG = "InertActionPanel";
    void updateMyTurnsButton(const TurnButtonArgs&) override {}
    void hideMyTurnsBt() override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return false; }
    void hideAddMoneyView() override {}
    void resetRemainTime(double) override {}
    int getRemainTime() const override { return 0; }
    void giveUpBtnexecuteEndCall() override {}
};

class PreselectPanel {
public:
    static constexpr const char* TAG = "PreselectPanel";
    virtual ~PreselectPanel() = default;
    virtual void updateOtherButton(const TurnButtonArgs& args) = 0;
    virtual void hideOtherTurnsButton() = 0;
};

class InertPreselectPanel : public PreselectPanel {
public:
    static constexpr const char* TAG = "InertPreselectPanel";
    void updateOtherButton(const TurnButtonArgs&) override {}
    void hideOtherTurnsButton() override {}
};

}  // namespace rarov
