// The rows of the insurance detail: the title, the hole cards, the board street by street and,
// for each decision round, what the player ahead did and what came of it. Every text and every
// amount comes from the stored detail reply; names go into the colour-run texts escaped, so a
// nick never acts as mark-up.
#include <cmath>
#include <limits>

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/ListView.h"
#include "eng/ui/RichText.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/vokcomponents/InsuranceDetail.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

constexpr const char* kRichName = "rich_text";
constexpr eng::Color3B kDivideTitle{204, 204, 204};
constexpr float kRichLeft = 31;

// Borrowed from the runtime's cache and null when either is absent. The helpers and builders fetch
// it anew on each call instead of keeping the pointer.
const Record* store() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? &r->cache->record : nullptr;
}

std::shared_ptr<eng::ui::Text> label(const std::shared_ptr<eng::ui::Widget>& row, const std::string& name) {
    return eng::ui::findWidget<eng::ui::Text>(row, name);
}

std::shared_ptr<eng::ui::ImageView> image(const std::shared_ptr<eng::Node>& row, const std::string& name) {
    return eng::ui::findWidget<eng::ui::ImageView>(row, name);
}

// Also makes the label visible, so a label that is hidden in the template appears once it has
// text. A row without that label is skipped silently, and without a colour the label keeps its
// own.
void setText(const std::shared_ptr<eng::ui::Widget>& row, const std::string& name, const std::string& text,
             std::optional<eng::Color3B> colour = std::nullopt) {
    if (auto l = label(row, name)) {
        l->setString(text);
        if (colour) l->setTextColor(eng::Color4B(*colour, 255));
        l->setVisible(true);
    }
}

void showCard(const std::shared_ptr<eng::ui::ImageView>& card, int value) {
    if (!card) return;
    // A value without a face file leaves the texture as it was; the card is shown either way.
    if (auto face = Card::faceFile(value)) card->loadTexture(*face);
    card->setVisible(true);
}

void styleLine(const std::shared_ptr<eng::Node>& line) {
    if (!line) return;
    TablePokerUpdateWidgetStyleArgs args;
    args.widget = line;
    args.res_key = StyleKey(std::string("img_line"));
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(args);
}

// Grows the row by dy and moves the children from `from` upward with its top, so that the new
// room opens just below them.
void growRow(const std::shared_ptr<eng::ui::Widget>& row, float dy,
             float from = -std::numeric_limits<float>::infinity()) {
    if (dy == 0) return;
    auto size = row->getContentSize();
    // A negative dy shrinks the row and moves the children down by the same amount. With the
    // default `from` all children move, so they keep their distance to the top edge as long as the
    // height is not stopped at 0.
    row->setContentSize({size.width, std::max(0.0f, size.height + dy)});
    for (const auto& child : row->getChildren())
        if (child->getPositionY() >= from) child->setPositionY(child->getPositionY() + dy);
}

std::string nickOf(std::string_view openid) {
    const Record* rec = store();
    return rec ? rec->getRiskUserByOpendId(openid).nick.value_or("") : std::string();
}

// A nick for a colour-run text.
std::string markupNick(std::string_view openid, std::optional<double> fontSize = std::nullopt) {
    const std::string nick = nickOf(openid);
    // Shortening comes before escaping: cutting an escaped nick could split an escape sequence and
    // let the rest act as mark-up.
    return Util::escapeColorRun(fontSize ? Util::getShortNick(nick, *fontSize, 5) : nick);
}

std::string amount(const std::optional<std::int64_t>& chips) { return Util::getFormatNumber(chips.value_or(0)); }

// The value is printed as it stands, not multiplied by 100, so it must already be a percentage.
std::string percent(const std::optional<double>& p) { return formatText("%s", {p.value_or(0)}) + "%"; }

// Lines needed for that many cards, six to a line: 0 gives 0, 6 gives 1, 7 gives 2. The 6 must
// match column_total, by which addOutsCard wraps; otherwise the reserved room and the drawn lines
// differ.
int cardLines(std::size_t count) { return count == 0 ? 0 : static_cast<int>((count - 1) / 6) + 1; }

// Empty for a round that did not time out, so a caller can append it without testing first.
std::string timeoutReason(const RiskDetailRound& round) {
    if (round.action_type == GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO)
        return table::textFormat("record_insurance_sys_timeout_format_text", {table::text("record_sys_timeout_force")});
    if (round.action_type == GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL)
        return table::textFormat("record_insurance_sys_timeout_format_text", {table::text("record_sys_timeout")});
    return "";
}

