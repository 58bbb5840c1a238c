// The hand-record side panel: it slides in from the right and pages through the hands played at
// this table, one hand a page, on two tabs (every hand of the table, my hands). The pages, the
// counts and the selection live in `Cache.record`; the panel looks there first and asks the server
// only for a page it does not hold, storing every reply before it shows it.
//
// RecordInDesk.cpp holds the panel (tabs, page label, page buttons, slider, new hands, closing);
// RecordInDeskPage.cpp what one page shows (board and runs, player rows, the undealt rest, the
// insurance bar, the favourite button).
//
// Built in two phases: create<T>() constructs, then runs init(), which reaches the hooks a mode's
// panel overrides (the row template, the insurance detail).
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cache/Record.h"
#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "modules/game/BaseDeskLayer.h"
#include "modules/game/TableContext.h"

namespace eng {
class Node;
namespace ui {
class Button;
class ImageView;
class Layout;
class ListView;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

namespace rarov {

struct NetReply;
class CardImageView;
class InsuranceDetail;

class RecordInDesk : public BaseDeskLayer, public std::enable_shared_from_this<RecordInDesk> {
public:
    static constexpr const char* TAG = "RecordInDesk";
    static constexpr int kPageButtons = 4;
    static constexpr int kRowSlots = 9;
    static constexpr int kBoardCards = 5;
    static constexpr int kDragTimerTag = 996633;
    static constexpr float kDragRest = 0.3f;
    static constexpr float kCollectLock = 0.5f;
    static constexpr float kLineHeight = 100;
    static constexpr float kLineWidth = 510;

    template <class T = RecordInDesk>
    static eng::ErrorOr<std::shared_ptr<T>> create() {
        static_assert(std::is_base_of_v<RecordInDesk, T>);
        std::shared_ptr<T> panel(new T());
        ENG_TRY_VOID(static_cast<RecordInDesk&>(*panel).init());
        return panel;
    }

    // ---- BaseDeskLayer ----
    std::shared_ptr<eng::Node> node() override;
    // Shows a `Record::PagePtr`; an empty value (or a null page) leaves the page view as it is.
    void update(const std::any& page) override;
    void updatePageCounts() override;
    void remove() override;

    int getCurrentTabRecordType() const;

    // ---- hooks a mode's panel overrides ----
    virtual eng::ErrorOr<std::shared_ptr<InsuranceDetail>> getInsuranceDetail();
    virtual std::shared_ptr<eng::ui::Widget> getDefaultItem();

    // ---- the page view (RecordInDeskPage.cpp) ----
    void showPage(const Record::PagePtr& page);
    void beforCreateCards();
    static std::vector<RecordRow> sortTableFunc(const std::vector<RecordRow>& rows);
    void insertItem(const RecordRow& row);
    void checkLeftCards(const std::optional<std::vector<int>>& rest, std::optional<std::int64_t> opUin, int dealt);
    void clearListviewInsurance();
    void updateListViewContentSize(const std::shared_ptr<eng::Node>& target = nullptr);
    void requestCollectLicensing(std::int64_t handId, int setCollect);
    void collectLicensingOperSucc(int state);
    void updateBtnCollect(int state);
    void flyToast(int state);
    void changeStyle();

    // ---- what the tests and the insurance detail read ----
    const std::shared_ptr<eng::ui::Widget>& gui() const { return _gui; }
    std::shared_ptr<eng::ui::Widget> widget(const std::string& name) const;
    int currentTabIndex = 1;
    std::int64_t totalPage = 0;
    bool isCanClickPage = true;
    std::int64_t carryMin = 0;
    std::int64_t carryMax = 0;
    std::int64_t carryOff = 0;
    int carry_limit = 1;
    double m_percent = 0;
    std::int64_t prevChipSelected = -1;
    float posxStart = 0, posxEnd = 0, posxOff = 0;
    float posxSlider = 0, posBeganX = 0;
    bool isCanShowCurrentPage = false;
    bool isIntvMoveSlider = false;
    std::optional<int> actionTag;

