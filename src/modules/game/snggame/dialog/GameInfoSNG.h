// The contest information dialog of a sit-and-go table ("gameinfosng"), opened when the contest
// information reply has been stored: a page of the contest's settings (name, players, entry fee,
// starting chips, blind time, tables, location limit, blind level) and a page of the prize pool
// with the prize of each paid place. A tap beside it closes it; it sends nothing.
#pragma once

#include <memory>
#include <string>

#include "cache/desk/DeskModeRecords.h"
#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class ListView;
class Text;
}  // namespace eng::ui

namespace rarov {

class GameInfoSNG : public DialogBase {
public:
    static constexpr const char* TAG = "GameInfoSNG";
    // What one opening draws at most of the server's prize list.
    static constexpr std::size_t kMaxPrizeRows = 100;
    // A prize keeps this much of half a row free; its font shrinks one step at a time until it
    // fits.
    static constexpr float kRewardMargin = 20;
    static constexpr int kNameFontSize = 25;
    static constexpr int kNameChars = 7;

    enum class Page { Info, Reward };

    // A tap on a tab: nothing when its page shows already.
    void selectPage(Page page);
    Page shownPage() const { return _page; }
    // The prize list's rows in order: the header first when there are prizes.
    const std::shared_ptr<eng::ui::ListView>& prizeList() const { return listview; }
    // The entry-fee line from the room's fees.
    static std::string entryFeeLine(const cache::Desk* desk);

protected:
    explicit GameInfoSNG(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    virtual void initLocalUITxt();
    void initWithData(const std::any& data) override;
    void changeStyle() override;
    virtual void updateBaseInfo(const cache::SngGameInfo& info);
    virtual void updateRewardList(const cache::SngGameInfo& info);

    struct Tab {
        std::shared_ptr<eng::ui::Widget> button;
        std::shared_ptr<eng::ui::Text> title;
        std::shared_ptr<eng::ui::Widget> line;
        std::shared_ptr<eng::ui::Widget> panel;
    };
    Tab tabInfo, tabReward;
    std::shared_ptr<eng::ui::ListView> listview;
    std::shared_ptr<eng::ui::Widget> item_top, item_1, item_2;
    Page _page = Page::Info;
};

}  // namespace rarov
