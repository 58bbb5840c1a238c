/*
 * Builds the emoji strip from a layout, tells taps from drags on it and turns a tap into a chat
 * request. The factory runs init, which loads the layout, prepares the page marks, then the strip,
 * and starts the fade; a failed load or lookup is returned as the error in place of a panel. A
 * touch goes from the strip's listener to onStripTouchEnded, which finds the emoji hit, and on to
 * choose. Closing is asked for on the table bus with REMOVE_VIEW_FACE_IN_DESK.
 */
#include "modules/game/normalgame/components/FaceInDesk.h"

#include <cmath>
#include <string>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ScrollView.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

eng::ErrorOr<std::shared_ptr<FaceInDesk>> FaceInDesk::create() {
    // The shared pointer must own the panel before init runs, because initStrip calls
    // weak_from_this, which yields an empty pointer on an object nobody shares yet. The private
    // constructor rules out make_shared.
    std::shared_ptr<FaceInDesk> panel(new FaceInDesk());
    ENG_TRY_VOID(panel->init());
    return panel;
}

eng::ErrorOr<void> FaceInDesk::init() {
    ENG_TRY(_gui, table::loadLayout("jsonFaceInDesk"));
    _gui->setName("face_in_desk");
    const table::LayoutRefs refs(_gui, table::resPath("jsonFaceInDesk"));
    ENG_TRY(_panel, refs.need("panel"));
    ENG_TRY(auto root, refs.need("root"));
    // Around the strip the whole window closes the picker.
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    // Both nodes keep their width and take the window's height; a window size without height
    // leaves the layout as loaded.
    if (win.height > 0)
        for (const auto& w : {std::static_pointer_cast<eng::Node>(_gui), std::static_pointer_cast<eng::Node>(root)})
            w->setContentSize({w->getContentSize().width, win.height});
    initData();
    initStrip();
    // The first opening fades in; a reused picker shows at once.
    _gui->setCascadeOpacityEnabled(true);
    _panel->setCascadeOpacityEnabled(true);
    _gui->setOpacity(0);
    _gui->runAction(eng::FadeIn::create(kFadeIn));

    _panel->setTouchEnabled(true);
    root->setTouchEnabled(true);
    root->addClickEventListener([](eng::ui::Widget*) {
        table::playEffect("BTN");
        table::bus().dispatch<ET::REMOVE_VIEW_FACE_IN_DESK>();
    });
    TablePokerUpdateWidgetStyleArgs style;
    style.widget = _panel;
    style.res_key = StyleKey(std::string("img_global_bg"));
    style.gui = _gui;
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);
    return {};
}

void FaceInDesk::initData() {
    // Page marks for one page more than there are; none shows while there is one page.
    for (int i = 1; i <= itemNum + 1; ++i) {
        // With one page this looks for cbox_1 and cbox_2, and a mark the layout lacks is skipped.
        auto dot = eng::ui::findWidget(_gui, "cbox_" + std::to_string(i));
        if (!dot) continue;
        dot->setVisible(false);
        if (auto* box = dynamic_cast<eng::ui::CheckBox*>(dot.get())) box->setSelected(i == itemSelected);
        dots.push_back(dot);
    }
}

