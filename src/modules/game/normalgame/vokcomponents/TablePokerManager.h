// The table-style registry: widgets styled through it are remembered with their resource key and
// restyled when the player picks another table style; card nodes are remembered and get their new
// face when the card style changes. Styling a widget the first time goes the same way, so one
// lookup rule serves both.
//
// Reached only through the five TABLE_POKER_* events, whose handlers it registers for good (not
// tied to a view). They hold the registry weakly: once it is gone they do nothing, and they never
// remove handlers another registry put in their place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/EventArgs.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace rarov {

class GameRes;
class GameColor;

class TablePokerManager : public std::enable_shared_from_this<TablePokerManager> {
public:
    static constexpr const char* TAG = "TablePokerManager";

    // Where the current styles come from, read at each lookup. The defaults read the player's
    // settings in the key-value store; a stored style out of range reads as the default style.
    struct StyleSource {
        std::function<int()> tableStyle;
        std::function<int()> pokerStyle;
    };
    static StyleSource storeStyleSource();

    // Registers the five handlers.
    static std::shared_ptr<TablePokerManager> create(StyleSource styles = storeStyleSource());
    // Drops the five handlers.
    void removeEvent();

    // The event handlers.
    void updateWidgetStyle(const TablePokerUpdateWidgetStyleArgs& args);
    void removeWidgetStyle(const TablePokerRemoveWidgetStyleArgs& args);
    void insertCard(const TablePokerInsertCardArgs& args);
    void changeTableStyle();
    void changeCardStyle();

    // The key resolved for this widget in table style `style`; absent when nothing applies.
    static std::optional<StyleRes> resolve(const eng::Node& widget, const StyleKey& key, int style, const GameRes& res,
                                           const GameColor& colors);
    // Styles the widget from `res` as its kind takes it; nothing for a missing picture.
    static void apply(eng::Node* widget, const StyleRes& res);

    struct WidgetEntry {
        std::weak_ptr<eng::Node> widget;
        StyleKey res_key;
    };
    struct CardEntry {
        std::weak_ptr<eng::Node> card;
        std::function<std::optional<int>()> value;
        std::function<bool()> isGiveDeskCardActioning;
        std::function<void(const std::string&)> setFace;
    };
    const std::vector<WidgetEntry>& getWidgetList() const { return widget_list; }
    const std::vector<CardEntry>& getCardList() const { return card_list; }

private:
    explicit TablePokerManager(StyleSource styles);
    void addEvents();
    // Registers every widget of a layout that shows the plain picture of a style-following key.
    void registerLayout(eng::Node& root);
    void pruneWidgets();
    void pruneCards();
    std::optional<StyleRes> resolveFor(const eng::Node& widget, const StyleKey& key) const;

    StyleSource _styles;
    std::vector<CardEntry> card_list;
    std::vector<WidgetEntry> widget_list;
};

}  // namespace rarov
