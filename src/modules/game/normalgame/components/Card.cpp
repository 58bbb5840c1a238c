/*
 * Draws playing cards and turns them over. Both kinds of card find their face through one lookup
 * and show the back when it finds none. The animated flips store a given value first, run as
 * actions on the node and finish in callbacks that hold the card weakly, so a card destroyed
 * meanwhile is skipped. Each new card also hands the style registry functions that read its
 * current state.
 */
#include "modules/game/normalgame/components/Card.h"

#include <array>

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Texture.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// Without a runtime or its cache the default style is used, so a card can still be made then.
int pokerStyle() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->cache) return GameConstants::GAME_POKER_STYLE::DEFAULT;
    return rt->cache->GlobalInfo.getGamePokerStyle();
}

eng::Color3B greyTint() { return widgets::color("cardBg_GreyColor", eng::Color3B(195, 195, 195)); }

// The frame spans the full texture. It is null when the texture is missing, and the flip then
// leaves that frame out.
std::shared_ptr<eng::SpriteFrame> wholeFrame(const std::string& file) {
    auto tex = widgets::texture(file);
    if (!tex) return nullptr;
    const eng::Size s = tex->getContentSize();
    return eng::SpriteFrame::create(tex, eng::Rect(0, 0, s.width, s.height));
}

// The value as the registry reads it: only a face that can be drawn.
std::optional<int> drawnValue(int value) { return Card::isCardCode(value) ? std::optional<int>(value) : std::nullopt; }

void dispatchInsert(TablePokerInsertCardArgs args) {
    if (Runtime* rt = Runtime::peek()) rt->zt.event.dispatch<ET::TABLE_POKER_INSERT_CARD>(std::move(args));
}

}  // namespace

// ---- Card ---------------------------------------------------------------------------------------

bool Card::isCardCode(std::optional<int> value) { return value && *value >= 4 && *value <= 55; }

// The codes run from 4 (rank 2: 4 x 1 + 0) to 55 (ace: 4 x 13 + 3), so the -1 of a card without a
// value finds no face.
std::optional<std::string> Card::faceFile(std::optional<int> value) {
    if (!isCardCode(value)) return std::nullopt;
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return std::nullopt;
    auto file = Util::getCardFileName(*rt->gameRes, value, pokerStyle());
    // A file name is not enough: the texture must be found too, or callers would set a picture
    // that is not there.
    if (!file || !widgets::texture(*file)) return std::nullopt;
    return file;
}

std::string Card::backFile() { return widgets::resPath("res002"); }

std::shared_ptr<Card> Card::create(std::optional<int> value) {
    auto card = std::shared_ptr<Card>(new Card());
    const auto face = faceFile(value);
    card->setTexture(face ? *face : backFile());
    // Kept even without a picture: a card created with 60 shows the back and still holds 60, where
    // the image-view card would hold -1.
    card->value = value.value_or(-1);
    // Comes after construction because it takes a weak pointer to the card, which needs a shared
    // owner to exist already.
    card->announce();
    return card;
}

// The registry gets functions instead of a copy of the value, so it reads the value and the
// dealing flag as they are when it asks. They hold the card weakly and do not keep it alive.
void Card::announce() {
    std::weak_ptr<Card> weak = self<Card>();
    dispatchInsert(TablePokerInsertCardArgs{weak,
                                            [weak]() -> std::optional<int> {
                                                auto c = weak.lock();
                                                return c ? drawnValue(c->value) : std::nullopt;
                                            },
                                            [weak] {
                                                auto c = weak.lock();
                                                return c && c->isGiveDeskCardActioning;
                                            }});
}

void Card::refreshConnect() {
    eng::Node* scene = widgets::gameScene();
    // Cards turned in one go ask once: every further reload would rebuild the table again.
    if (scene && scene->getActionByTag(kReloadTag)) return;
    logw("a card without a picture: the table is reloaded", TAG);
    // The check above looks for the tag given here; without it, each card of the same turn would
    // add its own reload.
    Util::targetDelayRun(
        scene, kReloadDelay,
        [] {
            if (Runtime* rt = Runtime::peek()) rt->zt.event.dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
        },
        kReloadTag);
}

void Card::showFaceOrBack(std::optional<int> shown, bool reloadWhenMissing) {
    if (auto face = faceFile(shown)) {
        setTexture(*face);
        return;
    }
    setTexture(backFile());
    if (reloadWhenMissing) refreshConnect();
}

