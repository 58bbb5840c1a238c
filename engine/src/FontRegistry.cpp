/*
 * Turns font names into opened SDL_ttf fonts and keeps them for reuse. A request goes from name to
 * file through the aliases, from file to full path through FileUtils, and then to a font opened
 * for that size and outline. _fonts owns the handles by path, size and outline, while _byName is a
 * shortcut that points to the same handles and may be cleared at will. Returned pointers belong to
 * the registry and are valid until closeAll() runs.
 */
#include "eng/FontRegistry.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace eng {

namespace {

std::string lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool isFontFileName(const std::string& name) {
    std::string l = lower(name);
    return endsWith(l, ".ttf") || endsWith(l, ".otf");
}

std::string findFile(const std::string& name) {
    if (name.empty()) return {};
    return Director::getInstance()->getFileUtils()->fullPathForFilename(name);
}

}  // namespace

FontRegistry* FontRegistry::getInstance() {
    static FontRegistry instance;
    return &instance;
}

FontRegistry::FontRegistry() { setDefaultAliases(); }

FontRegistry::~FontRegistry() {
    // Fonts have to be closed before TTF_Quit() shuts the library down.
    closeAll();
    if (_ttfInit) TTF_Quit();
}

void FontRegistry::setDefaultAliases() {
    _aliases.clear();
    const char* regular = "fonts/LiberationSans-Regular.ttf";
    const char* bold = "fonts/LiberationSans-Bold.ttf";
    // Liberation Sans has Arial's metrics, so layouts made with Arial keep their line breaks.
    for (const char* n : {"Arial", "ArialMT", "Helvetica"}) registerAlias(n, regular);
    for (const char* n : {"Arial Bold", "Arial-BoldMT", "Helvetica-Bold"}) registerAlias(n, bold);
}

// Every font pointer handed out so far becomes invalid here. The generation number changes with
// it, which gives holders of such pointers something to compare. Clearing _broken also lets failed
// files be tried again.
void FontRegistry::closeAll() {
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    _fonts.clear();
    _byName.clear();
    _broken.clear();
    ++_generation;
}

void FontRegistry::reset() {
    closeAll();
    setDefaultAliases();
}

void FontRegistry::registerAlias(const std::string& name, const std::string& file) {
    _aliases[lower(name)] = file;
    // A name may now lead to another file, so the shortcuts go. Open fonts stay, as they are keyed
    // by path.
    _byName.clear();
}

// Aliases win over file names, and both tests ignore case: "ARIAL" gives the regular Liberation
// file, "Title.OTF" is returned unchanged unless aliased, and a plain unknown name gives the
// default font.
std::string FontRegistry::resolveFontFile(const std::string& name) const {
    auto it = _aliases.find(lower(name));
    if (it != _aliases.end()) return it->second;
    if (isFontFileName(name)) return name;
    return kDefaultFontFile;
}

std::string FontRegistry::fullPathForFont(const std::string& name) const {
    std::string full = findFile(resolveFontFile(name));
    return full.empty() ? findFile(kDefaultFontFile) : full;
}

bool FontRegistry::ensureInit() {
    // A failed initialisation is not remembered, so the next request tries again.
    if (!_ttfInit) _ttfInit = TTF_Init() == 0;
    return _ttfInit;
}

TTF_Font* FontRegistry::openPath(const std::string& fullPath, int pixelSize, int outline) {
    if (fullPath.empty() || _broken.count(fullPath)) return nullptr;
    // The outline is part of the key because TTF_SetFontOutline() changes the font object itself;
    // sharing one handle would alter text drawn without an outline.
    auto key = std::make_tuple(fullPath, pixelSize, outline);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fullPath.c_str(), pixelSize);
    if (!font) {
        SDL_Log("FontRegistry: cannot open %s: %s", fullPath.c_str(), TTF_GetError());
        // Marks the path for all sizes, so a bad file is opened and logged once and not on each
        // request.
        _broken.insert(fullPath);
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    _fonts.emplace(std::move(key), font);
    return font;
}

TTF_Font* FontRegistry::openFont(const std::string& name, int pixelSize, int outline) {
    if (pixelSize <= 0) return nullptr;
    // Negative outlines count as 0, so both share one cache entry.
    outline = std::max(outline, 0);
    auto known = _byName.find(std::tie(name, pixelSize, outline));
    if (known != _byName.end()) return known->second;
    if (!ensureInit()) return nullptr;
    TTF_Font* f = openPath(findFile(resolveFontFile(name)), pixelSize, outline);
    // The default font stands in when the named file is missing or cannot be opened. Several names
    // can thus share one handle, which is why closeAll() closes through _fonts alone.
    if (!f) f = openPath(findFile(kDefaultFontFile), pixelSize, outline);
    // A miss is not kept: the font may be there when next asked for.
    if (f) _byName.emplace(std::make_tuple(name, pixelSize, outline), f);
    return f;
}

}  // namespace eng
