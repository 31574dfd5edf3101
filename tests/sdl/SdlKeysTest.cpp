// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's keys as virtual-key codes, without a display: SDL key events are plain values.
#include "backend/sdl/SdlKeys.h"
#include "system/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace qw;

namespace {

// Checks VirtualKeyFor against tables of expected codes. Each table row pairs a scancode, a
// keycode and a modifier state with one code; Keysym turns the row into the SDL value and
// ExpectKeys compares the result. The keypad rows are generated, since the same keys are tried
// under several modifier states, while the other tests list their rows outright. No SDL call that
// needs a window or an event queue is made, so the tests share no state and can run in any order.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    int vk;
};

// Starts from a zeroed struct, so the fields that a case does not name hold zero and not leftover
// stack contents.
SDL_Keysym Keysym(const KeyCase& c) {
    SDL_Keysym k{};
    k.scancode = c.scancode;
    k.sym = c.sym;
    k.mod = c.mod;
    return k;
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the wrong keys of a
// table, each by its name.
void ExpectKeys(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFor(Keysym(c)), c.vk) << c.what;
}

// Keypad digits with NumLock on and off, as SDL reports them (the keycode stays the keypad's).
std::vector<KeyCase> KeypadCases(Uint16 mod, bool numeric) {
    // Two expected codes for one key: `on` when the keypad gives digits, `off` when it gives the
    // navigation keys. KP7, for one, is 103 or VK_HOME. Keys that have one meaning carry the same
    // number twice.
    struct Key {
        const char* name;
        SDL_Scancode sc;
        SDL_Keycode sym;
        int on, off;
    };
    const Key keys[] = {
        {"KP0", SDL_SCANCODE_KP_0, SDLK_KP_0, 96, VK_INSERT},
        {"KP1", SDL_SCANCODE_KP_1, SDLK_KP_1, 97, VK_END},
        {"KP2", SDL_SCANCODE_KP_2, SDLK_KP_2, 98, VK_DOWN},
        {"KP3", SDL_SCANCODE_KP_3, SDLK_KP_3, 99, VK_NEXT},
        {"KP4", SDL_SCANCODE_KP_4, SDLK_KP_4, 100, VK_LEFT},
        {"KP5", SDL_SCANCODE_KP_5, SDLK_KP_5, 101, VK_CLEAR},
        {"KP6", SDL_SCANCODE_KP_6, SDLK_KP_6, 102, VK_RIGHT},
        {"KP7", SDL_SCANCODE_KP_7, SDLK_KP_7, 103, VK_HOME},
        {"KP8", SDL_SCANCODE_KP_8, SDLK_KP_8, 104, VK_UP},
        {"KP9", SDL_SCANCODE_KP_9, SDLK_KP_9, 105, VK_PRIOR},
        {"KP.", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110, VK_DELETE},
        // NumLock changes nothing for these.
        {"KP/", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111, 111},
        {"KP*", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106, 106},
        {"KP-", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109, 109},
        {"KP+", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107, 107},
        {"KP Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13, 13},
    };
    std::vector<KeyCase> cases;
    // The caller states through `numeric` which column applies; it is not worked out from `mod`
    // here. Otherwise the test would repeat the rule it is meant to check.
    for (const Key& k : keys)
        cases.push_back({k.name, k.sc, k.sym, mod, numeric ? k.on : k.off});
    return cases;
}

// Digits are expected when exactly one of NumLock and Shift is in effect, and the navigation codes
// when both or neither are. The four blocks go through the four combinations.
TEST(SdlKeysTest, KeypadFollowsNumLockAndShiftTurnsItRound) {
    {
        SCOPED_TRACE("NumLock on");
        ExpectKeys(KeypadCases(KMOD_NUM, true));
    }
    {
        SCOPED_TRACE("NumLock off");
        ExpectKeys(KeypadCases(KMOD_NONE, false));
    }
    {
        // With both in effect they cancel out: KP8 must give VK_UP here, though NumLock alone
        // gives 104.
        SCOPED_TRACE("NumLock on, Shift held");
        ExpectKeys(KeypadCases(KMOD_NUM | KMOD_LSHIFT, false));
    }
    {
        SCOPED_TRACE("NumLock off, Shift held");
        // Right Shift is used here and left Shift in the block before, so a check for just one of
        // the two bits in the mapping would fail one of them.
        ExpectKeys(KeypadCases(KMOD_RSHIFT, true));
    }
    // Other lock and modifier states leave the keypad alone.
    ExpectKeys({{"KP8, NumLock and CapsLock on, Ctrl held", SDL_SCANCODE_KP_8, SDLK_KP_8,
                 Uint16(KMOD_NUM | KMOD_CAPS | KMOD_LCTRL), 104}});
}

// Letters and digits are expected as their upper-case ASCII codes, with or without Shift: Z with
// Shift is still 'Z'. Shift, Ctrl and Alt give one code for either side (16, 17, 18), while the
// two Super keys differ (91, 92). Function keys run on without a gap, so F1 at 112 puts F13 at 124
// and F24 at 135. Page Down is tried with NumLock on, which must turn only keypad keys.
TEST(SdlKeysTest, EveryKeyHasACode) {
    ExpectKeys({
        // The keys the magazine acts on, and the main block.
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 38},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 40},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 37},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 39},
        {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, 33},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NUM, 34},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 36},
        {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, 35},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, 45},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, 46},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9},
        {"A", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A'},
        {"Z, with Shift", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, 'Z'},
        {"0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0'},
        {"9", SDL_SCANCODE_9, SDLK_9, KMOD_NONE, '9'},
        // Modifiers, locks and the system keys.
        {"Left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE, 16},
        {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE, 17},
        {"AltGr", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE, 18},
        {"Left Super", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_NONE, 91},
        {"Right Super", SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_NONE, 92},
        {"Menu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, 93},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 20},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NUM, 144},
        {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, 145},
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, 44},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, 19},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 112},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 123},
        {"F13", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, 124},
        {"F24", SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, 135},
        {"Volume Up", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, KMOD_NONE, 175},
        {"Play", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, KMOD_NONE, 179},
        // Punctuation on a US layout.
        {";", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, 186},
        {"=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, 187},
        {",", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE, 188},
        {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, 189},
        {".", SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, 190},
        {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_NONE, 191},
        {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, 192},
        {"[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_NONE, 219},
        {"\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_NONE, 220},
        {"]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_NONE, 221},
        {"'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, 222},
        {"102nd key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_NONE, 226},
    });
}

// The keycode, which follows the layout, wins when it is a letter: SDLK_z on the Y place gives
// 'Z'. When it is '&', a Cyrillic letter or an o-umlaut, the scancode decides instead, giving '1',
// 'A' and 186. The last row shows that a remapped key follows its keycode as well, so Caps Lock
// acting as Ctrl gives 17 and not 20.
TEST(SdlKeysTest, LayoutDecidesWhereItGivesAPlainCharacterElseThePlace) {
    ExpectKeys({
        {"German Z, on the US Y place", SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, 'Z'},
        {"French A, on the US Q place", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A'},
        {"French 1 key gives '&'", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1'},
        {"Russian letter on the A place", SDL_SCANCODE_A, SDL_Keycode(0x0444), KMOD_NONE, 'A'},
        {"German o-umlaut on the ; place", SDL_SCANCODE_SEMICOLON, SDL_Keycode(0xF6), KMOD_NONE,
         186},
        {"Caps Lock remapped to Ctrl", SDL_SCANCODE_CAPSLOCK, SDLK_LCTRL, KMOD_NONE, 17},
    });
}

// A key without a code of its own still presses and releases, so its release ends an arrow-key
// scroll like any other.
TEST(SdlKeysTest, KeyWithoutACodeGetsTheUnassignedOne) {
    // The first two keys have a scancode but no code in the mapping. The last has the reverse
    // problem: its symbol is no plain character, and an unknown scancode leaves no place to fall
    // back on. All of them must give 255, not zero.
    ExpectKeys({
        {"International 1", SDL_SCANCODE_INTERNATIONAL1,
         SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_INTERNATIONAL1), KMOD_NONE, 255},
        {"Brightness up", SDL_SCANCODE_BRIGHTNESSUP, SDLK_BRIGHTNESSUP, KMOD_NONE, 255},
        {"No scancode, a symbol only", SDL_SCANCODE_UNKNOWN, SDL_Keycode(0x20AC), KMOD_NONE, 255},
    });
}

} // namespace
