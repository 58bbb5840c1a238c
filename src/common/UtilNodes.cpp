// Util members that build nodes from text (rich text, chat bubbles) and the small table helpers.
#include <algorithm>
#include <cmath>

#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ClippingRectangleNode.h"
#include "eng/Label.h"
#include "eng/ui/RichText.h"
#include "eng/ui/TextAtlas.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Two gaps end in the same fallback: no live Runtime or resource table, and a key the table
// doesn't hold.
std::string fontOf(const char* key, const char* fallback) {
    Runtime* rt = Runtime::peek();
    if (rt && rt->gameRes) {
        if (auto f = rt->gameRes->get(key)) return *f;
    }
    return fallback;
}

}  // namespace

// Builds one text element per run, tagged 1, 2, 3 in reading order, each at opacity 255 and all in
// the same font and size. An empty run list still gives a RichText, not null.
std::shared_ptr<eng::ui::RichText> Util::richTextOfRuns(const std::vector<RichRun>& runs, float fontSize,
                                                        const std::string& font) {
    auto rich = eng::ui::RichText::create();
    int tag = 1;
    for (const RichRun& run : runs) {
        rich->pushBackElement(
            eng::ui::RichElementText::create(tag++, produceRichColor(run.color), 255, run.txt, font, fontSize));
    }
    return rich;
}

// Null comes back only for absent text; an empty string is still parsed. An absent font falls back
// to "font1".
std::shared_ptr<eng::ui::RichText> Util::createRichText(const std::optional<std::string>& text, float fontSize,
                                                        const std::optional<std::string>& font) {
    if (!text) return nullptr;
    return richTextOfRuns(produceRichTxt(*text), fontSize, font.value_or(fontOf("font1", "Arial")));
}

// The text is parsed once and both results come from the same runs, so the plain string matches
// what is drawn.
std::pair<std::shared_ptr<eng::ui::RichText>, std::string> Util::createRichTextByHtml(
    const std::optional<std::string>& text, float fontSize, const std::optional<std::string>& font) {
    if (!text) return {nullptr, ""};
    auto runs = parseString(*text);
    return {richTextOfRuns(runs, fontSize, font.value_or(fontOf("font1", "Arial"))), plainText(runs)};
}

// Shows a long text through a window one line high, moving the label up one line each second. With
// three lines the shifts start at 1 s and 2 s, and the last line then stays. Returns the window
// and the line count, or null and 0 without a parent.
std::pair<std::shared_ptr<eng::Node>, int> Util::getChatLayoutEx(eng::Node* parent, const std::string& text,
                                                                 float fontSize, float /*offsetX*/, float offsetY,
                                                                 float lineWidth, bool leftAligned) {
    if (!parent) return {nullptr, 0};
    const std::string font = fontOf("font2", "Arial");
    // A sample letter measures one line; window height, line count and scroll step all use it, so
    // they stay in step.
    const float lineHeight = eng::Label::createWithTTF("A", font, fontSize)->getContentSize().height;

    const eng::Size parentSize = parent->getContentSize();
    auto window = eng::ClippingRectangleNode::create(eng::Rect(0, 0, parentSize.width, lineHeight));
    window->setContentSize(eng::Size(parentSize.width, lineHeight));
    window->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Half of offsetY is applied: 10 moves the window by 5.
    window->setPosition(eng::Vec2(parentSize.width / 2, parentSize.height / 2 + offsetY / 2));
    parent->addChild(window);

    auto label = eng::Label::createWithTTF(text, font, fontSize, eng::Size(lineWidth, 0),
                                           leftAligned ? eng::TextHAlignment::Left : eng::TextHAlignment::Center,
                                           eng::TextVAlignment::Top);
    eng::Color3B black(0, 0, 0);
    if (Runtime* rt = Runtime::peek(); rt && rt->gameColor)
        black = rt->gameColor->get("pureBlackColor").value_or(black);
    label->setTextColor(eng::Color4B(black.r, black.g, black.b, 255));
    // Anchored by its top edge to the window's top, so the first line fills the window and the
    // others hang below, clipped.
    label->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    label->setPosition(eng::Vec2(parentSize.width / 2, lineHeight));
    window->addChild(label, 1);

    // The small subtraction keeps float noise from adding a line: 60.0001 / 20 still gives 3. A
    // line height of 0 would divide by zero, so it counts as one line.
    const int lines =
        lineHeight > 0 ? static_cast<int>(std::ceil(label->getContentSize().height / lineHeight - 1e-4)) : 1;
    // The scene holds the delayed shifts and may outlive the label, so they keep only a weak
    // reference.
    std::weak_ptr<eng::Label> weak = label;
    eng::Node* scene = nullptr;
    // The delays run on the scene because each shift stops all actions of the label, which would
    // cancel later shifts kept there. Without a scene nothing is scheduled and the first line
    // stays.
    if (Runtime* rt = Runtime::peek()) scene = rt->gameScene.lock().get();
    for (int i = 1; i < lines; ++i) {
        targetDelayRun(scene, static_cast<float>(i), [weak, lineHeight] {
            auto l = weak.lock();
            if (!l) return;
            l->stopAllActions();
            l->runAction(eng::MoveBy::create(0.2f, eng::Vec2(0, lineHeight)));
        });
    }
    return {window, lines};
}