    int itemNum = 0;
    std::optional<int> is_collected;
    bool isInsuranceExpand = false;
    std::optional<std::int64_t> totalInsurance;
    int risk_deal = 0;
    std::shared_ptr<InsuranceDetail> listview_risk;
    // The board lines (1: the board, 2 and 3: the second and third run), once built.
    std::array<std::shared_ptr<eng::ui::Layout>, 3> cardPanelArr{};
    const std::vector<std::shared_ptr<CardImageView>>& boardCards() const { return _board; }
    const std::vector<std::shared_ptr<eng::ui::Widget>>& rowSlots() const { return _rows; }

protected:
    RecordInDesk() = default;
    virtual eng::ErrorOr<void> init();

private:
    struct Tab {
        std::shared_ptr<eng::ui::Text> label;
        std::shared_ptr<eng::ui::Widget> selected;
        int recordType = 0;
    };

    // ---- the panel (RecordInDesk.cpp) ----
    eng::ErrorOr<void> findWidgets();
    void initRecordTab();
    void selectTab(int index);
    void showEmptyMarks(int index);
    void onTabTapped(int index);
    void initChoseRecordData();
    void setPageLabel(std::int64_t index, std::int64_t count);
    void recordBtnHandler(int button);
    void initRecordSlider();
    double caculatePercent(double p) const;
    void selectToPercent(double p);
    void placeThumbAtPage(std::int64_t index);
    void onSliderTouch(int event);
    void afterBtnHandler();
    enum class Loader { PageButton, Slider, Tab, NewHand };
    void loadPage(std::int64_t index, int type, Loader user);
    void onPageReply(const NetReply& reply, std::int64_t index, int type, Loader user, const Record::PagePtr& got);
    bool isSelection(std::int64_t index, int type) const;
    void closePanel();

    // ---- the page view (RecordInDeskPage.cpp) ----
    void buildPageView();
    int drawBoard(const RecordRow& first);
    void drawRuns(const RecordRow& first, int dealt);
    void updateInsuranceBar();
    void onInsuranceExpand();
    void onCollectTapped();
    void onCollectReply(const NetReply& reply, std::int64_t handId);
    void layoutPageColumn();

    std::weak_ptr<RecordInDesk> weakSelf() { return weak_from_this(); }
    table::LayoutRefs refs() const { return table::LayoutRefs(_gui, _layoutFile); }

    std::shared_ptr<eng::Node> _layer;
    std::shared_ptr<eng::ui::Widget> _gui;
    std::string _layoutFile;
    std::array<Tab, 2> tbTab{};
    std::shared_ptr<eng::ui::Text> lblPage;
    std::array<std::shared_ptr<eng::ui::Widget>, kPageButtons> _pageButtons{};
    std::shared_ptr<eng::ui::Widget> _slider;
    std::shared_ptr<eng::ui::Widget> _emptyImg;
    std::shared_ptr<eng::ui::Text> _emptyLab;
    std::shared_ptr<eng::ui::ListView> _list;
    std::shared_ptr<eng::ui::Layout> _column;
    std::shared_ptr<eng::ui::Layout> _public;
    std::shared_ptr<eng::ui::Widget> _insuranceBg;
    std::shared_ptr<eng::ui::Text> _insuranceLabel;
    std::shared_ptr<eng::ui::Text> _insuranceCoin;
    std::shared_ptr<eng::ui::Button> _insuranceExpand;
    std::shared_ptr<eng::ui::ImageView> _insuranceExpandImg;
    std::shared_ptr<eng::ui::Button> _collect;
    std::shared_ptr<eng::ui::Widget> _template;
    std::vector<std::shared_ptr<CardImageView>> _board;
    std::vector<std::shared_ptr<eng::ui::Widget>> _rows;
    bool _pageViewBuilt = false;
};

}  // namespace rarov
