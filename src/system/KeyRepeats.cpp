// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/KeyRepeats.h"

namespace qw {

bool RepeatFilter::Keep(const InputEvent& queued) {
    if (m_released || queued.key != m_key)
        return true;
    if (queued.type == InputEvent::Type::KeyUp) {
        // Repeats after a release belong to a new press of the key.
        m_released = true;
        return true;
    }
    return !(queued.type == InputEvent::Type::KeyDown && queued.repeat);
}

} // namespace qw