bool isTimeout(const RiskDetailRound& round) {
    return round.action_type == GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_FORCE_DO ||
           round.action_type == GC::RISK_ACTION_TYPE_SYSTEM_TIMEOUT_CANCEL;
}

// Rounds that stopped by a cancel or a timeout. For the multi and divide types updateListviewRisk
// then draws the give-card row in place of the rates and results.
bool isEnded(const RiskDetailRound& round) {
    return round.action_type == GC::RISK_ACTION_TYPE_SELF_CANCEL || isTimeout(round);
}

// What an insured out paid, or what the premium came to when none came.
std::string outcomeText(const RiskDetailRound& round, bool river) {
    // When the out came, bomb_type decides the wording: 0 or missing names the ahead player with
    // claim_gold, anything else reports back_claim_gold without a name. The river flag matters
    // only when no out came, where the river text adds the pool to the deducted amount.
    if (round.is_bomb.value_or(false)) {
        if (round.bomb_type.value_or(0) == 0)
            return table::textFormat("record_insurance_give_outs_text",
                                     {markupNick(round.ahead_openid.value_or("")), amount(round.claim_gold)});
        return table::textFormat("record_insurance_give_system_back_outs_text", {amount(round.back_claim_gold)});
    }
    if (river)
        return table::textFormat("record_insurance_no_outs_text", {amount(round.deduct_gold), amount(round.pool_gold)});
    return table::textFormat("record_insurance_turn_no_outs_text", {amount(round.deduct_gold)});
}

constexpr float kInlineMargin = 8;

// A colour-run text on one line in place of a label that sits beside a card.
void inlineRichText(const std::shared_ptr<eng::ui::Widget>& row, const std::shared_ptr<eng::ui::Text>& l,
                    const std::string& text, eng::Color3B colour) {
    if (!l) return;
    // The label stays in the row, hidden, because it still supplies the font, the size and the
    // position of the text that replaces it.
    l->setVisible(false);
    auto rich = eng::ui::RichText::create();
    rich->setName(kRichName);
    for (const auto& run : Util::produceRichTxt(text)) {
        const eng::Color3B c = run.color ? Util::produceRichColor(run.color, colour) : colour;
        rich->pushBackElement(eng::ui::RichElementText::create(0, c, 255, run.txt, l->getFontName(), l->getFontSize()));
    }
    // Anchored at the left, so a line that is scaled down below shrinks towards its start and
    // stays next to the card.
    rich->setAnchorPoint({0, 0.5f});
    rich->setPosition(l->getPosition());
    // A long amount must not run past the row's edge: the line shrinks to what is left of it.
    const float room = row->getContentSize().width - l->getPositionX() - kInlineMargin;
    const float wide = rich->getRealSize().width;
    // In a row 600 wide with the label at x 400, the room is 600 - 400 - 8 = 192, and a text 240
    // wide is scaled to 192 / 240 = 0.8. Without any room left the scale is not touched, since the
    // ratio would be zero or negative.
    if (room > 0 && wide > room) rich->setScale(room / wide);
    row->addChild(rich);
}

}  // namespace

std::shared_ptr<eng::ui::Widget> InsuranceDetail::templ(const std::string& name) const { return refs().find(name); }

// Clones the template, so changes to the row leave the template as it was for the next one.
// Returns null when the layout lacks the template, which callers must check before they use the
// row.
std::shared_ptr<eng::ui::Widget> InsuranceDetail::pushRow(const std::shared_ptr<eng::ui::Widget>& model) {
    if (!model) return nullptr;
    auto row = model->clone();
    row->setVisible(true);
    listview_risk->pushBackCustomItem(row);
    return row;
}

