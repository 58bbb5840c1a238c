// Built with -ffp-contract=off (src/CMakeLists.txt): no fused multiply-add may merge the steps.
#include "modules/game/normalgame/riskcontrol/components/RiskPremium.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"

namespace rarov {

namespace RC = RiskConstant;

namespace {

// A whole chip amount of the server's: negative, endless or not a number counts as 0.
double chips(double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0; }

// A step times a chip range can pass 64 bits, so these products and quotients are worked out in
// 128-bit integers.
__extension__ typedef __int128 Wide;

}  // namespace

RiskPremium::RiskPremium(Offer offer, OddsFn oddsOf, BoardFn boardCards)
    : _offer(std::move(offer)), _odds(std::move(oddsOf)), _board(std::move(boardCards)) {
    // Amounts are made whole and non-negative once here, and the later integer conversions rely on
    // it. The lowest premium is 0 unless buying is compulsory, and an absent server maximum stays
    // absent, meaning no cap.
    _offer.pot = chips(_offer.pot);
    _offer.stake = chips(_offer.stake);
    _offer.carryMin = _offer.mustBuy ? chips(_offer.carryMin) : 0;
    if (_offer.serverMax) _offer.serverMax = chips(*_offer.serverMax);
    _offer.totalOuts = std::max(0, _offer.totalOuts);
    _outsNum = _offer.totalOuts;
    _totalOdds = odds(_offer.totalOuts);
    _oddsNum = _totalOdds;
    _carryMin = _offer.carryMin;
    _coinBaoBen = _offer.baoben ? chips(*_offer.baoben) : 0;
    _coinDengLi = _offer.dengli ? chips(*_offer.dengli) : 0;
}

// 0 means "no odds": it covers a missing function, no outs, and a negative or unusable result.
// Callers test for it before dividing.
double RiskPremium::odds(int outs) const {
    if (!_odds || outs <= 0) return 0;
    const double o = _odds(outs);
    return std::isfinite(o) && o > 0 ? o : 0;
}

void RiskPremium::intSlider() {
    const double pot = _offer.pot;
    if (_totalOdds == 0) {
        // Without odds nothing can be insured beyond what the server allows.
        _carryMax = _offer.serverMax.value_or(0);
    } else {
        // The highest premium is the one whose payout still fits the pot: a pot of 1000 at odds of
        // 8 gives 125.
        _carryMax = std::floor(pot / _totalOdds);
        if (_offer.serverMax) _carryMax = std::min(*_offer.serverMax, _carryMax);
    }
    const int cards = board();
    if (cards == RC::TURNCARDNUM) {
        _carryMax = std::min(_carryMax, std::floor(pot / 3));
    } else if (cards == RC::RIVERCARDNUM) {
        // Leaves room for the payout of the compulsory part: pot 1000, lowest 20 and total odds 8
        // give 1000 - 160 = 840.
        _carryMax = std::min(_carryMax, pot - std::floor(_carryMin * _totalOdds));
    }
    // Kept for range(), which falls back on it when the selected outs have no odds, so it must be
    // set before selectToPercent runs.
    _maxValue = _carryMax;
    _carryOff = _carryMax - _carryMin;
    _chipSelected = _carryMin;
    selectToPercent(0);
}

void RiskPremium::range() {
    const double pot = _offer.pot;
    _carryMax = _oddsNum == 0 ? _maxValue : std::floor(pot / _oddsNum);
    if (_offer.serverMax) _carryMax = std::min(_carryMax, *_offer.serverMax);
    const int cards = board();
    const int left = _offer.totalOuts - _outsNum;
    // These are the odds of the outs left unselected. A premium x then also needs about x / o to
    // cover them, and o / (o + 1) keeps the sum within the limit. With pot 900 and o = 8, a third
    // is 300 and the cap is 266: 266 plus 34 makes 300.
    const double o = odds(left);
    if (cards == RC::TURNCARDNUM) {
        _carryMax = std::min(_carryMax, std::floor(pot / 3));
        if (o > 0) _carryMax = std::min(_carryMax, std::floor(pot / 3 * o / (o + 1)));
    } else if (cards == RC::RIVERCARDNUM) {
        _carryMax = std::min(_carryMax, pot - std::floor(_carryMin * _totalOdds));
        if (!_offer.mustBuy && o > 0) _carryMax = std::min(_carryMax, std::floor(pot * o / (o + 1)));
    }
    _carryOff = _carryMax - _carryMin;
}

double RiskPremium::snappedChips(std::int64_t step) const {
    if (_carryOff <= 0) return _carryMin;
    // Integer division splits the product into whole chips and a remainder for rounding. On a
    // range of 125, a quarter of the rate is 31.25 and gives 31, while three quarters is 93.75 and
    // gives 94.
    const Wide product = static_cast<Wide>(step) * static_cast<Wide>(_carryOff);
    const Wide rate = RC::CONSTANT_RATE;
    double whole = _carryMin + static_cast<double>(product / rate);
    // The hundredths of the fractional part: .51 and above round up, .50 and below down.
    if (product % rate / (rate / 100) > 50) whole += 1;
    return whole;
}

double RiskPremium::chipsOf(std::int64_t step) const {
    // A range with its highest at or below its lowest gives the lowest.
    if (_carryOff <= 0) return _carryMin;
    // Ranges up to CARRY_MAX round to the nearest chip; larger ones just drop the fraction.
    if (_carryMax <= RC::CARRY_MAX) return snappedChips(step);
    const Wide product = static_cast<Wide>(step) * static_cast<Wide>(_carryOff);
    return _carryMin + static_cast<double>(product / static_cast<Wide>(RC::CONSTANT_RATE));
}

std::int64_t RiskPremium::stepOfChips(double amount, bool up) const {
    if (_carryOff <= 0) return 0;
    const double above = amount - _carryMin;
    if (above <= 0) return 0;
    const Wide scaled = static_cast<Wide>(above) * RC::CONSTANT_RATE;
    const Wide off = static_cast<Wide>(_carryOff);
    // Rounding up keeps a later conversion from losing a chip. For a range of 3, an amount of 1
    // and, say, a rate of 1000, down gives 333, which is worth 0.999, and up gives 334, worth
    // 1.002.
    const Wide step = up ? (scaled + off - 1) / off : scaled / off;
    return static_cast<std::int64_t>(std::min<Wide>(step, RC::CONSTANT_RATE));
}

std::int64_t RiskPremium::stepOf(double p) const {
    // Written as !(p > 0) so that a not-a-number position also gives step 0.
    if (!(p > 0) || _carryOff <= 0) return 0;
    if (p >= 1) return RC::CONSTANT_RATE;
    return static_cast<std::int64_t>(std::floor(p * kRate));
}

// Takes a slider position to its nearest whole chip and back, giving the place where that chip
// sits. An empty range reports the far end, 1.
double RiskPremium::caculatePercent(double f) const {
    if (_carryOff <= 0) return 1;
    return static_cast<double>(stepOfChips(snappedChips(stepOf(f)), false)) / kRate;
}

void RiskPremium::handlerChosedEvent() {
    // Must come first, as the chips are worked out from the range; the payout and the automatic
    // cover then follow from the chips.
    range();
    _chipSelected = chipsOf(_step);
    _payout = _oddsNum == 0 ? 0 : std::ceil(_chipSelected * _oddsNum);
    autoBuyHandler();
    // Without odds the two preset amounts and their flags keep their former values.
    if (_oddsNum == 0) return;
    // The premium at which the payout matches what is left of the pot: pot 1000 at odds 8 gives
    // 112, which pays 896 against a remaining 888.
    _coinDengLi = std::ceil(_offer.pot / (_oddsNum + 1));
    if (_offer.mustBuy) {
        // The payout has to return the stake and the compulsory payout as well: stake 200, lowest
        // 20, total odds 8 and current odds 8 give 360 / 8 = 45, against 25 without compulsion.
        _coinBaoBen = std::ceil((_offer.stake + std::floor(_carryMin * _totalOdds)) / _oddsNum);
    } else {
        _coinBaoBen = std::ceil(_offer.stake / _oddsNum);
    }
    _baoBenUsable = _coinBaoBen <= _carryMax;
    _dengLiShown = _oddsNum >= 1;
    _dengLiUsable = _dengLiShown && _coinDengLi <= _carryMax;
}

double RiskPremium::selectToPercent(double p) {
    _step = stepOf(p);
    // Taken from the range as it was before handlerChosedEvent works it out anew, so the returned
    // value can differ from _chipSelected. The lowest is applied last and wins if the range is
    // inverted.
    const double provisional = std::max(std::min(chipsOf(_step), _carryMax), _carryMin);
    handlerChosedEvent();
    return provisional;
}

void RiskPremium::release() {
    // Moves the step onto the whole chip it was rounded to, so that the slider rests where the
    // amount says.
    if (_carryMax <= RC::CARRY_MAX && _carryOff > 0) _step = stepOfChips(snappedChips(_step), false);
    selectToPercent(fraction());
}

bool RiskPremium::tapTrack(double p) {
    if (_carryOff <= 0 || _outsNum <= 0) return false;
    _step = stepOfChips(snappedChips(stepOf(p)), false);
    selectToPercent(fraction());
    return true;
}

void RiskPremium::handlerBaoBenDenLi(double amount) {
    amount = chips(amount);
    // The step is rounded up for the slider, but the chips come from the amount itself, so a
    // preset is not changed by the conversion.
    _step = stepOfChips(amount, true);
    _chipSelected = std::max(std::min(amount, _carryMax), _carryMin);
    _payout = _oddsNum == 0 ? 0 : std::ceil(_chipSelected * _oddsNum);
    autoBuyHandler();
}

// The step is kept, so the same share of the slider is applied to the new range and the chips
// change with it.
void RiskPremium::changeSelection(int outs) {
    _outsNum = std::clamp(outs, 0, _offer.totalOuts);
    _oddsNum = odds(_outsNum);
    handlerChosedEvent();
}

void RiskPremium::autoBuyHandler() {
    const double o = uncoveredOdds();
    // The cover for the unselected outs is rounded up: 100 chips at uncovered odds of 8 cost 13.
    // It is dropped when buying is compulsory or nothing is left uncovered.
    _autoBuy = o == 0 ? 0 : std::ceil(_chipSelected / o);
    if (_offer.mustBuy || uncoveredOuts() <= 0) _autoBuy = 0;
}

std::string RiskPremium::chansformRate() const {
    char buf[64];
    // Whole odds are written without a decimal, others with one: 8 gives "8" and 8.5 gives "8.5".
    if (_oddsNum != std::floor(_oddsNum)) {
        std::snprintf(buf, sizeof buf, "%0.1f", _oddsNum);
    } else {
        std::snprintf(buf, sizeof buf, "%.0f", _oddsNum);
    }
    return buf;
}

RiskPremium::Purchase RiskPremium::handlerClickBuyInsurance(bool buy, bool timeOut) const {
    Purchase p;
    p.bought = buy ? RC::BUY : RC::NOTBUY;
    // When time runs out the slider is ignored: the lowest premium is taken at the odds of all
    // outs.
    if (timeOut) {
        p.order_gold = static_cast<std::int64_t>(_carryMin);
        p.claim_gold = static_cast<std::int64_t>(std::ceil(_carryMin * _totalOdds));
    } else {
        p.order_gold = static_cast<std::int64_t>(_chipSelected);
        p.claim_gold = static_cast<std::int64_t>(std::ceil(static_cast<double>(p.order_gold) * _oddsNum));
    }
    p.system_back = static_cast<std::int64_t>(_autoBuy);
    // Declining can always be sent; buying needs a selected out and a premium above 0, so a
    // timed-out purchase with a lowest of 0 is not sendable.
    p.sendable = !buy || (_outsNum > 0 && p.order_gold > 0);
    return p;
}

void RiskPremium::showInsuranceAction(std::int64_t orderGold, int outs) {
    // The relayed value is used as a slider step, not as chips, and is clamped to the rate. The
    // outs and odds must be set before range(), which reads both.
    _step = std::clamp<std::int64_t>(orderGold, 0, RC::CONSTANT_RATE);
    _outsNum = std::clamp(outs, 0, _offer.totalOuts);
    _oddsNum = odds(_outsNum);
    range();
    _chipSelected = chipsOf(_step);
    autoBuyHandler();
    _payout = _oddsNum == 0 ? 0 : std::ceil(_chipSelected * _oddsNum);
}

}  // namespace rarov
