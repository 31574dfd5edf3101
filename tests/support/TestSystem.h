// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the tests ask of the system they run on, where Linux and Windows (under Wine) differ: the
// one place of the tests that knows which it is.
#include <string>

namespace qw::testing {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// Runs `command` in the system's shell (sh; cmd.exe on Windows): its exit status, -1 when it
// could not run or was killed; what it wrote to stdout goes to `output` when given.
int RunShell(const std::string& command, std::string* output = nullptr);

// A path as the system's shell takes it in a command: quoted, with "\" on Windows.
std::string ShellPath(const std::string& path);

// The shell's way to drop stderr (" 2>/dev/null", " 2>NUL").
std::string DropStderr();

// Whether a file's modes can keep this process from reading it (not as root, never on
// Windows, whose files have no such modes).
bool FilesCanBeMadeUnreadable();

// Makes a named pipe at `path`; false where the system has none in its folders (Windows).
bool MakeNamedPipe(const std::string& path);

// Gives the file Windows' hidden mark; false where there is no such mark (Linux).
bool MarkHidden(const std::string& path);

} // namespace qw::testing
