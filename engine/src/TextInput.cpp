/*
 * Decodes UTF-8 and routes typed text, backspace and return to the single client that has focus.
 * SDL text input starts when a client takes focus and stops when focus is given up. The client is
 * held by bare pointer, so it must let go of focus before it is destroyed.
 */
#include "eng/TextInput.h"

#include <SDL.h>

namespace eng {

// pos must lie inside s. A broken sequence yields its first byte with length 1, so a caller
// stepping by length always moves on.
Utf8Char decodeUtf8(std::string_view s, size_t pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    size_t len;
    uint32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {b0, 1, false};
    }
    if (pos + len > s.size()) return {b0, 1, false};
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return {b0, 1, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode range: C0 80 decodes to 0,
    // below the two-byte minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {b0, 1, false};
    return {cp, len, true};
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); pos += decodeUtf8(s, pos).length) ++n;
    return n;
}

TextInput* TextInput::getInstance() {
    static TextInput instance;
    return &instance;
}

void TextInput::setFocus(TextInputClient* client) {
    if (!client) {
        clearFocus();
        return;
    }
    if (client == _focus) return;
    // The old client hears of it first, so its detach comes before the new one's attach.
    if (TextInputClient* old = _focus) {
        // Cleared before the callback, so the old client already finds itself without focus inside
        // lostFocus.
        _focus = nullptr;
        old->lostFocus();
    }
    _focus = client;
    SDL_StartTextInput();
}

void TextInput::clearFocus() {
    TextInputClient* old = _focus;
    if (!old) return;
    _focus = nullptr;
    SDL_StopTextInput();
    old->lostFocus();
}

// Unlike clearFocus, this does not call lostFocus, and it ignores a client that lacks focus.
void TextInput::releaseFocus(TextInputClient* client) {
    if (!client || client != _focus) return;
    _focus = nullptr;
    SDL_StopTextInput();
}

bool TextInput::insertText(const std::string& utf8) {
    if (!_focus) return false;
    _focus->insertText(utf8);
    return true;
}

bool TextInput::deleteBackward() {
    if (!_focus) return false;
    _focus->deleteBackward();
    return true;
}

bool TextInput::returnKey() {
    if (!_focus) return false;
    _focus->returnKey();
    return true;
}

void TextInput::reset() {
    if (_focus) SDL_StopTextInput();
    _focus = nullptr;
}

}  // namespace eng