void FaceInDesk::initStrip() {
    _strip = eng::ui::ScrollView::create();
    _strip->setName("face_strip");
    _strip->setDirection(eng::ui::ScrollView::Direction::Horizontal);
    _strip->setContentSize({ITEM_WIDTH, kStripHeight});
    _strip->setInnerContainerSize({itemNum * ITEM_WIDTH, kStripHeight});
    _strip->setClippingEnabled(true);
    _strip->setBounceEnabled(true);
    _strip->setAnchorPoint({0, 0});
    _strip->setPosition(0, kStripY);
    _panel->addChild(_strip);
    // Scrolls to the selected page: page 1 gives offset 0, page 2 would give -750.
    _strip->setInnerContainerPosition({-(itemSelected - 1) * ITEM_WIDTH, 0});

    items.assign(faceTotalNum, nullptr);
    int n = 0;
    for (int page = 1; page <= itemNum; ++page) {
        // A page takes 14 emoji, so with one page numbers 15 to 21 are not placed and their slots
        // in items stay null.
        for (int k = 1; k <= kPerPage && n < faceTotalNum; ++k) {
            ++n;
            auto emoji = table::emojiSprite(n);
            if (!emoji) continue;
            emoji->setName("emoji_" + std::to_string(n));
            emoji->setScale(kEmojiScale);
            // Number 9 is the second in the bottom row: x is 75 + 100 * (8 % 7) = 175 and y is 50.
            emoji->setPosition((page - 1) * ITEM_WIDTH + kFirstX + kStepX * ((k - 1) % kPerRow),
                               k <= kPerRow ? kTopRowY : kBottomRowY);
            _strip->addChild(emoji);
            items[n - 1] = emoji;
        }
    }

    // The panel owns the strip and the strip its listener, so a strong pointer here would form a
    // cycle and keep the panel alive after it is closed.
    std::weak_ptr<FaceInDesk> weak = weak_from_this();
    _strip->addTouchEventListener([weak](eng::ui::Widget* w, eng::ui::TouchEventType type) {
        auto self = weak.lock();
        if (!self) return;
        if (type == eng::ui::TouchEventType::Began) {
            const eng::Vec2 at = self->_panel->convertToNodeSpace(w->getTouchBeganPosition());
            // The start point is tested against the panel's area, edges included, and the result
            // is kept until the touch ends.
            const eng::Size body = self->_panel->getContentSize();
            self->_touchInBody = at.x >= 0 && at.y >= 0 && at.x <= body.width && at.y <= body.height;
        } else if (type == eng::ui::TouchEventType::Ended) {
            self->onStripTouchEnded();
        }
    });
}

std::shared_ptr<eng::Sprite> FaceInDesk::item(int n) const {
    return n >= 1 && n <= static_cast<int>(items.size()) ? items[n - 1] : nullptr;
}

void FaceInDesk::onStripTouchEnded() {
    if (!_touchInBody) return;
    _touchInBody = false;
    const eng::Vec2 began = _strip->getTouchBeganPosition();
    const eng::Vec2 ended = _strip->getTouchEndPosition();
    if (std::abs(ended.x - began.x) >= kTapSlop || std::abs(ended.y - began.y) >= kTapSlop) return;
    // The hit test runs in the inner container's space, which moves with scrolling, so it holds at
    // any offset. Where boxes overlap, the lowest number wins.
    const eng::Vec2 at = _strip->getInnerContainer()->convertToNodeSpace(ended);
    for (int n = 1; n <= faceTotalNum; ++n) {
        auto emoji = item(n);
        if (emoji && emoji->getBoundingBox().containsPoint(at)) {
            choose(n);
            return;
        }
    }
}

void FaceInDesk::choose(int n) {
    Runtime& rt = table::rt();
    auto codes = rt.gameTxt ? rt.gameTxt->getList("string633") : std::nullopt;
    // Emoji n uses entry n - 1 of the list. With no list, or one too short, nothing is sent and
    // the picker stays open.
    if (!codes || n > static_cast<int>(codes->size())) {
        logw("no emoji code for number " + std::to_string(n), TAG);
        return;
    }
    table::bus().dispatch<ET::NET_CHAT_REQ>(ChatReqArgs{GC::CHAT_CONTENT_TYPE::EXPRESSION, (*codes)[n - 1]});
    table::bus().dispatch<ET::REMOVE_VIEW_FACE_IN_DESK>();
}

void FaceInDesk::remove() { table::bus().dispatch<ET::REMOVE_VIEW_FACE_IN_DESK>(); }

}  // namespace rarov
