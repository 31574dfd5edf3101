// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keyboard as the handlers know it: an SDL key event's key becomes a virtual-key code.
// Kept apart from the rest of the backend so it can be checked without a display.
#include <SDL_keyboard.h>

namespace qw {

// The virtual-key code of a pressed or released key. Keypad keys follow NumLock (Shift turns
// it round for the moment, as the desktop does): digits and the decimal point with NumLock on,
// the navigation keys with it off. Letters, digits and punctuation follow the keyboard layout
// where it gives a plain character, otherwise the key's place on a US keyboard. Every key gets
// a code: one without a code of its own gets VK_UNASSIGNED, so its press and release still
// reach the handlers.
int VirtualKeyFor(const SDL_Keysym& key);

} // namespace qw
