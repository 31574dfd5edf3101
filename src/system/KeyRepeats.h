// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Key auto-repeats never pile up behind a slow handler. When a backend is about to hand out an
// auto-repeat press, it shows this filter the events queued behind it, oldest first: further
// repeats of that key are dropped, so a held key acts at the pace the handler keeps; and when
// the key's release is already queued, the repeat itself is not handed out, so the key stops
// the moment it is released.
#include "system/Platform.h"

namespace qw {

class RepeatFilter {
public:
    // `repeat` is the auto-repeat press about to be handed out.
    explicit RepeatFilter(const InputEvent& repeat) : m_key(repeat.key) {}

    // Returns false for a queued event to drop.
    bool Keep(const InputEvent& queued);
    // After the queue has been shown: whether the repeat is still to be handed out.
    bool HandOut() const { return !m_released; }

private:
    int m_key;
    bool m_released = false;
};

} // namespace qw
