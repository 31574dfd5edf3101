// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the running program lives: every content path the magazine opens starts here.
#include <string>

namespace qw {

// The folder of the running executable, read from /proc/self/exe, ending in "/". Throws
// qw::Exception when the link cannot be read (no /proc).
std::string ExeFolder();

} // namespace qw
