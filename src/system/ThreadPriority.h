// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Work that may wait for whatever else wants the processor.

namespace qw {

// Lowers the calling thread's priority to the lowest the system gives an ordinary program, for
// good; other threads keep theirs.
void LowerThisThreadPriority() noexcept;

} // namespace qw
