// The test server's own record of the table, kept from the messages it sends, and the state
// fingerprint it stamps on pushes: the MD5 hex digest of a check text, "#", and the text itself.
// The check text covers the seated players (uin, status, chips, in seat order), the board and the
// total chips, depending on the push.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rarov::testserver {

class TableRecord {
public:
    struct Player {
        std::int64_t seatid = 0;
        std::int64_t status = 0;
        std::int64_t chips = 0;
    };

    // One seated player as the check text covers it.
    struct Entry {
        std::int64_t uin = 0;
        std::int64_t seatid = 0;
        std::int64_t status = 0;
        std::int64_t chips = 0;
    };

    // The check text of `cmd` for these players (any order; the text lists them by seat), board and
    // total: what a push of that command covers, the rest left empty.
    static std::string checkTextOf(int cmd, std::vector<Entry> players, const std::vector<std::int64_t>& board,
                                   std::optional<std::int64_t> total);
    // The fingerprint of a check text: its MD5 hex digest, "#", the text.
    static std::string fingerprintOf(const std::string& text);

    // Takes what a message about to be sent says of the table: `users` replaces the seated list,
    // `op_user` updates that player, `share_cards` the board and `total_chips` the total.
    void apply(const nlohmann::json& message);
    // What `cmd` covers, built from the record, leaving out one uin.
    std::string checkText(int cmd, std::optional<std::int64_t> leaveOut = std::nullopt) const;
    // Applies the message, then gives its fingerprint. An exit push leaves out the player who
    // left (its `op_user`), who is then dropped from the record.
    std::string stamp(int cmd, const nlohmann::json& message);

    static std::string md5Hex(const std::string& text);

    const std::map<std::int64_t, Player>& players() const { return _players; }
    const std::vector<std::int64_t>& board() const { return _board; }
    std::optional<std::int64_t> total() const { return _total; }

private:
    std::map<std::int64_t, Player> _players;  // by uin
    std::vector<std::int64_t> _board;
    std::optional<std::int64_t> _total;
};

}  // namespace rarov::testserver
