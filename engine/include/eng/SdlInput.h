// Turns SDL input events into the Director's touch and key dispatch: the left mouse button and
// fingers become the one touch (whichever went down first owns it until it lifts), keys become
// key codes, and typed text goes to the TextInput focus.
//
// While a text client has the focus, Backspace (auto-repeat included) and Return / keypad Enter
// are its editing keys: they reach the client and not the key listeners, press and release
// alike. Every other key, Back/Escape among them, still goes to the key listeners.
#pragma once

#include <cstdint>

#include "eng/EventDispatcher.h"

union SDL_Event;

namespace eng {

class Director;

// Returns true when the event reached the dispatcher or the text client. Mouse coordinates are window points;
// `windowToFrame` scales them to frame pixels when the renderer's output is larger than the
// window (high-DPI). Finger coordinates are fractions of the window, so they need no scale.
bool handleSdlEvent(const SDL_Event& event, Director& director, float windowToFrame = 1.0f);

// KeyCode::Unknown for keys the engine does not name.
KeyCode keyCodeFromSdl(int32_t sdlKeycode);

}  // namespace eng
