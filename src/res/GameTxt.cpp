/*
 * Loads one JSON object of texts for a language and answers lookups in it by key. A file load
 * checks the language code, reads and parses the file, and only then replaces `_table` and
 * `_language` together. The typed getters go through find() and check the entry's JSON type, so a
 * missing key and an entry of the wrong type both come back as nullopt.
 */
#include "res/GameTxt.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace rarov {

namespace {

// The language code comes from the host and becomes a folder name: letters, digits, "-" and "_"
// only, so it can never leave the resource folders.
bool isLanguageCode(std::string_view lang) {
    return !lang.empty() && lang.size() <= 16 && std::all_of(lang.begin(), lang.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::optional<nlohmann::json> parseTable(std::string_view text) {
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // check below rejects syntax errors as well as a top-level list or number.
    nlohmann::json table = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!table.is_object()) return std::nullopt;
    return table;
}

std::optional<nlohmann::json> readTable(std::string_view lang, const eng::FileUtils& files) {
    if (!isLanguageCode(lang)) return std::nullopt;
    auto text = files.getStringFromFile(std::string(lang) + "/" + GameTxt::kFileName);
    if (!text) return std::nullopt;
    return parseTable(*text);
}

}  // namespace

bool GameTxt::load(std::string_view lang) { return load(lang, *eng::Director::getInstance()->getFileUtils()); }

bool GameTxt::load(std::string_view lang, const eng::FileUtils& files) {
    if (auto table = readTable(lang, files)) {
        _table = std::move(*table);
        _language = lang;
        return true;
    }
    // When English itself was asked for and failed, a second read of the same file is skipped.
    if (lang != kFallbackLanguage) {
        if (auto table = readTable(kFallbackLanguage, files)) {
            _table = std::move(*table);
            _language = kFallbackLanguage;
            return false;
        }
    }
    // With neither table readable, the earlier texts are dropped too, so every key reads as
    // absent.
    _table = nlohmann::json::object();
    _language.clear();
    return false;
}

bool GameTxt::loadFromString(std::string_view json, std::string_view lang) {
    auto table = parseTable(json);
    if (!table) return false;
    _table = std::move(*table);
    _language = lang;
    return true;
}

// The pointer leads into `_table`, so it must not be kept across a load that replaces the table.
const nlohmann::json* GameTxt::find(std::string_view key) const {
    auto it = _table.find(std::string(key));
    return it == _table.end() ? nullptr : &*it;
}

std::optional<std::string> GameTxt::get(std::string_view key) const {
    const nlohmann::json* entry = find(key);
    if (!entry || !entry->is_string()) return std::nullopt;
    return entry->get<std::string>();
}

std::optional<std::string> GameTxt::format(std::string_view key, std::initializer_list<FormatArg> args) const {
    auto pattern = get(key);
    if (!pattern) return std::nullopt;
    return formatText(*pattern, args);
}

std::optional<std::vector<std::string>> GameTxt::getList(std::string_view key) const {
    const nlohmann::json* entry = find(key);
    if (!entry || !entry->is_array()) return std::nullopt;
    std::vector<std::string> items;
    items.reserve(entry->size());
    // A list is read whole or not at all: a stray non-text item means the table is broken.
    for (const auto& item : *entry) {
        if (!item.is_string()) return std::nullopt;
        items.push_back(item.get<std::string>());
    }
    return items;
}

std::optional<std::string> GameTxt::getListItem(std::string_view key, std::size_t index) const {
    const nlohmann::json* entry = find(key);
    // Only the item asked for is type-checked: for ["a", 5], index 0 gives "a", index 1 and index
    // 2 give nullopt, while getList() refuses the whole list.
    if (!entry || !entry->is_array() || index >= entry->size()) return std::nullopt;
    const nlohmann::json& item = (*entry)[index];
    if (!item.is_string()) return std::nullopt;
    return item.get<std::string>();
}

std::optional<std::string> GameTxt::getField(std::string_view key, std::string_view field) const {
    const nlohmann::json* entry = find(key);
    if (!entry || !entry->is_object()) return std::nullopt;
    auto it = entry->find(std::string(field));
    if (it == entry->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Adds the key if it is new and overwrites an entry of any type; the next load that replaces the
// table discards the change.
void GameTxt::set(const std::string& key, std::string text) { _table[key] = std::move(text); }

std::vector<std::string> GameTxt::keys() const {
    std::vector<std::string> out;
    out.reserve(_table.size());
    for (auto it = _table.begin(); it != _table.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace rarov
