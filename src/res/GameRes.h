// Resource paths by key: layout files, pictures, animations, fonts and, under `all_music`, sounds.
// Callers name a key; nothing else in the module spells a path. Paths are relative to the
// resource search paths (update folder, language folder, English folder, packaged copies), so a
// picture with words on it lives once per language under the same path.
//
// Pictures that follow the table style have variants named key + "_" + style +
// "_need_changestyle"; a variant is used only when its file is really there.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/TextFormat.h"
#include "res/StringMap.h"
#include "res/Styles.h"

namespace eng {
class FileUtils;
}

namespace rarov {

class GameRes {
public:
    static constexpr const char* TAG = "GameRes";
    // The table style that never takes a variant.
    static constexpr int kDefaultTableStyle = GAME_TABLE_STYLE::DEFAULT;

    GameRes();

    // The path under key; absent for a key the table lacks (and for `all_music`, which is a map).
    std::optional<std::string> get(std::string_view key) const;
    // The sound file of a key of `all_music`.
    std::optional<std::string> getMusic(std::string_view key) const;
    // A path pattern filled in: "%d" and "%0Nd" (zero-padded to N digits) take whole numbers,
    // "%s" takes text, as in `loadingPng` or `interactPhizSmall`.
    std::optional<std::string> getPattern(std::string_view key, std::initializer_list<FormatArg> args) const;
    std::optional<std::string> getPattern(std::string_view key, std::span<const FormatArg> args) const;

    // The picture of key in table style `style`: the plain entry for the default style;
    // otherwise the "_need_changestyle" variant when it is listed and its file exists (looked up
    // through `files`, or the director's file utilities), else the plain entry. Absent when the
    // table lacks the plain key.
    std::optional<std::string> getStyled(std::string_view key, int style) const;
    std::optional<std::string> getStyled(std::string_view key, int style, const eng::FileUtils& files) const;

    static std::string styleVariantKey(std::string_view key, int style);
    // The key of a picture that follows the table style, by its plain picture's path; absent for
    // any other picture.
    std::optional<std::string> getStyledKeyOf(std::string_view picture) const;

    const StringMap<std::string>& entries() const { return _paths; }
    const StringMap<std::string>& allMusic() const { return _music; }

private:
    StringMap<std::string> _paths;
    StringMap<std::string> _music;
    StringMap<std::string> _styledByPicture;
};

}  // namespace rarov