// Rebuilds the whole list, so it can run again after each reply. The order of the calls is the
// order of the rows: title, hole cards and flop, then the decision of round 1, the turn card, the
// decision of round 2 and the river card. Round 1 is therefore the decision taken before the turn,
// and round 2 the one before the river. The card rows add themselves only when the board has got
// that far.
void InsuranceDetail::updateListviewRisk() {
    rich_text_line_width = 450;
    rich_text_line_height = 50;
    rich_text_line_add = 0;
    column_total = 6;
    row_height = 75;
    default_color = {153, 153, 153};
    // The size of a template card as it appears on screen, scale included. addOutsCard gives it to
    // the cards it creates, so it has to be known before any outs row is built.
    if (auto card = image(templ("item_outs"), "card_1")) {
        card_width = card->getContentSize().width * card->getScaleX();
        card_height = card->getContentSize().height * card->getScaleY();
    }
    listview_risk->removeAllItems();
    const Record* rec = store();
    if (!rec) return;
    updateCommonDetail();

    const auto& rounds = rec->getRiskDetailData();
    const RiskDetailRound* first = rounds.count(1) ? &rounds.at(1) : nullptr;
    const RiskDetailRound* second = rounds.count(2) ? &rounds.at(2) : nullptr;
    // With no decision before the turn, the turn card still has to stand above the rows of round
    // 2, without an outcome beside it.
    if (!first && second) setTurnPanel(nullptr);
    if (first) {
        const int type = first->risk_type.value_or(GC::RISK_TYPE_NONE);
        if (type == GC::RISK_TYPE_INSURANCE) {
            setOutsPanel(*first);
            // Having bought cards leads to the row with the chosen outs and the policy; an
            // insurance round without a purchase is told as a give-card row.
            if (Record::hasBuyCardsCurRound(*first)) {
                setSelectedOutsPanel(*first);
            } else {
                setGiveCardPanel(*first);
            }
        } else if ((type == GC::RISK_TYPE_MULTI || type == GC::RISK_TYPE_DIVIDE) && isEnded(*first)) {
            setGiveCardPanel(*first);
        } else if (type == GC::RISK_TYPE_MULTI) {
            setMultiWinRate(*first);
            setMultiCardProcess(*first);
        } else if (type == GC::RISK_TYPE_DIVIDE) {
            setDividePoolRate(*first);
            setDividePoolProcess(*first);
        }
        // Runs for all types of round 1. setTurnPanel itself decides, by whether cards were
        // bought, if an outcome goes beside the card.
        setTurnPanel(first);
    }
    if (second) {
        const int type = second->risk_type.value_or(GC::RISK_TYPE_NONE);
        if (type == GC::RISK_TYPE_INSURANCE) {
            setOutsPanel(*second);
            if (Record::hasBuyCardsCurRound(*second)) {
                setSelectedOutsPanel(*second);
            } else {
                setGiveCardPanel(*second);
            }
            setRiverPanel(second);
        } else if ((type == GC::RISK_TYPE_MULTI || type == GC::RISK_TYPE_DIVIDE) && isEnded(*second)) {
            setGiveCardPanel(*second);
            // The round ended without a result, so null is passed and the river row shows just its
            // card.
            setRiverPanel(nullptr);
        } else if (type == GC::RISK_TYPE_MULTI) {
            // No river row follows a multi or divide decision of round 2; the run rows carry their
            // own board cards.
            setMultiWinRate(*second);
            setMultiCardProcess(*second);
        } else if (type == GC::RISK_TYPE_DIVIDE) {
            setDividePoolRate(*second);
            setDividePoolProcess(*second);
        }
    }
    // Without round 2 the river card is added here, provided the board has five cards. With
    // neither round the list ends after the flop.
    if (!second && first) setRiverPanel(nullptr);
    // Laying out once at the end is enough because the builders change row heights at once. What
    // they delay only adds children inside rows whose height is already final.
    listview_risk->doLayout();
}

// The street titles are written into the templates, not the rows, so they must be set before
// setFirstPanel, setTurnPanel and setRiverPanel clone them.
void InsuranceDetail::updateCommonDetail() {
    setText(templ("item_first"), "item_title", table::text("flop_card_txt"));
    setText(templ("item_turn"), "item_title", table::text("turn_card_txt"));
    setText(templ("item_river"), "item_title", table::text("river_card_txt"));
    setRiskTitle();
    setPlayerHandCards();
    setFirstPanel();
    auto insurance = templ("panel_insurance");
    // A line the template does not have comes back null and styleLine skips it, so the range may
    // reach past the last one.
    for (int n = 1; n <= 10; ++n) styleLine(eng::ui::findWidget(insurance, "line_" + std::to_string(n)));
}

