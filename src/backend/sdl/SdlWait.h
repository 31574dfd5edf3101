// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Waiting for the next SDL event. Where the window draws through X, the wait is on the X
// connection itself rather than in SDL_WaitEventTimeout: SDL 2.26 answers every event it reads
// while waiting with a wake-up message to our own window, a second trip through the X server
// and a second wake of the loop for each pointer move.
union SDL_Event;
struct SDL_Window;

namespace qw {

// Takes the next event into `event` and returns true, or returns false when `timeoutMs` passed
// without one (a negative timeout waits for ever, zero only looks). It may also return false
// early (a signal): callers loop until their own deadline. Called on the window's thread only;
// `window` may be null before the window exists. Events that other threads push (the sound
// device going away) wake the wait too.
// While the pointer moves, the X connection is read once every `batchMs`: once a read brought
// only pointer moves, the next read waits until `batchMs` after it, and whatever came meanwhile
// is handed out together (a key pressed meanwhile too). A read that brings anything else ends
// the batching, and the first event after a quiet spell is read at once.
bool WaitSdlEvent(SDL_Window* window, SDL_Event& event, int timeoutMs, int batchMs);

} // namespace qw
