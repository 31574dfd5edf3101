// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlKeys.h"

#include "system/VirtualKeys.h"

namespace qw {

namespace {

// Keypad keys by place: the code with NumLock on, and the one with it off.
int KeypadKey(SDL_Scancode sc, bool numeric) {
    // One row of the table below: the code the key gives as a digit or decimal point, and the one
    // it gives as a navigation key.
    struct Pair {
        int on, off;
    };
    // These keys give the same code whatever `numeric` says, so they are answered before the digit
    // table. Keypad Enter gives the same VK_RETURN as the main Enter, so the code alone does not
    // tell the two apart.
    switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_KP_EQUALS:
        return VK_OEM_NEC_EQUAL;
    case SDL_SCANCODE_KP_COMMA:
        return VK_SEPARATOR;
    default:
        break;
    }
    // KP_1 .. KP_9, KP_0, KP_PERIOD follow each other.
    static constexpr Pair kDigits[] = {
        {VK_NUMPAD0 + 1, VK_END},  {VK_NUMPAD0 + 2, VK_DOWN},  {VK_NUMPAD0 + 3, VK_NEXT},
        {VK_NUMPAD0 + 4, VK_LEFT}, {VK_NUMPAD0 + 5, VK_CLEAR}, {VK_NUMPAD0 + 6, VK_RIGHT},
        {VK_NUMPAD0 + 7, VK_HOME}, {VK_NUMPAD0 + 8, VK_UP},    {VK_NUMPAD0 + 9, VK_PRIOR},
        {VK_NUMPAD0, VK_INSERT},   {VK_DECIMAL, VK_DELETE},
    };
    // Both ends must be checked before the subtraction below, or a key off the keypad would index
    // outside the table. 0 tells the caller to try another lookup.
    if (sc < SDL_SCANCODE_KP_1 || sc > SDL_SCANCODE_KP_PERIOD)
        return 0;
    // The rows must stay in SDL's scancode order. KP_7 gives index 6, so VK_NUMPAD0 + 7 or
    // VK_HOME; KP_0 comes after KP_9 and gives index 9.
    const Pair& p = kDigits[sc - SDL_SCANCODE_KP_1];
    return numeric ? p.on : p.off;
}

// Keys that are the same whatever the layout.
int NamedKey(SDL_Scancode sc) {
    // Works by offset because both numberings run without gaps here: F5 is 4 past F1 on both
    // sides.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    // SDL numbers F13 to F24 apart from F1 to F12, so they need a range of their own, while the
    // virtual-key codes simply run on: F13 becomes VK_F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    // Several scancodes may share one code, but 0 is kept for "not a named key", which lets the
    // callers go on to the next lookup.
    switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU:
        return VK_APPS;
    case SDL_SCANCODE_EXECUTE:
        return VK_EXECUTE;
    case SDL_SCANCODE_HELP:
        return VK_HELP;
    case SDL_SCANCODE_SELECT:
        return VK_SELECT;
    case SDL_SCANCODE_CANCEL:
        return VK_CANCEL;
    case SDL_SCANCODE_CLEAR:
        return VK_CLEAR;
    case SDL_SCANCODE_SEPARATOR:
        return VK_SEPARATOR;
    // Left and right Ctrl fold into one code, as Shift and Alt do below, so the side is lost here.
    // The two GUI keys keep separate codes.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: // AltGr on some layouts
        return VK_MENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    case SDL_SCANCODE_SLEEP:
        return VK_SLEEP;
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
        return VK_VOLUME_MUTE;
    case SDL_SCANCODE_VOLUMEDOWN:
        return VK_VOLUME_DOWN;
    case SDL_SCANCODE_VOLUMEUP:
        return VK_VOLUME_UP;
    case SDL_SCANCODE_AUDIONEXT:
        return VK_MEDIA_NEXT_TRACK;
    case SDL_SCANCODE_AUDIOPREV:
        return VK_MEDIA_PREV_TRACK;
    case SDL_SCANCODE_AUDIOSTOP:
        return VK_MEDIA_STOP;
    case SDL_SCANCODE_AUDIOPLAY:
        return VK_MEDIA_PLAY_PAUSE;
    case SDL_SCANCODE_MAIL:
        return VK_LAUNCH_MAIL;
    case SDL_SCANCODE_MEDIASELECT:
        return VK_LAUNCH_MEDIA_SELECT;
    case SDL_SCANCODE_COMPUTER:
        return VK_LAUNCH_APP1;
    case SDL_SCANCODE_CALCULATOR:
        return VK_LAUNCH_APP2;
    case SDL_SCANCODE_AC_BACK:
        return VK_BROWSER_BACK;
    case SDL_SCANCODE_AC_FORWARD:
        return VK_BROWSER_FORWARD;
    case SDL_SCANCODE_AC_REFRESH:
        return VK_BROWSER_REFRESH;
    case SDL_SCANCODE_AC_STOP:
    case SDL_SCANCODE_STOP:
        return VK_BROWSER_STOP;
    case SDL_SCANCODE_AC_SEARCH:
        return VK_BROWSER_SEARCH;
    case SDL_SCANCODE_AC_BOOKMARKS:
        return VK_BROWSER_FAVORITES;
    case SDL_SCANCODE_AC_HOME:
        return VK_BROWSER_HOME;
    default:
        return 0;
    }
}