void InsuranceDetail::setRiskTitle() {
    const Record* rec = store();
    auto row = pushRow(templ("item_risk_title"));
    if (!rec || !row) return;
    const char* key = "record_risk_title";
    // The general title stays when the rounds are of different types, or when the common type is
    // none of the three below.
    if (rec->isRiskTypeSame()) {
        const int type = rec->getRiskType();
        if (type == GC::RISK_TYPE_INSURANCE) key = "record_insurance_title";
        if (type == GC::RISK_TYPE_MULTI) key = "record_multi_title";
        if (type == GC::RISK_TYPE_DIVIDE) key = "record_divide_title";
    }
    setText(row, "item_title", table::text(key));
}

// Steps through the users in pairs, one row to a pair. Five users give rows at i = 0, 2 and 4; in
// the last one i + 1 reaches the size, so the right half is hidden.
void InsuranceDetail::setPlayerHandCards() {
    const Record* rec = store();
    if (!rec) return;
    const auto& users = rec->getRiskUsers();
    for (std::size_t i = 0; i < users.size(); i += 2) {
        auto row = pushRow(templ("item_handcards"));
        if (!row) return;
        for (std::size_t half = 0; half < 2; ++half) {
            auto side = eng::ui::findWidget(row, half == 0 ? "panel_left" : "panel_right");
            if (!side) continue;
            if (i + half >= users.size()) {
                side->setVisible(false);
                continue;
            }
            const RiskDetailUser& user = users[i + half];
            auto name = label(side, "item_content");
            if (!name) continue;
            name->setString(Util::getShortNick(user.nick, name->getFontSize(), 5) + ":");
            // Hides all the template's cards first, so a hand with fewer cards shows no leftovers.
            // The search ends at the first missing number, so the cards must be numbered from 1
            // without gaps.
            for (int k = 1;; ++k) {
                auto card = image(side, "card_" + std::to_string(k));
                if (!card) break;
                card->setVisible(false);
            }
            // Measured after the nick is set, as its width moves the cards. With the label at x 20
            // and 60 wide, start is 85; cards 40 wide then get their centres at 105 and 153, which
            // leaves gaps of 8. The sum takes the label's x as its left edge and the card's x as
            // its centre.
            const float start = name->getPositionX() + name->getContentSize().width + 5;
            float x = 0;
            for (std::size_t k = 0; k < user.cards.size(); ++k) {
                auto card = image(side, "card_" + std::to_string(k + 1));
                if (!card) break;
                showCard(card, user.cards[k]);
                const float w = card->getContentSize().width * card->getScaleX();
                x = k == 0 ? start + w / 2 : x + w + 8;
                card->setPositionX(x);
            }
        }
        auto line = eng::ui::findWidget(row, "line_1");
        styleLine(line);
        // Only the last row keeps its line: with five users, i = 2 gives 4 >= 5, which is false,
        // and i = 4 gives 6 >= 5.
        if (line) line->setVisible(i + 2 >= users.size());
    }
}

// Finds how many lines the text needs and makes room for them in the row. A probe label measures
// the text on a single line with the colour marks removed, because they take no space on screen.
// The result must be handed to addRichText, which sizes its box by it; without a label it is 1 and
// the row keeps its height.
int InsuranceDetail::addRichTextHeight(const std::shared_ptr<eng::ui::Widget>& row,
                                       const std::shared_ptr<eng::ui::Text>& l, const std::string& text) {
    if (!l) return 1;
    const std::string plain = Util::plainText(Util::produceRichTxt(text));
    auto probe = eng::ui::Text::create(plain, l->getFontName(), l->getFontSize());
    const float width = probe->getContentSize().width;
    if (width <= rich_text_line_width) return 1;
    const int lines = static_cast<int>(std::ceil(width / rich_text_line_width));
    // The first line has its room already, and each further one adds less than a full line height.
    // A text 600 wide needs 2 lines at width 450 and grows the row by (0.25 + 0.5) * 50 = 37.5;
    // one 1000 wide needs 3 and grows it by about 66.7.
    const float grow = static_cast<float>(lines - 1) *
                       ((0.5f / static_cast<float>(lines) + 0.5f) * rich_text_line_height + rich_text_line_add);
    // The label itself moves up with what is above it, so the room opens under the label and
    // whatever sits lower stays in place. Positions read before this call may be out of date.
    growRow(row, grow, l->getPositionY());
    return lines;
}

