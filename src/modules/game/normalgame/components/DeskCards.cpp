#include "modules/game/normalgame/components/DeskCards.h"

#include <cmath>

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/EventTypes.h"
#include "eng/Actions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

GameEvent* bus() {
    Runtime* rt = Runtime::peek();
    return rt ? &rt->zt.event : nullptr;
}

eng::Color3B greyTint() { return widgets::color("cardBg_GreyColor", eng::Color3B(195, 195, 195)); }

}  // namespace

std::shared_ptr<DeskCards> DeskCards::create(eng::Node* parent) {
    auto board = std::shared_ptr<DeskCards>(new DeskCards());
    board->setAnchorPoint({0.5f, 0.5f});
    board->layout(parent ? parent->getContentSize() : eng::Size());
    return board;
}

void DeskCards::layout(eng::Size board) {
    _boardWidth = board.width;
    _boardHeight = board.height;
    // A face-down sample card, never shown, gives the card size.
    auto sample = Card::create();
    const eng::Size size = sample->getContentSize();
    _cw = size.width * DESK_CARD_SCALE;
    _ch = size.height * DESK_CARD_SCALE;
    const float gap = 0.05f * _cw;
    const float rowWidth = 5 * _cw + 4 * gap + 6;
    _leftX = (_boardWidth - rowWidth) / 2 + _cw / 2;
    _pitch = _cw + gap;
}

eng::Vec2 DeskCards::slotPosition(int index) const {
    float x = _leftX + static_cast<float>(index - 1) * _pitch;
    if (index == 4) x += 3;
    if (index == 5) x += 6;
    return {x, _boardHeight / 2};
}

eng::Vec2 DeskCards::dealStartPoint() const {
    const eng::Size win = widgets::winSize();
    return convertToNodeSpace(eng::Vec2(win.width / 2, win.height));
}

float DeskCards::slideTime(int index) {
    return kSlidePerSlot * static_cast<float>(index - 1) + (index > 2 ? kSlideExtra : 0.0f);
}

void DeskCards::updateData() {
    removeAllCards();
    auto model = widgets::desk();
    if (!model) return;
    setDeskCard(model->getShareCards());
    setMultiDeskCard(model->getNotOverMultiShareCards());
}

void DeskCards::darkAll() {
    for (const auto& card : _deskCard) card->dark();
}

void DeskCards::setDeskCard(const std::optional<cache::Cards>& values) {
    if (!values) return;
    int last = 0;
    for (size_t i = 0; i < values->size(); ++i) {
        last = static_cast<int>(i) + 1;
        _setDeskCard(last, (*values)[i]);
    }
    if (last > 0) _fanpaiIndex = last;
}

void DeskCards::setMultiDeskCard(const std::optional<std::vector<cache::MultiCards>>& runs) {
    if (!runs) return;
    const size_t n = runs->size();
    for (size_t i = 0; i < n; ++i) {
        // Two runs: the first one row below the main row, the second on it. Three: below, above,
        // main row.
        float addY = ROW_DISTANCE_Y;
        if (n == 2) addY = i == 0 ? -ROW_DISTANCE_Y : 0;
        if (n == 3) addY = i == 0 ? -ROW_DISTANCE_Y : (i == 1 ? ROW_DISTANCE_Y : 0);
        const cache::MultiCards& run = (*runs)[i];
        if (run.card1 && run.card2) {
            _setDeskCard(4, run.card1, addY);
            _setDeskCard(5, run.card2, addY);
        } else if (run.card1) {
            _setDeskCard(5, run.card1, addY);
        }
    }
}

void DeskCards::_setDeskCard(int index, std::optional<int> value, float add_y) {
    auto card = Card::create(value);
    card->setScale(DESK_CARD_SCALE);
    float rowY = 0;
    if (add_y > 0) rowY = _ch + add_y;
    if (add_y < 0) rowY = -_ch + add_y;
    const eng::Vec2 slot = slotPosition(index);
    card->setPosition(slot.x, slot.y + rowY);
    addChild(card, 0);
    _deskCard.push_back(card);
    ++_deskCardNumber;
}