// Letters, digits and punctuation by their place on a US keyboard.
int PlacedKey(SDL_Scancode sc) {
    // Letters are consecutive in both numberings, so the place of the US letter C gives VK_A + 2.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return VK_A + (sc - SDL_SCANCODE_A);
    // SDL puts 0 after 9, whereas the virtual-key digits start at 0. So 1 to 9 are offset from
    // VK_0 + 1 (3 gives VK_0 + 3), and 0 has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return VK_0 + 1 + (sc - SDL_SCANCODE_1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return VK_0;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    // The extra key beside Enter on some non-US keyboards shares the backslash key's code.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    default:
        return 0;
    }
}

// A key by the character the layout gives it unshifted; 0 when that names no key here.
int CharacterKey(SDL_Keycode sym) {
    // Only lower case is tested, since SDL's key symbols for letters are the unshifted characters.
    if (sym >= 'a' && sym <= 'z')
        return VK_A + (sym - 'a');
    if (sym >= '0' && sym <= '9')
        return VK_0 + (sym - '0');
    switch (sym) {
    case '\r':
        return VK_RETURN;
    case '\b':
        return VK_BACK;
    case '\t':
        return VK_TAB;
    case 27:
        return VK_ESCAPE;
    case ' ':
        return VK_SPACE;
    case 127:
        return VK_DELETE;
    case ';':
        return VK_OEM_1;
    // Some layouts, the German one for example, have plus as the unshifted character of a key; it
    // gets the same code as the US equals key.
    case '=':
    case '+':
        return VK_OEM_PLUS;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    case '.':
        return VK_OEM_PERIOD;
    case '/':
        return VK_OEM_2;
    case '`':
        return VK_OEM_3;
    case '[':
        return VK_OEM_4;
    case '\\':
        return VK_OEM_5;
    case ']':
        return VK_OEM_6;
    case '\'':
        return VK_OEM_7;
    case '<':
        return VK_OEM_102;
    // Accented letters and other characters without a case end here, and VirtualKeyFor then goes
    // by the key's place.
    default:
        return 0;
    }
}

// Looks a scancode up in all three groups, taking the first code that is not 0. It serves both
// real key places and the scancodes SDL packs into key symbols; 0 means that no group knows it.
int ScancodeKey(SDL_Scancode sc, bool numeric) {
    if (int vk = KeypadKey(sc, numeric))
        return vk;
    if (int vk = NamedKey(sc))
        return vk;
    return PlacedKey(sc);
}

} // namespace

// Tries the keypad place first, then the layout's symbol, then the key's place. Symbols without a
// character carry a scancode under SDLK_SCANCODE_MASK: a Caps Lock key remapped to left Ctrl
// arrives with the symbol for LCTRL, which unmasked leads to VK_CONTROL though its place is still
// Caps Lock.
int VirtualKeyFor(const SDL_Keysym& key) {
    // The modifiers come from the key event itself, not from the keyboard's present state, so an
    // event that waited in the queue is still read as it was typed.
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    // True when exactly one of the two holds. With NumLock on, KP_7 is a digit, and with Shift
    // added it is VK_HOME; with NumLock off, Shift turns it back into the digit.
    const bool numeric = numLock != shift;
    // The keypad goes by place: its keys mean the same on every layout.
    if (int vk = KeypadKey(key.scancode, numeric))
        return vk;
    // Otherwise the layout decides (a key remapped to Ctrl is Ctrl, Z and Y swap on German
    // keyboards), and the place where the layout gives nothing this code knows.
    int vk = (key.sym & SDLK_SCANCODE_MASK)
                 ? ScancodeKey(SDL_Scancode(key.sym & ~SDLK_SCANCODE_MASK), numeric)
                 : CharacterKey(key.sym);
    // Reached, for example, by the German ö: CharacterKey has no case for it, but it sits at the
    // US semicolon's place and so gets VK_OEM_1.
    if (vk == 0)
        vk = ScancodeKey(key.scancode, numeric);
    // The lookups' internal 0 must not leave this function, since callers are promised a code for
    // every key.
    return vk != 0 ? vk : VK_UNASSIGNED;
}

} // namespace qw
