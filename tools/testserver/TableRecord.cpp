/*
 * Folds outgoing messages into one running picture of the table and renders that picture as a
 * check text. Messages must pass through apply or stamp in the order they are sent, because a push
 * may name just the changed player while the text lists the whole table. stamp runs the sequence:
 * merge the message, build the text from the merged state, drop a leaver, hash. Which sections get
 * filled depends on the command number alone.
 */
#include "TableRecord.h"

#include <algorithm>

#include "framework/Md5.h"

namespace rarov::testserver {

namespace {

constexpr int kExitPush = 8060;

// Nothing still yields the two bars, so the text of a command not listed in coversOf is "||".
enum class Covers { Nothing, UsersTotal, UsersBoardTotal };

Covers coversOf(int cmd) {
    switch (cmd) {
    case 8057:  // enter
    case 8095:  // hand start
    case 8007:  // sit down
    case 8005:  // stand up
    case kExitPush: return Covers::UsersTotal;
    case 8097:  // board
    case 8067:  // bet
    case 8069:  // fold
        return Covers::UsersBoardTotal;
    default: return Covers::Nothing;
    }
}

// Scenario files may write 64-bit numbers as text.
std::optional<std::int64_t> number(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    // A fractional number is cut toward zero: 12.7 becomes 12.
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// An absent key, a non-object and an unreadable value all come back as none, which lets apply keep
// the value it already has.
std::optional<std::int64_t> member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key)) return std::nullopt;
    return number(obj[key]);
}

}  // namespace

void TableRecord::apply(const nlohmann::json& m) {
    if (!m.is_object()) return;
    if (m.contains("users") && m["users"].is_array()) {
        // Built aside so that players missing from `users` disappear, while a listed player keeps
        // the old value of any field the entry omits.
        std::map<std::int64_t, Player> seated;
        for (const auto& u : m["users"]) {
            auto uin = member(u, "uin");
            if (!uin) continue;
            Player p = _players.count(*uin) ? _players[*uin] : Player{};
            if (auto v = member(u, "seatid")) p.seatid = *v;
            if (auto v = member(u, "status")) p.status = *v;
            if (auto v = member(u, "chips")) p.chips = *v;
            seated[*uin] = p;
        }
        _players = std::move(seated);
    }
    if (m.contains("op_user") && m["op_user"].is_object()) {
        const auto& u = m["op_user"];
        // An unknown uin is ignored here: `op_user` never seats anybody, and its seat number is
        // not read.
        if (auto uin = member(u, "uin"); uin && _players.count(*uin)) {
            Player& p = _players[*uin];
            if (auto v = member(u, "status")) p.status = *v;
            if (auto v = member(u, "chips")) p.chips = *v;
        }
    }
    if (m.contains("share_cards") && m["share_cards"].is_array()) {
        // An empty array therefore clears the board, while a message without `share_cards` leaves
        // it alone.
        _board.clear();
        for (const auto& c : m["share_cards"])
            if (auto v = number(c)) _board.push_back(*v);
    }
    if (auto v = member(m, "total_chips")) _total = *v;
}

std::string TableRecord::checkTextOf(int cmd, std::vector<Entry> players, const std::vector<std::int64_t>& board,
                                     std::optional<std::int64_t> total) {
    const Covers covers = coversOf(cmd);
    std::string usersPart, boardPart, totalPart;
    if (covers != Covers::Nothing) {
        std::stable_sort(players.begin(), players.end(),
                         [](const Entry& a, const Entry& b) { return a.seatid < b.seatid; });
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (i) usersPart += ",";
            usersPart += std::to_string(players[i].uin) + "&" + std::to_string(players[i].status) + "&" +
                         std::to_string(players[i].chips);
        }
        // An unknown total leaves the section empty; a total of zero is written as "0".
        if (total) totalPart = std::to_string(*total);
    }
    if (covers == Covers::UsersBoardTotal) {
        for (std::size_t i = 0; i < board.size(); ++i) {
            if (i) boardPart += "&";
            boardPart += std::to_string(board[i]);
        }
    }
    // Uin 7 (status 2, chips 500) in seat 1 and uin 9 (status 1, chips 300) in seat 3, board 12
    // and 25, total 800 give "7&2&500,9&1&300|12&25|800" for a bet and "7&2&500,9&1&300||800" for
    // a sit-down.
    return usersPart + "|" + boardPart + "|" + totalPart;
}

std::string TableRecord::fingerprintOf(const std::string& text) { return md5Hex(text) + "#" + text; }

std::string TableRecord::checkText(int cmd, std::optional<std::int64_t> leaveOut) const {
    std::vector<Entry> list;
    // An empty leaveOut compares unequal to every uin, so then nobody is skipped.
    for (const auto& [uin, p] : _players)
        if (uin != leaveOut) list.push_back({uin, p.seatid, p.status, p.chips});
    return checkTextOf(cmd, std::move(list), _board, _total);
}

std::string TableRecord::stamp(int cmd, const nlohmann::json& message) {
    apply(message);
    std::optional<std::int64_t> leaver;
    if (cmd == kExitPush && message.is_object() && message.contains("op_user"))
        leaver = member(message["op_user"], "uin");
    const std::string text = checkText(cmd, leaver);
    // Erased even if the message's own `users` has just listed the leaver again, so later texts do
    // not count him.
    if (leaver) _players.erase(*leaver);
    return fingerprintOf(text);
}

std::string TableRecord::md5Hex(const std::string& text) { return rarov::md5Hex(text); }

}  // namespace rarov::testserver
