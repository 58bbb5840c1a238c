// The tournament information dialog ("rewardmtt"), opened once the tournament information reply is
// in the desk model: three tabs over the prize table (headline pool, paid places, prize per
// place), the blind schedule the tournament names (current level and the level at which
// registration closes marked), and the base facts (entry, chips, clock, tables, rebuys and
// add-ons, managers) with the time the tournament has run, ticking by the second.
//
// It is drawn once from the model when it opens and sends nothing; later replies do not change
// it. A tap beside it closes it. The clock is an action of the dialog, so it ends with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cache/desk/DeskModeRecords.h"
#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class ListView;
class Text;
}  // namespace eng::ui

namespace rarov {

class RuleRewardMTT : public DialogBase {
public:
    static constexpr const char* TAG = "RuleRewardMTT";
    enum class TAB_OPTION { REWARD = 1, BLIND = 2, BASE = 3 };
    // Between a title and the value placed next to it.
    static constexpr float distanceX = 10;
    // What one opening draws at most of the server's lists.
    static constexpr std::size_t kMaxPrizeRows = 1000;
    static constexpr std::size_t kMaxManagers = 50;
    // A prize or blind keeps this much of half a row free; its font shrinks one step at a time
    // until it fits, down to kMinFontSize.
    static constexpr float kRowMargin = 20;
    static constexpr float kMinFontSize = 12;
    static constexpr int kNameFontSize = 25;
    static constexpr int kManagerFontSize = 24;
    static constexpr int kNameChars = 7;
    static constexpr int kClockTag = 0x3a11;
    // The elapsed time the clock starts from at most: a server's count beyond it would overflow
    // as it ticks.
    static constexpr std::int64_t kMaxClockSeconds = 999'999'999'999;

    // A tap on a tab: nothing when it is the selected one.
    void selectTab(TAB_OPTION tab);
    TAB_OPTION selectedTab() const { return _tab; }
    // The rows of the two lists in order, the header first when the list has rows.
    const std::shared_ptr<eng::ui::ListView>& prizeList() const { return listview; }
    const std::shared_ptr<eng::ui::ListView>& blindList() const { return listview_blind; }
    // The seconds the clock shows now; none when the model had no elapsed time.
    std::optional<std::int64_t> elapsed() const { return _elapsed; }
    // The entry line of a tournament's room: "free", "ticket", or the fee with the service fee.
    static std::string entryText(const cache::MttRoomConfig* room);

protected:
    explicit RuleRewardMTT(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void changeStyle() override;

    virtual void updateRewardPanel(const cache::MttGameInfo& info);
    virtual void updateBlindPanel(const cache::MttGameInfo& info);
    virtual void updateBaseInfoPanel(const cache::MttGameInfo& info);
    virtual void initLocalUITxt();
    // Every title placed against its value, once the values hold their final texts.
    virtual void placeTitles();
    void startClock(std::optional<std::int64_t> passTime);
    void showElapsed();

    struct Tab {
        std::shared_ptr<eng::ui::Widget> button;
        std::shared_ptr<eng::ui::Text> title;
        std::shared_ptr<eng::ui::Widget> line;
        std::shared_ptr<eng::ui::Widget> panel;
    };
    // REWARD, BLIND, BASE.
    Tab _tabs[3];
    std::shared_ptr<eng::ui::ListView> listview, listview_blind;
    std::shared_ptr<eng::ui::Widget> item_top, item_1, item_2;
    std::shared_ptr<eng::ui::Widget> item_top_blind, item_1_blind, item_2_blind;
    TAB_OPTION _tab = TAB_OPTION::REWARD;
    bool _isCn = false;
    bool _finalTable = false;
    bool _titlesPlaced = false;
    std::optional<std::int64_t> _elapsed;

private:
    void redrawTabs();
    Tab& tab(TAB_OPTION t) { return _tabs[static_cast<int>(t) - 1]; }
};

}  // namespace rarov
