/*
 * Keeps live widgets and cards in step with the chosen table and poker styles. Event handlers fill
 * two lists of weakly held nodes, and a style change walks the matching list again. A widget's key
 * goes through resolveFor, which reads the current style and resource tables, then resolve, which
 * turns it into a colour, a picture or a record by widget kind, then apply, which sets the result.
 * Cards skip that path: changeCardStyle asks each entry for its value and builds a picture name
 * from it. Entries of dead nodes are pruned at registration and at style changes, not when the
 * node dies.
 */
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"

#include "eng/WeakFactory.h"

#include <algorithm>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "common/Util.h"
#include "eng/Director.h"
#include "eng/KeyValueStore.h"
#include "eng/Label.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/Text.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

namespace GC = GameConstants;

// `first` is both the lower bound and the fallback, so a missing store, an unset key and a value
// outside first..last all give it. With bounds 0 and 3, a stored 4 reads as 0. A style added past
// `last` stays unreachable until the caller's bound is raised.
int storedStyle(const char* key, int first, int last) {
    auto* store = eng::Director::getInstance()->getKeyValueStore();
    const auto v = store ? store->getIntegerForKey(key, first) : first;
    return v < first || v > last ? first : static_cast<int>(v);
}

// Names the same two types that applyTextColor handles; a text type added to one must be added to
// the other, or its colour is resolved and then not set.
bool isTextWidget(const eng::Node& w) {
    return dynamic_cast<const eng::ui::Text*>(&w) || dynamic_cast<const eng::Label*>(&w);
}

// Testing a picture also hands it to the texture cache, so this is a load attempt rather than a
// cheap lookup.
bool isLoadableImage(const std::string& path) {
    return eng::Director::getInstance()->getTextureCache()->addImage(path) != nullptr;
}

// The picture a layout widget shows as the layout file names it, when it has one.
const std::string* plainPictureOf(const eng::Node& w) {
    if (const auto* image = dynamic_cast<const eng::ui::ImageView*>(&w)) return &image->getTextureFile();
    if (const auto* button = dynamic_cast<const eng::ui::Button*>(&w)) return &button->getNormalFile();
    if (const auto* panel = dynamic_cast<const eng::ui::Layout*>(&w)) return &panel->getBackGroundImageFile();
    return nullptr;
}

// A style colour carries no alpha, so the widget's own is kept: colour (10, 20, 30) on a text with
// alpha 128 gives (10, 20, 30, 128).
void applyTextColor(eng::Node* w, eng::Color3B c) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(w)) {
        t->setTextColor(eng::Color4B(c.r, c.g, c.b, t->getTextColor().a));
    } else if (auto* l = dynamic_cast<eng::Label*>(w)) {
        l->setTextColor(eng::Color4B(c.r, c.g, c.b, l->getTextColor().a));
    }
}

}  // namespace

TablePokerManager::StyleSource TablePokerManager::storeStyleSource() {
    return {[] {
                return storedStyle(SK::INT_GAME_TABLE_STYLE, GC::GAME_TABLE_STYLE::DEFAULT,
                                   GC::GAME_TABLE_STYLE::PURPLE);
            },
            [] {
                return storedStyle(SK::INT_GAME_POKER_STYLE, GC::GAME_POKER_STYLE::DEFAULT,
                                   GC::GAME_POKER_STYLE::WHITE_COLOUR);
            }};
}

TablePokerManager::TablePokerManager(StyleSource styles) : _styles(std::move(styles)) {}

std::shared_ptr<TablePokerManager> TablePokerManager::create(StyleSource styles) {
    auto m = std::shared_ptr<TablePokerManager>(new TablePokerManager(std::move(styles)));
    // Registration waits until the shared pointer exists: inside the constructor weak_from_this
    // would be empty, and the handlers would be bound to nothing.
    m->addEvents();
    return m;
}

void TablePokerManager::addEvents() {
    GameEvent& bus = Runtime::current().zt.event;
    std::weak_ptr<TablePokerManager> weak = weak_from_this();
    using M = TablePokerManager;
    bus.on<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(
        eng::bindWeak(weak, [](M& m, const TablePokerUpdateWidgetStyleArgs& a) { m.updateWidgetStyle(a); }));
    bus.on<ET::TABLE_POKER_REMOVE_WIDGET_STYLE>(
        eng::bindWeak(weak, [](M& m, const TablePokerRemoveWidgetStyleArgs& a) { m.removeWidgetStyle(a); }));
    bus.on<ET::TABLE_POKER_INSERT_CARD>(
        eng::bindWeak(weak, [](M& m, const TablePokerInsertCardArgs& a) { m.insertCard(a); }));
    bus.on<ET::TABLE_POKER_CHANGE_TABLE>(eng::bindWeak(weak, [](M& m) { m.changeTableStyle(); }));
    bus.on<ET::TABLE_POKER_CHANGE_CARD>(eng::bindWeak(weak, [](M& m) { m.changeCardStyle(); }));
}

