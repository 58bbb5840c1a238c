/*
 * Compares what the table shows with the cached table record and reports differences. The entry
 * point is checkUI: it takes fresh references to widgets and cache, clears the last run's errors,
 * picks one check by kind and returns whether a fatal error was found. The checks read those
 * references from members and rely on the guards in checkUI, so they must not be called on their
 * own. Findings pass through reportError into error_list, which needsReload reads afterwards.
 * Corrections to the widgets are made only while UI_REPAIR is on.
 */
#include "modules/game/normalgame/components/GameUICheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/StackTrace.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/Card.h"
#include "modules/game/normalgame/components/DeskCards.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

std::string num(std::optional<std::int64_t> v) { return v ? std::to_string(*v) : "nil"; }
std::string seatText(std::optional<SeatId> s) { return s ? std::to_string(s->value) : "nil"; }
std::string boolText(bool b) { return b ? "true" : "false"; }
// A value without a card description is written as its plain number, or as nil when absent.
std::string cardText(std::optional<int> v) { return Util::getCardDescription(v).value_or(num(v)); }

}  // namespace

// Any of these codes makes checkUI return true. Other codes are recorded and logged but leave its
// result false.
const std::vector<int>& GameUICheck::FATAL_ERRORS() {
    static const std::vector<int> list = {ERRCODE_LACK_SHARECARDS, ERRCODE_LACK_MYSELF, ERRCODE_HANDCARDS_DATA,
                                          ERRCODE_LACK_USERS,      ERRCODE_LESS_USERS,  ERRCODE_USER_SEATS,
                                          ERRCODE_MYSELF_WRONG,    ERRCODE_MYSELF_SEAT};
    return list;
}

GameUICheck::GameUICheck(std::shared_ptr<UiCheckTargets> t) : targets(std::move(t)) {}

GameUICheck::~GameUICheck() = default;

// The fatal flag is settled before the upload text is built, so the text carries the state
// including this error. Only incomplete hand card data is uploaded, with a stack trace, and only
// when a runtime exists and has an upload handler.
void GameUICheck::reportError(int code, const std::string& details) {
    error_list.push_back({code, details});
    loge(details, TAG);
    const auto& fatal = FATAL_ERRORS();
    if (std::find(fatal.begin(), fatal.end(), code) != fatal.end()) fatal_error = true;
    if (code == ERRCODE_HANDCARDS_DATA) {
        Runtime* rt = Runtime::peek();
        if (rt && rt->uploadError)
            rt->uploadError("[UICheck ERROR] code=" + std::to_string(code) + ", fatal_error=" + boolText(fatal_error) +
                            ", description:" + details + "\n" + stackTrace(1));
    }
}

// Narrower than fatal_error: a run whose only error is ERRCODE_HANDCARDS_DATA returns true from
// checkUI but false here, while a missing player counts in both.
bool GameUICheck::needsReload() const {
    const auto& fatal = FATAL_ERRORS();
    return std::any_of(error_list.begin(), error_list.end(), [&](const ErrorRecord& e) {
        return e.error_code != ERRCODE_HANDCARDS_DATA &&
               std::find(fatal.begin(), fatal.end(), e.error_code) != fatal.end();
    });
}

void GameUICheck::reportMessage(const std::string& text) { logd(text, TAG); }

// Runs before each check so that nothing is compared through a reference from an earlier run.
// Without targets the widget references become empty, which the checks treat as missing
// components; the cache is fetched either way.
void GameUICheck::updateComponents() {
    total_chips = targets ? targets->potLabelValue() : std::nullopt;
    user_widgets = targets ? targets->placeSeats() : std::nullopt;
    myself_widget = targets ? targets->mySeat() : nullptr;
    desk_cards = targets ? targets->board() : nullptr;
    cache = table::desk();
}

std::string GameUICheck::getUICheckTypeDescription(int kind) {
    switch (kind) {
    case GC::CHECKUI_USERS: return "牌桌用户";
    case GC::CHECKUI_SHARE_CARDS: return "各公共牌";
    case GC::CHECKUI_HANDCARDS: return "本人手牌";
    case GC::CHECKUI_CHIPS: return "底池筹码";
    case GC::CHECKUI_OTHER_HANDCARDS: return "他人手牌";
    default: return "未知类型";
    }
}