// Draws the text in a box of its own, since a plain label cannot change colour within a line. Call
// addRichTextHeight and the other growing steps first: the label's position is read right here,
// while the drawing itself is put off.
void InsuranceDetail::addRichText(const std::shared_ptr<eng::ui::Widget>& row, const std::shared_ptr<eng::ui::Text>& l,
                                  const std::string& text, int lines, std::optional<eng::Color3B> colour, bool top) {
    if (!row || !l) return;
    const eng::Color3B base = colour.value_or(default_color);
    const std::string font = l->getFontName();
    const float size = l->getFontSize();
    // The row has grown upward with its children, so the box starts at the label's first line
    // whether it is aligned to the top or not.
    (void)top;
    // The top of the box, half a line above the label's position: a label at y 40 gives 65.
    const float y = l->getPositionY() + rich_text_line_height / 2;
    const float width = rich_text_line_width;
    const float height = rich_text_line_height * static_cast<float>(lines);
    std::weak_ptr<eng::ui::Widget> weak = row;
    // The row can be removed by another rebuild before this runs, hence the weak pointer.
    // Everything taken from the label is copied beforehand, so the delayed step does not need it.
    Util::targetDelayRun(row.get(), 0, [weak, text, base, font, size, y, width, height] {
        auto r = weak.lock();
        if (!r) return;
        auto rich = eng::ui::RichText::create();
        rich->setName(kRichName);
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize({width, height});
        for (const auto& run : Util::produceRichTxt(text)) {
            const eng::Color3B c = run.color ? Util::produceRichColor(run.color, base) : base;
            rich->pushBackElement(eng::ui::RichElementText::create(0, c, 255, run.txt, font, size));
        }
        rich->setAnchorPoint({0.5f, 1});
        // Anchored at its top centre, so with a width of 450 the centre is at 31 + 225 = 256 and
        // the left edge at 31. The minimum keeps the box from rising above the row.
        rich->setPosition(kRichLeft + width / 2, std::min(y, r->getContentSize().height));
        r->addChild(rich);
    });
}

// The template has room for one line of outs and none for ties, so outs add their lines less one
// and ties add all of theirs. 13 outs are 3 lines and add 150; 2 ties are 1 line and add 75. An
// empty outs list gives -1 line and shrinks the row by 75, which removes the unused line.
void InsuranceDetail::addOutsPanelHeight(const std::shared_ptr<eng::ui::Widget>& row, const std::vector<int>& cards,
                                         bool tie) {
    const int lines = cardLines(cards.size());
    growRow(row, static_cast<float>(tie ? lines : lines - 1) * row_height);
}

// Places a list of cards in lines from `y` downward. The heading is switched at once and hidden
// for an empty list; the cards follow in a delayed step, again through a weak pointer to the row.
void InsuranceDetail::addOutsCard(const std::shared_ptr<eng::ui::Widget>& row, const std::vector<int>& cards, float y,
                                  bool tie) {
    auto title = label(row, tie ? "lbl_content_equal" : "lbl_content_outs");
    if (title) title->setVisible(!cards.empty());
    if (cards.empty()) return;
    // The heading of the ties has no fixed place: it follows the first line of ties, whose
    // position depends on how many outs are above it.
    if (tie && title) title->setPositionY(y + 15);
    std::weak_ptr<eng::ui::Widget> weak = row;
    const float w = card_width, h = card_height;
    const int columns = column_total;
    Util::targetDelayRun(row.get(), 0, [weak, cards, y, tie, w, h, columns] {
        auto r = weak.lock();
        auto model = r ? image(r, "card_1") : nullptr;
        if (!model) return;
        const float x0 = model->getPositionX() - w / 2;
        for (std::size_t k = 0; k < cards.size(); ++k) {
            const int column = static_cast<int>(k) % columns;
            const int line = static_cast<int>(k) / columns;
            auto card = eng::ui::ImageView::create();
            card->setName(std::string(tie ? "equal_card_" : "outs_card_") + std::to_string(k + 1));
            showCard(card, cards[k]);
            // The fixed size makes all faces equally large, whatever the size of their textures.
            card->ignoreContentAdaptWithSize(false);
            card->setContentSize({w, h});
            card->setPosition(x0 + w / 2 + (w + 10) * static_cast<float>(column),
                              y - (h + 8) * static_cast<float>(line));
            r->addChild(card);
        }
    });
}

