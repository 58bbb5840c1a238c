/*
 * Fills the insured players' rows of the insurance detail from the record store. For each player a
 * row is made from the template, its separator styled, the name written and the card pictures laid
 * out after it from left to right. Nothing is built when the runtime, its cache or the row
 * template is missing.
 */
#include "modules/game/omahagame/vokcomponents/InsuranceDetailOmaha.h"

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/Util.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/Card.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Points into the runtime's cache, so it is fetched at each use and not kept; null without a
// runtime or a cache.
const Record* store() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? &r->cache->record : nullptr;
}

void styleLine(const std::shared_ptr<eng::Node>& line) {
    if (!line) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = line;
    args.res_key = StyleKey(std::string("img_line"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

}  // namespace

void InsuranceDetailOmaha::setPlayerHandCards() {
    const Record* rec = store();
    if (!rec) return;
    const auto& users = rec->getRiskUsers();
    for (std::size_t i = 0; i < users.size(); ++i) {
        auto row = pushRow(templ("item_handcards"));
        if (!row) return;
        if (auto right = eng::ui::findWidget(row, "panel_right")) right->setVisible(false);
        auto line = eng::ui::findWidget(row, "line_1");
        // Hidden in each row first and shown again only in the last one.
        if (line) line->setVisible(false);
        styleLine(line);
        if (line && i + 1 == users.size()) line->setVisible(true);
        auto left = eng::ui::findWidget(row, "panel_left");
        auto name = eng::ui::findWidget<eng::ui::Text>(left, "item_content");
        if (!name) continue;
        const RiskDetailUser& user = users[i];
        name->setString(Util::getShortNick(user.nick, name->getFontSize(), 5) + ":");
        // The template's card pictures are hidden up to the first missing number, so a player with
        // fewer cards shows no leftovers.
        for (int k = 1;; ++k) {
            auto card = eng::ui::findWidget<eng::ui::ImageView>(left, "card_" + std::to_string(k));
            if (!card) break;
            card->setVisible(false);
        }
        const float start = name->getPositionX() + name->getContentSize().width + kCardsAfterName;
        float x = 0;
        for (std::size_t k = 0; k < user.cards.size(); ++k) {
            auto card = eng::ui::findWidget<eng::ui::ImageView>(left, "card_" + std::to_string(k + 1));
            if (!card) break;
            if (auto face = Card::faceFile(user.cards[k])) card->loadTexture(*face);
            card->setVisible(true);
            const float w = card->getContentSize().width * card->getScaleX();
            // Positions are card centres. A name at 10 that is 60 wide gives start 90; cards 40
            // wide then stand at 110 and 158, which leaves 8 between their edges.
            x = k == 0 ? start + w / 2 : x + w + kCardGap;
            card->setPositionX(x);
        }
    }
}

}  // namespace rarov
