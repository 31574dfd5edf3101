// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the running program lives: every content path the magazine opens starts here.
#include <string>

namespace qw {

// The folder of the running executable, ending in its separator: on Linux read from
// /proc/self/exe, ending in "/"; on Windows the module's file name (UTF-8 here), ending in "\".
// Throws qw::Exception when it cannot be read (no /proc).
std::string ExeFolder();

} // namespace qw
