// The community board as the table core drives it (the widget is `DeskCards`, a board of up to
// five cards plus the rows of a board run several times). The core makes one per table view on the
// board layer and only calls these operations; until the board widget lands, `InertTableBoard`
// stands in: it holds no cards and reports an empty board.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace eng {
class Node;
}

namespace rarov {

class TableBoard {
public:
    static constexpr const char* TAG = "TableBoard";

    // One board card dealt and turned (`_giveDeskCardAnimation`).
    struct DealCard {
        int index = 1;
        double delay = 0;
        double delay2 = 0;
        std::optional<int> value;
        bool first = false;
        std::function<void(int index)> callback;
    };
    // One card of a run of the board (`_giveMultiDeskCardAnimation`).
    struct RunCard {
        int index = 4;
        std::optional<int> value;
        std::optional<int> next_value;
        std::optional<int> next_batch;
    };
    // One card of the paid rest of the board (`_checkLeftCardAnimation`).
    struct LeftCard {
        int index = 1;
        std::optional<int> value;
        int first = 1;
        double delay = 0;
        double delay2 = 0;
        bool over = false;
    };

    virtual ~TableBoard() = default;

    // The next board index: 1 for an empty board.
    virtual void setCardNumber(int n) = 0;
    virtual int getCardNumber() const = 0;
    // Lays the board out at once from the desk model.
    virtual void updateData() = 0;
    // Every card goes; the next index is 1 and the last flipped index 0 again.
    virtual void removeAllCards() = 0;
    virtual std::vector<std::shared_ptr<eng::Node>> getCards() const = 0;
    // The index of the last card whose flip has ended; 0 when none.
    virtual int getfanpaiIndex() const = 0;
    virtual void darkAll() = 0;
    virtual void giveDeskCardAnimation(const DealCard& card) = 0;
    virtual void giveMultiDeskCardAnimation(const RunCard& card) = 0;
    // The seconds until the card has landed.
    virtual double checkLeftCardAnimation(const LeftCard& card) = 0;
    virtual void setCurBatchNum(std::optional<int> n) = 0;
    virtual void cleanCurBatchDeskCards() = 0;
    virtual std::vector<std::shared_ptr<eng::Node>> getCurBatchDeskCards() const = 0;
};

class InertTableBoard : public TableBoard {
public:
    static constexpr const char* TAG = "InertTableBoard";
    void setCardNumber(int n) override { _next = n; }
    int getCardNumber() const override { return _next; }
    void updateData() override {}
    void removeAllCards() override { _next = 1; }
    std::vector<std::shared_ptr<eng::Node>> getCards() const override { return {}; }
    int getfanpaiIndex() const override { return 0; }
    void darkAll() override {}
    void giveDeskCardAnimation(const DealCard&) override {}
    void giveMultiDeskCardAnimation(const RunCard&) override {}
    double checkLeftCardAnimation(const LeftCard&) override { return 0; }
    void setCurBatchNum(std::optional<int>) override {}
    void cleanCurBatchDeskCards() override {}
    std::vector<std::shared_ptr<eng::Node>> getCurBatchDeskCards() const override { return {}; }

private:
    int _next = 1;
};

}  // namespace rarov
