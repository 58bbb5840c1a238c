// The constants of the all-in decision, shared by the insurance controller, its layer host and
// every insurance layer.
#pragma once

#include "eng/Math.h"

namespace rarov::RiskConstant {

// Countdown seconds when neither the running countdown nor the offer gives a time.
inline constexpr int DEFAULTTIME = 25;
// Board cards shown when the decision is taken before the turn, before the river.
inline constexpr int TURNCARDNUM = 3;
inline constexpr int RIVERCARDNUM = 4;
// The premium slider's fraction moves in steps of 1 / CONSTANT_RATE and is relayed as that step.
inline constexpr long long CONSTANT_RATE = 100000000;
// The highest premium at or below which the slider snaps to whole chips.
inline constexpr double CARRY_MAX = 10;
// The offer's `buy_all_outs` when the leader must insure all outs.
inline constexpr int MUSTBUY = 1;
// The outs hold no tying outs, some, or nothing else.
inline constexpr int NOTOUTS = 0;
inline constexpr int HAVEOUTS = 1;
inline constexpr int ALLOUTS = 2;
// Bought or not; in the multi-run panel also confirm or deal now.
inline constexpr int BUY = 1;
inline constexpr int NOTBUY = 0;
// Runs of the board.
inline constexpr int TWOCARD = 2;
inline constexpr int THREECARD = 3;
// Decision kinds: the offer's `risk_type` and a choice's `type`; an offer of DIRECTOR asks the
// leader to choose.
inline constexpr int INSURANCE = 3;
inline constexpr int MULTIPLE = 2;
inline constexpr int POOL = 1;
inline constexpr int DIRECTOR = 0;
// Kinds of the notice layer.
inline constexpr int MAIN = 1;
inline constexpr int NOTIME = 2;
inline constexpr int PEIFU = 3;
inline constexpr int POROCOL = 4;
inline constexpr int MULTICARD_TIP = 5;
inline constexpr int MULTICARD_BILL = 6;
// Why no insurance is needed on a street.
inline constexpr int NO_OUTS = 1;
inline constexpr int MORE_PEO = 2;
// Kinds of a proposal.
inline constexpr int PRO_POOL = 1;
inline constexpr int MUL_CARD = 2;

// Tints: WHITE enabled, DEEPGRAY and LIGHTGARY disabled, GRAY not yet confirmable.
inline constexpr eng::Color3B DEEPGRAY{75, 75, 75};
inline constexpr eng::Color3B GRAY{125, 125, 125};
inline constexpr eng::Color3B GREEN{22, 245, 35};
inline constexpr eng::Color3B YELLOW{244, 191, 74};
inline constexpr eng::Color3B BLUE{42, 239, 255};
inline constexpr eng::Color3B WHITE{255, 255, 255};
inline constexpr eng::Color3B LIGHTGARY{150, 150, 150};

// The layers, by the names they are opened and closed with.
inline constexpr const char* RiskBuyInsurance = "RiskBuyInsurance";
inline constexpr const char* RiskMultipleCard = "RiskMultipleCard";
inline constexpr const char* RiskMultipleSure = "RiskMultipleSure";
inline constexpr const char* RiskTips = "RiskTips";
inline constexpr const char* RiskMain = "RiskMain";

}  // namespace rarov::RiskConstant
