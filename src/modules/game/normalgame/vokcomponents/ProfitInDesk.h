// The room statistics side panel of the friend-room and Omaha tables: every player's buy-in and
// result (those at the table, then those who left), the settlement list that folds, the
// spectators' heads, and four room figures. It keeps no data: each refresh clears it and draws
// `Cache.profit` again, shown or hidden. It slides in from the left; a tap beside it closes it.
//
// The sit-and-go and tournament panels derive from it and replace its hooks, so it is built in
// two phases: create<T>() constructs, then init() runs the hooks in order (creatRootNode,
// initData, initUI, initAni, initClick, updateWithData, changeStyle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cache/Profit.h"
#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "eng/ui/Widget.h"
#include "modules/game/BaseDeskLayer.h"
#include "modules/game/TableContext.h"

namespace eng::ui {
class Button;
class ImageView;
class Layout;
class ScrollView;
class Text;
}  // namespace eng::ui

namespace rarov {

class ProfitInDesk : public BaseDeskLayer, public std::enable_shared_from_this<ProfitInDesk> {
public:
    static constexpr const char* TAG = "ProfitInDesk";
    // Spectator heads a row, the gap between rows of heads and above the list's first row.
    static constexpr int oneRow_num = 4;
    static constexpr float itemSpace_y = 20;
    static constexpr float top_space = 0;
    // Space beside the spectator grid, and between a value and its title.
    static constexpr float kWatchMargin = 40;
    static constexpr float kTitleGap = 5;
    static constexpr float kHeadWidth = 75;
    static constexpr float kFadeIn = 0.1f;
    // What one refresh draws at most of each list the server sent.
    static constexpr std::size_t kMaxRows = 200;
    // Names are cut to the width of this many full-width characters.
    static constexpr int kNickChars = 5;
    // A settlement's index is cut to this many characters.
    static constexpr std::size_t kIndexChars = 10;
    static constexpr std::uint8_t kLeftOpacity = 120;
    static constexpr std::uint8_t kOfflineOpacity = 100;

    template <class T>
    static eng::ErrorOr<std::shared_ptr<T>> create() {
        static_assert(std::is_base_of_v<ProfitInDesk, T>);
        std::shared_ptr<T> panel(new T());
        ENG_TRY_VOID(static_cast<ProfitInDesk&>(*panel).init());
        return panel;
    }

    ~ProfitInDesk() override;

    // ---- the side-panel contract ----
    std::shared_ptr<eng::Node> node() override { return _layer; }
    // Shown, and fresh statistics asked for.
    void initOpen() override;
    void updateWithData(const std::any&) override { updateWithData(); }
    // Asks the table to hide the panel; it stays on the view.
    void remove() override;

    // Rebuilds the whole panel from `Cache.profit`.
    virtual void updateWithData();
    // The settlement toggle.
    void openOrClose();
    bool isSettlementOpen() const { return settlementIsOpen; }

    // ---- what a refresh placed, for the tests ----
    int itemNum = 0;
    int cur_watch_index = 0;
    std::int64_t buyinSum = 0;
    std::int64_t buyinNum = 0;
    int setNum = 0;
    const std::shared_ptr<eng::ui::Widget>& gui() const { return _gui; }
    const std::shared_ptr<eng::ui::ScrollView>& list() const { return scrollView; }
    // Player rows in placing order, the settlement rows, and the spectator heads shown.
    const std::vector<std::shared_ptr<eng::ui::Widget>>& playerRows() const { return _rows; }
    const std::vector<std::shared_ptr<eng::ui::Widget>>& settlementRows() const { return settlement_table; }
    std::vector<std::shared_ptr<eng::ui::Widget>> shownHeads() const;
    // The visible name of a settlement row: its rich text read as plain text.
    static std::string settlementName(const eng::ui::Widget& row);

protected:
    ProfitInDesk() = default;

    // A spectator as the grid draws it, from whichever list filled the store.
    struct Watcher {
        std::optional<std::int64_t> uin;
        std::optional<std::string> openid;
        std::optional<std::string> nick;
        std::optional<std::string> portrait;
        std::optional<int> sex;
        bool online = true;
    };