// False covers three outcomes: no error, only errors outside the fatal list, and a check that does
// not apply now. In the last case error_list is left empty, since it is cleared before the kind is
// looked at.
bool GameUICheck::checkUI(int kind) {
    updateComponents();
    cache_users = cache ? cache->getUserList() : std::vector<std::shared_ptr<cache::DeskUserInfo>>{};
    error_list.clear();
    fatal_error = false;
    // Every kind except CHECKUI_USERS needs a hand in progress; seats are compared whenever there
    // is a cached table. Without a cache no branch is taken, so the checks may use it without
    // testing it.
    const bool inHand = cache && cache->getStatus() == GC::GAME_STATE_INGAME;
    const bool noSeats = !user_widgets || user_widgets->empty();
    if (kind == GC::CHECKUI_SHARE_CARDS && inHand) {
        if (!desk_cards) {
            reportError(ERRCODE_LACK_SHARECARDS, "公共牌无法检测, 找不到组件: 桌牌");
        } else {
            _checkShareCards();
        }
    } else if (kind == GC::CHECKUI_HANDCARDS && inHand) {
        if (!myself_widget) {
            reportError(ERRCODE_LACK_MYSELF, "用户无法检测, 找不到组件: 我本人");
        } else {
            _checkMyCards();
        }
    } else if (kind == GC::CHECKUI_OTHER_HANDCARDS && inHand) {
        if (noSeats) {
            reportError(ERRCODE_LACK_USERS, "用户无法检测, 找不到组件: 用户");
        } else {
            _checkUserHandcards();
        }
    } else if (kind == GC::CHECKUI_USERS && cache) {
        if (noSeats) {
            reportError(ERRCODE_LACK_USERS, "用户无法检测, 找不到组件: 用户");
        } else {
            _checkUsers();
        }
    } else if (kind == GC::CHECKUI_CHIPS && inHand) {
        _checkTotalChips();
    } else {
        reportMessage("不需要校验");
        return false;
    }
    // The wording follows error_list and not the return value: a wrong pot is logged as a failure
    // although checkUI returns false for it.
    reportMessage("[" + getUICheckTypeDescription(kind) + "] " + (error_list.empty() ? "验证成功" : "验证失败"));
    return fatal_error;
}

void GameUICheck::_checkShareCards() {
    const std::vector<int> shown = desk_cards->getValue();
    std::vector<int> expected = cache->getShareCards();
    // The expected list is the shared cards followed by the cards of each further run, and the
    // board must give its values in that same order. Three shared cards and one run with both
    // cards make five.
    for (const auto& run : cache->getMultiCards()) {
        if (run.card1) expected.push_back(*run.card1);
        if (run.card2) expected.push_back(*run.card2);
    }
    bool wrong = false;
    // Sizes are compared first so that one index is valid in both lists. The loop stops at the
    // first wrong card, since the repair sets the whole board again.
    if (shown.size() != expected.size()) {
        reportError(ERRCODE_SHARECARDS_NUM, "公共牌数量错误. 缓存=" + std::to_string(expected.size()) +
                                                ", 显示=" + std::to_string(shown.size()));
        wrong = true;
    } else {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] != expected[i]) {
                reportError(ERRCODE_SHARECARDS_VALUE, "公共牌显示错误. 第" + std::to_string(i + 1) + "张牌, 缓存=" +
                                                          cardText(expected[i]) + ", 显示=" + cardText(shown[i]));
                wrong = true;
                break;
            }
            reportMessage("桌牌[" + std::to_string(i + 1) + "]" + cardText(shown[i]) + "对应正确");
        }
    }
    if (wrong && UI_REPAIR) desk_cards->setValue(cache->getShareCards(), cache->getMultiCards());
}

