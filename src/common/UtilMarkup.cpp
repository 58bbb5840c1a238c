// Util: the two rich-text mark-ups (colour runs "$text@#RRGGBB@$" and "<font color=...>" tags)
// and colour texts. Templates come from the text table, but nicks and chat are put into them,
// so each mark-up has an escape that player text goes through, and a mark-up the parser cannot
// read is shown as plain text rather than lost.
#include <cstdlib>

#include "common/Util.h"

namespace rarov {

namespace {

// Reading and escaping share this one set. A character added for only one side would no longer
// survive the round trip.
constexpr std::string_view kColorRunSpecials = "$@\\";

// A backslash before an ordinary character, or at the very end, is literal text, so C:\dir keeps
// its backslash. The caller must pass an index inside the text.
bool escapedAt(std::string_view text, std::size_t i) {
    return text[i] == '\\' && i + 1 < text.size() && kColorRunSpecials.find(text[i + 1]) != std::string_view::npos;
}

// The first `ch` in [from, end) that is not written as "\ch".
std::size_t findUnescaped(std::string_view text, std::size_t from, std::size_t end, char ch) {
    for (std::size_t i = from; i < end; ++i) {
        if (escapedAt(text, i)) {
            // Both characters of the pair are skipped, so in \\$ the second backslash does not
            // escape the dollar, which is found.
            ++i;
            continue;
        }
        if (text[i] == ch) return i;
    }
    return std::string_view::npos;
}

std::string unescapeColorRun(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapedAt(text, i)) ++i;
        out += text[i];
    }
    return out;
}

// Works in a single pass and does not read its own output again: &amp;lt; becomes &lt; and stays
// so. That makes it the exact reverse of escapeFontTag. Unknown entities are copied unchanged.
std::string decodeEntities(std::string_view text) {
    struct Entity {
        std::string_view name;
        char ch;
    };
    static constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        if (text[i] == '&')
            for (const Entity& e : kEntities)
                if (text.substr(i, e.name.size()) == e.name) {
                    out += e.ch;
                    // One less than the name's length, because the loop adds the last step itself.
                    i += e.name.size() - 1;
                    decoded = true;
                    break;
                }
        if (!decoded) out += text[i];
    }
    return out;
}