void Card::frameFlip(Callback cb, std::optional<int> shown, SideAction side) {
    // Without a new value the old one is kept, yet the card turns to the back and a reload is
    // asked for, because the face below is looked up from `shown`. `reverseSelfNoAction` looks up
    // the kept value instead.
    if (shown) value = *shown;
    std::vector<std::shared_ptr<eng::SpriteFrame>> frames;
    for (int i = 0; i < kTurnFrames; ++i) {
        // res002 to res007: the back, then the card turning over.
        if (auto f = wholeFrame(widgets::resPath("res00" + std::to_string(2 + i)))) frames.push_back(f);
    }
    auto face = faceFile(shown);
    if (!face) refreshConnect();
    if (auto f = wholeFrame(face ? *face : backFile())) frames.push_back(f);

    if (side) runAction(side);
    std::weak_ptr<Card> weak = self<Card>();
    auto done = eng::CallFunc::create([weak, cb = std::move(cb)] {
        if (weak.expired()) return;
        if (cb) cb();
    });
    // The seven frames keep their length even when a picture is missing.
    auto wait = eng::DelayTime::create(kFrameTime * static_cast<float>(kTurnFrames + 1));
    // With no frame at all, the wait of 7 x 0.03 = 0.21 s alone carries the callback, so whoever
    // waits for the flip still goes on.
    if (frames.empty()) {
        runAction(eng::Sequence::create(wait, done));
        return;
    }
    auto animation = eng::Animation::createWithSpriteFrames(frames, kFrameTime);
    auto animate = eng::Animate::create(animation);
    // The spawn lasts as long as its longer part: with only four frames found the animation ends
    // at 0.12 s, but the callback still runs at 0.21 s.
    runAction(eng::Sequence::create(eng::Spawn::create(animate, wait), done));
}

void Card::reverseSelf(Callback cb, std::optional<int> shown, SideAction side) {
    frameFlip(std::move(cb), shown, std::move(side));
}

void Card::reverseSelfForShowCard(Callback cb, std::optional<int> shown, SideAction side) {
    frameFlip(std::move(cb), shown, std::move(side));
}

void Card::reverseSelfNoAction(std::optional<int> shown) {
    if (shown) value = *shown;
    showFaceOrBack(value, true);
}

void Card::reverseSelfShare(Callback cb, std::optional<int> shown, SideAction side, bool grey) {
    reverse_time = kReverseTime;
    if (shown) value = *shown;
    // The reload depends on `shown`, the face drawn on the kept value: called without a value on a
    // card holding 20, this flips to the face of 20 and still asks for a reload.
    if (!faceFile(shown)) refreshConnect();
    // Hides the card's own picture while the two flip sprites stand in for it. This must precede
    // `reverseAction`, whose early exit sets the opacity back to 255; in the other order the card
    // would stay invisible.
    setOpacity(0);
    reverseAction(grey);
    std::weak_ptr<Card> weak = self<Card>();
    // Counted from `reverse_time`, as the halves are: 2 x 0.15 + 0.2 = 0.5 s. It is an action of
    // its own, so the callback runs even when the sprites could not be made.
    runAction(eng::Sequence::create(eng::DelayTime::create(2 * reverse_time + kFlipSettle),
                                    eng::CallFunc::create([weak, cb = std::move(cb)] {
                                        if (weak.expired()) return;
                                        if (cb) cb();
                                    })));
    if (side) runAction(side);
}

// `isFlipping` reads these pointers, so they are reset together with the removal from the card.
void Card::removeFlipSprites() {
    if (_front) _front->removeFromParent();
    if (_back) _back->removeFromParent();
    _front.reset();
    _back.reset();
}

void Card::reverseAction(bool grey) {
    // A flip begun during another drops the old halves first, so no two pairs lie on the card.
    removeFlipSprites();
    auto face = faceFile(value);
    // Without a face the turn shows the back on both sides; the reload is already asked for.
    _front = eng::Sprite::create(face ? *face : backFile());
    _back = eng::Sprite::create(backFile());
    if (!_front || !_back) {
        // `endFlip` will not run without both halves, so the opacity and the dealing flag are
        // restored here.
        removeFlipSprites();
        setOpacity(255);
        isGiveDeskCardActioning = false;
        return;
    }
    if (grey) {
        _front->setColor(greyTint());
        _back->setColor(greyTint());
    }
    const eng::Size size = getContentSize();
    const float w = size.width, h = size.height;
    // Each anchor sits at the same fraction of the card as its position, so a sprite of the card's
    // size covers it exactly. At width 90 the front pivots at x = 30 and the back at x = 60; the
    // back then moves to 30, the line on which the front opens.
    _front->setAnchorPoint({1.0f / 3.0f, 0.5f});
    _front->setPosition(w / 3, h / 2);
    _front->setVisible(false);
    _front->setFlipScale(0);
    _back->setAnchorPoint({2.0f / 3.0f, 0.5f});
    _back->setPosition(2 * w / 3, h / 2);
    addChild(_front, kFlipZ);
    addChild(_back, kFlipZ);

    const float t = reverse_time;
    // The back's turn and the front's opening delay use the same `t`, so one hides as the other
    // shows. Changing only one leaves a gap or an overlap.
    _back->runAction(eng::Sequence::create(
        eng::Show::create(),
        eng::Spawn::create(eng::MoveTo::create(t, eng::Vec2(w / 3, h / 2)), eng::CardFlip::create(t, 0, -90)),
        eng::Hide::create()));
    std::weak_ptr<Card> weak = self<Card>();
    // Both halves are started now, so the face shows exactly 2 x reverse_time after the start.
    _front->runAction(eng::Sequence::create(eng::DelayTime::create(t), eng::Show::create(),
                                            eng::CardFlip::create(t, 90, -90), eng::CallFunc::create([weak, grey] {
                                                if (auto c = weak.lock()) c->endFlip(grey);
                                            })));
}

