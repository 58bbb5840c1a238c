// The one place keyboard text goes: a process-wide router that hands typed text, Backspace and
// Return to the one client (an edit box) that has the focus. SdlInput feeds it from SDL events;
// tests call it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// One UTF-8 character read from text: its code point and byte length. A malformed sequence
// (stray continuation byte, overlong or truncated form, surrogate) reads as one invalid byte.
struct Utf8Char {
    uint32_t codePoint = 0;
    size_t length = 0;
    bool valid = false;
};
// The character starting at byte `pos` (< text.size()).
Utf8Char decodeUtf8(std::string_view text, size_t pos);
// Characters in the text, each malformed byte counting as one.
size_t utf8Length(std::string_view text);

class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // UTF-8 text as typed or pasted.
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKey() = 0;
    // Another client took the focus, or the focus was cleared.
    virtual void lostFocus() = 0;
};

class TextInput {
public:
    static TextInput* getInstance();

    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Gives the focus to `client` (the previous client, if another, is told lostFocus first) and
    // starts SDL text input. Null is the same as clearFocus().
    void setFocus(TextInputClient* client);
    // Takes the focus away (the client is told lostFocus) and stops SDL text input.
    void clearFocus();
    // Drops the focus without telling the client, only when `client` has it; for clients that
    // are going away.
    void releaseFocus(TextInputClient* client);
    TextInputClient* getFocus() const { return _focus; }
    bool hasFocus() const { return _focus != nullptr; }

    // Forwarded to the focused client; false (nothing done) without one.
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    bool returnKey();

    // Drops the focus without telling the client (it may be gone already); for tests.
    void reset();

private:
    TextInput() = default;
    TextInputClient* _focus = nullptr;
};

}  // namespace eng