void InsuranceDetail::setGiveCardPanel(const RiskDetailRound& round) {
    auto row = pushRow(templ("item_give_card"));
    if (!row) return;
    auto content = label(row, "item_content");
    std::string text =
        table::textFormat("record_self_give_card", {markupNick(round.ahead_openid.value_or("")), ""}) + ".";
    // The reason makes the text long enough to wrap, so a timeout takes the multi-line path and
    // leaves the plain label hidden.
    if (isTimeout(round)) {
        text += timeoutReason(round);
        const int lines = addRichTextHeight(row, content, text);
        if (content) content->setVisible(false);
        addRichText(row, content, text, lines, default_color, false);
        return;
    }
    // The text was built with an escaped nick and may hold colour marks. A plain label would print
    // those as letters, so it is parsed and flattened first.
    setText(row, "item_content", Util::plainText(Util::produceRichTxt(text)));
}

void InsuranceDetail::setFirstPanel() {
    const Record* rec = store();
    auto row = pushRow(templ("item_first"));
    if (!rec || !row) return;
    const auto& board = rec->getRiskDetailShareCards();
    for (int n = 1; n <= 3; ++n) {
        auto card = image(row, "card_" + std::to_string(n));
        if (!card) continue;
        // The board lists the flop at 0 to 2, the turn at 3 and the river at 4. Places the board
        // has not reached are hidden.
        if (static_cast<std::size_t>(n) <= board.size()) {
            showCard(card, board[static_cast<std::size_t>(n - 1)]);
        } else {
            card->setVisible(false);
        }
    }
}

void InsuranceDetail::setOutsPanel(const RiskDetailRound& round) {
    auto row = pushRow(templ("item_outs"));
    if (!row) return;
    auto title = label(row, "item_title");
    const std::string text = table::textFormat("record_insurance_outs_text",
                                               {markupNick(round.ahead_openid.value_or("")), round.outs_count});
    setText(row, "lbl_content_outs", table::text("record_insurance_outs"));
    setText(row, "lbl_content_equal", table::text("record_insurance_equal"));
    // All three growing steps come before any position is read. They move the title and the card
    // template, and text or cards placed from earlier positions would miss the room made for them.
    addOutsPanelHeight(row, round.outs_cards_list, false);
    addOutsPanelHeight(row, round.equal_outs_list, true);
    const int lines = addRichTextHeight(row, title, text);
    if (title) {
        if (lines > 1)
            title->setContentSize({title->getContentSize().width,
                                   title->getContentSize().height + 30.0f * static_cast<float>(lines - 1)});
        title->setVisible(false);
    }
    addRichText(row, title, text, lines, default_color, true);
    auto model = image(row, "card_1");
    if (!model) return;
    model->setVisible(false);
    const float y = model->getPositionY();
    addOutsCard(row, round.outs_cards_list, y, false);
    // Ties start below the last line of outs: 8 outs fill 2 lines, so they begin at y - 150. With
    // no outs they take the first line, which matches the height addOutsPanelHeight left.
    addOutsCard(row, round.equal_outs_list,
                y - static_cast<float>(cardLines(round.outs_cards_list.size())) * row_height, true);
}

void InsuranceDetail::setSelectedOutsPanel(const RiskDetailRound& round) {
    auto row = pushRow(templ("item_outs_selected"));
    if (!row) return;
    auto title = label(row, "item_title");
    const std::string ahead = round.ahead_openid.value_or("");
    // A plain label shows this title, so the nick is shortened but not escaped; escape characters
    // would be visible here. The width of the cut depends on the label's font size, with 24
    // standing in when the label is missing.
    setText(row, "item_title",
            table::textFormat("record_insurance_outs_select_text",
                              {Util::getShortNick(nickOf(ahead), title ? title->getFontSize() : 24, 5)}));
    std::string text =
        table::textFormat("record_insurance_policy_text", {amount(round.order_gold), amount(round.claim_gold)});
    // The optional clauses are joined by commas, and one is added only when it has something to
    // report: a missing or zero amount leaves it out. The full stop closes the policy, and a
    // timeout reason comes after it as a sentence of its own.
    if (!round.system_back_cards.empty())
        text += "," + table::textFormat("record_insurance_sys_back_outs_text",
                                        {static_cast<std::int64_t>(round.system_back_cards.size())});
    if (round.system_back.value_or(0) > 0)
        text += "," + table::textFormat("record_insurance_sys_back_text", {amount(round.system_back)});
    if (round.back_claim_gold.value_or(0) > 0)
        text += "," + table::textFormat("record_insurance_sys_back_claim_gold_text", {amount(round.back_claim_gold)});
    text += ".";
    text += timeoutReason(round);
    auto content = label(row, "item_content");
    setText(row, "lbl_content_outs", table::text("record_insurance_outs"));
    setText(row, "lbl_content_equal", table::text("record_insurance_equal"));
    // The same steps as in setOutsPanel, but over the bought cards, so the row can be shorter than
    // the one listing all outs.
    addOutsPanelHeight(row, round.buy_outs_cards_list, false);
    addOutsPanelHeight(row, round.buy_equal_outs_list, true);
    const int lines = addRichTextHeight(row, content, text);
    if (content) content->setVisible(false);
    addRichText(row, content, text, lines, default_color, false);
    auto model = image(row, "card_1");
    if (!model) return;
    model->setVisible(false);
    const float y = model->getPositionY();
    addOutsCard(row, round.buy_outs_cards_list, y, false);
    addOutsCard(row, round.buy_equal_outs_list,
                y - static_cast<float>(cardLines(round.buy_outs_cards_list.size())) * row_height, true);
}