// The ids repeat those in addEvents, so an event added there belongs here too. Without a runtime
// there is no bus left to clear, hence peek and the early return.
void TablePokerManager::removeEvent() {
    Runtime* rt = Runtime::peek();
    if (!rt) return;
    for (int id : {ET::TABLE_POKER_UPDATE_WIDGET_STYLE, ET::TABLE_POKER_REMOVE_WIDGET_STYLE,
                   ET::TABLE_POKER_INSERT_CARD, ET::TABLE_POKER_CHANGE_TABLE, ET::TABLE_POKER_CHANGE_CARD})
        rt->zt.event.removeEvent(id);
}

// This is the only place where entries of dead widgets leave the list, since removeWidgetStyle
// matches live ones alone.
void TablePokerManager::pruneWidgets() {
    std::erase_if(widget_list, [](const WidgetEntry& e) { return e.widget.expired(); });
}

void TablePokerManager::pruneCards() {
    std::erase_if(card_list, [](const CardEntry& e) { return e.card.expired(); });
}

// Handles two independent requests in one call: a whole layout in `gui` and a single `widget`.
// Only a widget that comes with a key is remembered; one that comes with a ready `res` alone is
// styled once and does not follow later style changes.
void TablePokerManager::updateWidgetStyle(const TablePokerUpdateWidgetStyleArgs& args) {
    if (auto gui = args.gui.lock()) registerLayout(*gui);
    auto widget = args.widget.lock();
    if (widget && args.res_key) {
        pruneWidgets();
        auto it = std::find_if(widget_list.begin(), widget_list.end(),
                               [&](const WidgetEntry& e) { return e.widget.lock() == widget; });
        // One entry per widget: registering it again replaces its key, so a style change does not
        // apply an old key as well.
        if (it != widget_list.end()) {
            it->res_key = *args.res_key;
        } else {
            widget_list.push_back({widget, *args.res_key});
        }
    }
    if (!widget) return;
    // A ready `res` wins over the key for this styling, while the key stored above decides what
    // the widget gets at the next style change.
    std::optional<StyleRes> res = args.res;
    if (!res && args.res_key) res = resolveFor(*widget, *args.res_key);
    if (res) apply(widget.get(), *res);
}

void TablePokerManager::registerLayout(eng::Node& root) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return;
    // Depth first, the root included; styling changes pictures, not the tree.
    std::vector<eng::Node*> pending{&root};
    while (!pending.empty()) {
        eng::Node* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->getChildren()) pending.push_back(child.get());
        const std::string* picture = plainPictureOf(*node);
        if (!picture || picture->empty()) continue;
        auto key = rt->gameRes->getStyledKeyOf(*picture);
        if (!key) continue;
        // `gui` stays empty in this request, so updateWidgetStyle handles the one node and does
        // not walk the layout again.
        TablePokerUpdateWidgetStyleArgs one;
        one.widget = node->self();
        one.res_key = StyleKey(*key);
        updateWidgetStyle(one);
    }
}

void TablePokerManager::removeWidgetStyle(const TablePokerRemoveWidgetStyleArgs& args) {
    auto widget = args.widget.lock();
    // A null widget would compare equal to every expired entry. Removing an entry only stops later
    // restyling; the widget keeps the look it has now.
    if (!widget) return;
    std::erase_if(widget_list, [&](const WidgetEntry& e) { return e.widget.lock() == widget; });
}

// Only remembers the card: its present face is left alone until the next changeCardStyle.
void TablePokerManager::insertCard(const TablePokerInsertCardArgs& args) {
    pruneCards();
    if (!args.new_card.expired())
        card_list.push_back({args.new_card, args.value, args.isGiveDeskCardActioning, args.setFace});
}

void TablePokerManager::changeTableStyle() {
    pruneWidgets();
    // Applying may build or drop nodes; walk a copy.
    const auto entries = widget_list;
    for (const WidgetEntry& e : entries) {
        auto widget = e.widget.lock();
        // The list was pruned just before, but applying an earlier entry may have released this
        // widget since.
        if (!widget) continue;
        if (auto res = resolveFor(*widget, e.res_key)) apply(widget.get(), *res);
    }
}

void TablePokerManager::changeCardStyle() {
    pruneCards();
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return;
    const int style = _styles.pokerStyle ? _styles.pokerStyle() : GC::GAME_POKER_STYLE::DEFAULT;
    for (const CardEntry& e : card_list) {
        auto card = e.card.lock();
        if (!card || !e.value) continue;
        // A board card still being dealt takes its face when its turn-over ends.
        if (e.isGiveDeskCardActioning && e.isGiveDeskCardActioning()) continue;
        const auto value = e.value();
        // A card with no value to show keeps its present face.
        if (!value) continue;
        auto file = Util::getCardFileName(*rt->gameRes, value, style);
        if (!file) continue;
        // A card's own setter takes precedence; without one, only a plain sprite can be given the
        // new face.
        if (e.setFace) {
            e.setFace(*file);
        } else if (auto* sprite = dynamic_cast<eng::Sprite*>(card.get())) {
            sprite->setTexture(*file);
        }
    }
}

