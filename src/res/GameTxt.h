// The texts of the player's language, by key. Each language has one data file,
// "<language>/GameTxt.json" under the resource search paths (so an updated copy in the update
// folder wins), holding one JSON object: a key maps to a text, to a list of texts, or to a small
// record of texts and lists (see docs/texts.md). A language without a readable table gets the
// English one. A key the table lacks reads as absent: callers fall back to something of their
// own and never show the key itself.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/TextFormat.h"

namespace eng {
class FileUtils;
}

namespace rarov {

class GameTxt {
public:
    static constexpr const char* TAG = "GameTxt";
    static constexpr const char* kFallbackLanguage = "en";
    static constexpr const char* kFileName = "GameTxt.json";

    // An empty table: every key is absent until load().
    GameTxt() = default;

    // Replaces the table by the one of `lang`, or by the English one when `lang` has none. True
    // only when the table of `lang` itself was loaded; on false, getLanguage() tells what was.
    bool load(std::string_view lang);
    bool load(std::string_view lang, const eng::FileUtils& files);
    // The same from JSON text; false (table unchanged) when it is not a JSON object.
    bool loadFromString(std::string_view json, std::string_view lang);

    // The language of the table in use; empty while no table is loaded.
    const std::string& getLanguage() const { return _language; }

    // A text entry; absent for a missing key or an entry that is not a text.
    std::optional<std::string> get(std::string_view key) const;
    // A text entry with its "%s"/"%d" markers filled (see formatText).
    std::optional<std::string> format(std::string_view key, std::initializer_list<FormatArg> args) const;
    // A list entry, and one item of it counted from 0.
    std::optional<std::vector<std::string>> getList(std::string_view key) const;
    std::optional<std::string> getListItem(std::string_view key, std::size_t index) const;
    // A text member of a record entry, e.g. an app name by contact kind ("1", "2", ...).
    std::optional<std::string> getField(std::string_view key, std::string_view field) const;
    // The entry as stored, for records that hold lists; null when absent.
    const nlohmann::json* find(std::string_view key) const;

    // The one entry that views rewrite: the too-many-chips toast `gameCheckChipToSetTxt`, which
    // the ordinary table sets and the sit-and-go table empties.
    void set(const std::string& key, std::string text);

    std::vector<std::string> keys() const;

private:
    nlohmann::json _table = nlohmann::json::object();
    std::string _language;
};

}  // namespace rarov