void InsuranceDetail::setTurnPanel(const RiskDetailRound* round) {
    const Record* rec = store();
    // The turn is the fourth board card; a hand that ended on the flop gets no row.
    if (!rec || rec->getRiskDetailShareCards().size() < 4) return;
    auto row = pushRow(templ("item_turn"));
    if (!row) return;
    auto card = image(row, "card_1");
    showCard(card, rec->getRiskDetailShareCards()[3]);
    auto content = label(row, "item_content");
    // Three cases: no round leaves the template's height with the text hidden, a round without a
    // purchase also fits the row to its card, and a purchase goes on to print the outcome.
    if (!round || !Record::hasBuyCardsCurRound(*round)) {
        if (content) content->setVisible(false);
        if (round && card) {
            const float h = card->getContentSize().height * card->getScaleY() + 20;
            // The difference may be negative: a card 60 high wants 80, so a row of 120 shrinks by
            // 40.
            growRow(row, h - row->getContentSize().height);
        }
        return;
    }
    inlineRichText(row, content, outcomeText(*round, false), default_color);
}

void InsuranceDetail::setRiverPanel(const RiskDetailRound* round) {
    const Record* rec = store();
    if (!rec || rec->getRiskDetailShareCards().size() < 5) return;
    auto row = pushRow(templ("item_river"));
    if (!row) return;
    showCard(image(row, "card_1"), rec->getRiskDetailShareCards()[4]);
    auto content = label(row, "item_content");
    // A null round asks for the card alone. An insurance round without bought cards has no outcome
    // to tell, so it ends the same way.
    if (!round || (round->risk_type == GC::RISK_TYPE_INSURANCE && !Record::hasBuyCardsCurRound(*round))) {
        if (content) content->setVisible(false);
        return;
    }
    inlineRichText(row, content, outcomeText(*round, true), default_color);
}

// The nicks go in unescaped because setText fills plain labels, which do not read mark-up. The
// same holds for the run and divide rows below.
void InsuranceDetail::setMultiWinRate(const RiskDetailRound& round) {
    auto row = pushRow(templ("multi_item_rate"));
    if (!row) return;
    const std::string ahead = nickOf(round.ahead_openid.value_or(""));
    const std::string behind = nickOf(round.behind_openid.value_or(""));
    setText(row, "lbl_rate", table::text("record_multi_rate"));
    // Only a count of 2 picks the "twice" text; any other value, a missing one included, picks the
    // "three" text.
    setText(row, "item_title",
            table::textFormat(
                "record_multi_rate_title",
                {ahead, table::text(round.multi_count == 2 ? "record_multi_Run_Twice" : "record_multi_Run_Three")}));
    setText(row, "lbl_win_rate_1", table::textFormat("record_rate_content", {ahead, percent(round.ahead_win_prob)}),
            default_color);
    setText(row, "lbl_win_rate_2", table::textFormat("record_rate_content", {behind, percent(round.behind_win_prob)}),
            default_color);
}

