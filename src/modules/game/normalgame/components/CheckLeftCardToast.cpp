#include "modules/game/normalgame/components/CheckLeftCardToast.h"

#include <algorithm>

#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Scale9Sprite.h"
#include "eng/ui/Text.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "res/GameColor.h"

namespace rarov {

namespace {

eng::Color4B colourOf(const char* key, eng::Color3B fallback) {
    const eng::Color3B c = widgets::color(key, fallback);
    return eng::Color4B(c.r, c.g, c.b, 255);
}

}  // namespace

CheckLeftCardToast::~CheckLeftCardToast() = default;

void CheckLeftCardToast::showLeftCardToast(const std::string& txt, std::optional<double> time) {
    const auto trimmed = Util::stringTrim(txt);
    if (!trimmed || trimmed->empty()) return;
    if (std::find(toastLeftCardTxtT.begin(), toastLeftCardTxtT.end(), txt) != toastLeftCardTxtT.end()) return;
    toastLeftCardTxtT.push_back(txt);
    if (toastLeftCardTxtT.size() == 1) bringIn(time.value_or(kDefaultFadeOut));
}

void CheckLeftCardToast::removeLeftCardToast() {
    for (const auto& toast : toastLeftCardLabelT) toast->removeFromParent();
    toastLeftCardLabelT.clear();
    toastLeftCardTxtT.clear();
}

std::shared_ptr<eng::Node> CheckLeftCardToast::makeToast(const std::string& nick) const {
    const std::string font1 = table::resPath("font1");
    const std::string font2 = table::resPath("font2");
    auto name = eng::ui::Text::create(Util::getShortNick(nick, kFontSize, kNickUnits), font2, kFontSize);
    name->setTextColor(colourOf("lblOriginColor", eng::Color3B(252, 165, 27)));
    auto look1 = eng::ui::Text::create(table::text("checkpubliccards_look1"), font1, kFontSize);
    look1->setTextColor(eng::Color4B(255, 255, 255, 255));
    auto look2 = eng::ui::Text::create(table::text("checkpubliccards_look2"), font1, kFontSize);
    look2->setTextColor(colourOf("lblBlueColor", eng::Color3B(17, 169, 229)));
    const float total = name->getContentSize().width + look1->getContentSize().width + look2->getContentSize().width;
    const float width = total > kMinWidth ? total + kPadding : kMinWidth;

    auto bg = eng::Scale9Sprite::create(table::resPath("toast_bg"), eng::Rect(10, 10, 10, 10));
    if (!bg) return nullptr;
    bg->setContentSize(eng::Size(width, kHeight));
    bg->setCascadeOpacityEnabled(true);
    float x = (width - total) / 2;
    for (const auto& t : {name, look1, look2}) {
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(x, kHeight / 2);
        x += t->getContentSize().width;
        bg->addChild(t);
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    bg->setPosition(win.width / 2, win.height * 0.55f);
    bg->setName("leftCardToast");
    return bg;
}

void CheckLeftCardToast::bringIn(double fadeOut) {
    auto view = parent.lock();
    if (!view || toastLeftCardTxtT.empty()) return;
    for (const auto& toast : toastLeftCardLabelT) toast->runAction(eng::MoveBy::create(kMove, eng::Vec2(0, kHeight)));
    float delay = 0;
    if (toastLeftCardLabelT.size() >= kMaxOnScreen) {
        auto oldest = toastLeftCardLabelT.front();
        toastLeftCardLabelT.erase(toastLeftCardLabelT.begin());
        oldest->stopAllActions();
        oldest->runAction(eng::Sequence::create(eng::FadeOut::create(kPushOut), eng::RemoveSelf::create()));
        delay += kPushOut;
    }
    if (!toastLeftCardLabelT.empty()) delay += kMove;

    auto toast = makeToast(toastLeftCardTxtT.front());
    if (!toast) {
        toastLeftCardTxtT.erase(toastLeftCardTxtT.begin());
        bringIn(fadeOut);
        return;
    }
    toast->setOpacity(0);
    view->addChild(toast, kZOrder);
    toastLeftCardLabelT.push_back(toast);
    std::weak_ptr<eng::Node> weakToast = toast;
    auto next = eng::CallFunc::create(_weak.bind([fadeOut](CheckLeftCardToast& self) {
        if (!self.toastLeftCardTxtT.empty()) self.toastLeftCardTxtT.erase(self.toastLeftCardTxtT.begin());
        self.bringIn(fadeOut);
    }));
    auto leave = eng::CallFunc::create(_weak.bind([weakToast](CheckLeftCardToast& self) {
        auto t = weakToast.lock();
        std::erase(self.toastLeftCardLabelT, t);
    }));
    toast->runAction(eng::Sequence::create(
        eng::DelayTime::create(delay), eng::FadeIn::create(kFadeIn), next, eng::DelayTime::create(kStay),
        eng::FadeOut::create(static_cast<float>(fadeOut)), leave, eng::RemoveSelf::create()));
}

}  // namespace rarov
