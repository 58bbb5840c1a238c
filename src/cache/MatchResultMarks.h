// Whether the final result dialog of a match has been shown, kept in memory for the life of the
// module so that leaving and re-entering a table does not show it twice. A sit-and-go is known
// by its desk id and a tournament by its event id; the two numberings are independent and may
// overlap, so the kind of match is part of the key.
#pragma once

#include <compare>
#include <cstdint>
#include <set>

namespace rarov {

class MatchResultMarks {
public:
    static constexpr const char* TAG = "MatchResultMarks";

    enum class MatchKind { SitAndGo, Tournament };
    struct MatchKey {
        MatchKind kind;
        std::int64_t id;
        auto operator<=>(const MatchKey&) const = default;
    };
    static MatchKey sngKey(std::int64_t deskId) { return {MatchKind::SitAndGo, deskId}; }
    static MatchKey mttKey(std::int64_t eventId) { return {MatchKind::Tournament, eventId}; }

    // False until set.
    bool getMatchResultAlreadyShow(const MatchKey& key) const { return result_already_show.count(key) > 0; }
    void setMatchResultAlreadyShow(const MatchKey& key, bool flag) {
        if (flag) {
            result_already_show.insert(key);
        } else {
            result_already_show.erase(key);
        }
    }

private:
    std::set<MatchKey> result_already_show;
};

}  // namespace rarov