std::shared_ptr<eng::Label> Util::getMyChatLbl(const std::string& text, float fontSize, float width) {
    return eng::Label::createWithTTF(text, fontOf("font2", "Arial"), fontSize, eng::Size(width, 0),
                                     eng::TextHAlignment::Left, eng::TextVAlignment::Top);
}

// Results other than the two exchange codes show nothing. An unknown authority type only leaves
// its name blank in the toast.
void Util::floatTxt(int result, int authorityType) {
    const char* key = result == GameConstants::AUTH_EXCHANGED_NEXT  ? "mtt_purchase_successs_next"
                      : result == GameConstants::AUTH_EXCHANGED_NOW ? "mtt_purchase_successs"
                                                                    : nullptr;
    Runtime* rt = Runtime::peek();
    if (!key || !rt || !rt->gameTxt) return;
    const std::string kind = rt->gameTxt->get("string_authority_type" + std::to_string(authorityType)).value_or("");
    auto text = rt->gameTxt->format(key, {kind});
    if (!text) return;
    ToastArgs toast;
    toast.txt = *text;
    rt->zt.event.dispatch<ET::GLOBAL_TOAST>(toast);
}

// Maps "card" plus slot number to a card. With free slots 1, 2, 3, cards 7 and 9 to show, and 9
// already in slot 2, the result is card2 = 9 and card1 = 7. Both vectors are working copies, so
// the caller's stay unchanged.
std::map<std::string, int> Util::sortShowCardsData(std::vector<int> freeSlots, std::vector<int> toShow,
                                                   const std::map<int, int>& shownBySlot) {
    std::map<std::string, int> result;
    // A card already shown in a slot keeps that slot.
    for (const auto& [slot, card] : shownBySlot) {
        auto it = std::find(toShow.begin(), toShow.end(), card);
        if (it == toShow.end()) continue;
        result["card" + std::to_string(slot)] = card;
        // Removes a single copy, so a duplicate card is still there to be placed.
        toShow.erase(it);
        // The slot must leave the free list, or the second pass could overwrite it.
        std::erase(freeSlots, slot);
    }
    for (int card : toShow) {
        // Cards beyond the free slots are dropped.
        if (freeSlots.empty()) break;
        result["card" + std::to_string(freeSlots.front())] = card;
        freeSlots.erase(freeSlots.begin());
    }
    return result;
}

// A null node gives false, as the cast of a null pointer is null.
bool Util::isAtlasText(const eng::Node* node) { return dynamic_cast<const eng::ui::TextAtlas*>(node) != nullptr; }

// An absent value compares unequal to both numbers and so ends as normal.
int Util::getChipsTypeByBlind(std::optional<int> sizeBlind) {
    if (sizeBlind == 1) return GameConstants::GAME_START_CHIPS_SB;
    if (sizeBlind == 2) return GameConstants::GAME_START_CHIPS_BB;
    return GameConstants::GAME_START_CHIPS_NORMAL;
}

}  // namespace rarov
