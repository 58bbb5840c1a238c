// The statistics side panel of the sit-and-go table: the players of the table with their place
// ("--" until they have one), chips and chips in big blinds, the spectators' heads, and four
// figures of the contest (hands played, average hand time, players left of those signed up, the
// average stack). Like the room panel it keeps no data: each refresh draws `Cache.profit` as the
// sit-and-go statistics reply left it.
//
// It is the room panel with its layout, texts, rows, figures and style registrations replaced;
// the construction sequence, the fade-in, the spectator grid and its taps, and the closing are the
// room panel's. The tournament's panel derives from it.
#pragma once

#include <memory>

#include "modules/game/normalgame/vokcomponents/ProfitInDesk.h"

namespace rarov {

class ProfitInDeskSNG : public ProfitInDesk {
public:
    static constexpr const char* TAG = "ProfitInDeskSNG";
    // Margin at the top of the list and under the spectators.
    static constexpr float iTitleSpaceItem = 15;
    // The kind insertItem is given for a player of the table.
    static constexpr int INSERT_TYPE_NOWPLAERS_INDESK = 2;
    // What a figure of the average hand time is held within, in seconds.
    static constexpr std::int64_t kMaxAverageTime = 999;

    // The sit-and-go table view's panel, built and filled from the store; null (logged) when its
    // layout cannot be used.
    static std::shared_ptr<ProfitInDeskSNG> make();

    void initOpen() override;
    void updateWithData() override;
    using ProfitInDesk::updateWithData;

protected:
    ProfitInDeskSNG() = default;
    friend class ProfitInDesk;

    eng::ErrorOr<void> creatRootNode() override;
    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void initOtherInfo() override;
    void changeStyle() override;
    // One player of the table whose top edge lies at `top` in the list.
    virtual void insertItem(const MatchPlayerRow& row, int kind, float top);
    using ProfitInDesk::insertItem;
    bool checkIsOnLine(const SpectatorRow& row) const override { return row.is_online.value_or(true); }
    using ProfitInDesk::checkIsOnLine;
    void updateInfo() override;
    void updateTopPos() override;

    std::shared_ptr<eng::ui::Text> lbl_player_num_title, lbl_playerNum;
    std::shared_ptr<eng::ui::Text> lbl_aveChipsNum;
    std::shared_ptr<eng::ui::Text> lbl_rank, lbl_score;
    std::shared_ptr<eng::ui::Widget> panel_search;
    std::shared_ptr<eng::ui::Text> lbl_search;
};

}  // namespace rarov
