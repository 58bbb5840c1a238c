// The rules the dealer applies beside its table's: the deck of each hand, the value of a player's
// cards with the board, and the return codes of the table's refusals.
#include <algorithm>

#include "Bots.h"
#include "Dealer.h"
#include "DealerInternal.h"

namespace rarov::testserver {

namespace dealer {

int codeOf(PokerTable::Refusal r) {
    switch (r) {
    case PokerTable::Refusal::NoHand: return Dealer::NO_HAND;
    case PokerTable::Refusal::NotYourTurn: return Dealer::NOT_YOUR_TURN;
    case PokerTable::Refusal::BelowCall: return Dealer::BELOW_CALL;
    case PokerTable::Refusal::BelowMinimum: return Dealer::BELOW_MINIMUM;
    case PokerTable::Refusal::AboveStack: return Dealer::ABOVE_STACK;
    case PokerTable::Refusal::RaiseClosed: return Dealer::RAISE_CLOSED;
    case PokerTable::Refusal::AbovePotLimit: return Dealer::ABOVE_POT_LIMIT;
    }
    return Dealer::NO_HAND;
}

std::vector<int> deckFor(std::uint64_t seed, int hand) {
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(hand) * 0xBF58476D1CE4E5B9ULL + 1);
    std::vector<int> deck;
    for (int c = card::kFirst; c <= card::kLast; ++c) deck.push_back(c);
    for (std::size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[below(rng, i + 1)]);
    return deck;
}

}  // namespace dealer

// The best hand of a player's cards with the board as far as it is dealt, by the variant's rule.
HandValue Dealer::handValue(const std::vector<int>& hole, const std::vector<int>& board) const {
    return bestHand(_o.kind.variant, hole, board);
}

}  // namespace rarov::testserver