void Card::endFlip(bool grey) {
    // The card's own picture is set and made opaque before the sprites go, so there is no blank
    // moment. No reload here: `reverseSelfShare` has already decided on it.
    showFaceOrBack(value, false);
    setOpacity(255);
    // The grey so far was on the sprites about to be removed, so the card itself has to take it
    // over.
    if (grey) setColor(greyTint());
    removeFlipSprites();
    isGiveDeskCardActioning = false;
}

void Card::dark(bool force) {
    // A forced dark does not clear the lit mark, so a later plain dark is still ignored.
    if (isLighted && !force) return;
    if (!_mask) {
        _mask = eng::Sprite::create(widgets::resPath("card_mask"));
        // An empty sprite replaces a missing picture: nothing is drawn, but `isMaskShown` still
        // tells whether the card counts as dimmed.
        if (!_mask) _mask = eng::Sprite::create();
        _mask->setAnchorPoint({0, 0});
        _mask->setPosition(0, 0);
        _mask->setScale(1);
        addChild(_mask, kMaskZ);
    }
    _mask->setVisible(true);
}

void Card::light(bool temporary) {
    if (_mask) _mask->setVisible(false);
    if (!temporary) isLighted = true;
}

bool Card::isMaskShown() const { return _mask && _mask->isVisible(); }

void Card::addTouchListener(PointFn clicked, BeganFn began, PointFn moved, CancelFn cancelled, int tag) {
    _clicked = std::move(clicked);
    _began = std::move(began);
    _moved = std::move(moved);
    _cancelled = std::move(cancelled);
    tag_ = tag;
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    // Without this, a card given listeners twice would answer each touch twice.
    if (listener) events->removeEventListener(listener);
    listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    std::weak_ptr<Card> weak = self<Card>();
    // The bounding box is in the parent's space, so points are converted there before the test and
    // before the handlers see them. A card without a parent uses world coordinates.
    auto inParent = [](Card& c, eng::Vec2 world) {
        return c.getParent() ? c.getParent()->convertToNodeSpace(world) : world;
    };
    listener->onTouchBegan = [weak, inParent](eng::Touch& touch) {
        auto c = weak.lock();
        if (!c) return false;
        const eng::Vec2 p = inParent(*c, touch.getLocation());
        // Only the start of a touch is tested against the box; later points reach the handlers
        // outside it too, as a drag needs.
        if (!c->getBoundingBox().containsPoint(p)) return false;
        return c->_began ? c->_began(*c, p) : true;
    };
    listener->onTouchMoved = [weak, inParent](eng::Touch& touch) {
        if (auto c = weak.lock(); c && c->_moved) c->_moved(*c, inParent(*c, touch.getLocation()));
    };
    listener->onTouchEnded = [weak, inParent](eng::Touch& touch) {
        if (auto c = weak.lock(); c && c->_clicked) c->_clicked(*c, inParent(*c, touch.getLocation()));
    };
    listener->onTouchCancelled = [weak](eng::Touch&) {
        if (auto c = weak.lock(); c && c->_cancelled) c->_cancelled(*c);
    };
    events->addEventListenerWithSceneGraphPriority(listener, this);
}

void Card::setListenerEnabled(bool enabled) {
    if (listener) listener->setEnabled(enabled);
}

void Card::setNormal(float scale, std::optional<int> shown) {
    std::weak_ptr<Card> weak = self<Card>();
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kSetNormalDelay), eng::CallFunc::create([weak, scale, shown] {
                                  auto c = weak.lock();
                                  if (!c) return;
                                  c->setScale(scale);
                                  c->setRotation(0);
                                  // Skipped without a value: `reverseSelfNoAction` would look up
                                  // the kept one, and the -1 of a face-down card would cause a
                                  // table reload.
                                  if (shown) c->reverseSelfNoAction(shown);
                              })));
}

// ---- CardImageView --------------------------------------------------------------------------------

std::shared_ptr<CardImageView> CardImageView::create(std::optional<int> value) {
    auto card = std::shared_ptr<CardImageView>(new CardImageView());
    card->refreshCardValue(value);
    std::weak_ptr<CardImageView> weak = card;
    // The third argument, the dealing test, stays empty because this card has no dealing state.
    // The fourth lets the registry load a new picture into the widget without touching its value.
    dispatchInsert(TablePokerInsertCardArgs{weak,
                                            [weak]() -> std::optional<int> {
                                                auto c = weak.lock();
                                                return c ? drawnValue(c->value) : std::nullopt;
                                            },
                                            {},
                                            [weak](const std::string& file) {
                                                if (auto c = weak.lock()) c->loadTexture(file);
                                            }});
    return card;
}

void CardImageView::refreshCardValue(std::optional<int> shown) {
    if (auto face = Card::faceFile(shown)) {
        loadTexture(*face);
        value = *shown;
        return;
    }
    loadTexture(Card::backFile());
    // The value follows the picture: after a refresh with 60 the back shows and the card holds -1,
    // so the registry reads no face from it.
    value = -1;
}

}  // namespace rarov
