// The insurance detail of a recorded hand: the list the hand-record panel shows in place of its
// player rows while the insurance bar is open. Made anew on every opening; it asks the server for
// the hand's all-in decisions at once, stores the reply in `Cache.record` and then builds its rows
// from the store (updateListviewRisk), so a reply that comes after the list is gone is still
// stored.
//
// Built in two phases: create<T>(panel) constructs, then runs init(), which reaches the hooks a
// mode's detail overrides.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "modules/game/TableContext.h"

namespace eng::ui {
class ListView;
class Text;
class Widget;
}  // namespace eng::ui

namespace rarov {

struct NetReply;
class RecordInDesk;
struct RiskDetailRound;

class InsuranceDetail : public std::enable_shared_from_this<InsuranceDetail> {
public:
    static constexpr const char* TAG = "InsuranceDetail";

    template <class T>
    static eng::ErrorOr<std::shared_ptr<T>> create(RecordInDesk& parent) {
        static_assert(std::is_base_of_v<InsuranceDetail, T>);
        std::shared_ptr<T> detail(new T());
        ENG_TRY_VOID(static_cast<InsuranceDetail&>(*detail).init(parent));
        return detail;
    }
    virtual ~InsuranceDetail() = default;

    // The node the panel adds to its column, sized with its list.
    const std::shared_ptr<eng::ui::Widget>& node() const { return gui; }
    const std::shared_ptr<eng::ui::ListView>& list() const { return listview_risk; }
    void setListViewContentSize(eng::Size size);
    // Builds the rows from the stored detail.
    virtual void updateListviewRisk();

    // ---- hooks a mode's detail overrides ----
    // The hole-card rows after the title: two players a row.
    virtual void setPlayerHandCards();
    virtual void initLocalUITxt() {}

    // ---- row builders (InsuranceDetailRows.cpp) ----
    void updateCommonDetail();
    void setRiskTitle();
    void addOutsPanelHeight(const std::shared_ptr<eng::ui::Widget>& row, const std::vector<int>& cards, bool tie);
    void addOutsCard(const std::shared_ptr<eng::ui::Widget>& row, const std::vector<int>& cards, float y, bool tie);
    int addRichTextHeight(const std::shared_ptr<eng::ui::Widget>& row, const std::shared_ptr<eng::ui::Text>& label,
                          const std::string& text);
    void addRichText(const std::shared_ptr<eng::ui::Widget>& row, const std::shared_ptr<eng::ui::Text>& label,
                     const std::string& text, int lines, std::optional<eng::Color3B> colour, bool top);
    void setGiveCardPanel(const RiskDetailRound& round);
    void setFirstPanel();
    void setOutsPanel(const RiskDetailRound& round);
    void setSelectedOutsPanel(const RiskDetailRound& round);
    void setTurnPanel(const RiskDetailRound* round);
    void setRiverPanel(const RiskDetailRound* round);
    void setMultiWinRate(const RiskDetailRound& round);
    void setMultiCardProcess(const RiskDetailRound& round);
    void setDividePoolRate(const RiskDetailRound& round);
    void setDividePoolProcess(const RiskDetailRound& round);

    // Layout constants, set on every build.
    float rich_text_line_width = 450;
    float rich_text_line_height = 50;
    float rich_text_line_add = 0;
    int column_total = 6;
    float row_height = 75;
    eng::Color3B default_color{153, 153, 153};
    float card_width = 0;
    float card_height = 0;

    // Whether the request went out (a page to ask about was in the store).
    bool requested() const { return _requested; }

protected:
    InsuranceDetail() = default;
    virtual eng::ErrorOr<void> init(RecordInDesk& parent);
    void getRiskControlDetail();
    table::LayoutRefs refs() const { return table::LayoutRefs(gui, _layoutFile); }
    // A copy of a row template, appended to the list.
    std::shared_ptr<eng::ui::Widget> pushRow(const std::shared_ptr<eng::ui::Widget>& templ);
    std::shared_ptr<eng::ui::Widget> templ(const std::string& name) const;

    std::weak_ptr<RecordInDesk> _parent;
    std::shared_ptr<eng::ui::Widget> gui;
    std::shared_ptr<eng::ui::ListView> listview_risk;

private:
    std::string _layoutFile;
    bool _requested = false;
};

}  // namespace rarov
