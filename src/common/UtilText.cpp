// Util: UTF-8 measuring and cutting, nicks, trimming and small text rules. Every walk over bytes
// stops at the end of the text, so a sequence cut short keeps the bytes that remain.
#include <cstdlib>
#include <regex>

#include "common/Util.h"

namespace rarov {

namespace {

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }
// 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 would pass the last Unicode
// code point, so neither starts a character.
bool isLead(unsigned char c) { return c <= 0x7F || (c >= 0xC2 && c <= 0xF4); }
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Characters drawn as wide as a CJK character in the nick font.
bool isWideSymbol(std::string_view ch) {
    return ch.size() == 1 && std::string_view("@$#&~*!").find(ch[0]) != std::string_view::npos;
}

}  // namespace

// Splits text into characters, each a lead byte with all continuation bytes after it, however many
// the lead announces. Bytes that can't start a character are dropped. getSubString, getMyInputStr
// and getShortNick all count in these pieces.
std::vector<std::string> Util::StringToTable(std::string_view text) {
    std::vector<std::string> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (!isLead(lead)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && isContinuation(static_cast<unsigned char>(text[end]))) ++end;
        chars.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return chars;
}

// Measures rather than counts characters: an ASCII byte is 1, and a run of other bytes is half its
// length, rounded up. One three-byte character gives 2, two in a row give 3 (6 bytes), and "a",
// one such character and "b" give 4.
int Util::UTF8length(std::string_view text) {
    int length = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++length;
            ++i;
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) {
            ++run;
            ++i;
        }
        // Rounding is done once per run, so splitting a run with ASCII can change the total.
        length += static_cast<int>((run + 1) / 2);
    }
    return length;
}

// Keeps at most n bytes without splitting a character, then halves the limit for pure ASCII. With
// n = 7, three three-byte characters are cut to two (6 bytes); with n = 10, "abcdefgh" becomes
// "abcde". A negative n counts as 0.
std::string Util::subStringUTF8(std::string_view text, int n) {
    const int asked = n < 0 ? 0 : n;
    std::size_t cut = static_cast<std::size_t>(asked);
    if (text.size() > cut) {
        while (cut > 0 && isContinuation(static_cast<unsigned char>(text[cut]))) --cut;
        text = text.substr(0, cut);
    }
    // Tested on what the cut left: with n = 4, "abcd" followed by a CJK character is now plain
    // ASCII and shrinks to "ab".
    bool oneByteOnly = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            oneByteOnly = false;
            break;
        }
    // Latin letters are about half as wide as the CJK ones the byte limit was made for.
    const std::size_t half = static_cast<std::size_t>(asked / 2);
    if (oneByteOnly && text.size() > half) text = text.substr(0, half);
    return std::string(text);
}

// Only an absent name gives "0"; an empty one stays empty.
std::string Util::getFixName(const std::optional<std::string>& name, int n) {
    if (!name) return "0";
    return subStringUTF8(*name, n);
}

// Positions are characters, counted from 1 with both ends included: 2 to 4 of "abcde" is "bcd".
// Ends outside the text are pulled in, and a start past the end gives an empty string.
std::string Util::getSubString(std::string_view text, int from, std::optional<int> to) {
    const std::vector<std::string> chars = StringToTable(text);
    const int last = to ? std::min(*to, static_cast<int>(chars.size())) : static_cast<int>(chars.size());
    std::string out;
    for (int i = std::max(from, 1); i <= last; ++i) out += chars[i - 1];
    return out;
}

// Counts from 1 like getSubString, but steps by the length each lead byte announces and keeps
// invalid bytes as characters of their own.
std::string Util::getMySubStr(std::string_view text, int from, int to) {
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        int len = getByteCount(static_cast<unsigned char>(text[i]));
        // A length of 0 would leave i where it is and the loop would never end.
        if (len == 0) len = 1;
        const std::size_t take = std::min<std::size_t>(len, text.size() - i);
        chars.push_back(text.substr(i, take));
        i += take;
    }
    const int count = static_cast<int>(chars.size());
    // An end beyond the text returns all of it, where getSubString would clamp.
    if (from > count || to > count) return std::string(text);
    std::string out;
    for (int k = std::max(from, 1); k <= to; ++k) out += chars[k - 1];
    return out;
}

// One-byte characters weigh 1 and longer ones 2. With a maximum of 5, "ab" and two CJK characters
// reach 1, 2, 4, 6, so the last is left out.
std::string Util::getMyInputStr(std::string_view text, int maximum) {
    std::string out;
    int width = 0;
    for (const std::string& ch : StringToTable(text)) {
        width += ch.size() == 1 ? 1 : 2;
        if (width > maximum) break;
        out += ch;
    }
    return out;
}