// Two passes in opposite directions. The first looks for visible seats whose player is no longer
// cached, which is not fatal and can be repaired by hiding them. The second looks for cached
// players with no visible seat or with the wrong seat number; both are fatal and are only reported
// here.
void GameUICheck::_usersCalibrationByCache() {
    auto seatedUin = [&](std::int64_t uin) {
        return std::any_of(cache_users.begin(), cache_users.end(),
                           [&](const auto& rec) { return rec && rec->uin == uin; });
    };
    for (const auto& widget : *user_widgets) {
        if (!widget || !widget->isVisible() || seatedUin(widget->uin())) continue;
        reportError(ERRCODE_MORE_USERS, "已经离桌的用户被显示出来了. uin=" + std::to_string(widget->uin()));
        if (UI_REPAIR) widget->hide();
    }
    for (const auto& rec : cache_users) {
        // My own record is left out because _myselfCalibrationByCache compares it with my own
        // widget.
        if (!rec || table::isMe(rec->uin)) continue;
        std::shared_ptr<CheckedSeat> shown;
        for (const auto& widget : *user_widgets)
            if (widget && widget->isVisible() && rec->uin == widget->uin()) {
                shown = widget;
                break;
            }
        if (!shown) {
            reportError(ERRCODE_LESS_USERS, "已经坐下的玩家没有显示出来. uin=" + num(rec->uin));
            continue;
        }
        if (shown->seatId() != rec->seatid)
            reportError(ERRCODE_USER_SEATS, "用户的座位号对应不上. uin=" + num(rec->uin) + ", 实际座位=" +
                                                seatText(rec->seatid) + ", 显示座位:" + seatText(shown->seatId()));
    }
}

void GameUICheck::_myselfCalibrationByCache() {
    if (!myself_widget) return;
    std::shared_ptr<cache::DeskUserInfo> me;
    for (const auto& rec : cache_users)
        if (rec && table::isMe(rec->uin)) me = rec;
    const bool seated = me != nullptr;
    const bool shown = myself_widget->isVisible();
    if (seated != shown) {
        reportError(ERRCODE_MYSELF_WRONG, "我本人的显示不正确. 缓存中是否在桌子上=" + boolText(seated) +
                                              ", 实际上是否在桌子上=" + boolText(shown));
    } else if (seated && me->seatid != myself_widget->seatId()) {
        reportError(ERRCODE_MYSELF_SEAT, "我本人的seatid不正确. 缓存中=" + seatText(me->seatid) +
                                             ", 实际上=" + seatText(myself_widget->seatId()));
    }
}

// Looks for a timer left on a visible seat whose player is not the next to act.
void GameUICheck::_operatorCalibrationByCache() {
    const auto next = cache->getNextUin();
    for (const auto& widget : *user_widgets) {
        if (!widget || !widget->isVisible() || widget->uin() == next || !widget->existTimer()) continue;
        reportError(ERRCODE_CURRENT_OP, "用户不是当前的操作者，但是有timer显示. uin=" + std::to_string(widget->uin()) +
                                            ", next_uin=" + num(next));
        if (UI_REPAIR) widget->removeTimer();
    }
}

// The three steps run whatever the earlier ones found, so one run can gather errors from all of
// them.
void GameUICheck::_checkUsers() {
    _usersCalibrationByCache();
    _myselfCalibrationByCache();
    _operatorCalibrationByCache();
}

