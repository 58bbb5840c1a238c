// Font lookup for text: maps the font names that layout files use (often system fonts that are
// not shipped, such as "Arial") to the free fonts that are, and keeps opened SDL_ttf fonts.
//
// One registry per process, reached by getInstance(); used from the game thread only. Fonts are
// opened on demand and stay open until reset(), purge() or exit, so callers must not keep the
// returned pointers across those (getGeneration() tells when they were closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontRegistry {
public:
    // Wide Unicode coverage, so text in any of the game's languages has glyphs.
    static constexpr const char* kDefaultFontFile = "fonts/DejaVuSans.ttf";

    static FontRegistry* getInstance();

    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Closes every open font and restores the default aliases.
    void reset();
    // Closes every open font and forgets the broken files, keeping the aliases: the next text
    // opens its font file anew.
    void purge() { closeAll(); }

    // Names match without regard to case. A later registration of the same name replaces it.
    void registerAlias(const std::string& name, const std::string& file);

    // The font file a name stands for, before any file lookup: its alias, else the name itself
    // when it ends in ".ttf" or ".otf", else the default font file.
    std::string resolveFontFile(const std::string& name) const;
    // The full path of that file through the FileUtils search paths, or of the default font when
    // the file is missing; empty when neither exists.
    std::string fullPathForFont(const std::string& name) const;

    // The font at `pixelSize` (em size in pixels) with an outline of `outline` pixels (0 for
    // none), opened once per (file, size, outline). Falls back to the default font when the
    // named file is missing or cannot be opened; null when nothing can be opened. The name is
    // resolved once per (name, size, outline), until the fonts are closed.
    TTF_Font* openFont(const std::string& name, int pixelSize, int outline = 0);

    size_t getOpenFontCount() const { return _fonts.size(); }
    // Changes whenever the open fonts are closed, so pointers and what was made with them go.
    uint64_t getGeneration() const { return _generation; }

private:
    FontRegistry();
    ~FontRegistry();
    void setDefaultAliases();
    void closeAll();
    bool ensureInit();
    TTF_Font* openPath(const std::string& fullPath, int pixelSize, int outline);

    std::unordered_map<std::string, std::string> _aliases;          // keyed by lower-case name
    std::map<std::tuple<std::string, int, int>, TTF_Font*> _fonts;  // by full path, size, outline
    // Fonts by the name asked for: a text's font found without a file lookup.
    std::map<std::tuple<std::string, int, int>, TTF_Font*, std::less<>> _byName;
    std::set<std::string> _broken;  // files that exist but failed to open; not retried until reset()
    bool _ttfInit = false;
    uint64_t _generation = 0;
};

}  // namespace eng