std::optional<StyleRes> TablePokerManager::resolveFor(const eng::Node& widget, const StyleKey& key) const {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes || !rt->gameColor) return std::nullopt;
    const int style = _styles.tableStyle ? _styles.tableStyle() : GC::GAME_TABLE_STYLE::DEFAULT;
    return resolve(widget, key, style, *rt->gameRes, *rt->gameColor);
}

// The widget's kind decides how the key is read, and a key of the wrong shape gives nothing. A
// single name means a colour for a text, but a picture for a button or any remaining kind; a check
// box accepts only its own record.
std::optional<StyleRes> TablePokerManager::resolve(const eng::Node& widget, const StyleKey& key, int style,
                                                   const GameRes& res, const GameColor& colors) {
    auto picture = [&](const std::string& k) { return res.getStyled(k, style); };
    const std::string* single = std::get_if<std::string>(&key);

    if (isTextWidget(widget)) {
        if (!single) return std::nullopt;
        if (auto c = colors.getStyled(*single, style)) return StyleRes(*c);
        return std::nullopt;
    }
    if (dynamic_cast<const eng::ui::Button*>(&widget)) {
        // A button's picture is wrapped in a record even for a single name, because the plain-path
        // branches of apply have no case for buttons.
        if (single) return StyleRes(ButtonStyleRes{picture(*single), std::nullopt});
        if (const auto* b = std::get_if<ButtonStyleKey>(&key)) {
            ButtonStyleRes out{picture(b->normalPicture), std::nullopt};
            if (b->titleColor) out.titleColor = colors.getStyled(*b->titleColor, style);
            return StyleRes(out);
        }
        return std::nullopt;
    }
    if (dynamic_cast<const eng::ui::CheckBox*>(&widget)) {
        const auto* c = std::get_if<CheckBoxStyleKey>(&key);
        if (!c) return std::nullopt;
        // Each picture is looked up by itself. A key naming only backGround and backGroundCross
        // leaves backGroundSeleted empty, and apply then does not touch that picture.
        auto member = [&](const std::optional<std::string>& k) -> std::optional<std::string> {
            return k ? picture(*k) : std::nullopt;
        };
        return StyleRes(
            CheckBoxStyleRes{member(c->backGround), member(c->backGroundSeleted), member(c->backGroundCross)});
    }
    if (!single) return std::nullopt;
    if (auto p = picture(*single)) return StyleRes(*p);
    return std::nullopt;
}

void TablePokerManager::apply(eng::Node* widget, const StyleRes& res) {
    if (!widget) return;
    if (isTextWidget(*widget)) {
        if (const auto* c = std::get_if<eng::Color3B>(&res)) applyTextColor(widget, *c);
        return;
    }
    if (const auto* b = std::get_if<ButtonStyleRes>(&res)) {
        auto* button = dynamic_cast<eng::ui::Button*>(widget);
        if (!button) return;
        // Picture and title colour are independent: if the picture cannot be loaded, the button
        // keeps its old one and still takes the colour. One file serves all three button states.
        if (b->normalPicture && isLoadableImage(*b->normalPicture))
            button->loadTextures(*b->normalPicture, *b->normalPicture, *b->normalPicture);
        if (b->titleColor) button->setTitleColor(*b->titleColor);
        return;
    }
    if (const auto* c = std::get_if<CheckBoxStyleRes>(&res)) {
        auto* box = dynamic_cast<eng::ui::CheckBox*>(widget);
        if (!box) return;
        // A member the record leaves out keeps that picture.
        if (c->backGround) box->loadTextureBackGround(*c->backGround);
        if (c->backGroundCross) box->loadTextureFrontCross(*c->backGroundCross);
        if (c->backGroundSeleted) box->loadTextureBackGroundSelected(*c->backGroundSeleted);
        return;
    }
    const auto* file = std::get_if<std::string>(&res);
    if (!file || !isLoadableImage(*file)) return;
    // The first cast that fits decides how the picture is set; a widget fitting none is left
    // unchanged.
    if (auto* s9 = dynamic_cast<eng::Scale9Sprite*>(widget)) {
        s9->setTexture(*file);
    } else if (auto* sprite = dynamic_cast<eng::Sprite*>(widget)) {
        sprite->setTexture(*file);
    } else if (auto* image = dynamic_cast<eng::ui::ImageView*>(widget)) {
        image->loadTexture(*file);
    } else if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(widget)) {
        // The fill is read before the new picture is loaded and set again afterwards, so a
        // restyled bar shows the same progress whatever loading does to it.
        const float percent = bar->getPercent();
        bar->loadTexture(*file);
        bar->setPercent(percent);
    } else if (auto* panel = dynamic_cast<eng::ui::Layout*>(widget)) {
        panel->setBackGroundImage(*file);
    } else if (auto* list = dynamic_cast<eng::ui::ListView*>(widget)) {
        list->setBackGroundImage(*file);
    }
}

}  // namespace rarov
