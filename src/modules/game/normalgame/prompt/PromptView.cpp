#include "modules/game/normalgame/prompt/PromptView.h"

#include <cmath>

#include "common/ET.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"

namespace rarov {

eng::ErrorOr<std::shared_ptr<PromptView>> PromptView::create() {
    std::shared_ptr<PromptView> view(new PromptView());
    ENG_TRY_VOID(view->init());
    return view;
}

PromptView::~PromptView() = default;

eng::ErrorOr<void> PromptView::init() {
    setName(TAG);
    std::string file = table::resPath("jsonGamePrompt");
    if (file.empty()) file = "jsonGamePrompt";
    ENG_TRY(_gui, table::loadLayout("jsonGamePrompt"));
    table::LayoutRefs refs(_gui, file);
    ENG_TRY(panel_mid, refs.need("panel_mid"));
    ENG_TRY(img_bg_mid, refs.need("img_bg_mid"));
    ENG_TRY(lbl_content_mid, refs.need<eng::ui::Text>("lbl_content_mid"));
    ENG_TRY(panel_top, refs.need("panel_top"));
    addChild(_gui);
    // The box follows the table style.
    TablePokerUpdateWidgetStyleArgs style;
    style.gui = _gui;
    table::bus().dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(style);

    panel_top->setVisible(false);
    panel_mid->setVisible(false);
    width = lbl_content_mid->getContentSize().width;
    // The layout is drawn on the design height; the box keeps its place on a taller or shorter
    // window.
    const float winHeight = eng::Director::getInstance()->getVisibleSize().height;
    if (winHeight > 0) panel_mid->setPositionY(panel_mid->getPositionY() * winHeight / kDesignHeight);
    return {};
}

void PromptView::topTipsGoBroadcast(const PromptTopArgs& args) {
    BroadcastArgs record;
    record.model.nick = args.nick ? *args.nick : table::text("mergeDeskNick");
    record.model.content = args.content;
    record.model.times = args.times.value_or(2);
    table::bus().dispatch<ET::NET_BROADCAST_OTHER_EVT>(record);
}

std::string PromptView::countdownText(double seconds) {
    const std::string clock = Util::getTimeStr(seconds);
    // "hh:mm:ss": the hours go; a clock of three or more hour digits is shown whole.
    return clock.size() == 8 ? clock.substr(3) : clock;
}

void PromptView::centre() {
    const eng::Size panel = panel_mid->getContentSize();
    img_bg_mid->setPosition(panel.width / 2, panel.height / 2);
    const eng::Size bg = img_bg_mid->getContentSize();
    lbl_content_mid->setPosition(bg.width / 2, bg.height / 2);
}

void PromptView::updatePromptMid(const PromptMidArgs& args) {
    centre();
    if (args.setsize) lbl_content_mid->setFontSize(kSmallFontSize);
    // A new text replaces the box and whatever was still timed on it.
    panel_mid->setVisible(true);
    _content = args.content;
    lbl_content_mid->setString(_content);
    panel_mid->stopAllActions();

    // The box grows by whole lines of the wrap width.
    auto measure = eng::Label::createWithTTF(_content, lbl_content_mid->getFontName(), kMeasureFontSize);
    const float textWidth = measure ? measure->getContentSize().width : 0;
    const int lines = width > 0 ? std::max(1, static_cast<int>(std::ceil(textWidth / width - 1e-4f))) : 1;
    const float height = static_cast<float>(lines) * lineHeight;
    img_bg_mid->setContentSize(eng::Size(img_bg_mid->getContentSize().width, height));
    lbl_content_mid->setTextAreaSize(eng::Size(width, height));
    lbl_content_mid->setContentSize(eng::Size(width, height));

    // A timed text counts its seconds down after it, or just hides when they are up.
    if (args.delaytime) {
        if (args.isshowdelay) {
            if (*args.delaytime <= 0) {
                panel_mid->setVisible(false);
                return;
            }
            _left = std::trunc(*args.delaytime);
            lbl_content_mid->setString(_content + " " + countdownText(_left));
            panel_mid->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::DelayTime::create(1.0f), eng::CallFunc::create(_weak.bind([](PromptView& v) { v.tick(); })))));
        } else {
            panel_mid->runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(*args.delaytime)),
                                                       eng::Hide::create()));
        }
    }
    // Centred again on the resized box.
    centre();
}

void PromptView::tick() {
    _left -= 1;
    if (_left <= 0) {
        lbl_content_mid->setString(_content + " " + countdownText(0));
        panel_mid->stopAllActions();
        panel_mid->setVisible(false);
        return;
    }
    lbl_content_mid->setString(_content + " " + countdownText(_left));
}

void PromptView::hidePromptMid() {
    panel_mid->stopAllActions();
    panel_mid->setVisible(false);
}

}  // namespace rarov