std::shared_ptr<Card> DeskCards::startDealtCard(std::optional<int> value, bool currentRun) {
    auto card = createCard();
    card->value = value.value_or(-1);
    card->setPosition(dealStartPoint());
    card->setScale(kDealScale);
    card->setVisible(false);
    addChild(card, MOVEING_Z);
    _deskCard.push_back(card);
    if (currentRun) _curBatchDeskCards.push_back(card);
    ++_deskCardNumber;
    return card;
}

void DeskCards::_giveDeskCardAnimation(const DealArgs& args) {
    const int index = args.index;
    auto card = startDealtCard(args.value, false);
    card->isGiveDeskCardActioning = true;

    const eng::Vec2 slot = slotPosition(index);
    eng::Vec2 landing = slot;
    if (index <= 3) landing = (args.first ? slotPosition(1) : slot) + eng::Vec2(2, 0);

    std::weak_ptr<DeskCards> board = self<DeskCards>();
    std::weak_ptr<Card> weakCard = card;
    auto callback = args.callback;
    auto notify = [callback, index] {
        if (callback && (index == 3 || index == 4)) callback(index);
    };
    auto flipped = [board, weakCard, index, landing, slot, notify] {
        auto b = board.lock();
        auto c = weakCard.lock();
        if (!b || !c) return;
        b->_fanpaiIndex = index;
        if (landing.distance(slot) > 0.1f) {
            c->runAction(
                eng::Sequence::create(eng::MoveTo::create(slideTime(index), slot), eng::CallFunc::create(notify)));
        } else {
            notify();
        }
    };
    const std::optional<int> value = args.value;
    auto turn = [weakCard, index, value, flipped] {
        auto c = weakCard.lock();
        if (!c) return;
        widgets::playEffect("FAPAI");
        c->setLocalZOrder(DESK_CARD_Z);
        c->reverseSelfShare(flipped, value);
        // Before the face shows, so the table can name the hand as it appears.
        if (GameEvent* b = bus()) b->dispatch<ET::DESKCARD_FORMATION_NOTIFY>(DeskCardFormationArgs{index});
    };
    card->runAction(eng::Sequence::create(
        eng::DelayTime::create(args.delay), eng::Show::create(),
        eng::Spawn::create(eng::ScaleTo::create(kFlyTime, DESK_CARD_SCALE), eng::MoveTo::create(kFlyTime, landing)),
        eng::DelayTime::create(args.delay2), eng::CallFunc::create(turn)));
}

void DeskCards::_giveMultiDeskCardAnimation(const RunDealArgs& args) {
    if (!args.value) return;
    if (!curBatchNum) curBatchNum = args.index;
    auto card = startDealtCard(args.value, true);
    const eng::Vec2 slot = slotPosition(args.index);

    std::weak_ptr<DeskCards> board = self<DeskCards>();
    std::weak_ptr<Card> weakCard = card;
    const RunDealArgs next{5, args.next_value, std::nullopt, args.next_batch};
    const std::optional<int> value = args.value;
    auto appear = [weakCard] {
        if (GameEvent* b = bus()) b->dispatch<ET::REMOVE_RISKCONTROLE_LAYER>(RiskLayerParams{});
        if (auto c = weakCard.lock()) c->setVisible(true);
    };
    auto turn = [board, weakCard, value, slot, next] {
        auto b = board.lock();
        auto c = weakCard.lock();
        if (!b || !c) return;
        widgets::playEffect("FAPAI");
        c->setLocalZOrder(DESK_CARD_Z);
        c->reverseSelfShare(
            [weakCard, slot] {
                if (auto card = weakCard.lock()) card->runAction(eng::MoveTo::create(kSlidePerSlot, slot));
            },
            value);
        GameEvent* events = bus();
        const int counter = b->curBatchNum.value_or(0);
        if (events) events->dispatch<ET::DESKCARD_FORMATION_NOTIFY>(DeskCardFormationArgs{counter});
        b->curBatchNum = counter + 1;
        if (next.value) {
            b->_giveMultiDeskCardAnimation(next);
        } else if (events) {
            events->dispatch<ET::MUTIDESK_BATCH_RESULT_NOTIFY>(BatchResultArgs{c});
        }
    };
    card->runAction(eng::Sequence::create(
        eng::DelayTime::create(kRunWait), eng::CallFunc::create(appear),
        eng::Spawn::create(eng::ScaleTo::create(kFlyTime, DESK_CARD_SCALE), eng::MoveTo::create(kFlyTime, slot)),
        eng::DelayTime::create(kRunWait), eng::CallFunc::create(turn)));
}