// Works along a chain in which each step relies on the one before: two cached cards, two shown
// values, two visible nodes, then place, scale and rotation. The failed flag starts true and is
// cleared only at the end of the chain, so a test added in between counts as a mismatch until it
// passes.
void GameUICheck::_checkMyCards() {
    // Only while I am in the hand: a folded hand still counts, a lost or away seat does not.
    bool inHand = false;
    for (const auto& rec : cache_users) {
        if (!rec || !table::isMe(rec->uin)) continue;
        const int s = rec->status.value_or(0);
        inHand = s >= GC::USER_STATE_INGAME && s != GC::USER_STATE_LOSE && s != GC::USER_STATE_OCCUPY_LEAVE;
    }
    if (!inHand) return;
    // The record must hold both my cards.
    auto info = cache->getPlayInfo();
    if (!info || info->cards.size() != 2) {
        reportError(ERRCODE_HANDCARDS_DATA, "用户本人的手牌的缓存数据不全");
        return;
    }
    // A deal still running stops; the drawn cards must then match the record in value, visibility and place.
    const auto& seat = myself_widget;
    if (!seat->isMySeat()) return;
    // Values and nodes are copied before the deal is stopped, so they are the cards as they stood
    // when the check began. Place, scale and rotation are read after the stop.
    const auto values = seat->handCardValues();
    const auto nodes = seat->handCards();
    seat->stopDealing();
    auto shownValue = [&](int k) -> std::optional<int> {
        auto it = values.find(k);
        return it == values.end() ? std::nullopt : std::optional<int>(it->second);
    };
    auto node = [&](int k) -> std::shared_ptr<Card> {
        auto it = nodes.find(k);
        return it == nodes.end() ? nullptr : it->second;
    };
    const int c1 = info->cards[0], c2 = info->cards[1];
    const auto s1 = shownValue(1), s2 = shownValue(2);
    bool failed = true;
    if (!s1 || !s2) {
        reportError(ERRCODE_HANDCARDS_RENDER, "用户本人的手牌不见了");
    } else if (!((*s1 == c1 && *s2 == c2) || (*s1 == c2 && *s2 == c1))) {
        reportError(ERRCODE_HANDCARDS_VALUES, "用户本人的手牌和缓存不一致. 缓存=" + std::to_string(c1) + "," +
                                                  std::to_string(c2) + "; 显示=" + std::to_string(*s1) + "," +
                                                  std::to_string(*s2));
    } else if (!node(1) || !node(2)) {
        // From here on a mismatch is logged without an entry in error_list, but it still leaves
        // failed set and so leads to the repair.
        loge("not card_widget", TAG);
    } else if (!node(1)->isVisible() || !node(2)->isVisible()) {
        loge("not isVisible", TAG);
    } else {
        const bool dragged = seat->isDragged();
        const auto places = seat->cardsPos();
        const float scale = seat->cardsScale();
        const float rotation = seat->cardsRotation();
        // Cards that are pushed up or dragged are away from their resting place, so their position
        // is not compared. Scale is skipped only for pushed-up cards and rotation only for dragged
        // ones.
        bool posOk = seat->isPushedUp() || dragged;
        if (!posOk) {
            // Card nodes are keyed from 1 and places indexed from 0. Fewer than two places fails
            // here, before the loop could index past the end.
            posOk = places.size() >= 2;
            for (int k = 1; posOk && k <= 2; ++k) {
                const eng::Vec2 p = node(k)->getPosition();
                const eng::Vec2 want = places[static_cast<std::size_t>(k - 1)];
                // Each axis must be less than 3 away: for a wanted x of 100, 102 passes and 103
                // fails.
                posOk = std::fabs(p.x - want.x) < 3 && std::fabs(p.y - want.y) < 3;
            }
        }
        bool scaleOk = true;
        if (!seat->isPushedUp())
            for (int k = 1; k <= 2; ++k) scaleOk = scaleOk && std::fabs(node(k)->getScale() - scale) < 0.01f;
        bool rotationOk = dragged;
        if (!dragged) {
            rotationOk = true;
            for (int k = 1; k <= 2; ++k)
                rotationOk = rotationOk && std::fabs(node(k)->getRotation() - rotation) < 0.01f;
        }
        if (!posOk) {
            loge("not compare_cards_pos", TAG);
        } else if (!scaleOk) {
            loge("not compare_cards_scale", TAG);
        } else if (!rotationOk) {
            loge("not compare_cards_rotation", TAG);
        } else {
            failed = false;
        }
    }
    // A mismatch redraws my cards when repair is on.
    if (failed && UI_REPAIR) seat->repairCards();
}

// Adds no error of its own. Each other player whose status is exactly USER_STATE_INGAME gets
// repairCards on the first visible seat with their uin, while my own check also accepts higher
// states. With repair off nothing is changed.
void GameUICheck::_checkUserHandcards() {
    for (const auto& rec : cache_users) {
        if (!rec || table::isMe(rec->uin) || rec->status.value_or(0) != GC::USER_STATE_INGAME) continue;
        for (const auto& widget : *user_widgets) {
            if (widget && widget->isVisible() && rec->uin == widget->uin()) {
                if (UI_REPAIR) widget->repairCards();
                break;
            }
        }
    }
}

void GameUICheck::_checkTotalChips() {
    // A missing label value ends the check with an error that is not fatal. Past this point
    // targets must be set, because total_chips can only have come from it, and the repair below
    // depends on that.
    if (!total_chips) {
        reportError(ERRCODE_LACK_CHIPTXT, "底池无法检测, 找不到组件: 底池筹码label");
        return;
    }
    const std::int64_t shown = *total_chips;
    // The label holds the pot within what it can show.
    const std::int64_t total = chips::amount(cache->getTotalChips(), "the pot");
    if (shown == total) return;
    reportError(ERRCODE_TOTALCHIPS_VALUE,
                "底池数label显示不正确. 显示底池=" + std::to_string(shown) + ", 实际底池=" + std::to_string(total));
    // The limited amount is written, the same one the comparison uses, and not the raw cached pot.
    if (UI_REPAIR) targets->setPotLabelValue(total);
}

}  // namespace rarov