// Fits a nick into count full-width characters, narrow ones taking half. At size 20 and count 3
// the budget is 60, so "abcdefgh" gives "abcdef..".
std::string Util::getShortNick(const std::optional<std::string>& nick, double fontSize, int count) {
    if (!nick || nick->empty()) return {};
    const double budget = fontSize * count;
    double width = 0;
    std::string out;
    for (const std::string& ch : StringToTable(*nick)) {
        if (width < budget) out += ch;
        // Adding goes on after the budget is spent, so the test below sees the width of the whole
        // nick. A nick of exactly the budget gets no dots.
        width += (ch.size() > 1 || isWideSymbol(ch)) ? fontSize : fontSize / 2;
    }
    if (width > budget) out += "..";
    return out;
}

// The ellipsis is added only when one more character follows: with 3, "abcd" becomes "abc" plus
// the ellipsis while "abc" is returned unchanged.
std::string Util::cutText(std::string_view text, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (n++ == chars) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

// An empty id, a missing lookup and an empty remark all lead to the fallback, so a blank remark
// never replaces a name.
std::string Util::getFriendRemark(const std::optional<std::string>& openid, const RemarkLookup& remarkOf,
                                  const std::string& fallback) {
    if (!openid || openid->empty() || !remarkOf) return fallback;
    auto remark = remarkOf(*openid);
    if (!remark || remark->empty()) return fallback;
    return *remark;
}

// Absent stays absent, while text made only of white space becomes an empty string.
std::optional<std::string> Util::stringTrim(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::size_t begin = 0;
    std::size_t end = text->size();
    while (begin < end && isWhite((*text)[begin])) ++begin;
    while (end > begin && isWhite((*text)[end - 1])) --end;
    return text->substr(begin, end - begin);
}

// True for empty text. Only the space character counts, so a tab gives false, unlike in
// stringTrim.
bool Util::isAllSpaceStr(std::string_view text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

// Returns 0 for the NUL byte, continuation bytes and 0xF8 upward; callers that step by it must
// turn 0 into 1. The ranges are looser than isLead's.
int Util::getByteCount(unsigned char lead) {
    if (lead >= 0x01 && lead <= 0x7F) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

std::string Util::filterEmoji(std::string_view text, std::string_view platformName) {
    // The iOS keyboard's emoji are shown by its own font, so only other platforms drop them.
    if (platformName == "ios" || text.size() < 2) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        int len = getByteCount(static_cast<unsigned char>(text[i]));
        if (len == 0) len = 1;
        const std::size_t take = std::min<std::size_t>(len, text.size() - i);
        // F0 9F opens the four-byte forms of U+1F000 to U+1FFFF. Symbols outside that block, such
        // as the three-byte ones near U+2600, are kept.
        const bool emoji =
            static_cast<unsigned char>(text[i]) == 0xF0 && take >= 2 && static_cast<unsigned char>(text[i + 1]) == 0x9F;
        if (!emoji) out.append(text.substr(i, take));
        i += take;
    }
    return out;
}

// Replaces every match of an ECMAScript pattern: "a1b22" with "[0-9]+" and "#" gives "a#b#". A
// malformed pattern throws std::regex_error.
std::string Util::swapString(std::string_view text, std::string_view pattern,
                             const std::optional<std::string>& replacement) {
    if (text.empty() || pattern.empty() || !replacement) return std::string(text);
    const std::regex re(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    std::string out;
    auto rest = text.begin();
    // The replacement is put in as it stands: no "$1" or "$&" inside it refers to the match.
    for (std::regex_iterator<std::string_view::const_iterator> it(text.begin(), text.end(), re), end; it != end; ++it) {
        out.append(rest, (*it)[0].first);
        out.append(*replacement);
        rest = (*it)[0].second;
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    out.append(rest, text.end());
    return out;
}

// 11 to 13 take "th" in every hundred: 112 gives "112th" but 121 gives "121st". A negative place
// uses its digits alike, so -1 gives "-1st".
std::string Util::getEnglishRankString(std::int64_t place) {
    // The remainder is taken before the sign is flipped, so even the smallest 64-bit value can't
    // overflow.
    const std::int64_t a = place < 0 ? -(place % 100) : place % 100;
    const char* suffix = "th";
    if (a < 11 || a > 13) {
        switch (a % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return std::to_string(place) + suffix;
}

// Text is taken as a finished rank and gets no suffix.
std::optional<std::string> Util::getEnglishRankString(const std::optional<std::string>& place) { return place; }

}  // namespace rarov