float DeskCards::_checkLeftCardAnimation(const LeftCardArgs& args) {
    const int index = args.index;
    const float slide = kLeftSlidePerSlot * static_cast<float>(index - 1);
    auto card = startDealtCard(args.value, false);
    card->isLeftCard = true;

    eng::Vec2 landing = slotPosition(args.first);
    if (index == 4) landing.x += 3;
    if (index == 5) landing.x += 6;
    landing.y -= kLeftDrop;
    const eng::Vec2 slot = slotPosition(index);

    std::weak_ptr<Card> weakCard = card;
    const bool over = args.over;
    const std::optional<int> value = args.value;
    auto appear = [weakCard] {
        if (auto c = weakCard.lock()) {
            c->setVisible(true);
            c->setColor(greyTint());
        }
    };
    auto flipped = [weakCard, slot, slide, over] {
        auto c = weakCard.lock();
        if (!c) return;
        c->setColor(greyTint());
        c->runAction(eng::MoveTo::create(slide, slot));
        if (over) {
            if (GameEvent* b = bus()) b->dispatch<ET::MUTIDESK_AFTERSHOW_LEFTCARDS_NOTIFY>();
        }
    };
    auto turn = [weakCard, value, flipped] {
        auto c = weakCard.lock();
        if (!c) return;
        widgets::playEffect("FAPAI");
        c->setLocalZOrder(DESK_CARD_Z);
        c->reverseSelfShare(flipped, value, nullptr, true);
    };
    card->runAction(eng::Sequence::create(eng::DelayTime::create(args.delay), eng::CallFunc::create(appear),
                                          eng::Spawn::create(eng::ScaleTo::create(kLeftFlyTime, DESK_CARD_SCALE),
                                                             eng::MoveTo::create(kLeftFlyTime, landing)),
                                          eng::DelayTime::create(args.delay2), eng::CallFunc::create(turn)));
    return args.delay2 + kLeftFlyTime + slide;
}

float DeskCards::giveLeftCards(const cache::Cards& boardValues) {
    struct Street {
        int from, to;
    };
    static constexpr Street kStreets[] = {{1, 3}, {4, 4}, {5, 5}};
    float accumulated = 0;
    const int next = getCardNumber();
    for (const Street& street : kStreets) {
        if (street.to < next) continue;
        float last = 0;
        for (int index = std::max(street.from, next); index <= street.to; ++index) {
            if (index > static_cast<int>(boardValues.size())) break;
            const int k = index - std::max(street.from, next);
            LeftCardArgs args;
            args.index = index;
            args.value = boardValues[static_cast<size_t>(index - 1)];
            args.delay = 0.1f + 0.01f * static_cast<float>(k) + accumulated;
            args.delay2 = 0.05f - 0.01f * static_cast<float>(k);
            args.first = street.from;
            args.over = index == kSlots;
            last = _checkLeftCardAnimation(args);
        }
        accumulated += last;
        if (street.from == 1) accumulated += 0.4f;
        if (street.from == 4) accumulated -= 0.1f;
    }
    return accumulated;
}

void DeskCards::removeAllCards() {
    for (const auto& card : _deskCard) card->removeFromParent();
    _deskCard.clear();
    _deskCardNumber = 1;
    _fanpaiIndex = 0;
}

std::vector<int> DeskCards::getValue() const {
    std::vector<int> values;
    values.reserve(_deskCard.size());
    for (const auto& card : _deskCard) values.push_back(card->getValue());
    return values;
}

void DeskCards::setValue(const std::optional<cache::Cards>& shareCards,
                         const std::optional<std::vector<cache::MultiCards>>& runs) {
    loge("DeskCards:setValue", TAG);
    removeAllCards();
    loge("DeskCards:removeAllCards", TAG);
    setDeskCard(shareCards);
    loge("DeskCards:setDeskCard", TAG);
    setMultiDeskCard(runs);
    loge("DeskCards:setMultiDeskCard", TAG);
}

}  // namespace rarov