// Adjacent plain pieces become one run, so unreadable mark-up does not split the text.
void addRun(std::vector<RichRun>& runs, std::string txt, std::optional<std::string> color) {
    // Only uncoloured neighbours are merged; two coloured runs stay separate even when their
    // colours are equal.
    if (!color && !runs.empty() && !runs.back().color) {
        runs.back().txt += txt;
        return;
    }
    runs.push_back({std::move(txt), std::move(color)});
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Reads left to right, gathering plain characters until a complete run is found. "Hi
// $Bob@#FF0000@$!" gives "Hi " without colour, "Bob" with #FF0000, and "!" without colour.
std::vector<RichRun> Util::produceRichTxt(std::string_view text) {
    std::vector<RichRun> runs;
    std::string plain;
    std::size_t i = 0;
    while (i < text.size()) {
        if (escapedAt(text, i)) {
            plain += text[i + 1];
            i += 2;
            continue;
        }
        if (text[i] == '$') {
            // The closing dollar is found first and bounds the search for both @ signs. In "$5 and
            // $a@#FF0000@$" the first dollar closes at the second with no @ between, so "$5 and "
            // stays plain and the second dollar opens the run.
            const std::size_t close = findUnescaped(text, i + 1, text.size(), '$');
            const std::size_t at1 = close == std::string_view::npos ? close : findUnescaped(text, i + 1, close, '@');
            const std::size_t at2 = at1 == std::string_view::npos ? at1 : findUnescaped(text, at1 + 1, close, '@');
            if (at2 != std::string_view::npos) {
                if (!plain.empty()) addRun(runs, std::move(plain), std::nullopt);
                // A moved-from string has unspecified content, so it is cleared before more text
                // is gathered.
                plain.clear();
                addRun(runs, unescapeColorRun(text.substr(i + 1, at1 - i - 1)),
                       std::string(text.substr(at1 + 1, at2 - at1 - 1)));
                i = close + 1;
                continue;
            }
            // No readable run opens here: the "$" is shown and the next one may open a run.
        }
        plain += text[i];
        ++i;
    }
    if (!plain.empty()) addRun(runs, std::move(plain), std::nullopt);
    // Callers get at least one run here, even for empty text; parseString returns an empty list in
    // that case.
    if (runs.empty()) runs.push_back({std::string(), std::nullopt});
    return runs;
}

// Must be applied to the inserted text alone, before it joins the template, or the template's own
// dollars would be escaped too.
std::string Util::escapeColorRun(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (kColorRunSpecials.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::vector<RichRun> Util::parseString(std::string_view text) {
    static constexpr std::string_view kOpen = "<font";
    static constexpr std::string_view kClose = "</font>";
    static constexpr std::string_view kColor = "color=";
    std::vector<RichRun> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kOpen)) {
            const std::size_t close = rest.find(kClose);
            const std::size_t gt = rest.find('>');
            // Once a closing tag is found, `gt` exists too, as that tag ends in one. A `gt` beyond
            // `close` means the opening tag was never finished, so it is treated as plain text.
            if (close != std::string_view::npos && gt < close) {
                const std::string_view tag = rest.substr(kOpen.size(), gt - kOpen.size());
                const std::size_t colorAt = tag.find(kColor);
                std::optional<std::string> color;
                // The colour is everything after "color=" up to the end of the tag; a tag without
                // it gives an uncoloured run.
                if (colorAt != std::string_view::npos) color = std::string(tag.substr(colorAt + kColor.size()));
                // Entities are decoded only after the tags have been split off, so an escaped
                // bracket in a nick cannot open a tag.
                addRun(runs, decodeEntities(rest.substr(gt + 1, close - gt - 1)), std::move(color));
                i += close + kClose.size();
                continue;
            }
        }
        // Plain text up to the next "<"; a "<" that opens no complete tag is part of it.
        std::size_t next = rest.find('<', 1);
        // The search starts at 1, so `next` is at least 1 and the loop moves on even when `rest`
        // begins with a bracket.
        if (next == std::string_view::npos) next = rest.size();
        addRun(runs, decodeEntities(rest.substr(0, next)), std::nullopt);
        i += next;
    }
    return runs;
}

// The ampersand is escaped as well, so a player who types &lt; sees those four characters and not
// a bracket.
std::string Util::escapeFontTag(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

// The first character is skipped unchecked as the leading "#", then each pair of digits makes one
// number: #FF8000 gives 255, 128, 0. A pair with a bad digit gives 0, and an odd last digit is
// ignored.
std::vector<int> Util::formatRichColor(std::string_view color) {
    std::vector<int> components;
    for (std::size_t i = 1; i + 1 < color.size(); i += 2) {
        const int hi = hexValue(color[i]);
        const int lo = hexValue(color[i + 1]);
        components.push_back(hi < 0 || lo < 0 ? 0 : hi * 16 + lo);
    }
    return components;
}

// The fallback serves only an absent colour. One that is present but short has its missing parts
// set to 0, so #FF gives 255, 0, 0; parts beyond the third are ignored.
eng::Color3B Util::produceRichColor(const std::optional<std::string>& color, eng::Color3B fallback) {
    if (!color) return fallback;
    const std::vector<int> c = formatRichColor(*color);
    auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(k < c.size() ? c[k] : 0); };
    return {at(0), at(1), at(2)};
}

// The parsers have already resolved escapes and entities, so joining the runs gives the text as it
// is shown, without colours.
std::string Util::plainText(const std::vector<RichRun>& runs) {
    std::string out;
    for (const RichRun& r : runs) out += r.txt;
    return out;
}

}  // namespace rarov