void InsuranceDetail::setMultiCardProcess(const RiskDetailRound& round) {
    const std::string ahead = nickOf(round.ahead_openid.value_or(""));
    const std::string behind = nickOf(round.behind_openid.value_or(""));
    const Runtime* rt = Runtime::peek();
    // Stops at three runs, matching the templates item_multi_1 to item_multi_3. If one of these is
    // missing, its run is left out and the others still appear.
    for (std::size_t k = 0; k < round.multi_settle.size() && k < 3; ++k) {
        const RiskDetailMultiSettle& run = round.multi_settle[k];
        auto row = pushRow(templ("item_multi_" + std::to_string(k + 1)));
        if (!row) continue;
        const std::int64_t a = run.ahead_chips.value_or(0), b = run.behind_chips.value_or(0);
        // Both are at least 0 (the store refuses less); the sum stops at the largest amount.
        const std::int64_t pot =
            a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
        // The list is read from 0 while the templates count from 1, so run k = 0 takes the first
        // index text and item_multi_1. Without the text the index stays empty.
        const std::string index =
            rt && rt->gameTxt ? rt->gameTxt->getListItem("record_multi_item_index", k).value_or("") : std::string();
        setText(row, "item_title", table::textFormat("record_multi_item_title", {index, Util::getFormatNumber(pot)}));
        // An equal split shows one side's share, not the pot: 150 and 150 give a title of 300 and
        // a result of 150. Otherwise the side with more chips is named with its own amount, so 300
        // against 0 reads as 300 for the ahead player.
        if (a == b) {
            setText(row, "lbl_result", table::textFormat("record_multi_item_equal_content", {Util::getFormatNumber(a)}),
                    default_color);
        } else {
            setText(row, "lbl_result",
                    table::textFormat("record_multi_item_content",
                                      {a > b ? ahead : behind, Util::getFormatNumber(a > b ? a : b)}),
                    default_color);
        }
        for (int n = 1; n <= 2; ++n) {
            auto card = image(row, "card_" + std::to_string(n));
            if (!card) continue;
            // Hidden first, so a run with a single card of its own leaves the second place empty.
            card->setVisible(false);
            if (static_cast<std::size_t>(n) <= run.multi_share_cards.size())
                showCard(card, run.multi_share_cards[static_cast<std::size_t>(n - 1)]);
        }
    }
}

void InsuranceDetail::setDividePoolRate(const RiskDetailRound& round) {
    auto row = pushRow(templ("divide_item_rate"));
    if (!row) return;
    const std::string ahead = nickOf(round.ahead_openid.value_or(""));
    const std::string behind = nickOf(round.behind_openid.value_or(""));
    setText(row, "item_title", table::textFormat("record_divide_rate_title", {ahead}));
    setText(row, "lbl_win_rate_1", table::textFormat("record_rate_content", {ahead, percent(round.ahead_win_prob)}),
            default_color);
    setText(row, "lbl_win_rate_2", table::textFormat("record_rate_content", {behind, percent(round.behind_win_prob)}),
            default_color);
}

void InsuranceDetail::setDividePoolProcess(const RiskDetailRound& round) {
    auto row = pushRow(templ("item_divide_pool"));
    if (!row) return;
    const std::string ahead = nickOf(round.ahead_openid.value_or(""));
    const std::string behind = nickOf(round.behind_openid.value_or(""));
    // A round without a settlement is treated as an empty one: the ratio and both chip amounts
    // become 0, and the row is still drawn.
    const RiskDetailDivideSettle settle = round.divide_settle.value_or(RiskDetailDivideSettle{});
    const double ratio = settle.divide_ratio.value_or(0);
    // Plain whole numbers here, unlike the short form of every other amount.
    setText(row, "item_title", table::textFormat("record_divide_item_title", {round.pool_gold.value_or(0)}),
            kDivideTitle);
    setText(row, "lbl_divide_1",
            table::textFormat("record_divide_item_content",
                              {ahead, formatText("%s", {ratio}) + "%", settle.ahead_chips.value_or(0)}));
    // Only the ahead player's ratio is stored, and the other side gets the rest of 100: a ratio of
    // 60 prints 60% and 40%. The chips come from the settlement and are not worked out from the
    // ratio.
    setText(row, "lbl_divide_2",
            table::textFormat("record_divide_item_content",
                              {behind, formatText("%s", {100 - ratio}) + "%", settle.behind_chips.value_or(0)}));
    setText(row, "lbl_result", table::textFormat("record_divide_succ", {behind}));
}

}  // namespace rarov
