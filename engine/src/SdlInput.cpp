#include "eng/SdlInput.h"

#include <SDL.h>

#include "eng/Director.h"
#include "eng/TextInput.h"

namespace eng {

namespace {

// Who owns the dispatcher's touch; meaningful only while the dispatcher has one.
struct Owner {
    bool finger = false;
    SDL_TouchID touchId = 0;
    SDL_FingerID fingerId = 0;
};
Owner g_owner;

// Editing keys whose press went to the text client, so their release goes there too even when
// the focus changed in between (and listeners never hear half a key press).
bool g_editKeyDown[2] = {false, false};  // Backspace, Enter

// Whether a text client took the key event.
bool handleEditKey(const SDL_KeyboardEvent& k, KeyCode key) {
    int slot = key == KeyCode::Backspace ? 0 : key == KeyCode::Enter ? 1 : -1;
    if (slot < 0) return false;
    TextInput* input = TextInput::getInstance();
    if (k.type == SDL_KEYUP) {
        bool mine = g_editKeyDown[slot];
        g_editKeyDown[slot] = false;
        return mine;
    }
    if (k.repeat) {
        // Held Backspace keeps deleting; a held Return is one press.
        if (!g_editKeyDown[slot]) return false;
        if (slot == 0) input->deleteBackward();
        return true;
    }
    if (!input->hasFocus()) return false;
    g_editKeyDown[slot] = true;
    if (slot == 0) {
        input->deleteBackward();
    } else {
        input->returnKey();
    }
    return true;
}

bool ownedByMouse(const EventDispatcher& ed) { return ed.isTouchActive() && !g_owner.finger; }

bool ownedByFinger(const EventDispatcher& ed, const SDL_TouchFingerEvent& f) {
    return ed.isTouchActive() && g_owner.finger && g_owner.touchId == f.touchId && g_owner.fingerId == f.fingerId;
}

Vec2 mousePoint(const Director& d, int x, int y, float scale) {
    return d.convertFrameToDesign({static_cast<float>(x) * scale, static_cast<float>(y) * scale});
}

Vec2 fingerPoint(const Director& d, const SDL_TouchFingerEvent& f) {
    Size frame = d.getFrameSize();
    return d.convertFrameToDesign({f.x * frame.width, f.y * frame.height});
}

}  // namespace

KeyCode keyCodeFromSdl(int32_t sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (sym - SDLK_0));
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    default: return KeyCode::Unknown;
    }
}

bool handleSdlEvent(const SDL_Event& e, Director& director, float scale) {
    EventDispatcher* ed = director.getEventDispatcher();
    if (!ed) return false;
    switch (e.type) {
    // SDL also reports a tap as mouse events (and, when asked to, clicks as finger events);
    // those copies are dropped so that a tap is seen once.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        if (ed->isTouchActive() && g_owner.finger) return false;
        g_owner = Owner{};
        ed->dispatchTouchBegan(mousePoint(director, e.button.x, e.button.y, scale));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !ownedByMouse(*ed)) return false;
        // The release happened where we did not hear of it: no click there.
        if (!(e.motion.state & SDL_BUTTON_LMASK)) {
            ed->dispatchTouchCancelled();
            return true;
        }
        ed->dispatchTouchMoved(mousePoint(director, e.motion.x, e.motion.y, scale));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !ownedByMouse(*ed))
            return false;
        ed->dispatchTouchEnded(mousePoint(director, e.button.x, e.button.y, scale));
        return true;

    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || ed->isTouchActive()) return false;
        g_owner = Owner{true, e.tfinger.touchId, e.tfinger.fingerId};
        ed->dispatchTouchBegan(fingerPoint(director, e.tfinger));
        return true;
    case SDL_FINGERMOTION:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !ownedByFinger(*ed, e.tfinger)) return false;
        ed->dispatchTouchMoved(fingerPoint(director, e.tfinger));
        return true;
    case SDL_FINGERUP:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !ownedByFinger(*ed, e.tfinger)) return false;
        ed->dispatchTouchEnded(fingerPoint(director, e.tfinger));
        return true;

    // The release would go to another window or never come.
    case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !ed->isTouchActive()) return false;
        ed->dispatchTouchCancelled();
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        if (!ed->isTouchActive()) return false;
        ed->dispatchTouchCancelled();
        return true;

    case SDL_TEXTINPUT: return TextInput::getInstance()->insertText(e.text.text);

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyCode key = keyCodeFromSdl(e.key.keysym.sym);
        if (handleEditKey(e.key, key)) return true;
        // A held key is one press: a repeating Back would leave several screens at once.
        if (e.key.repeat) return false;
        if (key == KeyCode::Unknown) return false;
        ed->dispatchKey(key, e.type == SDL_KEYDOWN);
        return true;
    }
    default: return false;
    }
}

}  // namespace eng
