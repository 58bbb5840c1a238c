// The statistics side panel of the tournament table, the live record of the event: its figures
// (players left of those signed up, average and total chips, the paid places, the running time
// counting up by the second), then the prize pool for a spectator of the event or the player's
// own rank, add-ons, rebuys and prize for a participant, the players of this table, the event's
// ranking behind a bar that folds it away, and the spectators. Each refresh draws `Cache.profit`
// as the last tournament statistics reply or push left it, shown or hidden.
//
// An event's ranking can run to thousands of players, so the list keeps no row per player: a pool
// of row widgets, as many as the visible part of the list holds, is re-filled with the players
// the list shows as it scrolls. The fold state and the running-time clock belong to the panel:
// the fold stays as the player left it, the clock stops while the panel is hidden and starts again
// from the server's time with the next refresh that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "modules/game/snggame/vokcomponents/ProfitInDeskSNG.h"

namespace rarov {

class MTTProfitInDesk : public ProfitInDeskSNG {
public:
    static constexpr const char* TAG = "MTTProfitInDesk";
    // The kinds insertItem is given: a ranking row, a row of this table.
    static constexpr int INSERT_TYPE_RANK = 0;
    static constexpr int INSERT_TYPE_INDESK = 1;
    // Margin at the top of the list, the gap in each row of spectator heads and above the
    // spectators section.
    static constexpr float iTopSpaceTitle = 15;
    static constexpr float kBottomSpace = 60;
    // What one refresh keeps at most of the event's ranking.
    static constexpr std::size_t kMaxRankRows = 50000;
    static constexpr double kNickFontSize = 22;
    static constexpr int kClockTag = 0x3a15;
    // The running time the clock starts from at most: a server's count beyond it would overflow
    // as it ticks.
    static constexpr std::int64_t kMaxClockSeconds = 999'999'999'999;

    // The tournament table view's panel, built and filled from the store; null (logged) when its
    // layout cannot be used.
    static std::shared_ptr<MTTProfitInDesk> make();

    void updateWithData() override;
    using ProfitInDeskSNG::updateWithData;
    // The view is about to hide the panel: the clock stops with it.
    void releaseHide() override;
    // The running-time clock from `seconds`, replacing the one that runs; none for no or a
    // negative start.
    void beginCountDown(std::optional<std::int64_t> seconds);
    // The ranking bar's toggle.
    void openOrCloseRank();
    bool isRankOpen() const { return isopen; }

    // ---- what a refresh placed, for the tests and the benchmark ----
    int rankNum = 0;
    std::optional<int> rankBeginTag;
    float panSearch_cur_posy = 0;
    struct ShownRow {
        int kind;           // INSERT_TYPE_INDESK or INSERT_TYPE_RANK
        std::size_t index;  // in its list, from 0
        std::shared_ptr<eng::ui::Widget> widget;
    };
    // The rows the visible part of the list shows, top to bottom.
    std::vector<ShownRow> shownRows() const;
    std::size_t poolSize() const { return _pool.size(); }
    bool isClockRunning() const;
    std::optional<std::int64_t> clockSeconds() const { return _clock; }

protected:
    MTTProfitInDesk() = default;
    friend class ProfitInDesk;

    eng::ErrorOr<void> creatRootNode() override;
    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void initOtherInfo() override;
    void removeAllItem() override;
    // Fills the next free row of the pool with `row`, its top edge at `top` in the list.
    void insertItem(const MatchPlayerRow& row, int kind, float top) override;
    using ProfitInDeskSNG::insertItem;
    bool checkIsOnLine(const SpectatorRow& row) const override { return row.is_online.value_or(true); }
    using ProfitInDeskSNG::checkIsOnLine;
    void updateInfo() override;
    void updateTopPos() override;

    // Places the bar, the spectators and the rows for the kept lists and the fold state.
    void layoutList();
    // Re-fills the pool with the rows the visible part of the list shows.
    void refillRows();
    void writeMatchTime(std::optional<std::int64_t> seconds);

    std::shared_ptr<eng::ui::Text> lbl_peo_num_title, lbl_peo_num;
    std::shared_ptr<eng::ui::Text> lbl_chips_num_title, lbl_chips_num;
    std::shared_ptr<eng::ui::Text> lbl_money_num_title, lbl_money_num;
    std::shared_ptr<eng::ui::Text> lbl_match_time;
    std::shared_ptr<eng::ui::Widget> panel_prize, panel_rank;
    std::shared_ptr<eng::ui::Text> lbl_prize_pool, lbl_rank_me, lbl_addon_me, lbl_rebuy_me, lbl_prize_me;
    std::shared_ptr<eng::ui::Text> lbl_kill_peo_num;
    std::shared_ptr<eng::ui::Button> btn_search_open_collect;

    bool isopen = true;
    // The lists of the last refresh, capped.
    std::vector<MatchPlayerRow> _deskRows, _rankRows;
    std::vector<SpectatorRow> _online, _offline;
    // Where the list's parts stand after the last layout: the first table row's and the first
    // ranking row's top edges.
    float _deskTop = 0, _rankTop = 0;
    std::vector<std::shared_ptr<eng::ui::Widget>> _pool;
    struct Bound {
        int kind = INSERT_TYPE_INDESK;
        std::size_t index = 0;
    };
    std::vector<Bound> _bound;  // what each pool row shows now
    std::size_t _poolUsed = 0;
    Bound _binding;  // the row insertItem is filling
    std::optional<std::int64_t> _clock;
};

}  // namespace rarov
