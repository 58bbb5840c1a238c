#include "modules/game/normalgame/components/Dealer.h"

#include "eng/Sprite.h"
#include "modules/game/TableContext.h"
#include "res/GameRes.h"

namespace rarov {

std::shared_ptr<Dealer> Dealer::create() {
    std::shared_ptr<Dealer> d(new Dealer());
    d->setName("dealer");
    auto sprite = table::picture("dealer");
    const eng::Size size = sprite->getContentSize();
    d->width = size.width;
    d->height = size.height;
    d->setContentSize(size);
    d->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setPosition(size.width / 2, size.height / 2);
    d->addChild(sprite);
    return d;
}

}  // namespace rarov