    // ---- construction hooks, in order ----
    eng::ErrorOr<void> init();
    virtual eng::ErrorOr<void> creatRootNode();
    virtual void initData();
    virtual eng::ErrorOr<void> initUI();
    // The widgets every statistics panel's layout has (the frame, the figures' first rows, the
    // list and its templates, the spectators' bar); each panel's initUI starts with them.
    eng::ErrorOr<void> findSharedWidgets();
    // The frame alone (the area beside the panel, the panel, its inner background and title), for
    // a layout whose figures are its own.
    eng::ErrorOr<void> findFrameWidgets();
    virtual void initLocalUITxt();
    virtual void initOtherInfo();
    virtual void initAni();
    virtual void initClick();
    virtual void changeStyle();

    // ---- refresh hooks ----
    virtual void removeAllItem();
    // One player row whose top edge lies at `top` in the list.
    virtual void insertItem(const ProfitRow& row, bool left, bool firstLeft, float top);
    virtual void insertSettlement(const SettlementRow& row, float top);
    // Continues the spectator grid with a list; the sections' top place of the grid is `gridTop`.
    virtual void insertWatcher(const ViewerRows& rows, float gridTop);
    virtual void onWatcherPressed(const Watcher& who);
    virtual bool checkIsOnLine(const ProfitRow& row) const { return row.status.value_or(0) != 0; }
    virtual bool checkIsOnLine(const SpectatorRow& row) const { return row.is_online.value_or(true); }
    virtual void updateInfo();
    virtual void updateTopPos();
    // A figure `kTitleGap` after the end of its title; a title `kTitleGap` before its figure.
    static void placeAfterTitle(const eng::ui::Text& title, eng::ui::Text& value);
    static void placeBeforeValue(eng::ui::Text& title, const eng::ui::Text& value);

    // The layout file under its `GameRes` key, kept as the panel's root.
    eng::ErrorOr<void> loadRoot(const char* resKey);
    table::LayoutRefs refs() const { return table::LayoutRefs(_gui, _layoutFile); }
    static void style(const std::shared_ptr<eng::Node>& widget, const std::string& resKey);
    void placeWatcher(const Watcher& who, float gridTop);

    std::shared_ptr<eng::Node> _layer;
    std::shared_ptr<eng::ui::Widget> _gui;
    std::string _layoutFile;

    std::shared_ptr<eng::ui::Widget> root;
    std::shared_ptr<eng::ui::Widget> panel;
    std::shared_ptr<eng::ui::Widget> img_bg_inner;
    std::shared_ptr<eng::ui::Text> lbl_title;
    std::shared_ptr<eng::ui::Widget> pan_info;
    std::shared_ptr<eng::ui::Text> lbl_totalTimes_title, lbl_totalTimes;
    std::shared_ptr<eng::ui::Text> lbl_aveTime_title, lbl_aveTime;
    std::shared_ptr<eng::ui::Text> lbl_aveChips_title, lbl_aveChips;
    std::shared_ptr<eng::ui::Text> lbl_aveBuyIn_title, lbl_aveBuyIn;
    std::shared_ptr<eng::ui::Widget> info_line;
    std::shared_ptr<eng::ui::Text> lbl_nick, lbl_buyin, lbl_win;
    std::shared_ptr<eng::ui::ScrollView> scrollView;
    std::shared_ptr<eng::ui::Widget> item;
    std::shared_ptr<eng::ui::Widget> panel_view_settlement;
    std::shared_ptr<eng::ui::Button> btn_open_collect2;
    std::shared_ptr<eng::ui::Widget> panel_view;
    std::shared_ptr<eng::ui::Text> lbl_view;
    std::shared_ptr<eng::ui::Widget> item_watch;

    bool settlementIsOpen = false;
    std::vector<std::shared_ptr<eng::ui::Widget>> settlement_table;
    std::vector<std::shared_ptr<eng::ui::Widget>> _rows;
    // Heads by tag, reused from one refresh to the next; the spectator each one shows now.
    std::vector<std::shared_ptr<eng::ui::Widget>> _heads;
    std::vector<Watcher> _watchers;
};

}  // namespace rarov
